/*
 * Prepares and concludes a two-way branch-and-bound search for a small net cut under a maximum
 * area per side. One constructor takes a problem, splits its nodes into fixed and movable, obtains
 * a starting bound, runs the search and records the result in the used slot. The other works
 * directly on a caller's partitioning with a given list of movables. Cuts are held doubled in
 * _bestCut and halved for reports. _weights[i] and _bestSides[i] belong to _movables[i], so these
 * lists have to stay in step.
 */
#include "partitioners/bbPart.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iomanip>
#include <iostream>

#include "PartEvals/talliesWCostsWWeights2way.h"
#include "Partitioning/1balanceGen.h"
#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"

// Scratch set of net indices shared by all BBPart objects; its user resets it first, and two
// objects must not use it at the same time.
BitBoard BBPart::_edges(1000);

BBPart::Parameters::Parameters() : verb("silent") {}

BBPart::Parameters::Parameters(int argc, const char** argv) : verb(argc, argv) {
  Param pushLimit("bbPushLimit", Param::UNSIGNED, argc, argv);
  Param reorder("reorderVertices", Param::BOOL, argc, argv);
  Param noReorder("noReorderVertices", Param::BOOL, argc, argv);
  // UINT_MAX on the command line leaves the default push limit in place.
  if (pushLimit.found() && pushLimit.getUnsigned() != UINT_MAX)
    bbPushLimit = pushLimit.getUnsigned();
  // The two switches contradict each other, so giving both is an error rather than letting the
  // later one win.
  zovfatal(!(reorder.found() && noReorder.found()),
           "Can't specify both -reorderVertices and -noReorderVertices ");
  if (reorder.found()) reorderVertices = true;
  if (noReorder.found()) reorderVertices = false;
}

namespace {

// Called from the constructor's initializer list, so the slot index is checked before _soln is
// bound to the slot.
Partitioning& usedSlot(PartitioningProblem& problem) {
  PartitioningBuffer& buf = problem.getSolnBuffers();
  zovfatal(buf.beginUsedSoln() < buf.size(),
           " First used solution " << buf.beginUsedSoln() << " is not in the buffer");
  return buf[buf.beginUsedSoln()];
}

// A node fixed to one side: bit 0 names side 0, any other mask side 1.
unsigned sideOf(PartitionIds m) { return m.isInPart(0) ? 0 : 1; }

}  // namespace

// The steps build on each other: the movables are found first, then put in order, then given
// weights, and a bound is settled before the search starts.
BBPart::BBPart(PartitioningProblem& problem, Parameters params)
    : _params(params),
      _soln(usedSlot(problem)),
      _graph(problem.getHGraph()),
      _bestCut(params.upperBound) {
  startTimers();
  const Verbosity& verb = _params.verb;
  if (verb.forMajStats > 2) printHGraphStats();

  NetCut2wayWWeights evaluator(problem, 1);

  zovfatal(problem.getNumPartitions() == 2, " #parts != 2 not supported yet");
  const PartitioningBuffer& buf = problem.getSolnBuffers();
  const unsigned numUsed = buf.endUsedSoln() - buf.beginUsedSoln();
  // The first test guards against a reversed range, for which the unsigned difference would wrap
  // around.
  zovfatal(buf.endUsedSoln() >= buf.beginUsedSoln() && numUsed == 1,
           "BBPart produces only one solution;" << static_cast<int>(numUsed) << " requested\n");

  // A node whose fixed set allows both sides is free (an empty set means
  // free too); it starts with both sides allowed in the slot. Any other node
  // is held to its side, whatever the slot says of it.
  const Partitioning& fixed = problem.getFixedConstr();
  const unsigned n = _graph.getNumNodes();
  zovfatal(fixed.size() >= n && _soln.size() >= n,
           " Fixed constraints or solution slot shorter than the node count");
  for (unsigned i = 0; i < n; ++i) {
    const PartitionIds f = fixed[i];
    if (f.isEmpty() || (f.isInPart(0) && f.isInPart(1))) {
      _movables.push_back(i);
      // Mask 3 has the bits of both sides set. Later steps recognize free nodes by this, as their
      // entry does not name exactly one partition.
      _soln[i] = PartitionIds(3);
    } else {
      _soln[i] = PartitionIds(1u << sideOf(f));
    }
  }
  if (verb.forMajStats) std::cout << " Found " << _movables.size() << " movables" << std::endl;

  if (_params.upperBound != UINT_MAX) {
    // The limit leaves room for the doubling below without overflow.
    zovfatal(_params.upperBound < UINT_MAX / 4,
             " Upper bound " << _params.upperBound << " too large");
    // Brings the bound to the doubled scale of the cuts: a bound of 7 becomes 14. As _bestCut is
    // then no longer UINT_MAX, _checkForLegalSol() returns at once and builds no starting
    // solution.
    _bestCut = 2 * _params.upperBound;
    if (verb.forMajStats)
      std::cout << " Assumed that a legal solutions of cut at most " << _params.upperBound
                << " exist" << std::endl;
  }

  _maxCaps[0] = problem.getMaxCapacities()[0][0];
  _maxCaps[1] = problem.getMaxCapacities()[1][0];

  // Needed when an upper bound is given, because _determEnginMethod(), which computes these sums
  // again, is then not run.
  for (unsigned i = 0; i < n; ++i)
    if (_soln[i].numberPartitions() == 1) _fixedAreas[sideOf(_soln[i])] += _graph.getWeight(i, 0);

  if (!_params.reorderVertices) _sort();
  // Has to come after the sort, since the weights are stored by position in _movables.
  _setWeights();
  _checkForLegalSol(problem, evaluator);
  _runBB();
  _finalize(problem, evaluator);
}

// Changes the caller's partitioning in place. The starting solution weighs the two caps against
// the movables alone, so they stand for the room left to the movables, without the area of other
// nodes.
BBPart::BBPart(const HGraphFixed& hgraph, Partitioning& partitioning,
               const std::vector<unsigned>& movables, double maxCap0, double maxCap1,
               Parameters params)
    : _params(params),
      _soln(partitioning),
      _graph(hgraph),
      _movables(movables),
      _bestCut(UINT_MAX) {
  startTimers();
  _maxCaps[0] = maxCap0;
  _maxCaps[1] = maxCap1;
  zovfatal(_soln.size() >= hgraph.getNumNodes(), " Partitioning shorter than the node count");
  // A passed solution is only measured; otherwise a starting assignment is built by placing the
  // movables one by one.
  if (_params.usePassedSoln) {
    _haveSolution = true;
    _computeCutPassedSoln();
  } else {
    _determEnginMethodMovablesOnly();
  }
  if (_params.verb.forMajStats > 2) printHGraphStats();
  if (_params.verb.forMajStats)
    std::cout << "Initial cut used in patch ctor for B&B is " << _bestCut / 2 << std::endl;
  _setWeights();
  _runBB();
  _imposeSolution();
}

// The timers are optional objects that exist only when the verbosity asks for them; _finalize()
// tests for the total timer before printing it.
void BBPart::startTimers() {
  if (_params.verb.forSysRes || _params.verb.forMajStats) _phaseTimer.emplace();
  if (_params.verb.forSysRes) _totalTimer.emplace();
}

void BBPart::printHGraphStats() const {
  std::cout << "** Statistics for the hypergraph to be partitioned: " << std::endl;
  if (_graph.getNumEdges() > 0) {
    _graph.printEdgeSizeStats(std::cout);
    _graph.printNodeWtStats(std::cout);
    _graph.printNodeDegreeStats(std::cout);
    std::cout << std::endl;
  } else {
    zovwarn(false, "No Edges in Hypergraph to be partitioned. Not printing Statistics \n");
  }
}

void BBPart::_sort() {
  // Puts nodes on many nets first. The stable sort keeps nodes of equal degree in their earlier
  // order, so the result is reproducible.
  std::stable_sort(_movables.begin(), _movables.end(), [this](unsigned a, unsigned b) {
    return _graph.getNodeByIdx(a).getDegree() > _graph.getNodeByIdx(b).getDegree();
  });
}

void BBPart::_setWeights() {
  _weights.resize(_movables.size());
  for (std::size_t i = 0; i < _movables.size(); ++i)
    _weights[i] = _graph.getWeight(_movables[i], 0);
}

// Places v on the side with more room left, or on the other side if v is not allowed there. A tie
// goes to side 1, since the comparison is strict. The room may become negative, which
// reportEngineerResult() later reads as a violation.
void BBPart::assignToRoomierSide(unsigned v, double room[2]) {
  unsigned s = room[0] > room[1] ? 0 : 1;
  if (!_soln[v].isInPart(s)) s = 1 - s;
  zovfatal(_soln[v].isInPart(s), " Node " << v << " cannot be assigned to any partition");
  _soln[v].setToPart(s);
  room[s] -= _graph.getWeight(v, 0);
}

// Turns leftover room into areas and a violation. With caps of 10 and 10 and room of 2 and -1, the
// areas are 8 and 11 and the violation is 1. Room of exactly zero still counts as legal.
void BBPart::reportEngineerResult(const double room[2]) {
  _bestSideAreas[0] = _maxCaps[0] - room[0];
  _bestSideAreas[1] = _maxCaps[1] - room[1];
  const double minRoom = std::min(room[0], room[1]);
  if (minRoom >= 0) {
    _bestViol = 0;
    _legalFound = _haveSolution = true;
    if (_params.verb.forMajStats)
      std::cout << " Deterministic engineer's method found a legal solution " << std::endl;
  } else {
    _bestViol = -minRoom;
    if (_params.verb.forMajStats)
      std::cout << " Deterministic engineer's method did not find a legal solution " << std::endl;
  }
}

// Builds a starting assignment for the whole graph. Fixed nodes are charged first, so that free
// nodes are placed by the room that really remains; a single loop could fill a side before its
// fixed nodes were seen.
void BBPart::_determEnginMethod() {
  // The constructor may have summed the fixed areas already, so they start again from zero to
  // avoid counting nodes twice.
  _fixedAreas[0] = _fixedAreas[1] = 0;
  double r[2] = {_maxCaps[0], _maxCaps[1]};
  const std::vector<unsigned>& order = _graph.getNodesSortedByWeights();
  // Testing before decrementing lets the unsigned index run down to 0 and copes with an empty
  // list.
  for (std::size_t k = order.size(); k-- > 0;) {
    const unsigned v = order[k];
    if (_soln[v].numberPartitions() != 1) continue;
    const unsigned s = sideOf(_soln[v]);
    const double w = _graph.getWeight(v, 0);
    r[s] -= w;
    _fixedAreas[s] += w;
  }
  for (std::size_t k = order.size(); k-- > 0;) {
    const unsigned v = order[k];
    if (_soln[v].numberPartitions() == 1) continue;
    assignToRoomierSide(v, r);
  }
  reportEngineerResult(r);
}

// Counterpart for the constructor with given movables: it touches no other node and also sets the
// bound. A movable whose entry allows one side stays there, while one that allows both goes where
// there is more room.
void BBPart::_determEnginMethodMovablesOnly() {
  std::vector<unsigned> order = _movables;
  std::sort(order.begin(), order.end(), [this](unsigned a, unsigned b) {
    return _graph.getWeight(a, 0) > _graph.getWeight(b, 0);
  });
  double r[2] = {_maxCaps[0], _maxCaps[1]};
  for (std::size_t k = order.size(); k-- > 0;) assignToRoomierSide(order[k], r);
  reportEngineerResult(r);
  // Comes after the placement, because it reads the sides from _soln.
  _bestCut = doubledCutOfSoln();
}

// Measures the caller's solution without changing it, setting the area, cut, violation and
// legality fields that the other path gets from placing the nodes.
void BBPart::_computeCutPassedSoln() {
  _edges.reset(_graph.getNumEdges());
  _bestSideAreas[0] = _bestSideAreas[1] = 0;
  for (unsigned v : _movables) {
    _bestSideAreas[sideOf(_soln[v])] += _graph.getWeight(v, 0);
    // A net shared by several movables sets the same bit again, so it is counted once below.
    for (const HGFEdge* e : _graph.getNodeByIdx(v).edges()) _edges.setBit(e->getIndex());
  }
  unsigned cut = 0;
  for (unsigned j : _edges.getIndicesOfSetBits())
    if (isCutInSoln(_graph.getEdgeByIdx(j))) cut += 2;
  _bestCut = cut;
  // A tighter limit from the parameters replaces the measured cut, after doubling to the same
  // scale.
  if (_params.upperBound != UINT_MAX && 2 * _params.upperBound < _bestCut)
    _bestCut = 2 * _params.upperBound;
  // The worse of the two excesses, never below zero: areas 12 and 7 against caps of 10 and 10 give
  // 2.
  _bestViol = std::max({_bestSideAreas[1] - _maxCaps[1], _bestSideAreas[0] - _maxCaps[0], 0.0});
  _legalFound = _bestViol == 0;
}

bool BBPart::isCutInSoln(const HGFEdge& e) const {
  // Nets with fewer than two pins cannot be cut, and the test also keeps an empty net from
  // reaching nodes()[0].
  if (e.getDegree() < 2) return false;
  // Comparing each pin with the first is enough, as a net is uncut exactly when all its pins share
  // one side.
  const unsigned s0 = sideOf(_soln[e.nodes()[0]->getIndex()]);
  for (const HGFNode* v : e.nodes())
    if (sideOf(_soln[v->getIndex()]) != s0) return true;
  return false;
}

// Sums over every net of the graph, including those without movables, on the doubled scale used by
// _bestCut.
unsigned BBPart::doubledCutOfSoln() const {
  unsigned cut = 0;
  for (const HGFEdge* e : _graph.edges())
    if (isCutInSoln(*e)) cut += doubledNetCost(e->getWeight());
  return cut;
}

// Finds a starting solution and its cut when no upper bound was given. The deterministic placement
// is tried first; if it breaks a cap, up to four random solutions are generated and the one with
// the smallest violation is kept.
void BBPart::_checkForLegalSol(PartitioningProblem& problem, NetCut2wayWWeights& evaluator) {
  if (_bestCut != UINT_MAX) return;
  // The randomized tries start from the free movables, not from the
  // deterministic assignment (from which the generator could not move them).
  Partitioning saved(_soln);
  _determEnginMethod();
  if (!_legalFound) {
    // Forgets the violation of the deterministic attempt, so the first random try replaces it.
    _bestViol = DBL_MAX;
    Partitioning working(saved);
    unsigned t = 1;
    for (; t <= 4; ++t) {
      SBGWeightRand gen(problem);
      const std::vector<double> a = gen.generateSoln(working);
      // The larger excess over a cap, negative when both sides have room to spare. Excesses of 3,
      // 5 and -1 in turn keep the first try, skip the second and take the third, whose violation
      // is stored as 0.
      const double d = std::max(a[1] - _maxCaps[1], a[0] - _maxCaps[0]);
      if (_bestViol > d) {
        _bestViol = std::max(d, 0.0);
        // Only movables are copied, so fixed nodes keep the sides set by the constructor.
        for (unsigned v : _movables) _soln[v] = working[v];
        _bestSideAreas[0] = a[0];
        _bestSideAreas[1] = a[1];
        if (_bestViol == 0) _legalFound = _haveSolution = true;
      }
      // The generator has overwritten working, so the next try needs the free masks back.
      working = saved;
      // Leaving before the increment keeps t equal to the number of the successful try for the
      // message below.
      if (_legalFound) break;
    }
    if (_params.verb.forMajStats) {
      if (_legalFound)
        std::cout << " Randomized engineers method found a legal solution in " << t << " tries "
                  << std::endl;
      else
        std::cout << " Rand. engineer's method found no legal solution. Will do without."
                  << std::endl;
    }
  }
  evaluator.resetTo(_soln);
  // The bound uses the search's own rounding of net weights (half up), so
  // the initial solution and the search's solutions are measured alike.
  _bestCut = doubledCutOfSoln();
  if (_params.verb.forMajStats) std::cout << " Initial bound " << _bestCut * 0.5 << std::endl;
}

void BBPart::_imposeSolution() {
  // Without a solution from the search, _soln keeps the assignment it had before.
  if (!_bbSolution) return;
  for (std::size_t i = 0; i < _movables.size(); ++i) _soln[_movables[i]].setToPart(_bestSides[i]);
}

// Publishes the result in the problem: the best slot number, the assignment, and the cost and
// violation records for that slot.
void BBPart::_finalize(PartitioningProblem& problem, NetCut2wayWWeights& evaluator) {
  const unsigned slot = problem.getSolnBuffers().beginUsedSoln();
  problem.setBestSolnNum(slot);
  _imposeSolution();
  std::vector<double>& costs = problem.getCosts();
  std::vector<double>& viols = problem.getViolations();
  // The record vectors may be shorter than the slot index requires; new entries are filled with -1
  // before the slot's own are written.
  if (costs.size() <= slot) costs.resize(slot + 1, -1);
  if (viols.size() <= slot) viols.resize(slot + 1, -1);
  // Halving returns from the doubled scale to that of the problem's costs.
  costs[slot] = static_cast<double>(_bestCut / 2);
  viols[slot] = _bestViol;
  if (_params.verb.forMajStats) {
    std::cout << " Resulting cut is " << _bestCut / 2 << std::endl;
    // Measures the final assignment independently, so that the printed cost can be compared with
    // the cut from the search.
    evaluator.resetTo(_soln);
    std::cout << " Max violations   " << _bestViol << std::endl;
    std::cout << " Checked cost  is " << evaluator.getTotalCost() << std::endl;
  }
  if (_totalTimer) {
    _totalTimer->stop();
    std::cout << " Branch-and-bound search took " << *_totalTimer << std::endl;
  }
}

// Groups nets of three pins by how many of their pins are not movable. A net with two such pins
// raises counts[2], and as only nets of degree 3 get that far, the index stays within 0 to 3.
void BBPart::printTriangleStats() const {
  unsigned counts[4] = {0, 0, 0, 0}, total = 0;
  for (const HGFEdge* e : _graph.edges()) {
    if (e->getDegree() != 3) continue;
    ++total;
    unsigned fixedPins = 0;
    for (const HGFNode* v : e->nodes())
      if (_netStacks.getMovableIndex(v->getIndex()) == UINT_MAX) ++fixedPins;
    ++counts[fixedPins];
  }
  std::cout << "Three-pin nets: " << total << "\n";
  std::cout << "\tno terms: " << counts[0] << "\n";
  std::cout << "\tone term: " << counts[1] << "\n";
  std::cout << "\ttwo terms: " << counts[2] << "\n";
  std::cout << "\tthree terms: " << counts[3] << "\n";
}

void BBPart::printMovablesGraph(std::ostream& os) const {
  // Reverse lookup from graph index to position in _movables; UINT_MAX marks nodes that are not
  // movable, which the pin lists below leave out.
  std::vector<unsigned> index(_graph.getNumNodes(), UINT_MAX);
  for (unsigned i = 0; i < _movables.size(); ++i) index[_movables[i]] = i;
  for (unsigned i = 0; i < _movables.size(); ++i) {
    os << "Movable node " << i << " original index " << _movables[i] << "\n";
    for (const HGFEdge* e : _graph.getNodeByIdx(_movables[i]).edges()) {
      os << "\tEdge " << e->getIndex() << " degree " << e->getDegree() << " movables: ";
      for (const HGFNode* v : e->nodes())
        if (index[v->getIndex()] != UINT_MAX) os << index[v->getIndex()] << " ";
      os << "\n";
    }
  }
}
