#include "floorplanner/pl2btree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "btreeCheck.h"
#include "floorplanner/btreecompact.h"

using Nodes = std::vector<BTree::BTreeNode>;

namespace {

const int U = -1;

Pl2BTree convert(const std::vector<float>& x, const std::vector<float>& y,
                 const std::vector<float>& w, const std::vector<float>& h) {
  Pl2BTree p(x, y, w, h);
  p.TCG_build_tree();
  return p;
}

struct Boxes {
  std::vector<float> x, y, w, h;
};

// n boxes with corners below `span` and sides from 1 to 8.
Boxes randomBoxes(std::mt19937& gen, int n, unsigned span) {
  Boxes b{std::vector<float>(n), std::vector<float>(n), std::vector<float>(n),
          std::vector<float>(n)};
  for (int i = 0; i < n; ++i) {
    b.x[i] = static_cast<float>(gen() % span);
    b.y[i] = static_cast<float>(gen() % span);
    b.w[i] = static_cast<float>(1 + gen() % 8);
    b.h[i] = static_cast<float>(1 + gen() % 8);
  }
  return b;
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
    auto [x, y, w, h] = randomBoxes(gen, n, 20);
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

namespace {

using Record = Pl2BTree::BuildTreeRecord;

Record box(float llx, float lly, float urx, float ury) {
  Record r;
  r.llx = llx;
  r.lly = lly;
  r.urx = urx;
  r.ury = ury;
  return r;
}

bool overlap(const BTree& t, int i, int j) {
  const auto &x = t.getXloc(), &y = t.getYloc(), &w = t.getWidth(), &h = t.getHeight();
  return x[i] < x[j] + w[j] && x[j] < x[i] + w[i] && y[i] < y[j] + h[j] && y[j] < y[i] + h[i];
}

// A table of blocks of the given sizes in orientation N.
struct SizeTable {
  SizeTable(const std::vector<float>& w, const std::vector<float>& h)
      : info(static_cast<int>(w.size())) {
    const int n = static_cast<int>(w.size());
    for (int i = 0; i < n; ++i) info.set_dimensions(i, w[i], h[i]);
    info.setWalls();
  }
  HardBlockInfoType info;
};

}  // namespace

TEST(FpPl2BTree, DistancesAndOrderOfTheGreedyBuilder) {
  Record::_epsilon = 0.01f;
  const Record b = box(0, 0, 2, 2);
  const float inf = Pl2BTree::Infty;
  struct Case {
    const char* what;
    Record a;
    float d;
  } cases[] = {{"touching on the right", box(2, 1, 3, 3), 0.f},
               {"gap on the right", box(5, 0, 6, 1), 3.f},
               {"overlapping within tolerance", box(1.995f, 0, 3, 1), 0.f},
               {"overlapping boxes", box(1, 1, 3, 3), 0.f},
               {"on the left", box(-3, 0, -1, 2), inf},
               {"on the left, touching", box(-1, 0, 0, 2), inf},
               {"stacked on top", box(3, 2, 4, 3), inf},
               {"y overlap within tolerance", box(3, 1.995f, 4, 3), inf},
               {"below", box(3, -3, 4, -1), inf}};
  for (const Case& c : cases) EXPECT_EQ(Record::getDistance(c.a, b), c.d) << c.what;

  Record near = box(5, 0, 6, 1), far = box(1, 0, 2, 1);
  near.distance = 1;
  far.distance = 2;
  EXPECT_TRUE(near < far);
  EXPECT_FALSE(far < near);
  far.distance = 1.005f;  // within tolerance: by x
  EXPECT_TRUE(far < near);
  Record low = box(1, 0, 2, 1), high = box(1, 3, 2, 4);
  low.distance = high.distance = 1;
  EXPECT_TRUE(low < high);
  EXPECT_FALSE(high < low);

  // Records 0 .. 2 with the boundary, placed, as record 3.
  std::vector<Record> rec = {box(0, 0, 1, 1), box(1, 0, 2, 1), box(2, 0, 3, 1), box(0, 0, 0, 9)};
  rec[0].parent = 3;
  rec[1].parent = 2;
  rec[2].parent = 0;
  rec[0].distance = 5;
  rec[1].distance = rec[2].distance = 0;
  rec[3].used = true;
  const Pl2BTree::ValidCriterion first(rec);
  EXPECT_TRUE(first(rec[0], rec[1]));  // its parent is placed
  EXPECT_FALSE(first(rec[1], rec[0]));
  rec[0].used = true;
  EXPECT_TRUE(first(rec[2], rec[0]));  // unplaced before placed
  EXPECT_TRUE(first(rec[2], rec[1]));
  rec[2].parent = 3;
  rec[1].parent = 3;
  EXPECT_TRUE(first(rec[1], rec[2]));  // both parents placed: by distance, then x
}

// Packings of random trees, compacted left and down until no block moves:
// the greedy tree packs them again without overlap, and no block moves up
// or right; in fact every block comes back to its place.
TEST(FpPl2BTree, GreedyTreeOfAPackingPacksNoFurther) {
  std::mt19937 gen(35);
  for (int trial = 0; trial < 400; ++trial) {
    const int n = 1 + static_cast<int>(gen() % 20);
    fptest::Table tab(fptest::randomSizes(gen, n));
    BTree t(tab.info);
    t.evaluate(fptest::zeros(n), fptest::iota(n), fptest::randomOrients(gen, n));
    for (int k = 0; n > 1 && k < 3 * n; ++k) fptest::randomEdit(t, gen);
    BTreeCompactor in(t);
    while (in.compact() > 0) {
    }
    // The packing's lists go on with the walls.
    auto blocks = [n](const std::vector<float>& v) {
      return std::vector<float>(v.begin(), v.begin() + n);
    };
    const std::vector<float> x = blocks(in.getXloc()), y = blocks(in.getYloc());
    const std::vector<float> w = blocks(in.getWidth()), h = blocks(in.getHeight());

    Pl2BTree p(x, y, w, h);
    p.heuristic_build_tree();
    ASSERT_TRUE(consistent(p.getBTree())) << trial;
    SizeTable sized(w, h);
    BTree out(sized.info);
    out.evaluate(p.getBTree());
    for (int i = 0; i < n; ++i) {
      ASSERT_LE(out.getXloc()[i], x[i]) << trial << " " << i;
      ASSERT_LE(out.getYloc()[i], y[i]) << trial << " " << i;
      EXPECT_EQ(out.getXloc()[i], x[i]) << trial << " " << i;
      EXPECT_EQ(out.getYloc()[i], y[i]) << trial << " " << i;
      for (int j = i + 1; j < n; ++j) ASSERT_FALSE(overlap(out, i, j)) << trial;
    }
  }
}

// Overlapping placements make blocks each other's nearest neighbours; the
// tree still holds every block once.
TEST(FpPl2BTree, GreedyTreeOfOverlappingBoxes) {
  std::mt19937 gen(36);
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 1 + static_cast<int>(gen() % 12);
    auto [x, y, w, h] = randomBoxes(gen, n, 10);
    Pl2BTree p(x, y, w, h);
    p.heuristic_build_tree();
    ASSERT_TRUE(consistent(p.getBTree())) << trial;
    SizeTable sized(w, h);
    BTree out(sized.info);
    out.evaluate(p.getBTree());
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) ASSERT_FALSE(overlap(out, i, j)) << trial;
  }
  // Two boxes on top of each other: one hangs on the boundary, the other
  // beside it.
  // The converter keeps references to the lists it is given.
  const std::vector<float> at = {0, 0}, size = {2, 2};
  Pl2BTree p(at, at, size, size);
  p.heuristic_build_tree();
  ASSERT_TRUE(consistent(p.getBTree()));
}

TEST(FpPl2BTree, UnsignedSequencesGiveTheSameTree) {
  std::mt19937 gen(37);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 1 + static_cast<int>(gen() % 12);
    auto [x, y, w, h] = randomBoxes(gen, n, 20);
    std::vector<int> xs = fptest::iota(n), ys = fptest::iota(n);
    std::shuffle(xs.begin(), xs.end(), gen);
    std::shuffle(ys.begin(), ys.end(), gen);
    // Entries past the block count are not read.
    std::vector<unsigned> uxs(xs.begin(), xs.end()), uys(ys.begin(), ys.end());
    uxs.push_back(99);
    const PlSP2BTree a(x, y, w, h, xs, ys);
    const PlSP2BTree b(x, y, w, h, uxs, uys);
    for (int i = 0; i < n + 2; ++i) {
      EXPECT_EQ(a.btree[i].parent, b.btree[i].parent) << trial << " " << i;
      EXPECT_EQ(a.btree[i].left, b.btree[i].left) << trial << " " << i;
      EXPECT_EQ(a.btree[i].right, b.btree[i].right) << trial << " " << i;
      EXPECT_EQ(a.btree[i].block_index, b.btree[i].block_index) << trial << " " << i;
      EXPECT_EQ(a.btree[i].orient, b.btree[i].orient) << trial << " " << i;
    }
  }
}

TEST(FpPl2BTreeDeathTest, UnsignedSequencesMustOrderTheBlocks) {
  const std::vector<float> x = {0, 2, 4}, y = {0, 0, 0}, w = {2, 2, 2}, h = {1, 1, 1};
  const std::vector<unsigned> good = {0, 1, 2};
  EXPECT_DEATH(PlSP2BTree(x, y, w, h, std::vector<unsigned>{0, 1}, good),
               "a sequence of 2 entries for 3 blocks");
  EXPECT_DEATH(PlSP2BTree(x, y, w, h, good, std::vector<unsigned>{0, 0, 2}),
               "block 0 at position 1 of a sequence of 3 blocks");
  EXPECT_DEATH(PlSP2BTree(x, y, w, h, good, std::vector<unsigned>{0, 3, 1}),
               "block 3 at position 1 of a sequence of 3 blocks");
}
