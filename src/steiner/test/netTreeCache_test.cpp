#include "steiner/netTreeCache.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "steiner/mst8.h"

namespace {

bool sameEdges(const std::vector<GeomTreeEdge>& a, const std::vector<GeomTreeEdge>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i].first == b[i].first) || !(a[i].second == b[i].second)) return false;
  return true;
}

// Nets whose points move now and then: every answer is the tree MST8 gives
// for the points asked, and only a net whose points changed is built again.
TEST(NetTreeCache, GivesTheTreeOfThePointsAskedAndBuildsOnlyForMovedNets) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> coord(0, 40), size(1, 12), pick(0, 19);
  std::vector<std::vector<Point>> nets(20);
  for (auto& pts : nets)
    for (int k = size(rng); k-- > 0;) pts.emplace_back(coord(rng) + 0.5, coord(rng));
  NetTreeCache cache;
  cache.reset(static_cast<unsigned>(nets.size()));
  for (unsigned n = 0; n < nets.size(); ++n)
    ASSERT_TRUE(sameEdges(cache.edges(n, nets[n]), MST8(nets[n]).getEdges()));
  EXPECT_EQ(cache.builds(), nets.size());
  for (int round = 0; round < 200; ++round) {
    const unsigned n = static_cast<unsigned>(pick(rng));
    const std::uint64_t before = cache.builds();
    const bool move = round % 3 == 0;
    if (move) nets[n][0] = Point(coord(rng), coord(rng) - 0.25);
    ASSERT_TRUE(sameEdges(cache.edges(n, nets[n]), MST8(nets[n]).getEdges())) << round;
    // A move onto the old location may find the stored tree still good.
    if (!move) {
      ASSERT_EQ(cache.builds(), before) << round;
    }
    ASSERT_LE(cache.builds(), before + 1) << round;
  }
  cache.reset(static_cast<unsigned>(nets.size()));
  EXPECT_EQ(cache.builds(), 0u);
  cache.edges(3, nets[3]);
  EXPECT_EQ(cache.builds(), 1u);
}

TEST(NetTreeCache, ANetOutsideTheStoreIsFatal) {
  NetTreeCache cache;
  cache.reset(2);
  EXPECT_DEATH(cache.edges(2, {Point(0, 0), Point(1, 1)}), "outside the tree store");
}

}  // namespace
