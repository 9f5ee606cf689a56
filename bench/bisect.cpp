// bisect: multilevel bisection of a netlist with Tiverm.
//
//   bisect INPUT [-tol T] [-runs R] [-seed S] [-slots K] [-unitWeights]
//          [Tiverm and clustering options]
//
// INPUT is an .aux naming .nodes/.nets[/.wts] or .netD/.areM, or a .netD
// file (with its .areM beside it when there is one). The problem has two
// partitions of equal capacity; each side must hold between 50 - T/2 and
// 50 + T/2 percent of the total node weight (T defaults to 10). Every run
// (R, default 1) is checked: one side per node, balance, and the cut
// recomputed here must equal the cost Tiverm reports. K solution slots
// (default 1); with -doFlat the run is K-start flat FM. -unitWeights gives
// every node weight 1.
//
// Output:
//   nodes <n> nets <m> pins <p>
//   run <i> cut <c> part0 <w0> part1 <w1> seconds <s>      (per run)
//   best_cut <c> avg_cut <a> total_seconds <s>
// Tiverm's own messages are off unless -verb is given.
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HGraph/hgFixed.h"
#include "Partitioning/partProb.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/paramproc.h"
#include "ZovCommon/seed.h"
#include "bisection.h"
#include "multilevel/tiverm.h"

namespace {

// The readers' progress lines would come before the lines scripts read.
class MuteStdout {
 public:
  MuteStdout() : _saved(std::cout.rdbuf(_null.rdbuf())) {}
  ~MuteStdout() { std::cout.rdbuf(_saved); }

 private:
  std::ostringstream _null;
  std::streambuf* _saved;
};

std::unique_ptr<HGraphFixed> readInput(const std::string& input) {
  namespace fs = std::filesystem;
  MuteStdout mute;
  HGraphParameters quiet;
  quiet.verbosity = Verbosity("0 0 0");
  const fs::path p(input);
  if (p.extension() == ".netD") {
    fs::path areM = p;
    areM.replace_extension(".areM");
    if (fs::exists(areM))
      return std::make_unique<HGraphFixed>(input.c_str(), areM.c_str(), nullptr, quiet);
  }
  return std::make_unique<HGraphFixed>(input.c_str(), nullptr, nullptr, quiet);
}

// Weighted cut (weights rounded to integers) of a bisection.
unsigned cutOf(const HGraphFixed& g, const Partitioning& part) {
  unsigned cut = 0;
  for (const HGFEdge* e : g.edges()) {
    bool in0 = false, in1 = false;
    for (const HGFNode* v : e->nodes()) (part[v->getIndex()].isInPart(0) ? in0 : in1) = true;
    if (in0 && in1) cut += static_cast<unsigned>(std::nearbyint(e->getWeight()));
  }
  return cut;
}

int fail(const std::string& what) {
  std::cerr << "bisect: " << what << std::endl;
  return 1;
}

}  // namespace

int main(int argc, const char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::cerr << "usage: bisect INPUT [-tol T] [-runs R] [-seed S] [-slots K] [-unitWeights] "
                 "[options]\n";
    return 2;
  }
  Param tolP("tol", Param::DOUBLE, argc, argv);
  Param runsP("runs", Param::UNSIGNED, argc, argv);
  Param seedP("seed", Param::UNSIGNED, argc, argv);
  Param slotsP("slots", Param::UNSIGNED, argc, argv);
  Param verbP("verb", Param::STRING, argc, argv);
  Param unitP("unitWeights", Param::BOOL, argc, argv);
  const double tol = tolP.found() ? tolP.getDouble() : 10.0;
  const unsigned runs = runsP.found() ? runsP.getUnsigned() : 1;
  const unsigned slots = slotsP.found() ? slotsP.getUnsigned() : 1;
  if (!(tol > 0 && tol < 100)) return fail("the tolerance must lie between 0 and 100 percent");
  if (runs == 0 || runs == UINT_MAX) return fail("-runs needs a positive count");
  if (slots == 0 || slots == UINT_MAX) return fail("-slots needs a positive count");
  SeedHandler::turnOffLogging();
  if (seedP.found()) SeedHandler::overrideExternalSeed(seedP.getUnsigned());

  BaseTiverm::Parameters params(argc, argv);
  if (!verbP.found()) params.verb = Verbosity("0 0 0");

  std::unique_ptr<HGraphFixed> g = readInput(argv[1]);
  const unsigned n = g->getNumNodes();
  if (unitP.found())
    for (unsigned i = 0; i < n; ++i) g->setWeight(i, 1.0);
  std::cout << "nodes " << n << " nets " << g->getNumEdges() << " pins " << g->getNumPins()
            << std::endl;

  const BisectionData halves(*g);
  const double total = halves.totalWeight;
  const std::vector<double> tolerances = {tol / 100};
  // The balance window checked below: the problem's own bounds.
  const double lo = total / 2 * (1 - tol / 100), hi = total / 2 * (1 + tol / 100);

  unsigned bestCut = UINT_MAX;
  double sumCut = 0, totalSeconds = 0;
  for (unsigned r = 0; r < runs; ++r) {
    PartitioningBuffer buffer(n, slots);
    Partitioning fixed(n, PartitionIds(0));
    PartitioningProblem problem(*g, buffer, fixed, halves.boxes, halves.caps, tolerances,
                                halves.termToBlock, halves.padBlocks);
    const auto t0 = std::chrono::steady_clock::now();
    Tiverm tiverm(problem, params, nullptr);
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    const Partitioning& best = buffer[problem.getBestSolnNum()];
    double w[2] = {0, 0};
    for (unsigned i = 0; i < n; ++i) {
      const PartitionIds id = best[i];
      if (id != PartitionIds(1) && id != PartitionIds(2))
        return fail("node " + std::to_string(i) + " is not on exactly one side");
      w[id.isInPart(0) ? 0 : 1] += g->getWeight(i, 0);
    }
    const double slack = 1e-9 * total;
    for (double side : w)
      if (side < lo - slack || side > hi + slack)
        return fail("illegal balance: " + std::to_string(w[0]) + " / " + std::to_string(w[1]));
    const unsigned cut = cutOf(*g, best);
    if (double(cut) != tiverm.getBestCost())
      return fail("recomputed cut " + std::to_string(cut) + " differs from the reported " +
                  std::to_string(tiverm.getBestCost()));
    std::cout << "run " << r << " cut " << cut << " part0 " << exactNum(w[0]) << " part1 "
              << exactNum(w[1]) << " seconds " << exactNum(secs) << std::endl;
    bestCut = std::min(bestCut, cut);
    sumCut += cut;
    totalSeconds += secs;
  }
  std::cout << "best_cut " << bestCut << " avg_cut " << exactNum(sumCut / runs) << " total_seconds "
            << exactNum(totalSeconds) << std::endl;
  return 0;
}
