// Where a cut goes once the cells are divided: the row of a horizontal cut,
// its shifting and snapping, part congestion, filler-cell targets and the
// density correction.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "HGraph/hgWDims.h"
#include "Partitioning/partProb.h"
#include "RBPlace/rbRows.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovassert.h"
#include "congestion/ISPD04CongMap.h"
#include "topdown/baseBinSplitter.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/cutPosition.h"
#include "topdown/partProbForBrova.h"

namespace {

// Site areas of rows [from, to) of the bin.
double rowArea(const BrovaBin& bin, unsigned from, unsigned to) {
  double a = 0.0;
  for (unsigned i = from; i < to; ++i) a += bin.getContainedAreaInCoreRow(i);
  return a;
}

// For a horizontal cut, part 0 is the upper part with rows [row, n) and part 1 the lower one with
// rows [0, row).
void setCaps(const BrovaBin& bin, unsigned row, std::vector<double>& caps) {
  const unsigned n = static_cast<unsigned>(bin._coreRows.size());
  caps.assign(2, 0.0);
  caps[0] = rowArea(bin, row, n);
  caps[1] = rowArea(bin, 0, row);
}

}  // namespace

// Places the cut when one part has no cells. It starts from a share of the row count, then
// enlarges the part with the cells until they fit or the empty part is down to one row. If both
// areas are zero, the first branch applies.
unsigned BaseBinSplitter::oneThirdRow(double cellArea0, double cellArea1,
                                      std::vector<double>& partCaps) const {
  const unsigned n = static_cast<unsigned>(_bin->_coreRows.size());
  const bool talk = _params.verb.forMajStats > 1 || _params.verb.forActions > 1;
  unsigned r = 0;
  if (cellArea1 == 0.0) {
    if (talk)
      std::cout << "Part 1 of H split has no cell area, giving it one third of total area\n";
    // Integer division: 10 rows give the empty lower part 11 / 3 = 3 of them, 5 rows give it 2.
    r = n <= 4 ? 1 : (n + 1) / 3;
  } else {
    if (talk)
      std::cout << "Part 0 of H split has no cell area, giving it one third of total area\n";
    // 10 rows give r = 19 / 3 = 6, so the empty upper part keeps the 4 rows from 6 to 9.
    r = std::min(n - 1, (2 * n - 1) / 3);
  }
  // The rule counts rows, not area: the part holding every cell takes further
  // rows while it would not fit and the other part keeps one.
  if (cellArea1 == 0.0) {
    while (r > 1 && lessThanDouble(rowArea(*_bin, r, n), cellArea0)) --r;
  } else {
    while (r + 1 < n && lessThanDouble(rowArea(*_bin, 0, r), cellArea1)) ++r;
  }
  setCaps(*_bin, r, partCaps);
  return r;
}

// Tries each row from 1 to n - 1 and returns the one where relative whitespace, 1 - cells /
// capacity, is shared most nearly in the ratio weight0 : weight1. partCaps returns the areas of
// that cut.
unsigned BaseBinSplitter::findBestSplitRow(double A0, double A1, double weight0, double weight1,
                                           std::vector<double>& partCaps) const {
  const unsigned n = static_cast<unsigned>(_bin->_coreRows.size());
  zovfatal(n >= 2, "can't choose a split row in bin " << _bin->_name << " of " << n << " rows");
  if (A0 == 0.0 || A1 == 0.0) return oneThirdRow(A0, A1, partCaps);
  unsigned best = 1;
  double bestCost = DBL_MAX, bestCap1 = 0.0, cap1 = 0.0;
  for (unsigned r = 1; r < n; ++r) {
    cap1 += _bin->getContainedAreaInCoreRow(r - 1);
    const double cap0 = _bin->_capacity - cap1;
    const double w0 = 1.0 - A0 / cap0, w1 = 1.0 - A1 / cap1;
    // Zero means the ratio is met: weights 2 and 1 with whitespace 0.4 and 0.2 cost |0.2 * 2 - 0.4
    // * 1| = 0. If both parts are overfilled, the larger weight gets the smaller overfill instead:
    // -0.1 and -0.2 cost |-0.1 * 2 + 0.2 * 1| = 0.
    const double cost = (w0 >= 0 || w1 >= 0) ? std::fabs(w1 * weight0 - w0 * weight1)
                                             : std::fabs(w0 * weight0 - w1 * weight1);
    // A part without sites gives no number: never better than another row.
    const double c = std::isnan(cost) ? DBL_MAX : cost;
    // The first row is taken even at cost DBL_MAX, so best and bestCap1 belong to a tried row. On
    // a tie the lower row stays.
    if (r == 1 || c < bestCost) {
      best = r;
      bestCost = c;
      bestCap1 = cap1;
    }
  }
  partCaps.assign(2, 0.0);
  partCaps[0] = _bin->_capacity - bestCap1;
  partCaps[1] = bestCap1;
  if (best > n) {
    std::cout << "\n\nERROR: new bin has no rows\nCell Areas: " << A0 << "  " << A1
              << "\nSplitRow:   " << best << "\n"
              << *_bin << "\n";
    zovfatalNow("new bin has no rows");
  }
  return best;
}

// Walks the cut from the given row, handing rows from the part with more relative whitespace to
// the other, until both have at least minWS. If a step would cost the giving part its own minimum,
// the walk stops before it. partCaps holds the areas for the returned row.
unsigned BaseBinSplitter::shiftSplitRow(unsigned row, double A0, double A1,
                                        std::vector<double>& partCaps, double minWS) const {
  const unsigned n = static_cast<unsigned>(_bin->_coreRows.size());
  if (A0 == 0.0 || A1 == 0.0) return oneThirdRow(A0, A1, partCaps);
  zovfatal(row >= 1 && row < n, "Couldn't return a row split");
  unsigned r = row;
  setCaps(*_bin, r, partCaps);
  double cap0 = partCaps[0], cap1 = partCaps[1];
  const double w0 = 1.0 - A0 / cap0, w1 = 1.0 - A1 / cap1;
  if (w0 >= minWS && w1 >= minWS) return r;
  auto forced = [&](unsigned at) {
    if (_params.verb.forActions >= 2)
      zovwarn(false, "Forced to return an illegal row split wrt localWS");
    return at;
  };
  // Part 0 has more room, so the cut moves up. With rows of area 100, caps 600 and 400, cells 300
  // and 380 and minWS 0.1, whitespace is 0.5 and 0.05; one more row gives caps 500 and 500,
  // whitespace 0.4 and 0.24, and r + 1 is returned.
  if (w0 > w1) {
    for (;;) {
      zovfatal(r < n, "Couldn't return a row split");
      const double m = _bin->getContainedAreaInCoreRow(r);
      // Giving this row away would leave part 0 without area, and the divisions below need a
      // positive capacity.
      if (m >= cap0) return forced(r);
      const double c0 = cap0 - m, c1 = cap1 + m;
      const double v0 = 1.0 - A0 / c0, v1 = 1.0 - A1 / c1;
      if (v0 >= minWS && v1 >= minWS) {
        partCaps = {c0, c1};
        return r + 1;
      }
      // Part 1 would have enough but part 0 would not; further steps only take more from part 0,
      // so the cut stays at r.
      if (v0 < minWS && v1 >= minWS) return forced(r);
      partCaps = {c0, c1};
      cap0 = c0, cap1 = c1;
      ++r;
    }
  }
  for (;;) {
    const double m = _bin->getContainedAreaInCoreRow(r - 1);
    if (m >= cap1) return forced(r);
    const double c0 = cap0 + m, c1 = cap1 - m;
    const double v0 = 1.0 - A0 / c0, v1 = 1.0 - A1 / c1;
    if (v0 >= minWS && v1 >= minWS) {
      partCaps = {c0, c1};
      return r - 1;
    }
    if (v0 >= minWS && v1 < minWS) return forced(r);
    partCaps = {c0, c1};
    cap0 = c0, cap1 = c1;
    --r;
    zovfatal(r > 0, "Couldn't return a row split");
  }
}

// Takes the first oracle row, shortest cut line first, that is near enough and leaves both parts
// minWS. Distance is in percent of the bin's height: with height 200 and maxPct 5, a row 8 away
// moves 4 percent and qualifies, one 10 away moves exactly 5 and does not.
unsigned BaseBinSplitter::snapRowToOracleFeature(unsigned row, double A0, double A1,
                                                 std::vector<double>& partCaps, double minWS,
                                                 double maxPct) const {
  if (A0 == 0.0 || A1 == 0.0) {
    setCaps(*_bin, row, partCaps);
    return row;
  }
  const CutLinePositionOracle oracle(*_bin);
  const double height = _bin->_bbox.yMax - _bin->_bbox.yMin;
  const double y = _bin->_coreRows[row]->getY();
  for (unsigned f : oracle.getHorizontalFeatures()) {
    setCaps(*_bin, f, partCaps);
    const double move = std::fabs(y - _bin->_coreRows[f]->getY()) * 100.0 / height;
    if (maxPct > move && 1.0 - A0 / partCaps[0] >= minWS && 1.0 - A1 / partCaps[1] >= minWS)
      return f;
  }
  // Each trial overwrote partCaps, so the areas of the unchanged row are put back.
  setCaps(*_bin, row, partCaps);
  return row;
}

unsigned BaseBinSplitter::shiftSplitRowAndSnap(unsigned row, double A0, double A1,
                                               std::vector<double>& partCaps, double minWS,
                                               double maxPct) const {
  const unsigned r = shiftSplitRow(row, A0, A1, partCaps, minWS);
  if (!_params.useCutOracle) return r;
  return snapRowToOracleFeature(r, A0, A1, partCaps, minWS, maxPct);
}

// Decides how far congestion weights may shape the cut: kFree uses them as they are, kUniform
// replaces them by equal weights, and kFloor uses them but asks each part to keep at least floor
// of relative whitespace.
BaseBinSplitter::CutLimit BaseBinSplitter::congestionCutLimit(double A0, double A1,
                                                              double& floor) const {
  const BrovaBin& b = *_bin;
  // A part without cells is cut by the one-third rule whatever the weights.
  if (A0 == 0.0 || A1 == 0.0) return CutLimit::kFree;
  const double ws = b._capacity > 0 ? (b._capacity - b._totalCellArea) / b._capacity : -1.0;
  if (lessThanDouble(0, b._totalMacroArea)) {
    if (b.macrosDominate()) return CutLimit::kUniform;
    // The first floor that the bin's own whitespace reaches is used. Both parts together cannot
    // keep a floor that lies above the whitespace of the whole bin.
    for (double f : {BrovaBin::kMacroBinSafeWS, BrovaBin::kMacroBinMinLocalWS})
      if (ws >= f) {
        floor = f;
        return CutLimit::kFloor;
      }
    return CutLimit::kUniform;
  }
  // Without macros: no part is overfilled while the bin has room for both.
  floor = 0.0;
  return ws >= 0.0 ? CutLimit::kFloor : CutLimit::kFree;
}

namespace {

// Whether either part of the cut has less relative whitespace than f.
bool shortOf(double A0, double A1, const std::vector<double>& caps, double f) {
  return 1.0 - A0 / caps[0] < f || 1.0 - A1 / caps[1] < f;
}

// The smaller relative whitespace of the two parts.
double leastWS(double A0, double A1, const std::vector<double>& caps) {
  return std::min(1.0 - A0 / caps[0], 1.0 - A1 / caps[1]);
}

}  // namespace

// Raises the floor so that unequal weights do not pack one part too densely: a part may reach the
// bin's density divided by q, the smaller weight over the larger. Capacity 1000, cells 600 and
// weights 1 and 0.8 give q = 0.8, density 0.75 and a floor of 0.25. The callback lets row cuts and
// x cuts share this rule.
double BaseBinSplitter::congestionDensityFloor(
    double A0, double A1, double weight0, double weight1, const std::vector<double>& partCaps,
    double floor, const std::function<void(std::vector<double>&)>& uniformCut) const {
  const double K = _bin->_capacity;
  if (!(weight0 > 0.0) || !(weight1 > 0.0) || !std::isfinite(weight0) || !std::isfinite(weight1) ||
      weight0 == weight1 || !(K > 0.0))
    return floor;
  const double q = std::min(weight0, weight1) / std::max(weight0, weight1);
  const double dense = 1.0 - (A0 + A1) / K / q;
  if (!(dense > floor) || !shortOf(A0, A1, partCaps, dense)) return floor;
  // No more whitespace for either part than the uniform cut leaves it.
  std::vector<double> uniform(2, 0.0);
  // If the uniform cut leaves its tighter part only 0.18, the 0.25 of the example becomes 0.18,
  // but not less than the floor passed in.
  uniformCut(uniform);
  return std::max(floor, std::min(dense, leastWS(A0, A1, uniform)));
}

// Chooses the weighted row first, derives the floor from the areas of that cut, and moves the row
// only if a part falls short. The uniform trial fills its own vector, so partCaps still describes
// the weighted cut.
unsigned BaseBinSplitter::congestionSplitRow(double A0, double A1, double weight0, double weight1,
                                             std::vector<double>& partCaps) const {
  double floor = 0.0;
  const CutLimit limit = congestionCutLimit(A0, A1, floor);
  if (limit == CutLimit::kUniform) return findBestSplitRow(A0, A1, 1.0, 1.0, partCaps);
  const unsigned r = findBestSplitRow(A0, A1, weight0, weight1, partCaps);
  if (limit != CutLimit::kFloor) return r;
  floor = congestionDensityFloor(
      A0, A1, weight0, weight1, partCaps, floor,
      [&](std::vector<double>& caps) { findBestSplitRow(A0, A1, 1.0, 1.0, caps); });
  if (shortOf(A0, A1, partCaps, floor)) return shiftSplitRow(r, A0, A1, partCaps, floor);
  return r;
}

// Follows congestionSplitRow step for step with x positions from the bin. shiftXSplit takes the
// floor before the cell areas, whereas shiftSplitRow takes it last.
double BaseBinSplitter::congestionXSplit(double A0, double A1, double snapRange, double weight0,
                                         double weight1, std::vector<double>& partCaps) const {
  double floor = 0.0;
  const CutLimit limit = congestionCutLimit(A0, A1, floor);
  if (limit == CutLimit::kUniform) return _bin->findXSplit(A0, A1, snapRange, 1.0, 1.0, partCaps);
  const double x = _bin->findXSplit(A0, A1, snapRange, weight0, weight1, partCaps);
  if (limit != CutLimit::kFloor) return x;
  floor = congestionDensityFloor(
      A0, A1, weight0, weight1, partCaps, floor,
      [&](std::vector<double>& caps) { _bin->findXSplit(A0, A1, snapRange, 1.0, 1.0, caps); });
  if (shortOf(A0, A1, partCaps, floor)) return _bin->shiftXSplit(x, floor, A0, A1, partCaps);
  return x;
}

namespace {

// The map's wire inside the part, scaled from the part's area to the bin's:
// the wire the bin would hold at the part's density. 0 for a part without
// area.
double wireAtBinArea(const ISPD04CongMap& map, const BBox& part, const BBox& bin) {
  // A part with a quarter of the bin's area and wire 30 returns 120, so parts of unequal size can
  // be compared.
  const double a = part.getWidth() * part.getHeight();
  return a > 0.0 ? map.getCongestion(part) * (bin.getWidth() * bin.getHeight() / a) : 0.0;
}

}  // namespace

std::pair<double, double> BaseBinSplitter::getCongestionRatiosH(unsigned row,
                                                                const ISPD04CongMap& map) const {
  const BBox& b = _bin->_bbox;
  const double y = _bin->_coreRows.at(row)->getY();
  return {wireAtBinArea(map, BBox(b.xMin, y, b.xMax, b.yMax), b),
          wireAtBinArea(map, BBox(b.xMin, b.yMin, b.xMax, y), b)};
}

std::pair<double, double> BaseBinSplitter::getCongestionRatiosV(double x,
                                                                const ISPD04CongMap& map) const {
  const BBox& b = _bin->_bbox;
  return {wireAtBinArea(map, BBox(b.xMin, b.yMin, x, b.yMax), b),
          wireAtBinArea(map, BBox(x, b.yMin, b.xMax, b.yMax), b)};
}

// Gives the part farther from the core centre a small target and the nearer part the rest. Cells
// without nets count as filler. Filler 30, other cells 70 and a total of 100 give t = 30 / 500 *
// 100 = 6, so the targets are 6 and 94.
bool BaseBinSplitter::partAreasForFillerCells(bool vertical, std::vector<double>& targets) const {
  const BBox core = _placer->getRBPlacement().getBBox(false);
  const double cx = (core.xMin + core.xMax) / 2, cy = (core.yMin + core.yMax) / 2;
  const HGraphWDimensions& hg = _placer->getHGraph();
  double F = 0.0, N = 0.0;
  for (unsigned id : _bin->_cellIds) {
    const double a = hg.getNodeWidth(id) * hg.getNodeHeight(id);
    (hg.getNodeByIdx(id).getDegree() == 0 ? F : N) += a;
  }
  if (_bin->_cellIds.empty() || F + N <= 0.0) return false;
  const double s = F / (F + N);
  if (s < 0.1 || s > 0.95) return false;
  const double total = _bin->_totalCellArea;
  const double t = F / (5 * (F + N)) * total;
  const BBox& b = _bin->_bbox;
  // In a bin left of the core centre the left part, 0, is farther out; in a bin above it the upper
  // part, also 0, is.
  const bool farFirst = vertical ? cx >= (b.xMin + b.xMax) / 2 : cy < (b.yMin + b.yMax) / 2;
  targets.assign(2, 0.0);
  targets[0] = farFirst ? t : total - t;
  targets[1] = farFirst ? total - t : t;
  return true;
}

// Shrinks a part without obstacles whose cells have less than half the other's total perimeter,
// leaving it its cell area and a fraction f of its free area. The cut comes back unchanged if no
// part qualifies, one is overfilled or the move is small.
double BaseBinSplitter::adjustSplitByUtilizationDensity(const PartitioningProblemForBrova& problem,
                                                        double cut, bool horizontal) const {
  const BBox& b = _bin->_bbox;
  const BBox B[2] = {
      horizontal ? BBox(b.xMin, cut, b.xMax, b.yMax) : BBox(b.xMin, b.yMin, cut, b.yMax),
      horizontal ? BBox(b.xMin, b.yMin, b.xMax, cut) : BBox(cut, b.yMin, b.xMax, b.yMax)};
  const double S[2] = {B[0].getWidth() * (B[0].yMax - B[0].yMin),
                       B[1].getWidth() * (B[1].yMax - B[1].yMin)};
  double h = DBL_MAX, p = DBL_MAX;
  for (const RBPCoreRow* r : _bin->_coreRows) {
    h = std::min(h, r->getHeight());
    p = std::min(p, r->getSiteSpacing());
  }
  const HGraphWDimensions& hg = _placer->getHGraph();
  const HGraphFixed& g = problem.getHGraph();
  const Partitioning& soln = problem.getSolnBuffers()[problem.getBestSolnNum()];
  double A[2] = {0, 0}, P[2] = {0, 0};
  bool blocked[2] = {false, false};
  for (unsigned cell : _bin->_cellIds) {
    const unsigned node = problem.localNodeOf(cell);
    if (node == UINT_MAX || g.isTerminal(node)) continue;
    const unsigned k = soln[node].isInPart(0) ? 0 : 1;
    A[k] += g.getNodeWeight(node);
    P[k] += 2 * hg.getNodeWidth(cell) + 2 * hg.getNodeHeight(cell);
  }
  for (unsigned id : _bin->_obstacleIds) {
    double w = hg.getNodeWidth(id), ht = hg.getNodeHeight(id);
    if (_placer->getPlacement().getOrient(id).isRotated90()) std::swap(w, ht);
    const Point& at = _placer->getPlacement()[id];
    for (unsigned k = 0; k < 2; ++k) {
      // The obstacle is clipped to each part. One that only touches the edge adds no area but
      // still marks the part as blocked.
      const double dx = std::min(at.x + w, B[k].xMax) - std::max(at.x, B[k].xMin);
      const double dy = std::min(at.y + ht, B[k].yMax) - std::max(at.y, B[k].yMin);
      if (dx < 0 || dy < 0) continue;
      A[k] += dx * dy;
      P[k] += 2 * dx + 2 * dy;
      blocked[k] = true;
    }
  }
  int k = -1;
  if (P[1] > 2 * P[0] && P[0] > 1e-4 && !blocked[0])
    k = 0;
  else if (P[0] > 2 * P[1] && P[1] > 1e-4 && !blocked[1])
    k = 1;
  if (k < 0 || A[0] > S[0] || A[1] > S[1]) return cut;
  const double rho = P[1 - k] / P[k];
  // The stronger the imbalance, the less free area stays: rho = 10 gives f = 0.8 - 0.3 = 0.5, and
  // S = 1000 with A = 600 then gives T = 800. From about rho = 14.2 on, f is 0.2.
  const double f = std::max(0.2, 0.8 - 0.003 * rho * rho);
  const double T = A[k] + (S[k] - A[k]) * f;
  double next = cut;
  if (horizontal)
    next = k == 0 ? B[0].yMax - T / B[0].getWidth() : B[1].yMin + T / B[1].getWidth();
  else
    next =
        k == 0 ? B[0].xMin + T / (B[0].yMax - B[0].yMin) : B[1].xMax - T / (B[1].yMax - B[1].yMin);
  const double move = std::fabs(next - cut);
  // With rows 10 high in a bin 300 high, 5 percent is 15, so the move must reach the larger bound
  // of two rows, 20.
  const bool far = horizontal ? move >= 2 * h && move >= 0.05 * (b.yMax - b.yMin)
                              : move >= 4 * p && move >= 0.05 * b.getWidth();
  return far ? next : cut;
}

void BaseBinSplitter::createHSplitBins(const PartitioningProblemForBrova& problem) {
  const HGraphFixed& g = problem.getHGraph();
  const Partitioning& soln = problem.getSolnBuffers()[problem.getBestSolnNum()];
  double A0 = 0.0, A1 = 0.0;
  for (unsigned i = 0; i < g.getNumNodes(); ++i) {
    if (g.isTerminal(i)) continue;
    (soln[i].isInPart(0) ? A0 : A1) += g.getNodeWeight(i);
  }
  // The split row rests on these two sums, so a mismatch with the bin's own total is fatal.
  if (!equalDouble(A0 + A1, _bin->_totalCellArea)) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "Areas do not sum: %f %f : %f\n", A0, A1, _bin->_totalCellArea);
    zovfatalNow(buf);
  }
  std::vector<double> caps(2, 0.0);
  createHSplitBins(problem, findBestSplitRow(A0, A1, 1, 1, caps));
}
