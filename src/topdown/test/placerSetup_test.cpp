#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

namespace {

const std::string kD50 = std::string(ZOV_TEST_DATA) + "/d50/d50.aux";

std::unique_ptr<RBPlacement> loadD50() {
  RBPlacement::Parameters p;
  p.verb = Verbosity("0_0_0");
  return std::make_unique<RBPlacement>(kD50.c_str(), p);
}

BrovaParameters quietParams() {
  const char* argv[] = {"prog", "-verb", "0_0_0", "-noPredeterminedCutlines"};
  return BrovaParameters(4, argv);
}

TEST(PlacerSetup, RootBinHoldsEveryMovableCellAtItsCentre) {
  auto rbp = loadD50();
  BrovaPlacer placer(*rbp, quietParams(), nullptr, BrovaPlacer::SetupOnly{});
  ASSERT_EQ(placer._layerBins[0].size(), 1u);
  const BrovaBin& root = *placer._layerBins[0][0];
  EXPECT_EQ(root._name, "BIN");
  EXPECT_EQ(root._cellIds.size(), 49u);  // a7 is fixed in the core
  const Point c = root.getCenter();
  for (unsigned cell : root._cellIds) {
    EXPECT_EQ(placer._cell2Bin[cell], &root);
    EXPECT_EQ(placer._placement[cell].x, c.x);
    EXPECT_EQ(placer._placement[cell].y, c.y);
    EXPECT_EQ(placer._placement.getOrient(cell), Orient());
  }
}

}  // namespace
