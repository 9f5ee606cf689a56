/*
 * Runs random and hand-made rectangles through the xytree functions and compares the answers with
 * a linear scan over a plain vector. The vector must mirror each registration and removal made on
 * the tree, with corners put in order, because brute expects ordered rectangles. Other tests pin
 * down closed box edges, the early stop of a callback, printed text, shrinking boxes and the exit
 * status of a fatal limit.
 */
#include "steiner/xytree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "ZovCommon/seed.h"
#include "ZovCommon/test/isolatedRun.h"
#include "steiner/mstPackage.h"

namespace {

// The data value serves as an identity here: it tells apart items with equal corners, and the
// searches are compared by it alone.
struct Rect {
  int x1, y1, x2, y2;
  long data;
};

bool overlaps(const Rect& r, int x1, int y1, int x2, int y2) {
  return r.x1 <= x2 && x1 <= r.x2 && r.y1 <= y2 && y1 <= r.y2;
}

// Drains the search completely. A multiset is used so that an item returned twice fails the
// comparison as surely as a missing one.
std::multiset<long> searchAll(xy_base* t, int x1, int y1, int x2, int y2) {
  std::multiset<long> got;
  DB_set_xytree_search_box_32(t, x1, y1, x2, y2);
  area_list_item* it;
  while (DB_get_next_xyitem_32(&it)) got.insert(it->data);
  return got;
}

// The search box may come with its corners in any order, as the tree accepts it, so it is put in
// order before the scan.
std::multiset<long> brute(const std::vector<Rect>& rs, int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  std::multiset<long> want;
  for (const Rect& r : rs)
    if (overlaps(r, x1, y1, x2, y2)) want.insert(r.data);
  return want;
}

// area_apply_32 passes its callback nothing but the data, so the results have to go through a
// variable outside; clear it before each call.
std::vector<long> applied;
void collectData(long d) { applied.push_back(d); }

// Random rectangles (many degenerate points, some long strips), searched
// with random boxes before and after rebalancing and after removals.
TEST(XYTree, AnswersLikeBruteForce) {
  std::mt19937 rng(99);
  for (int round = 0; round < 30; ++round) {
    const int n = std::uniform_int_distribution<int>(0, 600)(rng);
    // The small span packs up to 600 items into 41 coordinates per axis, so many straddle a split;
    // the large one spreads them out.
    const int span = (round % 3 == 0) ? 20 : 100000;
    std::uniform_int_distribution<int> c(-span, span);
    std::vector<Rect> rs;
    xy_base* t = make_xytree_32(c(rng));
    for (int i = 0; i < n; ++i) {
      Rect r{c(rng), c(rng), c(rng), c(rng), i};
      if (i % 2) {
        r.x2 = r.x1;
        r.y2 = r.y1;
      }
      // The tree gets the corners as drawn, to exercise its own ordering; the copy for brute is
      // ordered afterwards.
      register_area_32(t, r.x1, r.y1, r.x2, r.y2, r.data);
      if (r.x1 > r.x2) std::swap(r.x1, r.x2);
      if (r.y1 > r.y2) std::swap(r.y1, r.y2);
      rs.push_back(r);
    }
    auto check = [&](const char* stage) {
      for (int q = 0; q < 40; ++q) {
        const int x1 = c(rng), y1 = c(rng), x2 = c(rng), y2 = c(rng);
        ASSERT_EQ(searchAll(t, x1, y1, x2, y2), brute(rs, x1, y1, x2, y2))
            << stage << " round " << round << " query " << q;
        applied.clear();
        area_apply_32(t, x1, y1, x2, y2, collectData);
        ASSERT_EQ(std::multiset<long>(applied.begin(), applied.end()), brute(rs, x1, y1, x2, y2));
      }
    };
    check("registered");
    rebalance_xytree_32(t);
    check("rebalanced");
    // Remove a third of the items, then add a few more.
    std::shuffle(rs.begin(), rs.end(), rng);
    const std::size_t keep = rs.size() - rs.size() / 3;
    for (std::size_t i = keep; i < rs.size(); ++i) {
      const Rect& r = rs[i];
      ASSERT_EQ(unregister_area_check_32(t, r.x2, r.y2, r.x1, r.y1, r.data), 1);
      ASSERT_EQ(unregister_area_32(t, r.x1, r.y1, r.x2, r.y2, r.data), 1);
      ASSERT_EQ(unregister_area_check_32(t, r.x1, r.y1, r.x2, r.y2, r.data), 0);
    }
    rs.resize(keep);
    for (int i = 0; i < 20; ++i) {
      // Numbers from 100000 up cannot meet those of the first items, which stay below 600.
      Rect r{c(rng), c(rng), c(rng), c(rng), 100000 + i};
      register_area_32(t, r.x1, r.y1, r.x2, r.y2, r.data);
      if (r.x1 > r.x2) std::swap(r.x1, r.x2);
      if (r.y1 > r.y2) std::swap(r.y1, r.y2);
      rs.push_back(r);
    }
    check("after removal");
    testing::internal::CaptureStdout();
    check_tree_free_list_32(t);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    free_xytree_32(t);
  }
}

// Thousands of items at one coordinate straddle every split and deep
// unbalanced trees come from clustered items: searches must not drop any.
TEST(XYTree, DeepAndDegenerateTreesLoseNothing) {
  std::vector<Rect> rs;
  xy_base* t = make_xytree_32(0);
  long id = 0;
  // Each level doubles x, so a split halfway across the extent cuts off just the top few groups
  // and leaves the rest on one side, which makes the tree deep.
  for (int level = 0; level < 28; ++level) {
    const int base = 1 << level;
    for (int k = 0; k < 40; ++k) rs.push_back({base + k % 3, k, base + k % 3, k, id++});
  }
  // No split can part identical points, so these end up together in one list.
  for (int k = 0; k < 3000; ++k) rs.push_back({7, 7, 7, 7, id++});
  for (const Rect& r : rs) register_area_32(t, r.x1, r.y1, r.x2, r.y2, r.data);
  rebalance_xytree_32(t);
  EXPECT_EQ(searchAll(t, INT_MIN, INT_MIN, INT_MAX, INT_MAX).size(), rs.size());
  EXPECT_EQ(searchAll(t, 7, 7, 7, 7), brute(rs, 7, 7, 7, 7));
  EXPECT_EQ(searchAll(t, 1 << 20, 0, 1 << 27, 39), brute(rs, 1 << 20, 0, 1 << 27, 39));
  free_xytree_32(t);
}

TEST(XYTree, BoxTouchingAnItemAtItsBoundaryFindsIt) {
  xy_base* t = make_xytree_32(0);
  register_area_32(t, 0, 0, 10, 10, 1);
  register_area_32(t, 20, 20, 20, 20, 2);
  EXPECT_EQ(searchAll(t, 10, 10, 15, 15), std::multiset<long>({1}));
  EXPECT_EQ(searchAll(t, -5, 10, 0, 12), std::multiset<long>({1}));
  EXPECT_EQ(searchAll(t, 20, 20, 30, 30), std::multiset<long>({2}));
  EXPECT_EQ(searchAll(t, 11, 11, 19, 19), std::multiset<long>());
  free_xytree_32(t);
}

TEST(XYTree, XyApplyStopsAtFirstAccept) {
  xy_base* t = make_xytree_32(0);
  for (long i = 0; i < 10; ++i)
    register_area_32(t, static_cast<int>(i), 0, static_cast<int>(i), 0, i);
  int calls = 0;
  // A nonzero result, here for item 4, ends the walk. The order of visits is not part of the test,
  // hence a bound on calls and not an exact count.
  auto fn = [](area_list_item* it, void* user) -> int {
    ++*static_cast<int*>(user);
    return it->data == 4;
  };
  EXPECT_EQ(xy_apply_32(t, 0, 0, 9, 0, fn, &calls), 1);
  EXPECT_LE(calls, 10);
  calls = 0;
  EXPECT_EQ(xy_apply_32(t, 5, 0, 9, 0, fn, &calls), 0);
  EXPECT_EQ(calls, 5);
  free_xytree_32(t);
}

TEST(XYTree, UnregisterOfMissingItemReportsIt) {
  xy_base* t = make_xytree_32(0);
  register_area_32(t, 1, 2, 3, 4, 5);
  testing::internal::CaptureStdout();
  EXPECT_EQ(unregister_area_32(t, 1, 2, 3, 4, 6), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unregister_area - 1 2 3 4 6\n");
  EXPECT_EQ(unregister_area_32(t, 1, 2, 3, 4, 5), 1);
  free_xytree_32(t);
}

TEST(XYTree, PrintShowsNodesBranchesAndItems) {
  xy_base* t = make_xytree_32(5);
  // At split 5 the x range 1..2 lies below, branch 0, while 4..6 crosses it, branch 1; the node
  // box is the union of both.
  register_area_32(t, 1, 1, 2, 2, 7);
  register_area_32(t, 4, 0, 6, 3, 8);
  testing::internal::CaptureStdout();
  print_xytree_32(t, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "  split in X at 5  bbox=(1 0) (6 3)\n"
            "   branch 0 is a list\n"
            "   (1 1) (2 2) 7\n"
            "   branch 1 is a list\n"
            "   (4 0) (6 3) 8\n"
            "   branch 2 is a list\n");
  free_xytree_32(t);
}

TEST(XYTree, BoundingBoxesShrinkAfterRemoval) {
  xy_base* t = make_xytree_32(0);
  register_area_32(t, 1, 1, 1, 1, 1);
  register_area_32(t, 50, 60, 50, 60, 2);
  EXPECT_EQ(t->root->bx2, 50);
  EXPECT_EQ(unregister_area_32(t, 50, 60, 50, 60, 2), 1);
  EXPECT_EQ(t->root->bx1, 1);
  EXPECT_EQ(t->root->bx2, 1);
  EXPECT_EQ(t->root->by2, 1);
  free_xytree_32(t);
}

class PackageExitTest : public IsolatedDirTest {};

// Internal limits end the process with their own status, but like every
// fatal report they leave the seed log marked complete.
TEST_F(PackageExitTest, ExitClosesTheSeedLog) {
  // The block runs in a child process, which ends; the parent then reads the log the child wrote.
  EXPECT_EXIT(
      {
        SeedHandler h(UINT_MAX);
        mst_package_exit("Stack too big in unregister_area", 2);
      },
      ::testing::ExitedWithCode(2), AnyText());
  const std::string log = readFile("seeds.out");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], '0');
}

}  // namespace
