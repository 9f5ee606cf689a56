/*
 * Merges clusters level by level, each seed with the neighbour it is most strongly connected to.
 * populateTree gives runLevelLoop a callback that runs one matching level, where seeds are visited
 * in shuffled order. A strict pass, when asked for, takes only mutual best choices; the relaxed
 * pass then takes whichever best neighbour there is. The passes share _bestSeen, where an
 * unmatched seed leaves its best weight for later seeds to compare with.
 */
#include <cfloat>
#include <cmath>
#include <numeric>

#include "ClusteredHGraph/clustHGraph.h"

void BestHEMClusteredHGraph::populateTree() {
  const unsigned n0 = getGraph(0).getNumNodes();
  // Indexed by cluster id, which is a node index of level 0, so one sizing serves all levels.
  _bestSeen.assign(n0, 0.0);
  _adjNodes.reserve(200);
  for (ClHG_Cluster* c : _unclusterable) c->_tag = -1;
  runLevelLoop({nullptr, nullptr, false, false, 1000},
               [this](double maxChild, double maxNew, unsigned target, unsigned fails) {
                 heavyEdgeMatchingLevel(maxChild, maxNew, target, fails != 0);
               });
}

void BestHEMClusteredHGraph::heavyEdgeMatchingLevel(double maxChildArea, double maxNewArea,
                                                    unsigned target, bool strictFirst) {
  for (ClHG_Cluster* c : _clusters) c->_tag = 0;
  const unsigned size = static_cast<unsigned>(_clusters.size());
  // Each merge removes one cluster: 1000 clusters, target 770 and 30 terminal clusters allow 200
  // merges, leaving 800.
  unsigned numToCluster = size - (target + _numTermClusters);
  std::vector<unsigned> order(size);
  std::iota(order.begin(), order.end(), 0u);
  RandomNumberGeneratorT<RandomKernel250> local(0, 4294967295.0, UINT_MAX, Verbosity("silent"));
  auto draw = [&local](unsigned n) { return local.draw() % n; };
  randomShuffle(order.begin(), order.end(), draw);

  std::vector<ClHG_Cluster*> best;
  auto pass = [&](bool strict) {
    for (unsigned pos : order) {
      if (numToCluster == 0) break;
      ClHG_Cluster& seed = *_clusters[pos];
      if (seed._tag != 0 || seed._cutNets.empty() || !seed._clusterable ||
          seed._area > maxChildArea)
        continue;
      _adjNodes.clear();
      const double seedFloor = std::max(_minNonZeroArea, seed._area);
      for (const ClHG_CutNet& e : seed._cutNets) {
        const ClHG_ClNet& net = _nets[e.netId];
        const std::size_t d = net._clusters.size();
        if (d < 2 || d > 10 || net._weight == 0) continue;
        const double base = net._weight * (1.0 / double(d + 1));
        for (ClHG_Cluster* c : net._clusters) {
          if (c->_tag != 0 || c == &seed || c->_area > maxChildArea || !compatible(seed, *c) ||
              c->_area + seed._area > maxNewArea || !c->_clusterable ||
              (c->_terminal && seed._terminal))
            continue;
          const double w =
              strict ? base
                     : base / std::sqrt(std::max(_minNonZeroArea / 10, c->_area) + seedFloor);
          c->_connWeight += w;
          // A neighbour on several nets is listed once per net; its weight is zeroed at the first
          // reading below, so later copies cannot win.
          _adjNodes.push_back(c);
        }
      }
      if (_adjNodes.empty()) {
        _bestSeen[seed._id] = DBL_MIN;
        continue;
      }
      double bestWeight = DBL_MIN;
      best.clear();
      for (ClHG_Cluster* c : _adjNodes) {
        const double w = c->_connWeight;
        const bool mutual = w == _bestSeen[c->_id];
        if (w > bestWeight) {
          bestWeight = w;
          // In the strict pass a heavier neighbour that is not mutual empties the list, so the
          // seed stays unmatched rather than take a weaker partner.
          if (mutual || !strict)
            best.assign(1, c);
          else
            best.clear();
        } else if (w == bestWeight && (mutual || !strict)) {
          best.push_back(c);
        }
        c->_connWeight = 0;
      }
      if (best.empty()) {
        _bestSeen[seed._id] = bestWeight;
        continue;
      }
      ClHG_Cluster& partner = best.size() == 1 ? *best[0] : *best[_rng.draw() % best.size()];
      // Tag 5 bars the survivor from a second merge in this level, yet removeAbsorbedClusters,
      // which drops tag 1, keeps it.
      ClHG_Cluster* survivor = mergePair(seed, partner, 5);
      --numToCluster;
      _bestSeen[survivor->_id] = 0;
    }
  };

  if (strictFirst) {
    pass(true);
    if (order.size() >= 2) randomShuffle(order.begin(), order.end(), draw);
  }
  pass(false);
  removeAbsorbedClusters();
}
