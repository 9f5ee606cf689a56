/*
 * Builds sub-graphs from chosen nodes, terminals and nets of a small parent graph and checks the
 * result against the parent. Each test makes a fresh Parent and passes pointers to its nodes and
 * nets to the SubHGraph constructor, which numbers them anew. The checks then follow the index
 * maps in both directions, from parent index to sub-graph index and back, and look at pins and
 * weights under the new numbers. The remaining tests cover the printed map, replacing the maps by
 * identities, and the abort on a net that reaches outside the given nodes.
 */
#include "HGraph/subHGraph.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hgTestFiles.h"

namespace {

using V = std::vector<unsigned>;

using hgtest::indices;

// A parent of 12 nodes with weights 10+i: net 0 on 9 (source), 7 (sink),
// 3 (source-sink); net 1 on 7 alone; net 2 on 7, 3, 11 (outside); net 3 on
// 3 and 7.
struct Parent {
  std::unique_ptr<HGraphFixed> g;
  Parent() : g(new HGraphFixed(12, 1)) {
    // Each node has a different weight, so a weight found in a sub-graph tells which parent node
    // it came from: 17 can only be node 7.
    for (unsigned i = 0; i < 12; ++i) g->setWeight(i, 10.0 + i);
    HGFEdge& a = g->addEdge(2.0);
    // The pins are added as sink, source-sink, source, so the tests don't depend on sources being
    // added first.
    g->addSnk(node(7), a);
    g->addSrcSnk(node(3), a);
    g->addSrc(node(9), a);
    HGFEdge& b = g->addEdge(1.0);
    g->addSrc(node(7), b);
    HGFEdge& c = g->addEdge(1.0);
    g->addSrc(node(7), c);
    g->addSnk(node(3), c);
    g->addSnk(node(11), c);
    HGFEdge& d = g->addEdge(4.0);
    g->addSrc(node(3), d);
    g->addSnk(node(7), d);
    g->finalize();
    g->clearNameMaps();
    g->clearNames();
  }
  HGFNode& node(unsigned i) { return g->getNodeByIdx(i); }
  const HGFEdge* edge(unsigned j) { return &g->getEdgeByIdx(j); }
};

TEST(SubHGraph, TerminalsFirstThenNodesWithTheParentsSections) {
  Parent p;
  // Node 11 of net 2 is outside: it is given as a terminal too.
  SubHGraph s({&p.node(7), &p.node(3)}, {&p.node(9), &p.node(11)}, {p.edge(0), p.edge(2)}, false,
              false, 0);
  EXPECT_EQ(s.getNumNodes(), 4u);
  EXPECT_EQ(s.getNumTerminals(), 2u);
  // Terminals are numbered first in the order given, then the nodes in theirs: 9 and 11 become 0
  // and 1, 7 and 3 become 2 and 3.
  EXPECT_EQ(s._nodeMap.at(9), 0u);
  EXPECT_EQ(s._nodeMap.at(11), 1u);
  EXPECT_EQ(s._nodeMap.at(7), 2u);
  EXPECT_EQ(s._nodeMap.at(3), 3u);
  EXPECT_EQ(s._nodeMapping[2], 7u);
  EXPECT_EQ(s._nodeMapping[0], 9u);
  ASSERT_EQ(s.getNumEdges(), 2u);
  const HGFEdge& e = s.getEdgeByIdx(0);
  // The pins carry sub-graph indices: source 9 is now 0, source-sink 3 stays 3 by chance, and sink
  // 7 is now 2.
  EXPECT_EQ(indices(e.srcs()), V{0});
  EXPECT_EQ(indices(e.srcSnks()), V{3});
  EXPECT_EQ(indices(e.snks()), V{2});
  EXPECT_EQ(e.getWeight(), 2.0);
  EXPECT_EQ(s._edgeMap.at(2), 1u);
  EXPECT_EQ((*s._edgeMapping)[1], 2u);
  // Index 0 is parent node 9 with weight 10 + 9, so with the flags off a terminal keeps its
  // weight.
  EXPECT_EQ(s.getWeight(0), 19.0);
  EXPECT_EQ(s.getWeight(2), 17.0);
  // Names of the sub-graph's own indices.
  EXPECT_EQ(s.getNodeByIdx(0).getName(), "p1");
  EXPECT_EQ(s.getNodeByIdx(1).getName(), "p2");
  EXPECT_EQ(s.getNodeByIdx(2).getName(), "a0");
  EXPECT_EQ(s.getNetNameByIndex(1), "N1");
  EXPECT_TRUE(s.isConsistent());
}

TEST(SubHGraph, NodesNineSevenThree) {
  Parent p;
  SubHGraph s({&p.node(7), &p.node(3)}, {&p.node(9)}, {p.edge(0)}, false, false, 0);
  // With one terminal instead of two, the other nodes move down by one: 7 becomes 1 and 3 becomes
  // 2.
  EXPECT_EQ(s._nodeMap.at(9), 0u);
  EXPECT_EQ(s._nodeMap.at(7), 1u);
  EXPECT_EQ(s._nodeMap.at(3), 2u);
  EXPECT_EQ(indices(s.getEdgeByIdx(0).srcs()), V{0});
  EXPECT_EQ(indices(s.getEdgeByIdx(0).snks()), V{1});
  EXPECT_EQ(indices(s.getEdgeByIdx(0).srcSnks()), V{2});
}

TEST(SubHGraph, ZeroTermWeightsSkipSinglePinNetsAndSizeLimit) {
  Parent p;
  // With a limit of 3, nets of three pins are already dropped and the two-pin net 3 stays. The
  // limit 0 in the other tests drops no net for its size.
  SubHGraph s({&p.node(7), &p.node(3)}, {&p.node(9), &p.node(11)},
              {p.edge(0), p.edge(1), p.edge(2), p.edge(3)}, true, true, 3);
  EXPECT_EQ(s.getWeight(0), 0.0);
  EXPECT_EQ(s.getWeight(1), 0.0);
  EXPECT_EQ(s.getWeight(3), 13.0);
  // Net 1 (one pin) and nets 0, 2 (3 pins) are left out; net 3 gets index 0.
  ASSERT_EQ(s.getNumEdges(), 1u);
  EXPECT_EQ(s._edgeMap.at(3), 0u);
  EXPECT_EQ(s.getEdgeByIdx(0).getWeight(), 4.0);
  // A net that is left out has no entry at all in the map, hence count instead of at.
  EXPECT_EQ(s._edgeMap.count(0), 0u);
}

TEST(SubHGraph, PrintNodeMap) {
  Parent p;
  std::vector<const HGFNode*> nodes;
  for (unsigned i = 0; i < 6; ++i) nodes.push_back(&p.node(i));
  SubHGraph s(nodes, {}, {}, false, false, 0);
  const std::string out = hgtest::captureStdout([&] { s.printNodeMap(); });
  EXPECT_EQ(out.rfind("\n*****************\nNode's HASH_MAP\n\n ", 0), 0u) << out;
  // Six entries: a line end and a blank before the first and the sixth.
  size_t breaks = 0;
  // The first match is the end of the heading itself, so a count of 2 means one more break within
  // the entries.
  for (size_t pos = out.find("\n\n "); pos != std::string::npos; pos = out.find("\n\n ", pos + 1))
    ++breaks;
  EXPECT_EQ(breaks, 2u) << out;
  EXPECT_NE(out.find("   5:   5\n"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 35), "*********************done printing\n");
}

TEST(SubHGraph, IdentityMappings) {
  Parent p;
  SubHGraph s({&p.node(7), &p.node(3)}, {&p.node(9)}, {p.edge(0), p.edge(3)}, false, false, 0);
  // Holding the old mapping keeps it alive, so a new one can't be placed at the same address and
  // the inequality below is meaningful.
  std::shared_ptr<Mapping> before = s._edgeMapping;
  s.createIdentityMappings();
  // Before the call the keys were the parent indices 9, 7 and 3, so 2 had no entry.
  EXPECT_EQ(s._nodeMap.at(2), 2u);
  EXPECT_EQ(s._nodeMapping[1], 1u);
  EXPECT_EQ(s._nodeMapping.getDestSize(), 2147483647u);
  EXPECT_EQ(s._edgeMap.at(1), 1u);
  ASSERT_TRUE(s._edgeMapping);
  EXPECT_NE(s._edgeMapping, before);
  EXPECT_EQ((*s._edgeMapping)[1], 1u);
  EXPECT_EQ(s._edgeMapping->getSourceSize(), 2u);
}

TEST(SubHGraphDeath, NetWithAnOutsideNode) {
  Parent p;
  // Net 2 also has a pin on node 11, which is in neither list here, so construction must abort
  // with a message naming both.
  EXPECT_DEATH(SubHGraph({&p.node(7), &p.node(3)}, {}, {p.edge(2)}, false, false, 0),
               "node 11 of net 2 is neither a node nor a terminal");
}

}  // namespace
