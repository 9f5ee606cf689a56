/*
 * Checks the refinement that moves cells between bins to shorten the wirelength. Random designs
 * are spread over a grid of six bins, and the refiner is driven either move by move or through its
 * full pass. Its incrementally kept state (net lengths, exposed-net buckets, bin areas) is
 * compared with values computed afresh from the placement and netlist. The last test goes through
 * the placer instead, where the new lists must reach the bins, the cell map and the point sets.
 */
#include "topdown/briselPart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "HGraph/hgWDims.h"
#include "Placement/pinPlEval.h"
#include "passTestUtil.h"

namespace {

constexpr unsigned kCells = 40, kTerms = 5;

// Turns a node number of the random design into its name, cells first: 39 gives c39, 40 gives t0
// and 44 gives t4.
std::string nodeName(unsigned v) {
  return v < kCells ? "c" + std::to_string(v) : "t" + std::to_string(v - kCells);
}

// Nets of 2 to 7 pins, so some are too large to be exposed.
tdtest::Design randomDesign(std::mt19937& gen) {
  tdtest::Design d;
  d.nodes = bintest::cells(kCells);
  for (unsigned t = 0; t < kTerms; ++t)
    d.nodes.push_back(
        {"t" + std::to_string(t), 1, 1, true, double(gen() % 100), double(gen() % 50), true});
  for (int n = 0; n < 50; ++n) {
    const unsigned k = 2 + gen() % 6;
    std::vector<unsigned> nodes;
    while (nodes.size() < k) {
      // Draws over cells and terminals alike and rejects repeats, so a net has k distinct nodes
      // and may hold several terminals.
      const unsigned v = gen() % (kCells + kTerms);
      if (std::find(nodes.begin(), nodes.end(), v) == nodes.end()) nodes.push_back(v);
    }
    std::vector<tdtest::Pin> pins;
    for (unsigned v : nodes) pins.push_back({nodeName(v), 0.25, 1});
    d.nets.push_back(pins);
  }
  return d;
}

// Lays out three columns by two rows: bin 4 has column 1 and row 1, so it spans x 33.3 to 66.7 and
// y 25 to 50. Cells are dealt at random, so bins hold uneven numbers of them.
std::vector<BrovaBin*> installGrid(bintest::World& w, std::mt19937& gen) {
  std::vector<passtest::BinSpec> specs;
  for (int i = 0; i < 6; ++i)
    specs.push_back(
        {{},
         BBox((i % 3) * 100.0 / 3, (i / 3) * 25.0, (i % 3 + 1) * 100.0 / 3, (i / 3 + 1) * 25.0)});
  for (unsigned c = 0; c < kCells; ++c) specs[gen() % 6].cells.push_back(nodeName(c));
  auto bins = passtest::install(w, specs);
  // The overfill check goes by this limit, and a bin with limit 0 refuses cells, so it is set to
  // the full capacity here.
  for (BrovaBin* b : bins) b->_cellAreaLimit = b->_capacity;
  return bins;
}

// Buckets, per-net lengths and the total against a fresh evaluation.
void checkState(const BriselPart& bp, const HGraphWDimensions& hg) {
  double total = 0.0;
  for (unsigned e = 0; e < hg.getNumEdges(); ++e) {
    const double len = pinPlEval::oneNetHPWL(bp._placement, hg, e, true, true);
    // Exact equality is intended: a stored length must be what the same evaluation gives now. Only
    // the running total, which gathers rounding from many updates, gets a tolerance below.
    ASSERT_EQ(bp._netHPWL[e], len);
    total += len;
    const unsigned pins = hg.getEdgeByIdx(e).getDegree();
    // A net is exposed when it is cut and has 2 to 5 pins. It sits in the bucket for its pin
    // count, so a 4-pin net is in bucket 2, and UINT_MAX marks a net that is in none.
    const bool exposed = bp.netIsCut(e) && pins >= 2 && pins <= 5;
    ASSERT_EQ(bp._exposedNetPos[e] != UINT_MAX, exposed) << "net " << e;
    if (exposed) ASSERT_EQ(bp._exposedNets[pins - 2][bp._exposedNetPos[e]], e);
  }
  // The loop above finds each exposed net at its recorded place; equal counts then show that the
  // buckets hold no stale or repeated entry besides.
  std::size_t inBuckets = 0;
  for (const auto& b : bp._exposedNets) inBuckets += b.size();
  std::size_t exposedCount = 0;
  for (unsigned pos : bp._exposedNetPos) exposedCount += pos != UINT_MAX;
  ASSERT_EQ(inBuckets, exposedCount);
  ASSERT_NEAR(bp.getHPWL(), total, 1e-6 * total);
}

TEST(BriselPart, IncrementalStateMatchesAFreshEvaluation) {
  std::mt19937 gen(114);
  for (int round = 0; round < 3; ++round) {
    bintest::World w(randomDesign(gen));
    auto bins = installGrid(w, gen);
    testing::internal::CaptureStdout();
    BriselPart bp(bins, w.hg(), w.placer->_placement, *w.rbp, BriselPartParams{Verbosity("1_1_1")});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "BriselPart GO! (launching global placement refinement)\n");
    checkState(bp, w.hg());
    for (int k = 0; k < 200; ++k) {
      const unsigned cell = w.id(nodeName(gen() % kCells));
      const unsigned to = gen() % bins.size();
      // The limit is not consulted here and the target may be the cell's own bin, so the
      // bookkeeping is tested for moves that a normal pass might not make. The destination point
      // is worked out before the move changes the state.
      bp.moveCell(cell, to, bp.findBestCaseDest(cell, to));
      ASSERT_EQ(bp._cellBin[cell], to);
      checkState(bp, w.hg());
    }
    for (unsigned b = 0; b < bins.size(); ++b) {
      double area = 0.0;
      for (unsigned c = 0; c < bp._cellBin.size(); ++c)
        if (bp._cellBin[c] == b) area += w.hg().getNodeWidth(c) * w.hg().getNodeHeight(c);
      EXPECT_NEAR(bp._binArea[b], area, 1e-9);
    }
  }
}

TEST(BriselPart, MovesNeverRaiseTheWirelengthAndKeepEveryCellInOneBin) {
  std::mt19937 gen(1114);
  for (int round = 0; round < 4; ++round) {
    bintest::World w(randomDesign(gen));
    auto bins = installGrid(w, gen);
    // Cells scattered, so that moves to bin centres can pay.
    for (unsigned c = 0; c < kCells; ++c) {
      // The offsets stay below 30 and 20 while a bin is about 33.3 by 25, so each cell's location
      // remains within its own bin.
      const BBox& b = w.placer->_cell2Bin[w.id(nodeName(c))]->_bbox;
      w.placer->_placement[w.id(nodeName(c))] = Point(b.xMin + gen() % 30, b.yMin + gen() % 20);
    }
    testing::internal::CaptureStdout();
    BriselPart bp(bins, w.hg(), w.placer->_placement, *w.rbp, BriselPartParams{Verbosity("0_0_0")});
    const double before = bp.getHPWL();
    bp.partitionize(2000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_LE(bp.getHPWL(), before);
    checkState(bp, w.hg());
    std::vector<unsigned> all;
    for (unsigned b = 0; b < bins.size(); ++b) {
      double area = 0.0;
      for (unsigned c : bp._newCellLists[b]) {
        EXPECT_EQ(bp._cellBin[c], b);
        all.push_back(c);
        area += w.hg().getNodeWidth(c) * w.hg().getNodeHeight(c);
      }
      // A bin only receives cells while within its allotted area.
      EXPECT_TRUE(area <= bins[b]->_cellAreaLimit || area <= bins[b]->_totalCellArea);
      // Cells that stayed come first, in their old order.
      std::vector<unsigned> stayed;
      // For example, if a bin held 3, 8, 11 and 8 moved out while 20 moved in, its new list must
      // begin 3, 11.
      for (unsigned c : bins[b]->_cellIds)
        if (bp._cellBin[c] == b) stayed.push_back(c);
      EXPECT_TRUE(std::equal(stayed.begin(), stayed.end(), bp._newCellLists[b].begin()));
    }
    std::sort(all.begin(), all.end());
    // The full count together with the absence of neighbours that are equal after sorting shows
    // that no cell was lost or listed twice.
    EXPECT_EQ(all.size(), kCells);
    EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end());
  }
}

TEST(BriselPart, NoMovesKeepTheLists) {
  std::mt19937 gen(3);
  bintest::World w(randomDesign(gen));
  auto bins = installGrid(w, gen);
  BriselPart bp(bins, w.hg(), w.placer->_placement, *w.rbp, BriselPartParams{Verbosity("0_0_0")});
  const double before = bp.getHPWL();
  // Even with no moves to make, this call must fill the new lists, which then equal the old ones.
  bp.partitionize(0);
  EXPECT_EQ(bp.getHPWL(), before);
  for (unsigned b = 0; b < bins.size(); ++b) EXPECT_EQ(bp._newCellLists[b], bins[b]->_cellIds);
  // A bin with no allotted area takes nothing, even a cell of no area.
  bins[0]->_cellAreaLimit = 0;
  bp._binArea[0] = 0;
  EXPECT_TRUE(bp.willOverfillBin(w.id("c0"), 0));
  // UINT_MAX stands for no bin, which has no limit to exceed.
  EXPECT_FALSE(bp.willOverfillBin(w.id("c0"), UINT_MAX));
}

TEST(BriselPart, WeberBinIsTheOwnBinWithoutOtherPinsInBins) {
  tdtest::Design d;
  d.nodes = bintest::cells(3);
  d.nodes.push_back({"t0", 1, 1, true, 90, 40, true});
  d.nets = {{{"c0"}, {"t0"}}, {{"c1"}, {"c2"}}};
  bintest::World w(d);
  auto bins =
      passtest::install(w, {{{"c0", "c1"}, BBox(0, 0, 50, 50)}, {{"c2"}, BBox(50, 0, 100, 50)}});
  BriselPart bp(bins, w.hg(), w.placer->_placement, *w.rbp, BriselPartParams{Verbosity("0_0_0")});
  // The terminal t0 lies inside the second bin's box but belongs to no bin, so it does not draw c0
  // away. The net of c1 and c2 does count, and each of them is drawn to the other's bin.
  EXPECT_EQ(bp.getWeberBin(w.id("c0")), 0u);
  EXPECT_EQ(bp.getWeberBin(w.id("c1")), 1u);
  EXPECT_EQ(bp.getWeberBin(w.id("c2")), 0u);
}

// The placer's pass installs the new lists and keeps its point sets in step
// with the moved cells.
TEST(BriselPart, PlacerPassUpdatesBinsMapAndPointSets) {
  std::mt19937 gen(9114);
  bintest::World w(randomDesign(gen), {"-brisel", "-briselMoveMultiplier", "40"});
  auto bins = installGrid(w, gen);
  BrovaPlacer& pl = *w.placer;
  testing::internal::CaptureStdout();
  pl.runBriselPart(false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Layer 0 Ave Whitespace after BriselPart: "), std::string::npos);
  std::size_t cells = 0;
  for (BrovaBin* b : bins) {
    cells += b->_cellIds.size();
    for (unsigned c : b->_cellIds) {
      EXPECT_EQ(pl._cell2Bin[c], b);
      EXPECT_EQ(pl._placement[c], b->getCenter());
    }
  }
  EXPECT_EQ(cells, kCells);
  // Both layers must hold the same bins in the same order after the pass, so the refiner changes
  // the bins' contents but not the bin lists.
  EXPECT_EQ(pl._layerBins[0], bins);
  EXPECT_EQ(pl._layerBins[1], bins);
  for (unsigned e = 0; e < w.hg().getNumEdges(); ++e) {
    // The sets are taken by value before the rebuild, since the rebuild replaces what the placer
    // holds and the comparison needs the old state.
    const auto fixed = pl.getPointSet_fixed(e), movable = pl.getPointSet_movable(e);
    pl.buildBothPointSetsForEdge(e);
    // Compares position by position, so the points must also come in the same order as a rebuild
    // gives them.
    auto same = [](const auto& a, const auto& b) {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].location != b[i].location || a[i].multiplicity != b[i].multiplicity) return false;
      return true;
    };
    EXPECT_TRUE(same(fixed, pl.getPointSet_fixed(e)));
    EXPECT_TRUE(same(movable, pl.getPointSet_movable(e))) << "net " << e;
  }
}

}  // namespace
