// Per net, the number of its modules outside its majority partition
// (terminals count as two modules each).
#ifndef PARTEVALS_STRAYNODES_H
#define PARTEVALS_STRAYNODES_H

#include <climits>
#include <vector>

#include "PartEvals/talliesWCosts.h"

class StrayNodes : public TalliesWCosts {
 public:
  StrayNodes(const PartitioningProblem& problem, const Partitioning& part,
             unsigned terminalsCountAs = 2);
  explicit StrayNodes(const PartitioningProblem& problem, unsigned terminalsCountAs = 2);
  StrayNodes(const HGraphFixed& hgraph, const Partitioning& part, unsigned numPartitions,
             unsigned terminalsCountAs = 2);
  ~StrayNodes() override = default;

  unsigned computeCostOfOneNet(unsigned net) const override {
    return _netDegree[net] - _maxPartSize[net];
  }
  void reinitialize() override;
  unsigned getMaxCostOfOneNet() const override { return _maxNetCost; }
  void updateNetForMovedModule(unsigned net, unsigned from, unsigned to) override;
  void prettyPrint(std::ostream& os) const override;

  // Degrees, majorities and the cost bound from the tallies, then all costs.
  void reinitializeProper();

  unsigned getMaxPart(unsigned net) const { return _maxPart[net]; }
  unsigned getMaxPartSize(unsigned net) const { return _maxPartSize[net]; }

 private:
  void findMajority(unsigned net);

  std::vector<unsigned> _netDegree;
  std::vector<unsigned> _maxPartSize;
  std::vector<unsigned> _maxPart;
  unsigned _maxNetCost = UINT_MAX;
};

#endif
