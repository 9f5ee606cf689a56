// Rectilinear Steiner tree by batched iterated 1-Steiner insertion over an
// incrementally maintained spanning tree.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "libkorvex/grPoint.h"
#include "libkorvex/grTreeBase.h"

class grSteiner {
 public:
  // The cost is the length of the edge to the parent, and the stamp names the last upward walk
  // that visited the point.
  struct TreeNode {
    int32_t parent = -1;
    uint32_t stamp = UINT_MAX;
    int32_t cost = INT_MAX;
  };
  // Index -1 with distance INT_MAX marks a quarter without a point.
  struct Neighbour {
    int32_t index = -1;
    int32_t dist = INT_MAX;
  };
  // Sorting puts the larger gain first and ignores the point, while equality compares both.
  struct SPCandidate {
    grPoint point;
    int32_t gain = 0;
    bool operator==(const SPCandidate& o) const { return point == o.point && gain == o.gain; }
    bool operator<(const SPCandidate& o) const { return gain > o.gain; }
  };

  explicit grSteiner(const std::vector<grPoint>& input);

  void reservePoint();
  void findNeighbour(int a, Neighbour* nb);
  int linearMST(int a, const Neighbour* nb);
  int generateMST();
  void updateTree(int from, int to);
  void moveUp(int& node, int& maxNode, int s);
  int resetPO(int from, int to);
  void generateSteiner();
  void extractEdges();

  std::vector<grPoint> points;
  // Includes the spare slot, so it is one more than the number of points in the tree.
  unsigned numPoints = 0;
  std::vector<unsigned> degree;
  unsigned numTerminals = 0;
  unsigned stamp = 0;
  int mstCost = 0;
  int treeCost = 0;
  std::vector<TreeNode> tree;
  TreeNode rootNode;
  std::vector<GeomTreeEdge> edges;

 private:
  // Maps parent -1 to rootNode, so an upward walk can look past the root.
  TreeNode& node(int i) { return i < 0 ? rootNode : tree[i]; }
  void restore(unsigned count);
  std::vector<TreeNode> saved;
};
