/*
 * Tests the smaller statistics helpers: key counts, weighted random choice, correlation, gcd,
 * factorial and path conversion. Fixed tables give the known results, while the random tests
 * compare with a simple reference such as std::map, std::gcd or a linear scan. The std::mt19937
 * generators have constant seeds, so their input repeats from run to run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Stats/stats.h"
#include "ZovCommon/r250.h"

namespace {

// ------------------------------------------------------------------ KeyCounter

TEST(KeyCounter, CountsAndPrintsSortedByKey) {
  KeyCounter kc;
  EXPECT_EQ(kc.addKey(3), 1u);
  EXPECT_EQ(kc.addKey(1), 1u);
  EXPECT_EQ(kc.addKey(3), 2u);
  EXPECT_EQ(kc[3], 2u);
  // A key that was not added reads as 0.
  EXPECT_EQ(kc[7], 0u);
  std::ostringstream os;
  os << kc;
  EXPECT_EQ(os.str(), "     1: 1         3: 2     \n");
}

TEST(KeyCounter, KeysAboveTheLimitAreIgnored) {
  KeyCounter kc(10);
  // The limit itself is still counted; 11 is the first key ignored.
  EXPECT_EQ(kc.addKey(10), 1u);
  EXPECT_EQ(kc.addKey(11), 0u);
  EXPECT_EQ(kc[11], 0u);
  EXPECT_EQ(kc.getNumKeys(), 1u);
}

TEST(KeyCounter, EmptyAndLinesOfFive) {
  std::ostringstream empty;
  empty << KeyCounter();
  EXPECT_EQ(empty.str(), "\n");

  KeyCounter kc;
  // Six keys are one more than a line holds, so the last one starts a second line.
  for (unsigned k = 0; k < 6; ++k) kc.addKey(k * 10);
  std::ostringstream os;
  os << kc;
  EXPECT_EQ(os.str(),
            "     0: 1        10: 1        20: 1        30: 1        40: 1     \n"
            "    50: 1     \n");
}

TEST(KeyCounter, PropertyAgainstStdMap) {
  std::mt19937 gen(11);
  KeyCounter kc(500);
  std::map<unsigned, unsigned> ref;
  for (int i = 0; i < 5000; ++i) {
    // Keys run from 0 to 699 against a limit of 500, so both counted and ignored keys occur.
    const unsigned key = gen() % 700;
    const unsigned got = kc.addKey(key);
    if (key <= 500)
      ASSERT_EQ(got, ++ref[key]);
    else
      ASSERT_EQ(got, 0u);
  }
  for (unsigned key = 0; key < 700; ++key) ASSERT_EQ(kc[key], ref.count(key) ? ref[key] : 0u);
}

// ------------------------------------------------------- BiasedRandomSelection

TEST(BiasedRandomSelection, RunningSumsRoundToNearestEven) {
  RandomRawUnsignedT<RandomKernel250> rng(UINT_MAX, Verbosity("silent"));
  struct Case {
    std::vector<double> chances;
    std::vector<unsigned> sums;
  } cases[] = {{{0.4, 0.4}, {0, 0}},         {{0.5, 1.0}, {0, 1}},
               {{1.5, 1.0}, {2, 3}},         {{2.5, 0.5}, {2, 2}},  // 2 + 0.5 rounds to even
               {{0.6, 0.6, 0.6}, {1, 2, 3}}, {{}, {}}};
  // Only the stored sums are compared, so nothing is drawn here. In the first case 0.4 rounds to 0
  // and the second chance starts again from 0, leaving a total of 0.
  for (const Case& c : cases)
    EXPECT_EQ(BiasedRandomSelection(c.chances, rng).getRunningSums(), c.sums);
  EXPECT_EQ(BiasedRandomSelection(std::vector<unsigned>{0, 5, 0, 2}, rng).getRunningSums(),
            (std::vector<unsigned>{0, 5, 5, 7}));
}

TEST(BiasedRandomSelection, ZeroChancesNeverComeUp) {
  RandomRawUnsignedT<RandomKernel250> rng(UINT_MAX, Verbosity("silent"));
  // The sums are 0, 5, 5, so each x from 0 to 4 falls to index 1.
  BiasedRandomSelection die(std::vector<unsigned>{0, 5, 0}, rng);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(static_cast<unsigned>(die), 1u);
  // A single entry with a positive chance gives index 0 without a search.
  BiasedRandomSelection single(std::vector<double>{3.0}, rng);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(static_cast<unsigned>(single), 0u);
}

// Draws against a linear scan over a twin generator with the same seed.
TEST(BiasedRandomSelection, MatchesLinearScanOfTwinGenerator) {
  // Equal seeds keep both generators in step as long as each selection takes exactly one draw.
  RandomRawUnsignedT<RandomKernel250> a(4242, Verbosity("silent")), b(4242, Verbosity("silent"));
  std::vector<unsigned> chances{3, 0, 10, 1, 7, 0, 2};
  BiasedRandomSelection die(chances, a);
  std::vector<unsigned> sums(chances.size());
  std::partial_sum(chances.begin(), chances.end(), sums.begin());
  std::vector<unsigned> hits(chances.size(), 0);
  // The chances add up to 23, so 46000 draws make 2000 expected hits per unit of chance, for
  // example 6000 for index 0.
  const int draws = 46000;
  for (int i = 0; i < draws; ++i) {
    const unsigned got = die;
    const unsigned x = b.draw() % sums.back();
    // The first sum above x is the expected index; x is below the last sum, so the scan ends
    // inside the vector.
    unsigned expect = 0;
    while (!(x < sums[expect])) ++expect;
    ASSERT_EQ(got, expect);
    ++hits[got];
  }
  for (unsigned i = 0; i < chances.size(); ++i)
    EXPECT_NEAR(double(hits[i]) / draws, double(chances[i]) / 23, 0.01) << i;
}

using BiasedRandomSelectionDeathTest = ::testing::Test;

TEST_F(BiasedRandomSelectionDeathTest, Reports) {
  RandomRawUnsignedT<RandomKernel250> rng(UINT_MAX, Verbosity("silent"));
  // Both chances round away, yet construction succeeds; the zero total is reported only when a
  // number is drawn. The same holds for the empty vector below.
  BiasedRandomSelection vanished(std::vector<double>{0.4, 0.4}, rng);
  EXPECT_DEATH((void)static_cast<unsigned>(vanished),
               " Total chances 0  \\(Fatal error in stats.cpp");
  BiasedRandomSelection empty(std::vector<unsigned>{}, rng);
  EXPECT_DEATH((void)static_cast<unsigned>(empty), " Empty sum. chances   \\(Fatal");
  // Negative and non-finite chances, in contrast, are refused by the constructor.
  EXPECT_DEATH(BiasedRandomSelection(std::vector<double>{1.0, -2.0}, rng),
               "chance is not a finite non-negative number: -2");
  EXPECT_DEATH(BiasedRandomSelection(std::vector<double>{NAN}, rng),
               "chance is not a finite non-negative number");
}

// ----------------------------------------------------------------- Correlation

TEST(Correlation, KnownValues) {
  // The second series is 2x + 1 in the first case and -x in the second, giving 1 and -1. In the
  // last case the deviation products add up to 3 and both square sums to 5, so the result is 3 /
  // 5.
  struct Case {
    std::vector<double> x, y;
    double expected;
  } cases[] = {{{1, 2, 3, 4, 5}, {3, 5, 7, 9, 11}, 1.0},
               {{1, 2, 3}, {-1, -2, -3}, -1.0},
               {{1, 2, 3}, {1, 3, 2}, 0.5},
               {{1, 2, 3, 4}, {2, 1, 4, 3}, 0.6}};
  for (const Case& c : cases) EXPECT_NEAR(Correlation(c.x, c.y), c.expected, 1e-12);
  EXPECT_NEAR(Correlation(std::vector<unsigned>{1, 2, 3}, std::vector<unsigned>{1, 3, 2}), 0.5,
              1e-12);
}

TEST(Correlation, DegenerateInputIsNotANumber) {
  EXPECT_TRUE(std::isnan(Correlation(std::vector<double>{}, std::vector<double>{})));
  // A constant series has no deviation, so the quotient is 0 / 0.
  EXPECT_TRUE(std::isnan(Correlation(std::vector<double>{2, 2, 2}, std::vector<double>{1, 2, 3})));
}

TEST(CorrelationDeathTest, SizeMismatch) {
  EXPECT_DEATH((void)Correlation(std::vector<double>{1, 2}, std::vector<double>{1}),
               " Attempted to compute correlation of vectors of different sizes \n"
               "  \\(Fatal error in stats.cpp");
  // The unsigned constructor has its own size check, so it is tested separately.
  EXPECT_DEATH((void)Correlation(std::vector<unsigned>{1}, std::vector<unsigned>{}),
               " Attempted to compute correlation of vectors of different sizes");
}

// ---------------------------------------------------------- Numbers and paths

TEST(ZovGcd, Pairs) {
  // Covers zero on either side, both argument orders, numbers without a common factor, and the top
  // bit of a 32-bit value.
  const unsigned cases[][3] = {{0, 0, 0},
                               {0, 7, 7},
                               {7, 0, 7},
                               {12, 18, 6},
                               {18, 12, 6},
                               {17, 5, 1},
                               {1u << 31, 1u << 20, 1u << 20}};
  for (const auto& c : cases) EXPECT_EQ(zovGcd(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(ZovGcd, VectorsAgainstStdGcd) {
  EXPECT_EQ(zovGcd(std::vector<unsigned>{12, 18, 8}), 2u);
  EXPECT_EQ(zovGcd(std::vector<unsigned>{9}), 9u);
  // The first pair gives 0, which then leaves 4 unchanged in the next round.
  EXPECT_EQ(zovGcd(std::vector<unsigned>{0, 0, 4}), 4u);
  std::mt19937 gen(17);
  for (int round = 0; round < 500; ++round) {
    const unsigned factor = 1 + gen() % 12;
    // Lengths from 1 to 9 cover both the paired values and the odd one carried over. The shared
    // factor makes results above 1 common, and some values are zero.
    std::vector<unsigned> v(1 + gen() % 9);
    for (unsigned& x : v) x = factor * (gen() % 50);
    unsigned ref = 0;
    // Starting from 0 is neutral, since the gcd of 0 and x is x.
    for (unsigned x : v) ref = std::gcd(ref, x);
    ASSERT_EQ(zovGcd(v), ref);
  }
}

TEST(ZovGcdDeathTest, EmptyVector) {
  EXPECT_DEATH((void)zovGcd(std::vector<unsigned>{}), "Vector of size 0 passed to zovGcd");
}

TEST(ZovFactorial, Values) {
  // 12 is the largest argument whose factorial fits in 32 bits; for 13 the wrapped value is
  // expected.
  const unsigned cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {5, 120}, {12, 479001600}, {13, 1932053504}};
  for (const auto& c : cases) EXPECT_EQ(zovFactorial(c[0]), c[1]) << c[0];
}

TEST(PathDelims, ConvertInPlace) {
  // A char array, unlike a string literal, may be changed in place.
  char unixPath[] = "a\\b\\c";
  EXPECT_EQ(convertPathDelimsToUnix(unixPath), unixPath);
  EXPECT_STREQ(unixPath, "a/b/c");
  // Starts with both kinds of delimiter, so one already in the wanted form must survive.
  char winPath[] = "/x/y\\z";
  EXPECT_EQ(convertPathDelimsToWindows(winPath), winPath);
  EXPECT_STREQ(winPath, "\\x\\y\\z");
  EXPECT_EQ(convertPathDelimsToUnix(nullptr), nullptr);
  EXPECT_EQ(convertPathDelimsToWindows(nullptr), nullptr);
}

}  // namespace
