// Random bins of a generated design, each split every way: the bin's
// capacity against the placement's site area, the capacity windows, the nets
// of the problem against the nets of the bin's cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "binTestUtil.h"
#include "geometry/bbox.h"
#include "tdTestUtil.h"
#include "topdown/baseBinSplitter.h"
#include "topdown/brovaBin.h"
#include "topdown/partProbForBrova.h"
#include "topdown/subHGForBrova.h"

namespace {

using bintest::World;

// Cuts random boxes out of a generated layout, makes a bin of random cells for each, and builds
// partitioning problems for it over both cut directions, three size types and repartitioning on
// and off. One checker then compares each problem with the bin and the placer's netlist. A single
// random generator feeds the design and the trials in turn, so one more draw anywhere changes what
// follows. Cells are lent from the root bin to the trial bin and handed back before the trial
// ends.
constexpr unsigned kRows = 12, kSites = 120;

tdtest::Design generated(std::mt19937& rng) {
  tdtest::Design d;
  d.numRows = kRows;
  d.numSites = kSites;
  std::uniform_int_distribution<int> width(1, 6);
  for (unsigned i = 0; i < 400; ++i)
    d.nodes.push_back({"c" + std::to_string(i), double(width(rng)), 10});
  // Terminals stand at x = 0, 10, .. 110, just outside the 120-high core: t0 above it at y = 125,
  // t1 below it at y = -5, and so on in turn.
  for (unsigned t = 0; t < 12; ++t)
    d.nodes.push_back(
        {"t" + std::to_string(t), 1, 1, true, double(t * 10), t % 2 ? -5.0 : 125.0, true});
  std::uniform_int_distribution<unsigned> pick(0, 399), degree(2, 7), term(0, 11);
  for (unsigned k = 0; k < 600; ++k) {
    std::vector<tdtest::Pin> net;
    std::set<unsigned> used;
    // Drawing goes on until n distinct cells are found, so each net has at least two pins before a
    // terminal is added.
    const unsigned n = degree(rng);
    while (used.size() < n) used.insert(pick(rng));
    for (unsigned c : used) net.push_back({"c" + std::to_string(c)});
    if (k % 7 == 0) net.push_back({"t" + std::to_string(term(rng))});
    d.nets.push_back(net);
  }
  return d;
}

// The options go to the placer when it is built, while the steiner flag is applied to its
// parameters afterwards.
struct Mode {
  const char* name;
  std::vector<std::string> opts;
  bool steiner;
};

void checkProblem(const PartitioningProblemForBrova& p, const BrovaBin& bin, const World& w,
                  bool weighted, const std::string& what) {
  const double a = bin._totalCellArea;
  auto& q = const_cast<PartitioningProblemForBrova&>(p);
  for (unsigned k = 0; k < 2; ++k) {
    const double mn = q.minCap(k), t = q.target(k), mx = q.maxCap(k);
    ASSERT_FALSE(std::isnan(mn) || std::isnan(t) || std::isnan(mx)) << what;
    // The tolerance grows with the cell area but has a floor, so a bin without cells still gets
    // 1e-9 and not 0.
    const double eps = 1e-9 * std::max(a, 1.0);
    EXPECT_LE(-eps, mn) << what;
    EXPECT_LE(mn, t + eps) << what;
    EXPECT_LE(t, mx + eps) << what;
    EXPECT_LE(mx, a + eps) << what;
  }
  EXPECT_TRUE(equalDouble(q.target(0) + q.target(1), a)) << what;

  // Each net of the bin's cells is handled once.
  const std::vector<unsigned>& visited =
      PartitioningProblemForBrova::_edgesVisited.getIndicesOfSetBits();
  // The visited set belongs to the class, not to p, so it must be read before another problem is
  // built.
  const std::set<unsigned> unique(visited.begin(), visited.end());
  EXPECT_EQ(unique.size(), visited.size()) << what;
  std::set<unsigned> expected;
  for (unsigned c : bin._cellIds)
    for (const HGFEdge* e : w.rbp->getHGraph().getNodeByIdx(c).edges())
      expected.insert(e->getIndex());
  EXPECT_EQ(unique, expected) << what;

  const HGraphFixed& g = p.getHGraph();
  // With weighted cut a net may become two edges: 10 nets allow up to 20 edges, but only 10
  // without weights. Nets may also be dropped, hence no lower bound.
  EXPECT_LE(g.getNumEdges(), (weighted ? 2 : 1) * expected.size()) << what;
  EXPECT_EQ(g.getNumEdges(), p._numNets) << what;
  unsigned pins = 0;
  for (const HGFEdge* e : g.edges()) {
    EXPECT_GE(e->getDegree(), 2u) << what;
    EXPECT_TRUE(std::isfinite(e->getWeight()) && e->getWeight() > 0) << what;
    pins += e->getDegree();
  }
  EXPECT_EQ(pins, p._numPins) << what;
  // The two extra nodes are the anchors: 100 cells give 102 nodes.
  EXPECT_EQ(g.getNumNodes(), bin._cellIds.size() + 2) << what;
}

TEST(BinProblemProperty, RandomBinsOfAGeneratedDesign) {
  std::mt19937 rng(20261217);
  const tdtest::Design d = generated(rng);
  const std::vector<BBox> obstacles{BBox(30, 20, 45, 40), BBox(80, 60, 95, 70),
                                    BBox(0, 100, 12, 110)};
  const Mode modes[] = {
      {"weighted", {}, false}, {"steiner", {}, true}, {"unweighted", {"-noWtCut"}, false}};
  unsigned built = 0;
  for (const Mode& mode : modes) {
    World w(d, mode.opts, obstacles);
    if (mode.steiner) {
      w.placer->_params.useHPWL = false;
      w.placer->_params.useBI1ST = true;
    }
    const bool weighted = w.placer->getParams().useWtCut;
    std::vector<unsigned> movable = w.root()._cellIds;
    std::sort(movable.begin(), movable.end());
    // These ranges keep each box at least 8 sites wide and one row high: xa is at most 100, so xa
    // + 8 never passes 120.
    std::uniform_int_distribution<unsigned> x0(0, kSites - 20), row0(0, kRows - 2);
    for (unsigned trial = 0; trial < 25; ++trial) {
      const unsigned xa = x0(rng), ya = row0(rng);
      const unsigned xb = std::uniform_int_distribution<unsigned>(xa + 8, kSites)(rng);
      const unsigned yb = std::uniform_int_distribution<unsigned>(ya + 1, kRows)(rng);
      const BBox box(xa, 10.0 * ya, xb, 10.0 * yb);
      const double siteArea = w.rbp->getContainedSiteAreaInBBox(box);
      // An obstacle can cover the whole box, as for x 31 to 40 and y 20 to 40, leaving no sites to
      // split.
      if (siteArea == 0.0) continue;
      std::vector<unsigned> cells;
      for (unsigned c : movable)
        if (rng() % 4 == 0) cells.push_back(c);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      auto bin = w.bin(cells, box, "R");
      testing::internal::GetCapturedStdout();
      testing::internal::GetCapturedStderr();
      EXPECT_DOUBLE_EQ(bin->_capacity, siteArea) << box;
      w.own(*bin);
      // Runs after own(), because the point sets depend on the bin centres that own() has just
      // changed.
      if (weighted) w.placer->buildPointSetsFromScratch();

      const unsigned n = static_cast<unsigned>(bin->_coreRows.size());
      for (bool horizontal : {true, false}) {
        if (horizontal && n < 2) continue;
        // The cut row is 1 to n - 1, so both sides keep at least one row; with n = 2 it is 1.
        // UINT_MAX means no row for a vertical cut.
        const unsigned r = horizontal ? 1 + unsigned(rng() % (n - 1)) : UINT_MAX;
        double point = 0, part0 = 0;
        if (horizontal) {
          point = bin->_coreRows[r]->getY();
          for (unsigned i = r; i < n; ++i) part0 += bin->getContainedAreaInCoreRow(i);
        } else {
          point = std::floor((bin->_bbox.xMin + bin->_bbox.xMax) / 2);
          std::vector<double> caps(2);
          bin->computePartAreas(point, caps);
          part0 = caps[0];
        }
        for (PartProbSizeType type : {Small, Medium, Large})
          for (bool repart : {false, true}) {
            BaseBinSplitter splitter(*bin, *w.placer, w.placer->getParams().splitterParams);
            testing::internal::CaptureStdout();
            PartitioningProblemForBrova p(*bin, *w.placer, splitter, horizontal, type, repart,
                                          point, false, r, part0, Verbosity("0_0_0"), true);
            testing::internal::GetCapturedStdout();
            const std::string what = std::string(mode.name) + " trial " + std::to_string(trial) +
                                     (horizontal ? " H" : " V") + " type " + std::to_string(type) +
                                     (repart ? " repart" : "");
            checkProblem(p, *bin, w, weighted, what);
            ++built;
            // A fatal assertion in checkProblem leaves only that function, so the test has to stop
            // here itself.
            if (HasFatalFailure()) return;
          }
      }
      // The root takes its cells back while the trial bin still exists, so the cell map does not
      // point to a destroyed bin.
      w.own(w.root());
    }
  }
  // Guards against a run that skips nearly everything: a trial builds 12 problems, or 6 when the
  // bin has one row, so the most is 900 and more than 600 are required.
  EXPECT_GT(built, 3u * 25 * 8);
}

}  // namespace
