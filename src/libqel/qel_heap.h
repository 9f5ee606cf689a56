// Interchangeable heaps behind one interface: the global operators, page-aligned
// blocks, a cache of small objects in pages of its own, and a mixed heap that
// serves small sizes from a per-size cache and the rest from another heap.
#pragma once

#include <QMutex>
#include <cstdint>
#include <string>
#include <vector>

#include "libqel/qel_api.h"

class QEL_API qelHeapIntf {
 public:
  virtual ~qelHeapIntf();
  virtual void* Alloc(uint64_t size) = 0;
  virtual void Dealloc2(void* p, uint64_t size) = 0;
  virtual void Minimize();
};

class QEL_API qelHeapCIntf : public qelHeapIntf {
 public:
  // Release without a size.
  virtual void Dealloc1(void* p) = 0;
};

class QEL_API qelHeapCNew : public qelHeapCIntf {
 public:
  void* Alloc(uint64_t size) override;
  void Dealloc2(void* p, uint64_t size) override;
  void Dealloc1(void* p) override;
};

class QEL_API qelHeapNew : public qelHeapIntf {
 public:
  void* Alloc(uint64_t size) override;
  void Dealloc2(void* p, uint64_t size) override;
};

// Page-aligned blocks.
class QEL_API qelHeapLarge : public qelHeapIntf {
 public:
  void* Alloc(uint64_t size) override;
  void Dealloc2(void* p, uint64_t size) override;
};

// Cached small objects: one free list per size rounded up to a multiple of 8,
// up to 65,536 bytes; larger sizes throw. Guarded by its own mutex. Needs an
// initialised qelPageAlloc.
class QEL_API qelHeapCSO : public qelHeapIntf {
 public:
  static constexpr uint64_t kMaxSize = 65536;

  qelHeapCSO();
  ~qelHeapCSO() override;
  qelHeapCSO(const qelHeapCSO&) = delete;
  qelHeapCSO& operator=(const qelHeapCSO&) = delete;

  void* Alloc(uint64_t size) override;
  void Dealloc2(void* p, uint64_t size) override;
  double getTotalBytesAllocated() const { return m_TotalBytes; }
  // Reads the lists without the lock.
  void getFreeListStats(std::vector<std::string>& lines) const;

  void* AllocRawPages(uint64_t pages);
  uint64_t ComputeEfficientSize(uint64_t size, uint64_t count) const;
  void PermanentAlloc(uint64_t size, uint64_t count, uint64_t& outCount, void*& outBlock);
  void populateFreeList(uint64_t size);

 private:
  struct Block {
    void* start;
    Block* next;
    uint64_t length;
  };
  std::vector<void*> m_FreeLists;
  double m_TotalBytes;
  Block* m_Blocks;
  QMutex m_Mutex;
};

// Small sizes (up to the small limit, raised to at least 8 bytes per object)
// from per-size cached lists, refilled in batches from the small-object heap;
// the first object of each size and every larger size from the primary heap.
// Not thread-safe on the small path. Both heaps must outlive it.
class QEL_API qelHeapMixed : public qelHeapIntf {
 public:
  struct SmallObjInfo {
    void* freeList;
    void* firstObj;
    bool taken;
  };

  // A small limit below 8 throws: small objects are at least 8 bytes.
  qelHeapMixed(qelHeapIntf* primary, qelHeapIntf* small, uint64_t smallLimit, uint64_t batchCount,
               bool keep);
  ~qelHeapMixed() override;
  qelHeapMixed(const qelHeapMixed&) = delete;
  qelHeapMixed& operator=(const qelHeapMixed&) = delete;

  void* Alloc(uint64_t size) override;
  void Dealloc2(void* p, uint64_t size) override;
  void Minimize() override;
  void DeallocCachedObjects();

  void* AllocSmall(uint64_t size);
  void DeallocSmall(void* p, uint64_t size);
  void FreeListInsert(SmallObjInfo* info, void* p);

 private:
  qelHeapIntf* m_Primary;
  qelHeapIntf* m_Small;
  bool m_Keep;
  uint64_t m_SmallLimit;
  uint64_t m_BatchCount;
  SmallObjInfo* m_Table;
  uint64_t m_TableSize;
};
