/*
 * Checks the bounds the placer puts on a net's bounding box while its cells are known only by bin,
 * the wirelength totals built from them, and the search for the nearest bin able to take a cell.
 * The fixture loads a four-cell, one-terminal design, and its bin() helper makes bins with a
 * chosen box and points the cells at them. A pin is located by its bin's box, or by its own point
 * once it is placed. Tests write the placer's internal tables directly to set up each situation.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <memory>
#include <string>

#include "HGraph/hgWDims.h"
#include "tdTestUtil.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

namespace {

struct BoundsFixture : testing::Test {
  void SetUp() override {
    tdtest::Design d;
    d.nodes = {{"a0", 2, 10},
               {"a1", 3, 10},
               {"a2", 4, 10},
               {"a3", 5, 10},
               {"p0", 2, 2, true, -10, 0, true}};
    d.nets = {{{"a0"}, {"a1"}, {"p0"}}, {{"a0"}, {"a2"}}, {{"a3"}, {"a1"}}};
    rbp = tdtest::load(d.write(dir));
    // Swallows whatever the constructor prints; the captured text is discarded.
    testing::internal::CaptureStdout();
    placer =
        std::make_unique<BrovaPlacer>(*rbp, tdtest::quiet(), nullptr, BrovaPlacer::SetupOnly{});
    testing::internal::GetCapturedStdout();
  }
  unsigned id(const std::string& n) const { return tdtest::nodeIndex(*rbp, n); }
  // Makes a bin from the root bin's rows and offsets, then overrides its box. The cell table
  // receives a raw pointer, so the caller must keep the returned bin alive for as long as the
  // placer may look up those cells.
  std::unique_ptr<BrovaBin> bin(const std::vector<std::string>& names, const BBox& box) {
    std::vector<unsigned> cells;
    for (const auto& n : names) cells.push_back(id(n));
    const BrovaBin& root = *placer->_layerBins[0][0];
    auto b = std::make_unique<BrovaBin>(
        cells, placer->getHGraph(), root._coreRows.begin(), root._coreRows.end(),
        root._startOffsets, root._endOffsets, BrovaBin::BinList{}, BrovaBin::BinList{},
        BrovaBin::BinList{}, BrovaBin::BinList{}, placer.get(), "b");
    b->_bbox = box;
    for (unsigned c : cells) placer->_cell2Bin[c] = b.get();
    return b;
  }
  zovtest::ScratchDir dir;
  std::unique_ptr<RBPlacement> rbp;
  // Declared after rbp, which it is built on, so that it is destroyed first.
  std::unique_ptr<BrovaPlacer> placer;
};

TEST_F(BoundsFixture, UpperAndLowerBounds) {
  auto b1 = bin({"a0", "a2"}, BBox(0, 0, 10, 10));
  auto b2 = bin({"a1"}, BBox(50, 20, 60, 30));
  // Takes a3 out of any bin and gives it a fixed location, so its bounds come from the single
  // point (70, 5).
  placer->_cell2Bin[id("a3")] = nullptr;
  placer->_placed[id("a3")] = true;
  placer->_placement[id("a3")] = Point(70, 5);
  // The upper bound is the union of the pin regions: the terminal at (-10, 0), a0's bin and a1's
  // bin.
  const BBox up = placer->evalNetUpperBoundBB(0);
  EXPECT_EQ(up, BBox(-10, 0, 60, 30));
  // The lower bound runs from the smallest upper edge to the largest lower edge. In x the upper
  // edges are 10, 60 and -10 and the lower edges 0, 50 and -10, giving -10 to 50.
  EXPECT_EQ(placer->evalNetLowerBoundBB(0), BBox(-10, 0, 50, 20));
  // Both pins in one bin: overlapping in both axes.
  EXPECT_EQ(placer->evalNetLowerBoundBB(1), BBox(-DBL_MAX, -DBL_MAX, DBL_MAX, DBL_MAX));
  EXPECT_EQ(placer->evalNetUpperBoundBB(1), BBox(0, 0, 10, 10));
  EXPECT_EQ(placer->evalNetLowerBoundBB(2), BBox(60, 5, 70, 20));
  placer->updateNetUpperAndLowerBounds();
  ASSERT_EQ(placer->_netUpperBounds.size(), 3u);
  EXPECT_DOUBLE_EQ(placer->getWorstCaseHPWL(), (70 + 30) + (10 + 10) + (20 + 25));
  // Net 1 overlaps in both axes and counts nothing.
  EXPECT_DOUBLE_EQ(placer->getBestCaseHPWL(), (60 + 20) + (10 + 15));
  // A net overlapping in one axis only is left out too.
  placer->_netLowerBounds[2] = BBox(60, -DBL_MAX, 70, DBL_MAX);
  // The infinite y range drops net 2 entirely, including its finite x span of 10, so only net 0's
  // 80 remains.
  EXPECT_DOUBLE_EQ(placer->getBestCaseHPWL(), 60 + 20);
}

TEST_F(BoundsFixture, UpperBoundWithoutKnownPinsIsTheLayout) {
  // With neither pin of net 1 in a bin or placed, there is no region to join and the bound falls
  // back to the whole layout.
  for (unsigned c : {id("a0"), id("a2")}) placer->_cell2Bin[c] = nullptr;
  EXPECT_EQ(placer->evalNetUpperBoundBB(1), rbp->getBBox(true));
}

TEST_F(BoundsFixture, LowerBoundOfAnUnknownCellIsFatal) {
  // Reruns the test binary for the death check instead of continuing in a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  placer->_cell2Bin[id("a2")] = nullptr;
  EXPECT_DEATH(placer->evalNetLowerBoundBB(1), "Where is this cell\\?");
}

// A bin qualifies if the area fits its free space, or if giving up one cell lighter than the
// incoming area frees enough. The chosen cell comes back through the pointer, with UINT_MAX
// meaning none is needed.
TEST_F(BoundsFixture, NearestBinThatTakesTheCell) {
  auto query = bin({}, BBox(0, 0, 10, 10));    // centre (5, 5)
  auto full = bin({}, BBox(0, 10, 10, 20));    // distance 10, no room
  auto roomy = bin({}, BBox(20, 0, 30, 10));   // distance 20
  auto nearer = bin({}, BBox(10, 0, 20, 10));  // distance 10
  auto tied = bin({}, BBox(-10, 0, 0, 10));    // distance 10 too
  full->_capacity = 100;
  full->_totalCellArea = 100;
  roomy->_capacity = 100;
  roomy->_totalCellArea = 0;
  nearer->_capacity = 100;
  nearer->_totalCellArea = 95;                        // 5 free
  nearer->_cellIds = {id("a0"), id("a1"), id("a2")};  // weights 20, 30, 40
  tied->_capacity = 100;
  tied->_totalCellArea = 70;
  unsigned cell = 0;
  double dist = 0;
  // Room for 26: the far bin, or the near one giving up a cell of 21..25 (none).
  BrovaBin* got =
      placer->findNearestBin({full.get(), roomy.get(), nearer.get()}, *query, 26, &cell, &dist);
  EXPECT_EQ(got, roomy.get());
  EXPECT_EQ(cell, UINT_MAX);
  EXPECT_EQ(dist, 20.0);
  // 35 needs 30 freed in the near bin: a1 (30) qualifies, a2 (40) does not.
  got = placer->findNearestBin({nullptr, nearer.get(), roomy.get()}, *query, 35, &cell, &dist);
  EXPECT_EQ(got, nearer.get());
  EXPECT_EQ(cell, id("a1"));
  EXPECT_EQ(dist, 10.0);
  // An entry at the same distance replaces the best.
  got = placer->findNearestBin({nearer.get(), tied.get()}, *query, 4, &cell, &dist);
  EXPECT_EQ(got, tied.get());
  EXPECT_EQ(cell, UINT_MAX);
  // No room and no cells to give up, so nothing qualifies and the distance stays at DBL_MAX.
  got = placer->findNearestBin({full.get()}, *query, 1, &cell, &dist);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(dist, DBL_MAX);
  // Distance is measured between centres, (5, 5) and (25, 5), not between the facing edges, which
  // are 10 apart.
  EXPECT_EQ(calcDistance(*query, *roomy), 20.0);
}

}  // namespace
