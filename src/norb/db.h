// Message functions of the cell database: info and messages go to standard
// output, warnings and errors to standard error.
#pragma once

namespace norb {

struct db {
  static void infoNoPrompt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void msgNoPrompt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void warnNoPrompt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void errorNoPrompt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
};

}  // namespace norb
