/*
 * Runs the complete FM partitioner on small graphs and checks what it reports against counts made
 * here. FMPartitioner does its work in the constructor, so a test builds a graph, wraps it in a
 * TwoWayProblem, constructs the partitioner and then reads costs, violations and the best slot
 * from the problem and the assignments from its buffer. cutOf recounts a cut from an assignment,
 * and bruteForce supplies the true optimum for graphs small enough to enumerate. Partition sets
 * are bit masks: 1 is partition 0, 2 is partition 1 and 3 allows both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "Partitioning/test/testGraphs.h"
#include "ZovCommon/seed.h"
#include "ZovCommon/test/isolatedRun.h"
#include "partitioners/fmPart.h"

namespace {

MultiStartPartitioner::Parameters quietParams() {
  MultiStartPartitioner::Parameters p;
  p.verb.forActions = 0;
  p.verb.forMajStats = 0;
  p.verb.forSysRes = 0;
  return p;
}

// Two 10-node cliques joined by one edge.
std::unique_ptr<TestGraph> twoCliques() {
  std::vector<std::vector<unsigned>> nets;
  for (unsigned c = 0; c < 2; ++c)
    for (unsigned i = 0; i < 10; ++i)
      for (unsigned j = i + 1; j < 10; ++j) nets.push_back({10 * c + i, 10 * c + j});
  // Separating k nodes from their clique cuts k * (10 - k) nets, at least 9, so the 10/10 split
  // through this single net is the only legal one with cut 1. All 20 nodes on one side would cut
  // nothing, but the balance bounds forbid it.
  nets.push_back({9, 10});
  return std::make_unique<TestGraph>(20, nets);
}

TEST(FMPartitioner, TwoCliquesCutOne) {
  auto g = twoCliques();
  TwoWayProblem tw(*g, 0.1, 4);
  MultiStartPartitioner::Parameters params;  // default levels "1_1_1"
  testing::internal::CaptureStdout();
  FMPartitioner fm(*tw.problem, params);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Running 4 multi-starts\n"), std::string::npos);
  EXPECT_NE(out.find(" Legal solutions : 4 (all) \n"), std::string::npos) << out;
  EXPECT_EQ(fm.getBestCost(), 1u);
  const unsigned best = tw.problem->getBestSolnNum();
  EXPECT_EQ(cutOf(*g, tw.buffer[best]), 1u);
  EXPECT_NE(out.find(" Best solution:  1 "), std::string::npos);
  for (unsigned s = 0; s < 4; ++s) {
    EXPECT_EQ(tw.problem->getCosts()[s], cutOf(*g, tw.buffer[s]));
    EXPECT_EQ(tw.problem->getViolations()[s], 0);
  }
  EXPECT_GE(fm.getAveNumPassesMade(), 4);
}

TEST(FMPartitioner, ThreePartitionsAreRefused) {
  auto g = twoCliques();
  TwoWayProblem tw(*g, 0.1, 1, PartitioningProblem::Parameters(), 3);
  EXPECT_DEATH(FMPartitioner(*tw.problem, quietParams()),
               "FMPartitioner partitions into exactly 2 parts; the problem has 3 partitions");
}

// Best legal cut by enumeration; UINT_MAX when no assignment is legal.
unsigned bruteForce(const HGraphFixed& g, const PartitioningProblem& p) {
  const unsigned n = g.getNumNodes();
  unsigned best = UINT_MAX;
  Partitioning part(n);
  // Bit i of mask is the side of node i. The graphs used have at most 4 + 12 = 16 nodes, so at
  // most 65536 assignments are tried; 1u << n would be undefined from 32 nodes on.
  for (unsigned mask = 0; mask < (1u << n); ++mask) {
    double a0 = 0, a1 = 0;
    bool allowed = true;
    for (unsigned i = 0; i < n; ++i) {
      const unsigned side = (mask >> i) & 1u;
      part[i].setToPart(side);
      allowed = allowed && p.getFixedConstr()[i].isInPart(side);
      (side ? a1 : a0) += g.getWeight(i);
    }
    if (!allowed) continue;
    const auto& mn = p.getMinCapacities();
    const auto& mx = p.getMaxCapacities();
    // Both limits are inclusive: a side that weighs exactly its minimum or maximum is still legal.
    if (a0 < mn[0][0] || a0 > mx[0][0] || a1 < mn[1][0] || a1 > mx[1][0]) continue;
    best = std::min(best, cutOf(g, part));
  }
  return best;
}

struct Variant {
  const char* name;
  std::vector<const char*> args;
};

class FMBruteForce : public testing::TestWithParam<Variant> {};

TEST_P(FMBruteForce, LegalAndNeverBelowOptimum) {
  std::vector<const char*> args = GetParam().args;
  args.insert(args.begin(), "prog");
  MultiStartPartitioner::Parameters params(static_cast<int>(args.size()), args.data());
  params.verb.forActions = params.verb.forMajStats = params.verb.forSysRes = 0;
  // The random draws of a round come before the continue and do not depend on the options, so
  // every variant meets the same 40 instances.
  std::mt19937 rng(77);
  unsigned reachedOptimum = 0, instances = 0;
  for (int round = 0; round < 40; ++round) {
    const unsigned n = 4 + rng() % 13;
    const bool weighted = round % 2 == 1;
    auto g = randomGraph(n, n + rng() % (2 * n), 5, rng, weighted, weighted);
    TwoWayProblem tw(*g, 0.15 + 0.05 * (rng() % 4), 3);
    if (round % 3 == 0) tw.fixed[rng() % n] = 1;
    // The problem was built before the fixed node was entered, so it is built again from the same
    // pieces; reset destroys the old one first.
    tw.problem.reset();
    tw.problem = std::make_unique<PartitioningProblem>(*g, tw.buffer, tw.fixed, tw.boxes, tw.caps,
                                                       tw.tolerances, tw.termToBlock, tw.padBlocks);
    const unsigned opt = bruteForce(*g, *tw.problem);
    if (opt == UINT_MAX) continue;
    FMPartitioner fm(*tw.problem, params);
    const unsigned best = tw.problem->getBestSolnNum();
    const Partitioning& sol = tw.buffer[best];
    const unsigned cut = cutOf(*g, sol);
    // With -ignoreWts the CLIP passes count cut nets; the last (LIFO) pass
    // of a start always weighs them.
    EXPECT_TRUE(fm.getBestCost() == cut || fm.getBestCost() == cutOf(*g, sol, false))
        << "round " << round;
    EXPECT_GE(cut, opt) << "round " << round;
    for (unsigned i = 0; i < n; ++i) EXPECT_TRUE(tw.fixed[i].isInPart(sol[i].lowestNumPart()));
    // Node weights can keep a start from reaching the bounds, so a legal result is demanded only
    // in the unweighted rounds; a weighted round that ends illegal is left out of the optimum
    // count below.
    if (!weighted) {
      EXPECT_EQ(tw.problem->getViolations()[best], 0) << "round " << round;
    }
    if (tw.problem->getViolations()[best] == 0) {
      ++instances;
      reachedOptimum += cut == opt;
    }
  }
  EXPECT_GT(instances, 10u);
  // At least half of the legal results must be optimal: 11 instances need 6, as 5 * 2 = 10 falls
  // short.
  EXPECT_GE(reachedOptimum * 2, instances) << reachedOptimum << " of " << instances;
}

INSTANTIATE_TEST_SUITE_P(
    Options, FMBruteForce,
    testing::Values(Variant{"defaults", {}}, Variant{"clip", {"-useClip", "1"}},
                    Variant{"firstLIFO", {"-doFirstLIFOPass", "-useClip", "2"}},
                    Variant{"bfs", {"-solnGen", "Bfs"}},
                    Variant{"allToOne", {"-solnGen", "AllToOne", "-allowIllegalMoves"}},
                    Variant{"earlyStop", {"-maxHillWidth", "10", "-maxHillHeightFactor", "2"}},
                    Variant{"hillStats", {"-printHillStats", "-unCork", "3"}},
                    Variant{"relaxed", {"-relaxedTolerancePasses", "2", "-randomizedPart"}},
                    Variant{"ignoreWts", {"-ignoreWts", "-mapBasedGC", "-noWiggleTerms"}}),
    [](const testing::TestParamInfo<Variant>& info) { return info.param.name; });

TEST(FMPartitioner, PassLimitAndSkipSolnGen) {
  auto g = twoCliques();
  TwoWayProblem tw(*g, 0.1, 2);
  MultiStartPartitioner::Parameters params = quietParams();
  params.maxNumPasses = 1;
  FMPartitioner fm(*tw.problem, params);
  EXPECT_EQ(fm.getNumPassesMade(), 2);

  // Given starting assignments are improved in place, never made worse.
  TwoWayProblem given(*g, 0.1, 1);
  // Odd nodes go to partition 0 and even ones to partition 1, which splits each clique 5/5: 25 +
  // 25 clique nets plus the joining net are cut, 51 in all, leaving much to improve.
  for (unsigned i = 0; i < 20; ++i) given.buffer[0][i] = i % 2 ? 1 : 2;
  const unsigned startCut = cutOf(*g, given.buffer[0]);
  FMPartitioner kept(*given.problem, quietParams(), true);
  EXPECT_LT(cutOf(*g, given.buffer[0]), startCut);
  EXPECT_EQ(kept.getBestCost(), cutOf(*g, given.buffer[0]));
}

TEST(FMPartitioner, NoMovePossibleKeepsAssignment) {
  TestGraph g(2, {{0, 1}});
  TwoWayProblem tw(g, 0.0, 1);
  tw.buffer[0] = {1, 2};
  // With tolerance 0 each side must weigh exactly 1, so moving either node would give 2/0. The
  // constructor's true keeps the given start, and a pass without a single move must still report
  // its cost of 1.
  FMPartitioner fm(*tw.problem, quietParams(), true);
  EXPECT_EQ(tw.buffer[0], (Partitioning{1, 2}));
  EXPECT_EQ(fm.getBestCost(), 1u);
}

TEST(FMPartitioner, HillStatsFiniteAtZeroCost) {
  // Two separate triangles: the best cut is 0.
  TestGraph g(6, {{0, 1}, {1, 2}, {0, 2}, {3, 4}, {4, 5}, {3, 5}});
  TwoWayProblem tw(g, 0.5, 2);
  MultiStartPartitioner::Parameters params = quietParams();
  params.printHillStats = true;
  params.maxHillHeightFactor = 2;
  params.earlyStop = true;
  testing::internal::CaptureStdout();
  FMPartitioner fm(*tw.problem, params);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(fm.getBestCost(), 0u);
  EXPECT_NE(out.find(" Max hill seen (h/w) : "), std::string::npos);
  // A ratio taken to a cost of 0 would show up as inf or nan, so the printout is searched for both
  // texts.
  EXPECT_EQ(out.find("inf"), std::string::npos) << out;
  EXPECT_EQ(out.find("nan"), std::string::npos) << out;
  EXPECT_TRUE(std::isfinite(fm.getMaxHillHeight()));
}

TEST(FMPartitioner, RelaxedPassesRestoreBounds) {
  // The heaviest node (weight 4) makes the window of 2 narrow enough for
  // relaxed passes (2 <= 1.8 x 4).
  std::vector<double> w = {4, 1, 1, 1, 1, 1, 1, 2, 2, 2};
  TestGraph g(10, {{0, 1}, {1, 2, 3}, {3, 4}, {5, 6, 7}, {7, 8, 9}, {9, 0}}, w);
  TwoWayProblem tw(g, 0.125, 3);  // capacity 8: windows [7, 9]
  MultiStartPartitioner::Parameters params = quietParams();
  params.relaxedTolerancePasses = 2;
  FMPartitioner fm(*tw.problem, params);
  // Relaxed passes widen the bounds of the shared problem object, so afterwards both the flag and
  // the limits 8 + 1 and 8 - 1 must be back.
  EXPECT_FALSE(tw.problem->isToleranceIncreased());
  EXPECT_DOUBLE_EQ(tw.problem->getMaxCapacities()[0][0], 9);
  EXPECT_DOUBLE_EQ(tw.problem->getMinCapacities()[1][0], 7);
  const unsigned best = tw.problem->getBestSolnNum();
  EXPECT_EQ(fm.getBestCost(), cutOf(g, tw.buffer[best]));
  // The relaxed passes count among the passes made.
  EXPECT_GT(fm.getNumPassesMade(), 3);
}

// One FM run with a fixed external seed; its printout and assignment go to a
// file.
void runSeeded(unsigned seed, const char* file) {
  SeedHandler::turnOffLogging();
  SeedHandler::overrideExternalSeed(seed);
  // The graph has its own generator with a constant seed, so the runs differ only in the external
  // seed, which is set before the partitioner is built.
  std::mt19937 rng(5);
  auto g = randomGraph(200, 300, 6, rng, true, true);
  TwoWayProblem tw(*g, 0.1, 4);
  MultiStartPartitioner::Parameters params;
  testing::internal::CaptureStdout();
  FMPartitioner fm(*tw.problem, params);
  std::string out = testing::internal::GetCapturedStdout();
  std::ofstream os(file);
  os << out;
  for (unsigned s = 0; s < 4; ++s)
    for (PartitionIds ids : tw.buffer[s]) os << ids.getUnsigned();
}

class FMSeedTest : public IsolatedDirTest {};

TEST_F(FMSeedTest, SameSeedSameOutput) {
  ZOV_RUN_ISOLATED(runSeeded(4242, "a.txt"));
  ZOV_RUN_ISOLATED(runSeeded(4242, "b.txt"));
  ZOV_RUN_ISOLATED(runSeeded(99, "c.txt"));
  const std::string a = readFile("a.txt");
  // Two empty files would compare equal, so the first one must hold a real printout; the run with
  // seed 99 then shows that the seed has an effect at all.
  EXPECT_NE(a.find(" Legal solutions : "), std::string::npos);
  EXPECT_EQ(a, readFile("b.txt"));
  EXPECT_NE(a, readFile("c.txt"));
}

}  // namespace
