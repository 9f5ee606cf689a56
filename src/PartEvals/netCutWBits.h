// Net cut by partition masks: a net is cut when the sets of its nodes have
// no partition in common. Costs are recomputed from the assignment, so a
// move must be reported after the assignment holds the module's new set.
#ifndef PARTEVALS_NETCUTWBITS_H
#define PARTEVALS_NETCUTWBITS_H

#include <climits>
#include <iosfwd>
#include <vector>

#include "PartEvals/partEvalXFace.h"

class NetCutWBits : public PartEvalXFace {
 public:
  explicit NetCutWBits(const PartitioningProblem& problem);
  NetCutWBits(const PartitioningProblem& problem, const Partitioning& part);
  NetCutWBits(const HGraphFixed& hgraph, const Partitioning& part);
  ~NetCutWBits() override = default;

  unsigned computeCostOfOneNet(unsigned net) const override;
  double computeCostOfOneNetDouble(unsigned net) const override { return computeCostOfOneNet(net); }
  unsigned getNetCost(unsigned net) const override { return _netCosts[net]; }
  double getNetCostDouble(unsigned net) const override { return _netCosts[net]; }
  unsigned getTotalCost() const override { return _totalCost; }
  double getTotalCostDouble() const override { return _totalCost; }
  void reinitialize() override;
  void moveModuleTo(unsigned module, unsigned from, unsigned to) override;
  void moveModuleTo(unsigned module, PartitionIds from, PartitionIds to) override;
  void moveWithReplication(unsigned module, PartitionIds oldIds, PartitionIds newIds) override;
  unsigned getMaxCostOfOneNet() const override { return 1; }
  bool isNetCut() const override { return true; }

 private:
  void recomputeNetsOf(unsigned module);

  unsigned _totalCost = UINT_MAX;
  std::vector<unsigned> _netCosts;

  friend std::ostream& operator<<(std::ostream& os, const NetCutWBits& e);
};

std::ostream& operator<<(std::ostream& os, const NetCutWBits& e);

#endif
