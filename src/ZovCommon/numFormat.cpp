#include "ZovCommon/numFormat.h"

#include <charconv>
#include <cmath>

void appendNum(std::string& out, double v) {
  if (v == 0.0) v = 0.0;  // no "-0"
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
