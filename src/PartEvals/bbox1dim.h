// The span of the partitions a net touches, for partitions in a row: the
// highest index of its configuration id minus the lowest.
#ifndef PARTEVALS_BBOX1DIM_H
#define PARTEVALS_BBOX1DIM_H

#include "PartEvals/netVec.h"

class BBox1Dim : public NetVecGeneric {
 public:
  BBox1Dim(const PartitioningProblem& problem, const Partitioning& part,
           unsigned terminalsCountAs = 1);
  explicit BBox1Dim(const PartitioningProblem& problem, unsigned terminalsCountAs = 1);
  BBox1Dim(const HGraphFixed& hgraph, const Partitioning& part, unsigned numPartitions,
           unsigned terminalsCountAs = 1);
  ~BBox1Dim() override = default;

  unsigned computeCostOfOneNet(unsigned net) const override { return _costTable[tableIndex(net)]; }
  unsigned getMaxCostOfOneNet() const override { return _numPartitions; }
  unsigned computeCostToCache(unsigned configId) override;
  // Fills the table (costs are not updated).
  virtual void precomputeTable();

  static unsigned _costTable[kTableEntries];
};

#endif
