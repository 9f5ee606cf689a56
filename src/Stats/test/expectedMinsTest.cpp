/*
 * Checks ExpectedMins by repeating its random trials independently, and checks its limits,
 * printing and fatal reports. The replay works because the helper makes the next automatic seed
 * known, so a second generator can produce the same draws. The remaining tests use constant
 * samples or loose bounds and do not depend on the seed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "Stats/stats.h"
#include "ZovCommon/r250.h"
#include "ZovCommon/seed.h"

namespace {

// Fixes the run's seed so that the next automatic seed is known.
unsigned nextAutomaticSeed() {
  RandomRawUnsignedT<RandomKernel250> warm(UINT_MAX, Verbosity("silent"));
  warm.draw();
  return SeedHandler::getNextSeed();
}

// Replays the trials with a kernel of the seed the estimator took.
TEST(ExpectedMins, MatchesReplayedTrials) {
  std::vector<double> sample(37);
  // Gives 37 distinct, scattered values between -20 and 80, so negative minima are covered too.
  for (unsigned i = 0; i < sample.size(); ++i) sample[i] = double((i * 7919) % 101) - 20.0;
  for (unsigned oversample : {UINT_MAX, 3u}) {
    // Read just before the estimator is built, because the replay holds only if the estimator's
    // generator is the next to take this seed.
    const unsigned seed = nextAutomaticSeed();
    ExpectedMins em(sample, oversample);
    RandomKernel250 k(seed, Verbosity("silent"));
    ASSERT_EQ(k.getSeed(), seed) << "seeds.in in the test directory replaces explicit seeds";

    const unsigned n = sample.size();
    const unsigned os = oversample == UINT_MAX ? 20 : oversample;
    EXPECT_EQ(em.getOversampling(), os);
    EXPECT_EQ(em.getMaxSubsampleSize(), 7u);
    EXPECT_DOUBLE_EQ(em[1], std::accumulate(sample.begin(), sample.end(), 0.0) / n);
    for (unsigned sz = 2; sz <= n / 5; ++sz) {
      const unsigned trials = (n / sz) * os;
      double total = 0;
      for (unsigned t = 0; t < trials; ++t) {
        double best = 1e300;
        // Must use one draw per element, in the same order as compute(), or the two sequences
        // drift apart.
        for (unsigned d = 0; d < sz; ++d) best = std::min(best, sample[k.draw() % n]);
        total += best;
      }
      EXPECT_DOUBLE_EQ(em[sz], total / trials) << "k=" << sz;
    }
  }
}

TEST(ExpectedMins, TenValuesGiveTwoEntries) {
  std::vector<unsigned> sample{4, 8, 1, 9, 3, 3, 7, 2, 6, 5};
  ExpectedMins em(sample, UINT_MAX);
  EXPECT_EQ(em.getOversampling(), 10u);
  EXPECT_EQ(em.getMaxSubsampleSize(), 2u);
  EXPECT_DOUBLE_EQ(em[1], 4.8);
  // 50 trial minima of values 1..9: the mean lies between the extremes.
  EXPECT_GE(em[2], 1.0);
  // The exact expected minimum of two draws from these values is 3.36, so the sample mean of 4.8
  // leaves room for random error.
  EXPECT_LE(em[2], 4.8);
  std::ostringstream os;
  os << em;
  EXPECT_NE(os.str().find(" Expected minima for subsamples of sizes 1 through 2\n"),
            std::string::npos);
}

// The three cases are a request below the sample size, one above it, and the default of 20 cut
// down to 12 values.
TEST(ExpectedMins, OversampleIsCappedBySampleSize) {
  std::vector<double> hundred(100, 1.0);
  EXPECT_EQ(ExpectedMins(hundred, 3).getOversampling(), 3u);
  EXPECT_EQ(ExpectedMins(hundred, 500).getOversampling(), 100u);
  std::vector<double> twelve(12, 1.0);
  EXPECT_EQ(ExpectedMins(twelve, UINT_MAX).getOversampling(), 12u);
}

TEST(ExpectedMins, Printing) {
  // With a constant sample each minimum is 5 whatever is drawn, so the text is fixed; 25 values
  // reach size 5, where the line break falls.
  ExpectedMins em(std::vector<double>(25, 5.0), 2);
  std::ostringstream os;
  os << em;
  const std::string e = "5           ";  // "%-10.3g  " of 5
  EXPECT_EQ(os.str(),
            "\n Expected minima for subsamples of sizes 1 through 5\n"
            "    1: " +
                e + "    2: " + e + "    3: " + e + "    4: " + e + "\n    5: " + e + "\n");
}

using ExpectedMinsDeathTest = ::testing::Test;

TEST_F(ExpectedMinsDeathTest, Reports) {
  EXPECT_DEATH((void)ExpectedMins(std::vector<double>(9, 1.0), 2),
               " Smpl too small   \\(Fatal error in stats.cpp:[0-9]+\\)");
  EXPECT_DEATH((void)ExpectedMins(std::vector<double>(10, 1.0), 0),
               " Can not oversampl 0 times  \\(");
  EXPECT_DEATH((void)ExpectedMins(std::vector<unsigned>(10, 1), 0),
               " Can not oversample 0 times  \\(");
  // Fifteen values allow sizes 1 to 3, so 4 is the first index past the end.
  ExpectedMins em(std::vector<double>(15, 1.0), 1);
  EXPECT_DEATH((void)em[0], " Index out of range: 0  \\(Fatal");
  EXPECT_DEATH((void)em[4], " Index out of range: 4  \\(Fatal");
}

}  // namespace
