// Reshaping a placement as a whole (new whitespace and aspect ratio of the
// core, then an angular warp after a reference placement of the terminals),
// pin assignment around cell outlines, and box-to-box transforms.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HGraph/hgTextInput.h"
#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "RBPlace/transform.h"
#include "ZovCommon/r250.h"
#include "ZovCommon/zovassert.h"

// ---------------------------------------------------------------- transforms

Placement& Transform::operator()(Placement& pl) const {
  // Each node goes through the virtual-style hook apply on its own, so a transform must not depend
  // on the order of the nodes.
  for (unsigned i = 0; i < pl.size(); ++i) apply(pl[i]);
  return pl;
}

// Only two opposite corners are mapped and they are not sorted again afterwards, so the box stays
// well formed just under transforms that keep the axes parallel and the order of coordinates.
BBox& Transform::operator()(BBox& box) const {
  Point lo(box.xMin, box.yMin), hi(box.xMax, box.yMax);
  apply(lo);
  apply(hi);
  box.xMin = lo.x;
  box.yMin = lo.y;
  box.xMax = hi.x;
  box.yMax = hi.y;
  return box;
}

// Offsets are taken from the lower-left corners and scaled per axis. Mapping x from [0, 10] to [5,
// 25] gives scale 2, so x = 3 becomes 11. Only the source needs a positive size, since it is the
// divisor; a flat target collapses points onto a line.
BBoxToBBox::BBoxToBBox(const BBox& from, const BBox& to)
    : _fromOrigin(from.xMin, from.yMin), _toOrigin(to.xMin, to.yMin) {
  const double w = from.xMax - from.xMin, h = from.yMax - from.yMin;
  zovfatal(w > 0 && h > 0,
           "BBoxToBBox: the source box " << from << " has no positive width and height");
  _scale = Point((to.xMax - to.xMin) / w, (to.yMax - to.yMin) / h);
}

Point& BBoxToBBox::apply(Point& p) const {
  p.x = (p.x - _fromOrigin.x) * _scale.x + _toOrigin.x;
  p.y = (p.y - _fromOrigin.y) * _scale.y + _toOrigin.y;
  return p;
}

// ------------------------------------------------------------------ helpers

// Orders (index, value) pairs by value.
struct pair_less_mag {
  // Indices are ignored, so equal values compare as equivalent; the callers use stable_sort to
  // keep such pairs in index order.
  bool operator()(const std::pair<unsigned, double>& a,
                  const std::pair<unsigned, double>& b) const {
    return a.second < b.second;
  }
};

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717958;
constexpr double kHalfPi = 1.570796326794895;
// Longest orientation word of a reference placement (names have any length).
constexpr std::size_t kMaxRefOrient = 9;

// Unplaced nodes carry DBL_MAX, which lies above this limit. Only x is tested, and a NaN there
// also counts as unplaced.
bool isPlaced(const Point& p) { return p.x <= 1e308; }

// An inverted box, or one whose sides agree within the tolerance of equalDouble, has area zero
// instead of a negative or tiny value.
double tolerantArea(double x0, double y0, double x1, double y1) {
  if (x0 > x1 || y0 > y1) return 0.0;
  if (equalDouble(x0, x1) || equalDouble(y0, y1)) return 0.0;
  return (x1 - x0) * (y1 - y0);
}

// The reference placement of the warp: one point per node.
std::vector<Point> readReferencePlacement(const char* fileName, const HGraphWDimensions& hg) {
  HGTextInput in;
  zovfatal(in.open(fileName), " Could not open " << fileName);
  std::cout << " Reading " << fileName << " ... " << std::endl;
  // Nodes the file does not list keep DBL_MAX as their reference point.
  std::vector<Point> ref(hg.getNumNodes(), Point(DBL_MAX, DBL_MAX));
  in.needHeader("pl");
  in.eatHash();
  for (;;) {
    in.eatHash();
    if (in.atEnd()) break;
    const std::string_view name = in.word();
    const unsigned idx = hg.findNodeIndex(name);
    zovfatal(idx != UINT_MAX, "Unknown node '" << name << "' in reference placement" << in.where());
    double x = 0, y = 0;
    const std::string_view xs = in.wordOnLine();
    const std::string_view ys = in.wordOnLine();
    zovfatal(HGTextInput::parseDouble(xs, x) && HGTextInput::parseDouble(ys, y),
             "Coordinates expected after '" << name << "'" << in.where());
    // When a node is listed twice, the later line wins.
    ref[idx] = Point(x, y);
    in.skipBlanks();
    if (in.peek() == ':' || in.peek() == '/') {
      in.get();
      const std::string_view o = in.wordOnLine();  // read, not used
      zovfatal(o.size() <= kMaxRefOrient,
               "Orientation longer than " << kMaxRefOrient << " characters" << in.where());
    }
    in.skipToEol();
  }
  return ref;
}

}  // namespace

// ------------------------------------------------------------ reshaping

void RBPlacement::reshapePlacement(double aspectRatio, double whitespacePercent,
                                   const char* fileName) {
  // The value -1 means "leave as it is" for either argument. With both at -1 the file is not even
  // opened.
  if (aspectRatio == -1 && whitespacePercent == -1) return;
  zovfatal(whitespacePercent == -1 || (whitespacePercent >= 0 && whitespacePercent < 100),
           "reshapePlacement: whitespace must be at least 0 and below 100 per cent, got "
               << whitespacePercent);
  zovfatal(aspectRatio == -1 || (aspectRatio > 0 && std::isfinite(aspectRatio)),
           "reshapePlacement: aspect ratio must be positive, got " << aspectRatio);
  const BBox core = getBBox(false);
  const double x0 = core.xMin, y0 = core.yMin, x1 = core.xMax, y1 = core.yMax;
  const double w = x1 - x0, h = y1 - y0;
  zovfatal(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h),
           "reshapePlacement needs a core of positive width and height, the core is " << core);

  // X and Y are the new upper-right corner; the lower-left corner stays fixed through both
  // resizing steps.
  double X = x1, Y = y1;
  if (whitespacePercent != -1) {
    const double sites = getSitesArea();
    const double cells = _hgWDims->getNodesArea();
    zovfatal(sites > 0, "reshapePlacement: the rows hold no sites");
    // Site area needed so that the cells leave the requested share free: cells of 30 at 25 per
    // cent need 30 / 0.75 = 40.
    const double T = cells / (1 - whitespacePercent * 0.01);
    // The core area grows in the ratio of needed to present site area, with its shape kept. A 20 x
    // 10 core with 160 of sites and T = 40 gets area 200 * 40 / 160 = 50, hence W1 = sqrt(50 * 2)
    // = 10 and H1 = 5.
    const double W1 = std::sqrt(tolerantArea(x0, y0, x1, y1) * T / sites * (w / h));
    const double H1 = W1 / (w / h);
    X = x0 + W1;
    Y = y0 + H1;
  }
  if (aspectRatio != -1) {
    // The area reached so far is kept and only its shape changes: 50 at ratio 0.5 gives W2 = 5 and
    // H2 = 10.
    const double A = tolerantArea(x0, y0, X, Y);
    const double W2 = std::sqrt(A * aspectRatio);
    const double H2 = W2 / aspectRatio;
    X = x0 + W2;
    Y = y0 + H2;
  }
  // Positions are scaled about the fixed corner, terminals included, while node sizes stay the
  // same. Unplaced nodes are skipped because scaling could bring their marker below the limit of
  // isPlaced.
  for (unsigned i = 0; i < _placement.size(); ++i) {
    Point& p = _placement[i];
    if (!isPlaced(p)) continue;
    p.x = x0 + (p.x - x0) * (X - x0) / w;
    p.y = y0 + (p.y - y0) * (Y - y0) / h;
  }
  // The warp needs both a file and a requested aspect ratio; a whitespace change alone stops here.
  if (fileName == nullptr || aspectRatio == -1) return;

  // Angular warp: every node keeps its relative distance from the centre to
  // the outline and moves to the angle interpolated between the terminals'
  // reference angles.
  const std::vector<Point> ref = readReferencePlacement(fileName, *_hgWDims);
  const unsigned T = _hgWDims->getNumTerminals();
  if (T == 0) {
    zovwarn(false, "reshapePlacement: no terminals to warp by; placement only resized");
    return;
  }
  const double cx = (x0 + X) / 2, cy = (y0 + Y) / 2, W = X - x0, H = Y - y0;
  std::vector<std::pair<unsigned, double>> a(T);
  std::vector<double> b(T);
  for (unsigned t = 0; t < T; ++t) {
    // Terminals are the first T nodes. Their angles are taken after the resizing and about the new
    // centre. Sorting reorders a but not b, so b must be reached through the terminal index kept
    // in a.
    a[t] = {t, std::atan2(_placement[t].y - cy, _placement[t].x - cx)};
    b[t] = std::atan2(ref[t].y - cy, ref[t].x - cx);
  }
  std::stable_sort(a.begin(), a.end(), pair_less_mag());

  // The angles of the four corners divide the circle into the sectors that D tells apart.
  const double thBR = std::atan2(y0 - cy, X - cx), thTR = std::atan2(Y - cy, X - cx);
  const double thTL = std::atan2(Y - cy, x0 - cx), thBL = std::atan2(y0 - cy, x0 - cx);
  // Distance from the centre to the outline in direction phi. For W = 4 and H = 2 it is 2 at angle
  // 0 and 1 at a right angle. The left side straddles the jump from pi to -pi, hence its test with
  // "or"; what remains is the bottom side.
  auto D = [&](double phi) {
    if (thBR <= phi && phi <= thTR) return (W / 2) / std::cos(phi);
    if (thTR <= phi && phi <= thTL) return (H / 2) / std::cos(kHalfPi - phi);
    if (phi >= thTL || phi <= thBL) return (W / 2) / std::cos(kPi - phi);
    return (H / 2) / std::cos(phi + kHalfPi);
  };

  for (unsigned i = 0; i < _placement.size(); ++i) {
    Point& p = _placement[i];
    // A node exactly at the centre has no direction and would divide nothing useful, so it stays
    // put.
    if (!isPlaced(p) || (p.x == cx && p.y == cy)) continue;
    const double dx = p.x - cx, dy = p.y - cy;
    const double theta = std::atan2(dy, dx), R = std::sqrt(dx * dx + dy * dy);
    // The default bracket runs from the last terminal to the first. It holds for angles outside
    // the sorted range, where the search below finds nothing.
    unsigned lo = T - 1, up = 0;
    for (unsigned k = 1; k < T; ++k)
      if (a[k - 1].second <= theta && theta <= a[k].second) {
        lo = k - 1;
        up = k;
        break;
      }
    double dS = a[up].second - a[lo].second;
    double dB = b[a[up].first] - b[a[lo].first];
    double dQ = theta - a[lo].second;
    // Differences across the jump at pi get a full turn added. From 3.0 to -3.0 the raw step is
    // -6.0, which becomes about 0.283.
    if (dS <= -kPi) dS += kTwoPi;
    if (dB <= -kPi) dB += kTwoPi;
    if (dQ <= -kPi) dQ += kTwoPi;
    // A bracket of one angle (a single terminal, or terminals at one angle)
    // turns the node by the same angle as that terminal.
    double chi = dS != 0 ? b[a[lo].first] + dB * dQ / dS : b[a[lo].first] + dQ;
    // D compares against angles as atan2 gives them, so an angle that left that range is brought
    // back by one turn.
    if (chi > kPi)
      chi -= kTwoPi;
    else if (chi <= -kPi)
      chi += kTwoPi;
    // rho is 0 at the centre and 1 on the outline, and it is preserved. With W = 4 and H = 2, a
    // node 1 to the right has rho = 0.5; turned to a right angle it lands 0.5 above the centre.
    const double rho = R / D(theta);
    const double r = rho * D(chi);
    p = Point(cx + r * std::cos(chi), cy + r * std::sin(chi));
  }
}

// ----------------------------------------------------------- pin assignment

void RBPlacement::assignPinsToCells(bool reshapeMacros) {
  HGraphWDimensions& hg = *_hgWDims;
  const double H = getMaxHeightCoreRow();
  if (reshapeMacros && !(H > 0)) {
    zovwarn(false, "assignPinsToCells: no core rows to shape macros by; macros keep their shape");
    reshapeMacros = false;
  }
  std::unique_ptr<RandomNumberGeneratorT<RandomKernel250>> rng;
  std::vector<std::pair<unsigned, double>> dirs;
  // A net whose only pin is the node's own has no direction: it goes last.
  constexpr double kNoDirection = kPi + 1;

  for (unsigned i = hg.getNumTerminals(); i < hg.getNumNodes(); ++i) {
    if (reshapeMacros && hg._nodeHeights[i] > H) {
      // The generator is made at the first tall macro and then kept, so later macros continue the
      // same sequence.
      if (!rng)
        rng = std::make_unique<RandomNumberGeneratorT<RandomKernel250>>(0.5, 2.0, UINT_MAX,
                                                                        Verbosity("silent"));
      const double r = rng->drawDouble();
      const double A = hg._nodeWidths[i] * hg._nodeHeights[i];
      // r acts as width over height. With H = 10, A = 1200 and r = 0.75 the side is 40, giving 40
      // x 30.
      double side = std::sqrt(A / r);
      // The new height is a whole number of rows and at least two, so a reshaped macro stays
      // taller than a row: A = 80 with r = 1 becomes 20 high and 4 wide. Rounding the width means
      // the area is kept only roughly.
      if (side <= H) side = 2 * H;
      const double newH = std::ceil(side / H) * H;
      const double newW = std::max(1.0, std::nearbyint(A / newH));
      hg._nodeHeights[i] = newH;
      hg._nodeWidths[i] = newW;
    }
    const double w = hg._nodeWidths[i], h = hg._nodeHeights[i];
    const Point loc = _placement[i];
    const Orient& orient = _placement.getOrient(i);
    const Point centre(loc.x + w / 2, loc.y + h / 2);
    const HGFNode& node = hg.getNodeByIdx(i);
    const unsigned deg = node.getDegree();
    // Besides having nothing to assign, a node without pins would make the step below divide by
    // zero.
    if (deg == 0) continue;

    dirs.clear();
    for (unsigned k = 0; k < deg; ++k) {
      const HGFEdge& e = *node.edges()[k];
      const unsigned d = e.getDegree();
      double dir = kNoDirection;
      if (d > 1) {
        Point sum(0, 0);
        // All pins of the net are summed, the node's own included; its own is then taken out,
        // leaving the mean of the other d - 1.
        for (unsigned j = 0; j < d; ++j) {
          const unsigned m = e.nodes()[j]->getIndex();
          sum += _placement[m] + hg.nodesOnEdgePinOffset(j, e.getIndex(), _placement.getOrient(m));
        }
        const PinPoint& own = hg.edgesOnNodePinPoint(k, i);
        Point ownOff(own.x, own.y);
        hg.calcRealOffset(i, ownOff, orient);
        sum -= loc + ownOff;
        const Point mean = sum / static_cast<double>(d - 1);
        dir = std::atan2(mean.y - centre.y, mean.x - centre.x);
        // Unplaced neighbours give no usable direction either.
        if (std::isnan(dir)) dir = kNoDirection;
      }
      dirs.emplace_back(k, dir);
    }
    // Rising angles run west, south, east, north, the same way round as the outline walk below, so
    // each pin tends to face its net.
    std::stable_sort(dirs.begin(), dirs.end(), pair_less_mag());

    // Pins are spaced evenly along the perimeter, starting at the middle of the left side and
    // going down. For w = 4, h = 2 and four pins the step is 3, giving (0, 1), (2, 0), (4, 1) and
    // (2, 2).
    const double step = 2 * (w + h) / deg;
    for (unsigned j = 0; j < deg; ++j) {
      const double d = j * step;
      Point off;
      if (d <= h / 2)
        off = Point(0, h / 2 - d);
      else if (d <= h / 2 + w)
        off = Point(d - h / 2, 0);
      else if (d <= 3 * h / 2 + w)
        off = Point(w, d - h / 2 - w);
      else if (d <= 3 * h / 2 + 2 * w)
        off = Point(w - (d - 3 * h / 2 - w), h);
      else {
        off = Point(0, h - (d - 3 * h / 2 - 2 * w));
        if (d > 2 * h + 2 * w)
          std::cout << "Error in assigning pins for Node " << node.getName() << " " << d
                    << " greater than perimeter " << 2 * h + 2 * w << std::endl;
      }
      // The pair's first member is the net's position in the node's own edge list, not a global
      // net index.
      hg.updateEONPinOffsets(dirs[j].first, i, off);
    }
  }
}
