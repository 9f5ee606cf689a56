// Start locations of a layer from the quadratic solver, inside each bin.
#include <algorithm>
#include <climits>
#include <iostream>

#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/quadratic.h"

void BrovaPlacer::solveQuadraticMinSoln() {
  if (_params.verb.forActions != 0) std::cout << '\n' << "SOR Solver Invoked ..." << '\n';
  std::vector<std::vector<unsigned>> cells;
  std::vector<BBox> boxes;
  for (const BrovaBin* b : *_curLayerBins) {
    if (b == nullptr) continue;
    // Null bins are dropped, so positions in cells and boxes match each other but not the layer's
    // list. Both are filled before the solver is built, because it keeps references to them.
    cells.push_back(b->_cellIds);
    boxes.push_back(b->_bbox);
  }
  AnalyticalSolver solver(_rbplace, _placement, cells, boxes);
  if (_params.quadSkipNetsLargerThan != UINT_MAX)
    solver.setSkipNetsLargerThan(_params.quadSkipNetsLargerThan);
  const BBox layout = _rbplace.getBBox(true);
  // One percent of the longer layout side: 2000 by 1000 gives 20.
  const double epsilon = std::max(layout.getWidth(), layout.getHeight()) / 100;
  if (_params.noCOG)
    solver.solveSOR(epsilon, false);
  else
    solver.solveQuadraticMin(epsilon);
  const std::vector<std::vector<Point>>& locs = solver.getNodeLocs();
  // locs follows the order of cells, so the same two indices pair each cell with its location.
  for (std::size_t b = 0; b < cells.size(); ++b)
    for (std::size_t i = 0; i < cells[b].size(); ++i) _placement[cells[b][i]] = locs[b][i];
}
