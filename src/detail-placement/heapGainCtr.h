// Max-heap of candidate node indices ordered by gains that the caller owns;
// a changed gain is repaired for its one index.
#ifndef DETAIL_PLACEMENT_HEAPGAINCTR_H
#define DETAIL_PLACEMENT_HEAPGAINCTR_H

#include <vector>

#include "Combi/bitBoard.h"

// Orders indices by their gains, smaller first.
struct HeapGainCtrLessComp {
  const std::vector<double>& gains;
  bool operator()(unsigned a, unsigned b) const { return gains[a] < gains[b]; }
};

class HeapGainContainer {
 public:
  // The members are the board's set indices, in the order they were set.
  HeapGainContainer(std::vector<double>& gains, const BitBoard& members);

  // Restores the order after the gain of `index` changed. Only members are
  // moved; an index that is not in the heap is left alone.
  void heapify(unsigned index);

  unsigned top() const { return _heap[0]; }
  bool empty() const { return _heap.empty(); }
  unsigned size() const { return static_cast<unsigned>(_heap.size()); }
  const std::vector<unsigned>& heap() const { return _heap; }
  const std::vector<unsigned>& positions() const { return _positions; }

 private:
  void exchange(unsigned a, unsigned b);

  std::vector<double>& _gains;
  std::vector<unsigned> _positions;
  std::vector<unsigned> _heap;
};

#endif
