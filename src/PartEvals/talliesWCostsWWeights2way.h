// 2-way tally evaluators with integer net weights, and the weighted net cut.
#ifndef PARTEVALS_TALLIESWCOSTSWWEIGHTS2WAY_H
#define PARTEVALS_TALLIESWCOSTSWWEIGHTS2WAY_H

#include <climits>
#include <vector>

#include "PartEvals/talliesWCosts2way.h"

class TalliesWCostsWWeights2way : public TalliesWCosts2way {
 public:
  TalliesWCostsWWeights2way(const PartitioningProblem& problem, const Partitioning& part,
                            unsigned terminalsCountAs);
  TalliesWCostsWWeights2way(const PartitioningProblem& problem, unsigned terminalsCountAs);
  TalliesWCostsWWeights2way(const HGraphFixed& hgraph, const Partitioning& part,
                            unsigned terminalsCountAs);

  void prettyPrint(std::ostream& os) const override;

  // Net weights rounded to the nearest integer (ties to even).
  void setNetWeights();
  unsigned getNetWeight(unsigned net) const { return _netWeights[net]; }

 protected:
  std::vector<unsigned> _netWeights;
  unsigned _maxNetWeight = UINT_MAX;
};

// Sum of the weights of the nets with modules on both sides.
class NetCut2wayWWeights : public TalliesWCostsWWeights2way {
 public:
  NetCut2wayWWeights(const PartitioningProblem& problem, const Partitioning& part,
                     unsigned terminalsCountAs = 1);
  NetCut2wayWWeights(const PartitioningProblem& problem, unsigned terminalsCountAs = 1);
  NetCut2wayWWeights(const HGraphFixed& hgraph, const Partitioning& part,
                     unsigned terminalsCountAs = 1);
  ~NetCut2wayWWeights() override = default;

  unsigned computeCostOfOneNet(unsigned net) const override {
    return (_tallies[net][0] != 0 && _tallies[net][1] != 0) ? _netWeights[net] : 0;
  }
  void reinitialize() override;
  void moveModuleTo(unsigned module, unsigned from, unsigned to) override;
  void moveModuleTo(unsigned module, PartitionIds from, PartitionIds to) override;
  unsigned getMaxCostOfOneNet() const override { return _maxNetWeight; }
  bool isNetCut() const override { return true; }
  int getDeltaGainDueToNet(unsigned net, unsigned from, unsigned to, unsigned neighbourPart,
                           unsigned any) const override;
  bool netCostNotAffectedByMove(unsigned net, unsigned from, unsigned to) override;

  virtual void moveModuleOnNet(unsigned net, unsigned from, unsigned to);
  virtual bool isNetCut2wayWWeights() const { return true; }
};

// A net weight rounded to the nearest integer, ties to even; fatal for a
// negative, non-finite or over-large weight.
unsigned roundNetWeight(double w);

#endif
