// Whitespace spacing in sub-rows: equal spacing of a stretch of cells,
// packing left, pin-driven spacing, and congestion-driven spacing.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "congestion/congestionMaps.h"

namespace {

// Rounds w up to whole sites, so 3.2 at spacing 1 gives 4; a spacing of zero or less leaves the
// width as it is.
double roundedWidth(double w, double sp) { return sp > 0 ? std::ceil(w / sp) * sp : w; }

// The stretch [first, first + count) of a sub-row and its anchor: the cell
// after it, or, when it reaches the end of the list, its last cell pinned to
// end at xEnd. Returns false when nothing is left to space.
bool stretchAndAnchor(RBPlacement& rbp, RBPSubRow& sr, unsigned first, unsigned& count,
                      unsigned& anchor) {
  const std::vector<unsigned>& ids = sr._cellIds;
  if (first >= ids.size() || count == 0) return false;
  // count is also an output: it is clamped to the cells that remain and drops by one when the last
  // cell serves as anchor. With five cells, first 0 and count 5 give anchor ids[4] and count 4.
  count = std::min<unsigned>(count, static_cast<unsigned>(ids.size()) - first);
  if (first + count < ids.size()) {
    anchor = ids[first + count];
  } else {
    anchor = ids[first + count - 1];
    const double sp = sr.getCoreRow().getSiteSpacing();
    // A stretch made of just the last cell still moves that cell to the right end before the
    // function returns false.
    rbp._placement[anchor].x = sr._xEnd - roundedWidth(rbp.getHGraph().getNodeWidth(anchor), sp);
    --count;
  }
  return count > 0;
}

// x offsets of a node's pins under its orientation.
void pinXs(const RBPlacement& rbp, unsigned node, std::vector<double>& xs) {
  const HGraphWDimensions& hg = rbp.getHGraph();
  xs.clear();
  const unsigned deg = hg.getNodeByIdx(node).getDegree();
  for (unsigned j = 0; j < deg; ++j) {
    const PinPoint& p = hg.edgesOnNodePinPoint(j, node);
    Point off(p.x, p.y);
    hg.calcRealOffset(node, off, rbp.getOrient(node));
    xs.push_back(off.x);
  }
}

}  // namespace

// The first cell keeps its x, and each of the count cells is followed by one gap, the last one
// ending at the anchor. With spacing 1, start 0, anchor at 17 and two cells of width 6, the gap is
// 2.5, the steps are 2 and 3, and the cells land at 0 and 8.
void RBPlacement::spaceCellsEqually(RBPSubRow& sr, unsigned first, unsigned count) {
  unsigned anchor;
  if (!stretchAndAnchor(*this, sr, first, count, anchor)) return;
  const double sp = sr.getCoreRow().getSiteSpacing();
  const std::vector<unsigned>& ids = sr._cellIds;
  const double startX = _placement[ids[first]].x;
  double sumW = 0.0;
  for (unsigned k = first; k < first + count; ++k)
    sumW += roundedWidth(_hgWDims->getNodeWidth(ids[k]), sp);
  const double gap = (_placement[anchor].x - startX - sumW) / count;
  double running = startX, carry = 0.0;
  for (unsigned k = first; k < first + count; ++k) {
    const unsigned c = ids[k];
    _placement[c].x = running;
    carry += gap;
    // Whole site spacings between cells; the fractions carry on.
    double step = carry;
    if (sp > 0) {
      step = std::floor(carry / sp) * sp;
      carry -= step;
    } else {
      carry = 0.0;
    }
    running += roundedWidth(_hgWDims->getNodeWidth(c), sp) + step;
  }
}

void RBPlacement::spaceCellsEquallyInRows() {
  for (RBPCoreRow& row : _coreRows)
    for (RBPSubRow& sr : row._subRows) spaceCellsEqually(sr, 0, sr.getNumCells());
}

// Sums the plain widths in _cellIds order, not the site-rounded widths that the spacing methods
// use.
void RBPlacement::shiftCellsLeft() {
  for (RBPCoreRow& row : _coreRows)
    for (RBPSubRow& sr : row._subRows) {
      double x = sr._xStart;
      for (unsigned c : sr._cellIds) {
        _placement[c].x = x;
        x += _hgWDims->getNodeWidth(c);
      }
    }
}

// Shares the pin-to-pin whitespace among the pins that face a gap. Neighbours whose bare margins
// already reach the share d are joined into abutting blocks, d is worked out again, and the blocks
// are laid out from the first cell's x towards the anchor, which stays put.
void RBPlacement::spaceCellsWithPinDimensionsAlg1(RBPSubRow& sr, unsigned first, unsigned count) {
  const unsigned requested = count;
  unsigned anchor;
  if (!stretchAndAnchor(*this, sr, first, count, anchor)) return;
  const double sp = sr.getCoreRow().getSiteSpacing();
  const std::vector<unsigned>& ids = sr._cellIds;
  const unsigned N = count;
  std::vector<unsigned> cell(N + 1);
  for (unsigned i = 0; i < N; ++i) cell[i] = ids[first + i];
  cell[N] = anchor;
  std::vector<double> rw(N + 1), minX(N + 1), maxX(N + 1), rightGap(N + 1);
  // A counts the pins at either extreme of a cell, B those at the right one and C those at the
  // left one; a pin at both extremes counts once in A. After a join, the entries at a block's
  // first index stand for the whole block.
  std::vector<unsigned> A(N + 1, 0), B(N + 1, 0), C(N + 1, 0), size(N + 1, 1);
  std::vector<double> xs;
  double S = 0.0;
  unsigned K = 0;
  for (unsigned i = 0; i <= N; ++i) {
    rw[i] = roundedWidth(_hgWDims->getNodeWidth(cell[i]), sp);
    pinXs(*this, cell[i], xs);
    minX[i] = xs.empty() ? 0.0 : *std::min_element(xs.begin(), xs.end());
    maxX[i] = xs.empty() ? 0.0 : *std::max_element(xs.begin(), xs.end());
    rightGap[i] = rw[i] - maxX[i];
    // The left side of the first cell and the right side of the anchor face no gap of this
    // stretch, so those margins go into the fixed span S.
    if (i == 0) minX[0] = 0.0;
    if (i == N) {
      maxX[N] = rw[N];
      rightGap[N] = 0.0;
    }
    for (double x : xs) {
      const bool atMin = i > 0 && x == minX[i], atMax = i < N && x == maxX[i];
      C[i] += atMin;
      B[i] += atMax;
      A[i] += atMin || atMax;
    }
    K += A[i];
    S += maxX[i] - minX[i];
  }
  // Without pins facing a gap there is nothing to share whitespace by.
  if (K == 0) {
    spaceCellsEqually(sr, first, requested);
    return;
  }
  const double startX = _placement[cell[0]].x;
  // L reaches the anchor's right edge because S includes the anchor's span too.
  const double L = _placement[anchor].x + rw[N] - startX;
  double d = (L - S) / K;
  for (bool joined = true; joined;) {
    joined = false;
    for (unsigned i = 0; i < N;) {
      const unsigned j = i + size[i];
      if (j >= N) break;
      if (rightGap[i] + minX[j] >= d) {
        // Pins that faced the closed gap leave K. A single cell trades its A pins for those on its
        // outer side, while a block loses just the side being joined.
        const int dk = (size[i] == 1 ? int(C[i]) - int(A[i]) : -int(B[i])) +
                       (size[j] == 1 ? int(B[j]) - int(A[j]) : -int(C[j]));
        K = static_cast<unsigned>(std::max(0, int(K) + dk));
        S += rightGap[i] + minX[j];
        size[i] += size[j];
        rightGap[i] = rightGap[j];
        A[i] = C[i] + B[j];
        B[i] = B[j];
        joined = true;
      } else {
        i = j;
      }
    }
    if (joined) {
      if (K == 0) break;
      // A join changes both S and K, so the new d can make other gaps qualify; the passes repeat
      // until one joins nothing.
      d = (L - S) / K;
    }
  }
  if (K == 0) d = 0.0;
  // Splits a block's pin count between its two sides in unsigned arithmetic, dropping fractions: a
  // = 4, b = 3, c = 1 gives 3.
  auto share = [](unsigned a, unsigned b, unsigned c) { return b + c ? a * b / (b + c) : 0u; };
  double running = startX, e = 0.0, carry = 0.0;
  for (unsigned k = 0; k < N;) {
    const unsigned c = cell[k];
    _placement[c].x = running + e;
    running = _placement[c].x + rw[k];
    const unsigned j = k + size[k];
    for (unsigned q = k + 1; q < j && q < N; ++q) {
      _placement[cell[q]].x = running;
      running += rw[q];
    }
    // The margins already there are taken off the wanted distance. What is left below a whole site
    // stays in carry for the next gap.
    carry += d * (share(A[k], B[k], C[k]) + share(A[j], C[j], B[j])) - rightGap[k] - minX[j];
    e = sp > 0 ? std::floor(carry / sp) * sp : carry;
    carry -= e;
    k = j;
  }
}

// Spreads the pins at an even pitch between the first cell's x and the anchor. With start 0,
// anchor 30 and two cells of width 10 with pins at 2 and 8, the pitch is 10 and the cells land at
// 0 and 20.
void RBPlacement::spaceCellsWithPinDimensionsAlg2(RBPSubRow& sr, unsigned first, unsigned count) {
  const unsigned requested = count;
  unsigned anchor;
  if (!stretchAndAnchor(*this, sr, first, count, anchor)) return;
  const double sp = sr.getCoreRow().getSiteSpacing();
  const std::vector<unsigned>& ids = sr._cellIds;
  const unsigned n = count;
  std::vector<double> rw(n), minPin(n), maxPin(n);
  std::vector<unsigned> cnt(n), cum(n);
  std::vector<double> xs;
  unsigned P = 0;
  for (unsigned i = 0; i < n; ++i) {
    const unsigned c = ids[first + i];
    rw[i] = roundedWidth(_hgWDims->getNodeWidth(c), sp);
    pinXs(*this, c, xs);
    minPin[i] = xs.empty() ? 0.0 : *std::min_element(xs.begin(), xs.end());
    maxPin[i] = xs.empty() ? 0.0 : *std::max_element(xs.begin(), xs.end());
    cnt[i] = static_cast<unsigned>(xs.size());
    cum[i] = P;
    P += cnt[i];
  }
  // Fewer than two pins give no pitch to spread them by.
  if (P < 2) {
    spaceCellsEqually(sr, first, requested);
    return;
  }
  const double startX = _placement[ids[first]].x, anchorX = _placement[anchor].x;
  const double pitch = (anchorX - startX) / (P - 1);
  double before = 0.0, total = 0.0;
  for (unsigned i = 0; i < n; ++i) total += rw[i];
  double running = startX;
  for (unsigned i = 0; i < n; ++i) {
    const double lo = startX + before, hi = anchorX - (total - before);
    // Averages the x that puts the leftmost pin on its slot and the x that does so for the
    // rightmost. The cast to double lets a leading cell without pins yield slot -1 instead of
    // wrapping around.
    const double mid =
        ((cum[i] * pitch - minPin[i]) + ((double(cum[i]) + cnt[i] - 1) * pitch - maxPin[i])) * 0.5;
    const double target = startX + (sp > 0 ? std::floor(mid / sp) * sp : mid);
    // lo and hi keep room for the cells before and after. running is applied last, so a cell does
    // not start before its predecessor's end even if hi is smaller.
    const double x = std::max(std::min(hi, std::max(lo, target)), running);
    _placement[ids[first + i]].x = x;
    running = x + rw[i];
    before += rw[i];
  }
}

namespace {

// The windows of a sub-row, their congestion and shares of the free space.
struct SubRowWindows {
  std::vector<BBox> boxes;
  // Runs parallel to boxes; the entries add up to free.
  std::vector<double> share;
  double free = 0.0;
};

SubRowWindows makeWindows(const RBPlacement& rbp, const CongestionMaps& cm, const RBPSubRow& sr,
                          double F) {
  SubRowWindows w;
  const RBPCoreRow& row = sr.getCoreRow();
  const double sp = row.getSiteSpacing();
  // A window is F map cells wide, cut down to whole sites; the last window of a sub-row takes
  // whatever length remains.
  const double W = sp > 0 ? std::floor(F * cm._cellWidth / sp) * sp : 0.0;
  const double length = sr._xEnd - sr._xStart;
  // A window width that is not positive gives no windows.
  if (!(W > 0) || !(length > 0)) return w;
  double x = sr._xStart, rest = length;
  while (rest > 0) {
    const double width = std::min(rest, W);
    w.boxes.push_back(BBox(x, row.getY(), x + width, row.getY() + row.getHeight()));
    x += width;
    rest -= width;
  }
  w.free = length;
  for (unsigned c : sr._cellIds) w.free -= rbp.getHGraph().getNodeWidth(c);
  std::vector<double> cong(w.boxes.size());
  double total = 0.0;
  for (std::size_t k = 0; k < w.boxes.size(); ++k) total += cong[k] = cm.getCongestion(w.boxes[k]);
  w.share.resize(w.boxes.size());
  for (std::size_t k = 0; k < w.boxes.size(); ++k)
    // Without congestion every window gets the same share.
    w.share[k] = total > 0 ? w.free * cong[k] / total : w.free / w.boxes.size();
  return w;
}

// The cells of a sub-row whose x lies in the window or whose span holds its
// left edge.
void cellsInWindow(const RBPlacement& rbp, const RBPSubRow& sr, const BBox& box,
                   std::vector<unsigned>& cells) {
  cells.clear();
  for (unsigned c : sr._cellIds) {
    const double x = rbp.getLocation(c).x;
    if ((box.xMin <= x && x <= box.xMax) ||
        (x <= box.xMin && box.xMin <= x + rbp.getHGraph().getNodeWidth(c)))
      cells.push_back(c);
    // Stopping here relies on _cellIds being in x order. A cell that starts exactly on xMax is
    // listed for this window and can be listed for the next one too.
    if (x >= box.xMax) break;
  }
}

}  // namespace

// Makes room by scaling cell widths in the graph itself for a while, so the true widths must be
// back before the next sub-row is handled. The congestion map is built once, before the cells are
// moved.
void RBPlacement::spaceCellsWCongInfoInRows1() {
  CongestionMaps cm(this, -9999);
  cm.initializeFMatrix();
  cm.createCongestionMapProb();
  std::vector<unsigned> cells;
  for (RBPCoreRow& row : _coreRows)
    for (auto it = row._subRows.begin(); it != row._subRows.end(); ++it) {
      const SubRowWindows w = makeWindows(*this, cm, *it, 10);
      std::map<unsigned, double> recorded;
      std::vector<unsigned> widened;
      for (std::size_t k = 0; k < w.boxes.size(); ++k) {
        const BBox& box = w.boxes[k];
        cellsInWindow(*this, *it, box, cells);
        if (cells.empty()) continue;
        double covered = 0.0;
        for (unsigned c : cells) {
          const double x = _placement[c].x, wc = _hgWDims->_nodeWidths[c];
          covered += x <= box.xMin ? wc - (box.xMin - x) : (x + wc > box.xMax ? box.xMax - x : wc);
        }
        // Whitespace still lacking in the window. With width 100, 60 covered and a share of 55,
        // extra is 15 and the cells grow by 75 / 60 = 1.25.
        const double extra = w.share[k] - (box.getWidth() - covered);
        if (!(extra > 0) || !(covered > 0)) continue;
        const double factor = (extra + covered) / covered;
        for (unsigned c : cells) {
          // emplace keeps the first entry, so a cell widened in two windows still gets its true
          // width back.
          recorded.emplace(c, _hgWDims->_nodeWidths[c]);
          _hgWDims->_nodeWidths[c] *= factor;
          widened.push_back(c);
        }
      }
      shuffleSR(it);
      for (unsigned c : widened) _hgWDims->_nodeWidths[c] = recorded[c];
      shuffleSR(it);
    }
}

void RBPlacement::spaceCellsWCongInfoInRows() {
  CongestionMaps cm(this, -9999);
  cm.initializeFMatrix();
  cm.createCongestionMapProb();
  for (RBPCoreRow& row : _coreRows) {
    const double sp = row.getSiteSpacing();
    for (RBPSubRow& sr : row._subRows) {
      SubRowWindows w = makeWindows(*this, cm, sr, 5);
      const std::vector<unsigned>& ids = sr._cellIds;
      unsigned i = 0;
      for (std::size_t j = 0; j < w.boxes.size(); ++j) {
        if (i >= ids.size()) break;
        const double xMin = w.boxes[j].xMin, xMax = w.boxes[j].xMax;
        // G is the room for cells. With a window of 100, a share of 30 and cells of width 30, two
        // cells fit in 70 and H is 10, so the next window starts 10 earlier.
        const double G = (xMax - xMin) - w.share[j];
        double T = 0.0;
        unsigned k = 0;
        while (i + k < ids.size() && T + _hgWDims->getNodeWidth(ids[i + k]) <= G) {
          T += _hgWDims->getNodeWidth(ids[i + k]);
          ++k;
        }
        double H = 0.0;
        if (j + 1 < w.boxes.size()) {
          H = sp > 0 ? std::floor((G - T) / sp) * sp : G - T;
          w.boxes[j + 1].xMin -= H;
        }
        if (k == 1) {
          _placement[ids[i]].x = xMin;
        } else if (k >= 2) {
          const unsigned last = ids[i + k - 1];
          _placement[ids[i]].x = xMin;
          _placement[last].x = xMax - H - _hgWDims->getNodeWidth(last);
          // With k - 1 cells in the stretch, the cell just placed at the right end becomes the
          // anchor.
          spaceCellsEqually(sr, i, k - 1);
        }
        i += k;
      }
    }
  }
}
