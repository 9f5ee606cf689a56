/*
 * Partitions a hypergraph level by level, running a flat partitioner on one level per call and
 * leaving the solutions in shared buffers for the next. populate comes first, since the later
 * steps read the terminal map and pad blocks it stores, and it needs _solnBuffers in place.
 * _callPartitioner then picks settings from its position in the descent, builds a level problem,
 * runs the partitioner once or twice and lowers _curLevel. _callPartitionerWoML instead runs
 * directly on a given problem. Both leave the outcome in _lastCall and _bestSolnNum.
 */
#include "multilevel/baseTiverm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <numeric>

#include "ClusteredHGraph/clustHGraph.h"
#include "HGraph/hgFixed.h"
#include "PartEvals/univPartEval.h"
#include "Partitioning/termiProp.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "partitioners/aGreedPart.h"
#include "partitioners/bbPart.h"
#include "partitioners/fmPart.h"

// Position in the descent, shared by all objects of the class: _minCallCounter counts the calls
// made so far in this descent, 0 meaning the top level, and _majCallCounter counts finished
// descents. Starting at level 3, the calls see 0, 1 and 2, and the last one resets the counter.
// Interleaved descents would therefore disturb each other, and one that stops early leaves the
// next without its top-level treatment.
unsigned BaseTiverm::_minCallCounter = 0;
unsigned BaseTiverm::_majCallCounter = 0;

namespace {

// Assignments the branch and bound of the top level may make.
constexpr unsigned kTopLevelBBPushLimit = 1000000;

// Ten entries to a line, each line after five blanks, fields of width 6.
void printSlotValues(const char* label, const std::vector<double>& values, unsigned begin,
                     unsigned end) {
  std::cout << label;
  // Up to seven values share the label's line; with more, the label stands alone.
  if (end - begin > 7) std::cout << std::endl;
  for (unsigned s = begin; s < end; ++s) {
    if ((s - begin) % 10 == 0) {
      if (s != begin) std::cout << std::endl;
      std::cout << "     ";
    }
    std::cout << std::setw(6) << values[s] << " ";
  }
  std::cout << std::endl;
}

// Major 2 and minor 0 give savedByML2-0. Two 32-bit numbers and the fixed text need at most 31
// characters with the terminator, so the buffer has room.
std::string savedName(unsigned major, unsigned minor) {
  char buf[64];
  std::snprintf(buf, sizeof(buf), "savedByML%u-%u", major, minor);
  return buf;
}

}  // namespace

BaseTiverm::BaseTiverm(PartitioningProblem& problem, const Parameters& params,
                       FillableHierarchy* hierarchy)
    : _bestMidPointCost(problem.getHGraph().getNumEdges()),
      _problem(problem),
      _params(params),
      _hierarchy(hierarchy) {
  const unsigned k = problem.getNumPartitions();
  const unsigned dims =
      problem.getCapacities().empty() ? 1u : unsigned(problem.getCapacities()[0].size());
  // The values -1 and UINT_MAX mark data not yet recorded; _recordPartitionData overwrites them.
  // There is at least one weight dimension, even when the problem has no capacities.
  _partAreas.assign(k, std::vector<double>(std::max(1u, dims), -1.0));
  _partNumNodes.assign(k, UINT_MAX);
  const double point = _params.mlPruningPoint;
  // The pruning point is a percentage of the nodes, with both limits excluded.
  zovfatal(point > 1 && point < 100, "pruningPoint out of range");
  // 1000 nodes at 25 percent give 250. In the default rounding mode halves go to the even number,
  // so 10 nodes at 25 percent, 2.5, give 2.
  _pruningPointNodes = static_cast<unsigned>(
      std::nearbyint(double(problem.getHGraph().getNumNodes()) * point / 100));
}

BaseTiverm::~BaseTiverm() {
  // The partitioner refers to the level problem, which refers to the rest.
  _partitioner.reset();
  _levelProblem.reset();
  _poolBuffer.reset();
  _levelFixed.reset();
}

// Keeps only the addresses of its arguments, so the tree, the map and the blocks must outlive
// their use here. The terminals are set at once, so the solution buffers must already exist.
void BaseTiverm::populate(ClusteredHGraph& tree, const std::vector<unsigned>& terminalToBlock,
                          const std::vector<BBox>& padBlocks) {
  _tree = &tree;
  _terminalToBlock = &terminalToBlock;
  _padBlocks = &padBlocks;
  _resetTerminals();
}

// The partitions that a terminal at p may belong to. The point is passed as a box of zero width
// and height, and partFuzziness goes to the propagator, which fills in the set.
PartitionIds BaseTiverm::_calcTerminalPartitions(const Point& p) const {
  TerminalPropagatorFine prop(_problem.getPartitions(), _params.partFuzziness);
  PartitionIds ids(0);
  prop.doOneTerminal(BBox(p.x, p.y, p.x, p.y), ids);
  return ids;
}

// Writes the partitions of each terminal that has a pad block into all used solutions of both
// buffers, so they agree whichever one is current later. Terminal t is entry t of a solution, so
// terminals come first in the node numbering.
void BaseTiverm::_resetTerminals() {
  PartitioningBuffer *cur, *shadow;
  _solnBuffers->checkOutBuf(cur, shadow);
  const unsigned numTerms = _problem.getHGraph().getNumTerminals();
  for (unsigned t = 0; t < numTerms; ++t) {
    const unsigned block = (*_terminalToBlock)[t];
    // UINT_MAX marks a terminal without a pad block; its entries stay as they are.
    if (block == UINT_MAX) continue;
    zovfatal(block < _padBlocks->size(),
             " Terminal " << t << " maps to pad block " << block << " of " << _padBlocks->size());
    const BBox& box = (*_padBlocks)[block];
    // The terminal is placed at the centre of its block: a box from 0 to 10 and 20 to 40 gives (5,
    // 30).
    const PartitionIds ids =
        _calcTerminalPartitions(Point((box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2));
    for (PartitioningBuffer* buf : {cur, shadow})
      for (unsigned s = buf->beginUsedSoln(); s < buf->endUsedSoln(); ++s) (*buf)[s][t] = ids;
  }
  _solnBuffers->checkInBuf(cur, shadow);
}

// Puts the bounds of the original problem into the level problem. This also undoes the widening
// done for the first of two calls, so the final call works within the real limits.
void BaseTiverm::_resetMinAndMaxCap(PartitioningProblem& level) const {
  CapacityTable& maxCaps = level.getMaxCapacities();
  CapacityTable& minCaps = level.getMinCapacities();
  for (std::size_t p = 0; p < maxCaps.size(); ++p) {
    maxCaps[p] = _problem.getMaxCapacities()[p];
    minCaps[p] = _problem.getMinCapacities()[p];
  }
}

// Widens the bounds according to how heavy the largest clusters are, since a few big nodes can
// make tight bounds impossible to move within. The results go into the two tables passed in, which
// must already have the size of the original ones.
void BaseTiverm::_computeNewMinAndMaxCap(const HGraphFixed& levelGraph, CapacityTable& minCaps,
                                         CapacityTable& maxCaps) const {
  const CapacityTable& caps = _problem.getCapacities();
  const CapacityTable& maxs = _problem.getMaxCapacities();
  const CapacityTable& mins = _problem.getMinCapacities();
  const std::vector<unsigned>& sorted = levelGraph.getNodesSortedByWeights();
  const unsigned dims = caps.empty() ? 0u : unsigned(caps[0].size());
  for (unsigned w = 0; w < dims; ++w) {
    double total = 0;
    for (unsigned i = 0; i < levelGraph.getNumNodes(); ++i) total += levelGraph.getWeight(i, w);
    double s = 0;
    // Nodes are read from the back of the sorted list, where the heaviest stand. A level with
    // fewer than six nodes uses what it has.
    const std::size_t heavy = std::min<std::size_t>(6, sorted.size());
    // Each further node counts by another factor of toleranceAlpha: the first in full, the second
    // times alpha, the third times alpha squared.
    for (std::size_t t = 0; t < heavy; ++t)
      s += _params.toleranceMultiple * std::pow(_params.toleranceAlpha, double(t)) *
           levelGraph.getWeight(sorted[sorted.size() - 1 - t], w);
    // With s = 20 and a total of 100, r is 0.2, so a capacity of 50 gets the bounds 60 and 40. The
    // limit of 0.9 keeps the lower bound from reaching zero through r alone.
    const double r = std::min(0.9, s / total);
    for (std::size_t p = 0; p < caps.size(); ++p) {
      // The original bounds win where they are wider, so the result is never tighter than the
      // problem itself.
      maxCaps[p][w] = std::max((1 + r) * caps[p][w], maxs[p][w]);
      minCaps[p][w] = std::min((1 - r) * caps[p][w], mins[p][w]);
    }
  }
}

// Copies just the flat partitioner's part of the parameters and cuts its verbosity to a tenth, so
// the caller may change the copy without touching _params.
MultiStartPartitioner::Parameters BaseTiverm::_quietFlatParams() const {
  MultiStartPartitioner::Parameters flat(
      static_cast<const MultiStartPartitioner::Parameters&>(_params));
  for (unsigned i = 0; i < flat.verb.getNumLevels(); ++i) flat.verb[i] /= 10;
  return flat;
}

// Runs one flat partitioner on the level problem and stores its figures in _lastCall. It reads
// _minCallCounter to recognise the top level, so it must run before _callPartitioner advances that
// counter.
void BaseTiverm::_runPartitioner(PartitioningProblem& level,
                                 const MultiStartPartitioner::Parameters& params,
                                 bool keepSolutions) {
  _partitioner.reset();
  PartitioningBuffer& buf = level.getSolnBuffers();
  if (_minCallCounter != 0 || !_params.useBBonTop) {
    switch (static_cast<PartitionerType::Type>(_params.partitionerType)) {
      case PartitionerType::FM:
        _partitioner = std::make_unique<FMPartitioner>(level, params, keepSolutions);
        break;
      case PartitionerType::AGreed:
        _partitioner = std::make_unique<AGreedPartitioner>(level, params, keepSolutions);
        break;
      default:
        zovfatal(false, " Unknown partitioner ");
    }
    _lastCall.bestSlot = _partitioner->getBestSolnNum();
    _lastCall.bestCost = _partitioner->getBestCost();
    _lastCall.aveCost = _partitioner->getAveCost();
    _lastCall.numLegal = _partitioner->getNumLegalSolns();
    return;
  }
  // From here on branch and bound does the work. It takes just the verbosity from params and
  // ignores keepSolutions, and _partitioner stays null, so callers must not use it afterwards.
  BBPart::Parameters bbParams;
  bbParams.verb = params.verb;
  // A top level of a few hundred clusters has no end to its search: it is
  // bounded as the bins' branch and bound is, keeping the best solution found.
  bbParams.bbPushLimit = kTopLevelBBPushLimit;
  { BBPart bb(level, bbParams); }
  // Branch and bound leaves no partitioner behind: its result is read here.
  const unsigned best = level.getBestSolnNum();
  // There is one solution to report, so its cost, computed afresh from the buffer, serves as both
  // best and average.
  const unsigned cost = UniversalPartEval(params.evaluator).computeCost(level, buf[best]);
  _lastCall.bestSlot = best;
  _lastCall.bestCost = cost;
  _lastCall.aveCost = cost;
  _lastCall.numLegal = 1;
}

// Refines one level in the current solution buffer. In order: choose settings for this position,
// build the level problem, run once or twice, save if asked, advance the counters, and at the top
// without branch and bound pick the best of a pool of random starts.
void BaseTiverm::_callPartitioner(const HGraphFixed& levelGraph, const Partitioning& fixed) {
  Timer timer;
  MultiStartPartitioner::Parameters flat = _quietFlatParams();
  flat.relaxedTolerancePasses = 0;
  const Verbosity& verb = _params.verb;
  if (verb.forActions > 6)
    std::cout << "Partitioning with " << flat.evaluator << " Objective" << std::endl;

  const unsigned level = _curLevel;
  const unsigned m = _minCallCounter;
  // The top is recognised by the call counter and not by the level number, which depends on the
  // height of the hierarchy.
  const bool top = m == 0;
  const bool useBB = top && _params.useBBonTop;
  const bool bottom = level <= 1;

  // The previous level problem goes before the data it refers to.
  _partitioner.reset();
  _levelProblem.reset();
  _poolBuffer.reset();
  _levelFixed.reset();

  PartitioningBuffer *cur, *shadow;
  // Both buffers stay checked out until checkInBuf near the end, so an early return in between
  // would leave them out.
  _solnBuffers->checkOutBuf(cur, shadow);
  const unsigned first = cur->beginUsedSoln();
  const unsigned n = cur->endUsedSoln() - first;
  PartitioningBuffer* callBuf = cur;
  bool keep = true;
  bool usePool = false;

  // The top level's random starts and the level below it: Clip, high hills,
  // no pass limit, no early stop.
  auto climbFreely = [&flat] {
    flat.useClip = 1;
    flat.earlyStop = false;
    flat.maxHillHeightFactor = 100;
    flat.maxHillWidth = 100;
    flat.maxNumPasses = 0;
    flat.doFirstLIFOPass = false;
  };
  // The order of these cases matters: V-cycling overrides the top-level treatment. With branch and
  // bound at the top none of them applies, since m is 0, and the copied settings stand.
  if (_vcycling) {
    flat.useClip = 0;
    flat.earlyStop = true;
    flat.maxHillHeightFactor = 2.0;
    flat.doFirstLIFOPass = false;
    // Below the top, V-cycling improves the solutions already in the buffer; at the top it starts
    // without keeping them.
    keep = !top;
  } else if (top && !useBB) {
    climbFreely();
    flat.allowIllegalMoves = true;
    usePool = true;
    const unsigned levelNodes = levelGraph.getNumNodes();
    // One slot for each random start: 5 starts for each of 4 wanted solutions make 20 slots. The
    // maximum keeps at least one, which the selection below relies on when it takes order[0].
    _poolBuffer = std::make_unique<PartitioningBuffer>(
        levelNodes, std::max(1u, _params.solnPoolOnTopLevel * n), 30);
    // Seeded starts take the top-level partitioning as their masks. The
    // generator then reproduces a complete solution exactly and completes
    // a partial one within its masks; a partial one kept as it stands
    // would leave nodes on no single side.
    keep = false;
    if (_params.seedTopLvlSoln || _params.mlVcycling == Parameters::Initial)
      for (unsigned s = 0; s < _poolBuffer->size(); ++s)
        std::copy_n((*cur)[first].begin(), levelNodes, (*_poolBuffer)[s].begin());
    // From here the level problem works on the pool. The current buffer stays as it was until the
    // selection copies the winners into it.
    callBuf = _poolBuffer.get();
    if (verb.forActions > 0)
      std::cout << " Selecting " << n << " initial solution(s), from " << _params.solnPoolOnTopLevel
                << " random starts each" << std::endl;
  } else if (m == 1) {
    climbFreely();
    flat.wiggleTerms = false;
  } else if (m >= 2) {
    // The bottom level drops Clip but shares the pass limit with the other lower levels.
    if (bottom) {
      flat.useClip = 0;
      flat.maxHillHeightFactor = 100;
    }
    flat.maxNumPasses = _params.maxPassesAfterTopLevels;
    flat.wiggleTerms = false;
  }

  if (verb.forMajStats > 6)
    std::cout << "Flat Partitioner Parameters are: " << std::endl << flat << std::endl;

  // The level problem refers to the fixed assignments after this call has returned, so it gets a
  // copy owned by this object.
  _levelFixed = std::make_unique<Partitioning>(fixed);
  const unsigned dims =
      _problem.getCapacities().empty() ? 1u : unsigned(_problem.getCapacities()[0].size());
  _levelTolerances.assign(dims, 0.5);
  _levelProblem = std::make_unique<PartitioningProblem>(
      levelGraph, *callBuf, *_levelFixed, _problem.getPartitions(), _problem.getCapacities(),
      _levelTolerances, *_terminalToBlock, *_padBlocks, PartitioningProblem::Parameters());
  PartitioningProblem& levelProb = *_levelProblem;

  bool split = false;
  // V-cycling never uses two calls. Otherwise the setting decides: with ALLBUTLAST, level 2 is
  // split and level 1 is not.
  if (!_vcycling) switch (_params.useTwoPartCalls) {
      case Parameters::ALL:
        split = true;
        break;
      case Parameters::TOPONLY:
        split = top;
        break;
      case Parameters::ALLBUTLAST:
        split = level > 1;
        break;
      default:
        break;
    }
  if (split) {
    // The first call runs under widened bounds, giving heavy clusters room to move.
    _computeNewMinAndMaxCap(levelGraph, levelProb.getMinCapacities(), levelProb.getMaxCapacities());
    _runPartitioner(levelProb, flat, keep);
    if (verb.forMajStats > 1)
      printSlotValues(" Costs :      ", levelProb.getCosts(), callBuf->beginUsedSoln(),
                      callBuf->endUsedSoln());
    flat.useClip = 0;
    flat.wiggleTerms = false;
    // The second call must start from the first one's solutions; without this, a top level with
    // keep off would throw that work away.
    keep = true;
  }
  // Needed without a split as well: it replaces the bounds the level problem was built with.
  _resetMinAndMaxCap(levelProb);
  _runPartitioner(levelProb, flat, keep);

  // A slot number in callBuf. When that is the pool, the number means nothing for the current
  // buffer and is replaced after the selection.
  _bestSolnNum = levelProb.getBestSolnNum();
  // Branch and bound leaves _partitioner null, hence the test on useBB.
  if (!useBB && verb.forMajStats > 5)
    std::cout << std::endl << "Num Passes Made:   " << _partitioner->getAveNumPassesMade();

  // Decided before the counters advance, so they still describe this call in both the choice and
  // the saved name.
  bool save = false;
  switch (_params.savePartProb) {
    case Parameters::NeverSave:
      break;
    case Parameters::AtAllLastLevels:
      save = bottom;
      break;
    case Parameters::AtAllLevels:
      save = true;
      break;
    case Parameters::AtFirstLevelOfFirst:
      save = m == 0 && _majCallCounter == 0;
      break;
    case Parameters::AtLastLevelOfFirst:
      save = bottom && _majCallCounter == 0;
      break;
    case Parameters::AtAllLevelsOfFirst:
      save = _majCallCounter == 0;
      break;
    default:
      zovfatal(false, " Unknown PartProblem save schedule ");
  }
  if (save) levelProb.saveAsNodesNets(savedName(_majCallCounter, _minCallCounter).c_str());

  if (verb.forMajStats > 1) {
    const unsigned b = callBuf->beginUsedSoln(), e = callBuf->endUsedSoln();
    printSlotValues(" Costs :      ", levelProb.getCosts(), b, e);
    if (verb.forMajStats > 2) {
      printSlotValues(" Imbalances : ", levelProb.getImbalances(), b, e);
      printSlotValues(" Violations : ", levelProb.getViolations(), b, e);
    }
  }

  // A call at level 1 or below ends the descent, so the next call is treated as a top level again.
  if (bottom) {
    ++_majCallCounter;
    _minCallCounter = 0;
  } else {
    ++_minCallCounter;
  }

  if (usePool) {
    // The n used slots take the cheapest pool solutions of distinct cost or
    // imbalance, the cheapest first.
    const std::vector<double>& costs = levelProb.getCosts();
    const std::vector<double>& imbalances = levelProb.getImbalances();
    const unsigned poolSize = static_cast<unsigned>(_poolBuffer->size());
    std::vector<unsigned> order(poolSize);
    std::iota(order.begin(), order.end(), 0u);
    // A stable sort keeps pool order among equal costs, so the choice is the same for the same
    // pool.
    std::stable_sort(order.begin(), order.end(),
                     [&costs](unsigned a, unsigned b) { return costs[a] < costs[b]; });
    const unsigned levelNodes = levelGraph.getNumNodes();
    auto take = [&](unsigned poolSlot, unsigned slot) {
      std::copy_n((*_poolBuffer)[poolSlot].begin(), levelNodes, (*cur)[slot].begin());
    };
    take(order[0], first);
    unsigned found = 1;
    for (unsigned k = 1; k < poolSize && found < n; ++k) {
      // Each candidate is compared with its predecessor in cost order. Costs 5, 5, 7 with
      // imbalances 0.1, 0.1, 0.2 give the first and the third; had the second an imbalance of 0.3,
      // it would be taken too.
      const unsigned s = order[k], prev = order[k - 1];
      if (imbalances[s] != imbalances[prev] || costs[s] != costs[prev]) take(s, first + found++);
    }
    if (found < n) {
      std::cerr << "Could not generate enough initial solutions:" << std::endl
                << "  was looking for " << n << "  and found only  " << found << std::endl;
      // The used range shrinks to the slots that were filled, so lower levels do not refine
      // leftovers. With n = 4 and 2 found, two slots stay in use.
      _solnBuffers->setEndUsedSoln(first + found);
    }
    // The descent goes on in the current buffer: the best pool solution is
    // now its first used slot.
    _lastCall.bestSlot = first;
    _lastCall.bestCost = static_cast<unsigned>(costs[order[0]]);
    _bestSolnNum = first;
  }

  // The pool buffer is not released here: _levelProblem still refers to it until the next call or
  // the destructor clears both in order.
  _solnBuffers->checkInBuf(cur, shadow);
  if (verb.forMajStats > 2 || verb.forActions > 3 || verb.forSysRes > 3) std::cout << std::endl;
  // The next call works one level further down.
  --_curLevel;
  timer.stop();
  _callPartitionerTime += timer.getUserTime();
}

// Partitions the given problem in one flat run, without a level problem or a pool. Terminals are
// propagated first so that the partitioner sees them. The call counters stay untouched, so this
// call does not count as part of a descent.
void BaseTiverm::_callPartitionerWoML(PartitioningProblem& problem) {
  problem.propagateTerminals(_params.partFuzziness);
  MultiStartPartitioner::Parameters flat = _quietFlatParams();
  flat.earlyStop = false;
  flat.maxNumPasses = 0;
  flat.minPassImprovement = 0;
  flat.maxHillHeightFactor = 0;
  flat.maxHillWidth = 100;
  // This path has FM alone; the other partitioner types are refused.
  zovfatal(static_cast<PartitionerType::Type>(_params.partitionerType) == PartitionerType::FM,
           " Unknown partitioner ");
  // The old partitioner goes first, as the assignment by itself would build the new one while the
  // old one still existed.
  _partitioner.reset();
  _partitioner = std::make_unique<FMPartitioner>(problem, flat, false);
  _bestSolnNum = problem.getBestSolnNum();
  _lastCall.bestSlot = _bestSolnNum;
  _lastCall.bestCost = _partitioner->getBestCost();
  _lastCall.aveCost = _partitioner->getAveCost();
  _lastCall.numLegal = _partitioner->getNumLegalSolns();
  if (_params.savePartProb == Parameters::AtAllLastLevels) problem.saveAsNodesNets("flatFromML-0");
  --_curLevel;
  if (_params.verb.forMajStats > 3)
    std::cout << " Original tolerances (max - target)/target : " << std::endl;
}

// Recounts the node number and the weights of each partition for one solution, starting from zero,
// so earlier figures do not matter. Terminals are nodes too and are counted.
void BaseTiverm::_recordPartitionData(const Partitioning& soln) {
  const HGraphFixed& g = _problem.getHGraph();
  const unsigned k = static_cast<unsigned>(_partAreas.size());
  for (unsigned p = 0; p < k; ++p) {
    std::fill(_partAreas[p].begin(), _partAreas[p].end(), 0.0);
    _partNumNodes[p] = 0;
  }
  for (unsigned i = 0; i < g.getNumNodes(); ++i)
    for (unsigned p = 0; p < k; ++p) {
      // A node allowed in several partitions counts in full in each: a node of weight 3 open to 0
      // and 1 adds 3 to both, so the sums can exceed the weight of the graph.
      if (!soln[i].isInPart(p)) continue;
      ++_partNumNodes[p];
      for (unsigned w = 0; w < _partAreas[p].size(); ++w) _partAreas[p][w] += g.getWeight(i, w);
    }
}
