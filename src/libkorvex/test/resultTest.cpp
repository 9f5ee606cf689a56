/*
 * Checks what a finished route reports: the per-net records, the edge lists looked up by net name,
 * and the printed status with its wirelength and overflow. The first tests use the Routed fixture,
 * which fills the graph by hand so that each figure can be computed on paper. The last one routes
 * random nets from start to end and recomputes connectivity and wirelength from the reported
 * results alone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "design.h"
#include "libkorvex/grRoute.h"

namespace {

// Two nets built by hand on a 4 x 3 grid of 100 x 100 gcells.
struct Routed : Design {
  grRoute r{&top};
  norb::net* a = top.createNet("a", norb::signalSig, false);
  norb::net* b = top.createNet("b", norb::signalSig, false);
  // Shares its name with the first net, to show which of the two a lookup by name returns.
  norb::net* dup = top.createNet("a", norb::signalSig, false);
  Routed() : Design({0, 0, 400, 300}) {
    // 100 units per micron, so a wirelength of 1600 prints as 16 um.
    top.setDBUPerMicron(100);
    layer(1, "M1", 0, 10);
    layer(2, "M2", 1, 10);
    layer(5, "M1", 0, 0, 0, 0, 0, "pin", 0);
    r.tracksPerGcellX = r.tracksPerGcellY = 10;
    // A reserve of 0 leaves all 10 tracks of a gcell usable, which keeps the track totals in the
    // report round.
    r.setLayerReserve(0, 0.0);
    r.setLayerReserve(1, 0.0);
    capture([&] {
      ASSERT_TRUE(r.getLayerInfo());
      r.setCellSize();
      r.createGraph();
      r.computeCapacity();
    });
    grGraph& g = *r.graph;
    g.gcellWidth = r.gcellWidth;
    g.gcellHeight = r.gcellHeight;
    g.setNumNets(3);
    grNet* na = g.createNet(a, 2);
    grPin* p0 = g.createPin(5, na, 2, 1);
    grPin* p1 = g.createPin(2, na, 1, 1);
    // The path runs from right to left, so tests can tell path order from the order of an edge's
    // ends.
    na->setPath(*na->addSegment(p0, p1), {g.node(2, 1), g.node(1, 1)});
    na->segments[0].layers = {0};
    grNet* nb = g.createNet(b, 2);
    g.createPin(1, nb, 3, 2);
    g.createPin(1, nb, 3, 2);
    // The local flag and the usage around the gcell are set together, as the wirelength counts the
    // usage. Gcell (3, 2) is a grid corner with two edges, west and south.
    nb->local = true;
    g.addLocalUsage(g.node(3, 2));
    grNet* nd = g.createNet(dup, 2);
    grPin* q0 = g.createPin(1, nd, 0, 0);
    grPin* q1 = g.createPin(1, nd, 0, 2);
    nd->setPath(*nd->addSegment(q0, q1), {g.node(0, 0), g.node(0, 1), g.node(0, 2)});
  }
};

}  // namespace

TEST(Results, OneRecordPerNetWithPathsLayersAndLocalGcells) {
  Routed t;
  // Starts with five entries, more than the three nets, so the call has to shrink the list.
  std::vector<grNetResult> out(5);
  t.r.results(out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].net, t.a);
  ASSERT_EQ(out[0].segments.size(), 1u);
  EXPECT_EQ(out[0].segments[0].points, (std::vector<grPoint>{{2, 1}, {1, 1}}));
  EXPECT_EQ(out[0].segments[0].layers, (std::vector<int32_t>{0}));
  // The pin's layer is number 5, the "pin" entry of M1, and is reported as routing layer index 0.
  EXPECT_EQ(out[0].segments[0].fromLayer, 0);  // pin purpose layer of M1
  EXPECT_EQ(out[0].segments[0].toLayer, 1);
  EXPECT_TRUE(out[0].localGcells.empty());
  EXPECT_TRUE(out[1].segments.empty());
  EXPECT_EQ(out[1].localGcells, (std::vector<grPoint>{{3, 2}}));
  grNetResult copy(out[2]);
  EXPECT_EQ(copy.segments[0].points.size(), 3u);

  grRoute fresh(&t.top);
  // Without a graph the old records are still cleared.
  fresh.results(out);
  EXPECT_TRUE(out.empty());
}

// Edges are reported with the lower end in "from", here (1, 1), although the path started at (2,
// 1). The local net "b" is found but has no edges, so success with empty lists is a valid answer.
// A failed lookup clears the lists too.
TEST(NetRoute, EdgesOfTheFirstNetOfThatName) {
  Routed t;
  std::vector<grPoint> from{{9, 9}}, to;
  ASSERT_TRUE(t.r.netRoute("a", from, to));
  EXPECT_EQ(from, (std::vector<grPoint>{{1, 1}}));
  EXPECT_EQ(to, (std::vector<grPoint>{{2, 1}}));
  ASSERT_TRUE(t.r.netRoute("b", from, to));
  EXPECT_TRUE(from.empty());
  EXPECT_TRUE(to.empty());
  from = {{1, 1}};
  EXPECT_FALSE(t.r.netRoute("c", from, to));
  EXPECT_TRUE(from.empty());
  EXPECT_FALSE(t.r.netRoute(nullptr, from, to));
  grRoute fresh(&t.top);
  EXPECT_FALSE(fresh.netRoute("a", from, to));
}

TEST(ReportStatus, WirelengthOverflowAndLayerUse) {
  Routed t;
  grGraph& g = *t.r.graph;
  // Layer usage is set by hand and not derived from the paths. That is why M1 reports 0 tracks
  // even though net a runs on it.
  g.node(0, 0)->north->layerUsage[1] = 1;
  g.node(0, 1)->north->layerUsage[1] = 12;  // 2 over the 10 tracks
  g.node(0, 1)->north->usage = 12;
  t.r.nets = 3;
  t.r.segments = 2;
  t.r.spanningTreeNets = 1;
  t.r.vias = 4;
  Captured c = capture([&] { t.r.reportStatus(); });
  // The 4 x 3 grid has 9 horizontal and 8 vertical edges, so one overfull edge is 1 / 17 = 5.88%.
  // M2 uses 1 + 12 = 13 of its 8 x 10 tracks.
  EXPECT_EQ(t.r.overflowEdges, 1);
  EXPECT_EQ(t.r.totalOverflow, 2);
  EXPECT_EQ(t.r.peakOverflow, 2);
  EXPECT_EQ(t.r.layerOverflow, 2);
  // Edges: a's one (100), local b's two at the corner (3, 2), dup's two (100 and 12 x 100).
  EXPECT_EQ(t.r.wirelength, 100 + 200 + 100 + 1200);
  EXPECT_EQ(c.out,
            "Global route: 3 nets, 2 segments, 0 rip-up and reroute iterations\n"
            "  1 nets used a spanning tree because their Steiner tree was incomplete\n"
            "2-D routing, all layers as one:\n"
            "Total 1 overcon edges (5.88%), total overflow = 2, peak overcon = 2 (pattern "
            "routing: 0)\n"
            "Wirelength 16 um, about 4 vias\n"
            "  M1       H use    0.0% (0 of 90 tracks), overflow 0\n"
            "  M2       V use   16.2% (13 of 80 tracks), overflow 2\n");
}

TEST(Results, RoutedNetsConnectAllTheirPinGcellsAndAddUpToTheWirelength) {
  Design d({0, 0, 3000, 3000});
  d.layer(1, "M1", 0, 10);
  d.layer(2, "M2", 1, 10);
  d.layer(3, "M3", 0, 10);
  norb::cellView cell(&d.lib, "BUF");
  norb::term* a = cell.createTerm("A", norb::signalSig, 0);
  a->addPort({0, 0, 2, 2}, 1);
  std::vector<std::vector<grPoint>> pinCells;
  uint32_t seed = 11;
  // Fixed-seed generator whose unsigned arithmetic wraps by definition, so the pins are the same
  // on each run. The shift discards the low bits, which repeat quickly in this kind of generator.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 3000; };
  for (int i = 0; i < 80; ++i) {
    norb::net* n = d.top.createNet("n" + std::to_string(i), norb::signalSig, false);
    // Nets have 2 to 7 pins, on a grid of 60 x 60 gcells of 50.
    for (int k = 0, pins = 2 + i % 6; k < pins; ++k) {
      norb::inst* u = d.top.createInst("u", &cell, {int32_t(next()), int32_t(next())}, norb::R0);
      d.top.createInstPin(n, u, a);
    }
  }
  grRoute r(&d.top);
  r.tracksPerGcellX = r.tracksPerGcellY = 5;
  bool ok = false;
  capture([&] { ok = r.route(); });
  ASSERT_TRUE(ok);
  std::vector<grNetResult> res;
  r.results(res);
  ASSERT_EQ(res.size(), 80u);
  int64_t length = 0;
  for (size_t i = 0; i < res.size(); ++i) {
    const grNet* n = r.graph->nets[i];
    // Union of the reported paths; every pin gcell must be reachable from the first.
    std::vector<std::pair<grPoint, grPoint>> steps;
    for (const auto& s : res[i].segments) {
      for (size_t k = 1; k < s.points.size(); ++k) steps.emplace_back(s.points[k - 1], s.points[k]);
    }
    std::vector<grPoint> reached{{n->pins[0]->x, n->pins[0]->y}};
    // Grows the reached set until a whole pass adds nothing, because the steps come in no useful
    // order. A step adds a point when exactly one of its ends is reached.
    for (bool grew = true; grew;) {
      grew = false;
      for (const auto& [p, q] : steps) {
        bool hp = std::find(reached.begin(), reached.end(), p) != reached.end();
        bool hq = std::find(reached.begin(), reached.end(), q) != reached.end();
        if (hp != hq) {
          reached.push_back(hp ? q : p);
          grew = true;
        }
      }
    }
    for (const grPin* p : n->pins) {
      EXPECT_NE(std::find(reached.begin(), reached.end(), grPoint{p->x, p->y}), reached.end())
          << "net " << i;
    }
    std::vector<grPoint> from, to;
    ASSERT_TRUE(r.netRoute(n->net->getName().c_str(), from, to));
    // netRoute lists an edge once even if several segments of the net share it, which matches how
    // usage is charged. Equal y means a horizontal edge.
    for (size_t k = 0; k < from.size(); ++k) {
      length += from[k].y == to[k].y ? r.gcellWidth : r.gcellHeight;
    }
    // Local nets report no edges, so the ones around their gcell are added here. At the border of
    // the grid some are null and count nothing.
    if (n->local) {
      const grNode* g = r.graph->node(n->pins[0]->x, n->pins[0]->y);
      for (const grEdge* e : {g->east, g->west}) length += e ? r.gcellWidth : 0;
      for (const grEdge* e : {g->north, g->south}) length += e ? r.gcellHeight : 0;
    }
  }
  EXPECT_EQ(r.wirelength, length);
}
