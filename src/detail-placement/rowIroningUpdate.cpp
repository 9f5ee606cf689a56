// Write-back of ironed windows into the sub-rows.
#include <algorithm>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovassert.h"

namespace {

// Row and sub-row index of a sub-row of `rows` (UINT_MAX when it is not one).
std::pair<unsigned, unsigned> subRowIndex(const std::vector<RBPCoreRow>& rows,
                                          const RBPSubRow& sr) {
  const RBPCoreRow* row = sr._coreRow;
  // A row stored before the array gives a negative difference, which wraps to a huge value, so the
  // single test below rejects rows on either side.
  const std::size_t r = static_cast<std::size_t>(row - rows.data());
  if (r >= rows.size()) return {UINT_MAX, UINT_MAX};
  return {static_cast<unsigned>(r), static_cast<unsigned>(&sr - row->_subRows.data())};
}

// Positions of the cells listed in a sub-row, after its list changed.
void renumber(RBPlacement& rbp, const RBPSubRow& sr) {
  const auto [r, s] = subRowIndex(rbp._coreRows, sr);
  // Every entry is renumbered, since removing or adding one cell shifts those behind it. For a
  // sub-row outside _coreRows only the position is written; the row and sub-row indices stay as
  // they were.
  for (unsigned k = 0; k < sr._cellIds.size(); ++k)
    if (r != UINT_MAX)
      rbp._cellCoords[sr._cellIds[k]] = RBCellCoord(r, s, k);
    else
      rbp._cellCoords[sr._cellIds[k]].posInSubRow = k;
}

// The cells of every cell slot leave the two sub-rows and come back at the
// solution's points, side by side within a slot, clamped into the sub-row.
void updateIroned(RBPlacement& rbp, const std::vector<std::vector<unsigned>>& slots,
                  const Placement& solution, RBPSubRow& first, RBPSubRow& second) {
  PlacementWOrient& pl = rbp._placement;
  const HGraphWDimensions& hg = rbp.getHGraph();
  // Rows are told apart by exact y equality, so cells and solution points must carry the very y of
  // a core row, without rounding. When both sub-rows lie in one row, the first always matches.
  const double y1 = first.getCoreRow().getY(), y2 = second.getCoreRow().getY();
  // All cells leave before any comes back: the old row is read from the placement, which the
  // second loop overwrites, and a slot may change rows.
  for (const std::vector<unsigned>& slot : slots) {
    if (slot.empty() || slot[0] == UINT_MAX) continue;
    for (unsigned v : slot) {
      const double y = pl[v].y;
      if (y == y1)
        first.removeCell(v);
      else if (y == y2)
        second.removeCell(v);
      else
        zovfatalNow("invalid small placement problem\n");
      rbp._inSubRow[v] = false;
    }
  }
  for (unsigned j = 0; j < slots.size(); ++j) {
    const std::vector<unsigned>& slot = slots[j];
    if (slot.empty() || slot[0] == UINT_MAX) continue;
    // The solution is indexed by slot, not by cell: its point is the left end of the whole slot.
    // With x = 10 and widths 4 and 6, the cells go to 10 and 14.
    double x = solution[j].x;
    const double y = solution[j].y;
    for (unsigned v : slot) {
      RBPSubRow* sr = y == y1 ? &first : (y == y2 ? &second : nullptr);
      zovfatal(sr != nullptr, "invalid small placement solution\n");
      const double w = hg.getNodeWidth(v);
      // Inside the sub-row: not left of its start, not past its end.
      double cx = x;
      if (cx < sr->_xStart) cx = sr->_xStart;
      // The max keeps a cell wider than the sub-row at its start. In a sub-row from 0 to 100, a
      // cell of width 8 at 95 goes to 92, while one of width 120 goes to 0.
      if (cx > sr->_xEnd - w) cx = std::max(sr->_xStart, sr->_xEnd - w);
      pl[v] = Point(cx, y);
      pl.setOrient(v, sr->getCoreRow().getSiteOrient());
      sr->addCell(v);
      rbp._inSubRow[v] = true;
      x += w;
    }
  }
  renumber(rbp, first);
  // A one-row window may pass the same sub-row twice, and one renumbering then covers it.
  if (&second != &first) renumber(rbp, second);
}

}  // namespace

void RBPlacement::updateIronedCellsLR(const std::vector<std::vector<unsigned>>& slots,
                                      const Placement& solution, RBPSubRow& first,
                                      RBPSubRow& second) {
  updateIroned(*this, slots, solution, first, second);
}

void RBPlacement::updateIronedCellsRL(const std::vector<std::vector<unsigned>>& slots,
                                      const Placement& solution, RBPSubRow& first,
                                      RBPSubRow& second) {
  updateIroned(*this, slots, solution, first, second);
}

// Variant with one cell per slot, UINT_MAX marking a slot without a cell. The solution's points
// are stored as they are, with no clamping into the sub-row.
void RBPlacement::updateIronedCells(const std::vector<unsigned>& slots, const Placement& solution,
                                    RBPSubRow& first, RBPSubRow& second) {
  const double y1 = first.getCoreRow().getY(), y2 = second.getCoreRow().getY();
  for (unsigned v : slots) {
    if (v == UINT_MAX) continue;
    const double y = _placement[v].y;
    if (y == y1)
      first.removeCell(v);
    else if (y == y2)
      second.removeCell(v);
    else
      zovfatalNow("invalid small placement problem\n");
    _inSubRow[v] = false;
  }
  for (unsigned j = 0; j < slots.size(); ++j) {
    const unsigned v = slots[j];
    if (v == UINT_MAX) continue;
    const double y = solution[j].y;
    RBPSubRow* sr = y == y1 ? &first : (y == y2 ? &second : nullptr);
    zovfatal(sr != nullptr, "invalid small placement solution\n");
    _placement[v] = solution[j];
    _placement.setOrient(v, sr->getCoreRow().getSiteOrient());
    sr->addCell(v);
    _inSubRow[v] = true;
  }
  renumber(*this, first);
  if (&second != &first) renumber(*this, second);
}
