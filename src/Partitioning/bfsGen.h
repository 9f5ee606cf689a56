// 2-way initial solutions by a randomised two-queue breadth-first search cut
// at the position with the fewest cut nets within partition 0's bounds.
#ifndef PARTITIONING_BFSGEN_H
#define PARTITIONING_BFSGEN_H

#include <vector>

#include "Partitioning/partProb.h"
#include "Partitioning/partitionData.h"

class SBGWeightBfs {
 public:
  explicit SBGWeightBfs(const PartitioningProblem& problem) : _problem(problem) {}
  std::vector<double> generateSoln(Partitioning& soln);

 private:
  const PartitioningProblem& _problem;
};

#endif
