/*
 * Searches for the best assignment of the movables by depth-first branch and bound. The movable at
 * position d is decided at depth d, and the sides, side areas, alternative flags and net stacks
 * grow and shrink together, with undo() reversing one assignment. _runBB() prepares these stacks
 * and then steps a small state machine, cutting off a branch when its area violation or its cut
 * bound is no better than allowed. Cuts are held in doubled units and halved for printing.
 */
#include <algorithm>
#include <iomanip>
#include <iostream>
#include <optional>

#include "ZovCommon/zovassert.h"
#include "partitioners/bbPart.h"

// Leaves the timer stopped; a caller that goes on measuring has to start it again after printing.
void BBPart::phaseTime(double& seconds) {
  _phaseTimer->stop();
  seconds = _phaseTimer->getUserTime();
  _accTime += seconds;
}

// Needs at least one assignment. The side is read before it is popped, because the net stacks must
// be undone with the side they were given. Afterwards _firstTry tells whether the other side of
// this depth is still untried, and _curSide which side was just left.
void BBPart::undo() {
  const unsigned d = _sideStack.size() - 1;
  const unsigned s = _sideStack.top();
  _netStacks.unassignNode(d, s);
  _sideStack.pop();
  _areaStacks[s].pop();
  _firstTry = !_altStack.top();
  _altStack.pop();
  _curSide = s;
}

// Side 0 when side 1 would raise the bound more, side 1 when less; on a tie
// the side with more room.
unsigned BBPart::chooseSide(unsigned d) const {
  // g is the rise of the bound on side 1 minus the rise on side 0, worked out without assigning
  // anything. Signed arithmetic is needed because the tallies are unsigned and the difference may
  // be negative.
  long long g = static_cast<long long>(_netStacks.getTally(0, d)) - _netStacks.getTally(1, d);
  for (auto p = _netStacks.pairListBegin(d); p != _netStacks.pairListEnd(d); ++p) {
    const long long diff =
        static_cast<long long>(_netStacks.getTally(0, p->node)) - _netStacks.getTally(1, p->node);
    const long long w = p->weight;
    // A partner's smaller tally can rise by at most w. With tallies 6 and 2 and w = 3, side 1
    // lifts the minimum from 2 to 5 and side 0 leaves it at 2; the difference 3 is 4 clamped to 3.
    g += std::clamp(diff, -w, w);
  }
  for (auto p = _netStacks.netListBegin(d); p != _netStacks.netListEnd(d); ++p) {
    // A net lying wholly on one side so far would be newly cut by the opposite choice. Nets in
    // other states do not favour a side.
    const int st = _netStacks.getNetState(p->net);
    if (st == NetStacks::kStateSide0)
      g += p->cost;
    else if (st == NetStacks::kStateSide1)
      g -= p->cost;
  }
  if (g > 0) return 0;
  if (g < 0) return 1;
  const double room0 = _maxCaps[0] - _areaStacks[0].top();
  const double room1 = _maxCaps[1] - _areaStacks[1].top();
  return room0 > room1 ? 0 : 1;
}

void BBPart::_runBB() {
  const Verbosity& verb = _params.verb;
  const unsigned M = static_cast<unsigned>(_movables.size());

  // ---- preparation
  if (_params.reorderVertices) _reorderMovables();
  for (auto& st : _areaStacks) st.reserve(M + 1);
  _sideStack.reserve(M + 1);
  _altStack.reserve(M + 1);
  // The fixed areas form the bottom entries, which undo() never pops, so top() is valid at depth
  // 0. They also account for the extra slot reserved above.
  _areaStacks[0].push(_fixedAreas[0]);
  _areaStacks[1].push(_fixedAreas[1]);

  // Must follow the reordering: the net stacks number the movables by position, and that number is
  // the search depth.
  _netStacks.populate(_graph, _soln, _movables);
  if (verb.forMajStats > 19)
    std::cout << "INITIAL STATE of net stacks:" << std::endl << _netStacks << std::endl;
  if (verb.forMajStats) {
    std::cout << "Used edges: " << _netStacks.getNumEssentialEdges() << std::endl;
    printTriangleStats();
    if (verb.forMajStats > 9) _netStacks.printState(_movables);
  }
  if (_params.consolidateStacks) {
    std::optional<Timer> consTimer;
    if (verb.forSysRes || verb.forMajStats) consTimer.emplace();
    _netStacks.consolidate();
    if (consTimer) {
      consTimer->stop();
      std::cout << "Consolidation used " << *consTimer << std::endl;
    }
    if (verb.forMajStats) {
      std::cout << "Used edges after consolidation: " << _netStacks.getNumEssentialEdges()
                << std::endl;
      if (verb.forMajStats > 9) _netStacks.printState(_movables);
    }
  }
  if (verb.forSysRes || verb.forMajStats) {
    double secs;
    phaseTime(secs);
    std::cout << " Initialization took " << *_phaseTimer << std::endl;
    _phaseTimer->start();
  }

  // ---- the search
  enum Step { Choose, Try, Backtrack, Alternative, End, TimeOut };
  // Without movables there is nothing to decide, and the loop is not entered.
  Step step = M == 0 ? End : Choose;
  _firstTry = true;
  unsigned s = 0;
  while (step != End && step != TimeOut) {
    switch (step) {
      case Choose:
        s = chooseSide(_sideStack.size());
        step = Try;
        break;

      case Try: {
        const unsigned d = _sideStack.size();
        _curSide = s;
        // The cut history holds the starting bound plus one entry per assigned movable.
        zovfatal(_netStacks.getCutHistory().size() == d + 1, " XX");
        zovfatal(_altStack.size() == d, " YY");
        const double a = _weights[d] + _areaStacks[s].top();
        if (verb.forMajStats > 19 && d + 1 == M)
          std::cout << "All nodes assigned, viol = " << a - _maxCaps[s] << std::endl;
        // Tested before anything is pushed, so there is nothing to undo. A violation equal to the
        // best one is still accepted.
        if (a - _maxCaps[s] > _bestViol) {
          step = Backtrack;
          break;
        }
        const unsigned cost = _netStacks.assignNode(d, s);
        _sideStack.push(s);
        _areaStacks[s].push(a);
        // True marks the second side tried at this depth; undo() turns it back into _firstTry.
        _altStack.push(!_firstTry);
        ++_numPushes;
        if (_numPushes > _params.bbPushLimit) {
          _timedOut = true;
          step = TimeOut;
          break;
        }
        if (verb.forMajStats > 19 && d + 1 == M) {
          std::cout << "Solution found, cut = " << cost << std::endl;
          std::cout << "Solution in original indices:" << std::endl;
          std::vector<unsigned> sideOfNode(_graph.getNumNodes(), UINT_MAX);
          for (unsigned i = 0; i < M; ++i) sideOfNode[_movables[i]] = _sideStack[i];
          for (unsigned v = 0; v < _graph.getNumNodes(); ++v) {
            if (sideOfNode[v] == UINT_MAX)
              std::cout << "* ";
            else
              std::cout << sideOfNode[v] << " ";
          }
          std::cout << std::endl << "Solution in _movables indices:" << std::endl;
          for (unsigned i = 0; i < M; ++i) std::cout << _sideStack[i] << " ";
          std::cout << std::endl;
        }
        // Bound.
        if (cost > _bestCut || (cost == _bestCut && _haveSolution)) {
          undo();
          step = Backtrack;
          break;
        }
        if (d + 1 < M) {
          _firstTry = true;
          step = Choose;
          break;
        }
        // A complete assignment better than the best so far.
        if (cost % 2 != 0) {
          std::cerr << "Odd cut in complete solution" << std::endl;
          std::cout << "Odd cut in complete solution" << std::endl;
          std::cout << _netStacks << std::endl;
          zovfatal(false, "odd cut in complete solution");
        }
        _bestCut = cost;
        _bestSides.assign(_sideStack.begin(), _sideStack.end());
        _haveSolution = _bbSolution = true;
        _bestSideAreas[0] = _areaStacks[0].top();
        _bestSideAreas[1] = _areaStacks[1].top();
        const double v =
            std::max({_bestSideAreas[1] - _maxCaps[1], _bestSideAreas[0] - _maxCaps[0], 0.0});
        zovfatal(v <= _bestViol, "Unexpected increase in violations");
        // Later branches are held to this violation, so an improved cut cannot be bought with a
        // larger overflow.
        _bestViol = v;
        if (v == 0) _legalFound = true;
        if (verb.forSysRes || verb.forMajStats) {
          double secs;
          phaseTime(secs);
          std::cout << " Descent to cut " << std::setw(3) << _bestCut / 2 << " took "
                    << std::setw(6) << secs << " sec "
                    << "(" << _accTime << ")" << std::endl;
          _phaseTimer->start();
        }
        // The bound is given in plain units, hence the doubling: a lower bound of 4 is met by a
        // _bestCut of 8.
        if (2.0 * _params.lowerBound >= _bestCut) {
          if (verb.forMajStats)
            std::cout << " Reached the lower bound of " << _params.lowerBound << std::endl;
          step = End;
          break;
        }
        // Retreat past every level whose bound already equals the best cut.
        undo();
        while (_sideStack.size() > 0 && _netStacks.getCut() == _bestCut) undo();
        // The last undo() left _firstTry and _curSide describing the level just removed, which is
        // what Backtrack needs.
        step = Backtrack;
        break;
      }

      case Backtrack:
        // An untried side is taken first; otherwise one level is undone and the test repeated. If
        // movable 1 has failed on both sides, movable 0 is lifted and then flipped, provided it
        // was on its first side. An empty stack with both sides tried ends the search.
        if (_firstTry) {
          step = Alternative;
        } else if (_sideStack.empty()) {
          step = End;
        } else {
          undo();
        }
        break;

      case Alternative:
        _firstTry = false;
        s = 1 - _curSide;
        step = Try;
        break;

      default:
        break;
    }
  }

  // Both endings may come with a solution. Only End means that the search was completed or the
  // lower bound reached.
  if (step == End) {
    zovwarn(_haveSolution, " Main B&B loop found no solutions with small enough violations\n");
  } else {
    zovwarn(_haveSolution, " Main B&B loop timed out without finding legal solution");
  }
  if (verb.forSysRes || verb.forMajStats) {
    double secs;
    phaseTime(secs);
    std::cout << " Final proof took " << secs << " sec "
              << " (" << _accTime << ")" << std::endl;
    _phaseTimer->start();
    std::cout << " BB performed a total of " << _numPushes << " pushes" << std::endl;
  }
}
