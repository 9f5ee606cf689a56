/*
 * Serves small objects from free lists that are linked through the free objects themselves. Alloc
 * pops a head and, when the list is empty, has populateFreeList carve a new mmap block into
 * objects; Dealloc2 pushes them back. Pages return to the system only in the destructor, which
 * unmaps the blocks recorded in m_Blocks, so objects still in use end with the heap.
 */
#include <sys/mman.h>

#include <cstdio>

#include "libqel/qel_alloc.h"
#include "libqel/qel_exception.h"
#include "libqel/qel_heap.h"
#include "libqel/qel_internal.h"
#include "libqel/qel_objectalloc.h"

namespace {

uint64_t rounded(uint64_t size) {
  if (size > qelHeapCSO::kMaxSize)
    qelThrow("qelHeapCSO: object size above 65536", "qel_heapcso", 60);
  // For example, 13 becomes 20 & ~7 = 16.
  return (size + 7) & ~uint64_t{7};
}

}  // namespace

// One head per byte size, so a rounded size is its own index.
qelHeapCSO::qelHeapCSO() : m_FreeLists(kMaxSize + 1, nullptr), m_TotalBytes(0), m_Blocks(nullptr) {}

qelHeapCSO::~qelHeapCSO() {
  QMutexLocker lock(&m_Mutex);
  while (m_Blocks != nullptr) {
    Block* b = m_Blocks;
    // A destructor cannot throw and must not end the host: report and go on.
    if (munmap(b->start, b->length) != 0)
      std::printf("Error in munmap: size = %ld addr=%lx\n", static_cast<long>(b->length),
                  reinterpret_cast<unsigned long>(b->start));
    m_Blocks = b->next;
    delete b;
  }
  m_TotalBytes = 0;
  for (void*& head : m_FreeLists) head = nullptr;
}

void* qelHeapCSO::Alloc(uint64_t size) {
  const uint64_t s = rounded(size);
  QMutexLocker lock(&m_Mutex);
  // populateFreeList and AllocRawPages take no lock of their own; here they run under the one just
  // taken.
  if (m_FreeLists[s] == nullptr) populateFreeList(s);
  void* p = m_FreeLists[s];
  m_FreeLists[s] = qelLinkOf(p);
  return p;
}

void qelHeapCSO::Dealloc2(void* p, uint64_t size) {
  if (p == nullptr) return;
  const uint64_t s = rounded(size);
  QMutexLocker lock(&m_Mutex);
  qelSetLink(p, m_FreeLists[s]);
  m_FreeLists[s] = p;
}

void qelHeapCSO::getFreeListStats(std::vector<std::string>& lines) const {
  qelListStatLines(lines, " Heap Cache Stats:", m_FreeLists.data());
}

void* qelHeapCSO::AllocRawPages(uint64_t pages) {
  const uint64_t length = pages * qelPageAlloc::GetPageSize();
  // A zero length takes the same error path as a failed mmap.
  void* p = length == 0
                ? MAP_FAILED
                : mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED || p == nullptr)
    qelThrow("Out of memory: can't allocate pages", "qel_heapcso", 120);
  m_Blocks = new Block{p, m_Blocks, length};
  return p;
}

uint64_t qelHeapCSO::ComputeEfficientSize(uint64_t size, uint64_t count) const {
  return qelPageAlloc::ComputeEfficientSize(size, count);
}

void qelHeapCSO::PermanentAlloc(uint64_t size, uint64_t count, uint64_t& outCount,
                                void*& outBlock) {
  const uint64_t page = qelPageAlloc::GetPageSize();
  if (page == 0) qelThrow("qelPageAlloc not initialised!", "qel_heapcso", 105);
  const uint64_t bytes = ComputeEfficientSize(size, count);
  outBlock = AllocRawPages(bytes / page);
  // The remainder stays unused: 8192 bytes at size 24 give 341 objects and leave 8 bytes.
  outCount = bytes / size;
}

void qelHeapCSO::populateFreeList(uint64_t size) {
  uint64_t count = 0;
  void* block = nullptr;
  PermanentAlloc(size, 4096, count, block);
  m_TotalBytes += static_cast<double>(size * count);
  qelThreadBlock(static_cast<char*>(block), size, count);
  // This overwrites the head, so the list must be empty beforehand or its objects are lost.
  m_FreeLists[size] = block;
}
