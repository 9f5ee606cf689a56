// Congestion-driven whitespace on a design whose core is almost empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "runVantor.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(ZOV_SOURCE_DIR) + "/src/lefdef/test/data";

struct Outcome {
  double hpwl = 0.0;
  std::size_t layers = 0;
};

Outcome placeGcd(const std::string& name, const std::vector<std::string>& options) {
  const fs::path dir = name;
  fs::create_directories(dir);
  std::ofstream(dir / "d.aux") << "LEFDEF : " << kData << "/lib45.lef " << kData << "/gcd.def\n";
  std::vector<std::string> args{"-f", "d.aux", "-seed", "1"};
  args.insert(args.end(), options.begin(), options.end());
  const VantorResult r = runVantor(dir, args);
  EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
  Outcome o;
  const auto wl = linesStartingWith(r.out, "  Final Pin-to-pin HPWL            : ");
  EXPECT_EQ(wl.size(), 1u) << name;
  if (!wl.empty()) o.hpwl = std::stod(wl[0].substr(wl[0].find(": ") + 2));
  std::set<std::string> layers;
  for (const std::string& l : linesStartingWith(r.out, "Layer:    ")) {
    const std::string pass = l.substr(10, l.find("  Bins") - 10);
    layers.insert(pass.substr(0, pass.find('.')));
  }
  o.layers = layers.size();
  return o;
}

// gcd fills 4 % of its core and routes without overflow. Whitespace in
// proportion to the congestion of the two sides of every cut packed the less
// congested side many times denser than the bin, and the part that lost room
// lost more at the next look: each layer peeled a strip of a row or a column
// off a bin, some 100 layers in place of 20, at two to two and a half times
// the plain run's wirelength. Now the layers are about as many as in the
// plain run and the wirelength near that of whitespace spread evenly over the
// core.
TEST(VantorCongestionWS, AnAlmostEmptyCoreIsNotPeeledIntoStrips) {
  const Outcome plain = placeGcd("plain", {});
  ASSERT_GT(plain.hpwl, 0.0);
  ASSERT_GT(plain.layers, 10u);
  for (const char* option : {"-congestionWS", "-fastCongestionWS"}) {
    const Outcome o = placeGcd(option + 1, {option, "1"});
    EXPECT_LE(o.hpwl, 1.7 * plain.hpwl) << option << ": " << o.hpwl << " against " << plain.hpwl;
    EXPECT_LE(o.layers, plain.layers + plain.layers / 2)
        << option << ": " << o.layers << " layers against " << plain.layers;
  }
}

}  // namespace
