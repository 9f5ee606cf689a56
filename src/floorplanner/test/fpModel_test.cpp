/*
 * Checks nodes, pins, nets, boxes and the text helpers on objects built in memory, without
 * instance files. OnePin makes the smallest set on which turning can be seen: it binds the pin to
 * its block, after which changeOrient must update the block's size and the pin's offset together.
 * The remaining tests fix what happens at the edges, such as empty sets, unknown names and
 * orientations out of range.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>

#include "floorplanner/Node.h"

using namespace dovrelfp;

// Width is sqrt(area * ratio) = sqrt(100 * 0.25) = 5 and height is 100 / 5 = 20. A terminal has
// area 0 and so no extent.
TEST(FpNode, SoftBlockStartsAtLeastAspectRatio) {
  Node n("b", 100.f, 0.25f, 4.f, 0, false);
  EXPECT_FLOAT_EQ(n._width, 5.f);
  EXPECT_FLOAT_EQ(n._height, 20.f);
  Node t("t", 0.f, 1.f, 1.f, 0, true);
  EXPECT_EQ(t._width, 0.f);
  EXPECT_EQ(t._height, 0.f);
  EXPECT_TRUE(n._swapDimsOnSync);
  EXPECT_FALSE(n._allPinsAtCenter);
}

// One block with one pin on a one-pin net.
struct OnePin {
  Nodes nodes;
  Nets nets;
  // Passing w / h as both least and largest ratio makes the constructor return the size asked for:
  // 2 by 8 is area 16 at ratio 0.25, and sqrt(16 * 0.25) = 2.
  OnePin(float w, float h, float ox, float oy) {
    nodes._nodes.emplace_back("b", w * h, w / h, w / h, 0, false);
    Net net("n", 0);
    net._pins.emplace_back("b", false, ox, oy, 0);
    nets._nets.push_back(net);
    // The block must be in nodes by now, as binding looks it up by the name "b" and an unknown
    // name is fatal.
    nets.updateNodeInfo(nodes);
    nodes.updatePinsInfo(nets);
  }
  const pin& p() const { return nets._nets[0]._pins[0]; }
};

TEST(FpNode, PinTurnsWithItsBlockAndComesBackExactly) {
  OnePin s(2.f, 8.f, 0.5f, -0.25f);
  struct Case {
    ORIENT o;
    float x, y;
  } cases[] = {{E, -0.25f, -0.5f}, {W, 0.25f, 0.5f},    {FE, -0.25f, 0.5f}, {FW, 0.25f, -0.5f},
               {S, -0.5f, 0.25f},  {FN, -0.5f, -0.25f}, {FS, 0.5f, 0.25f},  {N, 0.5f, -0.25f}};
  // The turns run one after another on the same block, yet each expected value follows from the
  // offset in N, (0.5, -0.25). E maps (x, y) to (y, -x), giving (-0.25, -0.5), and FN negates x.
  // Halves and quarters are exact in binary, so plain equality is fair.
  for (const Case& c : cases) {
    s.nodes.changeOrient(0, c.o, s.nets);
    EXPECT_EQ(s.p()._offsetX, c.x) << toChar(c.o);
    EXPECT_EQ(s.p()._offsetY, c.y) << toChar(c.o);
    EXPECT_EQ(s.p()._orient, c.o);
  }
  EXPECT_EQ(s.p()._offsetX, 0.5f);
  EXPECT_EQ(s.p()._offsetY, -0.25f);
}

// E swaps 2 by 8 to 8 by 2. FW is a quarter turn as well, so going there from E leaves the size
// alone, and S swaps it back.
TEST(FpNode, TurningSwapsSizesOnParityChangeOnly) {
  OnePin s(2.f, 8.f, 0.f, 0.f);
  Node& n = s.nodes._nodes[0];
  EXPECT_FLOAT_EQ(n._width, 2.f);
  s.nodes.changeOrient(0, E, s.nets);
  EXPECT_FLOAT_EQ(n._width, 8.f);
  EXPECT_FLOAT_EQ(n._height, 2.f);
  s.nodes.changeOrient(0, FW, s.nets);
  EXPECT_FLOAT_EQ(n._width, 8.f);
  s.nodes.changeOrient(0, S, s.nets);
  EXPECT_FLOAT_EQ(n._width, 2.f);
  EXPECT_FLOAT_EQ(n._height, 8.f);
}

TEST(FpNode, AllPinsAtCentre) {
  Nets nets;
  Node lone("x", 4.f, 1.f, 1.f, 0, false);
  // A node without pins counts as having them all at the centre.
  EXPECT_TRUE(lone.calcAllPinsAtCenter(nets));
  OnePin off(2.f, 2.f, 0.1f, 0.f);
  EXPECT_FALSE(off.nodes._nodes[0].calcAllPinsAtCenter(off.nets));
  OnePin mid(2.f, 2.f, 0.f, 0.f);
  // This call stores the answer in the node, where the other checks compute it directly.
  mid.nodes.initNodesFastPOAccess(mid.nets, false);
  EXPECT_TRUE(mid.nodes._nodes[0]._allPinsAtCenter);
  // An offset that is not a number must not pass for a centre pin.
  OnePin nan(2.f, 2.f, NAN, 0.f);
  EXPECT_FALSE(nan.nodes._nodes[0].calcAllPinsAtCenter(nan.nets));
}

// Orientations run from 0 to 7, so 8 is the first value out of range.
TEST(FpNode, BadOrientIsFatal) {
  Nodes nodes;
  nodes._nodes.emplace_back("b", 1.f, 1.f, 1.f, 0, false);
  EXPECT_DEATH(nodes.updateOrient(0, false, static_cast<ORIENT>(8)),
               "bad orient handed to putOrient.*Fatal error in .*Node");
}

TEST(FpNode, EmptySetsAndBoxes) {
  Nodes nodes;
  EXPECT_EQ(nodes.getMinWidth(), FLT_MAX);
  EXPECT_EQ(nodes.getMinHeight(), FLT_MAX);
  BBox a;
  // A box with no points has a size of minus infinity, both when new and after clear, so isValid
  // should be asked before a size is used.
  EXPECT_TRUE(std::isinf(a.getXSize()) && a.getXSize() < 0);
  a.clear();
  EXPECT_TRUE(std::isinf(a.getXSize()) && a.getXSize() < 0);
  EXPECT_FALSE(a.isValid());
  a.put(Point{1.f, 2.f});
  a.put(Point{3.f, -1.f});
  EXPECT_TRUE(a.isValid());
  EXPECT_EQ(a.getXSize(), 2.f);
  EXPECT_EQ(a.getYSize(), 3.f);
}

// The order of the names must match the enum values. Unknown input in either direction prints an
// error and falls back to N instead of stopping, and lower case counts as unknown.
TEST(FpTypes, OrientTexts) {
  const char* names[] = {"N", "E", "S", "W", "FN", "FE", "FS", "FW"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(toOrient(names[i]), i);
    EXPECT_STREQ(toChar(static_cast<ORIENT>(i)), names[i]);
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(toOrient("n"), N);
  EXPECT_STREQ(toChar(static_cast<ORIENT>(9)), "N");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR: in converting char* to ORIENT"), std::string::npos);
  EXPECT_NE(out.find("ERROR: in converting ORIENT to char* "), std::string::npos);
}

TEST(FpTypes, StreamHelpers) {
  std::istringstream in(" \tab\nlast");
  eatblank(in);
  EXPECT_EQ(in.peek(), 'a');
  EXPECT_EQ(skiptoeol(in), '\n');
  // Skips "la" and stops in front of the 's' without taking it. The rest, "st", has no newline, so
  // skiptoeol returns EOF.
  EXPECT_TRUE(needCaseChar(in, 's'));
  EXPECT_EQ(in.peek(), 's');
  EXPECT_EQ(skiptoeol(in), EOF);
  std::istringstream none("abc");
  EXPECT_FALSE(needCaseChar(none, 'x'));
}

TEST(FpNets, NameMap) {
  Nets nets;
  nets._nets.emplace_back("a", 0);
  nets._nets.emplace_back("b", 1);
  nets._nets.emplace_back("a", 2);
  nets.initName2IdxMap();
  // Of two nets with the same name the later one wins, index 2 over 0.
  EXPECT_EQ(nets.getIdxFrmName("a"), 2);
  EXPECT_EQ(nets.getIdxFrmName("b"), 1);
  EXPECT_FALSE(nets.hasName("zz"));
  // Looking up an unknown name returns 0, which is also a valid index, and adds the name to the
  // map. Call hasName first, since afterwards it says true.
  EXPECT_EQ(nets.getIdxFrmName("zz"), 0);
  EXPECT_TRUE(nets.hasName("zz"));
}

TEST(FpNets, BindingPrefersTerminalAndRejectsUnknownNames) {
  Nodes nodes;
  nodes._nodes.emplace_back("x", 1.f, 1.f, 1.f, 0, false);
  nodes._nodes.emplace_back("y", 1.f, 1.f, 1.f, 1, false);
  nodes._terminals.emplace_back("y", 0.f, 1.f, 1.f, 0, true);
  Nets nets;
  Net net("n", 0);
  net._pins.emplace_back("x", false, 0.f, 0.f, 0);
  net._pins.emplace_back("y", false, 0.f, 0.f, 0);
  nets._nets.push_back(net);
  nets.updateNodeInfo(nodes);
  EXPECT_FALSE(nets._nets[0]._pins[0]._isTerminal);
  // The name y belongs to both a block and a terminal. The pin was created with the terminal flag
  // false, so binding has to set it and take index 0 from the terminal list, not 1 from the
  // blocks.
  EXPECT_TRUE(nets._nets[0]._pins[1]._isTerminal);
  EXPECT_EQ(nets._nets[0]._pins[1]._nodeIndex, 0);
  nets._nets[0]._pins.emplace_back("ghost", false, 0.f, 0.f, 0);
  EXPECT_DEATH(nets.updateNodeInfo(nodes), "unknown node ghost");
}
