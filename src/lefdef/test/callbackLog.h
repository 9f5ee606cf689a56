// Test helpers of the reader tests: a text log the callbacks write to, and
// registration of one catch-all callback for every record-less setter.
#ifndef LEFDEF_TEST_CALLBACKLOG_H
#define LEFDEF_TEST_CALLBACKLOG_H

#include <cstdarg>
#include <cstdio>
#include <string>

namespace cblog {

inline std::string g_log;

inline void add(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  g_log += buf;
}

// Inert<T>::set(setter, fn) registers fn when the setter's callback takes no
// record (T is void*); setters with a record type are left alone.
template <class T>
struct Inert {
  template <class S, class F>
  static void set(S, F) {}
};
template <>
struct Inert<void*> {
  template <class S, class F>
  static void set(S setter, F fn) {
    setter(fn);
  }
};

}  // namespace cblog

#endif
