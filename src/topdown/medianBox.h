// The Weber region of a set of net boxes.
#ifndef TOPDOWN_MEDIANBOX_H
#define TOPDOWN_MEDIANBOX_H

#include <algorithm>
#include <vector>

#include "geometry/bbox.h"

// Box of the median box ends; xs and ys hold two ends per contributing net
// (not empty). Sorts both.
inline BBox medianBox(std::vector<double>& xs, std::vector<double>& ys) {
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  const std::size_t k = xs.size() / 2;
  return BBox(xs[k - 1], ys[k - 1], xs[k], ys[k]);
}

#endif
