// Test helpers: a private scratch directory, small text files, regex escaping,
// graphs read from files and the contents of incidence lists.
#ifndef HGRAPH_TEST_HGTESTFILES_H
#define HGRAPH_TEST_HGTESTFILES_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "HGraph/hgFixed.h"
#include "testsupport/testFiles.h"

namespace hgtest {

using zovtest::fileExists;
using zovtest::readText;
using zovtest::rx;
using zovtest::ScratchDir;
using zovtest::writeText;

// Runs fn with standard output captured and returns the text.
template <class Fn>
std::string captureStdout(Fn&& fn) {
  ::testing::internal::CaptureStdout();
  fn();
  return ::testing::internal::GetCapturedStdout();
}

template <class Fn>
std::string captureStderr(Fn&& fn) {
  ::testing::internal::CaptureStderr();
  fn();
  return ::testing::internal::GetCapturedStderr();
}

// Names the cases of a parameterised test by their `what` text, every
// character but letters and digits turned into '_'.
struct NameFromWhat {
  template <class Info>
  std::string operator()(const Info& info) const {
    std::string s = info.param.what;
    for (char& ch : s)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
  }
};

using Names = std::vector<std::string>;

// A graph read from up to three files (empty names are left out), its
// progress lines swallowed.
inline std::unique_ptr<HGraphFixed> load(const std::string& a, const std::string& b = "",
                                         const std::string& c = "",
                                         const HGraphParameters& p = HGraphParameters()) {
  std::unique_ptr<HGraphFixed> g;
  captureStdout([&] {
    g.reset(new HGraphFixed(a.c_str(), b.empty() ? nullptr : b.c_str(),
                            c.empty() ? nullptr : c.c_str(), p));
  });
  return g;
}

inline Names names(std::span<HGFNode* const> list) {
  Names v;
  for (const HGFNode* n : list) v.push_back(n->getName());
  return v;
}

inline std::vector<unsigned> indices(std::span<HGFNode* const> list) {
  std::vector<unsigned> v;
  for (const HGFNode* n : list) v.push_back(n->getIndex());
  return v;
}

inline std::vector<unsigned> indices(std::span<HGFEdge* const> list) {
  std::vector<unsigned> v;
  for (const HGFEdge* e : list) v.push_back(e->getIndex());
  return v;
}

}  // namespace hgtest

#endif
