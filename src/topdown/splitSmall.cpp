// The splitters of small bins: branch and bound or multi-start FM for a
// balanced first cut, the cut chosen again from the part areas, and
// repartitioning for a moved cut.
#include <cfloat>
#include <climits>
#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbRows.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "partitioners/bbFMPart.h"
#include "partitioners/fmPart.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaParams.h"
#include "topdown/brovaPlacer.h"
#include "topdown/partProbForBrova.h"
#include "topdown/splitSmallH.h"
#include "topdown/splitSmallV.h"

namespace {

using Timers = BrovaPlacer::brovaTimer;

// Splits a small bin in two, by a row or by an x. Each constructor picks a balanced first cut,
// builds the partitioning problem, and fills it either from the oracle placement through ecoAssign
// or by partitioning; it then repairs the partition and creates the two bins. SmallSplit holds the
// steps common to both directions: callPartitioner chooses callBBFM or callFMPart, and both
// measure the part areas, move the cut with reChoose and may partition again for the moved cut.
// The problem object carries the solutions, the best index and the cut between the steps, so those
// three must agree when the bins are created.
Verbosity quarter(const Verbosity& v) {
  Verbosity q(v);
  // Integer division: levels 1 to 3 become 0, and level 9 becomes 2.
  q.forActions = v.forActions / 4;
  q.forSysRes = v.forSysRes / 4;
  q.forMajStats = v.forMajStats / 4;
  return q;
}

// The first FM run passes a clip choice based on cell count and the configured relaxed passes;
// repartitioning runs pass 0 for both.
MultiStartPartitioner::Parameters fmParams(const Verbosity& v, unsigned useClip, unsigned relaxed) {
  MultiStartPartitioner::Parameters p;
  p.verb = quarter(v);
  p.moveManager = MoveManagerType(MoveManagerType::FM);
  p.evaluator = PartEvalType(PartEvalType::NetCutWNetVec);
  p.solnGen = SolnGenType(SolnGenType::RandomizedEngineers);
  p.maxHillHeightFactor = 0;
  p.maxHillWidth = 100;
  p.useClip = useClip;
  p.relaxedTolerancePasses = relaxed;
  return p;
}

// Sums the areas of the movable nodes per side; terminals are left out. A node still allowed on
// both sides counts for part 0, since that side is tested first.
void areasOf(const PartitioningProblemForBrova& p, const Partitioning& s, double A[2]) {
  const HGraphFixed& g = p.getHGraph();
  A[0] = A[1] = 0.0;
  for (unsigned i = 0; i < g.getNumNodes(); ++i)
    if (!g.isTerminal(i)) A[s[i].isInPart(0) ? 0 : 1] += g.getNodeWeight(i);
}

// Holds the four capacity limits and nothing else. A caller that also changes targets, the part 0
// capacity or the cut has to save those itself, as callBBFM does.
struct SavedCaps {
  double v[4] = {0, 0, 0, 0};
  void save(PartitioningProblemForBrova& p) {
    v[0] = p.maxCap(0), v[1] = p.maxCap(1), v[2] = p.minCap(0), v[3] = p.minCap(1);
  }
  void restore(PartitioningProblemForBrova& p) const {
    p.maxCap(0) = v[0], p.maxCap(1) = v[1], p.minCap(0) = v[2], p.minCap(1) = v[3];
  }
};

void capacityReport(PartitioningProblemForBrova& p) {
  std::cout << " Targets: " << p.target(0) << "/" << p.target(1) << "\n Max    : " << p.maxCap(0)
            << "/" << p.maxCap(1) << "\n Min    : " << p.minCap(0) << "/" << p.minCap(1)
            << "\n Tolerance : " << p.getTolerance(0) * 100 << "\n\n";
}

// A rule is on when its value is not negative; -1 turns it off, while a rounding error such as
// -1e-9 still counts as zero.
bool setRule(double v) { return v >= 0 || std::fabs(v) < 1e-6; }

// Shared steps of both small splitters; the cut is a row or an x.
class SmallSplit {
 public:
  // Keeps references and a direction flag but no results, so a temporary can serve a single call.
  // The splitter must outlive it.
  SmallSplit(BaseBinSplitter& s, bool horizontal) : _s(s), _bin(*s._bin), _h(horizontal) {}

  double cutOf(const PartitioningProblemForBrova& p) const {
    return _h ? static_cast<double>(p._splitRow) : p._splitPoint;
  }
  // For a horizontal cut the row index and its y are set together so that they cannot drift apart;
  // at() throws if the row is out of range. The index travels as a double so that both directions
  // share one interface.
  void setCut(PartitioningProblemForBrova& p, double c) const {
    if (_h) {
      p._splitRow = static_cast<unsigned>(c);
      p._splitPoint = _bin._coreRows.at(p._splitRow)->getY();
    } else {
      p._splitPoint = c;
    }
  }
  // Free share of the capacity. It is negative for an overfull bin: capacity 100 with cell area
  // 120 gives -0.2.
  double binWS() const {
    return _bin._capacity > 0 ? (_bin._capacity - _bin._totalCellArea) / _bin._capacity : 0.0;
  }
  // Required whitespace of the re-choice rules; 0 when none applies.
  bool wsValue(double& L) const {
    const BrovaSplitterParams& p = _s._params;
    const double w = binWS();
    L = 0.0;
    // safeWS is tried first, and minLocalWS applies when the bin cannot meet it. With 0.12 free,
    // safeWS 0.15 and minLocalWS 0.05, the result is 0.05.
    if (setRule(p.safeWS) && w >= p.safeWS) {
      L = p.safeWS;
      return true;
    }
    if (setRule(p.minLocalWS) && w >= p.minLocalWS) {
      L = p.minLocalWS;
      return true;
    }
    return false;
  }
  std::pair<double, double> ratios(double cut) const {
    const ISPD04CongMap* map = _s._placer->_ispdCongMap.get();
    if (map == nullptr) return {1.0, 1.0};
    auto r = _h ? _s.getCongestionRatiosH(static_cast<unsigned>(cut), *map)
                : _s.getCongestionRatiosV(cut, *map);
    // Equal ratios favour neither side and a ratio near zero is not used, so both cases fall back
    // to neutral weights, as does a missing map.
    if (equalDouble(r.first, r.second) || std::fabs(r.first) < 1e-6 || std::fabs(r.second) < 1e-6)
      return {1.0, 1.0};
    return r;
  }
  // Picks the cut for the part areas A and leaves the capacities of the two sides in K. The first
  // rule that applies wins: WSOracle, then required whitespace, then congestion, then area alone.
  // For a horizontal cut the result is a row index; snap matters just for the vertical congestion
  // and area rules.
  double reChoose(double cut, const double A[2], std::vector<double>& K, double snap) const {
    const BrovaSplitterParams& p = _s._params;
    double L = 0.0;
    const bool ws = wsValue(L);
    if (_h) {
      const unsigned r = static_cast<unsigned>(cut);
      if (p.WSOracle) return _s.shiftSplitRow(r, A[0], A[1], K, 0.0);
      if (ws) return _s.shiftSplitRow(r, A[0], A[1], K, L);
      if (p.congestionWS || p.fastCongestionWS) {
        const auto g = ratios(cut);
        return _s.congestionSplitRow(A[0], A[1], g.first, g.second, K);
      }
      return _s.findBestSplitRow(A[0], A[1], 1.0, 1.0, K);
    }
    if (p.WSOracle) return _bin.shiftXSplit(cut, 0.0, A[0], A[1], K);
    if (ws) return _bin.shiftXSplit(cut, L, A[0], A[1], K);
    if (p.congestionWS || p.fastCongestionWS) {
      const auto g = ratios(cut);
      return _s.congestionXSplit(A[0], A[1], snap, g.first, g.second, K);
    }
    return _bin.findXSplit(A[0], A[1], snap, 1.0, 1.0, K);
  }
  // Builds a problem for the moved cut, with part0 as the capacity of part 0. The caller owns the
  // result. A vertical cut has no row, so UINT_MAX is passed in its place.
  PartitioningProblemForBrova* newRepartProblem(PartitioningProblemForBrova& P, double cut,
                                                PartProbSizeType size, double part0,
                                                bool honor) const {
    if (_h) {
      const unsigned r = static_cast<unsigned>(cut);
      return new PartitioningProblemForBrova(_bin, *_s._placer, _s, true, size, true,
                                             _bin._coreRows.at(r)->getY(), false, r, part0,
                                             Verbosity("1_1_1"), honor);
    }
    (void)P;
    return new PartitioningProblemForBrova(_bin, *_s._placer, _s, false, size, true, cut, false,
                                           UINT_MAX, part0, Verbosity("1_1_1"), honor);
  }

  bool callFMPart(PartitioningProblemForBrova& P);
  bool callBBFM(PartitioningProblemForBrova& P);
  void callPartitioner(PartitioningProblemForBrova& P);
  bool ecoAssign(PartitioningProblemForBrova& P, double cut);

  BaseBinSplitter& _s;
  const BrovaBin& _bin;
  bool _h;
};

// Runs FM once, moves the cut to suit the resulting areas and, if needed, partitions again under
// ever tighter tolerances. Without repartitioning it returns whether the best solution is legal,
// which lets callPartitioner try again; after repartitioning it returns true.
bool SmallSplit::callFMPart(PartitioningProblemForBrova& P) {
  const Verbosity& v = _s._params.verb;
  const BrovaParameters& pp = _s._placer->getParams();
  if (v.forActions > 4) {
    std::cout << " First FMPart\n";
    capacityReport(P);
  }
  const unsigned numCells = static_cast<unsigned>(_bin._cellIds.size());
  const unsigned clip = numCells > (_h ? 75u : 50u) ? 1u : 0u;
  P.reserveBuffers(4);
  double firstCost = 0.0;
  {
    Timer t;
    // Constructing the partitioner runs it. The solutions stay in the buffers of P, so the object
    // can go once its cost is read.
    FMPartitioner fm(P, fmParams(v, clip, pp.tivermParams.relaxedTolerancePasses), false);
    t.stop();
    Timers::FMTime += t.getUserTime();
    firstCost = fm.getBestCost();
  }
  double A[2];
  areasOf(P, P.getSolnBuffers()[P.getBestSolnNum()], A);
  std::vector<double> K(2, 0.0);
  const double c0 = cutOf(P);
  double x1 = c0;
  // The vertical case finds a plain area cut as well, used when no repartitioning follows. It
  // comes before reChoose because both write K, and K must end up describing c1 for the
  // repartitioning problem.
  if (!_h) x1 = _bin.findXSplit(A[0], A[1], 0.0, 1.0, 1.0, K);
  const double c1 = reChoose(c0, A, K, 5.0);
  if (!_h && v.forMajStats > 9)
    std::cout << " CellAreas: " << A[0] << "/" << A[1] << "\n Total:     " << _bin._totalCellArea
              << "\n SiteAreas: " << K[0] << "/" << K[1] << "\n";
  const bool shift = _s._params.repartShiftCL && c1 != c0;
  // A moved cut, if repartShiftCL is set, and low whitespace trigger a second phase in both
  // directions. Raised tolerance counts for rows alone, and the repart setting for x cuts alone.
  const bool repart = _h ? shift || P._lowWhitespace || P._toleranceRaised
                         : _s._params.repart || shift || P._lowWhitespace;
  if (!repart) {
    setCut(P, _h ? c1 : x1);
    const unsigned b = P.getBestSolnNum();
    if (v.forMajStats > 4) std::cout << " Best Solution had cut " << P.getCosts()[b] << "\n";
    const bool legal = P.getViolations()[b] == 0;
    if (!legal && v.forActions > 9) std::cout << " ->FM Failed.  No legal solutions\n";
    return legal;
  }
  setCut(P, c1);

  if (v.forMajStats > 1) std::cout << "Doing Repartitioning phase\n";
  Timer setup;
  std::unique_ptr<PartitioningProblemForBrova> Q(
      newRepartProblem(P, c1, Medium, K[0], _h ? false : pp.honorGrpConstr));
  const unsigned b = P.getBestSolnNum();
  // Q works directly on the solution buffers of P, while its own wait in qOwn to be put back
  // before Q is destroyed. The used range is narrowed to slot b, so refinement concerns the best
  // first solution.
  PartitioningBuffer* qOwn = Q->swapOutSolnBuffers(&P.getSolnBuffers());
  Q->getSolnBuffers().setBeginUsedSoln(b);
  Q->getSolnBuffers().setEndUsedSoln(b + 1);
  Q->setBestSolnNum(b);
  setup.stop();
  Timers::SetupTime += setup.getUserTime();
  const MultiStartPartitioner::Parameters passParams = fmParams(v, 0, 0);
  const unsigned numNodes = P.getHGraph().getNumNodes();
  PartitioningBuffer spare(numNodes, 2, 30.0);
  // spare[1] is the last accepted solution. It starts as the best of the first run, so it is valid
  // even if no further pass runs or the first one is rejected.
  spare[0] = spare[1] = P.getSolnBuffers()[b];
  double L = 0.0;
  wsValue(L);
  // True when both sides keep the required free share. With K 100/100, A 80/90 and L 0.05, the
  // shares 0.2 and 0.1 both pass. Without a whitespace rule L is 0 and the areas merely have to
  // fit.
  const bool roomy = (K[0] - A[0]) / K[0] >= L && (K[1] - A[1]) / K[1] >= L;
  const double t = P.getTolerance(0), M = Q->getTolerance(0);
  // Starts Q from the tolerance of P. A tolerance of 0.05 is multiplied by 4 to reach 0.2, but one
  // near zero cannot be scaled and is set directly.
  if (M != t) {
    if (M <= 0 || std::fabs(M) < 1e-6)
      Q->setTolerance(t);
    else
      Q->multiplyTolerance(t / M);
  }
  // Floor for the tolerance: the share of a median cell in the total area. A median of 2 in a
  // total of 100 gives 2%, below which moving one typical cell would overshoot.
  const double tmin = _bin._totalCellArea > 0 ? _bin._medianCellArea / _bin._totalCellArea : 0.0;
  if (v.forActions > 4) std::cout << "Minimum repartitioning tolerance: " << tmin * 100 << "%\n";

  SavedCaps saved;
  bool reached = false;
  auto halve = [&] {
    // Saved before the change, so that the limits of the previous tolerance can be restored.
    saved.save(*Q);
    Q->multiplyTolerance(0.5);
    reached = false;
    // Stops the halving at the floor. With tmin 0.03, a tolerance of 0.10 goes to 0.05, then to
    // 0.025, which is below the floor and sets reached.
    if (Q->getTolerance(0) <= tmin) {
      Q->increaseTolerance(tmin);
      reached = true;
    }
  };
  auto legal = [&](const double a[2]) {
    for (unsigned j = 0; j < 2; ++j)
      if (a[j] < Q->minCap(j) || a[j] > Q->maxCap(j)) return false;
    return true;
  };
  double cost = firstCost;
  bool runPasses = true;
  if (Q->getTolerance(0) <= tmin) {
    Q->multiplyTolerance(0.5);
  } else {
    // Tightens without partitioning for as long as the first solution still fits. If it fails, a
    // pass is needed at that tolerance. If it fits down to the floor and both sides have their
    // whitespace, the passes are skipped.
    for (;;) {
      halve();
      if (!legal(A)) break;
      if (reached) {
        if (roomy) runPasses = false;
        break;
      }
    }
  }
  if (runPasses) {
    bool firstPass = true, minReached = false;
    double prevCost = firstCost;
    for (bool more = true; more;) {
      more = false;
      if (_h ? v.forActions > 4 : v.forMajStats > 4) {
        std::cout << " Tightening pass\n Targets: " << Q->target(0) << "/" << Q->target(1)
                  << "\n Max:     " << Q->maxCap(0) << "/" << Q->maxCap(1)
                  << "\n Min:     " << Q->minCap(0) << "/" << Q->minCap(1)
                  << (_h ? "\n Tolerance : " : "\n Tolerance: ") << Q->getTolerance(0) * 100
                  << "\n";
      }
      Timer tm;
      FMPartitioner fm(*Q, passParams, true);
      tm.stop();
      Timers::FMTime += tm.getUserTime();
      cost = fm.getBestCost();
      const Partitioning& passSol = Q->getSolnBuffers()[Q->getBestSolnNum()];
      double a[2];
      areasOf(*Q, passSol, a);
      // Passes are judged against the first cost. If that was 100, a cost of 102 is accepted and
      // may be tightened further, 103 is accepted as the last, and 105 is rejected. A first pass
      // made because whitespace was short is accepted at whatever cost.
      if (cost <= 1.02 * firstCost || (firstPass && !roomy)) {
        if (Q->getTolerance(0) <= tmin + 1e-6 || minReached) {
          spare[1] = passSol;
          break;
        }
        // Skips tolerances that the new solution already meets. Another pass runs at the first one
        // it breaks; if it holds down to the floor, it is final.
        for (;;) {
          halve();
          if (!legal(a)) {
            spare[1] = passSol;
            firstPass = false;
            minReached = reached;
            prevCost = cost;
            more = true;
            break;
          }
          if (reached) {
            spare[1] = passSol;
            break;
          }
        }
      } else if (cost <= 1.04 * firstCost) {
        spare[1] = passSol;
      } else {
        // Puts the last accepted solution back in its slot and restores its cost, so the cost
        // printed later belongs to the solution kept.
        Q->getSolnBuffers()[b] = spare[1];
        Q->setBestSolnNum(b);
        cost = prevCost;
        saved.restore(*Q);
      }
    }
  }

  // The areas come from the accepted solution, which need not be the one the last pass produced,
  // and the cut is chosen once more to suit them.
  areasOf(*Q, spare[1], A);
  const double cq = reChoose(cutOf(*Q), A, K, 0.0);
  setCut(*Q, cq);
  const unsigned qb = Q->getBestSolnNum();
  // Has to happen before the swap: until then Q still holds the buffers of P, and afterwards this
  // would write into Q's own.
  Q->getSolnBuffers()[qb] = spare[1];
  Q->swapOutSolnBuffers(qOwn);
  P.setBestSolnNum(qb);
  setCut(P, cq);
  if (P.getViolations().size() > qb && P.getViolations()[qb] != 0 && v.forActions > 9)
    std::cout << " ->FM Failed.  No legal solutions\n";
  if (v.forMajStats > 4) std::cout << " Best Solution had cut " << cost << "\n";
  return true;
}

// Solves the problem with BBFMPart. For an odd number of rows it tries both cuts next to the
// middle row and keeps the cheaper one. The cut is then chosen again from the areas, and a single
// FM run may follow for the moved cut.
bool SmallSplit::callBBFM(PartitioningProblemForBrova& P) {
  const Verbosity& v = _s._params.verb;
  const BrovaParameters& pp = _s._placer->getParams();
  if (v.forActions > 4) {
    std::cout << " BBFMPart\n";
    capacityReport(P);
  }
  BBFMPart::Parameters bp;
  bp.verb = quarter(v);
  bp.numFMStarts = 5;
  bp.bbParams.verb = Verbosity("silent");
  bp.bbParams.bbPushLimit = 1000000;
  bp.msParams.verb = Verbosity("1_1_1");
  Timer t;
  // A horizontal cut needs a second slot for the solution of the alternative row.
  P.reserveBuffers(_h ? 2 : 1);
  P.getSolnBuffers().setBeginUsedSoln(0);
  P.getSolnBuffers().setEndUsedSoln(1);
  { BBFMPart bb(P, bp); }
  P.setBestSolnNum(0);
  if (_h) {
    const unsigned n = static_cast<unsigned>(_bin._coreRows.size());
    const unsigned r = P._splitRow, h = n / 2;
    unsigned alt = r;
    double part0 = P._part0Capacity;
    // An odd row count cannot be halved, so the middle row is tried on either side. With 5 rows, a
    // cut at row 2 is compared with one at row 3, and a cut at 3 with one at 2.
    if (n % 2 == 1) {
      if (r <= h && r < n - 1) {
        alt = r + 1;
        // Part 0 holds the rows from the cut upwards, so raising the cut by one takes the area of
        // row r away from it. Lowering the cut adds row r - 1.
        part0 -= _bin.getContainedAreaInCoreRow(r);
      } else if (r > h && r >= 2) {
        alt = r - 1;
        part0 += _bin.getContainedAreaInCoreRow(r - 1);
      }
    }
    zovfatal(alt > 0 && alt < n, "new bin has no rows");
    if (alt != r) {
      SavedCaps saved;
      saved.save(P);
      const double tg0 = P.target(0), tg1 = P.target(1), savedPart0 = P._part0Capacity;
      // The row, its y and the part 0 capacity are all moved before the capacities and tolerance
      // are calculated again, so that these belong to the alternative cut.
      P._splitRow = alt;
      P._splitPoint = _bin._coreRows[alt]->getY();
      P._part0Capacity = part0;
      P.calculateCapacities_SmallH();
      P.calculateTolerance_SmallH(false);
      P.getSolnBuffers().setBeginUsedSoln(1);
      P.getSolnBuffers().setEndUsedSoln(2);
      { BBFMPart bb(P, bp); }
      P.getSolnBuffers().setBeginUsedSoln(0);
      // The alternative must be strictly cheaper. On a tie the first solution stays and the
      // limits, targets, part 0 capacity and cut return to its row; otherwise P simply remains at
      // the alternative.
      if (!(P.getCosts()[1] < P.getCosts()[0])) {
        P.setBestSolnNum(0);
        saved.restore(P);
        P.target(0) = tg0, P.target(1) = tg1;
        P._part0Capacity = savedPart0;
        P._splitRow = r;
        P._splitPoint = _bin._coreRows[r]->getY();
      } else {
        P.setBestSolnNum(1);
      }
    }
  }
  t.stop();
  Timers::BBTime += t.getUserTime();

  const double c0 = cutOf(P);
  double A[2];
  areasOf(P, P.getSolnBuffers()[P.getBestSolnNum()], A);
  std::vector<double> K(2, 0.0);
  const double c1 = reChoose(c0, A, K, 10.0);
  setCut(P, c1);
  const bool repart = (_s._params.repartShiftCL && c1 != c0) || (_h && P._lowWhitespace);
  if (!repart) {
    const unsigned b = P.getBestSolnNum();
    if (v.forMajStats > 4) std::cout << " Best Solution had cut " << P.getCosts()[b] << "\n";
    // A vertical cut is accepted without looking at violations, so callPartitioner's second
    // attempt after this method arises for rows alone.
    if (!_h) return true;
    const bool legal = P.getViolations()[b] == 0;
    if (!legal && v.forActions > 9) std::cout << " ->FM Failed.  No legal solutions\n";
    return legal;
  }
  if (v.forMajStats > 1) std::cout << "Doing Repartitioning phase\n";
  Timer setup;
  std::unique_ptr<PartitioningProblemForBrova> Q(
      newRepartProblem(P, c1, Small, K[0], pp.honorGrpConstr));
  const unsigned b = P.getBestSolnNum();
  PartitioningBuffer* qOwn = Q->swapOutSolnBuffers(&P.getSolnBuffers());
  Q->getSolnBuffers().setBeginUsedSoln(b);
  Q->getSolnBuffers().setEndUsedSoln(b + 1);
  Q->setBestSolnNum(b);
  setup.stop();
  Timers::SetupTime += setup.getUserTime();
  if (_h && v.forActions > 4) {
    std::cout << " Second (smaller tol) FMPart\n";
    capacityReport(*Q);
  } else if (!_h && v.forMajStats > 4) {
    std::cout << " Repartitioning FMPart\nTargets:  " << Q->target(0) << "/" << Q->target(1)
              << "\nMax:      " << Q->maxCap(0) << "/" << Q->maxCap(1)
              << "\nMin:      " << Q->minCap(0) << "/" << Q->minCap(1) << "\n";
  }
  Timer tm;
  { FMPartitioner fm(*Q, fmParams(v, 0, 0), true); }
  const unsigned qb = Q->getBestSolnNum();
  if (_h) {
    if (Q->getViolations()[qb] != 0 && v.forActions > 9)
      std::cout << " ->FM Failed.  No legal solutions\n";
    if (v.forMajStats > 4) std::cout << " Best Solution had cut " << Q->getCosts()[qb] << "\n";
  }
  const double qCut = cutOf(*Q);
  // Returns the buffers to P first, so that the areas below are measured on the refined solution.
  Q->swapOutSolnBuffers(qOwn);
  P.setBestSolnNum(qb);
  setCut(P, qCut);
  areasOf(P, P.getSolnBuffers()[qb], A);
  // The refined areas can call for another cut. Rows are chosen again starting from the cut before
  // the shift, x cuts starting from the cut of Q.
  setCut(P, _h ? reChoose(c0, A, K, 10.0) : reChoose(qCut, A, K, 5.0));
  tm.stop();
  Timers::FMTime += tm.getUserTime();
  return true;
}

// Uses callBBFM for a bin within the size threshold that has at least one free node, and
// callFMPart otherwise. There are at most two attempts, and the result of the second is kept even
// if it failed.
void SmallSplit::callPartitioner(PartitioningProblemForBrova& P) {
  const Verbosity& v = _s._params.verb;
  const BrovaParameters& pp = _s._placer->getParams();
  const HGraphFixed& g = P.getHGraph();
  bool freeNode = false;
  const Partitioning& fixed = P.getFixedConstr();
  for (unsigned i = 0; i < g.getNumNodes() && !freeNode; ++i) {
    // The value is a mask of permitted sides: 1 or 2 fixes a node to one side, while 0 and 3 leave
    // it free. Nodes beyond the end of the list count as free.
    const unsigned m = i < fixed.size() ? fixed[i].getUnsigned() : 3u;
    freeNode = m == 0 || m == 3;
  }
  const bool small = _bin.searchedCellCount() <= pp.smallPartThreshold;
  bool ok = false;
  for (unsigned attempt = 0; attempt < 2; ++attempt) {
    if (small && freeNode) {
      if (v.forActions > 8) std::cout << "Using BBPart\n";
      ok = callBBFM(P);
      if (ok || attempt == 1) break;
      continue;
    }
    if (v.forActions > 8) std::cout << "Using FMPart\n";
    ok = callFMPart(P);
    if (ok || attempt == 1) break;
    if (v.forActions > 9) std::cout << "  Failed. clearing part buffers\n";
    PartitioningBuffer& buf = P.getSolnBuffers();
    // Lets the movable nodes go to either side again before the second attempt. Terminals come
    // first in the numbering and keep their sides.
    for (unsigned s = buf.beginUsedSoln(); s < buf.endUsedSoln(); ++s)
      for (unsigned i = g.getNumTerminals(); i < g.getNumNodes(); ++i) buf[s][i] = PartitionIds(3u);
  }
  if (!_h && v.forActions > 9)
    std::cout << (ok ? "  Success.  Found a good partitioning\n"
                     : "  Failed too many times. Taking the best soln\n");
}

// Takes the sides of the cells from the oracle placement instead of partitioning. A false result
// tells the constructor to partition as usual.
bool SmallSplit::ecoAssign(PartitioningProblemForBrova& P, double cut) {
  BrovaBin& bin = *_s._bin;
  if (!_s._params.ECO || bin._oracleCellIds.empty()) return false;
  if (_s._params.ecoWS > binWS()) {
    // Too little whitespace for this mode: emptying the list also makes later calls for this bin
    // return at the first test.
    bin._oracleCellIds.clear();
    return false;
  }
  Timer t;
  const HGraphFixed& g = P.getHGraph();
  Partitioning sol(g.getNumNodes(), PartitionIds(0u));
  for (unsigned i = 0; i < g.getNumTerminals(); ++i)
    sol[i] = PartitionIds(P.getFixedConstr()[i].getUnsigned() & 3u);
  zovfatal(g.getNumNodes() - g.getNumTerminals() == bin._oracleCellIds.size(),
           "Mismatch with ECO cells and cells we are splitting");
  const Placement& oracle = _s._placer->_oraclePlacement;
  const HGraphWDimensions& hg = _s._placer->getHGraph();
  for (unsigned cell : bin._cellIds) {
    const unsigned node = P.localNodeOf(cell);
    if (node == UINT_MAX || g.isTerminal(node)) continue;
    if (_h)
      sol[node] = PartitionIds(cut <= oracle[cell].y ? 1u : 2u);
    else
      sol[node] = PartitionIds(cut <= oracle[cell].x + hg.getNodeWidth(cell) / 2 ? 2u : 1u);
  }
  P.reserveBuffers(1);
  P.getSolnBuffers()[0] = sol;
  P.setBestSolnNum(0);
  t.stop();
  Timers::ECOTime += t.getUserTime();
  return true;
}

}  // namespace

SplitSmallBinHorizontally::SplitSmallBinHorizontally(BrovaBin& bin, BrovaPlacer& placer,
                                                     const BrovaSplitterParams& params)
    : BaseBinSplitter(bin, placer, params) {
  const unsigned n = static_cast<unsigned>(bin._coreRows.size());
  zovfatal(n >= 2, "can't split a 1 row bin horizontally");
  const Verbosity& v = _params.verb;
  if (v.forActions > 2) std::cout << "Splitting a small bin horizontally\n";
  Timer setup;
  const double T = bin._totalCellArea;
  std::vector<double> K(2, 0.0);
  // Asks for the row that best halves the cell area. K[0] then gives the problem its part 0
  // capacity.
  const unsigned r = findBestSplitRow(T / 2, T / 2, 1.0, 1.0, K);
  if (v.forActions > 4) std::cout << "P0/P1 rows: " << n - r << "/" << r << "\n";
  const BrovaParameters& pp = placer.getParams();
  const PartProbSizeType size = bin.searchedCellCount() > pp.smallPartThreshold ? Medium : Small;
  PartitioningProblemForBrova P(bin, placer, *this, true, size, false, bin._coreRows[r]->getY(),
                                false, r, K[0], Verbosity("1_1_1"), pp.honorGrpConstr);
  setup.stop();
  BrovaPlacer::brovaTimer::SetupTime += setup.getUserTime();
  SmallSplit s(*this, true);
  if (!s.ecoAssign(P, bin._coreRows[r]->getY())) {
    callPartitioner(P);
    if (_params.adjustWSByDensity) {
      const double f = adjustSplitByUtilizationDensity(P, bin._coreRows[r]->getY(), true);
      // Turns the adjusted y back into a row: the first whose top lies above it. With rows of
      // height 10 starting at 0, a y of 25 gives row 2. The last row is not tested, and without a
      // match the cut stays.
      for (unsigned i = 0; i + 1 < n; ++i)
        if (bin._coreRows[i]->getY() + bin._coreRows[i]->getHeight() > f) {
          P._splitRow = i;
          break;
        }
    }
  }
  if (v.forActions > 8) std::cout << "Done partitioning...creating bins\n";
  // Repair comes before the bins are made, since they take their cells from the partition. The row
  // is read from P because partitioning may have moved it from r.
  repairPartition(P);
  createHSplitBins(P, P._splitRow);
}

// The helper is rebuilt for each call, so whatever must last is stored in the problem or the
// splitter.
void SplitSmallBinHorizontally::callPartitioner(PartitioningProblemForBrova& problem) {
  SmallSplit(*this, true).callPartitioner(problem);
}
bool SplitSmallBinHorizontally::callBBFM(PartitioningProblemForBrova& problem) {
  return SmallSplit(*this, true).callBBFM(problem);
}
bool SplitSmallBinHorizontally::callFMPart(PartitioningProblemForBrova& problem) {
  return SmallSplit(*this, true).callFMPart(problem);
}

SplitSmallBinVertically::SplitSmallBinVertically(BrovaBin& bin, BrovaPlacer& placer,
                                                 const BrovaSplitterParams& params)
    : BaseBinSplitter(bin, placer, params) {
  const Verbosity& v = _params.verb;
  if (v.forActions > 2) std::cout << "Splitting a small bin vertically\n";
  Timer setup;
  const double S = bin._capacity;
  std::vector<double> K(2, 0.0);
  // Starts from equal halves of the capacity, where the horizontal splitter starts from equal
  // halves of the cell area.
  const double x = bin.findXSplit(S / 2, S / 2, 0.0, 1.0, 1.0, K);
  const BrovaParameters& pp = placer.getParams();
  const PartProbSizeType size = bin.searchedCellCount() > pp.smallPartThreshold ? Medium : Small;
  PartitioningProblemForBrova P(bin, placer, *this, false, size, false, x, false, UINT_MAX, K[0],
                                Verbosity("1_1_1"), pp.honorGrpConstr);
  setup.stop();
  BrovaPlacer::brovaTimer::SetupTime += setup.getUserTime();
  SmallSplit s(*this, false);
  if (!s.ecoAssign(P, x)) {
    callPartitioner(P);
    if (_params.adjustWSByDensity)
      P._splitPoint = adjustSplitByUtilizationDensity(P, P._splitPoint, false);
  }
  if (v.forActions > 8) std::cout << "Done partitioning...creating bins\n";
  repairPartition(P);
  // Uses the cut stored in P rather than the initial x, which is out of date once partitioning or
  // the density adjustment has moved it.
  createVSplitBins(P, P._splitPoint);
}

void SplitSmallBinVertically::callPartitioner(PartitioningProblemForBrova& problem) {
  SmallSplit(*this, false).callPartitioner(problem);
}
bool SplitSmallBinVertically::callBBFM(PartitioningProblemForBrova& problem) {
  return SmallSplit(*this, false).callBBFM(problem);
}
bool SplitSmallBinVertically::callFMPart(PartitioningProblemForBrova& problem) {
  return SmallSplit(*this, false).callFMPart(problem);
}
