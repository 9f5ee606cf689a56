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
  // An empty reason means the access would work. fa/new cannot be read yet can be written, because
  // its directory exists and the file could be made there; fa/nodir/x fails both ways for want of
  // that directory, and fa/file/x because a plain file stands in a directory's place.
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
  // cannotCreateIn is asked about the directory itself, not about a file to be made in it, so an
  // existing plain file is refused as no directory.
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

TEST(FileAccess, CompressedDataIsKnownByItsFirstBytes) {
  const zovtest::ScratchDir dir;
  // A text with a zero byte needs the std::string constructor with a length: case a keeps all 4
  // bytes, where a plain literal would end before its zero byte and give 3.
  const struct {
    const char* name;
    std::string text;
    const char* kind;  // null: not compressed
  } cases[] = {
      {"a.def", std::string("\x1f\x8b\x08\0", 4), "gzip"},
      {"b", "\x1f\x8b", "gzip"},
      {"c.gz", "VERSION 5.8 ;\n", nullptr},
      {"d", "\x1f", nullptr},
      {"e", "", nullptr},
      {"f", "\x8b\x1f", nullptr},
      {"g.def", "BZh91AY&SY\x9f\xe6\xd4\x2a", "bzip2"},
      {"h", "BZh9\x17rE8P\x90\0\0\0\0", "bzip2"},  // an empty bzip2 stream
      {"i", "BZh91 nodes 1.0\n", nullptr},         // text that begins alike
      {"j", "BZh0AY&SY\x9f\xe6", nullptr},
      {"k", std::string("\xfd\x37\x7a\x58\x5a\x00\x00\x04", 8), "xz"},
      {"l", "\xfd\x37\x7a\x58\x5a", nullptr},
      {"m", "\x28\xb5\x2f\xfd\x24\x05", "zstd"},
      {"n", "\x1f\x9d\x90V", "compress"},
      {"o", "LZIP\x01\x0c", "lzip"},
      {"p", "LZIP is a word\n", nullptr},
      {"q", "\x04\x22\x4d\x18\x64\x40", "lz4"},
      {"r", "PK\x03\x04\x14", "zip"},
      {"s", "PK 3 4\n", nullptr},
  };
  for (const auto& c : cases) {
    zovtest::writeText(dir / c.name, c.text);
    const char* fromFile = zov_files::compressionOf(dir / c.name);
    const char* fromText = zov_files::compressionOf(std::string_view(c.text));
    EXPECT_STREQ(fromFile ? fromFile : "none", c.kind ? c.kind : "none") << c.name;
    EXPECT_STREQ(fromText ? fromText : "none", c.kind ? c.kind : "none") << c.name;
  }
  // Null is also the answer for a missing file and for a directory, so it does not prove that
  // there is a plain file to read.
  EXPECT_EQ(zov_files::compressionOf(dir / "missing"), nullptr);
  EXPECT_EQ(zov_files::compressionOf(dir.path()), nullptr);
  EXPECT_EQ(zov_files::compressedRefusal("d/x.def", "xz"),
            "d/x.def is compressed (xz data): compressed files are not read; uncompress it and "
            "name the plain file");
}

TEST(FileAccess, ExtensionsAreComparedWithoutCase) {
  EXPECT_TRUE(zov_files::hasExtension("d/x.aux", ".aux"));
  EXPECT_TRUE(zov_files::hasExtension("X.AUX", ".aux"));
  // A name that is nothing but the extension counts as having it, unlike in std::filesystem, where
  // extension() of .def is empty.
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
  // errno is cleared first, so that a value left by an earlier call cannot be taken for the cause
  // of this failure.
  errno = 0;
  // 65536 characters are more than a stream buffer usually holds, so the device can refuse during
  // this write, before the close; closeAndCheck must still find the reason.
  full << std::string(1 << 16, 'x');
  EXPECT_EQ(zov_files::closeAndCheck(full), "No space left on device");
}

}  // namespace
