/*
 * Folds duplicate nets if asked, merges clusters of degree one and two, and stores one coarser
 * level.
 */
#include "ClusteredHGraph/clustHGraph.h"

void CutOptClusteredHGraph::populateTree() {
  for (ClHG_Cluster* c : _unclusterable) c->_tag = -1;
  printStatsHeader();
  printStats();
  if (_params.removeDup != 0) removeDuplicateEdges();
  clusterDegree1Nodes();
  clusterDegree2Nodes();
  addHGraph();
  printStats();
  addTopLevelPartitioning();
}
