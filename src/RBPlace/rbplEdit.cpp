// Sub-row editing services: slots, cells in a box, net neighbours,
// extraction and embedding of cells.
//
// Extraction and embedding keep cell lists, in-sub-row bits and the count of
// unlisted cells in step; cell coordinates are left stale for populateCC.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovassert.h"

// Returns the distance from the cell's x to the next obstacle on its right, and that obstacle's x:
// the next listed cell, or the sub-row's end for the last one. A cell at 10 followed by one at 25
// gives {15, 25}, so the cell's own width is part of the distance. The stored coordinates must be
// current; after extraction or embedding, run populateCC first.
std::pair<double, double> RBPlacement::getAvailSpace(unsigned cell) const {
  const RBCellCoord& c = _cellCoords[cell];
  zovfatal(_inSubRow[cell] && c.coreRowIdx < _coreRows.size() &&
               c.subRowIdx < _coreRows[c.coreRowIdx]._subRows.size(),
           "getAvailSpace: cell " << cell << " is not listed in a sub-row");
  const RBPSubRow& sr = _coreRows[c.coreRowIdx]._subRows[c.subRowIdx];
  const double x = _placement[cell].x;
  const double next = c.posInSubRow + 1 < sr._cellIds.size()
                          ? _placement[sr._cellIds[c.posInSubRow + 1]].x
                          : sr._xEnd;
  return {next - x, next};
}

// Appends to `cells` without clearing it. The second row lookup only serves to reject boxes for
// which no row is found; the walk itself stops at the first row whose y reaches the top of the
// box, which relies on rows in ascending y.
void RBPlacement::getCellsInBBox(BBox& box, std::vector<unsigned>& cells) {
  const unsigned r0 = findCoreRowIdx(Point(box.xMin, box.yMin));
  const unsigned r1 = findCoreRowIdx(Point(box.xMax, box.yMax));
  if (r0 == UINT_MAX || r1 == UINT_MAX) return;
  for (unsigned r = r0; r < _coreRows.size() && _coreRows[r]._y < box.yMax; ++r) {
    for (const RBPSubRow& sr : _coreRows[r]._subRows) {
      if (box.xMin > sr._xStart && box.xMin >= sr._xEnd) continue;
      if (sr._xStart >= box.xMax || sr._cellIds.empty()) continue;
      for (unsigned id : sr._cellIds) {
        const double x = _placement[id].x;
        // A cell counts when its left edge lies in the box, or when it starts left of the box and
        // reaches the box's left side; touching is enough. For a box from 10 to 20, a cell at 8 of
        // width 3 is taken, and so is one at 20.
        if (box.xMin <= x && x <= box.xMax)
          cells.push_back(id);
        else if (x <= box.xMin && box.xMin <= x + _hgWDims->getNodeWidth(id))
          cells.push_back(id);
        // The list is in x order, so no later cell can start inside the box.
        if (x >= box.xMax) break;
      }
    }
  }
}

void RBPlacement::fillInAffectedCells(unsigned cell, std::vector<unsigned>& affected,
                                      std::set<unsigned>& candidates) {
  // A neighbour may share several nets with the cell; the set keeps it once and yields the result
  // in ascending index order. The cell itself is among the nodes of its nets, so it is reported
  // too if it is a candidate.
  std::set<unsigned> found;
  for (const HGFEdge* e : _hgWDims->getNodeByIdx(cell).edges())
    for (const HGFNode* nd : e->nodes())
      if (candidates.count(nd->getIndex())) found.insert(nd->getIndex());
  affected.clear();
  affected.reserve(found.size());
  affected.assign(found.begin(), found.end());
}

namespace {

// The cells of a sub-row whose x lies in [xStart + max(xLo, 0),
// xStart + min(xHi, length + 0.01)); taken out of the list in one piece.
template <class OnTaken>
void extractRange(RBPSubRow& sr, const PlacementWOrient& pl, double xLo, double xHi,
                  OnTaken onTaken) {
  const double xs = sr._xStart;
  // Both limits are offsets from xStart. For a sub-row from 100 to 200, xLo = -5 and xHi = 500
  // give the range [100, 200.01); the extra 0.01 keeps a cell lying exactly at the end inside.
  const double lo = xs + std::max(xLo, 0.0);
  const double hi = xs + std::min(xHi, sr._xEnd - xs + 0.01);
  std::vector<unsigned>& ids = sr._cellIds;
  std::size_t first = ids.size(), end = ids.size();
  for (std::size_t k = 0; k < ids.size(); ++k) {
    const double x = pl[ids[k]].x;
    if (x < lo) {
      // A list out of x order would lose this cell in the range erase.
      zovfatal(first == ids.size(), "cell left of range after start found");
      continue;
    }
    if (x >= hi) {
      end = k;
      break;
    }
    if (first == ids.size()) first = k;
    // The callback runs while the id is still listed, so it must not alter the list; the erase
    // follows once the whole range is known.
    onTaken(ids[k], x - xs);
  }
  // When no cell was taken, `first` still equals the list size and is not below `end`, so nothing
  // is erased.
  if (first < end) ids.erase(ids.begin() + first, ids.begin() + end);
}

}  // namespace

void RBPlacement::extractCellsFromSR(RBPSubRow& sr, std::vector<unsigned>& cellIds, double xLo,
                                     double xHi) {
  cellIds.clear();
  extractRange(sr, _placement, xLo, xHi, [&](unsigned id, double) {
    cellIds.push_back(id);
    _inSubRow[id] = false;
    ++_numCellsNotInRows;
  });
}

void RBPlacement::extractCellsFromSR(RBPSubRow& sr, std::vector<unsigned>& cellIds,
                                     std::vector<double>& offsets, double xLo, double xHi) {
  cellIds.clear();
  offsets.clear();
  extractRange(sr, _placement, xLo, xHi, [&](unsigned id, double off) {
    cellIds.push_back(id);
    offsets.push_back(off);
    _inSubRow[id] = false;
    ++_numCellsNotInRows;
  });
}

// Sites are counted from the start of the sub-row, and siteHi itself is excluded unless the
// sub-row's length cuts the range shorter.
void RBPlacement::extractCellsFromSR(RBPSubRow& sr, std::vector<unsigned>& cellIds,
                                     std::vector<unsigned>& siteOffsets, unsigned siteLo,
                                     unsigned siteHi) {
  const double spacing = sr._coreRow->_siteSpacing;
  std::vector<double> offsets;
  extractCellsFromSR(sr, cellIds, offsets, siteLo * spacing, siteHi * spacing);
  siteOffsets.clear();
  siteOffsets.reserve(offsets.size());
  // Rounding to the nearest site absorbs floating-point error: with spacing 2, an offset of 5.9999
  // gives site 3, where truncation would give 2.
  for (double o : offsets)
    siteOffsets.push_back(static_cast<unsigned>(std::nearbyint(o / spacing)));
}

namespace {

// Inserts `ids[i]` at xStart + offset(i), keeping the search position from
// one cell to the next (offsets are expected in non-decreasing order).
template <class Offset>
void embedAtOffsets(RBPlacement& rbp, RBPSubRow& sr, const std::vector<unsigned>& ids,
                    Offset offset) {
  const double xs = sr._xStart;
  const double y = sr._coreRow->_y;
  std::vector<unsigned>& list = sr._cellIds;
  list.reserve(list.size() + ids.size());
  std::size_t j = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const double o = offset(i);
    while (j < list.size() && rbp._placement[list[j]].x - xs <= o) ++j;
    // The search above passes cells at the same x, so a new cell lands behind them and equal
    // offsets keep the order of `ids`. The placement has to be set before the next round, because
    // the search then reads the x of the cell just inserted.
    list.insert(list.begin() + j, ids[i]);
    rbp._placement[ids[i]] = Point(xs + o, y);
    rbp._inSubRow[ids[i]] = true;
    // The count stops at zero, so embedding cells that were never counted as unlisted cannot take
    // it below.
    if (rbp._numCellsNotInRows > 0) --rbp._numCellsNotInRows;
  }
}

}  // namespace

void RBPlacement::embedCellsInSR(RBPSubRow& sr, const std::vector<unsigned>& cellIds,
                                 const std::vector<double>& offsets) {
  zovfatal(cellIds.size() == offsets.size(),
           "cellIds and spacing do not have the same number of entries");
  embedAtOffsets(*this, sr, cellIds, [&](std::size_t i) { return offsets[i]; });
}

void RBPlacement::embedCellsInSR(RBPSubRow& sr, const std::vector<unsigned>& cellIds,
                                 const std::vector<unsigned>& siteOffsets) {
  zovfatal(cellIds.size() == siteOffsets.size(),
           "cellIds and spacing do not have the same number of entries");
  const double spacing = sr._coreRow->_siteSpacing;
  embedAtOffsets(*this, sr, cellIds, [&](std::size_t i) { return siteOffsets[i] * spacing; });
}

// Spreads the cells over the site range, giving each an equal share of the free width behind it,
// the last one included. With spacing 1, four cells of width 2 and sites 0 to 14, the share is (14
// - 8) / 4 = 1.5 and the cells start at 0, 3, 7 and 10.
void RBPlacement::embedCellsInSR(RBPSubRow& sr, const std::vector<unsigned>& cellIds,
                                 unsigned startSite, unsigned endSite) {
  // The share below divides by the number of cells.
  if (cellIds.empty()) return;
  std::vector<unsigned>& list = sr._cellIds;
  list.reserve(list.size() + cellIds.size());
  const double spacing = sr._coreRow->_siteSpacing;
  const double y = sr._coreRow->_y;
  const double start = sr._xStart + startSite * spacing;
  // An endSite beyond the sub-row means its last site, so a large value asks for everything from
  // startSite on.
  const double end = sr._xStart + std::min(endSite, sr._numSites) * spacing;
  auto rounded = [&](unsigned id) {
    // Widths are rounded up to whole spacings so that each step to the next cell stays on the site
    // grid: 2.3 with spacing 1 takes 3.
    return std::ceil(_hgWDims->getNodeWidth(id) / spacing) * spacing;
  };
  double sum = 0.0;
  for (unsigned id : cellIds) sum += rounded(id);
  const double share = (end - start - sum) / cellIds.size();
  std::cout << "embedding range [" << start << "," << end << ")" << std::endl
            << "Total Site Width:      " << end - start << std::endl
            << "Total Cell Width:      " << sum << std::endl
            << " ->Space Between Each: " << share << std::endl
            << std::endl;

  double cur = start, carry = 0.0;
  std::size_t j = 0;
  for (unsigned id : cellIds) {
    while (j < list.size() && _placement[list[j]].x <= cur) ++j;
    list.insert(list.begin() + j, id);
    _placement[id] = Point(cur, y);
    _inSubRow[id] = true;
    if (_numCellsNotInRows > 0) --_numCellsNotInRows;
    // Only whole sites are inserted as gap; the remainder moves on to the next cell. In the
    // example above the gaps are 1, 2, 1, 2. If the cells need more than the range, the share is
    // negative, k can be too, and the starts draw closer together than the cell widths.
    const long long k = static_cast<long long>(std::floor((share + carry) / spacing));
    cur += rounded(id) + k * spacing;
    carry = share + carry - k * spacing;
  }
}
