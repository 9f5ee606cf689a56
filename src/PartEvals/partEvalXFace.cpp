/*
 * Binds an evaluator to its hypergraph and, if given, its assignment, both held by reference or
 * pointer and so required to outlive it.
 */
#include "PartEvals/partEvalXFace.h"

#include <iostream>

#include "HGraph/hgFixed.h"
#include "ZovCommon/zovassert.h"

PartEvalXFace::PartEvalXFace(const PartitioningProblem& problem, const Partitioning& part)
    : _part(&part), _problem(&problem), _hgraph(problem.getHGraph()) {}

// _part stays null until resetTo() supplies an assignment; reinitialize() stops fatally before
// that.
PartEvalXFace::PartEvalXFace(const PartitioningProblem& problem)
    : _part(nullptr), _problem(&problem), _hgraph(problem.getHGraph()) {}

PartEvalXFace::PartEvalXFace(const HGraphFixed& hgraph, const Partitioning& part)
    : _part(&part), _problem(nullptr), _hgraph(hgraph) {}

void PartEvalXFace::reinitialize() {
  zovfatal(_part != nullptr, " Evaluator has no partitioning attached\n");
  // An assignment longer than the node count is accepted; only a shorter one is fatal.
  zovfatal(_part->size() >= _hgraph.getNumNodes(),
           "Size mismatch while reinit'ing PartEval:\n"
               << "HGraph.nodes == " << _hgraph.getNumNodes() << ", "
               << "Partitioning.size() == " << _part->size() << std::endl);
}

int PartEvalXFace::getDeltaGainDueToNet(unsigned, unsigned, unsigned, unsigned, unsigned) const {
  zovfatal(false, "Not implemented");
  return 0;
}
