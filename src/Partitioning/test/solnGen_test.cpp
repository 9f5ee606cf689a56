/*
 * Runs the solution generators and the option that picks one. A generator is constructed over a
 * problem, takes a slot whose masks list the partitions still permitted per node, narrows it in
 * place to one partition per node and returns the area of the partitions. isComplete checks that
 * outcome, and typeFrom drives option parsing. Where the result is random, the tests rely on
 * balance bounds or on counts over many rounds rather than on exact assignments.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "Partitioning/1balanceGen.h"
#include "Partitioning/bfsGen.h"
#include "Partitioning/solnGenType.h"
#include "Partitioning/test/testGraphs.h"

namespace {

SolnGenType typeFrom(std::vector<const char*> args) {
  // Index 0 of an argument array is the program name, so options start at 1. args is taken by
  // value, which keeps the table's rows unchanged.
  args.insert(args.begin(), "prog");
  return SolnGenType(static_cast<int>(args.size()), args.data());
}

TEST(SolnGenType, OptionTable) {
  struct Case {
    std::vector<const char*> args;
    SolnGenType::Type type;
  } cases[] = {{{}, SolnGenType::RandomizedEngineers},
               {{"-solnGen", "bfs"}, SolnGenType::Bfs},
               {{"-solnGen", "ALLTOONE"}, SolnGenType::AllToOne},
               {{"--solnGen", "randomizedengineers"}, SolnGenType::RandomizedEngineers},
               {{"-solnGen", "Uninitialized"}, SolnGenType::RandomizedEngineers},
               {{"-solnGen"}, SolnGenType::RandomizedEngineers}};
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<SolnGenType::Type>(typeFrom(c.args)), c.type) << c.args.size();
  testing::internal::CaptureStdout();
  // Asking for help prints the usage and leaves the default type in place, even though Bfs was
  // named first.
  EXPECT_EQ(static_cast<SolnGenType::Type>(typeFrom({"-solnGen", "Bfs", "-h"})),
            SolnGenType::RandomizedEngineers);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " -solnGen RandomizedEngineers | AllToOne | Bfs\n");
  EXPECT_DEATH(typeFrom({"-solnGen", "Greedy"}),
               " -solnGen Greedy \\(unknown solution generator\\)");
}

TEST(SolnGenType, PrintedNames) {
  std::ostringstream os;
  // Names are padded to 15 columns: AllToOne gets 7 spaces and Bfs 12, while the 19 letters of
  // RandomizedEngineers are not cut.
  os << SolnGenType(SolnGenType::RandomizedEngineers) << "|" << SolnGenType(SolnGenType::AllToOne)
     << "|" << SolnGenType(SolnGenType::Bfs) << "|";
  EXPECT_EQ(os.str(), "RandomizedEngineers|AllToOne       |Bfs            |");
}

bool isComplete(const Partitioning& p, unsigned k) {
  // An empty mask and a mask with several bits both fail the count test; an empty partitioning
  // passes.
  for (PartitionIds ids : p)
    if (ids.numberPartitions() != 1 || ids.lowestNumPart() >= k) return false;
  return true;
}

TEST(SBGWeightRand, LegalCompleteAssignmentsRespectFixed) {
  std::mt19937 rng(3);
  for (int round = 0; round < 30; ++round) {
    auto g = randomGraph(30, 20, 4, rng, true);
    TwoWayProblem tw(*g, 0.2, 1);
    // The constructor has already merged fixed into the slots, so a constraint added afterwards
    // must be written to both by hand.
    tw.fixed[0] = 2;
    tw.buffer[0][0] = 2;
    Partitioning& slot = tw.buffer[0];
    std::vector<double> areas = SBGWeightRand(*tw.problem).generateSoln(slot);
    ASSERT_TRUE(isComplete(slot, 2));
    EXPECT_EQ(slot[0], PartitionIds(2));
    double a0 = 0;
    for (unsigned i = 0; i < 30; ++i)
      if (slot[i] == PartitionIds(1)) a0 += g->getWeight(i);
    EXPECT_DOUBLE_EQ(areas[0], a0);
    EXPECT_GE(areas[0], tw.problem->getMinCapacities()[0][0] - 4);
  }
}

// Random starts shuffle their own copy of the weight order: the graph's
// cached order, which deterministic users read, stays as it was.
TEST(SBGWeightRand, LeavesTheSharedWeightOrderAlone) {
  std::mt19937 rng(5);
  auto g = randomGraph(40, 30, 3, rng, false);
  // Taken by value: a reference could follow a change to the cached order and compare it with
  // itself.
  const std::vector<unsigned> before = g->getNodesSortedByWeights();
  TwoWayProblem tw(*g, 0.2, 1);
  for (int round = 0; round < 5; ++round) {
    SBGWeightRand(*tw.problem).generateSoln(tw.buffer[0]);
    ASSERT_EQ(g->getNodesSortedByWeights(), before) << round;
  }
}

TEST(SBGWeightRand, Failures) {
  TestGraph one(1, {{0}});
  TwoWayProblem tw(one, 0.1);
  EXPECT_DEATH(SBGWeightRand(*tw.problem).generateSoln(tw.buffer[0]),
               "not enough nodes / partition");
  TestGraph g(2, {{0, 1}});
  TwoWayProblem fixedTw(g, 0.1);
  fixedTw.fixed[1] = 1;
  // Node 1 may go only to partition 0 by its constraint and only to partition 1 by its slot: 1 AND
  // 2 is 0, so nothing is left.
  fixedTw.buffer[0][1] = 2;
  EXPECT_DEATH(SBGWeightRand(*fixedTw.problem).generateSoln(fixedTw.buffer[0]),
               "no legal partitions for node");
}

TEST(SBGWeightRand, ZeroWeightNodesSpreadUniformly) {
  std::vector<double> w(40, 0.0);
  w[0] = 1;
  w[1] = 1;
  TestGraph g(40, {{0, 1}}, w);
  TwoWayProblem tw(g, 0.5);
  unsigned inZero = 0;
  for (int round = 0; round < 20; ++round) {
    Partitioning slot(40, PartitionIds(3));
    SBGWeightRand(*tw.problem).generateSoln(slot);
    ASSERT_TRUE(isComplete(slot, 2));
    // 38 weightless nodes over 20 rounds make 760 placements, so an even split puts about 380 in
    // partition 0; the limits lie 180 to either side.
    for (unsigned i = 2; i < 40; ++i) inZero += slot[i] == PartitionIds(1);
  }
  EXPECT_GT(inZero, 200u);
  EXPECT_LT(inZero, 560u);
}

TEST(SBGWeightRand, HeavyNodeStillPlaced) {
  // Node 0 is heavier than either maximum room.
  TestGraph g(3, {{0, 1, 2}}, {100, 1, 1});
  // The heavy node lands where the maximum room is closest to its weight.
  std::vector<BBox> boxes = {BBox(0, 0, 1, 1), BBox(1, 0, 2, 1)};
  // With tolerance 0.5 the maxima are 90 and 63. Both are below 100, and 90 is the closer, so
  // partition 0 should win more than half of the rounds.
  CapacityTable caps = {{60}, {42}};
  Partitioning fixed(3);
  PartitioningBuffer buf(3, 1);
  std::vector<unsigned> t2b;
  std::vector<BBox> pads;
  PartitioningProblem prob(g, buf, fixed, boxes, caps, {0.5}, t2b, pads);
  // Enough rounds that a generator seeded at random never lands under half.
  unsigned inZero = 0;
  for (int round = 0; round < 400; ++round) {
    Partitioning slot(3, PartitionIds(3));
    SBGWeightRand(prob).generateSoln(slot);
    EXPECT_TRUE(isComplete(slot, 2));
    inZero += slot[0] == PartitionIds(1);
  }
  EXPECT_GT(inZero, 200u);
}

TEST(SBGWeightRand, TriviallyImpossibleTotals) {
  TestGraph g(3, {{0, 1, 2}}, {100, 1, 1});
  std::vector<BBox> boxes = {BBox(0, 0, 1, 1), BBox(1, 0, 2, 1)};
  // The maxima are 22 each, 44 together, against a total weight of 102.
  CapacityTable caps = {{20}, {20}};
  Partitioning fixed(3);
  PartitioningBuffer buf(3, 1);
  std::vector<unsigned> t2b;
  std::vector<BBox> pads;
  PartitioningProblem prob(g, buf, fixed, boxes, caps, {0.1}, t2b, pads);
  EXPECT_DEATH(SBGWeightRand(prob).generateSoln(buf[0]),
               "legal solution is trivially impossible, total area is above maximum");
}

TEST(SBGWeightRand, ZeroLeastRoomGivesDefinedChoice) {
  // Weights far below the 0.0001 slack, and partition 0 with a minimum room
  // of exactly 0: the least candidate room is 0.
  std::vector<double> w = {1e-6, 1e-6, 1e-6, 1e-6};
  TestGraph g(4, {{0, 1, 2, 3}}, w);
  std::vector<BBox> boxes = {BBox(0, 0, 1, 1), BBox(1, 0, 2, 1)};
  // Tolerance 1.0 gives partition 0 the bounds 0 and 0, and partition 1 the bounds 0 and 8e-6. The
  // test asks just for a complete result, not for a particular side.
  CapacityTable caps = {{0}, {4e-6}};
  Partitioning fixed(4);
  PartitioningBuffer buf(4, 1);
  std::vector<unsigned> t2b;
  std::vector<BBox> pads;
  PartitioningProblem prob(g, buf, fixed, boxes, caps, {1.0}, t2b, pads);
  for (int round = 0; round < 10; ++round) {
    Partitioning slot(4, PartitionIds(3));
    SBGWeightRand(prob).generateSoln(slot);
    EXPECT_TRUE(isComplete(slot, 2));
  }
}

TEST(AllToOneGen, CyclesThroughStartPartition) {
  TestGraph g(3, {{0, 1, 2}});
  TwoWayProblem tw(g, 0.1);
  tw.fixed[2] = 1;  // only partition 0
  // The counter is static and moves on between generators, so its value depends on earlier use;
  // reading it first makes the expected sides independent of test order.
  const unsigned start = AllToOneGen::counter;
  Partitioning a(3), b(3);
  std::vector<double> areasA = AllToOneGen(*tw.problem).generateSoln(a);
  AllToOneGen(*tw.problem).generateSoln(b);
  const unsigned first = start % 2;
  EXPECT_EQ(a[0].lowestNumPart(), first);
  EXPECT_EQ(b[0].lowestNumPart(), 1 - first);
  EXPECT_EQ(a[2], PartitionIds(1));
  EXPECT_EQ(b[2], PartitionIds(1));
  // Node 2 is tied to partition 0. Starting there gathers all three unit nodes; starting at
  // partition 1 gathers only nodes 0 and 1.
  EXPECT_DOUBLE_EQ(areasA[first], first == 0 ? 3 : 2);
}

TEST(SBGWeightBfs, FailuresAndSmallGraphOrder) {
  TestGraph g3(6, {{0, 1}});
  TwoWayProblem three(g3, 0.1, 1, PartitioningProblem::Parameters(), 3);
  EXPECT_DEATH(SBGWeightBfs(*three.problem).generateSoln(three.buffer[0]),
               "this solution generator \\(Bfs\\) works only for 2-way partitioning problems");
  TestGraph one(1, {{0}});
  TwoWayProblem single(one, 0.1);
  EXPECT_DEATH(SBGWeightBfs(*single.problem).generateSoln(single.buffer[0]),
               "not enough nodes / partition");

  // Two terminals: terminal 0 goes to partition 0, terminal 1 to 1; the
  // other nodes take the front positions in index order (no net is used with
  // fewer than 10 nodes).
  TestGraph g(8, {{0, 2, 3}, {1, 7}}, {}, {}, 2);
  // Eight unit nodes at tolerance 0 leave 4 and 4 as the only areas within bounds.
  TwoWayProblem tw(g, 0.0);
  std::vector<double> areas = SBGWeightBfs(*tw.problem).generateSoln(tw.buffer[0]);
  EXPECT_TRUE(isComplete(tw.buffer[0], 2));
  EXPECT_EQ(areas, (std::vector<double>{4, 4}));
  EXPECT_EQ(tw.buffer[0][0], PartitionIds(1));
  EXPECT_EQ(tw.buffer[0][1], PartitionIds(2));
  EXPECT_EQ(tw.buffer[0][2], PartitionIds(1));
}

TEST(SBGWeightBfs, BalancedSplitsOnRandomGraphs) {
  std::mt19937 rng(11);
  for (int round = 0; round < 20; ++round) {
    auto g = randomGraph(60, 80, 4, rng);
    TwoWayProblem tw(*g, 0.1);
    std::vector<double> areas = SBGWeightBfs(*tw.problem).generateSoln(tw.buffer[0]);
    ASSERT_TRUE(isComplete(tw.buffer[0], 2));
    EXPECT_GE(areas[0], tw.problem->getMinCapacities()[0][0]);
    EXPECT_LE(areas[0], tw.problem->getMaxCapacities()[0][0]);
  }
}

TEST(SBGWeightBfs, FixedNodesKeepTheirPartition) {
  std::mt19937 rng(21);
  for (int round = 0; round < 30; ++round) {
    auto g = randomGraph(30, 40, 4, rng);
    TwoWayProblem tw(*g, 0.2);
    Partitioning& slot = tw.buffer[0];
    // Mask 1 or 2 ties a node to one side through its slot alone. Repeated indices may leave fewer
    // than six tied.
    for (unsigned i = 0; i < 6; ++i) slot[rng() % 30] = 1 + rng() % 2;
    // The generator overwrites the slot, so the permitted masks are saved for the comparison;
    // untied nodes hold 3 and accept either side.
    const Partitioning before = slot;
    SBGWeightBfs(*tw.problem).generateSoln(slot);
    for (unsigned i = 0; i < 30; ++i)
      EXPECT_TRUE(before[i].isInPart(slot[i].lowestNumPart())) << round << " node " << i;
  }
}

TEST(OtherGenerators, TwoWayOnly) {
  TestGraph g(20, {{0, 1, 2}});
  TwoWayProblem tw(g, 0.1);
  EXPECT_EQ(SBGRandDutt(*tw.problem).generateSoln(tw.buffer[0]).size(), 2u);
  EXPECT_TRUE(isComplete(tw.buffer[0], 2));
  Partitioning slot(20, PartitionIds(3));
  std::vector<double> areas = SBGRandVeryIllegal(*tw.problem).generateSoln(slot);
  EXPECT_TRUE(isComplete(slot, 2));
  // Only the sum is checked: 20 unit nodes must be accounted for, but balance is not demanded of
  // this generator.
  EXPECT_DOUBLE_EQ(areas[0] + areas[1], 20);
  TestGraph small(4, {{0, 1}});
  TwoWayProblem smallTw(small, 0.1);
  SBGRandVeryIllegal(*smallTw.problem).generateSoln(smallTw.buffer[0]);
  EXPECT_TRUE(isComplete(smallTw.buffer[0], 2));
  // The last argument makes the problem 3-way, which SBGRandDutt refuses.
  TwoWayProblem three(g, 0.1, 1, PartitioningProblem::Parameters(), 3);
  EXPECT_DEATH(SBGRandDutt(*three.problem).generateSoln(three.buffer[0]),
               " This ini soln generator is only good for 2 parts");
}

}  // namespace
