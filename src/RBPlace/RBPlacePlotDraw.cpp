// Node and net drawing of the layout plotter: one inline data block per node
// family and node set, and the stars of the nets touching a set.
//
// Small cells can be reduced to pixel-sized marks (adaptive plotting) and
// those marks merged into runs of a pixel grid (compressed plotting), so a
// plot of a large design costs lines per pixel run, not per cell.
#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/RBPlacePlot.h"
#include "RBPlace/rbplTextOut.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/r250.h"
#include "ZovCommon/scriptText.h"
#include "ZovCommon/zovassert.h"

namespace Plotters {

namespace {

// Turns sets of nodes into gnuplot line data. The four public node writers hand over to two
// private ones, which split a set by the fixed flag and by height against the tallest core row.
// Small nodes take one of three paths: full outlines, shapes reduced by size, or bits in two pixel
// grids that are written as runs after the last node. Nets become spokes from a computed centre.
// In the node blocks, a node with a coordinate of 1e306 or more in magnitude counts as unplaced
// and adds no lines.
bool isPlaced(const Point& p) { return std::fabs(p.x) < 1e306 && std::fabs(p.y) < 1e306; }

// Sizes under the node's orientation.
void effectiveSize(const HGraphWDimensions& hg, const Orient& o, unsigned n, double& w, double& h) {
  w = hg._nodeWidths[n];
  h = hg._nodeHeights[n];
  // A quarter turn exchanges the sides: a cell stored as 2 wide and 8 high is drawn 8 wide and 2
  // high.
  if (o.isRotated90()) std::swap(w, h);
}

// The closed outline of a rectangle with the corner chosen by the orientation
// cut off: dh along the horizontal edge, dv along the vertical one.
void appendOutline(std::string& out, double x, double y, double w, double h, double k,
                   const Orient& o) {
  enum Corner { BL, BR, TR, TL };
  Corner c;
  double dh, dv;
  const bool flipped = o.isFlipped();
  // A flip mirrors the cut corner left to right. The longer leg, 3k, lies along the horizontal
  // edge for rotations 0 and 2 and along the vertical edge for the others, so each of the eight
  // orientations gets a different outline.
  switch (o.getRotation()) {
    case 0:  // N, FN
      c = flipped ? TL : TR;
      dh = 3 * k;
      dv = k;
      break;
    case 2:  // S, FS
      c = flipped ? BR : BL;
      dh = 3 * k;
      dv = k;
      break;
    case 1:  // E, FE
      c = flipped ? BL : BR;
      dh = k;
      dv = 3 * k;
      break;
    default:  // W, FW
      c = flipped ? TR : TL;
      dh = k;
      dv = 3 * k;
      break;
  }
  const double x1 = x + w, y1 = y + h;
  auto pt = [&out](double px, double py) { rbtext::appendDataLine(out, px, py); };
  // Each case ends on the point it began with, which closes the outline. For a 10 by 10 cell at
  // the origin with k = 1 and the TR corner cut, the points are (0,0), (10,0), (10,9), (7,10),
  // (0,10), (0,0).
  switch (c) {
    case BL:
      pt(x, y + dv);
      pt(x + dh, y);
      pt(x1, y);
      pt(x1, y1);
      pt(x, y1);
      pt(x, y + dv);
      break;
    case BR:
      pt(x, y);
      pt(x1 - dh, y);
      pt(x1, y + dv);
      pt(x1, y1);
      pt(x, y1);
      pt(x, y);
      break;
    case TR:
      pt(x, y);
      pt(x1, y);
      pt(x1, y1 - dv);
      pt(x1 - dh, y1);
      pt(x, y1);
      pt(x, y);
      break;
    case TL:
      pt(x, y);
      pt(x1, y);
      pt(x1, y1);
      pt(x + dh, y1);
      pt(x, y1 - dv);
      pt(x, y);
      break;
  }
}

// A bit grid of rows x cols, one 64-bit word per 64 columns.
class PixelGrid {
 public:
  // The word count rounds up, so 65 columns take two words per row. The bits start clear.
  PixelGrid(unsigned rows, unsigned cols)
      : _rows(rows), _cols(cols), _words((cols + 63) / 64), _bits(std::size_t(rows) * _words, 0) {}
  // No bounds are checked here or in the range setters; the indices must already have passed
  // through PixelAxis::M or PixelAxis::range.
  void set(unsigned r, unsigned c) { _bits[idx(r, c)] |= bit(c); }
  bool test(unsigned r, unsigned c) const { return (_bits[idx(r, c)] & bit(c)) != 0; }
  // Columns c0..c1 of row r, both included.
  void setRowRange(unsigned r, unsigned c0, unsigned c1) {
    for (unsigned c = c0; c <= c1; ++c) set(r, c);
  }
  void setColRange(unsigned c, unsigned r0, unsigned r1) {
    for (unsigned r = r0; r <= r1; ++r) set(r, c);
  }
  std::uint64_t* row(unsigned r) { return &_bits[std::size_t(r) * _words]; }
  const std::uint64_t* row(unsigned r) const { return &_bits[std::size_t(r) * _words]; }
  unsigned rows() const { return _rows; }
  unsigned cols() const { return _cols; }
  unsigned words() const { return _words; }

 private:
  std::size_t idx(unsigned r, unsigned c) const { return std::size_t(r) * _words + c / 64; }
  static std::uint64_t bit(unsigned c) { return std::uint64_t(1) << (c % 64); }
  unsigned _rows, _cols, _words;
  std::vector<std::uint64_t> _bits;
};

// Pixel indices of a coordinate, clamped into the grid so that no rounding
// or degenerate extent can address a pixel outside it.
struct PixelAxis {
  // The lower end of the axis and the width of one pixel, both in layout units. The size must not
  // be zero, because t() divides by it.
  double min, size;
  unsigned count;

  double t(double v) const {
    const double r = (v - min) / size;
    return std::isnan(r) ? 0.0 : r;
  }
  // Converting a double outside the range of long long is undefined, so huge values are cut to
  // 1e18 first. NaN never gets here because t() has turned it into 0.
  static long long clampLL(double v) {
    if (v < -1e18) return -1000000000000000000LL;
    if (v > 1e18) return 1000000000000000000LL;
    return static_cast<long long>(v);
  }
  long long clampIdx(long long i) const {
    return std::clamp<long long>(i, 0, static_cast<long long>(count) - 1);
  }
  // Centre index.
  unsigned M(double v) const {
    const long long c = clampLL(std::ceil(t(v)));
    return static_cast<unsigned>(clampIdx(c == 0 ? 0 : c - 1));
  }
  // Start index (unclamped; ranges are clamped by the caller).
  long long S(double v) const {
    const double tv = t(v), f = std::floor(tv);
    return clampLL(f) + (tv - f > 0.9 ? 1 : 0);
  }
  // The last pixel of a span ending at v, by the same tenth rule as S: t = 5.5 gives 5, while t =
  // 5.05 and t = 5.0 both give 4. The result may lie below S for a short span, which range() then
  // rejects.
  long long E(double v) const {
    const double tv = t(v), c = std::ceil(tv);
    return clampLL(c) - 2 + (c - tv <= 0.9 ? 1 : 0);
  }
  // The range [s, e] cut to the grid; false when nothing is left.
  bool range(long long s, long long e, unsigned& lo, unsigned& hi) const {
    if (e < s || e < 0 || s >= static_cast<long long>(count)) return false;
    lo = static_cast<unsigned>(std::max<long long>(s, 0));
    hi = static_cast<unsigned>(std::min<long long>(e, count - 1));
    return true;
  }
};

}  // namespace

std::ostream& RBPlacePlotter::writeGnuplotSmallMovableNodes(
    std::ostream& os, const std::vector<unsigned>& nodes) const {
  return writeSmallNodes(os, nodes, false);
}

std::ostream& RBPlacePlotter::writeGnuplotSmallFixedNodes(
    std::ostream& os, const std::vector<unsigned>& nodes) const {
  return writeSmallNodes(os, nodes, true);
}

std::ostream& RBPlacePlotter::writeGnuplotLargeMovableNodes(
    std::ostream& os, const std::vector<unsigned>& nodes) const {
  return writeLargeNodes(os, nodes, false);
}

std::ostream& RBPlacePlotter::writeGnuplotLargeFixedNodes(
    std::ostream& os, const std::vector<unsigned>& nodes) const {
  return writeLargeNodes(os, nodes, true);
}

std::ostream& RBPlacePlotter::writeLargeNodes(std::ostream& os, const std::vector<unsigned>& nodes,
                                              bool fixed) const {
  const RBPlacement& rbp = _rbPlacement;
  const HGraphWDimensions& hg = *rbp._hgWDims;
  const double maxRowH = rbp.getMaxHeightCoreRow();
  bool took = false;
  std::string buf;
  for (unsigned n : nodes) {
    if (rbp._isFixed[n] != fixed) continue;
    const Orient& o = rbp._placement.getOrient(n);
    double w, h;
    effectiveSize(hg, o, n, w, h);
    // The exact complement of the test in writeSmallNodes; both must use the same tolerance, or a
    // node could appear in both families or in neither.
    if (!(h > maxRowH + 1e-6)) continue;
    took = true;
    // The corner cut scales with the shorter side. For a 20 by 20 node k is 3, so the cut legs are
    // 9 and 3.
    const double k = 0.15 * std::min(w, h);
    buf = "# Cell Name ";
    buf += gnuplotComment(hg.getNodeByIdx(n).getName());
    buf += '\n';
    const Point& p = rbp._placement[n];
    // An unplaced node leaves only its name comment in the block.
    if (isPlaced(p)) {
      appendOutline(buf, p.x, p.y, w, h, k, o);
      buf += "\n\n";
      // A second outline is nested inside the first, which tells large nodes from small ones. With
      // k = 3 it is inset by 2.001 on every side and its corner cut is based on 2.4.
      const double k1 = 0.667 * k;
      appendOutline(buf, p.x + k1, p.y + k1, w - 2 * k1, h - 2 * k1, 0.8 * k, o);
      buf += "\n\n";
    }
    os << buf;
  }
  // When no node of the set belongs to this family, a single value gives gnuplot something to read
  // before the end mark.
  if (!took) os << "0\n\n";
  os << "EOF\n\n";
  return os;
}

std::ostream& RBPlacePlotter::writeSmallNodes(std::ostream& os, const std::vector<unsigned>& nodes,
                                              bool fixed) const {
  const RBPlacement& rbp = _rbPlacement;
  const HGraphWDimensions& hg = *rbp._hgWDims;
  const RBPlacement::Parameters& rp = rbp._params;
  const double maxRowH = rbp.getMaxHeightCoreRow();
  // Fillers are nodes without nets. The flag hides them only among movable nodes; a fixed node of
  // degree 0 is still drawn.
  const bool skipFillers = !fixed && !_params.plotFillers;
  auto isFiller = [&hg](unsigned n) { return hg.getNodeByIdx(n).getDegree() == 0; };

  bool adaptive = rp.adaptivePlotting;
  if (adaptive && (rp.xPixels == 0 || rp.yPixels == 0)) {
    zovwarn(false, "Plot resolution " << rp.xPixels << "x" << rp.yPixels
                                      << " has no pixels; cells are drawn in full");
    adaptive = false;
  }
  // Compression needs the pixel sizes worked out for adaptive plotting, so it is off whenever
  // adaptive plotting is off or was turned off just above.
  const bool compressed = adaptive && rp.compressedPlotting;

  PixelAxis ax{0, 1, rp.xPixels}, ay{0, 1, rp.yPixels};
  double minx = DBL_MAX, maxx = -DBL_MAX, miny = DBL_MAX, maxy = -DBL_MAX;
  std::vector<PixelGrid> grids;  // horizontal, vertical
  if (adaptive) {
    // The extent covers the placed nodes of the whole set, large ones and those of the other fixed
    // state included, not just the family being written.
    for (unsigned n : nodes) {
      if (skipFillers && isFiller(n)) continue;
      const Point& p = rbp._placement[n];
      if (!isPlaced(p)) continue;
      double w, h;
      effectiveSize(hg, rbp._placement.getOrient(n), n, w, h);
      minx = std::min(minx, p.x);
      maxx = std::max(maxx, p.x + w);
      miny = std::min(miny, p.y);
      maxy = std::max(maxy, p.y + h);
    }
    // Layout units per pixel: an extent of 1000 over 500 pixels gives 2.
    const double px = (maxx - minx) / rp.xPixels, py = (maxy - miny) / rp.yPixels;
    // A zero (or, with no placed node, meaningless) extent would divide by
    // zero in the pixel indices; unit pixels keep every index in the grid.
    ax = PixelAxis{minx, px > 0 && std::isfinite(px) ? px : 1.0, rp.xPixels};
    ay = PixelAxis{miny, py > 0 && std::isfinite(py) ? py : 1.0, rp.yPixels};
    if (compressed) {
      // Both grids have one row per y pixel and one column per x pixel. The first collects
      // horizontal strokes, the second vertical ones.
      grids.emplace_back(rp.yPixels, rp.xPixels);
      grids.emplace_back(rp.yPixels, rp.xPixels);
    }
    os << "# minx: " << minx << " maxx: " << maxx << " units per x pixel: " << px << "\n"
       << "# miny: " << miny << " maxy: " << maxy << " units per y pixel: " << py << "\n"
       << "# optimized for resolution " << rp.xPixels << "x" << rp.yPixels << "\n\n";
  }

  bool took = false;
  unsigned numCompressed = 0;
  std::string buf;
  for (unsigned n : nodes) {
    if (rbp._isFixed[n] != fixed) continue;
    if (skipFillers && isFiller(n)) continue;
    const Orient& o = rbp._placement.getOrient(n);
    double w, h;
    effectiveSize(hg, o, n, w, h);
    // Nodes up to 1e-6 above the tallest row count as small, so every node
    // belongs to one family.
    if (h > maxRowH + 1e-6) continue;
    took = true;
    buf.clear();
    const double k = 0.2 * std::min(w, h);
    // Names are left out in compressed mode, where one line can stand for many cells.
    if (!compressed) {
      buf = "# Cell Name ";
      buf += gnuplotComment(hg.getNodeByIdx(n).getName());
      buf += '\n';
    }
    const Point& p = rbp._placement[n];
    if (!isPlaced(p)) {
      os << buf;
      continue;
    }
    const double x = p.x, y = p.y, xc = x + w / 2, yc = y + h / 2;
    if (!adaptive) {
      appendOutline(buf, x, y, w, h, k, o);
      buf += '\n';
      os << buf;
      continue;
    }
    const double px = ax.size, py = ay.size;
    unsigned lo, hi;
    // The tests go from the smallest shape to the largest and each relies on the earlier ones
    // having failed. With 2 by 2 pixels, a 1 by 2 cell is a dot, 1 by 6 a vertical line, 6 by 1 a
    // horizontal line, 6 by 20 a plain box, and 10 by 20 a full outline with its orientation mark.
    if (w <= px && h <= py) {
      if (compressed) {
        grids[0].set(ay.M(yc), ax.M(xc));
        ++numCompressed;
      } else {
        rbtext::appendDataLine(buf, x, yc);
        rbtext::appendDataLine(buf, x + w, yc);
        buf += '\n';
      }
    } else if (w <= px) {
      if (compressed) {
        // The centre picks the column, clamped into the grid, while the rows come from the cell's
        // bottom and top. The cell is counted even if no row is left.
        if (ay.range(ay.S(y), ay.E(y + h), lo, hi)) grids[1].setColRange(ax.M(xc), lo, hi);
        ++numCompressed;
      } else {
        rbtext::appendDataLine(buf, xc, y);
        rbtext::appendDataLine(buf, xc, y + h);
        buf += '\n';
      }
    } else if (h <= py) {
      if (compressed) {
        if (ax.range(ax.S(x), ax.E(x + w), lo, hi)) grids[0].setRowRange(ay.M(yc), lo, hi);
        ++numCompressed;
      } else {
        rbtext::appendDataLine(buf, x, yc);
        rbtext::appendDataLine(buf, x + w, yc);
        buf += '\n';
      }
    } else if (w <= 4 * px || h <= 4 * py) {
      // The bottom and top edges go to the horizontal grid and the side edges to the vertical one.
      // Passing a single index as both ends of range() drops an edge that falls outside the grid.
      if (compressed) {
        unsigned r0, r1;
        if (ax.range(ax.S(x), ax.E(x + w), lo, hi)) {
          for (long long r : {ay.S(y), ay.E(y + h)})
            if (ay.range(r, r, r0, r1)) grids[0].setRowRange(r0, lo, hi);
        }
        // This call reuses r0 and r1 for the full row span, and the loop below reuses lo and hi
        // for one column, so the horizontal edges must be finished first.
        if (ay.range(ay.S(y), ay.E(y + h), r0, r1)) {
          for (long long c : {ax.S(x), ax.E(x + w)})
            if (ax.range(c, c, lo, hi)) grids[1].setColRange(lo, r0, r1);
        }
        ++numCompressed;
      } else {
        rbtext::appendDataLine(buf, x, y);
        rbtext::appendDataLine(buf, x + w, y);
        rbtext::appendDataLine(buf, x + w, y + h);
        rbtext::appendDataLine(buf, x, y + h);
        rbtext::appendDataLine(buf, x, y);
        buf += '\n';
      }
    } else {
      // Cells more than four pixels in both directions bypass the grids even in compressed mode,
      // and their outlines come before the merged runs.
      appendOutline(buf, x, y, w, h, k, o);
      buf += '\n';
    }
    os << buf;
  }

  if (compressed) {
    PixelGrid& hor = grids[0];
    PixelGrid& ver = grids[1];
    const double px = ax.size, py = ay.size;
    buf = "# Horizontal lines for " + std::to_string(numCompressed) + " compressed cells\n\n";
    for (unsigned i = 0; i < hor.rows(); ++i) {
      std::uint64_t* hr = hor.row(i);
      std::uint64_t* vr = ver.row(i);
      // A pixel drawn horizontally needs no vertical line.
      for (unsigned wd = 0; wd < hor.words(); ++wd) vr[wd] &= ~hr[wd];
      unsigned j = 0;
      const unsigned cols = hor.cols();
      while (j < cols) {
        // Skip clear bits a word at a time.
        const std::uint64_t rest = hr[j / 64] >> (j % 64);
        if (rest == 0) {
          // Moves to the first column of the next word. This may pass the last column, which ends
          // the loop.
          j = (j / 64 + 1) * 64;
          continue;
        }
        // Jumps to the first set bit at or after j. With bits 3, 4 and 5 set, j goes to 3 and the
        // run below ends with j = 6, one past the last pixel.
        j += static_cast<unsigned>(std::countr_zero(rest));
        if (j >= cols) break;
        const unsigned j0 = j;
        while (j < cols && hor.test(i, j)) ++j;
        // The line runs through the middle of the pixel row. With a minimum of 10 and 2 units per
        // pixel, the run from 3 to 6 is drawn from x = 16 to x = 22.
        const double yy = ay.min + (i + 0.5) * py;
        rbtext::appendDataLine(buf, ax.min + j0 * px, yy);
        rbtext::appendDataLine(buf, ax.min + j * px, yy);
        buf += '\n';
      }
      // The text is handed on in pieces of about 64 KB, so the buffer stays small however many
      // runs there are.
      if (buf.size() > (1u << 16)) {
        os << buf;
        buf.clear();
      }
    }
    buf += "# Vertical lines for " + std::to_string(numCompressed) + " compressed cells\n\n";
    // Columns that hold a set bit in some row.
    std::vector<std::uint64_t> anyCol(ver.words(), 0);
    // Must follow the horizontal pass, which has cleared the vertical bits already covered by
    // horizontal runs.
    for (unsigned i = 0; i < ver.rows(); ++i)
      for (unsigned wd = 0; wd < ver.words(); ++wd) anyCol[wd] |= ver.row(i)[wd];
    for (unsigned j = 0; j < ver.cols(); ++j) {
      if (!(anyCol[j / 64] >> (j % 64) & 1u)) continue;
      unsigned i = 0;
      const unsigned rows = ver.rows();
      while (i < rows) {
        if (!ver.test(i, j)) {
          ++i;
          continue;
        }
        const unsigned i0 = i;
        while (i < rows && ver.test(i, j)) ++i;
        // The same run scheme turned by a quarter: x is the middle of the pixel column, and i has
        // stopped one row past the end of the run.
        const double xx = ax.min + (j + 0.5) * px;
        rbtext::appendDataLine(buf, xx, ay.min + i0 * py);
        rbtext::appendDataLine(buf, xx, ay.min + i * py);
        buf += '\n';
      }
      if (buf.size() > (1u << 16)) {
        os << buf;
        buf.clear();
      }
    }
    os << buf;
  }
  if (!took) os << "0\n\n";
  os << "EOF\n\n";
  return os;
}

std::ostream& RBPlacePlotter::writeGnuplotNets(std::ostream& os,
                                               const std::vector<unsigned>& nodes) const {
  const RBPlacement& rbp = _rbPlacement;
  const HGraphWDimensions& hg = *rbp._hgWDims;
  const PlacementWOrient& pl = rbp._placement;
  // Indexed by net, so a net that touches several nodes of the set is written once.
  std::vector<char> drawn(hg.getNumEdges(), 0);
  double rowLength = 1.0;  // of the last one-row net whose row was found
  std::vector<Point> pins;
  std::string buf;
  auto line = [&buf](double x, double y) { rbtext::appendDataLine(buf, x, y, "  "); };
  auto finite = [](double v) { return std::fabs(v) < DBL_MAX; };

  for (unsigned n : nodes) {
    for (const HGFEdge* edge : hg.getNodeByIdx(n).edges()) {
      const unsigned e = edge->getIndex();
      if (drawn[e]) continue;
      drawn[e] = 1;
      const unsigned d = edge->getDegree();
      buf = "#NetDegree : " + std::to_string(d) + "\n";
      pins.clear();
      bool inside = false;
      for (unsigned j = 0; j < d; ++j) {
        const unsigned m = edge->nodes()[j]->getIndex();
        buf += '#';
        rbtext::appendRight(buf, gnuplotComment(hg.getNodeByIdx(m).getName()), 10);
        buf += " O \n";
        const Point& loc = pl[m];
        // Pins keep the net's node order, so pins[0] belongs to the first node. The offset depends
        // on the node's orientation.
        pins.push_back(loc + hg.nodesOnEdgePinOffset(j, e, pl.getOrient(m)));
        // One node location strictly inside the window is enough to draw the whole net. The node's
        // own position is tested, not that of its pin.
        if (_params.xmin < loc.x && loc.x < _params.xmax && _params.ymin < loc.y &&
            loc.y < _params.ymax)
          inside = true;
      }
      // A net outside the window leaves only its comment lines.
      if (!inside || d == 0) {
        os << buf;
        continue;
      }
      const unsigned first = edge->nodes()[0]->getIndex();
      const unsigned last = edge->nodes()[d - 1]->getIndex();
      const double H = hg._nodeHeights[last];
      const double s = 0.025 * H;
      bool oneRow = true;
      for (unsigned j = 1; j < d && oneRow; ++j)
        if (pl[edge->nodes()[j]->getIndex()].y != pl[first].y) oneRow = false;
      double F = 0, G = 0;
      bool marker = true;
      if (!oneRow) {
        for (const Point& q : pins) {
          F += q.x;
          G += q.y;
        }
        // The centre is the mean of the pins. For two pins at (0,0) and (4,10) it is (2,5), on the
        // straight line between them, so the marker is left out.
        F /= d;
        G /= d;
        if (d == 2) marker = false;
      } else {
        double l = pins[0].x, L = pins[0].x;
        for (const Point& q : pins) {
          l = std::min(l, q.x);
          L = std::max(L, q.x);
        }
        if (const RBPCoreRow* row = rbp.findCoreRow(pl[last]); row && !row->_subRows.empty()) {
          const double r = std::fabs(row->_subRows.back()._xEnd - row->_subRows.front()._xStart);
          // A row of no length would divide by zero; keep the last length.
          if (r > 0) rowLength = r;
        }
        RandomNumberGeneratorT<RandomKernel250> g1(-1, 1, UINT_MAX, Verbosity("silent"));
        RandomNumberGeneratorT<RandomKernel250> g2(-1, 1, UINT_MAX, Verbosity("silent"));
        const double u1 = g1.drawDouble(), u2 = g2.drawDouble();
        const double sigma = u1 > 0 ? 1.0 : -1.0;
        // Pins at one height would give a star flattened onto a single line, so the centre is
        // moved up or down at random, further for wider nets. A span of 10 with a row length of
        // 100 gives 1 - exp(-1), about 0.632, hence a shift of about 0.253 H. A span of 0 gives no
        // shift.
        G = pins[0].y + sigma * (1 - std::exp(-(L - l) * (L - l) / rowLength)) * H * 0.4;
        F = (l + L) / 2 + 0.25 * u2 * hg._nodeWidths[last];
      }
      // The marker is a small diamond around the centre, closed by repeating its first point.
      if (marker && std::fabs(F) < 1e306 && std::fabs(G) < 1e306) {
        line(F, G + s);
        line(F + s, G);
        line(F, G - s);
        line(F - s, G);
        line(F, G + s);
        buf += '\n';
      }
      if (finite(F) && finite(G))
        for (const Point& q : pins) {
          if (!finite(q.x) || !finite(q.y)) continue;
          // Each spoke goes out to the pin and back to the centre; the blank line keeps it apart
          // from the next one.
          line(F, G);
          line(q.x, q.y);
          line(F, G);
          buf += '\n';
        }
      os << buf;
    }
  }
  return os;
}

}  // namespace Plotters
