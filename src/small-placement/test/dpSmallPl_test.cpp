/*
 * Checks the one-row dynamic program by what must hold for its placements: never longer wires than
 * the start order, and cells packed slot by slot along the row. The placer's constructor does all
 * the work, so a test builds a problem, usually gives it a start order, constructs the placer and
 * reads the first solution. The helpers turn that solution back into an order and price an order
 * as a packing, so start and result are measured alike. Small hand-made cases pin exact positions,
 * and death tests cover the shapes refused.
 */
#include "small-placement/dpSmallPl.h"

#include <gtest/gtest.h>

#include <random>

#include "small-placement/smallPlStart.h"
#include "smallPlTestUtil.h"

using namespace smpltest;

namespace {

// The order of the cells by x in the first solution.
std::vector<unsigned> orderOf(const BaseSmallPlacementProblem& p) {
  const std::vector<double> x = solutionX(p);
  std::vector<unsigned> order(x.size());
  for (unsigned q = 0; q < order.size(); ++q) order[q] = q;
  // Cells with equal x keep their index order, so ties give the same order on each run.
  std::stable_sort(order.begin(), order.end(),
                   [&x](unsigned a, unsigned b) { return x[a] < x[b]; });
  return order;
}

// Prices an order without running a placer: packs it into the first row, sets each y to the row
// bottom and measures it with calculateWL, as is done for the result.
double packedWL(const BaseSmallPlacementProblem& p, const std::vector<unsigned>& order) {
  const std::vector<double> x = packedX(p, order);
  Placement pl(p.getNumCells());
  for (unsigned q = 0; q < p.getNumCells(); ++q) pl[q] = Point(x[q], p._rows[0].yMin);
  return p.calculateWL(pl);
}

}  // namespace

// Never worse than the order it starts from, for every split and start, and
// the result is a packing of the row.
TEST(DPSmallPlacer, ResultIsNoWorseThanTheStart) {
  std::mt19937 rng(31337);
  const std::vector<std::vector<const char*>> options = {
      {"-smPlSplit", "All"},
      {"-smPlSplit", "Even"},
      {"-smPlSplit", "Random"},
      {"-smPlSplit", "Even", "-smPlStart", "Random"}};
  for (unsigned trial = 0; trial < 300; ++trial) {
    RandomShape shape;
    // 2 to 10 cells, since the placer refuses a single one.
    shape.numCells = 2 + trial % 9;
    shape.numNets = 1 + trial % 20;
    shape.pointPins = trial % 3 != 0;
    shape.integral = trial % 2 == 0;
    auto base = randomProblem(rng, shape);
    const bool given = trial % 2 == 0;
    std::vector<unsigned> start(shape.numCells);
    for (unsigned q = 0; q < start.size(); ++q) start[q] = q;
    if (given) {
      std::shuffle(start.begin(), start.end(), rng);
      giveSolution(*base, start);
    }
    for (const auto& opt : options) {
      auto p = clone(*base);
      // Only the last option list has more than two words, so its length marks the random start.
      // With a given solution that list still runs, because the given order is then the one to
      // beat.
      const bool randomStart = opt.size() > 2;
      if (!given && randomStart) continue;  // start order unknown to the test
      if (!given) {
        // The analytic start order.
        Placement pl(shape.numCells);
        smallPlAnalyticX(*p, pl);
        // start carries over from the option before; sorting it again by the same keys leaves it
        // unchanged, and cells with equal x stay in index order.
        std::stable_sort(start.begin(), start.end(),
                         [&pl](unsigned a, unsigned b) { return pl[a].x < pl[b].x; });
      }
      const double startWL = packedWL(*p, start);
      DPSmallPlacer placer(*p, params(opt));
      const std::vector<unsigned> result = orderOf(*p);
      EXPECT_LE(p->calculateWL(p->_solutions[0]._placement), startWL + 1e-6)
          << "trial " << trial << " " << opt[1];
      // A packing: x as the padded slots of its order, y the row bottom.
      const std::vector<double> x = packedX(*p, result);
      for (unsigned q = 0; q < shape.numCells; ++q) {
        EXPECT_NEAR(p->_solutions[0]._placement[q].x, x[q], 1e-9);
        EXPECT_EQ(p->_solutions[0]._placement[q].y, p->_rows[0].yMin);
      }
      if (HasFailure()) return;
    }
  }
}

TEST(DPSmallPlacer, EvenSplitSwapsTwoEqualCells) {
  auto p = emptyProblem({2, 2}, 0, {makeRow(0, 0, 4, 1)});
  giveSolution(*p, {0, 1});
  DPSmallPlacer placer(*p, params({"-smPlSplit", "Even"}));
  // Without nets both orders cost 0, so this pins the choice among equals: the halves {0} and {1}
  // trade places. Each slot is 2 wide, which puts cell 1 at 0 and cell 0 at 2.
  EXPECT_EQ(solutionX(*p), (std::vector<double>{2, 0}));
  EXPECT_TRUE(p->_solutions[0]._populated);
}

TEST(DPSmallPlacer, AllSplitKeepsAnOptimalStart) {
  // The cut after the last cell packs the start unchanged.
  auto p = emptyProblem({2, 2}, 2, {makeRow(0, 0, 4, 1)});
  // Each cell has its pin 1 from its left edge. In the order 0, 1 the pins lie at 1 and 3, so the
  // nets reach 11 to -10 and 7 to 10, 18 in all. Swapped, they would reach 13 and 9, or 22, so the
  // start is strictly better.
  p->_netlist.getPinOffset(0, 0) = BBox(1, 0, 1, 0);
  p->_netlist.getPinOffset(1, 1) = BBox(1, 0, 1, 0);
  p->_netBBoxes[0] = BBox(-10, 0, -10, 0);
  p->_netBBoxes[1] = BBox(10, 0, 10, 0);
  giveSolution(*p, {0, 1});
  DPSmallPlacer placer(*p, params({}));
  EXPECT_EQ(solutionX(*p), (std::vector<double>{0, 2}));
}

TEST(DPSmallPlacer, NegativeWidthsUseTheBestFirstSearch) {
  std::mt19937 rng(4);
  for (unsigned trial = 0; trial < 60; ++trial) {
    RandomShape shape;
    shape.numCells = 3 + trial % 5;
    shape.numNets = 2 + trial % 6;
    auto p = randomProblem(rng, shape);
    // The negative width moves from cell to cell with the trial. It can put the next cell to the
    // left of this one, so sorting by x need not give back the packing order; only the wire length
    // and the populated flag are checked.
    p->_cellWidths[trial % shape.numCells] = -1.0;
    std::vector<unsigned> start(shape.numCells);
    for (unsigned q = 0; q < start.size(); ++q) start[q] = q;
    std::shuffle(start.begin(), start.end(), rng);
    giveSolution(*p, start);
    const double startWL = packedWL(*p, start);
    DPSmallPlacer placer(*p, params({"-smPlSplit", trial % 2 ? "Even" : "All"}));
    EXPECT_LE(p->calculateWL(p->_solutions[0]._placement), startWL + 1e-6);
    EXPECT_TRUE(p->_solutions[0]._populated);
  }
}

TEST(DPSmallPlacer, RefusesBadShapes) {
  auto two = emptyProblem({1, 1}, 1, {makeRow(0, 0, 4, 1), makeRow(0, 1, 4, 2)});
  EXPECT_DEATH(DPSmallPlacer(*two, params({})), rx("DP SmallPlacer can't deal with multiple rows"));
  // No row at all is refused with the same message as two rows.
  auto none = emptyProblem({1, 1}, 1, {});
  EXPECT_DEATH(DPSmallPlacer(*none, params({})),
               rx("DP SmallPlacer can't deal with multiple rows"));
  auto one = emptyProblem({1}, 1, {makeRow(0, 0, 4, 1)});
  EXPECT_DEATH(DPSmallPlacer(*one, params({})), rx("DP SmallPlacer requires at least 2 cells"));
  // 64 nets is the first count refused; the next test places 63.
  auto many = emptyProblem({1, 1}, 64, {makeRow(0, 0, 4, 1)});
  EXPECT_DEATH(DPSmallPlacer(*many, params({})),
               rx("DP SmallPlacer can't deal with this many nets"));
}

TEST(DPSmallPlacer, SixtyThreeNetsArePlaced) {
  std::mt19937 rng(63);
  RandomShape shape;
  shape.numCells = 6;
  shape.numNets = 63;
  auto p = randomProblem(rng, shape);
  DPSmallPlacer placer(*p, params({}));
  EXPECT_TRUE(p->_solutions[0]._populated);
  EXPECT_EQ(orderOf(*p).size(), 6u);
}
