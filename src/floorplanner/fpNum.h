// Floats in the floorplanner's files: the shortest text that reads back as
// the same single-precision value.
#ifndef FLOORPLANNER_FPNUM_H
#define FLOORPLANNER_FPNUM_H

#include <charconv>
#include <ostream>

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

}  // namespace dovrelfp

#endif
