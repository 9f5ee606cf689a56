#include "Placement/pinPlEval.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The turn picks its two coordinates from the four candidates
// (x', y, W - x', H - y), x' = W - x when flipped, else x:
// N (x', y), E (y, W - x'), S (W - x', H - y), W (H - y, x').
inline PinBox pinBox(const PinPoint& pp, const CellData& cell) {
  const unsigned rot = cell.orient & 3u;
  const bool faceUp = (cell.orient & 4u) != 0;
  const double x = pp.x, y = pp.y;
  const double xp = faceUp ? x : cell.W - x;
  const double cand[4] = {xp, y, cell.W - xp, cell.H - y};
  const double rx = cand[rot], ry = cand[(rot + 1) & 3u];
  const bool swap = (rot & 1u) != 0;
  const double hw = pp.halfWidth, hh = pp.halfHeight;
  const double a = swap ? hh : hw, b = swap ? hw : hh;
  return {rx - a, ry - b, rx + a, ry + b};
}

inline CellData cellData(const PlacementWOrient& pl, const HGraphWDimensions& hg, unsigned v) {
  const Point& p = pl.points()[v];
  return {p.x, p.y, hg._nodeWidths[v], hg._nodeHeights[v], pl.getOrients()[v].getByte()};
}

// The point or points of one pin, given its cell: f(x0, y0, x1, y1, two). In
// centre mode the point is the cell centre and `two` is false; in pin mode
// (x0, y0) is the pin's low corner and (x1, y1) its high corner, `two` false
// when the pin box is degenerate by `degenerate` (then x1 = x0, y1 = y0).
template <class Degenerate, class F>
inline void pinCorners(const HGraphWDimensions& hg, const CellData& cell, unsigned pinEntry,
                       bool pinMode, Degenerate degenerate, F& f) {
  if (!pinMode) {
    const bool swap = (cell.orient & 1u) != 0;  // E, W, FE, FW
    const double cx = cell.x + (swap ? cell.H : cell.W) / 2;
    const double cy = cell.y + (swap ? cell.W : cell.H) / 2;
    f(cx, cy, cx, cy, false);
    return;
  }
  const PinBox b = pinBox(hg._pinOffsets[pinEntry], cell);
  const bool two = !degenerate(b);
  const double x0 = cell.x + b.x0, y0 = cell.y + b.y0;
  const double x1 = two ? cell.x + b.x1 : x0;
  const double y1 = two ? cell.y + b.y1 : y0;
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
      pinCorners(hg, cells[i], pinIdx[k0 + i], pinMode, degenerate, f);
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

const auto kTolerantDegenerate = [](const PinBox& b) {
  return equalDouble(b.x0, b.x1) && equalDouble(b.y0, b.y1);
};
const auto kNeverDegenerate = [](const PinBox&) { return false; };

// ---------------------------------------------------------------------------
// Single-precision half-perimeter (oneNetHPWL and the whole-netlist sums).
//
// Each pin coordinate is worked out in double exactly as pinBox and
// pinCorners do, then rounded to float; the extremes are compared as floats
// and subtracted in double. The two axes go side by side in one vector.
//
// Per axis, the turned coordinate is one of p, K - p and K - (K - p), where p
// is the pin offset on the axis the turn brings there and K the cell's width
// or height. All three are r = Ko - (Ki - s p), with the same roundings:
//   p:           Ko = -0, Ki = -0, s = +1   (-0 - (-0 - p) = p, zeros too)
//   K - p:       Ko = K,  Ki = -0, s = -1   (-0 - (-p) = p)
//   K - (K - p): Ko = K,  Ki = K,  s = +1
// The cell's frame holds its corner and Ko; the orientation's row holds the
// axis swap, s and the choice of Ki. So a pin costs no branch on the
// orientation and no load from the netlist's node objects.

typedef double V2d __attribute__((vector_size(16)));
typedef float V4f __attribute__((vector_size(16)));
typedef std::int64_t V2i __attribute__((vector_size(16)));

constexpr std::int64_t kSignBit = std::numeric_limits<std::int64_t>::min();

// The two floats at `two` widened, exchanged when turn is 32 (turn 0 or 32).
inline V2d floatPair(const float* two, unsigned turn) {
  std::uint64_t bits;
  std::memcpy(&bits, two, sizeof bits);
  bits = std::rotr(bits, static_cast<int>(turn));
#ifdef __SSE2__
  return reinterpret_cast<V2d>(
      _mm_cvtps_pd(_mm_castsi128_ps(_mm_cvtsi64_si128(static_cast<long long>(bits)))));
#else
  float f[2];
  std::memcpy(f, &bits, sizeof f);
  return V2d{f[0], f[1]};
#endif
}
inline V4f narrowed(V2d d) {  // (d0, d1) rounded to float in lanes 0, 1
#ifdef __SSE2__
  return reinterpret_cast<V4f>(_mm_cvtpd_ps(reinterpret_cast<__m128d>(d)));
#else
  return V4f{static_cast<float>(d[0]), static_cast<float>(d[1]), 0.0f, 0.0f};
#endif
}
// Whether both lanes of a comparison hold.
inline bool bothLanes(V2i c) {
#ifdef __SSE2__
  return _mm_movemask_pd(reinterpret_cast<__m128d>(c)) == 3;
#else
  return c[0] && c[1];
#endif
}
// lowerOf / higherOf lane by lane: b < a ? b : a, b > a ? b : a.
inline V4f lowerOf(V4f a, V4f b) { return b < a ? b : a; }
inline V4f higherOf(V4f a, V4f b) { return b > a ? b : a; }

// Where the pins of one cell land: its lower-left corner and Ko.
struct alignas(32) PinFrame {
  V2d corner;
  V2d ko;
};

// An orientation's part: rot | faceUp << 2 -> which of (-0, W, H) is Ko on
// each axis, and whether the axis has s = -1 or Ki = Ko.
struct OrientForm {
  unsigned char kx, ky;
  bool negX, negY, nestX, nestY;
};
constexpr OrientForm kOrientForms[8] = {
    {1, 0, true, false, false, false},   // FN: (W - x, y)
    {0, 1, false, false, false, true},   // FE: (y, W - (W - x))
    {1, 2, false, true, true, false},    // FS: (W - (W - x), H - y)
    {2, 1, true, true, false, false},    // FW: (H - y, W - x)
    {0, 0, false, false, false, false},  // N:  (x, y)
    {0, 1, false, true, false, false},   // E:  (y, W - x)
    {1, 2, true, true, false, false},    // S:  (W - x, H - y)
    {2, 0, true, false, false, false},   // W:  (H - y, x)
};

struct alignas(64) OrientRow {
  V2i sign;     // s = -1 lanes
  V2i nestAnd;  // Ki = (Ko & nestAnd) | nestOr
  V2i nestOr;
  unsigned turn;  // 32 to exchange x with y and halfWidth with halfHeight, else 0
};

struct OrientRows {
  OrientRow row[8];
  OrientRows() {
    for (unsigned o = 0; o < 8; ++o) {
      const OrientForm& f = kOrientForms[o];
      row[o].sign = V2i{f.negX ? kSignBit : 0, f.negY ? kSignBit : 0};
      row[o].nestAnd = V2i{f.nestX ? -1 : 0, f.nestY ? -1 : 0};
      row[o].nestOr = V2i{f.nestX ? 0 : kSignBit, f.nestY ? 0 : kSignBit};
      row[o].turn = (o & 1u) ? 32u : 0u;
    }
  }
};
const OrientRows kRows;

inline unsigned orientOf(const Orient& o) { return o.getByte() & 7u; }

inline PinFrame pinFrame(const Point& p, double w, double h, unsigned orient) {
  const OrientForm& f = kOrientForms[orient];
  const double k[3] = {-0.0, w, h};
  return {V2d{p.x, p.y}, V2d{k[f.kx], k[f.ky]}};
}

// The cell centre as pinCorners has it, rounded to float.
inline V4f centreOf(const Point& p, double w, double h, unsigned orient) {
  const bool swap = (orient & 1u) != 0;
  return narrowed(V2d{p.x + (swap ? h : w) / 2, p.y + (swap ? w : h) / 2});
}

static_assert(sizeof(PinPoint) == 4 * sizeof(float) && offsetof(PinPoint, x) == 0 &&
              offsetof(PinPoint, y) == sizeof(float) &&
              offsetof(PinPoint, halfWidth) == 2 * sizeof(float) &&
              offsetof(PinPoint, halfHeight) == 3 * sizeof(float));

// Float extremes of a net's points (x in lane 0, y in lane 1) and their number.
struct HpwlAcc {
  V4f lo = V4f{kInf, kInf, kInf, kInf};
  V4f hi = -lo;
  unsigned count = 0;
  static constexpr float kInf = std::numeric_limits<float>::infinity();

  void addPoint(V4f f) {
    lo = lowerOf(lo, f);
    hi = higherOf(hi, f);
    ++count;
  }
  // One pin in pin mode. A pin of zero half extents gives one point (its box
  // is degenerate for any cell); any other gives its two corners unless the
  // box is degenerate (both sides below 1e-6).
  void addPin(const PinPoint& pp, const PinFrame& fr, const OrientRow& row) {
    const V2d p = floatPair(&pp.x, row.turn);
    const V2d sp = reinterpret_cast<V2d>(reinterpret_cast<V2i>(p) ^ row.sign);
    const V2d ki = reinterpret_cast<V2d>((reinterpret_cast<V2i>(fr.ko) & row.nestAnd) | row.nestOr);
    const V2d r = fr.ko - (ki - sp);
    std::uint64_t half;
    std::memcpy(&half, &pp.halfWidth, sizeof half);
    // Zero half extents: the box is (r, r + 0), degenerate unless r is
    // infinite or NaN (then its sides are NaN).
    if (half == 0 && bothLanes((r - r) == V2d{0.0, 0.0})) {
      addPoint(narrowed(fr.corner + r));
      return;
    }
    const V2d a = floatPair(&pp.halfWidth, row.turn);
    const V2d b0 = r - a, b1 = r + a;
    const V2d side =
        reinterpret_cast<V2d>(reinterpret_cast<V2i>(b1 - b0) & ~V2i{kSignBit, kSignBit});
    const V4f f0 = narrowed(fr.corner + b0);
    if (bothLanes(side < V2d{1e-6, 1e-6})) {
      addPoint(f0);
      return;
    }
    const V4f f1 = narrowed(fr.corner + b1);
    lo = lowerOf(lo, lowerOf(f0, f1));
    hi = higherOf(hi, higherOf(f0, f1));
    count += 2;
  }
  double result() const {
    if (count < 2) return 0.0;
    const double xmin = lo[0], ymin = lo[1], xmax = hi[0], ymax = hi[1];
    const double dx = xmax - xmin;
    return count == 2 ? dx + (ymax - ymin) : (dx + ymax) - ymin;
  }
};

// The node indices of pins: a node's index is read from its object, unless
// the node objects lie at equal steps in index order (as the graph makes
// them), when it is the pin's address offset and the scattered node objects
// need not be loaded at all.
class NodeIndexer {
 public:
  explicit NodeIndexer(const HGraphFixed& hg) {
    const auto nodes = hg.nodes();
    if (nodes.empty()) return;
    _base = reinterpret_cast<std::uintptr_t>(nodes[0]);
    std::uintptr_t at = _base;
    for (const HGFNode* v : nodes) {
      if (reinterpret_cast<std::uintptr_t>(v) != at) return;
      at += sizeof(HGFNode);
    }
    _byAddress = true;
  }
  unsigned operator()(const HGFNode* v) const {
    if (!_byAddress) return v->getIndex();
    // An exact division: shift out the power of two, multiply by the
    // inverse of the odd part.
    return static_cast<unsigned>(((reinterpret_cast<std::uintptr_t>(v) - _base) >> kShift) *
                                 kOddInverse);
  }

 private:
  static constexpr unsigned kShift = std::countr_zero(sizeof(HGFNode));
  static constexpr std::uintptr_t kOddInverse = [] {
    const std::uintptr_t odd = sizeof(HGFNode) >> kShift;
    std::uintptr_t inv = odd;  // Newton's iteration, each step doubles the correct bits
    for (int i = 0; i < 6; ++i) inv *= 2 - odd * inv;
    return inv;
  }();
  static_assert((sizeof(HGFNode) >> kShift) * kOddInverse == 1);
  std::uintptr_t _base = 0;
  bool _byAddress = false;
};

// Per-cell tables of one whole-netlist evaluation, kept per thread between
// evaluations so that an evaluation allocates nothing once they are large
// enough.
struct EvalTables {
  std::vector<PinFrame> frames;
  std::vector<V4f> centres;
};
EvalTables& evalTables() {
  static thread_local EvalTables t;
  return t;
}

// What each net's length is multiplied by in a sum.
enum class NetScale { kNone, kWeight, kDegreeFactor };

inline double scaled(double len, const HGFEdge& edge, NetScale scale) {
  switch (scale) {
    case NetScale::kWeight:
      return len * edge.getWeight();
    case NetScale::kDegreeFactor:
      return len * netCostFactor(edge.getDegree());
    default:
      return len;
  }
}

// Sum over all nets in index order of len, scaled, len the value oneNetHPWL
// gives. The cells' frames (or centres) are made once, in index order; then
// the nets are taken in batches of up to kBatch pins: first the node indices
// of a batch are found and their data fetched ahead, then each net is
// measured.
template <bool kPinMode>
double sumOfNetHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg, NetScale scale) {
  const unsigned n = hg.getNumNodes(), m = hg.getNumEdges();
  const Point* pts = pl.points().data();
  const Orient* orients = pl.getOrients().data();
  const double* widths = hg._nodeWidths.data();
  const double* heights = hg._nodeHeights.data();
  EvalTables& tables = evalTables();
  if constexpr (kPinMode) {
    if (tables.frames.size() < n) tables.frames.resize(n);
    PinFrame* fr = tables.frames.data();
    for (unsigned i = 0; i < n; ++i)
      fr[i] = pinFrame(pts[i], widths[i], heights[i], orientOf(orients[i]));
  } else {
    if (tables.centres.size() < n) tables.centres.resize(n);
    V4f* c = tables.centres.data();
    for (unsigned i = 0; i < n; ++i)
      c[i] = centreOf(pts[i], widths[i], heights[i], orientOf(orients[i]));
  }
  const PinFrame* frames = tables.frames.data();
  const V4f* centres = tables.centres.data();
  const NodeIndexer indexOf(hg);
  const auto edges = hg.edges();
  const PinPoint* offsets = hg._pinOffsets.data();
  const unsigned* pinIdx = kPinMode ? hg._noePinIdx.data() : nullptr;
  const unsigned* noeFirst = kPinMode ? hg._noeFirst.data() : nullptr;

  // Nets [first, end) of at most kBatch pins in all, with their pins' node
  // indices; or one larger net alone (end = first + 1, no indices yet).
  constexpr unsigned kBatch = 128;
  struct Batch {
    unsigned first = 0, end = 0;
    bool large = false;
    unsigned idx[kBatch];
  };
  // Node indices of `count` pins of net e from its k0-th on, into idx; their
  // data on the way.
  auto fetch = [&](unsigned e, unsigned k0, unsigned count, unsigned* idx) {
    HGFNode* const* nodes = edges[e]->nodes().data() + k0;
    for (unsigned k = 0; k < count; ++k) {
      const unsigned v = indexOf(nodes[k]);
      idx[k] = v;
      if constexpr (kPinMode) {
        __builtin_prefetch(frames + v);
        __builtin_prefetch(orients + v);
      } else {
        __builtin_prefetch(centres + v);
      }
    }
  };
  // Adds those pins to acc.
  auto measure = [&](HpwlAcc& acc, unsigned e, unsigned k0, unsigned count, const unsigned* idx) {
    if constexpr (kPinMode) {
      if (count == 0) return;
      const unsigned* slots = pinIdx + noeFirst[e] + k0;
      for (unsigned k = 0; k < count; ++k) {
        const unsigned v = idx[k];
        acc.addPin(offsets[slots[k]], frames[v], kRows.row[orientOf(orients[v])]);
      }
    } else {
      for (unsigned k = 0; k < count; ++k) acc.addPoint(centres[idx[k]]);
    }
  };
  auto form = [&](Batch& b, unsigned first) {
    b.first = first;
    unsigned end = first, pins = 0;
    while (end < m && pins + edges[end]->getDegree() <= kBatch) {
      if (end + 32 < m) __builtin_prefetch(edges[end + 32]);  // the net objects ahead
      pins += edges[end++]->getDegree();
    }
    b.large = end == first;
    if (b.large) {
      b.end = first + 1;
      return;
    }
    b.end = end;
    unsigned at = 0;
    for (unsigned j = first; j < end; ++j) {
      fetch(j, 0, edges[j]->getDegree(), b.idx + at);
      at += edges[j]->getDegree();
    }
  };

  // Each batch is formed while the one before it is measured, so that its
  // loads have that time to arrive.
  double sum = 0.0;
  Batch ring[2];
  unsigned cur = 0;
  if (m) form(ring[0], 0);
  for (unsigned e = 0; e < m; e = ring[cur].first) {
    Batch& b = ring[cur];
    cur ^= 1;
    if (b.end < m)
      form(ring[cur], b.end);
    else
      ring[cur].first = m;
    if (b.large) {
      const unsigned deg = edges[e]->getDegree();
      HpwlAcc acc;
      for (unsigned k0 = 0; k0 < deg; k0 += kBatch) {
        const unsigned count = std::min(kBatch, deg - k0);
        fetch(e, k0, count, b.idx);
        measure(acc, e, k0, count, b.idx);
      }
      sum += scaled(acc.result(), *edges[e], scale);
      continue;
    }
    unsigned at = 0;
    for (unsigned j = b.first; j < b.end; ++j) {
      const unsigned deg = edges[j]->getDegree();
      HpwlAcc acc;
      measure(acc, j, 0, deg, b.idx + at);
      sum += scaled(acc.result(), *edges[j], scale);
      at += deg;
    }
  }
  return sum;
}

double sumOfNetHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg, bool pinMode,
                    NetScale scale) {
  checkSizes(pl, hg);
  return pinMode ? sumOfNetHPWL<true>(pl, hg, scale) : sumOfNetHPWL<false>(pl, hg, scale);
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
  const HGFEdge& edge = hg.getEdgeByIdx(netIdx);
  const auto nodes = edge.nodes();
  const unsigned deg = static_cast<unsigned>(nodes.size());
  const Point* pts = pl.points().data();
  const Orient* orients = pl.getOrients().data();
  const double* widths = hg._nodeWidths.data();
  const double* heights = hg._nodeHeights.data();
  HpwlAcc acc;
  if (pinMode) {
    const PinPoint* offsets = hg._pinOffsets.data();
    const unsigned* slots = deg ? hg._noePinIdx.data() + hg._noeFirst[netIdx] : nullptr;
    for (unsigned k = 0; k < deg; ++k) {
      const unsigned v = nodes[k]->getIndex(), o = orientOf(orients[v]);
      acc.addPin(offsets[slots[k]], pinFrame(pts[v], widths[v], heights[v], o), kRows.row[o]);
    }
  } else {
    for (const HGFNode* node : nodes) {
      const unsigned v = node->getIndex();
      acc.addPoint(centreOf(pts[v], widths[v], heights[v], orientOf(orients[v])));
    }
  }
  const double len = acc.result();
  return netWeighted ? len * edge.getWeight() : len;
}

double evalTraditionalHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg, bool pinMode) {
  return sumOfNetHPWL(pl, hg, pinMode, NetScale::kNone);
}

double evalTraditionalWeightedHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                   bool pinMode) {
  return sumOfNetHPWL(pl, hg, pinMode, NetScale::kWeight);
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
  return sumOfNetHPWL(pl, hg, pinMode, NetScale::kDegreeFactor);
}

std::pair<double, double> oneNetXYHPWL(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                       unsigned netIdx, bool pinMode) {
  checkNet(hg, netIdx);
  checkSizes(pl, hg);
  if (hg.getEdgeByIdx(netIdx).getDegree() == 0) return {0.0, 0.0};
  // Exact extremes: a tolerant box would drop pin spans below a millionth of
  // the coordinates, which far from 0 are whole sites.
  double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
  forEachPinPoint(pl, hg, netIdx, pinMode, kNeverDegenerate, [&](double x, double y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  });
  return {x1 - x0, y1 - y0};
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
  // The buffers come first: a package that runs out of memory releases
  // itself, so nothing stays held.
  std::vector<trinex::point> pts(static_cast<size_t>(cap));
  std::vector<std::int64_t> tree(static_cast<size_t>(cap));
  trinex::init_rand(1);
  trinex::stnr1_package_init(cap, 0);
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
