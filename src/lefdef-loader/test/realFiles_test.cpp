// The loader on a real cell library and design: database contents after
// loading and post-processing.
#include <gtest/gtest.h>

#include <string>

#include "Constraints/fxTypeConstr.h"
#include "DB/DB.h"
#include "lefdef-loader/ParserLEFDEFq.h"
#include "testsupport/testFiles.h"

namespace {

const std::string kData = ZOV_SOURCE_DIR "/src/lefdef/test/data";

TEST(RealFiles, GcdOnTheOpen45nmLibrary) {
  zovtest::writeText("./gcd.aux",
                     "LEFDEF : " + kData + "/lib45.lef " + kData + "/gcd.def\n");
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

}  // namespace
