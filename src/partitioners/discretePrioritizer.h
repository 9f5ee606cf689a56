// A bucket priority queue over elements 0 .. n-1 with small unsigned
// priorities. Every priority has a doubly linked bucket; elements enter at the
// head or the tail of a bucket, so the order of equal-priority elements is
// fully determined by the insertion order. UINT_MAX stands for "no priority"
// and "no element".
#ifndef PARTITIONERS_DISCRETEPRIORITIZER_H
#define PARTITIONERS_DISCRETEPRIORITIZER_H

#include <climits>
#include <iosfwd>
#include <vector>

struct DiscretePriorityElement {
  unsigned _priority = UINT_MAX;
  unsigned _id = UINT_MAX;
  DiscretePriorityElement* _prev = nullptr;
  DiscretePriorityElement* _next = nullptr;
  bool _inQueue = false;
};

class DiscretePrioritizer {
 public:
  DiscretePrioritizer() = default;
  explicit DiscretePrioritizer(const std::vector<unsigned>& priorities);
  DiscretePrioritizer(const DiscretePrioritizer&) = delete;
  DiscretePrioritizer& operator=(const DiscretePrioritizer&) = delete;
  virtual ~DiscretePrioritizer() = default;

  // One element per entry; entries other than UINT_MAX are queued at the head
  // of their bucket in index order. Allowed once.
  void populate(const std::vector<unsigned>& priorities);

  void enqueueHead(unsigned elt, unsigned priority);
  void enqueueTail(unsigned elt, unsigned priority);
  // Moves a queued element to the head / tail of the bucket `priority`.
  void changePriorHead(unsigned elt, unsigned priority);
  void changePriorTail(unsigned elt, unsigned priority);
  void dequeue(unsigned elt);
  void dequeueAll();

  // Queries set the cursor to the element found and return its id, or clear
  // it and return UINT_MAX.
  unsigned headTop();
  unsigned tailTop();
  unsigned headBottom();
  unsigned tailBottom();
  unsigned head(unsigned priority);
  unsigned tail(unsigned priority);
  unsigned next();
  unsigned prev();

  bool empty() const { return _maxPriority == UINT_MAX; }
  unsigned getMaxPriority() const { return _maxPriority; }
  unsigned getMinPriority() const { return _minPriority; }
  unsigned getNumElements() const { return static_cast<unsigned>(_elements.size()); }
  bool isInQueue(unsigned elt) const { return _elements[elt]._inQueue; }
  unsigned getPriority(unsigned elt) const { return _elements[elt]._priority; }

 protected:
  void _scanForMinMax(unsigned oldPriority, unsigned newPriority);

 private:
  void growBuckets(unsigned priority);
  void unlink(DiscretePriorityElement& e);
  // The checks and bookkeeping of a move of a queued element to bucket p:
  // the element leaves its bucket and takes priority p. Returns the former
  // priority.
  unsigned takeOutFor(unsigned elt, unsigned p);
  unsigned select(DiscretePriorityElement* e);

  // Sized once by populate, so element pointers stay valid.
  std::vector<DiscretePriorityElement> _elements;
  std::vector<DiscretePriorityElement*> _heads;
  std::vector<DiscretePriorityElement*> _tails;
  unsigned _maxPriority = UINT_MAX;
  unsigned _minPriority = UINT_MAX;
  bool _populated = false;
  DiscretePriorityElement* _current = nullptr;

  friend std::ostream& operator<<(std::ostream& os, const DiscretePrioritizer& p);
};

// The buckets from the lowest to the highest priority; checks the links.
std::ostream& operator<<(std::ostream& os, const DiscretePrioritizer& p);

#endif
