// Process-wide source of memory pages: anonymous mappings made in batches, single
// pages from a free list, and permanent blocks for object pools. Nothing is
// returned to the system before Uninitialize, which unmaps everything at once.
#pragma once

#include <QMutex>
#include <cstdint>

#include "libqel/qel_api.h"

class QEL_API qelPageAlloc {
 public:
  struct Block {
    Block* next;
    void* start;
    uint64_t length;
  };

  qelPageAlloc() = delete;

  static void Initialize();
  static void Uninitialize();
  static uint64_t GetPageSize() { return m_PageSize; }
  static uint64_t GetTotalPages() { return m_TotalPages; }
  // Walks the free list; no lock.
  static uint64_t GetFreePages();
  static void* Alloc();
  static void Dealloc(void* page);
  // With m_Mutex held.
  static void* AllocRawPages(uint64_t n);
  static void PopulateFreeList();
  static uint64_t GetPermanentAllocMinimum() { return m_PageSize * m_PagesToAllocAtOnce; }
  // size * count rounded up to a multiple of GetPermanentAllocMinimum().
  static uint64_t ComputeEfficientSize(uint64_t size, uint64_t count);
  static void PermanentAlloc(uint64_t size, uint64_t count, uint64_t& outCount, void*& outBlock);

  static QMutex m_Mutex;
  static uint64_t m_TotalPages;
  static uint64_t m_PagesToAllocAtOnce;
  static uint64_t m_PageSize;
  static Block* m_FirstPermFree;
  static bool m_Initialized;
  static void* m_FirstFree;
};
