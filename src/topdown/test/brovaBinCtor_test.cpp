/*
 * Checks what the bin constructors derive from cells, rows and boxes: areas, site counts,
 * capacity, extents, the median and the messages they print. Each test describes a small design,
 * writes it to a scratch directory, loads it and builds a setup-only placer, whose root bin sits
 * at _layerBins[0][0]. Some tests read that root, others take its core rows and build further bins
 * over part of them. The placer must come first, because the constructors refuse a null one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbRows.h"
#include "tdTestUtil.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

namespace {

// Swallows what the placer prints to stdout while it is built, so a test that checks that text
// constructs the placer itself.
std::unique_ptr<BrovaPlacer> setUp(RBPlacement& rbp, const BrovaParameters& p) {
  testing::internal::CaptureStdout();
  auto placer = std::make_unique<BrovaPlacer>(rbp, p, nullptr, BrovaPlacer::SetupOnly{});
  testing::internal::GetCapturedStdout();
  return placer;
}

TEST(BrovaBinMain, CellAreasAreRoundedToSitesAndRowsAndWrittenAsWeights) {
  tdtest::Design d;
  // a0 is 2.5 wide and 7 high on sites 1 wide in rows 10 high, so it takes 3 sites of one row: 3 x
  // 10 = 30, not its raw 17.5. The other cells already fill whole sites and rows.
  d.nodes = {{"a0", 2.5, 7}, {"a1", 1, 10}, {"a2", 4, 10}, {"a3", 3, 10}, {"a4", 1, 10}};
  d.nets = {{{"a0"}, {"a1"}}};
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(d.write(dir));
  auto placer = setUp(*rbp, tdtest::quiet());
  const BrovaBin& root = *placer->_layerBins[0][0];
  const HGraphWDimensions& hg = rbp->getHGraph();
  EXPECT_EQ(hg.getNodeWeight(tdtest::nodeIndex(*rbp, "a0")), 30.0);
  EXPECT_EQ(root._totalCellArea, 30 + 10 + 40 + 30 + 10);
  EXPECT_EQ(root._largestCellArea, 40.0);
  EXPECT_EQ(root._totalMacroArea, 0.0);
  // The averages use the raw sizes, unlike the areas: 11.5 / 5 = 2.3 wide and 47 / 5 = 9.4 high.
  EXPECT_DOUBLE_EQ(root._avgCellWidth, (2.5 + 1 + 4 + 3 + 1) / 5);
  EXPECT_DOUBLE_EQ(root._avgCellHeight, (7 + 40.0) / 5);
  // Ascending areas 10 10 30 30 40: position 2 holds 30.
  EXPECT_EQ(root._medianCellArea, 30.0);
  // Besides the value, the order counts: the constructor leaves a cell of median area at the
  // middle position of _cellIds.
  EXPECT_EQ(hg.getNodeWeight(root._cellIds[2]), 30.0);
  EXPECT_EQ(root._numSites, 500u);
  EXPECT_EQ(root._capacity, 5000.0);
  EXPECT_EQ(root._bbox, BBox(0, 0, 100, 50));
  EXPECT_EQ(root._avgRowDistance, 10.0);
  EXPECT_EQ(root._sibling, &root);
  EXPECT_TRUE(root._isNew);
  EXPECT_FALSE(root._toBeRefined || root._isHierarchical || root._floorplanned);
  EXPECT_EQ(root._centerOfGravity.x, DBL_MAX);
  EXPECT_EQ(root._cellAreaLimit, 0.0);
}

TEST(BrovaBinMain, WidthsOnAFractionalSiteGridRoundOnlyWhenNeeded) {
  tdtest::Design d;
  d.siteWidth = d.siteSpacing = 0.19;
  d.rowHeight = 1.4;
  d.numRows = 2;
  d.numSites = 200;
  d.nodes = {{"w59", 11.21, 1.4}, {"w3", 0.5, 1.4}};
  d.nets = {{{"w59"}, {"w3"}}};
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(d.write(dir));
  auto placer = setUp(*rbp, tdtest::quiet());
  const HGraphWDimensions& hg = rbp->getHGraph();
  // 11.21 is 59 sites of 0.19, but neither number is exact in binary, so a plain round-up of the
  // quotient could give 60. 0.5 / 0.19 is about 2.63 and does need rounding, to 3 sites.
  EXPECT_DOUBLE_EQ(hg.getNodeWeight(tdtest::nodeIndex(*rbp, "w59")), 59 * 0.19 * 1.4);
  EXPECT_DOUBLE_EQ(hg.getNodeWeight(tdtest::nodeIndex(*rbp, "w3")), 3 * 0.19 * 1.4);
}

TEST(BrovaBinMain, RowPitchOverChosenRowsAndCentreOfGravity) {
  tdtest::Design d;
  d.numRows = 4;
  d.nodes = {{"a0", 2, 10}};
  d.nets = {};
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(d.write(dir));
  auto placer = setUp(*rbp, tdtest::quiet({"-cogLocation"}));
  const BrovaBin& root = *placer->_layerBins[0][0];
  ASSERT_EQ(root._coreRows.size(), 4u);
  // Rows at y 0, 10 and 30; sites 5..9 of each.
  const BrovaBin::RowPtrs rows{root._coreRows[0], root._coreRows[1], root._coreRows[3]};
  // An offset is a pair of subrow and site, and the end offset names the last site inside, so 5 to
  // 9 is five sites per row.
  const BrovaBin::Offsets starts(3, {0u, 5u}), ends(3, {0u, 9u});
  BrovaBin bin({}, rbp->getHGraph(), rows.begin(), rows.end(), starts, ends, {}, {}, {}, {},
               placer.get(), "rows");
  // The gaps between the chosen rows are 10 and 20, so the mean pitch is 15, although neighbouring
  // core rows lie 10 apart.
  EXPECT_EQ(bin._avgRowDistance, 15.0);
  EXPECT_EQ(bin._numSites, 15u);
  EXPECT_EQ(bin._capacity, 150.0);
  // The right edge is that of site 9, which is 10, and the top is that of the row at 30, which is
  // 40. The row left out at 20 does not show in the box.
  EXPECT_EQ(bin._bbox, BBox(5, 0, 10, 40));
  EXPECT_EQ(bin._medianCellArea, 0.0);
  const Point c = bin.getCenter();  // the centre of the rows' box under -cogLocation
  EXPECT_EQ(c.x, 7.5);
  EXPECT_EQ(c.y, 20.0);
  EXPECT_EQ(bin.getContainedAreaInCoreRow(2), 50.0);
  EXPECT_EQ(bin.getContainedLeftEdge(1), 5.0);
  EXPECT_EQ(bin.getContainedRightEdge(1), 10.0);
}

// Two rows of `sites` sites `site` wide and `height` high, with one cell of
// a site.
tdtest::Design twoRowsOfSites(double site, double height, unsigned sites) {
  tdtest::Design d;
  // The callers pass decimal sizes with no exact binary form, so a coordinate divided by the site
  // size can miss a whole number by a rounding step.
  d.siteWidth = d.siteSpacing = site;
  d.rowHeight = height;
  d.numRows = 2;
  d.numSites = sites;
  d.nodes = {{"a0", site, height}};
  d.nets = {};
  return d;
}

// On a grid of tenths a box that ends a rounding step past the rows' start
// keeps their first sites: the sites cut off the far end are not more than
// the row has.
TEST(BrovaBinMain, BoxEndingJustPastTheRowStartKeepsItsFirstSite) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(twoRowsOfSites(0.1, 1, 10).write(dir));
  auto placer = setUp(*rbp, tdtest::quiet());
  const BrovaBin& root = *placer->_layerBins[0][0];
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The box is far narrower than a site, so its end lies practically at its start; the last site
  // must still be site 0 and not fall below it.
  BrovaBin bin({}, rbp->getHGraph(), root._coreRows, BBox(0, 0, 1e-300, 2), {}, {}, {}, {},
               placer.get(), "edge");
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(bin._endOffsets.size(), 2u);
  for (unsigned r = 0; r < 2; ++r) {
    EXPECT_EQ(bin._startOffsets[r], std::make_pair(0u, 0u));
    EXPECT_EQ(bin._endOffsets[r], std::make_pair(0u, 0u));
  }
  EXPECT_EQ(bin._numSites, 2u);
}

// On a grid of thousandths the bins on either side of a cut share no site,
// though 0.175 / 0.001 divides to 174.99999999999997: the left bin ends at
// site 279, the right one starts at site 280.
TEST(BrovaBinMain, BinsBesideACutOnADecimalGridShareNoSite) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(twoRowsOfSites(0.001, 0.001, 455).write(dir));
  auto placer = setUp(*rbp, tdtest::quiet());
  const BrovaBin& root = *placer->_layerBins[0][0];
  testing::internal::CaptureStdout();
  BrovaBin left({}, rbp->getHGraph(), root._coreRows, BBox(0, 0, 0.28, 0.002), {}, {}, {}, {},
                placer.get(), "left");
  BrovaBin right({}, rbp->getHGraph(), root._coreRows, BBox(0.28, 0, 0.455, 0.002), {}, {}, {}, {},
                 placer.get(), "right");
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(left._endOffsets.size(), 2u);
  ASSERT_EQ(right._startOffsets.size(), 2u);
  for (unsigned r = 0; r < 2; ++r) {
    EXPECT_EQ(left._startOffsets[r], std::make_pair(0u, 0u));
    EXPECT_EQ(left._endOffsets[r], std::make_pair(0u, 279u));
    EXPECT_EQ(right._startOffsets[r], std::make_pair(0u, 280u));
    EXPECT_EQ(right._endOffsets[r], std::make_pair(0u, 454u));
  }
  // 280 + 175 = 455 sites per row: the cut neither counts a site twice nor drops one.
  EXPECT_EQ(left._numSites + right._numSites, 2u * 455u);
}

TEST(BrovaBinMain, OverCapacityIsReportedAtHigherVerbosity) {
  tdtest::Design d;
  d.numRows = 1;
  d.numSites = 10;
  // Two cells of 6 sites make 120 of area against a single row of 10 sites, 100, hence the 20% in
  // the message.
  d.nodes = {{"a0", 6, 10}, {"a1", 6, 10}};
  d.nets = {{{"a0"}, {"a1"}}};
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(d.write(dir));
  // The warning comes out during construction, so the capture has to start before the placer is
  // built.
  testing::internal::CaptureStdout();
  BrovaPlacer placer(*rbp, tdtest::params({"-verb", "0_0_2", "-noPredeterminedCutlines"}), nullptr,
                     BrovaPlacer::SetupOnly{});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Warning: bin's cell area exceeds bin's capacity by 20%\n Total Cell Area: "
                     "120\n Capacity:        100\n"),
            std::string::npos)
      << out;
}

TEST(BrovaBinMain, CellsWithoutRowsKeepTheirRawAreas) {
  tdtest::Design d;
  d.nodes = {{"a0", 2.5, 7}, {"a1", 1, 10}};
  d.nets = {{{"a0"}, {"a1"}}};
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(d.write(dir));
  auto placer = setUp(*rbp, tdtest::quiet());
  HGraphWDimensions& hg = rbp->getHGraph();
  const unsigned a0 = tdtest::nodeIndex(*rbp, "a0");
  // A mark that no rounding of 2.5 x 7 gives, so a write by the constructor would show.
  hg.setWeight(a0, 1234.0);
  const BrovaBin::RowPtrs none;
  testing::internal::CaptureStderr();
  // With no rows there is no grid to round to, so the total is 2.5 x 7 = 17.5 and the capacity is
  // 0. The lack of sites brings only a message here; the constructor that picks rows by a box ends
  // the process in that case.
  BrovaBin bin({a0}, hg, none.begin(), none.end(), {}, {}, {}, {}, {}, {}, placer.get(), "x");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("bin with no sites"), std::string::npos);
  EXPECT_EQ(bin._capacity, 0.0);
  EXPECT_EQ(bin._totalCellArea, 17.5);
  EXPECT_EQ(hg.getNodeWeight(a0), 1234.0);  // nothing written without a grid
  // No rows and no cells: nothing to report.
  testing::internal::CaptureStderr();
  BrovaBin empty({}, hg, none.begin(), none.end(), {}, {}, {}, {}, {}, {}, placer.get(), "e");
  EXPECT_TRUE(testing::internal::GetCapturedStderr().empty());
  // Bins are numbered in order of construction, even those without rows or cells.
  EXPECT_EQ(empty._binNum + 0, bin._binNum + 1);
}

TEST(BrovaBinMainDeathTest, BadArguments) {
  // In this style the child process runs the test again from its start, so the setup below has to
  // be repeatable.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  tdtest::Design d;
  d.nodes = {{"a0", 2, 10}};
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(d.write(dir));
  auto placer = setUp(*rbp, tdtest::quiet());
  const BrovaBin& root = *placer->_layerBins[0][0];
  const HGraphWDimensions& hg = rbp->getHGraph();
  // The design has one cell, so node index 7 is out of range and ends the process.
  EXPECT_DEATH(BrovaBin({7}, hg, root._coreRows.begin(), root._coreRows.end(), root._startOffsets,
                        root._endOffsets, {}, {}, {}, {}, placer.get(), "x"),
               "cellId 7 is too large");
  EXPECT_DEATH(BrovaBin({0}, hg, root._coreRows.begin(), root._coreRows.end(), root._startOffsets,
                        root._endOffsets, {}, {}, {}, {}, nullptr, "x"),
               "A bin needs the placer");
  // Each row needs its own start and end offset, so rows with empty offset lists are refused.
  EXPECT_DEATH(BrovaBin({0}, hg, root._coreRows.begin(), root._coreRows.end(), {}, {}, {}, {}, {},
                        {}, placer.get(), "x"),
               "rows but 0 start");
}

}  // namespace
