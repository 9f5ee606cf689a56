// Small rules shared by the macro-bin passes: whether a bin holds a macro,
// clamping a cell into a box, the floorplanner's top-level node limit, and
// packing towards cut lines.
#ifndef TOPDOWN_MACROBINUTIL_H
#define TOPDOWN_MACROBINUTIL_H

#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "Placement/placement.h"
#include "detail-placement/slivers.h"
#include "geometry/bbox.h"
#include "topdown/brovaBin.h"

// Width and height of the cell under its orientation in pl.
inline Point cellExtent(const HGraphWDimensions& hg, const PlacementWOrient& pl, unsigned cell) {
  return hg.getNodeExtent(cell, pl.getOrient(cell));
}

inline bool holdsMacro(const BrovaBin& bin, const HGraphWDimensions& hg) {
  for (unsigned c : bin._cellIds)
    if (hg.isNodeMacro(c)) return true;
  return false;
}

// Right and top edges first, then left and bottom, so a cell larger than the
// box ends at its lower-left corner.
inline void clampCellIntoBox(const HGraphWDimensions& hg, PlacementWOrient& pl, unsigned cell,
                             const BBox& box) {
  const Point e = cellExtent(hg, pl, cell);
  Point& p = pl[cell];
  if (p.x + e.x > box.xMax && !equalDouble(p.x + e.x, box.xMax)) p.x = box.xMax - e.x;
  if (p.x < box.xMin && !equalDouble(p.x, box.xMin)) p.x = box.xMin;
  if (p.y + e.y > box.yMax && !equalDouble(p.y + e.y, box.yMax)) p.y = box.yMax - e.y;
  if (p.y < box.yMin && !equalDouble(p.y, box.yMin)) p.y = box.yMin;
}

// The floorplanning outline of a bin's box in the core with its fixed
// objects: one no larger than rowHeight either way that reaches the box's
// border (a pad) becomes a keep-out band of its depth along that border (at a
// corner one on the core's edge, then the one taking less area), and one that
// stays out of the box is no constraint; every other fixed object goes to
// obstacles. When the bands leave no outline, the box is returned and every
// fixed object is an obstacle.
BBox padKeepOutOutline(const HGraphWDimensions& hg, const PlacementWOrient& pl, const BBox& box,
                       const BBox& core, const std::vector<unsigned>& fixed, double rowHeight,
                       std::vector<unsigned>& obstacles);

// The floorplanner works in single precision: macros it packs against an
// edge of the outline may stick out of it by a rounding error, into a pad the
// outline keeps out or a neighbour's macro, an overlap that macro overlap
// removal may mend by moving a macro far. Such an excess over one edge, within
// the tolerance of equalDouble, is taken back by moving the macros together,
// when that keeps them inside the opposite edge.
void takeBackRoundingExcess(const HGraphWDimensions& hg, PlacementWOrient& pl,
                            const std::vector<unsigned>& macros, const BBox& outline);

// Instances of more than 2000 or fewer than 60 blocks keep at most 80 at the
// top level; others leave the choice to the floorplanner (-9999).
inline int fpTopLevelNodes(unsigned numBlocks) {
  return numBlocks > 2000 || numBlocks < 60 ? 80 : -9999;
}

// Child bins end their names in _H0, _H1 (horizontal cut) or _V0, _V1: the
// packing turns away from the last cut, and from the one before it on its
// far side.
inline void packTowardsCutLines(const std::string& name, bool& packLeft, bool& packBelow) {
  const std::size_t len = name.size();
  if (len <= 3) return;
  const char dir = name[len - 2], last = name[len - 1];
  const bool longer = len > 6;
  if (dir == 'H') {
    packBelow = last != '1';
    if (longer && name[len - 5] == 'V' && name[len - 4] == '0') packLeft = false;
  } else if (dir == 'V') {
    packLeft = last != '0';
    if (longer && name[len - 5] == 'H' && name[len - 4] == '1') packBelow = false;
  }
}

#endif
