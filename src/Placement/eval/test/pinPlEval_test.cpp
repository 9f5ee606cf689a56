/*
 * Checks the wirelength evaluators of a placed netlist in three ways: against lengths worked out
 * by hand, against the netlist's own pin boxes, and against a plain scalar recomputation compared
 * bit for bit. The build helper turns simple descriptions of cells and nets into a finalized
 * netlist, which the tests pair with a placement holding a point and an orientation per cell. A
 * small hand-made fixture gives exact figures, while seeded random designs reach batching, float
 * rounding and unusual pin shapes. Where bits are compared, the order of additions and of min and
 * max operands is part of what is tested.
 */
#include "Placement/pinPlEval.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "Trinex/trinex.h"
#include "ZovCommon/r250.h"

namespace {

using namespace pinPlEval;

// Offsets are measured from the cell's lower left corner before the cell is turned. The half
// extents hw and hh make the pin a box, and leaving both at zero makes it a point.
struct PinDesc {
  unsigned node;
  float x, y;
  float hw = 0.0f, hh = 0.0f;
};
struct NetDesc {
  std::string name;
  // The plain totals ignore this; it enters through the weighted flag of oneNetHPWL and the
  // weighted sum.
  double weight;
  std::vector<PinDesc> pins;
};

// A finalized dimensioned netlist built in memory.
std::unique_ptr<HGraphWDimensions> build(const std::vector<double>& widths,
                                         const std::vector<double>& heights,
                                         const std::vector<NetDesc>& nets) {
  const unsigned n = static_cast<unsigned>(widths.size());
  // The constructor takes heights before widths, the reverse of this helper's own parameters. Both
  // are vectors of doubles, so a swap would compile without complaint.
  auto hg = std::make_unique<HGraphWDimensions>(n, 1, HGraphParameters(), heights, widths);
  for (unsigned j = 0; j < nets.size(); ++j) {
    // An edge is added even for a net without pins, so that j stays both the position in nets and
    // the index by which queued pins refer to their net.
    hg->addEdge(nets[j].weight);
    for (const PinDesc& p : nets[j].pins)
      hg->_srcSnkPinQueue.push_back({p.node, j, PinPoint{p.x, p.y, p.hw, p.hh}});
  }
  auto& names = hg->getNodeNames();
  names.resize(n);
  for (unsigned i = 0; i < n; ++i) names[i] = "c" + std::to_string(i);
  for (unsigned j = 0; j < nets.size(); ++j) hg->setNetNameManual(j, nets[j].name);
  // Runs after the pins are queued and the names set, so callers receive a netlist that is ready
  // to evaluate.
  hg->finalize();
  return hg;
}

// Four cells: 0 (4 x 2) at (0, 0) N; 1 (2 x 6) at (10, 0) rotated E;
// 2 (1 x 1) at (5, 8) N; 3 (2 x 2) at (20, 20) flipped FN.
class HandNetlist : public ::testing::Test {
 protected:
  // GoogleTest calls this on a fresh fixture object before each test, so one test cannot disturb
  // the netlist of another.
  void SetUp() override {
    hg = build({4, 2, 1, 2}, {2, 6, 1, 2},
               {
                   {"n0", 2.0, {{0, 1, 1}, {1, 0.5f, 5}, {2, 0, 0}}},
                   {"n1", 1.0, {{0, 3, 2}, {3, 0.5f, 1.5f}}},
                   {"empty", 3.0, {}},
                   {"n3", 1.0, {{2, 0.5f, 0.5f, 0.5f, 0.25f}}},
                   {"n4", 1.0, {{1, 1, 3, 1, 0.5f}, {2, 0, 0}}},
                   {"n5", 1.0, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
               });
    // Turning to E swaps the sides, so cell 1 becomes 6 wide and 2 high. Its pin (0.5, 5) moves to
    // offset (5, 2 - 0.5) = (5, 1.5), hence (15, 1.5). Cell 3 is mirrored in x, so its offset
    // (0.5, 1.5) becomes (2 - 0.5, 1.5).
    pl = PlacementWOrient(std::vector<Point>{{0, 0}, {10, 0}, {5, 8}, {20, 20}},
                          {Orient("N"), Orient("E"), Orient("N"), Orient("FN")});
  }
  std::unique_ptr<HGraphWDimensions> hg;
  PlacementWOrient pl;
};

// Hand-computed net lengths.
//  n0 pin: (1,1) (15,1.5) (5,8)                    -> 14 + 7 = 21
//  n1 pin: (3,2) (21.5,21.5)                       -> 18.5 + 19.5 = 38
//  n3 pin: one pin box (5,8.25)-(6,8.75)           -> 1 + 0.5 = 1.5
//  n4 pin: box (12.5,0)-(13.5,2) and (5,8)         -> 8.5 + 8 = 16.5
//  n5 pin: (0,0) (10,2) (5,8) (22,20)              -> 22 + 20 = 42
//  centres: (2,1) (13,1) (5.5,8.5) (21,21)
const double kPinLen[] = {21, 38, 0, 1.5, 16.5, 42};
// For n0 the centres span 13 - 2 = 11 by 8.5 - 1 = 7.5, which gives 18.5. Net n3 gives zero here
// although its pin is a box, because a centre is a single point.
const double kCentreLen[] = {18.5, 39, 0, 0, 15, 39};
// The x and y parts add up to kPinLen net by net, for example 14 + 7 = 21.
const double kPinX[] = {14, 18.5, 0, 1, 8.5, 22};
const double kPinY[] = {7, 19.5, 0, 0.5, 8, 20};

TEST_F(HandNetlist, PerNetHalfPerimeters) {
  for (unsigned e = 0; e < 6; ++e) {
    // The first flag chooses pin positions over cell centres; the second multiplies the length by
    // the net weight.
    EXPECT_DOUBLE_EQ(oneNetHPWL(pl, *hg, e, true, false), kPinLen[e]) << "net " << e;
    EXPECT_DOUBLE_EQ(oneNetHPWL(pl, *hg, e, false, false), kCentreLen[e]) << "net " << e;
    const auto xy = oneNetXYHPWL(pl, *hg, e, true);
    EXPECT_DOUBLE_EQ(xy.first, kPinX[e]) << "net " << e;
    EXPECT_DOUBLE_EQ(xy.second, kPinY[e]) << "net " << e;
  }
  // Net 0 weighs 2, so 21 becomes 42. Net 2 weighs 3 but has no pins, so there is no length to
  // scale.
  EXPECT_DOUBLE_EQ(oneNetHPWL(pl, *hg, 0, true, true), 42);
  EXPECT_DOUBLE_EQ(oneNetHPWL(pl, *hg, 2, true, true), 0);
}

// Far from 0 the extents are those near it: a millionth of the coordinates
// is far more than the pins' spans, and none of them is lost.
TEST_F(HandNetlist, ExtentsDoNotDependOnTheDistanceFromZero) {
  // At 1e9 neighbouring floats are 64 apart, so a single-precision result would lose a span of 14.
  // Doubles still hold these coordinates exactly, since they are multiples of 0.25, and so exact
  // equality can be demanded.
  for (const double shift : {1e6, 1e9, -2e9}) {
    std::vector<Point> far = pl.points();
    for (Point& p : far) p = Point(p.x + shift, p.y - shift);
    const PlacementWOrient moved(far, pl.getOrients());
    for (unsigned e = 0; e < 6; ++e) {
      const auto xy = oneNetXYHPWL(moved, *hg, e, true);
      EXPECT_EQ(xy.first, kPinX[e]) << "net " << e << " shift " << shift;
      EXPECT_EQ(xy.second, kPinY[e]) << "net " << e << " shift " << shift;
    }
    const auto sum = evalXYHPWL(moved, *hg, true);
    EXPECT_EQ(sum.first, 64) << shift;
    EXPECT_EQ(sum.second, 55) << shift;
  }
}

TEST_F(HandNetlist, Totals) {
  EXPECT_DOUBLE_EQ(evalTraditionalHPWL(pl, *hg, true), 119);
  EXPECT_DOUBLE_EQ(evalTraditionalHPWL(pl, *hg, false), 111.5);
  // Among the nets with a length, n0 alone has a weight other than 1, so the total rises by 21
  // from 119 to 140.
  EXPECT_DOUBLE_EQ(evalTraditionalWeightedHPWL(pl, *hg, true), 140);
  // This sum scales by a factor of the pin count and leaves the net weight out. The nets with up
  // to three pins add 21 + 38 + 0 + 1.5 + 16.5 = 77, and n5 with four pins adds 42 times its
  // factor.
  EXPECT_DOUBLE_EQ(evalWeightedWL(pl, *hg, true), 77 + 42 * 1.082797);
  const auto xy = evalXYHPWL(pl, *hg, true);
  EXPECT_DOUBLE_EQ(xy.first, 64);
  EXPECT_DOUBLE_EQ(xy.second, 55);
  const auto cxy = evalXYHPWL(pl, *hg, false);
  EXPECT_DOUBLE_EQ(cxy.first + cxy.second, 111.5);
  EXPECT_DOUBLE_EQ(evalHPWL(pl, *hg, true, false, false), 119);
  EXPECT_DOUBLE_EQ(evalHPWL(pl, *hg, true, false, true), 119);  // no tie nets
  // The chosen nets add up unweighted, 21 + 16.5, although net 0 weighs 2. The cell list further
  // down names cell 3 twice and must still count its nets once, giving 80 and not 160.
  EXPECT_DOUBLE_EQ(evalNetsHPWL(pl, *hg, {0, 4}, true), 37.5);
  // Cell 3 is on n1 and n5 only.
  EXPECT_DOUBLE_EQ(calcInstHPWL(pl, *hg, {3, 3}), 38 + 42);
}

TEST_F(HandNetlist, SteinerEstimatesAreAtLeastHalfPerimeter) {
  for (unsigned e = 0; e < 6; ++e) {
    const double hp = oneNetHPWL(pl, *hg, e, true, false);
    // A tree joining the points has to span their bounding box, so the half-perimeter is a lower
    // bound; the 1e-9 slack absorbs rounding.
    const double b = oneNetHPWL_BI1ST(pl, *hg, e, true);
    const double t = oneNetHPWL_Trinex(pl, *hg, e, true);
    EXPECT_GE(b, hp - 1e-9) << "net " << e;
    EXPECT_GE(t, hp - 1e-9) << "net " << e;
    // Box pins count by their two corners, so n4 brings three points from two pins and still falls
    // under the exact case.
    if (e != 5) {  // up to three points: the half-perimeter itself
      EXPECT_DOUBLE_EQ(b, hp) << "net " << e;
      EXPECT_DOUBLE_EQ(t, hp) << "net " << e;
    }
  }
  // Trinex is used again right below, so its evaluators must work after this call as well as
  // before it.
  trinex::stnr1_package_done();
  const double bsum = evalHPWL_BI1ST(pl, *hg, true);
  const double tsum = evalHPWL_Trinex(pl, *hg, true);
  EXPECT_GE(bsum, 119 - 1e-9);
  EXPECT_GE(tsum, 119 - 1e-9);
  // n5: (0,0) (10,2) (5,8) (22,20); a spanning tree is at most 10+2 + 5+6 + 17+12 = 52.
  EXPECT_LE(oneNetHPWL_BI1ST(pl, *hg, 5, true), 52);
  EXPECT_LE(oneNetHPWL_Trinex(pl, *hg, 5, true), 52);
  trinex::stnr1_package_done();
}

TEST_F(HandNetlist, MeanLocation) {
  // Cell 3 sees cell 0 on n1 and cells 0, 1, 2 on n5.
  const Point c = calcMeanLoc(pl, *hg, 3, false);
  // Cell 0 counts twice because it shares two nets with cell 3, and cell 3 itself is left out.
  // Without pin mode the cells' placed corners are averaged, not their centres: (0, 0) twice, (10,
  // 0) and (5, 8).
  EXPECT_DOUBLE_EQ(c.x, (0 + 0 + 10 + 5) / 4.0);
  EXPECT_DOUBLE_EQ(c.y, (0 + 0 + 0 + 8) / 4.0);
  // In pin mode cell 0 contributes (3, 2) through n1 and (0, 0) through n5. Cell 1 contributes
  // (10, 2), since its pin at offset (0, 0) turns to (0, 2) under E.
  const Point p = calcMeanLoc(pl, *hg, 3, true);
  EXPECT_DOUBLE_EQ(p.x, (3 + 0 + 10 + 5) / 4.0);
  EXPECT_DOUBLE_EQ(p.y, (2 + 0 + 2 + 8) / 4.0);
}

TEST(PinPlEval, NetDegreeFactors) {
  EXPECT_EQ(netCostFactor(0), 0);
  EXPECT_EQ(netCostFactor(3), 1);
  EXPECT_EQ(netCostFactor(4), 1.082797);
  // Degrees 50 and 60 share one value, so the factor no longer grows between them.
  EXPECT_EQ(netCostFactor(50), 2.793341);
  EXPECT_EQ(netCostFactor(60), 2.793341);
  // A 60-pin net: every pin on its own cell along a line.
  std::vector<double> w(60, 1.0);
  NetDesc big{"big", 1.0, {}};
  for (unsigned i = 0; i < 60; ++i) big.pins.push_back({i, 0, 0});
  auto hg = build(w, w, {big});
  std::vector<Point> pts;
  // Cell i stands at x = i, so the net spans 59 - 0 in x and nothing in y.
  for (unsigned i = 0; i < 60; ++i) pts.emplace_back(i, 0);
  PlacementWOrient pl(pts);
  EXPECT_DOUBLE_EQ(evalWeightedWL(pl, *hg, true), 59 * 2.793341);
  // 60 distinct points: the tolerant half-perimeter, not a Steiner length.
  EXPECT_DOUBLE_EQ(oneNetHPWL_BI1ST(pl, *hg, 0, true), 59);
}

TEST(PinPlEval, DuplicatePinsAndWholeNetAtOnePoint) {
  // 4 pins, two at the same point: three distinct points.
  auto hg = build(
      {1, 1, 1, 1}, {1, 1, 1, 1},
      {{"a", 1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}, {"b", 1, {{0, 0, 0}, {1, 0, 0}}}});
  PlacementWOrient pl(std::vector<Point>{{0, 0}, {4, 1}, {4, 1}, {1, 5}});
  // The distinct points (0, 0), (4, 1) and (1, 5) span 4 by 5. Unless the repeated point is
  // merged, the net looks like a four-point one and the three-point result need not come out.
  EXPECT_DOUBLE_EQ(oneNetHPWL_BI1ST(pl, *hg, 0, true), 4 + 5);
  EXPECT_DOUBLE_EQ(oneNetHPWL_Trinex(pl, *hg, 0, true), 4 + 5);
  trinex::stnr1_package_done();
  // With every pin on one point the answer must be exactly zero, for the four-pin net as well as
  // the two-pin one.
  PlacementWOrient same(std::vector<Point>{{2, 2}, {2, 2}, {2, 2}, {2, 2}});
  for (unsigned e = 0; e < 2; ++e) {
    EXPECT_EQ(oneNetHPWL(same, *hg, e, true, false), 0);
    EXPECT_EQ(oneNetHPWL_BI1ST(same, *hg, e, true), 0);
    EXPECT_EQ(oneNetHPWL_Trinex(same, *hg, e, true), 0);
    EXPECT_EQ(oneNetXYHPWL(same, *hg, e, true).first, 0);
  }
  trinex::stnr1_package_done();
}

TEST(PinPlEval, NetsWithoutPinsContributeNothing) {
  auto hg = build({1, 1}, {1, 1}, {{"e1", 1, {}}, {"e2", 1, {}}});
  PlacementWOrient pl(std::vector<Point>{{0, 0}, {3, 3}});
  // A bounding box to which nothing was added has no meaningful extent, so such nets need their
  // own case; a difference of its starting limits would spoil the whole sum.
  EXPECT_EQ(evalTraditionalHPWL(pl, *hg, true), 0);
  EXPECT_EQ(evalXYHPWL(pl, *hg, true).first, 0);
  EXPECT_EQ(evalXYHPWL(pl, *hg, false).second, 0);
  EXPECT_EQ(evalFSFPCenterOfGravityHPWL(pl, *hg, true), 0);
  EXPECT_EQ(evalHPWL_BI1ST(pl, *hg, true), 0);
  EXPECT_EQ(evalHPWL_Trinex(pl, *hg, true), 0);
  EXPECT_EQ(evalWeightedWL(pl, *hg, true), 0);
  // Goes one step further, to a netlist with a cell but no nets at all.
  auto none = build({1}, {1}, {});
  EXPECT_EQ(evalHPWL_Trinex(PlacementWOrient(1), *none, true), 0);
}

TEST(PinPlEval, TieNetsAndCentreOfGravity) {
  auto mk = [](bool chain) {
    // The net temp@0 ties cells 0 and 1 into one group. Net x_temp joins cell 1 to itself, so it
    // adds zero whether or not its name counts as a tie.
    std::vector<NetDesc> nets = {{"temp@0", 1, {{0, 0, 0}, {1, 0, 0}}},
                                 {"x_temp", 1, {{1, 0, 0}, {1, 0, 0}}},
                                 {"n1", 1, {{0, 0, 0}, {2, 0, 0}}},
                                 {"n2", 1, {{1, 0, 0}, {3, 0, 0}}},
                                 {"n3", 1, {}}};
    // This tie comes after n1 and n2 in net order, so the groups must be complete before a length
    // is measured; otherwise n2 would still be seen as joining two groups.
    if (chain) nets.push_back({"temp@1", 1, {{1, 0, 0}, {3, 0, 0}}});
    return build({1, 1, 1, 1}, {1, 1, 1, 1}, nets);
  };
  PlacementWOrient pl(std::vector<Point>{{0, 0}, {4, 0}, {10, 10}, {2, 6}});
  auto hg = mk(false);
  // Group {0, 1} centred at (2, 0): n1 (2,0)-(10,10) = 18; n2 (2,0)-(2,6) = 6.
  EXPECT_DOUBLE_EQ(evalFSFPCenterOfGravityHPWL(pl, *hg, true), 24);
  EXPECT_DOUBLE_EQ(evalHPWL(pl, *hg, true, true, true), 24);
  // Pin-to-pin without the tie nets: n1 10+10, n2 2+6.
  EXPECT_DOUBLE_EQ(evalFSFPPinToPinHPWL(pl, *hg, true), 28);
  EXPECT_DOUBLE_EQ(evalHPWL(pl, *hg, true, false, true), 28);
  // The traditional sum keeps the tie net, whose pins at (0, 0) and (4, 0) add 4.
  EXPECT_DOUBLE_EQ(evalTraditionalHPWL(pl, *hg, true), 28 + 4);
  // The group centre is ((0 + 4 + 2) / 3, (0 + 0 + 6) / 3) = (2, 2). Evaluating four times shows
  // that grouping state from one call does not leak into the next.
  auto chained = mk(true);
  // Group {0, 1, 3} centred at (2, 2): n1 = 16, n2 inside one group = 0.
  for (int rep = 0; rep < 4; ++rep)
    EXPECT_DOUBLE_EQ(evalFSFPCenterOfGravityHPWL(pl, *chained, true), 16);
}

TEST(PinPlEval, UnionFind) {
  // An entry of -1 marks a root, so this starts with four separate sets.
  std::vector<int> parent(4, -1);
  // With true the second argument's root represents the joined set, here 1; with false the first
  // one's does, here 2.
  join_b(0, 1, parent, true);
  join_b(2, 3, parent, false);
  EXPECT_EQ(set_of_b(0, parent), 1u);
  EXPECT_EQ(set_of_b(3, parent), 2u);
  // Neither 0 nor 3 is a root by now, so the join has to look up their roots 1 and 2 and link
  // those.
  join_b(0, 3, parent, true);
  EXPECT_EQ(set_of_b(0, parent), set_of_b(2, parent));
}

// Property: the inline pin geometry agrees with the netlist's own pin boxes
// under every orientation, for random sizes and pins.
TEST(PinPlEval, PinPointsMatchNetlistPinBoxes) {
  // The fixed seed lets a failing net be reproduced.
  RandomDouble rnd(0.0, 1.0, 12345u);
  const unsigned nCells = 40, nNets = 60;
  std::vector<double> w(nCells), h(nCells);
  for (unsigned i = 0; i < nCells; ++i) {
    w[i] = 1 + 9 * rnd.drawDouble();
    h[i] = 1 + 9 * rnd.drawDouble();
  }
  std::vector<NetDesc> nets;
  for (unsigned j = 0; j < nNets; ++j) {
    NetDesc n{"n" + std::to_string(j), 1, {}};
    const unsigned deg = 1 + static_cast<unsigned>(6 * rnd.drawDouble());
    for (unsigned k = 0; k < deg; ++k) {
      // The remainder keeps the index in range even if the draw should return 1.0.
      const unsigned v = static_cast<unsigned>(nCells * rnd.drawDouble()) % nCells;
      const bool box = rnd.drawDouble() < 0.4;
      n.pins.push_back({v, static_cast<float>(w[v] * rnd.drawDouble()),
                        static_cast<float>(h[v] * rnd.drawDouble()),
                        box ? static_cast<float>(rnd.drawDouble()) : 0.0f,
                        box ? static_cast<float>(rnd.drawDouble()) : 0.0f});
    }
    nets.push_back(n);
  }
  auto hg = build(w, h, nets);
  std::vector<Point> pts(nCells);
  std::vector<Orient> ors(nCells);
  for (unsigned i = 0; i < nCells; ++i) {
    pts[i] = Point(100 * rnd.drawDouble(), 100 * rnd.drawDouble());
    // Cells cycle through the eight orientation bytes, so 40 cells cover each of them five times.
    ors[i] = Orient::fromByte(static_cast<unsigned char>(i % 8));
  }
  PlacementWOrient pl(pts, ors);
  for (unsigned e = 0; e < nNets; ++e) {
    BBox ref;
    const auto nodes = hg->getEdgeByIdx(e).nodes();
    for (unsigned k = 0; k < nodes.size(); ++k) {
      const unsigned v = nodes[k]->getIndex();
      // The pin is addressed by its position k within the net, not by its cell, since one cell may
      // have several pins on the same net.
      const BBox b = hg->nodesOnEdgePinOffsetBBox(k, e, ors[v]);
      // Both corners are added; for a point pin they coincide, and the second leaves the box
      // unchanged.
      ref.add(pts[v].x + b.xMin, pts[v].y + b.yMin);
      ref.add(pts[v].x + b.xMax, pts[v].y + b.yMax);
    }
    // Coordinates stay below about 111, where floats are roughly 8e-6 apart, so the 1e-3 tolerance
    // used below for the single-precision figure is ample.
    const auto xy = oneNetXYHPWL(pl, *hg, e, true);
    EXPECT_DOUBLE_EQ(xy.first, ref.xMax - ref.xMin) << "net " << e;
    EXPECT_DOUBLE_EQ(xy.second, ref.yMax - ref.yMin) << "net " << e;
    // The single-precision figure differs only by float rounding.
    EXPECT_NEAR(oneNetHPWL(pl, *hg, e, true, false), xy.first + xy.second, 1e-3) << "net " << e;
  }
}

// Property: the batched whole-netlist sums equal the net-by-net sums exactly,
// with nets larger than a batch and nets without pins among them.
TEST(PinPlEval, WholeNetlistSumsEqualNetByNetSums) {
  RandomDouble rnd(0.0, 1.0, 777u);
  const unsigned nCells = 500;
  std::vector<double> w(nCells), h(nCells);
  for (unsigned i = 0; i < nCells; ++i) {
    w[i] = 0.5 + 20 * rnd.drawDouble();
    h[i] = 0.5 + 20 * rnd.drawDouble();
  }
  std::vector<NetDesc> nets;
  for (unsigned j = 0; j < 400; ++j) {
    NetDesc n{"n" + std::to_string(j), 0.5 + 3 * rnd.drawDouble(), {}};
    // Degrees run from 0 to 6, which is where the nets without pins come from.
    unsigned deg = static_cast<unsigned>(7 * rnd.drawDouble());
    // Hits nets 5, 102, 199, 296 and 393, with 305 to 693 pins. The largest have more pins than
    // there are cells, so cells repeat within them.
    if (j % 97 == 5) deg = 300 + j;  // larger than a batch
    for (unsigned k = 0; k < deg; ++k) {
      const unsigned v = static_cast<unsigned>(nCells * rnd.drawDouble()) % nCells;
      const bool box = rnd.drawDouble() < 0.3;
      n.pins.push_back({v, static_cast<float>(w[v] * rnd.drawDouble()),
                        static_cast<float>(h[v] * rnd.drawDouble()),
                        box ? static_cast<float>(rnd.drawDouble()) : 0.0f, box ? 1e-7f : 0.0f});
    }
    nets.push_back(n);
  }
  auto hg = build(w, h, nets);
  std::vector<Point> pts(nCells);
  std::vector<Orient> ors(nCells);
  for (unsigned i = 0; i < nCells; ++i) {
    // Near 1e6 floats are 0.0625 apart, so rounding shows in nearly all extents and the batched
    // code must round just as the single-net code does.
    pts[i] = Point(1e6 * rnd.drawDouble(), 1e6 * rnd.drawDouble());
    ors[i] = Orient::fromByte(
        static_cast<unsigned char>(static_cast<unsigned>(8 * rnd.drawDouble()) & 7u));
  }
  PlacementWOrient pl(pts, ors);
  for (bool pinMode : {true, false}) {
    double plain = 0, weighted = 0;
    for (unsigned e = 0; e < hg->getNumEdges(); ++e) {
      // Added in net order, because floating-point addition is not associative and the totals are
      // compared exactly.
      plain += oneNetHPWL(pl, *hg, e, pinMode, false);
      weighted += oneNetHPWL(pl, *hg, e, pinMode, true);
    }
    EXPECT_EQ(evalTraditionalHPWL(pl, *hg, pinMode), plain);
    EXPECT_EQ(evalTraditionalWeightedHPWL(pl, *hg, pinMode), weighted);
  }
}

// The single-precision half-perimeter of one net worked out pin by pin in
// plain scalar code: each pin box turned with its cell (x' = W - x when
// flipped; N (x', y), E (y, W - x'), S (W - x', H - y), W (H - y, x')),
// degenerate when both sides are below 1e-6, its corners rounded to float.
double plainNetHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg, unsigned e,
                    bool pinMode) {
  // The operand order matters. A comparison with NaN is false, so a is kept: a NaN corner passed
  // as b leaves the running bound alone. Between -0 and +0 the first operand also wins, which
  // decides the sign bit.
  auto lowerOf = [](float a, float b) { return b < a ? b : a; };
  auto higherOf = [](float a, float b) { return b > a ? b : a; };
  const float inf = std::numeric_limits<float>::infinity();
  // The box starts inside out, so the first ordinary corner replaces all four bounds.
  float xmin = inf, xmax = -inf, ymin = inf, ymax = -inf;
  unsigned count = 0;
  const auto nodes = hg.getEdgeByIdx(e).nodes();
  for (unsigned k = 0; k < nodes.size(); ++k) {
    const unsigned v = nodes[k]->getIndex();
    const double X = pl[v].x, Y = pl[v].y;
    const double W = hg.getNodeWidth(v), H = hg.getNodeHeight(v);
    const unsigned o = pl.getOrient(v).getByte();
    // Odd values of the low two bits are the quarter turns E and W, which exchange width and
    // height.
    const bool swap = (o & 1u) != 0;
    double x0, y0, x1, y1;
    bool two = false;
    if (!pinMode) {
      x0 = x1 = X + (swap ? H : W) / 2;
      y0 = y1 = Y + (swap ? W : H) / 2;
    } else {
      const PinPoint& pp = hg.nodesOnEdgePinPoint(k, e);
      const double x = pp.x, y = pp.y;
      // Bit 4 set means not flipped, so a byte of 4 is N and a byte of 0 is FN.
      const double xp = (o & 4u) ? x : W - x;
      // The turned offset is two neighbouring entries of this ring, starting at the number of
      // quarter turns. For a 2 x 6 cell with pin (0.5, 5) the ring is {0.5, 5, 1.5, 1}, so E
      // starts at entry 1 and gives (5, 1.5), while W wraps round to (1, 0.5).
      const double cand[4] = {xp, y, W - xp, H - y};
      const double rx = cand[o & 3u], ry = cand[((o & 3u) + 1) & 3u];
      const double a = swap ? pp.halfHeight : pp.halfWidth;
      const double b = swap ? pp.halfWidth : pp.halfHeight;
      const double bx0 = rx - a, by0 = ry - b, bx1 = rx + a, by1 = ry + b;
      // Tested on the offsets before the cell position is added, as a large coordinate would
      // swallow so small a difference. The negated form makes a NaN difference count as two
      // corners, and fabs handles negative half extents.
      two = !(std::fabs(bx1 - bx0) < 1e-6 && std::fabs(by1 - by0) < 1e-6);
      x0 = X + bx0;
      y0 = Y + by0;
      // A degenerate pin collapses onto its first corner, x - a, and not onto its centre.
      x1 = two ? X + bx1 : x0;
      y1 = two ? Y + by1 : y0;
    }
    // Position and offset are added in double and rounded to float once; rounding earlier could
    // change the last bit.
    const float fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0);
    const float fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);
    xmin = lowerOf(xmin, lowerOf(fx0, fx1));
    xmax = higherOf(xmax, higherOf(fx0, fx1));
    ymin = lowerOf(ymin, lowerOf(fy0, fy1));
    ymax = higherOf(ymax, higherOf(fy0, fy1));
    // Points are counted, not pins, so a net with a single box pin still has a length, like n3
    // with 1.5.
    count += two ? 2 : 1;
  }
  // Without this an empty net would subtract the infinite starting bounds from each other.
  if (count < 2) return 0.0;
  const double dx = static_cast<double>(xmax) - static_cast<double>(xmin);
  // The two branches group the additions differently and may differ in the last bit. Merging them
  // would break the bit comparisons.
  return count == 2 ? dx + (static_cast<double>(ymax) - static_cast<double>(ymin))
                    : (dx + static_cast<double>(ymax)) - static_cast<double>(ymin);
}

// Comparing bits tells -0 from +0 and lets a NaN match an identical NaN, neither of which == can
// do.
std::uint64_t bitsOf(double d) { return std::bit_cast<std::uint64_t>(d); }

// A random netlist meant to reach every case of the pin arithmetic: all eight
// orientations, point pins and boxes (some with half extents about the 1e-6
// degeneracy bound, some with one side zero), offsets of -0, cells of tiny
// and large sizes, coordinates of both signs and -0, nets without pins, of
// one pin and larger than the evaluators' batches.
struct RandomDesign {
  std::unique_ptr<HGraphWDimensions> hg;
  PlacementWOrient pl;
};
RandomDesign randomDesign(unsigned seed, unsigned nCells, unsigned nNets) {
  RandomDouble rnd(0.0, 1.0, seed);
  std::vector<double> w(nCells), h(nCells);
  for (unsigned i = 0; i < nCells; ++i) {
    // Cell 34 gets the tiny scale and cell 38 the large one; where both conditions hold, as for
    // cell 0, the tiny one wins. The 0.01 added below keeps sizes above zero.
    const double scale = i % 17 == 0 ? 1e-3 : (i % 19 == 0 ? 1e5 : 30);
    w[i] = scale * (0.01 + rnd.drawDouble());
    h[i] = scale * (0.01 + rnd.drawDouble());
  }
  // A half extent of 4e-7 spans 8e-7, below the bound, and 6e-7 spans 1.2e-6, above it. The
  // negative entry yields boxes whose corners are reversed. The 9 in the draws below is the length
  // of this array.
  const float halves[] = {0.0f, 0.0f, 0.0f, 4e-7f, 5e-7f, 6e-7f, 1e-3f, 3.0f, -0.5f};
  std::vector<NetDesc> nets;
  for (unsigned j = 0; j < nNets; ++j) {
    NetDesc n{"n" + std::to_string(j), 0.25 + 4 * rnd.drawDouble(), {}};
    unsigned deg = static_cast<unsigned>(8 * rnd.drawDouble());
    if (j % 61 == 7) deg = 100 + static_cast<unsigned>(300 * rnd.drawDouble());
    for (unsigned k = 0; k < deg; ++k) {
      const unsigned v = static_cast<unsigned>(nCells * rnd.drawDouble()) % nCells;
      const float x = rnd.drawDouble() < 0.05 ? -0.0f : static_cast<float>(w[v] * rnd.drawDouble());
      const float y = rnd.drawDouble() < 0.05 ? -0.0f : static_cast<float>(h[v] * rnd.drawDouble());
      const float hw = halves[static_cast<unsigned>(9 * rnd.drawDouble()) % 9];
      const float hh = halves[static_cast<unsigned>(9 * rnd.drawDouble()) % 9];
      n.pins.push_back({v, x, y, hw, hh});
    }
    nets.push_back(n);
  }
  RandomDesign d;
  d.hg = build(w, h, nets);
  std::vector<Point> pts(nCells);
  std::vector<Orient> ors(nCells);
  for (unsigned i = 0; i < nCells; ++i) {
    // Subtracting 0.3 gives both signs: about -300 to 700 for ordinary cells and -3e6 to 7e6 for
    // every thirteenth.
    const double span = i % 13 == 0 ? 1e7 : 1e3;
    pts[i] = Point(span * (rnd.drawDouble() - 0.3), span * (rnd.drawDouble() - 0.3));
    if (i % 23 == 0) pts[i] = Point(-0.0, 0.0);
    ors[i] = Orient::fromByte(
        static_cast<unsigned char>(static_cast<unsigned>(8 * rnd.drawDouble()) & 7u));
  }
  d.pl = PlacementWOrient(pts, ors);
  return d;
}

// Property: every half-perimeter figure equals, to the bit, the plain
// pin-by-pin computation, net by net and summed in net order.
TEST(PinPlEval, HalfPerimetersEqualPlainComputationBitForBit) {
  for (unsigned seed : {11u, 4242u}) {
    const RandomDesign d = randomDesign(seed, 700, 900);
    const HGraphWDimensions& hg = *d.hg;
    for (bool pinMode : {true, false}) {
      double plain = 0, weighted = 0, degreeFactor = 0;
      unsigned mismatches = 0;
      for (unsigned e = 0; e < hg.getNumEdges(); ++e) {
        const double len = plainNetHPWL(d.pl, hg, e, pinMode);
        const double w = len * hg.getEdgeWeight(e);
        // Mismatches are counted and reported once per mode, so a broken evaluator does not flood
        // the output with one failure per net.
        mismatches += bitsOf(oneNetHPWL(d.pl, hg, e, pinMode, false)) != bitsOf(len);
        mismatches += bitsOf(oneNetHPWL(d.pl, hg, e, pinMode, true)) != bitsOf(w);
        plain += len;
        weighted += w;
        // The factor depends on the net's degree, not on the number of box corners that
        // plainNetHPWL counts.
        degreeFactor += len * netCostFactor(hg.getEdgeByIdx(e).getDegree());
      }
      EXPECT_EQ(mismatches, 0u) << "seed " << seed << " pin mode " << pinMode;
      EXPECT_EQ(bitsOf(evalTraditionalHPWL(d.pl, hg, pinMode)), bitsOf(plain));
      EXPECT_EQ(bitsOf(evalTraditionalWeightedHPWL(d.pl, hg, pinMode)), bitsOf(weighted));
      EXPECT_EQ(bitsOf(evalWeightedWL(d.pl, hg, pinMode)), bitsOf(degreeFactor));
    }
  }
}

// The whole-netlist sums keep per-cell tables between calls: netlists of
// other sizes in turn must not see each other's cells.
TEST(PinPlEval, SumsOverNetlistsOfOtherSizesInTurn) {
  const RandomDesign big = randomDesign(5, 900, 300), small = randomDesign(6, 30, 40);
  // The reference keeps nothing between calls, so it cannot share a stale-table error with the
  // evaluator.
  auto plainSum = [](const RandomDesign& d, bool pinMode) {
    double s = 0;
    for (unsigned e = 0; e < d.hg->getNumEdges(); ++e) s += plainNetHPWL(d.pl, *d.hg, e, pinMode);
    return s;
  };
  for (const RandomDesign* d : {&big, &small, &big, &small})
    for (bool pinMode : {true, false})
      EXPECT_EQ(bitsOf(evalTraditionalHPWL(d->pl, *d->hg, pinMode)), bitsOf(plainSum(*d, pinMode)));
}

// Infinite and NaN sizes, offsets and coordinates: a point pin whose turned
// offset is not finite counts as a two-corner box, as in the plain
// computation, and the figures stay equal to it bit for bit.
TEST(PinPlEval, NonFiniteValuesAgreeWithPlainComputation) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const float finf = std::numeric_limits<float>::infinity();
  // Cells 1 and 3 have a non-finite width and cell 2 a NaN height, while nets f and g carry
  // infinite pin offsets on finite cells.
  auto hg = build({1, inf, 2, nan, 1}, {1, 1, nan, 2, 1},
                  {{"a", 1, {{0, 0.5f, 0.5f}}},
                   {"b", 1, {{1, 0.5f, 0.5f}}},
                   {"c", 1, {{0, 0.5f, 0.5f}, {1, 0.25f, 0.5f}}},
                   {"d", 1, {{2, 0.5f, 0.5f}, {4, 0, 0}}},
                   {"e", 1, {{3, 1, 1}, {0, 0, 0}, {4, 0, 0}}},
                   {"f", 1, {{0, finf, 0}}},
                   {"g", 1, {{4, 0, -finf, 0.5f, 0.5f}, {0, 0, 0}}},
                   {"h", 1, {{0, 0, 0}, {4, 0, 0}}}});
  // The orientation decides whether a bad size is used at all. On net b, N leaves the offset at
  // 0.5 and the single point gives 0, while FN computes inf - 0.5, whose corner difference is NaN,
  // so the pin counts as two corners.
  for (unsigned char o = 0; o < 8; ++o) {
    PlacementWOrient pl(std::vector<Point>{{0, 0}, {3, 4}, {5, 1}, {2, 2}, {nan, inf}},
                        std::vector<Orient>(5, Orient::fromByte(o)));
    double sum = 0;
    for (unsigned e = 0; e < hg->getNumEdges(); ++e) {
      const double len = plainNetHPWL(pl, *hg, e, true);
      EXPECT_EQ(bitsOf(oneNetHPWL(pl, *hg, e, true, false)), bitsOf(len))
          << "net " << e << " orientation " << unsigned(o);
      sum += len;
    }
    EXPECT_EQ(bitsOf(evalTraditionalHPWL(pl, *hg, true)), bitsOf(sum)) << unsigned(o);
  }
}

TEST(PinPlEvalDeathTest, OutsideIndicesAreFatal) {
  auto hg = build({1, 1}, {1, 1}, {{"a", 1, {{0, 0, 0}, {1, 0, 0}}}});
  // One point for two cells; the size check has to fire before positions are read.
  PlacementWOrient small(1);
  PlacementWOrient ok(2);
  // EXPECT_DEATH runs the statement in a child process and matches its error output against the
  // pattern, so the test itself carries on.
  EXPECT_DEATH(evalTraditionalHPWL(small, *hg, true), "Placement of 1 points for a netlist of 2");
  EXPECT_DEATH(oneNetHPWL(ok, *hg, 5, true, false), "Net index 5 out of range");
  EXPECT_DEATH(calcInstHPWL(ok, *hg, {7}), "Node index 7 out of range");
}

}  // namespace
