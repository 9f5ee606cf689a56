// Draw speed of the R250 generators.
#include <benchmark/benchmark.h>

#include <climits>
#include <numeric>
#include <vector>

#include "MD5/md5.h"
#include "ZovCommon/r250.h"

namespace {

// A thousand draws per iteration keep the cost of the timing loop small beside them, and the item
// count turns the result into draws per second. The sum is consumed so that the draws cannot be
// optimised away.
void BM_RawDraw(benchmark::State& state) {
  RandomKernel250 gen(12345);
  unsigned acc = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) acc += gen.draw();
  }
  benchmark::DoNotOptimize(acc);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RawDraw);

void BM_DoubleDraw(benchmark::State& state) {
  RandomDouble gen(0.0, 1.0, 12345);
  double acc = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) acc += gen.drawDouble();
  }
  benchmark::DoNotOptimize(acc);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DoubleDraw);

// The bound changes with each draw, from 1 to 1000, so the cost of handling a new bound is part of
// the figure.
void BM_LazyRawBoundedDraw(benchmark::State& state) {
  RandomRawUnsigned gen(12345);
  unsigned acc = 0;
  for (auto _ : state) {
    for (unsigned i = 1; i <= 1000; ++i) acc += gen(i);
  }
  benchmark::DoNotOptimize(acc);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LazyRawBoundedDraw);

void BM_Shuffle10k(benchmark::State& state) {
  RandomUnsigned gen;
  std::vector<unsigned> v(10000);
  std::iota(v.begin(), v.end(), 0u);
  // The vector is not reset, so each pass shuffles the order left by the one before.
  for (auto _ : state) {
    randomShuffle(v.begin(), v.end(), gen);
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_Shuffle10k);

// The generator is built inside the loop, so seeding is what gets timed. Reading one state word
// keeps it from being dropped.
void BM_SeedOldStyle(benchmark::State& state) {
  for (auto _ : state) {
    RandomKernel250 gen(UINT_MAX);  // automatic seeds are not logged
    benchmark::DoNotOptimize(gen.stateWord(0));
  }
}
BENCHMARK(BM_SeedOldStyle);

void BM_SeedNewStyle(benchmark::State& state) {
  for (auto _ : state) {
    RandomKernel250 gen("bench", 0, Verbosity("silent"));
    benchmark::DoNotOptimize(gen.stateWord(0));
  }
}
BENCHMARK(BM_SeedNewStyle);

void BM_MD5_1KiB(benchmark::State& state) {
  std::vector<char> data(1024, 'x');
  for (auto _ : state) {
    MD5 m(data.data(), static_cast<unsigned>(data.size()), true);
    benchmark::DoNotOptimize(static_cast<unsigned>(m));
  }
  // Counting bytes makes the report show throughput.
  state.SetBytesProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MD5_1KiB);

}  // namespace

BENCHMARK_MAIN();
