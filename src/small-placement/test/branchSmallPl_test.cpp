#include "small-placement/branchSmallPl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "smallPlTestUtil.h"

using namespace smpltest;

namespace {

double floorArgument(const BaseSmallPlacementProblem& p, const char* minWL) {
  const double h = p._rows[0].yMax - p._rows[0].yMin;
  const std::string m = minWL;
  if (m == "HalfRowHeight") return 0.5 * h;
  if (m == "RowHeight") return h;
  if (m == "TwiceRowHeight") return 2 * h;
  return 0.0;
}

// Slots of padded widths that tile the row: some order of the cells.
void expectPacked(const BaseSmallPlacementProblem& p) {
  const std::vector<double> pw = smallPlPaddedWidths(p);
  std::vector<unsigned> order(p.getNumCells());
  for (unsigned q = 0; q < order.size(); ++q) order[q] = q;
  const std::vector<double> x = solutionX(p);
  std::sort(order.begin(), order.end(), [&x](unsigned a, unsigned b) { return x[a] < x[b]; });
  double at = p._rows[0].xMin;
  for (unsigned q : order) {
    EXPECT_NEAR(x[q], at, 1e-9);
    EXPECT_EQ(p._solutions[0]._placement[q].y, p._rows[0].yMin);
    at += pw[q];
  }
  EXPECT_TRUE(p._solutions[0]._populated);
}

}  // namespace

// Exactness: for every floor option and both assignments, the cost of the
// placement found equals the best over all N! orders.
TEST(BranchSmallPlacer, MatchesBruteForceUpToSevenCells) {
  std::mt19937 rng(2024);
  const char* minWLs[] = {"None", "HalfRowHeight", "RowHeight", "TwiceRowHeight"};
  unsigned runs = 0;
  for (unsigned n = 1; n <= 7; ++n) {
    const unsigned trials = n <= 5 ? 12 : 4;
    for (unsigned trial = 0; trial < trials; ++trial) {
      RandomShape shape;
      shape.numCells = n;
      shape.numNets = 1 + (trial * 7 + n) % 12;
      shape.integral = trial % 2 == 0;
      auto base = randomProblem(rng, shape);
      for (const char* minWL : minWLs)
        for (bool leftOnly : {false, true}) {
          std::vector<const char*> args{"-smPlMinWL", minWL};
          if (leftOnly) args.push_back("-smPlLeftOnly");
          auto p = clone(*base);
          BranchSmallPlacer placer(*p, params(args));
          const std::vector<double> floors = netFloors(*p, floorArgument(*p, minWL));
          const double best = bruteForceFloorCost(*p, floors);
          EXPECT_NEAR(floorCost(*p, solutionX(*p), floors), best, 1e-7)
              << "n=" << n << " minWL=" << minWL << " leftOnly=" << leftOnly;
          expectPacked(*p);
          ++runs;
          if (HasFailure()) return;
        }
    }
  }
  EXPECT_GT(runs, 300u);
}

// The subset bound prunes a prefix that is not cheaper than an earlier one of
// the same cells, although their open nets may end elsewhere: it trades
// exactness for speed. What holds: the result is never worse than the start
// orders (the given one and the identity), and the search without the bound
// on the same problems is exact.
TEST(BranchSmallPlacer, SubsetBoundNeverLosesToTheStartOrders) {
  std::mt19937 rng(7);
  for (unsigned trial = 0; trial < 300; ++trial) {
    RandomShape shape;
    shape.numCells = 2 + trial % 6;
    shape.numNets = 1 + trial % 11;
    shape.integral = trial % 2 == 0;
    auto base = randomProblem(rng, shape);
    std::vector<unsigned> given(shape.numCells), identity(shape.numCells);
    for (unsigned q = 0; q < shape.numCells; ++q) given[q] = identity[q] = q;
    std::shuffle(given.begin(), given.end(), rng);
    giveSolution(*base, given);
    const std::vector<double> floors = netFloors(*base, 0.0);
    const double optimum = bruteForceFloorCost(*base, floors);

    auto p = clone(*base);
    BranchSmallPlacer placer(*p, params({"-subsetBound", "-smPlLeftOnly"}));
    const double cost = floorCost(*p, solutionX(*p), floors);
    EXPECT_LE(cost, floorCost(*p, packedX(*p, given), floors) + 1e-9) << trial;
    EXPECT_LE(cost, floorCost(*p, packedX(*p, identity), floors) + 1e-9) << trial;
    EXPECT_GE(cost, optimum - 1e-7) << trial;
    expectPacked(*p);

    auto q = clone(*base);
    BranchSmallPlacer exact(*q, params({"-smPlLeftOnly"}));
    EXPECT_NEAR(floorCost(*q, solutionX(*q), floors), optimum, 1e-7) << trial;
    if (HasFailure()) return;
  }
}

TEST(BranchSmallPlacer, OneCellGoesToTheRowStart) {
  auto p = emptyProblem({3}, 1, {makeRow(5, 2, 20, 12)});
  p->_netlist.getPinOffset(0, 0) = BBox(1, 1, 1, 1);
  p->_netBBoxes[0] = BBox(30, 0, 40, 5);
  BranchSmallPlacer placer(*p, params({}));
  EXPECT_EQ(p->_solutions[0]._placement[0].x, 5.0);
  EXPECT_EQ(p->_solutions[0]._placement[0].y, 2.0);
  EXPECT_TRUE(p->_solutions[0]._populated);
}

TEST(BranchSmallPlacer, NoCellsIsNoWork) {
  auto p = emptyProblem({}, 0, {makeRow(0, 0, 5, 1)});
  BranchSmallPlacer placer(*p, params({}));
  EXPECT_TRUE(placer._queue.empty());
  EXPECT_TRUE(p->_solutions[0]._populated);
}

TEST(BranchSmallPlacer, GivenOrderIsKeptWhenNothingIsStrictlyBetter) {
  // No nets: every order costs the same. The given order replaces the
  // analytic one only when strictly cheaper, so the analytic order (all
  // cells at the centre, queue order 2, 1, 0 kept) stays, and the search
  // finds nothing strictly better.
  auto p = emptyProblem({1, 2, 3}, 0, {makeRow(0, 0, 6, 1)});
  giveSolution(*p, {2, 0, 1});
  BranchSmallPlacer placer(*p, params({"-smPlLeftOnly"}));
  EXPECT_EQ(solutionX(*p), (std::vector<double>{5, 3, 0}));
}

TEST(BranchSmallPlacer, GivenOrderWinsWhenStrictlyCheaper) {
  // Net 0 ties cell 0 to outside pins at the right end, net 1 ties cell 1 to
  // the left. The given order (1, 0) is optimal.
  auto p = emptyProblem({2, 2}, 2, {makeRow(0, 0, 4, 1)});
  p->_netlist.getPinOffset(0, 0) = BBox(1, 0, 1, 0);
  p->_netlist.getPinOffset(1, 1) = BBox(1, 0, 1, 0);
  p->_netBBoxes[0] = BBox(10, 0, 10, 0);
  p->_netBBoxes[1] = BBox(-10, 0, -10, 0);
  giveSolution(*p, {1, 0});
  BranchSmallPlacer placer(*p, params({}));
  EXPECT_EQ(solutionX(*p), (std::vector<double>{2, 0}));
}

TEST(BranchSmallPlacer, RefusesOtherRowCountsAndTooManyCellsForTheSubsetBound) {
  auto two = emptyProblem({1, 1}, 1, {makeRow(0, 0, 4, 1), makeRow(0, 1, 4, 2)});
  EXPECT_DEATH(BranchSmallPlacer(*two, params({})),
               rx("BB SmallPlacer can't deal with multiple rows"));
  auto none = emptyProblem({1, 1}, 1, {});
  EXPECT_DEATH(BranchSmallPlacer(*none, params({})),
               rx("BB SmallPlacer can't deal with multiple rows"));
  auto sixteen = emptyProblem(std::vector<double>(16, 1.0), 1, {makeRow(0, 0, 20, 1)});
  EXPECT_DEATH(BranchSmallPlacer(*sixteen, params({"-subsetBound", "-smPlLeftOnly"})),
               rx("Can't take more than 15 cells at the moment"));
}

// Nets from 64 on stay out of the open-net masks: the bound is weaker, the
// result still exact.
TEST(BranchSmallPlacer, ManyNetsArePlaced) {
  std::mt19937 rng(63);
  for (unsigned nets : {63u, 64u, 65u, 120u}) {
    RandomShape shape;
    shape.numCells = 5;
    shape.numNets = nets;
    auto base = randomProblem(rng, shape);
    for (bool leftOnly : {false, true}) {
      auto p = clone(*base);
      BranchSmallPlacer placer(*p, params(leftOnly ? std::vector<const char*>{"-smPlLeftOnly"}
                                                   : std::vector<const char*>{}));
      const std::vector<double> floors = netFloors(*p, 0.0);
      EXPECT_NEAR(floorCost(*p, solutionX(*p), floors), bruteForceFloorCost(*p, floors), 1e-7)
          << nets << " nets, leftOnly " << leftOnly;
      expectPacked(*p);
    }
  }
}

TEST(BranchSmallPlacer, VerboseRunReportsItsBounds) {
  std::mt19937 rng(5);
  RandomShape shape;
  shape.numCells = 4;
  auto p = randomProblem(rng, shape);
  BaseSmallPlacer::Parameters prm = params({});
  prm.verb = Verbosity("1 1 6");
  const std::string out = captureStdout([&] { BranchSmallPlacer placer(*p, prm); });
  EXPECT_NE(out.find(" Initial solution gave cost : "), std::string::npos);
  EXPECT_NE(out.find(" Initial Bound: "), std::string::npos);
  EXPECT_NE(out.find(" Total Add Operations: "), std::string::npos);
  EXPECT_NE(out.find("Final soln has cost: "), std::string::npos);
}
