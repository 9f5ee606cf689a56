/*
 * Keeps elements in one doubly linked list per priority, with head and tail arrays indexed by
 * priority, and tracks the lowest and highest occupied priority. UINT_MAX stands for no priority,
 * no element and an empty queue. Each change takes the element out of its old list, links it into
 * the new one and only then repairs the two bounds. The lookups also set a cursor, _current, from
 * which next and prev continue. Lists point straight into _elements, so that storage must not move
 * after populate.
 */
#include "partitioners/discretePrioritizer.h"

#include <algorithm>
#include <iostream>

#include "ZovCommon/zovassert.h"

DiscretePrioritizer::DiscretePrioritizer(const std::vector<unsigned>& priorities) {
  populate(priorities);
}

// Elements given UINT_MAX stay out of the queue but can be enqueued later. Elements enter at the
// head in index order, so equal priorities come out last index first: {2, 2, 0} gives bucket 2 the
// order 1, 0 and bucket 0 the element 2.
void DiscretePrioritizer::populate(const std::vector<unsigned>& priorities) {
  zovfatal(!_populated, "can't populate DiscretePrioritizer twice");
  _populated = true;
  _elements.assign(priorities.size(), DiscretePriorityElement());
  _maxPriority = _minPriority = UINT_MAX;

  unsigned maxP = UINT_MAX, minP = UINT_MAX;
  for (unsigned p : priorities) {
    if (p == UINT_MAX) continue;
    maxP = (maxP == UINT_MAX) ? p : std::max(maxP, p);
    minP = std::min(minP, p);
  }
  _heads.clear();
  _tails.clear();
  if (maxP != UINT_MAX) {
    _heads.assign(std::size_t(maxP) + 1, nullptr);
    _tails.assign(std::size_t(maxP) + 1, nullptr);
  }
  for (unsigned i = 0; i < getNumElements(); ++i) {
    DiscretePriorityElement& e = _elements[i];
    e._id = i;
    e._priority = UINT_MAX;
    e._prev = e._next = nullptr;
    // Must be set before changePriorHead, which checks it through takeOutFor.
    e._inQueue = priorities[i] != UINT_MAX;
    if (e._inQueue) changePriorHead(i, priorities[i]);
  }
}

// Grows both arrays together and never shrinks them, so any priority seen so far remains a valid
// index.
void DiscretePrioritizer::growBuckets(unsigned priority) {
  if (_heads.size() >= std::size_t(priority) + 1) return;
  zovfatal(_tails.size() == _heads.size(), "Size mismatch");
  _heads.resize(std::size_t(priority) + 1, nullptr);
  _tails.resize(std::size_t(priority) + 1, nullptr);
}

// Finds the bucket through e._priority, so it must run before that field is overwritten. It leaves
// the priority and the bounds to the caller.
void DiscretePrioritizer::unlink(DiscretePriorityElement& e) {
  if (e._prev) e._prev->_next = e._next;
  if (e._next) e._next->_prev = e._prev;
  const unsigned q = e._priority;
  if (q != UINT_MAX) {
    if (_heads[q] == &e) _heads[q] = e._next;
    if (_tails[q] == &e) _tails[q] = e._prev;
  }
  e._prev = e._next = nullptr;
}

// An element already in the queue is simply moved to the head of the given bucket.
void DiscretePrioritizer::enqueueHead(unsigned elt, unsigned priority) {
  _elements[elt]._inQueue = true;
  changePriorHead(elt, priority);
}

void DiscretePrioritizer::enqueueTail(unsigned elt, unsigned priority) {
  _elements[elt]._inQueue = true;
  changePriorTail(elt, priority);
}

// Leaves the element in no list but already carrying priority p, and returns the old priority so
// the caller can link it and then repair the bounds.
unsigned DiscretePrioritizer::takeOutFor(unsigned elt, unsigned p) {
  zovfatal(p != UINT_MAX, "No priority given for element " << elt);
  growBuckets(p);
  if (_maxPriority == UINT_MAX)
    _maxPriority = _minPriority = p;
  else if (p > _maxPriority)
    _maxPriority = p;
  DiscretePriorityElement& e = _elements[elt];
  zovfatal(e._inQueue, "Attempt to change priority of element not in queue");
  const unsigned q = e._priority;
  unlink(e);
  e._priority = p;
  return q;
}

void DiscretePrioritizer::changePriorHead(unsigned elt, unsigned p) {
  const unsigned q = takeOutFor(elt, p);
  DiscretePriorityElement& e = _elements[elt];
  e._next = _heads[p];
  if (_heads[p]) _heads[p]->_prev = &e;
  _heads[p] = &e;
  if (!_tails[p]) _tails[p] = &e;
  // Must follow the linking. When the only element moves from 5 to 2, the scan walks down from 5
  // and stops at bucket 2; before linking it would find nothing and declare the queue empty.
  _scanForMinMax(q, p);
}

void DiscretePrioritizer::changePriorTail(unsigned elt, unsigned p) {
  const unsigned q = takeOutFor(elt, p);
  DiscretePriorityElement& e = _elements[elt];
  e._prev = _tails[p];
  if (_tails[p]) _tails[p]->_next = &e;
  _tails[p] = &e;
  if (!_heads[p]) _heads[p] = &e;
  _scanForMinMax(q, p);
}

// For an element not in the queue, nothing in the lists or bounds changes. Dequeuing the cursor's
// element clears its links, so a following next or prev ends the walk.
void DiscretePrioritizer::dequeue(unsigned elt) {
  DiscretePriorityElement& e = _elements[elt];
  e._inQueue = false;
  const unsigned q = e._priority;
  unlink(e);
  _scanForMinMax(q, UINT_MAX);
  e._priority = UINT_MAX;
}

// Keeps the bucket arrays at their size; the queue is refilled through the enqueue methods, as
// populate runs only once.
void DiscretePrioritizer::dequeueAll() {
  for (DiscretePriorityElement& e : _elements) {
    e._inQueue = false;
    e._priority = UINT_MAX;
    e._prev = e._next = nullptr;
  }
  std::fill(_heads.begin(), _heads.end(), nullptr);
  std::fill(_tails.begin(), _tails.end(), nullptr);
  _maxPriority = _minPriority = UINT_MAX;
  _current = nullptr;
}

// Expects the lists in their final state. A bound is searched again only if the old priority was
// that bound, at a cost that grows with the gap: with buckets 3 and 7 occupied, emptying 7 walks
// down to 3.
void DiscretePrioritizer::_scanForMinMax(unsigned oldP, unsigned newP) {
  if (_maxPriority == UINT_MAX) {
    _maxPriority = _minPriority = newP;
    return;
  }
  if (newP != UINT_MAX) {
    _maxPriority = std::max(_maxPriority, newP);
    _minPriority = std::min(_minPriority, newP);
  }
  if (oldP == UINT_MAX) return;
  if (oldP == _maxPriority) {
    unsigned p = oldP;
    // Stops at once if the bucket still has elements. Passing 0 means that no element is left.
    while (!_heads[p]) {
      if (p == 0) {
        _maxPriority = _minPriority = UINT_MAX;
        return;
      }
      --p;
    }
    _maxPriority = p;
  }
  // When the only element rises from 2 to 5, the minimum is still 2 here, and the upward walk
  // moves it to 5.
  if (oldP == _minPriority && !_heads[oldP]) {
    unsigned p = oldP + 1;
    while (p < _heads.size() && !_heads[p]) ++p;
    // The queue is not empty here, so a bucket above was found.
    _minPriority = p < _heads.size() ? p : UINT_MAX;
  }
}

// Each lookup goes through here, so it restarts the walk, and a failed one clears the cursor.
unsigned DiscretePrioritizer::select(DiscretePriorityElement* e) {
  _current = e;
  return e ? e->_id : UINT_MAX;
}

unsigned DiscretePrioritizer::headTop() {
  return select(_maxPriority == UINT_MAX ? nullptr : _heads[_maxPriority]);
}

unsigned DiscretePrioritizer::tailTop() {
  return select(_maxPriority == UINT_MAX ? nullptr : _tails[_maxPriority]);
}

unsigned DiscretePrioritizer::headBottom() {
  return select(_minPriority == UINT_MAX ? nullptr : _heads[_minPriority]);
}

unsigned DiscretePrioritizer::tailBottom() {
  return select(_minPriority == UINT_MAX ? nullptr : _tails[_minPriority]);
}

unsigned DiscretePrioritizer::head(unsigned p) {
  // The range test also keeps p inside the arrays, which need not reach beyond the highest
  // priority. An empty bucket within the range gives UINT_MAX as well.
  if (_maxPriority == UINT_MAX || p < _minPriority || p > _maxPriority) return select(nullptr);
  return select(_heads[p]);
}

unsigned DiscretePrioritizer::tail(unsigned p) {
  if (_maxPriority == UINT_MAX || p < _minPriority || p > _maxPriority) return select(nullptr);
  return select(_tails[p]);
}

// Stays within one priority. Past the last element the cursor is null, and further calls return
// UINT_MAX until a new lookup.
unsigned DiscretePrioritizer::next() {
  if (!_current) return UINT_MAX;
  return select(_current->_next);
}

unsigned DiscretePrioritizer::prev() {
  if (!_current) return UINT_MAX;
  return select(_current->_prev);
}

// Follows the links directly, so printing leaves the cursor alone, and checks on the way that head
// and tail agree and that each list ends at its tail.
std::ostream& operator<<(std::ostream& os, const DiscretePrioritizer& p) {
  const unsigned top = p._maxPriority == UINT_MAX || !p._heads[p._maxPriority]
                           ? UINT_MAX
                           : p._heads[p._maxPriority]->_id;
  os << "Min priority: " << p._minPriority << " Max Priority: " << p._maxPriority << " top: " << top
     << "\n";
  if (p._maxPriority == UINT_MAX) {
    os << "Prioritizer empty\n";
    return os;
  }
  zovfatal(p._maxPriority >= p._minPriority, "min priority exceeds max");
  for (unsigned pr = p._minPriority; pr <= p._maxPriority; ++pr) {
    const DiscretePriorityElement* h = p._heads[pr];
    const DiscretePriorityElement* t = p._tails[pr];
    zovfatal(h || !t, "Heads null, tails not");
    zovfatal(t || !h, "Tails null, heads not");
    if (!h) continue;
    os << "Priority " << pr << ": ";
    unsigned count = 0;
    const DiscretePriorityElement* last = nullptr;
    for (const DiscretePriorityElement* e = h; e; e = e->_next) {
      os << e->_id << " ";
      last = e;
      if (++count % 10 == 0) os << "\n\t";
      // A cycle in a corrupted bucket would never end.
      zovfatal(count <= p.getNumElements(), "Corrupted linked list in prioritizer");
    }
    os << "\n";
    zovfatal(last == t, "Corrupted linked list in prioritizer");
  }
  return os;
}
