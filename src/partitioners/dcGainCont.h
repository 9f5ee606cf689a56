// Gain buckets of the FM move managers: per destination partition, buckets of
// moves ordered by gain, one entry per (module, destination), last in first
// out within a bucket. Insertion, removal and gain updates are constant-time
// list operations; the top bucket is kept lazily (raised on insertion,
// lowered only when a candidate is asked for).
//
// A bucket index is gain + maxGain, clamped to [0, 2 maxGain]: gains beyond
// +-maxGain share the end buckets. The dense form holds 2 maxGain + 1 buckets
// per destination; the sparse form (-mapBasedGC) only the indices in use.
#ifndef PARTITIONERS_DCGAINCONT_H
#define PARTITIONERS_DCGAINCONT_H

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <vector>

#include "partitioners/multiStartPart.h"

struct GainListEntry {
  GainListEntry* _next = nullptr;
  // The location that points at this entry; null while in no bucket.
  GainListEntry** _prev = nullptr;
  int _gain = 0;
  // The gain when CLIP was last set up.
  int _savedGain = 0;

  bool isInBucket() const { return _prev != nullptr; }
  // Constant-time removal from its bucket; nothing when in none.
  void unlink() {
    if (!_prev) return;
    if (_next) _next->_prev = _prev;
    *_prev = _next;
    _next = nullptr;
    _prev = nullptr;
  }
};

// Trivial, so the dense buckets can be allocated without clearing them;
// GainList{} is empty.
struct GainList {
  GainListEntry* _head;

  bool empty() const { return _head == nullptr; }
  void pushFront(GainListEntry* e) {
    e->_next = _head;
    if (_head) _head->_prev = &e->_next;
    e->_prev = &_head;
    _head = e;
  }
  // Appends another list at the tail (in its order) and empties it.
  void appendList(GainList& other);
  // Puts another list in front (in its order) and empties it.
  void prependList(GainList& other);
};

// Dense buckets of one destination. A bit per bucket marks every bucket in
// use: a bucket's head is valid only while marked, and every non-empty bucket
// is marked, so the walks over the mostly empty buckets step a word of 64 at
// a time and the buckets need no clearing when allocated. The walks unmark
// the empty buckets they pass. No bit is set above _top.
struct BucketArray {
  std::unique_ptr<GainList[]> _buckets;
  std::size_t _numBuckets = 0;
  std::vector<std::uint64_t> _marks;
  int _top = -1;
  int _cur = -1;
  GainListEntry* _candidate = nullptr;
  int _offset = 0;
  int _highest = 0;

  bool marked(int b) const { return (_marks[unsigned(b) >> 6] >> (b & 63)) & 1; }
  bool isEmpty(int b) const { return !marked(b) || _buckets[b].empty(); }
  // Bucket b, made valid (empty) when it was not in use.
  GainList& bucket(int b) {
    std::uint64_t& w = _marks[unsigned(b) >> 6];
    const std::uint64_t bit = std::uint64_t(1) << (b & 63);
    if (!(w & bit)) {
      w |= bit;
      _buckets[b]._head = nullptr;
    }
    return _buckets[b];
  }
  // The highest non-empty bucket at or below b; -1 when none.
  int highestNonEmptyAtOrBelow(int b);
  // Unmarks the buckets up to b (every bucket there must be empty).
  void clearMarksUpTo(int b);
};

// Sparse buckets of one destination.
struct BucketMap {
  using Map = std::map<unsigned, GainList>;
  Map _map;
  Map::iterator _top;
  Map::iterator _cur;
  GainListEntry* _candidate = nullptr;
  int _offset = 0;
  int _highest = 0;
};

class DestCentricGainContainerT {
 public:
  DestCentricGainContainerT(unsigned numModules, unsigned numPartitions,
                            const MultiStartPartitioner::Parameters& params);
  DestCentricGainContainerT(const DestCentricGainContainerT&) = delete;
  DestCentricGainContainerT& operator=(const DestCentricGainContainerT&) = delete;
  ~DestCentricGainContainerT() = default;

  // Largest gain magnitude told apart; larger ones share the end buckets.
  static constexpr unsigned kMaxGainBound = 1u << 20;

  // Sizes the buckets; first of all operations.
  void setMaxGain(unsigned g);
  int getMaxGain() const { return _maxGain; }
  // Takes every entry out of its bucket; gains stay.
  void reinitialize();

  // Sets the entry's gain and puts it at the head of its bucket.
  void insert(unsigned module, unsigned dest, int gain) {
    GainListEntry& e = entry(module, dest);
    e.unlink();
    e._gain = gain;
    pushEntry(&e, dest);
  }
  // Takes the entry out of its bucket (nothing when in none).
  void remove(unsigned module, unsigned dest) { entry(module, dest).unlink(); }
  // Moves the entry to the head of the bucket of gain + delta.
  void updateGain(unsigned module, unsigned dest, int delta) {
    GainListEntry& e = entry(module, dest);
    e.unlink();
    e._gain += delta;
    pushEntry(&e, dest);
  }
  // Lowers top buckets over empty ones and restarts the candidate walk.
  void resetAfterGainUpdate();
  // Moves every entry into the bucket of gain 0, highest gains first, and
  // keeps the former gain as the saved gain.
  void setupClip();

  // ---- the candidate walk
  // The best destination's candidate; null when the walk is exhausted.
  GainListEntry* getCandidate() const;
  unsigned getBestDest() const { return _bestDest; }
  // The candidate becomes its successor in the bucket; false when none.
  bool nextInBucket();
  // Skips the rest of the best destination's bucket and chooses the best
  // destination again.
  void dropBucket();

  void setPreferredDest(unsigned d) { _preferredDest = d; }
  unsigned getPreferredDest() const { return _preferredDest; }

  GainListEntry& entry(unsigned module, unsigned dest) {
    return _entries[std::size_t(module) * _numPartitions + dest];
  }
  const GainListEntry& entry(unsigned module, unsigned dest) const {
    return _entries[std::size_t(module) * _numPartitions + dest];
  }
  unsigned moduleOf(const GainListEntry* e) const {
    return static_cast<unsigned>((e - _entries.get()) / _numPartitions);
  }
  unsigned destOf(const GainListEntry* e) const {
    return static_cast<unsigned>((e - _entries.get()) % _numPartitions);
  }
  unsigned getNumModules() const { return _numModules; }
  unsigned getNumPartitions() const { return _numPartitions; }
  bool isSparse() const { return _sparse; }

  // Checks every bucket's links; prints mismatches.
  bool isConsistent() const;

 private:
  int bucketIndex(int gain, int offset, int highest) const {
    int b = gain + offset;
    return b < 0 ? 0 : (b > highest ? highest : b);
  }
  // Current index of a destination (-1 when exhausted).
  int curIndex(unsigned d) const {
    if (!_sparse) return _arrays[d]._cur;
    const BucketMap& m = _maps[d];
    return m._cur == m._map.end() ? -1 : static_cast<int>(m._cur->first);
  }
  void chooseBestDest() {
    unsigned best = _preferredDest < _numPartitions ? _preferredDest : 0;
    int bestIdx = _numPartitions ? curIndex(best) : -1;
    for (unsigned d = 0; d < _numPartitions; ++d) {
      const int idx = curIndex(d);
      if (idx > bestIdx) {
        best = d;
        bestIdx = idx;
      }
    }
    _bestDest = best;
  }
  void pushEntry(GainListEntry* e, unsigned dest) {
    if (_sparse) {
      pushEntrySparse(e, dest);
      return;
    }
    BucketArray& a = _arrays[dest];
    const int idx = bucketIndex(e->_gain, a._offset, a._highest);
    a.bucket(idx).pushFront(e);
    if (idx > a._top) a._top = idx;
  }
  void pushEntrySparse(GainListEntry* e, unsigned dest);

  std::unique_ptr<GainListEntry[]> _entries;
  unsigned _numModules;
  unsigned _numPartitions;
  std::vector<BucketArray> _arrays;
  std::vector<BucketMap> _maps;
  unsigned _bestDest = 0;
  unsigned _preferredDest = 0;
  int _maxGain = -1;
  bool _sparse;

  friend std::ostream& operator<<(std::ostream& os, const DestCentricGainContainerT& gc);
};

std::ostream& operator<<(std::ostream& os, const DestCentricGainContainerT& gc);

#endif
