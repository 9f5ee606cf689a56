#include <gtest/gtest.h>

#include "design.h"
#include "libkorvex/grRoute.h"

namespace {

// A router on a 12 x 3 grid with `count` layers alternating H, V, H, ...,
// every layer with 10 tracks on every edge.
struct Assign : Design {
  grRoute r{&top};
  explicit Assign(int32_t count) : Design({0, 0, 1200, 300}) {
    for (int32_t i = 0; i < count; ++i) layer(i + 1, "M" + std::to_string(i + 1), i % 2, 10);
    layer(50, "M2", 1, 0, 0, 0, 0, "pin", 0);
    r.tracksPerGcellX = r.tracksPerGcellY = 10;
    capture([&] {
      ASSERT_TRUE(r.getLayerInfo());
      r.setCellSize();
      r.createGraph();
    });
    for (int32_t i = 0; i < count; ++i) {
      r.graph->setHorizontalCapacity(i, 10);
      r.graph->setVerticalCapacity(i, 10);
    }
    r.graph->setNumNets(4);
  }
  grNet* net(std::vector<std::vector<grPoint>> paths, int32_t fromLayer = 0, int32_t fromKind = 2) {
    grNet* n = r.graph->createNet(nullptr, 2);
    for (const auto& p : paths) {
      grPin* a = r.graph->createPin(fromLayer, n, p.front().x, p.front().y);
      a->kind = fromKind;
      grPin* b = r.graph->createPin(0, n, p.back().x, p.back().y);
      b->kind = 2;
      std::vector<grNode*> nodes;
      for (const grPoint& q : p) nodes.push_back(r.graph->node(q.x, q.y));
      n->setPath(*n->addSegment(a, b), nodes);
    }
    return n;
  }
  void assign() {
    capture([&] { r.assignLayers(); });
  }
};

std::vector<grPoint> row(int32_t edges) {
  std::vector<grPoint> p;
  for (int32_t x = 0; x <= edges; ++x) p.push_back({x, 0});
  return p;
}

}  // namespace

TEST(AssignLayers, LPathTakesOneLayerPerDirectionAndCountsVias) {
  Assign t(2);
  // Horizontal first, then up; the first pin sits on M2's pin layer.
  grNet* n = t.net({{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}}, 50, 1);
  t.net({{{5, 1}}});  // one node: no layers
  t.assign();
  EXPECT_EQ(n->segments[0].layers, (std::vector<int32_t>{0, 0, 1, 1}));
  EXPECT_EQ(t.r.vias, 1 + 1);  // the bend, and from M2's pin down to M1
  EXPECT_EQ(t.r.graph->node(0, 0)->east->layerUsage[0], 1);
  EXPECT_EQ(t.r.graph->node(2, 0)->north->layerUsage[1], 1);
  EXPECT_TRUE(t.r.graph->nets[1]->segments[0].layers.empty());
}

TEST(AssignLayers, RunLengthClassesChooseThePreferredLayer) {
  struct Case {
    bool classes;
    int32_t edges;
    int32_t layer;
  } cases[] = {{true, 7, 0}, {true, 8, 2}, {true, 11, 2}, {false, 7, 0}, {false, 8, 4}};
  for (const Case& c : cases) {
    Assign t(6);
    t.r.useLengthClasses = c.classes;
    grNet* n = t.net({row(c.edges)});
    t.assign();
    EXPECT_EQ(n->segments[0].layers, std::vector<int32_t>(c.edges, c.layer))
        << c.classes << " " << c.edges;
    EXPECT_EQ(t.r.vias, 0);
  }
}

TEST(AssignLayers, ANetPaysOnceForItsOwnEdgesAndFullLayersAreAvoided) {
  Assign t(4);
  t.r.graph->node(0, 0)->east->capacity[0] = 0;  // layer 0 full on the first edge
  grNet* n = t.net({row(2), row(2)});
  t.assign();
  // Moving to layer 2 costs 0.2 + two vias each way less than 100 of overflow.
  EXPECT_EQ(n->segments[0].layers, (std::vector<int32_t>{2, 2}));
  EXPECT_EQ(n->segments[1].layers, (std::vector<int32_t>{2, 2}));
  EXPECT_EQ(t.r.graph->node(0, 0)->east->layerUsage[2], 1);
  EXPECT_EQ(t.r.graph->node(1, 0)->east->layerUsage[2], 1);
}

TEST(AssignLayers, NoNetsNoVias) {
  Assign t(2);
  t.r.vias = 9;
  t.r.graph->setNumNets(0);
  t.assign();
  EXPECT_EQ(t.r.vias, 0);
}

TEST(AssignLayers, ANetOnTwoLayersOfOneEdgeFillsItBeyondThe2DCount) {
  // The first edge holds one track on each horizontal layer: room for the
  // two nets that cross it, as the 2-D routing counts them.
  Assign t(4);
  grEdge* e = t.r.graph->node(0, 0)->east;
  e->capacity[0] = e->capacity[2] = 1;
  e->capacity[1] = e->capacity[3] = 0;
  // The long run of the first net goes on layer 2; its one-edge segment from
  // a pin on M1 stays on layer 0, cheaper than two vias up to its own track.
  grNet* a = t.net({row(8)});
  grPin* pin = t.r.graph->createPin(1, a, 0, 0);
  grPin* steiner = t.r.graph->createPin(0, a, 1, 0);
  steiner->kind = 2;
  a->setPath(*a->addSegment(pin, steiner), {t.r.graph->node(0, 0), t.r.graph->node(1, 0)});
  grNet* b = t.net({row(1)});
  t.assign();
  EXPECT_EQ(a->segments[0].layers, std::vector<int32_t>(8, 2));
  EXPECT_EQ(a->segments[1].layers, (std::vector<int32_t>{0}));
  // Both layers are full for the second net; layer 0 is its cheapest overflow.
  EXPECT_EQ(b->segments[0].layers, (std::vector<int32_t>{0}));
  EXPECT_EQ(e->usage, 2);
  EXPECT_EQ(e->totalSupply(), 2);
  int32_t edges = -1, total = -1, peak = -1;
  t.r.measure(edges, total, peak);
  EXPECT_EQ(edges + total + peak, 0);
  t.r.measureLayers(edges, total, peak);
  EXPECT_EQ(edges, 1);
  EXPECT_EQ(total, 1);
  EXPECT_EQ(peak, 1);
}

TEST(MeasureLayers, SumsTheLayersOfAnEdgeAndCountsEdges) {
  Assign t(4);
  grEdge* h = t.r.graph->node(3, 1)->east;
  h->layerUsage[0] = 12;  // 2 over
  h->layerUsage[2] = 11;  // 1 over
  h->usage = 5;           // the 2-D count plays no part
  grEdge* v = t.r.graph->node(4, 0)->north;
  v->layerUsage[1] = 10;  // full, not over
  v->layerUsage[3] = 11;
  int32_t edges = -1, total = -1, peak = -1;
  t.r.measureLayers(edges, total, peak);
  EXPECT_EQ(edges, 2);
  EXPECT_EQ(total, 4);
  EXPECT_EQ(peak, 3);
  grRoute fresh(&t.top);
  fresh.measureLayers(edges, total, peak);
  EXPECT_EQ(edges + total + peak, 0);
}
