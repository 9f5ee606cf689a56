// Every test process works in a fresh directory of its own, removed at the end:
// ctest runs test cases in parallel processes, and many of them write files
// (seeds.out, designs, plots) under fixed names.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

class PrivateCwd : public ::testing::Environment {
 public:
  void SetUp() override {
    // A death-test child re-run of this binary works where its parent does.
    if (!GTEST_FLAG_GET(internal_run_death_test).empty()) return;
    _home = std::filesystem::current_path();
    std::string tmpl = (_home / "run-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    _dir = tmpl;
    std::filesystem::current_path(_dir);
  }
  void TearDown() override {
    if (_dir.empty()) return;
    std::error_code ec;
    std::filesystem::current_path(_home, ec);
    std::filesystem::remove_all(_dir, ec);
  }

 private:
  std::filesystem::path _home, _dir;
};

[[maybe_unused]] ::testing::Environment* const kPrivateCwd =
    ::testing::AddGlobalTestEnvironment(new PrivateCwd);

}  // namespace
