/*
 * Checks how the multilevel options are read from an argument list and how they are printed:
 * defaults, keys with and without values, refusals, help text and listing. The tests build their
 * option sets through fromArgs and then compare fields or streamed text. A refused value ends the
 * process, so refusals are tried in a child process and matched by exit status and message. The
 * help and listing texts are spelled out here, so a change of wording in either needs the same
 * change in these strings.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "multilevel/baseTiverm.h"

namespace {

using P = BaseTiverm::Parameters;

// The list is taken by value because the program name is put in front of it: argv[0] is not an
// option. The caller's list stays as it was, which lets the refusal test still name the key by its
// first element.
P fromArgs(std::vector<const char*> args) {
  args.insert(args.begin(), "prog");
  return P(static_cast<int>(args.size()), args.data());
}

TEST(TivermParameters, EmptyCommandLineGivesDefaults) {
  const P p = fromArgs({});
  EXPECT_EQ(p.savePartProb, P::NeverSave);
  // The class converts both to its enum and to a C string, so the cast picks the enum for the
  // comparison.
  EXPECT_EQ(static_cast<PartitionerType::Type>(p.partitionerType), PartitionerType::FM);
  EXPECT_FALSE(p.useBBonTop);
  EXPECT_EQ(p.partFuzziness, 0.0);
  EXPECT_EQ(p.mlRunsPerClustering, 1u);
  EXPECT_EQ(p.solnPoolOnTopLevel, 3u);
  EXPECT_EQ(p.toleranceMultiple, 2.0);
  EXPECT_EQ(p.toleranceAlpha, 0.0);
  EXPECT_EQ(p.useTwoPartCalls, P::TOPONLY);
  EXPECT_EQ(p.mlNetThreshold, 0u);
  EXPECT_EQ(p.mlVcycling, P::Exclusive);
  EXPECT_EQ(p.mlTimeLimit, 0u);
  EXPECT_FALSE(p.mlClusterToTerminals);
  EXPECT_FALSE(p.seedTopLvlSoln);
  // The listing shows this value as "No Pruning", not as a number.
  EXPECT_EQ(p.mlPruningPercent, 10000u);
  EXPECT_EQ(p.mlPruningPoint, 30.0);
  EXPECT_EQ(p.maxNumPassesAtBottom, 0u);
  EXPECT_EQ(p.maxPassesAfterTopLevels, 2u);
  EXPECT_EQ(p.vcNumFailures, 1u);
  EXPECT_EQ(p.vcImproveRatio, 1.0);
  EXPECT_EQ(p.vc1ClusterRatio, 2.0);
  EXPECT_EQ(p.vc1FirstLevel, 200u);
  EXPECT_EQ(p.vc1LevelGrowth, 2.0);
  EXPECT_EQ(p.vc2ClusterRatio, 1.3);
  EXPECT_EQ(p.vc2FirstLevel, 200u);
  EXPECT_EQ(p.vc2LevelGrowth, 2.0);
  EXPECT_EQ(p.vcStartThreshold, DBL_MAX);
  // A quotient, so it is compared to within a few units in the last place instead of exactly.
  EXPECT_DOUBLE_EQ(p.lastVCycleImproveThreshold, 1.0 / 150);
  EXPECT_EQ(p.clParams.sizeOfTop, 200u);
  // Flat options changed for multilevel use.
  EXPECT_TRUE(p.earlyStop);
  EXPECT_EQ(p.maxHillHeightFactor, 2.0);
  EXPECT_EQ(p.useClip, 0u);
  // The default constructor is the empty command line.
  const P d;
  EXPECT_TRUE(d.earlyStop);
  EXPECT_EQ(d.mlVcycling, P::Exclusive);
}

// Both options have their own multilevel defaults, 2.0 and 0. The values given here differ from
// those, so the test would notice a default written over the user's choice.
TEST(TivermParameters, FlatOptionsGivenWithValuesStay) {
  const P p = fromArgs({"-maxHillHeightFactor", "5", "-useClip", "2"});
  EXPECT_EQ(p.maxHillHeightFactor, 5.0);
  EXPECT_EQ(p.useClip, 2u);
  EXPECT_EQ(fromArgs({"-useClip"}).useClip, 0u) << "a bare key means 0 here";
}

// Names are matched without regard to case, as relaxed2 and allbutlast show, and a bare
// -mlVcycling leaves the default in place.
TEST(TivermParameters, KeysAndNames) {
  EXPECT_EQ(fromArgs({"-mlVcycling", "relaxed2"}).mlVcycling, P::Relaxed2);
  EXPECT_EQ(fromArgs({"-mlVcycling"}).mlVcycling, P::Exclusive);
  EXPECT_EQ(fromArgs({"-savePartProb", "AtAllLevelsOfFirst"}).savePartProb, P::AtAllLevelsOfFirst);
  EXPECT_EQ(fromArgs({"-useTwoPartCalls", "allbutlast"}).useTwoPartCalls, P::ALLBUTLAST);
  // The option is a percentage but the field is a fraction: 2 is kept as 2 / 100 = 0.02.
  EXPECT_DOUBLE_EQ(fromArgs({"-lastVCycleImproveThreshold", "2"}).lastVCycleImproveThreshold, 0.02);
  EXPECT_EQ(fromArgs({"-mlTimeLimit", "30"}).mlTimeLimit, 1u);
  // A value after this flag is read as a number, with nonzero meaning true. The bare flags in the
  // long command line below come out true as well.
  EXPECT_TRUE(fromArgs({"-mlClusterToTerminals", "3"}).mlClusterToTerminals);
  EXPECT_FALSE(fromArgs({"-mlClusterToTerminals", "0"}).mlClusterToTerminals);
  // One long command line shows that a bare flag does not swallow the key after it: -partFuzziness
  // follows -useBBonTop and still gets its 12.5. It also shows -clust reaching the nested
  // clustering options.
  const P p = fromArgs({"-useBBonTop", "-partFuzziness", "12.5", "-solnPoolOnTopLevel", "5",
                        "-mlPruningPercent", "40", "-mlPruningPoint", "55", "-seedTopLvlSoln",
                        "-clust", "GRHEM", "-part", "AGreed"});
  EXPECT_TRUE(p.useBBonTop);
  EXPECT_EQ(p.partFuzziness, 12.5);
  EXPECT_EQ(p.solnPoolOnTopLevel, 5u);
  EXPECT_EQ(p.mlPruningPercent, 40u);
  EXPECT_EQ(p.mlPruningPoint, 55.0);
  EXPECT_TRUE(p.seedTopLvlSoln);
  EXPECT_EQ(static_cast<ClHG_ClusteringType::Type>(p.clParams.clType), ClHG_ClusteringType::GRHEM);
  EXPECT_EQ(static_cast<PartitionerType::Type>(p.partitionerType), PartitionerType::AGreed);
}

// The flat run has no field of its own: it is expressed as a top level size of 0 in the clustering
// options. The V-cycling mode and the run count keep their defaults.
TEST(TivermParameters, DoFlatOnlySetsTopSize) {
  const P p = fromArgs({"-doFlat"});
  EXPECT_EQ(p.clParams.sizeOfTop, 0u);
  EXPECT_EQ(p.mlVcycling, P::Exclusive);
  EXPECT_EQ(p.mlRunsPerClustering, 1u);
}

// Many values sit exactly on an excluded bound, such as 1 where a number above 1.0 is expected or
// 100 where the limit is below 100; others lie just outside, such as 101 for a percentage. A
// change from "above" to "at least" in a check would therefore show here. The suite name ends in
// DeathTest so that GoogleTest runs it ahead of the ordinary suites.
TEST(TivermParametersDeathTest, BadValues) {
  struct Case {
    // The arguments without the program name; the first one labels a failure.
    std::vector<const char*> args;
    // Searched for in the error output as a regular expression, so the beginning of a message is
    // enough. A dot matches any character, and a new message with brackets, stars or the like
    // would need them escaped.
    const char* message;
  } cases[] = {
      {{"-savePartProb", "Sometimes"},
       " -savePartProb followed by an unkown mode \"Sometimes\" in command line"},
      {{"-mlVcycling", "Often"},
       " -mlVcycling followed by an unkown mode \"Often\" in command line"},
      // The option is known; its value is not.
      {{"-useTwoPartCalls", "TWICE"},
       "Bad value \"TWICE\" for option -useTwoPartCalls: ALL, TOPONLY, ALLBUTLAST or NEVER is "
       "expected"},
      {{"-useTwoPartCalls", "1"}, "Bad value \"1\" for option -useTwoPartCalls: ALL, TOPONLY"},
      // Each V-cycle option is named as given.
      {{"-vcNumFailures", "3"}, "Bad value \"3\" for option -vcNumFailures: 1 or 2 is expected"},
      {{"-vcImproveRatio", "0.5"},
       "Bad value \"0.5\" for option -vcImproveRatio: a number of at least 1.0 is expected"},
      {{"-vc1ClusterRatio", "1"},
       "Bad value \"1\" for option -vc1ClusterRatio: a number above 1.0 is expected"},
      {{"-vc2ClusterRatio", "0.9"}, "Bad value \"0.9\" for option -vc2ClusterRatio"},
      {{"-vc1LevelGrowth", "1"}, "Bad value \"1\" for option -vc1LevelGrowth"},
      {{"-vc2LevelGrowth", "1.0"},
       "Bad value \"1.0\" for option -vc2LevelGrowth: a number above 1.0 is expected"},
      // Values outside what the help text states, and keys without a value.
      {{"-mlRunsPerClustering"}, "Option -mlRunsPerClustering is given without a value"},
      {{"-mlRunsPerClustering", "0"},
       "Bad value \"0\" for option -mlRunsPerClustering: an unsigned number of at least 1"},
      {{"-partFuzziness", "101"}, "Bad value \"101\" for option -partFuzziness: a percentage"},
      {{"-toleranceMultiple", "0.5"}, "Bad value \"0.5\" for option -toleranceMultiple"},
      {{"-toleranceAlpha", "2.5"},
       "Bad value \"2.5\" for option -toleranceAlpha: a number from 0 to 1 is expected"},
      {{"-toleranceAlpha", "-0.1"}, "Bad value \"-0.1\" for option -toleranceAlpha"},
      {{"-lastVCycleImproveThreshold", "150"},
       "Bad value \"150\" for option -lastVCycleImproveThreshold"},
      {{"-mlPruningPoint", "100"},
       "Bad value \"100\" for option -mlPruningPoint: a percentage above 1 and below 100"},
      {{"-mlPruningPoint", "1"}, "Bad value \"1\" for option -mlPruningPoint"},
      {{"-mlPruningPercent", "ten"}, "Bad value \"ten\" for option -mlPruningPercent"},
      {{"-useClip", "3"}, "Bad value \"3\" for option -useClip: 0, 1 or 2"},
      {{"-useClip", "some"}, "Bad value \"some\" for option -useClip"},
  };
  // Refusals of the user's options end with exit status 1, not an abort.
  for (const Case& c : cases)
    EXPECT_EXIT(fromArgs(c.args), ::testing::ExitedWithCode(1), c.message) << c.args[0];
}

// The bad mode "Often" would end the process if it were read, and the 9 would change the pool
// size. Neither happens, and the constructor returns normally, so the set can be examined with its
// defaults in place.
TEST(TivermParameters, HelpPrintsTextAndReadsNoFurther) {
  // The help is printed while the constructor runs. The capture ends before the checks, since
  // failure messages also go to standard output and would be swallowed.
  testing::internal::CaptureStdout();
  const P p = fromArgs({"-help", "-mlVcycling", "Often", "-solnPoolOnTopLevel", "9"});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(p.mlVcycling, P::Exclusive);
  EXPECT_EQ(p.solnPoolOnTopLevel, 3u);
  const std::string help =
      "== Multilevel partitioner parameters == \n"
      " -savePartProb   NeverSave   | AtAllLastLevels | AtAllLevels\n"
      "         AtFirstLevelOfFirst | AtLastLevelOfFirst  | AtAllLevelsOfFirst \n"
      " -useBBonTop                          \n"
      " -partFuzziness       <double 0-100%> \n"
      " -mlRunsPerClustering <unsigned> [1]\n"
      " -solnPoolOnTopLevel  <unsigned> [3] (to init. each soln. thread)\n"
      " -toleranceMultiple   <double >= 1.00> [2] \n"
      " -toleranceAlpha      <double 0.0 <= A <= 1.00> [0] \n"
      " -useTwoPartCalls {ALL | TOPONLY | ALLBUTLAST | NEVER } \n"
      " -mlNetThreshold       <unsigned>  (0 for \"none\")\n"
      " -mlClusterToTerminals <bool> \n"
      " -seedTopLvlSoln     <bool> [false] \n"
      " -doFlat              <bool> (no clustering: the flat partitioner alone)\n"
      " -maxPassesAfterTopLevels <unsigned> [2] (flat passes on the lower levels)\n"
      "\n"
      "   Vcycling Parameters: \n"
      " -mlVcycling          <NoVcycles|Exclusive|Relaxed|Relaxed2|Comprehensive|Initial>\n"
      " -vcNumFailures       <unsigned [1/2]> \n"
      " -vcImproveRatio      <double   >= 1.0> \n"
      " -vc1ClusterRatio     <double   >1.0> \n"
      " -vc1FirstLevel       <unsigned>   \n"
      " -vc1LevelGrowth      <double   >1.0>  \n"
      " -vc2ClusterRatio     <double   >1.0> \n"
      " -vc2FirstLevel       <unsigned> \n"
      " -vc2LevelGrowth      <double   >1.0> \n"
      " -lastVCycleImproveThreshold  <double 0-100%> \n"
      "\n"
      " -mlPruningPercent    <unsigned %>     [0]  \n"
      " -mlPruningPoint      <double %>       [30%]\n"
      " -mlTimeLimit         <double sec> \n";
  // The text is searched for rather than compared whole, so output before or after it does not
  // matter.
  EXPECT_NE(out.find(help), std::string::npos) << out;
}

TEST(TivermParameters, DefaultListing) {
  const P p = fromArgs({});
  std::ostringstream flat, clust, os;
  // The cast selects the base class's output operator; without it the operator for the whole
  // multilevel set would be chosen. The flat and clustering listings are spliced into the expected
  // text, so a change in their wording does not break this test.
  flat << static_cast<const MultiStartPartitioner::Parameters&>(p);
  clust << p.clParams;
  os << p;
  const std::string expect =
      " Multi-Level Partitioner Parameters : \n" + flat.str() + " Flat partitioner              " +
      static_cast<const char*>(p.partitionerType) +
      "\n"
      " Use B&B at top level          false\n"
      " Partition fuzziness:          0\n"
      " Runs per clustering:          1\n"
      " Solution pool on top level    3\n"
      " Tolerance Multiple:           2\n"
      " Tolerance Alpha:              0\n"
      " Use Two Partitioner Calls     TopOnly\n"
      " Max num passes at bottom:     0\n"
      " Max passes after top levels:  2\n"
      " Cluster to terminals:         false\n"
      " Seed Top Level Solution:      false\n"
      " V-cycling type:               Exclusive\n"
      " vcNumFailures:                1\n"
      " vcImproveRatio:               1\n"
      " vc1ClusterRatio:              2\n"
      " vc1FirstLevel:                200\n"
      " vc1LevelGrowth:               2\n"
      " vc2ClusterRatio:              1.3\n"
      " vc2FirstLevel:                200\n"
      " vc2LevelGrowth:               2\n"
      " Pruning Percentage:           No Pruning \n"
      " Pruning Point:               30%\n"
      " Net threshold (max net size): 0\n"
      " Time limit (sec):             0\n"
      " Clustering Parameters \n" +
      clust.str() + "\nsolnGen " + static_cast<const char*>(p.solnGen) + "\n";
  // The whole string is compared, so the order of lines, the padding and even the blank after "No
  // Pruning" count.
  EXPECT_EQ(os.str(), expect);

  std::ostringstream pruned999, timed;
  // A percentage of 999 is still printed as a number, whereas the default of 10000 is printed in
  // words.
  pruned999 << fromArgs({"-mlPruningPercent", "999"});
  EXPECT_NE(pruned999.str().find(" Pruning Percentage:           999\n"), std::string::npos);
  timed << fromArgs({"-mlTimeLimit", "30"});
  EXPECT_NE(timed.str().find(" Time limit (sec):             1\n"), std::string::npos);
}

}  // namespace
