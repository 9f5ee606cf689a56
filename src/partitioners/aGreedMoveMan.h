// Greedy move managers: one pass offers every node once a move to the other
// of two partitions and keeps it when the balance allows it and the cost of
// the evaluator E does not rise.
#ifndef PARTITIONERS_AGREEDMOVEMAN_H
#define PARTITIONERS_AGREEDMOVEMAN_H

#include <iosfwd>
#include <vector>

#include "PartEvals/bbox1dim.h"
#include "PartEvals/netCutWConfigIds.h"
#include "PartEvals/netCutWNetVec.h"
#include "PartEvals/strayNodes.h"
#include "PartEvals/strayNodes2way.h"
#include "PartEvals/talliesWCosts2way.h"
#include "Partitioning/1balanceChk.h"
#include "Partitioning/partProb.h"
#include "Partitioning/partitionData.h"

// Lets the partitioner run passes and read results without knowing the evaluator type, which it
// picks at run time.
class AcceleratedMoveManagerInterface {
 public:
  // Virtual because the owner deletes the manager through a pointer to this interface.
  virtual ~AcceleratedMoveManagerInterface() = default;

  // One pass; returns the number of moves that lowered the cost.
  virtual unsigned doOnePass() = 0;
  virtual unsigned getCost() const = 0;
  virtual double getCostDouble() const = 0;
  // Attaches to the solution and evaluates it anew.
  virtual void resetTo(PartitioningSolution& sol) = 0;
  virtual double getViolation() const = 0;
  virtual double getImbalance() const = 0;
  virtual const std::vector<double>& getAreas() const = 0;
  virtual void prettyPrint(std::ostream& os) const = 0;

  // Read at the start of each pass, so it can be set after construction, and a change takes effect
  // from the next pass.
  bool _randomized = false;
};

// Holds the evaluator and the balance checker by value and answers the cost and balance queries
// from them, so the answers follow the moves kept since resetTo() without a full evaluation.
template <class E>
class AcceleratedMoveManagerTemplateBase : public AcceleratedMoveManagerInterface {
 public:
  // The problem is kept by reference and must outlive the manager.
  explicit AcceleratedMoveManagerTemplateBase(const PartitioningProblem& problem);

  unsigned getCost() const override { return _eval.getTotalCost(); }
  double getCostDouble() const override { return _eval.getTotalCost(); }
  void resetTo(PartitioningSolution& sol) override;
  double getViolation() const override { return _legality.getMaxViolation(); }
  double getImbalance() const override { return _legality.getMaxDiffFromIdeal(); }
  const std::vector<double>& getAreas() const override { return _legality.getActualCaps(); }
  void prettyPrint(std::ostream& os) const override;

  const E& getEvaluator() const { return _eval; }

 protected:
  // Members are initialized in the order declared here, so the two-partition check made while
  // setting _problem runs before _eval and _legality are built.
  const PartitioningProblem& _problem;
  // Not owned and null until resetTo(); the solution must stay alive while passes run.
  PartitioningSolution* _solution = nullptr;
  // Points into *_solution, so accepted moves change the caller's solution directly.
  Partitioning* _part = nullptr;
  const Partitioning& _fixed;
  E _eval;
  SingleBalanceLegality _legality;
};

template <class E>
class AGreedMoveManager : public AcceleratedMoveManagerTemplateBase<E> {
 public:
  explicit AGreedMoveManager(const PartitioningProblem& problem)
      : AcceleratedMoveManagerTemplateBase<E>(problem) {}
  ~AGreedMoveManager() override = default;

  unsigned doOnePass() override;
};

// Keeps including files from instantiating these templates themselves. The member definitions live
// in the source file, so a new evaluator needs a pair of lines here and a matching pair there.
extern template class AcceleratedMoveManagerTemplateBase<NetCut2way>;
extern template class AcceleratedMoveManagerTemplateBase<StrayNodes2way>;
extern template class AcceleratedMoveManagerTemplateBase<BBox1Dim>;
extern template class AcceleratedMoveManagerTemplateBase<StrayNodes>;
extern template class AcceleratedMoveManagerTemplateBase<NetCutWNetVec>;
extern template class AcceleratedMoveManagerTemplateBase<NetCutWConfigIds>;
extern template class AGreedMoveManager<NetCut2way>;
extern template class AGreedMoveManager<StrayNodes2way>;
extern template class AGreedMoveManager<BBox1Dim>;
extern template class AGreedMoveManager<StrayNodes>;
extern template class AGreedMoveManager<NetCutWNetVec>;
extern template class AGreedMoveManager<NetCutWConfigIds>;

#endif
