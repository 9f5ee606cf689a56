// Standard-cell overlap removal: snapping to sites, shuffling inside a
// sub-row, and the legaliser that relieves overfull sub-rows by moves and
// swaps chosen by wirelength cost.
#include "overlapRem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "HGraph/hgWDims.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "dpReport.h"
#include "legality.h"
#include "pinGeom.h"
#include "siteGrid.h"

// Manhattan distance from p to the sub-row's bottom line, with no horizontal part between the two
// ends. For a row at y = 10 reaching from 0 to 50, the point (53, 14) gives 4 + 3 = 7.
double distToSR(RBPCoreRow::itSubRow sr, Point p) {
  double d = std::fabs(p.y - sr->getCoreRow().getY());
  if (p.x > sr->_xEnd)
    d += p.x - sr->_xEnd;
  else if (p.x < sr->_xStart)
    d += sr->_xStart - p.x;
  return d;
}

// Numbers the sub-rows of all core rows in one sequence: _first[r] counts those in the rows before
// r. Rows with 3, 0 and 2 sub-rows give _first = 0, 3, 3 and five slots. Rows and sub-rows must
// keep their number and order afterwards.
SubRowGaps::SubRowGaps(const RBPlacement& rbp) : _rbp(rbp) {
  unsigned n = 0;
  for (const RBPCoreRow& row : rbp.coreRows()) {
    _first.push_back(n);
    n += static_cast<unsigned>(row._subRows.size());
  }
  _subRows.resize(n);
}

// Finds the slot by address arithmetic, so sr must be the element inside its row's own vector and
// not a copy. An address in front of a vector wraps to a huge unsigned value and fails the same
// check.
unsigned SubRowGaps::index(const RBPSubRow& sr) const {
  const RBPCoreRow* row = &sr.getCoreRow();
  const std::size_t r = static_cast<std::size_t>(row - _rbp.coreRows().data());
  const std::size_t k = static_cast<std::size_t>(&sr - row->_subRows.data());
  zovfatal(r < _first.size() && k < row->_subRows.size(), "sub-row not of this placement");
  return _first[r] + static_cast<unsigned>(k);
}

// Returns the free stretches of a sub-row, rebuilt from the cells' current places if they are
// marked stale. For a sub-row from 0 to 20 with cells at 2 to 5, 4 to 8 and 12 to 14, the sweep
// yields 0 to 2, 8 to 12 and 14 to 20.
SubRowGaps::Stretches& SubRowGaps::of(const RBPSubRow& sr) {
  Stretches& s = _subRows[index(sr)];
  if (s.valid) return s;
  s.valid = true;
  s.lo.clear();
  s.hi.clear();
  s.blockMax.clear();
  const HGraphWDimensions& hg = _rbp.getHGraph();
  const double sp = sitegrid::spacing(sr);
  std::vector<std::pair<double, double>>& cells = _cells;
  cells.clear();
  for (unsigned id : sr._cellIds) {
    const double x = _rbp.getLocation(id).x;
    cells.emplace_back(x, x + sitegrid::footprint(hg.getNodeWidth(id), sp));
  }
  std::sort(cells.begin(), cells.end());
  double at = sr._xStart;
  const double end = sitegrid::gridEnd(sr);
  auto add = [&s](double lo, double hi) {
    if (!(hi > lo)) return;
    // Each run of kBlock stretches records its widest one, so that nearest() can pass over the run
    // at once.
    if (s.lo.size() % kBlock == 0) s.blockMax.push_back(0.0);
    s.lo.push_back(lo);
    s.hi.push_back(hi);
    s.blockMax.back() = std::max(s.blockMax.back(), hi - lo);
  };
  for (const auto& [lo, hi] : cells) {
    add(at, std::min(lo, end));
    // The maximum keeps the front from moving back when a narrow cell lies within a wider one.
    at = std::max(at, hi);
  }
  add(at, end);
  return s;
}

// Has to be called after a cell enters, leaves or moves within the sub-row, or later queries
// answer from the old places.
void SubRowGaps::changed(const RBPSubRow& sr) { _subRows[index(sr)].valid = false; }

// Finds the grid place nearest to the wanted one where a cell of footprint fw fits between the
// cells. The search runs outward both ways and stops once no farther stretch can win. On false,
// out is left untouched.
bool SubRowGaps::nearest(const RBPSubRow& sr, double fw, double at, double& out) {
  const Stretches& s = of(sr);
  const std::size_t n = s.lo.size();
  const double S = sr._xStart, sp = sitegrid::spacing(sr);
  const double x = sitegrid::snapDown(sr, at);
  auto up = [S, sp](double v) { return sp > 0 ? S + std::ceil((v - S) / sp - 1e-9) * sp : v; };
  double best = DBL_MAX;
  // The grid position in stretch k nearest to x, when the cell fits there.
  auto tryStretch = [&](std::size_t k) {
    if (s.hi[k] - s.lo[k] < fw - 1e-9) return;
    // With sites of 2 from 0, a stretch from 3 to 11 and fw = 4, possible starts run from 4 to 6;
    // a wanted x of 10 gets 6, at distance 4.
    const double lo = up(s.lo[k]), hi = sitegrid::snapDown(sr, s.hi[k] - fw);
    if (lo > hi + 1e-9) return;
    const double c = std::min(std::max(x, lo), hi);
    const double d = std::fabs(c - x);
    if (d < best) {
      best = d;
      out = c;
    }
  };
  // k0 is the first stretch starting beyond x, so the one that may hold x is k0 - 1, where the
  // leftward scan begins.
  const std::size_t k0 =
      static_cast<std::size_t>(std::upper_bound(s.lo.begin(), s.lo.end(), x) - s.lo.begin());
  // Leftward: a stretch ending at hi offers nothing nearer than x - (hi - fw).
  for (std::size_t k = k0; k-- > 0;) {
    if (x - (s.hi[k] - fw) > best) break;
    if ((k + 1) % kBlock == 0 && s.blockMax[k / kBlock] < fw - 1e-9) {
      k -= kBlock - 1;  // the whole block is too narrow
      continue;
    }
    tryStretch(k);
  }
  // Rightward: a stretch starting at lo offers nothing nearer than lo - x.
  for (std::size_t k = k0; k < n; ++k) {
    if (s.lo[k] - x > best) break;
    if (k % kBlock == 0 && s.blockMax[k / kBlock] < fw - 1e-9) {
      k += kBlock - 1;
      continue;
    }
    tryStretch(k);
  }
  return best != DBL_MAX;
}

// Tells whether the span from x to x + fw is free. Only the last stretch starting at or before x
// is tested; an x before all stretches counts as taken.
bool SubRowGaps::holds(const RBPSubRow& sr, double fw, double x) {
  const Stretches& s = of(sr);
  const auto it = std::upper_bound(s.lo.begin(), s.lo.end(), x + 1e-9);
  if (it == s.lo.begin()) return false;
  const std::size_t k = static_cast<std::size_t>(it - s.lo.begin()) - 1;
  return x + fw <= s.hi[k] + 1e-9;
}

// Truncation can put two cells on one site, so overlaps may arise here: with a spacing of 2,
// offsets 6.1 and 7.9 both become 6. It never reverses two cells, so a sorted list stays sorted.
void RBPlacement::snapCellsInSites() {
  for (RBPCoreRow& row : _coreRows) {
    const double sp = row._siteSpacing;
    // No grid without a positive spacing.
    if (!(sp > 0)) continue;
    for (RBPSubRow& sr : row._subRows)
      for (unsigned id : sr._cellIds) {
        // Site k starts at xStart + k * sp; cells move toward the grid origin.
        const double rel = _placement[id].x - sr._xStart;
        const double k = std::trunc(rel / sp);
        const double x = sr._xStart + k * sp;
        if (x != _placement[id].x) _placement[id].x = x;
      }
  }
}

// Compares list neighbours only, so it relies on each list being sorted by x. Plain cell widths
// count here, not whole sites.
unsigned RBPlacement::getNumOverlaps() const {
  unsigned count = 0;
  for (const RBPCoreRow& row : _coreRows)
    for (const RBPSubRow& sr : row._subRows) {
      const std::vector<unsigned>& ids = sr._cellIds;
      for (std::size_t k = 1; k < ids.size(); ++k)
        if (_placement[ids[k - 1]].x + _hgWDims->getNodeWidth(ids[k - 1]) - _placement[ids[k]].x >
            1e-10)
          ++count;
    }
  return count;
}

// Removes overlaps inside one sub-row by shifting its cells: clamp them into the row, widen the
// span they occupy to their total width, then push neighbours into nearby gaps. The footprints
// together must fit in the sub-row, otherwise overlaps stay. Places are written straight to
// _placement, so the list is renumbered here after a re-sort.
void RBPlacement::shuffleSR(RBPCoreRow::itSubRow srIt) {
  RBPSubRow& sr = *srIt;
  std::vector<unsigned>& ids = sr._cellIds;
  const std::size_t n = ids.size();
  if (n == 0) return;
  // Cells take whole sites and the sub-row ends at its last whole site, so
  // that cells on the grid stay on it.
  const double S = sr._xStart, E = sitegrid::gridEnd(sr), sp = sitegrid::spacing(sr);
  const HGraphWDimensions& hg = *_hgWDims;
  auto w = [&hg, sp](unsigned id) { return sitegrid::footprint(hg.getNodeWidth(id), sp); };
  auto X = [this](unsigned id) -> double& { return _placement[id].x; };

  // Positions of the list renumbered after a re-sort.
  auto renumber = [&]() {
    const RBPCoreRow* row = sr._coreRow;
    const std::size_t r = static_cast<std::size_t>(row - _coreRows.data());
    const bool ours = r < _coreRows.size();
    const unsigned s = static_cast<unsigned>(&sr - row->_subRows.data());
    for (unsigned k = 0; k < ids.size(); ++k) {
      if (ours)
        _cellCoords[ids[k]] = RBCellCoord(static_cast<unsigned>(r), s, k);
      else
        _cellCoords[ids[k]].posInSubRow = k;
    }
  };
  // The left end is applied last, so a cell wider than the sub-row starts at S. Clamping can
  // reverse cells: with E = 10, a width of 1 at 12 and a width of 4 at 13 go to 9 and 6, hence the
  // sort.
  auto clampPass = [&]() {
    bool changed = false;
    for (unsigned id : ids) {
      double x = X(id);
      if (x + w(id) > E) x = E - w(id);
      if (x < S) x = S;
      if (x != X(id)) {
        X(id) = x;
        changed = true;
      }
    }
    if (changed) {
      sr.sortCellsByLoc();
      renumber();
    }
  };

  clampPass();
  if (n == 1) return;

  double overlap = 0.0, W = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    W += w(ids[k]);
    if (k + 1 < n) {
      const double m = X(ids[k]) + w(ids[k]) - X(ids[k + 1]);
      if (m > 1e-10) overlap += m;
    }
  }
  if (overlap <= 1e-10) return;

  // Widen the span from the first to the last cell to the total width.
  {
    const unsigned f = ids.front(), l = ids.back();
    const double L = X(f) - S, R = E - X(l) - w(l);
    // k is the width the span lacks. With S = 0, E = 20 and cells of width 4 at 6, 8 and 10, k = 6
    // + 12 + 6 - 20 = 4. The left side has that much, so the first cell moves to 2 and the last
    // one stays.
    double k = L + W + R - (E - S);
    if (k > 0) {
      if (L >= k) {
        X(f) -= k;
        k = 0;
      } else if (L > 0) {
        X(f) -= L;
        k -= L;
      }
      if (X(f) < S) X(f) = S;
      if (R >= k)
        X(l) += k;
      else if (R > 0)
        X(l) += R;
      if (X(l) + w(l) > E) X(l) = E - w(l);
    }
  }

  // Push neighbours apart into the nearest gaps, right and left in turn.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    double m = X(ids[i]) + w(ids[i]) - X(ids[i + 1]);
    if (!(m > 1e-10)) continue;
    std::size_t jr = i + 1;  // right gap between jr and jr + 1
    std::size_t jl = i;      // left gap between jl - 1 and jl
    bool goRight = true;
    while (m > 1e-10) {
      const bool rAvail = jr + 1 < n, lAvail = jl >= 1;
      if (!rAvail && !lAvail) break;
      const bool right = (goRight && rAvail) || !lAvail;
      if (right) {
        const double g = X(ids[jr + 1]) - X(ids[jr]) - w(ids[jr]);
        if (g > 0) {
          const double d = std::min(m, g);
          // The block moves as one, so the distances inside it stay and only the gap at its end
          // shrinks.
          for (std::size_t t = i + 1; t <= jr; ++t) X(ids[t]) += d;
          m -= d;
        }
        ++jr;
        goRight = false;
      } else {
        const double g = X(ids[jl]) - X(ids[jl - 1]) - w(ids[jl - 1]);
        if (g > 0) {
          const double d = std::min(m, g);
          for (std::size_t t = jl; t <= i; ++t) X(ids[t]) -= d;
          m -= d;
        }
        --jl;
        goRight = true;
      }
    }
  }

  clampPass();
}

// A partner of UINT_MAX makes this a plain move. The sub-row arguments are not read: the target
// points alone decide.
void RBPlacement::swapCells(RBPSubRow*, unsigned cell, const Point& cellTarget, RBPSubRow*,
                            unsigned partner, const Point& partnerTarget) {
  setLocation(cell, cellTarget);
  if (partner != UINT_MAX) setLocation(partner, partnerTarget);
}

namespace {

// Cost of moving one cell to many points (large nets skipped): per net the
// box of its other pins is built once. A net whose other pins already span
// the cell's pins before and after contributes 0, as in the pin-by-pin scan.
class OneCellMoves {
 public:
  // Gathers, for each net of the cell, the box of the pins that stay put and the offsets of the
  // cell's own pins. It must precede lowerBound() and cost(), and be repeated after any cell
  // moves, since it captures the placement of this moment.
  void build(const RBPlacement& rbp, unsigned cell) {
    const HGraphWDimensions& hg = rbp.getHGraph();
    const PlacementWOrient& pl = rbp.getPlacement();
    _old = pl[cell];
    _nets.clear();
    _offs.clear();
    _entries.clear();
    const auto edges = hg.getNodeByIdx(cell).edges();
    for (unsigned k = 0; k < edges.size(); ++k) {
      const unsigned d = edges[k]->getDegree();
      if (d < 2 || d > 32) continue;
      _entries.emplace_back(edges[k]->getIndex(), k);
    }
    std::sort(_entries.begin(), _entries.end());
    // The sort has brought the entries of one net together, so a net with several pins on this
    // cell becomes one part and is counted once.
    for (std::size_t a = 0; a < _entries.size();) {
      const unsigned net = _entries[a].first;
      NetPart part;
      part.first = static_cast<unsigned>(_offs.size());
      for (; a < _entries.size() && _entries[a].first == net; ++a)
        _offs.push_back(pingeom::offsetBox(
            hg, cell, hg.edgesOnNodePinPoint(_entries[a].second, cell), pl.getOrient(cell)));
      part.end = static_cast<unsigned>(_offs.size());
      const auto nodes = hg.getEdgeByIdx(net).nodes();
      for (unsigned k = 0; k < nodes.size(); ++k) {
        const unsigned v = nodes[k]->getIndex();
        if (v == cell) continue;
        pingeom::grow(
            part.others,
            pingeom::at(pingeom::offsetBox(hg, v, hg.nodesOnEdgePinPoint(k, net), pl.getOrient(v)),
                        pl[v]));
      }
      part.before = part.others;
      for (unsigned q = part.first; q < part.end; ++q)
        pingeom::grow(part.before, pingeom::at(_offs[q], _old));
      _nets.push_back(part);
    }
  }

  // No move to a point of height y costs less: in x a net spans at least
  // its other pins, in y exactly them and the cell's pins. The margin covers
  // the tolerance with which boxes grow.
  double lowerBound(double y) const {
    double total = 0.0;
    for (const NetPart& part : _nets) {
      double yMin = part.others.yMin, yMax = part.others.yMax;
      for (unsigned q = part.first; q < part.end; ++q) {
        yMin = std::min(yMin, y + _offs[q].yMin);
        yMax = std::max(yMax, y + _offs[q].yMax);
      }
      // A net with no pins on other cells has an empty box, which must count as width 0.
      const double x =
          part.others.xMin <= part.others.xMax ? part.others.xMax - part.others.xMin : 0.0;
      const double before = part.before.getHalfPerim();
      total += x + (yMax - yMin) - before -
               1e-5 * (1.0 + std::fabs(before) + std::fabs(yMin) + std::fabs(yMax));
    }
    return total;
  }

  // Sums the change in half-perimeter over the nets; a negative value means shorter nets. When the
  // other pins reach from x = 0 to 10 and the cell's pin goes from 12 to 4 at a height within
  // their box, the net adds 10 - 12 = -2.
  double cost(const Point& p) const {
    double total = 0.0;
    for (const NetPart& part : _nets) {
      BBox span;
      for (unsigned q = part.first; q < part.end; ++q)
        for (const BBox& b : {pingeom::at(_offs[q], _old), pingeom::at(_offs[q], p)}) {
          span.xMin = std::min(span.xMin, b.xMin);
          span.yMin = std::min(span.yMin, b.yMin);
          span.xMax = std::max(span.xMax, b.xMax);
          span.yMax = std::max(span.yMax, b.yMax);
        }
      if (pingeom::containsTol(part.others, span)) continue;
      BBox after = part.others;
      for (unsigned q = part.first; q < part.end; ++q)
        pingeom::grow(after, pingeom::at(_offs[q], p));
      total += after.getHalfPerim() - part.before.getHalfPerim();
    }
    return total;
  }

 private:
  // One net of the cell: others bounds the pins of other cells, before adds this cell's pins at
  // the old place, and first up to but not including end marks its offsets in _offs.
  struct NetPart {
    BBox others, before;
    unsigned first = 0, end = 0;
  };
  Point _old;
  std::vector<NetPart> _nets;
  std::vector<BBox> _offs;
  std::vector<std::pair<unsigned, unsigned>> _entries;
};

}  // namespace

// Finds the best way to relieve the overfull source of the cell: a plain move where the target has
// room, or a swap with a narrower partner. Gain, the width the source is relieved of, goes before
// cost, the change in wirelength. Returns an index into underfull, or UINT_MAX with the targets
// and partner not set. A caller that passes gaps must have reported each change to it.
unsigned RBPlacement::findBestSwap(const std::vector<unsigned>& spaceOrder,
                                   const std::vector<UnderfullEntry>& underfull,
                                   const RBPCoreRow::itSubRow& source, unsigned cell,
                                   Point& cellTarget, unsigned& partner, Point& partnerTarget,
                                   double& gain, double& cost, const double& radius,
                                   SubRowGaps* gaps) {
  std::unique_ptr<SubRowGaps> own;
  if (!gaps) {
    own = std::make_unique<SubRowGaps>(*this);
    gaps = own.get();
  }
  gain = -DBL_MAX;
  cost = DBL_MAX;
  unsigned result = UINT_MAX;
  // Widths in whole sites: of the source for the gain, of the target for the fit.
  auto fw = [this](unsigned id, const RBPSubRow& sr) {
    return sitegrid::footprint(_hgWDims->getNodeWidth(id), sitegrid::spacing(sr));
  };
  const double ws = fw(cell, *source);
  const Point loc = _placement[cell];
  Point ct, pt;
  thread_local OneCellMoves moves;
  bool movesBuilt = false;
  // The bound of each core row, found once per call.
  thread_local std::vector<double> rowBound;
  rowBound.assign(_coreRows.size(), std::nan(""));
  for (unsigned t : spaceOrder) {
    const double f = underfull[t].second;
    // The largest space comes first in spaceOrder, so the entries after this one have no room
    // either.
    if (f < 1e-6) break;
    const RBPCoreRow::itSubRow target = underfull[t].first;
    // The list is ordered by space and not by distance, so a nearer target may still follow.
    if (radius != DBL_MAX && distToSR(target, loc) > radius) continue;
    const double w = fw(cell, *target);
    if (w <= f) {
      if (!movesBuilt) {
        moves.build(*this, cell);
        movesBuilt = true;
      }
      // Once a move is known, a row that cannot beat it is not costed.
      const double y = target->getCoreRow().getY();
      if (gain == ws) {
        // The bound depends on the height alone, so the sub-rows of one core row share it; NaN
        // marks a bound not yet computed.
        double& b = rowBound[static_cast<std::size_t>(&target->getCoreRow() - _coreRows.data())];
        if (std::isnan(b)) b = moves.lowerBound(y);
        if (b >= cost) continue;
      }
      // As the sub-row form of the cost: the cell keeps its x inside the
      // target, on its site grid, when it fits there between the listed
      // cells; else it goes to the nearest place where it does. Costed at a
      // place that is taken, the move would push the cells there aside.
      ct = Point(sitegrid::placeX(*target, _hgWDims->getNodeWidth(cell), loc.x), y);
      if (!gaps->holds(*target, w, ct.x)) {
        double x;
        if (gaps->nearest(*target, w, ct.x, x)) ct.x = x;
      }
      const double c = moves.cost(ct);
      // A gain other than ws belongs to a swap or to nothing yet, and a plain move replaces it
      // whatever its cost.
      if (ws != gain || c < cost) {
        gain = ws;
        cost = c;
        result = t;
        partner = UINT_MAX;
        cellTarget = ct;
        partnerTarget = pt;
      }
    } else {
      // With equal site spacing a swap gains at most f, and f does not grow from here on, so no
      // later swap can reach the present gain. For w = 5 and f = 2 the partner must be at least 3
      // wide, which leaves a gain of at most 2.
      if (gain > f) break;
      const double e = w - f;
      for (unsigned p : target->_cellIds) {
        const double wp = fw(p, *target), g = ws - fw(p, *source);
        // The partner must make up the missing width e and still be narrower than the cell. One
        // with less gain than the best so far is dropped before its cost is computed.
        if (!(e <= wp && wp < w) || g < gain) continue;
        const double c = calcSwapCost(source, cell, ct, target, p, pt);
        if (g != gain || c < cost) {
          gain = g;
          cost = c;
          result = t;
          partner = p;
          cellTarget = ct;
          partnerTarget = pt;
        }
      }
    }
  }
  return result;
}

namespace {

// Space order kept sorted by free space, largest first; one entry is moved
// to its place after its space changed (equal spaces in any order).
struct SpaceOrder {
  std::vector<unsigned>& order;
  const std::vector<RBPlacement::UnderfullEntry>& underfull;

  bool before(unsigned a, unsigned b) const { return underfull[a].second > underfull[b].second; }
  void insert(unsigned idx) {
    auto it = std::upper_bound(order.begin(), order.end(), idx,
                               [this](unsigned a, unsigned b) { return before(a, b); });
    order.insert(it, idx);
  }
  // Call it when only the space of idx has changed: the binary search in insert() needs the
  // remaining entries to be in order. An index not in the list is just inserted.
  void reposition(unsigned idx) {
    auto it = std::find(order.begin(), order.end(), idx);
    if (it != order.end()) order.erase(it);
    insert(idx);
  }
};

}  // namespace

// Works in stages: cells outside the rows go to the nearest sub-row, sub-rows are classed as
// overfull or underfull, and the cells of overfull ones get their best move or swap. The cheapest
// candidate is carried out, and those it affects are renewed, until none is left. Then all
// sub-rows are shuffled and orientations matched to the rows. Sub-rows are held by iterator, so
// none may be added or removed meanwhile.
void RBPlacement::vaskRemOverlaps() {
  const Verbosity& verb = _params.verb;
  const HGraphWDimensions& hg = *_hgWDims;
  auto W = [&hg](unsigned id) { return hg.getNodeWidth(id); };
  // The whole sites a cell takes in a sub-row.
  auto FW = [&hg](unsigned id, const RBPSubRow& sr) {
    return sitegrid::footprint(hg.getNodeWidth(id), sitegrid::spacing(sr));
  };
  if (verb.forActions > 0) std::cout << " Running overlap removal ..." << std::endl;
  Timer timer;
  populateCC();

  const double startHPWL = verb.forMajStats > 0 ? evalHPWL(_placement, hg, true) : 0.0;
  if (verb.forMajStats > 0) std::cout << "  HPWL before overlap remover is " << startHPWL << "\n";

  // Cells outside the sub-rows go to the nearest sub-row, on its site grid.
  unsigned outOfRowMoves = 0;
  {
    bool rowsSorted = true;
    for (std::size_t r = 1; r < _coreRows.size(); ++r)
      if (_coreRows[r]._y < _coreRows[r - 1]._y) rowsSorted = false;
    const unsigned n = _placement.size();
    for (unsigned j = 0; j < n; ++j) {
      if (!_isCoreCell[j] || _isFixed[j] || hg.isNodeMacro(j) || _inSubRow[j]) continue;
      const Point p = _placement[j];
      double best = DBL_MAX;
      unsigned bestR = UINT_MAX, bestS = UINT_MAX;
      Point bestPt;
      auto tryRow = [&](unsigned r) {
        const RBPCoreRow& row = _coreRows[r];
        for (unsigned s = 0; s < row._subRows.size(); ++s) {
          const RBPSubRow& sr = row._subRows[s];
          const double x = std::max(sr._xStart, std::min(sr._xEnd - W(j), p.x));
          const double d = std::fabs(p.y - row._y) + std::fabs(p.x - x);
          // Equal distances go to the lower row and then the lower sub-row, so the outward search
          // and the full scan choose alike.
          if (d < best || (d == best && (r < bestR || (r == bestR && s < bestS)))) {
            best = d;
            bestR = r;
            bestS = s;
            bestPt = Point(x, row._y);
          }
        }
      };
      const unsigned R = static_cast<unsigned>(_coreRows.size());
      if (rowsSorted && R > 0) {
        // Outward from the row nearest in y; stop once |dy| alone is worse.
        unsigned up = static_cast<unsigned>(
            std::lower_bound(_coreRows.begin(), _coreRows.end(), p.y,
                             [](const RBPCoreRow& row, double y) { return row._y < y; }) -
            _coreRows.begin());
        int down = static_cast<int>(up) - 1;
        while (up < R || down >= 0) {
          const double dUp = up < R ? std::fabs(_coreRows[up]._y - p.y) : DBL_MAX;
          const double dDown = down >= 0 ? std::fabs(p.y - _coreRows[down]._y) : DBL_MAX;
          if (std::min(dUp, dDown) > best) break;
          if (dUp <= dDown)
            tryRow(up++);
          else
            tryRow(static_cast<unsigned>(down--));
        }
      } else {
        for (unsigned r = 0; r < R; ++r) tryRow(r);
      }
      if (bestR == UINT_MAX) continue;
      bestPt.x = sitegrid::placeX(_coreRows[bestR]._subRows[bestS], W(j), bestPt.x);
      setLocation(j, bestPt);
      ++outOfRowMoves;
    }
  }

  unsigned discovered = 0;
  if (verb.forMajStats > 1) {
    std::cout << "  Number of out of row moves " << outOfRowMoves << "\n";
    std::cout << "  HPWL after moving cells to rows is " << evalHPWL(_placement, hg, true) << "\n";
  }
  if (verb.forMajStats > 0) {
    discovered = getNumOverlaps();
    if (verb.forMajStats > 1) std::cout << "  Number of row overlaps " << discovered << "\n";
  }

  // Classify the sub-rows.
  const double siteWidth0 = _coreRows.empty() ? 0.0 : _coreRows[0]._siteWidth;
  std::vector<std::pair<RBPCoreRow::itSubRow, double>> overfull;
  std::vector<UnderfullEntry> underfull;
  std::vector<unsigned> spaceOrder;
  for (RBPCoreRow& row : _coreRows)
    for (auto it = row._subRows.begin(); it != row._subRows.end(); ++it) {
      // Free width is the grid length less the footprints: a length of 40 with 42 of cells is
      // overfull by 2, with 35 of cells it offers 5. Sub-rows with less than a site to spare, or
      // short by no more than 1e-6, join neither list.
      double free = sitegrid::gridEnd(*it) - it->_xStart;
      for (unsigned id : it->_cellIds) free -= FW(id, *it);
      if (free >= 0) {
        shuffleSR(it);
        if (free >= siteWidth0) {
          underfull.emplace_back(it, free);
          spaceOrder.push_back(static_cast<unsigned>(underfull.size() - 1));
        }
      } else if (free < -1e-6) {
        overfull.emplace_back(it, -free);
      }
    }
  const unsigned numOverfullFound = static_cast<unsigned>(overfull.size());
  if (verb.forMajStats > 1) {
    std::cout << "  Number of overfull rows " << overfull.size() << "\n";
    std::cout << "  Number of underfull rows " << underfull.size() << "\n";
  }
  SpaceOrder so{spaceOrder, underfull};
  std::stable_sort(spaceOrder.begin(), spaceOrder.end(),
                   [&so](unsigned a, unsigned b) { return so.before(a, b); });

  // Search radius.
  double radius = DBL_MAX;
  {
    const unsigned n = _placement.size() - hg.getNumTerminals();
    const unsigned K = _params.overlapRemCutoff;
    if (n >= K) {
      const BBox box = getBBox(false);
      if (box.isEmpty() || equalDouble(box.getWidth(), 0.0) || equalDouble(box.getHeight(), 0.0))
        radius = 0.0;
      else
        radius = std::sqrt(box.getWidth() * box.getHeight() * K / (2.0 * n));
    }
  }

  // Candidates: one store, per overfull entry a list of ids, per underfull
  // entry the ids that may target it (checked on use), and the entries'
  // best candidates ordered by (cost, larger gain, earlier entry).
  // A plain move whose target place was free when it was found is found
  // again once that place is taken.
  SubRowGaps gaps(*this);
  std::vector<cellMoveData> cands;
  // Both run parallel to cands, so one id indexes all three; candidates are marked dead and never
  // erased, which keeps ids valid.
  std::vector<char> alive, placed;
  std::vector<std::vector<unsigned>> lists(overfull.size());
  std::vector<std::vector<unsigned>> targeting(underfull.size());
  std::vector<unsigned> best(overfull.size(), UINT_MAX);
  using Key = std::tuple<double, double, unsigned>;
  std::set<Key> global;
  unsigned numPossible = 0;

  auto findFor = [&](unsigned k, unsigned q, cellMoveData& d) {
    d.overfullIdx = k;
    d.cell = q;
    d.underfullIdx = findBestSwap(spaceOrder, underfull, overfull[k].first, q, d.cellTarget,
                                  d.partner, d.partnerTarget, d.gain, d.cost, radius, &gaps);
    return d.underfullIdx != UINT_MAX;
  };
  auto isPlaced = [&](const cellMoveData& d) {
    const RBPSubRow& t = *underfull[d.underfullIdx].first;
    return d.partner == UINT_MAX && gaps.holds(t, FW(d.cell, t), d.cellTarget.x);
  };
  auto addCand = [&](const cellMoveData& d) {
    cands.push_back(d);
    alive.push_back(1);
    placed.push_back(isPlaced(d));
    const unsigned id = static_cast<unsigned>(cands.size() - 1);
    lists[d.overfullIdx].push_back(id);
    if (targeting.size() <= d.underfullIdx) targeting.resize(underfull.size());
    targeting[d.underfullIdx].push_back(id);
  };
  // Holds the key as it was inserted. A candidate may be overwritten while its key is in global,
  // and a key recomputed from it would then not be found for erasing.
  std::vector<Key> storedKey(overfull.size());
  // Renews the best candidate of one overfull sub-row and its entry in global, dropping dead ids
  // from the list. Within a sub-row the larger gain wins and cost breaks ties; between sub-rows
  // global puts the lower cost first. With none alive, the sub-row leaves global.
  auto chooseBest = [&](unsigned k) {
    if (best[k] != UINT_MAX) global.erase(storedKey[k]);
    best[k] = UINT_MAX;
    std::vector<unsigned>& l = lists[k];
    std::size_t out = 0;
    for (unsigned id : l) {
      if (!alive[id]) continue;
      l[out++] = id;
      if (best[k] == UINT_MAX) {
        best[k] = id;
        continue;
      }
      const cellMoveData& a = cands[id];
      const cellMoveData& b = cands[best[k]];
      if (a.gain > b.gain || (a.gain == b.gain && a.cost < b.cost)) best[k] = id;
    }
    l.resize(out);
    if (best[k] != UINT_MAX) {
      storedKey[k] = Key(cands[best[k]].cost, -cands[best[k]].gain, k);
      global.insert(storedKey[k]);
    }
  };

  for (unsigned k = 0; k < overfull.size(); ++k) {
    const std::vector<unsigned> cells = overfull[k].first->_cellIds;
    for (unsigned q : cells) {
      cellMoveData d;
      if (findFor(k, q, d)) {
        addCand(d);
        ++numPossible;
      }
    }
    chooseBest(k);
    if (verb.forMajStats > 3)
      std::cout << "Finished finding swaps for overfull row " << k + 1 << "\n"
                << numPossible << " possible swaps so far\n";
  }
  if (verb.forMajStats > 1) {
    std::cout << "  Number of possible swaps " << numPossible << "\n";
    timer.split();
    std::cout << "  Determining possible swaps took " << timer << "\n";
    timer.resume();
  }
  MaxMem::update("Standard cell overlap remover");

  unsigned overfullLeft = static_cast<unsigned>(overfull.size());
  unsigned moves = 0;
  std::vector<unsigned> dirty;
  std::vector<char> isDirty(overfull.size(), 0);
  while (!global.empty()) {
    const unsigned k = std::get<2>(*global.begin());
    const cellMoveData e = cands[best[k]];
    const unsigned u = e.underfullIdx;
    swapCells(&*overfull[k].first, e.cell, e.cellTarget, &*underfull[u].first, e.partner,
              e.partnerTarget);
    ++moves;
    const RBPSubRow &src = *overfull[k].first, &dst = *underfull[u].first;
    gaps.changed(src);
    gaps.changed(dst);
    // Overfull entries hold the width still needed, underfull ones the width free. With equal site
    // spacing, a cell of 5 swapped for a partner of 3 lowers both by 2.
    overfull[k].second -= FW(e.cell, src);
    underfull[u].second -= FW(e.cell, dst);
    if (e.partner != UINT_MAX) {
      overfull[k].second += FW(e.partner, src);
      underfull[u].second += FW(e.partner, dst);
    }
    // findBestSwap stops at the first full entry, so the order has to be right before it is called
    // again.
    so.reposition(u);

    unsigned updates = 0;
    if (overfull[k].second < 1e-6) {
      --overfullLeft;
      // A need of 3 relieved by a cell of 5 ends at -2; if a site is no wider than 2, the sub-row
      // becomes a target for others.
      if (overfull[k].second <= -siteWidth0) {
        underfull.emplace_back(overfull[k].first, -overfull[k].second);
        targeting.resize(underfull.size());
        so.insert(static_cast<unsigned>(underfull.size() - 1));
      }
      // The remaining cells fit now, so none has to leave and the sub-row can be shuffled. That
      // moves them, and the gaps are stale once more.
      for (unsigned id : lists[k]) alive[id] = 0;
      shuffleSR(overfull[k].first);
      gaps.changed(src);
    } else {
      alive[best[k]] = 0;
      // The partner now lies in a sub-row that is still overfull, so it becomes a cell to move
      // itself.
      if (e.partner != UINT_MAX) {
        cellMoveData d;
        if (findFor(k, e.partner, d)) addCand(d);
        updates = 1;
      }
    }

    // Candidates aimed at the changed sub-row are tested again.
    dirty.clear();
    dirty.push_back(k);
    isDirty[k] = 1;
    std::vector<unsigned> aimed;
    // The list is taken out and refilled, because a renewed candidate may be aimed at u again and
    // would otherwise extend the list during the loop.
    aimed.swap(targeting[u]);
    for (unsigned id : aimed) {
      if (!alive[id] || cands[id].underfullIdx != u) continue;
      cellMoveData& c = cands[id];
      // A plain move needs room for the whole cell, a swap only for its excess over the partner.
      // With 3 free, a cell of 5 does not fit alone but does with a partner of 2.
      double fit = underfull[u].second - FW(c.cell, dst);
      if (c.partner != UINT_MAX) fit += FW(c.partner, dst);
      if (fit < 0 || (placed[id] && !gaps.holds(dst, FW(c.cell, dst), c.cellTarget.x))) {
        ++updates;
        cellMoveData d;
        if (findFor(c.overfullIdx, c.cell, d)) {
          // Overwritten in place, so the id stays right in the list of its overfull sub-row.
          // Nothing is added to cands in this loop, which keeps the reference c valid.
          c = d;
          placed[id] = isPlaced(d);
          targeting[d.underfullIdx].push_back(id);
        } else {
          alive[id] = 0;
        }
        if (!isDirty[c.overfullIdx]) {
          isDirty[c.overfullIdx] = 1;
          dirty.push_back(c.overfullIdx);
        }
      } else {
        targeting[u].push_back(id);
      }
    }
    for (unsigned j : dirty) {
      chooseBest(j);
      isDirty[j] = 0;
    }

    if (verb.forMajStats > 3)
      std::cout << "Just made move " << moves << "\n"
                << "  Space still needed by source row: " << overfull[k].second << "\n"
                << "  Overfull rows left: " << overfullLeft << "\n"
                << "  Updates needed: " << updates << "\n";
  }

  if (verb.forMajStats > 1)
    std::cout << "  HPWL after cell movement is " << evalHPWL(_placement, hg, true) << "\n";
  // Sub-rows that took in cells, and those never relieved, have not been shuffled since, so all
  // are done here.
  for (RBPCoreRow& row : _coreRows)
    for (auto it = row._subRows.begin(); it != row._subRows.end(); ++it) shuffleSR(it);
  // A cell moved here from a row of the other rails takes this row's
  // orientation; one in that orientation or its mirror about the y axis
  // keeps its own.
  for (const RBPCoreRow& row : _coreRows)
    for (const RBPSubRow& sr : row._subRows)
      for (unsigned id : sr._cellIds)
        if (!keepsRowRails(_placement.getOrient(id), row._siteOrient))
          _placement.setOrient(id, row._siteOrient);

  double finalHPWL = 0.0;
  unsigned remaining = 0, overfullRemaining = 0;
  // The tolerance matches the loop above, which counts a need below 1e-6 as met.
  for (const auto& o : overfull)
    if (o.second > 1e-6) ++overfullRemaining;
  // A sub-row that no move could relieve keeps overlaps: never silent.
  zovwarn(overfullRemaining == 0,
          "Overlap removal gave up on " << overfullRemaining << " overfull subrow(s)\n");
  if (verb.forMajStats > 0) {
    finalHPWL = evalHPWL(_placement, hg, true);
    remaining = getNumOverlaps();
    if (verb.forMajStats > 1) std::cout << "  HPWL after shuffling is " << finalHPWL << "\n";
  }
  timer.stop();
  if (verb.forMajStats > 0) {
    std::cout << " Removing overlaps took " << timer << "\n";
    if (outOfRowMoves != 0) std::cout << "  Out of row moves performed: " << outOfRowMoves << "\n";
    if (discovered != 0 || remaining != 0)
      std::cout << "  Discovered " << discovered << " overlaps \n"
                << "  Overlaps remaining: " << remaining << "\n";
    if (numOverfullFound != 0 || overfullRemaining != 0)
      std::cout << "  Discovered " << numOverfullFound << " overfull subrows \n"
                << "  Overfull subrows remaining: " << overfullRemaining << "\n"
                << "  Overfull subrow moves performed: " << moves << "\n";
    if (finalHPWL != startHPWL) {
      std::cout << "  HPWL after overlap removal is " << finalHPWL << "\n";
      printHPWLChange(std::cout, startHPWL == 0 ? 0.0 : (finalHPWL - startHPWL) / startHPWL);
    }
    std::cout << std::flush;
  }
}
