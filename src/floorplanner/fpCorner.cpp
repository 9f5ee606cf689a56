// Sliding every block of a packing towards a side or a corner.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>

#include "floorplanner/DB.h"

namespace dovrelfp {

namespace {

enum Side { kBelow, kAbove, kLeft, kRight };

// Free distance of every block towards one side: to the nearest block that
// overlaps it in the other direction, or to the packing's bounding box.
std::vector<float> freeDistances(const std::vector<float>& xs, const std::vector<float>& ys,
                                 const std::vector<Node>& blocks, Side side) {
  const std::size_t n = blocks.size();
  float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
  for (std::size_t i = 0; i < n; ++i) {
    minX = std::min(minX, xs[i]);
    minY = std::min(minY, ys[i]);
    maxX = std::max(maxX, xs[i] + blocks[i]._width);
    maxY = std::max(maxY, ys[i] + blocks[i]._height);
  }
  std::vector<float> d(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float x0 = xs[i], x1 = xs[i] + blocks[i]._width;
    const float y0 = ys[i], y1 = ys[i] + blocks[i]._height;
    // The bounding box is the first limit, so a slide never pushes a block outside the packing's
    // present extent.
    float best = side == kBelow   ? y0 - minY
                 : side == kAbove ? maxY - y1
                 : side == kLeft  ? x0 - minX
                                  : maxX - x1;
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      const float a0 = xs[j], a1 = xs[j] + blocks[j]._width;
      const float b0 = ys[j], b1 = ys[j] + blocks[j]._height;
      // Strict comparisons let blocks that merely share an edge pass each other: spans 0 to 5 and
      // 5 to 9 do not overlap.
      const bool overlapX = a0 < x1 && x0 < a1, overlapY = b0 < y1 && y0 < b1;
      if ((side == kBelow || side == kAbove) && !overlapX) continue;
      if ((side == kLeft || side == kRight) && !overlapY) continue;
      // Negative means that j does not lie on the chosen side and sets no limit. A gap of zero
      // does count, since a touching block prevents any movement.
      float gap = -1.f;
      if (side == kBelow && b1 <= y0) gap = y0 - b1;
      if (side == kAbove && b0 >= y1) gap = b0 - y1;
      if (side == kLeft && a1 <= x0) gap = x0 - a1;
      if (side == kRight && a0 >= x1) gap = a0 - x1;
      if (gap >= 0.f) best = std::min(best, gap);
    }
    d[i] = std::max(best, 0.f);
  }
  return d;
}

void slide(std::vector<float>& xs, std::vector<float>& ys, const std::vector<Node>& blocks,
           Side side) {
  // Distances are taken before anything moves, so a block stops at its neighbour's old edge. If a
  // neighbour with its top at 15 drops by 5, a block at 18 still drops only 3, to 15, and a gap of
  // 5 remains.
  const std::vector<float> d = freeDistances(xs, ys, blocks, side);
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (side == kBelow) ys[i] -= d[i];
    if (side == kAbove) ys[i] += d[i];
    if (side == kLeft) xs[i] -= d[i];
    if (side == kRight) xs[i] += d[i];
  }
}

}  // namespace

const char* DB::toString(int corner) {
  // The order must match kSteps in packToCorner; the first word of a pair names the slide done
  // first.
  static const char* const kNames[12] = {"bottom",      "top",          "left",     "right",
                                         "bottom-left", "bottom-right", "top-left", "top-right",
                                         "left-bottom", "right-bottom", "left-top", "right-top"};
  return corner >= 0 && corner < 12 ? kNames[corner] : "INVALID CORNER";
}

// Only computes positions into xs and ys; the stored placement is unchanged. An invalid corner
// returns the present positions.
void DB::packToCorner(int corner, std::vector<float>& xs, std::vector<float>& ys) const {
  const std::vector<Node>& blocks = _nodes->_nodes;
  xs = getXLocs();
  ys = getYLocs();
  static const Side kSteps[12][2] = {{kBelow, kBelow}, {kAbove, kAbove}, {kLeft, kLeft},
                                     {kRight, kRight}, {kBelow, kLeft},  {kBelow, kRight},
                                     {kAbove, kLeft},  {kAbove, kRight}, {kLeft, kBelow},
                                     {kRight, kBelow}, {kLeft, kAbove},  {kRight, kAbove}};
  if (corner < 0 || corner >= 12 || blocks.empty()) return;
  slide(xs, ys, blocks, kSteps[corner][0]);
  // The second slide measures from the result of the first, so bottom-left and left-bottom can
  // differ. The first four rows repeat their side only to fill the table, and it is not applied
  // twice.
  if (corner >= 4) slide(xs, ys, blocks, kSteps[corner][1]);
}

// Greedy descent: tries the twelve targets from the same placement, keeps the best and starts
// again from there. scaleTerms matters only for wirelength.
void DB::cornerOptimizeDesign(bool scaleTerms, bool minWL) {
  const char* what = minWL ? "HPWL" : "Area";
  auto measure = [&]() { return minWL ? evalHPWL(true, scaleTerms) : evalArea(); };
  float current = measure();
  std::cout << "Original " << what << ": " << current << std::endl;
  if (_nodes->_nodes.empty()) return;
  for (;;) {
    const std::vector<float> x0 = getXLocs(), y0 = getYLocs();
    int best = -1;
    float bestValue = current;
    std::vector<float> xs, ys;
    for (int c = 0; c < 12; ++c) {
      packToCorner(c, xs, ys);
      // The measure reads the stored placement, so a trial has to be written into the design
      // before it is evaluated.
      updatePlacement(xs, ys);
      const float v = measure();
      std::cout << toString(c) << " " << what << ": " << v << std::endl;
      if (v < bestValue) {
        bestValue = v;
        best = c;
      }
      // packToCorner starts from the stored positions, so without this the next trial would build
      // on the previous one.
      updatePlacement(x0, y0);
    }
    std::cout << "minimum " << what << ": " << bestValue;
    if (best < 0)
      std::cout << " in the original position." << std::endl;
    else
      std::cout << " at " << toString(best) << std::endl;
    // Stops unless the gain exceeds a millionth of the current value, 0.001 for 1000. A smaller
    // gain is reported but not applied, and the placement stays as restored above.
    if (best < 0 || !(current - bestValue > 1e-6f * std::fabs(current))) break;
    std::cout << "packing design towards " << toString(best) << std::endl;
    // xs and ys still hold the last corner tried, so the best one is computed again.
    packToCorner(best, xs, ys);
    updatePlacement(xs, ys);
    current = bestValue;
  }
  std::cout << "final " << what << ": " << measure() << std::endl;
}

}  // namespace dovrelfp
