// The open 45 nm design placed and written back as DEF both ways (through
// the surrogate DEF after the database is gone, and from a kept database),
// completed against its input DEF and read again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DB/DB.h"
#include "DB/RBPlaceFromDB.h"
#include "HGraph/hgWDims.h"
#include "driver/defComplete.h"
#include "testsupport/testFiles.h"

namespace {

using zovtest::readLines;
using zovtest::writeText;

const std::string kData = ZOV_SOURCE_DIR "/src/lefdef/test/data";

std::unique_ptr<DB> load(const std::string& def) {
  writeText("./d.aux", "LEFDEF : " + kData + "/lib45.lef " + def + "\n");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  auto db = std::make_unique<DB>("./d.aux");
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  return db;
}

// Movable cells packed from the left of the sub-rows, a site apart, in
// their row's orientation.
PlacementWOrient testPlacement(const RBPlacement& rbp) {
  PlacementWOrient pl = rbp.getPlacement();
  const HGraphWDimensions& hg = rbp.getHGraph();
  unsigned row = 0, sub = 0;
  double x = rbp.coreRows()[0]._subRows[0]._xStart;
  for (unsigned i = 0; i < rbp.getNumNodes(); ++i) {
    if (!rbp.isCoreCell(i) || rbp.isFixed(i)) continue;
    const double w = hg.getNodeWidth(i);
    for (;;) {
      const RBPCoreRow& r = rbp.coreRows().at(row);
      if (x + w <= r._subRows[sub]._xEnd) break;
      if (++sub == r.getNumSubRows()) {
        sub = 0;
        ++row;
      }
      x = rbp.coreRows().at(row)._subRows[sub]._xStart;
    }
    const RBPCoreRow& r = rbp.coreRows()[row];
    pl[i] = Point(x, r._y);
    pl.setOrient(i, r._siteOrient);
    x += w + r._siteSpacing;
  }
  return pl;
}

// The lines outside the COMPONENTS section, its header line included.
std::vector<std::string> outside(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : lines) {
    if (!in) out.push_back(l);
    if (!in && l.rfind("COMPONENTS", 0) == 0) in = true;
    if (in && l.rfind("END COMPONENTS", 0) == 0) in = false;
  }
  return out;
}

void expectAsPlaced(const std::string& def, const RBPlacement& rbp) {
  auto db = load(def);
  const HGraphWDimensions& hg = rbp.getHGraph();
  unsigned checked = 0;
  for (const dbCell* c : db->design._cells) {
    if (c->_master->_type.isExtPin()) continue;
    const unsigned i = hg.findNodeIndex(c->_name);
    ASSERT_NE(i, UINT_MAX) << c->_name;
    EXPECT_EQ(db->spatial.locations[c->_index], rbp.getLocation(i)) << c->_name;
    EXPECT_EQ(db->spatial.orientations[c->_index], rbp.getOrient(i)) << c->_name;
    ++checked;
  }
  EXPECT_EQ(checked, 549u);
}

TEST(DefRoundTrip, GcdBothWays) {
  const std::string input = kData + "/gcd.def";
  auto db = load(input);
  testing::internal::CaptureStdout();
  RBPlaceFromDB rbp(*db, RBPlacement::Parameters());
  db->saveDEFsurrogate("tempdef");
  testing::internal::GetCapturedStdout();

  PlacementWOrient pl = testPlacement(rbp);
  // Two cells turned and mirrored: DEF's FW and FE are Orient's FE and FW.
  unsigned turned = 0;
  for (unsigned i = 0; i < rbp.getNumNodes() && turned < 2; ++i)
    if (rbp.isCoreCell(i) && !rbp.isFixed(i)) pl.setOrient(i, Orient(turned++ ? "FW" : "FE"));
  rbp.resetPlacementWOri(pl);  // rows take their cells in the row's orientation
  rbp.updatePlacementWOri(pl);

  // Kept database.
  db->setPlaceAndOrient(rbp.getPlacement());
  testing::internal::CaptureStdout();
  db->saveDEF("comp.def", false, true);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(db->defComponents.size(), 1u);
  const dbDEFSection section = db->defComponents[0];
  db.reset();
  defComplete(input, section, "comp.def", "kept.def");
  // Surrogate, the database gone.
  ASSERT_TRUE(rbp.fillInDEF("tempdef", "out.def.tmp"));
  defComplete(input, section, "out.def.tmp", "surrogate.def");

  const std::vector<std::string> original = outside(readLines(input));
  ASSERT_NE(std::find(original.begin(), original.end(), "COMPONENTS 294 ;"), original.end());
  for (const char* out : {"kept.def", "surrogate.def"}) {
    EXPECT_EQ(outside(readLines(out)), original) << out;
    expectAsPlaced(out, rbp);
  }
  const std::string text = zovtest::readText("surrogate.def");
  EXPECT_NE(text.find(") FW "), std::string::npos);
  EXPECT_NE(text.find(") FE "), std::string::npos);
}

}  // namespace
