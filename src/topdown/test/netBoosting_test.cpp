/*
 * Exercises net boosting in the placer: which axis a bin is compared on, which nets gain weight
 * from it, and whether two ways of refreshing the net boxes agree; the squared wire cost is
 * checked as well. Each test loads a small design into a World, and the boosting tests then
 * install bins and call the placer directly. boost() fills the vector of net boxes that
 * boostNets() reads, so it must run first, whereas boostBin() takes the bin and does its own
 * refresh. Boosting changes edge weights in the World's hypergraph, so runs being compared need a
 * World each.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "HGraph/hgWDims.h"
#include "passTestUtil.h"

namespace {

struct ProbeCase {
  const char* what;
  unsigned numCells;
  BBox box;
  unsigned expected;
};

TEST(NetBoosting, ProbeChoosesTheAxisOfTheExpectedCut) {
  // Expected values: 0 selects no axis, 1 compares y and 2 compares x. The last two rows sit on
  // either side of the 2H > W test: with H = 50, a width of 100 gives 100 > 100, which is false,
  // so x is compared; a width of 90 makes it true and y is compared.
  const ProbeCase cases[] = {
      {"one cell", 1, BBox(0, 0, 100, 50), 0},
      {"one row, fewer cells than the small-place threshold", 6, BBox(0, 0, 100, 10), 0},
      {"one row taller than wide: horizontal cut expected, x compared", 7, BBox(0, 0, 8, 10), 2},
      {"tall bin of several rows", 7, BBox(0, 0, 20, 50), 1},
      {"wide bin", 7, BBox(0, 0, 100, 50), 2},
      {"few cells per row, 2H > W", 7, BBox(0, 0, 90, 50), 1},
  };
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.what);
    bintest::World w(tdtest::Design{bintest::cells(c.numCells), {}});
    passtest::BinSpec spec{{}, c.box};
    for (unsigned i = 0; i < c.numCells; ++i) spec.cells.push_back("c" + std::to_string(i));
    auto bins = passtest::install(w, {spec});
    EXPECT_EQ(w.placer->probeBin(*bins[0]), c.expected);
  }
}

// A tall bin (y compared) with c0 at its centre y = 25 and terminals around.
tdtest::Design boostDesign() {
  tdtest::Design d;
  d.nodes = bintest::cells(2);
  d.nodes.push_back({"hi", 1, 1, true, 10, 40, true});
  d.nodes.push_back({"lo", 1, 1, true, 10, 10, true});
  d.nodes.push_back({"mid", 1, 1, true, 10, 25, true});
  d.nets = {{{"c0"}, {"hi"}},           // c0 at the low end: boosted
            {{"c0"}, {"lo"}},           // c0 at the high end: boosted
            {{"lo"}, {"c0"}, {"hi"}},   // c0 inside the span: not boosted
            {{"c0"}, {"mid"}},          // flat span: not boosted
            {{"c0"}, {"c1"}, {"hi"}}};  // c0 and c1 both at the low end: once
  return d;
}

TEST(NetBoosting, BoostsNetsWhoseSpanEndsAtACellOnce) {
  bintest::World w(boostDesign(), {"-boost"});
  auto bins = passtest::install(w, {{{"c0", "c1"}, BBox(0, 0, 20, 50)}});
  BrovaPlacer& pl = *w.placer;
  std::vector<BBox> boxes;
  // Fills one box per net from the current locations. It runs before the capture starts, so the
  // exact match below sees only what boostNets prints.
  pl.boost(boxes);
  testing::internal::CaptureStdout();
  pl.boostNets(*bins[0], boxes);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "BOOSTED 3 nets\n");
  std::vector<double> weights;
  for (const HGFEdge* e : w.hg().edges()) weights.push_back(e->getWeight());
  // Weights follow net order. The last net has two cells at its low end, yet its weight goes from
  // 1 to 2 and not to 4, because a net is boosted once per call and not once per cell.
  EXPECT_EQ(weights, (std::vector<double>{2, 2, 1, 1, 2}));
  // Boosted nets are skipped from now on.
  testing::internal::CaptureStdout();
  pl.boostNets(*bins[0], boxes);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "BOOSTED 0 nets\n");
}

// Same geometry as the previous test, where three nets qualified. With a factor of 1 a net of
// weight 1 already has the weight boosting would give it, so the count stays at zero.
TEST(NetBoosting, FactorOneSkipsNetsOfWeightOne) {
  bintest::World w(boostDesign(), {"-boost", "-boostFactor", "1"});
  auto bins = passtest::install(w, {{{"c0", "c1"}, BBox(0, 0, 20, 50)}});
  std::vector<BBox> boxes;
  testing::internal::CaptureStdout();
  w.placer->boostBin(*bins[0], boxes);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "BOOSTED 0 nets\n");
}

TEST(NetBoosting, SquareCostSumsSquaredSpans) {
  tdtest::Design d;
  d.nodes = bintest::cells(3);
  d.nets = {{{"c0"}, {"c1"}}, {{"c1"}, {"c2"}}};
  bintest::World w(d);
  BrovaPlacer& pl = *w.placer;
  pl._placement[w.id("c0")] = Point(0, 0);
  pl._placement[w.id("c1")] = Point(3, 4);
  pl._placement[w.id("c2")] = Point(3, 14);
  // Net 0 spans 3 by 4 and adds 9 + 16; net 1 has zero width and height 10, adding 100. Width and
  // height are squared separately, then summed.
  EXPECT_DOUBLE_EQ(pl.squareCost(), 9 + 16 + 100);
}

// k distinct nodes of c0..c39 and t0..t5.
std::vector<tdtest::Pin> randomNet(std::mt19937& gen, unsigned k) {
  std::vector<unsigned> nodes;
  // Draws until k different indices are found, so k must not exceed 46 or the loop would never
  // end; the caller asks for 2 to 5.
  while (nodes.size() < k) {
    const unsigned v = gen() % 46;
    if (std::find(nodes.begin(), nodes.end(), v) == nodes.end()) nodes.push_back(v);
  }
  std::vector<tdtest::Pin> pins;
  // Indices 0 to 39 name cells and 40 to 45 name terminals, so 42 becomes t2.
  for (unsigned v : nodes)
    pins.push_back({v < 40 ? "c" + std::to_string(v) : "t" + std::to_string(v - 40)});
  return pins;
}

// boostBin refreshes only the boxes of the bin's nets; weights and locations
// must come out as with every box recomputed before each bin.
TEST(NetBoosting, BinBoxesGiveTheSameBoostsAsAllBoxes) {
  std::mt19937 gen(19);
  for (int round = 0; round < 5; ++round) {
    tdtest::Design d;
    d.nodes = bintest::cells(40);
    for (int t = 0; t < 6; ++t)
      d.nodes.push_back(
          {"t" + std::to_string(t), 1, 1, true, double(gen() % 100), double(gen() % 50), true});
    for (int n = 0; n < 60; ++n) {
      d.nets.push_back(randomNet(gen, 2 + gen() % 4));
    }
    // Both worlds load the same design, but each has its own weights, so boosting in one cannot
    // influence the other.
    bintest::World a(d, {"-boost"}), b(d, {"-boost"});
    std::vector<passtest::BinSpec> specs(4);
    const BBox boxes[4] = {BBox(0, 0, 50, 20), BBox(50, 0, 100, 20), BBox(0, 20, 50, 50),
                           BBox(50, 20, 100, 50)};
    for (int i = 0; i < 4; ++i) specs[i].box = boxes[i];
    for (int c = 0; c < 40; ++c) specs[gen() % 4].cells.push_back("c" + std::to_string(c));
    auto binsA = passtest::install(a, specs);
    auto binsB = passtest::install(b, specs);
    for (unsigned c = 0; c < 46; ++c) {
      // The point is drawn once and stored in both worlds; separate draws would give them
      // different spans and make the weights incomparable.
      const Point p(double(gen() % 100), double(gen() % 50));
      a.placer->_placement[c] = b.placer->_placement[c] = p;
    }
    std::vector<BBox> boxesA, boxesB;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 4; ++i) {
      // World a recomputes every box before each bin, while world b passes the same vector from
      // bin to bin and relies on boostBin to refresh what that bin needs.
      a.placer->boost(boxesA);
      a.placer->boostNets(*binsA[i], boxesA);
      b.placer->boostBin(*binsB[i], boxesB);
      // Comparing after each bin, not just at the end, ties a mismatch to the bin that caused it.
      // It matters because boosted nets are skipped by later bins.
      for (unsigned e = 0; e < a.hg().getNumEdges(); ++e)
        ASSERT_EQ(a.hg().getEdgeByIdx(e).getWeight(), b.hg().getEdgeByIdx(e).getWeight());
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("BOOSTED"), std::string::npos);
  }
}

}  // namespace
