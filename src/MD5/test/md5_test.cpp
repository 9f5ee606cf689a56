/*
 * Checks the digest class against known digests and against itself. The cases cover finalised
 * one-shot objects, messages fed in pieces, the byte-order helpers and the misuses that must
 * abort. Most digest checks go through hexOf, which streams an object and therefore needs it
 * finalised first.
 */
#include "MD5/md5.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sstream>
#include <string>

namespace {

// Streaming is fatal before finalisation, so pass only finalised objects.
std::string hexOf(const MD5& m) {
  std::ostringstream os;
  os << m;
  return os.str();
}

// The n-letter text abcd...zabc...
std::string alphabetText(unsigned n) {
  std::string s;
  for (unsigned i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

TEST(MD5, Rfc1321TestSuite) {
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890"
       "123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(hexOf(MD5(c.text, true)), c.digest) << c.text;
}

// Padding adds one marker byte and an eight-byte length. 55 letters fill one block exactly (55 + 1
// + 8 = 64), while 56 spill into a second; 119 and 120 repeat that step one block later. 63, 64
// and 65 straddle a full block.
TEST(MD5, PaddingAroundBlockBoundaries) {
  const struct {
    unsigned length;
    const char* digest;
  } cases[] = {
      {55, "0d7ae056b2f015cd7dc67494efd658f1"},  {56, "31fcfb5165169eb55898e7e4cf34d19a"},
      {63, "1b30c0670c15e7da3c2ba7bce77ebe99"},  {64, "a2eaf6295c32adc403865fd96a2f182b"},
      {65, "eba2cce0ca8df47e62414a736b3105a2"},  {119, "b05187e08da41fa3ef16bd56afaafd99"},
      {120, "62af9b597a9f55e16ab2b897387fc052"}, {127, "f41f37f8b5a7782d5cfeafc43e3d3c1c"},
      {128, "3e8c1ccbd71838ef3df4b72e57fb9bf6"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hexOf(MD5(alphabetText(c.length).c_str(), true)), c.digest) << c.length;
}

// Each piece of 1000 bytes is 15 blocks and 40 bytes, so leftovers must carry over between
// updates. The total is exactly 15625 blocks, which leaves the padding a block of its own.
TEST(MD5, MillionLettersInPieces) {
  MD5 m;
  const std::string chunk(1000, 'a');
  for (int i = 0; i < 1000; ++i) m.update(chunk.c_str(), false);
  m.finalize();
  EXPECT_EQ(hexOf(m), "7707d6ae4e027c70eea2a935c2296f21");
}

// The digest of "abc" begins 90 01 50 98, which read lowest byte first is 0x98500190, or
// 2555380112.
TEST(MD5, UnsignedIsFirstFourDigestBytesLittleEndian) {
  EXPECT_EQ(static_cast<unsigned>(MD5("abc", true)), 2555380112u);
  MD5::Wrap128 w = MD5("abc", true);
  EXPECT_EQ(w.word[0], 0x98500190u);
  EXPECT_EQ(w.word[1], 0xb04fd23cu);
  EXPECT_EQ(w.word[2], 0x7d3f96d6u);
  EXPECT_EQ(w.word[3], 0x727fe128u);
}

TEST(MD5, SplitUpdatesEqualOneUpdate) {
  std::mt19937 rng(2024);
  for (int trial = 0; trial < 300; ++trial) {
    std::string text;
    unsigned len = rng() % 300;
    // Bytes run from 1 to 255, because a zero would end the text early in the constructor that
    // takes no length.
    for (unsigned i = 0; i < len; ++i) text += static_cast<char>(1 + rng() % 255);
    MD5 whole(text.c_str(), true);
    MD5 pieces;
    size_t pos = 0;
    while (pos < text.size()) {
      // A piece holds 0 to 79 bytes, so empty updates and pieces longer than a 64-byte block both
      // occur.
      size_t take = std::min<size_t>(text.size() - pos, rng() % 80);
      pieces.update(text.data() + pos, static_cast<unsigned>(take), false);
      pos += take;
    }
    pieces.finalize();
    ASSERT_EQ(hexOf(pieces), hexOf(whole)) << len;
  }
}

TEST(MD5, ZeroBytesCountWithLengthButEndText) {
  // The array has no terminator of its own; the zero in the middle is what stops the text form,
  // leaving the digest of "a".
  const char data[] = {'a', '\0', 'b'};
  EXPECT_EQ(hexOf(MD5(data, 3, true)), "70350f6027bce3713f6b76473084309b");
  MD5 asText;
  asText.update(data, true);  // stops at the zero byte
  EXPECT_EQ(hexOf(asText), "0cc175b9c0f1b6a831c399e269772661");
}

TEST(MD5, GetWordShowsOnlyCompleteBlocks) {
  MD5 m;
  EXPECT_EQ(m.getWord(0), 0x67452301u);
  EXPECT_EQ(m.getWord(3), 0x10325476u);
  const std::string text = alphabetText(63);
  // 63 bytes stay in the buffer and leave the words at their starting values. The next byte
  // completes the block and changes them.
  m.update(text.c_str(), false);
  EXPECT_EQ(m.getWord(0), 0x67452301u);
  m.update("x", false);
  EXPECT_NE(m.getWord(0), 0x67452301u);
  // After finalising, the words are the digest.
  MD5 f("abc", true);
  EXPECT_EQ(f.getWord(0), 2555380112u);
}

TEST(MD5, EncodeDecodeRoundTrip) {
  // The lowest byte comes first, so 0x04030201 becomes 1, 2, 3, 4. The length passed is in bytes:
  // 8 for two words.
  const unsigned words[2] = {0x04030201u, 0xddccbbaau};
  unsigned char bytes[8];
  MD5::encode(bytes, words, 8);
  const unsigned char expected[8] = {1, 2, 3, 4, 0xaa, 0xbb, 0xcc, 0xdd};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], expected[i]);
  unsigned back[2];
  MD5::decode(back, bytes, 8);
  EXPECT_EQ(back[0], words[0]);
  EXPECT_EQ(back[1], words[1]);
}

// Each statement runs in a child process, so the abort ends the child and not the test run. The
// expected text is a regular expression, hence the escaped parenthesis.
TEST(MD5DeathTest, StateErrorsAreFatal) {
  const auto abort = ::testing::KilledBySignal(SIGABRT);
  EXPECT_EXIT(
      {
        MD5 m("abc", true);
        m.update("x", false);
      },
      abort, "Can't update MD5 after final update  \\(Fatal error in md5.cpp:");
  EXPECT_EXIT(
      {
        MD5 m("abc", true);
        m.finalize();
      },
      abort, "Can't finalize twice  \\(Fatal error in md5.cpp:");
  EXPECT_EXIT(
      {
        MD5 m("abc", false);
        (void)static_cast<unsigned>(m);
      },
      abort, "Can't read values from non-finalized MD5  \\(Fatal");
  EXPECT_EXIT(
      {
        MD5 m("abc", false);
        (void)static_cast<MD5::Wrap128>(m);
      },
      abort, "Can't read values from non-finalized MD5  \\(Fatal");
  EXPECT_EXIT(
      {
        MD5 m;
        std::ostringstream os;
        os << m;
      },
      abort, "Can't output state of MD5 before finalization  \\(Fatal");
}

}  // namespace
