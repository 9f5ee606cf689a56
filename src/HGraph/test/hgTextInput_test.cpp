// The in-memory token scanner against plain byte-by-byte references on
// random text, and its number parsing against std::from_chars.
#include "HGraph/hgTextInput.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "hgTestFiles.h"

namespace {

// The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
bool refSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Narrower than refSpace: a vertical tab or form feed ends a word but is not skipped as a blank,
// so a word asked for there is empty.
bool refBlank(char c) { return c == ' ' || c == '\t'; }

// Runs of blanks, line ends, word bytes and odd bytes (controls, high bytes,
// NUL), so that runs end at every offset within the scanner's 8-byte steps.
std::string randomText(std::mt19937& rng, std::size_t n) {
  static constexpr char kPieces[] = {' ',  ' ',    '\t',   '\n',   '\r',   '\v',   '\f',
                                     'a',  'b',    '1',    '.',    '\x01', '\x1f', '!',
                                     '\"', '\x7f', '\x80', '\xe9', '\xff', '\0'};
  std::string s;
  while (s.size() < n) s.append(1 + rng() % 11, kPieces[rng() % sizeof kPieces]);
  // The last run can overshoot n by up to 10 bytes, so the text is cut to the exact length.
  s.resize(n);
  return s;
}

// The reference scanner: position and line in `text`.
struct RefScan {
  // Held by reference, so the text must outlive the scanner and the views that token() returns.
  const std::string& text;
  std::size_t p = 0;
  int line = 1;

  // "\n", "\r" and "\r\n" each count as one line end. Anywhere else, and at the end of the text,
  // nothing moves and the result is false.
  bool eatEol() {
    if (p >= text.size()) return false;
    if (text[p] == '\n') {
      ++p;
    } else if (text[p] == '\r') {
      ++p;
      if (p < text.size() && text[p] == '\n') ++p;
    } else {
      return false;
    }
    ++line;
    return true;
  }
  void skipBlanks() {
    while (p < text.size() && refBlank(text[p])) ++p;
  }
  // Line ends go through eatEol() so that they are counted: " \r\n\t" moves p by four and line by
  // one.
  void skipSpace() {
    while (p < text.size() && refSpace(text[p]))
      if (!eatEol()) ++p;
  }
  // Skips nothing first, so it returns an empty view when p stands on a space or at the end.
  std::string_view token() {
    const std::size_t b = p;
    while (p < text.size() && !refSpace(text[p])) ++p;
    return std::string_view(text).substr(b, p - b);
  }
};

// parseDouble as it is specified: one leading '+' dropped, then the whole
// rest read by from_chars.
bool refParseDouble(std::string_view tok, double& out) {
  // from_chars takes a leading '-' but no '+', hence the removal by hand. Only one is dropped, so
  // "+-1" reads as -1.
  if (!tok.empty() && tok[0] == '+') tok.remove_prefix(1);
  if (tok.empty()) return false;
  const auto res = std::from_chars(tok.data(), tok.data() + tok.size(), out);
  // from_chars stops quietly at the first byte it cannot use; the pointer test is what refuses
  // "12x" and "1.2.3". The error test refuses "1e400", which is out of range.
  return res.ec == std::errc() && res.ptr == tok.data() + tok.size();
}

}  // namespace

TEST(HGTextInput, WordsBlanksAndLinesMatchAByteScan) {
  hgtest::ScratchDir dir;
  const std::string path = dir / "t.txt";
  std::mt19937 rng(7);
  for (int t = 0; t < 400; ++t) {
    const std::string text = randomText(rng, rng() % 160);
    hgtest::writeText(path, text);
    HGTextInput in;
    ASSERT_TRUE(in.open(path));
    ASSERT_EQ(in.size(), text.size());
    // Taken before anything is read, so later marks minus this one are offsets comparable with
    // ref.p.
    const char* const begin = in.mark().p;
    RefScan ref{text};
    for (int step = 0; step < 400 && !in.atEnd(); ++step) {
      std::string_view got, want;
      switch (rng() % 5) {
        case 0:
          in.skipBlanks();
          ref.skipBlanks();
          break;
        case 1:
          got = in.wordOnLine();
          ref.skipBlanks();
          want = ref.token();
          break;
        case 2:
          got = in.word();
          ref.skipSpace();
          want = ref.token();
          break;
        case 3:
          EXPECT_EQ(in.eatEol(), ref.eatEol());
          break;
        default:
          // Past one byte, whatever it is, to start scans at odd places.
          in.get();
          // Only the position moves: a line end passed by get() is not counted. Stepping over the
          // '\r' of a "\r\n" also leaves a lone '\n' for the next scan to count.
          ++ref.p;
      }
      ASSERT_EQ(got, want) << "case " << t << " step " << step;
      ASSERT_EQ(std::size_t(in.mark().p - begin), ref.p) << "case " << t << " step " << step;
      ASSERT_EQ(in.line(), ref.line) << "case " << t << " step " << step;
    }
  }
}

TEST(HGTextInput, ParseDoubleReadsAsFromChars) {
  const char* fixed[] = {"0",
                         "-0",
                         "-0.0",
                         "+5",
                         "+-1",
                         "-",
                         "+",
                         ".5",
                         "-.5",
                         "5.",
                         "0.1",
                         "0.30000000000000004",
                         "123456789012345",
                         "1234567890123456",
                         "9007199254740993",
                         "0.000000000000001",
                         "0.0000000000000001",
                         "00012.500",
                         "1e22",
                         "1e400",
                         "nan",
                         "inf",
                         "12x",
                         "1.2.3",
                         "--1",
                         "4294967296.75"};
  auto check = [](const std::string& tok) {
    // Both start from the same odd value, but they are compared only after a successful parse.
    double got = -7.0, want = -7.0;
    const bool ok = HGTextInput::parseDouble(tok, got);
    ASSERT_EQ(ok, refParseDouble(tok, want)) << "'" << tok << "'";
    if (ok) {
      // Comparing bytes tells -0.0 from 0.0, which == would not, and lets an identical NaN pass,
      // which == would refuse.
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "'" << tok << "'";
    }
  };
  for (const char* tok : fixed) check(tok);

  // Random decimals of up to 20 digits on either side of the point, with
  // signs, exponents and stray characters now and then.
  std::mt19937_64 rng(11);
  auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char('0' + rng() % 10);
    return s;
  };
  for (int t = 0; t < 200000; ++t) {
    std::string tok;
    const unsigned sign = rng() % 6;
    if (sign == 0) tok += '-';
    if (sign == 1) tok += '+';
    tok += digits(int(rng() % 12));
    if (rng() % 3) tok += '.' + digits(int(rng() % 12));
    // These digits lengthen whichever part was written last, giving a fraction of up to 11 + 9 =
    // 20 digits.
    if (rng() % 20 == 0) tok += digits(int(rng() % 10));
    if (rng() % 25 == 0) tok += "e" + std::to_string(int(rng() % 60) - 30);
    // The position may equal the length, so a stray character can also land at the end, and an
    // empty token does not cause a modulo by zero.
    if (rng() % 50 == 0) tok.insert(rng() % (tok.size() + 1), 1, "x-+. "[rng() % 5]);
    check(tok);
  }
}

TEST(HGTextInput, CaseBlindWordComparison) {
  EXPECT_TRUE(HGTextInput::iequals("NetDegree", "netdegree"));
  EXPECT_TRUE(HGTextInput::iequals("NetDegree", "NETDEGREE"));
  EXPECT_TRUE(HGTextInput::iequals("", ""));
  EXPECT_FALSE(HGTextInput::iequals("NetDegree", "NetDegre"));
  EXPECT_FALSE(HGTextInput::iequals("NetDegree", "NetDegreX"));
  // In ASCII '1' is 0x31 and '!' is 0x21. They differ just in the bit that separates upper from
  // lower case letters, so folding that bit on every byte would wrongly make them equal.
  EXPECT_FALSE(HGTextInput::iequals("a1", "a!"));
}
