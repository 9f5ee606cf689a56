// One balance constraint per partition, on weight dimension 0, between the
// problem's minimum and maximum capacities.
#ifndef PARTITIONING_1BALANCECHK_H
#define PARTITIONING_1BALANCECHK_H

#include <iosfwd>
#include <vector>

#include "Partitioning/partLegXFace.h"

// Holds the limits and the running load of each partition, so a move can be tested or recorded
// without rescanning the modules. The loads are valid only after reinitialize and while each
// change of the assignment is also reported through a move method.
class SingleBalanceLegality : public PartLegalityXFace {
 public:
  // Leaves all loads at zero; reinitialize stops with a fatal error while no assignment is
  // attached.
  explicit SingleBalanceLegality(const PartitioningProblem& problem);
  SingleBalanceLegality(const PartitioningProblem& problem, Partitioning& part);
  ~SingleBalanceLegality() override = default;

  bool isPartLegal() const override;
  double getViolation() const override { return getMaxViolation(); }
  double getDiffFromIdeal() const override { return getMaxDiffFromIdeal(); }
  unsigned getUnderfilledPartition() const override;
  void reinitialize() override;
  void reinitBalances() override;

  bool isLegalMove(unsigned module, unsigned from, unsigned to) const override;
  // Reduces each set to the single partition given by lowestNumPart. Modules in several partitions
  // need the replication variants.
  bool isLegalMove(unsigned module, PartitionIds from, PartitionIds to) const override {
    return isLegalMove(module, from.lowestNumPart(), to.lowestNumPart());
  }
  bool isLegalMoveWithReplication(unsigned module, PartitionIds oldIds,
                                  PartitionIds newIds) const override;
  bool moveModuleTo(unsigned module, unsigned from, unsigned to) override;
  // Has the same reduction to one partition per set as the matching isLegalMove, so other members
  // of the sets leave the loads unchanged.
  bool moveModuleTo(unsigned module, PartitionIds from, PartitionIds to) override {
    return moveModuleTo(module, from.lowestNumPart(), to.lowestNumPart());
  }
  bool moveWithReplication(unsigned module, PartitionIds oldIds, PartitionIds newIds) override;
  unsigned balance(const Partitioning& allowed) override;
  unsigned enforce(const Partitioning& allowed) override;

  double getMaxViolation() const;
  double getMaxDiffFromIdeal() const;

  unsigned getNumPartitions() const { return _numPartitions; }
  // The capacity getters return references to the live vectors, so later moves and recounts show
  // through them.
  const std::vector<double>& getActualCaps() const { return _actualCaps; }
  const std::vector<double>& getMaxCaps() const { return _maxCaps; }
  const std::vector<double>& getMinCaps() const { return _minCaps; }
  const std::vector<double>& getIdealCaps() const { return _idealCaps; }

 private:
  double weightOf(unsigned module) const;

  unsigned _numPartitions;
  // The limits are indexed by partition and replaced temporarily while balance runs.
  std::vector<double> _maxCaps;
  std::vector<double> _minCaps;
  std::vector<double> _idealCaps;
  // Replicated modules count in full in each partition that holds them.
  std::vector<double> _actualCaps;

  friend std::ostream& operator<<(std::ostream& os, const SingleBalanceLegality& leg);
};

std::ostream& operator<<(std::ostream& os, const SingleBalanceLegality& leg);

#endif
