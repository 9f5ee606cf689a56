/*
 * Checks the placeable site area that RBPlacement reports for a box, and the tables it builds from
 * region constraints. Area answers are compared with hand-worked values on a small design and with
 * a direct sum over rows and sub-rows on random ones. Those answers come through an index, so the
 * rows are also changed between queries to see that it follows. The region test runs
 * initGroupRegionConstr and then initRegionUtilization, once without constraints and once with
 * four, and reads both the tables and the printed report.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "Combi/mapping.h"
#include "Constraints/regionConstr.h"
#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "rbplTestUtil.h"

using rbtest::ScratchDir;

namespace {

// The site area inside a box, by the definition: clip to the core, then per
// row and sub-row.
double bruteArea(const RBPlacement& rbp, const BBox& box) {
  const BBox b = rbp.getBBox(false).intersect(box);
  // A box that misses the core or is flat after clipping ends here with 0. With the core ending at
  // x = 100, a box from 100 to 200 is clipped to zero width.
  if (b.xMin > b.xMax || b.yMin > b.yMax || equalDouble(b.xMin, b.xMax) ||
      equalDouble(b.yMin, b.yMax) || (b.xMax - b.xMin) * (b.yMax - b.yMin) == 0)
    return 0;
  double area = 0;
  for (const RBPCoreRow& row : rbp.coreRows()) {
    const double top = row._y + row._height;
    if (b.yMin >= top || row._y >= b.yMax) continue;
    const double v = std::min(b.yMax, top) - std::max(b.yMin, row._y);
    double s = 0;
    for (const RBPSubRow& sr : row._subRows) {
      const double hi = std::min(b.xMax, sr._xEnd), lo = std::max(b.xMin, sr._xStart);
      // This counts sites as a fraction, and the site width is applied once per row below. With
      // spacing 1.5 and width 0.5, a 3 wide overlap is 2 sites and so 1 unit of usable width.
      if (hi > lo) s += (hi - lo) / row._siteSpacing;
    }
    area += v * s * row._siteWidth;
  }
  return area;
}

TEST(RBPlaceRegionsTest, SiteAreaCases) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(rbtest::smallDesign().write(dir));
  EXPECT_EQ(rbp->getSitesArea(), 3000);
  // "Middle to middle" takes the upper half of one row and the lower half of the next, 500 + 500.
  // "Inside one row" is 10 wide and 6 high, which gives 60.
  struct Case {
    const char* what;
    BBox box;
    double area;
  } cases[] = {
      {"outside", BBox(200, 0, 300, 30), 0},
      {"along the right edge", BBox(100, 0, 200, 30), 0},
      {"empty box", BBox(), 0},
      {"whole core", BBox(-10, -10, 200, 200), 3000},
      {"inside one row", BBox(2, 2, 12, 8), 60},
      {"middle to middle", BBox(0, 5, 100, 15), 1000},
      {"one row exactly", BBox(0, 10, 100, 20), 1000},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(rbp->getContainedSiteAreaInBBox(c.box), c.area) << c.what;

  // A sub-row that only touches the box adds nothing.
  testing::internal::CaptureStdout();
  // The obstacle takes 20 x 10 = 200 out of the lowest row, so the total drops from 3000 to 2800.
  // A box from x = 30 to 60 then keeps only the stretch from 30 to 40, an area of 100.
  rbp->addObstacle(BBox(40, 0, 60, 10));
  testing::internal::GetCapturedStdout();
  EXPECT_DOUBLE_EQ(rbp->getContainedSiteAreaInBBox(BBox(40, 0, 60, 10)), 0);
  EXPECT_DOUBLE_EQ(rbp->getContainedSiteAreaInBBox(BBox(30, 0, 60, 10)), 100);
  EXPECT_EQ(rbp->getSitesArea(), 2800);
}

TEST(RBPlaceRegionsTest, SiteAreaMatchesDefinition) {
  // Rows of different heights, site widths and spacings, many sub-rows.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  RBPlacement rbp(0, Placement(), {}, rbtest::quietParams());
  double y = 0;
  rbp._coreRows.reserve(40);
  for (int r = 0; r < 40; ++r) {
    // Heights cycle through 8, 12 and 16. Every fourth row has sites 0.5 wide at a spacing of 1.5,
    // so there site width and spacing differ; in the other rows they are equal.
    const double h = 8 + 4 * (r % 3), w = r % 2 ? 0.5 : 1, s = r % 4 == 3 ? 1.5 : w;
    rbp._coreRows.emplace_back(Orient("N"), h, w, Symmetry(), s, y, &rbp._placement);
    double x = 10 * u(rng);
    const int subs = 1 + static_cast<int>(30 * u(rng));
    for (int k = 0; k < subs; ++k) {
      const unsigned sites = 1 + static_cast<unsigned>(20 * u(rng));
      rbp._coreRows.back().appendNewSubRow(x, x + w + (sites - 1) * s);
      // About three in ten sub-rows start exactly where the previous one ends, which covers
      // abutting as well as separated sub-rows.
      x += w + (sites - 1) * s + (u(rng) < 0.3 ? 0 : 5 * u(rng));
    }
    y += h + (u(rng) < 0.2 ? 3 : 0);
  }
  rbp.initBBox();
  const BBox core = rbp.getBBox(false);
  for (int q = 0; q < 3000; ++q) {
    // Corners are drawn from the core widened by 10 on each side, so some boxes lie partly or
    // wholly outside. The two corners come in no fixed order; adding both to an empty box sorts
    // them.
    double x0 = core.xMin - 10 + (core.getWidth() + 20) * u(rng);
    double x1 = core.xMin - 10 + (core.getWidth() + 20) * u(rng);
    double y0 = core.yMin - 10 + (core.getHeight() + 20) * u(rng);
    double y1 = core.yMin - 10 + (core.getHeight() + 20) * u(rng);
    if (q % 5 == 0) y1 = y0 + 2 * u(rng);  // thin boxes
    BBox box;
    box.add(x0, y0).add(x1, y1);
    const double want = bruteArea(rbp, box);
    // The tolerance grows with the area but never falls below 1e-9, so large sums may carry
    // rounding error while areas near zero stay strictly checked.
    ASSERT_NEAR(rbp.getContainedSiteAreaInBBox(box), want, 1e-9 * std::max(1.0, want))
        << "query " << q << " " << box;
    if (q == 1000) {
      // Cutting rows invalidates what the index knows.
      for (RBPCoreRow& row : rbp._coreRows) rbp.splitRowByObstacle(row, BBox(100, 0, 140, 0));
      // The core box is set up again after the cut. The local copy in core is not, so later
      // queries are still drawn from the old extent.
      rbp.initBBox();
    }
    if (q == 2000) {
      // A direct edit that changes a row's sub-row count is noticed.
      rbp._coreRows[5].appendNewSubRow(core.xMax + 5, core.xMax + 7);
      rbp._coreRows[6]._subRows[0]._xEnd -= 0.5;  // needs the explicit call
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      rbp._coreRows[6]._subRows[0].resetNumSites();
      testing::internal::GetCapturedStdout();
      testing::internal::GetCapturedStderr();
      // Moving the end of a sub-row leaves the number of sub-rows as it was, so that number cannot
      // reveal the edit. Without this call later queries could be answered from the old end.
      rbp.invalidateSiteIndex();
    }
  }
  EXPECT_NEAR(rbp.getContainedSiteAreaInBBox(BBox(-1e9, -1e9, 1e9, 1e9)),
              bruteArea(rbp, BBox(-1e9, -1e9, 1e9, 1e9)), 1e-6);
}

TEST(RBPlaceRegionsTest, RegionTables) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(rbtest::smallDesign().write(dir));
  const HGraphWDimensions& hg = rbp->getHGraph();
  const unsigned n = rbp->getNumNodes();
  const unsigned a0 = hg.findNodeIndex("a0"), a1 = hg.findNodeIndex("a1");
  const unsigned a2 = hg.findNodeIndex("a2");

  testing::internal::CaptureStdout();
  rbp->initGroupRegionConstr();
  rbp->initRegionUtilization();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // UINT_MAX stands for a node in no group region; without constraints each node has it and
  // nothing is printed.
  EXPECT_EQ(rbp->_nodeGroup, std::vector<unsigned>(n, UINT_MAX));

  // Group regions are numbered in the order they are added. The utilization constraint goes to a
  // table of its own and takes no number, so the union added last becomes region 2.
  rbp->_constraints.add(RectRegionConstraint(SubPlacement(rbp->_placement, Mapping(2, n, {a0, a1})),
                                             BBox(0, 0, 50, 10)));
  rbp->_constraints.add(UtilRectRegionConstraint(SubPlacement(rbp->_placement, Mapping(1, n, {a0})),
                                                 BBox(0, 0, 10, 10), 0.5));
  rbp->_constraints.add(RectRegionConstraint(SubPlacement(rbp->_placement, Mapping(2, n, {a1, a2})),
                                             BBox(0, 10, 100, 30)));
  // A union of two rectangles is one region with both.
  const unsigned a3 = hg.findNodeIndex("a3");
  const std::vector<BBox> two = {BBox(0, 0, 10, 10), BBox(50, 10, 60, 30)};
  rbp->_constraints.add(
      MultRectRegionConstraint(SubPlacement(rbp->_placement, Mapping(1, n, {a3})), two));
  testing::internal::CaptureStdout();
  rbp->initGroupRegionConstr();
  rbp->initRegionUtilization();
  const std::string out = testing::internal::GetCapturedStdout();
  // a1 belongs to regions 0 and 1. Its _nodeGroup entry holds only the later one, yet the report
  // for region 0 still counts its area.
  ASSERT_EQ(rbp->_groupRegions.size(), 3u);
  EXPECT_EQ(rbp->_nodeGroup[a0], 0u);
  EXPECT_EQ(rbp->_nodeGroup[a1], 1u);  // the later region wins
  EXPECT_EQ(rbp->_nodeGroup[a2], 1u);
  EXPECT_EQ(rbp->_nodeGroup[a3], 2u);
  EXPECT_EQ(rbp->_nodeGroup[hg.findNodeIndex("a4")], UINT_MAX);
  ASSERT_EQ(rbp->_groupRegions[2].rects.size(), 2u);
  EXPECT_EQ(rbp->_groupRegions[2].rects[1], two[1]);
  EXPECT_EQ(rbp->_groupRegions[2].cells, std::vector<unsigned>{a3});
  // Its site area is that of both rectangles.
  const double a3Area = hg.getNodeWidth(a3) * hg.getNodeHeight(a3);
  // The rectangles do not overlap, so their areas may simply be added: 10 x 10 plus 10 x 20 gives
  // 300.
  const double sites =
      rbp->getContainedSiteAreaInBBox(two[0]) + rbp->getContainedSiteAreaInBBox(two[1]);
  std::ostringstream union2;
  union2 << "Group Region Constraint " << two[0] << " + " << two[1] << "\nRegion Utilization "
         << a3Area * 100 / sites << " % :  Cell Area " << a3Area << ": Placeable sites area "
         << sites << "\n";
  EXPECT_NE(out.find(union2.str()), std::string::npos) << out;
  ASSERT_EQ(rbp->_utilRegions.size(), 1u);
  EXPECT_EQ(rbp->_utilRegions[0].second, 0.5);
  // a0 4 x 10 and a1 6 x 10 in 500 of site area.
  EXPECT_NE(out.find("Group Region Constraint 0  0   50  10\n"
                     "Region Utilization 20 % :  Cell Area 100: Placeable sites area 500\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Utilization Region Constraint 0  0   10  10 : 0.5\n"), std::string::npos)
      << out;
}

}  // namespace
