// Points, segments and rectangle outlines as plain "x y" lines for plots.
#ifndef PLACEMENT_XYDRAW_H
#define PLACEMENT_XYDRAW_H

#include <iosfwd>

#include "Placement/placement.h"
#include "geometry/bbox.h"

// nDots points from `from` to `to`; 0 dots is fatal.
void xyDrawLine(std::ostream& os, Point from, Point to, unsigned nDots);
// The four sides; warns and writes nothing for an empty box.
void xyDrawRectangle(std::ostream& os, BBox box, unsigned nDots);
// Line i from a[i] to b[i], each followed by an empty line.
void xyDrawLines(std::ostream& os, const Placement& a, const Placement& b, unsigned nDots);
// Each point on its own line followed by an empty line.
void xyDrawPoints(std::ostream& os, const Placement& p);

#endif
