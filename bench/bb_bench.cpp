// Branch and bound on the placer's largest small bins: 35 movable cells plus
// fixed terminals, push limit 1,000,000 (as the small-bin splitters use it).
// Solves 100 random bins in each movable order and reports the worst time.
//
//   bb_bench [numBins] [seed]
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "HGraph/hgFixed.h"
#include "Partitioning/partProb.h"
#include "partitioners/bbPart.h"

namespace {

// Builds small random two-way partitioning instances and times the branch-and-bound solver on
// them. randomBin draws a netlist and wraps it with its terminals, capacities and buffers into a
// Bin; main hands the Bin's problem to a BBPart, whose constructor does the solving, and then
// reads the push count and time-out state from that object. Each of the two passes, one per
// setting of reorderVertices, prints one summary line.
constexpr unsigned kMovables = 35;
constexpr unsigned kTerminals = 12;
constexpr unsigned kNets = 60;

// The problem is built from the other members, so it is declared last and therefore destroyed
// first. Graph, buffer and fixed sit on the heap, which keeps their addresses unchanged if a Bin
// is moved.
struct Bin {
  std::unique_ptr<HGraphFixed> graph;
  std::unique_ptr<PartitioningBuffer> buffer;
  std::unique_ptr<Partitioning> fixed;
  std::vector<BBox> boxes, padBlocks;
  CapacityTable caps;
  std::vector<unsigned> termToBlock;
  std::unique_ptr<PartitioningProblem> problem;
};

// Terminals first (fixed to a random side, weight 0), then the cells (widths
// 1 to 4); nets of 2 to 6 pins, a third of them reaching a terminal.
Bin randomBin(std::mt19937& rng) {
  const unsigned n = kTerminals + kMovables;
  Bin b;
  b.graph = std::make_unique<HGraphFixed>(n, 1);
  HGraphFixed& g = *b.graph;
  double total = 0;
  for (unsigned v = 0; v < n; ++v) {
    const double w = v < kTerminals ? 0.0 : 1.0 + rng() % 4;
    g.setWeight(v, w);
    total += w;
  }
  // The index drawn is the pin count: the weights sum to 100, so half the nets get 2 pins and none
  // gets 0 or 1.
  std::discrete_distribution<unsigned> degree({0, 0, 50, 25, 12, 8, 5});
  for (unsigned j = 0; j < kNets; ++j) {
    const unsigned d = degree(rng);
    std::vector<unsigned> pins;
    // The terminal counts towards d, and d is at least 2, so each net still reaches a cell.
    if (rng() % 3 == 0) pins.push_back(rng() % kTerminals);
    // Repeated cells are drawn again; this ends because d is at most 6 and there are 35 cells.
    while (pins.size() < d) {
      const unsigned v = kTerminals + rng() % kMovables;
      if (std::find(pins.begin(), pins.end(), v) == pins.end()) pins.push_back(v);
    }
    HGFEdge& e = g.addEdge(1.0);
    for (unsigned v : pins) g.addSrcSnk(g.getNodeByIdx(v), e);
  }
  g.finalize();
  g.clearNameMaps();
  g.clearNames();

  b.buffer = std::make_unique<PartitioningBuffer>(n, 1, 30);
  b.fixed = std::make_unique<Partitioning>(n, PartitionIds(0));
  for (unsigned t = 0; t < kTerminals; ++t) {
    // A mask with one bit per side, 1 or 2. The starting solution gets the same side as the
    // constraint, so the two agree.
    const PartitionIds side(1u << (rng() % 2));
    (*b.fixed)[t] = side;
    (*b.buffer)[0][t] = side;
  }
  b.boxes = {BBox(0, 0, 10, 10), BBox(10, 0, 20, 10)};
  // Terminals weigh 0, so total is cell weight only: a total of 88 gives 44 per side, and the 0.1
  // tolerance below allows 39.6 to 48.4.
  b.caps = {{total / 2}, {total / 2}};
  b.termToBlock.assign(kTerminals, UINT_MAX);
  PartitioningProblem::Parameters params;
  params.verbosity = Verbosity("silent");
  b.problem = std::make_unique<PartitioningProblem>(g, *b.buffer, *b.fixed, b.boxes, b.caps,
                                                    std::vector<double>{0.1}, b.termToBlock,
                                                    b.padBlocks, params);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned numBins = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 100;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
  std::printf(
      "branch and bound: %u bins of %u movables + %u terminals, %u nets, push limit 1000000\n",
      numBins, kMovables, kTerminals, kNets);
  for (bool reorder : {false, true}) {
    // Reseeding here gives both orders the same bins, so their times compare directly.
    std::mt19937 rng(seed);
    double worst = 0, sum = 0;
    unsigned timedOut = 0, maxPushes = 0, worstBin = 0;
    for (unsigned k = 0; k < numBins; ++k) {
      Bin b = randomBin(rng);
      BBPart::Parameters params;
      params.bbPushLimit = 1000000;
      params.reorderVertices = reorder;
      const auto t0 = std::chrono::steady_clock::now();
      BBPart bb(*b.problem, params);
      const double secs =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      sum += secs;
      // Ties keep the earlier bin.
      if (secs > worst) {
        worst = secs;
        worstBin = k;
      }
      timedOut += bb.timedOut();
      maxPushes = std::max(maxPushes, bb.getNumPushes());
    }
    std::printf("%-22s worst %.4f s (bin %u)  mean %.4f s  most pushes %u  timed out %u of %u\n",
                reorder ? "-reorderVertices:" : "by decreasing degree:", worst, worstBin,
                sum / numBins, maxPushes, timedOut, numBins);
  }
  return 0;
}
