// Per-thread free lists of objects of each exact size (0 to 65,536 bytes),
// refilled from permanent blocks of qelPageAlloc. Classes derive from
// qelObjectAlloc to take their objects from these lists; an object released in
// another thread joins that thread's lists. Larger objects use the global heap.
#pragma once

#include <QMutex>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "libqel/qel_api.h"

// Bumped by qelPageAlloc::Uninitialize; a thread whose lists were built under
// another value drops them before use.
QEL_API extern std::atomic<int32_t> qelOAGeneration;
QEL_API extern QMutex qelOAMutex;
QEL_API extern double qelOATotalBytesAllocated;

inline constexpr std::size_t qelOAMaxObjectSize = 65536;

// The calling thread's 65,537 list heads, valid for the current generation.
QEL_API void** qelOAThreadFreeLists();
// Replaces the calling thread's list `size` by a fresh block of objects.
QEL_API void qelOAPopulateFreeList(uint64_t size);
QEL_API double qelOAGetTotalBytesAllocated();
QEL_API void qelOAGetFreeListStats(std::vector<std::string>& lines);

// A free object's first 8 bytes link it to the next; objects below 8 bytes are
// therefore served from the 8-byte list. Links may sit at any alignment.
inline void* qelLinkOf(const void* p) {
  void* next;
  std::memcpy(&next, p, sizeof next);
  return next;
}
inline void qelSetLink(void* p, void* next) { std::memcpy(p, &next, sizeof next); }

class QEL_API qelObjectAlloc {
 public:
  static void* operator new(std::size_t size) {
    if (size > qelOAMaxObjectSize) return ::operator new(size);
    if (size < sizeof(void*)) size = sizeof(void*);
    void** lists = qelOAThreadFreeLists();
    if (lists[size] == nullptr) qelOAPopulateFreeList(size);
    void* p = lists[size];
    lists[size] = qelLinkOf(p);
    return p;
  }
  static void operator delete(void* p, std::size_t size) {
    if (p == nullptr) return;
    if (size > qelOAMaxObjectSize) {
      ::operator delete(p);
      return;
    }
    if (size < sizeof(void*)) size = sizeof(void*);
    void** lists = qelOAThreadFreeLists();
    qelSetLink(p, lists[size]);
    lists[size] = p;
  }
};
