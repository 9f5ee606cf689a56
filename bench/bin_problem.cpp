// bin_problem: builds the partitioning problem of the root bin of a design,
// cut horizontally at its middle row, as the large-bin splitter does, with
// the placer's default options.
//
//   bin_problem DESIGN.aux
//
// Progress messages of loading and set-up are suppressed; the output is
// exactly one line, with the counts of the problem's hypergraph and the CPU
// seconds (user and system) its construction took, which a busy machine
// disturbs less than wall time:
//   cells <N> nodes <n> nets <m> pins <p> seconds <s>
#include <iostream>
#include <streambuf>

#include "HGraph/hgFixed.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/zovtimer.h"
#include "nullBuf.h"
#include "topdown/baseBinSplitter.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaParams.h"
#include "topdown/brovaPlacer.h"
#include "topdown/partProbForBrova.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: bin_problem DESIGN.aux\n";
    return 2;
  }
  const char* args[] = {argv[0]};
  NullBuf nullBuf;
  std::streambuf* saved = std::cout.rdbuf(&nullBuf);
  RBPlacement::Parameters rbParams(1, args);
  RBPlacement rbp(argv[1], rbParams);
  const BrovaParameters params(1, args);
  BrovaPlacer placer(rbp, params, nullptr, BrovaPlacer::SetupOnly{});
  BrovaBin& root = *placer._layerBins[0][0];
  const unsigned numRows = static_cast<unsigned>(root._coreRows.size());
  if (numRows < 2) {
    std::cout.rdbuf(saved);
    std::cerr << "bin_problem: the design needs at least two rows, it has " << numRows << "\n";
    return 1;
  }
  const unsigned splitRow = numRows / 2;
  double part0 = 0.0;
  for (unsigned r = splitRow; r < numRows; ++r) part0 += root.getContainedAreaInCoreRow(r);
  const double splitY = root._coreRows[splitRow]->getY();
  BaseBinSplitter splitter(root, placer, params.splitterParams);

  Timer timer;
  const PartitioningProblemForBrova problem(root, placer, splitter, true, Large, false, splitY,
                                            false, splitRow, part0, params.verb,
                                            params.honorGrpConstr);
  timer.stop();
  std::cout.rdbuf(saved);

  const HGraphFixed& hg = problem.getHGraph();
  std::cout << "cells " << root._cellIds.size() << " nodes " << hg.getNumNodes() << " nets "
            << hg.getNumEdges() << " pins " << hg.getNumPins() << " seconds "
            << exactNum(timer.getCombTime()) << "\n";
  return 0;
}
