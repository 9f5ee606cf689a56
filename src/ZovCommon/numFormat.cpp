/*
 * Turns doubles into the shortest text that reads back as the same value, using std::to_chars,
 * which ignores the locale. Coordinates add plain digits for whole numbers, and offsets are
 * shortened further, to what a single-precision reader can tell apart.
 */
#include "ZovCommon/numFormat.h"

#include <charconv>
#include <cmath>

void appendNum(std::string& out, double v) {
  if (v == 0.0) v = 0.0;  // no "-0"
  // The longest shortest-form double takes 24 characters, so the conversion cannot run out of
  // room.
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof(buf), v);
  out.append(buf, res.ptr);
}

std::string fmtNum(double v) {
  std::string s;
  appendNum(s, v);
  return s;
}

std::ostream& operator<<(std::ostream& os, exactNum n) {
  char buf[40];
  double v = n.v == 0.0 ? 0.0 : n.v;
  auto res = std::to_chars(buf, buf + sizeof(buf), v);
  return os.write(buf, res.ptr - buf);
}

// The negated comparison also sends NaN to fmtNum. 1e15 is written in plain digits, 1e16 as
// "1e+16".
std::string fmtCoord(double v) {
  // Below 1e16 every whole double has at most 16 digits.
  if (!(std::fabs(v) < 1e16) || v != std::floor(v)) return fmtNum(v);
  if (v == 0.0) v = 0.0;
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

std::string fmtPoint(double x, double y) { return "(" + fmtCoord(x) + ", " + fmtCoord(y) + ")"; }

std::ostream& operator<<(std::ostream& os, coordNum n) { return os << fmtCoord(n.v); }

std::string fmtFloatOffset(double v, double base) {
  if (v == 0.0 || !std::isfinite(v)) return fmtNum(v);
  const float target = static_cast<float>(v + base);
  char buf[40];
  // Tries ever more digits until the float matches: with base 0, 0.10000000149011612 already
  // passes at one digit, as "0.1".
  for (int digits = 1; digits <= 17; ++digits) {
    auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::general, digits);
    double back = 0.0;
    std::from_chars(buf, res.ptr, back);
    // The value found, in its own shortest form ("10", not "1e+01").
    if (static_cast<float>(back + base) == target) return fmtNum(back);
  }
  return fmtNum(v);
}
