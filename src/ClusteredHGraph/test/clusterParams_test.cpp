/*
 * Follows the clustering options from the command line to the stored fields and back to printed
 * text. Small helpers turn a word list into an argument count and array, and the tests compare
 * fields, the printed block and the help text exactly. Refused input ends the process, so those
 * cases run as death tests, which execute the statement in a child process and match its exit and
 * its message.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ClusteredHGraph/baseClustHGraph.h"

namespace {

// Adds a program name in front, because the first entry of an argument array is by convention not
// an option. The list is taken by value, so the insertion leaves the caller's copy alone.
BaseClusteredHGraph::Parameters fromArgs(std::vector<const char*> args) {
  args.insert(args.begin(), "prog");
  return BaseClusteredHGraph::Parameters(static_cast<int>(args.size()), args.data());
}

// The parsed object converts to its enum value on return, so callers get the rule alone and can
// rebuild an object from it.
ClHG_ClusteringType::Type typeOf(std::vector<const char*> args) {
  args.insert(args.begin(), "prog");
  return ClHG_ClusteringType(static_cast<int>(args.size()), args.data());
}

std::string printed(const BaseClusteredHGraph::Parameters& p) {
  std::ostringstream os;
  os << p;
  return os.str();
}

TEST(ClusteringParameters, DefaultsAndPrintedForm) {
  const BaseClusteredHGraph::Parameters p = fromArgs({});
  EXPECT_EQ(static_cast<ClHG_ClusteringType::Type>(p.clType), ClHG_ClusteringType::HEM);
  EXPECT_EQ(p.clusterRatio, 1.3);
  EXPECT_EQ(p.maxNewClRatio, 9.0);
  EXPECT_EQ(p.maxChildClRatio, 4.5);
  EXPECT_EQ(p.maxClArea, 0.0);
  EXPECT_EQ(p.sizeOfTop, 200u);
  EXPECT_EQ(p.levelGrowth, 2.5);
  EXPECT_EQ(p.removeDup, 0u);
  EXPECT_EQ(p.weightOption, 3u);
  EXPECT_FALSE(p.dontClusterTerms);
  EXPECT_EQ(p.verb.getLevels(), (std::vector<unsigned>{1, 1, 1}));
  EXPECT_EQ(printed(p),
            "Clustering Parameters\n"
            " Clustering Type: HEM   \n"
            " ClusterRatio:    1.3\n"
            " LevelGrowth:     2.5\n"
            " MaxNewClRatio:   9\n"
            " MaxChildClRatio: 4.5\n"
            " MaxClArea:       0\n"
            " SizeOfTop:       200\n"
            " RemoveDup:       0\n"
            " WeightOption:    3\n"
            " dontClusterToTerms 0\n");
}

// Rule names and the key are matched without regard to case, and the key may start with "-", "--"
// or "+". "Uninitialized" in exactly this spelling falls back to HEM, and so does a key with no
// value, unlike the numeric options, which exit. Printed names are padded to six characters, so
// HEM carries three trailing spaces.
TEST(ClusteringParameters, RuleNames) {
  struct Case {
    std::vector<const char*> args;
    ClHG_ClusteringType::Type type;
    const char* name;
  } cases[] = {
      {{"-clust", "bhem"}, ClHG_ClusteringType::BHEM, "BHEM  "},
      {{"-clust", "PHEM"}, ClHG_ClusteringType::PHEM, "PHEM  "},
      {{"--clust", "grhem"}, ClHG_ClusteringType::GRHEM, "GRHEM "},
      {{"+CLUST", "cutopt"}, ClHG_ClusteringType::CutOpt, "CutOpt"},
      {{"-clust", "Random"}, ClHG_ClusteringType::Random, "Random"},
      {{"-clust", "Uninitialized"}, ClHG_ClusteringType::HEM, "HEM   "},
      {{"-clust"}, ClHG_ClusteringType::HEM, "HEM   "},
  };
  for (const Case& c : cases) {
    // Goes through the enum and back into an object, so the constructor from an enum value is
    // exercised along with the parser.
    const ClHG_ClusteringType t(typeOf(c.args));
    EXPECT_EQ(static_cast<ClHG_ClusteringType::Type>(t), c.type) << c.args.back();
    EXPECT_STREQ(static_cast<const char*>(t), c.name);
  }
}

TEST(ClusteringParametersDeathTest, UnknownRules) {
  // The expected text is a regular expression, hence the escaped parentheses. Lower-case
  // "uninitialized" is refused although the capitalised form is accepted.
  EXPECT_EXIT(typeOf({"-clust", "uninitialized"}), ::testing::ExitedWithCode(1),
              " -clust followed by an unknown clustering algorithm \"uninitialized\" in command "
              "line \\(HEM, PHEM, BHEM, GRHEM, CutOpt or Random is expected\\)\n");
  // A longer word that merely begins with a rule name must not match that rule.
  EXPECT_DEATH(typeOf({"-clust", "HEMX"}), "unknown clustering algorithm \"HEMX\"");
  // Construction from a value outside the rules succeeds; the failure comes only when the name is
  // asked for.
  const ClHG_ClusteringType bad(static_cast<ClHG_ClusteringType::Type>(6));
  EXPECT_DEATH((void)static_cast<const char*>(bad),
               " Evaluator requested unknown to ClusteringType class");
}

TEST(ClusteringParameters, OptionsAndMissingValues) {
  BaseClusteredHGraph::Parameters p =
      fromArgs({"-clClusterRatio", "1.7", "-levelGrowth", "3", "-clMaxNewClRatio", "0",
                "-clMaxChildClRatio", "2", "-clMaxClArea", "5", "-clSizeOfTop", "50",
                "-clRemoveDup", "3", "-weightOption", "7", "-dontClusterTerms"});
  // Exact comparison is intended: text and literal must give the same double. Reading the number
  // through a float would fail here, since 1.7 has no exact binary form.
  EXPECT_EQ(p.clusterRatio, 1.7);
  EXPECT_EQ(p.levelGrowth, 3.0);
  // Zero is a legal value for this ratio and means no limit, so it must not be replaced by the
  // default 9.0.
  EXPECT_EQ(p.maxNewClRatio, 0.0);
  EXPECT_EQ(p.maxChildClRatio, 2.0);
  EXPECT_EQ(p.maxClArea, 5.0);
  EXPECT_EQ(p.sizeOfTop, 50u);
  EXPECT_EQ(p.removeDup, 3u);
  EXPECT_EQ(p.weightOption, 7u);
  EXPECT_TRUE(p.dontClusterTerms);
  // Takes the lower end of the 0 to 7 range, where the list above took the upper end.
  EXPECT_EQ(fromArgs({"-weightOption", "0", "-clRemoveDup", "2"}).weightOption, 0u);
}

// Values the help text does not allow, and keys without a value, are refused
// with exit status 1.
TEST(ClusteringParametersDeathTest, ValuesTheOptionsDoNotTakeAreRefused) {
  // Each message is searched for as a regular expression in the error output, so a leading part of
  // the text is enough. The last row makes sure that "-1" is refused for an unsigned option and
  // not wrapped to a huge number.
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"-clClusterRatio"}, "Option -clClusterRatio is given without a value: a number"},
      {{"-clSizeOfTop"}, "Option -clSizeOfTop is given without a value: an unsigned number"},
      {{"-clClusterRatio", "1.0"},
       "Bad value \"1.0\" for option -clClusterRatio: a number above 1.0 is expected"},
      {{"-clClusterRatio", "fast"}, "Bad value \"fast\" for option -clClusterRatio"},
      // Levels that do not shrink: an abort, or a level per matching pass.
      {{"-levelGrowth", "-1"},
       "Bad value \"-1\" for option -levelGrowth: a number above 1.0 is expected"},
      {{"-levelGrowth", "0"}, "Bad value \"0\" for option -levelGrowth"},
      {{"-levelGrowth", "0.5"}, "Bad value \"0.5\" for option -levelGrowth"},
      {{"-levelGrowth", "1"}, "Bad value \"1\" for option -levelGrowth"},
      {{"-clMaxNewClRatio", "-1"}, "Bad value \"-1\" for option -clMaxNewClRatio"},
      {{"-clMaxChildClRatio", "-0.5"}, "Bad value \"-0.5\" for option -clMaxChildClRatio"},
      {{"-clMaxClArea", "150"},
       "Bad value \"150\" for option -clMaxClArea: a percentage of the total area from 0 to 100"},
      {{"-clRemoveDup", "1"}, "Bad value \"1\" for option -clRemoveDup: 0, 2 or 3 is expected"},
      {{"-weightOption", "9"},
       "Bad value \"9\" for option -weightOption: a number from 0 to 7 is expected"},
      {{"-weightOption", "-1"}, "Bad value \"-1\" for option -weightOption: an unsigned number"},
  };
  for (const auto& c : cases)
    EXPECT_EXIT(fromArgs(c.args), ::testing::ExitedWithCode(1), c.message) << c.args[0];
}

// With -help the -clust value is not taken over, so the type stays HEM although BHEM was given,
// while -clSizeOfTop is still read as 77.
TEST(ClusteringParameters, HelpListsOptionsAndStillReads) {
  testing::internal::CaptureStdout();
  const BaseClusteredHGraph::Parameters p =
      fromArgs({"-help", "-clust", "BHEM", "-clSizeOfTop", "77"});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(static_cast<ClHG_ClusteringType::Type>(p.clType), ClHG_ClusteringType::HEM);
  EXPECT_EQ(p.sizeOfTop, 77u);
  EXPECT_EQ(out,
            " -clust     {HEM, PHEM, BHEM, GRHEM, CutOpt, Random} \n"
            " --Clustering Options: \n"
            "  -clClusterRatio    <double> [1.3] (> 1.0)  \n"
            "  -levelGrowth       <double> [2.5] (> 1.0)  \n"
            "  -clMaxNewClRatio   <double> [9.0](multiple of average)(0=no limit)\n"
            "  -clMaxChildClRatio <double> [4.5](multiple of average)(0=no limit) \n"
            "  -clMaxClArea       <double> [0.0](percent of total)(0=no limit) \n"
            "  -clSizeOfTop       <unsigned>[200]   -clRemoveDup       <0,2,3>[0] \n"
            "  -weightOption      <0-7> [3] \n"
            "  -dontClusterTerms  [false] \n"
            "\n");
}

// Changing a level in the copy must leave the source alone: the third level of a stays 3 after b
// sets its own to 9.
TEST(ClusteringParameters, CopiesOwnTheirLevels) {
  BaseClusteredHGraph::Parameters a;
  a.setVerb(Verbosity("1_2_3_4"));
  BaseClusteredHGraph::Parameters b(a);
  b.verb.forMajStats = 9;
  EXPECT_EQ(a.verb.forMajStats, 3u);
  BaseClusteredHGraph::Parameters c;
  // Assignment goes into an object that already holds the three default levels, so it has to grow
  // to four and not just overwrite values.
  c = a;
  EXPECT_EQ(c.verb.getNumLevels(), 4u);
  EXPECT_EQ(c.verb[3], 4u);
}

}  // namespace
