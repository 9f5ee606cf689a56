// Large flat arrays of the hypergraph (incidence pools, name tables, node
// and net storage), placed on huge pages where the system offers them: a
// netlist of millions of pins then costs a few hundred page faults instead
// of a hundred thousand.
#ifndef HGRAPH_HGBIGALLOC_H
#define HGRAPH_HGBIGALLOC_H

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

// Uninitialised memory for `bytes` (at least one byte); free with std::free.
void* hgBigAlloc(std::size_t bytes);

struct HGBigFree {
  void operator()(void* p) const { std::free(p); }
};

// An uninitialised array of n trivially destructible T.
template <class T>
std::unique_ptr<T[], HGBigFree> hgBigArray(std::size_t n) {
  return std::unique_ptr<T[], HGBigFree>(static_cast<T*>(hgBigAlloc(n * sizeof(T))));
}

// Asks for huge pages under the whole 2 MiB pages inside [begin, end). A
// hint only.
void hgAdviseHuge(const void* begin, const void* end);

// Room for n elements in v, whose new pages are asked to be huge; v holds
// what it held before.
template <class T>
void hgReserveHuge(std::vector<T>& v, std::size_t n) {
  if (v.capacity() >= n) return;
  v.reserve(n);
  hgAdviseHuge(v.data() + v.size(), v.data() + v.capacity());
}

#endif
