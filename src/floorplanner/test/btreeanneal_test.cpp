#include "floorplanner/btreeanneal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "btreeCheck.h"
#include "floorplanner/SolveMulti.h"
#include "fpTestUtil.h"

using namespace dovrelfp;
using namespace fptest;

namespace {

// Opens the protected state to the tests.
class Probe : public BTreeAreaWireAnnealer {
 public:
  using BTreeAreaWireAnnealer::BTreeAreaWireAnnealer;
  BTree& curr() { return in_curr_solution; }
  void accept() { in_curr_solution = in_next_solution; }
  void slacks() { evalSlacks(in_curr_solution); }
  void compactNow() { compactCurrent(); }
};

Command_Line quiet() {
  Command_Line p;
  p.verb = Verbosity("0_0_0");
  return p;
}

// A square outline with the given whitespace, wirelength in view, the
// weights the placer uses.
Command_Line wirelengthInOutline(float maxWS) {
  Command_Line p = quiet();
  p.reqdAR = 1.f;
  p.maxWS = maxWS;
  p.minWL = true;
  p.areaWeight = 0.35f;
  p.wireWeight = 0.4f;
  return p;
}

void softBlock(DB& db, const std::string& name, float area, float lo, float hi) {
  addBlock(db, name, std::sqrt(area), std::sqrt(area));
  Node& n = db.getNodes()->_nodes.back();
  n._minAR = lo;
  n._maxAR = hi;
}

// Sizes of every block in the packing agree with the table and its orientation.
void checkSizes(const BTree& t, const MixedBlockInfoType& info) {
  for (int i = 0; i < t.getBlockCount(); ++i) {
    const int o = t.getTree()[i].orient;
    ASSERT_GE(o, 0);
    ASSERT_LT(o, 8);
    ASSERT_EQ(t.getWidth()[i], info.currDimensions.blocks[i].width[o]) << i;
    ASSERT_EQ(t.getHeight()[i], info.currDimensions.blocks[i].height[o]) << i;
  }
}

void checkNoOverlap(const BTree& t) {
  const int n = t.getBlockCount();
  const auto &x = t.getXloc(), &y = t.getYloc(), &w = t.getWidth(), &h = t.getHeight();
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      ASSERT_FALSE(x[i] < x[j] + w[j] && x[j] < x[i] + w[i] && y[i] < y[j] + h[j] &&
                   y[j] < y[i] + h[i])
          << i << " " << j;
}

const std::string kData = ZOV_TEST_DATA;

}  // namespace

TEST(FpBTreeAnnealer, OneBlockTakesItsLastOrientationInside) {
  for (bool fixedOrient : {false, true}) {
    DB db;
    addBlock(db, "a", 4, 2);
    db.getNodes()->_nodes[0]._isOrientFixed = fixedOrient;
    finish(db);
    Command_Line p = quiet();
    BTreeAreaWireAnnealer a(&p, &db);
    testing::internal::CaptureStdout();
    a.go();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(a.goResult());
    // A block of fixed orientation is never turned, not even here.
    EXPECT_EQ(db.getNodes()->_nodes[0]._orient, fixedOrient ? dovrelfp::N : dovrelfp::FW);
    EXPECT_EQ(db.getNodes()->_nodes[0]._width, fixedOrient ? 4.f : 2.f);
  }
}

TEST(FpBTreeAnnealer, OneBlockOutsideTheOutline) {
  DB db;
  addBlock(db, "a", 4, 1);
  finish(db);
  Command_Line p = quiet();
  p.reqdAR = 1.f;
  p.maxWS = 0.f;  // a 2 x 2 outline holds no orientation of 4 x 1
  BTreeAreaWireAnnealer a(&p, &db);
  testing::internal::CaptureStdout();
  a.go();
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(a.goResult());
  EXPECT_EQ(db.getNodes()->_nodes[0]._orient, dovrelfp::N);
}

TEST(FpBTreeAnnealer, NoBlocks) {
  DB db;
  finish(db);
  Command_Line p = quiet();
  BTreeAreaWireAnnealer a(&p, &db);
  a.go();
  EXPECT_TRUE(a.goResult());
}

TEST(FpBTreeAnnealer, SoftBlocksStartClosestToASquare) {
  struct Case {
    float lo, hi, w, h;
  } cases[] = {{0.5f, 2.f, 2.f, 2.f},
               {2.f, 4.f, std::sqrt(8.f), std::sqrt(2.f)},
               {0.25f, 0.5f, std::sqrt(2.f), std::sqrt(8.f)}};
  for (const Case& c : cases) {
    DB db;
    softBlock(db, "s", 4.f, c.lo, c.hi);
    addBlock(db, "h", 1, 3);
    finish(db);
    Command_Line p = quiet();
    BTreeAreaWireAnnealer a(&p, &db);
    const auto& d = a.blockInfo().currDimensions.blocks[0];
    EXPECT_FLOAT_EQ(d.width[0], c.w) << c.lo;
    EXPECT_FLOAT_EQ(d.height[0], c.h) << c.lo;
  }
}

TEST(FpBTreeAnnealer, StartIsOneRowAndFixedBlocksStayUpright) {
  DB db;
  for (int i = 0; i < 7; ++i) addBlock(db, "b" + std::to_string(i), 1 + i, 2);
  for (int i : {1, 4}) db.getNodes()->_nodes[i]._isOrientFixed = true;
  finish(db);
  Command_Line p = quiet();
  p.seed = 5;
  Probe a(&p, &db);
  const BTree& t = a.curr();
  checkLinks(t);
  checkPacking(t);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(t.getTree()[i].right, BTree::Undefined);
    EXPECT_EQ(t.getYloc()[i], 0.f);
    EXPECT_EQ(db.getNodes()->_nodes[i]._orient, t.getTree()[i].orient);
    EXPECT_EQ(db.getNodes()->_nodes[i]._width, t.getWidth()[i]);
  }
  for (int k = 0; k < 8; ++k) EXPECT_EQ(a.allowedOrients()[1][k], dovrelfp::N);
  // Rotations never turn a fixed block.
  for (int m = 0; m < 400; ++m) {
    int i;
    ORIENT o1, o2;
    if (a.makeMove(i, o1, o2) == 2 && (i == 1 || i == 4)) {
      EXPECT_EQ(o1, dovrelfp::N);
    }
    a.accept();
  }
  EXPECT_EQ(a.curr().getTree()[1].orient, 0);
  EXPECT_EQ(a.curr().getTree()[4].orient, 0);
}

// Every move leaves a sound tree whose packing is the one its definition gives.
TEST(FpBTreeAnnealer, RandomMovesKeepTreesSound) {
  for (bool fixedOutline : {false, true}) {
    DB db;
    std::srand(11);
    for (int i = 0; i < 14; ++i) {
      const float w = 1 + std::rand() % 6, h = 1 + std::rand() % 6;
      if (i % 3 == 0)
        softBlock(db, "b" + std::to_string(i), w * h, 0.3f, 3.f);
      else
        addBlock(db, "b" + std::to_string(i), w, h);
    }
    for (int i = 0; i < 20; ++i)
      addNet(db,
             {{"b" + std::to_string(std::rand() % 14)}, {"b" + std::to_string(std::rand() % 14)}});
    finish(db);
    Command_Line p = quiet();
    p.minWL = true;
    if (fixedOutline) p.reqdAR = 1.f;
    Probe a(&p, &db);
    for (int m = 0; m < 3000; ++m) {
      int i;
      ORIENT o1, o2;
      float w, h;
      int code;
      switch (std::rand() % 6) {
        case 0:
          code = a.makeMove(i, o1, o2);
          break;
        case 1:
          code = a.makeHPWLMove();
          break;
        case 2:
          code = a.makeARMove();
          break;
        case 3:
          code = a.makeARWLMove();
          break;
        case 4:
          code = a.packSoftBlocks(1);
          break;
        default:
          code = a.makeSoftBlMove(i, w, h);
          break;
      }
      if (code == -1 || code == 11) {
        checkSizes(a.curr(), a.blockInfo());
        checkPacking(a.curr());
        continue;
      }
      const BTree& t = a.nextSolution();
      checkLinks(t);
      checkPacking(t);
      checkSizes(t, a.blockInfo());
      checkNoOverlap(t);
      if (HasFatalFailure()) return;
      if (std::rand() % 2) a.accept();
    }
  }
}

// Block 0 a 9 x 4 floor, block 1 soft 4 x 4 on top of it, block 2 a 2 x 10
// column to its right: block 1 has x slack 5 and y slack 2.
TEST(FpBTreeAnnealer, ReshapingFollowsTheSlack) {
  struct Case {
    bool outline;
    float lo, hi, w, h;
  } cases[] = {{false, 0.25f, 4.f, 8.f, 2.f},
               {true, 0.1f, 10.f, std::sqrt(48.f), std::sqrt(16.f / 3)}};
  for (const Case& c : cases) {
    DB db;
    addBlock(db, "floor", 9, 4);
    softBlock(db, "soft", 16, c.lo, c.hi);
    addBlock(db, "column", 2, 10);
    finish(db);
    Command_Line p = quiet();
    if (c.outline) p.reqdAR = 1.f;
    Probe a(&p, &db);
    std::vector<BTree::BTreeNode> nodes(5);
    nodes[3] = {BTree::Undefined, 0, BTree::Undefined, 3, BTree::Undefined};
    nodes[4] = {BTree::Undefined, BTree::Undefined, BTree::Undefined, 4, BTree::Undefined};
    nodes[0] = {3, 2, 1, 0, 0};
    nodes[1] = {0, BTree::Undefined, BTree::Undefined, 1, 0};
    nodes[2] = {0, BTree::Undefined, BTree::Undefined, 2, 0};
    a.curr().evaluate(nodes);
    a.slacks();
    float w = 0, h = 0;
    ASSERT_EQ(a.getSoftBlNewDimensions(1, w, h), 11);
    EXPECT_FLOAT_EQ(w, c.w);
    EXPECT_FLOAT_EQ(h, c.h);
    if (c.outline) {
      EXPECT_LE(w / h, 3.0001f);
    }
    EXPECT_EQ(a.getSoftBlNewDimensions(0, w, h), 0);  // hard
    EXPECT_EQ(a.getSoftBlIndex(true), 1);
  }
}

TEST(FpBTreeAnnealer, TimeOutAfterTheFirstThousandMoves) {
  DB db;
  for (int i = 0; i < 10; ++i) addBlock(db, "b" + std::to_string(i), 1 + i % 3, 2);
  finish(db);
  Command_Line p = quiet();
  p.verb = Verbosity("0_0_1");
  p.timeLimitGiven = true;
  p.timeLimit = 1e-9f;
  BTreeAreaWireAnnealer a(&p, &db);
  testing::internal::CaptureStdout();
  const bool ok = a.anneal();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(ok);
  EXPECT_EQ(a.numMoves(), 1001);
  EXPECT_NE(out.find("TimeOut\n"), std::string::npos);
  EXPECT_EQ(out.find("NumMoves attempted"), std::string::npos);
}

TEST(FpBTreeAnnealer, CompactionWithObstaclesPrintsOneRound) {
  DB db;
  addBlock(db, "a", 2, 2);
  addBlock(db, "b", 3, 1);
  finish(db);
  setSquareObstacle(db, 1, 20, 20, 30);
  Command_Line p = quiet();
  p.verb = Verbosity("1_0_0");
  BTreeAreaWireAnnealer a(&p, &db);
  testing::internal::CaptureStdout();
  a.compactSoln(false, false, 0, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "round[0] 0 blks moved, area: 10.00 -> 10.00\n");
}

// The compaction step of the annealing loop reuses one compactor; with an
// obstacle it compacts nothing, and the current tree must keep its own
// packing rather than take the positions the compactor held before.
TEST(FpBTreeAnnealer, CompactionStepKeepsThePackingWithObstacles) {
  DB db;
  for (int i = 0; i < 8; ++i) addBlock(db, "b" + std::to_string(i), 1.f + i % 3, 1.f + (i * 2) % 5);
  finish(db);
  setSquareObstacle(db, 2, 3, 0, 20);
  Command_Line p = quiet();
  p.seed = 3;
  Probe a(&p, &db);
  for (int m = 0; m < 40; ++m) {
    int i;
    ORIENT o1, o2;
    a.makeMove(i, o1, o2);
    a.accept();
    a.compactNow();
    BTree fresh(a.curr());
    fresh.contour_evaluate();
    ASSERT_EQ(a.curr().getXloc(), fresh.getXloc()) << m;
    ASSERT_EQ(a.curr().getYloc(), fresh.getYloc()) << m;
    ASSERT_EQ(a.curr().totalWidth(), fresh.totalWidth()) << m;
    ASSERT_EQ(a.curr().totalHeight(), fresh.totalHeight()) << m;
  }
}

TEST(FpBTreeAnnealer, SameSeedSameFloorplan) {
  std::vector<float> first;
  for (int run = 0; run < 2; ++run) {
    DB db((kData + "/ami33/ami33").c_str());
    Command_Line p = quiet();
    p.seed = 3;
    p.reqdAR = 1.f;
    p.minWL = true;
    BTreeAreaWireAnnealer a(&p, &db);
    testing::internal::CaptureStdout();
    a.go();
    testing::internal::GetCapturedStdout();
    std::vector<float> xy = db.getXLocs();
    for (float y : db.getYLocs()) xy.push_back(y);
    if (run == 0)
      first = xy;
    else
      EXPECT_EQ(xy, first);
  }
}

// The fixtures fit their outline through the driver, as the placer calls it.
TEST(FpBTreeAnnealer, FixturesFitTheirOutline) {
  for (const char* name : {"ami33/ami33", "n100/n100"}) {
    testing::internal::CaptureStdout();
    DB db((kData + "/" + name).c_str());
    Command_Line p = wirelengthInOutline(15.f);
    p.seed = 1;
    p.FPrep = "BTree";
    p.initCompact = true;
    p.soft = true;
    p.solveTop = true;
    p.dontClusterMacros = true;
    p.maxTopLevelNodes = static_cast<int>(db.getNumNodes());
    SolveMulti s(&db, &p);
    s.go();
    testing::internal::GetCapturedStdout();
    const float W = std::sqrt(1.15f * db.getNodesArea());
    EXPECT_TRUE(fpAtMost(db.getXSize(), W)) << name << " " << db.getXSize() << " " << W;
    EXPECT_TRUE(fpAtMost(db.getYSize(), W)) << name << " " << db.getYSize() << " " << W;
  }
}

// Three 1 x 2 blocks never fit a square of area 6. Once T < 5 the macro rule
// ends the run only when there are macros to floorplan and they lie inside
// the outline; no macro is no success.
TEST(FpBTreeAnnealer, MacroRuleNeedsMacros) {
  struct Case {
    bool macro;
    bool result;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    DB db;
    for (int i = 0; i < 3; ++i) addBlock(db, "b" + std::to_string(i), 1, 2);
    finish(db);
    if (c.macro) {
      Node& m = db.getNodes()->_nodes[0];
      m._isMacro = m._needsFP = true;
    }
    Command_Line p = wirelengthInOutline(0.f);
    p.solveTop = true;
    p.dontClusterMacros = true;
    p.startTime = 4.f;
    BTreeAreaWireAnnealer a(&p, &db);
    EXPECT_EQ(a.anneal(), c.result) << c.macro;
    const float W = std::sqrt(6.f);
    EXPECT_FALSE(a.currSolution().totalWidth() <= W && a.currSolution().totalHeight() <= W);
    if (c.macro) {
      const BTree& t = a.currSolution();
      EXPECT_LE(t.getXloc()[0] + t.getWidth()[0], W);
      EXPECT_LE(t.getYloc()[0] + t.getHeight()[0], W);
    }
  }
}

// With wirelength in view the run ends at a packing inside the outline once
// T < 5; the result is the saved packing of least wirelength inside, not
// merely the last one.
TEST(FpBTreeAnnealer, EarlyStopKeepsTheBestInside) {
  for (int seed = 1; seed <= 4; ++seed) {
    DB db((kData + "/ami33/ami33").c_str());
    Command_Line p = wirelengthInOutline(30.f);
    p.seed = seed;
    p.scaleTerms = false;
    const float W = std::sqrt(1.3f * db.getNodesArea());
    BTreeAreaWireAnnealer a(&p, &db);
    ASSERT_TRUE(a.anneal()) << seed;
    EXPECT_LE(a.currSolution().totalWidth(), W * (1 + 1e-6f)) << seed;
    EXPECT_LE(a.currSolution().totalHeight(), W * (1 + 1e-6f)) << seed;
    EXPECT_EQ(a.currSolution().getXloc(), a.bestSolution().getXloc()) << seed;
    EXPECT_EQ(a.currSolution().getYloc(), a.bestSolution().getYloc()) << seed;
  }
}

// Six unit blocks without nets in a 3 x 3 outline, annealed so hot that
// nearly every candidate is taken and the early stop never comes: every
// packing has the start's wirelength (0), yet a packing inside is saved and
// is the result wherever the walk ends; the start (one row) lies outside.
TEST(FpBTreeAnnealer, FirstPackingInsideIsSavedWhateverItsWirelength) {
  for (int seed = 1; seed <= 6; ++seed) {
    DB db;
    for (int i = 0; i < 6; ++i) addBlock(db, "b" + std::to_string(i), 1, 1);
    finish(db);
    Command_Line p = wirelengthInOutline(50.f);
    p.seed = seed;
    p.scaleTerms = false;
    p.startTime = 1e9f;
    p.timeCool = 1e8f;
    BTreeAreaWireAnnealer a(&p, &db);
    ASSERT_GT(a.currSolution().totalWidth(), 3.f) << seed;
    EXPECT_FALSE(a.anneal()) << seed;
    EXPECT_LE(a.currSolution().totalWidth(), 3.f) << seed;
    EXPECT_LE(a.currSolution().totalHeight(), 3.f) << seed;
  }
}

// Restoring the saved best also restores the soft-block shapes in the block
// table, so that packing the result again gives the same floorplan.
TEST(FpBTreeAnnealer, RestoredBestKeepsItsSoftShapes) {
  for (int seed = 1; seed <= 6; ++seed) {
    DB db;
    std::srand(static_cast<unsigned>(seed));
    for (int i = 0; i < 12; ++i)
      softBlock(db, "s" + std::to_string(i), static_cast<float>(1 + std::rand() % 9), 0.4f, 2.5f);
    addTerminal(db, "t0", 0, 0);
    addTerminal(db, "t1", 8, 8);
    for (int i = 0; i < 12; ++i)
      addNet(db, {{"s" + std::to_string(i)},
                  {"s" + std::to_string((i * 5 + 1) % 12)},
                  {i % 2 ? "t0" : "t1"}});
    finish(db);
    Command_Line p = wirelengthInOutline(20.f);
    p.seed = seed;
    p.soft = true;
    p.scaleTerms = false;
    BTreeAreaWireAnnealer a(&p, &db);
    a.anneal();
    const BTree& t = a.currSolution();
    for (int i = 0; i < t.getBlockCount(); ++i) {
      const int o = t.getTree()[i].orient;
      ASSERT_EQ(a.blockInfo().currDimensions.blocks[i].width[o], t.getWidth()[i]) << seed;
      ASSERT_EQ(a.blockInfo().currDimensions.blocks[i].height[o], t.getHeight()[i]) << seed;
    }
    BTree again = t;
    again.contour_evaluate();
    EXPECT_EQ(again.getXloc(), t.getXloc()) << seed;
    EXPECT_EQ(again.getYloc(), t.getYloc()) << seed;
  }
}

// An obstacle along the outline's left edge, a 3 x 3 macro and five small
// blocks that never all fit. Once T < 5 the run may end when the macro lies
// inside the outline; that is judged on the current packing (the one
// returned), not on its extent nor on the last candidate tried.
TEST(FpBTreeAnnealer, MacroRuleJudgesTheCurrentPacking) {
  int stopped = 0;
  for (int seed = 1; seed <= 12; ++seed) {
    DB db;
    addBlock(db, "m", 3, 3);
    for (int i = 0; i < 5; ++i) addBlock(db, "b" + std::to_string(i), 1.f + i % 2, 2.f - i % 2);
    addTerminal(db, "t", 4, 4);
    addNet(db, {{"m"}, {"t"}});
    for (int i = 0; i < 5; ++i) addNet(db, {{"b" + std::to_string(i)}, {i % 2 ? "m" : "t"}});
    finish(db);
    Node& m = db.getNodes()->_nodes[0];
    m._isMacro = m._needsFP = true;
    const float W = std::sqrt(db.getNodesArea());
    setObstacles(db, {{0, 0, 0.5f, W}}, W, W);
    Command_Line p = wirelengthInOutline(0.f);
    p.seed = seed;
    p.scaleTerms = false;
    p.solveTop = true;
    p.dontClusterMacros = true;
    p.startTime = 4.f;
    BTreeAreaWireAnnealer a(&p, &db);
    if (!a.anneal()) continue;
    ++stopped;
    const BTree& t = a.currSolution();
    EXPECT_GE(t.getXloc()[0], 0.5f) << seed;
    EXPECT_LE(t.getXloc()[0] + t.getWidth()[0], W) << seed;
    EXPECT_LE(t.getYloc()[0] + t.getHeight()[0], W) << seed;
  }
  EXPECT_GT(stopped, 0);
}
