/*
 * Tests the list of constraints as a whole: merging, lookup of the fixed groups, permutations,
 * restriction, pull-back and reordering. The central step is compactify, which merges constraints
 * of the same fixed kind and puts them at the end of the list; the getters for fixed groups and
 * getPermutation need it first, and adding a constraint afterwards clears that state. The
 * constraints refer to one shared placement, so enforcing changes it, and moving to another
 * placement goes through the special constructors. Wrong order of calls, mismatched sizes and
 * contradictory constraints are checked as fatal errors.
 */
#include "Constraints/constraints.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "Combi/permut.h"

namespace {

Mapping cells(unsigned dest, std::vector<unsigned> idx) {
  return Mapping(static_cast<unsigned>(idx.size()), dest, idx);
}

// gtest builds a fresh fixture for each test, so points moved in one test don't affect the next.
// The helpers tie their constraints to the member placement, which outlives the lists made in a
// test body.
class ConstraintsTest : public ::testing::Test {
 protected:
  // Ten cells, all at the origin, so a point that has moved is easy to recognize.
  Placement full{10, Point(0, 0)};
  FixedGroupConstraint fixedAt(std::vector<unsigned> idx, std::vector<Point> locs) {
    return FixedGroupConstraint(SubPlacement(full, cells(full.size(), idx)), Placement(locs));
  }
  FixedXGroupConstraint fixedX(std::vector<unsigned> idx, std::vector<Point> locs) {
    return FixedXGroupConstraint(SubPlacement(full, cells(full.size(), idx)), Placement(locs));
  }
  FixedYGroupConstraint fixedY(std::vector<unsigned> idx, std::vector<Point> locs) {
    return FixedYGroupConstraint(SubPlacement(full, cells(full.size(), idx)), Placement(locs));
  }
  SubPlacement sub(std::vector<unsigned> idx) {
    return SubPlacement(full, cells(full.size(), idx));
  }
};

TEST_F(ConstraintsTest, EmptyList) {
  Constraints c;
  // Even an empty list doesn't count as compactified until compactify has run.
  EXPECT_FALSE(c.isCompactified());
  EXPECT_TRUE(c.allSatisfied());
  EXPECT_TRUE(c.inBBox(BBox(0, 0, 1, 1)));
  EXPECT_TRUE(c.inBBoxIgnoringSoft(BBox(0, 0, 1, 1)));
  c.compactify();
  EXPECT_TRUE(c.isCompactified());
  EXPECT_EQ(c.getFGC(), nullptr);
  std::ostringstream os;
  os << c;
  EXPECT_EQ(os.str(), " No spatial constraints \n");
  // The bits start as true to show that the call only warns and leaves the vector alone, neither
  // clearing nor resizing it.
  std::vector<bool> bits(3, true);
  testing::internal::CaptureStderr();
  c.getFGCbitVec(bits);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Empty constraints --- I/O pads have no locations!"), std::string::npos);
  EXPECT_EQ(bits, std::vector<bool>(3, true));
}

// Shows which checks come first: an empty list is reported as empty once compactified, while a
// list that hasn't been compactified is reported as such. Asking for the x or y bits of an empty
// list is fatal, unlike asking for the bits of FixedGroup.
TEST_F(ConstraintsTest, EmptyListDeaths) {
  Constraints c;
  c.compactify();
  Permutation p;
  std::vector<bool> bits;
  EXPECT_DEATH(c.getPermutation(p), "Empty constraint ");
  EXPECT_DEATH(c.getPlacement(), "Empty constraint ");
  EXPECT_DEATH(c.getFXGCbitVec(bits), "Empty constraints can't produce FXGCbitVec");
  EXPECT_DEATH(c.getFYGCbitVec(bits), "Empty constraints can't produce FYGCbitVec");
  Constraints u;
  EXPECT_DEATH(u.getFGC(), "Constraints uncompactified");
  EXPECT_DEATH(u.getFixedBBox(), "Constraints uncompactified");
  // The list needs an entry here so that getPermutation fails for the missing compactify and not
  // for being empty.
  u.add(fixedAt({1}, {{1, 1}}));
  EXPECT_DEATH(u.getPermutation(p), " Uncompactified constraint can't produce a permutation ");
}

// The two points for cell 5 differ by at most 0.00005 and are merged into one entry. The smaller
// point, (10,20), is kept although it was added second.
TEST_F(ConstraintsTest, MergeWithinToleranceKeepsSmallerPoint) {
  Constraints c;
  c.add(fixedAt({5}, {{10.00005, 20.00004}}));
  c.add(fixedAt({5}, {{10, 20}}));
  c.compactify();
  ASSERT_EQ(c.size(), 1u);
  const FixedGroupConstraint* g = c.getFGC();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->size(), 1u);
  EXPECT_EQ(g->getSubPlacement().cell(0), 5u);
  EXPECT_EQ(g->getLocs()[0], Point(10, 20));
}

// Differences of 0.001 or more in a fixed coordinate are a conflict, while 0.00009 still merges.
// Each block has its own list so that the cases stay independent.
TEST_F(ConstraintsTest, MergeConflictsAreFatal) {
  {
    Constraints c;
    c.add(fixedAt({5}, {{10, 20}}));
    // The x values agree, so the difference in y alone has to cause the failure.
    c.add(fixedAt({5}, {{10, 20.001}}));
    EXPECT_DEATH(c.compactify(),
                 " Conflicting FixedGroup constraints for cell 5 : \n +10 +20        and  +10 "
                 "+20.001");
  }
  {
    Constraints c;
    c.add(fixedX({3}, {{1, 0}}));
    c.add(fixedX({3}, {{1.001, 0}}));
    EXPECT_DEATH(c.compactify(),
                 " Conflicting FixedXGroup constraints for cell 3 : 1  and   1.001");
  }
  {
    Constraints c;
    c.add(fixedY({3}, {{0, 2}}));
    c.add(fixedY({3}, {{0, 2.5}}));
    EXPECT_DEATH(c.compactify(),
                 " Conflicting FixedYGroup constraints for cell 3 : 2   and    2.5");
  }
  {  // within tolerance in the measure of the kind
    Constraints c;
    c.add(fixedX({3}, {{1, 0}}));
    // The y values differ by 50, but this kind fixes only x, so they don't count as a conflict.
    c.add(fixedX({3}, {{1.00009, 50}}));
    c.compactify();
    EXPECT_EQ(c.getFXGC()->size(), 1u);
  }
}

TEST_F(ConstraintsTest, CompactifyOrdersAndMerges) {
  Constraints c;
  // Listed as 7 before 2 on purpose: merging has to sort the cells and carry their points along.
  c.add(fixedAt({7, 2}, {{7, 7}, {2, 2}}));
  c.add(SoftGroupConstraint(sub({1, 3}), 5, 5, 10));
  c.add(fixedAt({4}, {{4, 4}}));
  c.add(RectRegionConstraint(sub({6}), BBox(0, 0, 1, 1)));
  c.compactify();
  // The two FixedGroup constraints have become one, so four entries shrink to three.
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].getType(), Constraint::RectRegion);
  EXPECT_EQ(c[1].getType(), Constraint::SoftGroup);
  EXPECT_EQ(c[2].getType(), Constraint::FixedGroup);
  const FixedGroupConstraint* g = c.getFGC();
  // The getter returns a pointer to the element in the list, not to a copy.
  ASSERT_EQ(g, &c[2]);
  ASSERT_EQ(g->size(), 3u);
  EXPECT_EQ(g->getSubPlacement().cell(0), 2u);
  EXPECT_EQ(g->getSubPlacement().cell(1), 4u);
  EXPECT_EQ(g->getSubPlacement().cell(2), 7u);
  // Cell 7 was added first and now comes last, and its point has moved with it.
  EXPECT_EQ(g->getLocs()[2], Point(7, 7));
  EXPECT_EQ(c.getFXGC(), nullptr);
  EXPECT_EQ(c.getFYGC(), nullptr);

  std::ostringstream os;
  os << c;
  EXPECT_EQ(os.str(),
            " === Total of 3 spatial constraints : \n Rect. Region Constraint of size 1\n"
            "  Soft  Group Constraint of size 2\nFixed   Group Constraint of size 3\n");
  // The new constraint is neither merged nor in its place, so the list has to be compactified
  // again.
  c.add(fixedY({0}, {{0, 0}}));
  EXPECT_FALSE(c.isCompactified());
}

TEST_F(ConstraintsTest, AllThreeFixedKindsAndPointers) {
  Constraints c;
  c.add(fixedAt({3}, {{1, 1}}));
  c.add(fixedY({8}, {{0, 4}}));
  c.add(fixedX({1}, {{2, 0}}));
  c.add(fixedX({9}, {{-3, 0}}));
  c.compactify();
  ASSERT_EQ(c.size(), 3u);
  // The fixed kinds end up in the order y only, x only, both coordinates, whatever the order of
  // adding.
  EXPECT_EQ(c.getFYGC(), &c[0]);
  EXPECT_EQ(c.getFXGC(), &c[1]);
  EXPECT_EQ(c.getFGC(), &c[2]);
  EXPECT_EQ(c.getFXGC()->size(), 2u);
  // A constraint adds only the coordinates it fixes. The x range comes from 1, 2 and -3, the y
  // range from 1 and 4; if the unused y of 0 in the x-only constraints counted, yMin would be 0.
  BBox b = c.getFixedBBox();
  EXPECT_EQ(b.xMin, -3);
  EXPECT_EQ(b.xMax, 2);
  EXPECT_EQ(b.yMin, 1);
  EXPECT_EQ(b.yMax, 4);
  std::vector<bool> bits;
  // The vector starts empty and is sized to the placement, with one bit for each of the ten cells.
  c.getFXGCbitVec(bits);
  ASSERT_EQ(bits.size(), 10u);
  EXPECT_TRUE(bits[1]);
  EXPECT_TRUE(bits[9]);
  // Cell 3 is fixed in x as well, but by a FixedGroup, which these bits don't cover.
  EXPECT_FALSE(bits[3]);

  Constraints copy(c);
  EXPECT_TRUE(copy.isCompactified());
  // The copy must point to its own elements: a pointer taken over from the source would dangle
  // once the source is gone.
  EXPECT_EQ(copy.getFGC(), &copy[2]);
  EXPECT_NE(copy.getFGC(), c.getFGC());
}

TEST(ConstraintsPermutation, FixedCellsFirst) {
  Placement full(6, Point(0, 0));
  Constraints c;
  c.add(FixedGroupConstraint(SubPlacement(full, cells(6, {5, 3})), Placement(2, Point(1, 1))));
  c.add(FixedXGroupConstraint(SubPlacement(full, cells(6, {1})), Placement(1, Point(2, 2))));
  c.compactify();
  Permutation perm;
  c.getPermutation(perm);
  ASSERT_EQ(perm.getSize(), 6u);
  // Entry i is the new place of cell i. The new order is 3, 5 (both coordinates), then 1 (x only),
  // then the free cells 0, 2, 4 in their old order.
  const unsigned want[] = {3, 2, 4, 0, 5, 1};
  for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(perm[i], want[i]) << i;

  // Starts with the wrong size and with true bits, so the call has to resize and clear. The result
  // stays false even for the fixed cell 5.
  std::vector<bool> bits(2, true);
  Constraints u;
  u.add(FixedGroupConstraint(SubPlacement(full, cells(6, {5})), Placement(1, Point(1, 1))));
  u.getFGCbitVec(bits);
  EXPECT_EQ(bits, std::vector<bool>(6, false));  // not compactified
}

// The numbers 0, 1 and 2 stand for the kinds made in the loop below. Each pair puts two different
// fixed kinds on cell 2.
TEST(ConstraintsPermutationDeathTest, CellInTwoFixedKinds) {
  Placement full(4, Point(0, 0));
  struct {
    int a, b;
    const char* msg;
  } cases[] = {
      {0, 1, "FixedGroup and FixedXGroup constraints are mutually exclusive for a cell"},
      {0, 2, "FixedGroup and FixedYGroup constraints are mutually exclusive for a cell"},
      {1, 2, "FixedXGroup and FixedYGroup constraints are mutually exclusive for a cell"},
  };
  for (auto& k : cases) {
    Constraints c;
    for (int kind : {k.a, k.b}) {
      SubPlacement sp(full, cells(4, {2}));
      Placement loc(1, Point(1, 1));
      if (kind == 0) c.add(FixedGroupConstraint(sp, loc));
      if (kind == 1) c.add(FixedXGroupConstraint(sp, loc));
      if (kind == 2) c.add(FixedYGroupConstraint(sp, loc));
    }
    // Runs outside the death check: compactify merges within one kind and accepts the overlap,
    // which only getPermutation detects.
    c.compactify();
    Permutation perm;
    EXPECT_DEATH(c.getPermutation(perm), k.msg);
  }
}

TEST_F(ConstraintsTest, SoftIgnoringBoxCheck) {
  Constraints c;
  // Limits of 50 by 50 can't fit a 2 by 2 box, so this soft constraint alone decides the
  // difference between the two checks.
  c.add(SoftGroupConstraint(sub({1, 2}), 50, 50, 100));
  c.add(RectRegionConstraint(sub({3}), BBox(0, 0, 1, 1)));
  EXPECT_FALSE(c.inBBox(BBox(0, 0, 2, 2)));
  EXPECT_TRUE(c.inBBoxIgnoringSoft(BBox(0, 0, 2, 2)));
  std::ostringstream os;
  Constraints one;
  one.add(RectRegionConstraint(sub({3}), BBox(0, 0, 1, 1)));
  // A single constraint is printed without the line that gives the total.
  os << one;
  EXPECT_EQ(os.str(), " Rect. Region Constraint of size 1\n");
}

TEST_F(ConstraintsTest, EnforceAllAndSatisfied) {
  Constraints c;
  c.add(fixedAt({0}, {{3, 4}}));
  c.add(RectRegionConstraint(sub({1}), BBox(5, 5, 6, 6)));
  EXPECT_FALSE(c.allSatisfied());
  // Works without compactify. Cell 0 goes to its fixed point, and cell 1 moves from the origin to
  // the nearest corner of its rectangle, (5,5).
  c.enforceAll();
  EXPECT_TRUE(c.allSatisfied());
  EXPECT_EQ(full[0], Point(3, 4));
  EXPECT_EQ(full[1], Point(5, 5));
}

TEST_F(ConstraintsTest, RestrictionPullBackAndReassociation) {
  Constraints c;
  c.add(fixedAt({2, 7}, {{2, 2}, {7, 7}}));
  c.add(RectRegionConstraint(sub({4}), BBox(0, 0, 1, 1)));
  c.add(SoftGroupConstraint(sub({7, 8}), 1, 1, 2));
  c.compactify();

  // Restriction to cells {7, 8, 9}: the rectangle region drops out.
  Constraints r(c, cells(10, {7, 8, 9}));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(r.isCompactified());
  EXPECT_EQ(r[0].getType(), Constraint::SoftGroup);
  ASSERT_EQ(r.getFGC()->size(), 1u);
  EXPECT_EQ(r.getFGC()->getSubPlacement().cell(0), 7u);
  EXPECT_EQ(&r.getPlacement(), &full);

  // Pull-back onto a sub-problem of cells 7, 8, 2.
  Placement sub3(3);
  // The mapping lists the old cell for each new one, so cells 7, 8 and 2 become 0, 1 and 2.
  Constraints pb(c, cells(10, {7, 8, 2}), sub3);
  ASSERT_EQ(pb.size(), 2u);
  EXPECT_EQ(&pb.getPlacement(), &sub3);
  const FixedGroupConstraint* g = pb.getFGC();
  ASSERT_EQ(g->size(), 2u);
  // The old order was cell 2 before cell 7. It follows the new numbers now, so cell 7 comes first
  // and its point moves with it.
  EXPECT_EQ(g->getSubPlacement().cell(0), 0u);  // cell 7
  EXPECT_EQ(g->getLocs()[0], Point(7, 7));
  EXPECT_EQ(g->getSubPlacement().cell(1), 2u);  // cell 2
  EXPECT_EQ(g->getLocs()[1], Point(2, 2));

  Placement bigger(12);
  // The filter leaves only the fixed group; the rectangle and the soft group are skipped.
  Constraints onlyFixed(c, bigger, Constraints::FixedGroupsOnly);
  ASSERT_EQ(onlyFixed.size(), 1u);
  EXPECT_EQ(&onlyFixed.getPlacement(), &bigger);
  Constraints all(c, bigger, Constraints::NoFilter);
  EXPECT_EQ(all.size(), 3u);
  Constraints none(Constraints(), bigger, Constraints::NoFilter);
  // Unlike a list made by default, one built from another list counts as compactified even when it
  // is empty.
  EXPECT_TRUE(none.isCompactified());
}

TEST_F(ConstraintsTest, ContainerDeaths) {
  Constraints c;
  c.add(fixedAt({2}, {{2, 2}}));
  Placement smaller(5);
  EXPECT_DEATH(Constraints(c, smaller, Constraints::NoFilter),
               "Can not re-associate constraints to Placement of a smaller size");
  // The value 3 is cast to the enum to get a filter that the constructor doesn't know.
  EXPECT_DEATH(Constraints(c, full, static_cast<Constraints::Filter>(3)),
               " Unknown Constraint::Filter ");
  Placement three(3);
  // The mapping has two entries but the new placement has three points.
  EXPECT_DEATH(Constraints(c, cells(10, {1, 2}), three),
               "Mapping/Placement size mismatch during constraints pullBack");
  // Here the entry count fits, but the mapping targets nine cells while the constraints refer to a
  // placement of ten.
  EXPECT_DEATH(Constraints(c, cells(9, {1, 2, 3}), three),
               "Mapping/Placement size mismatch during constraints pullBack");
  EXPECT_DEATH(Constraints(Constraints(), cells(10, {1, 2, 3}), three), "Empty constraint ");
  // An unassigned entry has no inverse.
  EXPECT_DEATH(Constraints(c, Mapping(2, 10)), "Can't invert a mapping: entry 0 is unassigned");
  EXPECT_DEATH(c.reorderSubPlWith(Permutation(4, Mapping::_Identity)),
               "Can't reorder items in a subplacement: wrong permutation size");
}

// Points and constraints have to be reordered with the same permutation; doing only one would
// leave the constraints on the wrong cells.
TEST_F(ConstraintsTest, ReorderFollowsThePlacement) {
  Constraints c;
  c.add(fixedAt({0, 9}, {{1, 1}, {2, 2}}));
  c.compactify();
  std::vector<unsigned> rev(10);
  // Reverses the numbering, so the fixed cells 0 and 9 trade places.
  for (unsigned i = 0; i < 10; ++i) rev[i] = 9 - i;
  Permutation p(10, rev);
  full.reorder(p);
  c.reorderSubPlWith(p);
  // Only the numbers change, not the positions, so the group now lists 9 before 0 and is no longer
  // sorted.
  EXPECT_EQ(c.getFGC()->getSubPlacement().cell(0), 9u);
  EXPECT_EQ(c.getFGC()->getSubPlacement().cell(1), 0u);
}

}  // namespace
