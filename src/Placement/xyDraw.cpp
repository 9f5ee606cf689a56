/*
 * Writes points, segments and rectangle outlines as text for plotting. Rectangles and line sets
 * are built from xyDrawLine, which checks the dot count for them.
 */
#include "Placement/xyDraw.h"

#include <ostream>

#include "ZovCommon/zovassert.h"

void xyDrawLine(std::ostream& os, Point from, Point to, unsigned nDots) {
  zovfatal(nDots != 0, "Need at least one dot to draw a line");
  os << from << "\n";
  if (nDots == 1) return;
  // Both ends count as dots, so n dots make n - 1 steps: 3 dots from 0 to 10 give a step of 5. The
  // return above keeps a single dot from dividing by zero.
  const Point step = (to - from) / static_cast<double>(nDots - 1);
  Point p = from;
  for (unsigned i = 1; i < nDots; ++i) {
    p += step;
    os << p << "\n";
  }
}

void xyDrawRectangle(std::ostream& os, BBox b, unsigned nDots) {
  if (b.isEmpty()) {
    zovwarn(false, "Drawing an empty rectangle");
    return;
  }
  const Point ll(b.xMin, b.yMin), ul(b.xMin, b.yMax), ur(b.xMax, b.yMax), lr(b.xMax, b.yMin);
  xyDrawLine(os, ll, ul, nDots);
  xyDrawLine(os, ul, ur, nDots);
  xyDrawLine(os, ur, lr, nDots);
  xyDrawLine(os, lr, ll, nDots);
  // With one dot a side writes only its start, so the outline needs its first corner again to
  // close.
  if (nDots == 1) os << ll << "\n";
}

void xyDrawLines(std::ostream& os, const Placement& a, const Placement& b, unsigned nDots) {
  zovfatal(a.size() == b.size(), "Size mismatch in line draw data");
  for (unsigned i = 0; i < a.size(); ++i) {
    xyDrawLine(os, a[i], b[i], nDots);
    os << "\n";
  }
}

void xyDrawPoints(std::ostream& os, const Placement& p) {
  for (unsigned i = 0; i < p.size(); ++i) os << p[i] << "\n\n";
}
