/*
 * Holds the resizing path of BitBoard, which either reallocates all bits clear or falls back to
 * the cheap clear.
 */
#include "Combi/bitBoard.h"

void BitBoard::reset(unsigned n) {
  if (n > _bits.size()) {
    // assign below zeroes every byte, so only the index list needs emptying by hand.
    _setList.clear();
    _bits.assign(n, 0);
  } else {
    clear();
  }
}
