/*
 * Tests the greedy 2-way partitioner at two levels. The move manager is driven pass by pass on
 * random problems, and after each pass its running cost is compared with a cost computed afresh
 * from the slot. The partitioner is then run through its constructor, which does all the work, so
 * the tests read the results from the problem's buffers, costs and violations. Small hand-made
 * graphs cover a given start, a node without nets and the refused set-ups.
 */
#include <gtest/gtest.h>

#include <random>

#include "PartEvals/univPartEval.h"
#include "Partitioning/1balanceGen.h"
#include "partitioners/aGreedPart.h"
#include "partitioners/test/bbTestUtil.h"

namespace {

MultiStartPartitioner::Parameters quiet(PartEvalType::Type e = PartEvalType::NetCutWNetVec) {
  MultiStartPartitioner::Parameters p;
  p.verb.forActions = p.verb.forSysRes = p.verb.forMajStats = 0;
  p.evaluator = e;
  return p;
}

// Sums weight 0 of the nodes on each side and compares both sums with the minimum and the maximum
// capacity, bounds included. A node counts towards its lowest part, so one still allowed on both
// sides would be charged to side 0.
bool isLegal(const PartitioningProblem& p, const Partitioning& part) {
  const HGraphFixed& g = p.getHGraph();
  double area[2] = {0, 0};
  for (unsigned v = 0; v < g.getNumNodes(); ++v) area[part[v].lowestNumPart()] += g.getWeight(v, 0);
  for (unsigned s = 0; s < 2; ++s)
    if (area[s] < p.getMinCapacities()[s][0] || area[s] > p.getMaxCapacities()[s][0]) return false;
  return true;
}

// Pass by pass: the cost never rises, the running cost is the true cost of
// the assignment, and a legal start stays legal.
template <class E>
void checkPasses(PartEvalType::Type type, unsigned seed) {
  // The fixed seed makes each run see the same problems, so a failure can be repeated.
  std::mt19937 rng(seed);
  for (int round = 0; round < 8; ++round) {
    RandomBBProblem rp(20 + rng() % 30, 60, 5, rng() % 4, 0.15, rng);
    PartitioningProblem& p = rp.problem();
    SBGWeightRand gen(p);
    gen.generateSoln(rp.slot());
    // The generator does not have to reach a legal balance, so legality is noted here and demanded
    // later only of rounds that began legal.
    const bool startLegal = isLegal(p, rp.slot());
    // The solution is laid over the slot itself; the checks below read the moves of each pass back
    // through rp.slot().
    PartitioningSolution sol(rp.slot(), *rp.graph, 2, UINT_MAX);
    AGreedMoveManager<E> mm(p);
    // Even rounds run without randomization and odd rounds with it, four of each.
    mm._randomized = round % 2;
    mm.resetTo(sol);
    unsigned cost = mm.getCost();
    for (int pass = 0; pass < 20; ++pass) {
      const unsigned improved = mm.doOnePass();
      EXPECT_LE(mm.getCost(), cost);
      // A nonzero return promises a strict drop in cost. Zero still permits moves that leave the
      // cost equal.
      if (improved) {
        EXPECT_LT(mm.getCost(), cost);
      }
      cost = mm.getCost();
      EXPECT_EQ(cost, UniversalPartEval(type).computeCost(p, rp.slot()));
      if (startLegal) {
        EXPECT_TRUE(isLegal(p, rp.slot()));
        EXPECT_EQ(mm.getViolation(), 0);
      }
      for (unsigned v = 0; v < rp.graph->getNumNodes(); ++v) {
        // PartitionIds(3) has the bits of both sides set and marks a free node. Any other value
        // here is a single side that the passes must not change.
        if (rp.tw->fixed[v] != PartitionIds(3)) {
          ASSERT_EQ(rp.slot()[v], rp.tw->fixed[v]);
        }
      }
      if (!improved) break;
    }
  }
}

TEST(AGreedMoveManager, CostNeverRisesAndStaysTrue) {
  checkPasses<NetCut2way>(PartEvalType::NetCut2way, 1);
  checkPasses<StrayNodes2way>(PartEvalType::StrayNodes2way, 2);
  checkPasses<BBox1Dim>(PartEvalType::BBox1Dim, 3);
}

TEST(AGreedPartitioner, EveryStartIsLegalAndRecorded) {
  std::mt19937 rng(17);
  for (PartEvalType::Type e :
       {PartEvalType::NetCutWNetVec, PartEvalType::StrayNodes, PartEvalType::BBox1Dim}) {
    RandomBBProblem rp(40, 80, 5, 3, 0.15, rng);
    PartitioningProblem& p = rp.problem();
    // Four slots must exist before the constructor runs, since it fills one per start.
    p.reserveBuffers(4);
    AGreedPartitioner ag(p, quiet(e));
    // NetCutWNetVec and StrayNodes run the 2-way managers.
    const PartEvalType::Type run = e == PartEvalType::NetCutWNetVec ? PartEvalType::NetCut2way
                                   : e == PartEvalType::StrayNodes  ? PartEvalType::StrayNodes2way
                                                                    : e;
    for (unsigned s = 0; s < 4; ++s) {
      const Partitioning& part = p.getSolnBuffers()[s];
      EXPECT_EQ(p.getViolations()[s], 0) << s;
      EXPECT_TRUE(isLegal(p, part));
      EXPECT_EQ(p.getCosts()[s], UniversalPartEval(run).computeCost(p, part));
    }
    // The best solution must be one of the four starts, so its index is at most 3.
    EXPECT_LT(p.getBestSolnNum(), 4u);
  }
}

TEST(AGreedPartitioner, PassLimitAndFixedNodes) {
  std::mt19937 rng(23);
  RandomBBProblem rp(30, 60, 4, 6, 0.2, rng);
  MultiStartPartitioner::Parameters params = quiet();
  params.maxNumPasses = 1;
  AGreedPartitioner ag(rp.problem(), params);
  EXPECT_EQ(ag.getNumPassesOfLastStart(), 1u);
  // The expected count is the full 30 nodes, although six of them are fixed.
  EXPECT_EQ(ag.getMovesMade(), 30u);
  for (unsigned v = 0; v < 30; ++v) {
    if (rp.tw->fixed[v] != PartitionIds(3)) {
      EXPECT_EQ(rp.slot()[v], rp.tw->fixed[v]);
    }
  }
}

TEST(AGreedPartitioner, KeepsGivenSolutionWhenSkipping) {
  // Two cliques joined by one net, started from a bad split.
  std::vector<std::vector<unsigned>> nets;
  // Nodes 0 to 4 and 5 to 9 form the cliques, with 10 nets each.
  for (unsigned c = 0; c < 2; ++c)
    for (unsigned i = 0; i < 5; ++i)
      for (unsigned j = i + 1; j < 5; ++j) nets.push_back({5 * c + i, 5 * c + j});
  nets.push_back({4, 5});
  TestGraph g(10, nets);
  TwoWayProblem tw(g, 0.2);
  // Odd nodes go to side 0 and even nodes to side 1. This cuts 6 nets in each clique and the
  // joining net 4-5, 13 of 21, while splitting between the cliques cuts just one.
  for (unsigned v = 0; v < 10; ++v) tw.buffer[0][v] = PartitionIds(v % 2 ? 1 : 2);
  const unsigned before = cutOf(g, tw.buffer[0], false);
  AGreedPartitioner ag(*tw.problem, quiet(), true);
  EXPECT_LE(tw.problem->getCosts()[0], before);
  EXPECT_EQ(tw.problem->getCosts()[0], cutOf(g, tw.buffer[0], false));
}

TEST(AGreedPartitioner, NodeWithoutNetsMovesWhenBalanceAllows) {
  // Node 2 has no net; moving it is free and keeps the cost.
  TestGraph g(4, {{0, 1}}, {1, 1, 1, 1});
  TwoWayProblem tw(g, 0.5);
  // Sides weigh 3 and 1 and the only net is uncut, so moving node 2 gives 2 and 2 at cost 0.
  tw.buffer[0] = {PartitionIds(1), PartitionIds(1), PartitionIds(1), PartitionIds(2)};
  PartitioningSolution sol(tw.buffer[0], g, 2, UINT_MAX);
  AGreedMoveManager<NetCut2way> mm(*tw.problem);
  mm.resetTo(sol);
  EXPECT_EQ(mm.doOnePass(), 0u);  // moves of unchanged cost are not counted
  EXPECT_EQ(tw.buffer[0][2], PartitionIds(2));
  EXPECT_EQ(mm.getCost(), 0u);
}

TEST(AGreedPartitionerDeath, EvaluatorsAndPartitionCounts) {
  TestGraph g(6, {{0, 1}, {2, 3}, {4, 5}});
  for (PartEvalType::Type e : {PartEvalType::NetCutWBits, PartEvalType::NetCut2wayWWeights}) {
    EXPECT_DEATH(
        {
          TwoWayProblem tw(g, 0.3);
          AGreedPartitioner ag(*tw.problem, quiet(e));
        },
        " Evaluator requested unknown to PartEvalType class");
  }
  // Both problems below have three partitions. The evaluator decides which check refuses them:
  // NetCut2way is stopped by its own partition limit, NetCutWNetVec by the move manager.
  EXPECT_DEATH(
      {
        TwoWayProblem tw(g, 0.3, 1, PartitioningProblem::Parameters(), 3);
        AGreedPartitioner ag(*tw.problem, quiet(PartEvalType::NetCut2way));
      },
      "3 partitions: too many partitions for NetCut2way");
  EXPECT_DEATH(
      {
        TwoWayProblem tw(g, 0.3, 1, PartitioningProblem::Parameters(), 3);
        AGreedPartitioner ag(*tw.problem, quiet(PartEvalType::NetCutWNetVec));
      },
      " AGreed move manager requires bipartitioning");
}

}  // namespace
