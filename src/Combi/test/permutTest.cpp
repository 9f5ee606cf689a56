/*
 * Exercises Permutation and the reorder functions: building one from keys and a tolerance, from
 * explicit entries or from an example kind, then inverting it, applying it and undoing it. Entry i
 * is the new position of old element i, so after a reorder v[p[i]] holds what v[i] held before.
 * Small fixed cases pin exact entries, while two seeded random tests compare against a brute-force
 * ranking and against that definition. The death tests expect the fatal wording, since this unit
 * does not define ZOV_CHECKED.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Combi/permut.h"

namespace {

std::vector<unsigned> entriesOf(const Permutation& p) { return p.entries(); }

// Rank of key i: keys strictly smaller, plus equal keys with a smaller index.
std::vector<unsigned> bruteRanks(const std::vector<double>& keys) {
  std::vector<unsigned> r(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    unsigned rank = 0;
    for (size_t j = 0; j < keys.size(); ++j)
      if (keys[j] < keys[i] || (keys[j] == keys[i] && j < i)) ++rank;
    r[i] = rank;
  }
  return r;
}

TEST(Permutation, SortingPermutationAndInverse) {
  // The key 1.0 takes rank 0 and 2.0 takes rank 1; the two 3.0 keys take ranks 2 and 3 in index
  // order, giving {2, 0, 3, 1}.
  Permutation p(std::vector<double>{3.0, 1.0, 3.0, 2.0}, 0.0);
  EXPECT_EQ(p.getSize(), 4u);
  EXPECT_EQ(entriesOf(p), (std::vector<unsigned>{2, 0, 3, 1}));
  Permutation inv;
  EXPECT_EQ(&p.getInverse(inv), &inv);
  EXPECT_EQ(inv.getSize(), 4u);
  // Read backwards from the ranks: rank 0 belongs to index 1, rank 1 to index 3, and ranks 2 and 3
  // to indices 0 and 2.
  EXPECT_EQ(entriesOf(inv), (std::vector<unsigned>{1, 3, 0, 2}));
}

TEST(Permutation, EmptyKeys) {
  Permutation p(std::vector<double>{}, 0.0);
  EXPECT_EQ(p.getSize(), 0u);
  // Starts with three entries so that a size of 0 afterwards proves getInverse resizes its output.
  Permutation inv(3);
  p.getInverse(inv);
  EXPECT_EQ(inv.getSize(), 0u);
}

TEST(Permutation, ToleranceKeepsIndexOrderOfNearKeys) {
  // 1.00001 and 1 count as equal under 1e-3, so index order decides.
  Permutation p(std::vector<double>{5.0, 1.00001, 1.0}, 1e-3);
  EXPECT_EQ(entriesOf(p), (std::vector<unsigned>{2, 0, 1}));
  Permutation q(std::vector<double>{5.0, 1.00001, 1.0}, 0.0);
  // With no tolerance 1.0 ranks below 1.00001, so the last two entries swap.
  EXPECT_EQ(entriesOf(q), (std::vector<unsigned>{2, 1, 0}));
}

TEST(Permutation, NaNKeysStillGiveAPermutation) {
  // NaN compares false with everything, so no particular order can be expected; the test asks only
  // for six distinct entries in range.
  std::vector<double> keys{2.0, NAN, 1.0, NAN, 0.5, 3.0};
  Permutation p(keys, 0.0);
  std::vector<bool> hit(keys.size(), false);
  for (unsigned v : p.entries()) {
    // Has to stop the test here, because hit[v] would otherwise write past the end.
    ASSERT_LT(v, keys.size());
    hit[v] = true;
  }
  EXPECT_EQ(std::count(hit.begin(), hit.end(), true), 6);
}

// Random keys with many ties: ranks against brute force, inverse against the
// definition, and inverting in place.
TEST(Permutation, PropertyRanksAndInverse) {
  std::mt19937 gen(99);
  for (int round = 0; round < 300; ++round) {
    const unsigned n = gen() % 60;
    std::vector<double> keys(n);
    // Ten possible values for up to 59 keys make ties frequent, which is what tests the
    // index-order rule.
    for (double& k : keys) k = double(gen() % 10) - 4.5;
    Permutation p(keys, 0.0);
    ASSERT_EQ(entriesOf(p), bruteRanks(keys));
    Permutation inv;
    p.getInverse(inv);
    for (unsigned i = 0; i < n; ++i) ASSERT_EQ(inv[p[i]], i);
    // The inverse lists indices from the smallest key up.
    for (unsigned k = 1; k < n; ++k) ASSERT_LE(keys[inv[k - 1]], keys[inv[k]]);
    // Source and output are the same object here, so getInverse must not overwrite entries it
    // still has to read.
    Permutation self = p;
    self.getInverse(self);
    ASSERT_EQ(self.entries(), inv.entries());
  }
}

TEST(Permutation, ExplicitAndExampleConstructors) {
  Permutation p(3, std::vector<unsigned>{1, 2, 0});
  EXPECT_EQ(p.getSize(), 3u);
  EXPECT_EQ(p.getDestSize(), 3u);
  EXPECT_EQ(p.getSourceSize(), 3u);
  Permutation r(4, Mapping::_Reverse);
  EXPECT_EQ(entriesOf(r), (std::vector<unsigned>{3, 2, 1, 0}));
  Permutation u(2);
  // The size-only constructor leaves entries at UINT_MAX, meaning unassigned; both are filled in
  // below before inverting.
  EXPECT_EQ(entriesOf(u), (std::vector<unsigned>{UINT_MAX, UINT_MAX}));
  u[0] = 1;
  u[1] = 0;
  Permutation inv;
  u.getInverse(inv);
  EXPECT_EQ(entriesOf(inv), (std::vector<unsigned>{1, 0}));
}

TEST(Permutation, ReorderBitVectorAndBack) {
  Permutation p(3, std::vector<unsigned>{2, 0, 1});
  std::vector<bool> v{true, false, false};
  reorderBitVector(v, p);
  // Entry 0 is 2, so the set bit moves from position 0 to position 2.
  EXPECT_EQ(v, (std::vector<bool>{false, false, true}));
  reorderBitVectorBack(v, p);
  EXPECT_EQ(v, (std::vector<bool>{true, false, false}));
}

TEST(Permutation, ReorderPropertyAgainstDefinition) {
  std::mt19937 gen(5);
  for (int round = 0; round < 100; ++round) {
    const unsigned n = gen() % 40;
    std::vector<double> keys(n);
    for (double& k : keys) k = gen() % 1000;
    Permutation p(keys, 0.0);
    std::vector<std::string> v(n), orig;
    std::vector<bool> bits(n), origBits;
    for (unsigned i = 0; i < n; ++i) {
      v[i] = "e" + std::to_string(i);
      bits[i] = gen() & 1;
    }
    orig = v;
    origBits = bits;
    reorderVector(v, p);
    reorderBitVector(bits, p);
    for (unsigned i = 0; i < n; ++i) {
      ASSERT_EQ(v[p[i]], orig[i]);
      ASSERT_EQ(bits[p[i]], origBits[i]);
    }
    // Reordering by keys sorts them.
    std::vector<double> sorted = keys;
    reorderVector(sorted, p);
    ASSERT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    reorderBitVectorBack(bits, p);
    ASSERT_EQ(bits, origBits);
  }
}

TEST(Permutation, Printing) {
  std::ostringstream os;
  os << Permutation(std::vector<double>{0.5, -1.0}, 0.0);
  EXPECT_EQ(os.str(), " Permutation size : 2\n0 : 1\n1 : 0\n");
}

using PermutationDeathTest = ::testing::Test;

TEST_F(PermutationDeathTest, SizeMismatchIsRefusedInUncheckedUnits) {
  Permutation p(3, Mapping::_Identity);
  // One element too few here and one too many for the bit vector below, so both directions of
  // mismatch are covered.
  std::vector<int> v(2);
  EXPECT_DEATH(reorderVector(v, p), "Size mismatch during reordering  \\(Fatal error in ");
  std::vector<bool> b(4);
  EXPECT_DEATH(reorderBitVector(b, p), "Size mismatch during reordering");
  EXPECT_DEATH(reorderBitVectorBack(b, p), "Size mismatch during reordering");
}

TEST_F(PermutationDeathTest, IncompletePermutationIsRefused) {
  Permutation u(3);
  // Only entry 0 is assigned, so entry 1 is the first bad one and is the number expected in the
  // message.
  u[0] = 2;
  Permutation inv;
  EXPECT_DEATH(u.getInverse(inv), "Can't invert permutation: entry 1 out of range");
  std::vector<int> v(3);
  EXPECT_DEATH(reorderVector(v, u), "Permutation entry out of range during reordering");
}

}  // namespace
