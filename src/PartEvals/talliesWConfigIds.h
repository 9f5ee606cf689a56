// Tally evaluators that also keep, per net, the set of partitions its
// movable modules touch (its configuration id) and the union of its
// terminals' sets (its fixed id). The configuration id takes the fixed id in
// when terminals count as modules.
#ifndef PARTEVALS_TALLIESWCONFIGIDS_H
#define PARTEVALS_TALLIESWCONFIGIDS_H

#include <vector>

#include "PartEvals/talliesWCosts.h"

class TalliesWConfigIds : public TalliesWCosts {
 public:
  TalliesWConfigIds(const PartitioningProblem& problem, const Partitioning& part,
                    unsigned terminalsCountAs);
  TalliesWConfigIds(const PartitioningProblem& problem, unsigned terminalsCountAs);
  TalliesWConfigIds(const HGraphFixed& hgraph, const Partitioning& part, unsigned numPartitions,
                    unsigned terminalsCountAs);

  void reinitialize() override;
  void moveModuleTo(unsigned module, unsigned from, unsigned to) override;
  using NetTallies::moveModuleTo;
  void netLostModule(unsigned net, unsigned part) override;
  void netGotModule(unsigned net, unsigned part) override;
  void prettyPrint(std::ostream& os) const override;

  // Recomputes both ids from the assignment.
  void reinitializeProper();

  PartitionIds getConfigId(unsigned net) const { return _configIds[net]; }
  PartitionIds getFixedConfigId(unsigned net) const { return _fixedConfigIds[net]; }

 protected:
  std::vector<PartitionIds> _fixedConfigIds;
  std::vector<PartitionIds> _configIds;
  // Per net and partition, its terminals there: a moved terminal leaves a
  // partition of the fixed id only when it was the last one there.
  std::vector<unsigned> _terminalTallies;
};

#endif
