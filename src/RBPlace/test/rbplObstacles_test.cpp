/*
 * Checks how core rows lose the sites that obstacles cover and how they get them back from the
 * backup rows. CutTable cuts a lone row directly; the other tests load a design, so that fixed
 * nodes, macros or an obstacle file make the cuts. A direct cut empties the cell lists of the row
 * it is given, so CutThenRestore lists the cells again before it asks for consistency. Extents are
 * compared with ==, so the ends left by a cut must be exact doubles, not nearly right ones.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "rbplTestUtil.h"

using rbtest::Design;
using rbtest::ScratchDir;

namespace {

using Extents = std::vector<std::pair<double, double>>;

// The pairs come in stored order, so comparing two lists also checks the number and the order of
// the sub-rows.
Extents extents(const RBPCoreRow& row) {
  Extents e;
  for (const RBPSubRow& sr : row._subRows) e.emplace_back(sr._xStart, sr._xEnd);
  return e;
}

// Compared apart from the extents, because a count found by division can be off by one while both
// ends are right.
std::vector<unsigned> siteCounts(const RBPCoreRow& row) {
  std::vector<unsigned> n;
  for (const RBPSubRow& sr : row._subRows) n.push_back(sr._numSites);
  return n;
}

// A site that the box reaches into goes as a whole: the left part ends at the last site line at or
// before xMin, the right part starts at the first one at or after xMax. With spacing 1, a box from
// 10.5 to 20.2 leaves 0 to 10 (10 sites) and 21 to 100 (79 sites), so 11 sites go.
TEST(RBPlaceObstacleTest, CutTable) {
  struct Case {
    const char* what;
    // Width of a site and step between site starts. They differ in the last case, where the box
    // lies in the gap between the site at 0 and the one at 1e40 and so takes no site.
    double width, spacing;
    Extents before;
    double xMin, xMax;
    Extents after;
    std::vector<unsigned> sites;
  } cases[] = {
      {"inside, off the grid", 1, 1, {{0, 100}}, 10.5, 20.2, {{0, 10}, {21, 100}}, {10, 79}},
      {"inside, on the grid", 1, 1, {{0, 100}}, 10, 20, {{0, 10}, {20, 100}}, {10, 80}},
      {"covers the left end", 1, 1, {{0, 100}}, -5, 30, {{30, 100}}, {70}},
      {"covers the right end", 1, 1, {{0, 100}}, 70.5, 130, {{0, 70}}, {70}},
      {"covers all", 1, 1, {{0, 100}}, -5, 100, {}, {}},
      {"touches the right end", 1, 1, {{0, 100}}, 100, 120, {{0, 100}}, {100}},
      {"touches the left end", 1, 1, {{0, 100}}, -20, 0, {{0, 100}}, {100}},
      {"zero width on the grid", 1, 1, {{0, 100}}, 5, 5, {{0, 5}, {5, 100}}, {5, 95}},
      {"zero width off the grid", 1, 1, {{0, 100}}, 5.5, 5.5, {{0, 5}, {6, 100}}, {5, 94}},
      {"remainder narrower than a site", 2, 2, {{0, 20}}, -1, 19, {}, {}},
      {"spacing 2", 2, 2, {{0, 20}}, 5, 7, {{0, 4}, {8, 20}}, {2, 6}},
      {"several sub-rows", 1, 1, {{0, 10}, {20, 30}, {40, 50}}, 5, 45, {{0, 5}, {45, 50}}, {5, 5}},
      {"left part empties", 1, 1, {{0, 100}}, 0.5, 20, {{20, 100}}, {80}},
      // (2 - 1.4) / 0.1 divides to 6.000000000000001: six sites all the same.
      {"on a decimal grid", 0.1, 0.1, {{0, 2}}, 1.4, 1.6, {{0, 1.4}, {1.6, 2}}, {14, 4}},
      // Boxes within rounding of no step from an end only touch it.
      {"just past the left end", 1, 1, {{0, 100}}, 1e-12, 2e-12, {{0, 100}}, {100}},
      {"just before the right end", 1, 1, {{0, 100}}, 100 - 2e-12, 100 - 1e-12, {{0, 100}}, {100}},
      {"between the first two sites of a huge step",
       1,
       1e40,
       {{0, 99e40}},
       476,
       477,
       {{0, 99e40}},
       {100}},
  };
  // The host has no nodes; it lends its splitRowByObstacle, which works on the row it is given.
  RBPlacement host(0, Placement(), {}, rbtest::quietParams());
  for (const Case& c : cases) {
    // The row gets a pointer to pl, so pl is declared first and outlives it.
    PlacementWOrient pl(3);
    RBPCoreRow row(Orient("N"), 10, c.width, Symmetry(), c.spacing, 0, &pl);
    for (const auto& e : c.before) row.appendNewSubRow(e.first, e.second);
    pl[0] = Point(1, 0);
    // One cell is listed so that the empty lists checked below are the work of the cut. They must
    // be empty even where the box just touches the sub-row and the extents stay as they were.
    row._subRows[0].addCell(0);
    host.splitRowByObstacle(row, BBox(c.xMin, -100, c.xMax, 100));
    EXPECT_EQ(extents(row), c.after) << c.what;
    EXPECT_EQ(siteCounts(row), c.sites) << c.what;
    for (const RBPSubRow& sr : row._subRows) {
      EXPECT_TRUE(sr._cellIds.empty()) << c.what;
      // A split adds sub-rows to the vector, and each one must still point to the row that holds
      // it.
      EXPECT_EQ(sr._coreRow, &row);
    }
  }
}

// The small design with extra placement lines and an obstacle file.
std::unique_ptr<RBPlacement> loadWith(const ScratchDir& dir, const std::string& plExtra,
                                      const std::string& obstacles = "",
                                      bool useObstacles = false) {
  // The extra lines follow those of the design, and a later line for a node replaces its point, so
  // a test can move a node by naming it again.
  Design d = rbtest::smallDesign();
  d.pl += plExtra;
  const std::string aux = d.write(dir);
  RBPlacement::Parameters p = rbtest::quietParams();
  if (useObstacles) {
    rbtest::writeText(dir / "obs.txt", obstacles);
    p.obstacleFile = dir / "obs.txt";
  }
  // Standard error is left alone, so that ObstacleFile can capture the warnings around this call.
  testing::internal::CaptureStdout();
  auto rbp = std::make_unique<RBPlacement>(aux.c_str(), p);
  testing::internal::GetCapturedStdout();
  return rbp;
}

TEST(RBPlaceObstacleTest, SitesBelowFixedNodes) {
  ScratchDir dir;
  // a1 (6 x 10) fixed on row 0 ends at row 1's bottom: row 1 is not cut.
  // a3 (8 x 10) fixed in orientation E is 10 wide and 8 tall.
  auto rbp = loadWith(dir, "a1 30 0 : N /FIXED\na3 50 10 : E /FIXED\n");
  const auto& rows = rbp->coreRows();
  // ASSERT rather than EXPECT, as the indexing below would run past the end of a shorter vector.
  ASSERT_EQ(rows.size(), 3u);
  // In x, a1 covers 30 to 36 and the turned a3 covers 50 to 60. The macro m0 stands on the rows
  // too, but it is movable, so loading does not cut below it.
  EXPECT_EQ(extents(rows[0]), (Extents{{0, 30}, {36, 100}}));
  EXPECT_EQ(extents(rows[1]), (Extents{{0, 50}, {60, 100}}));
  EXPECT_EQ(extents(rows[2]), (Extents{{0, 100}}));
  // The backup holds the rows after the cut.
  EXPECT_EQ(extents(rbp->_backupCoreRows[0]), (Extents{{0, 30}, {36, 100}}));
  EXPECT_TRUE(rbp->isConsistent());
}

// Rows of a tenth: a pad at a row line (0.3) cuts neither the row below,
// whose top 0.2 + 0.1 sums to 0.30000000000000004, nor the row above.
TEST(RBPlaceObstacleTest, PadOnADecimalRowLineCutsNoRow) {
  ScratchDir dir;
  Design d;
  d.nodes = "BENCH nodes 1.0\nNumNodes : 2\nNumTerminals : 1\n  c0 0.1 0.1\n  p0 0 0 terminal\n";
  d.nets = "BENCH nets 1.0\nNumNets : 1\nNumPins : 2\nNetDegree : 2\n  c0 O\n  p0 I\n";
  d.pl = "BENCH pl 1.0\n  c0 0 0 : N\n  p0 0.7 0.3 : N /FIXED\n";
  d.scl = "BENCH scl 1.0\nNumRows : 4\n";
  for (double y : {0.0, 0.1, 0.2, 0.3}) d.scl += rbtest::rowBlock(y, 0.1, "N", {{0, 20}}, 0.1, 0.1);
  auto rbp = rbtest::loadQuiet(d.write(dir));
  ASSERT_EQ(rbp->getNumCoreRows(), 4u);
  // A box of no width can split a sub-row without losing a site, as CutTable shows, so the count
  // per sub-row is checked and not just the total.
  for (const RBPCoreRow& row : rbp->coreRows())
    EXPECT_EQ(siteCounts(row), (std::vector<unsigned>{20u}));
  EXPECT_EQ(rbp->getNumSites(), 80u);
}

TEST(RBPlaceObstacleTest, ObstacleFile) {
  struct Case {
    const char* what;
    // Four numbers make a box: xMin, yMin, xMax, yMax. Line ends within a box do not matter. A box
    // over part of a row's height still takes the sites: y 0 to 5 cuts row 0, which reaches up to
    // 10.
    const char* text;
    // Rows left after loading: a row that loses its last site is dropped, as the top row is under
    // the first box.
    unsigned rows;
    Extents row0;
    const char* warning;  // null: none
  } cases[] = {
      {"whole top row and part of row 0",
       "-1 20 101 30\n 10 0\n 20 5\n",
       2,
       {{0, 10}, {20, 100}},
       nullptr},
      {"no final line end", "10 0 20 5", 3, {{0, 10}, {20, 100}}, nullptr},
      {"empty file", "\n", 3, {{0, 100}}, nullptr},
      {"x inverted: ignored",
       "20 0 10 5",
       3,
       {{0, 100}},
       "obstacle 20 0 10 5 is inverted and ignored (in "},
      // Row 0 (y 0 to 10) overlaps the y-range 5..1 taken as written.
      {"y inverted: ignored",
       "\n10 5 20 1\n",
       3,
       {{0, 100}},
       "obstacle 10 5 20 1 is inverted and ignored (in "},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    testing::internal::CaptureStderr();
    auto rbp = loadWith(dir, "", c.text, true);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(rbp->getNumCoreRows(), c.rows) << c.what;
    EXPECT_EQ(extents(rbp->coreRows()[0]), c.row0) << c.what;
    // Sub-rows hold the address of their row, which must be right after rows were cut or dropped.
    for (const RBPCoreRow& row : rbp->coreRows())
      for (const RBPSubRow& sr : row._subRows) EXPECT_EQ(sr._coreRow, &row);
    EXPECT_TRUE(rbp->isConsistent()) << c.what;
    if (c.warning) {
      EXPECT_NE(err.find(c.warning), std::string::npos) << c.what << ": " << err;
      EXPECT_NE(err.find("obs.txt, line " + std::string(c.text[0] == '\n' ? "2" : "1") + ")"),
                std::string::npos)
          << err;
    } else {
      EXPECT_EQ(err, "") << c.what;
    }
  }
}

// The user's file: exit status 1, not an abort.
TEST(RBPlaceObstacleDeathTest, UnreadableObstacleFilesAreFatal) {
  struct Case {
    const char* text;  // null: no file
    const char* message;
  } cases[] = {
      {nullptr, " Could not open obstacle file .*obs\\.txt"},
      {"10 0 20 5\n x 40 0 50 5",
       "obstacle coordinate expected, got 'x' \\(in .*obs\\.txt, line 2\\)"},
      {"10 0 20 5\n40 0\n50",
       "obstacle box of 3 numbers at the end of the file \\(in .*obs\\.txt, line 2\\)"},
      {"10 0 20 nan", "obstacle coordinate expected, got 'nan' \\(in .*obs\\.txt, line 1\\)"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Design d = rbtest::smallDesign();
    const std::string aux = d.write(dir);
    RBPlacement::Parameters p = rbtest::quietParams();
    p.obstacleFile = dir / "obs.txt";
    if (c.text) rbtest::writeText(p.obstacleFile, c.text);
    // The constructor runs in a child process, which must end with status 1; a signal or another
    // status fails the test.
    EXPECT_EXIT(RBPlacement(aux.c_str(), p), ::testing::ExitedWithCode(1), c.message);
  }
}

TEST(RBPlaceObstacleTest, MacrosAndAddedObstacles) {
  ScratchDir dir;
  // m0 (4 x 25) is a movable macro at (80, 0): it covers rows 0 to 2.
  auto rbp = loadWith(dir, "");
  testing::internal::CaptureStdout();
  // m0 ends at y 25, inside row 2 (y 20 to 30), and a row covered in part of its height is cut as
  // well.
  rbp->removeSitesBelowMacros();
  for (const RBPCoreRow& row : rbp->coreRows())
    EXPECT_EQ(extents(row), (Extents{{0, 80}, {84, 100}}));
  EXPECT_TRUE(rbp->isConsistent());

  // A box over all of row 1 drops it; the cells are listed again.
  rbp->addObstacle(BBox(-10, 10, 200, 20));
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(rbp->getNumCoreRows(), 2u);
  // The former row 2 now has index 1, so row indices taken before addObstacle no longer fit.
  EXPECT_EQ(rbp->coreRows()[1]._y, 20);
  rbp->populateCC();
  EXPECT_TRUE(rbp->isConsistent());
  const unsigned a2 = rbp->getHGraph().findNodeIndex("a2");
  EXPECT_FALSE(rbp->isInSubRow(a2));  // its row is gone

  // removeSitesBelowMacros keeps a row without sub-rows.
  ScratchDir dir2;
  Design d = rbtest::smallDesign();
  // The text must occur in the node file, since replace throws std::out_of_range when find fails.
  // The new m0 is as wide as the rows, so from (0, 0) it covers the sites of all three.
  d.nodes.replace(d.nodes.find("m0 4 25"), 7, "m0 100 25");
  d.pl += "m0 0 0\n";
  testing::internal::CaptureStdout();
  RBPlacement wide(d.write(dir2).c_str(), rbtest::quietParams());
  wide.removeSitesBelowMacros();
  testing::internal::GetCapturedStdout();
  // Row indices stay valid here, unlike after addObstacle, but code that walks the rows must cope
  // with an empty _subRows.
  ASSERT_EQ(wide.getNumCoreRows(), 3u);
  EXPECT_TRUE(wide.coreRows()[0]._subRows.empty());
}

TEST(RBPlaceObstacleTest, CutThenRestore) {
  struct Case {
    const char* what;
    BBox box;
  } cases[] = {
      {"on the grid", BBox(10, 0, 20, 10)},
      {"off the grid", BBox(10.5, 3, 20.2, 7)},
      {"top edge at the next row", BBox(10, 0, 20, 10)},
      {"over all rows, partly outside", BBox(-10, -5, 35.5, 40)},
      {"covers a whole row", BBox(-10, 12, 200, 18)},
      {"inside one sub-row end", BBox(95, 20, 100, 30)},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    auto rbp = loadWith(dir, "");
    std::vector<Extents> before;
    for (const RBPCoreRow& row : rbp->coreRows()) before.push_back(extents(row));
    testing::internal::CaptureStdout();
    // Cut without dropping rows, so that the rows still match the backup.
    for (RBPCoreRow& row : rbp->_coreRows)
      if (c.box.yMin < row._y + row._height && row._y < c.box.yMax)
        rbp->splitRowByObstacle(row, c.box);
    // The restore gets the same box as the cut. Off the grid, 10.5 to 20.2 took the 11 sites from
    // 10 to 21, and these must come back whole, not just the part inside the box.
    rbp->addRowsByObstacleFrmBackup(c.box);
    rbp->setCellsInRows();
    rbp->populateCC();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(rbp->getNumCoreRows(), before.size()) << c.what;
    for (unsigned r = 0; r < before.size(); ++r) {
      EXPECT_EQ(extents(rbp->coreRows()[r]), before[r]) << c.what << " row " << r;
      // A single count of 100 shows that the returned sites were merged with their neighbours;
      // three abutting sub-rows would hold the same sites and fail.
      EXPECT_EQ(siteCounts(rbp->coreRows()[r]), std::vector<unsigned>{100u}) << c.what;
    }
    EXPECT_TRUE(rbp->isConsistent()) << c.what;
  }
}

TEST(RBPlaceObstacleTest, RestoreOneOfTwoCuts) {
  ScratchDir dir;
  auto rbp = loadWith(dir, "");
  testing::internal::CaptureStdout();
  RBPCoreRow& row = rbp->_coreRows[0];
  rbp->splitRowByObstacle(row, BBox(10, 0, 20, 10));
  rbp->splitRowByObstacle(row, BBox(40, 0, 50, 10));
  rbp->addRowsByObstacleFrmBackup(BBox(40, 0, 50, 10));
  testing::internal::GetCapturedStdout();
  // The backup has the row without either cut, yet only the sites below the given box return: 40
  // to 50 joins its neighbours to make 20 to 100, and the gap from 10 to 20 stays.
  EXPECT_EQ(extents(rbp->coreRows()[0]), (Extents{{0, 10}, {20, 100}}));
}

TEST(RBPlaceObstacleDeathTest, RestoringSitesThatExist) {
  ScratchDir dir;
  auto rbp = loadWith(dir, "");
  // Nothing was cut, so the sites below the box are still in the row. A restore requires them to
  // be gone and ends the process when they are not.
  EXPECT_DEATH(rbp->addRowsByObstacleFrmBackup(BBox(10, 0, 20, 10)),
               "Sub-rows Inconsistent while merging from backup rows");
}

}  // namespace
