/*
 * Checks the whitespace histogram from its parts up to the finished plot. The first tests feed
 * plain lists of fractions to the functions that sort them into classes and compute the
 * statistics. The later ones build a core of 100 x 100 with histDesign, load it and call
 * plotWSHist, which divides the core into bins, prints the statistics and writes a gnuplot script.
 * Expected values follow from the site area and the cell area in each bin.
 */
#include "RBPlace/rbplWSHist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <sstream>

#include "RBPlace/rbplace.h"
#include "rbplOutTestUtil.h"
#include "rbplTestUtil.h"

using rbtest::Design;
using rbtest::ScratchDir;

namespace {

TEST(WSHistClassesTest, BoundsGrowByAddingFivePerCent) {
  struct Case {
    double fraction;
    unsigned cls;
  };
  // The 3rd bound is 0.15000000000000002, the 8th 0.39999999999999997 and
  // the 9th 0.44999999999999996: 0.15 is in 10-15 %, 0.4 in 40-45 % and 0.45
  // in 45-50 %.
  const Case cases[] = {
      {-1.0, 0}, {0.0, 0},  {0.05, 0}, {0.0500001, 1}, {0.1, 1},   {0.15, 2}, {0.2, 3},
      {0.4, 8},  {0.41, 8}, {0.45, 9}, {0.93, 18},     {0.96, 19}, {1.0, 19}, {1.5, 19},
  };
  // One fraction at a time, so comparing the whole vector shows both the right class and that no
  // other one was touched. Values below 0 go to the first class and values above 1 to the last.
  for (const Case& c : cases) {
    const std::vector<int> counts = wsHistogramClasses({c.fraction});
    ASSERT_EQ(counts.size(), 20u);
    std::vector<int> expected(20, 0);
    expected[c.cls] = 1;
    EXPECT_EQ(counts, expected) << "fraction " << c.fraction;
  }
}

TEST(WSHistClassesTest, SortedRunsAreCountedOnce) {
  // The input is in ascending order and has equal neighbours as well as values beyond both ends.
  // Class 0 gets -0.5 and 0.02, class 2 both 0.15, and class 19 gets 0.97 and 2.0.
  std::vector<double> f = {-0.5, 0.02, 0.15, 0.15, 0.4, 0.97, 2.0};
  const std::vector<int> counts = wsHistogramClasses(f);
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(counts[2], 2);
  EXPECT_EQ(counts[8], 1);
  EXPECT_EQ(counts[19], 2);
  // The sum equals the number of inputs, so no value was dropped or counted in two classes.
  int total = 0;
  for (int c : counts) total += c;
  EXPECT_EQ(total, 7);
}

TEST(WSHistStatsTest, MedianIsTheUpperMiddle) {
  const WSHistStats s = wsHistogramStats({0.1, 0.2, 0.3, 0.4});
  // With four values the median is element 4 / 2 = 2 of the sorted list, 0.3, and not the mean of
  // the two middle ones, 0.25.
  EXPECT_DOUBLE_EQ(s.median, 0.3);
  EXPECT_DOUBLE_EQ(s.average, 0.25);
  EXPECT_DOUBLE_EQ(s.minimum, 0.1);
  EXPECT_DOUBLE_EQ(s.maximum, 0.4);
  std::vector<ctrSortWSMap> recs = {{0, 0, 0.3}, {1, 0, 0.1}, {0, 1, 0.4}, {1, 1, 0.2}};
  // The order is by whitespace, ascending, whatever the bin's x and y: the record of bin (1, 0)
  // with 0.1 comes first.
  std::sort(recs.begin(), recs.end(), wsMap_less_mag());
  EXPECT_EQ(recs[0].x, 1);
  EXPECT_EQ(recs[0].y, 0);
  EXPECT_EQ(recs[3].whitespace, 0.4);
}

// A core of 100 x 100: rows at the given y (the last one reaching y 100) of
// one sub-row [0, 100], and `cells` cells of 1 x 1 at the lower left.
Design histDesign(const std::vector<double>& rowYs, unsigned cells) {
  Design d;
  std::ostringstream nodes, nets, pl, scl;
  nodes << "T nodes 1.0\nNumNodes : " << cells + 1 << "\nNumTerminals : 1\n";
  for (unsigned i = 0; i < cells; ++i) nodes << " c" << i << " 1 1\n";
  nodes << " p0 1 1 terminal\n";
  // The net names c0, so a design without cells needs other texts, as the test of degenerate
  // layouts supplies.
  nets << "T nets 1.0\nNumNets : 1\nNumPins : 2\nNetDegree : 2\n c0 B\n p0 B\n";
  pl << "T pl 1.0\n";
  // Ten cells to a line: 100 cells fill the square from (0, 0) to (10, 10), an area of 100.
  for (unsigned i = 0; i < cells; ++i) pl << "c" << i << " " << i % 10 << " " << i / 10 << "\n";
  pl << "p0 -5 -5\n";
  scl << "T scl 1.0\nNumRows : " << rowYs.size() << "\n";
  for (std::size_t r = 0; r < rowYs.size(); ++r) {
    // Rows are 10 high except the last, which is stretched to the top of the core. Eight rows at
    // pitch 12 end with y 84 and height 16, and leave gaps of 2 between the others.
    const double h = r + 1 < rowYs.size() ? 10 : 100 - rowYs[r];
    scl << rbtest::rowBlock(rowYs[r], h, "N", {{0, 100}});
  }
  d.nodes = nodes.str();
  d.nets = nets.str();
  d.pl = pl.str();
  d.scl = scl.str();
  return d;
}

std::vector<double> rowsAt(double pitch, unsigned n) {
  std::vector<double> ys;
  for (unsigned i = 0; i < n; ++i) ys.push_back(i * pitch);
  return ys;
}

TEST(WSHistPlotTest, GridFollowsTheRowPitch) {
  struct Case {
    double pitch;
    unsigned rows;
    const char* grid;
  };
  const Case cases[] = {{10, 10, "Whitespace grid is 1 x 1 = 1 bins"},
                        {12, 8, "Whitespace grid is 2 x 2 = 4 bins"}};
  for (const Case& c : cases) {
    ScratchDir dir;
    auto rbp = rbtest::loadQuiet(histDesign(rowsAt(c.pitch, c.rows), 100).write(dir));
    const auto out = rbout::capture([&] { rbp->plotWSHist((dir / "h").c_str()); });
    // The box and the grid size are printed on one line with nothing between them, so the texts
    // are joined without a separator.
    EXPECT_NE(out.out.find("Core Layout BBox 0  0   100  100" + std::string(c.grid) + "\n"),
              std::string::npos)
        << out.out;
  }
}

TEST(WSHistPlotTest, OneBinStatisticsAndScript) {
  ScratchDir dir;
  // 10 rows of 10 x 100 sites: 10000; cells 100.
  auto rbp = rbtest::loadQuiet(histDesign(rowsAt(10, 10), 100).write(dir));
  // The backquotes and the apostrophe have a meaning in gnuplot. The name has to reach the title
  // as plain text, with its apostrophe doubled inside the quoted string, and the command in it
  // must not run.
  const std::string base = dir / "h`touch PWNED`'";
  const auto out = rbout::capture([&] { rbp->plotWSHist(base.c_str()); });
  EXPECT_EQ(out.out.rfind("Saving " + base + ".plt\nWhitespace Map Statistics \n", 0), 0u)
      << out.out;
  EXPECT_NE(out.out.find("% bins with 95% - 100% whitespace : 100\n"), std::string::npos);
  EXPECT_NE(out.out.find("% bins with 0% - 5% whitespace : 0\n"), std::string::npos);
  // The single bin has (10000 - 100) / 10000 = 99 % whitespace, so all four figures agree.
  EXPECT_NE(out.out.find("\nMedian Whitespace % : 99\nAverage Whitespace % : 99\n"
                         "Max Whitespace % : 99\nMin Whitespace % : 99\n"),
            std::string::npos)
      << out.out;

  const std::string text = rbtest::readText(base + ".plt");
  // The division binds tighter than the plus signs, so the path is joined before the text around
  // it. The count of 101 includes the pad.
  EXPECT_NE(text.find("set title ' " + dir / "h`touch PWNED`'', #Cells= 101, #Bins= 1 ' font"),
            std::string::npos)
      << text;
  // A class is drawn as four points: up its left side, across and down its right side. An empty
  // class stays at height 0, while the last one, from 95 to 100, rises to 100.
  EXPECT_NE(text.find(" plot[0:100][0:100] '-' w l \n\n\n  0  0 \n  0  0\n  5  0\n  5  0 \n\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  95  0 \n  95  100\n  100  100\n  100  0 \n\nEOF\n\npause -1 "),
            std::string::npos)
      << text;
  // The script is run only where gnuplot is installed; the text checks above hold without it.
  if (rbout::haveGnuplot()) {
    EXPECT_EQ(rbout::runGnuplotPng(dir.path(), "h`touch PWNED`''.plt"), 0)
        << rbtest::readText(dir / "gnuplot.log");
    // A command started from the script could leave its file in the scratch directory or in the
    // test's own working directory, so both are looked at.
    EXPECT_FALSE(rbtest::fileExists(dir / "PWNED"));
    EXPECT_FALSE(rbtest::fileExists("PWNED"));
  }
}

TEST(WSHistPlotTest, CellsStraddlingBinsAndTheCoreEdge) {
  ScratchDir dir;
  // Pitch 12: four bins of 50 x 50. One cell of 20 x 10 over the middle
  // column line, one half outside the core.
  Design d = histDesign(rowsAt(12, 8), 2);
  // c0 covers x 40 to 60 and so crosses the line at 50; c1 covers x -10 to 10, of which only the
  // part from 0 on counts.
  d.nodes = "T nodes 1.0\nNumNodes : 3\nNumTerminals : 1\n c0 20 10\n c1 20 10\n p0 1 1 terminal\n";
  d.pl = "T pl 1.0\nc0 40 0\nc1 -10 60\np0 -5 -5\n";
  auto rbp = rbtest::loadQuiet(d.write(dir));
  const BBox lowerLeft(0, 0, 50, 50), upperLeft(0, 50, 50, 100);
  // The site area comes from the design because rows with gaps do not fill a bin of 50 x 50, and
  // the row at y 48 crosses the line between the bins. Rows are uniform in x, so the right-hand
  // bins have the same area as the left-hand ones.
  const double sLL = rbp->getContainedSiteAreaInBBox(lowerLeft);
  const double sUL = rbp->getContainedSiteAreaInBBox(upperLeft);
  // Lower left holds 10 x 10 of c0, lower right the other 10 x 10; upper
  // left 10 x 10 of c1.
  std::vector<double> expected = {(sLL - 100) / sLL, (sLL - 100) / sLL, (sUL - 100) / sUL,
                                  1.0 * (sUL - 0) / sUL};
  // Sorted so that index 0 is the minimum and index 2, the upper middle of four, the median. The
  // upper right bin is empty and contributes 1.
  std::sort(expected.begin(), expected.end());
  const auto out = rbout::capture([&] { rbp->plotWSHist((dir / "h").c_str()); });
  std::ostringstream med;
  med << "Median Whitespace % : " << 100 * expected[2] << "\n";
  EXPECT_NE(out.out.find(med.str()), std::string::npos) << out.out;
  std::ostringstream mn;
  mn << "Min Whitespace % : " << 100 * expected[0] << "\n";
  EXPECT_NE(out.out.find(mn.str()), std::string::npos) << out.out;
}

TEST(WSHistPlotTest, DegenerateLayoutsAreReported) {
  struct Case {
    const char* what;
    std::vector<double> rows;
    unsigned cells;
    bool sameY;
    const char* message;
  };
  const Case cases[] = {
      {"one row", {0}, 10, false, "needs at least two core rows, the design has 1"},
      {"no pitch", {0, 10, 20}, 10, true, "have the same y"},
      {"no cells", {0, 10, 20}, 0, false, "needs cells"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Design d = histDesign(c.rows, c.cells);
    // Without cells the generated net would name a c0 that does not exist, so only the pad is
    // kept.
    if (c.cells == 0) {
      d.nodes = "T nodes 1.0\nNumNodes : 1\nNumTerminals : 1\n p0 1 1 terminal\n";
      d.nets = "T nets 1.0\nNumNets : 0\nNumPins : 0\n";
      d.pl = "T pl 1.0\np0 -5 -5\n";
    }
    auto rbp = rbtest::loadQuiet(d.write(dir));
    // Changed after loading, directly in the rows, so that the plot itself meets two neighbouring
    // rows without a pitch.
    if (c.sameY) rbp->_coreRows[1]._y = rbp->_coreRows[0]._y;
    const auto out = rbout::capture([&] { rbp->plotWSHist((dir / "h").c_str()); });
    // These cases give a warning and return: the test goes on in the same process and finds no
    // script on disk.
    EXPECT_NE(out.err.find(c.message), std::string::npos) << c.what << ": " << out.err;
    EXPECT_NE(out.err.find("(Warning in "), std::string::npos) << c.what;
    EXPECT_FALSE(rbtest::fileExists(dir / "h.plt")) << c.what;
  }
}

TEST(WSHistPlotDeathTest, UnwritableScriptIsFatalAfterTheStatistics) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(histDesign(rowsAt(10, 10), 100).write(dir));
  // The block runs in a child process of which only stderr is matched, hence the redirected cout;
  // the redirection does not touch the other tests. The pattern wants the median before the error,
  // so the statistics must be out before the file is opened.
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());  // both streams in the checked text
        rbp->plotWSHist("/nonexistent-dir/h");
      },
      testing::ExitedWithCode(1),
      "Median Whitespace % : 99(.|\n)*Could not open plot file '/nonexistent-dir/h\\.plt' for "
      "writing: No such file or directory");
}

}  // namespace
