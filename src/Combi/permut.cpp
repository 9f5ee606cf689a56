/*
 * Builds ranking permutations from keys, inverts permutations and moves bit vectors through them.
 * Results are assembled in a separate vector and swapped in, so inputs stay readable until the
 * end. The two bit vector functions undo each other when given the same permutation.
 */
#include "Combi/permut.h"

#include <algorithm>
#include <ostream>
#include <utility>

Permutation::Permutation(const std::vector<double>& keys, double tolerance)
    : Mapping(static_cast<unsigned>(keys.size()), static_cast<unsigned>(keys.size())) {
  const unsigned n = getSize();
  std::vector<std::pair<double, unsigned>> pairs(n);
  for (unsigned i = 0; i < n; ++i) pairs[i] = {keys[i], i};
  // Pairs start in index order and the sort is stable, so keys within the
  // tolerance keep their index order. A merge sort stays within bounds even
  // when near-equal chains (or NaN keys) make the order intransitive.
  std::stable_sort(
      pairs.begin(), pairs.end(),
      [tolerance](const std::pair<double, unsigned>& a, const std::pair<double, unsigned>& b) {
        // a precedes b only when b is larger by more than the tolerance.
        return b.first - a.first > tolerance;
      });
  // Turns the sorted order into ranks: keys {3, 1, 1.05} with tolerance 0.1 sort as indices 1, 2,
  // 0 and give {2, 0, 1}.
  for (unsigned k = 0; k < n; ++k) _map[pairs[k].second] = k;
}

Permutation& Permutation::getInverse(Permutation& inv) const {
  const unsigned n = getSize();
  std::vector<unsigned> out(n, UINT_MAX);
  for (unsigned i = 0; i < n; ++i) {
    // Guards the write below, and also stops on unassigned entries. Repeated entries pass and
    // leave a UINT_MAX in the inverse.
    zovfatal(_map[i] < n, " Can't invert permutation: entry " << i << " out of range");
    out[_map[i]] = i;
  }
  inv._destSize = n;
  inv._map.swap(out);  // `inv` may be this permutation
  return inv;
}

std::ostream& operator<<(std::ostream& os, const Permutation& p) {
  os << " Permutation size : " << p.getSize() << "\n";
  const std::vector<unsigned>& map = p.entries();
  for (unsigned i = 0; i < map.size(); ++i) os << i << " : " << map[i] << "\n";
  return os;
}

void reorderBitVector(std::vector<bool>& v, const Permutation& p) {
  const unsigned n = static_cast<unsigned>(v.size());
  zovfatal(n <= p.getSize(), "Size mismatch during reordering");
  std::vector<bool> out(n, false);
  for (unsigned i = 0; i < n; ++i) {
    const unsigned to = p.entries()[i];
    // v may be shorter than p, but then the first n entries must stay below n: length 2 works with
    // {1, 0, 2} and stops with {2, 0, 1}.
    zovfatal(to < n, "Permutation entry out of range during reordering");
    out[to] = v[i];
  }
  v.swap(out);
}

void reorderBitVectorBack(std::vector<bool>& v, const Permutation& p) {
  const unsigned n = static_cast<unsigned>(v.size());
  zovfatal(n <= p.getSize(), "Size mismatch during reordering");
  std::vector<bool> out(n, false);
  for (unsigned i = 0; i < n; ++i) {
    // Reads where reorderBitVector writes: with {2, 0, 1}, bits 1, 0, 0 became 0, 0, 1, and
    // position 0 now fetches the 1 back from position 2.
    const unsigned from = p.entries()[i];
    zovfatal(from < n, "Permutation entry out of range during reordering");
    out[i] = v[from];
  }
  v.swap(out);
}
