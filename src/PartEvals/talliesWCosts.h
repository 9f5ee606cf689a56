// K-way tally evaluators with a stored cost per net and a running total.
#ifndef PARTEVALS_TALLIESWCOSTS_H
#define PARTEVALS_TALLIESWCOSTS_H

#include <climits>
#include <vector>

#include "PartEvals/netTallies.h"

// Answers cost queries from stored values instead of recounting modules. The integer
// computeCostOfOneNet is left to subclasses, and the double variants merely widen integer results.
// Stored figures are valid only after updateAllCosts has run, which the constructors do not do.
class TalliesWCosts : public NetTallies {
 public:
  TalliesWCosts(const PartitioningProblem& problem, const Partitioning& part,
                unsigned terminalsCountAs);
  TalliesWCosts(const PartitioningProblem& problem, unsigned terminalsCountAs);
  TalliesWCosts(const HGraphFixed& hgraph, const Partitioning& part, unsigned numPartitions,
                unsigned terminalsCountAs);

  double computeCostOfOneNetDouble(unsigned net) const override { return computeCostOfOneNet(net); }
  unsigned getNetCost(unsigned net) const override { return _netCosts[net]; }
  double getNetCostDouble(unsigned net) const override { return _netCosts[net]; }
  unsigned getTotalCost() const override { return _totalCost; }
  double getTotalCostDouble() const override { return _totalCost; }
  void recomputeCostOfOneNet(unsigned net) override;
  void prettyPrint(std::ostream& os) const override;
  // Every net's cost computed anew, and their sum.
  virtual void updateAllCosts();

 protected:
  // UINT_MAX stands for a total not computed yet.
  unsigned _totalCost = UINT_MAX;
  // Each entry must equal the net's share in _totalCost, since updates subtract it from there.
  std::vector<unsigned> _netCosts;
};

#endif
