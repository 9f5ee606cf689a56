// A gcell of the grid graph with its up to four edges.
#pragma once

#include <cstdint>

class grEdge;

class grNode {
 public:
  grEdge* west = nullptr;
  grEdge* east = nullptr;
  grEdge* south = nullptr;
  grEdge* north = nullptr;
  uint32_t x = 0;
  uint32_t y = 0;
};
