/*
 * Runs the greedy passes for each start of a multi-start partitioner. The constructor does all the
 * work: it picks a move manager to suit the requested evaluator and then launches the starts. One
 * manager serves them all and is attached to each start's solution in turn. When the passes stop
 * gaining, the cost, balance, area and pin figures are written into that solution.
 */
#include "partitioners/aGreedPart.h"

#include <algorithm>
#include <climits>
#include <iostream>

#include "HGraph/hgFixed.h"
#include "PartEvals/bbox1dim.h"
#include "PartEvals/netCutWConfigIds.h"
#include "PartEvals/netCutWNetVec.h"
#include "PartEvals/strayNodes.h"
#include "PartEvals/strayNodes2way.h"
#include "PartEvals/talliesWCosts2way.h"
#include "Partitioning/1balanceGen.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"

AGreedPartitioner::AGreedPartitioner(PartitioningProblem& problem, const Parameters& params,
                                     bool skipSolnGen)
    : MultiStartPartitioner(problem, params), _skipSolnGen(skipSolnGen) {
  // The manager must exist before the starts run, since each of them uses it. During construction
  // the virtual calls resolve to this class, so an override of setMoveManager() in a derived class
  // is not reached from here.
  setMoveManager();
  runMultiStart();
  if (_params.verb.forMajStats > 4)
    std::cout << " Made " << _movesMade << " in " << _totalTime << " seconds.  "
              << _movesMade / _totalTime << " moves per second" << std::endl;
}

void AGreedPartitioner::setMoveManager() {
  const unsigned k = _problem.getNumPartitions();
  zovfatal(k > 1, " Too few partitions : " << k);
  const PartEvalType::Type e = _params.evaluator;
  if (k == 2) {
    switch (e) {
      // With two partitions the general net cut evaluators are served by the two-way one as well,
      // and the stray node pair below is treated alike.
      case PartEvalType::NetCutWConfigIds:
      case PartEvalType::NetCutWNetVec:
      case PartEvalType::NetCut2way:
        _moveManager = std::make_unique<AGreedMoveManager<NetCut2way>>(_problem);
        break;
      case PartEvalType::StrayNodes:
      case PartEvalType::StrayNodes2way:
        _moveManager = std::make_unique<AGreedMoveManager<StrayNodes2way>>(_problem);
        break;
      case PartEvalType::BBox1Dim:
        _moveManager = std::make_unique<AGreedMoveManager<BBox1Dim>>(_problem);
        break;
      default:
        zovfatal(false, " Evaluator requested unknown to PartEvalType class" << std::endl);
    }
  } else {
    switch (e) {
      case PartEvalType::NetCut2way:
      case PartEvalType::StrayNodes2way:
        zovfatal(false, k << " partitions: too many partitions for " << _params.evaluator);
        break;
      case PartEvalType::NetCutWConfigIds:
        _moveManager = std::make_unique<AGreedMoveManager<NetCutWConfigIds>>(_problem);
        break;
      case PartEvalType::NetCutWNetVec:
        _moveManager = std::make_unique<AGreedMoveManager<NetCutWNetVec>>(_problem);
        break;
      case PartEvalType::BBox1Dim:
        _moveManager = std::make_unique<AGreedMoveManager<BBox1Dim>>(_problem);
        break;
      case PartEvalType::StrayNodes:
        _moveManager = std::make_unique<AGreedMoveManager<StrayNodes>>(_problem);
        break;
      default:
        zovfatal(false, " Evaluator requested unknown to PartEvalType class" << std::endl);
    }
  }
  // Set last, because the manager it belongs to has just been created above.
  _moveManager->_randomized = _params.randomizedPart;
}

void AGreedPartitioner::doOneAGreed(unsigned start) {
  Timer timer;
  PartitioningSolution& sol = *_solutions[start];
  if (!_skipSolnGen) {
    SBGWeightRand gen(_problem);
    gen.generateSoln(sol.part);
  }
  // Has to follow the generation step, because the evaluator and the balance checker are loaded
  // from the assignment in sol.
  _moveManager->resetTo(sol);

  const Verbosity& verb = _params.verb;
  if (verb.forMajStats > 5) {
    const CapacityTable& minCaps = _problem.getMinCapacities();
    const CapacityTable& maxCaps = _problem.getMaxCapacities();
    std::cout << "Min Areas [" << minCaps[0][0] << " " << minCaps[1][0] << "]" << std::endl;
    std::cout << "Init Areas [" << sol.partArea[0][0] << " " << sol.partArea[1][0] << "]"
              << std::endl;
    std::cout << "Max Areas [" << maxCaps[0][0] << " " << maxCaps[1][0] << "]" << std::endl;
  }
  if (verb.forMajStats > 3)
    std::cout << "Initial Solution Cost " << _moveManager->getCost() << std::endl;

  // Zero means no limit on the number of passes.
  const unsigned limit = _params.maxNumPasses ? _params.maxNumPasses : UINT_MAX;
  unsigned passes = 0;
  unsigned improved;
  // At least one pass runs. Passes that return 5, 2 and 0 make three, the last one confirming that
  // nothing is gained. The loop ends even without a limit, because a nonzero return means that the
  // unsigned cost went down.
  do {
    improved = _moveManager->doOnePass();
    ++passes;
  } while (improved != 0 && passes < limit);
  _lastPasses = passes;

  const HGraphFixed& g = _problem.getHGraph();
  // Counts nodes visited, whether moved or not: 3 passes over 100 nodes give 300.
  _movesMade = passes * g.getNumNodes();
  sol.cost = _moveManager->getCost();
  sol.violation = _moveManager->getViolation();
  sol.imbalance = _moveManager->getImbalance();
  const std::vector<double>& areas = _moveManager->getAreas();
  for (unsigned j = 0; j < sol.numPartitions; ++j) {
    sol.partArea[j][0] = areas[j];
    // Cleared because the loop below adds to it and the slot may hold earlier counts.
    sol.partPins[j] = 0;
  }
  for (unsigned v = 0; v < g.getNumNodes(); ++v) {
    const unsigned p = sol.part[v].lowestNumPart();
    // A node adds its degree, one pin per net it is on; the test keeps a partition number outside
    // the solution from indexing partPins.
    if (p < sol.numPartitions) sol.partPins[p] += g.getNodeByIdx(v).getDegree();
  }
  // The spread between the fullest and the emptiest partition: pins of 40 and 52 give 12. For an
  // empty vector both iterators are the end and must not be dereferenced, hence the test below.
  const auto [lo, hi] = std::minmax_element(sol.partPins.begin(), sol.partPins.end());
  sol.pinImbalance = sol.partPins.empty() ? 0 : *hi - *lo;

  timer.stop();
  // Accumulates over all starts.
  _totalTime += timer.getUserTime();
}
