/*
 * Coarsens a hypergraph by merging a seed with a randomly drawn neighbour, without ranking the
 * neighbours first. The level loop hands a target and two area limits to the matching pass, which
 * shuffles the clusters, collects the admissible neighbours of a seed and merges until enough
 * pairs are made.
 */
#include <iostream>
#include <numeric>

#include "ClusteredHGraph/clustHGraph.h"
#include "ZovCommon/zovassert.h"

void RandomClusteredHGraph::populateTree() {
  _visitOrder.reserve(getGraph(0).getNumNodes());
  _adjNodes.reserve(200);
  for (ClHG_Cluster* c : _unclusterable) c->_tag = -1;
  runLevelLoop({"Random Clustering", "Starting another Random level", true, true, 1000},
               [this](double maxChild, double maxNew, unsigned target, unsigned) {
                 randomEdgeMatchingLevel(maxChild, maxNew, target);
               });
}

void RandomClusteredHGraph::randomEdgeMatchingLevel(double maxChildArea, double maxNewArea,
                                                    unsigned target) {
  const bool talk = _params.verb.forMajStats > 20;
  const unsigned size = static_cast<unsigned>(_clusters.size());
  const unsigned numToCluster = size - (target + _numTermClusters);
  if (talk) std::cout << "numToCluster: " << numToCluster << std::endl;
  _visitOrder.resize(size);
  std::iota(_visitOrder.begin(), _visitOrder.end(), 0u);
  for (ClHG_Cluster* c : _clusters) c->_tag = 0;
  shuffleWithOwnSeed(_visitOrder.begin(), _visitOrder.end());

  forEachSeed(_visitOrder, numToCluster, maxChildArea, talk, [&](ClHG_Cluster& seed) {
    _adjNodes.clear();
    for (const ClHG_CutNet& e : seed._cutNets) {
      const ClHG_ClNet& net = _nets[e.netId];
      const std::size_t d = net._clusters.size();
      // A net on fewer than two clusters offers no partner, and the limit of 30 bounds the work
      // per net. Weight 0 marks a net folded into a parallel one by duplicate removal.
      if (d < 2 || d > 30 || net._weight == 0) continue;
      // Repeats are not filtered out here: a neighbour accepted through two nets is listed twice
      // and is twice as likely to be drawn.
      for (ClHG_Cluster* c : net._clusters)
        if (isCandidate(seed, *c, maxChildArea, maxNewArea)) _adjNodes.push_back(c);
    }
    if (talk) std::cout << "  There are " << _adjNodes.size() << " adjacent nodes" << std::endl;
    // Leaving here also keeps the modulo below from dividing by zero.
    if (_adjNodes.empty()) return false;
    ClHG_Cluster* partner = _adjNodes[_rng.draw() % _adjNodes.size()];
    zovfatal(partner != nullptr, "null in adjNodes");
    mergePair(seed, *partner, 5);
    return true;
  });
  removeAbsorbedClusters();
}
