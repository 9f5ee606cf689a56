/*
 * Tests the single constraint kinds: those that fix cells at points and those that confine them to
 * regions. Most cases build a small full placement, select cells from it with a mapping and pass
 * the resulting subplacement to a constraint. Since the constraint refers to that placement and
 * doesn't copy it, the effects of enforce are checked directly on the full placement, and later
 * steps of a test see the points moved by earlier ones. Fatal errors are checked with death tests,
 * which run the statement in a child process and match its message.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Combi/permut.h"
#include "Constraints/fxTypeConstr.h"
#include "Constraints/regionConstr.h"

namespace {

Placement pts(std::initializer_list<Point> p) { return Placement(std::vector<Point>(p)); }
// Position i of the result maps to cell idx[i] out of dest cells. The order of idx matters, since
// fixed points are matched to cells by position.
Mapping cells(unsigned dest, std::vector<unsigned> idx) {
  return Mapping(static_cast<unsigned>(idx.size()), dest, idx);
}

// Checks the padding too: some texts start with or contain extra spaces, and these are part of the
// expected output.
TEST(ConstraintType, Texts) {
  EXPECT_STREQ(Constraint::Type(Constraint::MultRectRegion), "Mult Rect. Region Constraint");
  EXPECT_STREQ(Constraint::Type(Constraint::EqualX), "      Equal X Constraint");
  EXPECT_STREQ(Constraint::Type(Constraint::FixedGroup), "Fixed   Group Constraint");
  EXPECT_STREQ(Constraint::Type(Constraint::UtilRectRegion), "Utilization Rect. Region Constraint");
  // The text is a static member that holds the latest conversion, so this check has to follow
  // directly after the UtilRectRegion one.
  EXPECT_STREQ(Constraint::Type::_text, "Utilization Rect. Region Constraint");
}

TEST(ConstraintTypeDeathTest, UnknownKindIsFatal) {
  // The cast to const char* forces the conversion to text; 12 is the value expected in the
  // message.
  EXPECT_DEATH((void)static_cast<const char*>(Constraint::Type(static_cast<Constraint::_Type>(12))),
               "Unknown constraint Type 12 ");
}

TEST(FixedConstraints, WithoutCells) {
  Placement full = pts({{1, 1}});
  // A mapping of zero cells into a placement of one point: the subplacement is empty although the
  // placement isn't.
  SubPlacement none(full, Mapping(0, 1));
  FixedGroupConstraint g(none, Placement());
  FixedXGroupConstraint x(none, Placement());
  FixedYGroupConstraint y(none, Placement());
  for (Constraint* c : std::initializer_list<Constraint*>{&g, &x, &y}) {
    EXPECT_TRUE(c->isSatisfied());
    // Here -1 means that nothing was measured, as opposed to 0 for a constraint that is met.
    EXPECT_EQ(c->getPenalty(), -1);
    c->enforce();
    // The only point of the placement, (1,1), lies outside this box, but with no fixed points
    // there is nothing to fall outside.
    EXPECT_TRUE(c->inBBox(BBox(5, 5, 6, 6)));
    // A constraint that would keep no cells isn't built at all; callers get a null pointer and
    // have to check for it.
    EXPECT_EQ(c->_restriction(std::vector<unsigned>(1, 0)), nullptr);
    EXPECT_EQ(c->_pullBack(std::vector<unsigned>(1, 0), full), nullptr);
  }
  EXPECT_EQ(full[0], Point(1, 1));
}

TEST(FixedConstraints, ChecksPenaltiesAndEnforce) {
  Placement full = pts({{0, 0}, {1, 2}, {5, 5}});
  // Selects points 0 and 2; point 1 stays outside the group and serves to show that enforce leaves
  // other cells alone.
  SubPlacement sp(full, cells(3, {0, 2}));
  FixedGroupConstraint g(sp, pts({{1, 2}, {2, 5}}));  // off by (1, 2) and (3, 0)
  EXPECT_FALSE(g.isSatisfied());
  // The penalty takes the largest offset over the cells: a sum over both cells would exceed 3.
  EXPECT_EQ(g.getPenalty(), 3);
  // The y values of 9 are far off on purpose: the kind that fixes x must ignore them.
  FixedXGroupConstraint x(sp, pts({{0, 9}, {5, 9}}));
  EXPECT_TRUE(x.isSatisfied());
  EXPECT_EQ(x.getPenalty(), 0);
  FixedYGroupConstraint y(sp, pts({{9, 0}, {9, 7}}));
  EXPECT_FALSE(y.isSatisfied());
  // Cell 0 matches in y and cell 2 is at 5 instead of 7, so the penalty is 2; the x values of 9
  // don't count.
  EXPECT_EQ(y.getPenalty(), 2);

  // The y values of 100 must not reach the placement: only x is written, so the old y of 0 and 5
  // survive.
  FixedXGroupConstraint moveX(sp, pts({{7, 100}, {8, 100}}));
  moveX.enforce();
  EXPECT_EQ(full[0], Point(7, 0));
  EXPECT_EQ(full[2], Point(8, 5));
  EXPECT_EQ(full[1], Point(1, 2));
  // Works on the points that moveX has just changed and overwrites both coordinates, so the
  // outcome doesn't depend on the earlier step.
  g.enforce();
  EXPECT_EQ(full[0], Point(1, 2));
  EXPECT_EQ(full[2], Point(2, 5));
  EXPECT_TRUE(g.isSatisfied());
  full[0].x += 1e-9;  // exact equality
  EXPECT_FALSE(g.isSatisfied());
}

// The fixed x lies 1e-7 beyond the edge at 10. The kind that fixes both coordinates accepts this,
// while the kinds that fix one coordinate compare exactly.
TEST(FixedConstraints, InBBoxToleranceDiffersByKind) {
  Placement full = pts({{0, 0}});
  SubPlacement sp(full, cells(1, {0}));
  Placement locs = pts({{10.0000001, 5}});
  EXPECT_TRUE(FixedGroupConstraint(sp, locs).inBBox(BBox(0, 0, 10, 10)));
  EXPECT_FALSE(FixedXGroupConstraint(sp, locs).inBBox(BBox(0, 0, 10, 10)));
  // The x of about 10 is far outside the range 0 to 1, yet the box passes because only y is
  // tested.
  EXPECT_TRUE(FixedYGroupConstraint(sp, locs).inBBox(BBox(0, 0, 1, 10)));
  EXPECT_FALSE(FixedYGroupConstraint(sp, pts({{0, 10.0000001}})).inBBox(BBox(0, 0, 1, 10)));
}

// The inverse map is indexed by the old cell number and gives the new one, with UINT_MAX for a
// cell that is left out. Restriction uses it only to choose cells; pull-back also renumbers them.
TEST(Constraint, RestrictionAndPullBack) {
  Placement full = pts({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
  SubPlacement sp(full, cells(6, {5, 1, 3}));
  FixedGroupConstraint g(sp, pts({{50, 50}, {10, 10}, {30, 30}}));

  std::vector<unsigned> inv(6, UINT_MAX);
  EXPECT_EQ(g._restriction(inv), nullptr);
  // Keeps cells 5 and 3 and drops cell 1, which is the middle one in the group, so the points must
  // be picked by position and can't just be cut short.
  inv[5] = 0;
  inv[3] = 4;
  std::unique_ptr<Constraint> r(g._restriction(inv));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->getType(), Constraint::FixedGroup);
  ASSERT_EQ(r->size(), 2u);
  // Still the old numbers 5 and 3, in the order of the group and not sorted; the new numbers 0 and
  // 4 play no part here.
  EXPECT_EQ(r->getSubPlacement().cell(0), 5u);
  EXPECT_EQ(r->getSubPlacement().cell(1), 3u);
  // Compares addresses: the restricted constraint works on the same placement, not on a copy.
  EXPECT_EQ(&r->getSubPlacement().getPlacement(), &full);
  const auto* rf = static_cast<const FixedGroupConstraint*>(r.get());
  EXPECT_EQ(rf->getLocs()[0], Point(50, 50));
  EXPECT_EQ(rf->getLocs()[1], Point(30, 30));

  // Five points are just enough for the largest new number, 4.
  Placement small(5);
  std::unique_ptr<Constraint> pb(g._pullBack(inv, small));
  ASSERT_TRUE(pb);
  // Cells 5 and 3 are now 0 and 4, and the point (30,30) has stayed with the old cell 3.
  EXPECT_EQ(pb->getSubPlacement().cell(0), 0u);
  EXPECT_EQ(pb->getSubPlacement().cell(1), 4u);
  EXPECT_EQ(pb->getSubPlacement().getMapping().getDestSize(), 5u);
  EXPECT_EQ(&pb->getSubPlacement().getPlacement(), &small);
  EXPECT_EQ(static_cast<const FixedGroupConstraint*>(pb.get())->getLocs()[1], Point(30, 30));
}

TEST(Constraint, PullBackExampleOfFivePoints) {
  Placement full = pts({{0, 0}, {1, 1}, {2, 2}});
  SubPlacement sp(full, cells(3, {2, 0}));
  RectRegionConstraint rr(sp, BBox(0, 0, 1, 1));
  // Cell 0 stays 0, cell 1 is left out and cell 2 becomes 4. The group lists its cells as {2, 0},
  // so the result reads {4, 0}.
  std::vector<unsigned> inv = {0, UINT_MAX, 4};
  Placement five(5);
  std::unique_ptr<Constraint> pb(rr._pullBack(inv, five));
  ASSERT_TRUE(pb);
  EXPECT_EQ(pb->getType(), Constraint::RectRegion);
  EXPECT_EQ(pb->getSubPlacement().cell(0), 4u);
  EXPECT_EQ(pb->getSubPlacement().cell(1), 0u);
  EXPECT_EQ(pb->getSubPlacement().getMapping().getDestSize(), 5u);
}

TEST(ConstraintDeathTest, OutsideIndicesAreFatal) {
  Placement full = pts({{0, 0}, {1, 1}, {2, 2}});
  SubPlacement sp(full, cells(3, {2, 0}));
  RectRegionConstraint rr(sp, BBox(0, 0, 1, 1));
  // An inverse too short for the cells.
  EXPECT_DEATH(rr._restriction(std::vector<unsigned>(2, 0)), "lies outside the index map");
  // A renumbered index beyond the new placement.
  Placement two(2);
  // Cell 2 is renumbered to 7, but the new placement has only the indices 0 and 1.
  EXPECT_DEATH(rr._pullBack(std::vector<unsigned>{0, 1, 7}, two), "outside the new placement");
}

TEST(Constraint, ReorderAndClone) {
  Placement full = pts({{0, 0}, {1, 1}, {2, 2}});
  SubPlacement sp(full, cells(3, {2, 0}));
  FixedXGroupConstraint x(sp, pts({{5, 0}, {6, 0}}));
  x.reorder(Permutation(3, Mapping::_Identity));
  EXPECT_EQ(x.getSubPlacement().cell(0), 2u);
  // The permutation gives the new number for each old one: cell 2 becomes 0 and cell 0 becomes 1.
  // The identity before it left the numbers alone.
  x.reorder(Permutation(3, std::vector<unsigned>{1, 2, 0}));
  EXPECT_EQ(x.getSubPlacement().cell(0), 0u);
  EXPECT_EQ(x.getSubPlacement().cell(1), 1u);
  // Reordering renumbers cells but not positions, so the fixed points must stay where they are.
  EXPECT_EQ(x.getLocs()[0], Point(5, 0));

  // A larger placement is accepted, since the cell numbers remain valid in it.
  Placement bigger(4);
  std::unique_ptr<Constraint> c(x.clone(bigger));
  EXPECT_EQ(c->getType(), Constraint::FixedXGroup);
  EXPECT_EQ(&c->getSubPlacement().getPlacement(), &bigger);
  EXPECT_EQ(c->getSubPlacement().cell(0), 0u);
  std::unique_ptr<Constraint> d(x.clone());
  EXPECT_EQ(&d->getSubPlacement().getPlacement(), &full);
}

TEST(ConstraintDeathTest, ReorderAndCloneErrors) {
  Placement full = pts({{0, 0}, {1, 1}, {2, 2}});
  SubPlacement sp(full, cells(3, {2, 0}));
  FixedGroupConstraint g(sp, pts({{5, 0}, {6, 0}}));
  EXPECT_DEATH(g.reorder(Permutation(4, Mapping::_Identity)),
               "Can't reorder a subplacement: wrong permutation size");
  // The mapping was made for three points, so a placement of two is refused even before a cell is
  // looked up.
  Placement smaller(2);
  EXPECT_DEATH(g.clone(smaller), "Can't construct Sub Placement: mapping and placement");
  // Two cells but only one point: the constructor stops here, so later code can rely on one point
  // per cell.
  EXPECT_DEATH(FixedGroupConstraint(sp, pts({{1, 1}})),
               "Can't initialize a FixedTypeConstraint: arg size mismatch");
}

// --- region kinds -------------------------------------------------------

TEST(SoftGroup, WorkedExamples) {
  // The cells span a box of 3 by 1, which makes a half-perimeter of 4.
  Placement full = pts({{0, 0}, {3, 1}});
  SubPlacement sp(full, cells(2, {0, 1}));
  struct {
    double w, h, hp;
    bool ok;
    double pen;
  } cases[] = {{3, 1, 4, true, 0}, {2, 1, 4, false, 1}, {2, 0.5, 3, false, 2.5}};
  for (auto& c : cases) {
    SoftGroupConstraint s(sp, c.w, c.h, c.hp);
    EXPECT_EQ(s.isSatisfied(), c.ok) << c.w << " " << c.h << " " << c.hp;
    EXPECT_DOUBLE_EQ(s.getPenalty(), c.pen) << c.w << " " << c.h << " " << c.hp;
    EXPECT_TRUE(s.isSoft());
  }
  // A 4 by 2 box has a half-perimeter of 6, so a limit of 6 just fits and 7 doesn't.
  EXPECT_TRUE(SoftGroupConstraint(sp, 3, 2, 6).inBBox(BBox(0, 0, 4, 2)));
  EXPECT_FALSE(SoftGroupConstraint(sp, 3, 2, 7).inBBox(BBox(0, 0, 4, 2)));
}

TEST(SoftGroup, WithoutCellsIsMet) {
  Placement full = pts({{0, 0}});
  SoftGroupConstraint s(SubPlacement(full, Mapping(0, 1)), 1, 1, 1);
  EXPECT_TRUE(s.isSatisfied());
  EXPECT_EQ(s.getPenalty(), 0);
}

TEST(SoftGroupDeathTest, Errors) {
  Placement full = pts({{0, 0}});
  SubPlacement sp(full, cells(1, {0}));
  EXPECT_DEATH(SoftGroupConstraint(sp, 1, -1, 1),
               "Can't initialize SoftGroupConstraint: negative BBox sizes");
  SoftGroupConstraint s(sp, 1, 1, 1);
  // Enforcing is fatal even though this single cell already meets the limits.
  EXPECT_DEATH(s.enforce(), "Can't enforce SoftGroupConstraint");
}

TEST(RectRegion, ClampPenaltyAndTolerance) {
  Placement full = pts({{12, -1}, {10.0000001, 5}, {0, 3}});
  // Cell 0 at (12,-1) is 2 too far right and 1 too low, hence the penalty of 3 and the move to the
  // corner (10,0).
  RectRegionConstraint r(SubPlacement(full, cells(3, {0})), BBox(0, 0, 10, 10));
  EXPECT_FALSE(r.isSatisfied());
  EXPECT_EQ(r.getPenalty(), 3);
  r.enforce();
  EXPECT_EQ(full[0], Point(10, 0));
  EXPECT_TRUE(r.isSatisfied());

  RectRegionConstraint t(SubPlacement(full, cells(3, {1})), BBox(0, 0, 10, 10));
  EXPECT_TRUE(t.isSatisfied());
  EXPECT_EQ(t.getPenalty(), 0);
  t.enforce();
  // The point isn't snapped to 10: within tolerance, enforce writes back the coordinates it found.
  EXPECT_EQ(full[1], Point(10.0000001, 5));

  // x = 0 against xMin = 5e-7: absolute tolerance against zero.
  RectRegionConstraint z(SubPlacement(full, cells(3, {2})), BBox(5e-7, 0, 10, 10));
  EXPECT_TRUE(z.isSatisfied());
  EXPECT_EQ(z.getPenalty(), 0);
  // -1 comes from an empty group, whatever the rectangle is.
  EXPECT_EQ(RectRegionConstraint(SubPlacement(full, Mapping(0, 3)), BBox(0, 0, 1, 1)).getPenalty(),
            -1);
  EXPECT_TRUE(r.inBBox(BBox(0, 0, 10.000001, 10)));
  // The test compares the region with the box, not the cells, so a box of width 9 can't hold a
  // region of width 10.
  EXPECT_FALSE(r.inBBox(BBox(0, 0, 9, 10)));
}

TEST(MultRectRegion, ClampIntoFirstAndPenalty) {
  // The first cell lies midway between the two rectangles, 3 - 1 = 2 from one and 5 - 3 = 2 from
  // the other; the second cell lies inside the second rectangle.
  Placement full = pts({{3, 0.5}, {5.5, 0.5}});
  std::vector<BBox> rects = {BBox(0, 0, 1, 1), BBox(5, 0, 6, 1)};
  MultRectRegionConstraint m(SubPlacement(full, cells(2, {0})), rects);
  EXPECT_FALSE(m.isSatisfied());
  EXPECT_EQ(m.getPenalty(), 2);
  m.enforce();
  EXPECT_EQ(full[0], Point(1, 0.5));
  MultRectRegionConstraint second(SubPlacement(full, cells(2, {1})), rects);
  // Being in any one of the rectangles is enough, and its zero distance also decides the penalty.
  EXPECT_TRUE(second.isSatisfied());
  EXPECT_EQ(second.getPenalty(), 0);
  // With no rectangles a cell can't be inside one, and the minimum distance is never lowered from
  // DBL_MAX; the box test has nothing to reject.
  MultRectRegionConstraint none(SubPlacement(full, cells(2, {1})), {});
  EXPECT_FALSE(none.isSatisfied());
  EXPECT_EQ(none.getPenalty(), 1.7976931348623157e308);
  EXPECT_TRUE(none.inBBox(BBox(0, 0, 1, 1)));
  EXPECT_TRUE(m.inBBox(BBox(0, 0, 6, 1)));
  // The second rectangle reaches x = 6, so a box that ends at 5.5 fails although the first
  // rectangle fits.
  EXPECT_FALSE(m.inBBox(BBox(0, 0, 5.5, 1)));
}

TEST(MultRectRegionDeathTest, EnforceWithoutRectanglesIsFatal) {
  Placement full = pts({{3, 0.5}});
  MultRectRegionConstraint none(SubPlacement(full, cells(1, {0})), {});
  EXPECT_DEATH(none.enforce(), "Can't enforce a MultRectRegionConstraint without rectangles");
}

TEST(UtilRectRegion, ReportsNotSupported) {
  Placement full = pts({{3, 0.5}});
  UtilRectRegionConstraint u(SubPlacement(full, cells(1, {0})), BBox(0, 0, 1, 1), 0.7);
  // Capture has to start before the calls below, or their messages would go to the real stderr and
  // be missed by the count.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(u.isSatisfied());
  EXPECT_EQ(u.getPenalty(), 0);
  u.enforce();
  std::string err = testing::internal::GetCapturedStderr();
  size_t count = 0;
  // Searching on from p + 1 counts separate occurrences, so the three calls are expected to write
  // one message each.
  for (size_t p = err.find("Not Supported Yet"); p != std::string::npos;
       p = err.find("Not Supported Yet", p + 1))
    ++count;
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(full[0], Point(3, 0.5));
  EXPECT_TRUE(u.inBBox(BBox(0, 0, 2, 2)));
  EXPECT_EQ(u.getUtilization(), 0.7);
}

// Runs clone, clone onto another placement, pull-back and restriction through the base class, so a
// kind that built the wrong class in one of them would show up here.
TEST(RegionConstraints, EveryWayOfMakingKeepsTheKind) {
  Placement full = pts({{0, 0}, {1, 1}});
  Placement other(3);
  SubPlacement sp(full, cells(2, {0, 1}));
  std::vector<std::unique_ptr<Constraint>> made;
  made.emplace_back(new SoftGroupConstraint(sp, 1, 1, 2));
  made.emplace_back(new RectRegionConstraint(sp, BBox(0, 0, 1, 1)));
  made.emplace_back(new MultRectRegionConstraint(sp, {BBox(0, 0, 1, 1), BBox(2, 2, 3, 3)}));
  made.emplace_back(new UtilRectRegionConstraint(sp, BBox(0, 0, 1, 1), 0.5));
  const Constraint::_Type kinds[] = {Constraint::SoftGroup, Constraint::RectRegion,
                                     Constraint::MultRectRegion, Constraint::UtilRectRegion};
  // Drops cell 0 and renumbers cell 1 to 0, which is why a placement of one point is enough and
  // one cell remains.
  std::vector<unsigned> inv = {UINT_MAX, 0};
  Placement one(1);
  for (size_t k = 0; k < made.size(); ++k) {
    const Constraint& c = *made[k];
    EXPECT_EQ(c.getType(), kinds[k]);
    // The temporary unique_ptr takes ownership of the clone and frees it at the end of the
    // statement.
    EXPECT_EQ(std::unique_ptr<Constraint>(c.clone())->getType(), kinds[k]);
    EXPECT_EQ(std::unique_ptr<Constraint>(c.clone(other))->getType(), kinds[k]);
    std::unique_ptr<Constraint> pb(c._pullBack(inv, one));
    ASSERT_TRUE(pb);
    EXPECT_EQ(pb->getType(), kinds[k]);
    EXPECT_EQ(pb->size(), 1u);
    EXPECT_EQ(std::unique_ptr<Constraint>(c._restriction(inv))->getType(), kinds[k]);
    EXPECT_EQ(c.isSoft(), kinds[k] == Constraint::SoftGroup);
  }
  // release hands the clone over to the raw pointer, which makes the delete below necessary. The
  // static_cast is valid because element 2 was made as a MultRectRegionConstraint.
  auto* mr = static_cast<MultRectRegionConstraint*>(
      std::unique_ptr<Constraint>(made[2]->clone()).release());
  EXPECT_EQ(mr->getRegions().size(), 2u);
  delete mr;
}

}  // namespace
