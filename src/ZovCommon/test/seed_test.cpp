/*
 * Checks how seeds are chosen, replaced, logged and reported through the files seeds.in and
 * seeds.out. Both hold a completion flag, the external seed and then explicit seeds, so a finished
 * log can serve as the next input. A typical test writes seeds.in, creates generators in a child
 * process and reads the log in the parent. The log's flag is 1 while the process runs and 0 once
 * it has ended or cleaned up. Misused calls end in SIGABRT, an unusable seeds.in in exit status 1,
 * and doubtful leftovers only in a warning.
 */
#include "ZovCommon/seed.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ZovCommon/r250.h"
#include "isolatedRun.h"

namespace {

using SeedTest = IsolatedDirTest;

// The text is compared as written, including the blank before the newline.
const std::string kNotice =
    "File seeds.in exists and will override all seeds, including hardcoded ones \n";

// Draws of a fresh automatic-seed generator, as text.
std::string someDraws(unsigned seed) {
  // UINT_MAX asks for the next automatic seed, any other value is an explicit one. The generator
  // is new in each call, so two calls with UINT_MAX use two different seeds.
  RandomKernel250 gen(seed);
  std::string out;
  // 300 draws go beyond the 250 state words, so the text also covers values computed from earlier
  // draws.
  for (int i = 0; i < 300; ++i) out += std::to_string(gen.draw()) + " ";
  return out;
}

// Automatic seeds are the external seed plus a running count, and explicit ones do not advance it:
// d gets 12348 although 7 came in between. The log leaves automatic seeds out, since they follow
// from the external seed.
TEST_F(SeedTest, SeedsInFixesExternalSeedAndAutomaticSeedsCount) {
  writeFile("seeds.in", "0\n12345\n");
  ZOV_RUN_ISOLATED_STDERR(IsText(kNotice), {
    EXPECT_EQ(RandomRoot::getExternalSeed(), 4294967295u);
    RandomKernel250 a(UINT_MAX), b(UINT_MAX), c(UINT_MAX);
    EXPECT_EQ(RandomRoot::getExternalSeed(), 12345u);
    EXPECT_EQ(a.getSeed(), 12345u);
    EXPECT_EQ(b.getSeed(), 12346u);
    EXPECT_EQ(c.getSeed(), 12347u);
    RandomKernel250 explicitSeed(7);  // no third number: used as given
    EXPECT_EQ(explicitSeed.getSeed(), 7u);
    EXPECT_EQ(readFile("seeds.out"), "1\n12345\n7\n");
    RandomKernel250 d(UINT_MAX);
    EXPECT_EQ(d.getSeed(), 12348u);
  });
  // The child has ended, so the flag has changed from 1 to 0.
  EXPECT_EQ(readFile("seeds.out"), "0\n12345\n7\n");
  EXPECT_EQ(readFile("seeds.in"), "0\n12345\n");  // left in place
}

// Numbers after the external seed replace explicit seeds in order of creation: 99 takes the place
// of 7. Automatic seeds use none of them, and once they run out 8 is used as given. The log holds
// the seed really used, 99 and not 7.
TEST_F(SeedTest, SeedsInReplacesExplicitSeedsWhileItHasNumbers) {
  writeFile("seeds.in", "0 12345 99\n");
  ZOV_RUN_ISOLATED({
    RandomKernel250 first(7);
    EXPECT_EQ(first.getSeed(), 99u);
    RandomKernel250 automatic(UINT_MAX);
    EXPECT_EQ(automatic.getSeed(), 12345u);
    RandomKernel250 second(8);
    EXPECT_EQ(second.getSeed(), 8u);
  });
  EXPECT_EQ(readFile("seeds.out"), "0\n12345\n99\n8\n");
}

// The sum is taken modulo 2^32, so 4294967295 is followed by 0. As an external seed the value is
// valid, although as an argument it asks for an automatic seed.
TEST_F(SeedTest, AutomaticSeedsWrapAroundFromLargestValue) {
  writeFile("seeds.in", "0\n4294967295\n");
  ZOV_RUN_ISOLATED({
    RandomKernel250 a(UINT_MAX), b(UINT_MAX);
    EXPECT_EQ(a.getSeed(), 4294967295u);
    EXPECT_EQ(b.getSeed(), 0u);
  });
}

// Each identifier has its own count, and a counter given explicitly does not advance it: after a5
// the next automatic "A" is 2, not 6.
TEST_F(SeedTest, NewStyleCountersPerIdentifier) {
  writeFile("seeds.in", "0\n5\n");
  ZOV_RUN_ISOLATED({
    SeedHandler a0("A", UINT_MAX), a1("A", UINT_MAX), b0("B", UINT_MAX), a5("A", 5),
        a2("A", UINT_MAX);
    EXPECT_EQ(a0.getCounter(), 0u);
    EXPECT_EQ(a1.getCounter(), 1u);
    EXPECT_EQ(b0.getCounter(), 0u);
    EXPECT_EQ(a5.getCounter(), 5u);
    EXPECT_EQ(a2.getCounter(), 2u);
    EXPECT_STREQ(a2.getLocIdent(), "A");
    EXPECT_TRUE(a2.isNewStyle());
    // New-style seeds are neither read from seeds.in nor logged.
    RandomKernel250 explicitSeed(3);
    EXPECT_EQ(explicitSeed.getSeed(), 3u);
  });
  // The 5 here is the external seed from seeds.in, not the counter of a5.
  EXPECT_EQ(readFile("seeds.out"), "0\n5\n3\n");
}

TEST_F(SeedTest, WithoutSeedsInTheSeedIsNondeterministicAndLogged) {
  ZOV_RUN_ISOLATED({
    RandomKernel250 a(UINT_MAX);
    unsigned ext = RandomRoot::getExternalSeed();
    EXPECT_EQ(a.getSeed(), ext);
    EXPECT_EQ(readFile("seeds.out"), "1\n" + std::to_string(ext) + "\n");
    writeFile("ext.txt", std::to_string(ext));
  });
  // The child's memory is gone, so its seed comes back through a file.
  const std::string ext = readFile("ext.txt");
  EXPECT_EQ(readFile("seeds.out"), "0\n" + ext + "\n");
}

// With an external seed E, the automatic generators of a run use E, E + 1 and E + 2, and the log
// holds E and 77. That is enough for the second run to give the same draws.
TEST_F(SeedTest, CompletedSeedsOutRepeatsTheRun) {
  // Run 1: a non-deterministic seed, an explicit seed, automatic seeds.
  ZOV_RUN_ISOLATED({
    std::string draws = someDraws(UINT_MAX) + someDraws(77) + someDraws(UINT_MAX);
    RandomDouble d(0.0, 10.0);
    for (int i = 0; i < 10; ++i) draws += std::to_string(double(d)) + " ";
    writeFile("draws1.txt", draws);
  });
  // Copied only after the child has ended, when the flag is 0; a copy with flag 1 would count as
  // coming from an unfinished process.
  std::filesystem::copy_file("seeds.out", "seeds.in",
                             std::filesystem::copy_options::overwrite_existing);
  ZOV_RUN_ISOLATED({
    std::string draws = someDraws(UINT_MAX) + someDraws(77) + someDraws(UINT_MAX);
    RandomDouble d(0.0, 10.0);
    for (int i = 0; i < 10; ++i) draws += std::to_string(double(d)) + " ";
    writeFile("draws2.txt", draws);
  });
  // Two empty files would also compare equal.
  ASSERT_FALSE(readFile("draws1.txt").empty());
  EXPECT_EQ(readFile("draws1.txt"), readFile("draws2.txt"));
}

// abort() runs no destructors or exit handlers, so the fatal report itself has to set the flag in
// seeds.out to 0 before the process dies.
TEST_F(SeedTest, FatalReportAfterFirstGeneratorCompletesTheLog) {
  writeFile("seeds.in", "0\n4711\n");
  auto run = [] {
    RandomKernel250 a(UINT_MAX);
    zovfatal(false, "stop");
  };
  EXPECT_EXIT(run(), ::testing::KilledBySignal(SIGABRT),
              HasText("\nThe random seed for this run was 4711\n"));
  EXPECT_EQ(readFile("seeds.out"), "0\n4711\n");
}

// Flag 1 marks a log that another process may still be writing. The run goes on with its seeds,
// but neither the external seed nor the explicit 9 is logged, and the old file stays as it was.
TEST_F(SeedTest, SeedsOutInUseIsNotOverwritten) {
  writeFile("seeds.in", "0\n222\n");
  writeFile("seeds.out", "1\n111\n");
  ZOV_RUN_ISOLATED_STDERR(
      HasText("\nFile seeds.out is in use; random seeds from this process will not be logged.\n"
              "Initial non-deterministic seed is 222.\nIf there is no other process running in "
              "this directory, then an earlier\nprocess may have terminated\nabnormally. You "
              "should remove or rename seeds.out\n (Warning in seed.cpp:"),
      {
        RandomKernel250 a(UINT_MAX), b(9);
        EXPECT_TRUE(SeedHandler::isLoggingOff());
      });
  EXPECT_EQ(readFile("seeds.out"), "1\n111\n");
}

// A first word that is no flag leaves it open whether the file is in use, so it is kept, just like
// one in use.
TEST_F(SeedTest, UnreadableSeedsOutTurnsLoggingOff) {
  writeFile("seeds.in", "0\n333\n");
  writeFile("seeds.out", "garbage\n");
  ZOV_RUN_ISOLATED_STDERR(
      HasText("\nUnable to determine whether file seeds.out is in use; random seeds from this "
              "process will not be logged.\n  Initial non-deterministic seed is 333 (Warning in "),
      { RandomKernel250 a(UINT_MAX); });
  EXPECT_EQ(readFile("seeds.out"), "garbage\n");
}

// Flag 0 means that the earlier process has finished, so its log is replaced as a whole and not
// appended to.
TEST_F(SeedTest, CompletedSeedsOutIsReplaced) {
  writeFile("seeds.in", "0\n444\n");
  writeFile("seeds.out", "0\n1\n2\n3\n");
  ZOV_RUN_ISOLATED_STDERR(IsText(kNotice), { RandomKernel250 a(UINT_MAX); });
  EXPECT_EQ(readFile("seeds.out"), "0\n444\n");
}

// Flag 1 in seeds.in only brings a warning; the seed 555 is used all the same.
TEST_F(SeedTest, SeedsInFromUnfinishedProcessWarnsAndRunsOn) {
  writeFile("seeds.in", "1\n555\n");
  ZOV_RUN_ISOLATED_STDERR(
      HasText(kNotice + "\nFile seeds.in appears to come from a process that never completed\n"
                        " (Warning in seed.cpp:"),
      {
        RandomKernel250 a(UINT_MAX);
        EXPECT_EQ(a.getSeed(), 555u);
      });
}

// A pattern that matches exactly `text` followed by the place of a report in
// seed.cpp and nothing after it.
std::string exactlyWithPlace(const std::string& text) {
  // Both anchors are needed: without them the pattern would also match a report with extra text
  // around it.
  std::string re = "^";
  for (const char c : text) {
    // Escapes regex characters, so that the dot in "seeds.in" matches only a dot. strchr() also
    // finds the terminating zero, so the text must not contain a zero byte.
    if (std::strchr(".[]{}()*+?|^$\\", c)) re += '\\';
    re += c;
  }
  // The line number is matched as any digits, so edits to seed.cpp do not break the tests.
  return re + "  \\(Fatal error in seed\\.cpp:[0-9]+\\)\n$";
}

// A seeds.in without a seed is the environment's fault: exit status 1 and a
// report that says what is wrong with the file, with no seed line (there is
// no seed yet) and no seed log. Any number from 0 up is a seed.
TEST_F(SeedTest, SeedsInWithoutAReadableSeedEndsWithStatusOne) {
  const std::string cannot =
      "File seeds.in exists but program was unable to read initial seed therefrom: ";
  const std::string notNumber = " is not a number from 0 to 4294967295";
  // Every such report ends by saying what the file must hold.
  const std::string form =
      "; seeds.in must hold the completion flag 0 and then the seed, numbers from 0 to "
      "4294967295 separated by white space (as -seed writes it)";
  struct Case {
    const char* text;
    std::string report;  // empty: the seed is read
    unsigned seed;
  };
  // The bad seeds cover what a lenient parser might accept: a minus sign, one more than the
  // largest value, and digits followed by a letter. The good ones show that 0, the largest value,
  // a plus sign and a missing final newline are all allowed.
  const Case cases[] = {
      {"", "the file is empty", 0},
      {" \n\n", "the file is empty", 0},
      {"0\n", "it holds no seed after the completion flag", 0},
      {"seed\n", "the completion flag (its first word) \"seed\"" + notNumber, 0},
      {"0\nabc\n", "the seed (its second word) \"abc\"" + notNumber, 0},
      {"0 -5\n", "the seed (its second word) \"-5\"" + notNumber, 0},
      {"0 4294967296\n", "the seed (its second word) \"4294967296\"" + notNumber, 0},
      {"0 12x\n", "the seed (its second word) \"12x\"" + notNumber, 0},
      {"0\n0\n", "", 0},
      {"0 4294967295", "", 4294967295u},
      {"0\n+77\n", "", 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    writeFile("seeds.in", c.text);
    // A case that is read leaves a log behind, which would upset the check for a missing seeds.out
    // in a later case.
    std::filesystem::remove("seeds.out");
    if (c.report.empty()) {
      ZOV_RUN_ISOLATED({
        RandomKernel250 a(UINT_MAX);
        EXPECT_EQ(a.getSeed(), c.seed);
      });
      continue;
    }
    auto run = [] { RandomKernel250 a(UINT_MAX); };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1),
                exactlyWithPlace(kNotice + "\n" + cannot + c.report + form));
    EXPECT_FALSE(exists("seeds.out"));
  }
}

// A seeds.in that cannot be read is not passed over for another seed.
TEST_F(SeedTest, UnreadableSeedsInEndsWithStatusOne) {
  // A directory of that name exists but cannot be read as a file, which gives a read error without
  // depending on file permissions.
  std::filesystem::create_directory("seeds.in");
  auto run = [] { RandomKernel250 a(UINT_MAX); };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1),
              exactlyWithPlace(kNotice + "\nFile seeds.in exists but program was unable to "
                                         "read initial seed therefrom: it cannot be read: Is a "
                                         "directory"));
  std::filesystem::remove("seeds.in");
}

// The override acts like a seed from seeds.in: the first automatic generator gets 777 itself and
// the log records it.
TEST_F(SeedTest, ProgrammaticOverride) {
  ZOV_RUN_ISOLATED({
    SeedHandler::overrideExternalSeed(777);
    RandomKernel250 a(UINT_MAX);
    EXPECT_EQ(a.getSeed(), 777u);
    EXPECT_EQ(RandomRoot::getExternalSeed(), 777u);
  });
  EXPECT_EQ(readFile("seeds.out"), "0\n777\n");

  // By now the first generator has fixed the external seed, so a late override is fatal rather
  // than ignored.
  auto late = [] {
    RandomKernel250 a(UINT_MAX);
    SeedHandler::overrideExternalSeed(1);
  };
  EXPECT_EXIT(late(), ::testing::KilledBySignal(SIGABRT),
              HasText("Can't call SeedHandler::overrideExternalSeed() after creating a random "
                      "object  (Fatal"));
  // UINT_MAX is refused here, although seeds.in may hold that value.
  EXPECT_EXIT(SeedHandler::overrideExternalSeed(UINT_MAX), ::testing::KilledBySignal(SIGABRT),
              HasText("Can't pass UINT_MAX to SeedHandler::overrideExternalSeed()  (Fatal"));
}

// The file wins over the call in the program, and a warning tells the user that 777 is not used.
TEST_F(SeedTest, SeedsInBeatsProgrammaticOverride) {
  writeFile("seeds.in", "0\n888\n");
  ZOV_RUN_ISOLATED_STDERR(
      HasText("\n\nThere is a programmatic override of the external seed, which will be ignored "
              "because seeds.in exists (Warning in seed.cpp:"),
      {
        SeedHandler::overrideExternalSeed(777);
        RandomKernel250 a(UINT_MAX);
        EXPECT_EQ(a.getSeed(), 888u);
      });
}

// Logging is turned off before the first generator is made, so the file is never created; the
// seeds themselves do not change.
TEST_F(SeedTest, TurnedOffLoggingLeavesNoSeedsOut) {
  ZOV_RUN_ISOLATED({
    SeedHandler::turnOffLogging();
    RandomKernel250 a(UINT_MAX), b(5);
    EXPECT_EQ(b.getSeed(), 5u);
  });
  EXPECT_FALSE(exists("seeds.out"));
}

// clean() is final even if no generator was made before it.
TEST_F(SeedTest, GeneratorAfterCleanIsFatal) {
  auto run = [] {
    SeedHandler::clean();
    RandomKernel250 a(UINT_MAX);
  };
  EXPECT_EXIT(run(), ::testing::KilledBySignal(SIGABRT),
              HasText("\nCan't create random object after calling SeedHandler::clean()  (Fatal "
                      "error in seed.cpp:"));
}

// The first clean() sets the flag to 0 while the process still runs. The second call and the end
// of the process must leave the log unchanged.
TEST_F(SeedTest, CleanTwiceIsHarmless) {
  writeFile("seeds.in", "0\n10\n");
  ZOV_RUN_ISOLATED({
    RandomKernel250 a(UINT_MAX);
    SeedHandler::clean();
    EXPECT_EQ(readFile("seeds.out"), "0\n10\n");
    SeedHandler::clean();
    EXPECT_TRUE(SeedHandler::isCleaned());
  });
  EXPECT_EQ(readFile("seeds.out"), "0\n10\n");
}

// Six significant digits of 1734280000 leave steps of 10000 seconds, so the time alone separates
// runs poorly. The last number is added only if the pointer is not null, and it keeps its sign.
TEST(SeedText, NondeterministicSeedTextKeepsSixDigitsOfTime) {
  int r = -1059384211;
  EXPECT_EQ(nondetSeedText(1734280000.0, 4711, &r), "1.73428e+09 4711 -1059384211");
  EXPECT_EQ(nondetSeedText(1734280000.0, 4711, nullptr), "1.73428e+09 4711");
}

}  // namespace
