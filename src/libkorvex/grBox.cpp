#include "libkorvex/grBox.h"

grPoint grBox::centre() const {
  // 64-bit differences: a box spanning the whole 32-bit range does not wrap.
  int64_t cx = xlo + (static_cast<int64_t>(xhi) - xlo) / 2;
  int64_t cy = ylo + (static_cast<int64_t>(yhi) - ylo) / 2;
  return grPoint{static_cast<int32_t>(cx), static_cast<int32_t>(cy)};
}
