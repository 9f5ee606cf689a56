// Report forms: fatal, warning and assertion reports on standard error.
//
// The message argument is a chain of stream pieces: zovfatal(ok, "bad " << n).
// The forms expand where they are used so each report carries its own file
// and line.
#ifndef ZOVCOMMON_ZOVASSERT_H
#define ZOVCOMMON_ZOVASSERT_H

#include <cstdlib>
#include <iostream>

// Pointer into `path` after its next-to-last '/' (the whole text when it has
// fewer than two).
const char* SgnPartOfFileName(const char* path);
// Cuts `path` in place at the extension of its last component and returns the
// start of that component.
char* BaseFileName(char* path);

// Breakpoint hooks.
void zovfatal_stop_here();
void zovwarn_stop_here();
void zovassert_stop_here();
void zov_dump_stack();

namespace zov_report {
// Location line, seed line, seed-log clean-up and abort.
[[noreturn]] void fatalTail(const char* file, int line, bool checked);
[[noreturn]] void assertTail(const char* file, int line);
void warnTail(const char* file, int line, bool checked);
}  // namespace zov_report

#ifdef ZOV_CHECKED
#define ZOV_CHECKED_UNIT true
#else
#define ZOV_CHECKED_UNIT false
#endif

#define zovfatal(cond, msg)                                        \
  do {                                                             \
    if (!(cond)) {                                                 \
      std::cerr << std::endl;                                      \
      std::cerr << msg;                                            \
      zov_report::fatalTail(__FILE__, __LINE__, ZOV_CHECKED_UNIT); \
    }                                                              \
  } while (0)

#define zovwarn(cond, msg)                                        \
  do {                                                            \
    if (!(cond)) {                                                \
      std::cerr << std::endl;                                     \
      std::cerr << msg;                                           \
      zov_report::warnTail(__FILE__, __LINE__, ZOV_CHECKED_UNIT); \
    }                                                             \
  } while (0)

#ifdef ZOV_CHECKED
#define zovassert(cond, msg)                      \
  do {                                            \
    if (!(cond)) {                                \
      std::cerr << std::endl;                     \
      std::cerr << msg;                           \
      zov_report::assertTail(__FILE__, __LINE__); \
    }                                             \
  } while (0)
#else
// Never evaluated, but still compiled, so names used only in checks do not
// draw unused-variable warnings.
#define zovassert(cond, msg) \
  do {                       \
    if (false) {             \
      (void)(cond);          \
      std::cerr << msg;      \
    }                        \
  } while (0)
#endif

// Unconditional fatal report.
#define zovfatalNow(msg) zovfatal(false, msg)

#endif
