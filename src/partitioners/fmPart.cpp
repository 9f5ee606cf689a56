/*
 * Runs 2-way FM from the constructor: a start takes an assignment, may first improve it under
 * widened capacity windows, then makes passes until the switch box is done or the pass limit is
 * reached. A pass moves modules through the current move manager, remembers the best prefix of its
 * moves and undoes the rest. The _best* members carry that prefix's figures to the loop that
 * judges the pass and on into the solution slot. The managers have to be reset to the slot before
 * its passes start.
 */
#include "partitioners/fmPart.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <optional>

#include "HGraph/hgFixed.h"
#include "Partitioning/1balanceGen.h"
#include "Partitioning/bfsGen.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"

FMPartitioner::FMPartitioner(PartitioningProblem& problem, const Parameters& params,
                             bool skipSolnGen)
    : MultiStartPartitioner(problem, params), _skipSolnGen(skipSolnGen) {
  zovfatal(problem.getNumPartitions() == 2,
           " FMPartitioner partitions into exactly 2 parts; the problem has "
               << problem.getNumPartitions() << " partitions\n");
  if (_params.verb.forMajStats > 5)
    std::cout << " Using " << _params.evaluator << " evaluator " << std::endl;
  // Has to precede runMultiStart(), whose starts dereference both managers and the switch box.
  setMoveManagerAndSwitchBox();
  checkpoint("FMPart before runMultiStart()");
  runMultiStart();
  checkpoint("FMPart after runMultiStart()");
  if (_params.verb.forMajStats > 4) {
    // A run too short for the timer to register leaves _totalTime at 0; the rate is then reported
    // as 0 instead of dividing.
    const double rate = _totalTime > 0 ? _numMovesMade / _totalTime : 0.0;
    std::cout << " Made " << _numMovesMade << " in " << _totalTime << " seconds.  " << rate
              << " moves per second" << std::endl;
  }
  if (_params.printHillStats)
    std::cout << " Max hill seen (h/w) : " << _maxHillHeight << "/" << _maxHillWidth << std::endl
              << " Max good hill seen (h/w) : " << _maxGoodHillHeight << "/" << _maxGoodHillWidth
              << std::endl;
  checkpoint("FMPart end");
}

FMPartitioner::~FMPartitioner() {
  // The CLIP manager first when the two differ.
  _clipMoveManagerOwned.reset();
  _lifoMoveManager.reset();
}

void FMPartitioner::checkpoint(const char* where) {
  // MaxMem samples the process size (calls from one place in quick
  // succession share a reading); its latest reading is ours too.
  MaxMem::update(where);
  _peakMem = std::max(_peakMem, MaxMem::lastReading());
}

void FMPartitioner::resetManagers(unsigned slot) {
  PartitioningSolution& sol = *_solutions[slot];
  _lifoMoveManager->resetTo(sol);
  if (_clipMoveManager != _lifoMoveManager.get()) _clipMoveManager->resetTo(sol);
  // A swap is a toggle relative to the current manager, so the switch box's sequence only comes
  // out right when the start begins on LIFO.
  _curMoveManager = _lifoMoveManager.get();
}

void FMPartitioner::swapMoveManagers() {
  // When one manager plays both roles the two pointers are equal and a swap changes nothing.
  _curMoveManager =
      _curMoveManager == _lifoMoveManager.get() ? _clipMoveManager : _lifoMoveManager.get();
}

void FMPartitioner::printMoveRate(double secs) const {
  std::cout << " Made " << _numMovesMade << " in " << secs << " secs.  "
            << (secs > 0 ? _numMovesMade / secs : 0.0) << " moves per second" << std::endl;
}

void FMPartitioner::printAreaLines(unsigned slot) const {
  if (_params.verb.forMajStats <= 5) return;
  const auto& mn = _problem.getMinCapacities();
  const auto& mx = _problem.getMaxCapacities();
  const PartitioningSolution& sol = *_solutions[slot];
  std::cout << "Min Areas  [" << mn[0][0] << " " << mn[1][0] << "]" << std::endl
            << "Init Areas [" << sol.partArea[0][0] << " " << sol.partArea[1][0] << "]" << std::endl
            << "Max Areas  [" << mx[0][0] << " " << mx[1][0] << "]" << std::endl;
}

void FMPartitioner::writeSlotFigures(unsigned slot) {
  PartitioningSolution& sol = *_solutions[slot];
  // The passes hold the cost as a double; rounding first keeps the cast from truncating it.
  sol.cost = static_cast<unsigned>(std::nearbyint(_bestCost));
  sol.imbalance = _bestImbalance;
  sol.violation = _bestViolation;
  for (unsigned p = 0; p < sol.partArea.size() && p < _bestAreas.size(); ++p)
    if (!sol.partArea[p].empty()) sol.partArea[p][0] = _bestAreas[p];
}

// passLimit must be at least 1: it is compared after the increment, so one pass always runs unless
// the switch box is already done. Callers turn "no limit" into UINT_MAX or skip the call.
unsigned FMPartitioner::runPasses(unsigned passLimit) {
  unsigned i = 0;
  for (;;) {
    if (_switchBox->isDone()) break;
    if (_switchBox->swapMM()) swapMoveManagers();
    // Taken before the pass because doOneFMPass overwrites _bestCost.
    const double prev = _bestCost;
    const bool clip = _params.useClip != 0 && _switchBox->clipMM();
    if (_params.verb.forActions > 3) {
      std::cout << "Pass " << std::setw(3) << i;
      if (!_switchBox->clipMM())
        std::cout << " (LIFO)";
      else if (_params.useClip != 0)
        std::cout << " (Clip)";
      else
        std::cout << " (LIFO2)";
    }
    // Counts every move tried, including those the pass undid.
    _numMovesMade += doOneFMPass(clip);
    // minPassImprovement is a percentage of the cost before the pass, and the gain must exceed it.
    // With 1 percent and a cost of 200 the threshold is 2: ending at 197 counts as improved,
    // ending at 199 as failed.
    if (prev * _params.minPassImprovement * 0.01 < prev - _bestCost)
      _switchBox->passImprovedCost();
    else
      _switchBox->passFailed();
    if (_params.verb.forMajStats > 3) {
      std::cout << "  cost: " << std::setw(5) << _bestCost << " [";
      for (double a : _bestAreas) std::cout << std::setw(10) << a << " ";
      std::cout << "]\n";
    }
    ++i;
    if (i == passLimit) break;
  }
  return i;
}

void FMPartitioner::doOneFM(unsigned slot) {
  Timer timer;
  // -1 marks that no start has run yet; it must become 0 before pass counts are added.
  if (_numPassesMade == -1) _numPassesMade = 0;
  PartitioningSolution& sol = *_solutions[slot];
  if (!_skipSolnGen) {
    if (_params.verb.forMajStats > 5)
      std::cout << "In FM. Generating Initial Solution " << std::endl;
    const SolnGenType::Type gen = _params.solnGen;
    if (_problem.getNumPartitions() != 2 || gen == SolnGenType::RandomizedEngineers) {
      SBGWeightRand(_problem).generateSoln(sol.part);
    } else if (gen == SolnGenType::Bfs) {
      SBGWeightBfs(_problem).generateSoln(sol.part);
    } else if (gen == SolnGenType::AllToOne) {
      AllToOneGen(_problem).generateSoln(sol.part);
    } else {
      zovfatal(false, "Unknown solution generator");
    }
  }

  if (_params.relaxedTolerancePasses != 0) {
    const HGraphFixed& hg = _problem.getHGraph();
    double heaviest = 0;
    for (unsigned i = 0; i < hg.getNumNodes(); ++i)
      heaviest = std::max(heaviest, hg.getWeight(i, 0));
    const double t = 1.8 * heaviest;
    const auto& mx = _problem.getMaxCapacities();
    const auto& mn = _problem.getMinCapacities();
    const double widest = std::max(mx[0][0] - mn[0][0], mx[1][0] - mn[1][0]);
    // Relaxed passes run only when the wider of the two capacity windows is at most 1.8 times the
    // heaviest module. With a heaviest weight of 10 the bound is 18: windows of 12 and 15 trigger
    // them, a window of 20 does not.
    if (!(widest > t)) {
      std::vector<double> tolerance(1, t);
      doOneFMRelaxedTol(slot, _params.relaxedTolerancePasses, tolerance);
    }
  }

  // Also needed after relaxed passes, which can leave the CLIP manager current.
  resetManagers(slot);
  printAreaLines(slot);
  _bestCost = _curMoveManager->getCost();
  const unsigned passLimit = _params.maxNumPasses ? _params.maxNumPasses : UINT_MAX;
  // Relaxed passes may have left the switch box done, and runPasses would then return without a
  // single pass.
  _switchBox->reinitialize();
  _numPassesMade += static_cast<int>(runPasses(passLimit));
  writeSlotFigures(slot);

  timer.stop();
  const double secs = timer.getUserTime();
  _totalTime += secs;
  if (_params.verb.forMajStats > 5) printMoveRate(secs);
}

unsigned FMPartitioner::doOneFMPass(bool clip) {
  MoveManagerInterface& mm = *_curMoveManager;
  // The phase times are only reported when verbose; every reading is a system
  // call, too dear for the many short passes on small problems.
  const bool timed = _params.verb.forMajStats > 4;
  std::optional<Timer> passTimer, setupTimer, moveTimer, undoTimer;
  if (timed) {
    passTimer.emplace();
    setupTimer.emplace();
  }
  // The order matters: reinitialize empties the buckets, computeGains fills them, and CLIP setup
  // works on the result.
  mm.reinitialize();
  mm.computeGains();
  if (clip) mm.setupClip();
  if (timed) setupTimer->stop();
  checkpoint("FMPart after setting up gain buckets");

  if (timed) moveTimer.emplace();
  // The state before the first move is the first candidate, so a pass that finds nothing better
  // undoes all its moves.
  _bestCost = mm.getCost();
  _bestImbalance = mm.getImbalance();
  _bestViolation = mm.getViolation();
  _bestAreas = mm.getAreas();
  unsigned bestMove = 0;
  if (_params.verb.forMajStats > 5)
    std::cout << "Start of the pass cost : " << _bestCost << std::endl;

  // maxNumMoves only takes effect together with earlyStop; otherwise the pass runs until no move
  // is left or a hill limit stops it.
  const unsigned moveLimit =
      (_params.maxNumMoves != 0 && _params.earlyStop) ? _params.maxNumMoves : UINT_MAX;
  const double H = _params.maxHillHeightFactor == 0 ? 1000.0 : _params.maxHillHeightFactor;
  // The width limit is a percentage of the nodes, rounded down to whole moves: 25 percent of 250
  // nodes gives 62.
  const double Wm = std::floor(0.01 * _params.maxHillWidth * _problem.getHGraph().getNumNodes());
  enum Form { Plain, EarlyStop, Stats };
  Form form = Plain;
  if (_params.printHillStats)
    form = Stats;
  else if (!_params.earlyStop || (H >= 99 && _params.maxHillWidth >= 100))
    form = Plain;
  else
    form = EarlyStop;

  if (form == Stats) {
    _curHillHeight = 1;
    _curHillWidth = 0;
  }
  unsigned k = 0;
  double sinceBest = 0;
  for (;;) {
    if (!mm.pickMoveApplyIt()) break;
    ++k;
    const double y = mm.getCost();
    const double v = mm.getViolation();
    const double imb = mm.getImbalance();
    bool newBest = false, byViolation = false, byCost = false, byImbalance = false;
    // States rank by violation, then cost, then imbalance. From violation 0 and cost 40, a move to
    // 0 and 38 wins, while 2 and 10 loses. A full tie keeps the earlier, shorter prefix.
    if (v < _bestViolation) {
      newBest = byViolation = true;
    } else if (v == _bestViolation && y < _bestCost) {
      newBest = byCost = true;
    } else if (v == _bestViolation && y == _bestCost && imb < _bestImbalance) {
      newBest = byImbalance = true;
    }
    bool stop = false;
    // The current height and width are maxima since the start of the pass, so this records the
    // largest hill so far that a lower cost followed.
    if (form == Stats && byCost) {
      _maxGoodHillHeight = std::max(_maxGoodHillHeight, _curHillHeight);
      _maxGoodHillWidth = std::max(_maxGoodHillWidth, _curHillWidth);
    }
    if (newBest) {
      _bestCost = y;
      _bestImbalance = imb;
      _bestViolation = v;
      _bestAreas = mm.getAreas();
      bestMove = k;
    }
    // Only moves at the best violation count towards the width. Equal-cost moves lengthen the
    // hill, but only a costlier one can end the pass: with a best cost of 20 and H of 2, cost 41
    // stops at once, while 40 stops only once Wm moves have been counted.
    if (form == EarlyStop) {
      if (newBest) {
        sinceBest = 0;
      } else if (v == _bestViolation && y == _bestCost) {
        sinceBest += 1;
      } else if (v == _bestViolation && y > _bestCost) {
        if (sinceBest >= Wm || y > _bestCost * H)
          stop = true;
        else
          sinceBest += 1;
      }
    } else if (form == Stats) {
      if (byCost) {
        sinceBest = 0;
      } else if (!byViolation && v == _bestViolation && !(y < _bestCost)) {
        sinceBest = byImbalance ? 0 : sinceBest + 1;
        // Heights are measured against a best cost of at least 1, so a best
        // cost of 0 gives a finite height.
        const double r = y / std::max(_bestCost, 1.0);
        _curHillHeight = std::max(_curHillHeight, r);
        // Width is kept as a percentage of the nodes: 5 moves since the best among 200 nodes give
        // 2.5.
        _curHillWidth =
            std::max(_curHillWidth, (100.0 / _problem.getHGraph().getNumNodes()) * sinceBest);
        if (r > H || sinceBest > Wm) stop = true;
      }
    }
    if (stop || k == moveLimit) break;
  }
  if (form == Stats) {
    _maxHillHeight = std::max(_maxHillHeight, _curHillHeight);
    _maxHillWidth = std::max(_maxHillWidth, _curHillWidth);
  }
  if (timed) {
    moveTimer->stop();
    undoTimer.emplace();
  }
  if (_params.verb.forMajStats > 5)
    std::cout << " best Cost was :" << _bestCost << " at move " << bestMove << " out of " << k
              << " total moves" << std::endl
              << "undoing " << k - bestMove << std::endl;
  // Copied before the undo, which drops the undone entries from the log.
  if (_params.saveMoveLog) _savedMoveLog = mm.getMoveLog();
  // With 100 moves and the best at 60, the last 40 are taken back. MoveLog::undo restores only the
  // assignment, so the figures of the best state are read from the _best* members, not from the
  // manager.
  mm.undo(k - bestMove);
  if (timed) {
    undoTimer->stop();
    passTimer->stop();
    std::cout << "Setup: " << setupTimer->getUserTime() << " Moves: " << moveTimer->getUserTime()
              << " Undo: " << undoTimer->getUserTime()
              << " Total Pass Time: " << passTimer->getUserTime() << std::endl;
  }
  return k;
}

void FMPartitioner::doOneFMRelaxedTol(unsigned slot, unsigned numPasses,
                                      std::vector<double>& tolerance) {
  std::optional<Timer> timer;
  if (_params.verb.forMajStats > 5) timer.emplace();
  resetManagers(slot);
  printAreaLines(slot);
  const double startCost = _curMoveManager->getCost();
  PartitioningSolution& sol = *_solutions[slot];
  // A real copy, as the passes change sol.part in place.
  const Partitioning saved = sol.part;
  _bestCost = startCost;
  if (_numPassesMade == -1) _numPassesMade = 0;
  _switchBox->reinitialize();

  unsigned made = 0;
  if (!_switchBox->isDone()) {
    if (_switchBox->swapMM()) swapMoveManagers();
    _problem.temporarilyIncreaseTolerance(tolerance, _curMoveManager->getAreas());
    // The managers must re-read the windows whenever the problem's tolerance changes, here and
    // again after the revert below.
    _lifoMoveManager->reinitTolerances();
    _clipMoveManager->reinitTolerances();
    made = runPasses(numPasses);
  }
  _problem.revertTolerance();
  _lifoMoveManager->reinitTolerances();
  _clipMoveManager->reinitTolerances();
  // The cost can rise because a pass prefers lower violation to lower cost; the saved assignment
  // then comes back. An equal cost keeps the new one.
  if (_bestCost > startCost) {
    sol.part = saved;
    _curMoveManager->resetTo(sol);
  }
  _numPassesMade += static_cast<int>(made);
  writeSlotFigures(slot);
  if (timer) {
    timer->stop();
    printMoveRate(timer->getUserTime());
  }
}
