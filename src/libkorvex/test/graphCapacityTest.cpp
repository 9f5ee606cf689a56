/*
 * Checks the grid graph by itself, then the capacities the router derives from small hand-built
 * designs. The graph tests cover how nodes and edges link up, how use is counted per net and how
 * many nets fit. The capacity tests run the router's steps through throughCapacity, which also
 * captures the printed layer summary, and then read edge capacities straight from the graph. The
 * last test overwrites use and capacity by hand, so the congestion figures can be worked out
 * exactly.
 */
#include <gtest/gtest.h>

#include "design.h"
#include "libkorvex/grBox.h"
#include "libkorvex/grGraph.h"
#include "libkorvex/grRoute.h"

namespace {

// Runs the router up to and including the capacities.
Captured throughCapacity(grRoute& r) {
  // A failed ASSERT_TRUE leaves just this lambda: the remaining steps are skipped, but the calling
  // test goes on. The order matters, as each step builds on the one before.
  return capture([&] {
    ASSERT_TRUE(r.getLayerInfo());
    r.setCellSize();
    r.createGraph();
    r.computeCapacity();
  });
}

}  // namespace

// Each edge must be the same object seen from both of its ends. A 3 by 2 grid has 2 * 2 = 4
// horizontal and 3 * 1 = 3 vertical edges; the single row and column cases have none in one
// direction.
TEST(Graph, EdgesJoinExactlyTheNeighbours) {
  struct Case {
    uint32_t x, y;
  } cases[] = {{3, 2}, {1, 4}, {4, 1}, {1, 1}, {2, 2}};
  for (const Case& c : cases) {
    grGraph g(c.x, c.y, 2);
    uint32_t horizontal = 0, vertical = 0;
    for (uint32_t x = 0; x < c.x; ++x) {
      for (uint32_t y = 0; y < c.y; ++y) {
        grNode* n = g.node(x, y);
        EXPECT_EQ(n->x, x);
        EXPECT_EQ(n->y, y);
        EXPECT_EQ(n->east != nullptr, x + 1 < c.x);
        EXPECT_EQ(n->west != nullptr, x > 0);
        EXPECT_EQ(n->north != nullptr, y + 1 < c.y);
        EXPECT_EQ(n->south != nullptr, y > 0);
        if (n->east) {
          ++horizontal;
          EXPECT_EQ(n->east->dir, 0);
          EXPECT_EQ(n->east->from, n);
          EXPECT_EQ(n->east->to, g.node(x + 1, y));
          EXPECT_EQ(g.node(x + 1, y)->west, n->east);
          EXPECT_EQ(n->east->numLayers, 2u);
          // A new graph has room for its layers but no supply until capacities are set.
          EXPECT_EQ(n->east->totalSupply(), 0);
        }
        if (n->north) {
          ++vertical;
          EXPECT_EQ(n->north->dir, 1);
          EXPECT_EQ(n->north->to, g.node(x, y + 1));
          EXPECT_EQ(g.node(x, y + 1)->south, n->north);
        }
      }
    }
    EXPECT_EQ(horizontal, (c.x - 1) * c.y);
    EXPECT_EQ(vertical, c.x * (c.y - 1));
  }
}

// Supply is summed over layers, so the horizontal edges get 2 + 1 = 3. The queries read the edge
// on the west or south side of the gcell they name, and a negative result is spare room: two uses
// against a supply of 3 give -1.
TEST(Graph, CongestionCapacitiesAndLocalUse) {
  grGraph g(3, 2, 2);
  g.setHorizontalCapacity(0, 2);
  g.setHorizontalCapacity(1, 1);
  g.setVerticalCapacity(1, 4);
  g.setVerticalCapacity(5, 9);  // no such layer: nothing changes
  EXPECT_EQ(g.node(0, 0)->east->totalSupply(), 3);
  EXPECT_EQ(g.node(0, 0)->north->totalSupply(), 4);
  g.addLocalUsage(g.node(1, 0));  // west, east and north edges
  g.addLocalUsage(g.node(1, 0));
  EXPECT_EQ(g.horizontalCong(1, 0), 2 - 3);
  EXPECT_EQ(g.horizontalCong(2, 0), 2 - 3);
  EXPECT_EQ(g.verticalCong(1, 1), 2 - 4);
  // Column 0 has no west edge and row 0 no south edge, so these report 0.
  EXPECT_EQ(g.horizontalCong(0, 0), 0);
  EXPECT_EQ(g.verticalCong(1, 0), 0);
  EXPECT_EQ(g.horizontalCong(1, 1), -3);

  // A single gcell has no edges, and adding local use to it must still work.
  grGraph one(1, 1, 1);
  one.addLocalUsage(one.node(0, 0));
  EXPECT_EQ(one.horizontalCong(0, 0), 0);
}

// The announced count fixes the number of slots. Announcing a new count starts again from zero
// nets, so creation works once more after it had returned null.
TEST(Graph, NetsAreReplacedAndBoundedByTheAnnouncedCount) {
  grGraph g(2, 2, 1);
  g.setNumNets(2);
  grNet* a = g.createNet(nullptr, 4);
  ASSERT_NE(a, nullptr);
  grPin* p = g.createPin(7, a, 1, 0);
  EXPECT_EQ(p->layer, 7);
  EXPECT_EQ(p->kind, 1);
  EXPECT_EQ(a->pins.size(), 1u);
  EXPECT_NE(g.createNet(nullptr, 0), nullptr);
  EXPECT_EQ(g.createNet(nullptr, 0), nullptr);  // a third net has no slot
  EXPECT_EQ(g.numNets, 2u);
  g.setNumNets(1);
  EXPECT_EQ(g.numNets, 0u);
  EXPECT_NE(g.createNet(nullptr, 0), nullptr);
}

// Two steps of net a over the edge count as one use, so with b the usage is 2. Taking back one of
// a's steps changes nothing; taking back the second frees its use and removes the edge from its
// map.
TEST(Net, EdgeUseCountsNetsNotSteps) {
  grGraph g(3, 1, 1);
  grEdge* e = g.node(0, 0)->east;
  grNet a(0), b(0);
  a.addEdge(e);
  a.addEdge(e);
  b.addEdge(e);
  EXPECT_EQ(e->usage, 2);
  a.removeEdge(e);
  EXPECT_EQ(e->usage, 2);
  a.removeEdge(e);
  EXPECT_EQ(e->usage, 1);
  EXPECT_TRUE(a.edgeUse.empty());
  a.removeEdge(e);  // not in the map
  EXPECT_EQ(e->usage, 1);
  e->usage = 0;
  b.removeEdge(e);  // never below zero
  EXPECT_EQ(e->usage, 0);
}

// The expected centres round down: 0 and 5 give 2, while -5 and 0 give -3. The last case spans the
// whole 32-bit range, where the middle, -0.5, becomes -1.
TEST(Box, CentreTruncatesTowardZero) {
  EXPECT_EQ((grBox{0, 0, 5, 7}.centre()), (grPoint{2, 3}));
  EXPECT_EQ((grBox{-5, -7, 0, 0}.centre()), (grPoint{-3, -4}));
  EXPECT_EQ((grBox{INT32_MIN, 0, INT32_MAX, 0}.centre()), (grPoint{-1, 0}));
}

// The expected values match rounding down tracks * (1 - reserve) in double arithmetic. There 1 -
// 0.9 and 1 - 0.8 fall just short of 0.1 and 0.2, so 10 tracks leave 0 on M1 and 1 on M2, and 20
// tracks leave 1 and 3.
TEST(Capacity, ReservesFloorTheFreeTracks) {
  // Pitch 10 everywhere: a gcell of n tracks holds exactly n tracks per layer.
  struct Case {
    int32_t tracksPerGcell;
    int32_t m1, m2, m3;  // reserves 0.9, 0.8 and none
  } cases[] = {{5, 0, 0, 5}, {10, 0, 1, 10}, {20, 1, 3, 20}};
  for (const Case& c : cases) {
    Design d({0, 0, 1000, 1000});
    d.layer(1, "M1", 0, 10);
    d.layer(2, "M2", 1, 10);
    d.layer(3, "M3", 0, 10);
    grRoute r(&d.top);
    r.tracksPerGcellX = r.tracksPerGcellY = c.tracksPerGcell;
    throughCapacity(r);
    const grEdge* h = r.graph->node(0, 0)->east;
    const grEdge* v = r.graph->node(0, 0)->north;
    EXPECT_EQ(h->capacity[0], c.m1) << c.tracksPerGcell;
    EXPECT_EQ(h->capacity[1], 0) << c.tracksPerGcell;  // a vertical layer crosses no east edge
    EXPECT_EQ(v->capacity[1], c.m2) << c.tracksPerGcell;
    EXPECT_EQ(h->capacity[2], c.m3) << c.tracksPerGcell;
    EXPECT_EQ(v->capacity[0], 0);
  }
}

TEST(Capacity, OneColumnHasNoHorizontalEdges) {
  Design d({0, 0, 100, 1000});
  d.layer(1, "M1", 0, 10);
  d.layer(2, "M2", 1, 10);
  d.top.createShape(norb::rectType, 1, {10, 10, 20, 20});
  grRoute r(&d.top);
  r.tracksPerGcellX = r.tracksPerGcellY = 10;
  Captured c = throughCapacity(r);
  // One gcell of 10 tracks at pitch 10 covers the whole width of 100, so M1 has no edge to average
  // over and must print 0.0. Its shape still counts as an obstacle.
  EXPECT_EQ(r.gcellsX, 1);
  EXPECT_NE(
      c.out.find("Layer M1 H: 1 obstacles, 0.0 free tracks per edge, capacity 0.0 per edge\n"),
      std::string::npos)
      << c.out;
  // M2: 9 lines in y, one column of 10 tracks (x = 0..90; 100 lies in no column).
  EXPECT_NE(
      c.out.find("Layer M2 V: 0 obstacles, 10.0 free tracks per edge, capacity 1.0 per edge\n"),
      std::string::npos)
      << c.out;
  for (int32_t y = 0; y < r.gcellsY; ++y) EXPECT_EQ(r.getHorizontalCong(0, y), 0);
}

// A track is lost where the obstacle, grown by half the width plus the spacing, strictly covers
// both the track and the boundary line. With width 10 and spacing 5 the growth is 10: y 31 to 39
// becomes 21 to 49 and blocks the tracks at 30 and 40, leaving 8.
TEST(Capacity, ObstaclesBlockTracksWhereTheyCrossBoundaryLines) {
  // M1 horizontal, tracks at y = 0, 10, ...; gcells of 100; boundary lines at x = 100, 200.
  struct Case {
    const char* what;
    norb::Rect obstacle;
    int32_t width, spacing;
    int32_t freeAt100, freeAt200;  // of row 0
  } cases[] = {
      {"across one line", {90, 15, 110, 25}, 0, 0, 9, 10},
      {"touching tracks stay free", {90, 20, 110, 30}, 0, 0, 10, 10},
      {"one unit more blocks", {90, 19, 110, 30}, 0, 0, 9, 10},
      {"touching a line does not block", {100, 15, 190, 25}, 0, 0, 10, 10},
      {"spanning both lines", {50, 15, 250, 45}, 0, 0, 7, 7},
      {"margin of half width and spacing", {95, 31, 105, 39}, 10, 5, 8, 10},
      {"margin ends on the line", {185, 15, 190, 25}, 10, 5, 10, 10},
      {"margin reaches over the line", {185, 15, 191, 25}, 10, 5, 10, 7},
  };
  for (const Case& c : cases) {
    Design d({0, 0, 300, 300});
    d.layer(1, "M1", 0, 10, c.width, c.spacing);
    d.layer(2, "M2", 1, 10);
    d.top.createShape(norb::rectType, 1, c.obstacle);
    grRoute r(&d.top);
    // Without a reserve, the capacity equals the number of free tracks.
    r.setLayerReserve(0, 0.0);
    r.tracksPerGcellX = r.tracksPerGcellY = 10;
    throughCapacity(r);
    EXPECT_EQ(r.graph->node(0, 0)->east->capacity[0], c.freeAt100) << c.what;
    EXPECT_EQ(r.graph->node(1, 0)->east->capacity[0], c.freeAt200) << c.what;
    // The next row's tracks start at y 100, beyond the reach of these obstacles.
    EXPECT_EQ(r.graph->node(0, 1)->east->capacity[0], 10) << c.what;
  }
}

// Places one blocked track on each of the six M1 edges, each from a different source or path
// segment, so a source that is missed shows up as 10 instead of 9 on its own edge.
TEST(Capacity, ObstaclesFromPathsPinLayersViasAndInstances) {
  Design d({0, 0, 300, 300});
  d.layer(1, "M1", 0, 10);
  d.layer(2, "M2", 1, 10);
  // These two layers share the name M1 but have another purpose and type; their shapes must count
  // against the M1 routing layer.
  d.layer(11, "M1", 0, 0, 0, 0, 0, "pin", 0);
  d.layer(12, "M1", 0, 0, 0, 0, 0, "boundary", 0);
  d.layer(20, "OTHER", 0, 0, 0, 0, 0, "drawing", 0);
  // Row 0: a two-segment path on M1 crossing line 100 at y 20 and line 200 at y 40.
  d.top.createPath(1, 4, {{50, 20}, {150, 20}, {150, 40}, {250, 40}});
  // Row 1: a pin shape across line 100 at y 150, a boundary shape across 200 at y 160,
  // and a shape on another layer that counts for nothing.
  d.top.createShape(norb::rectType, 11, {90, 148, 110, 152});
  d.top.createShape(norb::polygonType, 12, {190, 158, 210, 162});
  d.top.createShape(norb::rectType, 20, {0, 100, 300, 200});
  // Row 2: a via whose M1 shape crosses line 100 at y 250; its M2 shape is not on M1.
  norb::via v("V12");
  v.addShape(1, {-10, -2, 10, 2});
  v.addShape(2, {-2, -60, 2, 30});
  d.top.createViaInst(&v, {100, 250});
  // Row 2 again: a cell's pin shape, mirrored into place, crossing line 200 at y 270.
  norb::cellView cell(&d.lib, "C");
  cell.createShape(norb::rectType, 11, {-10, 28, 10, 32});
  // The mirroring turns y 28 to 32 into -32 to -28, and the offset of 300 brings it to 268 to 272,
  // around the track at 270.
  d.top.createInst("u", &cell, {200, 300}, norb::MX);

  grRoute r(&d.top);
  r.setLayerReserve(0, 0.0);
  r.setLayerReserve(1, 0.0);
  r.tracksPerGcellX = r.tracksPerGcellY = 10;
  Captured c = throughCapacity(r);
  auto cap = [&](uint32_t x, uint32_t y) { return r.graph->node(x, y)->east->capacity[0]; };
  EXPECT_EQ(cap(0, 0), 9);
  EXPECT_EQ(cap(1, 0), 9);
  EXPECT_EQ(cap(0, 1), 9);
  EXPECT_EQ(cap(1, 1), 9);
  EXPECT_EQ(cap(0, 2), 9);
  EXPECT_EQ(cap(1, 2), 9);
  // The path's four points make three segments; with the pin shape, the boundary shape, the via
  // and the cell's pin that is 7.
  EXPECT_NE(c.out.find("Layer M1 H: 7 obstacles,"), std::string::npos) << c.out;
  // The via's M2 shape blocks the M2 track x = 100 at the line y = 200.
  EXPECT_EQ(r.graph->node(1, 1)->north->capacity[1], 9);
  EXPECT_NE(c.out.find("Layer M2 V: 1 obstacles,"), std::string::npos) << c.out;
}

// Reserves of 0 and 0.5 leave 10 tracks on each horizontal edge and 5 on each vertical one. Use of
// 12 then gives congestion 2 and utilization 1.2, and use of 3 gives -2 and 0.6.
TEST(CongestionQueries, CheckTheirGcellAndReadTheEdges) {
  Design d({0, 0, 300, 200});
  d.layer(1, "M1", 0, 10);
  d.layer(2, "M2", 1, 10);
  grRoute r(&d.top);
  r.tracksPerGcellX = r.tracksPerGcellY = 10;
  r.setLayerReserve(0, 0.0);
  r.setLayerReserve(1, 0.5);
  throughCapacity(r);
  r.graph->node(0, 0)->east->usage = 12;
  r.graph->node(1, 0)->north->usage = 3;
  r.graph->node(1, 0)->east->usage = 4;
  r.graph->node(1, 0)->east->capacity[0] = 0;
  EXPECT_EQ(r.getHorizontalCong(1, 0), 2);
  EXPECT_DOUBLE_EQ(r.getHorizontalUtil(1, 0), 1.2);
  EXPECT_EQ(r.getVerticalCong(1, 1), 3 - 5);
  EXPECT_DOUBLE_EQ(r.getVerticalUtil(1, 1), 0.6);
  EXPECT_DOUBLE_EQ(r.getHorizontalUtil(2, 0), 10.0);  // use without supply
  EXPECT_DOUBLE_EQ(r.getHorizontalUtil(2, 1), 0.0);
  r.graph->node(1, 1)->east->capacity[0] = 0;
  EXPECT_DOUBLE_EQ(r.getHorizontalUtil(2, 1), 0.0);
  // The first five lie outside the 3 by 2 grid. Gcell (0, 0) is inside but has neither a west nor
  // a south edge, so it gets the same answers: congestion 0 and utilization -1.
  for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{
           {-1, 0}, {0, -1}, {3, 0}, {0, 2}, {INT32_MAX, INT32_MAX}, {0, 0}}) {
    EXPECT_EQ(r.getHorizontalCong(x, y), 0) << x << "," << y;
    EXPECT_EQ(r.getVerticalCong(x, y), 0) << x << "," << y;
    EXPECT_EQ(r.getHorizontalUtil(x, y), -1.0) << x << "," << y;
    EXPECT_EQ(r.getVerticalUtil(x, y), -1.0) << x << "," << y;
  }
  int32_t edges, total, peak;
  r.measure(edges, total, peak);
  // The overfull edges are 12 against 10 and 4 against the zeroed capacity, giving overflows of 2
  // and 4.
  EXPECT_EQ(edges, 2);
  EXPECT_EQ(total, 2 + 4);
  EXPECT_EQ(peak, 4);
}
