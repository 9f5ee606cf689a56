/*
 * Stream text for points: the number check runs before each extraction, and the width is set again
 * for each field.
 */
#include "geometry/point.h"

#include <iomanip>
#include <istream>
#include <ostream>

#include "ZovCommon/numFormat.h"
#include "ZovCommon/zovio.h"

std::istream& operator>>(std::istream& is, Point& p) {
  is >> my_isnumber(-1) >> p.x >> my_isnumber(-1) >> p.y;
  return is;
}

std::ostream& operator<<(std::ostream& os, const Point& p) {
  os << std::setw(12) << fmtNum(p.x) << " " << std::setw(12) << fmtNum(p.y);
  return os;
}
