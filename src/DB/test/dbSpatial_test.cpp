/*
 * Checks that the per-cell location, validity and orientation lists stay aligned, and that the pin
 * comparators order pins as expected. The first two tests fill a dbSpatial by hand and watch
 * reordering, the consistency check and the placed query. The last one builds pins and cells on
 * the stack and compares them by direction, name, address and cell.
 */
#include "DB/dbSpatial.h"

#include <gtest/gtest.h>

#include "DB/dbCell.h"
#include "DB/dbPin.h"

namespace {

TEST(DbSpatial, ReorderCellsMovesEverything) {
  dbSpatial s;
  s.locations = Placement(std::vector<Point>{Point(0, 0), Point(1, 1), Point(2, 2)});
  s.locationValid = {true, false, false};
  s.orientations = {Orient("FS"), Orient("N"), Orient("E")};
  ASSERT_TRUE(s.isConsistent());
  // Entry i is the new index of old cell i: cell 0 goes to 2, 1 to 0 and 2 to 1, in all three
  // lists.
  s.reorderCells(Permutation(3, std::vector<unsigned>{2, 0, 1}));
  EXPECT_EQ(s.locations[2].x, 0);
  EXPECT_EQ(s.locations[0].x, 1);
  EXPECT_TRUE(s.locationValid[2]);
  EXPECT_FALSE(s.locationValid[0]);
  EXPECT_EQ(s.orientations[2], Orient("FS"));
  EXPECT_EQ(s.orientations[1], Orient("E"));
  EXPECT_FALSE(s.allCellsPlaced());
}

TEST(DbSpatial, SizeMismatchWarns) {
  dbSpatial s;
  s.locations = Placement(3);
  s.locationValid.assign(3, true);
  // Three locations and flags against two orientations break the equal-length rule.
  s.orientations.resize(2);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(s.isConsistent());
  EXPECT_NE(
      testing::internal::GetCapturedStderr().find("Spatial section inconsistent : size mismatch"),
      std::string::npos);
  dbSpatial empty;
  EXPECT_TRUE(empty.allCellsPlaced());
}

TEST(DbPinOrder, DirectionNameAndCell) {
  dbMasterPin in("A", dbMasterPinType("INPUT", "", ""), BBox(), Point());
  dbMasterPin tri("Z", dbMasterPinType("OUTPUT TRISTATE", "", ""), BBox(), Point());
  dbMasterPin b1("B", dbMasterPinType("INOUT", "", ""), BBox(), Point());
  dbMasterPin a1("A", dbMasterPinType("INOUT", "", ""), BBox(), Point());
  dbMasterPin a2("A", dbMasterPinType("INOUT", "", ""), BBox(), Point());
  ComparePinsByDirAndName less;
  // Z sorts after A by name, so this holds only if direction is compared first.
  EXPECT_TRUE(less(&tri, &in));
  EXPECT_TRUE(less(&a1, &b1));
  EXPECT_NE(less(&a1, &a2), less(&a2, &a1));  // same name: by address
  EXPECT_EQ(less(&a1, &a2), &a1 < &a2);

  dbMasterCell m("M", dbMasterCellType::CORE, dbMasterCellType::PadUNKNOWN, 1, 1, Point(), {}, {},
                 Symmetry(), nullptr);
  // Name order and index order are opposed here: u1 sorts before u10 by name but has the higher
  // index, so the two comparators must disagree.
  dbCell u1("u1", 1, &m, {}), u10("u10", 0, &m, {});
  dbPin p1(0, &in, &u1), p10(0, &in, &u10), pt(1, &tri, &u1);
  EXPECT_TRUE(less(&p1, &p10));  // equal pin names: by cell name
  EXPECT_TRUE(less(&pt, &p1));
  // By cell index first.
  EXPECT_TRUE(ComparePinsByCellIndexAndDir()(&p10, &p1));
}

}  // namespace
