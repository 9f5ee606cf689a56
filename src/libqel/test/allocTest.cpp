/*
 * Checks the page allocator through its counters and messages: how block sizes are rounded, how
 * pages are mapped in batches and reused, and what happens on wrong life-cycle calls. The
 * allocator's state is global and outlives each test, so every test first makes sure it is
 * initialised, and page totals are compared as differences.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "libqel/qel_alloc.h"
#include "libqel/qel_exception.h"
#include "libqel/qel_objectalloc.h"

namespace {

// Initialize throws when called twice, so the flag is tested first; each test can then run alone
// or after others.
void ensureInit() {
  if (!qelPageAlloc::m_Initialized) qelPageAlloc::Initialize();
}

// Exceptions arrive as heap pointers, so the text is copied before the object is deleted. If
// nothing is thrown, the returned text matches none of the expected messages and the test fails.
template <class F>
std::string thrown(F f) {
  try {
    f();
  } catch (qelException* e) {
    std::string s = e->what();
    delete e;
    return s;
  }
  return "(nothing thrown)";
}

}  // namespace

TEST(QelPageAlloc, SizesOnFourKiBPages) {
  ensureInit();
  if (sysconf(_SC_PAGESIZE) != 4096) GTEST_SKIP() << "page size is not 4 KiB";
  EXPECT_EQ(qelPageAlloc::GetPageSize(), 4096u);
  EXPECT_EQ(qelPageAlloc::m_PagesToAllocAtOnce, 16u);
  EXPECT_EQ(qelPageAlloc::GetPermanentAllocMinimum(), 65536u);
  EXPECT_EQ(qelPageAlloc::ComputeEfficientSize(24, 4096), 131072u);
  EXPECT_EQ(qelPageAlloc::ComputeEfficientSize(0, 4096), 0u);
  EXPECT_EQ(qelPageAlloc::ComputeEfficientSize(1, 1), 65536u);
  uint64_t count = 0;
  void* block = nullptr;
  const uint64_t before = qelPageAlloc::GetTotalPages();
  qelPageAlloc::PermanentAlloc(24, 4096, count, block);
  // 131072 bytes hold 5461 items of 24 bytes, with 8 bytes left over, and take 131072 / 4096 = 32
  // pages.
  EXPECT_EQ(count, 5461u);
  EXPECT_EQ(qelPageAlloc::GetTotalPages() - before, 32u);
  ASSERT_NE(block, nullptr);
  static_cast<char*>(block)[131071] = 1;  // the whole block is usable
}

TEST(QelPageAlloc, BatchOfPagesAndReuse) {
  ensureInit();
  if (sysconf(_SC_PAGESIZE) != 4096) GTEST_SKIP() << "page size is not 4 KiB";
  // Drain what an earlier test left, so the next Alloc maps a fresh batch.
  while (qelPageAlloc::GetFreePages() > 0) qelPageAlloc::Alloc();
  const uint64_t before = qelPageAlloc::GetTotalPages();
  char* a = static_cast<char*>(qelPageAlloc::Alloc());
  char* b = static_cast<char*>(qelPageAlloc::Alloc());
  EXPECT_EQ(b - a, 4096);
  EXPECT_EQ(qelPageAlloc::GetTotalPages() - before, 4096u);
  // The batch of 4096 pages less the two handed out.
  EXPECT_EQ(qelPageAlloc::GetFreePages(), 4094u);
  a[4095] = 'x';
  qelPageAlloc::Dealloc(b);
  // The page freed last is handed out first, although 4094 others are free.
  EXPECT_EQ(qelPageAlloc::Alloc(), b);
  qelPageAlloc::Dealloc(nullptr);
  EXPECT_EQ(qelPageAlloc::GetFreePages(), 4094u);
}

TEST(QelPageAlloc, LifecycleErrors) {
  ensureInit();
  EXPECT_EQ(thrown([] { qelPageAlloc::Initialize(); }),
            "qelPageAlloc already initialised! [file qel_alloc line 111]\n");
  qelPageAlloc::Alloc();
  const uint64_t total = qelPageAlloc::GetTotalPages();
  const int32_t gen = qelOAGeneration.load();
  qelPageAlloc::Uninitialize();
  // Uninitialize advances the generation by one and empties the free list, while the total of
  // mapped pages is kept.
  EXPECT_EQ(qelOAGeneration.load(), gen + 1);
  EXPECT_EQ(qelPageAlloc::GetTotalPages(), total);
  EXPECT_EQ(qelPageAlloc::GetFreePages(), 0u);
  EXPECT_EQ(thrown([] { qelPageAlloc::Uninitialize(); }),
            "qelPageAlloc not initialised! [file qel_alloc line 138]\n");
  // Allocation without a page size is refused rather than dividing by zero.
  EXPECT_EQ(thrown([] { qelPageAlloc::Alloc(); }),
            "qelPageAlloc not initialised! [file qel_alloc line 138]\n");
  qelPageAlloc::Initialize();
  EXPECT_NE(qelPageAlloc::Alloc(), nullptr);
}

TEST(QelPageAlloc, ZeroSizedPermanentBlockIsOutOfMemory) {
  ensureInit();
  uint64_t count = 7;
  void* block = nullptr;
  EXPECT_EQ(thrown([&] { qelPageAlloc::PermanentAlloc(0, 10, count, block); }),
            "Out of memory: can't allocate pages [file qel_alloc line 296]\n");
  // The starting value 7 shows that count is left alone when the call throws.
  EXPECT_EQ(count, 7u);
}
