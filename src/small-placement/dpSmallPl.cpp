/*
 * Places the cells of one row by repeatedly cutting the current order in two and merging the parts
 * at the lowest cost found. All of this runs in the constructor, which builds the pin lists and
 * the fresh state, picks a start order, runs passes by the split method and writes x into the
 * first solution. A pass goes through goCut to go, which fills a table of partial states, or on to
 * go1, a best-first search, when some cell has negative width. Both leave their result in _order
 * and _placement and share the scratch states, so calls on one object must not overlap.
 */
#include "small-placement/dpSmallPl.h"

#include <algorithm>
#include <cfloat>
#include <climits>

#include "ZovCommon/infolines.h"
#include "ZovCommon/r250.h"
#include "ZovCommon/zovassert.h"
#include "small-placement/smallPlStart.h"

namespace {

// Smallest gain that counts as progress, so that rounding differences between summed costs don't
// keep the passes going.
constexpr double kImprove = 1e-8;

}  // namespace

DPSmallPlacer::DPSmallPlacer(SmallPlacementProblem& problem, Parameters params)
    : BaseSmallPlacer(problem, params) {
  zovfatal(problem._rows.size() == 1, "DP SmallPlacer can't deal with multiple rows");
  zovfatal(problem._netlist.isSetUp(), "DP SmallPlacer: problem netlist is not set up");
  const unsigned numCells = problem.getNumCells();
  // With a single cell the even cut numCells / 2 - 1 would wrap around, and no cut could leave a
  // cell on each side.
  zovfatal(numCells >= 2, "DP SmallPlacer requires at least 2 cells");
  zovfatal(problem.getNumNets() <= kSmallPlMaxNets,
           "DP SmallPlacer can't deal with this many nets");
  SmallPlacementSolution& sol = problem._solutions.at(0);
  zovfatal(sol._placement.size() == numCells, "DP SmallPlacer: first solution has "
                                                  << sol._placement.size() << " points for "
                                                  << numCells << " cells");
  _placement = Placement(numCells);
  _bestPlacement = Placement(numCells);

  // The pin lists must exist first: the three states are handed _cellPins and walk it whenever a
  // cell is added.
  buildConnectivity();
  _fresh = std::make_unique<StripNetStacks>(problem, _cellPins);
  _work1 = std::make_unique<StripNetStacks>(problem, _cellPins);
  _work2 = std::make_unique<StripNetStacks>(problem, _cellPins);
  for (unsigned q = 0; q < numCells; ++q)
    if (problem._cellWidths[q] < 0.0) _negativeWidths = true;

  // y is settled here once for the whole run; later steps write only x.
  const double rowY = problem._rows[0].yMin;
  for (unsigned q = 0; q < numCells; ++q) {
    sol._placement[q].y = rowY;
    _placement[q].y = rowY;
  }
  _order.reserve(numCells);

  if (sol._populated && _params.useInitSoln) {
    // The stable sort leaves cells with equal x in index order, so ties give the same start order
    // on every run.
    for (unsigned q = 0; q < numCells; ++q) _order.push_back(q);
    std::stable_sort(_order.begin(), _order.end(), DPCompareNodesByInitPl(sol._placement));
  } else if (_params.initSolnMethod == Parameters::InitSolnMethod::Analytic) {
    initialSoln();
  } else {
    for (unsigned q = 0; q < numCells; ++q) _order.push_back(q);
    smallPlShuffle(_order);
  }

  // The packed start order: kept when no pass beats it.
  Placement start(numCells);
  const double startCost = packCost(_order, start);
  bool improved = false;
  double finalCost = DBL_MAX;
  auto takePlacement = [&](const Placement& from, double cost) {
    sol._populated = true;
    for (unsigned q = 0; q < numCells; ++q) sol._placement[q].x = from[q].x;
    improved = true;
    finalCost = cost;
  };
  // Up to 20 passes of one cut each, while they improve.
  auto cutPasses = [&](auto nextCut) {
    // Starting from DBL_MAX accepts the first pass at any real cost, while a go1 search that finds
    // nothing returns DBL_MAX itself, fails the test and ends the passes.
    double best = DBL_MAX;
    for (unsigned pass = 1; pass <= 20; ++pass) {
      const double r = goCut(_order, nextCut());
      if (!(r < best - kImprove)) break;
      takePlacement(_placement, r);
      best = r;
    }
  };

  switch (_params.splitMethod) {
    case Parameters::SplitMethod::Even:
      // Seven cells give cut 2, so A gets three cells and B four; two cells give cut 0, one cell
      // each.
      cutPasses([numCells] { return numCells / 2 - 1; });
      break;
    case Parameters::SplitMethod::Random: {
      RandomNumberGeneratorT<RandomKernel250> gen(0.0, double(numCells - 1), UINT_MAX,
                                                  Verbosity("silent"));
      cutPasses([&gen, numCells] { return smallPlDrawBelow(gen, numCells - 1); });
      break;
    }
    default: {
      // The order being improved is kept apart from _order, because each goCut overwrites _order
      // even when its result is not taken.
      std::vector<unsigned> work = _order;
      double previous = DBL_MAX;
      for (unsigned cycle = 1; cycle <= 20; ++cycle) {
        double cycleBest = DBL_MAX;
        // An improvement is used at once by the following cuts. The last cut, numCells - 1, leaves
        // B empty, so the table in go has one column and reproduces A.
        for (unsigned cut = 0; cut < numCells; ++cut) {
          const double r = goCut(work, cut);
          if (r < cycleBest - kImprove) {
            work = _order;
            // The next goCut overwrites _placement, so the best one of the cycle is saved here.
            for (unsigned q = 0; q < numCells; ++q) _bestPlacement[q].x = _placement[q].x;
            cycleBest = r;
          }
        }
        if (!(cycleBest < previous - kImprove)) break;
        takePlacement(_bestPlacement, cycleBest);
        previous = cycleBest;
      }
    }
  }

  // Sampled once per placer: the entry pool is at its largest now, and a
  // sample per pass would cost more than the pass.
  MaxMem::update("Dynamic Programming Single Row SmallPlacer");

  // A pass result is taken even when it is worse than the order it started
  // from; never hand back less than the start.
  if (!improved || finalCost > startCost + kImprove) {
    sol._populated = true;
    for (unsigned q = 0; q < numCells; ++q) sol._placement[q].x = start[q].x;
  }
}

DPSmallPlacer::~DPSmallPlacer() = default;

void DPSmallPlacer::buildConnectivity() { smallPlBuildPinLists(_problem, _pinEdges, _cellPins); }

void DPSmallPlacer::initialSoln() {
  const unsigned numCells = _problem.getNumCells();
  smallPlAnalyticX(_problem, _placement);
  _order.clear();
  for (unsigned q = 0; q < numCells; ++q) _order.push_back(q);
  std::stable_sort(_order.begin(), _order.end(), DPCompareNodesByInitPl(_placement));
}

// Replays the order on _work1, starting from the fresh state; whatever _work1 held before is lost.
// An empty order returns the cost of the outside connections alone.
double DPSmallPlacer::packCost(const std::vector<unsigned>& order, Placement& pl) {
  _work1->copy(*_fresh);
  double cost = _work1->getCost();
  for (unsigned q : order) {
    // Read before the cell is added, when _rowEnd is still its left edge: padded widths 2 and 3 in
    // a row starting at 0 give x 0 and 2.
    pl[q].x = _work1->_rowEnd;
    cost = _work1->addNodeToLeft(q);
  }
  return cost;
}

// Copies both parts, because callers may pass _order itself and go rewrites _order while still
// reading A and B. cut must be below order.size().
double DPSmallPlacer::goCut(const std::vector<unsigned>& order, unsigned cut) {
  _listA.assign(order.begin(), order.begin() + cut + 1);
  _listB.assign(order.begin() + cut + 1, order.end());
  return go(_listA, _listB);
}

DPOneRowTableEntry* DPSmallPlacer::getTableEntryFromPool() {
  return smallPlTakeEntry(_pool, *_fresh);
}

void DPSmallPlacer::releaseTableEntryToPool(DPOneRowTableEntry* entry) {
  smallPlGiveBackEntry(_pool, entry);
}

// Entry (i, j) holds the cheapest state found with the first i cells of A and the first j of B
// placed. Its last cell is A[i - 1] or B[j - 1], so it needs only two neighbours. For A = {a, b}
// and B = {c}, six entries cover the orders abc, acb and cab.
double DPSmallPlacer::go(const std::vector<unsigned>& A, const std::vector<unsigned>& B) {
  if (_negativeWidths) return go1(A, B);
  const unsigned numA = unsigned(A.size()), numB = unsigned(B.size());
  const unsigned cols = numB + 1;
  _table.assign(std::size_t(numA + 1) * cols, nullptr);
  auto at = [&](unsigned i, unsigned j) -> DPOneRowTableEntry*& { return _table[i * cols + j]; };
  for (unsigned i = 0; i <= numA; ++i)
    for (unsigned j = 0; j <= numB; ++j) {
      DPOneRowTableEntry* e = getTableEntryFromPool();
      e->state[0] = int(i);
      e->state[1] = int(j);
      e->state[2] = 0;
      e->from = -1;
      at(i, j) = e;
    }

  at(0, 0)->stacks->copy(*_fresh);
  at(0, 0)->from = -1;
  for (unsigned i = 1; i <= numA; ++i) {
    at(i, 0)->stacks->copy(*at(i - 1, 0)->stacks);
    at(i, 0)->stacks->addNodeToLeft(A[i - 1]);
    at(i, 0)->from = 0;
  }
  for (unsigned j = 1; j <= numB; ++j) {
    at(0, j)->stacks->copy(*at(0, j - 1)->stacks);
    at(0, j)->stacks->addNodeToLeft(B[j - 1]);
    at(0, j)->from = 1;
  }
  StripNetStacks& s = *_work1;
  StripNetStacks& s2 = *_work2;
  // Going row by row guarantees that (i - 1, j) and (i, j - 1) are final before (i, j) reads them.
  for (unsigned i = 1; i <= numA; ++i)
    for (unsigned j = 1; j <= numB; ++j) {
      s.copy(*at(i - 1, j)->stacks);
      s.addNodeToLeft(A[i - 1]);
      s2.copy(*at(i, j - 1)->stacks);
      s2.addNodeToLeft(B[j - 1]);
      DPOneRowTableEntry* e = at(i, j);
      // Both candidates have placed the same cells, so their row ends agree and the costs can be
      // compared. A tie goes to A. Only the winner's spans are kept, so later choices build on
      // that one state.
      if (s2.getCost() >= s.getCost()) {
        e->stacks->copy(s);
        e->from = 0;
      } else {
        e->stacks->copy(s2);
        e->from = 1;
      }
    }
  const unsigned numCells = numA + numB;
  _order.resize(numCells);
  unsigned i = numA, j = numB, pos = numCells;
  // Walks back from the full state, filling _order from its end; from is -1 only at (0, 0), where
  // both lists are used up.
  while (at(i, j)->from != -1) {
    if (at(i, j)->from == 0) {
      _order[--pos] = A[--i];
    } else {
      _order[--pos] = B[--j];
    }
  }

  // Entry (0, 0) holds the fresh state.
  _lastCost = packCost(_order, _placement);

  for (unsigned r = numA + 1; r-- > 0;)
    for (unsigned c = cols; c-- > 0;) releaseTableEntryToPool(at(r, c));
  _table.clear();
  return _lastCost;
}

// Cells of negative width from both parts form a third sequence that interleaves freely, so such a
// cell can move past its neighbours: in A = {a, n} with n negative, n may come before a. A state
// counts the cells taken from each sequence. When no full order is reached, the result is DBL_MAX
// and _order, _placement and _lastCost stay as they were.
double DPSmallPlacer::go1(const std::vector<unsigned>& A, const std::vector<unsigned>& B) {
  const std::vector<double>& widths = _problem._cellWidths;
  std::vector<unsigned> seq[3];
  for (unsigned q : A)
    if (widths[q] >= 0.0) seq[0].push_back(q);
  for (unsigned q : B)
    if (widths[q] >= 0.0) seq[1].push_back(q);
  for (unsigned q : A)
    if (widths[q] < 0.0) seq[2].push_back(q);
  for (unsigned q : B)
    if (widths[q] < 0.0) seq[2].push_back(q);
  const unsigned numCells = unsigned(A.size() + B.size());
  const std::size_t g = seq[0].size() + 1;
  const std::size_t h = g * (seq[1].size() + 1);
  const std::size_t slots = h * (seq[2].size() + 1);
  // Mixed-radix index of a state. Sequences of 2, 1 and 1 cells give g = 3, h = 6 and 12 slots;
  // state (1, 1, 1) lands in slot 1 + 3 + 6 = 10.
  auto indexOf = [&](const int* st) {
    return std::size_t(st[0]) + g * std::size_t(st[1]) + h * std::size_t(st[2]);
  };

  std::vector<DPOneRowTableEntry*> table(slots, nullptr);
  std::vector<bool> open(slots, false), closed(slots, false);
  std::vector<std::size_t> touched;
  touched.reserve(slots);
  std::vector<DPOneRowTableEntry*> heap;
  StripNetStacks& work = *_work1;
  const double rowLeft = _problem._rows[0].xMin;
  table_compare cmp;

  DPOneRowTableEntry* root = getTableEntryFromPool();
  root->state[0] = root->state[1] = root->state[2] = 0;
  root->stacks->copy(*_fresh);
  table[0] = root;
  touched.push_back(0);
  heap.push_back(root);
  open[0] = true;

  DPOneRowTableEntry* goal = nullptr;
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), cmp);
    DPOneRowTableEntry* p = heap.back();
    heap.pop_back();
    const std::size_t idx = indexOf(p->state);
    open[idx] = false;
    closed[idx] = true;
    // Spans only widen as cells are added, so cost never falls along a path, and the search can
    // stop at the first full state taken off the heap.
    if (unsigned(p->state[0] + p->state[1] + p->state[2]) == numCells) {
      goal = p;
      break;
    }
    for (unsigned t = 0; t < 3; ++t) {
      if (std::size_t(p->state[t]) >= seq[t].size()) continue;
      const unsigned q = seq[t][p->state[t]];
      work.copy(*p->stacks);
      work.addNodeToLeft(q);
      int next[3] = {p->state[0], p->state[1], p->state[2]};
      ++next[t];
      const std::size_t ni = indexOf(next);
      if (table[ni] == nullptr) {
        // Its stacks are written before they are ever read.
        DPOneRowTableEntry* e = getTableEntryFromPool();
        std::copy(next, next + 3, e->state);
        table[ni] = e;
        touched.push_back(ni);
      }
      // A negative width may pull the row end left of the row start; such a step is dropped. With
      // the row at 0 and its end at 2, a padded width of -3 would give -1. The entry made above
      // stays in touched and is still given back.
      if (rowLeft > work._rowEnd) continue;
      smallPlOfferSuccessor(heap, open, closed, ni, table[ni], p, work, t == 0, cmp);
    }
  }

  double result = DBL_MAX;
  if (goal != nullptr) {
    std::vector<const DPOneRowTableEntry*> path;
    for (const DPOneRowTableEntry* e = goal; e != nullptr; e = e->parent) path.push_back(e);
    std::reverse(path.begin(), path.end());
    unsigned counter[3] = {0, 0, 0};
    _order.resize(numCells);
    unsigned pos = 0;
    // Neighbouring entries differ in one count, which names the sequence the cell came from. (0,
    // 0, 0), (0, 1, 0), (1, 1, 0) reads as the first cell of seq[1], then the first of seq[0].
    for (std::size_t k = 1; k < path.size(); ++k) {
      unsigned t = 0;
      for (unsigned u = 0; u < 3; ++u)
        if (path[k]->state[u] != path[k - 1]->state[u]) {
          t = u;
          break;
        }
      _order[pos++] = seq[t][counter[t]++];
    }
    result = packCost(_order, _placement);
    _lastCost = result;
  }
  // Entries go back only now, since the path above is read through their parent links.
  for (std::size_t i : touched) releaseTableEntryToPool(table[i]);
  return result;
}
