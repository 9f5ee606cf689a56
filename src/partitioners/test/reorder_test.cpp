#include <gtest/gtest.h>

#include <random>

#include "partitioners/bbPart.h"
#include "partitioners/hgraphBreakTriangles.h"
#include "partitioners/test/bbTestUtil.h"

namespace {

TEST(HGraphBreakTriangles, TrianglesBecomePairsOthersCountDouble) {
  // Net 0: three pins (weight 1.5); net 1: four pins; net 2: two pins.
  HGraphFixed src(5, 1);
  for (unsigned i = 0; i < 5; ++i) src.setWeight(i, 1.0 + i);
  HGFEdge& e0 = src.addEdge(1.5);
  src.addSrc(src.getNodeByIdx(0), e0);
  src.addSnk(src.getNodeByIdx(1), e0);
  src.addSnk(src.getNodeByIdx(2), e0);
  HGFEdge& e1 = src.addEdge(2.0);
  for (unsigned v : {1u, 2u, 3u, 4u}) src.addSrcSnk(src.getNodeByIdx(v), e1);
  HGFEdge& e2 = src.addEdge(1.0);
  src.addSrcSnk(src.getNodeByIdx(3), e2);
  src.addSrcSnk(src.getNodeByIdx(4), e2);
  for (unsigned i = 0; i < 5; ++i) src.getNodeNames().push_back("cell" + std::to_string(i));
  src.finalize();

  HGraphBreakTriangles b(src);
  ASSERT_EQ(b.getNumNodes(), 5u);
  ASSERT_EQ(b.getNumEdges(), 5u);
  const unsigned expectedPins[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  for (unsigned k = 0; k < 3; ++k) {
    const HGFEdge& e = b.getEdgeByIdx(k);
    EXPECT_EQ(e.getWeight(), 1.5);
    ASSERT_EQ(e.getDegree(), 2u);
    EXPECT_EQ(e.nodes()[0]->getIndex(), expectedPins[k][0]);
    EXPECT_EQ(e.nodes()[1]->getIndex(), expectedPins[k][1]);
  }
  // Roles are kept: node 0 stays a source of the pairs it is on.
  EXPECT_TRUE(b.getEdgeByIdx(1).isNodeSrc(&b.getNodeByIdx(0)));
  EXPECT_EQ(b.getEdgeByIdx(3).getWeight(), 4.0);
  EXPECT_EQ(b.getEdgeByIdx(3).getDegree(), 4u);
  EXPECT_EQ(b.getEdgeByIdx(4).getWeight(), 2.0);
  for (unsigned i = 0; i < 5; ++i) {
    EXPECT_EQ(b.getWeight(i, 0), 1.0 + i);
    EXPECT_EQ(b.findNodeIndex("cell" + std::to_string(i)), i);
  }
}

TEST(HGraphBreakTriangles, NamelessSourceGetsMadeUpNames) {
  TestGraph g(3, {{0, 1, 2}}, {}, {}, 1);
  HGraphBreakTriangles b(g);
  EXPECT_EQ(b.getNumTerminals(), 1u);
  EXPECT_EQ(b.findNodeIndex("p1"), 0u);
  EXPECT_EQ(b.findNodeIndex("a1"), 2u);
}

std::vector<unsigned> reorder(const HGraphFixed& g, std::vector<unsigned> movables,
                              unsigned majStats = 0, std::string* out = nullptr) {
  Verbosity verb("silent");
  verb.forMajStats = majStats;
  if (out) testing::internal::CaptureStdout();
  BBPart::ReorderMovables r(movables, g, verb);
  if (out) *out = testing::internal::GetCapturedStdout();
  return movables;
}

TEST(ReorderMovables, OddTriangleNodesComeFirst) {
  // Node 0 on {0,1,2} and {0,1,3}: pairs 0-1, 0-2, 0-1, 0-3, sum 3 (odd).
  // Node 1 likewise (sum 3); nodes 2 and 3 have two neighbours, sum 2.
  TestGraph g(4, {{0, 1, 2}, {0, 1, 3}});
  std::string out;
  const std::vector<unsigned> order = reorder(g, {3, 2, 1, 0}, 1, &out);
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], 0u);
  EXPECT_EQ(order[1], 1u);
  EXPECT_NE(out.find("0.5 after g1\n"), std::string::npos) << out;
}

TEST(ReorderMovables, SingleNeighbourAndHairyNodes) {
  // Ten movables on four-pin nets (no pairs): node 0 has degree 5, node 1
  // degree 3: k = 1, D = max(2, 3), so node 0 is numbered in g2.
  TestGraph g(10, {{0, 2, 3, 4},
                   {0, 5, 6, 7},
                   {0, 8, 9, 2},
                   {0, 3, 5, 8},
                   {0, 4, 6, 9},
                   {1, 7, 2, 3},
                   {1, 4, 5, 9},
                   {1, 6, 7, 8}});
  std::vector<unsigned> movables(10);
  for (unsigned i = 0; i < 10; ++i) movables[i] = i;
  std::string out;
  const std::vector<unsigned> order = reorder(g, movables, 1, &out);
  EXPECT_EQ(order[0], 0u);
  EXPECT_NE(out.find("0 after g1\n"), std::string::npos);
  EXPECT_NE(out.find("0.1 after g2\n"), std::string::npos) << out;

  // A node whose only pair connection is one two-pin net: numbered in g1.
  TestGraph h(4, {{0, 1, 2, 3}, {2, 3}, {0, 2, 3, 1}});
  EXPECT_EQ(reorder(h, {0, 1, 2, 3})[0], 2u);
}

TEST(ReorderMovables, ResultIsAPermutation) {
  std::mt19937 rng(3);
  for (int round = 0; round < 40; ++round) {
    const unsigned n = 2 + rng() % 30;
    RandomBBProblem rp(n, n + rng() % (2 * n), 5, rng() % 4, 0.2, rng, round % 2);
    std::vector<unsigned> movables;
    for (unsigned v = 0; v < n; ++v)
      if (rng() % 5) movables.push_back(v);
    std::vector<unsigned> sorted = reorder(*rp.graph, movables);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, movables);
  }
  EXPECT_TRUE(reorder(TestGraph(3, {{0, 1}}), {}).empty());
}

TEST(ReorderMovables, LooseNodesLightestFirst) {
  // No nets at all: everything is loose and ordered by weight, then index.
  TestGraph g(4, {}, {3.0, 1.0, 2.0, 1.0});
  EXPECT_EQ(reorder(g, {0, 1, 2, 3}), (std::vector<unsigned>{1, 3, 2, 0}));
}

}  // namespace
