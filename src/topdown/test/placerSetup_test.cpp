/*
 * Checks the state of a placer before any partitioning: the root bin, the obstacles, the option
 * limits, the macro marks and the counters. setUp constructs the placer with the SetupOnly tag, so
 * the tests see this state untouched, while the last test runs the main constructor through to
 * placed cells. The placer keeps its own cell positions during set-up but marks macros in the
 * hypergraph of the placement it was given, so those marks outlive it. Timers, floorplanning
 * statistics and floorplanning marks are static and shared between placers, which is why set-up
 * has to clear them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "tdTestUtil.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

namespace {

using tdtest::quiet;

// Names such as a7 and p1, the 49 movable cells and the core size expected below all come from
// this design, so its data and the tests have to change together.
const std::string kD50 = std::string(ZOV_TEST_DATA) + "/d50/d50.aux";

using tdtest::Captured;

// Constructs a placer with its output captured. The text is copied after done, which ends the
// capture, and replaces what out held before.
std::unique_ptr<BrovaPlacer> setUp(RBPlacement& rbp, const BrovaParameters& p,
                                   std::string* out = nullptr) {
  Captured c;
  auto placer = std::make_unique<BrovaPlacer>(rbp, p, nullptr, BrovaPlacer::SetupOnly{});
  c.done();
  if (out) *out = c.out;
  return placer;
}

TEST(PlacerSetup, RootBinHoldsEveryMovableCellAtItsCentreFacingNorth) {
  auto rbp = tdtest::load(kD50);
  // The bin counter is static and runs on through all tests of the process, so numbers are
  // compared relative to this value, read before set-up.
  const unsigned firstNum = BrovaBin::_nextBinNum;
  std::string out;
  auto placer = setUp(*rbp, quiet(), &out);
  ASSERT_EQ(placer->_layerBins[0].size(), 1u);
  EXPECT_TRUE(placer->_layerBins[1].empty());
  EXPECT_TRUE(placer->_placedBins.empty());
  EXPECT_EQ(placer->_curLayerBins, &placer->_layerBins[0]);
  EXPECT_EQ(placer->_layer, 0u);
  const BrovaBin& root = *placer->_layerBins[0][0];
  EXPECT_EQ(root._name, "BIN");
  EXPECT_EQ(root._binNum, firstNum);
  EXPECT_EQ(BrovaBin::_nextBinNum, firstNum + 1);
  const unsigned a7 = tdtest::nodeIndex(*rbp, "a7");  // fixed inside the core
  EXPECT_EQ(std::count(root._cellIds.begin(), root._cellIds.end(), a7), 0);
  EXPECT_EQ(root._cellIds.size(), 49u);
  EXPECT_EQ(placer->_cell2Bin[a7], nullptr);
  const Point c = root.getCenter();
  // The centre (50, 25) is that of the whole core. With all cells on one point, set-up gives no
  // cell a side in advance.
  EXPECT_EQ(c.x, 50.0);
  EXPECT_EQ(c.y, 25.0);
  for (unsigned cell : root._cellIds) {
    EXPECT_EQ(placer->_cell2Bin[cell], &root);
    EXPECT_EQ(placer->_placement[cell].x, c.x);
    EXPECT_EQ(placer->_placement[cell].y, c.y);
    EXPECT_EQ(placer->_placement.getOrient(cell), Orient());
  }
  // The run's placement is not touched by set-up.
  const unsigned a0 = tdtest::nodeIndex(*rbp, "a0");
  // The cells were turned to the default orientation in the placer's copy only; a0 still faces as
  // it was loaded.
  EXPECT_EQ(rbp->getOrient(a0), Orient("FS"));
  EXPECT_NE(out.find("Utilization of given design is "), std::string::npos);
  EXPECT_NE(out.find("  Total placeable site area: "), std::string::npos);
  // Without the options the limits are UINT_MAX, a bin count that is not reached in practice.
  EXPECT_EQ(placer->getStopAtBins(), UINT_MAX);
  EXPECT_EQ(placer->getSaveAtBins(), UINT_MAX);
}

TEST(PlacerSetup, OnlyFixedNodesOverlappingTheCoreAreObstacles) {
  // p1 overlaps the lower-left corner, p2 touches the right edge, p3 lies
  // outside, p4 has no height; a7 is fixed inside the core.
  auto rbp = tdtest::load(kD50);
  auto placer = setUp(*rbp, quiet());
  const BrovaBin& root = *placer->_layerBins[0][0];
  // The size is asserted first because the next line reads element 0. p2 only touches the edge and
  // p4 has no area, so neither takes sites away.
  ASSERT_EQ(root._obstacleIds.size(), 1u);
  EXPECT_EQ(root._obstacleIds[0], tdtest::nodeIndex(*rbp, "p1"));
}

TEST(PlacerSetup, SecondPlacerStartsWithZeroedTimersAndCounters) {
  auto rbp = tdtest::load(kD50);
  {
    // The first placer is there to leave dirty static state behind: the values are written
    // straight into the class, and the block ends its life before the second one starts.
    auto first = setUp(*rbp, quiet());
    BrovaPlacer::brovaTimer::SetupTime = 5;
    BrovaPlacer::brovaTimer::MacroOverlapTime = 2;
    BrovaPlacer::FloorplanStats::numInstances = 3;
    BrovaPlacer::FloorplanStats::totalFPobstacles = 4;
    BrovaPlacer::FloorplanStats::cellsInInstance.push_back(7);
    first->markNodeNeedsFP(tdtest::nodeIndex(*rbp, "a3"));
  }
  auto second = setUp(*rbp, quiet());
  EXPECT_EQ(BrovaPlacer::brovaTimer::SetupTime, 0.0);
  EXPECT_EQ(BrovaPlacer::brovaTimer::MacroOverlapTime, 0.0);
  EXPECT_EQ(BrovaPlacer::FloorplanStats::numInstances, 0u);
  EXPECT_EQ(BrovaPlacer::FloorplanStats::totalFPobstacles, 0u);
  EXPECT_TRUE(BrovaPlacer::FloorplanStats::cellsInInstance.empty());
  EXPECT_FALSE(second->nodeNeedsFP(tdtest::nodeIndex(*rbp, "a3")));
  // The marks are sized for the netlist again, one entry per node, so an index valid for the
  // hypergraph is valid here too.
  EXPECT_EQ(BrovaPlacer::_nodesNeedingFP.size(), rbp->getNumNodes());
  for (unsigned n : second->_numSmallProbs) EXPECT_EQ(n, 0u);
  EXPECT_EQ(second->_numSmallProbs.size(), 100u);
  EXPECT_EQ(second->_layerCapacity, 0.0);
  EXPECT_EQ(second->_bloatThreshold, 1.0);
}

TEST(PlacerSetup, LoopLimitsFromOptions) {
  auto rbp = tdtest::load(kD50);
  auto placer = setUp(*rbp, quiet({"-stopAtBins", "5", "-saveAtBins", "9"}));
  EXPECT_EQ(placer->getStopAtBins(), 5u);
  EXPECT_EQ(placer->getSaveAtBins(), 9u);
}

TEST(PlacerSetup, OracleModesKeepTheInputLocations) {
  auto rbp = tdtest::load(kD50);
  auto plain = setUp(*rbp, quiet());
  EXPECT_EQ(plain->_oraclePlacement.size(), 0u);
  EXPECT_TRUE(plain->_layerBins[0][0]->_oracleCellIds.empty());
  // A second placer can start from the same placement because the first one's set-up did not move
  // its cells.
  auto oracle = setUp(*rbp, quiet({"-WSOracle"}));
  ASSERT_EQ(oracle->_oraclePlacement.size(), rbp->getNumNodes());
  const unsigned a5 = tdtest::nodeIndex(*rbp, "a5");
  // The oracle copy holds the location as loaded, while the working placement has the cell at the
  // centre of the root bin.
  EXPECT_EQ(oracle->_oraclePlacement[a5].x, rbp->getLocation(a5).x);
  EXPECT_EQ(oracle->_layerBins[0][0]->_oracleCellIds.size(), 49u);
}

TEST(PlacerSetup, NeedsFloorplanningMarks) {
  auto rbp = tdtest::load(kD50);
  auto placer = setUp(*rbp, quiet());
  HGraphWDimensions& hg = rbp->getHGraph();
  const unsigned a1 = tdtest::nodeIndex(*rbp, "a1"), a2 = tdtest::nodeIndex(*rbp, "a2");
  EXPECT_FALSE(placer->nodeNeedsFP(a1));
  // Marking one node does not ask whether it is a macro. The list version below does: of a1 and a2
  // only a2, made a macro by hand, gets the mark.
  placer->markNodeNeedsFP(a1);
  EXPECT_TRUE(placer->nodeNeedsFP(a1));
  placer->unmarkNodeNeedsFP(a1);
  EXPECT_FALSE(placer->nodeNeedsFP(a1));
  hg._isMacro[a2] = true;
  placer->markNodesNeedFP({a1, a2});
  EXPECT_FALSE(placer->nodeNeedsFP(a1));
  EXPECT_TRUE(placer->nodeNeedsFP(a2));
  // An index beyond the netlist is answered with false and must not be used to read the marks.
  EXPECT_FALSE(placer->nodeNeedsFP(UINT_MAX));
}

// The row height is 10, so a0 fits a row, while m0 and m1 span three and two rows and have to be
// treated as macros. p0 is a fixed node left of the core.
tdtest::Design macroDesign() {
  tdtest::Design d;
  d.nodes.push_back({"a0", 4, 10});
  d.nodes.push_back({"m0", 20, 30});  // taller than a row
  d.nodes.push_back({"m1", 10, 20});
  d.nodes.push_back({"p0", 1, 1, true, -5, 0, true});
  d.nets = {{{"a0"}, {"m0"}}, {{"m1"}, {"p0"}}};
  return d;
}

TEST(PlacerSetup, MixedSizeMarksTallNodesAsMacros) {
  zovtest::ScratchDir dir;
  const std::string aux = macroDesign().write(dir);
  {
    // Each block loads the design anew, because set-up writes its marks into the hypergraph and
    // the second case must not start from those of the first.
    auto rbp = tdtest::load(aux);
    auto placer = setUp(*rbp, quiet());
    const HGraphWDimensions& hg = rbp->getHGraph();
    EXPECT_FALSE(hg.isNodeMacro(tdtest::nodeIndex(*rbp, "a0")));
    EXPECT_TRUE(hg.isNodeMacro(tdtest::nodeIndex(*rbp, "m0")));
    EXPECT_TRUE(hg.isNodeMacro(tdtest::nodeIndex(*rbp, "m1")));
  }
  {
    // Soft macros with -allMacroSoft; a -selectSoft file is then not read.
    auto rbp = tdtest::load(aux);
    std::string out;
    // The named file does not exist and reading it would be fatal, so getting past this call
    // already shows that it was left alone.
    auto placer =
        setUp(*rbp, quiet({"-allMacroSoft", "-selectSoft", dir / "missing.blocks"}), &out);
    EXPECT_NE(out.find("-allMacroSoft option found,\n it forces aspect ratios of all macros to be "
                       "in [0.5,2]\n"),
              std::string::npos);
    EXPECT_TRUE(rbp->getHGraph().isNodeSoft(tdtest::nodeIndex(*rbp, "m0")));
  }
}

TEST(PlacerSetup, WithoutMixedSizeNothingIsAMacroAndNoSoftFileIsRead) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(macroDesign().write(dir));
  HGraphWDimensions& hg = rbp->getHGraph();
  // The loader marks macros itself: start from none to see what set-up adds.
  std::fill(hg._isMacro.begin(), hg._isMacro.end(), false);
  // The -selectSoft file does not exist: reading it would be fatal.
  auto placer = setUp(*rbp, quiet({"-noMS", "-selectSoft", dir / "missing.blocks"}));
  for (unsigned i = 0; i < hg.getNumNodes(); ++i) EXPECT_FALSE(hg.isNodeMacro(i)) << i;
  auto mixed = setUp(*rbp, quiet());
  // The same hypergraph gains its marks as soon as -noMS is gone, so the empty result above comes
  // from the option and not from the design.
  EXPECT_TRUE(hg.isNodeMacro(tdtest::nodeIndex(*rbp, "m0")));
}

TEST(PlacerSetupDeathTest, BadInputIsReported) {
  // In this style the child process runs the test again from its start, so everything before a
  // death check has to be repeatable.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  zovtest::ScratchDir dir;
  const std::string aux = macroDesign().write(dir);
  {
    auto rbp = tdtest::load(aux);
    // Here -selectSoft stands without -allMacroSoft, so the file is opened and its name must
    // appear in the message.
    EXPECT_DEATH(BrovaPlacer(*rbp, quiet({"-selectSoft", dir / "missing.blocks"}), nullptr,
                             BrovaPlacer::SetupOnly{}),
                 "missing\\.blocks");
  }
  // A fixed block over the whole core leaves no site.
  tdtest::Design d;
  d.numRows = 1;
  d.numSites = 20;
  d.nodes.push_back({"a0", 2, 10});
  // The block covers x -10 to 30 and y -5 to 15, more than the single row of 20 sites, so no site
  // is left for a0.
  d.nodes.push_back({"p0", 40, 20, true, -10, -5, true});
  d.nets = {{{"a0"}, {"p0"}}};
  const std::string noSites = d.write(dir, "nosites");
  EXPECT_DEATH(
      {
        auto rbp = tdtest::load(noSites);
        BrovaPlacer(*rbp, quiet(), nullptr, BrovaPlacer::SetupOnly{});
      },
      "no site area");
}

TEST(PlacerSetup, DestructionDeletesEachBinOnce) {
  auto rbp = tdtest::load(kD50);
  auto placer = setUp(*rbp, quiet());
  BrovaBin* root = placer->_layerBins[0][0];
  // The root is now listed in both layers and among the placed bins, next to a null entry. The
  // destructor has to delete it once and skip the null.
  placer->_layerBins[1].push_back(root);
  placer->_placedBins.push_back(root);
  placer->_placedBins.push_back(nullptr);
  placer.reset();  // must neither crash nor double free
  SUCCEED();
}

TEST(PlacerSetup, MainConstructorPlacesEveryCellInsideTheCore) {
  auto rbp = tdtest::load(kD50);
  Captured c;
  // Without the tag the constructor runs the whole placement, so the results can be checked as
  // soon as it returns.
  BrovaPlacer placer(*rbp, quiet(), nullptr);
  c.done();
  EXPECT_TRUE(placer._curLayerBins->empty());
  const BBox core = rbp->getBBox(false);
  unsigned cells = 0;
  for (const BrovaBin* b : placer._placedBins)
    for (unsigned cell : b->_cellIds) {
      ++cells;
      EXPECT_TRUE(placer._placed[cell]);
      // The location is read from rbp, not from the placer: unlike set-up alone, a full run writes
      // its result back.
      EXPECT_TRUE(core.contains(rbp->getLocation(cell))) << cell;
    }
  // The count runs over all placed bins, so a lost cell or one held by two bins would change the
  // total.
  EXPECT_EQ(cells, 49u);
}

}  // namespace
