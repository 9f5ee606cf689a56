// Rectilinear Steiner trees by batched greedy triple contraction.
//
// A procedural package: all working storage lives in process-wide arrays
// that stnr1_package_init() sizes and stnr1_package_done() frees, so one
// computation runs at a time. When an array cannot be allocated, every array
// is freed and std::bad_alloc thrown; a caller's fault (a point limit
// exceeded, bad arguments) is a fatal report.
#ifndef TRINEX_TRINEX_H
#define TRINEX_TRINEX_H

#include <cstdint>

namespace trinex {

struct point {
  double x;
  double y;
};

// Order by x, then y: negative, zero or positive.
int compare_points(const point& a, const point& b);

// Restarts the package's generator.
void init_rand(std::int64_t seed);

// Makes every array large enough for n points (4n triples); arrays only grow.
void stnr1_package_init(std::int64_t n, std::int64_t flags);
// Frees every array and sets every capacity to 0.
void stnr1_package_done();

// Steiner tree of the first n points of pts. pts has room for max_n points;
// Steiner points are appended after the first n, which stay unchanged, and n
// grows by their number. parent[i] is the tree parent of point i (parent[0]
// is 0, the root) and needs room for max_n entries. rounds and phases receive
// the work done. Returns the tree length. Callers pass 999999 for the four
// limits, 0.0 for min_gain and 0 for flags.
double stnr1(std::int64_t& n, std::int64_t max_n, point* pts, std::int64_t* parent,
             std::int64_t& rounds, std::int64_t max_rounds, std::int64_t& phases,
             std::int64_t max_phases, std::int64_t max_stnr_round, std::int64_t max_stnr_phase,
             double min_gain, std::int64_t flags);

// Rectilinear minimum spanning tree of the first n points (parent[0] = 0).
// The package must be sized for n points. Returns nothing; see tree_length().
void mst2(std::int64_t n, const point* pts, std::int64_t* parent);
// Sum over i = 1 .. n-1 of the distance of point i to parent[i].
double tree_length(std::int64_t n, const point* pts, const std::int64_t* parent);

}  // namespace trinex

#endif
