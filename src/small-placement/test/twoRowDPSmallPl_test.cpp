#include "small-placement/twoRowDPSmallPl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "smallPlTestUtil.h"

using namespace smpltest;

namespace {

// The fill of the identity order: row 0 up to the first cell that does not
// fit (the first cell always), row 1 the rest; cells abut from each row's
// left end.
Placement fillOf(const BaseSmallPlacementProblem& p) {
  Placement pl(p.getNumCells());
  double x[2] = {p._rows[0].xMin, p._rows[1].xMin};
  bool second = false;
  for (unsigned q = 0; q < p.getNumCells(); ++q) {
    const double w = p._cellWidths[q];
    if (!second && (q == 0 || x[0] + w <= p._rows[0].xMax)) {
      pl[q] = Point(x[0], p._rows[0].yMin);
      x[0] += w;
    } else {
      second = true;
      pl[q] = Point(x[1], p._rows[1].yMin);
      x[1] += w;
    }
  }
  return pl;
}

// Each row's cells abut from the row's left end, at the row's bottom.
void expectRowsPacked(const BaseSmallPlacementProblem& p) {
  const Placement& pl = p._solutions[0]._placement;
  for (unsigned r = 0; r < 2; ++r) {
    std::vector<unsigned> cells;
    for (unsigned q = 0; q < p.getNumCells(); ++q)
      if (pl[q].y == p._rows[r].yMin) cells.push_back(q);
    std::stable_sort(cells.begin(), cells.end(), [&pl, &p](unsigned a, unsigned b) {
      // Zero-width cells share an x with their right neighbour.
      return pl[a].x < pl[b].x || (pl[a].x == pl[b].x && p._cellWidths[a] < p._cellWidths[b]);
    });
    double at = p._rows[r].xMin;
    for (unsigned q : cells) {
      EXPECT_NEAR(pl[q].x, at, 1e-9) << "row " << r << " cell " << q;
      at += p._cellWidths[q];
    }
  }
}

}  // namespace

// A thousand random problems: no cross-check failure, never worse than the
// fill, and the rows stay packed.
TEST(TwoRowDPSmallPlacer, NeverWorseThanItsFillOverRandomProblems) {
  std::mt19937 rng(777);
  for (unsigned trial = 0; trial < 1000; ++trial) {
    RandomShape shape;
    shape.numRows = 2;
    shape.numCells = 2 + trial % 8;
    shape.numNets = 1 + trial % 24;
    shape.pointPins = trial % 3 != 0;
    shape.integral = trial % 4 != 0;
    auto p = randomProblem(rng, shape);
    if (trial % 7 == 0) p->_cellWidths[trial % shape.numCells] = 0.0;
    const double fillWL = p->calculateWL(fillOf(*p));
    twoRowDPSmallPlacer placer(*p, params({}));
    EXPECT_TRUE(p->_solutions[0]._populated);
    EXPECT_LE(p->calculateWL(p->_solutions[0]._placement), fillWL + 1e-6) << "trial " << trial;
    EXPECT_LE(placer._bestCost, fillWL + 1e-6);
    expectRowsPacked(*p);
    if (HasFailure()) return;
  }
}

TEST(TwoRowDPSmallPlacer, GivenSolutionDropsEveryCostlierSuccessor) {
  std::mt19937 rng(8);
  for (unsigned trial = 0; trial < 100; ++trial) {
    RandomShape shape;
    shape.numRows = 2;
    shape.numCells = 3 + trial % 7;
    shape.numNets = 2 + trial % 10;
    auto p = randomProblem(rng, shape);
    p->_solutions[0]._populated = true;  // the ironer fills it; its points are not read
    const double fillWL = p->calculateWL(fillOf(*p));
    twoRowDPSmallPlacer placer(*p, params({}));
    EXPECT_TRUE(placer._initSolnGiven);
    EXPECT_LE(p->calculateWL(p->_solutions[0]._placement), fillWL + 1e-6);
    expectRowsPacked(*p);
  }
}

TEST(TwoRowDPSmallPlacer, FillIsKeptWhenNothingBetterExists) {
  // No nets: nothing improves, the fill stays. Row 0 holds 4 units: cells 0
  // and 1 fit, cell 2 does not, so 2 and 3 (which would fit) go to row 1.
  auto p = emptyProblem({2, 2, 3, 0}, 0, {makeRow(0, 0, 4, 1), makeRow(0, 1, 4, 2)});
  twoRowDPSmallPlacer placer(*p, params({}));
  const Placement& pl = p->_solutions[0]._placement;
  EXPECT_EQ(pl[0], Point(0, 0));
  EXPECT_EQ(pl[1], Point(2, 0));
  EXPECT_EQ(pl[2], Point(0, 1));
  EXPECT_EQ(pl[3], Point(3, 1));
}

TEST(TwoRowDPSmallPlacer, FirstCellGoesToRowZeroEvenWhenTooWide) {
  auto p = emptyProblem({9, 1}, 0, {makeRow(0, 0, 4, 1), makeRow(0, 1, 4, 2)});
  twoRowDPSmallPlacer placer(*p, params({}));
  EXPECT_EQ(p->_solutions[0]._placement[0], Point(0, 0));
  EXPECT_EQ(p->_solutions[0]._placement[1], Point(0, 1));
}

TEST(TwoRowDPSmallPlacer, MovesACellToItsNet) {
  // Cell 2 is tied to outside pins above row 1's right end; the fill puts it
  // in row 0. The search moves it to row 1's end.
  auto p = emptyProblem({2, 2, 2}, 1, {makeRow(0, 0, 6, 10), makeRow(0, 10, 6, 20)});
  p->_netlist.getPinOffset(2, 0) = BBox(1, 5, 1, 5);
  p->_netBBoxes[0] = BBox(20, 30, 20, 30);
  twoRowDPSmallPlacer placer(*p, params({}));
  EXPECT_EQ(p->_solutions[0]._placement[2].y, 10.0);
  // Best: all three in row 1, cell 2 last (pin at 5, 15): 15 + 15.
  EXPECT_NEAR(p->calculateWL(p->_solutions[0]._placement), 30.0, 1e-9);
}

TEST(TwoRowDPSmallPlacer, RefusesBadShapes) {
  auto one = emptyProblem({1, 1}, 1, {makeRow(0, 0, 4, 1)});
  EXPECT_DEATH(twoRowDPSmallPlacer(*one, params({})), rx("DP2D requires two rows"));
  auto three =
      emptyProblem({1, 1}, 1, {makeRow(0, 0, 4, 1), makeRow(0, 1, 4, 2), makeRow(0, 2, 4, 3)});
  EXPECT_DEATH(twoRowDPSmallPlacer(*three, params({})), rx("DP2D requires two rows"));
  auto single = emptyProblem({1}, 1, {makeRow(0, 0, 4, 1), makeRow(0, 1, 4, 2)});
  EXPECT_DEATH(twoRowDPSmallPlacer(*single, params({})), rx("DP2D requires >= 2 cells"));
  auto many = emptyProblem({1, 1}, 64, {makeRow(0, 0, 4, 1), makeRow(0, 1, 4, 2)});
  EXPECT_DEATH(twoRowDPSmallPlacer(*many, params({})), rx("DP2D can't deal with this many nets"));
}

TEST(TwoRowDPSmallPlacer, SixtyThreeNetsArePlaced) {
  std::mt19937 rng(63);
  RandomShape shape;
  shape.numRows = 2;
  shape.numCells = 6;
  shape.numNets = 63;
  auto p = randomProblem(rng, shape);
  const double fillWL = p->calculateWL(fillOf(*p));
  twoRowDPSmallPlacer placer(*p, params({}));
  EXPECT_LE(p->calculateWL(p->_solutions[0]._placement), fillWL + 1e-6);
}

TEST(TwoRowDPSmallPlacer, TableSizeIsCheckedAgainstTheLimit) {
  std::mt19937 rng(1);
  RandomShape shape;
  shape.numRows = 2;
  shape.numCells = 12;
  shape.numNets = 5;
  auto p = randomProblem(rng, shape);
  const std::size_t saved = twoRowDPSmallPlacer::maxSearchBytes;
  twoRowDPSmallPlacer::maxSearchBytes = 1000;
  EXPECT_DEATH(twoRowDPSmallPlacer(*p, params({})), rx("DP2D problem too large"));
  twoRowDPSmallPlacer::maxSearchBytes = saved;

  // Many cells of both signs: the worst table overflows any size_t.
  auto big = emptyProblem(std::vector<double>(1000, 1.0), 1,
                          {makeRow(0, 0, 600, 1), makeRow(0, 1, 600, 2)});
  for (unsigned q = 0; q < 500; ++q) big->_cellWidths[q] = -1.0;
  EXPECT_DEATH(twoRowDPSmallPlacer(*big, params({})), rx("more than SIZE_MAX"));
}

TEST(TwoRowDPSmallPlacer, SearchBytesOverflowIsDetected) {
  auto p = emptyProblem({1, 1}, 1, {makeRow(0, 0, 4, 1), makeRow(0, 1, 4, 2)});
  twoRowDPSmallPlacer placer(*p, params({}));
  const std::size_t small[4] = {1, 1, 0, 0};
  EXPECT_LT(placer.searchBytes(small), 100000u);
  const std::size_t huge[4] = {1u << 20, 1u << 20, 1u << 20, 0};
  EXPECT_EQ(placer.searchBytes(huge), SIZE_MAX);
}

// One pin 1e17 above its cell: the search and the replay of its lists sum
// the cost in different orders, 16 apart at that size, and the same lists
// were taken as better than themselves without end.
TEST(TwoRowDPSmallPlacer, EndsWhenAHugePinOffsetAbsorbsTheCost) {
  EXPECT_EXIT(
      {
        alarm(20);
        auto p = emptyProblem({3, 2, 3, 2}, 3, {makeRow(0, 0, 7, 10), makeRow(0, 10, 7, 20)});
        p->_netlist.getPinOffset(0, 0) = BBox(3, 1e17, 3, 1e17);
        p->_netlist.getPinOffset(1, 0) = BBox(0, 5, 0, 5);
        p->_netlist.getPinOffset(1, 1) = BBox(2, 5, 2, 5);
        p->_netlist.getPinOffset(2, 1) = BBox(1, 5, 1, 5);
        p->_netlist.getPinOffset(0, 2) = BBox(0, 5, 0, 5);
        p->_netlist.getPinOffset(3, 2) = BBox(2, 5, 2, 5);
        const double fillWL = p->calculateWL(fillOf(*p));
        twoRowDPSmallPlacer placer(*p, params({}));
        const bool ok =
            p->_solutions[0]._populated && p->calculateWL(p->_solutions[0]._placement) <= fillWL;
        std::exit(ok ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}
