// Partition evaluators: the cost of an assignment, net by net, kept up to date
// while a partitioner moves modules one at a time.
//
// Attach with a constructor that takes the assignment, or with resetTo();
// report every move with moveModuleTo(module, from, to); read the running
// figures with getTotalCost() and getNetCost().
#ifndef PARTEVALS_PARTEVALXFACE_H
#define PARTEVALS_PARTEVALXFACE_H

#include "Partitioning/partProb.h"
#include "Partitioning/partitionData.h"

class HGraphFixed;

class PartEvalXFace {
 public:
  PartEvalXFace(const PartitioningProblem& problem, const Partitioning& part);
  explicit PartEvalXFace(const PartitioningProblem& problem);
  PartEvalXFace(const HGraphFixed& hgraph, const Partitioning& part);
  virtual ~PartEvalXFace() = default;

  virtual unsigned computeCostOfOneNet(unsigned net) const = 0;
  virtual double computeCostOfOneNetDouble(unsigned net) const = 0;
  virtual unsigned getNetCost(unsigned net) const = 0;
  virtual double getNetCostDouble(unsigned net) const = 0;
  virtual unsigned getTotalCost() const = 0;
  virtual double getTotalCostDouble() const = 0;
  // The size check; implementations then rebuild everything from the assignment.
  virtual void reinitialize();
  virtual void resetTo(const Partitioning& part) {
    _part = &part;
    reinitialize();
  }
  virtual void moveModuleTo(unsigned module, unsigned from, unsigned to) = 0;
  virtual void moveModuleTo(unsigned module, PartitionIds from, PartitionIds to) = 0;
  virtual void moveWithReplication(unsigned module, PartitionIds oldIds, PartitionIds newIds) = 0;
  virtual unsigned getMinCostOfOneNet() const { return 0; }
  virtual double getMinCostOfOneNetDouble() const { return getMinCostOfOneNet(); }
  virtual unsigned getMaxCostOfOneNet() const = 0;
  virtual double getMaxCostOfOneNetDouble() const { return getMaxCostOfOneNet(); }
  virtual bool isNetCut() const { return false; }
  virtual bool isNetCut2way() const { return false; }
  // Change of the gain of another module of the net, in partition
  // neighbourPart, caused by moving a module from `from` to `to`.
  virtual int getDeltaGainDueToNet(unsigned net, unsigned from, unsigned to, unsigned neighbourPart,
                                   unsigned any) const;
  // True when the move changes neither the net's cost nor any gain on it.
  virtual bool netCostNotAffectedByMove(unsigned net, unsigned from, unsigned to) {
    (void)net, (void)from, (void)to;
    return false;
  }

  const Partitioning* getPartitioning() const { return _part; }
  const PartitioningProblem* getProblem() const { return _problem; }
  const HGraphFixed& getHGraph() const { return _hgraph; }

 protected:
  const Partitioning* _part;
  const PartitioningProblem* _problem;
  const HGraphFixed& _hgraph;
};

#endif
