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

std::unique_ptr<RBPlacement> loadQuiet(const fs::path& aux) {
  const char* args[] = {"test", "-verb", "0_0_0"};
  const RBPlacement::Parameters params(3, args);
  testing::internal::CaptureStdout();
  auto rbp = std::make_unique<RBPlacement>(aux.string().c_str(), params);
  testing::internal::GetCapturedStdout();
  return rbp;
}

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
