/*
 * Splits requests by size: those above m_SmallLimit go straight to the primary heap, the rest
 * through m_Table, indexed by byte size. The first object of a small size comes from the primary
 * heap, so a size used once costs no batch; later ones come off a list refilled from the small
 * heap. A release must pass the allocation size, which selects the table entry.
 */
#include <cstring>

#include "libqel/qel_exception.h"
#include "libqel/qel_heap.h"
#include "libqel/qel_objectalloc.h"

namespace {

uint64_t atLeast8(uint64_t s) { return s < 8 ? 8 : s; }

}  // namespace

qelHeapMixed::qelHeapMixed(qelHeapIntf* primary, qelHeapIntf* small, uint64_t smallLimit,
                           uint64_t batchCount, bool keep)
    : m_Primary(primary),
      m_Small(small),
      m_Keep(keep),
      m_SmallLimit(smallLimit),
      m_BatchCount(batchCount == 0 ? 1 : batchCount),
      m_Table(nullptr),
      m_TableSize((smallLimit + 1) * sizeof(SmallObjInfo)) {
  // A throwing constructor runs no destructor, so this check comes before the table is allocated.
  if (smallLimit < 8) qelThrow("qelHeapMixed: small limit below 8", "qel_heapmixed", 30);
  m_Table = static_cast<SmallObjInfo*>(m_Primary->Alloc(m_TableSize));
  for (uint64_t i = 0; i <= m_SmallLimit; ++i) m_Table[i] = SmallObjInfo{nullptr, nullptr, false};
}

qelHeapMixed::~qelHeapMixed() {
  if (m_Keep) return;
  DeallocCachedObjects();
  m_Primary->Dealloc2(m_Table, m_TableSize);
}

void* qelHeapMixed::Alloc(uint64_t size) {
  if (size <= m_SmallLimit) return AllocSmall(size);
  return m_Primary->Alloc(size);
}

void qelHeapMixed::Dealloc2(void* p, uint64_t size) {
  if (p == nullptr) return;
  if (size <= m_SmallLimit)
    DeallocSmall(p, size);
  else
    m_Primary->Dealloc2(p, size);
}

void* qelHeapMixed::AllocSmall(uint64_t size) {
  const uint64_t n = atLeast8(size);
  SmallObjInfo* info = &m_Table[n];
  // The flag stays set after that object is released, so the primary heap serves a small size only
  // once.
  if (!info->taken) {
    void* p = m_Primary->Alloc(n);
    info->firstObj = p;
    info->taken = true;
    return p;
  }
  if (info->freeList == nullptr)
    for (uint64_t i = 0; i < m_BatchCount; ++i) FreeListInsert(info, m_Small->Alloc(n));
  void* p = info->freeList;
  info->freeList = qelLinkOf(p);
  qelSetLink(p, nullptr);
  return p;
}

void qelHeapMixed::DeallocSmall(void* p, uint64_t size) {
  const uint64_t n = atLeast8(size);
  SmallObjInfo* info = &m_Table[n];
  // The first object must not enter the list, because DeallocCachedObjects hands whole lists to
  // m_Small.
  if (p == info->firstObj) {
    info->firstObj = nullptr;
    m_Primary->Dealloc2(p, n);
    return;
  }
  FreeListInsert(info, p);
}

void qelHeapMixed::FreeListInsert(SmallObjInfo* info, void* p) {
  qelSetLink(p, info->freeList);
  info->freeList = p;
}

void qelHeapMixed::DeallocCachedObjects() {
  for (uint64_t i = 0; i <= m_SmallLimit; ++i) {
    void* p = m_Table[i].freeList;
    m_Table[i].freeList = nullptr;
    while (p != nullptr) {
      // The link is read before the release, since the receiving heap may overwrite it.
      void* next = qelLinkOf(p);
      m_Small->Dealloc2(p, i);
      p = next;
    }
  }
}

void qelHeapMixed::Minimize() {
  // Flushing first lets the small heap see the cached objects as free when it minimizes.
  DeallocCachedObjects();
  m_Primary->Minimize();
  m_Small->Minimize();
}
