/*
 * Runs grRoute on small designs built in memory and compares its return value, public fields and
 * captured output with exact expectations. The failing runs show the order inside route(): layers
 * are read first, then the tracks per gcell are checked, so numLayers can be set while graph is
 * still null. Tests that expect only failure start ok at true, the others start it at false.
 */
#include <gtest/gtest.h>

#include <regex>

#include "design.h"
#include "libkorvex/grRoute.h"

TEST(Route, FreshRouterAnswersNeutrally) {
  Design d;
  grRoute r(&d.top);
  EXPECT_EQ(r.graph, nullptr);
  EXPECT_EQ(r.getHorizontalCong(1, 1), 0);
  EXPECT_EQ(r.getVerticalCong(0, 0), 0);
  EXPECT_EQ(r.getHorizontalUtil(1, 1), -1.0);
  EXPECT_EQ(r.getVerticalUtil(1, 1), -1.0);
  // Seeded with 7 so that the zero sum below shows measure() writes its outputs even without a
  // graph.
  int32_t e = 7, t = 7, p = 7;
  r.measure(e, t, p);
  EXPECT_EQ(e + t + p, 0);
  EXPECT_EQ(r.maxRerouteIterations, 30);
  EXPECT_EQ(r.defaultReserves, (std::vector<double>{0.9, 0.8}));
}

// Each layer misses one requirement, so none is counted. Only M1, which lacks nothing but a pitch,
// earns a message; the other three are passed over silently.
TEST(Route, NoRoutingLayerFails) {
  Design d;
  d.layer(1, "M1", 0, 0);                       // no pitch
  d.layer(2, "M2", 1, 100, 0, 0, 0, "pin");     // not purpose net
  d.layer(3, "M3", 0, 100, 0, 0, 0, "net", 1);  // not a routing type
  d.layer(4, "M4", 2, 100);                     // no direction
  grRoute r(&d.top);
  r.tracksPerGcellX = r.tracksPerGcellY = 10;
  bool ok = true;
  Captured c = capture([&] { ok = r.route(); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(r.numLayers, 0u);
  EXPECT_EQ(r.graph, nullptr);
  EXPECT_EQ(c.out, "Global route\ngetLayerInfo\n");
  EXPECT_EQ(c.err,
            "Routing layer M1 has no pitch, ignored\n"
            "Global route: no routing layers with direction and pitch found\n");
}

TEST(Route, GcellSizeMustBePositive) {
  for (int32_t tracks : {0, -3}) {
    Design d;
    d.layer(1, "M1", 0, 100);
    d.layer(2, "M2", 1, 100);
    grRoute r(&d.top);
    r.tracksPerGcellX = tracks;
    r.tracksPerGcellY = 10;
    bool ok = true;
    Captured c = capture([&] { ok = r.route(); });
    EXPECT_FALSE(ok) << tracks;
    EXPECT_EQ(c.err, "Global route: tracks per gcell must be > 0\n") << tracks;
    EXPECT_EQ(r.numLayers, 2u);
    EXPECT_EQ(r.graph, nullptr);
  }
}

TEST(Route, GcellBeyondTheCoordinateRangeNamesTheMostTracks) {
  // Gcell width from the vertical M2 (pitch 200), height from M1 (pitch 100).
  const struct {
    int32_t x, y;
    const char* err;
  } cases[] = {
      {10737419, 10,
       "Global route: 10737419 tracks per gcell of pitch 200 make a gcell larger than "
       "2147483647 database units; at most 10737418 fit\n"},
      {10, 21474837,
       "Global route: 21474837 tracks per gcell of pitch 100 make a gcell larger than "
       "2147483647 database units; at most 21474836 fit\n"},
      {10737418, 21474836, ""},
  };
  // 2147483647 / 200 = 10737418.2, so 10737418 tracks fit and one more does not; at pitch 100 the
  // bound is 21474836. Both largest values give a gcell of 2147483600.
  for (const auto& k : cases) {
    Design d;
    d.layer(1, "M1", 0, 100);
    d.layer(2, "M2", 1, 200);
    grRoute r(&d.top);
    r.tracksPerGcellX = k.x;
    r.tracksPerGcellY = k.y;
    bool ok = false;
    Captured c = capture([&] { ok = r.route(); });
    // An empty error text marks the case that must succeed.
    EXPECT_EQ(ok, *k.err == '\0') << k.x << " " << k.y;
    EXPECT_EQ(c.err, k.err);
    if (ok) {
      EXPECT_EQ(r.graph->gcellWidth, 2147483600);
      EXPECT_EQ(r.graph->gcellHeight, 2147483600);
    }
  }
}

TEST(Route, RunsItsStepsAndReportsSixPhases) {
  Design d;
  d.layer(1, "M1", 0, 100);
  d.layer(2, "M2", 1, 100);
  grRoute r(&d.top);
  r.tracksPerGcellX = r.tracksPerGcellY = 3;
  bool ok = false;
  Captured c = capture([&] { ok = r.route(); });
  ASSERT_TRUE(ok);
  ASSERT_NE(r.graph, nullptr);
  EXPECT_EQ(r.graph->gcellWidth, 300);
  EXPECT_EQ(r.graph->gcellHeight, 300);
  EXPECT_NE(c.out.find("Gcell width = 300, height = 300\n"), std::string::npos);
  EXPECT_NE(c.out.find("Pattern routing: 0 overflowed edges, total overflow 0, peak 0\n"),
            std::string::npos);
  std::regex timing(
      "Global route time [0-9]+\\.[0-9]{3} s \\(setup [0-9.]+ s, capacity [0-9.]+ s, nets and "
      "Steiner trees [0-9.]+ s, pattern routing [0-9.]+ s, rip-up and reroute [0-9.]+ s, layer "
      "assignment [0-9.]+ s\\)\n$");
  EXPECT_TRUE(std::regex_search(c.out, timing)) << c.out;

  // A second run builds a new graph and starts its figures from zero.
  r.patternOverflow = 99;
  // The planted 99 would still show if route() only added to the field.
  capture([&] { ok = r.route(); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(r.patternOverflow, 0);
  ASSERT_NE(r.graph, nullptr);
}

// The expected row is 2 + i / 2 in whole numbers: 1 gives 2, 2 and 3 give 3, 6 gives 5. Iterations
// count from 1, hence the index i - 1.
TEST(RouteTest, MazeBoxGrowsEveryOtherIteration) {
  const int32_t expected[] = {2, 3, 3, 4, 4, 5};
  for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(grRoute::mazeMargin(i), expected[i - 1]) << i;
}
