// Large flat arrays of the hypergraph (incidence pools, name tables, node
// and net storage), placed on huge pages where the system offers them: a
// netlist of millions of pins then costs a few hundred page faults instead
// of a hundred thousand.
#ifndef HGRAPH_HGBIGALLOC_H
#define HGRAPH_HGBIGALLOC_H

#include <cstddef>
#include <cstdlib>
#include <memory>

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

#endif
