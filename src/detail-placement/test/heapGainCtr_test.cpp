/*
 * Checks a heap that hands out the index with the largest gain. The gains stay in the caller's
 * vector: a test changes an entry and then calls heapify with that index, which must restore the
 * order before top() is read again. Membership is fixed by the bit board given at construction.
 * Exact heap layouts are compared as well, so the handling of equal gains is pinned down.
 */
#include "detail-placement/heapGainCtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// The order of the setBit calls matters, as the container takes its members in that order.
BitBoard board(unsigned n, std::initializer_list<unsigned> order) {
  BitBoard b(n);
  for (unsigned i : order) b.setBit(i);
  return b;
}

// Checks that no entry exceeds its parent at (p - 1) / 2, and that positions() is the inverse of
// heap(): entry 4 has its parent at 1.
void expectHeapOrder(const HeapGainContainer& h, const std::vector<double>& g) {
  const auto& heap = h.heap();
  for (unsigned p = 1; p < heap.size(); ++p) EXPECT_GE(g[heap[(p - 1) / 2]], g[heap[p]]);
  for (unsigned p = 0; p < heap.size(); ++p) EXPECT_EQ(h.positions()[heap[p]], p);
}

TEST(HeapGainContainer, EmptyAndSingle) {
  std::vector<double> g{1, 2, 3};
  HeapGainContainer empty(g, BitBoard(3));
  EXPECT_TRUE(empty.empty());
  HeapGainContainer one(g, board(3, {1}));
  ASSERT_EQ(one.size(), 1u);
  g[1] = -5;
  one.heapify(1);
  EXPECT_EQ(one.top(), 1u);
}

TEST(HeapGainContainer, ConstructionOrderExamples) {
  std::vector<double> g{5, 5, 5};
  HeapGainContainer h(g, board(3, {2, 0, 1}));
  // Equal gains are still rearranged while building, from 2, 0, 1 to 1, 0, 2, but calling heapify
  // afterwards must leave them alone.
  EXPECT_EQ(h.heap(), (std::vector<unsigned>{1, 0, 2}));
  for (unsigned i : {0u, 1u, 2u}) {
    h.heapify(i);
    EXPECT_EQ(h.heap(), (std::vector<unsigned>{1, 0, 2}));
  }

  std::vector<double> g2{1, 3, 2};
  HeapGainContainer h2(g2, board(3, {0, 1, 2}));
  EXPECT_EQ(h2.heap(), (std::vector<unsigned>{1, 0, 2}));
  EXPECT_EQ(h2.positions(), (std::vector<unsigned>{1, 0, 2}));
}

TEST(HeapGainContainer, NegatedTopGivesNextLargestRightChildOnTie) {
  std::vector<double> g{9, 4, 4};
  HeapGainContainer h(g, board(3, {0, 1, 2}));
  ASSERT_EQ(h.top(), 0u);
  // Read before the update, because heapify moves the entries. Once 9 becomes -9, the two children
  // tie at 4.
  const unsigned right = h.heap()[2];
  g[0] = -g[0];
  h.heapify(0);
  EXPECT_EQ(h.top(), right);
  expectHeapOrder(h, g);
}

TEST(HeapGainContainer, RandomUpdatesKeepTheHeap) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> d(-10, 10);
  std::vector<double> g(200);
  for (double& x : g) x = d(rng);
  BitBoard b(200);
  for (unsigned i = 0; i < 200; i += 3) b.setBit(i);
  HeapGainContainer h(g, b);
  expectHeapOrder(h, g);
  for (int step = 0; step < 1000; ++step) {
    // Members are the multiples of 3 from 0 to 198, which makes 67 of them.
    const unsigned i = 3 * (rng() % 67);
    g[i] = d(rng);
    h.heapify(i);
    // A non-member changes nothing.
    g[1] = d(rng);
    h.heapify(1);
    double best = -1e300;
    for (unsigned k = 0; k < 200; k += 3) best = std::max(best, g[k]);
    ASSERT_EQ(g[h.top()], best);
  }
  expectHeapOrder(h, g);
}

TEST(HeapGainContainerDeathTest, IndexOutOfRange) {
  std::vector<double> g{1, 2};
  HeapGainContainer h(g, board(2, {0, 1}));
  EXPECT_DEATH(h.heapify(2), "index out of range");
}

}  // namespace
