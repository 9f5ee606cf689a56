#include "small-placement/twoRowDPSmallPl.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <iostream>

#include "ZovCommon/infolines.h"
#include "ZovCommon/zovassert.h"
#include "small-placement/smallPlStart.h"

std::size_t twoRowDPSmallPlacer::maxSearchBytes = std::size_t(1) << 30;

namespace {

// Widens s to include x; returns the change of its length (empty = 0).
double widenSpan(SmPlSpan& s, double x) {
  const double before = s.isEmpty() ? 0.0 : s.length();
  if (x < s.min) s.min = x;
  if (x > s.max) s.max = x;
  return s.length() - before;
}

bool mulChecked(std::size_t a, std::size_t b, std::size_t& out) {
  return !__builtin_mul_overflow(a, b, &out);
}

// max(0, right end reached - row's right x) + max(0, row's left x - right end).
double violationOf(const SmallPlacementRow& row, double rowEnd, double rowMax) {
  return std::max(0.0, rowMax - row.xMax) + std::max(0.0, row.xMin - rowEnd);
}

// smallPlOfferSuccessor without ties taken, where the entry takes the scratch
// state over (and leaves its old one as scratch) instead of copying it.
void offerTaking(std::vector<tableEntry*>& heap, std::vector<bool>& open, std::vector<bool>& closed,
                 std::size_t slot, tableEntry* e, tableEntry* p,
                 std::unique_ptr<twoRowDPStacks>& work, two_dp_table_compare cmp) {
  const double cost = work->getCost();
  if (open[slot]) {
    if (e->cost > cost) {
      e->parent = p;
      e->stacks.swap(work);
      e->cost = cost;
      smallPlRaiseInHeap(heap, e, cmp);
    }
    return;
  }
  if (closed[slot]) {
    if (!(e->cost > cost)) return;
    closed[slot] = false;
  }
  e->parent = p;
  e->stacks.swap(work);
  e->cost = cost;
  heap.push_back(e);
  std::push_heap(heap.begin(), heap.end(), cmp);
  open[slot] = true;
}

}  // namespace

// ---------------------------------------------------------------- twoRowDPStacks

twoRowDPStacks::twoRowDPStacks(const BaseSmallPlacementProblem& problem,
                               const std::vector<const EdgeAndOffset*>& cellPins)
    : _problem(&problem), _cellPins(&cellPins) {
  _numNets = problem.getNumNets();
  _numCells = problem.getNumCells();
  for (unsigned r = 0; r < 2; ++r) {
    _rowEnd[r] = _rowMax[r] = problem._rows[r].xMin;
    _rowY[r] = problem._rows[r].yMin;
  }
  _xSpan.resize(_numNets);
  _ySpan.resize(_numNets);
  _pinsLeft.assign(_numNets, 0);
  for (unsigned n = 0; n < _numNets; ++n) {
    const BBox& box = problem._netBBoxes[n];
    _xSpan[n] = SmPlSpan{box.xMin, box.xMax};
    _ySpan[n] = SmPlSpan{box.yMin, box.yMax};
    int count = 0;
    for (unsigned q = 0; q < _numCells; ++q)
      if (!problem.getPinOffset(q, n).isEmpty()) ++count;
    _pinsLeft[n] = count;
  }
  _negWidthLeft = 0.0;
  for (unsigned q = 0; q < _numCells; ++q) _negWidthLeft += std::min(problem._cellWidths[q], 0.0);
  _cost = 0.0;
  for (unsigned n = 0; n < _numNets; ++n) {
    if (!_xSpan[n].isEmpty()) _cost += _xSpan[n].length();
    if (!_ySpan[n].isEmpty()) _cost += _ySpan[n].length();
  }
  _openNets = 0;
  const double front = std::min(_rowEnd[0], _rowEnd[1]);
  for (unsigned n = 0; n < _numNets; ++n)
    if (_pinsLeft[n] > 0 && !_xSpan[n].isEmpty() && _xSpan[n].min <= front)
      _openNets |= std::uint64_t(1) << n;
}

void twoRowDPStacks::copy(const twoRowDPStacks& other) {
  _problem = other._problem;
  _cellPins = other._cellPins;
  _numNets = other._numNets;
  _numCells = other._numCells;
  if (_xSpan.size() != _numNets) {
    _xSpan.resize(_numNets);
    _ySpan.resize(_numNets);
    _pinsLeft.resize(_numNets);
  }
  std::copy(other._xSpan.begin(), other._xSpan.end(), _xSpan.begin());
  std::copy(other._ySpan.begin(), other._ySpan.end(), _ySpan.begin());
  std::copy(other._pinsLeft.begin(), other._pinsLeft.end(), _pinsLeft.begin());
  for (unsigned r = 0; r < 2; ++r) {
    _rowEnd[r] = other._rowEnd[r];
    _rowMax[r] = other._rowMax[r];
    _rowY[r] = other._rowY[r];
  }
  _openNets = other._openNets;
  _cost = other._cost;
  _negWidthLeft = other._negWidthLeft;
}

void twoRowDPStacks::addNode(int q, int r) {
  const double x0 = _rowEnd[r], y0 = _rowY[r];
  const std::vector<const EdgeAndOffset*>& cellPins = *_cellPins;
  for (const EdgeAndOffset* e = cellPins[q]; e != cellPins[q + 1]; ++e) {
    const unsigned n = e->net;
    _cost += widenSpan(_xSpan[n], x0 + e->offset.xMin);
    _cost += widenSpan(_xSpan[n], x0 + e->offset.xMax);
    _cost += widenSpan(_ySpan[n], y0 + e->offset.yMin);
    _cost += widenSpan(_ySpan[n], y0 + e->offset.yMax);
    const std::uint64_t bit = std::uint64_t(1) << n;
    if (--_pinsLeft[n] == 0)
      _openNets &= ~bit;
    else
      _openNets |= bit;
  }
  const double width = _problem->_cellWidths[q];
  _negWidthLeft -= std::min(width, 0.0);
  _rowEnd[r] += width;
  _rowMax[r] = std::max(_rowMax[r], _rowEnd[r]);

  const double frontier = std::min(_rowEnd[0], _rowEnd[1]) + _negWidthLeft;
  const double* minPinOffset = _problem->_netlist.minPinOffset.get();
  for (std::uint64_t set = _openNets; set != 0; set &= set - 1) {
    const unsigned n = unsigned(std::countr_zero(set));
    SmPlSpan& s = _xSpan[n];
    const double x = frontier + minPinOffset[n];
    if (x >= s.min && x > s.max) {
      _cost += x - s.max;
      s.max = x;
    }
  }
}

double twoRowDPStacks::rowViolation(unsigned r) const {
  return violationOf(_problem->_rows[r], _rowEnd[r], _rowMax[r]);
}

// ---------------------------------------------------------------- placer

std::size_t twoRowDPSmallPlacer::searchBytes(const std::size_t groupSizes[4]) const {
  std::size_t slots = 1;
  for (unsigned g = 0; g < 4; ++g) {
    const std::size_t d = groupSizes[g] + 1;
    if (!mulChecked(slots, d, slots) || !mulChecked(slots, d, slots)) return SIZE_MAX;
  }
  // Per slot: table pointer, touched index, two flag bits, and at worst one
  // entry with its partial placement and a heap place.
  const std::size_t numNets = _problem.getNumNets();
  const std::size_t perSlot = sizeof(tableEntry*) + sizeof(std::size_t) + 1 + sizeof(tableEntry) +
                              sizeof(twoRowDPStacks) + sizeof(tableEntry*) +
                              numNets * (2 * sizeof(SmPlSpan) + sizeof(int));
  std::size_t bytes;
  if (!mulChecked(slots, perSlot, bytes)) return SIZE_MAX;
  return bytes;
}

void twoRowDPSmallPlacer::checkWorstCaseSize() const {
  std::size_t positive = 0, other = 0;
  for (unsigned q = 0; q < _problem.getNumCells(); ++q)
    (_problem._cellWidths[q] > 0.0 ? positive : other) += 1;
  // Largest table over every split of the two kinds between the rows.
  std::size_t worst = 0;
  for (std::size_t a = 0; a <= positive; ++a)
    for (std::size_t b = 0; b <= other; ++b) {
      const std::size_t sizes[4] = {a, positive - a, b, other - b};
      worst = std::max(worst, searchBytes(sizes));
    }
  zovfatal(worst <= maxSearchBytes,
           "DP2D problem too large: "
               << _problem.getNumCells() << " cells and " << _problem.getNumNets()
               << " nets may need "
               << (worst == SIZE_MAX ? std::string("more than SIZE_MAX") : std::to_string(worst))
               << " bytes (limit " << maxSearchBytes << ")");
}

twoRowDPSmallPlacer::twoRowDPSmallPlacer(SmallPlacementProblem& problem, Parameters params)
    : BaseSmallPlacer(problem, params) {
  zovfatal(problem._rows.size() == 2, "DP2D requires two rows");
  zovfatal(problem._netlist.isSetUp(), "DP2D: problem netlist is not set up");
  const unsigned numCells = problem.getNumCells(), numNets = problem.getNumNets();
  zovfatal(numCells >= 2, "DP2D requires >= 2 cells");
  zovfatal(numNets <= kSmallPlMaxNets, "DP2D can't deal with this many nets");
  SmallPlacementSolution& sol = problem._solutions.at(0);
  zovfatal(sol._placement.size() == numCells, "DP2D: first solution has " << sol._placement.size()
                                                                          << " points for "
                                                                          << numCells << " cells");
  _placement = Placement(numCells);

  if (!problem._netlist.minPinOffset)
    problem._netlist.minPinOffset = std::make_unique<double[]>(numNets);
  for (unsigned n = 0; n < numNets; ++n) {
    double m = DBL_MAX;
    for (unsigned q = 0; q < numCells; ++q) {
      const BBox& p = problem.getPinOffset(q, n);
      if (!p.isEmpty()) m = std::min(m, p.xMin);
    }
    problem._netlist.minPinOffset[n] = m;
  }

  buildConnectivity();
  checkWorstCaseSize();
  _template = std::make_unique<twoRowDPStacks>(problem, _cellPins);
  _work = std::make_unique<twoRowDPStacks>(problem, _cellPins);
  _initSolnGiven = false;
  _order.reserve(numCells);
  _allowedViolation[0] = _allowedViolation[1] = DBL_MAX;

  for (unsigned q = 0; q < numCells; ++q) _order.push_back(q);
  if (sol._populated && _params.useInitSoln) {
    _initSolnGiven = true;
  } else if (_params.initSolnMethod == Parameters::InitSolnMethod::Random) {
    smallPlShuffle(_order);
  }

  // Fill row 0 up to the first cell that does not fit; the rest goes to row 1.
  std::vector<std::vector<int>> lists(2);
  const SmallPlacementRow& row0 = problem._rows[0];
  double x0 = row0.xMin;
  bool inRow1 = false;
  for (unsigned i = 0; i < numCells; ++i) {
    const unsigned q = _order[i];
    const double w = problem._cellWidths[q];
    if (!inRow1 && (i == 0 || x0 + w <= row0.xMax)) {
      lists[0].push_back(int(q));
      x0 += w;
    } else {
      inRow1 = true;
      lists[1].push_back(int(q));
    }
  }

  // Lays the two lists out from the rows' left ends into _placement and the
  // first solution, and takes them as the best so far. The corners equal
  // those a search wrote for the same lists.
  auto takeLists = [&]() {
    // A search hands its scratch state on: take the current one.
    twoRowDPStacks& s = *_work;
    s.copy(*_template);
    for (unsigned r = 0; r < 2; ++r)
      for (int q : lists[r]) {
        const Point p(s._rowEnd[r], s._rowY[r]);
        _placement[q] = p;
        sol._placement[q] = p;
        s.addNode(q, int(r));
      }
    sol._populated = true;
    _bestCost = s.getCost();
    _allowedViolation[0] = s.rowViolation(0);
    _allowedViolation[1] = s.rowViolation(1);
  };
  takeLists();
  // A search's lists are kept only when their cost as laid out here is below
  // the best: the search sums the same cost in another order, and at large
  // costs the two sums differ by more than its margin, so that its cost alone
  // would find the same lists better than themselves without end. Every list
  // pair kept costs less than the one before, so the loop ends.
  std::vector<std::vector<int>> kept(2);
  for (;;) {
    kept[0] = lists[0];
    kept[1] = lists[1];
    const double before = _bestCost;
    const double result = go(lists);
    if (result == DBL_MAX) break;
    takeLists();
    // Summation order differs between the search and this replay.
    const double tolerance = std::max(1e-6, 1e-9 * std::fabs(result));
    zovfatal(_bestCost == result || std::fabs(_bestCost - result) < tolerance,
             "best cost from algorithm and newly calculated value disagree");
    if (_bestCost < before) continue;
    lists.swap(kept);
    takeLists();
    break;
  }
  // Sampled once per placer, when the entry pool is at its largest.
  MaxMem::update("Dynamic Programming Two-Row SmallPlacer");
}

twoRowDPSmallPlacer::~twoRowDPSmallPlacer() = default;

void twoRowDPSmallPlacer::buildConnectivity() {
  smallPlBuildPinLists(_problem, _pinEdges, _cellPins);
}

namespace {

// Entries outlive their placer: ironing builds tens of thousands of small
// problems, and a pool per placer would allocate every entry anew each time.
// An entry's stacks are always copied into before they are read.
std::vector<std::unique_ptr<tableEntry>>& entryPool() {
  thread_local std::vector<std::unique_ptr<tableEntry>> pool;
  return pool;
}

}  // namespace

tableEntry* twoRowDPSmallPlacer::getTableEntryFromPool() {
  return smallPlTakeEntry(entryPool(), *_template);
}

void twoRowDPSmallPlacer::releaseTableEntryToPool(tableEntry* entry) {
  smallPlGiveBackEntry(entryPool(), entry);
}

double twoRowDPSmallPlacer::go(std::vector<std::vector<int>>& rows) {
  const std::vector<double>& widths = _problem._cellWidths;
  std::vector<int>* groups = _groups;
  for (unsigned g = 0; g < 4; ++g) groups[g].clear();
  for (unsigned r = 0; r < 2; ++r)
    for (int q : rows[r]) groups[widths[q] > 0.0 ? r : r + 2].push_back(q);
  const std::size_t sizes[4] = {groups[0].size(), groups[1].size(), groups[2].size(),
                                groups[3].size()};
  zovfatal(searchBytes(sizes) <= maxSearchBytes, "DP2D search table too large");
  std::size_t stride[8];
  std::size_t slots = 1;
  for (unsigned k = 0; k < 8; ++k) {
    stride[k] = slots;
    slots *= sizes[k / 2] + 1;
  }
  auto indexOf = [&stride](const int* st) {
    std::size_t i = 0;
    for (unsigned k = 0; k < 8; ++k) i += std::size_t(st[k]) * stride[k];
    return i;
  };
  const unsigned numCells = unsigned(rows[0].size() + rows[1].size());

  std::vector<tableEntry*>& table = _table;
  table.assign(slots, nullptr);
  std::vector<bool>& open = _openFlag;
  std::vector<bool>& closed = _closedFlag;
  open.assign(slots, false);
  closed.assign(slots, false);
  std::vector<std::size_t>& touched = _touched;
  touched.clear();
  touched.reserve(slots);
  std::vector<tableEntry*>& heap = _heap;
  heap.clear();
  two_dp_table_compare cmp;
  const double maxAllowed = std::max(_allowedViolation[0], _allowedViolation[1]);
  const double left0 = _problem._rows[0].xMin, left1 = _problem._rows[1].xMin;

  tableEntry* root = getTableEntryFromPool();
  std::fill(root->state, root->state + 8, 0);
  root->stacks->copy(*_template);
  root->cost = root->stacks->getCost();
  table[0] = root;
  touched.push_back(0);
  heap.push_back(root);
  open[0] = true;

  tableEntry* goal = nullptr;
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), cmp);
    tableEntry* p = heap.back();
    heap.pop_back();
    const std::size_t idx = indexOf(p->state);
    open[idx] = false;
    closed[idx] = true;
    unsigned placed = 0;
    for (unsigned k = 0; k < 8; ++k) placed += unsigned(p->state[k]);
    if (placed == numCells) {
      goal = p;
      break;
    }
    for (unsigned g = 0; g < 4; ++g) {
      const std::size_t k = std::size_t(p->state[2 * g] + p->state[2 * g + 1]);
      if (k >= groups[g].size()) continue;
      const int q = groups[g][k];
      const twoRowDPStacks& from = *p->stacks;
      for (int r = 0; r < 2; ++r) {
        const std::size_t ni = idx + stride[2 * g + r];
        if (table[ni] == nullptr) {
          // Its stacks are written before they are ever read.
          tableEntry* e = getTableEntryFromPool();
          std::copy(p->state, p->state + 8, e->state);
          ++e->state[2 * g + r];
          table[ni] = e;
          touched.push_back(ni);
        }
        // The rows' ends after the addition, as addNode leaves them: most
        // successors end here, before their state is built.
        double end[2] = {from._rowEnd[0], from._rowEnd[1]};
        double reach[2] = {from._rowMax[0], from._rowMax[1]};
        end[r] += widths[q];
        reach[r] = std::max(reach[r], end[r]);
        const double violation = std::max(violationOf(_problem._rows[0], end[0], reach[0]),
                                          violationOf(_problem._rows[1], end[1], reach[1]));
        if (violation > maxAllowed) continue;
        if (end[0] < left0 || end[1] < left1) continue;
        // Additions never lower the cost: what p's cost already rules out
        // needs no state built.
        const bool bounded = _initSolnGiven || violation == maxAllowed;
        if (bounded && from.getCost() >= _bestCost) continue;
        if ((open[ni] || closed[ni]) && !(table[ni]->cost > from.getCost())) continue;
        _work->copy(from);
        _work->addNode(q, r);
        if (bounded && _work->getCost() >= _bestCost) continue;
        offerTaking(heap, open, closed, ni, table[ni], p, _work, cmp);
      }
    }
  }

  double result = DBL_MAX;
  if (goal != nullptr && goal->stacks->getCost() < _bestCost - 0.001) {
    std::vector<const tableEntry*> path;
    for (const tableEntry* e = goal; e != nullptr; e = e->parent) path.push_back(e);
    std::reverse(path.begin(), path.end());
    twoRowDPStacks& work = *_work;
    work.copy(*_template);
    std::size_t counter[4] = {0, 0, 0, 0};
    std::vector<std::vector<int>> out(2);
    for (std::size_t k = 1; k < path.size(); ++k) {
      unsigned pos = 0;
      for (unsigned u = 0; u < 8; ++u)
        if (path[k]->state[u] != path[k - 1]->state[u]) {
          pos = u;
          break;
        }
      const unsigned g = pos / 2;
      const int r = int(pos % 2);
      const int q = groups[g][counter[g]++];
      out[r].push_back(q);
      _placement[q] = Point(work._rowEnd[r], work._rowY[r]);
      work.addNode(q, r);
    }
    rows[0].swap(out[0]);
    rows[1].swap(out[1]);
    result = work.getCost();
  }

  for (std::size_t i : touched) releaseTableEntryToPool(table[i]);
  return result;
}

void twoRowDPSmallPlacer::dump_open_queue(std::vector<tableEntry*>& queue) const {
  for (const tableEntry* e : queue) {
    for (unsigned k = 0; k < 8; ++k) std::cout << unsigned(e->state[k]) << " ";
    std::cout << "->cost: " << e->stacks->getCost() << std::endl;
  }
  std::cout << "-------------------------------------" << std::endl;
}
