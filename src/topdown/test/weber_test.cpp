#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tdTestUtil.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

namespace {

// Cells c0..c5 and pads; the tests place nodes by hand.
struct WeberFixture : testing::Test {
  void SetUp() override {
    tdtest::Design d;
    for (int i = 0; i < 6; ++i) d.nodes.push_back({"c" + std::to_string(i), 1, 10});
    d.nodes.push_back({"lone", 1, 10});
    d.nets = {{{"c0"}, {"c1"}, {"c2"}},  // c0's first net
              {{"c0"}, {"c3"}},          // c0's second net
              {{"c4"}, {"c5"}},          // inside a bin of c4, c5
              {{"c4"}, {"c1"}},
              {{"c5"}, {"c1"}}};
    aux = d.write(dir);
    rbp = tdtest::load(aux);
    testing::internal::CaptureStdout();
    placer =
        std::make_unique<BrovaPlacer>(*rbp, tdtest::quiet(), nullptr, BrovaPlacer::SetupOnly{});
    testing::internal::GetCapturedStdout();
  }
  unsigned id(const std::string& n) const { return tdtest::nodeIndex(*rbp, n); }
  void put(const std::string& n, double x, double y) { placer->_placement[id(n)] = Point(x, y); }
  std::unique_ptr<BrovaBin> bin(const std::vector<std::string>& names, const BBox& box) {
    std::vector<unsigned> cells;
    for (const auto& n : names) cells.push_back(id(n));
    const BrovaBin& root = *placer->_layerBins[0][0];
    auto b = std::make_unique<BrovaBin>(
        cells, placer->getHGraph(), root._coreRows.begin(), root._coreRows.end(),
        root._startOffsets, root._endOffsets, BrovaBin::BinList{}, BrovaBin::BinList{},
        BrovaBin::BinList{}, BrovaBin::BinList{}, placer.get(), "w");
    b->_bbox = box;
    return b;
  }
  zovtest::ScratchDir dir;
  std::string aux;
  std::unique_ptr<RBPlacement> rbp;
  std::unique_ptr<BrovaPlacer> placer;
};

void expectBox(const BBox& b, double x0, double y0, double x1, double y1) {
  EXPECT_EQ(b.xMin, x0);
  EXPECT_EQ(b.yMin, y0);
  EXPECT_EQ(b.xMax, x1);
  EXPECT_EQ(b.yMax, y1);
}

TEST_F(WeberFixture, CellWithoutOtherPinsStaysPut) {
  put("lone", 7, 9);
  expectBox(placer->getWeberRegion(id("lone")), 7, 9, 7, 9);
  const Point p = placer->getWeberLocation(id("lone"));
  EXPECT_EQ(p.x, 7.0);
  EXPECT_EQ(p.y, 9.0);
}

TEST_F(WeberFixture, OneNetGivesTheBoxOfTheOtherPins) {
  put("c3", 40, 5);
  put("c0", 0, 0);
  // c3 has one net: its other pin is c0.
  expectBox(placer->getWeberRegion(id("c3")), 0, 0, 0, 0);
  put("c4", 1, 1);
  put("c5", 9, 3);
  put("c1", 3, 30);
  // c5: nets {c4,c5} and {c5,c1}: boxes (1,1,1,1) and (3,30,3,30).
  expectBox(placer->getWeberRegion(id("c5")), 1, 1, 3, 30);
  const Point p = placer->getWeberLocation(id("c5"));  // from (9, 3)
  EXPECT_EQ(p.x, 3.0);
  EXPECT_EQ(p.y, 3.0);
}

TEST_F(WeberFixture, TwoSeparateNetsSpanTheGap) {
  put("c1", 10, 0);
  put("c2", 20, 10);
  put("c3", 50, 30);
  put("c0", 30, 20);  // already inside the region
  // c0: net boxes (10,0,20,10) and (50,30,50,30): x ends 10 20 50 50, y 0 10 30 30.
  expectBox(placer->getWeberRegion(id("c0")), 20, 10, 50, 30);
  const Point p = placer->getWeberLocation(id("c0"));
  EXPECT_EQ(p.x, 30.0);
  EXPECT_EQ(p.y, 20.0);
}

TEST_F(WeberFixture, BinForms) {
  put("c1", 80, 40);
  put("c4", 10, 10);
  put("c5", 12, 12);
  // c4 and c5 reach c1 through two nets; the net between them is inside.
  auto b = bin({"c4", "c5"}, BBox(0, 0, 20, 20));
  expectBox(placer->getWeberRegion(*b), 80, 40, 80, 40);
  const Point p = placer->getWeberLocation(*b);
  EXPECT_EQ(p.x, 80.0);
  EXPECT_EQ(p.y, 40.0);
  EXPECT_EQ(placer->nodesToMove(*b), 2u);
  // A bin holding every pin of its nets: its own box, its centre.
  auto whole = bin({"c0", "c1", "c2", "c3", "c4", "c5"}, BBox(0, 0, 100, 50));
  expectBox(placer->getWeberRegion(*whole), 0, 0, 100, 50);
  const Point c = placer->getWeberLocation(*whole);
  EXPECT_EQ(c.x, 50.0);
  EXPECT_EQ(c.y, 25.0);
  auto none = bin({}, BBox(0, 0, 1, 1));
  EXPECT_EQ(placer->nodesToMove(*none), 0u);
}

TEST_F(WeberFixture, NetReachedThroughSeveralCellsCountsOnce) {
  put("c3", 60, 0);
  put("c4", 0, 0);
  put("c5", 0, 0);
  // c0 and c2 share net 0 (with c1 inside) and c0 has net 1 to c3.
  auto b = bin({"c0", "c1", "c2"}, BBox(0, 0, 10, 10));
  // Outside pins: net 1 -> c3 (60,0); net 3 -> c4 (0,0); net 4 -> c5 (0,0).
  // x ends 60 60 0 0 0 0 sorted 0 0 0 0 60 60: k = 3 -> [0, 0].
  expectBox(placer->getWeberRegion(*b), 0, 0, 0, 0);
}

}  // namespace
