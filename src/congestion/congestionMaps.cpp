/*
 * Keeps two matrices of routing demand, horizontal and vertical, and changes them net by net. The
 * constructor fixes the grid. An update then gathers the net's pin points in shared scratch space
 * and spreads demand either along its tree edges or over its pin box, both into the same matrices.
 * Removal repeats the same computation with a negative sign, so it cancels an addition only with
 * the same model and the same pin positions: subtract a net before its cells move and add it again
 * afterwards. Queries read the matrices without looking at the nets.
 */
#include "congestion/congestionMaps.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "HGraph/hgWDims.h"
#include "Placement/pinPlEval.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovassert.h"
#include "steiner/mst8.h"

namespace {

// Largest grid accepted: two demand matrices, the path counts and the bin
// list take about 40 bytes per cell.
constexpr double kMaxGridCells = 16777216.0;  // 2^24

// Area for the box queries: 0 for an empty box or one of (tolerantly) zero
// width or height.
double queryArea(const BBox& b) {
  if (b.isEmpty()) return 0.0;
  const double w = b.getWidth(), h = b.getHeight();
  if (equalDouble(w, 0.0) || equalDouble(h, 0.0)) return 0.0;
  return w * h;
}

// log of (i + j choose i), for edges whose path counts exceed the double range.
double logPaths(unsigned i, unsigned j) {
  // Uses lgamma(n + 1) = log(n!). For i = 2 and j = 1 this is log 6 - log 2 - log 1 = log 3,
  // matching the table entry F[2][1] = 3.
  return std::lgamma(double(i) + double(j) + 1.0) - std::lgamma(double(i) + 1.0) -
         std::lgamma(double(j) + 1.0);
}

}  // namespace

CongestionMaps::CongestionMaps(RBPlacement* rbplace, double gridSize) : _rbplace(rbplace) {
  zovfatal(rbplace != nullptr, "Congestion map without a placement");
  _layout = rbplace->getBBox(true);
  const double w = _layout.xMax - _layout.xMin;
  const double h = _layout.yMax - _layout.yMin;
  zovfatal(!_layout.isEmpty() && w > 0.0 && h > 0.0 && std::isfinite(w) && std::isfinite(h),
           "Congestion map needs a layout of positive width and height, got " << _layout);

  double g = gridSize;
  // The automatic side puts about four nodes in a cell: a 100 x 100 layout with 400 nodes gives 2
  // * sqrt(25) = 10, hence 100 cells. With no nodes the division gives infinity, which the size
  // limits below turn into half the layout's width and height.
  if (gridSize == kAutoGridSize)
    g = 2.0 * std::sqrt(w * h / double(rbplace->getNumNodes()));
  else
    zovfatal(gridSize > 0.0 && std::isfinite(gridSize),
             "Congestion map grid size must be positive, got " << gridSize);

  _cellWidth = _cellHeight = g;
  // Each axis is limited separately, so cells need not be square. A width of 10 with g = 15 gives
  // a cell width of 5 and two columns.
  if (g > w) _cellWidth = w * 0.5;
  if (g > h) _cellHeight = h * 0.5;
  std::cout << "Congestion map grid size is " << _cellWidth << " X " << _cellHeight << std::endl;

  // Rounding up lets the last column and row reach past the layout: width 10 with cells of 4 gives
  // 3 columns ending at 12. The limit is checked in double, before the casts, so a huge grid
  // cannot wrap around in unsigned arithmetic.
  const double cols = std::ceil(w / _cellWidth), rows = std::ceil(h / _cellHeight);
  zovfatal(cols >= 1.0 && rows >= 1.0 && cols * rows <= kMaxGridCells,
           "Congestion grid of " << cols << " x " << rows << " cells is too large (at most "
                                 << kMaxGridCells << " cells)");
  _xGridCells = static_cast<unsigned>(cols);
  _yGridCells = static_cast<unsigned>(rows);

  _horizCongestion.assign(_yGridCells, std::vector<double>(_xGridCells, 0.0));
  _vertCongestion.assign(_yGridCells, std::vector<double>(_xGridCells, 0.0));
  _sortedBins.assign(std::size_t(_yGridCells) * _xGridCells, ctrSortCongMap());
  _trees.reset(rbplace->getHGraph().getNumEdges());
}

void CongestionMaps::initializeFMatrix() {
  // F[i][j] counts the monotone routes that cross i rows and j columns. Row 0 and column 0 stay 1,
  // as a straight line is the only route; the others sum the two possible last steps, so F[1][1] =
  // 2 and F[2][2] = 6. Large entries may overflow to infinity, which computePMatrix detects.
  _fMatrix.assign(_yGridCells, std::vector<double>(_xGridCells, 1.0));
  for (unsigned i = 1; i < _yGridCells; ++i)
    for (unsigned j = 1; j < _xGridCells; ++j)
      _fMatrix[i][j] = _fMatrix[i][j - 1] + _fMatrix[i - 1][j];
}

void CongestionMaps::clearCongestionMap() {
  // Only the demand values are reset; the path counts and cached trees stay usable for the next
  // build.
  for (auto& row : _horizCongestion) std::fill(row.begin(), row.end(), 0.0);
  for (auto& row : _vertCongestion) std::fill(row.begin(), row.end(), 0.0);
}

void CongestionMaps::createCongestionMapProb() {
  clearCongestionMap();
  const unsigned m = _rbplace->getHGraph().getNumEdges();
  for (unsigned e = 0; e < m; ++e) updateNetProb(e, true);
}

void CongestionMaps::createCongestionMap() {
  clearCongestionMap();
  const unsigned m = _rbplace->getHGraph().getNumEdges();
  for (unsigned e = 0; e < m; ++e) updateNetBBox(e, true);
}

void CongestionMaps::update1NetCongProb(itHGFEdgeGlobal net, bool add) {
  updateNetProb((*net)->getIndex(), add);
}

void CongestionMaps::update1NetCong(itHGFEdgeGlobal net, bool add) {
  updateNetBBox((*net)->getIndex(), add);
}

void CongestionMaps::collectPins(unsigned net) {
  const HGraphWDimensions& hg = _rbplace->getHGraph();
  const PlacementWOrient& pl = _rbplace->getPlacement();
  const HGFEdge& edge = hg.getEdgeByIdx(net);
  _pins.clear();
  unsigned k = 0;
  for (const HGFNode* node : edge.nodes()) {
    const unsigned v = node->getIndex();
    // k must advance once per node of the edge, so that the pin offset belongs to the node just
    // visited. The offset is fitted to the node's orientation before the node's position is added.
    const PinPoint& pp = hg.nodesOnEdgePinPoint(k++, net);
    Point off(pp.x, pp.y);
    hg.calcRealOffset(v, off, pl.getOrient(v));
    _pins.push_back(pl[v] + off);
  }
}

unsigned CongestionMaps::colOf(double x) const {
  // The negated test also sends NaN to column 0, so the cast below never sees a negative or
  // undefined value.
  if (!(x > 0.0)) return 0;
  const double c = std::floor(x / _cellWidth);
  // A point on the right border (or rounding past it) counts in the last column.
  return c < double(_xGridCells) ? static_cast<unsigned>(c) : _xGridCells - 1;
}

unsigned CongestionMaps::rowOf(double y) const {
  if (!(y > 0.0)) return 0;
  const double r = std::floor(y / _cellHeight);
  return r < double(_yGridCells) ? static_cast<unsigned>(r) : _yGridCells - 1;
}

void CongestionMaps::updateNetProb(unsigned net, bool add) {
  if (_fMatrix.empty()) initializeFMatrix();
  collectPins(net);
  // A net with fewer than two pins needs no wire and leaves the map unchanged.
  if (_pins.size() < 2) return;
  const std::vector<GeomTreeEdge>& edges = _trees.edges(net, _pins);
  const double sign = add ? 1.0 : -1.0;
  // Pins outside the layout are pulled to its border, then made relative to its lower-left corner.
  // computePMatrix relies on both, and the row and column indices stay inside the matrices.
  auto clampRel = [&](Point p) {
    p.x = std::clamp(p.x, _layout.xMin, _layout.xMax) - _layout.xMin;
    p.y = std::clamp(p.y, _layout.yMin, _layout.yMax) - _layout.yMin;
    return p;
  };
  for (const GeomTreeEdge& e : edges) {
    // p1 is the left end; on equal x the edge's second end.
    const bool firstLeft = e.first.x < e.second.x;
    const Point p1 = clampRel(firstLeft ? e.first : e.second);
    const Point p2 = clampRel(firstLeft ? e.second : e.first);
    computePMatrix(_ph, _pv, p1, p2);
    const unsigned col1 = colOf(p1.x), row1 = rowOf(p1.y), row2 = rowOf(p2.y);
    const bool up = row2 >= row1;
    for (unsigned j = 0; j < _ph.rows; ++j) {
      // The edge's matrices count rows from p1 toward p2, so a falling edge is walked downward:
      // row1 = 5 and row2 = 3 visit rows 5, 4 and 3. j is at most row1 - row2, so the unsigned
      // subtraction cannot wrap.
      const unsigned r = up ? row1 + j : row1 - j;
      double* hRow = _horizCongestion[r].data() + col1;
      double* vRow = _vertCongestion[r].data() + col1;
      for (unsigned k = 0; k < _ph.cols; ++k) {
        hRow[k] += sign * _ph.at(j, k);
        vRow[k] += sign * _pv.at(j, k);
      }
    }
  }
}

void CongestionMaps::computePMatrix(PMatrix& horizP, PMatrix& vertP, const Point& p1,
                                    const Point& p2) const {
  const double W = _cellWidth, H = _cellHeight;
  const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
  const unsigned col1 = colOf(x1), row1 = rowOf(y1), col2 = colOf(x2), row2 = rowOf(y2);
  const unsigned dc = col2 >= col1 ? col2 - col1 : 0;
  const unsigned dr = row2 >= row1 ? row2 - row1 : row1 - row2;
  horizP.reset(dr + 1, dc + 1);
  vertP.reset(dr + 1, dc + 1);

  // a1 and a2 are the horizontal runs inside the two end cells. With W = 10, x1 = 3 and x2 = 27,
  // both are 7, and with the full middle column they add up to 24 = x2 - x1.
  const double a1 = (col1 + 1) * W - x1;
  const double a2 = x2 - col2 * W;
  double b1, b2;
  // b1 and b2 are the vertical counterparts. For a falling edge they are measured from the
  // opposite cell borders, so they remain non-negative lengths.
  if (row2 >= row1) {
    b1 = (row1 + 1) * H - y1;
    b2 = y2 - row2 * H;
  } else {
    b1 = y1 - row1 * H;
    b2 = (row2 + 1) * H - y2;
  }

  // Edges within one cell, column or row are handled apart, because the general formulas index dr
  // - 1 and dc - 1, which would wrap at zero.
  if (dc == 0 && dr == 0) {
    horizP.at(0, 0) = std::fabs(x2 - x1) / W;
    vertP.at(0, 0) = std::fabs(y2 - y1) / H;
    return;
  }
  if (dc == 0) {
    // The jog across the column may turn in any of the rows: each row gets
    // half of it, as a route turning in a cell counts half there.
    const double share = std::fabs(x2 - x1) / (2 * W);
    for (unsigned j = 0; j <= dr; ++j) horizP.at(j, 0) = share;
    vertP.at(0, 0) = b1 / H;
    vertP.at(dr, 0) = b2 / H;
    for (unsigned j = 1; j < dr; ++j) vertP.at(j, 0) = 1.0;
    return;
  }
  if (dr == 0) {
    const double share = std::fabs(y2 - y1) / (2 * H);
    for (unsigned k = 0; k <= dc; ++k) vertP.at(0, k) = share;
    horizP.at(0, 0) = a1 / W;
    horizP.at(0, dc) = a2 / W;
    for (unsigned k = 1; k < dc; ++k) horizP.at(0, k) = 1.0;
    return;
  }

  // General case: every entry is a count of routes (weighted by the length
  // they run in the cell) over the number of routes T. Counts beyond the
  // double range are handled through their logarithms.
  const Matrix& F = _fMatrix;
  const double T = F[dr][dc];
  const bool logMode = !std::isfinite(T);
  const double logT = logMode ? logPaths(dr, dc) : 0.0;
  // F[i][j] / T and F[i1][j1] * F[i2][j2] / T.
  auto r1 = [&](unsigned i, unsigned j) {
    return logMode ? std::exp(logPaths(i, j) - logT) : F[i][j] / T;
  };
  // The product counts the routes that use one particular step between neighbouring cells. It
  // cannot exceed T, so it stays finite whenever T does.
  auto r2 = [&](unsigned i1, unsigned j1, unsigned i2, unsigned j2) {
    return logMode ? std::exp(logPaths(i1, j1) + logPaths(i2, j2) - logT)
                   : F[i1][j1] * F[i2][j2] / T;
  };
  const double invT = logMode ? std::exp(-logT) : 1.0 / T;

  // In p1's cell, a route runs a1 sideways if its first step is horizontal. For dr = 1 and dc = 2
  // that holds for F[1][1] = 2 of 3 routes, and the vertical entry takes the remaining third. By
  // symmetry the same share applies at p2.
  horizP.at(0, 0) = a1 * r1(dr, dc - 1) / W;
  horizP.at(dr, dc) = a2 * r1(dr, dc - 1) / W;
  // Each of the other two corners lies on exactly one route, which turns there, hence the weight 1
  // / T.
  horizP.at(0, dc) = a2 / W * invT;
  horizP.at(dr, 0) = a1 / W * invT;
  vertP.at(0, 0) = b1 * r1(dr - 1, dc) / H;
  vertP.at(dr, dc) = b2 * r1(dr - 1, dc) / H;
  vertP.at(0, dc) = b1 / H * invT;
  vertP.at(dr, 0) = b2 / H * invT;
  for (unsigned k = 1; k < dc; ++k) {
    // Between the ends, entering and leaving a cell sideways each count as half its width. A route
    // passing straight through thus contributes 1 and a turning one 0.5.
    horizP.at(0, k) = (r1(dr, dc - k - 1) + r1(dr, dc - k)) / 2;
    horizP.at(dr, k) = (r1(dr, k - 1) + r1(dr, k)) / 2;
    // A route that leaves the first row in column k climbs only b1 there, since it starts at p1's
    // height; in the last row it climbs b2.
    vertP.at(0, k) = b1 * r1(dr - 1, dc - k) / H;
    vertP.at(dr, k) = b2 * r1(dr - 1, k) / H;
  }
  for (unsigned j = 1; j < dr; ++j) {
    horizP.at(j, 0) = a1 * r1(dr - j, dc - 1) / W;
    horizP.at(j, dc) = a2 * r1(j, dc - 1) / W;
    vertP.at(j, 0) = (r1(dr - j - 1, dc) + r1(dr - j, dc)) / 2;
    vertP.at(j, dc) = (r1(j - 1, dc) + r1(j, dc)) / 2;
    for (unsigned k = 1; k < dc; ++k) {
      // The two terms count routes leaving toward p2 and routes arriving from p1's side. For dr =
      // dc = 2, the centre gets (2 * 1 + 1 * 2) / 6 / 2 = 1/3 in each direction, together the 4 of
      // 6 routes that pass it.
      horizP.at(j, k) = (r2(j, k, dr - j, dc - k - 1) + r2(j, k - 1, dr - j, dc - k)) / 2;
      vertP.at(j, k) = (r2(j, k, dr - j - 1, dc - k) + r2(j - 1, k, dr - j, dc - k)) / 2;
    }
  }
}

void CongestionMaps::updateNetBBox(unsigned net, bool add) {
  collectPins(net);
  if (_pins.empty()) return;
  BBox nb;
  for (const Point& p : _pins) nb += p;
  const double nw = nb.getWidth(), nh = nb.getHeight();
  // Pins that all coincide need no wire, and both divisors below would be zero.
  if (nw == 0.0 && nh == 0.0) return;
  const unsigned deg = _rbplace->getHGraph().getEdgeByIdx(net).getDegree();
  const double q = (add ? 1.0 : -1.0) * pinPlEval::netCostFactor(deg);
  const double W = _cellWidth, H = _cellHeight;

  // Gives the half-open index range first .. last - 1, so 1.3 to 3.2 covers indices 1, 2 and 3.
  // Limiting happens before the casts, and a box wholly outside the grid yields an empty range.
  auto range = [](double lo, double hi, unsigned count, unsigned& first, unsigned& last) {
    lo = std::floor(lo);
    hi = std::ceil(hi);
    first = lo > 0.0 ? (lo < double(count) ? static_cast<unsigned>(lo) : count) : 0;
    last = hi > 0.0 ? (hi < double(count) ? static_cast<unsigned>(hi) : count) : 0;
  };
  unsigned c0, c1, r0, r1;
  range((nb.xMin - _layout.xMin) / W, (nb.xMax - _layout.xMin) / W, _xGridCells, c0, c1);
  range((nb.yMin - _layout.yMin) / H, (nb.yMax - _layout.yMin) / H, _yGridCells, r0, r1);
  for (unsigned r = r0; r < r1; ++r) {
    const double cy0 = _layout.yMin + r * H;
    const double cy1 = std::min(_layout.yMin + (r + 1) * H, _layout.yMax);
    for (unsigned c = c0; c < c1; ++c) {
      // A flat box has no area to share out, and dividing by its zero side would fail, so each
      // cell in range gets the full q in the net's one direction.
      if (nh == 0.0) {
        _horizCongestion[r][c] += q;
      } else if (nw == 0.0) {
        _vertCongestion[r][c] += q;
      } else {
        const double cx0 = _layout.xMin + c * W;
        const double cx1 = std::min(_layout.xMin + (c + 1) * W, _layout.xMax);
        const BBox in = nb.intersect(BBox(cx0, cy0, cx1, cy1));
        const double A = in.getWidth() * in.getHeight();
        // The horizontal length q * nw spread over nw * nh gives a density of q / nh; times the
        // overlap A and divided by the cell width, it becomes demand. A 20 x 10 box over two 10 x
        // 10 cells adds q to each horizontally and q / 2 vertically. Border cells use their width
        // and height cut at the layout edge.
        _horizCongestion[r][c] += q * A / ((cx1 - cx0) * nh);
        _vertCongestion[r][c] += q * A / ((cy1 - cy0) * nw);
      }
    }
  }
}

void CongestionMaps::updateByCells(const std::vector<unsigned>& cells, bool probabilistic,
                                   bool add) {
  const HGraphWDimensions& hg = _rbplace->getHGraph();
  // Marks nets already handled in this call; a net touching several of the listed cells would
  // otherwise be counted repeatedly.
  _netMarks.reset(hg.getNumEdges());
  for (unsigned cell : cells) {
    zovfatal(cell < hg.getNumNodes(),
             "Cell " << cell << " is not in the netlist (" << hg.getNumNodes() << " nodes)");
    for (const HGFEdge* e : hg.getNodeByIdx(cell).edges()) {
      const unsigned net = e->getIndex();
      if (_netMarks.isBitSet(net)) continue;
      _netMarks.setBit(net);
      if (probabilistic)
        updateNetProb(net, add);
      else
        updateNetBBox(net, add);
    }
  }
}

void CongestionMaps::remCongByCells(const std::vector<unsigned>& cells, bool probabilistic) {
  updateByCells(cells, probabilistic, false);
}

void CongestionMaps::addCongByCells(const std::vector<unsigned>& cells, bool probabilistic) {
  updateByCells(cells, probabilistic, true);
}

namespace {

// Index of a point's cell on one axis; outside points warn and clamp.
unsigned pointIndex(double offset, double size, unsigned count) {
  const double i = std::floor(offset / size);
  // A negative or NaN index goes to the first cell. At the other end, a point exactly on the far
  // border can warn as well: offset 10 with size 5 and two cells gives index 2, which becomes 1.
  if (!(i >= 0.0)) {
    zovwarn(false, "Point outside layout ");
    return 0;
  }
  if (i >= double(count)) {
    zovwarn(false, "Point outside layout ");
    return count - 1;
  }
  return static_cast<unsigned>(i);
}

}  // namespace

double CongestionMaps::getHorizCongestion(Point p) const {
  const unsigned c = pointIndex(p.x - _layout.xMin, _cellWidth, _xGridCells);
  const unsigned r = pointIndex(p.y - _layout.yMin, _cellHeight, _yGridCells);
  return _horizCongestion[r][c];
}

double CongestionMaps::getVertCongestion(Point p) const {
  const unsigned c = pointIndex(p.x - _layout.xMin, _cellWidth, _xGridCells);
  const unsigned r = pointIndex(p.y - _layout.yMin, _cellHeight, _yGridCells);
  return _vertCongestion[r][c];
}

double CongestionMaps::getCongestion(Point p) const {
  // Each term locates the point on its own, so an outside point is warned about twice per axis.
  return getHorizCongestion(p) + getVertCongestion(p);
}

double CongestionMaps::getCongestion(const BBox& b) const {
  const double W = _cellWidth, H = _cellHeight;
  // Rounding outward includes cells that the box only partly covers; their share is settled by the
  // intersection in the loop.
  double xlo = std::floor((b.xMin - _layout.xMin) / W);
  double xhi = std::ceil((b.xMax - _layout.xMin) / W);
  double ylo = std::floor((b.yMin - _layout.yMin) / H);
  double yhi = std::ceil((b.yMax - _layout.yMin) / H);
  if (xlo < 0.0) {
    zovwarn(false, "BBox outside layout ");
    xlo = 0.0;
  }
  if (xhi > double(_xGridCells)) {
    zovwarn(false, "BBox outside layout ");
    xhi = _xGridCells;
  }
  if (ylo < 0.0) {
    zovwarn(false, "BBox outside layout ");
    ylo = 0.0;
  }
  if (yhi > double(_yGridCells)) {
    zovwarn(false, "BBox outside layout ");
    yhi = _yGridCells;
  }
  // An inverted or non-finite box covers no cell.
  if (!(ylo < yhi) || !(xlo < xhi)) return 0.0;
  const unsigned c0 = static_cast<unsigned>(xlo), c1 = static_cast<unsigned>(xhi);
  const unsigned r0 = static_cast<unsigned>(ylo), r1 = static_cast<unsigned>(yhi);
  const double cellArea = W * H;
  double sum = 0.0;
  for (unsigned r = r0; r < r1; ++r) {
    const double cy0 = _layout.yMin + r * H, cy1 = _layout.yMin + (r + 1) * H;
    for (unsigned c = c0; c < c1; ++c) {
      const double cx0 = _layout.xMin + c * W, cx1 = _layout.xMin + (c + 1) * W;
      const double a = queryArea(b.intersect(BBox(cx0, cy0, cx1, cy1)));
      // The share refers to the full cell, even where it reaches past the layout. A box covering a
      // quarter of a cell with total demand 0.8 adds 0.2.
      if (a != 0.0) sum += (_horizCongestion[r][c] + _vertCongestion[r][c]) * a / cellArea;
    }
  }
  return sum;
}

unsigned CongestionMaps::getAvgNumCellsPerGrid() const {
  const double area = queryArea(_layout);
  if (!(area > 0.0)) return 0;
  // With 10 x 10 cells, 400 nodes and a 100 x 100 layout this is 100 * 400 / 10000 = 4. Results
  // too large for unsigned are held at its maximum instead of overflowing in the cast.
  const double v = std::ceil(_cellWidth * _cellHeight * _rbplace->getNumNodes() / area);
  return v < 4294967295.0 ? static_cast<unsigned>(v) : 4294967295u;
}
