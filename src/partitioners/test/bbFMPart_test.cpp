/*
 * Tests the partitioner that tries branch and bound first and falls back on FM when the push limit
 * runs out. The constructor does the whole run, so each test sets the limit beforehand: a large
 * one lets the search finish, and 0 forces the fallback. Costs and violations recorded in the
 * problem are then compared with values computed from the slot.
 */
#include "partitioners/bbFMPart.h"

#include <gtest/gtest.h>

#include <cmath>

#include "partitioners/test/bbTestUtil.h"

namespace {

// Unit net weights: the FM cost and the branch-and-bound cut agree.
std::unique_ptr<RandomBBProblem> unitProblem(unsigned n, unsigned seed) {
  std::mt19937 rng(seed);
  auto rp = std::make_unique<RandomBBProblem>(n, 2 * n, 4, 2, 0.2, rng);
  // The random problem draws net weights from 1 to 3; they are overwritten before a partitioner
  // reads the graph.
  for (const HGFEdge* e : rp->graph->edges()) const_cast<HGFEdge*>(e)->setWeight(1.0);
  return rp;
}

TEST(BBFMPart, FinishedSearchNeedsNoFallback) {
  auto rp = unitProblem(12, 1);
  BBFMPart::Parameters params;
  params.verb.forActions = 1;
  params.numFMStarts = 5;
  // Two of the 12 nodes are fixed, which leaves 2^10 = 1024 assignments, far fewer than the pushes
  // allowed.
  params.bbParams.bbPushLimit = 1000000;
  testing::internal::CaptureStdout();
  BBFMPart bbfm(rp->problem(), params);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(bbfm.bbCompleted());
  EXPECT_EQ(out.find("timed out"), std::string::npos);
  EXPECT_EQ(rp->problem().getCosts()[0], cutHalfUp(*rp->graph, rp->slot()));
  EXPECT_EQ(rp->problem().getViolations()[0], violationOf(rp->problem(), rp->slot()));
}

TEST(BBFMPart, TimeOutRunsFMAndRecordsItsFigures) {
  for (unsigned actions : {0u, 1u}) {
    auto rp = unitProblem(16, 2);
    BBFMPart::Parameters params;
    params.verb.forActions = actions;
    params.numFMStarts = 5;
    params.bbParams.bbPushLimit = 0;
    testing::internal::CaptureStdout();
    BBFMPart bbfm(rp->problem(), params);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(bbfm.bbCompleted());
    // A find result of 0 means the banner must be the very first output, not merely present.
    const bool banner = out.find("============== BB part timed out! ==========\n") == 0;
    EXPECT_EQ(banner, actions != 0) << out;
    if (!actions) {
      EXPECT_EQ(out, "");
    }

    PartitioningProblem& p = rp->problem();
    const Partitioning& sol = rp->slot();
    for (unsigned v = 0; v < 16; ++v) {
      ASSERT_EQ(sol[v].numberPartitions(), 1u);
      if (rp->tw->fixed[v] != PartitionIds(3)) {
        EXPECT_EQ(sol[v], rp->tw->fixed[v]);
      }
    }
    EXPECT_EQ(p.getBestSolnNum(), 0u);
    // The fallback must leave the problem with its own buffers, not ones put in place for the FM
    // starts.
    EXPECT_EQ(&p.getSolnBuffers(), &rp->tw->buffer);
    ASSERT_EQ(p.getCosts().size(), 1u);
    EXPECT_EQ(p.getCosts()[0], cutHalfUp(*rp->graph, sol));
    EXPECT_EQ(p.getViolations()[0], violationOf(p, sol));
    // The imbalance is the FM move manager's own figure: set, not -1.
    EXPECT_GE(p.getImbalances()[0], 0);
  }
}

TEST(BBFMPart, FallbackKeepsTheOtherSlotsRecords) {
  auto rp = unitProblem(14, 3);
  PartitioningProblem& p = rp->problem();
  p.reserveBuffers(2);
  // Only slot 1 is in use, so the figures set for slot 0 are markers that the run must leave
  // untouched.
  p.getSolnBuffers().setBeginUsedSoln(1);
  p.getCosts()[0] = 7;
  p.getViolations()[0] = 0.5;
  p.getImbalances()[0] = 2;
  BBFMPart::Parameters params;
  params.bbParams.bbPushLimit = 0;
  BBFMPart bbfm(p, params);
  EXPECT_FALSE(bbfm.bbCompleted());
  EXPECT_EQ(p.getBestSolnNum(), 1u);
  EXPECT_EQ(p.getCosts()[0], 7);
  EXPECT_EQ(p.getViolations()[0], 0.5);
  EXPECT_EQ(p.getImbalances()[0], 2);
  EXPECT_EQ(p.getCosts()[1], cutHalfUp(*rp->graph, p.getSolnBuffers()[1]));
  EXPECT_EQ(p.getViolations()[1], violationOf(p, p.getSolnBuffers()[1]));
}

TEST(BBFMPartDeath, TwoUsedSolutions) {
  TestGraph g(4, {{0, 1}, {2, 3}});
  TwoWayProblem tw(g, 0.3, 2);
  EXPECT_DEATH(BBFMPart(*tw.problem, BBFMPart::Parameters()),
               "BBFMPart produces only one solution;2 requested");
}

}  // namespace
