// K-way tally evaluators: every net keeps a count of its modules per
// partition (a terminal counts as _terminalsCountAs modules). A module is
// counted in the lowest partition of its set.
#ifndef PARTEVALS_NETTALLIES_H
#define PARTEVALS_NETTALLIES_H

#include <iosfwd>
#include <vector>

#include "PartEvals/partEvalXFace.h"

class NetTallies : public PartEvalXFace {
 public:
  NetTallies(const PartitioningProblem& problem, const Partitioning& part,
             unsigned terminalsCountAs);
  NetTallies(const PartitioningProblem& problem, unsigned terminalsCountAs);
  NetTallies(const HGraphFixed& hgraph, const Partitioning& part, unsigned numPartitions,
             unsigned terminalsCountAs);

  void reinitialize() override;
  void moveModuleTo(unsigned module, unsigned from, unsigned to) override;
  void moveModuleTo(unsigned module, PartitionIds from, PartitionIds to) override;
  void moveWithReplication(unsigned module, PartitionIds oldIds, PartitionIds newIds) override;

  virtual void recomputeCostOfOneNet(unsigned net);
  virtual void netLostModule(unsigned net, unsigned part);
  virtual void netGotModule(unsigned net, unsigned part);
  virtual void updateNetForMovedModule(unsigned net, unsigned from, unsigned to);
  virtual void prettyPrint(std::ostream& os) const;

  // Recounts the tallies from the assignment.
  void reinitializeProper();

  unsigned getTally(unsigned net, unsigned part) const {
    return _tallies[std::size_t(net) * _numPartitions + part];
  }
  unsigned getNumPartitions() const { return _numPartitions; }
  unsigned getTerminalsCountAs() const { return _terminalsCountAs; }

 protected:
  unsigned& tally(unsigned net, unsigned part) {
    return _tallies[std::size_t(net) * _numPartitions + part];
  }
  // The partitions below k.
  PartitionIds allParts() const {
    PartitionIds m;
    m.setToAll(_numPartitions);
    return m;
  }
  void printTallies(std::ostream& os, unsigned net) const;

  unsigned _terminalsCountAs;
  unsigned _numPartitions;
  // One row of k counts per net.
  std::vector<unsigned> _tallies;
};

#endif
