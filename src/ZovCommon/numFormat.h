// Number text for files: the shortest text that reads back as the same value.
#ifndef ZOVCOMMON_NUMFORMAT_H
#define ZOVCOMMON_NUMFORMAT_H

#include <ostream>
#include <string>

// Shortest round-trip text of `v` ("12.9", "1234567.25", "1e-07", "inf").
std::string fmtNum(double v);
// Appends the same text to `out` without building a std::string.
void appendNum(std::string& out, double v);

// Shortest text t of an offset v from a base such that a reader that stores
// float(t + base) gets float(v + base): offsets of single-precision values.
std::string fmtFloatOffset(double v, double base);

// Stream manipulator: `os << exactNum(x)` writes fmtNum(x).
struct exactNum {
  double v;
  explicit exactNum(double x) : v(x) {}
};
std::ostream& operator<<(std::ostream& os, exactNum n);

// A coordinate as a file writes it: a whole number in plain digits
// ("1000000", not "1e+06"), any other value as fmtNum writes it.
std::string fmtCoord(double v);

// "(x, y)", each coordinate as fmtCoord writes it.
std::string fmtPoint(double x, double y);

// Stream manipulator: `os << coordNum(x)` writes fmtCoord(x).
struct coordNum {
  double v;
  explicit coordNum(double x) : v(x) {}
};
std::ostream& operator<<(std::ostream& os, coordNum n);

#endif
