// Incremental cut bookkeeping of the branch-and-bound partitioner.
//
// Movables (given as node indices) are assigned to side 0 or 1 in the order
// 0, 1, 2, ... and unassigned last-in first-out. For every net that can still
// change, a stack of states records which sides its assigned pins occupy; a
// stack of cut values holds, after every assignment, a lower bound on the cut
// of every completion. Costs are doubled: a cut net of weight w costs
// 2 * round(w), round(w) being the integer part of w + 0.5.
#ifndef PARTITIONERS_NETSTACKS_H
#define PARTITIONERS_NETSTACKS_H

#include <cstring>
#include <iosfwd>
#include <memory>
#include <vector>

#include "Partitioning/partitionData.h"
#include "ZovCommon/zovassert.h"

class HGraphFixed;

// A stack in one array of fixed capacity (grown only by reserve).
template <class T>
class FixedStack {
 public:
  explicit FixedStack(unsigned capacity = 2) : _data(new T[capacity]), _capacity(capacity) {}
  FixedStack(const FixedStack&) = delete;
  FixedStack& operator=(const FixedStack&) = delete;

  // Room for at least n entries; the content stays.
  void reserve(unsigned n) {
    if (n <= _capacity) return;
    std::unique_ptr<T[]> d(new T[n]);
    for (unsigned i = 0; i < _size; ++i) d[i] = _data[i];
    _data = std::move(d);
    _capacity = n;
  }
  void push(const T& v) {
    zovassert(_size < _capacity, "stack overflow");
    _data[_size++] = v;
  }
  void pop() {
    zovassert(_size > 0, "stack underflow");
    --_size;
  }
  T& top() { return _data[_size - 1]; }
  const T& top() const { return _data[_size - 1]; }
  unsigned size() const { return _size; }
  bool empty() const { return _size == 0; }
  unsigned capacity() const { return _capacity; }
  const T& operator[](unsigned i) const { return _data[i]; }
  const T* begin() const { return _data.get(); }
  const T* end() const { return _data.get() + _size; }

 private:
  std::unique_ptr<T[]> _data;
  unsigned _capacity;
  unsigned _size = 0;
};

class NetStacks {
 public:
  struct netAndCost {
    unsigned net;
    unsigned cost;
  };

  // Net states: no pin placed, all on side 0, all on side 1, cut.
  static constexpr int kStateNone = 0;
  static constexpr int kStateSide0 = 1;
  static constexpr int kStateSide1 = 2;
  static constexpr int kStateCut = -1;

  NetStacks() = default;
  NetStacks(const HGraphFixed& hgraph, const Partitioning& part,
            const std::vector<unsigned>& movables);
  NetStacks(const NetStacks&) = delete;
  NetStacks& operator=(const NetStacks&) = delete;
  virtual ~NetStacks() = default;

  // Builds everything; once only. Non-movables must carry a one-side mask.
  void populate(const HGraphFixed& hgraph, const Partitioning& part,
                const std::vector<unsigned>& movables);

  // Assigns movable i (exactly i movables assigned before) to side 0 or 1 and
  // returns the new lower bound.
  unsigned assignNode(unsigned i, unsigned side);
  // Undoes the last assignment: movable i on side `side`. Restores every
  // member exactly.
  void unassignNode(unsigned i, unsigned side);

  // ---- read access for the search and the tests
  unsigned getCut() const { return _cutHistory.top(); }
  unsigned getNumAssigned() const { return _cutHistory.size() - 1; }
  const FixedStack<unsigned>& getCutHistory() const { return _cutHistory; }
  unsigned getNumMovables() const { return _numMovables; }
  unsigned getNumEssentialEdges() const { return _numEssentialEdges; }
  unsigned getNumEssentialPins() const { return _numEssentialPins; }
  const netAndCost* netListBegin(unsigned i) const { return _entryStore.get() + _netLists[i]; }
  const netAndCost* netListEnd(unsigned i) const { return _entryStore.get() + _netLists[i + 1]; }
  // Current state of an essential net (the top of its stack).
  int getNetState(unsigned net) const { return *_netState[net]; }
  bool isEssential(unsigned net) const { return _netState[net] != nullptr; }
  unsigned getMovableIndex(unsigned node) const { return _movableIndex[node]; }

 protected:
  virtual void _trivInit(const HGraphFixed& hgraph, const Partitioning& part,
                         const std::vector<unsigned>& movables);
  virtual void _perMovableInit(unsigned i);
  virtual void _procEdge(unsigned net, const Partitioning& part, unsigned i);
  virtual void _finalize(const HGraphFixed& hgraph, const Partitioning& part,
                         const std::vector<unsigned>& movables);

  // The side of a non-movable from its mask: bit 0 means side 0, else side 1.
  static unsigned sideOfMask(PartitionIds m) { return m.isInPart(0) ? 0 : 1; }
  unsigned& cutTop() { return _cutHistory.top(); }
  // The printers' common parts: the cut and the counts, and the state of
  // every essential net.
  void printSummary(std::ostream& os) const;
  void printNetStates(std::ostream& os) const;

  const HGraphFixed* _hgraph = nullptr;
  bool _filled = false;
  std::unique_ptr<int[]> _stateStore;
  std::unique_ptr<int*[]> _netState;
  std::unique_ptr<netAndCost[]> _entryStore;
  // Movable i's net list: _entryStore[_netLists[i] .. _netLists[i + 1]).
  std::unique_ptr<unsigned[]> _netLists;
  FixedStack<unsigned> _cutHistory{2};
  unsigned _numMovables = 0;
  unsigned _numNodes = 0;
  unsigned _numOrigEdges = 0;
  unsigned _numEssentialEdges = 0;
  unsigned _numEssentialPins = 0;
  int* _stateWrite = nullptr;
  unsigned _entryWrite = 0;
  std::vector<bool> _netSeen;
  std::vector<unsigned> _movableIndex;
  std::vector<unsigned> _fixedSides;
  const unsigned _bothSides = 3;

  friend std::ostream& operator<<(std::ostream& os, const NetStacks& ns);
};

// 2 * (integer part of w + 0.5); fatal for weights that do not fit.
unsigned doubledNetCost(double w);

std::ostream& operator<<(std::ostream& os, const NetStacks& ns);

#endif
