#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "ZovCommon/numFormat.h"
#include "floorplanner/Net.h"
#include "passTestUtil.h"

namespace {

std::string slurp(const std::string& name) {
  std::ifstream in(name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The text after the three run-information lines and the empty line.
std::string body(const std::string& text, bool formatLine) {
  std::size_t pos = 0;
  for (int i = 0; i < (formatLine ? 5 : 4); ++i) pos = text.find('\n', pos) + 1;
  return text.substr(pos);
}

struct FPWorld {
  static tdtest::Design design() {
    tdtest::Design d;
    d.nodes = bintest::cells(4);
    d.nodes.push_back({"p0", 1, 1, true, -10, 0, true});
    d.nodes.push_back({"p1", 1, 1, true, 110, 20, true});
    // Inside one bin (left out), cell to terminal, three cells in two bins,
    // terminals only.
    d.nets = {{{"c0"}, {"c1"}}, {{"c0"}, {"p0"}}, {{"c0"}, {"c1"}, {"c2"}}, {{"p0"}, {"p1"}}};
    return d;
  }
  bintest::World w{design()};
  std::vector<BrovaBin*> bins = passtest::install(
      w, {{{"c0", "c1"}, BBox(0, 0, 50, 50)}, {{"c2", "c3"}, BBox(50, 0, 100, 50)}});
};

TEST(BinsAsFloorplan, WritesBinsAsSoftBlocksAndNetsBetweenThem) {
  FPWorld f;
  f.w.placer->saveBinsAsFloorplan("FP", f.bins);
  const std::string bins = slurp("FP.bins");
  EXPECT_EQ(bins.rfind("PLOM bins 1.0\n# Created      : ", 0), 0u);
  EXPECT_EQ(body(bins, true),
            "NumSoftRectangularBins : 2\nNumHardRectilinearBins : 0\nNumTerminals : 2\n\n"
            "B0 softrectangular 20 0.5 2.0 \nB1 softrectangular 20 0.5 2.0 \n"
            "p0 terminal \np1 terminal \n");
  const std::string side = fmtNum(std::sqrt(20.0));
  EXPECT_EQ(body(slurp("FP.pl"), true),
            "      B0          0         0 DIMS = (" + side + ", " + side + ")\n" +
                "      B1         50         0 DIMS = (" + side + ", " + side + ")\n" +
                "      p0        -10         0\n      p1        110        20\n");
  // Locations are the design's: every cell at (0, 0), its pin at (0.5, 5);
  // the bin centres are (25, 25) and (75, 25).
  EXPECT_EQ(body(slurp("FP.nets"), false),
            "NumNets : 3\nNumPins : 6\n\n"
            "NetDegree : 2 \nB0 B  : %-49 %-40\n        p0 B \n"
            "NetDegree : 2 \nB0 B  : %-49 %-40\nB1 B  : %-149 %-40\n"
            "NetDegree : 2 \n        p0 B \n        p1 B \n");

  // The floorplanner's net reader takes the nets file as written.
  testing::internal::CaptureStdout();
  dovrelfp::Nets nets("FP");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  ASSERT_EQ(nets.size(), 3u);
  EXPECT_EQ(nets.getNumPins(), 6);
  EXPECT_EQ(nets._nets[1]._pins[1]._nodeName, "B1");
  EXPECT_FLOAT_EQ(nets._nets[1]._pins[1]._origOffsetX, -1.49f);
}

TEST(BinsAsFloorplan, LongNumbersStaySeparate) {
  FPWorld f;
  f.w.rbp->updatePlacement(f.w.id("p1"), Point(123456.015625, -7.25));
  f.w.placer->saveBinsAsFloorplan("FP", {});
  EXPECT_NE(slurp("FP.pl").find("      p1  123456.015625     -7.25\n"), std::string::npos);
}

TEST(BinsAsFloorplan, EmptyListKeepsTerminalsAndTheirNets) {
  FPWorld f;
  f.w.placer->saveBinsAsFloorplan("FP", {});
  EXPECT_EQ(body(slurp("FP.bins"), true).rfind("NumSoftRectangularBins : 0\n", 0), 0u);
  // Cells of no bin add no pins; nets without a terminal are left out.
  EXPECT_EQ(body(slurp("FP.nets"), false),
            "NumNets : 2\nNumPins : 3\n\n"
            "NetDegree : 1 \n        p0 B \n"
            "NetDegree : 2 \n        p0 B \n        p1 B \n");
}

}  // namespace
