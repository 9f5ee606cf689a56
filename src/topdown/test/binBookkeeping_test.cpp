/*
 * Checks the placer's bookkeeping of bins against values worked out by hand or by a slower count:
 * cell locations, the cell-to-bin map, the congestion estimate and the overfill of a layer. The
 * tests load a small design, set up a placer on it, change its state directly and then call the
 * update under test. The probe bins belong to the test while the placer's map holds plain pointers
 * to them, so they must live as long as that map is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "HGraph/hgWDims.h"
#include "tdTestUtil.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

namespace {

// Stdout is captured and dropped to keep the constructor's messages out of the test log. The
// placer goes on writing to rbp, which must therefore outlive it.
std::unique_ptr<BrovaPlacer> setUp(RBPlacement& rbp, const BrovaParameters& p) {
  testing::internal::CaptureStdout();
  auto placer = std::make_unique<BrovaPlacer>(rbp, p, nullptr, BrovaPlacer::SetupOnly{});
  testing::internal::GetCapturedStdout();
  return placer;
}

// A bin over the root's rows holding the given cells.
std::unique_ptr<BrovaBin> binOf(BrovaPlacer& pl, const std::vector<unsigned>& cells,
                                const std::string& name = "probe") {
  const BrovaBin& root = *pl._layerBins[0][0];
  return std::make_unique<BrovaBin>(cells, pl.getHGraph(), root._coreRows.begin(),
                                    root._coreRows.end(), root._startOffsets, root._endOffsets,
                                    BrovaBin::BinList{}, BrovaBin::BinList{}, BrovaBin::BinList{},
                                    BrovaBin::BinList{}, &pl, name);
}

// The generator is seeded by the argument alone, so equal arguments give the same design on every
// call.
tdtest::Design randomDesign(unsigned cells, unsigned nets, unsigned seed, unsigned pads = 0) {
  std::mt19937 rng(seed);
  tdtest::Design d;
  d.numRows = 6;
  d.numSites = 200;
  for (unsigned i = 0; i < cells; ++i)
    d.nodes.push_back({"a" + std::to_string(i), double(1 + rng() % 4), 10});
  for (unsigned i = 0; i < pads; ++i)
    d.nodes.push_back({"p" + std::to_string(i), 1, 1, true, double(rng() % 200), -3, true});
  // Asks for 2 to 5 pins a net, but a name drawn twice counts once and a net left with one pin is
  // dropped. Draws a4, a4, p1 give the net {a4, p1}; draws a4, a4 give none, so the design can
  // have fewer nets than asked for.
  for (unsigned k = 0; k < nets; ++k) {
    std::vector<tdtest::Pin> net;
    std::set<std::string> used;
    const unsigned deg = 2 + rng() % 4;
    for (unsigned j = 0; j < deg; ++j) {
      // Without pads the short circuit makes no draw here and leaves pad false, so the remainder
      // by pads below is not taken with zero.
      const bool pad = pads > 0 && rng() % 6 == 0;
      const std::string name =
          pad ? "p" + std::to_string(rng() % pads) : "a" + std::to_string(rng() % cells);
      if (used.insert(name).second) net.push_back({name});
    }
    if (net.size() >= 2) d.nets.push_back(net);
  }
  return d;
}

TEST(BinBookkeeping, InfoAboutBinMovesCellsToTheCentre) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(randomDesign(20, 20, 1).write(dir));
  auto placer = setUp(*rbp, tdtest::quiet());
  const std::vector<unsigned> cells{3, 5, 8};
  auto bin = binOf(*placer, cells);
  // The centre is ((10 + 30) / 2, (0 + 20) / 2) = (20, 10), the location expected of each cell.
  bin->_bbox = BBox(10, 0, 30, 20);
  const Point before = rbp->getLocation(5);
  placer->updateInfoAboutBin(bin.get());
  for (unsigned c : cells) {
    EXPECT_EQ(placer->_cell2Bin[c], bin.get());
    EXPECT_EQ(placer->_placement[c].x, 20.0);
    EXPECT_EQ(placer->_placement[c].y, 10.0);
  }
  // updateInfoAboutBin writes only the placer's own placement, so rbp still has the old location.
  // updatePlInfoAboutBin below must write both.
  EXPECT_EQ(rbp->getLocation(5).x, before.x);
  bin->_bbox = BBox(40, 0, 60, 20);
  placer->updatePlInfoAboutBin(bin.get());
  EXPECT_EQ(placer->_placement[5].x, 50.0);
  EXPECT_EQ(rbp->getLocation(5).x, 50.0);
  // updatePlInfoAboutBin leaves the map; updateCell2Bin sets only the map.
  auto other = binOf(*placer, cells, "other");
  placer->updatePlInfoAboutBin(other.get());
  EXPECT_EQ(placer->_cell2Bin[3], bin.get());
  placer->updateCell2Bin(other.get());
  EXPECT_EQ(placer->_cell2Bin[3], other.get());
  // An empty bin changes nothing.
  auto empty = binOf(*placer, {});
  const PlacementWOrient saved = placer->_placement;
  placer->updateInfoAboutBin(empty.get());
  for (unsigned i = 0; i < saved.size(); ++i) EXPECT_EQ(placer->_placement[i].x, saved[i].x);
}

TEST(BinBookkeeping, RegionedCellsNeedConstraints) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(randomDesign(20, 20, 2).write(dir));
  rbp->_nodeGroup.assign(rbp->getNumNodes(), UINT_MAX);
  // A group number alone must not make a cell count as regioned: no constraint is set up for group
  // 0 here.
  rbp->_nodeGroup[3] = 0;
  auto placer = setUp(*rbp, tdtest::quiet());
  EXPECT_EQ(placer->getNumRegionedCellsInBin(placer->_layerBins[0][0]), 0u);
}

// The estimate of one cell by sets, for comparison.
double bruteDensity(const BrovaPlacer& pl, unsigned o) {
  const HGraphWDimensions& hg = pl.getHGraph();
  if (o < hg.getNumTerminals() || pl._cell2Bin[o] == nullptr) return 0.0;
  const unsigned b = pl._cell2Bin[o]->_binNum;
  const double a = hg.getNodeWeight(o);
  auto same = [&](unsigned k) { return pl._cell2Bin[k] && pl._cell2Bin[k]->_binNum == b; };
  // A node of more than 50 times the cell's area is left out of the sums. For a cell of area 10
  // the limit is 500, and a node of exactly 500 still counts.
  auto counts = [&](unsigned k) {
    return hg.getNodeWeight(k) <= 50 * a || equalDouble(hg.getNodeWeight(k), 50 * a);
  };
  // The first ring is every node sharing a net with o, whatever its bin. Only its members in o's
  // bin are expanded into the second ring, and these are expanded even if too large to count.
  // Nodes of the first ring are kept out of the second, so nothing is added twice.
  std::set<unsigned> ring1, ring2;
  for (const HGFEdge* e : hg.getNodeByIdx(o).edges())
    for (const HGFNode* n : e->nodes())
      if (n->getIndex() != o) ring1.insert(n->getIndex());
  for (unsigned j : ring1) {
    if (!same(j)) continue;
    for (const HGFEdge* e : hg.getNodeByIdx(j).edges())
      for (const HGFNode* n : e->nodes())
        if (n->getIndex() != o && !ring1.count(n->getIndex())) ring2.insert(n->getIndex());
  }
  // The cell's own pins and area start the sums, so a cell without neighbours gets its own pin
  // density.
  double pins = hg.getNodeByIdx(o).getDegree(), area = a;
  for (const std::set<unsigned>* ring : {&ring1, &ring2})
    for (unsigned k : *ring)
      if (same(k) && counts(k)) {
        pins += hg.getNodeByIdx(k).getDegree();
        area += hg.getNodeWeight(k);
      }
  return area > 0 ? pins / area : 0.0;
}

TEST(CongestionEstimation, MatchesTwoRingCountOverRandomBins) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    zovtest::ScratchDir dir;
    auto rbp = tdtest::load(randomDesign(80, 90, seed, 6).write(dir));
    auto placer = setUp(*rbp, tdtest::quiet());
    HGraphWDimensions& hg = rbp->getHGraph();
    std::mt19937 rng(seed);
    // Some large cells, cells spread over three bins, a few in none.
    const std::vector<unsigned>& all = placer->_layerBins[0][0]->_cellIds;
    std::vector<unsigned> left, right;
    for (unsigned c : all) {
      // Draws 0 to 2 go left and 3 to 5 go right; the other cells stay with the root bin.
      const unsigned r = rng() % 10;
      if (r < 3)
        left.push_back(c);
      else if (r < 6)
        right.push_back(c);
    }
    auto lb = binOf(*placer, left, "L"), rb = binOf(*placer, right, "R");
    placer->updateCell2Bin(lb.get());
    placer->updateCell2Bin(rb.get());
    for (unsigned c : all)
      if (rng() % 15 == 0) placer->_cell2Bin[c] = nullptr;
    // The factor 80 takes some pairs over the limit of 50 and leaves others under it: an area of
    // 10 becomes 800, too large beside a cell of 10 (limit 500) but not beside one of 20 (limit
    // 1000).
    for (unsigned c : all)
      if (rng() % 20 == 0) hg.setWeight(c, hg.getNodeWeight(c) * 80);
    placer->updateCongestionEstimation();
    std::vector<double> raw(hg.getNumNodes());
    double sum = 0;
    unsigned processed = 0;
    for (unsigned o = 0; o < hg.getNumNodes(); ++o) {
      raw[o] = bruteDensity(*placer, o);
      // Terminals and cells without a bin have density 0 and must not pull the mean down, so only
      // binned cells are counted.
      if (o >= hg.getNumTerminals() && placer->_cell2Bin[o]) {
        sum += raw[o];
        ++processed;
      }
    }
    // The placer's values are relative to this mean, so the binned cells average 1.
    const double mean = sum / processed;
    for (unsigned o = 0; o < hg.getNumNodes(); ++o)
      ASSERT_NEAR(placer->_cellCongestion[o], raw[o] / mean, 1e-9) << "node " << o;
    std::vector<double> sorted(placer->_cellCongestion);
    std::sort(sorted.begin(), sorted.end());
    // The rank is taken over all nodes, including the zeros of terminals and cells without a bin.
    EXPECT_EQ(placer->_bloatThreshold, sorted[9 * sorted.size() / 10]);
  }
}

TEST(CongestionEstimation, ThresholdRank) {
  for (const unsigned n : {10u, 20u}) {
    zovtest::ScratchDir dir;
    auto rbp = tdtest::load(randomDesign(n, n, n).write(dir));
    auto placer = setUp(*rbp, tdtest::quiet());
    placer->updateCongestionEstimation();
    std::vector<double> sorted(placer->_cellCongestion);
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted.size(), n);
    // Rank 9 * 10 / 10 = 9 is the largest of ten values; 9 * 20 / 10 = 18 is the second largest of
    // twenty.
    EXPECT_EQ(placer->_bloatThreshold, sorted[n == 10 ? 9 : 18]) << n;
  }
}

TEST(CongestionEstimation, NoBinnedCellAndZeroAreaGiveNoNaN) {
  zovtest::ScratchDir dir;
  tdtest::Design d = randomDesign(10, 8, 3);
  d.nodes.push_back({"z", 0, 0});  // no area, no nets
  auto rbp = tdtest::load(d.write(dir));
  auto placer = setUp(*rbp, tdtest::quiet());
  const unsigned z = tdtest::nodeIndex(*rbp, "z");
  rbp->getHGraph().setWeight(z, 0.0);
  // With no pins and no area the density of z would be 0 / 0. It is put in a bin by hand so that
  // the estimate has to deal with it.
  placer->_cell2Bin[z] = placer->_layerBins[0][0];
  placer->updateCongestionEstimation();
  for (double v : placer->_cellCongestion) EXPECT_FALSE(std::isnan(v));
  EXPECT_EQ(placer->_cellCongestion[z], 0.0);
  // With every cell out of its bin there is nothing to average; the values must then be 0 and the
  // threshold 1.
  std::fill(placer->_cell2Bin.begin(), placer->_cell2Bin.end(), nullptr);
  placer->updateCongestionEstimation();
  for (double v : placer->_cellCongestion) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(placer->_bloatThreshold, 1.0);
}

TEST(LayerOverfill, ComputedWithoutDividingByZero) {
  zovtest::ScratchDir dir;
  auto rbp = tdtest::load(randomDesign(10, 8, 4).write(dir));
  auto placer = setUp(*rbp, tdtest::quiet());
  auto a = binOf(*placer, {}), b = binOf(*placer, {});
  a->_capacity = 100;
  a->_totalCellArea = 130;
  b->_capacity = 0;
  b->_totalCellArea = 10;
  // Bin a is 30 over its capacity of 100, a relative overfill of 0.3. Bin b is 10 over a capacity
  // of 0, which adds to the total but has no relative value. The layer gets 40 / 100 = 0.4, and
  // the null entry is skipped.
  placer->computeLayerOverfillStats({a.get(), nullptr}, {b.get()});
  EXPECT_EQ(placer->_layerCapacity, 100.0);
  EXPECT_EQ(placer->_layerOverfill, 40.0);
  EXPECT_DOUBLE_EQ(placer->_layerMaxRelOverfill, 0.3);
  EXPECT_DOUBLE_EQ(placer->getAveRelativeOverfill(), 0.4);
  // A layer without capacity reports 0, and the maximum of 0.3 from the call before must not
  // remain.
  placer->computeLayerOverfillStats({b.get()}, {});
  EXPECT_EQ(placer->getAveRelativeOverfill(), 0.0);
  EXPECT_EQ(placer->_layerMaxRelOverfill, 0.0);
}

}  // namespace
