/*
 * Checks the moves that shift single cells into neighbouring bins to shorten their nets. The first
 * test compares the cost the placer computes from its stored point sets with a fresh count over
 * the pins, on random designs and for both half perimeter and Steiner length. The others use two
 * bins and one fixed terminal to check the choice of a single move and then a whole pass, with its
 * effect on the lists of placed and current bins. Tests that set cell positions by hand rebuild
 * the point sets afterwards, because costs are computed from those sets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "HGraph/hgWDims.h"
#include "passTestUtil.h"

namespace {

std::vector<tdtest::Pin> randomNet(std::mt19937& gen, unsigned k, unsigned numCells,
                                   unsigned numTerms) {
  std::vector<unsigned> nodes;
  // Repeated draws are thrown away until k different nodes are found, so k must not exceed the
  // number of cells and terminals or the loop never ends. Here it is at most 25 of 35.
  while (nodes.size() < k) {
    const unsigned v = gen() % (numCells + numTerms);
    if (std::find(nodes.begin(), nodes.end(), v) == nodes.end()) nodes.push_back(v);
  }
  std::vector<tdtest::Pin> pins;
  // Numbers from numCells on are terminals: with 30 cells, 32 becomes t2.
  for (unsigned v : nodes)
    pins.push_back({v < numCells ? "c" + std::to_string(v) : "t" + std::to_string(v - numCells),
                    double(gen() % 3) / 4, double(gen() % 5)});
  return pins;
}

// Net sizes run from 2 to maxNetSize, which must be at least 2, as 1 would divide by zero in the
// modulo below.
tdtest::Design randomDesign(std::mt19937& gen, unsigned maxNetSize) {
  const unsigned numCells = 30, numTerms = 5;
  tdtest::Design d;
  d.nodes = bintest::cells(numCells);
  for (unsigned t = 0; t < numTerms; ++t)
    d.nodes.push_back(
        {"t" + std::to_string(t), 2, 2, true, double(gen() % 100), double(gen() % 50), true});
  for (int n = 0; n < 40; ++n)
    d.nets.push_back(randomNet(gen, 2 + gen() % (maxNetSize - 1), numCells, numTerms));
  return d;
}

// Four bins in a square over the core; cells dealt at random.
std::vector<BrovaBin*> installGrid(bintest::World& w, std::mt19937& gen, bool placed) {
  std::vector<passtest::BinSpec> specs(4);
  const BBox boxes[4] = {BBox(0, 0, 50, 20), BBox(50, 0, 100, 20), BBox(0, 20, 50, 50),
                         BBox(50, 20, 100, 50)};
  for (int i = 0; i < 4; ++i) {
    specs[i].box = boxes[i];
    specs[i].placed = placed;
  }
  // The 30 must match the number of cells in randomDesign.
  for (int c = 0; c < 30; ++c) specs[gen() % 4].cells.push_back("c" + std::to_string(c));
  return passtest::install(w, specs);
}

// Length change of the cell's nets by walking every pin afresh.
double bruteCost(BrovaPlacer& pl, unsigned cell, const Point& to, bool steiner) {
  // Pin positions are read from the placer at the time of the call, so the same function measures
  // a net before and after the cell is moved.
  auto netLen = [&](unsigned net) {
    std::vector<Point> pts;
    for (const HGFNode* n : pl._hgWDim.getEdgeByIdx(net).nodes()) {
      const BBox b = pl.getPinLocation(n->getIndex(), net);
      pts.emplace_back((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // Ordering by x and then y brings equal points together, which unique needs to remove the
    // duplicates.
    std::sort(pts.begin(), pts.end(), [](const Point& a, const Point& b) {
      return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (steiner) return BrovaPlacer::calculateSteinerFromPointSet(pts, true, false);
    BBox box;
    for (const Point& p : pts) box += p;
    return box.getHalfPerim();
  };
  const Point from = pl._placement[cell];
  double before = 0.0, after = 0.0;
  for (const HGFEdge* e : pl._hgWDim.getNodeByIdx(cell).edges()) before += netLen(e->getIndex());
  pl._placement[cell] = to;
  for (const HGFEdge* e : pl._hgWDim.getNodeByIdx(cell).edges()) after += netLen(e->getIndex());
  // The cell must go back, or the placement would no longer agree with the stored point sets that
  // the next cost is computed from.
  pl._placement[cell] = from;
  return after - before;
}

TEST(FastPlace, MoveCostMatchesAFreshEvaluation) {
  // The fixed seed and plain modulo draws give the same designs on every run.
  std::mt19937 gen(108);
  for (bool steiner : {false, true})
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(testing::Message() << (steiner ? "Steiner" : "HPWL") << " round " << round);
      std::vector<std::string> opts{"-doFastPlaceMoves"};
      if (steiner) opts.push_back("-fastPlaceBI1ST");
      // Steiner rounds keep to nets of at most 6 pins; half-perimeter rounds go up to 25.
      bintest::World w(randomDesign(gen, steiner ? 6 : 25), opts);
      auto bins = installGrid(w, gen, round % 2 == 0);
      BrovaPlacer& pl = *w.placer;
      // Cells scattered inside their bins, some on one spot.
      for (const BrovaBin* b : bins)
        for (unsigned c : b->_cellIds)
          pl._placement[c] = Point(b->_bbox.xMin + gen() % 4 * 5, b->_bbox.yMin + gen() % 2 * 5);
      // This has to follow the scattering above, since the sets must describe the positions the
      // cells have now.
      pl.buildPointSetsFromScratch();
      // One vector serves all 40 queries of a round. Costs are only asked for and no cell really
      // moves, so the present net lengths stay valid.
      std::vector<double> netLens(w.hg().getNumEdges(), -1.0);
      for (int k = 0; k < 40; ++k) {
        const unsigned cell = w.id("c" + std::to_string(gen() % 30));
        const Point to(double(gen() % 100), double(gen() % 50));
        EXPECT_NEAR(pl.calcFastPlaceCost(cell, to, netLens), bruteCost(pl, cell, to, steiner),
                    1e-9);
      }
    }
}

// Two cells in the left bin pulled by a terminal beyond the right edge.
tdtest::Design pulledDesign() {
  tdtest::Design d;
  d.nodes = bintest::cells(3);
  d.nodes.push_back({"east", 1, 1, true, 150, 0, true});
  // c2 has no net, so no move can shorten anything for it.
  d.nets = {{{"c0"}, {"east"}}, {{"c1"}, {"east"}}};
  return d;
}

TEST(FastPlace, BestMoveKeepsTheRelativePositionInTheNeighbour) {
  bintest::World w(pulledDesign(), {"-doFastPlaceMoves"});
  auto bins =
      passtest::install(w, {{{"c0", "c1"}, BBox(0, 0, 50, 50)}, {{"c2"}, BBox(50, 0, 100, 50)}});
  BrovaPlacer& pl = *w.placer;
  pl._placement[w.id("c0")] = Point(0, 0);
  pl.buildPointSetsFromScratch();
  std::vector<double> netLens(w.hg().getNumEdges(), -1.0);
  BrovaPlacer::FastPlaceMove m;
  m.cell = w.id("c0");
  m.fromBin = bins[0];
  pl.chooseFastPlaceMove(m, netLens);
  EXPECT_EQ(m.toBin, bins[1]);
  EXPECT_EQ(m.target, Point(50, 0));
  // The cell goes from x 0 to x 50 while the terminal stays at 150, so its only net shrinks by 50.
  EXPECT_DOUBLE_EQ(m.cost, -50);
  // A neighbour whose free area is the cell's area within tolerance takes it.
  bins[1]->_totalCellArea = bins[1]->_capacity - w.hg().getNodeWeight(m.cell) * (1 + 1e-9);
  pl.chooseFastPlaceMove(m, netLens);
  EXPECT_EQ(m.toBin, bins[1]);
  // With room for only half the cell the neighbour is ruled out. The answer is then the cell's own
  // bin at cost 0, which replaces the earlier result in m.
  bins[1]->_totalCellArea = bins[1]->_capacity - w.hg().getNodeWeight(m.cell) * 0.5;
  pl.chooseFastPlaceMove(m, netLens);
  EXPECT_EQ(m.toBin, bins[0]);
  EXPECT_EQ(m.cost, 0.0);
}

TEST(FastPlace, NoImprovingMoveLeavesThePlacedBins) {
  tdtest::Design d = pulledDesign();
  // Node 3 is the terminal, added after the three cells. From x 49 a move would lead to 99, much
  // farther from the terminal at 50.
  d.nodes[3].x = 50;  // the terminal sits between the bins
  bintest::World w(d, {"-doFastPlaceMoves"});
  passtest::install(
      w, {{{"c0", "c1"}, BBox(0, 0, 50, 50), true}, {{"c2"}, BBox(50, 0, 100, 50), true}});
  BrovaPlacer& pl = *w.placer;
  pl._placement[w.id("c0")] = pl._placement[w.id("c1")] = Point(49, 0);
  pl.buildPointSetsFromScratch();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(pl.doFastPlaceMoves());
  const std::string out = testing::internal::GetCapturedStdout();
  // Empty brackets: a mark is printed for a move made, and there was none.
  EXPECT_NE(out.find("Starting Fast Place Moves\n    []\n"), std::string::npos);
  EXPECT_EQ(out.find("Steiner"), std::string::npos);
  // The pass is counted even though no cell moved.
  EXPECT_EQ(pl._numFastPlaceMoves, 1u);
  EXPECT_EQ(pl._placedBins.size(), 2u);
}

TEST(FastPlace, MovesHandTouchedPlacedBinsBack) {
  bintest::World w(pulledDesign(), {"-doFastPlaceMoves"});
  auto bins = passtest::install(
      w, {{{"c0", "c1"}, BBox(0, 0, 50, 50), true}, {{"c2"}, BBox(50, 0, 100, 50), true}});
  BrovaPlacer& pl = *w.placer;
  const double before = pl.estimateWL();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(pl.doFastPlaceMoves());
  const std::string out = testing::internal::GetCapturedStdout();
  // One mark for c0 and one for c1.
  EXPECT_NE(out.find("    [++]\n"), std::string::npos);
  EXPECT_LT(pl.estimateWL(), before);
  EXPECT_TRUE(pl._placedBins.empty());
  // Both bins were placed and both were touched, one losing cells and one gaining them, so both
  // return to the current layer.
  EXPECT_EQ(*pl._curLayerBins, (std::vector<BrovaBin*>{bins[0], bins[1]}));
  EXPECT_EQ(pl._layerBins[0], pl._layerBins[1]);
  EXPECT_TRUE(bins[0]->_cellIds.empty());
  EXPECT_EQ(bins[1]->_cellIds.size(), 3u);
  // c2 did not move, yet it is unplaced and centred like the newcomers, because its whole bin is
  // handed back.
  for (unsigned c : bins[1]->_cellIds) {
    EXPECT_FALSE(pl._placed[c]);
    EXPECT_EQ(pl._cell2Bin[c], bins[1]);
    EXPECT_EQ(pl._placement[c], bins[1]->getCenter());
  }
}

}  // namespace
