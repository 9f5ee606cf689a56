/*
 * Checks the oracle that proposes cut positions for a bin from the length of row sites a cut would
 * cross. Small cores with rows 10 high get obstacles that remove sites, and the tests compare
 * crossing lengths, the features where that length changes, and the cut finally chosen. Where no
 * feature is of use the oracle answers with the middle of the bin and sets found to false. The
 * tests mostly preset found to the opposite value, so that a missing write shows.
 */
#include "topdown/cutPosition.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "binTestUtil.h"
#include "tdTestUtil.h"
#include "topdown/brovaBin.h"

namespace {

using bintest::World;
using tdtest::Design;

Design rows(unsigned n, unsigned sites = 100, double spacing = 1) {
  Design d;
  d.numRows = n;
  d.numSites = sites;
  // Spacing and width are equal, so neighbouring sites touch and gaps come only from obstacles.
  d.siteSpacing = spacing;
  d.siteWidth = spacing;
  d.nodes = bintest::cells(1);
  return d;
}

TEST(CutOracle, PlainBinHasNoFeatureAndFallsBackToTheMiddle) {
  World w(rows(5));
  CutLinePositionOracle o(w.root());
  EXPECT_TRUE(o.getVerticalFeatures().empty());
  bool found = true;
  EXPECT_EQ(o.getVerticalCut(found), 50.0);
  EXPECT_FALSE(found);
  // Five rows of height 10 are crossed, hence 50.
  EXPECT_EQ(o.cutLineLengthV(50), 50.0);
  EXPECT_EQ(o.cutLineLengthH(2), 100.0);
  found = true;
  EXPECT_EQ(o.getHorizontalCut(found), 2u);
  EXPECT_FALSE(found);
  EXPECT_TRUE(o.getHorizontalFeatures().empty());
}

TEST(CutOracle, ObstacleThroughTheMiddleIsTheVerticalCut) {
  // Rows 0 and 1 lose the sites between 48 and 52.
  World w(rows(5), {}, {BBox(48, 0, 52, 20)});
  ASSERT_EQ(w.rbp->coreRows()[0]._subRows.size(), 2u);
  CutLinePositionOracle o(w.root());
  EXPECT_EQ(o.cutLineLengthV(45), 50.0);
  EXPECT_EQ(o.cutLineLengthV(48), 30.0);  // no whole site right of 48 in the cut rows
  EXPECT_EQ(o.cutLineLengthV(50), 30.0);
  EXPECT_EQ(o.cutLineLengthV(53), 50.0);
  bool found = false;
  // The cut at 48 crosses 30 and the one at 53 crosses 50, so the shorter one is taken.
  EXPECT_EQ(o.getVerticalCut(found), 48.0);
  EXPECT_TRUE(found);
  // A row counts only with a whole site on both sides of the cut. At 52 the blocked rows have none
  // on the left yet, so the full length returns at 53.
  EXPECT_EQ(o.getVerticalFeatures(), (std::vector<double>{48, 53}));
}

TEST(CutOracle, ShortestVerticalFeatureAsLongAsAllRowsFallsBack) {
  // The band starts inside a gap: the only change is back to full length.
  World w(rows(5), {}, {BBox(38, 0, 41, 20)});
  CutLinePositionOracle o(w.root());
  EXPECT_EQ(o.cutLineLengthV(40), 30.0);
  // The length is already 30 at 40, in the middle of the core, and the blocked rows count again
  // from 42. A cut there crosses the full 50, no less than a plain cut.
  EXPECT_EQ(o.getVerticalFeatures(), (std::vector<double>{42}));
  bool found = true;
  EXPECT_EQ(o.getVerticalCut(found), 50.0);
  EXPECT_FALSE(found);
}

TEST(CutOracle, SiteLeftAndRightAroundAGap) {
  World w(rows(2), {}, {BBox(48, 0, 52, 20)});
  CutLinePositionOracle o(w.root());
  const struct {
    double x;
    bool left, right;
  } cases[] = {{0, false, true},   {1, true, true},   {47, true, true},  {48, true, false},
               {49, false, false}, {51, false, false}, {52, false, true}, {53, true, true},
               {99, true, true},   {100, true, false}};
  // At 48 the site from 47 to 48 is still whole on the left, while the right side is blocked; at
  // 52 it is the reverse. The core's ends, 0 and 100, lack one side in the same way.
  for (const auto& c : cases) {
    EXPECT_EQ(o.siteLeftPresent(0, c.x), c.left) << c.x;
    EXPECT_EQ(o.siteRightPresent(0, c.x), c.right) << c.x;
  }
}

TEST(CutOracle, HorizontalFeatureAtAMostlyBlockedRow) {
  // Seven rows; row 3 keeps only the sites between 0 and 10.
  World w(rows(7), {}, {BBox(10, 30, 100, 40)});
  CutLinePositionOracle o(w.root());
  EXPECT_EQ(o.cutLineLengthH(2), 100.0);
  EXPECT_EQ(o.cutLineLengthH(3), 10.0);
  // At x = 10 the row below (row 3) still counts, the row above would not.
  EXPECT_EQ(o.cutLineLengthH(4), 11.0);
  EXPECT_TRUE(o.siteBelowPresent(4, 10));
  EXPECT_FALSE(o.siteAbovePresent(3, 10));
  bool found = false;
  // The two features cross 10 and 11, so row 3 wins narrowly.
  EXPECT_EQ(o.getHorizontalCut(found), 3u);
  EXPECT_TRUE(found);
  EXPECT_EQ(o.getHorizontalFeatures(), (std::vector<unsigned>{3, 4}));
}

TEST(CutOracle, RowBandsAndTheMiddleFallback) {
  for (unsigned n = 2; n <= 7; ++n) {
    World w(rows(n));
    CutLinePositionOracle o(w.root());
    bool found = true;
    // Integer division: seven rows are cut at row 3, two rows at row 1.
    EXPECT_EQ(o.getHorizontalCut(found), n / 2) << n;
    EXPECT_FALSE(found);
  }
}

TEST(CutOracle, SingleRowAndNarrowBins) {
  World w(rows(1));
  CutLinePositionOracle o(w.root());
  bool found = true;
  EXPECT_EQ(o.getHorizontalCut(found), 0u);
  EXPECT_TRUE(found);  // left as it was
  EXPECT_TRUE(o.getHorizontalFeatures().empty());
  // DBL_MAX stands for a cut that cannot be made, so it never compares as the shortest.
  EXPECT_EQ(o.cutLineLengthH(0), DBL_MAX);

  World w5(rows(5));
  auto narrow = w5.bin({}, BBox(10, 0, 11, 50));
  CutLinePositionOracle n(*narrow);
  found = true;
  // The bin is one site wide, so no cut has a whole site on both sides. Unlike the single row
  // above, this fallback does write found.
  EXPECT_EQ(n.getVerticalCut(found), 10.5);
  EXPECT_FALSE(found);
  EXPECT_EQ(n.cutLineLengthV(10.5), DBL_MAX);
}

TEST(CutOracle, SnapToNearestSite) {
  World w(rows(2), {}, {BBox(48, 0, 52, 20)});
  CutLinePositionOracle o(w.root());
  const RBPCoreRow& r = w.rbp->coreRows()[0];
  double x = 50;
  // In the gap the nearest site start is 52, since the last one before it is 47. The argument
  // keeps its value here, whereas below it is overwritten with the snapped position.
  EXPECT_EQ(o.snapToNearestSite(r, x), 52.0);
  EXPECT_EQ(x, 50.0);
  x = 10.4;
  EXPECT_EQ(o.snapToNearestSite(r, x), 10.0);
  EXPECT_EQ(x, 10.0);
  x = 10.5;
  EXPECT_EQ(o.snapToNearestSite(r, x), 11.0);
}

TEST(CutOracle, FineSiteSpacing) {
  World w(rows(4, 100, 0.19));
  CutLinePositionOracle o(w.root());
  bool found = true;
  const double x = o.getVerticalCut(found);
  EXPECT_FALSE(found);
  EXPECT_NEAR(x, 50 * 0.19, 1e-9);
  // 0.19 has no exact binary form; rounding must not cost the cut one of its four rows.
  EXPECT_EQ(o.cutLineLengthV(x), 40.0);
}

TEST(CutOracleDeath, BadQueries) {
  World w(rows(3));
  CutLinePositionOracle o(w.root());
  // EXPECT_DEATH runs its statement in a child process, so one test can go through several aborts.
  EXPECT_DEATH(o.siteBelowPresent(0, 5), "Trying to index a row below 0, please report this bug");
  EXPECT_DEATH(o.siteLeftPresent(0, -1), "Problem inputs finding a site. please report this bug");
  EXPECT_DEATH(o.siteRightPresent(0, 101), "Problem inputs finding a site, please report this bug");
  EXPECT_DEATH(o.cutLineLengthH(7), "row 7 is not in bin");
}

}  // namespace
