// congestion_bench: builds the congestion maps of a placed design and times
// them.
//
//   congestion_bench DESIGN.aux [-seed S] [-updates K]
//
// Movable cells still at the origin (an unplaced design, as gen_design
// writes) get random locations in the core first. Then:
//   - ISPD04CongMap::calculateCongestion on grids of the placer's shape
//     (2 * ceil(sqrt(B)) + 1 columns, at most one row per core row) for a few
//     bin counts B;
//   - K random cells, each with its nets removed and added back, on each of
//     those grids: the time per cell against the full build's time per pin
//     times the pins of the cell's nets (the updates cost what their nets
//     cost, not what the grid costs: the time stays flat as the grid grows);
//   - CongestionMaps (automatic grid) built with the probabilistic model, and
//     the same per-cell updates.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "congestion/ISPD04CongMap.h"
#include "congestion/congestionMaps.h"
#include "nullBuf.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: congestion_bench DESIGN.aux [-seed S] [-updates K]\n";
    return 2;
  }
  unsigned seed = 1, updates = 2000;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "-seed")) seed = unsigned(std::strtoul(argv[i + 1], nullptr, 10));
    if (!std::strcmp(argv[i], "-updates"))
      updates = unsigned(std::strtoul(argv[i + 1], nullptr, 10));
  }
  const char* args[] = {argv[0]};
  RBPlacement::Parameters params(1, args);

  NullBuf nullBuf;
  std::streambuf* saved = std::cout.rdbuf(&nullBuf);
  auto t0 = std::chrono::steady_clock::now();
  RBPlacement rbp(argv[1], params);
  const double loadSeconds = secondsSince(t0);
  std::cout.rdbuf(saved);

  const HGraphWDimensions& hg = rbp.getHGraph();
  const unsigned n = hg.getNumNodes(), T = hg.getNumTerminals();
  const BBox core = rbp.getBBox(false);
  const BBox layout = rbp.getBBox(true);
  std::mt19937_64 rng(seed);
  unsigned randomised = 0;
  for (unsigned i = T; i < n; ++i) {
    if (rbp.isFixed(i) || rbp.getLocation(i) != Point(0, 0)) continue;
    const double w = hg.getNodeWidth(i), h = hg.getNodeHeight(i);
    std::uniform_real_distribution<double> ux(core.xMin, std::max(core.xMin, core.xMax - w));
    std::uniform_real_distribution<double> uy(core.yMin, std::max(core.yMin, core.yMax - h));
    rbp.updatePlacement(i, Point(std::floor(ux(rng)), std::floor(uy(rng))));
    ++randomised;
  }
  std::vector<unsigned> cells(updates);
  std::uniform_int_distribution<unsigned> pick(T, n - 1);
  double netsOfCells = 0, pinsOfCells = 0;
  for (unsigned& c : cells) {
    c = pick(rng);
    netsOfCells += hg.getNodeByIdx(c).getDegree();
    for (const HGFEdge* e : hg.getNodeByIdx(c).edges()) pinsOfCells += e->getDegree();
  }

  std::cout << "design " << argv[1] << ": nodes " << n << " nets " << hg.getNumEdges() << " pins "
            << hg.getNumPins() << " (load " << loadSeconds << " s, " << randomised
            << " cells placed at random)\n";
  std::cout << "updates: " << updates << " random cells, " << netsOfCells / updates
            << " nets per cell, " << pinsOfCells / updates << " pins on those nets, on average\n\n";

  std::cout << "ISPD04CongMap\n";
  for (unsigned bins : {64u, 1024u, 16384u}) {
    const unsigned cols = 2 * unsigned(std::ceil(std::sqrt(double(bins)))) + 1;
    const unsigned rows = std::min(cols, rbp.getNumCoreRows());
    ISPD04CongMap map(hg, rbp.getPlacement(), layout, cols, rows);
    t0 = std::chrono::steady_clock::now();
    map.calculateCongestion();
    const double full = secondsSince(t0);
    t0 = std::chrono::steady_clock::now();
    for (unsigned c : cells) {
      const std::vector<unsigned> one{c};
      map.removeCongestionForAttachedNets(one);
      map.addCongestionForAttachedNets(one);
    }
    const double upd = secondsSince(t0);
    const double perPin = full / hg.getNumPins();
    std::cout << "  grid " << cols << " x " << rows << ": calculateCongestion " << full
              << " s; remove+add of one cell's nets " << upd / updates * 1e6
              << " us (full build per pin x 2 x pins of the cell's nets: "
              << 2 * perPin * pinsOfCells / updates * 1e6 << " us)\n";
  }

  std::cout << "CongestionMaps (probabilistic model, automatic grid)\n";
  {
    std::cout.rdbuf(&nullBuf);
    t0 = std::chrono::steady_clock::now();
    CongestionMaps map(&rbp, CongestionMaps::kAutoGridSize);
    map.initializeFMatrix();
    const double setup = secondsSince(t0);
    t0 = std::chrono::steady_clock::now();
    map.createCongestionMapProb();
    const double full = secondsSince(t0);
    t0 = std::chrono::steady_clock::now();
    for (unsigned c : cells) {
      const std::vector<unsigned> one{c};
      map.remCongByCells(one, true);
      map.addCongByCells(one, true);
    }
    const double upd = secondsSince(t0);
    std::cout.rdbuf(saved);
    const double perPin = full / hg.getNumPins();
    std::cout << "  grid " << map.getNumCols() << " x " << map.getNumRows() << ": set-up " << setup
              << " s, createCongestionMapProb " << full << " s; remove+add of one cell's nets "
              << upd / updates * 1e6 << " us (full build per pin x 2 x pins of the cell's nets: "
              << 2 * perPin * pinsOfCells / updates * 1e6 << " us)\n";
  }
  return 0;
}
