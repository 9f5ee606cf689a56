// Start locations of a layer from the quadratic solver, inside each bin.
#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>

#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/quadratic.h"

namespace {

// v moved into [lo, hi): at least lo, and below hi by more than the
// tolerance of lessThanDouble.
double keepInside(double v, double lo, double hi) {
  if (v < lo) return lo;
  if (lessThanDouble(v, hi)) return v;
  double below = hi - 2e-6 * std::max(1.0, std::fabs(hi));
  while (!lessThanDouble(below, hi)) below -= 2e-6 * std::max(1.0, std::fabs(hi));
  return std::max(lo, below);
}

}  // namespace

void BrovaPlacer::solveQuadraticMinSoln() {
  if (_params.verb.forActions != 0) std::cout << '\n' << "SOR Solver Invoked ..." << '\n';
  std::vector<std::vector<unsigned>> cells;
  std::vector<BBox> boxes;
  for (const BrovaBin* b : *_curLayerBins) {
    if (b == nullptr) continue;
    cells.push_back(b->_cellIds);
    boxes.push_back(b->_bbox);
  }
  AnalyticalSolver solver(_rbplace, _placement, cells, boxes);
  if (_params.quadSkipNetsLargerThan != UINT_MAX)
    solver.setSkipNetsLargerThan(_params.quadSkipNetsLargerThan);
  const BBox layout = _rbplace.getBBox(true);
  const double epsilon = std::max(layout.getWidth(), layout.getHeight()) / 100;
  if (_params.noCOG)
    solver.solveSOR(epsilon, false);
  else
    solver.solveQuadraticMin(epsilon);
  // The solution may leave a bin (the centre-of-gravity shift) or end on its
  // upper or right edge, but the bin problems count a cell as theirs only
  // inside the half-open box: each cell is kept there.
  const std::vector<std::vector<Point>>& locs = solver.getNodeLocs();
  for (std::size_t b = 0; b < cells.size(); ++b)
    for (std::size_t i = 0; i < cells[b].size(); ++i)
      _placement[cells[b][i]] = Point(keepInside(locs[b][i].x, boxes[b].xMin, boxes[b].xMax),
                                      keepInside(locs[b][i].y, boxes[b].yMin, boxes[b].yMax));
  // Every cell moved: the point sets follow.
  if (usesPointSets()) buildPointSetsFromScratch();
}
