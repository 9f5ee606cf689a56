// The greedy flip loop shared by the placement and database forms.
#ifndef DETAIL_PLACEMENT_GREEDYFLIPLOOP_H
#define DETAIL_PLACEMENT_GREEDYFLIPLOOP_H

#include <iostream>
#include <utility>
#include <vector>

#include "greedyOrientOpt.h"
#include "heapGainCtr.h"

// On entry the boxes, costs and gains must match _orientations, and there must be a candidate for
// the heap to return. Flips the node with the top gain until that gain no longer exceeds cutOff.
template <class Flip, class NetBox, class ForNodes>
void GreedyOrientOpt::flipWhileGaining(Flip flip, std::vector<BBox>& netBoxes,
                                       const BitBoard& candidates, std::vector<double>& curCost,
                                       std::vector<double>& flCost, std::vector<double>& gains,
                                       const std::vector<std::vector<unsigned>>& affected,
                                       unsigned numNodes, NetBox netBox, ForNodes forNodes) {
  auto halfPerim = [](const BBox& b) { return b.isEmpty() ? 0.0 : b.getHalfPerim(); };
  auto gainOf = [this](double c, double f) { return _params.minimize ? c - f : f - c; };
  HeapGainContainer heap(gains, candidates);
  BitBoard touched(numNodes);
  unsigned t = heap.top();
  const double cutOff = static_cast<double>(_params.cutOff);
  while (gains[t] > cutOff) {
    _orientations[t] = flip(_orientations[t]);
    ++_numFlips;
    // Flipping back would undo the change, so the two costs trade places and the gain changes sign
    // without recomputing.
    std::swap(curCost[t], flCost[t]);
    gains[t] = -gains[t];
    heap.heapify(t);
    if (_params.verbosity.forActions > 1)
      std::cout << "delta : " << curCost[t] - flCost[t] << std::endl;

    touched.clear();
    for (unsigned e : affected[t]) {
      const BBox nb = netBox(e);
      const double d = halfPerim(nb) - halfPerim(netBoxes[e]);
      // Storing the new box at once makes d zero if the same net is listed again.
      netBoxes[e] = nb;
      forNodes(e, [&](unsigned w) {
        if (w == t || !candidates.isBitSet(w)) return;
        curCost[w] += d;
        touched.setBit(w);
      });
    }
    for (unsigned v : touched.getIndicesOfSetBits()) {
      const Orient keep = _orientations[v];
      // netBox reads _orientations, so v is flipped for the trial and put back afterwards. Nets
      // outside affected[v] keep their box and need no visit.
      _orientations[v] = flip(keep);
      flCost[v] = curCost[v];
      for (unsigned e : affected[v]) flCost[v] += halfPerim(netBox(e)) - halfPerim(netBoxes[e]);
      _orientations[v] = keep;
      gains[v] = gainOf(curCost[v], flCost[v]);
      heap.heapify(v);
    }
    t = heap.top();
  }
}

#endif
