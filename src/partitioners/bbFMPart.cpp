/*
 * Runs branch and bound on a problem with one used solution slot and, if that times out, lets FM
 * runs replace its answer, all within the constructor. The fallback lends the problem a temporary
 * buffer, copies the best FM solution into the original slot, and then puts back the original
 * buffer and its records.
 */
#include "partitioners/bbFMPart.h"

#include <iostream>
#include <memory>
#include <vector>

#include "ZovCommon/zovassert.h"
#include "partitioners/fmPart.h"

BBFMPart::BBFMPart(PartitioningProblem& problem, Parameters params)
    : _problem(problem), _parameters(std::move(params)) {
  PartitioningBuffer& used = _problem.getSolnBuffers();
  // Signed arithmetic makes a reversed range show up as a negative count in the message.
  const int numUsed = static_cast<int>(used.endUsedSoln()) - static_cast<int>(used.beginUsedSoln());
  zovfatal(numUsed == 1, "BBFMPart produces only one solution;" << numUsed << " requested\n");

  _parameters.bbParams.verb = _parameters.verb;
  _parameters.msParams.verb = _parameters.verb;

  bool timedOut;
  {
    // The search runs in the constructor; the block ends the object's life before the buffers are
    // swapped, as it refers to a slot in them.
    BBPart bb(_problem, _parameters.bbParams);
    timedOut = bb.timedOut();
  }
  _bbCompleted = true;
  if (!timedOut) return;

  if (_parameters.verb.forActions)
    std::cout << "============== BB part timed out! ==========" << std::endl;
  _bbCompleted = false;

  PartitioningBuffer* old = &_problem.getSolnBuffers();
  const unsigned best = _problem.getBestSolnNum();
  // The buffer swaps reset every per-slot record; keep them to put back.
  const std::vector<double> costs = _problem.getCosts();
  const std::vector<double> violations = _problem.getViolations();
  const std::vector<double> imbalances = _problem.getImbalances();

  auto fresh = std::make_unique<PartitioningBuffer>(static_cast<unsigned>((*old)[best].size()),
                                                    _parameters.numFMStarts, 30);
  (*fresh)[fresh->beginUsedSoln()] = (*old)[best];
  PartitioningBuffer* handedBack = _problem.swapOutSolnBuffers(fresh.get());
  zovfatal(handedBack == old, "Unexpected error");

  double fmCost, fmViolation, fmImbalance;
  {
    FMPartitioner fm(_problem, _parameters.msParams, false);
    // The results are read out while the temporary buffer is still installed, because the swap
    // back resets the records.
    const unsigned fmBest = _problem.getBestSolnNum();
    (*old)[best] = (*fresh)[fmBest];
    fmCost = _problem.getCosts()[fmBest];
    fmViolation = _problem.getViolations()[fmBest];
    fmImbalance = _problem.getImbalances()[fmBest];
  }
  // Must happen before fresh is destroyed, or the problem would keep a pointer to a deleted
  // buffer.
  _problem.swapOutSolnBuffers(old);
  _problem.setBestSolnNum(best);
  // The slot's records hold what FM reports for the solution it holds.
  const std::size_t numSlots = old->size();
  for (auto [records, saved] :
       {std::pair{&_problem.getCosts(), &costs}, std::pair{&_problem.getViolations(), &violations},
        std::pair{&_problem.getImbalances(), &imbalances}}) {
    *records = *saved;
    // Saved records may be shorter than the buffer; padding makes the writes to index best below
    // valid.
    if (records->size() < numSlots) records->resize(numSlots, -1);
  }
  _problem.getCosts()[best] = fmCost;
  _problem.getViolations()[best] = fmViolation;
  _problem.getImbalances()[best] = fmImbalance;
}
