// Capacities and tolerances, the hypergraph with propagated terminals, net
// weights, two-bin dimensions, the solution buffer and pre-fixing of the
// partitioning problem of a bin.
#include "topdown/partProbForBrova.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <span>

#include "HGraph/hgWDims.h"
#include "Partitioning/partitionData.h"
#include "ZovCommon/zovassert.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/subHGForBrova.h"

// Scratch map from cell to local node, shared by all problems. Its entries are UINT_MAX except
// while a sub-hypergraph is being filled: startSubHGraph sets them and finishSubHGraph clears them
// again. Problems must therefore be built one after the other.
std::vector<unsigned> PartitioningProblemForBrova::_localOfCell;

namespace {

constexpr double kUnitWeight = 15.0;
constexpr unsigned kMaxUnweightedNetPins = 100;
// The sides are bit masks: bit 0 stands for part 0 and bit 1 for part 1, so 3 leaves a node free
// to go to either.
const PartitionIds kPart0 = 1u;
const PartitionIds kPart1 = 2u;
const PartitionIds kFree = 3u;

// A negative setting switches its method off. Zero counts as on, and so does a value that rounding
// has put just below it.
bool enabled(double setting) { return setting > -1e-6; }

// ceil(log2 n), with log2 n taken as ln n / ln 2; 0 for n <= 1.
double ceilLog2(unsigned n) {
  // Five rows give ceil(2.32) = 3, the number of halvings that bring them down to single rows.
  if (n <= 1) return 0.0;
  return std::ceil(std::log(static_cast<double>(n)) / 0.6931471805599453);
}

}  // namespace

// --- tolerance primitives ---

double PartitioningProblemForBrova::binCellArea() const { return _bins[0]->_totalCellArea; }

// Negative for an overfull bin, and 0 for a bin without capacity.
double PartitioningProblemForBrova::binWhitespace() const {
  const double C = _bins[0]->_capacity;
  return C > 0.0 ? (C - binCellArea()) / C : 0.0;
}

bool PartitioningProblemForBrova::smallWhitespace() const {
  const BrovaSplitterParams& sp = _placer.getParams().splitterParams;
  return sp.repartSmallWS && binWhitespace() < sp.smallWS;
}

// x is the full width of the window as a fraction of the cell area, half on either side of the
// target. With area 200, target 100 and x = 0.1 the part may hold 90 to 110. Limits are cut at 0
// and at the whole area, so a target near either end gets a narrower window.
void PartitioningProblemForBrova::setTolerance(double x) {
  const double a = binCellArea();
  for (unsigned p = 0; p < 2; ++p) {
    maxCap(p) = std::min(target(p) + x * a / 2, a);
    minCap(p) = std::max(target(p) - x * a / 2, 0.0);
  }
}

// Scales the distance of each limit from its target and leaves the target alone: with target 100
// and maximum 110, a factor of 0.5 gives 105.
void PartitioningProblemForBrova::multiplyTolerance(double x) {
  const double a = binCellArea();
  for (unsigned p = 0; p < 2; ++p) {
    const double t = target(p);
    maxCap(p) = std::min(t + (maxCap(p) - t) * x, a);
    minCap(p) = std::max(t - x * (t - minCap(p)), 0.0);
  }
}

// The inverse of setTolerance as long as no limit was cut off: limits 90 and 110 with area 200
// give 0.1. The narrower of the two parts' windows counts, and without cell area the answer is 0.
double PartitioningProblemForBrova::getTolerance(unsigned dim) const {
  const double a = binCellArea();
  if (!(a > 0.0)) return 0.0;
  const CapacityTable& mx = *_maxCapacities;
  const CapacityTable& mn = *_minCapacities;
  return std::min((mx[0][dim] - mn[0][dim]) / a, (mx[1][dim] - mn[1][dim]) / a);
}

// Brings the tolerance to x. A window of about zero width cannot be scaled, so it is set afresh;
// otherwise scaling keeps a lopsided window lopsided. A smaller x would shrink it, so callers
// compare first.
void PartitioningProblemForBrova::increaseTolerance(double x) {
  const double cur = getTolerance(0);
  if (cur <= 1e-6)
    setTolerance(x);
  else
    multiplyTolerance(x / cur);
}

// --- part areas and whitespace methods ---

void PartitioningProblemForBrova::partAreasH(unsigned cutRow, double& c0, double& c1) const {
  const BrovaBin& bin = *_bins[0];
  const unsigned n = static_cast<unsigned>(bin._coreRows.size());
  // Without a cut row, or with a single row, there are no rows to share out and the capacity is
  // halved in whole units: 7 becomes 4 and 3.
  if (cutRow == UINT_MAX || n <= 1) {
    c0 = std::ceil(bin._capacity / 2);
    c1 = std::floor(bin._capacity / 2);
    return;
  }
  c0 = c1 = 0.0;
  // Rows are counted from the bottom, so those below the cut row belong to part 1, the lower part.
  for (unsigned r = 0; r < n; ++r) (r < cutRow ? c1 : c0) += bin.getContainedAreaInCoreRow(r);
}

void PartitioningProblemForBrova::partAreasV(double cutX, double& c0, double& c1) const {
  const BrovaBin& bin = *_bins[0];
  // A single row is halved as in partAreasH, wherever the cut lies.
  if (bin._coreRows.size() <= 1) {
    c0 = std::ceil(bin._capacity / 2);
    c1 = std::floor(bin._capacity / 2);
    return;
  }
  std::vector<double> caps(2, 0.0);
  bin.computePartAreas(cutX, caps);
  c0 = caps[0];
  c1 = caps[1];
}

// Targets in proportion to the part areas.
static void proportionalTargets(double c0, double C, double a, double& t0, double& t1) {
  // Capacities of 60 out of 100 with cell area 80 give targets 48 and 32. The second is taken as
  // the remainder so that both add up to the cell area; without capacity the area is halved.
  t0 = C > 0.0 ? c0 / C * a : a / 2;
  t1 = a - t0;
}

// Keeps at least the fraction s of each part's area free. The minimum of a part is what the other
// part's maximum leaves over: areas 60 and 40, cell area 80 and s = 0.1 give maxima 54 and 36 and
// minima 44 and 26. The bin's whitespace must be at least s, or the minima would pass the maxima;
// chainH tests this.
void PartitioningProblemForBrova::applySafeWS(double c0, double c1, double s) {
  const double a = binCellArea();
  proportionalTargets(c0, _bins[0]->_capacity, a, target(0), target(1));
  maxCap(0) = std::min((1 - s) * c0, a);
  maxCap(1) = std::min((1 - s) * c1, a);
  minCap(0) = a - maxCap(1);
  minCap(1) = a - maxCap(0);
}

// Spreads the loss of whitespace evenly over the remaining halvings of the rows, so that about the
// fraction m is left at the end. A part keeps at least the fraction k * ws free: with ws = 0.2, m
// = 0.05 and four rows, e is 2 and k is 0.5, so the parts keep 10% now and 5% after the next
// halving.
void PartitioningProblemForBrova::applyMinLocalWS(double c0, double c1, double m) {
  const double a = binCellArea();
  const double ws = binWhitespace();
  proportionalTargets(c0, _bins[0]->_capacity, a, target(0), target(1));
  const double e = ceilLog2(static_cast<unsigned>(_bins[0]->_coreRows.size()));
  double k = 1.0;
  if (ws > 0.0) {
    const double ratio = std::max(m / ws, 0.0);
    // With one row there is no further halving, and the exponent 1 / e would divide by zero.
    // Whitespace above m lets a part fill completely; otherwise the parts keep the bin's own
    // fraction.
    if (e == 0.0)
      k = ratio < 1.0 ? 0.0 : 1.0;
    else
      k = std::pow(ratio, 1.0 / e);
  }
  const double cands[2] = {(1 - k) * c0 + (1 - ws) * k * c0, (1 - k) * c1 + (1 - ws) * k * c1};
  maxCap(0) = std::min(cands[0], a);
  maxCap(1) = std::min(cands[1], a);
  minCap(0) = a - maxCap(1);
  minCap(1) = a - maxCap(0);
}

void PartitioningProblemForBrova::applyPaperMethod(double c0, double c1) {
  const BrovaBin& bin = *_bins[0];
  const double a = binCellArea();
  const double C = bin._capacity;
  // Sets the targets for both cases below: a bin with room gets maxima from its utilization, a
  // full or overfull one a window around the target.
  proportionalTargets(c0, C, a, target(0), target(1));
  if (a < C) {
    const double u = 1 - binWhitespace();
    const double p = 1.0 / (ceilLog2(static_cast<unsigned>(bin._coreRows.size())) + 1);
    // (1 - k) C_i + k u C_i with k = (u^p - u) / (u^p ws), that is C_i u^(1-p).
    const double f = std::pow(u, 1 - p);
    maxCap(0) = std::min(c0 * f, a);
    maxCap(1) = std::min(c1 * f, a);
    minCap(0) = a - maxCap(1);
    minCap(1) = a - maxCap(0);
    return;
  }
  // A full bin has no whitespace to derive a window from, so half a median cell is allowed on
  // either side of each target.
  const double L = bin._medianCellArea;
  for (unsigned i = 0; i < 2; ++i) {
    maxCap(i) = std::min(target(i) + L / 2, a);
    minCap(i) = std::max(target(i) - L / 2, 0.0);
  }
}

// The H and V setters differ just in how the cut is turned into part areas; the rule that is then
// applied is the same for both directions.
void PartitioningProblemForBrova::setSafeWSToleranceH(unsigned cutRow, double ws) {
  double c0, c1;
  partAreasH(cutRow, c0, c1);
  applySafeWS(c0, c1, ws);
}

void PartitioningProblemForBrova::setMinLocalWSToleranceH(unsigned cutRow, double ws) {
  double c0, c1;
  partAreasH(cutRow, c0, c1);
  applyMinLocalWS(c0, c1, ws);
}

void PartitioningProblemForBrova::setPaperMethodToleranceH(unsigned cutRow) {
  double c0, c1;
  partAreasH(cutRow, c0, c1);
  applyPaperMethod(c0, c1);
}

void PartitioningProblemForBrova::setSafeWSToleranceV(double cutX, double ws) {
  double c0, c1;
  partAreasV(cutX, c0, c1);
  applySafeWS(c0, c1, ws);
}

void PartitioningProblemForBrova::setMinLocalWSToleranceV(double cutX, double ws) {
  double c0, c1;
  partAreasV(cutX, c0, c1);
  applyMinLocalWS(c0, c1, ws);
}

void PartitioningProblemForBrova::setPaperMethodToleranceV(double cutX) {
  double c0, c1;
  partAreasV(cutX, c0, c1);
  applyPaperMethod(c0, c1);
}

// --- targets ---

void PartitioningProblemForBrova::targetsFromPart0Capacity() {
  // _part0Capacity must belong to the present cut: the constructor receives it and boundsFollowCut
  // renews it when the cut has moved.
  proportionalTargets(_part0Capacity, _bins[0]->_capacity, binCellArea(), target(0), target(1));
}

// With region constraints honoured, the share that the utilization regions ask for replaces the
// share by capacity. The fixed-tolerance flag set here is read by calculateTolerance_LargeH, so
// this must run first.
void PartitioningProblemForBrova::calculateCapacities_LargeH() {
  targetsFromPart0Capacity();
  if (!_placer.getParams().splitterParams.honorRgnConstr) return;
  std::vector<double> f;
  if (!hPartCapsFrmRgnConstr(_splitRow, f)) return;
  target(0) = binCellArea() * f[0];
  target(1) = binCellArea() - target(0);
  _fixedTolerance = true;
}

void PartitioningProblemForBrova::calculateCapacities_LargeV() {
  targetsFromPart0Capacity();
  if (!_placer.getParams().splitterParams.honorRgnConstr) return;
  std::vector<double> f;
  // If no region touches the bin, the function answers false and the targets by capacity stay.
  if (!vPartCapsFrmRgnConstr(_splitPoint, f)) return;
  target(0) = binCellArea() * f[0];
  target(1) = binCellArea() - target(0);
  _fixedTolerance = true;
}

void PartitioningProblemForBrova::calculateCapacities_LargeH_repart() {
  targetsFromPart0Capacity();
}
void PartitioningProblemForBrova::calculateCapacities_LargeV_repart() {
  targetsFromPart0Capacity();
}
void PartitioningProblemForBrova::calculateCapacities_SmallH() { targetsFromPart0Capacity(); }
void PartitioningProblemForBrova::calculateCapacities_SmallV() { targetsFromPart0Capacity(); }

// Fractions of the cell area for parts of site areas c0, c1 (boxes b0, b1).
static bool fractionsFromRegions(const BrovaBin& bin, const RBPlacement& rbp, const BBox& b0,
                                 const BBox& b1, double c0, double c1,
                                 std::vector<double>& fractions) {
  // S sums the site area inside the regions and Q the cell area they call for. The remaining cells
  // spread over the area outside. With parts of 100 each, a region covering 50 of part 0 at 0.9,
  // and cell area 120, Q0 is 45 and the other 75 split 25 to 50, so the parts get 70 and 50.
  double S0 = 0, S1 = 0, Q0 = 0, Q1 = 0;
  for (const RBPlacement::UtilRegion& reg : rbp._utilRegions) {
    const double s0 = bin.getContainedAreaInBBox(b0.intersect(reg.first));
    const double s1 = bin.getContainedAreaInBBox(b1.intersect(reg.first));
    S0 += s0;
    S1 += s1;
    Q0 += reg.second * s0;
    Q1 += reg.second * s1;
  }
  bool result = !(S0 == 0.0 && S1 == 0.0);
  const double F0 = c0 - S0, F1 = c1 - S1;
  fractions.assign(2, 0.5);
  // The regions cover the whole bin, or more when they overlap, so no outside area can take the
  // remaining cells.
  if (F0 + F1 <= 0.0) {
    if (c0 + c1 > 0.0) fractions = {c0 / (c0 + c1), c1 / (c0 + c1)};
    return false;
  }
  // Negative when the regions ask for more area than the cells have, which is why the shares below
  // are cut at 0.
  const double rest = bin._totalCellArea - Q0 - Q1;
  const double g0 = std::max(0.0, rest * F0 / (F0 + F1) + Q0);
  const double g1 = std::max(0.0, rest * F1 / (F0 + F1) + Q1);
  if (g0 + g1 > 0.0) fractions = {g0 / (g0 + g1), g1 / (g0 + g1)};
  return result;
}

bool PartitioningProblemForBrova::hPartCapsFrmRgnConstr(unsigned cutRow,
                                                        std::vector<double>& fractions) const {
  const BrovaBin& bin = *_bins[0];
  const unsigned n = static_cast<unsigned>(bin._coreRows.size());
  // A cut row beyond the last one, UINT_MAX included, puts the cut at the top of the bin and gives
  // every row to part 1.
  const unsigned r = std::min(cutRow, n);
  const double y = r < n ? bin._coreRows[r]->getY() : bin._bbox.yMax;
  const BBox b0(bin._bbox.xMin, y, bin._bbox.xMax, bin._bbox.yMax);
  const BBox b1(bin._bbox.xMin, bin._bbox.yMin, bin._bbox.xMax, y);
  double c1 = 0.0;
  for (unsigned i = 0; i < r; ++i) c1 += bin.getContainedAreaInCoreRow(i);
  return fractionsFromRegions(bin, _placer.getRBPlacement(), b0, b1, bin._capacity - c1, c1,
                              fractions);
}

bool PartitioningProblemForBrova::vPartCapsFrmRgnConstr(double cutX,
                                                        std::vector<double>& fractions) const {
  const BrovaBin& bin = *_bins[0];
  const BBox b0(bin._bbox.xMin, bin._bbox.yMin, cutX, bin._bbox.yMax);
  const BBox b1(cutX, bin._bbox.yMin, bin._bbox.xMax, bin._bbox.yMax);
  const double c0 = bin.getContainedAreaInBBox(b0);
  return fractionsFromRegions(bin, _placer.getRBPlacement(), b0, b1, c0, bin._capacity - c0,
                              fractions);
}

// --- tolerance choice ---

bool PartitioningProblemForBrova::wsMethodsEnabled() const {
  const BrovaSplitterParams& sp = _placer.getParams().splitterParams;
  return enabled(sp.safeWS) || enabled(sp.minLocalWS);
}

bool PartitioningProblemForBrova::chainH() {
  const BrovaSplitterParams& sp = _placer.getParams().splitterParams;
  const double ws = binWhitespace();
  const bool h = isHorizontal();
  if (enabled(sp.safeWS) && ws >= sp.safeWS) {
    h ? setSafeWSToleranceH(_splitRow, sp.safeWS) : setSafeWSToleranceV(_splitPoint, sp.safeWS);
    return false;
  }
  if (enabled(sp.minLocalWS) && ws >= sp.minLocalWS) {
    h ? setMinLocalWSToleranceH(_splitRow, sp.minLocalWS)
      : setMinLocalWSToleranceV(_splitPoint, sp.minLocalWS);
    return false;
  }
  h ? setPaperMethodToleranceH(_splitRow) : setPaperMethodToleranceV(_splitPoint);
  return true;
}

// Uses the constant unless the whitespace method is on and at least one of its thresholds is
// enabled, so unlike chainH alone it does not reach the paper method with both disabled.
void PartitioningProblemForBrova::chainV(double constant) {
  if (!_placer.getParams().splitterParams.wsTolMethod || !wsMethodsEnabled()) {
    setTolerance(constant);
    return;
  }
  chainH();
}

// Widens the window to the minimum tolerance and leaves a wider one as it is. Horizontal callers
// have the raise recorded in _toleranceRaised.
void PartitioningProblemForBrova::raiseToMinimum(bool setFlag) {
  const double minTol = _placer.getParams().splitterParams.minTol;
  if (!(getTolerance(0) < minTol)) return;
  increaseTolerance(minTol);
  if (setFlag) _toleranceRaised = true;
}

void PartitioningProblemForBrova::calculateTolerance_LargeH() {
  const BrovaSplitterParams& sp = _placer.getParams().splitterParams;
  _lowWhitespace = smallWhitespace();
  _toleranceRaised = false;
  // Targets from region constraints, or a caller's wish for a fixed tolerance, come before every
  // other choice and allow just a narrow window.
  if (_fixedTolerance) {
    setTolerance(0.05);
    return;
  }
  if (sp.repart || _lowWhitespace || !sp.wsTolMethod) {
    setTolerance(sp.defaultTol);
    return;
  }
  const bool verbose = sp.verb.forActions > 4;
  const bool paper = chainH();
  // The 0.2 limit applies to the paper method alone; windows from the two whitespace thresholds
  // may be wider. Setting it anew also centres the window on the target.
  if (paper && getTolerance(0) > 0.2) {
    if (verbose) std::cout << "Initial Tolerance " << getTolerance(0) * 100 << '\n';
    setTolerance(0.2);
    if (verbose) std::cout << "New Tolerance " << getTolerance(0) * 100 << '\n';
  }
  if (getTolerance(0) < sp.minTol) {
    if (verbose) std::cout << "Initial Tolerance " << getTolerance(0) * 100 << '\n';
    raiseToMinimum(true);
    if (verbose) std::cout << "New Tolerance " << getTolerance(0) * 100 << '\n';
  }
}

void PartitioningProblemForBrova::calculateTolerance_LargeV() {
  const BrovaSplitterParams& sp = _placer.getParams().splitterParams;
  // The flag is recorded for later readers; in this direction it does not change the tolerance.
  _lowWhitespace = smallWhitespace();
  if (!sp.wsTolMethod || !wsMethodsEnabled()) {
    setTolerance(_fixedTolerance ? 0.05 : sp.defaultTol);
    return;
  }
  chainH();
  raiseToMinimum(false);
}

// Tolerance of a small-whitespace repartitioning: at least the whitespace
// and the share of a (part of a) median cell in each target.
static double repartTolerance(double ws, double cell, double t0, double t1) {
  // With whitespace 0.03, cell area 2 and targets 50 and 40 the candidates are 0.03, 0.04 and
  // 0.05, and 0.05 wins. A target of zero is passed over to avoid the division.
  double tol = std::max(ws, 0.0);
  if (t1 > 0.0) tol = std::max(tol, cell / t1);
  if (t0 > 0.0) tol = std::max(tol, cell / t0);
  return tol;
}

void PartitioningProblemForBrova::calculateTolerance_LargeH_repart() {
  const BrovaSplitterParams& sp = _placer.getParams().splitterParams;
  const double L = _bins[0]->_medianCellArea;
  if (smallWhitespace()) {
    _lowWhitespace = true;
    setTolerance(repartTolerance(binWhitespace(), L / 2, target(0), target(1)));
  } else {
    _lowWhitespace = false;
    if (_fixedTolerance || !sp.wsTolMethod)
      setTolerance(sp.defaultRepartTol);
    else
      chainH();
  }
  const double a = binCellArea();
  // The window ends at least one median cell wide: a median of 4 in a cell area of 100 asks for
  // 0.04. A narrower window could keep a typical cell from moving at all.
  if (a > 0.0 && L / a > getTolerance(0)) increaseTolerance(L / a);
}

void PartitioningProblemForBrova::calculateTolerance_LargeV_repart() {
  // The horizontal version fits as it stands, since chainH looks up the cut direction itself.
  calculateTolerance_LargeH_repart();
}

void PartitioningProblemForBrova::calculateTolerance_SmallH(bool medium) {
  const BrovaSplitterParams& sp = _placer.getParams().splitterParams;
  _toleranceRaised = false;
  // A medium bin short of whitespace goes on to chainH even when both settings tested in the other
  // branch are off.
  if (medium && smallWhitespace()) {
    _lowWhitespace = true;
  } else {
    _lowWhitespace = false;
    if (!(sp.repart || sp.wsTolMethod)) {
      setTolerance(sp.defaultTol);
      return;
    }
  }
  chainH();
  // Small bins keep whatever the chain gave them; just medium ones are lifted to the minimum.
  if (medium) raiseToMinimum(true);
}

void PartitioningProblemForBrova::calculateTolerance_SmallV(bool medium) {
  const BrovaSplitterParams& sp = _placer.getParams().splitterParams;
  _lowWhitespace = medium && smallWhitespace();
  if (!sp.wsTolMethod || !wsMethodsEnabled()) {
    setTolerance(sp.defaultTol);
    return;
  }
  chainH();
  // Applies to small and medium bins alike and leaves _toleranceRaised untouched.
  raiseToMinimum(false);
}

void PartitioningProblemForBrova::calculateTolerance_SmallH_repart(bool medium) {
  const BrovaSplitterParams& sp = _placer.getParams().splitterParams;
  if (medium && smallWhitespace()) {
    _lowWhitespace = true;
    // A whole median cell counts here, while the vertical version and the large bins use half of
    // one.
    setTolerance(repartTolerance(binWhitespace(), _bins[0]->_medianCellArea, target(0), target(1)));
    return;
  }
  _lowWhitespace = false;
  if (!sp.wsTolMethod)
    setTolerance(sp.defaultRepartTol);
  else
    chainH();
}

void PartitioningProblemForBrova::calculateTolerance_SmallV_repart(bool medium) {
  const BrovaSplitterParams& sp = _placer.getParams().splitterParams;
  if (medium && smallWhitespace()) {
    _lowWhitespace = true;
    setTolerance(
        repartTolerance(binWhitespace(), _bins[0]->_medianCellArea / 2, target(0), target(1)));
    return;
  }
  _lowWhitespace = false;
  chainV(sp.defaultRepartTol);
}

// --- cell bloating ---

void PartitioningProblemForBrova::cellBloating() {
  // Hands half of the bin's free area to the congested cells in proportion to their ratios.
  // Capacity 120 and cell area 100 leave h = 10, which ratios of 1.5 and 0.5 split into 7.5 and
  // 2.5. No cell grows beyond twice its weight, and since the additions never exceed h, the bin
  // cannot become overfull.
  const BrovaBin& bin = *_bins[0];
  const double h = (bin._capacity - bin._totalCellArea) / 2;
  // A full or overfull bin has nothing to hand out.
  if (h <= 0.0 || std::fabs(h) < 1e-6) return;
  const std::vector<double>& ratio = _placer._cellCongestion;
  const double threshold = _placer._bloatThreshold;
  auto congested = [&](unsigned c) {
    // Cells past the end of the ratio list count as not congested; a ratio equal to the threshold
    // counts as congested.
    return c < ratio.size() && !lessThanDouble(ratio[c], threshold);
  };
  double R = 0.0;
  for (unsigned c : bin._cellIds)
    if (congested(c)) R += ratio[c];
  if (!(R > 0.0)) return;
  HGraphFixed& graph = *_subHGraph;
  for (unsigned c : bin._cellIds) {
    if (!congested(c)) continue;
    const unsigned node = localNodeOf(c);
    if (node == UINT_MAX) continue;
    const double w = _placerHGraph.getNodeWeight(c);
    graph.setWeight(node, std::min(w + ratio[c] / R * h, 2 * w));
  }
}

// Maps a netlist cell to its node in this problem, or to UINT_MAX when it has none. In
// whole-netlist mode the numbers are the same, while a sub-hypergraph is looked up in its map. For
// a shredded cell the map holds its last shred.
unsigned PartitioningProblemForBrova::localNodeOf(unsigned cell) const {
  if (_subHGraph == nullptr) return UINT_MAX;
  if (!_ownsSubHGraph) return cell < _subHGraph->getNumNodes() ? cell : UINT_MAX;
  const auto& map = static_cast<const SubHGraph*>(_subHGraph)->_nodeMap;
  const auto it = map.find(cell);
  return it == map.end() ? UINT_MAX : it->second;
}

void PartitioningProblemForBrova::nameHGraphNodes() {
  // The whole netlist belongs to the placer and already has its own names.
  if (!_ownsSubHGraph || _subHGraph == nullptr) return;
  static_cast<SubHGraphForBrova*>(_subHGraph)->nameAfterParent(_placerHGraph);
}

// --- hypergraph with propagated terminals ---

PartitioningProblemForBrova::Boundaries PartitioningProblemForBrova::computeBoundaries() const {
  // Finds the lines that decide to which part an outside pin is propagated. Terminals are compared
  // with the middle of the gap between the parts, movable cells with a band reaching 30% into each
  // part. For parts 50 to 100 and 0 to 50, the middle is 50 and the band runs from 35 to 65.
  const BBox& P0 = _partitionBoxes[0];
  const BBox& P1 = _partitionBoxes[1];
  Boundaries b;
  if (isHorizontal()) {
    // Two bins may lie apart, and then the gap is shared equally; overlapping boxes count as
    // having no gap.
    const double gap = std::max(P0.yMin - P1.yMax, 0.0);
    b.p0Bottom = P0.yMin - gap / 2;
    b.p1Top = P1.yMax + gap / 2;
    b.p0Boundry = b.p0Bottom + 0.3 * (P0.yMax - b.p0Bottom);
    b.p1Boundry = b.p1Top - 0.3 * (b.p1Top - P1.yMin);
  } else {
    const double gap = std::max(P1.xMin - P0.xMax, 0.0);
    b.p0Right = P0.xMax + gap / 2;
    b.p1Left = P1.xMin - gap / 2;
    b.p0Boundry = b.p0Right - 0.3 * (b.p0Right - P0.xMin);
    b.p1Boundry = b.p1Left + 0.3 * (P1.xMax - b.p1Left);
  }
  // The extreme cuts that the minimum capacities allow; only problems whose
  // capacities exist before their hypergraph (two-bin problems) have them.
  const BrovaSplitterParams& sp = _placer.getParams().splitterParams;
  if (sp.newFuzzy && (!sp.newFuzzyOnlyRepart || _isRepartition) && _maxCapacities &&
      _minCapacities && _capacities != nullptr) {
    // The band now spans the cuts that the minimum capacities still allow. With minimum shares of
    // 0.4 each over a height of 100 starting at 0, p0Boundry is 60 and p1Boundry is 40. Minima
    // that add up to the whole area make both lines meet.
    const double T = _capacityTable[0][0] + _capacityTable[1][0];
    if (T > 0.0) {
      const double e0 = (*_minCapacities)[0][0] / T, e1 = (*_minCapacities)[1][0] / T;
      if (isHorizontal()) {
        const double L = P0.yMax - P1.yMin;
        b.p0Boundry = P0.yMax - e0 * L;
        b.p1Boundry = P1.yMin + e1 * L;
      } else {
        const double L = P1.xMax - P0.xMin;
        b.p0Boundry = P0.xMin + e0 * L;
        b.p1Boundry = P1.xMax - e1 * L;
      }
    }
  }
  return b;
}

std::vector<unsigned> PartitioningProblemForBrova::problemCells() const {
  // The order fixes the local numbering: startSubHGraph gives the k-th cell of this list node 2 +
  // k.
  std::vector<unsigned> cells;
  std::size_t n = 0;
  for (const BrovaBin* b : _bins) n += b->_cellIds.size();
  cells.reserve(n);
  for (const BrovaBin* b : _bins) cells.insert(cells.end(), b->_cellIds.begin(), b->_cellIds.end());
  return cells;
}

bool PartitioningProblemForBrova::inProblemBins(unsigned node) const {
  // Nodes beyond the map, or without a bin, count as outside and are propagated.
  const BrovaBin* b = node < _cellToBin.size() ? _cellToBin[node] : nullptr;
  if (b == nullptr) return false;
  return b == _bins[0] || (_bins.size() == 2 && b == _bins[1]);
}

// The netlist can be used in place when the bins hold all its movable cells and terminals are a
// small enough part of it. With 50 terminals among 1000 nodes the threshold must exceed 0.05.
bool PartitioningProblemForBrova::wholeNetlistMode(unsigned numCells) const {
  const unsigned nodes = _placerHGraph.getNumNodes();
  const unsigned terms = _placerHGraph.getNumTerminals();
  if (nodes == 0 || nodes - terms != numCells) return false;
  return _placer.getParams().splitterParams.termMergeThreshold >
         static_cast<double>(terms) / static_cast<double>(nodes);
}

// Works directly on the placer's netlist. Terminals are not merged into two here but kept, each
// with its own pad and, where its location is clear, its own side. _ownsSubHGraph is false so that
// the destructor does not delete the netlist.
void PartitioningProblemForBrova::useWholeNetlist(const Boundaries& b) {
  if (_params.verbosity.forActions != 0)
    std::cout << "Splitting the entire netlist, saving memory by not building a new subgraph"
              << '\n';
  HGraphWDimensions& netlist = _placer.netlistForUpdate();
  _subHGraph = &netlist;
  _ownsSubHGraph = false;
  _hgraph = &netlist;
  _numNets = _numEssNets = netlist.getNumEdges();
  _numPins = _numEssPins = netlist.getNumPins();
  // Terminals must not add to the area of a part. The zeros remain in the placer's netlist for the
  // lifetime of this problem, until the destructor restores the weights.
  netlist.temporarilyZeroOutTermWeights();

  const unsigned terms = netlist.getNumTerminals();
  const PlacementWOrient& pl = _placer.getPlacement();
  _termToBlock.assign(terms, UINT_MAX);
  _pads.clear();
  for (unsigned t = 0; t < terms; ++t) {
    _termToBlock[t] = t;
    double w = netlist.getNodeWidth(t), h = netlist.getNodeHeight(t);
    if (pl.getOrient(t).isRotated90()) std::swap(w, h);
    _pads.emplace_back(pl[t].x, pl[t].y, pl[t].x + w, pl[t].y + h);
  }
  _terminalToBlock = &_termToBlock;
  _padBlocks = &_pads;
  _setPadBlockCenters();

  _fixed = std::make_unique<Partitioning>(netlist.getNumNodes(), kFree);
  for (unsigned t = 0; t < terms; ++t) {
    const auto nets = netlist.getNodeByIdx(t).edges();
    // A terminal without nets has no pin to look up, so its own location stands in; otherwise the
    // pin on its first net decides.
    const BBox box = nets.empty() ? BBox(pl[t]) : _placer.getPinLocation(t, nets[0]->getIndex());
    if (isHorizontal()) {
      // With the band from 35 to 65, a pin box from 30 to 40 is fixed to part 1 and one from 60 to
      // 70 to part 0. A box inside the band, or spanning it, leaves the terminal free.
      if (box.yMin <= b.p1Boundry && box.yMax < b.p0Boundry)
        (*_fixed)[t] = kPart1;
      else if (box.yMin > b.p1Boundry && box.yMax >= b.p0Boundry)
        (*_fixed)[t] = kPart0;
    } else {
      if (box.xMin <= b.p0Boundry && box.xMax < b.p1Boundry)
        (*_fixed)[t] = kPart0;
      else if (box.xMin > b.p0Boundry && box.xMax >= b.p1Boundry)
        (*_fixed)[t] = kPart1;
    }
  }
  _fixedConstr = _fixed.get();
}

// Nodes 0 and 1 are reserved for the two part terminals, so cells start at node 2. The new graph
// belongs to the problem; nets may be added until finishSubHGraph is called.
SubHGraphForBrova* PartitioningProblemForBrova::startSubHGraph(const std::vector<unsigned>& cells) {
  const unsigned n = static_cast<unsigned>(cells.size());
  auto* graph = new SubHGraphForBrova(2, n, UINT_MAX);
  _subHGraph = graph;
  _ownsSubHGraph = true;
  _hgraph = graph;
  // The shared map grows to the largest netlist seen and does not shrink; new entries start as
  // unused.
  if (_localOfCell.size() < _placerHGraph.getNumNodes())
    _localOfCell.resize(_placerHGraph.getNumNodes(), UINT_MAX);
  graph->_nodeMap.reserve(n);
  // Roughly one net per cell; growing the net map rehashes it repeatedly.
  graph->_edgeMap.reserve(std::min<std::size_t>(_placerHGraph.getNumEdges(), 2 * std::size_t(n)));
  for (unsigned k = 0; k < n; ++k) {
    const unsigned c = cells[k];
    zovfatal(c < _placerHGraph.getNumNodes(), "Cell " << c << " of a bin is not in the netlist of "
                                                      << _placerHGraph.getNumNodes() << " nodes");
    const unsigned local = 2 + k;
    _localOfCell[c] = local;
    graph->_nodeMap[c] = local;
    graph->_nodeMapping[local] = c;
    graph->setWeight(local, _placerHGraph.getNodeWeight(c));
  }
  return graph;
}

void PartitioningProblemForBrova::finishSubHGraph(SubHGraphForBrova* graph,
                                                  const std::vector<unsigned>& cells) {
  // Must wait until the last net is added, because addEdgePropagateTerminalsReweight looks cells
  // up here. Clearing just this problem's cells is cheaper than wiping the whole map.
  for (unsigned c : cells) _localOfCell[c] = UINT_MAX;
  graph->finalize();
  setPartTerminals(graph->getNumNodes());
}

void PartitioningProblemForBrova::setPartTerminals(unsigned numNodes) {
  const BBox& P0 = _partitionBoxes[0];
  const BBox& P1 = _partitionBoxes[1];
  // All outside pins are merged into two terminals: node 0, at the top left corner of part 0, and
  // node 1, at the bottom right corner of part 1. Both are fixed to their own part, and every
  // other node starts free.
  _termToBlock = {0, 1};
  _pads = {BBox(Point(P0.xMin, P0.yMax)), BBox(Point(P1.xMax, P1.yMin))};
  _terminalToBlock = &_termToBlock;
  _padBlocks = &_pads;
  _setPadBlockCenters();
  _fixed = std::make_unique<Partitioning>(numNodes, kFree);
  (*_fixed)[0] = kPart0;
  (*_fixed)[1] = kPart1;
  _fixedConstr = _fixed.get();
}

double PartitioningProblemForBrova::addEdgePropagateTerminalsReweight(
    SubHGraphForBrova* graph, unsigned net, const std::vector<unsigned>& binNodes, bool toPart0,
    bool toPart1, double factor) {
  // An edge with a zero factor or with fewer than two pins costs the same for any partitioning, so
  // it is not created. One cell together with one part terminal already makes two pins and is
  // kept.
  if (factor == 0.0) return 0.0;
  const unsigned n =
      static_cast<unsigned>(binNodes.size()) + (toPart0 ? 1u : 0u) + (toPart1 ? 1u : 0u);
  if (n <= 1) return 0.0;
  ++_numNets;
  ++_numEssNets;
  _numPins += n;
  _numEssPins += n;
  HGFEdge& e = graph->addEdge(_placerHGraph.getEdgeWeight(net));
  // A net that constructHG turns into two edges is mapped to the one added last; the reverse
  // mapping below knows both.
  graph->_edgeMap[net] = e.getIndex();
  if (graph->_edgeMapping && e.getIndex() < graph->_edgeMapping->getSourceSize())
    (*graph->_edgeMapping)[e.getIndex()] = net;
  const unsigned edge = e.getIndex();
  if (toPart0) graph->addPin(0, edge);
  if (toPart1) graph->addPin(1, edge);
  for (unsigned c : binNodes) {
    const unsigned local = c < _localOfCell.size() ? _localOfCell[c] : UINT_MAX;
    zovfatal(local != UINT_MAX, "Cell " << c << " of net " << net << " is not in the problem");
    graph->addPin(local, edge);
  }
  // The netlist's own weight is scaled, so a boosted net keeps its advantage after the conversion.
  e.setWeight(e.getWeight() * factor);
  return e.getWeight();
}

void PartitioningProblemForBrova::buildHGraphForPartitioning(bool honorGroups) {
  if (_placer.getParams().useWtCut) {
    // Fills _weights for the nets of the bin, which constructHG then reads; the two must stay in
    // this order.
    computeUnifiedTheto();
    constructHG(honorGroups);
  } else {
    buildUnweightedHGraph(honorGroups);
  }
}

// Builds the hypergraph in which a net counts the same wherever its outside pins lie within a
// side. Cells of the bins become pins, and the outside pins must agree on one side, which becomes
// a part terminal. A net with outside pins for both sides is cut however its cells are placed, so
// it is dropped.
void PartitioningProblemForBrova::buildUnweightedHGraph(bool honorGroups) {
  _numNets = _numEssNets = _numPins = _numEssPins = 0;
  _edgesVisited.reset(_placerHGraph.getNumEdges());
  const Boundaries b = computeBoundaries();
  const std::vector<unsigned> cells = problemCells();
  if (wholeNetlistMode(static_cast<unsigned>(cells.size()))) {
    useWholeNetlist(b);
    groupRegionPass(honorGroups, cells);
    return;
  }
  SubHGraphForBrova* graph = startSubHGraph(cells);
  const bool horizontal = isHorizontal();
  const unsigned numTerms = _placerHGraph.getNumTerminals();
  std::vector<unsigned> binNodes;
  for (unsigned c : cells) {
    for (const HGFEdge* e : _placerHGraph.getNodeByIdx(c).edges()) {
      const unsigned net = e->getIndex();
      // A net is met once for each of its cells in the problem; just the first meeting handles it.
      if (_edgesVisited.isBitSet(net)) continue;
      _edgesVisited.setBit(net);
      if (e->getDegree() > kMaxUnweightedNetPins) continue;
      binNodes.clear();
      int side = -1;  // no outside pin yet
      bool dropped = false;
      for (const HGFNode* pin : e->nodes()) {
        const unsigned node = pin->getIndex();
        if (inProblemBins(node)) {
          binNodes.push_back(node);
          continue;
        }
        const BBox box = _placer.getPinLocation(node, net);
        const bool terminal = node < numTerms;
        int part = -1;
        bool drop = false;
        if (terminal) {
          if (horizontal) {
            // A terminal that reaches the middle of the gap from both sides cannot be given a
            // side, so its net is dropped.
            const bool hi = box.yMax >= b.p0Bottom, lo = box.yMin <= b.p1Top;
            if (hi && !lo)
              part = 0;
            else if (!hi && lo)
              part = 1;
            else if (hi && lo)
              drop = true;
          } else {
            const bool right = box.xMax >= b.p1Left, left = box.xMin <= b.p0Right;
            if (!right && left)
              part = 0;
            else if (right && !left)
              part = 1;
            else if (right && left)
              drop = true;
          }
        } else {
          if (horizontal) {
            // With the band from 35 to 65, a pin at 70 counts for part 0 and one at 20 for part 1.
            // A pin at 50 may still end on either side, so it drops the net.
            const bool above = box.yMax > b.p1Boundry, fromBand = box.yMin >= b.p0Boundry;
            if (above && fromBand)
              part = 0;
            else if (!above && !fromBand)
              part = 1;
            else if (above && !fromBand)
              drop = true;
          } else {
            const bool past = box.xMax > b.p0Boundry, fromBand = box.xMin >= b.p1Boundry;
            if (!past && !fromBand)
              part = 0;
            else if (past && fromBand)
              part = 1;
            else if (past && !fromBand)
              drop = true;
          }
        }
        // No test claimed the box, which means that the boundaries do not fit together; the run
        // prints them and stops.
        if (part < 0 && !drop) {
          std::cout << "Node " << node << '\n'
                    << "Located at " << box << '\n'
                    << "Propagated to " << PartitionIds(0u) << "p0Boundry: " << b.p0Boundry << '\n'
                    << "p1Boundry: " << b.p1Boundry << '\n'
                    << "p0Bottom " << b.p0Bottom << '\n'
                    << "p1Top " << b.p1Top << '\n'
                    << "p0Right " << b.p0Right << '\n'
                    << "p1Left " << b.p1Left << '\n';
          if (terminal) std::cout << "Node " << node << " is an actual terminal " << '\n';
          std::cout << (horizontal ? " Both in terms if y-loc" : " Both in terms if x-loc") << '\n';
          zovfatalNow("terminal propagated nowhere");
        }
        // The first outside pin sets the side, and a later pin on the other side ends the net.
        if (drop || (side >= 0 && side != part)) {
          dropped = true;
          break;
        }
        side = part;
      }
      if (dropped) continue;
      // A net without outside pins still has side -1 and gets no terminal; if it has a single
      // cell, the call creates no edge.
      addEdgePropagateTerminalsReweight(graph, net, binNodes, side == 0, side == 1, 1.0);
    }
  }
  finishSubHGraph(graph, cells);
  groupRegionPass(honorGroups, cells);
}

// Turns the three lengths per net, W0 with its cells in part 0, W1 with them in part 1 and Wc when
// cut, into at most two edges. An edge tied to a terminal costs its weight unless the cells all
// sit with that terminal, so the cost differences between the three cases match the length
// differences.
void PartitioningProblemForBrova::constructHG(bool honorGroups) {
  _numNets = _numEssNets = _numPins = _numEssPins = 0;
  _edgesVisited.reset(_placerHGraph.getNumEdges());
  const Boundaries b = computeBoundaries();
  const std::vector<unsigned> cells = problemCells();
  if (wholeNetlistMode(static_cast<unsigned>(cells.size()))) {
    useWholeNetlist(b);
    groupRegionPass(honorGroups, cells);
    return;
  }
  SubHGraphForBrova* graph = startSubHGraph(cells);
  const bool horizontal = isHorizontal();
  const Point& m0 = (*_partitionCenters)[0];
  const Point& m1 = (*_partitionCenters)[1];
  const double D = horizontal ? std::fabs(m0.y - m1.y) : std::fabs(m0.x - m1.x);
  const BrovaBin& bin = *_bins[0];
  const BrovaParameters& params = _placer.getParams();
  double g = 1.0;
  if (params.termNetWeighting) {
    // Raises the pull of outside pins in sparsely filled bins: utilization 0.5 with modifier 1
    // gives 2, and 0.25 would give 4 but is held at 3. The floor of 0.05 avoids a division by zero
    // in an almost empty bin.
    const double u = bin._capacity > 0.0 ? std::max(bin._totalCellArea / bin._capacity, 0.05) : 1.0;
    g = std::min(3.0, 1.0 / std::pow(u, params.termWeightModifier));
  }
  const NetlistIndex& index = _placer._netlistIndex;
  // The nets in the order the cells reach them first; the walk over them
  // asks for the pin lists, weights and pin bins of later nets ahead of use.
  for (unsigned c : cells)
    for (const unsigned net : index.nodeNets(c)) _edgesVisited.setBit(net);
  const std::vector<unsigned>& nets = _edgesVisited.getIndicesOfSetBits();
  constexpr std::size_t kAhead = 8;
  std::vector<unsigned> binNodes;
  const std::span<HGFEdge* const> netObjects = _placerHGraph.edges();
  for (std::size_t k = 0; k < nets.size(); ++k) {
    // The stages are 24, 16 and 8 nets ahead, because each needs what the one before has loaded:
    // the start of the pin list, then the list, then the bins of its pins. These hints do not
    // affect the result.
    if (k + 3 * kAhead < nets.size()) {
      index.prefetchNetStart(nets[k + 3 * kAhead]);
      __builtin_prefetch(&netObjects[nets[k + 3 * kAhead]]);
    }
    if (k + 2 * kAhead < nets.size()) index.prefetchNetNodes(nets[k + 2 * kAhead]);
    if (k + kAhead < nets.size()) {
      const unsigned ahead = nets[k + kAhead];
      __builtin_prefetch(&_weights[ahead]);
      __builtin_prefetch(netObjects[ahead]);
      for (const unsigned node :
           index.netNodes(ahead).first(std::min<std::size_t>(index.netNodes(ahead).size(), 8)))
        if (node < _cellToBin.size()) __builtin_prefetch(&_cellToBin[node]);
    }
    const unsigned net = nets[k];
    binNodes.clear();
    bool outside = false;
    for (const unsigned node : index.netNodes(net)) {
      if (node < _cellToBin.size() && _cellToBin[node] == &bin)
        binNodes.push_back(node);
      else
        outside = true;
    }
    const std::array<double, 3>& w = _weights[net];
    const double W0 = w[0], W1 = w[1], Wc = w[2];
    // The length is the same wherever the cells go, so the net has no say in the cut.
    if (equalDouble(W0, W1) && equalDouble(W1, Wc)) continue;
    // All pins are in the bin, so the net is an ordinary edge that costs its weight when cut.
    if (!outside) {
      addEdgePropagateTerminalsReweight(graph, net, binNodes, false, false, kUnitWeight);
      continue;
    }
    // Without a distance between the part centres terminals mean nothing.
    if (!(D > 0.0)) continue;
    // Lengths are measured against the distance of the part centres: a difference of exactly D
    // gives the same factor as a net without outside pins.
    const double unit = kUnitWeight / D;
    // Being cut is no worse than lying in part 0, so just moving all cells to part 1 saves length.
    // A single edge tied to terminal 1 expresses that.
    if (equalDouble(W0, Wc)) {
      addEdgePropagateTerminalsReweight(graph, net, binNodes, false, true,
                                        std::fabs(Wc - W1) * unit * g);
      continue;
    }
    // The mirrored case: the saving comes only with all cells in part 0.
    if (equalDouble(W1, Wc)) {
      addEdgePropagateTerminalsReweight(graph, net, binNodes, true, false,
                                        std::fabs(Wc - W0) * unit * g);
      continue;
    }
    double f0 = 0.0, f1 = 0.0;
    // Both sides are equally good and a cut is worse. Either side cuts one of the two equal edges,
    // while a cut net pays for both.
    if (equalDouble(W0, W1)) {
      f0 = f1 = std::fabs(W0 - Wc) * unit;
    } else if (lessThanDouble(W0, W1)) {
      // With W0 = 10, W1 = 14 and Wc = 20, f0 is 10 and f1 is 6 before scaling. Cells in part 0
      // then pay 6, in part 1 they pay 10, and cut they pay 16, which keeps the differences of 4
      // and 6 between the lengths.
      f0 = (std::max(W1, Wc) - W0) * unit;
      f1 = std::fabs(Wc - W1) * unit;
    } else {
      f1 = (std::max(W0, Wc) - W1) * unit;
      f0 = std::fabs(Wc - W0) * unit;
    }
    if (horizontal) {
      addEdgePropagateTerminalsReweight(graph, net, binNodes, false, true, f1);
      addEdgePropagateTerminalsReweight(graph, net, binNodes, true, false, f0);
    } else {
      addEdgePropagateTerminalsReweight(graph, net, binNodes, true, false, f0);
      addEdgePropagateTerminalsReweight(graph, net, binNodes, false, true, f1);
    }
  }
  finishSubHGraph(graph, cells);
  groupRegionPass(honorGroups, cells);
}

// --- unified theta ---

namespace {

// Width plus height of the box of the points, with up to two more points.
double hpwlWith(const BBox& box, const Point* a, const Point* b) {
  // Starts from a copy, so the caller's box can be used again with other points; null points are
  // passed over.
  BBox r = box;
  for (const Point* p : {a, b}) {
    if (p == nullptr) continue;
    r.xMin = std::min(r.xMin, p->x);
    r.yMin = std::min(r.yMin, p->y);
    r.xMax = std::max(r.xMax, p->x);
    r.yMax = std::max(r.yMax, p->y);
  }
  return (r.xMax - r.xMin) + (r.yMax - r.yMin);
}

// The sorted point list with a point inserted (when not present).
void withPoint(const std::vector<Point>& sorted, const Point& p, std::vector<Point>& out) {
  // The input must be sorted by lessXY, and the output stays sorted without duplicates, so it can
  // be fed in again, as computeUnifiedTheto does for the list with both centres.
  out = sorted;
  const auto it = std::lower_bound(out.begin(), out.end(), p, lessXY);
  if (it == out.end() || !sameXY(*it, p)) out.insert(it, p);
}

// Within one percent, measured on y. Two zeros are not close, because the comparisons are strict.
bool close(double x, double y) { return 0.99 * y < x && x < 1.01 * y; }

}  // namespace

void PartitioningProblemForBrova::mergeNearThetas(double& W0, double& W1, double& Wc) {
  // Judged on the values before merging.
  const bool c01 = close(W0, W1), c0c = close(W0, Wc), c1c = close(W1, Wc);
  // Nearly equal lengths become exactly equal, so that constructHG takes its simpler cases: 100,
  // 100.5 and 110 become 100.25, 100.25 and 110.
  if (c01) {
    if (c0c)
      W0 = W1 = Wc = (W0 + W1 + Wc) / 3;
    else
      W0 = W1 = (W0 + W1) / 2;
  } else if (c0c) {
    W0 = Wc = (W0 + Wc) / 2;
  } else if (c1c) {
    W1 = Wc = (W1 + Wc) / 2;
  }
}

// Estimates for each net of the bin how long it gets with its cells in part 0, in part 1 or in
// both. The cells inside the bin are represented by the part centres, and pins outside stay where
// they are. The estimate is the half perimeter of the box, or a Steiner tree for few points.
void PartitioningProblemForBrova::computeUnifiedTheto() {
  _edgesVisited.reset(_placerHGraph.getNumEdges());
  zovfatal(_bins.size() == 1, "There should only be 1 bin to be partitioned");
  const BrovaBin& bin = *_bins[0];
  const BBox& box = bin._bbox;
  const bool horizontal = isHorizontal();
  const Point& m0 = (*_partitionCenters)[0];
  const Point& m1 = (*_partitionCenters)[1];
  const double D = horizontal ? std::fabs(m0.y - m1.y) : std::fabs(m0.x - m1.x);
  const BrovaParameters& params = _placer.getParams();
  // The list only grows, and entries of nets outside this bin may be old. constructHG reads just
  // the nets of the same bin, which the loop below writes.
  if (_weights.size() < _placerHGraph.getNumEdges()) _weights.resize(_placerHGraph.getNumEdges());

  // The low edges are tolerant as the clamping of cells into bins is; the
  // high ones to a millionth of the bin's extent, not of the distance from 0,
  // which far from 0 would put the cells of a row-high bin outside it.
  const double width = box.xMax - box.xMin, height = box.yMax - box.yMin;
  auto inBin = [&box, width, height](const Point& q) {
    return !lessThanDouble(q.x, box.xMin) && lessThanDouble(q.x - box.xMin, width) &&
           !lessThanDouble(q.y, box.yMin) && lessThanDouble(q.y - box.yMin, height);
  };
  const NetlistIndex& index = _placer._netlistIndex;
  // The nets in the order the cells reach them first; the walk over them
  // asks for the point sets of later nets ahead of use.
  for (unsigned c : bin._cellIds)
    for (const unsigned net : index.nodeNets(c)) _edgesVisited.setBit(net);
  const std::vector<unsigned>& nets = _edgesVisited.getIndicesOfSetBits();
  const std::vector<std::vector<BrovaPlacer::PtSetPoint>>& fixedSets = _placer._fixedPointSets;
  const std::vector<std::vector<BrovaPlacer::PtSetPoint>>& movableSets = _placer._movablePointSets;
  constexpr std::size_t kAhead = 8;
  std::vector<Point> P, with0, with1, withBoth;
  for (std::size_t k = 0; k < nets.size(); ++k) {
    if (k + 2 * kAhead < nets.size()) {
      __builtin_prefetch(&fixedSets[nets[k + 2 * kAhead]]);
      __builtin_prefetch(&movableSets[nets[k + 2 * kAhead]]);
    }
    // The point arrays are asked for after the vector objects, since data() must read the object
    // first.
    if (k + kAhead < nets.size()) {
      __builtin_prefetch(fixedSets[nets[k + kAhead]].data());
      __builtin_prefetch(movableSets[nets[k + kAhead]].data());
    }
    const unsigned net = nets[k];
    const std::vector<BrovaPlacer::PtSetPoint>& fixed = fixedSets[net];
    const std::vector<BrovaPlacer::PtSetPoint>& movable = movableSets[net];
    double W0 = 0, W1 = 0, Wc = 0;
    if (params.useHPWL) {
      // Only the box of the outside points counts: no list, no sorting.
      unsigned n = 0;
      BBox B;
      const bool any = outsideBoxOfPointSets(fixed, movable, inBin, B, n);
      // Each net here was reached through a cell of the bin, so n = 0 means that the point sets no
      // longer match the placement.
      zovfatal(n != 0, "Why are we considering a net with no movables?");
      if (!any) {
        // Without outside pins an uncut net has length 0, and a cut one spans the distance between
        // the centres. A single pin cannot be cut at all.
        Wc = n == 1 ? 0.0 : std::fabs(m0.x - m1.x) + std::fabs(m0.y - m1.y);
      } else {
        W0 = hpwlWith(B, &m0, nullptr);
        W1 = hpwlWith(B, &m1, nullptr);
        // One cell cannot lie in both parts, so the longer of the two real cases stands for the
        // cut.
        Wc = n == 1 ? std::max(W0, W1) : hpwlWith(B, &m0, &m1);
      }
      _weights[net] = {W0, W1, Wc};
      continue;
    }
    P.clear();
    unsigned n = 0;
    for (const BrovaPlacer::PtSetPoint& p : fixed) P.push_back(p.location);
    for (const BrovaPlacer::PtSetPoint& p : movable) {
      // Points inside the bin are merely counted, since the part centres take their place; the
      // multiplicity covers several pins at one location.
      if (inBin(p.location))
        n += p.multiplicity;
      else
        P.push_back(p.location);
    }
    zovfatal(n != 0, "Why are we considering a net with no movables?");
    std::sort(P.begin(), P.end(), lessXY);
    // The sorted list without duplicates is what withPoint needs for its search, and it makes the
    // size test below count distinct locations.
    P.erase(std::unique(P.begin(), P.end(), sameXY), P.end());

    // From 20 distinct outside points on, the box replaces the Steiner tree. The values are then
    // stored as they are, without merging near ones.
    if (P.size() >= 20) {
      BBox B(P.front());
      for (const Point& q : P) B += q;
      W0 = hpwlWith(B, &m0, nullptr);
      W1 = hpwlWith(B, &m1, nullptr);
      Wc = n == 1 ? std::max(W0, W1) : hpwlWith(B, &m0, &m1);
    } else {
      withPoint(P, m0, with0);
      withPoint(P, m1, with1);
      const double S0 =
          BrovaPlacer::calculateSteinerFromPointSet(with0, params.useBI1ST, params.useTrnx);
      const double S1 =
          BrovaPlacer::calculateSteinerFromPointSet(with1, params.useBI1ST, params.useTrnx);
      double Sc = std::max(S0, S1);
      if (n != 1) {
        withPoint(with0, m1, withBoth);
        Sc = BrovaPlacer::calculateSteinerFromPointSet(withBoth, params.useBI1ST, params.useTrnx);
      }
      // A cut net needs no more than a tree to one centre plus the link D to the other, and an
      // uncut net no more than a cut one. S0 = 10, S1 = 18, Sc = 25 and D = 6 give Wc = 16, W0 =
      // 10 and W1 = 16, so the net will pull to part 0 alone.
      Wc = std::min({D + S1, D + S0, Sc});
      W0 = std::min(Wc, S0);
      W1 = std::min(Wc, S1);
      mergeNearThetas(W0, W1, Wc);
    }
    _weights[net] = {W0, W1, Wc};
  }
}

// --- group regions ---

void PartitioningProblemForBrova::groupRegionPass(bool honorGroups,
                                                  const std::vector<unsigned>& cells) {
  // Fixes cells whose group has a region to the part that holds the region. It writes into _fixed,
  // so it must run after the hypergraph and its fixed sides exist, and before setBuffer copies
  // them.
  const RBPlacement& rbp = _placer.getRBPlacement();
  if (!honorGroups || rbp.getConstraints().size() == 0) return;
  const BrovaPlacer::RegionView& regions = _placer._regions;
  const BBox& P0 = _partitionBoxes[0];
  const BBox& P1 = _partitionBoxes[1];
  const double S0 = rbp.getContainedSiteAreaInBBox(P0);
  const double S1 = rbp.getContainedSiteAreaInBBox(P1);
  const bool horizontal = isHorizontal();
  const bool verbose = _verbosity.forActions > 2;
  // Region areas are computed once per group and shared by its cells; -1 marks a group not yet
  // measured.
  std::vector<double> cache0(regions.groupRegions.size(), -1.0);
  std::vector<double> cache1(regions.groupRegions.size(), -1.0);
  bool warnedWhole = false, warnedCut = false;
  std::vector<std::pair<unsigned, PartitionIds>> fixes;
  unsigned count0 = 0, count1 = 0;
  for (unsigned c : cells) {
    const unsigned g = c < regions.nodeGroup.size() ? regions.nodeGroup[c] : UINT_MAX;
    if (g == UINT_MAX || g >= regions.groupRegions.size()) continue;
    // A region may be the union of several rectangles: it lies on one side
    // when all of them do, and its share of each part is the sum of theirs.
    const std::vector<BBox>& rects = regions.groupRegions[g].rects;
    if (rects.empty()) continue;
    const BBox& R = rects.front();
    int part = -1;
    // Each rectangle must lie on part 0's side of the cut; edges on the cut itself still count as
    // inside.
    if (std::all_of(rects.begin(), rects.end(), [&](const BBox& r) {
          return horizontal ? r.yMin >= P0.yMin : r.xMax <= P0.xMax;
        })) {
      part = 0;
    } else if (std::all_of(rects.begin(), rects.end(), [&](const BBox& r) {
                 return horizontal ? r.yMax <= P1.yMax : r.xMin >= P1.xMin;
               })) {
      part = 1;
    } else {
      if (cache0[g] < 0.0) {
        cache0[g] = cache1[g] = 0.0;
        for (const BBox& r : rects) {
          cache0[g] += rbp.getContainedSiteAreaInBBox(r.intersect(P0));
          cache1[g] += rbp.getContainedSiteAreaInBBox(r.intersect(P1));
        }
      }
      const double A0 = cache0[g], A1 = cache1[g];
      // A region over more than 90% of the sites of both parts hardly restricts the cells here, so
      // they stay free.
      if (S0 + S1 > 0.0 && (A0 + A1) / (S0 + S1) > 0.9) {
        if (verbose && !warnedWhole) {
          warnedWhole = true;
          zovwarn(false, (horizontal ? "Region w grp constraints completely in pl. bin "
                                     : "Region w grp constraints completely in placement bin "));
          std::cout << "Rgn BBox " << R << " Pl. bin " << _bins[0]->_bbox << '\n';
        }
      } else if (A0 + A1 > 0.0 && A0 / (A0 + A1) > 0.7) {
        // More than 70% of the region's sites on one side decide for it: 80 against 20 fixes the
        // cells to part 0, while 60 against 40 leaves them free and the group may be cut.
        part = 0;
      } else if (A0 + A1 > 0.0 && A1 / (A0 + A1) > 0.7) {
        part = 1;
      } else if (verbose && !warnedCut) {
        warnedCut = true;
        zovwarn(false, "Cutting a group with regionConstraints \n");
        std::cout << "Rgn BBox " << R << '\n';
      }
    }
    if (part < 0) continue;
    const unsigned node = localNodeOf(c);
    if (node == UINT_MAX) continue;
    fixes.emplace_back(node, part == 0 ? kPart0 : kPart1);
    ++(part == 0 ? count0 : count1);
  }
  if (_verbosity.forActions >= 2)
    std::cout << (horizontal ? "Horizontal Split " : "Vertical Split ") << '\n'
              << "Num Nodes fixed to Partition 0: " << count0 << '\n'
              << "Num Nodes fixed to Partition 1: " << count1 << '\n';
  for (const auto& [node, mask] : fixes) (*_fixed)[node] = mask;
}

// --- two-bin dimensions ---

void PartitioningProblemForBrova::printCapacityTable(bool portions,
                                                     const std::vector<double>& dims) const {
  const BrovaBin& A = *_bins[0];
  const BrovaBin& B = *_bins[1];
  const double caps[2] = {A._capacity, B._capacity};
  // Answers 0 instead of dividing by zero. The least whitespace follows from the maximum: capacity
  // 100 with maximum 90 prints 10.
  auto pct = [](double part, double whole) { return whole != 0.0 ? 100 * part / whole : 0.0; };
  auto ws = [](const BrovaBin& b) {
    return b._capacity > 0.0 ? std::max((b._capacity - b._totalCellArea) / b._capacity, 0.0) : 0.0;
  };
  const CapacityTable& mx = *_maxCapacities;
  const CapacityTable& mn = *_minCapacities;
  std::cout << "Repartitioning " << '\n'
            << "  P0 Capacity(S0)      " << caps[0] << '\n'
            << "  P1 Capacity(S1)      " << caps[1] << '\n'
            << "  Total Cell Area(C)   " << (*_totalWeight)[0] << '\n';
  if (portions) std::cout << "  PartDims             " << dims[0] << "/" << dims[1] << '\n';
  std::cout << "  Original %WS         " << 100 * ws(A) << "/" << 100 * ws(B) << '\n'
            << "  Targets              " << _capacityTable[0][0] << "/" << _capacityTable[1][0]
            << '\n'
            << "  Max                  " << mx[0][0] << "/" << mx[1][0] << '\n'
            << "  Min %WhiteSpace      " << pct(caps[0] - mx[0][0], caps[0]) << "/"
            << pct(caps[1] - mx[1][0], caps[1]) << '\n'
            << "  Min                  " << mn[0][0] << "/" << mn[1][0] << '\n'
            << "  Max %WhiteSpace      " << pct(caps[0] - mn[0][0], caps[0]) << "/"
            << pct(caps[1] - mn[1][0], caps[1]) << '\n'
            << "  Tolerance %          "
            << pct(mx[0][0] - _capacityTable[0][0], _capacityTable[0][0]) << "/"
            << pct(mx[1][0] - _capacityTable[1][0], _capacityTable[1][0]) << '\n';
}

namespace {

// The cut between two bins, part 0 the upper or left one. A diagonal pair
// is cut the way its order allows: vertically when B lies right of A, else
// horizontally when A lies above B; only a pair that allows neither is
// reversed.
bool orientPair(const BrovaBin& A, const BrovaBin& B) {
  // Returns true for a horizontal cut. The caller must pass the upper or left bin first, as
  // orderPair does; a reversed pair ends the run.
  const BBox& a = A._bbox;
  const BBox& b = B._bbox;
  if (b.xMin >= a.xMax) return false;
  if (a.yMin >= b.yMax) return true;
  if (b.yMin >= a.yMax) {
    std::cout << "Bins are reversed: HCut" << '\n' << "P0: " << A << '\n' << "P1: " << B << '\n';
    zovfatalNow("Bins are reversed: p0 should be above p1");
  }
  if (a.xMin >= b.xMax) {
    std::cout << "Bins are reversed: VCut" << '\n' << "P0: " << A << '\n' << "P1: " << B << '\n';
    zovfatalNow("Bins are reversed: p0 should be left of p1");
  }
  // From here the boxes overlap in both directions, and the pair is accepted only if each centre
  // lies clearly beyond the other box in y.
  const Point ca = A.getCenter(), cb = B.getCenter();
  if (cb.y > a.yMax && ca.y < b.yMin) zovfatalNow("Bins are reversed: p0 should be above p1");
  if (ca.y > b.yMax && cb.y < a.yMin) return true;
  std::cout << "Bins with Horizontal Overlap" << '\n' << A << '\n' << B << '\n';
  // No value is returned after this call, so it must not come back.
  zovfatalNow("bins w/ horizontal overlap");
}

// Part 0's share of an overfull pair's cell area: in proportion to the
// capacities, or half of it when neither bin has any.
double overfullShare(double capA, double capB, double total) {
  // Capacities 60 and 40 with cell area 110 give part 0 a share of 66, so both bins end 10%
  // overfull.
  return capA + capB > 0.0 ? total * capA / (capA + capB) : total / 2;
}

}  // namespace

// Derives the bounds from the present whitespace of the two bins. Either part may get as full as
// the fuller bin and as empty as the emptier one: two bins of capacity 100 with 10% and 30%
// whitespace give both parts 70 to 90 with target 80.
void PartitioningProblemForBrova::setPartDims() {
  const BrovaBin& A = *_bins[0];
  const BrovaBin& B = *_bins[1];
  const bool horizontal = orientPair(A, B);
  _numPartRows = horizontal ? 2 : 1;
  _numPartCols = horizontal ? 1 : 2;
  (*_totalWeight)[0] = A._totalCellArea + B._totalCellArea;
  _partitionBoxes = {A._bbox, B._bbox};
  _partitions = &_partitionBoxes;
  auto ws = [](const BrovaBin& b) {
    return b._capacity > 0.0 ? std::max((b._capacity - b._totalCellArea) / b._capacity, 0.0) : 0.0;
  };
  const double wsA = ws(A), wsB = ws(B);
  const double lo = std::min(wsA, wsB), hi = std::max(wsA, wsB);
  const double caps[2] = {A._capacity, B._capacity};
  for (unsigned p = 0; p < 2; ++p) {
    maxCap(p) = caps[p] * (1 - lo);
    minCap(p) = caps[p] * (1 - hi);
  }
  // A pair with more cell area than its maxima allow: the maxima grow in
  // proportion to capacity, so that both bins end equally overfull.
  const double total = (*_totalWeight)[0];
  // Bins of capacity 100 with cell areas 120 and 90 have maxima of 100 each, too little for 210,
  // so both rise to 105.
  if (maxCap(0) + maxCap(1) < total) {
    const double share = overfullShare(caps[0], caps[1], total);
    maxCap(0) = std::max(maxCap(0), share);
    maxCap(1) = std::max(maxCap(1), total - share);
  }
  for (unsigned p = 0; p < 2; ++p) target(p) = (maxCap(p) + minCap(p)) / 2;
  if (_verbosity.forActions > 7) printCapacityTable(false, {});
  // The centres are computed from _partitions, which must be set by then.
  _setPartitionCenters();
}

void PartitioningProblemForBrova::setPartDims(const std::vector<double>& portions) {
  const BrovaBin& A = *_bins[0];
  const BrovaBin& B = *_bins[1];
  const bool horizontal = orientPair(A, B);
  _numPartRows = horizontal ? 2 : 1;
  _numPartCols = horizontal ? 1 : 2;
  const double total = A._totalCellArea + B._totalCellArea;
  (*_totalWeight)[0] = total;
  _partitionBoxes = {A._bbox, B._bbox};
  _partitions = &_partitionBoxes;
  const double capA = A._capacity, capB = B._capacity;
  const double H = total / 2;
  // The portions are applied at half strength around an even split: 0.6 and 0.4 with a total of
  // 100 give 55 and 45. The targets add up to the total when the portions add up to 1.
  double t0 = (portions[0] + 0.5) * H, t1 = (portions[1] + 0.5) * H;
  if (t0 >= capA || t1 >= capB) {
    const double free = capA + capB - total;
    if (free >= 0) {
      // A target would reach its capacity, so the free area is shared out instead, each part
      // getting its own portion of the cells by leaving the other's portion free. Capacities 50
      // and 100, total 120 and portions 0.7 and 0.3 leave 30 free and give targets 41 and 79.
      t0 = capA - free * portions[1];
      t1 = capB - free * portions[0];
    } else {
      t0 = t1 = H;
    }
    // Whatever exceeds one capacity moves to the other part, so the sum stays the total.
    if (t0 > capA) {
      t0 = capA;
      t1 = total - capA;
    }
    if (t1 > capB) {
      t1 = capB;
      t0 = total - capB;
    }
  }
  // A part must not end with a target of exactly zero; it gets a fifth of the area instead.
  if (t0 == 0.0) {
    t0 = 0.2 * total;
    t1 = 0.8 * total;
  } else if (t1 == 0.0) {
    t0 = 0.8 * total;
    t1 = 0.2 * total;
  }
  // The targets are both minima and maxima, so neither may pass its
  // capacity while the pair fits; an overfull pair shares the excess in
  // proportion to capacity.
  if (total > capA + capB) {
    t0 = overfullShare(capA, capB, total);
    t1 = total - t0;
  } else if (t0 > capA) {
    t0 = capA;
    t1 = total - capA;
  } else if (t1 > capB) {
    t1 = capB;
    t0 = total - capB;
  }
  // Minimum, target and maximum coincide, so the tolerance window has no width. The minima then
  // add up to the total, which makes the band of computeBoundaries shrink to a line when newFuzzy
  // is in use.
  target(0) = minCap(0) = t0;
  target(1) = minCap(1) = t1;
  maxCap(0) = t0;
  maxCap(1) = t1;
  printCapacityTable(true, portions);
  _setPartitionCenters();
}

// --- solution buffer ---

void PartitioningProblemForBrova::setBuffer() {
  // Creates one solution slot and fills it with the starting sides. A one-bin problem starts from
  // the fixed sides with the rest free, a two-bin problem from the bins the cells are in now.
  const HGraphFixed& hg = *_hgraph;
  const unsigned n = hg.getNumNodes();
  _buffer = std::make_unique<PartitioningBuffer>(n, 1, 30);
  _buffer->setBeginUsedSoln(0);
  _buffer->setEndUsedSoln(1);
  _solnBuffers = _buffer.get();
  Partitioning& soln = (*_buffer)[0];
  if (_bins.size() == 1) {
    // A cell held to one side by its group's region or by pre-fixing starts
    // on that side: the partitioners that read the slot take a one-sided
    // entry as the node's fixed side and a free one as theirs to place.
    const Partitioning* fixed = _fixed.get();
    for (unsigned i = 0; i < n; ++i) {
      // Terminals are entered as free at first; in a sub-hypergraph the two part terminals get
      // their sides after the loop.
      const PartitionIds f =
          fixed != nullptr && i < fixed->size() && !hg.isTerminal(i) ? (*fixed)[i] : kFree;
      // Keeps just the bits of the two parts; an entry with neither bit would allow no part and
      // becomes free.
      const unsigned m = f.getUnsigned() & kFree.getUnsigned();
      soln[i] = m != 0 ? PartitionIds(m) : kFree;
    }
    if (_ownsSubHGraph && n >= 2) {
      soln[0] = kPart0;
      soln[1] = kPart1;
    }
  } else {
    if (_ownsSubHGraph && n >= 2) {
      soln[0] = kPart0;
      soln[1] = kPart1;
    }
    const auto* sub = _ownsSubHGraph ? static_cast<const SubHGraph*>(_subHGraph) : nullptr;
    for (unsigned i = hg.getNumTerminals(); i < n; ++i) {
      // A sub-hypergraph node is translated back to its cell; in whole-netlist mode the node
      // already is the cell.
      const unsigned cell = sub != nullptr ? sub->_nodeMapping[i] : i;
      const BrovaBin* b = cell < _cellToBin.size() ? _cellToBin[cell] : nullptr;
      if (b != nullptr && b == _bins[0])
        soln[i] = kPart0;
      else if (b != nullptr && b == _bins[1])
        soln[i] = kPart1;
      else
        zovfatal(hg.getNumTerminals() != 0, "non-terminal is not in P0 or P1");
    }
    // The present assignment counts as the best solution until a partitioner stores another.
    _bestSolnNum = 0;
  }
  _costs.assign(1, 0.0);
  _violations.assign(1, 0.0);
  _imbalances.assign(1, 0.0);
}

// --- pre-fixing from the intermediate placement ---

void PartitioningProblemForBrova::fixCellsUsingIntermediatePlacement() {
  // Fixes the outermost cells at both ends of the cut direction to the part on their side, going
  // by the intermediate placement. Two limits hold at each end: a number of cells per bin and a
  // margin from the bin's edge.
  const BrovaParameters& params = _placer.getParams();
  const PlacementWOrient& pl = _placer.getPlacement();
  const bool horizontal = isHorizontal();
  const bool verbose = _verbosity.forActions > 7;
  Partitioning& fixed = *_fixed;
  // Horizontal: low side below (part 1), high side above (part 0).
  const PartitionIds lowPart = horizontal ? kPart1 : kPart0;
  const PartitionIds highPart = horizontal ? kPart0 : kPart1;
  std::vector<std::pair<double, unsigned>> byU;
  for (const BrovaBin* bin : _bins) {
    const std::size_t n = bin->_cellIds.size();
    if (n == 0) continue;
    byU.clear();
    for (unsigned c : bin->_cellIds) byU.emplace_back(horizontal ? pl[c].y : pl[c].x, c);
    // Cells at the same coordinate are ordered by their number, so the choice does not depend on
    // the order of the bin's list.
    std::sort(byU.begin(), byU.end());
    const double lo = horizontal ? bin->_bbox.yMin : bin->_bbox.xMin;
    const double hi = horizontal ? bin->_bbox.yMax : bin->_bbox.xMax;
    // Cells spread over less than a tenth of the bin are still bunched together, and their
    // locations say too little: a spread of 8 in an extent of 100 skips the bin.
    if (0.1 * (hi - lo) > byU.back().first - byU.front().first) {
      if (verbose) std::cout << "j";
      continue;
    }
    // The quota applies to each end separately: 50 cells with a limit of 0.05 allow ceil(2.5) = 3
    // at either end.
    const std::size_t K =
        static_cast<std::size_t>(std::ceil(static_cast<double>(n) * params.prePartFixLimit));
    if (K == 0) continue;
    auto fixOne = [&](unsigned cell, PartitionIds part) {
      const unsigned node = localNodeOf(cell);
      // Also stops on a cell without a node, since UINT_MAX is out of range.
      zovfatal(node < fixed.size(), "nodeID out of range");
      // A side already set by a group's region stays, and the cell does not use up the quota.
      if (fixed[node] != kFree) return false;
      fixed[node] = part;
      if (verbose) std::cout << "F";
      return true;
    };
    // With a margin of 0.1 and a bin from 0 to 200, cells up to 20 are low and cells from 180 on
    // are high.
    const double f = lo + params.prePartFixMargin * (hi - lo);
    std::size_t done = 0;
    for (std::size_t i = 0; i < n && done < K && byU[i].first <= f; ++i) {
      if (verbose) std::cout << "c";
      if (fixOne(byU[i].second, lowPart)) ++done;
    }
    const double e = hi - params.prePartFixMargin * (hi - lo);
    done = 0;
    // The decrement inside the test lets the unsigned index run down to 0 without wrapping.
    for (std::size_t i = n; i-- > 0 && done < K && byU[i].first >= e;) {
      if (verbose) std::cout << "C";
      if (fixOne(byU[i].second, highPart)) ++done;
    }
  }
}

// --- shredded copy ---

void PartitioningProblemForBrova::buildShredHGraph(PartitioningProblemForBrova& from) {
  // Builds a copy of the source's hypergraph in which heavy cells are broken into small equal
  // nodes. It reads this object's tolerance and targets, so these must have been copied before.
  zovfatal(from._ownsSubHGraph && from._subHGraph != nullptr,
           "A shredded copy needs a problem with a sub-hypergraph of its own");
  _numNets = _numEssNets = _numPins = _numEssPins = 0;
  _edgesVisited.reset(_placerHGraph.getNumEdges());
  const auto& source = static_cast<const SubHGraph&>(*from._subHGraph);
  // A is the weight above which a cell is shredded, and s the side of a shred. Tolerance 0.1 and
  // targets adding up to 200 give A = 2 and s = 1, so a cell of weight 16 becomes 4 by 4 shreds of
  // weight 1. The side count is rounded up, so the shreds may weigh more than the cell.
  const double A = 0.1 * getTolerance(0) * (_capacityTable[0][0] + _capacityTable[1][0]);
  const double s = A / 2;
  // Without a positive shred size no cell is shredded.
  auto sideOf = [&](double weight) -> unsigned {
    if (!(s > 0.0) || !(weight > A)) return 1;
    return static_cast<unsigned>(std::ceil(std::sqrt(weight) / s));
  };
  const std::vector<unsigned> cells = problemCells();
  std::size_t numNodes = 0;
  for (unsigned c : cells) {
    const unsigned m = sideOf(_placerHGraph.getNodeWeight(c));
    numNodes += std::size_t(m) * m;
  }
  // The sum is kept in size_t and must fit an unsigned together with the two terminals before it
  // is narrowed.
  zovfatal(numNodes < UINT_MAX - 2, "Too many shreds: " << numNodes);
  auto* graph = new SubHGraphForBrova(2, static_cast<unsigned>(numNodes), UINT_MAX);
  _subHGraph = graph;
  _ownsSubHGraph = true;
  _hgraph = graph;
  unsigned next = 2;
  for (unsigned c : cells) {
    const double w = _placerHGraph.getNodeWeight(c);
    const unsigned m = sideOf(w);
    const unsigned shreds = m * m;
    for (unsigned k = 0; k < shreds; ++k, ++next) {
      graph->setWeight(next, m == 1 ? w : s * s);
      graph->_nodeMapping[next] = c;
    }
    // Nets are attached to the cell's last shred alone, so the others have weight but no pins.
    // _nodeMapping leads from every shred back to the cell.
    graph->_nodeMap[c] = next - 1;
  }
  for (const HGFEdge* e : source.edges()) {
    // Each source edge gets one edge here in the same order, with the weight the source had
    // already scaled.
    HGFEdge& ne = graph->addEdge(e->getWeight());
    unsigned n = 0;
    for (const HGFNode* pin : e->nodes()) {
      const unsigned i = pin->getIndex();
      // Nodes 0 and 1 are the source's part terminals; their pins are not carried over, so an edge
      // can have fewer pins than its source.
      if (i < 2) continue;
      const auto it = graph->_nodeMap.find(source._nodeMapping[i]);
      if (it == graph->_nodeMap.end()) continue;
      graph->addPin(it->second, ne.getIndex());
      ++n;
    }
    ++_numNets;
    ++_numEssNets;
    _numPins += n;
    _numEssPins += n;
  }
  graph->finalize();
  setPartTerminals(graph->getNumNodes());
}
