// Placements: one point per node, indexed by node number, optionally with
// one orientation per node.
#ifndef PLACEMENT_PLACEMENT_H
#define PLACEMENT_PLACEMENT_H

#include <iosfwd>
#include <vector>

#include "Placement/orient.h"
#include "geometry/bbox.h"
#include "geometry/point.h"

class Mapping;
class Permutation;

class Placement {
 public:
  enum Examples { RandomPoints = 0, PadRingAndGrid = 1, RegularGrid = 2 };

  Placement() = default;
  // n points for the caller to set.
  explicit Placement(unsigned n) : _points(n) {}
  // n copies of p; n = 0 is fatal.
  Placement(unsigned n, Point p);
  // Point i is src's point m[i].
  Placement(const Mapping& m, const Placement& src);
  // Reads the point-list format ("Total points : n" then n points).
  explicit Placement(std::istream& is);
  // Generated example in `box`.
  Placement(Examples kind, unsigned n, BBox box);
  explicit Placement(const std::vector<Point>& pts) : _points(pts) {}

  Placement(const Placement&) = default;
  Placement(Placement&&) = default;
  Placement& operator=(const Placement& o) {
    if (this != &o) _points = o._points;
    return *this;
  }
  Placement& operator=(Placement&&) = default;
  virtual ~Placement() = default;

  // new[p[i]] = old[i].
  virtual void reorder(const Permutation& p);
  // new[i] = old[p[i]].
  virtual void reorderBack(const Permutation& p);

  unsigned size() const { return static_cast<unsigned>(_points.size()); }
  unsigned getSize() const { return size(); }
  bool empty() const { return _points.empty(); }
  Point& operator[](unsigned i) { return _points[i]; }
  const Point& operator[](unsigned i) const { return _points[i]; }
  const std::vector<Point>& points() const { return _points; }
  std::vector<Point>& points() { return _points; }
  const Point* begin() const { return _points.data(); }
  const Point* end() const { return _points.data() + _points.size(); }

  Point getCenterOfGravity() const;
  // Sum of w[i] * point i divided by the number of points.
  Point getCenterOfGravity(const double* w) const;
  // Signed shoelace area of the closed polygon of the points.
  double getPolygonArea() const;
  // Even-odd rule over the polygon of the points.
  bool isInsidePolygon(Point q) const;
  BBox getBBox() const;
  void flipXY();

 protected:
  std::vector<Point> _points;
};

// Largest Manhattan distance between corresponding points.
double operator-(const Placement& a, const Placement& b);
// Point-list format.
std::ostream& operator<<(std::ostream& os, const Placement& p);

class PlacementWOrient : public Placement {
 public:
  PlacementWOrient() = default;
  // n points to be set, orientations N.
  explicit PlacementWOrient(unsigned n) : Placement(n), _orients(n) {}
  // n copies of p with orientation o; n = 0 is fatal.
  PlacementWOrient(unsigned n, Point p, Orient o);
  explicit PlacementWOrient(const std::vector<Point>& pts);
  PlacementWOrient(const std::vector<Point>& pts, const std::vector<Orient>& ors);
  // The placement's points and the first size() orientations.
  PlacementWOrient(const Placement& pl, const std::vector<Orient>& ors);
  PlacementWOrient(const Mapping& m, const PlacementWOrient& src);
  // Reads a named-node placement file of nTerms terminals (p1..) and nCore
  // cells (a0..).
  PlacementWOrient(const char* fileName, unsigned nTerms, unsigned nCore);

  PlacementWOrient(const PlacementWOrient&) = default;
  PlacementWOrient(PlacementWOrient&&) = default;
  PlacementWOrient& operator=(const PlacementWOrient& o) {
    if (this != &o) {
      _points = o._points;
      _orients = o._orients;
    }
    return *this;
  }
  PlacementWOrient& operator=(PlacementWOrient&&) = default;
  ~PlacementWOrient() override = default;

  void reorder(const Permutation& p) override;
  void reorderBack(const Permutation& p) override;

  Orient& getOrient(unsigned i) { return _orients[i]; }
  const Orient& getOrient(unsigned i) const { return _orients[i]; }
  void setOrient(unsigned i, Orient o) { _orients[i] = o; }
  const std::vector<Orient>& getOrients() const { return _orients; }
  std::vector<Orient>& getOrients() { return _orients; }

  // Named-node placement file ("VESK pl 1.0").
  void save(const char* fileName, unsigned nTerms) const;
  void save(std::ostream& os, unsigned nTerms) const;

 protected:
  std::vector<Orient> _orients;
};

#endif
