// Small hypergraphs and 2-way problems for the partitioning tests.
#ifndef PARTITIONING_TEST_TESTGRAPHS_H
#define PARTITIONING_TEST_TESTGRAPHS_H

#include <memory>
#include <random>
#include <vector>

#include "HGraph/hgFixed.h"
#include "Partitioning/partProb.h"

// A finalized nameless graph from net lists; terminals are the first nodes.
class TestGraph : public HGraphFixed {
 public:
  // An empty weight vector gives weight 1 throughout; a non-empty one is indexed unchecked, so it
  // needs an entry for each node or net.
  TestGraph(unsigned numNodes, const std::vector<std::vector<unsigned>>& nets,
            const std::vector<double>& nodeWeights = {}, const std::vector<double>& netWeights = {},
            unsigned numTerminals = 0)
      : HGraphFixed(numNodes, 1) {
    _numTerminals = numTerminals;
    for (unsigned i = 0; i < numNodes; ++i)
      setWeight(i, nodeWeights.empty() ? 1.0 : nodeWeights[i]);
    for (std::size_t j = 0; j < nets.size(); ++j) {
      HGFEdge& e = addEdge(netWeights.empty() ? 1.0 : netWeights[j]);
      // Pins go in as listed, with no check for duplicates, so each index must be below numNodes
      // and a repeated one is added again.
      for (unsigned v : nets[j]) addSrcSnk(getNodeByIdx(v), e);
    }
    finalize();
    clearNameMaps();
    clearNames();
  }
};

// A random graph: n nodes, m nets of 1 to maxDeg distinct pins.
inline std::unique_ptr<TestGraph> randomGraph(unsigned n, unsigned m, unsigned maxDeg,
                                              std::mt19937& rng, bool randomWeights = false,
                                              bool randomNetWeights = false) {
  std::vector<std::vector<unsigned>> nets;
  // Both n and maxDeg must be at least 1: with n = 0 the upper bound n - 1 wraps around.
  std::uniform_int_distribution<unsigned> deg(1, maxDeg), node(0, n - 1), wt(1, 4);
  for (unsigned j = 0; j < m; ++j) {
    // Only n distinct pins exist, so a larger degree would keep the loop below from ending; with n
    // = 3, a drawn 5 becomes 3.
    unsigned d = std::min(deg(rng), n);
    std::vector<unsigned> pins;
    while (pins.size() < d) {
      unsigned v = node(rng);
      if (std::find(pins.begin(), pins.end(), v) == pins.end()) pins.push_back(v);
    }
    nets.push_back(pins);
  }
  // Weights are drawn after all nets, so the same generator state gives the same nets with or
  // without them. A vector left empty means unit weights.
  std::vector<double> w, nw;
  if (randomWeights)
    for (unsigned i = 0; i < n; ++i) w.push_back(wt(rng));
  if (randomNetWeights)
    for (unsigned j = 0; j < m; ++j) nw.push_back(wt(rng));
  return std::make_unique<TestGraph>(n, nets, w, nw);
}

// A 2-way problem over a graph, with every table owned here.
struct TwoWayProblem {
  TwoWayProblem(const HGraphFixed& g, double tolerance, unsigned numSlots = 1,
                const PartitioningProblem::Parameters& params = PartitioningProblem::Parameters(),
                unsigned k = 2)
      : buffer(g.getNumNodes(), numSlots), fixed(g.getNumNodes(), PartitionIds(0)) {
    double total = 0;
    for (unsigned i = 0; i < g.getNumNodes(); ++i) total += g.getWeight(i, 0);
    for (unsigned p = 0; p < k; ++p) {
      boxes.emplace_back(10.0 * p, 0, 10.0 * (p + 1), 10);
      // Each block gets an equal share of the total node weight, terminals included: a total of 10
      // with k = 2 gives 5 each. The tolerance is passed separately.
      caps.push_back({total / k});
    }
    tolerances = {tolerance};
    termToBlock.assign(g.getNumTerminals(), UINT_MAX);
    problem = std::make_unique<PartitioningProblem>(g, buffer, fixed, boxes, caps, tolerances,
                                                    termToBlock, padBlocks, params);
  }
  PartitioningBuffer buffer;
  Partitioning fixed;
  std::vector<BBox> boxes;
  CapacityTable caps;
  std::vector<double> tolerances;
  std::vector<unsigned> termToBlock;
  std::vector<BBox> padBlocks;
  // Declared last, so it is destroyed before the tables it was built from.
  std::unique_ptr<PartitioningProblem> problem;
};

// Cut of an assignment: the summed weights of the nets with pins on both
// sides (weights rounded, or 1 each).
inline unsigned cutOf(const HGraphFixed& g, const Partitioning& part, bool weighted = true) {
  unsigned cut = 0;
  for (const HGFEdge* e : g.edges()) {
    bool in0 = false, in1 = false;
    for (const HGFNode* v : e->nodes()) {
      // Anything not in partition 0 counts as the other side, so the result is meant for two
      // blocks only.
      if (part[v->getIndex()].isInPart(0))
        in0 = true;
      else
        in1 = true;
    }
    // Rounding is per net, before summing: two cut nets of weight 1.4 add 2, not 3. Nets with
    // fewer than two pins are never cut.
    if (in0 && in1) cut += weighted ? static_cast<unsigned>(std::nearbyint(e->getWeight())) : 1;
  }
  return cut;
}

#endif
