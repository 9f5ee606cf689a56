// The two splitters of large bins: multilevel sets with an extra set when
// the best two differ, a V-cycle of the best, the cut moved for whitespace,
// then repartitioning for the moved cut with tightening FM passes.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ClusteredHGraph/fillHier.h"
#include "HGraph/hgWDims.h"
#include "RBPlace/rbRows.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "multilevel/tiverm.h"
#include "partitioners/fmPart.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaParams.h"
#include "topdown/brovaPlacer.h"
#include "topdown/cutPosition.h"
#include "topdown/partProbForBrova.h"
#include "topdown/splitLargeH.h"
#include "topdown/splitLargeV.h"

// Each string is copied into its own array, which the caller must free with
// string_vec_to_char_star_delete. The output list is cleared without freeing, so it must not still
// own arrays from an earlier call.
void string_vec_to_char_star_new(const std::vector<std::string>& names,
                                 std::vector<const char*>& out) {
  out.clear();
  for (const std::string& s : names) {
    char* c = new char[s.size() + 1];
    std::memcpy(c, s.c_str(), s.size() + 1);
    out.push_back(c);
  }
}

// Emptying the list after freeing leaves no dangling pointers, and a second call does nothing.
void string_vec_to_char_star_delete(std::vector<const char*>& list) {
  for (const char* c : list) delete[] c;
  list.clear();
}

namespace {

using Timers = BrovaPlacer::brovaTimer;

Verbosity halved(const Verbosity& v) {
  Verbosity h(v);
  h.forActions = v.forActions / 2;
  h.forSysRes = v.forSysRes / 2;
  h.forMajStats = v.forMajStats / 2;
  return h;
}

// Capacities of weight 0: max0, max1, min0, min1.
struct Caps {
  double v[4] = {0, 0, 0, 0};
  // A snapshot of the four limits, taken so that a tightening that turns out too strict can be
  // undone with restore.
  static Caps of(PartitioningProblemForBrova& p) {
    return {{p.maxCap(0), p.maxCap(1), p.minCap(0), p.minCap(1)}};
  }
  void restore(PartitioningProblemForBrova& p) const {
    p.maxCap(0) = v[0], p.maxCap(1) = v[1], p.minCap(0) = v[2], p.minCap(1) = v[3];
  }
};

// Cell areas per part of a solution of the problem's hypergraph.
void solutionAreas(const PartitioningProblemForBrova& p, const Partitioning& s, double A[2]) {
  // Terminals come first in the node numbering, so starting at their count visits just the movable
  // cells. A node allowed in both parts is counted in part 0.
  const HGraphFixed& g = p.getHGraph();
  A[0] = A[1] = 0.0;
  for (unsigned i = g.getNumTerminals(); i < g.getNumNodes(); ++i)
    A[s[i].isInPart(0) ? 0 : 1] += g.getNodeWeight(i);
}

bool violates(const double A[2], PartitioningProblemForBrova& q) {
  // An area exactly equal to a limit is still accepted.
  for (unsigned j = 0; j < 2; ++j)
    if (A[j] < q.minCap(j) || A[j] > q.maxCap(j)) return true;
  return false;
}

void printCaps(PartitioningProblemForBrova& p) {
  std::cout << " Targets: " << p.target(0) << "/" << p.target(1) << "\n Max:     " << p.maxCap(0)
            << "/" << p.maxCap(1) << "\n Min:     " << p.minCap(0) << "/" << p.minCap(1)
            << "\n Tolerance: " << p.getTolerance(0) * 100 << "\n";
}

// The multilevel and repartitioning flow shared by both cut directions.
// The cut is a row (horizontal) or an x (vertical), carried as a double.
class LargeSplit {
 public:
  // Holds references to the splitter and its bin, so it must not outlive them; callTiverm uses it
  // as a temporary.
  LargeSplit(BaseBinSplitter& s, bool horizontal) : _s(s), _bin(*s._bin), _h(horizontal) {}

  // Expects P with an initial cut already set. On return P's best buffer holds the chosen
  // partition and P's cut is the final one, whether or not repartitioning took place.
  void run(PartitioningProblemForBrova& P, PlacementWOrient* placement);

 private:
  const BrovaSplitterParams& prm() const { return _s._params; }
  const Verbosity& verb() const { return _s._params.verb; }
  double cutOf(const PartitioningProblemForBrova& p) const {
    return _h ? static_cast<double>(p._splitRow) : p._splitPoint;
  }
  // For a horizontal cut the row index and its y are set together so that they cannot disagree.
  // Rows from the index upwards belong to part 0.
  void setCut(PartitioningProblemForBrova& p, double c) const {
    if (_h) {
      p._splitRow = static_cast<unsigned>(c);
      p._splitPoint = _bin._coreRows[p._splitRow]->getY();
    } else {
      p._splitPoint = c;
    }
  }
  // Tries safeWS first, then minLocalWS. A setting counts if it is not negative and the bin has at
  // least that much whitespace. With capacity 100 and cell area 85 the bin has 0.15: a safeWS of
  // 0.2 fails and a minLocalWS of 0.1 is taken. When neither holds, ws is left unchanged.
  bool wsRule(double& ws) const {
    const double K = _bin._capacity;
    const double wbin = K > 0 ? (K - _bin._totalCellArea) / K : 0.0;
    auto ok = [&](double v) { return (v >= 0 || std::fabs(v) < 1e-6) && wbin >= v; };
    if (ok(prm().safeWS)) {
      ws = prm().safeWS;
      return true;
    }
    if (ok(prm().minLocalWS)) {
      ws = prm().minLocalWS;
      return true;
    }
    return false;
  }
  bool congestionRule() const { return prm().congestionWS || prm().fastCongestionWS; }
  // Falls back to the neutral pair 1 and 1 when there is no map, when either ratio is close to
  // zero, or when the two differ by no more than a millionth of the larger one.
  std::pair<double, double> ratios(double cut) const {
    const ISPD04CongMap* map = _s._placer->_ispdCongMap.get();
    if (map == nullptr) return {1.0, 1.0};
    auto r = _h ? _s.getCongestionRatiosH(static_cast<unsigned>(cut), *map)
                : _s.getCongestionRatiosV(cut, *map);
    const double a = r.first, b = r.second;
    const double m = std::max(std::fabs(a), std::fabs(b));
    if (a == b || a == 0 || b == 0 || std::fabs(a - b) <= 1e-6 * m || std::fabs(a) < 1e-6 ||
        std::fabs(b) < 1e-6)
      return {1.0, 1.0};
    return r;
  }
  // The cut for the part areas A from the current cut; `snap` allows the
  // snapping whitespace rule.
  double chooseCut(double cut, const double A[2], std::vector<double>& O, bool snap) const;
  // Returns a new object that the caller owns.
  Tiverm* newTiverm(PartitioningProblemForBrova& p, const BaseTiverm::Parameters& T,
                    PlacementWOrient* placement, FillableHierarchy* hier) const;

  BaseBinSplitter& _s;
  const BrovaBin& _bin;
  bool _h;
};

// The first rule that applies decides: the whitespace oracle, then a whitespace setting the bin
// can meet, then congestion, then plain area balance. O receives the capacity on each side of the
// chosen cut, which run later compares with A. For vertical cuts the whitespace rule snaps
// whatever the flag says.
double LargeSplit::chooseCut(double cut, const double A[2], std::vector<double>& O,
                             bool snap) const {
  double ws = 0.0;
  if (_h) {
    const unsigned r = static_cast<unsigned>(cut);
    if (prm().WSOracle) return _s.shiftSplitRow(r, A[0], A[1], O, 0.0);
    if (wsRule(ws))
      return snap ? _s.shiftSplitRowAndSnap(r, A[0], A[1], O, ws, 5.0)
                  : _s.shiftSplitRow(r, A[0], A[1], O, ws);
    if (congestionRule()) {
      // The ratios are measured at the current cut, before it moves.
      const auto q = ratios(cut);
      return _s.congestionSplitRow(A[0], A[1], q.first, q.second, O);
    }
    return _s.findBestSplitRow(A[0], A[1], 1.0, 1.0, O);
  }
  if (prm().WSOracle) return _bin.shiftXSplit(cut, 0.0, A[0], A[1], O);
  if (wsRule(ws)) return _bin.shiftXSplitAndSnap(cut, ws, A[0], A[1], 5.0, O);
  if (congestionRule()) {
    const auto q = ratios(cut);
    return _s.congestionXSplit(A[0], A[1], 0.0, q.first, q.second, O);
  }
  return _bin.findXSplit(A[0], A[1], 0.0, 1.0, 1.0, O);
}

Tiverm* LargeSplit::newTiverm(PartitioningProblemForBrova& p, const BaseTiverm::Parameters& T,
                              PlacementWOrient* placement, FillableHierarchy* hier) const {
  // Clustering by placement needs positions and more than 200 nodes, and gives way to a name
  // hierarchy when one was built.
  if (hier == nullptr && prm().useQuadCluster && placement != nullptr &&
      p.getHGraph().getNumNodes() > 200)
    return new Tiverm(p, T, placement, nullptr);
  return new Tiverm(p, T, hier);
}

// Works in stages on one solution: independent multilevel sets, a V-cycle on the winner, a cut
// fitted to its part areas, and then, if that cut calls for it, a second problem Q with tolerances
// that shrink from pass to pass. A holds the part areas throughout and must be refreshed whenever
// the solution changes, because the cut and the limit checks depend on it.
void LargeSplit::run(PartitioningProblemForBrova& P, PlacementWOrient* placement) {
  const unsigned bf = prm().branchingFactor;
  zovfatal(bf >= 1, "branching factor 0: no multilevel set would partition bin " << _bin._name);
  const Verbosity& v = verb();
  const bool capsAtActions = _h ? v.forActions > 4 : v.forMajStats > 4;
  if (capsAtActions) {
    std::cout << " First Tiverm\n";
    printCaps(P);
  }
  const BrovaParameters& pp = _s._placer->getParams();
  // A copy, so the changes below stay local to this bin.
  BaseTiverm::Parameters T = pp.tivermParams;
  T.verb = halved(v);
  const unsigned numNodes = P.getHGraph().getNumNodes();
  const unsigned numMovable = numNodes - P.getHGraph().getNumTerminals();
  if (numNodes <= 499) T.clParams.sizeOfTop = 100;
  // V-cycling is off during the sets and saved for the best solution; TV is the same set-up with
  // it switched on.
  T.mlVcycling = BaseTiverm::Parameters::NoVcycles;
  BaseTiverm::Parameters TV = T;
  TV.mlVcycling = BaseTiverm::Parameters::Initial;

  P.reserveBuffers(2);
  // One slot for each regular set and one more for the possible extra set.
  PartitioningBuffer S(numNodes, bf + 1, 30.0);
  double A[2] = {0.0, 0.0};

  std::vector<std::string> names;
  if (prm().useNameHier) {
    if (v.forMajStats > 2) std::cout << "Using name hierarchy to construct clustering\n";
    P.nameHGraphNodes();
    const HGraphWDimensions& hg = _s._placer->getHGraph();
    // A cell without a name (or a netlist without names) takes a made-up one.
    for (unsigned c : _bin._cellIds) {
      std::string name = hg.getNodeByIdx(c).getName();
      names.push_back(name.empty() ? hg.makeUpNodeName(c) : std::move(name));
    }
  }
  FillableHierarchyParameters H;
  H.maxChildren = 10;
  H.verb = Verbosity("1_1_1");

  double best = DBL_MAX, second = DBL_MAX;
  unsigned bestSet = 0;
  // The loop has no end test of its own. At i equal to bf it either stops or falls through to run
  // one extra set, after which the test at the bottom ends it.
  for (unsigned i = 0;; ++i) {
    if (i == bf) {
      // A single set leaves no second result to compare with.
      if (i == 1) break;
      if (v.forActions > 1)
        std::cout << "Finished regularly scheduled ML sets: best cut is " << best
                  << ", second best is " << second << "\n";
      // A cut of zero cannot be improved, and the percentage below would divide by it.
      if (best <= 0 || std::fabs(best) < 1e-6) {
        if (v.forActions > 1) std::cout << "Best cut optimal, skipping extra ML set\n";
        break;
      }
      // A wide gap suggests that the results still vary much from start to start. With cuts of 200
      // and 230 the difference is 15%, so a cutoff of 10 brings one more set and a cutoff of 20
      // does not.
      const double d = (second - best) * 100 / best;
      if (v.forActions > 1)
        std::cout << "Percent difference between best 2 solns is " << d << "%\n";
      if (d > prm().extraBranchCutoff) {
        if (v.forActions > 1) std::cout << "Running one more ML set\n";
      } else {
        if (v.forActions > 1)
          std::cout << "Difference not greater than " << prm().extraBranchCutoff
                    << "%, skipping extra ML set\n";
        break;
      }
    }
    std::unique_ptr<FillableHierarchy> hier;
    if (prm().useNameHier) {
      std::vector<const char*> cnames;
      string_vec_to_char_star_new(names, cnames);
      hier = std::make_unique<FillableHierarchy>(cnames, prm().nameHierDelimiter.c_str(),
                                                 P.getHGraph(), H);
      // The arrays are needed just while the hierarchy is constructed and are released before the
      // partitioner runs.
      string_vec_to_char_star_delete(cnames);
    }
    Timer t;
    std::unique_ptr<Tiverm> ml(newTiverm(P, T, placement, hier.get()));
    t.stop();
    Timers::MLTime += t.getUserTime();
    // Copied out because the next set works in the same buffers of P.
    S[i] = P.getSolnBuffers()[P.getBestSolnNum()];
    const double z = ml->getBestCost();
    // The comparison is strict, so on a tie the earlier set stays the best and the equal cut
    // becomes second, giving a difference of 0%.
    if (z < best) {
      second = best;
      best = z;
      bestSet = i;
      A[0] = ml->getPartitionArea(0);
      A[1] = ml->getPartitionArea(1);
    } else {
      second = std::min(second, z);
    }
    // Movable nodes are opened to both parts again, 3 being the bits of parts 0 and 1, so that the
    // next set does not start from this one's answer. Terminals keep their assignment.
    for (unsigned slot = 0; slot < 2 && slot < P.getSolnBuffers().size(); ++slot)
      for (unsigned n = P.getHGraph().getNumTerminals(); n < numNodes; ++n)
        P.getSolnBuffers()[slot][n] = PartitionIds(3u);
    if (i + 1 > bf) break;
  }
  P.reserveBuffers(1);
  // The winner is loaded into the one remaining buffer, where the V-cycle and the later steps
  // expect to find it.
  P.getSolnBuffers()[0] = S[bestSet];
  P.setBestSolnNum(0);

  // Worth doing only if V-cycling is enabled, there are more movable cells than the coarsest level
  // would hold, and the cut is above 100.
  if (pp.tivermParams.mlVcycling != BaseTiverm::Parameters::NoVcycles &&
      T.clParams.sizeOfTop != 0 && T.clParams.sizeOfTop < numMovable && best > 100) {
    if (v.forActions > 4) {
      std::cout << " Vcycling best solution\n";
      printCaps(P);
    }
    Timer t;
    Tiverm ml(P, TV, nullptr);
    t.stop();
    Timers::MLTime += t.getUserTime();
    // The areas follow the V-cycled solution, but best keeps the cut found by the sets; the growth
    // limits of the repartitioning phase are measured against that.
    A[0] = ml.getPartitionArea(0);
    A[1] = ml.getPartitionArea(1);
  }

  // First cut.
  const double c0 = cutOf(P);
  std::vector<double> O(2, 0.0);
  double cut = c0;
  const bool fixed = P._fixedTolerance;
  // With a fixed cut the line stays where it is, and just the capacities on both sides are worked
  // out for the whitespace check.
  if (fixed) {
    if (_h) {
      const BBox& b = _bin._bbox;
      // Part 0 is the area from the split row up to the top of the bin.
      const double a = _bin.getContainedAreaInBBox(
          BBox(b.xMin, _bin._coreRows[static_cast<unsigned>(c0)]->getY(), b.xMax, b.yMax));
      O = {a, _bin._capacity - a};
    } else {
      _bin.computePartAreas(c0, O);
    }
  } else {
    cut = chooseCut(c0, A, O, true);
    setCut(P, cut);
  }
  if (_h && v.forActions > 4) {
    const unsigned n = static_cast<unsigned>(_bin._coreRows.size());
    std::cout << "final P0/P1 rows: " << n - static_cast<unsigned>(cut) << "/"
              << static_cast<unsigned>(cut) << "\n";
  }

  // Repartitioning decision.
  bool repart = false;
  double ws = 0.0;
  const bool haveWS = wsRule(ws);
  if (_h) {
    // Any one of these reasons is enough for a horizontal cut, since the partition was made for a
    // different line or under limits looser than wanted.
    repart = prm().repart || (prm().repartShiftCL && cut != c0) || P._lowWhitespace || fixed ||
             P._toleranceRaised;
  } else if (fixed) {
    repart = true;
  } else {
    // For a vertical cut the reasons merely make the bin a candidate. Without a whitespace or
    // congestion rule the line is searched again with another setting, and repartitioning goes
    // ahead only if the line has really moved or whitespace is low.
    const bool candidate = prm().repart || (prm().repartShiftCL && cut != c0) || P._lowWhitespace;
    if (candidate) {
      if (!haveWS && !congestionRule()) {
        cut = _bin.findXSplit(A[0], A[1], 5.0, 1.0, 1.0, O);
        setCut(P, cut);
      }
      repart = cut != c0 || P._lowWhitespace;
    }
  }
  // P already holds the best solution and the first cut, so nothing has to be handed back.
  if (!repart) {
    if (!_h && v.forMajStats > 4) std::cout << " Best Solution had cut " << best << "\n";
    return;
  }

  // Repartitioning set-up.
  if (v.forMajStats > 1) std::cout << "Doing Repartitioning phase\n";
  Timer setup;
  const BrovaParameters& bp = pp;
  // A second problem for the same bin, built around the moved cut and the capacity O[0] that part
  // 0 now has.
  PartitioningProblemForBrova Q(_bin, *_s._placer, _s, _h, Large, true, P._splitPoint, fixed,
                                _h ? P._splitRow : UINT_MAX, O[0], Verbosity("1_1_1"),
                                bp.honorGrpConstr);
  const unsigned k = P.getBestSolnNum();
  // Q takes over P's buffers and so starts from P's solution, while qOwn keeps Q's own buffer
  // until the swap is reversed at the end. Until then both problems see the same buffers.
  PartitioningBuffer* qOwn = Q.swapOutSolnBuffers(&P.getSolnBuffers());
  Q.setBestSolnNum(k);
  // Limits the used range to the one slot that holds a real solution.
  Q.getSolnBuffers().setBeginUsedSoln(k);
  Q.getSolnBuffers().setEndUsedSoln(k + 1);
  MultiStartPartitioner::Parameters F;
  F.verb = halved(v);
  F.wiggleTerms = false;
  // R is the solution to fall back on; it is replaced only by results that have been accepted.
  Partitioning R = P.getSolnBuffers()[k];
  const double theta = haveWS ? ws : 0.0;
  // Checks that both sides keep the wanted share free. With capacity 60 and area 50 on one side,
  // about 0.167 is free, which meets a theta of 0.1.
  const bool enoughWS = (O[0] - A[0]) / O[0] >= theta && (O[1] - A[1]) / O[1] >= theta;
  const double tP = P.getTolerance(0), tQ = Q.getTolerance(0);
  // Q starts at the tolerance P had. Scaling does this in the normal case, as 0.1 doubled gives
  // 0.2, but a tolerance near zero cannot be scaled up and is set directly.
  if (tQ != tP) {
    if (tQ <= 0 || std::fabs(tQ) < 1e-6)
      Q.setTolerance(tP);
    else
      Q.multiplyTolerance(tP / tQ);
  }
  // The share of the median cell in the total area serves as the floor for tightening: below it,
  // moving one typical cell would already upset the balance. A median of 4 in a total of 4000
  // gives 0.1%.
  const double tmin = _bin._totalCellArea > 0 ? _bin._medianCellArea / _bin._totalCellArea : 0.0;
  if (v.forActions > 4 || (!_h && v.forMajStats > 4))
    std::cout << "Minimum repartitioning tolerance: " << tmin * 100 << "%\n";
  // K remembers the last limits worth returning to.
  Caps K = Caps::of(Q);
  setup.stop();
  Timers::SetupTime += setup.getUserTime();

  double finalCut = best;
  bool skipToFinal = false;
  // Halves the tolerance but not past the floor, and reports through atMin that the floor was
  // reached. With a floor of 1%, 8% becomes 4%, while 1.5% would fall to 0.75% and is brought back
  // up.
  auto halve = [&](bool& atMin) {
    Q.multiplyTolerance(0.5);
    atMin = false;
    if (Q.getTolerance(0) <= tmin) {
      Q.increaseTolerance(tmin);
      atMin = true;
    }
  };
  if (Q.getTolerance(0) <= tmin) {
    Q.multiplyTolerance(0.5);
  } else {
    // Tightens without partitioning for as long as the present areas still fit, since a pass under
    // limits already met has nothing to repair. It stops at the first limits the solution breaks.
    for (;;) {
      bool atMin = false;
      halve(atMin);
      if (violates(A, Q)) break;
      if (!atMin) {
        K = Caps::of(Q);
        continue;
      }
      // The solution fits even at the floor and both sides have room, so no pass is needed and R
      // goes straight to the final cut.
      if (enoughWS) skipToFinal = true;
      break;
    }
  }
  const bool passAtActions = _h ? v.forActions > 4 : v.forMajStats > 4;
  // Refines Q's current best solution in place and returns its cut; the callers copy the buffer
  // afterwards if they accept it.
  auto vcycle = [&]() {
    Timer t;
    Tiverm ml(Q, TV, nullptr);
    t.stop();
    Timers::MLTime += t.getUserTime();
    return ml.getBestCost();
  };
  if (!skipToFinal) {
    // The first pass may raise the cut when whitespace is short, because meeting the new limits
    // matters more then. The flag last marks a pass that already runs at the floor.
    bool first = true, last = false;
    enum { Again, GrewCut, Good } outcome = Again;
    while (outcome == Again) {
      if (passAtActions) {
        std::cout << " Tightening pass\n";
        printCaps(Q);
      }
      Timer t;
      FMPartitioner fm(Q, F, true);
      t.stop();
      Timers::FMTime += t.getUserTime();
      const double f = fm.getBestCost();
      // The limit checks below need the areas of the new solution, not those from before the pass.
      solutionAreas(Q, Q.getSolnBuffers()[Q.getBestSolnNum()], A);
      // More than 2% growth ends the tightening: with a best cut of 200 the limit is 204.
      if (f > 1.02 * best && (!first || enoughWS)) {
        outcome = GrewCut;
        break;
      }
      if (Q.getTolerance(0) <= tmin + 1e-6 || last) {
        outcome = Good;
        break;
      }
      K = Caps::of(Q);
      for (;;) {
        bool atMin = false;
        halve(atMin);
        // The finished pass breaks the next limits, so its result is saved in R before another
        // pass runs under them and possibly spoils it.
        if (violates(A, Q)) {
          R = Q.getSolnBuffers()[Q.getBestSolnNum()];
          first = false;
          last = atMin;
          break;
        }
        // The solution already fits at the floor, so there is nothing left to tighten.
        if (atMin) {
          outcome = Good;
          break;
        }
        K = Caps::of(Q);
      }
    }
    if (outcome == GrewCut) {
      if (v.forActions > 4) {
        std::cout << " Vcycling tightened solution with 2% increased cut\n";
        printCaps(Q);
      }
      const double c = vcycle();
      // A V-cycle may win back part of the lost cut. Up to 4% growth is accepted, 208 for a best
      // of 200; beyond that the result is dropped.
      if (c <= 1.04 * best) {
        R = Q.getSolnBuffers()[Q.getBestSolnNum()];
        finalCut = c;
      } else {
        // Going back needs the solution and its limits together: R returns to slot k, and K
        // restores the caps, as the V-cycle would otherwise work under the tighter ones.
        Q.getSolnBuffers()[k] = R;
        Q.setBestSolnNum(k);
        K.restore(Q);
        if (v.forActions > 4) {
          std::cout << " Vcycling previous tightened solution\n";
          printCaps(Q);
        }
        finalCut = vcycle();
        R = Q.getSolnBuffers()[Q.getBestSolnNum()];
      }
    } else {
      if (v.forActions > 4) {
        std::cout << " Vcycling good tightened solution\n";
        printCaps(Q);
      }
      finalCut = vcycle();
      R = Q.getSolnBuffers()[Q.getBestSolnNum()];
    }
  }

  // Final cut.
  solutionAreas(Q, R, A);
  cut = cutOf(Q);
  // The areas have changed again, so a cut that may move is fitted once more. The horizontal rule
  // goes without snapping this time.
  if (!Q._fixedTolerance) {
    if (_h)
      cut = chooseCut(cut, A, O, false);
    else
      cut = chooseCut(cut, A, O, true);
    setCut(Q, cut);
  }

  // Hand back: P's buffer holds the result.
  const unsigned qb = Q.getBestSolnNum();
  // R must be written before the swap: the buffer still belongs to both problems here, and
  // afterwards P alone refers to it.
  Q.getSolnBuffers()[qb] = R;
  Q.swapOutSolnBuffers(qOwn);
  P.setBestSolnNum(qb);
  setCut(P, cut);
  if (v.forMajStats > 4) std::cout << " Best Solution had cut " << finalCut << "\n";
}

// The part ECO cells take from their oracle location; false when the split
// should partition normally.
bool ecoAssign(BaseBinSplitter& s, PartitioningProblemForBrova& P, bool horizontal, double cut,
               const char* where) {
  BrovaBin& bin = *s._bin;
  if (!s._params.ECO || bin._oracleCellIds.empty()) return false;
  const double K = bin._capacity;
  const double w = K > 0 ? (K - bin._totalCellArea) / K : 0.0;
  // Too little whitespace to keep the oracle's arrangement. Clearing the list makes this bin count
  // as an ordinary one from now on. With capacity 100 and cell area 95 there is 0.05, which fails
  // an ecoWS of 0.1.
  if (s._params.ecoWS > w) {
    bin._oracleCellIds.clear();
    return false;
  }
  Timer t;
  const HGraphFixed& g = P.getHGraph();
  Partitioning sol(g.getNumNodes(), PartitionIds(0u));
  // Terminals keep the parts their constraints allow, reduced to the two bits in use here.
  for (unsigned i = 0; i < g.getNumTerminals(); ++i)
    sol[i] = PartitionIds(P.getFixedConstr()[i].getUnsigned() & 3u);
  // Each movable node needs an oracle location, so the counts must agree before any is assigned.
  zovfatal(g.getNumNodes() - g.getNumTerminals() == bin._oracleCellIds.size(),
           "Mismatch with ECO cells and cells we are splitting (" << where << ")");
  const Placement& oracle = s._placer->_oraclePlacement;
  const HGraphWDimensions& hg = s._placer->getHGraph();
  for (unsigned cell : bin._cellIds) {
    const unsigned node = P.localNodeOf(cell);
    if (node == UINT_MAX || g.isTerminal(node)) continue;
    // Bit value 1 is part 0, the top or left side, and 2 is part 1. Horizontally the cell's bottom
    // edge decides, vertically its centre: a cell at 95 with width 20 has its centre at 105 and
    // goes right of a cut at 100.
    if (horizontal)
      sol[node] = PartitionIds(oracle[cell].y >= cut ? 1u : 2u);
    else
      sol[node] = PartitionIds(oracle[cell].x + hg.getNodeWidth(cell) / 2 >= cut ? 2u : 1u);
  }
  P.reserveBuffers(1);
  P.getSolnBuffers()[0] = sol;
  P.setBestSolnNum(0);
  t.stop();
  Timers::ECOTime += t.getUserTime();
  return true;
}

}  // namespace

void SplitLargeBinHorizontally::callPartitioner(PartitioningProblemForBrova& problem,
                                                PlacementWOrient* placement) {
  callTiverm(problem, placement);
}

bool SplitLargeBinHorizontally::callTiverm(PartitioningProblemForBrova& problem,
                                           PlacementWOrient* placement) {
  LargeSplit(*this, true).run(problem, placement);
  return true;
}

void SplitLargeBinVertically::callPartitioner(PartitioningProblemForBrova& problem,
                                              PlacementWOrient* placement) {
  callTiverm(problem, placement);
  if (_params.verb.forActions > 9) std::cout << " Success.  Found a good split\n";
}

bool SplitLargeBinVertically::callTiverm(PartitioningProblemForBrova& problem,
                                         PlacementWOrient* placement) {
  LargeSplit(*this, false).run(problem, placement);
  return true;
}

// The constructor carries out the whole split: it picks a starting row, builds the problem,
// assigns the cells and creates the new bins. A caller just has to collect them afterwards.
SplitLargeBinHorizontally::SplitLargeBinHorizontally(BrovaBin& bin, BrovaPlacer& placer,
                                                     const BrovaSplitterParams& params,
                                                     PlacementWOrient* placement, bool fixedCut,
                                                     double cutY)
    : BaseBinSplitter(bin, placer, params) {
  const unsigned n = static_cast<unsigned>(bin._coreRows.size());
  zovfatal(n >= 2, "can't split a 1 row bin horizontally");
  const Verbosity& v = _params.verb;
  if (v.forActions > 2) std::cout << "Splitting a large bin horizontally\n";
  Timer setup;
  const double W = bin._totalCellArea;
  auto y = [&](unsigned i) { return bin._coreRows[i]->getY(); };
  // The split row is the lowest row of the upper part, so it must be at least 1 to leave a row
  // below.
  unsigned r = 1;
  double a0 = 0.0;
  const BBox& b = bin._bbox;
  if (!fixedCut) {
    std::vector<double> t{W / 2, W / 2}, p{0.0, 0.0};
    if (_params.fillerCellsPartCaps) partAreasForFillerCells(false, t);
    if (v.forActions > 4)
      std::cout << "Targets for calculating split Row point are " << t[0] << " : " << t[1] << "\n";
    bool found = false;
    unsigned q = 0;
    if (_params.useCutOracle) {
      const CutLinePositionOracle oracle(bin);
      q = oracle.getHorizontalCut(found);
      const double a = q * W / n;
      t = {a, W - a};
      p = {a, W - a};
      if (found) {
        r = q;
        a0 = a;
        if (v.forActions > 4) std::cerr << "Using oracle's cut suggestion. \n";
      } else if (v.forActions > 4) {
        std::cerr << "Not using oracle's horizontal cut suggestion\n";
      }
    }
    if (!found) {
      r = findBestSplitRow(t[0], t[1], 1.0, 1.0, p);
      a0 = p[0];
      if (v.forActions > 4)
        std::cout << "Potential ySplit Pt: " << y(r) << "\nP0/P1 rows: " << n - r << "/" << r
                  << "\n";
    }
    if (_params.useCutOracle && v.forActions > 3) {
      const CutLinePositionOracle oracle(bin);
      std::cerr << "Cutline Oracle Summary: \n\tSplitting large bin horizontally\n"
                << "\tBrova chose cutline position: " << r
                << "\n\tWhich has cut length: " << oracle.cutLineLengthH(r)
                << "\n\tOracle chose cutline position: " << q
                << "\n\tWhich has cut length: " << (q > 0 ? oracle.cutLineLengthH(q) : 0.0) << "\n";
    }
  } else {
    if (cutY < b.yMin || cutY > b.yMax) {
      zovwarn(false, "ySplit out of bin BBox while splitting horizontally\n");
      std::cout << " ySplit : " << cutY << ", Bin BBox " << b;
      cutY = (b.yMin + b.yMax) / 2;
    }
    bool done = false;
    // Snaps the wanted y to the nearer of two neighbouring row bottoms, the lower one on a tie.
    // Between 10 and 20, a y of 17 goes to 20 and a y of 15 to 10.
    for (unsigned i = 1; i + 1 < n && !done; ++i)
      if (y(i) <= cutY && cutY <= y(i + 1)) {
        r = (y(i + 1) - cutY < cutY - y(i)) ? i + 1 : i;
        done = true;
      }
    // Left over are positions in the top row and in the bottom row, which the loop does not
    // bracket. They go to the nearest row that still leaves both parts non-empty.
    if (!done) {
      if (cutY >= y(n - 1) && cutY <= b.yMax)
        r = n - 1;
      else if (y(0) <= cutY && cutY <= y(1))
        r = 1;
      else
        zovfatalNow(
            "could not find a row corresponding to given ySplit while splitting bin "
            "horizontally");
    }
    a0 = bin.getContainedAreaInBBox(BBox(b.xMin, y(r), b.xMax, b.yMax));
  }
  PartitioningProblemForBrova P(bin, placer, *this, true, Large, false, y(r), fixedCut, r, a0,
                                Verbosity("1_1_1"), placer.getParams().honorGrpConstr);
  setup.stop();
  BrovaPlacer::brovaTimer::SetupTime += setup.getUserTime();
  if (!ecoAssign(*this, P, true, y(r), "horizontal")) {
    callPartitioner(P, placement);
    if (_params.adjustWSByDensity && P._fixedTolerance) {
      const double yy = adjustSplitByUtilizationDensity(P, y(P._splitRow), true);
      for (unsigned i = 0; i + 1 < n; ++i)
        if (y(i) + bin._coreRows[i]->getHeight() > yy) {
          P._splitRow = i;
          break;
        }
    }
  }
  // Runs for ECO and partitioned cells alike, and before the bins are created, since those are
  // built from the assignment in P.
  repairPartition(P);
  createHSplitBins(P, P._splitRow);
}

// Follows the same course as the horizontal constructor, but the cut is an x and the targets are
// given in capacity instead of cell area.
SplitLargeBinVertically::SplitLargeBinVertically(BrovaBin& bin, BrovaPlacer& placer,
                                                 const BrovaSplitterParams& params,
                                                 PlacementWOrient* placement, bool fixedCut,
                                                 double cutX)
    : BaseBinSplitter(bin, placer, params) {
  const Verbosity& v = _params.verb;
  if (v.forActions > 2) std::cout << "Splitting a large bin Vertically\n";
  Timer setup;
  const double K = bin._capacity, W = bin._totalCellArea;
  const BBox& b = bin._bbox;
  double x = 0.0, a0 = 0.0;
  if (!fixedCut) {
    std::vector<double> p{0.0, 0.0};
    bool found = false;
    double xo = 0.0;
    if (_params.useCutOracle) {
      const CutLinePositionOracle oracle(bin);
      xo = oracle.getVerticalCut(found);
      // Capacity left of the line, taken as spread evenly over the width: in a bin from 0 to 200
      // with capacity 1000, a cut at 50 gives 250 and 750.
      const double a = (xo - b.xMin) * K / (b.xMax - b.xMin);
      p = {a, K - a};
      if (found) {
        x = xo;
        a0 = a;
        if (v.forActions > 4) std::cerr << "Using oracle's cut suggestion. \n";
      } else if (v.forActions > 4) {
        std::cerr << "Not using oracle's vertical cut suggestion\n";
      }
    }
    if (!found) {
      std::vector<double> t{K / 2, K / 2};
      if (_params.fillerCellsPartCaps) {
        // The filler targets come as cell areas and are scaled so that they add up to the
        // capacity: 30 and 10 become 75 and 25 for a capacity of 100. If none are available the
        // equal halves stay.
        std::vector<double> u{W / 2, W / 2};
        if (partAreasForFillerCells(true, u) && u[0] + u[1] > 0)
          t = {u[0] * K / (u[0] + u[1]), u[1] * K / (u[0] + u[1])};
      }
      if (v.forActions > 4)
        std::cout << "Targets for calculating xSplit point are " << t[0] << " : " << t[1] << "\n";
      x = bin.findXSplit(t[0], t[1], 0.0, 1.0, 1.0, p);
      a0 = p[0];
      if (v.forActions > 4) std::cout << "Potential xSplit Pt: " << x << "\n";
    }
    if (_params.useCutOracle && v.forActions > 3) {
      const CutLinePositionOracle oracle(bin);
      std::cerr << "Cutline Oracle Summary: \n\tSplitting large bin vertically\n"
                << "\tBrova chose cutline position: " << x
                << "\n\tWhich has cut length: " << oracle.cutLineLengthV(x)
                << "\n\tOracle chose cutline position: " << xo
                << "\n\tWhich has cut length: " << oracle.cutLineLengthV(xo) << "\n";
    }
  } else {
    // A line outside the bin is replaced by the middle, rounded to a whole number.
    if (cutX < b.xMin || cutX > b.xMax) {
      zovwarn(false, "xSplit out of bin BBox while splitting vertically\n");
      std::cout << " xSplit : " << cutX << ", Bin BBox " << b;
      cutX = std::nearbyint((b.xMin + b.xMax) / 2);
    }
    x = cutX;
    // With a given line, part 0 receives whatever area really lies to its left.
    a0 = bin.getContainedAreaInBBox(BBox(b.xMin, b.yMin, x, b.yMax));
  }
  PartitioningProblemForBrova P(bin, placer, *this, false, Large, false, x, fixedCut, UINT_MAX, a0,
                                Verbosity("1_1_1"), placer.getParams().honorGrpConstr);
  setup.stop();
  BrovaPlacer::brovaTimer::SetupTime += setup.getUserTime();
  if (!ecoAssign(*this, P, false, x, "vertical")) {
    callPartitioner(P, placement);
    if (_params.adjustWSByDensity && !P._fixedTolerance)
      P._splitPoint = adjustSplitByUtilizationDensity(P, P._splitPoint, false);
  }
  repairPartition(P);
  // Uses the cut stored in P, since partitioning may have moved it away from x.
  createVSplitBins(P, P._splitPoint);
}
