/*
 * Checks the statistics a BrovaPlacer prints and the files the placer writes numbers to. The
 * fixture builds a tiny design on disk, loads it and sets up a placer on it. Tests then set the
 * verbosity or the cut records directly and compare the captured stdout with exact text. The
 * PlacerOutput tests need no placer: they write numbers, append to the file and read everything
 * back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tdTestUtil.h"
#include "topdown/brovaPlacer.h"
#include "topdown/placerOutput.h"

namespace {

// Four movable cells of equal size, one fixed terminal p0, and two nets with three and two pins.
// The expected counts below follow from this: five nodes, a largest net degree of 3, and five pins
// in all. The members are destroyed in reverse order, so the placer goes before the placement it
// was built on.
struct StatsFixture : testing::Test {
  void SetUp() override {
    tdtest::Design d;
    d.nodes = {{"a0", 2, 10},
               {"a1", 2, 10},
               {"a2", 2, 10},
               {"a3", 2, 10},
               {"p0", 2, 10, true, -10, 0, true}};
    d.nets = {{{"a0"}, {"a1"}, {"a2"}}, {{"a3"}, {"p0"}}};
    rbp = tdtest::load(d.write(dir));
    testing::internal::CaptureStdout();
    placer =
        std::make_unique<BrovaPlacer>(*rbp, tdtest::quiet(), nullptr, BrovaPlacer::SetupOnly{});
    testing::internal::GetCapturedStdout();
  }
  // Sets the level on the placer itself, so one test can print at several levels without building
  // it again.
  std::string netlistStats(unsigned level) {
    placer->_params.verb.forMajStats = level;
    testing::internal::CaptureStdout();
    placer->printNetlistStats();
    return testing::internal::GetCapturedStdout();
  }
  zovtest::ScratchDir dir;
  std::unique_ptr<RBPlacement> rbp;
  std::unique_ptr<BrovaPlacer> placer;
};

TEST_F(StatsFixture, NetlistStatsAtLevelFive) {
  EXPECT_EQ(netlistStats(5),
            "--Netlist HGraph Stats--\n NumNodes :5\n  Terminals: 1\n  NonTerms:  4\n"
            " MaxDegree: 1\n\n\n\n Edges:    2\n  MaxDegree: 3\n\n");
}

// From level 6 to level 8 the terminal joins the figures. The largest share of the area drops from
// 1/4 to 1/5, and the pins rise from 4 to 5.
TEST_F(StatsFixture, NetlistStatsCountFixedNodesOnlyAtHighLevels) {
  const std::string six = netlistStats(6);
  EXPECT_NE(six.find("\n Areas (for movable cells only):"), std::string::npos) << six;
  EXPECT_NE(six.find(" Node degrees (for movable cells only): "), std::string::npos);
  // Four movable cells of one area: the largest is a quarter.
  EXPECT_NE(six.find(" Max:       25%   \n"), std::string::npos) << six;
  EXPECT_NE(six.find(" Total Pins: 4\n"), std::string::npos) << six;
  const std::string eight = netlistStats(8);
  EXPECT_NE(eight.find("\n Areas (for all cells):"), std::string::npos);
  EXPECT_NE(eight.find(" Max:       20%   \n"), std::string::npos) << eight;
  EXPECT_NE(eight.find(" Total Pins: 5\n"), std::string::npos) << eight;
}

TEST_F(StatsFixture, SmallProblemTableOfAFreshPlacer) {
  testing::internal::CaptureStdout();
  placer->printSmallProblemStats();
  const std::vector<std::string> lines = zovtest::lines(testing::internal::GetCapturedStdout());
  // Four heading lines and one row for each size from 0 to 99. The size must be right before lines
  // are indexed, hence ASSERT.
  ASSERT_EQ(lines.size(), 104u);
  EXPECT_EQ(lines[0], "Small Partitioning Problem Stats");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "#NonTerms       All Edges           Only Essential Edges ");
  EXPECT_EQ(lines[4], "   0(   0)    ---- ");
  EXPECT_EQ(lines[103], "  99(   0)    ---- ");
}

TEST_F(StatsFixture, CutDensityRecords) {
  placer->_hCutRecords = {{{10, 5.0}}};
  placer->_vCutRecords = {{}};
  placer->_hPrevCutRecords = {{{20, 10}}};
  placer->_vPrevCutRecords = {{}};
  testing::internal::CaptureStdout();
  placer->printCutDensityStats();
  const std::string out = testing::internal::GetCapturedStdout();
  // Searching backwards from position 0 can only match at the very start, so this tests how the
  // output begins.
  EXPECT_EQ(out.rfind("\nLayer  0:\n  Horizontal: \n    TotalCut:    10\n    Cut/Length: (1)", 0),
            0u)
      << out;
  EXPECT_NE(out.find("  Vertical: \n    TotalCut:    0\n    Cut/Length: (0)\n    Prev "
                     "Cut/Cut:(0)\n"),
            std::string::npos)
      << out;
}

TEST_F(StatsFixture, CutDensityMismatchIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Only the horizontal records get a layer, so the record lists no longer agree in length.
  placer->_hCutRecords = {{}};
  EXPECT_DEATH(placer->printCutDensityStats(), "size mis-match in cut density stats");
}

TEST(PlacerOutput, NumbersReadBack) {
  zovtest::ScratchDir dir;
  const double values[] = {0.1, 1.0 / 3, 1e-9, 123456789.123, -2.5e300};
  {
    std::ofstream out = openPlacerOutput(dir / "n.dat");
    for (double v : values) out << placerNum(v) << "\n";
  }
  {
    // The second argument opens the file for appending. Without it the five earlier values would
    // be lost and the loop below would fail.
    std::ofstream out = openPlacerOutput(dir / "n.dat", true);
    out << placerNum(7.25) << "\n";
  }
  std::istringstream in(zovtest::readText(dir / "n.dat"));
  for (double v : values) {
    double r = 0;
    in >> r;
    // Exact equality is intended: the text must carry enough digits to restore the same double,
    // even for 1.0 / 3.
    EXPECT_EQ(r, v);
  }
  double last = 0;
  in >> last;
  EXPECT_EQ(last, 7.25);
}

TEST(PlacerOutputDeathTest, UnopenableFileIsFatalAndNamed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(openPlacerOutput("no/such/dir/cutLines.dat"),
               "Cannot open \"no/such/dir/cutLines\\.dat\" for writing");
}

}  // namespace
