// Runs that place the design in shapes other than its files give: free-shape
// floorplanning places a shredded copy, and soft macros are reshaped. The
// saved result is the design's own cells, legal against the shapes saved
// with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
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

// A small mixed-size design (macros several rows tall) written into dir as
// base.*.
bool makeMacroDesign(const fs::path& dir, const std::string& base = "g") {
  const std::string gen = zovtest::benchTool("gen_design");
  if (gen.empty()) return false;
  fs::create_directories(dir);
  return std::system(
             (gen + " " + (dir / base).string() + " -cells 300 -macros 3 -seed 5 > /dev/null")
                 .c_str()) == 0;
}

// Node names of a .pl file, in file order.
std::vector<std::string> plNames(const fs::path& pl) {
  std::istringstream in(readFile(pl));
  std::vector<std::string> names;
  std::string line;
  std::getline(in, line);  // the format line
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string name;
    if (!(ls >> name) || name[0] == '#') continue;
    names.push_back(name);
  }
  return names;
}

std::set<std::string> nodeNames(const RBPlacement& rbp) {
  std::set<std::string> s;
  for (unsigned i = 0; i < rbp.getNumNodes(); ++i)
    s.insert(rbp.getHGraph().getNodeByIdx(i).getName());
  return s;
}

BBox boxOf(const RBPlacement& rbp, unsigned i) {
  const HGraphWDimensions& hg = rbp.getHGraph();
  double w = hg.getNodeWidth(i), h = hg.getNodeHeight(i);
  if (rbp.getOrient(i).isRotated90()) std::swap(w, h);
  const Point& p = rbp.getLocation(i);
  return BBox(p.x, p.y, p.x + w, p.y + h);
}

bool overlap(const BBox& a, const BBox& b) {
  const double eps = 1e-6;
  return a.xMin + eps < b.xMax && b.xMin + eps < a.xMax && a.yMin + eps < b.yMax &&
         b.yMin + eps < a.yMax;
}

// Movable macros (nodes taller than a row) outside the core, or over another
// macro or a fixed node.
unsigned macroFaults(const RBPlacement& rbp, unsigned& macros) {
  const HGraphWDimensions& hg = rbp.getHGraph();
  const BBox core = rbp.getBBox(false);
  const double rowHeight = rbp.coreRows().front().getHeight();
  std::vector<BBox> moving, fixed;
  for (unsigned i = 0; i < rbp.getNumNodes(); ++i) {
    if (rbp.isFixed(i) || hg.isTerminal(i))
      fixed.push_back(boxOf(rbp, i));
    else if (hg.getNodeHeight(i) > rowHeight)
      moving.push_back(boxOf(rbp, i));
  }
  macros = static_cast<unsigned>(moving.size());
  unsigned faults = 0;
  for (std::size_t i = 0; i < moving.size(); ++i) {
    const BBox& m = moving[i];
    if (m.xMin < core.xMin - 1e-6 || m.yMin < core.yMin - 1e-6 || m.xMax > core.xMax + 1e-6 ||
        m.yMax > core.yMax + 1e-6)
      ++faults;
    for (std::size_t j = i + 1; j < moving.size(); ++j) faults += overlap(m, moving[j]);
    for (const BBox& f : fixed) faults += overlap(m, f);
  }
  return faults;
}

// The printed final pin-to-pin wirelengths of a run's log, one per run.
std::vector<double> finalHPWLs(const std::string& out) {
  std::vector<double> v;
  for (const std::string& line : linesStartingWith(out, "  Final Pin-to-pin HPWL            : "))
    v.push_back(std::stod(line.substr(line.find(':') + 1)));
  return v;
}

// The placed design is legal: standard cells in rows, on sites, without
// overlap; macros inside the core and clear of each other and of fixed
// nodes; and its wirelength is the one the run printed last.
void expectLegal(const RBPlacement& rbp, double printedHPWL, unsigned expectedMacros) {
  const LegalityCounts legal = checkLegality(rbp);
  EXPECT_GT(legal.cells, 0u);
  EXPECT_TRUE(legal.legal()) << legal.overlaps << " overlaps, " << legal.offSite << " off site, "
                             << legal.outsideRows << " outside rows";
  unsigned macros = 0;
  EXPECT_EQ(macroFaults(rbp, macros), 0u);
  EXPECT_EQ(macros, expectedMacros);
  const double hpwl = rbp.evalHPWL(rbp.getPlacement(), rbp.getHGraph(), true);
  EXPECT_NEAR(hpwl, printedHPWL, 1e-5 * printedHPWL);
}

// Free-shape floorplanning places a copy of the design with its macros cut
// into shreds; the saved placement is of the design's own cells, legal, and
// the figures printed are those of that placement.
TEST(VantorPlacedShapes, FreeshapeFloorplanSavesTheDesignsOwnCellsLegally) {
  const fs::path dir = fs::absolute("freeshape");
  if (!makeMacroDesign(dir)) GTEST_SKIP() << "gen_design not built";
  const VantorResult r = runVantor(
      dir, {"-f", "g.aux", "-freeshapeFloorplan", "-save", "-seed", "1", "-plotFSFP", "fs"});
  ASSERT_EQ(r.status, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
  EXPECT_NE(r.out.find("Saving shredded benchmark for Freeshape Floorplanning...\n"),
            std::string::npos);

  auto rbp = loadQuiet(dir / "g.aux");
  const std::vector<std::string> saved = plNames(dir / "out.pl");
  EXPECT_EQ(std::set<std::string>(saved.begin(), saved.end()), nodeNames(*rbp));
  EXPECT_EQ(saved.size(), rbp->getNumNodes());
  ASSERT_EQ(std::count_if(saved.begin(), saved.end(),
                          [](const std::string& n) { return n.find('@') != std::string::npos; }),
            0);
  testing::internal::CaptureStdout();
  rbp->readPlFile((dir / "out.pl").string());
  testing::internal::GetCapturedStdout();
  const std::vector<double> finals = finalHPWLs(r.out);
  ASSERT_EQ(finals.size(), 1u);
  expectLegal(*rbp, finals[0], 3);

  // The free-shape floorplan itself is plotted: the shredded design, the
  // shreds of each macro a node set of their own beside the set of the
  // other cells, each set drawn in four data blocks.
  const std::string plot = readFile(dir / "fs.plt");
  const std::vector<std::string> plotLines = linesStartingWith(plot, " plot[:][:] ");
  ASSERT_EQ(plotLines.size(), 1u);
  EXPECT_EQ(countOf(plotLines[0], "'-' w l"), 4u * (1 + 3));
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find("shred"), std::string::npos) << e.path();
}

// Soft macros are reshaped by the run: the design as placed, with those
// shapes, is saved beside every saved placement, under the placement's base
// name, and the placement is legal against it.
TEST(VantorPlacedShapes, ReshapedSoftMacrosAreSavedWithThePlacement) {
  struct Case {
    std::string design;  // its base name
    std::vector<std::string> options;
    std::vector<std::string> bases;  // saved designs
  };
  const Case cases[] = {
      {"g", {}, {"out"}},
      {"g", {"-num", "2", "-noRowIroning"}, {"out", "out-0", "out-1"}},
      // Input files named out.* stay as they are.
      {"out", {"-noRowIroning"}, {"out-vantor"}},
  };
  unsigned k = 0;
  for (const Case& c : cases) {
    const fs::path dir = fs::absolute("soft" + std::to_string(k++));
    if (!makeMacroDesign(dir, c.design)) GTEST_SKIP() << "gen_design not built";
    const std::string aux = c.design + ".aux";
    std::vector<std::string> inputs;
    for (const char* ext : {".aux", ".nodes", ".nets", ".wts", ".pl", ".scl"})
      inputs.push_back(readFile(dir / (c.design + ext)));
    std::vector<std::string> args = {"-f",     aux,   "-allMacroSoft", "-minAR", "0.5",
                                     "-maxAR", "2.0", "-save",         "-seed",  "1"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const VantorResult r = runVantor(dir, args);
    SCOPED_TRACE(dir.string());
    ASSERT_EQ(r.status, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
    unsigned e = 0;
    for (const char* ext : {".aux", ".nodes", ".nets", ".wts", ".pl", ".scl"})
      EXPECT_EQ(readFile(dir / (c.design + ext)), inputs[e++]) << ext;

    const auto input = loadQuiet(dir / aux);
    for (const std::string& base : c.bases) {
      SCOPED_TRACE(base);
      ASSERT_TRUE(fs::exists(dir / (base + ".aux")));
      ASSERT_TRUE(fs::exists(dir / (base + ".pl")));
      const auto placed = loadQuiet(dir / (base + ".aux"));
      // Orientations as saved (reading the .aux puts cells in their rows'
      // orientation).
      testing::internal::CaptureStdout();
      placed->readPlFile((dir / (base + ".pl")).string());
      testing::internal::GetCapturedStdout();
      ASSERT_EQ(placed->getNumNodes(), input->getNumNodes());
      EXPECT_EQ(nodeNames(*placed), nodeNames(*input));
      // The saved shapes are those the macros were placed in, not the input's.
      unsigned reshaped = 0;
      for (unsigned i = 0; i < input->getNumNodes(); ++i) {
        const unsigned j =
            placed->getHGraph().findNodeIndex(input->getHGraph().getNodeByIdx(i).getName());
        ASSERT_NE(j, UINT_MAX);
        const double a = input->getHGraph().getNodeWidth(i) * input->getHGraph().getNodeHeight(i);
        const double b = placed->getHGraph().getNodeWidth(j) * placed->getHGraph().getNodeHeight(j);
        EXPECT_NEAR(a, b, 1e-6 * a);
        reshaped += input->getHGraph().getNodeWidth(i) != placed->getHGraph().getNodeWidth(j);
      }
      EXPECT_GT(reshaped, 0u);
      // The rows are the design's, not the rows as the placed macros cut them.
      ASSERT_EQ(placed->coreRows().size(), input->coreRows().size());
      for (std::size_t i = 0; i < input->coreRows().size(); ++i) {
        const auto& want = input->coreRows()[i]._subRows;
        const auto& got = placed->coreRows()[i]._subRows;
        ASSERT_EQ(got.size(), want.size()) << "row " << i;
        for (std::size_t s = 0; s < want.size(); ++s) {
          EXPECT_EQ(got[s]._xStart, want[s]._xStart) << "row " << i;
          EXPECT_EQ(got[s]._xEnd, want[s]._xEnd) << "row " << i;
        }
      }
      // out-i is run i; out the first of the shortest.
      const std::vector<double> finals = finalHPWLs(r.out);
      ASSERT_EQ(finals.size(), c.bases.size() == 1 ? 1u : c.bases.size() - 1);
      const double printed = c.bases.size() == 1 ? finals[0]
                             : base == "out"     ? *std::min_element(finals.begin(), finals.end())
                                                 : finals[std::stoul(base.substr(4))];
      expectLegal(*placed, printed, 3);
    }
  }
}

}  // namespace
