// The common frame of the flat partitioners: one independent start per used
// solution slot, a summary of every slot, and the choice of the best slot.
#ifndef PARTITIONERS_MULTISTARTPART_H
#define PARTITIONERS_MULTISTARTPART_H

#include <cfloat>
#include <climits>
#include <iosfwd>
#include <memory>
#include <vector>

#include "PartEvals/evalRegistry.h"
#include "Partitioning/partProb.h"
#include "Partitioning/partitionData.h"
#include "Partitioning/solnGenType.h"
#include "ZovCommon/verbosity.h"
#include "partitioners/moveRegistry.h"

class MultiStartPartitioner {
 public:
  // Options of all flat partitioners.
  class Parameters {
   public:
    // The values of an empty command line.
    Parameters();
    Parameters(int argc, const char** argv);
    Parameters(const Parameters&) = default;
    // Copies the verbosity with all its levels, whatever this one had.
    Parameters& operator=(const Parameters& other);
    ~Parameters() = default;

    Verbosity verb;
    MoveManagerType moveManager;
    PartEvalType evaluator;
    SolnGenType solnGen;
    bool legOnly = false;
    unsigned useClip = 0;  // 0, 1 or 2 ("half-true")
    bool earlyStop = false;
    double maxHillHeightFactor = 0;
    double maxHillWidth = 100;  // percent of the nodes
    bool printHillStats = false;
    unsigned maxNumMoves = 0;       // 0: no limit
    double minPassImprovement = 0;  // percent
    unsigned maxNumPasses = 0;      // 0: no limit
    unsigned relaxedTolerancePasses = 0;
    int unCork = 1;
    unsigned skipNetsLargerThan = UINT_MAX;
    double skipLargestNets = 0;  // percent
    bool randomizedPart = false;
    bool doFirstLIFOPass = false;
    bool allowCorkingNodes = false;
    bool allowIllegalMoves = false;
    bool tieBreakOnPins = false;
    bool wiggleTerms = true;
    bool saveMoveLog = false;
    bool useWts = true;
    bool mapBasedGC = false;
  };

  MultiStartPartitioner(PartitioningProblem& problem, const Parameters& params);
  MultiStartPartitioner(const MultiStartPartitioner&) = delete;
  MultiStartPartitioner& operator=(const MultiStartPartitioner&) = delete;

  // One start into the slot; fills the slot's cost, imbalance and violation.
  virtual void doOne(unsigned slot) = 0;
  virtual ~MultiStartPartitioner() = default;
  virtual void runMultiStart();
  virtual unsigned getBestSolnPinImbalance() const;
  virtual double getAveNumPassesMade() const { return DBL_MAX; }
  virtual double getAveNumMovesAttempted() const { return DBL_MAX; }
  virtual double getAveNumMovesMade() const { return DBL_MAX; }

  const Parameters& getParameters() const { return _params; }
  PartitioningProblem& getProblem() const { return _problem; }
  const PartitioningSolution& getSolution(unsigned slot) const { return *_solutions[slot]; }
  unsigned getBestSolnNum() const { return _bestSolnNum; }
  unsigned getBestCost() const { return _bestCost; }
  double getAveCost() const { return _aveCost; }
  double getStdDev() const { return _stdDev; }
  unsigned getNumLegalSolns() const { return _numLegalSolns; }
  double getUserTime() const { return _userTime; }
  double getMaxHillHeight() const { return _maxHillHeight; }
  double getMaxGoodHillHeight() const { return _maxGoodHillHeight; }
  double getMaxHillWidth() const { return _maxHillWidth; }
  double getMaxGoodHillWidth() const { return _maxGoodHillWidth; }

 protected:
  void setBestSolAndAverageCost();

  Parameters _params;
  PartitioningProblem& _problem;
  std::vector<std::unique_ptr<PartitioningSolution>> _solutions;
  unsigned _bestSolnNum = UINT_MAX;
  double _userTime = 0;
  double _aveCost = DBL_MAX;
  unsigned _bestCost = UINT_MAX;
  double _stdDev = DBL_MAX;
  unsigned _numLegalSolns = UINT_MAX;
  double _maxHillHeight = 1.0;
  double _maxGoodHillHeight = 1.0;
  double _curHillHeight = 1.0;
  double _maxHillWidth = 0;
  double _maxGoodHillWidth = 0;
  double _curHillWidth = 0;
};

std::ostream& operator<<(std::ostream& os, const MultiStartPartitioner::Parameters& p);

#endif
