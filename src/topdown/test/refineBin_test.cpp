// Refinement of bins: finishing, exact placement, direction and splitter
// choice, and a whole design refined to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Constraints/regionConstr.h"
#include "RBPlace/rbRows.h"
#include "ZovCommon/seed.h"
#include "binTestUtil.h"
#include "splitTestUtil.h"
#include "tdTestUtil.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

namespace {

using bintest::World;

// Builds a random design that is the same for the same arguments. Cells are 1 to 4 wide; eight
// terminals are spread evenly in x, odd ones below the core and even ones above it. With 160 sites
// they stand at x = 0, 20, ... 140.
tdtest::Design generated(unsigned numCells, unsigned numRows, unsigned numSites, unsigned seed) {
  std::mt19937 rng(seed);
  tdtest::Design d;
  d.numRows = numRows;
  d.numSites = numSites;
  std::uniform_int_distribution<int> width(1, 4);
  for (unsigned i = 0; i < numCells; ++i)
    d.nodes.push_back({"c" + std::to_string(i), double(width(rng)), 10});
  for (unsigned t = 0; t < 8; ++t)
    d.nodes.push_back({"t" + std::to_string(t), 1, 1, true, double(t * numSites / 8),
                       t % 2 ? -5.0 : 10.0 * numRows + 5, true});
  std::uniform_int_distribution<unsigned> pick(0, numCells - 1), degree(2, 4), term(0, 7);
  for (unsigned k = 0; k < numCells * 3 / 2; ++k) {
    std::vector<tdtest::Pin> net;
    std::set<unsigned> used;
    // Pins come from ten consecutive cells starting at base, wrapping at the end, so nets stay
    // local. The set rejects repeats and the loop draws again, which ends because n is at most 4;
    // numCells must be at least 4.
    const unsigned base = pick(rng), n = degree(rng);
    while (used.size() < n) used.insert((base + pick(rng) % 10) % numCells);
    for (unsigned c : used) net.push_back({"c" + std::to_string(c)});
    if (k % 11 == 0) net.push_back({"t" + std::to_string(term(rng))});
    d.nets.push_back(net);
  }
  return d;
}

using splittest::quietly;

// Refines layer by layer until no bin is split.
void refineAll(World& w) {
  // The bins are taken out of the placer's own list first, because split bins are deleted below
  // and must not stay listed there.
  std::vector<BrovaBin*> cur = w.placer->_layerBins[0];
  w.placer->_layerBins[0].clear();
  for (unsigned layer = 0; !cur.empty(); ++layer) {
    ASSERT_LT(layer, 200u);
    w.placer->_layer = layer;
    std::vector<BrovaBin*> next;
    for (BrovaBin* b : cur) {
      // A result of true means that the children are in next and the parent is no longer needed.
      // After false the bin is still referred to, by _placedBins or by next itself, so it must not
      // be deleted.
      b->_toBeRefined = true;
      if (w.placer->refineBin(*b, next, BrovaPlacer::HAndV, 0, false)) delete b;
    }
    cur.swap(next);
  }
}

// Refines the design to its end: every movable cell is placed, in exactly one
// finished bin, inside the core and that bin's box; bin numbers are unique.
void checkWholeDesign(const tdtest::Design& d, const std::vector<BBox>& obstacles,
                      const std::vector<std::string>& opts = {}) {
  World w(d, opts, obstacles);
  quietly([&] { refineAll(w); });
  // The run's seed, so that a failure can be repeated.
  SCOPED_TRACE("seed " + std::to_string(SeedHandler::_externalSeed));
  const BrovaPlacer& p = *w.placer;
  // Counts how often a finished bin lists each node, which reveals both lost and duplicated cells.
  std::vector<unsigned> seen(w.hg().getNumNodes(), 0);
  std::set<unsigned> numbers;
  const BBox core = w.rbp->getBBox(false);
  for (const BrovaBin* b : p._placedBins) {
    EXPECT_TRUE(numbers.insert(b->_binNum).second) << b->_name;
    for (unsigned c : b->_cellIds) {
      ++seen[c];
      const Point& at = p._placement[c];
      EXPECT_TRUE(core.contains(at)) << b->_name << " " << at;
      // The location is the cell's lower-left corner, so the check above says nothing about its
      // right end.
      const double cw = w.hg().getNodeWidth(c);
      EXPECT_LE(at.x + cw, core.xMax + 1e-9) << b->_name << " " << at;
      // A cell wider than the room from its bin to the core's right edge
      // ends at that edge.
      if (b->_bbox.xMin + cw > core.xMax)
        EXPECT_EQ(at.x, core.xMax - cw) << b->_name;
      else
        EXPECT_GE(at.x + 1e-9, b->_bbox.xMin) << b->_name;
      // Just the corner is held to the right side of the bin; the cell itself may reach past it.
      EXPECT_LE(at.x, b->_bbox.xMax + 1e-9) << b->_name;
      EXPECT_GE(at.y + 1e-9, b->_bbox.yMin) << b->_name;
      EXPECT_LE(at.y, b->_bbox.yMax + 1e-9) << b->_name;
    }
  }
  for (unsigned c = 0; c < seen.size(); ++c) {
    if (w.hg().isTerminal(c)) continue;
    EXPECT_EQ(seen[c], 1u) << c;
    EXPECT_TRUE(p._placed[c]) << c;
  }
}

TEST(RefineBin, WholeDesignEndsWithEveryCellPlacedInOneBin) {
  struct Case {
    unsigned cells, rows, sites;
    std::vector<BBox> obstacles;
  };
  // Cells average 2.5 wide, so 1000 of them need about 2500 of 20 * 160 = 3200 sites, of which the
  // obstacles take 150.
  const Case cases[] = {{1000, 20, 160, {BBox(40, 30, 60, 60), BBox(100, 120, 130, 150)}},
                        {5000, 50, 320, {BBox(50, 100, 110, 160), BBox(200, 300, 260, 420)}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    checkWholeDesign(generated(c.cells, c.rows, c.sites, 3), c.obstacles);
  }
}

// The design starts with 1200 cells, above the 500 from which the look-ahead splitter is used (see
// the last test), so its first layer goes through it.
TEST(RefineBin, WholeDesignWithLookAhead) {
  checkWholeDesign(generated(1200, 20, 160, 4), {BBox(40, 30, 60, 60)}, {"-lookAhead", "1"});
}

TEST(RefineBin, OneCellLandsOnASiteInsideTheBin) {
  tdtest::Design d = generated(40, 4, 100, 5);
  // The bin's sides 5.13 and 12.16 are 27 and 64 times 0.19, but these decimals have no exact
  // binary form. Rounding can therefore decide which site counts as the first one inside, and the
  // checks below allow for a tiny error.
  d.siteSpacing = d.siteWidth = 0.19;
  World w(d);
  std::vector<unsigned> one{w.root()._cellIds[0]};
  testing::internal::CaptureStdout();
  auto bin = w.bin(one, BBox(5.13, 10, 12.16, 30), "one");
  w.ownAll(*bin);
  testing::internal::GetCapturedStdout();
  std::vector<BrovaBin*> next;
  std::string out;
  out =
      quietly([&] { EXPECT_FALSE(w.placer->refineBin(*bin, next, BrovaPlacer::HAndV, 0, false)); });
  // At this verbosity refineBin prints a mark that tells which path it took: 1 for a single cell,
  // - for small placement, x for a refused direction, * or e for a split.
  EXPECT_EQ(out, "1");
  const Point& at = w.placer->_placement[one[0]];
  EXPECT_TRUE(at.y == 10 || at.y == 20) << at;
  const double k = at.x / 0.19;
  EXPECT_NEAR(k, std::round(k), 1e-6) << at;
  EXPECT_GE(at.x + 1e-9, 5.13);
  EXPECT_LE(at.x, 12.16);
  EXPECT_TRUE(w.placer->_placed[one[0]]);
  EXPECT_EQ(w.placer->_placedBins.back(), bin.get());
  // The bin belongs to the smart pointer here, so the list gives up its own pointer before the bin
  // is destroyed.
  w.placer->_placedBins.pop_back();
}

// A cell wider than its one-cell bin at the core's right edge ends at that
// edge, overlapping the bin's left neighbour instead of the core's border.
TEST(RefineBin, OneCellWiderThanItsBinAtTheCoreEdgeEndsAtTheEdge) {
  tdtest::Design d = generated(40, 4, 100, 5);
  // The cell is 8 wide and the bin 5. Starting at the bin's left side it would run 3 past the
  // core, so it is expected 3 to the left of the bin.
  d.nodes[0].w = 8;
  World w(d);
  const BBox core = w.rbp->getBBox(false);
  std::vector<unsigned> one{w.hg().findNodeIndex("c0")};
  ASSERT_EQ(w.hg().getNodeWidth(one[0]), 8);
  testing::internal::CaptureStdout();
  auto bin = w.bin(one, BBox(core.xMax - 5, 10, core.xMax, 20), "one");
  w.ownAll(*bin);
  testing::internal::GetCapturedStdout();
  std::vector<BrovaBin*> next;
  quietly([&] { EXPECT_FALSE(w.placer->refineBin(*bin, next, BrovaPlacer::HAndV, 0, false)); });
  EXPECT_EQ(w.placer->_placement[one[0]], Point(core.xMax - 8, 10));
  w.placer->_placedBins.pop_back();
}

// Six cells in one row are the most that are placed directly; with seven the bin is split.
TEST(RefineBin, OneRowBinsOfSixAreSmallPlacedOfSevenSplit) {
  for (unsigned n : {6u, 7u}) {
    World w(generated(40, 4, 100, 6));
    std::vector<unsigned> cells(w.root()._cellIds.begin(), w.root()._cellIds.begin() + n);
    testing::internal::CaptureStdout();
    // Released from its smart pointer because both branches below delete the bin by hand, the
    // first after taking it off _placedBins.
    auto bin = w.bin(cells, BBox(0, 0, 60, 10), "row").release();
    w.ownAll(*bin);
    testing::internal::GetCapturedStdout();
    std::vector<BrovaBin*> next;
    bool split = false;
    const std::string out =
        quietly([&] { split = w.placer->refineBin(*bin, next, BrovaPlacer::HAndV, 0, false); });
    EXPECT_EQ(split, n == 7) << n;
    if (n == 6) {
      EXPECT_EQ(out, "-");
      std::set<double> xs;
      for (unsigned c : cells) {
        EXPECT_TRUE(w.placer->_placed[c]);
        EXPECT_EQ(w.placer->_placement[c].y, 0.0);
        xs.insert(w.placer->_placement[c].x);
      }
      EXPECT_EQ(xs.size(), 6u);
      w.placer->_placedBins.pop_back();
      delete bin;
    } else {
      // Much whitespace may leave one part empty; the cells all go on.
      ASSERT_GE(next.size(), 1u);
      std::size_t total = 0;
      for (BrovaBin* b : next) total += b->_cellIds.size();
      EXPECT_EQ(total, 7u);
      EXPECT_TRUE(out == "*" || out == "e") << out;
      for (BrovaBin* b : next) delete b;
      delete bin;
    }
  }
}

// The free sites of a one-row bin go to at most three spacers. The saved
// small placement problem lists the spacers' widths before the cells'.
TEST(RefineBin, SmallPlacementSpacersShareTheFreeSites) {
  // Three cells 1 wide on sites 2 wide: a bin of k sites has k - 1.5 free.
  struct Case {
    unsigned binSites;
    std::vector<double> spacerSites;
  };
  // Whole free sites are dealt out evenly, at most three ways, and the remainder goes to the last
  // spacer. Three cells cover 1.5 sites: 2 sites leave 0.5 and no spacer; 4 leave 2.5, so 1 and 1;
  // 9 leave 7.5, so 7 sites as 2, 2 and 3.
  const Case cases[] = {{2, {}}, {3, {1}}, {4, {1, 1}}, {5, {1, 1, 1}}, {9, {2, 2, 3}}};
  for (const Case& c : cases) {
    tdtest::Design d;
    d.numRows = 2;
    d.numSites = 30;
    d.siteSpacing = d.siteWidth = 2;
    d.nodes = bintest::cells(3, 1);
    for (unsigned k = 0; k < 3; ++k)
      d.nets.push_back({{"c" + std::to_string(k)}, {"c" + std::to_string((k + 1) % 3)}});
    World w(d);
    w.placer->_params.saveSmallPlProb = true;
    std::vector<unsigned> cells = w.root()._cellIds;
    testing::internal::CaptureStdout();
    auto bin = w.bin(cells, BBox(0, 10, 2.0 * c.binSites, 20), "row");
    w.ownAll(*bin);
    testing::internal::GetCapturedStdout();
    std::vector<BrovaBin*> next;
    const std::filesystem::path here = std::filesystem::current_path();
    // The problem file is written to the current directory, which belongs to the whole process. It
    // is changed for this call alone and restored before the scratch directory goes away.
    std::filesystem::current_path(w.dir.path());
    quietly([&] { EXPECT_FALSE(w.placer->refineBin(*bin, next, BrovaPlacer::HAndV, 0, false)); });
    std::filesystem::current_path(here);
    w.placer->_placedBins.pop_back();

    std::vector<std::filesystem::path> saved;
    for (const auto& f : std::filesystem::directory_iterator(w.dir.path()))
      if (f.path().extension() == ".pla") saved.push_back(f.path());
    ASSERT_EQ(saved.size(), 1u) << c.binSites;
    std::ifstream pla(saved[0]);
    std::vector<double> widths;
    // Takes the number after the colon of lines that begin with "Cell ", in file order, because
    // the order of spacers before cells is checked too.
    for (std::string line; std::getline(pla, line);)
      if (line.rfind("Cell ", 0) == 0) widths.push_back(std::stod(line.substr(line.find(':') + 1)));
    std::vector<double> want;
    for (double s : c.spacerSites) want.push_back(2 * s);
    want.insert(want.end(), 3, 1.0);
    EXPECT_EQ(widths, want) << c.binSites << " sites";
  }
}

TEST(RefineBin, SmallBinWithMoreNetsThanTheExactPlacersTakeIsPacked) {
  tdtest::Design d;
  d.numRows = 2;
  d.numSites = 60;
  d.nodes = bintest::cells(6, 2);
  // Seventy two-pin nets over six cells. The distance to the partner grows by one after every six
  // nets: k = 0 joins c0 and c1, k = 6 joins c0 and c2.
  for (unsigned k = 0; k < 70; ++k)
    d.nets.push_back({{"c" + std::to_string(k % 6)}, {"c" + std::to_string((k + 1 + k / 6) % 6)}});
  World w(d);
  std::vector<unsigned> cells = w.root()._cellIds;
  testing::internal::CaptureStdout();
  auto bin = w.bin(cells, BBox(0, 10, 60, 20), "row");
  w.ownAll(*bin);
  testing::internal::GetCapturedStdout();
  std::vector<BrovaBin*> next;
  std::string out;
  out =
      quietly([&] { EXPECT_FALSE(w.placer->refineBin(*bin, next, BrovaPlacer::HAndV, 0, false)); });
  EXPECT_EQ(out, "-");
  std::vector<double> xs;
  for (unsigned c : cells) {
    EXPECT_TRUE(w.placer->_placed[c]);
    EXPECT_EQ(w.placer->_placement[c].y, 10.0);
    xs.push_back(w.placer->_placement[c].x);
  }
  std::sort(xs.begin(), xs.end());
  // Cells are 2 wide, so sorted starting points at least 2 apart mean no overlap.
  for (unsigned i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i] - xs[i - 1], 2.0);
  EXPECT_LE(xs.back() + 2, 60.0);
  w.placer->_placedBins.pop_back();
}

TEST(RefineBin, SmallSplitterUpTo200CellsLargeAbove) {
  for (unsigned n : {200u, 201u}) {
    World w(generated(300, 10, 200, 7));
    std::vector<unsigned> cells(w.root()._cellIds.begin(), w.root()._cellIds.begin() + n);
    testing::internal::CaptureStdout();
    auto bin = w.bin(cells, BBox(0, 0, 200, 100), "mid").release();
    w.ownAll(*bin);
    testing::internal::GetCapturedStdout();
    // The choice of splitter is read from the printed report, so verbosity is raised before
    // refining.
    w.placer->_params.verb = Verbosity("6_0_0");
    w.placer->_params.splitterParams.verb = Verbosity("3_0_0");
    std::vector<BrovaBin*> next;
    const std::string out = quietly(
        [&] { EXPECT_TRUE(w.placer->refineBin(*bin, next, BrovaPlacer::HAndV, 0, false)); });
    EXPECT_EQ(out.find("Splitting a small bin") != std::string::npos, n == 200) << n;
    EXPECT_EQ(out.find("Splitting a large bin") != std::string::npos, n == 201) << n;
    for (BrovaBin* b : next) delete b;
    delete bin;
  }
}

// Cells c0 ... c9 form a group of the region made of `rects`.
void addTenCellGroup(RBPlacement& rbp, const std::vector<BBox>& rects) {
  const unsigned n = rbp.getNumNodes();
  std::vector<unsigned> members;
  for (unsigned i = 0; i < 10; ++i)
    members.push_back(rbp.getHGraph().findNodeIndex("c" + std::to_string(i)));
  const SubPlacement sub(rbp._placement, Mapping(unsigned(members.size()), n, members));
  if (rects.size() == 1)
    rbp._constraints.add(RectRegionConstraint(sub, rects.front()));
  else
    rbp._constraints.add(MultRectRegionConstraint(sub, rects));
  testing::internal::CaptureStdout();
  // Called once the constraint has been added, so that the group regions take it in.
  rbp.initGroupRegionConstr();
  testing::internal::GetCapturedStdout();
}

// The bin "mid" of 250 cells over (0, 0)-(200, 100), refined: its children
// (the caller deletes them and `bin`).
std::vector<BrovaBin*> refineMidBin(World& w, BrovaBin*& bin) {
  std::vector<unsigned> cells(w.root()._cellIds.begin(), w.root()._cellIds.begin() + 250);
  testing::internal::CaptureStdout();
  // The name matters: cut line files refer to this bin as midH or midV.
  bin = w.bin(cells, BBox(0, 0, 200, 100), "mid").release();
  w.ownAll(*bin);
  testing::internal::GetCapturedStdout();
  std::vector<BrovaBin*> next;
  quietly([&] { EXPECT_TRUE(w.placer->refineBin(*bin, next, BrovaPlacer::HAndV, 0, false)); });
  return next;
}

// A group region proposes a cut at an edge of one of its rectangles, of
// either when it is the union of two, where neither crosses the cut and the
// sides hold more than a tenth of the bin each.
TEST(RefineBin, GroupRegionCutFollowsAnEdgeOfEveryRectangle) {
  struct Case {
    std::vector<BBox> region;
    double at;  // of a vertical cut
  };
  // In the second case the edge at 20 leaves exactly a tenth of the width of 200, which is not
  // enough, so 140 is used. In the third the edge at 10 leaves too little and also runs through
  // the wider rectangle, which leaves 50.
  const Case cases[] = {{{BBox(0, 0, 60, 100)}, 60},
                        {{BBox(0, 0, 20, 100), BBox(140, 0, 200, 100)}, 140},
                        {{BBox(0, 0, 10, 100), BBox(0, 0, 50, 100)}, 50}};
  for (const Case& c : cases) {
    World w(generated(300, 10, 200, 7), {"-noPredeterminedCutlines"}, {},
            [&c](RBPlacement& rbp) { addTenCellGroup(rbp, c.region); });
    BrovaBin* bin = nullptr;
    const std::vector<BrovaBin*> next = refineMidBin(w, bin);
    ASSERT_EQ(next.size(), 2u) << c.at;
    // Equal lower sides mean that the children lie side by side, so the cut is vertical. Their
    // order is not assumed: the smaller right side is the cut position.
    EXPECT_EQ(next[0]->_bbox.yMin, next[1]->_bbox.yMin) << c.at;
    EXPECT_EQ(std::min(next[0]->_bbox.xMax, next[1]->_bbox.xMax), c.at);
    for (BrovaBin* k : next) delete k;
    delete bin;
  }
}

// A group region proposes a cut; a predetermined cut line of the bin's name
// overrides it, direction and position.
TEST(RefineBin, PredeterminedCutOverridesGroupRegionCut) {
  struct Case {
    std::string cutline;  // empty: none
    bool horizontal;
    double at;
  };
  // The region alone gives a vertical cut at 60. The second case changes direction and position,
  // the third just the position.
  const Case cases[] = {{"", false, 60}, {"midH 40", true, 40}, {"midV 130", false, 130}};
  for (const Case& c : cases) {
    World w(generated(300, 10, 200, 7), {"-noPredeterminedCutlines"}, {},
            [](RBPlacement& rbp) { addTenCellGroup(rbp, {BBox(0, 0, 60, 100)}); });
    if (!c.cutline.empty()) {
      zovtest::writeText(w.dir / "cuts.txt", c.cutline + "\n");
      quietly([&] { w.placer->readCutlineFile(w.dir / "cuts.txt"); });
      // The World was built with cut lines switched off, so reading the file is not enough; the
      // flag has to be set as well.
      w.placer->_params.usePredeterminedCutlines = true;
    }
    BrovaBin* bin = nullptr;
    const std::vector<BrovaBin*> next = refineMidBin(w, bin);
    ASSERT_EQ(next.size(), 2u) << c.cutline;
    const BBox& a = next[0]->_bbox;
    const BBox& b = next[1]->_bbox;
    if (c.horizontal) {
      EXPECT_EQ(a.xMin, b.xMin) << c.cutline;
      EXPECT_EQ(std::min(a.yMax, b.yMax), c.at) << c.cutline;
    } else {
      EXPECT_EQ(a.yMin, b.yMin) << c.cutline;
      EXPECT_EQ(std::min(a.xMax, b.xMax), c.at) << c.cutline;
    }
    for (BrovaBin* k : next) delete k;
    delete bin;
  }
}

TEST(RefineBin, EmptyAndForbiddenDirectionBins) {
  World w(generated(40, 4, 100, 8));
  testing::internal::CaptureStdout();
  auto empty = w.bin({}, BBox(0, 0, 50, 20), "e");
  testing::internal::GetCapturedStdout();
  std::vector<BrovaBin*> next;
  quietly([&] { EXPECT_FALSE(w.placer->refineBin(*empty, next, BrovaPlacer::HAndV, 0, false)); });
  EXPECT_EQ(w.placer->_placedBins.back(), empty.get());
  w.placer->_placedBins.pop_back();
  // A one-row bin may only be cut vertically.
  std::vector<unsigned> cells(w.root()._cellIds.begin(), w.root()._cellIds.begin() + 10);
  testing::internal::CaptureStdout();
  auto row = w.bin(cells, BBox(0, 0, 100, 10), "r");
  w.own(*row);
  testing::internal::GetCapturedStdout();
  std::string out;
  out =
      quietly([&] { EXPECT_FALSE(w.placer->refineBin(*row, next, BrovaPlacer::HOnly, 0, false)); });
  EXPECT_EQ(out, "x");
  // The refused bin is passed on unchanged to the next layer. The list holds it alone, so the
  // empty bin above added nothing.
  EXPECT_EQ(next, std::vector<BrovaBin*>{row.get()});
}

TEST(RefineBin, LookAheadFromFiveHundredCellsWithBranchingByLayer) {
  World w(generated(600, 20, 160, 9), {"-lookAhead", "1"});
  // The branching factor falls with the layer: 6, 4 and 2 for layers 0, 1 and 2. With 499 cells,
  // one under the limit, no look-ahead is reported.
  const struct {
    unsigned cells, layer;
    std::string report;  // empty: no look-ahead
  } cases[] = {
      {500, 0, " Using LookAhead Splitter:  BF == 6  LA == 1\n"},
      {500, 1, " Using LookAhead Splitter:  BF == 4  LA == 1\n"},
      {500, 2, " Using LookAhead Splitter:  BF == 2  LA == 1\n"},
      {499, 0, ""},
  };
  for (const auto& c : cases) {
    std::vector<unsigned> cells(w.root()._cellIds.begin(), w.root()._cellIds.begin() + c.cells);
    BrovaBin* bin = nullptr;
    quietly([&] {
      bin = w.bin(cells, BBox(0, 0, 160, 200), "la").release();
      w.ownAll(*bin);
    });
    w.placer->_layer = c.layer;
    w.placer->_params.verb = Verbosity("4_0_0");
    std::vector<BrovaBin*> next;
    const std::string out = quietly(
        [&] { EXPECT_TRUE(w.placer->refineBin(*bin, next, BrovaPlacer::HAndV, 0, false)); });
    w.placer->_params.verb = Verbosity("0_0_0");
    if (c.report.empty())
      EXPECT_EQ(out.find("Using LookAhead Splitter"), std::string::npos) << c.cells;
    else
      EXPECT_NE(out.find(c.report), std::string::npos) << c.layer;
    ASSERT_EQ(next.size(), 2u);
    std::size_t total = 0;
    for (BrovaBin* b : next) {
      total += b->_cellIds.size();
      // Splitting must also redirect the cell-to-bin map to the children.
      for (unsigned k : b->_cellIds) EXPECT_EQ(w.placer->getCell2Bin()[k], b);
    }
    EXPECT_EQ(total, c.cells);
    for (BrovaBin* b : next) delete b;
    delete bin;
    // The children just deleted owned the cells, so root takes them back before the next case.
    w.ownAll(w.root());
  }
}

}  // namespace
