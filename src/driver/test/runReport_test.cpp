#include "driver/runReport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RunReport, PercentOfIsRoundedAndZeroForARunOfNoMeasurableTime) {
  struct Case {
    double x, total, percent;
  } cases[] = {{1, 3, 33.33}, {2, 3, 66.67}, {0, 5, 0}, {0, 0, 0}, {0.5, 0, 0}};
  for (const Case& c : cases) {
    const double p = percentOf(c.x, c.total);
    EXPECT_FALSE(std::isnan(p)) << c.x << " of " << c.total;
    EXPECT_DOUBLE_EQ(p, c.percent) << c.x << " of " << c.total;
  }
}

}  // namespace
