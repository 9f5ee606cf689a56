/*
 * Serves blocks from global operator new and gives Minimize its empty default.
 */
#include <new>

#include "libqel/qel_heap.h"

qelHeapIntf::~qelHeapIntf() = default;

void qelHeapIntf::Minimize() {}

void* qelHeapNew::Alloc(uint64_t size) { return ::operator new(size); }

void qelHeapNew::Dealloc2(void* p, uint64_t) { ::operator delete(p); }
