// A routing layer: technology layer number, direction and track pitch.
#pragma once

#include <cstdint>

class grLayer {
 public:
  grLayer();
  ~grLayer();

  int32_t layer = 0;
  int32_t dir = 0;  // 0 horizontal, 1 vertical
  int32_t pitch = 0;
};
