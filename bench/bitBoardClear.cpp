// Clearing a bit board costs the bits set since the last clearing, not the
// board size: mark k of n bits, then clear, for growing n at fixed k.
#include <benchmark/benchmark.h>

#include <vector>

#include "Combi/bitBoard.h"

static void BM_BitBoardMarkAndClear(benchmark::State& state) {
  const unsigned n = static_cast<unsigned>(state.range(0));
  const unsigned k = static_cast<unsigned>(state.range(1));
  BitBoard board(n);
  const unsigned stride = n / k;
  for (auto _ : state) {
    for (unsigned i = 0; i < k; ++i) board.setBit(i * stride);
    board.clear();
    benchmark::DoNotOptimize(board.getIndicesOfSetBits().data());
  }
  state.SetItemsProcessed(state.iterations() * k);
}
BENCHMARK(BM_BitBoardMarkAndClear)->Args({1 << 10, 16})->Args({1 << 16, 16})->Args({1 << 22, 16});

// The same marks on a plain vector<bool> cleared in full, for comparison.
static void BM_VectorBoolMarkAndFill(benchmark::State& state) {
  const unsigned n = static_cast<unsigned>(state.range(0));
  const unsigned k = static_cast<unsigned>(state.range(1));
  std::vector<bool> bits(n);
  const unsigned stride = n / k;
  for (auto _ : state) {
    for (unsigned i = 0; i < k; ++i) bits[i * stride] = true;
    bits.assign(n, false);
    benchmark::DoNotOptimize(bits);
  }
}
BENCHMARK(BM_VectorBoolMarkAndFill)->Args({1 << 10, 16})->Args({1 << 16, 16})->Args({1 << 22, 16});

BENCHMARK_MAIN();
