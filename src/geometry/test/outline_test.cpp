/*
 * Checks three questions about an outline: whether it holds a box completely, whether it shares
 * area with a box, and whether it is no more than its own bounding box. Table rows pick one of
 * three fixed shapes and are run a second time with the corners reversed, since the direction of
 * the outline must not matter. Some boxes occur in both tables with different answers, which shows
 * how holding and meeting differ.
 */
#include "geometry/outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// An L: the square 0..10 without its upper right quarter.
const std::vector<Point> kL = {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};
// A U: the square 0..9 without the slot x 3..6 above y 3.
const std::vector<Point> kU = {{0, 0}, {9, 0}, {9, 9}, {6, 9}, {6, 3}, {3, 3}, {3, 9}, {0, 9}};
// Not rectilinear: the lower left half of the square 0..10.
const std::vector<Point> kTriangle = {{0, 0}, {10, 0}, {0, 10}};

// A row points to its shape instead of copying it, so the shapes must outlive the table. held is
// the expected answer; the meeting test does not read tol.
struct Case {
  const char* what;
  const std::vector<Point>* outline;
  BBox box;
  double tol;
  bool held;
};

// Edges belong to the shape: a box with its corner (5,5) on the slope x + y = 10 is held, while
// one up to (6,6) is not. Having all four corners inside is not enough: the box 1..8 by 4..5 has
// its corners in the U's two arms and still spans the slot.
TEST(Outline, BoxesAreJudgedByTheRealShape) {
  const double nan = std::nan("");
  const Case cases[] = {
      {"inside the L", &kL, {1, 1, 4, 4}, 0, true},
      {"the L's lower arm, touching its edges", &kL, {0, 0, 10, 5}, 0, true},
      {"the L's upper arm", &kL, {0, 5, 5, 10}, 0, true},
      {"the L's bounding box", &kL, {0, 0, 10, 10}, 0, false},
      {"in the cut-off corner", &kL, {6, 6, 9, 9}, 0, false},
      {"over the inner corner", &kL, {4, 4, 6, 6}, 0, false},
      {"a row reaching into the corner", &kL, {0, 4, 10, 6}, 0, false},
      {"past the edge by rounding", &kL, {0, 0, 10, 5.0000001}, 1e-6, true},
      {"past the edge by more", &kL, {0, 0, 10, 5.1}, 1e-6, false},
      {"outside the L", &kL, {11, 0, 12, 1}, 0, false},
      {"a coordinate that is not a number", &kL, {nan, 1, 4, 4}, 0, false},
      {"a box without height inside", &kL, {1, 2, 9, 2}, 0, true},
      {"a box without height across the corner", &kL, {1, 7, 9, 7}, 0, false},
      {"the U's base", &kU, {0, 0, 9, 3}, 0, true},
      {"across the U's slot", &kU, {1, 4, 8, 5}, 0, false},
      {"in the U's slot", &kU, {4, 4, 5, 8}, 0, false},
      {"the U's left arm", &kU, {0, 3, 3, 9}, 0, true},
      {"inside the triangle", &kTriangle, {1, 1, 4, 4}, 0, true},
      {"touching the triangle's slope", &kTriangle, {0, 0, 5, 5}, 0, true},
      {"across the triangle's slope", &kTriangle, {4, 4, 6, 6}, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outlineHoldsBox(*c.outline, c.box, c.tol), c.held) << c.what;
    // The corners in the other turn give the same shape.
    std::vector<Point> reversed(c.outline->rbegin(), c.outline->rend());
    EXPECT_EQ(outlineHoldsBox(reversed, c.box, c.tol), c.held) << c.what << ", reversed";
  }
  // Fewer than three corners enclose nothing, so no box is held.
  EXPECT_FALSE(outlineHoldsBox({}, BBox(0, 0, 1, 1)));
  EXPECT_FALSE(outlineHoldsBox({{0, 0}, {10, 10}}, BBox(1, 1, 2, 2)));
}

// Touching is not meeting: the box 5..10 shares the L's inner edges but no area. A box of zero
// height inside the L is held in the test above, yet it does not meet the L here.
TEST(Outline, BoxesMeetTheRealShapeWhereTheyShareArea) {
  const double nan = std::nan("");
  const Case cases[] = {
      {"inside the L", &kL, {1, 1, 4, 4}, 0, true},
      {"in the cut-off corner", &kL, {6, 6, 9, 9}, 0, false},
      {"the cut-off corner, touching the L's edges", &kL, {5, 5, 10, 10}, 0, false},
      {"over the inner corner", &kL, {4, 4, 6, 6}, 0, true},
      {"the L's bounding box", &kL, {0, 0, 10, 10}, 0, true},
      {"from the corner across an arm", &kL, {6, 4, 9, 9}, 0, true},
      {"beside the L, touching it", &kL, {10, 0, 12, 5}, 0, false},
      {"over all of the U's slot", &kU, {2, 4, 7, 8}, 0, true},
      {"in the U's slot", &kU, {4, 4, 5, 8}, 0, false},
      {"without area inside", &kL, {1, 2, 9, 2}, 0, false},
      {"a coordinate that is not a number", &kL, {nan, 1, 4, 4}, 0, false},
      {"over the triangle's slope", &kTriangle, {4, 4, 6, 6}, 0, true},
      {"beyond the triangle's slope", &kTriangle, {6, 6, 9, 9}, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outlineMeetsBox(*c.outline, c.box), c.held) << c.what;
    std::vector<Point> reversed(c.outline->rbegin(), c.outline->rend());
    EXPECT_EQ(outlineMeetsBox(reversed, c.box), c.held) << c.what << ", reversed";
  }
  EXPECT_FALSE(outlineMeetsBox({{0, 0}, {10, 10}}, BBox(1, 1, 2, 2)));
}

TEST(Outline, AnOutlineAlongItsBoxIsThatBox) {
  EXPECT_TRUE(outlineIsItsBox({{0, 0}, {10, 0}, {10, 5}, {0, 5}}));
  EXPECT_TRUE(outlineIsItsBox({{0, 5}, {10, 5}, {10, 0}, {4, 0}, {0, 0}}));  // a corner on a side
  EXPECT_FALSE(outlineIsItsBox(kL));
  EXPECT_FALSE(outlineIsItsBox(kTriangle));
  // The corners are those of the box, but two sides run along its diagonals, so comparing corners
  // alone would not be enough.
  EXPECT_FALSE(outlineIsItsBox({{0, 0}, {10, 5}, {10, 0}, {0, 5}}));  // crossed
}

}  // namespace
