/*
 * Checks boxes, points and angle sweeps against values worked out by hand. The first tests pin
 * down the tolerance for comparing doubles: about 1e-6, relative between two non-zero values and
 * absolute when one is zero. Box tests then show that tolerance deciding whether a side moves or a
 * point counts as inside. Stream tests compare exact text, so a change of number format shows up
 * here.
 */
#include "geometry/bbox.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>

#include "geometry/smartBBox.h"

namespace {

struct EqCase {
  double a, b;
  bool equal;
};

TEST(EqualDouble, ToleranceIsAbsoluteOnlyAgainstZero) {
  const EqCase cases[] = {
      {0, 5e-7, true},
      {5e-7, 0, true},
      {0, 2e-6, false},
      {1e-7, 2e-7, false},
      {1000000, 1000000.4, true},
      {1000000, 1000002, false},
      {-3, -3.000002, true},
      {-3, -3.00001, false},
      {1, 1, true},
      {DBL_MAX, DBL_MAX, true},
      {-1e-7, 1e-7, false},
      {1e-300, 0, true},
      {1e9, 1e9 + 100, true},
      {1, 1.00001, false},
      {1e-9, 2e-9, false},
  };
  for (const EqCase& c : cases) {
    EXPECT_EQ(equalDouble(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    // Both orders are tried, since the answer must not depend on which value comes first.
    EXPECT_EQ(equalDouble(c.b, c.a), c.equal) << c.b << " vs " << c.a;
  }
  // A difference of 0.4 at 1000000 is 4e-7 relative, so the two count as equal and neither is
  // less.
  EXPECT_FALSE(lessThanDouble(1000000, 1000000.4));
  EXPECT_TRUE(lessThanDouble(1, 2));
  EXPECT_FALSE(lessThanDouble(2, 1));
  EXPECT_FALSE(lessThanDouble(1, 1.0000001));
  EXPECT_TRUE(lessThanDouble(1, 1.1));
  EXPECT_FALSE(lessThanDouble(0, 5e-7));
  EXPECT_TRUE(lessThanDouble(0, 1e-5));
}

TEST(EqualDouble, NaNIsNeverEqualNorLess) {
  const double nan = std::nan("");
  for (double other : {0.0, 1.0, -1e9, nan}) {
    EXPECT_FALSE(equalDouble(nan, other)) << other;
    EXPECT_FALSE(equalDouble(other, nan)) << other;
    EXPECT_FALSE(lessThanDouble(nan, other)) << other;
    EXPECT_FALSE(lessThanDouble(other, nan)) << other;
  }
}

TEST(BBox, DefaultIsEmptyAndPrintsSo) {
  BBox b;
  EXPECT_TRUE(b.isEmpty());
  std::ostringstream os;
  os << b;
  EXPECT_EQ(os.str(),
            "Empty BBox: 1.7976931348623157e+308  1.7976931348623157e+308   "
            "-1.7976931348623157e+308  -1.7976931348623157e+308");
  // An empty box has its minima at DBL_MAX and its maxima at -DBL_MAX, so the first point sets all
  // four sides and leaves a box of zero size that is not empty.
  b += Point(3, 4);
  EXPECT_FALSE(b.isEmpty());
  EXPECT_EQ(b.xMin, 3);
  EXPECT_EQ(b.xMax, 3);
  EXPECT_EQ(b.yMin, 4);
  EXPECT_EQ(b.yMax, 4);
  std::ostringstream os2;
  os2 << b;
  EXPECT_EQ(os2.str(), "3  4   3  4");
}

TEST(BBox, AddWithinToleranceDoesNotMoveASide) {
  BBox b(0, 0, 1000000, 10);
  b.add(1000000.4, 5);
  EXPECT_EQ(b.xMax, 1000000);
  // 1000002 is beyond by 2e-6 relative, past the tolerance, and the side moves to the exact new
  // value.
  b.add(1000002, 5);
  EXPECT_EQ(b.xMax, 1000002);
  b.add(-5e-7, 0);
  EXPECT_EQ(b.xMin, 0);
}

TEST(BBox, ExpandToInclude) {
  BBox b(0, 0, 1, 1);
  b.expandToInclude(BBox());
  EXPECT_EQ(b, BBox(0, 0, 1, 1));
  b.expandToInclude(BBox(-1, 0.5, 0.5, 3));
  EXPECT_EQ(b.xMin, -1);
  EXPECT_EQ(b.yMax, 3);
  EXPECT_EQ(b.xMax, 1);
  EXPECT_EQ(b.yMin, 0);
}

TEST(BBox, TolerantContainment) {
  BBox b(0, 0, 1000000, 10);
  EXPECT_TRUE(b.contains(1000000.4, 5));
  EXPECT_FALSE(b.contains(1000002, 5));
  EXPECT_TRUE(b.contains(Point(-5e-7, 10)));
  EXPECT_FALSE(b.contains(Point(-2e-6, 10)));
  EXPECT_TRUE(b.contains(BBox(0, 0, 1000000.5, 10)));
  EXPECT_FALSE(b.contains(BBox(0, 0, 1000002, 10)));
  // 10.0000001 is within 1e-6 relative of 10.
  EXPECT_TRUE(BBox(0, 0, 10, 10).contains(10.0000001, 5));
}

TEST(BBox, IntersectOfDisjointBoxesIsDegenerateNotEmpty) {
  // The larger lower corner is (2,2) and the smaller upper one (1,1); the result has its upper
  // corner raised to (2,2), so min <= max holds.
  BBox r = BBox(0, 0, 1, 1).intersect(BBox(2, 2, 3, 3));
  EXPECT_FALSE(r.isEmpty());
  EXPECT_EQ(r.xMin, 2);
  EXPECT_EQ(r.yMin, 2);
  EXPECT_EQ(r.xMax, 2);
  EXPECT_EQ(r.yMax, 2);
  EXPECT_EQ(r.getArea(), 0);
  BBox s = BBox(0, 0, 2, 2).intersect(BBox(1, -1, 3, 1.5));
  EXPECT_EQ(s.xMin, 1);
  EXPECT_EQ(s.yMin, 0);
  EXPECT_EQ(s.xMax, 2);
  EXPECT_EQ(s.yMax, 1.5);
}

TEST(BBox, ManhattanDistances) {
  BBox b(0, 0, 1, 1);
  // Only the x gap 3 - 1 = 2 counts, as the y ranges overlap.
  EXPECT_EQ(b.mdistTo(BBox(3, -5, 4, 0.5)), 2);
  EXPECT_EQ(BBox(3, -5, 4, 0.5).mdistTo(b), 2);
  EXPECT_EQ(b.mdistTo(BBox(-3, 4, -2, 6)), 2 + 3);
  EXPECT_EQ(b.mdistTo(Point(0.5, 0.5)), 0);
  EXPECT_EQ(b.mdistTo(Point(3, -2)), 2 + 2);
}

TEST(BBox, ReadsFourNumbers) {
  std::istringstream is("1 2 3.5 -4");
  BBox b;
  is >> b;
  EXPECT_EQ(b.xMin, 1);
  EXPECT_EQ(b.yMin, 2);
  EXPECT_EQ(b.xMax, 3.5);
  EXPECT_EQ(b.yMax, -4);
  EXPECT_TRUE(b.isEmpty());  // stored as read
}

TEST(BBoxDeathTest, ReadingANonNumberIsFatal) {
  std::istringstream is("1 2 x 4");
  BBox b;
  EXPECT_DEATH(is >> b, "Number expected");
}

TEST(Point, WritesWidth12AndReadsBackExactly) {
  Point p(1234567.125, -0.1);
  std::ostringstream os;
  os << p;
  // The first number has 11 characters and gets one blank; the second has 4 and gets eight, after
  // the separating blank.
  EXPECT_EQ(os.str(), " 1234567.125         -0.1");
  std::istringstream is(os.str());
  Point q;
  is >> q;
  EXPECT_EQ(q, p);
  // The first coordinate needs more than 12 characters; setw only pads and does not cut, so no
  // digit is lost.
  Point big(123456789.0123, 3e-9);
  std::ostringstream os2;
  os2 << big;
  std::istringstream is2(os2.str());
  is2 >> q;
  EXPECT_EQ(q, big);
}

TEST(SmartBBox, AreaAndInverseAgree) {
  SmartBBox b(BBox(0, 0, 4, 2), Point(1, 0.5));
  // The angle is the same literal the code uses for pi, so the last tangent is 0 and the full 4 *
  // 2 is left.
  EXPECT_DOUBLE_EQ(b.area(3.14159265358979), 8.0);
  // 6.5 is exactly the area swept when the ray points right, 1 * 2 + 3 * 1.5, so it lands on a
  // branch limit.
  for (double s : {0.1, 0.3, 1.0, 2.2, 3.7, 5.0, 6.5, 7.9}) {
    EXPECT_NEAR(b.area(b.invArea(s)), s, 1e-9) << s;
  }
  EXPECT_NEAR(b.segLength(0.0), 1.5, 1e-12);                 // up
  EXPECT_NEAR(b.segLength(1.570796326794895), 3.0, 1e-12);   // right
  EXPECT_NEAR(b.segLength(-1.570796326794895), 1.0, 1e-12);  // left
  Point p(11, 0.5);
  b.coerce(p);
  EXPECT_NEAR(p.x, 4, 1e-12);
  EXPECT_NEAR(p.y, 0.5, 1e-12);
  Point in(2, 1);
  b.coerce(in);
  EXPECT_EQ(in, Point(2, 1));
}

}  // namespace
