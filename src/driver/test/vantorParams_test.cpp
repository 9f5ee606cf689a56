/*
 * Builds VantorParams from hand-written argument arrays and checks the fields it sets, the text it
 * prints and the errors that end the process. Each array starts with the program name, and the
 * count passed beside it includes that name. Standard output is captured around the parsing, and
 * each capture is closed before the next opens, since GoogleTest allows one at a time.
 */
#include "driver/vantorParams.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(VantorParams, OptionsAndTheirInteractions) {
  testing::internal::CaptureStdout();
  {
    const char* a[] = {"vantor", "-ispd05", "-fixOr", "-f", "x.aux"};
    VantorParams p(5, a);
    EXPECT_TRUE(p.fixOr);
    EXPECT_TRUE(p.ispd05);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(
      out.find("Meta-Option \"ispd05\" detected:\n  - cell orientations will not be changed\n"),
      std::string::npos);

  testing::internal::CaptureStdout();
  {
    // With both switches given, -fixOr prevails over the -noFixOr before it.
    const char* a[] = {"vantor", "-f", "x.aux", "-noFixOr", "-fixOr"};
    EXPECT_TRUE(VantorParams(5, a).fixOr);
    // Both ends of the 32-bit unsigned range, 0 and 4294967295, mean a complete placement; 100
    // stops early.
    const char* b[] = {"vantor", "-f", "x.aux", "-stopAtBins", "0"};
    EXPECT_TRUE(VantorParams(5, b).completePlacement);
    const char* c[] = {"vantor", "-f", "x.aux", "-stopAtBins", "4294967295"};
    EXPECT_TRUE(VantorParams(5, c).completePlacement);
    const char* d[] = {"vantor", "-f", "x.aux", "-stopAtBins", "100"};
    EXPECT_FALSE(VantorParams(5, d).completePlacement);
    // Option names match with a double dash and in upper case too.
    const char* f[] = {"vantor", "-f", "x.aux", "--NUM", "7"};
    EXPECT_EQ(VantorParams(5, f).numRuns, 7u);
    // A missing value is no error here and leaves the name empty, unlike -num below.
    const char* g[] = {"vantor", "-f", "x.aux", "-saveAsBookshelf"};
    EXPECT_TRUE(VantorParams(4, g).saveAsBookshelf.empty());
    const char* h[] = {"vantor", "-f", "x.aux", "-num", "0", "-noSwapping", "-faster"};
    VantorParams ph(7, h);
    EXPECT_EQ(ph.numRuns, 0u);
    EXPECT_FALSE(ph.greedySwapping);
    EXPECT_TRUE(ph.faster);
  }
  testing::internal::GetCapturedStdout();
}

TEST(VantorParams, HelpReadsNoOption) {
  testing::internal::CaptureStdout();
  const char* a[] = {"vantor", "-help", "-ispd05", "-num", "3", "-save", "-noSwapping"};
  VantorParams p(7, a);
  const std::string out = testing::internal::GetCapturedStdout();
  // Set even though no option was read, so this is the default.
  EXPECT_TRUE(p.fixOr);
  EXPECT_FALSE(p.ispd05);
  EXPECT_EQ(p.numRuns, 1u);
  EXPECT_FALSE(p.save);
  EXPECT_TRUE(p.greedySwapping);
  EXPECT_EQ(out.find("Meta-Option"), std::string::npos);
  EXPECT_NE(out.find(" -verb 1_1_1 | silent "), std::string::npos);
  EXPECT_NE(out.find(" -log <filename>  - print all output to a file instead of the screen\n\n"),
            std::string::npos);
}

TEST(VantorParamsDeathTest, BadNumbersAreFatal) {
  // The user's error: exit status 1.
  const auto one = ::testing::ExitedWithCode(1);
  // The word after -num is taken as its value even when it is itself an option.
  const char* a[] = {"vantor", "-f", "x.aux", "-num", "-save"};
  EXPECT_EXIT(VantorParams(5, a), one, "Bad value \"-save\" for option -num");
  // One past the 32-bit maximum; wrapped, it would become 0, which is an accepted count.
  const char* b[] = {"vantor", "-f", "x.aux", "-num", "4294967296"};
  EXPECT_EXIT(VantorParams(5, b), one, "Bad value \"4294967296\" for option -num");
  const char* c[] = {"vantor", "-f", "x.aux", "-num"};
  EXPECT_EXIT(VantorParams(4, c), one, "Option -num is given without a value");
  const char* d[] = {"vantor", "-f", "x.aux", "-num", "-2"};
  EXPECT_EXIT(VantorParams(5, d), one, "Bad value \"-2\" for option -num");
  const char* e[] = {"vantor", "-f", "x.aux", "-stopAtBins", "many"};
  EXPECT_EXIT(VantorParams(5, e), one, "Bad value \"many\" for option -stopAtBins");
}

}  // namespace
