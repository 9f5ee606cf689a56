/*
 * Holds the references and checks shared by balance checkers, with fatal defaults for the optional
 * repair operations.
 */
#include "Partitioning/partLegXFace.h"

#include "HGraph/hgFixed.h"
#include "ZovCommon/zovassert.h"

PartLegalityXFace::PartLegalityXFace(const PartitioningProblem& problem)
    : _part(nullptr), _problem(problem), _hgraph(problem.getHGraph()) {}

PartLegalityXFace::PartLegalityXFace(const PartitioningProblem& problem, Partitioning& part)
    : _part(&part), _problem(problem), _hgraph(problem.getHGraph()) {}

// Only validates the attached assignment; a derived class calls this first and then does its own
// counting. An assignment longer than the node count is accepted.
void PartLegalityXFace::reinitialize() {
  zovfatal(_part != nullptr, " Balance checker has no partitioning attached\n");
  zovfatal(_part->size() >= _hgraph.getNumNodes(),
           "Size mismatch while reinit'ing PartEval:\n"
               << "HGraph.nodes == " << _hgraph.getNumNodes() << ", "
               << "Partitioning.size() == " << _part->size() << std::endl);
}

// Checkers that support rebalancing must override this and enforce, since calling either default
// is a fatal error.
unsigned PartLegalityXFace::balance(const Partitioning&) {
  zovfatal(false, " Not implemented ");
  return 0;
}

unsigned PartLegalityXFace::enforce(const Partitioning&) {
  zovfatal(false, " Not implemented ");
  return 0;
}
