/*
 * Exercises the life of an HGraphFixed: nets and pins are added, finalize() sorts the pins into
 * sections and applies the net size threshold, and the finished graph is queried, copied or
 * stripped of its names. Names matter even where they are not the subject, since destroying a
 * graph that has nodes but no matching names aborts; tests therefore either name the nodes or call
 * dropNames() at the end. Misuse is checked with death tests, which run in a child process. A
 * randomized test at the end compares finalize() with a plain list of pins.
 */
#include "HGraph/hgFixed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "hgTestFiles.h"

namespace {

using hgtest::captureStdout;
using hgtest::rx;

using hgtest::indices;

// A graph without names, so that it may be destroyed.
void dropNames(HGraphFixed& g) {
  // The maps go before the names, because clearNames() aborts while the maps exist. Once both are
  // gone, the destructor no longer demands one name per node.
  g.clearNameMaps();
  g.clearNames();
}

// Gives node i the name "n" followed by i, writing straight into the name list. One name per node
// is what the destructor checks for.
void nameNodes(HGraphFixed& g) {
  auto& names = g.getNodeNames();
  names.clear();
  for (unsigned i = 0; i < g.getNumNodes(); ++i) names.push_back("n" + std::to_string(i));
}

using V = std::vector<unsigned>;

// Reaches the members that only readers and derived graphs set.
struct TestGraph : HGraphFixed {
  using HGraphFixed::HGraphFixed;
  // The first t nodes count as terminals, so this changes which weights get zeroed and which names
  // are made up.
  void setTerminals(unsigned t) { _numTerminals = t; }
  HGraphParameters& params() { return _param; }
};

// Pins are added in mixed order. The sections must come out as source, source-sink, sink, and
// inside a section the order of adding holds: node 3 was added as a source before node 1, so the
// sources read 3, 1.
TEST(HGraphFixed, SectionsFollowSourceSrcSnkSinkWhateverTheAddOrder) {
  HGraphFixed g(6, 1);
  HGFEdge& e = g.addEdge(2.0);
  g.addSnk(g.getNodeByIdx(5), e);
  g.addSrcSnk(g.getNodeByIdx(4), e);
  g.addSrc(g.getNodeByIdx(3), e);
  g.addSnk(g.getNodeByIdx(0), e);
  g.addSrc(g.getNodeByIdx(1), e);
  g.addSrcSnk(g.getNodeByIdx(2), e);
  g.finalize();
  EXPECT_EQ(indices(e.srcs()), (V{3, 1}));
  EXPECT_EQ(indices(e.srcSnks()), (V{4, 2}));
  EXPECT_EQ(indices(e.snks()), (V{5, 0}));
  EXPECT_EQ(indices(e.nodes()), (V{3, 1, 4, 2, 5, 0}));
  EXPECT_EQ(g.getNumPins(), 6u);
  EXPECT_TRUE(g.getNodeByIdx(3).isEdgeSrc(&e));
  EXPECT_TRUE(g.getNodeByIdx(5).isEdgeSnk(&e));
  EXPECT_TRUE(g.getNodeByIdx(4).isEdgeSrcSnk(&e));
  EXPECT_FALSE(g.getNodeByIdx(4).isEdgeSrc(&e));
  EXPECT_TRUE(e.isNodeSnk(&g.getNodeByIdx(0)));
  EXPECT_FALSE(e.isNodeSrc(&g.getNodeByIdx(0)));
  EXPECT_EQ(e.getWeight(), 2.0);
  dropNames(g);
}

// The maxima have to be 0 and not an unset value when there is no net to take them from.
TEST(HGraphFixed, NoEdgesGivesNoPinsAndZeroMaxEdgeDegree) {
  HGraphFixed g(3, 1);
  g.finalize();
  EXPECT_EQ(g.getNumPins(), 0u);
  EXPECT_EQ(g.getMaxEdgeDegree(), 0u);
  EXPECT_EQ(g.getMaxNodeDegree(), 0u);
  dropNames(g);
}

// Edges with 2, 4, 3, 5 pins; names net0..net3.
HGraphFixed* fourNets(const HGraphParameters& p) {
  // The caller owns the returned graph and still has to finalize it. Net j weighs 1 + j and
  // connects nodes 0 to sizes[j] - 1, so node 0 is on every net and the weight tells which net
  // survived a renumbering.
  auto* g = new HGraphFixed(6, 1, p);
  const unsigned sizes[] = {2, 4, 3, 5};
  for (unsigned j = 0; j < 4; ++j) {
    HGFEdge& e = g->addEdge(1.0 + j);
    for (unsigned k = 0; k < sizes[j]; ++k) g->addSrcSnk(g->getNodeByIdx(k), e);
    g->setNetNameManual(j, "net" + std::to_string(j));
  }
  nameNodes(*g);
  return g;
}

// With a threshold of 3 the nets of 4 and 5 pins go, while the net of exactly 3 pins stays. The
// old net 2 moves to index 1 and keeps its name and its weight 3.0; 2 + 3 = 5 pins remain, and
// node 0 is left on two nets.
TEST(HGraphFixed, RemovalDropsBigNetsRenumbersAndReports) {
  HGraphParameters p;
  p.removeBigNets = true;
  p.netThreshold = 3;
  std::unique_ptr<HGraphFixed> g(fourNets(p));
  // Names were entered into the map before thresholding.
  g->getNetNames();
  const std::string out = captureStdout([&] { g->finalize(); });
  EXPECT_EQ(out, "Thresholding 2 Net(s) away.\n");
  ASSERT_EQ(g->getNumEdges(), 2u);
  EXPECT_EQ(g->getNetNameByIndex(0), "net0");
  EXPECT_EQ(g->getNetNameByIndex(1), "net2");
  EXPECT_EQ(g->getEdgeByIdx(1).getWeight(), 3.0);
  EXPECT_EQ(g->getEdgeByIdx(1).getIndex(), 1u);
  EXPECT_EQ(g->getNumPins(), 5u);
  EXPECT_EQ(g->getNodeByIdx(0).getDegree(), 2u);
  EXPECT_TRUE(g->isConsistent());
}

// The report depends on removal being switched on, not on a net being dropped.
TEST(HGraphFixed, RemovalWithNothingToDropStillReports) {
  HGraphParameters p;
  p.removeBigNets = true;
  p.netThreshold = 10;
  std::unique_ptr<HGraphFixed> g(fourNets(p));
  EXPECT_EQ(captureStdout([&] { g->finalize(); }), "Thresholding 0 Net(s) away.\n");
  EXPECT_EQ(g->getNumEdges(), 4u);
}

// Without removal the nets above the threshold stay in place with no pins. Indices and names
// therefore do not shift, net3 is still net 3, and only the 2 + 3 pins of the small nets are
// counted. Nothing is printed.
TEST(HGraphFixed, ThresholdWithoutRemovalStripsPins) {
  HGraphParameters p;
  p.netThreshold = 3;
  std::unique_ptr<HGraphFixed> g(fourNets(p));
  EXPECT_EQ(captureStdout([&] { g->finalize(); }), "");
  ASSERT_EQ(g->getNumEdges(), 4u);
  EXPECT_EQ(g->getEdgeByIdx(1).getDegree(), 0u);
  EXPECT_EQ(g->getEdgeByIdx(3).getDegree(), 0u);
  EXPECT_EQ(g->getEdgeByIdx(2).getDegree(), 3u);
  EXPECT_EQ(g->getNetNameByIndex(3), "net3");
  EXPECT_EQ(g->getNumPins(), 5u);
  EXPECT_TRUE(g->isConsistent());
}

TEST(HGraphFixedDeath, SecondFinalizeAborts) {
  EXPECT_DEATH(
      {
        HGraphFixed g(2, 1);
        g.finalize();
        g.finalize();
      },
      rx("cannot run finalize twice"));
}

// The inner braces end the graph's life inside the death test statement, so it is the destructor
// that aborts: two nodes, no names, and the names were never cleared.
TEST(HGraphFixedDeath, DestroyingUnnamedIncrementalGraphAborts) {
  EXPECT_DEATH({ HGraphFixed g(2, 1); },
               rx("In ~HGraphFixed(): _nodes.size()==2 but _nodeNames.size()==0") + ".*" +
                   rx(" Size mismatch "));
}

// A derived graph whose construction runs out of memory at some stage; the
// graph built so far is unwound with the exception.
struct GraphOutOfMemory : HGraphFixed {
  // How far the names have got when memory runs out: none at all, one name for three nodes, or all
  // node names but a net without one.
  enum Stage { NoNames, SomeNodeNames, EdgeWithoutName };
  // The base part is complete before this body runs, so the throw below makes C++ call
  // ~HGraphFixed() on a graph whose names do not match its nodes or nets.
  explicit GraphOutOfMemory(Stage stage) : HGraphFixed(3, 1) {
    if (stage != NoNames) {
      _nodeNames.push_back("a");
      _nodeNameMap.assign("a", 0);
    }
    if (stage == EdgeWithoutName) {
      _nodeNames.assign({"a", "b", "c"});
      addEdge(1.0);
    }
    throw std::bad_alloc();
  }
};

TEST(HGraphFixedDeath, GraphUnwoundByOutOfMemoryIsDestroyedQuietly) {
  for (GraphOutOfMemory::Stage stage : {GraphOutOfMemory::NoNames, GraphOutOfMemory::SomeNodeNames,
                                        GraphOutOfMemory::EdgeWithoutName}) {
    SCOPED_TRACE(stage);
    // Exit code 0 is reached only through the catch block, that is, after the destructor has
    // finished during unwinding. An abort in the destructor ends the child by a signal, and a
    // constructor that fails to throw leads to exit code 2; both fail the test.
    EXPECT_EXIT(
        {
          try {
            GraphOutOfMemory g(stage);
          } catch (const std::bad_alloc&) {
            std::exit(0);
          }
          std::exit(2);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// The pin's node comes from a graph of five nodes and has index 4, while g has only nodes 0 and 1.
TEST(HGraphFixedDeath, PendingPinOutOfRangeIsReported) {
  EXPECT_DEATH(
      {
        HGraphFixed g(2, 1);
        HGraphFixed other(5, 1);
        HGFEdge& e = g.addEdge(1.0);
        g.addSrc(other.getNodeByIdx(4), e);
        g.finalize();
      },
      rx("pending pin (node 4, edge 0) out of range"));
}

// Two calls to zero the weights need two calls to bring them back, so after the first
// reinstatement node 0 still weighs 0. Nodes 2 and 3 are not terminals and keep their weights
// throughout. The third reinstatement has nothing left to undo and must not overwrite the 5.0 set
// in between with the old 10.0.
TEST(HGraphFixed, TermWeightZeroingNests) {
  TestGraph g(4, 1);
  for (unsigned i = 0; i < 4; ++i) g.setWeight(i, 10.0 + i);
  g.setTerminals(2);
  g.temporarilyZeroOutTermWeights();
  g.temporarilyZeroOutTermWeights();
  EXPECT_EQ(g.getWeight(0), 0.0);
  EXPECT_EQ(g.getWeight(1), 0.0);
  EXPECT_EQ(g.getWeight(2), 12.0);
  g.reinstateTermWeights();
  EXPECT_EQ(g.getWeight(0), 0.0);
  g.reinstateTermWeights();
  EXPECT_EQ(g.getWeight(0), 10.0);
  EXPECT_EQ(g.getWeight(1), 11.0);
  g.setWeight(0, 5.0);
  g.reinstateTermWeights();
  EXPECT_EQ(g.getWeight(0), 5.0);
  dropNames(g);
}

// Nets a and b share node 1, which joins nodes 0, 1 and 2. Nodes 3 and 4 have no net and count as
// one component each, giving 3.
TEST(HGraphFixed, ConnectedComponents) {
  HGraphFixed g(5, 1);
  HGFEdge& a = g.addEdge(1.0);
  g.addSrc(g.getNodeByIdx(0), a);
  g.addSnk(g.getNodeByIdx(1), a);
  HGFEdge& b = g.addEdge(1.0);
  g.addSrc(g.getNodeByIdx(1), b);
  g.addSnk(g.getNodeByIdx(2), b);
  g.finalize();
  EXPECT_EQ(HGAlgo::connectedComponents(g), 3u);
  dropNames(g);
}

// The pins of net j lie in pins[starts[j]] up to, but not including, pins[starts[j + 1]]. Net 1
// covers positions 2 to 4, which hold nodes 1, 2 and 3, all attached as sources. With a null
// pointer for the node weights each node weighs 1.0. The graph has no names from the start, so it
// needs no dropNames().
TEST(HGraphFixed, ArrayConstructor) {
  const int starts[] = {0, 2, 5};
  const int pins[] = {0, 1, 1, 2, 3};
  const double ew[] = {1.5, 2.5};
  HGraphFixed g(starts, pins, ew, nullptr, 4, 5, 2, false);
  ASSERT_EQ(g.getNumEdges(), 2u);
  EXPECT_EQ(indices(g.getEdgeByIdx(1).srcs()), (V{1, 2, 3}));
  EXPECT_EQ(g.getEdgeByIdx(1).getWeight(), 2.5);
  EXPECT_EQ(g.getWeight(3), 1.0);
  EXPECT_FALSE(g.namesExist());
  EXPECT_EQ(g.getNodeByIdx(0).getName(), "a0");
  EXPECT_EQ(g.getNumPins(), 5u);
}

// Lists are compared by index, since the nodes and nets of the copy are objects of its own. Net 1
// was never named and must stay empty in the copy, and the weight 7.0 sits in the second weight
// slot of node 2.
TEST(HGraphFixed, CopyKeepsNetsSectionsNamesWeights) {
  HGraphFixed g(4, 2);
  nameNodes(g);
  HGFEdge& a = g.addEdge(3.5);
  g.addSnk(g.getNodeByIdx(0), a);
  g.addSrc(g.getNodeByIdx(3), a);
  g.addSrcSnk(g.getNodeByIdx(1), a);
  HGFEdge& b = g.addEdge(1.0);
  g.addSrc(g.getNodeByIdx(2), b);
  g.addSrc(g.getNodeByIdx(1), b);
  g.setNetNameManual(0, "A");
  g.setWeight(2, 7.0, 1);
  g.finalize();

  HGraphFixed c(g);
  ASSERT_EQ(c.getNumEdges(), 2u);
  for (unsigned j = 0; j < 2; ++j) {
    EXPECT_EQ(indices(c.getEdgeByIdx(j).srcs()), indices(g.getEdgeByIdx(j).srcs()));
    EXPECT_EQ(indices(c.getEdgeByIdx(j).snks()), indices(g.getEdgeByIdx(j).snks()));
    EXPECT_EQ(indices(c.getEdgeByIdx(j).srcSnks()), indices(g.getEdgeByIdx(j).srcSnks()));
    EXPECT_EQ(c.getEdgeByIdx(j).getWeight(), g.getEdgeByIdx(j).getWeight());
  }
  EXPECT_EQ(c.getNetNameByIndex(0), "A");
  EXPECT_EQ(c.getNetNameByIndex(1), "");
  EXPECT_EQ(c.getNodeByIdx(2).getName(), "n2");
  EXPECT_EQ(c.getWeight(2, 1), 7.0);
  // The lookup by name must lead to the copy's own node, hence the comparison of addresses.
  EXPECT_EQ(&c.getNodeByName("n3"), &c.getNodeByIdx(3));
  EXPECT_TRUE(c.isConsistent());
}

// The copy takes over the nameless state as well, so it answers with made-up names and can be
// destroyed without dropNames().
TEST(HGraphFixed, CopyOfNamelessGraphAnswersMadeUpNames) {
  HGraphFixed g(3, 1);
  HGFEdge& a = g.addEdge(1.0);
  g.addSrc(g.getNodeByIdx(0), a);
  g.addSnk(g.getNodeByIdx(2), a);
  g.finalize();
  dropNames(g);
  HGraphFixed c(g);
  EXPECT_EQ(c.getNodeByIdx(1).getName(), "a1");
  EXPECT_EQ(c.getNetNameByIndex(0), "N0");
}

// The parameters are changed only after g is finalized, so g keeps both nets. The copy applies the
// threshold of 3 while it is built, drops the net of 5 pins and reports it.
TEST(HGraphFixed, CopyWithRemovalThresholdsAgain) {
  TestGraph g(6, 1);
  nameNodes(g);
  for (unsigned d : {2u, 5u}) {
    HGFEdge& e = g.addEdge(1.0);
    for (unsigned k = 0; k < d; ++k) g.addSrc(g.getNodeByIdx(k), e);
  }
  g.finalize();
  g.params().removeBigNets = true;
  g.params().netThreshold = 3;
  std::unique_ptr<HGraphFixed> c;
  EXPECT_EQ(captureStdout([&] { c.reset(new HGraphFixed(g)); }), "Thresholding 1 Net(s) away.\n");
  EXPECT_EQ(c->getNumEdges(), 1u);
}

// ----------------------------------------------------------------- names

TEST(HGraphFixedNames, MadeUpNames) {
  // Terminals are counted from 1 and the other nodes from 0: with two terminals, node 1 is p2 and
  // node 2 is a0. Nets use their plain index.
  TestGraph g(5, 1);
  g.setTerminals(2);
  for (unsigned j = 0; j < 8; ++j) g.addEdge(1.0);
  g.finalize();
  dropNames(g);
  std::vector<std::string> names;
  for (const HGFNode* n : g.nodes()) names.push_back(n->getName());
  EXPECT_EQ(names, (std::vector<std::string>{"p1", "p2", "a0", "a1", "a2"}));
  EXPECT_EQ(g.getNetNameByIndex(7), "N7");
}

// As long as names exist, a net without one answers with an empty string and not with a made-up
// name such as N4.
TEST(HGraphFixedNames, UnnamedNetGivesEmptyName) {
  HGraphFixed g(2, 1);
  nameNodes(g);
  for (unsigned j = 0; j < 5; ++j) g.addEdge(1.0);
  g.setNetNameManual(1, "x");
  g.finalize();
  EXPECT_EQ(g.getNetNameByIndex(4), "");
  EXPECT_EQ(g.getNetNameByIndex(1), "x");
}

// Naming net 5 when the list has three entries fills slots 3 and 4 with empty strings. The name
// goes into the list only, so a lookup by name does not find it.
TEST(HGraphFixedNames, SetNetNameManualBeyondTheEnd) {
  HGraphFixed g(2, 1);
  nameNodes(g);
  g.getNetNames() = {"a", "b", "c"};
  g.setNetNameManual(5, "f");
  EXPECT_EQ(g.getNetNames(), (std::vector<std::string>{"a", "b", "c", "", "", "f"}));
  EXPECT_FALSE(g.haveSuchNet("f"));
  dropNames(g);
}

// The two steps of clearing are walked through in order. Without the maps, lookups by name abort
// but names by index still work; without the names, node 1 answers a1 and asking for either list
// aborts. Each expected death happens in a child process, so g itself is unchanged and the test
// can go on with it.
TEST(HGraphFixedNames, ClearingOrderAndLookupsAfterwards) {
  HGraphFixed g(2, 1);
  nameNodes(g);
  g.finalize();
  EXPECT_DEATH(g.clearNames(), rx("Can't get rid of names until maps are gone"));
  g.clearNameMaps();
  EXPECT_DEATH(g.haveSuchNode("n0"),
               rx("Name maps no longer exist. Check when clearNameMaps() was called."));
  EXPECT_EQ(g.getNodeByIdx(1).getName(), "n1");
  g.clearNames();
  EXPECT_EQ(g.getNodeByIdx(1).getName(), "a1");
  EXPECT_DEATH(g.getNodeNames(), rx("Names are gone, check if clearNames called"));
  EXPECT_DEATH(g.getNetNames(), rx("Names are gone, check if clearNames called"));
}

TEST(HGraphFixedNames, LookupByNameAndUnknownName) {
  // Names entered the way the readers enter them.
  hgtest::ScratchDir dir;
  hgtest::writeText(dir / "t.nodes", "X nodes 1.0\nNumNodes : 3\nNumTerminals : 0\nx\nv\nu\n");
  hgtest::writeText(dir / "t.nets", "X nets 1.0\nNumPins : 2\nNetDegree : 2 n1\nu O\nv I\n");
  std::unique_ptr<HGraphFixed> g;
  captureStdout(
      [&] { g.reset(new HGraphFixed((dir / "t.nodes").c_str(), (dir / "t.nets").c_str())); });
  // Indices follow the order of the nodes file, x, v, u, and not the alphabet or the order of the
  // pins.
  EXPECT_EQ(g->getNodeByName("u").getIndex(), 2u);
  EXPECT_EQ(g->getNetByName("n1").getIndex(), 0u);
  EXPECT_TRUE(g->haveSuchNode("v"));
  EXPECT_FALSE(g->haveSuchNode("w"));
  EXPECT_DEATH(g->getNodeByName("w"), rx("no such node: w"));
  EXPECT_DEATH(g->getNetByName("n2"), rx("no such net: n2"));
}

// ----------------------------------------------------------------- property

// Random graphs built pin by pin, checked against the pin list itself.
TEST(HGraphFixedProperty, FinalizeMatchesPinListUnderThresholds) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 60; ++round) {
    const unsigned n = 1 + rng() % 30, m = rng() % 25;
    HGraphParameters p;
    // Two rounds in three set a threshold from 1 to 6, the others keep the default. Even rounds
    // remove big nets and odd rounds only strip their pins, so both ways are met with and without
    // a set threshold.
    if (round % 3 != 0) p.netThreshold = 1 + rng() % 6;
    p.removeBigNets = round % 2 == 0;
    HGraphFixed g(n, 1, p);
    struct Pin {
      unsigned node, edge, rel;
    };
    std::vector<Pin> pins;
    std::vector<unsigned> counts(m, 0);
    for (unsigned j = 0; j < m; ++j) g.addEdge(1.0 + j);
    const unsigned numPins = rng() % 80;
    // The check on m also keeps rng() % m from dividing by zero when a round has no nets. A node
    // may be drawn for the same net more than once; each draw is a pin of its own.
    for (unsigned k = 0; k < numPins && m > 0; ++k) {
      Pin pin{unsigned(rng() % n), unsigned(rng() % m), unsigned(1 + rng() % 3)};
      pins.push_back(pin);
      ++counts[pin.edge];
      HGFNode& v = g.getNodeByIdx(pin.node);
      HGFEdge& e = g.getEdgeByIdx(pin.edge);
      if (pin.rel == RelSrc)
        g.addSrc(v, e);
      else if (pin.rel == RelSnk)
        g.addSnk(v, e);
      else
        g.addSrcSnk(v, e);
    }
    // Named before finalize() and never cleared, so that the graph can be destroyed at the end of
    // the round.
    nameNodes(g);
    captureStdout([&] { g.finalize(); });

    // Expected new indices.
    std::vector<unsigned> newIdx(m, UINT_MAX);
    // UINT_MAX marks a removed net. Pin counts 2, 7, 3 with a threshold of 4 give new indices 0,
    // UINT_MAX, 1 with removal and 0, 1, 2 without it.
    unsigned next = 0;
    for (unsigned j = 0; j < m; ++j)
      if (!p.removeBigNets || counts[j] <= p.netThreshold) newIdx[j] = next++;
    ASSERT_EQ(g.getNumEdges(), next);
    // Expected lists: per edge and per node, sections in order src, srcsnk, snk.
    std::vector<std::vector<unsigned>> edgeList(next), nodeList(n);
    std::vector<std::vector<unsigned>> edgeSec(next, std::vector<unsigned>(3, 0)),
        nodeSec(n, std::vector<unsigned>(3, 0));
    unsigned attached = 0;
    // The outer loop runs over the sections and the inner one over the pins in the order they were
    // added, which yields the very order finalize() must produce on the net side and on the node
    // side.
    for (unsigned rel : {unsigned(RelSrc), unsigned(RelSrcSnk), unsigned(RelSnk)}) {
      const unsigned sec = rel == RelSrc ? 0 : rel == RelSrcSnk ? 1 : 2;
      for (const Pin& pin : pins) {
        // The last condition is for rounds without removal: a big net then has a new index, but
        // its pins must be gone.
        if (pin.rel != rel || newIdx[pin.edge] == UINT_MAX || counts[pin.edge] > p.netThreshold)
          continue;
        edgeList[newIdx[pin.edge]].push_back(pin.node);
        nodeList[pin.node].push_back(newIdx[pin.edge]);
        ++edgeSec[newIdx[pin.edge]][sec];
        ++nodeSec[pin.node][sec];
        ++attached;
      }
    }
    EXPECT_EQ(g.getNumPins(), attached);
    for (unsigned j = 0; j < next; ++j) {
      const HGFEdge& e = g.getEdgeByIdx(j);
      EXPECT_EQ(e.getIndex(), j);
      EXPECT_EQ(indices(e.nodes()), edgeList[j]);
      EXPECT_EQ(e.getNumSrcs(), edgeSec[j][0]);
      EXPECT_EQ(e.getNumSrcSnks(), edgeSec[j][1]);
      EXPECT_EQ(e.getNumSnks(), edgeSec[j][2]);
    }
    for (unsigned i = 0; i < n; ++i) {
      const HGFNode& v = g.getNodeByIdx(i);
      EXPECT_EQ(indices(v.edges()), nodeList[i]);
      EXPECT_EQ(v.getNumSrcEdges(), nodeSec[i][0]);
      EXPECT_EQ(v.getNumSrcSnkEdges(), nodeSec[i][1]);
      EXPECT_EQ(v.getNumSnkEdges(), nodeSec[i][2]);
    }
    EXPECT_TRUE(g.isConsistent());
    EXPECT_EQ(g.getNetNames().size(), g.getNumEdges());
  }
}

}  // namespace
