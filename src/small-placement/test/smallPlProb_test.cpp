/*
 * Checks how a small placement problem is cut out of a larger placed netlist, and then the basic
 * operations of the problem itself: netlist setup, wirelength, overlap removal and printing. The
 * cutting tests share one graph of five nodes and four nets; each adjusts the placement, flags or
 * fixed cells before constructing a problem, then looks at which nets were kept and with what
 * boxes. Kept nets are renumbered, so an index into the problem is not a net index of the graph.
 * The remaining tests fill small problems by hand.
 */
#include "small-placement/smallPlProb.h"

#include <gtest/gtest.h>

#include "HGraph/hgWDims.h"
#include "smallPlTestUtil.h"

using namespace smpltest;

namespace {

// A dimensioned netlist built from (node, net, x, y) pins; widths given,
// height 10.
struct PinSpec {
  unsigned node, net;
  // Pin position relative to the node's location, not an absolute coordinate.
  float x, y;
};

// Nodes and edges come first, then the pins are queued by index, and finalize() comes last, once
// the queue is complete. The constructor takes the heights before the widths, so swapping the two
// vectors would compile unnoticed.
std::unique_ptr<HGraphWDimensions> makeGraph(const std::vector<double>& widths, unsigned numNets,
                                             const std::vector<PinSpec>& pins) {
  const unsigned n = unsigned(widths.size());
  auto hg = std::make_unique<HGraphWDimensions>(n, 1, HGraphParameters(),
                                                std::vector<double>(n, 10.0), widths);
  for (unsigned i = 0; i < n; ++i) hg->getNodeNames().push_back("c" + std::to_string(i));
  for (unsigned e = 0; e < numNets; ++e) hg->addEdge(1.0);
  for (const PinSpec& p : pins) {
    HGWDimsPin pin;
    pin.nodeIdx = p.node;
    pin.edgeIdx = p.net;
    pin.pin = PinPoint{p.x, p.y, 0.0f, 0.0f};
    hg->_srcSnkPinQueue.push_back(pin);
  }
  hg->finalize();
  return hg;
}

// Gives each node the default orientation, so pin offsets apply unrotated.
PlacementWOrient placeAt(const std::vector<Point>& pts) {
  return PlacementWOrient(pts, std::vector<Orient>(pts.size(), Orient()));
}

void expectBox(const BBox& b, double x0, double y0, double x1, double y1) {
  EXPECT_DOUBLE_EQ(b.xMin, x0);
  EXPECT_DOUBLE_EQ(b.yMin, y0);
  EXPECT_DOUBLE_EQ(b.xMax, x1);
  EXPECT_DOUBLE_EQ(b.yMax, y1);
}

}  // namespace

// Nodes 0 and 1 are in the window (row 0..20 x 0..10); 2, 3 and 4 outside.
// Net 0: 0-1 (inside only). Net 1: 0-2 (2 nearby). Net 2: 1-3-4 (3 and 4
// span the rows). Net 3: 1-3 with 3 on the row's corner.
class SmallProblemCut : public ::testing::Test {
 protected:
  void SetUp() override {
    hg = makeGraph({4, 3, 1, 1, 1}, 4,
                   {{0, 0, 1, 2},
                    {1, 0, 2, 3},
                    {0, 1, 3, 4},
                    {2, 1, 0.5f, 0.5f},
                    {1, 2, 1, 1},
                    {3, 2, 0, 0},
                    {4, 2, 0, 0},
                    {1, 3, 1, 1},
                    {3, 3, 0, 0}});
    // The pins of nodes 3 and 4 on net 2 have zero offsets, so its outside box is -1..25 by
    // -1..12, which covers the row's 0..20 by 0..10.
    pl = placeAt({{0, 0}, {5, 0}, {30, 5}, {-1, -1}, {25, 12}});
    rows = {makeRow(0, 0, 20, 10, 1)};
  }
  std::unique_ptr<HGraphWDimensions> hg;
  PlacementWOrient pl;
  std::vector<SmallPlacementRow> rows;
};

// UINT_MAX in the cell list stands for a dummy cell, whose width is taken from the separate list,
// here 7. Problem cells follow the order of the list, so graph node 1 becomes cell 2 and its pins
// are looked up there.
TEST_F(SmallProblemCut, CellsConstructorKeepsTheEssentialNets) {
  const std::vector<bool> flags(5, true);
  SmallPlacementProblem p(*hg, pl, flags, {false, false, false},
                          std::vector<unsigned>{0, UINT_MAX, 1}, rows, {7}, Verbosity("silent"));
  ASSERT_EQ(p.getNumCells(), 3u);
  EXPECT_EQ(p._cellWidths, (std::vector<double>{4, 7, 3}));
  // Net 2 is dropped (3 and 4 span the rows); nets 0, 1, 3 kept in the order
  // found from cell 0's nets then cell 1's.
  ASSERT_EQ(p.getNumNets(), 3u);
  // Both pins of net 0 belong to cells of the problem, so nothing remains for an outside box.
  EXPECT_TRUE(p._netBBoxes[0].isEmpty());
  // Node 2 lies at (30, 5) and its pin at offset (0.5, 0.5), giving the point (30.5, 5.5).
  expectBox(p._netBBoxes[1], 30.5, 5.5, 30.5, 5.5);
  expectBox(p._netBBoxes[2], -1, -1, -1, -1);
  expectBox(p.getPinOffset(0, 0), 1, 2, 1, 2);
  expectBox(p.getPinOffset(2, 0), 2, 3, 2, 3);
  expectBox(p.getPinOffset(0, 1), 3, 4, 3, 4);
  EXPECT_TRUE(p.getPinOffset(2, 1).isEmpty());
  expectBox(p.getPinOffset(2, 2), 1, 1, 1, 1);
  for (unsigned n = 0; n < 3; ++n) EXPECT_TRUE(p.getPinOffset(1, n).isEmpty());  // dummy
  EXPECT_EQ(p._solutions.size(), 1u);
  EXPECT_FALSE(p._solutions[0]._populated);
  EXPECT_EQ(p._solutions[0]._placement.size(), 3u);
  // Scratch sets are empty again.
  EXPECT_TRUE(SmallPlacementProblem::_seenNets.getIndicesOfSetBits().empty());
  // These sets are static and so shared by all problems; a bit left behind would carry over into
  // the next construction.
  EXPECT_TRUE(SmallPlacementProblem::_mobileCells.getIndicesOfSetBits().empty());
}

// A net can be dropped when its outside pins already span the rows, because moving the cells
// inside then cannot change its length. An outside box equal to the rows' box still counts as
// spanning them.
TEST_F(SmallProblemCut, DropTestNeedsFullCoverIncludingEquality) {
  const std::vector<bool> flags(5, true);
  // Outside pins exactly on the rows' corners: covered, dropped.
  pl[3] = Point(0, 0);
  pl[4] = Point(20, 10);
  SmallPlacementProblem p(*hg, pl, flags, {false, false}, std::vector<unsigned>{0, 1}, rows, {},
                          Verbosity("silent"));
  EXPECT_EQ(p.getNumNets(), 3u);  // nets 0, 1 and 3; net 2 dropped
  // Short by a little on one side: essential.
  pl[4] = Point(20, 9.999);
  // The outside box now ends at y = 9.999 while the row reaches 10, so a pin near the top could
  // still stretch net 2 and it has to stay.
  SmallPlacementProblem q(*hg, pl, flags, {false, false}, std::vector<unsigned>{0, 1}, rows, {},
                          Verbosity("silent"));
  EXPECT_EQ(q.getNumNets(), p.getNumNets() + 1);
}

// This constructor takes a single row and no fixed flags. Cells in one row move in x only, so
// covering 0..20 in x is enough to drop a net.
TEST_F(SmallProblemCut, OneRowConstructorTestsXOnly) {
  const std::vector<bool> flags(5, true);
  pl[3] = Point(-1, 3);
  pl[4] = Point(25, 4);  // y range 3..4 does not cover the row, x does
  SmallPlacementProblem p(*hg, pl, flags, std::vector<unsigned>{0, 1}, rows[0],
                          Verbosity("silent"));
  EXPECT_EQ(p.getNumNets(), 3u);  // net 2 dropped by x alone
  // The same placement given to the constructor for several rows keeps net 2, because there y has
  // to be covered as well.
  SmallPlacementProblem q(*hg, pl, flags, {false, false}, std::vector<unsigned>{0, 1}, rows, {},
                          Verbosity("silent"));
  EXPECT_EQ(q.getNumNets(), 4u);
}

// With its flag cleared, node 2 contributes its location (30, 5) instead of the pin at (30.5,
// 5.5).
TEST_F(SmallProblemCut, ClearFlagUsesTheLocationOnly) {
  std::vector<bool> flags(5, true);
  flags[2] = false;
  SmallPlacementProblem p(*hg, pl, flags, {false, false}, std::vector<unsigned>{0, 1}, rows, {},
                          Verbosity("silent"));
  expectBox(p._netBBoxes[1], 30, 5, 30, 5);
}

TEST_F(SmallProblemCut, FixedCellsAreNotExaminedButKeepTheirPins) {
  const std::vector<bool> flags(5, true);
  // Cell 1 fixed: nets 2 and 3 are reached only through it and are not kept;
  // net 0 is found through cell 0 and cell 1 has its pin on it.
  SmallPlacementProblem p(*hg, pl, flags, {false, true}, std::vector<unsigned>{0, 1}, rows, {},
                          Verbosity("silent"));
  // Cell 0 has pins on nets 0 and 1, which gives the two nets.
  ASSERT_EQ(p.getNumNets(), 2u);
  expectBox(p.getPinOffset(1, 0), 2, 3, 2, 3);
}

TEST(SmallProblemClusters, ClusterPinBoxIsTheUnionShiftedByWidths) {
  // a (width 2) pin (1, 0.5) on e; b (width 3) pin (0.5, 0.5) on e; c outside.
  auto hg = makeGraph({2, 3, 1}, 1, {{0, 0, 1, 0.5f}, {1, 0, 0.5f, 0.5f}, {2, 0, 0, 0}});
  PlacementWOrient pl = placeAt({{0, 0}, {2, 0}, {40, 0}});
  // Each inner list is one cell of the problem: nodes 0 and 1 form a cluster, and the list holding
  // UINT_MAX is a dummy of width 6.
  SmallPlacementProblem p(*hg, pl, std::vector<bool>(3, true), {false, false},
                          std::vector<std::vector<unsigned>>{{0, 1}, {UINT_MAX}},
                          {makeRow(0, 0, 20, 1)}, {6}, Verbosity("silent"));
  ASSERT_EQ(p.getNumCells(), 2u);
  // The cluster is as wide as its members together, 2 + 3 = 5.
  EXPECT_EQ(p._cellWidths, (std::vector<double>{5, 6}));
  ASSERT_EQ(p.getNumNets(), 1u);
  // Node b sits behind a's width of 2, so its pin is at 2 + 0.5 = 2.5. Together with a's pin at 1
  // the box spans x 1..2.5 at y 0.5.
  expectBox(p.getPinOffset(0, 0), 1, 0.5, 2.5, 0.5);
  EXPECT_TRUE(p.getPinOffset(1, 0).isEmpty());
  expectBox(p._netBBoxes[0], 40, 0, 40, 0);
}

TEST(SmallProblemChecks, BadInputsAreReportedNotCrashed) {
  auto hg = makeGraph({2, 3}, 1, {{0, 0, 1, 0.5f}, {1, 0, 0.5f, 0.5f}});
  PlacementWOrient pl = placeAt({{0, 0}, {2, 0}});
  const std::vector<SmallPlacementRow> rows{makeRow(0, 0, 20, 1)};
  EXPECT_DEATH(SmallPlacementProblem(*hg, pl, {true, true}, {false}, std::vector<unsigned>{7}, rows,
                                     {}, Verbosity("silent")),
               rx("node 7 out of range"));
  // The cell list has one dummy but the width list is empty; the two counts must agree.
  EXPECT_DEATH(
      SmallPlacementProblem(*hg, pl, {true, true}, {false, false},
                            std::vector<unsigned>{0, UINT_MAX}, rows, {}, Verbosity("silent")),
      rx("0 dummy widths for 1 dummy cells"));
}

TEST(SmallPlacementNetlist, SetupTwiceIsFatal) {
  SmallPlacementNetlist nl;
  // UINT_MAX marks a netlist that has not been set up yet.
  EXPECT_EQ(nl._numCells, UINT_MAX);
  nl.setup(2, 3);
  // Cell 1 and net 2 are the last valid indices of a 2 by 3 table, and a pin nobody has set reads
  // as empty.
  EXPECT_TRUE(nl.getPinOffset(1, 2).isEmpty());
  EXPECT_DEATH(nl.setup(2, 3), rx("can not call setup for a SmallPlacmentNetlist more than once"));
}

TEST(BaseSmallPlacementProblem, CalculateWL) {
  auto none = emptyProblem({1, 2}, 0, {makeRow(0, 0, 10, 1)});
  // Without nets the sum is zero wherever the cells are.
  EXPECT_EQ(none->calculateWL(Placement(2)), 0.0);

  auto p = emptyProblem({1, 2}, 2, {makeRow(0, 0, 10, 1)});
  p->_netlist.getPinOffset(0, 0) = BBox(0, 0, 1, 1);
  p->_netlist.getPinOffset(1, 0) = BBox(1, 1, 1, 1);
  p->_netlist.getPinOffset(1, 1) = BBox(0, 0, 0, 0);
  // Only net 1 gets an outside point. Net 0 keeps its empty box, which must not stretch the extent
  // of its pins.
  p->_netBBoxes[1] = BBox(-5, 3, -5, 3);
  Placement pl(2);
  pl[0] = Point(0, 0);
  pl[1] = Point(4, 0);
  // Net 0: x 0..5, y 0..1 -> 6. Net 1: x -5..4, y 0..3 -> 12.
  EXPECT_DOUBLE_EQ(p->calculateWL(pl), 18.0);
}

// Cell 0 ends at 4, so cell 1 moves by 1 from 3 to 4. Cell 2 moves by the same 1, from 6 to 7,
// although cell 1 then ends at 4 + 2 = 6; the gap between them is kept.
TEST(BaseSmallPlacementProblem, RemOverlapsPushesRight) {
  auto p = emptyProblem({4, 2, 1}, 0, {makeRow(0, 0, 10, 1)});
  Placement& pl = p->_solutions[0]._placement;
  pl[0] = Point(0, 0);
  pl[1] = Point(3, 0);
  pl[2] = Point(6, 0);
  p->remOverlaps();
  EXPECT_EQ(pl[0].x, 0.0);
  EXPECT_EQ(pl[1].x, 4.0);
  EXPECT_EQ(pl[2].x, 7.0);
  auto one = emptyProblem({4}, 0, {makeRow(0, 0, 10, 1)});
  // A lone cell overlaps nothing and stays at 3; it is not pulled to the row's left end.
  one->_solutions[0]._placement[0] = Point(3, 0);
  one->remOverlaps();
  EXPECT_EQ(one->_solutions[0]._placement[0].x, 3.0);
}

TEST(BaseSmallPlacementProblem, PrintedFormShowsNoneForNetsWithoutOutsidePins) {
  auto p = emptyProblem({1, 2}, 2, {makeRow(0, 0, 10, 1, 0.5)});
  // Net 1 gets a box and net 0 keeps its empty one, so both printed forms appear in the same
  // output.
  p->_netBBoxes[1] = BBox(1, 2, 3, 4);
  std::ostringstream os;
  os << *p;
  const std::string text = os.str();
  EXPECT_EQ(text.rfind("Small Placement Problem\n\nNetlist/Pin Offsets\n", 0), 0u);
  // The row line ends with the site spacing, 0.5, after its two corners.
  EXPECT_NE(text.find("Cell Widths\n          1      2 \n\nRows \n0  [0,0 10,1] - 0.5\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Net Bounding Boxes\n0 none\n1  1  2   3  4\n"), std::string::npos) << text;
}
