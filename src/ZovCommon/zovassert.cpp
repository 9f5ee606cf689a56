/*
 * Prints fatal, assertion and warning reports on standard error and settles whether the process
 * goes on. The report macros stream a message into reportText() and call a tail, which takes the
 * text out, escapes it and adds the source place. Fatal and assertion tails also clean up through
 * SeedHandler and end the process, while the warning tail returns. Input context and the count of
 * open user-error scopes affect fatal reports only.
 */
#include "ZovCommon/zovassert.h"

#include <cstring>
#include <string>

#include "ZovCommon/reportContext.h"
#include "ZovCommon/seed.h"

const char* SgnPartOfFileName(const char* path) {
  const char* first = std::strchr(path, '/');
  const char* last = std::strrchr(path, '/');
  // Drops leading components until one slash is left: "a/b/c.cpp" becomes "b/c.cpp". Without a
  // slash both pointers are null and the path stays whole.
  while (first != last) {
    path = first + 1;
    first = std::strchr(path, '/');
  }
  return path;
}

char* BaseFileName(char* path) {
  char* slash = std::strrchr(path, '/');
  char* base = slash ? slash + 1 : path;
  // Searched from the last component on, so a dot in a directory name is left alone:
  // "a.d/b.tar.gz" gives "b.tar".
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
  // Before the first random object there is no seed to repeat the run with.
  if (SeedHandler::haveRandObj())
    std::cerr << "The random seed for this run was " << SeedHandler::_externalSeed << std::endl;
  SeedHandler::clean();
}

std::string& inputContext() {
  thread_local std::string text;
  return text;
}

namespace {
// A count and not a flag, so that the end of an inner scope leaves the outer one active.
int userErrorScopes = 0;
}  // namespace

UserErrorScope::UserErrorScope() { ++userErrorScopes; }
UserErrorScope::~UserErrorScope() { --userErrorScopes; }
bool UserErrorScope::active() { return userErrorScopes > 0; }

std::string printable(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // char may be signed, and a negative value would give a bad index below. Byte 0xe9 becomes
    // \xe9 from digits 14 and 9.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 32 && c < 127) || c == '\n' || c == '\t') {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

Echo::~Echo() { std::cerr << printable(_text.str()) << std::flush; }

std::ostringstream& reportText() {
  thread_local std::ostringstream text;
  return text;
}

// The report's text, taken out of its stream.
static std::string takeText() {
  std::string text = reportText().str();
  reportText().str(std::string());
  // A text cut short (no memory for more) leaves the stream failed.
  reportText().clear();
  return text;
}

// Message, input context, place and seed line of a fatal report.
static void fatalReport(const char* file, int line) {
  std::cerr << std::endl << printable(takeText());
  if (!inputContext().empty()) std::cerr << printable(inputContext());
  std::cerr << "  (Fatal error in " << SgnPartOfFileName(file) << ":" << line << ")" << std::endl;
  seedLineAndClean();
}

void fatalTail(const char* file, int line, bool checked) {
  // Does not return, so the abort below is reached only outside a user-error scope.
  if (UserErrorScope::active()) userFatalTail(file, line);
  fatalReport(file, line);
  if (checked) {
    zov_dump_stack();
    zovfatal_stop_here();
  }
  std::abort();
}

void userFatalTail(const char* file, int line) {
  fatalReport(file, line);
  std::cout.flush();
  std::exit(1);
}

// Aborts even inside a user-error scope, and leaves out the input context.
void assertTail(const char* file, int line) {
  std::cerr << std::endl << printable(takeText());
  std::cerr << "  (Error in " << SgnPartOfFileName(file) << ":" << line << ")" << std::endl;
  seedLineAndClean();
  zov_dump_stack();
  zovassert_stop_here();
  std::abort();
}

// The run goes on after a warning, so there is no seed line and no seed clean-up.
void warnTail(const char* file, int line, bool checked) {
  std::cerr << std::endl << printable(takeText());
  std::cerr << " (Warning in " << SgnPartOfFileName(file) << ":" << line << ")" << std::endl;
  if (checked) zovwarn_stop_here();
}

}  // namespace zov_report
