// An integer rectangle.
#pragma once

#include <cstdint>

#include "libkorvex/grPoint.h"

struct grBox {
  int32_t xlo = 0;
  int32_t ylo = 0;
  int32_t xhi = 0;
  int32_t yhi = 0;
  // With xlo <= xhi an odd span rounds toward the low corner: 0 to 5 gives 2.
  grPoint centre() const;
};
