// Pin boxes of every net, stored net by net in net-list order, for the cost
// loops of greedy swapping: the loops read them in sequence instead of
// following node pointers for every pin. Only valid while the placement's
// locations and orientations are those it was built or updated from.
#ifndef DETAIL_PLACEMENT_SWAPPINCACHE_H
#define DETAIL_PLACEMENT_SWAPPINCACHE_H

#include <vector>

#include "RBPlace/rbplace.h"
#include "geometry/bbox.h"

class SwapPinCache {
 public:
  explicit SwapPinCache(const RBPlacement& rbp);
  SwapPinCache(const SwapPinCache&) = delete;
  SwapPinCache& operator=(const SwapPinCache&) = delete;
  // Makes the cache the one the move costs of `rbp` read, until destroyed.
  ~SwapPinCache();

  // Recomputes the pin boxes of a node after it moved or turned.
  void nodeMoved(unsigned node);

 private:
  void nodeOffsets(unsigned node);

 public:
  const RBPlacement& _rbp;
  std::vector<unsigned> _first;  // per net, the first entry; one more at the end
  std::vector<unsigned> _node;   // per entry, the node
  std::vector<BBox> _box;        // per entry, the pin box at the node's location
  // The same seen from the nodes, in net-list order: net, its degree and
  // the pin's offset box under the node's orientation.
  std::vector<unsigned> _nodeFirst;
  std::vector<unsigned> _nodeNet;
  std::vector<unsigned> _nodeNetDegree;
  std::vector<BBox> _nodeOff;
};

// Move costs of a group of up to three cells taken net by net, so that a
// caller can keep each net's share and redo only the nets that changed:
// summing the shares in net order gives exactly RBPlacement::CalcSwapCost
// with large nets counted.

// A pin of a group cell: its net, the cell's index in the group and the
// node pin (index into _nodeNet).
struct GroupPin {
  unsigned net;
  unsigned cell;
  unsigned nodePin;
};

// Appends the group's pins on nets of two or more pins, by net, cell and
// the net's place in the cell's net list.
void groupPins(const SwapPinCache& cache, const unsigned* cells, unsigned numCells,
               std::vector<GroupPin>& out);

// A move of some cells of a group: bit k of mask set when cell k moves, to
// target[k].
struct GroupMove {
  unsigned mask = 0;
  Point target[3];
};

// The wirelength change of a move on one net, [first, last) being the
// group's pins on it: false when the net's other pins already span its
// moving pins before and after (no change), otherwise true and the change in
// term.
bool groupNetTerm(const RBPlacement& rbp, const SwapPinCache& cache, const unsigned* cells,
                  unsigned numCells, const GroupPin* first, const GroupPin* last,
                  const GroupMove& move, double& term);

// The cache in use for `rbp`, or null.
const SwapPinCache* swapPinCacheFor(const RBPlacement& rbp);

#endif
