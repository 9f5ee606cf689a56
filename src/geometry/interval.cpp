/*
 * Keeps sets of half-open ranges as sorted lists and does set algebra on them. canonicalize
 * establishes the sorted, disjoint form that complement and blankInterval depend on; merge
 * restores it after appending, and intersect is composed from complement and merge.
 */
#include "geometry/interval.h"

#include <algorithm>
#include <cfloat>
#include <ostream>

#include "ZovCommon/numFormat.h"

std::ostream& operator<<(std::ostream& os, const Interval& i) {
  return os << "[" << exactNum(i.lo) << "," << exactNum(i.hi) << ")";
}

std::ostream& operator<<(std::ostream& os, const IntervalSeq& s) {
  os << " " << s.size() << " interval(s)  :  ";
  for (const Interval& i : s) os << i << "  ";
  return os << "\n";
}

double IntervalSeq::getLength() const {
  double len = 0.0;
  for (const Interval& i : *this) len += i.hi - i.lo;
  return len;
}

// Sorted by lo, each run absorbs followers that start at or before its end: [3,5) [0,1) [1,2)
// [4,6) [7,7) becomes [0,2) [3,6), the empty run being dropped.
void IntervalSeq::canonicalize() {
  if (size() < 2) return;
  std::sort(begin(), end(), [](const Interval& a, const Interval& b) { return a.lo < b.lo; });
  IntervalSeq out;
  out.reserve(size());
  size_t k = 0;
  while (k < size()) {
    double a = (*this)[k].lo, h = (*this)[k].hi;
    ++k;
    while (k < size() && (*this)[k].lo <= h) {
      h = std::max(h, (*this)[k].hi);
      ++k;
    }
    if (a < h) out.emplace_back(a, h);
  }
  swap(out);
}

void IntervalSeq::complement() {
  IntervalSeq src;
  src.swap(*this);
  double a = -DBL_MAX;
  for (const Interval& i : src) {
    // Skipping a gap of no width keeps a list that starts at -DBL_MAX from gaining an empty
    // interval, so complementing twice restores a canonical list.
    if (i.lo != a) emplace_back(a, i.lo);
    a = i.hi;
  }
  if (a != DBL_MAX) emplace_back(a, DBL_MAX);
}

// Removing [2,8) from [0,4) [5,6) [7,9) trims the first to [0,2), erases the second and leaves
// [8,9).
void IntervalSeq::blankInterval(const Interval& b) {
  const double blo = b.lo, bhi = b.hi;
  size_t k = 0;
  // First interval that overlaps b.
  while (k < size()) {
    const Interval& I = (*this)[k];
    if (I.lo >= bhi) return;  // sorted: nothing further overlaps
    if (I.hi <= blo) {
      ++k;
      continue;
    }
    break;
  }
  while (k < size()) {
    Interval& I = (*this)[k];
    if (I.lo >= bhi) return;
    if (blo > I.lo) {
      if (bhi < I.hi) {  // strictly inside: split
        Interval second(bhi, I.hi);
        I.hi = blo;
        insert(begin() + static_cast<std::ptrdiff_t>(k) + 1, second);
        return;
      }
      I.hi = blo;  // trim the right part
      ++k;
      continue;
    }
    if (bhi < I.hi) {  // trim the left part
      I.lo = bhi;
      return;
    }
    // k stays put because the next interval moves into this slot.
    erase(begin() + static_cast<std::ptrdiff_t>(k));  // covered
  }
}

void IntervalSeq::merge(const IntervalSeq& other) {
  insert(end(), other.begin(), other.end());
  canonicalize();
}

// The intersection is the complement of the united complements: [0,4) and [2,6) leave only [2,4)
// uncovered. The last call restores other, provided it came in canonical.
void IntervalSeq::intersect(IntervalSeq& other) {
  complement();
  other.complement();
  merge(other);
  complement();
  other.complement();
}
