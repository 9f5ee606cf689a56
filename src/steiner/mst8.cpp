/*
 * Feeds a point list through the process-wide package and copies out the resulting edges and their
 * integer length. Both constructors end in build(), which checks the coordinates, loads each point
 * under its vector index as handle, applies the pairs and runs mst(). The results must be copied
 * before mst_package_done(), which discards the arcs.
 */
#include "steiner/mst8.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "ZovCommon/zovassert.h"
#include "steiner/mstPackage.h"

MST8::MST8(const std::vector<Point>& pts) { build(pts, nullptr, 0, 5); }

MST8::MST8(const std::vector<Point>& pts, const unsigned* pairs, unsigned nPairs) {
  zovfatal(pairs != nullptr || nPairs == 0, "Can't get MST cost: equiv. pairs array corrupted");
  build(pts, pairs, nPairs, 10);
}

void MST8::build(const std::vector<Point>& pts, const unsigned* pairs, unsigned nPairs, int extra) {
  const std::size_t n = pts.size();
  zovfatal(n <= static_cast<std::size_t>(INT32_MAX - extra), "MST8: too many points (" << n << ")");
  // The package works on 32-bit integers; within this range its searches
  // never reach the clamped border of the coordinate space.
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p = pts[i];
    zovfatal(std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(std::trunc(p.x)) <= kMaxCoord &&
                 std::fabs(std::trunc(p.y)) <= kMaxCoord,
             "MST8: point " << i << " (" << p.x << ", " << p.y
                            << ") lies outside the coordinate range +-" << kMaxCoord);
  }
  // Answered without touching the package. The edge runs from point 1 to point 0 because Prim's
  // tree also starts at index 0: (0, 0) and (3, -4) give one edge of length 7.
  if (n == 2 && nPairs == 0) {
    // The second point joins the first, unless both truncate to one location.
    const int x0 = static_cast<int>(pts[0].x), y0 = static_cast<int>(pts[0].y);
    const int x1 = static_cast<int>(pts[1].x), y1 = static_cast<int>(pts[1].y);
    if (x0 == x1 && y0 == y1) return;
    _edges.emplace_back(Point(x1, y1), Point(x0, y0));
    _length = static_cast<std::uint64_t>(std::abs(x1 - x0)) +
              static_cast<std::uint64_t>(std::abs(y1 - y0));
    return;
  }
  mst_package_init(static_cast<int>(n) + extra);
  start_net();
  for (std::size_t i = 0; i < n; ++i)
    add_new_point(static_cast<int>(pts[i].x), static_cast<int>(pts[i].y),
                  static_cast<std::intptr_t>(i));
  end_net();
  // Pairs can be applied only after end_net(), since make_equiv() finds handles by binary search
  // in the sorted list.
  for (unsigned k = 0; k < nPairs; ++k)
    make_equiv(static_cast<std::intptr_t>(pairs[2 * k]),
               static_cast<std::intptr_t>(pairs[2 * k + 1]));
  mst();
  _edges.reserve(static_cast<std::size_t>(_MST_Nsoln));
  for (int i = 0; i < _MST_Nsoln; ++i) {
    int x1, y1, x2, y2;
    std::intptr_t h1, h2;
    // An equivalence arc is dropped here, so it adds neither an edge nor length.
    if (!mst_arc(i, &x1, &y1, &h1, &x2, &y2, &h2)) continue;
    _edges.emplace_back(Point(x1, y1), Point(x2, y2));
    _length += static_cast<std::uint64_t>(std::abs(x1 - x2)) +
               static_cast<std::uint64_t>(std::abs(y1 - y2));
  }
  mst_package_done();
}
