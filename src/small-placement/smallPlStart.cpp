/*
 * Provides two ways to start a placement: x positions found by repeated averaging over connected
 * cells, and a random order made by swapping drawn positions. The averaging first lists the cells
 * of each net and the nets of each cell, then works on those lists alone; the shuffle takes its
 * positions from the bounded draw.
 */
#include "small-placement/smallPlStart.h"

#include <algorithm>
#include <climits>
#include <vector>

void smallPlAnalyticX(const BaseSmallPlacementProblem& problem, Placement& pl) {
  const unsigned numCells = problem.getNumCells(), numNets = problem.getNumNets();
  std::vector<double> pointCount(numNets, 0.0), fixedTerm(numNets, 0.0);
  std::vector<std::vector<unsigned>> netsOfCell(numCells), cellsOfNet(numNets);
  for (unsigned n = 0; n < numNets; ++n) {
    for (unsigned q = 0; q < numCells; ++q) {
      if (problem.getPinOffset(q, n).isEmpty()) continue;
      cellsOfNet[n].push_back(q);
      netsOfCell[q].push_back(n);
    }
    pointCount[n] = double(cellsOfNet[n].size());
    const BBox& out = problem._netBBoxes[n];
    if (!out.isEmpty()) {
      pointCount[n] += 1.0;
      fixedTerm[n] = (out.xMin + out.xMax) / 2;
    }
  }
  // The problem must have at least one row.
  const SmallPlacementRow& row = problem._rows[0];
  for (unsigned q = 0; q < numCells; ++q) pl[q].x = (row.xMin + row.xMax) / 2;

  for (unsigned sweep = 0; sweep < 10; ++sweep) {
    for (unsigned q = 0; q < numCells; ++q) {
      // A cell on no net has nothing to average and stays at the row centre.
      if (netsOfCell[q].empty()) continue;
      double sumOfMeans = 0.0;
      for (unsigned n : netsOfCell[q]) {
        double sum = fixedTerm[n];
        for (unsigned r : cellsOfNet[n]) {
          const BBox& p = problem.getPinOffset(r, n);
          sum += pl[r].x + (p.xMin + p.xMax) / 2;
        }
        sumOfMeans += sum / pointCount[n];
      }
      // Written in place, so later cells in the same sweep already use this new position.
      pl[q].x = sumOfMeans / double(netsOfCell[q].size());
    }
  }
}

unsigned smallPlDrawBelow(RandomNumberGeneratorT<RandomKernel250>& gen, unsigned bound) {
  const long lo = long(gen.getLo());
  const long span = std::max(1L, long(gen.getHi() - gen.getLo()));
  long v = lo + long(gen.draw() % static_cast<unsigned long>(span));
  // Keeps the result a valid index; bound must be at least 1.
  if (v >= long(bound)) v = long(bound) - 1;
  return unsigned(v);
}

void smallPlShuffle(std::vector<unsigned>& order) {
  const unsigned n = unsigned(order.size());
  RandomNumberGeneratorT<RandomKernel250> gen(0.0, double(n), UINT_MAX, Verbosity("silent"));
  for (unsigned i = 0; i < 100 * n; ++i) {
    const unsigned a = smallPlDrawBelow(gen, n);
    const unsigned b = smallPlDrawBelow(gen, n);
    std::swap(order[a], order[b]);
  }
}
