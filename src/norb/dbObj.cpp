/*
 * Places rectangles by orientation and offset, and derives the bounding boxes of paths and via
 * instances. A transform is built by of, chained by compose and used by apply. Boxes are computed
 * afresh on each call from the points or the master's shapes, so a shape added to a via master
 * shows in its instances at once.
 */
#include "norb/dbObj.h"

#include <algorithm>
#include <cmath>

namespace norb {

Transform Transform::of(Point origin, int32_t orientation) {
  // {x coefficient of x', of y'; y coefficient of x', of y'}
  static const double m[8][4] = {
      {1, 0, 0, 1},    // R0
      {0, 1, -1, 0},   // R90
      {-1, 0, 0, -1},  // R180
      {0, -1, 1, 0},   // R270
      {1, 0, 0, -1},   // MX
      {0, 1, 1, 0},    // MXR90
      {-1, 0, 0, 1},   // MY
      {0, -1, -1, 0},  // MYR90
  };
  Transform xf;
  // Only the low four bits name the orientation; codes 8 to 15 place as R0.
  int32_t code = orientation & 15;
  const double* c = m[code < 8 ? code : 0];
  // For R90, (1, 2) becomes (-2, 1) before the origin is added.
  for (int i = 0; i < 4; ++i) xf.t[i] = c[i];
  xf.t[4] = origin.x;
  xf.t[5] = origin.y;
  return xf;
}

bool Transform::isIdentity() const {
  return t[0] == 1 && t[1] == 0 && t[2] == 0 && t[3] == 1 && t[4] == 0 && t[5] == 0;
}

// The inner offset is turned by this transform before this offset is added: R90 at (10, 0) with an
// inner offset of (5, 0) gives (10, 5).
Transform Transform::compose(const Transform& in) const {
  Transform r;
  r.t[0] = t[0] * in.t[0] + t[2] * in.t[1];
  r.t[1] = t[1] * in.t[0] + t[3] * in.t[1];
  r.t[2] = t[0] * in.t[2] + t[2] * in.t[3];
  r.t[3] = t[1] * in.t[2] + t[3] * in.t[3];
  r.t[4] = t[0] * in.t[4] + t[2] * in.t[5] + t[4];
  r.t[5] = t[1] * in.t[4] + t[3] * in.t[5] + t[5];
  return r;
}

Rect Transform::apply(const Rect& r) const {
  auto mapX = [&](double x, double y) { return static_cast<int32_t>(t[0] * x + t[2] * y + t[4]); };
  auto mapY = [&](double x, double y) { return static_cast<int32_t>(t[1] * x + t[3] * y + t[5]); };
  // Two opposite corners are enough because the orientations are multiples of 90 degrees, with or
  // without a mirror. They may swap sides, so min and max restore the order.
  int32_t x1 = mapX(r.xlo, r.ylo), y1 = mapY(r.xlo, r.ylo);
  int32_t x2 = mapX(r.xhi, r.yhi), y2 = mapY(r.xhi, r.yhi);
  return Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

Rect path::segRect(int32_t k) const {
  if (k < 0 || static_cast<size_t>(k) + 1 >= points.size()) return Rect{};
  const Point& a = points[k];
  const Point& b = points[k + 1];
  int32_t h = width / 2;
  return Rect{std::min(a.x, b.x) - h, std::min(a.y, b.y) - h, std::max(a.x, b.x) + h,
              std::max(a.y, b.y) + h};
}

Rect path::bBox() const {
  if (points.empty()) return Rect{};
  if (points.size() == 1) {
    int32_t h = width / 2;
    return Rect{points[0].x - h, points[0].y - h, points[0].x + h, points[0].y + h};
  }
  // Starts from a real segment; an empty Rect would pull the point (0, 0) into the box.
  Rect box = segRect(0);
  for (size_t k = 1; k + 1 < points.size(); ++k) {
    Rect s = segRect(static_cast<int32_t>(k));
    box = Rect{std::min(box.xlo, s.xlo), std::min(box.ylo, s.ylo), std::max(box.xhi, s.xhi),
               std::max(box.yhi, s.yhi)};
  }
  return box;
}

Rect viaInst::bBox() const {
  // Without shapes the box shrinks to the origin point, which a search window can still hit.
  if (!master || master->getShapes().empty()) return Rect{origin.x, origin.y, origin.x, origin.y};
  Rect box = master->getShapes().front().box;
  for (const viaShape& s : master->getShapes()) {
    box = Rect{std::min(box.xlo, s.box.xlo), std::min(box.ylo, s.box.ylo),
               std::max(box.xhi, s.box.xhi), std::max(box.yhi, s.box.yhi)};
  }
  return Rect{box.xlo + origin.x, box.ylo + origin.y, box.xhi + origin.x, box.yhi + origin.y};
}

}  // namespace norb
