/*
 * Tests AnalyticalSolver, which places cells between the pins they connect to, first by itself and
 * then through BrovaPlacer. The solver takes lists of cells with one box per list and returns
 * locations in the same nested order. solveSOR iterates until the movement is within a tolerance,
 * and solveQuadraticMin also brings the centre of gravity of a box's cells to the box centre.
 * Results are compared with positions worked out by hand or with area-weighted means.
 */
#include "topdown/quadratic.h"

#include <gtest/gtest.h>

#include <random>

#include "HGraph/hgWDims.h"
#include "passTestUtil.h"

namespace {

// c0 between terminals west (10, 25) and east (90, 25); c1 on no net.
tdtest::Design lineDesign() {
  tdtest::Design d;
  d.nodes = bintest::cells(2);
  d.nodes.push_back({"west", 1, 1, true, 10, 25, true});
  d.nodes.push_back({"east", 1, 1, true, 90, 25, true});
  d.nets = {{{"c0"}, {"west"}}, {{"c0"}, {"east"}}};
  return d;
}

struct Solve {
  std::vector<std::vector<unsigned>> cells;
  std::vector<BBox> boxes;
};

// In x both pin offsets are 0.5 and cancel, so c0 goes to (10 + 90) / 2 = 50. In y it is 25.5 - 5
// = 20.5. The box that ends at 40 holds east at 40 instead of 90: (10 + 40) / 2 = 25.
TEST(Quadratic, CellSettlesBetweenItsPinsAndFarPinsAreClamped) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(lineDesign().write(dir));
  const unsigned c0 = tdtest::nodeIndex(*rbp, "c0"), c1 = tdtest::nodeIndex(*rbp, "c1");
  // Pins at node centres: terminal pins at (10.5, 25.5) and (90.5, 25.5), c0's at (0.5, 5).
  struct Case {
    BBox box;
    Point expected;
  };
  for (const Case& c :
       {Case{BBox(0, 0, 100, 50), Point(50, 20.5)}, Case{BBox(0, 0, 40, 50), Point(25, 20.5)}}) {
    Solve s{{{c0, c1}}, {c.box}};
    AnalyticalSolver solver(*rbp, rbp->getPlacement(), s.cells, s.boxes);
    EXPECT_GT(solver.solveSOR(1e-9, false), 1u);
    EXPECT_NEAR(solver.getNodeLocs()[0][0].x, c.expected.x, 1e-6);
    EXPECT_NEAR(solver.getNodeLocs()[0][0].y, c.expected.y, 1e-6);
    // Without nets a cell stays where it started.
    EXPECT_EQ(solver.getNodeLocs()[0][1], rbp->getPlacement()[c1]);
  }
}

TEST(Quadratic, SkippedNetsMoveNothingButTheCentreOfGravity) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(lineDesign().write(dir));
  const unsigned c0 = tdtest::nodeIndex(*rbp, "c0"), c1 = tdtest::nodeIndex(*rbp, "c1");
  PlacementWOrient start = rbp->getPlacement();
  start[c0] = Point(10, 10);
  start[c1] = Point(30, 20);
  Solve s{{{c0, c1}}, {BBox(0, 0, 100, 50)}};
  AnalyticalSolver solver(*rbp, start, s.cells, s.boxes);
  // Both nets have two pins, so a limit of 1 leaves none to pull on c0, and solveSOR changes
  // nothing. The mean of the two cells then goes from (20, 15) to the box centre (50, 25).
  solver.setSkipNetsLargerThan(1);
  EXPECT_EQ(solver.solveSOR(1.0, false), 1u);
  EXPECT_EQ(solver.getNodeLocs()[0][0], Point(10, 10));
  solver.solveQuadraticMin(1.0);
  const auto& u = solver.getNodeLocs()[0];
  EXPECT_NEAR((u[0].x + u[1].x) / 2, 50, 1e-9);
  EXPECT_NEAR((u[0].y + u[1].y) / 2, 25, 1e-9);
}

TEST(Quadratic, CombinationPutsEachBinsCentreOfGravityAtItsCentre) {
  std::mt19937 gen(113);
  tdtest::Design d;
  d.nodes = bintest::cells(24);
  for (unsigned i = 0; i < 24; ++i) d.nodes[i].w = 1 + gen() % 3;
  for (int t = 0; t < 4; ++t)
    d.nodes.push_back(
        {"t" + std::to_string(t), 1, 1, true, double(gen() % 100), double(gen() % 50), true});
  for (int n = 0; n < 30; ++n) {
    // The step from a to b is 1 to 27 modulo 28, so a net never joins a node to itself.
    const unsigned a = gen() % 28, b = (a + 1 + gen() % 27) % 28;
    auto name = [](unsigned v) {
      return v < 24 ? "c" + std::to_string(v) : "t" + std::to_string(v - 24);
    };
    d.nets.push_back({{name(a), 0.25, -1}, {name(b)}});
  }
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(d.write(dir));
  Solve s{{{}, {}, {}}, {BBox(0, 0, 30, 50), BBox(30, 0, 70, 50), BBox(70, 0, 100, 50)}};
  PlacementWOrient start = rbp->getPlacement();
  for (unsigned i = 0; i < 24; ++i) {
    const unsigned c = tdtest::nodeIndex(*rbp, "c" + std::to_string(i));
    s.cells[i % 3].push_back(c);
    start[c] = s.boxes[i % 3].getGeomCenter();
  }
  AnalyticalSolver solver(*rbp, start, s.cells, s.boxes);
  solver.solveQuadraticMin(0.01);
  const HGraphWDimensions& hg = rbp->getHGraph();
  for (unsigned b = 0; b < 3; ++b) {
    // The mean is weighted by cell area and taken over locations, not cell centres. It holds to
    // 1e-6 although the solve used a tolerance of 0.01.
    Point sum;
    double area = 0;
    for (unsigned i = 0; i < s.cells[b].size(); ++i) {
      const unsigned c = s.cells[b][i];
      const double a = hg.getNodeWidth(c) * hg.getNodeHeight(c);
      sum += a * solver.getNodeLocs()[b][i];
      area += a;
    }
    EXPECT_NEAR(sum.x / area, s.boxes[b].getGeomCenter().x, 1e-6);
    EXPECT_NEAR(sum.y / area, s.boxes[b].getGeomCenter().y, 1e-6);
  }
}

TEST(Quadratic, PlacerStartWritesTheSolutionIntoItsLocations) {
  bintest::World w(lineDesign(), {"-useQuad", "-noCOG"});
  // c0 ends near y = 20.5 and c1 at 25, a mean below the box centre of 25: with -noCOG no shift to
  // the centre follows.
  passtest::install(w, {{{"c0", "c1"}, BBox(0, 0, 100, 50)}});
  BrovaPlacer& pl = *w.placer;
  pl.solveQuadraticMinSoln();
  // Stops once a sweep moves no more than 1 (a hundredth of the layout).
  EXPECT_NEAR(pl._placement[w.id("c0")].x, 50, 1.0);
  EXPECT_NEAR(pl._placement[w.id("c0")].y, 20.5, 1.0);
  EXPECT_EQ(pl._placement[w.id("c1")], Point(50, 25));
}

}  // namespace
