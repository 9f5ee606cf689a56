#include "legaliseFlow.h"

#include <chrono>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "greedyOrientOpt.h"

namespace {

struct PhaseClock {
  LegaliseFlowResult& res;
  std::chrono::steady_clock::time_point t = std::chrono::steady_clock::now();
  void done(const char* name) {
    const auto now = std::chrono::steady_clock::now();
    res.phaseSeconds.emplace_back(name, std::chrono::duration<double>(now - t).count());
    t = now;
  }
};

}  // namespace

LegaliseFlowResult runLegaliseFlow(RBPlacement& rbp, const LegaliseFlowOptions& opts) {
  LegaliseFlowResult res;
  PhaseClock clock{res};
  rbp.snapCellsInSites();
  rbp.vaskRemOverlaps();
  clock.done("overlap_removal");
  res.hpwlLegal = rbp.evalHPWL(rbp.getPlacement(), rbp.getHGraph(), true);
  if (opts.swapping) {
    rbp.greedySwapping();
    clock.done("greedy_swapping");
  }
  auto flipCells = [&]() {
    OrientOptParameters params;
    params.checkSymmetry = opts.checkSymmetry;
    GreedyOrientOpt opt(rbp, params);
    rbp << opt._orientations;
    clock.done("flipping");
  };
  if (opts.flipping) flipCells();
  return res;
}
