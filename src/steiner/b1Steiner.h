// Rectilinear Steiner trees by the batched iterated 1-Steiner heuristic.
// The whole computation runs in the constructor.
#ifndef STEINER_B1STEINER_H
#define STEINER_B1STEINER_H

#include <cfloat>
#include <vector>

#include "geometry/point.h"
#include "steiner/mst8.h"

class BatchedI1Steiner {
 public:
  struct TreeNode {
    int parent = -1;
    int stamp = -1;
    double length = DBL_MAX;  // of the edge to the parent
  };
  struct Neighbour {
    int index = -1;
    double dist = DBL_MAX;
  };
  struct SPCandidate {
    Point pt;
    double gain = 0.0;
    // Larger gain first.
    bool operator<(const SPCandidate& o) const { return gain > o.gain; }
    bool operator==(const SPCandidate& o) const {
      return pt.x == o.pt.x && pt.y == o.pt.y && gain == o.gain;
    }
  };

  // The points are the terminals; they are expected to be distinct.
  explicit BatchedI1Steiner(const std::vector<Point>& points);

  double getSteinerLength() const { return _steinerLength; }
  // Length of the first spanning tree of the terminals.
  double getMSTLength() const { return _mstLength; }
  const std::vector<GeomTreeEdge>& getEdges() const { return _edges; }
  // Terminals, then the Steiner points kept (the spare entry excluded).
  std::vector<Point> getPoints() const {
    return std::vector<Point>(_points.begin(), _points.end() - 1);
  }
  int getNumTerminals() const { return _n; }

  // Steps of the computation.
  void findNeighbour(int a, std::vector<Neighbour>& neighbours) const;
  double linearMST(int a, const std::vector<Neighbour>& neighbours);
  double generateMST();
  void moveUp(int& node, int& maxNode, int stamp);
  int resetPO(int from, int to) const;
  void updateTree(int start, int maxNode);
  void generateSteiner();
  void extractEdges();
  void printTree() const;

 private:
  TreeNode& tn(int i) { return _tree[static_cast<std::size_t>(i + 1)]; }
  const TreeNode& tn(int i) const { return _tree[static_cast<std::size_t>(i + 1)]; }
  int numPoints() const { return static_cast<int>(_points.size()) - 1; }

  std::vector<Point> _points;  // terminals, Steiner points, spare entry
  int _n = 0;
  int _idNum = 0;
  double _mstLength = 0.0;
  double _steinerLength = 0.0;
  // Entry i + 1 is point i; entry 0 is the sentinel of index -1.
  std::vector<TreeNode> _tree;
  std::vector<GeomTreeEdge> _edges;
};

#endif
