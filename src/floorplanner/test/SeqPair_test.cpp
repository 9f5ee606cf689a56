/*
 * Checks how sequence pairs are built and how SPeval turns them into packings, slacks and
 * constraint graphs. Small cases carry coordinates worked out by hand; random pairs are compared
 * with brute, which derives the packing from the pair's definition alone, and overlapFree confirms
 * that the blocks stay apart. Both evaluators, chosen by the last constructor argument, must agree
 * with the same expectations. SPeval takes heights before widths, whereas the helpers here take
 * widths first, so mind the order when adding a case.
 */
#include "floorplanner/SeqPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>

#include "floorplanner/Pl2SP.h"

using namespace dovrelfp;

namespace {

using Seq = std::vector<unsigned>;

// Longest paths by repeated relaxation over every pair: the packing a
// sequence pair stands for, from its definition.
struct Brute {
  // Lower-left corners when packed to the left and bottom, then when packed to the right and top.
  std::vector<float> x, y, xr, yr;
  float W = 0, H = 0;
};

// Block a is left of b when it comes first in both sequences, and below b when it comes later in X
// but earlier in Y. Two different blocks thus always have exactly one relation. A path visits each
// block at most once, so n rounds are enough for the distances to settle, whatever order the pairs
// are visited in.
Brute brute(const Seq& X, const Seq& Y, const std::vector<float>& w, const std::vector<float>& h) {
  const std::size_t n = X.size();
  std::vector<std::size_t> px(n), py(n);
  for (std::size_t p = 0; p < n; ++p) px[X[p]] = py[Y[p]] = p;
  auto left = [&](std::size_t a, std::size_t b) { return px[a] < px[b] && py[a] < py[b]; };
  auto below = [&](std::size_t a, std::size_t b) { return px[a] > px[b] && py[a] < py[b]; };
  Brute r;
  r.x.assign(n, 0);
  r.y.assign(n, 0);
  std::vector<float> dx(n, 0), dy(n, 0);  // distances from the right and top edges
  for (std::size_t round = 0; round < n; ++round)
    for (std::size_t a = 0; a < n; ++a)
      for (std::size_t b = 0; b < n; ++b) {
        if (left(a, b)) {
          r.x[b] = std::max(r.x[b], r.x[a] + w[a]);
          dx[a] = std::max(dx[a], dx[b] + w[b]);
        }
        if (below(a, b)) {
          r.y[b] = std::max(r.y[b], r.y[a] + h[a]);
          dy[a] = std::max(dy[a], dy[b] + h[b]);
        }
      }
  for (std::size_t b = 0; b < n; ++b) {
    r.W = std::max(r.W, r.x[b] + w[b]);
    r.H = std::max(r.H, r.y[b] + h[b]);
  }
  r.xr.resize(n);
  r.yr.resize(n);
  for (std::size_t b = 0; b < n; ++b) {
    // The distance dx holds the widths that must fit to the right of the block, so its own right
    // edge can go no further than W - dx.
    r.xr[b] = r.W - dx[b] - w[b];
    r.yr[b] = r.H - dy[b] - h[b];
  }
  return r;
}

// The comparisons are strict, so blocks that share an edge or a corner do not overlap.
bool overlapFree(const std::vector<float>& x, const std::vector<float>& y,
                 const std::vector<float>& w, const std::vector<float>& h) {
  for (std::size_t a = 0; a < x.size(); ++a)
    for (std::size_t b = a + 1; b < x.size(); ++b)
      if (x[a] < x[b] + w[b] && x[b] < x[a] + w[a] && y[a] < y[b] + h[b] && y[b] < y[a] + h[a])
        return false;
  return true;
}

}  // namespace

// The expected shuffle draws one number for each position from 1 up, all of X before Y. Five
// blocks take eight draws, and any other order would give different starting pairs for the same
// seed.
TEST(FpSeqPair, RandomConstructionDrawsInOrder) {
  std::srand(7);
  SeqPair sp(5);
  std::srand(7);
  Seq X = {0, 1, 2, 3, 4}, Y = X;
  for (Seq* s : {&X, &Y})
    for (std::size_t i = 1; i < 5; ++i) {
      const std::size_t j = std::rand() % (i + 1);
      std::swap((*s)[i], (*s)[j]);
    }
  EXPECT_EQ(sp.X, X);
  EXPECT_EQ(sp.Y, Y);
  std::srand(7);
  const int first = std::rand();
  std::srand(7);
  SeqPair one(1);
  EXPECT_EQ(std::rand(), first);  // one block draws nothing
  EXPECT_EQ(one.X, Seq{0});
  EXPECT_TRUE(SeqPair(0).X.empty());
}

TEST(FpSeqPair, MismatchedSequencesAreReported) {
  testing::internal::CaptureStdout();
  SeqPair sp(Seq{0, 1}, Seq{0});
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR: Input Sequence Pairs of different sizes\n");
  EXPECT_TRUE(sp.X.empty());
}

// Block 1 is below block 0, and both are left of block 2, which gives a 4 x 4 packing. Packed
// right, block 1 moves from x = 0 to 1, a slack of 1 * 100 / 4 = 25; packed to the top, block 2
// moves from y = 0 to 2, a slack of 50.
TEST(FpSPeval, ThreeBlockExampleBothEvaluators) {
  for (bool fast : {false, true}) {
    SPeval e({1, 3, 2}, {2, 1, 2}, fast);
    const Seq X = {0, 1, 2}, Y = {1, 0, 2};
    e.evaluate(X, Y, true, true);
    EXPECT_EQ(e.xloc, (std::vector<float>{0, 0, 2})) << fast;
    EXPECT_EQ(e.yloc, (std::vector<float>{3, 0, 0})) << fast;
    EXPECT_EQ(e.xSize, 4.f);
    EXPECT_EQ(e.ySize, 4.f);
    e.evaluate(X, Y, false, false);
    EXPECT_EQ(e.xloc, (std::vector<float>{0, 1, 2})) << fast;
    EXPECT_EQ(e.yloc, (std::vector<float>{3, 0, 2})) << fast;
    e.evalSlacks(X, Y);
    EXPECT_EQ(e.xSlacks, (std::vector<float>{0, 25, 0})) << fast;
    EXPECT_EQ(e.ySlacks, (std::vector<float>{0, 0, 50})) << fast;
    EXPECT_EQ(e.xloc, (std::vector<float>{0, 0, 2})) << "slacks leave the left-bottom packing";
  }
}

// Equal sequences put the blocks in a row, 2 + 1 + 2 = 5 wide; reversing X stacks them, 1 + 3 + 2
// = 6 high. The empty pair must give size zero.
TEST(FpSPeval, SmallCases) {
  struct Case {
    Seq X, Y;
    std::vector<float> x, y;
    float W, H;
  } cases[] = {
      {{}, {}, {}, {}, 0, 0},
      {{0, 1, 2}, {0, 1, 2}, {0, 2, 3}, {0, 0, 0}, 5, 3},
      {{2, 1, 0}, {0, 1, 2}, {0, 0, 0}, {0, 1, 4}, 2, 6},
  };
  for (const Case& c : cases)
    for (bool fast : {false, true}) {
      const std::size_t n = c.X.size();
      std::vector<float> h = {1, 3, 2}, w = {2, 1, 2};
      h.resize(n);
      w.resize(n);
      SPeval e(h, w, fast);
      e.evaluate(c.X, c.Y, true, true);
      EXPECT_EQ(e.xloc, c.x);
      EXPECT_EQ(e.yloc, c.y);
      EXPECT_EQ(e.xSize, c.W);
      EXPECT_EQ(e.ySize, c.H);
    }
  SPeval one({3}, {2}, false);
  one.evalSlacks({0}, {0});
  EXPECT_EQ(one.xSize, 2.f);
  EXPECT_EQ(one.ySize, 3.f);
  EXPECT_EQ(one.xSlacks[0], 0.f);
  EXPECT_EQ(one.ySlacks[0], 0.f);
}

// Turning block 0 makes it 1 wide and 2 high. The turn must outlast the later width change, as 1 +
// 4 = 5 shows.
TEST(FpSPeval, RotationAndSizeChanges) {
  SPeval e({1, 3}, {2, 1}, false);
  e.changeOrient(0);
  e.evaluate({0, 1}, {0, 1}, true, true);
  EXPECT_EQ(e.xSize, 2.f);  // 1 + 1
  EXPECT_EQ(e.ySize, 3.f);
  e.changeNodeWidth(1, 4);
  e.evaluate({0, 1}, {0, 1}, true, true);
  EXPECT_EQ(e.xSize, 5.f);
}

// Both evaluators against the longest paths in all four packing directions,
// and the slacks from the two packings.
TEST(FpSPeval, EvaluatorsMatchLongestPathsOnRandomPairs) {
  // Sizes are multiples of a quarter up to 10, which floats add without rounding, so coordinates
  // can be compared exactly. With n = 0 the slack loop has no turns, so nothing is divided by a
  // zero extent.
  std::mt19937 gen(11);
  for (int trial = 0; trial < 10000; ++trial) {
    const std::size_t n = gen() % 12;
    Seq X(n), Y(n);
    std::iota(X.begin(), X.end(), 0u);
    std::iota(Y.begin(), Y.end(), 0u);
    std::shuffle(X.begin(), X.end(), gen);
    std::shuffle(Y.begin(), Y.end(), gen);
    std::vector<float> w(n), h(n);
    for (std::size_t i = 0; i < n; ++i) {
      w[i] = static_cast<float>(1 + gen() % 40) / 4;
      h[i] = static_cast<float>(1 + gen() % 40) / 4;
    }
    const Brute b = brute(X, Y, w, h);
    for (bool fast : {false, true}) {
      // One evaluator serves all four directions and the slacks, so anything left over from an
      // earlier call would show up.
      SPeval e(h, w, fast);
      for (int dir = 0; dir < 4; ++dir) {
        const bool left = dir & 1, bot = dir & 2;
        e.evaluate(X, Y, left, bot);
        ASSERT_EQ(e.xSize, b.W);
        ASSERT_EQ(e.ySize, b.H);
        ASSERT_EQ(e.xloc, left ? b.x : b.xr) << trial << " " << fast << " " << dir;
        ASSERT_EQ(e.yloc, bot ? b.y : b.yr) << trial << " " << fast << " " << dir;
        ASSERT_TRUE(overlapFree(e.xloc, e.yloc, w, h));
      }
      e.evalSlacks(X, Y);
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_FLOAT_EQ(e.xSlacks[i], (b.xr[i] - b.x[i]) * 100 / b.W);
        ASSERT_FLOAT_EQ(e.ySlacks[i], (b.yr[i] - b.y[i]) * 100 / b.H);
      }
    }
  }
}

// Compaction keeps a packing free of overlaps and never larger.
TEST(FpSPeval, CompactionFirstStepNeverGrows) {
  std::mt19937 gen(5);
  for (int trial = 0; trial < 2000; ++trial) {
    const std::size_t n = 1 + gen() % 10;
    Seq X(n), Y(n);
    std::iota(X.begin(), X.end(), 0u);
    std::iota(Y.begin(), Y.end(), 0u);
    std::shuffle(X.begin(), X.end(), gen);
    std::shuffle(Y.begin(), Y.end(), gen);
    std::vector<float> w(n), h(n);
    for (std::size_t i = 0; i < n; ++i) {
      w[i] = static_cast<float>(1 + gen() % 9);
      h[i] = static_cast<float>(1 + gen() % 9);
    }
    for (bool dir : {false, true}) {
      SPeval e(h, w, false);
      e.evaluate(X, Y, true, true);
      const float W = e.xSize, H = e.ySize;
      // With dir set, y is compacted first and x second; otherwise the other way round. The return
      // value is the extent of the axis done last, while the checks below bound the axis done
      // first.
      const float last = e.evaluateCompact(X, Y, dir, true, true);
      EXPECT_EQ(last, dir ? e.xSize : e.ySize);
      if (dir)
        EXPECT_LE(e.ySize, H);
      else
        EXPECT_LE(e.xSize, W);
      // The first compacted coordinate is taken against a valid packing.
      std::vector<float> x = e.xloc, y = e.yloc;
      // The first packing is computed afresh because compaction has overwritten the locations in
      // e. With dir set, the old x is paired with the new y, the combination the first step worked
      // on.
      SPeval f(h, w, false);
      f.evaluate(X, Y, true, true);
      if (dir)
        x = f.xloc;
      else
        y = f.yloc;
      ASSERT_TRUE(overlapFree(x, y, w, h)) << trial;
    }
  }
}

// An entry [a][b] means a is left of b in the horizontal matrix and below b in the vertical one,
// and the diagonal is set in both. As each pair of blocks has one relation, the two matrices are
// enough to recover both sequences.
TEST(FpSPeval, ConstraintGraphsRoundTrip) {
  SPeval e({1, 3, 2}, {2, 1, 2}, false);
  const Seq X = {0, 1, 2}, Y = {1, 0, 2};
  e.computeConstraintGraphs(X, Y);
  EXPECT_TRUE(e.TCGMatrixHoriz[1][2]);
  EXPECT_TRUE(e.TCGMatrixHoriz[0][2]);
  EXPECT_TRUE(e.TCGMatrixVert[1][0]);
  EXPECT_TRUE(e.TCGMatrixHoriz[0][0] && e.TCGMatrixVert[2][2]);
  Seq X2, Y2;
  e.computeSPFromCG(X2, Y2);
  EXPECT_EQ(X2, X);
  EXPECT_EQ(Y2, Y);
}
