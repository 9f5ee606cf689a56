// The one exception type of the library, always thrown and caught as a pointer;
// the catcher deletes it.
#pragma once

#include <cstdint>

#include "libqel/qel_api.h"

class QEL_API qelException {
 public:
  qelException();
  // `file` is stored, not copied: pass a string literal.
  qelException(const char* message, const char* file, uint64_t line);
  ~qelException();
  qelException(const qelException&) = delete;
  qelException& operator=(const qelException&) = delete;

  void setMsg(const char* message);
  // "message [file F line L]\n", or "message\n" without a file.
  const char* what() const;

  const char* getMsg() const { return _message; }
  const char* getFile() const { return _file; }
  uint64_t getLine() const { return _line; }

 private:
  char* _message;
  mutable char* _text;
  const char* _file;
  uint64_t _line;
};

// A new exception; a null or empty file becomes "<unknown>".
QEL_API qelException* qelMakeExceptionToThrow(const char* message, const char* file, uint64_t line);
[[noreturn]] QEL_API void qelThrow(const char* message, const char* file, uint64_t line);
[[noreturn]] QEL_API void qelThrow(qelException* e);
