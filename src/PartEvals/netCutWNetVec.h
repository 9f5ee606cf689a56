// Net cut by table look-up: 1 for a configuration id of two or more
// partitions (terminals count as one module each).
#ifndef PARTEVALS_NETCUTWNETVEC_H
#define PARTEVALS_NETCUTWNETVEC_H

#include "PartEvals/netVec.h"

class NetCutWNetVec : public NetVecGeneric {
 public:
  NetCutWNetVec(const PartitioningProblem& problem, const Partitioning& part,
                unsigned terminalsCountAs = 1);
  explicit NetCutWNetVec(const PartitioningProblem& problem, unsigned terminalsCountAs = 1);
  NetCutWNetVec(const HGraphFixed& hgraph, const Partitioning& part, unsigned numPartitions,
                unsigned terminalsCountAs = 1);
  ~NetCutWNetVec() override = default;

  unsigned computeCostOfOneNet(unsigned net) const override { return _costTable[tableIndex(net)]; }
  unsigned getMaxCostOfOneNet() const override { return 1; }
  bool isNetCut() const override { return true; }
  unsigned computeCostToCache(unsigned configId) override;
  // Fills the table, then every net's cost.
  virtual void precomputeTable();

  static unsigned _costTable[kTableEntries];
};

#endif
