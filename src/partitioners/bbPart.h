// Exact 2-way partitioning of small problems by depth-first branch and bound.
//
// Among all assignments of the movable nodes to the two partitions, finds one
// of least weighted net cut (net weights rounded to integers) whose capacity
// violation does not exceed that of a good initial solution. Movables are
// assigned in a fixed order (by decreasing degree, or by the heuristic of
// ReorderMovables); after every assignment the net stacks give a lower bound
// on the cut of every completion. The whole run happens in the constructor;
// the result goes into the problem's single used solution slot with its cut
// and violation.
#ifndef PARTITIONERS_BBPART_H
#define PARTITIONERS_BBPART_H

#include <climits>
#include <iosfwd>
#include <optional>
#include <vector>

#include "Combi/bitBoard.h"
#include "HGraph/hgFixed.h"
#include "Partitioning/partProb.h"
#include "Partitioning/partitionData.h"
#include "ZovCommon/verbosity.h"
#include "ZovCommon/zovtimer.h"
#include "partitioners/discretePrioritizer.h"
#include "partitioners/hgraphBreakTriangles.h"
#include "partitioners/netStacksInevCuts.h"

class NetCut2wayWWeights;

class BBPart {
 public:
  class Parameters {
   public:
    // The defaults, silent.
    Parameters();
    // -verb, -bbPushLimit, -reorderVertices, -noReorderVertices.
    Parameters(int argc, const char** argv);
    Parameters(const Parameters&) = default;
    Parameters& operator=(const Parameters&) = default;

    // A known lower bound on the cut: the search stops at a solution this good.
    unsigned lowerBound = 0;
    // When set, a legal solution of at most this cut is assumed to exist.
    unsigned upperBound = UINT_MAX;
    bool consolidateStacks = true;
    // Second constructor: start from the given partitioning.
    bool usePassedSoln = false;
    bool reorderVertices = false;
    // Maximum number of assignments of the search.
    unsigned bbPushLimit = UINT_MAX;
    Verbosity verb;
  };

  // The heuristic order of the movables; rewrites `movables` in place.
  class ReorderMovables {
   public:
    ReorderMovables(std::vector<unsigned>& movables, const HGraphFixed& hgraph, Verbosity verb);

   private:
    void _numberOddNodes();
    void _numberHairyNodes();
    void _updateTwoHopPriors(unsigned node);
    void _reduceNbrPriors(unsigned movable, unsigned node, double weight);
    void _twoHops();
    void _dom2PinEdges();
    unsigned _totalEdgeWeight(unsigned node) const;
    void _tailOrdering();
    void _prioritizeNodesForTailOrdering();
    void _numberLooseNodes();

    void number(unsigned i);
    unsigned basePriority(unsigned i) const;
    // Marks a movable once; the marked ones are listed in _touchedList.
    void touch(unsigned i);
    void clearTouched();
    void printFraction(const char* after) const;
    void printNumbered(const char* label) const;
    // Orders movables by decreasing sum, then increasing weight, then node.
    void sortOdd(std::vector<unsigned>::iterator first, std::vector<unsigned>::iterator last,
                 const std::vector<unsigned>& sums) const;

    Verbosity _verb;
    std::vector<unsigned>& _movables;
    double _maxWeight = 0;
    double _minWeight;
    std::vector<unsigned> _numberedNodes;
    HGraphBreakTriangles _brokenGraph;
    std::vector<bool> _isNumbered;
    std::vector<unsigned> _touchedList;
    std::vector<bool> _touchedMark;
    std::vector<bool> _expanded;
    std::vector<unsigned> _nodeToMovable;
    std::vector<unsigned> _priorValue;
    DiscretePrioritizer _prior;
    DiscretePrioritizer _edgePrior;
    std::vector<bool> _erasedEdges;
    // Per net of the broken graph: movable pins, and the current entry.
    std::vector<unsigned> _edgeMovables;
    std::vector<unsigned> _edgeEntry;
  };

  BBPart(PartitioningProblem& problem, Parameters params);
  // Solves the given movables of `partitioning` (the others must be on one
  // side each) against the two capacities.
  BBPart(const HGraphFixed& hgraph, Partitioning& partitioning,
         const std::vector<unsigned>& movables, double maxCap0, double maxCap1, Parameters params);
  BBPart(const BBPart&) = delete;
  BBPart& operator=(const BBPart&) = delete;

  bool timedOut() const { return _timedOut; }
  unsigned getNumPushes() const { return _numPushes; }
  // Best cut found or assumed (not doubled); UINT_MAX / 2 when none.
  unsigned getBestCut() const { return _bestCut / 2; }
  double getBestViolation() const { return _bestViol; }
  bool legalFound() const { return _legalFound; }
  bool haveSolution() const { return _haveSolution; }
  bool bbSolution() const { return _bbSolution; }
  const std::vector<unsigned>& getMovables() const { return _movables; }

  void printTriangleStats() const;
  void printMovablesGraph(std::ostream& os) const;

  // Scratch set of nets of the second constructor.
  static BitBoard _edges;

 private:
  void _sort();
  void _setWeights();
  void _determEnginMethod();
  void _checkForLegalSol(PartitioningProblem& problem, NetCut2wayWWeights& evaluator);
  void _runBB();
  void _reorderMovables();
  void _imposeSolution();
  void _finalize(PartitioningProblem& problem, NetCut2wayWWeights& evaluator);
  void _computeCutPassedSoln();
  void _determEnginMethodMovablesOnly();

  void printHGraphStats() const;
  // Node v to the side with more room left (the other when v may not go
  // there); the room shrinks by v's weight.
  void assignToRoomierSide(unsigned v, double room[2]);
  // The areas and the outcome of an engineer's method that left this room.
  void reportEngineerResult(const double room[2]);
  // Whether the net has nodes on both sides of _soln.
  bool isCutInSoln(const HGFEdge& e) const;
  // The doubled cut of _soln as the search counts it.
  unsigned doubledCutOfSoln() const;
  void undo();
  unsigned chooseSide(unsigned d) const;
  void phaseTime(double& seconds);
  void startTimers();

  Parameters _params;
  double _accTime = 0;
  // Run only when a verbosity level prints them.
  std::optional<Timer> _phaseTimer;
  std::optional<Timer> _totalTimer;
  Partitioning& _soln;
  const HGraphFixed& _graph;
  std::vector<unsigned> _movables;
  std::vector<double> _weights;
  double _maxCaps[2] = {0, 0};
  unsigned _bestCut;
  double _bestViol = 0;
  bool _legalFound = false;
  bool _haveSolution = false;
  bool _bbSolution = false;
  bool _firstTry = true;
  unsigned _curSide = 0;
  NetStacksInevCuts _netStacks;
  FixedStack<double> _areaStacks[2] = {FixedStack<double>(2), FixedStack<double>(2)};
  FixedStack<unsigned> _sideStack{2};
  std::vector<unsigned> _bestSides;
  FixedStack<unsigned char> _altStack{2};
  double _bestSideAreas[2] = {0, 0};
  double _fixedAreas[2] = {0, 0};
  unsigned _numPushes = 0;
  bool _timedOut = false;
};

#endif
