// Floats in the floorplanner's files: the shortest text that reads back as
// the same single-precision value, and lengths taken exactly from the
// decimal numbers of a file.
#ifndef FLOORPLANNER_FPNUM_H
#define FLOORPLANNER_FPNUM_H

#include <charconv>
#include <ostream>
#include <string>
#include <string_view>

namespace dovrelfp {

struct fnum {
  float v;
  explicit fnum(float x) : v(x) {}
};

inline std::ostream& operator<<(std::ostream& os, fnum n) {
  char buf[32];
  const float v = n.v == 0.f ? 0.f : n.v;  // no "-0"
  auto res = std::to_chars(buf, buf + sizeof(buf), v);
  return os.write(buf, res.ptr - buf);
}

// The double that the shortest text of a float reads as: the float's value
// as the floorplanner's files state it.
double asWritten(float v);

// A decimal number as written, exactly: (-1)^neg * digits * 10^exp, with
// no leading or trailing zero digit; zero has no digits.
struct ExactDecimal {
  bool neg = false;
  std::string digits;
  long exp = 0;
};

// The number of a text that reads as a finite double (as std::from_chars
// reads it, with an optional leading '+'); false for any other text.
bool parseExactDecimal(std::string_view text, ExactDecimal& out);
// -1, 0 or 1 as a is below, equal to or above b.
int compareExact(const ExactDecimal& a, const ExactDecimal& b);
// a - b rounded once, to the nearest float; false when it is beyond the
// largest float.
bool exactDifference(const ExactDecimal& a, const ExactDecimal& b, float& out);

}  // namespace dovrelfp

#endif
