// Rectilinear minimum spanning trees of point sets.
#ifndef STEINER_MST8_H
#define STEINER_MST8_H

#include <cstdint>
#include <vector>

#include "geometry/bbox.h"
#include "geometry/point.h"

// One edge of a rectilinear tree.
class GeomTreeEdge {
 public:
  Point first;
  Point second;

  GeomTreeEdge() = default;
  GeomTreeEdge(const Point& a, const Point& b) : first(a), second(b) {}

  // The box of both end points.
  BBox getBBox() const {
    BBox b(first);
    b += second;
    return b;
  }
};

// Minimum spanning tree (Manhattan distance) of points whose coordinates are
// truncated toward zero. Edges come in the order in which the tree grows,
// each from the newly connected point to the tree point it joins.
// Coordinates must lie within +-kMaxCoord after truncation.
class MST8 {
 public:
  static constexpr double kMaxCoord = 134217728.0;  // 2^27

  explicit MST8(const std::vector<Point>& pts);
  // pairs[2k], pairs[2k+1] are pre-connected at no cost; no edge is reported
  // for them. Pairs naming an index outside the points are ignored.
  MST8(const std::vector<Point>& pts, const unsigned* pairs, unsigned nPairs);

  const std::vector<GeomTreeEdge>& getEdges() const { return _edges; }
  // Sum of |dx| + |dy| over the edges, in integer arithmetic.
  std::uint64_t getLength() const { return _length; }

 private:
  void build(const std::vector<Point>& pts, const unsigned* pairs, unsigned nPairs, int extra);

  std::vector<GeomTreeEdge> _edges;
  std::uint64_t _length = 0;
};

// Length of the MST8 over the points of a placement (anything with
// getSize() and operator[] giving Point).
template <class Pl>
double getMSTCost(const Pl& pl) {
  std::vector<Point> pts(pl.getSize());
  for (unsigned i = 0; i < pts.size(); ++i) pts[i] = pl[i];
  return static_cast<double>(MST8(pts).getLength());
}

template <class Pl>
double getMSTCost(const Pl& pl, const unsigned* pairs, unsigned nPairs) {
  std::vector<Point> pts(pl.getSize());
  for (unsigned i = 0; i < pts.size(); ++i) pts[i] = pl[i];
  return static_cast<double>(MST8(pts, pairs, nPairs).getLength());
}

#endif
