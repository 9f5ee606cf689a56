/*
 * Checks what the base annealer supplies to its engines, using the RowAnnealer test engine: the
 * outline, the printed summary, the seeding and the quadratic placement, plus the AnalytSolve
 * locations behind it. Each test builds a DB of one to three blocks, closes it with finish() and
 * constructs the object from the parameters and that DB, so parameters must be set before
 * construction. The expected numbers are small enough to work out by hand.
 */
#include "floorplanner/BaseAnnealer.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "fpTestUtil.h"
#include "testAnnealer.h"

using namespace dovrelfp;
using namespace fptest;

TEST(FpAnnealer, FixedOutline) {
  DB db;
  addBlock(db, "a", 10, 10);
  finish(db);
  Command_Line p;
  p.reqdAR = 2.f;
  p.maxWS = 15.f;
  AnnealLog log;
  RowAnnealer a(&p, &db, &log);
  EXPECT_TRUE(a.isFixedOutline());
  // Area 100 plus 15% whitespace is 115. With width = 2 * height, the width is sqrt(115 * 2) =
  // 15.166 and the height 115 / 15.166 = 7.583.
  EXPECT_FLOAT_EQ(a.getOutlineArea(), 115.f);
  EXPECT_NEAR(a.getOutlineWidth(), 15.166f, 1e-3f);
  EXPECT_NEAR(a.getOutlineHeight(), 7.583f, 1e-3f);
}

TEST(FpAnnealer, FreeOutlineAndItsSummary) {
  DB db;
  addBlock(db, "a", 10, 10);
  finish(db);
  Command_Line p;
  AnnealLog log;
  RowAnnealer a(&p, &db, &log);
  EXPECT_FALSE(a.isFixedOutline());
  // Without a required aspect ratio the outline has no bound, which FLT_MAX stands for.
  EXPECT_EQ(a.getOutlineWidth(), FLT_MAX);
  EXPECT_EQ(a.getOutlineHeight(), FLT_MAX);
  EXPECT_EQ(a.getOutlineArea(), FLT_MAX);
  Timer t;
  t.stop();
  testing::internal::CaptureStdout();
  // The fields are area, width, height and wirelength. Whitespace is measured against the block
  // area, (125 - 100) / 100 = 25%, and the ratio is 12.5 / 10 = 1.25.
  a.printResults(t, BaseAnnealer::SolutionInfo{125.f, 12.5f, 10.f, 7.f});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("SUCCESS"), std::string::npos);
  EXPECT_EQ(out.find("outline"), std::string::npos);
  EXPECT_NE(out.find("Final Area: 125 WhiteSpace 25% AR 1.25 HPWL 7"), std::string::npos) << out;
  EXPECT_NE(out.find("width:  12.5 \n"), std::string::npos) << out;
}

TEST(FpAnnealer, FixedSeedRestartsTheSequence) {
  DB db;
  addBlock(db, "a", 1, 1);
  finish(db);
  Command_Line p;
  p.seed = 1234;
  p.verb = Verbosity("0 0 0");
  AnnealLog log;
  RowAnnealer a(&p, &db, &log);
  RowAnnealer b(&p, &db, &log);
  EXPECT_EQ(a.getSeed(), 1234u);
  // Both constructions must seed the generator; otherwise the second would go on in the first
  // one's sequence and log another number.
  EXPECT_EQ(log.firstRand[0], log.firstRand[1]);
  // In this mode no particular seed is expected; the seeds are only read.
  p.getSeed = true;
  RowAnnealer c(&p, &db, &log);
  RowAnnealer d(&p, &db, &log);
  (void)c.getSeed();
  (void)d.getSeed();
}

TEST(FpAnalytSolve, OptimalLocations) {
  DB db;
  addBlock(db, "a", 2, 4);
  addBlock(db, "b", 2, 2, 9, 19);  // centre (10, 20)
  addBlock(db, "c", 2, 2);
  addTerminal(db, "t", 10, 20);
  addNet(db, {{"a", 0.5f, 0.25f}, {"t"}});
  // Pin offsets are fractions of the block size from its centre, so c's pin lies at 1 + 0.5 * 2 =
  // 2 in x and 1 in y from its corner.
  addNet(db, {{"c", 0.5f, 0}, {"b"}});
  finish(db);
  Command_Line p;
  AnalytSolve s(&p, &db);
  const std::vector<float> x = db.getXLocs(), y = db.getYLocs();
  Point pa = s.getOptLoc(0, x, y);
  EXPECT_FLOAT_EQ(pa.x, 10.f);
  EXPECT_FLOAT_EQ(pa.y, 20.f);
  // Own pin at (2, 1) from the corner.
  Point pc = s.getOptLoc(2, x, y);
  EXPECT_FLOAT_EQ(pc.x, 8.f);
  EXPECT_FLOAT_EQ(pc.y, 19.f);
}

TEST(FpAnalytSolve, TwoPinsOfOneBlockOnANet) {
  DB db;
  addBlock(db, "a", 2, 2);
  addBlock(db, "b", 2, 2, 9, 9);
  // The pins of a lie at (0, 1) and (2, 1) from its corner, which asks for corners (10, 9) and (8,
  // 9); their mean is (9, 9).
  addNet(db, {{"a", -0.5f, 0}, {"a", 0.5f, 0}, {"b"}});
  finish(db);
  Command_Line p;
  AnalytSolve s(&p, &db);
  const Point o = s.getOptLoc(0, db.getXLocs(), db.getYLocs());
  // Each entry counts only b: (10,10) - (0,1), then (10,10) - (2,1).
  EXPECT_FLOAT_EQ(o.x, 9.f);
  EXPECT_FLOAT_EQ(o.y, 9.f);
}

TEST(FpAnalytSolve, SolveQPPullsBlocksToTheirNets) {
  DB db;
  // No net holds this block, and it is expected near the origin despite its start at (30, 40).
  addBlock(db, "lonely", 2, 2, 30, 40);
  addBlock(db, "a", 2, 2, 5, 5);
  addTerminal(db, "t", 10, 20);
  addNet(db, {{"a"}, {"t"}});
  finish(db);
  Command_Line p;
  p.verb = Verbosity("0 0 0");
  AnnealLog log;
  RowAnnealer r(&p, &db, &log);
  r.solveQP();
  // Sweeps stop once a sweep moves less than sqrt(total area) = 2.83.
  const auto& n = db.getNodes()->_nodes;
  EXPECT_NEAR(n[0]._placement.x, 0.f, 2.83f);
  EXPECT_NEAR(n[0]._placement.y, 0.f, 2.83f);
  EXPECT_NEAR(n[1]._placement.x, 10.f, 2.83f);
  EXPECT_NEAR(n[1]._placement.y, 20.f, 2.83f);
}
