#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/seed.h"
#include "passTestUtil.h"
#include "tdTestUtil.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/macroBinUtil.h"

namespace {

const std::string kMacros = std::string(ZOV_TEST_DATA) + "/macros/mx.aux";

// The same run every time (ctest runs each test in its own process).
void fixSeed() {
  SeedHandler::turnOffLogging();
  if (SeedHandler::_externalSeed == UINT_MAX) SeedHandler::overrideExternalSeed(1);
}

std::unique_ptr<BrovaPlacer> setUp(RBPlacement& rbp, const BrovaParameters& p) {
  fixSeed();
  testing::internal::CaptureStdout();
  auto placer = std::make_unique<BrovaPlacer>(rbp, p, nullptr, BrovaPlacer::SetupOnly{});
  testing::internal::GetCapturedStdout();
  return placer;
}

BrovaBin::RowPtrs allRows(const RBPlacement& rbp) {
  BrovaBin::RowPtrs rows;
  for (const RBPCoreRow& r : rbp.coreRows()) rows.push_back(&r);
  return rows;
}

std::unique_ptr<BrovaBin> binIn(BrovaPlacer& pl, const std::vector<unsigned>& cells,
                                const BBox& box, const std::string& name = "probe") {
  return std::make_unique<BrovaBin>(cells, pl.getHGraph(), allRows(pl.getRBPlacement()), box,
                                    BrovaBin::BinList{}, BrovaBin::BinList{}, BrovaBin::BinList{},
                                    BrovaBin::BinList{}, &pl, name);
}

BBox rectOf(const BrovaPlacer& pl, unsigned c) {
  const HGraphWDimensions& hg = pl.getHGraph();
  const Point p = pl._placement[c];
  double w = hg.getNodeWidth(c), h = hg.getNodeHeight(c);
  if (pl._placement.getOrient(c).isRotated90()) std::swap(w, h);
  return BBox(p.x, p.y, p.x + w, p.y + h);
}

bool overlap(const BBox& a, const BBox& b, double tol = 1e-6) {
  return a.xMin < b.xMax - tol && b.xMin < a.xMax - tol && a.yMin < b.yMax - tol &&
         b.yMin < a.yMax - tol;
}

bool insideBox(const BBox& r, const BBox& box, double tol = 1e-6) {
  return r.xMin >= box.xMin - tol && r.xMax <= box.xMax + tol && r.yMin >= box.yMin - tol &&
         r.yMax <= box.yMax + tol;
}

// One 60 x 30 macro and six one-row cells on ten rows of 150 sites from
// (-50, -50): the bins below start at (0, 0), so a macro pulled back out of
// one of them still lies on the die.
tdtest::Design oneMacro() {
  tdtest::Design d;
  d.x0 = d.y0 = -50;
  d.numSites = 150;
  d.numRows = 10;
  d.nodes.push_back({"m", 60, 30});
  for (int i = 0; i < 6; ++i) d.nodes.push_back({"c" + std::to_string(i), 2, 10});
  for (int i = 0; i < 6; ++i) d.nets.push_back({{"m"}, {"c" + std::to_string(i)}});
  return d;
}

// The first n cells of oneMacro, c0 on, after `first`.
std::vector<unsigned> cellsOf(const RBPlacement& rbp, int n, std::vector<unsigned> first = {}) {
  for (int i = 0; i < n; ++i) first.push_back(tdtest::nodeIndex(rbp, "c" + std::to_string(i)));
  return first;
}

}  // namespace

TEST(MacroBins, TopLevelNodeLimit) {
  const std::pair<unsigned, int> cases[] = {{59, 80}, {60, -9999}, {2000, -9999}, {2001, 80}};
  for (const auto& [blocks, limit] : cases) EXPECT_EQ(fpTopLevelNodes(blocks), limit) << blocks;
}

TEST(MacroBins, PackingTowardsCutLines) {
  struct Case {
    const char* name;
    bool left, below;
  } cases[] = {{"BIN_V0_H1", false, false}, {"BIN_H1_V1", true, false}, {"BIN_H0", true, true},
               {"BIN_H1", true, false},     {"BIN_V0", false, true},    {"BIN_V1_H0", true, true},
               {"BIN", true, true},         {"BIN_X1", true, true}};
  for (const Case& c : cases) {
    bool left = true, below = true;
    packTowardsCutLines(c.name, left, below);
    EXPECT_EQ(left, c.left) << c.name;
    EXPECT_EQ(below, c.below) << c.name;
  }
}

TEST(MacroBins, MacroBinsFirstInReverseOrder) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(oneMacro().write(dir));
  auto pl = setUp(*rbp, tdtest::quiet());
  const unsigned m = tdtest::nodeIndex(*rbp, "m"), c0 = tdtest::nodeIndex(*rbp, "c0"),
                 c1 = tdtest::nodeIndex(*rbp, "c1");
  ASSERT_TRUE(pl->getHGraph().isNodeMacro(m));
  auto P = binIn(*pl, {c0, m}, BBox(0, 0, 100, 50), "P");
  auto Q = binIn(*pl, {c1}, BBox(0, 0, 100, 50), "Q");
  auto R = binIn(*pl, {m}, BBox(0, 0, 100, 50), "R");
  std::vector<BrovaBin*> bins{P.get(), Q.get(), R.get(), nullptr};
  pl->getBinsWMacrosInFront(bins);
  EXPECT_EQ(bins, (std::vector<BrovaBin*>{R.get(), P.get(), Q.get(), nullptr}));
}

TEST(MacroBins, MergeWithTheSibling) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(oneMacro().write(dir));
  auto pl = setUp(*rbp, tdtest::quiet());
  const unsigned c0 = tdtest::nodeIndex(*rbp, "c0"), c1 = tdtest::nodeIndex(*rbp, "c1");
  struct Case {
    BBox a, b;
    bool merged;
    double w, h;
  } cases[] = {{BBox(0, 0, 50, 50), BBox(50, 0, 100, 50), true, 100, 50},   // side by side
               {BBox(0, 0, 100, 20), BBox(0, 20, 100, 50), true, 100, 50},  // stacked
               {BBox(0, 0, 100, 50), BBox(0, 0, 100, 50), true, 100, 50},   // identical
               {BBox(0, 0, 50, 20), BBox(50, 20, 100, 50), false, 0, 0}};
  for (const Case& c : cases) {
    auto a = binIn(*pl, {c0}, c.a, "A"), b = binIn(*pl, {c1}, c.b, "B");
    EXPECT_EQ(pl->mergeBinWithSibling(*a), nullptr);  // no sibling yet
    a->_sibling = b.get();
    b->_sibling = a.get();
    std::unique_ptr<BrovaBin> m(pl->mergeBinWithSibling(*a));
    ASSERT_EQ(m != nullptr, c.merged);
    if (!m) continue;
    EXPECT_EQ(m->_bbox.getWidth(), c.w);
    EXPECT_EQ(m->_bbox.getHeight(), c.h);
    EXPECT_EQ(m->_cellIds.size(), 2u);
  }
}

TEST(MacroBins, MovingFloorplannedAndHierarchicalBinsOn) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(oneMacro().write(dir));
  auto pl = setUp(*rbp, tdtest::quiet());
  auto a = binIn(*pl, {}, BBox(0, 0, 50, 50), "A");
  auto b = binIn(*pl, {}, BBox(0, 0, 50, 50), "B");
  auto c = binIn(*pl, {}, BBox(0, 0, 50, 50), "C");
  b->_floorplanned = true;
  c->_isHierarchical = true;
  std::vector<BrovaBin*> bins{a.get(), nullptr, b.get(), c.get()}, next{a.get()};
  pl->getFPedBinsIntoNewLayout(bins, next);
  EXPECT_EQ(bins, (std::vector<BrovaBin*>{a.get(), nullptr, nullptr, nullptr}));
  EXPECT_EQ(next, (std::vector<BrovaBin*>{a.get(), b.get(), c.get()}));
}

// A macro that fits no way into the bin: accepted with a message in the
// first two layers, rejected from the third unless the bin is hierarchical.
// In the first two, a bin whose sibling holds a macro is rejected too: the
// macro it leaves outside would lie where the sibling's macros go.
TEST(MacroBins, FailedBinAcceptedOnlyEarlyOrWhenHierarchical) {
  zovtest::ScratchDir dir;
  tdtest::Design d = oneMacro();
  d.nodes.push_back({"m2", 20, 20});
  auto rbp = tdtest::load(d.write(dir));
  auto pl = setUp(*rbp, tdtest::quiet());
  const unsigned m = tdtest::nodeIndex(*rbp, "m");
  const std::vector<unsigned> cells = cellsOf(*rbp, 6, {m});
  pl->markNodeNeedsFP(m);
  enum Sibling { kNone, kWithMacro, kCellsOnly };
  struct Case {
    unsigned layer;
    bool hierarchical;
    Sibling sibling;
    bool accepted, message;
  } cases[] = {{0, false, kNone, true, true},      {1, false, kNone, true, true},
               {1, false, kCellsOnly, true, true}, {1, false, kWithMacro, false, false},
               {1, true, kWithMacro, true, false}, {2, false, kNone, false, false},
               {2, true, kNone, true, false},      {1, true, kNone, true, false}};
  for (const Case& c : cases) {
    auto bin = binIn(*pl, cells, BBox(0, 0, 40, 50));
    auto sib = binIn(*pl,
                     c.sibling == kWithMacro ? std::vector<unsigned>{tdtest::nodeIndex(*rbp, "m2")}
                                             : cellsOf(*rbp, 1),
                     BBox(40, 0, 80, 50));
    if (c.sibling != kNone) {
      bin->_sibling = sib.get();
      sib->_sibling = bin.get();
    }
    bin->_isHierarchical = c.hierarchical;
    pl->_layer = c.layer;
    pl->_params.verb = Verbosity("1_0_0");
    testing::internal::CaptureStdout();
    const bool accepted = pl->floorplanBin(*bin, true, false);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(accepted, c.accepted) << c.layer << c.hierarchical << c.sibling;
    EXPECT_EQ(out.find("Not going up the hierarchy and accepting illegal floorplanning solution "
                       "in early layers\n") != std::string::npos,
              c.message)
        << c.layer << c.hierarchical << c.sibling;
    // The other cells end inside the bin.
    for (std::size_t k = 1; k < cells.size(); ++k)
      EXPECT_TRUE(insideBox(rectOf(*pl, cells[k]), bin->_bbox)) << k;
  }
}

TEST(MacroBins, BinWithoutInstanceCellsIsAccepted) {
  zovtest::ScratchDir dir;
  tdtest::Design d = oneMacro();
  d.nodes.push_back({"lonely", 3, 10});
  auto rbp = tdtest::load(d.write(dir));
  auto pl = setUp(*rbp, tdtest::quiet());
  const unsigned lonely = tdtest::nodeIndex(*rbp, "lonely");
  auto bin = binIn(*pl, {lonely}, BBox(0, 0, 40, 50));
  const Point before = pl->_placement[lonely];
  pl->_layer = 4;
  EXPECT_TRUE(pl->floorplanBin(*bin, true, false));
  EXPECT_EQ(pl->_placement[lonely].x, before.x);
  EXPECT_EQ(pl->_placement[lonely].y, before.y);
}

// The fixture's root bin: its macros are floorplanned into the core, fixed,
// freed of overlaps and cut out of the rows.
TEST(MacroBins, FixtureMacrosFixedWithoutOverlapAndRowsSplit) {
  auto rbp = tdtest::load(kMacros);
  auto pl = setUp(*rbp, tdtest::quiet());
  BrovaBin& root = *pl->_layerBins[0][0];
  const HGraphWDimensions& hg = pl->getHGraph();
  std::vector<unsigned> macros;
  for (unsigned c : root._cellIds)
    if (hg.isNodeMacro(c)) macros.push_back(c);
  ASSERT_EQ(macros.size(), 4u);
  pl->markNodesNeedFP(root._cellIds);
  const std::size_t numCells = root._cellIds.size();

  testing::internal::CaptureStdout();
  ASSERT_TRUE(pl->floorplanBin(root, true, false));
  testing::internal::GetCapturedStdout();
  for (unsigned m : macros) EXPECT_TRUE(insideBox(rectOf(*pl, m), root._bbox)) << m;
  for (unsigned c : root._cellIds) EXPECT_TRUE(insideBox(rectOf(*pl, c), root._bbox)) << c;

  std::vector<BBox> placed;
  for (unsigned m : macros) placed.push_back(rectOf(*pl, m));
  auto rowLength = [&] {
    double len = 0;
    for (const RBPCoreRow& row : rbp->coreRows())
      for (const RBPSubRow& s : row._subRows) len += s.getLength();
    return len;
  };
  const double lengthBefore = rowLength();
  root._floorplanned = true;
  std::vector<BrovaBin*> bins{&root};
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  pl->processMacrosAfterlayer(bins, BrovaPlacer::HAndVLayer);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(root._floorplanned);
  EXPECT_EQ(root._cellIds.size(), numCells - 4);
  EXPECT_EQ(root._obstacleIds.size(), 4u);
  for (std::size_t i = 0; i < macros.size(); ++i) {
    const unsigned m = macros[i];
    EXPECT_TRUE(pl->_placed[m]);
    EXPECT_EQ(pl->_cell2Bin[m], nullptr);
    for (std::size_t j = i + 1; j < macros.size(); ++j)
      EXPECT_FALSE(overlap(rectOf(*pl, m), rectOf(*pl, macros[j]))) << m << " " << macros[j];
  }
  // No sub-row runs under a macro where it lay when the rows were split.
  EXPECT_LT(rowLength(), lengthBefore);
  for (const RBPCoreRow& row : rbp->coreRows()) {
    for (const RBPSubRow& s : row._subRows)
      for (const BBox& r : placed) {
        const BBox band(s.getXStart(), row.getY(), s.getXEnd(), row.getY() + row.getHeight());
        EXPECT_FALSE(overlap(band, r)) << row.getY() << " " << s.getXStart();
      }
  }
}

TEST(MacroBins, InvalidLayerTypeWarnsAndFixesNothing) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(oneMacro().write(dir));
  auto pl = setUp(*rbp, tdtest::quiet());
  const unsigned m = tdtest::nodeIndex(*rbp, "m");
  pl->markNodeNeedsFP(m);
  auto bin = binIn(*pl, {m}, BBox(0, 0, 100, 50));
  bin->_floorplanned = true;
  std::vector<BrovaBin*> bins{bin.get()};
  testing::internal::CaptureStderr();
  pl->processMacrosAfterlayer(bins, static_cast<BrovaPlacer::LayerType>(1));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("invalid layer type specified"), std::string::npos);
  EXPECT_TRUE(bin->_floorplanned);
  EXPECT_FALSE(pl->_placed[m]);
}

// The pass on two siblings whose left one holds a macro wider than itself:
// accepted early (the bin goes on floorplanned), merged from layer 2.
TEST(MacroBins, PassMergesAFailedBinFromLayerTwo) {
  for (unsigned layer : {0u, 2u}) {
    zovtest::ScratchDir dir;
    auto rbp = tdtest::load(oneMacro().write(dir));
    auto pl = setUp(*rbp, tdtest::quiet());
    const unsigned m = tdtest::nodeIndex(*rbp, "m");
    std::vector<unsigned> left{m}, right;
    for (int i = 0; i < 6; ++i)
      (i < 3 ? left : right).push_back(tdtest::nodeIndex(*rbp, "c" + std::to_string(i)));
    BrovaBin* a = binIn(*pl, left, BBox(0, 0, 40, 50), "BIN_V0").release();
    BrovaBin* b = binIn(*pl, right, BBox(40, 0, 100, 50), "BIN_V1").release();
    a->_sibling = b;
    b->_sibling = a;
    std::vector<BrovaBin*> bins{a, b}, next;
    pl->_curLayerBins = &bins;
    pl->_layer = layer;
    BrovaPlacer::FloorplanStats::reset();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool any = pl->doFPLayer(bins, next);
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(BrovaPlacer::FloorplanStats::numInstances, 1u);
    if (layer == 0) {
      EXPECT_TRUE(any);
      EXPECT_EQ(err, "o");
      ASSERT_EQ(bins[0], a);
      EXPECT_TRUE(a->_floorplanned);
      EXPECT_TRUE(next.empty());
      pl->getFPedBinsIntoNewLayout(bins, next);
      EXPECT_EQ(next, std::vector<BrovaBin*>{a});
      delete a;
      delete b;
      continue;
    }
    EXPECT_FALSE(any);
    EXPECT_EQ(err, "i");
    EXPECT_EQ(BrovaPlacer::FloorplanStats::numFailedInstances, 1u);
    EXPECT_EQ(bins, (std::vector<BrovaBin*>{nullptr, nullptr}));
    ASSERT_EQ(next.size(), 1u);
    BrovaBin* merged = next[0];
    EXPECT_TRUE(merged->_isHierarchical);
    EXPECT_EQ(merged->_cellIds.size(), 7u);
    EXPECT_EQ(pl->_cell2Bin[m], merged);
    EXPECT_TRUE(pl->nodeNeedsFP(m));
    // The next layer floorplans it without the test and accepts it.
    pl->_layer = 3;
    std::vector<BrovaBin*> after;
    pl->_curLayerBins = &next;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool again = pl->doFPLayer(next, after);
    const std::string err2 = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(again);
    // After the floorplanner's warnings about a net-less instance.
    ASSERT_FALSE(err2.empty());
    EXPECT_EQ(err2.back(), 'o');
    EXPECT_TRUE(merged->_floorplanned);
    EXPECT_FALSE(merged->_isHierarchical);
    EXPECT_TRUE(insideBox(rectOf(*pl, m), merged->_bbox));
    delete merged;
  }
}

// A merged bin of at most 50 macros has all of them marked; of more, only
// those its sibling's test marks. Macros far below the row grid are no
// blocks of the floorplan and do not count: fifty of them beside two macros
// leave the bin marked whole, so the sibling's macro too is fixed where the
// merged bin's floorplan puts it, and no later bin meets it as an obstacle.
TEST(MacroBins, MergedBinCountsNoMacroFarBelowTheGrid) {
  struct Case {
    unsigned tiny, small;  // 0.001 x 0.001 and 1 x 11 macros beside m in the failed bin
    bool siblingMacroMarked;
  } cases[] = {{50, 0, true}, {0, 49, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tiny);
    zovtest::ScratchDir dir;
    tdtest::Design d = oneMacro();
    d.nodes.push_back({"m2", 12, 12});
    d.nets.push_back({{"m2"}, {"c3"}});
    std::vector<std::string> extra;
    for (unsigned i = 0; i < c.tiny + c.small; ++i) {
      extra.push_back("x" + std::to_string(i));
      d.nodes.push_back({extra.back(), i < c.tiny ? 0.001 : 1, i < c.tiny ? 0.001 : 11});
      d.nets.push_back({{extra.back()}, {"c0"}});
    }
    auto rbp = tdtest::load(d.write(dir));
    for (const std::string& x : extra) rbp->getHGraph()._isMacro[tdtest::nodeIndex(*rbp, x)] = true;
    auto pl = setUp(*rbp, tdtest::quiet());
    const unsigned m = tdtest::nodeIndex(*rbp, "m"), m2 = tdtest::nodeIndex(*rbp, "m2");
    std::vector<unsigned> left{m}, right{m2};
    for (const std::string& x : extra) left.push_back(tdtest::nodeIndex(*rbp, x));
    for (int i = 0; i < 6; ++i)
      (i < 3 ? left : right).push_back(tdtest::nodeIndex(*rbp, "c" + std::to_string(i)));
    BrovaBin* a = binIn(*pl, left, BBox(0, 0, 40, 50), "BIN_V0").release();
    BrovaBin* b = binIn(*pl, right, BBox(40, 0, 100, 50), "BIN_V1").release();
    for (unsigned i = 0; i < c.tiny; ++i)
      ASSERT_TRUE(a->isMacroFarBelowGrid(tdtest::nodeIndex(*rbp, extra[i])));
    a->_sibling = b;
    b->_sibling = a;
    std::vector<BrovaBin*> bins{a, b}, next;
    pl->_curLayerBins = &bins;
    pl->_layer = 2;
    tdtest::Captured io;
    pl->doFPLayer(bins, next);
    io.done();
    EXPECT_EQ(io.err, "i");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_TRUE(next[0]->_isHierarchical);
    EXPECT_TRUE(pl->nodeNeedsFP(m));
    EXPECT_EQ(pl->nodeNeedsFP(m2), c.siblingMacroMarked);
    delete next[0];
  }
}

// The whole placer on the fixture: macro bins floorplanned ("o"), macros
// fixed inside the core apart from each other, the rows cut around them.
TEST(MacroBins, FixturePlacesMixedSize) {
  auto rbp = tdtest::load(kMacros);
  fixSeed();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  { BrovaPlacer placer(*rbp, tdtest::quiet(), nullptr); }
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_NE(err.find('o'), std::string::npos);
  const HGraphWDimensions& hg = rbp->getHGraph();
  std::vector<BBox> macros;
  for (unsigned i = hg.getNumTerminals(); i < hg.getNumNodes(); ++i) {
    const Point p = rbp->getLocation(i);
    double w = hg.getNodeWidth(i), h = hg.getNodeHeight(i);
    if (rbp->getPlacement().getOrient(i).isRotated90()) std::swap(w, h);
    if (hg.isNodeMacro(i)) macros.push_back(BBox(p.x, p.y, p.x + w, p.y + h));
  }
  ASSERT_EQ(macros.size(), 4u);
  const BBox core = rbp->getBBox(false);
  for (std::size_t i = 0; i < macros.size(); ++i) {
    EXPECT_TRUE(insideBox(macros[i], core)) << i;
    for (std::size_t j = i + 1; j < macros.size(); ++j)
      EXPECT_FALSE(overlap(macros[i], macros[j])) << i << " " << j;
  }
  // Rows run around the macros.
  for (const RBPCoreRow& row : rbp->coreRows())
    for (const RBPSubRow& s : row._subRows)
      for (const BBox& m : macros)
        EXPECT_FALSE(
            overlap(BBox(s.getXStart(), row.getY(), s.getXEnd(), row.getY() + row.getHeight()), m));
}

// Trial floorplanning marks the large macros for the trial only; a failed
// trial from layer 2 on replaces the bin and its sibling by a merged bin.
TEST(MacroBins, LookAheadTrial) {
  for (unsigned layer : {0u, 2u}) {
    zovtest::ScratchDir dir;
    auto rbp = tdtest::load(oneMacro().write(dir));
    auto pl = setUp(*rbp, tdtest::quiet());
    const unsigned m = tdtest::nodeIndex(*rbp, "m");
    std::vector<unsigned> left{m}, right;
    for (int i = 0; i < 6; ++i)
      (i < 3 ? left : right).push_back(tdtest::nodeIndex(*rbp, "c" + std::to_string(i)));
    const BBox leftBox = layer == 0 ? BBox(0, 0, 70, 50) : BBox(0, 0, 40, 50);
    BrovaBin* a = binIn(*pl, left, leftBox, "BIN_V0").release();
    BrovaBin* b = binIn(*pl, right, BBox(leftBox.xMax, 0, 100, 50), "BIN_V1").release();
    a->_sibling = b;
    b->_sibling = a;
    std::vector<BrovaBin*> bins{a, b}, next;
    pl->_layer = layer;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool kept = pl->lookAheadFPSuccess(0, {m}, bins, next);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    if (layer == 0) {
      EXPECT_TRUE(kept);
      EXPECT_FALSE(pl->nodeNeedsFP(m));  // the trial's mark is cleared
      EXPECT_EQ(bins, (std::vector<BrovaBin*>{a, b}));
      EXPECT_TRUE(next.empty());
      delete a;
      delete b;
      continue;
    }
    EXPECT_FALSE(kept);
    EXPECT_TRUE(pl->nodeNeedsFP(m));
    EXPECT_EQ(bins, (std::vector<BrovaBin*>{nullptr, nullptr}));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_TRUE(next[0]->_isHierarchical);
    delete next[0];
  }
}

// Macros grown to the row and site grid for the instance leave the outline
// that the floorplanner works to at the bin's own sides.
TEST(MacroBins, SnappedMacrosKeepTheOutlineAtTheBin) {
  for (bool snap : {true, false}) {
    SCOPED_TRACE(snap ? "snapped to the grid" : "as given");
    zovtest::ScratchDir dir;
    tdtest::Design d;
    d.numRows = 10;
    d.nodes.push_back({"m", 40.5, 25});
    d.nodes.push_back({"n", 20.5, 25});
    for (int i = 0; i < 6; ++i) d.nodes.push_back({"c" + std::to_string(i), 2, 10});
    d.nets.push_back({{"m"}, {"n"}});
    for (int i = 0; i < 6; ++i) d.nets.push_back({{i % 2 ? "m" : "n"}, {"c" + std::to_string(i)}});
    auto rbp = tdtest::load(d.write(dir));
    auto pl = setUp(*rbp, tdtest::quiet(snap ? std::vector<std::string>{"-ispd05"}
                                             : std::vector<std::string>{}));
    pl->_params.verb = Verbosity("0_0_1");
    const unsigned m = tdtest::nodeIndex(*rbp, "m"), n = tdtest::nodeIndex(*rbp, "n");
    std::unique_ptr<BrovaBin> bin = binIn(*pl, cellsOf(*rbp, 6, {m, n}), BBox(0, 0, 100, 80));
    tdtest::Captured out;
    pl->floorplanBin(*bin, true, false);
    out.done();
    const std::pair<std::string, double> sides[] = {{"(outline width:  ", 100},
                                                    {"(outline height: ", 80}};
    for (const auto& [text, side] : sides) {
      const std::size_t at = out.out.find(text);
      ASSERT_NE(at, std::string::npos) << text;
      EXPECT_NEAR(std::stod(out.out.substr(at + text.size())), side, 1e-3) << text;
    }
  }
}

// A trial floorplans its macros among at most 20 clusters of the bin's other
// cells; the floorplanning pass keeps every cell a block of its own.
TEST(MacroBins, TrialClustersTheOtherCells) {
  for (bool trial : {true, false}) {
    SCOPED_TRACE(trial ? "look-ahead trial" : "floorplanning pass");
    zovtest::ScratchDir dir;
    tdtest::Design d;
    d.numRows = 10;
    d.nodes.push_back({"m", 40, 30});
    for (int i = 0; i < 30; ++i) d.nodes.push_back({"c" + std::to_string(i), 2, 10});
    d.nets.push_back({{"m"}, {"c0"}});
    for (int i = 0; i + 1 < 30; ++i)
      d.nets.push_back({{"c" + std::to_string(i)}, {"c" + std::to_string(i + 1)}});
    auto rbp = tdtest::load(d.write(dir));
    auto pl = setUp(*rbp, tdtest::quiet());
    pl->_params.verb = Verbosity("0_0_1");
    const unsigned m = tdtest::nodeIndex(*rbp, "m");
    ASSERT_TRUE(pl->getHGraph().isNodeMacro(m));
    std::unique_ptr<BrovaBin> bin = binIn(*pl, cellsOf(*rbp, 30, {m}), BBox(0, 0, 100, 100));
    tdtest::Captured out;
    pl->floorplanBin(*bin, !trial, trial);
    out.done();
    const std::size_t at = out.out.find("Num Nodes: ");
    ASSERT_NE(at, std::string::npos);
    const unsigned blocks = static_cast<unsigned>(std::stoul(out.out.substr(at + 11)));
    if (trial)
      EXPECT_LE(blocks, 20u);
    else
      EXPECT_EQ(blocks, 31u);
  }
}

// A sibling the small placers have placed waits among the placed bins and is
// never merged into a bin that fails to floorplan: the merged bin would move
// its placed cells and, once its macros are fixed, hand them to the
// partitioner as movable (with no movable pin left in a bin of one macro).
// Neither the look-ahead trial nor the floorplanning pass merges them.
TEST(MacroBins, PlacedSiblingIsNeverMerged) {
  for (bool lookAhead : {true, false}) {
    SCOPED_TRACE(lookAhead ? "look-ahead trial" : "floorplanning pass");
    zovtest::ScratchDir dir;
    auto rbp = tdtest::load(oneMacro().write(dir));
    auto pl = setUp(*rbp, tdtest::quiet());
    const unsigned m = tdtest::nodeIndex(*rbp, "m");
    const std::vector<unsigned> right = cellsOf(*rbp, 6);
    // The macro, 60 wide, fits no way into its 40-wide bin.
    std::unique_ptr<BrovaBin> a = binIn(*pl, {m}, BBox(0, 0, 40, 50), "BIN_V0");
    BrovaBin* b = binIn(*pl, right, BBox(40, 0, 100, 50), "BIN_V1").release();
    a->_sibling = b;
    b->_sibling = a.get();
    pl->_placedBins.push_back(b);  // the placer's from here on
    std::vector<Point> placedAt;
    for (std::size_t k = 0; k < right.size(); ++k) {
      pl->_placement[right[k]] = Point(40.0 + 2.0 * k, 0);
      pl->_placed[right[k]] = true;
      placedAt.push_back(pl->_placement[right[k]]);
    }
    std::vector<BrovaBin*> bins{a.get()}, next;
    pl->_curLayerBins = &bins;
    pl->_layer = 2;
    tdtest::Captured quiet;
    if (lookAhead)
      EXPECT_TRUE(pl->lookAheadFPSuccess(0, {m}, bins, next));
    else
      pl->doFPLayer(bins, next);
    quiet.done();
    EXPECT_EQ(bins, std::vector<BrovaBin*>{a.get()});
    EXPECT_EQ(a->_cellIds, std::vector<unsigned>{m});
    for (const BrovaBin* n : next) {
      EXPECT_TRUE(std::none_of(n->_cellIds.begin(), n->_cellIds.end(),
                               [&](unsigned c) { return pl->_placed[c]; }))
          << n->_name << " holds placed cells";
      if (n != a.get()) delete n;
    }
    for (std::size_t k = 0; k < right.size(); ++k) {
      EXPECT_EQ(pl->_placement[right[k]].x, placedAt[k].x) << k;
      EXPECT_EQ(pl->_placement[right[k]].y, placedAt[k].y) << k;
    }
  }
}

// A trial that leaves its bin in the layer, accepted or not, leaves the
// bin's cells where it found them, inside the bin, as the partitioner needs
// them: rejected because the macro went off the die, accepted although the
// macro sticks out (early layers), and rejected where no sibling can take
// the bin in (a bin merged back for feedback is its own sibling).
TEST(MacroBins, TrialLeavesTheCellsWhereItFoundThem) {
  struct Case {
    const char* name;
    unsigned layer;
    bool atDieCorner;
  } cases[] = {{"off the die", 0, true}, {"sticks out", 0, false}, {"no sibling", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zovtest::ScratchDir dir;
    auto rbp = tdtest::load(oneMacro().write(dir));
    auto pl = setUp(*rbp, tdtest::quiet());
    const unsigned m = tdtest::nodeIndex(*rbp, "m");
    const std::vector<unsigned> cells = cellsOf(*rbp, 3, {m});
    const BBox core = rbp->getBBox(false);
    const BBox box = c.atDieCorner ? BBox(core.xMin, core.yMin, core.xMin + 40, core.yMin + 50)
                                   : BBox(0, 0, 40, 50);
    std::unique_ptr<BrovaBin> bin = binIn(*pl, cells, box, "BIN_V0");
    pl->updateInfoAboutBin(bin.get());  // every cell at the bin's centre
    std::vector<BrovaBin*> bins{bin.get()}, next;
    pl->_curLayerBins = &bins;
    pl->_layer = c.layer;
    tdtest::Captured quiet;
    EXPECT_TRUE(pl->lookAheadFPSuccess(0, {m}, bins, next));
    quiet.done();
    EXPECT_TRUE(next.empty());
    EXPECT_FALSE(pl->nodeNeedsFP(m));
    const Point centre = bin->getCenter();
    for (unsigned cell : cells) {
      EXPECT_EQ(pl->_placement[cell].x, centre.x) << cell;
      EXPECT_EQ(pl->_placement[cell].y, centre.y) << cell;
      EXPECT_FALSE(pl->_placement.getOrient(cell).isRotated90()) << cell;
    }
  }
}

// A 40 x 40 macro and a cell tied to a pad at (x0 + 200, 1050), in rows from
// (x0, 900).
tdtest::Design slideDesign(double x0) {
  tdtest::Design d;
  d.x0 = x0;
  d.y0 = 900;
  d.numRows = 30;
  d.numSites = 300;
  d.nodes.push_back({"m", 40, 40});
  d.nodes.push_back({"c", 2, 10});
  d.nodes.push_back(tdtest::Node{"t", 1, 1, true, x0 + 200, 1050, true});
  d.nets.push_back({{"m"}, {"t"}});
  d.nets.push_back({{"c"}, {"t"}});
  return d;
}

// A 40 x 40 macro alone in a bin at (1000, 1000)-(1100, 1100), tied to a pad
// on the bin's right edge: the final slide moves it against that edge.
TEST(MacroBins, FinalSlideTowardsTheTerminal) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(slideDesign(900).write(dir));
  auto pl = setUp(*rbp, tdtest::quiet());
  const unsigned m = tdtest::nodeIndex(*rbp, "m");
  ASSERT_TRUE(pl->getHGraph().isNodeMacro(m));
  pl->markNodeNeedsFP(m);
  pl->_layer = 2;
  auto bin = binIn(*pl, {m}, BBox(1000, 1000, 1100, 1100));
  EXPECT_TRUE(pl->floorplanBin(*bin, true, false));
  const BBox r = rectOf(*pl, m);
  EXPECT_DOUBLE_EQ(r.xMax, 1100);
  EXPECT_TRUE(insideBox(r, bin->_bbox));
  EXPECT_LE(r.yMin, 1050);  // the pad's height lies within the macro's span
  EXPECT_GE(r.yMax, 1050);
}

// The same slide against a right edge that single precision does not hold
// (1100.3): the macro ends at the edge, not a rounding error past it in the
// pad beyond, which macro overlap removal would count as an overlap.
TEST(MacroBins, FinalSlideEndsAtAnEdgeSinglePrecisionMisses) {
  zovtest::ScratchDir dir;
  // Sites, and so bins, end at x.3.
  auto rbp = tdtest::load(slideDesign(900.3).write(dir));
  auto pl = setUp(*rbp, tdtest::quiet());
  const unsigned m = tdtest::nodeIndex(*rbp, "m");
  pl->markNodeNeedsFP(m);
  pl->_layer = 2;
  auto bin = binIn(*pl, {m}, BBox(1000.3, 1000, 1100.3, 1100));
  ASSERT_EQ(bin->_bbox.xMax, 1100.3);
  ASSERT_NE(static_cast<double>(static_cast<float>(1100.3)), 1100.3);
  EXPECT_TRUE(pl->floorplanBin(*bin, true, false));
  const BBox r = rectOf(*pl, m);
  EXPECT_NEAR(r.xMax, 1100.3, 1e-6);
  EXPECT_LE(r.xMax - 1100.3, 1e-9) << "past the edge by " << r.xMax - 1100.3;
  EXPECT_TRUE(insideBox(r, bin->_bbox));
}

// A rounding excess over one edge of the outline is taken back by moving the
// macros together; a larger excess, or one whose mend would leave the
// opposite edge, stays.
TEST(MacroBins, RoundingExcessOverTheOutlineTakenBack) {
  zovtest::ScratchDir dir;
  tdtest::Design d = oneMacro();
  d.nodes.push_back({"n", 30, 20});
  auto rbp = tdtest::load(d.write(dir));
  auto pl = setUp(*rbp, tdtest::quiet());
  const unsigned m = tdtest::nodeIndex(*rbp, "m"), n = tdtest::nodeIndex(*rbp, "n");
  const double edge = 1907.82, noise = 6.8359375e-5;
  struct Case {
    const char* name;
    Point m, n;  // lower-left corners; m is 60 x 30, n 30 x 20
    double dx, dy;
  } cases[] = {
      {"right", {edge - 90 + noise, 0}, {edge - 30 + noise, 0}, -noise, 0},
      {"left", {1000 - noise, 10}, {1060 - noise, 10}, noise, 0},
      {"top", {1500, 100 - 30 + noise}, {1600, 100 - 20 + noise}, 0, -noise},
      {"beyond the tolerance", {edge - 90 + 0.5, 0}, {edge - 30 + 0.5, 0}, 0, 0},
      {"both sides", {1000 - noise, 0}, {edge - 30 + noise, 0}, 0, 0},
  };
  const BBox outline(1000, 0, edge, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pl->_placement[m] = c.m;
    pl->_placement[n] = c.n;
    takeBackRoundingExcess(pl->getHGraph(), pl->_placement, {m, n}, outline);
    EXPECT_NEAR(pl->_placement[m].x, c.m.x + c.dx, 1e-9);
    EXPECT_NEAR(pl->_placement[m].y, c.m.y + c.dy, 1e-9);
    // The two move together: the gap between them stays.
    EXPECT_NEAR(pl->_placement[n].x - pl->_placement[m].x, c.n.x - c.m.x, 1e-9);
    EXPECT_NEAR(pl->_placement[n].y - pl->_placement[m].y, c.n.y - c.m.y, 1e-9);
  }
}

// A result that leaves a macro outside the die is rejected whatever the
// layer and even for a hierarchical bin; the pass then clamps it into the
// bin, onto the die.
TEST(MacroBins, MacroOffTheDieIsRejected) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(oneMacro().write(dir));
  auto pl = setUp(*rbp, tdtest::quiet());
  const unsigned m = tdtest::nodeIndex(*rbp, "m");
  pl->markNodeNeedsFP(m);
  const BBox core = rbp->getBBox(false);
  // 40 x 50 in the die's lower-left corner: the 60 x 30 macro fits no way
  // and is pulled back past the die's edge.
  const BBox corner(core.xMin, core.yMin, core.xMin + 40, core.yMin + 50);
  struct Case {
    unsigned layer;
    bool hierarchical;
  } cases[] = {{0, false}, {1, false}, {2, true}};
  for (const Case& c : cases) {
    auto bin = binIn(*pl, {m}, corner);
    bin->_isHierarchical = c.hierarchical;
    pl->_layer = c.layer;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(pl->floorplanBin(*bin, true, false)) << c.layer;
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(insideBox(rectOf(*pl, m), core)) << c.layer;
  }
  auto bin = binIn(*pl, {m}, corner, "BIN");
  bin->_isHierarchical = true;
  std::vector<BrovaBin*> bins{bin.get()}, next;
  pl->_curLayerBins = &bins;
  pl->_layer = 3;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(pl->doFPLayer(bins, next));  // no sibling: floorplanned where clamped
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(bin->_floorplanned);
  EXPECT_TRUE(insideBox(rectOf(*pl, m), core));
}

// Fixed objects of a bin: pads on its border become keep-out bands of the
// outline, pads away from it stay obstacles unless they lie outside the bin,
// larger fixed objects stay obstacles.
TEST(MacroBins, PadsOnTheBorderShrinkTheOutline) {
  zovtest::ScratchDir dir;
  tdtest::Design d = oneMacro();
  struct Fixed {
    const char* name;
    double w, h, x, y;
  } fixed[] = {
      {"left", 1, 1, 0, 20},      // on the left border: band 1
      {"top", 2, 3, 30, 47},      // on the top border: band 3
      {"corner", 2, 1, 98.5, 0},  // right (1.5 x 50) and bottom (1 x 100): the smaller band
      {"inner", 1, 1, 50, 25},    // off the border: an obstacle
      {"away", 1, 1, -20, 20},    // outside the bin: no constraint
      {"touch", 1, 1, 100, 20},   // only touches the right border from outside
      {"big", 15, 15, 70, 20},    // taller than a row: an obstacle
  };
  for (const Fixed& f : fixed) {
    tdtest::Node n{f.name, f.w, f.h, true, f.x, f.y, true};
    d.nodes.push_back(n);
  }
  auto rbp = tdtest::load(d.write(dir));
  auto pl = setUp(*rbp, tdtest::quiet());
  std::vector<unsigned> ids;
  for (const Fixed& f : fixed) ids.push_back(tdtest::nodeIndex(*rbp, f.name));
  std::vector<unsigned> obstacles;
  const BBox box(0, 0, 100, 50);
  const BBox outline =
      padKeepOutOutline(pl->getHGraph(), pl->_placement, box, box, ids, 10, obstacles);
  EXPECT_EQ(outline.xMin, 1);
  EXPECT_EQ(outline.xMax, 98.5);
  EXPECT_EQ(outline.yMin, 0);
  EXPECT_EQ(outline.yMax, 47);
  EXPECT_EQ(obstacles, (std::vector<unsigned>{ids[3], ids[6]}));
  // In a core reaching further right, the box's right border is a cut line:
  // the corner pad takes its band along the core's bottom edge.
  const std::vector<unsigned> corner{ids[2]};
  EXPECT_EQ(padKeepOutOutline(pl->getHGraph(), pl->_placement, box, BBox(0, 0, 200, 50), corner, 10,
                              obstacles),
            BBox(0, 1, 100, 50));
  EXPECT_TRUE(obstacles.empty());
  // A band that leaves no outline: the box, every fixed object an obstacle.
  const BBox tiny(0, 20, 1, 21);
  const std::vector<unsigned> one{ids[0]};
  EXPECT_EQ(padKeepOutOutline(pl->getHGraph(), pl->_placement, tiny, tiny, one, 10, obstacles),
            tiny);
  EXPECT_EQ(obstacles, one);
}

// A macro far below the row grid that an earlier floorplan fixed inside the
// bin is no obstacle of the bin's instance; a fixed object of that size, or a
// fixed macro of a site, still is.
TEST(MacroBins, MacroFarBelowTheGridIsNoObstacle) {
  zovtest::ScratchDir dir;
  tdtest::Design d = oneMacro();
  d.nodes.push_back({"m2", 12, 12});
  d.nets.push_back({{"m2"}, {"c0"}});
  d.nodes.push_back({"tiny", 0.001, 0.001});
  d.nodes.push_back({"site", 1, 1});
  d.nodes.push_back({"pad", 0.001, 0.001, false, 50, 25, true});
  for (const char* o : {"tiny", "site", "pad"}) d.nets.push_back({{o}, {"c1"}});
  auto rbp = tdtest::load(d.write(dir));
  for (const char* o : {"tiny", "site"})
    rbp->getHGraph()._isMacro[tdtest::nodeIndex(*rbp, o)] = true;
  auto pl = setUp(*rbp, tdtest::quiet());
  const unsigned m2 = tdtest::nodeIndex(*rbp, "m2");
  const std::vector<unsigned> cells = cellsOf(*rbp, 3, {m2});
  pl->markNodeNeedsFP(m2);
  const std::pair<const char*, bool> cases[] = {{"tiny", false}, {"site", true}, {"pad", true}};
  for (const auto& [name, obstacle] : cases) {
    SCOPED_TRACE(name);
    const unsigned o = tdtest::nodeIndex(*rbp, name);
    pl->_placement[o] = Point(50, 25);
    pl->_placed[o] = true;
    auto bin = binIn(*pl, cells, BBox(0, 0, 100, 50));
    bin->_obstacleIds = {o};
    pl->_layer = 3;
    pl->_params.verb = Verbosity("0_0_1");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(pl->floorplanBin(*bin, true, false));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(obstacle ? "Num Obstacles: 1" : "Num Obstacles: 0"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("Obstacles detected. Changing annealer to B*Tree") != std::string::npos,
              obstacle);
  }
}

namespace {

// Macros of sizes single precision does not hold, tied in a chain, in a bin
// whose edges it does not hold either.
tdtest::Design oddSizedMacros(unsigned count) {
  tdtest::Design d;
  d.x0 = 0.3;
  d.numSites = 400;
  d.numRows = 20;
  for (unsigned i = 0; i < count; ++i) {
    const std::string name = "m" + std::to_string(i);
    d.nodes.push_back({name, 17.3 + 3.1 * i, 23.7 + 2.9 * (i % 4)});
    if (i > 0) d.nets.push_back({{"m" + std::to_string(i - 1)}, {name}});
  }
  return d;
}

}  // namespace

// The macros of a floorplanned bin, with their sizes added to their
// positions in double as a reader of the written numbers does, overlap
// nowhere, not even by a rounding error where they abut.
TEST(MacroBins, AbuttingMacrosMeetExactly) {
  for (double left : {100.3, 133.7, 51.9}) {
    SCOPED_TRACE(left);
    zovtest::ScratchDir dir;
    const unsigned count = 12;
    auto rbp = tdtest::load(oddSizedMacros(count).write(dir));
    auto pl = setUp(*rbp, tdtest::quiet());
    std::vector<unsigned> macros;
    for (unsigned i = 0; i < count; ++i) {
      macros.push_back(tdtest::nodeIndex(*rbp, "m" + std::to_string(i)));
      ASSERT_TRUE(pl->getHGraph().isNodeMacro(macros.back()));
      pl->markNodeNeedsFP(macros.back());
    }
    pl->_layer = 2;
    auto bin = binIn(*pl, macros, BBox(left, 0.7, left + 160, 150.7));
    testing::internal::CaptureStdout();
    pl->floorplanBin(*bin, true, false);
    testing::internal::GetCapturedStdout();
    unsigned abutting = 0;
    for (unsigned i = 0; i < count; ++i)
      for (unsigned j = i + 1; j < count; ++j) {
        const BBox a = rectOf(*pl, macros[i]), b = rectOf(*pl, macros[j]);
        EXPECT_FALSE(overlap(a, b, 0.0)) << i << " " << j << ": " << a << " " << b;
        abutting += overlap(a, b, -1e-3);
      }
    EXPECT_GT(abutting, 0u);  // the case at hand: some macros meet
  }
}

// A sliver is closed by moving the macro away from the side it is packed
// against, to the exact edge of the other; a fixed object and a deeper
// overlap stay as they are.
TEST(MacroBins, RoundingSliversClosedAwayFromThePackedSide) {
  zovtest::ScratchDir dir;
  tdtest::Design d = oneMacro();
  d.nodes.push_back({"n", 30.3, 20.1});
  d.nodes.push_back(tdtest::Node{"f", 15.7, 15.7, true, 500, 500, true});
  auto rbp = tdtest::load(d.write(dir));
  auto pl = setUp(*rbp, tdtest::quiet());
  const HGraphWDimensions& hg = pl->getHGraph();
  const unsigned m = tdtest::nodeIndex(*rbp, "m"), n = tdtest::nodeIndex(*rbp, "n"),
                 f = tdtest::nodeIndex(*rbp, "f");
  const double sliver = 3e-5;
  struct Case {
    const char* name;
    Point m, n, f;  // m is 60 x 30, n 30.3 x 20.1, f 15.7 x 15.7
    bool packLeft, packBelow;
    Point mWant, nWant;
  } cases[] = {
      {"n right of m, packed left", {1000.3, 7.1}, {1060.3 - sliver, 7.1}, {500, 500}, true,
       true, {1000.3, 7.1}, {1000.3 + 60, 7.1}},
      {"n right of m, packed right", {1000.3, 7.1}, {1060.3 - sliver, 7.1}, {500, 500}, false,
       true, {1060.3 - sliver - 60, 7.1}, {1060.3 - sliver, 7.1}},
      {"n above m, packed below", {1000.3, 7.1}, {1010, 37.1 - sliver}, {500, 500}, true, true,
       {1000.3, 7.1}, {1010, 7.1 + 30}},
      {"n above m, packed above", {1000.3, 7.1}, {1010, 37.1 - sliver}, {500, 500}, true,
       false, {1000.3, 37.1 - sliver - 30}, {1010, 37.1 - sliver}},
      {"on a fixed object", {1000.3, 7.1}, {900, 700}, {1000.3 - 15.7 + sliver, 10}, true,
       true, {1000.3 - 15.7 + sliver + 15.7, 7.1}, {900, 700}},
      {"deeper than a rounding error", {1000.3, 7.1}, {1060.3 - 0.01, 7.1}, {500, 500}, true,
       true, {1000.3, 7.1}, {1060.3 - 0.01, 7.1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pl->_placement[m] = c.m;
    pl->_placement[n] = c.n;
    pl->_placement[f] = c.f;
    closeRoundingSlivers(hg, pl->_placement, {m, n}, {f}, c.packLeft, c.packBelow);
    EXPECT_EQ(pl->_placement[f].x, c.f.x);
    EXPECT_EQ(pl->_placement[f].y, c.f.y);
    EXPECT_NEAR(pl->_placement[m].x, c.mWant.x, 1e-9);
    EXPECT_NEAR(pl->_placement[m].y, c.mWant.y, 1e-9);
    EXPECT_NEAR(pl->_placement[n].x, c.nWant.x, 1e-9);
    EXPECT_NEAR(pl->_placement[n].y, c.nWant.y, 1e-9);
    const bool deep = std::string(c.name) == "deeper than a rounding error";
    EXPECT_EQ(overlap(rectOf(*pl, m), rectOf(*pl, n), 0.0), deep);
    EXPECT_FALSE(overlap(rectOf(*pl, m), rectOf(*pl, f), 0.0));
  }
}

// Macros as wide as their bin and as high together as it, in hundredths: the
// only floorplan is a stack, which single precision sums with rounding
// errors. The stack ends on the rows' lines, filling the bin without overlap,
// as it does in whole units.
TEST(MacroBins, StackFillsItsBinInADecimalUnit) {
  const std::vector<std::vector<const char*>> stacks = {{"0.33", "0.57", "0.15"},
                                                        {"0.34", "0.57", "0.64"},
                                                        {"0.41", "0.23", "0.19", "0.37"},
                                                        {"0.67", "0.31", "0.53"},
                                                        {"0.29", "0.44", "0.38", "0.61", "0.17"}};
  for (const auto& heights : stacks) {
    zovtest::ScratchDir dir;
    tdtest::Design d;
    d.rowHeight = d.siteWidth = d.siteSpacing = 0.01;
    d.numSites = 50;
    double total = 0;
    for (const char* h : heights) total += std::stod(h);
    d.numRows = static_cast<unsigned>(std::lround(total / 0.01));
    for (std::size_t k = 0; k < heights.size(); ++k)
      d.nodes.push_back({"m" + std::to_string(k), 0.5, std::stod(heights[k])});
    for (std::size_t k = 0; k + 1 < heights.size(); ++k)
      d.nets.push_back({{"m" + std::to_string(k)}, {"m" + std::to_string(k + 1)}});
    auto rbp = tdtest::load(d.write(dir));
    auto pl = setUp(*rbp, tdtest::quiet());
    std::vector<unsigned> ms;
    for (std::size_t k = 0; k < heights.size(); ++k) {
      ms.push_back(tdtest::nodeIndex(*rbp, "m" + std::to_string(k)));
      pl->markNodeNeedsFP(ms.back());
    }
    pl->_layer = 2;
    const BBox box = rbp->getBBox(false);
    auto bin = binIn(*pl, ms, box);
    testing::internal::CaptureStdout();
    const bool accepted = pl->floorplanBin(*bin, true, false);
    testing::internal::GetCapturedStdout();
    SCOPED_TRACE(heights[0]);
    EXPECT_TRUE(accepted);
    const double tol = std::ldexp(box.yMax, -50);
    for (std::size_t a = 0; a < ms.size(); ++a) {
      const BBox r = rectOf(*pl, ms[a]);
      EXPECT_TRUE(insideBox(r, box, tol)) << a << " " << r;
      for (std::size_t b = a + 1; b < ms.size(); ++b)
        EXPECT_FALSE(overlap(r, rectOf(*pl, ms[b]), tol)) << a << " " << b;
    }
  }
}

// A macro fixed by floorplanning may lie beyond its bin: an accepted
// floorplan leaves it sticking out, or macro overlap removal moves it. The
// bins it then lies in list it as an obstacle after the pass, so that their
// floorplans are not packed on top of it (and the macro moved off them again
// over bins that lose their rows).
TEST(MacroBins, BinsListTheFixedMacrosThatLieInThem) {
  struct Case {
    const char* name;
    bool movedEarlier;  // else it sticks out of this pass's floorplan
  };
  for (const Case& tc : {Case{"sticking out", false}, Case{"moved earlier", true}}) {
    SCOPED_TRACE(tc.name);
    tdtest::Design d;
    d.numRows = 10;
    d.numSites = 100;
    d.nodes.push_back({"m", 60, 50});
    d.nodes.push_back({"k", 30, 30});
    for (int i = 0; i < 24; ++i) d.nodes.push_back({"c" + std::to_string(i), 2, 10});
    for (int i = 0; i < 24; ++i) d.nets.push_back({{"c" + std::to_string(i)}, {"c0"}});
    d.nets.push_back({{"m"}, {"c1"}});
    d.nets.push_back({{"k"}, {"c2"}});
    bintest::World w(d);
    BrovaPlacer& pl = *w.placer;
    const unsigned m = w.id("m");
    std::vector<std::string> left;
    for (int i = 0; i < 24; ++i) left.push_back("c" + std::to_string(i));
    // The right bin is 40 wide: m, 60 by 50, fits it neither way and sticks
    // into the left one.
    std::vector<std::string> right{"k"};
    if (!tc.movedEarlier) right.push_back("m");
    std::vector<BrovaBin*> bins =
        passtest::install(w, {{left, BBox(0, 0, 60, 100)}, {right, BBox(60, 0, 100, 100)}});
    BrovaBin* a = bins[1];
    a->_isHierarchical = true;
    for (const std::string& c : right) pl.markNodeNeedsFP(w.id(c));
    if (tc.movedEarlier) {
      // Fixed by an earlier floorplan, then moved into the left bin.
      pl.markNodeNeedsFP(m);
      pl._placed[m] = true;
      pl._cell2Bin[m] = nullptr;
      pl._placement[m] = Point(0, 40);
      for (RBPCoreRow& row : w.rbp->_coreRows)
        if (row.getY() >= 40 && row.getY() < 90)
          w.rbp->splitRowByObstacle(row, BBox(0, 40, 60, 90));
    }
    pl._layer = 3;
    BrovaPlacer::FloorplanStats::reset();
    std::vector<BrovaBin*>& next = pl._layerBins[1];  // the placer owns the new bins
    tdtest::Captured out;
    pl.doHAndVLayer(pl._layerBins[0], next);
    out.done();
    ASSERT_TRUE(pl._placed[m]);
    ASSERT_TRUE(std::find(a->_obstacleIds.begin(), a->_obstacleIds.end(), w.id("k")) !=
                a->_obstacleIds.end());
    const BBox r = rectOf(pl, m);
    ASSERT_TRUE(overlap(r, BBox(0, 0, 60, 100))) << r;
    // The left bin was split: its children took m from it.
    unsigned listing = 0;
    for (const BrovaBin* b : next) {
      if (b == a) continue;
      const bool lists =
          std::find(b->_obstacleIds.begin(), b->_obstacleIds.end(), m) != b->_obstacleIds.end();
      listing += lists;
      if (overlap(r, b->_bbox)) {
        EXPECT_TRUE(lists) << b->_name << " " << b->_bbox;
      }
    }
    EXPECT_GT(listing, 0u);
  }
}
