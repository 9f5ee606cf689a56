/*
 * Ties cells to target points and moves, tests and measures them against those points. The shared
 * base does the work and asks fixesX and fixesY which coordinates count; the three kinds differ
 * here in their box test and in the type they create when cloned or pulled back. Entry i of _locs
 * belongs to cell i of the sub-placement, and all methods rely on that pairing.
 */
#include "Constraints/fxTypeConstr.h"

#include <algorithm>
#include <cmath>

#include "ZovCommon/zovassert.h"

FixedTypeConstraint::FixedTypeConstraint(const SubPlacement& sub, const Placement& locs,
                                         Constraint::_Type type)
    : Constraint(type, sub), _locs(locs) {
  // The loops below run to size() and index _locs without a further check, so this is where equal
  // lengths are ensured.
  zovfatal(locs.size() == sub.size(), "Can't initialize a FixedTypeConstraint: arg size mismatch");
}

Placement FixedTypeConstraint::pickLocs(const std::vector<unsigned>& positions) const {
  Placement locs(static_cast<unsigned>(positions.size()));
  for (unsigned i = 0; i < positions.size(); ++i) {
    zovfatal(positions[i] < _locs.size(), "Pull-back position out of range");
    // Positions refer to the old cell list, so positions {2, 0} put old point 2 first and keep
    // points in step with the new sub-placement.
    locs[i] = _locs[positions[i]];
  }
  return locs;
}

void FixedTypeConstraint::enforce() {
  for (unsigned i = 0; i < size(); ++i) {
    // Refers into the full placement, so the move is seen by other views of it; a coordinate that
    // is not fixed keeps its value.
    Point& p = cellLoc(i);
    if (fixesX()) p.x = _locs[i].x;
    if (fixesY()) p.y = _locs[i].y;
  }
}

bool FixedTypeConstraint::isSatisfied() const {
  // The comparison is exact, without tolerance: enforce copies the same values, but a cell off by
  // a rounding error counts as unsatisfied.
  for (unsigned i = 0; i < size(); ++i)
    if ((fixesX() && _subPl[i].x != _locs[i].x) || (fixesY() && _subPl[i].y != _locs[i].y))
      return false;
  return true;
}

// Largest Manhattan distance, in the fixed coordinates, of a cell from its point.
double FixedTypeConstraint::getPenalty() const {
  // Stays -1 when there are no cells; otherwise the result is at least 0. A cell at (1, 2) with
  // target (4, 6) gives 7 if both coordinates are fixed and 3 if only x is.
  double pen = -1.0;
  for (unsigned i = 0; i < size(); ++i) {
    double d = 0.0;
    if (fixesX()) d += std::fabs(_subPl[i].x - _locs[i].x);
    if (fixesY()) d += std::fabs(_subPl[i].y - _locs[i].y);
    pen = std::max(pen, d);
  }
  return pen;
}

// --- FixedGroupConstraint --------------------------------------------------

Constraint* FixedGroupConstraint::clone(const Placement& other) const {
  // Same cell indices and target points, viewed over the other placement.
  return new FixedGroupConstraint(SubPlacement(other, _subPl.getMapping()), _locs);
}

bool FixedGroupConstraint::inBBox(const BBox& box) const {
  // Tests the target points, not where the cells are now, so the answer does not depend on enforce
  // having run.
  for (unsigned i = 0; i < size(); ++i)
    if (!box.contains(_locs[i])) return false;
  return true;
}

Constraint* FixedGroupConstraint::_virtPullBack(const std::vector<unsigned>& positions,
                                                const SubPlacement& sub) const {
  return new FixedGroupConstraint(sub, pickLocs(positions));
}

// --- FixedXGroupConstraint -------------------------------------------------

Constraint* FixedXGroupConstraint::clone(const Placement& other) const {
  return new FixedXGroupConstraint(SubPlacement(other, _subPl.getMapping()), _locs);
}

bool FixedXGroupConstraint::inBBox(const BBox& box) const {
  // Only the x range matters, and a target on either edge counts as inside.
  for (unsigned i = 0; i < size(); ++i)
    if (!(box.xMin <= _locs[i].x && _locs[i].x <= box.xMax)) return false;
  return true;
}

Constraint* FixedXGroupConstraint::_virtPullBack(const std::vector<unsigned>& positions,
                                                 const SubPlacement& sub) const {
  return new FixedXGroupConstraint(sub, pickLocs(positions));
}

// --- FixedYGroupConstraint -------------------------------------------------

Constraint* FixedYGroupConstraint::clone(const Placement& other) const {
  return new FixedYGroupConstraint(SubPlacement(other, _subPl.getMapping()), _locs);
}

bool FixedYGroupConstraint::inBBox(const BBox& box) const {
  for (unsigned i = 0; i < size(); ++i)
    if (!(box.yMin <= _locs[i].y && _locs[i].y <= box.yMax)) return false;
  return true;
}

Constraint* FixedYGroupConstraint::_virtPullBack(const std::vector<unsigned>& positions,
                                                 const SubPlacement& sub) const {
  return new FixedYGroupConstraint(sub, pickLocs(positions));
}
