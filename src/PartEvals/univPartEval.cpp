/*
 * Turns an evaluator type into a concrete evaluator and uses it to answer single questions about a
 * Partitioning. Each public query goes through makeEvaluator, which evaluates the whole problem
 * anew, and drops the evaluator on return. Nothing is kept between calls, so a caller with many
 * successive moves should hold an evaluator and use its moveModuleTo instead.
 */
#include "PartEvals/univPartEval.h"

#include <iostream>
#include <vector>

#include "Combi/bitBoard.h"
#include "HGraph/hgFixed.h"
#include "PartEvals/bbox1dim.h"
#include "PartEvals/netCutWBits.h"
#include "PartEvals/netCutWConfigIds.h"
#include "PartEvals/netCutWNetVec.h"
#include "PartEvals/strayNodes.h"
#include "PartEvals/strayNodes2way.h"
#include "PartEvals/talliesWCosts2way.h"
#include "PartEvals/talliesWCostsWWeights2way.h"
#include "Stats/stats.h"
#include "Stats/trivStats.h"
#include "ZovCommon/zovassert.h"

// The caller owns the result. The number passed last is how many modules a terminal counts as in
// the tallies; NetCutWBits takes none.
std::unique_ptr<PartEvalXFace> UniversalPartEval::makeEvaluator(PartEvalType type,
                                                                const PartitioningProblem& problem,
                                                                const Partitioning& part) {
  switch (static_cast<PartEvalType::Type>(type)) {
    case PartEvalType::NetCutWBits:
      return std::make_unique<NetCutWBits>(problem, part);
    case PartEvalType::NetCutWConfigIds:
      // Terminals add nothing to these tallies, yet they can still cut a net: movables on side 1
      // with a terminal allowed only on side 0 cost 1.
      return std::make_unique<NetCutWConfigIds>(problem, part, 0);
    case PartEvalType::NetCutWNetVec:
      return std::make_unique<NetCutWNetVec>(problem, part, 1);
    case PartEvalType::BBox1Dim:
      return std::make_unique<BBox1Dim>(problem, part, 1);
    case PartEvalType::StrayNodes:
      // One terminal on side 0 against two movables on side 1 gives tallies (2, 2) and cost 2.
      return std::make_unique<StrayNodes>(problem, part, 2);
    case PartEvalType::NetCut2way:
      return std::make_unique<NetCut2way>(problem, part, 1);
    case PartEvalType::StrayNodes2way:
      return std::make_unique<StrayNodes2way>(problem, part, 2);
    case PartEvalType::NetCut2wayWWeights:
      return std::make_unique<NetCut2wayWWeights>(problem, part, 1);
  }
  // Reached for a value that matches no case. The callers dereference the result unchecked, so
  // they rely on this being fatal.
  zovfatal(false, " Evaluator requested unknown to PartEvalType class\n");
  return nullptr;
}

unsigned UniversalPartEval::computeCost(const PartitioningProblem& problem,
                                        const Partitioning& part) const {
  // The temporary evaluator lives until the end of the full expression, so the total is read
  // before it is destroyed.
  return makeEvaluator(_type, problem, part)->getTotalCost();
}

void UniversalPartEval::printStatsForNon0CostNets(const PartitioningProblem& problem,
                                                  const Partitioning& part) const {
  // Refused before the evaluator is built, so no evaluation is spent on it.
  zovfatal(static_cast<PartEvalType::Type>(_type) != PartEvalType::NetCutWBits,
           " Evaluator requested unknown to PartEvalType class\n");
  const std::unique_ptr<PartEvalXFace> eval = makeEvaluator(_type, problem, part);
  const HGraphFixed& g = problem.getHGraph();
  std::vector<unsigned> sizes;
  KeyCounter counter;
  for (unsigned j = 0; j < g.getNumEdges(); ++j) {
    // "Cut" here means nonzero cost, so for the stray node evaluators it selects nets with stray
    // modules.
    if (eval->getNetCost(j) == 0) continue;
    // The degree counts all pins, terminals included, unlike the module count below.
    const unsigned size = g.getEdgeByIdx(j).getDegree();
    sizes.push_back(size);
    counter.addKey(size);
  }
  std::cout << std::endl << " Cut edge sizes : ";
  if (sizes.empty())
    std::cout << "none" << std::endl;
  else
    std::cout << TrivialStats(sizes) << counter;
}

unsigned UniversalPartEval::getNumModulesOnNon0CostNets(const PartitioningProblem& problem,
                                                        const Partitioning& part) const {
  zovfatal(static_cast<PartEvalType::Type>(_type) != PartEvalType::NetCutWBits,
           "NetCutWBits not supported here");
  const std::unique_ptr<PartEvalXFace> eval = makeEvaluator(_type, problem, part);
  const HGraphFixed& g = problem.getHGraph();
  // One bit per node, so a module on several such nets is counted once.
  BitBoard seen(g.getNumNodes());
  for (unsigned j = 0; j < g.getNumEdges(); ++j) {
    if (eval->getNetCost(j) == 0) continue;
    // Terminals are left out: cut nets {0, 1} and {1, 2, 3} with terminal 0 give three modules.
    for (const HGFNode* v : g.getEdgeByIdx(j).nodes())
      if (!g.isTerminal(v->getIndex())) seen.setBit(v->getIndex());
  }
  return static_cast<unsigned>(seen.getIndicesOfSetBits().size());
}
