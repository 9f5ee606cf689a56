// Removing sites under obstacles, and giving them back from the backup rows.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "HGraph/hgTextInput.h"
#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovassert.h"

namespace {

// Two ends of sub-rows computed along different site grids meet when they
// differ only in the last bits.
bool sameX(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

}  // namespace

void RBPlacement::splitRowByObstacle(RBPCoreRow& row, const BBox& box) {
  std::vector<RBPSubRow>& subs = row._subRows;
  if (subs.empty()) return;
  for (RBPSubRow& sr : subs) {
    sr._cellIds.clear();
    sr._isUnsorted = false;
  }
  // An inverted box would leave overlapping sub-rows; it covers nothing.
  if (box.xMin > box.xMax) return;
  const double xMin = box.xMin, xMax = box.xMax, p = row._siteSpacing;
  // Sites that cover a length; a quotient that misses a whole number only by
  // rounding (0.6 / 0.1 is 6.000000000000001) is that number.
  auto steps = [p](double length) {
    const double q = length / p, whole = std::nearbyint(q);
    const bool exact = std::fabs(q - whole) <= 1e-9 * std::max(1.0, std::fabs(q));
    return static_cast<unsigned>(exact ? whole : std::ceil(q));
  };

  for (std::size_t i = 0; i < subs.size();) {
    const double s = subs[i]._xStart, e = subs[i]._xEnd;
    if (xMin >= e || s >= xMax) {  // no overlap, or only touching an end
      ++i;
      continue;
    }
    if (xMin <= s && xMax >= e) {  // covered
      subs.erase(subs.begin() + i);
      continue;
    }
    if (xMin <= s) {  // covers the left end
      subs[i]._xStart = s + steps(xMax - s) * p;
      subs[i].resetNumSites();
      if (subs[i]._numSites == 0)
        subs.erase(subs.begin() + i);
      else
        ++i;
      continue;
    }
    if (e <= xMax) {  // covers the right end
      subs[i]._xEnd = e - steps(e - xMin) * p;
      subs[i].resetNumSites();
      if (subs[i]._numSites == 0)
        subs.erase(subs.begin() + i);
      else
        ++i;
      continue;
    }
    // Inside: the right-hand part keeps the grid of the start, the left-hand
    // part that of the end. A box within rounding of no step from an end
    // only touches that end and cuts nothing: a cut would leave the whole
    // sub-row on that side, to be cut again without end.
    const unsigned toRight = steps(xMax - s), toLeft = steps(e - xMin);
    if (toRight == 0 || toLeft == 0) {
      ++i;
      continue;
    }
    RBPSubRow right(s + toRight * p, e, row);
    subs[i]._xEnd = e - toLeft * p;
    subs[i].resetNumSites();
    if (right._numSites != 0) subs.insert(subs.begin() + i + 1, right);
    if (subs[i]._numSites == 0)
      subs.erase(subs.begin() + i);  // the inserted part is visited next
    else
      ++i;
  }
  invalidateSiteIndex();
}

void RBPlacement::cutRowsByBox(const BBox& box) {
  if (_coreRows.empty()) return;
  // Rows are in ascending y: only those starting within one row height below
  // the box can reach into it.
  const double maxH = getMaxHeightCoreRow();
  auto first = std::partition_point(_coreRows.begin(), _coreRows.end(),
                                    [&](const RBPCoreRow& r) { return r._y <= box.yMin - maxH; });
  // A box that ends on a row's line, but for rounding (0.2 + 0.1 is
  // 0.30000000000000004), does not reach into that row.
  for (auto it = first; it != _coreRows.end() && it->_y < box.yMax && !sameX(it->_y, box.yMax);
       ++it) {
    const double top = it->_y + it->_height;
    if (box.yMin < top && !sameX(box.yMin, top)) splitRowByObstacle(*it, box);
  }
}

void RBPlacement::dropEmptyRowsAndRepoint() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < _coreRows.size(); ++i) {
    if (_coreRows[i]._subRows.empty()) continue;
    if (kept != i) _coreRows[kept] = _coreRows[i];
    ++kept;
  }
  while (_coreRows.size() > kept) _coreRows.pop_back();
  for (RBPCoreRow& row : _coreRows)
    for (RBPSubRow& sr : row._subRows) sr._coreRow = &row;
  invalidateSiteIndex();
}

namespace {

// The node's rectangle, width and height exchanged under a quarter turn.
BBox nodeBox(const HGraphWDimensions& hg, const PlacementWOrient& pl, unsigned i) {
  double w = hg.getNodeWidth(i), h = hg.getNodeHeight(i);
  if (pl.getOrient(i).isRotated90()) std::swap(w, h);
  const Point& p = pl[i];
  BBox box;
  box.add(p.x, p.y);
  box.add(p.x + w, p.y + h);
  return box;
}

// The boxes of an obstacle file; a file that cannot be read, or a word that
// is not a number, is the user's error, reported with file and line.
std::vector<BBox> readObstacleFile(const std::string& fileName) {
  std::vector<BBox> boxes;
  HGTextInput in;
  zovuserfatal(in.open(fileName), " Could not open obstacle file " << fileName);
  // Boxes of four numbers, xMin yMin xMax yMax, across line ends.
  for (;;) {
    in.skipSpace();
    if (in.atEnd()) break;
    const int boxLine = in.line();
    double v[4];
    for (unsigned k = 0; k < 4; ++k) {
      const std::string_view tok = in.word();
      zovuserfatal(!tok.empty(), "obstacle box of " << k << " numbers at the end of the file"
                                                    << in.where(boxLine));
      zovuserfatal(HGTextInput::parseDouble(tok, v[k]) && std::isfinite(v[k]),
                   "obstacle coordinate expected, got '" << tok << "'" << in.where());
    }
    // An inverted box covers nothing, in either direction.
    if (!(v[0] <= v[2] && v[1] <= v[3])) {
      zovwarn(false, "obstacle " << v[0] << " " << v[1] << " " << v[2] << " " << v[3]
                                 << " is inverted and ignored" << in.where(boxLine));
      continue;
    }
    boxes.emplace_back(v[0], v[1], v[2], v[3]);
  }
  return boxes;
}

}  // namespace

void RBPlacement::removeSitesBelowFixed() {
  for (unsigned i = 0; i < _placement.size(); ++i) {
    if (!_isFixed[i]) continue;
    if (_placement[i].x > 1e308) continue;  // never placed
    cutRowsByBox(nodeBox(*_hgWDims, _placement, i));
  }
  if (!_params.obstacleFile.empty())
    for (const BBox& box : readObstacleFile(_params.obstacleFile)) cutRowsByBox(box);
  dropEmptyRowsAndRepoint();
}

void RBPlacement::removeSitesBelowMacros() {
  for (unsigned i = 0; i < _placement.size(); ++i) {
    if (!_isCoreCell[i] || !_hgWDims->isNodeMacro(i) || _isFixed[i]) continue;
    if (_placement[i].x > 1e308) continue;
    cutRowsByBox(nodeBox(*_hgWDims, _placement, i));
  }
  setCellsInRows();
  populateCC();
}

void RBPlacement::addObstacle(const BBox& box) {
  cutRowsByBox(box);
  dropEmptyRowsAndRepoint();
  setCellsInRows();
}

void RBPlacement::addRowsByObstacleFrmBackup(const BBox& box) {
  bool warned = false;
  for (std::size_t i = 0; i < _coreRows.size(); ++i) {
    RBPCoreRow& row = _coreRows[i];
    // The rows a cut by this box would have touched.
    if (!(box.yMin < row._y + row._height && row._y < box.yMax)) continue;
    if (i >= _backupCoreRows.size()) {
      if (!warned)
        zovwarn(false, "fewer backup rows than core rows: row " << i << " and above not restored");
      warned = true;
      continue;
    }
    const RBPCoreRow& backup = _backupCoreRows[i];
    const double p = backup._siteSpacing, w = backup._siteWidth;
    bool added = false;
    for (const RBPSubRow& b : backup._subRows) {
      if (!(b._xStart <= box.xMax && b._xEnd >= box.xMin) || b._numSites == 0) continue;
      // The backed-up sites that the box meets, whole: site k spans
      // [start + k p, start + k p + w].
      const double kLo = std::max(0.0, std::floor((box.xMin - w - b._xStart) / p) + 1);
      const double kHi =
          std::min(double(b._numSites) - 1, std::ceil((box.xMax - b._xStart) / p) - 1);
      if (kLo > kHi) continue;
      const double lo = b._xStart + kLo * p;
      const double hi = kHi == double(b._numSites) - 1 ? b._xEnd : b._xStart + kHi * p + w;
      row.appendNewSubRow(lo, hi);
      added = true;
    }
    if (!added) continue;
    for (RBPSubRow& sr : row._subRows) sr._cellIds.clear();
    std::vector<RBPSubRow>& subs = row._subRows;
    std::sort(subs.begin(), subs.end(),
              [](const RBPSubRow& a, const RBPSubRow& b) { return a._xStart < b._xStart; });
    for (std::size_t j = 0; j + 1 < subs.size();) {
      RBPSubRow& a = subs[j];
      const RBPSubRow& b = subs[j + 1];
      if (sameX(a._xEnd, b._xStart)) {
        a._xEnd = b._xEnd;
        a.resetNumSites();
        subs.erase(subs.begin() + j + 1);
        continue;
      }
      if (a._xEnd > b._xStart) {
        std::cout << a << " " << b << std::endl;
        zovfatalNow("Sub-rows Inconsistent while merging from backup rows" << std::endl);
      }
      ++j;
    }
    for (RBPSubRow& sr : subs) sr._coreRow = &row;
  }
  invalidateSiteIndex();
}
