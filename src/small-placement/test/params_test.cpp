/*
 * Checks how the placer parameters are read from a command line and printed back. One helper turns
 * a list of words into a parameter object, hiding what the constructor prints, and another renders
 * such an object through its stream operator. The tests go from the defaults through accepted
 * spellings and fatal values to the one option that overrides another, and end with the exact
 * printed text.
 */
#include <gtest/gtest.h>

#include <iostream>

#include "small-placement/baseSmallPl.h"
#include "smallPlTestUtil.h"

using namespace smpltest;
using P = BaseSmallPlacer::Parameters;

namespace {

// Puts a program name in front, as argv[0] would be, so tests list only the options. The object is
// declared outside the lambda to outlive the capture of standard output.
P parse(std::vector<const char*> args) {
  args.insert(args.begin(), "prog");
  P p;
  captureStdout([&] { p = P(int(args.size()), args.data()); });
  return p;
}

std::string printed(const P& p) {
  std::ostringstream os;
  os << p;
  return os.str();
}

}  // namespace

TEST(SmallPlacerParameters, Defaults) {
  const P p = parse({});
  EXPECT_TRUE(p.useInitSoln);
  EXPECT_EQ(p.algorithm, P::Algorithm::Branch);
  EXPECT_EQ(p.assignment, P::Assignment::LeftRight);
  EXPECT_EQ(p.minWL, P::MinWL::None);
  EXPECT_FALSE(p.useSubsetBound);
  EXPECT_EQ(p.initSolnMethod, P::InitSolnMethod::Analytic);
  EXPECT_EQ(p.splitMethod, P::SplitMethod::All);
}

TEST(SmallPlacerParameters, ValuesAreReadWithoutRegardToCase) {
  // Keys are accepted with one dash, two dashes or a plus, and in any case. The last word takes no
  // value: its presence alone turns useInitSoln off.
  const P p = parse({"-smPlAlgo", "dynamicp", "--smplminwl", "rowheight", "+SMPLSPLIT", "even",
                     "-smPlStart", "RANDOM", "-smPlSkipInitSoln"});
  EXPECT_EQ(p.algorithm, P::Algorithm::DynamicP);
  EXPECT_EQ(p.minWL, P::MinWL::RowHeight);
  EXPECT_EQ(p.splitMethod, P::SplitMethod::Even);
  EXPECT_EQ(p.initSolnMethod, P::InitSolnMethod::Random);
  EXPECT_FALSE(p.useInitSoln);
  EXPECT_EQ(parse({"-smPlMinWL", "TwiceRowHeight"}).minWL, P::MinWL::TwiceRowHeight);
  EXPECT_EQ(parse({"-smPlMinWL", "HalfRowHeight"}).minWL, P::MinWL::HalfRowHeight);
  EXPECT_EQ(parse({"-smPlSplit", "Random"}).splitMethod, P::SplitMethod::Random);
}

TEST(SmallPlacerParameters, KeyWithoutValueKeepsTheDefault) {
  // The key is the last word, so there is no value to read, and that is not an error.
  EXPECT_EQ(parse({"-smPlAlgo"}).algorithm, P::Algorithm::Branch);
  EXPECT_EQ(parse({"-smPlSplit"}).splitMethod, P::SplitMethod::All);
}

TEST(SmallPlacerParameters, BadValuesAreFatal) {
  // Only the full name DynamicP is taken, not a short form; an unknown value ends the process
  // instead of falling back to the default.
  EXPECT_DEATH(parse({"-smPlAlgo", "DP"}), rx("invalid opt algorithm specified"));
  EXPECT_DEATH(parse({"-smPlMinWL", "Huge"}), rx("invalid spMinWL value"));
  EXPECT_DEATH(parse({"-smPlSplit", "Odd"}), rx("invalid splitType value"));
  EXPECT_DEATH(parse({"-smPlStart", "QP"}), rx("invalid startSoln value"));
}

TEST(SmallPlacerParameters, SubsetBoundForcesOneSidedAssignment) {
  // GoogleTest allows one stderr capture at a time, so this one must be read out before the second
  // begins.
  testing::internal::CaptureStderr();
  const P p = parse({"-subsetBound"});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(p.useSubsetBound);
  EXPECT_EQ(p.assignment, P::Assignment::LeftOnly);
  EXPECT_NE(err.find(" cannot use subset bound with bidirectional assignment\n"
                     " will use unidirectional assignment now\n"),
            std::string::npos);

  testing::internal::CaptureStderr();
  // With the one-sided assignment already chosen there is nothing to override, so no warning may
  // appear.
  const P q = parse({"-smPlLeftOnly", "-subsetBound"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(q.useSubsetBound);
  EXPECT_EQ(q.assignment, P::Assignment::LeftOnly);
}

TEST(SmallPlacerParameters, PrintedForms) {
  EXPECT_EQ(printed(parse({})),
            "  useInitSoln       : true\n"
            "  assignment method : LeftRight\n"
            "  use subset bound  : false\n"
            "  minWirelength     : None\n");
  // The dynamic program prints its start and split methods in place of the assignment, subset
  // bound and floor lines of branch and bound.
  EXPECT_EQ(printed(parse({"-smPlAlgo", "DynamicP", "-smPlSkipInitSoln"})),
            "  useInitSoln       : false\n"
            "  initSolnMethod    : Analytic\n"
            "  splitMethod       : All\n");
}

TEST(SmallPlacerParameters, HelpListsTheOptions) {
  std::vector<const char*> args{"prog", "-help"};
  // Built directly because parse would throw the captured text away. The constructor has to return
  // after printing the help, or the checks below would never run.
  const std::string out = captureStdout([&] { P p(int(args.size()), args.data()); });
  EXPECT_NE(
      out.find("SmallPlacer Parameters\n  -smPlSkipInitSoln\n  -smPlAlgo {Branch | DynamicP}\n"),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("  -plot <filename> \n\n"), std::string::npos);
}
