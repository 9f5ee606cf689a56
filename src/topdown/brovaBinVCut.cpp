// Vertical cut search of a bin: the grid position that balances the two
// parts' whitespace, snapping to obstacle edges and oracle features, and
// shifting for a minimum local whitespace.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <vector>

#include "RBPlace/rbRows.h"
#include "ZovCommon/zovassert.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaParams.h"
#include "topdown/brovaPlacer.h"
#include "topdown/cutPosition.h"

namespace {

// Sorted starts and ends of the bin's site stretches; coverage at p is the
// number of stretches with start < p <= end.
struct Skyline {
  std::vector<double> starts, ends;
  double sigma = 0.0, unit = 0.0;

  long count(double p) const {
    const auto s = std::lower_bound(starts.begin(), starts.end(), p) - starts.begin();
    const auto e = std::lower_bound(ends.begin(), ends.end(), p) - ends.begin();
    return static_cast<long>(s - e);
  }
};

Skyline buildSkyline(const BrovaBin& bin) {
  Skyline sk;
  const RBPCoreRow& first = *bin._coreRows.at(0);
  sk.sigma = first.getSiteSpacing();
  sk.unit = first.getSiteWidth() * first.getHeight();
  for (const RBPCoreRow* r : bin._coreRows) {
    zovfatal(r->getHeight() == first.getHeight() && r->getSiteWidth() == first.getSiteWidth(),
             "coreRows w/ different sites");
    zovfatal(r->getSiteSpacing() == first.getSiteSpacing(), "coreRows w/ different spacing");
  }
  zovfatal(sk.sigma > 0.0, "bin " << bin._name << " has rows of site spacing " << sk.sigma);
  for (unsigned i = 0; i < bin._coreRows.size(); ++i) {
    const RBPCoreRow& row = *bin._coreRows[i];
    const BinRowOffset& s = bin._startOffsets[i];
    const BinRowOffset& e = bin._endOffsets[i];
    for (unsigned k = s.first; k <= e.first && e.first >= s.first; ++k) {
      const RBPSubRow& sr = row._subRows[k];
      sk.starts.push_back(sr.getXStart() + (k == s.first ? s.second * row.getSiteSpacing() : 0.0));
      sk.ends.push_back(k == e.first
                            ? sr.getXStart() + e.second * row.getSiteSpacing() + row.getSiteWidth()
                            : sr.getXEnd());
    }
  }
  std::sort(sk.starts.begin(), sk.starts.end());
  std::sort(sk.ends.begin(), sk.ends.end());
  return sk;
}

bool talks(const BrovaBin& bin) {
  const Verbosity& v = bin._placer->getParams().verb;
  return v.forMajStats > 1 || v.forActions > 1;
}

}  // namespace

double BrovaBin::findXSplitUsingSkyline(double cell0, double cell1, double w0, double w1,
                                        std::vector<double>& partCaps) const {
  const Skyline sk = buildSkyline(*this);
  partCaps.assign(2, 0.0);
  const double W = _bbox.getWidth(), sigma = sk.sigma;
  if (cell0 == 0.0 || cell1 == 0.0) {
    double x = 0.0;
    if (cell0 == 0.0) {
      if (talks(*this))
        std::cout << "Part 0 of V split has no cell area, giving it one third of total area\n";
      x = std::max(_bbox.xMin + std::floor(0.3333 * W / sigma) * sigma, _bbox.xMin + sigma);
    } else {
      if (talks(*this))
        std::cout << "Part 1 of V split has no cell area, giving it one third of total area\n";
      x = std::min(_bbox.xMin + std::floor(0.6667 * W / sigma) * sigma, _bbox.xMax - sigma);
    }
    computePartAreas(x, partCaps);
    return x;
  }
  double best = DBL_MAX, result = 0.0, s = 0.0;
  for (double p = _bbox.xMin; p <= _bbox.xMax; p += sigma) {
    s += sk.unit * static_cast<double>(sk.count(p));
    const double L = (s - cell0) / s;
    const double R = (_capacity - s - cell1) / (_capacity - s);
    const double cost =
        (L >= 0 || R >= 0) ? std::fabs(w0 * R - w1 * L) : std::fabs(w0 * L - w1 * R);
    if (cost < best) {
      best = cost;
      result = p;
      partCaps[0] = s;
      partCaps[1] = _capacity - s;
    }
  }
  return result;
}

double BrovaBin::findXSplit(double cell0, double cell1, double snapRange, double w0, double w1,
                            std::vector<double>& partCaps) const {
  std::vector<double> edges;
  for (const RBPCoreRow* r : _coreRows)
    for (const RBPSubRow& sr : r->_subRows)
      for (double e : {sr.getXStart(), sr.getXEnd()})
        if (e > _bbox.xMin && e < _bbox.xMax) edges.push_back(e);
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  const double W = _bbox.getWidth(), xMin = _bbox.xMin, xMax = _bbox.xMax;
  const double mid = (xMin + xMax) / 2;
  auto inside = [&](double v) { return xMin < v && v < xMax; };
  double h = findXSplitUsingSkyline(cell0, cell1, w0, w1, partCaps);
  if (!inside(h)) {
    const double g = std::rint(h <= xMin ? xMin + 0.2 * W : xMax - 0.2 * W);
    h = inside(g) ? g : std::rint(mid);
    computePartAreas(h, partCaps);
  }
  if (!edges.empty()) {
    double window = snapRange / 100 * W;
    bool found = false;
    double cand = h;
    for (double e : edges)
      if (h - window <= e && e <= h + window) {
        cand = e;
        window = std::fabs(h - e);
        found = true;
      }
    if (found) {
      h = cand;
      computePartAreas(h, partCaps);
    }
  }
  if (!inside(h)) {
    if (_placer->getParams().verb.forActions > 1) {
      std::cout << "xSplit is: " << h << "binBBox is: " << _bbox << "\n";
      zovwarn(false, "xSplit found not within bin BBox. Forcing xSplit.\n");
    }
    double f = std::rint(h <= xMin ? xMin + 0.3 * W : xMax - 0.3 * W);
    if (!inside(f)) f = inside(std::rint(mid)) ? std::rint(mid) : mid;
    h = f;
    computePartAreas(h, partCaps);
  }
  zovfatal(equalDouble(partCaps[0] + partCaps[1], _capacity),
           "partCapacities do not sum to total bin capacity");
  return h;
}

double BrovaBin::shiftXSplit(double x, double m, double cell0, double cell1,
                             std::vector<double>& partCaps) const {
  const Skyline sk = buildSkyline(*this);
  if (partCaps.size() < 2) partCaps.resize(2);
  partCaps[0] = partCaps[1] = 0.0;
  const double W = _bbox.getWidth(), xMin = _bbox.xMin, xMax = _bbox.xMax, sigma = sk.sigma;
  if (cell0 == 0.0) {
    if (talks(*this))
      std::cout << "Part 0 of V split has no cell area, giving it one third of total area\n";
    x = std::max(xMin + 0.3333 * W, xMin + sigma);
  } else if (cell1 == 0.0) {
    if (talks(*this))
      std::cout << "Part 1 of V split has no cell area, giving it one third of total area\n";
    x = std::min(xMin + 0.6667 * W, xMax - sigma);
  }
  double P = xMin - sigma, area0 = 0.0;
  for (double p = xMin; p <= x && p <= xMax + 5 * sigma; p += sigma) {
    area0 += sk.unit * static_cast<double>(sk.count(p));
    P = p;
  }
  double area1 = _capacity - area0;
  partCaps[0] = area0;
  partCaps[1] = area1;
  auto ws = [](double cells, double area) { return 1.0 - cells / area; };
  if (cell0 == 0.0 || cell1 == 0.0 || (ws(cell0, area0) >= m && ws(cell1, area1) >= m)) return P;
  auto warn = [&](double at) {
    if (_placer->getParams().verb.forActions > 1)
      zovwarn(false, "Forced to return an illegal xsplit wrt localWS");
    return at;
  };
  auto store = [&](double a0, double a1) {
    area0 = partCaps[0] = a0;
    area1 = partCaps[1] = a1;
  };
  if (ws(cell1, area1) > ws(cell0, area0)) {
    double v = P + sigma;
    if (v >= xMax) return warn(P);
    for (;;) {
      const double d = static_cast<double>(sk.count(v)) * sk.unit;
      if (d >= area1) return warn(v - sigma);
      const double a0 = area0 + d, a1 = area1 - d;
      if (ws(cell0, a0) >= m) {
        if (ws(cell1, a1) >= m) {
          store(a0, a1);
          return v;
        }
        return warn(v - sigma);
      }
      store(a0, a1);
      v += sigma;
      zovfatal(v <= xMax, "Couldn't return an xsplit");
    }
  }
  double v = P - sigma;
  if (v <= xMin) return warn(P);
  for (;;) {
    const double d = static_cast<double>(sk.count(v + sigma)) * sk.unit;
    if (d >= area0) return warn(v + sigma);
    const double a0 = area0 - d, a1 = area1 + d;
    if (ws(cell0, a0) >= m && ws(cell1, a1) >= m) {
      store(a0, a1);
      return v;
    }
    if (ws(cell0, a0) < m && ws(cell1, a1) >= m) return warn(v + sigma);
    store(a0, a1);
    v -= sigma;
    zovfatal(v >= xMin, "Couldn't return an xsplit");
  }
}

double BrovaBin::skylineSnapingForOracle(double x, double m, double cell0, double cell1, double pct,
                                         std::vector<double>& partCaps) const {
  const CutLinePositionOracle oracle(*this);
  const double W = _bbox.getWidth();
  for (double f : oracle.getVerticalFeatures()) {
    computePartAreas(f, partCaps);
    if (pct >= std::fabs(x - f) / W * 100 && 1.0 - cell0 / partCaps[0] >= m &&
        1.0 - cell1 / partCaps[1] >= m)
      return f;
  }
  computePartAreas(x, partCaps);
  return x;
}

double BrovaBin::shiftXSplitAndSnap(double x, double m, double cell0, double cell1, double pct,
                                    std::vector<double>& partCaps) const {
  x = shiftXSplit(x, m, cell0, cell1, partCaps);
  if (!_placer->getParams().splitterParams.useCutOracle) return x;
  return skylineSnapingForOracle(x, m, cell0, cell1, pct, partCaps);
}

bool BrovaBin::findSplitPtDir(bool dir, const std::vector<Region>& regions, bool& outDir,
                              double& outPos) const {
  if (_cellIds.size() <= 200) return false;
  auto flat = [](const BBox& b) {
    return b.isEmpty() || equalDouble(b.xMin, b.xMax) || equalDouble(b.yMin, b.yMax);
  };
  const double A = flat(_bbox) ? 0.0 : _bbox.getWidth() * (_bbox.yMax - _bbox.yMin);
  // The rectangles of every region (a region may be a union of several).
  std::vector<const BBox*> L;
  for (unsigned i = 0; i < regions.size(); ++i) {
    double whole = 0.0;
    for (const BBox& R : regions[i].rects) {
      const BBox I = R.intersect(_bbox);
      if (flat(I) || A <= 0.0) continue;
      const double r = I.getWidth() * (I.yMax - I.yMin) / A;
      whole += r;
      if (r > 0.0025)
        L.push_back(&R);
      else if (r > 0.001)
        std::cout << "Ignoring Region " << i << " for alignment. Region % is " << 100 * r << "\n";
    }
    if (whole > 0.9) return false;
  }
  if (L.empty()) {
    outPos =
        dir ? std::rint((_bbox.yMin + _bbox.yMax) / 2) : std::rint((_bbox.xMin + _bbox.xMax) / 2);
    outDir = dir;
    std::cout << "No intersecting region found. Proceeding with default flow \n";
    return true;
  }
  bool d = dir;
  for (unsigned j = 0; j < 6; ++j, d = !d) {
    std::cout << "Trying to find a cutline in " << (d ? 1 : 0) << " direction \n";
    double best = DBL_MAX, p = 0.0;
    bool have = false;
    for (const BBox* Ri : L) {
      const BBox I = Ri->intersect(_bbox);
      for (double q : {d ? I.yMin : I.xMin, d ? I.yMax : I.xMax}) {
        if (j < 4) {
          const double t = j < 2 ? 0.005 : 0.05;
          bool crosses = false;
          for (const BBox* Rm : L) {
            const BBox& R = *Rm;
            const double lo = d ? R.yMin : R.xMin, hi = d ? R.yMax : R.xMax;
            if (lo < q && q < hi && std::min(q - lo, hi - q) > t * (hi - lo)) crosses = true;
          }
          if (crosses) continue;
        }
        BBox trial = _bbox;
        if (d)
          trial.yMin = q;
        else
          trial.xMax = q;
        const double a = getContainedAreaInBBox(trial), k = _capacity;
        if (k <= 0.0 || std::min(a / k, (k - a) / k) <= 0.1) continue;
        const double cost = std::fabs(a - (k - a)) / k;
        if (cost < best) {
          best = cost;
          p = q;
          have = true;
        }
      }
    }
    if (!have) continue;
    std::cout << "Found potential cutline in " << d << " dir at " << p
              << " Checking for legality\n";
    double h = p;
    if (!d) {
      const double sigma = _coreRows.empty() ? 0.0 : _coreRows[0]->getSiteSpacing();
      if (sigma > 0) h = _bbox.xMin + std::rint((p - _bbox.xMin) / sigma) * sigma;
    } else {
      const unsigned n = static_cast<unsigned>(_coreRows.size());
      auto y = [&](unsigned i) { return _coreRows[i]->getY(); };
      bool found = false;
      if (n >= 3)
        for (unsigned k = 1; k + 1 < n && !found; ++k)
          if (y(k) <= p && p <= y(k + 1)) {
            h = (p - y(k) <= y(k + 1) - p) ? y(k) : y(k + 1);
            found = true;
          }
      if (!found && n >= 2) h = (y(n - 1) <= p && p <= _bbox.yMax) ? y(n - 1) : p;
    }
    const bool inside = d ? (_bbox.yMin < h && h < _bbox.yMax) : (_bbox.xMin < h && h < _bbox.xMax);
    outDir = d;
    if (!inside) {
      outPos =
          d ? std::rint((_bbox.yMin + _bbox.yMax) / 2) : std::rint((_bbox.xMin + _bbox.xMax) / 2);
      return false;
    }
    outPos = h;
    std::cout << "Split point in presence of regions is " << h << " : Split direction is "
              << (d ? "Horizontal (1)" : "Vertical (0)") << "\n";
    return true;
  }
  outPos = DBL_MAX;
  outDir = d;
  return false;
}
