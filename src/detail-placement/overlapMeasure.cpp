// Overlap of the nodes of a placement, by kind, and the out-of-core check.
#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>
#include <set>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/numFormat.h"
#include "overlapRem.h"

namespace {

struct BoxLess {
  bool operator()(const BBox& a, const BBox& b) const {
    if (a.xMin != b.xMin) return a.xMin < b.xMin;
    if (a.yMin != b.yMin) return a.yMin < b.yMin;
    if (a.xMax != b.xMax) return a.xMax < b.xMax;
    return a.yMax < b.yMax;
  }
};

BBox nodeRect(const HGraphWDimensions& hg, const PlacementWOrient& pl, unsigned i) {
  const bool turned = pl.getOrient(i).isRotated90();
  const double w = turned ? hg.getNodeHeight(i) : hg.getNodeWidth(i);
  const double h = turned ? hg.getNodeWidth(i) : hg.getNodeHeight(i);
  return BBox(pl[i].x, pl[i].y, pl[i].x + w, pl[i].y + h);
}

// Bins [lo, hi) of one axis covered by [a, b] on a grid from origin with
// step `size` and n bins. A start before the origin takes the first bin.
void binRange(double a, double b, double origin, double size, unsigned n, unsigned& lo,
              unsigned& hi) {
  if (n == 0 || !(size > 0)) {
    lo = 0;
    hi = n == 0 ? 0 : 1;
    return;
  }
  const double f = std::floor((a - origin) / size), c = std::ceil((b - origin) / size);
  lo = f <= 0 ? 0u : (f >= n ? n : static_cast<unsigned>(f));
  hi = c <= 0 ? 0u : (c >= n ? n : static_cast<unsigned>(c));
}

}  // namespace

bool overlapCounts(const BBox& r) {
  if (!(r.xMin <= r.xMax && r.yMin <= r.yMax)) return false;
  // A few steps of double precision at the coordinates' size.
  auto rounding = [](double a, double b) {
    return std::ldexp(std::max(std::fabs(a), std::fabs(b)), -50);
  };
  return r.getWidth() > rounding(r.xMin, r.xMax) && r.getHeight() > rounding(r.yMin, r.yMax);
}

void macroBinRange(const BBox& rect, const BBox& layout, double binWidth, double binHeight,
                   unsigned numYBins, unsigned numXBins, unsigned& x0, unsigned& x1, unsigned& y0,
                   unsigned& y1) {
  binRange(rect.xMin, rect.xMax, layout.xMin, binWidth, numXBins, x0, x1);
  binRange(rect.yMin, rect.yMax, layout.yMin, binHeight, numYBins, y0, y1);
}

double RBPlacement::calcOverlapSpecific(const PlacementWOrient& pl, BBox box,
                                        const std::vector<unsigned>& nodes, overlapData kind,
                                        bool print) const {
  const HGraphWDimensions& hg = *_hgWDims;
  const unsigned T = hg.getNumTerminals();
  const unsigned g = static_cast<unsigned>(std::sqrt(static_cast<double>(nodes.size())));
  if (g == 0) return 0.0;
  if (kind < 1 || kind > 3) kind = 0;
  auto takesPart = [&](unsigned i) {
    return i < pl.size() && i < _isCoreCell.size() && (_isCoreCell[i] || i < T);
  };
  auto binned = [&](unsigned i) {
    const bool nonTerm = i >= T, fixed = _isFixed[i];
    switch (kind) {
      case 2:
        return fixed || (nonTerm && hg.isNodeMacro(i));
      case 3:
        return fixed;
      default:
        return nonTerm || fixed;
    }
  };
  auto lookedFor = [&](unsigned i) {
    const bool nonTerm = i >= T, fixed = _isFixed[i];
    switch (kind) {
      case 1:
        return nonTerm && !fixed;
      case 2:
        return hg.isNodeMacro(i) && (nonTerm || fixed);
      case 3:
        return fixed;
      default:
        return nonTerm || fixed;
    }
  };
  // The grid's columns and rows split the binned nodes' corners into equal
  // shares, so that no bin is crowded however the nodes lie in the box (all
  // at one end of a wide layout, say). Two nodes that overlap share a bin.
  std::vector<double> xs, ys;
  for (unsigned i : nodes) {
    if (!takesPart(i) || !binned(i)) continue;
    const BBox r = nodeRect(hg, pl, i);
    if (!std::isnan(r.xMin)) xs.push_back(r.xMin);
    if (!std::isnan(r.yMin)) ys.push_back(r.yMin);
  }
  auto cuts = [g](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    std::vector<double> c;
    for (unsigned k = 1; k < g && !v.empty(); ++k) c.push_back(v[v.size() * k / g]);
    return c;
  };
  const std::vector<double> xCuts = cuts(xs), yCuts = cuts(ys);
  auto slot = [](const std::vector<double>& c, double v) {
    return static_cast<unsigned>(std::upper_bound(c.begin(), c.end(), v) - c.begin());
  };
  // The bins [x0, x1] x [y0, y1] that a node's box reaches.
  auto reach = [&](const BBox& r, unsigned& x0, unsigned& x1, unsigned& y0, unsigned& y1) {
    x0 = slot(xCuts, r.xMin);
    x1 = std::max(x0, slot(xCuts, r.xMax));
    y0 = slot(yCuts, r.yMin);
    y1 = std::max(y0, slot(yCuts, r.yMax));
  };
  std::vector<std::vector<unsigned>> bins(static_cast<std::size_t>(g) * g);
  for (unsigned i : nodes) {
    if (!takesPart(i) || !binned(i)) continue;
    unsigned x0, x1, y0, y1;
    reach(nodeRect(hg, pl, i), x0, x1, y0, y1);
    for (unsigned y = y0; y <= y1; ++y)
      for (unsigned x = x0; x <= x1; ++x) bins[std::size_t(y) * g + x].push_back(i);
  }
  std::set<BBox, BoxLess> regions;
  // The node u last compared with each node: a node that shares several
  // bins with u is compared once.
  std::vector<unsigned> comparedWith(pl.size(), UINT_MAX);
  for (unsigned u : nodes) {
    if (!takesPart(u) || !lookedFor(u)) continue;
    const BBox ru = nodeRect(hg, pl, u);
    unsigned x0, x1, y0, y1;
    reach(ru, x0, x1, y0, y1);
    for (unsigned y = y0; y <= y1; ++y)
      for (unsigned x = x0; x <= x1; ++x)
        for (unsigned v : bins[std::size_t(y) * g + x]) {
          if (v == u || comparedWith[v] == u) continue;
          comparedWith[v] = u;
          // A placement blockage over a fixed node is no overlap: only movable
          // nodes must keep out of it.
          if (_isFixed[u] && _isFixed[v] &&
              (isPlacementBlockageNode(u) || isPlacementBlockageNode(v)))
            continue;
          const BBox r = ru.intersect(nodeRect(hg, pl, v)).intersect(box);
          if (overlapCounts(r)) regions.insert(r);
        }
  }
  double sum = 0.0;
  for (const BBox& r : regions) {
    sum += r.getArea();
    if (print) std::cout << "Overlap found at " << r << std::flush;
  }
  return sum;
}

double RBPlacement::calcOverlapGeneric(overlapData kind, bool print) const {
  std::vector<unsigned> all(_placement.size());
  for (unsigned i = 0; i < all.size(); ++i) all[i] = i;
  const BBox layout = getBBox(true);
  // Nodes off the layout overlap there too: the measuring box takes them in.
  BBox box = layout;
  const unsigned T = _hgWDims->getNumTerminals();
  for (unsigned i : all) {
    if (i >= _isCoreCell.size() || !(_isCoreCell[i] || i < T)) continue;
    const BBox r = nodeRect(*_hgWDims, _placement, i);
    box.xMin = std::min(box.xMin, r.xMin);
    box.yMin = std::min(box.yMin, r.yMin);
    box.xMax = std::max(box.xMax, r.xMax);
    box.yMax = std::max(box.yMax, r.yMax);
  }
  const double overlap = calcOverlapSpecific(_placement, box, all, kind, print);
  // The share of the rows' whole extent, whatever covers it: the sites that
  // moved macros cut out of the rows belong to the layout all the same. No
  // rows give 0.
  const BBox core = getBBox(false);
  const double coreArea = core.isEmpty() ? 0.0 : core.getArea();
  const double p = coreArea > 0 ? std::floor(overlap / coreArea * 100000 + 0.5) / 1000 : 0.0;
  const char* text = kind == 3   ? "Total overlap between fixed objects is "
                     : kind == 2 ? "Total overlap between macros is "
                     : kind == 1 ? "Total overlap of all movable objects is "
                                 : "Total overlap is ";
  std::cout << text << overlap << " OR " << p << " % of layout area" << std::endl;
  if (kind == 3) {
    if (p > 0.01)
      std::cout << "  (most likely this overlap was not created by the placer)" << std::endl;
  } else if (p > 0 && p < 0.01) {
    std::cout << "  (one more run should get rid of this overlap)" << std::endl;
  }
  return overlap;
}

double RBPlacement::calcOverlapInBBox(const PlacementWOrient& pl, BBox box,
                                      overlapData kind) const {
  std::vector<unsigned> list;
  for (unsigned i = 0; i < _placement.size() && i < pl.size(); ++i)
    if (overlapCounts(nodeRect(*_hgWDims, pl, i).intersect(box))) list.push_back(i);
  return calcOverlapSpecific(pl, box, list, kind, false);
}

bool RBPlacement::checkOutOfCoreCells() const {
  const BBox core = getBBox(false);
  const double rowH = _coreRows.empty() ? 0.0 : _coreRows[0]._height;
  bool ok = true;
  for (unsigned i = 0; i < _placement.size(); ++i) {
    if (!_isCoreCell[i] || _isFixed[i]) continue;
    const Point p = _placement[i];
    const bool upright = !_placement.getOrient(i).isRotated90();
    const double w = upright ? _hgWDims->getNodeWidth(i) : _hgWDims->getNodeHeight(i);
    const double h = 0.9 * (upright ? _hgWDims->getNodeHeight(i) : _hgWDims->getNodeWidth(i));
    if (p.x < core.xMin || p.x + w > core.xMax || p.y < core.yMin || p.y + h > core.yMax) {
      std::cout << (h > rowH ? "Macro " : "Cell ") << _hgWDims->getNodeByIdx(i).getName() << " ("
                << coordNum(p.x) << " " << coordNum(p.y) << "->" << coordNum(p.x + w) << " "
                << coordNum(p.y + h) << ")"
                << " out of core " << core;
      ok = false;
    }
  }
  return ok;
}
