// The tests' scratch helpers: a death-test child ends without running
// destructors, yet leaves no scratch directory, captured output or file of
// its working directory behind.
#include "testsupport/testFiles.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using zovtest::readLines;
using zovtest::ScratchDir;
using zovtest::writeText;

// Names the file where the children list what they made.
constexpr const char* kListVar = "ZOV_TEST_FILES_LIST";

void note(const std::string& path) {
  std::ofstream(std::getenv(kListVar), std::ios::app) << path << '\n';
}

// A scratch directory holding a file, standard output being captured and a
// file in the working directory, then the end of the process.
[[noreturn]] void makeFilesAndDie(bool viaAbort) {
  ScratchDir dir;
  writeText(dir / "f", "x");
  note(dir.path());
  ::testing::internal::CaptureStdout();
  char target[PATH_MAX + 1];
  const ssize_t n = readlink("/proc/self/fd/1", target, PATH_MAX);
  if (n > 0) note(std::string(target, static_cast<size_t>(n)));
  writeText("./child-out.txt", "x");
  note(std::filesystem::absolute("child-out.txt").string());
  if (viaAbort) std::abort();
  std::exit(1);
}

// Run by DeathTestChildrenLeaveNothingBehind in a process of its own.
TEST(TestFilesChildren, DieHoldingFiles) {
  if (std::getenv(kListVar) == nullptr) {
    GTEST_SKIP() << "runs inside TestFiles.DeathTestChildrenLeaveNothingBehind";
  }
  for (const char* style : {"fast", "threadsafe"}) {
    GTEST_FLAG_SET(death_test_style, style);
    EXPECT_EXIT(makeFilesAndDie(false), ::testing::ExitedWithCode(1), "");
    EXPECT_DEATH(makeFilesAndDie(true), "");
  }
}

TEST(TestFiles, DeathTestChildrenLeaveNothingBehind) {
  char exe[PATH_MAX + 1];
  const ssize_t n = readlink("/proc/self/exe", exe, PATH_MAX);
  ASSERT_GT(n, 0);
  const std::string home = std::filesystem::current_path().string();
  const std::string list = home + "/made.txt";
  const std::string cmd = std::string(kListVar) + "='" + list + "' '" +
                          std::string(exe, static_cast<size_t>(n)) +
                          "' --gtest_filter=TestFilesChildren.* > run.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << zovtest::readText("run.txt");
  // Two death-test styles, two ways to end, three things each.
  const std::vector<std::string> made = readLines(list);
  EXPECT_EQ(made.size(), 12u);
  for (const std::string& path : made) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  std::vector<std::string> here;
  for (const auto& e : std::filesystem::directory_iterator(home)) {
    here.push_back(e.path().filename().string());
  }
  std::sort(here.begin(), here.end());
  EXPECT_EQ(here, (std::vector<std::string>{"made.txt", "run.txt"}));
}

}  // namespace
