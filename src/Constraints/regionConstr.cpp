/*
 * Implements the constraints that keep cells within size limits or inside rectangles. The
 * rectangle kinds share two helpers: enforce moves cells with clampIntoBox, and getPenalty
 * measures with distToBox, which clamps the same way, so a cell that enforce would leave alone
 * costs nothing. Each object works on the placement behind its subplacement, so enforcing changes
 * points that other constraints may also refer to. Cloning onto another placement and pulling back
 * both build a new object of the same kind with its limits or rectangles unchanged, because these
 * don't depend on cell numbers.
 */
#include "Constraints/regionConstr.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ZovCommon/zovassert.h"

// Treats each axis by itself. With the box (0,0)-(10,10), the point (12,-1) becomes (10,0), while
// an x of 10.0000001 counts as equal to the edge and is returned unchanged, not snapped to 10.
Point clampIntoBox(const Point& p, const BBox& box) {
  Point c = p;
  if (p.x < box.xMin && !equalDouble(p.x, box.xMin))
    c.x = box.xMin;
  else if (p.x > box.xMax && !equalDouble(p.x, box.xMax))
    c.x = box.xMax;
  if (p.y < box.yMin && !equalDouble(p.y, box.yMin))
    c.y = box.yMin;
  else if (p.y > box.yMax && !equalDouble(p.y, box.yMax))
    c.y = box.yMax;
  return c;
}

// Measures how far clampIntoBox would move the point, so a point within tolerance of an edge is at
// distance exactly 0. For (12,-1) and the box (0,0)-(10,10) this is 2 + 1 = 3.
double distToBox(const Point& p, const BBox& box) {
  const Point c = clampIntoBox(p, box);
  return std::fabs(p.x - c.x) + std::fabs(p.y - c.y);
}

// --- SoftGroupConstraint ---------------------------------------------------

SoftGroupConstraint::SoftGroupConstraint(const SubPlacement& sub, double maxWidth, double maxHeight,
                                         double maxHalfPerimeter)
    : Constraint(SoftGroup, sub),
      _maxWidth(maxWidth),
      _maxHeight(maxHeight),
      _maxHalfPerimeter(maxHalfPerimeter) {
  // Zero is allowed as a limit: cells that share one point still meet it.
  zovfatal(maxWidth >= 0 && maxHeight >= 0 && maxHalfPerimeter >= 0,
           "Can't initialize SoftGroupConstraint: negative BBox sizes");
}

// Keeps the cell numbers and changes only the placement they index; the caller owns the new
// object.
Constraint* SoftGroupConstraint::clone(const Placement& other) const {
  return new SoftGroupConstraint(SubPlacement(other, _subPl.getMapping()), _maxWidth, _maxHeight,
                                 _maxHalfPerimeter);
}

// Limits on size don't say which cell should move where, so there is no single placement to
// enforce.
void SoftGroupConstraint::enforce() { zovfatalNow("Can't enforce SoftGroupConstraint"); }

// Needs at least one cell to give a meaningful size; both callers return early for an empty group.
void SoftGroupConstraint::extents(double& w, double& h) const {
  BBox b;
  for (unsigned i = size(); i-- > 0;) b += _subPl[i];
  w = std::fabs(b.xMax - b.xMin);
  h = std::fabs(b.yMax - b.yMin);
}

// A group without cells has no extent: it is met, with no penalty.
bool SoftGroupConstraint::isSatisfied() const {
  if (size() == 0) return true;
  double w, h;
  extents(w, h);
  // Compares without tolerance, unlike the rectangle kinds. The third limit can fail alone: a 3 by
  // 1 box breaks a half-perimeter of 3.5 even if both sides fit.
  return w <= _maxWidth && h <= _maxHeight && w + h <= _maxHalfPerimeter;
}

double SoftGroupConstraint::getPenalty() const {
  if (size() == 0) return 0.0;
  double w, h;
  extents(w, h);
  // Adds up the three excesses. Cells spanning 3 by 1 against the limits 2, 0.5 and 3 cost 1 + 0.5
  // + 1 = 2.5.
  return std::max(0.0, w - _maxWidth) + std::max(0.0, h - _maxHeight) +
         std::max(0.0, w + h - _maxHalfPerimeter);
}

// Compares the limits with the size of the box and ignores where the cells are now. Limits of 3, 2
// and 7 don't fit a 4 by 2 box, since 7 > 4 + 2.
bool SoftGroupConstraint::inBBox(const BBox& box) const {
  const double bw = box.xMax - box.xMin, bh = box.yMax - box.yMin;
  return _maxWidth <= bw && _maxHeight <= bh && _maxHalfPerimeter <= bw + bh;
}

// The positions go unused because the limits apply to the group as a whole, not to single cells.
Constraint* SoftGroupConstraint::_virtPullBack(const std::vector<unsigned>&,
                                               const SubPlacement& sub) const {
  return new SoftGroupConstraint(sub, _maxWidth, _maxHeight, _maxHalfPerimeter);
}

// --- RectRegionConstraint --------------------------------------------------

Constraint* RectRegionConstraint::clone(const Placement& other) const {
  return new RectRegionConstraint(SubPlacement(other, _subPl.getMapping()), _region);
}

void RectRegionConstraint::enforce() {
  // Writes through to the shared placement; cells already inside keep their exact coordinates.
  for (unsigned i = 0; i < size(); ++i) cellLoc(i) = clampIntoBox(_subPl[i], _region);
}

bool RectRegionConstraint::isSatisfied() const {
  for (unsigned i = 0; i < size(); ++i)
    if (!_region.contains(_subPl[i])) return false;
  return true;
}

double RectRegionConstraint::getPenalty() const {
  // The result is the largest distance, not the sum. The start value survives only when there are
  // no cells, so -1 marks an empty group and 0 a met one.
  double pen = -1.0;
  for (unsigned i = 0; i < size(); ++i) pen = std::max(pen, distToBox(_subPl[i], _region));
  return pen;
}

bool RectRegionConstraint::inBBox(const BBox& box) const { return box.contains(_region); }

Constraint* RectRegionConstraint::_virtPullBack(const std::vector<unsigned>&,
                                                const SubPlacement& sub) const {
  return new RectRegionConstraint(sub, _region);
}

// --- MultRectRegionConstraint ----------------------------------------------

Constraint* MultRectRegionConstraint::clone(const Placement& other) const {
  return new MultRectRegionConstraint(SubPlacement(other, _subPl.getMapping()), _regions);
}

void MultRectRegionConstraint::enforce() {
  // Checked before the loop, so it is fatal even for a group without cells, and it protects the
  // access to the first rectangle below.
  zovfatal(!_regions.empty(), "Can't enforce a MultRectRegionConstraint without rectangles");
  // The choice doesn't depend on distance: a cell that lies in a later rectangle is also brought
  // into the first one.
  for (unsigned i = 0; i < size(); ++i) cellLoc(i) = clampIntoBox(_subPl[i], _regions[0]);
}

bool MultRectRegionConstraint::isSatisfied() const {
  for (unsigned i = 0; i < size(); ++i) {
    bool in = false;
    for (size_t r = _regions.size(); r-- > 0;)
      if (_regions[r].contains(_subPl[i])) {
        in = true;
        break;
      }
    if (!in) return false;
  }
  return true;
}

double MultRectRegionConstraint::getPenalty() const {
  double pen = -1.0;
  for (unsigned i = 0; i < size(); ++i) {
    // Distance to the nearest rectangle. Without rectangles it stays DBL_MAX, which then becomes
    // the penalty of any group that has cells.
    double d = DBL_MAX;
    for (size_t r = _regions.size(); r-- > 0;) d = std::min(d, distToBox(_subPl[i], _regions[r]));
    pen = std::max(pen, d);
  }
  return pen;
}

// Requires the box to hold each rectangle, not just one of them; with no rectangles the answer is
// true.
bool MultRectRegionConstraint::inBBox(const BBox& box) const {
  for (const BBox& r : _regions)
    if (!box.contains(r)) return false;
  return true;
}

Constraint* MultRectRegionConstraint::_virtPullBack(const std::vector<unsigned>&,
                                                    const SubPlacement& sub) const {
  return new MultRectRegionConstraint(sub, _regions);
}

// --- UtilRectRegionConstraint ----------------------------------------------

Constraint* UtilRectRegionConstraint::clone(const Placement& other) const {
  return new UtilRectRegionConstraint(SubPlacement(other, _subPl.getMapping()), _region, _util);
}

void UtilRectRegionConstraint::enforce() { zovwarn(false, "Not Supported Yet\n"); }

bool UtilRectRegionConstraint::isSatisfied() const {
  zovwarn(false, "Not Supported Yet\n");
  return false;
}

double UtilRectRegionConstraint::getPenalty() const {
  zovwarn(false, "Not Supported Yet\n");
  return 0.0;
}

bool UtilRectRegionConstraint::inBBox(const BBox& box) const { return box.contains(_region); }

Constraint* UtilRectRegionConstraint::_virtPullBack(const std::vector<unsigned>&,
                                                    const SubPlacement& sub) const {
  return new UtilRectRegionConstraint(sub, _region, _util);
}
