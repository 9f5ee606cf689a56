// legalize: makes a global placement legal and improves it as a run does by
// default: macro overlap removal (when there are movable macros), snapping
// and overlap removal, greedy swapping, flipping, row ironing, then
// snapping, overlap removal and flipping again.
//
//   legalize DESIGN.aux GLOBAL.pl|-random [-seed S] [-noSwapping] [-noFlipping]
//            [-noRowIroning] [-out RESULT.pl] [-phaseTimes] [-checkPhases]
//
// -random places every movable cell at a random point inside the core (seed
// S, default 1) instead of reading a placement. Progress messages are
// suppressed; the output is exactly:
//   cells N
//   hpwl_in x
//   hpwl_legal x        (after overlap removal)
//   hpwl_final x
//   overlaps k
//   off_site k
//   outside_rows k
//   seconds s           (wall time of the phases, loading excluded)
// -phaseTimes writes the time of every phase to standard error; -checkPhases
// writes the wirelength and legality after every phase there (the checks
// are not timed). With movable
// macros the overlap left between macros goes to standard error too.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <streambuf>
#include <string>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/numFormat.h"
#include "detail-placement/legaliseFlow.h"
#include "detail-placement/legality.h"
#include "nullBuf.h"

namespace {

[[noreturn]] void usage(const char* msg) {
  std::cerr << "legalize: " << msg << "\n"
            << "usage: legalize DESIGN.aux GLOBAL.pl|-random [-seed S] [-noSwapping] "
               "[-noFlipping] [-noRowIroning] [-out RESULT.pl] [-phaseTimes] [-checkPhases]\n";
  std::exit(2);
}

void randomPlacement(RBPlacement& rbp, unsigned seed) {
  std::mt19937_64 rng(seed);
  const BBox core = rbp.getBBox(false);
  const HGraphWDimensions& hg = rbp.getHGraph();
  PlacementWOrient pl = rbp.getPlacement();
  for (unsigned i = hg.getNumTerminals(); i < pl.size(); ++i) {
    if (rbp.isFixed(i) || !rbp.isCoreCell(i)) continue;
    const double xHi = std::max(core.xMin, core.xMax - hg.getNodeWidth(i));
    const double yHi = std::max(core.yMin, core.yMax - hg.getNodeHeight(i));
    pl[i] = Point(std::uniform_real_distribution<double>(core.xMin, xHi)(rng),
                  std::uniform_real_distribution<double>(core.yMin, yHi)(rng));
  }
  rbp.resetPlacementWOri(pl);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) usage("a design and a placement are needed");
  LegaliseFlowOptions flow;
  bool random = std::strcmp(argv[2], "-random") == 0;
  unsigned seed = 1;
  const char* out = nullptr;
  bool phaseTimes = false;
  bool checkPhases = false;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-noSwapping")
      flow.swapping = false;
    else if (a == "-noFlipping")
      flow.flipping = false;
    else if (a == "-noRowIroning")
      flow.rowIroning = false;
    else if (a == "-phaseTimes")
      phaseTimes = true;
    else if (a == "-checkPhases")
      checkPhases = true;
    else if (a == "-out" && i + 1 < argc)
      out = argv[++i];
    else if (a == "-seed" && i + 1 < argc)
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    else if (a.rfind("-iron", 0) == 0 && i + 1 < argc && a != "-ironTwoDim" && a != "-ironMixed" &&
             a != "-ironCluster" && a != "-ironNoDP" && a != "-ironLeftToRightFirst")
      ++i;  // a row-ironing option with a value, read by the ironing step
    else if (a.rfind("-iron", 0) != 0)
      usage(("unknown option " + a).c_str());
  }
  flow.argc = argc;
  flow.argv = const_cast<const char**>(argv);

  const char* pargs[] = {"legalize", "-verb", "0_0_0"};
  RBPlacement::Parameters params(3, pargs);
  NullBuf nullBuf;
  std::streambuf* saved = std::cout.rdbuf(&nullBuf);
  RBPlacement rbp(argv[1], params);
  if (random) {
    randomPlacement(rbp, seed);
  } else {
    rbp.readPlFile(argv[2]);
    rbp.setCellsInRows();
    rbp.populateCC();
  }
  const HGraphWDimensions& hg = rbp.getHGraph();
  const double hpwlIn = rbp.evalHPWL(rbp.getPlacement(), hg, true);

  if (checkPhases)
    flow.afterPhase = [&rbp, &hg](const char* name) {
      const LegalityCounts k = checkLegality(rbp);
      std::cerr << "phase " << name << " hpwl "
                << exactNum(rbp.evalHPWL(rbp.getPlacement(), hg, true)) << " overlaps "
                << k.overlaps << " off_site " << k.offSite << " outside_rows " << k.outsideRows
                << "\n";
    };
  const auto t0 = std::chrono::steady_clock::now();
  const LegaliseFlowResult res = runLegaliseFlow(rbp, flow);
  const auto t1 = std::chrono::steady_clock::now();
  const double hpwlFinal = rbp.evalHPWL(rbp.getPlacement(), hg, true);
  const LegalityCounts legal = checkLegality(rbp);
  if (out) rbp.savePlacement(out, true);
  std::cout.rdbuf(saved);

  if (rbp.getNumMacros() > 0) {
    // The macro overlap left, as a run reports it.
    std::cout.rdbuf(std::cerr.rdbuf());
    rbp.calcOverlapGeneric(2, false);
    std::cout.rdbuf(saved);
  }
  if (phaseTimes)
    for (const auto& [name, secs] : res.phaseSeconds) std::cerr << name << " " << secs << "\n";
  std::cout << "cells " << hg.getNumNodes() - hg.getNumTerminals() << "\n";
  std::cout << "hpwl_in " << exactNum(hpwlIn) << "\n";
  std::cout << "hpwl_legal " << exactNum(res.hpwlLegal) << "\n";
  std::cout << "hpwl_final " << exactNum(hpwlFinal) << "\n";
  std::cout << "overlaps " << legal.overlaps << "\n";
  std::cout << "off_site " << legal.offSite << "\n";
  std::cout << "outside_rows " << legal.outsideRows << "\n";
  // Checks between phases are not counted.
  double seconds = std::chrono::duration<double>(t1 - t0).count();
  if (checkPhases) {
    seconds = 0;
    for (const auto& ph : res.phaseSeconds) seconds += ph.second;
  }
  std::cout << "seconds " << seconds << "\n";
  return legal.legal() ? 0 : 1;
}
