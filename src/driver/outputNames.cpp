#include "driver/outputNames.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "ZovCommon/zovassert.h"

namespace fs = std::filesystem;

namespace {

std::string absoluteOf(const std::string& path) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? path : p.lexically_normal().string();
}

}  // namespace

void OutputNames::addInput(const std::string& path) {
  if (!path.empty()) _inputs.push_back(absoluteOf(path));
}

void OutputNames::addAuxInputs(const std::string& auxPath) {
  addInput(auxPath);
  std::ifstream in(auxPath);
  const std::size_t slash = auxPath.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : auxPath.substr(0, slash + 1);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string w;
    words >> w;  // the key word
    while (words >> w)
      if (w != ":") addInput(w[0] == '/' ? w : dir + w);
  }
}

bool OutputNames::isInput(const std::string& path) const {
  const std::string a = absoluteOf(path);
  for (const std::string& in : _inputs) {
    if (in == a) return true;
    std::error_code ec;
    if (fs::equivalent(in, path, ec) && !ec) return true;
  }
  return false;
}

std::string OutputNames::choose(const std::string& usual) {
  const auto known = _chosen.find(usual);
  if (known != _chosen.end()) return known->second;
  std::string name = usual;
  if (isInput(usual)) {
    const std::size_t slash = usual.rfind('/');
    std::size_t dot = usual.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0 ||
        dot == slash + 1)
      dot = usual.size();
    const std::string stem = usual.substr(0, dot), ext = usual.substr(dot);
    name = stem + "-vantor" + ext;
    for (unsigned k = 2; isInput(name); ++k) name = stem + "-vantor" + std::to_string(k) + ext;
    zovwarn(false, "The output file " << usual << " would overwrite an input of this run; " << name
                                      << " is written instead.");
  }
  _chosen.emplace(usual, name);
  return name;
}

std::vector<std::string> OutputNames::chosen() const {
  std::vector<std::string> names;
  for (const auto& [usual, name] : _chosen) names.push_back(name);
  return names;
}

std::string OutputNames::chooseBase(const std::string& base,
                                    const std::vector<std::string>& exts) const {
  auto clashes = [&](const std::string& b) {
    for (const std::string& e : exts)
      if (isInput(b + e)) return true;
    return false;
  };
  if (!clashes(base)) return base;
  std::string b = base + "-vantor";
  for (unsigned k = 2; clashes(b); ++k) b = base + "-vantor" + std::to_string(k);
  return b;
}
