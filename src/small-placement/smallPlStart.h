// Start orders shared by the placers.
#ifndef SMALL_PLACEMENT_SMALLPLSTART_H
#define SMALL_PLACEMENT_SMALLPLSTART_H

#include <vector>

#include "Placement/placement.h"
#include "ZovCommon/r250.h"
#include "small-placement/smallPlProb.h"

// Puts cell a before cell b when a's x is smaller.
struct CompareNodesByInitPl {
  explicit CompareNodesByInitPl(const Placement& pl) : _pl(pl) {}
  bool operator()(unsigned a, unsigned b) const { return _pl[a].x < _pl[b].x; }
  const Placement& _pl;
};

// Analytic start: every cell at the centre of row 0, then ten sweeps that
// move each cell to the mean of the centroids of its nets (outside pins
// counted at the centre of their box). Only the x of `pl` is written.
void smallPlAnalyticX(const BaseSmallPlacementProblem& problem, Placement& pl);

// The generator's integer draw: lo + raw mod max(1, hi - lo), at most bound - 1.
unsigned smallPlDrawBelow(RandomNumberGeneratorT<RandomKernel250>& gen, unsigned bound);

// Random start: 100 swaps per cell of two drawn positions of `order`, from a
// generator of the next automatic seed.
void smallPlShuffle(std::vector<unsigned>& order);

#endif
