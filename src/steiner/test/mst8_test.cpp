#include "steiner/mst8.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "ZovCommon/test/isolatedRun.h"
#include "steiner/mstPackage.h"
#include "steiner/test/pointSets.h"

namespace {

using steinertest::bruteMST;

struct EdgeText {
  double x1, y1, x2, y2;
};

void expectEdges(const MST8& t, const std::vector<EdgeText>& want) {
  ASSERT_EQ(t.getEdges().size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const GeomTreeEdge& e = t.getEdges()[i];
    EXPECT_EQ(e.first, Point(want[i].x1, want[i].y1)) << "edge " << i;
    EXPECT_EQ(e.second, Point(want[i].x2, want[i].y2)) << "edge " << i;
  }
}

// Whether the edges join all points (by location) into one component.
bool spansAllLocations(const std::vector<Point>& pts, const std::vector<GeomTreeEdge>& edges) {
  std::map<std::pair<double, double>, int> id;
  for (const Point& p : pts) id.emplace(std::make_pair(std::trunc(p.x), std::trunc(p.y)), 0);
  int k = 0;
  for (auto& [loc, v] : id) v = k++;
  std::vector<int> uf(static_cast<std::size_t>(k));
  std::iota(uf.begin(), uf.end(), 0);
  auto find = [&](int i) {
    while (uf[static_cast<std::size_t>(i)] != i) i = uf[static_cast<std::size_t>(i)];
    return i;
  };
  for (const GeomTreeEdge& e : edges) {
    const int a = find(id.at({e.first.x, e.first.y}));
    const int b = find(id.at({e.second.x, e.second.y}));
    uf[static_cast<std::size_t>(a)] = b;
  }
  for (int i = 0; i < k; ++i)
    if (find(i) != find(0)) return false;
  return true;
}

TEST(MST8, EdgesFollowTheGrowthOfTheTree) {
  MST8 t({{0, 0}, {3, 0}, {3, 4}});
  EXPECT_EQ(t.getLength(), 7u);
  expectEdges(t, {{3, 0, 0, 0}, {3, 4, 3, 0}});
}

TEST(MST8, CoordinatesAreTruncatedTowardZero) {
  MST8 a({{0.6, 0}, {1.4, 0}});
  EXPECT_EQ(a.getLength(), 1u);
  expectEdges(a, {{1, 0, 0, 0}});
  MST8 b({{2.9, -2.9}, {-2.9, 2.9}});
  EXPECT_EQ(b.getLength(), 8u);
  expectEdges(b, {{-2, 2, 2, -2}});
}

TEST(MST8, DegenerateInputsGiveNoEdges) {
  for (const std::vector<Point>& pts :
       {std::vector<Point>{}, std::vector<Point>{{5, 5}}, std::vector<Point>{{2, 3}, {2, 3}},
        std::vector<Point>{{1, 1}, {1, 1}, {1, 1}, {1, 1}}}) {
    MST8 t(pts);
    EXPECT_EQ(t.getLength(), 0u);
    EXPECT_TRUE(t.getEdges().empty());
  }
}

TEST(MST8, DeclaredPairsAreJoinedWithoutAnEdge) {
  const unsigned pairs[] = {0, 1};
  MST8 t({{0, 0}, {10, 0}, {11, 0}}, pairs, 1);
  EXPECT_EQ(t.getLength(), 1u);
  expectEdges(t, {{11, 0, 10, 0}});
}

TEST(MST8, PairsOutsideThePointsAreIgnored) {
  const unsigned pairs[] = {0, 7, 9, 1, 1, 2};
  MST8 t({{0, 0}, {10, 0}, {11, 0}}, pairs, 3);
  EXPECT_EQ(t.getLength(), 10u);  // only (1, 2) is pre-connected
}

TEST(MST8, NullPairsArrayIsFatal) {
  EXPECT_DEATH(MST8({{0, 0}, {1, 1}}, nullptr, 2),
               "Can't get MST cost: equiv. pairs array corrupted");
  MST8 ok({{0, 0}, {1, 1}}, nullptr, 0);
  EXPECT_EQ(ok.getLength(), 2u);
}

TEST(MST8, CoordinatesOutsideTheRangeAreFatal) {
  EXPECT_DEATH(MST8({{0, 0}, {3e9, 0}}), "outside the coordinate range");
  EXPECT_DEATH(MST8({{0, 0}, {0, -2e8}}), "outside the coordinate range");
  EXPECT_DEATH(MST8({{NAN, 0}, {0, 0}}), "outside the coordinate range");
  MST8 edge({{-MST8::kMaxCoord, MST8::kMaxCoord}, {MST8::kMaxCoord, -MST8::kMaxCoord}});
  EXPECT_EQ(edge.getLength(), static_cast<std::uint64_t>(4 * MST8::kMaxCoord));
}

TEST(MST8, LengthDoesNotWrapOnLongTrees) {
  // A 25 x 25 grid over the whole range: about 7e9 in total.
  std::vector<Point> pts;
  const double step = 2 * MST8::kMaxCoord / 24;
  for (int i = 0; i < 25; ++i)
    for (int j = 0; j < 25; ++j)
      pts.emplace_back(std::trunc(-MST8::kMaxCoord + i * step),
                       std::trunc(-MST8::kMaxCoord + j * step));
  MST8 t(pts);
  EXPECT_EQ(static_cast<double>(t.getLength()), bruteMST(pts));
  EXPECT_GT(t.getLength(), 1ull << 32);
}

struct FakePlacement {
  std::vector<Point> pts;
  unsigned getSize() const { return static_cast<unsigned>(pts.size()); }
  const Point& operator[](unsigned i) const { return pts[i]; }
};

TEST(MST8, GetMSTCostIsTheTreeLength) {
  FakePlacement pl{{{0, 0}, {3, 0}, {3, 4}, {7.5, 1}}};
  EXPECT_EQ(getMSTCost(pl), static_cast<double>(MST8(pl.pts).getLength()));
  const unsigned pairs[] = {2, 3};
  EXPECT_EQ(getMSTCost(pl, pairs, 1), static_cast<double>(MST8(pl.pts, pairs, 1).getLength()));
}

TEST(MST8, GeomTreeEdgeBoxCoversBothEnds) {
  GeomTreeEdge e(Point(5, -1), Point(2, 4));
  const BBox b = e.getBBox();
  EXPECT_EQ(b.xMin, 2);
  EXPECT_EQ(b.yMin, -1);
  EXPECT_EQ(b.xMax, 5);
  EXPECT_EQ(b.yMax, 4);
}

// The acceptance property: the same length as Prim over all pairs.
TEST(MST8, MatchesBruteForcePrimOnRandomSets) {
  std::mt19937 rng(20240611);
  for (int set = 0; set < 1000; ++set) {
    const std::vector<Point> pts = steinertest::randomPointSet(rng);
    MST8 t(pts);
    ASSERT_EQ(static_cast<double>(t.getLength()), bruteMST(pts)) << "set " << set;
    ASSERT_EQ(steinertest::edgeLength(t.getEdges()), bruteMST(pts)) << "set " << set;
    ASSERT_TRUE(spansAllLocations(pts, t.getEdges())) << "set " << set;
  }
}

TEST(MST8, MatchesBruteForceOnLargerSpreadSets) {
  std::mt19937 rng(7);
  for (int set = 0; set < 20; ++set) {
    const int n = std::uniform_int_distribution<int>(200, 1500)(rng);
    // Clustered points at very different scales stress the search radius.
    std::vector<Point> pts;
    for (int i = 0; i < n; ++i) {
      const double scale = (i % 3 == 0) ? 100000 : (i % 3 == 1 ? 50 : 3);
      std::uniform_int_distribution<int> c(-static_cast<int>(scale), static_cast<int>(scale));
      pts.emplace_back(c(rng) + (i % 7) * 20000, c(rng));
    }
    MST8 t(pts);
    ASSERT_EQ(static_cast<double>(t.getLength()), bruteMST(pts)) << "set " << set;
  }
}

TEST(MstPackage, ArcsReportTreeAndEquivalenceArcs) {
  mst_package_init(4);
  start_net();
  add_new_point(0, 0, 10);
  add_new_point(10, 0, 20);
  add_new_point(11, 0, 30);
  end_net();
  EXPECT_EQ(handle_to_index(20), 1);
  EXPECT_EQ(handle_to_index(25), -1);
  make_equiv(10, 20);
  mst();
  ASSERT_EQ(_MST_Nsoln, 2);
  int tree = 0, equiv = 0;
  for (int i = 0; i < _MST_Nsoln; ++i) {
    int x1, y1, x2, y2;
    std::intptr_t h1, h2;
    (mst_arc(i, &x1, &y1, &h1, &x2, &y2, &h2) ? tree : equiv)++;
  }
  EXPECT_EQ(tree, 1);
  EXPECT_EQ(equiv, 1);
  int ne, nt;
  ASSERT_TRUE(mst_used(1, &ne, &nt));
  EXPECT_EQ(ne, 1);
  EXPECT_EQ(nt, 1);
  EXPECT_FALSE(mst_used(3, &ne, &nt));
  EXPECT_FALSE(mst_used(-1, &ne, &nt));
  int x1, y1, x2, y2;
  std::intptr_t h1, h2;
  EXPECT_DEATH(mst_arc(2, &x1, &y1, &h1, &x2, &y2, &h2), "out of range");
  mst_package_done();
}

// Box searches of one tree over integer points.
long long searchesOf(const std::vector<std::pair<int, int>>& pts) {
  mst_package_init(static_cast<int>(pts.size()) + 5);
  start_net();
  for (std::size_t i = 0; i < pts.size(); ++i)
    add_new_point(pts[i].first, pts[i].second, static_cast<std::intptr_t>(i));
  end_net();
  mst();
  const long long n = mst_search_count();
  mst_package_done();
  return n;
}

// A quadrant without a point stops growing its box once the box holds every
// point, instead of doubling it out to the edge of the coordinate range: the
// searches grow with the logarithm of the spread of the points, and do not
// depend on where the points lie.
TEST(MstPackage, EmptyQuadrantsStopAtTheLastPoint) {
  // Eight quadrant searches per point (four to find the nearest points, four
  // in Prim's loop), each from a box of 1 up to the spread d and one more.
  for (const int d : {1, 1000, 100000}) {
    for (const bool across : {true, false}) {
      SCOPED_TRACE(std::to_string(d) + (across ? " across" : " up"));
      const int dx = across ? d : 0, dy = across ? 0 : d;
      const long long bound = 16 * (static_cast<long long>(std::log2(d)) + 3);
      const long long near = searchesOf({{0, 0}, {dx, dy}});
      EXPECT_LE(near, bound);
      EXPECT_EQ(searchesOf({{50000000, -3000000}, {50000000 + dx, -3000000 + dy}}), near);
      EXPECT_EQ(searchesOf({{-70000000, 9}, {-70000000 + dx, 9 + dy}}), near);
    }
  }
  // Many points at a few locations: after the first searches a box starts at
  // twice the mean radius found so far, so few boxes per search remain.
  std::vector<std::pair<int, int>> dups;
  for (int i = 0; i < 100; ++i) dups.emplace_back(1000 * (i % 4), 0);
  EXPECT_LE(searchesOf(dups), 8 * 100 * 3);
}

TEST(MstPackage, MstCostSumsTreeArcs) {
  const double xs[] = {0, 3, 3, 3.7};
  const double ys[] = {0, 0, 4, 4.2};
  EXPECT_EQ(mst_cost(4, xs, ys), 7.0);
  EXPECT_EQ(mst_cost(0, nullptr, nullptr), 0.0);
}

}  // namespace
