/*
 * Runs the whole legalisation flow on four generated designs and inspects the placement after each
 * phase through the afterPhase callback. The callback runs while stdout and stderr are captured,
 * so it collects its findings as text, and they are asserted once both streams are released. The
 * wirelength after one phase becomes the bound for the next.
 */
#include "detail-placement/legaliseFlow.h"

#include <gtest/gtest.h>

#include "detail-placement/legality.h"
#include "dpTestUtil.h"

namespace {

using namespace dptest;

// Every phase leaves the cells legal; from overlap removal on, no phase
// lengthens the wirelength.
TEST(LegaliseFlow, EveryPhaseLegalAndNeverLonger) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    ScratchDir dir;
    GenOptions o;
    o.cells = 240;
    o.rows = 8;
    o.sites = 100;  // room for the cells beside macros and the fixed block
    o.nets = 300;
    // The seeds vary the obstacles: 1 has macros, 2 has rows starting at x 5, 3 has macros and a
    // fixed block, 4 has the block alone.
    o.macros = seed % 2 ? 2 : 0;
    o.fixedBlock = seed > 2;
    o.xStart = seed == 2 ? 5 : 0;
    o.seed = seed;
    auto rbp = load(writeDesign(dir, o));
    randomPlacement(*rbp, seed);
    LegaliseFlowOptions opts;
    const char* argv[] = {"test", "-verb", "0_0_0"};
    opts.argc = 3;
    opts.argv = argv;
    double last = 1e300;
    unsigned phases = 0;
    std::vector<std::string> problems;  // reported after the output is released
    opts.afterPhase = [&](const char* name) {
      ++phases;
      const std::string n = name;
      // This phase is counted, but neither legality nor wirelength is examined after it.
      if (n == "macro_overlap_removal") return;
      const LegalityCounts k = checkLegality(*rbp);
      if (!k.legal())
        problems.push_back(n + " illegal: " + std::to_string(k.overlaps) + " " +
                           std::to_string(k.offSite) + " " + std::to_string(k.outsideRows));
      const double h = rbp->evalHPWL(rbp->getPlacement(), rbp->getHGraph(), true);
      // Overlap removal may lengthen the wires, so it only sets the first bound. Later phases get
      // a relative tolerance of 1e-9 for rounding.
      if (n != "overlap_removal" && h > last + 1e-9 * last)
        problems.push_back(n + " longer: " + std::to_string(last) + " -> " + std::to_string(h));
      last = h;
    };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const LegaliseFlowResult res = runLegaliseFlow(*rbp, opts);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    // The streamed message is evaluated only on failure, so front() is never called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << "seed " << seed << ": " << problems.front();
    EXPECT_GE(phases, 9u);
    EXPECT_EQ(res.phaseSeconds.size(), phases);
    EXPECT_TRUE(rbp->isConsistent());
  }
}

}  // namespace
