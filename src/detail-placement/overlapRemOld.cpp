// Earlier overlap removers and overlap areas, offered beside the legaliser.
#include <algorithm>
#include <cmath>
#include <deque>
#include <iostream>
#include <list>
#include <vector>

#include "HGraph/hgWDims.h"
#include "ZovCommon/zovtimer.h"
#include "overlapRem.h"

bool findInList(RBPCoreRow::itSubRow sr, const std::list<RBPCoreRow::itSubRow>& srList) {
  return std::find(srList.begin(), srList.end(), sr) != srList.end();
}

namespace {

// Positions of a sub-row's cells after its list changed.
void renumberSR(RBPlacement& rbp, const RBPSubRow& sr) {
  // The row and sub-row numbers come from pointer differences, so sr must be the element inside
  // its row's _subRows and not a copy. When r is not below the number of core rows, only the
  // position within the sub-row is rewritten.
  const RBPCoreRow* row = sr._coreRow;
  const std::size_t r = static_cast<std::size_t>(row - rbp._coreRows.data());
  const unsigned s = static_cast<unsigned>(&sr - row->_subRows.data());
  for (unsigned k = 0; k < sr._cellIds.size(); ++k)
    if (r < rbp._coreRows.size())
      rbp._cellCoords[sr._cellIds[k]] = RBCellCoord(static_cast<unsigned>(r), s, k);
    else
      rbp._cellCoords[sr._cellIds[k]].posInSubRow = k;
}

// Stops the timer before the HPWL evaluations, so their cost is not in the reported time. `start`
// has to be an HPWL without pins from before the moves, because it is compared with h1 and not
// with hp.
void commonReport(const RBPlacement& rbp, Timer& timer, double start, unsigned discovered,
                  unsigned remaining) {
  timer.stop();
  const double h1 = rbp.evalHPWL(rbp.getPlacement(), rbp.getHGraph(), false);
  const double hp = rbp.evalHPWL(rbp.getPlacement(), rbp.getHGraph(), true);
  std::cout << " Removing overlaps took " << timer << "\n"
            << "  Discovered " << discovered << " overlaps \n"
            << "  Overlaps remaining: " << remaining << "\n"
            << "  HPWL after  overlap removal is " << h1 << "\n"
            << "  HPWL w pins                 is " << hp << "\n";
  // The change is relative to the HPWL after the removal: going from 110 to 100 gives r = -0.1,
  // trunc(10000.5) / 1000 and so a decrease of 10 percent. A zero HPWL afterwards skips the
  // division and is printed as an increase of 0.
  const double r = h1 == 0 ? 0.0 : (h1 - start) / h1;
  if (r < 0)
    std::cout << "  % decrease in HPWL is " << std::trunc(-r * 1e5 + 0.5) / 1000 << "\n";
  else
    std::cout << "  % increase in HPWL is " << std::floor(r * 1e5 + 0.5) / 1000 << "\n";
  std::cout << std::flush;
}

}  // namespace

// Calls shuffleSR once per sub-row and hands no cell from one sub-row to another itself. The
// report is tied to forMajStats here, while remOverlaps prints it in any case.
void RBPlacement::remOverlapsSR() {
  const Verbosity& verb = _params.verb;
  if (verb.forActions > 0) std::cout << " Running overlap removal ..." << std::endl;
  const double start = evalHPWL(_placement, *_hgWDims, false);
  if (verb.forMajStats > 0) std::cout << "  HPWL before overlap remover is " << start << "\n";
  Timer timer;
  const unsigned discovered = getNumOverlaps();
  for (RBPCoreRow& row : _coreRows)
    for (auto it = row._subRows.begin(); it != row._subRows.end(); ++it) shuffleSR(it);
  const unsigned remaining = getNumOverlaps();
  if (verb.forMajStats > 0)
    commonReport(*this, timer, start, discovered, remaining);
  else
    timer.stop();
}

// Moves cells out of overlapping pairs into sub-rows with room. The narrower cell of a pair is the
// candidate, and a breadth-first search goes out from the pair's own sub-row until one has enough
// free width. If none turns up, the pair is left as it is. At most one move is made per position
// i, and the scan then goes on with i + 1.
void RBPlacement::remOverlaps() {
  const Verbosity& verb = _params.verb;
  const HGraphWDimensions& hg = *_hgWDims;
  auto W = [&hg](unsigned c) { return hg.getNodeWidth(c); };
  if (verb.forActions > 0) std::cout << " Running overlap removal ..." << std::endl;
  const double start = evalHPWL(_placement, hg, false);
  if (verb.forMajStats > 0) std::cout << "  HPWL before overlap remover is " << start << "\n";
  Timer timer;
  const unsigned discovered = getNumOverlaps();
  using It = RBPCoreRow::itSubRow;
  auto endOf = [](It t) { return t->_xStart + t->_numSites * t->getCoreRow().getSiteWidth(); };
  // Free width is the sub-row's length less the sum of its cell widths, however the room is split:
  // 100 long with cells of 30 and 50 gives 20, even as two gaps of 10. It is negative when the
  // cells are wider than the sub-row.
  auto freeOf = [&](It t) {
    double f = endOf(t) - t->_xStart;
    for (unsigned c : t->_cellIds) f -= W(c);
    return f;
  };
  auto rowIdx = [this](It t) { return static_cast<std::size_t>(t->_coreRow - _coreRows.data()); };
  for (std::size_t r = 0; r < _coreRows.size(); ++r)
    for (auto U = _coreRows[r]._subRows.begin(); U != _coreRows[r]._subRows.end(); ++U) {
      shuffleSR(U);
      for (std::size_t i = 0; i + 1 < U->_cellIds.size(); ++i) {
        const unsigned a = U->_cellIds[i], b = U->_cellIds[i + 1];
        if (!(_placement[a].x + W(a) - _placement[b].x > 1e-10)) continue;
        const unsigned chosen = W(b) < W(a) ? b : a;
        // U itself is looked at first. Nothing is taken out of visited, so a sub-row is examined
        // at most once per pair, and the 50 steps bound the search.
        std::deque<It> queue{U};
        std::list<It> visited{U};
        for (int step = 0; step < 50 && !queue.empty(); ++step) {
          const It T = queue.front();
          queue.pop_front();
          if (freeOf(T) >= W(chosen)) {
            const double tS = T->_xStart, tE = endOf(T), uS = U->_xStart, uE = endOf(U);
            unsigned moved;
            double x;
            // T ends at or before U's start: U's first cell goes if it is no wider than the chosen
            // one, and it is set against T's right end. The moved cell is thus at most as wide as
            // the chosen one, for which the room was checked. The next case mirrors this with U's
            // last cell and T's left end.
            if (tE <= uS) {
              const unsigned f = U->_cellIds.front();
              moved = W(f) <= W(chosen) ? f : chosen;
              x = tE - W(moved);
            } else if (tS >= uE) {
              const unsigned l = U->_cellIds.back();
              moved = W(chosen) < W(l) ? chosen : l;
              x = tS;
            } else {
              // T and U share some x range or are the same sub-row, so the cell keeps its x where
              // it can. For T from 0 to 100 and a width of 4, an x of 120 becomes 96 and one of -3
              // becomes 0.
              moved = chosen;
              const double cx = _placement[moved].x;
              x = cx >= tE ? tE - W(moved) : std::max(cx, tS);
            }
            U->removeCell(moved);
            _placement[moved] = Point(x, T->getCoreRow().getY());
            T->addCell(moved);
            // Removing or adding a cell shifts the positions behind it, so the coordinates of both
            // sub-rows are rewritten before they are shuffled.
            renumberSR(*this, *U);
            renumberSR(*this, *T);
            {
              const std::size_t tr = rowIdx(T);
              _cellCoords[moved].coreRowIdx = static_cast<unsigned>(tr);
              _cellCoords[moved].subRowIdx =
                  static_cast<unsigned>(T - _coreRows[tr]._subRows.begin());
            }
            // The new x was chosen from T's ends and the cell's old x, without regard to the cells
            // already in T, so T is shuffled at once and then U, which lost a cell.
            shuffleSR(T);
            shuffleSR(U);
            break;
          }
          std::vector<It> next;
          const std::size_t tr = rowIdx(T);
          std::vector<RBPSubRow>& subs = _coreRows[tr]._subRows;
          if (T + 1 != subs.end()) next.push_back(T + 1);
          if (T != subs.begin()) next.push_back(T - 1);
          // For tr = 0 the value tr - 1 wraps to the largest size_t, and the bounds test drops it.
          // Sub-rows that just touch T's ends count as neighbours too.
          for (std::size_t nr : {tr + 1, tr - 1}) {
            if (nr >= _coreRows.size()) continue;
            for (auto o = _coreRows[nr]._subRows.begin(); o != _coreRows[nr]._subRows.end(); ++o)
              if (o->_xStart <= endOf(T) && T->_xStart <= endOf(o)) next.push_back(o);
          }
          for (It o : next)
            if (!findInList(o, visited)) {
              queue.push_back(o);
              visited.push_back(o);
            }
        }
      }
    }
  const unsigned remaining = getNumOverlaps();
  commonReport(*this, timer, start, discovered, remaining);
}

// Moves one cell of an overlapping pair into a gap between two cells of row r + 1. Rows are
// scanned in rising order, so cells moved there are tested again with their new row. In the last
// row overlaps are counted as discovered and remaining without a move. Both counts come from this
// scan, not from getNumOverlaps.
void RBPlacement::remOverlapsVert() {
  const Verbosity& verb = _params.verb;
  const HGraphWDimensions& hg = *_hgWDims;
  auto W = [&hg](unsigned c) { return hg.getNodeWidth(c); };
  if (verb.forActions > 0)
    std::cout << " Running overlap removal with Vertical Moves..." << std::endl;
  const double start = evalHPWL(_placement, hg, false);
  if (verb.forMajStats > 0) std::cout << "  HPWL before overlap remover is " << start << "\n";
  Timer timer;
  unsigned discovered = 0, remaining = 0;
  bool goRight = true;  // direction of the first step, kept over the whole call
  for (std::size_t r = 0; r < _coreRows.size(); ++r)
    for (RBPSubRow& S : _coreRows[r]._subRows)
      // After a cell left S the scan goes on with the pair now at its position.
      for (std::size_t i = 0; i + 1 < S._cellIds.size();) {
        const unsigned a = S._cellIds[i], b = S._cellIds[i + 1];
        bool done = false;
        if (!(_placement[a].x + W(a) - _placement[b].x > 1e-10) || r + 1 >= _coreRows.size()) {
          if (_placement[a].x + W(a) - _placement[b].x > 1e-10) ++discovered, ++remaining;
          ++i;
          continue;
        }
        ++discovered;
        ++remaining;
        for (RBPSubRow& T : _coreRows[r + 1]._subRows) {
          const std::vector<unsigned>& t = T._cellIds;
          const std::size_t n = t.size();
          if (n == 0) continue;
          // k is the left cell of the pair around a's x, or the last cell if there is no such
          // pair.
          std::size_t k = n - 1;
          for (std::size_t q = 0; q + 1 < n; ++q)
            if (_placement[t[q]].x <= _placement[a].x &&
                _placement[a].x <= _placement[t[q + 1]].x) {
              k = q;
              break;
            }
          long long jr = static_cast<long long>(k), jl = static_cast<long long>(k);
          // Visits neighbouring pairs outwards from k. A step to the right clears goRight; a left
          // step sets it again if its gap takes a cell or no right pair was left. With n = 5, k =
          // 2, goRight set and no gap that fits, the order is (2,3), (1,2), (0,1), (3,4).
          while (!done) {
            const bool rAvail = jr + 1 < static_cast<long long>(n), lAvail = jl >= 1;
            if (!rAvail && !lAvail) break;
            long long left, right;
            bool leftStep;
            if ((goRight && rAvail) || !lAvail) {
              left = jr;
              right = jr + 1;
              ++jr;
              leftStep = false;
              goRight = false;
            } else {
              left = jl - 1;
              right = jl;
              --jl;
              leftStep = true;
              if (!rAvail) goRight = true;
            }
            const unsigned lc = t[left], rc = t[right];
            const double g = _placement[rc].x - _placement[lc].x - W(lc);
            if (!(g > 0)) continue;
            unsigned moving = UINT_MAX;
            if (g >= W(a))
              moving = a;
            else if (g >= W(b))
              moving = b;
            if (moving == UINT_MAX) continue;
            if (leftStep) goRight = true;
            S.removeCell(moving);
            // The cell is set against the right end of lc, and as g is at least its width it ends
            // at or before rc.
            _placement[moving] = Point(_placement[lc].x + W(lc), T.getCoreRow().getY());
            T.addCell(moving);
            renumberSR(*this, S);
            renumberSR(*this, T);
            --remaining;
            done = true;
          }
          if (done) break;
        }
        if (!done) ++i;
      }
  if (verb.forMajStats > 0)
    commonReport(*this, timer, start, discovered, remaining);
  else
    timer.stop();
}

// Adds length times row height for neighbours in a sub-row's list. With a at 0 and 10 wide, b at 8
// and a row height of 2, the pair adds 4, even if b ends before a does. An overlap of a with a
// cell beyond b is not counted.
double RBPlacement::calcOverlap() const {
  double sum = 0.0;
  for (const RBPCoreRow& row : _coreRows)
    for (const RBPSubRow& sr : row._subRows)
      for (std::size_t i = 0; i + 1 < sr._cellIds.size(); ++i) {
        const unsigned a = sr._cellIds[i], b = sr._cellIds[i + 1];
        const double end = _placement[a].x + _hgWDims->getNodeWidth(a);
        if (_placement[b].x < end) sum += (end - _placement[b].x) * row._height;
      }
  return sum;
}

// Compares each listed cell with the others of its sub-row, so a pair counts twice when both its
// cells are listed.
double RBPlacement::calcInstOverlap(std::vector<unsigned>& cells) const {
  double sum = 0.0;
  for (unsigned e : cells) {
    if (e >= _inSubRow.size() || !_inSubRow[e]) continue;
    const RBCellCoord& c = _cellCoords[e];
    if (c.coreRowIdx >= _coreRows.size() || c.subRowIdx >= _coreRows[c.coreRowIdx]._subRows.size())
      continue;
    const RBPCoreRow& row = _coreRows[c.coreRowIdx];
    const double x0 = _placement[e].x, x1 = x0 + _hgWDims->getNodeWidth(e);
    for (unsigned f : row._subRows[c.subRowIdx]._cellIds) {
      const double fx0 = _placement[f].x;
      // Relies on the sub-row's cells being in order of x: once one starts right of x1, those
      // behind it do too.
      if (x1 < fx0) break;
      if (f == e) continue;
      const double len = std::min(x1, fx0 + _hgWDims->getNodeWidth(f)) - std::max(x0, fx0);
      if (len > 0) sum += len * row._height;
    }
  }
  return sum;
}

bool RBPlacement::findClosestWS(Point& p, Point& result, double width) {
  const auto rows = findBothRows(p);
  if (!rows.second) return false;  // the point lies in no sub-row
  const RBPSubRow& sr = *rows.second;
  const std::vector<unsigned>& ids = sr._cellIds;
  const std::size_t n = ids.size();
  if (n == 0) {
    // An empty sub-row is one gap.
    if (sr._xEnd - sr._xStart < width) return false;
    result.x = sr._xStart;
    return true;
  }
  auto X = [&](std::size_t q) { return _placement[ids[q]].x; };
  auto W = [&](std::size_t q) { return _hgWDims->getNodeWidth(ids[q]); };
  auto rightGap = [&](std::size_t j) { return (j + 1 < n ? X(j + 1) : sr._xEnd) - X(j) - W(j); };
  std::size_t k = n - 1;
  for (std::size_t q = 0; q + 1 < n; ++q)
    if (X(q) <= p.x && p.x <= X(q + 1)) {
      k = q;
      break;
    }
  if (rightGap(k) >= width) {
    result.x = X(k) + W(k);
    return true;
  }
  // Outward, right first; the right side ends with the gap before xEnd.
  long long jr = static_cast<long long>(k), jl = static_cast<long long>(k);
  bool right = true;
  for (;;) {
    const bool rAvail = jr < static_cast<long long>(n), lAvail = jl >= 1;
    if (!rAvail && !lAvail) return false;
    if ((right && rAvail) || !lAvail) {
      if (rightGap(jr) >= width) {
        result.x = X(jr) + W(jr);
        return true;
      }
      ++jr;
      right = false;
    } else {
      if (X(jl) - X(jl - 1) - W(jl - 1) >= width) {
        // A gap on the left is used at its right end, the side nearer to the starting cell. A gap
        // from 20 to 30 with a width of 4 gives 26 here, while on the right side it would give 20.
        result.x = X(jl) - width;
        return true;
      }
      --jl;
      right = true;
    }
  }
}
