/*
 * Serves blocks from global operator new; both releases ignore any size.
 */
#include <new>

#include "libqel/qel_heap.h"

void* qelHeapCNew::Alloc(uint64_t size) { return ::operator new(size); }

void qelHeapCNew::Dealloc2(void* p, uint64_t) { Dealloc1(p); }

void qelHeapCNew::Dealloc1(void* p) { ::operator delete(p); }
