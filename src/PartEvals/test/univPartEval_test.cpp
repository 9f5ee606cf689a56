/*
 * Checks the one-shot interface of UniversalPartEval, which takes an evaluator type, a problem and
 * a Partitioning on each call. The tests compare costs across types, the handling of terminals,
 * the statistics of nets with nonzero cost, and the refusal of unsupported types.
 */
#include "PartEvals/univPartEval.h"

#include <gtest/gtest.h>

#include <random>

#include "Partitioning/test/testGraphs.h"

namespace {

// With every module on one of two sides the cut definitions coincide, and the BBox1Dim span of a
// cut net is exactly 1. The weighted cut can join only where the cut nets have weight 1.
TEST(UniversalPartEval, CutEvaluatorsAgreeOnTwoWayAssignments) {
  std::mt19937 rng(8);
  for (int round = 0; round < 10; ++round) {
    auto g = randomGraph(20, 30, 5, rng);
    TwoWayProblem tw(*g, 0.2);
    Partitioning part(20);
    for (auto& p : part) p.setToPart(rng() % 2);
    const unsigned want = cutOf(*g, part, false);
    for (PartEvalType::Type t :
         {PartEvalType::NetCutWBits, PartEvalType::NetCutWConfigIds, PartEvalType::NetCutWNetVec,
          PartEvalType::BBox1Dim, PartEvalType::NetCut2way, PartEvalType::NetCut2wayWWeights})
      EXPECT_EQ(UniversalPartEval(t).computeCost(*tw.problem, part), want) << t;
  }
}

TEST(UniversalPartEval, TerminalsCountAsTheirUsersSay) {
  // Node 0 is a terminal on side 0 with two movables on side 1.
  TestGraph g(3, {{0, 1, 2}}, {}, {}, 1);
  TwoWayProblem tw(g, 0.5);
  // The masks put node 0 on side 0 and nodes 1 and 2 on side 1. The cut evaluators charge 1 for
  // the net, while the stray counts see the terminal as two modules.
  Partitioning part{PartitionIds(1), PartitionIds(2), PartitionIds(2)};
  auto cost = [&](PartEvalType::Type t) {
    return UniversalPartEval(t).computeCost(*tw.problem, part);
  };
  EXPECT_EQ(cost(PartEvalType::NetCut2way), 1u);
  EXPECT_EQ(cost(PartEvalType::NetCutWNetVec), 1u);
  EXPECT_EQ(cost(PartEvalType::NetCutWConfigIds), 1u);  // the terminal excludes side 1
  EXPECT_EQ(cost(PartEvalType::StrayNodes), 2u);        // tallies (2, 2)
  EXPECT_EQ(cost(PartEvalType::StrayNodes2way), 2u);
}

TEST(UniversalPartEval, StatsOfCutNets) {
  TestGraph g(5, {{0, 1}, {1, 2, 3}, {3, 4}}, {}, {}, 1);
  TwoWayProblem tw(g, 0.5);
  Partitioning uncut(5, PartitionIds(1));
  UniversalPartEval eval(PartEvalType::NetCut2way);
  testing::internal::CaptureStdout();
  eval.printStatsForNon0CostNets(*tw.problem, uncut);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n Cut edge sizes : none\n");
  EXPECT_EQ(eval.getNumModulesOnNon0CostNets(*tw.problem, uncut), 0u);

  // Nets 0 and 1 cut: modules 1, 2, 3 (node 0 is a terminal).
  Partitioning part{PartitionIds(1), PartitionIds(2), PartitionIds(1), PartitionIds(1),
                    PartitionIds(1)};
  testing::internal::CaptureStdout();
  eval.printStatsForNon0CostNets(*tw.problem, part);
  const std::string out = testing::internal::GetCapturedStdout();
  // Finding the text at position 0 makes this a prefix test, so the key counts printed after it
  // are not compared. The cut nets have 2 and 3 pins, average 2.5.
  EXPECT_EQ(out.rfind("\n Cut edge sizes :  Max: 3  Min: 2  Avg: 2.5\n", 0), 0u) << out;
  // Module 1 is on both cut nets but counts once.
  EXPECT_EQ(eval.getNumModulesOnNon0CostNets(*tw.problem, part), 3u);
}

TEST(UniversalPartEvalDeath, Refusals) {
  TestGraph g(2, {{0, 1}});
  TwoWayProblem tw(g, 0.5);
  Partitioning part(2, PartitionIds(1));
  // NetCutWBits is a valid type for computeCost, but both statistics methods refuse it.
  EXPECT_DEATH(
      UniversalPartEval(PartEvalType::NetCutWBits).printStatsForNon0CostNets(*tw.problem, part),
      " Evaluator requested unknown to PartEvalType class");
  EXPECT_DEATH(
      UniversalPartEval(PartEvalType::NetCutWBits).getNumModulesOnNon0CostNets(*tw.problem, part),
      "NetCutWBits not supported here");
  EXPECT_DEATH(UniversalPartEval(static_cast<PartEvalType::Type>(9)).computeCost(*tw.problem, part),
               " Evaluator requested unknown to PartEvalType class");
}

}  // namespace
