#include "small-placement/netStacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "smallPlTestUtil.h"

using namespace smpltest;

namespace {

// Everything an addition may change, for bit-exact comparison.
struct Snapshot {
  std::vector<int> pinsLeft;
  std::vector<double> widthLeft;
  std::vector<SmPlSpan> tops;
  std::vector<unsigned> spanTop;
  int leftDepth, rightDepth;
  std::uint64_t leftOpen, rightOpen;
  double leftEnd, rightEnd, cost;
  std::size_t costDepth;

  explicit Snapshot(const SmallPlacerNetStacks& s)
      : pinsLeft(s._pinsLeft),
        widthLeft(s._widthLeft),
        spanTop(s._spanTop),
        leftDepth(s._leftDepth),
        rightDepth(s._rightDepth),
        leftOpen(s._leftOpen[s._leftDepth]),
        rightOpen(s._rightOpen[s._rightDepth]),
        leftEnd(s._leftEnd),
        rightEnd(s._rightEnd),
        cost(s.getCost()),
        costDepth(s._costStack.size()) {
    for (unsigned n = 0; n < s._numNets; ++n) tops.push_back(s.getSpan(n));
  }
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectSame(const Snapshot& a, const Snapshot& b) {
  EXPECT_EQ(a.pinsLeft, b.pinsLeft);
  ASSERT_EQ(a.widthLeft.size(), b.widthLeft.size());
  for (std::size_t i = 0; i < a.widthLeft.size(); ++i)
    EXPECT_TRUE(sameBits(a.widthLeft[i], b.widthLeft[i])) << "widthLeft " << i;
  EXPECT_EQ(a.spanTop, b.spanTop);
  for (std::size_t i = 0; i < a.tops.size(); ++i) {
    EXPECT_TRUE(sameBits(a.tops[i].min, b.tops[i].min)) << "span " << i;
    EXPECT_TRUE(sameBits(a.tops[i].max, b.tops[i].max)) << "span " << i;
  }
  EXPECT_EQ(a.leftDepth, b.leftDepth);
  EXPECT_EQ(a.rightDepth, b.rightDepth);
  EXPECT_EQ(a.leftOpen, b.leftOpen);
  EXPECT_EQ(a.rightOpen, b.rightOpen);
  EXPECT_TRUE(sameBits(a.leftEnd, b.leftEnd));
  EXPECT_TRUE(sameBits(a.rightEnd, b.rightEnd));
  EXPECT_TRUE(sameBits(a.cost, b.cost));
  EXPECT_EQ(a.costDepth, b.costDepth);
}

// The cost recomputed from the current spans and the floors.
double recomputed(const SmallPlacerNetStacks& s) {
  double cost = 0.0;
  for (unsigned n = 0; n < s._numNets; ++n) {
    const SmPlSpan& sp = s.getSpan(n);
    cost += sp.isEmpty() ? s._minSpan[n] : std::max(sp.length(), s._minSpan[n]);
  }
  return cost;
}

}  // namespace

// Random walks of additions at both ends and undos: every undo restores the
// whole state bit for bit, the running cost always matches the spans, and the
// cost read before an addition is the one it returns, bit for bit, without
// changing the state, and an addition made from that reading leaves the same
// state as the plain one.
TEST(SmallPlacerNetStacks, AddThenUndoRestoresEveryMemberExactly) {
  std::mt19937 rng(12345);
  for (unsigned trial = 0; trial < 300; ++trial) {
    RandomShape shape;
    shape.numCells = 1 + trial % 8;
    // Some with nets beyond the open-net masks.
    shape.numNets = trial % 10 == 9 ? 64 + trial % 13 : 1 + trial % 63;
    shape.pointPins = trial % 3 != 0;
    shape.integral = trial % 2 == 0;
    shape.fill = (trial % 5 == 0) ? 1.3 : 0.8;  // sometimes wider than the row
    auto p = randomProblem(rng, shape);
    SmallPlacerNetStacks s(*p, double(trial % 4) * 5.0);
    // Makes every addition from its cost reading; must stay equal to s.
    SmallPlacerNetStacks t(*p, double(trial % 4) * 5.0);
    std::vector<std::pair<unsigned, bool>> added;  // cell, at right
    std::vector<Snapshot> before;
    std::vector<unsigned> free;
    for (unsigned q = 0; q < shape.numCells; ++q) free.push_back(q);
    for (unsigned step = 0; step < 60; ++step) {
      const bool canAdd = !free.empty(), canRemove = !added.empty();
      const bool add = canAdd && (!canRemove || rng() % 3 != 0);
      if (add) {
        const unsigned k = rng() % free.size();
        const unsigned q = free[k];
        free.erase(free.begin() + k);
        const bool right = rng() % 2;
        before.emplace_back(s);
        const double atLeft = s.costOfAddingLeft(q), atRight = s.costOfAddingRight(q);
        expectSame(before.back(), Snapshot(s));
        const double c = right ? s.addNodeToRight(q) : s.addNodeToLeft(q);
        added.emplace_back(q, right);
        EXPECT_TRUE(sameBits(c, right ? atRight : atLeft)) << "trial " << trial;
        if (right) {
          t.costOfAddingLeft(q);
          t.costOfAddingRight(q);
        } else {
          t.costOfAddingRight(q);
          t.costOfAddingLeft(q);
        }
        EXPECT_TRUE(sameBits(t.addReadNode(), c)) << "trial " << trial;
        expectSame(Snapshot(s), Snapshot(t));
        EXPECT_EQ(c, s.getCost());
        EXPECT_NEAR(c, recomputed(s), 1e-9 * (1 + std::abs(c)));
        EXPECT_GE(c, before.back().cost - 1e-9);  // costs only grow
      } else if (canRemove) {
        const auto [q, right] = added.back();
        added.pop_back();
        if (right) {
          s.removeNodeFromRight(q);
          t.removeNodeFromRight(q);
        } else {
          s.removeNodeFromLeft(q);
          t.removeNodeFromLeft(q);
        }
        expectSame(Snapshot(s), Snapshot(t));
        free.push_back(q);
        expectSame(before.back(), Snapshot(s));
        before.pop_back();
      }
      if (HasFailure()) return;
    }
  }
}

TEST(SmallPlacerNetStacks, NetWithoutOutsidePinsIsChargedItsFloorUntilSpanned) {
  // Two cells of width 2 in a row of 10: padded widths 5 each.
  auto p = emptyProblem({2, 2}, 1, {makeRow(0, 0, 10, 1)});
  p->_netlist.getPinOffset(0, 0) = BBox(1, 0, 1, 0);
  p->_netlist.getPinOffset(1, 0) = BBox(1, 0, 1, 0);
  SmallPlacerNetStacks s(*p, 3.0);
  // Floor: padded widths 10 less right slack 4 less left offset 1 = 5 > 3.
  EXPECT_DOUBLE_EQ(s._minSpan[0], 5.0);
  EXPECT_DOUBLE_EQ(s.getCost(), 5.0);
  // The first pin gives a zero-length span (cost unchanged); the open net is
  // then raised to where cell 1's pin must be at least (5 + 5 - 4 = 6),
  // still within the floor.
  EXPECT_DOUBLE_EQ(s.addNodeToLeft(0), 5.0);
  EXPECT_DOUBLE_EQ(s.getSpan(0).min, 1.0);
  EXPECT_DOUBLE_EQ(s.getSpan(0).max, 6.0);
  EXPECT_DOUBLE_EQ(s.addNodeToLeft(1), 5.0);  // pins at 1 and 6
  EXPECT_DOUBLE_EQ(s.getSpan(0).length(), 5.0);

  // With floor argument 0 and the formula negative, the floor is 0.
  auto q = emptyProblem({2, 2}, 1, {makeRow(0, 0, 4, 1)});
  q->_netlist.getPinOffset(0, 0) = BBox(2, 0, 2, 0);
  q->_netlist.getPinOffset(1, 0) = BBox(2, 0, 2, 0);
  SmallPlacerNetStacks t(*q, 0.0);
  EXPECT_DOUBLE_EQ(t._minSpan[0], 2.0);  // 4 - 0 - 2
  auto r = emptyProblem({2}, 1, {makeRow(0, 0, 2, 1)});
  r->_netlist.getPinOffset(0, 0) = BBox(2, 0, 2, 0);
  SmallPlacerNetStacks u(*r, 0.0);
  EXPECT_DOUBLE_EQ(u._minSpan[0], 0.0);  // 2 - 0 - 2
}

TEST(SmallPlacerNetStacks, OutsideRangesAreProjectedOntoTheRow) {
  auto p = emptyProblem({1, 1}, 3, {makeRow(10, 0, 20, 1)});
  for (unsigned n = 0; n < 3; ++n) p->_netlist.getPinOffset(0, n) = BBox(0, 0, 0, 0);
  p->_netBBoxes[0] = BBox(2, 0, 5, 1);    // left of the row
  p->_netBBoxes[1] = BBox(25, 0, 30, 1);  // right of the row
  p->_netBBoxes[2] = BBox(12, 0, 14, 1);  // inside
  SmallPlacerNetStacks s(*p, 0.0);
  EXPECT_DOUBLE_EQ(s.getSpan(0).min, 2.0);
  EXPECT_DOUBLE_EQ(s.getSpan(0).max, 10.0);
  EXPECT_DOUBLE_EQ(s.getSpan(1).min, 20.0);
  EXPECT_DOUBLE_EQ(s.getSpan(1).max, 30.0);
  EXPECT_DOUBLE_EQ(s.getSpan(2).min, 12.0);
  EXPECT_DOUBLE_EQ(s.getCost(), 8 + 10 + 2);
  // Net 0 reaches the left end, net 1 the right end.
  EXPECT_EQ(s._leftOpen[0], 1u);
  EXPECT_EQ(s._rightOpen[0], 2u);
}

TEST(SmallPlacerNetStacks, CellWithoutPinsStillRaisesTheOpenNets) {
  // Net 0: outside pins at the left, one pin on cell 1. Adding cell 0 (no
  // pins) at the left moves the free end, which pulls net 0 along.
  auto p = emptyProblem({4, 4}, 1, {makeRow(0, 0, 8, 1)});
  p->_netlist.getPinOffset(1, 0) = BBox(0, 0, 0, 0);
  p->_netBBoxes[0] = BBox(-3, 0, -1, 1);
  SmallPlacerNetStacks s(*p, 0.0);
  EXPECT_DOUBLE_EQ(s.getCost(), 3.0);         // -3 .. 0
  EXPECT_DOUBLE_EQ(s.addNodeToLeft(0), 7.0);  // raised to 4
  s.removeNodeFromLeft(0);
  EXPECT_DOUBLE_EQ(s.getCost(), 3.0);
}

TEST(SmallPlacerNetStacks, MoreThan63NetsOnlyForTheBranchStacks) {
  auto p = emptyProblem({1, 1}, 64, {makeRow(0, 0, 4, 1)});
  SmallPlacerNetStacks branch(*p, 0.0);
  EXPECT_EQ(branch._numNets, 64u);
  EXPECT_DEATH(
      {
        std::vector<const EdgeAndOffset*> pins;
        StripNetStacks(*p, pins);
      },
      rx("can't deal with 64 nets"));
}

TEST(StripNetStacks, CostMatchesTheSpansAndCopyTakesTheState) {
  std::mt19937 rng(99);
  for (unsigned trial = 0; trial < 200; ++trial) {
    RandomShape shape;
    shape.numCells = 2 + trial % 7;
    shape.numNets = 1 + trial % 63;
    shape.pointPins = trial % 2 == 0;
    shape.fill = trial % 4 == 0 ? 1.4 : 0.9;
    auto p = randomProblem(rng, shape);
    std::vector<EdgeAndOffset> edges;
    std::vector<const EdgeAndOffset*> pins;
    smallPlBuildPinLists(*p, edges, pins);
    StripNetStacks a(*p, pins), b(*p, pins);
    std::vector<unsigned> order(shape.numCells);
    for (unsigned q = 0; q < order.size(); ++q) order[q] = q;
    std::shuffle(order.begin(), order.end(), rng);
    for (unsigned k = 0; k < order.size(); ++k) {
      const double before = a.getCost();
      const double c = a.addNodeToLeft(order[k]);
      double sum = 0.0;
      for (const SmPlSpan& s : a._xSpan)
        if (!s.isEmpty()) sum += s.length();
      EXPECT_NEAR(c, sum, 1e-9 * (1 + sum));
      EXPECT_GE(c, before - 1e-9);
      b.copy(a);
      EXPECT_EQ(b.getCost(), a.getCost());
      EXPECT_EQ(b._rowEnd, a._rowEnd);
      EXPECT_EQ(b._openNets, a._openNets);
      EXPECT_EQ(b._pinsLeft, a._pinsLeft);
    }
    // Complete placement with pins inside the row: exactly the x extents.
    if (shape.fill < 1.0) {
      std::vector<double> x = packedX(*p, order);
      const double hpwl = floorCost(*p, x, std::vector<double>(shape.numNets, 0.0));
      EXPECT_NEAR(a.getCost(), hpwl, 1e-9 * (1 + hpwl));
    }
  }
}

TEST(StripNetStacks, NetWithoutOutsidePinsCostsNothingUntilPlaced) {
  auto p = emptyProblem({2, 2}, 1, {makeRow(0, 0, 4, 1)});
  p->_netlist.getPinOffset(0, 0) = BBox(1, 0, 1, 0);
  p->_netlist.getPinOffset(1, 0) = BBox(1, 0, 1, 0);
  std::vector<EdgeAndOffset> edges;
  std::vector<const EdgeAndOffset*> pins;
  smallPlBuildPinLists(*p, edges, pins);
  StripNetStacks s(*p, pins);
  EXPECT_EQ(s.getCost(), 0.0);
  EXPECT_EQ(s.addNodeToLeft(0), 1.0);  // raised to the frontier 2
  EXPECT_EQ(s.addNodeToLeft(1), 2.0);  // pins at 1 and 3
}
