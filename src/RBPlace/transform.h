// Maps of points, placements and boxes: Transform applies a point map to
// every point of a placement or to the two corners of a box; BBoxToBBox is
// the affine map that takes one box onto another.
#ifndef RBPLACE_TRANSFORM_H
#define RBPLACE_TRANSFORM_H

#include "Placement/placement.h"
#include "geometry/bbox.h"
#include "geometry/point.h"

class Transform {
 public:
  virtual ~Transform() = default;
  // Maps `p` in place and returns it.
  virtual Point& apply(Point& p) const = 0;

  // Every point in index order.
  Placement& operator()(Placement& pl) const;
  // Both corners, not reordered: a map that mirrors an axis leaves a box
  // whose minimum exceeds its maximum.
  BBox& operator()(BBox& box) const;
};

// p -> (p - fromOrigin) * scale + toOrigin, per axis.
class BBoxToBBox : public Transform {
 public:
  // The identity.
  BBoxToBBox() = default;
  BBoxToBBox(const Point& fromOrigin, const Point& toOrigin, const Point& scale)
      : _fromOrigin(fromOrigin), _toOrigin(toOrigin), _scale(scale) {}
  // Takes `from` onto `to`; `from` must have a positive width and height.
  BBoxToBBox(const BBox& from, const BBox& to);
  ~BBoxToBBox() override = default;

  Point& apply(Point& p) const override;

  Point _fromOrigin{0.0, 0.0};
  Point _toOrigin{0.0, 0.0};
  Point _scale{1.0, 1.0};
};

#endif
