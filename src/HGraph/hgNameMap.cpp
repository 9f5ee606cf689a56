/*
 * Finds, inserts and rehashes names in an open-addressed table with linear probing. Lookup and
 * insertion share slotOf, which returns the slot holding the name or the free slot ending its
 * probe run. That loop needs a free slot to stop, so assign grows the table before probing and
 * find returns early on an empty map.
 */
#include "HGraph/hgNameMap.h"

#include <cstring>

#include "ZovCommon/zovassert.h"

std::size_t HGNameMap::slotOf(std::string_view name, std::uint64_t h) const {
  const std::size_t mask = _cap - 1;
  const std::uint32_t tag = static_cast<std::uint32_t>(h);
  // The start comes from the high hash half and the tag from the low half, so names sharing a
  // start slot can still differ by tag. prefetch and grow must use the same start.
  std::size_t i = (h >> 32) & mask;
  if (name.size() <= kInline) {
    // The zero-padded key as two words.
    static_assert(kInline == 16);
    const std::size_t n = name.size();
    const std::uint64_t w0 = keyWord(name.data(), n < 8 ? n : 8);
    const std::uint64_t w1 = n > 8 ? keyWord(name.data() + 8, n - 8) : 0;
    for (;;) {
      const Slot& s = _slots[i];
      if (s.len == kEmpty) return i;
      if (s.tag == tag && s.len == n) {
        std::uint64_t k0, k1;
        std::memcpy(&k0, s.key, 8);
        std::memcpy(&k1, s.key + 8, 8);
        if (k0 == w0 && k1 == w1) return i;
      }
      i = (i + 1) & mask;
    }
  }
  for (;;) {
    const Slot& s = _slots[i];
    if (s.len == kEmpty) return i;
    if (s.tag == tag && s.len == name.size() &&
        std::memcmp(_arena.data() + s.off, name.data(), name.size()) == 0)
      return i;
    i = (i + 1) & mask;
  }
}

void HGNameMap::reserve(std::size_t n) {
  if (2 * n > _cap) grow(2 * n);
}

void HGNameMap::grow(std::size_t minSlots) {
  std::size_t cap = 16;
  while (cap < minSlots) cap *= 2;
  std::unique_ptr<Slot[], HGBigFree> old = hgBigArray<Slot>(cap);
  for (std::size_t i = 0; i < cap; ++i) old[i].len = kEmpty;
  old.swap(_slots);
  const std::size_t oldCap = _cap;
  _cap = cap;
  const std::size_t mask = cap - 1;
  for (std::size_t k = 0; k < oldCap; ++k) {
    const Slot& s = old[k];
    if (s.len == kEmpty) continue;
    // The full hash is recomputed because a slot keeps only its low half. Stored names are
    // distinct, so the first free slot will do.
    std::size_t i = (hash(keyOf(s)) >> 32) & mask;
    while (_slots[i].len != kEmpty) i = (i + 1) & mask;
    _slots[i] = s;
  }
}

void HGNameMap::assign(std::string_view name, unsigned index, std::uint64_t h) {
  // Must precede slotOf, since growing moves the slots. With 16 slots, the ninth name asks for 18
  // and gets 32.
  if (2 * (_size + 1) > _cap) grow(2 * (_size + 1));
  Slot& s = _slots[slotOf(name, h)];
  if (s.len != kEmpty) {
    s.value = index;
    return;
  }
  zovfatal(name.size() < kEmpty, "name longer than 4 GB");
  s.tag = static_cast<std::uint32_t>(h);
  s.value = index;
  s.len = static_cast<std::uint32_t>(name.size());
  if (name.size() <= kInline) {
    // slotOf compares all 16 bytes, so the unused ones must be zero.
    std::memset(s.key, 0, kInline);
    std::memcpy(s.key, name.data(), name.size());
  } else {
    zovfatal(_arena.size() + name.size() < kEmpty, "name table larger than 4 GB");
    // An offset stays valid when the arena reallocates.
    s.off = static_cast<std::uint32_t>(_arena.size());
    _arena.insert(_arena.end(), name.begin(), name.end());
  }
  ++_size;
}

unsigned HGNameMap::find(std::string_view name) const {
  if (_size == 0) return npos;
  const Slot& s = _slots[slotOf(name, hash(name))];
  return s.len == kEmpty ? npos : s.value;
}

void HGNameMap::clear() {
  _slots.reset();
  _cap = 0;
  std::vector<char>().swap(_arena);
  _size = 0;
}
