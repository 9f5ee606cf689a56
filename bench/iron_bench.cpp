// iron_bench: one call of row ironing with the row-ironing options of the
// command line, on a legal placement.
//
//   iron_bench DESIGN.aux PLACED.pl [-ironNoDP] [-ironWindow N] [-ironOverlap N]
//              [-ironPasses N] [-ironTwoDim] [-ironMixed] [-ironCluster] ...
//
// Progress messages are suppressed; the output is exactly:
//   hpwl_in x
//   hpwl_out x
//   seconds s           (wall time of the ironing call)
#include <chrono>
#include <iostream>
#include <memory>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/numFormat.h"
#include "detail-placement/rowIroning.h"
#include "nullBuf.h"
#include "placedDesign.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: iron_bench DESIGN.aux PLACED.pl [row-ironing options]\n";
    return 2;
  }
  NullBuf nullBuf;
  std::streambuf* saved = std::cout.rdbuf(&nullBuf);
  const std::unique_ptr<RBPlacement> placed = readPlacedDesign("iron_bench", argv[1], argv[2]);
  RBPlacement& rbp = *placed;
  const HGraphWDimensions& hg = rbp.getHGraph();
  const RowIroningParameters ri(argc, const_cast<const char**>(argv));
  const double in = rbp.evalHPWL(rbp.getPlacement(), hg, true);
  const auto t0 = std::chrono::steady_clock::now();
  ironRows(rbp, ri);
  const auto t1 = std::chrono::steady_clock::now();
  const double out = rbp.evalHPWL(rbp.getPlacement(), hg, true);
  std::cout.rdbuf(saved);
  std::cout << "hpwl_in " << exactNum(in) << "\n"
            << "hpwl_out " << exactNum(out) << "\n"
            << "seconds " << std::chrono::duration<double>(t1 - t0).count() << "\n";
  return 0;
}
