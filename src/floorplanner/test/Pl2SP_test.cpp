#include "floorplanner/Pl2SP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>

#include "floorplanner/SeqPair.h"

using namespace dovrelfp;

namespace {

using Seq = std::vector<unsigned>;

Pl2SP convert(std::vector<float> x, std::vector<float> y, std::vector<float> w,
              std::vector<float> h) {
  return Pl2SP(x, y, w, h, TCG_ALGO);
}

bool isPermutation(Seq s, std::size_t n) {
  std::sort(s.begin(), s.end());
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] != i) return false;
  return s.size() == n;
}

}  // namespace

TEST(FpPl2SP, Cases) {
  struct Case {
    const char* what;
    std::vector<float> x, y, w, h;
    Seq X, Y;
  } cases[] = {
      {"side by side", {0, 2}, {0, 0}, {2, 2}, {1, 1}, {0, 1}, {0, 1}},
      {"stacked", {0, 0}, {0, 1}, {2, 2}, {1, 1}, {1, 0}, {0, 1}},
      {"corner only, ordered by x", {2, 0}, {2, 0}, {2, 2}, {2, 2}, {1, 0}, {1, 0}},
      {"three blocks", {0, 0, 2}, {3, 0, 0}, {2, 1, 2}, {1, 3, 2}, {0, 1, 2}, {1, 0, 2}},
      // Overlap 3 in x and 1 in y: separated vertically, block 1 above.
      {"overlapping", {0, 1}, {0, 1}, {4, 4}, {2, 2}, {1, 0}, {0, 1}},
  };
  for (const Case& c : cases) {
    const Pl2SP p = convert(c.x, c.y, c.w, c.h);
    EXPECT_EQ(p._X, c.X) << c.what;
    EXPECT_EQ(p._Y, c.Y) << c.what;
  }
}

TEST(FpPl2SP, MismatchedSizesAreReportedAndStayInRange) {
  testing::internal::CaptureStdout();
  const Pl2SP p = convert({0, 2}, {0}, {2, 2}, {1, 1});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: in Pl2SP. Sizes do not match\n");
  EXPECT_EQ(p._X, Seq{0});
}

// A packing converted back never packs larger: every relation the
// conversion finds holds in the packing it came from. A packing whose blocks
// all rest on their neighbours comes back unchanged.
TEST(FpPl2SP, PackConvertPackNeverGrows) {
  std::mt19937 gen(3);
  std::srand(1);
  int same = 0;
  for (int trial = 0; trial < 1000; ++trial) {
    const std::size_t n = 1 + gen() % 12;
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
    SPeval e(h, w, false);
    e.evaluate(X, Y, true, true);
    const std::vector<float> x = e.xloc, y = e.yloc;
    const Pl2SP p = convert(x, y, w, h);
    ASSERT_TRUE(isPermutation(p._X, n));
    ASSERT_TRUE(isPermutation(p._Y, n));
    e.evaluate(p._X, p._Y, true, true);
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_LE(e.xloc[i], x[i]) << trial;
      ASSERT_LE(e.yloc[i], y[i]) << trial;
    }
    if (e.xloc == x && e.yloc == y) ++same;
  }
  EXPECT_GT(same, 300);
}

TEST(FpPl2SP, RestingPackingComesBackUnchanged) {
  // a b c in a row, d on c, e on a and b.
  const std::vector<float> x = {0, 2, 4, 4, 0}, y = {0, 0, 0, 2, 2};
  const std::vector<float> w = {2, 2, 2, 1, 4}, h = {2, 2, 2, 1, 3};
  const Pl2SP p = convert(x, y, w, h);
  SPeval e(h, w, false);
  e.evaluate(p._X, p._Y, true, true);
  EXPECT_EQ(e.xloc, x);
  EXPECT_EQ(e.yloc, y);
}

// Overlapping placements give conflicting relations; the sequences are
// still permutations of the blocks.
TEST(FpPl2SP, OverlappingPlacementsGivePermutations) {
  std::mt19937 gen(9);
  std::srand(2);
  testing::internal::CaptureStdout();
  for (int trial = 0; trial < 300; ++trial) {
    const std::size_t n = 1 + gen() % 30;
    std::vector<float> x(n), y(n), w(n), h(n);
    for (std::size_t i = 0; i < n; ++i) {
      x[i] = static_cast<float>(gen() % 20);
      y[i] = static_cast<float>(gen() % 20);
      w[i] = static_cast<float>(1 + gen() % 12);
      h[i] = static_cast<float>(1 + gen() % 12);
    }
    const Pl2SP p = convert(x, y, w, h);
    ASSERT_TRUE(isPermutation(p._X, n));
    ASSERT_TRUE(isPermutation(p._Y, n));
  }
  testing::internal::GetCapturedStdout();
}

// A tiny block on the shared lower-left corner of a wide block, beside a
// tall block that overlaps the wide one: the coincident left edges meet
// within rounding at any offset, so no relation runs in a circle.
TEST(FpPl2SP, TinyBlockOnASharedEdgeGivesNoContradiction) {
  for (const float at : {68.f, 1000.f, 5000.f}) {
    testing::internal::CaptureStdout();
    const Pl2SP p = convert({at, at + 2, at}, {0, 0, 0}, {0.001f, 16, 51}, {0.001f, 41, 19});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << at;
    ASSERT_TRUE(isPermutation(p._X, 3)) << at;
    ASSERT_TRUE(isPermutation(p._Y, 3)) << at;
    // The tiny block comes first in both: left of the other two.
    EXPECT_EQ(p._X[0], 0u) << at;
    EXPECT_EQ(p._Y[0], 0u) << at;
  }
}
