#include "ZovCommon/numFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

// Whole coordinates are written in plain digits, whatever their size; other
// values keep their shortest text.
TEST(NumFormat, CoordinatesAreWrittenWhole) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {1234567, "1234567"},
      {1e6, "1000000"},
      {100000, "100000"},
      {-2.96e5, "-296000"},
      {1e15, "1000000000000000"},
      {-0.0, "0"},
      {0.5, "0.5"},
      {1234567.25, "1234567.25"},
      {1e-7, "1e-07"},
      {1e20, "1e+20"},
      {std::numeric_limits<double>::infinity(), "inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fmtCoord(c.v), c.text) << c.text;
    std::ostringstream os;
    os << coordNum(c.v);
    EXPECT_EQ(os.str(), c.text);
  }
  EXPECT_EQ(fmtCoord(std::nan("")), fmtNum(std::nan("")));
}

}  // namespace
