// A loaded design with a set-up-only placer, for tests of bins and bin
// problems.
#ifndef TOPDOWN_TEST_BINTESTUTIL_H
#define TOPDOWN_TEST_BINTESTUTIL_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RBPlace/rbplace.h"
#include "tdTestUtil.h"
#include "testsupport/testFiles.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

namespace bintest {

struct World {
  zovtest::ScratchDir dir;
  std::unique_ptr<RBPlacement> rbp;
  std::unique_ptr<BrovaPlacer> placer;

  // Obstacles cut the rows before the placer is set up.
  // `prepare` edits the design (regions, weights) before the placer exists.
  explicit World(const tdtest::Design& d, std::vector<std::string> opts = {},
                 const std::vector<BBox>& obstacles = {},
                 const std::function<void(RBPlacement&)>& prepare = {}) {
    rbp = tdtest::load(d.write(dir));
    for (const BBox& b : obstacles) rbp->addObstacle(b);
    if (prepare) prepare(*rbp);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    placer =
        std::make_unique<BrovaPlacer>(*rbp, tdtest::quiet(opts), nullptr, BrovaPlacer::SetupOnly{});
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
  }
  BrovaBin& root() { return *placer->_layerBins[0][0]; }
  unsigned id(const std::string& name) const { return tdtest::nodeIndex(*rbp, name); }
  HGraphWDimensions& hg() { return rbp->getHGraph(); }
  BrovaBin::RowPtrs rows() const {
    BrovaBin::RowPtrs r;
    for (const RBPCoreRow& row : rbp->coreRows()) r.push_back(&row);
    return r;
  }
  // A bin over the rows that the box covers.
  std::unique_ptr<BrovaBin> bin(const std::vector<unsigned>& cells, const BBox& box,
                                const std::string& name = "B") {
    const BrovaBin::BinList none;
    return std::make_unique<BrovaBin>(cells, hg(), rows(), box, none, none, none, none,
                                      placer.get(), name);
  }
  // Puts the bin's cells into it (map and centre), as the placer does.
  void own(BrovaBin& b) { placer->updateInfoAboutBin(&b); }
  // own() and the movable point sets of the bin's nets, as after a split.
  void ownAll(BrovaBin& b) {
    own(b);
    placer->updatePointSetsForPartitionedOrFPedBin(b);
  }
};

// Movable cells c0 .. c(n-1) of the given size.
inline std::vector<tdtest::Node> cells(unsigned n, double w = 1, double h = 10) {
  std::vector<tdtest::Node> v;
  for (unsigned i = 0; i < n; ++i) v.push_back({"c" + std::to_string(i), w, h});
  return v;
}

}  // namespace bintest

#endif
