/*
 * Exercises box lists, the dot writer for plots and sub-placements. Box lists go out through a
 * string stream and come back through the reading constructor, while drawing results are compared
 * as whole texts built by the helper lines(). Fatal input is covered by death tests, which run the
 * statement in a child process and match its error output, so the parent goes on to the next
 * check.
 */
#include "Placement/layoutBBoxes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Placement/subPlacement.h"
#include "Placement/xyDraw.h"

namespace {

TEST(LayoutBBoxes, SaveReadRoundTripAndLocate) {
  LayoutBBoxes b;
  b.push_back(BBox(0, 0, 1.1, 2));
  // Default stream formatting keeps six significant digits and would turn 1234567.3 into
  // 1.23457e+06, so the exact comparisons below hold only if the writer keeps more digits.
  b.push_back(BBox(1.1, 0, 1234567.3, 2.000001));
  std::stringstream ss;
  b.saveBlocks(ss);
  EXPECT_EQ(ss.str().substr(0, 17), "Total blocks : 2\n");
  LayoutBBoxes r(ss);
  ASSERT_EQ(r.size(), 2u);
  for (unsigned i = 0; i < 2; ++i) {
    EXPECT_EQ(r[i].xMin, b[i].xMin);
    EXPECT_EQ(r[i].yMin, b[i].yMin);
    EXPECT_EQ(r[i].xMax, b[i].xMax);
    EXPECT_EQ(r[i].yMax, b[i].yMax);
  }
  EXPECT_EQ(r.locate(Point(1.1, 1)), 0u);  // shared side: the first block
  EXPECT_EQ(r.locate(Point(5, 1)), 1u);
  // No box holds this point, so locate() returns the number of boxes, here 2.
  EXPECT_EQ(r.locate(Point(5, 9)), 2u);
  EXPECT_FALSE(r.contains(Point(5, 9)));
}

TEST(LayoutBBoxesDeathTest, FailedWriteIsFatal) {
  LayoutBBoxes b;
  b.push_back(BBox(0, 0, 1, 2));
  // On Linux /dev/full opens normally but refuses the data, so this reaches the write check and
  // not the open check.
  EXPECT_DEATH(b.save("/dev/full"), "Error writing block file '/dev/full'");
}

TEST(LayoutBBoxesDeathTest, ReaderErrors) {
  struct {
    const char* text;
    const char* msg;
  } cases[] = {{"Total boxes : 1\n", "Blocks files should start with 'Total blocks :'"},
               {"Total blocks : 0\n", "Empty box list"},
               {"Total blocks : 2\n0 0 1 1\n", "Number expected, but starts with end of input"}};
  for (auto& c : cases) {
    std::istringstream is(c.text);
    EXPECT_DEATH(LayoutBBoxes{is}, c.msg);
  }
  EXPECT_DEATH(LayoutBBoxes(static_cast<const char*>(nullptr)), "file name is empty");
  EXPECT_DEATH(LayoutBBoxes("/nonexistent/dir/x"), "error opening block file");
}

std::string lines(std::initializer_list<std::pair<double, double>> pts) {
  std::ostringstream os;
  for (auto& p : pts) os << Point(p.first, p.second) << "\n";
  return os.str();
}

TEST(XyDraw, LinesAndRectangles) {
  std::ostringstream os;
  xyDrawLine(os, Point(0, 0), Point(10, 0), 3);
  EXPECT_EQ(os.str(), lines({{0, 0}, {5, 0}, {10, 0}}));
  std::ostringstream r1;
  xyDrawRectangle(r1, BBox(0, 0, 2, 1), 1);
  EXPECT_EQ(r1.str(), lines({{0, 0}, {0, 1}, {2, 1}, {2, 0}, {0, 0}}));
  std::ostringstream r2;
  xyDrawRectangle(r2, BBox(0, 0, 2, 1), 2);
  // With two dots each side writes both its ends, so the inner corners appear twice and the
  // outline closes by itself. With one dot, as above, the start corner has to be repeated at the
  // end.
  EXPECT_EQ(r2.str(), lines({{0, 0}, {0, 1}, {0, 1}, {2, 1}, {2, 1}, {2, 0}, {2, 0}, {0, 0}}));
  std::ostringstream r3;
  testing::internal::CaptureStderr();
  xyDrawRectangle(r3, BBox(), 2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r3.str(), "");
  EXPECT_NE(err.find("Drawing an empty rectangle"), std::string::npos);
  std::ostringstream pts;
  xyDrawPoints(pts, Placement(std::vector<Point>{{1, 2}, {3, 4}}));
  EXPECT_EQ(pts.str(), lines({{1, 2}}) + "\n" + lines({{3, 4}}) + "\n");
}

TEST(XyDrawDeathTest, Errors) {
  std::ostringstream os;
  EXPECT_DEATH(xyDrawLine(os, Point(0, 0), Point(1, 1), 0), "Need at least one dot");
  EXPECT_DEATH(xyDrawLines(os, Placement(2), Placement(3), 2), "Size mismatch in line draw data");
}

TEST(SubPlacement, ViewAndRenumber) {
  Placement full(std::vector<Point>{{0, 0}, {1, 1}, {2, 2}, {3, 3}});
  // Sub-cell 0 shows full cell 3 and sub-cell 1 shows full cell 1.
  SubPlacement sp(full, Mapping(2, 4, std::vector<unsigned>{3, 1}));
  EXPECT_EQ(sp.size(), 2u);
  EXPECT_EQ(sp[0], Point(3, 3));
  EXPECT_EQ(sp[1], Point(1, 1));
  // The permutation sends old cell 3 to 0 and old cell 1 to 2, and the sub-placement must follow
  // its cells to those new numbers.
  sp.renumber(Mapping(4, 4, std::vector<unsigned>{3, 2, 1, 0}));
  EXPECT_EQ(sp.cell(0), 0u);
  EXPECT_EQ(sp.cell(1), 2u);
}

TEST(SubPlacementDeathTest, InconsistentInputIsFatal) {
  Placement full(3);
  EXPECT_DEATH(SubPlacement(full, Mapping(1, 4, std::vector<unsigned>{0})),
               "Can't construct Sub Placement: mapping and placement inconsistent");
  // An unassigned cell would index outside the placement.
  EXPECT_DEATH(SubPlacement(full, Mapping(1, 3)), "unassigned or out of range");
  SubPlacement sp(full, Mapping(1, 3, std::vector<unsigned>{2}));
  EXPECT_DEATH(sp.renumber(Mapping(2, 3, std::vector<unsigned>{0, 1})),
               "Can't reorder a subplacement: wrong permutation size");
}

}  // namespace
