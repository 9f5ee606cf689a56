/*
 * Checks the arithmetic, the seeding and the draw forms of the R250 random number generator. The
 * modular helpers are compared with plain 64-bit arithmetic, and the kernel's draws with a
 * recurrence rebuilt from its own state words. Seeds are chosen once per process, so seeded tests
 * work in children: seeds.in carries a seed in, and seeds.out or text files carry results back to
 * the parent. The scaling and shuffle tests replace the kernel or the bounded draw with fixed
 * values, so their results can be worked out by hand.
 */
#include "ZovCommon/r250.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <deque>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "isolatedRun.h"

namespace {

// 2^32 - 5, a prime, so 2^32 reduces to 5. A 32-bit word may be larger than the modulus:
// 4294967295 stands for 4.
constexpr uint64_t kP = 4294967291u;

// Squares and multiplies from the lowest bit of e up. Both factors stay below 2^32, so a product
// fits in 64 bits before it is reduced. For e = 17, binary 10001, r takes in base and base^16; e =
// 0 gives 1.
uint64_t powMod(uint64_t base, unsigned e) {
  uint64_t r = 1;
  base %= kP;
  while (e) {
    if (e & 1) r = r * base % kP;
    base = base * base % kP;
    e >>= 1;
  }
  return r;
}

// Values around 2^16, 2^31 and the modulus, where carries and reductions change. The last three
// are not below the modulus, so the functions must also accept unreduced input.
std::vector<unsigned> edgeWords() {
  return {0u,          1u,          2u,          5u,          0xFFFFu,     0x10000u,   0x10001u,
          0x7FFFFFFFu, 0x80000000u, 4294967290u, 4294967291u, 4294967292u, 4294967295u};
}

TEST(Tausworthe, ModularArithmeticMatchesWideProducts) {
  std::mt19937 rng(12345);
  std::vector<unsigned> words = edgeWords();
  for (int i = 0; i < 2000; ++i) words.push_back(rng());
  for (unsigned a : words) {
    EXPECT_EQ(Tausworthe::times5(a), uint64_t(a) * 5 % kP) << a;
    EXPECT_EQ(Tausworthe::timesTwoTo16(a), (uint64_t(a) << 16) % kP) << a;
  }
  for (size_t i = 0; i < words.size(); ++i) {
    // There are 13 + 2000 = 2013 words and 7 shares no factor with 2013, so the stride uses each
    // word exactly once as b.
    unsigned a = words[i], b = words[(i * 7 + 3) % words.size()];
    EXPECT_EQ(Tausworthe::addMod(a, b), (uint64_t(a) + b) % kP) << a << " " << b;
    EXPECT_EQ(Tausworthe::_multmod(a, b), uint64_t(a) * b % kP) << a << " " << b;
  }
  // The stride meets few pairs of two edge words, so all 13 * 13 are multiplied here.
  for (unsigned a : edgeWords())
    for (unsigned b : edgeWords()) EXPECT_EQ(Tausworthe::_multmod(a, b), uint64_t(a) * b % kP);
}

TEST(Tausworthe, OldStyleMixerIsSeventeenthPower) {
  std::mt19937 rng(7);
  for (int i = 0; i < 500; ++i) {
    unsigned x = rng(), s = rng();
    EXPECT_EQ(Tausworthe::_encryptWithSeed(x, s), powMod(x ^ s, 17));
  }
  // Equal input and seed cancel in the XOR, and 0 stays 0 under any positive power.
  EXPECT_EQ(Tausworthe::_encryptWithSeed(12345, 12345), 0u);
  EXPECT_EQ(Tausworthe::_encryptWithSeed(1, 0), 1u);
  // The input is 4 modulo kP, and 4^17 = 2^34 = 4 * 2^32, which reduces to 4 * 5 = 20.
  EXPECT_EQ(Tausworthe::_encryptWithSeed(4294967295u, 0), powMod(4294967295u, 17));
}

TEST(Tausworthe, NumToStrCodesHexDigitsPlusOne) {
  // Eight hex digits and the terminating zero. Adding 1 to a digit keeps zero bytes out of the
  // text, so even the number 0 gives eight characters.
  char out[9];
  Tausworthe::numToStr(out, 0);
  EXPECT_EQ(std::string(out, 8), std::string(8, '\1'));
  EXPECT_EQ(out[8], '\0');
  Tausworthe::numToStr(out, 4294967295u);
  // Octal 20 is 16, the digit 15 plus 1.
  EXPECT_EQ(std::string(out, 8), std::string(8, '\20'));
  Tausworthe::numToStr(out, 305419896u);  // 0x12345678
  // The least significant digit comes first: 8 is stored as 9, and the leading 1 ends up last as
  // 2.
  const char expected[] = {9, 8, 7, 6, 5, 4, 3, 2};
  EXPECT_EQ(std::string(out, 8), std::string(expected, 8));
}

TEST(Tausworthe, FixedTablesHaveTheirSizes) {
  EXPECT_EQ(std::string(Tausworthe::padding).size(), 151u);
  // Counted in bytes: 250 words of 4 bytes.
  EXPECT_EQ(sizeof(Tausworthe::seedbuf250), 1000u);
}

// Generator tests seed process-wide state: each runs in its own child.
using GeneratorTest = IsolatedDirTest;

// The first 32 words form a triangular bit matrix: word k has bit k set and all lower bits clear,
// which makes the words linearly independent. For k = 5 the mask is 31. Word 31 has no free bits
// left, so it must be exactly 2^31.
void expectSeededState(const Tausworthe& t) {
  EXPECT_EQ(t.stateWord(0) & 1u, 1u);
  EXPECT_EQ(t.stateWord(31), 2147483648u);
  for (unsigned k = 0; k < 32; ++k) {
    EXPECT_EQ((t.stateWord(k) >> k) & 1u, 1u) << k;
    EXPECT_EQ(t.stateWord(k) & ((1u << k) - 1u), 0u) << k;
  }
  EXPECT_EQ(t.stateIndex(), 0u);
}

TEST_F(GeneratorTest, SeededStateIsTriangularInBothStyles) {
  ZOV_RUN_ISOLATED({
    RandomKernel250 old(42);
    expectSeededState(old);
    RandomKernel250 byId("place", UINT_MAX, Verbosity("silent"));
    expectSeededState(byId);
  });
}

TEST_F(GeneratorTest, DrawsFollowTheR250Recurrence) {
  ZOV_RUN_ISOLATED({
    RandomKernel250 gen(99);
    std::vector<unsigned> x;
    for (unsigned i = 0; i < 250; ++i) x.push_back(gen.stateWord(i));
    for (unsigned n = 250; n < 250 * 5 + 17; ++n) {
      // The first draw, n = 250, is x[0] ^ x[147]. The loop makes 1017 draws, four rounds of the
      // 250 words plus 17, which is why the index ends at 17.
      x.push_back(x[n - 250] ^ x[n - 103]);
      ASSERT_EQ(gen.draw(), x[n]) << n;
    }
    EXPECT_EQ(gen.stateIndex(), 17u);
  });
}

TEST_F(GeneratorTest, SameSeedSameSequenceAndDifferentSeedsDiffer) {
  ZOV_RUN_ISOLATED({
    RandomKernel250 a(1234), b(1234), c(1235);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
      // The conversion to unsigned draws a number, so each value is stored once and both
      // comparisons below see the same draw.
      unsigned va = a, vb = b, vc = c;
      EXPECT_EQ(va, vb);
      differs |= va != vc;
    }
    EXPECT_TRUE(differs);
    RandomKernel250 id1("A", 3, Verbosity("silent")), id2("A", 3, Verbosity("silent"));
    RandomKernel250 id3("A", 4, Verbosity("silent")), id4("B", 3, Verbosity("silent"));
    bool counterDiffers = false, identDiffers = false;
    for (int i = 0; i < 1000; ++i) {
      // id3 differs from id1 only in the counter and id4 only in the identifier, so each part is
      // shown to matter by itself.
      unsigned v1 = id1, v2 = id2, v3 = id3, v4 = id4;
      EXPECT_EQ(v1, v2);
      counterDiffers |= v1 != v3;
      identDiffers |= v1 != v4;
    }
    EXPECT_TRUE(counterDiffers);
    EXPECT_TRUE(identDiffers);
  });
}

// Two external seeds need two processes; identifier and counter stay the same, so only the
// external seed can change the draws.
TEST_F(GeneratorTest, NewStyleDependsOnExternalSeed) {
  writeFile("seeds.in", "0\n1\n");
  ZOV_RUN_ISOLATED({
    RandomKernel250 g("A", 0, Verbosity("silent"));
    std::string s;
    for (int i = 0; i < 50; ++i) s += std::to_string(g.draw()) + " ";
    writeFile("ext1.txt", s);
  });
  writeFile("seeds.in", "0\n2\n");
  std::filesystem::remove("seeds.out");
  ZOV_RUN_ISOLATED({
    RandomKernel250 g("A", 0, Verbosity("silent"));
    std::string s;
    for (int i = 0; i < 50; ++i) s += std::to_string(g.draw()) + " ";
    writeFile("ext2.txt", s);
  });
  EXPECT_NE(readFile("ext1.txt"), readFile("ext2.txt"));
  // An empty first file would also satisfy the inequality above.
  EXPECT_FALSE(readFile("ext1.txt").empty());
}

// Seeds are handed out when a kernel is made, not when a generator is declared: lazy is declared
// before k but gets 503, after k's 502.
TEST_F(GeneratorTest, GeneratorsInCreationOrderTakeConsecutiveSeeds) {
  writeFile("seeds.in", "0\n500\n");
  ZOV_RUN_ISOLATED({
    RandomDouble d(0.0, 1.0);
    RandomUnsigned u;
    RandomRawUnsigned lazy;  // takes its seed at its first draw
    RandomKernel250 k(UINT_MAX);
    EXPECT_EQ(d.getSeed(), 500u);
    EXPECT_EQ(u.getSeed(), 501u);
    EXPECT_EQ(k.getSeed(), 502u);
    (void)lazy.draw();
    ASSERT_TRUE(lazy.isCreated());
    EXPECT_EQ(lazy.kernel()->getSeed(), 503u);
  });
}

// The upper end is excluded. The checks on lo and hi make sure that the draws also reach within
// 0.1 of both ends, and the fixed seed 17 keeps the result repeatable.
TEST_F(GeneratorTest, DoublesStayInRange) {
  ZOV_RUN_ISOLATED({
    RandomDouble d(-3.0, 5.0, 17);
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < 100000; ++i) {
      double v = d;
      ASSERT_GE(v, -3.0);
      ASSERT_LT(v, 5.0);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    EXPECT_LT(lo, -2.9);
    EXPECT_GT(hi, 4.9);
    RandomNumberGeneratorT<RandomKernel250> small(0.0, 2e-4);  // accepted
    EXPECT_LT(double(small), 2e-4);
  });
}

TEST_F(GeneratorTest, RangeChecksAreFatal) {
  const auto abort = ::testing::KilledBySignal(SIGABRT);
  EXPECT_EXIT(RandomDouble(0.0, 1e-4), abort,
              HasText("\n Range too small for random number generator   (Fatal error in r250.h:"));
  EXPECT_EXIT(RandomDouble(1.0, 1.0), abort,
              HasText("\n Invalid range for random number generator  (Fatal error in r250.h:"));
  EXPECT_EXIT(RandomDouble(2.0, 1.0), abort, HasText(" Invalid range for random number generator"));
  // Comparisons with NaN are false, so a check that only looked for high <= low would let it
  // through.
  EXPECT_EXIT(RandomDouble(std::nan(""), 1.0), abort,
              HasText(" Invalid range for random number generator"));
  // The kernel (and the seed choice) comes before the range test.
  writeFile("seeds.in", "0\n64\n");
  EXPECT_EXIT(RandomDouble(1.0, 1.0), abort, HasText("The random seed for this run was 64\n"));
}

TEST_F(GeneratorTest, OldStyleGeneratorHasNoIdentifier) {
  auto ask = [] {
    RandomKernel250 g(5);
    (void)g.getLocIdent();
  };
  EXPECT_EXIT(ask(), ::testing::KilledBySignal(SIGABRT),
              HasText("\nCan't call getLocIdent() with old-style seed  (Fatal error in "));
  auto askCounter = [] {
    RandomKernel250 g(5);
    (void)g.getCounter();
  };
  // getCounter() stops with the same text, which names getLocIdent().
  EXPECT_EXIT(askCounter(), ::testing::KilledBySignal(SIGABRT),
              HasText("Can't call getLocIdent() with old-style seed"));
  ZOV_RUN_ISOLATED({
    RandomKernel250 g("here", 9, Verbosity("silent"));
    EXPECT_STREQ(g.getLocIdent(), "here");
    EXPECT_EQ(g.getCounter(), 9u);
  });
}

// A bound of 1 leaves only the result 0, yet a raw value must be used up. The 300 passes take the
// index past its wrap from 249 to 0. The second part shows that a bounded draw is the raw value
// modulo the bound.
TEST_F(GeneratorTest, BoundedDrawOfOneIsZeroAndAdvances) {
  ZOV_RUN_ISOLATED({
    RandomUnsigned u;
    for (unsigned i = 0; i < 300; ++i) {
      EXPECT_EQ(u.stateIndex(), i % 250);
      EXPECT_EQ(u(1), 0u);
    }
    RandomUnsigned v(0, 4294967295.0, 31), w(0, 4294967295.0, 31);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(v(1000), w.draw() % 1000);
  });
}

// Until the first draw there is no kernel, no log and no external seed; 4294967295 is what
// getExternalSeed() returns while none is chosen.
TEST_F(GeneratorTest, RawGeneratorSeedsLazily) {
  ZOV_RUN_ISOLATED({
    RandomRawUnsigned never;
    RandomRawUnsigned later(321);
    EXPECT_FALSE(never.isCreated());
    EXPECT_FALSE(SeedHandler::haveRandObj());
    EXPECT_EQ(RandomRoot::getExternalSeed(), 4294967295u);
    EXPECT_FALSE(exists("seeds.out"));
    RandomKernel250 reference(321);
    unsigned first = later;
    EXPECT_EQ(first, reference.draw());
    for (int i = 0; i < 500; ++i) EXPECT_EQ(later(97), reference.draw() % 97);
    RandomRawUnsigned byId("id", 2, Verbosity("silent"));
    RandomKernel250 refById("id", 2, Verbosity("silent"));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(byId.draw(), refById.draw());
    // The never-drawn generator took no automatic seed.
    RandomKernel250 automatic(UINT_MAX);
    EXPECT_EQ(automatic.getSeed(), RandomRoot::getExternalSeed());
    EXPECT_FALSE(never.isCreated());
  });
  // Only the two explicit seeds are logged after the external seed.
  std::string log = readFile("seeds.out");
  // The search starts at index 2, behind the flag line, and so finds the end of the external
  // seed's line; the explicit seeds follow it.
  EXPECT_EQ(log.substr(log.find('\n', 2) + 1), "321\n321\n");
}

// The explicit seed 42 uses up no automatic seed, so loud is the first to take one and gets the
// external seed 8 itself.
TEST_F(GeneratorTest, SeedLinesFollowMajorStatsLevel) {
  writeFile("seeds.in", "0\n8\n");
  ZOV_RUN_ISOLATED({
    ::testing::internal::CaptureStdout();
    RandomKernel250 quiet(42, Verbosity("silent"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ::testing::internal::CaptureStdout();
    RandomKernel250 loud(UINT_MAX, Verbosity("0_0_1"));
    RandomKernel250 byId("spot", UINT_MAX, Verbosity("0_0_1"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "_seed = 8\nExternal seed = 8 local id = spot counter = 0\n");
  });
}

// Replays fixed raw values through the draw forms.
struct FakeKernel {
  // Static because the generator template builds its own kernel, so a test can reach the values
  // only through the class.
  static std::deque<unsigned> values;
  FakeKernel(unsigned, const Verbosity&) {}
  // front() on an empty deque is undefined, so a test must queue at least one value for each raw
  // draw.
  unsigned draw() {
    unsigned v = values.front();
    values.pop_front();
    return v;
  }
};
std::deque<unsigned> FakeKernel::values;

// A result equals low + (high - low) * raw / 2^32. The expected values are exact in a double, so
// plain equality is right; the largest raw value stays 2^-32 below 1.
TEST(RandomNumberGeneratorT, DoubleDrawScalesRawValue) {
  RandomNumberGeneratorT<FakeKernel> unit(0.0, 1.0);
  FakeKernel::values = {0u, 4294967295u, 2147483648u};
  EXPECT_EQ(double(unit), 0.0);
  EXPECT_EQ(double(unit), 1.0 - std::ldexp(1.0, -32));
  EXPECT_EQ(double(unit), 0.5);
  RandomNumberGeneratorT<FakeKernel> shifted(-2.5, 7.5);
  // 1073741824 is 2^30, a quarter of the raw range: -2.5 + 10 * 0.25 = 0.
  FakeKernel::values = {0u, 1073741824u};
  EXPECT_EQ(double(shifted), -2.5);
  EXPECT_EQ(double(shifted), 0.0);
}

TEST(RandomShuffle, SwapsEachElementWithBoundedDraw) {
  // g(n) = n - 1 swaps each element with itself; g(n) = 0 rotates.
  struct Last {
    unsigned operator()(unsigned n) { return n - 1; }
  } last;
  struct First {
    unsigned operator()(unsigned) { return 0; }
  } first;
  std::vector<int> a{0, 1, 2, 3, 4};
  randomShuffle(a.begin(), a.end(), last);
  EXPECT_EQ(a, (std::vector<int>{0, 1, 2, 3, 4}));
  // Swapping positions 1 to 4 in turn with position 0 gives 1 0 2 3 4, then 2 0 1 3 4, 3 0 1 2 4
  // and 4 0 1 2 3.
  randomShuffle(a.begin(), a.end(), first);
  EXPECT_EQ(a, (std::vector<int>{4, 0, 1, 2, 3}));
  std::vector<int> empty;
  // Nothing to compare: the call only has to return without touching an element.
  randomShuffle(empty.begin(), empty.end(), first);
}

// Sorting must give back 0 to 99, so no element is lost or doubled. A uniform shuffle leaves one
// element in place on average, whatever the length, so the limit of 10 leaves ample room for an
// automatic seed.
TEST_F(GeneratorTest, ShuffleGivesPermutations) {
  ZOV_RUN_ISOLATED({
    RandomUnsigned g;
    std::vector<int> v(100);
    std::iota(v.begin(), v.end(), 0);
    randomShuffle(v.begin(), v.end(), g);
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 100; ++i) EXPECT_EQ(sorted[i], i);
    int fixedPoints = 0;
    for (int i = 0; i < 100; ++i) fixedPoints += v[i] == i;
    EXPECT_LT(fixedPoints, 10);
  });
}

// The copy is taken in the middle of the state, after 77 draws. Drawing from both in turn would
// expose shared state, and 600 draws go round the 250 words more than twice.
TEST_F(GeneratorTest, CopyReplaysTheSequence) {
  ZOV_RUN_ISOLATED({
    RandomKernel250 a(5);
    for (int i = 0; i < 77; ++i) (void)a.draw();
    RandomKernel250 b(a);
    for (int i = 0; i < 600; ++i) EXPECT_EQ(a.draw(), b.draw());
  });
}

}  // namespace
