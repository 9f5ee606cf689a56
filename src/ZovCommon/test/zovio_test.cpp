/*
 * Exercises stream manipulators for reading text records. Some skip input, such as blanks, comment
 * lines or the rest of a line; the others check what comes next and end the process with a message
 * if it is wrong. The line counter ties them together: eathash advances the caller's variable, and
 * the checks put its value in their messages. The death tests match those messages, and readHeader
 * chains the manipulators into a small reader to show that the kind of line end changes neither
 * the values nor the line numbers.
 */
#include "ZovCommon/zovio.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

// The death tests take their expected message as a regular expression, so characters such as the
// dot in "1.0" or the parenthesis before "Fatal" must be escaped to stand for themselves.
std::string reEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (std::strchr(".[]{}()*+?^$|\\", c)) out += '\\';
    out += c;
  }
  return out;
}

// The whole message of a fatal report from zovio.cpp, up to its location.
std::string fatalMessage(const std::string& msg) {
  // The line number is matched as any digits, so edits to zovio.cpp that move the check do not
  // break the tests.
  return "\n" + reEscape(msg + "  (Fatal error in zovio.cpp:") + "[0-9]+\\)\n";
}

// Expects text with plain LF line ends; a CR-LF already there would gain a second CR.
std::string withCrLf(const std::string& lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Runs eathash once with the counter at start and returns the counter. If rest is given, it
// receives the input left unread.
int eathashCount(const std::string& text, int start, std::string* rest = nullptr) {
  std::istringstream in(text);
  int line = start;
  in >> eathash(line);
  if (rest) {
    // With a null character as delimiter, getline takes everything up to the end, line ends
    // included. If nothing is left, r stays empty.
    std::string r;
    std::getline(in, r, '\0');
    *rest = r;
  }
  return line;
}

}  // namespace

TEST(ZovIo, EathashSkipsBlankAndCommentLines) {
  const std::string text = "\n\n# a comment\n   \nNumNodes : 5\n";
  std::string rest;
  // Four line ends are passed: two empty lines, the comment and the line of blanks.
  EXPECT_EQ(eathashCount(text, 0, &rest), 4);
  EXPECT_EQ(rest, "NumNodes : 5\n");
  // A counter of -1 stays at -1 while the same input is skipped.
  EXPECT_EQ(eathashCount(text, -1, &rest), -1);
  EXPECT_EQ(rest, "NumNodes : 5\n");
  // CR-LF and lone CR line ends count one line each.
  EXPECT_EQ(eathashCount(withCrLf(text), 0, &rest), 4);
  EXPECT_EQ(rest, "NumNodes : 5\r\n");
  EXPECT_EQ(eathashCount("\r\r# c\r \rX", 10, &rest), 14);
  EXPECT_EQ(rest, "X");
}

TEST(ZovIo, EathashCases) {
  // A # opens a comment only as the first character after blanks, so "word # not a comment" is
  // left whole. The counter counts line ends and not lines, so a comment cut off by the end of
  // input adds nothing.
  struct Case {
    const char* text;
    int lines;
    const char* rest;
  } cases[] = {
      {"", 0, ""},
      {"word # not a comment\n", 0, "word # not a comment\n"},
      {"  \t  x", 0, "x"},
      {"  # indented comment\n\t# another\nx", 2, "x"},
      {"# c1\n# c2\n\n\n  y z", 4, "y z"},
      {"# comment without end", 0, ""},
      {"\n\n", 2, ""},
      {"# c\r\n\r\n#c\r\nv", 3, "v"},
  };
  for (const Case& c : cases) {
    std::string rest;
    EXPECT_EQ(eathashCount(c.text, 0, &rest), c.lines) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
  }
}

TEST(ZovIo, EndOfInputSetsOnlyEof) {
  // Reading "5" already reaches the end of input, so the manipulators after it must cope with a
  // stream at its end.
  for (const char* text : {"5", "5\n", "5\r\n", "5\n# tail comment", "5  \n\n"}) {
    std::istringstream in(text);
    int line = 1;
    int n = 0;
    in >> eathash(line) >> my_isnumber(line) >> n >> needeol(line) >> eathash(line);
    EXPECT_EQ(n, 5) << text;
    EXPECT_TRUE(in.eof()) << text;
    // An ordinary extraction at the end of input would set the fail state, and a caller could not
    // tell a finished file from a bad number.
    EXPECT_FALSE(in.fail()) << text;
  }
}

TEST(ZovIo, SkiptoeolAndEatblank) {
  std::istringstream in("abc\r\ndef");
  in >> skiptoeol;
  // The line end is left unread, and for CR-LF that means stopping before the CR.
  EXPECT_EQ(in.peek(), '\r');
  std::istringstream b(" \t \nx");
  b >> eatblank;
  EXPECT_EQ(b.peek(), '\n');
  std::istringstream e("no end");
  e >> skiptoeol;
  EXPECT_TRUE(e.eof());
  EXPECT_FALSE(e.fail());
}

TEST(ZovIo, ChecksThatPass) {
  std::istringstream in("  \n");
  in >> needeol(3);
  // Blanks are skipped but the line end stays in the stream, where the next eathash can count it.
  EXPECT_EQ(in.peek(), '\n');
  std::istringstream cr("\t\r\n");
  cr >> needeol(3);
  EXPECT_EQ(cr.peek(), '\r');

  std::istringstream x("  x");
  x >> noeol(1);
  EXPECT_EQ(x.peek(), 'x');

  // A leading minus is accepted as the start of a number. A plus or a dot is not, as the failing
  // cases below show.
  for (const char* t : {"-3", "42", "  0"}) {
    std::istringstream s(t);
    s >> my_isnumber(1);
    EXPECT_FALSE(s.fail()) << t;
  }
  for (const char* t : {"abc", "  Zed"}) {
    std::istringstream s(t);
    s >> isword(1);
    EXPECT_FALSE(s.fail()) << t;
  }

  std::istringstream colon(" : 5");
  int n = 0;
  colon >> needword(":", -1) >> n;
  EXPECT_EQ(n, 5);

  // The word may stand on the next line.
  std::istringstream next("  \n  NumNets : 7");
  next >> needword("NumNets", 1) >> needword(":", 1) >> n;
  EXPECT_EQ(n, 7);

  // needcaseword ignores case, whereas needword refuses "Nodes" when "nodes" is wanted.
  for (const char* t : {"NODES", "Nodes", "nodes"}) {
    std::istringstream s(t);
    s >> needcaseword("nodes", 1);
    EXPECT_FALSE(s.fail()) << t;
  }

  // The word is copied: the manipulator outlives the caller's buffer.
  std::string word = "BENCH";
  auto m = needword(word.c_str(), 1);
  // The new text fits in the existing buffer, so a manipulator that had kept just the pointer
  // would now look for "xxxx".
  word = "xxxx";
  std::istringstream u("BENCH");
  u >> m;
  EXPECT_TRUE(u.eof());
}

using ZovIoDeathTest = ::testing::Test;

TEST(ZovIoDeathTest, FailedChecksNameTheLine) {
  // The lambdas capture nothing and so convert to plain function pointers, which lets each row
  // carry its own check. A line number of zero or below drops the "near line" part. Spacing is
  // compared exactly: needword puts a blank before the full stop after the number, needcaseword
  // does not.
  struct Case {
    const char* input;
    std::istream& (*check)(std::istream&);
    const char* message;
  };
  // Each check applied to its input; the fatal message it must give.
  static const Case cases[] = {
      {"  x", [](std::istream& s) -> std::istream& { return s >> needeol(7); },
       " End of line expected near line 7"},
      {"  x", [](std::istream& s) -> std::istream& { return s >> needeol(0); },
       " End of line expected"},
      {"  \n", [](std::istream& s) -> std::istream& { return s >> noeol(4); },
       " Unexpected end of line near line 4"},
      {"\r\n", [](std::istream& s) -> std::istream& { return s >> noeol(-1); },
       " Unexpected end of line"},
      {"", [](std::istream& s) -> std::istream& { return s >> noeol(2); },
       " Unexpected end of line near line 2"},
      {"+3", [](std::istream& s) -> std::istream& { return s >> my_isnumber(5); },
       " Number expected near line 5, but starts with + "},
      {".5", [](std::istream& s) -> std::istream& { return s >> my_isnumber(5); },
       " Number expected near line 5, but starts with . "},
      {"+3", [](std::istream& s) -> std::istream& { return s >> my_isnumber(0); },
       " Number expected, but starts with + "},
      {"", [](std::istream& s) -> std::istream& { return s >> my_isnumber(9); },
       " Number expected near line 9, but starts with end of input "},
      {" 1abc", [](std::istream& s) -> std::istream& { return s >> isword(3); },
       " Word expected near line 3, but starts with 1 "},
      {" _a", [](std::istream& s) -> std::istream& { return s >> isword(-1); },
       " Word expected, but starts with _ "},
      {" = 5", [](std::istream& s) -> std::istream& { return s >> needword(":", -1); },
       " ':' expected. Got = "},
      {" = 5", [](std::istream& s) -> std::istream& { return s >> needword(":", 12); },
       " ':' expected near line 12 . Got = "},
      {"1.00", [](std::istream& s) -> std::istream& { return s >> needword("1.0", 1); },
       " '1.0' expected near line 1 . Got 1.00 "},
      {"Nodes", [](std::istream& s) -> std::istream& { return s >> needword("nodes", 1); },
       " 'nodes' expected near line 1 . Got Nodes "},
      {"", [](std::istream& s) -> std::istream& { return s >> needword("NumPins", 2); },
       " 'NumPins' expected near line 2 . Got  "},
      {"xyz", [](std::istream& s) -> std::istream& { return s >> needcaseword("nodes", 12); },
       " 'nodes' expected near line 12. Got xyz "},
      {"nodesX", [](std::istream& s) -> std::istream& { return s >> needcaseword("nodes", 0); },
       " 'nodes' expected. Got nodesX "},
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(
        {
          std::istringstream in(c.input);
          c.check(in);
        },
        fatalMessage(c.message))
        << c.input << " / " << c.message;
  }
}

// The failed read of n leaves the stream in the fail state, where peek returns the end-of-file
// value. needeol must not take that for the end of input, or a bad number would pass as a finished
// line.
TEST(ZovIoDeathTest, BadNumberBeforeNeedeolIsNoLineEnd) {
  EXPECT_DEATH(
      {
        std::istringstream in("abc");
        int n;
        in >> n >> needeol(3);
      },
      fatalMessage(" End of line expected near line 3"));
}

TEST(ZovIoDeathTest, OverlongTokenIsCutInTheMessage) {
  // Of the 5000 characters the message keeps 1023. These matchers compare plain text, so nothing
  // is escaped here.
  std::string tok(5000, 'a');
  EXPECT_DEATH(
      {
        std::istringstream in(tok);
        in >> needword("a", 1);
      },
      ::testing::AllOf(::testing::HasSubstr("Got " + std::string(1023, 'a') + "   (Fatal"),
                       ::testing::Not(::testing::HasSubstr(std::string(1024, 'a')))));
}

// A small record reader on the helpers: CR-LF input must parse exactly like
// LF input and report the same line numbers.
namespace {

// The two values read, and the line counter after everything that follows them has been skipped.
struct Header {
  int numNodes = 0;
  int numTerminals = 0;
  int line = 0;
};

Header readHeader(const std::string& text) {
  std::istringstream in(text);
  Header h;
  // The chains below change this counter and use it in the same expression. Since C++17 the left
  // side of >> is evaluated first, so the checks after eathash get the new number.
  int line = 0;
  in >> eathash(line) >> needcaseword("BENCH", -1) >> needword("nodes", -1) >> needword("1.0", -1);
  in >> eathash(line) >> needword("NumNodes", line) >> needword(":", line) >> my_isnumber(line) >>
      h.numNodes >> needeol(line);
  in >> eathash(line) >> needword("NumTerminals", line) >> needword(":", line) >>
      my_isnumber(line) >> h.numTerminals >> needeol(line);
  in >> eathash(line);
  h.line = line;
  return h;
}

}  // namespace

TEST(ZovIo, CrLfReadsLikeLf) {
  const std::string lf = "BENCH nodes 1.0\n# comment\n\nNumNodes : 5\n  NumTerminals : 2   \n\n";
  Header a = readHeader(lf);
  Header b = readHeader(withCrLf(lf));
  EXPECT_EQ(a.numNodes, 5);
  EXPECT_EQ(a.numTerminals, 2);
  // The text has six line ends, and the last eathash passes the empty line too.
  EXPECT_EQ(a.line, 6);
  EXPECT_EQ(b.numNodes, a.numNodes);
  EXPECT_EQ(b.numTerminals, a.numTerminals);
  EXPECT_EQ(b.line, a.line);
  // Without the final line end.
  Header c = readHeader("BENCH nodes 1.0\nNumNodes : 5\nNumTerminals : 2");
  // The end of input serves as the line end after the last number.
  EXPECT_EQ(c.numTerminals, 2);
}

TEST(ZovIoDeathTest, CrLfErrorsReportTheSameLine) {
  const std::string bad = "BENCH nodes 1.0\n# comment\n\nNumNodes : 5\nNumTerminals = 2\n";
  // The bad record is the fifth line, but the counter starts at 0 and has passed four line ends,
  // so the message says 4. Counting CR and LF apart would give a different number for the second
  // text.
  const std::string msg = fatalMessage(" ':' expected near line 4 . Got = ");
  EXPECT_DEATH(readHeader(bad), msg);
  EXPECT_DEATH(readHeader(withCrLf(bad)), msg);
}
