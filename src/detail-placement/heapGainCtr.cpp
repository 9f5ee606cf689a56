/*
 * Keeps a max-heap of indices beside a table of each index's place in it, so one changed gain is
 * found at once and repaired in log time. Construction orders the members and fills the table, and
 * exchange then updates both together. The gains are held by reference: the caller writes a new
 * gain first, then calls heapify for that index.
 */
#include "heapGainCtr.h"

#include <climits>

#include "ZovCommon/zovassert.h"

HeapGainContainer::HeapGainContainer(std::vector<double>& gains, const BitBoard& members)
    : _gains(gains), _positions(gains.size(), UINT_MAX), _heap(members.getIndicesOfSetBits()) {
  const HeapGainCtrLessComp less{_gains};
  const std::size_t n = _heap.size();
  if (n >= 2) {
    // Hole-based construction: the hole always descends to a leaf, so equal
    // gains are ordered the same way on every build.
    for (std::size_t s = (n - 2) / 2 + 1; s-- > 0;) {
      const unsigned v = _heap[s];
      std::size_t h = s;
      while (h < (n - 1) / 2) {
        std::size_t k = 2 * h + 2;
        if (less(_heap[k], _heap[k - 1])) --k;
        _heap[h] = _heap[k];
        h = k;
      }
      // With even n the last parent has a left child only: for n = 6, node 2 has just node 5.
      if (n % 2 == 0 && h == (n - 2) / 2) {
        _heap[h] = _heap[2 * h + 1];
        h = 2 * h + 1;
      }
      while (h > s && less(_heap[(h - 1) / 2], v)) {
        _heap[h] = _heap[(h - 1) / 2];
        h = (h - 1) / 2;
      }
      _heap[h] = v;
    }
  }
  for (unsigned p = 0; p < _heap.size(); ++p) {
    zovfatal(_heap[p] < _positions.size(), "index out of range");
    _positions[_heap[p]] = p;
  }
}

void HeapGainContainer::exchange(unsigned a, unsigned b) {
  std::swap(_heap[a], _heap[b]);
  _positions[_heap[a]] = a;
  _positions[_heap[b]] = b;
}

void HeapGainContainer::heapify(unsigned index) {
  zovfatal(index < _gains.size(), "index out of range");
  const unsigned n = static_cast<unsigned>(_heap.size());
  if (n < 2) return;
  unsigned a = _positions[index];
  if (a >= n) return;  // not a member
  bool moved = false;
  while (a > 0 && _gains[_heap[a]] > _gains[_heap[(a - 1) / 2]]) {
    exchange(a, (a - 1) / 2);
    a = (a - 1) / 2;
    moved = true;
  }
  // An entry that rose replaced parents no smaller than anything below them, so it needs no
  // descent.
  if (moved) return;
  while (2 * a + 1 < n) {
    unsigned k = 2 * a + 1;
    // On equal gains the right child is taken, as in the constructor.
    if (k + 1 < n && !(_gains[_heap[k]] > _gains[_heap[k + 1]])) k = k + 1;
    if (_gains[_heap[k]] > _gains[_heap[a]]) {
      exchange(a, k);
      a = k;
    } else {
      break;
    }
  }
}
