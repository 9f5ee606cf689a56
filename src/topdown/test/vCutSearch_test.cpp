#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "binTestUtil.h"
#include "tdTestUtil.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

namespace {

using bintest::World;

// Five rows of 100 sites (1 wide, 10 high): 50 of area per grid step.
tdtest::Design rows(unsigned n = 5, double spacing = 1) {
  tdtest::Design d;
  d.numRows = n;
  d.siteSpacing = d.siteWidth = spacing;
  d.nodes = bintest::cells(2);
  return d;
}

std::string captured(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
}

TEST(VCutSearch, SkylineBalancesWhitespace) {
  World w(rows());
  const BrovaBin& b = w.root();
  std::vector<double> caps;
  EXPECT_EQ(b.findXSplitUsingSkyline(1000, 1000, 1, 1, caps), 50.0);
  EXPECT_EQ(caps, (std::vector<double>{2500, 2500}));
  // Part 1 twice as congested gets twice the relative whitespace.
  EXPECT_EQ(b.findXSplitUsingSkyline(1000, 1000, 1, 2, caps), 31.0);
  // A part without cells: one third of the width.
  EXPECT_EQ(b.findXSplitUsingSkyline(0, 1000, 1, 1, caps), 33.0);
  EXPECT_EQ(caps, (std::vector<double>{1650, 3350}));
  EXPECT_EQ(b.findXSplitUsingSkyline(1000, 0, 1, 1, caps), 66.0);
}

TEST(VCutSearch, FindXSplitSnapsToTheNearerObstacleEdgeRightOnATie) {
  // Row 0 loses 44..46 and 54..56: edges 44, 46, 54, 56; balance stays at 50.
  World w(rows(), {}, {BBox(44, 0, 46, 10), BBox(54, 0, 56, 10)});
  const BrovaBin& b = w.root();
  std::vector<double> caps;
  EXPECT_EQ(b.findXSplitUsingSkyline(1000, 1000, 1, 1, caps), 50.0);
  const struct { double pct, x; } cases[] = {{5, 54}, {3, 50}, {0, 50}, {6, 54}};
  for (const auto& c : cases) {
    EXPECT_EQ(b.findXSplit(1000, 1000, c.pct, 1, 1, caps), c.x) << c.pct;
    EXPECT_EQ(caps[0] + caps[1], b._capacity);
    std::vector<double> direct(2);
    b.computePartAreas(c.x, direct);
    EXPECT_EQ(caps, direct);
  }
}

TEST(VCutSearch, FindXSplitOnAFineGridSumsTheCapacity) {
  World w(rows(4, 0.19));
  const BrovaBin& b = w.root();
  std::vector<double> caps;
  const double x = b.findXSplit(100, 100, 5, 1, 1, caps);
  EXPECT_GT(x, b._bbox.xMin);
  EXPECT_LT(x, b._bbox.xMax);
  EXPECT_NEAR(x, 50 * 0.19, 1e-9);
  EXPECT_NEAR(caps[0] + caps[1], b._capacity, 1e-9);
}

TEST(VCutSearch, ShiftXSplit) {
  World w(rows());
  const BrovaBin& b = w.root();
  std::vector<double> caps(2);
  // Enough whitespace: the grid position at or left of x.
  EXPECT_EQ(b.shiftXSplit(50.7, 0.1, 1000, 1000, caps), 50.0);
  EXPECT_EQ(caps, (std::vector<double>{2500, 2500}));
  // Left part overfull: the cut moves right.
  EXPECT_EQ(b.shiftXSplit(30, 0.1, 2000, 500, caps), 45.0);
  EXPECT_EQ(caps, (std::vector<double>{2250, 2750}));
  // Right part overfull: left.
  EXPECT_EQ(b.shiftXSplit(70, 0.1, 500, 2000, caps), 55.0);
  EXPECT_EQ(caps, (std::vector<double>{2750, 2250}));
}

TEST(VCutSearch, ShiftXSplitThatCannotSatisfyBothWarnsWhenAsked) {
  World w(rows());
  const BrovaBin& b = w.root();
  std::vector<double> caps(2);
  double x = 0;
  EXPECT_EQ(captured([&] { x = b.shiftXSplit(50, 0.1, 2400, 2400, caps); }), "");
  EXPECT_EQ(x, 47.0);
  EXPECT_EQ(caps, (std::vector<double>{2350, 2650}));
  w.placer->_params.verb = Verbosity("2_0_0");
  EXPECT_NE(captured([&] {
              x = b.shiftXSplit(50, 0.1, 2400, 2400, caps);
            }).find("Forced to return an illegal xsplit wrt localWS"),
            std::string::npos);
  EXPECT_EQ(x, 47.0);
}

TEST(VCutSearch, SnapToAnOracleFeature) {
  World w(rows(), {}, {BBox(48, 0, 52, 20)});
  const BrovaBin& b = w.root();
  std::vector<double> caps(2);
  EXPECT_EQ(b.skylineSnapingForOracle(50, 0.1, 1000, 1000, 5, caps), 48.0);
  std::vector<double> at48(2);
  b.computePartAreas(48, at48);
  EXPECT_EQ(caps, at48);
  // Too far: x stays, with its own capacities.
  EXPECT_EQ(b.skylineSnapingForOracle(50, 0.1, 1000, 1000, 1, caps), 50.0);
  std::vector<double> at50(2);
  b.computePartAreas(50, at50);
  EXPECT_EQ(caps, at50);
  // Only with the cut oracle does the shift snap.
  EXPECT_EQ(b.shiftXSplitAndSnap(50, 0.1, 1000, 1000, 5, caps), 50.0);
  w.placer->_params.splitterParams.useCutOracle = true;
  EXPECT_EQ(b.shiftXSplitAndSnap(50, 0.1, 1000, 1000, 5, caps), 48.0);
}

}  // namespace
