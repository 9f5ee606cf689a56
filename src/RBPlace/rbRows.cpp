/*
 * Implements core rows cut into sub-rows, the ordered cell lists of the sub-rows, and a search for
 * overlapping boxes. Each sub-row points back to its core row for site width, spacing and the
 * placement, so every copy of a row has to redirect those pointers. Copy construction of a sub-row
 * leaves its cells behind, while assignment takes them along, and the row operations are built
 * around that difference. Position lookup works only while the sub-rows stand from left to right.
 */
#include "RBPlace/rbRows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <set>

#include "ZovCommon/numFormat.h"
#include "ZovCommon/zovassert.h"

// Six significant digits are used only if they read back as exactly the same value. 0.19 stays
// "0.19", but 1234567 prints as 1.23457e+06, which reads back differently, so it goes to fmtNum.
std::string rbNumText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  if (std::strtod(buf, nullptr) == v) return buf;
  return fmtNum(v);
}

// ------------------------------------------------------------------ sub-rows

RBPSubRow::RBPSubRow(double xStart, double xEnd, RBPCoreRow& coreRow)
    : _xStart(xStart), _xEnd(xEnd), _coreRow(&coreRow) {
  // Reads the site width and spacing through the row, which must therefore be set before any
  // sub-row is built.
  resetNumSites();
}

// The cell list starts empty in the copy, hence the cleared unsorted flag. Use assignment, or
// copySubRowsWithCells for a whole list, to keep the cells.
RBPSubRow::RBPSubRow(const RBPSubRow& other)
    : _xStart(other._xStart),
      _xEnd(other._xEnd),
      _numSites(other._numSites),
      _isUnsorted(false),
      _coreRow(other._coreRow) {}

RBPSubRow& RBPSubRow::operator=(const RBPSubRow& other) {
  if (this == &other) return *this;
  _cellIds = other._cellIds;
  _xStart = other._xStart;
  _xEnd = other._xEnd;
  _numSites = other._numSites;
  _isUnsorted = other._isUnsorted;
  _coreRow = other._coreRow;
  return *this;
}

void RBPSubRow::resetNumSites() {
  const double w = _coreRow->_siteWidth;
  const double s = _coreRow->_siteSpacing;
  const double length = _xEnd - _xStart;
  // Shorter than one site, so no site fits.
  if (w > length) {
    _numSites = 0;
    return;
  }
  // Counts the steps after the first site: length 10 with width 1 and spacing 1 gives 9 steps and
  // 10 sites. The spacing must not be zero.
  const double r = (length - w) / s;
  const double whole = std::nearbyint(r);
  // Spacings such as 0.19 rarely divide a length exactly in binary; a
  // difference in the last bits is still a whole number of sites.
  if (std::fabs(r - whole) <= 1e-9 * std::max(1.0, std::fabs(r))) {
    _numSites = static_cast<unsigned>(1 + whole);
    return;
  }
  std::cout << "subRow length is not a multiple of site spacing" << std::endl
            << *this << std::endl
            << "SiteWidth: " << w << std::endl;
  zovwarn(false, "subRow length is not a multiple of site spacing");
  _numSites = static_cast<unsigned>(1 + whole);
}

// Inserts before the first cell whose x is not smaller, so a cell at an equal x goes in front of
// the one already there. The list must be in order already.
void RBPSubRow::addCell(unsigned id) {
  const double x = cellX(id);
  auto it = _cellIds.begin();
  while (it != _cellIds.end() && cellX(*it) < x) ++it;
  _cellIds.insert(it, id);
}

// Trusts the caller's position and does not compare x. A position equal to the cell count appends.
void RBPSubRow::addCell(unsigned id, const RBCellCoord& coord) {
  zovfatal(coord.posInSubRow <= _cellIds.size(), "position " << coord.posInSubRow
                                                             << " beyond the end of a sub-row of "
                                                             << _cellIds.size() << " cells");
  _cellIds.insert(_cellIds.begin() + coord.posInSubRow, id);
}

void RBPSubRow::addCellToEnd(unsigned id) {
  _cellIds.push_back(id);
  // Appending ignores x, so the order is unknown until sortCellsByLoc runs.
  _isUnsorted = true;
}

void RBPSubRow::removeCell(unsigned id) {
  auto it = std::find(_cellIds.begin(), _cellIds.end(), id);
  zovfatal(it != _cellIds.end(), "tried to remove a cell from a subrow it is not in");
  // Erasing keeps the order of the remaining cells, so the unsorted flag needs no change.
  _cellIds.erase(it);
}

// The id is ignored: the position alone decides which cell goes, so it must still be current after
// earlier insertions and removals.
void RBPSubRow::removeCell(unsigned, const RBCellCoord& coord) {
  zovfatal(coord.posInSubRow < _cellIds.size(),
           "tried to remove a cell from a subrow it is not in");
  _cellIds.erase(_cellIds.begin() + coord.posInSubRow);
}

void RBPSubRow::sortCellsByLoc() {
  const Placement& pl = *_coreRow->_placement;
  // Cells at the same x end up in no particular order.
  std::sort(_cellIds.begin(), _cellIds.end(),
            [&pl](unsigned a, unsigned b) { return pl[a].x < pl[b].x; });
  _isUnsorted = false;
}

std::ostream& operator<<(std::ostream& os, const RBPSubRow& sr) {
  os << "  RBPSubRow (" << std::setw(7) << sr._xStart << " ->" << std::setw(7) << sr._xEnd << ") "
     << " cells: " << std::setw(4) << sr._cellIds.size() << " sites: " << std::setw(4)
     << sr._numSites << " spacing: " << std::setw(4) << sr._coreRow->_siteSpacing << "("
     << std::setw(4) << sr._coreRow->_siteWidth << ")" << std::endl;
  return os;
}

void copySubRowsWithCells(std::vector<RBPSubRow>& to, const std::vector<RBPSubRow>& from,
                          RBPCoreRow* owner) {
  // Clearing the target would otherwise empty the source as well.
  if (&to == &from) return;
  to.clear();
  // Room is reserved up front because growth through the copy constructor would drop the cells of
  // sub-rows already filled.
  to.reserve(from.size());
  for (const RBPSubRow& sr : from) {
    to.push_back(sr);
    // The push above brings the bounds and the site count; this assignment brings the cells. It
    // also copies the source's row pointer, so the owner must be set afterwards.
    to.back() = sr;
    to.back()._coreRow = owner;
  }
}

// ----------------------------------------------------------------- core rows

PlacementWOrient& RBPCoreRow::emptyPlacement() {
  static PlacementWOrient empty;
  return empty;
}

RBPCoreRow::RBPCoreRow(Orient siteOrient, double height, double siteWidth, Symmetry siteSymmetry,
                       double siteSpacing, double y, PlacementWOrient* placement)
    : _siteOrient(siteOrient),
      _height(height),
      _siteWidth(siteWidth),
      _siteSymmetry(siteSymmetry),
      _siteSpacing(siteSpacing),
      _y(y),
      _placement(placement ? placement : &emptyPlacement()) {}

RBPCoreRow::RBPCoreRow(const RBPCoreRow& other)
    : _siteOrient(other._siteOrient),
      _height(other._height),
      _siteWidth(other._siteWidth),
      _siteSymmetry(other._siteSymmetry),
      _siteSpacing(other._siteSpacing),
      _y(other._y),
      _subRows(other._subRows),
      _placement(other._placement) {
  // The copied sub-rows still point to the source row and must be redirected. They also arrive
  // without cells.
  for (RBPSubRow& sr : _subRows) sr._coreRow = this;
}

RBPCoreRow& RBPCoreRow::operator=(const RBPCoreRow& other) {
  if (this == &other) return *this;
  _siteOrient = other._siteOrient;
  _height = other._height;
  _siteWidth = other._siteWidth;
  _siteSymmetry = other._siteSymmetry;
  _siteSpacing = other._siteSpacing;
  _y = other._y;
  copySubRowsWithCells(_subRows, other._subRows, this);
  // The row keeps its own placement object and overwrites the contents, which any other row
  // sharing that object will see too.
  if (_placement != other._placement) *_placement = *other._placement;
  return *this;
}

// Append from left to right, as findSubRowIdx needs. Do so before adding cells, since a growing
// list may copy earlier sub-rows without them.
void RBPCoreRow::appendNewSubRow(double xStart, double xEnd) {
  RBPSubRow sr(xStart, xEnd, *this);
  sr.resetNumSites();
  _subRows.push_back(sr);
  zovfatal(_subRows.back()._coreRow == this, "subRow init problem");
}

unsigned RBPCoreRow::findSubRowIdx(double x) const {
  zovfatal(!_subRows.empty(), "Request to find subrow in empty corerow.");
  // First sub-row whose end lies right of x: the one that holds x strictly,
  // else the nearest one to the right.
  auto it = std::partition_point(_subRows.begin(), _subRows.end(),
                                 [x](const RBPSubRow& sr) { return sr._xEnd <= x; });
  // With sub-rows 0 to 10 and 20 to 30, x = 5 gives index 0, while x = 10 and x = 15 give 1. x =
  // 35 lies past every end and falls back to the last one, index 1.
  if (it == _subRows.end()) --it;
  return static_cast<unsigned>(it - _subRows.begin());
}

RBPCoreRow::itSubRow RBPCoreRow::findSubRow(double x) {
  return _subRows.begin() + findSubRowIdx(x);
}

RBPCoreRow::itSubRowConst RBPCoreRow::findSubRow(double x) const {
  return _subRows.begin() + findSubRowIdx(x);
}

unsigned RBPCoreRow::getNumSites() const {
  unsigned n = 0;
  for (const RBPSubRow& sr : _subRows) n += sr._numSites;
  return n;
}

void RBPCoreRow::save(std::ostream& os) const {
  auto num = [](double v) { return rbNumText(v); };
  os << "CoreRow Horizontal\n";
  os << " Coordinate   : " << std::setw(10) << num(_y) << "\n";
  os << " Height       : " << std::setw(10) << num(_height) << "\n";
  os << " Sitewidth    : " << std::setw(10) << num(_siteWidth) << "\n";
  os << " Sitespacing  : " << std::setw(10) << num(_siteSpacing) << "\n";
  os << " Siteorient   : " << std::setw(10) << static_cast<const char*>(_siteOrient) << "\n";
  if (!_siteSymmetry.isNone())
    os << " Sitesymmetry : " << std::setw(10) << static_cast<const char*>(_siteSymmetry) << "\n";
  // The end of a sub-row is not written; it is implied by the origin, the site count and the
  // spacing.
  for (const RBPSubRow& sr : _subRows)
    os << " SubrowOrigin : " << std::setw(10) << num(sr._xStart) << " Numsites : " << std::setw(10)
       << sr._numSites << "\n";
  os << "End\n";
}

std::ostream& operator<<(std::ostream& os, const RBPCoreRow& row) {
  os << "RBPCoreRow y: " << row._y << "(+" << row._height << ")"
     << "  SubRows: " << row._subRows.size() << " Total Sites: " << row.getNumSites() << std::endl;
  for (const RBPSubRow& sr : row._subRows) os << sr;
  return os;
}

// --------------------------------------------------------------- row overlap

std::optional<std::pair<std::size_t, std::size_t>> findOverlappingBoxes(
    const std::vector<BBox>& boxes) {
  // Events in x; at one x the boxes that end leave before those that begin.
  struct Event {
    double x;
    bool begins;
    std::size_t box;
  };
  std::vector<Event> events;
  events.reserve(2 * boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const BBox& b = boxes[i];
    // Boxes without area cannot overlap anything. The negated form also drops boxes with NaN
    // bounds.
    if (!(b.xMin < b.xMax) || !(b.yMin < b.yMax)) continue;
    events.push_back({b.xMin, true, i});
    events.push_back({b.xMax, false, i});
  }
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    // Putting ends first keeps touching boxes apart: a box from 0 to 10 is removed at x = 10
    // before one from 10 to 20 is added.
    return a.x < b.x || (a.x == b.x && !a.begins && b.begins);
  });
  // The boxes over the sweep line by their bottom: until an overlap is
  // found their y-ranges are disjoint, so only the neighbours of a new box
  // can overlap it.
  std::set<std::pair<double, std::size_t>> active;
  auto ordered = [](std::size_t a, std::size_t b) {
    return std::pair(std::min(a, b), std::max(a, b));
  };
  for (const Event& e : events) {
    const BBox& b = boxes[e.box];
    if (!e.begins) {
      // The key must match the inserted one exactly; the index tells apart boxes with the same
      // bottom.
      active.erase({b.yMin, e.box});
      continue;
    }
    // The first active box whose bottom is at or above the new one's. It overlaps if that bottom
    // lies below the new top.
    const auto above = active.lower_bound({b.yMin, 0});
    if (above != active.end() && above->first < b.yMax) return ordered(above->second, e.box);
    if (above != active.begin()) {
      const std::size_t below = std::prev(above)->second;
      // This neighbour starts lower, so only its top matters. An active box from y = 0 to 5
      // overlaps a new one from 3 to 8 because 5 > 3; with a top of exactly 3 they would only
      // touch.
      if (boxes[below].yMax > b.yMin) return ordered(below, e.box);
    }
    active.insert({b.yMin, e.box});
  }
  return std::nullopt;
}
