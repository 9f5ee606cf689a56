#include "floorplanner/pl2btree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using Nodes = std::vector<BTree::BTreeNode>;

namespace {

const int U = -1;

Pl2BTree convert(const std::vector<float>& x, const std::vector<float>& y,
                 const std::vector<float>& w, const std::vector<float>& h) {
  Pl2BTree p(x, y, w, h);
  p.TCG_build_tree();
  return p;
}

// Every real node hangs below the sentinel once, with matching parents.
bool consistent(const Nodes& t) {
  const int n = static_cast<int>(t.size()) - 2;
  std::vector<int> seen(n, 0), stack = {t[n].left};
  while (!stack.empty()) {
    const int v = stack.back();
    stack.pop_back();
    if (v == U) continue;
    if (v < 0 || v >= n || seen[v]++) return false;
    for (int c : {t[v].left, t[v].right}) {
      if (c != U && t[c].parent != v) return false;
      stack.push_back(c);
    }
  }
  for (int s : seen)
    if (s != 1) return false;
  return true;
}

}  // namespace

TEST(FpPl2BTree, SideBySideAndStacked) {
  {
    const std::vector<float> x = {0, 2}, y = {0, 0}, w = {2, 2}, h = {2, 2};
    std::vector<float> xc = x, yc = y, wc = w, hc = h;
    Pl2BTree p(xc, yc, wc, hc);
    p.TCG_build_tree();
    EXPECT_EQ(p.xSequence(), (std::vector<int>{0, 1}));
    EXPECT_EQ(p.ySequence(), (std::vector<int>{0, 1}));
    const Nodes& t = p.getBTree();
    EXPECT_EQ(t[2].left, 0);
    EXPECT_EQ(t[0].left, 1);
    EXPECT_EQ(t[1].orient, 0);
  }
  {
    const std::vector<float> x = {0, 0}, y = {0, 2}, w = {2, 2}, h = {2, 2};
    const Pl2BTree p = convert(x, y, w, h);
    EXPECT_EQ(p.xSequence(), (std::vector<int>{1, 0}));
    EXPECT_EQ(p.ySequence(), (std::vector<int>{0, 1}));
    EXPECT_EQ(p.getBTree()[2].left, 0);
    EXPECT_EQ(p.getBTree()[0].right, 1);
  }
}

TEST(FpPl2BTree, OverlapsSeparatedByTheSmallerDisplacement) {
  // Vertical displacement 1, horizontal 3: one above the other.
  Pl2BTree a = convert({0, 1}, {0, 1}, {4, 4}, {2, 2});
  EXPECT_EQ(a.ySequence(), (std::vector<int>{0, 1}));
  EXPECT_EQ(a.xSequence(), (std::vector<int>{1, 0}));
  // Equal displacements (2 and 2): side by side.
  Pl2BTree b = convert({0, 2}, {0, 2}, {4, 4}, {4, 4});
  EXPECT_EQ(b.xSequence(), (std::vector<int>{0, 1}));
  EXPECT_EQ(b.ySequence(), (std::vector<int>{0, 1}));
}

TEST(FpPl2BTree, DiagonalPairAndFarLeftNeighbour) {
  // 1 lies above and right of 0: the repair relates them by x, and 1 hangs
  // on 0 (gap 1 is less than its x of 3).
  Pl2BTree a = convert({0, 3}, {0, 3}, {2, 2}, {2, 2});
  EXPECT_EQ(a.xSequence(), (std::vector<int>{0, 1}));
  EXPECT_EQ(a.ySequence(), (std::vector<int>{0, 1}));
  EXPECT_EQ(a.getBTree()[0].left, 1);
  // 0 ends at x = -2, so 1 at x = 2 is nearer the left boundary (gap 4 >= 2):
  // both stand in the sentinel's column.
  Pl2BTree c = convert({-3, 2}, {0, 0}, {1, 1}, {1, 1});
  EXPECT_EQ(c.getBTree()[2].left, 1);
  EXPECT_EQ(c.getBTree()[1].right, 0);
  EXPECT_EQ(c.getBTree()[1].left, U);
}

// Any placement, overlapping or not, gives a tree in which every block
// hangs once; packing it gives a placement free of overlaps.
TEST(FpPl2BTree, RandomPlacementsGiveValidTrees) {
  std::mt19937 gen(4);
  std::srand(5);
  testing::internal::CaptureStdout();
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 1 + static_cast<int>(gen() % 15);
    std::vector<float> x(n), y(n), w(n), h(n);
    for (int i = 0; i < n; ++i) {
      x[i] = static_cast<float>(gen() % 20);
      y[i] = static_cast<float>(gen() % 20);
      w[i] = static_cast<float>(1 + gen() % 8);
      h[i] = static_cast<float>(1 + gen() % 8);
    }
    const Pl2BTree p = convert(x, y, w, h);
    ASSERT_TRUE(consistent(p.getBTree())) << trial;
    HardBlockInfoType info(n);
    for (int i = 0; i < n; ++i) info.set_dimensions(i, w[i], h[i]);
    info.set_dimensions(n, 0, basepacking_h::Dimension::Infty);
    info.set_dimensions(n + 1, basepacking_h::Dimension::Infty, 0);
    BTree t(info);
    t.evaluate(p.getBTree());
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        ASSERT_FALSE(
            t.getXloc()[i] < t.getXloc()[j] + w[j] && t.getXloc()[j] < t.getXloc()[i] + w[i] &&
            t.getYloc()[i] < t.getYloc()[j] + h[j] && t.getYloc()[j] < t.getYloc()[i] + h[i]);
  }
  testing::internal::GetCapturedStdout();
}

// A packed tree converted back packs to the same placement.
TEST(FpPl2BTree, PackedRowAndColumnComeBack) {
  const std::vector<float> x = {0, 2, 5, 0, 0}, y = {0, 0, 0, 2, 5};
  const std::vector<float> w = {2, 3, 1, 2, 1}, h = {2, 1, 3, 3, 1};
  const Pl2BTree p = convert(x, y, w, h);
  HardBlockInfoType info(5);
  for (int i = 0; i < 5; ++i) info.set_dimensions(i, w[i], h[i]);
  info.set_dimensions(5, 0, basepacking_h::Dimension::Infty);
  info.set_dimensions(6, basepacking_h::Dimension::Infty, 0);
  BTree t(info);
  t.evaluate(p.getBTree());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(t.getXloc()[i], x[i]) << i;
    EXPECT_EQ(t.getYloc()[i], y[i]) << i;
  }
}
