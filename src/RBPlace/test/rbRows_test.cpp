/*
 * Checks the rows of a placement and the subrows they are split into: site counts, lookup by x,
 * cell lists, copying and text output. The tests build rows directly on a PlacementWOrient, which
 * the row refers to by pointer. Cell ids are indexes into that placement, and its x values give
 * the order of the cells in a subrow. Each subrow points back to its core row, so copying a row
 * has to set these pointers anew.
 */
#include "RBPlace/rbRows.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Counts how often a text occurs.
int count(const std::string& text, const std::string& part) {
  int n = 0;
  // Moves on by one character after each hit, so overlapping hits count too.
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// The count is r + 1, where r is (length - width) / spacing rounded to the nearest integer. Width
// 1, spacing 2 and length 19 give 18 / 2 = 9, so 10 sites. A length below one width gives 0
// without a warning. The 0.19 case makes sure that a small floating point error in r does not
// count as a bad length.
TEST(RBPSubRowTest, SiteCounts) {
  struct Case {
    double w, s, x0, x1;
    unsigned sites;
    bool warns;
  } cases[] = {
      {1, 1, 0, 1, 1, false},      // exactly one site
      {1, 1, 0, 0.5, 0, false},    // narrower than a site
      {1, 1, 0, 100, 100, false},  //
      {1, 2, 0, 19, 10, false},    // spacing larger than the width
      {1, 1, 0, 10.5, 11, true},   // r = 9.5 rounds to 10 (to even)
      {1, 1, 0, 11.5, 11, true},   // r = 10.5 rounds to 10
      {0.19, 0.19, 0, 0.19 * 7, 7, false},
  };
  for (const Case& c : cases) {
    PlacementWOrient pl(1);
    // The arguments after the orientation are height, site width, symmetry, site spacing, y and
    // the placement.
    RBPCoreRow row(Orient("N"), 10, c.w, Symmetry(), c.s, 0, &pl);
    // googletest allows one capture per stream at a time, so both are started and released within
    // each pass.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    RBPSubRow sr(c.x0, c.x1, row);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sr._numSites, c.sites) << c.x0 << " " << c.x1;
    // The same warning has to appear once on stderr and once on stdout.
    EXPECT_EQ(count(err, "subRow length is not a multiple of site spacing"), c.warns ? 1 : 0)
        << err;
    EXPECT_EQ(count(out, "subRow length is not a multiple of site spacing"), c.warns ? 1 : 0);
  }
}

// The length 10.5 is not a whole number of sites. Going through the row prints the warning twice
// on each stream, where a subrow built directly prints it once.
TEST(RBPSubRowTest, AppendNewSubRowCountsTwice) {
  PlacementWOrient pl(1);
  RBPCoreRow row(Orient("N"), 10, 1, Symmetry(), 1, 0, &pl);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  row.appendNewSubRow(0, 10.5);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(row._subRows.back()._numSites, 11u);
  EXPECT_EQ(count(err, "(Warning in"), 2);
  EXPECT_EQ(count(out, "SiteWidth: 1"), 2);
  EXPECT_EQ(row._subRows.back()._coreRow, &row);
}

// The result is the first subrow whose end lies beyond x, or the last one if there is none. So x
// 10, the end of the first subrow, and x 15 in the gap both give subrow 1, while 100 gives 2.
TEST(RBPCoreRowTest, FindSubRow) {
  PlacementWOrient pl(1);
  RBPCoreRow row(Orient("N"), 10, 1, Symmetry(), 1, 0, &pl);
  row.appendNewSubRow(0, 10);
  row.appendNewSubRow(20, 30);
  row.appendNewSubRow(30, 40);
  struct Case {
    double x;
    unsigned idx;
  } cases[] = {{-5, 0}, {0, 0},  {5, 0},  {10, 1}, {15, 1},
               {20, 1}, {30, 2}, {35, 2}, {40, 2}, {100, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(row.findSubRowIdx(c.x), c.idx) << c.x;
    // The iterator form has to agree with the index form.
    EXPECT_EQ(row.findSubRow(c.x) - row._subRows.begin(), long(c.idx));
  }
}

// There is no subrow to return, so the lookup ends the program. The row is built without a
// placement, which the lookup does not need.
TEST(RBPCoreRowDeathTest, FindSubRowInEmptyRow) {
  RBPCoreRow row(Orient("N"), 10, 1, Symmetry(), 1, 0);
  EXPECT_DEATH(row.findSubRow(3.0), "Request to find subrow in empty corerow\\.");
}

TEST(RBPSubRowTest, CellListOperations) {
  PlacementWOrient pl(6);
  const double xs[] = {5, 1, 5, 9, 3, 5};
  for (unsigned i = 0; i < 6; ++i) pl[i] = Point(xs[i], 0);
  RBPCoreRow row(Orient("N"), 10, 1, Symmetry(), 1, 0, &pl);
  row.appendNewSubRow(0, 20);
  RBPSubRow& sr = row._subRows[0];
  sr.addCell(0);  // 5
  sr.addCell(1);  // 1
  sr.addCell(3);  // 9
  sr.addCell(2);  // 5: before the cell already at 5
  EXPECT_EQ(sr._cellIds, (std::vector<unsigned>{1, 2, 0, 3}));
  EXPECT_FALSE(sr._isUnsorted);
  // Cell 4 lies at x 3 but goes behind cell 3 at x 9. Appending does not look for the right place;
  // it only marks the list as unsorted.
  sr.addCellToEnd(4);
  EXPECT_TRUE(sr._isUnsorted);
  sr.sortCellsByLoc();
  EXPECT_FALSE(sr._isUnsorted);
  // Only the first two places are checked, since cells 0 and 2 share x 5 and their order after
  // sorting is left open.
  EXPECT_EQ(sr._cellIds.front(), 1u);
  EXPECT_EQ(sr._cellIds[1], 4u);
  sr.removeCell(4);
  // With a coordinate the given position decides: cell 5 goes to the front although it lies at x 5
  // and cell 1 at x 1.
  sr.addCell(5, RBCellCoord(0, 0, 0));
  EXPECT_EQ(sr._cellIds.front(), 5u);
  // The id matches no cell and is not looked at, so the front cell 5 goes.
  sr.removeCell(12345, RBCellCoord(0, 0, 0));  // by position
  EXPECT_EQ(sr._cellIds.front(), 1u);
  // Without a coordinate the id has to be in the list, or the program ends.
  EXPECT_DEATH(sr.removeCell(77), "tried to remove a cell from a subrow it is not in");
}

TEST(RBPCoreRowTest, CopyDropsCellsAssignmentKeepsThem) {
  PlacementWOrient pl(3);
  pl[0] = Point(1, 0);
  pl[1] = Point(2, 0);
  RBPCoreRow row(Orient("FS"), 10, 1, Symmetry("Y"), 1, 0, &pl);
  row.appendNewSubRow(0, 10);
  row.appendNewSubRow(20, 30);
  row._subRows[0].addCell(0);
  row._subRows[0].addCell(1);

  // The copy takes the subrow extents and the placement pointer but starts with empty cell lists,
  // and its subrows point to the copy.
  RBPCoreRow copy(row);
  ASSERT_EQ(copy._subRows.size(), 2u);
  EXPECT_TRUE(copy._subRows[0]._cellIds.empty());
  EXPECT_EQ(copy._subRows[0]._coreRow, &copy);
  EXPECT_EQ(copy._subRows[1]._xStart, 20);
  EXPECT_EQ(copy._placement, &pl);

  PlacementWOrient other(3);
  // Height, spacing, y and orientation differ from row, so equal values afterwards can only come
  // from the assignment.
  RBPCoreRow target(Orient("N"), 5, 2, Symmetry(), 2, 50, &other);
  target = row;
  EXPECT_EQ(target._subRows[0]._cellIds, (std::vector<unsigned>{0, 1}));
  EXPECT_EQ(target._subRows[0]._coreRow, &target);
  EXPECT_EQ(target._placement, &other);  // keeps its own placement...
  EXPECT_EQ(other[1].x, 2);              // ...which got the source's points
  EXPECT_EQ(target._y, 0);
  EXPECT_EQ(target._siteOrient, Orient("FS"));
}

// Without a symmetry the line for it is left out. The second subrow starts off the integer grid
// and still has (10 - 1) / 1 + 1 = 10 sites.
TEST(RBPCoreRowTest, SaveBlock) {
  PlacementWOrient pl(1);
  RBPCoreRow row(Orient("FS"), 16, 1, Symmetry(), 1, 32, &pl);
  row.appendNewSubRow(0, 100);
  row.appendNewSubRow(120.5, 130.5);
  std::ostringstream os;
  row.save(os);
  EXPECT_EQ(os.str(),
            "CoreRow Horizontal\n"
            " Coordinate   :         32\n"
            " Height       :         16\n"
            " Sitewidth    :          1\n"
            " Sitespacing  :          1\n"
            " Siteorient   :        FS \n"
            " SubrowOrigin :          0 Numsites :        100\n"
            " SubrowOrigin :      120.5 Numsites :         10\n"
            "End\n");
  // Six digits would turn this height into 1.23457e+06, so a reader would get another row height.
  RBPCoreRow sym(Orient("N"), 1234567.25, 0.1, Symmetry("Y X"), 0.1, 7, &pl);
  std::ostringstream os2;
  sym.save(os2);
  // A number the six-digit form would change is written exactly.
  EXPECT_NE(os2.str().find(" Height       : 1234567.25\n"), std::string::npos) << os2.str();
  EXPECT_NE(os2.str().find(" Sitesymmetry :       Y X \n"), std::string::npos) << os2.str();
}

// The row prints its y with the height added in brackets and the sites summed over its subrows,
// then one line per subrow.
TEST(RBPCoreRowTest, Printouts) {
  PlacementWOrient pl(1);
  RBPCoreRow row(Orient("N"), 10, 1, Symmetry(), 1, 20, &pl);
  row.appendNewSubRow(0, 50);
  std::ostringstream os;
  os << row;
  EXPECT_EQ(os.str(),
            "RBPCoreRow y: 20(+10)  SubRows: 1 Total Sites: 50\n"
            "  RBPSubRow (      0 ->     50)  cells:    0 sites:   50 spacing:    1(   1)\n");
}

// Rows built without a placement all point to one shared object of size 0. The two rows differ
// only in y, which is what puts a before b.
TEST(RBPCoreRowTest, EmptyPlacementIsShared) {
  RBPCoreRow a(Orient("N"), 1, 1, Symmetry(), 1, 0);
  RBPCoreRow b(Orient("N"), 1, 1, Symmetry(), 1, 5);
  EXPECT_EQ(a._placement, b._placement);
  EXPECT_EQ(a._placement, &RBPCoreRow::emptyPlacement());
  EXPECT_EQ(a._placement->size(), 0u);
  EXPECT_TRUE(a < b);
}

}  // namespace
