// A set of small integers that empties in time proportional to its members.
#ifndef COMBI_BITBOARD_H
#define COMBI_BITBOARD_H

#include <cstdint>
#include <vector>

// Marks indices 0 .. size-1 and remembers which ones it marked, so clearing
// touches only those. Indices are not checked: callers keep them below the size.
class BitBoard {
 public:
  explicit BitBoard(unsigned n = 0) : _bits(n, 0) {}

  void setBit(unsigned i) {
    if (!_bits[i]) {
      _bits[i] = 1;
      _setList.push_back(i);
    }
  }
  bool isBitSet(unsigned i) const { return _bits[i] != 0; }
  bool operator[](unsigned i) const { return _bits[i] != 0; }

  // The indices set since the last clearing, in the order they were set.
  const std::vector<unsigned>& getIndicesOfSetBits() const { return _setList; }
  unsigned getSize() const { return static_cast<unsigned>(_bits.size()); }

  // Clears the set bits only; the size stays.
  void clear() {
    for (unsigned i : _setList) _bits[i] = 0;
    _setList.clear();
  }
  // Grows to n clear bits when n exceeds the size, else clears (size stays).
  void reset(unsigned n);

 private:
  std::vector<unsigned> _setList;
  // One byte per index: cheaper to test and set than packed bits.
  std::vector<std::uint8_t> _bits;
};

#endif
