// Blocks far below the row grid in a floorplanning instance: a thousandth
// by a thousandth, each tied by a two-pin net to a block. They fit in any
// gap, so the run floorplans as it would without them and ends legal,
// without a contradiction in the conversions of a packing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runVantor.h"
#include "testsupport/testFiles.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(ZOV_SOURCE_DIR) + "/src/floorplanner/test/data/";

struct Instance {
  std::string name;
  unsigned hard, nets, pins;    // the counts the instance states
  std::vector<std::string> to;  // the block each tiny block is tied to
};

const Instance kN100{"n100", 100, 885, 1873, {"sb0", "sb10", "sb20", "sb30", "sb40"}};
const Instance kAmi33{"ami33", 0, 123, 520, {"bk1", "bk10a", "bk11", "bk12", "bk13"}};

// The instance copied into dir, with tiny0.. added after its last block.
void writeWithTinyBlocks(const Instance& in, const fs::path& dir) {
  fs::create_directories(dir);
  const std::string base = kData + in.name + "/" + in.name;
  const std::size_t k = in.to.size();
  std::string blocks = zovtest::readText(base + ".blocks");
  blocks = zovtest::edit(blocks, "NumHardRectilinearBlocks : " + std::to_string(in.hard),
                         "NumHardRectilinearBlocks : " + std::to_string(in.hard + k));
  std::string tiny;
  for (std::size_t i = 0; i < k; ++i)
    tiny += "tiny" + std::to_string(i) +
            " hardrectilinear 4 (0, 0) (0, 0.001) (0.001, 0.001) (0.001, 0)\n";
  // After the last block, before the blank line that precedes the terminals.
  const std::size_t terminals = blocks.find(" terminal");
  ASSERT_NE(terminals, std::string::npos);
  const std::size_t blank = blocks.rfind("\n\n", terminals);
  ASSERT_NE(blank, std::string::npos);
  blocks.insert(blank + 1, tiny);
  zovtest::writeText((dir / (in.name + ".blocks")).string(), blocks);

  std::string nets = zovtest::readText(base + ".nets");
  nets = zovtest::edit(nets, "NumNets : " + std::to_string(in.nets),
                       "NumNets : " + std::to_string(in.nets + k));
  nets = zovtest::edit(nets, "NumPins : " + std::to_string(in.pins),
                       "NumPins : " + std::to_string(in.pins + 2 * k));
  if (!nets.empty() && nets.back() != '\n') nets += '\n';
  for (std::size_t i = 0; i < k; ++i)
    nets += "NetDegree : 2\ntiny" + std::to_string(i) + " B\n" + in.to[i] + " B\n";
  zovtest::writeText((dir / (in.name + ".nets")).string(), nets);
  if (fs::exists(base + ".pl")) fs::copy_file(base + ".pl", dir / (in.name + ".pl"));
}

// The progress line that follows the first layer's heading: how its bin
// was split.
std::string firstSplit(const std::string& err) {
  const std::size_t h = err.find("Layer:    0.0");
  if (h == std::string::npos) return "";
  std::istringstream in(err.substr(h));
  std::string heading, split;
  std::getline(in, heading);
  std::getline(in, split);
  return split;
}

// The block counts of the floorplanning instances, in the order solved.
std::vector<std::string> instanceSizes(const std::string& out) {
  std::vector<std::string> sizes;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Num Nodes: ", 0) == 0) sizes.push_back(line.substr(0, line.find("  Num Nets")));
  return sizes;
}

}  // namespace

// n100 with five tiny blocks, on the seeds whose packings put a tiny block on
// the shared corner of two overlapping blocks: exit 0, legal, no ERROR line,
// and every tiny block in the written placement.
TEST(FpInstanceTinyBlocks, N100EndsLegalWithoutAnErrorLine) {
  for (const char* seed : {"2", "37"}) {
    SCOPED_TRACE(seed);
    const fs::path dir = fs::absolute(std::string("n100tiny") + seed);
    writeWithTinyBlocks(kN100, dir);
    const VantorResult r = runVantor(dir, {"-f", "n100", "-seed", seed, "-save"});
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0) << r.err;
    const std::size_t error = r.out.find("ERROR");
    EXPECT_EQ(error, std::string::npos) << r.out.substr(error == std::string::npos ? 0 : error, 80);
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos);
    EXPECT_EQ(r.out.find("NOT LEGAL"), std::string::npos);
    const std::string pl = readFile(dir / "out.pl");
    std::map<std::string, unsigned> named;
    std::istringstream lines(pl);
    for (std::string line, first; std::getline(lines, line);)
      if (std::istringstream(line) >> first) ++named[first];
    for (int i = 0; i < 5; ++i) EXPECT_EQ(named["tiny" + std::to_string(i)], 1u) << i;
  }
}

// ami33 with five tiny blocks: its first bin is split by the same small-bin
// partitioner as without them, and the run ends legal.
TEST(FpInstanceTinyBlocks, Ami33SplitsAsWithoutThem) {
  const fs::path plain = fs::absolute("ami33plain"), tiny = fs::absolute("ami33tiny");
  fs::create_directories(plain);
  for (const char* ext : {".blocks", ".nets"})
    fs::copy_file(kData + "ami33/ami33" + ext, plain / (std::string("ami33") + ext));
  writeWithTinyBlocks(kAmi33, tiny);
  const VantorResult p = runVantor(plain, {"-f", "ami33", "-seed", "4"});
  const VantorResult t = runVantor(tiny, {"-f", "ami33", "-seed", "4"});
  ASSERT_EQ(p.status, 0) << p.err;
  ASSERT_EQ(t.status, 0) << t.out.substr(t.out.size() > 3000 ? t.out.size() - 3000 : 0) << t.err;
  EXPECT_EQ(firstSplit(p.err), "   [*]");
  EXPECT_EQ(firstSplit(t.err), firstSplit(p.err));
  EXPECT_EQ(t.out.find("NOT LEGAL"), std::string::npos);
  EXPECT_EQ(t.out.find("ERROR"), std::string::npos);
}

// ami33 with five tiny blocks: the floorplanning instances hold the same
// blocks as without them; the tiny blocks cost the annealer no search. (They
// change the placement the annealing starts from: on some seeds a half's
// floorplan fails in one run only, and the instances differ for that alone.)
TEST(FpInstanceTinyBlocks, Ami33FloorplansWithoutThem) {
  const fs::path plain = fs::absolute("fpPlain"), tiny = fs::absolute("fpTiny");
  fs::create_directories(plain);
  for (const char* ext : {".blocks", ".nets"})
    fs::copy_file(kData + "ami33/ami33" + ext, plain / (std::string("ami33") + ext));
  writeWithTinyBlocks(kAmi33, tiny);
  const VantorResult p = runVantor(plain, {"-f", "ami33", "-seed", "3"});
  const VantorResult t = runVantor(tiny, {"-f", "ami33", "-seed", "3"});
  ASSERT_EQ(p.status, 0) << p.err;
  ASSERT_EQ(t.status, 0) << t.out.substr(t.out.size() > 3000 ? t.out.size() - 3000 : 0) << t.err;
  const std::vector<std::string> sizes = instanceSizes(p.out);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(instanceSizes(t.out), sizes);
  EXPECT_EQ(t.out.find("NOT LEGAL"), std::string::npos);
}

// n100 with five tiny blocks, seed 1: floorplanning leaves a tiny block on a
// block, and that overlap alone sets off no search that moves the others.
TEST(FpInstanceTinyBlocks, N100TinyBlockOnABlockMovesAlone) {
  const fs::path dir = fs::absolute("n100tinyalone");
  writeWithTinyBlocks(kN100, dir);
  const VantorResult r = runVantor(dir, {"-f", "n100", "-seed", "1"});
  ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0) << r.err;
  EXPECT_EQ(r.out.find("NOT LEGAL"), std::string::npos);
  EXPECT_EQ(r.err.find("gave up"), std::string::npos);
}
