/*
 * Checks how a command line becomes a BrovaParameters object and how that object prints itself.
 * Most tests walk a table whose rows pair arguments with a predicate on the result, a message
 * expected at exit, or lines of the printed report. The params helper does the parsing in nearly
 * all of them. Parsing may announce things on stdout and warn on stderr, so tests capture a stream
 * before calling it and must end that capture before starting another on the same stream. Rows
 * that end the program run as death tests, in a child process, so the remaining rows still get
 * their turn.
 */
#include "topdown/brovaParams.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tdTestUtil.h"

namespace {

using tdtest::params;

// A predicate is used instead of an expected value because rows look at members of different
// types, and often at several at once. A failing predicate can't say what it tested, so the text
// in what has to identify the row in the log.
struct MemberCase {
  std::vector<std::string> args;
  // The argument is const, so the auto& of the generic lambdas in the table deduces a const type
  // and a row can only read the parameters.
  std::function<bool(const BrovaParameters&)> holds;
  const char* what;
};

// Pins the starting point that other tests lean on. A row that expects a default, such as
// branching factor 2 after "-tryHarder 1", proves little by itself and has to be read together
// with these values.
TEST(BrovaParameters, EmptyCommandLineGivesDefaults) {
  const BrovaParameters p = params({});
  EXPECT_EQ(p.stopAtBins, 0u);
  EXPECT_EQ(p.replaceSmallBins, AtTheEnd);
  EXPECT_TRUE(p.layerSeeds.empty());
  EXPECT_EQ(p.fpRepresentation, "SeqPair");
  EXPECT_EQ(p.verb.forActions, 1u);
  EXPECT_EQ(p.verb.forMajStats, 1u);
  EXPECT_TRUE(p.useWtCut && p.useHPWL && p.useFeedback && p.acceleratedFeedback);
  EXPECT_FALSE(p.splitterParams.honorRgnConstr);
  EXPECT_EQ(p.splitterParams.branchingFactor, 2u);
  EXPECT_EQ(p.tivermParams.mlNetThreshold, 0u);
  // This is the largest 32-bit unsigned value, so no layer number held in an unsigned lies beyond
  // the default end.
  EXPECT_EQ(p.endOverlappingLayer, 4294967295u);
  EXPECT_TRUE(p.useOA.empty());
}

// Covers precedence as well as plain assignment. Several rows give conflicting options in the
// order that would defeat a parser in which the last one wins: -noBrisel beats a later -brisel,
// and -branchingFactor 4 beats a later "-tryHarder 3".
TEST(BrovaParameters, OptionsToMembers) {
  // The -tryHarder rows show that the branching factor doesn't follow the value in one simple
  // step: 1 gives 2, 3 gives 10 and 20 gives 21. For -stopAtBins the largest unsigned value stands
  // for a missing one, so 4294967295 ends as 0. A later -noWtCut doesn't undo -wtCutThresh, which
  // leaves useWtCut on.
  const MemberCase cases[] = {
      {{"-noBrisel", "-brisel"}, [](auto& p) { return !p.useBrisel; }, "brisel order"},
      {{"-brisel"}, [](auto& p) { return p.useBrisel; }, "brisel"},
      {{"-noPrePartFix", "-prePartFix"}, [](auto& p) { return !p.prePartFix; }, "prePartFix"},
      {{"-setLayerSeeds", "0:1:1"},
       [](auto& p) {
         // Seeds keep their order and their duplicates: the second 1 is an entry of its own.
         return p.layerSeeds == std::vector<unsigned>{0, 1, 1};
       },
       "layer seeds 0:1:1"},
      {{"-setLayerSeeds", ":5:"},
       [](auto& p) {
         // The empty piece before the first colon reads as 0, but the final colon adds no entry.
         // So ":5:" gives two seeds, 0 and 5, and not three.
         return p.layerSeeds == std::vector<unsigned>{0, 5};
       },
       "empty piece, final colon"},
      {{"-tryHarder", "3"},
       [](auto& p) { return p.splitterParams.branchingFactor == 10; },
       "tryHarder 3"},
      {{"-tryHarder", "20"},
       [](auto& p) { return p.splitterParams.branchingFactor == 21; },
       "tryHarder 20"},
      {{"-tryHarder", "1"},
       [](auto& p) { return p.splitterParams.branchingFactor == 2; },
       "tryHarder 1"},
      {{"-faster", "2"}, [](auto& p) { return p.splitterParams.branchingFactor == 1; }, "faster 2"},
      {{"-branchingFactor", "4", "-tryHarder", "3"},
       [](auto& p) { return p.splitterParams.branchingFactor == 4; },
       "branchingFactor wins"},
      {{"-replaceSmallBins", "atEVERYlayer"},
       [](auto& p) { return p.replaceSmallBins == AtEveryLayer; },
       "replace any case"},
      {{"-replaceSmallBins"},
       [](auto& p) { return p.replaceSmallBins == AtTheEnd; },
       "replace without value"},
      {{"-stopAtBins", "4294967295"},
       [](auto& p) { return p.stopAtBins == 0; },
       "unsigned missing value"},
      {{"-useHPWL", "-faster"},
       [](auto& p) { return p.useWtCut && p.useHPWL && !p.useFeedback && !p.acceleratedFeedback; },
       "useHPWL after faster"},
      {{"-tryHarder", "-feedback"},
       [](auto& p) { return p.useFeedback && !p.acceleratedFeedback; },
       "tryHarder feedback"},
      {{"-tryHarder", "-feedback", "-noFeedback"},
       [](auto& p) { return !p.useFeedback && !p.acceleratedFeedback; },
       "noFeedback"},
      {{"-useACG"},
       [](auto& p) { return p.noCOG && p.useQuad && p.splitterParams.useACG; },
       "useACG"},
      {{"-useBstarTree", "-useSeqPair"},
       [](auto& p) { return p.fpRepresentation == "SeqPair"; },
       "SeqPair wins"},
      {{"-useBstarTree"}, [](auto& p) { return p.fpRepresentation == "BTree"; }, "BTree"},
      {{"-fastPlaceBI1ST", "-fastPlaceTrnx"},
       [](auto& p) {
         // Naming particular moves also turns on the general switch doFastPlaceMoves, which no
         // argument of this row mentions. The HPWL move wasn't named and stays off.
         return p.doFastPlaceMoves && p.fastPlaceBI1ST && p.fastPlaceTrnx && !p.fastPlaceHPWL;
       },
       "fast place"},
      {{"-useOA", "lib"},
       [](auto& p) {
         // With no slash to split at, the single name serves as library, cell and view.
         return p.oaLibName == "lib" && p.oaCellName == "lib" && p.oaViewName == "lib";
       },
       "useOA no slash"},
      {{"-useOA", "a/b"},
       [](auto& p) { return p.oaLibName == "a" && p.oaCellName == "b" && p.oaViewName == "b"; },
       "useOA a/b"},
      {{"-useOA", "a/b/x/y"},
       [](auto& p) {
         // Only the first two slashes separate names. The rest, "x/y", goes to the view with its
         // slash kept, while useOA holds the whole argument. With one slash, as in the row before,
         // the view repeats the cell name.
         return p.oaLibName == "a" && p.oaCellName == "b" && p.oaViewName == "x/y" &&
                p.useOA == "a/b/x/y";
       },
       "useOA a/b/x/y"},
      {{"-mlNetThreshold", "5"},
       [](auto& p) { return p.tivermParams.mlNetThreshold == 0; },
       "net threshold forced"},
      {{"-prePartFixMargin", "0.25"},
       [](auto& p) { return p.prePartFixMargin == 0.25; },
       "margin stored unchanged"},
      {{"-ispd05"}, [](auto& p) { return p.fixedMacroOrient && p.snapMacrosToSites; }, "ispd05"},
      {{"-wtCutThresh", "7", "-noWtCut"},
       [](auto& p) { return p.useWtCut && p.wtCutThresh == 7 && !p.useHPWL; },
       "wtCutThresh after noWtCut"},
      {{"-verb", "2_3_4_5_6"},
       [](auto& p) { return p.verb.getNumLevels() == 5 && p.verb.forMajStats == 4; },
       "verb keeps its levels"},
      {{"--stopAtBins", "100", "+noMS"},
       [](auto& p) { return p.stopAtBins == 100 && !p.mixedSize; },
       "option prefixes"},
      {{"-noRgnConstr"}, [](auto& p) { return !p.splitterParams.honorRgnConstr; }, "noRgnConstr"},
      {{"-selectSoft", "x.blocks", "-logNetStats", "n.log"},
       [](auto& p) { return p.selectSoft == "x.blocks" && p.logNetStats == "n.log"; },
       "strings"},
  };
  for (const MemberCase& c : cases) {
    // Options such as -tryHarder announce themselves on stdout. The text is captured to keep it
    // out of the test log and then dropped, since MetaOptionsAnnounceThemselves checks its
    // wording.
    testing::internal::CaptureStdout();
    const BrovaParameters p = params(c.args);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(c.holds(p)) << c.what;
    // The copy the placer keeps is the same.
    const BrovaParameters copy(p);
    // Running the same predicate on the copy catches a member that copying leaves at its default,
    // as long as a row expects something other than the default for it. The suffix tells such a
    // failure from one in parsing.
    EXPECT_TRUE(c.holds(copy)) << c.what << " (copy)";
  }
}

// One option may print more than one block, and each block has a heading line followed by an
// indented line for the change it made. The searches leave room for other text around the blocks.
TEST(BrovaParameters, MetaOptionsAnnounceThemselves) {
  testing::internal::CaptureStdout();
  params({"-tryHarder", "3"});
  const std::string out = testing::internal::GetCapturedStdout();
  // This heading carries the value, and the 10 is the branching factor that the "tryHarder 3" row
  // of OptionsToMembers finds in the parsed object.
  EXPECT_NE(out.find("Meta-Option \"tryHarder 3\" detected:\n  - branching factor set to 10\n"),
            std::string::npos);
  // The feedback change has a heading without the value, so both headings must appear for the one
  // option.
  EXPECT_NE(out.find("Meta-Option \"tryHarder\" detected:\n  - full feedback enabled\n"),
            std::string::npos);
}

TEST(BrovaParameters, HelpPrintsHelpAndReadsNothing) {
  testing::internal::CaptureStdout();
  // The -stopAtBins after -help would set 100 if it were read. Finding the default 0 shows that
  // -help keeps the other options from taking effect.
  const BrovaParameters p = params({"-help", "-stopAtBins", "100"});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(p.stopAtBins, 0u);
  // The sub-sets print their own help first.
  EXPECT_NE(out.find(" ******* BROVA PARAMETERS HELP *********\n== Top-down parameters ==\n"
                     "  -verb  Verbosity\n"),
            std::string::npos);
  // The blank before the line end is part of the expected text, so trimming the help output would
  // break this search.
  EXPECT_NE(out.find("  -lookAheadFP <bool> \n"), std::string::npos);
  // Fractions, as the options are read.
  EXPECT_NE(out.find("  -prePartFixMargin <double fraction 0..1> [0.2]\n"), std::string::npos);
  EXPECT_NE(out.find("  -prePartFixLimit <double fraction 0..1> [0.1]\n"), std::string::npos);
  // This entry is set off with a tab where its neighbours use blanks, and the search is exact
  // about it.
  EXPECT_NE(out.find("  -staticTimingAnalysis\t<double> [ClockPeriod 0.0]\n"), std::string::npos);
  // The tolerances' ranges, as the options are checked.
  EXPECT_NE(out.find("  -minTol          <double %> [5] (from 0 to the default tolerance)\n"),
            std::string::npos);
  EXPECT_NE(
      out.find("  -constTol        <double %> [10] (constant tolerance, from -minTol to 100)\n"),
      std::string::npos);
  EXPECT_NE(out.find("  -faster    <unsigned>\n\n"), std::string::npos);
  // The help has to end with an empty line. The subtraction is unsigned, so the output must hold
  // at least two characters for substr to get a valid position.
  EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
}

// The message is written as plain text and may be just a part of what the program prints. A death
// test treats a string as a pattern, which is why the loop passes it through tdtest::literal: many
// messages contain parentheses and dots.
struct FatalCase {
  std::vector<std::string> args;
  const char* message;
};

// Covers unreadable values, values out of range, and pairs of options that are valid alone but
// contradict each other. For a pair, the message marks a limit the user never typed with "(its
// default)", so that they can see where the second number comes from.
TEST(BrovaParametersDeathTest, BadValuesAreFatal) {
  // In this style the child process starts the test binary afresh and runs only this test up to
  // the statement that should exit, so threads in the parent can't disturb it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // When both -constTol and -defaultTol are given, the least tolerance is judged against
  // -defaultTol: with 10 and 4 the message names 4. For -branchingFactor, 0 and -2 are refused in
  // different ways, 0 as too small and -2 as not being an unsigned number. The safeWS row with 1
  // fails because it must exceed the least local white space, which the default report shows as
  // 2.5%.
  const FatalCase cases[] = {
      {{"-replaceSmallBins", "sometimes"}, "invalid string follows '-replaceSmallBins'"},
      {{"-safeWS", "1"}, "Safe white space must be larger than min local white space"},
      // A least tolerance above the one it bounds names both options.
      {{"-minTol", "30"},
       "-minTol 30 is larger than -defaultTol 20 (its default): -minTol must be at most the "
       "default tolerance (-defaultTol or -constTol)"},
      {{"-constTol", "0"}, "-minTol 5 (its default) is larger than -constTol 0: -minTol must"},
      {{"-defaultTol", "0"}, "-minTol 5 (its default) is larger than -defaultTol 0: -minTol"},
      {{"-defaultTol", "10", "-minTol", "30"}, "-minTol 30 is larger than -defaultTol 10: "},
      {{"-constTol", "10", "-defaultTol", "4"},
       "-minTol 5 (its default) is larger than "
       "-defaultTol 4: "},
      {{"-minRepartTol", "50"},
       "-minRepartTol 50 is larger than -defaultRepartTol 10 (its default): -minRepartTol must "
       "be at most -defaultRepartTol"},
      {{"-defaultTol", "-1"},
       "Bad value \"-1\" for option -defaultTol: a percentage from 0 to 100 is expected"},
      {{"-minTol", "-1"}, "Bad value \"-1\" for option -minTol: a percentage from 0 to 100"},
      {{"-constTol", "-2"}, "Bad value \"-2\" for option -constTol: a percentage from 0 to 100"},
      {{"-defaultRepartTol", "-1"},
       "Bad value \"-1\" for option -defaultRepartTol: a percentage from 0 to 100"},
      {{"-tolCap", "-3"}, "Bad value \"-3\" for option -tolCap: a percentage from 0 to 100"},
      {{"-smallWS", "-1"}, "Small white space must be non-negative"},
      {{"-ECO", "-WSOracle"}, "WSOracle and ECO mode are currently incompatible together"},
      {{"-branchingFactor", "0"}, "-branchingFactor must be at least 1"},
      // Boosted nets take this weight.
      {{"-boostFactor", "0"}, "Bad value \"0\" for option -boostFactor"},
      {{"-boostFactor", "two"}, "Bad value \"two\" for option -boostFactor"},
      {{"-boostFactor", "-2"}, "Bad value \"-2\" for option -boostFactor"},
      // Small problems are partitioned with FM whatever the option says.
      {{"-part", "SA"},
       "-part SA: the placer partitions with FM (-part FM, FMwCLR, FMwCutLineRef, FMDD or "
       "FMHybrid)"},
      {{"-part", "agreed"}, "-part agreed: the placer partitions with FM"},
      {{"-part", "FMVESK"}, "-part followed by an unkown partitioner name \"FMVESK\""},
      // Words where numbers go, values outside the help's ranges, and keys
      // without their value.
      {{"-boostFactor"}, "Option -boostFactor is given without a value"},
      {{"-maxAR"}, "Option -maxAR is given without a value: a number is expected"},
      {{"-termWeightModifier", "abc"},
       "Bad value \"abc\" for option -termWeightModifier: a number is expected"},
      {{"-smallPlaceThreshold", "many"},
       "Bad value \"many\" for option -smallPlaceThreshold: an unsigned number"},
      {{"-branchingFactor", "-2"}, "Bad value \"-2\" for option -branchingFactor"},
      {{"-setLayerSeeds", "3:x:4"}, "Bad value \"3:x:4\" for option -setLayerSeeds"},
      {{"-defaultTol", "150"},
       "Bad value \"150\" for option -defaultTol: a percentage from 0 to 100"},
      {{"-safeWS", "101"}, "Bad value \"101\" for option -safeWS"},
      {{"-ECO", "150"}, "Bad value \"150\" for option -ECO"},
      {{"-tryHarder", "lots"}, "Bad value \"lots\" for option -tryHarder"},
      {{"-maxAR", "0"}, "Bad value \"0\" for option -maxAR: an aspect ratio"},
      {{"-minAR", "3"}, "-minAR 3 is larger than -maxAR 2"},
      {{"-prePartFixMargin", "1.5"},
       "Bad value \"1.5\" for option -prePartFixMargin: a fraction from 0 to 1"},
      {{"-briselMoveMultiplier", "-1"}, "Bad value \"-1\" for option -briselMoveMultiplier"},
      {{"-staticTimingAnalysis", "-2"}, "Bad value \"-2\" for option -staticTimingAnalysis"},
      {{"-verb", "loud"}, "Bad value \"loud\" for option -verb"},
      {{"-toleranceAlpha", "2.5"}, "Bad value \"2.5\" for option -toleranceAlpha"},
      {{"-smPlAlgo", "Fast"}, "-smPlAlgo \"Fast\" (Branch or DynamicP is expected)"},
  };
  // Each is the user's error: exit status 1, not an abort.
  for (const FatalCase& c : cases)
    EXPECT_EXIT(params(c.args), ::testing::ExitedWithCode(1), tdtest::literal(c.message))
        << c.message;
}

// The -part check the driver makes before any other option set reads -part:
// its refusal lists only names it takes.
TEST(BrovaParametersDeathTest, PartitionerNamesOtherThanFMAreRefused) {
  // GoogleTest restores its flags after each test, so every death test here has to choose the
  // style again.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Builds an argument vector like that of main, with a program name in front of the options. The
  // vector comes in by value, so the insertion touches only the local copy, and its pointers need
  // to stay valid just for the call.
  auto check = [](std::vector<const char*> args) {
    args.insert(args.begin(), "prog");
    refuseNonFMPartitioner(static_cast<int>(args.size()), args.data());
  };
  // There is no expectation to fail here: returning is the proof. A refusal would exit with status
  // 1 and take the whole test program with it. The mixed spellings show that case doesn't matter.
  for (const char* name : {"FM", "fmwclr", "FMwCutLineRef", "FMDD", "fmhybrid"})
    check({"-part", name});
  // A -part without a name passes this check, and so does a command line without -part.
  check({"-part"});
  check({});
  // Kept in one place because every refused name must get the same list. FMVESK shows the
  // difference from parsing: params calls it an unknown partitioner name, while this check answers
  // with the list.
  const std::string listed =
      "the placer partitions with FM (-part FM, FMwCLR, FMwCutLineRef, "
      "FMDD or FMHybrid)";
  // FMVESK is in this list so that accepting whatever starts with FM would not be enough to pass.
  for (const char* name : {"SA", "HMetis", "RandomGreedy", "Greedy", "AGreed", "FMVESK", "Quick"})
    EXPECT_EXIT(check({"-part", name}), ::testing::ExitedWithCode(1),
                tdtest::literal("-part " + std::string(name) + ": " + listed))
        << name;
}

// These options may stand alone or be followed by a number, so the parser has to decide whether
// the next argument belongs to them.
TEST(BrovaParameters, FlagsWithAnOptionalValue) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(params({"-tryHarder"}).splitterParams.branchingFactor, 2u);
  // The next argument is another option and must not be taken as the value. The factor stays at 2,
  // as it does for -tryHarder alone.
  EXPECT_EQ(params({"-tryHarder", "-seed", "1"}).splitterParams.branchingFactor, 2u);
  EXPECT_EQ(params({"-tryHarder", "20"}).splitterParams.branchingFactor, 21u);
  EXPECT_EQ(params({"-faster", "2"}).splitterParams.branchingFactor, 1u);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(params({"-ECO"}).splitterParams.ECO);
  // The value is a percentage and is stored as a fraction, so 30 becomes 0.3.
  EXPECT_DOUBLE_EQ(params({"-ECO", "30"}).splitterParams.ecoWS, 0.3);
}

// The accepted range starts at 1, since BadValuesAreFatal has 0 refused.
TEST(BrovaParameters, BoostFactorValues) {
  EXPECT_EQ(params({"-boostFactor", "1"}).boostFactor, 1u);
  EXPECT_EQ(params({"-boostFactor", "7"}).boostFactor, 7u);
  // The largest unsigned value counts as missing here too. The factor ends as 2 without an error,
  // whereas -boostFactor with nothing after it is fatal.
  EXPECT_EQ(params({"-boostFactor", "4294967295"}).boostFactor, 2u);
}

// Each assignment to p comes from a fresh command line, so nothing carries over from one
// combination to the next. A single stderr capture spans them all, which lets the last check cover
// every one. Percentages on the command line are compared here as fractions.
TEST(BrovaSplitterParams, AcceptedCombinations) {
  testing::internal::CaptureStderr();
  // A least tolerance of 30 is fatal alone, because the default tolerance is 20. Raising that to
  // 40 makes the same value acceptable.
  BrovaParameters p = params({"-minTol", "30", "-defaultTol", "40"});
  EXPECT_DOUBLE_EQ(p.splitterParams.minTol, 0.3);
  // The 10 % asked for doesn't survive: the result is 0.025, equal to the 2.5 % that the default
  // report shows for minLocalWS. With -uniformWS in the next combination that limit is off and the
  // full 0.1 remains.
  p = params({"-smallWS", "10"});
  EXPECT_DOUBLE_EQ(p.splitterParams.smallWS, 0.025);
  p = params({"-smallWS", "10", "-uniformWS"});
  EXPECT_DOUBLE_EQ(p.splitterParams.smallWS, 0.1);
  // A negative number is still taken as the value of -ECO. The mode goes on and the white space
  // ends at 0, in contrast to 150, which is fatal.
  p = params({"-ECO", "-5"});
  EXPECT_TRUE(p.splitterParams.ECO);
  EXPECT_EQ(p.splitterParams.ecoWS, 0.0);
  p = params({"-ECO", "12"});
  EXPECT_DOUBLE_EQ(p.splitterParams.ecoWS, 0.12);
  // The constant tolerance has no member of its own in these checks: it lands in defaultTol, and
  // wsTolMethod being false marks it as constant.
  p = params({"-constTol", "20"});
  EXPECT_FALSE(p.splitterParams.wsTolMethod);
  EXPECT_DOUBLE_EQ(p.splitterParams.defaultTol, 0.2);
  // A constant tolerance of 0 with a least tolerance of 0.
  p = params({"-constTol", "0", "-minTol", "0"});
  EXPECT_EQ(p.splitterParams.defaultTol, 0.0);
  EXPECT_EQ(p.splitterParams.minTol, 0.0);
  p = params({"-useNameHier", "::"});
  EXPECT_TRUE(p.splitterParams.useNameHier);
  EXPECT_EQ(p.splitterParams.nameHierDelimiter, "::");
  // The narrower option brings its general one with it, so newFuzzy is on without being named.
  p = params({"-newFuzzyOnlyRepart"});
  EXPECT_TRUE(p.splitterParams.newFuzzy && p.splitterParams.newFuzzyOnlyRepart);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Warning"), std::string::npos) << err;
}

// These command lines are accepted, but some settings are dropped or overridden and the user is
// told so on stderr. A null entry demands the opposite, that the word "Warning" doesn't appear.
TEST(BrovaSplitterParams, WhitespaceWarnings) {
  struct Case {
    std::vector<std::string> args;
    const char* warning;  // null: none
  } cases[] = {
      {{"-uniformWS", "-safeWS", "5"},
       "Conflicting options found. uniformWS will override safeWS and minLocalWS"},
      {{"-uniformWS"}, nullptr},
      {{"-safeWS", "-2"}, "Negative safe white space disables non uniform white space"},
      {{"-minLocalWS", "-2", "-safeWS", "-1"},
       "Negative min local white space disables minimum whitespace checking"},
      {{"-FPEvadeObstacles"}, "-FPEvadeObstacles is ignored"},
      {{"-noRowSplits"}, "-noRowSplits is ignored"},
      {{"-acc"}, "-acc is ignored"},
      {{"-competition"}, "-competition is ignored"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    const BrovaParameters p = params(c.args);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.warning)
      EXPECT_NE(err.find(c.warning), std::string::npos) << err;
    else
      EXPECT_EQ(err.find("Warning"), std::string::npos) << err;
    // The first argument picks out the rows about uniform white space, so a row must have at least
    // one argument. Both limits must read -1 there, even in the row that asks for -safeWS 5.
    if (c.args[0] == "-uniformWS") {
      EXPECT_EQ(p.splitterParams.safeWS, -1);
      EXPECT_EQ(p.splitterParams.minLocalWS, -1);
    }
  }
}

// Parses the arguments and returns only what operator<< prints for the result. Both captures end
// before printing starts, so announcements and warnings from parsing can't mix with the report
// lines.
std::string report(const std::vector<std::string>& args) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const BrovaParameters p = params(args);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  std::ostringstream os;
  os << p;
  return os.str();
}

// Compares whole lines, trailing blanks included. A plain substring search would find "
// termMergeThreshold 0" inside "  termMergeThreshold 0.05" and so couldn't tell the default from a
// set value.
bool hasLine(const std::string& text, const std::string& line) {
  for (const std::string& l : zovtest::lines(text))
    if (l == line) return true;
  return false;
}

// The report doesn't use one unit throughout: a margin given as 0.3 prints as 30%, while a
// termMergeThreshold given as 5 prints as 0.05. The absent lists check that lines which no longer
// apply are left out, such as safeWS under -uniformWS.
TEST(BrovaParametersReport, Lines) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {{},
       {" StopAtBins:   complete placement", " SaveAtBins:   no bin save",
        " ReplaceSmallBins:  AtTheEnd", " Steiner Tree Evaluator Used: false",
        " Weighted Terminal Propagation :  true", "   Node Threshold for wtCut : 0",
        "   Terminal Net Weighting:    true", "     Terminal Net Weighting Exponent:    2",
        " Floorplanning Representation : SeqPair", "     fixMargin : 20%",
        "    uniform whitespace: false", "    safeWS     5%", "    minLocalWS 2.5%",
        "  h-cuts use WS Tolerance Method     ", "---- Brova Parameters     ",
        "----Bin Splitting Parameters----", "useOA: false", "  termMergeThreshold 0"},
       {"     Batch Iterated 1 Steiner: false", " Set layer seeds : "}},
      {{"-constTol", "20"}, {"  h-cuts use constant tolerance 20%"}, {}},
      {{"-prePartFixMargin", "0.3"}, {"     fixMargin : 30%"}, {}},
      {{"-useBI1ST"},
       {" Steiner Tree Evaluator Used: true", "     Batch Iterated 1 Steiner: true",
        "     Trinex            : false"},
       {}},
      {{"-setLayerSeeds", "0:1:1"}, {" Set layer seeds : 0:1:1"}, {}},
      {{"-doOverlapping"}, {" Do overlapping:      true"}, {" StartOverlappingLayer:    0"}},
      {{"-stopAtBins", "100"}, {" StopAtBins:  100"}, {}},
      {{"-uniformWS"}, {"    uniform whitespace: true"}, {"    safeWS     5%"}},
      {{"-termMergeThreshold", "5"}, {"  termMergeThreshold 0.05"}, {}},
      {{"-useOA", "a/b"}, {"useOA: true", "Lib name: a", "Cell name: b"}, {}},
  };
  for (const Case& c : cases) {
    const std::string r = report(c.args);
    // The brackets make leading and trailing blanks visible in a failure message, where they are
    // often the only difference.
    for (const std::string& line : c.present) EXPECT_TRUE(hasLine(r, line)) << "[" << line << "]";
    for (const std::string& line : c.absent) EXPECT_FALSE(hasLine(r, line)) << "[" << line << "]";
  }
}

TEST(BrovaParametersReportDeathTest, UnknownReplacementIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  BrovaParameters p;
  // No option can produce this value, because parsing refuses unknown words for -replaceSmallBins.
  // The cast is the only way to reach the check in the printing code.
  p.replaceSmallBins = static_cast<SmallBinReplacement>(7);
  std::ostringstream os;
  // EXPECT_DEATH accepts any abnormal end, whereas the tests of user errors insist on exit status
  // 1.
  EXPECT_DEATH(os << p, "invalid value for replaceSmallBins");
}

}  // namespace
