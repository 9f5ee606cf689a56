/*
 * Builds placements without a row file and checks the rows, pads and bookkeeping that the
 * constructors set up. Most tests write a synthetic netlist with netlist and hand its .aux path to
 * generate, which runs the constructor taking an aspect ratio and a whitespace percentage and
 * keeps its output. Cell sizes are chosen so that the expected core can be worked out by hand. The
 * last two tests cover the constructors that take a ready placement, with or without a hypergraph.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "rbplTestUtil.h"

using rbtest::ScratchDir;

namespace {

// A netlist-only design: `cells` cells of w x h, then the pads (w x h each),
// one net over the first cell and every pad; returns the .aux path.
std::string netlist(const ScratchDir& dir, unsigned cells, double w, double h,
                    const std::vector<std::string>& pads, double padW = 1, double padH = 1,
                    const std::string& extraCells = "") {
  std::ostringstream nodes, nets;
  // `extraCells` counts as one node however long it is, so it must hold exactly one line or
  // NumNodes would not match.
  const unsigned extra = extraCells.empty() ? 0 : 1;
  nodes << "X nodes 1.0\nNumNodes : " << cells + pads.size() + extra
        << "\nNumTerminals : " << pads.size() << "\n";
  for (unsigned i = 0; i < cells; ++i) nodes << "c" << i << " " << w << " " << h << "\n";
  nodes << extraCells;
  for (const std::string& p : pads) nodes << p << " " << padW << " " << padH << " terminal\n";
  // The single net joins c0 to every pad, hence one pin more than there are pads; `cells` must be
  // at least 1 for c0 to exist.
  nets << "X nets 1.0\nNumNets : 1\nNumPins : " << pads.size() + 1
       << "\nNetDegree : " << pads.size() + 1 << "\nc0 O\n";
  for (const std::string& p : pads) nets << p << " I\n";
  rbtest::writeText(dir / "n.nodes", nodes.str());
  rbtest::writeText(dir / "n.nets", nets.str());
  // With only nodes and nets listed, no rows or positions are read and the constructor has to lay
  // out the core itself.
  rbtest::writeText(dir / "n.aux", "RowBasedPlacement : n.nodes n.nets\n");
  return dir / "n.aux";
}

std::vector<std::string> padNames(unsigned n) {
  std::vector<std::string> v;
  for (unsigned i = 0; i < n; ++i) v.push_back("pad" + std::to_string(i));
  return v;
}

std::unique_ptr<RBPlacement> generate(
    const std::string& aux, double ar, double ws, std::string* out = nullptr,
    const RBPlacement::Parameters& params = rbtest::quietParams()) {
  // Only one stdout capture can be active at a time, so callers must not hold one around this
  // call; capturing stderr is independent of it.
  testing::internal::CaptureStdout();
  auto p = std::make_unique<RBPlacement>(aux.c_str(), ar, ws, params);
  const std::string o = testing::internal::GetCapturedStdout();
  if (out) *out = o;
  return p;
}

TEST(RBPlaceGenTest, RowsForWhitespaceAndAspectRatio) {
  ScratchDir dir;
  const std::string aux = netlist(dir, 100, 2, 10, padNames(4));
  auto rbp = generate(aux, 1.0, 20.0);
  // The cells cover 100 * 2 * 10 = 2000. With 20% of the core left free the core area is 2000 /
  // 0.8 = 2500, a 50 x 50 square at aspect ratio 1, which is five rows of height 10.
  ASSERT_EQ(rbp->getNumCoreRows(), 5u);
  for (unsigned k = 0; k < 5; ++k) {
    const RBPCoreRow& row = rbp->coreRows()[k];
    EXPECT_EQ(row._y, 10.0 * k);
    EXPECT_EQ(row._height, 10);
    EXPECT_EQ(row._siteOrient, Orient(k % 2 ? "FS" : "N"));
    EXPECT_EQ(row._siteSymmetry, Symmetry("Y"));
    EXPECT_EQ(row._siteWidth, 1);
    EXPECT_EQ(row._siteSpacing, 1);
    ASSERT_EQ(row._subRows.size(), 1u);
    EXPECT_EQ(row._subRows[0]._xStart, 0);
    EXPECT_EQ(row._subRows[0]._xEnd, 50);
    EXPECT_EQ(row._subRows[0]._numSites, 50u);
    EXPECT_EQ(row._placement, &rbp->_placement);
  }
  // Unpopulated: nothing listed, every coordinate unset, rows backed up.
  EXPECT_FALSE(rbp->rowsPopulated());
  EXPECT_EQ(rbp->getNumCellsNotInRows(), 0u);
  for (unsigned i = 0; i < rbp->getNumNodes(); ++i) {
    EXPECT_FALSE(rbp->isInSubRow(i));
    EXPECT_EQ(rbp->getCellCoord(i), RBCellCoord());
    // Pads come first in the node numbering although netlist writes them after the cells, so here
    // 0 to 3 are pads and cells start at 4.
    EXPECT_EQ(rbp->isFixed(i), i < 4);
    EXPECT_EQ(rbp->isCoreCell(i), i >= 4);
    if (i >= 4) {
      EXPECT_EQ(rbp->getLocation(i), Point(0, 0));
    }
  }
  EXPECT_EQ(rbp->_backupCoreRows.size(), 5u);
  // Passing false leaves out the pads, so the box is just the core.
  EXPECT_EQ(rbp->getBBox(false), BBox(0, 0, 50, 50));
  EXPECT_EQ(rbp->getSitesArea(), 2500);

  // Populating puts the cells into row 0.
  testing::internal::CaptureStdout();
  // The cells all still lie at (0, 0), so all 100 land in row 0, whatever its capacity. The lists
  // have to be filled before populateCC, and isConsistent is checked after both.
  rbp->setCellsInRows();
  rbp->populateCC();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(rbp->coreRows()[0]._subRows[0].getNumCells(), 100u);
  EXPECT_TRUE(rbp->isConsistent());
}

TEST(RBPlaceGenTest, SingleRowForAspectRatioZero) {
  ScratchDir dir;
  const std::string aux = netlist(dir, 100, 2, 10, padNames(2));
  std::string out;
  // The first entry stands for the program name; the verbosity option turns on the messages
  // compared below.
  const char* argv[] = {"t", "-verb", "1_1_1"};
  auto rbp = generate(aux, 0.0, 20.0, &out, RBPlacement::Parameters(3, argv));
  ASSERT_EQ(rbp->getNumCoreRows(), 1u);
  // Aspect ratio 0 asks for one row, so the whole area of 2500 goes into its length: 2500 / 10 =
  // 250.
  EXPECT_EQ(rbp->coreRows()[0]._subRows[0]._xEnd, 250);
  EXPECT_NE(out.find("Loaded netlist only from auxFile\n Netlist contains:\n    2 terminals\n"
                     "    100 core cells\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  Height: 10(1 rows)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Done constructing layout region\n"), std::string::npos);
}

TEST(RBPlaceGenTest, DimensionMessages) {
  ScratchDir dir;
  // The extra cell, 2.5 wide, is the only one without an integer width; it causes a message but
  // does not stop the rows from being built.
  const std::string aux = netlist(dir, 10, 2, 10, {"pa", "pb"}, 1, 1, "odd 2.5 10\n");
  std::string out;
  auto rbp = generate(aux, 0.0, 0.0, &out);
  EXPECT_NE(out.find(") has non-integer width\n"), std::string::npos) << out;
  EXPECT_EQ(rbp->getNumCoreRows(), 1u);
}

TEST(RBPlaceGenDeathTest, ArgumentChecks) {
  ScratchDir dir;
  const std::string aux = netlist(dir, 10, 2, 10, padNames(2));
  const RBPlacement::Parameters p = rbtest::quietParams();
  // Zero is allowed as the request for a single row, but values between 0 and 0.1 are not.
  EXPECT_DEATH(RBPlacement(aux.c_str(), 0.05, 10, p),
               "AspectRatio should be between 0.0 or 1/10th and 10");
  EXPECT_DEATH(RBPlacement(aux.c_str(), 10.5, 10, p),
               "AspectRatio should be between 0.0 or 1/10th and 10");
  EXPECT_DEATH(RBPlacement(aux.c_str(), 1, -1, p),
               "Whitespace should be a percentage, between 0 and 100%");
  EXPECT_DEATH(RBPlacement(aux.c_str(), 1, 101, p),
               "Whitespace should be a percentage, between 0 and 100%");
  // 100 passes the range check, yet it leaves no share of the core for cells, so dividing by that
  // share gives no finite area.
  EXPECT_DEATH(RBPlacement(aux.c_str(), 1, 100, p), "no finite core area");
  ScratchDir big;
  const std::string auxBig = netlist(big, 1000, 2, 10, padNames(2));
  // The accepted limits need a big netlist: an area of 20000 at ratio 0.1 or 10 has sides of about
  // 447 and 45, so even the short side exceeds the row height of 10.
  for (double ar : {0.0, 0.1, 10.0}) {
    auto rbp = generate(auxBig, ar, 0.0);
    EXPECT_GE(rbp->getNumCoreRows(), 1u) << ar;
  }
  // A small netlist with a positive aspect ratio gets no rows.
  ScratchDir tiny;
  // Two cells of 1 x 10 give an area of 20, a square with sides of about 4.5, which is lower than
  // one row of height 10.
  const std::string auxTiny = netlist(tiny, 2, 1, 10, padNames(1));
  EXPECT_DEATH(generate(auxTiny, 1.0, 0.0), " Zero core rows");
}

TEST(RBPlaceGenTest, LinearPlacementPads) {
  ScratchDir dir;
  // The first two names choose a side, and the mixed capitals show that letter case does not
  // matter. The other two pads name no side: pa goes left, pb goes right, and each draws a
  // warning.
  const std::string aux =
      netlist(dir, 8, 2, 10, {"FIXED__ON__the__LEFT", "Fixed__on__the__right", "pa", "pb"});
  testing::internal::CaptureStderr();
  auto rbp = generate(aux, 0.0, 0.0);
  const std::string err = testing::internal::GetCapturedStderr();
  const HGraphWDimensions& hg = rbp->getHGraph();
  EXPECT_EQ(rbp->getLocation(hg.findNodeIndex("FIXED__ON__the__LEFT")), Point(-1, 0));
  EXPECT_EQ(rbp->getLocation(hg.findNodeIndex("Fixed__on__the__right")), Point(8, 0));
  EXPECT_EQ(rbp->getLocation(hg.findNodeIndex("pa")), Point(-1, 0));
  EXPECT_EQ(rbp->getLocation(hg.findNodeIndex("pb")), Point(8, 0));
  std::size_t warnings = 0;
  for (std::size_t p = err.find("In linear placement terms need to be fixed on left or right");
       p != std::string::npos;
       p = err.find("In linear placement terms need to be fixed on left or right", p + 1))
    ++warnings;
  EXPECT_EQ(warnings, 2u);
}

TEST(RBPlaceGenTest, PadsAroundTheCore) {
  // 100 cells of 10 x 10, no whitespace: a 100 x 100 core of ten rows.
  struct Case {
    // `top` also stands for the bottom count. Left gets half of the remaining pads, rounded down,
    // and right the rest: 11 pads with 3 on top and 3 below leave 5, split into 2 and 3.
    unsigned pads, top, left, right;
  } cases[] = {{10, 2, 3, 3}, {11, 3, 2, 3}, {1, 0, 0, 1}};
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string aux = netlist(dir, 100, 10, 10, padNames(c.pads));
    std::string out;
    auto rbp = generate(aux, 1.0, 0.0, &out);
    ASSERT_EQ(rbp->getNumCoreRows(), 10u);
    std::ostringstream want;
    want << "Terminals: " << c.pads << "\n  Top:     " << c.top << "\n  Bottom:  " << c.top
         << "\n  Left:    " << c.left << "\n  Right:   " << c.right << "\n";
    EXPECT_NE(out.find(want.str()), std::string::npos) << out;
    // Sides in order top, bottom, left, right; gap 2 row heights.
    unsigned t = 0;
    // Pads are spread evenly and rounded to whole coordinates: three on a side of 100 start at 0,
    // 33 and 67. The y is the core's top plus two row heights, 100 + 20. For a count of 0 the loop
    // body, and with it the division, is skipped.
    for (unsigned k = 0; k < c.top; ++k, ++t) {
      EXPECT_EQ(rbp->getLocation(t), Point(std::rint(k * 100.0 / c.top), 120)) << t;
      EXPECT_EQ(rbp->getOrient(t), Orient("FS"));
    }
    // Below and to the left, the pad's own size of 1 is added to the gap, giving -20 - 1 = -21,
    // because a location is the pad's lower left corner.
    for (unsigned k = 0; k < c.top; ++k, ++t) {
      EXPECT_EQ(rbp->getLocation(t), Point(std::rint(k * 100.0 / c.top), -21)) << t;
      EXPECT_EQ(rbp->getOrient(t), Orient("N"));
    }
    for (unsigned k = 0; k < c.left; ++k, ++t) {
      EXPECT_EQ(rbp->getLocation(t), Point(-21, std::rint(k * 100.0 / c.left))) << t;
      EXPECT_EQ(rbp->getOrient(t), Orient("E"));
    }
    for (unsigned k = 0; k < c.right; ++k, ++t) {
      EXPECT_EQ(rbp->getLocation(t), Point(120, std::rint(k * 100.0 / c.right))) << t;
      EXPECT_EQ(rbp->getOrient(t), Orient("FW"));
    }
    if (c.pads == 10) {
      // Pads at 120 are 1 wide and high, so the box with pads ends at 121.
      EXPECT_EQ(rbp->getBBox(true), BBox(-21, -21, 121, 121));
    }
  }
}

TEST(RBPlaceGenTest, CrowdedPads) {
  // 20 cells of 1 x 5: a 10 x 10 core of two rows; 40 pads of 3 x 3.
  ScratchDir dir;
  const std::string aux = netlist(dir, 20, 1, 5, padNames(40), 3, 3);
  auto rbp = generate(aux, 1.0, 0.0);
  ASSERT_EQ(rbp->getNumCoreRows(), 2u);
  // Ten pads share a side of 10, and an even split would put them 1 apart; the step is 2 instead,
  // so the last one starts at 18, beyond the core. The gap is again two row heights, here 2 * 5 =
  // 10, which gives 20 and, with the pad size, -10 - 3 = -13.
  for (unsigned t = 0; t < 10; ++t) {
    EXPECT_EQ(rbp->getLocation(t), Point(2.0 * t, 20)) << t;        // top
    EXPECT_EQ(rbp->getLocation(10 + t), Point(2.0 * t, -13)) << t;  // bottom
    EXPECT_EQ(rbp->getLocation(20 + t), Point(-13, 2.0 * t)) << t;  // left
    EXPECT_EQ(rbp->getLocation(30 + t), Point(20, 2.0 * t)) << t;   // right
  }
}

TEST(RBPlaceGenTest, BaseConstructor) {
  Placement pl(3);
  pl[1] = Point(4, 5);
  std::vector<Orient> ors(3, Orient("S"));
  // Without a netlist there are no cell sizes or terminals to go by, so no node counts as fixed or
  // as a core cell, and there are no rows until someone adds them.
  RBPlacement rbp(3, pl, ors, rbtest::quietParams());
  EXPECT_EQ(rbp._hgWDims, nullptr);
  EXPECT_EQ(rbp.getNumNodes(), 3u);
  EXPECT_EQ(rbp.getLocation(1), Point(4, 5));
  EXPECT_EQ(rbp.getOrient(2), Orient("S"));
  EXPECT_EQ(rbp.getNumCoreRows(), 0u);
  EXPECT_TRUE(rbp.getBBox(false).isEmpty());
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_FALSE(rbp.isFixed(i));
    EXPECT_FALSE(rbp.isCoreCell(i));
    EXPECT_EQ(rbp.getCellCoord(i), RBCellCoord());
  }
  EXPECT_EQ(rbp._self, &rbp);
}

TEST(RBPlaceGenTest, HypergraphConstructor) {
  ScratchDir dir;
  const std::string aux = rbtest::smallDesign().write(dir);
  testing::internal::CaptureStdout();
  auto* hg = new HGraphWDimensions(aux.c_str(), nullptr, nullptr, HGraphParameters());
  PlacementWOrient pl(hg->getNumNodes());
  const unsigned p1 = hg->findNodeIndex("p1"), a0 = hg->findNodeIndex("a0");
  // The pad covers x 20 to 21 within row 0, so that row's 0..60 must be split into 0..20 and
  // 21..60.
  pl[p1] = Point(20, 5);  // a fixed pad inside row 0
  pl[a0] = Point(50, 10);
  std::vector<RBPCoreRow> rows;
  for (int k = 0; k < 2; ++k) {
    // No placement is passed to these rows; the constructor has to point its own copies at its own
    // _placement, which is checked below.
    rows.emplace_back(Orient(k ? "FS" : "N"), 10, 1, Symmetry(), 1, 10.0 * k);
    rows.back().appendNewSubRow(0, 60);
  }
  RBPlacement rbp(hg, pl, &rows, rbtest::quietParams());
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(rbp.getNumCoreRows(), 2u);
  ASSERT_EQ(rbp.coreRows()[0]._subRows.size(), 2u);  // cut by the pad
  EXPECT_EQ(rbp.coreRows()[0]._subRows[1]._xStart, 21);
  EXPECT_EQ(rbp.coreRows()[1]._placement, &rbp._placement);
  EXPECT_TRUE(rbp.isInSubRow(a0));
  // The position at y 10 puts a0 into the second row, and it takes over that row's orientation.
  EXPECT_EQ(rbp.getOrient(a0), Orient("FS"));
  EXPECT_TRUE(rbp.isConsistent());
  // The backup is expected to hold the rows as cut by the pad, not as passed in.
  EXPECT_EQ(rbp._backupCoreRows[0]._subRows.size(), 2u);
}

}  // namespace
