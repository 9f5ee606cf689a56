/*
 * Builds a minimum spanning tree by growing it from point 0, taking the nearest unreached point
 * from the heap each time. Candidate edges come from the eight octant neighbours of each point
 * plus zero-length links between points at one location. The tree is returned as parent links with
 * point 0 as its own parent. The arrays here grow on demand and keep their size between calls.
 */
#include <algorithm>
#include <new>

#include "Trinex/trinexInternal.h"

namespace trinex {

// Sized here but filled by reduced_mst2(), which counts tree edges per point in it.
std::vector<idx> degree;
idx max_n_points = 0;

namespace {
// Points at one location, linked in rings: dupNext[i] is the next one.
std::vector<idx> dupNext;
std::vector<idx> byLocation;

// The octant neighbours never pair two points at one location, so such
// points are tied together here at no cost.
void linkDuplicates(idx n, const point* pts) {
  for (idx i = 0; i < n; ++i) {
    dupNext[static_cast<std::size_t>(i)] = i;
    byLocation[static_cast<std::size_t>(i)] = i;
  }
  std::sort(byLocation.begin(), byLocation.begin() + n, [pts](idx a, idx b) {
    const int c = compare_points(pts[a], pts[b]);
    return c < 0 || (c == 0 && a < b);
  });
  // Each run [k, e) of equal points becomes a ring: points 2, 5 and 9 at one place link 2 to 5, 5
  // to 9 and 9 back to 2. A point alone links to itself, which ends the walk in mst2() at once.
  idx k = 0;
  while (k < n) {
    idx e = k + 1;
    while (e < n && compare_points(pts[byLocation[static_cast<std::size_t>(k)]],
                                   pts[byLocation[static_cast<std::size_t>(e)]]) == 0)
      ++e;
    for (idx m = k; m < e; ++m)
      dupNext[static_cast<std::size_t>(byLocation[static_cast<std::size_t>(m)])] =
          byLocation[static_cast<std::size_t>(m + 1 < e ? m + 1 : k)];
    k = e;
  }
}
}  // namespace

void mst2_package_init(idx n) {
  if (n <= max_n_points) return;
  try {
    degree.resize(static_cast<std::size_t>(n));
    dupNext.resize(static_cast<std::size_t>(n));
    byLocation.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    outOfMemory();
  }
  // Raised after all three arrays have grown, so it never promises more than they hold.
  max_n_points = n;
}

void mst2_package_done() {
  std::vector<idx>().swap(degree);
  std::vector<idx>().swap(dupNext);
  std::vector<idx>().swap(byLocation);
  max_n_points = 0;
}

double tree_length(std::int64_t n, const point* pts, const std::int64_t* parent) {
  double len = 0.0;
  // Starts at 1 because the root's link to itself is not an edge.
  for (idx i = 1; i < n; ++i) len += dist(pts[i], pts[parent[i]]);
  return len;
}

// parent needs room for n entries. Every pass of the loop removes one point from the heap, so n
// passes reach all points.
void mst2(std::int64_t n, const point* pts, std::int64_t* parent) {
  if (n <= 0) return;
  mst2_package_init(n);
  dq_nearest_neighbors(n, pts);
  linkDuplicates(n, pts);
  heap_init(n);
  heap_insert(0, 0.0);
  parent[0] = 0;
  for (idx i = 0; i < n; ++i) {
    if (_heap_size == 0) {
      // Not expected once duplicates are linked; should the neighbour graph
      // still leave a point out, join the first unreached point to its
      // nearest reached one and go on.
      idx q = 0;
      while (_heap[static_cast<std::size_t>(q)].pos == -1) ++q;
      idx best = -1;
      double bestD = 0.0;
      // Point 0 leaves the heap in the first pass, so at least one reached point exists here and
      // best ends up valid.
      for (idx j = 0; j < n; ++j) {
        if (_heap[static_cast<std::size_t>(j)].pos != -1) continue;
        const double d = dist(pts[q], pts[j]);
        if (best < 0 || d < bestD) {
          best = j;
          bestD = d;
        }
      }
      heap_insert(q, bestD);
      parent[q] = best;
    }
    const idx e = heap_delete_min();
    for (idx j = dupNext[static_cast<std::size_t>(e)]; j != e;
         j = dupNext[static_cast<std::size_t>(j)]) {
      heap_rec& hj = _heap[static_cast<std::size_t>(j)];
      if (hj.pos == -1) continue;
      if (hj.pos > 0) {
        // A key of 0 cannot be improved, so such a point keeps the parent it has.
        if (hj.key > 0) {
          heap_decrease_key(j, 0.0);
          parent[j] = e;
        }
      } else {
        heap_insert(j, 0.0);
        parent[j] = e;
      }
    }
    for (int k = 0; k < 8; ++k) {
      const idx j = nn[static_cast<std::size_t>(8 * e + k)];
      if (j < 0) continue;
      heap_rec& hj = _heap[static_cast<std::size_t>(j)];
      if (hj.pos == -1) continue;
      const double d = dist(pts[e], pts[j]);
      if (hj.pos > 0) {
        // The strict comparison keeps the earlier parent when two edges are equally long.
        if (d < hj.key) {
          heap_decrease_key(j, d);
          parent[j] = e;
        }
      } else {
        heap_insert(j, d);
        parent[j] = e;
      }
    }
  }
}

}  // namespace trinex
