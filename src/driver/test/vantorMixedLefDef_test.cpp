// A mixed-size LEF/DEF design: the open 45 nm gcd with four movable blocks
// that may be mirrored but not turned, on a library with a manufacturing
// grid. The placed DEF keeps every block unturned and every component on
// the grid, and the run says it is legal.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "runVantor.h"
#include "testsupport/testFiles.h"

namespace {

using zovtest::ScratchDir;
using zovtest::writeText;

const std::string kData = ZOV_SOURCE_DIR "/src/lefdef/test/data";

// Wide and low, so that the blocks pack better turned.
const char* const kBlock =
    "MACRO BLK\n"
    "  CLASS BLOCK ;\n"
    "  ORIGIN 0 0 ;\n"
    "  SYMMETRY X Y ;\n"
    "  SIZE 30 BY 8 ;\n"
    "  PIN A\n"
    "    DIRECTION INPUT ;\n"
    "    PORT\n"
    "      LAYER metal2 ;\n"
    "        RECT 0 0 0.2 0.2 ;\n"
    "    END\n"
    "  END A\n"
    "  PIN Z\n"
    "    DIRECTION OUTPUT ;\n"
    "    PORT\n"
    "      LAYER metal2 ;\n"
    "        RECT 0 0 0.2 0.2 ;\n"
    "    END\n"
    "  END Z\n"
    "END BLK\n\n";

constexpr int kBlocks = 4;

// blk.aux over the library with the block and gcd with kBlocks of them,
// each on two of gcd's nets.
void writeDesign(const ScratchDir& dir) {
  std::string lef = readFile(kData + "/lib45.lef");
  const std::size_t end = lef.find("END LIBRARY");
  ASSERT_NE(end, std::string::npos);
  lef.insert(end, kBlock);
  writeText(dir / "blk.lef", lef);

  std::string def = readFile(kData + "/gcd.def");
  std::string comps = "COMPONENTS " + std::to_string(294 + kBlocks) + " ;";
  for (int b = 0; b < kBlocks; ++b) comps += "\n- blk" + std::to_string(b) + " BLK ;";
  const std::size_t at = def.find("COMPONENTS 294 ;");
  ASSERT_NE(at, std::string::npos);
  def.replace(at, 16, comps);
  for (int b = 0; b < kBlocks; ++b)
    for (int k = 0; k < 2; ++k) {
      char net[16];
      std::snprintf(net, sizeof net, "_%03d_", 2 * b + k);
      const std::regex line("(\n- " + std::string(net) + " [^\n]*?) ;");
      def =
          std::regex_replace(def, line, "$1 ( blk" + std::to_string(b) + (k ? " Z" : " A") + " ) ;",
                             std::regex_constants::format_first_only);
    }
  writeText(dir / "blk.def", def);
  writeText(dir / "blk.aux", "LEFDEF : blk.lef blk.def\n");
}

struct Placed {
  std::string name, master, orient;
  double x, y;
};

// The placed and fixed components of a DEF.
std::vector<Placed> placedComponents(const std::string& def) {
  std::vector<Placed> out;
  const std::regex comp(R"(- (\S+) +(\S+) +\+ +(?:PLACED|FIXED) +\( +(-?\d+) +(-?\d+) +\) +(\S+))");
  for (std::sregex_iterator it(def.begin(), def.end(), comp), e; it != e; ++it)
    out.push_back({(*it)[1], (*it)[2], (*it)[5], std::stod((*it)[3]), std::stod((*it)[4])});
  return out;
}

TEST(VantorMixedLefDef, BlocksUnturnedAndEveryComponentOnTheManufacturingGrid) {
  ScratchDir dir;
  writeDesign(dir);
  const VantorResult r = runVantor(dir.path(), {"-f", "blk.aux", "-seed", "1", "-save"});
  ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  EXPECT_EQ(r.out.find("NOT LEGAL"), std::string::npos);

  // Grid 0.005 microns at 2000 database units per micron.
  const double grid = 10;
  const std::vector<Placed> placed = placedComponents(readFile(dir / "out.def"));
  EXPECT_EQ(placed.size(), 294u + kBlocks);
  unsigned blocks = 0;
  for (const Placed& p : placed) {
    EXPECT_EQ(std::fmod(p.x, grid), 0.0) << p.name << " " << p.x;
    EXPECT_EQ(std::fmod(p.y, grid), 0.0) << p.name << " " << p.y;
    if (p.master != "BLK") continue;
    ++blocks;
    EXPECT_TRUE(p.orient == "N" || p.orient == "S" || p.orient == "FN" || p.orient == "FS")
        << p.name << " " << p.orient;
  }
  EXPECT_EQ(blocks, static_cast<unsigned>(kBlocks));
}

}  // namespace
