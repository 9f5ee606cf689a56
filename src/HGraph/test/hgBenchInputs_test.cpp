// The public benchmarks load with the counts their headers give.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HGraph/hgFixed.h"
#include "hgTestFiles.h"

namespace {

// Root directory of the benchmark data; each test appends its own subpath.
const std::string kBench = ZOV_REAL_DATA;

using hgtest::load;

TEST(HGraphBench, Ibm03StandardCellsThroughItsAux) {
  auto g = load(kBench + "/placement/ibm03-std/ibm03.aux");
  EXPECT_EQ(g->getNumNodes(), 23136u);
  EXPECT_EQ(g->getNumTerminals(), 283u);
  EXPECT_EQ(g->getNumEdges(), 27401u);
  EXPECT_EQ(g->getNumPins(), 93573u);
  EXPECT_EQ(g->getNumWeights(), 1u);
  // Terminals are numbered before the cells, so with 283 of them indices 0 to 282 are pads and 283
  // is the first cell.
  EXPECT_EQ(g->getNodeByIdx(0).getName(), "p1");
  EXPECT_EQ(g->getNodeByIdx(283).getName(), "a0");
  // The first net: a12044 drives a11918.
  const HGFEdge& e = g->getEdgeByIdx(0);
  // An assertion that stops the test, because srcs()[0] is read right after it.
  ASSERT_EQ(e.getNumSrcs(), 1u);
  EXPECT_EQ(e.srcs()[0]->getName(), "a12044");
  EXPECT_EQ(e.snks()[0]->getName(), "a11918");
  EXPECT_TRUE(g->isConsistent());
}

// Naming the two files directly must give the same node, net and pin counts as going through the
// aux file.
TEST(HGraphBench, Ibm03FromNodesAndNets) {
  const std::string dir = kBench + "/placement/ibm03-std/";
  auto g = load(dir + "ibm03.nodes", dir + "ibm03.nets");
  EXPECT_EQ(g->getNumNodes(), 23136u);
  EXPECT_EQ(g->getNumEdges(), 27401u);
  EXPECT_EQ(g->getNumPins(), 93573u);
}

TEST(HGraphBench, Ibm01Partitioning) {
  const std::string dir = kBench + "/partitioning/ibm01/";
  auto g = load(dir + "ibm01.netD", dir + "ibm01.areM");
  EXPECT_EQ(g->getNumNodes(), 12752u);
  EXPECT_EQ(g->getNumTerminals(), 246u);
  EXPECT_EQ(g->getNumEdges(), 14111u);
  EXPECT_EQ(g->getNumPins(), 50566u);
  EXPECT_EQ(g->getNumWeights(), 1u);
  // Cell a0 has area 256; pads weigh 0; every pin is a source-sink.
  EXPECT_EQ(g->getWeight(g->getNodeByName("a0").getIndex()), 256.0);
  // Node 0 is a pad, as the 246 terminals come first.
  EXPECT_EQ(g->getWeight(0), 0.0);
  // The sum over all nets equals the total pin count, which leaves no room for a pure source or a
  // pure sink.
  unsigned srcSnk = 0;
  for (const HGFEdge* e : g->edges()) srcSnk += e->getNumSrcSnks();
  EXPECT_EQ(srcSnk, 50566u);
  EXPECT_TRUE(g->isConsistent());
}

}  // namespace
