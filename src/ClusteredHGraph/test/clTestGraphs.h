// Hypergraphs for the clustering tests: small hand-made ones, named ones and
// random graphs with locality (nets among nearby nodes of a hidden order).
#ifndef CLUSTEREDHGRAPH_TEST_CLTESTGRAPHS_H
#define CLUSTEREDHGRAPH_TEST_CLTESTGRAPHS_H

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Partitioning/test/testGraphs.h"

// A finalized graph that keeps node names (and their map).
class NamedTestGraph : public HGraphFixed {
 public:
  NamedTestGraph(const std::vector<std::string>& names,
                 const std::vector<std::vector<unsigned>>& nets,
                 const std::vector<double>& weights = {}, unsigned numTerminals = 0)
      : HGraphFixed(static_cast<unsigned>(names.size()), 1) {
    _numTerminals = numTerminals;
    _nodeNames = names;
    _nodeNameMap.reserve(names.size());
    for (unsigned i = 0; i < names.size(); ++i) {
      _nodeNameMap.assign(_nodeNames[i], i);
      setWeight(i, weights.empty() ? 1.0 : weights[i]);
    }
    for (const auto& pins : nets) {
      HGFEdge& e = addEdge(1.0);
      for (unsigned v : pins) addSrcSnk(getNodeByIdx(v), e);
    }
    finalize();
  }
};

// Nets of 2 to 6 pins among nodes close in a hidden random order, a few of
// them long; node weights 1 to 4 (or 1); the first numTerminals nodes are
// terminals.
inline std::unique_ptr<TestGraph> localGraph(unsigned n, unsigned numNets, unsigned seed,
                                             bool weighted = true, unsigned numTerminals = 0) {
  std::mt19937 rng(seed);
  std::vector<unsigned> order(n);
  for (unsigned i = 0; i < n; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  std::vector<std::vector<unsigned>> nets;
  nets.reserve(numNets);
  for (unsigned j = 0; j < numNets; ++j) {
    const unsigned degree = std::min<unsigned>(2 + rng() % 5, n);
    const unsigned center = rng() % n;
    const unsigned spread = rng() % 10 == 0 ? n / 4 + 1 : 8;
    std::vector<unsigned> pins;
    while (pins.size() < degree) {
      long pos = long(center) + long(rng() % (2 * spread + 1)) - long(spread);
      pos = ((pos % long(n)) + long(n)) % long(n);
      const unsigned v = order[static_cast<unsigned>(pos)];
      if (std::find(pins.begin(), pins.end(), v) == pins.end()) pins.push_back(v);
    }
    nets.push_back(std::move(pins));
  }
  std::vector<double> w(n, 1.0);
  if (weighted)
    for (unsigned i = 0; i < n; ++i) w[i] = 1.0 + rng() % 4;
  for (unsigned i = 0; i < numTerminals && i < n; ++i) w[i] = 0.0;
  return std::make_unique<TestGraph>(n, nets, w, std::vector<double>{}, numTerminals);
}

#endif
