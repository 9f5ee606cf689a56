/*
 * Builds two-way partitioning problems from small generated designs and checks what the
 * constructor leaves behind: targets and capacity windows, the nets with their terminals, the side
 * masks and the starting buffers. Most tests make a World, describe a cut with Cut or hCut, hand
 * both to build, and read the problem directly or through nets. Part 0 is the upper or left side
 * and part 1 the lower or right one; a mask of 1 allows part 0, 2 allows part 1 and 3 allows both.
 * Parameters, cell positions and congestion values have to be set before build, since the
 * constructor takes them into account.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Constraints/regionConstr.h"
#include "HGraph/hgWDims.h"
#include "Partitioning/partitionData.h"
#include "binTestUtil.h"
#include "tdTestUtil.h"
#include "topdown/baseBinSplitter.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/partProbForBrova.h"
#include "topdown/subHGForBrova.h"

namespace {

using bintest::World;
using tdtest::Design;
using Problem = PartitioningProblemForBrova;

// Fields not set here keep the Design defaults. With 100 sites and rows of height 10, grid(4, ...)
// gives a 100 x 40 core, which is the area of 4000 that the expected numbers below are worked out
// from.
Design grid(unsigned rows, std::vector<tdtest::Node> nodes, unsigned sites = 100) {
  Design d;
  d.numRows = rows;
  d.numSites = sites;
  d.nodes = std::move(nodes);
  return d;
}

// Constructor arguments of a one-bin problem, passed on one by one by build. part0Cap is the area
// on part 0's side of the cut, and row keeps UINT_MAX when the cut names no row, as for vertical
// cuts.
struct Cut {
  bool horizontal = true;
  PartProbSizeType type = Large;
  bool repart = false;
  double point = 0;
  unsigned row = UINT_MAX;
  double part0Cap = 0;
  bool fixed = false;
  bool groups = false;
};

// Runs the constructor with stdout captured, so set-up reports stay out of the test log and can be
// searched through out. GoogleTest allows one stdout capture at a time, so a caller must not have
// its own capture open here. out is overwritten, not appended to.
std::unique_ptr<Problem> build(World& w, BrovaBin& bin, const Cut& c, std::string* out = nullptr) {
  // The splitter is a local and is gone once build returns, while the bin and the placer belong to
  // the caller's World and stay alive beside the problem.
  BaseBinSplitter splitter(bin, *w.placer, w.placer->getParams().splitterParams);
  testing::internal::CaptureStdout();
  auto p =
      std::make_unique<Problem>(bin, *w.placer, splitter, c.horizontal, c.type, c.repart, c.point,
                                c.fixed, c.row, c.part0Cap, Verbosity("0_0_0"), c.groups);
  const std::string text = testing::internal::GetCapturedStdout();
  if (out) *out = text;
  return p;
}

// A horizontal cut of the root at row r (rows of height 10 from y 0).
Cut hCut(const BrovaBin& bin, unsigned r, PartProbSizeType type = Large) {
  Cut c;
  c.type = type;
  c.row = r;
  c.point = 10.0 * r;
  // Part 0 lies above the cut, so its capacity is the sum over row r and the rows after it. For r
  // = 2 in a four-row, 100-site bin this gives point 20 and part0Cap 2000.
  for (unsigned i = r; i < bin._coreRows.size(); ++i)
    c.part0Cap += bin.getContainedAreaInCoreRow(i);
  return c;
}

// The nets of a built sub-hypergraph as (weight, sorted pins of parent ids;
// part terminals as 1000000 + part).
struct NetView {
  double weight;
  std::vector<unsigned> pins;
};
// Turns the edges into plain values that tests can compare with netlist ids. The order of
// g.edges() is kept, so v[0] and v[1] in the tests follow the order of the nets that survived.
std::vector<NetView> nets(const Problem& p) {
  // The downcast holds only for a problem that built its own sub-hypergraph. A problem that hands
  // back the netlist itself, with _ownsSubHGraph false, must not be passed here.
  const auto& g = static_cast<const SubHGraph&>(p.getHGraph());
  std::vector<NetView> v;
  for (const HGFEdge* e : g.edges()) {
    NetView n{e->getWeight(), {}};
    for (const HGFNode* node : e->nodes()) {
      const unsigned i = node->getIndex();
      // Local nodes 0 and 1 are the part terminals and have no parent cell. The offset keeps them
      // apart from the parent ids 0 and 1, and the other nodes go back through _nodeMapping.
      n.pins.push_back(i < 2 ? 1000000 + i : g._nodeMapping[i]);
    }
    // Sorting makes the comparison independent of pin order and puts the terminals behind the
    // cells, because the ids in these designs are far below 1000000.
    std::sort(n.pins.begin(), n.pins.end());
    v.push_back(n);
  }
  return v;
}

// --- tolerances and capacities ---

TEST(BinProblemTolerance, PrimitivesWorkOnWindowsAroundTheTargets) {
  World w(grid(4, bintest::cells(10)));
  BrovaBin& root = w.root();
  auto p = build(w, root, hCut(root, 2));
  // The real area is replaced by 100 so that the windows come out in round numbers. A tolerance is
  // the full window width as a share of this area: 0.1 x 100 = 10, hence 60 ± 5 and 40 ± 5.
  root._totalCellArea = 100;
  p->target(0) = 60;
  p->target(1) = 40;
  p->setTolerance(0.1);
  EXPECT_DOUBLE_EQ(p->minCap(0), 55);
  EXPECT_DOUBLE_EQ(p->maxCap(0), 65);
  EXPECT_DOUBLE_EQ(p->minCap(1), 35);
  EXPECT_DOUBLE_EQ(p->maxCap(1), 45);
  EXPECT_DOUBLE_EQ(p->getTolerance(0), 0.1);
  // The argument is the new tolerance and not an amount to add: 0.2 gives ± 10, so 50 for the
  // lower end of part 0, where adding to 0.1 would give ± 15 and 45.
  p->increaseTolerance(0.2);
  EXPECT_DOUBLE_EQ(p->minCap(0), 50);
  EXPECT_DOUBLE_EQ(p->maxCap(1), 50);
  // Half of 2 x 100 reaches far past both ends, so the window of part 0, which would be -40 to
  // 160, is clipped to 0 and the total area.
  p->setTolerance(2);
  EXPECT_EQ(p->minCap(0), 0);
  EXPECT_EQ(p->maxCap(0), 100);
  EXPECT_EQ(p->maxCap(1), 100);
  // No cell area: closed windows, tolerance 0.
  root._totalCellArea = 0;
  p->target(0) = p->target(1) = 0;
  p->setTolerance(0.3);
  EXPECT_EQ(p->maxCap(0), 0);
  EXPECT_EQ(p->minCap(1), 0);
  // A width relative to an area of 0 has no defined ratio, so the getter has to give 0 here
  // instead of a NaN that would spread into later comparisons.
  EXPECT_EQ(p->getTolerance(0), 0);
  p->increaseTolerance(0.5);
  EXPECT_EQ(p->getTolerance(0), 0);
}

TEST(BinProblemTolerance, SafeWhitespaceMethod) {
  // Rows of height 1; row 0 cut to 60 sites, row 1 with 100: part areas 60
  // (below) and 100.
  Design d = grid(2, bintest::cells(120, 1, 1));
  d.rowHeight = 1;
  World w(d, {}, {BBox(60, 0, 100, 1)});
  BrovaBin& root = w.root();
  // The expected windows below are derived from this total, so the test stops if the generated
  // cells do not add up to it.
  ASSERT_EQ(root._totalCellArea, 120);
  auto p = build(w, root, hCut(root, 1));
  p->setSafeWSToleranceH(1, 0.05);
  // Each maximum is 95 % of the part's capacity, 95 of 100 and 57 of 60, and each minimum is what
  // the other part cannot take: 120 - 57 = 63 and 120 - 95 = 25. The targets split the 120 by
  // capacity, 120 x 100 / 160 = 75, so they are not the middles of the windows.
  EXPECT_DOUBLE_EQ(p->maxCap(0), 95);
  EXPECT_DOUBLE_EQ(p->maxCap(1), 57);
  EXPECT_DOUBLE_EQ(p->minCap(0), 63);
  EXPECT_DOUBLE_EQ(p->minCap(1), 25);
  EXPECT_DOUBLE_EQ(p->target(0), 75);
  EXPECT_DOUBLE_EQ(p->target(1), 45);
  // Without a cut row the capacity is halved (ceil / floor).
  p->setSafeWSToleranceH(UINT_MAX, 0.05);
  // Half of the 160 sites is 80 for each part, so the 120 of cell area splits evenly into 60,
  // although the real rows are unequal.
  EXPECT_DOUBLE_EQ(p->target(0), 60);
}

// Checks which tolerance the constructor settles on by itself, without a later call to one of the
// set methods. For the second case 0.95 x 2000 = 1900 is cut down to the cell area of 400, the
// minimum becomes 400 - 400 = 0, and a width of 400 over 400 is a tolerance of 1.
TEST(BinProblemTolerance, ChoiceOfMethodPerProblem) {
  World w(grid(4, bintest::cells(40)));  // 400 of 4000: ws 0.9
  BrovaBin& root = w.root();
  struct Case {
    const char* name;
    Cut cut;
    double tolerance;
  } cases[] = {
      // A fixed cut in a large horizontal problem: 0.05, not raised.
      {"fixed LargeH",
       [&] {
         Cut c = hCut(root, 2);
         c.fixed = true;
         return c;
       }(),
       0.05},
      // Safe whitespace on halves: max = 0.95 C_i capped by the area: [0, 400].
      {"LargeH", hCut(root, 2), 1.0},
  };
  for (const Case& c : cases) {
    auto p = build(w, root, c.cut);
    EXPECT_NEAR(p->getTolerance(0), c.tolerance, 1e-12) << c.name;
    EXPECT_FALSE(std::isnan(p->getTolerance(0)));
  }
  // The cap is set after the loop because the placer is shared: set earlier, it would also pull
  // the expected 1.0 down to 0.3.
  w.placer->_params.splitterParams.tolCap = 0.3;
  auto capped = build(w, root, hCut(root, 2));
  EXPECT_NEAR(capped->getTolerance(0), 0.3, 1e-12);
}

TEST(BinProblemTolerance, NoWhitespaceGivesNoNaN) {
  // Cell area equals the capacity: ws 0, the minimum-local factor is 1.
  World w(grid(2, bintest::cells(20, 10)));
  BrovaBin& root = w.root();
  // Twenty cells of 10 x 10 fill two rows of 1000 exactly. The closed windows below depend on this
  // equality, so the test stops without it.
  ASSERT_EQ(root._totalCellArea, root._capacity);
  auto p = build(w, root, hCut(root, 1, Medium));
  p->setMinLocalWSToleranceH(1, 0.025);
  EXPECT_DOUBLE_EQ(p->maxCap(0), 1000);
  EXPECT_DOUBLE_EQ(p->minCap(0), 1000);
  // An argument of 0 must leave the same closed window: with no free area, each part can hold no
  // more and no less than its 1000.
  p->setMinLocalWSToleranceH(1, 0.0);
  EXPECT_DOUBLE_EQ(p->maxCap(1), 1000);
  p->setPaperMethodToleranceH(1);
  EXPECT_DOUBLE_EQ(p->maxCap(0), 1050);  // target ± half the median cell area
  EXPECT_DOUBLE_EQ(p->minCap(0), 950);
  // Runs each mix of size class, first or repeated partitioning and cut direction through the
  // constructor's own choice of method, with zero whitespace in all of them. Only finiteness is
  // checked, as the values differ by method.
  for (PartProbSizeType t : {Small, Medium, Large})
    for (bool repart : {false, true})
      for (bool h : {false, true}) {
        Cut c = hCut(root, 1, t);
        c.repart = repart;
        c.horizontal = h;
        // A vertical cut has no split row, so the values from hCut are replaced: the middle of the
        // 100 sites and half of the 2000 capacity.
        if (!h) c.point = 50, c.part0Cap = 1000, c.row = UINT_MAX;
        auto q = build(w, root, c);
        for (unsigned k = 0; k < 2; ++k) {
          EXPECT_FALSE(std::isnan(q->target(k)) || std::isnan(q->maxCap(k)) ||
                       std::isnan(q->minCap(k)));
          EXPECT_TRUE(std::isfinite(q->getTolerance(0)));
        }
      }
}

// Compare the "LargeH" case above, which has the same grid, cells and cut but no region: there the
// tolerance opens up to 1, while a target derived from a region keeps it at 0.05 and marks it as
// fixed.
TEST(BinProblemTolerance, RegionUtilizationSetsTheTargetsAndFixesTheTolerance) {
  auto addRegion = [](RBPlacement& rbp) {
    const unsigned n = rbp.getNumNodes();
    // The mapping 0..n puts all nodes under the constraint. The rectangle covers the upper two
    // rows, exactly part 0 of the cut at row 2.
    rbp._constraints.add(UtilRectRegionConstraint(SubPlacement(rbp._placement, Mapping(0, n)),
                                                  BBox(0, 20, 100, 40), 0.1));
    testing::internal::CaptureStdout();
    rbp.initRegionUtilization();
    testing::internal::GetCapturedStdout();
  };
  World w(grid(4, bintest::cells(40)), {}, {}, addRegion);
  BrovaBin& root = w.root();
  // Targets are worked out while the problem is constructed, so the switch has to be on before
  // build.
  w.placer->_params.splitterParams.honorRgnConstr = true;
  auto p = build(w, root, hCut(root, 2));
  // Region of 2000 sites at utilization 0.1 above the cut: Q0 = 200,
  // F0 = 0, F1 = 2000: part 0 gets 200 of the 400.
  EXPECT_DOUBLE_EQ(p->target(0), 200);
  EXPECT_TRUE(p->_fixedTolerance);
  EXPECT_NEAR(p->getTolerance(0), 0.05, 1e-12);
}

// --- hypergraph ---

TEST(BinProblemHypergraph, NetInsideTheBinWeighted15OrItsOwn) {
  Design d = grid(10, bintest::cells(3));
  // The second net has a single pin and cannot be cut, so it is left out and the counts below are
  // one net with two pins. The first gets weight 15 unless -noWtCut leaves it its own weight of 1.
  d.nets = {{{"c0"}, {"c1"}}, {{"c2"}}};
  for (bool weighted : {true, false}) {
    World w(d, weighted ? std::vector<std::string>{} : std::vector<std::string>{"-noWtCut"});
    BrovaBin& root = w.root();
    auto p = build(w, root, hCut(root, 5));
    const auto v = nets(*p);
    ASSERT_EQ(v.size(), 1u) << weighted;
    EXPECT_EQ(v[0].weight, weighted ? 15.0 : 1.0);
    EXPECT_EQ(v[0].pins, (std::vector<unsigned>{w.id("c0"), w.id("c1")}));
    EXPECT_EQ(p->_numNets, 1u);
    EXPECT_EQ(p->_numPins, 2u);
  }
}

// The band limits themselves count as outside: c1 at exactly 65 becomes the part 0 terminal and c2
// at exactly 35 the part 1 terminal. c3 at 50 lies within the band, so its net is dropped. The net
// on c0, c1 and c2 would hold both terminals and be cut wherever c0 goes, so it is dropped too.
TEST(BinProblemHypergraph, OutsidePinsGoByTheFuzzyBand) {
  // Bin: c0 alone over the whole core (0..100 x 0..100), cut at y 50:
  // p0Boundry 65, p1Boundry 35.
  Design d = grid(10, bintest::cells(4));
  d.nets = {{{"c0"}, {"c1"}}, {{"c0"}, {"c2"}}, {{"c0"}, {"c3"}}, {{"c0"}, {"c1"}, {"c2"}}};
  World w(d, {"-noWtCut"});
  // The bin holds c0 alone, so c1 to c3 are outside pins even though their positions lie within
  // its box.
  auto bin = w.bin({w.id("c0")}, BBox(0, 0, 100, 100));
  w.own(*bin);
  w.placer->_placement[w.id("c1")] = Point(20, 65);
  w.placer->_placement[w.id("c2")] = Point(20, 35);
  w.placer->_placement[w.id("c3")] = Point(20, 50);
  Cut c;
  c.point = 50;
  c.row = 5;
  c.part0Cap = 5000;
  auto p = build(w, *bin, c);
  const auto v = nets(*p);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].pins, (std::vector<unsigned>{w.id("c0"), 1000000}));
  EXPECT_EQ(v[1].pins, (std::vector<unsigned>{w.id("c0"), 1000001}));
  EXPECT_EQ(p->getFixedConstr()[0], PartitionIds(1u));
  EXPECT_EQ(p->getFixedConstr()[1], PartitionIds(2u));
  // Local node 2 is c0, the first node after the two terminals. Being tied to a terminal by a net
  // does not restrict its side.
  EXPECT_EQ(p->getFixedConstr()[2], PartitionIds(3u));
}

// Fixed terminals are not given the band that outside cells get. 51 and 49 would both fall between
// 35 and 65 and lose their nets, yet here each is assigned to a side, and only the terminal
// exactly on the line at 50 is undecided.
TEST(BinProblemHypergraph, TerminalsGoByTheCutLine) {
  Design d = grid(10, bintest::cells(1));
  for (double y : {51.0, 49.0, 50.0})
    d.nodes.push_back({"t" + std::to_string(int(y)), 0, 0, true, 20, y, true});
  d.nets = {{{"c0"}, {"t51"}}, {{"c0"}, {"t49"}}, {{"c0"}, {"t50"}}};
  World w(d, {"-noWtCut"});
  w.placer->_params.useActualPinLocs = false;
  auto p = build(w, w.root(), hCut(w.root(), 5));
  const auto v = nets(*p);
  ASSERT_EQ(v.size(), 2u);  // the terminal on the cut drops its net
  EXPECT_EQ(v[0].pins, (std::vector<unsigned>{w.id("c0"), 1000000}));
  EXPECT_EQ(v[1].pins, (std::vector<unsigned>{w.id("c0"), 1000001}));
}

// Pins the size limit from both sides: the net with 100 pins is kept and the one with 101 is left
// out. The size check on v[0] shows which of the two survived.
TEST(BinProblemHypergraph, UnweightedNetsUpToOneHundredPins) {
  Design d = grid(10, bintest::cells(101));
  std::vector<tdtest::Pin> hundred, all;
  for (unsigned i = 0; i < 101; ++i) {
    all.push_back({"c" + std::to_string(i)});
    if (i < 100) hundred.push_back({"c" + std::to_string(i)});
  }
  d.nets = {hundred, all};
  World w(d, {"-noWtCut"});
  auto p = build(w, w.root(), hCut(w.root(), 5));
  const auto v = nets(*p);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].pins.size(), 100u);
}

// Works one weighted net through by hand. The pin sits 50 from the centre of part 0 and 75 from
// that of part 1, so c0 is cheaper in part 0 and a net to that terminal expresses the preference.
// Its weight is the factor 3 times the 15 that a net inside the bin gets.
TEST(BinProblemHypergraph, FixedPinAboveTheBinGetsOnePart0Net) {
  Design d = grid(10, bintest::cells(1));
  d.nodes.push_back({"t0", 1, 1, true, 50, 90, true});
  d.nets = {{{"c0"}, {"t0"}}};
  World w(d);
  w.placer->_params.useActualPinLocs = false;
  auto bin = w.bin({w.id("c0")}, BBox(0, 0, 100, 50));
  w.own(*bin);
  w.placer->buildPointSetsFromScratch();
  Cut c;
  c.point = 30;
  c.row = 3;
  c.part0Cap = 2000;
  auto p = build(w, *bin, c);
  const auto v = nets(*p);
  // M0 = (50, 40), M1 = (50, 15): W0 = 50, W1 = Wc = 75, D = 25; u 0.05: g 3.
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].pins, (std::vector<unsigned>{w.id("c0"), 1000000}));
  EXPECT_DOUBLE_EQ(v[0].weight, 45.0);
  // _weights is static and shared by all problems, so these values have to be read before another
  // problem is built. The entries are W0, W1 and Wc of net 0.
  EXPECT_DOUBLE_EQ(Problem::_weights[0][0], 50.0);
  EXPECT_DOUBLE_EQ(Problem::_weights[0][1], 75.0);
  EXPECT_DOUBLE_EQ(Problem::_weights[0][2], 75.0);
}

// Values close to each other are replaced by their mean, in any pairing or all three at once: 100
// and 100.5 become 100.25. A gap of 0.9 above 100 still merges, as in the third case, while the
// gap from 99 to 100 does not.
TEST(BinProblemHypergraph, NearThetasMerge) {
  struct Case {
    double in[3], out[3];
  } cases[] = {
      {{100, 100.5, 150}, {100.25, 100.25, 150}},
      {{100, 100.5, 100.8}, {100.43333333333334, 100.43333333333334, 100.43333333333334}},
      {{100, 80, 100.9}, {100.45, 80, 100.45}},
      {{99, 100, 150}, {99, 100, 150}},
  };
  for (const Case& c : cases) {
    // mergeNearThetas writes its results back through its arguments, so it works on copies and the
    // table stays intact.
    double a = c.in[0], b = c.in[1], x = c.in[2];
    Problem::mergeNearThetas(a, b, x);
    EXPECT_DOUBLE_EQ(a, c.out[0]);
    EXPECT_DOUBLE_EQ(b, c.out[1]);
    EXPECT_DOUBLE_EQ(x, c.out[2]);
  }
}

// A region of several rectangles counts as their union: on one side when
// all of them are, else by the share of its site area on each side.
TEST(BinProblemHypergraph, GroupRegionsFixCellsWithSeventyPercentOnOneSide) {
  struct Case {
    std::vector<BBox> region;
    unsigned mask;
  } cases[] = {
      {{BBox(0, 35, 10, 55)}, 2u},                          // 75 % below the cut
      {{BBox(0, 44, 10, 64)}, 3u},                          // exactly 70 % above: free
      {{BBox(0, 52, 10, 60)}, 1u},                          // wholly above
      {{BBox(0, 2, 100, 98)}, 3u},                          // more than 90 % of the bin
      {{BBox(0, 52, 10, 60), BBox(50, 70, 60, 80)}, 1u},    // both above
      {{BBox(0, 10, 10, 20), BBox(50, 30, 60, 40)}, 2u},    // both below
      {{BBox(0, 10, 10, 20), BBox(50, 70, 60, 80)}, 3u},    // half and half: free
      {{BBox(0, 10, 10, 20), BBox(0, 60, 100, 90)}, 1u},    // 97 % above
      {{BBox(0, 10, 100, 40), BBox(90, 60, 100, 70)}, 2u},  // 97 % below
  };
  for (const Case& c : cases) {
    // Constrains c0 alone through a mapping with one entry, which leaves c1 as the control that
    // must stay free in each case. One rectangle and several take different constraint classes, so
    // the table covers both.
    auto addGroup = [&](RBPlacement& rbp) {
      const unsigned n = rbp.getNumNodes();
      const unsigned c0 = rbp.getHGraph().findNodeIndex("c0");
      const SubPlacement sub(rbp._placement, Mapping(1, n, {c0}));
      if (c.region.size() == 1)
        rbp._constraints.add(RectRegionConstraint(sub, c.region.front()));
      else
        rbp._constraints.add(MultRectRegionConstraint(sub, c.region));
      testing::internal::CaptureStdout();
      rbp.initGroupRegionConstr();
      testing::internal::GetCapturedStdout();
    };
    World w(grid(10, bintest::cells(2)), {"-noWtCut"}, {}, addGroup);
    Cut cut = hCut(w.root(), 5);
    cut.groups = true;
    auto p = build(w, w.root(), cut);
    // The masks are indexed by the problem's own node numbers, so netlist ids have to go through
    // localNodeOf first.
    const unsigned c0 = p->localNodeOf(w.id("c0")), c1 = p->localNodeOf(w.id("c1"));
    EXPECT_EQ(p->getFixedConstr()[c0], PartitionIds(c.mask))
        << c.region.front() << " and " << c.region.size() - 1 << " more";
    EXPECT_EQ(p->getFixedConstr()[c1], PartitionIds(3u));
    // The starting slot holds the same sides.
    EXPECT_EQ(p->getSolnBuffers()[0][c0], PartitionIds(c.mask)) << c.region.front();
    EXPECT_EQ(p->getSolnBuffers()[0][c1], PartitionIds(3u));
  }
}

// Covers the problem that works directly on the netlist instead of a copy. Node indices are then
// netlist ids, so t0 is used without localNodeOf.
TEST(BinProblemHypergraph, WholeNetlistProblemZeroesAndRestoresTerminalWeights) {
  Design d = grid(4, bintest::cells(4));
  d.nodes.push_back({"t0", 1, 1, true, 0, 90, true});
  d.nets = {{{"c0"}, {"t0"}}, {{"c1"}, {"c2"}}};
  World w(d, {"-noWtCut"});
  const unsigned t0 = w.id("t0");
  // A weight other than 0 is needed for the zeroing and the restoring to be visible.
  w.hg().setWeight(t0, 5.0);
  w.placer->_params.splitterParams.termMergeThreshold = 0.5;
  {
    std::string out;
    auto p = build(w, w.root(), hCut(w.root(), 2), &out);
    EXPECT_FALSE(p->_ownsSubHGraph);
    EXPECT_EQ(&p->getHGraph(), &w.hg());
    EXPECT_EQ(w.hg().getNodeWeight(t0), 0.0);
    EXPECT_EQ(p->getFixedConstr()[t0], PartitionIds(1u));  // above the cut
    EXPECT_EQ(p->_numNets, w.hg().getNumEdges());
    // The terminal's side is recorded in the fixed constraints alone; its entry in the starting
    // slot still allows both parts.
    EXPECT_EQ(p->getSolnBuffers()[0][t0], PartitionIds(3u));
  }
  // The inner block ends the problem's life before this check, as the weight is put back on
  // destruction. While such a problem exists, other readers of the netlist see 0 for the terminal.
  EXPECT_EQ(w.hg().getNodeWeight(t0), 5.0);
}

// --- construction, buffer, dimensions, pre-fixing ---

TEST(BinProblem, HorizontalAndVerticalPartitionGrids) {
  // The horizontal cut at row 4 puts the upper box first, and the vertical cut at x 30 puts the
  // left box first. The second cut names no row, hence UINT_MAX for _splitRow.
  World w(grid(10, bintest::cells(6)));
  BrovaBin& root = w.root();
  auto h = build(w, root, hCut(root, 4, Medium));
  EXPECT_EQ(h->_numPartRows, 2);
  EXPECT_EQ(h->_numPartCols, 1);
  EXPECT_EQ(h->getPartitions()[0], BBox(0, 40, 100, 100));
  EXPECT_EQ(h->getPartitions()[1], BBox(0, 0, 100, 40));
  Cut v;
  v.horizontal = false;
  v.point = 30;
  v.part0Cap = 3000;
  auto vp = build(w, root, v);
  EXPECT_EQ(vp->_splitRow, UINT_MAX);
  EXPECT_EQ(vp->_numPartCols, 2);
  EXPECT_EQ(vp->getPartitions()[0], BBox(0, 0, 30, 100));
  // The buffer: part terminals, then free nodes.
  const Partitioning& s = h->getSolnBuffers()[0];
  // Two part terminals and six cells make eight entries.
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(s[0], PartitionIds(1u));
  EXPECT_EQ(s[1], PartitionIds(2u));
  for (unsigned i = 2; i < s.size(); ++i) EXPECT_EQ(s[i], PartitionIds(3u));
  // A one-bin problem starts without a chosen solution, which UINT_MAX stands for.
  EXPECT_EQ(h->getBestSolnNumRaw(), UINT_MAX);
  EXPECT_EQ(h->getCosts(), std::vector<double>{0.0});
  // Six cells of area 10; the part terminals add nothing to the total.
  EXPECT_EQ(h->getTotalWeight()[0], 60.0);
  EXPECT_FALSE(h->ownsData());
}

TEST(BinProblem, BloatingEnlargesCongestedCellsAndTheBinArea) {
  World w(grid(2, bintest::cells(4, 10)));  // 400 of 2000
  BrovaBin& root = w.root();
  w.placer->_params.useBloating = true;
  w.placer->_cellCongestion[w.id("c0")] = 3.0;
  w.placer->_cellCongestion[w.id("c1")] = 1.0;
  auto p = build(w, root, hCut(root, 1));
  // Half the whitespace, 800, shared 3:1; each at most doubled.
  EXPECT_DOUBLE_EQ(p->getHGraph().getNodeWeight(p->localNodeOf(w.id("c0"))), 200);
  EXPECT_DOUBLE_EQ(p->getHGraph().getNodeWeight(p->localNodeOf(w.id("c1"))), 200);
  // The constructor writes the bloated sum back into the bin: 200 + 200 for the two congested
  // cells and 100 + 100 for the others. Their shares of 600 and 200 both exceed the limit of 100
  // extra, so they end up equal.
  EXPECT_DOUBLE_EQ(root._totalCellArea, 600);
  EXPECT_DOUBLE_EQ(p->target(0) + p->target(1), 600);
  EXPECT_EQ(w.hg().getNodeWeight(w.id("c0")), 100.0);  // the netlist is not touched
}

// The oracle positions lie at y 35, above the cut at 20, so all 40 of the area is wanted in part
// 0. Each window keeps just the inner half of its 0.8 width, 39.6 to 40 and 0 to 0.4, and 0.4 / 40
// gives the tolerance of 0.01.
TEST(BinProblem, OracleTargetsFollowTheOracleCells) {
  World w(grid(4, bintest::cells(4)), {"-WSOracle"});
  BrovaBin& root = w.root();
  for (unsigned i = 0; i < 4; ++i)
    w.placer->_oraclePlacement[w.id("c" + std::to_string(i))] = Point(5, 35);
  auto p = build(w, root, hCut(root, 2));
  EXPECT_DOUBLE_EQ(p->target(0), 40);
  EXPECT_DOUBLE_EQ(p->target(1), 0);
  EXPECT_NEAR(p->getTolerance(0), 0.01, 1e-12);  // 0.02 x 40 around 0 and 40, clipped
  EXPECT_DOUBLE_EQ(p->maxCap(1), 0.4);
}

// The cells' area is modelled as one rectangle with the bin's proportions around their centre of
// gravity, and the targets follow from where the cut crosses it. Centred at x 10 and shifted to
// fit, it spans 0 to 31.6, short of the cut at 50, so part 0 is to get all 400.
TEST(BinProblem, CentreOfGravityMovesTheTargets) {
  World w(grid(4, bintest::cells(4, 10)));  // 400 in a 100 x 40 bin
  BrovaBin& root = w.root();
  w.placer->_params.splitterParams.useACG = true;
  for (unsigned i = 0; i < 4; ++i)
    w.placer->_placement[w.id("c" + std::to_string(i))] = Point(10, 20);
  Cut v;
  v.horizontal = false;
  v.point = 50;
  v.part0Cap = 2000;
  std::string out;
  auto p = build(w, root, v, &out);
  // A 31.6 x 12.6 rectangle pushed to the left edge: the cut lies right of it.
  EXPECT_NE(out.find("Normalized Target Portions 0: 1 1: 0\n"), std::string::npos) << out;
  EXPECT_DOUBLE_EQ(p->target(0), 400);
  EXPECT_DOUBLE_EQ(p->target(1), 0);
  // The windows are ± 40, a tenth of the cell area, clipped at 0 and 400.
  EXPECT_DOUBLE_EQ(p->minCap(0), 360);
  EXPECT_DOUBLE_EQ(p->maxCap(1), 40);
  // Repartitioning problems take no such step.
  v.repart = true;
  // The returned problem is dropped at once, since only the printed text matters. build replaces
  // the old contents of out, so a match could come only from this second run.
  build(w, root, v, &out);
  EXPECT_EQ(out.find("Target Portions"), std::string::npos);
}

// Cells of width 0 make the total area 0, which could turn each ratio in the tolerance methods
// into 0 / 0. The bin has a single row, so the cuts are vertical, and all six mixes of size and
// repartitioning must give closed windows at 0.
TEST(BinProblem, OneRowBinAndZeroAreaCells) {
  World w(grid(1, {{"z0", 0, 10}, {"z1", 0, 10}}));
  BrovaBin& root = w.root();
  EXPECT_EQ(root._totalCellArea, 0.0);
  for (PartProbSizeType t : {Small, Medium, Large})
    for (bool repart : {false, true}) {
      Cut v;
      v.horizontal = false;
      v.point = 90;
      v.part0Cap = 900;
      v.type = t;
      v.repart = repart;
      auto p = build(w, root, v);
      for (unsigned k = 0; k < 2; ++k) {
        EXPECT_EQ(p->target(k), 0.0);
        EXPECT_EQ(p->maxCap(k), 0.0);
        EXPECT_EQ(p->minCap(k), 0.0);
      }
      EXPECT_EQ(p->getTolerance(0), 0.0);
    }
  // One row: a vertical whitespace method halves the capacity wherever the cut lies.
  World c(grid(1, bintest::cells(10)));
  Cut v;
  v.horizontal = false;
  v.point = 90;
  v.part0Cap = 900;
  auto p = build(c, c.root(), v);
  p->setSafeWSToleranceV(90, 0.05);
  EXPECT_DOUBLE_EQ(p->target(0), 50);
}

// The tolerance is set before copying because the shred size depends on it. Shred counts per side
// are rounded up: 10 / 1.1 gives 10 for c0, and the 1 x 10 cell, taken as a square of side 3.16,
// gives 3.
TEST(BinProblem, ShreddedCopySplitsLargeCells) {
  Design d = grid(4, {{"c0", 10, 10}, {"c1", 1, 10}});
  d.nets = {{{"c0"}, {"c1"}}};
  World w(d, {"-noWtCut"});
  BrovaBin& root = w.root();
  auto p = build(w, root, hCut(root, 2));
  p->setTolerance(0.2);  // A = 0.1 x 0.2 x 110 = 2.2: shreds of 1.1 x 1.1
  Problem copy(*p, false);
  const HGraphFixed& g = copy.getHGraph();
  EXPECT_TRUE(copy._ownsSubHGraph);
  ASSERT_EQ(g.getNumNodes(), 2u + 100 + 9);  // 10 x 10 and 3 x 3 shreds
  EXPECT_EQ(g.getNumTerminals(), 2u);
  // Shreds in the bin's cell order; a cell maps to its last shred.
  const bool c0First = root._cellIds[0] == w.id("c0");
  // Nodes 0 and 1 are the terminals. With c0 first its shreds take 2 to 101 and those of c1 102 to
  // 110; with c1 first they take 2 to 10 and c0 takes 11 to 110.
  EXPECT_EQ(copy.localNodeOf(w.id("c0")), c0First ? 101u : 110u);
  EXPECT_EQ(copy.localNodeOf(w.id("c1")), c0First ? 110u : 10u);
  EXPECT_DOUBLE_EQ(g.getNodeWeight(copy.localNodeOf(w.id("c0"))), 1.1 * 1.1);
  ASSERT_EQ(g.getNumEdges(), 1u);
  // The net reaches one shred per cell, so shredding does not raise its degree.
  EXPECT_EQ(g.getEdgeByIdx(0).getDegree(), 2u);
  EXPECT_EQ(copy.getFixedConstr()[0], PartitionIds(1u));
  EXPECT_EQ(copy.getFixedConstr()[1], PartitionIds(2u));
  EXPECT_DOUBLE_EQ(copy.target(0), p->target(0));
  EXPECT_DOUBLE_EQ(copy.maxCap(1), p->maxCap(1));
  EXPECT_EQ(copy._splitRow, 2u);
}

// swapOutSolnBuffers stores the given buffer and returns the one held before. Ownership moves with
// it: a problem deletes the buffer it holds when it dies, whoever allocated it.
TEST(BinProblem, SwappedBuffersBelongToTheirHolders) {
  World w(grid(4, bintest::cells(6)));
  BrovaBin& root = w.root();
  PartitioningBuffer* aBuf = nullptr;
  {
    // Both problems cover the same six cells, so their buffers have the same number of entries and
    // can be exchanged.
    auto a = build(w, root, hCut(root, 2, Medium));
    auto b = build(w, root, hCut(root, 1, Medium));
    aBuf = &a->getSolnBuffers();
    PartitioningBuffer* bBuf = &b->getSolnBuffers();
    // After this line both problems hold the same buffer until the next one completes the
    // exchange. Ending the block in between would free it twice.
    EXPECT_EQ(a->swapOutSolnBuffers(bBuf), aBuf);
    EXPECT_EQ(b->swapOutSolnBuffers(aBuf), bBuf);
    (*aBuf)[0][2] = 1u;  // each problem frees the buffer it holds at the end
  }
  auto c = build(w, root, hCut(root, 2, Medium));
  // Must come from new, since c now owns it and reset deletes it.
  auto* own = new PartitioningBuffer(c->getHGraph().getNumNodes(), 1);
  PartitioningBuffer* original = c->swapOutSolnBuffers(own);
  c.reset();
  delete original;  // the caller's after the swap
}

// Two-bin problems take the parts from the bins themselves. The 45 cells of A fill 4500 of 5000
// and the 35 of B fill 3500, and these two levels become the limits for both parts.
TEST(BinProblem, TwoBinProblemsTakeExactlyTwoOrderedBins) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  World w(grid(10, bintest::cells(80, 10)));
  std::vector<unsigned> a, b;
  for (unsigned i = 0; i < 80; ++i) (i < 45 ? a : b).push_back(w.id("c" + std::to_string(i)));
  auto A = w.bin(a, BBox(0, 50, 100, 100), "A");
  auto B = w.bin(b, BBox(0, 0, 100, 50), "B");
  w.own(*A);
  w.own(*B);
  const std::vector<BrovaBin*>& map = w.placer->getCell2Bin();
  testing::internal::CaptureStdout();
  Problem p({A.get(), B.get()}, w.hg(), *w.placer, map, Verbosity("0_0_0"));
  testing::internal::GetCapturedStdout();
  // ws 0.1 and 0.3: between 70 % and 90 % of each capacity, target 80 %.
  for (unsigned k = 0; k < 2; ++k) {
    EXPECT_DOUBLE_EQ(p.maxCap(k), 4500);
    EXPECT_DOUBLE_EQ(p.minCap(k), 3500);
    EXPECT_DOUBLE_EQ(p.target(k), 4000);
  }
  EXPECT_EQ(p._numPartRows, 2);
  // Unlike a one-bin problem, this one starts with a usable solution: slot 0 holds each cell in
  // the bin it came from.
  EXPECT_EQ(p.getBestSolnNum(), 0u);
  const Partitioning& s = p.getSolnBuffers()[0];
  EXPECT_EQ(s[p.localNodeOf(a[0])], PartitionIds(1u));
  EXPECT_EQ(s[p.localNodeOf(b[0])], PartitionIds(2u));
  const Verbosity quiet("0_0_0");
  // The checks below go through the preconditions one at a time: exactly two bins, the upper one
  // first, and no overlap in y.
  EXPECT_DEATH(Problem({A.get()}, w.hg(), *w.placer, map, quiet),
               "can only build problems for 2 bins");
  EXPECT_DEATH(Problem({A.get(), B.get(), A.get()}, w.hg(), *w.placer, map, quiet),
               "can only build problems for 2 bins");
  EXPECT_DEATH(Problem({B.get(), A.get()}, w.hg(), *w.placer, map, quiet),
               "Bins are reversed: p0 should be above p1");
  // An empty bin is enough, since only its box matters: y 40 to 60 reaches into A, which starts at
  // 50.
  auto over = w.bin({}, BBox(0, 40, 100, 60), "O");
  EXPECT_DEATH(Problem({A.get(), over.get()}, w.hg(), *w.placer, map, quiet),
               "bins w/ horizontal overlap");
}

// c50 belongs to neither bin, so it is the outside pin of the only net. At y 60 it is undecided in
// the default band and the net is dropped; with the band shrunk to the line at 50 it counts as
// part 0 and the net stays.
TEST(BinProblem, NewFuzzyBandOfATwoBinProblemFollowsTheMinimumCapacities) {
  Design d = grid(10, bintest::cells(51, 10));
  d.nets = {{{"c0"}, {"c50"}}};
  for (bool newFuzzy : {false, true}) {
    World w(d);
    w.placer->_params.splitterParams.newFuzzy = newFuzzy;
    std::vector<unsigned> a, b;
    for (unsigned i = 0; i < 50; ++i) (i < 25 ? a : b).push_back(w.id("c" + std::to_string(i)));
    auto A = w.bin(a, BBox(0, 50, 100, 100), "A");
    auto B = w.bin(b, BBox(0, 0, 100, 50), "B");
    w.own(*A);
    w.own(*B);
    // Between the default band (35 .. 65); on the new one (both at 50).
    w.placer->_placement[w.id("c50")] = Point(20, 60);
    Problem p({A.get(), B.get()}, w.hg(), *w.placer, w.placer->getCell2Bin(), Verbosity("0_0_0"));
    EXPECT_EQ(p.getHGraph().getNumEdges(), newFuzzy ? 1u : 0u) << newFuzzy;
  }
}

// The two portions are shares of the total cell area: 0.5 of 20 x 100 is 1000 for each part. Bins
// side by side give two columns, with the left bin as part 0.
TEST(BinProblem, PortionsOfATwoBinProblem) {
  World w(grid(10, bintest::cells(20, 10)));
  std::vector<unsigned> a, b;
  for (unsigned i = 0; i < 20; ++i) (i < 10 ? a : b).push_back(w.id("c" + std::to_string(i)));
  auto A = w.bin(a, BBox(0, 0, 50, 100), "A");
  auto B = w.bin(b, BBox(50, 0, 100, 100), "B");
  w.own(*A);
  w.own(*B);
  testing::internal::CaptureStdout();
  Problem p({A.get(), B.get()}, w.hg(), *w.placer, w.placer->getCell2Bin(),
            std::vector<double>{0.5, 0.5}, Verbosity("0_0_0"));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(p._numPartCols, 2);
  EXPECT_DOUBLE_EQ(p.target(0), 1000);
  EXPECT_DOUBLE_EQ(p.target(1), 1000);
  // The report is compared with its exact spacing and line breaks, so a change to the printed
  // layout has to be repeated here.
  EXPECT_NE(out.find("Repartitioning \n  P0 Capacity(S0)      5000\n"), std::string::npos);
  EXPECT_NE(out.find("  PartDims             0.5/0.5\n"), std::string::npos);
}

// With five cells one per side may be fixed, so c1 stays free although it is far below the cut at
// 50. A problem of size Small fixes none, even with the option on.
TEST(BinProblem, PreFixingFixesAtMostOneCellPerSideOfFive) {
  World w(grid(10, bintest::cells(5)), {"-noWtCut"});
  BrovaBin& root = w.root();
  const double ys[5] = {0, 10, 50, 90, 99};
  for (unsigned i = 0; i < 5; ++i)
    w.placer->_placement[w.id("c" + std::to_string(i))] = Point(5, ys[i]);
  w.placer->_params.prePartFix = true;
  auto p = build(w, root, hCut(root, 5, Medium));
  const Partitioning& f = p->getFixedConstr();
  auto maskOf = [&](unsigned i) { return f[p->localNodeOf(w.id("c" + std::to_string(i)))]; };
  EXPECT_EQ(maskOf(0), PartitionIds(2u));  // lowest: below the cut
  EXPECT_EQ(maskOf(1), PartitionIds(3u));  // K = 1
  EXPECT_EQ(maskOf(2), PartitionIds(3u));
  EXPECT_EQ(maskOf(3), PartitionIds(3u));
  EXPECT_EQ(maskOf(4), PartitionIds(1u));  // highest: above
  auto small = build(w, root, hCut(root, 5, Small));
  for (unsigned i = 2; i < 7; ++i) EXPECT_EQ(small->getFixedConstr()[i], PartitionIds(3u));
}

TEST(BinProblem, ABinCellOutsideTheNetlistIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  World w(grid(2, bintest::cells(2)), {"-noWtCut"});
  BrovaBin& root = w.root();
  // The id is past the last node of the netlist, so the constructor has to stop before using it as
  // an index.
  root._cellIds.push_back(w.hg().getNumNodes() + 3);
  // The message has to go to stderr, as EXPECT_DEATH does not match stdout, which build is
  // capturing at that point.
  EXPECT_DEATH(build(w, root, hCut(root, 1)), "is not in the netlist");
}

}  // namespace
