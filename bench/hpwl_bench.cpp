// Pin-to-pin half-perimeter wirelength of a netlist of 1,000,000 pins built
// in memory (random sizes, pin offsets, orientations and locations).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "Placement/pinPlEval.h"
#include "ZovCommon/r250.h"

namespace {

// Times several half-perimeter wirelength evaluations on one synthetic netlist and placement. The
// first benchmark to run builds the design, and the later ones reuse that object, so their timings
// refer to the same data. Each benchmark fetches the design before its timed loop, which keeps
// construction out of the measurement. The loops only evaluate wirelength and pass the result to
// DoNotOptimize so that the compiler can't drop the work.
struct Design {
  std::unique_ptr<HGraphWDimensions> hg;
  PlacementWOrient pl;
};

// The fixed seed makes the draws repeatable, but all of them come from one sequence: adding,
// removing or reordering a draw changes everything generated after it.
Design& design() {
  static Design d = [] {
    const unsigned kPins = 1000000, kCells = 300000;
    RandomDouble rnd(0.0, 1.0, 4242u);
    std::vector<double> w(kCells), h(kCells);
    for (unsigned i = 0; i < kCells; ++i) {
      w[i] = 1 + 20 * rnd.drawDouble();
      h[i] = 12;
    }
    Design out;
    out.hg = std::make_unique<HGraphWDimensions>(kCells, 1, HGraphParameters(), h, w);
    HGraphWDimensions& hg = *out.hg;
    unsigned pins = 0, net = 0;
    while (pins < kPins) {
      // Mostly small nets, a few large ones.
      unsigned deg = 2 + static_cast<unsigned>(4 * rnd.drawDouble());
      if (rnd.drawDouble() < 0.01) deg = 20 + static_cast<unsigned>(60 * rnd.drawDouble());
      // Cuts the last net so that the total is exactly kPins: with 999,998 pins placed, a degree
      // of 5 becomes 2. The cut can leave a net with a single pin.
      if (pins + deg > kPins) deg = kPins - pins;
      hg.addEdge(1.0 + rnd.drawDouble());
      for (unsigned k = 0; k < deg; ++k) {
        const unsigned v = static_cast<unsigned>(kCells * rnd.drawDouble()) % kCells;
        const bool box = rnd.drawDouble() < 0.1;
        // The net index must match the edge just added, so net advances once per addEdge. Cells
        // are drawn independently, so a net may hold the same cell twice.
        hg._srcSnkPinQueue.push_back({v, net,
                                      PinPoint{static_cast<float>(w[v] * rnd.drawDouble()),
                                               static_cast<float>(h[v] * rnd.drawDouble()),
                                               box ? 0.5f : 0.0f, box ? 0.25f : 0.0f}});
      }
      pins += deg;
      ++net;
    }
    auto& names = hg.getNodeNames();
    names.resize(kCells);
    for (unsigned i = 0; i < kCells; ++i) names[i] = "c" + std::to_string(i);
    for (unsigned j = 0; j < net; ++j) hg.setNetNameManual(j, "n" + std::to_string(j));
    hg.finalize();
    std::vector<Point> pts(kCells);
    std::vector<Orient> ors(kCells);
    for (unsigned i = 0; i < kCells; ++i) {
      pts[i] = Point(10000 * rnd.drawDouble(), 10000 * rnd.drawDouble());
      // The mask keeps the byte within 0 to 7; a draw of 0.6 gives 4.
      ors[i] = Orient::fromByte(
          static_cast<unsigned char>(static_cast<unsigned>(8 * rnd.drawDouble()) & 7u));
    }
    out.pl = PlacementWOrient(pts, ors);
    return out;
  }();
  return d;
}

void BM_PinToPinHPWL(benchmark::State& state) {
  Design& d = design();
  for (auto _ : state) benchmark::DoNotOptimize(pinPlEval::evalTraditionalHPWL(d.pl, *d.hg, true));
  state.counters["pins"] = d.hg->getNumPins();
  state.counters["nets"] = d.hg->getNumEdges();
}
BENCHMARK(BM_PinToPinHPWL)->Unit(benchmark::kMillisecond);

void BM_WeightedPinToPinHPWL(benchmark::State& state) {
  Design& d = design();
  for (auto _ : state)
    benchmark::DoNotOptimize(pinPlEval::evalTraditionalWeightedHPWL(d.pl, *d.hg, true));
}
BENCHMARK(BM_WeightedPinToPinHPWL)->Unit(benchmark::kMillisecond);

void BM_CentreHPWL(benchmark::State& state) {
  Design& d = design();
  for (auto _ : state) benchmark::DoNotOptimize(pinPlEval::evalTraditionalHPWL(d.pl, *d.hg, false));
}
BENCHMARK(BM_CentreHPWL)->Unit(benchmark::kMillisecond);

// The per-net entry the placer calls inside its loops, net by net.
void BM_OneNetHPWLLoop(benchmark::State& state) {
  Design& d = design();
  const HGraphWDimensions& hg = *d.hg;
  for (auto _ : state) {
    double sum = 0;
    // One iteration covers every net, so the reported time is for a full pass, comparable with the
    // whole-netlist benchmarks.
    for (unsigned e = 0; e < hg.getNumEdges(); ++e)
      sum += pinPlEval::oneNetHPWL(d.pl, hg, e, true, false);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_OneNetHPWLLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
