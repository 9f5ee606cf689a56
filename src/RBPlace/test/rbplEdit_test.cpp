#include <gtest/gtest.h>

#include <set>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "rbplTestUtil.h"

using rbtest::ScratchDir;

// The spacing routines belong to the legaliser; these stand-ins record the
// calls so that the permutation can be checked on its own.
namespace {
struct SpacingCall {
  int alg;
  unsigned first, count;
  std::vector<double> xs;  // x of the run's cells at the call
};
std::vector<SpacingCall> g_calls;
void record(RBPlacement& rbp, int alg, RBPSubRow& sr, unsigned first, unsigned count) {
  SpacingCall c{alg, first, count, {}};
  for (unsigned k = first; k < first + count; ++k)
    c.xs.push_back(rbp.getLocation(sr._cellIds[k]).x);
  g_calls.push_back(c);
}
}  // namespace
void RBPlacement::spaceCellsEqually(RBPSubRow& sr, unsigned first, unsigned count) {
  record(*this, 0, sr, first, count);
}
void RBPlacement::spaceCellsWithPinDimensionsAlg1(RBPSubRow& sr, unsigned first, unsigned count) {
  record(*this, 1, sr, first, count);
}
void RBPlacement::spaceCellsWithPinDimensionsAlg2(RBPSubRow& sr, unsigned first, unsigned count) {
  record(*this, 2, sr, first, count);
}

namespace {

class RBPlaceEditTest : public testing::Test {
 protected:
  void SetUp() override {
    rbp = rbtest::loadQuiet(rbtest::smallDesign().write(dir));
    const HGraphWDimensions& hg = rbp->getHGraph();
    for (const char* n : {"a0", "a1", "a2", "a3", "a4", "a5", "p1", "p2"})
      id[n] = hg.findNodeIndex(n);
  }
  RBPSubRow& sub(unsigned row) { return rbp->_coreRows[row]._subRows[0]; }
  std::vector<unsigned> ids(std::initializer_list<const char*> names) {
    std::vector<unsigned> v;
    for (const char* n : names) v.push_back(id[n]);
    return v;
  }
  ScratchDir dir;
  std::unique_ptr<RBPlacement> rbp;
  std::map<std::string, unsigned> id;
};

TEST_F(RBPlaceEditTest, AvailableSpace) {
  // Row 0: a0 at 10, a1 at 30 (sub-row end 100).
  EXPECT_EQ(rbp->getAvailSpace(id["a0"]), std::make_pair(20.0, 30.0));
  EXPECT_EQ(rbp->getAvailSpace(id["a1"]), std::make_pair(70.0, 100.0));
  rbp->setLocation(id["a1"], Point(12, 0));  // overlaps a0 (width 4)
  EXPECT_EQ(rbp->getAvailSpace(id["a0"]), std::make_pair(2.0, 12.0));
}

TEST_F(RBPlaceEditTest, CellsInBox) {
  struct Case {
    BBox box;
    std::vector<unsigned> cells;
  } cases[] = {
      {BBox(0, 0, 100, 10), ids({"a0", "a1"})},
      {BBox(0, 0, 100, 20), ids({"a0", "a1", "a2", "a3"})},
      {BBox(0, 5, 100, 20), {}},                // bottom not on a row
      {BBox(0, 10, 100, 30), {}},               // top not on a row
      {BBox(14, 0, 20, 10), ids({"a0"})},       // a0 ends at xMin
      {BBox(0, 0, 30, 10), ids({"a0", "a1"})},  // a1 starts at xMax
      {BBox(15, 0, 29, 10), {}},
  };
  for (const Case& c : cases) {
    std::vector<unsigned> got{999};
    BBox box = c.box;
    rbp->getCellsInBBox(box, got);
    std::vector<unsigned> want{999};
    want.insert(want.end(), c.cells.begin(), c.cells.end());
    EXPECT_EQ(got, want) << c.box;
  }
}

TEST_F(RBPlaceEditTest, AffectedCells) {
  std::vector<unsigned> affected{1, 2, 3};
  std::set<unsigned> candidates{id["a1"], id["a5"], id["a0"], id["a3"]};
  rbp->fillInAffectedCells(id["a0"], affected, candidates);
  std::vector<unsigned> want = ids({"a0", "a1", "a5"});
  std::sort(want.begin(), want.end());
  EXPECT_EQ(affected, want);
  std::set<unsigned> one{id["a0"]};
  rbp->fillInAffectedCells(id["a0"], affected, one);  // on two nets, listed once
  EXPECT_EQ(affected, ids({"a0"}));
  std::set<unsigned> none;
  rbp->fillInAffectedCells(id["a0"], affected, none);
  EXPECT_TRUE(affected.empty());
}

TEST_F(RBPlaceEditTest, ExtractAndEmbed) {
  rbp->setLocation(id["a2"], Point(50, 0));
  rbp->setLocation(id["a3"], Point(60, 0));
  RBPSubRow& sr = sub(0);  // a0 10, a1 30, a2 50, a3 60
  const unsigned notIn = rbp->getNumCellsNotInRows();

  std::vector<unsigned> cells{7};
  std::vector<double> offsets{7};
  rbp->extractCellsFromSR(sr, cells, offsets, -5, 35);
  EXPECT_EQ(cells, ids({"a0", "a1"}));
  EXPECT_EQ(offsets, (std::vector<double>{10, 30}));
  EXPECT_EQ(sr._cellIds, ids({"a2", "a3"}));
  EXPECT_FALSE(rbp->isInSubRow(id["a0"]));
  EXPECT_EQ(rbp->getNumCellsNotInRows(), notIn + 2);
  EXPECT_EQ(rbp->getLocation(id["a0"]), Point(10, 0));  // left where it was

  // A range holding no cell.
  rbp->extractCellsFromSR(sr, cells, 0, 40);
  EXPECT_TRUE(cells.empty());
  EXPECT_EQ(sr._cellIds.size(), 2u);

  // Embedding: at an existing offset the new cell goes behind; beyond all, at the end.
  rbp->embedCellsInSR(sr, ids({"a0", "a1"}), std::vector<double>{50, 80});
  EXPECT_EQ(sr._cellIds, ids({"a2", "a0", "a3", "a1"}));
  EXPECT_EQ(rbp->getLocation(id["a1"]), Point(80, 0));
  EXPECT_TRUE(rbp->isInSubRow(id["a1"]));
  EXPECT_EQ(rbp->getNumCellsNotInRows(), notIn);

  // Site offsets, the cell's y set to the row's.
  std::vector<unsigned> siteOffs;
  rbp->extractCellsFromSR(sr, cells, siteOffs, 50u, 200u);
  EXPECT_EQ(cells, ids({"a2", "a0", "a3", "a1"}));
  EXPECT_EQ(siteOffs, (std::vector<unsigned>{50, 50, 60, 80}));
  EXPECT_TRUE(sr._cellIds.empty());
  RBPSubRow& row1 = sub(1);
  rbp->embedCellsInSR(row1, ids({"a0"}), std::vector<unsigned>{0});
  EXPECT_EQ(rbp->getLocation(id["a0"]), Point(0, 10));
  EXPECT_EQ(row1._cellIds.front(), id["a0"]);
}

TEST_F(RBPlaceEditTest, ExtractionNearTheEnd) {
  RBPSubRow& sr = sub(0);
  rbp->setLocation(id["a2"], Point(100, 0));
  rbp->updatePlacement(id["a2"], Point(100.005, 0));  // just beyond the end
  std::vector<unsigned> cells;
  rbp->extractCellsFromSR(sr, cells, 95, 1000);
  EXPECT_EQ(cells, ids({"a2"}));
}

TEST_F(RBPlaceEditTest, EmbedOverSiteRange) {
  RBPSubRow& sr = sub(0);
  std::vector<unsigned> cells;
  rbp->extractCellsFromSR(sr, cells, 0, 100);  // a0 (width 4), a1 (6)
  testing::internal::CaptureStdout();
  rbp->embedCellsInSR(sr, cells, 10u, 200u);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "embedding range [10,100)\nTotal Site Width:      90\nTotal Cell Width:      10\n"
            " ->Space Between Each: 40\n\n");
  EXPECT_EQ(rbp->getLocation(id["a0"]), Point(10, 0));
  EXPECT_EQ(rbp->getLocation(id["a1"]), Point(54, 0));
  EXPECT_EQ(sr._cellIds, ids({"a0", "a1"}));
  rbp->populateCC();
  EXPECT_TRUE(rbp->isConsistent());
  testing::internal::CaptureStdout();
  rbp->embedCellsInSR(sr, {}, 0u, 5u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(RBPlaceEditTest, PermuteCells) {
  RBPSubRow& sr = sub(0);
  rbp->setLocation(id["a2"], Point(50, 0));
  g_calls.clear();
  rbp->permuteCellsInSR(sr, 0, {2, 0, 1});  // a2, a0, a1
  EXPECT_EQ(sr._cellIds, ids({"a2", "a0", "a1"}));
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].alg, 0);
  EXPECT_EQ(g_calls[0].first, 0u);
  EXPECT_EQ(g_calls[0].count, 3u);
  EXPECT_EQ(g_calls[0].xs, (std::vector<double>{10, 11, 12}));  // one site width apart

  rbp->_params.spaceCellsAlg = RBPlacement::Parameters::PIN2;
  rbp->permuteCellsInSR(sr, 1, {0, 1});  // identity: list kept, still re-spaced
  EXPECT_EQ(sr._cellIds, ids({"a2", "a0", "a1"}));
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1].alg, 2);
  rbp->permuteCellsInSR(sr, 0, {});
  EXPECT_EQ(g_calls.back().count, 0u);
  rbp->_params.spaceCellsAlg = 7;
  EXPECT_DEATH(rbp->permuteCellsInSR(sr, 0, {0}), "unknown spacecells value");
}

TEST_F(RBPlaceEditTest, PermuteCellsAndWhitespace) {
  RBPSubRow& sr = sub(0);
  // Widths a0 4, a1 6, a2 2, a3 8: a0 and a1 abut, a gap of 2 spacings
  // after a1, 3.5 after a2, 74.5 after a3.
  rbp->setLocation(id["a0"], Point(0, 0));
  rbp->setLocation(id["a1"], Point(4, 0));
  rbp->setLocation(id["a2"], Point(12, 0));
  rbp->setLocation(id["a3"], Point(17.5, 0));
  ASSERT_EQ(sr._cellIds, ids({"a0", "a1", "a2", "a3"}));
  std::vector<unsigned> identity(11);
  for (unsigned k = 0; k < 11; ++k) identity[k] = k;
  rbp->permuteCellsAndWSInSR(sr, 0, identity);
  EXPECT_EQ(sr._cellIds, ids({"a0", "a1", "a2", "a3"}));
  EXPECT_EQ(rbp->getLocation(id["a0"]).x, 0);
  EXPECT_EQ(rbp->getLocation(id["a1"]).x, 4);
  EXPECT_EQ(rbp->getLocation(id["a2"]).x, 12);
  EXPECT_EQ(rbp->getLocation(id["a3"]).x, 17);  // half a spacing dropped

  // Swap the first two cells (no whitespace between them).
  rbp->permuteCellsAndWSInSR(sr, 0, {1, 0});
  EXPECT_EQ(sr._cellIds, ids({"a1", "a0", "a2", "a3"}));
  EXPECT_EQ(rbp->getLocation(id["a1"]).x, 0);
  EXPECT_EQ(rbp->getLocation(id["a0"]).x, 6);

  // a1 (6 wide at 0), a0 (4 at 6), two pieces of 1, a2: move a2 to the front.
  rbp->permuteCellsAndWSInSR(sr, 0, {4, 0, 1, 2, 3});
  EXPECT_EQ(sr._cellIds, ids({"a2", "a1", "a0", "a3"}));
  EXPECT_EQ(rbp->getLocation(id["a2"]).x, 0);
  EXPECT_EQ(rbp->getLocation(id["a1"]).x, 2);
  EXPECT_EQ(rbp->getLocation(id["a0"]).x, 8);

  // Overlapping cells are pushed apart.
  rbp->setLocation(id["a4"], Point(90, 0));  // a4 width 3
  rbp->setLocation(id["a5"], Point(91, 0));
  const unsigned first = static_cast<unsigned>(
      std::find(sr._cellIds.begin(), sr._cellIds.end(), id["a4"]) - sr._cellIds.begin());
  rbp->permuteCellsAndWSInSR(sr, first, {0, 1});
  EXPECT_EQ(rbp->getLocation(id["a5"]).x, 93);

  EXPECT_DEATH(rbp->permuteCellsAndWSInSR(sr, 0, {0, 0}), "not a permutation");
}

TEST_F(RBPlaceEditTest, FatalReports) {
  RBPSubRow& sr = sub(0);
  EXPECT_DEATH(rbp->embedCellsInSR(sr, ids({"a0"}), std::vector<double>{}),
               "cellIds and spacing do not have the same number of entries");
  // A list out of x order.
  std::swap(sr._cellIds[0], sr._cellIds[1]);  // a1 (30) before a0 (10)
  std::vector<unsigned> cells;
  EXPECT_DEATH(rbp->extractCellsFromSR(sr, cells, 20, 100), "cell left of range after start found");
}

}  // namespace
