/*
 * Checks how a Verbosity is built from text, from numbers, from a vector and from a command line,
 * and then how it is copied, assigned and printed. Accepted input is read back through getLevels,
 * the index operator and the three named members. Refused input runs in a death-test child, where
 * both the way the process ends and its report are matched. A bad text given straight to the
 * constructor aborts, while a bad value after -verb ends the process with status 1.
 */
#include "ZovCommon/verbosity.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "isolatedRun.h"

namespace {

using Levels = std::vector<unsigned>;

TEST(Verbosity, DefaultIsOneOneOne) {
  Verbosity v;
  EXPECT_EQ(v.getLevels(), (Levels{1, 1, 1}));
  EXPECT_EQ(v.forActions, 1u);
}

// Runs of digits are the levels and other characters separate them: "a7b8c9" gives 7, 8, 9, and
// the trailing underscore of "2_0_1_" adds no level. A null text and a lone "0" both mean silent,
// which is three zeros.
TEST(Verbosity, LevelTextsParse) {
  struct {
    const char* text;
    Levels levels;
  } cases[] = {
      {"silent", {0, 0, 0}}, {"SiLeNt", {0, 0, 0}}, {"0", {0, 0, 0}},
      {nullptr, {0, 0, 0}},  {"0_0_0", {0, 0, 0}},  {"1_2_3", {1, 2, 3}},
      {"1 2 3", {1, 2, 3}},  {"1,2,3", {1, 2, 3}},  {"1_2_3_4", {1, 2, 3, 4}},
      {"a7b8c9", {7, 8, 9}}, {"2_0_1_", {2, 0, 1}}, {"+1_2_3", {1, 2, 3}},
  };
  for (auto& c : cases) {
    Verbosity v(c.text);
    EXPECT_EQ(v.getLevels(), c.levels) << (c.text ? c.text : "(null)");
    // Comparing addresses, not values, shows that the named members are the first three elements
    // themselves, so a write through either is seen by the other.
    EXPECT_EQ(&v.forActions, &v[0]);
    EXPECT_EQ(&v.forSysRes, &v[1]);
    EXPECT_EQ(&v.forMajStats, &v[2]);
  }
}

TEST(Verbosity, HundredLevelsAreAccepted) {
  std::string text;
  // Builds "0_1_2_..._99_", so level i has the value i and the last one is 99.
  for (int i = 0; i < 100; ++i) text += std::to_string(i) + "_";
  Verbosity v(text.c_str());
  ASSERT_EQ(v.getNumLevels(), 100u);
  EXPECT_EQ(v[99], 99u);
}

TEST(VerbosityDeathTest, BadTextsAreFatal) {
  const auto abort = ::testing::KilledBySignal(SIGABRT);
  EXPECT_EXIT(Verbosity("1_2"), abort,
              HasText("\n Can't ctruct Verbosity: need at least 3 levels\n   (Fatal error in "));
  // "00" does not get the shorthand given to "0", so it has too few levels.
  EXPECT_EXIT(Verbosity("00"), abort, HasText(" Can't ctruct Verbosity: need at least 3 levels"));
  // A minus sign is refused with the message for too large a level, although a plus sign is
  // skipped as a separator.
  EXPECT_EXIT(Verbosity("-1_1_1"), abort,
              HasText("\nVerbosity levels can't be >INT_MAX  (Fatal error in "));
  EXPECT_EXIT(Verbosity("1_1_2147483648"), abort, HasText("Verbosity levels can't be >INT_MAX"));
  std::string text;
  // One level more than the hundred accepted above.
  for (int i = 0; i < 101; ++i) text += "1_";
  EXPECT_EXIT(Verbosity(text.c_str()), abort,
              HasText("\nThis ctor can't work with 100+ verbosity levels  (Fatal error in "));
  Verbosity three;
  EXPECT_EXIT(three[3], abort, HasText("\nInexistant diagnostic type  (Fatal error in "));
  EXPECT_EXIT(Verbosity(Levels{1, 1}), abort,
              HasText("\nCan not initialize verbosity --- too few levels\n   (Fatal error in "));
  EXPECT_EXIT(Verbosity(2, 1, 1, 1), abort,
              HasText("\nCan not initialize verbosity --- too few levels\n "));
  // 1073741823 is INT_MAX / 2 for a 32-bit int. The bound itself is refused, and 1073741822 is the
  // largest value let through.
  EXPECT_EXIT(Verbosity(4, 1, 1, 1, 1073741823u), abort,
              HasText("\n Verbosity levels can't be > INT_MAX /2  (Fatal error in "));
  EXPECT_EXIT(Verbosity(5, 1, 1, 1, 2), abort, HasText("5 levels announced but 4 given"));
}

TEST(Verbosity, NumericConstructors) {
  EXPECT_EQ(Verbosity(3, 4, 5, 6).getLevels(), (Levels{4, 5, 6}));
  EXPECT_EQ(Verbosity(5, 1, 2, 3, 4, 1073741822u).getLevels(), (Levels{1, 2, 3, 4, 1073741822u}));
  // The first three levels are not validated.
  EXPECT_EQ(Verbosity(3, 4000000000u, 0, 0).forActions, 4000000000u);
  EXPECT_EQ(Verbosity(Levels{9, 8, 7, 6}).getLevels(), (Levels{9, 8, 7, 6}));
}

// One argument list, the levels it must give and whether the usage line goes to standard output.
struct CmdCase {
  std::vector<const char*> args;
  Levels levels;
  bool printsHelp;
};

TEST(Verbosity, FromCommandLine) {
  const CmdCase cases[] = {
      {{"prog", "-verb", "2_0_1"}, {2, 0, 1}, false},
      {{"prog", "-verb"}, {1, 1, 1}, false},
      {{"prog"}, {1, 1, 1}, false},
      {{"prog", "-verb", "silent"}, {0, 0, 0}, false},
      {{"prog", "-h", "-verb", "2_0_1"}, {0, 0, 0}, true},
      {{"prog", "-verb", "2_0_1", "+help"}, {0, 0, 0}, true},
  };
  // A help option wins wherever it stands: the levels become zero even with a valid -verb beside
  // it. A -verb without a value leaves the default 1, 1, 1.
  for (const CmdCase& c : cases) {
    ::testing::internal::CaptureStdout();
    // The vector has no null pointer after its last argument, unlike a real argv, so the count
    // alone marks the end.
    Verbosity v(static_cast<int>(c.args.size()), c.args.data());
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(v.getLevels(), c.levels) << c.args.size();
    EXPECT_EQ(out, c.printsHelp ? " -verb 1_1_1 | silent \n" : "");
  }
}

TEST(VerbosityDeathTest, CommandLineLevelsThatAreNotLevelsAreRefused) {
  // The command line is stricter than the text constructor: letters may separate levels there, as
  // in "a7b8c9", but "1a1b1" is refused here.
  for (const char* text : {"1_2", "abc", "1_x_1", "1a1b1", "-1_1_1", "1__1_2147483648"}) {
    const char* argv[] = {"prog", "-verb", text};
    EXPECT_EXIT(Verbosity(3, argv), ::testing::ExitedWithCode(1),
                HasText("Bad value \"" + std::string(text) +
                        "\" for option -verb: a verbosity such as 1_1_1"))
        << text;
  }
  for (const char* text : {"1_1_1", "0", "SILENT", "1 2 3 4", "2__0_1"}) {
    const char* argv[] = {"prog", "-verb", text};
    EXPECT_GE(Verbosity(3, argv).getLevels().size(), 3u) << text;
  }
}

TEST(Verbosity, CopyBindsReferencesToItsOwnLevels) {
  Verbosity a("1_2_3_4");
  Verbosity b(a);
  // If the copy had taken over the references of a, this write would change a instead of b.
  b.forActions = 9;
  EXPECT_EQ(a.forActions, 1u);
  EXPECT_EQ(b[0], 9u);
  EXPECT_EQ(b.getLevels(), (Levels{9, 2, 3, 4}));
}

TEST(Verbosity, AssignLargerIntoSmallerWarnsAndKeepsSize) {
  Verbosity target("7_7_7");
  Verbosity five("1_2_3_4_5");
  // References cannot be bound again after construction, so assignment has to work inside the
  // storage the target already has.
  const unsigned* storage = &target.forActions;
  ::testing::internal::CaptureStderr();
  target = five;
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("\n  Losing debug levels while assigning Verbosities\n  Use copy-construction"
                     " (Warning in verbosity.cpp:"),
            std::string::npos)
      << err;
  EXPECT_EQ(target.getLevels(), (Levels{1, 2, 3}));
  EXPECT_EQ(&target.forActions, storage);
}

TEST(Verbosity, AssignSmallerIntoLargerMakesExactCopy) {
  Verbosity target("7_7_7_7_7");
  const unsigned* storage = &target.forActions;
  ::testing::internal::CaptureStderr();
  target = Verbosity("1_2_3");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(target.getLevels(), (Levels{1, 2, 3}));
  EXPECT_EQ(&target.forActions, storage);
  // After shrinking from five levels to three, the named member and the index must still reach the
  // same element.
  target.forMajStats = 5;
  EXPECT_EQ(target[2], 5u);
}

TEST(Verbosity, PrintsLevels) {
  std::ostringstream three;
  three << Verbosity("1_2_3");
  EXPECT_EQ(three.str(),
            " Verbosity levels : 3\n"
            " For actions : 1,   For sys resources : 2,   For major stats : 3\n");

  std::ostringstream four;
  four << Verbosity("1_2_3_4");
  EXPECT_EQ(four.str(),
            " Verbosity levels : 4\n"
            " For actions : 1,   For sys resources : 2,   For major stats : 3\n"
            " Other levels :   4 \n");

  // Levels after the third are printed seven to a line: 4 to 10 fill the first line, and 11 and 12
  // go on an indented second one.
  std::ostringstream twelve;
  twelve << Verbosity("1_2_3_4_5_6_7_8_9_10_11_12");
  EXPECT_EQ(twelve.str(),
            " Verbosity levels : 12\n"
            " For actions : 1,   For sys resources : 2,   For major stats : 3\n"
            " Other levels :   4   5   6   7   8   9  10 \n"
            "       11  12 \n");
}

}  // namespace
