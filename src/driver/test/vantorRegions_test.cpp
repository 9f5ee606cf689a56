// DEF regions steer the global placer: the members of a group with a region
// end global placement inside it, whether the region is one rectangle or
// the union of several.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "runVantor.h"
#include "testsupport/testFiles.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(ZOV_SOURCE_DIR) + "/src/lefdef/test/data";

struct Rect {
  long xl, yl, xh, yh;
};

// gcd with the region `rects` and a group of its components _300_ to
// _569_ (270 cells) tied to it.
std::string gcdWithRegion(const std::vector<Rect>& rects) {
  std::ostringstream region;
  region << "REGIONS 1 ;\n- r1";
  for (const Rect& r : rects)
    region << " ( " << r.xl << " " << r.yl << " ) ( " << r.xh << " " << r.yh << " )";
  region << " ;\nEND REGIONS\n";
  std::string def = readFile(kData + "/gcd.def");
  def = zovtest::edit(def, "COMPONENTS 294 ;", region.str() + "COMPONENTS 294 ;");
  return zovtest::edit(def, "END NETS\n",
                       "END NETS\nGROUPS 1 ;\n- g1 _3* _4* _5* + REGION r1 ;\nEND GROUPS\n");
}

// The lower-left corners of the group's components in a written DEF.
std::vector<std::pair<long, long>> memberCorners(const std::string& def) {
  static const std::regex member(R"(^\s*-\s+_[345]\d\d_\s+\S+.*\(\s*(-?\d+)\s+(-?\d+)\s*\))");
  std::vector<std::pair<long, long>> corners;
  std::istringstream in(def);
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, m, member)) corners.emplace_back(std::stol(m[1]), std::stol(m[2]));
  return corners;
}

TEST(VantorRegions, GroupMembersEndGlobalPlacementInsideTheirRegion) {
  // Two opposite corners of the core (28000 .. 267780 by 28000 .. 266000).
  const Rect lowerLeft{28000, 28000, 88000, 88000}, upperRight{208000, 206000, 267780, 266000};
  const std::vector<std::vector<Rect>> cases = {{lowerLeft}, {lowerLeft, upperRight}};
  unsigned k = 0;
  for (const auto& rects : cases) {
    SCOPED_TRACE(rects.size());
    const fs::path dir = "regions" + std::to_string(k++);
    fs::create_directories(dir);
    std::ofstream(dir / "gcd.def", std::ios::binary) << gcdWithRegion(rects);
    std::ofstream(dir / "d.aux") << "LEFDEF : " << kData << "/lib45.lef gcd.def\n";
    const VantorResult r =
        runVantor(dir, {"-f", "d.aux", "-seed", "1", "-saveBeforeLegal", "-noRowIroning"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(countOf(r.out, "Group Region Constraint 28000  28000   88000  88000" +
                                 std::string(rects.size() > 1 ? " + 208000" : "\n")),
              1u)
        << r.out;
    const auto corners = memberCorners(readFile(dir / "outBeforeLegal.def"));
    ASSERT_EQ(corners.size(), 270u);
    unsigned inside = 0;
    for (const auto& [x, y] : corners)
      for (const Rect& q : rects)
        if (q.xl <= x && x <= q.xh && q.yl <= y && y <= q.yh) {
          ++inside;
          break;
        }
    EXPECT_EQ(inside, 270u);
  }
}

}  // namespace
