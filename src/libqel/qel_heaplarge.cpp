/*
 * Serves page-aligned blocks from valloc, which free can release; a failed allocation throws a
 * qelException.
 */
#include <malloc.h>

#include <cstdlib>

#include "libqel/qel_exception.h"
#include "libqel/qel_heap.h"

void* qelHeapLarge::Alloc(uint64_t size) {
  void* p = valloc(size);
  if (p == nullptr) qelThrow("Out of memory: can't allocate pages", "qel_heaplarge", 48);
  return p;
}

void qelHeapLarge::Dealloc2(void* p, uint64_t) { std::free(p); }
