/*
 * Feeds polygons, with and without holes, to triangulate and judges the result by the number of
 * triangles and their total area, since the same region can be cut in more than one way. Region
 * gathers contours in the layout the library takes, run triangulates and checks for writes past
 * the end, and the area functions give both sides of the comparison. The library keeps its seed
 * and its last result between calls, so tests set the seed they need and mostly put it back to 1
 * when done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "libqel/qel_exception.h"
#include "libqel/qel_triangulate.h"

namespace {

// A region as triangulate takes it: the vertex count of each contour, and all vertices in one
// array numbered from 1. The outer contour goes in first and anticlockwise, holes follow
// clockwise.
struct Region {
  std::vector<int> counts;
  std::vector<std::array<double, 2>> v{{0, 0}};  // element 0 unused
  void contour(const std::vector<std::array<double, 2>>& pts) {
    counts.push_back(static_cast<int>(pts.size()));
    v.insert(v.end(), pts.begin(), pts.end());
  }
  int n() const { return static_cast<int>(v.size()) - 1; }
  // A simple polygon gives n - 2 triangles and each hole adds 2 more. A square with a square hole
  // has n = 8 and two contours: 8 - 2 + 2 = 8.
  int expected() const { return n() - 2 + 2 * (static_cast<int>(counts.size()) - 1); }
};

// Triangles of the region (throws as triangulate does); the output array is
// one larger than needed, its last entry a guard that must stay untouched.
std::vector<std::array<int, 3>> run(Region& r) {
  std::vector<std::array<int, 3>> out(r.expected() + 1, {-7, -7, -7});
  try {
    EXPECT_EQ(triangulate(static_cast<int>(r.counts.size()), r.counts.data(),
                          reinterpret_cast<double(*)[2]>(r.v.data()),
                          reinterpret_cast<int(*)[3]>(out.data())),
              0);
  } catch (qelException* e) {
    // The failure is recorded without ending the test. The empty result then fails the caller's
    // checks on size or area.
    ADD_FAILURE() << e->what();
    delete e;
    return {};
  }
  EXPECT_EQ(out.back(), (std::array<int, 3>{-7, -7, -7}));
  // The count belongs to the latest triangulate call, so it is read before another one is made.
  // The resize also cuts off the guard.
  out.resize(triangulate_num_triangles());
  return out;
}

// Signed area by the shoelace formula, positive for anticlockwise vertices. For (0,0), (4,0),
// (0,3) the only nonzero term is 4 * 3 = 12, which gives 6. The modulo joins the last vertex to
// the first.
double polyArea(const std::vector<std::array<double, 2>>& v, int from, int count) {
  double a = 0;
  for (int i = 0; i < count; ++i) {
    const auto& p = v[from + i];
    const auto& q = v[from + (i + 1) % count];
    a += p[0] * q[1] - q[0] * p[1];
  }
  return a / 2;
}

double regionArea(const Region& r) {
  double a = 0;
  // Starts at 1 to skip the unused element; each contour begins where the one before it ends.
  int from = 1;
  for (int c : r.counts) {
    a += polyArea(r.v, from, c);  // holes run clockwise: negative
    from += c;
  }
  return a;
}

// Sums absolute areas, so the direction in which a triangle lists its vertices does not matter.
// Overlapping triangles cannot cancel out and would raise the sum above the region's area.
double trianglesArea(const Region& r, const std::vector<std::array<int, 3>>& tris) {
  double a = 0;
  for (const auto& t : tris) {
    const auto &p = r.v[t[0]], &q = r.v[t[1]], &s = r.v[t[2]];
    a += std::fabs((q[0] - p[0]) * (s[1] - p[1]) - (q[1] - p[1]) * (s[0] - p[0])) / 2;
  }
  return a;
}

// A polygon star-shaped around (cx, cy), anticlockwise, with angles spread
// evenly (each step at most 1.5 / n of a turn, so it is simple): with n >= 12
// every edge stays over 40 units from the centre when the radii lie in
// 50..100, so small holes near the centre fit.
std::vector<std::array<double, 2>> star(std::mt19937& rng, int n, double cx, double cy, double rmin,
                                        double rmax) {
  std::uniform_real_distribution<double> jitter(0, 0.5), rad(rmin, rmax);
  std::vector<std::array<double, 2>> pts;
  for (int i = 0; i < n; ++i) {
    // The jitter stays below 0.5, less than the step of 1 between indices, so the angles keep
    // rising. With n = 4 and i = 1 the angle falls between 90 and 135 degrees.
    const double a = 2 * M_PI * (i + jitter(rng)) / n;
    const double r = rad(rng);
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

// For regions that must be refused: gives the error text, or a fixed text if the call succeeds. A
// two-vertex region expects 0 triangles, so the maximum and the extra 10 entries keep the output
// array from being empty.
std::string thrown(Region& r) {
  std::vector<std::array<int, 3>> out(std::max(r.expected(), 1) + 10);
  try {
    triangulate(static_cast<int>(r.counts.size()), r.counts.data(),
                reinterpret_cast<double(*)[2]>(r.v.data()),
                reinterpret_cast<int(*)[3]>(out.data()));
  } catch (qelException* e) {
    std::string s = e->what();
    delete e;
    return s;
  }
  return "(nothing thrown)";
}

}  // namespace

TEST(Triangulate, SmallRegions) {
  Region tri;
  tri.contour({{{0, 0}, {4, 0}, {0, 3}}});
  auto t = run(tri);
  ASSERT_EQ(t.size(), 1u);
  // Compared as a set, because the triangle may start at any of its vertices.
  EXPECT_EQ(std::set<int>(t[0].begin(), t[0].end()), (std::set<int>{1, 2, 3}));

  Region quad;
  quad.contour({{{0, 0}, {5, 1}, {6, 6}, {-1, 4}}});
  t = run(quad);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(trianglesArea(quad, t), regionArea(quad), 1e-9);

  Region holed;
  holed.contour({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
  holed.contour({{{3, 3}, {3, 7}, {7, 7}, {7, 3}}});  // clockwise
  t = run(holed);
  ASSERT_EQ(t.size(), 8u);
  // The outer square of 100 less the hole of 16.
  EXPECT_NEAR(trianglesArea(holed, t), 84.0, 1e-9);
  for (const auto& tr3 : t)
    for (int k : tr3) EXPECT_TRUE(k >= 1 && k <= 8);

  // The query takes no polygon: it answers for the region triangulated last, so these checks must
  // follow run(holed) directly. The second point lies in the hole and counts as outside.
  double inside[2] = {1, 1}, hole[2] = {5, 5}, outside[2] = {11, 5};
  EXPECT_EQ(is_point_inside_polygon(inside), 1);
  EXPECT_EQ(is_point_inside_polygon(hole), 0);
  EXPECT_EQ(is_point_inside_polygon(outside), 0);
}

TEST(Triangulate, SameSeedSameTriangles) {
  std::mt19937 rng(3);
  Region r;
  r.contour(star(rng, 60, 0, 0, 5, 10));
  triangulate_set_seed(42);
  const auto a = run(r);
  triangulate_set_seed(42);
  const auto b = run(r);
  EXPECT_EQ(a, b);
  // Another seed may cut the region differently, but the number of triangles depends on the
  // vertices and contours alone.
  triangulate_set_seed(7);
  const auto c = run(r);
  EXPECT_EQ(c.size(), a.size());
  triangulate_set_seed(1);
}

TEST(Triangulate, NearlyEqualHeightsAreOrderedByX) {
  Region r;
  // The two lower vertices differ in height by 1e-8 and the two upper ones by 2e-8, so both pairs
  // are close to horizontal edges.
  r.contour({{{0, 0}, {10, 0.00000001}, {10, 10}, {0, 10.00000002}}});
  const auto t = run(r);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(trianglesArea(r, t), regionArea(r), 1e-6);
}

// Random star-shaped polygons, some with holes: the triangles cover exactly
// the region's area, and each uses three distinct vertices.
TEST(Triangulate, AreasSumOnRandomRegions) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 300; ++trial) {
    Region r;
    const int n = 3 + static_cast<int>(rng() % 200);
    // Every third trial has a hole, and every sixth has two. Trial 0 gets two, trial 3 gets one.
    if (trial % 3 != 0) {
      r.contour(star(rng, n, 0, 0, 50, 100));
    } else {
      // At least 12 vertices, the number from which the star leaves room for the holes near its
      // centre.
      r.contour(star(rng, std::max(n, 12), 0, 0, 50, 100));
      // Holes well inside the inner radius, clockwise.
      auto h = star(rng, 3 + static_cast<int>(rng() % 20), -15, 0, 5, 10);
      std::reverse(h.begin(), h.end());
      r.contour(h);
      if (trial % 2 == 0) {
        // Holes centred at -15 and 15 with radii up to 10 span -25 to -5 and 5 to 25 in x, so they
        // cannot touch each other.
        auto h2 = star(rng, 3 + static_cast<int>(rng() % 20), 15, 0, 5, 10);
        std::reverse(h2.begin(), h2.end());
        r.contour(h2);
      }
    }
    // Seeding with the trial number lets a failing trial be repeated from the number it prints.
    triangulate_set_seed(trial);
    const auto t = run(r);
    ASSERT_EQ(static_cast<int>(t.size()), r.expected()) << trial;
    ASSERT_NEAR(trianglesArea(r, t), regionArea(r), 1e-6 * regionArea(r)) << trial;
    for (const auto& tr3 : t) {
      ASSERT_TRUE(tr3[0] != tr3[1] && tr3[1] != tr3[2] && tr3[0] != tr3[2]) << trial;
      for (int k : tr3) ASSERT_TRUE(k >= 1 && k <= r.n()) << trial;
    }
  }
  triangulate_set_seed(1);
}

// Orthogonal polygons: many equal heights and vertical edges.
TEST(Triangulate, AreasSumOnStaircases) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 200; ++trial) {
    const int bars = 2 + static_cast<int>(rng() % 30);
    std::vector<std::array<double, 2>> pts{{0, 0}, {bars * 10.0, 0}};
    // The outline runs back from right to left, adding the top right and top left corner of each
    // bar, so the whole contour is anticlockwise.
    for (int b = bars - 1; b >= 0; --b) {
      const double h = 10 + static_cast<double>(rng() % 5) * 10;
      pts.push_back({(b + 1) * 10.0, h});
      pts.push_back({b * 10.0, h});
    }
    // Drop collinear duplicates where neighbouring bars have equal heights.
    std::vector<std::array<double, 2>> clean;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      // Bars of equal height share a corner exactly. With bars 1 and 0 both 20 high, (10,20) is
      // pushed twice and kept once, which still leaves a vertex in the middle of a straight edge.
      if (!clean.empty() && clean.back() == pts[i]) continue;
      clean.push_back(pts[i]);
    }
    Region r;
    r.contour(clean);
    triangulate_set_seed(trial);
    const auto t = run(r);
    ASSERT_NEAR(trianglesArea(r, t), regionArea(r), 1e-9) << trial;
  }
  triangulate_set_seed(1);
}

TEST(Triangulate, TableLimits) {
  // The largest region the tables hold.
  std::vector<std::array<double, 2>> big;
  // Points on a circle make a convex polygon without repeated vertices, so the vertex count is the
  // only thing being stretched.
  for (int i = 0; i < QEL_TRI_MAXVERTICES; ++i) {
    const double a = 2 * M_PI * i / QEL_TRI_MAXVERTICES;
    big.push_back({1000 * std::cos(a), 1000 * std::sin(a)});
  }
  Region r;
  r.contour(big);
  const auto t = run(r);
  EXPECT_EQ(static_cast<int>(t.size()), QEL_TRI_MAXVERTICES - 2);
  EXPECT_NEAR(trianglesArea(r, t), regionArea(r), 1e-6 * regionArea(r));

  // The extra point lies between the last vertex, at a height of about -0.77, and the first, at 0.
  // The outline stays simple and only its size is at fault.
  big.push_back({1000, -0.01});
  Region over;
  over.contour(big);
  EXPECT_EQ(thrown(over), "triangulate: more than 8191 vertices [file qel_triangulate line 408]\n");

  // The next three regions have too few vertices, a coordinate that is not a number, and the same
  // vertex twice in a row. Just the fact of an error is checked, not its text.
  Region two;
  two.contour({{{0, 0}, {1, 1}}});
  EXPECT_NE(thrown(two), "(nothing thrown)");
  Region nan;
  nan.contour({{{0, 0}, {1, 0}, {NAN, 1}}});
  EXPECT_NE(thrown(nan), "(nothing thrown)");
  Region dup;
  dup.contour({{{0, 0}, {1, 0}, {1, 0}, {0, 1}}});
  EXPECT_NE(thrown(dup), "(nothing thrown)");

  // A failed call leaves nothing behind for the next.
  Region tri;
  tri.contour({{{0, 0}, {4, 0}, {0, 3}}});
  EXPECT_EQ(run(tri).size(), 1u);
}

TEST(Triangulate, OrderingHelpers) {
  // The expected values agree with repeated base-2 logarithms: 8 goes to 3, then to about 1.58,
  // then below 1, giving 2; and 16 divided by its logarithm 4 gives 4.
  EXPECT_EQ(math_logstar_n(0), -1);
  EXPECT_EQ(math_logstar_n(1), 0);
  EXPECT_EQ(math_logstar_n(8), 2);
  EXPECT_EQ(math_N(16, 0), 1);
  EXPECT_EQ(math_N(16, 1), 4);
  // The order is a permutation of 1..n.
  triangulate_set_seed(9);
  // Must come before choose_segment, which hands out the generated order one entry per call. A
  // hundred distinct integers with smallest 1 and largest 100 can only be 1 to 100.
  generate_random_ordering(100);
  std::set<int> seen;
  for (int i = 0; i < 100; ++i) seen.insert(choose_segment());
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_EQ(*seen.begin(), 1);
  EXPECT_EQ(*seen.rbegin(), 100);
  triangulate_set_seed(1);
}
