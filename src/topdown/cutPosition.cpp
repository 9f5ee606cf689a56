/*
 * Picks the line along which to split a bin by measuring how much row area with sites on both
 * sides each candidate would cross. The site predicates answer for one row and one position, the
 * two cutLineLength methods add those answers up, and the cut and feature methods scan the middle
 * band of the bin for places where that length changes. A cut goes to the shortest such place, or
 * near the middle with `found` set to false. The bin's rows must be sorted by y and their subrows
 * from left to right.
 */
#include "topdown/cutPosition.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <utility>

#include "RBPlace/rbRows.h"
#include "ZovCommon/zovassert.h"
#include "topdown/brovaBin.h"

namespace {

const char* const kNoRows = "Cutline Oracle Says: There are no rows!";
const char* const kNoCuts = "Cutline Oracle Says: No Valid Cutlines";

// Needs at least one subrow; the callers test for an empty row first.
double lastRight(const RBPCoreRow& r) { return r._subRows.back()._xEnd; }

}  // namespace

// Keeps only a pointer, so the bin must outlive the oracle, and later changes to the bin are seen.
CutLinePositionOracle::CutLinePositionOracle(const BrovaBin& bin) : _bin(&bin) {}

const RBPCoreRow& CutLinePositionOracle::row(unsigned i) const {
  zovfatal(i < _bin->_coreRows.size(),
           "Cutline Oracle Says: row " << i << " is not in bin " << _bin->_name);
  return *_bin->_coreRows[i];
}

void CutLinePositionOracle::checkInBin(double x, const char* msg) const {
  zovfatal(x >= _bin->_bbox.xMin && x <= _bin->_bbox.xMax, msg);
}

// Rounds x to the nearest site of its subrow and also writes it back. With a start of 10 and
// spacing 4, 17 becomes 18. Left of the subrow it returns the start but leaves x alone, so the
// return value and x can differ.
double CutLinePositionOracle::snapToNearestSite(const RBPCoreRow& r, double& x) const {
  const RBPSubRow& s = *r.findSubRow(x);
  if (x < s._xStart) return s._xStart;
  const double sp = r.getSiteSpacing();
  if (sp > 0) x = s._xStart + std::floor((x - s._xStart) / sp + 0.5) * sp;
  return x;
}

// True when x has a whole site step to its left within one subrow. For a subrow from 0 to 100 with
// spacing and width 2, that holds for x from 2 to 100.
bool CutLinePositionOracle::siteLeftPresent(unsigned i, double x) const {
  checkInBin(x, "Problem inputs finding a site. please report this bug");
  const RBPCoreRow& r = row(i);
  if (r._subRows.empty()) return false;
  const double sp = r.getSiteSpacing(), sw = r.getSiteWidth();
  if (x > lastRight(r) - sw + sp || x < r._subRows.front()._xStart) return false;
  for (const RBPSubRow& s : r._subRows) {
    // Passes over subrows that end before x. The first one reaching x decides, which relies on
    // their left to right order.
    if (x > s._xEnd - sw + sp) continue;
    return s._xStart + sp <= x;
  }
  return false;
}

// Mirror of siteLeftPresent: a full site must fit to the right of x. On the same 0 to 100 subrow x
// may be at most 98, so both tests together accept 2 to 98.
bool CutLinePositionOracle::siteRightPresent(unsigned i, double x) const {
  checkInBin(x, "Problem inputs finding a site, please report this bug");
  const RBPCoreRow& r = row(i);
  if (r._subRows.empty()) return false;
  const double sp = r.getSiteSpacing(), sw = r.getSiteWidth();
  if (x > lastRight(r) - sw || x <= r._subRows.front()._xStart - sp) return false;
  // Walks from the right, so the first subrow not lying wholly beyond x decides.
  for (auto s = r._subRows.rbegin(); s != r._subRows.rend(); ++s) {
    if (x <= s->_xStart - sp) continue;
    return x <= s->_xEnd - sw;
  }
  return false;
}

// Looks at row i - 1, the one under a horizontal cut at row i, hence the check that i is above 0.
bool CutLinePositionOracle::siteBelowPresent(unsigned i, double x) const {
  checkInBin(x, "Problem inputs finding a site, please report this bug");
  zovfatal(i > 0, "Trying to index a row below 0, please report this bug");
  const RBPCoreRow& lo = row(i - 1);
  const RBPCoreRow& hi = row(i);
  zovfatal(lo.getY() <= hi.getY(), "Rows are not sorted according to y-coordinate");
  // Rows two or more row heights apart are not neighbours: with height 10, rows at 0 and 15 count,
  // rows at 0 and 20 do not.
  if (!(hi.getY() - lo.getY() < 2 * lo.getHeight()) || lo._subRows.empty()) return false;
  if (x > lastRight(lo) - lo.getSiteWidth() + lo.getSiteSpacing() ||
      x < lo._subRows.front()._xStart)
    return false;
  for (const RBPSubRow& s : lo._subRows) {
    if (x > s._xEnd) continue;
    return s._xStart <= x;
  }
  return false;
}

// Tests row i itself, because a horizontal cut i runs along the bottom of that row.
bool CutLinePositionOracle::siteAbovePresent(unsigned i, double x) const {
  checkInBin(x, "Problem inputs finding a site, please report this bug");
  const RBPCoreRow& r = row(i);
  if (r._subRows.empty()) return false;
  if (!(x < lastRight(r) - r.getSiteWidth() + r.getSiteSpacing()) || x < r._subRows.front()._xStart)
    return false;
  for (const RBPSubRow& s : r._subRows) {
    if (x > s._xEnd) continue;
    return s._xStart <= x;
  }
  return false;
}

// Adds up the rows that have sites on both sides of x. With three rows of height 10 at 0, 10 and
// 20 and a gap at x in the middle one, the result is 20.
double CutLinePositionOracle::cutLineLengthV(double x) const {
  zovfatal(!_bin->_coreRows.empty(), kNoRows);
  const RBPCoreRow& r0 = row(0);
  // A bin too narrow for this gets the largest double, which ranks the cut behind every real
  // length.
  if (r0.getSiteSpacing() + r0.getSiteWidth() > _bin->_bbox.getWidth()) return DBL_MAX;
  const unsigned n = static_cast<unsigned>(_bin->_coreRows.size());
  double sum = 0.0;
  for (unsigned i = 0; i < n; ++i) {
    if (!siteLeftPresent(i, x) || !siteRightPresent(i, x)) continue;
    // Uses the distance to the next row, so space between rows counts too; the top row has no
    // successor and uses its height.
    sum += i + 1 < n ? row(i + 1).getY() - row(i).getY() : row(i).getHeight();
  }
  return sum;
}

// Walks along the bottom of row i and adds one step wherever there is a site both below and above.
// Row 0 is not allowed when the walk runs, since siteBelowPresent stops on it.
double CutLinePositionOracle::cutLineLengthH(unsigned i) const {
  if (_bin->_coreRows.size() <= 1) return DBL_MAX;
  const RBPCoreRow& r = row(i);
  const double step = r.getSiteSpacing();
  // Without a site grid there is no walk.
  if (!(step > 0)) return DBL_MAX;
  double q = _bin->_bbox.xMin;
  // Snapping can move the start left of the bin, where the site checks would be fatal.
  q = std::max(snapToNearestSite(r, q), _bin->_bbox.xMin);
  double sum = 0.0;
  for (; q < _bin->_bbox.xMax; q += step)
    if (siteBelowPresent(i, q) && siteAbovePresent(i, q)) sum += step;
  return sum;
}

// Limits horizontal cuts to the middle rows, leaving about 40% on either side. For 12 rows k is 4
// and the band is 4 to 7; for 2 rows k is 0 and only row 1 remains. Row 0 is left out because a
// cut there would have nothing below it.
void CutLinePositionOracle::rowBand(unsigned& first, unsigned& last) const {
  const unsigned n = static_cast<unsigned>(_bin->_coreRows.size());
  zovfatal(n > 0, kNoRows);
  zovfatal(n >= 2, "Cutline Oracle Says: Cannot cut a single row horizontally");
  const unsigned k = static_cast<unsigned>(std::floor(0.4 * (n - 1)));
  first = k > 0 ? k : 1;
  last = n - 1 - k;
  zovfatal(last >= first, kNoCuts);
}

// Rounds to the grid of row 0 even left of the subrow: start 10, spacing 4 and x = 3 give 2. It
// divides by the spacing, so callers must have ruled out zero.
double CutLinePositionOracle::snapGrid(double x) const {
  const RBPCoreRow& r0 = row(0);
  const double sp = r0.getSiteSpacing();
  const RBPSubRow& s = *r0.findSubRow(x);
  return s._xStart + std::floor((x - s._xStart) / sp + 0.5) * sp;
}

// Limits vertical cuts to the middle fifth, at least one site step from each edge: a bin from 0 to
// 100 with spacing 2 gives 40 to 60. It returns false when the final snapping leaves no position.
bool CutLinePositionOracle::columnBand(double& left, double& right, bool snapLikeCut) const {
  const BBox& b = _bin->_bbox;
  const double w = b.getWidth();
  const double sp = row(0).getSiteSpacing();
  left = b.xMin + 0.4 * w;
  if (snapLikeCut)
    left = snapGrid(left);
  else
    snapToNearestSite(row(0), left);
  left = std::max(left, b.xMin + sp);
  right = b.xMax - 0.4 * w;
  zovfatal(right >= left, kNoCuts);
  if (snapLikeCut)
    right = snapGrid(right);
  else
    snapToNearestSite(row(0), right);
  right = std::min(right, b.xMax - sp);
  return right >= left;
}

// Lists the positions where the crossed length changes, shortest first and leftmost first among
// equals. Lengths 100, 100, 60, 100 at 40, 42, 44, 46 return 44, then 46.
std::vector<double> CutLinePositionOracle::getVerticalFeatures() const {
  zovfatal(!_bin->_coreRows.empty(), kNoRows);
  std::vector<double> out;
  const double sp = row(0).getSiteSpacing();
  // Without a site grid there are no positions to step through.
  if (!(sp > 0)) return out;
  double left = 0, right = 0;
  if (!columnBand(left, right, false)) return out;
  std::vector<std::pair<double, double>> feats;
  double prev = 0;
  bool first = true;
  for (double q = left; q <= right; q += sp) {
    const double len = cutLineLengthV(q);
    // The first position has nothing to compare with, so the band's left end is not reported.
    if (!first && len != prev) feats.emplace_back(len, q);
    prev = len;
    first = false;
  }
  std::sort(feats.begin(), feats.end());
  for (const auto& f : feats) out.push_back(f.second);
  return out;
}

double CutLinePositionOracle::getVerticalCut(bool& found) const {
  zovfatal(!_bin->_coreRows.empty(), kNoRows);
  const BBox& b = _bin->_bbox;
  const double sp = row(0).getSiteSpacing();
  if (sp >= b.getWidth() || !(sp > 0)) {
    found = false;
    return (b.xMin + b.xMax) / 2;
  }
  double left = 0, right = 0;
  double best = 0, bestLen = DBL_MAX;
  bool haveBest = false;
  if (columnBand(left, right, true)) {
    double prev = 0;
    bool first = true;
    for (double q = left; q <= right; q += sp) {
      const double len = cutLineLengthV(q);
      // The strict comparison keeps the leftmost of equally short candidates.
      if (!first && len != prev && (!haveBest || len < bestLen)) {
        best = q;
        bestLen = len;
        haveBest = true;
      }
      prev = len;
      first = false;
    }
  }
  double allRows = 0;
  for (const RBPCoreRow* r : _bin->_coreRows) allRows += r->getHeight();
  double result = best;
  found = true;
  // A best length equal to the summed row heights saves nothing over cutting through every row, so
  // the snapped centre is used instead.
  if (!haveBest || bestLen == allRows) {
    result = std::max(snapGrid(b.xMin + 0.5 * b.getWidth()), b.xMin);
    found = false;
  }
  // A cut on the edge would hand the whole bin to one side, and splitting would never end.
  if (result <= b.xMin) {
    std::cerr << "Information:  bestCutPosition: " << result << " minX " << b.xMin << "\n";
    zovfatalNow(
        "Cutline Oracle Says: Vertical cut must be *strictly* greater than minX to avoid an "
        "infinite loop");
  }
  zovfatal(result < b.xMax,
           "Cutline Oracle Says: Vertical cut must be *strictly* less than maxX to avoid an "
           "infinite loop");
  return result;
}

std::vector<unsigned> CutLinePositionOracle::getHorizontalFeatures() const {
  // Returns early because rowBand treats a single row as fatal.
  if (_bin->_coreRows.size() == 1) return {};
  unsigned first = 0, last = 0;
  rowBand(first, last);
  std::vector<std::pair<double, unsigned>> feats;
  double prev = 0;
  for (unsigned i = first; i <= last; ++i) {
    const double len = cutLineLengthH(i);
    if (i != first && len != prev) feats.emplace_back(len, i);
    prev = len;
  }
  std::sort(feats.begin(), feats.end());
  std::vector<unsigned> out;
  for (const auto& f : feats) out.push_back(f.second);
  return out;
}

// Horizontal counterpart of getVerticalCut, returning a row index: that row is the first one above
// the cut.
unsigned CutLinePositionOracle::getHorizontalCut(bool& found) const {
  const unsigned n = static_cast<unsigned>(_bin->_coreRows.size());
  if (n == 1) return 0;
  unsigned first = 0, last = 0;
  rowBand(first, last);
  double prev = 0, bestLen = DBL_MAX, maxLen = 0;
  unsigned best = 0;
  bool haveBest = false;
  for (unsigned i = first; i <= last; ++i) {
    const double len = cutLineLengthH(i);
    maxLen = std::max(maxLen, len);
    if (i != first && len != prev && (!haveBest || len < bestLen)) {
      best = i;
      bestLen = len;
      haveBest = true;
    }
    prev = len;
  }
  found = true;
  // The best must be shorter than the longest length in the band. For 12 rows, lengths 80, 50, 80,
  // 80 at rows 4 to 7 choose row 5; four equal lengths show no change and fall back to row 6.
  if (!haveBest || !(bestLen < maxLen)) {
    found = false;
    best = n / 2;
  }
  zovfatal(best > 0,
           "Cutline Oracle Says: Horizontal cut must be *strictly* greater than 0 to avoid an "
           "infinite loop");
  zovfatal(best < n,
           "Cutline Oracle Says: Horizontal cut must be *strictly* less than numRows to avoid an "
           "infinite loop");
  return best;
}
