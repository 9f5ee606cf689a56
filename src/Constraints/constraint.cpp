/*
 * Narrows a constraint to a chosen subset of its cells, either with their full indices or
 * renumbered onto the placement of a sub-problem. Both routes use selectCells to collect the kept
 * positions and indices, build a SubPlacement from the indices, and pass it with the positions to
 * _virtPullBack, where the concrete kind builds the new constraint.
 */
#include "Constraints/constraint.h"

#include <climits>

#include "Combi/permut.h"
#include "ZovCommon/zovassert.h"

const char* Constraint::Type::_text = nullptr;

namespace {
const char* const kTypeText[12] = {
    "Fixed   Group Constraint", "Fixed X Group Constraint", "Fixed Y Group Constraint",
    "      Equal X Constraint", "      Equal Y Constraint", "Ctr of Grvity Constraint",
    "  Soft  Group Constraint", " Rect. Region Constraint", "Mult Rect. Region Constraint",
    " Tethered Grp Constraint", "Stay Together Constraint", "Utilization Rect. Region Constraint"};
}  // namespace

Constraint::Type::operator const char*() const {
  const unsigned v = static_cast<unsigned>(_t);
  // The value indexes kTypeText directly, so this bound must follow the table's last index.
  zovfatal(v <= 11, "Unknown constraint Type " << v << " ");
  _text = kTypeText[v];
  return _text;
}

void Constraint::reorder(const Permutation& perm) { _subPl.renumber(perm); }

namespace {
// Walks the cells; keeps those the inverse selects. `newIdx` gets the kept
// cells' indices (full or renumbered), `positions` their positions.
void selectCells(const SubPlacement& sub, const std::vector<unsigned>& inverse, bool renumber,
                 std::vector<unsigned>& positions, std::vector<unsigned>& newIdx) {
  const unsigned n = sub.size();
  for (unsigned i = 0; i < n; ++i) {
    const unsigned j = sub.cell(i);
    zovfatal(j < inverse.size(),
             "Cell " << j << " lies outside the index map of " << inverse.size() << " entries");
    // For cells {2, 0, 1} and inverse {UINT_MAX, 0, 1}, cell 0 is dropped: positions become {0,
    // 2}, and newIdx {1, 0} when renumbering or {2, 1} otherwise.
    if (inverse[j] == UINT_MAX) continue;
    positions.push_back(i);
    newIdx.push_back(renumber ? inverse[j] : j);
  }
}
}  // namespace

// Constraints stores the returned object and deletes it later, so an override of _virtPullBack
// must return one allocated with new.
Constraint* Constraint::_restriction(const std::vector<unsigned>& inverse) const {
  if (size() == 0) return nullptr;
  std::vector<unsigned> positions, kept;
  selectCells(_subPl, inverse, false, positions, kept);
  if (kept.empty()) return nullptr;
  const Placement& full = _subPl.getPlacement();
  Mapping m(static_cast<unsigned>(kept.size()), full.size(), kept);
  return _virtPullBack(positions, SubPlacement(full, m));
}

Constraint* Constraint::_pullBack(const std::vector<unsigned>& inverse,
                                  const Placement& newPl) const {
  if (size() == 0) return nullptr;
  std::vector<unsigned> positions, kept;
  selectCells(_subPl, inverse, true, positions, kept);
  if (kept.empty()) return nullptr;
  for (unsigned k : kept)
    zovfatal(k < newPl.size(), "Pulled-back cell " << k << " outside the new placement of "
                                                   << newPl.size() << " points");
  Mapping m(static_cast<unsigned>(kept.size()), newPl.size(), kept);
  return _virtPullBack(positions, SubPlacement(newPl, m));
}
