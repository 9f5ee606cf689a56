// Axis-parallel box of doubles with the tolerant comparisons of the system.
#ifndef GEOMETRY_BBOX_H
#define GEOMETRY_BBOX_H

#include <cfloat>
#include <iosfwd>

#include "geometry/point.h"

// Equal when a == b; against 0 within 1e-6 absolute; otherwise within 1e-6
// relative to both values.
bool equalDouble(double a, double b);
// a < b and not equalDouble(a, b).
bool lessThanDouble(double a, double b);
// a <= b, or tolerantly equal.
inline bool lessOrEqualDouble(double a, double b) { return a <= b || equalDouble(a, b); }
inline bool greaterOrEqualDouble(double a, double b) { return a >= b || equalDouble(a, b); }
// Whole steps of `step` in `len`: a quotient within equalDouble of a whole
// number is that number (0.184 / 0.001 is 184 though it divides to
// 183.99999999999997); else the next whole number up (`covering`) or down.
double wholeSteps(double len, double step, bool covering);

struct BBox {
  double xMin = DBL_MAX;
  double yMin = DBL_MAX;
  double xMax = -DBL_MAX;
  double yMax = -DBL_MAX;

  // The empty box.
  BBox() = default;
  explicit BBox(const Point& p) : xMin(p.x), yMin(p.y), xMax(p.x), yMax(p.y) {}
  BBox(double x0, double y0, double x1, double y1) : xMin(x0), yMin(y0), xMax(x1), yMax(y1) {}

  bool isEmpty() const { return xMin > xMax || yMin > yMax; }
  void clear() { *this = BBox(); }

  // Grows to include the point; a coordinate within tolerance of a side does
  // not move it.
  BBox& add(double x, double y);
  BBox& operator+=(const Point& p) { return add(p.x, p.y); }
  // The same rule side by side; an empty argument changes nothing.
  BBox& expandToInclude(const BBox& b);

  // Tolerant containment.
  bool contains(double x, double y) const;
  bool contains(const Point& p) const { return contains(p.x, p.y); }
  bool contains(const BBox& b) const;

  // Plain intersection: disjoint boxes give a zero-width/height box at the
  // lower corner, never the empty box.
  BBox intersect(const BBox& b) const;

  // Manhattan distance from a point / gap between two boxes.
  double mdistTo(const Point& p) const;
  double mdistTo(const BBox& b) const;

  double getWidth() const { return xMax - xMin; }
  double getHeight() const { return yMax - yMin; }
  double getHalfPerim() const { return getWidth() + getHeight(); }
  double getArea() const { return getWidth() * getHeight(); }
  Point getGeomCenter() const { return Point(0.5 * (xMin + xMax), 0.5 * (yMin + yMax)); }
  Point getBottomLeft() const { return Point(xMin, yMin); }
  Point getTopRight() const { return Point(xMax, yMax); }

  // Tolerant equality of all four sides.
  bool operator==(const BBox& b) const {
    return equalDouble(xMin, b.xMin) && equalDouble(yMin, b.yMin) && equalDouble(xMax, b.xMax) &&
           equalDouble(yMax, b.yMax);
  }
  bool operator!=(const BBox& b) const { return !(*this == b); }
};

// "Empty BBox: " for an empty box, then xMin  yMin   xMax  yMax.
std::ostream& operator<<(std::ostream& os, const BBox& b);
// Four numbers: xMin yMin xMax yMax.
std::istream& operator>>(std::istream& is, BBox& b);

#endif
