// A copy of a hypergraph in which every three-pin net is replaced by its
// three pin pairs (each with the net's weight) and every other net keeps its
// pins with twice its weight, matching the doubled cost units of branch and
// bound. Nodes keep their indices, weight 0 and names.
#ifndef PARTITIONERS_HGRAPHBREAKTRIANGLES_H
#define PARTITIONERS_HGRAPHBREAKTRIANGLES_H

#include "HGraph/hgFixed.h"

class HGraphBreakTriangles : public HGraphFixed {
 public:
  explicit HGraphBreakTriangles(const HGraphFixed& hgraph);
  ~HGraphBreakTriangles() override = default;

 private:
  // Adds every pin of oldNet except node skipNode (UINT_MAX: none) to
  // newNet, each in its own role.
  void _copyNodes(HGFEdge& newNet, const HGFEdge& oldNet, unsigned skipNode);
};

#endif
