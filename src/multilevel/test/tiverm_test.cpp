/*
 * Runs the multilevel partitioner on generated netlists and judges the outcome mainly by
 * recounting it from the solution itself. Constructing a Tiverm performs the whole run, so a test
 * prepares its problem and options first and afterwards reads the results from the object and from
 * the problem's solution buffers. Messages are captured around the constructor because they are
 * printed while it runs. Option sets come from quietParams, and tests that look for a message
 * raise the verbosity on the returned set. The capacity window and pruning point are checked on
 * the base class through a subclass that opens them up.
 */
#include "multilevel/tiverm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ClusteredHGraph/fillHier.h"
#include "ClusteredHGraph/test/clTestGraphs.h"
#include "HGraph/subHGraph.h"
#include "Partitioning/test/testGraphs.h"
#include "Placement/placement.h"

namespace {

using P = BaseTiverm::Parameters;

// The verbosity is set after parsing and so overrides one given in args. A test that wants
// messages has to assign verb again on the result.
P quietParams(std::vector<const char*> args = {}) {
  args.insert(args.begin(), "prog");
  P p(static_cast<int>(args.size()), args.data());
  p.verb = Verbosity("0 0 0");
  return p;
}

// The result contract: a legal bisection in the problem's best slot whose
// recounted cut is the reported cost, with the reported areas and counts.
void checkResult(const HGraphFixed& g, PartitioningProblem& problem, const BaseTiverm& t) {
  // The best slot is recorded both in the problem and in the partitioner. The checks below read
  // the solution through the problem but the cost and areas from the partitioner, so the two must
  // agree.
  const unsigned best = problem.getBestSolnNum();
  EXPECT_EQ(best, t.getBestSolnNum());
  const Partitioning& soln = problem.getSolnBuffers()[best];
  const Partitioning& fixed = problem.getFixedConstr();
  double w[2] = {0, 0};
  unsigned count[2] = {0, 0};
  for (unsigned i = 0; i < g.getNumNodes(); ++i) {
    // The argument of PartitionIds is a set of bits: 1 is side 0 alone and 2 is side 1 alone. A
    // node on no side or on both would make the sums below meaningless, so the check stops here;
    // it leaves only this function, not the calling test.
    ASSERT_TRUE(soln[i] == PartitionIds(1) || soln[i] == PartitionIds(2))
        << "node " << i << ": " << soln[i];
    EXPECT_FALSE((soln[i] & fixed[i]).isEmpty()) << "node " << i << " left its fixed sides";
    const unsigned side = soln[i].isInPart(0) ? 0 : 1;
    w[side] += g.getWeight(i, 0);
    ++count[side];
  }
  for (unsigned p = 0; p < 2; ++p) {
    // Summing doubles can miss a bound by rounding, so the window is widened by a billionth of the
    // total.
    const double slack = 1e-9 * (w[0] + w[1]);
    EXPECT_LE(w[p], problem.getMaxCapacities()[p][0] + slack) << "side " << p;
    EXPECT_GE(w[p], problem.getMinCapacities()[p][0] - slack) << "side " << p;
    // The added 1 keeps the tolerance above zero when a side has no area.
    EXPECT_NEAR(t.getPartitionArea(p), w[p], 1e-9 * (1 + w[p]));
    EXPECT_EQ(t.getPartitionNumNodes(p), count[p]);
  }
  EXPECT_EQ(double(cutOf(g, soln)), t.getBestCost());
}

TEST(Tiverm, LegalResultsUnderOptions) {
  auto g = localGraph(4000, 4800, 3, true, 30);
  const std::vector<std::vector<const char*>> variants = {
      {},
      {"-clust", "PHEM"},
      {"-clust", "BHEM"},
      {"-clust", "GRHEM"},
      {"-clust", "CutOpt"},
      {"-clust", "Random"},
      {"-part", "AGreed"},
      {"-useTwoPartCalls", "ALL"},
      {"-useTwoPartCalls", "NEVER", "-mlVcycling", "NoVcycles"},
      {"-useTwoPartCalls", "ALLBUTLAST", "-seedTopLvlSoln"},
      {"-clRemoveDup", "3", "-weightOption", "1"},
  };
  // Eleven option lists at a narrow and a wide tolerance make 22 runs.
  for (double tol : {0.02, 0.1}) {
    for (const auto& args : variants) {
      std::string label = "tol " + std::to_string(tol);
      for (const char* a : args) label += std::string(" ") + a;
      // Failures are reported from lines inside checkResult, so the trace is what tells which
      // variant they belong to.
      SCOPED_TRACE(label);
      // A run leaves its solution and best slot in the problem, so each variant starts from a new
      // one.
      TwoWayProblem tw(*g, tol);
      Tiverm t(*tw.problem, quietParams(args), nullptr);
      checkResult(*g, *tw.problem, t);
    }
  }
}

// Five slots, two per tree: three trees over the slot groups.
TEST(Tiverm, SeveralTreesShareTheSlots) {
  auto g = localGraph(3000, 3600, 4);
  // With 5 slots and 2 per tree, two trees fill two slots each and the third has one left, which
  // is why the message says "up to".
  TwoWayProblem tw(*g, 0.1, 5);
  P p = quietParams({"-mlRunsPerClustering", "2"});
  p.verb = Verbosity("1 0 0");
  testing::internal::CaptureStdout();
  Tiverm t(*tw.problem, p, nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Will now create 3 clusterTrees and use each to find (up to) 2 solutions\n"),
            std::string::npos)
      << out;
  checkResult(*g, *tw.problem, t);
  EXPECT_EQ(tw.problem->getSolnBuffers().beginUsedSoln(), 0u);
  // The end is one past the last slot. All five must be marked as used after the run, not just the
  // group of the last tree.
  EXPECT_EQ(tw.problem->getSolnBuffers().endUsedSoln(), 5u);
}

TEST(Tiverm, SmallProblemRunsFlat) {
  // The 300 nodes asked for exceed the top level size of 280 set below, yet the run goes flat:
  // being slightly larger than the top level is not enough for clustering.
  auto g = localGraph(300, 400, 5, true, 20);
  TwoWayProblem tw(*g, 0.1, 3);
  P p = quietParams({"-clSizeOfTop", "280"});
  p.verb = Verbosity("1 0 0");
  testing::internal::CaptureStdout();
  Tiverm t(*tw.problem, p, nullptr);
  EXPECT_NE(
      testing::internal::GetCapturedStdout().find("\nProblem too small for ML, running flat\n"),
      std::string::npos);
  checkResult(*g, *tw.problem, t);

  TwoWayProblem flat(*g, 0.1, 2);
  Tiverm f(*flat.problem, quietParams({"-doFlat"}), nullptr);
  checkResult(*g, *flat.problem, f);
}

TEST(TivermDeathTest, ThreePartitions) {
  auto g = localGraph(500, 600, 6);
  // The last argument asks for three partitions. The constructor is expected to end the process,
  // so it runs in a child process and is matched by its message.
  TwoWayProblem tw(*g, 0.1, 1, PartitioningProblem::Parameters(), 3);
  EXPECT_DEATH(Tiverm(*tw.problem, quietParams(), nullptr),
               "partitioning into more than two partitions is not supported");
}

// Multilevel partitioning finds a smaller cut than 20 starts of flat FM.
// (Run times are compared by bench/bisect.)
TEST(Tiverm, BeatsTwentyStartFlatFM) {
  auto g = localGraph(15000, 18000, 8);
  TwoWayProblem ml(*g, 0.02);
  Tiverm t(*ml.problem, quietParams(), nullptr);
  checkResult(*g, *ml.problem, t);
  // Graph and tolerance are the same as for the multilevel run, which makes the two costs
  // comparable; only the number of slots differs, one for each flat start. The comparison at the
  // end is strict, so a tie fails.
  TwoWayProblem flat(*g, 0.02, 20);
  Tiverm f(*flat.problem, quietParams({"-doFlat"}), nullptr);
  checkResult(*g, *flat.problem, f);
  EXPECT_LT(t.getBestCost(), f.getBestCost());
}

// Heavy nets (counted by weight) and no pruning slack: the first descent's
// mid-level cut exceeds the net count it is compared with at first, yet it
// must not be pruned, else a single slot would end with no solution.
TEST(Tiverm, FirstDescentIsNeverPruned) {
  auto base = localGraph(3000, 3600, 9);
  std::vector<std::vector<unsigned>> nets;
  for (const HGFEdge* e : base->edges()) {
    nets.emplace_back();
    for (const HGFNode* v : e->nodes()) nets.back().push_back(v->getIndex());
  }
  std::vector<double> w(3000);
  for (unsigned i = 0; i < 3000; ++i) w[i] = base->getWeight(i, 0);
  // The pins and areas are those of the base graph, but each net now weighs 100. With the 3600
  // nets asked for, 37 cut nets already weigh 3700, more than the net count.
  TestGraph g(3000, nets, w, std::vector<double>(nets.size(), 100.0));
  // With one slot a pruned descent would leave nothing at all; with three, later descents have an
  // earlier result to be measured against.
  for (unsigned slots : {1u, 3u}) {
    TwoWayProblem tw(g, 0.1, slots);
    testing::internal::CaptureStdout();
    Tiverm t(*tw.problem,
             quietParams({"-mlPruningPercent", "0", "-partEval", "NetCut2wayWWeights"}), nullptr);
    testing::internal::GetCapturedStdout();
    checkResult(g, *tw.problem, t);
  }
}

// Two disconnected halves: the best cut is 0, and the V-cycle's relative
// gain is 0, not 0/0.
TEST(Tiverm, ZeroCutVCycle) {
  std::vector<std::vector<unsigned>> nets;
  // A chain of 1000 nodes without the link between 499 and 500, which leaves two chains of 500.
  // Splitting there cuts no net and is perfectly balanced.
  for (unsigned i = 0; i + 1 < 1000; ++i)
    if (i != 499) nets.push_back({i, i + 1});
  TestGraph g(1000, nets);
  TwoWayProblem tw(g, 0.02);
  P p = quietParams();
  p.verb = Verbosity("2 0 0");
  testing::internal::CaptureStdout();
  Tiverm t(*tw.problem, p, nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  checkResult(g, *tw.problem, t);
  EXPECT_EQ(t.getBestCost(), 0.0);
  EXPECT_NE(out.find(" improvement was 0%\n"), std::string::npos) << out;
  // A quotient of 0/0 would be printed as nan, with or without a sign.
  EXPECT_EQ(out.find("nan"), std::string::npos) << out;
}

TEST(Tiverm, NoVcyclesSaysSo) {
  auto g = localGraph(1500, 1800, 10);
  TwoWayProblem tw(*g, 0.1);
  P p = quietParams({"-mlVcycling", "NoVcycles"});
  p.verb = Verbosity("2 0 0");
  testing::internal::CaptureStdout();
  Tiverm t(*tw.problem, p, nullptr);
  EXPECT_NE(
      testing::internal::GetCapturedStdout().find("VCycling skipped due to NoVcycles option\n"),
      std::string::npos);
  checkResult(*g, *tw.problem, t);
}

// Initial: the problem's own best solution is V-cycled, never worsened.
TEST(Tiverm, InitialModeImprovesTheGivenSolution) {
  auto g = localGraph(2000, 2400, 11);
  TwoWayProblem tw(*g, 0.1);
  Partitioning& start = tw.buffer[0];
  // Alternating sides balance the node counts but ignore the nets, which leaves much to gain. The
  // strict comparison at the end relies on that.
  for (unsigned i = 0; i < 2000; ++i) start[i] = PartitionIds(i % 2 ? 1 : 2);
  // The mode starts from the slot named here, so it has to be set before the run.
  tw.problem->setBestSolnNum(0);
  // Counted before the run, because start refers to a slot of the buffer that the run itself
  // writes to.
  const unsigned startCut = cutOf(*g, start);
  Tiverm t(*tw.problem, quietParams({"-mlVcycling", "Initial"}), nullptr);
  checkResult(*g, *tw.problem, t);
  EXPECT_LT(t.getBestCost(), double(startCut));
}

TEST(Tiverm, SavesLastLevelProblems) {
  auto g = localGraph(1500, 1800, 12);
  TwoWayProblem tw(*g, 0.1);
  // The counter is static and keeps growing over the tests of one process. It is part of the file
  // names, so its value is read before the run.
  const unsigned major = BaseTiverm::_majCallCounter;
  Tiverm t(*tw.problem,
           quietParams({"-savePartProb", "AtAllLastLevels", "-mlVcycling", "NoVcycles"}), nullptr);
  checkResult(*g, *tw.problem, t);
  const std::string prefix = "savedByML" + std::to_string(major) + "-";
  unsigned found = 0;
  // One saved problem may consist of several files, so only those ending in .nodes are counted.
  // Without V-cycles there is a single descent, hence one last level and one match.
  for (const auto& f : std::filesystem::directory_iterator("."))
    if (f.path().filename().string().rfind(prefix, 0) == 0 && f.path().extension() == ".nodes")
      ++found;
  EXPECT_EQ(found, 1u);
  EXPECT_EQ(BaseTiverm::_majCallCounter, major + 1);
  EXPECT_EQ(BaseTiverm::_minCallCounter, 0u);
}

// Terminals take the side of their pad block.
TEST(Tiverm, TerminalsFollowTheirPadBlocks) {
  auto g = localGraph(2000, 2400, 13, true, 40);
  TwoWayProblem tw(*g, 0.1);
  // Pad 0 lies far to the left and pad 1 far to the right, at the same height, so each pad points
  // clearly to one side.
  std::vector<BBox> pads = {BBox(-5, 4, -4, 5), BBox(24, 4, 25, 5)};
  std::vector<unsigned> t2b(40);
  for (unsigned t = 0; t < 40; ++t) t2b[t] = t % 2;
  // Built from the parts of tw, whose own problem was given no pads. Results must therefore be
  // read from this problem and not from tw.problem.
  PartitioningProblem problem(*g, tw.buffer, tw.fixed, tw.boxes, tw.caps, tw.tolerances, t2b, pads);
  Tiverm t(problem, quietParams(), nullptr);
  checkResult(*g, problem, t);
  const Partitioning& soln = problem.getSolnBuffers()[problem.getBestSolnNum()];
  // Even terminals belong to pad 0 and must have the bit 1, side 0; odd ones belong to pad 1 and
  // must have the bit 2, side 1.
  for (unsigned i = 0; i < 40; ++i) EXPECT_EQ(soln[i], PartitionIds(1u << (i % 2))) << i;
}

// A bin's problem: terminal 0 fixed to side 0 and terminal 1 to side 1, both
// started there, with a cell hanging between them by two-pin nets. CutOpt's
// degree-2 merging must not put both terminals (or a terminal and a cell
// started on the other side) into one cluster.
TEST(Tiverm, CutOptKeepsFixedSidesApart) {
  auto body = localGraph(800, 1000, 15);
  const unsigned n = 803;
  // Nodes 0 and 1 are the terminals and node 2 is the cell between them, on exactly two nets.
  // Nodes 3 and 4 are the first two cells of the body, whose indices are shifted by 3 below; that
  // gives 800 + 3 = 803 nodes.
  std::vector<std::vector<unsigned>> nets = {{0, 2}, {0, 3}, {1, 2}, {1, 4}};
  for (const HGFEdge* e : body->edges()) {
    nets.emplace_back();
    for (const HGFNode* v : e->nodes()) nets.back().push_back(v->getIndex() + 3);
  }
  std::vector<double> w(n, 2.0);
  w[0] = w[1] = 0.0;
  w[2] = 1.0;
  TestGraph g(n, nets, w, {}, 2);
  TwoWayProblem tw(g, 0.1);
  tw.fixed[0] = tw.buffer[0][0] = PartitionIds(1);
  tw.fixed[1] = tw.buffer[0][1] = PartitionIds(2);
  Tiverm t(*tw.problem, quietParams({"-clust", "CutOpt"}), nullptr);
  checkResult(g, *tw.problem, t);
  const Partitioning& soln = tw.problem->getSolnBuffers()[tw.problem->getBestSolnNum()];
  EXPECT_EQ(soln[0], PartitionIds(1));
  EXPECT_EQ(soln[1], PartitionIds(2));
}

// Makes the protected window computation and pruning point public and inherits the constructors,
// so that the base class can be checked directly.
class OpenBaseTiverm : public BaseTiverm {
 public:
  using BaseTiverm::_computeNewMinAndMaxCap;
  using BaseTiverm::_pruningPointNodes;
  using BaseTiverm::BaseTiverm;
};

TEST(BaseTiverm, PruningPointAndWidenedWindow) {
  // Weights 10 and 90 x 1: total 100, heaviest 10.
  std::vector<double> w(91, 1.0);
  w[0] = 10;
  std::vector<std::vector<unsigned>> nets;
  for (unsigned i = 0; i + 1 < 91; ++i) nets.push_back({i, i + 1});
  TestGraph g(91, nets, w);
  TwoWayProblem tw(g, 0.02);
  OpenBaseTiverm b(*tw.problem, quietParams(), nullptr);
  EXPECT_EQ(b._pruningPointNodes, 27u);  // 91 x 30% = 27.3
  // The tables are copies, because the function changes the ones it is given.
  CapacityTable mn = tw.problem->getMinCapacities(), mx = tw.problem->getMaxCapacities();
  b._computeNewMinAndMaxCap(g, mn, mx);
  for (unsigned p = 0; p < 2; ++p) {
    // The widened window of 40 to 60 lets even the node of weight 10 change sides from an even
    // split, which the problem's tolerance of 2 percent would not.
    EXPECT_DOUBLE_EQ(mx[p][0], 60.0) << "50 widened by 20 percent";
    EXPECT_DOUBLE_EQ(mn[p][0], 40.0);
  }
  auto big = localGraph(1000, 1200, 14);
  TwoWayProblem tb(*big, 0.1);
  EXPECT_EQ(OpenBaseTiverm(*tb.problem, quietParams(), nullptr)._pruningPointNodes, 300u);
}

TEST(BaseTivermDeathTest, PruningPointOutOfRange) {
  auto g = localGraph(500, 600, 15);
  TwoWayProblem tw(*g, 0.1);
  // The option refuses these values; a set changed in code meets the
  // partitioner's own check.
  for (const double point : {100.0, 1.0}) {
    BaseTiverm::Parameters p = quietParams({});
    p.mlPruningPoint = point;
    EXPECT_DEATH(OpenBaseTiverm(*tw.problem, p, nullptr), "pruningPoint out of range") << point;
  }
}

TEST(Tiverm, NameHierarchyTrees) {
  std::vector<std::string> names;
  // Gives 6 x 8 x 25 = 1200 names such as top/m0/s0/u0, and every 25 consecutive indices share one
  // lowest module.
  for (unsigned a = 0; a < 6; ++a)
    for (unsigned b = 0; b < 8; ++b)
      for (unsigned c = 0; c < 25; ++c)
        names.push_back("top/m" + std::to_string(a) + "/s" + std::to_string(b) + "/u" +
                        std::to_string(c));
  const unsigned n = static_cast<unsigned>(names.size());
  std::mt19937 rng(16);
  std::vector<std::vector<unsigned>> nets;
  for (unsigned j = 0; j < n; ++j) {
    // About one net in six may span the whole design; the others stay within a module of 25. For v
    // = 130 and span 25, the block starts at 130 - 5 = 125 and u falls in 125 to 149.
    const unsigned v = rng() % n, span = rng() % 6 == 0 ? n : 25;
    const unsigned u = std::min(n - 1, v - v % span + unsigned(rng() % span));
    if (u != v) nets.push_back({v, u});
  }
  NamedTestGraph g(names, nets);
  // The pointers are taken once the list is complete, since a growing vector could move the
  // strings and leave them dangling.
  std::vector<const char*> cnames;
  for (const std::string& s : names) cnames.push_back(s.c_str());
  FillableHierarchyParameters fp;
  fp.maxChildren = 10;
  fp.verb = Verbosity("silent");
  FillableHierarchy hier(cnames, "/", g, fp);
  TwoWayProblem tw(g, 0.05);
  testing::internal::CaptureStdout();
  Tiverm t(*tw.problem, quietParams({"-clSizeOfTop", "100"}), &hier);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Using an awesome hierarchy\n"), std::string::npos);
  checkResult(g, *tw.problem, t);
}

TEST(Tiverm, RunWithPlacement) {
  auto parent = localGraph(2000, 2400, 17);
  std::vector<const HGFNode*> nodes;
  for (const HGFNode* v : parent->nodes()) nodes.push_back(v);
  std::vector<const HGFEdge*> edges;
  for (const HGFEdge* e : parent->edges()) edges.push_back(e);
  SubHGraph sub(nodes, {}, edges);
  PlacementWOrient pl(2000);
  // A grid 50 wide and 40 high: the integer division gives the row, so node 0 is at (0, 0) and
  // node 1999 at (49, 39).
  for (unsigned i = 0; i < 2000; ++i) pl[i] = Point(i % 50, i / 50);
  TwoWayProblem tw(sub, 0.1);
  testing::internal::CaptureStdout();
  Tiverm t(*tw.problem, quietParams(), &pl, nullptr);
  testing::internal::GetCapturedStdout();
  checkResult(sub, *tw.problem, t);
}

}  // namespace

namespace {

// Seeded top-level starts with free zero-weight terminals: every node still
// ends on exactly one side.
TEST(Tiverm, SeededTopLevelStartsAreCompleted) {
  auto g = localGraph(2500, 3000, 18, true, 30);
  for (int run = 0; run < 6; ++run) {
    TwoWayProblem tw(*g, 0.02, 2);
    Tiverm t(*tw.problem, quietParams({"-seedTopLvlSoln", "-mlRunsPerClustering", "2"}), nullptr);
    // The assertion on sides in checkResult is what catches a node left open by its start.
    checkResult(*g, *tw.problem, t);
  }
}

// Branch and bound solves the top level; the run stays legal.
TEST(Tiverm, BranchAndBoundOnTop) {
  auto g = localGraph(1500, 1800, 19);
  TwoWayProblem tw(*g, 0.1);
  // Asks for a top level of about 12 clusters, small for a search whose work can grow
  // exponentially with their number.
  Tiverm t(*tw.problem,
           quietParams({"-useBBonTop", "-clSizeOfTop", "12", "-mlVcycling", "NoVcycles"}), nullptr);
  checkResult(*g, *tw.problem, t);
}

// A top level of the default size (some hundred clusters) is searched within
// a bound: the run ends, legal.
TEST(Tiverm, BranchAndBoundOnALargeTopLevelEnds) {
  auto g = localGraph(1500, 1800, 19);
  TwoWayProblem tw(*g, 0.1);
  // No top level size is given, so the default of 200 applies. Finishing at all is part of what is
  // tested.
  Tiverm t(*tw.problem, quietParams({"-useBBonTop", "-mlVcycling", "NoVcycles"}), nullptr);
  checkResult(*g, *tw.problem, t);
}

// Two slots on one tree whose top level has two equal clusters: all six pool
// starts end alike, one distinct solution is kept and the run goes on.
TEST(Tiverm, TooFewDistinctTopLevelSolutions) {
  // Two chains, nodes 0 to 19 and 20 to 39, with no net between them. A top level size of 2 leaves
  // one cluster for each chain, and separating them cuts nothing.
  std::vector<std::vector<unsigned>> nets;
  for (unsigned half = 0; half < 2; ++half)
    for (unsigned i = 0; i + 1 < 20; ++i) nets.push_back({20 * half + i, 20 * half + i + 1});
  TestGraph g(40, nets);
  TwoWayProblem tw(g, 0.1, 2);
  testing::internal::CaptureStderr();
  // The default pool of 3 starts per solution gives 3 x 2 = 6 starts for the two slots.
  Tiverm t(*tw.problem, quietParams({"-mlRunsPerClustering", "2", "-clSizeOfTop", "2"}), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Could not generate enough initial solutions:\n"
                     "  was looking for 2  and found only  1\n"),
            std::string::npos)
      << err;
  checkResult(g, *tw.problem, t);
  EXPECT_EQ(t.getBestCost(), 0.0);
}

}  // namespace
