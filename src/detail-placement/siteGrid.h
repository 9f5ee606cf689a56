// The site grid of a sub-row as the legaliser sees it: sites start at
// xStart + k * spacing, a cell takes whole sites (its width rounded up to the
// spacing) and the sub-row ends at the end of its last whole site. Where the
// spacing equals the site width and widths are whole sites this is the plain
// geometry; where the spacing is larger than the site width (a DEF row whose
// step is wider than its site), cells still end on the row's own sites.
#ifndef DETAIL_PLACEMENT_SITEGRID_H
#define DETAIL_PLACEMENT_SITEGRID_H

#include <algorithm>
#include <cmath>

#include "RBPlace/rbplace.h"

namespace sitegrid {

// The width a cell takes in a row of this spacing.
inline double footprint(double width, double spacing) {
  if (!(spacing > 0)) return width;
  const double k = std::ceil(width / spacing - 1e-6);
  const double f = std::max(k, 0.0) * spacing;
  return std::fabs(f - width) <= 1e-6 * spacing ? width : f;
}

inline double spacing(const RBPSubRow& sr) { return sr.getCoreRow().getSiteSpacing(); }

// The end of the sub-row's last whole site.
inline double gridEnd(const RBPSubRow& sr) {
  const double sp = spacing(sr), S = sr._xStart, E = sr._xEnd;
  if (!(sp > 0) || !(E > S)) return E;
  const double g = S + std::floor((E - S) / sp + 1e-6) * sp;
  return std::fabs(g - E) <= 1e-6 * sp ? E : g;
}

// x moved onto the grid, toward the sub-row's start.
inline double snapDown(const RBPSubRow& sr, double x) {
  const double sp = spacing(sr), S = sr._xStart;
  if (!(sp > 0)) return x;
  const double g = S + std::floor((x - S) / sp + 1e-9) * sp;
  return std::fabs(g - x) <= 1e-9 * std::max(1.0, std::fabs(x)) ? x : g;
}

// A cell of this width at x, kept inside the sub-row on its grid (at its
// start when it is wider than the sub-row).
inline double placeX(const RBPSubRow& sr, double width, double x) {
  const double last = gridEnd(sr) - footprint(width, spacing(sr));
  return std::max(sr._xStart, snapDown(sr, std::min(last, x)));
}

}  // namespace sitegrid

#endif
