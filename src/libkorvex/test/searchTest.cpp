/*
 * Checks the path search from the bottom up: edge and path costs first, then the pattern and maze
 * searches on hand-built graphs, then whole route() runs on small designs. The search tests rely
 * on the costs, since they judge a found path by pathCost with the same penalty and bend cost the
 * search was given. They set edge usage directly to create congestion, so no net has to be routed
 * first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "design.h"
#include "libkorvex/grRoute.h"

namespace {

std::vector<grPoint> cells(const std::vector<grNode*>& path) {
  std::vector<grPoint> out;
  for (const grNode* n : path)
    out.push_back({static_cast<int32_t>(n->x), static_cast<int32_t>(n->y)});
  return out;
}

// One track in each direction on layer 0: an edge with usage u makes the next path overflow by u.
void setFree(grGraph& g) {
  g.setHorizontalCapacity(0, 1);
  g.setVerticalCapacity(0, 1);
}

}  // namespace

// An edge costs (1 + history) * (1 + penalty * overflow), where overflow includes the path about
// to be added: usage + 1 - capacity, if positive. With capacity 0 and history 0.5 that is 1.5 * (1
// + 3 * 1) = 6, and at usage 2 it is 1.5 * (1 + 3 * 3) = 15.
TEST(Costs, EdgesAndPaths) {
  grGraph g(3, 2, 1);
  setFree(g);
  grEdge* e = g.node(0, 0)->east;
  EXPECT_DOUBLE_EQ(g.edgeCost(e, nullptr, 3.0), 1.0);
  e->capacity[0] = 0;
  e->history = 0.5;
  EXPECT_DOUBLE_EQ(g.edgeCost(e, nullptr, 3.0), 1.5 * 4.0);
  e->usage = 2;
  EXPECT_DOUBLE_EQ(g.edgeCost(e, nullptr, 3.0), 1.5 * 10.0);
  g.setNumNets(1);
  grNet* n = g.createNet(nullptr, 0);
  n->addEdge(e);
  // An edge the net already uses costs a flat 0.2 despite its history and overflow, which favours
  // sharing it.
  EXPECT_DOUBLE_EQ(g.edgeCost(e, n, 3.0), 0.2);
  EXPECT_EQ(g.pathCost(nullptr, {g.node(1, 1)}, 1.0, 0.5), 0.0);
  EXPECT_TRUE(std::isinf(g.pathCost(nullptr, {g.node(0, 0), g.node(2, 0)}, 1.0, 0.5)));
}

TEST(PatternRoute, NorthFirstLOnAnEmptyGrid) {
  grGraph g(4, 3, 1);
  setFree(g);
  std::vector<grNode*> path;
  g.patternRoute(nullptr, g.node(0, 0), g.node(3, 2), 1.0, 0.5, path);
  EXPECT_EQ(cells(path), (std::vector<grPoint>{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}}));
  EXPECT_DOUBLE_EQ(g.pathCost(nullptr, path, 1.0, 0.5), 5.5);
  // Toward lower coordinates, and a blocked first leg moves the bend.
  g.node(3, 1)->north->usage = 5;
  // At usage 5 the edge costs 1 + 1 * 5 = 6, so starting down column 3 totals 10.5 against 5.5 for
  // going west first.
  g.patternRoute(nullptr, g.node(3, 2), g.node(0, 0), 1.0, 0.5, path);
  EXPECT_EQ(cells(path), (std::vector<grPoint>{{3, 2}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}}));
  g.patternRoute(nullptr, g.node(1, 1), g.node(1, 1), 1.0, 0.5, path);
  EXPECT_EQ(cells(path), (std::vector<grPoint>{{1, 1}}));
}

TEST(MazeRoute, CheapestPathInsideTheBox) {
  grGraph g(3, 3, 1);
  setFree(g);
  g.node(1, 0)->east->usage = 5;
  std::vector<grNode*> path;
  // The box reaches beyond the grid on all sides, which the search must tolerate. Straight along
  // row 0 would cost 1 + 6 = 7.
  ASSERT_TRUE(g.mazeRoute(nullptr, g.node(0, 0), g.node(2, 0), -5, -5, 10, 10, 1.0, 0.5, path));
  // Up, across and down: four edges and two bends.
  EXPECT_EQ(cells(path), (std::vector<grPoint>{{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 0}}));
  EXPECT_DOUBLE_EQ(g.pathCost(nullptr, path, 1.0, 0.5), 5.0);
  EXPECT_EQ(path.front(), g.node(0, 0));
  EXPECT_EQ(path.back(), g.node(2, 0));
  // Confined to row 0 it must take the congested edge.
  ASSERT_TRUE(g.mazeRoute(nullptr, g.node(0, 0), g.node(2, 0), 0, 0, 2, 0, 1.0, 0.5, path));
  EXPECT_EQ(path.size(), 3u);
  // A box without the target fails with an empty path.
  EXPECT_FALSE(g.mazeRoute(nullptr, g.node(0, 0), g.node(2, 2), 0, 0, 1, 2, 1.0, 0.5, path));
  EXPECT_TRUE(path.empty());
  // Equal ends succeed even though the box leaves their cell out.
  ASSERT_TRUE(g.mazeRoute(nullptr, g.node(2, 2), g.node(2, 2), 0, 0, 0, 0, 1.0, 0.5, path));
  EXPECT_EQ(cells(path), (std::vector<grPoint>{{2, 2}}));
}

TEST(MazeRoute, AgreesWithPatternCostOnFreeGridsAndNeverCostsMore) {
  std::mt19937 rng(7);
  grGraph g(8, 8, 1);
  setFree(g);
  for (int round = 0; round < 100; ++round) {
    for (uint32_t k = 0; k < 64; ++k) {
      if (g.nodes[k]->east) g.nodes[k]->east->usage = static_cast<int32_t>(rng() % 3);
      if (g.nodes[k]->north) g.nodes[k]->north->usage = static_cast<int32_t>(rng() % 3);
    }
    grNode* a = g.nodes[rng() % 64];
    grNode* b = g.nodes[rng() % 64];
    std::vector<grNode*> maze, pattern;
    // The box covers the whole grid, so the pattern path is among those the maze search can choose
    // and bounds its cost from above; 1e-9 absorbs rounding.
    ASSERT_TRUE(g.mazeRoute(nullptr, a, b, 0, 0, 7, 7, 2.0, 0.5, maze));
    g.patternRoute(nullptr, a, b, 2.0, 0.5, pattern);
    EXPECT_LE(g.pathCost(nullptr, maze, 2.0, 0.5), g.pathCost(nullptr, pattern, 2.0, 0.5) + 1e-9);
  }
}

TEST(Reroute, StopsByStallOrIterationBound) {
  // A local net on layers without capacity: overflow that no path crosses.
  struct Case {
    // The counts fit a first iteration that sets the figure to beat and is no stall itself: a
    // stall limit of 5 ends at 1 + 5 = 6, and a limit of 0 still takes a second iteration.
    int32_t maxIterations, maxStall, expectIterations;
  } cases[] = {{30, 5, 6}, {30, 0, 2}, {0, 5, 0}, {3, 5, 3}};
  for (const Case& c : cases) {
    Design d({0, 0, 300, 300});
    d.layer(1, "M1", 0, 10);
    d.layer(2, "M2", 1, 10);
    norb::cellView cell(&d.lib, "BUF");
    norb::term* a = cell.createTerm("A", norb::signalSig, 0);
    a->addPort({0, 0, 2, 2}, 1);
    norb::net* n = d.top.createNet("n", norb::signalSig, false);
    // Both pins fall in the middle one of 3 by 3 gcells of size 100. The net counts on the four
    // edges around it, each without capacity, hence overflow 4 and peak 1.
    d.top.createInstPin(n, d.top.createInst("u", &cell, {150, 150}, norb::R0), a);
    d.top.createInstPin(n, d.top.createInst("v", &cell, {160, 160}, norb::R0), a);
    grRoute r(&d.top);
    r.tracksPerGcellX = r.tracksPerGcellY = 10;
    r.setLayerReserve(0, 1.0);
    r.setLayerReserve(1, 1.0);
    r.maxRerouteIterations = c.maxIterations;
    r.maxStallIterations = c.maxStall;
    bool ok = false;
    Captured out = capture([&] { ok = r.route(); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(r.rerouteIterations, c.expectIterations) << c.maxIterations << " " << c.maxStall;
    EXPECT_EQ(r.totalOverflow, 4);
    if (c.expectIterations > 0) {
      EXPECT_NE(out.out.find("Rip-up and reroute 1: 0 segments rerouted, 4 overflowed edges, "
                             "total overflow 4, peak 1\n"),
                std::string::npos);
    }
  }
}

TEST(Route, EveryPathJoinsItsPinsThroughNeighbours) {
  Design d({0, 0, 2000, 2000});
  d.layer(1, "M1", 0, 10);
  d.layer(2, "M2", 1, 10);
  d.layer(3, "M3", 0, 10);
  norb::cellView cell(&d.lib, "BUF");
  norb::term* a = cell.createTerm("A", norb::signalSig, 0);
  a->addPort({0, 0, 2, 2}, 1);
  std::mt19937 rng(3);
  for (int i = 0; i < 60; ++i) {
    norb::net* n = d.top.createNet("n" + std::to_string(i), norb::signalSig, false);
    int pins = 2 + static_cast<int>(rng() % 5);
    for (int k = 0; k < pins; ++k) {
      d.top.createInstPin(
          n, d.top.createInst("u", &cell, {int32_t(rng() % 2000), int32_t(rng() % 2000)}, norb::R0),
          a);
    }
  }
  grRoute r(&d.top);
  r.tracksPerGcellX = r.tracksPerGcellY = 4;  // tight: rip-up has work to do
  bool ok = false;
  capture([&] { ok = r.route(); });
  ASSERT_TRUE(ok);
  int64_t steps = 0;
  for (uint64_t i = 0; i < r.graph->numNets; ++i) {
    for (const grSegment& s : r.graph->nets[i]->segments) {
      ASSERT_FALSE(s.path.empty());
      EXPECT_EQ(s.path.front(), r.graph->node(s.from->x, s.from->y));
      EXPECT_EQ(s.path.back(), r.graph->node(s.to->x, s.to->y));
      for (size_t k = 1; k < s.path.size(); ++k) {
        EXPECT_NE(grEdgeBetween(s.path[k - 1], s.path[k]), nullptr);
        // Each step lies on a layer of its direction.
        ASSERT_EQ(s.layers.size(), s.path.size() - 1);
        const int32_t dir = s.path[k - 1]->y == s.path[k]->y ? 0 : 1;
        ASSERT_GE(s.layers[k - 1], 0);
        EXPECT_EQ(r.layers[s.layers[k - 1]].dir, dir);
      }
      steps += static_cast<int64_t>(s.path.size()) - 1;
    }
  }
  // Without steps, reroutes and vias the loop above would pass while proving little.
  EXPECT_GT(steps, 0);
  EXPECT_GT(r.rerouteIterations, 0);
  EXPECT_GT(r.vias, 0);
}
