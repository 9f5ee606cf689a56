// A stable merge sort for comparators that need not be consistent (relation
// matrices with conflicts): it only ever compares and moves entries inside
// the range, so it stays in range whatever the comparator answers, and equal
// entries keep their order. The buffer is reused, so a warm call allocates
// nothing.
#ifndef FLOORPLANNER_FPSORT_H
#define FLOORPLANNER_FPSORT_H

#include <cstddef>
#include <vector>

namespace dovrelfp {

template <class T, class Less>
void fpStableSort(std::vector<T>& v, std::vector<T>& buf, Less less) {
  const std::size_t n = v.size();
  if (n < 2) return;
  buf.resize(n);
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = lo + width < n ? lo + width : n;
      const std::size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
      std::size_t a = lo, b = mid, k = lo;
      while (a < mid && b < hi) buf[k++] = less(v[b], v[a]) ? v[b++] : v[a++];
      while (a < mid) buf[k++] = v[a++];
      while (b < hi) buf[k++] = v[b++];
    }
    v.swap(buf);
  }
}

}  // namespace dovrelfp

#endif
