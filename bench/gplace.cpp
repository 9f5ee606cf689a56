// gplace: loads a Bookshelf design and runs the top-down global placer on
// it with the given placer options.
//
//   gplace DESIGN.aux [-seed S] [placer options] [-out RESULT.pl] [-placerLog]
//
// Without -seed the run's seed is chosen as a run chooses it. Messages on
// standard output are suppressed (standard error keeps the progress lines
// and any report; -placerLog sends the placer's messages there too); the
// output is exactly:
//   cells N nets M
//   hpwl_gp x            (pin-to-pin half-perimeter of the written-back placement)
//   cells_outside_core k
//   seconds s            (user CPU seconds of the placer, loading excluded)
//   peak_rss_mb m
#include <sys/resource.h>

#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/paramproc.h"
#include "ZovCommon/seed.h"
#include "ZovCommon/zovtimer.h"
#include "nullBuf.h"
#include "topdown/brovaPlacer.h"

namespace {

// Movable core cells whose rectangle leaves the core.
unsigned cellsOutsideCore(const RBPlacement& rbp) {
  const HGraphWDimensions& hg = rbp.getHGraph();
  const BBox core = rbp.getBBox(false);
  const double eps = 1e-6;
  unsigned n = 0;
  for (unsigned i = hg.getNumTerminals(); i < hg.getNumNodes(); ++i) {
    if (rbp.isFixed(i) || !rbp.isCoreCell(i)) continue;
    double w = hg.getNodeWidth(i), h = hg.getNodeHeight(i);
    if (rbp.getOrient(i).isRotated90()) std::swap(w, h);
    const Point& p = rbp.getLocation(i);
    if (p.x < core.xMin - eps || p.y < core.yMin - eps || p.x + w > core.xMax + eps ||
        p.y + h > core.yMax + eps)
      ++n;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::cerr << "usage: gplace DESIGN.aux [-seed S] [placer options] [-out RESULT.pl] "
                 "[-placerLog]\n";
    return 2;
  }
  // The placer reads its options from the whole line; the design name is
  // not one of them.
  std::vector<const char*> args{argv[0]};
  for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
  const int n = static_cast<int>(args.size());
  Param seedP("seed", Param::UNSIGNED, n, args.data());
  Param outP("out", Param::STRING, n, args.data());
  Param logP("placerLog", Param::BOOL, n, args.data());
  SeedHandler::turnOffLogging();
  if (seedP.found()) SeedHandler::overrideExternalSeed(seedP.getUnsigned());

  NullBuf nullBuf;
  std::streambuf* savedOut = std::cout.rdbuf(&nullBuf);
  RBPlacement::Parameters rbParams(n, args.data());
  RBPlacement rbp(argv[1], rbParams);
  BrovaParameters params(n, args.data());
  if (logP.found()) std::cout.rdbuf(std::cerr.rdbuf());
  Timer timer;
  { BrovaPlacer placer(rbp, params, nullptr); }
  timer.stop();
  std::cout.rdbuf(&nullBuf);
  if (outP.found()) rbp.savePlacement(outP.getString(), true);
  std::cout.rdbuf(savedOut);

  const HGraphWDimensions& hg = rbp.getHGraph();
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::cout << "cells " << hg.getNumNodes() - hg.getNumTerminals() << " nets " << hg.getNumEdges()
            << "\n";
  std::cout << "hpwl_gp " << exactNum(rbp.evalHPWL(rbp.getPlacement(), hg, true)) << "\n";
  std::cout << "cells_outside_core " << cellsOutsideCore(rbp) << "\n";
  std::cout << "seconds " << timer.getUserTime() << "\n";
  std::cout << "peak_rss_mb " << static_cast<double>(ru.ru_maxrss) / 1024.0 << "\n";
  return 0;
}
