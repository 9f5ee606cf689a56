/*
 * Takes one RBPlacement through overlap removal and whichever other phases the options leave on,
 * each working in place on what the one before left. A local clock closes a phase by recording its
 * name and seconds and then calling the caller's hook. The ironing passes mix settings fixed here
 * with those read from the command line.
 */
#include "legaliseFlow.h"

#include <chrono>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "greedyOrientOpt.h"
#include "rowIroning.h"

namespace {

struct PhaseClock {
  LegaliseFlowResult& res;
  const LegaliseFlowOptions& opts;
  std::chrono::steady_clock::time_point t = std::chrono::steady_clock::now();
  void done(const char* name) {
    const auto now = std::chrono::steady_clock::now();
    res.phaseSeconds.emplace_back(name, std::chrono::duration<double>(now - t).count());
    if (opts.afterPhase) opts.afterPhase(name);
    // Read again after the hook, so that the time a caller's check takes is not charged to the
    // next phase.
    t = std::chrono::steady_clock::now();
  }
};

}  // namespace

LegaliseFlowResult runLegaliseFlow(RBPlacement& rbp, const LegaliseFlowOptions& opts) {
  LegaliseFlowResult res;
  PhaseClock clock{res, opts};
  if (opts.macros && rbp.getNumMacros() > 0) {
    rbp.removeMacroOverlaps(false, true, true, 1);
    // The remover re-cuts the rows only when it moved macros apart; cells
    // must never be legalised onto a macro that did not move.
    rbp.removeSitesBelowMacros();
    clock.done("macro_overlap_removal");
  }
  rbp.snapCellsInSites();
  rbp.vaskRemOverlaps();
  clock.done("overlap_removal");
  res.hpwlLegal = rbp.evalHPWL(rbp.getPlacement(), rbp.getHGraph(), true);
  if (opts.swapping) {
    rbp.greedySwapping();
    clock.done("greedy_swapping");
  }
  // Can run twice in one flow, so phaseSeconds may hold two entries named flipping.
  auto flipCells = [&]() {
    OrientOptParameters params;
    params.checkSymmetry = opts.checkSymmetry;
    GreedyOrientOpt opt(rbp, params);
    rbp << opt._orientations;
    clock.done("flipping");
  };
  if (opts.flipping) flipCells();
  if (opts.rowIroning) {
    // Without a command line the options are parsed from a single word that carries no option.
    const char* bare[] = {"legalize"};
    const RowIroningParameters user =
        opts.argv ? RowIroningParameters(opts.argc, opts.argv) : RowIroningParameters(1, bare);
    RowIroningParameters builtIn;
    builtIn.passes = 1;
    builtIn.windowSize = 9;
    builtIn.overlap = 3;
    builtIn.twoDim = true;
    builtIn.useDP = true;
    builtIn.leftToRightFirst = true;
    builtIn.verb = user.verb;
    ironRows(rbp, builtIn);
    clock.done("row_ironing_1");
    ironRows(rbp, user);
    clock.done("row_ironing_2");
    if (!opts.faster) {
      // twoDim, useDP and leftToRightFirst carry over from the first call, while last below starts
      // from the constructor's defaults.
      builtIn.passes = 2;
      builtIn.windowSize = 8;
      builtIn.overlap = 2;
      ironRows(rbp, builtIn);
      clock.done("row_ironing_3");
      RowIroningParameters last;
      last.passes = 1;
      last.windowSize = 6;
      last.overlap = 2;
      last.verb = user.verb;
      ironRows(rbp, last);
      clock.done("row_ironing_4");
    }
    rbp.snapCellsInSites();
    rbp.vaskRemOverlaps();
    clock.done("overlap_removal_again");
    if (opts.flipping) flipCells();
  }
  return res;
}
