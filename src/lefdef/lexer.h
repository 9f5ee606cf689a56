// Token reader shared by the LEF and DEF readers. The whole file is read into
// one buffer; tokens are cut in place (a NUL after each), so every token stays
// a valid C string until the next file is loaded and no token is copied.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace lefdef {

// Thrown on bad input; the reader's entry point prints it and fails.
struct SyntaxError {};
// Thrown when a callback returns non-zero.
struct StopRead {};

class Lexer {
 public:
  // Reads the whole file. False (with a message) when it cannot be read.
  bool load(FILE* f, const char* fileName);
  // Frees the file's text once the read is over.
  void release() {
    std::vector<char>().swap(_buf);
    _pos = _end = 0;
    _back = nullptr;
  }

  // The next token, or nullptr at the end of the file.
  const char* next();
  // The next token; the end of the file is an error naming `what`.
  const char* need(const char* what);
  // The next token without taking it.
  const char* peek();
  void unget(const char* tok) {
    _back = tok;
    _backTok = _tok;
  }

  // Takes the next token when it is keyword `kw` (any case).
  bool accept(const char* kw);
  // The next token must be `kw` (any case).
  void expect(const char* kw);
  // Skips tokens up to and including the next ";".
  void skipStatement();

  double number(const char* what);
  double number() { return number("number"); }
  int integer(const char* what);
  // A point "( x y )" or "x y" (the parentheses are optional in LEF).
  void point(double& x, double& y);

  int line() const { return _tok.line; }
  // Byte offsets in the file of the last token taken: its first byte (a
  // string's opening quote) and one past its last (the closing quote).
  std::size_t tokenBegin() const { return _tok.begin; }
  std::size_t tokenEnd() const { return _tok.end; }
  const std::string& fileName() const { return _name; }

  [[noreturn]] void fail(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // A callback asked to stop: says so and ends the read.
  [[noreturn]] void stop();
  void warn(int line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

 private:
  std::vector<char> _buf;
  std::string _name;
  std::size_t _pos = 0;
  std::size_t _end = 0;
  int _line = 1;
  // Where a token lies: its line, its first byte and one past its last.
  struct Place {
    int line = 1;
    std::size_t begin = 0, end = 0;
  };
  Place _tok;  // of the last token taken
  const char* _back = nullptr;
  Place _backTok;
};

// Case-insensitive comparison of a token with an upper-case keyword.
inline bool kwEq(const char* tok, const char* kw) {
  for (; *kw; ++tok, ++kw) {
    char c = *tok;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != *kw) return false;
  }
  return *tok == '\0';
}

// Upper-cases a token in place and returns it.
inline char* upcase(const char* tok) {
  char* t = const_cast<char*>(tok);
  for (char* p = t; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
  return t;
}

// Orientation words N W S E FN FW FS FE as 0..7; -1 for another word.
int orientCode(const char* tok);

}  // namespace lefdef
