/*
 * Checks isConsistent(), which compares what the nodes say about their nets with what the nets say
 * about their nodes. The tests build a sound graph, damage one side through Damageable and expect
 * an abort that names the first node and net in disagreement. For random damage the expected
 * answer comes from Dense, a slow but simple full matrix of both views.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "HGraph/hgFixed.h"
#include "hgTestFiles.h"

namespace {

using hgtest::rx;

// A graph whose incidence lists the test may damage.
struct Damageable : HGraphFixed {
  using HGraphFixed::HGraphFixed;
  // Runs before the base destructor, which would otherwise abort over the missing node names. Maps
  // are cleared before names, as clearNames() requires.
  ~Damageable() override {
    if (mapsExist()) clearNameMaps();
    if (namesExist()) clearNames();
  }
  // Moves only the borders in the net's pin list: sources lie before srcSnks, source-sinks from
  // there to snks, sinks from snks to the end. The nodes' own lists are not touched, which is what
  // makes the two sides differ.
  void setEdgeSections(unsigned j, unsigned srcSnks, unsigned snks) {
    srcSnksBeginOf(*_edges[j]) = srcSnks;
    snksBeginOf(*_edges[j]) = snks;
  }
  void setNodeSections(unsigned i, unsigned srcSnks, unsigned snks) {
    srcSnksBeginOf(*_nodes[i]) = srcSnks;
    snksBeginOf(*_nodes[i]) = snks;
  }
  void replaceNodeOnEdge(unsigned j, unsigned k, unsigned i) {
    mutableNodes(*_edges[j])[k] = _nodes[i];
  }
};

TEST(HGraphIsConsistent, SinkOnOneSideSourceOnTheOther) {
  Damageable g(5, 1);
  HGFEdge& e = g.addEdge(1.0);
  g.addSrc(g.getNodeByIdx(3), e);
  g.addSnk(g.getNodeByIdx(1), e);
  g.finalize();
  EXPECT_TRUE(g.isConsistent());
  // Node 1 was a sink already and still agrees. Node 3 calls itself a source (1) while the net now
  // lists it as a sink (2).
  g.setEdgeSections(0, 0, 0);  // both nodes now sinks of the net
  EXPECT_DEATH(g.isConsistent(),
               rx("node: 3 edge: 0\n nodes traversal yields status: 1 edge traversal yields "
                  "status: 2\n") +
                   ".*" + rx("consistency check failed"));
}

// The relation of every node to every net from either side, the later
// section winning (sources, sinks, source-sinks), as full matrices.
struct Dense {
  // Rows are nodes and columns are nets; 0 means no pin, 1 source, 2 sink, 3 source-sink. A node
  // may be on a net several times, so the order of the loops below decides which relation stays.
  std::vector<std::vector<unsigned>> byNode, byNet;
  explicit Dense(const HGraphFixed& g)
      : byNode(g.getNumNodes(), std::vector<unsigned>(g.getNumEdges(), 0)),
        byNet(g.getNumNodes(), std::vector<unsigned>(g.getNumEdges(), 0)) {
    for (const HGFNode* v : g.nodes()) {
      for (const HGFEdge* e : v->srcEdges()) byNode[v->getIndex()][e->getIndex()] = 1;
      for (const HGFEdge* e : v->snkEdges()) byNode[v->getIndex()][e->getIndex()] = 2;
      for (const HGFEdge* e : v->srcSnkEdges()) byNode[v->getIndex()][e->getIndex()] = 3;
    }
    for (const HGFEdge* e : g.edges()) {
      for (const HGFNode* v : e->srcs()) byNet[v->getIndex()][e->getIndex()] = 1;
      for (const HGFNode* v : e->snks()) byNet[v->getIndex()][e->getIndex()] = 2;
      for (const HGFNode* v : e->srcSnks()) byNet[v->getIndex()][e->getIndex()] = 3;
    }
  }
};

// Random graphs with one random damage each: the sparse check reports the
// same first difference as the full matrices, or passes when there is none.
TEST(HGraphIsConsistentProperty, SameFirstDifferenceAsFullMatrices) {
  std::mt19937 rng(2024);
  unsigned failures = 0;
  for (int round = 0; round < 40; ++round) {
    const unsigned n = 2 + rng() % 12, m = 1 + rng() % 10;
    Damageable g(n, 1);
    for (unsigned j = 0; j < m; ++j) {
      HGFEdge& e = g.addEdge(1.0);
      const unsigned d = 1 + rng() % 5;
      for (unsigned k = 0; k < d; ++k) {
        HGFNode& v = g.getNodeByIdx(rng() % n);
        switch (rng() % 3) {
          case 0:
            g.addSrc(v, e);
            break;
          case 1:
            g.addSnk(v, e);
            break;
          default:
            g.addSrcSnk(v, e);
            break;
        }
      }
    }
    g.finalize();
    ASSERT_TRUE(g.isConsistent());

    const unsigned j = rng() % m;
    const unsigned deg = g.getEdgeByIdx(j).getDegree();
    switch (rng() % 3) {
      case 0: {
        // Keeps 0 <= a <= b <= deg, so the borders stay inside the list. With deg = 4 and a = 1, b
        // falls between 1 and 4.
        const unsigned a = rng() % (deg + 1), b = a + rng() % (deg - a + 1);
        g.setEdgeSections(j, a, b);
        break;
      }
      case 1: {
        const unsigned i = rng() % n, nd = g.getNodeByIdx(i).getDegree();
        const unsigned a = rng() % (nd + 1), b = a + rng() % (nd - a + 1);
        g.setNodeSections(i, a, b);
        break;
      }
      default: {
        // The check keeps the modulo from dividing by zero. Drawing the node that is already there
        // leaves the graph undamaged.
        if (deg > 0) g.replaceNodeOnEdge(j, rng() % deg, rng() % n);
      }
    }

    Dense d(g);
    bool found = false;
    // Goes through the nets of node 0, then those of node 1 and so on, and stops at the first
    // difference, because isConsistent() has to report that same pair.
    for (unsigned i = 0; i < n && !found; ++i)
      for (unsigned e = 0; e < m && !found; ++e) {
        if (d.byNode[i][e] != d.byNet[i][e]) {
          found = true;
          ++failures;
          EXPECT_DEATH(g.isConsistent(),
                       rx("node: " + std::to_string(i) + " edge: " + std::to_string(e) +
                          "\n nodes traversal yields status: " + std::to_string(d.byNode[i][e]) +
                          " edge traversal yields status: " + std::to_string(d.byNet[i][e]) + "\n"))
              << "round " << round;
        }
      }
    // Some damage changes nothing, for instance borders drawn where they already were, and then
    // the check has to pass.
    if (!found) {
      EXPECT_TRUE(g.isConsistent()) << "round " << round;
    }
  }
  // The damages must have been noticed most of the time.
  EXPECT_GT(failures, 10u);
}

}  // namespace
