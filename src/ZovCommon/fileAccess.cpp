/*
 * Tests file access by trying it: a path is examined or opened and closed again, and a failing
 * errno becomes text, while an empty string means that nothing stands in the way. cannotWrite
 * turns to cannotCreateIn for the parent directory when the path does not exist yet. The path form
 * of compressionOf reads a few leading bytes and hands them to the text form, which compares them
 * with known signatures. An answer holds for the moment of the call, so a later open can still
 * fail.
 */
#include "ZovCommon/fileAccess.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>

namespace zov_files {

namespace {

// "a.txt" gives ".", "/a.txt" gives "/" and "d/a.txt" gives "d". The root needs its own case
// because cutting at position 0 would leave an empty name.
std::string dirOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string reason(int err) { return std::strerror(err); }

std::string lastReason() { return reason(errno ? errno : EIO); }

std::string closeAndCheck(std::ofstream& out) {
  out.close();
  return out.fail() ? lastReason() : std::string();
}

bool readAll(std::istream& in, std::string& text) {
  char buf[1 << 16];
  for (;;) {
    in.read(buf, sizeof buf);
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    // The last, partial block sets both eof and fail, so its bytes are appended before this test,
    // and only bad counts as a read error.
    if (!in) return !in.bad();
  }
}

bool hasExtension(std::string_view path, std::string_view ext) {
  return path.size() >= ext.size() &&
         strncasecmp(path.data() + path.size() - ext.size(), ext.data(), ext.size()) == 0;
}

std::string cannotRead(const std::string& path) {
  if (path.empty()) return reason(ENOENT);
  // O_NONBLOCK keeps the open from waiting when the path is a FIFO that has no writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return reason(errno);
  struct stat st;
  // A directory opens read-only without an error, so only fstat reveals it. The error is kept in
  // err because close may change errno.
  const int err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  ::close(fd);
  return err ? reason(err) : std::string();
}

const char* compressionOf(std::string_view text) {
  using namespace std::string_view_literals;
  static constexpr struct {
    std::string_view magic;
    const char* kind;
  } kMagic[] = {
      {"\x1f\x8b"sv, "gzip"},
      {"\x1f\x9d"sv, "compress"},
      {"\xfd\x37\x7a\x58\x5a\x00"sv, "xz"},
      {"\x28\xb5\x2f\xfd"sv, "zstd"},
      {"LZIP\x01"sv, "lzip"},
      {"\x04\x22\x4d\x18"sv, "lz4"},
      {"PK\x03\x04"sv, "zip"},
      {"PK\x05\x06"sv, "zip"},
  };
  for (const auto& m : kMagic)
    if (text.substr(0, m.magic.size()) == m.magic) return m.kind;
  // "BZh" and the block size, then the magic of a first block or of the
  // end: a text may begin with "BZh9" but not with these bytes.
  if (text.size() >= 10 && text.substr(0, 3) == "BZh" && text[3] >= '1' && text[3] <= '9') {
    const std::string_view next = text.substr(4, 6);
    if (next == "\x31\x41\x59\x26\x53\x59" || next == "\x17\x72\x45\x38\x50\x90") return "bzip2";
  }
  return nullptr;
}

std::string compressedRefusal(const std::string& name, const char* kind) {
  return name + " is compressed (" + kind +
         " data): compressed files are not read; uncompress it and name the plain file";
}

const char* compressionOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  // The longest test, the one for bzip2, needs 10 bytes.
  char head[16];
  struct stat st;
  // Only a plain file is looked into: a pipe gives its bytes once.
  ssize_t n = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::read(fd, head, sizeof head);
  ::close(fd);
  return n > 0 ? compressionOf(std::string_view(head, static_cast<std::size_t>(n))) : nullptr;
}

std::string cannotCreateIn(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) return reason(errno);
  if (!S_ISDIR(st.st_mode)) return reason(ENOTDIR);
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return reason(errno);
  return std::string();
}

std::string cannotWrite(const std::string& path) {
  if (path.empty()) return reason(ENOENT);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return reason(EISDIR);
    // Without O_CREAT and O_TRUNC the open tests permission and leaves the contents as they are.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return reason(errno);
    ::close(fd);
    return std::string();
  }
  // Only a missing path goes on to the directory test; a missing parent directory also ends up
  // there and is reported by its stat.
  if (errno != ENOENT) return reason(errno);
  return cannotCreateIn(dirOf(path));
}

}  // namespace zov_files
