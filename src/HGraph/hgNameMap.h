// Hash map from a name to an index, for the node and net names of a netlist.
//
// Open addressing over one flat slot array; the key texts live in one arena, so
// a map of a million names costs a few allocations, not a million.
#ifndef HGRAPH_HGNAMEMAP_H
#define HGRAPH_HGNAMEMAP_H

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "HGraph/hgBigAlloc.h"

class HGNameMap {
 public:
  static constexpr unsigned npos = UINT_MAX;

  HGNameMap() = default;

  // Room for n names without rehashing.
  void reserve(std::size_t n);
  // Maps `name` to `index`; a name entered again takes the later index.
  void assign(std::string_view name, unsigned index) { assign(name, index, hash(name)); }
  // The same with the name's hash() computed already.
  void assign(std::string_view name, unsigned index, std::uint64_t h);
  // The index of `name`, or npos.
  unsigned find(std::string_view name) const;
  // The same with the name's hash() computed already.
  unsigned find(std::string_view name, std::uint64_t h) const {
    if (_size == 0) return npos;
    const Slot& s = _slots[slotOf(name, h)];
    return s.len == kEmpty ? npos : s.value;
  }
  // Starts loading the slot where a name of hash h is looked for, so that a
  // later find() of it does not wait for memory.
  void prefetch(std::uint64_t h) const {
    if (_cap) __builtin_prefetch(&_slots[(h >> 32) & (_cap - 1)]);
  }
  bool contains(std::string_view name) const { return find(name) != npos; }

  std::size_t size() const { return _size; }
  bool empty() const { return _size == 0; }
  // Empties the map and releases its memory.
  void clear();

  // Calls fn(name, index) for every entry, in no particular order.
  template <class Fn>
  void forEach(Fn&& fn) const {
    for (std::size_t i = 0; i < _cap; ++i)
      if (_slots[i].len != kEmpty) fn(keyOf(_slots[i]), _slots[i].value);
  }

  static std::uint64_t hash(std::string_view s) {
    // 8 bytes at a time, multiply-xorshift mixing.
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = 0x243F6A8885A308D3ull ^ (s.size() * k);
    const char* p = s.data();
    std::size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      h = (h ^ w) * k;
      h ^= h >> 29;
    }
    if (n) {
      h = (h ^ tailWord(p, n)) * k;
      h ^= h >> 29;
    }
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h;
  }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  // Keys of up to kInline bytes live in the slot itself (zero-padded), so a
  // lookup of a short name touches one cache line.
  static constexpr std::size_t kInline = 16;
  struct Slot {
    std::uint32_t tag;    // low bits of the hash
    std::uint32_t value;  // the index
    std::uint32_t len;    // key length; kEmpty for a free slot
    std::uint32_t off;    // key start in _arena (long keys)
    char key[kInline];    // short keys
  };

  // n (1 to 7) bytes as memcpy puts them into a zeroed word, without a call
  // for the odd length.
  static std::uint64_t tailWord(const char* p, std::size_t n) {
    std::uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
      unsigned shift = 0;
      if (n & 4) {
        std::uint32_t x;
        std::memcpy(&x, p, 4);
        w = x;
        p += 4;
        shift = 32;
      }
      if (n & 2) {
        std::uint16_t x;
        std::memcpy(&x, p, 2);
        w |= std::uint64_t(x) << shift;
        p += 2;
        shift += 16;
      }
      if (n & 1) w |= std::uint64_t(static_cast<unsigned char>(*p)) << shift;
    } else {
      std::memcpy(&w, p, n);
    }
    return w;
  }
  // n (0 to 8) bytes as memcpy puts them into a zeroed word.
  static std::uint64_t keyWord(const char* p, std::size_t n) {
    if (n == 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      return w;
    }
    return n ? tailWord(p, n) : 0;
  }
  std::string_view keyOf(const Slot& s) const {
    return {s.len <= kInline ? s.key : _arena.data() + s.off, s.len};
  }
  void grow(std::size_t minSlots);
  std::size_t slotOf(std::string_view name, std::uint64_t h) const;

  std::unique_ptr<Slot[], HGBigFree> _slots;  // _cap slots, at most half full
  std::size_t _cap = 0;                       // a power of two (or 0)
  std::vector<char> _arena;
  std::size_t _size = 0;
};

#endif
