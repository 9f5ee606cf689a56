/*
 * Checks how a net turns into two-pin segments: the Steiner and spanning tree builders, the
 * connectivity test, the bookkeeping of paths on edges, and the buildData and createSegments
 * stages. The tree tests work on bare points. The stage tests use the Grid fixture, where a test
 * first creates instances and nets and then calls build, which runs the stages in the order they
 * depend on each other. Pin coordinates are chosen so that the expected gcell can be worked out by
 * dividing by 100.
 */
#include <gtest/gtest.h>

#include <random>

#include "design.h"
#include "libkorvex/grRoute.h"
#include "libkorvex/grSteiner.h"

namespace {

using Pairs = std::vector<std::pair<grPoint, grPoint>>;

// Turns the tree's edges into plain point pairs, keeping their order and direction, so they can be
// compared with a literal list or handed to connectsAll.
std::vector<std::pair<grPoint, grPoint>> edgesOf(const grSteiner& s) {
  Pairs out;
  for (const GeomTreeEdge& e : s.edges) out.emplace_back(e.first, e.second);
  return out;
}

// A design of 10 x 10 gcells of 100, two routing layers of pitch 10.
struct Grid : Design {
  // The Design base is constructed before these members, which is why they can take the addresses
  // of its lib and top.
  norb::cellView cell{&lib, "BUF"};
  norb::term* a;
  grRoute r{&top};
  Grid() : Design({0, 0, 1000, 1000}) {
    layer(1, "M1", 0, 10);
    layer(2, "M2", 1, 10);
    a = cell.createTerm("A", norb::signalSig, 0);
    a->addPort({0, 0, 10, 20}, 1);  // port location (5, 10)
    r.tracksPerGcellX = r.tracksPerGcellY = 10;
  }
  // Places a cell with its origin at (x, y). The name comes from the current instance count, so it
  // is unique as long as instances are made through this helper.
  norb::inst* at(int32_t x, int32_t y, int32_t orient = norb::R0) {
    return top.createInst("u" + std::to_string(top.getInsts().size()), &cell, {x, y}, orient);
  }
  // Call it after all nets and pins exist, because getNetStats and buildData read the design as it
  // is then. The graph has to be created before it can be told the number of nets. The ASSERT
  // leaves just the lambda, so a failed layer read is reported but the calling test carries on.
  Captured build() {
    return capture([&] {
      ASSERT_TRUE(r.getLayerInfo());
      r.setCellSize();
      r.createGraph();
      r.graph->setNumNets(r.getNetStats());
      r.computeCapacity();
      r.buildData();
      r.createSegments();
    });
  }
};

}  // namespace

// The spanning tree needs two edges of length 4. Joining all three points at (2, 0) costs 2 + 2 +
// 2 = 6 instead. numPoints is 5 although the edges touch four different points, so it is no count
// of the points in the tree.
TEST(Steiner, ThreePointsGainOneSteinerPoint) {
  grSteiner s({{0, 0}, {4, 0}, {2, 2}});
  EXPECT_EQ(s.mstCost, 8);
  EXPECT_EQ(s.treeCost, 6);
  EXPECT_EQ(s.numTerminals, 3u);
  EXPECT_EQ(s.numPoints, 5u);
  EXPECT_EQ(edgesOf(s), (Pairs{{{4, 0}, {2, 0}}, {{2, 2}, {2, 0}}, {{2, 0}, {0, 0}}}));
}

TEST(Steiner, SmallInputs) {
  grSteiner two({{0, 0}, {3, 5}});
  EXPECT_EQ(edgesOf(two), (Pairs{{{3, 5}, {0, 0}}}));
  EXPECT_EQ(two.treeCost, 8);
  grSteiner one({{7, 7}});
  EXPECT_TRUE(one.edges.empty());
  grSteiner none({});
  EXPECT_TRUE(none.edges.empty());
  EXPECT_EQ(none.treeCost, 0);
}

// Compares two separate computations on random points: the Steiner tree has to connect the input
// and be no longer than the spanning tree, and mstCost has to match the length that spanningTree
// finds. The fixed seed gives the same points on each run.
TEST(Steiner, TreesConnectEveryPointAndNeverExceedTheSpanningTree) {
  std::mt19937 rng(12345);
  // Serves as the owner of a grRoute; connectsAll and spanningTree are called without build.
  Grid g;
  for (int round = 0; round < 200; ++round) {
    std::vector<grPoint> pts;
    int n = 3 + static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) {
      grPoint p{static_cast<int32_t>(rng() % 20), static_cast<int32_t>(rng() % 20)};
      // Drops repeated points, so a round can end up with fewer than the 3 to 14 points drawn.
      if (std::find(pts.begin(), pts.end(), p) == pts.end()) pts.push_back(p);
    }
    grSteiner s(pts);
    Pairs tree = edgesOf(s);
    EXPECT_TRUE(g.r.connectsAll(pts, tree)) << round;
    int64_t length = 0;
    for (const GeomTreeEdge& e : s.edges) length += e.getMDist();
    // treeCost must equal the summed Manhattan length of the edges, otherwise the comparison with
    // mstCost would say nothing about the real tree.
    EXPECT_EQ(length, s.treeCost) << round;
    EXPECT_LE(s.treeCost, s.mstCost) << round;
    Pairs mst;
    g.r.spanningTree(pts, mst);
    int64_t mstLength = 0;
    for (const auto& [a, b] : mst) mstLength += GeomTreeEdge(a, b).getMDist();
    EXPECT_EQ(mstLength, s.mstCost) << round;
  }
}

// Points 1 and 2 are both at distance 1 from point 0, and the lower index is joined first. The
// result order depends on this rule, and so do the segments built from it.
TEST(SpanningTree, PrimWithLowestIndexOnTies) {
  Grid g;
  // Starts with a stale pair to show that the output is replaced, not appended to.
  Pairs out{{{9, 9}, {9, 9}}};
  g.r.spanningTree({{0, 0}, {1, 0}, {0, 1}}, out);
  EXPECT_EQ(out, (Pairs{{{0, 0}, {1, 0}}, {{0, 0}, {0, 1}}}));
  g.r.spanningTree({{4, 4}}, out);
  EXPECT_TRUE(out.empty());
}

TEST(ConnectsAll, UnionOverPointsAndSteinerEnds) {
  Grid g;
  EXPECT_TRUE(g.r.connectsAll({}, {}));
  EXPECT_TRUE(g.r.connectsAll({{1, 1}}, {}));
  EXPECT_FALSE(g.r.connectsAll({{0, 0}, {2, 0}}, {}));
  EXPECT_TRUE(g.r.connectsAll({{0, 0}, {2, 0}}, {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}}));
  // The two edges join (0, 0) and (2, 0) through (1, 0), which is not an input point, but nothing
  // reaches (5, 5).
  EXPECT_FALSE(g.r.connectsAll({{0, 0}, {2, 0}, {5, 5}}, {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}}));
}

// Edge ends are matched to the net's pins by gcell. (0, 0) and (4, 0) find the real pins, while
// (2, 0) is created once as pin 2 and reused by the third edge. The edge from (3, 3) to itself is
// dropped without making a pin. The last edge adds two pins, which gives five pins and three
// segments.
TEST(Segments, TreeEdgesBecomeSegmentsWithSharedSteinerPins) {
  grGraph graph(5, 5, 1);
  graph.setNumNets(1);
  grNet* net = graph.createNet(nullptr, 2);
  graph.createPin(1, net, 0, 0);
  graph.createPin(1, net, 4, 0);
  Grid g;
  g.r.addTreeSegments({{{0, 0}, {2, 0}}, {{3, 3}, {3, 3}}, {{4, 0}, {2, 0}}, {{2, 2}, {2, 1}}},
                      net);
  ASSERT_EQ(net->pins.size(), 5u);
  EXPECT_EQ(net->pins[2]->kind, 2);
  EXPECT_EQ(net->pins[2]->x, 2);
  EXPECT_EQ(net->pins[3]->y, 2);  // both ends new: a's pin first
  EXPECT_EQ(net->pins[4]->y, 1);
  ASSERT_EQ(net->segments.size(), 3u);
  EXPECT_EQ(net->segments[1].from, net->pins[1]);
  EXPECT_EQ(net->segments[1].to, net->pins[2]);
}

// An edge's usage counts nets, while edgeUse counts how many of this net's segments run over the
// edge.
TEST(Net, SetPathChargesEachEdgeOncePerNet) {
  grGraph graph(4, 1, 1);
  graph.setNumNets(1);
  grNet* net = graph.createNet(nullptr, 2);
  grPin* a = graph.createPin(1, net, 0, 0);
  grPin* b = graph.createPin(1, net, 3, 0);
  grSegment* s = net->addSegment(a, b);
  std::vector<grNode*> path{graph.node(0, 0), graph.node(1, 0), graph.node(2, 0)};
  net->setPath(*s, path);
  // Setting a path again first gives back the old one, so usage stays at 1 instead of growing to
  // 2.
  net->setPath(*s, path);
  EXPECT_EQ(graph.node(0, 0)->east->usage, 1);
  EXPECT_EQ(net->edges().size(), 2u);
  net->addSegment(a, b);
  net->setPath(net->segments[1], {graph.node(1, 0), graph.node(2, 0), graph.node(3, 0)});
  EXPECT_EQ(graph.node(1, 0)->east->usage, 1);
  // Both segments cross the edge from (1, 0) to (2, 0): edgeUse is 2, but the net is charged once.
  EXPECT_EQ(net->edgeUse.at(graph.node(1, 0)->east), 2u);
  double w, h;
  EXPECT_EQ(net->hpwl(w, h), 3.0);
  // Ripping up clears all the net's paths and takes its single charge off the shared edge, leaving
  // usage 0 and not -1.
  net->ripup();
  EXPECT_TRUE(net->edgeUse.empty());
  EXPECT_EQ(graph.node(1, 0)->east->usage, 0);
  EXPECT_TRUE(net->segments[0].path.empty());
  // The nodes are two columns apart, so no single edge joins them and the result is null.
  EXPECT_EQ(grEdgeBetween(graph.node(0, 0), graph.node(2, 0)), nullptr);
}

// The origins lie close to gcell borders so that a wrong sign or swapped axis tends to land next
// door. Orientation 1 at (505, 300) moves the port (5, 10) to (505 - 10, 300 + 5) = (495, 305),
// gcell (4, 3); unrotated it would be (510, 310), gcell (5, 3). Orientation 9 is out of range and
// its expected gcell is the unrotated one.
TEST(BuildData, PinsPlacedByOrientationIntoGcells) {
  Grid g;
  norb::net* n = g.top.createNet("n", norb::signalSig, false);
  struct Case {
    int32_t orient;
    int32_t ox, oy;
    grPoint gcell;  // of the port location (5, 10) placed
  } cases[] = {
      {norb::R0, 100, 100, {1, 1}}, {1, 505, 300, {4, 3}}, {2, 505, 515, {5, 5}},
      {3, 300, 504, {3, 4}},        {4, 700, 705, {7, 6}}, {5, 100, 100, {1, 1}},
      {6, 805, 100, {8, 1}},        {7, 915, 905, {9, 9}}, {9, 100, 200, {1, 2}},
  };
  for (const Case& c : cases) g.top.createInstPin(n, g.at(c.ox, c.oy, c.orient), g.a);
  g.build();
  ASSERT_EQ(g.r.graph->numNets, 1u);
  grNet* net = g.r.graph->nets[0];
  ASSERT_GE(net->pins.size(), std::size(cases));  // Steiner points follow
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(net->pins[i]->x, cases[i].gcell.x) << i;
    EXPECT_EQ(net->pins[i]->y, cases[i].gcell.y) << i;
    EXPECT_EQ(net->pins[i]->layer, 1);
    EXPECT_EQ(net->pins[i]->kind, 1);
  }
}

// Of four nets one is routed: vdd is a supply, clk is special, and "one" has a single pin. On io
// two connections drop out, the terminal without ports and the pin with no connected flag, which
// leaves exactly the two pins a net needs.
TEST(BuildData, SkipsSupplySpecialAndSmallNetsAndUnusablePins) {
  Grid g;
  norb::inst* u = g.at(100, 100);
  norb::inst* v = g.at(500, 500);
  norb::term* bare = g.cell.createTerm("B", norb::signalSig, 0);  // no ports
  g.top.createInstPin(g.top.createNet("vdd", norb::powerSig, false), u, g.a);
  norb::net* sp = g.top.createNet("clk", norb::clockSig, true);
  g.top.createInstPin(sp, u, g.a);
  g.top.createInstPin(sp, v, g.a);
  norb::net* one = g.top.createNet("one", norb::signalSig, false);
  g.top.createInstPin(one, u, g.a);
  norb::net* io = g.top.createNet("io", norb::signalSig, false);
  norb::term* t = g.top.createTerm("in", norb::signalSig, 2);
  t->addPort({0, 640, 10, 660}, 2);
  io->addTerm(t);
  g.top.createInstPin(io, u, g.a);
  g.top.createInstPin(io, v, bare);
  g.top.createInstPin(io, v, g.a, 0);  // not connected
  Captured c = g.build();
  EXPECT_NE(c.out.find("Ignoring power/ground net vdd\n"), std::string::npos);
  EXPECT_NE(c.out.find("Ignoring special net clk\n"), std::string::npos);
  EXPECT_NE(c.err.find("Pin B has no ports, ignored\n"), std::string::npos);
  ASSERT_EQ(g.r.graph->numNets, 1u);
  grNet* net = g.r.graph->nets[0];
  EXPECT_EQ(net->net, io);
  ASSERT_EQ(net->pins.size(), 2u);
  // The design terminal comes after the instance pin although it was attached first. Its port
  // centre (5, 650) falls in gcell (0, 6).
  EXPECT_EQ(net->pins[1]->x, 0);
  EXPECT_EQ(net->pins[1]->y, 6);
  EXPECT_EQ(net->pins[1]->layer, 2);
  EXPECT_EQ(net->pins[1]->kind, 0);  // a terminal of kind 2
  EXPECT_EQ(g.r.segments, 1);
  EXPECT_EQ(g.r.nets, 1);

  // With special nets routed, pins flagged as unrouted stay out.
  Grid h;
  norb::net* sp2 = h.top.createNet("clk", norb::clockSig, true);
  h.top.createInstPin(sp2, h.at(100, 100), h.a);
  h.top.createInstPin(sp2, h.at(300, 100), h.a);
  h.top.createInstPin(sp2, h.at(500, 100), h.a,
                      norb::instPinConnectedFlag | norb::instPinUnroutedFlag);
  h.r.routeSpecialNets = true;
  h.build();
  ASSERT_EQ(h.r.graph->numNets, 1u);
  EXPECT_EQ(h.r.graph->nets[0]->pins.size(), 2u);
}

// Covers three shapes of net. "local" has both pins in gcell (3, 3), "two" has four pins in just
// two gcells, and "three" spans three gcells and gains a Steiner point at (2, 8).
TEST(CreateSegments, LocalTwoGcellAndSteinerNets) {
  Grid g;
  norb::net* local = g.top.createNet("local", norb::signalSig, false);
  g.top.createInstPin(local, g.at(310, 310), g.a);
  g.top.createInstPin(local, g.at(350, 350), g.a);
  norb::net* two = g.top.createNet("two", norb::signalSig, false);
  g.top.createInstPin(two, g.at(0, 0), g.a);
  g.top.createInstPin(two, g.at(20, 20), g.a);
  g.top.createInstPin(two, g.at(700, 0), g.a);
  g.top.createInstPin(two, g.at(710, 0), g.a);
  norb::net* three = g.top.createNet("three", norb::signalSig, false);
  g.top.createInstPin(three, g.at(0, 800), g.a);
  g.top.createInstPin(three, g.at(400, 800), g.a);
  g.top.createInstPin(three, g.at(200, 900), g.a);
  g.build();
  grGraph& graph = *g.r.graph;
  ASSERT_EQ(graph.numNets, 3u);
  EXPECT_TRUE(graph.nets[0]->local);
  EXPECT_TRUE(graph.nets[0]->segments.empty());
  // A local net has no path, so it is charged as one use on each of the four edges around its
  // gcell.
  for (grEdge* e : {graph.node(3, 3)->east, graph.node(3, 3)->west, graph.node(3, 3)->north,
                    graph.node(3, 3)->south})
    EXPECT_EQ(e->usage, 1);
  ASSERT_EQ(graph.nets[1]->segments.size(), 1u);
  // One segment joins the first pin in each gcell, pins 0 and 2; pins 1 and 3 share those gcells
  // and need none.
  EXPECT_EQ(graph.nets[1]->segments[0].from, graph.nets[1]->pins[0]);
  EXPECT_EQ(graph.nets[1]->segments[0].to, graph.nets[1]->pins[2]);
  grNet* t = graph.nets[2];
  ASSERT_EQ(t->segments.size(), 3u);
  ASSERT_EQ(t->pins.size(), 4u);
  EXPECT_EQ(t->pins[3]->kind, 2);
  EXPECT_EQ(t->pins[3]->x, 2);
  EXPECT_EQ(t->pins[3]->y, 8);
  // 0 + 1 + 3 segments. The local net adds none but still counts in nets.
  EXPECT_EQ(g.r.segments, 4);
  EXPECT_EQ(g.r.nets, 3);
  EXPECT_EQ(g.r.spanningTreeNets, 0);
}

TEST(CreateSegments, VeryLargeNetsTakeTheSpanningTree) {
  Design d({0, 0, 100000, 100000});
  d.layer(1, "M1", 0, 10);
  d.layer(2, "M2", 1, 10);
  norb::cellView cell(&d.lib, "BUF");
  norb::term* a = cell.createTerm("A", norb::signalSig, 0);
  a->addPort({0, 0, 0, 0}, 1);
  norb::net* big = d.top.createNet("big", norb::signalSig, false);
  // One pin over the limit switches from the Steiner tree to the spanning tree. Each pin has a
  // gcell of its own, 1000 wide, in rows of 100; this holds while the count stays within the 100 x
  // 100 grid.
  const int pins = static_cast<int>(grSteinerPinLimit) + 1;
  for (int i = 0; i < pins; ++i) {
    d.top.createInstPin(
        big, d.top.createInst("u", &cell, {(i % 100) * 1000, (i / 100) * 1000}, norb::R0), a);
  }
  grRoute r(&d.top);
  r.tracksPerGcellX = r.tracksPerGcellY = 100;
  capture([&] {
    ASSERT_TRUE(r.getLayerInfo());
    r.setCellSize();
    r.createGraph();
    r.graph->setNumNets(r.getNetStats());
    r.buildData();
    r.createSegments();
  });
  EXPECT_EQ(r.spanningTreeNets, 1);
  // A spanning tree over n distinct gcells has n - 1 edges and adds no Steiner pins, so the pin
  // count is unchanged as well.
  EXPECT_EQ(r.segments, pins - 1);
  EXPECT_EQ(r.graph->nets[0]->pins.size(), static_cast<size_t>(pins));
}
