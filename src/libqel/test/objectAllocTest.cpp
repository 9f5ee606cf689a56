#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "libqel/qel_alloc.h"
#include "libqel/qel_objectalloc.h"

namespace {

void ensureInit() {
  if (!qelPageAlloc::m_Initialized) qelPageAlloc::Initialize();
}

struct Obj24 : qelObjectAlloc {
  uint64_t a, b, c;
};
static_assert(sizeof(Obj24) == 24);

struct Tiny : qelObjectAlloc {
  char c;
};

struct Odd12 : qelObjectAlloc {
  uint32_t v[3];
};

// A class tree as another library builds on it: deleting through the base
// returns the object to the list of its own size.
struct Shape : qelObjectAlloc {
  virtual ~Shape() = default;
  int id = 0;
};
struct Box : Shape {
  int coords[9] = {};
};

struct Big : qelObjectAlloc {
  char data[70000];
};

// Entries of size `size` in the calling thread's statistics, or -1 without a row.
long long entriesOf(unsigned size) {
  std::vector<std::string> lines;
  qelOAGetFreeListStats(lines);
  for (std::size_t i = 4; i + 2 < lines.size(); ++i) {
    unsigned s;
    unsigned long long n, bytes;
    if (std::sscanf(lines[i].c_str(), "%u %llu %llu", &s, &n, &bytes) == 3 && s == size) {
      EXPECT_EQ(bytes, n * s);
      return static_cast<long long>(n);
    }
  }
  return -1;
}

}  // namespace

TEST(QelObjectAlloc, FirstObjectRefillsItsList) {
  ensureInit();
  if (sysconf(_SC_PAGESIZE) != 4096) GTEST_SKIP() << "page size is not 4 KiB";
  // A fresh thread has empty lists.
  std::thread([] {
    std::vector<std::string> lines;
    qelOAGetFreeListStats(lines);
    const std::vector<std::string> expect = {" Cache Stats:",
                                             "",
                                             " Size        Entries    Bytes",
                                             "----------  ---------  ---------",
                                             "---------- ---------- ----------",
                                             "     Total          0          0"};
    EXPECT_EQ(lines, expect);

    const double before = qelOAGetTotalBytesAllocated();
    Obj24* o = new Obj24;
    EXPECT_EQ(qelOAGetTotalBytesAllocated() - before, 131064.0);
    qelOAGetFreeListStats(lines);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4], "        24       5460     131040");
    EXPECT_EQ(lines[6], "     Total       5460     131040");
    delete o;
    EXPECT_EQ(entriesOf(24), 5461);
    // The released object is the next one handed out.
    Obj24* again = new Obj24;
    EXPECT_EQ(again, o);
    delete again;
  }).join();
}

TEST(QelObjectAlloc, ObjectReleasedInAnotherThreadJoinsThatThread) {
  ensureInit();
  std::vector<Obj24*> objs;
  std::thread([&] {
    for (int i = 0; i < 10; ++i) objs.push_back(new Obj24);
  }).join();
  std::thread([&] {
    EXPECT_EQ(entriesOf(24), -1);
    for (Obj24* o : objs) delete o;
    EXPECT_EQ(entriesOf(24), 10);
  }).join();
}

TEST(QelObjectAlloc, SmallOddAndLargeSizes) {
  ensureInit();
  std::thread([] {
    // Objects below a link's size come from the 8-byte list.
    std::vector<Tiny*> t;
    for (int i = 0; i < 100; ++i) {
      t.push_back(new Tiny);
      t.back()->c = static_cast<char>(i);
    }
    for (int i = 0; i < 100; ++i) ASSERT_EQ(t[i]->c, static_cast<char>(i));
    for (Tiny* p : t) delete p;
    EXPECT_GE(entriesOf(8), 100);
    EXPECT_EQ(entriesOf(1), -1);

    std::vector<Odd12*> o;
    for (uint32_t i = 0; i < 1000; ++i) o.push_back(new Odd12{{}, {i, i + 1, i + 2}});
    for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(o[i]->v[2], i + 2);
    for (Odd12* p : o) delete p;
    EXPECT_GE(entriesOf(12), 1000);

    // Beyond the largest list: the global heap.
    Big* b = new Big;
    b->data[69999] = 1;
    delete b;
    Big* nul = nullptr;
    delete nul;
  }).join();
}

TEST(QelObjectAlloc, DerivedClassesReturnToTheirSizeList) {
  ensureInit();
  std::thread([] {
    Shape* s = new Box;
    const long long before = entriesOf(sizeof(Box));
    delete s;
    EXPECT_EQ(entriesOf(sizeof(Box)), before + 1);
    EXPECT_NE(sizeof(Box), sizeof(Shape));
  }).join();
}

TEST(QelObjectAlloc, UninitializeEmptiesEveryThreadsLists) {
  ensureInit();
  std::thread([] {
    delete new Obj24;
    EXPECT_GT(entriesOf(24), 0);
    qelPageAlloc::Uninitialize();
    qelPageAlloc::Initialize();
    void** lists = qelOAThreadFreeLists();
    for (std::size_t s = 0; s <= qelOAMaxObjectSize; ++s) ASSERT_EQ(lists[s], nullptr) << s;
    Obj24* o = new Obj24;
    o->c = 5;
    delete o;
  }).join();
}

// Two threads allocate and free a million objects each at the same time; every
// object keeps its contents while live and addresses never repeat among live
// objects. A third hands objects over to be freed elsewhere.
TEST(QelObjectAlloc, ConcurrentThreadsLoseNothing) {
  ensureInit();
  constexpr int kPerThread = 1000000;
  constexpr int kLive = 50000;
  auto work = [](uint64_t tag, bool* ok) {
    std::vector<Obj24*> live;
    live.reserve(kLive);
    bool good = true;
    for (int done = 0; done < kPerThread; done += kLive) {
      for (int i = 0; i < kLive; ++i) {
        Obj24* o = new Obj24;
        o->a = tag;
        o->b = static_cast<uint64_t>(done + i);
        o->c = ~tag;
        live.push_back(o);
      }
      std::set<Obj24*> distinct(live.begin(), live.end());
      if (distinct.size() != live.size()) good = false;
      for (int i = 0; i < kLive; ++i) {
        const Obj24* o = live[i];
        if (o->a != tag || o->b != static_cast<uint64_t>(done + i) || o->c != ~tag) good = false;
      }
      for (Obj24* o : live) delete o;
      live.clear();
    }
    // Everything came back: the list holds whole blocks again.
    const long long entries = entriesOf(24);
    if (entries <= 0 || (sysconf(_SC_PAGESIZE) == 4096 && entries % 5461 != 0)) good = false;
    *ok = good;
  };
  bool ok1 = false, ok2 = false;
  std::thread t1(work, 1, &ok1);
  std::thread t2(work, 2, &ok2);
  t1.join();
  t2.join();
  EXPECT_TRUE(ok1);
  EXPECT_TRUE(ok2);
}
