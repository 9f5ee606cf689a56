/*
 * Covers placements with and without orientations: their two text formats, reordering, geometry,
 * selection through a mapping and the generated example layouts. The file tests write small files
 * into the working directory, read them back and remove them at the end. Written numbers must
 * survive exactly, so points are compared with plain equality. Each error case runs in a child
 * process, which lets one test step through a whole table of fatal inputs.
 */
#include "Placement/placement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Combi/mapping.h"
#include "Combi/permut.h"

namespace {

// Returns the whole file as one string; a file that can't be opened gives an empty string.
std::string slurp(const std::string& f) {
  std::ifstream is(f);
  std::stringstream ss;
  ss << is.rdbuf();
  return ss.str();
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// next line opens the file. An earlier file of that name is replaced.
void writeFile(const std::string& f, const std::string& text) { std::ofstream(f) << text; }

// Values that default six-digit formatting would lose.
const Point kAwkward[] = {{1234567.125, -0.1},
                          {0.1 + 0.2, 1e-9},
                          {123456789.0123456, 7},
                          {-3.14159265358979, 2.5e15},
                          {1.0 / 3.0, 1000000.4}};

// The sum 0.1 + 0.2 is stored as 0.30000000000000004, which takes 17 significant digits to read
// back as the same double.
TEST(Placement, PointListRoundTripsExactly) {
  Placement p(5);
  for (unsigned i = 0; i < 5; ++i) p[i] = kAwkward[i];
  std::stringstream ss;
  ss << p;
  const std::string text = ss.str();
  EXPECT_EQ(text.substr(0, 1), "#");
  EXPECT_NE(text.find("\nTotal points : 5\n"), std::string::npos);
  Placement q(ss);
  ASSERT_EQ(q.size(), 5u);
  for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(q[i], p[i]) << i;
}

TEST(Placement, PointListReaderAcceptsCaseAndCrLf) {
  std::istringstream is("# c\r\n\r\nTotal Points : 2\r\n 1 2 \r\n# mid\r\n3 4\r\n");
  Placement q(is);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0], Point(1, 2));
  EXPECT_EQ(q[1], Point(3, 4));
  // Here the last number is ended by the end of the input instead of a line end.
  std::istringstream noEol("Total points : 1\n5 6");
  EXPECT_EQ(Placement(noEol)[0], Point(5, 6));
}

TEST(PlacementDeathTest, PointListReaderErrors) {
  struct {
    const char* text;
    const char* msg;
  } cases[] = {
      {"Totals points : 2\n", "Placement files should start with 'Total points :'"},
      {"Total nodes : 2\n", "Placements files should start with 'Total points :'"},
      {"Total points = 2\n", "Placements files should start with 'Total points :'"},
      {"Total points : 0\n", "Empty placement"},
      {"Total points : x\n", "Number expected"},
      {"Total points : 3\n1 2\n3 4\n", "Number expected, but starts with end of input"},
      {"Total points : 2\n1 2\nfoo 4\n", "Number expected"},
  };
  // Wrong words, a zero count, a count larger than the data and a non-numeric coordinate all have
  // to stop the reader. A short list is noticed as a missing number, not by comparing counts.
  for (auto& c : cases) {
    std::istringstream is(c.text);
    EXPECT_DEATH(Placement{is}, c.msg) << c.text;
  }
}

TEST(PlacementWOrient, NamedNodeFileRoundTripsExactly) {
  std::vector<Point> pts(kAwkward, kAwkward + 5);
  std::vector<Orient> ors = {Orient("N"), Orient("FE"), Orient("W"), Orient("FS"), Orient("E")};
  PlacementWOrient p(pts, ors);
  // The 2 is the number of terminals. The first two points are written as p1 and p2, counted from
  // 1, and the other three as a0 to a2, counted from 0.
  p.save("rt.pl", 2);
  const std::string text = slurp("rt.pl");
  EXPECT_EQ(text.substr(0, 12), "VESK pl 1.0\n");
  // The orientation text is three characters wide with its own leading blank, so N shows two
  // blanks after the colon and FE shows one.
  EXPECT_NE(text.find("\n      p1  1234567.125        -0.1 :  N \n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n      p2 "), std::string::npos);
  EXPECT_NE(text.find("\n      a0 "), std::string::npos);
  EXPECT_NE(text.find("\n      a2 "), std::string::npos);
  EXPECT_NE(text.find(" : FE \n"), std::string::npos);
  // The counts must match those used in saving, because the reader turns names into indices with
  // them: p2 becomes index 1 and a0 becomes index 2, right after the terminals.
  PlacementWOrient q("rt.pl", 2, 3);
  ASSERT_EQ(q.size(), 5u);
  for (unsigned i = 0; i < 5; ++i) {
    EXPECT_EQ(q[i], p[i]) << i;
    EXPECT_EQ(q.getOrient(i), p.getOrient(i)) << i;
  }
  std::remove("rt.pl");
}

TEST(PlacementWOrientDeathTest, UnwritableFileIsFatal) {
  PlacementWOrient p(std::vector<Point>{Point(1, 2)}, std::vector<Orient>{Orient("N")});
  // The first path fails on opening and /dev/full only on writing, so both error checks are
  // reached.
  EXPECT_DEATH(p.save("no-such-dir/x.pl", 0),
               "Could not open placement file 'no-such-dir/x.pl' for writing");
  EXPECT_DEATH(p.save("/dev/full", 0), "Error writing placement file '/dev/full'");
}

TEST(PlacementWOrient, NamedNodeReaderDetails) {
  // Any first word in the header.
  writeFile("d.pl", "BENCH pl 1.0\np1 9 8\n");
  EXPECT_EQ(PlacementWOrient("d.pl", 1, 1)[0], Point(9, 8));
  // The nodes are deliberately out of order, since the name and not the line decides the index.
  // With one terminal, P1 goes to 0, a0 to 1, a1 to 2 and A2 to 3. Letters may be in either case,
  // words after the orientation are skipped, and a node without an orientation becomes N.
  writeFile("d.pl",
            "vesk PL 1.0 trailing\r\n# comment\r\n\r\n"
            "a1 5 6 : FW extra words\r\n"
            "P1 1 2\r\n"
            "a0 3 4\t: S\r\n"
            "A2 7 8");
  PlacementWOrient q("d.pl", 1, 3);
  EXPECT_EQ(q[0], Point(1, 2));
  EXPECT_EQ(q.getOrient(0), Orient("N"));
  EXPECT_EQ(q[1], Point(3, 4));
  EXPECT_EQ(q.getOrient(1), Orient("S"));
  EXPECT_EQ(q[2], Point(5, 6));
  EXPECT_EQ(q.getOrient(2), Orient("FW"));
  EXPECT_EQ(q[3], Point(7, 8));
  std::remove("d.pl");
}

TEST(PlacementWOrientDeathTest, NamedNodeReaderErrors) {
  struct {
    const char* body;
    const char* msg;
  } cases[] = {
      {"p0 1 2\n", "0: terminal index too big"},
      {"p3 1 2\n", "3: terminal index too big"},
      {"a2 1 2\n", "Node exceeds nPts"},
      {"b0 1 2\n", "b encountered instead of 'a' or 'p'"},
      {"a 1 2\n", "Bad node name a"},
      {"a1x 1 2\n", "Bad node name a1x"},
      {"a0 x 2\n", "Number expected"},
      {"a0 1 2\n#c 3 4\n", "# encountered instead of 'a' or 'p'"},
      {"a0123456789012345678901234567890 1 2\n", "Node name longer than 29"},
      {"a0 1 2 : FFFFFFFFFFN\n", "Orientation longer than 9"},
  };
  // With two terminals and two other nodes, the valid names are p1, p2, a0 and a1. A line starting
  // with # is accepted before the first node but is an error after one.
  for (auto& c : cases) {
    writeFile("e.pl", std::string("VESK pl 1.0\n") + c.body);
    EXPECT_DEATH(PlacementWOrient("e.pl", 2, 2), c.msg) << c.body;
  }
  // The version is compared as text, so 1.00 is refused although it is the same number.
  writeFile("e.pl", "VESK pl 1.00\n");
  EXPECT_DEATH(PlacementWOrient("e.pl", 2, 2), "'1.0' expected");
  writeFile("e.pl", "VESK nodes 1.0\n");
  EXPECT_DEATH(PlacementWOrient("e.pl", 2, 2), "'pl' expected. Got nodes");
  writeFile("e.pl", "");
  EXPECT_DEATH(PlacementWOrient("e.pl", 2, 2), "'pl' expected. Got  ");
  EXPECT_DEATH(PlacementWOrient("e.pl", 0, 0), "can't construct an empty PlaceWOrient");
  std::remove("e.pl");
}

TEST(Placement, ReorderAndBack) {
  Placement p(4);
  for (unsigned i = 0; i < 4; ++i) p[i] = Point(i, 10 * i);
  // Entry i is the new index of point i, so point 0 moves to index 2 and point 1 to index 0;
  // reorderBack() undoes the move.
  Permutation perm(4, std::vector<unsigned>{2, 0, 3, 1});
  Placement q = p;
  q.reorder(perm);
  EXPECT_EQ(q[2], p[0]);
  EXPECT_EQ(q[0], p[1]);
  q.reorderBack(perm);
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(q[i], p[i]);

  // Orientations have to travel with their points, or a cell would end up with another cell's
  // orientation.
  PlacementWOrient w(std::vector<Point>(p.begin(), p.end()),
                     {Orient("N"), Orient("E"), Orient("S"), Orient("W")});
  w.reorder(perm);
  EXPECT_EQ(w.getOrient(2), Orient("N"));
  EXPECT_EQ(w.getOrient(0), Orient("E"));
  w.reorderBack(perm);
  EXPECT_EQ(w.getOrient(3), Orient("W"));
}

TEST(PlacementDeathTest, BadPermutationIsFatal) {
  Placement p(3, Point(0, 0));
  Permutation shortPerm(2, std::vector<unsigned>{1, 0});
  EXPECT_DEATH(p.reorder(shortPerm), "Permutation too short");
}

TEST(Placement, PolygonAreaAndInside) {
  // Counterclockwise corners give a positive area, and the same square listed clockwise gives a
  // negative one.
  Placement sq(std::vector<Point>{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  EXPECT_EQ(sq.getPolygonArea(), 1);
  Placement rev(std::vector<Point>{{0, 1}, {1, 1}, {1, 0}, {0, 0}});
  EXPECT_EQ(rev.getPolygonArea(), -1);
  EXPECT_TRUE(sq.isInsidePolygon(Point(0.5, 0.5)));
  EXPECT_FALSE(sq.isInsidePolygon(Point(1.5, 0.5)));
  Placement tri(std::vector<Point>{{0, 0}, {2, 0}, {0, 2}});
  // At height 0.5 the triangle spans x from 0 to 1.5, so -1 lies to its left and a line running
  // right from it crosses two sides.
  EXPECT_FALSE(tri.isInsidePolygon(Point(-1, 0.5)));
  EXPECT_TRUE(tri.isInsidePolygon(Point(0.5, 0.5)));
  EXPECT_FALSE(Placement().isInsidePolygon(Point(0, 0)));
}

TEST(Placement, CentresAndDistance) {
  Placement p(std::vector<Point>{{0, 0}, {2, 4}});
  EXPECT_EQ(p.getCenterOfGravity(), Point(1, 2));
  const double w[] = {1, 3};
  // The sums are 1*0 + 3*2 = 6 and 1*0 + 3*4 = 12, halved to (3, 6). Dividing by the total weight
  // of 4 would give (1.5, 3).
  EXPECT_EQ(p.getCenterOfGravity(w), Point(3, 6));  // divided by the count
  Placement q(std::vector<Point>{{1, 0}, {2, 1}});
  // The two pairs of points are 1 and 3 apart, and the distance between placements is the largest
  // of these, not their sum.
  EXPECT_EQ(p - q, 3);
  EXPECT_EQ(Placement() - Placement(), 0);
  q.flipXY();
  EXPECT_EQ(q[0], Point(0, 1));
}

TEST(PlacementDeathTest, SizeErrors) {
  Placement a(2, Point(0, 0)), b(3, Point(0, 0));
  EXPECT_DEATH((void)(a - b), " Comparing placements of different size");
  EXPECT_DEATH(Placement(0, Point(1, 1)), "Empty placement");
  EXPECT_DEATH(PlacementWOrient(0, Point(1, 1), Orient()), "Empty placement");
  EXPECT_DEATH(PlacementWOrient(std::vector<Point>(2), std::vector<Orient>(3)),
               "points and orients must have same size");
  EXPECT_DEATH(Placement().getCenterOfGravity(), "Empty placement");
}

TEST(Placement, SubPlacementByMapping) {
  PlacementWOrient src(std::vector<Point>{{0, 0}, {1, 1}, {2, 2}},
                       {Orient("N"), Orient("E"), Orient("FS")});
  // Entry i names the source point, so the result takes point 2 first and then point 0. A mapping
  // of size zero gives an empty placement and is not an error.
  Mapping m(2, 3, std::vector<unsigned>{2, 0});
  PlacementWOrient sub(m, src);
  ASSERT_EQ(sub.size(), 2u);
  EXPECT_EQ(sub[0], Point(2, 2));
  EXPECT_EQ(sub.getOrient(0), Orient("FS"));
  EXPECT_EQ(sub[1], Point(0, 0));
  EXPECT_EQ(Placement(Mapping(0, 3), src).size(), 0u);
}

TEST(Placement, Examples) {
  // The requested size of 0 has no effect here: five pads on each of four sides plus a 5 by 5 grid
  // make 45 points. The order is left, right, bottom, top, then the grid with y running fastest.
  Placement ring(Placement::PadRingAndGrid, 0, BBox(0, 0, 6, 6));
  ASSERT_EQ(ring.size(), 45u);
  EXPECT_EQ(ring[0], Point(0, 1));
  EXPECT_EQ(ring[5], Point(6, 1));
  EXPECT_EQ(ring[10], Point(1, 0));
  EXPECT_EQ(ring[15], Point(1, 6));
  EXPECT_EQ(ring[20], Point(1, 1));
  EXPECT_EQ(ring[21], Point(1, 2));

  // Size 0 gives 5 by 5 points, with steps of 4/4 = 1 in x and 8/4 = 2 in y, so the second point
  // is (1, 4).
  Placement grid(Placement::RegularGrid, 0, BBox(1, 2, 5, 10));
  ASSERT_EQ(grid.size(), 25u);
  EXPECT_EQ(grid[0], Point(1, 2));
  EXPECT_EQ(grid[1], Point(1, 4));
  EXPECT_EQ(grid[24], Point(5, 10));

  Placement rnd(Placement::RandomPoints, 100, BBox(0, 0, 10, 10));
  ASSERT_EQ(rnd.size(), 100u);
  // e = 10: [0,2) x=0, [2,5) y=1, [5,7) x=1, [7,10) y=0.
  EXPECT_EQ(rnd[1].x, 0);
  EXPECT_EQ(rnd[4].y, 1);
  EXPECT_EQ(rnd[6].x, 1);
  EXPECT_EQ(rnd[9].y, 0);
  // The points after the first ten have no fixed position, so only their staying inside the box is
  // checked.
  for (unsigned i = 10; i < 100; ++i) EXPECT_TRUE(BBox(0, 0, 10, 10).contains(rnd[i]));
}

TEST(PlacementDeathTest, ExampleErrors) {
  EXPECT_DEATH(Placement(Placement::RegularGrid, 1, BBox(0, 0, 1, 1)),
               "A regular grid needs at least 2 points per side");
  EXPECT_DEATH(Placement(static_cast<Placement::Examples>(7), 3, BBox(0, 0, 1, 1)),
               "Unknown placement example");
}

}  // namespace
