/*
 * Tests the Steiner tree package from its random generator up to complete runs. Small cases have
 * known lengths, while random sets are held between the half perimeter and the spanning tree
 * length and have their parent links walked. Other tests pin the generator's draws, provoke fatal
 * input errors in child processes and let memory run out under a limit. The package keeps global
 * arrays and generator state between calls, so tests that depend on either reset it first.
 */
#include "Trinex/trinex.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <fstream>
#include <new>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "Trinex/trinexInternal.h"
#include "ZovCommon/seed.h"
#include "ZovCommon/test/isolatedRun.h"
#include "steiner/test/pointSets.h"

namespace {

using trinex::point;
using idx = std::int64_t;

using steinertest::bruteMST;
using steinertest::hpwl;

// One stnr1 run with room for 4n points; the buffers are returned.
struct StnrRun {
  double length;
  idx n;
  std::vector<point> pts;
  std::vector<idx> parent;
};

StnrRun runStnr1(const std::vector<point>& in) {
  const idx u = static_cast<idx>(in.size());
  StnrRun r;
  r.pts.assign(static_cast<std::size_t>(4 * u), point{0, 0});
  // -7 is no valid index, so a parent entry the run failed to write is caught by the range check
  // in expectSoundTree().
  r.parent.assign(static_cast<std::size_t>(4 * u), -7);
  std::copy(in.begin(), in.end(), r.pts.begin());
  r.n = u;
  idx rounds, phases;
  trinex::stnr1_package_init(4 * u, 0);
  // The round, phase and Steiner limits are set very high, and a min_gain of 0 lets rounds go on
  // as long as the length falls at all.
  r.length = trinex::stnr1(r.n, 4 * u, r.pts.data(), r.parent.data(), rounds, 999999, phases,
                           999999, 999999, 999999, 0.0, 0);
  return r;
}

// The evaluator's use: small cases directly, otherwise the sorted distinct
// points in both orders.
double evaluatorLength(std::vector<point> pts) {
  if (pts.size() < 2) return 0;
  // Up to three terminals can be joined by a tree as long as half the perimeter of their bounding
  // box, so no run is needed.
  if (pts.size() <= 3) return hpwl(pts);
  std::sort(pts.begin(), pts.end(),
            [](const point& a, const point& b) { return trinex::compare_points(a, b) < 0; });
  pts.erase(
      std::unique(pts.begin(), pts.end(),
                  [](const point& a, const point& b) { return trinex::compare_points(a, b) == 0; }),
      pts.end());
  // Both orders follow from one seeding, so the second run continues the generator where the first
  // left it.
  trinex::init_rand(1);
  const double l1 = runStnr1(pts).length;
  std::reverse(pts.begin(), pts.end());
  const double l2 = runStnr1(pts).length;
  return std::min(l1, l2);
}

// Draws 4 to 50 points. Kinds 0, 4 and 6 put them on a horizontal, a vertical and a diagonal line,
// and odd kinds squeeze them into -8 .. 8 so that equal coordinates and distances become common.
std::vector<point> randomPointSet(std::mt19937& rng) {
  const int n = std::uniform_int_distribution<int>(4, 50)(rng);
  const int kind = std::uniform_int_distribution<int>(0, 7)(rng);
  const int span = (kind % 2) ? 8 : 1000;
  std::uniform_int_distribution<int> coord(-span, span);
  std::vector<point> pts;
  for (int i = 0; i < n; ++i) {
    const double t = coord(rng);
    if (kind == 0)
      pts.push_back({t, 3});
    else if (kind == 4)
      pts.push_back({-7, t});
    else if (kind == 6)
      pts.push_back({t, t + 5});
    else
      pts.push_back({t, static_cast<double>(coord(rng))});
  }
  // Up to three copies of existing points are added, within the total of 50.
  const int dups = std::uniform_int_distribution<int>(0, 3)(rng);
  for (int k = 0; k < dups && pts.size() < 50; ++k)
    pts.push_back(pts[std::uniform_int_distribution<std::size_t>(0, pts.size() - 1)(rng)]);
  return pts;
}

// The parent links form one tree over the n points, rooted at 0, whose
// length is the returned one; the terminals are unchanged.
void expectSoundTree(const StnrRun& r, const std::vector<point>& terms) {
  ASSERT_GE(r.n, static_cast<idx>(terms.size()));
  for (std::size_t i = 0; i < terms.size(); ++i) {
    EXPECT_EQ(r.pts[i].x, terms[i].x);
    EXPECT_EQ(r.pts[i].y, terms[i].y);
  }
  if (r.n < 2) return;
  EXPECT_EQ(r.parent[0], 0);
  for (idx i = 1; i < r.n; ++i) {
    idx p = i;
    for (idx steps = 0; p != 0; ++steps) {
      // A path to the root in a tree of n points has at most n - 1 links, so a longer walk must be
      // going round a cycle.
      ASSERT_LT(steps, r.n) << "cycle at " << i;
      p = r.parent[static_cast<std::size_t>(p)];
      ASSERT_GE(p, 0);
      ASSERT_LT(p, r.n);
    }
  }
  EXPECT_NEAR(trinex::tree_length(r.n, r.pts.data(), r.parent.data()), r.length, 1e-9);
}

TEST(Trinex, SmallCases) {
  struct Case {
    const char* name;
    std::vector<point> pts;
    double length;
  };
  const Case cases[] = {
      {"one point", {{3, 4}}, 0},
      {"two points", {{0, 0}, {2, 5}}, 7},
      {"three terminals", {{0, 0}, {2, 1}, {1, 2}}, 4},
      {"unit square", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 3},
      {"plus sign", {{0, 5}, {5, 0}, {10, 5}, {5, 10}}, 20},
  };
  // For the plus sign each pair of points is 10 or more apart, so a spanning tree costs 30; the
  // Steiner point (5, 5) brings it to four arms of 5, which is 20.
  for (const Case& c : cases) {
    const StnrRun r = runStnr1(c.pts);
    EXPECT_DOUBLE_EQ(r.length, c.length) << c.name;
    expectSoundTree(r, c.pts);
  }
}

TEST(Trinex, ThreeTerminalsGetTheSteinerPoint) {
  const StnrRun r = runStnr1({{0, 0}, {2, 1}, {1, 2}});
  ASSERT_EQ(r.n, 4);
  // The meeting point takes the middle x and the middle y of the terminals: 1 out of 0, 1, 2 in
  // both directions. The spanning tree of 5 shrinks to 2 + 1 + 1 = 4.
  EXPECT_EQ(r.pts[3].x, 1);
  EXPECT_EQ(r.pts[3].y, 1);
}

TEST(Trinex, SpanningTreeMatchesBruteForce) {
  std::mt19937 rng(11);
  for (int set = 0; set < 500; ++set) {
    std::vector<point> pts = randomPointSet(rng);
    std::vector<idx> parent(pts.size());
    trinex::mst2(static_cast<idx>(pts.size()), pts.data(), parent.data());
    // Coordinates are integers, so the sums are exact and tree shapes that differ through ties
    // still give equal lengths.
    ASSERT_DOUBLE_EQ(trinex::tree_length(static_cast<idx>(pts.size()), pts.data(), parent.data()),
                     bruteMST(pts))
        << "set " << set;
  }
}

// Duplicates are left out of the octant neighbours; the tree still spans
// every point.
TEST(Trinex, SpanningTreeReachesDuplicatePoints) {
  std::vector<point> pts = {{1, 1}, {1, 1}, {1, 1}};
  std::vector<idx> parent(3, -1);
  trinex::mst2(3, pts.data(), parent.data());
  // The parents started at -1, so these checks show that mst2() reached every copy.
  EXPECT_EQ(parent[0], 0);
  EXPECT_GE(parent[1], 0);
  EXPECT_GE(parent[2], 0);
  const StnrRun r = runStnr1(pts);
  EXPECT_EQ(r.length, 0);
}

// The acceptance property on random sets with duplicates and collinear
// points, the way the evaluator calls the package, and directly.
TEST(Trinex, AtLeastHalfPerimeterAndAtMostSpanningTree) {
  std::mt19937 rng(20240611);
  for (int set = 0; set < 1000; ++set) {
    const std::vector<point> pts = randomPointSet(rng);
    const double h = hpwl(pts);
    const double mst = bruteMST(pts);
    const double l = evaluatorLength(pts);
    ASSERT_LE(h, l + 1e-9) << "set " << set;
    ASSERT_LE(l, mst + 1e-9) << "set " << set;
    // This run keeps the duplicates and the original order, both of which evaluatorLength()
    // removes.
    const StnrRun raw = runStnr1(pts);
    ASSERT_LE(h, raw.length + 1e-9) << "set " << set;
    ASSERT_LE(raw.length, mst + 1e-9) << "set " << set;
    expectSoundTree(raw, pts);
  }
}

// Checks what reduced_mst2() promises about the Steiner points it keeps: none lies on a terminal,
// and each has at least three edges.
TEST(Trinex, SteinerPointsBranchAndAvoidTerminals) {
  std::mt19937 rng(8);
  for (int set = 0; set < 300; ++set) {
    std::vector<point> pts;
    const int n = std::uniform_int_distribution<int>(5, 80)(rng);
    std::uniform_int_distribution<int> c(0, 30);
    std::set<std::pair<double, double>> seen;
    // The grid of 31 by 31 has 961 places, so up to 80 distinct points are soon found.
    while (static_cast<int>(pts.size()) < n) {
      const point p{static_cast<double>(c(rng)), static_cast<double>(c(rng))};
      if (seen.insert({p.x, p.y}).second) pts.push_back(p);
    }
    const StnrRun r = runStnr1(pts);
    std::vector<int> degree(static_cast<std::size_t>(r.n), 0);
    for (idx i = 1; i < r.n; ++i) {
      ++degree[static_cast<std::size_t>(i)];
      ++degree[static_cast<std::size_t>(r.parent[static_cast<std::size_t>(i)])];
    }
    for (idx i = static_cast<idx>(pts.size()); i < r.n; ++i) {
      EXPECT_EQ(
          seen.count({r.pts[static_cast<std::size_t>(i)].x, r.pts[static_cast<std::size_t>(i)].y}),
          0u)
          << "set " << set;
      EXPECT_GE(degree[static_cast<std::size_t>(i)], 3) << "set " << set;
    }
  }
}

// The shuffles before sorting must not show in the result. Ties are settled by index or id, so a
// different seed, and a different number of draws already taken, has to give the same points and
// parents.
TEST(Trinex, ResultDoesNotDependOnTheGenerator) {
  std::mt19937 rng(4);
  for (int set = 0; set < 50; ++set) {
    std::vector<point> pts;
    for (int i = 0; i < 60; ++i)
      pts.push_back({static_cast<double>(rng() % 500), static_cast<double>(rng() % 500)});
    trinex::init_rand(1);
    const StnrRun a = runStnr1(pts);
    trinex::init_rand(987654321);
    for (int k = 0; k < set; ++k) trinex::next_rand();
    const StnrRun b = runStnr1(pts);
    ASSERT_EQ(a.length, b.length);
    ASSERT_EQ(a.n, b.n);
    for (idx i = 0; i < a.n; ++i) {
      ASSERT_EQ(a.pts[static_cast<std::size_t>(i)].x, b.pts[static_cast<std::size_t>(i)].x);
      ASSERT_EQ(a.parent[static_cast<std::size_t>(i)], b.parent[static_cast<std::size_t>(i)]);
    }
  }
}

TEST(Trinex, LargeSetIsFastAndShort) {
  std::mt19937 rng(2);
  std::vector<point> pts;
  std::set<std::pair<int, int>> seen;
  while (pts.size() < 3000) {
    const int x = static_cast<int>(rng() % 100000), y = static_cast<int>(rng() % 100000);
    if (seen.insert({x, y}).second) pts.push_back({static_cast<double>(x), static_cast<double>(y)});
  }
  const StnrRun r = runStnr1(pts);
  const double mst = bruteMST(pts);
  // At least 5% must be saved over the spanning tree; the lower bound catches a length too short
  // to be believed.
  EXPECT_LT(r.length, 0.95 * mst);
  EXPECT_GT(r.length, 0.8 * mst);
  expectSoundTree(r, pts);
}

TEST(Trinex, PackageCanBeReleasedAndPreparedAgain) {
  const std::vector<point> pts = {{0, 0}, {2, 1}, {1, 2}, {5, 5}, {6, 0}};
  const double first = runStnr1(pts).length;
  trinex::stnr1_package_done();
  // Exact equality is fair although the generator has moved on, because the result does not depend
  // on its state.
  EXPECT_EQ(runStnr1(pts).length, first);
  trinex::stnr1_package_done();
}

TEST(Trinex, GeneratorIsTheSubtractiveGenerator) {
  trinex::init_rand(1);
  std::vector<std::int64_t> a;
  // 200 draws pass through three refills of the table, at draws 55, 110 and 165, so the replay
  // covers them as well.
  for (int i = 0; i < 200; ++i) a.push_back(trinex::next_rand());
  trinex::init_rand(1);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(trinex::next_rand(), a[static_cast<std::size_t>(i)]);
  for (std::int64_t v : a) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 2147483647);
  }
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t u = trinex::unif_rand(7);
    ASSERT_GE(u, 0);
    ASSERT_LT(u, 7);
  }
}

// The first draws of the generator, worked out from its definition apart
// from this code: the seed masked to 31 bits, the 55-word lagged table, a
// fresh cycle after the 55th draw, the low values refused by the uniform
// draw, the half shuffle.
TEST(Trinex, GeneratorDrawsArePinned) {
  trinex::init_rand(1);
  const std::vector<std::int64_t> first = {275547501,  20608703,  63752066,  1189259106,
                                           1757208357, 548809734, 885249494, 884324079};
  for (std::int64_t v : first) ASSERT_EQ(trinex::next_rand(), v);
  // Eight draws are checked above and 45 are skipped here, which makes the next one the 54th.
  for (int i = 8; i < 53; ++i) trinex::next_rand();
  // Draws 54 to 60: the table runs out after the 55th.
  for (std::int64_t v :
       {2146306906, 1695648719, 1588405454, 1462277887, 985257626, 417762796, 1364966090})
    ASSERT_EQ(trinex::next_rand(), v);

  // The mask keeps the low 31 bits, so a negative seed is as usable as a positive one.
  trinex::init_rand(-314159);
  EXPECT_EQ(trinex::next_rand(), 119318998);
  trinex::init_rand(2026);
  EXPECT_EQ(trinex::next_rand(), 1368047223);

  trinex::init_rand(1);
  // The first raw draws 275547501 and 20608703 leave 5 and 3 when divided by 7.
  for (std::int64_t v : {5, 3, 0, 0, 2, 4, 3, 2, 0, 1}) ASSERT_EQ(trinex::unif_rand(7), v);
  // Below 2^30 + 1 about half of all draws are refused.
  trinex::init_rand(1);
  // Here t is 1073741822, so the raw draws 275547501, 20608703 and 63752066 are refused. The
  // fourth, 1189259106, passes and leaves 115517281, the first value expected.
  for (std::int64_t v : {115517281, 683466532, 915344533, 860358589, 85234290, 993982623})
    ASSERT_EQ(trinex::unif_rand(1073741825), v);

  trinex::init_rand(1);
  std::vector<idx> a(10);
  std::iota(a.begin(), a.end(), 0);
  trinex::shuffle(a.data(), 10);
  // The exact order also pins how many draws the shuffle takes and how it uses them.
  EXPECT_EQ(a, (std::vector<idx>{1, 3, 6, 2, 7, 5, 0, 4, 8, 9}));
  trinex::init_rand(5);
  std::vector<idx> b(7);
  std::iota(b.begin(), b.end(), 0);
  trinex::shuffle(b.data(), 7);
  EXPECT_EQ(b, (std::vector<idx>{5, 1, 3, 2, 4, 0, 6}));
}

class TrinexExitTest : public IsolatedDirTest {};

void runIntoPointLimit() {
  SeedHandler h(UINT_MAX);
  // Three terminals and one spare slot: the single Steiner point raises n to 4, which equals
  // max_n.
  std::vector<point> pts = {{0, 0}, {2, 1}, {1, 2}, {0, 0}};
  std::vector<idx> parent(4);
  idx n = 3, rounds, phases;
  trinex::init_rand(1);
  trinex::stnr1(n, 4, pts.data(), parent.data(), rounds, 999999, phases, 999999, 999999, 999999,
                0.0, 0);
}

// The first contraction fills a buffer with room for one more point: a
// fault of the caller, reported in the fatal form.
TEST_F(TrinexExitTest, PointLimitIsAFatalReport) {
  EXPECT_EXIT(runIntoPointLimit(), ::testing::KilledBySignal(SIGABRT),
              HasText("\nMAX_NUM_POINTS exceeded!  (Fatal error in "));
  const std::string log = readFile("seeds.out");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], '0');
}

TEST(TrinexInput, BadCountsAreRefused) {
  std::vector<point> pts = {{0, 0}, {1, 1}};
  std::vector<idx> parent(2);
  idx rounds, phases;
  auto run = [&](idx n, idx maxN, point* p, idx* par) {
    trinex::stnr1(n, maxN, p, par, rounds, 999999, phases, 999999, 999999, 999999, 0.0, 0);
  };
  const auto aborted = ::testing::KilledBySignal(SIGABRT);
  // The count is checked before any point is read, so claiming 3 points with a buffer of 2 does
  // not run past its end. Each run dies in a child process, leaving this one to go on.
  EXPECT_EXIT(run(3, 2, pts.data(), parent.data()), aborted, "outside 0 .. max_n  \\(Fatal");
  EXPECT_EXIT(run(-1, 2, pts.data(), parent.data()), aborted, "outside 0 .. max_n");
  EXPECT_EXIT(run(2, 2, nullptr, parent.data()), aborted, "null point");
  // The NaN sits in the second point, so the check has to look beyond the first.
  pts[1].x = NAN;
  EXPECT_EXIT(run(2, 2, pts.data(), parent.data()), aborted, "finite");
}

// Every array of the package is released and every capacity is 0.
void expectReleased() {
  EXPECT_EQ(trinex::max_n_triples, 0);
  EXPECT_TRUE(trinex::triple.empty());
  EXPECT_TRUE(trinex::edge.empty());
  EXPECT_TRUE(trinex::edge2.empty());
  EXPECT_TRUE(trinex::nodes.empty());
  EXPECT_TRUE(trinex::x_sorted.empty());
  EXPECT_TRUE(trinex::nn.empty());
  EXPECT_TRUE(trinex::degree.empty());
  EXPECT_TRUE(trinex::_heap.empty());
}

// Bytes of address space the process has mapped.
rlim_t mappedBytes() {
  // The first number in statm is the total mapped size in pages, hence the multiplication by the
  // page size.
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

class TrinexMemoryTest : public IsolatedDirTest {};

// Memory that runs out while the package grows reaches the caller as
// std::bad_alloc, with the package released, not half grown; it can be
// prepared and used again.
TEST_F(TrinexMemoryTest, RunningOutThrowsBadAllocAndReleasesThePackage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
#endif
  const std::vector<point> three = {{0, 0}, {2, 1}, {1, 2}};
  struct Case {
    const char* name;
    idx n;
    rlim_t room;  // address space left beyond what is mapped; 0: no limit
  };
  // Beyond any address space; and, under a limit, the point arrays fit but
  // the triples (352 bytes a point) do not.
  const Case cases[] = {{"first array", idx{1} << 44, 0},
                        {"later array", 500000, rlim_t{120} << 20}};
  // In the second case 500000 points at 352 bytes need 176000000 bytes for the triples, more than
  // the 120 MiB (125829120 bytes) of room.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZOV_RUN_ISOLATED({
      ASSERT_DOUBLE_EQ(runStnr1(three).length, 4);
      struct rlimit old {};
      getrlimit(RLIMIT_AS, &old);
      if (c.room > 0) {
        struct rlimit tight = old;
        // The limit covers what is already mapped, so the room is added to the present size. Just
        // the soft limit changes, which is why the old one can be restored afterwards.
        tight.rlim_cur = mappedBytes() + c.room;
        ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
      }
      EXPECT_THROW(trinex::stnr1_package_init(c.n, 0), std::bad_alloc);
      setrlimit(RLIMIT_AS, &old);
      expectReleased();
      EXPECT_DOUBLE_EQ(runStnr1(three).length, 4);
    });
  }
}

TEST(TrinexInput, UnsizedPackageGrowsForTheCall) {
  // Releasing first leaves every capacity at 0, so stnr1() has to size the package itself from its
  // max_n of 400.
  trinex::stnr1_package_done();
  std::vector<point> pts(400, point{0, 0});
  std::mt19937 rng(1);
  // 101 is prime, so the 100 values of i * 7 % 101 all differ and no two points coincide.
  for (int i = 0; i < 100; ++i)
    pts[static_cast<std::size_t>(i)] = {static_cast<double>(i * 7 % 101),
                                        static_cast<double>(i * 13 % 97)};
  std::vector<idx> parent(400);
  idx n = 100, rounds, phases;
  const double len = trinex::stnr1(n, 400, pts.data(), parent.data(), rounds, 999999, phases,
                                   999999, 999999, 999999, 0.0, 0);
  EXPECT_GT(len, 0);
  EXPECT_GE(rounds, 1);
  // Every round runs at least one phase.
  EXPECT_GE(phases, rounds);
}

}  // namespace
