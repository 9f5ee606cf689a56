/*
 * Runs the dravLex scanner on small inputs and checks token codes, integers, quoted names and
 * white space. A case builds a Lex, which writes its text to lex.txt and points the global
 * dravLex::fp at it; the scanner function under test reads from that stream, and the bytes left
 * over show how far it went. Because the stream and the line count are global, one Lex must be
 * destroyed before the next is built.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "libdrav/dravApi.h"
#include "libdrav/dravLexer.h"

namespace {

// The lexer reading `text` from a file of its own.
class Lex {
 public:
  explicit Lex(const std::string& text) {
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before fopen reads it.
    std::ofstream("lex.txt", std::ios::binary) << text;
    dravLex::fp = std::fopen("lex.txt", "r");
    // The line numbers in the expected messages count from 0, so the counter must not carry over
    // from an earlier input.
    dravLex::line_count = 0;
  }
  ~Lex() {
    std::fclose(dravLex::fp);
    dravLex::fp = nullptr;
  }
  // What is left of the input.
  std::string rest() {
    std::string s;
    // c is an int so that the byte 0xff stays distinct from EOF. The loop drains the stream, so a
    // scanner call after it would find nothing left.
    for (int c = std::getc(dravLex::fp); c != EOF; c = std::getc(dravLex::fp))
      s += static_cast<char>(c);
    return s;
  }
};

}  // namespace

// The rest column fixes how much input a keyword takes. RECT, REC and RECTANGLE give 1 and swallow
// the white space behind them, while CPD, NAMES and PORT stop at their last letter. PADDING gives
// 45 with DING unread. Code 0 covers both the end of input and a word that matches nothing.
TEST(DravTokenizer, KeywordCodes) {
  struct Case {
    const char* input;
    int code;
    const char* rest;
  } cases[] = {
      {"RECT 0 0 10 10 1", 1, "0 0 10 10 1"},
      {"REC 0 0 10 10 1", 1, "0 0 10 10 1"},
      {"RECTANGLE\n5", 1, "5"},
      {"AREA 1", 2, "1"},
      {"CLF 1", 3, "1"},
      {"PATH 1", 4, "1"},
      {"CPD 1", 5, " 1"},
      {"CPR", 6, ""},
      {"CIRCLE 1", 7, "1"},
      {"SNAM 1", 8, "1"},
      {"TEXT 'a'", 9, "'a'"},
      {"ATTR x", 10, "x"},
      {"XCALL 1", 11, "1"},
      {"DETAIL 1", 12, "1"},
      {"DIAG 1", 13, "1"},
      {"STRUCT 1", 14, "1"},
      {"OBJ 1", 15, "1"},
      {"NAMES 1", 16, " 1"},
      {"BOUNDARY 1", 17, "1"},
      {"LIB 1", 18, "1"},
      {"SYMBOLIC 1", 19, "1"},
      {"PORTS 1", 20, " 1"},
      {"CONNECT 1", 21, "1"},
      {"DTEXT 1", 22, "1"},
      {"NAME 1", 23, " 1"},
      {"NAMEX", 23, "X"},
      {"PORT 1", 24, " 1"},
      {"PORX", 24, "X"},
      {"PREL 1", 25, "1"},
      {"DESIGNATED 1", 26, "1"},
      {"EPOT 1", 27, "1"},
      {"EVQ 1", 28, "1"},
      {"GROUND 1", 29, "1"},
      {"INOUT 1", 31, "1"},
      {"INPUT 1", 33, "1"},
      {"INTERNAL 1", 35, "1"},
      {"OUT 1", 36, " 1"},
      {"OUTPUT 1", 37, "1"},
      {"UDEF 1", 38, "1"},
      {"UKN 1", 39, "1"},
      {"(x", 40, "x"},
      {")x", 41, "x"},
      {"LOGIC 1", 42, "1"},
      {"PWR 1", 43, "1"},
      {"FEED 1", 44, "1"},
      {"PADDING", 45, "DING"},
      {"FIXED 1", 47, "1"},
      {"QUAL 1", 49, "1"},
      {"RENAMED 1", 51, "1"},
      {"IN 1", 53, " 1"},
      {"GND 1", 54, "1"},
      {"BIDIR 1", 55, "1"},
      {"IO 1", 56, " 1"},
      {"12 'q' ab ; comment\n\n  RECT 1", 1, "1"},
      {"", 0, ""},
      {"Rect", 0, "ect"},
      {"NAMBER", 0, "BER"},
      {"\xff RECT", 0, " RECT"},
  };
  for (const Case& c : cases) {
    Lex lex(c.input);
    EXPECT_EQ(dravLex::get_token(), c.code) << c.input;
    EXPECT_EQ(lex.rest(), c.rest) << c.input;
  }
}

TEST(DravTokenizer, PaddingThenDiagnosticAndLineCount) {
  Lex lex("PADDING\n;x\nRECT\n");
  EXPECT_EQ(dravLex::get_token(), 45);
  // The first call stopped after PAD, so this one starts at DING, whose first letters match the
  // DIAG keyword, code 13. It also takes the newline, hence the line count of 1.
  EXPECT_EQ(dravLex::get_token(), 13);
  EXPECT_EQ(dravLex::line_count, 1);
  EXPECT_EQ(dravLex::get_token(), 1);
  // Skipping the comment line makes the count 2, and the newline taken after RECT makes it 3.
  EXPECT_EQ(dravLex::line_count, 3);
  EXPECT_EQ(dravLex::get_token(), 0);
  // A plain end of input returns 0 as an unknown word does; this flag tells the two apart.
  EXPECT_FALSE(dravLex::unknownWord);
}

TEST(DravTokenizer, UnknownWordsAreFlagged) {
  {
    Lex lex("HELLO");
    EXPECT_EQ(dravLex::get_token(), 0);
    EXPECT_TRUE(dravLex::unknownWord);
    EXPECT_EQ(dravLex::unknownText, "H");
  }
  {
    Lex lex("NAMBER");
    EXPECT_EQ(dravLex::get_token(), 0);
    EXPECT_TRUE(dravLex::unknownWord);
    // The text holds the letters read while a keyword was still possible: NAM could become NAME,
    // and B rules that out.
    EXPECT_EQ(dravLex::unknownText, "NAM");
  }
}

TEST(DravTokenizer, Integers) {
  struct Case {
    const char* input;
    int result;
    int value;
    const char* rest;
    const char* err;
  } cases[] = {
      {"12\n34 ", 1, 1234, " ", ""},
      {"12 ", 1, 12, " ", ""},
      {"  -7;", 1, -7, ";", ""},
      {" ;", 0, -1, ";", ""},
      {"5)", 1, 5, ")", ""},
      {"5", 1, 5, "", ""},
      {"", 0, -1, "", ""},
      {"\nRECT", 0, -1, "ECT", "Non displayable character on line# 1"},
      {"2147483647 ", 1, 2147483647, " ", ""},
      {"-2147483648 ", 1, -2147483647 - 1, " ", ""},
      {"2147483648 ", 0, -1, " ", "Number 2147483648 out of range on line# 0\n"},
      {"12\xe9", 1, 12, "\xe9", ""},
  };
  for (const Case& c : cases) {
    Lex lex(c.input);
    // Starting from -1 lets the failing rows show that getInt leaves the output untouched.
    int v = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(dravLex::getInt(&v), c.result) << c.input;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.input;
    EXPECT_EQ(v, c.value) << c.input;
    EXPECT_EQ(lex.rest(), c.rest) << c.input;
  }
  // A NUL byte inside the field.
  {
    // The octal escape ends after three digits, so the 2 is a character of its own. The explicit
    // length keeps the NUL, at which a plain C string would end.
    Lex lex(std::string("1\0002 ", 4));
    int v = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(dravLex::getInt(&v), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Non displayable character on line# 0");
  }
  // Longest number text.
  {
    Lex lex(std::string(255, '1') + " ");
    int v;
    testing::internal::CaptureStderr();
    EXPECT_EQ(dravLex::getInt(&v), 0);  // fits the text, not the range
    testing::internal::GetCapturedStderr();
  }
  {
    // 253 zeros and two digits make 255 characters, the longest text accepted.
    Lex lex(std::string(253, '0') + "12 ");
    int v = 0;
    EXPECT_EQ(dravLex::getInt(&v), 1);
    EXPECT_EQ(v, 12);
  }
  {
    // One character over the limit fails on length alone, although the value would be 0.
    Lex lex(std::string(256, '0') + " ");
    int v = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(dravLex::getInt(&v), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Number longer than 255 characters on line# 0\n");
  }
}

TEST(DravTokenizer, QuotedNames) {
  struct Case {
    const char* input;
    int result;
    const char* name;
    int lines;
    const char* err;
  } cases[] = {
      {"'it''s'", 1, "it's", 0, ""},
      {"  'a\nb' x", 1, "ab", 1, ""},
      {"''", 1, "", 0, ""},
      {"x'", 0, "", 0, "Something wrong with Qstring. Looking at char 'x', line #0\n"},
      {"'open", 0, "", 0, "failed on line# 0"},
  };
  for (const Case& c : cases) {
    Lex lex(c.input);
    // The old content shows that a failing call empties the name rather than leaving it as it was.
    char name[DRAV_NAME_CAPACITY] = "stale";
    testing::internal::CaptureStderr();
    EXPECT_EQ(dravLex::Qstring(name), c.result) << c.input;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.input;
    EXPECT_STREQ(name, c.name) << c.input;
    EXPECT_EQ(dravLex::line_count, c.lines) << c.input;
  }
}

TEST(DravTokenizer, NameCapacityBoundary) {
  // One place is kept for the terminating NUL, so a capacity of 1024 holds names of up to 1023
  // characters.
  const std::string fits(DRAV_NAME_CAPACITY - 1, 'n');
  {
    Lex lex("'" + fits + "' 'next'");
    std::string buf(DRAV_NAME_CAPACITY + 16, '#');
    EXPECT_EQ(dravLex::Qstring(buf.data()), 1);
    EXPECT_EQ(std::string(buf.c_str()), fits);
    // The first byte behind the allowed capacity still holds the filler, so nothing was written
    // past the end.
    EXPECT_EQ(buf[DRAV_NAME_CAPACITY], '#');
  }
  {
    Lex lex("'" + fits + "n' 'next'");
    std::string buf(DRAV_NAME_CAPACITY + 16, '#');
    testing::internal::CaptureStderr();
    EXPECT_EQ(dravLex::Qstring(buf.data()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Name of 1024 characters on line 0 exceeds the limit of 1023, skipped\n");
    EXPECT_STREQ(buf.c_str(), "");
    // A rejected name writes the terminator at index 0 and leaves the rest of the buffer alone.
    EXPECT_EQ(buf[1], '#');
    // The long name was consumed whole.
    EXPECT_EQ(dravLex::Qstring(buf.data()), 1);
    EXPECT_STREQ(buf.c_str(), "next");
  }
}

TEST(DravTokenizer, SkipSpace) {
  Lex lex(" \r\n \nX");
  dravLex::skipSpace();
  // The carriage return is skipped as a blank; the two newlines alone are counted.
  EXPECT_EQ(dravLex::line_count, 2);
  EXPECT_EQ(lex.rest(), "X");
}
