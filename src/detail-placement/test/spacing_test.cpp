/*
 * Checks the routines that spread cells within a row and the overlap removers that work by
 * shuffling, searching or moving cells between rows. The OneRow fixture generates a small design,
 * lets a test put cells at exact coordinates and reads positions back by cell number. Rows lie 10
 * apart in y and start at x 0, so expected values follow directly from the site count and the cell
 * widths.
 */
#include <gtest/gtest.h>

#include "detail-placement/legality.h"
#include "detail-placement/overlapRem.h"
#include "dpTestUtil.h"

namespace {

using namespace dptest;

// Terminals come first in the node numbering, so cell i is node T + i; put, x and w add that
// offset, while routines taking node ids need it added by the caller. More than one row is
// possible despite the name.
struct OneRow {
  ScratchDir dir;
  std::unique_ptr<RBPlacement> rbp;
  unsigned T = 0;
  explicit OneRow(unsigned cells, unsigned sites = 40, bool pins = true, unsigned rows = 1) {
    GenOptions o;
    o.cells = cells;
    o.rows = rows;
    o.sites = sites;
    o.maxWidthSites = 3;
    o.nets = pins ? cells * 2 : 0;
    rbp = load(writeDesign(dir, o));
    T = rbp->getHGraph().getNumTerminals();
  }
  // Starts from a copy of the current placement, so terminals and cells beyond the list stay where
  // they are. It captures stdout itself and must therefore not be called while a test has its own
  // stdout capture open.
  void put(const std::vector<Point>& pts) {
    PlacementWOrient pl = rbp->getPlacement();
    for (unsigned i = 0; i < pts.size(); ++i) pl[T + i] = pts[i];
    testing::internal::CaptureStdout();
    rbp->resetPlacementWOri(pl);
    testing::internal::GetCapturedStdout();
  }
  RBPSubRow& sr(unsigned r = 0) { return rbp->_coreRows[r]._subRows[0]; }
  double x(unsigned i) const { return rbp->getLocation(T + i).x; }
  double w(unsigned i) const { return rbp->getHGraph().getNodeWidth(T + i); }
};

TEST(SpaceCellsEqually, LastCellPinnedAndWholeSiteGaps) {
  OneRow f(3);
  f.put({{0, 0}, {5, 0}, {10, 0}});
  f.rbp->spaceCellsEqually(f.sr(), 2, 1);  // one cell reaching the end
  EXPECT_EQ(f.x(2), 40 - f.w(2));
  EXPECT_EQ(f.x(0), 0);
  // The free length is split over two gaps; the first is rounded down to whole sites and the
  // second takes the rest. With widths adding up to 5, free is 35 and the gaps are 17 and 18.
  f.rbp->spaceCellsEqually(f.sr(), 0, 3);
  const double free = 40 - f.w(0) - f.w(1) - f.w(2);
  const double g1 = f.x(1) - f.x(0) - f.w(0), g2 = f.x(2) - f.x(1) - f.w(1);
  EXPECT_EQ(g1, std::floor(free / 2));
  EXPECT_EQ(g1 + g2, free);
  EXPECT_EQ(g1, std::floor(g1));
}

TEST(SpaceCellsEqually, EmptyOrOutOfRangeStretchChangesNothing) {
  OneRow f(2);
  f.put({{3, 0}, {9, 0}});
  // The row holds two cells, so a start index of 5 lies past its end; the next call names zero
  // cells.
  f.rbp->spaceCellsEqually(f.sr(), 5, 2);
  f.rbp->spaceCellsEqually(f.sr(), 0, 0);
  EXPECT_EQ(f.x(0), 3);
  EXPECT_EQ(f.x(1), 9);
  f.rbp->shiftCellsLeft();
  EXPECT_EQ(f.x(0), 0);
  EXPECT_EQ(f.x(1), f.w(0));
}

TEST(SpaceCellsWithPins, PinlessCellsAndFewPinsStayInOrderInside) {
  for (bool pins : {false, true}) {
    OneRow f(6, 40, pins);
    f.put({{0, 0}, {4, 0}, {8, 0}, {12, 0}, {16, 0}, {20, 0}});
    // The second algorithm starts from the positions the first one left, not from a fresh
    // placement.
    for (int alg = 1; alg <= 2; ++alg) {
      if (alg == 1)
        f.rbp->spaceCellsWithPinDimensionsAlg1(f.sr(), 0, 5);
      else
        f.rbp->spaceCellsWithPinDimensionsAlg2(f.sr(), 0, 5);
      for (unsigned i = 0; i + 1 < 6; ++i) EXPECT_LE(f.x(i) + f.w(i), f.x(i + 1) + 1e-9) << alg;
      EXPECT_GE(f.x(0), 0);
      EXPECT_TRUE(std::isfinite(f.x(3)));
    }
  }
}

TEST(CongestionSpacing, WidthsComeBackAndRowsStayLegal) {
  OneRow f(60, 60, true, 4);
  randomPlacement(*f.rbp, 9);
  f.rbp->vaskRemOverlaps();
  // A copy, not a reference, so it still holds the old widths after the call; they must come back
  // exactly equal.
  std::vector<double> widths = f.rbp->getHGraph()._nodeWidths;
  testing::internal::CaptureStdout();
  f.rbp->spaceCellsWCongInfoInRows1();
  EXPECT_EQ(f.rbp->getHGraph()._nodeWidths, widths);
  EXPECT_TRUE(checkLegality(*f.rbp).legal());
  f.rbp->spaceCellsWCongInfoInRows();
  testing::internal::GetCapturedStdout();
  for (const RBPCoreRow& row : f.rbp->_coreRows)
    for (const RBPSubRow& sr : row._subRows)
      for (unsigned c : sr._cellIds) {
        // After this second routine only the row bounds are checked, not overlaps or site
        // alignment.
        EXPECT_GE(f.rbp->getLocation(c).x, sr._xStart);
        EXPECT_LE(f.rbp->getLocation(c).x + f.rbp->getHGraph().getNodeWidth(c), sr._xEnd + 1e-9);
      }
}

TEST(EarlierRemovers, ShuffleAndSearchRemoveOverlaps) {
  OneRow f(20, 30, true, 3);
  std::vector<Point> pts;
  // Five cells share each of the x positions 0 to 3, which gives the removers a heavy pile-up.
  for (unsigned i = 0; i < 20; ++i) pts.push_back(Point(i % 4, 0));  // all in row 0
  f.put(pts);
  EXPECT_GT(f.rbp->getNumOverlaps(), 0u);
  EXPECT_GT(f.rbp->calcOverlap(), 0.0);
  testing::internal::CaptureStdout();
  f.rbp->remOverlaps();
  const std::string out = testing::internal::GetCapturedStdout();
  // A pair behind the scan can stay; the report counts what is left.
  const unsigned left = f.rbp->getNumOverlaps();
  EXPECT_NE(out.find("  Overlaps remaining: " + std::to_string(left) + "\n"), std::string::npos)
      << out;
  EXPECT_LT(left, 5u);
  EXPECT_TRUE(f.rbp->isConsistent());
  f.rbp->remOverlapsSR();
  EXPECT_TRUE(f.rbp->isConsistent());
}

TEST(EarlierRemovers, VerticalMovesSkipTheLastRow) {
  OneRow f(2, 30, true, 2);
  f.put({{0, 10}, {1, 10}});  // overlapping pair in the last row
  testing::internal::CaptureStdout();
  f.rbp->remOverlapsVert();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(f.x(0), 0);
  EXPECT_EQ(f.x(1), 1);
  // Row 1 lies above row 0 and is empty, so a single move upwards clears the overlap.
  f.put({{0, 0}, {1, 0}});  // in the first row: one moves up
  f.rbp->remOverlapsVert();
  EXPECT_EQ(f.rbp->getNumOverlaps(), 0u);
  std::vector<unsigned> cells{f.T, f.T + 1};
  EXPECT_EQ(f.rbp->calcInstOverlap(cells), 0.0);
}

TEST(EarlierRemovers, InstOverlapCountsBothSides) {
  OneRow f(2, 30, true, 1);
  f.put({{0, 0}, {0, 0}});
  std::vector<unsigned> cells{f.T, f.T + 1};
  // The shared area is counted once from each cell: widths 2 and 3 would give 2 * 2 * 10 = 40.
  const double both = 2 * std::min(f.w(0), f.w(1)) * 10;
  EXPECT_DOUBLE_EQ(f.rbp->calcInstOverlap(cells), both);
}

TEST(FindClosestWS, GapsAndEmptySubRows) {
  OneRow f(2, 30, true, 2);
  f.put({{0, 0}, {0, 10}});
  // The second cell leaves row 1, so that row has to be found empty again below.
  f.put({{0, 0}, {f.w(0) + 4, 0}});  // gap of 4 between them
  Point p(1, 0), res(-1, -1);
  EXPECT_TRUE(f.rbp->findClosestWS(p, res, 4));
  EXPECT_EQ(res.x, f.w(0));
  // Row 1 is empty: its whole length is the gap.
  Point q(5, 10);
  // A width equal to the gap still fits, and 31 in a row of 30 does not. The answer is x 0
  // although the query asks near x 5, as nothing else leaves room for 30.
  EXPECT_TRUE(f.rbp->findClosestWS(q, res, 30));
  EXPECT_EQ(res.x, 0);
  EXPECT_FALSE(f.rbp->findClosestWS(q, res, 31));
  Point off(5, 3);  // no row at y 3
  EXPECT_FALSE(f.rbp->findClosestWS(off, res, 1));
}

}  // namespace
