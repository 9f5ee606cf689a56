// A netlist text file read whole into memory and scanned in place, with the
// line counting and checks of the shared token-stream helpers.
//
// Lines end in '\n', '\r' or "\r\n" (one line end either way). Line numbers
// count from 1. A failed keyword, number or line-end check ends the run with
// the message of the shared helpers (ZovCommon/zovio.h), naming the line.
#ifndef HGRAPH_HGTEXTINPUT_H
#define HGRAPH_HGTEXTINPUT_H

#include <bit>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class HGTextInput {
 public:
  HGTextInput() = default;
  ~HGTextInput();
  HGTextInput(const HGTextInput&) = delete;
  HGTextInput& operator=(const HGTextInput&) = delete;

  // Maps (or reads) the whole file; false when it cannot be opened or read.
  bool open(const std::string& fileName);

  const std::string& fileName() const { return _fileName; }
  std::size_t size() const { return std::size_t(_end - _begin); }
  int line() const { return _line; }

  bool atEnd() const { return _p >= _end; }
  bool atEol() const { return _p >= _end || *_p == '\n' || *_p == '\r'; }
  char peek() const { return _p < _end ? *_p : '\0'; }
  char get() { return _p < _end ? *_p++ : '\0'; }

  // A saved position (with its line) to come back to.
  struct Mark {
    const char* p;
    int line;
  };
  Mark mark() const { return {_p, _line}; }
  void reset(Mark m) {
    _p = m.p;
    _line = m.line;
  }

  // Blanks and tabs; never a line end.
  void skipBlanks() {
    if (_p < _end && *_p != ' ' && *_p != '\t') return;  // the usual case
    // Longer runs (indentation, aligned columns) eight bytes at a time.
    if constexpr (std::endian::native == std::endian::little) {
      while (_end - _p >= 8) {
        const std::uint64_t w = load8(_p);
        const std::uint64_t other = nonZeroBytes(w ^ kEach * ' ') & nonZeroBytes(w ^ kEach * '\t');
        if (other) {
          _p += std::countr_zero(other) / 8;
          return;
        }
        _p += 8;
      }
    }
    while (_p < _end && (*_p == ' ' || *_p == '\t')) ++_p;
  }
  // Up to, not including, the next line end.
  void skipToEol() {
    while (_p < _end && *_p != '\n' && *_p != '\r') ++_p;
  }
  // Consumes one line end when one is next; returns whether it did.
  bool eatEol() {
    if (_p >= _end) return false;
    if (*_p == '\n') {
      ++_p;
    } else if (*_p == '\r') {
      ++_p;
      if (_p < _end && *_p == '\n') ++_p;
    } else {
      return false;
    }
    ++_line;
    return true;
  }
  // The rest of the line and its line end.
  void skipLine() {
    skipToEol();
    eatEol();
  }
  // All white space, line ends counted.
  void skipSpace() {
    while (_p < _end && isSpace(*_p)) {
      if (!eatEol()) ++_p;
    }
  }
  // Blank lines and comment lines ('#' as first non-blank character).
  void eatHash() {
    for (;;) {
      skipBlanks();
      if (_p >= _end) return;
      if (*_p == '#') {
        skipToEol();
        if (!eatEol()) return;
      } else if (!eatEol()) {
        return;
      }
    }
  }
  // The next whitespace-delimited token, across line ends; empty at the end.
  std::string_view word() {
    skipSpace();
    return tokenHere();
  }
  // The next token on this line; empty when the line ends first.
  std::string_view wordOnLine() {
    skipBlanks();
    return tokenHere();
  }
  // The text up to the line end (not consumed).
  std::string_view restOfLine() {
    const char* b = _p;
    skipToEol();
    return {b, std::size_t(_p - b)};
  }

  // The header line of a netlist file: any first word (tools write their
  // own), then `format` in any case, then "1.0"; the rest of the line is
  // skipped. Compressed data is refused first.
  void needHeader(const char* format);
  // Ends the run, naming the file and the kind, when it holds compressed
  // data (exit status 1).
  void refuseCompressed() const;
  // Keyword checks (lineNo < 1: no line number in the message).
  void needWord(const char* w, int lineNo);
  void needCaseWord(const char* w, int lineNo);
  void needWord(const char* w) { needWord(w, _line); }
  void needCaseWord(const char* w) { needCaseWord(w, _line); }
  // Something other than blanks before the line end.
  void noEol();
  // Only blanks before the line end.
  void needEol();
  // The end of an .aux line after its names: else " End of line expected near
  // line N" with the reason, that names are separated by blanks.
  void needAuxEol();
  // Why an .aux name cannot hold a blank, after a report's first words.
  static constexpr const char* kAuxNamesHaveNoBlanks =
      ": the file names of an .aux file are separated by blanks, so a name cannot contain a "
      "blank, quoted or not";
  // An unsigned decimal count (the next token must start with a digit).
  unsigned needUnsigned();
  // A number token on this line; fatal with `what` when there is none.
  double needDouble(const char* what);

  // Parses a whole token as a double ("+" allowed); false when it is not one.
  static bool parseDouble(std::string_view tok, double& out);
  static bool parseUnsigned(std::string_view tok, unsigned& out);
  static bool iequals(std::string_view a, std::string_view b);
  static bool isSpace(char c) { return kSpace[static_cast<unsigned char>(c)]; }
  // The blank-separated words of `text`.
  static std::vector<std::string_view> splitWords(std::string_view text);

  // Stream piece naming the file and the current line: " (in <file>, line <n>)",
  // or " (in <file>)" for a line below 1 (not known).
  struct Where {
    const std::string& file;
    int line;
  };
  Where where() const { return {_fileName, _line}; }
  Where where(int lineNo) const { return {_fileName, lineNo}; }

 private:
  std::string_view tokenHere() {
    const char* b = _p;
    if constexpr (std::endian::native == std::endian::little) {
      // Eight bytes at a time up to the first byte below '!', the only ones
      // that can be white space (the lowest flagged byte is exact).
      while (_end - _p >= 8) {
        const std::uint64_t w = load8(_p);
        const std::uint64_t low = (w - kEach * 0x21) & ~w & (kEach * 0x80);
        if (!low) {
          _p += 8;
          continue;
        }
        _p += std::countr_zero(low) / 8;
        if (isSpace(*_p)) return {b, std::size_t(_p - b)};
        ++_p;  // a control character inside the token
      }
    }
    while (_p < _end && !isSpace(*_p)) ++_p;
    return {b, std::size_t(_p - b)};
  }
  static std::uint64_t load8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }
  // The high bit of every byte of v that is not zero.
  static std::uint64_t nonZeroBytes(std::uint64_t v) {
    return (((v & (kEach * 0x7F)) + kEach * 0x7F) | v) & (kEach * 0x80);
  }
  static constexpr std::uint64_t kEach = 0x0101010101010101ull;
  // Runs a shared check on the text from the current position, where it is
  // known to fail, so that the report is the shared one.
  template <class Manip>
  [[noreturn]] void failShared(const Manip& m, const char* what);

  static const bool kSpace[256];

  void release();

  std::string _fileName;
  std::string _text;     // the file's text when it is not mapped
  void* _map = nullptr;  // the mapped file
  std::size_t _mapSize = 0;
  const char* _begin = nullptr;
  const char* _p = nullptr;
  const char* _end = nullptr;
  int _line = 1;
};

std::ostream& operator<<(std::ostream& os, const HGTextInput::Where& w);

#endif
