// Shared test helpers: a private scratch directory and small text files.
#ifndef TESTSUPPORT_TESTFILES_H
#define TESTSUPPORT_TESTFILES_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zovtest {

// A fresh directory under the system's temporary directory, removed at the end.
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zovtestXXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    _path = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return _path; }
  std::string operator/(const std::string& name) const { return _path + "/" + name; }

 private:
  std::string _path;
};

inline void writeText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// Text with the first `from` replaced by `to`; the piece must be there.
inline std::string edit(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

inline std::string readText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The lines of `text`, without their line ends.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

inline std::vector<std::string> readLines(const std::string& path) {
  std::ifstream f(path);
  std::vector<std::string> lines;
  std::string l;
  while (std::getline(f, l)) lines.push_back(l);
  return lines;
}

inline bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

// Escapes `s` for a death-test regular expression.
inline std::string rx(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (std::strchr(".[]{}()*+?^$|\\", c)) out += '\\';
    out += c;
  }
  return out;
}

#ifdef ZOV_BINARY_DIR
// Path of a measurement program of this build, or empty when it is not built.
inline std::string benchTool(const char* name) {
  const std::string path = std::string(ZOV_BINARY_DIR) + "/bench/" + name;
  return fileExists(path) ? path : std::string();
}
#endif

}  // namespace zovtest

#endif
