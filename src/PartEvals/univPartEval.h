// Costs a complete assignment with the evaluator that a PartEvalType names.
#ifndef PARTEVALS_UNIVPARTEVAL_H
#define PARTEVALS_UNIVPARTEVAL_H

#include <memory>

#include "PartEvals/evalRegistry.h"
#include "PartEvals/partEvalXFace.h"

class UniversalPartEval {
 public:
  explicit UniversalPartEval(PartEvalType type) : _type(type) {}

  unsigned computeCost(const PartitioningProblem& problem, const Partitioning& part) const;
  // " Cut edge sizes : " and the sizes of the nets of non-zero cost.
  void printStatsForNon0CostNets(const PartitioningProblem& problem,
                                 const Partitioning& part) const;
  // Distinct non-terminal modules on nets of non-zero cost.
  unsigned getNumModulesOnNon0CostNets(const PartitioningProblem& problem,
                                       const Partitioning& part) const;

  PartEvalType getType() const { return _type; }

  // The evaluator of `type`, evaluated on the assignment, with the terminal
  // count its users give it.
  static std::unique_ptr<PartEvalXFace> makeEvaluator(PartEvalType type,
                                                      const PartitioningProblem& problem,
                                                      const Partitioning& part);

 private:
  PartEvalType _type;
};

#endif
