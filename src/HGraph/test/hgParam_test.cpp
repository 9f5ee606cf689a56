/*
 * Checks how HGraphParameters is filled from a command line, printed, copied and assigned.
 * Argument lists are built with "prog" in the place of the program name, handed to the
 * constructor, and the resulting fields or the printed text are compared with fixed values. Help
 * requests print the option list to standard output and leave the graph options at their defaults.
 * Values an option does not take end the process with status 1, so those cases run as death tests
 * in a child process.
 */
#include "HGraph/hgParam.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "hgTestFiles.h"

namespace {

// Builds the parameters from "prog" followed by `args`.
HGraphParameters fromArgs(std::initializer_list<const char*> args) {
  // The array of pointers lives until the return, so the constructor has to take what it needs
  // from it during the call. The strings themselves belong to the caller.
  std::vector<const char*> argv{"prog"};
  argv.insert(argv.end(), args.begin(), args.end());
  return HGraphParameters(static_cast<int>(argv.size()), argv.data());
}

std::string printed(const HGraphParameters& p) {
  std::ostringstream os;
  os << p;
  return os.str();
}

const char* const kHelp =
    "== HGraph parameters ==\n"
    " -hgRmBigNets \n"
    " -hgNetThreshold <unsigned> \n"
    " -skipNetsLargerThan <unsigned> \n"
    " -hgMakeAllSrcSnk \n"
    " -hgNodeSort <ascdeg | descdeg | index | none> \n"
    " -hgEdgeSort <ascdeg | descdeg | index | none> \n"
    " -shredTopology <singleNet | grid | star> \n";

}  // namespace

TEST(HGraphParameters, DefaultsAndPrintout) {
  // The default constructor and a command line without options must give the same values and the
  // same printout.
  for (const HGraphParameters& p : {HGraphParameters(), fromArgs({})}) {
    EXPECT_EQ(p.netThreshold, 4294967295u);
    EXPECT_FALSE(p.removeBigNets);
    EXPECT_TRUE(p.makeAllSrcSnk);
    EXPECT_EQ(p.nodeSortMethod, 0u);
    EXPECT_EQ(p.edgeSortMethod, 0u);
    EXPECT_EQ(p.shredTopology, 1u);
    EXPECT_EQ(p.verbosity.forActions, 1u);
    EXPECT_EQ(printed(p),
              "HGraph Parameters: \n"
              "   makeAllSrcSnk : 1\n"
              "   removeBigNets : 0\n"
              "   netThreshold  : 4294967295\n"
              "   nodeSortMethod: no sort\n"
              "   edgeSortMethod: no sort\n"
              "   shredTopology: Grid\n");
  }
}

TEST(HGraphParameters, Options) {
  // One command line and the fields it must produce; a row whose options do not touch a field
  // expects that field's default.
  struct Case {
    std::vector<const char*> args;
    // -skipNetsLargerThan wins over -hgNetThreshold in either order: with 50 and 80 given, 50
    // stays.
    unsigned threshold;
    // Set by -skipNetsLargerThan or -hgRmBigNets, the latter with '-' or '+'. A threshold given
    // through -hgNetThreshold alone does not switch removal on.
    bool remove;
    // This flag is on by default and the plain option turns it off; the '+' form leaves it on.
    bool allSrcSnk;
    // Sort codes are 0 for none, 1 for index, 2 for ascending and 3 for descending degree.
    // Topology is 0 for a single net, 1 for the grid and 2 for the star.
    unsigned nodeSort, edgeSort, topology;
  } cases[] = {
      {{"-skipNetsLargerThan", "50", "-hgNetThreshold", "80"}, 50, true, true, 0, 0, 1},
      {{"-hgNetThreshold", "80", "-skipNetsLargerThan", "50"}, 50, true, true, 0, 0, 1},
      {{"-hgNetThreshold", "80"}, 80, false, true, 0, 0, 1},
      {{"-hgRmBigNets"}, UINT_MAX, true, true, 0, 0, 1},
      {{"+hgRmBigNets"}, UINT_MAX, true, true, 0, 0, 1},
      {{"-HGNETTHRESHOLD", "12", "--hgrmbignets"}, 12, true, true, 0, 0, 1},
      // The largest unsigned value leaves the default.
      {{"-hgNetThreshold", "4294967295"}, UINT_MAX, false, true, 0, 0, 1},
      {{"-hgMakeAllSrcSnk"}, UINT_MAX, false, false, 0, 0, 1},
      {{"--hgMakeAllSrcSnk"}, UINT_MAX, false, false, 0, 0, 1},
      {{"+hgMakeAllSrcSnk"}, UINT_MAX, false, true, 0, 0, 1},
      {{"-hgNodeSort", "ascdeg", "-hgEdgeSort", "descdeg"}, UINT_MAX, false, true, 2, 3, 1},
      {{"-hgNodeSort", "index", "-hgEdgeSort", "none"}, UINT_MAX, false, true, 1, 0, 1},
      {{"-hgEdgeSort", "index"}, UINT_MAX, false, true, 0, 1, 1},
      // A string option without a value is not applied.
      {{"-hgNodeSort"}, UINT_MAX, false, true, 0, 0, 1},
      {{"-shredTopology", "singleNet"}, UINT_MAX, false, true, 0, 0, 0},
      {{"-shredTopology", "star"}, UINT_MAX, false, true, 0, 0, 2},
      {{"-shredTopology", "grid"}, UINT_MAX, false, true, 0, 0, 1},
      // Options of other components are ignored.
      {{"-f", "x.aux", "-seed", "7"}, UINT_MAX, false, true, 0, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"prog"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    HGraphParameters p(static_cast<int>(argv.size()), argv.data());
    std::string what = c.args.empty() ? "" : c.args[0];
    EXPECT_EQ(p.netThreshold, c.threshold) << what;
    EXPECT_EQ(p.removeBigNets, c.remove) << what;
    EXPECT_EQ(p.makeAllSrcSnk, c.allSrcSnk) << what;
    EXPECT_EQ(p.nodeSortMethod, c.nodeSort) << what;
    EXPECT_EQ(p.edgeSortMethod, c.edgeSort) << what;
    EXPECT_EQ(p.shredTopology, c.topology) << what;
  }
}

TEST(HGraphParameters, PrintoutOfSetValues) {
  HGraphParameters p = fromArgs({"-skipNetsLargerThan", "50", "-hgMakeAllSrcSnk", "-hgNodeSort",
                                 "descdeg", "-hgEdgeSort", "ascdeg", "-shredTopology", "star"});
  // No -hgRmBigNets is given; the 1 after removeBigNets comes from -skipNetsLargerThan, which sets
  // the threshold and the removal together.
  EXPECT_EQ(printed(p),
            "HGraph Parameters: \n"
            "   makeAllSrcSnk : 0\n"
            "   removeBigNets : 1\n"
            "   netThreshold  : 50\n"
            "   nodeSortMethod: descending degree\n"
            "   edgeSortMethod: ascending degree\n"
            "   shredTopology: Star\n");
  HGraphParameters q = fromArgs({"-hgNodeSort", "index", "-shredTopology", "singleNet"});
  std::string s = printed(q);
  EXPECT_NE(s.find("   nodeSortMethod: by index\n"), std::string::npos);
  EXPECT_NE(s.find("   shredTopology: Single Net\n"), std::string::npos);
}

TEST(HGraphParameters, HelpKeepsDefaults) {
  for (const char* key : {"-help", "-h"}) {
    testing::internal::CaptureStdout();
    // "bogus" would be a fatal value for -hgNodeSort. That the process lives on, with
    // removeBigNets still off, shows that a help request keeps the options after it from being
    // applied.
    HGraphParameters p = fromArgs({key, "-hgRmBigNets", "-hgNodeSort", "bogus"});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string(" -verb 1_1_1 | silent \n") + kHelp) << key;
    EXPECT_FALSE(p.removeBigNets);
    EXPECT_EQ(p.nodeSortMethod, 0u);
    // Verbosity does not keep its default here: forActions is 0, where a run without options has
    // 1.
    EXPECT_EQ(p.verbosity.forActions, 0u);
  }
}

TEST(HGraphParameters, VerbosityFromCommandLine) {
  // The three numbers fill forActions, forSysRes and forMajStats in this order; the zero in the
  // middle shows that a field can be switched off by itself.
  HGraphParameters p = fromArgs({"-verb", "2_0_3"});
  EXPECT_EQ(p.verbosity.forActions, 2u);
  EXPECT_EQ(p.verbosity.forSysRes, 0u);
  EXPECT_EQ(p.verbosity.forMajStats, 3u);
}

TEST(HGraphParameters, AssignmentAndCopyTakeAllMembers) {
  // The six graph options all get values that differ from their defaults, so a member forgotten in
  // the copy or the assignment would show up as its default.
  HGraphParameters src =
      fromArgs({"-skipNetsLargerThan", "9", "-hgMakeAllSrcSnk", "-hgNodeSort", "index",
                "-hgEdgeSort", "descdeg", "-shredTopology", "star", "-verb", "3_2_1"});
  HGraphParameters dst;
  // dst is built first and then overwritten, so this runs the assignment operator; the next line
  // runs the copy constructor.
  dst = src;
  HGraphParameters copy(src);
  for (const HGraphParameters* p : {&dst, &copy}) {
    EXPECT_EQ(p->netThreshold, 9u);
    EXPECT_TRUE(p->removeBigNets);
    EXPECT_FALSE(p->makeAllSrcSnk);
    EXPECT_EQ(p->nodeSortMethod, 1u);
    EXPECT_EQ(p->edgeSortMethod, 3u);
    EXPECT_EQ(p->shredTopology, 2u);
    EXPECT_EQ(p->verbosity.forActions, 3u);
    EXPECT_EQ(p->verbosity.forMajStats, 1u);
    // The printout has no verbosity in it, which is why the verbosity fields are compared
    // separately above.
    EXPECT_EQ(printed(*p), printed(src));
  }
  // The copy's verbosity is its own.
  copy.verbosity.forActions = 0;
  EXPECT_EQ(src.verbosity.forActions, 3u);
}

using HGraphParametersDeathTest = ::testing::Test;

TEST(HGraphParametersDeathTest, BadValuesAreFatal) {
  struct Case {
    const char* key;
    // Values are compared with case, so "Index", "Grid" and "singlenet" are refused, although
    // option names are accepted in any case, as -HGNETTHRESHOLD shows above.
    const char* value;
    const char* message;
  } cases[] = {
      {"-hgNodeSort", "Index", "Incorrect value for hgNodeSort param"},
      {"-hgEdgeSort", "asc", "Incorrect value for hgEdgeSort param"},
      {"-shredTopology", "Grid", "Incorrect value for shredTopology param"},
      {"-shredTopology", "singlenet", "Incorrect value for shredTopology param"},
  };
  // A value the option does not take is the user's error: exit status 1.
  for (const Case& c : cases) {
    EXPECT_EXIT(fromArgs({c.key, c.value}), ::testing::ExitedWithCode(1),
                "\n" + hgtest::rx(std::string(c.message) + "  (Fatal error in hgParam.cpp:"))
        << c.key << " " << c.value;
  }
  // Neither -1 nor a missing value stands for the default any more.
  EXPECT_EXIT(fromArgs({"-hgNetThreshold", "-1"}), ::testing::ExitedWithCode(1),
              "Bad value \"-1\" for option -hgNetThreshold: an unsigned number");
  // A numeric option without a value is fatal, unlike -hgNodeSort without one, which is passed
  // over.
  EXPECT_EXIT(fromArgs({"-skipNetsLargerThan"}), ::testing::ExitedWithCode(1),
              "Option -skipNetsLargerThan is given without a value");
}
