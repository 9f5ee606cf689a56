// placer_setup: loads a Bookshelf design and builds the top-down placer up to
// the first layer (root bin, cell-to-bin map, point sets, macro marks).
//
//   placer_setup DESIGN.aux [placer options]
//
// Progress messages are suppressed; the output is exactly:
//   cells <movable cells of the root bin> nets <M> pins <P>
//   seconds <user CPU seconds of the set-up, loading excluded>
#include <iostream>
#include <streambuf>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovtimer.h"
#include "nullBuf.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: placer_setup DESIGN.aux [placer options]\n";
    return 2;
  }
  // The design name is not an option: the option sets see the rest.
  std::vector<const char*> args{argv[0]};
  for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
  const int n = static_cast<int>(args.size());

  NullBuf nullBuf;
  std::streambuf* saved = std::cout.rdbuf(&nullBuf);
  RBPlacement::Parameters rbParams(n, args.data());
  RBPlacement rbp(argv[1], rbParams);
  BrovaParameters params(n, args.data());
  Timer timer;
  BrovaPlacer placer(rbp, params, nullptr, BrovaPlacer::SetupOnly{});
  timer.stop();
  std::cout.rdbuf(saved);

  const HGraphWDimensions& hg = rbp.getHGraph();
  std::cout << "cells " << placer._layerBins[0][0]->_cellIds.size() << " nets " << hg.getNumEdges()
            << " pins " << hg.getNumPins() << "\n";
  std::cout << "seconds " << timer.getUserTime() << "\n";
  return 0;
}
