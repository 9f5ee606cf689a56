/*
 * Measures a tree edge by its Manhattan length and its ends' box.
 */
#include "libkorvex/grTreeBase.h"

#include <cstdlib>

int GeomTreeEdge::getMDist() const {
  return std::abs(first.x - second.x) + std::abs(first.y - second.y);
}

grBox GeomTreeEdge::getBBox() const { return grBox{first.x, first.y, second.x, second.y}; }
