/*
 * Drives SolveMulti over small hand-built block sets and checks which annealers it makes, in what
 * order they anneal and compact, what it prints and what it leaves in the database. Except in the
 * last test, which runs the solver's own annealers, it is given rowFactory, whose annealers lay
 * blocks in a row and record their calls in an AnnealLog. A typical test fills a DB, sets the
 * options, calls run, and then compares the log, the captured text, the node placements and the
 * options. The two write-back tests call updatePlaceUnCluster alone, without annealing.
 */
#include "floorplanner/SolveMulti.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fpTestUtil.h"
#include "testAnnealer.h"

using namespace dovrelfp;
using namespace fptest;

namespace {

// Four 2 x 2 blocks in a chain: a row of them never fits a square outline.
void chain(DB& db, int n = 4) {
  for (int i = 0; i < n; ++i) addBlock(db, "b" + std::to_string(i), 2, 2);
  for (int i = 0; i + 1 < n; ++i)
    addNet(db, {{"b" + std::to_string(i)}, {"b" + std::to_string(i + 1)}});
  finish(db);
}

// As the placer runs it: the top level only.
std::string run(DB& db, Command_Line& p, AnnealLog& log) {
  // The options belong to the caller and are changed in place, here and by the solver, so a test
  // can read the solver's choice from them afterwards.
  p.solveTop = true;
  testing::internal::CaptureStdout();
  SolveMulti s(&db, &p, rowFactory(&log));
  s.go();
  // The solver's total must equal the number of passes logged, also when it changed annealers on
  // the way.
  EXPECT_FLOAT_EQ(s._annealTime, static_cast<float>(log.passes));
  return testing::internal::GetCapturedStdout();
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search goes on one character after each hit, so overlapping hits count too: "aaa" holds
  // "aa" twice.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(FpSolveMulti, ToleranceOfTheOutline) {
  EXPECT_TRUE(fpAtMost(100.f, 100.f));
  // An excess of 0.00005 on 100 is 5e-7 of the bound and passes as rounding; 0.001 is 1e-5 of it
  // and does not.
  EXPECT_TRUE(fpAtMost(100.00005f, 100.f));
  EXPECT_FALSE(fpAtMost(100.001f, 100.f));
  EXPECT_TRUE(fpAtMost(0.f, 0.f));
  // A purely relative tolerance would shrink to nothing at a bound of 0, so this needs an absolute
  // part.
  EXPECT_TRUE(fpAtMost(5e-7f, 0.f));
}

TEST(FpSolveMulti, FreeOutlineSucceedsAtOnce) {
  DB db;
  chain(db);
  Command_Line p;
  p.FPrep = "SeqPair";
  p.compact = true;
  AnnealLog log;
  const std::string out = run(db, p, log);
  // With no aspect ratio asked for there is no outline to miss: one pass is enough, and no verdict
  // on an outline is printed.
  EXPECT_EQ(log.events, (std::vector<std::string>{"new SeqPair", "go", "compact"}));
  EXPECT_EQ(out.find("SUCCESS"), std::string::npos);
  EXPECT_EQ(db.getNodes()->_nodes[3]._placement.x, 6.f);
}

TEST(FpSolveMulti, FixedOutlineSuccess) {
  DB db;
  chain(db);
  Command_Line p;
  p.FPrep = "BTree";
  // The blocks cover 16, and 15 percent whitespace makes that 18.4. At ratio 4 the width is
  // sqrt(18.4 * 4) = 8.58 and the height sqrt(18.4 / 4) = 2.14, against a row of 8 x 2.
  p.reqdAR = 4.f;  // outline 8.58 x 2.14 holds the row
  p.initCompact = true;
  AnnealLog log;
  const std::string out = run(db, p, log);
  // The initial compaction comes before the annealing, and the first pass that fits ends the run.
  EXPECT_EQ(log.events, (std::vector<std::string>{"new BTree", "compact", "go"}));
  EXPECT_EQ(count(out, "Fixed-outline FPing SUCCESS"), 1u);
}

TEST(FpSolveMulti, SequencePairGivesWayAfterTheSecondFailedPass) {
  DB db;
  chain(db);
  Command_Line p;
  p.FPrep = "SeqPair";
  // The square outline has a side of sqrt(18.4) = 4.29, shorter than the row of 8, so each pass
  // fails and the whole budget is used.
  p.reqdAR = 1.f;
  p.maxIterHier = 5;
  p.seed = 99;
  AnnealLog log;
  // One gap between neighbours for each pass; the best, 1, comes third, after the change of
  // annealer and before two worse passes.
  log.gaps = {5, 3, 1, 4, 6};
  const std::string out = run(db, p, log);
  // Two passes before the change and three after it make up the budget of 5: a new annealer does
  // not start the count again.
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"new SeqPair", "go", "compact", "go", "compact", "new BTree",
                                      "go", "compact", "go", "compact", "go", "compact"}));
  EXPECT_EQ(count(out, "Failed 1st iteration. Changing annealer to B*Tree"), 1u);
  EXPECT_EQ(count(out, "FAILED to satisfy fixed outline constraints for clustered hypergraph\n"),
            1u);
  // Both annealers started from the same seed.
  ASSERT_EQ(log.firstRand.size(), 2u);
  EXPECT_EQ(log.firstRand[0], log.firstRand[1]);
  // The best pass (gap 1) is restored.
  const auto& n = db.getNodes()->_nodes;
  // With gap 1 the blocks start 2 + 1 = 3 apart, at 0, 3, 6 and 9. Had the last pass stayed, with
  // gap 6, they would be 8 apart.
  EXPECT_FLOAT_EQ(n[1]._placement.x, 3.f);
  EXPECT_FLOAT_EQ(n[3]._placement.x, 9.f);
  // This change of annealer holds for the run only and leaves the options as they were, unlike the
  // one forced by obstacles.
  EXPECT_EQ(p.FPrep, "SeqPair");
  EXPECT_EQ(p.maxWS, 15.f);
}

// A compaction that puts blocks on each other fits any outline, but is no
// packing: the pass fails and the annealed row stays.
TEST(FpSolveMulti, CompactionOntoEachOtherIsNoSuccess) {
  DB db;
  chain(db);
  Command_Line p;
  p.FPrep = "SeqPair";
  p.reqdAR = 1.f;
  p.maxIterHier = 2;
  AnnealLog log;
  log.stackOnCompact = true;
  const std::string out = run(db, p, log);
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "compact"), 2);
  EXPECT_EQ(out.find("SUCCESS"), std::string::npos);
  EXPECT_EQ(count(out, "FAILED to satisfy fixed outline constraints"), 1u);
  const auto& n = db.getNodes()->_nodes;
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(n[i]._placement.x, 2.f * i) << i;
}

TEST(FpSolveMulti, ShortBudgetsDoNotSwitch) {
  for (int budget : {0, 1, 2}) {
    DB db;
    chain(db);
    Command_Line p;
    p.FPrep = "SeqPair";
    p.reqdAR = 1.f;
    p.maxIterHier = budget;
    AnnealLog log;
    const std::string out = run(db, p, log);
    // A budget of 0 still gives one pass. With 2, the second failure is also the last pass, so a
    // new annealer would have nothing left to do.
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "go"), std::max(budget, 1));
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "new BTree"), 0);
    EXPECT_EQ(out.find("Failed 1st"), std::string::npos);
  }
}

TEST(FpSolveMulti, ObstaclesForceTheBStarTree) {
  DB db;
  chain(db);
  setSquareObstacle(db, 2, 0, 0, 10);
  Command_Line p;
  p.FPrep = "SeqPair";
  AnnealLog log;
  const std::string out = run(db, p, log);
  EXPECT_EQ(log.events.front(), "new BTree");
  // Here the choice is written back to the options, and no sequence pair annealer is made first.
  EXPECT_EQ(p.FPrep, "BTree");
  EXPECT_NE(out.find("Obstacles detected. Changing annealer to B*Tree"), std::string::npos);
}

TEST(FpSolveMulti, BestChoosesByBlockCountAndWhitespace) {
  // The node limit itself already counts as too many: 99 blocks take the sequence pair, 100 the
  // tree. Whitespace of 5 percent leads to the tree even for 10 blocks.
  struct Case {
    int blocks;
    float maxWS;
    const char* rep;
  } cases[] = {{99, 15.f, "SeqPair"}, {100, 15.f, "BTree"}, {10, 5.f, "BTree"}};
  for (const Case& c : cases) {
    DB db;
    chain(db, c.blocks);
    Command_Line p;
    p.maxTopLevelNodes = 100;
    p.maxWS = c.maxWS;
    AnnealLog log;
    run(db, p, log);
    EXPECT_EQ(log.events.front(), std::string("new ") + c.rep) << c.blocks;
    EXPECT_EQ(p.FPrep, c.rep);
    EXPECT_EQ(p.maxWS, c.maxWS);
  }
}

TEST(FpSolveMulti, UnknownRepresentationIsFatal) {
  DB db;
  chain(db);
  Command_Line p;
  p.FPrep = "Foo";
  p.verb = Verbosity("0 0 0");
  AnnealLog log;
  EXPECT_DEATH(
      {
        SolveMulti s(&db, &p, rowFactory(&log));
        s.go();
      },
      "Invalid floorplan representation specified");
}

TEST(FpSolveMulti, ClustersWriteBackToTheirMembers) {
  DB db;
  chain(db, 3);
  DB clustered;
  addBlock(clustered, "pair", 4, 2, 7, 8);
  addBlock(clustered, "one", 3, 5, 1, 2);
  auto& c = clustered.getNodes()->_nodes;
  // The numbers are indices into db in the order of adding, so the first cluster owns b0 and b2
  // and the second b1.
  c[0]._subBlocks = {0, 2};
  c[1]._subBlocks = {1};
  finish(clustered);
  clustered.getNodes()->changeOrient(0, E, *clustered.getNets());
  clustered.getNodes()->changeOrient(1, W, *clustered.getNets());
  Command_Line p;
  AnnealLog log;
  SolveMulti s(&db, &p, rowFactory(&log));
  s.updatePlaceUnCluster(&clustered);
  const auto& n = db.getNodes()->_nodes;
  for (int m : {0, 2}) {
    EXPECT_EQ(n[m]._placement.x, 7.f);
    EXPECT_EQ(n[m]._placement.y, 8.f);
    EXPECT_EQ(n[m]._orient, E);
  }
  EXPECT_EQ(n[1]._placement.x, 1.f);
  EXPECT_EQ(n[1]._orient, W);
  // The member was made 2 x 2 and its cluster 3 x 5, so equal sizes show that a cluster of one
  // passes on its shape as well as its place.
  EXPECT_EQ(n[1]._width, c[1]._width);
  EXPECT_EQ(n[1]._height, c[1]._height);
}

// A member whose orientation is fixed does not take its cluster's turn.
TEST(FpSolveMulti, ClusterTurnLeavesAFixedOrientationMember) {
  DB db;
  chain(db, 3);
  db.getNodes()->_nodes[2]._isOrientFixed = true;
  DB clustered;
  addBlock(clustered, "pair", 4, 2, 7, 8);
  clustered.getNodes()->_nodes[0]._subBlocks = {0, 2};
  finish(clustered);
  clustered.getNodes()->changeOrient(0, E, *clustered.getNets());
  Command_Line p;
  AnnealLog log;
  SolveMulti s(&db, &p, rowFactory(&log));
  s.updatePlaceUnCluster(&clustered);
  const auto& n = db.getNodes()->_nodes;
  EXPECT_EQ(n[0]._orient, E);
  EXPECT_EQ(n[2]._orient, N);
  // Only the turn is withheld; the member still moves to its cluster's corner.
  EXPECT_EQ(n[2]._placement.x, 7.f);
}

TEST(FpSolveMulti, SubBlocksArePlacedInsideTheirCluster) {
  DB db;
  for (int i = 0; i < 200; ++i) addBlock(db, "b" + std::to_string(i), 2, 2);
  for (int i = 0; i + 1 < 200; ++i)
    addNet(db, {{"b" + std::to_string(i)}, {"b" + std::to_string(i + 1)}});
  finish(db);
  Command_Line p;
  p.FPrep = "BTree";
  // With 200 blocks and a limit of 60 the solver has to cluster, and solveTop is not set, so the
  // clusters' members are placed too.
  p.maxTopLevelNodes = 60;
  p.verb = Verbosity("0 0 0");
  AnnealLog log;
  SolveMulti s(&db, &p, rowFactory(&log));
  s.go();
  DB* c = s.getClusteredDB();
  ASSERT_LT(c->getNumNodes(), 200u);
  // Every member lies at or right of its cluster's corner.
  for (const Node& cl : c->getNodes()->_nodes)
    for (int m : cl._subBlocks) {
      EXPECT_GE(db.getNodes()->_nodes[m]._placement.x, cl._placement.x);
      EXPECT_EQ(db.getNodes()->_nodes[m]._placement.y, cl._placement.y);
    }
}

// One block beside an obstacle along the outline's left edge. Success means
// the block (or, when only macros count, every macro) lies inside the
// outline; a block beside it or above it is no success, whatever its
// extent.
TEST(FpSolveMulti, SuccessMeansInsideTheOutline) {
  struct Case {
    float side, maxWS;
    bool macro, success;
  } cases[] = {{9.5f, 10.f, true, false},  // needs 10.5 across, the outline is 9.96
               {9.5f, 10.f, false, false},
               {8.f, 40.f, true, true},  // 9 across in an outline of 9.47
               {8.f, 40.f, false, true}};
  for (const Case& c : cases) {
    DB db;
    addBlock(db, "m", c.side, c.side);
    finish(db);
    if (c.macro) {
      Node& m = db.getNodes()->_nodes[0];
      m._isMacro = m._needsFP = true;
    }
    // The side of a square that holds the block's area plus the whitespace: sqrt(1.1 * 90.25) =
    // 9.96 for side 9.5, and sqrt(1.4 * 64) = 9.47 for side 8.
    const float W = std::sqrt((c.maxWS / 100.f + 1.f) * c.side * c.side);
    setObstacles(db, {{0, 0, 1, W}}, W, W);
    Command_Line p;
    p.verb = Verbosity("0_0_1");
    p.seed = 1;
    p.FPrep = "BTree";
    p.reqdAR = 1.f;
    p.maxWS = c.maxWS;
    p.maxIterHier = 2;
    p.solveTop = true;
    p.dontClusterMacros = true;
    testing::internal::CaptureStdout();
    {
      // The inner scope destroys the solver before the capture ends, so its whole output is
      // examined.
      SolveMulti s(&db, &p);
      s.go();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count(out, "Fixed-outline FPing SUCCESS") > 0, c.success) << c.side << c.macro;
    EXPECT_EQ(count(out, "FAILED to satisfy fixed outline constraints"), c.success ? 0u : 1u)
        << c.side << c.macro;
    const Node& m = db.getNodes()->_nodes[0];
    if (c.success) {
      // The obstacle is 1 wide and as high as the outline, so a block inside has to start at 1 or
      // further right.
      EXPECT_GE(m._placement.x, 1.f);
      EXPECT_LE(m._placement.x + m._width, W * (1 + 1e-6f));
      EXPECT_LE(m._placement.y + m._height, W * (1 + 1e-6f));
    }
  }
}
