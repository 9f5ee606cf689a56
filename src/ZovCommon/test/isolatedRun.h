// Test support for code with process-wide seed state: each test runs its
// scenario in a freshly executed child process, inside a fresh temporary
// directory that the parent can inspect afterwards.
#ifndef ZOVCOMMON_TEST_ISOLATEDRUN_H
#define ZOVCOMMON_TEST_ISOLATEDRUN_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

// Stderr matchers without gmock: a substring, or the exact text.
class HasTextMatcher : public ::testing::MatcherInterface<const std::string&> {
 public:
  HasTextMatcher(std::string text, bool exact) : _text(std::move(text)), _exact(exact) {}
  bool MatchAndExplain(const std::string& s, ::testing::MatchResultListener*) const override {
    return _exact ? s == _text : s.find(_text) != std::string::npos;
  }
  void DescribeTo(std::ostream* os) const override {
    *os << (_exact ? "is exactly \"" : "contains \"") << _text << "\"";
  }

 private:
  std::string _text;
  bool _exact;
};
inline ::testing::Matcher<const std::string&> HasText(std::string text) {
  return ::testing::MakeMatcher(new HasTextMatcher(std::move(text), false));
}
inline ::testing::Matcher<const std::string&> IsText(std::string text) {
  return ::testing::MakeMatcher(new HasTextMatcher(std::move(text), true));
}
inline ::testing::Matcher<const std::string&> AnyText() { return HasText(""); }

class IsolatedDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _savedStyle = GTEST_FLAG_GET(death_test_style);
    // Re-executing the binary gives the child pristine static state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    _oldCwd = std::filesystem::current_path();
    if (const char* inherited = std::getenv(kDirVar)) {
      _dir = inherited;  // the re-executed child shares the parent's directory
    } else {
      std::string tmpl = (std::filesystem::temp_directory_path() / "zovseedXXXXXX").string();
      ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
      _dir = tmpl;
      _owner = true;
      setenv(kDirVar, _dir.c_str(), 1);
    }
    std::filesystem::current_path(_dir);
  }

  void TearDown() override {
    std::filesystem::current_path(_oldCwd);
    if (_owner) {
      std::error_code ec;
      std::filesystem::remove_all(_dir, ec);
      unsetenv(kDirVar);
    }
    GTEST_FLAG_SET(death_test_style, _savedStyle);
  }

  static std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void writeFile(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
  }
  static bool exists(const std::string& name) { return std::filesystem::exists(name); }

  static constexpr const char* kDirVar = "ZOV_ISOLATED_TEST_DIR";
  std::filesystem::path _oldCwd;
  std::string _dir;
  bool _owner = false;
  std::string _savedStyle;
};

// Runs the body (the macro's last arguments) in the child; the child exits 0
// when its checks passed, and the stderr matcher sees all it wrote there.
#define ZOV_RUN_ISOLATED_STDERR(stderrMatcher, ...)         \
  do {                                                      \
    auto zovIsolatedBody = [&] { __VA_ARGS__; };            \
    EXPECT_EXIT(                                            \
        {                                                   \
          zovIsolatedBody();                                \
          std::exit(::testing::Test::HasFailure() ? 1 : 0); \
        },                                                  \
        ::testing::ExitedWithCode(0), stderrMatcher);       \
  } while (0)
#define ZOV_RUN_ISOLATED(...) ZOV_RUN_ISOLATED_STDERR(AnyText(), __VA_ARGS__)

#endif
