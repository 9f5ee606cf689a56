// The loader on a real cell library and design: database contents after
// loading and post-processing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Constraints/fxTypeConstr.h"
#include "DB/DB.h"
#include "DB/RBPlaceFromDB.h"
#include "HGraph/hgWDims.h"
#include "lefdef-loader/ParserLEFDEFq.h"
#include "testsupport/testFiles.h"

namespace {

const std::string kData = ZOV_SOURCE_DIR "/src/lefdef/test/data";

TEST(RealFiles, GcdOnTheOpen45nmLibrary) {
  zovtest::writeText("./gcd.aux", "LEFDEF : " + kData + "/lib45.lef " + kData + "/gcd.def\n");
  DB db("./gcd.aux");
  EXPECT_EQ(db.context._unitsPerMicron, 2000u);
  EXPECT_EQ(db.context._layers.size(), 22u);
  EXPECT_EQ(db.context._bbox.xMax - db.context._bbox.xMin, 296000);
  EXPECT_EQ(db.context._bbox.yMax - db.context._bbox.yMin, 296000);
  ASSERT_EQ(db.context._rows.size(), 85u);
  EXPECT_EQ(db.context._rows[0]->_numSites, 631);
  EXPECT_EQ(db.context._tracks.size(), 20u);
  EXPECT_EQ(db.designName, "gcd");
  EXPECT_EQ(db.design.getNumCells(), 603u);
  EXPECT_EQ(db.design.getNumPins(), 2220u);
  EXPECT_EQ(db.design._cellLib.size(), 188u);
  EXPECT_EQ(db.design.getNumNets(), 330u);
  const FixedGroupConstraint* fixed = db.spatial.constraints.getFGC();
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->getSubPlacement().size(), 309u);
  // IO pins are fake cells on the fake IO site.
  const dbCell* io = db.easyAccess.getCellByName("FakedInstantiatedCellForreq_msg\\[0\\]");
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->_master->_site->_name, "FakedSiteForExtPins");
}

TEST(RealFiles, GcdAsRowBasedPlacement) {
  zovtest::writeText("./gcd.aux", "LEFDEF : " + kData + "/lib45.lef " + kData + "/gcd.def\n");
  testing::internal::CaptureStdout();
  auto db = std::make_unique<DB>("./gcd.aux");
  RBPlaceFromDB rbp(*db, RBPlacement::Parameters());
  testing::internal::GetCapturedStdout();
  db.reset();  // nothing built refers to the database

  const HGraphWDimensions& hg = rbp.getHGraph();
  EXPECT_EQ(hg.getNumNodes(), 603u);
  EXPECT_EQ(hg.getNumTerminals(), 309u);
  EXPECT_EQ(hg.getNumEdges(), 330u);
  EXPECT_EQ(hg.getNumPins(), 1088u);
  const struct {
    const char* master;
    double w, h;
  } sizes[] = {{"AND2_X1", 1520, 2800}, {"FILLCELL_X1", 380, 2800}};
  const char* const names[] = {"_289_", "PHY_1"};
  for (unsigned k = 0; k < 2; ++k) {
    const unsigned i = hg.findNodeIndex(names[k]);
    ASSERT_NE(i, UINT_MAX) << names[k];
    EXPECT_EQ(hg.getNodeWidth(i), sizes[k].w) << sizes[k].master;
    EXPECT_EQ(hg.getNodeHeight(i), sizes[k].h) << sizes[k].master;
  }
  // _289_ (AND2_X1): its pin A1 sits at the LEF pin's centre.
  const unsigned and2 = hg.findNodeIndex("_289_");
  bool sawA1 = false;
  for (unsigned k = 0; k < hg.getNodeByIdx(and2).getDegree(); ++k) {
    const PinPoint& p = hg.edgesOnNodePinPoint(k, and2);
    if (p.x == 245.f && p.y == 1225.f) sawA1 = true;
  }
  EXPECT_TRUE(sawA1);

  ASSERT_EQ(rbp.getNumCoreRows(), 85u);
  unsigned movable = 0;
  for (unsigned i = 0; i < rbp.getNumNodes(); ++i)
    if (rbp.isCoreCell(i) && !rbp.isFixed(i)) ++movable;
  EXPECT_EQ(movable, 294u);
  for (unsigned r = 0; r < 85; ++r) {
    const RBPCoreRow& row = rbp.coreRows()[r];
    EXPECT_EQ(row.getY(), 28000 + 2800.0 * r);
    EXPECT_EQ(row.getSiteWidth(), 380);
    EXPECT_EQ(row.getHeight(), 2800);
    EXPECT_EQ(row.getNumSubRows(), 2u) << r;
    EXPECT_EQ(row.getNumSites(), 628u) << r;
  }
}

}  // namespace
