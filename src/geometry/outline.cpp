#include "geometry/outline.h"

#include <algorithm>
#include <cmath>

namespace {

// True when the segment a-c passes through the open box.
bool segmentEntersOpenBox(const Point& a, const Point& c, const BBox& b) {
  // The part of the segment within the closed box, as parameters t0..t1.
  const double dx = c.x - a.x, dy = c.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - b.xMin, b.xMax - a.x, a.y - b.yMin, b.yMax - a.y};
  double t0 = 0.0, t1 = 1.0;
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double r = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  // A straight piece within a convex box lies in its interior but for its
  // ends, or wholly on its boundary: its middle tells which.
  const double t = 0.5 * (t0 + t1);
  const double mx = a.x + t * dx, my = a.y + t * dy;
  return b.xMin < mx && mx < b.xMax && b.yMin < my && my < b.yMax;
}

bool onSegment(const Point& a, const Point& c, const Point& p) {
  if ((c.x - a.x) * (p.y - a.y) != (c.y - a.y) * (p.x - a.x)) return false;
  return std::min(a.x, c.x) <= p.x && p.x <= std::max(a.x, c.x) && std::min(a.y, c.y) <= p.y &&
         p.y <= std::max(a.y, c.y);
}

// Inside by the even-odd rule, the edges included.
bool holdsPoint(const std::vector<Point>& outline, const Point& p) {
  bool inside = false;
  for (std::size_t i = 0, n = outline.size(); i < n; ++i) {
    const Point& a = outline[i];
    const Point& c = outline[(i + 1) % n];
    if (onSegment(a, c, p)) return true;
    if ((a.y > p.y) != (c.y > p.y) && p.x < a.x + (p.y - a.y) * (c.x - a.x) / (c.y - a.y))
      inside = !inside;
  }
  return inside;
}

}  // namespace

bool outlineIsItsBox(const std::vector<Point>& outline) {
  BBox box;
  for (const Point& p : outline) {
    box.xMin = std::min(box.xMin, p.x);
    box.yMin = std::min(box.yMin, p.y);
    box.xMax = std::max(box.xMax, p.x);
    box.yMax = std::max(box.yMax, p.y);
  }
  for (std::size_t i = 0, n = outline.size(); i < n; ++i) {
    const Point& a = outline[i];
    const Point& c = outline[(i + 1) % n];
    const bool onSide = (a.x == c.x && (a.x == box.xMin || a.x == box.xMax)) ||
                        (a.y == c.y && (a.y == box.yMin || a.y == box.yMax));
    if (!onSide) return false;
  }
  return true;
}

bool outlineHoldsBox(const std::vector<Point>& outline, const BBox& box, double tol) {
  if (outline.size() < 3) return false;
  BBox b(box.xMin + tol, box.yMin + tol, box.xMax - tol, box.yMax - tol);
  if (!(std::isfinite(b.xMin) && std::isfinite(b.yMin) && std::isfinite(b.xMax) &&
        std::isfinite(b.yMax)))
    return false;
  // A side narrower than twice the tolerance is not shrunk.
  if (b.xMin > b.xMax) b.xMin = box.xMin, b.xMax = box.xMax;
  if (b.yMin > b.yMax) b.yMin = box.yMin, b.yMax = box.yMax;
  const Point mid(0.5 * (b.xMin + b.xMax), 0.5 * (b.yMin + b.yMax));
  if (!(b.xMin < b.xMax && b.yMin < b.yMax))
    // Without area: by its ends and middle.
    return holdsPoint(outline, Point(b.xMin, b.yMin)) && holdsPoint(outline, mid) &&
           holdsPoint(outline, Point(b.xMax, b.yMax));
  // No edge crosses the box's inside: it lies wholly inside or wholly
  // outside, as its middle does.
  for (std::size_t i = 0, n = outline.size(); i < n; ++i)
    if (segmentEntersOpenBox(outline[i], outline[(i + 1) % n], b)) return false;
  return holdsPoint(outline, mid);
}

bool outlineMeetsBox(const std::vector<Point>& outline, const BBox& box) {
  if (outline.size() < 3 || !(box.xMin < box.xMax && box.yMin < box.yMax)) return false;
  if (!(std::isfinite(box.xMin) && std::isfinite(box.yMin) && std::isfinite(box.xMax) &&
        std::isfinite(box.yMax)))
    return false;
  // An edge through the box's inside has the outline's inside beside it;
  // without one the box lies wholly inside or wholly outside.
  for (std::size_t i = 0, n = outline.size(); i < n; ++i)
    if (segmentEntersOpenBox(outline[i], outline[(i + 1) % n], box)) return true;
  return holdsPoint(outline, Point(0.5 * (box.xMin + box.xMax), 0.5 * (box.yMin + box.yMax)));
}
