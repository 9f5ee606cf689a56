#include "ZovCommon/zovassert.h"

#include <cstring>
#include <string>

#include "ZovCommon/reportContext.h"
#include "ZovCommon/seed.h"

const char* SgnPartOfFileName(const char* path) {
  const char* first = std::strchr(path, '/');
  const char* last = std::strrchr(path, '/');
  while (first != last) {
    path = first + 1;
    first = std::strchr(path, '/');
  }
  return path;
}

char* BaseFileName(char* path) {
  char* slash = std::strrchr(path, '/');
  char* base = slash ? slash + 1 : path;
  char* dot = std::strrchr(base, '.');
  if (dot) *dot = '\0';
  return base;
}

void zovfatal_stop_here() {}
void zovwarn_stop_here() {}
void zovassert_stop_here() {}
void zov_dump_stack() {}

namespace zov_report {

static void seedLineAndClean() {
  std::cerr << "The random seed for this run was " << SeedHandler::_externalSeed << std::endl;
  SeedHandler::clean();
}

std::string& inputContext() {
  thread_local std::string text;
  return text;
}

void fatalTail(const char* file, int line, bool checked) {
  if (!inputContext().empty()) std::cerr << inputContext();
  std::cerr << "  (Fatal error in " << SgnPartOfFileName(file) << ":" << line << ")" << std::endl;
  seedLineAndClean();
  if (checked) {
    zov_dump_stack();
    zovfatal_stop_here();
  }
  std::abort();
}

void assertTail(const char* file, int line) {
  std::cerr << "  (Error in " << SgnPartOfFileName(file) << ":" << line << ")" << std::endl;
  seedLineAndClean();
  zov_dump_stack();
  zovassert_stop_here();
  std::abort();
}

void warnTail(const char* file, int line, bool checked) {
  std::cerr << " (Warning in " << SgnPartOfFileName(file) << ":" << line << ")" << std::endl;
  if (checked) zovwarn_stop_here();
}

}  // namespace zov_report
