#include "ZovCommon/platfDepend.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "ZovCommon/zovassert.h"

namespace {

constexpr double kMB = 1024.0 * 1024.0;
constexpr std::size_t kMaxLinkText = 4095;

// The number after `key` and optional blanks at the start of `line`, or -1.
double kbAfterKey(const std::string& line, const char* key) {
  std::size_t keyLen = std::strlen(key);
  if (line.compare(0, keyLen, key) != 0) return -1;
  const char* p = line.c_str() + keyLen;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p < '0' || *p > '9') return -1;
  return std::strtod(p, nullptr);
}

}  // namespace

double readProcKbLine(const char* path, const char* key) {
  std::ifstream in(path);
  if (!in) return -1;
  // Whole lines: a piece of an overlong line never counts as a line start.
  std::string line;
  while (std::getline(in, line)) {
    double kb = kbAfterKey(line, key);
    if (kb >= 0) return kb / 1024.0;
  }
  return -1;
}

namespace {

// Field 23 of the text of a stat file (one line, NUL-terminated), or -1.
double statVirtualBytes(const char* text) {
  // Field 2 (the command name) is in parentheses and may hold blanks; count
  // the fields after its closing parenthesis.
  const char* close = std::strrchr(text, ')');
  if (!close) return -1;
  const char* p = close + 1;
  int field = 2;
  while (*p) {
    while (*p == ' ') ++p;
    if (!*p) break;
    ++field;
    const char* start = p;
    while (*p && *p != ' ') ++p;
    if (field == 23) {
      char* end = nullptr;
      double v = std::strtod(start, &end);
      return end == start ? -1 : v;
    }
  }
  return -1;
}

// The process's own stat file stays open: the partitioners read it at every
// checkpoint, and opening it cost more than reading it. A forked child opens
// its own.
int statFd = -1;

void forgetStatFd() {
  if (statFd >= 0) ::close(statFd);
  statFd = -1;
}

double readOwnStatVirtualBytes() {
  static const bool registered = pthread_atfork(nullptr, nullptr, forgetStatFd) == 0;
  (void)registered;
  if (statFd < 0) statFd = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  if (statFd < 0) return -1;
  char buf[4096];
  ssize_t n = ::pread(statFd, buf, sizeof buf - 1, 0);
  if (n <= 0) return -1;
  buf[n] = '\0';
  if (char* eol = std::strchr(buf, '\n')) *eol = '\0';
  return statVirtualBytes(buf);
}

}  // namespace

double readStatVirtualBytes(const char* path) {
  std::ifstream in(path);
  if (!in) return -1;
  std::string text;
  std::getline(in, text);
  return statVirtualBytes(text.c_str());
}

double getPeakMemoryUsage() {
  double bytes = readOwnStatVirtualBytes();
  return bytes < 0 ? -1 : bytes / kMB;
}

double getVmRSS() { return readProcKbLine("/proc/self/status", "VmRSS:"); }

double getTotalPhysMemSize() { return readProcKbLine("/proc/meminfo", "MemTotal:"); }

void getProcSymlink(const char* name, char* buf, std::size_t bufSize) {
  if (bufSize == 0) return;
  buf[0] = '\0';
  std::string link = getProcSymlink(name);
  std::size_t n = std::min(link.size(), bufSize - 1);
  std::memcpy(buf, link.data(), n);
  buf[n] = '\0';
}

std::string getProcSymlink(const char* name) {
  std::string path = std::string("/proc/self/") + name;
  char buf[kMaxLinkText + 1];
  ssize_t n = readlink(path.c_str(), buf, kMaxLinkText);
  if (n <= 0) return std::string();
  return std::string(buf, static_cast<std::size_t>(n));
}

double getMemoryUsageEstimate() {
  static bool failed = false;
  if (failed) return -1;
  double base = readOwnStatVirtualBytes();
  if (!(base > 0)) return -1;

  constexpr unsigned kMaxBlocks = 20000;
  constexpr unsigned kBlocksPerSize = 1001;
  constexpr std::size_t kMaxGrowSize = 1048576;
  std::vector<void*> blocks;
  blocks.reserve(kMaxBlocks);
  auto freeAll = [&blocks] {
    for (void* b : blocks) std::free(b);
    blocks.clear();
  };

  std::size_t size = 8192;
  double sum = 0;
  unsigned ofThisSize = 0;
  for (unsigned i = 0; i < kMaxBlocks; ++i) {
    void* b = std::malloc(size);
    if (!b) {
      freeAll();
      failed = true;
      return -1;
    }
    // Touch nothing: only the address space counts.
    blocks.push_back(b);
    sum += static_cast<double>(size);
    double now = readOwnStatVirtualBytes();
    if (now > base + 3) {
      freeAll();
      double after = readOwnStatVirtualBytes();
      return (after - sum) / kMB;
    }
    if (++ofThisSize == kBlocksPerSize && size <= kMaxGrowSize) {
      size *= 2;
      ofThisSize = 0;
    }
  }
  zovwarn(false, "too many allocs (may be okay for 64-bit builds)");
  freeAll();
  return -1;
}
