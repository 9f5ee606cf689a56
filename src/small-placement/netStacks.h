// Incremental net spans of a one-row placement built cell by cell.
//
// Every cell occupies a slot of its padded width (its width plus an equal
// share of the row's free space); cells are added at an end of the free
// stretch. The cost of a partial placement is, per net, the x extent its
// pins already cover, stretched to where its remaining cells must still
// reach. Open-net sets are 64-bit masks (bit n = net n): SmallPlacerNetStacks
// leaves nets from 64 on out of them, StripNetStacks takes at most 63 nets.
#ifndef SMALL_PLACEMENT_NETSTACKS_H
#define SMALL_PLACEMENT_NETSTACKS_H

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "small-placement/baseSmallPl.h"
#include "small-placement/smallPlProb.h"

// An x range; {+DBL_MAX, -DBL_MAX} is empty.
struct SmPlSpan {
  double min = DBL_MAX;
  double max = -DBL_MAX;
  bool isEmpty() const { return min > max; }
  double length() const { return max - min; }
};

// Padded width of every cell of a one-row problem (row 0).
std::vector<double> smallPlPaddedWidths(const BaseSmallPlacementProblem& problem);
// Pins of all cells grouped by cell: the records of cell q run from
// cellPins[q] up to cellPins[q + 1]; each cell's nets in increasing order.
void smallPlBuildPinLists(const BaseSmallPlacementProblem& problem,
                          std::vector<EdgeAndOffset>& pinEdges,
                          std::vector<const EdgeAndOffset*>& cellPins);

// Open heaps of the best-first searches: after the cost of `entry` dropped,
// moves it up to its place (found by a linear scan).
template <class Entry, class Compare>
void smallPlRaiseInHeap(std::vector<Entry*>& heap, Entry* entry, Compare cmp) {
  const auto it = std::find(heap.begin(), heap.end(), entry);
  if (it == heap.end()) {
    std::make_heap(heap.begin(), heap.end(), cmp);
    return;
  }
  std::size_t i = std::size_t(it - heap.begin());
  while (i > 0) {
    const std::size_t parent = (i - 1) / 2;
    if (!cmp(heap[parent], heap[i])) break;
    std::swap(heap[parent], heap[i]);
    i = parent;
  }
}

// One successor of a best-first search: entry e of table slot `slot` is
// reached from p with the partial placement `work`. An entry never opened
// takes it; an open one takes it when cheaper (or as cheap, with takeTie); a
// closed one takes it when cheaper and is opened again.
template <class Entry, class Stacks, class Compare>
void smallPlOfferSuccessor(std::vector<Entry*>& heap, std::vector<bool>& open,
                           std::vector<bool>& closed, std::size_t slot, Entry* e, Entry* p,
                           const Stacks& work, bool takeTie, Compare cmp) {
  const double cost = work.getCost();
  if (open[slot]) {
    const double known = e->stacks->getCost();
    if (known > cost || (takeTie && known == cost)) {
      e->parent = p;
      e->stacks->copy(work);
      smallPlRaiseInHeap(heap, e, cmp);
    }
    return;
  }
  if (closed[slot]) {
    if (!(e->stacks->getCost() > cost)) return;
    closed[slot] = false;
  }
  e->parent = p;
  e->stacks->copy(work);
  heap.push_back(e);
  std::push_heap(heap.begin(), heap.end(), cmp);
  open[slot] = true;
}

// Entry pools of the searches: the entry given back last, or else a new one
// whose stacks copy `fresh`. Entries come out without a parent; their other
// fields are stale.
template <class Entry, class Stacks>
Entry* smallPlTakeEntry(std::vector<std::unique_ptr<Entry>>& pool, const Stacks& fresh) {
  if (pool.empty()) {
    auto entry = new Entry;
    entry->stacks = std::make_unique<Stacks>(fresh);
    return entry;
  }
  Entry* entry = pool.back().release();
  pool.pop_back();
  return entry;
}

template <class Entry>
void smallPlGiveBackEntry(std::vector<std::unique_ptr<Entry>>& pool, Entry* entry) {
  entry->parent = nullptr;
  pool.emplace_back(entry);
}

// Left and right additions with last-in, first-out undo; every net is charged
// at least a floor length. Serves the branch-and-bound placer.
class SmallPlacerNetStacks {
 public:
  SmallPlacerNetStacks(const BaseSmallPlacementProblem& problem, double minSpan);
  SmallPlacerNetStacks(const SmallPlacerNetStacks&) = delete;
  SmallPlacerNetStacks& operator=(const SmallPlacerNetStacks&) = delete;
  virtual ~SmallPlacerNetStacks() = default;

  void populate(const BaseSmallPlacementProblem& problem);

  // The cell starts at _leftEnd read before the call.
  double addNodeToLeft(unsigned cell);
  // The cell starts at _rightEnd read after the call.
  double addNodeToRight(unsigned cell);
  // Undo the last addition, which must be the matching one of this cell.
  void removeNodeFromLeft(unsigned cell);
  void removeNodeFromRight(unsigned cell);
  // What addNodeToLeft / addNodeToRight would return, bit for bit, leaving
  // the state as it is.
  double costOfAddingLeft(unsigned cell) const;
  double costOfAddingRight(unsigned cell) const;
  // The addition whose cost was read last, made from what that reading
  // found; nothing may have changed the stacks since. Same result as the
  // plain addition.
  double addReadNode();

  double getCost() const { return _costStack.back(); }
  const SmPlSpan& getSpan(unsigned net) const { return _spanStore[_spanTop[net]]; }
  void print() const;

  std::vector<int> _pinsLeft;
  std::vector<double> _widthLeft;
  std::vector<double> _rightSlack;
  std::vector<double> _leftOffset;
  int _leftDepth = 0;
  int _rightDepth = 0;
  std::vector<std::uint64_t> _leftOpen;
  std::vector<std::uint64_t> _rightOpen;
  unsigned _numNets = 0;
  unsigned _numCells = 0;
  // Per net a stack of 2(N + 1) spans starting at 2(N + 1) * net.
  std::vector<SmPlSpan> _spanStore;
  std::vector<unsigned> _spanTop;
  std::vector<EdgeAndOffset> _pinEdges;
  std::vector<const EdgeAndOffset*> _cellPins;
  std::vector<double> _costStack;
  double _leftEnd = 0.0;
  double _rightEnd = 0.0;
  double _totalWidth = 0.0;
  std::vector<double> _paddedWidth;
  std::vector<double> _minSpan;

 private:
  // Widens s to include x; returns the cost change of a net whose length is
  // charged at least `floor`.
  static double widen(SmPlSpan& s, double x, double floor) {
    if (s.isEmpty()) {
      s.min = s.max = x;
      return 0.0;
    }
    const double before = s.length();
    if (x < s.min) s.min = x;
    if (x > s.max) s.max = x;
    const double after = s.length();
    if (before >= floor) return after - before;
    if (after >= floor) return after - floor;
    return 0.0;
  }
  // Pushes a copy of the top span of `net` widened to include x; returns the
  // cost change.
  double pushWidened(unsigned net, double x) {
    const unsigned top = _spanTop[net];
    SmPlSpan s = _spanStore[top];
    _spanTop[net] = top + 1;
    const double delta = widen(s, x, _minSpan[net]);
    _spanStore[top + 1] = s;
    return delta;
  }
  // Starts the next level with copies of the current open-net sets.
  void enterLevel();
  // Charges a pin of a cell of padded width pw at x on `net` (on a new span
  // level) to `cost` and takes the cell off the net's remaining width.
  void placePin(unsigned net, double x, double pw, double& cost);
  // Undoes what an addition of cell q did to the spans, the net counts and
  // the cost; `extended` is the open-net set it stretched. Returns the end
  // the addition moved.
  double leaveLevel(unsigned q, std::uint64_t extended);

  // Values an addition overwrites, so that undo restores them bit for bit.
  std::vector<double> _endSave;
  std::vector<double> _widthSave;
  unsigned _widthSaveTop = 0;
  template <bool kRight>
  double costOfAdding(unsigned cell) const;
  // What the last costOfAdding call found, for addReadNode: the spans of the
  // cell's nets below 64 widened by its pins, then those of the open nets
  // widened to the new end, and the open-net sets of the new level.
  struct ReadAddition {
    unsigned cell = 0;
    bool right = false;
    double cost = 0.0;
    std::uint64_t leftOpen = 0, rightOpen = 0;
  };
  mutable ReadAddition _read;
  mutable std::vector<SmPlSpan> _pinSpan;
  mutable std::vector<SmPlSpan> _openSpan;
  void pushSpan(unsigned net, const SmPlSpan& s) { _spanStore[++_spanTop[net]] = s; }
};

// Left additions only, no undo; states are copied whole. Serves the one-row
// dynamic-programming placer.
class StripNetStacks {
 public:
  StripNetStacks(const BaseSmallPlacementProblem& problem,
                 const std::vector<const EdgeAndOffset*>& cellPins);
  // A new state equal to `other` (cheaper than populating).
  StripNetStacks(const StripNetStacks&) = default;
  StripNetStacks& operator=(const StripNetStacks&) = delete;
  virtual ~StripNetStacks() = default;

  void populate(const BaseSmallPlacementProblem& problem);
  // The cell starts at _rowEnd read before the call.
  double addNodeToLeft(unsigned cell);
  void copy(const StripNetStacks& other);
  double getCost() const { return _cost; }
  void print() const;

  const std::vector<const EdgeAndOffset*>& _cellPins;
  unsigned _numNets = 0;
  unsigned _numCells = 0;
  std::vector<SmPlSpan> _xSpan;
  std::vector<int> _pinsLeft;
  std::uint64_t _openNets = 0;
  double _rowEnd = 0.0;
  double _totalWidth = 0.0;
  std::vector<double> _paddedWidth;
  double _cost = 0.0;
  double _negWidthLeft = 0.0;
};

#endif
