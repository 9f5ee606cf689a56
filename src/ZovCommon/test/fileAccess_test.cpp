// The reasons a file cannot be read or written, asked before the work that
// needs it, and nothing created by asking.
#include "ZovCommon/fileAccess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "testsupport/testFiles.h"

namespace fs = std::filesystem;

namespace {

TEST(FileAccess, ReasonsAreTheSystemsWords) {
  fs::create_directories("fa/dir");
  std::ofstream("fa/file") << "text";
  struct Case {
    const char* path;
    const char* read;
    const char* write;
  };
  const Case cases[] = {
      {"fa/file", "", ""},
      {"fa/new", "No such file or directory", ""},
      {"fa/dir", "Is a directory", "Is a directory"},
      {"fa/nodir/x", "No such file or directory", "No such file or directory"},
      {"fa/file/x", "Not a directory", "Not a directory"},
      {"", "No such file or directory", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(zov_files::cannotRead(c.path), c.read);
    EXPECT_EQ(zov_files::cannotWrite(c.path), c.write);
  }
  EXPECT_FALSE(fs::exists("fa/new"));
  EXPECT_EQ(zov_files::cannotCreateIn("fa/dir"), "");
  EXPECT_EQ(zov_files::cannotCreateIn("fa/file"), "Not a directory");
  EXPECT_EQ(zov_files::cannotCreateIn("fa/nodir"), "No such file or directory");
  // An existing file asked about is left as it was.
  std::ifstream in("fa/file");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "text");
}

}  // namespace

namespace {

TEST(FileAccess, GzipDataIsKnownByItsFirstTwoBytes) {
  const zovtest::ScratchDir dir;
  const struct {
    const char* name;
    std::string text;
    bool gzip;
  } cases[] = {
      {"a.def", std::string("\x1f\x8b\x08\0", 4), true},
      {"b", "\x1f\x8b", true},
      {"c.gz", "VERSION 5.8 ;\n", false},
      {"d", "\x1f", false},
      {"e", "", false},
      {"f", "\x8b\x1f", false},
  };
  for (const auto& c : cases) {
    zovtest::writeText(dir / c.name, c.text);
    EXPECT_EQ(zov_files::isGzip(dir / c.name), c.gzip) << c.name;
    EXPECT_EQ(zov_files::isGzip(std::string_view(c.text)), c.gzip) << c.name;
  }
  EXPECT_FALSE(zov_files::isGzip(dir / "missing"));
  EXPECT_FALSE(zov_files::isGzip(dir.path()));
}

TEST(FileAccess, ExtensionsAreComparedWithoutCase) {
  EXPECT_TRUE(zov_files::hasExtension("d/x.aux", ".aux"));
  EXPECT_TRUE(zov_files::hasExtension("X.AUX", ".aux"));
  EXPECT_TRUE(zov_files::hasExtension(".def", ".def"));
  EXPECT_FALSE(zov_files::hasExtension("x.aux.gz", ".aux"));
  EXPECT_FALSE(zov_files::hasExtension("aux", ".aux"));
  EXPECT_FALSE(zov_files::hasExtension("", ".aux"));
}

TEST(FileAccess, CloseReportsAWriteThatDidNotReachTheFile) {
  std::ofstream ok("fa-close.txt");
  errno = 0;
  ok << "text\n";
  EXPECT_EQ(zov_files::closeAndCheck(ok), "");
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::ofstream full("/dev/full");
  errno = 0;
  full << std::string(1 << 16, 'x');
  EXPECT_EQ(zov_files::closeAndCheck(full), "No space left on device");
}

}  // namespace
