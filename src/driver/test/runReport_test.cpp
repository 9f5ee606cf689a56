#include "driver/runReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <sstream>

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

// The line of a save ends in "failed" when the save says so, and also when
// an exception (memory running out) ends the save.
TEST(RunReport, SavingLineSaysHowTheSaveEnded) {
  const struct {
    const char* name;
    bool ok;
    bool thrown;
    const char* line;
  } cases[] = {
      {"written", true, false, "Saving out.def ... ok\n"},
      {"failure reported", false, false, "Saving out.def ... failed\n"},
      {"out of memory", true, true, "Saving out.def ... failed\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    try {
      Saving s(out, "out.def");
      s.ok = c.ok;
      if (c.thrown) throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
    EXPECT_EQ(out.str(), c.line) << c.name;
  }
}

// A save made while an exception ends the run is judged by its own end.
TEST(RunReport, SavingWhileAnExceptionPassesIsJudgedByItsOwnEnd) {
  std::ostringstream out;
  struct SaveOnTheWayOut {
    std::ostream& out;
    ~SaveOnTheWayOut() { Saving s(out, "out.pl"); }
  };
  try {
    SaveOnTheWayOut save{out};
    throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
  }
  EXPECT_EQ(out.str(), "Saving out.pl ... ok\n");
}

}  // namespace
