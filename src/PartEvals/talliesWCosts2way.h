// 2-way tally evaluators with a stored cost per net, and the net-cut one.
#ifndef PARTEVALS_TALLIESWCOSTS2WAY_H
#define PARTEVALS_TALLIESWCOSTS2WAY_H

#include <climits>
#include <vector>

#include "PartEvals/netTallies2way.h"

class TalliesWCosts2way : public NetTallies2way {
 public:
  using NetTallies2way::NetTallies2way;

  double computeCostOfOneNetDouble(unsigned net) const override { return computeCostOfOneNet(net); }
  unsigned getNetCost(unsigned net) const override { return _netCosts[net]; }
  double getNetCostDouble(unsigned net) const override { return _netCosts[net]; }
  unsigned getTotalCost() const override { return _totalCost; }
  double getTotalCostDouble() const override { return _totalCost; }
  void recomputeCostOfOneNet(unsigned net) override;
  void prettyPrint(std::ostream& os) const override;
  // Every net's cost from its tallies, and their total.
  virtual void updateAllCosts();

 protected:
  unsigned _totalCost = UINT_MAX;
  // Sized by updateAllCosts().
  std::vector<unsigned> _netCosts;
};

// Number of nets with modules on both sides.
class NetCut2way : public TalliesWCosts2way {
 public:
  NetCut2way(const PartitioningProblem& problem, const Partitioning& part,
             unsigned terminalsCountAs = 1);
  NetCut2way(const PartitioningProblem& problem, unsigned terminalsCountAs = 1);
  NetCut2way(const HGraphFixed& hgraph, const Partitioning& part, unsigned terminalsCountAs = 1);
  ~NetCut2way() override = default;

  unsigned computeCostOfOneNet(unsigned net) const override {
    return (_tallies[net][0] != 0 && _tallies[net][1] != 0) ? 1 : 0;
  }
  void reinitialize() override;
  void moveModuleTo(unsigned module, unsigned from, unsigned to) override;
  void moveModuleTo(unsigned module, PartitionIds from, PartitionIds to) override;
  unsigned getMaxCostOfOneNet() const override { return 1; }
  bool isNetCut() const override { return true; }
  bool isNetCut2way() const override { return true; }
  int getDeltaGainDueToNet(unsigned net, unsigned from, unsigned to, unsigned neighbourPart,
                           unsigned any) const override;
  bool netCostNotAffectedByMove(unsigned net, unsigned from, unsigned to) override;

  virtual void moveModuleOnNet(unsigned net, unsigned from, unsigned to);
};

// FM gain change of a neighbour in partition q for a net with tallies F (the
// mover's side) and T (the other side) before the move, in units of the net's
// weight.
int netCutDeltaGain(unsigned F, unsigned T, bool neighbourOnFromSide);

#endif
