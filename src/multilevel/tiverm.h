// The multilevel 2-way hypergraph partitioner. Its constructor does the whole
// run: it coarsens the problem's netlist into cluster trees (by matching or
// from a name hierarchy), partitions each tree's top level, projects and
// refines level by level down to the netlist, keeps the best solution, and
// improves it by V-cycles. Problems too small for clustering are solved flat.
//
// Afterwards the problem's best slot holds the best solution; getBestCost()
// and getPartitionArea() describe it.
#ifndef MULTILEVEL_TIVERM_H
#define MULTILEVEL_TIVERM_H

#include <memory>

#include "multilevel/baseTiverm.h"

class PlacementWOrient;

class Tiverm : public BaseTiverm {
 public:
  Tiverm(PartitioningProblem& problem, const Parameters& params, FillableHierarchy* hierarchy);
  // The cluster trees compare cell positions (placement may be null).
  Tiverm(PartitioningProblem& problem, const Parameters& params, PlacementWOrient* placement,
         FillableHierarchy* hierarchy);
  ~Tiverm() override = default;

  double getPeakMemory() const { return _peakMemory; }

 protected:
  std::unique_ptr<ClusteredHGraph> _makeClusterTrees(const Partitioning& initial,
                                                     unsigned treeIndex);
  std::unique_ptr<ClusteredHGraph> _makeVCycleTrees(const Partitioning& initial,
                                                    unsigned treeIndex);
  // One multilevel run on one tree; false when its descent was pruned.
  bool _startWithPartProblem(PartitioningProblem& problem, ClusteredHGraph& tree);
  bool _go();
  bool _doMultiLevel();
  void _figureBestCost(PartitioningProblem& problem);
  void _doLastVCycle(double& bestCost, unsigned bestSlot);

  double _peakMemory = 0;

 private:
  void run(PlacementWOrient* placement, bool withPlacement);
  // The tree options of tree i: those of the run, quieter; odd trees use
  // HEM with weight option 6.
  BaseClusteredHGraph::Parameters treeOptions(unsigned treeIndex) const;
  // A tree cut from the name hierarchy, with the terminals' fixed ids.
  std::unique_ptr<ClusteredHGraph> hierarchyTree(const BaseClusteredHGraph::Parameters& options);
  void updatePeak(const char* where);
};

#endif
