/*
 * Checks the order in which a fixed hypergraph keeps its incidence lists once finalize() has run,
 * and the node orders it derives from weights and degrees. The tests build small graphs by hand,
 * finalize them and compare index lists with orders worked out beforehand. Sort methods come from
 * the parameters handed to the constructor, so they are set before the graph is made. The shuffled
 * weight order draws on the global rand() sequence, which is reseeded here to count how many
 * values it takes.
 */
#include "HGraph/hgSorting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "HGraph/hgFixed.h"
#include "hgTestFiles.h"

namespace {

using hgtest::rx;
using V = std::vector<unsigned>;

using hgtest::indices;

struct TestGraph : HGraphFixed {
  using HGraphFixed::HGraphFixed;
  // Each kind of name storage is cleared only if it exists, and while the base part of the object
  // is still alive.
  ~TestGraph() override {
    if (mapsExist()) clearNameMaps();
    if (namesExist()) clearNames();
  }
};

// Net 0: sources 5, 2, 9; sinks 1, 0. Nets 1 to 3 give node degrees.
void buildSortCase(HGraphFixed& g) {
  HGFEdge& e = g.addEdge(1.0);
  for (unsigned v : {5u, 2u, 9u}) g.addSrc(g.getNodeByIdx(v), e);
  for (unsigned v : {1u, 0u}) g.addSnk(g.getNodeByIdx(v), e);
  for (unsigned j = 0; j < 3; ++j) {
    HGFEdge& f = g.addEdge(1.0);
    g.addSrc(g.getNodeByIdx(2), f);
    // 9 - j gives the sinks 9, 8 and 7. With node 5 joining net 1 alone, nets 0 to 3 have 5, 3, 2
    // and 2 pins.
    g.addSnk(g.getNodeByIdx(9 - j), f);
    if (j == 0) g.addSnk(g.getNodeByIdx(5), f);
  }
}

TEST(HGraphSorting, NodesByIndexWithinSections) {
  HGraphParameters p;
  // Method 1 sorts by index, but inside each section: the sources 5, 2, 9 become 2, 5, 9 and the
  // sinks 1, 0 become 0, 1, without mixing.
  p.nodeSortMethod = 1;
  TestGraph g(10, 1, p);
  buildSortCase(g);
  g.finalize();
  EXPECT_EQ(indices(g.getEdgeByIdx(0).srcs()), (V{2, 5, 9}));
  EXPECT_EQ(indices(g.getEdgeByIdx(0).snks()), (V{0, 1}));
}

TEST(HGraphSorting, DefaultKeepsTheOrderOfAddition) {
  TestGraph g(10, 1);
  buildSortCase(g);
  g.finalize();
  EXPECT_EQ(indices(g.getEdgeByIdx(0).srcs()), (V{5, 2, 9}));
  EXPECT_EQ(indices(g.getEdgeByIdx(0).snks()), (V{1, 0}));
}

TEST(HGraphSorting, NodesByDegree) {
  HGraphParameters p;
  p.nodeSortMethod = 2;
  TestGraph g(10, 1, p);
  buildSortCase(g);
  g.finalize();
  // Degrees: node 2: 4, node 5: 2, node 9: 2.
  EXPECT_EQ(indices(g.getEdgeByIdx(0).srcs()).back(), 2u);
  // Method 2 sorted by ascending degree, method 3 sorts by descending degree. Nodes 5 and 9 tie,
  // so only the place of node 2 is checked.
  p.nodeSortMethod = 3;
  TestGraph h(10, 1, p);
  buildSortCase(h);
  h.finalize();
  EXPECT_EQ(indices(h.getEdgeByIdx(0).srcs()).front(), 2u);
}

TEST(HGraphSorting, EdgesByDescendingDegreeWithinSections) {
  HGraphParameters p;
  p.edgeSortMethod = 3;
  TestGraph g(10, 1, p);
  buildSortCase(g);
  g.finalize();
  // Node 2 is a source of all four nets: degrees 5, 3, 2, 2.
  EXPECT_EQ(indices(g.getNodeByIdx(2).srcEdges()).front(), 0u);
  EXPECT_EQ(indices(g.getNodeByIdx(2).srcEdges())[1], 1u);
  // Node 5: source of net 0 (5 pins), sink of net 1 (3 pins): sections stay.
  EXPECT_EQ(indices(g.getNodeByIdx(5).srcEdges()), V{0});
  EXPECT_EQ(indices(g.getNodeByIdx(5).snkEdges()), V{1});
}

TEST(HGraphSorting, SortAsDBSortsEdgesByIndex) {
  TestGraph g(3, 1);
  for (unsigned j = 0; j < 3; ++j) g.addEdge(1.0);
  for (unsigned j : {2u, 0u, 1u}) g.addSrc(g.getNodeByIdx(0), g.getEdgeByIdx(j));
  for (unsigned j = 0; j < 3; ++j) g.addSnk(g.getNodeByIdx(1 + j % 2), g.getEdgeByIdx(j));
  g.finalize();
  EXPECT_EQ(indices(g.getNodeByIdx(0).srcEdges()), (V{2, 0, 1}));
  // With no edge sort method set, finalize() leaves the edges as added; sortAsDB() then reorders
  // the finished graph.
  g.sortAsDB();
  EXPECT_EQ(indices(g.getNodeByIdx(0).srcEdges()), (V{0, 1, 2}));
}

TEST(HGraphSortingDeath, BadMethods) {
  HGraphParameters p;
  p.nodeSortMethod = 7;
  // Construction and finalize() both stand inside the death statement, so the test holds whichever
  // of them rejects the value.
  EXPECT_DEATH(
      {
        TestGraph g(2, 1, p);
        g.finalize();
      },
      rx("incorrect nodeSortMethod value in Parameters"));
  HGraphParameters q;
  q.edgeSortMethod = 4;
  EXPECT_DEATH(
      {
        TestGraph g(2, 1, q);
        g.finalize();
      },
      rx("incorrect edgeSortMethod value in Parameters"));
}

TEST(HGraphSorting, NetTooBigCountsAtTheThreshold) {
  HGraphParameters p;
  p.netThreshold = 4;
  TestGraph g(5, 1, p);
  for (unsigned d : {3u, 4u, 0u}) {
    HGFEdge& e = g.addEdge(1.0);
    for (unsigned k = 0; k < d; ++k) g.addSrc(g.getNodeByIdx(k), e);
  }
  g.finalize();
  EXPECT_FALSE(g.getEdgeByIdx(0).netTooBig());
  // The count is read after each query because it grows with the queries: net 1, with 4 pins at a
  // threshold of 4, enters it once netTooBig() has been asked about it.
  EXPECT_EQ(g.getNumTooBigNets(), 0u);
  EXPECT_TRUE(g.getEdgeByIdx(1).netTooBig());
  EXPECT_EQ(g.getNumTooBigNets(), 1u);
  EXPECT_FALSE(g.getEdgeByIdx(2).netTooBig());
  EXPECT_EQ(g.getNumTooBigNets(), 1u);
}

TEST(HGraphSorting, NodeOrdersByWeightAndDegree) {
  TestGraph g(3, 1);
  g.setWeight(0, 3.0);
  g.setWeight(1, 1.0);
  g.setWeight(2, 2.0);
  HGFEdge& e = g.addEdge(1.0);
  g.addSrc(g.getNodeByIdx(0), e);
  g.addSrc(g.getNodeByIdx(2), e);
  HGFEdge& f = g.addEdge(1.0);
  g.addSrc(g.getNodeByIdx(0), f);
  g.addSrc(g.getNodeByIdx(2), f);
  HGFEdge& h = g.addEdge(1.0);
  g.addSrc(g.getNodeByIdx(0), h);
  g.addSrc(g.getNodeByIdx(1), h);
  g.finalize();
  // Both orders ascend: nodes 1, 2, 0 have weights 1, 2, 3 and lie on 1, 2 and 3 nets.
  EXPECT_EQ(g.getNodesSortedByWeights(), (V{1, 2, 0}));
  EXPECT_EQ(g.getNodesSortedByDegrees(), (V{1, 2, 0}));
}

// Counts the calls of rand() that fn makes.
template <class Fn>
unsigned randCalls(Fn&& fn) {
  // The value drawn right after fn marks how far fn moved the sequence. Replaying from the same
  // seed, the number of draws before that value is the number fn made, provided fn does not
  // reseed. A result of 1000 means it was not found.
  std::srand(99);
  fn();
  const int next = std::rand();
  std::srand(99);
  for (unsigned k = 0; k < 1000; ++k)
    if (std::rand() == next) return k;
  return 1000;
}

struct ShuffleCase {
  std::vector<double> weights;
  unsigned calls;
};

TEST(HGraphSorting, ShuffledWeightOrder) {
  const ShuffleCase cases[] = {
      {{1, 1, 1, 1, 96}, 0},
      {{10, 10, 10, 10, 60}, 0},
      {{30, 30, 40}, 0},
      {{20, 20, 20, 20, 20}, 1},
  };
  for (const ShuffleCase& c : cases) {
    TestGraph g(static_cast<unsigned>(c.weights.size()), 1);
    for (unsigned i = 0; i < c.weights.size(); ++i) g.setWeight(i, c.weights[i]);
    g.finalize();
    EXPECT_EQ(randCalls([&] { g.computeNodesSortedByWeightsWShuffle(); }), c.calls);
    std::vector<unsigned> order = g.getNodesSortedByWeights();
    ASSERT_EQ(order.size(), c.weights.size());
    // Equal weights may come out in either order after a shuffle, so only a non-descending
    // sequence of weights is required.
    for (unsigned k = 1; k < order.size(); ++k)
      EXPECT_LE(c.weights[order[k - 1]], c.weights[order[k]]);
  }
}

TEST(HGraphSorting, ShuffleOfZeroWeightsIsAPermutation) {
  TestGraph g(50, 1);
  g.finalize();
  // Phase A shuffles all 50 positions (49 calls), phase B all of them again.
  EXPECT_EQ(randCalls([&] { g.computeNodesSortedByWeightsWShuffle(); }), 98u);
  std::vector<unsigned> order = g.getNodesSortedByWeights();
  // Sorted, a permutation of 0 to 49 must read 0, 1, 2 and so on; a lost or repeated node would
  // break the run.
  std::sort(order.begin(), order.end());
  for (unsigned k = 0; k < 50; ++k) EXPECT_EQ(order[k], k);
}

}  // namespace
