#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binTestUtil.h"
#include "congestion/ISPD04CongMap.h"
#include "splitTestUtil.h"
#include "tdTestUtil.h"
#include "topdown/baseBinSplitter.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

namespace {

using bintest::World;

// n rows of 100 sites, 10 high: each row holds 1000.
tdtest::Design rows(unsigned n) {
  tdtest::Design d;
  d.numRows = n;
  d.nodes = bintest::cells(2);
  return d;
}

struct Splitter {
  World w;
  BaseBinSplitter s;
  explicit Splitter(unsigned n, std::vector<std::string> opts = {},
                    const std::vector<BBox>& obstacles = {})
      : w(rows(n), opts, obstacles), s(w.root(), *w.placer, w.placer->getParams().splitterParams) {}
};

std::string captured(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
}

TEST(CutChoice, OneThirdRuleForAPartWithoutArea) {
  const unsigned zero0[] = {1, 1, 2, 3, 3, 4, 5, 5, 6};
  const unsigned zero1[] = {1, 1, 1, 2, 2, 2, 3, 3, 3};
  for (unsigned n = 2; n <= 10; ++n) {
    Splitter t(n);
    std::vector<double> caps(2);
    EXPECT_EQ(t.s.findBestSplitRow(0, 500, 1, 1, caps), zero0[n - 2]) << n;
    EXPECT_EQ(caps[1], 1000.0 * zero0[n - 2]);
    EXPECT_EQ(caps[0] + caps[1], 1000.0 * n);
    EXPECT_EQ(t.s.findBestSplitRow(500, 0, 1, 1, caps), zero1[n - 2]) << n;
    EXPECT_EQ(t.s.findBestSplitRow(0, 0, 1, 1, caps), zero1[n - 2]) << n;
    EXPECT_EQ(t.s.shiftSplitRow(1, 0, 500, caps, 0.1), zero0[n - 2]) << n;
  }
}

// The one-third rule counts rows; the part holding every cell still gets
// rows enough for its area while the other part keeps one.
TEST(CutChoice, OneThirdRuleGivesTheFullPartRoomForItsCells) {
  const struct {
    unsigned n;
    double A0, A1;
    unsigned row;
  } cases[] = {
      {3, 0, 1500, 2},  // the rule's row 1 holds only 1000
      {3, 0, 2500, 2},  // cannot fit: part 0 keeps one row
      {5, 3500, 0, 1},  // the rule's row 2 leaves part 0 only 3000
      {5, 4500, 0, 1},  // cannot fit: part 1 keeps one row
      {7, 0, 3900, 4},  // fits: the rule's row stands
      {7, 0, 4200, 5},
  };
  for (const auto& c : cases) {
    Splitter t(c.n);
    std::vector<double> caps(2);
    EXPECT_EQ(t.s.findBestSplitRow(c.A0, c.A1, 1, 1, caps), c.row) << c.n << " " << c.A0;
    EXPECT_EQ(caps[1], 1000.0 * c.row);
    EXPECT_EQ(caps[0] + caps[1], 1000.0 * c.n);
    EXPECT_EQ(t.s.shiftSplitRow(1, c.A0, c.A1, caps, 0.1), c.row) << c.n << " " << c.A0;
  }
  // A top row cut down by an obstacle: all cells in the two lower rows.
  Splitter t(3, {}, {BBox(0, 20, 99, 30)});
  std::vector<double> caps(2);
  EXPECT_EQ(t.s.findBestSplitRow(0, 1900, 1, 1, caps), 2u);
  EXPECT_EQ(caps, (std::vector<double>{10.0, 2000.0}));
}

TEST(CutChoice, OneThirdRuleTalksAtHigherVerbosity) {
  Splitter t(7);
  t.s._params.verb = Verbosity("2_0_0");
  std::vector<double> caps(2);
  EXPECT_NE(captured([&] {
              t.s.findBestSplitRow(0, 5, 1, 1, caps);
            }).find("Part 0 of H split has no cell area, giving it one third of total area"),
            std::string::npos);
  t.s._params.verb = Verbosity("0_0_0");
  EXPECT_EQ(captured([&] { t.s.findBestSplitRow(0, 5, 1, 1, caps); }), "");
}

TEST(CutChoice, BestRowByWeightedWhitespace) {
  const struct {
    unsigned n;
    double A0, A1, w0, w1;
    unsigned row;
  } cases[] = {
      {2, 900, 900, 1, 1, 1},    // two rows: the only row
      {3, 500, 500, 1, 1, 1},    // a tie keeps the lower row
      {5, 1000, 1000, 2, 1, 2},  // part 0 twice as congested takes more room
      {3, 2500, 2500, 1, 1, 1},  // both overfull, tie
      {3, 2500, 2500, 1, 2, 2},  // both overfull: the other cost decides
      {4, 1000, 2000, 1, 1, 3},
  };
  for (const auto& c : cases) {
    Splitter t(c.n);
    std::vector<double> caps(2);
    EXPECT_EQ(t.s.findBestSplitRow(c.A0, c.A1, c.w0, c.w1, caps), c.row) << c.n << " " << c.A0;
    EXPECT_EQ(caps[1], 1000.0 * c.row);
    EXPECT_EQ(caps[0], 1000.0 * (c.n - c.row));
  }
}

// Ten rows of 1000, part 0 twenty times as congested as part 1. With part
// areas 3160 / 3160 the weighted cost alone is least at row 3, where part 1
// is overfull; with 2620 / 3700 at row 4, where part 1 keeps 7.5 %. The cut
// keeps the plain cut's limits: no overfull part; in a bin with macros at
// least 10 % on each side, or uniform whitespace where one macro is a
// twentieth of the cell area.
TEST(CutChoice, CongestionRowKeepsThePlainLimits) {
  const struct {
    const char* what;
    double macroW;  // two macros macroW x 20, or none
    unsigned rows[2];
  } cases[] = {
      {"no macros", 0, {4, 4}}, {"small macros", 8, {4, 5}}, {"dominating macro", 20, {5, 6}}};
  const double areas[2][2] = {{3160, 3160}, {2620, 3700}};
  for (const auto& c : cases) {
    tdtest::Design d;
    d.numRows = 10;
    d.nodes = bintest::cells(60, 10);
    if (c.macroW > 0) d.nodes.insert(d.nodes.end(), {{"m0", c.macroW, 20}, {"m1", c.macroW, 20}});
    World w(d);
    BaseBinSplitter s(w.root(), *w.placer, w.placer->getParams().splitterParams);
    for (unsigned k = 0; k < 2; ++k) {
      std::vector<double> caps(2);
      EXPECT_EQ(s.congestionSplitRow(areas[k][0], areas[k][1], 20, 1, caps), c.rows[k])
          << c.what << " " << k;
      EXPECT_EQ(caps[1], 1000.0 * c.rows[k]) << c.what << " " << k;
    }
  }
}

// Ten rows of 1000, part areas 250 / 250: the bin is 95 % whitespace. With
// whitespace in proportion to the weights alone the less congested part gets
// one row whatever the ratio, 25 % full at 1.3 : 1, five times the bin's
// density. The cut leaves no part denser than the bin's density over the
// ratio (limits of 6.5 % at 1.3 : 1 and 10 % at 2 : 1, met by rows 4 and 3 at
// 6.25 % and 8.3 %; no limit at 20 : 1). In a bin
// with 40 % whitespace the weighted row stands.
TEST(CutChoice, CongestionRowInAMostlyEmptyBin) {
  const struct {
    double A, w0;
    unsigned row;
  } cases[] = {{250, 1, 5}, {250, 1.3, 4}, {250, 2, 3}, {250, 20, 1}, {3000, 2, 4}};
  for (const auto& c : cases) {
    Splitter t(10);
    std::vector<double> caps(2);
    EXPECT_EQ(t.s.congestionSplitRow(c.A, c.A, c.w0, 1, caps), c.row) << c.A << " " << c.w0;
    EXPECT_EQ(caps[1], 1000.0 * c.row) << c.A << " " << c.w0;
    // The weights the other way round mirror the cut.
    EXPECT_EQ(t.s.congestionSplitRow(c.A, c.A, 1, c.w0, caps), 10 - c.row) << c.A << " " << c.w0;
  }
}

// The same bin cut vertically (100 of site area per unit of x).
TEST(CutChoice, CongestionXSplitInAMostlyEmptyBin) {
  const struct {
    double A, w0, x;
  } cases[] = {{250, 1, 50}, {250, 1.3, 61}, {250, 2, 75}, {3000, 2, 60}};
  for (const auto& c : cases) {
    Splitter t(10);
    std::vector<double> caps(2);
    EXPECT_EQ(t.s.congestionXSplit(c.A, c.A, 0, c.w0, 1, caps), c.x) << c.A << " " << c.w0;
    EXPECT_EQ(caps[0], 100.0 * c.x) << c.A << " " << c.w0;
    EXPECT_EQ(t.s.congestionXSplit(c.A, c.A, 0, 1, c.w0, caps), 100 - c.x) << c.A << " " << c.w0;
  }
}

// Wire spread evenly over the bin: the two parts of a cut read as equally
// congested however unequal their sizes (the wire inside each part grows with
// it), each as the wire of the whole bin; a part without area reads 0.
TEST(CutChoice, CongestionOfAPartDoesNotGrowWithItsSize) {
  Splitter t(10);  // 100 x 100
  const BBox& box = t.w.root()._bbox;
  ISPD04CongMap across(t.w.hg(), t.w.placer->_placement, box, 5, 5);
  ISPD04CongMap upward(t.w.hg(), t.w.placer->_placement, box, 5, 5);
  for (unsigned k = 0; k < 5; ++k) {
    const double c = 10 + 20 * k;
    across.addFlatNet(BBox(0, c, 100, c), 1, 0, k, 4, k);
    upward.addFlatNet(BBox(c, 0, c, 100), 1, k, 0, k, 4);
  }
  for (const double x : {10.0, 37.5, 90.0}) {
    const auto r = t.s.getCongestionRatiosV(x, across);
    EXPECT_NEAR(r.first, across.getCongestion(box), 1e-9) << x;
    EXPECT_NEAR(r.second, across.getCongestion(box), 1e-9) << x;
  }
  for (const unsigned row : {1u, 3u, 8u}) {
    const auto r = t.s.getCongestionRatiosH(row, upward);
    EXPECT_NEAR(r.first, upward.getCongestion(box), 1e-9) << row;
    EXPECT_NEAR(r.second, upward.getCongestion(box), 1e-9) << row;
  }
  EXPECT_EQ(t.s.getCongestionRatiosV(0, across).first, 0.0);
  EXPECT_GT(t.s.getCongestionRatiosV(0, across).second, 0.0);
}

TEST(CutChoice, ShiftSplitRow) {
  Splitter t(5);
  std::vector<double> caps(2);
  // Already fine: unchanged.
  EXPECT_EQ(t.s.shiftSplitRow(2, 1000, 1000, caps, 0), 2u);
  EXPECT_EQ(caps, (std::vector<double>{3000, 2000}));
  // Part 0 short of whitespace: the cut moves down one row.
  EXPECT_EQ(t.s.shiftSplitRow(2, 2500, 500, caps, 0.2), 1u);
  EXPECT_EQ(caps, (std::vector<double>{4000, 1000}));
  // Part 1 short: the cut moves up two rows.
  EXPECT_EQ(t.s.shiftSplitRow(1, 100, 2500, caps, 0.1), 3u);
  EXPECT_EQ(caps, (std::vector<double>{2000, 3000}));
}

TEST(CutChoice, ShiftSplitRowThatCannotSatisfyBothWarnsOnlyWhenAsked) {
  Splitter t(5);
  std::vector<double> caps(2);
  unsigned row = 0;
  EXPECT_EQ(captured([&] { row = t.s.shiftSplitRow(2, 2500, 900, caps, 0.2); }), "");
  EXPECT_EQ(row, 2u);
  EXPECT_EQ(caps, (std::vector<double>{3000, 2000}));
  t.s._params.verb = Verbosity("2_0_0");
  EXPECT_NE(captured([&] {
              row = t.s.shiftSplitRow(2, 2500, 900, caps, 0.2);
            }).find("Forced to return an illegal row split wrt localWS"),
            std::string::npos);
  EXPECT_EQ(row, 2u);
}

TEST(CutChoice, SnapToAnOracleFeatureWithinTheRange) {
  // Seven rows; the features are rows 3 and 4 (row 3 mostly blocked).
  Splitter t(7, {}, {BBox(10, 30, 100, 40)});
  std::vector<double> caps(2);
  const double A0 = 2000, A1 = 1500;
  const double exact = 10 * 100.0 / 70;
  EXPECT_EQ(t.s.snapRowToOracleFeature(2, A0, A1, caps, 0.1, exact + 1e-9), 3u);
  EXPECT_EQ(caps[1], 3000.0);
  EXPECT_EQ(t.s.snapRowToOracleFeature(2, A0, A1, caps, 0.1, exact), 2u);
  EXPECT_EQ(caps[1], 2000.0);
  // Whitespace left too small in part 1 at row 3 and at 4: no snap.
  EXPECT_EQ(t.s.snapRowToOracleFeature(2, A0, 2990, caps, 0.1, 50), 2u);
  // Only with the cut oracle does shifting also snap.
  EXPECT_EQ(t.s.shiftSplitRowAndSnap(2, A0, A1, caps, 0.1, 15), 2u);
  t.s._params.useCutOracle = true;
  EXPECT_EQ(t.s.shiftSplitRowAndSnap(2, A0, A1, caps, 0.1, 15), 3u);
}

TEST(CutChoice, FillerCellTargets) {
  const struct {
    unsigned fillers;
    double fillerWidth;
    bool written;
  } cases[] = {{1, 1.0, true}, {1, 0.99, false}, {18, 10.0, false}};
  for (const auto& c : cases) {
    tdtest::Design d = rows(5);
    d.nodes = bintest::cells(9);
    for (unsigned k = 0; k < c.fillers; ++k)
      d.nodes.push_back({"f" + std::to_string(k), c.fillerWidth, 10});
    for (unsigned i = 0; i + 1 < 9; ++i)
      d.nets.push_back({{"c" + std::to_string(i)}, {"c" + std::to_string(i + 1)}});
    World w(d);
    BaseBinSplitter s(w.root(), *w.placer, w.placer->getParams().splitterParams);
    std::vector<double> targets{-1, -1};
    EXPECT_EQ(s.partAreasForFillerCells(true, targets), c.written) << c.fillerWidth;
    if (!c.written) {
      EXPECT_EQ(targets, (std::vector<double>{-1, -1}));
      continue;
    }
    const double total = w.root()._totalCellArea;
    const double t = 10.0 / (5 * 100.0) * total;
    // The bin is the core: its centre is the core's, the left part is farther.
    EXPECT_DOUBLE_EQ(targets[0], t);
    EXPECT_DOUBLE_EQ(targets[1], total - t);
  }
}

TEST(CutChoice, DensityCorrectionShrinksThePartOfFewLargeCells) {
  // Part 0 (above y 50): one cell 20 x 10; part 1: 40 cells 1 x 10.
  tdtest::Design d;
  d.numRows = 10;
  d.nodes = {{"big", 20, 10}};
  for (unsigned i = 0; i < 40; ++i) d.nodes.push_back({"s" + std::to_string(i), 1, 10});
  World w(d);
  BrovaBin& root = w.root();
  splittest::HandSplit h(w, root, true, 50, 5, [&](unsigned c) { return c == w.id("big"); });
  // P0 = 60, P1 = 40 * 22 = 880: rho = 14.67, f = 0.2; T = 200 + 4800 * 0.2 = 1160.
  const double y = h.splitter->adjustSplitByUtilizationDensity(*h.problem, 50, true);
  EXPECT_DOUBLE_EQ(y, 100 - 1160.0 / 100);
  // A cut whose move would be small stays.
  tdtest::Design e = d;
  World w2(e);
  splittest::HandSplit h2(w2, w2.root(), true, 50, 5, [](unsigned) { return true; });
  EXPECT_EQ(h2.splitter->adjustSplitByUtilizationDensity(*h2.problem, 50, true), 50.0);
}

}  // namespace
