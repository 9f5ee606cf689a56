#include <algorithm>
#include <new>

#include "Trinex/trinexInternal.h"

namespace trinex {

std::vector<point> sheared;
std::vector<idx> sorted;
std::vector<idx> aux;
std::vector<idx> nn;
idx max_arrays_size = 0;

void allocate_nn_arrays(idx n) {
  if (n <= max_arrays_size) return;
  try {
    sheared.resize(static_cast<std::size_t>(n));
    sorted.resize(static_cast<std::size_t>(n));
    aux.resize(static_cast<std::size_t>(n));
    nn.resize(static_cast<std::size_t>(8 * n));
  } catch (const std::bad_alloc&) {
    outOfMemory();
  }
  max_arrays_size = n;
}

void deallocate_nn_arrays() {
  std::vector<point>().swap(sheared);
  std::vector<idx>().swap(sorted);
  std::vector<idx>().swap(aux);
  std::vector<idx>().swap(nn);
  max_arrays_size = 0;
}

namespace {

inline const point& S(idx i) { return sheared[static_cast<std::size_t>(i)]; }
inline idx& NN(idx p, int slot) { return nn[static_cast<std::size_t>(8 * p + slot)]; }
inline double sum(idx i) { return S(i).x + S(i).y; }

// Point p takes q for its slot when the slot is empty or q is strictly
// nearer (distances within a shear are differences of x' + y').
void offer(idx p, int slot, idx q, bool northEast) {
  idx& cur = NN(p, slot);
  if (cur < 0) {
    cur = q;
    return;
  }
  const bool nearer = northEast ? sum(q) < sum(cur) : sum(q) > sum(cur);
  if (nearer) cur = q;
}

// sorted[lo, hi) is ordered by x', then y'. On return it is ordered by
// descending y' (left half first on equal y').
void ne_sw_nearest_neighbors(idx lo, idx hi, int k) {
  if (hi - lo == 1) {
    const idx p = sorted[static_cast<std::size_t>(lo)];
    NN(p, k) = -1;
    NN(p, k + 4) = -1;
    return;
  }
  const idx m = (lo + hi) / 2;
  ne_sw_nearest_neighbors(lo, m, k);
  ne_sw_nearest_neighbors(m, hi, k);

  // North-east of the left points: descending y', left first on ties so
  // that only strictly higher right points count.
  {
    idx i = lo, j = m, best = -1;
    while (i < m) {
      const idx l = sorted[static_cast<std::size_t>(i)];
      if (j < hi && S(sorted[static_cast<std::size_t>(j)]).y > S(l).y) {
        const idx r = sorted[static_cast<std::size_t>(j++)];
        if (best < 0 || sum(r) < sum(best)) best = r;
        continue;
      }
      if (best >= 0) offer(l, k, best, true);
      ++i;
    }
  }
  // South-west of the right points: ascending y', right first on ties.
  {
    idx i = m - 1, j = hi - 1, best = -1;
    while (j >= m) {
      const idx r = sorted[static_cast<std::size_t>(j)];
      if (i >= lo && S(sorted[static_cast<std::size_t>(i)]).y < S(r).y) {
        const idx l = sorted[static_cast<std::size_t>(i--)];
        if (best < 0 || sum(l) > sum(best)) best = l;
        continue;
      }
      if (best >= 0) offer(r, k + 4, best, false);
      --j;
    }
  }
  // Merge into descending y'.
  idx i = lo, j = m, o = lo;
  while (i < m || j < hi) {
    bool takeLeft;
    if (i >= m)
      takeLeft = false;
    else if (j >= hi)
      takeLeft = true;
    else
      takeLeft =
          S(sorted[static_cast<std::size_t>(i)]).y >= S(sorted[static_cast<std::size_t>(j)]).y;
    aux[static_cast<std::size_t>(o++)] =
        takeLeft ? sorted[static_cast<std::size_t>(i++)] : sorted[static_cast<std::size_t>(j++)];
  }
  std::copy(aux.begin() + lo, aux.begin() + hi, sorted.begin() + lo);
}

point shear(const point& p, int k) {
  switch (k) {
    case 0:
      return {p.x - p.y, 2 * p.y};
    case 1:
      return {2 * p.x, p.y - p.x};
    case 2:
      return {p.x + p.y, -2 * p.x};
    default:
      return {2 * p.y, -p.x - p.y};
  }
}

}  // namespace

void dq_nearest_neighbors(idx n, const point* pts) {
  allocate_nn_arrays(n);
  for (idx i = 0; i < 8 * n; ++i) nn[static_cast<std::size_t>(i)] = -1;
  if (n < 1) return;
  for (int k = 0; k < 4; ++k) {
    for (idx i = 0; i < n; ++i) {
      sheared[static_cast<std::size_t>(i)] = shear(pts[i], k);
      sorted[static_cast<std::size_t>(i)] = i;
    }
    shuffle(sorted.data(), n);
    std::sort(sorted.begin(), sorted.begin() + n, [](idx a, idx b) {
      if (S(a).x != S(b).x) return S(a).x < S(b).x;
      if (S(a).y != S(b).y) return S(a).y < S(b).y;
      return a < b;
    });
    ne_sw_nearest_neighbors(0, n, k);
  }
}

}  // namespace trinex
