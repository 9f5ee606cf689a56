#include "RBPlace/rbplace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <random>
#include <sstream>

#include "HGraph/hgWDims.h"
#include "rbplTestUtil.h"

using rbtest::Design;
using rbtest::ScratchDir;

namespace {

// Full recomputation of row membership from the points: every movable
// non-macro core cell is listed exactly when findBothRows finds a sub-row for
// it, in that sub-row, and every list is in x order.
void expectMembershipMatchesPoints(const RBPlacement& rbp) {
  const HGraphWDimensions& hg = rbp.getHGraph();
  unsigned notInRows = 0;
  std::vector<int> seen(rbp.getNumNodes(), 0);
  for (unsigned r = 0; r < rbp.getNumCoreRows(); ++r) {
    const RBPCoreRow& row = rbp.coreRows()[r];
    for (unsigned s = 0; s < row._subRows.size(); ++s) {
      const std::vector<unsigned>& ids = row._subRows[s]._cellIds;
      for (unsigned k = 0; k < ids.size(); ++k) {
        ++seen[ids[k]];
        if (k > 0) {
          ASSERT_LE(rbp.getLocation(ids[k - 1]).x, rbp.getLocation(ids[k]).x);
        }
      }
    }
  }
  for (unsigned i = 0; i < rbp.getNumNodes(); ++i) {
    if (!rbp.isCoreCell(i) || rbp.isFixed(i) || hg.isNodeMacro(i)) {
      ASSERT_EQ(seen[i], 0);
      continue;
    }
    unsigned r, s;
    const bool in = rbp.findBothRowsIdx(rbp.getLocation(i), r, s);
    ASSERT_EQ(rbp.isInSubRow(i), in) << "cell " << i;
    ASSERT_EQ(seen[i], in ? 1 : 0) << "cell " << i;
    if (in) {
      const RBCellCoord& c = rbp.getCellCoord(i);
      ASSERT_EQ(c.coreRowIdx, r);
      ASSERT_EQ(c.subRowIdx, s);
    } else {
      ++notInRows;
    }
  }
  ASSERT_EQ(rbp.getNumCellsNotInRows(), notInRows);
}

TEST(RBPlacementTest, SetLocationKeepsRowsConsistent) {
  ScratchDir dir;
  // Sub-rows [0, 40], [50, 90], [90, 120]: a gap and two that touch.
  const Design d = rbtest::gridDesign(300, 8, {{0, 40}, {50, 40}, {90, 30}});
  auto rbp = rbtest::loadQuiet(d.write(dir));
  ASSERT_TRUE(rbp->isConsistent());
  std::mt19937 rng(12345);
  std::uniform_int_distribution<unsigned> cell(2, rbp->getNumNodes() - 1);
  std::uniform_int_distribution<int> row(-1, 8);
  std::uniform_int_distribution<int> xi(-5, 125);
  std::uniform_int_distribution<int> kind(0, 9);
  for (int move = 0; move < 10000; ++move) {
    const unsigned c = cell(rng);
    double x = xi(rng);
    if (kind(rng) == 0) x += 0.5;
    double y = 10.0 * row(rng);
    if (kind(rng) == 0) y += 3;  // between rows
    // Many cells on the same x: ties in the lists.
    if (kind(rng) < 2) x = 50;
    rbp->setLocation(c, Point(x, y));
    ASSERT_TRUE(rbp->isConsistent()) << "after move " << move;
    if (move % 500 == 0) expectMembershipMatchesPoints(*rbp);
  }
  expectMembershipMatchesPoints(*rbp);
  // A full rebuild agrees with the incremental state.
  std::vector<unsigned> counts;
  for (const RBPCoreRow& r : rbp->coreRows())
    for (const RBPSubRow& s : r._subRows) counts.push_back(s.getNumCells());
  const unsigned notIn = rbp->getNumCellsNotInRows();
  testing::internal::CaptureStdout();
  rbp->setCellsInRows();
  rbp->populateCC();
  testing::internal::GetCapturedStdout();
  std::vector<unsigned> again;
  for (const RBPCoreRow& r : rbp->coreRows())
    for (const RBPSubRow& s : r._subRows) again.push_back(s.getNumCells());
  EXPECT_EQ(counts, again);
  EXPECT_EQ(rbp->getNumCellsNotInRows(), notIn);
  EXPECT_TRUE(rbp->isConsistent());
}

TEST(RBPlacementTest, CellsOutsideRows) {
  ScratchDir dir;
  Design d = rbtest::smallDesign();
  d.pl =
      "X pl 1.0\na0 10 5\na1 100 0\na2 0 10\na3 50 10\na4 70 20\na5 20 20\nm0 80 0\n"
      "p1 -5 5\np2 105 25\n";
  testing::internal::CaptureStdout();
  RBPlacement rbp(d.write(dir).c_str(), rbtest::quietParams());
  const std::string out = testing::internal::GetCapturedStdout();
  // a0 lies between rows; a1 at the sub-row's end is in it.
  EXPECT_NE(out.find(" RBPlacement: 1 core cell(s) not in rows or overlap with obstacles\n"),
            std::string::npos)
      << out;
  const HGraphWDimensions& hg = rbp.getHGraph();
  const unsigned a0 = hg.findNodeIndex("a0"), a1 = hg.findNodeIndex("a1");
  EXPECT_FALSE(rbp.isInSubRow(a0));
  EXPECT_EQ(rbp.getCellCoord(a0), RBCellCoord());
  EXPECT_TRUE(rbp.isInSubRow(a1));
  // findCellIdx excludes the right end: x 100 finds no sub-row and looks in
  // the first one, which holds no cell at 100... but a1 is that sub-row's
  // last cell, at x 100.
  EXPECT_EQ(rbp.findCellIdx(Point(100, 0)), a1);
  EXPECT_EQ(rbp.findCellIdx(Point(0, 10)), hg.findNodeIndex("a2"));
  EXPECT_EQ(rbp.findCellIdx(Point(1, 10)), UINT_MAX);
  EXPECT_EQ(rbp.findCellIdx(Point(0, 5)), UINT_MAX);

  // checkCC reports the unlisted cell and the macro.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(rbp.checkCC());
  const std::string cc = testing::internal::GetCapturedStdout();
  EXPECT_NE(cc.find("\nCell not in valid row\na0"), std::string::npos) << cc;
  EXPECT_NE(cc.find("\nCell not in valid row\nm0"), std::string::npos) << cc;
}

TEST(RBPlacementTest, FindCellIdxWithTouchingSubRows) {
  ScratchDir dir;
  const Design d = rbtest::gridDesign(4, 1, {{0, 10}, {10, 10}});
  auto rbp = rbtest::loadQuiet(d.write(dir));
  // Cell 2 (a0) at x 10 starts in the second sub-row: it is listed there,
  // and findCellIdx finds it there.
  rbp->setLocation(2, Point(10, 0));
  EXPECT_EQ(rbp->getCellCoord(2).subRowIdx, 1u);
  EXPECT_EQ(rbp->findCellIdx(Point(10, 0)), 2u);
  rbp->setLocation(3, Point(12, 0));
  EXPECT_EQ(rbp->findCellIdx(Point(12, 0)), 3u);
  // At the last sub-row's end, with nothing beyond, it stays in that sub-row.
  rbp->setLocation(3, Point(20, 0));
  EXPECT_EQ(rbp->getCellCoord(3).subRowIdx, 1u);
  // Filled afresh, the rows list it where it was listed.
  testing::internal::CaptureStdout();
  rbp->setCellsInRows();
  rbp->populateCC();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(rbp->getCellCoord(2).subRowIdx, 1u);
  EXPECT_TRUE(rbp->isConsistent());
}

TEST(RBPlacementTest, SetLocationOutsideSubRows) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(rbtest::smallDesign().write(dir));
  const unsigned a3 = rbp->getHGraph().findNodeIndex("a3");
  const RBCellCoord before = rbp->getCellCoord(a3);
  const unsigned notIn = rbp->getNumCellsNotInRows();
  rbp->setLocation(a3, Point(150, 10));
  EXPECT_FALSE(rbp->isInSubRow(a3));
  EXPECT_EQ(rbp->getNumCellsNotInRows(), notIn + 1);
  EXPECT_EQ(rbp->getCellCoord(a3), before);
  EXPECT_TRUE(rbp->isConsistent());
  rbp->setLocation(a3, Point(1, 20));
  EXPECT_EQ(rbp->getNumCellsNotInRows(), notIn);
  EXPECT_EQ(rbp->getCellCoord(a3), RBCellCoord(2, 0, 0));
}

TEST(RBPlacementTest, AlignCellsToRows) {
  ScratchDir dir;
  Design d = rbtest::gridDesign(6, 2, {{0, 10}, {20, 10}});
  auto rbp = rbtest::loadQuiet(d.write(dir));
  HGraphWDimensions& hg = rbp->getHGraph();
  for (unsigned i = 2; i < 8; ++i) hg._nodeWidths[i] = 2;
  struct Case {
    Point from, to;
  } cases[] = {
      {{14, 0}, {8, 0}},     // both ends 6 away: the earlier sub-row's right end
      {{15, 0}, {20, 0}},    // nearer the second sub-row's start
      {{9.5, 10}, {8, 10}},  // inside, pushed left to fit
      {{-7, -20}, {0, 0}},   // clamped into the core
      {{40, 30}, {28, 10}},  // clamped to the top row, right end
      {{3, 5}, {3, 5}},      // y between rows: stays where clamping put it
  };
  for (unsigned k = 0; k < 6; ++k) rbp->updatePlacement(2 + k, cases[k].from);
  testing::internal::CaptureStdout();
  rbp->alignCellsToRows();
  testing::internal::GetCapturedStdout();
  for (unsigned k = 0; k < 6; ++k) EXPECT_EQ(rbp->getLocation(2 + k), cases[k].to) << "case " << k;
  EXPECT_TRUE(rbp->isConsistent());
}

// A cell wider than the sub-row it lands in stays inside the core: at the
// core's right edge it overlaps the gap before the sub-row instead.
TEST(RBPlacementTest, AlignCellsToRowsKeepsWideCellsInTheCore) {
  ScratchDir dir;
  Design d = rbtest::gridDesign(2, 2, {{0, 10}, {20, 10}});
  auto rbp = rbtest::loadQuiet(d.write(dir));
  HGraphWDimensions& hg = rbp->getHGraph();
  hg._nodeWidths[2] = 12;
  hg._nodeWidths[3] = 12;
  rbp->updatePlacement(2, Point(19, 0));  // inside the sub-row [20, 30] once clamped
  rbp->updatePlacement(3, Point(25, 10));
  testing::internal::CaptureStdout();
  rbp->alignCellsToRows();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(rbp->getLocation(2), Point(18, 0));
  EXPECT_EQ(rbp->getLocation(3), Point(18, 10));
  EXPECT_TRUE(rbp->isConsistent());
}

// Macros are left off the rows, but one reaching past the core is moved
// back inside it.
TEST(RBPlacementTest, AlignCellsToRowsKeepsMacrosInTheCore) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(rbtest::smallDesign().write(dir));
  const unsigned m0 = rbp->getHGraph().findNodeIndex("m0");
  ASSERT_TRUE(rbp->getHGraph().isNodeMacro(m0));
  rbp->updatePlacement(m0, Point(98, 20));
  testing::internal::CaptureStdout();
  rbp->alignCellsToRows();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(rbp->getLocation(m0), Point(96, 5));
  rbp->updatePlacement(m0, Point(30.5, 2.5));
  rbp->alignCellsToRows();
  EXPECT_EQ(rbp->getLocation(m0), Point(30.5, 2.5));
}

TEST(RBPlacementTest, CountsAndSizes) {
  ScratchDir dir;
  Design d = rbtest::smallDesign();
  d.pl += "a1 30 0 : N /FIXED\n";
  auto rbp = rbtest::loadQuiet(d.write(dir));
  EXPECT_EQ(rbp->getNumMacros(), 1u);
  EXPECT_EQ(rbp->getNumFixedCore(), 1u);
  EXPECT_EQ(rbp->getNumFixedMacros(), 0u);
  EXPECT_DOUBLE_EQ(rbp->getMovableArea(), (4 + 2 + 8 + 3 + 5) * 10 + 4 * 25);
  EXPECT_EQ(rbp->getMaxHeightCoreRow(), 10);
  EXPECT_EQ(rbp->getMinWidthNode(), 2);
  EXPECT_EQ(rbp->getMaxWidthNode(), 8);
  EXPECT_DOUBLE_EQ(rbp->getAvgWidthNode(), (4 + 6 + 2 + 8 + 3 + 5 + 4 + 1 + 1) / 9.0);
  EXPECT_EQ(rbp->getNumSoft(), 0u);
  rbp->markMacrosAsFixed();
  EXPECT_EQ(rbp->getNumFixedMacros(), 1u);
  EXPECT_EQ(rbp->getNumMacros(), 0u);
}

TEST(RBPlacementTest, NoRowsMakesEveryCellAMacro) {
  ScratchDir dir;
  const std::string aux = rbtest::smallDesign().write(dir);
  testing::internal::CaptureStdout();
  auto* hg = new HGraphWDimensions(aux.c_str(), nullptr, nullptr, HGraphParameters());
  PlacementWOrient pl(hg->getNumNodes());
  std::vector<RBPCoreRow> rows;
  RBPlacement rbp(hg, pl, &rows, rbtest::quietParams());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(rbp.getMaxHeightCoreRow(), -DBL_MAX);
  for (unsigned i = 0; i < hg->getNumNodes(); ++i)
    EXPECT_EQ(hg->isNodeMacro(i), i >= hg->getNumTerminals()) << i;
  EXPECT_EQ(rbp.getNumMacros(), 7u);
}

TEST(RBPlacementTest, ReinstateRows) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(rbtest::smallDesign().write(dir));
  std::vector<RBCellCoord> coords;
  for (unsigned i = 0; i < rbp->getNumNodes(); ++i) coords.push_back(rbp->getCellCoord(i));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  rbp->addObstacle(BBox(10, 0, 60, 30));
  rbp->reinstateCoreRows();
  // The lists are empty: no cell messages although the bits are still set.
  EXPECT_TRUE(rbp->isConsistent());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  rbp->reinstateCoreRowsAndRepopulate();
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(rbp->getNumCoreRows(), 3u);
  EXPECT_EQ(rbp->coreRows()[1]._subRows.size(), 1u);
  for (unsigned i = 0; i < rbp->getNumNodes(); ++i) EXPECT_EQ(rbp->getCellCoord(i), coords[i]);
  EXPECT_TRUE(rbp->isConsistent());
}

TEST(RBPlacementTest, AssignmentCopiesIntoOwnStorage) {
  ScratchDir dir;
  auto a = rbtest::loadQuiet(rbtest::smallDesign().write(dir));
  Design d2 = rbtest::gridDesign(5, 2, {{0, 50}});
  ScratchDir dir2;
  auto b = rbtest::loadQuiet(d2.write(dir2));
  *b = *a;
  const unsigned a3 = a->getHGraph().findNodeIndex("a3");
  a.reset();  // the copy owns everything it uses
  EXPECT_EQ(b->getNumNodes(), 9u);
  EXPECT_EQ(b->getNumCoreRows(), 3u);
  EXPECT_EQ(b->_self, b.get());
  for (const RBPCoreRow& row : b->coreRows()) {
    EXPECT_EQ(row._placement, &b->_placement);
    for (const RBPSubRow& sr : row._subRows) EXPECT_EQ(sr._coreRow, &row);
  }
  EXPECT_TRUE(b->isConsistent());
  b->setLocation(a3, Point(90, 20));
  EXPECT_TRUE(b->isConsistent());
  EXPECT_EQ(b->getHGraph().getNodeByIdx(a3).getName(), "a3");
}

TEST(RBPlacementTest, LocationUpdates) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(rbtest::smallDesign().write(dir));
  const HGraphWDimensions& hg = rbp->getHGraph();
  const unsigned a0 = hg.findNodeIndex("a0"), a1 = hg.findNodeIndex("a1");
  Placement locs(2);
  locs[0] = Point(40, 10);
  locs[1] = Point(41, 20);
  rbp->updateCells({a0, a1}, locs);
  EXPECT_EQ(rbp->getCellCoord(a0).coreRowIdx, 1u);
  EXPECT_EQ(rbp->getCellCoord(a1).coreRowIdx, 2u);
  EXPECT_EQ(rbp->getOrient(a0), Orient("N"));  // setLocation keeps orientations
  EXPECT_TRUE(rbp->isConsistent());

  // Points only: the lists describe the old points until they are rebuilt.
  rbp->updatePlacement(a0, Point(0, 0));
  EXPECT_EQ(rbp->getCellCoord(a0).coreRowIdx, 1u);
  Placement all(rbp->getNumNodes());
  for (unsigned i = 0; i < all.size(); ++i) all[i] = rbp->getLocation(i);
  testing::internal::CaptureStdout();
  rbp->resetPlacement(all);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(rbp->getCellCoord(a0).coreRowIdx, 0u);
  EXPECT_EQ(rbp->getOrient(hg.findNodeIndex("p1")), Orient("N"));
  EXPECT_TRUE(rbp->isConsistent());

  std::vector<Orient> ors(2, Orient("FW"));
  *rbp << ors;
  EXPECT_EQ(rbp->getOrient(0), Orient("FW"));
  EXPECT_EQ(rbp->getOrient(2), Orient("N"));
}

TEST(RBPlacementTest, Printout) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(rbtest::smallDesign().write(dir));
  std::ostringstream os;
  os << *rbp;
  const std::string s = os.str();
  EXPECT_EQ(s.rfind("RBPlacement object\n", 0), 0u);
  EXPECT_NE(s.find("  3 core rows: \n   RBPCoreRow y: 0(+10)"), std::string::npos) << s;
  EXPECT_NE(s.find("\n   containing 6 cell Id(s)\n\n"), std::string::npos) << s;
}

TEST(RBPlacementDeathTest, StaleCoordinates) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(rbtest::smallDesign().write(dir));
  const unsigned a0 = rbp->getHGraph().findNodeIndex("a0");
  rbp->_cellCoords[a0] = RBCellCoord(7, 0, 0);
  EXPECT_DEATH(rbp->setLocation(a0, Point(1, 0)),
               "tried to remove a cell from a subrow it is not in");
}

}  // namespace
