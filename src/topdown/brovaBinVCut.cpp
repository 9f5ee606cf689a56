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

// The site coverage of a bin at its grid positions p(k) = xMin + k·σ, k from
// 0: the number of the bin's site stretches with start < p(k) <= end. The
// count changes only at the positions just past a stretch's start or end, so
// the sweeps below go from change to change instead of from site to site; a
// row of any length costs the same.
class Skyline {
 public:
  // The bin's stretches; `checkRows` makes the row tests of the cut search,
  // `reportLeft` prints the starts left of the bin.
  Skyline(const BrovaBin& bin, bool checkRows, bool reportLeft);

  double sigma = 0.0, unit = 0.0;

  double at(long long k) const { return _xMin + static_cast<double>(k) * sigma; }
  // The first k >= 0 with p(k) > x.
  long long firstAbove(double x) const;
  // The last k with p(k) <= x; -1 when x < xMin.
  long long lastAtOrBefore(double x) const { return firstAbove(x) - 1; }
  long long count(long long k) const {
    return static_cast<long long>(std::upper_bound(_starts.begin(), _starts.end(), k) -
                                  _starts.begin()) -
           static_cast<long long>(std::upper_bound(_ends.begin(), _ends.end(), k) - _ends.begin());
  }
  // The last k' >= k with count(k') = count(k).
  long long runEnd(long long k) const {
    long long next = kFar;
    for (const std::vector<long long>* v : {&_starts, &_ends}) {
      const auto it = std::upper_bound(v->begin(), v->end(), k);
      if (it != v->end()) next = std::min(next, *it);
    }
    return next - 1;
  }
  // The first k' <= k with count(k') = count(k).
  long long runBegin(long long k) const {
    long long prev = 0;
    for (const std::vector<long long>* v : {&_starts, &_ends}) {
      const auto it = std::upper_bound(v->begin(), v->end(), k);
      if (it != v->begin()) prev = std::max(prev, *(it - 1));
    }
    return prev;
  }
  // The site area of the positions 0 .. k.
  double areaUpTo(long long k) const;

  // Far beyond any grid position a sweep reaches.
  static constexpr long long kFar = 1ll << 62;

 private:
  double _xMin = 0.0;
  // Per stretch, the first position past its start, and past its end.
  std::vector<long long> _starts, _ends;
};

Skyline::Skyline(const BrovaBin& bin, bool checkRows, bool reportLeft) : _xMin(bin._bbox.xMin) {
  if (bin._coreRows.empty()) return;
  const RBPCoreRow& first = *bin._coreRows[0];
  sigma = first.getSiteSpacing();
  unit = first.getSiteWidth() * first.getHeight();
  if (checkRows) {
    for (const RBPCoreRow* r : bin._coreRows) {
      zovfatal(r->getHeight() == first.getHeight() && r->getSiteWidth() == first.getSiteWidth(),
               "coreRows w/ different sites");
      zovfatal(r->getSiteSpacing() == first.getSiteSpacing(), "coreRows w/ different spacing");
    }
    zovfatal(sigma > 0.0, "bin " << bin._name << " has rows of site spacing " << sigma);
  }
  for (unsigned i = 0; i < bin._coreRows.size(); ++i) {
    const RBPCoreRow& row = *bin._coreRows[i];
    const BinRowOffset& s = bin._startOffsets[i];
    const BinRowOffset& e = bin._endOffsets[i];
    for (unsigned k = s.first; k <= e.first && e.first >= s.first; ++k) {
      const RBPSubRow& sr = row._subRows[k];
      const double a = sr.getXStart() + (k == s.first ? s.second * row.getSiteSpacing() : 0.0);
      const double b = k == e.first
                           ? sr.getXStart() + e.second * row.getSiteSpacing() + row.getSiteWidth()
                           : sr.getXEnd();
      if (reportLeft && a < bin._bbox.xMin) std::cout << bin._bbox.xMin << " vs " << a << '\n';
      if (sigma > 0.0) {
        _starts.push_back(firstAbove(a));
        _ends.push_back(firstAbove(b));
      }
    }
  }
  std::sort(_starts.begin(), _starts.end());
  std::sort(_ends.begin(), _ends.end());
}

long long Skyline::firstAbove(double x) const {
  if (!(x >= _xMin)) return 0;
  const double q = std::floor((x - _xMin) / sigma);
  if (!(q < double(kFar))) return kFar;
  long long k = static_cast<long long>(q) + 1;
  while (k > 0 && at(k - 1) > x) --k;
  while (k < kFar && at(k) <= x) ++k;
  return k;
}

double Skyline::areaUpTo(long long k) const {
  double area = 0.0;
  for (long long j = 0; j <= k;) {
    const long long last = std::min(runEnd(j), k);
    area += unit * static_cast<double>(count(j)) * static_cast<double>(last - j + 1);
    j = last + 1;
  }
  return area;
}

// The first j in [lo, hi] for which `pred` holds, or hi + 1; `pred` is false
// up to some j and true from there on.
template <class Pred>
long long firstTrue(long long lo, long long hi, Pred pred) {
  long long a = lo, b = hi + 1;
  while (a < b) {
    const long long mid = a + (b - a) / 2;
    if (pred(mid))
      b = mid;
    else
      a = mid + 1;
  }
  return a;
}

bool talks(const BrovaBin& bin) {
  const Verbosity& v = bin._placer->getParams().verb;
  return v.forMajStats > 1 || v.forActions > 1;
}

}  // namespace

void BrovaBin::computePartAreas(double x, std::vector<double>& partCaps) const {
  if (partCaps.size() < 2) partCaps.resize(2, 0.0);
  partCaps[0] = 0.0;
  if (_coreRows.empty()) {
    partCaps[1] = _capacity;
    return;
  }
  const Skyline sk(*this, false, true);
  if (x >= _bbox.xMin && sk.sigma > 0.0) {
    // The positions up to x, and at most one beyond the bin.
    const long long k = std::min(sk.lastAtOrBefore(x), sk.firstAbove(_bbox.xMax));
    partCaps[0] = sk.areaUpTo(k);
  }
  partCaps[1] = _capacity - partCaps[0];
}

double BrovaBin::findXSplitUsingSkyline(double cell0, double cell1, double w0, double w1,
                                        std::vector<double>& partCaps) const {
  const Skyline sk(*this, true, false);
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
  // Every position's cost is undefined: none is taken.
  if (std::isnan(w0) || std::isnan(w1)) return 0.0;
  const double C = _capacity;
  auto L = [&](double s) { return (s - cell0) / s; };
  auto R = [&](double s) { return (C - s - cell1) / (C - s); };
  auto balanced = [&](double s) { return L(s) >= 0 || R(s) >= 0; };
  // Signed balance: falls with s where `balanced`, rises elsewhere (for
  // weights of one sign); the cost is its magnitude.
  auto gap = [&](double s) { return balanced(s) ? w0 * R(s) - w1 * L(s) : w0 * L(s) - w1 * R(s); };
  double best = DBL_MAX, result = 0.0;
  auto consider = [&](long long k, double s) {
    const double cost = std::fabs(gap(s));
    if (cost < best) {
      best = cost;
      result = sk.at(k);
      partCaps[0] = s;
      partCaps[1] = C - s;
    }
  };
  const bool oneSign =
      std::isfinite(w0) && std::isfinite(w1) && ((w0 >= 0 && w1 >= 0) || (w0 <= 0 && w1 <= 0));
  const long long K = sk.lastAtOrBefore(_bbox.xMax);
  double before = 0.0;  // site area of the positions left of the run
  for (long long a = 0; a <= K;) {
    const long long b = std::min(sk.runEnd(a), K);
    const double d = sk.unit * static_cast<double>(sk.count(a));
    auto s = [&](long long k) { return before + d * static_cast<double>(k - a + 1); };
    if (d == 0.0) {
      consider(a, s(a));  // the run's positions all cost the same
    } else if (!oneSign || !(d > 0.0)) {
      for (long long k = a; k <= b; ++k) consider(k, s(k));
    } else {
      // Pieces where the signs of L, of R's numerator and of its denominator
      // hold. In each the balance is monotone, so the cost falls up to where
      // the balance changes sign and rises after it; of equal costs the
      // leftmost position wins, as in a sweep.
      std::vector<long long> cuts{a, b + 1};
      cuts.push_back(firstTrue(a, b, [&](long long k) { return s(k) - cell0 >= 0; }));
      cuts.push_back(firstTrue(a, b, [&](long long k) { return C - s(k) - cell1 < 0; }));
      cuts.push_back(firstTrue(a, b, [&](long long k) { return C - s(k) <= 0; }));
      cuts.push_back(firstTrue(a, b, [&](long long k) { return C - s(k) < 0; }));
      std::sort(cuts.begin(), cuts.end());
      cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
      auto cost = [&](long long k) { return std::fabs(gap(s(k))); };
      for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const long long p = cuts[i], q = cuts[i + 1] - 1;
        if (q - p < 4) {
          for (long long k = p; k <= q; ++k) consider(k, s(k));
          continue;
        }
        const bool falls = balanced(s(p)) == (w0 >= 0 && w1 >= 0);
        const long long z = firstTrue(p, q, [&](long long k) {
          const double g = gap(s(k));
          return falls ? !(g > 0) : !(g < 0);
        });
        long long at = z;
        if (z > p && (z > q || !(cost(z) < cost(z - 1)))) {
          const double least = cost(z - 1);
          at = firstTrue(p, z - 1, [&](long long k) { return !(cost(k) > least); });
        }
        consider(at, s(at));
      }
    }
    before = s(b);
    a = b + 1;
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
  const Skyline sk(*this, true, false);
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
  // The grid position at or left of x (and of the sweep's end beyond the bin).
  const long long kP = std::min(sk.lastAtOrBefore(x), sk.lastAtOrBefore(xMax + 5 * sigma));
  const double P = sk.at(kP);
  double area0 = sk.areaUpTo(kP);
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
  // The cut moves a position at a time; over a run of equal coverage the
  // areas change by equal steps and the tests below turn true once, so the
  // positions before the first that stops the move are passed at once.
  if (ws(cell1, area1) > ws(cell0, area0)) {
    long long v = kP + 1;
    if (sk.at(v) >= xMax) return warn(P);
    const long long last = sk.lastAtOrBefore(xMax);  // the move may not pass it
    for (;;) {
      const double d = static_cast<double>(sk.count(v)) * sk.unit;
      const long long end = std::min(sk.runEnd(v), last);
      // The sites ending at v + j change sides after j earlier moves.
      auto stops = [&](long long k) {
        const double n = static_cast<double>(k - v);
        return d >= area1 - d * n || ws(cell0, area0 + d * n + d) >= m;
      };
      const long long k = d > 0.0 ? firstTrue(v, end, stops) : (stops(v) ? v : end + 1);
      if (k > end) {
        const double n = static_cast<double>(end + 1 - v);
        store(area0 + d * n, area1 - d * n);
        v = end + 1;
        zovfatal(v <= last, "Couldn't return an xsplit");
        continue;
      }
      const double n = static_cast<double>(k - v);
      if (n > 0) store(area0 + d * n, area1 - d * n);
      v = k;
      if (d >= area1) return warn(sk.at(v - 1));
      const double a0 = area0 + d, a1 = area1 - d;
      if (ws(cell1, a1) >= m) {
        store(a0, a1);
        return sk.at(v);
      }
      return warn(sk.at(v - 1));
    }
  }
  long long v = kP - 1;
  if (sk.at(v) <= xMin) return warn(P);
  for (;;) {
    // The sites ending on the current cut, at v + 1, change sides.
    const double d = static_cast<double>(sk.count(v + 1)) * sk.unit;
    const long long begin = std::max(sk.runBegin(v + 1) - 1, 0ll);
    auto stops = [&](long long k) {
      const double n = static_cast<double>(v - k);
      return d >= area0 - d * n || ws(cell1, area1 + d * n + d) >= m;
    };
    // The stop tests turn true as the cut moves left: the positions that do
    // not stop are found from the left.
    long long k;
    if (d > 0.0) {
      const long long j = firstTrue(begin, v, [&](long long q) { return !stops(q); });
      k = j - 1;  // the rightmost position that stops; begin - 1 for none
    } else {
      k = stops(v) ? v : begin - 1;
    }
    if (k < begin) {
      const double n = static_cast<double>(v - begin + 1);
      store(area0 - d * n, area1 + d * n);
      v = begin - 1;
      zovfatal(v >= 0, "Couldn't return an xsplit");
      continue;
    }
    const double n = static_cast<double>(v - k);
    if (n > 0) store(area0 - d * n, area1 + d * n);
    v = k;
    if (d >= area0) return warn(sk.at(v + 1));
    const double a0 = area0 - d, a1 = area1 + d;
    if (ws(cell0, a0) >= m) {
      store(a0, a1);
      return sk.at(v);
    }
    return warn(sk.at(v + 1));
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
