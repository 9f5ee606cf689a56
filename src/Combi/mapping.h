// Injective index maps from a source set into a destination set.
#ifndef COMBI_MAPPING_H
#define COMBI_MAPPING_H

#include <climits>
#include <iosfwd>
#include <vector>

#include "ZovCommon/zovassert.h"

// map[i] is the destination index of source element i, or UINT_MAX while
// unassigned. A complete mapping has every entry below the destination size
// and no two entries equal.
class Mapping {
 public:
  // Fixed underlying types: any value can be passed and is then refused.
  enum Example : unsigned { _Identity = 0, _Reverse = 1, _Random = 2, _RandomOrdered = 3 };
  enum UnaryOp : unsigned { _Complement = 0 };
  enum BinaryOp : unsigned { _Composition = 0, _Union = 1, _Intersection = 2, _Difference = 3 };

  Mapping() : _destSize(0) {}
  // n unassigned source elements into m destination elements.
  Mapping(unsigned n, unsigned m);
  // The first n entries of v become the map.
  Mapping(unsigned n, unsigned m, const std::vector<unsigned>& v);
  // An example mapping; n must not exceed m.
  Mapping(unsigned n, unsigned m, Example ex);
  // Complement: the destination elements that `src` does not hit, ascending.
  Mapping(UnaryOp op, const Mapping& src);
  // Composition (second applied first, then first) or a set operation on the
  // destination elements hit by the two mappings.
  Mapping(const Mapping& first, BinaryOp op, const Mapping& second);

  unsigned getSourceSize() const { return static_cast<unsigned>(_map.size()); }
  unsigned getDestSize() const { return _destSize; }

  // The range checks are live in units built with checking. The template
  // argument keeps the checked and unchecked copies apart at link time.
  template <bool Checked = ZOV_CHECKED_UNIT>
  unsigned operator[](unsigned i) const {
    zovassert(i < _map.size(), " Mapping argument out of range");
    zovassert(_map[i] < _destSize, " Mapping image out of range");
    return _map[i];
  }
  template <bool Checked = ZOV_CHECKED_UNIT>
  unsigned& operator[](unsigned i) {
    zovassert(i < _map.size(), " Mapping argument out of range");
    return _map[i];
  }

  // All entries, unassigned ones as UINT_MAX.
  const std::vector<unsigned>& entries() const { return _map; }

  // Appends getDestSize() entries of UINT_MAX to `inv` (emptied first), then
  // sets inv[map[i]] = i; unassigned entries are skipped. Returns `inv`.
  std::vector<unsigned>& getPartialInverse(std::vector<unsigned>& inv) const;

 protected:
  unsigned _destSize;
  std::vector<unsigned> _map;
};

std::ostream& operator<<(std::ostream& os, const Mapping& m);

#endif
