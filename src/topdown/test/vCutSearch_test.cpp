/*
 * Tests how a bin places and moves a vertical cut: balancing relative whitespace, snapping to
 * obstacle edges, and shifting until both parts keep a minimum whitespace share. Each test builds
 * a World from a design, takes a bin from it and checks the returned x, usually along with the two
 * part capacities written to caps. Most expected values are worked out by hand; the randomized
 * test gets them from Reference, which walks the site grid one position at a time. The last test
 * uses rows so long that such a walk would need billions of steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "RBPlace/rbRows.h"
#include "binTestUtil.h"
#include "tdTestUtil.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

namespace {

using bintest::World;

// Five rows of 100 sites (1 wide, 10 high): 50 of area per grid step.
tdtest::Design rows(unsigned n = 5, double spacing = 1) {
  tdtest::Design d;
  d.numRows = n;
  // Width equals spacing, so the sites adjoin without gaps and a row is 100 * spacing wide, for
  // example 19 for a spacing of 0.19.
  d.siteSpacing = d.siteWidth = spacing;
  d.nodes = bintest::cells(2);
  return d;
}

// Returns standard output followed by standard error, whatever order they were written in.
// GoogleTest allows one capture per stream at a time, so f must not start its own.
std::string captured(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
}

// Relative whitespace is (area - cells) / area. Equal weights give 1 - 1000/2500 = 0.6 on both
// sides at 50. With weights 1 and 2 the search wants R = 2L: at 31 the left area is 1550, so 2L =
// 0.7097 and R = 0.7101, the closest grid position.
TEST(VCutSearch, SkylineBalancesWhitespace) {
  World w(rows());
  const BrovaBin& b = w.root();
  std::vector<double> caps;
  EXPECT_EQ(b.findXSplitUsingSkyline(1000, 1000, 1, 1, caps), 50.0);
  EXPECT_EQ(caps, (std::vector<double>{2500, 2500}));
  // Part 1 twice as congested gets twice the relative whitespace.
  EXPECT_EQ(b.findXSplitUsingSkyline(1000, 1000, 1, 2, caps), 31.0);
  // A part without cells: one third of the width.
  EXPECT_EQ(b.findXSplitUsingSkyline(0, 1000, 1, 1, caps), 33.0);
  // A third of 100 lands on the whole position 33, and 33 * 50 = 1650; the mirrored case below
  // gives 66 rather than 67.
  EXPECT_EQ(caps, (std::vector<double>{1650, 3350}));
  EXPECT_EQ(b.findXSplitUsingSkyline(1000, 0, 1, 1, caps), 66.0);
}

TEST(VCutSearch, FindXSplitSnapsToTheNearerObstacleEdgeRightOnATie) {
  // Row 0 loses 44..46 and 54..56: edges 44, 46, 54, 56; balance stays at 50.
  World w(rows(), {}, {BBox(44, 0, 46, 10), BBox(54, 0, 56, 10)});
  const BrovaBin& b = w.root();
  std::vector<double> caps;
  EXPECT_EQ(b.findXSplitUsingSkyline(1000, 1000, 1, 1, caps), 50.0);
  // The bin is 100 wide, so percent and distance coincide. Edges 46 and 54 both lie 4 from the
  // balance point: 5 and 6 reach them and the tie goes right, while 3 and 0 reach nothing and
  // leave 50.
  const struct { double pct, x; } cases[] = {{5, 54}, {3, 50}, {0, 50}, {6, 54}};
  for (const auto& c : cases) {
    EXPECT_EQ(b.findXSplit(1000, 1000, c.pct, 1, 1, caps), c.x) << c.pct;
    EXPECT_EQ(caps[0] + caps[1], b._capacity);
    // The capacities must belong to the snapped cut, not to the balance point the search started
    // from.
    std::vector<double> direct(2);
    b.computePartAreas(c.x, direct);
    EXPECT_EQ(caps, direct);
  }
}

TEST(VCutSearch, FindXSplitOnAFineGridSumsTheCapacity) {
  World w(rows(4, 0.19));
  const BrovaBin& b = w.root();
  std::vector<double> caps;
  const double x = b.findXSplit(100, 100, 5, 1, 1, caps);
  EXPECT_GT(x, b._bbox.xMin);
  EXPECT_LT(x, b._bbox.xMax);
  // 0.19 has no exact binary form, so position and areas are compared with a tolerance here,
  // unlike in the tests on whole coordinates.
  EXPECT_NEAR(x, 50 * 0.19, 1e-9);
  EXPECT_NEAR(caps[0] + caps[1], b._capacity, 1e-9);
}

TEST(VCutSearch, ShiftXSplit) {
  World w(rows());
  const BrovaBin& b = w.root();
  std::vector<double> caps(2);
  // Enough whitespace: the grid position at or left of x.
  EXPECT_EQ(b.shiftXSplit(50.7, 0.1, 1000, 1000, caps), 50.0);
  EXPECT_EQ(caps, (std::vector<double>{2500, 2500}));
  // Left part overfull: the cut moves right.
  EXPECT_EQ(b.shiftXSplit(30, 0.1, 2000, 500, caps), 45.0);
  // Part 0 needs 2000 / 0.9 = 2222.2 of area: 44 gives only 2200, 45 gives 2250. Part 1 keeps 2750
  // for its 500, so the cut can stop there.
  EXPECT_EQ(caps, (std::vector<double>{2250, 2750}));
  // Right part overfull: left.
  EXPECT_EQ(b.shiftXSplit(70, 0.1, 500, 2000, caps), 55.0);
  EXPECT_EQ(caps, (std::vector<double>{2750, 2250}));
}

TEST(VCutSearch, ShiftXSplitThatCannotSatisfyBothWarnsWhenAsked) {
  World w(rows());
  const BrovaBin& b = w.root();
  std::vector<double> caps(2);
  double x = 0;
  EXPECT_EQ(captured([&] { x = b.shiftXSplit(50, 0.1, 2400, 2400, caps); }), "");
  // Each part would need 2400 / 0.9 = 2666.7, more than the 5000 available. Equal shares send the
  // cut left; at 46 part 1 would have 2700 and be satisfied but part 0 would not, so the last
  // position before that, 47, is returned.
  EXPECT_EQ(x, 47.0);
  EXPECT_EQ(caps, (std::vector<double>{2350, 2650}));
  w.placer->_params.verb = Verbosity("2_0_0");
  EXPECT_NE(captured([&] {
              x = b.shiftXSplit(50, 0.1, 2400, 2400, caps);
            }).find("Forced to return an illegal xsplit wrt localWS"),
            std::string::npos);
  EXPECT_EQ(x, 47.0);
}

TEST(VCutSearch, SnapToAnOracleFeature) {
  World w(rows(), {}, {BBox(48, 0, 52, 20)});
  const BrovaBin& b = w.root();
  std::vector<double> caps(2);
  // Both obstacle edges, 48 and 52, are 2 away from 50; the left one is expected here, while
  // findXSplit goes right on its tie.
  EXPECT_EQ(b.skylineSnapingForOracle(50, 0.1, 1000, 1000, 5, caps), 48.0);
  std::vector<double> at48(2);
  b.computePartAreas(48, at48);
  EXPECT_EQ(caps, at48);
  // Too far: x stays, with its own capacities.
  EXPECT_EQ(b.skylineSnapingForOracle(50, 0.1, 1000, 1000, 1, caps), 50.0);
  std::vector<double> at50(2);
  b.computePartAreas(50, at50);
  EXPECT_EQ(caps, at50);
  // Only with the cut oracle does the shift snap.
  EXPECT_EQ(b.shiftXSplitAndSnap(50, 0.1, 1000, 1000, 5, caps), 50.0);
  w.placer->_params.splitterParams.useCutOracle = true;
  EXPECT_EQ(b.shiftXSplitAndSnap(50, 0.1, 1000, 1000, 5, caps), 48.0);
}

// The cut search position by position, as a reference: the coverage at p
// counts the bin's stretches with start < p <= end.
struct Reference {
  std::vector<double> starts, ends;
  double xMin, xMax, sigma, unit, capacity;

  explicit Reference(const BrovaBin& b)
      : xMin(b._bbox.xMin), xMax(b._bbox.xMax), capacity(b._capacity) {
    const RBPCoreRow& first = *b._coreRows[0];
    // One spacing and one site area serve the whole bin, so the reference holds only for bins
    // whose rows share site width, spacing and height.
    sigma = first.getSiteSpacing();
    unit = first.getSiteWidth() * first.getHeight();
    for (unsigned i = 0; i < b._coreRows.size(); ++i) {
      const RBPCoreRow& row = *b._coreRows[i];
      const BinRowOffset &s = b._startOffsets[i], &e = b._endOffsets[i];
      for (unsigned k = s.first; k <= e.first && e.first >= s.first; ++k) {
        const RBPSubRow& sr = row._subRows[k];
        starts.push_back(sr.getXStart() + (k == s.first ? s.second * sigma : 0.0));
        // The end offset names the last site that belongs to the bin, so the stretch ends one site
        // width after that site's start.
        ends.push_back(k == e.first ? sr.getXStart() + e.second * sigma + row.getSiteWidth()
                                    : sr.getXEnd());
      }
    }
  }
  double count(double p) const {
    long n = 0;
    // Each term is 1 inside the stretch and 0 elsewhere. The site between two grid positions is
    // thus counted at its right-hand position, and a stretch starting at xMin adds nothing at xMin
    // itself.
    for (std::size_t i = 0; i < starts.size(); ++i) n += (starts[i] < p) - (ends[i] < p);
    return static_cast<double>(n);
  }
  double areaLeft(double x) const {
    double a = 0.0;
    for (double p = xMin; p <= x; p += sigma) {
      a += unit * count(p);
      // Bounds the walk when x lies beyond the bin.
      if (p > xMax) break;
    }
    return a;
  }
  std::pair<double, double> skyline(double c0, double c1, double w0, double w1) const {
    double best = DBL_MAX, result = 0.0, s = 0.0, left = 0.0;
    for (double p = xMin; p <= xMax; p += sigma) {
      s += unit * count(p);
      const double L = (s - c0) / s, R = (capacity - s - c1) / (capacity - s);
      // When both parts are overfull the shares are negative and the weights change sides. At zero
      // left area and positive c0, L is minus infinity; with no area on the right, R is. The cost
      // is then infinite or, for a zero weight, NaN, and neither passes the comparison below.
      const double cost =
          (L >= 0 || R >= 0) ? std::fabs(w0 * R - w1 * L) : std::fabs(w0 * L - w1 * R);
      // The strict comparison keeps the leftmost of equally good positions.
      if (cost < best) {
        best = cost;
        result = p;
        left = s;
      }
    }
    return {result, left};
  }
  // Empty where the shift runs past the bin.
  std::optional<std::pair<double, double>> shift(double x, double m, double c0, double c1) const {
    // P starts one step before xMin, so a cut left of the bin yields that position with no area on
    // its left.
    double P = xMin - sigma, a0 = 0.0;
    for (double p = xMin; p <= x && p <= xMax + 5 * sigma; p += sigma) {
      a0 += unit * count(p);
      P = p;
    }
    double a1 = capacity - a0;
    auto ws = [](double c, double a) { return 1.0 - c / a; };
    if (ws(c0, a0) >= m && ws(c1, a1) >= m) return std::pair(P, a0);
    if (ws(c1, a1) > ws(c0, a0)) {
      for (double v = P + sigma;; v += sigma) {
        // A cut whose first step would already reach the right edge stays where it is; only a
        // longer shift can run past the bin and return empty.
        if (v >= xMax && v == P + sigma) return std::pair(P, a0);
        if (v > xMax) return std::nullopt;
        const double d = count(v) * unit;
        // Stops once part 0 has its share or the step would use up part 1. The new position is
        // taken only if part 1 still has its share too; otherwise the cut stays one step back.
        if (d >= a1 || ws(c0, a0 + d) >= m)
          return (d < a1 && ws(c1, a1 - d) >= m) ? std::pair(v, a0 + d) : std::pair(v - sigma, a0);
        a0 += d;
        a1 -= d;
      }
    }
    for (double v = P - sigma;; v -= sigma) {
      if (v <= xMin && v == P - sigma) return std::pair(P, a0);
      if (v < xMin) return std::nullopt;
      // Stepping left from v + sigma to v hands over the area counted at v + sigma, the right end
      // of the site crossed.
      const double d = count(v + sigma) * unit;
      if (d >= a0 || ws(c1, a1 + d) >= m)
        return (d < a0 && ws(c0, a0 - d) >= m) ? std::pair(v, a0 - d) : std::pair(v + sigma, a0);
      a0 -= d;
      a1 += d;
    }
  }
};

TEST(VCutSearchProperty, RunsOfEqualCoverageGiveThePositionByPositionResults) {
  // The fixed seed makes every run draw the same cases. Coordinates, areas and cell totals are
  // whole numbers, which lets the checks below demand exact equality.
  std::mt19937 rng(7);
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<>(lo, hi)(rng);
  };
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(rng); };
  for (int round = 0; round < 16; ++round) {
    // Short rows; sites narrower than their spacing; long tall rows, whose
    // neighbouring positions often cost the same after rounding.
    const int kind = round % 4;
    tdtest::Design d = rows(static_cast<unsigned>(pick(1, 6)), 1);
    d.numSites = static_cast<unsigned>(kind == 3 ? pick(50000, 100000) : pick(20, 90));
    if (kind == 2) d.siteSpacing = 2;
    if (kind == 3) d.rowHeight = 1e6;
    std::vector<BBox> obstacles;
    const double width = d.siteSpacing * d.numSites;
    for (int k = pick(0, 4); k > 0; --k) {
      // Obstacles are at most 8 wide and start at least 8 before the row's end, so they stay
      // inside the row; each covers exactly one row's height.
      const double x = std::floor(uniform(0, width - 8));
      const double y = d.rowHeight * pick(0, int(d.numRows) - 1);
      obstacles.emplace_back(x, y, x + pick(1, 8), y + d.rowHeight);
    }
    World w(d, {}, obstacles);
    std::vector<const BrovaBin*> bins{&w.root()};
    const BBox& box = w.root()._bbox;
    // A bin cut in by three sites on the left and five on the right tests start and end offsets
    // within a subrow.
    auto sub = w.bin(
        {}, BBox(box.xMin + 3 * d.siteSpacing, box.yMin, box.xMax - 5 * d.siteSpacing, box.yMax));
    if (sub->_capacity > 0 && !sub->_coreRows.empty()) bins.push_back(sub.get());
    for (const BrovaBin* b : bins) {
      const Reference ref(*b);
      std::vector<double> caps(2);
      // The reference visits every position, so long rows get fewer cases. The 25 cases elsewhere
      // cover all 20 pairings of the five weight pairs with the four margins.
      for (int t = 0; t < (kind == 3 ? 8 : 25); ++t) {
        SCOPED_TRACE("round " + std::to_string(round) + " bin " + b->_name + " case " +
                     std::to_string(t));
        const double x = std::floor(uniform(b->_bbox.xMin - 3, b->_bbox.xMax + 3));
        b->computePartAreas(x, caps);
        EXPECT_EQ(caps[0], x >= ref.xMin ? ref.areaLeft(x) : 0.0);
        // The two totals are drawn independently and may together exceed the capacity, so overfull
        // parts are tested as well.
        const double c0 = std::floor(uniform(1, b->_capacity)),
                     c1 = std::floor(uniform(1, b->_capacity));
        const double w0 = std::vector<double>{1, 1, 0.5, 3, 0}[t % 5],
                     w1 = std::vector<double>{1, 2, 1.5, 0.25, 1}[t % 5];
        const auto [rx, rs] = ref.skyline(c0, c1, w0, w1);
        EXPECT_EQ(b->findXSplitUsingSkyline(c0, c1, w0, w1, caps), rx) << c0 << " " << c1;
        EXPECT_EQ(caps[0], rs);
        const double m = std::vector<double>{0, 0.05, 0.1, 0.3}[t % 4];
        const double cut = std::floor(uniform(b->_bbox.xMin, b->_bbox.xMax));
        const auto shifted = ref.shift(cut, m, c0, c1);
        if (!shifted) continue;  // runs past the bin: fatal
        EXPECT_EQ(b->shiftXSplit(cut, m, c0, c1, caps), shifted->first) << cut << " " << m;
        EXPECT_EQ(caps[0], shifted->second);
      }
    }
  }
}

TEST(VCutSearch, ARowOfBillionsOfSitesIsSearchedByItsRuns) {
  tdtest::Design d = rows(2);
  // This count fits a 32-bit unsigned integer but not a signed one.
  d.numSites = 3000000000u;
  const auto start = std::chrono::steady_clock::now();
  World w(d);
  const BrovaBin& b = w.root();
  std::vector<double> caps(2);
  // Two rows of 10 x 1 sites: 20 of area per position.
  // The costs round to 0 from 1499999999 to 1500000001: the leftmost wins.
  EXPECT_EQ(b.findXSplitUsingSkyline(1000, 1000, 1, 1, caps), 1499999999.0);
  EXPECT_EQ(caps, (std::vector<double>{29999999980, 30000000020}));
  b.computePartAreas(1e9 + 0.5, caps);
  // The extra 0.5 completes no further site: 1e9 positions of 20 give 2e10.
  EXPECT_EQ(caps, (std::vector<double>{2e10, 4e10}));
  // Too little whitespace left: the cut moves right until part 0 has 10 %.
  EXPECT_EQ(b.shiftXSplit(1000, 0.1, 2e10, 1000, caps), 1111111112.0);
  // Part 1 needs 1e10 / 0.5 = 2e10, which is 1e9 positions, so the cut moves left from 2.9e9 to
  // 2e9.
  EXPECT_EQ(b.shiftXSplit(2.9e9, 0.5, 1000, 1e10, caps), 2e9);
  EXPECT_EQ(caps, (std::vector<double>{4e10, 2e10}));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 10.0);
}

}  // namespace
