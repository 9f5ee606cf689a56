// Inline forms of the pin-box and tolerant-box arithmetic for the cost loops:
// the same results as the hypergraph's pin offset boxes and BBox's tolerant
// growth, without a call per pin.
#ifndef DETAIL_PLACEMENT_PINGEOM_H
#define DETAIL_PLACEMENT_PINGEOM_H

#include <cmath>

#include "HGraph/hgWDims.h"
#include "geometry/bbox.h"

namespace pingeom {

// The tolerance is relative, 1e-6 of both values, so 1000 and 1000.0005 are equal while 1 and
// 1.0005 are not. Next to zero a relative bound would shrink to nothing, so a fixed 1e-6 takes its
// place.
inline bool eqTol(double a, double b) {
  if (a == b) return true;
  const double d = std::fabs(a - b);
  if (a == 0.0 || b == 0.0) return d < 1e-6;
  return d < 1e-6 * std::fabs(a) && d < 1e-6 * std::fabs(b);
}

inline bool leTol(double a, double b) { return a <= b || eqTol(a, b); }

// BBox::expandToInclude.
inline void grow(BBox& b, const BBox& x) {
  // An inverted box is empty and must not move b's edges.
  if (x.xMin > x.xMax || x.yMin > x.yMax) return;
  if (x.xMin < b.xMin && !eqTol(x.xMin, b.xMin)) b.xMin = x.xMin;
  if (x.yMin < b.yMin && !eqTol(x.yMin, b.yMin)) b.yMin = x.yMin;
  if (x.xMax > b.xMax && !eqTol(x.xMax, b.xMax)) b.xMax = x.xMax;
  if (x.yMax > b.yMax && !eqTol(x.yMax, b.yMax)) b.yMax = x.yMax;
}

inline bool containsTol(const BBox& outer, const BBox& inner) {
  return leTol(outer.xMin, inner.xMin) && leTol(outer.yMin, inner.yMin) &&
         leTol(inner.xMax, outer.xMax) && leTol(inner.yMax, outer.yMax);
}

// The pin's offset box under `o` (HGraphWDimensions' pin offset boxes).
inline BBox offsetBox(const HGraphWDimensions& hg, unsigned node, const PinPoint& p, Orient o) {
  const double w = hg._nodeWidths[node], h = hg._nodeHeights[node];
  const double x = p.x, y = p.y;
  double cx, cy;
  if (o.isFaceUp()) {
    switch (o.getRotation()) {
      case 0:
        cx = x, cy = y;
        break;
      // For w = 10, h = 4 and a pin at (3, 1) this gives (1, 7), which lies in the turned node's
      // extent of 4 by 10.
      case 1:
        cx = y, cy = w - x;
        break;
      case 2:
        cx = w - x, cy = h - y;
        break;
      default:
        cx = h - y, cy = x;
        break;
    }
  } else {
    // Face down puts w - x in place of x and then turns as above, so for rotation 1 the y offset w
    // - (w - x) is just x.
    switch (o.getRotation()) {
      case 0:
        cx = w - x, cy = y;
        break;
      case 1:
        cx = y, cy = x;
        break;
      case 2:
        cx = x, cy = h - y;
        break;
      default:
        cx = h - y, cy = w - x;
        break;
    }
  }
  if (p.halfWidth == 0.0f && p.halfHeight == 0.0f) return BBox(cx, cy, cx, cy);
  double hw = p.halfWidth, hh = p.halfHeight;
  // A quarter turn exchanges the pin's own width and height as well as moving its centre.
  if (o.isRotated90()) std::swap(hw, hh);
  return BBox(cx - hw, cy - hh, cx + hw, cy + hh);
}

inline BBox at(const BBox& b, const Point& p) {
  return BBox(p.x + b.xMin, p.y + b.yMin, p.x + b.xMax, p.y + b.yMax);
}

}  // namespace pingeom

#endif
