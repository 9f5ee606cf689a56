// The greedy flat partitioner: every start takes a random weight-balanced
// solution and improves it by greedy passes (each node offered one move to
// the other partition, kept when the balance allows it and the cost does not
// rise) until a pass lowers the cost no more. Two partitions only.
#ifndef PARTITIONERS_AGREEDPART_H
#define PARTITIONERS_AGREEDPART_H

#include <memory>

#include "partitioners/aGreedMoveMan.h"
#include "partitioners/multiStartPart.h"

class AGreedPartitioner : public MultiStartPartitioner {
 public:
  // skipSolnGen: the used slots already hold the starting solutions.
  AGreedPartitioner(PartitioningProblem& problem, const Parameters& params,
                    bool skipSolnGen = false);
  ~AGreedPartitioner() override = default;

  void doOne(unsigned start) override { doOneAGreed(start); }

  virtual void setMoveManager();
  virtual void doOneAGreed(unsigned start);

  unsigned getMovesMade() const { return _movesMade; }
  double getTotalTime() const { return _totalTime; }
  // Passes made by the last start.
  unsigned getNumPassesOfLastStart() const { return _lastPasses; }

 private:
  std::unique_ptr<AcceleratedMoveManagerInterface> _moveManager;
  bool _skipSolnGen;
  unsigned _movesMade = 0;
  double _totalTime = 0;
  unsigned _lastPasses = 0;
};

#endif
