// Balance checkers: the area held by every partition under one assignment,
// compared with the problem's bounds.
#ifndef PARTITIONING_PARTLEGXFACE_H
#define PARTITIONING_PARTLEGXFACE_H

#include "Partitioning/partProb.h"
#include "Partitioning/partitionData.h"

class HGraphFixed;

// The destructor is defaulted and frees nothing, so the problem, the hypergraph and the assignment
// must outlive the checker.
class PartLegalityXFace {
 public:
  explicit PartLegalityXFace(const PartitioningProblem& problem);
  PartLegalityXFace(const PartitioningProblem& problem, Partitioning& part);
  virtual ~PartLegalityXFace() = default;

  virtual bool isPartLegal() const = 0;
  virtual double getViolation() const = 0;
  virtual double getDiffFromIdeal() const = 0;
  virtual unsigned getUnderfilledPartition() const = 0;
  // The size check; implementations then recount from the assignment.
  virtual void reinitialize();
  virtual void reinitBalances() {}
  // The pointer is switched before the virtual reinitialize() call, because an implementation
  // recounts from the assignment _part points to. In the opposite order the totals would still
  // describe the previous assignment.
  virtual void resetTo(Partitioning& part) {
    _part = &part;
    reinitialize();
  }
  virtual bool isLegalMove(unsigned module, unsigned from, unsigned to) const = 0;
  virtual bool isLegalMove(unsigned module, PartitionIds from, PartitionIds to) const = 0;
  virtual bool isLegalMoveWithReplication(unsigned module, PartitionIds oldIds,
                                          PartitionIds newIds) const = 0;
  virtual bool moveModuleTo(unsigned module, unsigned from, unsigned to) = 0;
  virtual bool moveModuleTo(unsigned module, PartitionIds from, PartitionIds to) = 0;
  virtual bool moveWithReplication(unsigned module, PartitionIds oldIds, PartitionIds newIds) = 0;
  virtual unsigned balance(const Partitioning& allowed);
  virtual unsigned enforce(const Partitioning& allowed);

  const Partitioning* getPartitioning() const { return _part; }

 protected:
  // A pointer, unlike the two references below, so that resetTo() can aim the checker at another
  // assignment. The problem and hypergraph stay the same for the life of the object.
  Partitioning* _part;
  const PartitioningProblem& _problem;
  const HGraphFixed& _hgraph;
};

#endif
