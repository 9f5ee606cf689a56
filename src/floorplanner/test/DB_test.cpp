/*
 * Checks a floorplan database for wire length, extents, terminal scaling, shifting, sub-instances,
 * net merging and corner packing, mostly on layouts small enough to work out by hand. Each test
 * builds its own DB, adds blocks, terminals and nets that refer to them by name, and calls finish
 * before the first query. Turned blocks are the exception to hand-worked numbers: there a seeded
 * random design is compared with bruteHPWL, which recomputes each net from its pins. Warnings and
 * reports are matched on captured stderr or stdout, so rewording those messages breaks tests here.
 */
#include "floorplanner/DB.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

#include "fpTestUtil.h"

using namespace dovrelfp;
using namespace fptest;

// The centres are (1, 1) and (12, 1), so the first net is 11 long and its weight of 3 makes 33.
TEST(FpDB, HPWLOfTwoBlocks) {
  DB db;
  addBlock(db, "a", 2, 2, 0, 0);
  addBlock(db, "b", 4, 2, 10, 0);
  addNet(db, {{"a"}, {"b"}}, 3.f);
  addNet(db, {{"a"}});         // one pin: nothing
  addNet(db, {{"b"}, {"b"}});  // two pins at one centre: nothing
  finish(db);
  EXPECT_FLOAT_EQ(db.evalHPWL(false, false), 11.f);
  EXPECT_FLOAT_EQ(db.evalHPWL(true, false), 33.f);
  // No terminal: scaling changes nothing.
  EXPECT_FLOAT_EQ(db.evalHPWL(true, true), 33.f);
}

// Brute force: every pin from names and offsets.
float bruteHPWL(DB& db, bool useWts) {
  float total = 0.f;
  for (const Net& net : db.getNets()->_nets) {
    // A net without pins would leave the limits at their FLT_MAX start values and ruin the sum; a
    // net with one pin has no length anyway.
    if (net._pins.size() < 2) continue;
    float x0 = FLT_MAX, x1 = -FLT_MAX, y0 = FLT_MAX, y1 = -FLT_MAX;
    for (const pin& p : net._pins) {
      const Node& n = db.getNodes()->getNode(p._isTerminal, p._nodeIndex);
      // Pin offsets are fractions of the block's size measured from its centre, so -0.5 is the
      // left edge and 0.5 the right. Width and offset must both belong to the current orientation.
      const float x = n._placement.x + (0.5f + p._offsetX) * n._width;
      const float y = n._placement.y + (0.5f + p._offsetY) * n._height;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    total += (x1 - x0 + y1 - y0) * (useWts ? net._weight : 1.f);
  }
  return total;
}

// Turns and moves pile up on one database over 20 rounds, so a wire length that relied on stale
// sizes, offsets or positions would drift away from the brute force.
TEST(FpDB, HPWLMatchesBruteForceUnderTurns) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(0.f, 1.f);
  DB db;
  // The order in which the arguments draw from rng is up to the compiler, so the layout may differ
  // between builds; the checks hold for whatever layout comes out.
  for (int i = 0; i < 12; ++i)
    addBlock(db, "b" + std::to_string(i), 1 + 9 * u(rng), 1 + 9 * u(rng), 50 * u(rng), 50 * u(rng));
  for (int i = 0; i < 4; ++i) addTerminal(db, "t" + std::to_string(i), 60 * u(rng), 60 * u(rng));
  for (int k = 0; k < 30; ++k) {
    std::vector<P> pins;
    // Nets get two to five pins, and the same block may be drawn twice for one net.
    const int deg = 2 + static_cast<int>(4 * u(rng));
    for (int j = 0; j < deg; ++j) {
      if (u(rng) < 0.2f)
        pins.push_back({"t" + std::to_string(static_cast<int>(4 * u(rng)) % 4)});
      else if (u(rng) < 0.5f)
        pins.push_back({"b" + std::to_string(static_cast<int>(12 * u(rng)) % 12)});
      else
        pins.push_back({"b" + std::to_string(static_cast<int>(12 * u(rng)) % 12), u(rng) - 0.5f,
                        u(rng) - 0.5f});
    }
    addNet(db, pins, 0.5f + u(rng));
  }
  finish(db);
  for (int round = 0; round < 20; ++round) {
    const int b = static_cast<int>(12 * u(rng)) % 12;
    // The nets are passed along because the pin offsets live there and have to turn with the
    // block.
    db.getNodes()->changeOrient(b, static_cast<ORIENT>(static_cast<int>(8 * u(rng)) % 8),
                                *db.getNets());
    db.getNodes()->_nodes[b]._placement = {50 * u(rng), 50 * u(rng)};
    EXPECT_NEAR(db.evalHPWL(true, false), bruteHPWL(db, true), 1e-3f);
    EXPECT_NEAR(db.evalHPWL(false, false), bruteHPWL(db, false), 1e-3f);
  }
}

// The box reaches from the origin to the terminal even though the single terminal lies at (10,
// 20). Scaling fits that box to the 5 x 5 packing: 10 * 5 / 10 = 5 and 20 * 5 / 20 = 5.
TEST(FpDB, TerminalBoxAndScaling) {
  DB db;
  addBlock(db, "a", 5, 5, 0, 0);
  addTerminal(db, "t", 10, 20);
  addNet(db, {{"a"}, {"t"}});
  finish(db);
  EXPECT_EQ(db.getTermBBox()._minX, 0.f);
  EXPECT_EQ(db.getTermBBox()._maxX, 10.f);
  EXPECT_EQ(db.getTermBBox()._maxY, 20.f);
  db.scaleTerminals();
  EXPECT_FLOAT_EQ(db.getScaledTermLocs()[0].x, 5.f);
  EXPECT_FLOAT_EQ(db.getScaledTermLocs()[0].y, 5.f);
}

// With the terminal at y = 0 the box has no height, and 5 / 0 as a factor would turn the
// coordinate into NaN. A factor of one keeps y at 0 and the wire length finite.
TEST(FpDB, TerminalBoxWithoutExtentScalesByOne) {
  DB db;
  addBlock(db, "a", 5, 5, 0, 0);
  addTerminal(db, "t", 10, 0);
  addNet(db, {{"a"}, {"t"}});
  finish(db);
  db.scaleTerminals();
  EXPECT_FLOAT_EQ(db.getScaledTermLocs()[0].x, 5.f);
  EXPECT_FLOAT_EQ(db.getScaledTermLocs()[0].y, 0.f);
  EXPECT_TRUE(std::isfinite(db.evalHPWL(true, true)));
}

// Block a covers x 1 to 3 and y 4 to 7, b covers x 6 to 10 and y 0 to 1. Extents run from the
// lowest edge, not from the origin: 10 - 1 = 9 wide and 7 - 0 = 7 high.
TEST(FpDB, ExtentsAndMacroExtents) {
  DB db;
  addBlock(db, "a", 2, 3, 1, 4);
  addBlock(db, "b", 4, 1, 6, 0);
  finish(db);
  EXPECT_FLOAT_EQ(db.getXSize(), 9.f);
  EXPECT_FLOAT_EQ(db.getYSize(), 7.f);
  EXPECT_FLOAT_EQ(db.evalArea(), 63.f);
  EXPECT_FLOAT_EQ(db.getNodesArea(), 10.f);
  EXPECT_FLOAT_EQ(db.getAvgHeight(), 2.f);
  auto& n = db.getNodes()->_nodes;
  // A block counts for the macro extents when it has both flags. Here each block has just one of
  // them, so the results are 0 until b gets its second.
  n[0]._isMacro = true;
  n[1]._needsFP = true;
  EXPECT_EQ(db.getXMaxWMacroOnly(), 0.f);
  EXPECT_EQ(db.getYSizeWMacroOnly(), 0.f);
  n[1]._isMacro = true;
  EXPECT_FLOAT_EQ(db.getXMaxWMacroOnly(), 10.f);
  EXPECT_FLOAT_EQ(db.getYMaxWMacroOnly(), 1.f);
  EXPECT_FLOAT_EQ(db.getXSizeWMacroOnly(), 4.f);
  db.markTallNodesAsMacros(2.5f);
  EXPECT_TRUE(n[0]._isMacro);
}

// A short list is applied as far as it goes: the first block moves to x = 1, the second keeps its
// 7.
TEST(FpDB, UpdatePlacementWarnsOnTooFewLocations) {
  DB db;
  addBlock(db, "a", 1, 1, 7, 7);
  addBlock(db, "b", 1, 1, 7, 7);
  finish(db);
  testing::internal::CaptureStderr();
  db.updatePlacement({1.f}, {2.f});
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Too few locations specified."),
            std::string::npos);
  EXPECT_EQ(db.getNodes()->_nodes[0]._placement.x, 1.f);
  EXPECT_EQ(db.getNodes()->_nodes[1]._placement.x, 7.f);
}

TEST(FpDB, OptimalRangeStartIsMedianOfEndPoints) {
  DB db;
  addBlock(db, "a", 2, 2);  // the pin sits at the packing's middle
  addTerminal(db, "t1", 3, 0);
  addTerminal(db, "t2", 7, 0);
  addNet(db, {{"a"}, {"t1"}, {"t2"}});
  finish(db);
  // The end points are 3 and 7, and the median of two values is their mean, 5. This is where the
  // packing's middle should go; its corner would be one lower, at 4.
  EXPECT_FLOAT_EQ(db.getOptimalRangeStart(true), 5.f);
}

TEST(FpDB, OptimalRangeWithoutTerminalNetWarns) {
  DB db;
  addBlock(db, "a", 2, 2);
  addBlock(db, "b", 2, 2);
  addNet(db, {{"a"}, {"b"}});
  finish(db);
  testing::internal::CaptureStderr();
  EXPECT_EQ(db.getOptimalRangeStart(true), 0.f);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not find optimal ranges."),
            std::string::npos);
}

// The corner moves by 70 - 40 / 2 = 50 in x and 20 - 20 = 0 in y. The shifted block ends at x =
// 90, inside the outline of 100, and its centre then lies on the terminal, which brings the wire
// length from 50 to 0.
TEST(FpDB, ShiftOptimizeMovesTheCornerByStartLessHalfExtent) {
  // Packing (0,0)-(40,40); a pin at its middle wants the middle at x = 70.
  DB db;
  addBlock(db, "a", 40, 40, 0, 0);
  addTerminal(db, "t", 70, 20);
  addNet(db, {{"a"}, {"t"}});
  finish(db);
  const float before = db.evalHPWL(true, false);
  testing::internal::CaptureStdout();
  db.shiftOptimizeDesign(Point{0, 0}, Point{100, 100}, false, Verbosity("1 1 1"));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("offset.x: 50 offset.y: 0"), std::string::npos) << out;
  EXPECT_EQ(db.getNodes()->_nodes[0]._placement.x, 50.f);
  EXPECT_LE(db.evalHPWL(true, false), before);
  EXPECT_EQ(db.evalHPWL(true, false), 0.f);
}

TEST(FpDB, ShiftOptimizeUndoesAHarmfulShiftAndSkipsTightOutlines) {
  DB db;
  addBlock(db, "a", 40, 40, 0, 0);
  addTerminal(db, "t", 20, 20);
  addNet(db, {{"a"}, {"t"}});
  finish(db);
  testing::internal::CaptureStdout();
  // The packing is 40 wide, as is the outline, which leaves no room to shift in x.
  db.shiftOptimizeDesign(Point{0, 0}, Point{40, 100}, false, Verbosity("1 1 1"));
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "No shifting for HPWL minimization is performed. "),
            std::string::npos);
  // Best start 20 is the middle already: offset 0 either way, nothing moves.
  db.shiftOptimizeDesign(100.f, 100.f, false, Verbosity("0 0 0"));
  EXPECT_EQ(db.getNodes()->_nodes[0]._placement.x, 0.f);
  // A database without blocks must get through the call; there is no result to compare.
  DB empty;
  empty.shiftOptimizeDesign(Point{0, 0}, Point{10, 10}, false, Verbosity("0 0 0"));
}

// Members keep their absolute positions and the fixed orientation, but the macro flag is dropped
// and net weights go back to 1. Net z touches no member, so two of the three nets remain. Blocks
// and pads outside the cluster that share a net with it become terminals.
TEST(FpDB, SubInstanceOfACluster) {
  DB db;
  addBlock(db, "m0", 10, 10, 12, 1);
  addBlock(db, "m1", 10, 10, 14, 2);
  addBlock(db, "out1", 1, 1, 35, -4);
  addBlock(db, "out2", 1, 1, 15, 3);
  addTerminal(db, "pad", 0, 50);
  addNet(db, {{"m0", 0.25f, 0}, {"out1"}, {"out2"}}, 7.f, "x");
  addNet(db, {{"m1"}, {"pad"}}, 2.f, "y");
  addNet(db, {{"out1"}, {"out2"}}, 1.f, "z");
  finish(db);
  db.getNodes()->_nodes[0]._isMacro = true;
  db.getNodes()->_nodes[1]._isOrientFixed = true;
  std::vector<int> members{0, 1};
  Point origin{10, 0};
  // The members' area is 200, so an aspect ratio of 2 gives a frame of sqrt(200 * 2) = 20 by 10.
  DB sub(&db, members, origin, 2.f);
  ASSERT_EQ(sub.getNumNodes(), 2u);
  EXPECT_FALSE(sub.getNodes()->_nodes[0]._isMacro);
  // A block that may not turn may not turn inside its cluster either.
  EXPECT_FALSE(sub.getNodes()->_nodes[0]._isOrientFixed);
  EXPECT_TRUE(sub.getNodes()->_nodes[1]._isOrientFixed);
  EXPECT_EQ(sub.getNodes()->_nodes[1]._subBlocks, std::vector<int>{1});
  EXPECT_EQ(sub.getNodes()->_nodes[0]._placement.x, 12.f);
  ASSERT_EQ(sub.getNets()->_nets.size(), 2u);
  const Net& x = sub.getNets()->_nets[0];
  EXPECT_EQ(x._name, "x");
  EXPECT_EQ(x._weight, 1.f);
  EXPECT_EQ(x._pins[0]._origOffsetX, 0.25f);
  const auto& t = sub.getNodes()->_terminals;
  ASSERT_EQ(t.size(), 3u);
  // Frame 20 x 10 at (10, 0).
  EXPECT_EQ(t[0]._placement.x, 20.f);
  // Terminals are relative to the frame's origin and clamped to it: out1 at (35, -4) becomes (25,
  // -4) and then (20, 0), while out2 at (15, 3) lies inside and becomes (5, 3).
  EXPECT_EQ(t[0]._placement.y, 0.f);
  // The sub-block entry is the index in the parent database, where out1 is block 2.
  EXPECT_EQ(t[0]._subBlocks, std::vector<int>{2});
  EXPECT_EQ(t[1]._placement.x, 5.f);
  EXPECT_EQ(t[1]._placement.y, 3.f);
  EXPECT_EQ(t[2]._placement.x, 0.f);
  EXPECT_EQ(t[2]._placement.y, 10.f);
}

// Two-pin nets with centred pins merge when they join the same two blocks, whichever pin comes
// first, and their weights add up: 1 + 2 + 1.5 = 4.5.
TEST(FpDB, CompressingCopyMergesSimpleNets) {
  DB db;
  addBlock(db, "a", 2, 2);
  addBlock(db, "b", 2, 2);
  addNet(db, {{"a"}, {"b"}}, 1.f);
  addNet(db, {{"b"}, {"a"}}, 2.f);
  addNet(db, {{"a"}, {"b"}}, 1.5f);
  finish(db);
  DB c(db, true);
  ASSERT_EQ(c.getNets()->_nets.size(), 1u);
  const Net& m = c.getNets()->_nets[0];
  EXPECT_EQ(m._name, "clusteredNet_0");
  EXPECT_EQ(m._index, 0);
  EXPECT_FLOAT_EQ(m._weight, 4.5f);
  EXPECT_EQ(m._pins[0]._nodeIndex, 0);
  EXPECT_EQ(m._pins[1]._nodeIndex, 1);

  // An offset pin keeps this net from merging, since its length differs from that of the centred
  // ones. Kept nets come first in the copy, so the merged net takes index 1 and is named after it.
  addNet(db, {{"a"}, {"b", 0.2f, 0}}, 3.f, "keep");
  finish(db);
  DB c2(db, true);
  ASSERT_EQ(c2.getNets()->_nets.size(), 2u);
  EXPECT_EQ(c2.getNets()->_nets[0]._name, "keep");
  EXPECT_EQ(c2.getNets()->_nets[0]._weight, 3.f);
  EXPECT_EQ(c2.getNets()->_nets[1]._name, "clusteredNet_1");
  EXPECT_FLOAT_EQ(c2.getNets()->_nets[1]._weight, 4.5f);
  EXPECT_FLOAT_EQ(c2.evalHPWL(true, false), db.evalHPWL(true, false));

  DB plain(db, false);
  EXPECT_EQ(plain.getNets()->_nets.size(), 4u);
  EXPECT_EQ(plain.getNets()->getIdxFrmName("keep"), 3);
}

TEST(FpDB, CornerSlides) {
  // a sits on b's right half; c stands alone to the right.
  DB db;
  addBlock(db, "a", 2, 2, 3, 5);
  addBlock(db, "b", 4, 2, 2, 1);
  addBlock(db, "c", 1, 1, 9, 4);
  finish(db);
  std::vector<float> xs, ys;
  // Blocks slide to the packing's own lower bound, y = 1, not to 0. Block a stops on b's top edge
  // at 1 + 2 = 3.
  db.packToCorner(DB::BOTTOM, xs, ys);
  EXPECT_EQ(ys, (std::vector<float>{3, 1, 1}));
  // In the original placement no two blocks share a row, so all reach x = 2. Had the call before
  // moved the blocks themselves, c would be level with b and stop at 6, as it does for
  // BOTTOM_LEFT.
  db.packToCorner(DB::LEFT, xs, ys);
  EXPECT_EQ(xs, (std::vector<float>{2, 2, 2}));
  db.packToCorner(DB::BOTTOM_LEFT, xs, ys);
  EXPECT_EQ(xs, (std::vector<float>{2, 2, 6}));
  EXPECT_EQ(ys, (std::vector<float>{3, 1, 1}));
  EXPECT_STREQ(DB::toString(DB::RIGHT_TOP), "right-top");
  EXPECT_STREQ(DB::toString(12), "INVALID CORNER");
  testing::internal::CaptureStdout();
  // The blocks span x 2 to 10 and y 1 to 7, hence the 48 expected in the report.
  const float before = db.evalArea();
  db.cornerOptimizeDesign(false, false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_LT(db.evalArea(), before);
  EXPECT_NE(out.find("Original Area: 48"), std::string::npos) << out;
  EXPECT_NE(out.find("final Area: "), std::string::npos);
}
