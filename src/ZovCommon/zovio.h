// Stream manipulators shared by the text readers: skipping blanks and comment
// lines while counting lines, and checks on the next token that end the run
// with a fatal report naming the line.
//
//   int line = 0;
//   in >> eathash(line) >> needword("NumNodes", line) >> needword(":", line) >> n;
//
// A line number below 1 means "unknown"; messages then leave it out. A line
// ends in '\n', '\r' or "\r\n" (one line either way).
#ifndef ZOVCOMMON_ZOVIO_H
#define ZOVCOMMON_ZOVIO_H

#include <istream>
#include <string>

// Skips blanks and tabs, never a line end.
std::istream& eatblank(std::istream& is);
// Consumes up to, not including, the next '\n' or '\r' (or end of input).
std::istream& skiptoeol(std::istream& is);

std::istream& impl_eathash(std::istream& is, int& line);
std::istream& impl_needeol(std::istream& is, int line);
std::istream& impl_noeol(std::istream& is, int line);
std::istream& impl_isnumber(std::istream& is, int line);
std::istream& impl_isword(std::istream& is, int line);
std::istream& impl_needword(std::istream& is, const char* word, int line);
std::istream& impl_needcaseword(std::istream& is, const char* word, int line);

// Longest token the word checks read.
constexpr std::size_t kMaxTokenLength = 1023;

struct ZovLineRefManip {
  std::istream& (*fn)(std::istream&, int&);
  int* line;
};
struct ZovLineManip {
  std::istream& (*fn)(std::istream&, int);
  int line;
};
struct ZovWordManip {
  std::istream& (*fn)(std::istream&, const char*, int);
  std::string word;
  int line;
};

inline std::istream& operator>>(std::istream& is, const ZovLineRefManip& m) {
  return m.fn(is, *m.line);
}
inline std::istream& operator>>(std::istream& is, const ZovLineManip& m) {
  return m.fn(is, m.line);
}
inline std::istream& operator>>(std::istream& is, const ZovWordManip& m) {
  return m.fn(is, m.word.c_str(), m.line);
}

// Skips blanks, line ends and comment lines ('#' as the first non-blank
// character), adding one to `line` per line end; a counter of -1 stays -1.
inline ZovLineRefManip eathash(int& line) { return {impl_eathash, &line}; }
// Only blanks up to the end of the line (or of the input); the line end is
// left unread.
inline ZovLineManip needeol(int line) { return {impl_needeol, line}; }
// Something other than blanks before the end of the line.
inline ZovLineManip noeol(int line) { return {impl_noeol, line}; }
// The next token starts with a digit or '-'.
inline ZovLineManip my_isnumber(int line) { return {impl_isnumber, line}; }
// The next token starts with a letter.
inline ZovLineManip isword(int line) { return {impl_isword, line}; }
// The next token is exactly `word` (line ends before it are skipped).
inline ZovWordManip needword(const char* word, int line) {
  return {impl_needword, word ? word : "", line};
}
// The next token is `word` in any case.
inline ZovWordManip needcaseword(const char* word, int line) {
  return {impl_needcaseword, word ? word : "", line};
}

#endif
