/*
 * Checks CongestionMaps on layouts small enough that the expected demand can be worked out by
 * hand, by a short formula or by listing routes. Tests build a netlist and placement, pass them to
 * makeMap, and then run a full build, an add or remove call or a query and read the matrices
 * directly. Matrix entries are indexed [row][column] and hold wire length divided by the cell's
 * width or height, so a sum times the cell size gives a length again. The map works through a raw
 * pointer to the RBPlacement and sees cells moved in it, so the placement has to outlive the map.
 */
#include "congestion/congestionMaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "congTestUtil.h"
#include "steiner/mst8.h"

using congtest::makeDesign;
using congtest::makeGraph;
using congtest::makeRows;
using congtest::Net;
using congtest::Pin;
using congtest::Rng;

namespace {

// Layout [0, 100] x [0, 100]: ten rows of height 10 and 100 sites.
std::unique_ptr<RBPlacement> squareDesign(unsigned n, const std::vector<Net>& nets,
                                          const std::vector<Point>& locs) {
  return makeDesign(makeGraph(n, nets), locs, makeRows(10, 10, 100));
}

// Makes a map with its path counts ready but no demand in it yet; the caller picks the model by
// the build or add call that follows. Standard output is captured around both steps, so `out`
// receives the grid size message and the test log stays quiet.
std::unique_ptr<CongestionMaps> makeMap(RBPlacement& rbp, double gridSize,
                                        std::string* out = nullptr) {
  testing::internal::CaptureStdout();
  auto m = std::make_unique<CongestionMaps>(&rbp, gridSize);
  m->initializeFMatrix();
  const std::string o = testing::internal::GetCapturedStdout();
  if (out) *out = o;
  return m;
}

// The total is in units of cells, not of length: an edge running 32 across cells 10 wide adds up
// to 3.2.
double sumOf(const CongestionMaps::Matrix& m) {
  double s = 0;
  for (const auto& row : m)
    for (double v : row) s += v;
  return s;
}

double sumOf(const CongestionMaps::PMatrix& m) {
  double s = 0;
  for (double v : m.v) s += v;
  return s;
}

// Walks the shape of `a`, so `b` needs at least as many rows and columns.
double maxAbsDiff(const CongestionMaps::Matrix& a, const CongestionMaps::Matrix& b) {
  double d = 0;
  for (std::size_t r = 0; r < a.size(); ++r)
    for (std::size_t c = 0; c < a[r].size(); ++c) d = std::max(d, std::fabs(a[r][c] - b[r][c]));
  return d;
}

// The search resumes one character after each hit, so overlapping matches count too: "aaa" holds
// "aa" twice.
unsigned countOf(const std::string& text, const std::string& what) {
  unsigned n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// A two-pin net between points a and b (nodes 0 and 1 of 1 x 1, pins at the
// lower-left corners).
std::unique_ptr<RBPlacement> edgeDesign(Point a, Point b) {
  return squareDesign(2, {Net{Pin{0}, Pin{1}}}, {a, b});
}

}  // namespace

// The size -9999 asks for an automatic grid. With 25 nodes at 4 per cell, a cell covers 100 * 100
// / (25 / 4) = 1600, a square of side 40. Three such cells are needed to cover 100, which gives
// the 9 bins. All nodes sit on one point, so the size depends on their number and not on their
// spread.
TEST(CongestionMapsGrid, AutomaticSizeHoldsAboutFourNodesPerCell) {
  std::vector<Point> locs(25, Point(1, 1));
  auto rbp = squareDesign(25, {}, locs);
  std::string out;
  auto m = makeMap(*rbp, -9999, &out);
  EXPECT_EQ(out, "Congestion map grid size is 40 X 40\n");
  EXPECT_EQ(m->_xGridCells, 3u);
  EXPECT_EQ(m->_yGridCells, 3u);
  EXPECT_EQ(m->getAvgNumCellsPerGrid(), 4u);
  EXPECT_EQ(m->_sortedBins.size(), 9u);
  EXPECT_EQ(m->_horizCongestion.size(), 3u);
  EXPECT_EQ(m->_horizCongestion[0].size(), 3u);
}

// The result is half the layout side, not half the requested size: 150 becomes 50 and not 75. A
// size of 30 is kept as given and rounds up to 4 cells, the last of which spans 90 to 120.
TEST(CongestionMapsGrid, CellsLargerThanTheLayoutAreHalved) {
  auto rbp = squareDesign(2, {}, {Point(0, 0), Point(1, 1)});
  std::string out;
  auto m = makeMap(*rbp, 150, &out);
  EXPECT_EQ(out, "Congestion map grid size is 50 X 50\n");
  EXPECT_EQ(m->_xGridCells, 2u);
  EXPECT_EQ(m->_yGridCells, 2u);
  // A size that does not divide the layout: the last column sticks out.
  auto m2 = makeMap(*rbp, 30);
  EXPECT_EQ(m2->_xGridCells, 4u);
  EXPECT_EQ(m2->_yGridCells, 4u);
}

// F[r][c] is the number of ways to go r cells up and c cells across, (r + c choose r): F[3][4] =
// (7 choose 3) = 35 and F[9][9] = (18 choose 9) = 48620. Along the first row or column there is a
// single straight path. These counts are exact in a double, hence the comparison without a
// tolerance.
TEST(CongestionMapsGrid, FMatrixHoldsLatticePathCounts) {
  auto rbp = squareDesign(2, {}, {Point(0, 0), Point(1, 1)});
  auto m = makeMap(*rbp, 10);
  const auto& F = m->fMatrix();
  ASSERT_EQ(F.size(), 10u);
  ASSERT_EQ(F[0].size(), 10u);
  EXPECT_EQ(F[0][5], 1.0);
  EXPECT_EQ(F[5][0], 1.0);
  EXPECT_EQ(F[2][2], 6.0);
  EXPECT_EQ(F[3][4], 35.0);
  EXPECT_EQ(F[9][9], 48620.0);
}

// A negative size other than the automatic one is rejected like zero. The size 1e-6 would need 1e8
// cells along each side. Each construction runs in a child process of EXPECT_DEATH, so `rbp` can
// be used again for the next one.
TEST(CongestionMapsGridDeathTest, UnusableGridsAreFatal) {
  auto rbp = squareDesign(2, {}, {Point(0, 0), Point(1, 1)});
  EXPECT_DEATH(CongestionMaps(rbp.get(), 0.0), "grid size must be positive");
  EXPECT_DEATH(CongestionMaps(rbp.get(), -3.0), "grid size must be positive");
  EXPECT_DEATH(CongestionMaps(rbp.get(), 1e-6), "too large");
  // With no rows the layout has no extent, so not even the automatic size can be derived.
  auto empty = makeDesign(makeGraph(1, {}), {Point(0, 0)}, {});
  EXPECT_DEATH(CongestionMaps(empty.get(), -9999), "layout of positive width and height");
}

// ------------------------------------------------------------- one edge

TEST(CongestionMapsEdge, BothEndsInOneCell) {
  // Both ends fall in column 1 and row 1, so there is no route to choose: the cell takes the
  // extents 5 and 6 over its size of 10.
  auto rbp = edgeDesign(Point(12, 13), Point(17, 19));
  auto m = makeMap(*rbp, 10);
  m->createCongestionMapProb();
  EXPECT_DOUBLE_EQ(m->_horizCongestion[1][1], 0.5);
  EXPECT_DOUBLE_EQ(m->_vertCongestion[1][1], 0.6);
  EXPECT_DOUBLE_EQ(sumOf(m->_horizCongestion), 0.5);
  EXPECT_DOUBLE_EQ(sumOf(m->_vertCongestion), 0.6);
}

// The edge covers 28 - 20 = 8 of row 2, all of row 1 and 10 - 5 = 5 of row 0, in total 23.
// Swapping the two nodes must not change this, and with equal x there is nothing horizontal.
TEST(CongestionMapsEdge, VerticalEdgeOverThreeRowsEitherWay) {
  for (bool downward : {true, false}) {
    const Point top(15, 28), bottom(15, 5);
    auto rbp = downward ? edgeDesign(top, bottom) : edgeDesign(bottom, top);
    auto m = makeMap(*rbp, 10);
    m->createCongestionMapProb();
    EXPECT_DOUBLE_EQ(m->_vertCongestion[2][1], 0.8) << downward;
    EXPECT_DOUBLE_EQ(m->_vertCongestion[1][1], 1.0) << downward;
    EXPECT_DOUBLE_EQ(m->_vertCongestion[0][1], 0.5) << downward;
    EXPECT_DOUBLE_EQ(sumOf(m->_vertCongestion), 2.3);
    EXPECT_DOUBLE_EQ(sumOf(m->_horizCongestion), 0.0);
  }
}

// Horizontally the edge covers 5, 10, 10 and 7 of columns 0 to 3, which is its length of 32. The
// vertical total is 8 and not the jog of 4, because four cells each receive 2.
TEST(CongestionMapsEdge, HorizontalEdgeInOneRowGivesHalfItsJogToEveryCell) {
  auto rbp = edgeDesign(Point(5, 12), Point(37, 16));
  auto m = makeMap(*rbp, 10);
  m->createCongestionMapProb();
  const double h[] = {0.5, 1.0, 1.0, 0.7};
  for (unsigned c = 0; c < 4; ++c) {
    EXPECT_DOUBLE_EQ(m->_horizCongestion[1][c], h[c]) << c;
    // The jog of 4 may turn in any cell of the row: half of it in each.
    EXPECT_DOUBLE_EQ(m->_vertCongestion[1][c], 0.2) << c;
  }
  EXPECT_DOUBLE_EQ(sumOf(m->_horizCongestion) * 10, 32.0);
  EXPECT_DOUBLE_EQ(sumOf(m->_vertCongestion) * 10, 8.0);
}

TEST(CongestionMapsEdge, DiagonalNeighbourCellsShareTheRoutesEvenly) {
  auto rbp = edgeDesign(Point(5, 5), Point(15, 15));
  auto m = makeMap(*rbp, 10);
  m->createCongestionMapProb();
  for (unsigned r = 0; r < 2; ++r)
    for (unsigned c = 0; c < 2; ++c) {
      EXPECT_DOUBLE_EQ(m->_horizCongestion[r][c], 0.25);
      EXPECT_DOUBLE_EQ(m->_vertCongestion[r][c], 0.25);
    }
}

// The edge goes down from row 3 to row 0 over columns 0 to 2. Every cell of that rectangle lies on
// some route and must be positive, the totals are the extents 20 and 30, and row 4 above the left
// end stays empty.
TEST(CongestionMapsEdge, DownwardEdgeFillsTheRowsBelowItsLeftEnd) {
  auto rbp = edgeDesign(Point(5, 35), Point(25, 5));
  auto m = makeMap(*rbp, 10);
  m->createCongestionMapProb();
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 3; ++c) {
      EXPECT_GE(m->_horizCongestion[r][c] + m->_vertCongestion[r][c], 0.0);
      EXPECT_GT(m->_horizCongestion[r][c] + m->_vertCongestion[r][c], 0.0) << r << " " << c;
    }
  EXPECT_DOUBLE_EQ(sumOf(m->_horizCongestion) * 10, 20.0);
  EXPECT_DOUBLE_EQ(sumOf(m->_vertCongestion) * 10, 30.0);
  EXPECT_EQ(m->_horizCongestion[4][0], 0.0);
}

// Demand of one edge as the model counts it: its x extent horizontally and
// its y extent vertically, except that an edge inside one row gives half its
// jog to each of its cells vertically, and one inside one column half its
// jog to each of its rows horizontally.
Point edgeDemand(const Point& a, const Point& b, double W, double H, double size) {
  // An end on the far border would get an index one past the grid: 100 / 10 = 10 with cells 0 to
  // 9. The minimum puts it in the last cell, as the map is expected to do.
  auto cell = [size](double v, double unit) {
    return std::min(unsigned(std::floor(v / unit)), unsigned(std::ceil(size / unit)) - 1);
  };
  const unsigned c1 = cell(a.x, W), c2 = cell(b.x, W), r1 = cell(a.y, H), r2 = cell(b.y, H);
  const double dx = std::fabs(b.x - a.x), dy = std::fabs(b.y - a.y);
  const unsigned dc = c1 > c2 ? c1 - c2 : c2 - c1, dr = r1 > r2 ? r1 - r2 : r2 - r1;
  // Inside one column the sideways jog is counted in dr + 1 cells at half each: a jog of 4 over 4
  // rows gives 4 * 4 / 2 = 8. An edge within a single cell matches neither special case and keeps
  // its plain extents.
  if (dc == 0 && dr > 0) return Point((dr + 1) * dx / 2, dy);
  if (dr == 0 && dc > 0) return Point(dx, (dc + 1) * dy / 2);
  return Point(dx, dy);
}

// Every edge, whatever its shape, gives the demand of the model, also when
// an end lies on the layout border.
TEST(CongestionMapsEdge, EveryEdgeGivesItsDemand) {
  auto rbp = edgeDesign(Point(0, 0), Point(1, 1));
  auto m = makeMap(*rbp, 10);
  // The same two matrices take the result of all 3000 edges. Since sumOf adds all of `v`, a value
  // left over from an earlier, larger edge would show up as excess demand.
  CongestionMaps::PMatrix ph, pv;
  Rng rng(11);
  for (int t = 0; t < 3000; ++t) {
    Point a(rng.uniform(0, 100), rng.uniform(0, 100));
    Point b(rng.uniform(0, 100), rng.uniform(0, 100));
    // Uniform points almost never hit the special shapes, so fixed steps of t force them: ends on
    // the right or top border, equal x, equal y, and a short edge within one column. Several can
    // apply at once, for example at t = 35 both borders.
    if (t % 7 == 0) a.x = 100;
    if (t % 5 == 0) b.y = 100;
    if (t % 11 == 0) b.x = a.x;
    if (t % 13 == 0) b.y = a.y;
    // Puts b into a's column at offset 3: a.x = 47.2 gives b.x = 43. The rise of 2 either stays in
    // the row or crosses into the next one.
    if (t % 17 == 0) b = Point(std::floor(a.x / 10) * 10 + 3, a.y + 2);
    // computePMatrix receives the left end first here, as in the other tests that call it. The
    // demand itself does not depend on the order of the ends.
    if (b.x < a.x) std::swap(a, b);
    m->computePMatrix(ph, pv, a, b);
    const Point want = edgeDemand(a, b, 10, 10, 100);
    ASSERT_NEAR(sumOf(ph) * 10, want.x, 1e-9 * 100) << t;
    ASSERT_NEAR(sumOf(pv) * 10, want.y, 1e-9 * 100) << t;
    for (double v : ph.v) ASSERT_GE(v, -1e-12) << t;
    for (double v : pv.v) ASSERT_GE(v, -1e-12) << t;
  }
}

namespace {

// The model by enumeration: every monotone route through the cells from p1's
// to p2's, each equally likely. A route crossing a cell straight runs its
// full width (height); one turning inside a cell runs half of each, except
// that in p1's row its vertical part is b1 and in p2's row b2, in p1's column
// its horizontal part is a1 and in p2's column a2; the end cells hold a1/b1
// and a2/b2 in the direction the route leaves or enters them.
void enumerateRoutes(unsigned dr, unsigned dc, double a1, double a2, double b1, double b2, double W,
                     double H, std::vector<double>& ph, std::vector<double>& pv) {
  // Both results are stored row by row, dc + 1 entries to a row, with row 0 and column 0 being
  // p1's cell.
  ph.assign((dr + 1) * (dc + 1), 0.0);
  pv.assign((dr + 1) * (dc + 1), 0.0);
  // The first four tell how a route is in a cell at its ends or on entry: S starts there, L comes
  // from the left, B from below, E ends there. R and U are the exits to the right and upward.
  enum Dir { S, L, B, E, R, U };
  unsigned routes = 0;
  std::vector<int> moves;  // 0 right, 1 up
  // Each bit of the mask is one move, set for up. Only masks with exactly dr set bits reach p2's
  // cell: for dr = 1 and dc = 2 these are 001, 010 and 100, the three routes. The loop doubles
  // with each further move, so this suits small spans only.
  for (unsigned mask = 0; mask < (1u << (dr + dc)); ++mask) {
    if (unsigned(__builtin_popcount(mask)) != dr) continue;
    ++routes;
    unsigned j = 0, k = 0;
    Dir entry = S;
    // A route of dr + dc moves visits one cell more than that. In the last cell the exit is E, so
    // no bit beyond the moves is read.
    for (unsigned step = 0; step <= dr + dc; ++step) {
      const Dir exit = step == dr + dc ? E : ((mask >> step) & 1u) ? U : R;
      double h = 0, v = 0;
      if (entry == S) {
        h = exit == R ? a1 : 0;
        v = exit == U ? b1 : 0;
      } else if (exit == E) {
        h = entry == L ? a2 : 0;
        v = entry == B ? b2 : 0;
      } else if (entry == L && exit == R) {
        h = W;
      } else if (entry == B && exit == U) {
        v = H;
      } else if (entry == L && exit == U) {
        // After a turn upward in p2's column no horizontal run follows, so the horizontal part
        // ends at p2 and is a2. In p1's row the vertical run starts at p1's height, hence b1.
        // Elsewhere the turn is taken at the middle of the cell.
        h = k == dc ? a2 : W / 2;
        v = j == 0 ? b1 : H / 2;
      } else {  // B -> R
        h = k == 0 ? a1 : W / 2;
        v = j == dr ? b2 : H / 2;
      }
      ph[j * (dc + 1) + k] += h / W;
      pv[j * (dc + 1) + k] += v / H;
      // Steps to the next cell and records the side it is entered from; this has to follow the two
      // additions, which still use the current cell.
      if (exit == R) ++k, entry = L;
      if (exit == U) ++j, entry = B;
    }
  }
  // Dividing by the number of routes turns the sums into the mean over equally likely routes.
  for (double& x : ph) x /= routes;
  for (double& x : pv) x /= routes;
}

}  // namespace

TEST(CongestionMapsEdge, GeneralEdgesMatchTheRouteEnumeration) {
  auto rbp = edgeDesign(Point(0, 0), Point(1, 1));
  auto m = makeMap(*rbp, 10);
  CongestionMaps::PMatrix ph, pv;
  std::vector<double> eh, ev;
  Rng rng(21);
  // Both spans start at 1 because edges within one row or column follow the half-jog rule, which
  // the enumeration does not model.
  for (unsigned dr = 1; dr <= 4; ++dr)
    for (unsigned dc = 1; dc <= 5; ++dc)
      for (bool up : {true, false}) {
        // The start cell is drawn so that the far end stays in cells 0 to 9: for dc = 5, c1 is at
        // most 4. A downward edge starts at row dr or higher, which keeps the unsigned r1 - dr
        // from wrapping.
        const unsigned c1 = rng.below(10 - dc),
                       r1 = up ? rng.below(10 - dr) : dr + rng.below(10 - dr);
        const unsigned c2 = c1 + dc, r2 = up ? r1 + dr : r1 - dr;
        const Point p1(c1 * 10 + rng.uniform(0, 10), r1 * 10 + rng.uniform(0, 10));
        const Point p2(c2 * 10 + rng.uniform(0, 10), r2 * 10 + rng.uniform(0, 10));
        m->computePMatrix(ph, pv, p1, p2);
        ASSERT_EQ(ph.rows, dr + 1);
        ASSERT_EQ(ph.cols, dc + 1);
        const double a1 = (c1 + 1) * 10 - p1.x, a2 = p2.x - c2 * 10;
        // b1 is the distance from p1 to the border through which a route leaves its row. For p1.y
        // = 37 this is 3 going up and 7 going down; b2 mirrors it at the other end.
        const double b1 = up ? (r1 + 1) * 10 - p1.y : p1.y - r1 * 10;
        const double b2 = up ? p2.y - r2 * 10 : (r2 + 1) * 10 - p2.y;
        enumerateRoutes(dr, dc, a1, a2, b1, b2, 10, 10, eh, ev);
        // Entries are compared by the same index for both directions, so row 0 of the computed
        // matrix has to be p1's row for a downward edge as well.
        for (unsigned i = 0; i < eh.size(); ++i) {
          ASSERT_NEAR(ph.v[i], eh[i], 1e-12) << dr << " " << dc << " " << up << " cell " << i;
          ASSERT_NEAR(pv.v[i], ev[i], 1e-12) << dr << " " << dc << " " << up << " cell " << i;
        }
      }
}

TEST(CongestionMapsEdge, PathCountsBeyondTheDoubleRangeStayFinite) {
  // 600 x 600 cells: an edge across the grid has (1198 choose 599) routes.
  auto rbp = makeDesign(makeGraph(1, {}), {Point(0, 0)}, makeRows(60, 10, 600));
  auto m = makeMap(*rbp, 1);
  // The count is about 1e359, beyond the largest double of about 1.8e308. Probabilities formed as
  // quotients of such counts would be infinite or not a number, so the result has to come from
  // another calculation. The sums are the extents 599 and 599.5, as the cells have size 1.
  ASSERT_TRUE(std::isinf(m->fMatrix()[599][599]));
  CongestionMaps::PMatrix ph, pv;
  m->computePMatrix(ph, pv, Point(0.5, 0.25), Point(599.5, 599.75));
  EXPECT_NEAR(sumOf(ph), 599.0, 1e-6);
  EXPECT_NEAR(sumOf(pv), 599.5, 1e-6);
  for (double v : ph.v) ASSERT_TRUE(std::isfinite(v));
}

// --------------------------------------------------------- whole netlists

namespace {

// Keeps the nets beside the design so that tests can work out the expected trees and net counts
// independently of the map.
struct RandomCase {
  std::unique_ptr<RBPlacement> rbp;
  std::vector<Net> nets;
};

// The nets are drawn before the locations from one generator, so a seed fixes the whole case, and
// changing the order or number of draws changes the netlists and placements behind it.
RandomCase randomCase(unsigned seed, unsigned n, unsigned numNets) {
  Rng rng(seed);
  RandomCase rc;
  rc.nets = congtest::randomNets(rng, n, numNets, 7);
  std::vector<Point> locs(n);
  for (unsigned i = 0; i < n; ++i) {
    locs[i] = Point(std::floor(rng.uniform(0, 100)), std::floor(rng.uniform(0, 100)));
    if (i % 10 == 0) locs[i].x = 100;  // pins on and beyond the right border
    if (i % 15 == 0) locs[i].y = 99;
  }
  rc.rbp = squareDesign(n, rc.nets, locs);
  return rc;
}

}  // namespace

// The sizes 11, 12 and 13 do not divide the layout, so the outer cells stick out. Totals are
// converted with the map's own cell width and height before the comparison with lengths.
TEST(CongestionMapsNets, DemandAddsUpOverTheSpanningTreeEdges) {
  for (unsigned seed : {1u, 2u, 3u}) {
    RandomCase rc = randomCase(seed, 120, 200);
    auto m = makeMap(*rc.rbp, 10 + seed);
    m->createCongestionMapProb();
    // The spanning tree of each net, edge ends clamped into the layout.
    double dx = 0, dy = 0;
    const PlacementWOrient& pl = rc.rbp->getPlacement();
    for (const Net& net : rc.nets) {
      std::vector<Point> pts;
      for (const Pin& p : net) pts.push_back(pl[p.node] + Point(p.x, p.y));
      const MST8 tree(pts);
      for (const GeomTreeEdge& e : tree.getEdges()) {
        // Clamping comes after the tree is built from the true pin positions; clamping the pins
        // first could make the tree choose other edges.
        auto cl = [](const Point& p) {
          return Point(std::clamp(p.x, 0.0, 100.0), std::clamp(p.y, 0.0, 100.0));
        };
        const Point d = edgeDemand(cl(e.first), cl(e.second), m->_cellWidth, m->_cellHeight, 100);
        dx += d.x;
        dy += d.y;
      }
    }
    EXPECT_NEAR(sumOf(m->_horizCongestion) * m->_cellWidth, dx, 1e-9 * dx);
    EXPECT_NEAR(sumOf(m->_vertCongestion) * m->_cellHeight, dy, 1e-9 * dy);
  }
}

TEST(CongestionMapsNets, RemovingAndAddingCellsRestoresTheMaps) {
  // Both models are covered. The flag given to the remove and add calls has to name the model that
  // built the maps, or the amount taken out would differ from the amount put in.
  for (bool prob : {true, false}) {
    RandomCase rc = randomCase(7, 150, 250);
    auto m = makeMap(*rc.rbp, 10);
    if (prob)
      m->createCongestionMapProb();
    else
      m->createCongestionMap();
    const auto h0 = m->_horizCongestion, v0 = m->_vertCongestion;
    Rng rng(99);
    for (int t = 0; t < 30; ++t) {
      std::vector<unsigned> cells;
      const unsigned k = 1 + rng.below(6);
      // Cells are drawn with repetition and often share nets, so a net reached several times must
      // still be taken out and put back once.
      for (unsigned i = 0; i < k; ++i) cells.push_back(rng.below(150));
      m->remCongByCells(cells, prob);
      m->addCongByCells(cells, prob);
      // The comparison is with the maps before the first round, so rounding errors building up
      // over the 30 rounds are caught too.
      ASSERT_LE(maxAbsDiff(m->_horizCongestion, h0), 1e-9) << t;
      ASSERT_LE(maxAbsDiff(m->_vertCongestion, v0), 1e-9) << t;
    }
    // Removing the nets of every cell empties the maps.
    std::vector<unsigned> all(150);
    for (unsigned i = 0; i < 150; ++i) all[i] = i;
    m->remCongByCells(all, prob);
    CongestionMaps::Matrix zero(m->_yGridCells, std::vector<double>(m->_xGridCells, 0.0));
    EXPECT_LE(maxAbsDiff(m->_horizCongestion, zero), 1e-9);
    EXPECT_LE(maxAbsDiff(m->_vertCongestion, zero), 1e-9);
  }
}

TEST(CongestionMapsNets, MovedCellsAreFollowedWhenBracketed) {
  RandomCase rc = randomCase(5, 80, 120);
  auto m = makeMap(*rc.rbp, 10);
  m->createCongestionMapProb();
  // The nets are removed before the cells move and added after it. The rebuild then starts from
  // empty maps, so agreement shows that the incremental update left no demand at the old places.
  const std::vector<unsigned> moved = {3, 17, 42};
  m->remCongByCells(moved, true);
  for (unsigned c : moved) rc.rbp->updatePlacement(c, Point(50 + c % 7, 60 - c % 5));
  m->addCongByCells(moved, true);
  const auto h = m->_horizCongestion, v = m->_vertCongestion;
  m->createCongestionMapProb();
  EXPECT_LE(maxAbsDiff(m->_horizCongestion, h), 1e-9);
  EXPECT_LE(maxAbsDiff(m->_vertCongestion, v), 1e-9);
}

// A net removed at the points where it was added takes its tree from that
// addition; only nets whose pins moved get a new tree.
TEST(CongestionMapsNets, OnlyNetsWithMovedPinsGetANewTree) {
  RandomCase rc = randomCase(8, 90, 140);
  auto m = makeMap(*rc.rbp, 10);
  m->createCongestionMapProb();
  const std::uint64_t built = m->treesBuilt();
  EXPECT_EQ(built, rc.nets.size());
  const std::vector<unsigned> moved = {4, 33, 61};
  // A set, because a net with pins on two of the moved cells gets only one new tree.
  std::set<unsigned> netsOnMoved;
  for (unsigned n = 0; n < rc.nets.size(); ++n)
    for (const Pin& p : rc.nets[n])
      if (std::find(moved.begin(), moved.end(), p.node) != moved.end()) netsOnMoved.insert(n);
  m->remCongByCells(moved, true);
  EXPECT_EQ(m->treesBuilt(), built);
  for (unsigned c : moved) rc.rbp->updatePlacement(c, rc.rbp->getLocation(c) + Point(0.5, 1.5));
  m->addCongByCells(moved, true);
  EXPECT_EQ(m->treesBuilt(), built + netsOnMoved.size());
  const auto h = m->_horizCongestion, v = m->_vertCongestion;
  // The full build at unchanged points reuses every tree and gives the same maps.
  m->createCongestionMapProb();
  EXPECT_EQ(m->treesBuilt(), built + netsOnMoved.size());
  EXPECT_LE(maxAbsDiff(m->_horizCongestion, h), 1e-9);
  EXPECT_LE(maxAbsDiff(m->_vertCongestion, v), 1e-9);
}

// Net 1 is reached through cells 1 and 2, and net 0 through cells 0 and 1 with cell 0 given twice.
// The map has no demand before the call, so adding all cells has to equal a full build exactly.
// The two x extents of 40 give the total of 80.
TEST(CongestionMapsNets, ANetOnSeveralGivenCellsIsAddedOnce) {
  auto rbp = squareDesign(3, {Net{Pin{0}, Pin{1}}, Net{Pin{1}, Pin{2}}},
                          {Point(5, 5), Point(45, 25), Point(85, 75)});
  auto m = makeMap(*rbp, 10);
  m->addCongByCells({0, 1, 0, 2}, true);
  const auto h = m->_horizCongestion;
  m->createCongestionMapProb();
  EXPECT_EQ(maxAbsDiff(m->_horizCongestion, h), 0.0);
  EXPECT_NEAR(sumOf(h) * 10, 80.0, 1e-9);
}

TEST(CongestionMapsNets, PinOffsetsFollowTheOrientation) {
  // Node 0 is 4 x 2 with its pin at (3, 0.5); turned to S the pin lies at (1, 1.5).
  auto hg = makeGraph(2, {Net{Pin{0, 3.0f, 0.5f}, Pin{1}}}, {4, 1}, {2, 1});
  auto rbp = makeDesign(std::move(hg), {Point(10, 10), Point(30, 10)}, makeRows(10, 10, 100));
  // The turn is made before the map is built, so the pin positions used are the turned ones.
  rbp->_placement.setOrient(0, Orient("S"));
  auto m = makeMap(*rbp, 10);
  m->createCongestionMapProb();
  // Pin at (11, 11.5) truncated to (11, 11): the edge runs 19 along row 1.
  EXPECT_NEAR(sumOf(m->_horizCongestion) * 10, 19.0, 1e-12);
  // Column 1 spans 10 to 20 and holds 20 - 11 = 9 of the edge; column 2 holds the other 10, and
  // the end at x = 30 only touches column 3.
  EXPECT_NEAR(m->_horizCongestion[1][1], 0.9, 1e-12);
}

TEST(CongestionMapsNets, BoundingBoxModelSpreadsTheNetOverItsBox) {
  auto rbp = squareDesign(3, {Net{Pin{0}, Pin{1}}, Net{Pin{1}, Pin{2}}},
                          {Point(5, 5), Point(25, 15), Point(45, 15)});
  auto m = makeMap(*rbp, 10);
  m->createCongestionMap();
  // Net 0: box 20 x 10 over columns 0-2 and rows 0-1; cell (0, 0) holds 5 x 5.
  // Net 1 is flat: each of the three cells of its range in row 1 gets 1.
  EXPECT_DOUBLE_EQ(m->_vertCongestion[0][0], 25.0 / (10 * 20));
  // The share of the box in this cell is 25 / 200 = 1/8. Of the width 20 that is 2.5, or 0.25 of a
  // cell, and of the height 10 it is 1.25, or 0.125.
  EXPECT_DOUBLE_EQ(m->_horizCongestion[0][0], 25.0 / (10 * 10));
  EXPECT_DOUBLE_EQ(m->_horizCongestion[1][3], 1.0);
  EXPECT_DOUBLE_EQ(m->_vertCongestion[1][3], 0.0);
  // Net 0 gives its width of 20, or 2 cells. Flat net 1 counts 3 for columns 2 to 4 although it is
  // only 20 long, since its end cells count in full.
  EXPECT_DOUBLE_EQ(sumOf(m->_horizCongestion), 2.0 + 3.0);
  EXPECT_DOUBLE_EQ(sumOf(m->_vertCongestion), 1.0);
}

// The coordinate 100 belongs to cell 9, which receives 5 of 10 in both directions. Removal has to
// find the same cell to bring it back to zero.
TEST(CongestionMapsNets, EdgeEndsOnTheTopRightCornerStayInTheGrid) {
  auto rbp = edgeDesign(Point(95, 95), Point(100, 100));
  auto m = makeMap(*rbp, 10);
  m->createCongestionMapProb();
  EXPECT_DOUBLE_EQ(m->_horizCongestion[9][9], 0.5);
  EXPECT_DOUBLE_EQ(m->_vertCongestion[9][9], 0.5);
  m->remCongByCells({1}, true);
  EXPECT_NEAR(m->_horizCongestion[9][9], 0.0, 1e-15);
}

// --------------------------------------------------------------- queries

TEST(CongestionMapsQuery, PointsOutsideWarnAndTakeTheNearestCell) {
  auto rbp = edgeDesign(Point(0, 0), Point(1, 1));
  auto m = makeMap(*rbp, 10);
  // Values are written straight into the matrices, so these queries do not depend on either demand
  // model. Entry [9][0] is the top left cell, the nearest one to (-5, 150).
  m->_horizCongestion[9][0] = 3.5;
  m->_vertCongestion[9][0] = 1.25;
  m->_horizCongestion[4][6] = 2.0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(m->getHorizCongestion(Point(-5, 150)), 3.5);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(countOf(err, "Point outside layout  (Warning in "), 2u) << err;
  testing::internal::CaptureStderr();
  EXPECT_EQ(m->getCongestion(Point(-1, 100)), 4.75);
  EXPECT_EQ(m->getHorizCongestion(Point(65, 45)), 2.0);
  EXPECT_EQ(m->getVertCongestion(Point(65, 45)), 0.0);
  err = testing::internal::GetCapturedStderr();
  // The point (65, 45) lies inside, so the four messages come from the first query, two for each
  // of the maps it reads. A point at y = 100, on the upper border, therefore counts as outside.
  EXPECT_EQ(countOf(err, "Point outside layout "), 4u) << err;
}

TEST(CongestionMapsQuery, BoxQueriesWeightCellsByTheirShareInTheBox) {
  auto rbp = edgeDesign(Point(0, 0), Point(1, 1));
  auto m = makeMap(*rbp, 30);  // 4 x 4 cells, the last ones two thirds outside
  Rng rng(3);
  double whole = 0, full = 0;
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) {
      m->_horizCongestion[r][c] = rng.uniform(0, 2);
      m->_vertCongestion[r][c] = rng.uniform(0, 2);
      // The last column spans 90 to 120 and has 10 of its 30 inside the layout, hence the weight
      // 1/3; the corner cell gets 1/9.
      const double fx = c == 3 ? 1.0 / 3 : 1.0, fy = r == 3 ? 1.0 / 3 : 1.0;
      whole += (m->_horizCongestion[r][c] + m->_vertCongestion[r][c]) * fx * fy;
      full += m->_horizCongestion[r][c] + m->_vertCongestion[r][c];
    }
  testing::internal::CaptureStderr();
  EXPECT_NEAR(m->getCongestion(BBox(0, 0, 100, 100)), whole, 1e-12);
  // Half of cell (1, 2) only.
  EXPECT_NEAR(m->getCongestion(BBox(30, 60, 45, 90)),
              0.5 * (m->_horizCongestion[2][1] + m->_vertCongestion[2][1]), 1e-12);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  testing::internal::CaptureStderr();
  // Clamped to the grid; the last cells now lie wholly inside the box.
  EXPECT_NEAR(m->getCongestion(BBox(-10, -10, 130, 130)), full, 1e-12);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(countOf(err, "BBox outside layout "), 4u) << err;

  testing::internal::CaptureStderr();
  // A box without area, whether never given a point or of zero width, yields zero. Error output is
  // captured but not compared, so warnings are left open here.
  EXPECT_EQ(m->getCongestion(BBox()), 0.0);
  EXPECT_EQ(m->getCongestion(BBox(50, 50, 50, 80)), 0.0);
  testing::internal::GetCapturedStderr();
}
