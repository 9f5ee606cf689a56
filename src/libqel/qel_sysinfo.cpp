/*
 * Asks the system, /proc and Qt for facts about the host and the application, each function
 * standing alone. Where a lookup fails, most fall back to a fixed or second-best answer instead of
 * reporting an error.
 */
#include "libqel/qel_sysinfo.h"

#include <pwd.h>
#include <sys/time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "libqel/qel_strings.h"

namespace {

// A writable array, so it can be returned as char* without a cast.
char kUnknown[] = "unknown";

}  // namespace

const char* qelGetCurrentTime() {
  const std::time_t now = std::time(nullptr);
  return std::ctime(&now);
}

char* qelGetUserName() {
  const struct passwd* pw = getpwuid(geteuid());
  if (pw == nullptr || pw->pw_name == nullptr) return kUnknown;
  return qelStrdup(pw->pw_name);
}

char* qelGetHostName() {
  char buf[256];
  if (gethostname(buf, sizeof buf) != 0) return kUnknown;
  // gethostname need not terminate a name that was cut to fit.
  buf[sizeof buf - 1] = '\0';
  return qelStrdup(buf);
}

int32_t qelGetNumProcessors() {
  // The "processor" lines of /proc/cpuinfo; the system's count without it.
  std::FILE* f = std::fopen("/proc/cpuinfo", "r");
  int32_t n = 0;
  if (f != nullptr) {
    char line[256];
    // fgets returns a line longer than 255 characters in pieces; this flag keeps a later piece
    // from being taken for a new line.
    bool atStart = true;
    while (std::fgets(line, sizeof line, f) != nullptr) {
      if (atStart && std::strncmp(line, "processor", 9) == 0 &&
          (line[9] == ' ' || line[9] == '\t' || line[9] == ':'))
        ++n;
      atStart = std::strchr(line, '\n') != nullptr;
    }
    std::fclose(f);
  }
  if (n > 0) return n;
  const long c = sysconf(_SC_NPROCESSORS_ONLN);
  return c > 0 ? static_cast<int32_t>(c) : 1;
}

int64_t qelGetAvailableMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || size <= 0) return 0;
  // Widened before multiplying, as the byte count can exceed a 32-bit long.
  return static_cast<int64_t>(pages) * size / 1048576;
}

char* qelGetOSVersion() {
  std::string name = QSysInfo::prettyProductName().toLatin1().toStdString();
  // Leaves room for the line end and the NUL within 256 bytes.
  if (name.size() > 254) name.resize(254);
  name += '\n';
  return qelStrdup(name.c_str());
}

QString qelGetAppDir() {
  // Resolves symbolic links, so the directory is that of the real executable. The result is empty
  // if the file does not exist, hence the fallback.
  const QString canonical = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
  if (!canonical.isEmpty()) return QFileInfo(canonical).absolutePath();
  return QCoreApplication::applicationDirPath();
}

QString qelFindAppExecutable(const QString& name) {
  const QString dirs[] = {qelGetAppDir()};
  for (const QString& d : dirs) {
    const QString path = QDir(d).filePath(name);
    if (QFileInfo(path).isFile()) return path;
  }
  return QString();
}
