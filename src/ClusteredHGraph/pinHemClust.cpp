/*
 * Coarsens a hypergraph level by level through pairwise merging. Clusters are visited in shuffled
 * order, and a visited seed merges with one of its best candidates, chosen at random when there
 * are several. The level loop supplies the area limits and the target size for a pass, and the
 * candidate lists are members so that their storage is reused between seeds.
 */
#include <numeric>

#include "ClusteredHGraph/clustHGraph.h"

void PinHEMClusteredHGraph::populateTree() {
  const unsigned n0 = getGraph(0).getNumNodes();
  _visitOrder.reserve(n0);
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
  // A merge removes one cluster, so this difference is the number of merges wanted: 100 clusters,
  // 10 of them terminal, and a target of 40 give 50. The subtraction is unsigned, so target +
  // _numTermClusters must not exceed size.
  const unsigned numToCluster = size - (target + _numTermClusters);
  _visitOrder.resize(size);
  std::iota(_visitOrder.begin(), _visitOrder.end(), 0u);
  for (ClHG_Cluster* c : _clusters) c->_tag = 0;
  shuffleWithOwnSeed(_visitOrder.begin(), _visitOrder.end());

  forEachSeed(_visitOrder, numToCluster, maxChildArea, false, [&](ClHG_Cluster& seed) {
    collectBestCandidates(seed, maxChildArea, maxNewArea, 20, true, _adjNodes,
                          _bestNodes, false);
    if (_bestNodes.empty()) return false;
    ClHG_Cluster& partner =
        _bestNodes.size() == 1 ? *_bestNodes[0] : *_bestNodes[_rng.draw() % _bestNodes.size()];
    mergePair(seed, partner, 5);
    return true;
  });
  // Must wait until the loop is over: _visitOrder holds positions 0 to size - 1, which would no
  // longer fit a shortened cluster list.
  removeAbsorbedClusters();
}
