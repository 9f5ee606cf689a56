#include "Placement/pinPlEval.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "Combi/bitBoard.h"
#include "HGraph/hgWDims.h"
#include "Trinex/trinex.h"
#include "ZovCommon/r250.h"
#include "ZovCommon/zovassert.h"
#include "steiner/b1Steiner.h"

namespace pinPlEval {

namespace {

// RISA net-degree correction of half-perimeter towards routed length.
const double NetCostFactorTable[51] = {
    0,        1,        1,        1,        1.082797, 1.153598, 1.220592, 1.282322, 1.338501,
    1.399094, 1.44926,  1.49738,  1.5455,   1.593619, 1.641739, 1.689859, 1.730376, 1.770893,
    1.81141,  1.851927, 1.892444, 1.928814, 1.965184, 2.001553, 2.037923, 2.074293, 2.106117,
    2.137941, 2.169766, 2.20159,  2.233414, 2.264622, 2.29583,  2.327038, 2.358246, 2.389454,
    2.418676, 2.447898, 2.477119, 2.506341, 2.535563, 2.560954, 2.586346, 2.611737, 2.637129,
    2.66252,  2.688684, 2.714848, 2.741013, 2.767177, 2.793341};

void checkSizes(const PlacementWOrient& pl, const HGraphWDimensions& hg) {
  zovfatal(
      pl.size() >= hg.getNumNodes() && pl.getOrients().size() >= hg.getNumNodes(),
      "Placement of " << pl.size() << " points for a netlist of " << hg.getNumNodes() << " nodes");
}

void checkNet(const HGraphWDimensions& hg, unsigned netIdx) {
  zovfatal(netIdx < hg.getNumEdges(),
           "Net index " << netIdx << " out of range (" << hg.getNumEdges() << " nets)");
}

// Box of the k-th pin of net e relative to its node's lower-left corner under
// orientation o: the pin offset (given for N) turned as calcRealOffset does,
// widened by the half extents (swapped for E, W, FE, FW); a point-like pin
// gives a box of zero size.
struct PinBox {
  double x0, y0, x1, y1;
};

// The cell data a pin needs, gathered before any arithmetic (see forEachPin).
struct CellData {
  double x, y, W, H;
  unsigned char orient;
};

// c ? a : b through the bit patterns, so that no branch is taken on data
// that a branch predictor cannot guess (orientations, pin kinds).
inline double pick(bool c, double a, double b) {
  const std::uint64_t mask = 0 - static_cast<std::uint64_t>(c);
  return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & mask) |
                               (std::bit_cast<std::uint64_t>(b) & ~mask));
}

// The whole-netlist sum runs best without branches (its loads are gathered
// ahead anyway), the net-by-net path best with them (a correctly guessed
// branch lets the processor run on into the next pins): kPick chooses.
template <bool kPick>
inline double sel(bool c, double a, double b) {
  if constexpr (kPick)
    return pick(c, a, b);
  else
    return c ? a : b;
}

// The turn picks its two coordinates from the four candidates
// (x', y, W - x', H - y), x' = W - x when flipped, else x:
// N (x', y), E (y, W - x'), S (W - x', H - y), W (H - y, x'). Selecting by
// index instead of branching keeps the loop free of branches on the
// (unpredictable) orientation of each cell.
template <bool kPick>
inline PinBox pinBox(const PinPoint& pp, const CellData& cell) {
  const unsigned rot = cell.orient & 3u;
  const bool faceUp = (cell.orient & 4u) != 0;
  const double x = pp.x, y = pp.y;
  const double flippedX = cell.W - x;
  const double xp = sel<kPick>(faceUp, x, flippedX);
  const double cand[4] = {xp, y, cell.W - xp, cell.H - y};
  const double rx = cand[rot], ry = cand[(rot + 1) & 3u];
  const bool swap = (rot & 1u) != 0;
  const double hw = pp.halfWidth, hh = pp.halfHeight;
  const double a = sel<kPick>(swap, hh, hw), b = sel<kPick>(swap, hw, hh);
  return {rx - a, ry - b, rx + a, ry + b};
}

// By value, so that they compile to min/max instructions: a branch on
// random coordinates would stall the loads of the following pins.
inline float lowerOf(float a, float b) { return b < a ? b : a; }
inline float higherOf(float a, float b) { return b > a ? b : a; }

// Exactly 0 or below 1e-6 in magnitude (the first implies the second).
inline bool nearZero(double d) { return std::fabs(d) < 1e-6; }

inline CellData cellData(const PlacementWOrient& pl, const HGraphWDimensions& hg, unsigned v) {
  const Point& p = pl.points()[v];
  return {p.x, p.y, hg._nodeWidths[v], hg._nodeHeights[v], pl.getOrients()[v].getByte()};
}

// The point or points of one pin, given its cell: f(x0, y0, x1, y1, two). In
// centre mode the point is the cell centre and `two` is false; in pin mode
// (x0, y0) is the pin's low corner and (x1, y1) its high corner, `two` false
// when the pin box is degenerate by `degenerate` (then x1 = x0, y1 = y0).
template <bool kPick, class Degenerate, class F>
inline void pinCorners(const HGraphWDimensions& hg, const CellData& cell, unsigned pinEntry,
                       bool pinMode, Degenerate degenerate, F& f) {
  if (!pinMode) {
    const bool swap = (cell.orient & 1u) != 0;  // E, W, FE, FW
    const double cx = cell.x + sel<kPick>(swap, cell.H, cell.W) / 2;
    const double cy = cell.y + sel<kPick>(swap, cell.W, cell.H) / 2;
    f(cx, cy, cx, cy, false);
    return;
  }
  const PinBox b = pinBox<kPick>(hg._pinOffsets[pinEntry], cell);
  const bool two = !degenerate(b);
  const double x0 = cell.x + b.x0, y0 = cell.y + b.y0;
  const double x1 = sel<kPick>(two, cell.x + b.x1, x0);
  const double y1 = sel<kPick>(two, cell.y + b.y1, y0);
  f(x0, y0, x1, y1, two);
}

// pinCorners for every pin of net e, in pin order. The cells of a net lie
// anywhere in memory: their data is gathered in chunks by a short loop first,
// so that many loads are under way at once, and only then worked on.
template <class Degenerate, class F>
inline void forEachPin(const PlacementWOrient& pl, const HGraphWDimensions& hg, unsigned e,
                       bool pinMode, Degenerate degenerate, F&& f) {
  const auto nodes = hg.getEdgeByIdx(e).nodes();
  const unsigned deg = static_cast<unsigned>(nodes.size());
  if (deg == 0) return;
  const unsigned* pinIdx = hg._noePinIdx.data() + hg._noeFirst[e];
  constexpr unsigned kChunk = 32;
  CellData cells[kChunk];
  for (unsigned k0 = 0; k0 < deg; k0 += kChunk) {
    const unsigned n = std::min(kChunk, deg - k0);
    for (unsigned i = 0; i < n; ++i) cells[i] = cellData(pl, hg, nodes[k0 + i]->getIndex());
    for (unsigned i = 0; i < n; ++i)
      pinCorners<false>(hg, cells[i], pinIdx[k0 + i], pinMode, degenerate, f);
  }
}

// The same, one call per point.
template <class Degenerate, class F>
inline void forEachPinPoint(const PlacementWOrient& pl, const HGraphWDimensions& hg, unsigned e,
                            bool pinMode, Degenerate degenerate, F&& f) {
  forEachPin(pl, hg, e, pinMode, degenerate,
             [&](double x0, double y0, double x1, double y1, bool two) {
               f(x0, y0);
               if (two) f(x1, y1);
             });
}

const auto kSingleDegenerate = [](const PinBox& b) {
  return nearZero(b.x1 - b.x0) & nearZero(b.y1 - b.y0);  // both, without a branch
};
const auto kTolerantDegenerate = [](const PinBox& b) {
  return equalDouble(b.x0, b.x1) && equalDouble(b.y0, b.y1);
};
const auto kNeverDegenerate = [](const PinBox&) { return false; };

// Single-precision half-perimeter of the points given to it: each point
// rounded to float, extremes compared as floats, subtracted in double.
struct HpwlAcc {
  float xmin = std::numeric_limits<float>::infinity(), xmax = -xmin;
  float ymin = xmin, ymax = -xmin;
  unsigned count = 0;

  // Both corners go into the extremes; for a degenerate pin the second is the
  // first again, so it changes nothing.
  void operator()(double x0, double y0, double x1, double y1, bool two) {
    const float fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0);
    const float fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);
    xmin = lowerOf(xmin, lowerOf(fx0, fx1));
    xmax = higherOf(xmax, higherOf(fx0, fx1));
    ymin = lowerOf(ymin, lowerOf(fy0, fy1));
    ymax = higherOf(ymax, higherOf(fy0, fy1));
    count += 1u + static_cast<unsigned>(two);
  }
  double result() const {
    if (count < 2) return 0.0;
    const double dx = static_cast<double>(xmax) - static_cast<double>(xmin);
    return count == 2 ? dx + (static_cast<double>(ymax) - static_cast<double>(ymin))
                      : (dx + static_cast<double>(ymax)) - static_cast<double>(ymin);
  }
};

// Sum of oneNetHPWL over all nets in index order, with the same values. The
// nets are taken in batches of up to kBatchPins pins: first the node indices
// of the whole batch, then the cell data of all its pins are gathered, so the
// scattered loads of many nets overlap; then each net is measured.
double sumOfNetHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg, bool pinMode,
                    bool netWeighted) {
  constexpr unsigned kBatchPins = 256;
  unsigned idx[kBatchPins];
  CellData cells[kBatchPins];
  const unsigned m = hg.getNumEdges();
  const auto edges = hg.edges();
  double sum = 0.0;
  unsigned e = 0;
  while (e < m) {
    unsigned end = e, pins = 0;
    while (end < m && pins + edges[end]->getDegree() <= kBatchPins)
      pins += edges[end++]->getDegree();
    if (end == e) {  // one net larger than a batch
      sum += oneNetHPWL(pl, hg, e++, pinMode, netWeighted);
      continue;
    }
    unsigned p = 0;
    for (unsigned n = e; n < end; ++n)
      for (const HGFNode* v : edges[n]->nodes()) idx[p++] = v->getIndex();
    for (unsigned i = 0; i < pins; ++i) cells[i] = cellData(pl, hg, idx[i]);
    p = 0;
    for (unsigned n = e; n < end; ++n) {
      const unsigned deg = edges[n]->getDegree();
      HpwlAcc acc;
      if (deg) {
        const unsigned* pinIdx = hg._noePinIdx.data() + hg._noeFirst[n];
        for (unsigned k = 0; k < deg; ++k)
          pinCorners<true>(hg, cells[p + k], pinIdx[k], pinMode, kSingleDegenerate, acc);
      }
      const double len = acc.result();
      sum += netWeighted ? len * edges[n]->getWeight() : len;
      p += deg;
    }
    e = end;
  }
  return sum;
}

// Tie nets of shredded cells carry "temp" in their names.
bool isTieNet(const HGraphWDimensions& hg, unsigned e) {
  if (hg.namesExist()) {
    const std::vector<std::string>& names = hg.getNetNames();
    return e < names.size() && names[e].find("temp") != std::string::npos;
  }
  return hg.getNetNameByIndex(e).find("temp") != std::string::npos;
}

// Length of the Steiner tree of the m points in pts (room for 4m points, and
// tree room for 4u entries) by two trinex runs, as the smaller length.
double trinexLength(trinex::point* pts, std::int64_t m, std::int64_t* tree, bool prepare) {
  if (m < 2) return 0.0;
  if (m == 2) return std::fabs(pts[1].x - pts[0].x) + std::fabs(pts[1].y - pts[0].y);
  if (m == 3) {
    double xmin = pts[0].x, xmax = xmin, ymin = pts[0].y, ymax = ymin;
    for (int i = 1; i < 3; ++i) {
      xmin = std::min(xmin, pts[i].x);
      xmax = std::max(xmax, pts[i].x);
      ymin = std::min(ymin, pts[i].y);
      ymax = std::max(ymax, pts[i].y);
    }
    return (xmax - xmin) + (ymax - ymin);
  }
  std::sort(pts, pts + m, [](const trinex::point& a, const trinex::point& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  const std::int64_t u = std::unique(pts, pts + m,
                                     [](const trinex::point& a, const trinex::point& b) {
                                       return a.x == b.x && a.y == b.y;
                                     }) -
                         pts;
  std::vector<std::int64_t> ownTree;
  if (prepare) {
    ownTree.resize(static_cast<size_t>(4 * u));
    tree = ownTree.data();
    trinex::init_rand(1);
    trinex::stnr1_package_init(4 * u, 0);
  }
  std::int64_t n = u, rounds = 0, phases = 0;
  const double l1 =
      trinex::stnr1(n, 4 * u, pts, tree, rounds, 999999, phases, 999999, 999999, 999999, 0.0, 0);
  std::reverse(pts, pts + u);
  n = u;
  const double l2 =
      trinex::stnr1(n, 4 * u, pts, tree, rounds, 999999, phases, 999999, 999999, 999999, 0.0, 0);
  return std::min(l1, l2);
}

}  // namespace

double netCostFactor(unsigned pins) { return pins <= 50 ? NetCostFactorTable[pins] : 2.793341; }

double oneNetHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg, unsigned netIdx,
                  bool pinMode, bool netWeighted) {
  checkNet(hg, netIdx);
  checkSizes(pl, hg);
  HpwlAcc acc;
  forEachPin(pl, hg, netIdx, pinMode, kSingleDegenerate, acc);
  const double len = acc.result();
  return netWeighted ? len * hg.getEdgeWeight(netIdx) : len;
}

double evalTraditionalHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg, bool pinMode) {
  checkSizes(pl, hg);
  return sumOfNetHPWL(pl, hg, pinMode, false);
}

double evalTraditionalWeightedHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                   bool pinMode) {
  checkSizes(pl, hg);
  return sumOfNetHPWL(pl, hg, pinMode, true);
}

double evalFSFPPinToPinHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg, bool pinMode) {
  checkSizes(pl, hg);
  double sum = 0.0;
  for (unsigned e = 0; e < hg.getNumEdges(); ++e)
    if (!isTieNet(hg, e)) sum += oneNetHPWL(pl, hg, e, pinMode, false);
  return sum;
}

unsigned set_of_b(unsigned node, const std::vector<int>& parent) {
  while (parent[node] != -1) node = static_cast<unsigned>(parent[node]);
  return node;
}

void join_b(unsigned a, unsigned b, std::vector<int>& parent, bool direction) {
  const unsigned ra = set_of_b(a, parent), rb = set_of_b(b, parent);
  if (ra == rb) return;
  if (direction)
    parent[ra] = static_cast<int>(rb);
  else
    parent[rb] = static_cast<int>(ra);
}

double evalFSFPCenterOfGravityHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg, bool) {
  checkSizes(pl, hg);
  const unsigned nNodes = hg.getNumNodes();
  std::vector<int> parent(nNodes, -1);
  // Seeded at its first draw only: a netlist without tie pins uses no seed.
  RandomRawUnsigned rng(UINT_MAX, Verbosity("silent"));
  for (unsigned e = 0; e < hg.getNumEdges(); ++e) {
    if (!isTieNet(hg, e)) continue;
    const auto nodes = hg.getEdgeByIdx(e).nodes();
    if (nodes.empty()) continue;
    const unsigned f = nodes[0]->getIndex();
    for (size_t k = 1; k < nodes.size(); ++k) {
      const unsigned d = nodes[k]->getIndex();
      if (d == f) continue;
      const unsigned r = rng.draw();
      join_b(f, d, parent, (r & 1u) != 0);
    }
  }
  std::map<unsigned, std::vector<Point>> members;
  for (unsigned i = 0; i < nNodes; ++i) members[set_of_b(i, parent)].push_back(pl[i]);
  std::map<unsigned, Point> centre;
  for (const auto& [root, locs] : members) {
    const double n = static_cast<double>(locs.size());
    Point c(0, 0);
    for (const Point& p : locs) c += Point(p.x / n, p.y / n);
    centre[root] = c;
  }
  double sum = 0.0;
  for (unsigned e = 0; e < hg.getNumEdges(); ++e) {
    if (isTieNet(hg, e)) continue;
    const auto nodes = hg.getEdgeByIdx(e).nodes();
    if (nodes.empty()) continue;  // no pins, no length
    BBox b;
    for (const HGFNode* v : nodes) b += centre[set_of_b(v->getIndex(), parent)];
    sum += (b.xMax - b.xMin) + (b.yMax - b.yMin);
  }
  return sum;
}

double evalHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg, bool pinMode,
                bool centerOfGravity, bool pinToPin) {
  if (centerOfGravity) return evalFSFPCenterOfGravityHPWL(pl, hg, pinMode);
  if (pinToPin) return evalFSFPPinToPinHPWL(pl, hg, pinMode);
  return evalTraditionalHPWL(pl, hg, pinMode);
}

double evalWeightedWL(const PlacementWOrient& pl, const HGraphWDimensions& hg, bool pinMode) {
  checkSizes(pl, hg);
  double sum = 0.0;
  for (unsigned e = 0; e < hg.getNumEdges(); ++e)
    sum += oneNetHPWL(pl, hg, e, pinMode, false) * netCostFactor(hg.getEdgeByIdx(e).getDegree());
  return sum;
}

std::pair<double, double> oneNetXYHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                       unsigned netIdx, bool pinMode) {
  checkNet(hg, netIdx);
  checkSizes(pl, hg);
  if (hg.getEdgeByIdx(netIdx).getDegree() == 0) return {0.0, 0.0};
  BBox b;
  forEachPinPoint(pl, hg, netIdx, pinMode, kNeverDegenerate,
                  [&](double x, double y) { b.add(x, y); });
  return {b.xMax - b.xMin, b.yMax - b.yMin};
}

std::pair<double, double> evalXYHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                     bool pinMode) {
  double sx = 0.0, sy = 0.0;
  for (unsigned e = 0; e < hg.getNumEdges(); ++e) {
    const auto [x, y] = oneNetXYHPWL(pl, hg, e, pinMode);
    sx += x;
    sy += y;
  }
  return {sx, sy};
}

double oneNetHPWL_BI1ST(const PlacementWOrient& pl, const HGraphWDimensions& hg, unsigned netIdx,
                        bool pinMode) {
  checkNet(hg, netIdx);
  checkSizes(pl, hg);
  static thread_local std::vector<Point> pts;
  pts.clear();
  forEachPinPoint(pl, hg, netIdx, pinMode, kTolerantDegenerate,
                  [&](double x, double y) { pts.emplace_back(x, y); });
  std::sort(pts.begin(), pts.end(),
            [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  const size_t m = pts.size();
  if (m < 2) return 0.0;
  if (m == 2) return std::fabs(pts[1].x - pts[0].x) + std::fabs(pts[1].y - pts[0].y);
  if (m == 3) {
    double xmin = pts[0].x, xmax = xmin, ymin = pts[0].y, ymax = ymin;
    for (const Point& p : pts) {
      xmin = std::min(xmin, p.x);
      xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, p.y);
      ymax = std::max(ymax, p.y);
    }
    return (xmax - xmin) + (ymax - ymin);
  }
  if (m <= 50) return BatchedI1Steiner(pts).getSteinerLength();
  BBox b;
  for (const Point& p : pts) b += p;
  return (b.xMax - b.xMin) + (b.yMax - b.yMin);
}

double evalHPWL_BI1ST(const PlacementWOrient& pl, const HGraphWDimensions& hg, bool pinMode) {
  checkSizes(pl, hg);
  double sum = 0.0;
  for (unsigned e = 0; e < hg.getNumEdges(); ++e) sum += oneNetHPWL_BI1ST(pl, hg, e, pinMode);
  return sum;
}

namespace {
// Collects the trinex points of a net into pts; returns their number.
std::int64_t collectTrinexPoints(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                 unsigned netIdx, bool pinMode, trinex::point* pts) {
  std::int64_t m = 0;
  forEachPinPoint(pl, hg, netIdx, pinMode, kTolerantDegenerate, [&](double x, double y) {
    pts[m++] = trinex::point{x, y};
  });
  return m;
}
}  // namespace

double oneNetHPWL_Trinex(const PlacementWOrient& pl, const HGraphWDimensions& hg, unsigned netIdx,
                         bool pinMode) {
  checkNet(hg, netIdx);
  checkSizes(pl, hg);
  const size_t deg = hg.getEdgeByIdx(netIdx).getDegree();
  std::vector<trinex::point> pts(8 * deg);
  const std::int64_t m = collectTrinexPoints(pl, hg, netIdx, pinMode, pts.data());
  return trinexLength(pts.data(), m, nullptr, true);
}

double oneNetHPWL_Trinex(const PlacementWOrient& pl, const HGraphWDimensions& hg, unsigned netIdx,
                         bool pinMode, trinex::point* pts, std::int64_t* tree) {
  checkNet(hg, netIdx);
  checkSizes(pl, hg);
  const std::int64_t m = collectTrinexPoints(pl, hg, netIdx, pinMode, pts);
  return trinexLength(pts, m, tree, false);
}

double evalHPWL_Trinex(const PlacementWOrient& pl, const HGraphWDimensions& hg, bool pinMode) {
  checkSizes(pl, hg);
  unsigned maxDeg = 0;
  for (unsigned e = 0; e < hg.getNumEdges(); ++e)
    maxDeg = std::max(maxDeg, hg.getEdgeByIdx(e).getDegree());
  if (maxDeg == 0) return 0.0;
  const std::int64_t cap = 8 * static_cast<std::int64_t>(maxDeg);
  trinex::init_rand(1);
  trinex::stnr1_package_init(cap, 0);
  std::vector<trinex::point> pts(static_cast<size_t>(cap));
  std::vector<std::int64_t> tree(static_cast<size_t>(cap));
  double sum = 0.0;
  for (unsigned e = 0; e < hg.getNumEdges(); ++e)
    sum += oneNetHPWL_Trinex(pl, hg, e, pinMode, pts.data(), tree.data());
  trinex::stnr1_package_done();
  return sum;
}

double evalNetsHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                    const std::vector<unsigned>& nets, bool pinMode) {
  double sum = 0.0;
  for (unsigned e : nets) sum += oneNetHPWL(pl, hg, e, pinMode, false);
  return sum;
}

double calcInstHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                    const std::vector<unsigned>& nodes) {
  checkSizes(pl, hg);
  BitBoard seen(hg.getNumEdges());
  double sum = 0.0;
  for (unsigned v : nodes) {
    zovfatal(v < hg.getNumNodes(), "Node index " << v << " out of range");
    for (const HGFEdge* e : hg.getNodeByIdx(v).edges()) {
      if (seen.isBitSet(e->getIndex())) continue;
      seen.setBit(e->getIndex());
      sum += oneNetHPWL(pl, hg, e->getIndex(), true, false);
    }
  }
  return sum;
}

Point calcMeanLoc(const PlacementWOrient& pl, const HGraphWDimensions& hg, unsigned node,
                  bool pinMode) {
  checkSizes(pl, hg);
  zovfatal(node < hg.getNumNodes(), "Node index " << node << " out of range");
  BitBoard seen(hg.getNumEdges());
  Point sum(0, 0);
  unsigned count = 0;
  for (const HGFEdge* e : hg.getNodeByIdx(node).edges()) {
    const unsigned ei = e->getIndex();
    if (seen.isBitSet(ei)) continue;
    seen.setBit(ei);
    const auto nodes = e->nodes();
    for (unsigned k = 0; k < nodes.size(); ++k) {
      const unsigned u = nodes[k]->getIndex();
      if (u == node) continue;
      Point p = pl[u];
      if (pinMode) {
        const PinPoint& pp = hg._pinOffsets[hg._noePinIdx[hg._noeFirst[ei] + k]];
        Point off(pp.x, pp.y);
        hg.calcRealOffset(u, off, pl.getOrient(u));
        p += off;
      }
      sum += p;
      ++count;
    }
  }
  if (count == 0) return pl[node];
  return sum / static_cast<double>(count);
}

}  // namespace pinPlEval
