/*
 * Compares doubles with a tolerance and builds an axis-parallel box on those comparisons. Growing
 * and containment go through equalDouble, so a coordinate off by rounding neither moves a side nor
 * falls outside, while intersection and distances compare exactly. An empty box has a minimum
 * above its maximum, and every caller of isEmpty relies on that.
 */
#include "geometry/bbox.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "ZovCommon/numFormat.h"
#include "ZovCommon/zovio.h"

// Not transitive near zero: 1e-7 and 2e-7 each equal 0 but not each other, since nonzero pairs use
// the relative test.
bool equalDouble(double a, double b) {
  if (a == b) return true;
  double d = std::fabs(a - b);
  if (a == 0.0 || b == 0.0) return d < 1e-6;
  return d < 1e-6 * std::fabs(a) && d < 1e-6 * std::fabs(b);
}

bool lessThanDouble(double a, double b) { return a < b && !equalDouble(a, b); }

// With step 2, a length of 7 gives q = 3.5, so 4 covering and 3 otherwise. A quotient within 1e-6
// of zero gives 0 even when covering.
double wholeSteps(double len, double step, bool covering) {
  const double q = len / step, r = std::round(q);
  if (equalDouble(q, r)) return r;
  return covering ? std::ceil(q) : std::floor(q);
}

BBox& BBox::add(double x, double y) {
  // Minimum and maximum are tested independently because the first point added to a default box
  // must set both.
  if (x < xMin && !equalDouble(x, xMin)) xMin = x;
  if (x > xMax && !equalDouble(x, xMax)) xMax = x;
  if (y < yMin && !equalDouble(y, yMin)) yMin = y;
  if (y > yMax && !equalDouble(y, yMax)) yMax = y;
  return *this;
}

BBox& BBox::expandToInclude(const BBox& b) {
  // Without this guard, a box inverted in x alone could still stretch the y range.
  if (b.isEmpty()) return *this;
  if (b.xMin < xMin && !equalDouble(b.xMin, xMin)) xMin = b.xMin;
  if (b.yMin < yMin && !equalDouble(b.yMin, yMin)) yMin = b.yMin;
  if (b.xMax > xMax && !equalDouble(b.xMax, xMax)) xMax = b.xMax;
  if (b.yMax > yMax && !equalDouble(b.yMax, yMax)) yMax = b.yMax;
  return *this;
}

bool BBox::contains(double x, double y) const {
  return lessOrEqualDouble(xMin, x) && lessOrEqualDouble(x, xMax) && lessOrEqualDouble(yMin, y) &&
         lessOrEqualDouble(y, yMax);
}

bool BBox::contains(const BBox& b) const {
  return lessOrEqualDouble(xMin, b.xMin) && lessOrEqualDouble(b.xMax, xMax) &&
         lessOrEqualDouble(yMin, b.yMin) && lessOrEqualDouble(b.yMax, yMax);
}

BBox BBox::intersect(const BBox& b) const {
  BBox r;
  r.xMin = xMin > b.xMin ? xMin : b.xMin;
  r.yMin = yMin > b.yMin ? yMin : b.yMin;
  double xm = xMax < b.xMax ? xMax : b.xMax;
  double ym = yMax < b.yMax ? yMax : b.yMax;
  // For x ranges 0..1 and 3..4, xMin is 3 and xm is 1, so xMax is raised to 3.
  r.xMax = r.xMin > xm ? r.xMin : xm;
  r.yMax = r.yMin > ym ? r.yMin : ym;
  return r;
}

double BBox::mdistTo(const Point& p) const {
  double dx = 0.0, dy = 0.0;
  if (p.x < xMin)
    dx = xMin - p.x;
  else if (p.x > xMax)
    dx = p.x - xMax;
  if (p.y < yMin)
    dy = yMin - p.y;
  else if (p.y > yMax)
    dy = p.y - yMax;
  return dx + dy;
}

// At most one difference is positive for ranges in order; overlapping or touching ranges give 0.
static double gap(double aMin, double aMax, double bMin, double bMax) {
  if (bMin - aMax > 0) return bMin - aMax;
  if (aMin - bMax > 0) return aMin - bMax;
  return 0.0;
}

double BBox::mdistTo(const BBox& b) const {
  return gap(xMin, xMax, b.xMin, b.xMax) + gap(yMin, yMax, b.yMin, b.yMax);
}

std::ostream& operator<<(std::ostream& os, const BBox& b) {
  if (b.isEmpty()) os << "Empty BBox: ";
  os << exactNum(b.xMin) << "  " << exactNum(b.yMin) << "   " << exactNum(b.xMax) << "  "
     << exactNum(b.yMax);
  return os;
}

std::istream& operator>>(std::istream& is, BBox& b) {
  is >> my_isnumber(-1) >> b.xMin >> my_isnumber(-1) >> b.yMin >> my_isnumber(-1) >> b.xMax >>
      my_isnumber(-1) >> b.yMax;
  return is;
}
