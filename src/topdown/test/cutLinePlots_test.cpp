/*
 * Checks two kinds of text the placer writes into the working directory: the log of cut lines and
 * the gnuplot script of a layer's bins. The cut-line test records layers and lines in order and
 * compares the whole file. The bin tests install bins by hand, set the layer numbers that go into
 * the file name, call plotBins and then look at the script or at the notice on standard output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "passTestUtil.h"

namespace {

std::string slurp(const std::string& name) {
  std::ifstream in(name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(CutLines, LayerZeroStartsTheFileLaterLayersAppend) {
  bintest::World w(tdtest::Design{bintest::cells(2), {}});
  BrovaPlacer& pl = *w.placer;
  // The temporary stream closes at the end of the statement, so the old text is on disk before
  // layer 0 has to replace it.
  std::ofstream("cutLines.dat") << "old text\n";
  pl.recordCutLayer(0);
  pl.recordCutLine(Point(50, 0), Point(50, 50), 17, 4);
  pl.recordCutLayer(3);
  EXPECT_EQ(slurp("cutLines.dat"),
            "# Writing cut lines for layer number 0\n\n"
            "# cut line between bins 4 and 17\n"
            "          50            0\n"
            "          50           50\n\n"
            "# Writing cut lines for layer number 3\n\n");
}

struct PlotCase {
  unsigned layer, pass;
  unsigned numBins, cellsPerBin;
  bool written;
};

TEST(BinPlots, WrittenUnlessTooManySmallBinsOrTooDeep) {
  // Both limits are tested from either side. Layer 16 is too deep and 15 is not. 201 bins of 9
  // cells are skipped, but 200 bins of 9 or 201 bins of 10 are plotted, so number and size count
  // together.
  const PlotCase cases[] = {
      {3, 1, 2, 3, true},    {16, 0, 2, 3, false}, {15, 0, 2, 3, true},
      {2, 0, 201, 9, false}, {2, 0, 200, 9, true}, {2, 0, 201, 10, true},
  };
  for (const PlotCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "layer " << c.layer << " bins " << c.numBins);
    tdtest::Design d;
    d.nodes = bintest::cells(c.numBins * c.cellsPerBin, 0.1, 10);
    // The widest case puts 201 bins of width 4 side by side, 804 units, which 1000 sites can hold.
    d.numSites = 1000;
    d.siteWidth = d.siteSpacing = 1;
    bintest::World w(d);
    std::vector<passtest::BinSpec> specs;
    for (unsigned b = 0; b < c.numBins; ++b) {
      passtest::BinSpec s{{}, BBox(4.0 * b, 0, 4.0 * (b + 1), 50)};
      for (unsigned k = 0; k < c.cellsPerBin; ++k)
        s.cells.push_back("c" + std::to_string(b * c.cellsPerBin + k));
      specs.push_back(s);
    }
    passtest::install(w, specs);
    BrovaPlacer& pl = *w.placer;
    pl._layer = c.layer;
    pl._layerPass = c.pass;
    const std::string name =
        "brovaBins-layer" + std::to_string(c.layer) + "." + std::to_string(c.pass) + ".plt";
    // A script left by an earlier run would make a skipped case look written.
    std::filesystem::remove(name);
    testing::internal::CaptureStdout();
    pl.plotBins(pl._layerBins[0]);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::filesystem::exists(name), c.written);
    EXPECT_EQ(out == " Saved " + name + "\n", c.written);
  }
}

TEST(BinPlots, ScriptLabelsWhitespaceAndDrawsBoxes) {
  // Left bin 10% whitespace, right bin 9.99%.
  bintest::World w(tdtest::Design{bintest::cells(2), {}});
  auto bins = passtest::install(w, {{{"c0"}, BBox(0, 0, 50, 50)}, {{"c1"}, BBox(50, 0, 100, 50)}});
  bins[0]->_totalCellArea = bins[0]->_capacity * 0.9;
  bins[1]->_totalCellArea = bins[1]->_capacity * (1 - 0.0999);
  BrovaPlacer& pl = *w.placer;
  pl._layer = 1;
  testing::internal::CaptureStdout();
  pl.plotBins(pl._layerBins[0]);
  testing::internal::GetCapturedStdout();
  const std::string text = slurp("brovaBins-layer1.0.plt");
  // rfind at position 0 can match only at the start, so this checks a prefix; the arrow's end
  // point stays open.
  EXPECT_EQ(text.rfind("# 2 Brova bins from layer 1.0\n# Need gnuplot 3.7 or later version \n"
                       "#set noxtics \n#set noytics \nset noborder \nset nokey\n"
                       "set title 'Brova Layer 1.0'\n"
                       "set label '10%' at 25, 25\n"
                       "set arrow from 25, 25 to ",
                       0),
            0u);
  // 9.99% reads as 9%: the label drops the fraction and does not round.
  EXPECT_NE(text.find("set label '9%' at 75, 25\n"), std::string::npos);
  EXPECT_NE(text.find("# set terminal postscript\n# set output 'brovaBins-layer1.0.eps'\n"
                      " plot '-' w l\n"
                      "           0            0\n"
                      "           0           50\n"
                      "          50           50\n"
                      "          50            0\n"
                      "           0            0\n\n"),
            std::string::npos);
  const std::string tail = "           0\n\nEOF\npause -1 'Press any key' \n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

}  // namespace
