// qel_bench: pooled objects from the per-thread free lists against the
// system's new/delete, 10^7 small objects split over one and four threads.
// Each thread keeps a window of live objects, frees them and allocates anew.
//
//   qel_bench [OBJECTS]
//
// prints one line per thread count: alloc_qel SECONDS alloc_std SECONDS threads T
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "libqel/qel_alloc.h"
#include "libqel/qel_objectalloc.h"

namespace {

struct Pooled : qelObjectAlloc {
  uint64_t a, b, c;
};

struct Plain {
  uint64_t a, b, c;
};

constexpr std::size_t kWindow = 1000;

template <class T>
void churn(uint64_t objects, uint64_t* sink) {
  std::vector<T*> live(kWindow, nullptr);
  uint64_t sum = 0;
  for (uint64_t i = 0; i < objects; ++i) {
    T*& slot = live[i % kWindow];
    if (slot != nullptr) {
      sum += slot->a;
      delete slot;
    }
    slot = new T;
    slot->a = i;
  }
  for (T* p : live) delete p;
  *sink = sum;
}

template <class T>
double run(uint64_t objects, unsigned threads) {
  std::vector<std::thread> pool;
  std::vector<uint64_t> sinks(threads);
  const auto start = std::chrono::steady_clock::now();
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(churn<T>, objects / threads, &sinks[t]);
  for (std::thread& th : pool) th.join();
  const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
  return d.count();
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t objects = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000ull;
  qelPageAlloc::Initialize();
  for (unsigned threads : {1u, 4u}) {
    const double q = run<Pooled>(objects, threads);
    const double s = run<Plain>(objects, threads);
    std::printf("alloc_qel %.3f alloc_std %.3f threads %u\n", q, s, threads);
  }
  return 0;
}
