// The hypergraph of a bin partitioning problem: two part terminals first,
// then the terminals for outside connections, then the bin's cells, each
// mapped to its netlist node.
#ifndef TOPDOWN_SUBHGFORBROVA_H
#define TOPDOWN_SUBHGFORBROVA_H

#include "HGraph/subHGraph.h"

class SubHGraphForBrova : public SubHGraph {
 public:
  // numTerminals + numNonTerminals nodes with one weight each, terminals
  // first with weight 0; numEdges UINT_MAX: no local-to-parent net vector.
  SubHGraphForBrova(unsigned numTerminals, unsigned numNonTerminals, unsigned numEdges);
  ~SubHGraphForBrova() override;

  // A source-sink pin by indices (no node object is touched).
  void addPin(unsigned node, unsigned edge) { addPendingPin(RelSrcSnk, node, edge); }

  // Names every node after its parent node (the part terminals and any
  // repeat get names of their own) and every net with its made-up name,
  // and builds the maps that find them by name.
  void nameAfterParent(const HGraphFixed& parent);
};

#endif
