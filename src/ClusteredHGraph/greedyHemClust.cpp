/*
 * Clusters level by level, ranking the candidate pairs of a whole level before merging any of
 * them. Each level gathers the best partners of every eligible seed, shuffles and sorts the pairs,
 * and merges from the heaviest down to the median weight. A pair is merged only while both tags
 * are still 0, the value set at the start of the level.
 */
#include <algorithm>

#include "ClusteredHGraph/clustHGraph.h"

void GreedyHEMClusteredHGraph::populateTree() {
  _adjNodes.reserve(200);
  _bestNodes.reserve(200);
  for (ClHG_Cluster* c : _unclusterable) c->_tag = -1;
  runLevelLoop({nullptr, nullptr, false, true, 10000},
               [this](double maxChild, double maxNew, unsigned target, unsigned) {
                 heavyEdgeMatchingLevel(maxChild, maxNew, target);
               });
}

void GreedyHEMClusteredHGraph::heavyEdgeMatchingLevel(double maxChildArea, double maxNewArea,
                                                      unsigned /*target*/) {
  for (ClHG_Cluster* c : _clusters) c->_tag = 0;
  _matchRecords.clear();
  for (ClHG_Cluster* s : _clusters) {
    if (!passesSeedTest(*s, maxChildArea)) continue;
    const double bestWeight = collectBestCandidates(*s, maxChildArea, maxNewArea, 10, false,
                                                    _adjNodes, _bestNodes, false);
    for (ClHG_Cluster* b : _bestNodes) _matchRecords.push_back({s, b, bestWeight});
  }
  shuffleWithOwnSeed(_matchRecords.begin(), _matchRecords.end());
  // Stable: records of equal weight keep their shuffled order, whatever the
  // standard library.
  std::stable_sort(_matchRecords.begin(), _matchRecords.end());

  if (!_matchRecords.empty()) {
    // Weights 9, 7, 7, 7, 2 give index 2 and threshold 7, so four pairs are tried, as ties with
    // the median count. The break relies on descending order.
    const double threshold = _matchRecords[_matchRecords.size() / 2].weight;
    for (const HEMMatchRecord& r : _matchRecords) {
      if (r.weight < threshold) break;
      if (r.seedCl->_tag != 0 || r.partnerCl->_tag != 0) continue;
      mergePair(*r.seedCl, *r.partnerCl, 5);
    }
  }
  removeAbsorbedClusters();
}
