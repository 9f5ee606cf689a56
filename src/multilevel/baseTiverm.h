// The level machinery of the multilevel 2-way partitioner: its options, the
// pair of solution buffers through which solutions travel from level to
// level, the results of a run, and the partitioning of one level of a
// cluster tree with a flat partitioner. Tiverm (tiverm.h) drives it.
#ifndef MULTILEVEL_BASETIVERM_H
#define MULTILEVEL_BASETIVERM_H

#include <cfloat>
#include <climits>
#include <iosfwd>
#include <memory>
#include <vector>

#include "ClusteredHGraph/baseClustHGraph.h"
#include "Partitioning/partProb.h"
#include "Partitioning/partitionData.h"
#include "geometry/bbox.h"
#include "geometry/point.h"
#include "partitioners/multiStartPart.h"
#include "partitioners/partRegistry.h"

class ClusteredHGraph;
class FillableHierarchy;

class BaseTiverm {
 public:
  // The flat partitioner's options come first, so the set can be passed
  // wherever flat options are expected.
  class Parameters : public MultiStartPartitioner::Parameters {
   public:
    enum SavePartProb : unsigned {
      NeverSave = 0,
      AtAllLastLevels = 1,
      AtAllLevels = 2,
      AtFirstLevelOfFirst = 3,
      AtLastLevelOfFirst = 4,
      AtAllLevelsOfFirst = 5
    };
    enum TwoPartCalls : unsigned { ALL = 0, TOPONLY = 1, ALLBUTLAST = 2, NEVER = 3 };
    enum VCycling : unsigned {
      NoVcycles = 0,
      Exclusive = 1,
      Relaxed = 2,
      Relaxed2 = 3,
      Comprehensive = 4,
      Initial = 5
    };

    // The values of an empty command line.
    Parameters();
    Parameters(int argc, const char** argv);
    Parameters(const Parameters&) = default;
    Parameters& operator=(const Parameters&) = default;

    SavePartProb savePartProb = NeverSave;
    PartitionerType partitionerType;
    bool useBBonTop = false;
    double partFuzziness = 0.0;
    unsigned mlRunsPerClustering = 1;
    unsigned solnPoolOnTopLevel = 3;
    double toleranceMultiple = 2.0;
    double toleranceAlpha = 0.0;
    TwoPartCalls useTwoPartCalls = TOPONLY;
    unsigned mlNetThreshold = 0;
    VCycling mlVcycling = Exclusive;
    unsigned mlTimeLimit = 0;
    bool mlClusterToTerminals = false;
    bool seedTopLvlSoln = false;
    unsigned mlPruningPercent = 10000;
    double mlPruningPoint = 30.0;
    unsigned maxNumPassesAtBottom = 0;
    unsigned maxPassesAfterTopLevels = 2;
    unsigned vcNumFailures = 1;
    double vcImproveRatio = 1.0;
    double vc1ClusterRatio = 2.0;
    unsigned vc1FirstLevel = 200;
    double vc1LevelGrowth = 2.0;
    double vc2ClusterRatio = 1.3;
    unsigned vc2FirstLevel = 200;
    double vc2LevelGrowth = 2.0;
    double vcStartThreshold = DBL_MAX;
    double lastVCycleImproveThreshold = 1.0 / 150;  // a fraction
    BaseClusteredHGraph::Parameters clParams;
  };

  BaseTiverm(PartitioningProblem& problem, const Parameters& params, FillableHierarchy* hierarchy);
  BaseTiverm(const BaseTiverm&) = delete;
  BaseTiverm& operator=(const BaseTiverm&) = delete;
  virtual ~BaseTiverm();

  double getBestCost() const { return _bestCost; }
  double getAveCost() const { return _aveCost; }
  unsigned getNumLegalSolns() const { return _numLegalSolns; }
  double getTotalTime() const { return _totalTime; }
  // Weight 0 of partition i of the best solution.
  double getPartitionArea(unsigned i) const { return _partAreas[i][0]; }
  double getPartitionRatio(unsigned i) const {
    return getPartitionArea(i) / (getPartitionArea(1 - i) + getPartitionArea(i));
  }
  unsigned getPartitionNumNodes(unsigned i) const { return _partNumNodes[i]; }
  unsigned getBestSolnNum() const { return _bestSolnNum; }

  // The tree of the next descent, with the terminals' pad blocks.
  void populate(ClusteredHGraph& tree, const std::vector<unsigned>& terminalToBlock,
                const std::vector<BBox>& padBlocks);

  // Level calls of the current descent, and descents ended, in this process.
  static unsigned _minCallCounter;
  static unsigned _majCallCounter;

 protected:
  PartitionIds _calcTerminalPartitions(const Point& p) const;
  void _resetTerminals();
  void _resetMinAndMaxCap(PartitioningProblem& level) const;
  void _computeNewMinAndMaxCap(const HGraphFixed& levelGraph, CapacityTable& minCaps,
                               CapacityTable& maxCaps) const;
  void _runPartitioner(PartitioningProblem& level, const MultiStartPartitioner::Parameters& params,
                       bool keepSolutions);
  void _callPartitioner(const HGraphFixed& levelGraph, const Partitioning& fixed);
  void _callPartitionerWoML(PartitioningProblem& problem);

  // Areas and node counts of a solution of the problem's netlist.
  void _recordPartitionData(const Partitioning& soln);
  // The flat options of a call: those of the run, every level of the
  // verbosity divided by 10.
  MultiStartPartitioner::Parameters _quietFlatParams() const;

  double _totalTime = -1.0;
  double _bestCost = 4294967295.0;
  double _aveCost = 4294967295.0;
  unsigned _numLegalSolns = UINT_MAX;
  double _clusteringTime = 0;
  double _aveClusteringTime = 0;
  double _unclusteringTime = 0;
  double _aveUnclusteringTime = 0;
  std::vector<std::vector<double>> _partAreas;
  std::vector<unsigned> _partNumNodes;
  unsigned _bestSoFarCost = UINT_MAX;
  unsigned _bestMidPointCost;
  unsigned _pruningPointNodes = 0;
  PartitioningProblem& _problem;
  ClusteredHGraph* _tree = nullptr;
  Parameters _params;
  bool _vcycling = false;
  std::unique_ptr<PartitioningDoubleBuffer> _solnBuffers;
  unsigned _bestSolnNum = UINT_MAX;
  const std::vector<unsigned>* _terminalToBlock = nullptr;
  const std::vector<BBox>* _padBlocks = nullptr;
  unsigned _curLevel = UINT_MAX;
  double _callPartitionerTime = 0;
  std::unique_ptr<MultiStartPartitioner> _partitioner;
  FillableHierarchy* _hierarchy;

  // The outcome of the latest level call (or flat run), slot numbers in the
  // current buffer: what a descent reports when it ends there.
  struct CallResult {
    unsigned bestSlot = UINT_MAX;
    unsigned bestCost = UINT_MAX;
    double aveCost = DBL_MAX;
    unsigned numLegal = 0;
  };
  CallResult _lastCall;

  // The latest level problem and what it refers to; kept until the next call
  // so that the partitioner never outlives them.
  std::unique_ptr<PartitioningProblem> _levelProblem;
  std::unique_ptr<Partitioning> _levelFixed;
  std::unique_ptr<PartitioningBuffer> _poolBuffer;
  std::vector<double> _levelTolerances;
};

std::ostream& operator<<(std::ostream& os, const BaseTiverm::Parameters& p);

#endif
