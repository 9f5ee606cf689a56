/*
 * Tests the checker that keeps partition areas inside their capacity windows, and its base class.
 * The tests build a small graph, wrap it in a problem whose tolerance sets the windows, and hand
 * the checker an assignment with known areas. Queries must agree with sums done by hand. Moves,
 * enforce and balance change the assignment itself, so the checker's running areas can be compared
 * with a fresh count.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "Partitioning/1balanceChk.h"
#include "Partitioning/test/testGraphs.h"

namespace {

// Areas 60 and 40 against windows [45, 55]: modules of weight 5, 12, 16 and
// the rest in 27 and 40.
struct SixtyForty {
  // g is declared before tw because members are built in declaration order and tw is built from g.
  SixtyForty() : g(5, {{0, 1, 2, 3, 4}}, {5, 12, 16, 27, 40}), tw(g, 0.1), part{1, 1, 1, 1, 2} {}
  TestGraph g;
  TwoWayProblem tw;
  Partitioning part;
};

TEST(SingleBalanceLegality, SixtyFortyExample) {
  SixtyForty f;
  SingleBalanceLegality leg(*f.tw.problem, f.part);
  EXPECT_EQ(leg.getActualCaps(), (std::vector<double>{60, 40}));
  EXPECT_DOUBLE_EQ(leg.getMaxCaps()[0], 55);
  EXPECT_DOUBLE_EQ(leg.getMinCaps()[1], 45);
  EXPECT_FALSE(leg.isPartLegal());
  EXPECT_DOUBLE_EQ(leg.getMaxViolation(), 5);
  EXPECT_DOUBLE_EQ(leg.getViolation(), 5);
  EXPECT_DOUBLE_EQ(leg.getMaxDiffFromIdeal(), 10);
  // Module 0 would leave 55 and 45, both exactly on a bound, which still counts as legal; module 1
  // would leave 48 and 52.
  EXPECT_TRUE(leg.isLegalMove(0, 0u, 1u));                            // weight 5
  EXPECT_TRUE(leg.isLegalMove(1, 0u, 1u));                            // weight 12
  EXPECT_FALSE(leg.isLegalMove(2, 0u, 1u));                           // 16: area 0 falls to 44
  EXPECT_TRUE(leg.isLegalMove(1, PartitionIds(1), PartitionIds(2)));  // set form
  EXPECT_EQ(leg.getUnderfilledPartition(), 1u);

  EXPECT_TRUE(leg.moveModuleTo(0, 0u, 1u));
  EXPECT_TRUE(leg.isPartLegal());
  EXPECT_DOUBLE_EQ(leg.getMaxViolation(), 0);
  // Source under its minimum, target within its maximum: false.
  EXPECT_FALSE(leg.moveModuleTo(1, 0u, 1u));
}

// Areas of 5 and 5 are equally far from their minimum, and the tie goes to partition 1, not 0.
TEST(SingleBalanceLegality, EqualShortfallsGiveOne) {
  TestGraph g(2, {{0, 1}}, {5, 5});
  TwoWayProblem tw(g, 0.1);
  Partitioning part = {1, 2};
  SingleBalanceLegality leg(*tw.problem, part);
  EXPECT_EQ(leg.getUnderfilledPartition(), 1u);
}

TEST(SingleBalanceLegality, ReplicatedModuleCountsInBoth) {
  TestGraph g(3, {{0, 1, 2}}, {2, 3, 5});
  TwoWayProblem tw(g, 0.1);
  Partitioning part = {3, 1, 2};
  SingleBalanceLegality leg(*tw.problem, part);
  // Mask 3 puts module 0 in both partitions, so its weight 2 counts twice: 2 + 3 = 5 and 2 + 5 =
  // 7.
  EXPECT_EQ(leg.getActualCaps(), (std::vector<double>{5, 7}));
  EXPECT_TRUE(leg.isLegalMoveWithReplication(0, PartitionIds(3), PartitionIds(1)) ==
              (7 - 2 >= tw.problem->getMinCapacities()[1][0]));
  // Going from {0, 1} to {1} takes the weight off partition 0 alone, 5 - 2 = 3, and must not add
  // it to partition 1 again.
  leg.moveWithReplication(0, PartitionIds(3), PartitionIds(2));
  EXPECT_EQ(leg.getActualCaps(), (std::vector<double>{3, 7}));
}

TEST(SingleBalanceLegality, SizeMismatchIsFatal) {
  TestGraph g(3, {{0, 1, 2}});
  TwoWayProblem tw(g, 0.1);
  Partitioning shortPart(2, PartitionIds(1));
  EXPECT_DEATH(SingleBalanceLegality(*tw.problem, shortPart),
               "Size mismatch while reinit'ing PartEval:\nHGraph.nodes == 3, "
               "Partitioning.size\\(\\) == 2");
}

TEST(SingleBalanceLegality, BalanceTightensTemporarily) {
  // min 40, ideal 50, max 60: balance enforces 46.67 .. 53.33.
  std::vector<double> w(10, 10.0);
  TestGraph g(10, {{0, 1}}, w);
  TwoWayProblem tw(g, 0.2);
  Partitioning part = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2};  // 60 / 40: legal before
  SingleBalanceLegality leg(*tw.problem, part);
  ASSERT_TRUE(leg.isPartLegal());
  // One module of weight 10 turns 60 / 40 into 50 / 50, and 50 is the only multiple of 10 in the
  // tightened window. The wide bounds must be back afterwards, or later legality checks would use
  // the narrow ones.
  unsigned moves = leg.balance(tw.problem->getFixedConstr());
  EXPECT_GE(moves, 1u);
  EXPECT_DOUBLE_EQ(leg.getActualCaps()[0], 50);
  EXPECT_DOUBLE_EQ(leg.getMaxCaps()[0], 60);
  EXPECT_DOUBLE_EQ(leg.getMinCaps()[0], 40);
}

TEST(SingleBalanceLegality, EnforceOnLegalOrSinglePartition) {
  TestGraph g(4, {{0, 1, 2, 3}});
  TwoWayProblem tw(g, 0.1);
  Partitioning part = {1, 1, 2, 2};
  SingleBalanceLegality leg(*tw.problem, part);
  EXPECT_EQ(leg.enforce(tw.problem->getFixedConstr()), 0u);
  // The last argument is the number of partitions; with a single one there is nowhere to move a
  // module, so enforce must return 0.
  TwoWayProblem one(g, 0.1, 1, PartitioningProblem::Parameters(), 1);
  Partitioning all = {1, 1, 1, 1};
  SingleBalanceLegality leg1(*one.problem, all);
  EXPECT_EQ(leg1.enforce(one.problem->getFixedConstr()), 0u);
}

TEST(SingleBalanceLegality, EnforceRepairsRandomAssignments) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    auto g = randomGraph(40, 30, 4, rng, true);
    TwoWayProblem tw(*g, 0.2);
    Partitioning part(40, PartitionIds(1));
    for (unsigned i = 0; i < 5; ++i) part[i] = 2;  // badly overfilled partition 0
    SingleBalanceLegality leg(*tw.problem, part);
    ASSERT_FALSE(leg.isPartLegal());
    leg.enforce(tw.problem->getFixedConstr());
    // The areas follow the assignment.
    SingleBalanceLegality recount(*tw.problem, part);
    // The checker adjusts its areas move by move while the recount sums afresh, so rounding may
    // differ a little.
    EXPECT_NEAR(recount.getActualCaps()[0], leg.getActualCaps()[0], 1e-9);
    EXPECT_TRUE(leg.isPartLegal()) << round;
  }
}

TEST(SingleBalanceLegality, EnforceWithZeroRoomIsDefined) {
  // Three partitions of 20 with no tolerance. Partition 1 sits exactly at its
  // minimum, so for the zero-weight module of partition 0 the least room of
  // the first tier is 0 and relative chances would divide by zero.
  TestGraph g(6, {{0, 1, 2, 3, 4, 5}}, {0, 10, 10, 10, 10, 20});
  TwoWayProblem tw(g, 0.0, 1, PartitioningProblem::Parameters(), 3);
  for (int round = 0; round < 20; ++round) {
    // Built anew in each round, since enforce rewrites it. The surplus of 10 in partition 0 has to
    // end in partition 2, directly or by way of partition 1.
    Partitioning part = {1, 1, 2, 2, 4, 1};  // areas 30, 20, 10
    SingleBalanceLegality leg(*tw.problem, part);
    ASSERT_FALSE(leg.isPartLegal());
    leg.enforce(tw.problem->getFixedConstr());
    for (double a : leg.getActualCaps()) EXPECT_TRUE(std::isfinite(a));
    EXPECT_TRUE(leg.isPartLegal());
  }
}

TEST(SingleBalanceLegality, Printout) {
  SixtyForty f;
  SingleBalanceLegality leg(*f.tw.problem, f.part);
  std::ostringstream os;
  os << leg;
  EXPECT_EQ(os.str().rfind(" Single Balance Legality Checker \n Part#    Min capacity", 0), 0u);
  // Area 60 exceeds its maximum and 40 falls short of its minimum, so both signs must appear.
  EXPECT_NE(os.str().find("      +\n"), std::string::npos);
  EXPECT_NE(os.str().find("      -\n"), std::string::npos);
}

TEST(PartLegalityXFace, RootRepairIsNotImplemented) {
  // Constant answers stand in for the queries and moves, while enforce and balance stay inherited;
  // they must die even though isPartLegal says true.
  struct Bare : PartLegalityXFace {
    using PartLegalityXFace::PartLegalityXFace;
    bool isPartLegal() const override { return true; }
    double getViolation() const override { return 0; }
    double getDiffFromIdeal() const override { return 0; }
    unsigned getUnderfilledPartition() const override { return 0; }
    bool isLegalMove(unsigned, unsigned, unsigned) const override { return true; }
    bool isLegalMove(unsigned, PartitionIds, PartitionIds) const override { return true; }
    bool isLegalMoveWithReplication(unsigned, PartitionIds, PartitionIds) const override {
      return true;
    }
    bool moveModuleTo(unsigned, unsigned, unsigned) override { return true; }
    bool moveModuleTo(unsigned, PartitionIds, PartitionIds) override { return true; }
    bool moveWithReplication(unsigned, PartitionIds, PartitionIds) override { return true; }
  };
  TestGraph g(2, {{0, 1}});
  TwoWayProblem tw(g, 0.1);
  Bare bare(*tw.problem);
  EXPECT_DEATH(bare.enforce(tw.fixed), " Not implemented ");
  EXPECT_DEATH(bare.balance(tw.fixed), " Not implemented ");
}

}  // namespace
