// Helpers of the small-placement tests: hand-made and random problems,
// reference costs and brute force.
#ifndef SMALL_PLACEMENT_TEST_SMALLPLTESTUTIL_H
#define SMALL_PLACEMENT_TEST_SMALLPLTESTUTIL_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "small-placement/baseSmallPl.h"
#include "small-placement/netStacks.h"
#include "small-placement/smallPlProb.h"
#include "testsupport/testFiles.h"

namespace smpltest {

using zovtest::readText;
using zovtest::rx;
using zovtest::writeText;

// Runs fn with standard output captured.
template <class Fn>
std::string captureStdout(Fn&& fn) {
  std::ostringstream buf;
  std::streambuf* old = std::cout.rdbuf(buf.rdbuf());
  fn();
  std::cout.rdbuf(old);
  return buf.str();
}

inline SmallPlacementRow makeRow(double xMin, double yMin, double xMax, double yMax,
                                 double site = 1.0) {
  return SmallPlacementRow{xMin, yMin, xMax, yMax, site};
}

// A problem of the given widths and rows, no pins yet, empty net boxes.
inline std::unique_ptr<SmallPlacementProblem> emptyProblem(
    const std::vector<double>& widths, unsigned numNets,
    const std::vector<SmallPlacementRow>& rows) {
  auto p = std::make_unique<SmallPlacementProblem>(unsigned(widths.size()), Verbosity("silent"));
  p->_netlist.setup(unsigned(widths.size()), numNets);
  p->_cellWidths = widths;
  p->_fixed.assign(widths.size(), false);
  p->_rows = rows;
  p->_netBBoxes.assign(numNets, BBox());
  return p;
}

struct RandomShape {
  unsigned numCells = 5;
  unsigned numNets = 6;
  unsigned numRows = 1;
  bool pointPins = true;       // pin boxes are points
  double outsideChance = 0.5;  // chance that a net has outside pins
  double fill = 0.8;           // share of the row length the cells take (one row)
  bool integral = true;        // integer widths and offsets (exact sums)
};

// Random problem: every net has 1 to 4 cells, pins inside their cells, and
// sometimes an outside box around the rows.
inline std::unique_ptr<SmallPlacementProblem> randomProblem(std::mt19937& rng,
                                                            const RandomShape& shape) {
  std::uniform_int_distribution<int> widthDist(1, 6);
  std::vector<double> widths(shape.numCells);
  double total = 0.0;
  for (double& w : widths) {
    w = widthDist(rng);
    total += w;
  }
  const double height = 10.0;
  std::vector<SmallPlacementRow> rows;
  double rowLength = std::ceil(total / std::max(1e-9, shape.fill));
  if (shape.numRows == 2) rowLength = std::ceil(0.6 * total) + 1;
  for (unsigned r = 0; r < shape.numRows; ++r)
    rows.push_back(makeRow(0.0, r * height, rowLength, (r + 1) * height));
  auto p = emptyProblem(widths, shape.numNets, rows);

  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<unsigned> cellDist(0, shape.numCells - 1);
  std::uniform_int_distribution<unsigned> degDist(1, std::min(4u, shape.numCells));
  for (unsigned n = 0; n < shape.numNets; ++n) {
    const unsigned deg = degDist(rng);
    for (unsigned k = 0; k < deg; ++k) {
      const unsigned q = cellDist(rng);
      const double w = widths[q];
      double x0 = shape.integral ? std::floor(unit(rng) * (w + 1)) : unit(rng) * w;
      x0 = std::min(x0, w);
      double y0 = shape.integral ? std::floor(unit(rng) * (height + 1)) : unit(rng) * height;
      y0 = std::min(y0, height);
      BBox box(x0, y0, x0, y0);
      if (!shape.pointPins) {
        box.xMax = std::min(w, x0 + (shape.integral ? 1.0 : unit(rng)));
        box.yMax = std::min(height, y0 + 1.0);
      }
      p->_netlist.getPinOffset(q, n) = box;
    }
    if (unit(rng) < shape.outsideChance) {
      const double span = rowLength + 40.0;
      double a = std::floor(unit(rng) * span) - 20.0, b = std::floor(unit(rng) * span) - 20.0;
      const double ya = std::floor(unit(rng) * 30.0) - 10.0,
                   yb = std::floor(unit(rng) * 30.0) - 10.0;
      p->_netBBoxes[n] = BBox(std::min(a, b), std::min(ya, yb), std::max(a, b), std::max(ya, yb));
    }
  }
  return p;
}

// A copy of a problem (netlist, rows, widths, boxes, first solution).
inline std::unique_ptr<SmallPlacementProblem> clone(const BaseSmallPlacementProblem& src) {
  auto p = emptyProblem(src._cellWidths, src.getNumNets(), src._rows);
  for (unsigned q = 0; q < src.getNumCells(); ++q)
    for (unsigned n = 0; n < src.getNumNets(); ++n)
      p->_netlist.getPinOffset(q, n) = src.getPinOffset(q, n);
  p->_netBBoxes = src._netBBoxes;
  p->_fixed = src._fixed;
  p->_solutions[0]._placement = src._solutions[0]._placement;
  p->_solutions[0]._populated = src._solutions[0]._populated;
  return p;
}

// x of every cell when `order` is packed from the row's left end by padded
// widths.
inline std::vector<double> packedX(const BaseSmallPlacementProblem& p,
                                   const std::vector<unsigned>& order) {
  const std::vector<double> pw = smallPlPaddedWidths(p);
  std::vector<double> x(p.getNumCells(), 0.0);
  double at = p._rows[0].xMin;
  for (unsigned q : order) {
    x[q] = at;
    at += pw[q];
  }
  return x;
}

// Net floors of SmallPlacerNetStacks for a floor argument.
inline std::vector<double> netFloors(const BaseSmallPlacementProblem& p, double floorArg) {
  const std::vector<double> pw = smallPlPaddedWidths(p);
  std::vector<double> floors(p.getNumNets(), floorArg);
  for (unsigned n = 0; n < p.getNumNets(); ++n) {
    double width = 0.0, slack = 0.0, offset = 0.0;
    for (unsigned q = 0; q < p.getNumCells(); ++q) {
      const BBox& b = p.getPinOffset(q, n);
      if (b.isEmpty()) continue;
      width += pw[q];
      slack = std::max(slack, pw[q] - b.xMax);
      offset = std::max(offset, b.xMin);
    }
    floors[n] = std::max(width - slack - offset, floorArg);
  }
  return floors;
}

// The branch-and-bound cost of a complete one-row placement with point pins:
// per net max(x extent of its pins and projected outside range, floor).
inline double floorCost(const BaseSmallPlacementProblem& p, const std::vector<double>& x,
                        const std::vector<double>& floors) {
  const SmallPlacementRow& row = p._rows[0];
  double cost = 0.0;
  for (unsigned n = 0; n < p.getNumNets(); ++n) {
    double lo = DBL_MAX, hi = -DBL_MAX;
    const BBox& out = p._netBBoxes[n];
    if (out.xMin <= out.xMax) {
      lo = out.xMin;
      hi = out.xMax;
      if (hi < row.xMin)
        hi = row.xMin;
      else if (lo > row.xMax)
        lo = row.xMax;
    }
    for (unsigned q = 0; q < p.getNumCells(); ++q) {
      const BBox& b = p.getPinOffset(q, n);
      if (b.isEmpty()) continue;
      lo = std::min(lo, x[q] + b.xMin);
      hi = std::max(hi, x[q] + b.xMax);
    }
    const double len = lo <= hi ? hi - lo : 0.0;
    cost += std::max(len, floors[n]);
  }
  return cost;
}

// Smallest floorCost over all orders.
inline double bruteForceFloorCost(const BaseSmallPlacementProblem& p,
                                  const std::vector<double>& floors) {
  std::vector<unsigned> order(p.getNumCells());
  for (unsigned q = 0; q < order.size(); ++q) order[q] = q;
  double best = DBL_MAX;
  do {
    best = std::min(best, floorCost(p, packedX(p, order), floors));
  } while (std::next_permutation(order.begin(), order.end()));
  return best;
}

inline std::vector<double> solutionX(const BaseSmallPlacementProblem& p) {
  std::vector<double> x;
  for (const Point& pt : p._solutions[0]._placement.points()) x.push_back(pt.x);
  return x;
}

// Writes a placement of `order` packed by padded widths into the first
// solution and marks it populated.
inline void giveSolution(BaseSmallPlacementProblem& p, const std::vector<unsigned>& order) {
  const std::vector<double> x = packedX(p, order);
  for (unsigned q = 0; q < p.getNumCells(); ++q)
    p._solutions[0]._placement[q] = Point(x[q], p._rows[0].yMin);
  p._solutions[0]._populated = true;
}

inline BaseSmallPlacer::Parameters params(const std::vector<const char*>& args) {
  std::vector<const char*> argv{"test"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back("-verb");
  argv.push_back("silent");
  BaseSmallPlacer::Parameters p;
  captureStdout([&] { p = BaseSmallPlacer::Parameters(int(argv.size()), argv.data()); });
  return p;
}

}  // namespace smpltest

#endif
