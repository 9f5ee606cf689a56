/*
 * Improves a two-way partitioning by single-node moves, judged by an evaluator E and a balance
 * checker. resetTo() binds a solution and loads both helpers from it, so it has to come before
 * doOnePass(), which follows the stored pointer. Whenever a pass takes up the next node, the
 * partitioning, the evaluator and the checker must describe the same assignment. The explicit
 * instantiations at the end give other source files the compiled templates.
 */
#include "partitioners/aGreedMoveMan.h"

#include <iostream>

#include "Combi/mapping.h"
#include "HGraph/hgFixed.h"
#include "PartEvals/bbox1dim.h"
#include "PartEvals/netCutWConfigIds.h"
#include "PartEvals/netCutWNetVec.h"
#include "PartEvals/strayNodes.h"
#include "PartEvals/strayNodes2way.h"
#include "PartEvals/talliesWCosts2way.h"
#include "ZovCommon/zovassert.h"

namespace {
// Checked before the evaluator is built, so a k-way problem stops here.
const PartitioningProblem& bipartitioning(const PartitioningProblem& problem) {
  zovfatal(problem.getNumPartitions() == 2, " AGreed move manager requires bipartitioning");
  return problem;
}
}  // namespace

template <class E>
AcceleratedMoveManagerTemplateBase<E>::AcceleratedMoveManagerTemplateBase(
    const PartitioningProblem& problem)
    : _problem(bipartitioning(problem)),
      _fixed(problem.getFixedConstr()),
      _eval(problem),
      _legality(problem) {}

template <class E>
void AcceleratedMoveManagerTemplateBase<E>::resetTo(PartitioningSolution& sol) {
  _solution = &sol;
  _part = &sol.part;
  _legality.resetTo(*_part);
  _eval.resetTo(*_part);
}

template <class E>
void AcceleratedMoveManagerTemplateBase<E>::prettyPrint(std::ostream& os) const {
  os << "AcceleratedMoveManagerTemplateBase:" << std::endl << " Evaluator ";
  _eval.prettyPrint(os);
}

template <class E>
unsigned AGreedMoveManager<E>::doOnePass() {
  Partitioning& part = *this->_part;
  const Partitioning& fixed = this->_fixed;
  E& eval = this->_eval;
  SingleBalanceLegality& legality = this->_legality;
  const unsigned n = this->_problem.getHGraph().getNumNodes();

  Mapping order;
  // Drawn anew on each call, so every randomized pass has its own order; otherwise nodes are taken
  // by index.
  if (this->_randomized) order = Mapping(n, n, Mapping::_Random);

  unsigned current = eval.getTotalCost();
  unsigned count = 0;
  for (unsigned k = 0; k < n; ++k) {
    const unsigned v = this->_randomized ? order.entries()[k] : k;
    unsigned from, to;
    if (part[v].isInPart(0)) {
      from = 0;
      to = 1;
    } else if (part[v].isInPart(1)) {
      from = 1;
      to = 0;
    } else {
      // A node in neither partition has no side to leave.
      continue;
    }
    if (!fixed[v].isInPart(to)) continue;
    if (!legality.isLegalMove(v, from, to)) continue;
    // The move is tried on the evaluator alone, because the new cost is known only afterwards. A
    // rise from 10 to 12 is undone by the reverse move, and neither part nor legality has been
    // touched by then.
    eval.moveModuleTo(v, from, to);
    const unsigned now = eval.getTotalCost();
    if (now > current) {
      eval.moveModuleTo(v, to, from);
      continue;
    }
    legality.moveModuleTo(v, from, to);
    part[v].setToPart(to);
    // Equal-cost moves are kept but not counted: going from 10 to 10 and then to 8 gives a count
    // of 1. The caller repeats passes while the count is nonzero, so counting them could keep it
    // looping.
    if (now != current) ++count;
    current = now;
  }
  return count;
}

template class AcceleratedMoveManagerTemplateBase<NetCut2way>;
template class AcceleratedMoveManagerTemplateBase<StrayNodes2way>;
template class AcceleratedMoveManagerTemplateBase<BBox1Dim>;
template class AcceleratedMoveManagerTemplateBase<StrayNodes>;
template class AcceleratedMoveManagerTemplateBase<NetCutWNetVec>;
template class AcceleratedMoveManagerTemplateBase<NetCutWConfigIds>;
template class AGreedMoveManager<NetCut2way>;
template class AGreedMoveManager<StrayNodes2way>;
template class AGreedMoveManager<BBox1Dim>;
template class AGreedMoveManager<StrayNodes>;
template class AGreedMoveManager<NetCutWNetVec>;
template class AGreedMoveManager<NetCutWConfigIds>;
