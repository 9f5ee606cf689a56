/*
 * Builds the tree inside the constructors. Each one passes the graph and the given partitionings
 * to the shared virtual base, which sets up the clusters, and then fills the levels from a
 * clustering rule or a name hierarchy. setupTree maps the clustering type of the parameters to one
 * populateTree, times the run and reports it at higher verbosity.
 */
#include "ClusteredHGraph/clustHGraph.h"

#include <iostream>

#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"

ClusteredHGraph::ClusteredHGraph(const HGraphFixed& graph, const Parameters& params)
    : ClHG_ClusterTreeBase(graph, params, nullptr, nullptr) {
  setupTree();
}

ClusteredHGraph::ClusteredHGraph(const HGraphFixed& graph, const Parameters& params,
                                 const Partitioning& fixed)
    : ClHG_ClusterTreeBase(graph, params, &fixed, nullptr) {
  setupTree();
}

ClusteredHGraph::ClusteredHGraph(const HGraphFixed& graph, const Parameters& params,
                                 const Partitioning& fixed, const Partitioning& initial,
                                 PlacementWOrient* placement)
    : ClHG_ClusterTreeBase(graph, params, &fixed, &initial) {
  // Must be set before setupTree, because the whole tree is built within that call.
  _placement = placement;
  setupTree();
}

ClusteredHGraph::ClusteredHGraph(FillableHierarchy& hierarchy, const HGraphFixed& graph,
                                 const Parameters& params)
    : ClHG_ClusterTreeBase(graph, params, nullptr, nullptr) {
  createLevels(hierarchy);
}

void ClusteredHGraph::setupTree() {
  Timer timer;
  const unsigned type = static_cast<ClHG_ClusteringType::Type>(_params.clType);
  // The type is also the index into lines below, so it is checked first.
  zovfatal(type <= ClHG_ClusteringType::Random, "Cluster Type without a ctor");
  static const char* const lines[] = {" HEM Clustering Tree",     " PinHEM Clustering Tree",
                                      " BestHEM Clustering Tree", " GreedyHEM Clustering Tree",
                                      " CutOpt Clustering Tree",  " Random Clustering Tree"};
  if (_params.verb.forActions > 1) std::cout << lines[type] << std::endl;
  switch (type) {
    case ClHG_ClusteringType::HEM:
      // The six rule classes each have a populateTree, so the call must name its class; all of
      // them work on the one virtual base.
      HEMClusteredHGraph::populateTree();
      break;
    case ClHG_ClusteringType::PHEM:
      PinHEMClusteredHGraph::populateTree();
      break;
    case ClHG_ClusteringType::BHEM:
      BestHEMClusteredHGraph::populateTree();
      break;
    case ClHG_ClusteringType::GRHEM:
      GreedyHEMClusteredHGraph::populateTree();
      break;
    case ClHG_ClusteringType::CutOpt:
      CutOptClusteredHGraph::populateTree();
      break;
    default:
      RandomClusteredHGraph::populateTree();
      break;
  }
  timer.stop();
  if (_params.verb.forMajStats > 5)
    std::cout << "ClTree Construction took " << timer.getUserTime() << std::endl;
}
