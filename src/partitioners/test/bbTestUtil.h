// Brute force for small 2-way problems, and problem set-up with fixed nodes.
#ifndef PARTITIONERS_TEST_BBTESTUTIL_H
#define PARTITIONERS_TEST_BBTESTUTIL_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "Partitioning/test/testGraphs.h"

// Cut with net weights rounded half up (the branch-and-bound measure).
inline unsigned cutHalfUp(const HGraphFixed& g, const Partitioning& part) {
  unsigned cut = 0;
  for (const HGFEdge* e : g.edges()) {
    bool s0 = false, s1 = false;
    for (const HGFNode* v : e->nodes()) (part[v->getIndex()].isInPart(0) ? s0 : s1) = true;
    if (s0 && s1) cut += static_cast<unsigned>(std::floor(e->getWeight() + 0.5));
  }
  return cut;
}

// Largest excess of a side over its maximum capacity, 0 when none.
inline double violationOf(const PartitioningProblem& p, const Partitioning& part) {
  const HGraphFixed& g = p.getHGraph();
  double area[2] = {0, 0};
  for (unsigned v = 0; v < g.getNumNodes(); ++v)
    area[part[v].isInPart(0) ? 0 : 1] += g.getWeight(v, 0);
  return std::max(
      {area[0] - p.getMaxCapacities()[0][0], area[1] - p.getMaxCapacities()[1][0], 0.0});
}

// Least cut over all assignments of the free nodes whose violation is at
// most maxViol; UINT_MAX when there is none.
inline unsigned bruteForceMinCut(const PartitioningProblem& p, double maxViol) {
  const HGraphFixed& g = p.getHGraph();
  const Partitioning& fixed = p.getFixedConstr();
  std::vector<unsigned> free;
  Partitioning part(g.getNumNodes());
  for (unsigned v = 0; v < g.getNumNodes(); ++v) {
    if (fixed[v] == PartitionIds(3))
      free.push_back(v);
    else
      part[v] = fixed[v];
  }
  unsigned best = UINT_MAX;
  for (unsigned long code = 0; code < (1ul << free.size()); ++code) {
    for (std::size_t k = 0; k < free.size(); ++k)
      part[free[k]] = PartitionIds(1u << ((code >> k) & 1));
    if (violationOf(p, part) > maxViol) continue;
    best = std::min(best, cutHalfUp(g, part));
  }
  return best;
}

// A random 2-way problem over n nodes: numFixed of them fixed to random
// sides, nets of 2 to maxDeg pins, node weights 1 to 4, net weights 1 to 3.
struct RandomBBProblem {
  RandomBBProblem(unsigned n, unsigned numNets, unsigned maxDeg, unsigned numFixed,
                  double tolerance, std::mt19937& rng, bool halfWeights = false) {
    std::vector<std::vector<unsigned>> nets;
    std::vector<double> netWeights, nodeWeights;
    for (unsigned j = 0; j < numNets; ++j) {
      const unsigned deg = std::min<unsigned>(2 + rng() % (maxDeg - 1), n);
      std::vector<unsigned> pins;
      while (pins.size() < deg) {
        const unsigned v = rng() % n;
        if (std::find(pins.begin(), pins.end(), v) == pins.end()) pins.push_back(v);
      }
      nets.push_back(pins);
      netWeights.push_back(halfWeights ? 0.5 * (1 + rng() % 6) : 1.0 + rng() % 3);
    }
    for (unsigned v = 0; v < n; ++v) nodeWeights.push_back(1.0 + rng() % 4);
    graph = std::make_unique<TestGraph>(n, nets, nodeWeights, netWeights);
    tw = std::make_unique<TwoWayProblem>(*graph, tolerance);
    std::vector<unsigned> order(n);
    for (unsigned v = 0; v < n; ++v) order[v] = v;
    std::shuffle(order.begin(), order.end(), rng);
    for (unsigned k = 0; k < numFixed && k < n; ++k) {
      const PartitionIds m(1u << (rng() % 2));
      tw->fixed[order[k]] = m;
      tw->buffer[0][order[k]] = m;
    }
  }
  PartitioningProblem& problem() { return *tw->problem; }
  Partitioning& slot() { return tw->buffer[0]; }

  std::unique_ptr<TestGraph> graph;
  std::unique_ptr<TwoWayProblem> tw;
};

#endif
