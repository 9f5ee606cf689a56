/*
 * Checks the figures, printed form and empty-sample behaviour of the two statistics classes. Fixed
 * samples with known answers come first, then the exact text of both stream operators. The empty
 * cases capture stderr for doubles and expect process death for unsigned values. A seeded random
 * test finally compares the deviation class with a direct computation.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "Stats/trivStats.h"

namespace {

TEST(TrivialStats, Figures) {
  struct Case {
    std::vector<double> values;
    double max, min, avg, sum;
  } cases[] = {{{3}, 3, 3, 3, 3}, {{1, -2, 7, 2}, 7, -2, 2, 8}, {{-1.5, -0.5}, -0.5, -1.5, -1, -2}};
  for (const Case& c : cases) {
    TrivialStats ts(c.values);
    EXPECT_EQ(ts.getMax(), c.max);
    EXPECT_EQ(ts.getMin(), c.min);
    EXPECT_DOUBLE_EQ(ts.getAvg(), c.avg);
    EXPECT_DOUBLE_EQ(ts.getSum(), c.sum);
    EXPECT_EQ(ts.getCount(), c.values.size());
  }
  // 4000000000 is above INT_MAX, so a detour through a signed 32-bit integer would turn the
  // maximum negative.
  TrivialStats u(std::vector<unsigned>{4, 4000000000u, 2});
  EXPECT_EQ(u.getMax(), 4e9);
  EXPECT_EQ(u.getMin(), 2);
  EXPECT_DOUBLE_EQ(u.getSum(), 4000000006.0);
}

TEST(TrivialStats, Printing) {
  std::ostringstream os;
  os << TrivialStats(std::vector<unsigned>{1, 2, 4});
  // Streams print six significant digits by default, so 7/3 appears as 2.33333.
  EXPECT_EQ(os.str(), " Max: 4  Min: 1  Avg: 2.33333\n");
  std::ostringstream dev;
  // The mean is 5 and the squared distances add up to 32; 32 / 8 = 4 gives a deviation of 2, while
  // dividing by 7 would not.
  dev << TrivialStatsWithStdDev(std::vector<double>{2, 4, 4, 4, 5, 5, 7, 9});
  EXPECT_EQ(dev.str(), " Max: 9  Min: 2  Avg: 5  StdDev: 2\n");
}

TEST(TrivialStats, EmptyDoublesWarnAndUseDblMax) {
  // The constructor itself writes the warning, so capturing has to begin before the object exists.
  testing::internal::CaptureStderr();
  TrivialStats ts(std::vector<double>{});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(" Can't create TrivialStats from a zero-sized vector  (Warning in "
                     "trivStats.cpp:"),
            std::string::npos)
      << err;
  EXPECT_EQ(ts.getCount(), 0u);
  EXPECT_EQ(ts.getMax(), DBL_MAX);
  EXPECT_EQ(ts.getSum(), DBL_MAX);
  std::ostringstream os;
  os << ts;
  EXPECT_EQ(os.str(), " Max: 1.79769e+308  Min: 1.79769e+308  Avg: 1.79769e+308\n");

  testing::internal::CaptureStderr();
  TrivialStatsWithStdDev sd(std::vector<double>{});
  testing::internal::GetCapturedStderr();
  // With no values the deviation is sqrt(0.0 / 0), which is NaN and not DBL_MAX like the other
  // figures.
  EXPECT_TRUE(std::isnan(sd.getStdDev()));
}

TEST(TrivialStatsDeathTest, EmptyUnsignedIsFatal) {
  EXPECT_DEATH((void)TrivialStats(std::vector<unsigned>{}),
               " Can't create TrivialStats from a zero-sized vector\n  \\(Fatal error in "
               "trivStats.cpp");
}

TEST(TrivialStatsWithStdDev, PropertyAgainstDirectComputation) {
  std::mt19937 gen(23);
  for (int round = 0; round < 200; ++round) {
    // Sizes run from 1 to 50; a size of 0 would end the process in the unsigned constructor.
    std::vector<unsigned> v(1 + gen() % 50);
    for (unsigned& x : v) x = gen() % 1000;
    TrivialStatsWithStdDev ts(v);
    double sum = 0, mx = v[0], mn = v[0];
    for (unsigned x : v) {
      sum += x;
      mx = std::max<double>(mx, x);
      mn = std::min<double>(mn, x);
    }
    const double mean = sum / v.size();
    double sq = 0;
    for (unsigned x : v) sq += (x - mean) * (x - mean);
    ASSERT_EQ(ts.getMax(), mx);
    ASSERT_EQ(ts.getMin(), mn);
    ASSERT_NEAR(ts.getAvg(), mean, 1e-9);
    ASSERT_NEAR(ts.getStdDev(), std::sqrt(sq / v.size()), 1e-9);
  }
}

}  // namespace
