/*
 * Checks how program arguments become the fields of Command_Line: defaults, options that affect
 * one another, seeding, and the values that end the run. The parse() helper stands in for main()
 * by putting a program name in front of the arguments. Constructing a Command_Line may seed the
 * global std::rand, and a bad value exits the process with code 1, so those cases run as death
 * tests in a child process.
 */
#include "floorplanner/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using dovrelfp::Command_Line;

namespace {
// The list is taken by value because the program name is inserted into it. Parsing starts after
// that first entry, so without it the first option would be skipped.
Command_Line parse(std::vector<const char*> args) {
  args.insert(args.begin(), "prog");
  return Command_Line(static_cast<int>(args.size()), args.data());
}
}  // namespace

TEST(FpOptions, NoOptions) {
  Command_Line c = parse({});
  EXPECT_EQ(c.inFileName, "TESTS/ami49");
  EXPECT_TRUE(c.getSeed);
  EXPECT_EQ(c.startTime, 30000.f);
  // -9999 marks an option that was not given, here and for maxTopLevelNodes.
  EXPECT_EQ(c.reqdAR, -9999.f);
  EXPECT_TRUE(c.scaleTerms);
  EXPECT_EQ(c.FPrep, "Best");
  EXPECT_EQ(c.maxIterHier, 10);
  EXPECT_EQ(c.maxTopLevelNodes, -9999);
  EXPECT_FALSE(c.timeLimitGiven);
}

TEST(FpOptions, DefaultConstructor) {
  Command_Line c;
  EXPECT_FALSE(c.getSeed);
  EXPECT_TRUE(c.inFileName.empty());
  EXPECT_EQ(c.startTime, 30000.f);
  // The constructor starts the generator from a fixed seed, so the first number after each
  // construction is the same. A constructor that left the generator alone would give the second
  // number of the sequence here.
  const int first = std::rand();
  Command_Line again;
  EXPECT_EQ(std::rand(), first);
}

TEST(FpOptions, EdgeCases) {
  // Each case pairs arguments with a function that checks the result. The lambdas capture nothing,
  // so they convert to plain function pointers.
  struct Case {
    std::vector<const char*> args;
    void (*check)(const Command_Line&);
  } cases[] = {
      {{"-s", "7"},
       [](const Command_Line& c) {
         EXPECT_FALSE(c.getSeed);
         EXPECT_EQ(c.seed, 7);
       }},
      {{"-s", "-1"}, [](const Command_Line& c) { EXPECT_TRUE(c.getSeed); }},
      {{"-timeInit", "500"}, [](const Command_Line& c) { EXPECT_EQ(c.startTime, 500.f); }},
      {{"-startTime", "100", "-timeInit", "500"},
       [](const Command_Line& c) {
         // -timeInit alone also sets the start temperature, as the case above shows, but an
         // explicit -startTime keeps its own value.
         EXPECT_EQ(c.startTime, 100.f);
         EXPECT_EQ(c.timeInit, 500.f);
       }},
      {{"-AR", "1.5"},
       [](const Command_Line& c) {
         // Giving an aspect ratio also turns off the scaling of the terminals.
         EXPECT_EQ(c.reqdAR, 1.5f);
         EXPECT_FALSE(c.scaleTerms);
       }},
      {{"--noScaleTerms"},
       [](const Command_Line& c) {
         EXPECT_EQ(c.reqdAR, -9999.f);
         EXPECT_FALSE(c.scaleTerms);
       }},
      {{"-minWL", "-wireWeight", "0"}, [](const Command_Line& c) { EXPECT_FALSE(c.minWL); }},
      {{"-minWL", "-wireWeight", "0.2"},
       [](const Command_Line& c) {
         // -minWL holds only with a wire weight above 0; in the case before, a weight of 0
         // switches it off.
         EXPECT_TRUE(c.minWL);
         EXPECT_EQ(c.wireWeight, 0.2f);
       }},
      {{"-areaWeight", "1", "-wireWeight", "0"},
       [](const Command_Line& c) {
         // Both ends of the range 0 to 1 are accepted.
         EXPECT_EQ(c.areaWeight, 1.f);
         EXPECT_EQ(c.wireWeight, 0.f);
       }},
      {{"-AR", "-1.29384756657"},
       [](const Command_Line& c) {
         // This one negative value is taken as if -AR had not been given, so scaleTerms stays on
         // too. Other negative ratios, such as -1, end the run.
         EXPECT_EQ(c.reqdAR, -9999.f);
         EXPECT_TRUE(c.scaleTerms);
       }},
      {{"+T", "2.5"},
       [](const Command_Line& c) {
         EXPECT_TRUE(c.timeLimitGiven);
         EXPECT_EQ(c.timeLimit, 2.5f);
       }},
      {{"-plotNoNets", "-FPrep", "SeqPair", "-f", "x/y"},
       [](const Command_Line& c) {
         // -plotNoNets implies plot.
         EXPECT_TRUE(c.plot);
         EXPECT_TRUE(c.plotNoNets);
         EXPECT_EQ(c.FPrep, "SeqPair");
         EXPECT_EQ(c.inFileName, "x/y");
       }},
      {{"-f"}, [](const Command_Line& c) { EXPECT_EQ(c.inFileName, "TESTS/ami49"); }},
      {{"-saveBrova", "out", "-maxTopLevelNodes", "80", "-dontClusterMacros", "-solveTop"},
       [](const Command_Line& c) {
         EXPECT_TRUE(c.saveBrovaGiven);
         EXPECT_EQ(c.brovaBaseFile, "out");
         EXPECT_EQ(c.maxTopLevelNodes, 80);
         EXPECT_TRUE(c.dontClusterMacros);
         EXPECT_TRUE(c.solveTop);
       }},
  };
  for (const Case& c : cases) c.check(parse(c.args));
}

TEST(FpOptions, FileNamesOfAnyLengthAreKept) {
  // A named string, so that the pointer from c_str() stays valid while the arguments are read.
  const std::string longName = "/deep/" + std::string(3000, 'n') + "/n100";
  EXPECT_EQ(parse({"-f", longName.c_str()}).inFileName, longName);
}

TEST(FpOptions, FixedSeedSeedsTheGenerator) {
  // The result is dropped on purpose; only the seeding done by the constructor matters.
  parse({"-s", "7"});
  const int a = std::rand();
  std::srand(7);
  EXPECT_EQ(std::rand(), a);
}

TEST(FpOptions, BadValuesEndTheRun) {
  // Both weights are out of range, but the anchors ^ and $ require the areaWeight message to be
  // the whole output, so the run must end at the first bad value.
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        parse({"-areaWeight", "1.2", "-wireWeight", "2"});
      },
      testing::ExitedWithCode(1), "^areaWeight should be : 0 <= areaWeight <= 1\n$");
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        parse({"-wireWeight", "-0.1"});
      },
      testing::ExitedWithCode(1), "wireWeight should be : 0 <= wireWeight <= 1");
  // Here -t is the last argument and has no value after it. These messages go to stderr already,
  // so the stream is not redirected.
  EXPECT_EXIT(parse({"-maxWS", "10", "-t"}), testing::ExitedWithCode(1),
              "Option -t is given without a value: a number is expected");
  EXPECT_EXIT(parse({"-s", "seven"}), testing::ExitedWithCode(1),
              "Bad value \"seven\" for option -s: an unsigned number");
  EXPECT_EXIT(parse({"-n", "2.5"}), testing::ExitedWithCode(1),
              "Bad value \"2.5\" for option -n: an integer");
}

// An outline that no run can use is refused as the options are read; the
// ends of the ranges are taken.
TEST(FpOptions, OutlineOutsideItsRangeIsRefused) {
  // The expected texts are used as regular expressions. The ratio range includes both ends, while
  // the whitespace range leaves out -100: the outline area is the block area times 1 + maxWS /
  // 100, which would be 0 there.
  struct Case {
    const char* key;
    const char* value;
    const char* expected;
  } refused[] = {
      {"-AR", "0", "an aspect ratio from 0.1 to 10"},
      {"-AR", "-1", "an aspect ratio from 0.1 to 10"},
      {"-AR", "0.09", "an aspect ratio from 0.1 to 10"},
      {"-AR", "10.5", "an aspect ratio from 0.1 to 10"},
      {"-maxWS", "-200", "a percentage above -100 up to 1000"},
      {"-maxWS", "-100", "a percentage above -100 up to 1000"},
      {"-maxWS", "1e9", "a percentage above -100 up to 1000"},
      {"-maxWS", "1000.5", "a percentage above -100 up to 1000"},
  };
  for (const Case& c : refused)
    EXPECT_EXIT(parse({c.key, c.value}), testing::ExitedWithCode(1),
                std::string("Bad value \"") + c.value + "\" for option " + c.key + ": " +
                    c.expected + " is expected")
        << c.key << " " << c.value;
  EXPECT_EQ(parse({"-AR", "0.1"}).reqdAR, 0.1f);
  EXPECT_EQ(parse({"-AR", "10"}).reqdAR, 10.f);
  // -100 itself is refused, so a value just above it stands for the lower end; it leaves an
  // outline of 0.5% of the block area.
  EXPECT_EQ(parse({"-maxWS", "-99.5"}).maxWS, -99.5f);
  EXPECT_EQ(parse({"-maxWS", "1000"}).maxWS, 1000.f);
}
