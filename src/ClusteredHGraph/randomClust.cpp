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
  unsigned numToCluster = size - (target + _numTermClusters);
  if (talk) std::cout << "numToCluster: " << numToCluster << std::endl;
  _visitOrder.resize(size);
  std::iota(_visitOrder.begin(), _visitOrder.end(), 0u);
  for (ClHG_Cluster* c : _clusters) c->_tag = 0;
  RandomNumberGeneratorT<RandomKernel250> local(0, 4294967295.0, UINT_MAX, Verbosity("silent"));
  auto draw = [&local](unsigned n) { return local.draw() % n; };
  randomShuffle(_visitOrder.begin(), _visitOrder.end(), draw);

  if (size != 0 && numToCluster != 0) {
    for (unsigned pos : _visitOrder) {
      if (numToCluster == 0) break;
      ClHG_Cluster& seed = *_clusters[pos];
      if (talk)
        std::cout << "Choose node " << seed._id << " for matching."
                  << "  It has degree " << seed._cutNets.size() << std::endl;
      if (!passesSeedTest(seed, maxChildArea)) continue;
      if (talk) std::cout << " Node passed first test for clusterability" << std::endl;
      _adjNodes.clear();
      for (const ClHG_CutNet& e : seed._cutNets) {
        const ClHG_ClNet& net = *e.net;
        const std::size_t d = net._clusters.size();
        if (d < 2 || d > 30 || net._weight == 0) continue;
        for (ClHG_Cluster* c : net._clusters)
          if (isCandidate(seed, *c, maxChildArea, maxNewArea)) _adjNodes.push_back(c);
      }
      if (talk) std::cout << "  There are " << _adjNodes.size() << " adjacent nodes" << std::endl;
      if (_adjNodes.empty()) continue;
      ClHG_Cluster* partner = _adjNodes[_rng.draw() % _adjNodes.size()];
      zovfatal(partner != nullptr, "null in adjNodes");
      mergePair(seed, *partner, 5);
      --numToCluster;
    }
  }
  removeAbsorbedClusters();
}
