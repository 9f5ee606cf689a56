/*
 * Exercises the row ironer from option parsing to its effect on a whole placement. The option
 * tests build RowIroningParameters straight from argument arrays. The ironing tests write a small
 * design to a scratch directory, scatter its cells, remove overlaps and only then iron, because
 * the result can be judged only from a legal start. Outcomes are read from the placement (legality
 * counts, wire length), from captured output, and from lastIroningWidestWindow() and
 * lastIroningSkips() right after the run they concern.
 */
#include "detail-placement/rowIroning.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "detail-placement/legality.h"
#include "detail-placement/overlapRem.h"
#include "dpTestUtil.h"

namespace {

using namespace dptest;

// Half as many sites as cells, over six rows, keeps the average at three sites per cell: 150 cells
// give 25 a row on 75 sites. Odd seeds start the rows at x 0 and even seeds at 3, so a loop over
// seeds also covers rows that begin off the origin. Overlap removal has to follow the random
// scatter, since callers take the result as legal.
std::unique_ptr<RBPlacement> legalDesign(ScratchDir& dir, unsigned seed, unsigned cells = 150) {
  GenOptions o;
  o.cells = cells;
  o.rows = 6;
  o.sites = cells / 2;
  o.nets = cells + cells / 3;
  o.maxDegree = 4;
  o.seed = seed;
  o.xStart = seed % 2 ? 0 : 3;
  auto rbp = load(writeDesign(dir, o));
  randomPlacement(*rbp, seed);
  rbp->vaskRemOverlaps();
  return rbp;
}

RowIroningParameters quiet() {
  RowIroningParameters p;
  p.verb = Verbosity("0_0_0");
  return p;
}

// EXPECT_DEATH runs ironRows in a child process, so the parent's placement serves every case
// unchanged. The messages are regular expressions, hence the escaped plus signs, and the run of
// spaces in the overlap message has to match literally. An overlap equal to the window (6 and 6)
// is refused too.
TEST(RowIroningDeathTest, BadSetsAreFatalBeforeAnyChange) {
  ScratchDir dir;
  auto rbp = legalDesign(dir, 1, 40);
  struct Case {
    unsigned window, overlap, passes;
    const char* msg;
  } cases[] = {{1, 0, 1, "window size must be >1 and <20"},
               {20, 2, 1, "window size must be >1 and <20"},
               {6, 6, 1, "overlap must be        smaller than window size"},
               {6, 2, 20, "cannot have 20\\+ passes"}};
  for (const Case& c : cases) {
    RowIroningParameters p = quiet();
    p.windowSize = c.window;
    p.overlap = c.overlap;
    p.passes = c.passes;
    EXPECT_DEATH(ironRows(*rbp, p), c.msg);
  }
}

TEST(RowIroningDeathTest, BadOptionValuesAreFatalWhenRead) {
  // The threadsafe style re-executes the test binary for each death test instead of only forking.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    std::vector<const char*> args;
    const char* msg;
  } cases[] = {
      {{"-ironWindow", "1"}, "-ironWindow 1: Row ironing window size must be >1 and <20"},
      {{"-ironWindow", "20"}, "-ironWindow 20: Row ironing window size must be >1 and <20"},
      {{"-ironOverlap", "12"}, "-ironOverlap 12, -ironWindow 12: Row ironing overlap must be"},
      {{"-ironWindow", "5", "-ironOverlap", "7"}, "Row ironing overlap must be smaller"},
      {{"-ironPasses", "20"}, "-ironPasses 20: Row ironing cannot have 20\\+ passes"},
      {{"-ironPasses", "-1"}, "Bad value \"-1\" for option -ironPasses"},
      {{"-ironWindow", "eight"}, "Bad value \"eight\" for option -ironWindow"},
      {{"-ironOverlap", "2x"}, "Bad value \"2x\" for option -ironOverlap"},
      {{"-ironPasses", "99999999999"}, "Bad value \"99999999999\" for option -ironPasses"},
      {{"-ironWindow"}, "Option -ironWindow is given without a value"},
  };
  // A refused option is the user's error: exit status 1.
  for (const Case& c : cases) {
    // Option parsing starts after the program name, so a dummy first entry is needed.
    std::vector<const char*> argv{"x"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EXIT(RowIroningParameters(static_cast<int>(argv.size()), argv.data()),
                ::testing::ExitedWithCode(1), c.msg)
        << c.msg;
  }
}

// The help names the option -ironRightToLeftFirst; the older key still works.
TEST(RowIroning, RightToLeftFirstByEitherName) {
  // The older key also yields false, against what its name says. The third spelling shows that a
  // double dash and upper case are accepted.
  for (const char* key :
       {"-ironRightToLeftFirst", "-ironLeftToRightFirst", "--IRONRIGHTTOLEFTFIRST"}) {
    const char* argv[] = {"x", key};
    EXPECT_FALSE(RowIroningParameters(2, argv).leftToRightFirst) << key;
  }
  const char* none[] = {"x", "-ironMixed"};
  EXPECT_TRUE(RowIroningParameters(2, none).leftToRightFirst);
}

// These are the outermost values that pass: window 19 with overlap 18, one less than the window,
// then window 2 with overlap 0. Zero passes is valid as well.
TEST(RowIroning, OptionValuesAtTheLimitsAreAccepted) {
  const char* argv[] = {"x", "-ironWindow", "19", "-ironOverlap", "18", "-ironPasses", "19"};
  const RowIroningParameters p(7, argv);
  EXPECT_EQ(p.windowSize, 19u);
  EXPECT_EQ(p.overlap, 18u);
  EXPECT_EQ(p.passes, 19u);
  const char* low[] = {"x", "-ironWindow", "2", "-ironOverlap", "0", "-ironPasses", "0"};
  const RowIroningParameters q(7, low);
  EXPECT_EQ(q.windowSize, 2u);
  EXPECT_EQ(q.overlap, 0u);
  EXPECT_EQ(q.passes, 0u);
}

TEST(RowIroning, PassScheduleTable) {
  RowIroningParameters p;
  // (reverseRows, twoRows, leftToRight) of passes 0..7.
  const IronPass standard[] = {{0, 0, 1}, {0, 1, 1}, {0, 0, 0}, {0, 1, 0},
                               {0, 0, 1}, {0, 1, 1}, {0, 0, 0}, {0, 1, 0}};
  const IronPass mixed[] = {{0, 1, 1}, {0, 0, 1}, {1, 1, 1}, {1, 0, 1},
                            {0, 1, 0}, {0, 0, 0}, {1, 1, 0}, {1, 0, 0}};
  // Sixteen passes run through each eight-entry table twice, which proves the schedule repeats:
  // pass 9 must equal entry 1, two rows from left to right. The parameters are reused, so each
  // flag is put back before the next variant is checked.
  for (unsigned i = 0; i < 16; ++i) {
    p.mixed = false;
    p.twoDim = false;
    p.leftToRightFirst = true;
    IronPass s = ironPassSchedule(p, i);
    EXPECT_EQ(s.reverseRows, standard[i % 8].reverseRows) << i;
    EXPECT_EQ(s.twoRows, standard[i % 8].twoRows) << i;
    EXPECT_EQ(s.leftToRight, standard[i % 8].leftToRight) << i;
    p.leftToRightFirst = false;
    EXPECT_EQ(ironPassSchedule(p, i).leftToRight, !standard[i % 8].leftToRight) << i;
    p.leftToRightFirst = true;
    p.mixed = true;
    s = ironPassSchedule(p, i);
    EXPECT_EQ(s.reverseRows, mixed[i % 8].reverseRows) << i;
    EXPECT_EQ(s.twoRows, mixed[i % 8].twoRows) << i;
    EXPECT_EQ(s.leftToRight, mixed[i % 8].leftToRight) << i;
    // Here mixed is still true, so this shows twoDim overriding it: for pass 0 the mixed table has
    // two rows and the standard one has one.
    p.twoDim = true;  // with twoDim the standard schedule holds
    EXPECT_EQ(ironPassSchedule(p, i).twoRows, standard[i % 8].twoRows) << i;
  }
}

TEST(RowIroning, ParametersFromTheCommandLine) {
  const char* argv[] = {"x",     "-ironWindow", "4294967295", "-ironOverlap",
                        "3",     "-ironMixed",  "-ironNoDP",  "-ironLeftToRightFirst",
                        "-verb", "10_20_30"};
  RowIroningParameters p(10, argv);
  // 4294967295 is UINT_MAX, which counts as no value given, so the command-line default of 12
  // applies. The default constructor is different: its printed window size, checked below, is 7.
  EXPECT_EQ(p.windowSize, 12u);
  EXPECT_EQ(p.overlap, 3u);
  EXPECT_TRUE(p.mixed);
  EXPECT_FALSE(p.useDP);
  EXPECT_FALSE(p.leftToRightFirst);
  // The nested placer parameters hold reduced verbosity levels, 1 and 3, where the command line
  // gave 10_20_30.
  EXPECT_EQ(p.smPlParams.verb.forActions, 1u);
  EXPECT_EQ(p.smPlParams.verb.forMajStats, 3u);
  std::ostringstream s;
  s << RowIroningParameters();
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the rest of the text free.
  EXPECT_EQ(
      s.str().rfind(" Row ironing parameters : \n   Num. passes    : 1\n   Window size    : 7", 0),
      0u);
}

TEST(RowIroning, SweepsStayLegalAndNeverLengthen) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    ScratchDir dir;
    auto rbp = legalDesign(dir, seed);
    // Stops here if the start is not legal, since the checks after ironing would then say nothing
    // about the ironer.
    ASSERT_TRUE(checkLegality(*rbp).legal());
    RowIroningParameters p = quiet();
    p.passes = 4;  // one- and two-row windows, both directions
    // The seed varies the setup: seed 3 gives window 6 with dynamic programming and clustering,
    // seed 4 gives window 7 with neither.
    p.windowSize = 6 + seed % 3;
    p.overlap = 2;
    p.useDP = seed % 2;
    p.cluster = seed % 3 == 0;
    const double before = rbp->evalHPWL(rbp->getPlacement(), rbp->getHGraph(), true);
    // GoogleTest allows one capture per stream at a time, so each capture must be closed before
    // the next begins.
    testing::internal::CaptureStderr();
    ironRows(*rbp, p);
    testing::internal::GetCapturedStderr();
    const double after = rbp->evalHPWL(rbp->getPlacement(), rbp->getHGraph(), true);
    const LegalityCounts k = checkLegality(*rbp);
    EXPECT_TRUE(k.legal()) << seed << ": " << k.overlaps << " " << k.offSite << " "
                           << k.outsideRows;
    EXPECT_TRUE(rbp->isConsistent()) << seed;
    // The slack is relative, one millionth of the starting length, to absorb rounding in the
    // summed wire length.
    EXPECT_LE(after, before + 1e-6 * before) << seed;
  }
}

// Branch and bound visits up to n! orders of a window's slots: its one-row
// windows are bounded, whatever the window size asked for. The
// dynamic-programming placer takes the whole window.
TEST(RowIroning, BranchAndBoundWindowsAreBounded) {
  ScratchDir dir;
  auto rbp = legalDesign(dir, 3, 240);  // 40 cells a row
  for (const bool dp : {false, true}) {
    RowIroningParameters p = quiet();
    p.windowSize = 12;
    p.overlap = 4;
    p.useDP = dp;
    // Measured anew in each round, because the second round starts from the placement that the
    // first one ironed.
    const double before = rbp->evalHPWL(rbp->getPlacement(), rbp->getHGraph(), true);
    testing::internal::CaptureStderr();
    ironRows(*rbp, p);
    testing::internal::GetCapturedStderr();
    if (dp)
      EXPECT_EQ(lastIroningWidestWindow(), 12u);
    else
      EXPECT_EQ(lastIroningWidestWindow(), kBranchIronMaxWindow);
    const LegalityCounts k = checkLegality(*rbp);
    EXPECT_TRUE(k.legal()) << dp << ": " << k.overlaps << " " << k.offSite << " " << k.outsideRows;
    EXPECT_LE(rbp->evalHPWL(rbp->getPlacement(), rbp->getHGraph(), true), before + 1e-6 * before)
        << dp;
  }
  // The note says so when the ironer reports.
  RowIroningParameters p;
  // The parameters are built without quiet() so that the note is printed.
  p.windowSize = 12;
  p.overlap = 4;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ironRows(*rbp, p);
  testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Row ironing: one-row windows placed by branch and bound take at most 8 "
                     "slots (window size 12)"),
            std::string::npos)
      << out;
}

TEST(RowIroning, WriteBackClampsIntoTheSubRow) {
  ScratchDir dir;
  auto rbp = legalDesign(dir, 2, 20);
  RBPSubRow& sr = rbp->_coreRows[0]._subRows[0];
  // Guards the read of the second cell id below.
  ASSERT_GE(sr.getNumCells(), 2u);
  const unsigned a = sr._cellIds[0], b = sr._cellIds[1];
  Placement sol(2);
  // The solution is indexed by slot, not by cell id. With seed 2 the row spans 3 to 13, so the
  // first slot asks for -2 and must land on 3; the second asks for 12.5 and must be pulled back
  // until the cell's right edge is at 13.
  sol[0] = Point(sr._xStart - 5, 0);
  sol[1] = Point(sr._xEnd - 0.5, 0);
  rbp->updateIronedCellsLR({{a}, {b}}, sol, sr, sr);
  EXPECT_EQ(rbp->getLocation(a).x, sr._xStart);
  EXPECT_EQ(rbp->getLocation(b).x, sr._xEnd - rbp->getHGraph().getNodeWidth(b));
  EXPECT_TRUE(rbp->isConsistent());
}

}  // namespace

namespace {

TEST(RowIroning, WindowsOfMoreThan63NetsAreSkippedAndCounted) {
  ScratchDir dir;
  GenOptions o;
  o.cells = 12;
  o.rows = 1;
  o.sites = 40;
  o.maxWidthSites = 2;
  // No generated nets are wanted: the net file is overwritten below, after writeDesign has created
  // it and before load reads it.
  o.nets = 0;
  const std::string aux = writeDesign(dir, o);
  // Twelve two-pin nets per cell, each to a pad: any window of six cells
  // holds more than 63 nets.
  std::string nets;
  // Twelve cells with twelve nets each make 144 nets and 288 pins. Six cells touch 72 nets and a
  // full window of seven touches 84, both above 63, whereas five would touch only 60.
  unsigned count = 0;
  for (unsigned c = 0; c < 12; ++c)
    for (unsigned k = 0; k < 12; ++k, ++count)
      nets += "NetDegree : 2\n  c" + std::to_string(c) + " O\n  p" + std::to_string(k % 2) + " I\n";
  writeText(dir / "g.nets", "BENCH nets 1.0\nNumNets : " + std::to_string(count) +
                                "\nNumPins : " + std::to_string(2 * count) + "\n" + nets);
  auto rbp = load(aux);
  randomPlacement(*rbp, 1);
  rbp->snapCellsInSites();
  rbp->vaskRemOverlaps();
  {
    const LegalityCounts k0 = checkLegality(*rbp);
    ASSERT_TRUE(k0.legal()) << k0.cells << " " << k0.overlaps << " " << k0.offSite << " "
                            << k0.outsideRows;
  }
  RowIroningParameters p = quiet();
  p.windowSize = 7;
  testing::internal::CaptureStderr();
  ironRows(*rbp, p);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_GT(lastIroningSkips(), 0u);
  // The message must reach stderr even at the zero verbosity set by quiet().
  EXPECT_NE(err.find("skipping problem with > 63 nets"), std::string::npos) << err;
  const LegalityCounts k = checkLegality(*rbp);
  EXPECT_TRUE(k.legal()) << k.overlaps << " " << k.offSite << " " << k.outsideRows;
}

}  // namespace
