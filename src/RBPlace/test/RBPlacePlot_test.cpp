/*
 * Checks the gnuplot scripts that RBPlacePlotter writes for a placement. Most tests load a small
 * design into a scratch directory, change positions, sizes and plot parameters directly in the
 * loaded object, call one block writer on a string stream and compare the text or the points
 * parsed from it. Others go through saveAsPlot or plotFreeshapeFloorplan, read the .plt file back
 * and, where gnuplot is installed, render it. The script has to keep one colour per data block,
 * because the plot command pairs them in order. The last test covers the parent-array helpers
 * join, set_of and spam_tree.
 */
#include "RBPlace/RBPlacePlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "rbplOutTestUtil.h"
#include "rbplTestUtil.h"

using Plotters::RBPlacePlotter;
using rbtest::Design;
using rbtest::ScratchDir;
using Params = Plotters::RBPlacePlotterParameters;

namespace {

// Keeps the lines of exactly two words that do not start with '#'. End marks, blank lines and the
// lone "0" of an empty block drop out by their word count. A two-word line that is not numeric
// makes std::stod throw, which fails the test.
std::vector<std::pair<double, double>> dataPoints(const std::string& text) {
  std::vector<std::pair<double, double>> pts;
  for (const std::string& l : rbout::lines(text)) {
    const auto w = rbout::words(l);
    if (w.size() == 2 && l[0] != '#') pts.emplace_back(std::stod(w[0]), std::stod(w[1]));
  }
  return pts;
}

// The result is used as an index without a check, so the name has to exist in the loaded design.
unsigned idx(const RBPlacement& rbp, const char* name) {
  return rbp.getHGraph().findNodeIndex(name);
}

// Each test gets its own freshly loaded design, so it may overwrite the placement and the
// parameters without touching other tests.
class PlotTest : public testing::Test {
 protected:
  void SetUp() override { rbp = rbtest::loadQuiet(rbtest::smallDesign().write(dir)); }
  // Puts node `name` at p with size w x h and orientation o.
  unsigned place(const char* name, double x, double y, double w, double h, const char* o = "N") {
    const unsigned i = idx(*rbp, name);
    rbp->_placement[i] = Point(x, y);
    rbp->_placement.getOrient(i) = Orient(o);
    // These are the unturned sizes: a cell placed with 10 x 6 and orientation E is drawn 6 wide
    // and 10 high.
    rbp->_hgWDims->_nodeWidths[i] = w;
    rbp->_hgWDims->_nodeHeights[i] = h;
    return i;
  }
  ScratchDir dir;
  // Declared after dir, so it is destroyed first, while the directory object still exists.
  std::unique_ptr<RBPlacement> rbp;
};

// The third constructor argument decides whether the options that switch on plot details are read.
// The window bounds are read either way.
TEST(PlotParamsTest, DetailOptionsOnlyWhenAsked) {
  // Mixes the prefixes "-", "+" and "--", which all have to be accepted. The count of 7 passed
  // below includes the program name and the two option values.
  const char* argv[] = {"t",   "-dpPlotNodes", "+dpPlotRows",   "--xmax",
                        "500", "-ymin",        "-1.29384756657"};
  const Params with(7, argv, true);
  EXPECT_TRUE(with.plotNodes);
  EXPECT_TRUE(with.plotRows);
  EXPECT_FALSE(with.plotNets || with.plotNodesNames || with.plotSiteMap);
  EXPECT_FALSE(with.plotCutLines || with.plotFPOutlines);
  // Fillers are on by default; no option here asks for them.
  EXPECT_TRUE(with.plotFillers);
  EXPECT_EQ(with.xmax, 500);
  EXPECT_EQ(with.ymin, -DBL_MAX);  // the "unset" value leaves the bound unset
  EXPECT_EQ(with.xmin, -DBL_MAX);
  // The same arguments again: the two plot flags stay off while xmax is still taken.
  const Params without(7, argv, false);
  EXPECT_FALSE(without.plotNodes || without.plotRows);
  EXPECT_EQ(without.xmax, 500);
}

// A node set brings four colours (3, 7, 2, 7), a net set one (0), the site map and the rows one
// each (4). The last case adds up to 2 * 4 + 1 + 1 + 1 = 11.
TEST_F(PlotTest, FileCountAndStandardColours) {
  struct Case {
    bool nodes, nets, sites, rows;
    unsigned nodeSets, netSets;
    std::vector<int> colours;
  };
  const Case cases[] = {
      {true, false, false, false, 1, 0, {3, 7, 2, 7}},
      {false, false, true, true, 0, 0, {4, 4}},
      {true, true, false, false, 1, 2, {3, 7, 2, 7, 0, 0}},
      {true, true, true, true, 2, 1, {3, 7, 2, 7, 3, 7, 2, 7, 0, 4, 4}},
  };
  for (const Case& c : cases) {
    Params p;
    p.plotNodes = c.nodes;
    p.plotNets = c.nets;
    p.plotSiteMap = c.sites;
    p.plotRows = c.rows;
    RBPlacePlotter plotter(p, "x", *rbp);
    for (unsigned i = 0; i < c.nodeSets; ++i) plotter.addNodeSet({3});
    for (unsigned i = 0; i < c.netSets; ++i) plotter.addNodeSetForNets({3});
    // Blocks and colours have to agree in number, or writing the plot command ends the program, as
    // ColoursWithoutBlocksAreFatal shows.
    EXPECT_EQ(plotter.getFileCount(), c.colours.size());
    EXPECT_EQ(plotter.getColors(), c.colours);
    // Random colours replace the values but keep their number, and stay in 1 to 7.
    plotter.assignRandomColors();
    ASSERT_EQ(plotter.getColors().size(), c.colours.size());
    for (int t : plotter.getColors()) EXPECT_TRUE(t >= 1 && t <= 7);
  }
}

// Compares the whole plot command. An unset bound is printed as nothing, so xmax alone gives
// [:500]. Inline blocks appear as '-' and come before the cut lines file, which comes before the
// outlines file.
TEST_F(PlotTest, PlotCommandText) {
  struct Case {
    const char* what;
    Params p;
    unsigned nodeSets;
    std::string expected;
  };
  Params window;
  window.xmax = 500;
  Params sites;
  sites.plotSiteMap = true;
  Params cuts;
  cuts.plotCutLines = true;
  cuts.cutLinesFile = "cuts.dat";
  // Starts from cuts, so the cut lines file is already set. Its one node set adds four inline
  // blocks in front of the two files.
  Params all = cuts;
  all.plotNodes = true;
  all.plotFPOutlines = true;
  all.fpOutlinesFile = "fp.dat";
  // gnuplot takes a data file name that begins with '<' as a command to run, so the writer has to
  // put "./" in front. A single quote inside a single-quoted gnuplot string has to be written
  // twice.
  Params evil = cuts;
  evil.cutLinesFile = "<touch PWNED";
  evil.plotFPOutlines = true;
  evil.fpOutlinesFile = "it's";
  const Case cases[] = {
      {"default", Params(), 0, " plot[:][:]\n\n"},
      {"xmax only", window, 0, " plot[:500][:]\n\n"},
      {"site map", sites, 0, " plot[:][:] '-' w l lt 4\n\n"},
      {"cut lines", cuts, 0, " plot[:][:] 'cuts.dat' w l lt 1 lw 2\n\n"},
      {"all", all, 1,
       " plot[:][:] '-' w l lt 3, '-' w l lt 7, '-' w l lt 2, '-' w l lt 7, 'cuts.dat' w l lt 1 "
       "lw 2, 'fp.dat' w l lt 1\n\n"},
      {"file names from input", evil, 0,
       " plot[:][:] './<touch PWNED' w l lt 1 lw 2, 'it''s' w l lt 1\n\n"},
  };
  for (const Case& c : cases) {
    RBPlacePlotter plotter(c.p, "x", *rbp);
    for (unsigned i = 0; i < c.nodeSets; ++i) plotter.addNodeSet({3});
    std::ostringstream os;
    plotter.writeGnuplotPlotCommand(os);
    EXPECT_EQ(os.str(), c.expected) << c.what;
  }
}

TEST_F(PlotTest, ColoursWithoutBlocksAreFatal) {
  Params p;  // node sets added while plotNodes is off still get colours
  RBPlacePlotter plotter(p, "x", *rbp);
  plotter.addNodeSet({3});
  std::ostringstream os;
  // The colours of the set have no node blocks to go with, so the writer ends the process.
  // EXPECT_DEATH runs the call in a child process, which lets the other tests go on.
  EXPECT_DEATH(plotter.writeGnuplotPlotCommand(os),
               "Colors and Files do not match, Internal Brova Error, Please report this bug");
}

// One corner of each outline is cut off to show the orientation, by k along one side and 3k along
// the other. For N at 10 x 10, k is 2 and the cut runs from (10, 8) to (4, 10) at the top right.
// Five corners plus the repeated first point make six points.
TEST_F(PlotTest, OutlinesMarkTheOrientation) {
  // With adaptive plotting on, small cells can be merged into runs, as in
  // CompressedCellsMergeIntoRuns, and would then have no outline to compare.
  rbp->_params.adaptivePlotting = false;
  struct Case {
    const char* orient;
    double w, h;
    std::vector<std::pair<double, double>> pts;
  };
  // k = 0.2 * min(w, h).
  const Case cases[] = {
      {"FN", 10, 10, {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {0, 8}, {0, 0}}},
      {"N", 10, 10, {{0, 0}, {10, 0}, {10, 8}, {4, 10}, {0, 10}, {0, 0}}},
      {"S", 10, 10, {{0, 2}, {6, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 2}}},
      {"FS", 10, 10, {{0, 0}, {4, 0}, {10, 2}, {10, 10}, {0, 10}, {0, 0}}},
      // A quarter turn swaps width and height: 6 x 10 drawn, k = 1.2.
      {"E", 10, 6, {{0, 0}, {4.8, 0}, {6, 3.6}, {6, 10}, {0, 10}, {0, 0}}},
      {"FW", 10, 6, {{0, 0}, {6, 0}, {6, 6.4}, {4.8, 10}, {0, 10}, {0, 0}}},
  };
  for (const Case& c : cases) {
    const unsigned a0 = place("a0", 0, 0, c.w, c.h, c.orient);
    RBPlacePlotter plotter(Params(), "x", *rbp);
    std::ostringstream os;
    plotter.writeGnuplotSmallMovableNodes(os, {a0});
    const std::string text = os.str();
    // rfind with position 0 only looks at the start of the text, so this is a prefix test.
    EXPECT_EQ(text.rfind("# Cell Name a0\n", 0), 0u) << text;
    const auto pts = dataPoints(text);
    // Has to stop the test on a mismatch, because the loop below indexes c.pts with positions from
    // pts.
    ASSERT_EQ(pts.size(), c.pts.size()) << c.orient << "\n" << text;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      // A tolerance is needed because values such as 4.8 and 3.6 come from a k of 1.2, which has
      // no exact binary form.
      EXPECT_NEAR(pts[i].first, c.pts[i].first, 1e-12) << c.orient << " point " << i;
      EXPECT_NEAR(pts[i].second, c.pts[i].second, 1e-12) << c.orient << " point " << i;
    }
    EXPECT_NE(text.find("\n\nEOF\n\n"), std::string::npos) << text;
  }
}

// Covers the large node writers when the node is of the wrong kind, when it is placed and when it
// has no position.
TEST_F(PlotTest, LargeNodesAndEmptyBlocks) {
  const unsigned m0 = idx(*rbp, "m0");
  RBPlacePlotter plotter(Params(), "x", *rbp);
  std::ostringstream fixedBlock;
  // The node m0 does not count as fixed, so nothing is drawn. Such a block still holds a line "0"
  // ahead of its end mark.
  plotter.writeGnuplotLargeFixedNodes(fixedBlock, {m0});
  EXPECT_EQ(fixedBlock.str(), "0\n\nEOF\n\n");

  std::ostringstream placed;
  plotter.writeGnuplotLargeMovableNodes(placed, {m0});
  // Outer and inner outline of 6 points each.
  EXPECT_EQ(dataPoints(placed.str()).size(), 12u);

  // DBL_MAX in both coordinates means unplaced: the name line is written but no points. The
  // plotter was built before this change, so it reads the positions when it writes and not when it
  // is constructed.
  rbp->_placement[m0] = Point(DBL_MAX, DBL_MAX);
  std::ostringstream unplaced;
  plotter.writeGnuplotLargeMovableNodes(unplaced, {m0});
  EXPECT_EQ(unplaced.str(), "# Cell Name m0\nEOF\n\n");
}

// Cells in neighbouring pixels of one pixel row become a single line through the pixel centres.
// The cells at x 0 and 10 join to one run from 0 to 20 at y 5; the cell at (90, 90) gives its own
// run from 90 to 100 at y 95.
TEST_F(PlotTest, CompressedCellsMergeIntoRuns) {
  rbp->_params.xPixels = 10;
  rbp->_params.yPixels = 10;
  // Extent 0..100 in both axes: pixels of 10 x 10.
  const unsigned a0 = place("a0", 0, 0, 10, 10);
  const unsigned a1 = place("a1", 10, 0, 10, 10);
  const unsigned a2 = place("a2", 90, 90, 10, 10);
  RBPlacePlotter plotter(Params(), "x", *rbp);
  std::ostringstream os;
  plotter.writeGnuplotSmallMovableNodes(os, {a0, a1, a2});
  const std::string text = os.str();
  EXPECT_EQ(text.find("# Cell Name"), std::string::npos);
  EXPECT_NE(text.find("# optimized for resolution 10x10"), std::string::npos);
  const auto hor = rbout::section(text, "# Horizontal lines for 3 compressed cells",
                                  "# Vertical lines for 3 compressed cells");
  // The section comes back as separate lines, so they are joined again into the text that
  // dataPoints expects.
  const auto pts = dataPoints([&] {
    std::string s;
    for (const auto& l : hor) s += l + "\n";
    return s;
  }());
  const std::vector<std::pair<double, double>> expected = {{0, 5}, {20, 5}, {90, 95}, {100, 95}};
  EXPECT_EQ(pts, expected) << text;
  // The horizontal runs have covered all three cells, which leaves the vertical part with a
  // heading and no points.
  EXPECT_NE(text.find("# Vertical lines for 3 compressed cells\n\nEOF\n\n"), std::string::npos)
      << text;
}

// With no pixels in x there is no grid to merge cells into. The writer has to warn on stderr and
// fall back to the full outline of six points.
TEST_F(PlotTest, ZeroPixelPlotDrawsCellsInFull) {
  rbp->_params.xPixels = 0;
  const unsigned a0 = place("a0", 0, 0, 10, 10);
  RBPlacePlotter plotter(Params(), "x", *rbp);
  std::ostringstream os;
  const auto c = rbout::capture([&] { plotter.writeGnuplotSmallMovableNodes(os, {a0}); });
  EXPECT_NE(c.err.find("has no pixels"), std::string::npos) << c.err;
  EXPECT_NE(os.str().find("# Cell Name a0"), std::string::npos);
  EXPECT_EQ(dataPoints(os.str()).size(), 6u);
}

// An extent of 0 divided by the pixel count gives a pixel size of 0, and dividing by that would
// give infinity or NaN. All three cells still have to be counted, and the one with orientation E
// takes the turned case through the same path.
TEST_F(PlotTest, ZeroExtentStaysInTheGrid) {
  // Cells of no size at one point: the pixel size would be 0.
  const unsigned a0 = place("a0", 7, 7, 0, 0);
  const unsigned a1 = place("a1", 7, 7, 0, 0);
  const unsigned a2 = place("a2", 7, 7, 0, 0, "E");
  RBPlacePlotter plotter(Params(), "x", *rbp);
  std::ostringstream os;
  plotter.writeGnuplotSmallMovableNodes(os, {a0, a1, a2});
  const std::string text = os.str();
  EXPECT_NE(text.find("# Horizontal lines for 3 compressed cells"), std::string::npos);
  // std::stod also reads "nan" and "inf", so such values would reach the check below instead of
  // being dropped.
  for (const auto& pt : dataPoints(text)) {
    EXPECT_TRUE(std::isfinite(pt.first) && std::isfinite(pt.second)) << text;
  }
}

TEST_F(PlotTest, FillersFollowTheFlag) {
  rbp->_params.adaptivePlotting = false;
  // A node without nets: a4 and a5 share net n2 only; drop it by giving a
  // set with a cell of degree 0 from a design of its own.
  Design d = rbtest::smallDesign();
  // The text replaced is 12 characters long, and the count has to grow with the node line added
  // next. If the text were not found, replace would throw.
  d.nodes.replace(d.nodes.find("NumNodes : 9"), 12, "NumNodes : 10");
  // The nets text is left alone, so f0 has no pins and counts as a filler.
  d.nodes += "  f0 2 10\n";
  d.pl += "f0 40 0 : N\n";
  ScratchDir other;
  auto rb = rbtest::loadQuiet(d.write(other));
  // The flag belongs to each placement, so setting it on the fixture's rbp above does not reach
  // this one.
  rb->_params.adaptivePlotting = false;
  const unsigned f0 = idx(*rb, "f0");
  Params p;
  p.plotFillers = false;
  std::ostringstream without, with;
  RBPlacePlotter(p, "x", *rb).writeGnuplotSmallMovableNodes(without, {f0});
  EXPECT_EQ(without.str(), "0\n\nEOF\n\n");
  // The same node with default parameters, where fillers are on, is drawn by name.
  RBPlacePlotter(Params(), "x", *rb).writeGnuplotSmallMovableNodes(with, {f0});
  EXPECT_NE(with.str().find("# Cell Name f0"), std::string::npos);
}

// A net of two pins with offset 0, on cells of 4 x 10 in different rows. The pad p0 is on no net.
// Tests that need another layout replace only the pl text.
Design twoRowNet() {
  Design d;
  d.nodes = "T nodes 1.0\nNumNodes : 3\nNumTerminals : 1\n c0 4 10\n c1 4 10\n p0 1 1 terminal\n";
  d.nets = "T nets 1.0\nNumNets : 1\nNumPins : 2\nNetDegree : 2 n0\n c0 O : 0 0\n c1 I : 0 0\n";
  d.pl = "T pl 1.0\nc0 0 0 : N\nc1 20 10 : N\np0 -10 -10 : N\n";
  d.scl = "T scl 1.0\nNumRows : 2\n" + rbtest::rowBlock(0, 10, "N", {{0, 40}}) +
          rbtest::rowBlock(10, 10, "N", {{0, 40}});
  return d;
}

// Each pin is drawn as centre, pin, centre, so two pins give six points. The centre is the mean of
// the pins, ((2 + 22) / 2, (5 + 15) / 2) = (12, 10), and can be compared exactly.
TEST(PlotNetsTest, TwoPinNetAcrossRowsIsAStraightLine) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(twoRowNet().write(dir));
  const unsigned c0 = idx(*rbp, "c0");
  RBPlacePlotter plotter(Params(), "x", *rbp);
  std::ostringstream os;
  plotter.writeGnuplotNets(os, {c0});
  const std::string text = os.str();
  EXPECT_EQ(text.rfind("#NetDegree : 2\n#        c0 O \n#        c1 O \n", 0), 0u) << text;
  // Pins at the cell centres (2, 5) and (22, 15); centre (12, 10); no diamond.
  const std::vector<std::pair<double, double>> expected = {{12, 10}, {2, 5},   {12, 10},
                                                           {12, 10}, {22, 15}, {12, 10}};
  EXPECT_EQ(dataPoints(text), expected) << text;

  // The net lies wholly left of x 100, so only its comment lines are written and no points.
  Params outside;
  outside.xmin = 100;
  std::ostringstream none;
  RBPlacePlotter(outside, "x", *rbp).writeGnuplotNets(none, {c0});
  EXPECT_EQ(none.str(), "#NetDegree : 2\n#        c0 O \n#        c1 O \n");
}

// With both pins at y 5 a centre at their mean would lie on the line between them. The centre is
// moved off and marked by a closed diamond of five points, followed by the six points of the two
// pin lines.
TEST(PlotNetsTest, OneRowNetGetsADiamondBesideTheRow) {
  ScratchDir dir;
  Design d = twoRowNet();
  d.pl = "T pl 1.0\nc0 0 0 : N\nc1 20 0 : N\np0 -10 -10 : N\n";
  auto rbp = rbtest::loadQuiet(d.write(dir));
  RBPlacePlotter plotter(Params(), "x", *rbp);
  std::ostringstream os;
  plotter.writeGnuplotNets(os, {idx(*rbp, "c0")});
  const auto pts = dataPoints(os.str());
  ASSERT_EQ(pts.size(), 5u + 6u) << os.str();
  // The centre lies within 0.4 row heights of the pins' y, beside the pins.
  const double F = pts[0].first, G = pts[0].second - 0.25;  // top point: G + s
  EXPECT_LE(std::fabs(G - 5), 4.0 + 1e-9);
  EXPECT_GE(F, 12 - 0.25 * 4 - 1e-9);
  EXPECT_LE(F, 12 + 0.25 * 4 + 1e-9);
}

// Random locations in the rows, then legal row positions.
void scatter(RBPlacement& rbp, unsigned seed) {
  // The fixed seed repeats the same sequence of draws, but the tests rest on no exact position.
  std::mt19937 gen(seed);
  const BBox core = rbp.getBBox(false);
  std::uniform_real_distribution<double> ux(core.xMin, core.xMax), uy(core.yMin, core.yMax);
  // Terminals hold the lowest indexes, so starting after them leaves the pads where they are.
  for (unsigned i = rbp.getHGraph().getNumTerminals(); i < rbp.getNumNodes(); ++i)
    rbp._placement[i] = Point(ux(gen), uy(gen));
  // The random points fit no row or site, so this step has to come before the plot.
  rbp.alignCellsToRows();
}

std::string genDesignDir() { return std::string(ZOV_TEST_DATA) + "/gen200"; }

// Renders one design with three settings of the drawing flags and requires gnuplot to accept each
// script. Compressed plotting without adaptive plotting is the one pair left out.
TEST(PlotGnuplotTest, GeneratedDesignRendersToPng) {
  if (!rbout::haveGnuplot()) GTEST_SKIP() << "gnuplot not installed";
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(genDesignDir() + "/g.aux");
  // Captured only to keep the messages of the row alignment out of the test log; the text is
  // dropped.
  testing::internal::CaptureStdout();
  scatter(*rbp, 5);
  testing::internal::GetCapturedStdout();
  const char* argv[] = {"t",           "-dpPlotNodes",   "-dpPlotNets",
                        "-dpPlotRows", "-dpPlotSiteMap", "-dpPlotNodesNames"};
  const Params params(6, argv, true);
  struct Mode {
    bool adaptive, compressed;
  };
  for (Mode m : {Mode{true, true}, Mode{true, false}, Mode{false, false}}) {
    rbp->_params.adaptivePlotting = m.adaptive;
    rbp->_params.compressedPlotting = m.compressed;
    const auto c = rbout::capture([&] { rbp->saveAsPlot(params, (dir / "layout").c_str()); });
    // The '/' binds tighter than '+', so the path is formed first and then joined to the text
    // around it.
    EXPECT_NE(c.out.find("Saving " + dir / "layout" + ".plt"), std::string::npos) << c.out;
    const std::string text = rbtest::readText(dir / "layout.plt");
    EXPECT_NE(text.find("set title ' " + dir / "layout" + " HPWL= "), std::string::npos);
    EXPECT_EQ(rbout::runGnuplotPng(dir.path(), "layout.plt"), 0)
        << rbtest::readText(dir / "gnuplot.log");
    // An exit code of 0 does not show that an image came out, so the size of the file is checked
    // as well.
    EXPECT_GT(std::filesystem::file_size(dir / "render.png"), 1000u);
  }
}

// Node names, data file names and the name of the script itself have to reach gnuplot as plain
// text. They hold characters that mean something to it, such as quotes, backquotes, '@' and a
// newline. A name taken as a command would leave a file called PWNED behind.
TEST(PlotGnuplotTest, NamesFromInputRunNothing) {
  if (!rbout::haveGnuplot()) GTEST_SKIP() << "gnuplot not installed";
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(genDesignDir() + "/g.aux");
  // Names as a netlist could hold them (blanks need a reader that allows
  // them, so they are set here directly).
  const std::vector<std::string> evil = {
      "x\";system(\"touch PWNED\")#", "b`touch PWNED`q", "c'$(touch PWNED)'",
      "d'.system(\"touch PWNED\").'", "e@PWNED",         "f\nsystem(\"touch PWNED\")"};
  HGraphWDimensions& hg = rbp->getHGraph();
  // Renames the first six movable nodes, which follow the terminals, so the design needs at least
  // that many.
  for (std::size_t i = 0; i < evil.size(); ++i)
    hg.getNodeNames()[hg.getNumTerminals() + i] = evil[i];
  testing::internal::CaptureStdout();
  scatter(*rbp, 9);
  testing::internal::GetCapturedStdout();

  const char* argv[] = {"t", "-dpPlotNodes", "-dpPlotNets", "-dpPlotRows", "-dpPlotNodesNames"};
  Params params(5, argv, true);
  params.plotCutLines = true;
  params.cutLinesFile = "<touch PWNED";
  // The file has to exist under exactly this name, or gnuplot would fail for lack of data and the
  // exit code would say nothing about the quoting.
  rbtest::writeText(dir / "<touch PWNED", "0 0\n1 1\n");
  params.plotFPOutlines = true;
  params.fpOutlinesFile = "fp'`touch PWNED`";
  rbtest::writeText(dir / "fp'`touch PWNED`", "0 0\n1 1\n");
  for (bool adaptive : {true, false}) {
    rbp->_params.adaptivePlotting = adaptive;
    const std::string base = dir / "p`touch PWNED`'x";
    rbout::capture([&] { rbp->saveAsPlot(params, base.c_str()); });
    // On disk the name has one single quote. It is passed here with the quote doubled, as it has
    // to stand inside a single-quoted gnuplot string.
    EXPECT_EQ(rbout::runGnuplotPng(dir.path(), "p`touch PWNED`''x.plt"), 0)
        << rbtest::readText(dir / "gnuplot.log");
    // A command could run in the scratch directory or in the directory of the test program, so
    // both are searched.
    EXPECT_FALSE(rbtest::fileExists(dir / "PWNED"));
    EXPECT_FALSE(rbtest::fileExists("PWNED"));
  }
}

// A node that starts exactly on the lower x bound is left out, while a1 is kept. The bound still
// appears in the plot range as [10:].
TEST_F(PlotTest, WindowLeavesOutNodesOnItsEdge) {
  Params p;
  p.plotNodes = true;
  p.xmin = 10;  // a0 lies exactly at x 10
  // Needed so that each drawn cell leaves its own name line to search for.
  rbp->_params.adaptivePlotting = false;
  rbout::capture([&] { rbp->saveAsPlot(p, (dir / "w").c_str()); });
  const std::string text = rbtest::readText(dir / "w.plt");
  EXPECT_EQ(text.find("# Cell Name a0\n"), std::string::npos);
  EXPECT_NE(text.find("# Cell Name a1\n"), std::string::npos);
  EXPECT_NE(text.find(" plot[10:][:] '-' w l lt 3,"), std::string::npos);
}

// Orientation W is a quarter turn, so the cell is drawn 6 wide and 8 high. The label offset is
// still taken from 8 x 6, which puts it at (12, 22) for a cell at (10, 20).
TEST_F(PlotTest, NameLabelsUseUnturnedSizes) {
  place("a0", 10, 20, 8, 6, "W");
  Params p;
  p.plotNodesNames = true;
  RBPlacePlotter plotter(p, "x", *rbp);
  std::ostringstream os;
  plotter.writeGnuplotNodeNameLabels(os, {idx(*rbp, "a0")});
  EXPECT_EQ(os.str(), "set label 'a0' at 12 , 22\n\n\n");
}

// ------------------------------------------------------ freeshape floorplan

Design tempNetDesign(const std::vector<std::string>& netNames,
                     const std::vector<std::vector<unsigned>>& nets) {
  // Builds a design with six cells in one row at x 0, 5, up to 25, and one pad. The numbers in
  // nets are cell numbers, with 6 standing for the pad. netNames needs a name for each net, since
  // both are read with the same index.
  Design d;
  std::ostringstream nodes, ns, pl;
  nodes << "T nodes 1.0\nNumNodes : 7\nNumTerminals : 1\n";
  for (unsigned i = 0; i < 6; ++i) nodes << " c" << i << " 2 10\n";
  nodes << " p0 1 1 terminal\n";
  // The pins are counted in a pass of their own because the total stands in the header, ahead of
  // the nets.
  unsigned pins = 0;
  for (const auto& n : nets) pins += static_cast<unsigned>(n.size());
  ns << "T nets 1.0\nNumNets : " << nets.size() << "\nNumPins : " << pins << "\n";
  for (std::size_t e = 0; e < nets.size(); ++e) {
    ns << "NetDegree : " << nets[e].size() << " " << netNames[e] << "\n";
    for (unsigned v : nets[e]) ns << " " << (v < 6 ? "c" + std::to_string(v) : "p0") << " B\n";
  }
  pl << "T pl 1.0\n";
  for (unsigned i = 0; i < 6; ++i) pl << "c" << i << " " << 5 * i << " 0 : N\n";
  pl << "p0 -5 0 : N\n";
  d.nodes = nodes.str();
  d.nets = ns.str();
  d.pl = pl.str();
  d.scl = "T scl 1.0\nNumRows : 1\n" + rbtest::rowBlock(0, 10, "N", {{0, 40}});
  return d;
}

// The node names of every node set, in plot order (four blocks per set).
std::vector<std::set<std::string>> plottedSets(const std::string& text) {
  // Lines before the plot command are skipped. After it, each EOF closes a block and block / 4 is
  // the set, so the fifth block belongs to the second set.
  std::vector<std::set<std::string>> sets;
  unsigned block = 0;
  bool started = false;
  for (const std::string& l : rbout::lines(text)) {
    if (!started) {
      started = l.rfind(" plot[", 0) == 0;
      continue;
    }
    if (sets.size() <= block / 4) sets.resize(block / 4 + 1);
    // The prefix is 12 characters long; the rest of the line is the node name.
    if (l.rfind("# Cell Name ", 0) == 0) sets[block / 4].insert(l.substr(12));
    if (l == "EOF") ++block;
  }
  // A count that is not a multiple of four means that a set was written in part.
  EXPECT_EQ(block % 4, 0u);
  // Lines after the last end mark can have opened one more empty set. With one set, block ends at
  // 4, and a blank line after it grows the list to two; this cuts it back to one.
  sets.resize(block / 4);
  return sets;
}

std::vector<std::set<std::string>> freeshapeSets(const Design& d) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(d.write(dir));
  // Each node has to be drawn on its own, or its name would be missing from the sets.
  rbp->_params.adaptivePlotting = false;
  const auto c =
      rbout::capture([&] { RBPlacePlotter::plotFreeshapeFloorplan(dir / "fs", *rbp, 0, nullptr); });
  // The floorplan plot is expected to print nothing, and the script must hold no name labels.
  EXPECT_EQ(c.out, "");
  const std::string text = rbtest::readText(dir / "fs.plt");
  EXPECT_EQ(text.find("set label"), std::string::npos);
  return plottedSets(text);
}

using Sets = std::vector<std::set<std::string>>;

// Neither net name contains "temp", so all seven nodes, the pad included, end up in one set.
TEST(FreeshapePlotTest, WithoutTempNetsAllNodesAreSingles) {
  const Sets sets = freeshapeSets(tempNetDesign({"n0", "n1"}, {{0, 1, 2}, {3, 4}}));
  EXPECT_EQ(sets, (Sets{{"p0", "c0", "c1", "c2", "c3", "c4", "c5"}}));
}

// A net groups its nodes if "temp" occurs anywhere in its name, which is why attempt7 counts. The
// first net links c0 and c1, attempt7 links c2 and c1, so the three form one group through c1. The
// net called other groups nothing.
TEST(FreeshapePlotTest, TempNetsGroupTheirNodes) {
  // attempt7 counts; two temp nets sharing c2 merge; a one-pin temp net
  // links nothing.
  const Sets sets = freeshapeSets(
      tempNetDesign({"temp@0", "attempt7", "other", "temp@1"}, {{0, 1}, {2, 1}, {3, 4}, {5}}));
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0], (std::set<std::string>{"p0", "c3", "c4", "c5"}));  // singles first
  EXPECT_EQ(sets[1], (std::set<std::string>{"c0", "c1", "c2"}));
}

// Plots the same design five times and sorts the sets, because only the grouping has to stay the
// same and not the order of the groups. All nodes are grouped here, and no empty set of singles is
// written.
TEST(FreeshapePlotTest, GroupsAreIndependentOfLinkDirections) {
  const Design d = tempNetDesign({"temp@0", "temp@1", "temp@2"}, {{0, 1}, {2, 3}, {4, 5, 6}});
  for (int run = 0; run < 5; ++run) {
    Sets sets = freeshapeSets(d);
    std::sort(sets.begin(), sets.end());
    EXPECT_EQ(sets, (Sets{{"c0", "c1"}, {"c2", "c3"}, {"c4", "c5", "p0"}}));
  }
}

// A negative entry marks a root; other entries hold the index of the parent. The last argument of
// join picks which root goes under the other.
TEST(UnionFindTest, SetOfAndJoin) {
  std::vector<int> parent(5, -1);
  join(0, 1, parent, true);  // root of 0 goes under root of 1
  EXPECT_EQ(parent, (std::vector<int>{1, -1, -1, -1, -1}));
  join(2, 0, parent, false);  // root of 0 (1) goes under root of 2
  EXPECT_EQ(parent, (std::vector<int>{1, 2, -1, -1, -1}));
  // Follows 0 to 1 to 2. The next comparison shows that lookups leave the path as it is and do not
  // shorten it.
  EXPECT_EQ(set_of(0, parent), 2u);
  join(0, 1, parent, true);  // same set: nothing changes
  EXPECT_EQ(parent, (std::vector<int>{1, 2, -1, -1, -1}));
  testing::internal::CaptureStdout();
  spam_tree({-1, 0});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Tree:         -1         0\n");
}

}  // namespace
