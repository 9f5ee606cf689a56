/*
 * Formats printf-style messages to standard output or standard error and flushes after each one.
 */
#include "norb/db.h"

#include <cstdarg>
#include <cstdio>

namespace norb {

namespace {
// Takes a va_list so the variadic functions can share it; each of them must pair its own va_start
// and va_end.
void print(FILE* out, const char* fmt, va_list ap) {
  std::vfprintf(out, fmt, ap);
  std::fflush(out);
}
}  // namespace

void db::infoNoPrompt(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  print(stdout, fmt, ap);
  va_end(ap);
}
void db::msgNoPrompt(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  print(stdout, fmt, ap);
  va_end(ap);
}
void db::warnNoPrompt(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  print(stderr, fmt, ap);
  va_end(ap);
}
void db::errorNoPrompt(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  print(stderr, fmt, ap);
  va_end(ap);
}

}  // namespace norb
