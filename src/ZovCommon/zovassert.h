// Report forms: fatal, warning and assertion reports on standard error.
//
// The message argument is a chain of stream pieces: zovfatal(ok, "bad " << n).
// The forms expand where they are used so each report carries its own file
// and line.
#ifndef ZOVCOMMON_ZOVASSERT_H
#define ZOVCOMMON_ZOVASSERT_H

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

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
// The message of the report being made: the report forms stream it here,
// and their tail prints and clears it. A stream of the process's own, so
// that no object of the report's statement needs destroying after a tail
// that does not return.
std::ostringstream& reportText();
// Message, location line, seed line, seed-log clean-up, then an abort, or
// exit status 1 for a user error (see UserErrorScope).
[[noreturn]] void fatalTail(const char* file, int line, bool checked);
[[noreturn]] void userFatalTail(const char* file, int line);
[[noreturn]] void assertTail(const char* file, int line);
void warnTail(const char* file, int line, bool checked);

// `text` with control bytes (other than line ends and tabs) and bytes above
// 127 written as \xNN, so that text echoed from input cannot drive the
// terminal.
std::string printable(std::string_view text);

// A message on standard error with input bytes escaped as by printable(),
// written when the full expression ends:
//   zov_report::Echo() << "Cell " << name << " not found" << std::endl;
class Echo {
 public:
  Echo() = default;
  Echo(const Echo&) = delete;
  Echo& operator=(const Echo&) = delete;
  ~Echo();
  std::ostream& stream() { return _text; }

 private:
  std::ostringstream _text;
};
template <class T>
std::ostream& operator<<(Echo&& echo, const T& value) {
  return echo.stream() << value;
}

// While one is alive, every fatal report is taken as caused by the user's
// files or options: it ends with exit status 1 instead of an abort. Readers
// of input files hold one while they read.
class UserErrorScope {
 public:
  UserErrorScope();
  ~UserErrorScope();
  UserErrorScope(const UserErrorScope&) = delete;
  UserErrorScope& operator=(const UserErrorScope&) = delete;
  static bool active();
};
}  // namespace zov_report

#ifdef ZOV_CHECKED
#define ZOV_CHECKED_UNIT true
#else
#define ZOV_CHECKED_UNIT false
#endif

// A report whose condition fails: its message pieces streamed into the
// report's text, then `tail` with the report's place (and any further
// arguments).
#define ZOV_REPORT_(cond, msg, tail, ...)                  \
  do {                                                     \
    if (!(cond)) {                                         \
      zov_report::reportText() << msg;                     \
      tail(__FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__); \
    }                                                      \
  } while (0)

#define zovfatal(cond, msg) ZOV_REPORT_(cond, msg, zov_report::fatalTail, ZOV_CHECKED_UNIT)

// A fatal report for what the user's files, options or environment cause:
// the same report, then exit status 1.
#define zovuserfatal(cond, msg) ZOV_REPORT_(cond, msg, zov_report::userFatalTail)

#define zovwarn(cond, msg) ZOV_REPORT_(cond, msg, zov_report::warnTail, ZOV_CHECKED_UNIT)

#ifdef ZOV_CHECKED
#define zovassert(cond, msg) ZOV_REPORT_(cond, msg, zov_report::assertTail)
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
#define zovuserfatalNow(msg) zovuserfatal(false, msg)

#endif
