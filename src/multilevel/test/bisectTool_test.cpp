// The bisect measurement program: its output lines, which scripts read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/testFiles.h"

namespace {

using zovtest::benchTool;
using zovtest::ScratchDir;


// One run line. part0 and part1 are in the same unit, so part0 over their sum is the share that
// the balance check uses.
struct RunLine {
  unsigned index = 0, cut = 0;
  double part0 = 0, part1 = 0, seconds = 0;
};

struct Output {
  unsigned nodes = 0, nets = 0, pins = 0, bestCut = 0;
  double avgCut = 0, totalSeconds = 0;
  std::vector<RunLine> runs;
};

// Parses the program's output; any other line fails the test.
Output parse(const std::string& text) {
  Output o;
  std::istringstream is(text);
  std::string line;
  bool sawHead = false, sawTail = false;
  while (std::getline(is, line)) {
    std::istringstream ls(line);
    std::string k0, k1, k2, k3, k4;
    if (line.rfind("nodes ", 0) == 0) {
      ls >> k0 >> o.nodes >> k1 >> o.nets >> k2 >> o.pins;
      // The label words are joined and compared at once, so a renamed, missing or swapped label
      // fails the check.
      EXPECT_EQ(k1 + k2, "netspins") << line;
      sawHead = true;
    } else if (line.rfind("run ", 0) == 0) {
      RunLine r;
      ls >> k0 >> r.index >> k1 >> r.cut >> k2 >> r.part0 >> k3 >> r.part1 >> k4 >> r.seconds;
      EXPECT_EQ(k1 + k2 + k3 + k4, "cutpart0part1seconds") << line;
      o.runs.push_back(r);
    } else if (line.rfind("best_cut ", 0) == 0) {
      ls >> k0 >> o.bestCut >> k1 >> o.avgCut >> k2 >> o.totalSeconds;
      EXPECT_EQ(k1 + k2, "avg_cuttotal_seconds") << line;
      sawTail = true;
    } else {
      ADD_FAILURE() << "unexpected line: " << line;
    }
    // Extraction fails when a field is missing or is not a number. An unexpected line extracts
    // nothing and is thus reported just once.
    EXPECT_FALSE(ls.fail()) << line;
  }
  EXPECT_TRUE(sawHead && sawTail) << text;
  return o;
}

TEST(BisectTool, PrintsLegalRunsAndTheirSummary) {
  const std::string gen = benchTool("gen_design"), bisect = benchTool("bisect");
  if (gen.empty() || bisect.empty()) GTEST_SKIP() << "measurement programs not built";
  ScratchDir dir;
  const std::string base = dir / "g";
  ASSERT_EQ(std::system((gen + " " + base + " -cells 3000 -seed 5 > /dev/null").c_str()), 0);
  const std::string nets = zovtest::readText(base + ".nets");
  // The count follows the first colon after NumPins; stoul skips leading blanks and stops at the
  // first character that is not a digit.
  const unsigned numPins = std::stoul(nets.substr(nets.find(':', nets.find("NumPins")) + 1));

  auto bisectRun = [&](const std::string& out) {
    const std::string cmd = bisect + " " + base + ".aux -tol 4 -runs 3 -seed 11 > " + out;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return parse(zovtest::readText(out));
  };
  const Output o = bisectRun(dir / "a.out");
  EXPECT_EQ(o.pins, numPins);
  ASSERT_EQ(o.runs.size(), 3u);
  unsigned best = ~0u, sum = 0;
  double seconds = 0;
  for (unsigned r = 0; r < o.runs.size(); ++r) {
    const RunLine& run = o.runs[r];
    EXPECT_EQ(run.index, r);
    const double total = run.part0 + run.part1;
    // A tolerance of 4 percent is the whole window around one half, hence 48 to 52 percent.
    // Bounding part0 is enough, since part1 is the rest. The 1e-9 share allows for rounding.
    EXPECT_GE(run.part0, 0.48 * total - 1e-9 * total);
    EXPECT_LE(run.part0, 0.52 * total + 1e-9 * total);
    EXPECT_GT(run.cut, 0u);
    best = std::min(best, run.cut);
    sum += run.cut;
    seconds += run.seconds;
  }
  EXPECT_EQ(o.bestCut, best);
  // This comparison allows only a few units in the last place, so the program has to print nearly
  // full precision: a mean of 100 / 3 shown as 33.3333 would fail.
  EXPECT_DOUBLE_EQ(o.avgCut, sum / 3.0);
  EXPECT_NEAR(o.totalSeconds, seconds, 1e-6 * seconds + 1e-9);

  // The same seed gives the same cuts and sides.
  const Output again = bisectRun(dir / "b.out");
  ASSERT_EQ(again.runs.size(), 3u);
  for (unsigned r = 0; r < 3; ++r) {
    // Times differ from run to run, so only cuts and sides are compared.
    EXPECT_EQ(again.runs[r].cut, o.runs[r].cut);
    EXPECT_EQ(again.runs[r].part0, o.runs[r].part0);
  }
}

TEST(BisectTool, UnreadableInputFails) {
  const std::string bisect = benchTool("bisect");
  if (bisect.empty()) GTEST_SKIP() << "bisect not built";
  ScratchDir dir;
  // The scratch directory never gets such a file, so the exit status must be nonzero; the output
  // is discarded.
  const std::string cmd = bisect + " " + (dir / "none.aux") + " > /dev/null 2>&1";
  EXPECT_NE(std::system(cmd.c_str()), 0);
}

}  // namespace
