#include <numeric>

#include "ClusteredHGraph/clustHGraph.h"

void PinHEMClusteredHGraph::populateTree() {
  const unsigned n0 = getGraph(0).getNumNodes();
  _visitOrder.reserve(n0);
  _connWeight.assign(n0, 0.0);
  _adjNodes.reserve(200);
  _bestNodes.reserve(200);
  for (ClHG_Cluster* c : _unclusterable) c->_tag = -1;
  runLevelLoop({"PinHEM Clustering", nullptr, true, true, 1000},
               [this](double maxChild, double maxNew, unsigned target, unsigned) {
                 heavyEdgeMatchingLevel(maxChild, maxNew, target);
               });
}

void PinHEMClusteredHGraph::heavyEdgeMatchingLevel(double maxChildArea, double maxNewArea,
                                                   unsigned target) {
  const unsigned size = static_cast<unsigned>(_clusters.size());
  unsigned numToCluster = size - (target + _numTermClusters);
  _visitOrder.resize(size);
  std::iota(_visitOrder.begin(), _visitOrder.end(), 0u);
  for (ClHG_Cluster* c : _clusters) c->_tag = 0;
  RandomNumberGeneratorT<RandomKernel250> local(0, 4294967295.0, UINT_MAX, Verbosity("silent"));
  auto draw = [&local](unsigned n) { return local.draw() % n; };
  randomShuffle(_visitOrder.begin(), _visitOrder.end(), draw);

  if (size == 0 || numToCluster == 0) {
    removeAbsorbedClusters();
    return;
  }
  for (unsigned pos : _visitOrder) {
    if (numToCluster == 0) break;
    ClHG_Cluster& seed = *_clusters[pos];
    if (!passesSeedTest(seed, maxChildArea)) continue;
    collectBestCandidates(seed, maxChildArea, maxNewArea, 20, true, _connWeight, _adjNodes,
                          _bestNodes, false);
    if (_bestNodes.empty()) continue;
    ClHG_Cluster& partner =
        _bestNodes.size() == 1 ? *_bestNodes[0] : *_bestNodes[_rng.draw() % _bestNodes.size()];
    mergePair(seed, partner, 5);
    --numToCluster;
  }
  removeAbsorbedClusters();
}
