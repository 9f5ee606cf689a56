#include <gtest/gtest.h>

#include <QPolygon>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "libqel/qel_exception.h"
#include "libqel/qel_polysplit.h"

namespace {

QPolygon poly(std::initializer_list<QPoint> pts) {
  QPolygon p;
  for (const QPoint& q : pts) p << q;
  return p;
}

// Twice the signed area.
long long area2(const QPolygon& p) {
  long long a = 0;
  for (int i = 0; i < p.size(); ++i) {
    const QPoint u = p[i], v = p[(i + 1) % p.size()];
    a += static_cast<long long>(u.x()) * v.y() - static_cast<long long>(v.x()) * u.y();
  }
  return a;
}

std::string text(const std::vector<QPolygon>& ps) {
  std::string s;
  for (const QPolygon& p : ps) {
    s += "[";
    for (const QPoint& q : p) s += "(" + std::to_string(q.x()) + "," + std::to_string(q.y()) + ")";
    s += "]";
  }
  return s;
}

}  // namespace

TEST(PolySplitter, SquareByVerticalLine) {
  PolySplitter s;
  const QPolygon sq = poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const auto pieces = s.Split(sq, QLine(5, -5, 5, 15));
  EXPECT_EQ(text(pieces), "[(0,0)(5,0)(5,10)(0,10)][(5,0)(10,0)(10,10)(5,10)]");
  // Reuse of the splitter starts afresh.
  EXPECT_EQ(s.Split(sq, QLine(5, -5, 5, 15)).size(), 2u);
}

TEST(PolySplitter, UShapeThroughBothArms) {
  PolySplitter s;
  // Arms from x 0..3 and 7..10, joined below y 3.
  const QPolygon u = poly({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}});
  const auto pieces = s.Split(u, QLine(-5, 6, 15, 6));
  ASSERT_EQ(pieces.size(), 3u) << text(pieces);
  long long sum = 0;
  for (const QPolygon& p : pieces) sum += std::llabs(area2(p));
  EXPECT_EQ(sum, std::llabs(area2(u)));
  // Each piece lies wholly on one side of the line.
  for (const QPolygon& p : pieces) {
    bool above = false, below = false;
    for (const QPoint& q : p) {
      above |= q.y() > 6;
      below |= q.y() < 6;
    }
    EXPECT_FALSE(above && below) << text(pieces);
  }
  EXPECT_EQ(pieces[0][0], QPoint(0, 0));
}

TEST(PolySplitter, LineMissingThePolygon) {
  PolySplitter s;
  const QPolygon sq = poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const auto pieces = s.Split(sq, QLine(20, 0, 20, 10));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0], sq);
}

TEST(PolySplitter, VertexOnLineAndTruncatedCrossing) {
  PolySplitter s;
  // A diamond cut through two vertices: no new vertex.
  const QPolygon d = poly({{5, 0}, {10, 5}, {5, 10}, {0, 5}});
  auto pieces = s.Split(d, QLine(5, -5, 5, 15));
  ASSERT_EQ(pieces.size(), 2u) << text(pieces);
  EXPECT_EQ(pieces[0].size() + pieces[1].size(), 6);
  // A crossing at x = 10/3 is truncated to 3.
  const QPolygon t = poly({{0, 0}, {10, 0}, {0, 10}});
  pieces = s.Split(t, QLine(-5, 20 - 10, 20, 20 - 10 - 25));
  for (const QPolygon& p : pieces)
    for (const QPoint& q : p) EXPECT_TRUE(q.x() >= 0 && q.y() >= 0) << text(pieces);
}

TEST(PolySplitter, BreakAndDivide) {
  PolySplitter s;
  const QPolygon wide = poly({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
  // Index 0: the median x of the sorted x values 0 0 20 20 is 20 -> no split;
  // a wider set of vertices gives an inner median.
  const QPolygon six = poly({{0, 0}, {8, 0}, {20, 0}, {20, 10}, {8, 10}, {0, 10}});
  auto pieces = s.Break(six, 0);
  ASSERT_EQ(pieces.size(), 2u) << text(pieces);
  EXPECT_EQ(pieces[0][1].x(), 8);
  // Index k cuts at the largest x below the k-th.
  pieces = s.Break(six, 4);
  ASSERT_EQ(pieces.size(), 2u) << text(pieces);
  EXPECT_EQ(std::llabs(area2(pieces[0])), 2 * 8 * 10);
  auto thrown = [&](int k) {
    try {
      s.Break(six, k);
    } catch (qelException* e) {
      delete e;
      return true;
    }
    return false;
  };
  EXPECT_TRUE(thrown(1));  // no x below the smallest
  EXPECT_TRUE(thrown(6));
  EXPECT_TRUE(thrown(-1));

  pieces = s.Divide(wide, 4);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0], wide);

  // A comb with many teeth is divided into several pieces; the last piece of
  // each break has at most the limit, and the area is kept.
  QPolygon comb;
  comb << QPoint(0, 0) << QPoint(100, 0);
  for (int x = 100; x > 0; x -= 20)
    comb << QPoint(x, 30) << QPoint(x - 10, 30) << QPoint(x - 10, 10) << QPoint(x - 20, 10);
  pieces = s.Divide(comb, 6);
  EXPECT_GT(pieces.size(), 2u) << text(pieces);
  EXPECT_LE(pieces.back().size(), 6) << text(pieces);
  long long sum = 0;
  for (const QPolygon& p : pieces) sum += std::llabs(area2(p));
  EXPECT_EQ(sum, std::llabs(area2(comb))) << text(pieces);
}

// Random orthogonal staircase polygons cut by random vertical lines: the
// pieces keep the area and none crosses the line.
TEST(PolySplitter, RandomCutsKeepTheArea) {
  std::mt19937 rng(17);
  PolySplitter s;
  for (int trial = 0; trial < 300; ++trial) {
    // A histogram polygon: bars of random heights over the x axis.
    const int bars = 2 + rng() % 8;
    QPolygon p;
    p << QPoint(0, 0) << QPoint(bars * 10, 0);
    for (int b = bars - 1; b >= 0; --b) {
      const int h = 10 + static_cast<int>(rng() % 50);
      p << QPoint((b + 1) * 10, h) << QPoint(b * 10, h);
    }
    const bool vertical = trial % 2 == 1;
    if (trial % 4 >= 2) std::reverse(p.begin(), p.end());
    const int c =
        vertical ? 1 + static_cast<int>(rng() % (bars * 10 - 1)) : 1 + static_cast<int>(rng() % 60);
    const QLine cut = vertical ? QLine(c, -5, c, 70) : QLine(-5, c, bars * 10 + 5, c);
    const auto pieces = s.Split(p, cut);
    long long sum = 0;
    for (const QPolygon& q : pieces) {
      sum += std::llabs(area2(q));
      bool above = false, below = false;
      for (const QPoint& v : q) {
        const int at = vertical ? v.x() : v.y();
        above |= at > c;
        below |= at < c;
      }
      ASSERT_FALSE(above && below) << trial << " " << text(pieces);
    }
    ASSERT_EQ(sum, std::llabs(area2(p))) << trial << " " << text(pieces);
  }
}

// Division of random histogram polygons ends and keeps the area.
TEST(PolySplitter, RandomDivisionsKeepTheArea) {
  std::mt19937 rng(23);
  PolySplitter s;
  for (int trial = 0; trial < 200; ++trial) {
    const int bars = 2 + static_cast<int>(rng() % 12);
    QPolygon p;
    p << QPoint(0, 0) << QPoint(bars * 10, 0);
    for (int b = bars - 1; b >= 0; --b) {
      const int h = 10 + static_cast<int>(rng() % 50);
      p << QPoint((b + 1) * 10, h) << QPoint(b * 10, h);
    }
    if (trial % 2 == 1) std::reverse(p.begin(), p.end());
    const int limit = 4 + static_cast<int>(rng() % 6);
    const auto pieces = s.Divide(p, limit);
    long long sum = 0;
    for (const QPolygon& q : pieces) sum += std::llabs(area2(q));
    ASSERT_EQ(sum, std::llabs(area2(p))) << trial << " " << text(pieces);
  }
}
