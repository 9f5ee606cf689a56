#include "detail-placement/overlapRem.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>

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

// Rows 0 and 2 are of orientation N, rows 1 and 3 of FS. Every cell starts
// in row 0, every other one mirrored about the y axis, and one more between
// rows 1 and 2, nearer row 1. A cell that goes to an FS row takes its
// orientation; one that stays in an N row or goes to one keeps its own.
TEST(VaskRemOverlaps, MovedCellsTakeTheRailsOfTheirNewRow) {
  ScratchDir dir;
  GenOptions o;
  o.cells = 31;
  o.rows = 4;
  o.sites = 40;
  o.maxWidthSites = 4;
  o.nets = 30;
  auto rbp = load(writeDesign(dir, o));
  HGraphWDimensions& hg = rbp->getHGraph();
  const unsigned T = hg.getNumTerminals(), between = T + 30;
  std::vector<Point> pts(30, Point(0, 0));
  pts.push_back(Point(7, 13));
  placeMovables(*rbp, pts);
  ASSERT_FALSE(rbp->isInSubRow(between));
  std::vector<Orient> before(rbp->getNumNodes());
  for (unsigned i = T; i < T + 31; ++i) {
    hg._nodeSymmetries[i] = Symmetry("X Y");
    if (i % 2) rbp->_placement.setOrient(i, Orient("FN"));
    before[i] = rbp->getPlacement().getOrient(i);
  }
  rbp->setSymmetriesStated(true);
  testing::internal::CaptureStdout();
  rbp->vaskRemOverlaps();
  testing::internal::GetCapturedStdout();

  const LegalityCounts k = checkLegality(*rbp);
  EXPECT_TRUE(k.legal()) << k.wrongOrient << " in a forbidden orientation";
  unsigned toFS = 0, toN = 0;
  for (unsigned i = T; i < T + 31; ++i) {
    const double y = rbp->getLocation(i).y;
    const Orient got = rbp->getPlacement().getOrient(i);
    if (y == 10 || y == 30) {
      ++toFS;
      EXPECT_EQ(got, Orient("FS")) << i << " at y " << y;
    } else {
      toN += y == 20;
      EXPECT_EQ(got, before[i]) << i << " at y " << y;
    }
  }
  EXPECT_GE(toFS, 5u);
  EXPECT_GE(toN, 1u);
  EXPECT_EQ(rbp->getLocation(between).y, 10);
}

// Row 0 holds ten cells over its whole length up to a fixed block; cell c,
// which lies under the block, goes into row 0 first and so overfills it.
// Row 1 is full but for four sites at x 20, far from c. A net pulls c up:
// it is the cell to leave row 0, and it goes to those free sites; no cell
// of row 1 is pushed aside to make room where c happened to be.
TEST(VaskRemOverlaps, CoveredCellGoesToTheNearestFreeSites) {
  ScratchDir dir;
  std::ostringstream nodes, nets, pl;
  nodes << "BENCH nodes 1.0\nNumNodes : 24\nNumTerminals : 2\n"
        << "  blk 8 10 terminal\n  pad 1 1 terminal\n  c 4 10\n";
  pl << "BENCH pl 1.0\nblk 40 0 : N /FIXED\npad 22 30 : N /FIXED\nc 41 0 : N\n";
  for (unsigned i = 0; i < 10; ++i) {
    nodes << "  a" << i << " 4 10\n";
    pl << "a" << i << " " << 4 * i << " 0 : N\n";
  }
  // Row 1: [0, 20) and [24, 48) taken.
  for (unsigned j = 0; j < 11; ++j) {
    nodes << "  b" << j << " 4 10\n";
    pl << "b" << j << " " << (j < 5 ? 4 * j : 24 + 4 * (j - 5)) << " 10 : N\n";
  }
  nets << "BENCH nets 1.0\nNumNets : 10\nNumPins : 20\nNetDegree : 2\n  c O\n  pad I\n";
  for (unsigned i = 0; i + 1 < 10; ++i)
    nets << "NetDegree : 2\n  a" << i << " O\n  a" << i + 1 << " I\n";
  std::ostringstream scl;
  scl << "BENCH scl 1.0\nNumRows : 2\n";
  for (unsigned k = 0; k < 2; ++k)
    scl << "CoreRow Horizontal\n  Coordinate : " << 10 * k
        << "\n  Height : 10\n  Sitewidth : 1\n  Sitespacing : 1\n  Siteorient : N\n"
           "  Sitesymmetry : Y\n  SubrowOrigin : 0 Numsites : 48\nEnd\n";
  writeText(dir / "c.nodes", nodes.str());
  writeText(dir / "c.nets", nets.str());
  writeText(dir / "c.pl", pl.str());
  writeText(dir / "c.scl", scl.str());
  writeText(dir / "c.aux", "RowBasedPlacement : c.nodes c.nets c.pl c.scl\n");
  auto rbp = load(dir / "c.aux");
  const HGraphWDimensions& hg = rbp->getHGraph();
  const unsigned c = hg.getNodeByName("c").getIndex();
  ASSERT_FALSE(rbp->isInSubRow(c));
  const PlacementWOrient before = rbp->getPlacement();

  testing::internal::CaptureStdout();
  rbp->vaskRemOverlaps();
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(checkLegality(*rbp).legal());
  EXPECT_EQ(rbp->getLocation(c), Point(20, 10));
  for (unsigned i = 0; i < rbp->getNumNodes(); ++i) {
    if (i != c) {
      EXPECT_EQ(rbp->getLocation(i), before[i]) << hg.getNodeByIdx(i).getName();
    }
  }
}

// The free stretches of a sub-row against a site-by-site search: random
// cells (some overlapping, some off the sub-row's grid) and random queries.
TEST(SubRowGaps, NearestFreePlaceAsBySites) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    ScratchDir dir;
    GenOptions o;
    o.cells = 60;
    o.rows = 1;
    o.sites = 300;
    o.xStart = seed % 2 ? 3 : 0;
    o.spacing = seed % 3 ? 1 : 2;
    o.maxWidthSites = 6;
    o.nets = 5;
    o.seed = seed;
    auto rbp = load(writeDesign(dir, o));
    const HGraphWDimensions& hg = rbp->getHGraph();
    const unsigned T = hg.getNumTerminals();
    const double sp = o.spacing, S = o.xStart, E = S + o.sites * sp;
    Lcg r(seed);
    std::vector<Point> pts;
    for (unsigned i = 0; i < o.cells; ++i)
      pts.push_back(Point(S + sp * r.below(o.sites - 6) + (r.below(4) == 0 ? 0.5 : 0), 0));
    placeMovables(*rbp, pts);
    const RBPSubRow& sr = rbp->coreRows()[0]._subRows[0];
    ASSERT_EQ(sr.getNumCells(), o.cells);
    // Site k (from S) is taken when any cell covers part of it.
    std::vector<char> taken(o.sites, 0);
    for (unsigned i = T; i < T + o.cells; ++i) {
      const double x = rbp->getLocation(i).x;
      const double w = std::ceil(hg.getNodeWidth(i) / sp - 1e-6) * sp;
      for (unsigned k = 0; k < o.sites; ++k)
        if (S + k * sp < x + w && x < S + (k + 1) * sp) taken[k] = 1;
    }
    SubRowGaps gaps(*rbp);
    for (unsigned q = 0; q < 200; ++q) {
      const unsigned sites = 1 + r.below(10);
      const double fw = sites * sp, x = S - 5 + r.uniform(0, E - S + 10);
      // Distances count from the grid point at or below x; the lower place
      // wins a tie.
      const double start = S + std::floor((x - S) / sp) * sp;
      double want = DBL_MAX, wantD = DBL_MAX;
      for (unsigned k = 0; k + sites <= o.sites; ++k) {
        bool freeRun = true;
        for (unsigned j = k; j < k + sites; ++j) freeRun = freeRun && !taken[j];
        const double p = S + k * sp, d = std::fabs(p - start);
        if (freeRun && d < wantD - 1e-9) want = p, wantD = d;
      }
      double got = -1;
      const bool found = gaps.nearest(sr, fw, x, got);
      ASSERT_EQ(found, want != DBL_MAX) << seed << " " << q;
      if (found) {
        EXPECT_NEAR(got, want, 1e-9) << seed << " " << q << " x " << x;
      }
      const double at = S + sp * r.below(o.sites - sites + 1);
      bool freeAt = true;
      for (unsigned j = 0; j < sites; ++j) freeAt = freeAt && !taken[(at - S) / sp + j];
      EXPECT_EQ(gaps.holds(sr, fw, at), freeAt) << seed << " " << q << " at " << at;
    }
  }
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
