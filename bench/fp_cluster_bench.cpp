// fp_cluster_bench: clustering time of a generated floorplanning instance.
//
//   fp_cluster_bench [BLOCKS [SEED]]
//
// Blocks of random sizes, each on a few nets with random partners and a pad
// every 50 blocks; prints the block, net and pin counts, the clustered block
// count and the user CPU time of the clustering, then the time of one
// wirelength evaluation of the input instance.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include "ZovCommon/zovtimer.h"
#include "floorplanner/ClusterDB.h"
#include "floorplanner/DB.h"

using namespace dovrelfp;

int main(int argc, char** argv) {
  const unsigned n = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 10000;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1;
  if (n < 2) {
    std::cerr << "fp_cluster_bench: at least 2 blocks\n";
    return 2;
  }
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> size(1.f, 20.f);
  std::uniform_int_distribution<unsigned> pick(0, n - 1);
  DB db;
  Nodes& nodes = *db.getNodes();
  for (unsigned i = 0; i < n; ++i) {
    const float w = size(rng), h = size(rng);
    Node b("b" + std::to_string(i), w * h, w / h, w / h, static_cast<int>(i), false);
    b._subBlocks.push_back(static_cast<int>(i));
    nodes._nodes.push_back(b);
  }
  const unsigned numPads = n / 50 + 1;
  for (unsigned i = 0; i < numPads; ++i) {
    Node t("p" + std::to_string(i), 0.f, 1.f, 1.f, static_cast<int>(i), true);
    t._placement = Point{static_cast<float>(i), 0.f};
    nodes._terminals.push_back(t);
  }
  Nets& nets = *db.getNets();
  for (unsigned i = 0; i < n; ++i) {
    const unsigned deg = 2 + rng() % 4;
    Net net("n" + std::to_string(nets._nets.size()), static_cast<int>(nets._nets.size()));
    net._pins.emplace_back(nodes._nodes[i]._name, false, 0.f, 0.f, net._index);
    for (unsigned d = 1; d < deg; ++d) {
      // Mostly near partners, some far.
      const unsigned o = rng() % 4 == 0 ? pick(rng) : (i + 1 + rng() % 20) % n;
      net._pins.emplace_back(nodes._nodes[o]._name, false, 0.f, 0.f, net._index);
    }
    if (i % 50 == 0)
      net._pins.emplace_back(nodes._terminals[i / 50]._name, true, 0.f, 0.f, net._index);
    nets._nets.push_back(net);
  }
  nets.updateNodeInfo(nodes);
  nodes.updatePinsInfo(nets);
  nodes.initNodesFastPOAccess(nets, false);
  db.buildTermBBox();

  Command_Line params;
  Timer t;
  ClusterDB c(&db, &params);
  DB* out = nullptr;
  c.clusterMulti(out);
  t.stop();
  std::printf("blocks %u nets %zu pins %d\n", n, nets._nets.size(), nets.getNumPins());
  std::printf("clustered blocks %u nets %zu\n", out->getNumNodes(), out->getNets()->_nets.size());
  std::printf("clustering user time %.3f s\n", t.getUserTime());
  delete out;

  // Blocks spread over a grid, so every net has an extent.
  for (unsigned i = 0; i < n; ++i)
    nodes._nodes[i]._placement = Point{float(i % 100) * 20.f, float(i / 100) * 20.f};
  const int reps = 200;
  float sum = 0.f;
  Timer th;
  for (int r = 0; r < reps; ++r) sum += db.evalHPWL(true, r % 2 == 0);
  th.stop();
  std::printf("evalHPWL %.3f us per call (%d pins, checksum %g)\n", th.getUserTime() * 1e6 / reps,
              nets.getNumPins(), static_cast<double>(sum));
  return 0;
}
