// Reorderings of n indices: sorting permutations, inverses, vector reordering.
#ifndef COMBI_PERMUT_H
#define COMBI_PERMUT_H

#include <iosfwd>
#include <utility>
#include <vector>

#include "Combi/mapping.h"
#include "ZovCommon/zovassert.h"

// A Mapping of n elements onto n positions: perm[i] is the new position of
// element i.
class Permutation : public Mapping {
 public:
  Permutation() = default;
  // n unassigned entries, set by the caller.
  explicit Permutation(unsigned n) : Mapping(n, n) {}
  Permutation(unsigned n, const std::vector<unsigned>& v) : Mapping(n, n, v) {}
  Permutation(unsigned n, Example ex) : Mapping(n, n, ex) {}
  // The stable ranking of the keys in ascending order: perm[i] is the rank of
  // key i; keys within `tolerance` of each other keep their index order.
  Permutation(const std::vector<double>& keys, double tolerance);

  unsigned getSize() const { return _destSize; }

  // Makes `inv` the inverse (inv[perm[i]] = i) and returns it.
  Permutation& getInverse(Permutation& inv) const;
};

std::ostream& operator<<(std::ostream& os, const Permutation& p);

// New v: position p[i] holds old v[i], for every i below v's length.
void reorderBitVector(std::vector<bool>& v, const Permutation& p);
// New v: position i holds old v[p[i]].
void reorderBitVectorBack(std::vector<bool>& v, const Permutation& p);

// New vector: position p[i] holds old element i. The length must equal the
// permutation's size.
// (The second template argument separates checked and unchecked copies.)
template <class T, bool Checked = ZOV_CHECKED_UNIT>
void reorderVector(std::vector<T>& v, const Permutation& p) {
  zovassert(v.size() == p.getSize(), "Size mismatch during reordering");
  // Also refused where assertions are compiled out: a mismatch would write
  // outside the vector.
  zovfatal(v.size() == p.getSize(), "Size mismatch during reordering");
  const unsigned n = p.getSize();
  for (unsigned i = 0; i < n; ++i)
    zovfatal(p[i] < n, "Permutation entry out of range during reordering");
  std::vector<T> out(v.size());
  for (unsigned i = 0; i < n; ++i) out[p[i]] = std::move(v[i]);
  v.swap(out);
}

#endif
