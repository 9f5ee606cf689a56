/*
 * Checks BatchedI1Steiner trees on small hand-made point sets with known lengths, then on random
 * sets where no exact answer is at hand. There the Steiner length is held between two references
 * computed without it: the half perimeter from hpwl below, and the MST8 spanning tree above. The
 * random generators start from fixed seeds, so the set number printed with a failure names the
 * same points on the next run.
 */
#include "steiner/b1Steiner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "steiner/mst8.h"
#include "steiner/test/pointSets.h"

namespace {

using steinertest::bruteMST;
using steinertest::hpwl;

// The edge count includes edges to added Steiner points: the plus sign is four arms of 5 meeting
// at (5, 5), so length 20 with 4 edges instead of the 3 that join four points directly.
struct Case {
  const char* name;
  std::vector<Point> pts;
  double length;
  std::size_t edges;
};

TEST(BatchedI1Steiner, SmallCases) {
  const Case cases[] = {
      {"none", {}, 0, 0},
      {"one point", {{4, 4}}, 0, 0},
      {"two points", {{1, 2}, {4, -2}}, 7, 1},
      {"unit square", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 3, 3},
      {"three terminals", {{0, 0}, {2, 1}, {1, 2}}, 4, 3},
      {"plus sign", {{0, 5}, {5, 0}, {10, 5}, {5, 10}}, 20, 4},
  };
  for (const Case& c : cases) {
    BatchedI1Steiner st(c.pts);
    EXPECT_DOUBLE_EQ(st.getSteinerLength(), c.length) << c.name;
    EXPECT_EQ(st.getEdges().size(), c.edges) << c.name;
    EXPECT_DOUBLE_EQ(steinertest::edgeLength(st.getEdges()), c.length) << c.name;
  }
}

TEST(BatchedI1Steiner, ThreeTerminalsMeetAtTheHananPoint) {
  // The pairwise distances are 3, 3 and 2, so the spanning tree costs 3 + 2 = 5; meeting at (1, 1)
  // costs 2 + 1 + 1 = 4.
  BatchedI1Steiner st({{0, 0}, {2, 1}, {1, 2}});
  EXPECT_DOUBLE_EQ(st.getMSTLength(), 5);
  EXPECT_DOUBLE_EQ(st.getSteinerLength(), 4);
  ASSERT_EQ(st.getEdges().size(), 3u);
  for (const GeomTreeEdge& e : st.getEdges())
    EXPECT_TRUE(e.first == Point(1, 1) || e.second == Point(1, 1));
  ASSERT_EQ(st.getPoints().size(), 4u);
  EXPECT_EQ(st.getPoints()[3], Point(1, 1));
}

TEST(BatchedI1Steiner, NeighbourTiesGoToTheLowestIndex) {
  // Both earlier points lie in the same quadrant of point 2, at distance 2.
  for (const std::vector<Point>& pts :
       {std::vector<Point>{{1, -1}, {2, 0}, {0, 0}}, std::vector<Point>{{2, 0}, {1, -1}, {0, 0}}}) {
    // Both orders run, so the winner must come from the index and not from the coordinates.
    BatchedI1Steiner st(pts);
    std::vector<BatchedI1Steiner::Neighbour> nb;
    st.findNeighbour(2, nb);
    ASSERT_EQ(nb.size(), 5u);
    EXPECT_EQ(nb[0].index, 0);
    EXPECT_DOUBLE_EQ(nb[0].dist, 2);
    for (std::size_t k = 1; k < 5; ++k) EXPECT_EQ(nb[k].index, -1);
  }
}

// A Steiner point that ends with degree two is dropped again.
TEST(BatchedI1Steiner, PassThroughSteinerPointsAreRemoved) {
  std::mt19937 rng(3);
  for (int set = 0; set < 200; ++set) {
    const std::vector<Point> pts = steinertest::randomPointSet(rng);
    BatchedI1Steiner st(pts);
    const std::vector<Point> all = st.getPoints();
    std::vector<int> degree(all.size(), 0);
    const std::set<std::pair<double, double>> terminals = [&] {
      std::set<std::pair<double, double>> s;
      for (const Point& p : pts) s.insert({p.x, p.y});
      return s;
    }();
    // Added points are expected after the terminals, so the scan starts at pts.size().
    for (std::size_t i = pts.size(); i < all.size(); ++i) {
      EXPECT_EQ(terminals.count({all[i].x, all[i].y}), 0u) << "Steiner point on a terminal";
      int deg = 0;
      // Edges carry locations, not indices, so the degree is counted by comparing both ends with
      // the point.
      for (const GeomTreeEdge& e : st.getEdges()) deg += (e.first == all[i]) + (e.second == all[i]);
      EXPECT_GE(deg, 3) << "set " << set;
    }
  }
}

// The acceptance property on the shared random sets.
TEST(BatchedI1Steiner, BetweenHalfPerimeterAndSpanningTree) {
  std::mt19937 rng(20240611);
  for (int set = 0; set < 1000; ++set) {
    const std::vector<Point> pts = steinertest::randomPointSet(rng);
    const double mst = static_cast<double>(MST8(pts).getLength());
    BatchedI1Steiner st(pts);
    ASSERT_EQ(st.getMSTLength(), bruteMST(pts)) << "set " << set;
    ASSERT_LE(hpwl(pts), st.getSteinerLength()) << "set " << set;
    ASSERT_LE(st.getSteinerLength(), mst) << "set " << set;
    ASSERT_DOUBLE_EQ(steinertest::edgeLength(st.getEdges()), st.getSteinerLength())
        << "set " << set;
    // The evaluator's way: sorted distinct points.
    std::vector<Point> distinct = pts;
    // Equal points must be neighbours before std::unique can drop the repeats.
    std::sort(distinct.begin(), distinct.end(), [](const Point& a, const Point& b) {
      return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    BatchedI1Steiner sd(distinct);
    // Repeats change neither the half perimeter nor the spanning length, so the bounds taken from
    // pts still hold.
    ASSERT_LE(hpwl(pts), sd.getSteinerLength()) << "set " << set;
    ASSERT_LE(sd.getSteinerLength(), mst) << "set " << set;
  }
}

TEST(BatchedI1Steiner, PrintTreeListsEveryPoint) {
  BatchedI1Steiner st({{0, 0}, {3, 0}});
  testing::internal::CaptureStdout();
  st.printTree();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("Print Tree:\n", 0), 0u);
  EXPECT_NE(out.find(" -1 -1\n"), std::string::npos);  // the root
  EXPECT_NE(out.find(" 0 3\n"), std::string::npos);    // point 1 hangs under 0
}

}  // namespace
