// Multi-start FM on a generated hypergraph (or on a .netD/.areM pair): prints
// the best cut and the run's seconds.
//
//   fm_bench                                  100,000 nodes, 400,000 pins
//   fm_bench -netD f.netD -areM f.areM        a numeric netlist
// Options: -tol <fraction> (0.1), -starts <n> (4), -nodes <n>, -pins <n>,
// -seed <n>, and the flat partitioner options (-useClip, ...).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <vector>

#include "HGraph/hgFixed.h"
#include "Partitioning/partProb.h"
#include "ZovCommon/paramproc.h"
#include "ZovCommon/seed.h"
#include "bisection.h"
#include "partitioners/fmPart.h"

namespace {

// Nets of 2 to 6 pins among nearby nodes of a random node order, so that the
// graph has structure a good bisection can follow.
std::unique_ptr<HGraphFixed> generate(unsigned numNodes, unsigned numPins, unsigned seed) {
  std::mt19937 rng(seed);
  auto g = std::make_unique<HGraphFixed>(numNodes, 1);
  for (unsigned i = 0; i < numNodes; ++i) g->setWeight(i, 1.0 + rng() % 4);
  std::vector<unsigned> order(numNodes);
  for (unsigned i = 0; i < numNodes; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  unsigned pins = 0;
  std::vector<unsigned> net;
  while (pins < numPins) {
    unsigned degree = std::min<unsigned>(2 + rng() % 5, numPins - pins);
    if (degree < 2) break;
    const unsigned center = rng() % numNodes;
    const unsigned spread = rng() % 8 == 0 ? numNodes / 4 : 20;
    net.clear();
    while (net.size() < degree) {
      long pos = static_cast<long>(center) + static_cast<long>(rng() % (2 * spread + 1)) -
                 static_cast<long>(spread);
      pos = (pos % static_cast<long>(numNodes) + numNodes) % numNodes;
      const unsigned v = order[pos];
      if (std::find(net.begin(), net.end(), v) == net.end()) net.push_back(v);
    }
    HGFEdge& e = g->addEdge(1.0);
    for (unsigned v : net) g->addSrcSnk(g->getNodeByIdx(v), e);
    pins += degree;
  }
  g->finalize();
  g->clearNameMaps();
  g->clearNames();
  return g;
}

}  // namespace

int main(int argc, const char** argv) {
  Param netD("netD", Param::STRING, argc, argv);
  Param areM("areM", Param::STRING, argc, argv);
  Param tolP("tol", Param::DOUBLE, argc, argv);
  Param startsP("starts", Param::UNSIGNED, argc, argv);
  Param nodesP("nodes", Param::UNSIGNED, argc, argv);
  Param pinsP("pins", Param::UNSIGNED, argc, argv);
  Param seedP("seed", Param::UNSIGNED, argc, argv);
  const double tol = tolP.found() ? tolP.getDouble() : 0.1;
  const unsigned starts = startsP.found() ? startsP.getUnsigned() : 4;
  SeedHandler::turnOffLogging();
  if (seedP.found()) SeedHandler::overrideExternalSeed(seedP.getUnsigned());

  std::unique_ptr<HGraphFixed> g;
  if (netD.found()) {
    g = std::make_unique<HGraphFixed>(netD.getString(), areM.found() ? areM.getString() : nullptr);
  } else {
    g = generate(nodesP.found() ? nodesP.getUnsigned() : 100000,
                 pinsP.found() ? pinsP.getUnsigned() : 400000, 1);
  }
  const unsigned n = g->getNumNodes();
  std::cout << "nodes " << n << "  nets " << g->getNumEdges() << "  pins " << g->getNumPins()
            << "  tolerance " << tol << "  starts " << starts << std::endl;

  const BisectionData halves(*g);
  PartitioningBuffer buffer(n, starts);
  Partitioning fixed(n);
  PartitioningProblem problem(*g, buffer, fixed, halves.boxes, halves.caps, {tol},
                              halves.termToBlock, halves.padBlocks);
  MultiStartPartitioner::Parameters params(argc, argv);

  const auto t0 = std::chrono::steady_clock::now();
  FMPartitioner fm(problem, params);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("cut %u  seconds %.3f  (cpu %.3f)  passes %d  moves %u\n", fm.getBestCost(), secs,
              fm.getUserTime(), fm.getNumPassesMade(), fm.getNumMovesMade());
  return 0;
}
