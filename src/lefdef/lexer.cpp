/*
 * Cuts a LEF or DEF text into C-string tokens inside one buffer and turns them into keywords,
 * numbers and points. load() must run first; next() then walks the buffer, writes a NUL after each
 * token and counts lines, and the other readers all draw on it. One token can be handed back,
 * through peek() or unget(), and next() returns it before reading on. Bad input ends in fail(),
 * which prints file, line and reason and throws.
 */
#include "lefdef/lexer.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <iostream>
#include <string>

#include "ZovCommon/zovassert.h"

namespace lefdef {

namespace {

// A NUL in the input counts as a blank, so an unquoted token cannot contain one before its end.
inline bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '\0';
}

std::string formatted(const char* fmt, va_list ap) {
  va_list again;
  // vsnprintf uses up its argument list, so the measuring call gets a copy and ap is left for the
  // call that writes.
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, again);
  va_end(again);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, ap);
  return text;
}

}  // namespace

bool Lexer::load(FILE* f, const char* fileName) {
  _name = fileName ? fileName : "";
  _buf.clear();
  _pos = 0;
  _end = 0;
  _line = 1;
  _tok = Place();
  _back = nullptr;
  if (!f) {
    zov_report::Echo() << _name << ": cannot read the file\n";
    return false;
  }
  std::size_t n = 0;
  // One allocation for a regular file; pipes grow the buffer as they go.
  struct stat st;
  const bool sized = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  // The spare byte lets the closing fread return 0 without doubling the buffer first: a file of
  // 100 bytes gets 101.
  _buf.resize(sized ? static_cast<std::size_t>(st.st_size) + 1 : 1 << 16);
  for (;;) {
    if (n == _buf.size()) _buf.resize(_buf.size() * 2);
    const std::size_t got = std::fread(_buf.data() + n, 1, _buf.size() - n, f);
    n += got;
    if (got == 0) break;
  }
  if (std::ferror(f)) {
    zov_report::Echo() << _name << ": cannot read the file: " << std::strerror(errno) << "\n";
    return false;
  }
  // Room for the terminator of the last token.
  _buf.resize(n + 1);
  _buf[n] = '\0';
  _end = n;
  return true;
}

const char* Lexer::next() {
  // A token handed back already has its NUL and its lines counted, so only its place is restored
  // and _pos stays put.
  if (_back) {
    const char* t = _back;
    _back = nullptr;
    _tok = _backTok;
    return t;
  }
  char* b = _buf.data();
  for (;;) {
    while (_pos < _end && isSpace(b[_pos])) {
      if (b[_pos] == '\n') ++_line;
      ++_pos;
    }
    // At the end the last token's line stays the one reported.
    if (_pos >= _end) return nullptr;
    if (b[_pos] != '#') break;
    while (_pos < _end && b[_pos] != '\n') ++_pos;
  }
  _tok.line = _line;
  _tok.begin = _pos;
  if (b[_pos] == '"') {
    const std::size_t start = ++_pos;
    while (_pos < _end && b[_pos] != '"') {
      // Steps over the byte after a backslash, so an escaped quote does not end the string. The
      // backslash stays in the token.
      if (b[_pos] == '\\' && _pos + 1 < _end) ++_pos;
      if (b[_pos] == '\n') ++_line;
      ++_pos;
    }
    if (_pos >= _end) fail("unterminated string");
    b[_pos++] = '\0';
    _tok.end = _pos;
    return b + start;
  }
  // Only a blank ends a word: "END ;" gives two tokens, "END;" just one.
  const std::size_t start = _pos;
  while (_pos < _end && !isSpace(b[_pos])) ++_pos;
  _tok.end = _pos;
  if (_pos < _end) {
    // Counted here because _pos moves past this newline and the blank loop above will not see it.
    if (b[_pos] == '\n') ++_line;
    b[_pos++] = '\0';
  }
  return b + start;
}

const char* Lexer::need(const char* what) {
  const char* t = next();
  if (!t) fail("unexpected end of file: %s expected", what);
  return t;
}

const char* Lexer::peek() {
  const Place saved = _tok;
  const char* t = next();
  _back = t;
  _backTok = _tok;
  // Keeps line() and messages on the last token taken, not the one looked at.
  _tok = saved;
  return t;
}

bool Lexer::accept(const char* kw) {
  const char* t = peek();
  if (t && kwEq(t, kw)) {
    next();
    return true;
  }
  return false;
}

void Lexer::expect(const char* kw) {
  const char* t = need(kw);
  if (!kwEq(t, kw)) fail("'%s' expected, found '%s'", kw, t);
}

void Lexer::skipStatement() {
  for (;;) {
    const char* t = need("';'");
    if (t[0] == ';' && t[1] == '\0') return;
  }
}

double Lexer::number(const char* what) {
  const char* t = need(what);
  const char* e = t + std::strlen(t);
  const char* s = t;
  // from_chars accepts a leading minus but no plus.
  if (*s == '+') ++s;
  double v = 0;
  const auto r = std::from_chars(s, e, v);
  if (r.ec != std::errc() || r.ptr != e || s == e || !std::isfinite(v))
    fail("bad number '%s' for %s", t, what);
  return v;
}

int Lexer::integer(const char* what) {
  const char* t = need(what);
  const char* p = t;
  bool neg = false;
  if (*p == '-' || *p == '+') neg = *p++ == '-';
  // The loop below stops once v passes 4294967296, so v cannot overflow. With 99999999999 a digit
  // is left over, and the value fails the range test after number().
  long long v = 0;
  const char* digits = p;
  while (*p >= '0' && *p <= '9' && v <= 4294967296LL) v = v * 10 + (*p++ - '0');
  if (*p == '\0' && p != digits) {
    if (neg) v = -v;
    if (v < -2147483647LL - 1 || v > 2147483647LL) fail("number '%s' out of range for %s", t, what);
    return static_cast<int>(v);
  }
  // Written with a fraction or an exponent: accepted when the value is whole.
  unget(t);
  // "1e3" gives 1000; "2.5" fails, as its floor is 2.
  const double d = number(what);
  if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
    fail("bad integer '%s' for %s", t, what);
  return static_cast<int>(d);
}

void Lexer::point(double& x, double& y) {
  const bool paren = accept("(");
  x = number("x");
  y = number("y");
  if (paren) expect(")");
}

// Messages quote the input's words: their bytes are printed escaped.
void Lexer::fail(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const std::string text = formatted(fmt, ap);
  va_end(ap);
  // Brings out pending standard output ahead of the message.
  std::cout << std::flush;
  zov_report::Echo() << _name << ":" << _tok.line << ": " << text << "\n";
  throw SyntaxError();
}

void Lexer::stop() {
  std::cout << std::flush;
  zov_report::Echo() << _name << ":" << _tok.line << ": the read was stopped by its caller\n";
  throw StopRead();
}

void Lexer::warn(int line, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const std::string text = formatted(fmt, ap);
  va_end(ap);
  std::cout << std::flush;
  zov_report::Echo() << _name << ":" << line << ": warning: " << text << "\n";
}

int orientCode(const char* t) {
  static const char* const names[] = {"N", "W", "S", "E", "FN", "FW", "FS", "FE"};
  // The position in names is the code, so "FS" gives 6.
  for (int i = 0; i < 8; ++i)
    if (kwEq(t, names[i])) return i;
  return -1;
}

}  // namespace lefdef
