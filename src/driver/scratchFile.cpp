#include "driver/scratchFile.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "ZovCommon/zovassert.h"

std::string dirOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

namespace {

std::vector<char> templateFor(const std::string& dir, const std::string& prefix) {
  const std::string t = dir + "/" + prefix + ".XXXXXX";
  return std::vector<char>(t.c_str(), t.c_str() + t.size() + 1);
}

}  // namespace

ScratchFile::ScratchFile(const std::string& dir, const std::string& prefix) {
  std::vector<char> t = templateFor(dir, prefix);
  const int fd = mkstemp(t.data());
  zovfatal(fd >= 0, "Cannot create a scratch file in " << dir << ": " << std::strerror(errno));
  close(fd);
  _name = t.data();
}

ScratchFile::~ScratchFile() { std::remove(_name.c_str()); }

ScratchDir::ScratchDir(const std::string& dir, const std::string& prefix) {
  std::vector<char> t = templateFor(dir, prefix);
  zovfatal(mkdtemp(t.data()) != nullptr,
           "Cannot create a scratch directory in " << dir << ": " << std::strerror(errno));
  _name = t.data();
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(_name, ec);
}
