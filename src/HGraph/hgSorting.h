// Orderings of nodes and nets: strict "less than" comparators, none breaks
// ties.
#ifndef HGRAPH_HGSORTING_H
#define HGRAPH_HGSORTING_H

#include "HGraph/hgFixed.h"

// Comparison function objects for sorting: the first six take node or edge pointers and compare
// index or degree, while the last two take node indices and look up the key in a graph they refer
// to.
struct HGNodeSortByIndex {
  bool operator()(const HGFNode* a, const HGFNode* b) const {
    return a->getIndex() < b->getIndex();
  }
};
struct HGNodeSortByAscendingDegree {
  bool operator()(const HGFNode* a, const HGFNode* b) const {
    return a->getDegree() < b->getDegree();
  }
};
struct HGNodeSortByDescendingDegree {
  bool operator()(const HGFNode* a, const HGFNode* b) const {
    // Strict `>` gives false both ways for equal degrees, as std::sort requires; `>=` would break
    // that.
    return a->getDegree() > b->getDegree();
  }
};
struct HGEdgeSortByIndex {
  bool operator()(const HGFEdge* a, const HGFEdge* b) const {
    return a->getIndex() < b->getIndex();
  }
};
struct HGEdgeSortByAscendingDegree {
  bool operator()(const HGFEdge* a, const HGFEdge* b) const {
    return a->getDegree() < b->getDegree();
  }
};
struct HGEdgeSortByDescendingDegree {
  bool operator()(const HGFEdge* a, const HGFEdge* b) const {
    return a->getDegree() > b->getDegree();
  }
};

// Node indices of one graph by weight 0, ascending.
class HGNodeIdSortByWeights {
 public:
  // Only a reference is kept, so the graph must outlive this comparator and its copies.
  explicit HGNodeIdSortByWeights(const HGraphFixed& g) : _g(g) {}
  bool operator()(unsigned a, unsigned b) const { return _g.getWeight(a, 0) < _g.getWeight(b, 0); }

 private:
  const HGraphFixed& _g;
};

// Node indices of one graph by degree, ascending.
class HGNodeIdSortByDegrees {
 public:
  explicit HGNodeIdSortByDegrees(const HGraphFixed& g) : _g(g) {}
  bool operator()(unsigned a, unsigned b) const {
    // Both indices are looked up on each call, so they must belong to _g, and degrees must not
    // change during a sort.
    return _g.getNodeByIdx(a).getDegree() < _g.getNodeByIdx(b).getDegree();
  }

 private:
  const HGraphFixed& _g;
};

#endif
