// Core rows of sites and their sub-rows.
//
// A core row (RBPCoreRow) is a strip of equally spaced sites of one height.
// Its sub-rows (RBPSubRow) are the contiguous runs of usable sites between
// obstacles, in ascending x, each listing the cells placed in it in x order.
// Cell x coordinates are read from the placement the row refers to.
//
// Cell lists are not part of a copy: copy-constructing a sub-row (and so a
// core row, and every growth of a vector of them) gives empty lists. Rows are
// built, cut and reordered while empty and filled again afterwards.
#ifndef RBPLACE_RBROWS_H
#define RBPLACE_RBROWS_H

#include <climits>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Placement/orient.h"
#include "Placement/placement.h"
#include "Placement/symmetry.h"
#include "geometry/bbox.h"

// Where a cell is listed: core row, sub-row, position in the sub-row's list.
// UINT_MAX three times for a cell listed nowhere.
struct RBCellCoord {
  unsigned coreRowIdx = UINT_MAX;
  unsigned subRowIdx = UINT_MAX;
  unsigned posInSubRow = UINT_MAX;

  RBCellCoord() = default;
  RBCellCoord(unsigned row, unsigned sub, unsigned pos)
      : coreRowIdx(row), subRowIdx(sub), posInSubRow(pos) {}
  bool isValid() const { return coreRowIdx != UINT_MAX; }
  bool operator==(const RBCellCoord& o) const {
    return coreRowIdx == o.coreRowIdx && subRowIdx == o.subRowIdx && posInSubRow == o.posInSubRow;
  }
};

class RBPCoreRow;

class RBPSubRow {
 public:
  // Empty list; the site count is derived from the extent.
  RBPSubRow(double xStart, double xEnd, RBPCoreRow& coreRow);
  // Extent, site count and row; no cells, not unsorted.
  RBPSubRow(const RBPSubRow& other);
  // Everything, cells and back-pointer included.
  RBPSubRow& operator=(const RBPSubRow& other);

  // Site count from the extent and the row's site width and spacing; warns
  // (and rounds) when the length is not a whole number of spacings.
  void resetNumSites();

  // Inserts before the first listed cell whose x is not smaller.
  void addCell(unsigned id);
  // Inserts at coord.posInSubRow.
  void addCell(unsigned id, const RBCellCoord& coord);
  // Appends and marks the list unsorted.
  void addCellToEnd(unsigned id);
  // Removes the first occurrence; fatal when the cell is not listed.
  void removeCell(unsigned id);
  // Removes the entry at coord.posInSubRow.
  void removeCell(unsigned id, const RBCellCoord& coord);
  void sortCellsByLoc();

  double getXStart() const { return _xStart; }
  double getXEnd() const { return _xEnd; }
  double getLength() const { return _xEnd - _xStart; }
  unsigned getNumSites() const { return _numSites; }
  unsigned getNumCells() const { return static_cast<unsigned>(_cellIds.size()); }
  const std::vector<unsigned>& cellIds() const { return _cellIds; }
  bool isUnsorted() const { return _isUnsorted; }
  const RBPCoreRow& getCoreRow() const { return *_coreRow; }
  // x of a cell, read from the row's placement.
  double cellX(unsigned id) const;

  // Position order: this one ends at or before the other's start.
  bool operator<(const RBPSubRow& o) const { return _xEnd <= o._xStart; }

  // Fields, in order. Public: the placer and legaliser edit them in place.
  std::vector<unsigned> _cellIds;
  double _xStart;
  double _xEnd;
  unsigned _numSites = 0;
  bool _isUnsorted = false;
  RBPCoreRow* _coreRow;
};

std::ostream& operator<<(std::ostream& os, const RBPSubRow& sr);

class RBPCoreRow {
 public:
  using itSubRow = std::vector<RBPSubRow>::iterator;
  using itSubRowConst = std::vector<RBPSubRow>::const_iterator;

  // No sub-rows. Without a placement the row refers to the shared empty one
  // (such rows are search keys only).
  RBPCoreRow(Orient siteOrient, double height, double siteWidth, Symmetry siteSymmetry,
             double siteSpacing, double y, PlacementWOrient* placement = nullptr);
  // Site data and placement; sub-rows copied without cells, pointing here.
  RBPCoreRow(const RBPCoreRow& other);
  // Site data and sub-rows with their cells; the source's placement is
  // assigned to the one this row refers to (nothing when they are the same).
  RBPCoreRow& operator=(const RBPCoreRow& other);

  // Appends a sub-row over [xStart, xEnd].
  void appendNewSubRow(double xStart, double xEnd);
  // The sub-row that contains x, else the first one right of x, else the
  // last one. Fatal for a row without sub-rows.
  itSubRow findSubRow(double x);
  itSubRowConst findSubRow(double x) const;
  unsigned findSubRowIdx(double x) const;

  // The row's block of a row file, "CoreRow Horizontal" to "End".
  void save(std::ostream& os) const;

  // Placement of rows built without one: no nodes, lives to the end.
  static PlacementWOrient& emptyPlacement();

  bool operator<(const RBPCoreRow& o) const { return _y < o._y; }

  double getY() const { return _y; }
  double getHeight() const { return _height; }
  double getSiteWidth() const { return _siteWidth; }
  double getSiteSpacing() const { return _siteSpacing; }
  Orient getSiteOrient() const { return _siteOrient; }
  Symmetry getSiteSymmetry() const { return _siteSymmetry; }
  unsigned getNumSubRows() const { return static_cast<unsigned>(_subRows.size()); }
  // Sum of the sub-rows' site counts.
  unsigned getNumSites() const;
  const PlacementWOrient& getPlacement() const { return *_placement; }

  // Fields, in order.
  Orient _siteOrient;
  double _height;
  double _siteWidth;
  Symmetry _siteSymmetry;
  double _siteSpacing;
  double _y;
  std::vector<RBPSubRow> _subRows;
  PlacementWOrient* _placement;
};

std::ostream& operator<<(std::ostream& os, const RBPCoreRow& row);

// Makes `to` a copy of `from` with the cell lists, each sub-row pointing to
// `owner`. (Assigning the vector would copy-construct, dropping the cells.)
void copySubRowsWithCells(std::vector<RBPSubRow>& to, const std::vector<RBPSubRow>& from,
                          RBPCoreRow* owner);

inline double RBPSubRow::cellX(unsigned id) const { return (*_coreRow->_placement)[id].x; }

// A block no wider than a tenth of a site and no taller than a tenth of a
// row lies far below the row grid: it fits in any gap, so placing it takes
// no search.
inline bool farBelowRowGrid(double width, double height, double site, double row) {
  return site > 0 && row > 0 && width <= 0.1 * site && height <= 0.1 * row;
}

// Two of `boxes` that share area, in the order given; nullopt when no two do.
// Boxes that only touch share none. For the overlap checks of rows: callers
// shrink the boxes by what rounding may add. A sweep in x, n log n.
std::optional<std::pair<std::size_t, std::size_t>> findOverlappingBoxes(
    const std::vector<BBox>& boxes);

// Text of a number for a written file: the six-digit general form when it
// reads back as the same value, else the shortest exact form.
std::string rbNumText(double v);

#endif
