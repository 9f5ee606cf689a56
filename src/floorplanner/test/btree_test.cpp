#include "floorplanner/btree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "btreeCheck.h"
#include "floorplanner/basepacking.h"
#include "fpTestUtil.h"

using namespace fptest;
using Node = BTree::BTreeNode;

namespace {

const int U = BTree::Undefined;
const float Infty = basepacking_h::Dimension::Infty;

bool overlaps(float ax, float ay, float aw, float ah, float bx, float by, float bw, float bh) {
  return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

}  // namespace

TEST(FpBlockTable, FromTheDatabase) {
  dovrelfp::DB db;
  addBlock(db, "rot", 4, 2);
  db.getNodes()->_nodes[0]._orient = dovrelfp::E;
  addBlock(db, "hard", 2, 1);
  addBlock(db, "soft", 2, 2);
  db.getNodes()->_nodes[2]._minAR = 0.5f;
  db.getNodes()->_nodes[2]._maxAR = 2.f;
  MixedBlockInfoTypeFromDB t(db);
  const auto& b = t.currDimensions.blocks;
  ASSERT_EQ(b.size(), 5u);
  EXPECT_EQ(b[0].width[0], 2.f);
  EXPECT_EQ(b[0].height[0], 4.f);
  EXPECT_EQ(b[0].width[1], 4.f);
  EXPECT_EQ(b[0].height[1], 2.f);
  EXPECT_FALSE(t.blockARinfo[1].isSoft);
  EXPECT_EQ(t.blockARinfo[1].minAR[2], 2.f);
  EXPECT_EQ(t.blockARinfo[1].maxAR[3], 0.5f);
  EXPECT_TRUE(t.blockARinfo[2].isSoft);
  for (int o = 0; o < 8; ++o) {
    EXPECT_EQ(t.blockARinfo[2].minAR[o], 0.5f);
    EXPECT_EQ(t.blockARinfo[2].maxAR[o], 2.f);
  }
  EXPECT_EQ(t.currDimensions.block_names[3], "LEFT");
  EXPECT_EQ(b[3].width[0], 0.f);
  EXPECT_EQ(b[3].height[0], Infty);
  EXPECT_EQ(t.currDimensions.block_names[4], "BOTTOM");
  EXPECT_EQ(b[4].width[0], Infty);
  EXPECT_EQ(b[4].height[0], 0.f);
  EXPECT_FALSE(t.blockARinfo[4].isSoft);
  EXPECT_EQ(t.blockARinfo[4].area, 0.f);

  dovrelfp::DB empty;
  MixedBlockInfoTypeFromDB walls(empty);
  EXPECT_EQ(walls.currDimensions.blocks.size(), 2u);
  EXPECT_EQ(BTree(walls.currDimensions).getBlockCount(), 0);
}

TEST(FpBlockTable, SetDimensionsLeavesEightEntries) {
  HardBlockInfoType t(1);
  t.m_blocks[0].width.assign(12, 1.f);
  t.m_blocks[0].height.assign(3, 1.f);
  t.set_dimensions(0, 3, 5);
  EXPECT_EQ(t.blocks[0].width, (std::vector<float>{3, 5, 3, 5, 3, 5, 3, 5}));
  EXPECT_EQ(t.blocks[0].height, (std::vector<float>{5, 3, 5, 3, 5, 3, 5, 3}));
}

TEST(FpBTree, ChainsAndOneBlock) {
  Table tab({{2, 1}, {3, 2}, {1, 4}});
  BTree t(tab.info);
  t.evaluate(zeros(3), iota(3), zeros(3));
  EXPECT_EQ(t.getXloc()[2], 5.f);
  EXPECT_EQ(t.getYloc()[2], 0.f);
  EXPECT_EQ(t.totalWidth(), 6.f);
  EXPECT_EQ(t.totalHeight(), 4.f);
  EXPECT_EQ(t.totalArea(), 24.f);
  // 0, then 1 and 2 each the right child of the one before: a stack.
  t.evaluate({0, 1, 0, 1, 0}, iota(3), {0, 1, 0});
  EXPECT_EQ(t.getXloc()[2], 0.f);
  EXPECT_EQ(t.getYloc()[1], 1.f);
  EXPECT_EQ(t.getHeight()[1], 3.f);  // turned
  EXPECT_EQ(t.getYloc()[2], 4.f);
  EXPECT_EQ(t.totalHeight(), 8.f);

  Table one({{2, 3}});
  BTree s(one.info);
  s.evaluate(zeros(1), iota(1), zeros(1));
  EXPECT_EQ(s.getXloc()[0], 0.f);
  EXPECT_EQ(s.totalWidth(), 2.f);
  EXPECT_EQ(s.totalHeight(), 3.f);
}

TEST(FpBTree, BitsToTree) {
  std::vector<Node> nodes;
  BTree::bits2tree({0, 0, 1, 0, 1, 1, 0}, iota(4), zeros(4), nodes);
  ASSERT_EQ(nodes.size(), 6u);
  EXPECT_EQ(nodes[4].left, 0);
  EXPECT_EQ(nodes[0].left, 1);
  EXPECT_EQ(nodes[1].right, 2);
  EXPECT_EQ(nodes[0].right, 3);
  EXPECT_EQ(nodes[3].parent, 0);
  EXPECT_EQ(nodes[4].orient, U);
  BTree::bits2tree({0, 0, 0}, iota(3), zeros(3), nodes);
  EXPECT_EQ(nodes[3].left, 0);
  EXPECT_EQ(nodes[0].left, 1);
  EXPECT_EQ(nodes[1].left, 2);
}

TEST(FpBTree, ContourRestsOnTheHigherSegment) {
  // 0 (2 x 1), its right child 1 (1 x 3) on top, then 2 (2 x 1) as 1's left
  // child spans 0's top (1) and nothing else: it rests at y = 1.
  Table tab({{2, 1}, {1, 3}, {2, 1}, {1, 1}});
  BTree t(tab.info);
  t.evaluate({0, 1, 0, 0, 1, 1, 0}, iota(4), zeros(4));
  EXPECT_EQ(t.getXloc()[2], 1.f);
  EXPECT_EQ(t.getYloc()[2], 1.f);
  checkPacking(t);
}

TEST(FpBTree, ObstaclePushes) {
  struct Case {
    float ox, oy, ow, oh;
    float x0, y0, x1, y1;
  } cases[] = {
      {0, 0, 2, 2, 0, 2, 1, 2},  // root up; its left child up as well
      {1, 0, 1, 5, 0, 0, 2, 0},  // root only touches; left child right
  };
  for (const Case& c : cases) {
    Table tab({{1, 1}, {1, 1}});
    BTree t(tab.info);
    const BasePacking obs{{c.ox}, {c.oy}, {c.ow}, {c.oh}};
    const float frame[2] = {10, 10};
    t.addObstacles(obs, frame);
    t.evaluate(zeros(2), iota(2), zeros(2));
    EXPECT_EQ(t.getXloc()[0], c.x0);
    EXPECT_EQ(t.getYloc()[0], c.y0);
    EXPECT_EQ(t.getXloc()[1], c.x1);
    EXPECT_EQ(t.getYloc()[1], c.y1);
  }
}

// The root goes over obstacles on the left edge while it stays below the
// outline's top, and right past the one it cannot go over.
TEST(FpBTree, RootGoesRightWhenGoingOverCrossesTheTop) {
  struct Case {
    BasePacking obs;
    float x, y;  // the root's place
  } cases[] = {
      {{{0}, {0}, {1}, {10}}, 1, 0},                                     // one tall obstacle
      {{{0, 0, 0, 0}, {0, 3, 6, 9}, {1, 1, 1, 1}, {1, 1, 1, 1}}, 1, 0},  // pads, top one too high
      {{{0, 0}, {0, 3}, {1, 1}, {1, 1}}, 0, 4},                          // over both pads
      {{{0}, {0}, {2}, {2}}, 0, 2},                                      // low: over it
  };
  for (const Case& c : cases) {
    Table tab({{3, 3}, {2, 2}});
    BTree t(tab.info);
    const float frame[2] = {10, 10};
    t.addObstacles(c.obs, frame);
    t.evaluate(zeros(2), iota(2), zeros(2));
    EXPECT_EQ(t.getXloc()[0], c.x) << c.obs.xloc.size();
    EXPECT_EQ(t.getYloc()[0], c.y) << c.obs.xloc.size();
    EXPECT_LE(t.totalHeight(), 10.f) << c.obs.xloc.size();
    for (int i = 0; i < 2; ++i)
      for (std::size_t k = 0; k < c.obs.xloc.size(); ++k)
        EXPECT_FALSE(overlaps(t.getXloc()[i], t.getYloc()[i], t.getWidth()[i], t.getHeight()[i],
                              c.obs.xloc[k], c.obs.yloc[k], c.obs.width[k], c.obs.height[k]))
            << i << " " << k;
  }
}

// A left child pushed right past an obstacle passes over the blocks below
// the stretch it skips; a block placed later over that stretch must still
// rest on them. R root, A (tall) its left child, S on top of R, D left child
// of S pushed right, E on top of S reaching over A.
TEST(FpBTree, PushedBlockKeepsTheSkippedStretchInTheContour) {
  Table tab({{1, 1}, {2, 3}, {1, 1}, {1, 1}, {2, 1}});
  BTree t(tab.info);
  const BasePacking obs{{1}, {3}, {2.5f}, {0.8f}};
  const float frame[2] = {10, 10};
  t.addObstacles(obs, frame);
  t.evaluate({0, 0, 1, 1, 0, 0, 1, 1, 0}, iota(5), zeros(5));
  checkLinks(t);
  ASSERT_EQ(t.getTree()[2].right, 4);
  EXPECT_EQ(t.getXloc()[3], 3.5f);  // D went right
  const auto &x = t.getXloc(), &y = t.getYloc(), &w = t.getWidth(), &h = t.getHeight();
  for (int i = 0; i < 5; ++i) {
    for (int j = i + 1; j < 5; ++j)
      EXPECT_FALSE(overlaps(x[i], y[i], w[i], h[i], x[j], y[j], w[j], h[j])) << i << " " << j;
    EXPECT_FALSE(overlaps(x[i], y[i], w[i], h[i], 1, 3, 2.5f, 0.8f)) << i;
  }
  EXPECT_GE(t.totalHeight(), y[4] + h[4]);
}

// Exchanges and moves on the tree 0 (left 1, right 2), 1 (left 3, right 4):
// a parent with its left or right child, two children of one parent, two
// unrelated nodes; a node with two children moved (its left child takes its
// place, its right subtree hangs at the end of that child's right chain),
// the root moved, a leaf moved in front of a left child.
TEST(FpBTree, EditsGiveTheDefinedLinks) {
  struct Case {
    const char* what;
    int edit, a, b;  // edit 0: swap; 1: move as left child; 2: move as right child
    int root;
    std::vector<std::pair<int, int>> children;  // left and right of nodes 0 .. 4
  } cases[] = {
      {"swap parent, left child", 0, 0, 1, 1, {{3, 4}, {0, 2}, {U, U}, {U, U}, {U, U}}},
      {"swap parent, right child", 0, 0, 2, 2, {{U, U}, {3, 4}, {1, 0}, {U, U}, {U, U}}},
      {"swap siblings", 0, 3, 4, 0, {{1, 2}, {4, 3}, {U, U}, {U, U}, {U, U}}},
      {"swap unrelated", 0, 3, 2, 0, {{1, 3}, {2, 4}, {U, U}, {U, U}, {U, U}}},
      {"move two children", 1, 1, 2, 0, {{3, 2}, {U, U}, {1, U}, {U, 4}, {U, U}}},
      {"move the root", 2, 0, 4, 1, {{U, 2}, {3, 4}, {U, U}, {U, U}, {U, 0}}},
      {"move a leaf", 1, 3, 0, 0, {{3, 2}, {U, 4}, {U, U}, {1, U}, {U, U}}},
  };
  const int n = 5;
  std::vector<Node> start(n + 2);
  start[n] = {U, 0, U, n, U};
  start[n + 1] = {U, U, U, n + 1, U};
  start[0] = {n, 1, 2, 0, 0};
  start[1] = {0, 3, 4, 1, 0};
  start[2] = {0, U, U, 2, 0};
  start[3] = {1, U, U, 3, 0};
  start[4] = {1, U, U, 4, 0};
  Table tab({{1, 1}, {2, 1}, {1, 2}, {3, 1}, {1, 3}});
  for (const Case& c : cases) {
    BTree t(tab.info);
    t.evaluate(start);
    if (c.edit == 0)
      t.swap(c.a, c.b);
    else
      t.move(c.a, c.b, c.edit == 1);
    checkLinks(t);
    checkPacking(t);
    EXPECT_EQ(t.getTree()[n].left, c.root) << c.what;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(t.getTree()[i].left, c.children[i].first) << c.what << ", node " << i;
      EXPECT_EQ(t.getTree()[i].right, c.children[i].second) << c.what << ", node " << i;
    }
  }
}

// Exchanges and moves, from one row of blocks, reach every tree: 14 shapes
// of 4 nodes times 24 orders of the blocks.
TEST(FpBTree, EditsReachEveryTree) {
  const int n = 4;
  Table tab({{1, 1}, {2, 1}, {1, 2}, {2, 2}});
  BTree start(tab.info);
  start.evaluate(zeros(n), iota(n), zeros(n));
  auto key = [](const BTree& t) {
    std::vector<int> k;
    for (const Node& v : t.getTree()) k.insert(k.end(), {v.parent, v.left, v.right});
    return k;
  };
  std::set<std::vector<int>> seen = {key(start)};
  std::vector<BTree> todo = {start};
  while (!todo.empty()) {
    const BTree t = todo.back();
    todo.pop_back();
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b)
        for (int edit = 0; edit < 3 && a != b; ++edit) {
          BTree u = t;
          if (edit == 0)
            u.swap(a, b);
          else
            u.move(a, b, edit == 1);
          checkLinks(u);
          if (seen.insert(key(u)).second) todo.push_back(u);
        }
  }
  EXPECT_EQ(seen.size(), 14u * 24u);
}

TEST(FpBTree, AssignmentNeedsTheSameBlockCount) {
  Table a({{1, 1}, {2, 2}}), b({{1, 1}});
  BTree ta(a.info), tb(b.info), tc(a.info);
  ta.evaluate(zeros(2), iota(2), zeros(2));
  tb.evaluate(zeros(1), iota(1), zeros(1));
  tb = ta;
  EXPECT_EQ(tb.getBlockCount(), 1);
  EXPECT_EQ(tb.totalWidth(), 1.f);
  tc = ta;
  EXPECT_EQ(tc.totalWidth(), 3.f);
  EXPECT_EQ(tc.getTree()[2].left, 0);
}

// The messages go to standard output: the dying child sends it to the
// error stream, where the death test reads it.
TEST(FpBTreeDeathTest, WrongLengthsExitWithStatusOne) {
  Table tab({{1, 1}});
  BTree t(tab.info);
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        t.evaluate(std::vector<Node>(5));
      },
      testing::ExitedWithCode(1), "ERROR: size of btree's doesn't match.");
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        t.evaluate(zeros(3), iota(3), zeros(3));
      },
      testing::ExitedWithCode(1),
      "ERROR: the permutation length doesn't match with size of the tree.");
}

// Random swaps, moves and turns keep the links consistent; every packing
// matches the definition, gives each block its size in its orientation and
// is free of overlaps, with and without obstacles, in whole units and in
// tenths (whose sums are not exact).
TEST(FpBTree, RandomEditsKeepLinksAndPackings) {
  std::mt19937 gen(21);
  struct Case {
    std::vector<float> x, y, w, h;  // obstacles
    bool tenths = false;
  };
  // None; two at the edges; several in the middle, which left children pass
  // over to the right; none, with sizes in tenths.
  const Case sets[] = {{},
                       {{3, 12}, {0, 5}, {2, 3}, {4, 2}},
                       {{6, 14, 4, 10}, {5, 2, 12, 9}, {3, 2, 4, 2}, {3, 6, 2, 2}},
                       {{}, {}, {}, {}, true}};
  for (const Case& o : sets) {
    const bool withObstacles = !o.x.empty();
    const int n = 14;
    std::vector<std::pair<float, float>> sizes = randomSizes(gen, n);
    if (o.tenths)
      for (auto& [w, h] : sizes) w *= 0.7f, h *= 0.3f;
    Table tab(sizes);
    BTree t(tab.info);
    const BasePacking obs{o.x, o.y, o.w, o.h};
    if (withObstacles) {
      const float frame[2] = {40, 40};
      t.addObstacles(obs, frame);
    }
    t.evaluate(zeros(n), iota(n), randomOrients(gen, n));
    for (int step = 0; step < 10000; ++step) {
      if (gen() % 4 == 0) {
        t.setOrient(static_cast<int>(gen() % n), static_cast<int>(gen() % 8));
        t.contour_evaluate();
      } else {
        randomEdit(t, gen);
      }
      checkLinks(t);
      if (!withObstacles) checkPacking(t);
      for (int i = 0; i < n; ++i) {
        const int turn = t.getTree()[i].orient % 2;
        ASSERT_EQ(t.getWidth()[i], turn ? sizes[i].second : sizes[i].first) << step << " " << i;
        ASSERT_EQ(t.getHeight()[i], turn ? sizes[i].first : sizes[i].second) << step << " " << i;
        for (int j = i + 1; j < n; ++j)
          ASSERT_FALSE(overlaps(t.getXloc()[i], t.getYloc()[i], t.getWidth()[i], t.getHeight()[i],
                                t.getXloc()[j], t.getYloc()[j], t.getWidth()[j], t.getHeight()[j]))
              << step << " " << i << " " << j;
        for (std::size_t k = 0; k < obs.xloc.size(); ++k)
          ASSERT_FALSE(overlaps(t.getXloc()[i], t.getYloc()[i], t.getWidth()[i], t.getHeight()[i],
                                obs.xloc[k], obs.yloc[k], obs.width[k], obs.height[k]))
              << step << " " << i;
      }
    }
  }
}
