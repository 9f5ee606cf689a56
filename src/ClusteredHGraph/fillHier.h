// A name hierarchy whose leaves are exactly the nodes of a hypergraph, with
// the area of every hierarchy node and the nets that leave its subtree. Any
// node with more children than a limit is "filled": heavy-edge matching of
// its children inserts intermediate nodes, so that it ends with about that
// many children. A filled hierarchy can stand in for matching when a
// multilevel partitioner builds its cluster tree.
#ifndef CLUSTEREDHGRAPH_FILLHIER_H
#define CLUSTEREDHGRAPH_FILLHIER_H

#include <vector>

#include "ClusteredHGraph/genHier.h"
#include "Combi/bitBoard.h"
#include "HGraph/subHGraph.h"
#include "ZovCommon/verbosity.h"

class HGraphFixed;
class ClusteredHGraph;

struct FillableHierarchyParameters {
  // A node with more children than this is filled; 0 switches filling off.
  unsigned maxChildren = 10;
  Verbosity verb;
};

class FillableHierarchy : public GenericHierarchy {
 public:
  // The graph and the options are held by reference. Every name must be the
  // name of a graph node; graph nodes whose names are not given become leaves
  // under the root.
  FillableHierarchy(const std::vector<const char*>& names, const char* delims,
                    const HGraphFixed& graph, const FillableHierarchyParameters& params);
  ~FillableHierarchy() override = default;

  const HGraphFixed& getHGraph() const { return _hgraph; }
  // The graph node of a leaf; UINT_MAX for an inner node.
  unsigned getGraphNode(unsigned node) const { return _graphNodes[node]; }
  double getArea(unsigned node) const { return _areas[node]; }
  const std::vector<unsigned>& getNodeEdges(unsigned node) const { return _nodeEdges[node]; }
  double getEdgeWeight(unsigned net) const { return _edgeWeights[net]; }

 protected:
  void putAllNodesInHierarchy();
  void setAreas(unsigned node);
  void fillWithHEM();
  void fillNodeWithHEM(unsigned node);
  void induceEdgesFromChildren(unsigned node);
  void insertClusteringIntoHierarchy(const SubHGraph& children, const ClusteredHGraph& tree,
                                     unsigned node);

  // Appends a hierarchy node with its per-node data.
  unsigned appendNode(const std::string& name, double area, unsigned graphNode = UINT_MAX);

  const HGraphFixed& _hgraph;
  const FillableHierarchyParameters& _fillParams;
  std::vector<unsigned> _graphNodes;
  std::vector<std::vector<unsigned>> _nodeEdges;
  std::vector<double> _areas;
  std::vector<double> _edgeWeights;
  std::vector<int> _edgeDegrees;
  std::vector<unsigned> _touchedEdges;
  std::vector<bool> _edgeTouched;
};

// The hypergraph induced by some hierarchy nodes: one node per hierarchy
// node (weighted by its area), one net per graph net listed by two or more
// of them. Local nodes 0 to numTerminals-1 are terminals.
class HGraphForHierarchy : public SubHGraph {
 public:
  HGraphForHierarchy(const std::vector<unsigned>& nodes, unsigned numTerminals,
                     const FillableHierarchy& hierarchy);
  ~HGraphForHierarchy() override = default;

  // Per graph net: how many of the given nodes list it; scratch shared by
  // all constructions.
  static std::vector<unsigned> _clusteredDegree;
  static BitBoard _madeEdge;
};

// Orders hierarchy nodes by descending area; of equal areas the one
// inserted later comes first.
class CompareNodesBySize {
 public:
  explicit CompareNodesBySize(const FillableHierarchy* h) : _hier(h) {}
  struct Entry {
    unsigned node;
    unsigned long long seq;
  };
  bool operator()(const Entry& a, const Entry& b) const {
    const double aa = _hier->getArea(a.node), ab = _hier->getArea(b.node);
    if (aa != ab) return aa > ab;
    return a.seq > b.seq;
  }

 private:
  const FillableHierarchy* _hier;
};

#endif
