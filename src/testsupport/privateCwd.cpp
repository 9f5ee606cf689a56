// Every test process works in a fresh directory of its own, removed at the end:
// ctest runs test cases in parallel processes, and many of them write files
// (seeds.out, designs, plots) under fixed names.
//
// A death-test child ends through exit() or abort() and runs no destructors:
// scratch directories it made and the framework's captured-stream files
// (always under /tmp) would stay behind. So the child lists every file and
// directory it makes through mkstemp or mkdtemp in a file beside the parent's
// directory, and the parent removes them at the end.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The test process's private directory and its process id, for its children.
constexpr const char* kDirVar = "ZOV_TEST_RUN_DIR";
constexpr const char* kPidVar = "ZOV_TEST_RUN_PID";
// Beside the private directory, not in it (tests list their directory): the
// paths children made, each ended by a NUL.
std::string childMadeList(const std::string& dir) { return dir + ".child-made"; }

// True in a process forked or run again from a test process.
bool inChild() {
  const char* pid = std::getenv(kPidVar);
  return pid != nullptr && std::strtol(pid, nullptr, 10) != getpid();
}

// Keeps errno: the caller's caller reads it.
void noteChildMade(const char* path) {
  const char* dir = std::getenv(kDirVar);
  if (dir == nullptr || !inChild()) return;
  const int saved = errno;
  std::error_code ec;
  std::string record = std::filesystem::absolute(path, ec).string();
  record += '\0';
  const std::string list = childMadeList(dir);
  const int fd = ec ? -1 : open(list.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    // One write per record: children of one test never interleave a path.
    [[maybe_unused]] const ssize_t n = write(fd, record.data(), record.size());
    close(fd);
  }
  errno = saved;
}

template <class Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

class PrivateCwd : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!GTEST_FLAG_GET(internal_run_death_test).empty()) {
      // A death-test child run again works where its parent does.
      if (const char* dir = std::getenv(kDirVar)) {
        std::error_code ec;
        std::filesystem::current_path(dir, ec);
      }
      return;
    }
    // This process may have been started by another test process: from now on
    // it is the parent itself.
    setenv(kPidVar, std::to_string(getpid()).c_str(), 1);
    _home = std::filesystem::current_path();
    std::string tmpl = (_home / "run-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    _dir = tmpl;
    std::filesystem::current_path(_dir);
    setenv(kDirVar, _dir.c_str(), 1);
  }
  void TearDown() override {
    if (_dir.empty()) return;
    std::error_code ec;
    const std::string listName = childMadeList(_dir.string());
    {
      std::ifstream list(listName, std::ios::binary);
      for (std::string path; std::getline(list, path, '\0');) {
        std::filesystem::remove_all(path, ec);
      }
    }
    std::filesystem::remove(listName, ec);
    std::filesystem::current_path(_home, ec);
    std::filesystem::remove_all(_dir, ec);
    unsetenv(kDirVar);
    unsetenv(kPidVar);
  }

 private:
  std::filesystem::path _home, _dir;
};

[[maybe_unused]] ::testing::Environment* const kPrivateCwd =
    ::testing::AddGlobalTestEnvironment(new PrivateCwd);

}  // namespace

// The C library's functions, with what a death-test child makes noted down.
extern "C" int mkstemp(char* tmpl) {
  static const auto real = next<int (*)(char*)>("mkstemp");
  const int fd = real(tmpl);
  if (fd >= 0) noteChildMade(tmpl);
  return fd;
}

extern "C" char* mkdtemp(char* tmpl) {
  static const auto real = next<char* (*)(char*)>("mkdtemp");
  char* made = real(tmpl);
  if (made != nullptr) noteChildMade(made);
  return made;
}
