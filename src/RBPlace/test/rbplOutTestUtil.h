// Helpers of the plot, export and shredding tests: running gnuplot on a
// script, reading lines and numbers of written files.
#ifndef RBPLACE_TEST_RBPLOUTTESTUTIL_H
#define RBPLACE_TEST_RBPLOUTTESTUTIL_H

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "RBPlace/test/rbplTestUtil.h"
#include "testsupport/testFiles.h"

namespace rbout {

inline bool haveGnuplot() { return std::system("gnuplot --version >/dev/null 2>&1") == 0; }

// Loads `script` (in `dir`) into gnuplot with a PNG terminal, from inside
// `dir`; returns gnuplot's exit status. Its messages go to dir/gnuplot.log.
inline int runGnuplotPng(const std::string& dir, const std::string& script) {
  rbtest::writeText(dir + "/wrap.gp",
                    "set terminal png\nset output 'render.png'\nload '" + script + "'\n");
  const std::string cmd = "cd '" + dir + "' && gnuplot wrap.gp </dev/null >gnuplot.log 2>&1";
  const int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

using zovtest::lines;

inline std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Lines of `text` from the first one equal to `from` up to (not including)
// the next one equal to `to`.
inline std::vector<std::string> section(const std::string& text, const std::string& from,
                                        const std::string& to) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : lines(text)) {
    if (!in) {
      in = l == from;
      continue;
    }
    if (l == to) break;
    out.push_back(l);
  }
  return out;
}

// Output of a call on standard output and standard error.
struct Captured {
  std::string out, err;
};
template <class F>
Captured capture(F&& f) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  Captured c;
  c.err = testing::internal::GetCapturedStderr();
  c.out = testing::internal::GetCapturedStdout();
  return c;
}

}  // namespace rbout

#endif
