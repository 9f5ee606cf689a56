/*
 * Keeps a binary min-heap of points ordered by key, with room to lower the key of a point already
 * inside. One array holds both directions: entry s names the point in heap slot s, and entry p
 * holds the key and slot of point p. Call heap_init() before the first insertion of each run.
 */
#include <new>

#include "Trinex/trinexInternal.h"

namespace trinex {

std::vector<heap_rec> _heap;
idx _heap_size = 0;
idx _max_heap_size = 0;

void allocate_heap(idx n) {
  // Slots count from 1 and points from 0, so n points need n + 1 entries.
  if (n + 1 <= _max_heap_size) return;
  try {
    _heap.resize(static_cast<std::size_t>(n + 1));
  } catch (const std::bad_alloc&) {
    outOfMemory();
  }
  _max_heap_size = n + 1;
}

void deallocate_heap() {
  std::vector<heap_rec>().swap(_heap);
  _max_heap_size = 0;
  _heap_size = 0;
}

void heap_init(idx n) {
  allocate_heap(n);
  // A pos of 0 means not yet inserted, a positive one is the heap slot, and -1 means already
  // removed; mst2() relies on all three.
  for (idx i = 0; i <= n; ++i) _heap[static_cast<std::size_t>(i)].pos = 0;
  _heap_size = 0;
}

namespace {

inline heap_rec& H(idx i) { return _heap[static_cast<std::size_t>(i)]; }

void place(idx s, idx p) {
  H(s).slot = p;
  H(p).pos = s;
}

void sift_up(idx s) {
  const idx p = H(s).slot;
  const double k = H(p).key;
  while (s > 1 && k < H(H(s / 2).slot).key) {
    place(s, H(s / 2).slot);
    s /= 2;
  }
  place(s, p);
}

}  // namespace

void heap_insert(idx p, double key) {
  H(p).key = key;
  ++_heap_size;
  place(_heap_size, p);
  sift_up(_heap_size);
}

// Moves the point towards the root only, so the new key must not exceed the old one and the point
// must be in the heap.
void heap_decrease_key(idx p, double key) {
  H(p).key = key;
  sift_up(H(p).pos);
}

idx heap_delete_min() {
  const idx top = H(1).slot;
  H(top).pos = -1;
  const idx last = H(_heap_size).slot;
  --_heap_size;
  // If one point was left, last equals top, and placing it again would overwrite its -1.
  if (_heap_size > 0) {
    const double k = H(last).key;
    idx s = 1;
    while (2 * s <= _heap_size) {
      idx c = 2 * s;
      if (c + 1 <= _heap_size && H(H(c + 1).slot).key < H(H(c).slot).key) ++c;
      if (!(k > H(H(c).slot).key)) break;
      place(s, H(c).slot);
      s = c;
    }
    place(s, last);
  }
  return top;
}

}  // namespace trinex
