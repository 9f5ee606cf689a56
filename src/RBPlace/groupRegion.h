// A group region of a placement: the cells that should lie in it and the
// rectangles it is made of (one, or several whose union it is).
#ifndef RBPLACE_GROUPREGION_H
#define RBPLACE_GROUPREGION_H

#include <vector>

#include "geometry/bbox.h"

struct RBPGroupRegion {
  std::vector<BBox> rects;
  std::vector<unsigned> cells;
};

#endif
