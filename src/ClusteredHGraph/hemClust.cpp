/*
 * Clusters level by level, visiting seeds in random order and merging each with one of its best
 * partners at once, so later seeds see the earlier merges. Without a placement the level loop
 * calls the plain matching; with one, populateTreeAnal first gathers a position per node, and
 * pairs too far apart are refused. Both ways share matchingLevel, where a null positions pointer
 * switches the distance test off. Positions and tolerance live in populateTreeAnal and carry over
 * from level to level.
 */
#include <cmath>
#include <iostream>
#include <numeric>

#include "ClusteredHGraph/clustHGraph.h"
#include "HGraph/subHGraph.h"
#include "ZovCommon/zovassert.h"

void HEMClusteredHGraph::populateTree() {
  if (_placement) {
    populateTreeAnal();
    return;
  }
  const unsigned n0 = getGraph(0).getNumNodes();
  _visitOrder.reserve(n0);
  _adjNodes.reserve(200);
  _bestNodes.reserve(200);
  for (ClHG_Cluster* c : _unclusterable) c->_tag = -1;
  runLevelLoop({"HEM Clustering", "Starting another HEM level", true, true, 1000},
               [this](double maxChild, double maxNew, unsigned target, unsigned) {
                 heavyEdgeMatchingLevel(maxChild, maxNew, target);
               });
}

void HEMClusteredHGraph::populateTreeAnal() {
  const HGraphFixed& g0 = getGraph(0);
  const auto* sub = dynamic_cast<const SubHGraph*>(&g0);
  zovfatal(sub != nullptr, "clustering with node positions needs a sub-hypergraph as level 0");
  const unsigned n0 = g0.getNumNodes();
  std::vector<Point> positions(n0, Point(0, 0));
  // Terminals keep the point (0, 0); the distance test skips pairs that contain one.
  for (unsigned i = g0.getNumTerminals(); i < n0; ++i) {
    const unsigned orig = sub->_nodeMapping[i];
    zovfatal(orig < _placement->size(),
             "node " << i << " maps to " << orig << ", outside the placement");
    positions[i] = (*_placement)[orig];
  }
  // Doubled before each level, so the first uses 0.004 and the second 0.008. With a total area of
  // 10000, the distance limits are 0.4 and 0.8.
  double tolerance = 0.002;
  _visitOrder.reserve(n0);
  _adjNodes.reserve(200);
  _bestNodes.reserve(200);
  for (ClHG_Cluster* c : _unclusterable) c->_tag = -1;
  runLevelLoop({"HEM Clustering", "Starting another HEM level", true, true, 1000},
               [&](double maxChild, double maxNew, unsigned target, unsigned) {
                 tolerance *= 2;
                 heavyEdgeMatchingLevelAnal(maxChild, maxNew, target, positions, tolerance);
               });
}

void HEMClusteredHGraph::heavyEdgeMatchingLevel(double maxChildArea, double maxNewArea,
                                                unsigned target) {
  matchingLevel(maxChildArea, maxNewArea, target, nullptr, 0);
}

void HEMClusteredHGraph::heavyEdgeMatchingLevelAnal(double maxChildArea, double maxNewArea,
                                                    unsigned target, std::vector<Point>& positions,
                                                    double& tolerance) {
  matchingLevel(maxChildArea, maxNewArea, target, &positions, tolerance);
}

void HEMClusteredHGraph::matchingLevel(double maxChildArea, double maxNewArea, unsigned target,
                                       std::vector<Point>* positions, double tolerance) {
  const bool talk = _params.verb.forMajStats > 20;
  const unsigned size = static_cast<unsigned>(_clusters.size());
  // With 1000 clusters, a target of 500 and 20 terminal clusters, this is 480.
  const unsigned numToCluster = size - (target + _numTermClusters);  // wraps when target is high
  if (talk) std::cout << "numToCluster: " << numToCluster << std::endl;

  _visitOrder.resize(size);
  std::iota(_visitOrder.begin(), _visitOrder.end(), 0u);
  for (ClHG_Cluster* c : _clusters) c->_tag = 0;
  randomShuffle(_visitOrder.begin(), _visitOrder.end(), _rng);

  double limit = 0;
  unsigned refused = 0;
  if (positions) {
    std::cout << "TOCLUSTER SIZE " << size << "  ";
    limit = std::sqrt(_totalArea) * tolerance;
  }

  forEachSeed(_visitOrder, numToCluster, maxChildArea, talk, [&](ClHG_Cluster& seed) {
    collectBestCandidates(seed, maxChildArea, maxNewArea, 30, false, _adjNodes,
                          _bestNodes, talk);
    if (_bestNodes.empty()) return false;
    // A random number is drawn only when there is a choice. Drawing for a single candidate too
    // would shift the sequence of _rng and change later results for the same seed.
    ClHG_Cluster& partner =
        _bestNodes.size() == 1 ? *_bestNodes[0] : *_bestNodes[_rng.draw() % _bestNodes.size()];
    if (positions && !seed._terminal && !partner._terminal) {
      const Point& a = (*positions)[seed._id];
      const Point& b = (*positions)[partner._id];
      const double dx = a.x - b.x, dy = a.y - b.y;
      if (std::sqrt(dx * dx + dy * dy) > limit) {
        ++refused;
        // The seed's other candidates are not tried in this call. The callback returns true only
        // after a merge.
        return false;
      }
    }
    // Both ids are read before the merge, so the position update does not depend on what mergePair
    // does to the two clusters.
    const unsigned seedId = seed._id, partnerId = partner._id;
    mergePair(seed, partner, 5);
    if (positions) {
      // The midpoint goes into both entries, so it is found under either id: (0, 0) and (4, 2)
      // both become (2, 1). Areas do not weight it.
      Point& a = (*positions)[seedId];
      Point& b = (*positions)[partnerId];
      const Point mid((a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
      a = mid;
      b = mid;
    }
    return true;
  });
  // Comes after the seed loop because _visitOrder holds indexes made for the cluster list as it
  // was at the start of the level.
  removeAbsorbedClusters();
  if (positions) std::cout << " NOT CLUSTERED " << refused << " Tolerance " << limit << std::endl;
}
