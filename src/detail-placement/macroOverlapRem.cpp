// Macro overlap removal: macros are pulled into the core, optionally snapped
// to the site and row grid, moved by best displacement until they no longer
// overlap each other or fixed objects, searched row by row when that fails,
// and the core rows are re-cut around them.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <map>
#include <queue>
#include <set>
#include <vector>

#include "HGraph/hgWDims.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/zovtimer.h"
#include "detail-placement/slivers.h"
#include "dpReport.h"
#include "legality.h"
#include "overlapRem.h"

namespace {

BBox recordRect(const macroData& m, Point at) {
  return BBox(at.x, at.y, at.x + m.width, at.y + m.height);
}

BBox recordRect(const PlacementWOrient& pl, const macroData& m) {
  return recordRect(m, pl[m.node]);
}

// Overlap area of two rectangles when it counts, else 0.
double overlapArea(const BBox& a, const BBox& b) {
  const BBox r = a.intersect(b);
  return overlapCounts(r) ? r.getArea() : 0.0;
}

// Areas that differ by no more than the rounding of sums of such areas are
// the same, in any unit.
double areaTol(double a, double b) { return std::ldexp(std::max(std::fabs(a), std::fabs(b)), -40); }

// Spots tried, per macro of the run, for one macro far below the grid.
constexpr std::size_t kTinySpotsPerMacro = 8;

// Inside the core both to the tolerant comparison of coordinates and to the
// legality check: a candidate the check would find beyond an edge is none.
bool inCore(const BBox& core, const BBox& b) { return core.contains(b) && insideCore(core, b); }

}  // namespace

bool RBPlacement::doIOverlapHere(const PlacementWOrient& pl, const MacroBinGrid& bins,
                                 double binWidth, double binHeight, unsigned numYBins,
                                 unsigned numXBins, unsigned idx, const Point& corner,
                                 const std::vector<macroData>& macros) const {
  const BBox t = recordRect(macros[idx], corner);
  unsigned x0, x1, y0, y1;
  macroBinRange(t, getBBox(true), binWidth, binHeight, numYBins, numXBins, x0, x1, y0, y1);
  for (unsigned y = y0; y < y1; ++y)
    for (unsigned x = x0; x < x1; ++x)
      for (unsigned r : bins[y][x]) {
        if (r == idx) continue;
        const BBox o = recordRect(pl, macros[r]);
        if (lessThanDouble(o.xMin, t.xMax) && lessThanDouble(t.xMin, o.xMax) &&
            lessThanDouble(o.yMin, t.yMax) && lessThanDouble(t.yMin, o.yMax))
          return true;
      }
  return false;
}

void RBPlacement::moveMacro(const PlacementWOrient& pl, MacroBinGrid& bins, double binWidth,
                            double binHeight, unsigned numYBins, unsigned numXBins, unsigned idx,
                            const Point& corner, const std::vector<macroData>& macros) const {
  const BBox layout = getBBox(true);
  unsigned x0, x1, y0, y1;
  macroBinRange(recordRect(pl, macros[idx]), layout, binWidth, binHeight, numYBins, numXBins, x0,
                x1, y0, y1);
  for (unsigned y = y0; y < y1; ++y)
    for (unsigned x = x0; x < x1; ++x) {
      std::vector<unsigned>& b = bins[y][x];
      auto it = std::find(b.begin(), b.end(), idx);
      if (it != b.end()) b.erase(it);
    }
  macroBinRange(recordRect(macros[idx], corner), layout, binWidth, binHeight, numYBins, numXBins,
                x0, x1, y0, y1);
  for (unsigned y = y0; y < y1; ++y)
    for (unsigned x = x0; x < x1; ++x) bins[y][x].push_back(idx);
}

bool RBPlacement::findBestMacroMove(const PlacementWOrient& pl, const MacroBinGrid& bins,
                                    double binWidth, double binHeight, unsigned numYBins,
                                    unsigned numXBins, unsigned idx,
                                    const std::vector<macroData>& macros, Point& displacement,
                                    double& gain, double* fixedGain) const {
  const BBox layout = getBBox(true), core = getBBox(false);
  const BBox B = recordRect(pl, macros[idx]);
  auto neighbours = [&](const BBox& box, std::set<unsigned>& out) {
    unsigned x0, x1, y0, y1;
    macroBinRange(box, layout, binWidth, binHeight, numYBins, numXBins, x0, x1, y0, y1);
    for (unsigned y = y0; y < y1; ++y)
      for (unsigned x = x0; x < x1; ++x)
        for (unsigned r : bins[y][x])
          if (r != idx) out.insert(r);
  };
  std::set<unsigned> near;
  neighbours(B, near);
  if (near.empty()) return false;

  std::vector<Point> cands;
  auto addEight = [&](double ow, double oh) {
    const Point d[8] = {{ow, 0},  {-ow, 0},  {0, oh},   {0, -oh},
                        {ow, oh}, {ow, -oh}, {-ow, oh}, {-ow, -oh}};
    for (const Point& p : d)
      if (inCore(core, BBox(B.xMin + p.x, B.yMin + p.y, B.xMax + p.x, B.yMax + p.y)))
        cands.push_back(p);
  };
  double current = 0.0, currentFixed = 0.0;
  BBox U;
  unsigned counted = 0;
  for (unsigned r : near) {
    const BBox o = recordRect(pl, macros[r]);
    const double a = overlapArea(B, o);
    if (a == 0.0) continue;
    const BBox inter = B.intersect(o);
    current += a;
    if (macros[r].fixed) currentFixed += a;
    U.expandToInclude(inter);
    ++counted;
    addEight(inter.getWidth(), inter.getHeight());
  }
  if (counted > 1) addEight(U.getWidth(), U.getHeight());
  if (cands.empty()) return false;

  // Overlap with fixed objects counts first: only this macro can end it,
  // while a macro it pushes into can step aside in turn.
  double bestSum = DBL_MAX, bestFixed = DBL_MAX;
  Point best;
  std::set<unsigned> there;
  for (const Point& d : cands) {
    const BBox S(B.xMin + d.x, B.yMin + d.y, B.xMax + d.x, B.yMax + d.y);
    there.clear();
    neighbours(S, there);
    double sum = 0.0, onFixed = 0.0;
    for (unsigned r : there) {
      const double a = overlapArea(S, recordRect(pl, macros[r]));
      sum += a;
      if (macros[r].fixed) onFixed += a;
    }
    const double tol = areaTol(onFixed, bestFixed == DBL_MAX ? 0.0 : bestFixed);
    const bool lessFixed = onFixed < bestFixed - tol;
    const bool sameFixed = !lessFixed && onFixed <= bestFixed + tol;
    if (lessFixed ||
        (sameFixed &&
         (sum < bestSum || (sum == bestSum && std::fabs(d.x) + std::fabs(d.y) <
                                                  std::fabs(best.x) + std::fabs(best.y))))) {
      bestSum = sum;
      bestFixed = onFixed;
      best = d;
    }
  }
  displacement = best;
  gain = current - bestSum;
  if (fixedGain) *fixedGain = currentFixed - bestFixed;
  return true;
}

void RBPlacement::removeMacroOverlaps(bool snap, bool repopulate, bool verbose, unsigned badMoves) {
  std::vector<unsigned> all(_placement.size());
  for (unsigned i = 0; i < all.size(); ++i) all[i] = i;
  removeMacroOverlaps(_placement, all, snap, repopulate, verbose, badMoves);
}

void RBPlacement::removeMacroOverlaps(PlacementWOrient& pl, const std::vector<unsigned>& nodes,
                                      bool snap, bool repopulate, bool verbose, unsigned badMoves) {
  const Verbosity& verb = _params.verb;
  const HGraphWDimensions& hg = *_hgWDims;
  if (verbose && verb.forActions > 0)
    std::cout << " Running macro overlap removal ..." << std::endl;
  Timer timer;
  const BBox layout = getBBox(true), core = getBBox(false);
  auto measure = [&]() { return calcOverlapSpecific(pl, layout, nodes, 2, false); };
  auto hpwl = [&]() { return evalHPWL(pl, hg, true); };
  double overlap = measure();
  double H0 = 0.0;
  if (verbose && verb.forMajStats > 0) {
    H0 = hpwl();
    std::cout << "  HPWL before macro overlap remover is " << H0 << "\n"
              << "  Current macro overlap is " << overlap << std::endl;
  }

  const unsigned g = static_cast<unsigned>(std::sqrt(static_cast<double>(nodes.size())));
  const double binW = g ? layout.getWidth() / g : 0.0, binH = g ? layout.getHeight() / g : 0.0;
  MacroBinGrid bins(g, std::vector<std::vector<unsigned>>(g));
  const double sp = _coreRows.empty() ? 0.0 : _coreRows[0]._siteSpacing;
  // Row pitch from the first two rows; a single row gives its own height.
  const double pitch = _coreRows.size() >= 2   ? _coreRows[1]._y - _coreRows[0]._y
                       : _coreRows.size() == 1 ? _coreRows[0]._height
                                               : 0.0;
  // Snapping on an axis needs a positive step.
  auto snapDown = [](double v, double origin, double step) {
    return step > 0 ? origin + wholeSteps(v - origin, step, false) * step : v;
  };
  auto roundUp = [](double v, double step) {
    return step > 0 ? wholeSteps(v, step, true) * step : v;
  };

  // Macros that should abut but overlap by a rounding error meet exactly
  // first, so no search moves a macro for them.
  std::vector<unsigned> movableIds, fixedIds;
  for (unsigned i : nodes) {
    if (i >= pl.size()) continue;
    if (_isFixed[i])
      fixedIds.push_back(i);
    else if (hg.isNodeMacro(i))
      movableIds.push_back(i);
  }
  const unsigned slivers = closeSliversBetweenAll(hg, pl, movableIds, fixedIds, core);

  std::vector<macroData> macros;
  // Macros far below the grid neither move nor stand in the way of others
  // until the others are placed; they are not in the bins till then.
  std::vector<char> tiny;
  std::map<unsigned, Point> fixedStart;
  unsigned outOfCore = 0, snapMoves = 0, phase1 = 0, phase2 = 0, undone = 0, pushes = 0;
  bool moved = false, moved2 = false;
  for (unsigned i : nodes) {
    if (i >= pl.size()) continue;
    const bool fixed = _isFixed[i];
    if (!fixed && !hg.isNodeMacro(i)) continue;
    const bool turned = pl.getOrient(i).isRotated90();
    double w = turned ? hg.getNodeHeight(i) : hg.getNodeWidth(i);
    double h = turned ? hg.getNodeWidth(i) : hg.getNodeHeight(i);
    Point p = pl[i];
    if (!fixed) {
      bool out = false;
      if (p.x < core.xMin) p.x = core.xMin, out = true;
      if (p.x > core.xMax - w) p.x = core.xMax - w, out = true;
      if (p.y < core.yMin) p.y = core.yMin, out = true;
      if (p.y > core.yMax - h) p.y = core.yMax - h, out = true;
      if (out) {
        pl[i] = p;
        ++outOfCore;
        moved = true;
      }
    }
    if (snap) {
      w = roundUp(w, sp);
      h = roundUp(h, pitch);
      const Point q(snapDown(p.x, core.xMin, sp), snapDown(p.y, core.yMin, pitch));
      if (q.x != p.x || q.y != p.y) {
        if (fixed) {
          fixedStart.emplace(i, pl[i]);
        } else {
          ++snapMoves;
          moved = true;
        }
        pl[i] = q;
      }
    }
    macros.push_back({i, fixed, w, h});
    tiny.push_back(!fixed && farBelowRowGrid(w, h, sp, pitch));
    if (tiny.back()) continue;
    unsigned x0, x1, y0, y1;
    macroBinRange(recordRect(pl, macros.back()), layout, binW, binH, g, g, x0, x1, y0, y1);
    for (unsigned y = y0; y < y1; ++y)
      for (unsigned x = x0; x < x1; ++x) bins[y][x].push_back(macros.size() - 1);
  }
  if (outOfCore || snapMoves) {
    overlap = measure();
    if (verbose && verb.forMajStats > 0)
      std::cout << "  HPWL after out of core moves and snaps is " << hpwl() << "\n"
                << "  Current macro overlap is " << overlap << std::endl;
  }
  std::vector<int> bad(macros.size(), static_cast<int>(badMoves));
  MaxMem::update("Macro Overlap Removal");

  // Moves record r to `to`, in the bins and in the placement.
  auto relocate = [&](unsigned r, const Point& to) {
    moveMacro(pl, bins, binW, binH, g, g, r, to, macros);
    pl[macros[r].node] = to;
  };

  auto rebuildRows = [&]() {
    reinstateCoreRows();
    for (const macroData& m : macros) {
      if (m.fixed) continue;
      const BBox r = recordRect(pl, m);
      for (RBPCoreRow& row : _coreRows)
        if (r.yMin < row._y + row._height && row._y < r.yMax) splitRowByObstacle(row, r);
    }
    invalidateSiteIndex();
    if (repopulate) {
      setCellsInRows();
      populateCC();
    }
  };

  // The phases see no macro far below the grid, nor its overlap: one on
  // another starts no search for the others.
  std::vector<unsigned> others;
  for (unsigned r = 0; r < macros.size(); ++r)
    if (!tiny[r]) others.push_back(macros[r].node);
  const bool anyTiny = others.size() < macros.size();
  auto measureOthers = [&]() {
    return anyTiny ? calcOverlapSpecific(pl, layout, others, 2, false) : measure();
  };
  if (anyTiny) overlap = measureOthers();

  std::vector<unsigned> gaveUpOn;
  // Overlaps that differ by less are the same.
  double maxArea = 0.0;
  for (const macroData& m : macros) maxArea = std::max(maxArea, m.width * m.height);
  const double sameOverlap = areaTol(maxArea, 0.0);
  // Macros still on each other after both phases and the pushes try again
  // from where they stand, with more bad moves: the pass keeps the best state
  // it reaches, so more of them cost nothing but time.
  const unsigned rounds = 3;
  for (unsigned round = 0; round < rounds && overlap > 0; ++round) {
    const unsigned allowed = badMoves + 2 * round;
    std::fill(bad.begin(), bad.end(), static_cast<int>(allowed));
    gaveUpOn.clear();
    if (verbose && verb.forMajStats > 1)
      std::cout << "  Number of bad moves allowed per movable macro: " << allowed << std::endl;
    const unsigned none = static_cast<unsigned>(macros.size());
    unsigned excluded = none;
    // The moves made, each with its macro's place before it, and the best
    // state reached: least overlap, then shortest wirelength. The bad moves
    // allowed may end worse than that; the pass returns to it.
    struct Step {
      unsigned idx;
      Point from;
    };
    std::vector<Step> steps;
    double cur = overlap, best = overlap, wl = 0.0, bestWl = 0.0, wlScale = 0.0;
    std::size_t bestSteps = 0;
    auto netsWl = [&](unsigned node) { return calcInstHPWL(pl, hg, {node}); };
    for (;;) {
      // Moves that free a macro from fixed objects come first, then those
      // that lessen the overlap most, then the shortest.
      double bestFixedGain = -DBL_MAX, bestGain = -DBL_MAX, bestDist = DBL_MAX;
      bool bestImproving = false;
      unsigned bestIdx = none;
      Point bestDisp;
      for (unsigned r = 0; r < macros.size(); ++r) {
        if (macros[r].fixed || tiny[r] || r == excluded) continue;
        Point d;
        double gain, fixedGain;
        if (!findBestMacroMove(pl, bins, binW, binH, g, g, r, macros, d, gain, &fixedGain))
          continue;
        // Against the macro's own area: a gain beyond the rounding of its
        // overlaps.
        const double tol = areaTol(macros[r].width * macros[r].height, 0.0);
        const bool improving = fixedGain >= tol || (fixedGain > -tol && gain >= tol);
        if (!(improving || bad[r] != 0)) continue;
        const double dist = std::fabs(d.x) + std::fabs(d.y);
        const double bestTol = areaTol(fixedGain, bestFixedGain == -DBL_MAX ? 0.0 : bestFixedGain);
        const bool moreFixed = fixedGain > bestFixedGain + bestTol;
        const bool sameFixed = !moreFixed && fixedGain >= bestFixedGain - bestTol;
        if (moreFixed ||
            (sameFixed && (gain > bestGain || (gain == bestGain && dist < bestDist)))) {
          bestFixedGain = fixedGain;
          bestGain = gain;
          bestDist = dist;
          bestImproving = improving;
          bestIdx = r;
          bestDisp = d;
        }
      }
      if (bestIdx == none) {
        if (excluded == none) break;
        excluded = none;
        continue;
      }
      if (!bestImproving) {
        --bad[bestIdx];
        excluded = bestIdx;
      } else {
        excluded = none;
      }
      const unsigned node = macros[bestIdx].node;
      const Point to(pl[node].x + bestDisp.x, pl[node].y + bestDisp.y);
      const double wlBefore = netsWl(node);
      steps.push_back({bestIdx, pl[node]});
      relocate(bestIdx, to);
      const double dWl = netsWl(node) - wlBefore;
      wl += dWl;
      wlScale += std::fabs(dWl);
      cur -= bestGain;
      if (cur < best - sameOverlap ||
          (cur <= best + sameOverlap && wl < bestWl - std::ldexp(wlScale, -40))) {
        best = std::min(best, cur);
        bestWl = wl;
        bestSteps = steps.size();
      }
    }
    for (std::size_t k = steps.size(); k > bestSteps; --k) {
      const Step& st = steps[k - 1];
      relocate(st.idx, st.from);
    }
    phase1 += static_cast<unsigned>(bestSteps);
    undone += static_cast<unsigned>(steps.size() - bestSteps);
    if (bestSteps) moved = true;
    overlap = measureOthers();
    if (verbose && verb.forMajStats > 1)
      std::cout << "  HPWL after phase one is " << hpwl() << "\n"
                << "  Current macro overlap is " << overlap << std::endl;
    if (moved) rebuildRows();

    if (overlap > 0) {
      std::vector<unsigned> still;
      for (unsigned r = 0; r < macros.size(); ++r)
        if (!macros[r].fixed && !tiny[r] &&
            doIOverlapHere(pl, bins, binW, binH, g, g, r, pl[macros[r].node], macros))
          still.push_back(r);
      MaxMem::update("Macro Overlap Removal");
      if (!still.empty()) {
        if (verbose && verb.forMajStats > 1)
          std::cout << "Going into phase two with " << still.size() << " macros that still overlap"
                    << std::endl;
        auto area = [&](unsigned r) { return macros[r].width * macros[r].height; };
        if (_params.macroOverlapDecreasing)
          std::sort(still.begin(), still.end(),
                    [&](unsigned a, unsigned b) { return area(a) > area(b); });
        else
          std::sort(still.begin(), still.end(),
                    [&](unsigned a, unsigned b) { return area(a) < area(b); });
        const double coreSpan = core.getWidth() + core.getHeight();
        // The rows as no movable macro has cut them: a macro may then move
        // onto part of its own footprint, and the overlap test keeps it off
        // every other macro and fixed object.
        const std::vector<RBPCoreRow>& rows = _backupCoreRows.empty() ? _coreRows : _backupCoreRows;
        for (unsigned r : still) {
          const unsigned node = macros[r].node;
          const double x = pl[node].x, y = pl[node].y;
          const double w = macros[r].width, h = macros[r].height;
          if (!doIOverlapHere(pl, bins, binW, binH, g, g, r, pl[node], macros)) continue;
          // The row at the macro's snapped y; where no row starts there (rows
          // dropped under a fixed block), the nearest row below it, else the
          // first.
          const double ys = snapDown(y, core.yMin, pitch);
          unsigned r0 = rows.empty() ? UINT_MAX : 0;
          for (unsigned k = 0; k < rows.size() && rows[k]._y <= ys; ++k) r0 = k;
          double R = 2 * (w + h), P = 0;
          bool placed = false;
          // Positions are counted in sites from the core's left edge, so that
          // a decimal spacing reaches the last site of a sub-row too.
          auto firstSite = [&](double v) { return wholeSteps(v - core.xMin, sp, true); };
          auto lastSite = [&](double v) { return wholeSteps(v - core.xMin, sp, false); };
          // Free positions of one row within budget b, the previous budget's
          // range skipped.
          auto searchRow = [&](const RBPCoreRow& row, double b, double pb, Point& found) {
            if (!(sp > 0)) return false;
            double prevLo = DBL_MAX, prevHi = -DBL_MAX;
            if (pb > 0)
              for (const RBPSubRow& sr : row._subRows) {
                prevLo = std::min(prevLo, firstSite(std::max(x - pb, sr._xStart)));
                prevHi = std::max(prevHi, lastSite(std::min(x + pb, sr._xEnd - w)));
              }
            double bestD = DBL_MAX;
            for (const RBPSubRow& sr : row._subRows) {
              if (lessThanDouble(sr._xEnd - sr._xStart, w)) continue;
              const double lo = firstSite(std::max(x - b, sr._xStart));
              const double hi = lastSite(std::min(x + b, sr._xEnd - w));
              for (double k = lo; k <= hi; ++k) {
                if (k >= prevLo && k <= prevHi) {
                  k = prevHi;
                  continue;
                }
                const double f = core.xMin + k * sp;
                const double d = std::fabs(f - x) + std::fabs(row._y - y);
                if (d >= bestD) continue;
                if (!doIOverlapHere(pl, bins, binW, binH, g, g, r, Point(f, row._y), macros)) {
                  bestD = d;
                  found = Point(f, row._y);
                }
              }
            }
            return bestD != DBL_MAX;
          };
          for (;;) {
            // Rows below and above the start row in turn. A direction that
            // has no row left within the budget drops out and the other goes
            // on: a macro on the first row still reaches the rows above.
            long long d = r0 == UINT_MAX ? -1 : static_cast<long long>(r0);
            unsigned long long u = r0 == UINT_MAX ? rows.size() : r0 + 1ull;
            bool downDone = false, upDone = false, down = true;
            Point found;
            while (!(downDone && upDone)) {
              if (down ? downDone : upDone) {
                down = !down;
                continue;
              }
              if (down) {
                if (d < 0) {
                  downDone = true;
                } else {
                  const RBPCoreRow& row = rows[d];
                  const double b = R - std::fabs(y - row._y);
                  if (!(b > 0)) {
                    downDone = true;
                  } else {
                    // A row from which the macro would stick out above the
                    // core offers nothing.
                    if (!(row._y + h > core.yMax) &&
                        searchRow(row, b, P - std::fabs(row._y - y), found)) {
                      placed = true;
                      break;
                    }
                    --d;
                  }
                }
              } else {
                if (u >= rows.size()) {
                  upDone = true;
                } else {
                  const RBPCoreRow& row = rows[u];
                  const double b = R - std::fabs(row._y - y);
                  // Rows rise: past the budget or the core's top, so do the rest.
                  if (!(b > 0) || row._y + h > core.yMax) {
                    upDone = true;
                  } else {
                    if (searchRow(row, b, P - std::fabs(row._y - y), found)) {
                      placed = true;
                      break;
                    }
                    ++u;
                  }
                }
              }
              down = !down;
            }
            if (placed) {
              relocate(r, found);
              ++phase2;
              moved2 = true;
              break;
            }
            if (R >= coreSpan) break;
            P = R;
            R += w + h;
          }
          if (!placed) gaveUpOn.push_back(r);
        }
      }
      overlap = measureOthers();
      if (verbose && verb.forMajStats > 1)
        std::cout << "  HPWL after phase two is " << hpwl() << "\n"
                  << "  Current macro overlap is " << overlap << std::endl;
      // Macros left on each other with no free place of their size: one of
      // two that overlap steps out, pushing its neighbours into the room
      // beyond them. Snapped records are larger than their nodes; they keep
      // to the search above.
      if (overlap > 0 && !snap) {
        std::vector<Point> was(macros.size());
        for (unsigned r = 0; r < macros.size(); ++r) was[r] = pl[macros[r].node];
        const unsigned pushed = pushMacrosApart(hg, pl, movableIds, fixedIds, core);
        pushes += pushed;
        if (pushed) {
          for (unsigned r = 0; r < macros.size(); ++r) {
            const unsigned node = macros[r].node;
            const Point to = pl[node];
            if (to == was[r]) continue;
            pl[node] = was[r];
            relocate(r, to);
          }
          moved2 = true;
          overlap = measureOthers();
          if (verbose && verb.forMajStats > 1)
            std::cout << "  HPWL after pushing macros apart is " << hpwl() << "\n"
                      << "  Current macro overlap is " << overlap << std::endl;
        }
      }
      if (moved2) rebuildRows();
    }
  }
  if (anyTiny) overlap = measure();

  // Each macro far below the grid stays where it overlaps nothing, else goes
  // to the nearest free spot: pushed past an edge of what it overlaps there,
  // nearest spots first, without any row search. A spot is inside the core
  // as the legality check judges it: the tolerant comparison would let such
  // a macro stand wholly beyond an edge far from 0.
  unsigned tinyMoves = 0;
  {
    std::vector<unsigned> clash;
    auto clashesAt = [&](unsigned r, const Point& q) {
      clash.clear();
      const BBox t = recordRect(macros[r], q);
      unsigned x0, x1, y0, y1;
      macroBinRange(t, layout, binW, binH, g, g, x0, x1, y0, y1);
      for (unsigned y = y0; y < y1; ++y)
        for (unsigned x = x0; x < x1; ++x)
          for (unsigned o : bins[y][x])
            if (o != r && overlapArea(t, recordRect(pl, macros[o])) > 0) clash.push_back(o);
      std::sort(clash.begin(), clash.end());
      clash.erase(std::unique(clash.begin(), clash.end()), clash.end());
    };
    struct Spot {
      double d, x, y;
      bool operator>(const Spot& o) const {
        return d != o.d ? d > o.d : x != o.x ? x > o.x : y > o.y;
      }
    };
    const std::size_t maxSpots = kTinySpotsPerMacro * macros.size();
    for (unsigned r = 0; r < macros.size(); ++r) {
      if (!tiny[r]) continue;
      const unsigned node = macros[r].node;
      const Point from = pl[node];
      const double w = macros[r].width, h = macros[r].height;
      std::priority_queue<Spot, std::vector<Spot>, std::greater<Spot>> open;
      std::set<std::pair<double, double>> seen;
      open.push({0.0, from.x, from.y});
      seen.insert({from.x, from.y});
      bool found = false;
      Point to = from;
      while (!open.empty() && !found) {
        const Spot s = open.top();
        open.pop();
        clashesAt(r, Point(s.x, s.y));
        if (clash.empty()) {
          found = true;
          to = Point(s.x, s.y);
          break;
        }
        for (unsigned o : clash) {
          const BBox b = recordRect(pl, macros[o]);
          for (const Point& c : {Point(b.xMax, s.y), Point(b.xMin - w, s.y), Point(s.x, b.yMax),
                                 Point(s.x, b.yMin - h)}) {
            if (seen.size() >= maxSpots || !inCore(core, recordRect(macros[r], c)) ||
                !seen.insert({c.x, c.y}).second)
              continue;
            open.push({std::fabs(c.x - from.x) + std::fabs(c.y - from.y), c.x, c.y});
          }
        }
      }
      relocate(r, to);
      if (!found) gaveUpOn.push_back(r);
      if (to.x != from.x || to.y != from.y) ++tinyMoves;
    }
    if (tinyMoves) {
      overlap = measure();
      rebuildRows();
    }
  }

  // Positions on the manufacturing grid: a macro goes to the corner of its
  // grid cell nearest the origin, else to another corner of it, that keeps it
  // in the core and clear of every other macro and fixed object. Macros that
  // abut keep apart when rounded down alike.
  const double mg = _manufacturingGrid;
  unsigned gridMoves = 0;
  if (mg > 0) {
    auto onGrid = [mg](double v, bool up) {
      const double k = std::round(v / mg);
      if (std::fabs(v - k * mg) <= 1e-6 + 1e-9 * std::fabs(v)) return k * mg;
      return (up ? std::ceil(v / mg) : std::floor(v / mg)) * mg;
    };
    for (unsigned r = 0; r < macros.size(); ++r) {
      if (macros[r].fixed) continue;
      const unsigned node = macros[r].node;
      const Point p = pl[node];
      const double x0 = onGrid(p.x, false), x1 = onGrid(p.x, true);
      const double y0 = onGrid(p.y, false), y1 = onGrid(p.y, true);
      if (x0 == p.x && y0 == p.y) continue;
      for (const Point& q : {Point(x0, y0), Point(x1, y0), Point(x0, y1), Point(x1, y1)}) {
        if (!core.contains(recordRect(macros[r], q)) ||
            doIOverlapHere(pl, bins, binW, binH, g, g, r, q, macros))
          continue;
        relocate(r, q);
        ++gridMoves;
        break;
      }
    }
    if (gridMoves) {
      overlap = measure();
      rebuildRows();
    }
  }

  // A macro no row search could place and that still overlaps: never silent.
  unsigned gaveUp = 0;
  for (unsigned r : gaveUpOn)
    if (doIOverlapHere(pl, bins, binW, binH, g, g, r, pl[macros[r].node], macros)) ++gaveUp;
  for (const auto& [node, start] : fixedStart) pl[node] = start;
  // The tolerances above let moves leave such slivers too.
  const unsigned lateSlivers = closeSliversBetweenAll(hg, pl, movableIds, fixedIds, core);
  if (slivers || lateSlivers) rebuildRows();
  zovwarn(gaveUp == 0, "Macro overlap removal gave up on " << gaveUp << " macro(s)\n");
  if (verbose && verb.forMajStats > 0) {
    const double H = hpwl();
    timer.stop();
    std::cout << " Removing macro overlaps took " << timer << "\n";
    if (outOfCore) std::cout << "  Out of core moves performed: " << outOfCore << "\n";
    if (snapMoves) std::cout << "  Macro snap moves performed: " << snapMoves << "\n";
    if (gridMoves) std::cout << "  Manufacturing grid moves performed: " << gridMoves << "\n";
    if (!fixedStart.empty())
      std::cout << "  Fixed object snap moves performed: " << fixedStart.size() << "\n";
    if (phase1 || phase2 || undone || pushes || tinyMoves) {
      std::cout << "  Macro moves performed: " << phase1 << "\n";
      if (undone) std::cout << "  Macro moves undone: " << undone << "\n";
      std::cout << "  Phase two moves performed: " << phase2 << "\n";
      if (pushes) std::cout << "  Macros pushed apart: " << pushes << "\n";
      if (tinyMoves) std::cout << "  Moves of macros far below the grid: " << tinyMoves << "\n";
      std::cout << "  HPWL after macro overlap removal is " << H << "\n"
                << "  Current macro overlap is " << overlap << "\n";
      printHPWLChange(std::cout, H0 == 0 ? 0.0 : (H - H0) / H0);
    }
    std::cout << std::flush;
  } else {
    timer.stop();
  }
}
