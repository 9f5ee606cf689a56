// Net cut by configuration ids: a net is uncut when its movables sit in one
// partition that its terminals do not exclude.
#ifndef PARTEVALS_NETCUTWCONFIGIDS_H
#define PARTEVALS_NETCUTWCONFIGIDS_H

#include "PartEvals/talliesWConfigIds.h"

class NetCutWConfigIds : public TalliesWConfigIds {
 public:
  NetCutWConfigIds(const PartitioningProblem& problem, const Partitioning& part,
                   unsigned terminalsCountAs = 0);
  explicit NetCutWConfigIds(const PartitioningProblem& problem, unsigned terminalsCountAs = 0);
  NetCutWConfigIds(const HGraphFixed& hgraph, const Partitioning& part, unsigned numPartitions,
                   unsigned terminalsCountAs = 0);
  ~NetCutWConfigIds() override = default;

  unsigned computeCostOfOneNet(unsigned net) const override;
  void reinitialize() override;
  unsigned getMaxCostOfOneNet() const override { return 1; }
  bool isNetCut() const override { return true; }
};

#endif
