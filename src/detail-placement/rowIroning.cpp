/*
 * Improves a placement by moving a window of neighbouring cells and whitespace along the sub-rows
 * and letting the small placer rearrange it. ironRows checks the limits, gets the switches of each
 * pass from ironPassSchedule and starts one Sweep per pass through ironRows2D. In a Sweep, run
 * chooses the sub-rows, ironPair walks along them and collect turns cells and gaps into slots.
 * Each result is written back before the next window is formed, so later windows build on earlier
 * moves. The small placer's algorithm is switched inside the caller's parameter set, which ties
 * the passes to that shared state.
 */
#include "rowIroning.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/r250.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "small-placement/smallPlProb.h"
#include "small-placement/smallPlacer.h"

namespace {

// Both values are overwritten by each sweep, so after several passes they describe the last one.
unsigned g_lastSkips = 0;
unsigned g_lastWidest = 0;

using Algorithm = BaseSmallPlacer::Parameters::Algorithm;

// The slots of one window and what goes with them.
struct Window {
  // A slot holds one cell, two clustered cells with the left one first, or a lone UINT_MAX for
  // whitespace. wsWidths and wsPoints have one entry per whitespace slot, in slot order, so they
  // must be filled together with it.
  std::vector<std::vector<unsigned>> slots;
  std::vector<double> wsWidths;
  std::vector<Point> wsPoints;
  std::vector<SmallPlacementRow> rows;
};

// One sweep over the rows in one direction.
class Sweep {
 public:
  Sweep(RBPlacement& rbp, const RowIroningParameters& params, bool cluster, bool ltr)
      : _rbp(rbp),
        _hg(rbp.getHGraph()),
        _pl(rbp.getPlacement()),
        _params(params),
        _cluster(cluster),
        _ltr(ltr),
        _mask(rbp.getNumNodes(), true),
        _rng(-1.0, 1.0, UINT_MAX, Verbosity("silent")) {}

  void run(bool reverseRows, bool twoRows);
  unsigned skips() const { return _skips; }
  unsigned widest() const { return _widest; }

 private:
  double X(unsigned id) const { return _pl[id].x; }
  double W(unsigned id) const { return _hg.getNodeWidth(id); }

  // Appends the slots of one row part; returns the index past (LR) or
  // before (RL) the last cell taken, and the number of slots and cell slots.
  int collect(const RBPSubRow& sr, const RBPCoreRow& row, unsigned share, int startIdx, Window& win,
              unsigned& slots, unsigned& cellSlots);
  void ironPair(RBPSubRow& s1, RBPSubRow& s2, const RBPCoreRow& rowR, const RBPCoreRow& rowP,
                unsigned shareR, unsigned shareP, unsigned overlap);
  int secondStart(const RBPSubRow& s2, double x0) const;

  RBPlacement& _rbp;
  const HGraphWDimensions& _hg;
  const PlacementWOrient& _pl;
  const RowIroningParameters& _params;
  bool _cluster;
  bool _ltr;
  std::vector<bool> _mask;
  RandomDouble _rng;
  unsigned _skips = 0;
  unsigned _widest = 0;
};

// Walks from startIdx in the sweep's direction, adding cells and the gaps behind them until
// `share` slots are used or the cells run out. startIdx must be a valid index, since its cell is
// read before the loop. The row record spans what was taken and is appended once per call, so
// win.rows follows the order of the calls.
int Sweep::collect(const RBPSubRow& sr, const RBPCoreRow& row, unsigned share, int startIdx,
                   Window& win, unsigned& slots, unsigned& cellSlots) {
  const std::vector<unsigned>& ids = sr._cellIds;
  const int n = static_cast<int>(ids.size());
  const double sp = row.getSiteSpacing();
  const double rowY = row.getY();
  SmallPlacementRow rec;
  rec.yMin = rowY;
  rec.yMax = rowY + row.getHeight();
  rec.siteSpacing = sp;
  const unsigned before = static_cast<unsigned>(win.slots.size());
  auto room = [&]() { return win.slots.size() - before < share; };
  // Whitespace pieces, listed from the cell outwards; `from` is the edge at
  // the cell, each piece's point is its left end.
  double edge = 0.0;
  auto addWS = [&](double width, double y) {
    win.slots.push_back({UINT_MAX});
    win.wsWidths.push_back(width);
    if (_ltr) {
      win.wsPoints.push_back(Point(edge, y));
      edge += width;
    } else {
      edge -= width;
      win.wsPoints.push_back(Point(edge, y));
    }
  };
  auto gapPieces = [&](double g, double y, bool three) {
    // Three pieces of whole sites: a gap of 7.5 sites gives nS = 7 and pieces of 2, 2 and 3. The
    // half site left over stays outside the slots, because the row's edge follows the pieces.
    if (three && g >= 3 * sp) {
      const long long nS = static_cast<long long>(std::trunc(g / sp));
      const long long a = nS / 3, b = (nS - nS / 3) / 2, c = nS - a - b;
      for (long long s : {a, b, c}) {
        if (!room()) return;
        addWS(static_cast<double>(s) * sp, y);
      }
    } else if (g >= 2 * sp) {
      // A gap between two cells that is 2 to 3 sites wide is cut into exact halves. Gaps at the
      // sub-row's end or behind a clustered pair are cut into whole sites instead, so 5 sites
      // become 2 and 3.
      const long long nS = static_cast<long long>(std::trunc(g / sp));
      if (three) {
        if (room()) addWS(g / 2, y);
        if (room()) addWS(g / 2, y);
      } else {
        if (room()) addWS(static_cast<double>(nS / 2) * sp, y);
        if (room()) addWS(static_cast<double>(nS - nS / 2) * sp, y);
      }
    } else if (g > 0 || three) {
      if (room()) addWS(g, y);
    }
  };

  int k = startIdx;
  if (_ltr) {
    rec.xMin = rec.xMax = X(ids[k]);
    while (room() && k < n) {
      const unsigned c = ids[k];
      if (k + 1 < n && X(ids[k + 1]) > X(c) + W(c)) {
        win.slots.push_back({c});
        ++cellSlots;
        edge = X(c) + W(c);
        gapPieces(X(ids[k + 1]) - X(c) - W(c), _pl[c].y, true);
        rec.xMax = win.slots.back()[0] == UINT_MAX ? edge : X(c) + W(c);
        ++k;
      } else if (k + 1 < n) {
        const double draw = _rng;
        if (_cluster && draw > 0) {
          // There is no gap between c and d here, so the two can move as one slot. The pair counts
          // as one cell slot but takes two indices. The gap behind it is added only if the window
          // still has room, and gapPieces ignores one that is not positive.
          const unsigned d = ids[k + 1];
          win.slots.push_back({c, d});
          ++cellSlots;
          edge = X(d) + W(d);
          rec.xMax = edge;
          if (k + 2 < n && room()) {
            gapPieces(X(ids[k + 2]) - X(d) - W(d), rowY, false);
            rec.xMax = edge;
          }
          k += 2;
        } else {
          win.slots.push_back({c});
          ++cellSlots;
          rec.xMax = X(c) + W(c);
          ++k;
        }
      } else {
        win.slots.push_back({c});
        ++cellSlots;
        edge = X(c) + W(c);
        rec.xMax = edge;
        if (room()) {
          gapPieces(sr._xEnd - edge, rowY, false);
          rec.xMax = edge;
        }
        ++k;
      }
    }
  } else {
    // The mirror of the branch above: xMax stays at the first cell's right end while xMin moves
    // left. Slots are listed from right to left, but a clustered pair still has its left cell
    // first.
    rec.xMin = rec.xMax = X(ids[k]) + W(ids[k]);
    while (room() && k >= 0) {
      const unsigned c = ids[k];
      if (k > 0 && X(ids[k - 1]) + W(ids[k - 1]) < X(c)) {
        win.slots.push_back({c});
        ++cellSlots;
        edge = X(c);
        gapPieces(X(c) - X(ids[k - 1]) - W(ids[k - 1]), _pl[c].y, true);
        rec.xMin = win.slots.back()[0] == UINT_MAX ? edge : X(c);
        --k;
      } else if (k > 0) {
        const double draw = _rng;
        if (_cluster && draw > 0) {
          const unsigned b = ids[k - 1];
          win.slots.push_back({b, c});
          ++cellSlots;
          edge = X(b);
          rec.xMin = edge;
          if (k - 2 >= 0 && room()) {
            gapPieces(X(b) - X(ids[k - 2]) - W(ids[k - 2]), rowY, false);
            rec.xMin = edge;
          }
          k -= 2;
        } else {
          win.slots.push_back({c});
          ++cellSlots;
          rec.xMin = X(c);
          --k;
        }
      } else {
        win.slots.push_back({c});
        ++cellSlots;
        edge = X(c);
        rec.xMin = edge;
        if (room()) {
          gapPieces(X(c) - sr._xStart, rowY, false);
          rec.xMin = edge;
        }
        --k;
      }
    }
  }
  slots = static_cast<unsigned>(win.slots.size()) - before;
  win.rows.push_back(rec);
  return k;
}

// Gives the last cell that starts at or left of x0, so that the second row's part begins near the
// first row's. With cells at 0, 10 and 20, an x0 of 12 gives 1 and one of 25 gives 2.
int Sweep::secondStart(const RBPSubRow& s2, double x0) const {
  const std::vector<unsigned>& ids = s2._cellIds;
  const int n = static_cast<int>(ids.size());
  for (int j = 0; j + 1 < n; ++j)
    if (X(ids[j]) <= x0 && X(ids[j + 1]) > x0) return j;
  // Right of the last cell: the last; left of every cell: the first.
  if (n > 0 && x0 < X(ids[0])) return 0;
  return n - 1;
}

void Sweep::ironPair(RBPSubRow& s1, RBPSubRow& s2, const RBPCoreRow& rowR, const RBPCoreRow& rowP,
                     unsigned shareR, unsigned shareP, unsigned overlap) {
  const bool twoRows = &rowR != &rowP;
  int n1 = static_cast<int>(s1._cellIds.size());
  int start = _ltr ? 0 : n1 - 1;
  while (_ltr ? start < n1 : start >= 0) {
    Window win;
    unsigned s1Slots = 0, formed = 0, s2Slots = 0, s2Cells = 0;
    const double x0 = X(s1._cellIds[start]);
    const int end1 = collect(s1, rowR, shareR, start, win, s1Slots, formed);
    if (twoRows && !s2._cellIds.empty())
      collect(s2, rowP, shareP, secondStart(s2, x0), win, s2Slots, s2Cells);

    // One slot has nothing to change places with, so the walk goes on behind it.
    if (win.slots.size() <= 1) {
      start = end1;
      continue;
    }
    // A clustered slot is fixed as soon as one of its cells is.
    std::vector<bool> slotFixed(win.slots.size(), false);
    for (unsigned j = 0; j < win.slots.size(); ++j)
      if (win.slots[j][0] != UINT_MAX)
        for (unsigned v : win.slots[j])
          if (_rbp.isFixed(v)) slotFixed[j] = true;
    // Declared outside the block because the problem is destroyed at the block's end, while the
    // write-back and the step to the next window still need the result.
    Placement result;
    {
      SmallPlacementProblem prob(_hg, _pl, _mask, slotFixed, win.slots, win.rows, win.wsWidths,
                                 Verbosity("1 1 1"));
      SmallPlacementSolution& sol = prob._solutions[0];
      unsigned ws = 0;
      for (unsigned j = 0; j < win.slots.size(); ++j) {
        if (win.slots[j][0] == UINT_MAX) {
          sol._placement[j] = win.wsPoints[ws++];
        } else {
          // A slot stands at the place of its first cell, which for a clustered pair is the left
          // one.
          sol._placement[j] = _pl[win.slots[j][0]];
          sol._orients[j] = _pl.getOrient(win.slots[j][0]);
        }
      }
      sol._populated = true;
      // A window with too many nets is left as it was, and the walk goes on behind it without an
      // overlap. The skip is counted even after the messages have stopped.
      if (prob.getNumNets() > kSmallPlMaxNets) {
        ++_skips;
        if (_skips <= 3) zovwarn(false, "skipping problem with > 63 nets\n");
        if (_skips == 3) zovwarn(false, "all further > 63 nets messages will be supressed\n");
        start = end1;
        continue;
      }
      SmallPlacer placer(prob, _params.smPlParams);
      result = prob.getCurrSoln()._placement;
      _widest = std::max(_widest, static_cast<unsigned>(win.slots.size()));
    }
    if (_ltr)
      _rbp.updateIronedCellsLR(win.slots, result, s1, s2);
    else
      _rbp.updateIronedCellsRL(win.slots, result, s1, s2);

    // Counts the cell slots that ended up in row R; in a two-row window some may have gone to row
    // P.
    unsigned placed = 0;
    for (unsigned j = 0; j < win.slots.size(); ++j)
      if (win.slots[j][0] != UINT_MAX && result[j].y == rowR.getY()) ++placed;
    if (_ltr) {
      // The next window starts `overlap` positions before the end of this one: start 0, 7 placed
      // and an overlap of 2 give 5. If that would not move forward, as with 2 placed and an
      // overlap of 2, it starts at the end instead, which keeps the loop from repeating the same
      // window.
      const int end = start + static_cast<int>(placed);
      const int cand =
          s1Slots < overlap ? end - static_cast<int>(s1Slots) + 1 : end - static_cast<int>(overlap);
      start = cand > start ? cand : end;
    } else {
      // S is the index just left of the window. With start 9, 7 cell slots formed and 7 placed,
      // and an overlap of 2, S is 2 and the next start 4, so cells 3 and 4 are ironed again. With
      // fewer placed the start is S + placed - 1, and a start that would not move left falls back
      // to S.
      const int S = start - static_cast<int>(formed);
      if (placed == 0) {
        start = S;
      } else {
        const int cand =
            overlap < placed ? S + static_cast<int>(overlap) : S + static_cast<int>(placed) - 1;
        start = cand < start ? cand : S;
      }
    }
    // The write-back is given both sub-rows and can change how many cells s1 has, so the size is
    // read again and a right-to-left start is pulled back to the last cell.
    n1 = static_cast<int>(s1._cellIds.size());
    if (s2._cellIds.empty()) break;
    if (!_ltr && start >= n1) start = n1 - 1;
  }
}

void Sweep::run(bool reverseRows, bool twoRows) {
  std::vector<RBPCoreRow>& rows = _rbp._coreRows;
  const int R = static_cast<int>(rows.size());
  for (int step = 0; step < R; ++step) {
    const int r = reverseRows ? R - 1 - step : step;
    RBPCoreRow& rowR = rows[r];
    if (rowR._subRows.empty()) continue;
    // The partner is the next row in the direction of the sweep. The last row has none and is
    // ironed alone with the full window, and s2 is then the same sub-row as s1.
    const int p = reverseRows ? r - 1 : r + 1;
    const bool paired = twoRows && p >= 0 && p < R;
    RBPCoreRow& rowP = paired ? rows[p] : rowR;
    unsigned ws = _params.windowSize, overlap = _params.overlap;
    // A one-row window under branch and bound is cut to the limit, and the overlap is cut with it
    // to stay below the window size. In a two-row sweep this does not apply even to the last row,
    // as sweep has set DynamicP by then.
    if (!paired && _params.smPlParams.algorithm == Algorithm::Branch && ws > kBranchIronMaxWindow) {
      ws = kBranchIronMaxWindow;
      overlap = std::min(overlap, ws - 1);
    }
    // The larger half goes to row R: a window of 7 becomes 4 and 3.
    const unsigned shareR = paired ? (ws + 1) / 2 : ws;
    const unsigned shareP = paired ? ws / 2 : 0;
    if (rowP._subRows.empty()) continue;
    // Sub-rows are matched by their rank from the side where the sweep begins. With 3 in row R and
    // 2 in row P, left to right pairs 0-0 and 1-1, right to left 2-1 and 1-0; the odd one is left
    // out of this step.
    const std::size_t pairs = std::min(rowR._subRows.size(), rowP._subRows.size());
    for (std::size_t q = 0; q < pairs; ++q) {
      RBPSubRow& s1 = _ltr ? rowR._subRows[q] : rowR._subRows[rowR._subRows.size() - 1 - q];
      RBPSubRow& s2 = _ltr ? rowP._subRows[q] : rowP._subRows[rowP._subRows.size() - 1 - q];
      if (s1._cellIds.empty() || s2._cellIds.empty()) continue;
      ironPair(s1, s2, rowR, rowP, shareR, shareP, overlap);
    }
  }
}

void sweep(RBPlacement& placement, const RowIroningParameters& params, bool reverseRows,
           bool twoRows, bool cluster, bool ltr) {
  // smPlParams is mutable and belongs to the caller, so a two-row sweep puts the algorithm back
  // afterwards and the next one-row pass finds the choice it had.
  const Algorithm saved = params.smPlParams.algorithm;
  if (twoRows) params.smPlParams.algorithm = Algorithm::DynamicP;
  Sweep s(placement, params, cluster, ltr);
  s.run(reverseRows, twoRows);
  g_lastSkips = s.skips();
  g_lastWidest = s.widest();
  params.smPlParams.algorithm = saved;
}

double pinHPWL(const RBPlacement& p) { return p.evalHPWL(p.getPlacement(), p.getHGraph(), true); }

}  // namespace

unsigned lastIroningSkips() { return g_lastSkips; }
unsigned lastIroningWidestWindow() { return g_lastWidest; }

void ironRows2DLR(RBPlacement& placement, const RowIroningParameters& params, bool reverseRows,
                  bool twoRows, bool cluster) {
  sweep(placement, params, reverseRows, twoRows, cluster, true);
}

void ironRows2DRL(RBPlacement& placement, const RowIroningParameters& params, bool reverseRows,
                  bool twoRows, bool cluster) {
  sweep(placement, params, reverseRows, twoRows, cluster, false);
}

void ironRows2D(RBPlacement& placement, const RowIroningParameters& params, bool reverseRows,
                bool twoRows, bool cluster, bool leftToRight) {
  if (leftToRight)
    ironRows2DLR(placement, params, reverseRows, twoRows, cluster);
  else
    ironRows2DRL(placement, params, reverseRows, twoRows, cluster);
}

// The bits of the pass number set the switches, so they repeat after 4 passes, or after 8 in mixed
// mode. The last value starts as leftToRightFirst and flips after passes 0 and 1, or in mixed mode
// after passes 0 to 3.
IronPass ironPassSchedule(const RowIroningParameters& params, unsigned i) {
  const bool b0 = i & 1u, b1 = (i >> 1) & 1u, b2 = (i >> 2) & 1u;
  const bool L = params.leftToRightFirst;
  if (params.mixed && !params.twoDim) return IronPass{b1, !b0, (!b2) == L};
  return IronPass{false, b0, (!b1) == L};
}

void ironRows(RBPlacement& placement, const RowIroningParameters& params) {
  Timer total;
  // Repeated here because the parameters can also be filled in without the command line. Zero
  // passes are accepted and leave the placement as it is.
  zovfatal(params.windowSize >= 2 && params.windowSize <= 19,
           " Row ironing window size must be >1 and <20");
  zovfatal(params.overlap < params.windowSize,
           " Row ironing overlap must be        smaller than window size\n");
  zovfatal(params.passes <= 19, "Row ironing cannot have 20+ passes");
  // Unlike the switch in sweep this one is not undone, so the caller's set keeps DynamicP after
  // the call.
  if (params.useDP) params.smPlParams.algorithm = Algorithm::DynamicP;
  const double before = pinHPWL(placement);
  const bool report = params.verb.forSysRes > 0 || params.verb.forMajStats > 0;
  bool oneRowPass = false;
  for (unsigned i = 0; i < params.passes; ++i)
    if (!ironPassSchedule(params, i).twoRows) oneRowPass = true;
  if (report && oneRowPass && params.smPlParams.algorithm == Algorithm::Branch &&
      params.windowSize > kBranchIronMaxWindow)
    std::cout << " Row ironing: one-row windows placed by branch and bound take at most "
              << kBranchIronMaxWindow << " slots (window size " << params.windowSize << ")"
              << std::endl;
  for (unsigned i = 0; i < params.passes; ++i) {
    Timer pass;
    const IronPass s = ironPassSchedule(params, i);
    ironRows2D(placement, params, s.reverseRows, s.twoRows, params.cluster, s.leftToRight);
    pass.stop();
    if (report)
      std::cout << " Pass " << i << " took : " << pass << "\n"
                << "  Pin-to-Pin HPWL after pass: " << pinHPWL(placement) << std::endl;
  }
  total.stop();
  const double after = pinHPWL(placement);
  if (report) {
    std::cout << " Row ironing took : " << total << std::endl;
    if (before == 0) {
      std::cout << "  % decrease in HPWL is " << 0 << std::endl;
    } else {
      // The change is relative to the HPWL before ironing and rounded to three decimals: 200 down
      // to 190 gives r = 0.05 and floor(5000.5) / 1000, which is 5 percent.
      const double r = (before - after) / before;
      if (r < 0)
        std::cout << "  % increase in HPWL is " << std::floor(0.5 - 100000 * r) / 1000 << std::endl;
      else
        std::cout << "  % decrease in HPWL is " << std::floor(100000 * r + 0.5) / 1000 << std::endl;
    }
  }
}

// Uses the constructor without arguments: one pass with a window of 7 and an overlap of 2, and the
// algorithm that smPlParams holds by default.
void ironRows(RBPlacement& placement) { ironRows(placement, RowIroningParameters()); }
