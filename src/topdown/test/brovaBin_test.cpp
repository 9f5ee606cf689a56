/*
 * Exercises bins as records of cells and rows, as members of a neighbour graph, as merged or
 * copied wholes, and as candidates for floorplanning. A World loads a design and sets up its
 * placer; the tests then read the root bin or build further bins by box, and often write fields
 * directly to reach a state. Neighbour lists are plain pointers kept in pairs: a bin's own list is
 * filled by hand, and linkNeighbors enters the bin in the opposite one. The floorplanning checks
 * return a verdict and mark macros in the placer, not in the bin.
 */
#include "topdown/brovaBin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "binTestUtil.h"
#include "tdTestUtil.h"
#include "topdown/brovaPlacer.h"

namespace {

using bintest::World;
using tdtest::Design;

// Leaves the nets at the design's default; a test that counts connections sets them afterwards.
Design rowsDesign(unsigned numRows, std::vector<tdtest::Node> nodes, unsigned sites = 100) {
  Design d;
  d.numRows = numRows;
  d.numSites = sites;
  d.nodes = std::move(nodes);
  return d;
}

// Google Test allows one stderr capture at a time, so f must not start another.
std::string captureErr(const std::function<void()>& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

TEST(BrovaBinRecord, AreasRoundUpToSitesAndRowsAndBecomeWeightZero) {
  // c0 takes 3 sites of one row, 30, while the others keep 40 and 10: total 80, median 30. The
  // averages stay with the raw sizes, so the height is (7 + 10 + 10) / 3 = 9.
  World w(rowsDesign(5, {{"c0", 2.5, 7}, {"c1", 4, 10}, {"c2", 1, 10}}));
  const BrovaBin& root = w.root();
  EXPECT_EQ(w.hg().getNodeWeight(w.id("c0")), 30.0);
  EXPECT_EQ(w.hg().getNodeWeight(w.id("c1")), 40.0);
  EXPECT_EQ(root._totalCellArea, 80.0);
  EXPECT_EQ(root._largestCellArea, 40.0);
  EXPECT_DOUBLE_EQ(root._avgCellWidth, 7.5 / 3);
  EXPECT_DOUBLE_EQ(root._avgCellHeight, 9.0);
  EXPECT_EQ(root._medianCellArea, 30.0);
  EXPECT_EQ(root._capacity, 5000.0);
  EXPECT_EQ(root._avgRowDistance, 10.0);
}

TEST(BrovaBinRecord, CandidateRowsTakeTheBoxAndWarnWhenTheSitesDoNotFillIt) {
  World w(rowsDesign(4, bintest::cells(3)));
  {
    std::unique_ptr<BrovaBin> b;
    // A site is taken when its left edge lies in the box: 3 is the first edge past 2.5 and 7 the
    // last below 7.5. The sites then span 3 to 8, which is not the box asked for, hence the
    // warning.
    const std::string err = captureErr([&] { b = w.bin({}, BBox(2.5, 0, 7.5, 20)); });
    // Rows at y 0 and 10 (20 is the box's top); sites 3 .. 7 of each.
    ASSERT_EQ(b->_coreRows.size(), 2u);
    EXPECT_EQ(b->_startOffsets[0], BinRowOffset(0, 3));
    EXPECT_EQ(b->_endOffsets[0], BinRowOffset(0, 7));
    EXPECT_EQ(b->_numSites, 10u);
    EXPECT_EQ(b->_capacity, 100.0);
    EXPECT_EQ(b->_bbox, BBox(3, 0, 8, 20));
    EXPECT_NE(err.find(" boundary bbox does not match computed bbox"), std::string::npos);
    EXPECT_NE(err.find(" (if running from floorplanned bins, this is probably OK)"),
              std::string::npos);
    // Without cells the median and the average are 0 and not the result of a division by zero.
    EXPECT_EQ(b->_medianCellArea, 0.0);
    EXPECT_EQ(b->_avgCellWidth, 0.0);
  }
  {
    std::unique_ptr<BrovaBin> b;
    // This box falls on site and row edges, 5 sites in each of 3 rows, so nothing is printed.
    const std::string err = captureErr([&] { b = w.bin({}, BBox(3, 10, 8, 40)); });
    EXPECT_EQ(b->_coreRows.size(), 3u);
    EXPECT_EQ(b->_startOffsets[0], BinRowOffset(0, 3));
    EXPECT_EQ(b->_numSites, 15u);
    EXPECT_EQ(err, "");
  }
}

TEST(BrovaBinRecord, RowPitchFollowsTheCandidateOrder) {
  World w(rowsDesign(4, bintest::cells(1)));
  const BrovaBin::RowPtrs all = w.rows();
  // Leaving out the row at 20 gives gaps of 10 and 20, mean 15. The box covers that row too, but
  // it is not among the candidates and so is not taken.
  const BrovaBin::RowPtrs some{all[0], all[1], all[3]};
  const BrovaBin::BinList none;
  BrovaBin b({}, w.hg(), some, BBox(0, 0, 100, 40), none, none, none, none, w.placer.get(), "B");
  EXPECT_EQ(b._avgRowDistance, 15.0);
}

TEST(BrovaBinRecord, CandidateRowsWithoutSitesAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  World w(rowsDesign(2, bintest::cells(1)));
  // The two rows end at y 20, so a box that starts at 30 catches none.
  EXPECT_DEATH(w.bin({}, BBox(0, 30, 100, 40)), "bin with no sites");
}

TEST(BrovaBinRecord, ResetCellIdsReadsWeightsAndChecksIds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  World w(rowsDesign(2, bintest::cells(4, 3)));
  BrovaBin& root = w.root();
  const std::vector<unsigned> two{w.id("c0"), w.id("c1")};
  // The given cells replace the old list and the figures follow: 2 cells of 3 x 10 make 60.
  root.resetCellIds(two);
  EXPECT_EQ(root._cellIds, two);
  EXPECT_EQ(root._totalCellArea, 60.0);
  EXPECT_EQ(root._avgCellWidth, 3.0);
  // Emptying a bin that still has cell area draws a warning, but the reset is carried out. It
  // leaves the total at 0, which is why the next empty reset is silent.
  const std::string err = captureErr([&] { root.resetCellIds({}); });
  EXPECT_NE(err.find("attempted reset with no cells"), std::string::npos);
  EXPECT_EQ(root._totalCellArea, 0.0);
  EXPECT_EQ(root._avgCellWidth, 0.0);
  // Nothing but macro area (here none at all): no warning.
  EXPECT_EQ(captureErr([&] { root.resetCellIds({}); }), "");
  // The number of nodes is the first index out of range, so this tests the bound itself.
  EXPECT_DEATH(root.resetCellIds({w.hg().getNumNodes()}), "cellId is too large during reset");
}

TEST(BrovaBinRecord, ResetRowsFollowsTheBoxAndCapsTheAllottedArea) {
  World w(rowsDesign(5, bintest::cells(2)));
  BrovaBin& root = w.root();
  // Far above what the shrunken bin can hold, so that the cap shows: 2 rows of 20 sites give 400.
  root._cellAreaLimit = 1e9;
  // The box is the input of resetRows: it is changed first, and rows, sites and capacity are then
  // derived from it.
  root._bbox = BBox(10, 10, 30, 30);
  root.resetRows();
  ASSERT_EQ(root._coreRows.size(), 2u);
  EXPECT_EQ(root._numSites, 40u);
  EXPECT_EQ(root._capacity, 400.0);
  EXPECT_EQ(root._cellAreaLimit, 400.0);
  EXPECT_EQ(root._bbox, BBox(10, 10, 30, 30));
  EXPECT_EQ(root._totalCellArea, 20.0);  // cell figures stay
}

TEST(BrovaBinRecord, ContainedAreaInBox) {
  // The obstacle takes sites 40 to 59 out of the lowest row, 200 of area, and leaves 5000 - 200 =
  // 4800.
  World w(rowsDesign(5, bintest::cells(2)), {}, {BBox(40, 0, 60, 10)});
  const BrovaBin& root = w.root();
  struct Case {
    BBox box;
    double area;
  } cases[] = {
      {BBox(10, 2, 20, 7), 50},    // inside one row: only the box's height
      {BBox(0, 0, 100, 10), 800},  // the row cut by the obstacle
      {BBox(30, 0, 50, 20), 100 + 200}, {BBox(200, 0, 300, 10), 0},  // outside
      {BBox(10, 5, 10, 15), 0},                                      // no width
  };
  // In the third box the lowest row is free only from 30 to 40, which gives 10 x 10, while the row
  // above gives 20 x 10.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(root.getContainedAreaInBBox(c.box), c.area) << c.box;
  EXPECT_DOUBLE_EQ(root._capacity, 4800.0);
}

TEST(BrovaBinRecord, WidestCellAndLargestMacro) {
  // Cells taller than the row height of 10 count as macros here. The largest macro area is raw, 6
  // x 25 = 150; rounded up to whole rows m0 would take 6 x 30 = 180.
  World w(rowsDesign(5, {{"c0", 3, 10}, {"m0", 6, 25}, {"m1", 4, 30}, {"c1", 7, 10}}));
  EXPECT_EQ(w.root().getWidestCellWidth(), 7.0);
  EXPECT_EQ(w.root().largestMacroArea(), 150.0);
}

// --- neighbours ---

TEST(BrovaBinNeighbours, LinkAndUnlinkKeepBothSidesInStep) {
  World w(rowsDesign(4, bintest::cells(1)));
  auto upper = w.bin({}, BBox(0, 20, 100, 40), "U");
  auto lower = w.bin({}, BBox(0, 0, 100, 20), "L");
  upper->_below = {lower.get()};
  upper->linkNeighbors();
  // linkNeighbors does not look for an existing entry, so a second call enters the bin twice; a
  // single unlink takes out both.
  upper->linkNeighbors();
  EXPECT_EQ(lower->_above, (BrovaBin::BinList{upper.get(), upper.get()}));
  upper->unLinkNeighbors();
  EXPECT_TRUE(lower->_above.empty());
  EXPECT_EQ(upper->_below.size(), 1u);  // its own lists stay
  upper->unLinkNeighbors();             // an empty opposite list is accepted
}

TEST(BrovaBinNeighbours, UnlinkingFromAListThatLacksTheBinIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  World w(rowsDesign(4, bintest::cells(1)));
  auto upper = w.bin({}, BBox(0, 20, 100, 40), "U");
  auto lower = w.bin({}, BBox(0, 0, 100, 20), "L");
  auto other = w.bin({}, BBox(0, 0, 50, 20), "O");
  upper->_below = {lower.get()};
  // The opposite list must be empty or hold this bin. A list with only other bins means that the
  // two sides have drifted apart, and that ends the process.
  lower->_above = {other.get()};
  // Bin numbers differ in the child process; the text around them does not.
  EXPECT_DEATH(upper->unLinkNeighbors(),
               "  Bin \\[[0-9]+\\] does not know about  its neighboring bin \\[[0-9]+\\] ");
}

TEST(BrovaBinNeighbours, AdjacentCellsCountedPerNetOrOnce) {
  Design d = rowsDesign(2, bintest::cells(4));
  // From c0 and c1 the first net reaches c2 and the next two reach c3, while the last stays inside
  // the bin: 3 counted per net, 2 distinct cells.
  d.nets = {{{"c0"}, {"c1"}, {"c2"}}, {{"c0"}, {"c3"}}, {{"c1"}, {"c3"}}, {{"c0"}, {"c1"}}};
  World w(d);
  auto b = w.bin({w.id("c0"), w.id("c1")}, BBox(0, 0, 50, 20));
  EXPECT_EQ(b->getNumAdjacentCellsWithDuplicates(), 3u);
  EXPECT_EQ(b->getNumAdjacentCells(), 2u);
  auto empty = w.bin({}, BBox(50, 0, 100, 20));
  EXPECT_EQ(empty->getNumAdjacentCells(), 0u);
  EXPECT_EQ(empty->getNumAdjacentCellsWithDuplicates(), 0u);
}

TEST(BrovaBinNeighbours, RemoveFloorplannedMacrosMovesOnlyMarkedMacros) {
  World w(rowsDesign(5, {{"c0", 3, 10}, {"m0", 6, 25}, {"m1", 4, 30}}));
  BrovaBin& root = w.root();
  const double before = root._totalCellArea;
  // Nothing is marked yet, so both macros stay in the cell list.
  root.removeFloorplannedMacros();
  EXPECT_EQ(root._cellIds.size(), 3u);
  EXPECT_EQ(root._totalCellArea, before);
  // The mark is kept in the placer and selects m1 alone, which moves to the end of the obstacle
  // list. The later removeMacros needs no mark and takes out m0 as well.
  w.placer->markNodeNeedsFP(w.id("m1"));
  root.removeFloorplannedMacros();
  EXPECT_EQ(root._obstacleIds.back(), w.id("m1"));
  EXPECT_EQ(root._cellIds.size(), 2u);
  root.removeMacros();
  EXPECT_EQ(root._cellIds, std::vector<unsigned>{w.id("c0")});
}

TEST(BrovaBinNeighbours, ReportListsNeighboursAndFigures) {
  World w(rowsDesign(2, bintest::cells(1, 10)));
  BrovaBin& root = w.root();
  auto n = w.bin({}, BBox(0, 0, 10, 10), "N");
  std::ostringstream one;
  // Set on one side only, without linking, because the report reads the bin's own lists.
  root._left = {n.get()};
  one << root;
  const std::string s = one.str();
  // The expected head stops before the coordinates of the box, so their number format is not fixed
  // here.
  const std::string head = "   Bin \"BIN\"  [" + std::to_string(root._binNum) +
                           "]\n   Neighboring binIds :  [" + std::to_string(n->_binNum) +
                           "] (left)  \n   BBox        : ";
  EXPECT_EQ(s.substr(0, head.size()), head);
  EXPECT_NE(s.find("\n CoreRows    : 2 (First CR has 1 SubRows)"), std::string::npos);
  // The cell fills 100 of 2000, which leaves 95% of white space.
  EXPECT_NE(s.find("\n Sites       : 200\n Capacity    : 2000\n Cells       : 1\n TotCellArea : "
                   "100\n TotMacroArea: 0\n LargestCell : 100\n Whitespace %: 95\n"),
            std::string::npos);
  // The same neighbour four times is enough to make the list long, and a long list starts on a new
  // line instead of after the label.
  root._left = {n.get(), n.get(), n.get(), n.get()};
  std::ostringstream four;
  four << root;
  EXPECT_NE(four.str().find("Neighboring binIds :  \n["), std::string::npos);
  root._left.clear();
  std::ostringstream none;
  none << root;
  EXPECT_NE(none.str().find("Neighboring binIds :   none \n"), std::string::npos);
}

// --- composites and copies ---

TEST(BrovaBinComposite, SiblingsMergedIntoAColumnGetTheParentsName) {
  World w(rowsDesign(5, bintest::cells(4)));
  const unsigned c0 = w.id("c0"), c1 = w.id("c1");
  // Two bins stacked in the right half with a common neighbour on their left. Their names share
  // the stem BIN, which the merged bin takes.
  auto up = w.bin({c0}, BBox(50, 20, 100, 50), "BIN_H0");
  auto lo = w.bin({c1}, BBox(50, 0, 100, 20), "BIN_H1");
  auto left = w.bin({}, BBox(0, 0, 50, 50), "N");
  up->_below = {lo.get()};
  up->_left = {left.get()};
  lo->_left = {left.get()};
  up->linkNeighbors();
  lo->_above.clear();  // linked again by up
  lo->_above = {up.get()};
  // lo never links itself, so the list of left is written out here and replaces the entry that up
  // made.
  left->_right = {up.get(), lo.get()};
  // Obstacle 9 is in both parts and must come out once, in the order met from lo to up, which
  // gives 9, 7. Oracle cells are joined without that check, so c0 appears twice.
  up->_obstacleIds = {7, 9};
  lo->_obstacleIds = {9};
  up->_oracleCellIds = {c0};
  lo->_oracleCellIds = {c0};
  // Read before the merge, because the constructor gives this number to the merged bin.
  const unsigned next = BrovaBin::_nextBinNum;
  BrovaBin::BinList parts{lo.get(), up.get()};
  BrovaBin merged(parts, 1);
  EXPECT_EQ(merged._name, "BIN");
  EXPECT_EQ(merged._binNum, next);
  EXPECT_EQ(merged._coreRows.size(), 5u);
  EXPECT_EQ(merged._numSites, 250u);
  EXPECT_EQ(merged._capacity, 2500.0);
  EXPECT_EQ(merged._totalCellArea, 20.0);
  EXPECT_EQ(merged._bbox, BBox(50, 0, 100, 50));
  EXPECT_EQ(merged._cellIds.size(), 2u);
  EXPECT_EQ(merged._obstacleIds, (std::vector<unsigned>{9, 7}));
  EXPECT_EQ(merged._oracleCellIds, (std::vector<unsigned>{c0, c0}));
  // left was a neighbour of both parts but is listed once, and in its own list one entry for the
  // merged bin replaces the two parts. The link between up and lo is dropped, since both now lie
  // inside.
  EXPECT_EQ(merged._left, BrovaBin::BinList{left.get()});
  EXPECT_TRUE(merged._above.empty());
  EXPECT_EQ(left->_right, BrovaBin::BinList{&merged});
  EXPECT_EQ(merged._avgRowDistance, 10.0);
  EXPECT_EQ(merged._sibling, &merged);
  // Locals are destroyed in reverse order, so left outlives merged; unlinking first keeps its list
  // from holding a pointer to a destroyed bin.
  merged.unLinkNeighbors();
}

TEST(BrovaBinComposite, RootChildrenMergedAgainAreTheRoot) {
  World w(rowsDesign(5, bintest::cells(4)));
  const BrovaBin& root = w.root();
  auto up = w.bin({w.id("c0"), w.id("c1")}, BBox(0, 20, 100, 50), "BIN_H0");
  auto lo = w.bin({w.id("c2"), w.id("c3")}, BBox(0, 0, 100, 20), "BIN_H1");
  up->_below = {lo.get()};
  up->linkNeighbors();
  // The parts cover the root's box and share out its cells, so the merge has to give back the
  // root's figures. That includes the median, which cannot be had by adding up those of the parts.
  BrovaBin::BinList parts{up.get(), lo.get()};
  BrovaBin merged(parts, 1);
  EXPECT_EQ(merged._name, "BIN");
  EXPECT_EQ(merged._capacity, root._capacity);
  EXPECT_EQ(merged._numSites, root._numSites);
  EXPECT_EQ(merged._bbox, root._bbox);
  EXPECT_EQ(merged._totalCellArea, root._totalCellArea);
  EXPECT_EQ(merged._medianCellArea, root._medianCellArea);
  EXPECT_TRUE(merged._above.empty() && merged._below.empty());
}

TEST(BrovaBinComposite, RowsOfTwoBinsSideBySideAreJoined) {
  World w(rowsDesign(2, bintest::cells(2)));
  auto l = w.bin({w.id("c0")}, BBox(0, 0, 50, 20), "X_V0");
  auto r = w.bin({w.id("c1")}, BBox(50, 0, 100, 20), "Y_V1");
  // Given right before left on purpose: the constructor sorts the caller's own list, so its order
  // changes.
  BrovaBin::BinList parts{r.get(), l.get()};
  BrovaBin row(parts);
  EXPECT_EQ(parts[0], l.get());  // sorted in place
  EXPECT_EQ(row._name, "H-Row Composite Bin");
  ASSERT_EQ(row._coreRows.size(), 2u);
  // Sites 0 to 49 and 50 to 99 of a row touch and become one span, so the result has two rows and
  // not four.
  EXPECT_EQ(row._startOffsets[0], BinRowOffset(0, 0));
  EXPECT_EQ(row._endOffsets[0], BinRowOffset(0, 99));
  EXPECT_EQ(row._numSites, 200u);
  // This constructor leaves the row pitch at 0. The form with a second argument, 0 for a row of
  // bins and 1 for a column, works it out as 10.
  EXPECT_EQ(row._avgRowDistance, 0.0);
  BrovaBin::BinList again{l.get(), r.get()};
  BrovaBin joined(again, 0);
  EXPECT_EQ(joined._name, "H-Row Composite Bin");
  EXPECT_EQ(joined._avgRowDistance, 10.0);
}

TEST(BrovaBinComposite, ProjectionsAreComparedWithTolerance) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  World w(rowsDesign(2, bintest::cells(2)));
  auto l = w.bin({}, BBox(0, 0, 50, 20), "A");
  auto r = w.bin({}, BBox(50, 0, 100, 20), "B");
  // An edge off by 1e-9 still counts as equal; an exact comparison would refuse bins over mere
  // rounding error.
  r->_bbox.yMax += 1e-9;
  BrovaBin::BinList parts{l.get(), r.get()};
  BrovaBin row(parts);
  EXPECT_EQ(row._coreRows.size(), 2u);
  auto below = w.bin({}, BBox(0, 0, 100, 10), "C");
  auto above = w.bin({}, BBox(0, 10, 50, 20), "D");
  // C is 100 wide and D only 50, so they form no column. C is 10 high and r is 20, so they form no
  // row either.
  BrovaBin::BinList bad{below.get(), above.get()};
  EXPECT_DEATH(BrovaBin(bad, 1),
               tdtest::literal("BrovaBin ctor expected column of bins \n with same x-projection"));
  BrovaBin::BinList badRow{below.get(), r.get()};
  EXPECT_DEATH(BrovaBin(badRow, 0),
               tdtest::literal("BrovaBin ctor expected row of bins \n with same y-projection"));
}

TEST(BrovaBinComposite, CopyKeepsTheNumberAndDropsTheLinks) {
  World w(rowsDesign(2, bintest::cells(2)));
  BrovaBin& root = w.root();
  auto n = w.bin({}, BBox(0, 0, 10, 10), "N");
  root._left = {n.get()};
  root._cellAreaLimit = 12;
  const unsigned next = BrovaBin::_nextBinNum;
  // The copy takes the root's number and leaves the counter alone, so two bins carry one number.
  // It starts without neighbours, is its own sibling, and n is not told of it.
  BrovaBin copy(&root);
  EXPECT_EQ(BrovaBin::_nextBinNum, next);
  EXPECT_EQ(copy._binNum, root._binNum);
  EXPECT_EQ(copy._name, "BIN");
  EXPECT_TRUE(copy._left.empty());
  EXPECT_EQ(copy._sibling, &copy);
  EXPECT_EQ(copy._cellAreaLimit, 12.0);
  EXPECT_EQ(copy._cellIds, root._cellIds);
  EXPECT_EQ(copy._capacity, root._capacity);
  EXPECT_TRUE(n->_right.empty());
}

// --- floorplanning conditions ---

struct FPResult {
  bool met;
  std::string out;
};

// Hands cut through by reference, so a test can tell a value that was written from one left alone.
FPResult runFP(BrovaBin& b, bool horizontal, double& cut) {
  testing::internal::CaptureStdout();
  const bool met = b.fpCondMet(horizontal, cut);
  return {met, testing::internal::GetCapturedStdout()};
}

TEST(BrovaBinFloorplanning, MacroThatFitsTurnedNeedsFixedOrientationForConditionI) {
  // A symmetry without R90 forbids the turn where the design states
  // symmetries, and where the node states one.
  struct Case {
    // Eight rows are 80 high, so each half is 40. A macro of 30 x 45 fits there only when turned
    // to 45 x 30, which gives condition VI. Where the turn is forbidden it gives condition I, as
    // 50 x 50 does either way.
    double w, h;
    bool fixedOrient;
    const char* condition;
    // With this set, a node that names no symmetry may not be turned; without it, an empty
    // symmetry leaves the turn open.
    bool stated = false;
    const char* symmetry = "";
  } cases[] = {
      {30, 45, false, " because of condition VI \n"},
      {30, 45, true, " because of condition I \n"},
      {50, 50, false, " because of condition I \n"},
      {30, 45, false, " because of condition I \n", true, "X Y"},
      {30, 45, false, " because of condition I \n", true, ""},
      {30, 45, false, " because of condition I \n", false, "X Y"},
      {30, 45, false, " because of condition VI \n", true, "R90 X Y"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> opts;
    World w(rowsDesign(8, {{"m0", c.w, c.h}}), opts);
    w.rbp->setSymmetriesStated(c.stated);
    w.hg()._nodeSymmetries[w.id("m0")] = Symmetry(c.symmetry);
    // The condition is read from the printed text, so action messages are turned on before the
    // call.
    w.placer->_params.verb.forActions = 1;
    w.placer->_params.fixedMacroOrient = c.fixedOrient;
    // No cut through this bin can lie at -1, so the 40 checked below must come from the call.
    double cut = -1;
    const FPResult r = runFP(w.root(), true, cut);
    EXPECT_TRUE(r.met);
    EXPECT_EQ(cut, 40.0);
    EXPECT_EQ(r.out, std::string("\nFloorplanning BIN") + c.condition) << c.w << "x" << c.h;
    EXPECT_TRUE(w.placer->nodeNeedsFP(w.id("m0")));
  }
}

// Condition III holds up to fourteen macros. Macros far below the row grid
// count toward no condition: fourteen macros with three such beside them
// still meet it, fifteen do not, and a bin of such macros alone is not
// floorplanned.
TEST(BrovaBinFloorplanning, ConditionIIIUpToFourteenMacros) {
  // With three tiny macros a plain count would be 17 and break the limit of fourteen; the outcome
  // has to match the run without them.
  for (int tiny : {0, 3}) {
    for (unsigned l : {14u, 15u}) {
      SCOPED_TRACE(tiny);
      std::vector<tdtest::Node> nodes = bintest::cells(l, 2, 2);
      for (int t = 0; t < tiny; ++t) nodes.push_back({"t" + std::to_string(t), 0.001, 0.001});
      World w(rowsDesign(8, nodes));
      // A cell of 2 x 2 is lower than a row, so it is made a macro by hand.
      for (unsigned i = 0; i < l; ++i) w.hg()._isMacro[w.id("c" + std::to_string(i))] = true;
      for (int t = 0; t < tiny; ++t) w.hg()._isMacro[w.id("t" + std::to_string(t))] = true;
      BrovaBin& b = w.root();
      // The ratios are set by hand: for 14 macros, 56 of area is 96% of a cell area of 58.3, which
      // in turn is 70% of a capacity of 83.3.
      const double macroArea = 4.0 * l;
      b._totalCellArea = macroArea / 0.96;
      b._capacity = b._totalCellArea / 0.7;
      w.placer->_params.verb.forActions = 1;
      double cut = 0;
      const FPResult r = runFP(b, true, cut);
      EXPECT_EQ(r.met, l == 14) << l;
      EXPECT_EQ(r.out.find("condition III ") != std::string::npos, l == 14) << r.out;
      if (tiny == 0) continue;
      auto tinyOnly = w.bin({w.id("t0"), w.id("t1")}, BBox(0, 0, 25, 80));
      // Two raw areas of 1e-6 make these macros the whole of the bin's cell area, and the bin is
      // still turned down.
      tinyOnly->_totalCellArea = 2e-6;
      double untouched = -7;
      EXPECT_FALSE(runFP(*tinyOnly, true, untouched).met);
    }
  }
}

TEST(BrovaBinFloorplanning, VerticalCutSnapsToSitesAndHalvesTheWidth) {
  World w(rowsDesign(8, {{"m0", 13, 45}}));
  auto b = w.bin({w.id("m0")}, BBox(0, 0, 25, 80));
  double cut = 0;
  const FPResult r = runFP(*b, false, cut);
  EXPECT_EQ(cut, 12.0);  // centre 12.5, halves to even
  EXPECT_TRUE(r.met);    // 13 wide does not fit half of 25, turned neither
  // A bin without cells is turned down without a cut being written, so the caller's value
  // survives.
  auto none = w.bin({}, BBox(0, 0, 25, 80));
  double untouched = -7;
  EXPECT_FALSE(none->fpCondMet(false, untouched));
  EXPECT_EQ(untouched, -7.0);
}

TEST(BrovaBinFloorplanning, StrictTestKeepsLargestAndRunnerUp) {
  World w(rowsDesign(8, {{"m0", 1, 5}, {"m1", 2, 5}, {"m2", 1, 7}}));
  // These cells are 5 and 7 high, below the row height of 10, so the flag is set by hand to have
  // them treated as macros.
  for (const char* m : {"m0", "m1", "m2"}) w.hg()._isMacro[w.id(m)] = true;
  // The length compared is the longer side of the box, 20 here; against the width of 2 each macro
  // would already be too tall.
  auto b = w.bin({w.id("m0"), w.id("m1"), w.id("m2")}, BBox(0, 0, 2, 20));
  // Bin 2 x 20: no macro exceeds 20; the two smallest sides 2 + 1 > 20 no.
  EXPECT_FALSE(b->fpCondMet_Strict());
  // Changing the box alone is enough to turn the answer; the rows and the capacity stay as built.
  b->_bbox = BBox(0, 0, 2, 2.5);
  // L = 2.5: every macro is taller (condition I); 2 + 1 > 2.5 (condition II).
  EXPECT_TRUE(b->fpCondMet_Strict());
  // Of the smaller sides, that of m1 is the largest at 2, and m0 comes next with 1, level with m2.
  EXPECT_TRUE(w.placer->nodeNeedsFP(w.id("m1")));
  EXPECT_TRUE(w.placer->nodeNeedsFP(w.id("m0")));
}

}  // namespace

namespace {

TEST(BrovaBinPartAreas, SiteAreaLeftOfAVerticalCut) {
  // The obstacles split rows into separate runs of sites: 15 x 10 is lost in the middle row and 1
  // x 30 across the three, which leaves 3000 - 180 = 2820.
  World w(rowsDesign(3, bintest::cells(2)), {}, {BBox(20, 10, 35, 20), BBox(60, 0, 61, 30)});
  const BrovaBin& root = w.root();
  // The caller sizes the list for two parts: entry 0 is the area left of the cut, entry 1 the
  // rest. A cut left of the rows, as at -5, puts the whole capacity in entry 1.
  std::vector<double> caps(2);
  root.computePartAreas(-5, caps);
  EXPECT_EQ(caps[0], 0.0);
  EXPECT_EQ(caps[1], root._capacity);
  // Steps of 7 put cuts inside the first obstacle, as at 21, and beyond the second. At 70 the rows
  // give 690 + 540 + 690 = 1920 on the left and 900 on the right, together 2820.
  for (int x = 0; x <= 100; x += 7) {
    root.computePartAreas(x, caps);
    EXPECT_DOUBLE_EQ(caps[0], root.getContainedAreaInBBox(BBox(0, 0, x, 30))) << x;
    EXPECT_DOUBLE_EQ(caps[0] + caps[1], root._capacity) << x;
  }
}

}  // namespace
