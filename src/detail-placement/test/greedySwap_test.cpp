/*
 * Runs greedy swapping on generated designs and checks the placement it leaves behind. The random
 * tests build a legal placement first, since the checks afterwards compare against that start:
 * still legal and consistent, shorter wirelength, orientations that suit the rows. The last test
 * uses a hand-written net list whose best arrangement is known, so exact locations can be
 * expected.
 */
#include <gtest/gtest.h>

#include "detail-placement/legality.h"
#include "detail-placement/overlapRem.h"
#include "dpTestUtil.h"

namespace {

using namespace dptest;

// 200 cells in 8 rows, placed at random and made legal.
std::unique_ptr<RBPlacement> randomLegalDesign(ScratchDir& dir, unsigned seed) {
  // Nets have two or three pins, and the placement seed equals the design seed, so one number
  // reproduces a failing case.
  GenOptions o;
  o.cells = 200;
  o.rows = 8;
  o.sites = 70;
  o.nets = 260;
  o.maxDegree = 3;
  o.seed = seed;
  auto rbp = load(writeDesign(dir, o));
  randomPlacement(*rbp, seed);
  rbp->vaskRemOverlaps();
  return rbp;
}

TEST(GreedySwapping, StaysLegalAndNeverLengthens) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    ScratchDir dir;
    auto rbp = randomLegalDesign(dir, seed);
    ASSERT_TRUE(checkLegality(*rbp).legal());
    const double before = rbp->evalHPWL(rbp->getPlacement(), rbp->getHGraph(), true);
    rbp->greedySwapping();
    const double after = rbp->evalHPWL(rbp->getPlacement(), rbp->getHGraph(), true);
    EXPECT_TRUE(checkLegality(*rbp).legal()) << seed;
    EXPECT_TRUE(rbp->isConsistent()) << seed;
    EXPECT_LE(after, before + 1e-6) << seed;
    EXPECT_LT(after, before) << seed;  // random starts leave plenty to gain
  }
}

TEST(GreedySwapping, CellsTakeTheOrientationOfTheirNewRow) {
  // Rows alternate N and FS; a cell suits its row as is or mirrored.
  const auto suits = [](const Orient& cell, const Orient& row) {
    // Mirroring about the y axis turns N into FN and FS into S, the only two row orientations the
    // generated designs have.
    const Orient mirrored(row == Orient("N") ? "FN" : "S");
    return cell == row || cell == mirrored;
  };
  unsigned crossed = 0;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    ScratchDir dir;
    auto rbp = randomLegalDesign(dir, seed);
    // Finds the row by exact equality of y, which works because legal cells sit on the row's own
    // coordinate. The result is null when no row matches.
    auto rowOf = [&](unsigned i) {
      const RBPCoreRow* row = nullptr;
      for (const RBPCoreRow& r : rbp->coreRows())
        if (r._y == rbp->getLocation(i).y) row = &r;
      return row;
    };
    // Every cell starts in its row's orientation.
    std::vector<Orient> orients(rbp->getNumNodes());
    // Nodes outside the sub-rows, such as the pads, keep the orientation they have.
    for (unsigned i = 0; i < rbp->getNumNodes(); ++i)
      orients[i] = rbp->isInSubRow(i) ? rowOf(i)->_siteOrient : rbp->getOrient(i);
    *rbp << orients;
    // A copy, not a reference: the locations from before the swapping are needed afterwards to
    // tell which cells changed rows.
    const PlacementWOrient before = rbp->getPlacement();
    rbp->greedySwapping();
    for (unsigned i = rbp->getHGraph().getNumTerminals(); i < rbp->getNumNodes(); ++i) {
      if (!rbp->isInSubRow(i)) continue;
      const RBPCoreRow* row = rowOf(i);
      ASSERT_NE(row, nullptr) << i;
      EXPECT_TRUE(suits(rbp->getOrient(i), row->_siteOrient)) << seed << " cell " << i;
      // Without counting these, the test could pass on runs in which no cell ever left its row.
      if (before[i].y != rbp->getLocation(i).y) ++crossed;
    }
  }
  EXPECT_GT(crossed, 0u);  // cells did change rows
}

// With pads at x -5 and 43, the nets measure 41, 35 and 28 in x at the start. Exchanging the cells
// gives 13, 7 and 28, a saving of 56. Both cells are one site wide, so each fits exactly into the
// other's place.
TEST(GreedySwapping, CrossedPairExchanges) {
  ScratchDir dir;
  GenOptions o;
  o.cells = 2;
  o.rows = 1;
  o.sites = 40;
  o.maxWidthSites = 1;
  o.nets = 0;
  o.pinOffsets = false;
  const std::string aux = writeDesign(dir, o);
  // c0 pulled to the right pad, c1 to the left pad, and a net between them.
  writeText(dir / "g.nets",
            "BENCH nets 1.0\nNumNets : 3\nNumPins : 6\n"
            "NetDegree : 2\n  c0 O\n  p1 I\nNetDegree : 2\n  c1 O\n  p0 I\n"
            "NetDegree : 2\n  c0 O\n  c1 I\n");
  auto rbp = load(aux);
  // The first movable node is c0, the next c1.
  const unsigned T = rbp->getHGraph().getNumTerminals();
  PlacementWOrient pl = rbp->getPlacement();
  pl[T] = Point(2, 0);
  pl[T + 1] = Point(30, 0);
  testing::internal::CaptureStdout();
  rbp->resetPlacementWOri(pl);
  testing::internal::GetCapturedStdout();
  rbp->greedySwapping();
  EXPECT_EQ(rbp->getLocation(T).x, 30);
  EXPECT_EQ(rbp->getLocation(T + 1).x, 2);
}

}  // namespace
