// The layer loop, feedback and the end of global placement on generated
// designs: every layer's bins partition the cells, point sets follow the
// cells, the placement is written back, reports have their lines, and the
// run is reproducible.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Constraints/regionConstr.h"
#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/seed.h"
#include "ZovCommon/test/isolatedRun.h"
#include "ZovCommon/zovtimer.h"
#include "congestion/congestionMaps.h"
#include "tdTestUtil.h"
#include "testsupport/testFiles.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

namespace {

// A design whose nets join cells that lie close together in a hidden grid,
// with pads around the core; the cells fill `fill` of the rows. The same
// size always gives the same files.
tdtest::Design generated(unsigned numCells, double fill = 0.8) {
  // A small xorshift generator, so the design does not depend on any library's random numbers. Its
  // state must never be zero, which shifts and xors would keep at zero; a 32-bit size cannot
  // cancel the 64-bit constant.
  std::uint64_t s = 0x9E3779B97F4A7C15ull ^ numCells;
  auto next = [&s] {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  };
  auto below = [&next](unsigned n) { return static_cast<unsigned>(next() % n); };
  tdtest::Design d;
  // The grid is the smallest square that holds all cells: 1000 cells give side 32, or 1024 places,
  // so the last row is only partly filled.
  const unsigned side = static_cast<unsigned>(std::ceil(std::sqrt(static_cast<double>(numCells))));
  double width = 0;
  for (unsigned i = 0; i < numCells; ++i) {
    tdtest::Node n;
    n.name = "c" + std::to_string(i);
    n.w = 1 + below(4);
    n.h = 10;
    width += n.w;
    d.nodes.push_back(n);
  }
  d.numRows = std::max(4u, side / 2);
  // Total cell width over fill and rows, rounded up. With 1000 cells there are 16 rows, so a total
  // width of 2500 at fill 0.8 gives 2500 / 0.8 / 16 = 195.3, thus 196 sites per row.
  d.numSites = static_cast<unsigned>(std::ceil(width / fill / d.numRows));
  const double W = d.numSites, H = d.numRows * d.rowHeight;
  const unsigned numPads = std::max(8u, side / 2);
  for (unsigned p = 0; p < numPads; ++p) {
    tdtest::Node n;
    n.name = "p" + std::to_string(p);
    n.w = n.h = 1;
    n.terminal = n.fixed = true;
    // t runs from 0 to 4 around the core, and its whole part picks the side: bottom, right, top,
    // left. Of 16 pads, number 4 gets 4.5 / 16 * 4 = 1.125 and so stands on the right side at an
    // eighth of the height.
    const double t = (p + 0.5) / numPads * 4;
    if (t < 1)
      n.x = t * W, n.y = -1;
    else if (t < 2)
      n.x = W, n.y = (t - 1) * H;
    else if (t < 3)
      n.x = (3 - t) * W, n.y = H;
    else
      n.x = -1, n.y = (4 - t) * H;
    d.nodes.push_back(n);
  }
  // Clamped to the last cell because the last grid row may be short: with 1000 cells, column 31 of
  // row 31 would be 1023 and becomes 999.
  auto at = [&](unsigned gx, unsigned gy) { return std::min(numCells - 1, gy * side + gx); };
  for (unsigned i = 0; i < numCells; ++i) {
    const unsigned gx = i % side, gy = i / side;
    std::vector<tdtest::Pin> net{{"c" + std::to_string(i)}};
    const unsigned extra = 1 + below(3);
    for (unsigned k = 0; k < extra; ++k) {
      const unsigned nx = std::min(side - 1, gx + below(3)), ny = std::min(side - 1, gy + below(3));
      const unsigned j = at(nx, ny);
      if (j != i) net.push_back({"c" + std::to_string(j), 0.5, 5});
    }
    // A net of one cell is dropped. That is certain for the last cell, whose draws are all clamped
    // back to itself.
    if (net.size() > 1) d.nets.push_back(net);
  }
  for (unsigned p = 0; p < numPads; ++p) {
    // The same t as for the pad's position, now scaled to the grid, so each pad is tied to a cell
    // at the matching place on the grid's border.
    const double t = (p + 0.5) / numPads * 4;
    unsigned gx = 0, gy = 0;
    if (t < 1)
      gx = static_cast<unsigned>(t * (side - 1)), gy = 0;
    else if (t < 2)
      gx = side - 1, gy = static_cast<unsigned>((t - 1) * (side - 1));
    else if (t < 3)
      gx = static_cast<unsigned>((3 - t) * (side - 1)), gy = side - 1;
    else
      gx = 0, gy = static_cast<unsigned>((4 - t) * (side - 1));
    d.nets.push_back({{"p" + std::to_string(p)}, {"c" + std::to_string(at(gx, gy))}});
  }
  return d;
}

using tdtest::Captured;

std::vector<unsigned> movableCells(const RBPlacement& rbp) {
  std::vector<unsigned> cells;
  for (unsigned i = 0; i < rbp.getNumNodes(); ++i)
    if (rbp.isCoreCell(i) && !rbp.isFixed(i)) cells.push_back(i);
  return cells;
}

// Every movable cell in exactly one bin of the layer or the placed bins; a
// cell of a layer bin maps to that bin and is not placed.
void expectPartition(const BrovaPlacer& pl, const std::vector<unsigned>& cells,
                     const std::string& where) {
  // Each cell is filed under the first bin that names it, and a later bin with the same cell
  // counts in twice. A bin found in both lists, or listed twice in one, fails on its address.
  std::map<unsigned, const BrovaBin*> owner;
  std::set<const BrovaBin*> bins;
  unsigned twice = 0;
  auto take = [&](const BrovaBin* b, bool layer) {
    EXPECT_TRUE(bins.insert(b).second) << where << ": bin " << b->_binNum << " listed twice";
    for (unsigned c : b->_cellIds) {
      if (!owner.emplace(c, b).second) ++twice;
      if (layer) {
        EXPECT_EQ(pl._cell2Bin[c], b) << where << ": cell " << c;
        EXPECT_FALSE(pl._placed[c]) << where << ": cell " << c;
      }
    }
  };
  for (const BrovaBin* b : *pl._curLayerBins) take(b, true);
  for (const BrovaBin* b : pl._placedBins) take(b, false);
  EXPECT_EQ(twice, 0u) << where;
  // Size and lookup are needed together: the size alone would pass if one cell were missing and a
  // foreign one had taken its place.
  EXPECT_EQ(owner.size(), cells.size()) << where;
  for (unsigned c : cells) EXPECT_EQ(owner.count(c), 1u) << where << ": cell " << c;
}

// Point sets equal a rebuild from scratch.
void expectPointSetsCurrent(BrovaPlacer& pl, const std::string& where) {
  // Copies, taken before the rebuild overwrites the same members. The call leaves the placer with
  // the fresh sets, so a stale set is reported for the layer that caused it and not again later.
  const auto fixed = pl._fixedPointSets;
  const auto movable = pl._movablePointSets;
  pl.buildPointSetsFromScratch();
  unsigned stale = 0;
  const auto& same = tdtest::samePointSet;
  for (std::size_t e = 0; e < fixed.size(); ++e)
    if (!same(fixed[e], pl._fixedPointSets[e]) || !same(movable[e], pl._movablePointSets[e]))
      ++stale;
  EXPECT_EQ(stale, 0u) << where << ": nets with stale point sets";
}

unsigned outsideCore(const RBPlacement& rbp) {
  const BBox core = rbp.getBBox(false);
  const HGraphWDimensions& hg = rbp.getHGraph();
  unsigned n = 0;
  for (unsigned c : movableCells(rbp)) {
    // A location is the cell's lower-left corner, so the whole width and height must fit. The 1e-9
    // absorbs rounding in the sums; the lower limits are compared directly.
    const Point& p = rbp.getLocation(c);
    if (p.x < core.xMin || p.y < core.yMin || p.x + hg.getNodeWidth(c) > core.xMax + 1e-9 ||
        p.y + hg.getNodeHeight(c) > core.yMax + 1e-9)
      ++n;
  }
  return n;
}

// Runs the layer loop by hand, checking every layer, then ends placement.
void runCheckingLayers(RBPlacement& rbp, const BrovaParameters& params, bool pointSets) {
  const std::vector<unsigned> cells = movableCells(rbp);
  Captured cap;
  // SetupOnly leaves the layers to the caller, which is what lets the checks run between them.
  BrovaPlacer pl(rbp, params, nullptr, BrovaPlacer::SetupOnly{});
  std::vector<BrovaBin*> restored, kept, best;
  unsigned layers = 0;
  while (pl.brovaMainLoopTest(pl._moreLayers, pl._stopAtBins)) {
    pl.brovaMainLoop(pl._saveAtBins, pl._moreLayers, pl._binsNotSaved, restored, kept, best);
    const std::string where = "layer " + std::to_string(layers);
    expectPartition(pl, cells, where);
    if (pointSets) expectPointSetsCurrent(pl, where);
    ++layers;
    ASSERT_LT(layers, 200u);
  }
  EXPECT_GT(layers, 5u);
  Timer t;
  // Ends placement and writes the result to rbp, which is why outsideCore reads rbp afterwards
  // while the other checks read the placer.
  pl.brovaPostMainLoop(t, rbp, pl._binsNotSaved);
  cap.done();
  expectPartition(pl, cells, "end");
  for (unsigned c : cells) EXPECT_TRUE(pl._placed[c]) << "cell " << c;
  EXPECT_EQ(outsideCore(rbp), 0u);
}

class LayerLoop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The designs are written once for the whole suite and only read after that. Each test loads
    // its own RBPlacement from them, since a placer writes its result into the one it is given.
    dir = new zovtest::ScratchDir;
    aux5k = generated(5000).write(*dir, "g5k");
    aux1k = generated(1000).write(*dir, "g1k");
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  static zovtest::ScratchDir* dir;
  static std::string aux5k, aux1k;
};
zovtest::ScratchDir* LayerLoop::dir = nullptr;
std::string LayerLoop::aux5k, LayerLoop::aux1k;

TEST_F(LayerLoop, EveryLayerPartitionsTheCellsAndPointSetsFollow) {
  auto rbp = tdtest::load(aux5k);
  runCheckingLayers(*rbp, tdtest::quiet(), true);
}

TEST_F(LayerLoop, OverlappingAndEveryControllerKeepThePartition) {
  const std::vector<std::vector<std::string>> cases = {
      {"-doOverlapping"}, {"-contMode", "2"}, {"-contMode", "3"}, {"-contMode", "7"}};
  for (const auto& extra : cases) {
    SCOPED_TRACE(extra[0] + (extra.size() > 1 ? " " + extra[1] : ""));
    auto rbp = tdtest::load(aux1k);
    runCheckingLayers(*rbp, tdtest::quiet(extra), true);
  }
}

TEST_F(LayerLoop, ControllerThatTakesNoRedoReturnsTheFirstPassWhole) {
  auto rbp = tdtest::load(aux1k);
  Captured cap;
  BrovaPlacer pl(*rbp, tdtest::quiet({"-contMode", "9", "-termIter", "2"}), nullptr,
                 BrovaPlacer::SetupOnly{});
  // Two layers, so the feedback has sibling pairs with neighbours to merge.
  std::vector<BrovaBin*> restored, kept, best;
  // The first layer goes through the main loop, the second through doOneLayer alone, so the state
  // is caught before any feedback on it.
  pl.brovaMainLoop(pl._saveAtBins, pl._moreLayers, pl._binsNotSaved, restored, kept, best);
  pl._layerPass = 0;
  bool fp = false;
  pl.doOneLayer(fp);
  // Everything is copied by value: the feedback works on the same bin objects, and pointers alone
  // would show the later state on both sides.
  const std::vector<BrovaBin*> layer = *pl._curLayerBins;
  std::vector<std::vector<unsigned>> cells;
  std::vector<std::vector<BrovaBin*>> above, left;
  for (const BrovaBin* b : layer) {
    cells.push_back(b->_cellIds);
    above.push_back(b->_above);
    left.push_back(b->_left);
  }
  const std::size_t placedBins = pl._placedBins.size();
  const PlacementWOrient placement = pl._placement;
  const unsigned passes = pl._numLayerPasses;
  pl.layerFeedback(false, pl._moreLayers, restored, kept, best);
  cap.done();
  // Without a redo pass the comparisons below would hold trivially.
  ASSERT_GT(pl._numLayerPasses, passes) << "no redo pass ran";
  // Pointers are compared, so the very same bins must be back in the same order, with their cells
  // and neighbours in order too. The locations further down are compared exactly, without a
  // tolerance.
  EXPECT_EQ(*pl._curLayerBins, layer);
  for (std::size_t i = 0; i < layer.size(); ++i) {
    EXPECT_EQ(layer[i]->_cellIds, cells[i]);
    EXPECT_EQ(layer[i]->_above, above[i]);
    EXPECT_EQ(layer[i]->_left, left[i]);
  }
  EXPECT_EQ(pl._placedBins.size(), placedBins);
  for (unsigned c : movableCells(*rbp)) {
    EXPECT_EQ(pl._placement[c].x, placement[c].x);
    EXPECT_EQ(pl._placement[c].y, placement[c].y);
  }
  EXPECT_TRUE(kept.empty());
  EXPECT_TRUE(restored.empty());
  expectPartition(pl, movableCells(*rbp), "after feedback");
}

TEST_F(LayerLoop, StopAtTwoBinsEndsAfterTheRootLayerAndWritesBack) {
  auto rbp = tdtest::load(aux1k);
  Captured cap;
  BrovaPlacer pl(*rbp, tdtest::quiet({"-stopAtBins", "2"}), nullptr);
  cap.done();
  // The root layer was number 0; the counter has moved on once and the loop then stopped at the
  // two bins it produced.
  EXPECT_EQ(pl._layer, 1u);
  ASSERT_EQ(pl._curLayerBins->size(), 2u);
  // The placer leaves every cell at its bin's centre; the run's placement
  // gets those locations (the input has every cell at x = 0).
  unsigned atCentre = 0;
  for (const BrovaBin* b : *pl._curLayerBins)
    for (unsigned c : b->_cellIds)
      if (pl._placement[c].x == b->getCenter().x && pl._placement[c].y == b->getCenter().y)
        ++atCentre;
  EXPECT_EQ(atCentre, movableCells(*rbp).size());
  for (unsigned c : movableCells(*rbp)) {
    EXPECT_EQ(rbp->getLocation(c).x, pl._placement[c].x) << "cell " << c;
  }
}

TEST_F(LayerLoop, ProgressLinesAndTimingReport) {
  auto rbp = tdtest::load(aux1k);
  Captured cap;
  { BrovaPlacer pl(*rbp, tdtest::params({"-verb", "1_1_1", "-noPredeterminedCutlines"}), nullptr); }
  cap.done();
  // Inside the brackets the dot and star stand for themselves, so a progress line may hold only 1,
  // -, x, ., *, E and e. regex_match needs the whole line to fit, with nothing after the closing
  // bracket.
  const std::regex progress("   \\[[1\\-x.*Ee]*\\]");
  unsigned progressLines = 0;
  // Warnings of the splitters interrupt a progress line; they stand on
  // lines of their own.
  const std::string err =
      std::regex_replace(cap.err, std::regex("\n[^\n]*\\(Warning in [^\n]*\\)\n"), "");
  // A warning was cut out together with the line breaks on both sides, so the halves of a progress
  // line it had split are joined again before the lines are counted and matched.
  for (const std::string& l : zovtest::lines(err))
    if (l.rfind("   [", 0) == 0) {
      ++progressLines;
      EXPECT_TRUE(std::regex_match(l, progress)) << l;
    }
  EXPECT_GT(progressLines, 5u);
  for (const char* text :
       {"Layer 0.0 Stats:  WL   (HP): ", "Layer 1.1 Stats:  WL   (HP): ", "Feedback Iter 0: HPWL: ",
        "  BrovaPlacer took : ", "  Breakdown by component - \n",
        "    Tiverm took:        ", "    FMPart took:        ", "    BBPart took:        ",
        "    SmPlace took:       ", "    ProblemSetup took:  ", "    SmPlProbSetup took: ",
        "    Level Stats took:   ", "    PointSet Maintenance:", "    Feedback Processing took: ",
        "    Total runtime of measured components: ", " Replacing Small Bins took: ",
        "  Final Average Relative Overfill: ", "  Max 1bin Overfill: "})
    EXPECT_NE(cap.out.find(text), std::string::npos) << text;
  for (const char* absent :
       {"    SOR took:", "    BriselPart took:", "    Floorplanning took:", "    Fast Place Moves:",
        "    Bloating took:", "    Congestion Ctl took:"})
    EXPECT_EQ(cap.out.find(absent), std::string::npos) << absent;
  const std::size_t at = cap.out.find("  Final Average Relative Overfill: ");
  ASSERT_NE(at, std::string::npos);
  // The label is 35 characters long. stod also reads nan and inf, so the finite check is what
  // catches such a result.
  EXPECT_TRUE(std::isfinite(std::stod(cap.out.substr(at + 35))));
  EXPECT_EQ(outsideCore(*rbp), 0u);
}

// Under top-down congestion control the time spent on the congestion map has
// its own line in the breakdown.
TEST_F(LayerLoop, CongestionControlTimeIsInTheBreakdown) {
  auto rbp = tdtest::load(aux1k);
  Captured cap;
  std::unique_ptr<CongestionMaps> maps =
      std::make_unique<CongestionMaps>(rbp.get(), CongestionMaps::kAutoGridSize);
  maps->initializeFMatrix();
  maps->createCongestionMapProb();
  // The maps may have built trees by now, so the count is kept and only a rise during the placer's
  // run shows that it used them.
  const std::uint64_t built = maps->treesBuilt();
  { BrovaPlacer pl(*rbp, tdtest::params({"-verb", "1_1_1", "-tdCongestionCtl"}), maps.get()); }
  cap.done();
  EXPECT_GT(maps->treesBuilt(), built);
  const std::regex line("    Congestion Ctl took: *([0-9.]+)sec \\(([0-9.]+)%\\)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(cap.out, m, line)) << cap.out;
  EXPECT_GE(std::stod(m[1]), 0.0);
  EXPECT_EQ(cap.out.find("    Congestion Maps took:"), std::string::npos);
}

// Same seed, same placement; each run in a fresh process (the random
// generators are process-wide).
class Reproducible : public IsolatedDirTest {
 protected:
  // Runs in the child process, so the only result the test can see is the file. The seed is set
  // before anything is loaded or placed, and the placer's block ends before the placement is
  // saved.
  static void place(unsigned seed, const std::vector<std::string>& extra, const std::string& out) {
    SeedHandler::turnOffLogging();
    SeedHandler::overrideExternalSeed(seed);
    zovtest::ScratchDir d;
    auto rbp = tdtest::load(generated(1000).write(d, "g"));
    { BrovaPlacer pl(*rbp, tdtest::quiet(extra), nullptr); }
    rbp->savePlacement(out.c_str(), true);
  }
  static std::string body(const std::string& file) {
    // Without the comment lines (time stamps).
    std::string out;
    for (const std::string& l : zovtest::lines(readFile(file)))
      if (l.empty() || l[0] != '#') out += l + "\n";
    return out;
  }
};

TEST_F(Reproducible, SameSeedSamePlacementAndNoRedoChangesNothing) {
  ZOV_RUN_ISOLATED(place(11, {}, "a.pl"));
  ZOV_RUN_ISOLATED(place(11, {}, "b.pl"));
  ZOV_RUN_ISOLATED(place(12, {}, "c.pl"));
  ZOV_RUN_ISOLATED(place(11, {"-termIter", "0"}, "t0.pl"));
  ZOV_RUN_ISOLATED(place(11, {"-noFeedback"}, "nf.pl"));
  const std::string a = body("a.pl");
  // Two missing or empty files would compare equal, so the body must have real content first.
  ASSERT_GT(a.size(), 1000u);
  EXPECT_EQ(a, body("b.pl"));
  // A different seed must change the result; otherwise the equality above could come from a seed
  // that is never used.
  EXPECT_NE(a, body("c.pl"));
  // A feedback step that drew random numbers without redoing anything would make these two differ.
  EXPECT_EQ(body("t0.pl"), body("nf.pl"));
}

}  // namespace

namespace {

// Two layers refined by hand: four bins of the 1k design.
std::unique_ptr<BrovaPlacer> fourBins(RBPlacement& rbp, std::vector<std::string> extra = {}) {
  Captured cap;
  extra.insert(extra.end(), {"-noFeedback"});
  auto pl =
      std::make_unique<BrovaPlacer>(rbp, tdtest::quiet(extra), nullptr, BrovaPlacer::SetupOnly{});
  bool fp = false;
  pl->doOneLayer(fp);
  // doOneLayer is called outside the main loop here, so the layer number and the pass are set by
  // hand between the two calls. The root gives two bins, and these give four.
  pl->_layer = 1;
  pl->_layerPass = 0;
  pl->doOneLayer(fp);
  cap.done();
  return pl;
}

TEST_F(LayerLoop, RepartitionedPairKeepsItsCellsAtTheCentresTheBinsHad) {
  for (const bool withDims : {false, true}) {
    SCOPED_TRACE(withDims ? "two part dimensions" : "FM");
    auto rbp = tdtest::load(aux1k);
    auto pl = fourBins(*rbp);
    ASSERT_EQ(pl->_curLayerBins->size(), 4u);
    // A neighbouring pair that are not siblings.
    BrovaBin* a = nullptr;
    BrovaBin* b = nullptr;
    // The a == nullptr test keeps the first match, as neither loop breaks. Siblings are passed
    // over; the first cut separates two sibling pairs, so a neighbour across it is what is looked
    // for, above first and then to the left.
    for (BrovaBin* x : *pl->_curLayerBins)
      for (BrovaBin* y : x->_above)
        if (y != x->_sibling && a == nullptr) a = x, b = y;
    for (BrovaBin* x : *pl->_curLayerBins)
      for (BrovaBin* y : x->_left)
        if (y != x->_sibling && a == nullptr) a = x, b = y;
    ASSERT_NE(a, nullptr);
    // Taken before the call, which may move the line between the bins and so their centres, while
    // the cells are to be left at the old ones.
    const Point ca = a->getCenter(), cb = b->getCenter();
    std::vector<unsigned> before = a->_cellIds;
    before.insert(before.end(), b->_cellIds.begin(), b->_cellIds.end());
    std::sort(before.begin(), before.end());
    Captured cap;
    if (withDims)
      pl->repartitionBins(a, b, 0.3, 0.7);
    else
      pl->repartitionBins(a, b);
    cap.done();
    std::vector<unsigned> after = a->_cellIds;
    after.insert(after.end(), b->_cellIds.begin(), b->_cellIds.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    for (const auto& [bin, centre] : {std::pair{a, ca}, std::pair{b, cb}})
      for (unsigned c : bin->_cellIds) {
        EXPECT_EQ(pl->_cell2Bin[c], bin);
        EXPECT_EQ(pl->_placement[c].x, centre.x);
        EXPECT_EQ(pl->_placement[c].y, centre.y);
      }
    // The stored area has to follow the cells; here it is summed afresh from the node weights of
    // whatever a now holds.
    double area = 0;
    for (unsigned c : a->_cellIds) area += rbp->getHGraph().getNodeWeight(c);
    EXPECT_DOUBLE_EQ(a->_totalCellArea, area);
  }
}

TEST_F(LayerLoop, BinSplitWhenSmallBinsArePlacedAgainIsRefinedToTheEnd) {
  auto rbp = tdtest::load(aux1k);
  auto pl = fourBins(*rbp);
  // Bins that would still be cut sit among the placed bins.
  std::vector<BrovaBin*> layer = *pl->_curLayerBins;
  // The bins move from one list to the other, from the copy taken above. A bin in both lists would
  // be counted twice by expectPartition.
  pl->_curLayerBins->clear();
  pl->_placedBins.insert(pl->_placedBins.end(), layer.begin(), layer.end());
  Captured cap;
  pl->replaceSmallBins();
  cap.done();
  EXPECT_TRUE(pl->_curLayerBins->empty());
  expectPartition(*pl, movableCells(*rbp), "after re-placing");
  for (unsigned c : movableCells(*rbp)) EXPECT_TRUE(pl->_placed[c]) << "cell " << c;
}

TEST_F(LayerLoop, UnwritableNetStatisticsFileIsReportedAndTheRunGoesOn) {
  auto rbp = tdtest::load(aux1k);
  // A directory that does not exist makes the open fail whatever rights the user has.
  const std::string file = *dir / "no-such-dir/nets.log";
  Captured cap;
  { BrovaPlacer pl(*rbp, tdtest::quiet({"-stopAtBins", "2", "-logNetStats", file}), nullptr); }
  cap.done();
  EXPECT_NE(cap.err.find("Could not open the net statistics file " + file + ": layer 0"),
            std::string::npos)
      << cap.err;
  EXPECT_NE(cap.err.find("the final net lengths are not logged"), std::string::npos);
  EXPECT_NE(cap.err.find("(Warning in "), std::string::npos);
}

TEST_F(LayerLoop, FastPlaceMovesKeepPointSetsCurrentWithoutWeightedCut) {
  for (const char* without : {"-noWtCut", "-faster"}) {
    SCOPED_TRACE(without);
    auto rbp = tdtest::load(aux1k);
    runCheckingLayers(*rbp, tdtest::quiet({without, "-doFastPlaceMoves"}), true);
  }
}

TEST_F(LayerLoop, SmallBinsPlacedAgainAtEveryLayerEndTheLoop) {
  for (const char* feedback : {"-feedback", "-noFeedback"}) {
    SCOPED_TRACE(feedback);
    auto rbp = tdtest::load(aux1k);
    const std::vector<unsigned> cells = movableCells(*rbp);
    Captured cap;
    BrovaPlacer pl(*rbp, tdtest::quiet({"-replaceSmallBins", "AtEveryLayer", feedback}), nullptr,
                   BrovaPlacer::SetupOnly{});
    std::vector<BrovaBin*> restored, kept, best;
    unsigned layers = 0;
    // The bound is tested first, so a run in which small bins keep coming back ends after 100
    // layers and fails at EXPECT_LT below instead of hanging.
    for (; layers < 100 && pl.brovaMainLoopTest(pl._moreLayers, pl._stopAtBins); ++layers)
      pl.brovaMainLoop(pl._saveAtBins, pl._moreLayers, pl._binsNotSaved, restored, kept, best);
    Timer t;
    pl.brovaPostMainLoop(t, *rbp, pl._binsNotSaved);
    cap.done();
    EXPECT_LT(layers, 100u);
    EXPECT_TRUE(pl._curLayerBins->empty());
    expectPartition(pl, cells, "end");
    for (unsigned c : cells) EXPECT_TRUE(pl._placed[c]) << "cell " << c;
    EXPECT_EQ(outsideCore(*rbp), 0u);
  }
}

// Small-placed bins come back in every layer under AtEveryLayer; a feedback
// undo must not merge two of them back into their parent, whose cells are
// placed and would be partitioned as if movable.
TEST_F(LayerLoop, FeedbackLeavesSmallBinsPlacedAgainAlone) {
  auto rbp = tdtest::load(aux1k);
  const std::vector<unsigned> cells = movableCells(*rbp);
  Captured cap;
  BrovaPlacer pl(*rbp, tdtest::quiet({"-replaceSmallBins", "AtEveryLayer", "-feedback"}), nullptr,
                 BrovaPlacer::SetupOnly{});
  auto placedCells = [&pl](const BrovaBin* b) {
    unsigned n = 0;
    for (unsigned c : b->_cellIds) n += pl._placed[c];
    return n;
  };
  // A layer with two small-placed siblings next to each other.
  auto placedPairs = [&] {
    unsigned n = 0;
    const std::vector<BrovaBin*>& layer = *pl._curLayerBins;
    // Siblings count as a pair only when they stand next to each other in the list. i + 1 < size
    // stays correct for an empty layer, where size - 1 would wrap; entries can be null and are
    // tested before use.
    for (std::size_t i = 0; i + 1 < layer.size(); ++i)
      if (layer[i] && layer[i + 1] && layer[i]->_sibling == layer[i + 1] && placedCells(layer[i]) &&
          placedCells(layer[i + 1]))
        ++n;
    return n;
  };
  std::vector<BrovaBin*> restored, kept, best;
  unsigned layers = 0;
  // The pair test comes first, so the loop stops at the first layer that shows the state and does
  // not process it further. A bounded number of layers is tried before the ASSERT below reports
  // that none was found.
  while (placedPairs() == 0 && pl.brovaMainLoopTest(pl._moreLayers, pl._stopAtBins) &&
         layers++ < 100)
    pl.brovaMainLoop(pl._saveAtBins, pl._moreLayers, pl._binsNotSaved, restored, kept, best);
  ASSERT_GT(placedPairs(), 0u) << "no layer with small-placed siblings";
  // Filed by bin number because the bin objects may be replaced during feedback; the locations
  // stand in the order of the bin's cell list.
  std::map<unsigned, std::vector<Point>> smallPlaced;  // bin number: its cells' locations
  for (const BrovaBin* b : *pl._curLayerBins)
    if (b && placedCells(b))
      for (unsigned c : b->_cellIds) smallPlaced[b->_binNum].push_back(pl._placement[c]);

  pl.layerFeedback(false, pl._moreLayers, restored, kept, best);
  // They come back as they were: not merged, not placed again.
  std::map<unsigned, const BrovaBin*> after;
  for (const BrovaBin* b : *pl._curLayerBins)
    if (b) after[b->_binNum] = b;
  for (const auto& [num, locations] : smallPlaced) {
    // This has to be an ASSERT: after[num] on a missing number would insert a null pointer, which
    // the next line reads through.
    ASSERT_EQ(after.count(num), 1u) << "small-placed bin " << num << " is gone";
    const BrovaBin& b = *after[num];
    ASSERT_EQ(b._cellIds.size(), locations.size());
    for (std::size_t k = 0; k < locations.size(); ++k) {
      EXPECT_EQ(pl._placement[b._cellIds[k]].x, locations[k].x);
      EXPECT_EQ(pl._placement[b._cellIds[k]].y, locations[k].y);
    }
  }
  // The rest of the run ends with every cell placed once.
  for (; layers < 100 && pl.brovaMainLoopTest(pl._moreLayers, pl._stopAtBins); ++layers)
    pl.brovaMainLoop(pl._saveAtBins, pl._moreLayers, pl._binsNotSaved, restored, kept, best);
  Timer t;
  pl.brovaPostMainLoop(t, *rbp, pl._binsNotSaved);
  cap.done();
  EXPECT_TRUE(pl._curLayerBins->empty());
  expectPartition(pl, cells, "end");
  for (unsigned c : cells) EXPECT_TRUE(pl._placed[c]) << "cell " << c;
  EXPECT_EQ(outsideCore(*rbp), 0u);
}

unsigned occurrences(const std::string& text, const std::string& part) {
  unsigned n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Splits of a design without whitespace miss their narrow bounds, but by no
// more than a cell that could still cross the cut: nothing is reported. Cells
// held in a group region that holds a fifth of their area leave parts off
// their bounds by more, with no cell free to move: one summary line, and each
// split's own line at a high verbosity.
TEST_F(LayerLoop, UnmetPartBoundsGiveOneSummaryLineUnlessVerbose) {
  const struct {
    const char* name;
    double fill;
    bool crowdedRegion;
  } cases[] = {{"full", 1.0, false}, {"crowded", 0.8, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zovtest::ScratchDir d;
    const std::string aux = generated(1000, c.fill).write(d, c.name);
    auto run = [&](const BrovaParameters& params) {
      auto rbp = tdtest::load(aux);
      if (c.crowdedRegion) {
        const unsigned n = rbp->getNumNodes();
        std::vector<unsigned> members;
        double area = 0;
        for (unsigned i = 0; i < 300; ++i) {
          members.push_back(tdtest::nodeIndex(*rbp, "c" + std::to_string(i)));
          area += rbp->getHGraph().getNodeWidth(members.back()) * 10;
        }
        const BBox core = rbp->getBBox(false);
        // A fifth of the area spread over the core's width, rounded up to whole rows of 10. For an
        // area of 7500 and a width of 200 that is 7.5, or 0.75 rows, so the region is one row
        // high.
        const double h = std::ceil(area / 5 / core.getWidth() / 10) * 10;
        // The constraint covers c0 to c299 and a strip along the bottom of the core. It has to be
        // added before initGroupRegionConstr, and both must be done before the placer is built.
        rbp->_constraints.add(RectRegionConstraint(
            SubPlacement(rbp->_placement, Mapping(unsigned(members.size()), n, members)),
            BBox(core.xMin, core.yMin, core.xMax, core.yMin + h)));
        Captured init;
        rbp->initGroupRegionConstr();
        init.done();
      }
      Captured cap;
      { BrovaPlacer pl(*rbp, params, nullptr); }
      cap.done();
      return cap.err;
    };
    const std::string quietErr = run(tdtest::quiet());
    const std::string verboseErr =
        run(tdtest::params({"-verb", "5_0_0", "-noPredeterminedCutlines"}));
    if (!c.crowdedRegion) {
      EXPECT_EQ(occurrences(quietErr, "outside the bounds"), 0u) << quietErr.substr(0, 2000);
      EXPECT_EQ(occurrences(verboseErr, "outside the bounds"), 0u);
      continue;
    }
    EXPECT_EQ(occurrences(quietErr, "outside the bounds"), 1u);
    const std::regex summary(
        "part areas outside the bounds after repair in ([0-9]+) splits "
        "\\(worst excess [0-9.e+-]+\\)");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(quietErr, found, summary)) << quietErr.substr(0, 2000);
    EXPECT_GT(std::stoul(found[1]), 1u);
    // Verbose: each split's line, and the summary.
    ASSERT_TRUE(std::regex_search(verboseErr, found, summary));
    // One line per split and the summary: with 7 splits, 8 matches.
    EXPECT_EQ(occurrences(verboseErr, "outside the bounds"), std::stoul(found[1]) + 1);
  }
}

}  // namespace
