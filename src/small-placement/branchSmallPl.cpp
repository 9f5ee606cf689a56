/*
 * Places the cells of a one-row problem by branch and bound over their orders. The constructor
 * lays out up to three start orders, stores the cheapest, then searches depth first, adding cells
 * to the net stacks at the row ends and taking them off in reverse. _queue holds the unplaced
 * cells and _placed the placed ones; at the top of the loop _level is one less than the number
 * unplaced. _choicesLeft[d + 1] counts the cells still to try at level d.
 */
#include "small-placement/branchSmallPl.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <iomanip>
#include <iostream>

#include "ZovCommon/infolines.h"
#include "ZovCommon/zovassert.h"
#include "small-placement/smallPlStart.h"

// Returns the cost after the last cell of the order. Each x is read before its cell is added,
// since the addition moves _leftEnd. Removing the cells in reverse leaves the stacks ready for the
// next order.
template <class Order>
double BranchSmallPlacer::pack(const Order& order, Placement& pl) {
  double cost = _stacks->getCost();
  for (unsigned q : order) {
    pl[q].x = _stacks->_leftEnd;
    cost = _stacks->addNodeToLeft(q);
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) _stacks->removeNodeFromLeft(*it);
  return cost;
}

BranchSmallPlacer::BranchSmallPlacer(SmallPlacementProblem& problem, Parameters params)
    : BaseSmallPlacer(problem, params) {
  zovfatal(problem._rows.size() == 1, "BB SmallPlacer can't deal with multiple rows");
  zovfatal(problem._netlist.isSetUp(), "BB SmallPlacer: problem netlist is not set up");
  const unsigned numCells = problem.getNumCells();
  SmallPlacementSolution& sol = problem._solutions.at(0);
  zovfatal(sol._placement.size() == numCells, "BB SmallPlacer: first solution has "
                                                  << sol._placement.size() << " points for "
                                                  << numCells << " cells");
  const bool verbose = _params.verb.forMajStats > 5;

  _choicesLeft.assign(numCells + 2, 0);
  _subsetMask = 0;
  _placement = Placement(numCells);

  const SmallPlacementRow& row = problem._rows[0];
  const double h = row.yMax - row.yMin;
  double floor = 0.0;
  switch (_params.minWL) {
    case Parameters::MinWL::HalfRowHeight:
      floor = 0.5 * h;
      break;
    case Parameters::MinWL::RowHeight:
      floor = h;
      break;
    case Parameters::MinWL::TwiceRowHeight:
      floor = 2 * h;
      break;
    default:
      floor = 0.0;
  }
  _stacks = std::make_unique<SmallPlacerNetStacks>(problem, floor);

  _placed.reserve(numCells);
  _choicesLeft[numCells] = numCells;
  _choicesLeft[numCells + 1] = numCells + 1;
  for (unsigned q = numCells; q-- > 0;) _queue.push_back(q);

  for (unsigned q = 0; q < numCells; ++q) sol._placement[q].y = row.yMin;
  // DBL_MAX stands for no given order: the analytic cost is then not greater, so the empty order
  // is not picked.
  _curCost = DBL_MAX;

  // Start orders: the given one, the analytic one and the identity.
  Placement other(_placement);
  std::vector<unsigned> given;
  if (sol._populated && _params.useInitSoln) {
    given.assign(_queue.begin(), _queue.end());
    std::stable_sort(given.begin(), given.end(), CompareNodesByInitPl(sol._placement));
    _curCost = pack(given, other);
  }
  const double givenCost = _curCost;

  initSoln();
  const double analyticCost = pack(_queue, _placement);
  if (verbose)
    std::cout << " Initial solution gave cost : " << givenCost << " QP gave cost : " << analyticCost
              << std::endl;
  double best;
  if (analyticCost > givenCost) {
    _queue.assign(given.begin(), given.end());
    _placement = other;
    if (verbose) std::cout << " Initial solution was better than QP" << std::endl;
    best = givenCost;
  } else {
    best = analyticCost;
  }

  std::vector<unsigned> identity(numCells);
  for (unsigned q = 0; q < numCells; ++q) identity[q] = q;
  const double identityCost = pack(identity, other);
  if (verbose) std::cout << " initial ordering gave cost : " << identityCost;
  if (best > identityCost) {
    _queue.assign(identity.begin(), identity.end());
    _placement = other;
    if (verbose) std::cout << " Initial ordering was even better" << std::endl;
    best = identityCost;
  }
  // Stored before the search, which writes a solution just when it beats this one.
  for (unsigned q = 0; q < numCells; ++q) sol._placement[q].x = _placement[q].x;
  sol._populated = true;
  if (verbose) std::cout << " Initial Bound: " << best << std::endl;

  // Bidirectional assignment fills both ends: the first descent lays the
  // chosen order out again.
  if (_params.assignment == Parameters::Assignment::LeftRight) {
    // Odd levels take from the back of the old order, even ones from the front. For cells a b c d,
    // levels 3, 2, 1, 0 give d, a, c, b. The parity has to agree with leftRightAt.
    std::deque<unsigned> old;
    old.swap(_queue);
    std::size_t front = 0, back = old.size();
    for (unsigned p = 0; p < numCells; ++p) {
      const unsigned level = numCells - 1 - p;
      _queue.push_back((level & 1u) ? old[--back] : old[front++]);
    }
  }

  _level = numCells - 1;
  _curCost = _stacks->getCost();

  zovfatal(!(numCells > kMaxSubsetCells && _params.useSubsetBound),
           "Can't take more than 15 cells at the moment" << std::endl);
  if (_params.useSubsetBound) _subsetCost.assign(std::size_t(1) << numCells, DBL_MAX);

  MaxMem::update("Branch and Bound Single Row SmallPlacer");

  double bestCost = best;
  std::uint64_t adds = 0;
  while (_level < numCells) {
    // The cost of the next addition is read first: an addition that is
    // pruned at once is not made (and so need not be undone); one that is
    // kept is made from what the reading found.
    const unsigned d = _level;
    const unsigned q = _queue.front();
    const bool right = leftRightAt(d);
    const double cur = right ? _stacks->costOfAddingRight(q) : _stacks->costOfAddingLeft(q);
    ++adds;
    bool prune, testBest;
    if (_params.useSubsetBound) {
      double& seen = _subsetCost[_subsetMask | (1u << q)];
      // The same cells were placed before at no higher cost. They fill the same stretch from the
      // left end, so this order of them need not be continued.
      if (seen <= cur) {
        prune = true;
        testBest = false;
      } else {
        seen = cur;
        prune = testBest = (d == 0 || cur >= bestCost);
      }
    } else {
      // Level 0 places the last cell, so the layout is complete and nothing lies below it. A
      // partial order is pruned here with cur >= bestCost and so cannot pass the new-best test.
      prune = testBest = (d == 0 || cur >= bestCost);
    }
    // The cell has not been added yet, so the right end still lies at its far edge and the padded
    // width is subtracted. addCell reads that end after the addition instead.
    _placement[q].x =
        right ? _stacks->_rightEnd - _stacks->_paddedWidth[q] : _stacks->_leftEnd;
    if (!prune) {
      takeNextCell();
      _curCost = _stacks->addReadNode();
      _level = d - 1;
      continue;
    }
    if (testBest && cur < bestCost - 1e-9) {
      if (verbose)
        std::cout << " New Best: " << cur << " found after " << std::setw(5) << adds
                  << " add operations" << std::endl;
      for (unsigned c = 0; c < numCells; ++c) sol._placement[c].x = _placement[c].x;
      sol._populated = true;
      bestCost = cur;
    }
    // Rotation tries each cell of the queue once per level and restores the order after a full
    // round: a b c becomes b c a.
    _queue.pop_front();
    _queue.push_back(q);
    _choicesLeft[d] = 0;
    ++_level;
    --_choicesLeft[_level];
    // Climbs while a level has no choice left, undoing the cell placed there. With two cells,
    // entries 2 and 3 start at 2 and 3. Once both first cells are done, entry 2 is 0, entry 3
    // drops to 2 and stops the climb, and _level ends at 2, which ends the search.
    while (_choicesLeft[_level] == 0) {
      if (_level < numCells) removeCell();
      ++_level;
      --_choicesLeft[_level];
    }
    --_level;
  }

  if (verbose) {
    std::cout << " Total Add Operations: " << adds << std::endl;
    std::cout << "Final soln has cost: " << bestCost << std::endl;
  }
}

BranchSmallPlacer::~BranchSmallPlacer() = default;

void BranchSmallPlacer::initSoln() {
  smallPlAnalyticX(_problem, _placement);
  std::stable_sort(_queue.begin(), _queue.end(), CompareNodesByInitPl(_placement));
}

unsigned BranchSmallPlacer::takeNextCell() {
  const unsigned q = _queue.front();
  _queue.pop_front();
  _placed.push_back(q);
  if (_params.useSubsetBound) _subsetMask |= 1u << q;
  // One level down, _level cells are left in the queue, each of them a choice. Callers must lower
  // _level after this call, not before.
  _choicesLeft[_level] = _level;
  return q;
}

void BranchSmallPlacer::addCell() {
  const unsigned q = takeNextCell();
  if (leftRightAt(_level)) {
    _curCost = _stacks->addNodeToRight(q);
    _placement[q].x = _stacks->_rightEnd;
  } else {
    _placement[q].x = _stacks->_leftEnd;
    _curCost = _stacks->addNodeToLeft(q);
  }
}

// _level must be the one at which the cell was added, as it selects the end to remove from.
void BranchSmallPlacer::removeCell() {
  const unsigned q = _placed.back();
  if (_params.useSubsetBound) _subsetMask &= ~(1u << q);
  _queue.push_back(q);
  _placed.pop_back();
  if (leftRightAt(_level))
    _stacks->removeNodeFromRight(q);
  else
    _stacks->removeNodeFromLeft(q);
  _curCost = _stacks->getCost();
}

// Works on the left end whatever the level and leaves _subsetMask alone, so its counterpart is
// removeCellLeft, not removeCell.
void BranchSmallPlacer::addCellLeft() {
  const unsigned q = _queue.front();
  _queue.pop_front();
  _placed.push_back(q);
  _choicesLeft[_level] = _level;
  _placement[q].x = _stacks->_leftEnd;
  _curCost = _stacks->addNodeToLeft(q);
}

void BranchSmallPlacer::removeCellLeft() {
  const unsigned q = _placed.back();
  _queue.push_back(q);
  _placed.pop_back();
  _stacks->removeNodeFromLeft(q);
  _curCost = _stacks->getCost();
}

void BranchSmallPlacer::print() const {
  std::cout << "Q: ";
  for (unsigned q : _queue) std::cout << q << " ";
  std::cout << std::endl << "S: ";
  for (unsigned q : _placed) std::cout << q << " ";
  std::cout << std::endl << "C: ";
  // Printed from the highest index down, the direction in which the search descends.
  for (auto it = _choicesLeft.rbegin(); it != _choicesLeft.rend(); ++it) std::cout << *it << " ";
  std::cout << std::endl;
  std::cout << "Idx:   " << _level << std::endl;
  std::cout << "CurWL: " << _curCost << std::endl << std::endl;
  std::cout << "__________________________" << std::endl << std::endl;
}
