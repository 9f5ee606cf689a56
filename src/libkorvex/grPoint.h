// An integer point: a gcell index or a tree end point.
#pragma once

#include <cstdint>

struct grPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const grPoint& o) const { return x == o.x && y == o.y; }
};
