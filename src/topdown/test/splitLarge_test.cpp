// The splitters of large bins on random bins of a generated design, and
// their fixed cuts and reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "Constraints/regionConstr.h"
#include "RBPlace/rbRows.h"
#include "binTestUtil.h"
#include "congestion/ISPD04CongMap.h"
#include "splitTestUtil.h"
#include "tdTestUtil.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/laSplitter.h"
#include "topdown/splitLargeH.h"
#include "topdown/splitLargeV.h"
#include "topdown/splitSmallH.h"
#include "topdown/splitSmallV.h"

namespace {

using bintest::World;

using splittest::generated;
using splittest::kRows;
using splittest::kSites;
using splittest::Owned;
using splittest::take;

// Neighbour lists hold plain pointers, so a bin counts as listed only if this very object is in
// the list. A bin with equal contents would not match.
bool listed(const BrovaBin::BinList& l, const BrovaBin* b) {
  return std::find(l.begin(), l.end(), b) != l.end();
}

// The properties every split keeps.
void checkSplit(const BrovaBin& parent, const Owned& kids, bool horizontal,
                const std::string& out) {
  // One child is a legal result, for example when all cells end up on one side, and then the
  // pairwise checks below are skipped. A failed ASSERT here leaves only checkSplit, and the
  // calling test goes on.
  ASSERT_GE(kids.size(), 1u);
  // With a multiset, a cell that lands in both children or is listed twice fails the comparison
  // just as a lost one does.
  std::multiset<unsigned> got;
  double area = 0, cap = 0;
  for (const auto& k : kids) {
    got.insert(k->_cellIds.begin(), k->_cellIds.end());
    area += k->_totalCellArea;
    cap += k->_capacity;
  }
  EXPECT_EQ(got, std::multiset<unsigned>(parent._cellIds.begin(), parent._cellIds.end()));
  // The area is a sum of doubles added in another order than in the parent, hence the tolerant
  // comparison instead of an exact one.
  EXPECT_TRUE(equalDouble(area, parent._totalCellArea)) << area << " " << parent._totalCellArea;
  if (kids.size() == 2) {
    EXPECT_TRUE(equalDouble(cap, parent._capacity)) << cap << " " << parent._capacity;
    // The order of the children is fixed: after a horizontal cut kids[0] is the upper bin and
    // kids[1] the lower, after a vertical cut kids[0] is the left and kids[1] the right. The
    // neighbour checks below and several tests rely on it.
    const BrovaBin& a = *kids[0];
    const BrovaBin& b = *kids[1];
    EXPECT_EQ(a._sibling, &b);
    if (horizontal) {
      // The cut lies on a row's y strictly inside the parent.
      const double y = a._bbox.yMin;
      EXPECT_GT(y, parent._bbox.yMin);
      EXPECT_LT(y, parent._bbox.yMax);
      // A horizontal cut gives each core row whole to one child, so the row counts add up. The
      // upper child's first row is its lowest one and has to start exactly at the cut.
      EXPECT_EQ(a._coreRows.size() + b._coreRows.size(), parent._coreRows.size());
      EXPECT_EQ(a._coreRows.front()->getY(), y);
      EXPECT_TRUE(listed(a._below, &b) && listed(b._above, &a));
    } else {
      EXPECT_TRUE(listed(a._right, &b) && listed(b._left, &a));
      // A vertical cut runs through the rows, so both children can hold parts of the same row.
      // Here the sites are shared out, and their counts are what must add up.
      EXPECT_EQ(a._numSites + b._numSites, parent._numSites);
    }
  }
  if (kids.size() == 2 && !horizontal) {
    // The cut lies strictly inside the parent, the left child left of it.
    EXPECT_LE(kids[0]->_bbox.xMax, kids[1]->_bbox.xMin);
    EXPECT_GT(kids[1]->_bbox.xMin, parent._bbox.xMin);
    EXPECT_LT(kids[0]->_bbox.xMax, parent._bbox.xMax);
  }
  // Every neighbour lists the child back.
  for (const auto& k : kids) {
    // This covers the sibling as well as the bins around the parent. A neighbour that still listed
    // the parent instead of the child would keep a pointer to a bin that the split has replaced.
    for (const BrovaBin* n : k->_above) EXPECT_TRUE(listed(n->_below, k.get())) << k->_name;
    for (const BrovaBin* n : k->_below) EXPECT_TRUE(listed(n->_above, k.get())) << k->_name;
    for (const BrovaBin* n : k->_left) EXPECT_TRUE(listed(n->_right, k.get())) << k->_name;
    for (const BrovaBin* n : k->_right) EXPECT_TRUE(listed(n->_left, k.get())) << k->_name;
  }
  // Offsets name real sites.
  for (const auto& k : kids)
    for (unsigned i = 0; i < k->_coreRows.size(); ++i) {
      const RBPCoreRow& r = *k->_coreRows[i];
      // An offset is a pair of a subrow index and a site within that subrow. The index is asserted
      // first because the check on the end offset uses it to look up the subrow. The end site may
      // equal the subrow's number of sites.
      ASSERT_LT(k->_startOffsets[i].first, r.getNumSubRows());
      ASSERT_LT(k->_endOffsets[i].first, r.getNumSubRows());
      EXPECT_LE(k->_endOffsets[i].second, r._subRows[k->_endOffsets[i].first].getNumSites());
    }
  // Callers that don't care about this message pass an empty string, which makes the check pass.
  EXPECT_EQ(out.find("outside the bounds"), std::string::npos) << out;
}

// Returns the number of horizontal cuts checked.
template <class Splitter>
unsigned splitRandomBins(unsigned numCells, unsigned seed, bool horizontal, unsigned trials,
                         unsigned maxCells = UINT_MAX) {
  // Each trial draws a box and a subset of the cells, builds a bin from them, registers it, splits
  // it and hands the children to checkSplit. All draws come from generators with fixed seeds, so a
  // failing trial can be repeated.
  unsigned numHorizontal = 0;
  const tdtest::Design d = generated(numCells, seed);
  World w(d, {}, {BBox(30, 20, 45, 40), BBox(80, 60, 95, 70)});
  std::mt19937 rng(seed + 1);
  std::vector<unsigned> movable = w.root()._cellIds;
  // The ranges leave room for the second corner: with xa at most kSites - 40, xa + 30 is still
  // inside the core, and with ya at most kRows - 3 so is ya + 2. Each bin is thus at least 30 wide
  // and two rows high, and a horizontal cut needs those two rows.
  std::uniform_int_distribution<unsigned> x0(0, kSites - 40), row0(0, kRows - 3);
  for (unsigned t = 0; t < trials; ++t) {
    const unsigned xa = x0(rng), ya = row0(rng);
    const unsigned xb = std::uniform_int_distribution<unsigned>(xa + 30, kSites)(rng);
    const unsigned yb = std::uniform_int_distribution<unsigned>(ya + 2, kRows)(rng);
    std::vector<unsigned> cells;
    // A value of 1 keeps all cells, 2 about half of them and 3 about a third, so that sparse and
    // crowded bins both occur.
    const unsigned keep = 1 + rng() % 3;
    for (unsigned c : movable)
      if (rng() % keep == 0) cells.push_back(c);
    // The limit shrinks with the trial: for maxCells = 120, trial 0 cuts the list to 120 cells and
    // trial 9 to 57. The subtraction is unsigned, so t * 7 must not exceed maxCells. With the
    // default UINT_MAX the list is left alone.
    if (cells.size() > maxCells) cells.resize(std::max(2u, maxCells - t * 7));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto bin = w.bin(cells, BBox(xa, 10.0 * ya, xb, 10.0 * yb), "R");
    // The cells must be registered with the new bin before the splitter runs, because until then
    // the placer's map still assigns them to the root.
    w.ownAll(*bin);
    // The children are declared outside the block so that they outlive the splitter. Anything it
    // prints while being destroyed is still captured, since the capture ends only after the block.
    Owned kids;
    {
      Splitter s(*bin, *w.placer, w.placer->getParams().splitterParams, nullptr, false, 0.0);
      kids = take(s);
    }
    const std::string out =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    SCOPED_TRACE(std::to_string(t) + " " + std::to_string(cells.size()));
    // The look-ahead splitter chooses the direction itself.
    if constexpr (std::is_base_of_v<LookAheadSplitter, Splitter>)
      horizontal = splitHorizontally(*bin);
    // For the look-ahead splitter the direction has just been read back from the bin. For the
    // others it is the caller's argument, which never changes.
    checkSplit(*bin, kids, horizontal, out);
    // The bool adds one for a horizontal cut, so the result is 0 or the number of trials for a
    // splitter with a fixed direction, and anything between for the look-ahead one.
    numHorizontal += horizontal;
    // The next bin starts from the root's map and point sets.
    w.ownAll(w.root());
  }
  return numHorizontal;
}

TEST(SplitLargeProperty, HorizontalOnRandomBins) {
  splitRandomBins<SplitLargeBinHorizontally>(400, 5, true, 8);
}

TEST(SplitLargeProperty, VerticalOnRandomBins) {
  splitRandomBins<SplitLargeBinVertically>(400, 6, false, 8);
}

// The small splitters in the large splitters' form.
struct SmallH : SplitSmallBinHorizontally {
  // splitRandomBins constructs its splitter with six arguments. The last three, which stand for
  // the placement and the fixed cut, have no counterpart in the small splitter and are dropped.
  SmallH(BrovaBin& b, BrovaPlacer& p, const BrovaSplitterParams& s, PlacementWOrient*, bool, double)
      : SplitSmallBinHorizontally(b, p, s) {}
};
struct SmallV : SplitSmallBinVertically {
  SmallV(BrovaBin& b, BrovaPlacer& p, const BrovaSplitterParams& s, PlacementWOrient*, bool, double)
      : SplitSmallBinVertically(b, p, s) {}
};

// The look-ahead splitter in the large splitters' form: branching factor 2,
// one level.
struct LookAhead : LookAheadSplitter {
  // Only the verbosity is taken from the parameters. Deriving from LookAheadSplitter is what makes
  // splitRandomBins ask the bin for its direction, so the base class must stay.
  LookAhead(BrovaBin& b, BrovaPlacer& p, const BrovaSplitterParams& s, PlacementWOrient*, bool,
            double)
      : LookAheadSplitter(b, p, 2, 1, s.verb) {}
};

TEST(LookAheadProperty, BothDirectionsOnRandomBins) {
  // The false is a mere placeholder, overwritten in every trial by the direction that the splitter
  // chose.
  const unsigned h = splitRandomBins<LookAhead>(500, 12, false, 8);
  // Between 1 and 7 of the 8 bins must be cut horizontally. If the splitter settled on one
  // direction for all of them, one of these two checks would fail.
  EXPECT_GT(h, 0u);
  EXPECT_LT(h, 8u);
}

TEST(SplitSmallProperty, HorizontalOnRandomBins) { splitRandomBins<SmallH>(400, 7, true, 10, 120); }

TEST(SplitSmallProperty, VerticalOnRandomBins) { splitRandomBins<SmallV>(400, 8, false, 10, 120); }

TEST(SplitSmall, BranchAndBoundUpToTheThresholdThenFM) {
  const tdtest::Design d = generated(200, 11);
  // The two sizes sit on either side of the switch: 35 cells are still partitioned by branch and
  // bound, 36 already by FM.
  for (unsigned n : {35u, 36u}) {
    World w(d);
    std::vector<unsigned> cells(w.root()._cellIds.begin(), w.root()._cellIds.begin() + n);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto bin = w.bin(cells, BBox(0, 0, 60, 40), "S");
    w.ownAll(*bin);
    // The partitioner is recognised by the name it prints, so the verbosity is set explicitly.
    // This is done on a copy, and the placer's own parameters stay as they were.
    BrovaSplitterParams p = w.placer->getParams().splitterParams;
    p.verb = Verbosity("9_0_0");
    Owned kids;
    {
      SplitSmallBinVertically s(*bin, *w.placer, p);
      kids = take(s);
    }
    const std::string out =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // Each size must print one name and not the other: for 35 the first search has to succeed and
    // the second has to fail, for 36 the reverse.
    EXPECT_EQ(out.find("Using BBPart") != std::string::npos, n == 35) << n;
    EXPECT_EQ(out.find("Using FMPart") != std::string::npos, n == 36) << n;
    checkSplit(*bin, kids, false, "");
  }
}

TEST(SplitSmallDeath, OneRowBinHorizontally) {
  const tdtest::Design d = generated(200, 2);
  World w(d);
  std::vector<unsigned> cells(w.root()._cellIds.begin(), w.root()._cellIds.begin() + 5);
  testing::internal::CaptureStdout();
  auto bin = w.bin(cells, BBox(0, 0, 120, 10), "one");
  w.ownAll(*bin);
  testing::internal::GetCapturedStdout();
  // EXPECT_DEATH runs the constructor in a child process, so the bin in this process is untouched
  // and can be used again for the vertical cut below.
  EXPECT_DEATH(SplitSmallBinHorizontally(*bin, *w.placer, w.placer->getParams().splitterParams),
               "can't split a 1 row bin horizontally");
  // A one-row bin is cut vertically.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Owned kids;
  {
    SplitSmallBinVertically s(*bin, *w.placer, w.placer->getParams().splitterParams);
    kids = take(s);
  }
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  checkSplit(*bin, kids, false, "");
}

// A cell that its group's region holds below the cut stays below, also when
// no split balances (any two of the three large cells overfill a part): the
// branch and bound fails, and its second try starts from the first one's
// result.
TEST(SplitSmall, RegionHeldCellStaysOnItsSideWhenNoSplitBalances) {
  tdtest::Design d;
  d.numRows = 2;
  // Three large cells go into two parts, so one part gets at least two of them and overflows
  // whichever way the cells are divided. The net between c0 and c3 gives c3 a reason to follow c0
  // to the upper side, which the region must prevent.
  d.nodes = bintest::cells(4, 50);
  d.nodes[3].w = 15;
  d.nets = {{{"c0"}, {"c3"}}, {{"c1"}, {"c2"}}};
  auto holdBelow = [](RBPlacement& rbp) {
    const unsigned c3 = rbp.getHGraph().findNodeIndex("c3");
    // The mapping picks c3 as the single member of the group. Its region spans y from 0 to 10,
    // which is exactly the lower of the two rows.
    const SubPlacement sub(rbp._placement, Mapping(1, rbp.getNumNodes(), {c3}));
    rbp._constraints.add(RectRegionConstraint(sub, BBox(0, 0, 100, 10)));
    testing::internal::CaptureStdout();
    rbp.initGroupRegionConstr();
    testing::internal::GetCapturedStdout();
  };
  World w(d, {}, {}, holdBelow);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Owned kids;
  {
    SplitSmallBinHorizontally s(w.root(), *w.placer, w.placer->getParams().splitterParams);
    kids = take(s);
  }
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  checkSplit(w.root(), kids, true, "");
  for (const auto& k : kids) {
    // The child holding c3 must end at y = 10 or lower. An undivided child reaching over both rows
    // would fail as well, so this also demands a real cut.
    if (std::find(k->_cellIds.begin(), k->_cellIds.end(), w.id("c3")) != k->_cellIds.end()) {
      EXPECT_LE(k->_bbox.yMax, 10) << k->_name;
    }
  }
}

// Four 30 x 30 macros held to one side, 36 linked cells to the other, 28 %
// whitespace: the wires all lie on the cells' side, and congestion-driven
// whitespace would leave the macros 10 %. Macros dominating the bin, both
// sides keep the bin's whitespace as in the plain cut.
TEST(SplitSmall, CongestionCutGivesDominatingMacrosTheirShare) {
  for (const bool horizontal : {true, false}) {
    // The macros have 4 * 900 = 3600 of area and the cells 36 * 100 = 3600, together 7200. With 28
    // % whitespace the bin's capacity is 10000.
    tdtest::Design d;
    d.numRows = 10;
    for (unsigned i = 0; i < 4; ++i) d.nodes.push_back({"m" + std::to_string(i), 30, 30});
    for (unsigned i = 0; i < 36; ++i) d.nodes.push_back({"c" + std::to_string(i), 10, 10});
    for (unsigned i = 0; i + 1 < 36; ++i)
      d.nets.push_back({{"c" + std::to_string(i)}, {"c" + std::to_string(i + 1)}});
    d.nets.push_back({{"m0"}, {"m1"}});
    // Macros below or left, cells above or right.
    const BBox macroSide = horizontal ? BBox(0, 0, 100, 40) : BBox(0, 0, 40, 100);
    const BBox cellSide = horizontal ? BBox(0, 60, 100, 100) : BBox(60, 0, 100, 100);
    auto hold = [&](RBPlacement& rbp) {
      const HGraphFixed& hg = rbp.getHGraph();
      std::vector<unsigned> macros, cells;
      for (unsigned i = 0; i < 4; ++i) macros.push_back(hg.findNodeIndex("m" + std::to_string(i)));
      for (unsigned i = 0; i < 36; ++i) cells.push_back(hg.findNodeIndex("c" + std::to_string(i)));
      const unsigned n = rbp.getNumNodes();
      rbp._constraints.add(
          RectRegionConstraint(SubPlacement(rbp._placement, Mapping(4, n, macros)), macroSide));
      rbp._constraints.add(
          RectRegionConstraint(SubPlacement(rbp._placement, Mapping(36, n, cells)), cellSide));
      testing::internal::CaptureStdout();
      rbp.initGroupRegionConstr();
      testing::internal::GetCapturedStdout();
    };
    World w(d, {"-congestionWS"}, {}, hold);
    BrovaPlacer& pl = *w.placer;
    for (unsigned i = 0; i < 36; ++i) {
      // The cells stand in lines of ten: cell 35 gets a = 5 + 9 * 5 = 50 and b = 62 + 9 * 3 = 89.
      // For the vertical cut the coordinates are swapped, which mirrors the same arrangement.
      const double a = 5 + 9.0 * (i % 10), b = 62 + 9.0 * (i / 10);
      pl._placement[w.id("c" + std::to_string(i))] = horizontal ? Point(a, b) : Point(b, a);
    }
    for (unsigned i = 0; i < 4; ++i) {
      const double a = 30.0 * i, b = 5;
      pl._placement[w.id("m" + std::to_string(i))] = horizontal ? Point(a, b) : Point(b, a);
    }
    // The congestion map is computed from the positions, so it may be built only after all cells
    // and macros have been placed above, and it must be ready before the splitter runs.
    pl._ispdCongMap =
        std::make_unique<ISPD04CongMap>(pl.getHGraph(), pl._placement, w.rbp->getBBox(true), 5, 5);
    pl._ispdCongMap->calculateCongestion();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Owned kids;
    if (horizontal) {
      SplitSmallBinHorizontally s(w.root(), pl, pl.getParams().splitterParams);
      kids = take(s);
    } else {
      SplitSmallBinVertically s(w.root(), pl, pl.getParams().splitterParams);
      kids = take(s);
    }
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    checkSplit(w.root(), kids, horizontal, "");
    // checkSplit would accept a single child, but the next line indexes the second one.
    ASSERT_EQ(kids.size(), 2u);
    const BrovaBin& macroBin = *kids[horizontal ? 1 : 0];
    EXPECT_EQ(macroBin._totalMacroArea, 3600) << horizontal;
    // An equal share means 3600 / 0.72 = 5000 of capacity for each side. The tolerance allows
    // about 4865 to 5143, while a macro side with 10 % whitespace would have only 4000 and fail.
    for (const auto& k : kids)
      EXPECT_NEAR(1 - k->_totalCellArea / k->_capacity, 0.28, 0.02) << k->_name;
  }
}

TEST(SplitLargeProperty, BothWaysWithRepartitioningAndOneSet) {
  const tdtest::Design d = generated(300, 9);
  for (const std::vector<std::string>& opts :
       {std::vector<std::string>{"-repart"}, std::vector<std::string>{"-branchingFactor", "1"}}) {
    World w(d, opts);
    for (bool h : {true, false}) {
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      Owned kids;
      if (h) {
        SplitLargeBinHorizontally s(w.root(), *w.placer, w.placer->getParams().splitterParams,
                                    nullptr, false, 0.0);
        kids = take(s);
      } else {
        SplitLargeBinVertically s(w.root(), *w.placer, w.placer->getParams().splitterParams,
                                  nullptr, false, 0.0);
        kids = take(s);
      }
      const std::string out =
          testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      checkSplit(w.root(), kids, h, out);
      // A single child would pass checkSplit, so the real cut is demanded here separately.
      ASSERT_EQ(kids.size(), 2u);
    }
  }
}

TEST(SplitLarge, FixedHorizontalCutTakesTheNearerRowLowerOnATie) {
  const tdtest::Design d = generated(200, 3);
  // Rows are 10 high. The value 45 lies midway between 40 and 50 and goes down to 40, leaving 4
  // rows below, while 46 is nearer to 50 and leaves 5. Likewise 115 goes down to 110. The value
  // -30 lies outside the bin and is replaced by a cut with 6 rows below.
  const struct {
    double y;
    unsigned rowsBelow;
  } cases[] = {{45, 4}, {46, 5}, {44, 4}, {-30, 6}, {10, 1}, {115, 11}};
  for (const auto& c : cases) {
    World w(d);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    SplitLargeBinHorizontally s(w.root(), *w.placer, w.placer->getParams().splitterParams, nullptr,
                                true, c.y);
    const std::string out =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    Owned kids = take(s);
    ASSERT_EQ(kids.size(), 2u) << c.y;
    EXPECT_EQ(kids[1]->_coreRows.size(), c.rowsBelow) << c.y;
    // The message must appear for -30 and be absent for all other cases, including those that are
    // merely moved to a row.
    EXPECT_EQ(out.find("ySplit out of bin BBox while splitting horizontally") != std::string::npos,
              c.y < 0)
        << c.y;
  }
}

TEST(SplitLarge, FixedVerticalCutIsUsedOrMovedToTheWholeMiddle) {
  tdtest::Design d = generated(200, 4);
  World w(d);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::vector<unsigned> cells(w.root()._cellIds.begin(), w.root()._cellIds.begin() + 8);
  // The bin spans x from 10 to 15, so the requested cut at 3 lies outside it and the splitter has
  // to fall back on the middle.
  auto bin = w.bin(cells, BBox(10, 0, 15, 120), "N");
  w.ownAll(*bin);
  SplitLargeBinVertically s(*bin, *w.placer, w.placer->getParams().splitterParams, nullptr, true,
                            3);
  const std::string out =
      testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("xSplit out of bin BBox while splitting vertically"), std::string::npos);
  Owned kids = take(s);
  ASSERT_FALSE(kids.empty());
  // 12.5 goes to 12.
  for (const auto& k : kids)
    EXPECT_EQ(k->_name == "N_V0" ? k->_bbox.xMax : k->_bbox.xMin, 12.0) << k->_name;
}

TEST(SplitLargeDeath, OneRowBinAndZeroBranchingFactor) {
  const tdtest::Design d = generated(200, 2);
  World w(d);
  std::vector<unsigned> cells(w.root()._cellIds.begin(), w.root()._cellIds.begin() + 5);
  testing::internal::CaptureStdout();
  auto bin = w.bin(cells, BBox(0, 0, 120, 10), "one");
  testing::internal::GetCapturedStdout();
  // The bin is a single row high, so the constructor has to stop before any cut is made.
  EXPECT_DEATH(SplitLargeBinHorizontally(*bin, *w.placer, w.placer->getParams().splitterParams,
                                         nullptr, false, 0.0),
               "can't split a 1 row bin horizontally");
  BrovaSplitterParams p = w.placer->getParams().splitterParams;
  // The zero is set on a copy of the parameters, and the whole root is split vertically, so that
  // the branching factor is the only thing to object to.
  p.branchingFactor = 0;
  EXPECT_DEATH(SplitLargeBinVertically(w.root(), *w.placer, p, nullptr, false, 0.0),
               "branching factor 0");
}

}  // namespace
