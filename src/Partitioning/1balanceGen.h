// Initial-solution generators: each fills one solution slot with a complete
// assignment (one partition per node) and returns the weight put into every
// partition. Only weight dimension 0 is used.
#ifndef PARTITIONING_1BALANCEGEN_H
#define PARTITIONING_1BALANCEGEN_H

#include <vector>

#include "Partitioning/partProb.h"
#include "Partitioning/partitionData.h"
#include "ZovCommon/r250.h"

// Every node into the first allowed partition counting cyclically from a
// start partition that advances by one at every call.
class AllToOneGen {
 public:
  explicit AllToOneGen(const PartitioningProblem& problem) : _problem(problem) {}
  std::vector<double> generateSoln(Partitioning& soln);

  static unsigned counter;

 private:
  const PartitioningProblem& _problem;
};

// Heaviest node first, into a random partition with room, with chances
// proportional to the room ("RandomizedEngineers").
class SBGWeightRand {
 public:
  explicit SBGWeightRand(const PartitioningProblem& problem) : _problem(problem) {}
  std::vector<double> generateSoln(Partitioning& soln);
  bool assignNodeToPartition(Partitioning& soln, unsigned node, unsigned numCandidates,
                             double leastChance, std::vector<double>& minRoom,
                             std::vector<double>& targetRoom, std::vector<double>& maxRoom,
                             std::vector<double>& chances);

  static RandomRawUnsignedT<RandomKernel250> _ru;

 private:
  const PartitioningProblem& _problem;
};

// 2-way random placement with a room test.
class SBGRandDutt {
 public:
  explicit SBGRandDutt(const PartitioningProblem& problem) : _problem(problem) {}
  std::vector<double> generateSoln(Partitioning& soln);

  static RandomRawUnsignedT<RandomKernel250> _ru;

 private:
  const PartitioningProblem& _problem;
};

// 2-way random placement that sends most high-degree nodes to one side.
class SBGRandVeryIllegal {
 public:
  explicit SBGRandVeryIllegal(const PartitioningProblem& problem) : _problem(problem) {}
  std::vector<double> generateSoln(Partitioning& soln);

  static RandomRawUnsignedT<RandomKernel250> _ru;

 private:
  const PartitioningProblem& _problem;
};

#endif
