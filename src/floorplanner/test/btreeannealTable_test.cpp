#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "floorplanner/Annealer.h"
#include "floorplanner/btreeanneal.h"
#include "fpTestUtil.h"

using namespace dovrelfp;

namespace {

const std::string kTables = std::string(ZOV_TEST_DATA) + "/blockTables/";

void checkPacking(const BTree& t, const MixedBlockInfoType& info) {
  const int n = t.getBlockCount();
  const auto &x = t.getXloc(), &y = t.getYloc(), &w = t.getWidth(), &h = t.getHeight();
  for (int i = 0; i < n; ++i) {
    const int o = t.getTree()[i].orient;
    ASSERT_GE(o, 0);
    ASSERT_LT(o, 8);
    ASSERT_EQ(w[i], info.currDimensions.blocks[i].width[o]) << i;
    ASSERT_EQ(h[i], info.currDimensions.blocks[i].height[o]) << i;
    ASSERT_GE(x[i], 0.f);
    ASSERT_GE(y[i], 0.f);
    for (int j = i + 1; j < n; ++j)
      ASSERT_FALSE(x[i] < x[j] + w[j] && x[j] < x[i] + w[i] && y[i] < y[j] + h[j] &&
                   y[j] < y[i] + h[i])
          << i << " " << j;
  }
}

Command_Line quiet() {
  Command_Line p;
  p.verb = Verbosity("0_0_0");
  return p;
}

}  // namespace

// The table alone: default options, no outline; the annealer packs the
// blocks of a block file without overlap, every soft block within its
// range, into no more area than its start.
TEST(FpBTreeAnnealerTable, AnnealsABlockFile) {
  MixedBlockInfoType info(kTables + "mixed.blocks", "blocks");
  testing::internal::CaptureStdout();
  BTreeAreaWireAnnealer a(info);
  EXPECT_FALSE(a.isFixedOutline());
  EXPECT_EQ(a.getOutlineWidth(), FLT_MAX);
  EXPECT_EQ(a.getOutlineHeight(), FLT_MAX);
  ASSERT_EQ(a.blockCount(), 5);
  const float startArea = a.currSolution().totalArea();
  const bool met = a.go();
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(met);
  EXPECT_TRUE(a.goResult());
  checkPacking(a.currSolution(), info);
  EXPECT_LE(a.currSolution().totalArea(), startArea);
  EXPECT_GT(a.numMoves(), 0);
  for (int i = 0; i < 5; ++i) {
    const MixedBlockInfoType::BlockARInfo& ar = info.blockARinfo[i];
    const float w = info.currDimensions.blocks[i].width[0];
    const float h = info.currDimensions.blocks[i].height[0];
    EXPECT_NEAR(w * h, ar.area, 1e-4f * ar.area) << i;
    EXPECT_GE(w / h, ar.minAR[0] * (1 - 1e-5f)) << i;
    EXPECT_LE(w / h, ar.maxAR[0] * (1 + 1e-5f)) << i;
  }
}

// A second run goes on from the packing of the first.
TEST(FpBTreeAnnealerTable, AnnealsAgain) {
  MixedBlockInfoType info(kTables + "twelve.blocks", "blocks");
  testing::internal::CaptureStdout();
  BTreeAreaWireAnnealer a(info);
  ASSERT_EQ(a.blockCount(), 12);
  float blocks = 0;
  for (int i = 0; i < a.blockCount(); ++i) blocks += info.blockARinfo[i].area;
  for (int run = 0; run < 2; ++run) {
    EXPECT_TRUE(a.go());
    checkPacking(a.currSolution(), info);
    EXPECT_GE(a.currSolution().totalArea(), blocks * (1 - 1e-5f));
  }
  testing::internal::GetCapturedStdout();
}

// A table given sizes alone holds hard blocks of those sizes.
TEST(FpBTreeAnnealerTable, AnnealsATableOfSizesAlone) {
  MixedBlockInfoType info(6);
  for (int i = 0; i < 6; ++i) info.set_dimensions(i, 1.f + i, 6.f - i);
  info.setWalls();
  testing::internal::CaptureStdout();
  BTreeAreaWireAnnealer a(info);
  EXPECT_TRUE(a.go());
  testing::internal::GetCapturedStdout();
  checkPacking(a.currSolution(), info);
  EXPECT_GE(a.currSolution().totalArea(), 56.f);
  EXPECT_LT(a.currSolution().totalArea(), 2 * 56.f);
}

// go reports whether the goal was met: the sequence-pair annealer always,
// the B*-tree annealer with one block when it fits the outline.
TEST(FpBTreeAnnealerTable, GoReportsTheGoal) {
  for (float maxWS : {0.f, 300.f}) {
    DB db;
    fptest::addBlock(db, "a", 4, 1);
    fptest::finish(db);
    Command_Line p = quiet();
    p.reqdAR = 1.f;
    p.maxWS = maxWS;  // a 2 x 2 outline holds no orientation of 4 x 1; 4 x 4 does
    BTreeAreaWireAnnealer a(&p, &db);
    testing::internal::CaptureStdout();
    const bool met = a.go();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(met, maxWS > 0.f);
    EXPECT_EQ(met, a.goResult());
  }
  DB db;
  fptest::addBlock(db, "a", 2, 1);
  fptest::addBlock(db, "b", 1, 3);
  fptest::finish(db);
  Command_Line p = quiet();
  p.startTime = 10.f;
  Annealer sp(&p, &db);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(sp.go());
  testing::internal::GetCapturedStdout();
}
