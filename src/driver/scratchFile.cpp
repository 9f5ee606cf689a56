#include "driver/scratchFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "ZovCommon/zovassert.h"

std::string dirOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// The registry is read by signal handlers: fixed slots of C strings, taken
// and given back with atomic exchanges only. Each string is 'd' (directory)
// or 'f' (file) followed by the path.
constexpr int kSlots = 64;
std::atomic<char*> gPaths[kSlots];

// Removes a directory's entries and the directory with calls that are safe
// in a signal handler.
void removeTree(const char* path) {
  const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    alignas(8) char buf[4096];
    for (int pass = 0; pass < 8; ++pass) {
      bool removed = false;
      lseek(fd, 0, SEEK_SET);
      for (;;) {
        const long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
        if (n <= 0) break;
        for (long off = 0; off < n;) {
          const auto* d = reinterpret_cast<const struct dirent64*>(buf + off);
          off += d->d_reclen;
          const char* e = d->d_name;
          if (e[0] == '.' && (e[1] == '\0' || (e[1] == '.' && e[2] == '\0'))) continue;
          if (unlinkat(fd, e, 0) == 0 || unlinkat(fd, e, AT_REMOVEDIR) == 0) removed = true;
        }
      }
      if (!removed) break;
    }
    close(fd);
  }
  rmdir(path);
}

// Removes every registered path. Inside a signal handler the strings stay
// allocated (free is not safe there); otherwise they are freed.
void removeRegistered(bool inSignalHandler) {
  for (int i = 0; i < kSlots; ++i) {
    char* p = gPaths[i].exchange(nullptr);
    if (!p) continue;
    if (p[0] == 'd')
      removeTree(p + 1);
    else
      unlink(p + 1);
    if (!inSignalHandler) std::free(p);
  }
}

// At exit(), whose callers' owners are never destroyed.
void cleanUp() { removeRegistered(false); }

constexpr int kSignals[] = {SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL, SIGTERM,
                            SIGINT,  SIGHUP,  SIGQUIT, SIGXCPU, SIGXFSZ};

void onSignal(int sig) {
  const int saved = errno;
  removeRegistered(true);
  errno = saved;
  // The handler was reset to the default one on entry.
  raise(sig);
}

void installOnce() {
  static const bool installed = [] {
    std::atexit(cleanUp);
    for (const int sig : kSignals) {
      struct sigaction old {};
      if (sigaction(sig, nullptr, &old) != 0) continue;
      // A signal the process was told to ignore stays ignored; another
      // handler stays in charge.
      if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) continue;
      struct sigaction sa {};
      sa.sa_handler = onSignal;
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = SA_RESETHAND | SA_NODEFER;
      sigaction(sig, &sa, nullptr);
    }
    return true;
  }();
  (void)installed;
}

int registerPath(const std::string& path, bool dir) {
  installOnce();
  char* copy = strdup(((dir ? "d" : "f") + path).c_str());
  if (copy == nullptr) throw std::bad_alloc();
  for (int i = 0; i < kSlots; ++i) {
    char* expected = nullptr;
    if (gPaths[i].compare_exchange_strong(expected, copy)) return i;
  }
  std::free(copy);
  return -1;  // removed by its owner only
}

void unregisterPath(int slot) {
  if (slot < 0) return;
  std::free(gPaths[slot].exchange(nullptr));
}

std::vector<char> templateFor(const std::string& dir, const std::string& prefix) {
  const std::string t = dir + "/" + prefix + ".XXXXXX";
  return std::vector<char>(t.c_str(), t.c_str() + t.size() + 1);
}

}  // namespace

void removeAllScratch() { cleanUp(); }

ScratchFile::ScratchFile(const std::string& dir, const std::string& prefix) {
  std::vector<char> t = templateFor(dir, prefix);
  const int fd = mkstemp(t.data());
  zovuserfatal(fd >= 0, "Cannot create a scratch file in " << dir << ": " << std::strerror(errno));
  close(fd);
  _take(t.data());
}

ScratchFile::ScratchFile(const std::string& dir, const std::string& prefix, std::nothrow_t) {
  std::vector<char> t = templateFor(dir, prefix);
  const int fd = mkstemp(t.data());
  if (fd < 0) {
    _reason = std::strerror(errno);
    return;
  }
  close(fd);
  _take(t.data());
}

void ScratchFile::_take(const char* made) {
  // Memory may run out here: the file is not left behind.
  try {
    _name = made;
    _slot = registerPath(_name, false);
  } catch (...) {
    unlink(made);
    _name.clear();
    throw;
  }
}

ScratchFile::~ScratchFile() {
  if (_slot == -2) return;
  unregisterPath(_slot);
  std::remove(_name.c_str());
}

void ScratchFile::release() {
  unregisterPath(_slot);
  _slot = -2;
}

ScratchDir::ScratchDir(const std::string& dir, const std::string& prefix) {
  std::vector<char> t = templateFor(dir, prefix);
  zovuserfatal(mkdtemp(t.data()) != nullptr,
               "Cannot create a scratch directory in " << dir << ": " << std::strerror(errno));
  try {
    _name = t.data();
    _slot = registerPath(_name, true);
  } catch (...) {
    rmdir(t.data());
    throw;
  }
}

ScratchDir::~ScratchDir() {
  unregisterPath(_slot);
  std::error_code ec;
  std::filesystem::remove_all(_name, ec);
}
