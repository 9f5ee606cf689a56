/*
 * Tests compaction of tree packings and the slacks, the room each block has to move right or up.
 * Small packings with known results come first; random trees follow, with their slacks compared
 * against a separate longest-path computation. evaluate() packs a tree from a bit string, a block
 * order and orientations; a compactor is then built from the packed tree, while the slack
 * evaluator is given it through loadTree() before its slacks are read. Index n, one past the
 * blocks, is the sentinel whose left child is the root.
 */
#include "floorplanner/btreecompact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "btreeCheck.h"

using namespace fptest;
using Node = BTree::BTreeNode;

namespace {

const int U = BTree::Undefined;

// Tests each pair once with strict comparisons, so blocks that share an edge or a corner do not
// overlap.
bool overlapFree(const BTree& t) {
  for (int i = 0; i < t.getBlockCount(); ++i)
    for (int j = i + 1; j < t.getBlockCount(); ++j)
      if (t.getXloc()[i] < t.getXloc()[j] + t.getWidth()[j] &&
          t.getXloc()[j] < t.getXloc()[i] + t.getWidth()[i] &&
          t.getYloc()[i] < t.getYloc()[j] + t.getHeight()[j] &&
          t.getYloc()[j] < t.getYloc()[i] + t.getHeight()[i])
        return false;
  return true;
}

}  // namespace

TEST(FpBTreeCompact, OrientationMapIsAnInvolution) {
  for (int o = 0; o < 8; ++o) {
    const int t = BTreeCompactor::transposeOrient(o);
    EXPECT_NE(t % 2, o % 2);
    EXPECT_EQ(BTreeCompactor::transposeOrient(t), o);
  }
  EXPECT_EQ(BTreeCompactor::transposeOrient(U), U);
}

TEST(FpBTreeCompact, RowOnTheFloor) {
  Table tab({{2, 1}, {1, 3}, {3, 2}});
  BTree t(tab.info);
  t.evaluate(zeros(3), iota(3), zeros(3));
  BTreeCompactor c(t);
  c.build_orth_tree();
  const auto& o = c.orthTree();
  // In the orthogonal tree the same row hangs as a chain of right children, 0, 1, 2, under
  // sentinel 3.
  EXPECT_EQ(o[3].left, 0);
  EXPECT_EQ(o[0].right, 1);
  EXPECT_EQ(o[1].right, 2);
  EXPECT_EQ(o[0].left, U);
  BTreeCompactor d(t);
  EXPECT_EQ(d.compact(), 0);
  EXPECT_EQ(d.getXloc(), t.getXloc());
  EXPECT_EQ(d.getYloc(), t.getYloc());

  BTreeSlackEval s(t);
  s.loadTree(t);
  const auto xs = s.evaluateXSlacks(t);
  const auto ys = s.evaluateYSlacks(t);
  // Widths 2, 1 and 3 fill the total width of 6, so nothing can move sideways. The packing is as
  // high as block 1, which leaves 3 - 1 = 2, 0 and 3 - 2 = 1 above the blocks.
  EXPECT_EQ(xs, (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(ys, (std::vector<float>{2, 0, 1}));
}

TEST(FpBTreeCompact, ObstaclesStopCompaction) {
  Table tab({{2, 1}, {1, 3}});
  BTree t(tab.info);
  const BasePacking obs{{5}, {5}, {1}, {1}};
  const float frame[2] = {10, 10};
  t.addObstacles(obs, frame);
  t.evaluate({0, 1, 0}, iota(2), zeros(2));
  BTreeCompactor c(t);
  EXPECT_EQ(c.compact(), 0);
  EXPECT_EQ(c.getYloc(), t.getYloc());
}

TEST(FpBTreeCompact, ReverseTree) {
  // A chain of right children 0 (bottom), 1, 2 under the sentinel 3.
  std::vector<Node> t;
  BTree::bits2tree({0, 1, 0, 1, 0}, iota(3), zeros(3), t);
  std::vector<Node> rev(5);
  // Turns a chain of right children upside down: 0, 1, 2 becomes 2, 1, 0, and block 2 takes over
  // the link from the sentinel.
  BTreeSlackEval::reverse_tree(t, rev);
  EXPECT_EQ(rev[3].left, 2);
  EXPECT_EQ(rev[2].right, 1);
  EXPECT_EQ(rev[1].right, 0);
  EXPECT_EQ(rev[0].parent, 1);
  EXPECT_EQ(rev[2].parent, 3);
  BTree::bits2tree({0, 0, 0}, iota(3), zeros(3), t);
  // In a chain of left children each run of right children is one block long, so nothing changes.
  // rev still holds the links of the first call, which have to be overwritten.
  BTreeSlackEval::reverse_tree(t, rev);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rev[i].left, t[i].left) << i;
    EXPECT_EQ(rev[i].right, t[i].right) << i;
  }
}

TEST(FpBTreeCompact, TwoBlockSlacks) {
  Table tab({{2, 1}, {1, 2}});
  BTree t(tab.info);
  t.evaluate({0, 0}, iota(2), zeros(2));
  EXPECT_EQ(t.getXloc()[1], 2.f);
  EXPECT_EQ(t.totalArea(), 6.f);
  BTreeSlackEval s(t);
  s.loadTree(t);
  s.build_orth_tree();
  EXPECT_EQ(s.orthTree()[2].left, 0);
  EXPECT_EQ(s.orthTree()[0].right, 1);
  // Loads the tree afresh after the direct build_orth_tree() call. The packing is 2 high, so block
  // 0, 1 high, has 2 - 1 = 1 above it.
  s.loadTree(t);
  EXPECT_EQ(s.evaluateXSlacks(t), (std::vector<float>{0, 0}));
  EXPECT_EQ(s.evaluateYSlacks(t), (std::vector<float>{1, 0}));
}

// Farthest position of every block towards the far end in one direction,
// by longest paths: a block must stay before every block that lies beyond it
// and overlaps it across.
std::vector<float> farPositions(const BTree& t, bool horizontal) {
  const int n = t.getBlockCount();
  const auto& lo = horizontal ? t.getXloc() : t.getYloc();
  const auto& ext = horizontal ? t.getWidth() : t.getHeight();
  const auto& across = horizontal ? t.getYloc() : t.getXloc();
  const auto& span = horizontal ? t.getHeight() : t.getWidth();
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  // Farthest blocks first: a block beyond a starts at a higher coordinate, so its far position is
  // final when a reads it. For widths 2, 1, 3 in a row of 6, block 2 gets 3, block 1 gets 3 - 1 =
  // 2 and block 0 gets 2 - 2 = 0.
  std::sort(order.begin(), order.end(), [&](int a, int b) { return lo[a] > lo[b]; });
  std::vector<float> far(n);
  for (int a : order) {
    far[a] = (horizontal ? t.totalWidth() : t.totalHeight()) - ext[a];
    for (int b = 0; b < n; ++b)
      if (b != a && lo[b] >= lo[a] + ext[a] && across[a] < across[b] + span[b] &&
          across[b] < across[a] + span[a])
        far[a] = std::min(far[a], far[b] - ext[a]);
  }
  return far;
}

// The slacks from the mirrored packings equal the room each block has to
// the right and upwards; one evaluator serves many trees, as in annealing.
TEST(FpBTreeCompact, SlacksAreTheRoomToTheFarSide) {
  std::mt19937 gen(5);
  for (int table = 0; table < 30; ++table) {
    const int n = 2 + static_cast<int>(gen() % 15);
    Table tab(randomSizes(gen, n));
    BTree t(tab.info);
    t.evaluate(zeros(n), iota(n), randomOrients(gen, n));
    BTreeSlackEval s(t);
    for (int tree = 0; tree < 10; ++tree) {
      // The edits add up over the ten trees, and t is not evaluated again here: the positions used
      // below are those randomEdit() leaves.
      for (int k = 0; k < n; ++k) randomEdit(t, gen);
      s.loadTree(t);
      const auto xs = s.evaluateXSlacks(t);
      const auto ys = s.evaluateYSlacks(t);
      const auto right = farPositions(t, true), top = farPositions(t, false);
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(xs[i], right[i] - t.getXloc()[i]) << table << " " << tree << " " << i;
        ASSERT_EQ(ys[i], top[i] - t.getYloc()[i]) << table << " " << tree << " " << i;
      }
    }
  }
}

// Repeated passes never grow the packing, keep it free of overlaps and stop;
// slacks are never negative without obstacles and some block is critical in
// each direction.
TEST(FpBTreeCompact, RandomTreesCompactAndHaveSlacks) {
  std::mt19937 gen(8);
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 1 + static_cast<int>(gen() % 12);
    Table tab(randomSizes(gen, n));
    BTree t(tab.info);
    t.evaluate(zeros(n), iota(n), randomOrients(gen, n));
    for (int k = 0; k < 3 * n && n > 1; ++k) randomEdit(t, gen);
    BTreeSlackEval s(t);
    s.loadTree(t);
    const auto xs = s.evaluateXSlacks(t);
    const auto ys = s.evaluateYSlacks(t);
    ASSERT_GE(*std::min_element(xs.begin(), xs.end()), 0.f);
    ASSERT_GE(*std::min_element(ys.begin(), ys.end()), 0.f);
    ASSERT_EQ(*std::min_element(xs.begin(), xs.end()), 0.f);
    ASSERT_EQ(*std::min_element(ys.begin(), ys.end()), 0.f);

    BTreeCompactor c(t);
    float area = t.totalArea();
    int passes = 0;
    while (c.compact() != 0) {
      ASSERT_LE(c.totalArea(), area);
      area = c.totalArea();
      // Bounds the loop, so a compactor that keeps reporting moves fails on the hundredth such
      // pass instead of hanging.
      ASSERT_LT(++passes, 100);
    }
    ASSERT_TRUE(overlapFree(c)) << trial;
    ASSERT_LE(c.totalArea(), t.totalArea());
  }
}

// Sizes that binary fractions do not hold, in three units: in a row on the
// floor no block can move sideways and in a stack none can move up, so
// those slacks are exactly 0, whatever the rounding of the positions.
TEST(FpBTreeCompact, BlocksThatCannotMoveHaveNoSlack) {
  const std::vector<std::pair<float, float>> sizes = {
      {33.60003f, 13.29999f},   {37.799995f, 11.900001f}, {16.1f, 14.000001f},
      {11.899997f, 4.9000015f}, {17.50001f, 11.899992f},  {14.000009f, 40.599976f},
      {13.999996f, 49.700012f}, {19.600008f, 11.899996f}, {29.400011f, 11.899996f},
      {16.099993f, 11.900005f}, {11.899994f, 26.600012f}, {11.900005f, 33.599983f}};
  const int n = static_cast<int>(sizes.size());
  for (float unit : {10.f, 1.f, 0.01f}) {
    std::vector<std::pair<float, float>> scaled;
    for (const auto& [w, h] : sizes) scaled.push_back({w * unit, h * unit});
    Table tab(scaled);
    for (bool row : {true, false}) {
      BTree t(tab.info);
      std::vector<int> bits;  // a chain of left children, or of right children
      // A row is n zeros. A stack is 0, 1, 0, 1, 0 and so on, where each 1 steps back so that the
      // next block becomes a right child.
      for (int i = 0; i < n; ++i) {
        if (row || i == 0) {
          bits.push_back(0);
        } else {
          bits.push_back(1);
          bits.push_back(0);
        }
      }
      t.evaluate(bits, iota(n), zeros(n));
      BTreeSlackEval s(t);
      s.loadTree(t);
      const std::vector<float> xs = s.evaluateXSlacks(t);
      const std::vector<float> ys = s.evaluateYSlacks(t);
      for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message()
                     << "unit " << unit << (row ? " row" : " stack") << " block " << i);
        if (row) {
          EXPECT_EQ(xs[i], 0.f);
          // Across the row the slack is a rounded difference, so it is compared within a few units
          // in the last place; along the row it has to be exactly 0.
          EXPECT_FLOAT_EQ(ys[i], t.totalHeight() - t.getHeight()[i]);
        } else {
          EXPECT_EQ(ys[i], 0.f);
          EXPECT_FLOAT_EQ(xs[i], t.totalWidth() - t.getWidth()[i]);
        }
      }
    }
  }
}
