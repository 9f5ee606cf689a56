// The cluster tree of a hypergraph, built in the constructor by one of six
// clustering rules: five matching rules (heavy-edge matching and its
// variants, random matching) and CutOpt, which merges clusters of degree one
// and two only. Alternatively the levels are cut from a name hierarchy.
#ifndef CLUSTEREDHGRAPH_CLUSTHGRAPH_H
#define CLUSTEREDHGRAPH_CLUSTHGRAPH_H

#include <vector>

#include "ClusteredHGraph/clusterTree.h"
#include "Placement/placement.h"
#include "geometry/point.h"

class FillableHierarchy;

class HEMClusteredHGraph : public virtual ClHG_ClusterTreeBase {
 public:
  void populateTree();
  // With node positions: pairs too far apart are not merged.
  void populateTreeAnal();
  void heavyEdgeMatchingLevel(double maxChildArea, double maxNewArea, unsigned target);
  void heavyEdgeMatchingLevelAnal(double maxChildArea, double maxNewArea, unsigned target,
                                  std::vector<Point>& positions, double& tolerance);

 protected:
  HEMClusteredHGraph() = default;
  ~HEMClusteredHGraph() override = default;

  void matchingLevel(double maxChildArea, double maxNewArea, unsigned target,
                     std::vector<Point>* positions, double tolerance);

  std::vector<ClHG_Cluster*> _adjNodes;
  std::vector<ClHG_Cluster*> _bestNodes;
  std::vector<unsigned> _visitOrder;
  PlacementWOrient* _placement = nullptr;
};

class PinHEMClusteredHGraph : public virtual ClHG_ClusterTreeBase {
 public:
  void populateTree();
  void heavyEdgeMatchingLevel(double maxChildArea, double maxNewArea, unsigned target);

 protected:
  PinHEMClusteredHGraph() = default;
  ~PinHEMClusteredHGraph() override = default;

  std::vector<ClHG_Cluster*> _adjNodes;
  std::vector<ClHG_Cluster*> _bestNodes;
  std::vector<unsigned> _visitOrder;
};

class BestHEMClusteredHGraph : public virtual ClHG_ClusterTreeBase {
 public:
  void populateTree();
  // strictFirst: a pass of mutual best choices before the relaxed one.
  void heavyEdgeMatchingLevel(double maxChildArea, double maxNewArea, unsigned target,
                              bool strictFirst);

 protected:
  BestHEMClusteredHGraph() = default;
  ~BestHEMClusteredHGraph() override = default;

  std::vector<ClHG_Cluster*> _adjNodes;
  std::vector<double> _bestSeen;
};

// A proposed pair of one GreedyHEM level.
struct HEMMatchRecord {
  ClHG_Cluster* seedCl;
  ClHG_Cluster* partnerCl;
  double weight;
  // The heavier record comes first.
  bool operator<(const HEMMatchRecord& other) const { return weight > other.weight; }
};

class GreedyHEMClusteredHGraph : public virtual ClHG_ClusterTreeBase {
 public:
  void populateTree();
  // The target is not used: the better half of all proposals is matched.
  void heavyEdgeMatchingLevel(double maxChildArea, double maxNewArea, unsigned target);

 protected:
  GreedyHEMClusteredHGraph() = default;
  ~GreedyHEMClusteredHGraph() override = default;

  std::vector<ClHG_Cluster*> _adjNodes;
  std::vector<ClHG_Cluster*> _bestNodes;
  std::vector<HEMMatchRecord> _matchRecords;
};

class CutOptClusteredHGraph : public virtual ClHG_ClusterTreeBase {
 public:
  void populateTree();

 protected:
  CutOptClusteredHGraph() = default;
  ~CutOptClusteredHGraph() override = default;
};

class RandomClusteredHGraph : public virtual ClHG_ClusterTreeBase {
 public:
  void populateTree();
  void randomEdgeMatchingLevel(double maxChildArea, double maxNewArea, unsigned target);

 protected:
  RandomClusteredHGraph() = default;
  ~RandomClusteredHGraph() override = default;

  std::vector<ClHG_Cluster*> _adjNodes;
  std::vector<unsigned> _visitOrder;
};

class ClusteredHGraph : public HEMClusteredHGraph,
                        public PinHEMClusteredHGraph,
                        public BestHEMClusteredHGraph,
                        public GreedyHEMClusteredHGraph,
                        public CutOptClusteredHGraph,
                        public RandomClusteredHGraph {
 public:
  ClusteredHGraph(const HGraphFixed& graph, const Parameters& params);
  ClusteredHGraph(const HGraphFixed& graph, const Parameters& params, const Partitioning& fixed);
  // `placement` (may be null) makes HEM compare node positions; the graph
  // must then be a SubHGraph of the placement's netlist.
  ClusteredHGraph(const HGraphFixed& graph, const Parameters& params, const Partitioning& fixed,
                  const Partitioning& initial, PlacementWOrient* placement);
  // Levels cut from the filled name hierarchy of `graph`.
  ClusteredHGraph(FillableHierarchy& hierarchy, const HGraphFixed& graph, const Parameters& params);
  ~ClusteredHGraph() override = default;

  // Runs the rule of the clustering type.
  void setupTree();
  void createLevels(const FillableHierarchy& hierarchy);
};

#endif
