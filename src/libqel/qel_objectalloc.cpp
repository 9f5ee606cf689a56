#include "libqel/qel_objectalloc.h"

#include <cstdio>
#include <typeinfo>

#include "libqel/qel_alloc.h"
#include "libqel/qel_internal.h"

std::atomic<int32_t> qelOAGeneration{0};
// Classes of other libraries derive from qelObjectAlloc: its type information
// is emitted and exported here.
QEL_API extern const std::type_info& qelObjectAllocType;
const std::type_info& qelObjectAllocType = typeid(qelObjectAlloc);
QMutex qelOAMutex;
double qelOATotalBytesAllocated = 0;

namespace {

constexpr std::size_t kLists = qelOAMaxObjectSize + 1;

// The calling thread's table. Plain data with the initial-exec model, so the
// fast path reads it without a call; the owner below, touched only when the
// table is made, releases it when the thread ends (objects still on its lists
// stay in their blocks).
struct ThreadLists {
  void** table;
  int32_t generation;
};

__attribute__((tls_model("initial-exec"))) thread_local ThreadLists tls = {nullptr, 0};

struct TableOwner {
  ~TableOwner() {
    delete[] tls.table;
    tls.table = nullptr;
  }
};

}  // namespace

void qelListStatLines(std::vector<std::string>& lines, const char* title, void* const* lists) {
  lines.clear();
  lines.emplace_back(title);
  lines.emplace_back("");
  lines.emplace_back(" Size        Entries    Bytes");
  lines.emplace_back("----------  ---------  ---------");
  unsigned long long totalCount = 0, totalBytes = 0;
  char buf[64];
  for (std::size_t s = 0; s < kLists; ++s) {
    if (lists[s] == nullptr) continue;
    unsigned long long n = 0;
    for (void* p = lists[s]; p != nullptr; p = qelLinkOf(p)) ++n;
    std::snprintf(buf, sizeof buf, "%10u %10llu %10llu", static_cast<unsigned>(s), n, n * s);
    lines.emplace_back(buf);
    totalCount += n;
    totalBytes += n * s;
  }
  lines.emplace_back("---------- ---------- ----------");
  std::snprintf(buf, sizeof buf, "%10s %10llu %10llu", "Total", totalCount, totalBytes);
  lines.emplace_back(buf);
}

void** qelOAThreadFreeLists() {
  ThreadLists& t = tls;
  const int32_t gen = qelOAGeneration.load(std::memory_order_acquire);
  if (t.table != nullptr && t.generation == gen) [[likely]]
    return t.table;
  if (t.table == nullptr) {
    static thread_local TableOwner owner;
    (void)&owner;
    t.table = new void*[kLists]();
  } else {
    for (std::size_t s = 0; s < kLists; ++s) t.table[s] = nullptr;
  }
  t.generation = gen;
  return t.table;
}

void qelOAPopulateFreeList(uint64_t size) {
  uint64_t count = 0;
  void* block = nullptr;
  qelPageAlloc::PermanentAlloc(size, 4096, count, block);
  void** lists = qelOAThreadFreeLists();
  {
    QMutexLocker lock(&qelOAMutex);
    qelOATotalBytesAllocated += static_cast<double>(size * count);
  }
  char* base = static_cast<char*>(block);
  qelThreadBlock(base, size, count);
  lists[size] = base;
}

double qelOAGetTotalBytesAllocated() {
  QMutexLocker lock(&qelOAMutex);
  return qelOATotalBytesAllocated;
}

void qelOAGetFreeListStats(std::vector<std::string>& lines) {
  qelListStatLines(lines, " Cache Stats:", qelOAThreadFreeLists());
}

void qelThreadBlock(char* base, uint64_t size, uint64_t count) {
  for (uint64_t i = 0; i + 1 < count; ++i) qelSetLink(base + i * size, base + (i + 1) * size);
  qelSetLink(base + (count - 1) * size, nullptr);
}
