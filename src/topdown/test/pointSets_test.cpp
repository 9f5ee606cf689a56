/*
 * Checks the fixed and movable point sets that BrovaPlacer keeps per net, the Steiner and
 * half-perimeter lengths computed from points, and the index of the netlist. Designs are written
 * to a scratch directory, loaded into an RBPlacement and given to a placer that is built for
 * set-up alone. Some tests then change _placement and _placed directly, which leaves the sets
 * stale until an update method runs. Outcomes are compared with hand-computed values or with
 * results rebuilt from scratch, as bruteForce does for the sets of one net.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "HGraph/hgWDims.h"
#include "tdTestUtil.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

namespace {

using PtSet = std::vector<BrovaPlacer::PtSetPoint>;

// GoogleTest allows one stdout capture at a time, so a caller must not be capturing when it calls
// this. The constructor's output is taken and dropped.
std::unique_ptr<BrovaPlacer> setUp(RBPlacement& rbp, const BrovaParameters& p) {
  testing::internal::CaptureStdout();
  auto placer = std::make_unique<BrovaPlacer>(rbp, p, nullptr, BrovaPlacer::SetupOnly{});
  testing::internal::GetCapturedStdout();
  return placer;
}

// The sets of one net built afresh, by a map from location to count.
std::pair<PtSet, PtSet> bruteForce(const BrovaPlacer& pl, unsigned net) {
  std::map<std::pair<double, double>, unsigned> fixed, movable;
  for (const HGFNode* n : pl._hgWDim.getEdgeByIdx(net).nodes()) {
    const BBox b = pl.getPinLocation(n->getIndex(), net);
    // The side follows _placed at the time of the call, not whether the node is a terminal, so a
    // cell marked placed counts as fixed.
    auto& side = pl._placed[n->getIndex()] ? fixed : movable;
    ++side[{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2}];
  }
  auto toSet = [](const auto& m) {
    PtSet s;
    for (const auto& [loc, count] : m) s.push_back({Point(loc.first, loc.second), count});
    return s;
  };
  return {toSet(fixed), toSet(movable)};
}

bool same(const PtSet& a, const PtSet& b) { return tdtest::samePointSet(a, b); }

// Net 0 joins three movable cells, net 1 a movable cell and the pad p0, net 2 the pad and a0. The
// tests address the nets by these positions, so a change of order breaks them.
tdtest::Design smallDesign() {
  tdtest::Design d;
  d.nodes = {{"a0", 2, 10},
             {"a1", 2, 10},
             {"a2", 2, 10},
             {"a3", 4, 10},
             {"p0", 4, 4, true, -10, 20, true}};
  d.nets = {{{"a0"}, {"a1"}, {"a2"}}, {{"a3", 1.5, 2}, {"p0", 1, -1}}, {{"p0", -1.5, 0.5}, {"a0"}}};
  return d;
}

TEST(PointSets, CellsAtOnePlaceMergeIntoOnePoint) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(smallDesign().write(dir));
  auto placer = setUp(*rbp, tdtest::quiet());
  const PtSet& movable = placer->getPointSet_movable(0);
  ASSERT_EQ(movable.size(), 1u);
  EXPECT_EQ(movable[0].multiplicity, 3u);
  EXPECT_EQ(movable[0].location.x, 50.0);
  EXPECT_TRUE(placer->getPointSet_fixed(0).empty());
}

// p0 is 4 by 4 with its lower-left corner at (-10, 20), so its centre is (-8, 22). Offset (1, -1)
// on net 1 gives (-7, 21); offset -1.5 on net 2 gives x = -9.5.
TEST(PointSets, FixedPinsUseOffsetsMovablePinsTheLocation) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(smallDesign().write(dir));
  auto placer = setUp(*rbp, tdtest::quiet());
  const unsigned p0 = tdtest::nodeIndex(*rbp, "p0");
  // The pin box of p0 on net 1 is centred at its lower-left corner + centre + offset.
  const BBox pin = placer->getPinLocation(p0, 1);
  const double cx = (pin.xMin + pin.xMax) / 2, cy = (pin.yMin + pin.yMax) / 2;
  EXPECT_DOUBLE_EQ(cx, -10 + 2 + 1);
  EXPECT_DOUBLE_EQ(cy, 20 + 2 - 1);
  const PtSet& fixed = placer->getPointSet_fixed(1);
  ASSERT_EQ(fixed.size(), 1u);
  EXPECT_DOUBLE_EQ(fixed[0].location.x, cx);
  EXPECT_DOUBLE_EQ(fixed[0].location.y, cy);
  // The same node on another net: its pin there.
  EXPECT_DOUBLE_EQ(placer->getPointSet_fixed(2)[0].location.x, -10 + 2 - 1.5);
  // a3 has an offset but is movable: its bare location.
  const PtSet& movable = placer->getPointSet_movable(1);
  ASSERT_EQ(movable.size(), 1u);
  EXPECT_EQ(movable[0].location.x, 50.0);
  EXPECT_EQ(movable[0].location.y, 25.0);
  // Without -useActualPinLocs semantics the fixed node is a point too.
  BrovaParameters p = tdtest::quiet();
  p.useActualPinLocs = false;
  auto plain = setUp(*rbp, p);
  EXPECT_EQ(plain->getPointSet_fixed(1)[0].location.x, -10.0);
}

// Either feature alone needs the sets. With both off the vector stays empty, so there is no entry
// to look up for a net; with fast place moves on it has one entry per net.
TEST(PointSets, NoSetsWithoutWeightedCutOrFastPlace) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(smallDesign().write(dir));
  auto placer = setUp(*rbp, tdtest::quiet({"-noWtCut"}));
  EXPECT_TRUE(placer->_fixedPointSets.empty());
  auto fp = setUp(*rbp, tdtest::quiet({"-noWtCut", "-doFastPlaceMoves"}));
  EXPECT_EQ(fp->_fixedPointSets.size(), rbp->getHGraph().getNumEdges());
}

// Three update calls are told apart by which side they rebuild. The fixed and movable sets of a
// net can disagree in between: after the first call a1 is counted in both.
TEST(PointSets, MovedPlacedCellsRebuildOnlyFixedSets) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(smallDesign().write(dir));
  auto placer = setUp(*rbp, tdtest::quiet());
  const unsigned a1 = tdtest::nodeIndex(*rbp, "a1");
  placer->_placed[a1] = true;
  placer->_placement[a1] = Point(3, 4);
  placer->updatePointSetsForMovedPlacedCells({a1});
  ASSERT_EQ(placer->getPointSet_fixed(0).size(), 1u);
  EXPECT_EQ(placer->getPointSet_fixed(0)[0].location.x, 3.0);
  EXPECT_EQ(placer->getPointSet_movable(0)[0].multiplicity, 3u);  // stale until rebuilt
  placer->updatePointSetsForMovedCell(a1);
  EXPECT_EQ(placer->getPointSet_movable(0)[0].multiplicity, 3u);  // a1 is placed: fixed side
  // A direct rebuild of the movable side drops a1, which leaves 3 - 1 = 2 cells.
  placer->buildMovablePointSetForEdge(0);
  EXPECT_EQ(placer->getPointSet_movable(0)[0].multiplicity, 2u);
}

TEST(PointSets, UpdateForBinMatchesRebuildAndTouchesOnlyMovedNets) {
  // A random design: 300 cells, 20 pads with pin offsets, random nets.
  std::mt19937 rng(11);
  tdtest::Design d;
  d.numRows = 10;
  d.numSites = 300;
  for (int i = 0; i < 300; ++i)
    d.nodes.push_back({"a" + std::to_string(i), double(1 + rng() % 5), 10});
  for (int i = 0; i < 20; ++i)
    d.nodes.push_back({"p" + std::to_string(i), 2, 2, true, double(rng() % 300), -5, true});
  for (int k = 0; k < 400; ++k) {
    std::vector<tdtest::Pin> net;
    // Draws 2 to 7 pins. A repeated name is skipped below, so a node has at most one pin on a net,
    // and a net that shrinks under two pins is dropped.
    const unsigned deg = 2 + rng() % 6;
    std::set<std::string> used;
    for (unsigned j = 0; j < deg; ++j) {
      const bool pad = rng() % 8 == 0;
      const std::string name =
          pad ? "p" + std::to_string(rng() % 20) : "a" + std::to_string(rng() % 300);
      if (!used.insert(name).second) continue;
      net.push_back({name, pad ? double(rng() % 3) - 1 : 0.0, pad ? 0.5 : 0.0});
    }
    if (net.size() >= 2) d.nets.push_back(net);
  }
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(d.write(dir));
  auto placer = setUp(*rbp, tdtest::quiet());
  const HGraphWDimensions& hg = rbp->getHGraph();
  const BrovaBin& root = *placer->_layerBins[0][0];
  const unsigned numEdges = hg.getNumEdges();
  for (unsigned e = 0; e < numEdges; ++e) {
    const auto [f, m] = bruteForce(*placer, e);
    ASSERT_TRUE(same(placer->getPointSet_fixed(e), f) && same(placer->getPointSet_movable(e), m));
  }
  std::vector<unsigned> cells(root._cellIds);
  for (int round = 0; round < 30; ++round) {
    std::vector<unsigned> moved;
    for (unsigned c : cells)
      if (rng() % 10 == 0) moved.push_back(c);
    // These writes bypass the placer, so the sets are out of date until updatePointSetsForBin
    // runs. Toggling _placed moves a cell between the movable and the fixed side in either
    // direction.
    for (unsigned c : moved) {
      // Few distinct spots, so points merge; some cells become final.
      placer->_placement[c] = Point(double(rng() % 4) * 10, double(rng() % 3) * 10);
      if (rng() % 5 == 0) placer->_placed[c] = !placer->_placed[c];
    }
    BrovaBin bin(moved, hg, root._coreRows.begin(), root._coreRows.end(), root._startOffsets,
                 root._endOffsets, {}, {}, {}, {}, placer.get(), "probe");
    placer->updatePointSetsForBin(bin);
    // A net is expected as soon as one of its cells is in the bin, even if that cell was given the
    // spot it already had.
    std::set<unsigned> expectNets, gotNets;
    for (unsigned c : moved)
      for (const HGFEdge* e : hg.getNodeByIdx(c).edges()) expectNets.insert(e->getIndex());
    for (unsigned e : BrovaPlacer::_pointSetEdgesUpdated.getIndicesOfSetBits()) gotNets.insert(e);
    ASSERT_EQ(gotNets, expectNets) << "round " << round;
    // The set comparison above would hide an index listed twice; the count does not.
    ASSERT_EQ(BrovaPlacer::_pointSetEdgesUpdated.getIndicesOfSetBits().size(), expectNets.size());
    for (unsigned e = 0; e < numEdges; ++e) {
      const auto [f, m] = bruteForce(*placer, e);
      ASSERT_TRUE(same(placer->getPointSet_fixed(e), f)) << "net " << e << " round " << round;
      ASSERT_TRUE(same(placer->getPointSet_movable(e), m)) << "net " << e << " round " << round;
    }
  }
}

// A fixed scatter without randomness. As 37 and 101 share no factor, the x values are distinct for
// up to 101 points: i = 1 gives (37, 53), i = 2 gives (74, 17).
std::vector<Point> points(unsigned n) {
  std::vector<Point> p;
  for (unsigned i = 0; i < n; ++i) p.emplace_back(double((i * 37) % 101), double((i * 53) % 89));
  return p;
}

// Two and three points need no estimator, as the half-perimeter of their box is the length: (0,
// 0), (3, -4), (1, 5) span 3 by 9, so 12. The four-point cross gives DBL_MAX with both flags off.
// Otherwise it is joined at (5, 5) by four arms of 5, so 20.
TEST(SteinerFromPointSet, SmallCasesAndEstimators) {
  EXPECT_EQ(BrovaPlacer::calculateSteinerFromPointSet({}, false, false), 0.0);
  EXPECT_EQ(BrovaPlacer::calculateSteinerFromPointSet({Point(3, 4)}, false, false), 0.0);
  EXPECT_EQ(BrovaPlacer::calculateSteinerFromPointSet({Point(0, 0), Point(3, -4)}, false, false),
            7.0);
  EXPECT_EQ(BrovaPlacer::calculateSteinerFromPointSet({Point(0, 0), Point(3, -4), Point(1, 5)},
                                                      false, false),
            12.0);
  const std::vector<Point> cross{Point(0, 5), Point(10, 5), Point(5, 0), Point(5, 10)};
  EXPECT_EQ(BrovaPlacer::calculateSteinerFromPointSet(cross, false, false), DBL_MAX);
  EXPECT_DOUBLE_EQ(BrovaPlacer::calculateSteinerFromPointSet(cross, true, false), 20.0);
}

// calculateSteinerFromPointSet is static, so the placer is not passed to it; it is built with
// -useTrnx and kept alive over the calls. Staying below DBL_MAX shows that 22 points still get a
// length.
TEST(SteinerFromPointSet, TrinexTakesTwentyTwoPoints) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(smallDesign().write(dir));
  auto placer = setUp(*rbp, tdtest::quiet({"-useTrnx"}));
  const std::vector<Point> cross{Point(0, 5), Point(10, 5), Point(5, 0), Point(5, 10)};
  EXPECT_DOUBLE_EQ(BrovaPlacer::calculateSteinerFromPointSet(cross, false, true), 20.0);
  const double l22 = BrovaPlacer::calculateSteinerFromPointSet(points(22), false, true);
  EXPECT_GT(l22, 0.0);
  EXPECT_LT(l22, DBL_MAX);
  // Both estimators: the smaller.
  const double both = BrovaPlacer::calculateSteinerFromPointSet(points(22), true, true);
  EXPECT_LE(both, l22);
}

// One point more than the 22 accepted above ends the process. The threadsafe style runs the test
// again from its start in a child process, so the design and the placer are built there too.
TEST(SteinerFromPointSetDeathTest, TwentyThreePointsAreTooMany) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(smallDesign().write(dir));
  auto placer = setUp(*rbp, tdtest::quiet({"-useTrnx"}));
  EXPECT_DEATH(BrovaPlacer::calculateSteinerFromPointSet(points(23), false, true),
               "didn't allocate enough mem for this");
}

// a0 is on nets 0 and 2, so their lengths become -1 while net 1, between a3 and p0, keeps its 5.
TEST(PlacerWL, EstimateAndInvalidate) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(smallDesign().write(dir));
  auto placer = setUp(*rbp, tdtest::quiet());
  EXPECT_DOUBLE_EQ(placer->estimateWL(), rbp->evalHPWL(placer->_placement, rbp->getHGraph(), true));
  std::vector<double> lens(rbp->getHGraph().getNumEdges(), 5.0);
  placer->invalidateNetLens(tdtest::nodeIndex(*rbp, "a0"), lens);
  EXPECT_EQ(lens, (std::vector<double>{-1.0, 5.0, -1.0}));
}

// The outside box of two point sets against the box of their sorted union:
// coordinates a tolerance apart make the tolerant box depend on the order.
TEST(PointSets, OutsideBoxMatchesTheBoxOfTheSortedUnion) {
  std::mt19937 rng(5);
  // Yields near-equal coordinates on purpose. Around 50, for instance, the results are 50,
  // 50.00002, 50.0000005 and 49.99999.
  auto coord = [&rng] {
    const double base = double(rng() % 6) * 10.0;
    switch (rng() % 4) {
      case 0:
        return base;
      case 1:
        return base * (1 + 4e-7);
      case 2:
        return base + 5e-7;
      default:
        return base - 1e-5;
    }
  };
  auto randomSet = [&](unsigned size) {
    PtSet set;
    for (unsigned k = 0; k < size; ++k)
      set.push_back({Point(coord(), coord()), static_cast<unsigned>(1 + rng() % 3)});
    sortAndUniquefyPointSet(set);
    return set;
  };
  for (int round = 0; round < 2000; ++round) {
    const PtSet fixed = randomSet(rng() % 12), movable = randomSet(rng() % 12);
    const BBox bin(coord(), coord(), coord() + 15, coord() + 25);
    // The box is half open: a point on its left or lower edge is inside, one on its right or upper
    // edge is outside.
    auto inside = [&bin](const Point& q) {
      return bin.xMin <= q.x && q.x < bin.xMax && bin.yMin <= q.y && q.y < bin.yMax;
    };
    std::vector<Point> P;
    unsigned wantCount = 0;
    for (const auto& p : fixed) P.push_back(p.location);
    // Movable points in the bin are counted with their multiplicity and add nothing to the box.
    // Fixed points go into the box wherever they lie.
    for (const auto& p : movable) {
      if (inside(p.location))
        wantCount += p.multiplicity;
      else
        P.push_back(p.location);
    }
    auto lessXY = [](const Point& a, const Point& b) {
      return a.x < b.x || (a.x == b.x && a.y < b.y);
    };
    std::sort(P.begin(), P.end(), lessXY);
    P.erase(std::unique(P.begin(), P.end()), P.end());
    BBox want;
    if (!P.empty()) {
      // The box grows point by point in sorted order. Another order could give slightly different
      // bounds, and the comparison below is exact.
      want = BBox(P.front());
      for (const Point& q : P) want += q;
    }
    BBox got;
    unsigned count = 0;
    ASSERT_EQ(outsideBoxOfPointSets(fixed, movable, inside, got, count), !P.empty());
    EXPECT_EQ(count, wantCount);
    if (P.empty()) continue;
    ASSERT_EQ(got.xMin, want.xMin) << round;
    ASSERT_EQ(got.xMax, want.xMax) << round;
    ASSERT_EQ(got.yMin, want.yMin) << round;
    ASSERT_EQ(got.yMax, want.yMax) << round;
  }
}

// Order counts as well as content: the index must list the nodes of a net and the nets of a node
// in the hypergraph's own order.
TEST(PointSets, NetlistIndexMirrorsTheIncidence) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(smallDesign().write(dir));
  auto placer = setUp(*rbp, tdtest::quiet());
  const HGraphWDimensions& hg = rbp->getHGraph();
  for (unsigned e = 0; e < hg.getNumEdges(); ++e) {
    std::vector<unsigned> want;
    for (const HGFNode* n : hg.getEdgeByIdx(e).nodes()) want.push_back(n->getIndex());
    const auto got = placer->_netlistIndex.netNodes(e);
    EXPECT_EQ(std::vector<unsigned>(got.begin(), got.end()), want) << "net " << e;
  }
  for (unsigned v = 0; v < hg.getNumNodes(); ++v) {
    std::vector<unsigned> want;
    for (const HGFEdge* e : hg.getNodeByIdx(v).edges()) want.push_back(e->getIndex());
    const auto got = placer->_netlistIndex.nodeNets(v);
    EXPECT_EQ(std::vector<unsigned>(got.begin(), got.end()), want) << "node " << v;
  }
}

}  // namespace
