/*
 * Builds exceptions that are thrown as pointers to heap objects, so a handler must catch
 * qelException* and delete it. The message is copied but the file name is kept as a bare pointer,
 * which must outlive the exception. The full text is put together on the first what() call and
 * cached until setMsg or the destructor frees it.
 */
#include "libqel/qel_exception.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char* copyText(const char* s) {
  if (s == nullptr) return nullptr;
  const std::size_t n = std::strlen(s) + 1;
  char* c = static_cast<char*>(std::malloc(n));
  if (c != nullptr) std::memcpy(c, s, n);
  return c;
}

}  // namespace

qelException::qelException() : _message(nullptr), _text(nullptr), _file(nullptr), _line(0) {}

qelException::qelException(const char* message, const char* file, uint64_t line)
    : _message(copyText(message)), _text(nullptr), _file(file), _line(line) {}

qelException::~qelException() {
  std::free(_message);
  std::free(_text);
}

// Copies before freeing, so message may point into the object's own text. Pointers from earlier
// what() calls become invalid.
void qelException::setMsg(const char* message) {
  char* old = _message;
  _message = copyText(message);
  std::free(old);
  std::free(_text);
  _text = nullptr;
}

const char* qelException::what() const {
  if (_text != nullptr) return _text;
  const char* msg = _message != nullptr ? _message : "";
  const unsigned long line = _line;
  // A dry run that yields the length without the terminator, hence n + 1 below: "boom", "a.cpp"
  // and 7 give 25 characters and 26 bytes.
  int n = _file != nullptr ? std::snprintf(nullptr, 0, "%s [file %s line %lu]\n", msg, _file, line)
                           : std::snprintf(nullptr, 0, "%s\n", msg);
  if (n < 0) return msg;
  char* t = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
  // Without memory the bare message serves; a later call tries again.
  if (t == nullptr) return msg;
  if (_file != nullptr)
    std::snprintf(t, n + 1, "%s [file %s line %lu]\n", msg, _file, line);
  else
    std::snprintf(t, n + 1, "%s\n", msg);
  _text = t;
  return _text;
}

qelException* qelMakeExceptionToThrow(const char* message, const char* file, uint64_t line) {
  if (file == nullptr || *file == '\0') file = "<unknown>";
  return new qelException(message, file, line);
}

void qelThrow(const char* message, const char* file, uint64_t line) {
  throw qelMakeExceptionToThrow(message, file, line);
}

void qelThrow(qelException* e) { throw e; }
