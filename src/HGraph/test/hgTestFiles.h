// Test helpers: a private scratch directory, small text files, regex escaping.
#ifndef HGRAPH_TEST_HGTESTFILES_H
#define HGRAPH_TEST_HGTESTFILES_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace hgtest

#endif
