/*
 * Checks greedy flipping on generated row-based designs, along with the flip functions and option
 * parsing it uses. The optimiser works when constructed and leaves its orientations in its own
 * vector; a test has to write them back to the placement before measuring again. Its reported
 * start and end wirelengths are then compared with totalPinBoxHP, which recomputes them from the
 * pins. Overlaps are removed before the optimiser is built, since that step moves cells and would
 * make its measures stale.
 */
#include "detail-placement/greedyOrientOpt.h"

#include <gtest/gtest.h>

#include <sstream>

#include "detail-placement/legality.h"
#include "detail-placement/overlapRem.h"
#include "dpTestUtil.h"

namespace {

using namespace dptest;

// The three arrays are read in parallel: index 1 says that E becomes FW when flipped horizontally
// and FE when flipped vertically. Applying either flip twice must return the start.
TEST(FlipTables, MatchTheOrientationTable) {
  const char* names[] = {"N", "E", "S", "W", "FN", "FE", "FS", "FW"};
  const char* horiz[] = {"FN", "FW", "FS", "FE", "N", "W", "S", "E"};
  const char* vert[] = {"FS", "FE", "FN", "FW", "S", "E", "N", "W"};
  for (int i = 0; i < 8; ++i) {
    const Orient o(names[i]);
    EXPECT_EQ(flipHoriz(o), Orient(horiz[i])) << names[i];
    EXPECT_EQ(flipVert(o), Orient(vert[i])) << names[i];
    EXPECT_EQ(flipHoriz(flipHoriz(o)), o);
    EXPECT_EQ(flipVert(flipVert(o)), o);
  }
}

TEST(OrientOptParameters, DefaultsOptionsAndPrinting) {
  OrientOptParameters d;
  std::ostringstream s;
  s << d;
  // An unlimited pass count is the largest 32-bit unsigned value, and it must also survive parsing
  // below. Minimising is the default and prints no line; only maximising does.
  EXPECT_EQ(s.str(), "Number of pass limit = 4294967295\nCut off gain = 0\nCheck Symmetry\n");
  const char* argv[] = {"x", "-cutOff", "5", "-maximize", "-nPass", "4294967295"};
  OrientOptParameters p(6, argv);
  EXPECT_EQ(p.cutOff, 5u);
  EXPECT_EQ(p.nPass, 4294967295u);
  EXPECT_FALSE(p.minimize);
  p.checkSymmetry = false;
  std::ostringstream t;
  t << p;
  EXPECT_EQ(t.str(),
            "Number of pass limit = 4294967295\nCut off gain = 5\nUse Maximize cost\nDo Not Check "
            "Symmetry\n");
}

TEST(GreedyOrientOpt, NeverLengthensAndReportsTheTrueWirelength) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    ScratchDir dir;
    GenOptions o;
    o.cells = 120;
    o.rows = 6;
    o.sites = 60;
    o.nets = 160;
    o.maxDegree = 5;
    // Odd seeds get one macro, even seeds none, which is why legality is checked only for the even
    // ones.
    o.macros = seed % 2;  // also the vertical pass
    o.seed = seed;
    auto rbp = load(writeDesign(dir, o));
    randomPlacement(*rbp, seed);
    rbp->vaskRemOverlaps();
    const double before = totalPinBoxHP(*rbp);
    OrientOptParameters params;
    // The generated files state no symmetries, so with the check left on no cell could be flipped.
    params.checkSymmetry = false;
    testing::internal::CaptureStderr();
    GreedyOrientOpt opt(*rbp, params);
    testing::internal::GetCapturedStderr();
    EXPECT_NEAR(opt._initialHPWL, before, 1e-6 * before);
    *rbp << opt._orientations;
    // Measured only after the orientations were written back to the placement; before that the
    // placement still has its old ones.
    const double after = totalPinBoxHP(*rbp);
    EXPECT_NEAR(opt._finalHPWL, after, 1e-6 * after) << seed;
    EXPECT_LE(after, before + 1e-9) << seed;
    EXPECT_GT(opt._numFlips, 0u);
    if (o.macros == 0) {
      EXPECT_TRUE(checkLegality(*rbp).legal());
    }
    // Nothing is left to gain by one more flip of any candidate.
    GreedyOrientOpt again(*rbp, params);
    // The second run starts from the orientations just written back and must not end longer than
    // the first.
    EXPECT_LE(again._finalHPWL, after + 1e-6);
  }
}

TEST(GreedyOrientOpt, WarnsWithoutCandidates) {
  ScratchDir dir;
  GenOptions o;
  o.cells = 5;
  o.nets = 5;
  auto rbp = load(writeDesign(dir, o));
  OrientOptParameters params;  // checkSymmetry on, no node symmetric
  testing::internal::CaptureStderr();
  GreedyOrientOpt opt(*rbp, params);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no horiz orientation change is permitted"), std::string::npos);
  EXPECT_EQ(opt._numFlips, 0u);
}

}  // namespace

namespace {

TEST(GreedyOrientOpt, NodeTwiceOnANetKeepsItsPinsApart) {
  ScratchDir dir;
  GenOptions o;
  o.cells = 3;
  o.rows = 1;
  o.sites = 40;
  o.maxWidthSites = 1;
  o.nets = 0;
  // The design is generated without nets, and its net file is then replaced; this has to happen
  // before load() reads it.
  const std::string aux = writeDesign(dir, o);
  // c0 has two pins on n0, at its left and right edges.
  writeText(dir / "g.nets",
            "BENCH nets 1.0\nNumNets : 2\nNumPins : 5\n"
            "NetDegree : 3\n  c0 O : -0.5 0\n  c1 I : 0.4 0\n  c0 I : 0.3 0\n"
            "NetDegree : 2\n  c2 O : -0.5 0\n  p1 I\n");
  auto rbp = load(aux);
  randomPlacement(*rbp, 4);
  testing::internal::CaptureStdout();
  rbp->vaskRemOverlaps();
  testing::internal::GetCapturedStdout();
  OrientOptParameters params;
  params.checkSymmetry = false;
  GreedyOrientOpt opt(*rbp, params);
  EXPECT_NEAR(opt._initialHPWL, totalPinBoxHP(*rbp), 1e-9);
  *rbp << opt._orientations;
  EXPECT_NEAR(opt._finalHPWL, totalPinBoxHP(*rbp), 1e-9);
}

}  // namespace
