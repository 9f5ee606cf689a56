/*
 * Checks the random generator and the hash functions against values worked out a second way: plain
 * 64-bit arithmetic for the generator, a separate walk over the qelHashData table for the xor
 * hashes, and written-out products for the multiplicative hash. The xor hashes read that shared
 * table, so qelHashInitialize has to run before they are compared. Text seeds tie the two halves
 * together, since MakeSeeds takes its first seed from the string hash.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "libqel/qel_hashutil.h"
#include "libqel/qel_random.h"

TEST(QelRandom, FirstValueOfSeedsOneOne) {
  qelrandom r(1, 1);
  // Worked by hand: the seeds become 40014 and 40692, their difference is -678, adding 2147483562
  // gives 2147482884, and one less is the result.
  EXPECT_EQ(r.UniformRandom(), 2147482883);
}

TEST(QelRandom, MatchesSchrageFreeReference) {
  // 64-bit arithmetic without Schrage's decomposition.
  int64_t s1 = 12321, s2 = 32123;
  qelrandom r(12321, 32123);
  for (int i = 0; i < 10000; ++i) {
    s1 = s1 * 40014 % 2147483563;
    s2 = s2 * 40692 % 2147483399;
    int64_t z = s1 - s2;
    if (z <= 0) z += 2147483562;
    const int32_t v = r.UniformRandom();
    ASSERT_EQ(v, z - 1) << i;
    ASSERT_GE(v, qelrandom::MinOutput);
    ASSERT_LE(v, qelrandom::MaxOutput);
  }
  qelrandom a(5, 9), b(5, 9);
  const uint32_t x = a.UniformRandom();
  const uint32_t y = a.UniformRandom();
  // One 32-bit value uses two draws: the first fills the high half, where the shift drops its
  // upper bits, and the second fills the low half. b has the same seeds as a, so it repeats both
  // draws.
  EXPECT_EQ(b.UniformRandom32(), (x << 16) | (y & 0xffffu));
}

TEST(QelHash, PrimesAndSizes) {
  EXPECT_EQ(qelNumHashPrimes, 20);
  EXPECT_EQ(qelMinHashPrime, 3u);
  EXPECT_EQ(qelMaxHashPrime, 3238020943u);
  // A size in the table is kept, one above it moves to the next entry (11 stays, 12 gives 29), and
  // requests beyond the largest entry are held at it.
  struct Case {
    uint32_t n, size;
  } cases[] = {{0, 3},
               {3, 3},
               {4, 11},
               {11, 11},
               {12, 29},
               {1079340313, 1079340313},
               {1079340314, 3238020943u},
               {3238020944u, 3238020943u},
               {0xffffffffu, 3238020943u}};
  for (const Case& c : cases) EXPECT_EQ(qelNextHashSize(c.n), c.size) << c.n;
  for (int i = 0; i + 1 < qelNumHashPrimes; ++i) EXPECT_LT(qelHashPrimes[i], qelHashPrimes[i + 1]);
}

TEST(QelHash, TabulationHashes) {
  // Run in its own process by ctest; a direct run of the binary may have
  // initialised the table already.
  const char* empty = "";
  if (qelHashData[256] == 0) {
    EXPECT_EQ(qelXorHashString(empty), 0u);
  }
  qelHashInitialize();
  EXPECT_EQ(qelXorHashString(empty), qelHashData[256]);
  const char* nul = nullptr;
  EXPECT_EQ(qelXorHashString(nul), 0u);
  EXPECT_EQ(qelXorHashBytes(0, "abc"), 0u);
  EXPECT_EQ(qelXorHashBytes(3, nullptr), 0u);

  // Reference: the formula over the table.
  auto ref = [](const std::string& s, bool noCase) {
    // Position k uses the 256-entry row k + 1, wrapping to row 0 at k = 255, which the
    // 300-character string reaches. The end of the string counts as one more character of value 0,
    // so "a" gives entry 256 + 97 xor entry 512.
    uint32_t h = 0;
    std::size_t k = 0;
    for (; k < s.size(); ++k) {
      unsigned v = static_cast<unsigned char>(s[k]);
      if (noCase) v = static_cast<unsigned>(std::tolower(v)) & 0xff;
      h ^= qelHashData[((k + 1) * 256) % 65536 + v];
    }
    return h ^ qelHashData[((k + 1) * 256) % 65536];
  };
  for (const std::string& s :
       {std::string("a"), std::string("Metal1"), std::string(300, 'q'), std::string("\xff\x80z")}) {
    const char* p = s.c_str();
    EXPECT_EQ(qelXorHashString(p), ref(s, false));
    EXPECT_EQ(qelXorHashStringNoCase(p), ref(s, true));
    // The byte form leaves out the entry for the terminator, so ref cannot be used for it.
    uint32_t bytes = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
      bytes ^= qelHashData[((i + 1) * 256) % 65536 + static_cast<unsigned char>(s[i])];
    EXPECT_EQ(qelXorHashBytes(static_cast<uint32_t>(s.size()), p), bytes);
  }
  const char* upper = "NET17";
  const char* lower = "net17";
  EXPECT_EQ(qelXorHashStringNoCase(upper), qelXorHashStringNoCase(lower));
  EXPECT_NE(qelXorHashString(upper), qelXorHashString(lower));

  int x = 0;
  const void* ptr = &x;
  EXPECT_EQ(qelHashPointer(ptr), qelXorHashBytes(sizeof ptr, &ptr));

  // Generators from the same text repeat each other.
  qelrandom a("design"), b("design");
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.UniformRandom(), b.UniformRandom());
  int32_t s1, s2;
  qelrandom::MakeSeeds("design", s1, s2);
  const char* design = "design";
  EXPECT_EQ(static_cast<uint32_t>(s1), qelXorHashString(design) % 2147483562u);
}

TEST(QelHash, MultiplicativeAndPassThrough) {
  const char* a = "a";
  const char* ab = "ab";
  const char* high = "\xff";
  const char* empty = "";
  const char* nul = nullptr;
  EXPECT_EQ(qelMultHashString(a), 97u * 1446209u);
  EXPECT_EQ(qelMultHashString(ab), 97u * 1446209u * 1973u + 98u * 1446209u);
  // The character enters signed, so 0xff counts as -1 and not as 255.
  EXPECT_EQ(qelMultHashString(high), static_cast<uint32_t>(-1) * 1446209u);
  EXPECT_EQ(qelMultHashString(empty), 0u);
  EXPECT_EQ(qelMultHashString(nul), 0u);
  const uint32_t u = 4000000000u;
  const int32_t i = -1;
  EXPECT_EQ(qelPassthruHashUInt32(u), u);
  EXPECT_EQ(qelPassthruHashInt32(i), 0xffffffffu);
  EXPECT_EQ(qelHashULong(u), u);
  EXPECT_EQ(qelHashLong(i), 0xffffffffu);
}
