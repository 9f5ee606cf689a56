// A die's outline: a simple polygon given by its corners in order, the last
// joined to the first. Rows and cells are judged against its real shape, not
// its bounding box.
#ifndef GEOMETRY_OUTLINE_H
#define GEOMETRY_OUTLINE_H

#include <vector>

#include "geometry/bbox.h"
#include "geometry/point.h"

// True when every edge lies on a side of the corners' bounding box: the
// outline is that box.
bool outlineIsItsBox(const std::vector<Point>& outline);

// True when the box, shrunk by `tol` on every side, lies inside the outline,
// its edges included. A box with a coordinate that is not a number, or an
// outline of fewer than three corners, holds nothing.
bool outlineHoldsBox(const std::vector<Point>& outline, const BBox& box, double tol = 0.0);

// True when the box and the outline share area: some part of the box's
// inside lies inside the outline. A box without area, or with a coordinate
// that is not a number, shares none.
bool outlineMeetsBox(const std::vector<Point>& outline, const BBox& box);

#endif
