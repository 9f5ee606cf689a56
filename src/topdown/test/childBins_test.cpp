/*
 * Checks how a cut turns one bin into child bins, and how a partition is repaired to fit the cut.
 * A World holds the design and its placer, and HandSplit assigns the cells to the two parts by a
 * predicate, so the result doesn't depend on a partitioner. The tests then make the children and
 * look at rows, site offsets, areas, names and neighbour links. Those links run both ways, so a
 * split has to update the neighbours as well as the children. The last two tests call
 * repairPartition on a partitioning problem set up by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "binTestUtil.h"
#include "splitTestUtil.h"
#include "tdTestUtil.h"
#include "topdown/baseBinSplitter.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/partProbForBrova.h"

namespace {

using bintest::World;
using splittest::HandSplit;

// Joins the cells in a chain of two-pin nets, c0 to c1, c1 to c2 and so on. The bound is written
// as i + 1 < cells so that zero cells give no nets instead of an unsigned wrap.
tdtest::Design design(unsigned rows = 5, unsigned cells = 10) {
  tdtest::Design d;
  d.numRows = rows;
  d.nodes = bintest::cells(cells);
  for (unsigned i = 0; i + 1 < cells; ++i)
    d.nets.push_back({{"c" + std::to_string(i)}, {"c" + std::to_string(i + 1)}});
  return d;
}

bool has(const BrovaBin::BinList& l, const BrovaBin* b) {
  return std::find(l.begin(), l.end(), b) != l.end();
}

TEST(ChildBins, HorizontalCutMakesUpperThenLowerSiblings) {
  World w(design());
  BrovaBin& root = w.root();
  // The predicate picks part 0, which becomes the upper child. Cells c0 to c3 go there, and the
  // cut at y = 20 lies below row 2, so of five rows three go up and two stay below.
  HandSplit h(w, root, true, 20, 2, [&](unsigned c) { return c < w.id("c4"); });
  h.splitH(2);
  ASSERT_EQ(h.children.size(), 2u);
  BrovaBin& up = *h.children[0];
  BrovaBin& lo = *h.children[1];
  EXPECT_EQ(up._name, "BIN_H0");
  EXPECT_EQ(lo._name, "BIN_H1");
  EXPECT_EQ(up._coreRows.size(), 3u);
  EXPECT_EQ(lo._coreRows.size(), 2u);
  EXPECT_EQ(up._coreRows[0], root._coreRows[2]);
  EXPECT_EQ(up._cellIds.size() + lo._cellIds.size(), root._cellIds.size());
  EXPECT_EQ(up._cellIds.size(), 4u);
  EXPECT_DOUBLE_EQ(up._totalCellArea + lo._totalCellArea, root._totalCellArea);
  EXPECT_DOUBLE_EQ(up._capacity + lo._capacity, root._capacity);
  EXPECT_EQ(up._sibling, &lo);
  EXPECT_EQ(lo._sibling, &up);
  EXPECT_EQ(up._below, BrovaBin::BinList{&lo});
  EXPECT_EQ(lo._above, BrovaBin::BinList{&up});
  // A child may hold no more than the part's upper bound from the partitioning, nor more than its
  // own sites can take. The smaller of the two is the limit.
  EXPECT_EQ(up._cellAreaLimit, std::min(h.problem->maxCap(0), up._capacity));
  EXPECT_EQ(lo._cellAreaLimit, std::min(h.problem->maxCap(1), lo._capacity));
}

// With every cell in part 1, no upper child is made. The lower one keeps the name and the two rows
// it would have had beside a sibling, and inherits the neighbour above the parent.
TEST(ChildBins, OnePartEmptyMakesOneChildWithTheOpenSide) {
  World w(design());
  BrovaBin& root = w.root();
  auto above = w.bin({}, BBox(0, 40, 100, 50), "A");
  root._above = {above.get()};
  HandSplit h(w, root, true, 20, 2, [](unsigned) { return false; });
  h.splitH(2);
  ASSERT_EQ(h.children.size(), 1u);
  BrovaBin& lo = *h.children[0];
  EXPECT_EQ(lo._name, "BIN_H1");
  EXPECT_EQ(lo._coreRows.size(), 2u);
  EXPECT_EQ(lo._above, BrovaBin::BinList{above.get()});
  // The neighbour's own list has to change too, or it would still lead to the bin that was split.
  EXPECT_TRUE(has(above->_below, &lo));
  EXPECT_EQ(lo._sibling, &lo);  // a bin without a sibling is its own
}

TEST(ChildBins, SideNeighbourAcrossTheCutTouchesBothChildren) {
  World w(design());
  auto left = w.bin({}, BBox(0, 0, 50, 50), "L");
  std::vector<unsigned> cells;
  for (unsigned i = 0; i < 10; ++i) cells.push_back(w.id("c" + std::to_string(i)));
  auto right = w.bin(cells, BBox(50, 0, 100, 50), "R");
  w.ownAll(*right);
  // The neighbours are linked by hand in both directions, as the split reads one side and must
  // correct the other.
  right->_left = {left.get()};
  left->_right = {right.get()};
  HandSplit h(w, *right, true, 20, 2, [&](unsigned c) { return c % 2 == 0; });
  h.splitH(2);
  ASSERT_EQ(h.children.size(), 2u);
  EXPECT_EQ(h.children[0]->_left, BrovaBin::BinList{left.get()});
  EXPECT_EQ(h.children[1]->_left, BrovaBin::BinList{left.get()});
  EXPECT_EQ(left->_right.size(), 2u);
  // The split bin must leave the list when its two children enter it.
  EXPECT_FALSE(has(left->_right, right.get()));
  EXPECT_TRUE(has(left->_right, h.children[0].get()));
  EXPECT_TRUE(has(left->_right, h.children[1].get()));
}

TEST(ChildBins, VerticalCutRoundsHalfSitesToEven) {
  // A cut in the middle of a site goes to the even site number: 2.5 becomes 2 and 3.5 becomes 4.
  // End offsets are inclusive, so the left child ends one site before the right one starts, at 1
  // and 2 or at 3 and 4.
  const struct {
    double x;
    unsigned leftEnd, rightStart;
  } cases[] = {{2.5, 1, 2}, {3.5, 3, 4}, {40, 39, 40}};
  for (const auto& c : cases) {
    World w(design(2));
    BrovaBin& root = w.root();
    // A vertical cut has no split row, and UINT_MAX is passed in its place.
    HandSplit h(w, root, false, c.x, UINT_MAX, [&](unsigned id) { return id == w.id("c0"); });
    h.splitV(c.x);
    ASSERT_EQ(h.children.size(), 2u);
    const BrovaBin& l = *h.children[0];
    const BrovaBin& r = *h.children[1];
    EXPECT_EQ(l._name, "BIN_V0");
    EXPECT_EQ(r._name, "BIN_V1");
    ASSERT_EQ(l._endOffsets.size(), 2u);
    EXPECT_EQ(l._endOffsets[0], BinRowOffset(0, c.leftEnd)) << c.x;
    EXPECT_EQ(r._startOffsets[1], BinRowOffset(0, c.rightStart)) << c.x;
    EXPECT_EQ(l._numSites + r._numSites, root._numSites);
    EXPECT_EQ(l._right, BrovaBin::BinList{const_cast<BrovaBin*>(&r)});
    EXPECT_EQ(r._sibling, &l);
  }
}

TEST(ChildBins, VerticalCutInAGapAndPastTheRowEnd) {
  // The obstacle covers x from 48 to 52 in the lowest row and splits it into two sub-rows. The cut
  // at 50 falls into the gap, so the left child ends at the last site of the first sub-row, 47,
  // and the right one starts at site 0 of the second. No site is lost or counted twice.
  World w(design(2), {}, {BBox(48, 0, 52, 10)});
  BrovaBin& root = w.root();
  {
    HandSplit h(w, root, false, 50, UINT_MAX, [&](unsigned id) { return id == w.id("c0"); });
    h.splitV(50);
    ASSERT_EQ(h.children.size(), 2u);
    const BrovaBin& l = *h.children[0];
    const BrovaBin& r = *h.children[1];
    // Row 0 has sub-rows [0, 48] and [52, 100].
    EXPECT_EQ(l._endOffsets[0], BinRowOffset(0, 47));
    EXPECT_EQ(r._startOffsets[0], BinRowOffset(1, 0));
    EXPECT_EQ(l._numSites + r._numSites, root._numSites);
  }
}

TEST(ChildBins, NamesChainThroughTwoCuts) {
  World w(design());
  BrovaBin& root = w.root();
  HandSplit h(w, root, true, 20, 2, [&](unsigned c) { return c < w.id("c4"); });
  h.splitH(2);
  BrovaBin& up = *h.children[0];
  // The upper child must own its cells before it can be split in turn.
  w.ownAll(up);
  HandSplit v(w, up, false, 50, UINT_MAX, [&](unsigned c) { return c < w.id("c2"); });
  v.splitV(50);
  ASSERT_EQ(v.children.size(), 2u);
  EXPECT_EQ(v.children[0]->_name, "BIN_H0_V0");
  EXPECT_EQ(v.children[1]->_name, "BIN_H0_V1");
  // The lower sibling now borders both halves.
  BrovaBin& lo = *h.children[1];
  // The second cut also reaches a bin it doesn't divide: the lower sibling swaps its one neighbour
  // above for the two halves.
  EXPECT_EQ(lo._above.size(), 2u);
  EXPECT_FALSE(has(lo._above, &up));
}

TEST(ChildBins, ChosenRowFromThePartAreas) {
  World w(design(7));
  BrovaBin& root = w.root();
  // All cells above: part 1 gets one third of the rows.
  HandSplit h(w, root, true, 30, 3, [](unsigned) { return true; });
  testing::internal::CaptureStdout();
  // The splitter chooses the row itself here, unlike splitH(2) in the earlier tests. A third of
  // seven rows comes to two whole rows for part 1, which leaves five for the only child.
  h.splitter->createHSplitBins(*h.problem);
  testing::internal::GetCapturedStdout();
  h.takeChildren();
  ASSERT_EQ(h.children.size(), 1u);
  EXPECT_EQ(h.children[0]->_coreRows.size(), 5u);
}

// A partition whose part areas fit a cut the splitter moved, but not the
// bounds of the cut the problem was made for: the repair keeps it, with
// bounds around the final cut's targets. With the cut unmoved the repair
// still moves cells. 12 rows of 100 sites, 360 cells of 2 x 10: 60 % full,
// a constant tolerance of 10 %.
TEST(ChildBins, RepairJudgesThePartitionByTheFinalCut) {
  struct Case {
    const char* name;
    bool horizontal;
    double cut, movedCut;  // row (horizontal) or x
    unsigned cellsInPart0;
    double part0Share;  // of the site area at the moved cut
  };
  // The areas are chosen to match the moved cut exactly. At row 4, eight of the twelve rows lie
  // above, and 240 cells of area 20 make 4800, which is 8/12 of 7200. At x = 60 the 216 cells make
  // 4320, or 0.6 of it. Both exceed the 3960 allowed for a cut in the middle.
  const Case cases[] = {{"horizontal", true, 6, 4, 240, 8.0 / 12},
                        {"vertical", false, 50, 60, 216, 0.6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tdtest::Design d = design(12, 360);
    for (tdtest::Node& n : d.nodes) n.w = 2;
    for (bool moved : {true, false}) {
      SCOPED_TRACE(moved ? "cut moved" : "cut kept");
      World w(d, {"-constTol", "10"});
      BrovaBin& root = w.root();
      BaseBinSplitter splitter(root, *w.placer, w.placer->getParams().splitterParams);
      const unsigned row = c.horizontal ? unsigned(c.cut) : UINT_MAX;
      const double point = c.horizontal ? 10 * c.cut : c.cut;
      testing::internal::CaptureStdout();
      PartitioningProblemForBrova p(root, *w.placer, splitter, c.horizontal, Large, false, point,
                                    false, row, root._capacity / 2, Verbosity("0_0_0"), false);
      testing::internal::GetCapturedStdout();
      Partitioning& s = p.getSolnBuffers()[0];
      // Parts are written as bit sets: 1 puts a cell in part 0 and 2 puts it in part 1.
      for (unsigned cell : root._cellIds)
        s[p.localNodeOf(cell)] =
            PartitionIds(cell < w.id("c" + std::to_string(c.cellsInPart0)) ? 1u : 2u);
      p.setBestSolnNum(0);
      const double area0 = 20.0 * c.cellsInPart0;
      ASSERT_GT(area0, p.maxCap(0)) << "outside the first cut's bounds";
      if (moved) {
        // The row and the coordinate describe the same cut and have to move together: row 4 lies
        // at y = 40.
        if (c.horizontal) p._splitRow = unsigned(c.movedCut);
        p._splitPoint = c.horizontal ? 10 * c.movedCut : c.movedCut;
      }
      // A copy is needed because the repair changes the solution buffer in place, and s refers to
      // that buffer.
      const Partitioning before = s;
      testing::internal::CaptureStderr();
      splitter.repairPartition(p);
      const std::string err = testing::internal::GetCapturedStderr();
      unsigned changed = 0;
      for (unsigned i = 0; i < s.size(); ++i) changed += s[i] != before[i];
      if (moved) {
        EXPECT_EQ(changed, 0u);
        EXPECT_EQ(err.find("outside the bounds"), std::string::npos) << err;
        EXPECT_NEAR(p.target(0), c.part0Share * 7200, 1e-6);
        EXPECT_NEAR(p.target(1), (1 - c.part0Share) * 7200, 1e-6);
        EXPECT_LE(area0, p.maxCap(0));
        EXPECT_LE(p.minCap(0), area0);
      } else {
        EXPECT_GT(changed, 0u);
        EXPECT_NEAR(p.maxCap(0), 0.55 * 7200, 1e-6);
      }
    }
  }
}

// A partition the repair leaves off its bounds counts for the run's report
// only when it misses them by more than the smallest cell that could still
// cross the cut towards them. 361 cells of 2 x 10 over 12 rows, a window of
// 0.1 % around the halves (3610): cells of 20 end 10 off it, the closest
// whole cells come; the same cells fixed where they lie stay 3610 off.
TEST(ChildBins, RepairCountsOnlyMissesBeyondACell) {
  struct Case {
    const char* name;
    bool fixedInPart0;
    unsigned counted;
    double excess;
  };
  // All 361 cells start in part 0, an area of 7220 against an upper bound of 3613.61, so fixed
  // cells stay 3606.39 over. Free cells can move until the parts hold 181 and 180. That is 3620,
  // about 6.39 over the bound and less than one cell of 20, so it isn't counted.
  const Case cases[] = {{"cells free", false, 0, 0.0}, {"cells fixed", true, 1, 3606.39}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tdtest::Design d = design(12, 361);
    for (tdtest::Node& n : d.nodes) n.w = 2;
    // The least tolerance has to be lowered too: its default of 5 would be larger than 0.1, which
    // is a fatal error.
    World w(d, {"-constTol", "0.1", "-minTol", "0"});
    BrovaBin& root = w.root();
    BaseBinSplitter splitter(root, *w.placer, w.placer->getParams().splitterParams);
    testing::internal::CaptureStdout();
    PartitioningProblemForBrova p(root, *w.placer, splitter, true, Large, false, 60, false, 6,
                                  root._capacity / 2, Verbosity("0_0_0"), false);
    testing::internal::GetCapturedStdout();
    // Twice 0.1 % of 3610 is 7.22. The window is narrower than one cell, so an exact fit is out of
    // reach.
    ASSERT_NEAR(p.maxCap(0) - p.minCap(0), 7.22, 1e-6);
    Partitioning& s = p.getSolnBuffers()[0];
    for (unsigned cell : root._cellIds) {
      const unsigned node = p.localNodeOf(cell);
      s[node] = PartitionIds(1u);
      if (c.fixedInPart0) p.getFixedConstr()[node] = PartitionIds(1u);
    }
    p.setBestSolnNum(0);
    testing::internal::CaptureStderr();
    splitter.repairPartition(p);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");  // a quiet run reports at its end only
    EXPECT_EQ(w.placer->_unmetPartBounds, c.counted);
    EXPECT_NEAR(w.placer->_worstPartBoundExcess, c.excess, 0.01);
  }
}

}  // namespace
