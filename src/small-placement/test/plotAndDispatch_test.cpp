/*
 * Checks the gnuplot script written for a placed problem, and the dispatcher that chooses a
 * placer. The plot tests place or hand-build a problem, write the script into the working
 * directory, then look for exact pieces of text and mostly also let gnuplot load it. The dispatch
 * tests compare the dispatcher's result with that of the placer called directly, and check which
 * shapes are refused. The last test runs the placers on huge and infinite coordinates in a child
 * process with a time limit, so that a search without end shows up as a failure.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "small-placement/branchSmallPl.h"
#include "small-placement/dpSmallPl.h"
#include "small-placement/smallPlacer.h"
#include "small-placement/twoRowDPSmallPl.h"
#include "smallPlTestUtil.h"

using namespace smpltest;
namespace fs = std::filesystem;

namespace {

// Runs gnuplot on the script with a text terminal; the exit status.
int runGnuplot(const std::string& script) {
  // The dumb terminal needs no display, and the empty standard input keeps the script's final
  // pause from waiting for a key. The file name sits in single quotes for the shell, so it must
  // not contain one itself. Messages go to the .out file, which the tests print on failure.
  const std::string cmd =
      "gnuplot -e 'set terminal dumb' '" + script + "' < /dev/null > '" + script + ".out' 2>&1";
  // 0 only if the shell could start gnuplot and it ended without error; a missing gnuplot gives a
  // nonzero status too.
  return std::system(cmd.c_str());
}

// The seed is fixed, so a row count gives the same problem each time. The placer writes into the
// problem and may go away before the caller gets it.
std::unique_ptr<SmallPlacementProblem> placedSample(unsigned rows) {
  std::mt19937 rng(11);
  RandomShape shape;
  shape.numCells = 5;
  shape.numNets = 6;
  shape.numRows = rows;
  auto p = randomProblem(rng, shape);
  BaseSmallPlacer::Parameters prm = params({"-smPlAlgo", "DynamicP"});
  SmallPlacer placer(*p, prm);
  return p;
}

}  // namespace

TEST(SmallProblemPlot, ScriptLoadsInGnuplot) {
  auto p = placedSample(1);
  const std::string out = captureStdout([&] { p->plot("w"); });
  EXPECT_EQ(out, "Writing w.plt\n");
  const std::string text = readText("w.plt");
  // rfind with position 0 can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(text.rfind("#This file should be used as a script for gnuplot \n", 0), 0u);
  EXPECT_NE(text.find("\n## Created      : "), std::string::npos);
  EXPECT_NE(text.find("\nset title ' w HPWL= "), std::string::npos);
  EXPECT_NE(text.find("# set output \"w.eps\"\n"), std::string::npos);
  EXPECT_NE(text.find("# set output \"w.ps\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nset label \"4\" at "), std::string::npos);
  EXPECT_NE(text.find("\npause -1 'Press any key' \n"), std::string::npos);
  EXPECT_EQ(runGnuplot("w.plt"), 0) << readText("w.plt.out");

  auto two = placedSample(2);
  captureStdout([&] { two->plot("w2"); });
  EXPECT_EQ(runGnuplot("w2.plt"), 0) << readText("w2.plt.out");
}

TEST(SmallProblemPlot, QuotesInTheNameStayInsideTheTitle) {
  auto p = placedSample(1);
  fs::create_directories("odd'dir");
  captureStdout([&] { p->plot("odd'dir/it's"); });
  const std::string text = readText("odd'dir/it's.plt");
  // In a single-quoted gnuplot string a quote is written as two, so both quotes of the path appear
  // doubled in the title.
  EXPECT_NE(text.find("\nset title ' odd''dir/it''s HPWL= "), std::string::npos) << text;
  // runGnuplot puts the name in single quotes, which this path would break, so a copy with a plain
  // name is loaded. Overwriting lets the test run again in the same directory.
  fs::copy_file("odd'dir/it's.plt", "odd.plt", fs::copy_options::overwrite_existing);
  EXPECT_EQ(runGnuplot("odd.plt"), 0) << readText("odd.plt.out");
}

TEST(SmallProblemPlot, ProblemWithoutNetsHasAnEmptyNetSection) {
  auto p = emptyProblem({1, 2}, 0, {makeRow(0, 0, 10, 2)});
  giveSolution(*p, {0, 1});
  captureStdout([&] { p->plot("nonets"); });
  const std::string text = readText("nonets.plt");
  // Two end marks in a row mean that the section between them is empty.
  EXPECT_NE(text.find("\nEOF\nEOF\n"), std::string::npos);
  EXPECT_EQ(runGnuplot("nonets.plt"), 0) << readText("nonets.plt.out");
}

TEST(SmallProblemPlot, OutsideBoxLeftOfTheRowCollapsesOntoItsStart) {
  auto p = emptyProblem({2}, 1, {makeRow(10, 0, 20, 2)});
  p->_netlist.getPinOffset(0, 0) = BBox(1, 1, 1, 1);
  // The row runs from x 10 to 20, so this box ends 5 short of it and both its edges move to 10.
  // That is why the three points of the second block below are all 10 6.
  p->_netBBoxes[0] = BBox(0, 0, 5, 1);
  giveSolution(*p, {0});
  captureStdout([&] { p->plot("left"); });
  const std::string text = readText("left.plt");
  // One pin: anchor (11, 1); level = 1 * 3 + 2 = 5; top 6; apex 8.85.
  EXPECT_NE(text.find("\n11 1\n10 6\n11 1\n\n10 6\n10 6\n10 6\n\n10 6\n10 8.85\n10 6\n\n"),
            std::string::npos)
      << text;
}

TEST(SmallProblemPlot, UnpopulatedIsFatalAndUnwritableIsReported) {
  auto p = emptyProblem({1}, 0, {makeRow(0, 0, 1, 1)});
  // The death test runs in a child process, and the check after it shows that the refusal comes
  // before a file is created.
  EXPECT_DEATH(p->plot("never"), rx("you can't very well plot an unpopulated placement, can you"));
  EXPECT_FALSE(fs::exists("never.plt"));
  giveSolution(*p, {0});
  testing::internal::CaptureStderr();
  const std::string out = captureStdout([&] { p->plot("no/such/dir/x"); });
  const std::string err = testing::internal::GetCapturedStderr();
  // An unwritable path does not end the process, and the "Writing" line is not printed for a file
  // that could not be opened.
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("can't open no/such/dir/x.plt for writing"), std::string::npos);
}

// ---------------------------------------------------------------- dispatch

TEST(SmallPlacer, RoutesByAlgorithmAndRowCount) {
  std::mt19937 rng(21);
  for (unsigned rows : {1u, 2u}) {
    RandomShape shape;
    shape.numCells = 6;
    shape.numNets = 8;
    shape.numRows = rows;
    auto a = randomProblem(rng, shape);
    // The copy must be taken before either placer runs, since a placer writes its result into the
    // problem. Both runs then start alike, and the points can be compared exactly, without a
    // tolerance.
    auto b = clone(*a);
    const BaseSmallPlacer::Parameters dp = params({"-smPlAlgo", "DynamicP"});
    SmallPlacer viaDispatch(*a, dp);
    if (rows == 1) {
      DPSmallPlacer direct(*b, dp);
    } else {
      twoRowDPSmallPlacer direct(*b, dp);
    }
    EXPECT_EQ(a->_solutions[0]._placement.points(), b->_solutions[0]._placement.points());
  }
  RandomShape shape;
  shape.numCells = 6;
  auto a = randomProblem(rng, shape);
  auto b = clone(*a);
  // Without options the algorithm is branch and bound, which takes one row only.
  SmallPlacer viaDispatch(*a, params({}));
  BranchSmallPlacer direct(*b, params({}));
  EXPECT_EQ(a->_solutions[0]._placement.points(), b->_solutions[0]._placement.points());
}

TEST(SmallPlacer, RefusesWhatNoPlacerTakes) {
  const BaseSmallPlacer::Parameters dp = params({"-smPlAlgo", "DynamicP"});
  auto three =
      emptyProblem({1, 1}, 1, {makeRow(0, 0, 4, 1), makeRow(0, 1, 4, 2), makeRow(0, 2, 4, 3)});
  EXPECT_DEATH(SmallPlacer(*three, dp), rx("DP SmallPlacer can't deal with > 2 rows"));
  auto none = emptyProblem({1, 1}, 1, {});
  EXPECT_DEATH(SmallPlacer(*none, dp), rx("DP SmallPlacer can't deal with > 2 rows"));
  // Two rows suit the dynamic program, so the refusal here comes from the choice of branch and
  // bound.
  auto two = emptyProblem({1, 1}, 1, {makeRow(0, 0, 4, 1), makeRow(0, 1, 4, 2)});
  EXPECT_DEATH(SmallPlacer(*two, params({})), rx("BB SmallPlacer can't deal with multiple rows"));
  BaseSmallPlacer::Parameters bad = dp;
  // A value outside the named algorithms must be refused, not routed to some default placer.
  bad.algorithm = static_cast<BaseSmallPlacer::Parameters::Algorithm>(7);
  EXPECT_DEATH(SmallPlacer(*two, bad), rx("invalid optimization algorithm"));
}

namespace {

// Places random problems with every placer, one pin far above, right or left
// of its cell or a net reaching far outside the rows (to infinity at the
// last); whether every solution is made and puts each cell on a row.
bool placeUnderHugeCosts() {
  // Doubles near 1e15 are 0.125 apart and near 1e17 already 16 apart, so with growing size the
  // differences between cell orders drown in rounding and the costs compare as equal.
  const double sizes[] = {1e15, 1e17, 9e18, 3e38, 1e300, INFINITY};
  struct Case {
    const char* algorithm;
    unsigned rows;
  } const cases[] = {{"Branch", 1}, {"DynamicP", 1}, {"DynamicP", 2}};
  std::mt19937 rng(53);
  bool ok = true;
  for (const Case& c : cases)
    for (const double size : sizes)
      for (unsigned where = 0; where < 4; ++where)
        for (unsigned trial = 0; trial < 12; ++trial) {
          RandomShape shape;
          shape.numRows = c.rows;
          shape.numCells = 2 + trial % 6;
          shape.numNets = 1 + trial % 9;
          auto p = randomProblem(rng, shape);
          // Sizes above 1e38 go only into the net's outside box, whatever the case; pins get at
          // most 9e18.
          if (where == 3 || size > 1e38) {
            p->_netBBoxes[0] = BBox(-size, -size, size, size);
          } else {
            // The first pin of cell 0, or a pin of its own.
            BBox* pin = nullptr;
            // Stops at the first net that has a pin on cell 0. If there is none, the cell gets one
            // on net 0, which exists because each problem has at least one net.
            for (unsigned n = 0; n < p->getNumNets() && !pin; ++n)
              if (!p->getPinOffset(0, n).isEmpty()) pin = &p->_netlist.getPinOffset(0, n);
            if (!pin) pin = &p->_netlist.getPinOffset(0, 0);
            // Above, right and left, in the order of where. The fourth case took the branch above,
            // so the index stays below 3.
            const double at[3][2] = {{0, size}, {size, 0}, {-size, 0}};
            *pin = BBox(at[where][0], at[where][1], at[where][0], at[where][1]);
          }
          // Odd trials start from a given order, even ones from the placer's own start.
          if (trial % 2) {
            std::vector<unsigned> order(p->getNumCells());
            for (unsigned q = 0; q < order.size(); ++q) order[q] = q;
            giveSolution(*p, order);
          }
          SmallPlacer placer(*p, params({"-smPlAlgo", c.algorithm}));
          const Placement& pl = p->_solutions[0]._placement;
          ok = ok && p->_solutions[0]._populated;
          for (unsigned q = 0; q < p->getNumCells(); ++q) {
            bool onRow = false;
            // y must equal a row bottom exactly, while x may be off by rounding. An x that is not
            // a number fails both comparisons, so it counts as off the row.
            for (const SmallPlacementRow& r : p->_rows)
              onRow = onRow ||
                      (pl[q].y == r.yMin && pl[q].x >= r.xMin - 1e-9 && pl[q].x <= r.xMax + 1e-9);
            ok = ok && onRow;
          }
        }
  return ok;
}

}  // namespace

// Every placer ends whatever the size of its costs.
TEST(SmallPlacer, EndsWhateverTheSizeOfTheCosts) {
  // The child runs 3 * 6 * 4 * 12 = 864 problems. A placer that never ends is killed by the alarm
  // signal, which is not an exit with code 0; a bad placement exits with 3, so the two failures
  // can be told apart.
  EXPECT_EXIT(
      {
        alarm(60);
        std::exit(placeUnderHugeCosts() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}
