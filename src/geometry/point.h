// A pair of double coordinates in layout units.
#ifndef GEOMETRY_POINT_H
#define GEOMETRY_POINT_H

#include <cmath>
#include <iosfwd>

struct Point {
  double x = 0.0;
  double y = 0.0;

  Point() = default;
  Point(double xx, double yy) : x(xx), y(yy) {}

  Point& operator+=(const Point& p) {
    x += p.x;
    y += p.y;
    return *this;
  }
  Point& operator-=(const Point& p) {
    x -= p.x;
    y -= p.y;
    return *this;
  }
  Point& operator*=(double s) {
    x *= s;
    y *= s;
    return *this;
  }
  Point& operator/=(double s) {
    x /= s;
    y /= s;
    return *this;
  }
  friend Point operator+(Point a, const Point& b) { return a += b; }
  friend Point operator-(Point a, const Point& b) { return a -= b; }
  friend Point operator*(Point a, double s) { return a *= s; }
  friend Point operator*(double s, Point a) { return a *= s; }
  friend Point operator/(Point a, double s) { return a /= s; }
  // Exact comparison.
  friend bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
  friend bool operator!=(const Point& a, const Point& b) { return !(a == b); }

  // Manhattan and Euclidean distances.
  double mDist(const Point& p) const { return std::fabs(x - p.x) + std::fabs(y - p.y); }
  double eDist(const Point& p) const { return std::hypot(x - p.x, y - p.y); }
};

// Two numbers, x then y, each checked to start like a number.
std::istream& operator>>(std::istream& is, Point& p);
// x and y each in a field of width 12, one blank between, no line end.
std::ostream& operator<<(std::ostream& os, const Point& p);

#endif
