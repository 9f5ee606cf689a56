/*
 * Estimates routing wire per grid cell by turning each net into two-pin segments and spreading
 * every segment's weight over the cells its possible routes cross. addNet() collects the pin
 * points and obtains the segments, addSegment() picks a route shape from the cells the segment
 * spans, and the add...Usage and add...Net methods write the shares into _usage. Deposits are
 * proportional to the weight, so weight -1 takes off what weight 1 put on, up to rounding,
 * provided the pins have not moved in between. The congestion queries read the same array and
 * change nothing.
 */
#include "congestion/ISPD04CongMap.h"

#include <algorithm>
#include <cmath>

#include "HGraph/hgWDims.h"
#include "ZovCommon/zovassert.h"

// A segment of weight 1 that has Z routes puts 0.6 on its two L routes and the remaining 0.4 on
// the Z routes.
const double ISPD04CongMap::_alpha = 0.6;
// Its marks mean something only within one updateAttached() call. As all maps share it, two such
// calls must not overlap.
BitBoard ISPD04CongMap::_netbitboard;

namespace {

// Largest grid accepted (16 bytes per cell).
constexpr double kMaxUsageCells = 16777216.0;  // 2^24

unsigned gridIndex(double offset, double size, unsigned count) {
  if (!(offset > 0.0)) return 0;
  const double i = std::floor(offset / size);
  return i < double(count) ? static_cast<unsigned>(i) : count - 1;
}

}  // namespace

ISPD04CongMap::ISPD04CongMap(const HGraphWDimensions& hg, const PlacementWOrient& placement,
                             const BBox& layout, unsigned xGridCells, unsigned yGridCells)
    : _hg(hg),
      _placement(placement),
      _layout(layout),
      _xGridCells(xGridCells),
      _yGridCells(yGridCells),
      _cellWidth(0.0),
      _cellHeight(0.0) {
  zovfatal(xGridCells != 0, "0 xGridCells make no sense");
  zovfatal(yGridCells != 0, "0 yGridCells make no sense");
  const double w = layout.getWidth(), h = layout.getHeight();
  zovfatal(!layout.isEmpty() && w > 0.0 && h > 0.0 && std::isfinite(w) && std::isfinite(h),
           "Usage map needs a layout of positive width and height, got " << layout);
  // The product is formed in double because two large unsigned counts could wrap around and pass
  // the limit.
  zovfatal(double(xGridCells) * double(yGridCells) <= kMaxUsageCells,
           "Usage map grid of " << xGridCells << " x " << yGridCells
                                << " cells is too large (at most " << kMaxUsageCells << " cells)");
  _cellWidth = w / xGridCells;
  _cellHeight = h / yGridCells;
  _usage.assign(std::size_t(xGridCells) * yGridCells, {0.0, 0.0});
  _netbitboard.reset(hg.getNumEdges());
  _trees.reset(hg.getNumEdges());
}

// Only the usage is cleared; the trees in _trees stay and can serve the next additions.
void ISPD04CongMap::reset() { std::fill(_usage.begin(), _usage.end(), std::make_pair(0.0, 0.0)); }

unsigned ISPD04CongMap::colIndex(double offset) const {
  return gridIndex(offset, _cellWidth, _xGridCells);
}

unsigned ISPD04CongMap::rowIndex(double offset) const {
  return gridIndex(offset, _cellHeight, _yGridCells);
}

// The high indices are inclusive. A box edge exactly on an inner grid line falls into the cell
// beyond it: with cells 10 wide, an upper edge at offset 20 gives column 2, where the box has no
// width.
void ISPD04CongMap::getGridCoords(const BBox& box, unsigned& xLow, unsigned& yLow, unsigned& xHigh,
                                  unsigned& yHigh) const {
  const BBox q = box.intersect(_layout);
  xLow = colIndex(q.xMin - _layout.xMin);
  yLow = rowIndex(q.yMin - _layout.yMin);
  xHigh = colIndex(q.xMax - _layout.xMin);
  yHigh = rowIndex(q.yMax - _layout.yMin);
}

// Width (height) of the clipped query box inside column x (row y). A cell the
// box only touches, or a box outside the layout, contributes nothing: the
// box has no extent inside the cell.
double ISPD04CongMap::overlapX(const BBox& q, unsigned x) const {
  // For a cell from 10 to 20 and a box from 15 to 40 the result is 20 - 15 = 5.
  const double cx0 = _layout.xMin + x * _cellWidth, cx1 = cx0 + _cellWidth;
  return std::max(0.0, std::min(q.xMax, cx1) - std::max(q.xMin, cx0));
}

double ISPD04CongMap::overlapY(const BBox& q, unsigned y) const {
  const double cy0 = _layout.yMin + y * _cellHeight, cy1 = cy0 + _cellHeight;
  return std::max(0.0, std::min(q.yMax, cy1) - std::max(q.yMin, cy0));
}

// Walks the index range of getGridCoords() and leaves out cells without overlap in either
// direction. A cell 10 wide with horizontal usage 0.5, covered over a width of 4, adds 4 * 0.5 = 2
// to the horizontal estimate.
template <class Term>
double ISPD04CongMap::sumOverlapped(const BBox& box, Term term) const {
  const BBox q = box.intersect(_layout);
  unsigned x0, y0, x1, y1;
  getGridCoords(box, x0, y0, x1, y1);
  double sum = 0.0;
  for (unsigned x = x0; x <= x1; ++x) {
    const double wIn = overlapX(q, x);
    if (wIn == 0.0) continue;
    for (unsigned y = y0; y <= y1; ++y) {
      const double hIn = overlapY(q, y);
      // Needed even where the term ignores the height: without it getXCongestion() would count the
      // cells of a row the box merely touches.
      if (hIn == 0.0) continue;
      sum += term(wIn, hIn, usage(x, y));
    }
  }
  return sum;
}

double ISPD04CongMap::getXCongestion(const BBox& box) const {
  return sumOverlapped(
      box, [](double wIn, double, const std::pair<double, double>& u) { return wIn * u.first; });
}

double ISPD04CongMap::getYCongestion(const BBox& box) const {
  return sumOverlapped(
      box, [](double, double hIn, const std::pair<double, double>& u) { return hIn * u.second; });
}

double ISPD04CongMap::getCongestion(const BBox& box) const {
  return sumOverlapped(box, [](double wIn, double hIn, const std::pair<double, double>& u) {
    return wIn * u.first + hIn * u.second;
  });
}

// Uses the placement as it stands now, so a removal has to come before the cells move. _points is
// scratch space that each call overwrites.
void ISPD04CongMap::addNet(unsigned net, double weight) {
  _points.clear();
  unsigned k = 0;
  for (const HGFNode* node : _hg.getEdgeByIdx(net).nodes()) {
    const unsigned v = node->getIndex();
    // k is the position of the pin on the net and must advance once per node, in the order of
    // nodes().
    const BBox pin = _hg.nodesOnEdgePinOffsetBBox(k++, net, _placement.getOrient(v));
    const Point& p = _placement[v];
    _points.emplace_back(p.x + pin.xMin, p.y + pin.yMin);
    // A pin with extent is represented by two opposite corners, a point-like pin by one point.
    if (!equalDouble(pin.xMin, pin.xMax) || !equalDouble(pin.yMin, pin.yMax))
      _points.emplace_back(p.x + pin.xMax, p.y + pin.yMax);
  }
  // Sorting brings equal points together for unique() and makes the list independent of the order
  // of the pins, so unmoved pins hand the tree cache the same list again.
  std::sort(_points.begin(), _points.end(), [](const Point& a, const Point& b) {
    return a.x < b.x || (!(b.x < a.x) && a.y < b.y);
  });
  _points.erase(std::unique(_points.begin(), _points.end()), _points.end());
  // All pins at one point need no wire.
  if (_points.size() < 2) return;
  // Two points have only one possible tree, so the cache is bypassed.
  if (_points.size() == 2) {
    BBox seg;
    seg += _points[0];
    seg += _points[1];
    addSegment(seg, weight);
    return;
  }
  for (const GeomTreeEdge& e : _trees.edges(net, _points)) addSegment(e.getBBox(), weight);
}

// Adds one two-pin segment, given as its bounding box, with total weight w.
void ISPD04CongMap::addSegment(const BBox& box, double w) {
  // Indices are clamped to the grid, so a segment wholly outside the layout would otherwise be
  // charged to border cells. One that touches the border, within the tolerance of the comparisons,
  // is kept.
  if (!(lessOrEqualDouble(box.xMin, _layout.xMax) && lessOrEqualDouble(box.yMin, _layout.yMax) &&
        greaterOrEqualDouble(box.xMax, _layout.xMin) &&
        greaterOrEqualDouble(box.yMax, _layout.yMin)))
    return;
  unsigned xl, yl, xh, yh;
  getGridCoords(box, xl, yl, xh, yh);
  // The shape depends on the cells spanned, not on the lengths: one cell is short, one row or
  // column is flat, 2 x 2 cells leave only L routes, and anything larger, such as 3 x 2, has Z
  // routes too.
  if (xl == xh && yl == yh) {
    addShortNet(box, w, xl, yl);
  } else if (xl == xh || yl == yh) {
    addFlatNet(box, w, xl, yl, xh, yh);
  } else if (xh - xl == 1 && yh - yl == 1) {
    addLUsage(box, w, xl, yl, xh, yh);
  } else {
    addLUsage(box, _alpha * w, xl, yl, xh, yh);
    // Taking the rest as w - _alpha * w makes the two parts add up to w.
    addZUsage(box, w - _alpha * w, xl, yl, xh, yh);
  }
}

void ISPD04CongMap::calculateCongestion() {
  reset();
  const unsigned m = _hg.getNumEdges();
  for (unsigned e = 0; e < m; ++e) addNet(e, 1.0);
}

// Applies the weight once to each net that touches a listed cell. The bit per net prevents
// repeats: a net joining two of the cells would otherwise be removed twice and leave negative
// usage behind.
void ISPD04CongMap::updateAttached(const std::vector<unsigned>& cells, double weight) {
  _netbitboard.clear();
  // Another map may have sized the shared board for a netlist with fewer nets.
  if (_netbitboard.getSize() < _hg.getNumEdges()) _netbitboard.reset(_hg.getNumEdges());
  for (unsigned c : cells) {
    zovfatal(c < _hg.getNumNodes(),
             "Cell " << c << " is not in the netlist (" << _hg.getNumNodes() << " nodes)");
    for (const HGFEdge* e : _hg.getNodeByIdx(c).edges()) {
      const unsigned net = e->getIndex();
      if (_netbitboard.isBitSet(net)) continue;
      _netbitboard.setBit(net);
      addNet(net, weight);
    }
  }
}

void ISPD04CongMap::addCongestionForAttachedNets(const std::vector<unsigned>& cells) {
  updateAttached(cells, 1.0);
}

void ISPD04CongMap::removeCongestionForAttachedNets(const std::vector<unsigned>& cells) {
  updateAttached(cells, -1.0);
}

// Inside a single cell the route does not matter: the wire is the box's width plus its height. A 4
// x 2 segment of weight 1 in a 10 x 10 cell adds 0.4 and 0.2.
void ISPD04CongMap::addShortNet(const BBox& segment, double weight, unsigned x, unsigned y) {
  std::pair<double, double>& u = cell(x, y);
  u.first += weight * segment.getWidth() / _cellWidth;
  u.second += weight * segment.getHeight() / _cellHeight;
}

// Spreads a run along one column or one row, so xLow == xHigh or yLow == yHigh must hold. Along
// the run each end cell gets the part actually covered and the cells between get the full weight.
// The small extent across the run is shared evenly by its cells.
void ISPD04CongMap::addFlatNet(const BBox& segment, double w, unsigned xLow, unsigned yLow,
                               unsigned xHigh, unsigned yHigh) {
  const BBox q = segment.intersect(_layout);
  const double X0 = q.xMin - _layout.xMin, X1 = q.xMax - _layout.xMin;
  const double Y0 = q.yMin - _layout.yMin, Y1 = q.yMax - _layout.yMin;
  const double cw = _cellWidth, ch = _cellHeight;
  if (xLow == xHigh) {
    const unsigned n = yHigh - yLow + 1;
    for (unsigned y = yLow; y <= yHigh; ++y) cell(xLow, y).first += w * (X1 - X0) / (n * cw);
    // With one cell the two end formulas below would both hit it and count a whole cell height too
    // much.
    if (n == 1) {
      cell(xLow, yLow).second += w * (Y1 - Y0) / ch;
      return;
    }
    // With cells 10 high and a run from 5 to 32, the rows get 0.5, 1, 1 and 0.2 of w, together 27
    // / 10.
    cell(xLow, yLow).second += w * ((yLow + 1) * ch - Y0) / ch;
    for (unsigned y = yLow + 1; y < yHigh; ++y) cell(xLow, y).second += w;
    cell(xLow, yHigh).second += w * (Y1 - yHigh * ch) / ch;
  } else {
    const unsigned n = xHigh - xLow + 1;
    for (unsigned x = xLow; x <= xHigh; ++x) cell(x, yLow).second += w * (Y1 - Y0) / (n * ch);
    cell(xLow, yLow).first += w * ((xLow + 1) * cw - X0) / cw;
    for (unsigned x = xLow + 1; x < xHigh; ++x) cell(x, yLow).first += w;
    cell(xHigh, yLow).first += w * (X1 - xHigh * cw) / cw;
  }
}

// Two L routes connect opposite corners, each with half the weight, and each side of the box
// belongs to exactly one of them. So every side is laid as a flat run of weight w / 2. Collapsing
// the box to zero thickness keeps the crosswise share of addFlatNet() at zero.
void ISPD04CongMap::addLUsage(const BBox& segment, double w, unsigned xLow, unsigned yLow,
                              unsigned xHigh, unsigned yHigh) {
  const BBox q = segment.intersect(_layout);
  const double half = w / 2;
  BBox side = q;
  side.yMax = side.yMin;  // bottom
  addFlatNet(side, half, xLow, yLow, xHigh, yLow);
  side = q;
  side.yMin = side.yMax;  // top
  addFlatNet(side, half, xLow, yHigh, xHigh, yHigh);
  side = q;
  side.xMax = side.xMin;  // left
  addFlatNet(side, half, xLow, yLow, xLow, yHigh);
  side = q;
  side.xMin = side.xMax;  // right
  addFlatNet(side, half, xHigh, yLow, xHigh, yHigh);
}

// Spreads w evenly over the Z routes from the lower left to the upper right corner: one for each
// column strictly between the ends, with a vertical middle leg there, and one for each row
// between, with a horizontal middle leg.
void ISPD04CongMap::addZUsage(const BBox& segment, double w, unsigned xLow, unsigned yLow,
                              unsigned xHigh, unsigned yHigh) {
  // Signed, because ends in the same column or row give -1.
  const int nx = int(xHigh) - int(xLow) - 1, ny = int(yHigh) - int(yLow) - 1;
  if (nx < 0 || ny < 0 || nx + ny < 1) {
    // No cell between the ends: the L routes are the only ones.
    addLUsage(segment, w, xLow, yLow, xHigh, yHigh);
    return;
  }
  const BBox q = segment.intersect(_layout);
  const double X0 = q.xMin - _layout.xMin, X1 = q.xMax - _layout.xMin;
  const double Y0 = q.yMin - _layout.yMin, Y1 = q.yMax - _layout.yMin;
  const double cw = _cellWidth, ch = _cellHeight;
  // A is the weight of all routes with a vertical middle leg, B of those with a horizontal one.
  // With nx = 3, ny = 1 and w = 0.4, A is 0.3 and B 0.1, so each of the four routes carries 0.1.
  const double A = nx * w / (nx + ny), B = w - A;
  // Lengths covered inside the end cells: a and e in the first and last column, b and d in the
  // first and last row.
  const double a = (xLow + 1) * cw - X0, e = X1 - xHigh * cw;
  const double b = (yLow + 1) * ch - Y0, d = Y1 - yHigh * ch;

  // Every A route leaves the lower corner and reaches the upper one horizontally, every B route
  // vertically.
  cell(xLow, yLow).first += A * a / cw;
  cell(xLow, yLow).second += B * b / ch;
  cell(xHigh, yHigh).first += A * e / cw;
  cell(xHigh, yHigh).second += B * d / ch;
  // Legs on the end rows and columns.
  const double perA = nx > 0 ? A / nx : 0.0, perB = ny > 0 ? B / ny : 0.0;
  for (int i = 1; i <= nx; ++i) {
    const unsigned col = xLow + i;
    // Routes turning in a later column cross this cell fully, the one turning here counts half.
    // With nx = 3 and A = 0.3 the bottom row gets 0.25, 0.15, 0.05 and the top row the reverse, so
    // each column sums to A.
    cell(col, yLow).first += A * (nx - i + 0.5) / nx;
    cell(col, yLow).second += perA * b / ch;
    cell(col, yHigh).first += A * (i - 0.5) / nx;
    cell(col, yHigh).second += perA * d / ch;
  }
  for (int k = 1; k <= ny; ++k) {
    const unsigned r = yLow + k;
    cell(xLow, r).second += B * (ny - k + 0.5) / ny;
    cell(xLow, r).first += perB * a / cw;
    cell(xHigh, r).second += B * (k - 0.5) / ny;
    cell(xHigh, r).first += perB * e / cw;
  }
  // The interior: every vertical middle leg crosses it upward, every
  // horizontal one across; one pass, column by column as the grid is stored.
  for (int i = 1; i <= nx; ++i) {
    // u[k] steps through rows only because _usage keeps a column contiguous. With ny = 0 the
    // pointer names row yHigh, still inside the grid, and the inner loop does not run.
    std::pair<double, double>* u = &cell(xLow + i, yLow + 1);
    for (int k = 0; k < ny; ++k) {
      u[k].first += perB;
      u[k].second += perA;
    }
  }
}
