/*
 * Pins down the string and allocation helpers of libqel with small direct calls, null and empty
 * input included. Library errors arrive as qelException pointers, which thrown turns into plain
 * text that a test can compare. The tests keep their data in locals and do not depend on one
 * another's order.
 */
#include <gtest/gtest.h>

#include <string>

#include "libqel/qel_exception.h"
#include "libqel/qel_strings.h"

namespace {

// Runs f and gives the message of the exception it throws, or a fixed text if it returns normally.
// The catcher owns the exception object, so the message is copied before the delete. Exceptions of
// other types pass through.
template <class F>
std::string thrown(F f) {
  try {
    f();
  } catch (qelException* e) {
    std::string s = e->what();
    delete e;
    return s;
  }
  return "(nothing thrown)";
}

}  // namespace

TEST(QelStrings, NullCountsAsEmpty) {
  EXPECT_EQ(qelStrcmp(nullptr, ""), 0);
  EXPECT_EQ(qelStrcmp(nullptr, nullptr), 0);
  EXPECT_LT(qelStrcmp(nullptr, "a"), 0);
  EXPECT_GT(qelStrcmp("a", nullptr), 0);
  // The limit of 2 ends the comparison after ab, before c and d can differ.
  EXPECT_EQ(qelStrNcmp("abc", "abd", 2), 0);
  EXPECT_LT(qelStrNcmp(nullptr, "a", 1), 0);
  EXPECT_EQ(qelStricmp("MeTal1", "metal1"), 0);
  EXPECT_LT(qelStricmp(nullptr, "A"), 0);
}

TEST(QelStrings, CopyAndConcatenate) {
  char buf[8];
  EXPECT_EQ(qelStrcpy(buf, "abc"), buf);
  EXPECT_STREQ(buf, "abc");
  // The whole message is compared, position suffix included, so a change to that suffix in the
  // library fails the test.
  EXPECT_EQ(thrown([&] { qelStrcpy(nullptr, "a"); }),
            "NULL Pointer: dst\n [file qel_strings line 97]\n");
  EXPECT_EQ(thrown([&] { qelStrcpy(buf, nullptr); }),
            "NULL Pointer: src\n [file qel_strings line 98]\n");

  // The joined string is a new block released with qelFree, while the result of qelStrdup further
  // down goes to delete[].
  char* ab = qelStradd("ab", "cd");
  EXPECT_STREQ(ab, "abcd");
  qelFree(ab);
  // A null second string gives a copy of its own, so both are freed once.
  const char* first = "ab";
  char* copy = qelStradd(first, nullptr);
  EXPECT_NE(copy, first);
  EXPECT_STREQ(copy, "ab");
  qelFree(copy);
  EXPECT_EQ(thrown([] { qelStradd(nullptr, "x"); }),
            "NULL Pointer: dst\n [file qel_strings line 119]\n");

  char* d = qelStrdup("xyz");
  EXPECT_STREQ(d, "xyz");
  delete[] d;
  EXPECT_EQ(qelStrdup(nullptr), nullptr);
  EXPECT_EQ(qelMalloc(0), nullptr);
  unsigned char* z = static_cast<unsigned char*>(qelMalloc(16));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(z[i], 0);
  qelFree(z);
  qelFree(nullptr);
}

TEST(QelStrings, CaseInPlace) {
  char s[] = "Metal1_Via";
  qelToLower(s);
  EXPECT_STREQ(s, "metal1_via");
  qelToUpper(s);
  EXPECT_STREQ(s, "METAL1_VIA");
  qelToLower(nullptr);
  qelToUpper(nullptr);
}

TEST(QelStrings, InsertCommas) {
  // Groups are counted from the right, so a short group comes first: 12345 in twos becomes 1 23
  // 45.
  struct Case {
    const char* in;
    uint32_t size;
    char sep;
    const char* out;
  } cases[] = {
      {"1234567", 3, ',', "1,234,567"}, {"123456", 3, ',', "123,456"}, {"12", 3, ',', "12"},
      {"123", 3, ',', "123"},           {"1234", 1, '.', "1.2.3.4"},   {"", 2, ',', ""},
      {"12345", 2, ' ', "1 23 45"},
  };
  for (const Case& c : cases) {
    // The old content shows that the result replaces the string and is not appended to it, even
    // when the input is empty.
    std::string out = "stale";
    qelInsertCommas(out, c.in, c.size, c.sep);
    EXPECT_EQ(out, c.out) << c.in << " / " << c.size;
  }
  std::string out;
  EXPECT_EQ(thrown([&] { qelInsertCommas(out, "12", 0, ','); }),
            "frequency > 0\n [file qel_strings line 181]\n");
}

TEST(QelStrings, NextPowerOfTwo) {
  // The result is strictly greater than n, so 8 gives 16 and 0 gives 1. The last pair holds the
  // largest n whose answer still fits in 32 bits.
  struct Case {
    uint32_t n, p;
  } cases[] = {{0, 1},
               {1, 2},
               {2, 4},
               {4, 8},
               {7, 8},
               {8, 16},
               {1u << 30, 1u << 31},
               {(1u << 31) - 1, 1u << 31}};
  for (const Case& c : cases) EXPECT_EQ(qelNextPowerOfTwoGreaterThan(c.n), c.p) << c.n;
  // Brute force over a range.
  for (uint32_t n = 0; n < 5000; ++n) {
    uint32_t p = 1;
    while (p <= n) p <<= 1;
    ASSERT_EQ(qelNextPowerOfTwoGreaterThan(n), p) << n;
  }
  // The power after 2^31 would need a 33rd bit, so the call has to throw.
  EXPECT_NE(thrown([] { qelNextPowerOfTwoGreaterThan(1u << 31); }), "(nothing thrown)");
}
