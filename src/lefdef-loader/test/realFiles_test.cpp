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

// ZOV_SOURCE_DIR must be a string literal defined by the build, because it is joined here by
// literal concatenation.
const std::string kData = ZOV_SOURCE_DIR "/src/lefdef/test/data";

// Loads the design through an aux file that names the LEF before the DEF, then checks counts taken
// from both inputs. At 2000 units per micron the box side of 296000 is 148 microns.
TEST(RealFiles, GcdOnTheOpen45nmLibrary) {
  zovtest::writeText("./gcd.aux", "LEFDEF : " + kData + "/lib45.lef " + kData + "/gcd.def\n");
  DB db("./gcd.aux");
  EXPECT_EQ(db.context._unitsPerMicron, 2000u);
  EXPECT_EQ(db.context._layers.size(), 22u);
  EXPECT_EQ(db.context._bbox.xMax - db.context._bbox.xMin, 296000);
  EXPECT_EQ(db.context._bbox.yMax - db.context._bbox.yMin, 296000);
  // An assertion, not an expectation, because the next line indexes the first row.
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
  // These 309 fixed cells come back in the next test as the terminals of the hypergraph.
  EXPECT_EQ(fixed->getSubPlacement().size(), 309u);
  // IO pins are fake cells on the fake IO site.
  const dbCell* io = db.easyAccess.getCellByName("FakedInstantiatedCellForreq_msg\\[0\\]");
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->_master->_site->_name, "FakedSiteForExtPins");
}

// Builds the placement from the same files and checks it after the database is gone, so the
// numbers below can come only from what the constructor copied.
TEST(RealFiles, GcdAsRowBasedPlacement) {
  zovtest::writeText("./gcd.aux", "LEFDEF : " + kData + "/lib45.lef " + kData + "/gcd.def\n");
  testing::internal::CaptureStdout();
  auto db = std::make_unique<DB>("./gcd.aux");
  RBPlaceFromDB rbp(*db, RBPlacement::Parameters());
  testing::internal::GetCapturedStdout();
  db.reset();  // nothing built refers to the database

  // MANUFACTURINGGRID 0.0050 at 2000 units per micron, and the library's
  // symmetries are the nodes'.
  EXPECT_EQ(rbp.getManufacturingGrid(), 10.0);
  EXPECT_TRUE(rbp.symmetriesStated());

  const HGraphWDimensions& hg = rbp.getHGraph();
  EXPECT_EQ(hg.getNumNodes(), 603u);
  EXPECT_EQ(hg.getNumTerminals(), 309u);
  EXPECT_EQ(hg.getNumEdges(), 330u);
  // The database counts 2220 pins for this design and the hypergraph 1088, so the two totals are
  // not interchangeable.
  EXPECT_EQ(hg.getNumPins(), 1088u);
  const struct {
    const char* master;
    double w, h;
  } sizes[] = {{"AND2_X1", 1520, 2800}, {"FILLCELL_X1", 380, 2800}};
  const char* const names[] = {"_289_", "PHY_1"};
  for (unsigned k = 0; k < 2; ++k) {
    const unsigned i = hg.findNodeIndex(names[k]);
    // UINT_MAX is the answer for an unknown name, and it must stop the test before it is used as
    // an index.
    ASSERT_NE(i, UINT_MAX) << names[k];
    EXPECT_EQ(hg.getNodeWidth(i), sizes[k].w) << sizes[k].master;
    EXPECT_EQ(hg.getNodeHeight(i), sizes[k].h) << sizes[k].master;
  }
  // _289_ (AND2_X1): its pin A1 sits at the LEF pin's centre.
  const unsigned and2 = hg.findNodeIndex("_289_");
  // The search goes over every edge of the node, so the test does not depend on the order of its
  // pins. Both offsets are whole numbers that a float holds exactly, hence the plain comparison.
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
  // 603 nodes less 309 terminals leaves 294 cells to move.
  EXPECT_EQ(movable, 294u);
  for (unsigned r = 0; r < 85; ++r) {
    const RBPCoreRow& row = rbp.coreRows()[r];
    // Rows touch without gaps: row 84, the last, starts at 28000 + 84 * 2800 = 263200.
    EXPECT_EQ(row.getY(), 28000 + 2800.0 * r);
    EXPECT_EQ(row.getSiteWidth(), 380);
    EXPECT_EQ(row.getHeight(), 2800);
    EXPECT_EQ(row.getNumSubRows(), 2u) << r;
    // The first database row has 631 sites; here the two subrows leave 628.
    EXPECT_EQ(row.getNumSites(), 628u) << r;
  }
}

// gcd with its DEF in units of 1000 per micron against the library's 2000:
// the design doubles in database units and is written back in its own.
TEST(RealFiles, GcdInDEFUnitsOfHalfTheLibrarys) {
  std::string def = zovtest::readText(kData + "/gcd.def");
  // Both texts are 12 characters long. If the DEF did not contain the first one, find would give
  // npos and replace would throw.
  def.replace(def.find("MICRONS 2000"), 12, "MICRONS 1000");
  zovtest::writeText("./gcd1000.def", def);
  zovtest::writeText("./gcd1000.aux", "LEFDEF : " + kData + "/lib45.lef gcd1000.def\n");
  testing::internal::CaptureStdout();
  DB db("./gcd1000.aux");
  RBPlaceFromDB rbp(db, RBPlacement::Parameters());
  db.saveDEFsurrogate("./gcd1000.tempdef");
  testing::internal::GetCapturedStdout();
  // Lengths from the DEF are multiplied by 2000 / 1000, so 296000 becomes 592000.
  EXPECT_EQ(db.context._bbox.xMax, 592000);
  EXPECT_EQ(db.context._rows[0]->_y, 56000);
  EXPECT_EQ(db.context._rows[0]->_spacing, 760);
  EXPECT_EQ(db.context._tracks[0]->_start, 900);
  const dbCell* phy = db.easyAccess.getCellByName("PHY_1");
  EXPECT_EQ(db.spatial.locations[phy->_index], Point(296160, 56000));
  const dbCell* clk = db.easyAccess.getCellByName("FakedInstantiatedCellForclk");
  EXPECT_EQ(db.spatial.locations[clk->_index], Point(368860, 592000));
  EXPECT_EQ(clk->_master->_pins[0]->_bbox, BBox(-280, 0, 280, 560));
  ASSERT_EQ(rbp.getNumCoreRows(), 85u);
  EXPECT_EQ(rbp.coreRows()[0].getY(), 56000);

  const std::string surrogate = zovtest::readText("./gcd1000.tempdef");
  EXPECT_NE(surrogate.find("UNITS DISTANCE MICRONS 1000 ;"), std::string::npos);
  // The saved x is 296160 / 2 = 148080. The padding between the words is part of the expected
  // text.
  EXPECT_NE(surrogate.find("PHY_1 FILLCELL_X1  +    FIXED (      148080        28000 ) FS"),
            std::string::npos);
}

}  // namespace
