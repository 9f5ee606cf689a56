/*
 * Checks what CongestionMaps prints and writes: the statistics, the XPM pictures, the gnuplot
 * scripts and the MATLAB scripts, along with the congplot helpers for colours and output files.
 * makeFixture builds a small design and a map that is already calculated. Without nets the map is
 * zero, and tests write chosen demand straight into its tables, indexed by row and then column
 * with row 0 at the bottom; with a net they compare the files with whatever the tables hold. A
 * plot call writes three files from one base name: the total, X for horizontal and Y for vertical.
 * Where gnuplot or identify is installed, it must accept the files too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "ZovCommon/numFormat.h"
#include "congTestUtil.h"
#include "congestion/congColors.h"
#include "congestion/congPlotText.h"
#include "congestion/congestionMaps.h"

using congtest::makeDesign;
using congtest::makeGraph;
using congtest::makeRows;
using congtest::Net;
using congtest::Pin;
using congtest::readLines;
using congtest::ScratchDir;

namespace {

// Rows of height 10 and `sites` sites; a grid of 10 x 10 cells.
struct Fixture {
  // Declared before the map, which was given a raw pointer to it: members are destroyed in reverse
  // order, so the map goes first.
  std::unique_ptr<RBPlacement> rbp;
  std::unique_ptr<CongestionMaps> map;
};

// With a grid size of 10 the map has one row per placement row and one column per 10 sites,
// rounded up: 3 rows of 45 sites give 3 x 5 cells.
Fixture makeFixture(unsigned numRows, unsigned sites, std::vector<Net> nets = {},
                    std::vector<Point> locs = {}) {
  // Two cells without a net are enough for a design whose demand is zero.
  if (locs.empty()) locs = {Point(1, 1), Point(2, 2)};
  Fixture f;
  f.rbp = makeDesign(makeGraph(unsigned(locs.size()), nets), locs, makeRows(numRows, 10, sites));
  // The progress output is captured and dropped. GoogleTest allows one capture of stdout at a
  // time, so do not call this function inside quietStdout.
  testing::internal::CaptureStdout();
  f.map = std::make_unique<CongestionMaps>(f.rbp.get(), 10.0);
  f.map->initializeFMatrix();
  f.map->createCongestionMapProb();
  testing::internal::GetCapturedStdout();
  return f;
}

std::string stats(CongestionMaps& m) {
  testing::internal::CaptureStdout();
  m.printCongestionStats();
  return testing::internal::GetCapturedStdout();
}

// Runs fn and returns what it printed, so a caller can either check the text or ignore it. The
// function passed in must not capture stdout itself.
template <class Fn>
std::string quietStdout(Fn&& fn) {
  testing::internal::CaptureStdout();
  fn();
  return testing::internal::GetCapturedStdout();
}

}  // namespace

// ------------------------------------------------------------ statistics

TEST(CongestionStats, AllZeroMapPutsEveryBinInTheFirstSlice) {
  Fixture f = makeFixture(10, 100);
  std::string expected =
      "Congestion Map Statistics \n"
      "Congestion grid is 10 x 10 = 100 bins\n"
      "% bins with 0% - 10% congestion : 100\n";
  // With a peak of 0 the slice limits coincide; the bins must still be counted once, in the first
  // slice, and the other nine show 0.
  for (int j = 1; j < 10; ++j)
    expected += "% bins with " + std::to_string(10 * j) + "% - " + std::to_string(10 * j + 10) +
                "% congestion : 0\n";
  expected += "\nMedian Congestion : 0\nAverage Congestion : 0\nPeak Congestion : 0\n";
  EXPECT_EQ(stats(*f.map), expected);
}

TEST(CongestionStats, SlicesMedianAverageAndPeak) {
  Fixture f = makeFixture(3, 50);  // 3 rows x 5 columns
  ASSERT_EQ(f.map->_xGridCells, 5u);
  ASSERT_EQ(f.map->_yGridCells, 3u);
  // Listed row by row. Sorted they are 0 1 1 2 3 4 5 5 6 7 8 9 10 10 10, so the eighth value gives
  // the median 5, and the sum 81 over 15 bins gives the average 5.4.
  const double vals[15] = {10, 1, 5, 9, 0, 2, 10, 3, 8, 4, 1, 7, 5, 6, 10};
  for (unsigned i = 0; i < 15; ++i) {
    // The split into a quarter and three quarters is exact in binary, so the sums hit the slice
    // limits precisely.
    f.map->_horizCongestion[i / 5][i % 5] = vals[i] * 0.25;
    f.map->_vertCongestion[i / 5][i % 5] = vals[i] * 0.75;
  }
  const std::string out = stats(*f.map);
  std::istringstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Two header lines, ten slices, a blank line and three figures. The assertion stops the test
  // before lines that are not there are read.
  ASSERT_EQ(lines.size(), 16u) << out;
  EXPECT_EQ(lines[1], "Congestion grid is 3 x 5 = 15 bins");
  // Thresholds 1, 2, ..., 10: a value on a threshold counts in the lower slice.
  const char* shares[10] = {"20",      "6.66667", "6.66667", "6.66667", "13.3333",
                            "6.66667", "6.66667", "6.66667", "6.66667", "20"};
  // The values 0, 1 and 1 share the first slice, which makes 3 of 15 bins or 20 percent; the two
  // fives make 13.3333.
  for (int j = 0; j < 10; ++j)
    EXPECT_EQ(lines[2 + j], "% bins with " + std::to_string(10 * j) + "% - " +
                                std::to_string(10 * j + 10) + "% congestion : " + shares[j]);
  EXPECT_EQ(lines[12], "");
  EXPECT_EQ(lines[13], "Median Congestion : 5");
  EXPECT_EQ(lines[14], "Average Congestion : 5.4");
  EXPECT_EQ(lines[15], "Peak Congestion : 10");
}

TEST(CongestionStats, SortedBinsListEveryCellOnceInAscendingOrder) {
  Fixture f = makeFixture(3, 50);
  // The formula yields only the values 0 to 4, once in each row, so the sort has to deal with
  // ties.
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < 5; ++c) f.map->_vertCongestion[r][c] = double((r * 7 + c * 3) % 5);
  f.map->sortCongestionBins();
  // A copy, because the next sort writes the same member again.
  auto first = f.map->_sortedBins;
  f.map->sortCongestionBins();
  ASSERT_EQ(first.size(), 15u);
  std::vector<unsigned> seen(15, 0);
  for (std::size_t i = 0; i < first.size(); ++i) {
    const ctrSortCongMap& b = first[i];
    // Turns row and column back into one index, with 5 columns to a row, to prove that no cell is
    // lost or listed twice.
    ++seen[b.row * 5 + b.col];
    EXPECT_EQ(b.congestion, f.map->_vertCongestion[b.row][b.col]);
    if (i) {
      EXPECT_LE(first[i - 1].congestion, b.congestion);
    }
    // Only the demand is compared between the two sorts, so the order of cells with equal demand
    // is left open.
    EXPECT_EQ(f.map->_sortedBins[i].congestion, b.congestion);
  }
  EXPECT_EQ(seen, std::vector<unsigned>(15, 1));
}

// ------------------------------------------------------------------ XPM

TEST(CongestionFiles, ZeroMapXPMIsBlackAndAtLeast400PixelsWide) {
  Fixture f = makeFixture(10, 300);  // 30 columns, 10 rows
  ScratchDir dir;
  const std::string base = dir / "zero";
  const std::string out = quietStdout([&] { f.map->plotXPMCongMap(base.c_str()); });
  EXPECT_EQ(out, "Saving " + base + ".xpm , " + base + "X.xpm and " + base + "Y.xpm\n");
  for (const char* suffix : {"", "X", "Y"}) {
    const auto lines = readLines(base + suffix + ".xpm");
    // Four header lines, 63 colours, the pixel comment, 400 pixel rows and the closing line.
    ASSERT_EQ(lines.size(), 4u + 63u + 1u + 400u + 1u) << suffix;
    EXPECT_EQ(lines[0], "/* XPM */");
    EXPECT_EQ(lines[1], std::string("static char *congestion") + suffix + "[] = {");
    EXPECT_EQ(lines[2], "/* columns rows colors chars-per-pixel */");
    // Pixels per cell are rounded up to reach 400: 400 / 30 columns gives 14, so the width is 30 *
    // 14 = 420, while 10 rows of 40 give exactly 400.
    EXPECT_EQ(lines[3], "\"420 400 63 1\",");
    EXPECT_EQ(lines[4], "\"  c #030000\",");
    EXPECT_EQ(lines[66], "\"D c #fefc00\",");
    EXPECT_EQ(lines[67], "/* pixels */");
    const std::string blank = "\"" + std::string(420, ' ') + "\"";
    for (unsigned i = 68; i < 467; ++i) ASSERT_EQ(lines[i], blank + ",") << i;
    // The last pixel row has no comma, as it ends the array's list.
    EXPECT_EQ(lines[467], blank);
    EXPECT_EQ(lines[468], "};");
  }
  if (!congtest::haveTool("identify")) GTEST_SKIP() << "identify not installed";
  std::string info;
  ASSERT_EQ(congtest::runCommand("identify " + congtest::shellQuote(base + ".xpm"), &info), 0)
      << info;
  EXPECT_NE(info.find("420x400"), std::string::npos) << info;
}

TEST(CongestionFiles, XPMColoursFollowTheLargestTotal) {
  Fixture f = makeFixture(3, 50);  // 5 x 3: 80 x 134 pixels per cell
  auto& H = f.map->_horizCongestion;
  auto& V = f.map->_vertCongestion;
  H[2][0] = 3.0;  // top-left: total 6, the peak
  V[2][0] = 3.0;
  H[0][4] = 1.0;  // bottom-right: total 1.5
  V[0][4] = 0.5;
  // Such a value must not be turned into a colour index as it is, since it lies below the first
  // entry.
  V[1][2] = -1e-13;  // rounding residue
  ScratchDir dir;
  quietStdout([&] { f.map->plotXPMCongMap((dir / "c").c_str()); });
  const auto total = readLines(dir / "c.xpm");
  const auto horiz = readLines(dir / "cX.xpm");
  // 5 columns of 80 pixels and 3 rows of 134, both rounded up from 400 divided by the count.
  ASSERT_EQ(total[3], "\"400 402 63 1\",");
  // Pixel rows run from the top of the map down, so the first one shows map row 2 and the last one
  // map row 0.
  const unsigned firstPixel = 68, lastPixel = firstPixel + 402 - 1;
  // Index 62 (or 61 where the division lands just below) for the peak.
  const char peak = total[firstPixel][1];
  // Dividing the peak by a 62nd of itself may give slightly less than 62, and cutting off the
  // fraction then yields 61.
  EXPECT_TRUE(peak == colors[62][0] || peak == colors[61][0]) << peak;
  EXPECT_EQ(total[firstPixel].substr(1, 80), std::string(80, peak));
  // 1.5 / (6 / 62) = 15.5 -> index 15; horizontal 1 -> index 10 ('&').
  EXPECT_EQ(total[lastPixel][400], colors[15][0]);
  // All three pictures share the scale of the total: 1 / (6 / 62) is about 10.3, hence index 10 in
  // the horizontal picture.
  EXPECT_EQ(horiz[lastPixel][400], colors[10][0]);
  // The peak cell has 3 of its 6 units in the horizontal direction, so it gets the middle colour,
  // 31.
  EXPECT_EQ(horiz[firstPixel][1], colors[31][0]);
  // The negative residue is coloured as 0.
  EXPECT_EQ(total[firstPixel + 134][1 + 2 * 80], ' ');
  EXPECT_EQ(total[lastPixel].back(), '"');
}

TEST(CongestionFiles, ColourIndexStaysInsideThePalette) {
  EXPECT_EQ(congplot::colorIndex(-0.5, 1.0), 0u);
  // NaN has no place in the scale and must end at index 0 instead of an arbitrary entry.
  EXPECT_EQ(congplot::colorIndex(NAN, 1.0), 0u);
  // A unit of 0 is what a map without demand gives; the index must be 0 and not the result of a
  // division by zero.
  EXPECT_EQ(congplot::colorIndex(5.0, 0.0), 0u);
  // The fraction is cut off and not rounded.
  EXPECT_EQ(congplot::colorIndex(61.99, 1.0), 61u);
  EXPECT_EQ(congplot::colorIndex(62.0, 1.0), 62u);
  // Values this large do not fit an integer, and converting them is undefined in C++, so they have
  // to be limited before the conversion.
  EXPECT_EQ(congplot::colorIndex(1e300, 1.0), 62u);
  EXPECT_EQ(congplot::colorIndex(INFINITY, 1.0), 62u);
  // The tables exist under lower-case and upper-case names, and both sets are sampled. An entry of
  // the colour map begins with the pixel character, here a comma.
  EXPECT_STREQ(colorMap[17], ", c #8b0000");
  EXPECT_STREQ(colors[0], " ");
  EXPECT_STREQ(Colors[62], "D");
  EXPECT_STREQ(ColorMap[40], "d c #fd4c00");
}

// -------------------------------------------------------------- gnuplot

TEST(CongestionFiles, GnuplotScriptsDrawEveryCellAndLoad) {
  // 5 x 3 cells over a 45 x 30 layout: the last column is clipped at 45.
  Fixture f = makeFixture(3, 45, {Net{Pin{0}, Pin{1}}}, {Point(3, 4), Point(33, 24)});
  ScratchDir dir;
  // The apostrophe would end a gnuplot string in single quotes, so the title must contain it
  // doubled; the comment lines further down keep the name as it is.
  const std::string base = dir / "it's";
  const std::string out = quietStdout([&] { f.map->plotCongMap(base.c_str()); });
  EXPECT_EQ(out, "Saving " + base + "X.plt, " + base + "Y.plt and " + base + ".plt\n");
  const double hpwl = f.rbp->evalHPWL(f.rbp->getPlacement(), f.rbp->getHGraph(), true);
  const std::string quoted = "it''s";
  for (const char* suffix : {"", "X", "Y"}) {
    const auto lines = readLines(base + suffix + ".plt");
    // 26 lines before the data, 7 lines for each of 15 cells, and two lines after it.
    ASSERT_GE(lines.size(), 26u + 15u * 7u + 2u);
    EXPECT_EQ(lines[0], "#Use this file as a script for gnuplot");
    // rfind with position 0 tests for a prefix; what follows depends on the time and the machine.
    EXPECT_EQ(lines[2].rfind("## Created      : ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("# User         : ", 0), 0u);
    EXPECT_EQ(lines[4].rfind("# Platform     : ", 0), 0u);
    // The blank before HPWL appears only after a suffix, so the file for the total has none.
    const std::string tag = std::string(suffix) + (*suffix ? " HPWL= " : "HPWL= ");
    EXPECT_EQ(lines[7], "set title ' " + dir.path().substr(0) + "/" + quoted + tag + fmtNum(hpwl) +
                            ", #Cells= 2, #Nets= 1");
    EXPECT_EQ(lines[9], "set nokey");
    // The suggested output name leaves out the suffix, so it is the same in the three scripts.
    EXPECT_EQ(lines[13], "# set output \"" + base + ".eps\"");
    EXPECT_EQ(lines[18], "# set output \"" + base + ".ps\"");
    EXPECT_EQ(lines[21], " set view 55,45 ");
    EXPECT_EQ(lines[24], "splot '-' w l ");
    // Cells row by row from the bottom; cell (4, 0) is clipped at x = 45.
    EXPECT_EQ(lines[26].substr(0, 4), "0 0 ");
    EXPECT_EQ(lines[26 + 7].substr(0, 5), "10 0 ");
    // The second corner of the fifth cell in the bottom row is at 45, the edge of the layout, and
    // not at 50.
    EXPECT_EQ(lines[26 + 4 * 7 + 1].substr(0, 5), "45 0 ");
    // Five cells of 7 lines make up the bottom row, so the next block starts at y = 10.
    EXPECT_EQ(lines[26 + 5 * 7].substr(0, 5), "0 10 ");
    EXPECT_EQ(lines[lines.size() - 2], "EOF");
    // The script waits for a key at its end, which is why the run below takes its input from
    // /dev/null.
    EXPECT_EQ(lines.back(), "pause -1 'Press any key' ");
  }
  // The demand of each cell is the height of its outline.
  const auto tl = readLines(base + ".plt");
  const double d00 = f.map->_horizCongestion[0][0] + f.map->_vertCongestion[0][0];
  EXPECT_EQ(tl[26], "0 0 " + fmtNum(d00));

  if (!congtest::haveTool("gnuplot")) GTEST_SKIP() << "gnuplot not installed";
  for (const char* suffix : {"", "X", "Y"}) {
    std::string msg;
    // Changing into the scratch directory keeps relative file names out of the caller's directory.
    const std::string cmd = "cd " + congtest::shellQuote(dir.path()) +
                            " && gnuplot -e 'set terminal dumb' " +
                            congtest::shellQuote(base + suffix + ".plt") + " < /dev/null";
    EXPECT_EQ(congtest::runCommand(cmd, &msg), 0) << msg;
    // Leaving out the first letter matches both "Error" and "error".
    EXPECT_EQ(msg.find("rror"), std::string::npos) << msg;
  }
}

TEST(CongestionFiles, GnuplotTitleCannotRunCommands) {
  Fixture f = makeFixture(2, 20);
  ScratchDir dir;
  // A name that would close the title and start a command if written raw.
  const std::string base = dir / "x'; system 'touch pwned'; #\nset output 'y";
  quietStdout([&] { f.map->plotCongMap(base.c_str()); });
  const std::string text = congtest::readText(base + ".plt");
  // Quotes are doubled and the line break becomes a question mark, so the whole name stays inside
  // one string on one line.
  EXPECT_NE(text.find("x''; system ''touch pwned''; #?set output ''y"), std::string::npos);
  if (!congtest::haveTool("gnuplot")) GTEST_SKIP() << "gnuplot not installed";
  std::string msg;
  const std::string cmd = "cd " + congtest::shellQuote(dir.path()) +
                          " && gnuplot -e 'set terminal dumb' " +
                          congtest::shellQuote(base + ".plt") + " < /dev/null";
  EXPECT_EQ(congtest::runCommand(cmd, &msg), 0) << msg;
  // The command in the name would have created this file here, because gnuplot was started in the
  // scratch directory.
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

// --------------------------------------------------------------- MATLAB

namespace {

// The parts of a MATLAB map script: X and Y centres, Z rows and the trailer.
struct MatlabFile {
  std::vector<double> xs, ys;
  // Outer index is the map row from the bottom, inner index the column.
  std::vector<std::vector<double>> z;
  std::vector<std::string> trailer;
};

// Walks the script with one cursor that both lambdas share. Deviations are recorded as test
// failures and parsing goes on, so the caller still gets whatever could be read.
MatlabFile parseMatlab(const std::string& path) {
  const auto lines = readLines(path);
  MatlabFile m;
  std::size_t i = 0;
  // The cursor moves on even past the end, so a file that is too short fails at every expected
  // line without reading out of range.
  auto expect = [&](const std::string& l) {
    EXPECT_LT(i, lines.size());
    if (i < lines.size()) {
      EXPECT_EQ(lines[i], l) << "line " << i;
    }
    ++i;
  };
  // Collects numbers up to the closing bracket, then consumes the bracket and the blank line after
  // it.
  auto vector = [&](std::vector<double>& out) {
    while (i < lines.size() && lines[i] != "] ;") {
      const std::string& l = lines[i++];
      EXPECT_EQ(l.substr(l.size() - 3), " ; ") << l;
      // std::stod stops at the first character that is not part of the number, so the separator
      // need not be cut off.
      out.push_back(std::stod(l));
    }
    expect("] ;");
    expect("");
  };
  expect("X = [ ");
  vector(m.xs);
  expect("Y = [ ");
  vector(m.ys);
  expect("Z = [");
  expect("");
  while (i < lines.size() && lines[i] != "] ;") {
    const std::string& l = lines[i++];
    EXPECT_EQ(l.substr(l.size() - 4), "  ; ") << l;
    // Drops the final separator, since the extraction loop below would otherwise meet a semicolon.
    std::istringstream in(l.substr(0, l.size() - 3));
    std::vector<double> row;
    for (double v; in >> v;) row.push_back(v);
    m.z.push_back(row);
  }
  expect("] ;");
  expect("");
  // The cursor may have passed the end of a short file, so it is limited before it is used as an
  // iterator offset.
  m.trailer.assign(lines.begin() + std::min(i, lines.size()), lines.end());
  return m;
}

}  // namespace

TEST(CongestionFiles, MatlabScriptsHoldCentresAndExactValues) {
  Fixture f = makeFixture(3, 45, {Net{Pin{0}, Pin{1}}}, {Point(3, 4), Point(33, 24)});
  ScratchDir dir;
  const std::string base = dir / "m";
  const std::string out = quietStdout([&] { f.map->plotMatCongMap(base.c_str()); });
  EXPECT_EQ(out, "Saving " + base + ".m , " + base + "X.m and " + base + "Y.m\n");
  struct Kind {
    const char* suffix;
    const char* zlabel;
    const char* title;
    // Selects the expected value below: 0 is the sum, 1 the horizontal and 2 the vertical demand.
    int which;
  } kinds[] = {{"", "Congestion", "Total Congestion", 0},
               {"X", "XCongestion", "Horizontal Congestion", 1},
               {"Y", "YCongestion", "Vertical Congestion", 2}};
  for (const Kind& k : kinds) {
    const MatlabFile m = parseMatlab(base + k.suffix + ".m");
    // Centres of the full grid cells: the last column's lies outside x = 45.
    EXPECT_EQ(m.xs, (std::vector<double>{5, 15, 25, 35, 45}));
    EXPECT_EQ(m.ys, (std::vector<double>{5, 15, 25}));
    // The sizes are asserted before the rows and columns are indexed.
    ASSERT_EQ(m.z.size(), 3u);
    for (unsigned r = 0; r < 3; ++r) {
      ASSERT_EQ(m.z[r].size(), 5u);
      for (unsigned c = 0; c < 5; ++c) {
        const double h = f.map->_horizCongestion[r][c], v = f.map->_vertCongestion[r][c];
        // Compared for equality after a round trip through text, so the writer has to print enough
        // digits to restore the same double.
        EXPECT_EQ(m.z[r][c], k.which == 0 ? h + v : k.which == 1 ? h : v) << r << " " << c;
      }
    }
    EXPECT_EQ(m.trailer, (std::vector<std::string>{
                             "surf(X,Y,Z)", "", "colormap hot", "xlabel('X Axis')",
                             "ylabel('Y Axis')", std::string("zlabel('") + k.zlabel + "')",
                             std::string("title('") + k.title + "')", "view(0,90)"}));
  }
}

// --------------------------------------------------------------- failures

TEST(CongestionFiles, FilesThatCannotBeWrittenAreReported) {
  Fixture f = makeFixture(2, 20);
  ScratchDir dir;
  // The horizontal file's name is taken by a directory.
  std::filesystem::create_directory(dir / "bX.m");
  testing::internal::CaptureStderr();
  quietStdout([&] { f.map->plotMatCongMap((dir / "b").c_str()); });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Cannot open " + (dir / "bX.m") + " for writing"), std::string::npos) << err;
  // A file that cannot be opened causes a warning, not the end of the program.
  EXPECT_NE(err.find("(Warning in "), std::string::npos) << err;
  // The files before and after the blocked one are still written.
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "b.m"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "bY.m"));

  // None of these directories exist, so the gnuplot and XPM writers fail to open their three
  // files.
  const std::string missing = dir / "no/such/dir/b";
  testing::internal::CaptureStderr();
  quietStdout([&] {
    f.map->plotCongMap(missing.c_str());
    f.map->plotXPMCongMap(missing.c_str());
  });
  err = testing::internal::GetCapturedStderr();
  for (const char* name : {".plt", "X.plt", "Y.plt", ".xpm", "X.xpm", "Y.xpm"})
    EXPECT_NE(err.find("Cannot open " + missing + name + " for writing"), std::string::npos)
        << name;
}

TEST(CongestionFiles, WriteErrorsAreReported) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::ofstream f;
  // On Linux /dev/full can be opened but refuses data for lack of space, so the failure shows up
  // only when something is written.
  ASSERT_TRUE(congplot::openOut(f, "/dev/full"));
  // 65536 characters, so that there is plenty of output to be passed on to the device.
  f << std::string(1 << 16, 'x');
  testing::internal::CaptureStderr();
  // Closing is the point where a failed write is reported, including one that only surfaces when
  // buffered data is flushed.
  congplot::closeOut(f, "/dev/full");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error while writing /dev/full"), std::string::npos) << err;
}
