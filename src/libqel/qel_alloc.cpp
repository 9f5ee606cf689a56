/*
 * Maps memory in large regions and serves it either as single pages or as whole blocks. Each
 * mapping is recorded in a heap-allocated Block on the m_FirstPermFree list, which is what
 * Uninitialize walks to unmap it. Free pages form a second list, linked through their own first
 * word from m_FirstFree; Alloc refills it when empty, while PermanentAlloc bypasses it. Initialize
 * must come first, or both throw.
 */
#include "libqel/qel_alloc.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

#include "libqel/qel_exception.h"
#include "libqel/qel_objectalloc.h"

QMutex qelPageAlloc::m_Mutex;
uint64_t qelPageAlloc::m_TotalPages = 0;
uint64_t qelPageAlloc::m_PagesToAllocAtOnce = 0;
uint64_t qelPageAlloc::m_PageSize = 0;
// Head of the list of all live mappings, newest first, including those cut into single pages.
qelPageAlloc::Block* qelPageAlloc::m_FirstPermFree = nullptr;
bool qelPageAlloc::m_Initialized = false;
void* qelPageAlloc::m_FirstFree = nullptr;

namespace {

void requireInitialized() {
  // Without a page size every size below would divide by zero.
  if (!qelPageAlloc::m_Initialized) qelThrow("qelPageAlloc not initialised!", "qel_alloc", 138);
}

}  // namespace

void qelPageAlloc::Initialize() {
  if (m_Initialized) qelThrow("qelPageAlloc already initialised!", "qel_alloc", 111);
  long sys = sysconf(_SC_PAGESIZE);
  if (sys <= 0) sys = 4096;
  // A batch is 64 KiB: 16 pages of 4096 bytes. Pages of 16384 bytes would give 4, which is raised
  // to 8 below.
  m_PagesToAllocAtOnce = 65536 / static_cast<uint64_t>(sys);
  if (sys < 4096) {
    m_PageSize = 4096;
  } else {
    m_PageSize = static_cast<uint64_t>(sys);
    if (m_PagesToAllocAtOnce < 8) m_PagesToAllocAtOnce = 8;
  }
  m_Initialized = true;
}

void qelPageAlloc::Uninitialize() {
  if (!m_Initialized) qelThrow("qelPageAlloc not initialised!", "qel_alloc", 138);
  while (m_FirstPermFree != nullptr) {
    Block* b = m_FirstPermFree;
    const int rc = munmap(b->start, b->length);
    if (rc != 0) {
      // The host process is not ours to end: report and leave the lists as
      // they are from this block on.
      char msg[128];
      std::snprintf(msg, sizeof msg, "Error in munmap: size = %ld addr=%lx\n",
                    static_cast<long>(b->length), reinterpret_cast<unsigned long>(b->start));
      qelThrow(msg, "qel_alloc", 153);
    }
    // Unlinked only after munmap succeeded, so a throw above leaves the block on the list.
    m_FirstPermFree = b->next;
    delete b;
  }
  m_FirstFree = nullptr;
  qelOAGeneration.fetch_add(1);
  m_Initialized = false;
}

uint64_t qelPageAlloc::GetFreePages() {
  uint64_t n = 0;
  for (void* p = m_FirstFree; p != nullptr; p = *static_cast<void**>(p)) ++n;
  return n;
}

void* qelPageAlloc::AllocRawPages(uint64_t n) {
  void* p =
      mmap(nullptr, n * m_PageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED || p == nullptr)
    qelThrow("Out of memory: can't allocate pages", "qel_alloc", 296);
  Block* b = new Block{m_FirstPermFree, p, n * m_PageSize};
  m_FirstPermFree = b;
  m_TotalPages += n;
  return p;
}

// Replaces m_FirstFree outright, so it must run only when the list is empty. With 4096-byte pages,
// 16 MiB / 65536 gives 256 batches of 16, so 4096 pages are linked in address order.
void qelPageAlloc::PopulateFreeList() {
  const uint64_t batchBytes = m_PageSize * m_PagesToAllocAtOnce;
  uint64_t batches = (16ull << 20) / batchBytes;
  if (batches < 1) batches = 1;
  const uint64_t n = m_PagesToAllocAtOnce * batches;
  char* base = static_cast<char*>(AllocRawPages(n));
  for (uint64_t i = 0; i + 1 < n; ++i)
    *reinterpret_cast<void**>(base + i * m_PageSize) = base + (i + 1) * m_PageSize;
  *reinterpret_cast<void**>(base + (n - 1) * m_PageSize) = nullptr;
  m_FirstFree = base;
}

void* qelPageAlloc::Alloc() {
  QMutexLocker lock(&m_Mutex);
  requireInitialized();
  if (m_FirstFree == nullptr) PopulateFreeList();
  void* p = m_FirstFree;
  // The page is not cleared: its first word still holds this link, and a reused page keeps its old
  // contents.
  m_FirstFree = *static_cast<void**>(p);
  return p;
}

void qelPageAlloc::Dealloc(void* page) {
  QMutexLocker lock(&m_Mutex);
  if (page == nullptr) return;
  *static_cast<void**>(page) = m_FirstFree;
  m_FirstFree = page;
}

// With a granule of 65536, 2000 objects of 48 bytes need 96000 bytes and get 131072. Before
// Initialize the granule is 0 and the plain product is returned.
uint64_t qelPageAlloc::ComputeEfficientSize(uint64_t size, uint64_t count) {
  const uint64_t bytes = size * count;
  const uint64_t granule = GetPermanentAllocMinimum();
  if (granule == 0) return bytes;
  return (bytes + granule - 1) / granule * granule;
}

void qelPageAlloc::PermanentAlloc(uint64_t size, uint64_t count, uint64_t& outCount,
                                  void*& outBlock) {
  QMutexLocker lock(&m_Mutex);
  requireInitialized();
  const uint64_t bytes = ComputeEfficientSize(size, count);
  void* block = AllocRawPages(bytes / m_PageSize);
  outBlock = block;
  // Counts the objects that fit after rounding, at least those asked for: 131072 / 48 = 2730 for a
  // request of 2000. size must not be zero.
  outCount = bytes / size;
}
