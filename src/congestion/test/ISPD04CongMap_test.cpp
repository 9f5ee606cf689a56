/*
 * Checks ISPD04CongMap through the horizontal and vertical usage it books per grid cell, against
 * numbers worked out by hand, against tree lengths computed separately with MST8, and against
 * earlier snapshots of the same map. The helpers create a netlist and a placement first and then a
 * map that keeps reading them, so a test moves cells by writing to the placement between a removal
 * and an addition. Usage is measured in cell widths and cell heights, so multiplying it by the
 * cell size gives wire length. The later tests fill a tiny map by hand and compare the printout
 * and the plot files with it.
 */
#include "congestion/ISPD04CongMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ZovCommon/numFormat.h"
#include "congTestUtil.h"
#include "congestion/congColors.h"
#include "steiner/mst8.h"

using congtest::makeGraph;
using congtest::Net;
using congtest::Pin;
using congtest::readLines;
using congtest::Rng;
using congtest::ScratchDir;

namespace {

// A netlist and placement that outlive the maps built on them.
struct NetPlace {
  std::unique_ptr<HGraphWDimensions> hg;
  // The map reads this placement again when nets are added, which is how tests move cells under an
  // existing map.
  PlacementWOrient pl;
  NetPlace(unsigned n, const std::vector<Net>& nets, const std::vector<Point>& locs)
      : hg(makeGraph(n, nets)), pl(locs) {}
};

// Sums the horizontal share in units of cell widths; times the cell width it is the horizontal
// wire length.
double totalH(const ISPD04CongMap& m) {
  double s = 0;
  for (unsigned x = 0; x < m.getNumCols(); ++x)
    for (unsigned y = 0; y < m.getNumRows(); ++y) s += m.usage(x, y).first;
  return s;
}

// The vertical counterpart of totalH, in units of cell heights.
double totalV(const ISPD04CongMap& m) {
  double s = 0;
  for (unsigned x = 0; x < m.getNumCols(); ++x)
    for (unsigned y = 0; y < m.getNumRows(); ++y) s += m.usage(x, y).second;
  return s;
}

// Takes absolute values, so a positive and a negative leftover cannot cancel; a result of 0 means
// that the map is empty.
double maxAbs(const ISPD04CongMap& m) {
  double d = 0;
  for (unsigned x = 0; x < m.getNumCols(); ++x)
    for (unsigned y = 0; y < m.getNumRows(); ++y)
      d = std::max({d, std::fabs(m.usage(x, y).first), std::fabs(m.usage(x, y).second)});
  return d;
}

// Copies the usage column by column. Two snapshots can be compared only if their grids have the
// same size.
std::vector<std::pair<double, double>> snapshot(const ISPD04CongMap& m) {
  std::vector<std::pair<double, double>> s;
  for (unsigned x = 0; x < m.getNumCols(); ++x)
    for (unsigned y = 0; y < m.getNumRows(); ++y) s.push_back(m.usage(x, y));
  return s;
}

// Walks the length of a and uses the same index in b, so b must be at least as long.
double maxDiff(const std::vector<std::pair<double, double>>& a,
               const std::vector<std::pair<double, double>>& b) {
  double d = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    d = std::max({d, std::fabs(a[i].first - b[i].first), std::fabs(a[i].second - b[i].second)});
  return d;
}

// Layout [0, 100] x [0, 50], 10 x 5 cells of 10 x 10.
const BBox kLayout(0, 0, 100, 50);

// A map with one two-pin net between a and b.
struct Segment {
  // Declared before the map, because members are initialized in order of declaration and the map's
  // initializer uses this one.
  NetPlace s;
  ISPD04CongMap map;
  Segment(Point a, Point b)
      : s(2, {Net{Pin{0}, Pin{1}}}, {a, b}), map(*s.hg, s.pl, kLayout, 10, 5) {
    // Weight 1.0 books the net once; adding the same net with -1.0 takes it off again.
    map.addNet(0, 1.0);
  }
};

}  // namespace

TEST(ISPD04CongMapDeathTest, ZeroColumnsOrRowsAreFatal) {
  NetPlace s(2, {}, {Point(0, 0), Point(1, 1)});
  EXPECT_DEATH(ISPD04CongMap(*s.hg, s.pl, kLayout, 0, 5),
               "0 xGridCells make no sense  \\(Fatal error in ISPD04CongMap.cpp:");
  // Both counts are zero here and the message names the columns, so columns are checked before
  // rows.
  EXPECT_DEATH(ISPD04CongMap(*s.hg, s.pl, kLayout, 0, 0), "0 xGridCells make no sense");
  EXPECT_DEATH(ISPD04CongMap(*s.hg, s.pl, kLayout, 3, 0), "0 yGridCells make no sense");
  // A default box and a box of zero width but height 10 must both be refused: one flat side is
  // enough, since it would give cells of size zero.
  EXPECT_DEATH(ISPD04CongMap(*s.hg, s.pl, BBox(), 3, 3), "layout of positive width and height");
  EXPECT_DEATH(ISPD04CongMap(*s.hg, s.pl, BBox(5, 0, 5, 10), 3, 3),
               "layout of positive width and height");
}

TEST(ISPD04CongMap, GridCoordinatesClipAndKeepTheBorderInTheLastCell) {
  NetPlace s(1, {}, {Point(0, 0)});
  ISPD04CongMap m(*s.hg, s.pl, kLayout, 10, 5);
  EXPECT_EQ(m.getCellWidth(), 10.0);
  EXPECT_EQ(m.getCellHeight(), 10.0);
  // Expected lowest and highest column and row of a box. For x from 15 to 35 and cells 10 wide, 15
  // / 10 gives column 1 and 35 / 10 gives column 3.
  struct Case {
    BBox box;
    unsigned xl, yl, xh, yh;
  } cases[] = {
      {BBox(0, 0, 100, 50), 0, 0, 9, 4},     // upper and right border: last cell
      {BBox(15, 25, 35, 45), 1, 2, 3, 4},    //
      {BBox(-20, -5, 250, 80), 0, 0, 9, 4},  // clipped
      {BBox(10, 10, 20, 20), 1, 1, 2, 2},    // grid lines start the next cell
      {BBox(120, 60, 130, 70), 9, 4, 9, 4},  // outside: the nearest corner
  };
  for (const Case& c : cases) {
    unsigned xl, yl, xh, yh;
    m.getGridCoords(c.box, xl, yl, xh, yh);
    EXPECT_EQ(xl, c.xl) << c.box;
    EXPECT_EQ(yl, c.yl) << c.box;
    EXPECT_EQ(xh, c.xh) << c.box;
    EXPECT_EQ(yh, c.yh) << c.box;
  }
}

TEST(ISPD04CongMap, SegmentInsideOneCell) {
  // The net spans 5 by 6 units in a cell of 10 x 10, hence the shares 0.5 and 0.6.
  Segment seg(Point(12, 13), Point(17, 19));
  EXPECT_DOUBLE_EQ(seg.map.usage(1, 1).first, 0.5);
  EXPECT_DOUBLE_EQ(seg.map.usage(1, 1).second, 0.6);
  // The total equals the sum of the two shares, so no other cell received anything.
  EXPECT_DOUBLE_EQ(totalH(seg.map) + totalV(seg.map), 1.1);
  // The removal subtracts the amounts that were added, so exact zero is expected and not just a
  // small rest.
  seg.map.addNet(0, -1.0);
  EXPECT_EQ(maxAbs(seg.map), 0.0);
}

TEST(ISPD04CongMap, StraightRunCountsHalfCellsAtItsEnds) {
  // The run covers x from 5 to 25: half of column 0, the whole of column 1 and half of column 2.
  Segment seg(Point(5, 12), Point(25, 12));
  const double expected[] = {0.5, 1.0, 0.5};
  for (unsigned x = 0; x < 3; ++x) {
    EXPECT_DOUBLE_EQ(seg.map.usage(x, 1).first, expected[x]) << x;
    EXPECT_EQ(seg.map.usage(x, 1).second, 0.0);
  }
  EXPECT_DOUBLE_EQ(totalH(seg.map), 2.0);
  // Vertical run on the upper border: the last row takes it.
  Segment up(Point(33, 35), Point(33, 50));
  // From y = 35 to 50 the wire fills 5 of 10 units in row 3 and all 10 in row 4. The end at y = 50
  // would fall into a row 5 that does not exist, so it has to stay in row 4.
  EXPECT_DOUBLE_EQ(up.map.usage(3, 3).second, 0.5);
  EXPECT_DOUBLE_EQ(up.map.usage(3, 4).second, 1.0);
  EXPECT_DOUBLE_EQ(totalV(up.map), 1.5);
}

TEST(ISPD04CongMap, NeighbourCellsGetTheTwoLRoutesOnly) {
  // Neighbouring cells leave no column or row between them for a Z route, so the two L routes
  // share the weight, 0.5 apiece. A leg covers half of a cell, which gives 0.5 * 0.5 = 0.25 in
  // both directions.
  Segment seg(Point(5, 5), Point(15, 15));
  for (unsigned x = 0; x < 2; ++x)
    for (unsigned y = 0; y < 2; ++y) {
      EXPECT_DOUBLE_EQ(seg.map.usage(x, y).first, 0.25);
      EXPECT_DOUBLE_EQ(seg.map.usage(x, y).second, 0.25);
    }
}

TEST(ISPD04CongMap, ZRoutesTakeFourTenthsThroughTheMiddleColumn) {
  Segment seg(Point(5, 5), Point(25, 15));
  const ISPD04CongMap& m = seg.map;
  // L routes: 0.3 per side; Z route through column 1: 0.4.
  EXPECT_DOUBLE_EQ(m.usage(0, 0).first, 0.15 + 0.2);
  // The L route along row 0 crosses column 1 fully and adds 0.3. The Z route runs in row 0 only up
  // to the middle of that column, so it adds 0.4 * 0.5 = 0.2.
  EXPECT_DOUBLE_EQ(m.usage(1, 0).first, 0.3 + 0.2);
  // The Z route has already turned up in column 1, so only the end of the L route is left: 0.3 *
  // 0.5 = 0.15.
  EXPECT_DOUBLE_EQ(m.usage(2, 0).first, 0.15);
  EXPECT_DOUBLE_EQ(m.usage(0, 1).first, 0.15);
  EXPECT_DOUBLE_EQ(m.usage(1, 1).first, 0.3 + 0.2);
  EXPECT_DOUBLE_EQ(m.usage(2, 1).first, 0.15 + 0.2);
  EXPECT_DOUBLE_EQ(m.usage(0, 0).second, 0.15);
  EXPECT_DOUBLE_EQ(m.usage(0, 1).second, 0.15);
  EXPECT_DOUBLE_EQ(m.usage(2, 0).second, 0.15);
  EXPECT_DOUBLE_EQ(m.usage(2, 1).second, 0.15);
  // The vertical middle leg of the Z route covers half of row 0 and half of row 1, so its 0.4
  // splits into 0.2 and 0.2.
  EXPECT_DOUBLE_EQ(m.usage(1, 0).second, 0.2);
  EXPECT_DOUBLE_EQ(m.usage(1, 1).second, 0.2);
}

TEST(ISPD04CongMap, ZRoutesWithHorizontalMiddleLegs) {
  // One column and two rows apart: nx = 0, ny = 1, all Z weight on the route
  // through the middle of row 1.
  Segment seg(Point(5, 5), Point(15, 25));
  const ISPD04CongMap& m = seg.map;
  // The side of the L passes through the whole height of row 1 for 0.3, and the Z route climbs
  // half of it in this column before it crosses over, for 0.2.
  EXPECT_DOUBLE_EQ(m.usage(0, 1).second, 0.3 + 0.2);
  EXPECT_DOUBLE_EQ(m.usage(1, 1).second, 0.3 + 0.2);
  EXPECT_DOUBLE_EQ(m.usage(0, 1).first, 0.2);
  EXPECT_DOUBLE_EQ(m.usage(1, 1).first, 0.2);
  EXPECT_DOUBLE_EQ(m.usage(0, 2).first, 0.15);  // top side of the L only
  // However the weight is split over routes, the sums must come back to the distances between the
  // pins, 10 across and 20 up.
  EXPECT_DOUBLE_EQ(totalH(m) * 10, 10.0);
  EXPECT_DOUBLE_EQ(totalV(m) * 10, 20.0);
}

TEST(ISPD04CongMap, PinsWithExtentGiveTwoCornersAndCoincidingPinsNothing) {
  // One pin of half extents (2, 3) at offset (10, 10) of a node at (20, 10).
  NetPlace s(3, {Net{Pin{0, 10, 10, 2, 3}}, Net{Pin{1, 0.5f, 0.5f}, Pin{2}}},
             {Point(20, 10), Point(40, 20), Point(40.5, 20.5)});
  ISPD04CongMap m(*s.hg, s.pl, kLayout, 10, 5);
  // This net is added first, while the map is still empty: node 1 at (40, 20) with offset 0.5
  // lands exactly on node 2 at (40.5, 20.5), so there is no wire to book.
  m.addNet(1, 1.0);
  EXPECT_EQ(maxAbs(m), 0.0);
  m.addNet(0, 1.0);
  // The pin centre is (30, 20) and its corners are (28, 17) and (32, 23), so the net with one pin
  // counts as a segment of 4 by 6 units.
  EXPECT_DOUBLE_EQ(totalH(m) * 10, 4.0);
  EXPECT_DOUBLE_EQ(totalV(m) * 10, 6.0);
}

TEST(ISPD04CongMap, SegmentsTouchingTheLayoutWithinToleranceCount) {
  // The x lies 0.00005 beyond the border at 100 and still counts in column 9, the last one.
  Segment near(Point(100.00005, 5), Point(100.00005, 25));
  EXPECT_DOUBLE_EQ(near.map.usage(9, 0).second, 0.5);
  EXPECT_DOUBLE_EQ(near.map.usage(9, 1).second, 1.0);
  EXPECT_DOUBLE_EQ(near.map.usage(9, 2).second, 0.5);
  // At 0.01 beyond the border the segment is dropped as a whole, not moved to the border.
  Segment outside(Point(100.01, 5), Point(100.01, 25));
  EXPECT_EQ(maxAbs(outside.map), 0.0);
}

namespace {

// Random placements with integer pin points inside the layout.
struct RandomSetup {
  // Kept beside the graph so that tests can work out expected trees and net counts from the same
  // pins.
  std::vector<Net> nets;
  // Held by pointer because it can be built only after the locations have been drawn in the
  // constructor body.
  std::unique_ptr<NetPlace> s;
  RandomSetup(unsigned seed, unsigned n, unsigned numNets) {
    Rng rng(seed);
    nets = congtest::randomNets(rng, n, numNets, 7);
    // Without offsets a pin lies exactly at its node's location, which lets the length test read
    // pin points straight from the placement.
    for (Net& net : nets)
      for (Pin& p : net) p.x = p.y = 0;
    // Rounding down from the range up to 101 lets x = 100 come up as well, so pins also land on
    // the upper and right borders.
    std::vector<Point> locs(n);
    for (unsigned i = 0; i < n; ++i)
      locs[i] = Point(std::floor(rng.uniform(0, 101)), std::floor(rng.uniform(0, 51)));
    s = std::make_unique<NetPlace>(n, nets, locs);
  }
};

}  // namespace

// L and Z routes between two points have the same length in x and in y, so the map's totals must
// equal the lengths of the tree edges whatever the split.
TEST(ISPD04CongMap, UsageAddsUpToTheSegmentLengths) {
  for (unsigned seed : {1u, 2u, 3u}) {
    RandomSetup rs(seed, 100, 160);
    // The grids are 8 x 4, 9 x 5 and 10 x 6, so cell borders often do not fall on the integer pin
    // points.
    ISPD04CongMap m(*rs.s->hg, rs.s->pl, kLayout, 7 + seed, 3 + seed);
    m.calculateCongestion();
    double dx = 0, dy = 0;
    for (const Net& net : rs.nets) {
      // The distinct pin points in x, y order, as the map takes them (ties
      // between equally short trees then break the same way).
      std::vector<Point> pts;
      for (const Pin& p : net) pts.push_back(rs.s->pl[p.node]);
      std::sort(pts.begin(), pts.end(), [](const Point& a, const Point& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
      });
      // std::unique drops only adjacent equals, so the points must be sorted before this step.
      pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
      const MST8 tree(pts);
      for (const GeomTreeEdge& e : tree.getEdges()) {
        dx += std::fabs(e.first.x - e.second.x);
        dy += std::fabs(e.first.y - e.second.y);
      }
    }
    // The tolerance scales with the length, since rounding errors grow with the sum.
    EXPECT_NEAR(totalH(m) * m.getCellWidth(), dx, 1e-9 * dx) << seed;
    EXPECT_NEAR(totalV(m) * m.getCellHeight(), dy, 1e-9 * dy) << seed;
    // The whole layout holds all of it.
    double cells = 0;
    for (unsigned x = 0; x < m.getNumCols(); ++x)
      for (unsigned y = 0; y < m.getNumRows(); ++y)
        cells += m.usage(x, y).first * m.getCellWidth() + m.usage(x, y).second * m.getCellHeight();
    EXPECT_NEAR(m.getCongestion(kLayout), cells, 1e-9 * cells);
    EXPECT_NEAR(m.getXCongestion(kLayout) + m.getYCongestion(kLayout), cells, 1e-9 * cells);
    EXPECT_NEAR(m.getXCongestion(kLayout), dx, 1e-9 * dx);
    // A box larger than the layout must give the same sum as the layout itself, so the query has
    // to clip it.
    EXPECT_NEAR(m.getCongestion(BBox(-50, -50, 500, 500)), cells, 1e-9 * cells);
    EXPECT_EQ(m.getCongestion(BBox(200, 0, 300, 50)), 0.0);
  }
}

TEST(ISPD04CongMap, BoxQueriesWeighCellsByTheBoxExtent) {
  Segment seg(Point(5, 12), Point(25, 12));            // h = 0.5, 1, 0.5 in row 1
  // The wire is 8 units in a cell 10 high, so cell (3, 0) gets a vertical usage of 0.8.
  seg.map.addShortNet(BBox(32, 1, 32, 9), 1.0, 3, 0);  // 8 units of vertical wire
  // Half of cell (1, 1) in x: half of its 10 units of wire.
  EXPECT_DOUBLE_EQ(seg.map.getXCongestion(BBox(10, 10, 15, 20)), 5.0);
  // The box covers cells 0 to 2 of row 1 in full: (0.5 + 1 + 0.5) * 10 = 20.
  EXPECT_DOUBLE_EQ(seg.map.getCongestion(BBox(0, 10, 30, 20)), 20.0);
  EXPECT_DOUBLE_EQ(seg.map.getYCongestion(BBox(0, 10, 30, 20)), 0.0);
  // Half of cell (3, 0) in y, a tenth of it in x: half of its vertical wire.
  EXPECT_DOUBLE_EQ(seg.map.getYCongestion(BBox(39, 0, 40, 5)), 4.0);
  // Boxes that only touch column 3 (left of it, or right of the layout in
  // line with it) see none of its wire.
  EXPECT_DOUBLE_EQ(seg.map.getCongestion(BBox(0, 0, 30, 50)), 20.0);
  // An edge at x = 30 already belongs to column 3 by the grid rule. As vertical wire is weighed by
  // the box's extent in y only, a box without any width in that column must be left out explicitly
  // or it would pick up the 8 units.
  EXPECT_EQ(seg.map.getYCongestion(BBox(0, 0, 30, 50)), 0.0);
  EXPECT_EQ(seg.map.getCongestion(BBox(120, 0, 130, 50)), 0.0);
  EXPECT_EQ(seg.map.getCongestion(BBox(0, -20, 100, -10)), 0.0);
}

TEST(ISPD04CongMap, RemovingAndAddingNetsOfCellsRestoresTheMap) {
  RandomSetup rs(9, 120, 200);
  ISPD04CongMap m(*rs.s->hg, rs.s->pl, kLayout, 9, 6);
  m.calculateCongestion();
  // Later rounds are compared with this first state and not with the round before, so errors that
  // build up slowly are noticed too.
  const auto base = snapshot(m);
  Rng rng(4);
  for (int t = 0; t < 40; ++t) {
    std::vector<unsigned> cells;
    const unsigned k = 1 + rng.below(8);
    // The same cell may be drawn twice, so lists with duplicates are covered here as well.
    for (unsigned i = 0; i < k; ++i) cells.push_back(rng.below(120));
    m.removeCongestionForAttachedNets(cells);
    m.addCongestionForAttachedNets(cells);
    ASSERT_LE(maxDiff(snapshot(m), base), 1e-9) << t;
  }
  // Moving cells between a removal and an addition follows them.
  const std::vector<unsigned> moved = {5, 6, 70};
  // The removal comes before the new locations are written, so the wire taken off is the wire that
  // was booked.
  m.removeCongestionForAttachedNets(moved);
  for (unsigned c : moved) rs.s->pl[c] = Point(c % 90, c % 40);
  m.addCongestionForAttachedNets(moved);
  const auto after = snapshot(m);
  // A full calculation starts afresh and does not add to what is there, so it can serve as the
  // reference for the incremental update.
  m.calculateCongestion();
  EXPECT_LE(maxDiff(snapshot(m), after), 1e-9);
  // Every cell's nets removed: nothing left.
  std::vector<unsigned> all(120);
  for (unsigned i = 0; i < 120; ++i) all[i] = i;
  m.removeCongestionForAttachedNets(all);
  // Only rounding from many additions and subtractions may be left.
  EXPECT_LE(maxAbs(m), 1e-9);
}

// Removing nets at the points of their addition, and recomputing the map
// with no cell moved, take every tree from the last addition.
TEST(ISPD04CongMap, OnlyNetsWithMovedPinsGetANewTree) {
  RandomSetup rs(12, 100, 180);
  ISPD04CongMap m(*rs.s->hg, rs.s->pl, kLayout, 9, 6);
  m.calculateCongestion();
  // The counter only grows, so equal values before and after a call mean that no tree was built in
  // between.
  const std::uint64_t built = m.treesBuilt();
  EXPECT_GT(built, 0u);
  m.calculateCongestion();
  EXPECT_EQ(m.treesBuilt(), built);
  const std::vector<unsigned> moved = {2, 47, 80};
  m.removeCongestionForAttachedNets(moved);
  // A removal must reuse the stored trees even though the map's usage changes.
  EXPECT_EQ(m.treesBuilt(), built);
  // The shift differs from zero, so the nets on these cells really have new pin points.
  for (unsigned c : moved) rs.s->pl[c] = rs.s->pl[c] + Point(0.5, 0.25);
  m.addCongestionForAttachedNets(moved);
  // Counts a net once even if several of its pins moved, hence the break. A net needs at most one
  // new tree, which makes this the upper bound below.
  unsigned netsOnMoved = 0;
  for (const Net& net : rs.nets)
    for (const Pin& p : net)
      if (std::find(moved.begin(), moved.end(), p.node) != moved.end()) {
        ++netsOnMoved;
        break;
      }
  EXPECT_GT(m.treesBuilt(), built);
  EXPECT_LE(m.treesBuilt(), built + netsOnMoved);
  const auto after = snapshot(m);
  const std::uint64_t builtAfter = m.treesBuilt();
  // Nothing has moved since the last addition, so even a full calculation must find a usable tree
  // for the nets.
  m.calculateCongestion();
  EXPECT_EQ(m.treesBuilt(), builtAfter);
  EXPECT_LE(maxDiff(snapshot(m), after), 1e-9);
}

TEST(ISPD04CongMap, ANetOnTwoGivenCellsIsRemovedOnce) {
  NetPlace s(3, {Net{Pin{0}, Pin{1}}, Net{Pin{1}, Pin{2}}},
             {Point(5, 5), Point(45, 25), Point(85, 45)});
  ISPD04CongMap m(*s.hg, s.pl, kLayout, 10, 5);
  m.calculateCongestion();
  // Net 0 joins cells 0 and 1, net 1 joins cells 1 and 2, and cell 1 is listed twice. Removing a
  // net per mention would leave negative usage, which maxAbs would show.
  m.removeCongestionForAttachedNets({0, 1, 2, 1});
  EXPECT_LE(maxAbs(m), 1e-12);
  // Cell 1 is on both nets, so naming it alone must bring back the whole map.
  m.addCongestionForAttachedNets({1});
  const auto once = snapshot(m);
  m.calculateCongestion();
  EXPECT_LE(maxDiff(snapshot(m), once), 1e-12);
}

TEST(ISPD04CongMap, AnotherMapOnALargerNetlistKeepsTheSharedMarksUsable) {
  NetPlace small(2, {Net{Pin{0}, Pin{1}}}, {Point(5, 5), Point(25, 5)});
  ISPD04CongMap a(*small.hg, small.pl, kLayout, 10, 5);
  RandomSetup big(3, 50, 300);
  ISPD04CongMap b(*big.s->hg, big.s->pl, kLayout, 10, 5);
  // The map with 300 nets works first, then the one with a single net, then the large one again,
  // so neither may depend on marks sized or left behind for the other.
  b.calculateCongestion();
  a.calculateCongestion();
  a.removeCongestionForAttachedNets({0});
  EXPECT_LE(maxAbs(a), 1e-12);
  const auto before = snapshot(b);
  b.removeCongestionForAttachedNets({1, 2, 3});
  b.addCongestionForAttachedNets({1, 2, 3});
  EXPECT_LE(maxDiff(snapshot(b), before), 1e-9);
}

// ------------------------------------------------------- printout, plots

TEST(ISPD04CongMapPlot, PrintMapShowsTheTopRowFirst) {
  NetPlace s(1, {}, {Point(0, 0)});
  ISPD04CongMap m(*s.hg, s.pl, BBox(0, 0, 20, 30), 2, 3);
  m.addShortNet(BBox(0, 20, 5, 22), 1.0, 0, 2);  // (0.5, 0.2) in the top-left cell
  // The box fills the 10 x 10 cell and the weight is 2, so the usage is (2, 2), at the end of the
  // last printed row.
  m.addShortNet(BBox(10, 0, 20, 10), 2.0, 1, 0);
  testing::internal::CaptureStdout();
  m.printMap();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "(0.5,0.2) (0,0) \n(0,0) (0,0) \n(0,0) (2,2) \n");
}

namespace {

// A 3 x 2 map over [0, 30] x [0, 10] (cells of 10 x 5) with usage (1, 2) in
// cell (1, 0) and (0.5, 0) in cell (2, 1).
struct PlotSetup {
  // The third node is on no net; it makes the cell count in the plot titles differ from the pin
  // count.
  NetPlace s{3, {Net{Pin{0}, Pin{1}}}, {Point(0, 0), Point(1, 1), Point(2, 2)}};
  ISPD04CongMap m{*s.hg, s.pl, BBox(0, 0, 30, 10), 3, 2};
  PlotSetup() {
    // The box is 10 high but the cell only 5, so the vertical usage is 2: the amount is not cut
    // off at the cell.
    m.addShortNet(BBox(10, 0, 20, 10), 1.0, 1, 0);
    m.addShortNet(BBox(20, 5, 25, 5), 1.0, 2, 1);
  }
};

}  // namespace

TEST(ISPD04CongMapPlot, FilesHoldWireLengths) {
  PlotSetup p;
  ASSERT_DOUBLE_EQ(p.m.usage(1, 0).first, 1.0);
  ASSERT_DOUBLE_EQ(p.m.usage(1, 0).second, 2.0);
  ScratchDir dir;
  const std::string base = dir / "u";
  testing::internal::CaptureStdout();
  p.m.plot(base);
  p.m.plotMatlab(base);
  p.m.plotXPM(base);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Saving " + base + "X.plt, " + base + "Y.plt and " + base + ".plt\n" + "Saving " +
                base + ".m , " + base + "X.m and " + base + "Y.m\n" + "Saving " + base + ".xpm , " +
                base + "X.xpm and " + base + "Y.xpm\n");

  // gnuplot: column by column; cell (1, 0) is the third block.
  struct Kind {
    // Appended to the base name; the empty suffix is the file with horizontal and vertical wire
    // together.
    const char* suffix;
    // Wire length in cell (1, 0): 1 * 10 horizontal, 2 * 5 vertical, 20 in total.
    double v10;
  } kinds[] = {{"", 20}, {"X", 10}, {"Y", 10}};
  for (const Kind& k : kinds) {
    const auto lines = readLines(base + k.suffix + ".plt");
    EXPECT_EQ(lines[7], "set title ' " + base + k.suffix + " , #Cells= 3, #Nets= 1");
    EXPECT_EQ(lines[13], "# set output \"" + base + k.suffix + ".eps\"");
    EXPECT_EQ(lines[18], "# set output \"" + base + k.suffix + ".ps\"");
    EXPECT_EQ(lines[21], "set view 55,45 ");
    // The data starts at index 26 and a cell takes 7 lines. Cells go up a column first, so index
    // 33 is cell (0, 1), index 40 is cell (1, 0), and after six cells the end mark follows.
    EXPECT_EQ(lines[26], "0 0 0");
    EXPECT_EQ(lines[26 + 7], "0 5 0");
    EXPECT_EQ(lines[26 + 14], "10 0 " + fmtNum(k.v10));
    // Two lines into the block comes the corner opposite to the first one.
    EXPECT_EQ(lines[26 + 14 + 2], "20 5 " + fmtNum(k.v10));
    EXPECT_EQ(lines[26 + 6 * 7], "EOF");
  }
  // MATLAB: the bottom row first.
  const auto mt = readLines(base + ".m");
  EXPECT_EQ(mt[1], "5 ; ");
  EXPECT_EQ(mt[3], "25 ; ");
  EXPECT_EQ(mt[7], "2.5 ; ");
  EXPECT_EQ(mt[8], "7.5 ; ");
  // Three centres for X, two for Y and their brackets come first, so the Z rows begin at index 13.
  EXPECT_EQ(mt[13], "0 20 0  ; ");
  EXPECT_EQ(mt[14], "0 0 5  ; ");
  EXPECT_EQ(readLines(base + "X.m")[13], "0 10 0  ; ");
  EXPECT_EQ(readLines(base + "Y.m")[13], "0 10 0  ; ");
  EXPECT_EQ(readLines(base + "Y.m").back(), "view(0,90)");
  // XPM: 134 x 200 pixels per cell; the peak (20) is colour 62, 10 is 31, 5 is 15.
  const auto xt = readLines(base + ".xpm");
  // 3 cells of 134 pixels give 402 and 2 cells of 200 give 400; 63 colours with one character per
  // pixel.
  EXPECT_EQ(xt[3], "\"402 400 63 1\",");
  // Four header lines, 63 colours and a comment come before the pixels, so index 68 is the top row
  // and 399 further on is the bottom row, which ends without a comma.
  const std::string top = xt[68], bottom = xt[68 + 399];
  EXPECT_EQ(top, "\"" + std::string(268, ' ') + std::string(134, Colors[15][0]) + "\",");
  EXPECT_EQ(bottom, "\"" + std::string(134, ' ') + std::string(134, Colors[62][0]) +
                        std::string(134, ' ') + "\"");
  // Character 0 is the quote, so 200 falls in cell (1, 0). Its 10 units get colour 31 and not 62,
  // because the X picture is scaled by the peak of the total.
  EXPECT_EQ(readLines(base + "X.xpm")[467][200], Colors[31][0]);

  // A skip leaves the test at once, so the checks that need outside programs come last.
  if (!congtest::haveTool("gnuplot")) GTEST_SKIP() << "gnuplot not installed";
  std::string msg;
  EXPECT_EQ(congtest::runCommand("gnuplot -e 'set terminal dumb' " +
                                     congtest::shellQuote(base + ".plt") + " < /dev/null",
                                 &msg),
            0)
      << msg;
  if (!congtest::haveTool("identify")) GTEST_SKIP() << "identify not installed";
  EXPECT_EQ(congtest::runCommand("identify " + congtest::shellQuote(base + "Y.xpm"), &msg), 0)
      << msg;
}

TEST(ISPD04CongMapPlot, NegativeResidueIsColouredAsZero) {
  PlotSetup p;
  // Leaves a tiny negative usage such as rounding can produce after removals.
  p.m.addShortNet(BBox(0, 0, 1e-9, 0), -1.0, 0, 0);
  ScratchDir dir;
  testing::internal::CaptureStdout();
  p.m.plotXPM(dir / "n");
  testing::internal::GetCapturedStdout();
  const auto xt = readLines(dir / "nX.xpm");
  // The map's largest total is 3 (cell (1, 0)), so colours have a scale:
  // cell (0, 0) holds -1e-10 and cell (1, 0), 134 pixels on, a full colour.
  EXPECT_EQ(xt[68 + 399][1], ' ');
  EXPECT_NE(xt[68 + 399][1 + 134], ' ');
}

TEST(ISPD04CongMapPlot, UnwritableFilesAreReported) {
  PlotSetup p;
  ScratchDir dir;
  // The directory is never created, so opening must fail for the nine files.
  const std::string base = dir / "missing/u";
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  p.m.plot(base);
  p.m.plotMatlab(base);
  p.m.plotXPM(base);
  testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  // Looking for every name shows that a writer goes on to its next file after one could not be
  // opened.
  for (const char* ext : {".plt", "X.plt", "Y.plt", ".m", "X.m", "Y.m", ".xpm", "X.xpm", "Y.xpm"})
    EXPECT_NE(err.find("Cannot open " + base + ext + " for writing"), std::string::npos) << ext;
}
