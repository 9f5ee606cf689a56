/*
 * Checks how a placement is resized, warped and given new pin positions. The box-to-box transform
 * is tested alone first, then reshapePlacement with its aspect ratio, whitespace and reference
 * file arguments, and last assignPinsToCells. The designs are written out as text and loaded from
 * a scratch directory, and their round numbers let the expected positions be worked out by hand.
 * Both main designs have ten rows that form a 100 x 100 core with its corner at the origin, so
 * resizing the core is a plain multiplication of the coordinates.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "RBPlace/transform.h"
#include "rbplOutTestUtil.h"
#include "rbplTestUtil.h"

using rbtest::Design;
using rbtest::ScratchDir;

namespace {

TEST(TransformTest, BoxOntoBox) {
  // The last argument is a factor per axis. Factors of 1 with the same point given twice must
  // leave any point where it is.
  const BBoxToBBox identity(Point(3, 4), Point(3, 4), Point(1, 1));
  Point p(7.5, -2);
  EXPECT_EQ(identity.apply(p), Point(7.5, -2));

  // Width goes from 10 to 20 and height from 20 to 10, so x maps to 100 + 2x and y to 100 + y / 2.
  // The point (5, 10) lands on (110, 105).
  const BBoxToBBox t(BBox(0, 0, 10, 20), BBox(100, 100, 120, 110));
  Point q(5, 10);
  EXPECT_EQ(t.apply(q), Point(110, 105));
  Placement pl(2);
  pl[0] = Point(0, 0);
  pl[1] = Point(10, 20);
  t(pl);
  EXPECT_EQ(pl[0], Point(100, 100));
  EXPECT_EQ(pl[1], Point(120, 110));
  BBox b(0, 0, 10, 20);
  t(b);
  EXPECT_EQ(b.xMin, 100);
  EXPECT_EQ(b.yMax, 110);

  // A mirror leaves the corners where they map: min above max.
  const BBoxToBBox mirror(Point(0, 0), Point(0, 0), Point(-1, 1));
  BBox m(1, 2, 3, 4);
  mirror(m);
  // The x values 1 and 3 become -1 and -3 without being swapped, which is why the box counts as
  // empty afterwards.
  EXPECT_EQ(m.xMin, -1);
  EXPECT_EQ(m.xMax, -3);
  EXPECT_TRUE(m.isEmpty());
}

TEST(TransformTest, FlatSourceBoxIsFatal) {
  // The factor per axis is target size over source size, so a source width of 0 gives no usable
  // factor.
  EXPECT_DEATH(BBoxToBBox(BBox(0, 0, 0, 5), BBox(0, 0, 1, 1)), "has no positive width");
}

// Core 100 x 100 (10 rows of 10, one sub-row [0, 100]); 100 cells c0..c99 of
// 1 x 1 on a 10 x 10 grid; terminals t0..t3 left, right, top and bottom.
Design squareDesign() {
  Design d;
  std::ostringstream nodes, nets, pl, scl;
  nodes << "T nodes 1.0\nNumNodes : 104\nNumTerminals : 4\n";
  for (unsigned i = 0; i < 100; ++i) nodes << " c" << i << " 1 1\n";
  for (unsigned t = 0; t < 4; ++t) nodes << " t" << t << " 1 1 terminal\n";
  nets << "T nets 1.0\nNumNets : 4\nNumPins : 8\n";
  // Only c0 to c3 have nets, each to the terminal of the same number; the other cells are
  // unconnected.
  for (unsigned t = 0; t < 4; ++t) nets << "NetDegree : 2\n c" << t << " B\n t" << t << " B\n";
  pl << "T pl 1.0\n";
  // Cells sit on the bottom edges of the rows: c23, for example, is at (35, 20).
  for (unsigned i = 0; i < 100; ++i)
    pl << "c" << i << " " << 5 + 10 * (i % 10) << " " << 10 * (i / 10) << "\n";
  // Each terminal lies 10 outside the core and 60 from its centre (50, 50), which makes the angles
  // in the warp tests exact quarter turns.
  pl << "t0 -10 50\nt1 110 50\nt2 50 110\nt3 50 -10\n";
  scl << "T scl 1.0\nNumRows : 10\n";
  for (unsigned r = 0; r < 10; ++r) scl << rbtest::rowBlock(10.0 * r, 10, "N", {{0, 100}});
  d.nodes = nodes.str();
  d.nets = nets.str();
  d.pl = pl.str();
  d.scl = scl.str();
  return d;
}

class ReshapeTest : public testing::Test {
 protected:
  void SetUp() override {
    rbp = rbtest::loadQuiet(squareDesign().write(dir));
    // This copy is taken before a test changes anything, and the expected positions are computed
    // from it. SetUp runs for each test, so every one starts from a freshly loaded placement.
    before = rbp->_placement;
  }
  unsigned idx(const char* name) const { return rbp->getHGraph().findNodeIndex(name); }
  ScratchDir dir;
  std::unique_ptr<RBPlacement> rbp;
  PlacementWOrient before{0};
};

TEST_F(ReshapeTest, NothingAskedChangesNothing) {
  // A value of -1 leaves that argument unasked and a null path means no warp. The comparison is
  // exact because nothing should be recomputed.
  rbp->reshapePlacement(-1, -1, nullptr);
  for (unsigned i = 0; i < before.size(); ++i) EXPECT_EQ(rbp->_placement[i], before[i]);
}

TEST_F(ReshapeTest, WhitespaceKeepsTheAspectRatio) {
  const unsigned c0 = idx("c0");
  // A node at DBL_MAX must be passed over by the scaling; multiplied like the rest it would come
  // out as some other huge number.
  rbp->_placement[c0] = Point(DBL_MAX, DBL_MAX);
  // Cells 100, sites 10000: 50 % whitespace wants 200 of sites, a scale of
  // sqrt(200 / 10000) per side.
  rbp->reshapePlacement(-1, 50, nullptr);
  // The factor is about 0.141, so a cell at x = 15 moves to about 2.12.
  const double s = std::sqrt(0.02);
  EXPECT_EQ(rbp->_placement[c0], Point(DBL_MAX, DBL_MAX));
  for (unsigned i = 0; i < before.size(); ++i) {
    if (i == c0) continue;
    EXPECT_NEAR(rbp->_placement[i].x, before[i].x * s, 1e-9);
    EXPECT_NEAR(rbp->_placement[i].y, before[i].y * s, 1e-9);
  }
}

TEST_F(ReshapeTest, WhitespaceOfTheSiteAreaKeepsEveryNode) {
  rbp->reshapePlacement(-1, 99, nullptr);  // 100 / (1 - 0.99) = 10000
  for (unsigned i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(rbp->_placement[i].x, before[i].x, 1e-9);
    EXPECT_NEAR(rbp->_placement[i].y, before[i].y, 1e-9);
  }
}

TEST_F(ReshapeTest, AspectRatioKeepsTheArea) {
  // The aspect ratio is width over height. An area of 10000 at ratio 4 gives 200 x 50, so x
  // doubles and y halves.
  rbp->reshapePlacement(4, -1, nullptr);  // 200 x 50
  for (unsigned i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(rbp->_placement[i].x, before[i].x * 2, 1e-9);
    EXPECT_NEAR(rbp->_placement[i].y, before[i].y * 0.5, 1e-9);
  }
}

TEST_F(ReshapeTest, WarpAfterTheCurrentTerminalsKeepsEveryNode) {
  rbtest::writeText(dir / "ref.pl",
                    "VESK pl 1.0\n\n# terminals only\nt0 -10 50 : N\nt1 110 50\nt2 50 110 / FS\n"
                    "t3 50 -10 : N /FIXED\n");
  // The reference repeats the current terminal positions, so the warp has no angle to turn by. The
  // lines differ in what follows the coordinates, and all of these forms must be readable.
  const auto c = rbout::capture([&] { rbp->reshapePlacement(1, -1, (dir / "ref.pl").c_str()); });
  EXPECT_NE(c.out.find(" Reading " + dir / "ref.pl" + " ... \n"), std::string::npos) << c.out;
  for (unsigned i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(rbp->_placement[i].x, before[i].x, 1e-9) << i;
    EXPECT_NEAR(rbp->_placement[i].y, before[i].y, 1e-9) << i;
  }
}

TEST_F(ReshapeTest, WarpTurnsTerminalsToTheirReferenceAngles) {
  // Each terminal's reference is its neighbour's place a quarter turn on.
  rbtest::writeText(dir / "ref.pl", "VESK pl 1.0\nt0 50 -10\nt1 50 110\nt2 -10 50\nt3 110 50\n");
  testing::internal::CaptureStdout();
  rbp->reshapePlacement(1, -1, (dir / "ref.pl").c_str());
  testing::internal::GetCapturedStdout();
  // These are the positions from the file, indexed by terminal number. Each is a quarter turn
  // counterclockwise from where the terminal starts: t0 goes from left to bottom, t1 from right to
  // top.
  const Point ref[4] = {{50, -10}, {50, 110}, {-10, 50}, {110, 50}};
  for (unsigned t = 0; t < 4; ++t) {
    const Point p = rbp->_placement[idx(("t" + std::to_string(t)).c_str())];
    // At the reference angle, 60 from the centre like the reference.
    EXPECT_NEAR(p.x, ref[t].x, 1e-9) << t;
    EXPECT_NEAR(p.y, ref[t].y, 1e-9) << t;
  }
  // A node at the centre stays; one halfway to the right edge moves halfway
  // to the top edge (the right terminal's reference is the top).
  rbp->_placement = before;
  // The first warp has moved the nodes, so the placement was put back before these two are set. c1
  // is 25 right of the centre, and the quarter turn takes it to 25 above, at (50, 75).
  rbp->_placement[idx("c0")] = Point(50, 50);
  rbp->_placement[idx("c1")] = Point(75, 50);
  testing::internal::CaptureStdout();
  rbp->reshapePlacement(1, -1, (dir / "ref.pl").c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(rbp->_placement[idx("c0")], Point(50, 50));
  EXPECT_NEAR(rbp->_placement[idx("c1")].x, 50, 1e-9);
  EXPECT_NEAR(rbp->_placement[idx("c1")].y, 75, 1e-9);
}

TEST_F(ReshapeTest, BadArgumentsAndFilesAreFatal) {
  // Each death test runs its statement in a child process, so rbp is still usable for the next
  // one. At 100 per cent the wanted site area, cell area / (1 - 1), would have no finite value.
  EXPECT_DEATH(rbp->reshapePlacement(-1, 100, nullptr),
               "whitespace must be at least 0 and below 100 per cent, got 100");
  EXPECT_DEATH(rbp->reshapePlacement(0, -1, nullptr), "aspect ratio must be positive, got 0");
  EXPECT_DEATH(rbp->reshapePlacement(1, -1, (dir / "missing.pl").c_str()), " Could not open ");
  // A name in the reference file that the design does not have stops the program instead of being
  // skipped.
  rbtest::writeText(dir / "bad.pl", "VESK pl 1.0\nnobody 1 2\n");
  EXPECT_DEATH(rbp->reshapePlacement(1, -1, (dir / "bad.pl").c_str()),
               "Unknown node 'nobody' in reference placement");
}

TEST(ReshapeNoTerminalsTest, WarpWithoutTerminalsIsReported) {
  ScratchDir dir;
  Design d = squareDesign();
  // The rows of squareDesign are kept, so the core is still 100 x 100. Ratio 4 then doubles x, and
  // c1 goes from 15 to 30.
  d.nodes = "T nodes 1.0\nNumNodes : 2\nNumTerminals : 0\n c0 1 1\n c1 1 1\n";
  d.nets = "T nets 1.0\nNumNets : 1\nNumPins : 2\nNetDegree : 2\n c0 B\n c1 B\n";
  d.pl = "T pl 1.0\nc0 5 0\nc1 15 10\n";
  auto rbp = rbtest::loadQuiet(d.write(dir));
  rbtest::writeText(dir / "ref.pl", "VESK pl 1.0\n");
  const auto c = rbout::capture([&] { rbp->reshapePlacement(4, -1, (dir / "ref.pl").c_str()); });
  // A missing set of terminals is only reported on stderr; the resize asked for in the same call
  // still takes place.
  EXPECT_NE(c.err.find("no terminals to warp by"), std::string::npos) << c.err;
  EXPECT_NEAR(rbp->_placement[1].x, 30, 1e-9);  // resized all the same
}

// ----------------------------------------------------------- pin assignment

// A cell c (20 x 10) at (40, 40) with one net to each of four cells placed
// far left, right, below and above; p0 a terminal.
Design starDesign() {
  Design d;
  d.nodes =
      "T nodes 1.0\nNumNodes : 8\nNumTerminals : 1\n c 20 10\n L 2 10\n R 2 10\n B 2 10\n"
      " A 2 10\n M 10 40\n E 10 10\n p0 1 1 terminal\n";
  // The nets of c are listed as left, above, right, below. That is not the order of their
  // directions, so pins handed out in file order would fail the test.
  d.nets =
      "T nets 1.0\nNumNets : 5\nNumPins : 10\n"
      "NetDegree : 2 nL\n c B\n L B\nNetDegree : 2 nA\n c B\n A B\n"
      "NetDegree : 2 nR\n c B\n R B\nNetDegree : 2 nB\n c B\n B B\n"
      "NetDegree : 2 nM\n M B\n p0 B\n";
  // The centre of c is (50, 45). L and R are centred at the same height, and B and A at the same
  // x, so the four directions are exactly left, right, down and up. M is connected only to p0, and
  // E to nothing.
  d.pl = "T pl 1.0\nc 40 40\nL 0 40\nR 90 40\nB 49 0\nA 49 90\nM 0 0\nE 70 70\np0 -5 -5\n";
  std::ostringstream scl;
  scl << "T scl 1.0\nNumRows : 10\n";
  for (unsigned r = 0; r < 10; ++r) scl << rbtest::rowBlock(10.0 * r, 10, "N", {{0, 100}});
  d.scl = scl.str();
  return d;
}

Point pinOf(const RBPlacement& rbp, const char* node, const char* net) {
  const HGraphWDimensions& hg = rbp.getHGraph();
  const unsigned n = hg.findNodeIndex(node);
  const HGFNode& nd = hg.getNodeByIdx(n);
  // k is the position in the node's own edge list, and the pin lookup takes that position, not the
  // net's index.
  for (unsigned k = 0; k < nd.getDegree(); ++k)
    if (hg.getNetNameByIndex(nd.edges()[k]->getIndex()) == net) {
      const PinPoint& p = hg.edgesOnNodePinPoint(k, n);
      return Point(p.x, p.y);
    }
  // This records a failure without stopping the test, so the caller goes on with a default Point.
  ADD_FAILURE() << node << " is not on " << net;
  return Point();
}

TEST(AssignPinsTest, PinsGoToEdgeMidpointsInDirectionOrder) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(starDesign().write(dir));
  const Point termPin = pinOf(*rbp, "p0", "nM");
  rbp->assignPinsToCells(false);
  // Directions: below -pi/2, right 0, above pi/2, left pi; walk distances 0,
  // 15, 30, 45 from the middle of the left edge counterclockwise.
  EXPECT_EQ(pinOf(*rbp, "c", "nB"), Point(0, 5));    // left edge
  // The outline of c is 60 long, so four pins are 15 apart. From (0, 5) the walk goes 5 down to
  // the corner and 10 along the bottom, which gives (10, 0). Offsets are measured from the lower
  // left corner of the cell.
  EXPECT_EQ(pinOf(*rbp, "c", "nR"), Point(10, 0));   // bottom edge
  EXPECT_EQ(pinOf(*rbp, "c", "nA"), Point(20, 5));   // right edge
  EXPECT_EQ(pinOf(*rbp, "c", "nL"), Point(10, 10));  // top edge
  EXPECT_EQ(pinOf(*rbp, "p0", "nM"), termPin);       // terminals keep theirs
  // With false as argument only pins move, so M keeps its height.
  EXPECT_EQ(rbp->getHGraph().getNodeHeight(rbp->getHGraph().findNodeIndex("M")), 40);
}

TEST(AssignPinsTest, ReshapedMacrosTakeWholeRows) {
  ScratchDir dir;
  // The test fixes no single height for M. It checks what must hold for whichever one is chosen,
  // and repeats that on five fresh loads.
  for (int run = 0; run < 5; ++run) {
    auto rbp = rbtest::loadQuiet(starDesign().write(dir));
    const HGraphWDimensions& hg = rbp->getHGraph();
    const unsigned M = hg.findNodeIndex("M"), E = hg.findNodeIndex("E");
    rbp->assignPinsToCells(true);
    const double h = hg.getNodeHeight(M), w = hg.getNodeWidth(M);
    EXPECT_EQ(std::fmod(h, 10), 0) << h;
    EXPECT_GE(h, 20);
    // The area of 400 is kept only as far as a whole-number width allows: a height of 30 gives
    // 13.33, rounded to 13. The width never drops below 1.
    EXPECT_EQ(w, std::max(1.0, std::nearbyint(400 / h)));
    EXPECT_EQ(hg.getNodeHeight(E), 10);  // as tall as the row: not reshaped
    EXPECT_EQ(hg.getNodeWidth(E), 10);
    // Its one pin sits on the new outline.
    const Point p = pinOf(*rbp, "M", "nM");
    // A single pin gets walk distance 0, the middle of the left edge. It must follow the new
    // height, so a height of 20 puts it at (0, 10).
    EXPECT_EQ(p, Point(0, h / 2));
  }
}

TEST(AssignPinsTest, NoRowsLeaveMacrosAlone) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(starDesign().write(dir));
  // The rows are removed after loading, which leaves no row height to build macro heights from.
  // The call must report this and return with M unchanged.
  rbp->_coreRows.clear();
  const auto c = rbout::capture([&] { rbp->assignPinsToCells(true); });
  EXPECT_NE(c.err.find("no core rows to shape macros by"), std::string::npos) << c.err;
  EXPECT_EQ(rbp->getHGraph().getNodeHeight(rbp->getHGraph().findNodeIndex("M")), 40);
}

}  // namespace
