// Sorting of a dimensioned hypergraph: lists sorted inside their sections,
// every pin keeping its offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "HGraph/hgWDims.h"
#include "hgWDims_testutil.h"

using hgtest::rx;
using hgwdtest::expectPinTablesPaired;
using hgwdtest::openGraph;

namespace {

// As the tests below show, 0 keeps the order of attachment and 1 sorts by index, while the other
// values tried end the program. The node method orders the nodes within each net, and the edge
// method orders the nets of each node.
HGraphParameters sortBy(unsigned nodeMethod, unsigned edgeMethod) {
  HGraphParameters p;
  p.nodeSortMethod = nodeMethod;
  p.edgeSortMethod = edgeMethod;
  return p;
}

// Pin (node n, edge e) carries the offset (n, e): any pin that reaches the
// wrong entry shows.
HGWDimsPin tagged(unsigned n, unsigned e) {
  // The small indices used here are exact as floats, so the tests can compare them with ==.
  HGWDimsPin p;
  p.nodeIdx = n;
  p.edgeIdx = e;
  p.pin = PinPoint{float(n), float(e), 0, 0};
  return p;
}

// The sections are [0, s1), [s1, s2) and [s2, end), so s2 is a position and not a length, and s1
// <= s2 <= size must hold. Each is checked by itself because order may break at a boundary: 3, 7 |
// 1 passes with s1 = s2 = 2.
template <class List>
bool sortedInSections(const List& list, unsigned s1, unsigned s2) {
  auto byIndex = [](auto* a, auto* b) { return a->getIndex() < b->getIndex(); };
  return std::is_sorted(list.begin(), list.begin() + s1, byIndex) &&
         std::is_sorted(list.begin() + s1, list.begin() + s2, byIndex) &&
         std::is_sorted(list.begin() + s2, list.end(), byIndex);
}

}  // namespace

TEST(HGWDimsSort, SourcesSortedSinkStaysBehind) {
  // Only the node sort is on. Sorting the whole list would give 1, 3, 7, but the sink has to stay
  // behind the sources, so 3, 7, 1 is expected.
  auto hg = openGraph(8, 0, {}, {}, sortBy(1, 0));
  hg->addEdge(1.0);
  hg->_srcPinQueue.push_back(tagged(7, 0));
  hg->_srcPinQueue.push_back(tagged(3, 0));
  hg->_snkPinQueue.push_back(tagged(1, 0));
  // Pins wait in the queues until this call builds the lists, so each of them has to be queued
  // beforehand.
  hg->finalize();
  auto nodes = hg->getEdgeByIdx(0).nodes();
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0]->getIndex(), 3u);
  EXPECT_EQ(nodes[1]->getIndex(), 7u);
  EXPECT_EQ(nodes[2]->getIndex(), 1u);
  EXPECT_EQ(hg->nodesOnEdgePinPoint(0, 0).x, 3.0f);
  EXPECT_EQ(hg->nodesOnEdgePinPoint(1, 0).x, 7.0f);
  expectPinTablesPaired(*hg);
}

TEST(HGWDimsSort, NoSortKeepsTheOrderOfAttachment) {
  auto hg = openGraph(4, 0, {}, {}, sortBy(0, 0));
  hg->addEdge(1.0);
  hg->addEdge(1.0);
  // Node 3 meets net 1 before net 0, and net 0 receives its nodes in the order 3, 2, 0. Both
  // orders are the reverse of sorted, so an unwanted sort would show.
  hg->_srcSnkPinQueue.push_back(tagged(3, 1));
  hg->_srcSnkPinQueue.push_back(tagged(3, 0));
  hg->_srcSnkPinQueue.push_back(tagged(2, 0));
  hg->_srcSnkPinQueue.push_back(tagged(0, 0));
  hg->finalize();
  EXPECT_EQ(hg->getEdgeByIdx(0).nodes()[0]->getIndex(), 3u);
  EXPECT_EQ(hg->getNodeByIdx(3).edges()[0]->getIndex(), 1u);
  // Entries run net by net: 3, 2, 0 of net 0, then 3 of net 1. Each value is the pin's place in
  // the queue plus 4. The first pin queued, node 3 on net 1, is therefore the last entry, with
  // value 4.
  EXPECT_EQ(hg->_noePinIdx, (std::vector<unsigned>{5, 6, 7, 4}));

  // sortAsDB sorts the nets of every node and stays on "by index".
  hg->sortAsDB();
  EXPECT_EQ(hg->getParameters().edgeSortMethod, 1u);
  EXPECT_EQ(hg->getNodeByIdx(3).edges()[0]->getIndex(), 0u);
  // Before the sort, entry 0 of node 3 carried the tag of net 1. The offsets must have been
  // swapped together with the nets.
  EXPECT_EQ(hg->edgesOnNodePinPoint(0, 3).y, 0.0f);
  EXPECT_EQ(hg->edgesOnNodePinPoint(1, 3).y, 1.0f);
  EXPECT_EQ(hg->getEdgeByIdx(0).nodes()[0]->getIndex(), 3u);  // nodes of nets untouched
  expectPinTablesPaired(*hg);
}

TEST(HGWDimsSort, RandomGraphsKeepEveryPinOnItsEntry) {
  // The fixed seed makes a failing trial repeatable.
  std::mt19937 rng(11);
  for (int trial = 0; trial < 30; ++trial) {
    const unsigned n = 2 + rng() % 30, m = 1 + rng() % 40;
    auto hg = openGraph(n, 0, {}, {}, sortBy(1, 1));
    for (unsigned e = 0; e < m; ++e) {
      hg->addEdge(1.0);
      std::vector<unsigned> nodes(n);
      for (unsigned i = 0; i < n; ++i) nodes[i] = i;
      std::shuffle(nodes.begin(), nodes.end(), rng);
      // Taking the first d nodes of a shuffled list puts a node on a net at most once, so every
      // tag is unique. The degree is between 1 and min(n, 8).
      const unsigned d = 1 + rng() % std::min(n, 8u);
      for (unsigned k = 0; k < d; ++k) {
        // A third of the pins become sources, and the rest are split evenly between the other two
        // queues. This must be a reference, or the push would go to a copy.
        auto& q = rng() % 3 == 0 ? hg->_srcPinQueue
                  : rng() % 2    ? hg->_snkPinQueue
                                 : hg->_srcSnkPinQueue;
        q.push_back(tagged(nodes[k], e));
      }
    }
    hg->finalize();
    expectPinTablesPaired(*hg);
    for (unsigned e = 0; e < m; ++e) {
      const HGFEdge& edge = hg->getEdgeByIdx(e);
      // The second bound is cumulative, sources plus source-sinks, as sortedInSections expects.
      EXPECT_TRUE(sortedInSections(edge.nodes(), edge.getNumSrcs(),
                                   edge.getNumSrcs() + edge.getNumSrcSnks()));
      for (unsigned k = 0; k < edge.getDegree(); ++k) {
        EXPECT_EQ(hg->nodesOnEdgePinPoint(k, e).x, float(edge.nodes()[k]->getIndex()));
        EXPECT_EQ(hg->nodesOnEdgePinPoint(k, e).y, float(e));
      }
    }
    // The same checks from the node's side, whose lists are ordered separately. A node that got no
    // pins has empty lists and passes.
    for (unsigned v = 0; v < n; ++v) {
      const HGFNode& node = hg->getNodeByIdx(v);
      EXPECT_TRUE(sortedInSections(node.edges(), node.getNumSrcEdges(),
                                   node.getNumSrcEdges() + node.getNumSrcSnkEdges()));
      for (unsigned k = 0; k < node.getDegree(); ++k) {
        EXPECT_EQ(hg->edgesOnNodePinPoint(k, v).x, float(v));
        EXPECT_EQ(hg->edgesOnNodePinPoint(k, v).y, float(node.edges()[k]->getIndex()));
      }
    }
  }
}

TEST(HGWDimsSort, DegreeSortsAreRefused) {
  struct Case {
    // Each case leaves the other method at 0, so the message can come only from the one under
    // test.
    unsigned node, edge;
    const char* message;
  } cases[] = {
      {2, 0, "all node sorts but index are disabled"},
      {3, 0, "all node sorts but index are disabled"},
      {7, 0, "unknown nodeSortMethod value in Parameters"},
      {0, 2, "SORT_EDGES_BY_ASCENDING_DEGREE is disabled"},
      {0, 3, "SORT_EDGES_BY_DESCENTING_DEGREE is disabled"},
      {0, 9, "unknown edgeSortMethod value in Parameters"},
  };
  // The graph is built inside the death statement, so a refusal counts whether it comes on opening
  // or in finalize. Each case ends only its child process, and the loop goes on.
  for (const Case& c : cases)
    EXPECT_DEATH(
        {
          auto hg = openGraph(2, 0, {}, {}, sortBy(c.node, c.edge));
          hg->finalize();
        },
        rx(c.message));
}
