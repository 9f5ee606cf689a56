// Block sizes taken exactly from the files wherever the blocks lie, the
// written block file that keeps them, and what the readers say about the
// parts of a file they do not use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "floorplanner/DB.h"
#include "floorplanner/fpNum.h"
#include "fpTestUtil.h"
#include "testsupport/testFiles.h"

using namespace dovrelfp;
using zovtest::readLines;
using zovtest::writeText;

namespace {

ExactDecimal exact(const char* text) {
  ExactDecimal d;
  EXPECT_TRUE(parseExactDecimal(text, d)) << text;
  return d;
}

// A block file of one hard block with the given corners and one pad.
std::string oneHardBlock(const std::string& corners) {
  return "X\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 1\nNumTerminals : 1\n"
         "h hardrectilinear 4 " +
         corners + "\np terminal\n";
}

}  // namespace

TEST(FpExactFiles, DifferencesOfDecimalsRoundOnce) {
  const struct {
    const char *a, *b;
    float diff;
  } cases[] = {
      {"100000043", "100000000", 43.f},
      {"143.3", "100", 43.3f},
      {"1000000043.3", "1000000000", 43.3f},
      {"1e9", "999999967", 33.f},
      {"1000000001", "1e+9", 1.f},
      {"+1.5e3", "1499.75", 0.25f},
      {"-0.5", "-1", 0.5f},
      {"1", "3", -2.f},
      {"-2.5", "0.5", -3.f},
      {"0.1", "0.10", 0.f},
      {"0", "-0", 0.f},
      {"3.4e38", "-3.4e38", 0.f},  // beyond the largest float
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " - " + c.b);
    float d = -1.f;
    const bool finite = exactDifference(exact(c.a), exact(c.b), d);
    if (std::string(c.a) == "3.4e38") {
      EXPECT_FALSE(finite);
      continue;
    }
    ASSERT_TRUE(finite);
    EXPECT_EQ(d, c.diff);
  }
  EXPECT_EQ(compareExact(exact("1.0"), exact("1")), 0);
  EXPECT_EQ(compareExact(exact("1e1"), exact("10.000")), 0);
  EXPECT_EQ(compareExact(exact("-0"), exact("0")), 0);
  EXPECT_LT(compareExact(exact("-2"), exact("-1.5")), 0);
  EXPECT_GT(compareExact(exact("1000000001"), exact("1e9")), 0);
  ExactDecimal d;
  for (const char* bad : {"", "1x", "nan", "inf", "1e400", "0x10", "--1"})
    EXPECT_FALSE(parseExactDecimal(bad, d)) << bad;
}

// A hard block is as large as its corners say, wherever they lie: its size
// is the difference of the corners as written, rounded once.
TEST(FpExactFiles, HardBlockSizeDoesNotDependOnWhereItLies) {
  const struct { const char *w, *h; } sizes[] = {{"43", "33"}, {"43.3", "33.7"}, {"0.001", "2.5"}};
  for (const char* offset : {"0", "100", "1000", "100000000", "1000000000", "-1000000000"}) {
    for (const auto& s : sizes) {
      const double o = std::atof(offset);
      auto at = [o](const char* v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.3f", o + std::atof(v));
        return std::string(buf);
      };
      const std::string x0 = at("0"), y0 = at("0"), x1 = at(s.w), y1 = at(s.h);
      const std::string corners = "(" + x0 + ", " + y0 + ") (" + x0 + ", " + y1 + ") (" + x1 +
                                  ", " + y1 + ") (" + x1 + ", " + y0 + ")";
      SCOPED_TRACE(corners);
      writeText("./off.blocks", oneHardBlock(corners));
      Nodes nodes;
      nodes.parseNodes("off.blocks");
      ASSERT_EQ(nodes._nodes.size(), 1u);
      EXPECT_EQ(nodes._nodes[0]._width, std::stof(s.w));
      EXPECT_EQ(nodes._nodes[0]._height, std::stof(s.h));
    }
  }
}
