/*
 * Keeps one entry per module and destination in linked lists ordered by gain, and hands entries
 * out from the highest gain down. setMaxGain sizes the buckets before the first insertion.
 * Insertions only raise _top, so after a round of changes resetAfterGainUpdate lowers it over
 * emptied buckets and starts _cur there; nextInBucket and dropBucket then walk on from that point
 * and leave _top alone. An entry in a list stores the address of the pointer that leads to it, so
 * code that splices lists must rewrite that back link.
 */
#include "partitioners/dcGainCont.h"

#include <algorithm>
#include <bit>
#include <iomanip>
#include <iostream>

namespace {
// Last entry of a list (null for an empty one).
GainListEntry* tailOf(GainListEntry* e) {
  if (!e) return nullptr;
  while (e->_next) e = e->_next;
  return e;
}
}  // namespace

// Walks to the null link that ends this list, so the cost grows with this list and not with the
// other. Of the moved entries only the first needs a new _prev, since it used to hang on the other
// list's head.
void GainList::appendList(GainList& other) {
  if (other.empty()) return;
  GainListEntry** slot = &_head;
  while (*slot) slot = &(*slot)->_next;
  *slot = other._head;
  other._head->_prev = slot;
  other._head = nullptr;
}

// Walks only the other list. The old head must now point back at the tail's _next, and the new
// head at _head, or a later unlink would write through the wrong pointer.
void GainList::prependList(GainList& other) {
  if (other.empty()) return;
  GainListEntry* tail = tailOf(other._head);
  tail->_next = _head;
  if (_head) _head->_prev = &tail->_next;
  _head = other._head;
  _head->_prev = &_head;
  other._head = nullptr;
}

int BucketArray::highestNonEmptyAtOrBelow(int b) {
  while (b >= 0) {
    const unsigned w = unsigned(b) >> 6;
    // Keeps the marks at or below b within its word. For b = 70, w is 1 and the shift 57, which
    // leaves the low 7 bits, buckets 64 to 70; if all are empty the search goes on at bucket 63.
    std::uint64_t bits = _marks[w] & (~std::uint64_t(0) >> (63 - (b & 63)));
    while (bits) {
      const int hi = 63 - std::countl_zero(bits);
      const int idx = int(w << 6) + hi;
      if (!_buckets[idx].empty()) return idx;
      bits &= ~(std::uint64_t(1) << hi);
      // The mark goes so that later walks skip this bucket; bucket() sets it again on the next
      // insertion.
      _marks[w] &= ~(std::uint64_t(1) << hi);
    }
    b = int(w << 6) - 1;
  }
  return -1;
}

// Clears whole words, so marks above b in the last word go too: b = 70 unmarks buckets 0 to 127.
// Callers therefore pass a b with no occupied bucket above it.
void BucketArray::clearMarksUpTo(int b) {
  if (b < 0) return;
  std::fill(_marks.begin(), _marks.begin() + (unsigned(b) >> 6) + 1, 0);
}

DestCentricGainContainerT::DestCentricGainContainerT(
    unsigned numModules, unsigned numPartitions, const MultiStartPartitioner::Parameters& params)
    : _entries(new GainListEntry[std::size_t(numModules) * numPartitions]),
      _numModules(numModules),
      _numPartitions(numPartitions),
      _sparse(params.mapBasedGC) {
  if (_sparse) {
    _maps.resize(numPartitions);
    // A default-constructed iterator belongs to no map; end() is what the walks read as "no
    // bucket".
    for (BucketMap& m : _maps) m._top = m._cur = m._map.end();
  } else {
    _arrays.resize(numPartitions);
  }
}

void DestCentricGainContainerT::setMaxGain(unsigned g) {
  // Entries hold links into the bucket heads: take them out before the
  // buckets may move.
  reinitialize();
  // The cap keeps 2 * g, at most 2^21, well inside int. With g = 5 the offset is 5 and the highest
  // index 10, so gain -5 goes to bucket 0, gain 0 to bucket 5, and gain 7 is clamped to bucket 10.
  g = std::min(g, kMaxGainBound);
  _maxGain = static_cast<int>(g);
  const int offset = static_cast<int>(g), highest = 2 * static_cast<int>(g);
  if (_sparse) {
    for (BucketMap& m : _maps) {
      m._offset = offset;
      m._highest = highest;
      m._top = m._cur = m._map.begin();
    }
  } else {
    for (BucketArray& a : _arrays) {
      // Dense arrays only grow; a smaller g reuses the front of the larger array.
      if (a._numBuckets < std::size_t(highest) + 1) {
        a._numBuckets = std::size_t(highest) + 1;
        // The new heads are uninitialized, so the marks must start at zero: bucket() then nulls a
        // head before its first use.
        a._buckets = std::make_unique_for_overwrite<GainList[]>(a._numBuckets);
        a._marks.assign(a._numBuckets / 64 + 1, 0);
      }
      a._offset = offset;
      a._highest = highest;
      a._top = a._cur = 0;
    }
  }
}

void DestCentricGainContainerT::reinitialize() {
  const std::size_t total = std::size_t(_numModules) * _numPartitions;
  // Has to come before the marks are cleared, because clearMarksUpTo expects empty buckets. Sparse
  // maps keep their keys, now with empty lists.
  for (std::size_t i = 0; i < total; ++i) _entries[i].unlink();
  if (_sparse) {
    for (BucketMap& m : _maps) {
      m._top = m._cur = m._map.end();
      m._candidate = nullptr;
    }
  } else {
    for (BucketArray& a : _arrays) {
      a.clearMarksUpTo(a._top);
      a._top = a._cur = -1;
      a._candidate = nullptr;
    }
  }
  _bestDest = 0;
}

void DestCentricGainContainerT::pushEntrySparse(GainListEntry* e, unsigned dest) {
  BucketMap& m = _maps[dest];
  const unsigned idx = static_cast<unsigned>(bucketIndex(e->_gain, m._offset, m._highest));
  // Creates an empty list only when the index is new. Map nodes do not move on insertion, so the
  // _prev links into other heads and the stored iterators stay valid.
  auto it = m._map.try_emplace(idx).first;
  it->second.pushFront(e);
  if (m._top == m._map.end() || it->first > m._top->first) m._top = it;
}

// Call after a batch of inserts, removals or updates and before asking for candidates.
// Destinations are compared by bucket index, and on a tie the preferred one wins, since another
// must be strictly higher to replace it.
void DestCentricGainContainerT::resetAfterGainUpdate() {
  if (_sparse) {
    for (BucketMap& m : _maps) {
      while (m._top != m._map.end() && m._top->second.empty()) {
        if (m._top == m._map.begin())
          m._top = m._map.end();
        else
          --m._top;
      }
      m._cur = m._top;
      m._candidate = m._cur == m._map.end() ? nullptr : m._cur->second._head;
    }
  } else {
    for (BucketArray& a : _arrays) {
      if (a._top >= 0 && a.isEmpty(a._top)) a._top = a.highestNonEmptyAtOrBelow(a._top);
      a._cur = a._top;
      a._candidate = a._cur >= 0 ? a._buckets[a._cur]._head : nullptr;
    }
  }
  chooseBestDest();
}

GainListEntry* DestCentricGainContainerT::getCandidate() const {
  if (_numPartitions == 0) return nullptr;
  return _sparse ? _maps[_bestDest]._candidate : _arrays[_bestDest]._candidate;
}

bool DestCentricGainContainerT::nextInBucket() {
  // A reference, so the destination's own candidate advances. At the end of the bucket it stays
  // null until dropBucket moves to a lower one.
  GainListEntry*& c = _sparse ? _maps[_bestDest]._candidate : _arrays[_bestDest]._candidate;
  if (c) c = c->_next;
  return c != nullptr;
}

// Only the best destination moves down; the others keep their place in the walk. An exhausted one
// has index -1 and loses to any that still has a bucket.
void DestCentricGainContainerT::dropBucket() {
  if (_numPartitions == 0) return;
  if (_sparse) {
    BucketMap& m = _maps[_bestDest];
    if (m._cur != m._map.end()) {
      for (;;) {
        if (m._cur == m._map.begin()) {
          m._cur = m._map.end();
          break;
        }
        --m._cur;
        if (!m._cur->second.empty()) break;
      }
    }
    m._candidate = m._cur == m._map.end() ? nullptr : m._cur->second._head;
  } else {
    BucketArray& a = _arrays[_bestDest];
    if (a._cur >= 0) a._cur = a.highestNonEmptyAtOrBelow(a._cur - 1);
    a._candidate = a._cur >= 0 ? a._buckets[a._cur]._head : nullptr;
  }
  chooseBestDest();
}

// Lower lists are appended in falling order and higher ones prepended in rising order, which
// leaves the highest bucket in front. With A at gain 2, B at 1, C at 0 and D at -1, the list grows
// from C to CD, BCD and ABCD.
void DestCentricGainContainerT::setupClip() {
  auto gather = [](GainList& z, auto below, auto above) {
    // below: lists from z-1 down; above: lists from z+1 up.
    GainListEntry** tailSlot = &z._head;
    while (*tailSlot) tailSlot = &(*tailSlot)->_next;
    below([&](GainList& b) {
      if (b.empty()) return;
      *tailSlot = b._head;
      b._head->_prev = tailSlot;
      b._head = nullptr;
      while (*tailSlot) tailSlot = &(*tailSlot)->_next;
    });
    above([&](GainList& b) {
      if (b.empty()) return;
      const bool wasEmpty = z.empty();
      z.prependList(b);
      if (wasEmpty) {
        tailSlot = &z._head;
        while (*tailSlot) tailSlot = &(*tailSlot)->_next;
      }
    });
    for (GainListEntry* e = z._head; e; e = e->_next) {
      // With the gain set to 0, later updateGain calls count only the change since this point.
      e->_savedGain = e->_gain;
      e->_gain = 0;
    }
  };

  if (_sparse) {
    for (BucketMap& m : _maps) {
      const unsigned z = static_cast<unsigned>(m._offset);
      auto zit = m._map.try_emplace(z).first;
      gather(
          zit->second,
          [&](auto&& take) {
            for (auto it = zit; it != m._map.begin();) {
              --it;
              take(it->second);
            }
          },
          [&](auto&& take) {
            for (auto it = std::next(zit); it != m._map.end(); ++it) take(it->second);
          });
      // The walk restarts at the one bucket that now holds every entry.
      if (!zit->second.empty()) {
        m._top = m._cur = zit;
        m._candidate = zit->second._head;
      }
    }
  } else {
    for (BucketArray& a : _arrays) {
      // No buckets exist until setMaxGain has run.
      if (a._numBuckets == 0) continue;
      const int z = a._offset;
      GainList& zl = a.bucket(z);
      // Only marked buckets can hold entries; all but z end up empty.
      gather(
          zl,
          [&](auto&& take) {
            for (int b = a.highestNonEmptyAtOrBelow(z - 1); b >= 0;
                 b = a.highestNonEmptyAtOrBelow(b - 1))
              take(a._buckets[b]);
          },
          [&](auto&& take) {
            // No mark lies above _top.
            for (int w = (z + 1) >> 6; w <= a._top >> 6 && a._top > z; ++w) {
              std::uint64_t bits = a._marks[w];
              // Drops the marks up to z in the first word. For z = 70 the shift is 7, which
              // removes buckets 64 to 70.
              if (w == (z + 1) >> 6) bits &= ~std::uint64_t(0) << ((z + 1) & 63);
              for (; bits; bits &= bits - 1) take(a._buckets[(w << 6) + std::countr_zero(bits)]);
            }
          });
      a.clearMarksUpTo(std::max(a._top, z));
      if (!zl.empty()) {
        // Clearing the marks also removed z's own. It is set directly, because bucket() would null
        // the head of an unmarked bucket and lose the gathered list.
        a._marks[unsigned(z) >> 6] |= std::uint64_t(1) << (z & 63);
        a._top = a._cur = z;
        a._candidate = zl._head;
      }
    }
  }
}

// Follows each list and compares every _prev with the address of the link just followed. In the
// dense form only marked buckets are read, as the other heads may hold no valid pointer.
bool DestCentricGainContainerT::isConsistent() const {
  bool ok = true;
  auto checkList = [&](const GainList& l, bool& destOk) {
    GainListEntry* const* slot = &l._head;
    for (GainListEntry* e = l._head; e; e = e->_next) {
      if (e->_prev != slot) {
        std::cout << "gain list mismatch" << std::endl;
        destOk = false;
      }
      slot = &e->_next;
    }
  };
  for (unsigned d = 0; d < _numPartitions; ++d) {
    bool destOk = true;
    if (_sparse) {
      for (const auto& [idx, l] : _maps[d]._map) checkList(l, destOk);
    } else {
      const BucketArray& a = _arrays[d];
      for (std::size_t b = 0; b < a._numBuckets; ++b)
        if (a.marked(int(b))) checkList(a._buckets[b], destOk);
    }
    if (!destOk) {
      std::cout << "BucketArray " << d << " is not consistent" << std::endl;
      ok = false;
    }
  }
  return ok;
}

std::ostream& operator<<(std::ostream& os, const DestCentricGainContainerT& gc) {
  if (gc._maxGain == -1)
    std::cout << "setMaxGain has not been called. "
              << "Can't print DestCentricGainContainerT";
  os << "  MaxGain:  " << gc._maxGain << std::endl;
  auto printList = [&](int idx, const GainList& l) {
    if (l.empty()) return;
    // Turns the index back into a gain. In the two end buckets an entry's own gain can lie beyond
    // this label.
    os << std::setw(4) << idx - gc._maxGain << ") ";
    for (const GainListEntry* e = l._head; e; e = e->_next)
      os << "[#:" << gc.moduleOf(e) << " g:" << e->_gain << " + " << e->_savedGain << "]";
    os << std::endl;
  };
  for (unsigned d = 0; d < gc._numPartitions; ++d) {
    os << "Moves To Partition " << d << std::endl;
    if (gc._sparse) {
      const auto& m = gc._maps[d]._map;
      for (auto it = m.rbegin(); it != m.rend(); ++it)
        printList(static_cast<int>(it->first), it->second);
    } else {
      const BucketArray& a = gc._arrays[d];
      for (std::size_t i = a._numBuckets; i-- > 0;)
        if (a.marked(int(i))) printList(static_cast<int>(i), a._buckets[i]);
    }
  }
  return os;
}
