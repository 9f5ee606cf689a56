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
    if (!in) return !in.bad();
  }
}

bool hasExtension(std::string_view path, std::string_view ext) {
  return path.size() >= ext.size() &&
         strncasecmp(path.data() + path.size() - ext.size(), ext.data(), ext.size()) == 0;
}

std::string cannotRead(const std::string& path) {
  if (path.empty()) return reason(ENOENT);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return reason(errno);
  struct stat st;
  const int err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  ::close(fd);
  return err ? reason(err) : std::string();
}

bool isGzip(std::string_view text) {
  return text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0x1f &&
         static_cast<unsigned char>(text[1]) == 0x8b;
}

std::string compressedRefusal(const std::string& name) {
  return name +
         " is compressed (gzip data): compressed files are not read; uncompress it and name the "
         "plain file";
}

bool isGzip(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  char head[2];
  struct stat st;
  // Only a plain file is looked into: a pipe gives its bytes once.
  const bool gz = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, head, 2) == 2 &&
                  isGzip(std::string_view(head, 2));
  ::close(fd);
  return gz;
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
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return reason(errno);
    ::close(fd);
    return std::string();
  }
  if (errno != ENOENT) return reason(errno);
  return cannotCreateIn(dirOf(path));
}

}  // namespace zov_files
