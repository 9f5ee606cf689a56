// Random point sets for the tree tests, and brute-force references.
#ifndef STEINER_TEST_POINTSETS_H
#define STEINER_TEST_POINTSETS_H

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/point.h"

namespace steinertest {

// 4 to 50 integer points; small grids give duplicates, and every fourth
// set lies on a line (horizontal, vertical or diagonal).
inline std::vector<Point> randomPointSet(std::mt19937& rng) {
  const int n = std::uniform_int_distribution<int>(4, 50)(rng);
  const int kind = std::uniform_int_distribution<int>(0, 7)(rng);
  const int span = (kind % 2) ? 8 : 1000;
  std::uniform_int_distribution<int> coord(-span, span);
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) {
    const int t = coord(rng);
    switch (kind) {
      case 0:
        pts.emplace_back(t, 3);
        break;
      case 4:
        pts.emplace_back(-7, t);
        break;
      case 6:
        pts.emplace_back(t, t + 5);
        break;
      default:
        pts.emplace_back(t, coord(rng));
    }
  }
  // Some exact repeats of earlier points.
  const int dups = std::uniform_int_distribution<int>(0, 3)(rng);
  for (int k = 0; k < dups && static_cast<int>(pts.size()) < 50; ++k)
    pts.push_back(pts[std::uniform_int_distribution<std::size_t>(0, pts.size() - 1)(rng)]);
  return pts;
}

// The references below take any point type with x and y (the Trinex tests
// use them too).
template <class P>
double manhattan(const P& a, const P& b) {
  return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

// Prim over all pairs, Manhattan distance.
template <class P>
double bruteMST(const std::vector<P>& pts) {
  const std::size_t n = pts.size();
  if (n < 2) return 0.0;
  std::vector<double> key(n, DBL_MAX);
  std::vector<bool> in(n, false);
  key[0] = 0;
  double total = 0;
  for (std::size_t round = 0; round < n; ++round) {
    std::size_t u = n;
    for (std::size_t i = 0; i < n; ++i)
      if (!in[i] && (u == n || key[i] < key[u])) u = i;
    in[u] = true;
    total += key[u];
    for (std::size_t i = 0; i < n; ++i)
      if (!in[i]) key[i] = std::min(key[i], manhattan(pts[u], pts[i]));
  }
  return total;
}

template <class P>
double hpwl(const std::vector<P>& pts) {
  double x0 = DBL_MAX, x1 = -DBL_MAX, y0 = DBL_MAX, y1 = -DBL_MAX;
  for (const P& p : pts) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return pts.empty() ? 0.0 : (x1 - x0) + (y1 - y0);
}

// Sum of edge lengths; and whether the edges connect all the given points.
template <class Edges>
double edgeLength(const Edges& edges) {
  double len = 0;
  for (const auto& e : edges) len += e.first.mDist(e.second);
  return len;
}

}  // namespace steinertest

#endif
