#include <gtest/gtest.h>

#include <string>

#include "congTestUtil.h"
#include "congestion/congestionMaps.h"

using congtest::makeDesign;
using congtest::makeGraph;
using congtest::makeRows;
using congtest::Net;
using congtest::Pin;

namespace {

// Core [1000, 1100] x [500, 600]: ten rows of height 10 and 100 sites. The
// first `terminals` nodes are 1 x 1 pads at `padAt`; the cells are 1 x 10.
// Cells 0 .. 29 (after the pads) crowd into [1060, 1080] x [540, 560] with
// nets between them; the others are spread out without nets.
std::unique_ptr<RBPlacement> crowdedDesign(unsigned terminals = 0, Point padAt = Point(),
                                           std::vector<Net> extraNets = {},
                                           std::vector<Point> extraLocs = {}) {
  const unsigned cells = 100;
  const unsigned n = terminals + cells;
  std::vector<Point> locs;
  for (unsigned t = 0; t < terminals; ++t) locs.push_back(padAt);
  congtest::Rng rng(5);
  for (unsigned i = 0; i < cells; ++i) {
    if (i < 30)
      locs.push_back(Point(1060 + std::floor(rng.uniform(0, 19)), 540 + 10 * rng.below(2)));
    else
      locs.push_back(Point(1000 + (i * 37) % 99, 500 + 10 * (i % 10)));
  }
  for (unsigned i = 0; i < extraLocs.size(); ++i) locs[terminals + 30 + i] = extraLocs[i];
  std::vector<Net> nets = extraNets;
  for (unsigned i = 0; i < 30; ++i)
    for (unsigned j = i + 1; j < 30; j += 3)
      nets.push_back(Net{Pin{terminals + i, 0.5f, 1.0f}, Pin{terminals + j, 0.5f, 9.0f}});
  std::vector<double> w(n, 1.0), h(n, 10.0);
  for (unsigned t = 0; t < terminals; ++t) h[t] = 1.0;
  return makeDesign(makeGraph(n, nets, w, h, terminals), locs,
                    makeRows(10, 10, 100, 1000.0, 500.0));
}

std::vector<std::vector<std::pair<double, double>>> subRowsOf(const RBPlacement& rbp) {
  std::vector<std::vector<std::pair<double, double>>> rows;
  for (const RBPCoreRow& r : rbp.coreRows()) {
    rows.emplace_back();
    for (const RBPSubRow& sr : r._subRows) rows.back().emplace_back(sr._xStart, sr._xEnd);
  }
  return rows;
}

void cut(RBPlacement& rbp, double percentage) {
  testing::internal::CaptureStdout();
  rbp.removeSitesFromCongestedRgn(percentage);
  testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(RemoveSitesFromCongestedRgn, CutsTheMostCongestedCellOfTheMap) {
  auto rbp = crowdedDesign();
  const auto before = subRowsOf(*rbp);
  // Whitespace 9000; 2 % of it is less than one 20 x 20 grid cell.
  cut(*rbp, 2);
  const auto after = subRowsOf(*rbp);
  ASSERT_EQ(after.size(), 10u);
  for (unsigned r = 0; r < 10; ++r) {
    if (r == 4 || r == 5) {
      EXPECT_EQ(after[r], (std::vector<std::pair<double, double>>{{1000, 1060}, {1080, 1100}}))
          << r;
    } else {
      EXPECT_EQ(after[r], before[r]) << r;
    }
  }
}

TEST(RemoveSitesFromCongestedRgn, NothingGoesWithoutABudget) {
  auto rbp = crowdedDesign();
  const auto before = subRowsOf(*rbp);
  cut(*rbp, 0);
  EXPECT_EQ(subRowsOf(*rbp), before);

  // Cells that fill every site leave no whitespace to take.
  std::vector<Point> locs;
  for (unsigned i = 0; i < 10; ++i) locs.push_back(Point(10.0 * i, 0));
  std::vector<Net> nets;
  for (unsigned i = 0; i + 1 < 10; ++i) nets.push_back(Net{Pin{i}, Pin{i + 1}});
  auto full =
      makeDesign(makeGraph(10, nets, std::vector<double>(10, 10.0), std::vector<double>(10, 10.0)),
                 locs, makeRows(1, 10, 100));
  const auto fullBefore = subRowsOf(*full);
  cut(*full, 50);
  EXPECT_EQ(subRowsOf(*full), fullBefore);
}

TEST(RemoveSitesFromCongestedRgn, GridCellsOutsideTheCoreCostNothing) {
  // A pad far right of the core widens the layout; the busiest grid cells lie
  // between the core and the pad, where there are no sites.
  std::vector<Net> padNets;
  std::vector<Point> outside;
  for (unsigned i = 0; i < 24; ++i) {
    outside.push_back(Point(1320 + i % 19, 540 + 10 * (i % 2)));
    for (unsigned j = i + 1; j < 24; ++j)
      padNets.push_back(Net{Pin{1 + 30 + i, 0.5f, 1.0f}, Pin{1 + 30 + j, 0.5f, 9.0f}});
  }
  auto rbp = crowdedDesign(1, Point(1400, 500), padNets, outside);
  ASSERT_EQ(rbp->getBBox(true).xMax, 1401);
  {
    testing::internal::CaptureStdout();
    CongestionMaps map(rbp.get(), CongestionMaps::kAutoGridSize);
    map.initializeFMatrix();
    map.createCongestionMapProb();
    map.sortCongestionBins();
    testing::internal::GetCapturedStdout();
    const ctrSortCongMap& top = map._sortedBins.back();
    ASSERT_GT(map.getLayout().xMin + top.col * map._cellWidth, 1100.0);
  }
  const unsigned long long sites = rbp->getNumSites();
  cut(*rbp, 1);
  EXPECT_LT(rbp->getNumSites(), sites);
}

TEST(RemoveSitesFromCongestedRgn, SaveAsSCLCongWritesTheReducedRows) {
  auto rbp = crowdedDesign();
  const unsigned long long sites = rbp->getNumSites();
  congtest::ScratchDir dir;
  const std::string base = dir / "cong";
  testing::internal::CaptureStdout();
  rbp->saveAsSCLCong(base.c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_LT(rbp->getNumSites(), sites);
  const std::string text = congtest::readText(base + ".scl");
  EXPECT_NE(text.find("Numrows : 10"), std::string::npos) << text.substr(0, 300);
}

// Dummy cells go beside cells in the crowded area, and only as many as the
// whitespace budget pays for.
TEST(SaveAsNodesNetsWtsWCongInfo, DummiesGoToTheMostCongestedCells) {
  struct Case {
    double whitespacePercent;
    bool expectDummies;
  };
  for (Case c : {Case{0, false}, Case{2, true}}) {
    auto rbp = crowdedDesign();
    congtest::ScratchDir dir;
    const std::string base = dir / "cong";
    testing::internal::CaptureStdout();
    rbp->saveAsNodesNetsWtsWCongInfo(base.c_str(), c.whitespacePercent);
    testing::internal::GetCapturedStdout();
    const std::string nodes = congtest::readText(base + ".nodes");
    std::size_t dummies = 0;
    for (std::size_t p = nodes.find("\ndummy_"); p != std::string::npos;
         p = nodes.find("\ndummy_", p + 1)) {
      ++dummies;
      // The dummy's name carries the node it sits beside: dummy_0_c<k>.
      ASSERT_EQ(nodes.substr(p, 10), "\ndummy_0_c");
      const Point& at = rbp->getLocation(unsigned(std::stoul(nodes.substr(p + 10))));
      EXPECT_TRUE(at.x >= 1050 && at.x <= 1090 && at.y >= 530 && at.y <= 570)
          << nodes.substr(p, 40) << " at " << at.x << " " << at.y;
    }
    EXPECT_EQ(dummies > 0, c.expectDummies) << c.whitespacePercent;
    EXPECT_NE(congtest::readText(base + ".aux").find("RowBasedPlacement"), std::string::npos);
    EXPECT_FALSE(congtest::readText(base + ".scl").empty());
  }
}
