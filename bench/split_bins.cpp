// split_bins: loads a Bookshelf design, sets up the top-down placer and
// refines its bins layer by layer until no bin is split (or -stopAtBins bins
// exist).
//
//   split_bins DESIGN.aux [-seed S] [placer options]
//
// Without -seed the run's seed is chosen as a run chooses it.
// Messages on standard output are suppressed (standard error keeps the
// progress characters and any report); the output is exactly:
//   cells <movable cells> bins <finished bins> seconds <user CPU seconds after loading>
#include <iostream>
#include <streambuf>
#include <vector>

#include "RBPlace/rbplace.h"
#include "ZovCommon/paramproc.h"
#include "ZovCommon/seed.h"
#include "ZovCommon/zovtimer.h"
#include "nullBuf.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: split_bins DESIGN.aux [-seed S] [placer options]\n";
    return 2;
  }
  std::vector<const char*> args{argv[0]};
  for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
  const int n = static_cast<int>(args.size());
  Param seedP("seed", Param::UNSIGNED, n, args.data());
  SeedHandler::turnOffLogging();
  if (seedP.found()) SeedHandler::overrideExternalSeed(seedP.getUnsigned());

  NullBuf nullBuf;
  std::streambuf* savedOut = std::cout.rdbuf(&nullBuf);
  RBPlacement::Parameters rbParams(n, args.data());
  RBPlacement rbp(argv[1], rbParams);
  BrovaParameters params(n, args.data());
  Timer timer;
  BrovaPlacer placer(rbp, params, nullptr, BrovaPlacer::SetupOnly{});
  const std::size_t cells =
      placer._layerBins[0].empty() ? 0 : placer._layerBins[0][0]->_cellIds.size();
  const unsigned stopAt = placer.getStopAtBins();
  std::vector<BrovaBin*> cur = placer._layerBins[0];
  placer._layerBins[0].clear();
  for (unsigned layer = 0; !cur.empty(); ++layer) {
    if (cur.size() + placer._placedBins.size() >= stopAt) break;
    placer._layer = layer;
    std::vector<BrovaBin*> next;
    for (BrovaBin* b : cur) {
      b->_toBeRefined = true;
      if (placer.refineBin(*b, next, BrovaPlacer::HAndV, 0, false)) delete b;
    }
    cur.swap(next);
  }
  // Bins left unsplit stay with the placer.
  placer._layerBins[0] = cur;
  timer.stop();
  std::cout.rdbuf(savedOut);
  std::cout << "cells " << cells << " bins " << placer._placedBins.size() << " seconds "
            << timer.getUserTime() << "\n";
  return 0;
}
