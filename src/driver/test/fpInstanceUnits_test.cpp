// A floorplanning instance is the same problem in any unit: its blocks are
// blocks however small the unit, and a legal floorplan ends legal.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "runVantor.h"
#include "testsupport/testFiles.h"

namespace fs = std::filesystem;

namespace {

const std::string kN100 = std::string(ZOV_SOURCE_DIR) + "/src/floorplanner/test/data/n100/n100";

// The whole number `n` divided by 10^digits (multiplied for digits below 0),
// as exact decimal text.
std::string shifted(std::string n, int digits) {
  if (n == "0" || digits == 0) return n;
  if (digits < 0) return n + std::string(static_cast<std::size_t>(-digits), '0');
  if (n.size() <= static_cast<std::size_t>(digits)) n.insert(0, digits + 1 - n.size(), '0');
  n.insert(n.size() - digits, ".");
  while (n.back() == '0') n.pop_back();
  if (n.back() == '.') n.pop_back();
  return n;
}

// Every whole number matched by the first group of `re` in `text`, shifted.
std::string shiftAll(const std::string& text, const std::regex& re, int digits) {
  std::string out;
  auto last = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) {
    const std::smatch& m = *it;
    out.append(last, m[1].first);
    out += shifted(m[1].str(), digits);
    last = m[1].second;
  }
  out.append(last, text.cend());
  return out;
}

// n100 in a directory of its own with every length divided by 10^digits,
// and sb0 of the given size when one is given.
fs::path n100(const std::string& name, int digits, const std::string& sb0 = "") {
  const fs::path dir = fs::absolute(name);
  fs::create_directories(dir);
  std::string blocks = zovtest::readText(kN100 + ".blocks");
  std::string pl = zovtest::readText(kN100 + ".pl");
  // Vertex coordinates, and the x and y of each location.
  blocks = shiftAll(blocks, std::regex("[(,] ?([0-9]+)"), digits);
  pl = shiftAll(pl, std::regex("\t([0-9]+)"), digits);
  if (!sb0.empty())
    blocks = zovtest::edit(blocks, "sb0 hardrectilinear 4 (0, 0) (0, 33) (43, 33) (43, 0)",
                           "sb0 hardrectilinear 4 " + sb0);
  zovtest::writeText((dir / "n100.blocks").string(), blocks);
  zovtest::writeText((dir / "n100.pl").string(), pl);
  fs::copy_file(kN100 + ".nets", dir / "n100.nets");
  return dir;
}

double finalHPWL(const VantorResult& r) {
  const std::vector<std::string> l = linesStartingWith(r.out, "  Final Pin-to-pin HPWL");
  return l.size() == 1 ? std::stod(l[0].substr(l[0].find(':') + 1)) : -1;
}

TEST(FpInstanceUnits, ScaledAndOddBlocksPlaceLegally) {
  const VantorResult ref = runVantor(n100("unit1", 0), {"-f", "n100", "-seed", "1"});
  ASSERT_EQ(ref.status, 0) << ref.err;
  const double refWL = finalHPWL(ref);
  ASSERT_GT(refWL, 0);
  const struct {
    const char* name;
    int digits;
    std::string sb0;
    const char* unit;  // rows and sites
    unsigned rows;     // and sites per row
  } cases[] = {
      {"hundredth", 2, "", "0.01", 455},
      {"tenfold", -1, "", "10", 455},
      // A small block leaves the grid of the others.
      {"thin", 0, "(0, 0) (0, 0.5) (40, 0.5) (40, 0)", "1", 453},
      {"dot", 0, "(0, 0) (0, 0.001) (0.001, 0.001) (0.001, 0)", "1", 453},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VantorResult r = runVantor(n100(c.name, c.digits, c.sb0), {"-f", "n100", "-seed", "1"});
    EXPECT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0) << r.err;
    EXPECT_EQ(r.out.find("NOT LEGAL"), std::string::npos);
    // The same grid in the instance's unit, whatever its smallest block, and
    // every block a macro.
    const std::vector<std::string> scl =
        zovtest::readLines(c.name + std::string("/n100-vantor.scl"));
    ASSERT_GE(scl.size(), 12u);
    EXPECT_EQ(scl[3], "Numrows : " + std::to_string(c.rows));
    EXPECT_EQ(scl[6], std::string(" Height\t: ") + c.unit);
    EXPECT_EQ(scl[7], std::string(" SiteWidth\t: ") + c.unit);
    EXPECT_EQ(scl[11], " SubrowOrigin\t: 0 Numsites\t: " + std::to_string(c.rows));
    EXPECT_EQ(linesStartingWith(r.out, "Number of movable macros:"),
              std::vector<std::string>{"Number of movable macros:     100"});
    // The same problem: the wirelength in the instance's unit, within the
    // spread of seeds.
    const double scale = c.digits == 2 ? 100 : c.digits == -1 ? 0.1 : 1;
    EXPECT_NEAR(finalHPWL(r) * scale, refWL, 0.1 * refWL);
  }
}

// Rows that a large terminal covers leave no room for the blocks, however
// small: the refusal names the instance, not the files converted from it.
TEST(FpInstanceUnits, OverfullRowsRefusalNamesTheInstance) {
  const fs::path dir = fs::absolute("covered");
  zovtest::writeText((dir / "cov.blocks").string(),
                     "BENCH blocks 1.0\nNumSoftRectangularBlocks : 0\n"
                     "NumHardRectilinearBlocks : 3\nNumTerminals : 1\n"
                     "big hardrectilinear 4 (0, 0) (0, 1900) (1900, 1900) (1900, 0)\n"
                     "c0 hardrectilinear 4 (0, 0) (0, 0.5) (0.5, 0.5) (0.5, 0)\n"
                     "c1 hardrectilinear 4 (0, 0) (0, 0.5) (0.5, 0.5) (0.5, 0)\n"
                     "t terminal\n");
  zovtest::writeText((dir / "cov.pl").string(), "BENCH pl 1.0\nt 0 0 DIMS = (2100, 2100)\n");
  zovtest::writeText((dir / "cov.nets").string(),
                     "BENCH nets 1.0\nNumNets : 2\nNumPins : 4\nNetDegree : 2\nc0 B\nbig B\n"
                     "NetDegree : 2\nc1 B\nt B\n");
  const VantorResult r = runVantor(dir, {"-f", "cov"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Cannot place cov.blocks: its movable macros take an area of 3.61e+06 but "
                       "the free sites of its rows only 0; no legal placement exists"),
            std::string::npos)
      << r.err;
}

}  // namespace
