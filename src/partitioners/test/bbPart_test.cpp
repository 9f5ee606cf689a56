/*
 * Tests the branch-and-bound 2-way partitioner, mainly by comparing its cut with an exhaustive
 * search over small random problems. The constructor runs the search and writes the assignment
 * into the slot, with cost and violation recorded in the problem, so tests set up fixed nodes and
 * parameters first and inspect afterwards. Further tests cover the push limit, the lower bound,
 * unusual fixed sets, command-line parsing and refused inputs. Costs are measured with each net
 * weight rounded half up, the same way on both sides of a comparison.
 */
#include "partitioners/bbPart.h"

#include <gtest/gtest.h>

#include <sstream>

#include "partitioners/test/bbTestUtil.h"

namespace {

BBPart::Parameters paramsFrom(std::vector<const char*> args) {
  // Parsing expects an argument vector whose first entry is the program name, so a dummy one goes
  // in front.
  args.insert(args.begin(), "prog");
  return BBPart::Parameters(static_cast<int>(args.size()), args.data());
}

// One problem size for the exhaustive comparison. The free nodes, n minus numFixed, set its price,
// since each one doubles the number of assignments.
struct BruteCase {
  unsigned n, numNets, maxDeg, numFixed;
  double tolerance;
};

class BBPartBruteForce : public ::testing::TestWithParam<std::tuple<BruteCase, bool>> {};

// Every run ends with a consistent slot; whenever the result is legal (the
// start was legal, or the search reached legality) its cut is the least cut
// of all legal assignments.
TEST_P(BBPartBruteForce, LegalResultIsOptimal) {
  const auto [c, reorder] = GetParam();
  // The seed leaves out the reorder flag, so both settings solve the same problems. For n = 8 and
  // 2 fixed nodes it is 8002.
  std::mt19937 rng(1000 * c.n + c.numFixed);
  unsigned legalRuns = 0;
  // With 20 nodes and 3 fixed, the exhaustive search visits 2^17 = 131072 assignments per round,
  // so large cases run twice instead of eight times.
  const int rounds = c.n >= 18 ? 2 : 8;
  for (int round = 0; round < rounds; ++round) {
    RandomBBProblem rp(c.n, c.numNets, c.maxDeg, c.numFixed, c.tolerance, rng);
    // A copy is taken before the run, so the check below would also notice a change to the
    // constraints themselves.
    const Partitioning fixedBefore = rp.tw->fixed;
    BBPart::Parameters params;
    params.reorderVertices = reorder;
    BBPart bb(rp.problem(), params);

    const Partitioning& sol = rp.slot();
    for (unsigned v = 0; v < c.n; ++v) {
      ASSERT_EQ(sol[v].numberPartitions(), 1u) << "node " << v;
      if (fixedBefore[v] != PartitionIds(3)) {
        EXPECT_EQ(sol[v], fixedBefore[v]);
      }
    }
    EXPECT_EQ(rp.problem().getBestSolnNum(), 0u);
    EXPECT_EQ(rp.problem().getCosts()[0], cutHalfUp(*rp.graph, sol));
    EXPECT_EQ(rp.problem().getViolations()[0], violationOf(rp.problem(), sol));
    // The default push limit is UINT_MAX, so these small searches must run to their end.
    EXPECT_FALSE(bb.timedOut());
    if (violationOf(rp.problem(), sol) == 0) {
      ++legalRuns;
      EXPECT_EQ(cutHalfUp(*rp.graph, sol), bruteForceMinCut(rp.problem(), 0))
          << "n " << c.n << " round " << round;
    }
  }
  // Optimality is checked only for legal results, so at least half of the rounds must be legal (4
  // of 8, or 1 of 2); otherwise the test could pass without comparing anything.
  EXPECT_GE(legalRuns, static_cast<unsigned>(rounds / 2));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BBPartBruteForce,
    ::testing::Combine(::testing::Values(BruteCase{4, 5, 3, 0, 0.3}, BruteCase{8, 14, 4, 2, 0.2},
                                         BruteCase{12, 24, 5, 3, 0.15},
                                         BruteCase{14, 28, 3, 0, 0.1}, BruteCase{16, 30, 6, 4, 0.2},
                                         BruteCase{20, 40, 4, 3, 0.2}),
                       ::testing::Bool()));

TEST(BBPart, HalfWeightsUseOneRounding) {
  std::mt19937 rng(5);
  for (int round = 0; round < 6; ++round) {
    // The last argument draws net weights from 0.5 to 3 in steps of 0.5. Rounding is done per net:
    // two cut nets of weight 0.5 cost 1 + 1 = 2, whereas rounding their sum would give 1.
    RandomBBProblem rp(10, 20, 4, 1, 0.2, rng, true);
    BBPart bb(rp.problem(), BBPart::Parameters());
    const Partitioning& sol = rp.slot();
    EXPECT_EQ(rp.problem().getCosts()[0], cutHalfUp(*rp.graph, sol));
    if (violationOf(rp.problem(), sol) == 0) {
      EXPECT_EQ(cutHalfUp(*rp.graph, sol), bruteForceMinCut(rp.problem(), 0));
    }
  }
}

TEST(BBPart, PushLimitZeroKeepsInitialSolution) {
  std::mt19937 rng(9);
  RandomBBProblem rp(12, 24, 4, 2, 0.2, rng);
  BBPart::Parameters params;
  // The first push already exceeds a limit of 0. That is why one push is counted and no solution
  // comes from the search, yet the slot must still hold a complete assignment with its true cost.
  params.bbPushLimit = 0;
  BBPart bb(rp.problem(), params);
  EXPECT_TRUE(bb.timedOut());
  EXPECT_EQ(bb.getNumPushes(), 1u);
  EXPECT_FALSE(bb.bbSolution());
  const Partitioning& sol = rp.slot();
  for (unsigned v = 0; v < 12; ++v) EXPECT_EQ(sol[v].numberPartitions(), 1u);
  EXPECT_EQ(rp.problem().getCosts()[0], cutHalfUp(*rp.graph, sol));
}

TEST(BBPart, LowerBoundStopsAtFirstOptimalSolution) {
  // Two generators with equal seeds yield two equal problems. The second run needs its own,
  // because the first one writes its result into its slot.
  std::mt19937 rngA(11), rngB(11);
  RandomBBProblem first(14, 28, 4, 0, 0.2, rngA);
  RandomBBProblem same(14, 28, 4, 0, 0.2, rngB);
  BBPart full(first.problem(), BBPart::Parameters());
  // The cut serves as a lower bound below, so it must come from a legal solution.
  ASSERT_EQ(first.problem().getViolations()[0], 0);
  const unsigned optimum = full.getBestCut();

  BBPart::Parameters params;
  params.lowerBound = optimum;
  params.verb.forMajStats = 1;
  testing::internal::CaptureStdout();
  BBPart early(same.problem(), params);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(early.getBestCut(), optimum);
  EXPECT_LE(early.getNumPushes(), full.getNumPushes());
  // The message is demanded only if the search itself found a solution; the initial one may
  // already have the optimal cut.
  if (early.bbSolution()) {
    EXPECT_NE(out.find(" Reached the lower bound of " + std::to_string(optimum)),
              std::string::npos);
  }
}

TEST(BBPart, NoMovables) {
  TestGraph g(2, {{0, 1}});
  TwoWayProblem tw(g, 0.5);
  tw.fixed[0] = tw.buffer[0][0] = PartitionIds(1);
  tw.fixed[1] = tw.buffer[0][1] = PartitionIds(2);
  BBPart bb(*tw.problem, BBPart::Parameters());
  EXPECT_TRUE(bb.getMovables().empty());
  // With no node to move, the only net joins the two sides, and its cost of 1 must still be
  // recorded.
  EXPECT_EQ(tw.problem->getCosts()[0], 1);
  EXPECT_EQ(tw.buffer[0][0], PartitionIds(1));
  EXPECT_EQ(tw.buffer[0][1], PartitionIds(2));
}

TEST(BBPart, ThreePinNetWithFixedPinsOnBothSides) {
  // Net {0, 1, 2} is cut wherever node 2 goes, as nodes 0 and 1 are fixed apart. Net {2, 3} can
  // stay whole, so the least cut is 1 and nodes 2 and 3 must end together.
  TestGraph g(4, {{0, 1, 2}, {2, 3}});
  TwoWayProblem tw(g, 0.5);
  tw.fixed[0] = tw.buffer[0][0] = PartitionIds(1);
  tw.fixed[1] = tw.buffer[0][1] = PartitionIds(2);
  BBPart::Parameters params;
  params.verb.forMajStats = 1;
  testing::internal::CaptureStdout();
  BBPart bb(*tw.problem, params);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Resulting cut is 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" Found 2 movables\n"), std::string::npos);
  EXPECT_EQ(tw.buffer[0][2], tw.buffer[0][3]);
}

TEST(BBPart, FreeNodesWithEmptyFixedSetAreMovable) {
  // A problem that leaves free nodes with the empty set (not normalised).
  TestGraph g(4, {{0, 1}, {1, 2}, {2, 3}});
  TwoWayProblem tw(g, 0.3);
  for (unsigned v = 0; v < 4; ++v) tw.fixed[v] = tw.buffer[0][v] = PartitionIds(0);
  BBPart bb(*tw.problem, BBPart::Parameters());
  EXPECT_EQ(bb.getMovables().size(), 4u);
  EXPECT_EQ(tw.problem->getCosts()[0], 1);
}

// A node fixed to one side stays there whatever the slot says of it, also
// when the slot leaves it free or names the other side.
TEST(BBPart, FixedNodeKeepsItsSideWhateverTheSlotHolds) {
  // Mask 3 leaves the node free in the slot and mask 2 names side 1, while the constraint says
  // side 0.
  for (const unsigned slotMask : {3u, 2u}) {
    TestGraph g(4, {{0, 1}, {1, 2}, {2, 3}}, {4, 1, 1, 1}, {1, 1, 1});
    TwoWayProblem tw(g, 0.2);
    tw.fixed[0] = PartitionIds(1);
    tw.buffer[0][0] = PartitionIds(slotMask);
    for (unsigned v = 1; v < 4; ++v) tw.fixed[v] = tw.buffer[0][v] = PartitionIds(3);
    BBPart bb(*tw.problem, BBPart::Parameters());
    EXPECT_EQ(bb.getMovables().size(), 3u);
    EXPECT_EQ(tw.buffer[0][0], PartitionIds(1)) << "slot " << slotMask;
    EXPECT_EQ(tw.problem->getCosts()[0], cutHalfUp(g, tw.buffer[0])) << "slot " << slotMask;
    EXPECT_EQ(tw.problem->getViolations()[0], violationOf(*tw.problem, tw.buffer[0]))
        << "slot " << slotMask;
  }
}

TEST(BBPart, ParametersFromCommandLine) {
  BBPart::Parameters p = paramsFrom({"-bbPushLimit", "77", "-reorderVertices"});
  EXPECT_EQ(p.bbPushLimit, 77u);
  EXPECT_TRUE(p.reorderVertices);
  // Parameters read from a command line start with forActions at 1, unlike the default-constructed
  // ones below, which have 0.
  EXPECT_EQ(p.verb.forActions, 1u);
  BBPart::Parameters q = paramsFrom({"-noReorderVertices"});
  EXPECT_FALSE(q.reorderVertices);
  EXPECT_EQ(q.bbPushLimit, UINT_MAX);
  BBPart::Parameters d;
  EXPECT_EQ(d.verb.forActions, 0u);
  EXPECT_TRUE(d.consolidateStacks);
  EXPECT_EQ(d.lowerBound, 0u);
  EXPECT_EQ(d.upperBound, UINT_MAX);
}

TEST(BBPartDeath, Refusals) {
  EXPECT_DEATH(paramsFrom({"-reorderVertices", "-noReorderVertices"}),
               "Can't specify both -reorderVertices and -noReorderVertices ");
  TestGraph g(6, {{0, 1}, {2, 3}, {4, 5}});
  EXPECT_DEATH(
      {
        TwoWayProblem tw(g, 0.3, 1, PartitioningProblem::Parameters(), 3);
        BBPart bb(*tw.problem, BBPart::Parameters());
      },
      " #parts != 2 not supported yet");
  EXPECT_DEATH(
      {
        TwoWayProblem tw(g, 0.3, 2);
        BBPart bb(*tw.problem, BBPart::Parameters());
      },
      "BBPart produces only one solution;2 requested");
}

TEST(BBPart, SecondConstructorSolvesGivenMovables) {
  // Nodes 0 and 5 sit on sides 0 and 1; the chain between them is cut once.
  TestGraph g(6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}});
  Partitioning part{PartitionIds(1), PartitionIds(3), PartitionIds(3),
                    PartitionIds(3), PartitionIds(3), PartitionIds(2)};
  // This constructor takes no problem object: the movable nodes are listed explicitly, and the
  // result is read back from part.
  BBPart bb(g, part, {1, 2, 3, 4}, 3, 3, BBPart::Parameters());
  unsigned cut = 0;
  // Each net joins neighbours v and v + 1, so the cut is the number of places where the side
  // changes along the chain.
  for (unsigned v = 0; v + 1 < 6; ++v) cut += part[v] != part[v + 1];
  EXPECT_EQ(cut, 1u);
  EXPECT_EQ(bb.getBestCut(), 1u);
}

}  // namespace
