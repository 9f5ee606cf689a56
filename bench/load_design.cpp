// load_design: loads a Bookshelf design into an RBPlacement and prints its
// counts, wirelength and load time.
//
//   load_design DESIGN.aux [PLACEMENT.pl]
//
// A second argument is read over the design's own placement. The reader's
// progress messages are suppressed; the output is exactly:
//   cells <non-terminal nodes> terminals <T> nets <M> pins <P>
//   rows <R> sites <S>
//   hpwl_center <x>
//   hpwl_pin <x>
//   cells_not_in_rows <k>
//   load_seconds <s>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <streambuf>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/numFormat.h"
#include "nullBuf.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: load_design DESIGN.aux [PLACEMENT.pl]\n";
    return 2;
  }
  const char* args[] = {argv[0]};
  RBPlacement::Parameters params(1, args);

  NullBuf nullBuf;
  std::streambuf* saved = std::cout.rdbuf(&nullBuf);
  const auto t0 = std::chrono::steady_clock::now();
  RBPlacement rbp(argv[1], params);
  if (argc == 3) {
    rbp.readPlFile(argv[2]);
    rbp.setCellsInRows();
    rbp.populateCC();
  }
  const auto t1 = std::chrono::steady_clock::now();
  std::cout.rdbuf(saved);

  const HGraphWDimensions& hg = rbp.getHGraph();
  const PlacementWOrient& pl = rbp.getPlacement();
  const unsigned T = hg.getNumTerminals();
  std::cout << "cells " << hg.getNumNodes() - T << " terminals " << T << " nets "
            << hg.getNumEdges() << " pins " << hg.getNumPins() << "\n";
  std::cout << "rows " << rbp.getNumCoreRows() << " sites " << rbp.getNumSites() << "\n";
  std::cout << "hpwl_center " << exactNum(rbp.evalTraditionalHPWL(pl, hg, false)) << "\n";
  std::cout << "hpwl_pin " << exactNum(rbp.evalTraditionalHPWL(pl, hg, true)) << "\n";
  std::cout << "cells_not_in_rows " << rbp.getNumCellsNotInRows() << "\n";
  std::cout << "load_seconds " << exactNum(std::chrono::duration<double>(t1 - t0).count()) << "\n";
  return 0;
}
