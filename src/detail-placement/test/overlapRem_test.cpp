#include "detail-placement/overlapRem.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "detail-placement/legality.h"
#include "dpTestUtil.h"

namespace {

using namespace dptest;

TEST(SnapCellsInSites, GridAnchoredAtTheSubRowStart) {
  struct Case {
    double xStart, x, expected;
  } cases[] = {{0, 7.6, 6}, {0, 6.0, 6}, {0, -3.5, -2}, {1, 7.6, 7}, {1, -3.5, -3}, {1, 1.9, 1}};
  for (const Case& c : cases) {
    ScratchDir dir;
    GenOptions o;
    o.cells = 1;
    o.rows = 1;
    o.spacing = 2;
    o.xStart = c.xStart;
    o.nets = 1;
    auto rbp = load(writeDesign(dir, o));
    // A cell listed in the sub-row with an x outside it, as after a move.
    const unsigned cell = rbp->getHGraph().getNumTerminals();
    placeMovables(*rbp, {{c.xStart + 1, 0}});
    ASSERT_TRUE(rbp->isInSubRow(cell));
    rbp->_placement[cell].x = c.x;
    rbp->snapCellsInSites();
    EXPECT_EQ(rbp->getLocation(cell).x, c.expected) << c.xStart << " " << c.x;
    EXPECT_EQ(rbp->getLocation(cell).y, 0);
  }
}

TEST(SnapCellsInSites, SpacingBelowOneDoesNotDivideByZero) {
  ScratchDir dir;
  GenOptions o;
  o.cells = 1;
  o.rows = 1;
  o.spacing = 0.5;
  o.sites = 40;
  o.nets = 1;
  auto rbp = load(writeDesign(dir, o));
  const unsigned cell = rbp->getHGraph().getNumTerminals();
  placeMovables(*rbp, {{3.7, 0}});
  rbp->snapCellsInSites();
  EXPECT_EQ(rbp->getLocation(cell).x, 3.5);
}

class ShuffleTest : public testing::Test {
 protected:
  void load1(unsigned cells, unsigned sites) {
    GenOptions o;
    o.cells = cells;
    o.rows = 1;
    o.sites = sites;
    o.maxWidthSites = 4;
    o.nets = 3;
    rbp = load(writeDesign(dir, o));
    T = rbp->getHGraph().getNumTerminals();
  }
  RBPCoreRow::itSubRow sub() { return rbp->_coreRows[0]._subRows.begin(); }
  ScratchDir dir;
  std::unique_ptr<RBPlacement> rbp;
  unsigned T = 0;
};

TEST_F(ShuffleTest, ClampsIntoTheSubRow) {
  load1(1, 60);
  placeMovables(*rbp, {{10, 0}});
  rbp->_placement[T].x = 70;
  rbp->shuffleSR(sub());
  EXPECT_EQ(rbp->getLocation(T).x, 60 - rbp->getHGraph().getNodeWidth(T));
  rbp->_placement[T].x = -3;
  rbp->shuffleSR(sub());
  EXPECT_EQ(rbp->getLocation(T).x, 0);
}

TEST_F(ShuffleTest, RemovesOverlapKeepingOrder) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    ScratchDir d;
    GenOptions o;
    o.cells = 12;
    o.rows = 1;
    o.sites = 50;
    o.nets = 3;
    o.seed = seed;
    rbp = load(writeDesign(d, o));
    T = rbp->getHGraph().getNumTerminals();
    Lcg r(seed);
    std::vector<Point> pts;
    for (unsigned i = 0; i < 12; ++i) pts.push_back(Point(r.below(40), 0));
    placeMovables(*rbp, pts);
    const std::vector<unsigned> before = sub()->_cellIds;
    double total = 0;
    for (unsigned id : before) total += rbp->getHGraph().getNodeWidth(id);
    if (total > 50) continue;
    rbp->shuffleSR(sub());
    EXPECT_EQ(rbp->getNumOverlaps(), 0u) << seed;
    // Same order as a list (equal x may be listed either way before).
    const std::vector<unsigned>& after = sub()->_cellIds;
    for (unsigned k = 1; k < after.size(); ++k)
      EXPECT_LE(rbp->getLocation(after[k - 1]).x, rbp->getLocation(after[k]).x);
    for (unsigned k = 0; k < after.size(); ++k)
      EXPECT_EQ(rbp->getCellCoord(after[k]).posInSubRow, k);
    EXPECT_TRUE(checkLegality(*rbp).legal()) << seed;
  }
}

TEST(DistToSR, Manhattan) {
  ScratchDir dir;
  GenOptions o;
  o.rows = 2;
  o.xStart = 5;
  o.sites = 10;
  auto rbp = load(writeDesign(dir, o));
  auto sr = rbp->_coreRows[1]._subRows.begin();
  EXPECT_EQ(distToSR(sr, Point(7, 10)), 0);
  EXPECT_EQ(distToSR(sr, Point(2, 13)), 6);
  EXPECT_EQ(distToSR(sr, Point(20, 0)), 15);
}

// A random placement of the design, snapped and freed of overlaps, is legal
// for each of its `cells` movable cells.
void expectLegalAfterRemoval(RBPlacement& rbp, unsigned seed, unsigned cells) {
  randomPlacement(rbp, seed);
  rbp.snapCellsInSites();
  rbp.vaskRemOverlaps();
  const LegalityCounts k = checkLegality(rbp);
  EXPECT_EQ(k.cells, cells) << seed;
  EXPECT_EQ(k.overlaps, 0u) << seed;
  EXPECT_EQ(k.offSite, 0u) << seed;
  EXPECT_EQ(k.outsideRows, 0u) << seed;
  EXPECT_TRUE(rbp.isConsistent()) << seed;
}

TEST(VaskRemOverlaps, RandomPlacementsBecomeLegal) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    ScratchDir dir;
    GenOptions o;
    o.cells = 150;
    o.rows = 6;
    o.sites = 80;  // about 20 % whitespace
    o.xStart = seed % 2 ? 3 : 0;
    o.spacing = seed % 3 ? 1 : 2;
    o.maxWidthSites = 5;
    o.nets = 200;
    o.seed = seed;
    auto rbp = load(writeDesign(dir, o));
    expectLegalAfterRemoval(*rbp, seed, 150);
  }
}

// Rows whose site spacing is twice the site width, cells of odd and even
// site counts, and rows whose grids are one site width apart: every cell
// ends on a site of its own row (its start + k * spacing), and cells take
// whole spacings.
TEST(VaskRemOverlaps, CellsEndOnTheRowsSpacingNotTheSiteWidth) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    ScratchDir dir;
    GenOptions o;
    o.cells = 120;
    o.rows = 6;
    o.sites = 80;
    o.xStart = seed % 2 ? 3 : 0;
    o.siteWidth = 1;
    o.spacing = 2;
    o.staggered = seed > 3;
    o.maxWidthSites = 5;
    o.nets = 160;
    o.seed = seed;
    auto rbp = load(writeDesign(dir, o));
    ASSERT_EQ(rbp->coreRows()[0].getSiteWidth(), 1.0);
    ASSERT_EQ(rbp->coreRows()[0].getSiteSpacing(), 2.0);
    expectLegalAfterRemoval(*rbp, seed, 120);
  }
}

TEST(VaskRemOverlaps, OverfullRowEmptiedIntoFreeRows) {
  ScratchDir dir;
  GenOptions o;
  o.cells = 30;
  o.rows = 3;
  o.sites = 40;
  o.maxWidthSites = 3;
  o.nets = 30;
  auto rbp = load(writeDesign(dir, o));
  // Every cell in row 0, stacked at x 0.
  std::vector<Point> pts(30, Point(0, 0));
  placeMovables(*rbp, pts);
  rbp->vaskRemOverlaps();
  EXPECT_TRUE(checkLegality(*rbp).legal());
  unsigned inRow0 = rbp->_coreRows[0]._subRows[0].getNumCells();
  EXPECT_LT(inRow0, 30u);
  EXPECT_GT(inRow0, 0u);
}

TEST(VaskRemOverlaps, GivingUpIsReported) {
  ScratchDir dir;
  GenOptions o;
  o.cells = 40;
  o.rows = 1;
  o.sites = 20;  // far too little room
  o.nets = 10;
  auto rbp = load(writeDesign(dir, o));
  placeMovables(*rbp, std::vector<Point>(40, Point(0, 0)));
  testing::internal::CaptureStderr();
  rbp->vaskRemOverlaps();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("gave up on 1 overfull subrow"), std::string::npos) << err;
}

}  // namespace
