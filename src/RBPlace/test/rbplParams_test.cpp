/*
 * Checks how RBPlacement::Parameters takes its options from an argument list and how it prints
 * them. Accepted options go through make, which hands back the parameters and, if asked, the text
 * on standard error. Refused options go through read inside EXPECT_EXIT, since reading them ends
 * the process with status 1.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "RBPlace/rbplace.h"

namespace {

// Reads the options with nothing captured (for death tests).
void read(std::vector<const char*> args) {
  // A program name goes in front, as in the argv of main. A capture here, like the one in make,
  // would keep the message from EXPECT_EXIT, which matches the child's standard error.
  args.insert(args.begin(), "prog");
  RBPlacement::Parameters p(static_cast<int>(args.size()), args.data());
}

RBPlacement::Parameters make(std::vector<const char*> args, std::string* err = nullptr) {
  args.insert(args.begin(), "prog");
  // Captured even when err is null, which keeps the parser's messages out of the test log.
  testing::internal::CaptureStderr();
  RBPlacement::Parameters p(static_cast<int>(args.size()), args.data());
  const std::string e = testing::internal::GetCapturedStderr();
  if (err) *err = e;
  return p;
}

TEST(RBPlacementParametersTest, Defaults) {
  RBPlacement::Parameters p = make({});
  EXPECT_EQ(p.numRowsToRemove, 0u);
  EXPECT_EQ(p.spaceCellsAlg, RBPlacement::Parameters::EQUAL);
  EXPECT_FALSE(p.remCongestion);
  EXPECT_TRUE(p.adaptivePlotting);
  EXPECT_TRUE(p.compressedPlotting);
  EXPECT_EQ(p.xPixels, 1280u);
  EXPECT_EQ(p.yPixels, 1024u);
  EXPECT_EQ(p.overlapRemCutoff, 100000u);
  EXPECT_TRUE(p.macroOverlapDecreasing);
  EXPECT_FALSE(p.centerOfGravityFSFP);
  EXPECT_FALSE(p.pinToPinFSFP);
  EXPECT_TRUE(p.obstacleFile.empty());
}

TEST(RBPlacementParametersTest, SpaceCellsAlg) {
  struct Case {
    const char* value;
    // Number behind the choice: 0 for EQUAL, 1 for PIN1, 2 for PIN2; not checked for a refused
    // value. Upper and lower case count alike, as pin2 and Equal show.
    unsigned alg;
    bool refused;
  } cases[] = {{"pin2", 2, false}, {"PIN1", 1, false}, {"Equal", 0, false}, {"FAST", 0, true}};
  // In this style the child starts the test binary afresh and runs this test up to the
  // EXPECT_EXIT, instead of going on from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Case& c : cases) {
    if (c.refused) {
      EXPECT_EXIT(read({"-spaceCellsAlg", c.value}), ::testing::ExitedWithCode(1),
                  "Unrecognize spaceCellsAlg: \"FAST\" \\(EQUAL, PIN1 or PIN2 is expected\\)")
          << c.value;
      continue;
    }
    std::string err;
    RBPlacement::Parameters p = make({"-spaceCellsAlg", c.value}, &err);
    EXPECT_EQ(p.spaceCellsAlg, c.alg) << c.value;
    EXPECT_EQ(err.find("Warning"), std::string::npos) << c.value << ": " << err;
  }
}

// A resolution is two positive whole numbers parted by x or a colon, with nothing after them. A
// lone number, a zero on either side, a missing width and a trailing px are refused. The sizes in
// refused rows are not compared.
TEST(RBPlacementParametersTest, Resolution) {
  struct Case {
    const char* value;
    unsigned x, y;
    bool refused;
  } cases[] = {{"1600x1200", 1600, 1200, false}, {"800:600", 800, 600, false},
               {"1600", 1280, 1024, true},       {"0x900", 1280, 1024, true},
               {"1600x0", 1280, 1024, true},     {"1600x1200px", 1280, 1024, true},
               {"x1200", 1280, 1024, true}};
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Case& c : cases) {
    if (c.refused) {
      EXPECT_EXIT(read({"-adaptivePlotting", c.value}), ::testing::ExitedWithCode(1),
                  "for option -adaptivePlotting: a resolution")
          << c.value;
      continue;
    }
    std::string err;
    RBPlacement::Parameters p = make({"-adaptivePlotting", c.value}, &err);
    EXPECT_EQ(p.xPixels, c.x) << c.value;
    EXPECT_EQ(p.yPixels, c.y) << c.value;
    EXPECT_EQ(err.find("Warning"), std::string::npos) << c.value;
  }
}

TEST(RBPlacementParametersTest, FlagsAndValues) {
  // Some of these options contradict each other. -noAdaptivePlotting wins over the
  // -adaptivePlotting after it, so 800x600 is not taken and the size stays 1280 by 1024; it turns
  // compressed plotting off too. One dash, two dashes and a plus are all accepted before a name.
  RBPlacement::Parameters p =
      make({"-noAdaptivePlotting", "-adaptivePlotting", "800x600", "--remCongestion",
            "+numRowsToRemove", "3", "-overlapRemCutoff", "77", "-obstacleFile", "obs.txt",
            "-macroOverlapIncreasing", "-centerOfGravityFSFP", "-pinToPinFSFP"});
  EXPECT_FALSE(p.adaptivePlotting);
  EXPECT_FALSE(p.compressedPlotting);
  EXPECT_EQ(p.xPixels, 1280u);
  EXPECT_EQ(p.yPixels, 1024u);
  EXPECT_TRUE(p.remCongestion);
  EXPECT_EQ(p.numRowsToRemove, 3u);
  EXPECT_EQ(p.overlapRemCutoff, 77u);
  EXPECT_EQ(p.obstacleFile, "obs.txt");
  EXPECT_FALSE(p.macroOverlapDecreasing);

  std::ostringstream os;
  os << p;
  const std::string s = os.str();
  // With a start of 0, rfind can match at the very beginning alone, so this tests that the heading
  // comes first.
  EXPECT_EQ(s.rfind(" RBPlacement Parameters\n", 0), 0u);
  EXPECT_NE(s.find("  NumRowsToRemove:   3\n"), std::string::npos);
  EXPECT_NE(s.find("  SpaceCellsAlg:     Equal Spacing\n"), std::string::npos);
  EXPECT_NE(s.find("  Remove Congestion: 1\n"), std::string::npos);
  EXPECT_NE(s.find("  adaptivePlotting: false\n"), std::string::npos);
  // The pixel lines are left out while adaptive plotting is off; the second set below prints them.
  EXPECT_EQ(s.find("X pixels"), std::string::npos);
  EXPECT_NE(s.find("  compressedPlotting: false\n"), std::string::npos);
  // Both FSFP flags were given, and centre of gravity takes precedence in the output.
  EXPECT_NE(s.find("  FSFP HPWL Evaluation: Center of Gravity\n"), std::string::npos);
  EXPECT_NE(s.find("  Obstacle File: obs.txt\n"), std::string::npos);

  // The dependence runs one way: switching compressed plotting off leaves adaptive plotting on.
  RBPlacement::Parameters q = make({"-noCompressedPlotting", "-pinToPinFSFP"});
  std::ostringstream os2;
  os2 << q;
  EXPECT_TRUE(q.adaptivePlotting);
  EXPECT_FALSE(q.compressedPlotting);
  EXPECT_NE(os2.str().find("    X pixels: 1280\n    Y pixels: 1024\n"), std::string::npos);
  EXPECT_NE(os2.str().find("  FSFP HPWL Evaluation: Pin to Pin\n"), std::string::npos);

  RBPlacement::Parameters copy(p);
  EXPECT_EQ(copy.obstacleFile, "obs.txt");
  EXPECT_EQ(copy.numRowsToRemove, 3u);
}

}  // namespace
