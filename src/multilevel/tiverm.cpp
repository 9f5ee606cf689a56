/*
 * Bisects a hypergraph by multilevel partitioning, all of it inside the constructors, which hand
 * over to run. The used solution slots are split into groups, a cluster tree is built for each
 * group, and _startWithPartProblem takes solutions from the tree's top level down to the netlist.
 * A completed descent leaves its figures in _lastCall, _figureBestCost turns them into the _best
 * members, and run keeps the best slot over the trees before V-cycling it. The working solutions
 * sit in _solnBuffers, whose used range tells the steps which slots to touch; it is narrowed for
 * each tree and restored at the end.
 */
#include "multilevel/tiverm.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>
#include <new>

#include "ClusteredHGraph/clustHGraph.h"
#include "ClusteredHGraph/fillHier.h"
#include "HGraph/hgFixed.h"
#include "PartEvals/univPartEval.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"

Tiverm::Tiverm(PartitioningProblem& problem, const Parameters& params, FillableHierarchy* hierarchy)
    : BaseTiverm(problem, params, hierarchy) {
  // Guards the run only: an allocation failure in the base constructor happens before this block
  // is entered and passes through without the memory report.
  try {
    run(nullptr, false);
  } catch (const std::bad_alloc&) {
    std::cout << std::endl << MaxMem() << std::endl << "Tiverm has run out of memory." << std::endl;
    throw std::bad_alloc();
  }
}

Tiverm::Tiverm(PartitioningProblem& problem, const Parameters& params, PlacementWOrient* placement,
               FillableHierarchy* hierarchy)
    : BaseTiverm(problem, params, hierarchy) {
  run(placement, true);
}

// Keeps the highest peak sampled so far in _peakMemory, so a later, lower reading cannot reduce
// it. The label goes to the global MaxMem record.
void Tiverm::updatePeak(const char* where) {
  MemUsage mem;
  _peakMemory = std::max(_peakMemory, mem.getPeak());
  MaxMem::update(where);
}

BaseClusteredHGraph::Parameters Tiverm::treeOptions(unsigned treeIndex) const {
  BaseClusteredHGraph::Parameters options(_params.clParams);
  for (unsigned k = 0; k < options.verb.getNumLevels(); ++k) options.verb[k] /= 10;
  // Alternating by index makes a run with several trees mix two kinds of clustering. Index 0 keeps
  // the run's own type, which is why _doLastVCycle, asking for tree 0, sets HEM and weight option
  // 6 itself.
  if (treeIndex % 2 == 1) {
    options.clType = ClHG_ClusteringType::HEM;
    options.weightOption = 6;
  }
  return options;
}

// Builds the tree from _hierarchy and then fills in the fixed partitions level by level, since
// this constructor of the tree is not given the fixed constraints. The initial solution plays no
// part on this path.
std::unique_ptr<ClusteredHGraph> Tiverm::hierarchyTree(
    const BaseClusteredHGraph::Parameters& options) {
  const HGraphFixed& g = _problem.getHGraph();
  auto tree = std::make_unique<ClusteredHGraph>(*_hierarchy, g, options);
  const unsigned top = tree->getNumLevels() - 1;
  const Partitioning& fixed = _problem.getFixedConstr();
  // Terminal t has the same index on the top level as in the netlist. Both the starting solution
  // and the fixed constraints of the top level need its ids.
  for (unsigned t = 0; t < g.getNumTerminals(); ++t) {
    tree->getTopLevelPartitioning()[t] = fixed[t];
    tree->getFixedPartitioning(top)[t] = fixed[t];
  }
  // Goes from coarse to fine because level j is derived from level j + 1, which must be filled
  // first. With top = 3, j takes 2, 1, 0; with a single level, top is 0 and the loop does nothing,
  // without the unsigned index wrapping.
  for (unsigned j = top; j-- > 0;)
    tree->mapPartitionings(tree->getFixedPartitioning(j + 1), tree->getFixedPartitioning(j), j);
  return tree;
}

std::unique_ptr<ClusteredHGraph> Tiverm::_makeClusterTrees(const Partitioning& initial,
                                                           unsigned treeIndex) {
  // Clears the flag so that the coming descent may be pruned; _doMultiLevel skips that test while
  // V-cycling.
  _vcycling = false;
  const BaseClusteredHGraph::Parameters options = treeOptions(treeIndex);
  if (_hierarchy) {
    std::cout << "Using an awesome hierarchy" << std::endl;
    return hierarchyTree(options);
  }
  return std::make_unique<ClusteredHGraph>(_problem.getHGraph(), options, _problem.getFixedConstr(),
                                           initial, nullptr);
}

std::unique_ptr<ClusteredHGraph> Tiverm::_makeVCycleTrees(const Partitioning& initial,
                                                          unsigned /*treeIndex*/) {
  _vcycling = false;
  if (_params.verb.forActions > 1) std::cout << "Making a VCycle tree" << std::endl;
  BaseClusteredHGraph::Parameters options = treeOptions(0);
  options.clType = ClHG_ClusteringType::HEM;
  options.weightOption = 6;
  return std::make_unique<ClusteredHGraph>(_problem.getHGraph(), options, _problem.getFixedConstr(),
                                           initial, nullptr);
}

// Chooses between the multilevel and the flat route, and leaves the result in the problem's best
// slot and in the _best members. The multilevel route runs the trees, then the V-cycles, then the
// averages, in that order, because each stage uses the totals of the one before.
void Tiverm::run(PlacementWOrient* placement, bool withPlacement) {
  zovfatal(_problem.getNumPartitions() == 2,
           "Tiverm bisects only: partitioning into more than two partitions is not supported ("
               << _problem.getNumPartitions() << " partitions given)");
  Timer total;
  const HGraphFixed& g = _problem.getHGraph();
  const unsigned numNodes = g.getNumNodes();
  const unsigned numTerms = g.getNumTerminals();
  const unsigned numEdges = g.getNumEdges();
  const Verbosity& verb = _params.verb;
  const unsigned sizeOfTop = _params.clParams.sizeOfTop;
  // Clustering pays only if there are more movable nodes than the top level may hold. With
  // sizeOfTop = 200, 1000 nodes with 50 terminals give 200 < 950 and run multilevel, while 240
  // nodes with 50 terminals leave 190 and run flat. A sizeOfTop of 0 forces the flat route.
  // Terminals must be counted among the nodes, or the unsigned difference would wrap.
  const bool multilevel = sizeOfTop != 0 && sizeOfTop < numNodes - numTerms;
  unsigned usedSlots = 0;

  if (multilevel) {
    // Without nets every bisection is as good: the caller says why.
    if (numEdges > 0 && numNodes / 2 >= numEdges)
      std::cerr << "\n NumEdges must be > numNodes/2 \n "
                << "The actual values are " << numEdges << " and " << numNodes;
    // The descents work in this double buffer; _startWithPartProblem copies each tree's winning
    // slot back into the problem's own buffer.
    _solnBuffers = std::make_unique<PartitioningDoubleBuffer>(_problem.getSolnBuffers());
    // The full range is remembered here because the tree loop and the V-cycles both narrow it.
    const unsigned first = _solnBuffers->beginUsedSoln();
    const unsigned end = _solnBuffers->endUsedSoln();
    usedSlots = end - first;
    if (verb.forActions > 1 || verb.forMajStats > 1) {
      std::cout << "\n Multilevel partitioning on " << numNodes << " nodes "
                << " including " << numTerms << " terminals ";
      if (!withPlacement) std::cout << std::endl;
    }
    _problem.propagateTerminals(0);

    // The starting values lose to any real cost, so the first completed descent becomes the best
    // one.
    double best = DBL_MAX;
    unsigned bestSlot = UINT_MAX;
    unsigned numTrees = 1;
    unsigned totalLegal = 0;
    double costSum = 0;

    // No tree is built on this route, so numTrees stays 1 and the per-tree divisions at the end
    // still hold.
    if (!withPlacement && _params.mlVcycling == Parameters::Initial) {
      // The problem's own best solution is the result, to be V-cycled.
      const unsigned b = _problem.getBestSolnNum();
      const Partitioning& soln = _problem.getSolnBuffers()[b];
      const unsigned cost =
          UniversalPartEval(PartEvalType::NetCut2wayWWeights).computeCost(_problem, soln);
      best = cost;
      bestSlot = b;
      totalLegal = 1;
      costSum = cost;
      _recordPartitionData(soln);
    } else {
      const unsigned r = _params.mlRunsPerClustering;
      zovfatal(r >= 1, "mlRunsPerClustering must be at least 1");
      // Rounds up so that leftover slots get a tree of their own. 10 slots with r = 4 give (10 +
      // 3) / 4 = 3 trees, with groups of 4, 4 and 2 slots. The check above also keeps r = 0 from
      // dividing by zero.
      numTrees = std::max(1u, (usedSlots + r - 1) / r);
      if (verb.forActions > 0 || verb.forMajStats > 0) {
        std::cout << (withPlacement ? "\n Will now create " : " Will now create ") << numTrees
                  << " clusterTree" << (numTrees > 1 ? "s and use each" : "") << " to find ";
        if (r == 1)
          std::cout << "one solution";
        else
          std::cout << "(up to) " << r << " solutions";
        std::cout << std::endl;
      }
      for (unsigned i = 0; i < numTrees; ++i) {
        const unsigned groupBegin = first + i * r;
        const unsigned groupEnd = std::min(groupBegin + r, end);
        // With the used range cut to this group, the loops in _doMultiLevel leave the solutions of
        // the other trees alone.
        _solnBuffers->setBeginUsedSoln(groupBegin);
        _solnBuffers->setEndUsedSoln(groupEnd);
        if (numTrees > 1 && (verb.forActions > 1 || verb.forMajStats > 1))
          std::cout << "  --- Tree " << i << std::endl;

        std::unique_ptr<ClusteredHGraph> tree;
        {
          // The buffers are held only while the tree is built from the group's first slot. They
          // must be checked in again before the descent, which checks them out itself.
          PartitioningBuffer *cur, *shadow;
          _solnBuffers->checkOutBuf(cur, shadow);
          Timer clusterTimer;
          if (!withPlacement) {
            tree = _makeClusterTrees((*cur)[groupBegin], i);
          } else {
            // The tree takes only the group's first slot as its initial solution, hence the
            // warning when a group holds more than one.
            zovwarn(groupEnd - groupBegin <= 1,
                    "Warning: multiple starts/tree. Dangerous with an initial solution");
            const BaseClusteredHGraph::Parameters options = treeOptions(i);
            if (_hierarchy)
              tree = hierarchyTree(options);
            else
              tree = std::make_unique<ClusteredHGraph>(g, options, _problem.getFixedConstr(),
                                                       (*cur)[groupBegin], placement);
          }
          clusterTimer.stop();
          _clusteringTime += clusterTimer.getUserTime();
          _solnBuffers->checkInBuf(cur, shadow);
        }
        if (!withPlacement) {
          updatePeak("Tiverm after clustering");
          // Ties the pool size to the depth of the tree, within 3 to 10: 2 levels give 3, 7 give 7
          // and 15 give 10. The value of the last tree stays in force for the V-cycles.
          _params.solnPoolOnTopLevel = std::clamp(tree->getNumLevels(), 3u, 10u);
        } else {
          // _makeClusterTrees clears this flag on the other route; here the tree was built without
          // it.
          _vcycling = false;
        }

        Timer descentTimer;
        const bool completed = _startWithPartProblem(_problem, *tree);
        descentTimer.stop();
        _unclusteringTime += descentTimer.getUserTime();
        tree.reset();
        if (!withPlacement) updatePeak("Tiverm after unclustering");

        // A pruned descent found nothing: it adds nothing to the averages.
        if (!completed) continue;
        totalLegal += _numLegalSolns;
        // Weights each tree's average by its number of legal solutions. Two solutions averaging
        // 100 and one of 130 sum to 330, so the final average is 110 and not 115.
        costSum += _aveCost * _numLegalSolns;
        // The comparison is strict, so on a tie the earlier tree keeps its place. The recorded
        // data is read from the problem's buffer, into which the descent has just copied this
        // slot.
        if (_bestCost < best) {
          best = _bestCost;
          bestSlot = _bestSolnNum;
          _recordPartitionData(_problem.getSolnBuffers()[bestSlot]);
        }
      }
    }

    if (verb.forActions > 1)
      std::cout << "Threshold for starting VCycling is " << _params.vcStartThreshold << std::endl
                << "Best cost is " << best << std::endl;
    if (_params.mlVcycling != Parameters::NoVcycles && best <= _params.vcStartThreshold) {
      const double before = best;
      _doLastVCycle(best, bestSlot);
      // Swaps the old cost of the improved solution for its new one in the sum. If the best drops
      // from 100 to 90 among 4 solutions, the average falls by 2.5. With a placement, the average
      // keeps the cost from before the V-cycles.
      if (!withPlacement) costSum += best - before;
    } else if (verb.forActions > 1) {
      if (_params.mlVcycling == Parameters::NoVcycles)
        std::cout << "VCycling skipped due to NoVcycles option" << std::endl;
      else
        std::cout << "VCycling skipped because solution quality worse than threshold" << std::endl;
    }

    // Undoes the narrowing to one group or one slot.
    _solnBuffers->setBeginUsedSoln(first);
    _solnBuffers->setEndUsedSoln(end);
    // The members still describe the last descent, which need not be the best one, so the totals
    // of the whole run replace them.
    _bestSolnNum = bestSlot;
    _problem.setBestSolnNum(bestSlot);
    _bestCost = best;
    _numLegalSolns = totalLegal;
    _aveCost = totalLegal ? costSum / totalLegal : best;
    // The clustering and unclustering sums also contain the V-cycles' time, which is thus spread
    // over the trees. _callPartitionerTime is divided in place and is a mean from here on.
    _aveClusteringTime = _clusteringTime / numTrees;
    _aveUnclusteringTime = _unclusteringTime / numTrees;
    _callPartitionerTime /= numTrees;
    if (verb.forMajStats > 10) {
      const unsigned b = _problem.getBestSolnNum();
      const unsigned cost = UniversalPartEval(PartEvalType::NetCutWNetVec)
                                .computeCost(_problem, _problem.getSolnBuffers()[b]);
      std::cout << std::endl << std::endl << "Final Checked Best Cost is " << cost << std::endl;
    }
  } else {
    if (verb.forActions > 0)
      std::cout << std::endl << "Problem too small for ML, running flat" << std::endl;
    // The flat call must come first: _figureBestCost reads the _lastCall it leaves, and the
    // recording needs the slot number found there.
    _callPartitionerWoML(_problem);
    _figureBestCost(_problem);
    _recordPartitionData(_problem.getSolnBuffers()[_bestSolnNum]);
    const PartitioningBuffer& buf = _problem.getSolnBuffers();
    usedSlots = buf.endUsedSoln() - buf.beginUsedSoln();
  }

  total.stop();
  if (verb.forSysRes > 0 || verb.forMajStats > 0) {
    std::cout << " Best Cost in one ML (" << usedSlots << " starts):" << _bestCost
              << "   average :    " << _aveCost << std::endl;
    std::cout << "  Part Areas: " << _partAreas[0][0] << "  (" << _partNumNodes[0]
              << " nodes with terms) "
              << "  /  " << _partAreas[1][0] << "  (" << _partNumNodes[1] << " nodes with terms) "
              << std::endl;
    const Partitioning& soln = _problem.getSolnBuffers()[_problem.getBestSolnNum()];
    unsigned pins0 = 0, pins1 = 0;
    // A node counts for part 0 if its id contains part 0, and for part 1 otherwise, so each node's
    // pins are counted once.
    for (unsigned i = 0; i < numNodes; ++i)
      (soln[i].isInPart(0) ? pins0 : pins1) += g.getNodeByIdx(i).getDegree();
    std::cout << " Pin balances :   " << pins0 << " / " << pins1 << std::endl;
    std::cout << " One ML took           " << total << std::endl;
    if (multilevel && verb.forMajStats > 1)
      std::cout << " Ave Clustering Time Per Tree   : " << _aveClusteringTime << std::endl
                << " Ave UnClustering Time Per Tree : " << _aveUnclusteringTime << std::endl
                << " Ave CallPartitioner Time Per Tree: " << _callPartitionerTime << std::endl;
  }
  _totalTime = total.getUserTime();
}

// Copies only the winning slot to the problem; the group's other solutions stay in the double
// buffer. On false, the problem's solutions and the _best members are as they were before the
// call.
bool Tiverm::_startWithPartProblem(PartitioningProblem& problem, ClusteredHGraph& tree) {
  zovfatal(problem.hasPartitions() && !problem.getPartitions().empty(),
           " No partition BBoxes available ");
  const unsigned numTerms = problem.getHGraph().getNumTerminals();
  const std::vector<unsigned>& t2b = problem.getTerminalToBlock();
  zovfatal(t2b.size() >= numTerms, " #terminals mismatch "
                                       << "(" << t2b.size() << " vs " << numTerms << ")");
  // Has to precede _go, which reaches the tree through _tree and gets no argument.
  populate(tree, t2b, problem.getPadBlocks());
  if (!_go()) {
    std::cout << std::endl << "No legal solutions were found" << std::endl;
    return false;
  }
  // Sets _bestSolnNum, which selects the slot copied below.
  _figureBestCost(problem);
  PartitioningBuffer *cur, *shadow;
  _solnBuffers->checkOutBuf(cur, shadow);
  const unsigned n = problem.getHGraph().getNumNodes();
  std::copy_n((*cur)[_bestSolnNum].begin(), n, problem.getSolnBuffers()[_bestSolnNum].begin());
  if (_params.verb.forMajStats > 10)
    std::cout << " Start W. PartProblem :Net Cut is "
              << UniversalPartEval(PartEvalType::NetCutWNetVec)
                     .computeCost(problem, problem.getSolnBuffers()[_bestSolnNum])
              << std::endl;
  _solnBuffers->checkInBuf(cur, shadow);
  return true;
}

bool Tiverm::_go() { return _doMultiLevel(); }

// Takes over the figures of the latest partitioner call, so it is meaningful only right after a
// finished descent or a flat run; after a pruned one they would describe an intermediate level.
void Tiverm::_figureBestCost(PartitioningProblem& problem) {
  _bestSolnNum = _lastCall.bestSlot;
  problem.setBestSolnNum(_bestSolnNum);
  _bestCost = _lastCall.bestCost;
  _aveCost = _lastCall.aveCost;
  _numLegalSolns = _lastCall.numLegal;
}

// Partitions the top level, then repeatedly maps the solutions one level down and refines them
// there. Returns false if the descent was pruned.
bool Tiverm::_doMultiLevel() {
  ClusteredHGraph& tree = *_tree;
  const Verbosity& verb = _params.verb;
  const unsigned levels = tree.getNumLevels();
  // Starts at the number of levels, one above the top level's index. Nothing below in this method
  // lowers it, so the loop relies on _callPartitioner to do so and reach 0.
  _curLevel = levels;
  const HGraphFixed& topGraph = tree.getGraph(levels - 1);
  if (verb.forMajStats > 3)
    std::cout << " Need " << levels << " steps to cover " << tree.getGraph(0).getNumNodes()
              << " starting at " << topGraph.getNumNodes() << std::endl;
  {
    PartitioningBuffer *cur, *shadow;
    _solnBuffers->checkOutBuf(cur, shadow);
    const Partitioning& topPart = tree.getTopLevelPartitioning();
    const unsigned topNodes = topGraph.getNumNodes();
    // Every slot of the group starts from the same top-level partitioning.
    for (unsigned s = cur->beginUsedSoln(); s < cur->endUsedSoln(); ++s)
      std::copy_n(topPart.begin(), topNodes, (*cur)[s].begin());
    _solnBuffers->checkInBuf(cur, shadow);
  }
  _callPartitioner(topGraph, tree.getFixedPartitioning(levels - 1));

  bool tested = false, pruned = false;
  unsigned midCut = UINT_MAX;
  while (_curLevel != 0) {
    const unsigned j = _curLevel - 1;
    {
      PartitioningBuffer *cur, *shadow;
      _solnBuffers->checkOutBuf(cur, shadow);
      const unsigned n = tree.getGraph(j).getNumNodes();
      for (unsigned s = cur->beginUsedSoln(); s < cur->endUsedSoln(); ++s) {
        tree.mapPartitionings((*cur)[s], (*shadow)[s], j);
        if (verb.forMajStats > 10)
          for (unsigned i = 0; i < n; ++i) {
            const PartitionIds id = (*shadow)[s][i];
            if (id.isEmpty() || id.numberPartitions() > 1)
              std::cout << " soln =" << s << std::endl
                        << "ERROR:  mainBuf[" << i << "] " << (*cur)[s][i] << std::endl
                        << "        shadBuf[" << i << "] " << id << std::endl;
          }
      }
      _solnBuffers->checkInBuf(cur, shadow);
      // The mapped solutions were written to the shadow side. The swap makes them current, so that
      // the partitioner call below refines level j and not the coarser level; it comes after the
      // check-in.
      _solnBuffers->swapBuf();
    }
    _callPartitioner(tree.getGraph(j), tree.getFixedPartitioning(j));

    // Tested at most once per descent, on the first level that is large enough. After the last
    // level there is no work left to save, so the test is skipped and midCut stays at UINT_MAX.
    if (!tested && tree.getGraph(j).getNumNodes() >= _pruningPointNodes && !_vcycling &&
        _curLevel != 0) {
      const unsigned cut = _lastCall.bestCost;
      // With 20 percent and a best mid-point of 150 the limit is 1.2 * 150 = 180: a cut of 180
      // goes on, 181 is pruned. A stored mid-point of UINT_MAX gives a limit that no unsigned cut
      // can exceed, so nothing is pruned against it.
      const double limit =
          std::ceil((_params.mlPruningPercent / 100.0 + 1) * double(_bestMidPointCost));
      if (verb.forMajStats > 1 && _params.mlPruningPercent < 1000)
        std::cout << "Current mid-point is " << cut << std::endl
                  << "Best mid-point is " << _bestMidPointCost << std::endl
                  << "Pruning limit is " << limit << std::endl;
      // Only a descent that has a completed one to compare with is pruned:
      // otherwise there would be no solution at all.
      if (limit < cut && _bestSoFarCost != UINT_MAX) {
        std::cout << "PRUNED" << std::endl;
        _minCallCounter = 0;
        ++_majCallCounter;
        pruned = true;
        break;
      }
      tested = true;
      midCut = cut;
    }
  }

  if (_lastCall.bestCost < _bestSoFarCost) {
    _bestSoFarCost = _lastCall.bestCost;
    // Stored together with the best final cost, so later descents are measured against the one
    // that ended best, not against the lowest mid-point seen.
    _bestMidPointCost = midCut;
  }
  if (verb.forMajStats > 1) {
    std::cout << "BestSoFar cost: " << _bestSoFarCost;
    if (_params.mlPruningPercent < 1000) std::cout << "  with midpoint cost: " << _bestMidPointCost;
    std::cout << std::endl;
  }
  return !pruned;
}

// Reclusters the netlist from the best solution and descends again, for as long as the relative
// gain stays above the threshold. bestCost is updated in place. The descent's return value can be
// ignored because _vcycling rules out pruning.
void Tiverm::_doLastVCycle(double& bestCost, unsigned bestSlot) {
  _vcycling = true;
  const Verbosity& verb = _params.verb;
  if (verb.forActions > 0) std::cout << " Performing Last V-Cycle(s) on best solution" << std::endl;
  // One slot only, so each descent reads and writes the best solution and nothing else.
  _solnBuffers->setBeginUsedSoln(bestSlot);
  _solnBuffers->setEndUsedSoln(bestSlot + 1);
  _params.mlPruningPercent = 1000;
  BaseClusteredHGraph::Parameters options = treeOptions(0);
  options.clType = ClHG_ClusteringType::HEM;
  options.weightOption = 6;
  // Scales the top size by the level growth: 200 with a growth of 1.5 gives 300. The cap matters
  // because converting a double beyond the unsigned range is undefined.
  options.sizeOfTop =
      static_cast<unsigned>(std::min(options.sizeOfTop * options.levelGrowth, double(UINT_MAX)));
  if (verb.forActions > 1)
    std::cout << "Before last VCycle(s), best cost is " << bestCost << std::endl
              << "Improvement threshold is " << 100 * _params.lastVCycleImproveThreshold << "%"
              << std::endl;
  double improvement = 0;
  do {
    // A cycle never leaves a worse solution behind than it started from.
    const Partitioning saved = _problem.getSolnBuffers()[bestSlot];
    Timer clusterTimer;
    auto tree =
        std::make_unique<ClusteredHGraph>(_problem.getHGraph(), options, _problem.getFixedConstr(),
                                          _problem.getSolnBuffers()[bestSlot], nullptr);
    clusterTimer.stop();
    _clusteringTime += clusterTimer.getUserTime();
    updatePeak("Tiverm VCycling after clustering");
    Timer descentTimer;
    _startWithPartProblem(_problem, *tree);
    descentTimer.stop();
    _unclusteringTime += descentTimer.getUserTime();
    tree.reset();
    updatePeak("Tiverm VCycling after unclustering");

    const double before = bestCost;
    if (_bestCost > before) {
      // Solution and cost go back together. The gain is then 0, which ends the loop for any
      // threshold of 0 or more.
      _problem.getSolnBuffers()[bestSlot] = saved;
      _bestCost = before;
    }
    // A cost of 0 cannot improve: no relative gain to divide out.
    improvement = before > 0 ? (before - _bestCost) / before : 0.0;
    bestCost = _bestCost;
    _recordPartitionData(_problem.getSolnBuffers()[bestSlot]);
    if (verb.forActions > 1)
      std::cout << "Best cost is " << bestCost << " improvement was " << 100 * improvement << "%"
                << std::endl;
  } while (improvement > _params.lastVCycleImproveThreshold);
}
