// The problem data shared by the bisection benchmarks (bisect, fm_bench): two
// partitions side by side, each with half the total node weight as capacity,
// and no pad blocks.
#ifndef BENCH_BISECTION_H
#define BENCH_BISECTION_H

#include <climits>
#include <vector>

#include "HGraph/hgFixed.h"
#include "Partitioning/partProb.h"

struct BisectionData {
  explicit BisectionData(const HGraphFixed& g) : termToBlock(g.getNumTerminals(), UINT_MAX) {
    for (unsigned i = 0; i < g.getNumNodes(); ++i) totalWeight += g.getWeight(i, 0);
    caps = {{totalWeight / 2}, {totalWeight / 2}};
  }

  double totalWeight = 0;
  std::vector<BBox> boxes = {BBox(0, 0, 1, 1), BBox(1, 0, 2, 1)};
  CapacityTable caps;
  std::vector<unsigned> termToBlock;
  std::vector<BBox> padBlocks;
};

#endif
