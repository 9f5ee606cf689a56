/*
 * Keeps node positions, the cell lists of the sub-rows and the reverse index from cell to list
 * entry in step with one another. setCellsInRows fills the lists from the coordinates and
 * populateCC derives _cellCoords from the lists, so they must run in that order. setLocation moves
 * one cell and renumbers just the sub-rows it touches, whereas updatePlacement and
 * updatePlacementWOri change coordinates and leave the lists stale. Look-ups search rows by exact
 * y and then sub-rows by x, which needs both in ascending order. A backup of the rows, without
 * cells, allows later cuts to be undone.
 */
#include "RBPlace/rbplace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <new>
#include <utility>

#include "HGraph/hgWDims.h"
#include "ZovCommon/zovassert.h"

namespace {

// A fixed node that no placement file placed.
inline bool isUnplaced(const Point& p) { return p.x > 1e308; }

}  // namespace

// ------------------------------------------------------------- construction

RBPlacement::~RBPlacement() { delete _hgWDims; }

RBPlacement& RBPlacement::operator=(const RBPlacement& other) {
  // Without this return, self-assignment would destroy _constraints and then copy from the
  // destroyed object, and copyRows would clear the rows it is about to read.
  if (this == &other) return *this;
  // Each object owns its own netlist: the copy is deep, the old one released.
  HGraphWDimensions* hg = other._hgWDims ? new HGraphWDimensions(*other._hgWDims) : nullptr;
  // The copy is made before the old netlist is released, so an exception while copying leaves this
  // object with its own netlist.
  delete _hgWDims;
  _hgWDims = hg;

  _rowsPopulated = other._rowsPopulated;
  _numCellsNotInRows = other._numCellsNotInRows;
  // Must come before the constraints are rebuilt, since they are constructed over this object's
  // _placement.
  _placement = other._placement;
  // Constraints cannot be assigned; rebuild them over this placement.
  _constraints.~Constraints();
  // Placement new reuses the member's storage and binds the new constraints to this object's
  // placement instead of the other's.
  new (&_constraints) Constraints(other._constraints, _placement, Constraints::NoFilter);

  // Plain vector assignment would leave the rows tied to the other object's placement, so each row
  // is constructed anew on this one. The reserve matters: sub-rows point back to their row, and a
  // reallocation during the loop would move the rows away from under those pointers.
  auto copyRows = [this](std::vector<RBPCoreRow>& to, const std::vector<RBPCoreRow>& from) {
    to.clear();
    to.reserve(from.size());
    for (const RBPCoreRow& r : from) {
      to.emplace_back(r._siteOrient, r._height, r._siteWidth, r._siteSymmetry, r._siteSpacing, r._y,
                      &_placement);
      RBPCoreRow& row = to.back();
      copySubRowsWithCells(row._subRows, r._subRows, &row);
    }
  };
  copyRows(_coreRows, other._coreRows);
  copyRows(_backupCoreRows, other._backupCoreRows);
  _inSubRow = other._inSubRow;
  _cellCoords = other._cellCoords;
  _isFixed = other._isFixed;
  _isCoreCell = other._isCoreCell;
  _storElt = other._storElt;
  _params = other._params;
  // Refers to the object itself, so copying the other's value would point at the wrong placement.
  _self = this;
  _coreBBox = other._coreBBox;
  _layoutBBox = other._layoutBBox;
  _auxFileName = other._auxFileName;
  _auxDir = other._auxDir;
  _sclFileName = other._sclFileName;
  _groupRegions = other._groupRegions;
  _nodeGroup = other._nodeGroup;
  _utilRegions = other._utilRegions;
  _isPlacementBlockage = other._isPlacementBlockage;
  _symmetriesStated = other._symmetriesStated;
  _manufacturingGrid = other._manufacturingGrid;
  _dieArea = other._dieArea;
  _dieOutline = other._dieOutline;
  // The rows have been replaced, so an index built over the old ones no longer applies.
  invalidateSiteIndex();
  return *this;
}

// Puts all per-node state at its starting values. Terminals come first in the numbering and become
// fixed non-core nodes; the rest start as movable core cells. The second loop condition covers a
// terminal count above n.
void RBPlacement::initNodeState(unsigned n, unsigned numTerminals) {
  _inSubRow.assign(n, false);
  _cellCoords.assign(n, RBCellCoord());
  _isFixed.assign(n, false);
  _isCoreCell.assign(n, true);
  _storElt.assign(n, false);
  for (unsigned i = 0; i < numTerminals && i < n; ++i) {
    _isFixed[i] = true;
    _isCoreCell[i] = false;
  }
}

// The order matters. Macro marks come first because setCellsInRows skips macros. The backup is
// taken after removeSitesBelowFixed, so reinstating it brings back rows in that state. populateCC
// reads the lists that setCellsInRows fills, and initBBox needs the rows and the fixed flags.
void RBPlacement::commonConstructionSequence() {
  markMacros();
  removeSitesBelowFixed();
  backUpCoreRows();
  setCellsInRows();
  populateCC();
  initBBox();
}

// ------------------------------------------------------ rows and coordinates

void RBPlacement::setCellsInRows() {
  _rowsPopulated = true;
  _numCellsNotInRows = 0;
  const unsigned n = _placement.size();
  // Flags and lists are both emptied first, so a repeated call does not enter a cell twice.
  _inSubRow.assign(n, false);
  for (RBPCoreRow& row : _coreRows)
    for (RBPSubRow& sr : row._subRows) sr._cellIds.clear();

  for (unsigned j = 0; j < n; ++j) {
    // Terminals, fixed nodes and macros stay out of the lists and are not counted as missing from
    // the rows either.
    if (!_isCoreCell[j] || _isFixed[j]) continue;
    if (_hgWDims && _hgWDims->isNodeMacro(j)) continue;
    unsigned r, s;
    if (findBothRowsIdx(_placement[j], r, s)) {
      RBPCoreRow& row = _coreRows[r];
      row._subRows[s].addCellToEnd(j);
      // A cell takes the orientation of the row it lands in, replacing the one it had.
      _placement.setOrient(j, row._siteOrient);
      _inSubRow[j] = true;
    } else {
      ++_numCellsNotInRows;
    }
  }
  if (_numCellsNotInRows != 0)
    std::cout << " RBPlacement: " << _numCellsNotInRows
              << " core cell(s) not in rows or overlap with obstacles" << std::endl;
  // Cells were appended in index order. They must be in x order before populateCC records their
  // positions, and findCellIdx stops its scan early on the strength of that order.
  sortSubRowsByX();
}

// Sorting shifts positions within the lists, so _cellCoords has to be refreshed with populateCC
// afterwards.
void RBPlacement::sortSubRowsByX() {
  for (RBPCoreRow& row : _coreRows)
    for (RBPSubRow& sr : row._subRows) sr.sortCellsByLoc();
}

// Builds the inverse of the lists: entry k of sub-row j in row i yields (i, j, k). Cells in no
// list keep the default coordinate, and _inSubRow tells the two kinds apart.
void RBPlacement::populateCC() {
  _cellCoords.assign(_placement.size(), RBCellCoord());
  for (unsigned i = 0; i < _coreRows.size(); ++i) {
    const RBPCoreRow& row = _coreRows[i];
    for (unsigned j = 0; j < row._subRows.size(); ++j) {
      const std::vector<unsigned>& ids = row._subRows[j]._cellIds;
      for (unsigned k = 0; k < ids.size(); ++k) _cellCoords[ids[k]] = RBCellCoord(i, j, k);
    }
  }
}

namespace {

// Rows with the same site data and sub-rows as `from`, without cells, on pl.
void rebuildRows(std::vector<RBPCoreRow>& to, const std::vector<RBPCoreRow>& from,
                 PlacementWOrient* pl) {
  to.clear();
  // Reserving up front keeps the rows at fixed addresses while they are filled, which the back
  // pointers of the sub-rows depend on.
  to.reserve(from.size());
  for (const RBPCoreRow& r : from) {
    to.emplace_back(r._siteOrient, r._height, r._siteWidth, r._siteSymmetry, r._siteSpacing, r._y,
                    pl);
    RBPCoreRow& row = to.back();
    row._subRows.reserve(r._subRows.size());
    for (const RBPSubRow& sr : r._subRows) row.appendNewSubRow(sr._xStart, sr._xEnd);
  }
}

}  // namespace

void RBPlacement::backUpCoreRows() { rebuildRows(_backupCoreRows, _coreRows, &_placement); }

// Leaves the rows without cells while _inSubRow and _cellCoords still describe the old contents.
// Run setCellsInRows and populateCC before using them, as reinstateCoreRowsAndRepopulate does.
void RBPlacement::reinstateCoreRows() {
  rebuildRows(_coreRows, _backupCoreRows, &_placement);
  invalidateSiteIndex();
}

void RBPlacement::reinstateCoreRowsAndRepopulate() {
  reinstateCoreRows();
  setCellsInRows();
  populateCC();
}

// Clamps movable core nodes into the core box, then shifts ordinary cells along x into a sub-row
// of their row. The y value changes by the clamp alone; there is no snapping to the nearest row.
void RBPlacement::alignCellsToRows() {
  const BBox& B = _coreBBox;
  for (unsigned i = 0; i < _placement.size(); ++i) {
    if (!_isCoreCell[i] || _isFixed[i]) continue;
    if (_hgWDims->isNodeMacro(i)) {
      // Macros keep off the rows but not off the core.
      double w = _hgWDims->getNodeWidth(i), h = _hgWDims->getNodeHeight(i);
      // A quarter turn swaps the sides, and the clamp needs the extent as placed.
      if (_placement.getOrient(i).isRotated90()) std::swap(w, h);
      Point& p = _placement[i];
      // The outer max wins when the macro is wider than the core. In a core from 0 to 100, width
      // 30 at x 90 moves to 70; width 120 gives -20 from the min and ends at 0.
      p.x = std::max(B.xMin, std::min(p.x, B.xMax - w));
      p.y = std::max(B.yMin, std::min(p.y, B.yMax - h));
      continue;
    }
    const double w = _hgWDims->getNodeWidth(i);
    const double h = _hgWDims->getNodeHeight(i);
    Point& p = _placement[i];
    if (p.y < B.yMin) p.y = B.yMin;
    if (p.y > B.yMax - h) p.y = B.yMax - h;
    if (p.x < B.xMin) p.x = B.xMin;
    if (p.x > B.xMax - w) p.x = B.xMax - w;

    // The row must match y exactly. A cell between two rows keeps its clamped position, and
    // setCellsInRows counts it as not in a row.
    const RBPCoreRow* row = findCoreRow(p);
    if (!row) continue;
    const RBPSubRow* inside = nullptr;
    for (const RBPSubRow& sr : row->_subRows)
      if (sr._xStart <= p.x && p.x <= sr._xEnd) {
        inside = &sr;
        break;
      }
    // A cell wider than its sub-row cannot fit it; it is not pushed past the
    // core's right edge for the sub-row's start.
    if (inside) {
      // In a sub-row from 0 to 50, a cell of width 8 at x 46 moves to 42. A width of 60 gives -10,
      // which the next line brings back to the start.
      if (p.x > inside->_xEnd - w) p.x = inside->_xEnd - w;
      if (p.x < inside->_xStart) p.x = std::max(B.xMin, std::min(inside->_xStart, B.xMax - w));
      continue;
    }
    // Nearest sub-row end; ties to the earlier sub-row and to its left end.
    double best = DBL_MAX;
    const RBPSubRow* bestSr = nullptr;
    bool bestLeft = true;
    for (const RBPSubRow& sr : row->_subRows) {
      // Measures to both extreme positions of the cell in the sub-row. With sub-rows 0 to 50 and
      // 80 to 120, width 10 and x 60, the distances are 60, 20, 20 and 50; the strict comparison
      // keeps the first 20, so the cell goes to x 40.
      const double dl = std::fabs(p.x - sr._xStart);
      if (dl < best) {
        best = dl;
        bestSr = &sr;
        bestLeft = true;
      }
      const double dr = std::fabs(p.x - (sr._xEnd - w));
      if (dr < best) {
        best = dr;
        bestSr = &sr;
        bestLeft = false;
      }
    }
    // Null when the row has no sub-rows; the cell then stays where it is.
    if (bestSr) {
      if (bestLeft) {
        p.x = bestSr->_xStart;
      } else {
        p.x = bestSr->_xEnd - w;
        if (p.x < bestSr->_xStart) p.x = std::max(B.xMin, std::min(bestSr->_xStart, B.xMax - w));
      }
    }
  }
  // The loop wrote coordinates directly, so lists and reverse index are rebuilt in one go.
  setCellsInRows();
  populateCC();
}

// ------------------------------------------------------------------ locations

void RBPlacement::renumberSubRow(unsigned rowIdx, unsigned subIdx) {
  // An insertion or removal shifts the entries behind it, so the whole sub-row is numbered again.
  const std::vector<unsigned>& ids = _coreRows[rowIdx]._subRows[subIdx]._cellIds;
  for (unsigned k = 0; k < ids.size(); ++k) _cellCoords[ids[k]] = RBCellCoord(rowIdx, subIdx, k);
}

// Takes the cell out of its sub-row if it has one, stores the point, then enters it in the sub-row
// found there. If p lies in no sub-row, the cell stays out and counted, and its old _cellCoords
// entry must be ignored while _inSubRow is false.
void RBPlacement::setLocation(unsigned cell, const Point& p) {
  if (_inSubRow[cell]) {
    const RBCellCoord c = _cellCoords[cell];
    // Guards the indexing below against a coordinate that no longer fits the rows, for instance
    // after they were cut or rebuilt without repopulating.
    zovfatal(
        c.coreRowIdx < _coreRows.size() && c.subRowIdx < _coreRows[c.coreRowIdx]._subRows.size(),
        "tried to remove a cell from a subrow it is not in");
    RBPSubRow& sr = _coreRows[c.coreRowIdx]._subRows[c.subRowIdx];
    // The coordinate names the entry when it is current; search otherwise.
    if (c.posInSubRow < sr._cellIds.size() && sr._cellIds[c.posInSubRow] == cell)
      sr.removeCell(cell, c);
    else
      sr.removeCell(cell);
    renumberSubRow(c.coreRowIdx, c.subRowIdx);
    _inSubRow[cell] = false;
    ++_numCellsNotInRows;
  }
  _placement[cell] = p;
  unsigned r, s;
  if (findBothRowsIdx(p, r, s)) {
    // Row and sub-row are set here; renumberSubRow supplies the position once the cell is in the
    // list.
    _cellCoords[cell].coreRowIdx = r;
    _cellCoords[cell].subRowIdx = s;
    _coreRows[r]._subRows[s].addCell(cell);
    renumberSubRow(r, s);
    _inSubRow[cell] = true;
    // A cell of an unpopulated layout was never counted.
    if (_numCellsNotInRows > 0) --_numCellsNotInRows;
  }
}

// Pairs cells[i] with locs[i] and checks the sizes before the first move. Surplus locations are
// ignored, and a cell listed twice ends at its later location.
void RBPlacement::updateCells(const std::vector<unsigned>& cells, const Placement& locs) {
  zovfatal(locs.size() >= cells.size(),
           "updateCells: " << cells.size() << " cells but " << locs.size() << " locations");
  for (unsigned i = 0; i < cells.size(); ++i) setLocation(cells[i], locs[i]);
}

// Writes the coordinate alone. The lists and _inSubRow stay as they were until setCellsInRows and
// populateCC run; use setLocation to keep them current.
void RBPlacement::updatePlacement(unsigned node, const Point& p) { _placement[node] = p; }

void RBPlacement::updatePlacementWOri(const PlacementWOrient& pl) {
  zovfatal(pl.size() == _placement.size(),
           "placement of " << pl.size() << " nodes for a design of " << _placement.size());
  _placement = pl;
}

void RBPlacement::resetPlacementWOri(const PlacementWOrient& pl) {
  updatePlacementWOri(pl);
  setCellsInRows();
  populateCC();
}

void RBPlacement::resetPlacement(const Placement& pl) {
  zovfatal(pl.size() == _placement.size(),
           "placement of " << pl.size() << " nodes for a design of " << _placement.size());
  for (unsigned i = 0; i < pl.size(); ++i) {
    _placement[i] = pl[i];
    // Clears the orientation. setCellsInRows then gives cells that land in a row that row's
    // orientation, while fixed nodes and macros keep the default.
    _placement.setOrient(i, Orient());
  }
  setCellsInRows();
  populateCC();
}

RBPlacement& operator<<(RBPlacement& rbp, const std::vector<Orient>& o) {
  // Stops at the shorter of the two, so surplus orientations are ignored and nodes without one
  // keep theirs.
  const unsigned n = std::min<unsigned>(static_cast<unsigned>(o.size()), rbp._placement.size());
  for (unsigned i = 0; i < n; ++i) rbp._placement.setOrient(i, o[i]);
  return rbp;
}

// ------------------------------------------------------------------ look-ups

unsigned RBPlacement::findCoreRowIdx(const Point& p) const {
  // Binary search for the first row not below p.y, followed by an exact test without tolerance.
  // With rows at 0, 10 and 20, y 10 gives index 1; y 12 stops at the row at 20 and gives UINT_MAX.
  auto it = std::partition_point(_coreRows.begin(), _coreRows.end(),
                                 [&p](const RBPCoreRow& r) { return r._y < p.y; });
  if (it == _coreRows.end() || it->_y != p.y) return UINT_MAX;
  return static_cast<unsigned>(it - _coreRows.begin());
}

const RBPCoreRow* RBPlacement::findCoreRow(const Point& p) const {
  const unsigned i = findCoreRowIdx(p);
  return i == UINT_MAX ? nullptr : &_coreRows[i];
}

RBPCoreRow* RBPlacement::findCoreRow(const Point& p) {
  const unsigned i = findCoreRowIdx(p);
  return i == UINT_MAX ? nullptr : &_coreRows[i];
}

// On failure subRowIdx is UINT_MAX, but rowIdx is still valid if a row matched and x fell outside
// its sub-rows. findBothRows relies on this to return a row without a sub-row.
bool RBPlacement::findBothRowsIdx(const Point& p, unsigned& rowIdx, unsigned& subRowIdx) const {
  subRowIdx = UINT_MAX;
  rowIdx = findCoreRowIdx(p);
  if (rowIdx == UINT_MAX) return false;
  const std::vector<RBPSubRow>& subs = _coreRows[rowIdx]._subRows;
  const double x = p.x;
  unsigned j = 0;
  // Short lists are scanned and longer ones searched by bisection; in ordered sub-rows without
  // overlap both find the first one that contains x, ends included.
  if (subs.size() <= 8) {
    while (j < subs.size() && !(subs[j]._xStart <= x && x <= subs[j]._xEnd)) ++j;
    if (j == subs.size()) return false;
  } else {
    // Sub-rows are in ascending x: the first whose end is not left of x.
    auto it = std::partition_point(subs.begin(), subs.end(),
                                   [x](const RBPSubRow& sr) { return sr._xEnd < x; });
    if (it == subs.end() || it->_xStart > x) return false;
    j = static_cast<unsigned>(it - subs.begin());
  }
  // A cell at the end of a sub-row that the next one abuts starts in the next.
  if (x == subs[j]._xEnd && j + 1 < subs.size() && subs[j + 1]._xStart <= x) ++j;
  // With sub-rows 0 to 50 and 50 to 100, x 50 first matches index 0 and is moved on to 1, while x
  // 100 stays in the last one.
  subRowIdx = j;
  return true;
}

// The pointers lead into the row vectors, so they are invalid once the rows are rebuilt.
std::pair<RBPCoreRow*, RBPSubRow*> RBPlacement::findBothRows(const Point& p) {
  unsigned r, s;
  const bool both = findBothRowsIdx(p, r, s);
  if (r == UINT_MAX) return {nullptr, nullptr};
  return {&_coreRows[r], both ? &_coreRows[r]._subRows[s] : nullptr};
}

const RBPSubRow* RBPlacement::findSubRow(const Point& p) const {
  unsigned r, s;
  if (!findBothRowsIdx(p, r, s)) return nullptr;
  return &_coreRows[r]._subRows[s];
}

unsigned RBPlacement::findCellIdx(const Point& p) {
  const unsigned r = findCoreRowIdx(p);
  if (r == UINT_MAX) return UINT_MAX;
  const RBPCoreRow& row = _coreRows[r];
  if (row._subRows.empty()) return UINT_MAX;
  const RBPSubRow* sub = &row._subRows.front();
  for (const RBPSubRow& sr : row._subRows)
    if (sr._xStart <= p.x && p.x < sr._xEnd) {
      sub = &sr;
      break;
    }
  // Relies on cells sorted by x: the first one beyond p.x ends the search. Of several cells at the
  // same x the first listed is returned.
  for (unsigned id : sub->_cellIds) {
    const double x = _placement[id].x;
    if (x == p.x) return id;
    if (x > p.x) return UINT_MAX;
  }
  return UINT_MAX;
}

// --------------------------------------------------------------------- boxes

void RBPlacement::initBBox() {
  _coreBBox = BBox();
  _layoutBBox = BBox();
  for (const RBPCoreRow& row : _coreRows) {
    if (row._subRows.empty()) continue;
    // Sub-rows are in x order, so the first start and the last end span the row, gaps included.
    const double x0 = row._subRows.front()._xStart;
    const double x1 = row._subRows.back()._xEnd;
    _coreBBox.add(x0, row._y).add(x1, row._y + row._height);
    _layoutBBox.add(x0, row._y).add(x1, row._y + row._height);
  }
  // Without a netlist there are no node sizes, and the layout box stays equal to the core box.
  if (!_hgWDims) return;
  for (unsigned i = 0; i < _placement.size(); ++i) {
    if (!_isFixed[i]) continue;
    const Point& p = _placement[i];
    // A node that was never placed has no place in the layout.
    if (isUnplaced(p)) continue;
    _layoutBBox.add(p.x, p.y);
    _layoutBBox.add(p.x + _hgWDims->getNodeWidth(i), p.y + _hgWDims->getNodeHeight(i));
  }
}

// ------------------------------------------------------------ counts, sizes

unsigned RBPlacement::getNumMacros() const {
  // Counts movable macros; the fixed ones are left to getNumFixedMacros, and terminals are in
  // neither count because they are not core cells.
  unsigned n = 0;
  for (unsigned i = 0; i < _placement.size(); ++i)
    if (_isCoreCell[i] && _hgWDims->isNodeMacro(i) && !_isFixed[i]) ++n;
  return n;
}

unsigned RBPlacement::getNumFixedCore() const {
  unsigned n = 0;
  for (unsigned i = 0; i < _placement.size(); ++i)
    if (_isCoreCell[i] && _isFixed[i]) ++n;
  return n;
}

unsigned RBPlacement::getNumFixedMacros() const {
  unsigned n = 0;
  for (unsigned i = 0; i < _placement.size(); ++i)
    if (_isCoreCell[i] && _hgWDims->isNodeMacro(i) && _isFixed[i]) ++n;
  return n;
}

// Macros are included as long as they are not fixed.
double RBPlacement::getMovableArea() const {
  double a = 0.0;
  for (unsigned i = 0; i < _placement.size(); ++i)
    if (_isCoreCell[i] && !_isFixed[i]) a += _hgWDims->getNodeWidth(i) * _hgWDims->getNodeHeight(i);
  return a;
}

unsigned RBPlacement::getNumSoft() const {
  unsigned n = 0;
  for (unsigned i = 0; i < _hgWDims->getNumNodes(); ++i)
    if (_hgWDims->isNodeSoft(i)) ++n;
  return n;
}

double RBPlacement::getMaxHeightCoreRow() const {
  // This start value is also the result when there are no rows, so a caller must not take it for a
  // real height.
  double h = -DBL_MAX;
  for (const RBPCoreRow& row : _coreRows) h = std::max(h, row._height);
  return h;
}

// Skips the terminals. With no other nodes the result is DBL_MAX, and getMaxWidthNode likewise
// gives -DBL_MAX.
double RBPlacement::getMinWidthNode() const {
  double w = DBL_MAX;
  for (unsigned i = _hgWDims->getNumTerminals(); i < _hgWDims->getNumNodes(); ++i)
    w = std::min(w, _hgWDims->getNodeWidth(i));
  return w;
}

double RBPlacement::getMaxWidthNode() const {
  double w = -DBL_MAX;
  for (unsigned i = _hgWDims->getNumTerminals(); i < _hgWDims->getNumNodes(); ++i)
    w = std::max(w, _hgWDims->getNodeWidth(i));
  return w;
}

double RBPlacement::getAvgWidthNode() const {
  // Averages over all nodes, terminals included, unlike the minimum and maximum above.
  const unsigned n = _hgWDims->getNumNodes();
  if (n == 0) return 0.0;
  double sum = 0.0;
  for (unsigned i = 0; i < n; ++i) sum += _hgWDims->getNodeWidth(i);
  return sum / n;
}

unsigned long long RBPlacement::getNumSites() const {
  unsigned long long n = 0;
  for (const RBPCoreRow& row : _coreRows)
    for (const RBPSubRow& sr : row._subRows) n += sr._numSites;
  return n;
}

void RBPlacement::markMacros() {
  if (_params.allMacros)
    _hgWDims->markNodesAsMacro(-1.0, -1.0);  // no size is negative
  else
    _hgWDims->markNodesAsMacro(DBL_MAX, getMaxHeightCoreRow());
}

void RBPlacement::markMacrosAsFixed() {
  // Needs current macro marks. The flags alone change: afterwards getMovableArea and
  // alignCellsToRows pass these nodes over.
  for (unsigned i = 0; i < _placement.size(); ++i)
    if (_hgWDims->isNodeMacro(i)) _isFixed[i] = true;
}

void RBPlacement::markMacrosAsSoft(double minAR, double maxAR) {
  _hgWDims->markMacrosAsSoft(minAR, maxAR);
}

// -------------------------------------------------------------------- checks

bool RBPlacement::checkCC() const {
  // Reads the _inSubRow flags rather than the lists, so the result is as current as the last
  // setCellsInRows or setLocation.
  bool ok = true;
  for (unsigned i = 0; i < _placement.size(); ++i) {
    if (!_isCoreCell[i] || _inSubRow[i]) continue;
    std::cout << std::endl
              << "Cell not in valid row" << std::endl
              << _hgWDims->getNodeByIdx(i).getName() << _placement[i] << std::endl;
    ok = false;
  }
  return ok;
}

// Reports each problem to cerr and carries on, so one call shows more than the first mismatch. It
// changes nothing.
bool RBPlacement::isConsistent() const {
  bool ok = true;
  std::ostream& err = std::cerr;
  for (unsigned i = 0; i < _coreRows.size(); ++i) {
    const RBPCoreRow& row = _coreRows[i];
    if (row._subRows.empty()) {
      err << "CR: " << i << std::endl << "CoreRow does not have any SubRows" << std::endl;
      ok = false;
    }
    for (unsigned j = 0; j < row._subRows.size(); ++j) {
      const RBPSubRow& sr = row._subRows[j];
      // Cleared for a null back pointer, so that the later checks through _coreRow are skipped
      // instead of dereferencing it.
      bool rowKnown = true;
      if (sr._coreRow != &row) {
        err << "CR: " << i << " SR: " << j << std::endl
            << "SubRow does not point to the correct row" << std::endl;
        ok = false;
        if (!sr._coreRow) {
          err << "SubRow has NULL coreRow pointer" << std::endl;
          rowKnown = false;
        }
      }
      if (rowKnown && sr._coreRow->_siteOrient != row._siteOrient) {
        err << "Subrow orientation does not match its coreRow's" << std::endl;
        ok = false;
      }
      // Compares starts alone; equal starts pass.
      if (j > 0 && sr._xStart < row._subRows[j - 1]._xStart) {
        err << "Mis-sorted x starts: " << sr._xStart << " " << row._subRows[j - 1]._xStart
            << std::endl;
        ok = false;
      }
      if (sr._numSites == 0) {
        err << "Empty SubRow" << std::endl;
        if (rowKnown) err << sr << std::endl << "Site width " << sr._coreRow->_siteWidth;
        err << std::endl;
        ok = false;
      }
      for (unsigned k = 0; k < sr._cellIds.size(); ++k) {
        const unsigned id = sr._cellIds[k];
        // Must come first, because id is used below as an index into the per-node vectors.
        if (id >= _placement.size()) {
          err << "subRow lists node " << id << " of a design of " << _placement.size() << " nodes"
              << std::endl;
          ok = false;
          continue;
        }
        if (!_inSubRow[id]) {
          err << "subRow contains a cell marked as not in a SR" << std::endl;
          ok = false;
          continue;
        }
        // Row, sub-row and position must all agree, so sorting a list without a following
        // populateCC shows up here.
        if (!(_cellCoords[id] == RBCellCoord(i, j, k))) {
          err << "CellCoord does not match cells actual location" << std::endl;
          ok = false;
        }
        const Point& p = _placement[id];
        if (rowKnown && p.y != sr._coreRow->_y) {
          err << "Cell in subRow with mismatched y" << std::endl;
          ok = false;
        }
        // Both ends are allowed, as in findBothRowsIdx. It is the cell's x that is tested, not its
        // right edge.
        if (p.x < sr._xStart || p.x > sr._xEnd) {
          err << "Cell in subRow with mismatched x" << std::endl;
          ok = false;
        }
      }
    }
  }
  return ok;
}

std::ostream& operator<<(std::ostream& os, const RBPlacement& rbp) {
  os << "RBPlacement object" << std::endl;
  // The cast picks the output operator of the base class, which prints the placement as a plain
  // Placement.
  os << static_cast<const Placement&>(rbp._placement);
  os << "  " << rbp._coreRows.size() << " core rows: ";
  std::size_t cells = 0;
  for (const RBPCoreRow& row : rbp._coreRows) {
    os << std::endl << "   " << row;
    for (const RBPSubRow& sr : row._subRows) cells += sr._cellIds.size();
  }
  os << std::endl << "   containing " << cells << " cell Id(s)" << std::endl << std::endl;
  return os;
}
