// A generated mixed-size design whose pads sit just inside the core's edge,
// as in many real designs, placed by the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "detail-placement/legality.h"
#include "runVantor.h"
#include "testsupport/testFiles.h"

namespace fs = std::filesystem;

namespace {

// The generator puts its pads on the core's boundary, outside the rows;
// they are moved onto the nearest point just inside.
void padsJustInside(const fs::path& pl, const BBox& core) {
  std::istringstream in(readFile(pl));
  std::ostringstream out;
  for (std::string line; std::getline(in, line);) {
    if (line.find("/FIXED") != std::string::npos) {
      std::istringstream ls(line);
      std::string name;
      double x, y;
      ls >> name >> x >> y;
      x = std::clamp(x, core.xMin, core.xMax - 1);
      y = std::clamp(y, core.yMin, core.yMax - 1);
      out << name << " " << x << " " << y << " : N /FIXED\n";
    } else {
      out << line << "\n";
    }
  }
  std::ofstream(pl) << out.str();
}

bool overlap(const BBox& a, const BBox& b) {
  return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

}  // namespace

// Pads on the core's edge are no obstacle to floorplanning the macro bins
// along it: every floorplanning instance succeeds, and the result is legal,
// its macros on the die and clear of each other and of the pads.
TEST(VantorPads, PadsJustInsideTheCoreEdgePlaceLegally) {
  const std::string gen = zovtest::benchTool("gen_design");
  if (gen.empty()) GTEST_SKIP() << "gen_design not built";
  const fs::path dir = fs::absolute("pads");
  fs::create_directories(dir);
  const fs::path aux = dir / "g.aux";
  ASSERT_EQ(std::system((gen + " " + (dir / "g").string() +
                         " -cells 800 -macros 6 -terminals 120 -seed 3 > /dev/null")
                            .c_str()),
            0);
  padsJustInside(dir / "g.pl", loadQuiet(aux)->getBBox(false));

  const VantorResult r = runVantor(dir, {"-f", "g.aux", "-save", "-seed", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("NOT LEGAL"), std::string::npos) << r.out;
  const std::vector<std::string> counts =
      linesStartingWith(r.out, "      No. Floorplanning Instances: ");
  ASSERT_EQ(counts.size(), 1u) << r.out;
  EXPECT_NE(counts[0].find(", failed: 0)"), std::string::npos) << counts[0];

  auto rbp = loadQuiet(aux);
  testing::internal::CaptureStdout();
  rbp->readPlFile((dir / "out.pl").string());
  testing::internal::GetCapturedStdout();
  const LegalityCounts legal = checkLegality(*rbp);
  EXPECT_TRUE(legal.legal()) << legal.overlaps << " overlaps, " << legal.offSite << " off site, "
                             << legal.outsideRows << " outside rows";
  const HGraphWDimensions& hg = rbp->getHGraph();
  const BBox core = rbp->getBBox(false);
  const double rowHeight = rbp->coreRows().front().getHeight();
  std::vector<BBox> macros, pads;
  for (unsigned i = 0; i < hg.getNumNodes(); ++i) {
    const Point p = rbp->getLocation(i);
    double w = hg.getNodeWidth(i), h = hg.getNodeHeight(i);
    if (rbp->getPlacement().getOrient(i).isRotated90()) std::swap(w, h);
    const BBox b(p.x, p.y, p.x + w, p.y + h);
    if (i < hg.getNumTerminals())
      pads.push_back(b);
    else if (hg.getNodeHeight(i) > rowHeight)
      macros.push_back(b);
  }
  ASSERT_EQ(macros.size(), 6u);
  for (std::size_t i = 0; i < macros.size(); ++i) {
    const BBox& m = macros[i];
    EXPECT_TRUE(m.xMin >= core.xMin && m.yMin >= core.yMin && m.xMax <= core.xMax &&
                m.yMax <= core.yMax)
        << i;
    for (std::size_t j = i + 1; j < macros.size(); ++j) EXPECT_FALSE(overlap(m, macros[j])) << i;
    for (const BBox& p : pads) EXPECT_FALSE(overlap(m, p)) << i;
  }
}

namespace {

// A core of six rows with 1 x 1 pads along its bottom edge and a fixed block
// over its top four rows: a 20 x 20 macro fits nowhere clear of both.
void writeNoRoomDesign(const fs::path& dir) {
  std::ostringstream nodes, nets, pl, scl;
  nodes << "BENCH nodes 1.0\nNumNodes : 18\nNumTerminals : 13\n";
  for (unsigned i = 0; i < 4; ++i) nodes << "  c" << i << " 2 10\n";
  nodes << "  m 20 20\n";
  for (unsigned k = 0; k < 12; ++k) nodes << "  p" << k << " 1 1 terminal\n";
  nodes << "  f 60 40 terminal\n";
  nets << "BENCH nets 1.0\nNumNets : 16\nNumPins : 32\n";
  for (unsigned k = 0; k < 12; ++k) nets << "NetDegree : 2\n  m O\n  p" << k << " I\n";
  for (unsigned i = 0; i < 4; ++i) nets << "NetDegree : 2\n  c" << i << " O\n  m I\n";
  pl << "BENCH pl 1.0\n";
  for (unsigned i = 0; i < 4; ++i) pl << "  c" << i << " 0 0 : N\n";
  pl << "  m 0 0 : N\n";
  for (unsigned k = 0; k < 12; ++k) pl << "  p" << k << " " << 5 * k << " 0 : N /FIXED\n";
  pl << "  f 0 20 : N /FIXED\n";
  scl << "BENCH scl 1.0\nNumRows : 6\n";
  for (unsigned r = 0; r < 6; ++r)
    scl << "CoreRow Horizontal\n  Coordinate : " << 10 * r
        << "\n  Height : 10\n  Sitewidth : 1\n  Sitespacing : 1\n  Siteorient : N\n"
           "  Sitesymmetry : Y\n  SubrowOrigin : 0 Numsites : 60\nEnd\n";
  std::ofstream(dir / "x.nodes") << nodes.str();
  std::ofstream(dir / "x.nets") << nets.str();
  std::ofstream(dir / "x.pl") << pl.str();
  std::ofstream(dir / "x.scl") << scl.str();
  std::ofstream(dir / "x.aux") << "RowBasedPlacement : x.nodes x.nets x.pl x.scl\n";
}

}  // namespace

// A result that is still not legal after legalisation is said to be so,
// plainly, in the final report and on standard error, and the run ends with
// a status of its own; the placement is still saved.
TEST(VantorPads, MacroWithNoRoomEndsWithAPlainNotLegalLine) {
  const fs::path dir = fs::absolute("noroom");
  fs::create_directories(dir);
  writeNoRoomDesign(dir);
  const VantorResult r = runVantor(dir, {"-f", "x.aux", "-seed", "1", "-save"});
  ASSERT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(fs::exists(dir / "out.pl"));
  const std::string verdict =
      "THE PLACEMENT IS NOT LEGAL: movable objects overlap each other or fixed objects (area ";
  EXPECT_EQ(linesStartingWith(r.out, " " + verdict).size(), 1u) << r.out;
  EXPECT_NE(r.err.find(verdict), std::string::npos) << r.err;
}
