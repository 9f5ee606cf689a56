/*
 * Exercises the heap classes in two ways: random allocations and releases checked against a model
 * of the live blocks, and fixed sequences whose counts and addresses must match exact numbers.
 * CountingHeap takes the place of the two heaps beneath qelHeapMixed, so its counters show where a
 * request or a release ended up. The page allocator's state is shared by the whole process, so
 * ensureInit sets it up once for whichever test comes first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "libqel/qel_alloc.h"
#include "libqel/qel_exception.h"
#include "libqel/qel_heap.h"

namespace {

void ensureInit() {
  if (!qelPageAlloc::m_Initialized) qelPageAlloc::Initialize();
}

template <class F>
std::string thrown(F f) {
  try {
    f();
  } catch (qelException* e) {
    // The exception arrives as a pointer that the catcher must delete, so its text is copied
    // first.
    std::string s = e->what();
    delete e;
    return s;
  }
  return "(nothing thrown)";
}

// Counts what a heap is asked for, to see which heap served a request; frees
// what is left at its end.
class CountingHeap : public qelHeapIntf {
 public:
  ~CountingHeap() override {
    for (void* p : live) ::operator delete(p);
  }
  void* Alloc(uint64_t size) override {
    ++allocs;
    void* p = ::operator new(size);
    live.insert(p);
    return p;
  }
  void Dealloc2(void* p, uint64_t) override {
    ++deallocs;
    live.erase(p);
    ::operator delete(p);
  }
  std::set<void*> live;
  void Minimize() override { ++minimized; }
  int allocs = 0, deallocs = 0, minimized = 0;
};

// Random allocations and releases of random sizes against a model of the live
// blocks: each block keeps its fill pattern until released, and no two live
// blocks overlap.
void randomWorkout(qelHeapIntf& heap, uint64_t maxSize, uint32_t seed) {
  std::mt19937 rng(seed);
  struct Live {
    uint64_t size;
    unsigned char fill;
  };
  std::map<char*, Live> live;
  for (int step = 0; step < 20000; ++step) {
    if (live.empty() || rng() % 3 != 0) {
      const uint64_t size = 1 + rng() % maxSize;
      char* p = static_cast<char*>(heap.Alloc(size));
      ASSERT_NE(p, nullptr);
      // The live blocks are already disjoint, so checking the neighbours on both sides is enough.
      // A block handed out twice fails here too: next->first equals p, and p + size lies past it.
      auto next = live.lower_bound(p);
      if (next != live.end()) {
        ASSERT_LE(p + size, next->first) << "overlap at step " << step;
      }
      if (next != live.begin()) {
        auto prev = std::prev(next);
        ASSERT_LE(prev->first + prev->second.size, p) << "overlap at step " << step;
      }
      const unsigned char fill = static_cast<unsigned char>(rng());
      std::memset(p, fill, size);
      live[p] = {size, fill};
    } else {
      auto it = live.begin();
      std::advance(it, rng() % live.size());
      for (uint64_t i = 0; i < it->second.size; ++i)
        ASSERT_EQ(static_cast<unsigned char>(it->first[i]), it->second.fill);
      heap.Dealloc2(it->first, it->second.size);
      live.erase(it);
    }
  }
  for (auto& [p, l] : live) heap.Dealloc2(p, l.size);
}

}  // namespace

TEST(QelHeaps, RandomWorkoutsAgainstAModel) {
  ensureInit();
  qelHeapNew n;
  randomWorkout(n, 300, 1);
  qelHeapCNew c;
  randomWorkout(c, 300, 2);
  qelHeapLarge l;
  randomWorkout(l, 5000, 3);
  qelHeapCSO cso;
  randomWorkout(cso, 200, 4);
  // mixed is declared after the two heaps it draws on, so it is destroyed first and can still
  // return memory to them. Sizes up to 400 with a limit of 128 take both routes.
  qelHeapNew primary;
  qelHeapCSO small;
  qelHeapMixed mixed(&primary, &small, 128, 16, false);
  randomWorkout(mixed, 400, 5);
}

TEST(QelHeaps, LargeHeapIsPageAligned) {
  qelHeapLarge l;
  void* p = l.Alloc(100);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)), 0u);
  l.Dealloc2(p, 100);
}

TEST(QelHeapCSO, SizesShareRoundedLists) {
  ensureInit();
  if (sysconf(_SC_PAGESIZE) != 4096) GTEST_SKIP() << "page size is not 4 KiB";
  qelHeapCSO h;
  const uint64_t pages = qelPageAlloc::GetTotalPages();
  void* a = h.Alloc(20);
  // The request for 20 bytes is rounded up to 24, and one refill makes 5461 entries: 24 * 5461 =
  // 131064, the most that fits in 32 pages of 4096 bytes (131072).
  EXPECT_EQ(h.getTotalBytesAllocated(), 24.0 * 5461);
  void* b = h.Alloc(24);
  EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 24);
  EXPECT_EQ(h.getTotalBytesAllocated(), 24.0 * 5461);
  EXPECT_EQ(qelPageAlloc::GetTotalPages(), pages);  // its own mappings

  h.Dealloc2(a, 20);
  h.Dealloc2(b, 24);
  std::vector<std::string> lines;
  h.getFreeListStats(lines);
  // Four heading lines, one row for size 24, a rule and the total make seven. Both blocks are
  // back, so the row counts the full 5461 entries.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], " Heap Cache Stats:");
  EXPECT_EQ(lines[4], "        24       5461     131064");
  EXPECT_EQ(lines[6], "     Total       5461     131064");
  h.Dealloc2(nullptr, 24);
}

TEST(QelHeapCSO, SizeLimits) {
  ensureInit();
  qelHeapCSO h;
  EXPECT_EQ(thrown([&] { h.Alloc(0); }),
            "Out of memory: can't allocate pages [file qel_heapcso line 120]\n");
  // 65536 bytes is the largest size served; writing the last byte shows that the block really
  // reaches that far.
  void* p = h.Alloc(65536);
  static_cast<char*>(p)[65535] = 1;
  h.Dealloc2(p, 65536);
  EXPECT_NE(thrown([&] { h.Alloc(65537); }), "(nothing thrown)");
}

TEST(QelHeapMixed, FirstObjectFromPrimaryThenBatches) {
  ensureInit();
  CountingHeap primary, small;
  {
    qelHeapMixed m(&primary, &small, 64, 5, false);
    EXPECT_EQ(primary.allocs, 1);  // the table
    void* first = m.Alloc(16);
    EXPECT_EQ(primary.allocs, 2);
    EXPECT_EQ(small.allocs, 0);
    void* second = m.Alloc(16);
    EXPECT_EQ(small.allocs, 5);
    EXPECT_EQ(primary.allocs, 2);
    // The object that came from the primary heap goes back there at once, while the batch object
    // stays with the mixed heap for reuse. The 8-byte pair below is released in the opposite order
    // with the same outcome.
    m.Dealloc2(first, 16);
    EXPECT_EQ(primary.deallocs, 1);
    m.Dealloc2(second, 16);
    EXPECT_EQ(small.deallocs, 0);
    // Requests below 8 bytes are served as 8-byte objects.
    void* four = m.Alloc(4);
    void* eight = m.Alloc(8);
    EXPECT_EQ(primary.allocs, 3);
    EXPECT_EQ(small.allocs, 10);
    m.Dealloc2(eight, 8);
    m.Dealloc2(four, 4);
    // Above the limit: the primary heap.
    void* big = m.Alloc(65);
    EXPECT_EQ(primary.allocs, 4);
    m.Dealloc2(big, 65);
    EXPECT_EQ(primary.deallocs, 3);
    m.Minimize();
    // Two batches of five, one for 16-byte and one for 8-byte objects, return to the small heap.
    EXPECT_EQ(small.deallocs, 10);
    EXPECT_EQ(primary.minimized, 1);
    EXPECT_EQ(small.minimized, 1);
    m.Dealloc2(nullptr, 16);
  }
  EXPECT_EQ(primary.deallocs, 4);  // the table
}

TEST(QelHeapMixed, KeepFlagReleasesNothing) {
  CountingHeap primary, small;
  {
    qelHeapMixed m(&primary, &small, 32, 0, true);
    m.Alloc(8);
    void* p = m.Alloc(8);
    EXPECT_EQ(small.allocs, 1);  // batch count 0 is taken as 1
    m.Dealloc2(p, 8);
  }
  // With the flag set, even the table stays allocated; the CountingHeap destructors free what is
  // left.
  EXPECT_EQ(primary.deallocs, 0);
  EXPECT_EQ(small.deallocs, 0);
  EXPECT_NE(thrown([&] { qelHeapMixed m(&primary, &small, 7, 1, false); }), "(nothing thrown)");
}
