/*
 * Checks that the two views BitBoard offers, the per-index bits and the list of set indices, agree
 * after setting, clearing and resetting. Small cases fix the rules for repeated sets, empty boards
 * and resets in both directions. A long random run then compares the board with a simple model
 * after every step.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Combi/bitBoard.h"

namespace {

// Ignores the board's own list, so a bit left set after the list was emptied still shows up.
std::vector<unsigned> setBitsByScan(const BitBoard& b) {
  std::vector<unsigned> out;
  for (unsigned i = 0; i < b.getSize(); ++i)
    if (b.isBitSet(i)) out.push_back(i);
  return out;
}

TEST(BitBoard, SetTwiceListsOnceAndClearKeepsSize) {
  BitBoard b(10);
  b.setBit(5);
  b.setBit(5);
  b.setBit(2);
  EXPECT_EQ(b.getIndicesOfSetBits(), (std::vector<unsigned>{5, 2}));
  EXPECT_TRUE(b.isBitSet(5));
  EXPECT_TRUE(b[2]);
  EXPECT_FALSE(b[3]);
  b.clear();
  EXPECT_TRUE(b.getIndicesOfSetBits().empty());
  EXPECT_TRUE(setBitsByScan(b).empty());
  EXPECT_EQ(b.getSize(), 10u);
}

TEST(BitBoard, EmptyBoard) {
  BitBoard b(0);
  EXPECT_EQ(b.getSize(), 0u);
  b.clear();
  b.reset(0);
  EXPECT_EQ(b.getSize(), 0u);
  EXPECT_TRUE(b.getIndicesOfSetBits().empty());
}

TEST(BitBoard, ResetSmallerClearsAndKeepsSize) {
  BitBoard b(8);
  b.setBit(7);
  b.setBit(1);
  // A reset to fewer indices never shrinks the board: the size stays 8.
  b.reset(3);
  EXPECT_EQ(b.getSize(), 8u);
  EXPECT_TRUE(b.getIndicesOfSetBits().empty());
  EXPECT_TRUE(setBitsByScan(b).empty());
}

TEST(BitBoard, ResetLargerGrowsAllClear) {
  BitBoard b(4);
  b.setBit(3);
  b.setBit(0);
  b.reset(100);
  EXPECT_EQ(b.getSize(), 100u);
  EXPECT_TRUE(b.getIndicesOfSetBits().empty());
  EXPECT_TRUE(setBitsByScan(b).empty());
  b.setBit(99);
  EXPECT_EQ(b.getIndicesOfSetBits(), (std::vector<unsigned>{99}));
}

// Random set / clear / reset sequences against a plain bool vector and a
// list of first settings.
TEST(BitBoard, PropertyAgainstBruteForce) {
  // The fixed seed makes a failing sequence repeatable.
  std::mt19937 gen(12345);
  BitBoard b(50);
  std::vector<bool> ref(50, false);
  std::vector<unsigned> order;
  for (int step = 0; step < 20000; ++step) {
    const unsigned op = gen() % 100;
    if (op < 85) {
      // The model's size is never 0, as it starts at 50 and only grows, so the modulo is valid.
      const unsigned i = gen() % ref.size();
      b.setBit(i);
      if (!ref[i]) {
        ref[i] = true;
        order.push_back(i);
      }
    } else if (op < 95) {
      b.clear();
      ref.assign(ref.size(), false);
      order.clear();
    } else {
      const unsigned n = gen() % 120;
      b.reset(n);
      // Mirrors reset: larger sizes grow the model, smaller ones only clear it.
      if (n > ref.size()) ref.resize(n);
      ref.assign(ref.size(), false);
      order.clear();
    }
    ASSERT_EQ(b.getSize(), ref.size());
    ASSERT_EQ(b.getIndicesOfSetBits(), order);
    // The full scan runs every 97th step to keep the 20000 steps quick.
    if (step % 97 == 0) {
      for (unsigned i = 0; i < ref.size(); ++i) ASSERT_EQ(b.isBitSet(i), ref[i]) << i;
    }
  }
}

}  // namespace
