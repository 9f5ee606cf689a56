// Per net, the number of modules on its minority side.
#ifndef PARTEVALS_STRAYNODES2WAY_H
#define PARTEVALS_STRAYNODES2WAY_H

#include <algorithm>
#include <climits>

#include "PartEvals/talliesWCosts2way.h"

class StrayNodes2way : public TalliesWCosts2way {
 public:
  StrayNodes2way(const PartitioningProblem& problem, const Partitioning& part,
                 unsigned terminalsCountAs = 2);
  StrayNodes2way(const PartitioningProblem& problem, unsigned terminalsCountAs = 2);
  StrayNodes2way(const HGraphFixed& hgraph, const Partitioning& part,
                 unsigned terminalsCountAs = 2);
  ~StrayNodes2way() override = default;

  unsigned computeCostOfOneNet(unsigned net) const override {
    return std::min(_tallies[net][0], _tallies[net][1]);
  }
  void reinitialize() override;
  unsigned getMaxCostOfOneNet() const override { return _maxNetCost; }

  // The largest net cost bound, then all costs.
  void reinitializeProper();

 private:
  unsigned _maxNetCost = UINT_MAX;
};

#endif
