// An edge of a rectilinear tree: a point and its parent.
#pragma once

#include "libkorvex/grBox.h"
#include "libkorvex/grPoint.h"

class GeomTreeEdge {
 public:
  GeomTreeEdge() = default;
  GeomTreeEdge(const grPoint& first, const grPoint& second) : first(first), second(second) {}
  int getMDist() const;
  grBox getBBox() const;

  grPoint first;
  grPoint second;
};
