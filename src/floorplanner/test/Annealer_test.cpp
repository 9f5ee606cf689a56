/*
 * Runs the sequence-pair annealer on small hand-made instances and on the ami33 data, both
 * directly and through SolveMulti. The usual path is to fill a DB, set a Command_Line and build an
 * Annealer on the two; go(), anneal() or a single move then changes the sequence pair X, Y, and
 * the result is read from the annealer, the DB or the captured output. Hand-made instances are
 * closed with finish() before an annealer is built on them. The moves draw from the global
 * std::rand, so a test that needs a certain move or a repeatable run fixes the seed first.
 */
#include "floorplanner/Annealer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <string>

#include "floorplanner/SolveMulti.h"
#include "fpTestUtil.h"
#include "testsupport/testFiles.h"

using namespace dovrelfp;
using namespace fptest;

namespace {

using Seq = std::vector<unsigned>;

// Tests that look for the "NumMoves attempted" line set forActions back to 1.
Command_Line quietParams() {
  Command_Line p;
  p.verb.forActions = 0;
  p.verb.forMajStats = 0;
  p.verb.forSysRes = 0;
  return p;
}

// Builds n blocks of mixed sizes joined in a chain of two-pin nets. Widths cycle through 1, 2, 3
// and heights through 2, 3, so b0 is 1 x 2, b1 is 2 x 3 and b2 is 3 x 2. With n = 1 there is no
// net.
void blocks(DB& db, int n) {
  for (int i = 0; i < n; ++i) addBlock(db, "b" + std::to_string(i), 1.f + i % 3, 2.f + i % 2);
  for (int i = 0; i + 1 < n; ++i)
    addNet(db, {{"b" + std::to_string(i)}, {"b" + std::to_string(i + 1)}});
  finish(db);
}

// Gives the path without an extension, with the name as both directory and file base, such as
// .../ami33/ami33; ".blocks" and ".nets" are added where the files themselves are read.
std::string dataBase(const char* name) {
  return std::string(ZOV_TEST_DATA) + "/" + name + "/" + name;
}

// Compares each pair of blocks once. Two blocks overlap only if their spans cross in both x and y.
bool overlapFree(const DB& db) {
  const auto& nd = db.getNodes()->_nodes;
  for (std::size_t a = 0; a < nd.size(); ++a)
    for (std::size_t b = a + 1; b < nd.size(); ++b) {
      const Node &p = nd[a], &q = nd[b];
      // Absorbs float rounding where blocks touch: with p spanning 0 to 2 and q starting at
      // 1.9995, 1.9995 + 0.001 is not below 2, so the pair does not count as overlapping.
      const float e = 1e-3f;
      if (p._placement.x + e < q._placement.x + q._width &&
          q._placement.x + e < p._placement.x + p._width &&
          p._placement.y + e < q._placement.y + q._height &&
          q._placement.y + e < p._placement.y + p._height)
        return false;
    }
  return true;
}

}  // namespace

// Repeats the cooling loop by hand to pin the number of temperatures. The count 449 is used again
// for the expected number of moves, so a change of the schedule shows up in both tests.
TEST(FpAnnealer, FixedScheduleFrom30000) {
  float T = 30000.f;
  int steps = 0;
  while (T > 0.01f) {
    T = Annealer::coolDown(T);
    ++steps;
  }
  EXPECT_EQ(steps, 449);
  EXPECT_NEAR(T, 0.00978f, 2e-5f);
  // Single steps at three temperatures, each by the factor 0.95.
  EXPECT_EQ(Annealer::coolDown(1000.f), 950.f);
  EXPECT_EQ(Annealer::coolDown(500.f), 475.f);
  EXPECT_EQ(Annealer::coolDown(200.f), 190.f);
}

TEST(FpAnnealer, MovesPerTemperatureAreFourPerBlock) {
  DB db;
  blocks(db, 3);
  Command_Line p = quietParams();
  p.verb.forActions = 1;
  Annealer a(&p, &db);
  testing::internal::CaptureStdout();
  a.anneal();
  const std::string out = testing::internal::GetCapturedStdout();
  // 449 temperatures times 4 moves for each of 3 blocks gives 5388. The newline in the pattern
  // keeps a longer number with the same first digits from matching.
  EXPECT_NE(out.find("NumMoves attempted: " + std::to_string(449 * 4 * 3) + "\n"),
            std::string::npos)
      << out;
}

TEST(FpAnnealer, NoMovesWhenStartIsBelowCooling) {
  DB db;
  blocks(db, 4);
  Command_Line p = quietParams();
  p.verb.forActions = 1;
  // The schedule loops only while the temperature is above 0.01, so a start at that value leaves
  // no temperature to run.
  p.startTime = 0.01f;
  Annealer a(&p, &db);
  // Copies, not references: go() works on the annealer's own pair, and the check needs the state
  // before it.
  const Seq X = a.getSP()->X, Y = a.getSP()->Y;
  testing::internal::CaptureStdout();
  a.go();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("NumMoves attempted: 0\n"),
            std::string::npos);
  EXPECT_EQ(a.getSP()->X, X);
  EXPECT_EQ(a.getSP()->Y, Y);
}

TEST(FpAnnealer, EmptyInstanceReturnsAtOnce) {
  DB db;
  // finish() without any block gives a valid DB with zero nodes.
  finish(db);
  Command_Line p = quietParams();
  Annealer a(&p, &db);
  a.anneal();
  EXPECT_EQ(a.getXSize(), 0.f);
}

// Seeds whose first draws make makeMove pick each idle k.
TEST(FpAnnealerMoves, IdleKindsChangeNothing) {
  DB db;
  blocks(db, 6);
  Command_Line p = quietParams();
  Annealer a(&p, &db);
  const unsigned n = 6;
  // For each target the loop below searches for a seed that leads makeMove to that draw, by making
  // the same std::rand calls in the same order. If makeMove draws differently, this replay has to
  // change with it.
  for (int target : {75, 150, 200, 400}) {
    unsigned seed = 1;
    for (;; ++seed) {
      std::srand(seed);
      // The first draw is not used here but must be taken, or the following ones would be shifted
      // by one.
      std::rand();
      const unsigned i = std::rand() % n;
      unsigned j;
      // Draws again until j differs from i, so the number of calls depends on the seed.
      do j = std::rand() % n;
      while (j == i);
      if (std::rand() % 600 == target) break;
    }
    Seq X = {0, 1, 2, 3, 4, 5}, Y = {5, 4, 3, 2, 1, 0};
    // Starts the sequence over, so that makeMove sees the draws just tried.
    std::srand(seed);
    EXPECT_EQ(a.makeMove(X, Y), -1) << target;
    EXPECT_EQ(X, (Seq{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Y, (Seq{5, 4, 3, 2, 1, 0}));
  }
  // A single block has no second block to pair it with, so this case must return -1 by itself.
  Seq one = {0}, other = {0};
  EXPECT_EQ(a.makeMove(one, other), -1);
}

// Every kind keeps both sequences permutations; the codes cover 1 .. 5.
TEST(FpAnnealerMoves, MovesKeepPermutations) {
  DB db;
  blocks(db, 7);
  Command_Line p = quietParams();
  Annealer a(&p, &db);
  std::srand(3);
  Seq X = a.getSP()->X, Y = a.getSP()->Y;
  // Indexed by move code; entry 0 stays unused.
  bool seen[6] = {};
  for (int t = 0; t < 3000; ++t) {
    const int code = a.makeMove(X, Y);
    ASSERT_TRUE(code == -1 || (code >= 1 && code <= 5));
    if (code > 0) seen[code] = true;
    for (const Seq* s : {&X, &Y}) {
      // A sorted copy equals 0 .. 6 exactly when no block was lost or doubled. The sequences
      // themselves keep their order for the next move.
      Seq c = *s;
      std::sort(c.begin(), c.end());
      ASSERT_EQ(c, (Seq{0, 1, 2, 3, 4, 5, 6}));
    }
  }
  for (int c = 1; c <= 5; ++c) EXPECT_TRUE(seen[c]) << c;
}

TEST(FpAnnealerMoves, OrientMoveOnFixedBlock) {
  DB db;
  // With one block the random pick can only be block 0, so no seed is needed.
  blocks(db, 1);
  db.getNodes()->_nodes[0]._isOrientFixed = true;
  Command_Line p = quietParams();
  Annealer a(&p, &db);
  unsigned i;
  ORIENT o1, o2;
  EXPECT_EQ(a.makeMoveOrient(i, o1, o2), -1);
  db.getNodes()->_nodes[0]._isOrientFixed = false;
  EXPECT_EQ(a.makeMoveOrient(i, o1, o2), 10);
  EXPECT_EQ(o1, N);
}

TEST(FpAnnealerMoves, PackSoftBlocksZeroReshapesNothing) {
  DB db;
  blocks(db, 3);
  // The range 0.25 to 4 would allow another shape, so an unchanged 1 x 2 comes from the argument 0
  // and not from the block's limits.
  db.getNodes()->_nodes[0]._minAR = 0.25f;
  db.getNodes()->_nodes[0]._maxAR = 4.f;
  Command_Line p = quietParams();
  Annealer a(&p, &db);
  EXPECT_EQ(a.packSoftBlocks(0), -1);
  EXPECT_EQ(db.getNodes()->_nodes[0]._width, 1.f);
  EXPECT_EQ(db.getNodes()->_nodes[0]._height, 2.f);
}

// A row of blocks is too wide for a square outline: the least-slack block
// goes beside (left or right of) the one with most x slack.
TEST(FpAnnealerMoves, AspectMoveSetsCriticalBlockBeside) {
  DB db;
  // Block 3 is short and has x slack in a stack over block 2.
  addBlock(db, "a", 2, 2);
  addBlock(db, "b", 2, 2);
  addBlock(db, "c", 2, 2);
  addBlock(db, "d", 1, 1);
  finish(db);
  Command_Line p = quietParams();
  p.reqdAR = 1.f;
  Annealer a(&p, &db);
  for (unsigned seed = 1; seed < 20; ++seed) {
    // The row is 6 wide and 3 high. Blocks a, b and c fill the width and have x slack 0, while d
    // is 1 wide over the 2 wide c and has slack 1.
    Seq X = {0, 1, 3, 2}, Y = {0, 1, 2, 3};  // a b c in a row, d on top of c
    std::srand(seed);
    EXPECT_EQ(a.makeARMove(X, Y, 3.f), 7);
    // g is 0, 1 or 2 with slack 0 (h = 1: the first of the list, a); t is d.
    const auto px = std::find(X.begin(), X.end(), 0u) - std::find(X.begin(), X.end(), 3u);
    const auto py = std::find(Y.begin(), Y.end(), 0u) - std::find(Y.begin(), Y.end(), 3u);
    // The same sign in both sequences means a horizontal relation: +1 puts a directly right of d,
    // -1 directly left. Opposite signs would put one above the other.
    EXPECT_TRUE((px == 1 && py == 1) || (px == -1 && py == -1)) << seed;
  }
}

TEST(FpAnnealer, SameSeedSameFloorplan) {
  std::vector<float> xs[2];
  testing::internal::CaptureStdout();
  for (int run = 0; run < 2; ++run) {
    // Loaded anew in each run, since go() writes its placement into the DB and the second run must
    // start from the same state.
    DB db(dataBase("ami33").c_str());
    Command_Line p = quietParams();
    p.seed = 17;
    p.reqdAR = 1.f;
    p.startTime = 3000.f;
    Annealer a(&p, &db);
    a.go();
    xs[run] = db.getXLocs();
    const auto ys = db.getYLocs();
    // Appends y to x, so one exact comparison covers both coordinates.
    xs[run].insert(xs[run].end(), ys.begin(), ys.end());
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(xs[0], xs[1]);
}

TEST(FpAnnealer, Ami33FitsTheOutline) {
  testing::internal::CaptureStdout();
  DB db(dataBase("ami33").c_str());
  Command_Line p = quietParams();
  p.seed = 1;
  p.reqdAR = 1.f;
  p.maxWS = 15.f;
  p.minWL = true;
  p.areaWeight = 0.35f;
  p.wireWeight = 0.4f;
  Annealer a(&p, &db);
  a.go();
  testing::internal::GetCapturedStdout();
  EXPECT_LE(a.getXSize(), a.getOutlineWidth());
  EXPECT_LE(a.getYSize(), a.getOutlineHeight());
  EXPECT_TRUE(overlapFree(db));
  // The database holds the packing of the sequence pair.
  SPeval e(db.getNodeHeights(), db.getNodeWidths(), false);
  // Packs the final sequence pair again, independently of the annealer. The comparison is exact,
  // so the DB must hold this very packing and not that of an earlier move.
  e.evaluate(a.getSP()->X, a.getSP()->Y, true, true);
  EXPECT_EQ(e.xloc, db.getXLocs());
  EXPECT_EQ(e.yloc, db.getYLocs());
}

TEST(FpAnnealer, CompactionOfATightRowStopsAfterOneStep) {
  DB db;
  blocks(db, 3);
  Command_Line p = quietParams();
  Annealer a(&p, &db);
  a.getSP()->X = {0, 1, 2};
  // The same order in X and Y puts the three blocks side by side from the left, so compaction has
  // nothing to gain.
  a.getSP()->Y = {0, 1, 2};
  a.eval();
  const auto x = db.getXLocs();
  a.compactSoln(false, false, 0.f, 0.f);
  EXPECT_EQ(db.getXLocs(), x);
  EXPECT_EQ(a.getSP()->X, (Seq{0, 1, 2}));
  EXPECT_EQ(a.getSP()->Y, (Seq{0, 1, 2}));
}

// The driver runs the sequence-pair engine through the annealer factory.
TEST(FpAnnealer, DriverFloorplansAmi33IntoTheOutline) {
  testing::internal::CaptureStdout();
  DB db(dataBase("ami33").c_str());
  Command_Line p = quietParams();
  p.verb.forMajStats = 1;
  p.FPrep = "SeqPair";
  p.seed = 3;
  p.reqdAR = 1.f;
  p.maxWS = 15.f;
  p.minWL = true;
  p.areaWeight = 0.35f;
  p.wireWeight = 0.4f;
  p.solveTop = true;
  SolveMulti s(&db, &p);
  s.go();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Fixed-outline FPing SUCCESS"), std::string::npos) << out;
  // Whitespace of 15% and aspect ratio 1 give a square of 1.15 times the block area. The factor
  // 1.0001 below allows for rounding.
  const float side = std::sqrt(db.getNodesArea() * 1.15f);
  for (const Node& n : db.getNodes()->_nodes) {
    EXPECT_LE(n._placement.x + n._width, side * 1.0001f);
    EXPECT_LE(n._placement.y + n._height, side * 1.0001f);
  }
  EXPECT_TRUE(overlapFree(db));
}

TEST(FpAnnealer, TimeLimitEndsAfterTheMeasuredMoves) {
  DB db;
  blocks(db, 5);
  Command_Line p = quietParams();
  p.verb.forActions = 1;
  p.timeLimitGiven = true;
  p.timeLimit = 1e-9f;
  Annealer a(&p, &db);
  testing::internal::CaptureStdout();
  a.anneal();
  const std::string out = testing::internal::GetCapturedStdout();
  // The full schedule for 5 blocks would be 449 * 4 * 5 = 8980 moves; the tiny limit stops the run
  // after 1001.
  EXPECT_NE(out.find("NumMoves attempted: 1001\n"), std::string::npos) << out;
}

// Soft blocks keep their area and stay within their aspect-ratio range.
TEST(FpAnnealer, SoftBlocksKeepAreaAndRange) {
  DB db;
  for (int i = 0; i < 8; ++i) {
    addBlock(db, "s" + std::to_string(i), 2, 2);
    // At area 4 this range lets the width go from about 1.41 to 2.83.
    db.getNodes()->_nodes.back()._minAR = 0.5f;
    db.getNodes()->_nodes.back()._maxAR = 2.f;
  }
  for (int i = 0; i + 1 < 8; ++i)
    addNet(db, {{"s" + std::to_string(i)}, {"s" + std::to_string(i + 1)}});
  finish(db);
  Command_Line p = quietParams();
  p.soft = true;
  p.reqdAR = 1.f;
  p.startTime = 300.f;
  Annealer a(&p, &db);
  a.go();
  // All blocks start square and would pass the range checks untouched, so at least one must have
  // changed shape.
  bool reshaped = false;
  for (const Node& n : db.getNodes()->_nodes) {
    EXPECT_NEAR(n._width * n._height, 4.f, 1e-3f);
    const float ar = n._width / n._height;
    EXPECT_GE(ar, 0.5f - 1e-4f);
    EXPECT_LE(ar, 2.f + 1e-4f);
    if (std::fabs(ar - 1.f) > 1e-3f) reshaped = true;
  }
  EXPECT_TRUE(reshaped);
  EXPECT_TRUE(overlapFree(db));
}

namespace {

// ami33 with every length times 2^-k, written exactly: the same instance in
// a binary unit, so that every float step of a run scales exactly.
std::string ami33InBinaryUnit(const zovtest::ScratchDir& dir, int k) {
  std::string blocks = zovtest::readText(dataBase("ami33") + ".blocks");
  std::string out;
  std::istringstream in(blocks);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string name, kind;
    double area = 0, lo = 0, hi = 0;
    if (words >> name >> kind >> area >> lo >> hi && kind == "softrectangular") {
      std::ostringstream l;
      // Lengths scale by 2^-k, so areas scale by 2^-2k: for k = 20 an area is multiplied by 2^-40.
      // The ratios lo and hi have no unit and stay. Seventeen digits bring a double back unchanged
      // when it is read.
      l << std::setprecision(17) << name << " softrectangular " << std::ldexp(area, -2 * k) << " "
        << lo << " " << hi;
      line = l.str();
    }
    out += line + "\n";
  }
  const std::string base = dir / "ami33";
  zovtest::writeText(base + ".blocks", out);
  zovtest::writeText(base + ".nets", zovtest::readText(dataBase("ami33") + ".nets"));
  return base;
}

}  // namespace

// The same instance in another unit (here about a millionth) gives the same
// floorplan in that unit: no step of either engine compares a length, an
// area or a wirelength with a constant of the unit.
TEST(FpAnnealer, SameFloorplanInAnyUnit) {
  for (const char* rep : {"SeqPair", "BTree"}) {
    SCOPED_TRACE(rep);
    std::vector<float> at[2];
    float wl[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
      // Run 0 also goes through the rewritten files, with factor 1, so the unit is the only
      // difference between the runs.
      const int k = run == 0 ? 0 : 20;
      zovtest::ScratchDir dir;
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();  // the pads have no locations
      DB db(ami33InBinaryUnit(dir, k).c_str());
      Command_Line p = quietParams();
      p.setBinFloorplanning();
      p.FPrep = rep;
      p.seed = 5;
      p.reqdAR = 1.f;
      p.maxWS = 15.f;
      p.minWL = true;
      p.dontClusterMacros = true;
      p.maxTopLevelNodes = 33;
      {
        SolveMulti s(&db, &p);
        s.go();
      }
      testing::internal::GetCapturedStderr();
      testing::internal::GetCapturedStdout();
      // Scales lengths back by 2^k. This changes only the exponent, so the comparison below can be
      // exact.
      for (const Node& n : db.getNodes()->_nodes)
        for (float v : {n._placement.x, n._placement.y, n._width, n._height})
          at[run].push_back(std::ldexp(v, k));
      wl[run] = std::ldexp(db.evalHPWL(true, false), k);
    }
    EXPECT_EQ(at[1], at[0]);
    EXPECT_EQ(wl[1], wl[0]);
  }
}
