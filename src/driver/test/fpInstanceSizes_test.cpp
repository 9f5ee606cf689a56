// The written design of a floorplanning instance states the blocks as they
// are: hard blocks at their sizes as read, soft blocks at the shape chosen
// for them, and the verdict holds for those sizes.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "runVantor.h"
#include "testsupport/testFiles.h"

namespace fs = std::filesystem;

namespace {

const std::string kN100 = std::string(ZOV_SOURCE_DIR) + "/src/floorplanner/test/data/n100/n100";

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

// Width and height of each node of a .nodes file.
std::map<std::string, Box> nodeSizes(const fs::path& nodes) {
  std::map<std::string, Box> out;
  std::istringstream in(readFile(nodes));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    Box b;
    if (words >> name >> b.w >> b.h) out[name] = b;
  }
  return out;
}

// The value of the shortest text of the float nearest to v.
double asFloatText(double v) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
  double back = 0;
  std::from_chars(buf, res.ptr, back);
  return back;
}

}  // namespace

// n100 with its first five blocks soft.
TEST(FpInstanceSizes, WrittenDesignStatesHardAndSoftBlocksAsTheyAre) {
  const fs::path dir = fs::absolute("softFive");
  fs::create_directories(dir);
  std::string blocks = zovtest::readText(kN100 + ".blocks");
  std::map<std::string, Box> hard;
  std::map<std::string, double> softArea;
  const std::regex rec(
      "^(sb[0-9]+) hardrectilinear 4 \\(0, 0\\) \\(0, ([0-9]+)\\) \\(([0-9]+), "
      "[0-9]+\\) \\([0-9]+, 0\\)$");
  std::string edited;
  std::istringstream in(blocks);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, rec)) {
      const double w = std::stod(m[3]), h = std::stod(m[2]);
      const int k = std::stoi(m[1].str().substr(2));
      if (k < 5) {
        softArea[m[1]] = w * h;
        std::ostringstream s;
        s << m[1] << " softrectangular " << w * h << " 0.5 2";
        line = s.str();
      } else {
        hard[m[1]] = Box{0, 0, w, h};
      }
    }
    edited += line + "\n";
  }
  ASSERT_EQ(hard.size(), 95u);
  edited = zovtest::edit(edited, "NumSoftRectangularBlocks : 0", "NumSoftRectangularBlocks : 5");
  edited = zovtest::edit(edited, "NumHardRectilinearBlocks : 100", "NumHardRectilinearBlocks : 95");
  zovtest::writeText((dir / "n100.blocks").string(), edited);
  fs::copy_file(kN100 + ".nets", dir / "n100.nets");
  fs::copy_file(kN100 + ".pl", dir / "n100.pl");

  const VantorResult r = runVantor(dir, {"-f", "n100", "-seed", "1", "-save"});
  ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0) << r.err;
  EXPECT_EQ(r.out.find("NOT LEGAL"), std::string::npos);

  std::map<std::string, Box> written = nodeSizes(dir / "out.nodes");
  for (const auto& [name, b] : hard) {
    SCOPED_TRACE(name);
    EXPECT_EQ(written[name].w, b.w);
    EXPECT_EQ(written[name].h, b.h);
  }
  for (const auto& [name, area] : softArea) {
    SCOPED_TRACE(name);
    const Box& b = written[name];
    // The sides as the floorplanner chose them: single-precision values,
    // stated as such.
    for (const double side : {b.w, b.h}) EXPECT_EQ(side, asFloatText(side)) << side;
    EXPECT_NEAR(b.w * b.h, area, 1e-6 * area);
    EXPECT_GE(b.w / b.h, 0.5 * (1 - 1e-6));
    EXPECT_LE(b.w / b.h, 2 * (1 + 1e-6));
  }

  // At the sizes written, no two blocks overlap.
  std::istringstream pl(readFile(dir / "out.pl"));
  std::map<std::string, Box> placed;
  for (std::string line; std::getline(pl, line);) {
    std::istringstream words(line);
    std::string name, colon, orient;
    Box b;
    if (!(words >> name >> b.x >> b.y >> colon >> orient) || name.rfind("sb", 0) != 0) continue;
    b.w = written[name].w;
    b.h = written[name].h;
    if (orient == "E" || orient == "W" || orient == "FE" || orient == "FW") std::swap(b.w, b.h);
    placed[name] = b;
  }
  ASSERT_EQ(placed.size(), 100u);
  for (auto i = placed.begin(); i != placed.end(); ++i)
    for (auto j = std::next(i); j != placed.end(); ++j) {
      const Box &a = i->second, &b = j->second;
      const double ox = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
      const double oy = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
      EXPECT_FALSE(ox > 0 && oy > 0) << i->first << " and " << j->first;
    }
}
