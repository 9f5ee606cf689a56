// The loader on small hand-written LEF/DEF files: what each statement puts
// into the database, and the inputs that stop the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Constraints/fxTypeConstr.h"
#include "Constraints/regionConstr.h"
#include "DB/DB.h"
#include "lefdef-loader/ParserLEFDEFq.h"
#include "testsupport/testFiles.h"

namespace {

// Both texts are read once, before main, and kept const. A test that needs another design edits a
// copy in memory and writes that out, so the data files stay as they are and no test sees the
// edits of another. ZOV_TEST_DATA has to be a string literal, since it is joined with the file
// name at compile time.
const std::string kLef = zovtest::readText(ZOV_TEST_DATA "/tiny.lef");
const std::string kDef = zovtest::readText(ZOV_TEST_DATA "/tiny.def");

using zovtest::edit;

// Writes the design under three fixed names in the working directory and returns the path a DB is
// built from. The .aux file names the LEF and DEF without a directory. Each call overwrites the
// previous design, so a DB must be constructed before the next call, and two processes running
// these tests at once need different working directories.
std::string writeDesign(const std::string& lef, const std::string& def) {
  zovtest::writeText("./t.lef", lef);
  zovtest::writeText("./t.def", def);
  zovtest::writeText("./t.aux", "LEFDEF : t.lef t.def\n");
  return "./t.aux";
}

// The lookup result is dereferenced without a check, here and in net() below, so the name has to
// exist in the design. A test that asks whether something is absent uses master(), specialNet() or
// regularNet(), which return a null pointer instead.
const dbCell& cell(const DB& db, const char* name) { return *db.easyAccess.getCellByName(name); }
const dbNet& net(const DB& db, const char* name) { return *db.easyAccess.getNetByName(name); }
// Scans the cell library for an exact name. The result is nullptr when there is no such master,
// which is why tests put an ASSERT_NE before they dereference it.
const dbMasterCell* master(const DB& db, const std::string& name) {
  for (const dbMasterCell* m : db.design._cellLib)
    if (m->_name == name) return m;
  return nullptr;
}
// Arguments run lower-left corner first, then upper-right, in database units. EXPECT rather than
// ASSERT lets one call report each side that is wrong, not just the first.
void expectBox(const BBox& b, double xl, double yl, double xh, double yh) {
  EXPECT_DOUBLE_EQ(b.xMin, xl);
  EXPECT_DOUBLE_EQ(b.yMin, yl);
  EXPECT_DOUBLE_EQ(b.xMax, xh);
  EXPECT_DOUBLE_EQ(b.yMax, yh);
}
// Positions and orientations are not kept in the cell: they sit in arrays of db.spatial, indexed
// by the cell's _index.
Orient orientOf(const DB& db, const char* name) {
  return db.spatial.orientations[cell(db, name)._index];
}

class Tiny : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { db = new DB(writeDesign(kLef, kDef).c_str()); }
  static void TearDownTestSuite() { delete db; }
  static DB* db;
};
DB* Tiny::db = nullptr;

TEST_F(Tiny, Technology) {
  const dbContext& c = db->context;
  // The LEF value is rounded to a whole number, as truncation would give 1999. The lengths below
  // follow from it: a site 0.19 micron wide becomes 0.19 * 2000 = 380.
  EXPECT_EQ(c._unitsPerMicron, 2000u);  // MICRONS 1999.999995
  ASSERT_EQ(c._layers.size(), 4u);
  const dbLayer& m1 = *c._layers[1];
  EXPECT_EQ(m1._name, "metal1");
  EXPECT_EQ(m1._index, 1);
  EXPECT_EQ(m1._type, dbLayer::ROUTING);
  EXPECT_EQ(m1._direction, dbLayer::HORIZONTAL);
  EXPECT_EQ(m1._pitch, 280);
  EXPECT_EQ(m1._width, 140);
  EXPECT_EQ(m1._spacing, 200);  // the last SPACING
  EXPECT_EQ(m1._height, -1);
  EXPECT_DOUBLE_EQ(m1._unitRes, 0.38);
  EXPECT_EQ(c._layers[0]->_type, dbLayer::MASTERSLICE);
  EXPECT_EQ(c._layers[0]->_direction, dbLayer::NODIR);
  EXPECT_EQ(c._layers[2]->_type, dbLayer::CUT);
  EXPECT_EQ(c._layers[3]->_direction, dbLayer::VERTICAL);
  // The site of the LEF comes first, followed by two the loader adds itself: one for the cells
  // that stand in for IO pins, one for those that stand in for blockages. Code that walks _sites
  // therefore meets entries that no LEF statement declared.
  ASSERT_EQ(c._sites.size(), 3u);
  EXPECT_EQ(c._sites[0]->_name, "core");
  EXPECT_EQ(c._sites[0]->_class, dbSite::CORE);
  EXPECT_DOUBLE_EQ(c._sites[0]->_width, 380);
  EXPECT_DOUBLE_EQ(c._sites[0]->_height, 2800);
  EXPECT_EQ(c._sites[1]->_name, "FakedSiteForExtPins");
  EXPECT_EQ(c._sites[1]->_class, dbSite::PAD);
  EXPECT_EQ(c._sites[2]->_name, "FakedSiteForBlockages");
  EXPECT_EQ(c._sites[2]->_class, dbSite::CORE);
}

TEST_F(Tiny, MacrosAndPins) {
  const dbMasterCell* inv = master(*db, "INV");
  ASSERT_NE(inv, nullptr);
  EXPECT_EQ(inv->_type.getClass(), dbMasterCellType::CORE);
  EXPECT_DOUBLE_EQ(inv->_width, 760);
  EXPECT_EQ(inv->_site, db->context._sites[0]);
  ASSERT_EQ(inv->_obstacles.size(), 1u);
  expectBox(inv->_obstacles[0]->_rect, 0, 0, 200, 200);
  const dbMasterPin* zn = nullptr;
  for (const dbMasterPin* p : inv->_pins)
    if (p->_name == "ZN") zn = p;
  ASSERT_NE(zn, nullptr);
  EXPECT_EQ(zn->_ports.size(), 4u);  // a RECT and the three rectangles of a via
  // The box is the union of the pin's rectangles. The via is placed at ( 0.25 0.6 ) micron, which
  // is (500, 1200) at 2000 units per micron, and that is the centre of this box: (360 + 640) / 2
  // and (400 + 2000) / 2.
  expectBox(zn->_bbox, 360, 400, 640, 2000);
  EXPECT_EQ(zn->_type.getDir(), dbMasterPinType::OUTPUT);

  // ORIGIN shifts the port rectangles, not the pin's own box.
  const dbMasterCell* inv2 = master(*db, "INV2");
  ASSERT_NE(inv2, nullptr);
  for (const dbMasterPin* p : inv2->_pins) {
    if (p->_name == "A") {
      ASSERT_EQ(p->_ports.size(), 1u);
      // The port is the pin's box moved by (1, 2): 0 0 3 3 becomes 1 2 4 5. The centre is taken
      // from the box that was not moved, so it is (0 + 3) / 2 = 1.5 and not 2.5.
      expectBox(p->_ports[0]->_rect, 1, 2, 4, 5);
      expectBox(p->_bbox, 0, 0, 3, 3);
      EXPECT_DOUBLE_EQ(p->_center.x, 1.5);
    } else {
      // A pin of PATHs alone: no geometry, and (0, 0) joins the box.
      EXPECT_TRUE(p->_ports.empty());
      expectBox(p->_bbox, 0, 0, 200, 400);
    }
  }
  const dbMasterCell* pad = master(*db, "PADIN");
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->_type.getClass(), dbMasterCellType::PAD);
  EXPECT_EQ(pad->_type.getSubClass(), unsigned(dbMasterCellType::INPUT));
}

TEST_F(Tiny, HeaderRowsAndTracks) {
  EXPECT_EQ(db->designName, "tiny");
  EXPECT_EQ(db->technoName, "tech1");
  expectBox(db->context._bbox, 0, 0, 4000, 3000);
  const auto& rows = db->context._rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->_name, "r0");
  // Direction 0 is a horizontal row and 1 a vertical one. Spacing is the step along that
  // direction, so the vertical r2 holds its y step of 3000, and r1 with its single site has a
  // spacing of 0.
  EXPECT_EQ(rows[0]->_direction, 0);
  EXPECT_EQ(rows[0]->_numSites, 10);
  EXPECT_EQ(rows[0]->_spacing, 380);
  EXPECT_EQ(rows[1]->_numSites, 1);
  EXPECT_EQ(rows[1]->_spacing, 0);
  EXPECT_EQ(rows[1]->_orientation, Orient("FS"));
  EXPECT_EQ(rows[2]->_direction, 1);
  EXPECT_EQ(rows[2]->_numSites, 20);
  EXPECT_EQ(rows[2]->_spacing, 3000);
  // The database and DEF use FE and FW the other way round: FW in the file is FE here, and FE in
  // the file is FW, as Components checks for u2 and u3. Code that reads or writes DEF has to swap
  // them.
  EXPECT_EQ(rows[2]->_orientation, Orient("FE"));  // DEF FW
  const auto& tracks = db->context._tracks;
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[1]->_layer->_name, "metal2");
  // A TRACKS Y statement gives horizontal tracks: _isX is false and _start is a y coordinate.
  EXPECT_FALSE(tracks[1]->_isX);
  EXPECT_DOUBLE_EQ(tracks[1]->_start, 70);
  EXPECT_EQ(tracks[1]->_count, 20u);
  EXPECT_DOUBLE_EQ(tracks[1]->_step, 140);
}

// A row with a negative step runs leftwards from its origin: it is kept
// from its leftmost site with the positive step, in either form of a row.
// A count or step beyond the coordinate range is refused.
TEST(Loader, RowsWithANegativeStepRunLeftwards) {
  // The inserted text ends in TRACKS again, so the statement it is anchored on survives. Ten sites
  // with step -380 from x = 3420 reach 3420 - 9 * 380 = 0, which is the origin both rows must end
  // up with. The second row uses the SITE form, which carries no name.
  const std::string def = edit(kDef, "TRACKS",
                               "ROW rl core 3420 8400 N DO 10 BY 1 STEP -380 0 ;\n"
                               "SITE core 3420 11200 FS DO 10 BY 1 STEP -380 0 ;\nTRACKS");
  {
    DB db(writeDesign(kLef, def).c_str());
    const auto& rows = db.context._rows;
    ASSERT_EQ(rows.size(), 5u);
    // The three rows of the plain design hold places 0 to 2, so the two added ones are 3 and 4, in
    // file order.
    for (std::size_t r = 3; r < 5; ++r) {
      EXPECT_DOUBLE_EQ(rows[r]->_x, 0) << rows[r]->_name;
      EXPECT_EQ(rows[r]->_spacing, 380) << rows[r]->_name;
      EXPECT_EQ(rows[r]->_numSites, 10) << rows[r]->_name;
      EXPECT_EQ(rows[r]->_direction, 0) << rows[r]->_name;
    }
    EXPECT_DOUBLE_EQ(rows[3]->_y, 8400);
    EXPECT_EQ(rows[4]->_orientation, Orient("FS"));
  }
  // 3000000000 is beyond 2147483647, the largest 32-bit signed value. The cases put it in the
  // count, in a negative x step and in the y step of a vertical row, so each of these has to be
  // checked before it is narrowed.
  const struct {
    const char* row;
    const char* message;
  } cases[] = {
      {"ROW rbig core 0 8400 N DO 3000000000 BY 1 STEP 380 0 ;", "Illegal num sites for ROW rbig"},
      {"ROW rfar core 0 8400 N DO 2 BY 1 STEP -3000000000 0 ;", "Illegal step for ROW rfar"},
      {"ROW rtall core 0 8400 N DO 1 BY 2 STEP 0 3000000000 ;", "Illegal step for ROW rtall"},
  };
  for (const auto& c : cases) {
    const std::string aux =
        writeDesign(kLef, edit(kDef, "TRACKS", std::string(c.row) + "\nTRACKS"));
    // EXPECT_EXIT runs the load in a child process, so the exit of the loader does not end the
    // test program. The design is written beforehand by the parent. The message is a regular
    // expression searched for anywhere in the child's standard error, so a part of the text is
    // enough.
    EXPECT_EXIT(DB db(aux.c_str()), ::testing::ExitedWithCode(1), c.message);
  }
}

// A row repeats its site along one direction and once along the other:
// a count of zero or less holds no site and is refused with its line, in
// either form of a row.
TEST(Loader, RowsRepeatedZeroOrFewerTimesOrByPartsAreRefused) {
  const struct {
    const char* row;
    const char* message;
  } cases[] = {
      {"ROW rz core 0 8400 N DO 10 BY 0 STEP 380 0 ;",
       "t.def:11: Illegal num sites for ROW rz: DO 10 BY 0; a row repeats its site DO n BY 1 or "
       "DO 1 BY n times, n from 1 to 2147483647"},
      {"ROW rn core 0 8400 N DO 10 BY -1 STEP 380 0 ;",
       "t.def:11: Illegal num sites for ROW rn: DO 10 BY -1;"},
      {"ROW rv core 0 8400 N DO 0 BY 4 STEP 0 2800 ;",
       "t.def:11: Illegal num sites for ROW rv: DO 0 BY 4;"},
      {"ROW rw core 0 8400 N DO -3 BY 4 STEP 0 2800 ;", "t.def:11: Illegal num sites for ROW rw"},
      {"ROW rd core 0 8400 N DO -1 BY 1 STEP 380 0 ;", "t.def:11: Illegal num sites for ROW rd"},
      {"SITE core 0 8400 N DO 10 BY 0 STEP 380 0 ;",
       "t.def:11: Illegal num sites for SITE Anonymous Row 3: DO 10 BY 0;"},
      // Counts and steps are whole numbers: none is rounded to one.
      {"ROW rh core 0 8400 N DO 10 BY 0.5 STEP 380 0 ;",
       "t.def:11: ROW rh: DO 10 BY 0.5 STEP 380 0; the repeat counts and steps of a row are "
       "whole numbers"},
      {"ROW rs core 0 8400 N DO 10 BY 1 STEP 0.38 0 ;",
       "t.def:11: ROW rs: DO 10 BY 1 STEP 0.38 0; the repeat counts"},
      {"SITE core 0 8400 N DO 10.5 BY 1 STEP 380 0 ;",
       "t.def:11: SITE Anonymous Row 3: DO 10.5 BY 1 STEP 380 0;"},
  };
  for (const auto& c : cases) {
    const std::string aux =
        writeDesign(kLef, edit(kDef, "TRACKS", std::string(c.row) + "\nTRACKS"));
    EXPECT_EXIT(DB db(aux.c_str()), ::testing::ExitedWithCode(1), zovtest::rx(c.message)) << c.row;
  }
}

TEST_F(Tiny, Components) {
  EXPECT_EQ(orientOf(*db, "u1"), Orient("N"));
  EXPECT_EQ(orientOf(*db, "u2"), Orient("FE"));  // DEF FW
  EXPECT_EQ(orientOf(*db, "u3"), Orient("FW"));  // DEF FE
  const dbCell& u4 = cell(*db, "u4");
  // u4 has no placement in the DEF. Its coordinates then read -1, which could also be a real
  // position, so locationValid is what tells whether a cell is placed.
  EXPECT_FALSE(db->spatial.locationValid[u4._index]);
  EXPECT_DOUBLE_EQ(db->spatial.locations[u4._index].x, -1);
  const dbCell& u2 = cell(*db, "u2");
  EXPECT_TRUE(db->spatial.locationValid[u2._index]);
  EXPECT_DOUBLE_EQ(db->spatial.locations[u2._index].x, 380);
  EXPECT_EQ(u2._pins.size(), 2u);
  // u2, the IO pin and three blockage rectangles are fixed.
  const FixedGroupConstraint* fixed = db->spatial.constraints.getFGC();
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->getSubPlacement().size(), 5u);
}

TEST_F(Tiny, IOPinWithTwoLayersIsOneFakePin) {
  // An IO pin with geometry is held as a cell of its own with a master of its own, both named
  // after the pin behind a fixed prefix. The rest of the database can then treat it like any other
  // cell with one pin.
  const dbCell& in = cell(*db, "FakedInstantiatedCellForin");
  EXPECT_EQ(in._master->_name, "FakedMasterCellForin");
  EXPECT_EQ(in._master->_type.getClass(), dbMasterCellType::EXTPIN);
  EXPECT_EQ(in._master->_site->_name, "FakedSiteForExtPins");
  ASSERT_EQ(in._pins.size(), 1u);
  const dbMasterPin& mp = *in._pins[0]->_master;
  EXPECT_EQ(mp._name, "FakedMasterPinForin");
  EXPECT_EQ(mp._type.getDir(), dbMasterPinType::OUTPUT);  // DIRECTION INPUT
  ASSERT_EQ(mp._ports.size(), 2u);
  EXPECT_EQ(mp._ports[1]->_layer->_name, "metal2");
  // The box covers the rectangles of both layers and is relative to the pin: the position, here y
  // = 1400, is kept in db.spatial like that of any cell.
  expectBox(mp._bbox, -20, -10, 20, 10);
  EXPECT_DOUBLE_EQ(db->spatial.locations[in._index].y, 1400);
  // A pin without LAYER makes no cell; its net counts it as a logical pin.
  EXPECT_TRUE(net(*db, "n2")._hasLogicalPin);
  // n2 connects ( PIN out ) and ( u1 ZN ). As out has no layer it adds no dbPin, which leaves
  // u1/ZN alone. Code that judges a net by _pins.size() has to look at _hasLogicalPin as well.
  EXPECT_EQ(net(*db, "n2")._pins.size(), 1u);
}

TEST_F(Tiny, Nets) {
  const dbNet& n1 = net(*db, "n1");
  EXPECT_EQ(n1._pins.size(), 3u);
  EXPECT_DOUBLE_EQ(n1._weight, 1.0);  // made by the IO pin first
  EXPECT_DOUBLE_EQ(net(*db, "n3")._weight, 5.0);
  EXPECT_EQ(net(*db, "n2")._type.getUse(), dbNetType::CLOCK);
  EXPECT_EQ(n1._type.getUse(), dbNetType::SIGNAL);
}

TEST_F(Tiny, SpecialNetPathAndStar) {
  // Special nets are kept in _sNets, apart from the placement nets in _nets.
  ASSERT_EQ(db->design._sNets.size(), 1u);
  const dbNet& vdd = *db->design._sNets[0];
  EXPECT_EQ(vdd._name, "VDD");
  EXPECT_EQ(vdd._type.getUse(), dbNetType::POWER);
  EXPECT_EQ(vdd._pins.size(), 3u);  // VDD of u1, u3, u4
  EXPECT_TRUE(vdd._hasLogicalPin);
  ASSERT_EQ(vdd._wiring.size(), 2u);
  // The path is 200 wide and reaches 100, half its width, beyond its points on each side. The
  // second piece overlaps the first around the corner, so it starts at y = 100, the upper edge of
  // the first, and no area is counted twice.
  expectBox(vdd._wiring[0]->_rect, -100, -100, 1100, 100);
  // The vertical piece on a horizontal layer is snipped by the first.
  expectBox(vdd._wiring[1]->_rect, 900, 100, 1100, 600);
}

// The pins of a net's connections, as "cell/pin", sorted.
std::vector<std::string> pinNames(const dbNet& n) {
  // Sorting makes the comparison independent of the order in which the connections were read. For
  // an IO pin ioPinNameOf gives the name the DEF uses, shown behind "PIN/", and for a component it
  // is empty, so the cell's own name is used.
  std::vector<std::string> names;
  for (const dbPin* p : n._pins) {
    const std::string_view io = ioPinNameOf(*p->_cell);
    names.push_back(io.empty() ? p->_cell->_name + "/" + p->_master->_name
                               : "PIN/" + std::string(io));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Looks through _sNets only. A net with both wiring and connections has an entry there and one in
// _nets under the same name, so the caller has to say which of the two it means.
const dbNet* specialNet(const DB& db, const std::string& name) {
  for (const dbNet* n : db.design._sNets)
    if (n->_name == name) return n;
  return nullptr;
}

// A net may give its special wiring in SPECIALNETS and its connections in
// NETS, in either order, and an IO pin marked SPECIAL may be connected in
// NETS: one net, whose connections are those of both sections, and whose
// special net keeps the wiring.
TEST(Loader, ANetInBothSectionsIsOneNet) {
  // NETS connects n3 to u2/ZN and u3/A, and this entry adds u3/ZN, so the joined net must have
  // three pins. The text goes once into the SPECIALNETS section that stands before NETS, and once
  // into a second such section after it, to cover both orders.
  const std::string wired =
      "- n3 ( u3 ZN ) + USE SIGNAL + ROUTED metal1 200 ( 0 0 ) ( 1000 0 ) ;\n";
  const std::string before = edit(kDef, "END SPECIALNETS", wired + "END SPECIALNETS");
  const std::string after =
      edit(kDef, "END NETS\n", "END NETS\nSPECIALNETS 1 ;\n" + wired + "END SPECIALNETS\n");
  for (const std::string& def : {before, after}) {
    DB db(writeDesign(kLef, def).c_str());
    EXPECT_EQ(pinNames(net(db, "n3")), (std::vector<std::string>{"u2/ZN", "u3/A", "u3/ZN"}));
    const dbNet* special = specialNet(db, "n3");
    ASSERT_NE(special, nullptr);
    ASSERT_EQ(special->_wiring.size(), 1u);
    // Half the width of 200 is added around the path from (0, 0) to (1000, 0), which gives -100
    // -100 1100 100.
    expectBox(special->_wiring[0]->_rect, -100, -100, 1100, 100);
    ASSERT_NE(specialNet(db, "VDD"), nullptr);
    // VDD was declared by the original SPECIALNETS section. Its three pins show that adding
    // another special net, or a second section, leaves it alone.
    EXPECT_EQ(specialNet(db, "VDD")->_pins.size(), 3u);
  }
  // A special IO pin, with a layer and without, that NETS connects.
  const std::string pins =
      edit(edit(kDef, "PINS 3 ;",
                "PINS 5 ;\n- sp + NET n4 + SPECIAL + DIRECTION INPUT + LAYER metal1 ( -10 -10 ) "
                "( 10 10 ) + FIXED ( 0 2000 ) N ;\n- sq + NET n5 + SPECIAL + DIRECTION INPUT ;"),
           "NETS 3 ;", "NETS 5 ;\n- n4 ( PIN sp ) ( u4 A ) ;\n- n5 ( PIN sq ) ( u4 ZN ) ;");
  DB db(writeDesign(kLef, pins).c_str());
  EXPECT_EQ(pinNames(net(db, "n4")), (std::vector<std::string>{"PIN/sp", "u4/A"}));
  EXPECT_EQ(pinNames(net(db, "n5")), (std::vector<std::string>{"u4/ZN"}));
  EXPECT_TRUE(net(db, "n5")._hasLogicalPin);
}

// Searches _nets directly and returns nullptr when the name is not there, which is the outcome the
// power and ground cases expect.
const dbNet* regularNet(const DB& db, const std::string& name) {
  for (const dbNet* n : db.design._nets)
    if (n->_name == name) return n;
  return nullptr;
}

// A net of USE POWER or GROUND, in NETS or SPECIALNETS, is a special net and
// no placement net, whatever its pins are: joined with the special net of
// its name, it holds the connections of both sections.
TEST(Loader, PowerAndGroundNetsAreSpecialNets) {
  const std::string vddPin = "- vdd + NET VDD + SPECIAL + DIRECTION INOUT + USE POWER ;";
  const std::string plainPin = "- vdd + NET VDD + DIRECTION INOUT + USE POWER";
  const std::string layer = " + LAYER metal1 ( -10 -10 ) ( 10 10 ) + FIXED ( 0 2000 ) N ;";
  // Puts the entry first in NETS and raises the announced count to match, so the section stays
  // well formed.
  const auto netsWith = [](const std::string& def, const std::string& entry) {
    return edit(def, "NETS 3 ;", "NETS 4 ;\n" + entry);
  };
  // Each case names the net to look at, its expected connections in the sorted form of pinNames,
  // and whether it is marked as having a logical pin. The mark has two sources: an IO pin without
  // a layer, and the wildcard. The two GND cases differ just in ( * VDD ) against named
  // components, and only the one with the wildcard is marked. That is why the first case expects
  // it even though its IO pin has a layer.
  const struct {
    const char* what;
    std::string def;
    const char* name;
    std::vector<std::string> pins;
    bool logical;
  } cases[] = {
      {"IO pin not SPECIAL, with a layer",
       edit(edit(kDef, vddPin, plainPin + layer), "( * VDD )", "( PIN vdd ) ( * VDD )"),
       "VDD",
       {"PIN/vdd", "u1/VDD", "u3/VDD", "u4/VDD"},
       true},
      {"IO pin not SPECIAL, without a layer",
       edit(kDef, vddPin, plainPin + " ;"),
       "VDD",
       {"u1/VDD", "u3/VDD", "u4/VDD"},
       true},
      {"NETS entry of no USE, SPECIALNETS entry of USE POWER",
       netsWith(edit(kDef, "( * VDD ) ", ""), "- VDD ( u1 VDD ) ( u3 VDD ) ;"),
       "VDD",
       {"u1/VDD", "u3/VDD"},
       true},
      {"NETS entry of USE POWER joins the wildcard",
       netsWith(kDef, "- VDD ( u1 VDD ) ( u3 VDD ) + USE POWER ;"),
       "VDD",
       {"u1/VDD", "u3/VDD", "u4/VDD"},
       true},
      {"NETS entry of USE GROUND alone",
       netsWith(edit(kDef, "( * VDD ) ", ""), "- GND ( u1 VDD ) ( u4 VDD ) + USE GROUND ;"),
       "GND",
       {"u1/VDD", "u4/VDD"},
       false},
      // The wildcard reads as in SPECIALNETS: every component's pin of the name.
      {"NETS entry of USE POWER with the wildcard",
       netsWith(edit(kDef, "( * VDD ) ", ""), "- VDD ( * VDD ) + USE POWER ;"),
       "VDD",
       {"u1/VDD", "u3/VDD", "u4/VDD"},
       true},
      {"NETS entry of USE GROUND with the wildcard alone",
       netsWith(edit(kDef, "( * VDD ) ", ""), "- GND ( * VDD ) + USE GROUND ;"),
       "GND",
       {"u1/VDD", "u3/VDD", "u4/VDD"},
       true},
      {"NETS entry of USE POWER with the wildcard, as the special net has it",
       netsWith(kDef, "- VDD ( * VDD ) + USE POWER ;"),
       "VDD",
       {"u1/VDD", "u3/VDD", "u4/VDD"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DB db(writeDesign(kLef, c.def).c_str());
    // A power or ground net must not remain among the placement nets, even if NETS is the only
    // section that gives it.
    EXPECT_EQ(regularNet(db, c.name), nullptr);
    const dbNet* special = specialNet(db, c.name);
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(pinNames(*special), c.pins);
    EXPECT_EQ(special->_hasLogicalPin, c.logical);
    // Both directions have to agree: the pin points to its special net, while the cell's own list
    // of nets leaves that net out. Code that walks from a cell to its nets thus meets no power or
    // ground net.
    for (const dbPin* p : special->_pins) {
      EXPECT_EQ(p->_net, special);
      const std::vector<dbNet*>& nets = p->_cell->_nets;
      EXPECT_EQ(std::find(nets.begin(), nets.end(), special), nets.end()) << p->_cell->_name;
    }
    // The three are n1, n2 and n3. The power or ground entry some cases add to NETS must not raise
    // the number.
    EXPECT_EQ(db.design._nets.size(), 3u);
  }
  // A pin's USE POWER makes no power net of a NETS entry that gives none.
  const std::string def = netsWith(
      edit(kDef, "PINS 3 ;", "PINS 4 ;\n- p + NET pn + DIRECTION INOUT + USE POWER" + layer),
      "- pn ( PIN p ) ( u4 A ) ;");
  DB db(writeDesign(kLef, def).c_str());
  ASSERT_NE(regularNet(db, "pn"), nullptr);
  // The use of a net comes from its own entry. This one gives none, so it is SIGNAL whatever its
  // IO pin says.
  EXPECT_EQ(regularNet(db, "pn")->_type.getUse(), dbNetType::SIGNAL);
  EXPECT_EQ(pinNames(*regularNet(db, "pn")), (std::vector<std::string>{"PIN/p", "u4/A"}));
  EXPECT_EQ(specialNet(db, "pn"), nullptr);
}

// A pin on two different nets stays refused, named as the DEF names it.
TEST(Loader, APinOnTwoDifferentNetsIsRefused) {
  // The message gives the net met first and then the one that asks for the pin again. SPECIALNETS
  // and PINS stand before NETS in this file, so s9, n1 and s8 come before n3.
  const struct {
    std::string def;
    const char* message;
  } cases[] = {
      {edit(kDef, "END SPECIALNETS", "- s9 ( u2 ZN ) ;\nEND SPECIALNETS"),
       "Pin ZN of cell u2 found on two nets, s9 and n3"},
      {edit(kDef, "- n3 ( u2 ZN )", "- n3 ( PIN in ) ( u2 ZN )"),
       "IO pin in found on two nets, n1 and n3"},
      {edit(edit(kDef, "PINS 3 ;",
                 "PINS 4 ;\n- sp + NET s8 + SPECIAL + LAYER metal1 ( 0 0 ) ( 1 1 ) + FIXED ( 0 "
                 "2000 ) N ;"),
            "- n3 ( u2 ZN )", "- n3 ( PIN sp ) ( u2 ZN )"),
       "IO pin sp found on two nets, s8 and n3"},
  };
  for (const auto& c : cases) {
    const std::string aux = writeDesign(kLef, c.def);
    EXPECT_EXIT(DB db(aux.c_str()), ::testing::ExitedWithCode(1), zovtest::rx(c.message));
  }
}

TEST_F(Tiny, BlockagesAndRegions) {
  // The number in the name is the entry's count followed by the index of the rectangle. The count
  // starts at the number announced by BLOCKAGES and goes down by one per entry: the first of 3
  // entries has two rectangles and gives 30 and 31, and the last gives 10. The rectangle's
  // lower-left corner becomes the cell's location and its size that of the master.
  const dbCell& b30 = cell(*db, "FakedInstantiatedCellForBlockage30");
  EXPECT_DOUBLE_EQ(db->spatial.locations[b30._index].x, 100);
  EXPECT_DOUBLE_EQ(b30._master->_width, 200);
  EXPECT_DOUBLE_EQ(b30._master->_height, 300);
  EXPECT_EQ(b30._master->_name, "FakedMasterCellForBlockage30");
  const dbCell& b31 = cell(*db, "FakedInstantiatedCellForBlockage31");
  EXPECT_DOUBLE_EQ(db->spatial.locations[b31._index].y, 500);
  // The layer blockage is passed over but still counts.
  EXPECT_EQ(cell(*db, "FakedInstantiatedCellForBlockage10")._master->_width, 1);
  // Constraints are held through their base class, so the kind is found by dynamic_cast. The
  // counter is needed as well, because without a matching constraint the checks inside the loop
  // would not run at all.
  unsigned regions = 0;
  for (unsigned i = 0; i < db->spatial.constraints.size(); ++i)
    if (const auto* r = dynamic_cast<const RectRegionConstraint*>(&db->spatial.constraints[i])) {
      ++regions;
      expectBox(r->getRegion(), 0, 0, 2000, 2800);
      EXPECT_EQ(r->getSubPlacement().size(), 2u);  // u3, u4
    }
  EXPECT_EQ(regions, 1u);
}

// Runs one of the loader's printing functions and returns what it wrote to standard output.
// GoogleTest allows one capture of a stream at a time, so calls must not be nested.
std::string listing(void (*print)(const DB*), const DB* db) {
  ::testing::internal::CaptureStdout();
  print(db);
  return ::testing::internal::GetCapturedStdout();
}

TEST_F(Tiny, Listings) {
  using P = ParserLEFDEFq;
  const std::string layers = listing(&P::printDBLayers, db);
  EXPECT_NE(layers.find("LAYER: metal1\n\tLayerType: ROUTING\n\tLayerDirection: HORIZONTAL\n"
                        "\tLayerPitch: 280\n"),
            std::string::npos);
  // 4294967295 is -1 shown as an unsigned 32-bit number, the pitch of a layer that has none. Other
  // tools may read these listings, so a change of type in the database would show up here.
  EXPECT_NE(layers.find("LAYER: poly\n\tLayerType: MASTERSLICE\n\tLayerDirection: NOPREFERRED\n"
                        "\tLayerPitch: 4294967295\n"),
            std::string::npos);
  EXPECT_NE(layers.find("\tLayerSpacing: 200\n"), std::string::npos);
  EXPECT_EQ(layers.substr(layers.size() - 2), "\n\n");
  EXPECT_NE(listing(&P::printDBSites, db)
                .find("SITE core\n\tSiteType: CORE\n\tSiteSymmetry: X: false Y: true R90: false\n"
                      "\tWidth: 380\n\tHeight: 2800\n"),
            std::string::npos);
  const std::string pinLib = listing(&P::printDBPinLib, db);
  EXPECT_NE(pinLib.find("\tShape: ABUTMENT\n\tUSE: POWER\n\tDirection: INOUT\n\tMustJoin: false\n"),
            std::string::npos);
  EXPECT_NE(pinLib.find("\t\tLAYER metal1\n\t\t\tIsVia: false\n\t\t\tRECT: "), std::string::npos);
  EXPECT_NE(listing(&P::printDBCellLib, db).find("\tRiseDelay: -1.23457\n"), std::string::npos);
  const std::string rows = listing(&P::printDBRows, db);
  EXPECT_NE(rows.find("ROW r2\n"), std::string::npos);
  EXPECT_NE(rows.find("\tDirection: VERT\n\tSpacing: 3000\n"), std::string::npos);
  // The length is the number of sites times the spacing: 10 * 380 = 3800.
  EXPECT_NE(rows.find("\tLength: 3800\n\tNumSites: 10\n\tSITE core\n\t\tSiteType: CORE\n"),
            std::string::npos);
  EXPECT_NE(listing(&P::printDBTracks, db)
                .find("TRACK\n\tLayer: metal1\n\tStart: 70\n"
                      "\tNumTracks: 20\n\tSpacing: 140\nHorizontal: true\n"),
            std::string::npos);
  const std::string pins = listing(&P::printDBPins, db);
  // rfind with position 0 can match at the very start only, so this checks a prefix without
  // searching the whole text. The lines below use it in the same way.
  EXPECT_EQ(pins.rfind("TOTALPINS: " + std::to_string(db->design.getNumPins()) + "\n", 0), 0u);
  EXPECT_NE(pins.find("\tConnected: true\n\t\tNet: n1\n"), std::string::npos);
  const std::string nets = listing(&P::printDBNets, db);
  // VDD is not among the three. It is listed with the special nets.
  EXPECT_EQ(nets.rfind("TOTALNETS: 3\n", 0), 0u);
  EXPECT_NE(nets.find("NET n2\n\tType: "), std::string::npos);
  EXPECT_NE(nets.find("\tHasLogicalPin: 1 true\n"), std::string::npos);
  const std::string snets = listing(&P::printDBSpecialNets, db);
  EXPECT_EQ(snets.rfind("TOTALSPECIALNETS: 1\nSPECIAL NET VDD\n", 0), 0u);
  EXPECT_NE(snets.find("\t\t\tRECT: 900 100 1100 600\n"), std::string::npos);
  const std::string cells = listing(&P::printDBCells, db);
  EXPECT_NE(cells.find("CELL u1\n\tMaster: INV\n"), std::string::npos);
  EXPECT_NE(cells.find("\t\tNET n1\n\t\t\tCommonPin: A\n\t\t\tCellInput: true\n"
                       "\t\t\tCellOutput: false\n"),
            std::string::npos);
  const std::string spatial = listing(&P::printDBSpatial, db);
  // A single unplaced component, u4, is enough to make this false.
  EXPECT_EQ(spatial.rfind("SPATIAL\n\tAllCellsPlaced: false\n", 0), 0u);
  EXPECT_NE(spatial.find("\tLocationValid[0] = "), std::string::npos);
}

TEST(Loader, EquivalencesSitesRowsAndSoftGroups) {
  // MINFEATURE is a length in microns and is converted like the others: 0.05 and 0.1 become 100
  // and 200 at 2000 units per micron.
  std::string lef = edit(kLef, "END UNITS\n", "END UNITS\nMINFEATURE 0.05 0.1 ;\n");
  // INV3 is declared equivalent to INV, both logically and electrically, and its pins refer to pin
  // A in two ways: B must be joined with it and C is logically equivalent to it. Each of these
  // classes must then hold two members, the one declared and the one it refers to.
  lef = edit(lef, "END LIBRARY",
             "MACRO INV3\n  CLASS CORE ;\n  SIZE 0.38 BY 1.4 ;\n  LEQ INV ;\n  EEQ INV ;\n"
             "  PIN A DIRECTION INPUT ; END A\n"
             "  PIN B DIRECTION INPUT ; MUSTJOIN A ; END B\n"
             "  PIN C DIRECTION INPUT ; LEQ A ; END C\nEND INV3\nEND LIBRARY");
  // The new TRACKS X statement stands before the original one, so it must be _tracks[0] and push
  // the others back. The row is a SITE form without a name and follows the three named rows.
  std::string def = edit(kDef, "TRACKS",
                         "SITE core 0 8400 N DO 2 BY 1 STEP 380 0 ;\nTRACKS X 10 DO 3 STEP 190 "
                         "LAYER metal2 ;\nTRACKS");
  def = edit(def, "- u4 INV ;",
             "- u4 INV ;\n- u5 INV + REGION ( 0 0 ) ( 100 100 ) + PLACED ( 0 0 ) N ;");
  def = edit(def, "COMPONENTS 4", "COMPONENTS 5");
  def = edit(def, "GROUPS 1 ;", "GROUPS 2 ;\n- g2 u1 + SOFT MAXX 1000 ;");
  DB db(writeDesign(lef, def).c_str());
  EXPECT_DOUBLE_EQ(db.context._minFeatureX, 100);
  EXPECT_DOUBLE_EQ(db.context._minFeatureY, 200);
  const dbMasterCell* inv = master(db, "INV");
  const dbMasterCell* inv3 = master(db, "INV3");
  ASSERT_EQ(db.design._cellLEQs.size(), 1u);
  EXPECT_EQ(db.design._cellLEQs[0].size(), 2u);
  EXPECT_EQ(db.design.getCellEEQClass(const_cast<dbMasterCell*>(inv3)).size(), 2u);
  EXPECT_NE(inv, nullptr);
  const dbMasterPin *a = nullptr, *b = nullptr, *c = nullptr;
  // The nested conditional picks which pointer to assign. Whatever is named neither A nor B goes
  // to c, which works because INV3 has just these three pins.
  for (const dbMasterPin* p : inv3->_pins) (p->_name == "A" ? a : p->_name == "B" ? b : c) = p;
  ASSERT_TRUE(a && b && c);
  ASSERT_TRUE(b->_mustJoin);
  // Joined pins share one set, so the pointers themselves are equal and not just the contents.
  EXPECT_EQ(b->_mustJoin, a->_mustJoin);
  EXPECT_EQ(b->_mustJoin->size(), 2u);
  EXPECT_EQ(db.design.getPinLEQClass(const_cast<dbMasterPin*>(c)).size(), 2u);
  ASSERT_EQ(db.context._rows.size(), 4u);
  EXPECT_EQ(db.context._rows[3]->_name, "Anonymous Row 3");
  EXPECT_EQ(db.context._rows[3]->_numSites, 2);
  ASSERT_EQ(db.context._tracks.size(), 3u);
  EXPECT_TRUE(db.context._tracks[0]->_isX);
  EXPECT_FALSE(db.context._tracks[1]->_isX);
  bool soft = false, own = false;
  for (unsigned i = 0; i < db.spatial.constraints.size(); ++i) {
    const Constraint* con = &db.spatial.constraints[i];
    if (const auto* g = dynamic_cast<const SoftGroupConstraint*>(con)) {
      soft = true;
      // The group gives MAXX alone. The limits it leaves out become half the perimeter of the die,
      // 4000 + 3000 = 7000, so they do not restrict anything inside it.
      EXPECT_DOUBLE_EQ(g->getMaxWidth(), 1000);
      EXPECT_DOUBLE_EQ(g->getMaxHeight(), 7000);  // half the die perimeter
      EXPECT_DOUBLE_EQ(g->getMaxHalfPerimeter(), 7000);
      EXPECT_EQ(g->getSubPlacement().size(), 1u);
    }
    if (const auto* r = dynamic_cast<const RectRegionConstraint*>(con))
      if (r->getRegion().xMax == 100) {
        own = true;
        EXPECT_EQ(r->getSubPlacement().size(), 1u);
      }
  }
  // The flags show that both constraints were found, as the checks inside the loop run only for
  // those that exist.
  EXPECT_TRUE(soft);
  EXPECT_TRUE(own);
}

// A region of several rectangles, whether a REGIONS entry, a group's own
// or a component's own, is one constraint over their union.
TEST(Loader, RegionsOfSeveralRectanglesAreOneConstraint) {
  // Each case replaces one piece of the DEF by one that gives the same two rectangles, 0 0 10 10
  // and 20 20 30 30, and names the components the constraint must hold.
  const struct {
    const char* from;
    const char* to;
    std::vector<const char*> members;
  } cases[] = {
      {"- reg1 ( 0 0 ) ( 2000 2800 ) ;",
       "- reg1 ( 0 0 ) ( 10 10 ) ( 20 20 ) ( 30 30 ) ;",
       {"u3", "u4"}},
      {"- g1 u3 u4 + REGION reg1 ;",
       "- g1 u3 u4 + REGION ( 0 0 ) ( 10 10 ) ( 20 20 ) ( 30 30 ) ;",
       {"u3", "u4"}},
      {"- u1 INV + PLACED",
       "- u1 INV + REGION ( 0 0 ) ( 10 10 ) ( 20 20 ) ( 30 30 ) + PLACED",
       {"u1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    DB db(writeDesign(kLef, edit(kDef, c.from, c.to)).c_str());
    unsigned found = 0;
    for (unsigned i = 0; i < db.spatial.constraints.size(); ++i) {
      // One constraint over the union lets a cell lie in either rectangle. With one constraint per
      // rectangle it would have to be in both at once, which is impossible as they do not meet.
      const auto* r = dynamic_cast<const MultRectRegionConstraint*>(&db.spatial.constraints[i]);
      if (!r) continue;
      ++found;
      ASSERT_EQ(r->getRegions().size(), 2u);
      expectBox(r->getRegions()[0], 0, 0, 10, 10);
      expectBox(r->getRegions()[1], 20, 20, 30, 30);
      std::vector<unsigned> members;
      for (const char* m : c.members) members.push_back(cell(db, m)._index);
      std::sort(members.begin(), members.end());
      // The sizes are compared first so that the loop stays inside members. The expected indices
      // are sorted because the constraint is expected to list its cells in ascending index order.
      ASSERT_EQ(r->size(), members.size());
      for (unsigned k = 0; k < r->size(); ++k) EXPECT_EQ(r->getSubPlacement().cell(k), members[k]);
    }
    EXPECT_EQ(found, 1u);
  }
}

// DEF group members may be patterns of component names: '*' any text, '%'
// one character. IO pins and placement blockages are no components.
TEST(Loader, GroupMembersMayBeNamePatterns) {
  // Some cases name a cell more than once: in "u*3* u3 %3" each of the three members matches u3,
  // the last star standing for empty text. The cell must still be in the group once. "*" shows
  // that the IO pin and the blockages are left out, though they are cells of the database too.
  const struct {
    const char* members;
    std::vector<std::string> cells;
  } cases[] = {
      {"u3 u4", {"u3", "u4"}},
      {"u*", {"u1", "u2", "u3", "u4"}},
      {"*", {"u1", "u2", "u3", "u4"}},
      {"%%", {"u1", "u2", "u3", "u4"}},
      {"*4 u4", {"u4"}},
      {"u*3* u3 %3", {"u3"}},
      {"*1 u2*", {"u1", "u2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    DB db(writeDesign(kLef, edit(kDef, "- g1 u3 u4", std::string("- g1 ") + c.members)).c_str());
    std::vector<std::string> cells;
    // The names are gathered without removing duplicates, so a cell entered twice would show up as
    // a difference.
    for (unsigned i = 0; i < db.spatial.constraints.size(); ++i)
      if (const auto* r = dynamic_cast<const RectRegionConstraint*>(&db.spatial.constraints[i]))
        for (unsigned k = 0; k < r->getSubPlacement().size(); ++k)
          cells.push_back(db.design._cells[r->getSubPlacement().cell(k)]->_name);
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, c.cells);
  }
}

TEST(Loader, UnitsDefaultAndRounding) {
  // Without UNITS the units are 100: 0.125 gives 13.
  std::string lef = edit(kLef, "UNITS\n  DATABASE MICRONS 1999.999995 ;\nEND UNITS\n", "");
  lef = edit(lef, "PITCH 0.19 ;\n  WIDTH 0.07 ;", "PITCH 0.19 ;\n  WIDTH 0.125 ;");
  // The UNITS of the DEF has to go too: 2000 does not divide the default of 100, and the load
  // would be refused.
  const std::string def = edit(kDef, "UNITS DISTANCE MICRONS 2000 ;\n", "");
  DB db(writeDesign(lef, def).c_str());
  EXPECT_EQ(db.context._unitsPerMicron, 100u);
  // 0.125 * 100 = 12.5 is rounded up to 13, where truncation would give 12.
  EXPECT_EQ(db.context._layers[3]->_width, 13);
  EXPECT_DOUBLE_EQ(db.context._sites[0]->_width, 19);
}

TEST(Loader, ManufacturingGridInMicrons) {
  {
    DB db(writeDesign(kLef, kDef).c_str());
    EXPECT_EQ(db.context._manufacturingGrid, 0.0);
  }
  // The grid stays in microns, unlike other lengths of the LEF: the value is 0.005 and not 0.005 *
  // 2000 = 10. A LEF without the statement leaves it at 0, so users of the value have to handle 0.
  const std::string lef = edit(kLef, "END UNITS\n", "END UNITS\nMANUFACTURINGGRID 0.005 ;\n");
  DB db(writeDesign(lef, kDef).c_str());
  EXPECT_EQ(db.context._manufacturingGrid, 0.005);
}

// Units the DEF cannot have for want of a LEF: the LEF is named.
TEST(Loader, AnEmptyLEFOrOneWithoutUnitsIsNamed) {
  const std::string noUnits =
      edit(kLef, "UNITS\n  DATABASE MICRONS 1999.999995 ;\nEND UNITS\n", "");
  // The DEF is the same in each case and announces 2000 units, which cannot match the default of
  // 100. The message has to point to the LEF as the cause. A LEF with nothing but a comment and a
  // VERSION counts as empty, like one of no length.
  const struct {
    std::string lef;
    const char* message;
  } cases[] = {
      {"", "LEF file ./t.lef is empty: it has no UNITS, LAYER, SITE or MACRO"},
      {"# nothing\nVERSION 5.8 ;\n", "LEF file ./t.lef is empty"},
      {noUnits,
       "DEF UNITS DISTANCE MICRONS 2000 unlike the LEF database units 100, taken because LEF "
       "file ./t.lef gives no UNITS DATABASE MICRONS"},
  };
  for (const auto& c : cases) {
    const std::string aux = writeDesign(c.lef, kDef);
    EXPECT_EXIT(DB db(aux.c_str()), ::testing::ExitedWithCode(1), c.message) << c.lef;
  }
}

// The tiny design with its BLOCKAGES section replaced by `section`.
std::string withBlockages(const std::string& section) {
  // The text from the BLOCKAGES header up to the SPECIALNETS header is replaced, so `section` must
  // bring its own header, its END BLOCKAGES and a final newline. An empty section leaves a design
  // without blockages.
  const auto from = kDef.find("BLOCKAGES 3");
  const auto to = kDef.find("SPECIALNETS");
  std::string def = kDef;
  def.replace(from, to - from, section);
  return def;
}

TEST(Loader, BlockageNamesThatCollideGetASuffix) {
  // Count 11 with rectangle 0 and count 1 with rectangle 10 both give "110".
  std::string blk = "BLOCKAGES 11 ;\n- PLACEMENT RECT ( 0 0 ) ( 5 5 ) ;\n";
  // The nine entries in between use up the counts 10 to 2, so the last entry has count 1. Of its
  // eleven rectangles the one with index 10 is the one whose name collides.
  for (int i = 0; i < 9; ++i) blk += "- LAYER metal1 RECT ( 0 0 ) ( 1 1 ) ;\n";
  blk += "- PLACEMENT";
  for (int i = 0; i < 11; ++i) blk += " RECT ( " + std::to_string(i) + " 0 ) ( 100 7 )";
  blk += " ;\nEND BLOCKAGES\n";
  DB db(writeDesign(kLef, withBlockages(blk)).c_str());
  // The heights tell the two apart: the first cell, 5 high, keeps the plain name and the later
  // one, 7 high, gets "_1". The master is renamed along with its cell.
  EXPECT_DOUBLE_EQ(cell(db, "FakedInstantiatedCellForBlockage110")._master->_height, 5);
  EXPECT_DOUBLE_EQ(cell(db, "FakedInstantiatedCellForBlockage110_1")._master->_height, 7);
  EXPECT_NE(master(db, "FakedMasterCellForBlockage110_1"), nullptr);
}

// The placement-blockage stand-ins of a database as boxes, sorted.
std::vector<std::vector<double>> blockageBoxes(const DB& db) {
  // Rebuilds each box from the two places it is stored in: the lower-left corner is the cell's
  // location, and the size is that of its master. Components and IO pins are skipped.
  std::vector<std::vector<double>> boxes;
  for (const dbCell* c : db.design._cells) {
    if (!isPlacementBlockage(*c)) continue;
    const Point& p = db.spatial.locations[c->_index];
    EXPECT_TRUE(db.spatial.locationValid[c->_index]);
    boxes.push_back({p.x, p.y, p.x + c->_master->_width, p.y + c->_master->_height});
  }
  std::sort(boxes.begin(), boxes.end());
  return boxes;
}

// Every placement blockage becomes fixed stand-ins that cover exactly its
// area, whatever options it has; a rectilinear polygon is cut into
// rectangles.
TEST(Loader, EveryPlacementBlockageFormIsKeptAsItsArea) {
  using Boxes = std::vector<std::vector<double>>;
  // The expected boxes stand in the sorted order of blockageBoxes, not in that of the entry, as
  // the last case shows. Polygons are cut along horizontal lines at their corners: the L is cut at
  // y = 200 into 400 x 200 below and 200 x 400 above, 160000 in area together, and the U at y =
  // 100 into a base and two arms. The boxes must not overlap, or area would be counted twice.
  const struct {
    const char* entry;
    Boxes boxes;
  } cases[] = {
      {"- PLACEMENT RECT ( 100 100 ) ( 300 400 ) ;", {{100, 100, 300, 400}}},
      {"- PLACEMENT RECT ( 300 400 ) ( 100 100 ) ;", {{100, 100, 300, 400}}},
      {"- PLACEMENT + PUSHDOWN RECT ( 100 100 ) ( 300 400 ) ;", {{100, 100, 300, 400}}},
      {"- PLACEMENT + COMPONENT u1 RECT ( 100 100 ) ( 300 400 ) ;", {{100, 100, 300, 400}}},
      {"- PLACEMENT + SOFT + PUSHDOWN RECT ( 100 100 ) ( 300 400 ) ;", {{100, 100, 300, 400}}},
      {"- PLACEMENT + PARTIAL 30 + COMPONENT u1 + PUSHDOWN RECT ( 100 100 ) ( 300 400 ) ;",
       {{100, 100, 300, 400}}},
      {"- PLACEMENT POLYGON ( 100 100 ) ( 300 100 ) ( 300 400 ) ( 100 400 ) ;",
       {{100, 100, 300, 400}}},
      // Clockwise, with a repeated point and a point on a straight edge.
      {"- PLACEMENT POLYGON ( 100 100 ) ( 100 400 ) ( 300 400 ) ( 300 400 ) ( 300 250 )"
       " ( 300 100 ) ;",
       {{100, 100, 300, 400}}},
      // An L.
      {"- PLACEMENT POLYGON ( 0 0 ) ( 400 0 ) ( 400 200 ) ( 200 200 ) ( 200 600 ) ( 0 600 ) ;",
       {{0, 0, 400, 200}, {0, 200, 200, 600}}},
      // A U: two arms over one base.
      {"- PLACEMENT + SOFT POLYGON ( 0 0 ) ( 300 0 ) ( 300 300 ) ( 200 300 ) ( 200 100 )"
       " ( 100 100 ) ( 100 300 ) ( 0 300 ) ;",
       {{0, 0, 300, 100}, {0, 100, 100, 300}, {200, 100, 300, 300}}},
      // RECTs and POLYGONs together.
      {"- PLACEMENT + COMPONENT u1 RECT ( 500 500 ) ( 600 700 ) POLYGON ( 0 0 ) ( 50 0 )"
       " ( 50 50 ) ( 0 50 ) ;",
       {{0, 0, 50, 50}, {500, 500, 600, 700}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    const std::string def =
        withBlockages(std::string("BLOCKAGES 1 ;\n") + c.entry + "\nEND BLOCKAGES\n");
    DB db(writeDesign(kLef, def).c_str());
    EXPECT_EQ(blockageBoxes(db), c.boxes);
  }
}

// A placement-blockage polygon with a slanted edge cannot be kept as
// rectangles: the read stops, naming the file, the line and the edge.
TEST(Loader, ASlantedPlacementBlockagePolygonIsRefused) {
  // The slanted edge is the closing one, from the last point back to the first, which the DEF does
  // not write out. It has to be checked like the others. The brackets in the pattern below are
  // escaped because it is a regular expression.
  const std::string def = withBlockages(
      "BLOCKAGES 2 ;\n- PLACEMENT RECT ( 0 0 ) ( 5 5 ) ;\n- PLACEMENT + SOFT\n"
      "  POLYGON ( 0 0 ) ( 100 0 ) ( 100 100 ) ;\nEND BLOCKAGES\n");
  const std::string aux = writeDesign(kLef, def);
  EXPECT_EXIT(DB db(aux.c_str()), ::testing::ExitedWithCode(1),
              "./t.def:31: placement blockage POLYGON edge \\( 100 100 \\) \\( 0 0 \\) is "
              "neither horizontal nor vertical");
}

// Routing (LAYER) blockages do not restrict placement and are said to be
// so, once for the file.
TEST(Loader, RoutingBlockagesAreNamedAsSuch) {
  // The second LAYER entry has slanted edges. It is counted but not turned into rectangles, so it
  // must not be refused the way such a placement polygon is.
  const std::string def = withBlockages(
      "BLOCKAGES 3 ;\n- LAYER metal1 RECT ( 0 0 ) ( 10 10 ) ;\n"
      "- LAYER metal2 + PUSHDOWN POLYGON ( 0 0 ) ( 10 0 ) ( 5 5 ) ;\n"
      "- PLACEMENT RECT ( 0 0 ) ( 1 1 ) ;\nEND BLOCKAGES\n");
  const std::string aux = writeDesign(kLef, def);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  DB db(aux.c_str());
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("DEF file ./t.def: 2 LAYER blockage(s) are routing blockages and do not "
                     "restrict placement\n"),
            std::string::npos)
      << out;
  EXPECT_EQ((out + err).find("only recognizes simple"), std::string::npos);
  // Of the three entries, just the placement blockage becomes a cell.
  EXPECT_EQ(blockageBoxes(db), (std::vector<std::vector<double>>{{0, 0, 1, 1}}));
}

// Every length the DEF gives, as the database holds it (unplaced markers
// left out).
std::vector<double> defLengths(const DB& db) {
  // Flattens the lengths into one list so that two loads of the same design can be compared
  // position by position. Counts, such as the number of sites or tracks, stay out because units do
  // not change them.
  std::vector<double> v;
  auto box = [&v](const BBox& b) { v.insert(v.end(), {b.xMin, b.yMin, b.xMax, b.yMax}); };
  box(db.context._bbox);
  for (const dbRow* r : db.context._rows) v.insert(v.end(), {r->_x, r->_y, double(r->_spacing)});
  for (const dbTrack* t : db.context._tracks) v.insert(v.end(), {t->_start, t->_step});
  for (const dbCell* c : db.design._cells) {
    const Point& p = db.spatial.locations[c->_index];
    // An unplaced cell holds -1 in either load, which would not double with the units.
    if (db.spatial.locationValid[c->_index]) v.insert(v.end(), {p.x, p.y});
    // The sizes of component masters come from the LEF and do not depend on the DEF's units, so
    // they are left out. IO pins and blockages have masters built from DEF coordinates, and those
    // are included.
    const dbMasterCell& m = *c->_master;
    if (m._type.isExtPin()) box(m._pins[0]->_bbox);
    if (m._site && m._site->_name == "FakedSiteForBlockages")
      v.insert(v.end(), {m._width, m._height});
  }
  for (const dbNet* n : db.design._sNets)
    for (const dbLayerGeom* g : n->_wiring) box(g->_rect);
  for (unsigned i = 0; i < db.spatial.constraints.size(); ++i) {
    const Constraint* con = &db.spatial.constraints[i];
    if (const auto* r = dynamic_cast<const RectRegionConstraint*>(con)) box(r->getRegion());
    if (const auto* g = dynamic_cast<const SoftGroupConstraint*>(con))
      v.insert(v.end(), {g->getMaxWidth(), g->getMaxHeight(), g->getMaxHalfPerimeter()});
  }
  return v;
}

// A DEF whose units (1000) divide the LEF's (2000) is read in database units.
TEST(Loader, DEFUnitsThatDivideTheLEFsAreConverted) {
  // The design is extended with a SITE row, a region of a component's own and a soft group with
  // its three limits, so that these lengths take part in the comparison too.
  std::string def = edit(kDef, "TRACKS", "SITE core 0 8400 N DO 2 BY 1 STEP 380 0 ;\nTRACKS");
  def = edit(def, "- u4 INV ;",
             "- u4 INV ;\n- u5 INV + REGION ( 10 20 ) ( 100 100 ) + PLACED ( 30 40 ) N ;");
  def = edit(def, "COMPONENTS 4", "COMPONENTS 5");
  def = edit(def, "GROUPS 1 ;",
             "GROUPS 2 ;\n- g2 u1 + SOFT MAXX 1000 MAXY 300 MAXHALFPERIMETER 900 ;");
  const DB same(writeDesign(kLef, def).c_str());
  // 0 means that the DEF uses the units of the LEF, which goes with a scale of 1.
  EXPECT_EQ(same.context._defUnitsPerMicron, 0u);
  EXPECT_DOUBLE_EQ(same.context.defScale(), 1.0);
  // The numbers in the file stay the same and just the announced units are halved, so each length
  // must come out as 2000 / 1000 = 2 times the first load's.
  const DB half(writeDesign(kLef, edit(def, "MICRONS 2000", "MICRONS 1000")).c_str());
  EXPECT_EQ(half.context._unitsPerMicron, 2000u);
  EXPECT_EQ(half.context._defUnitsPerMicron, 1000u);
  EXPECT_DOUBLE_EQ(half.context.defScale(), 2.0);
  const std::vector<double> a = defLengths(same), b = defLengths(half);
  ASSERT_EQ(a.size(), b.size());
  // Guards the loop below: two short or empty lists would agree without proving anything.
  EXPECT_GT(a.size(), 60u);
  for (std::size_t k = 0; k < a.size(); ++k) EXPECT_DOUBLE_EQ(b[k], 2 * a[k]) << k;
  // Counts stay counts.
  for (std::size_t r = 0; r < same.context._rows.size(); ++r)
    EXPECT_EQ(half.context._rows[r]->_numSites, same.context._rows[r]->_numSites);

  // DEF output goes back to the DEF's units.
  half.saveDEF("./half.def", false, true);
  const std::string out = zovtest::readText("./half.def");
  // u2 is held at x = 760 in this database and written as 380 again. Its orientation is turned
  // back as well, from FE in the database to FW in the DEF.
  EXPECT_NE(out.find("UNITS DISTANCE MICRONS 1000 ;"), std::string::npos);
  EXPECT_NE(out.find("u2       INV2  +    FIXED (         380            0 ) FW"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("u5        INV  +   PLACED (          30           40 )  N"),
            std::string::npos)
      << out;
}

// Counts that headers announce far beyond what the file holds reserve no
// more than the file could fill.
TEST(Loader, AnnouncedCountsReserveWhatTheFileCanHold) {
  // 2147483647 is the largest 32-bit signed value. Reserving memory for such a number of entries
  // would fail or exhaust the machine before a single one is read.
  std::string def = edit(kDef, "COMPONENTS 4 ;", "COMPONENTS 2000000000 ;");
  def = edit(def, "NETS 3 ;", "NETS 2147483647 ;");
  def = edit(def, "VIAS 1 ;", "VIAS 2147483647 ;");
  def = edit(def, "REGIONS 1 ;", "REGIONS 2147483647 ;");
  const std::string aux = writeDesign(kLef, def);
  const DB db(aux.c_str());
  EXPECT_EQ(db.design.getNumCells(), 8u);  // 4 components, 1 IO pin, 3 blockages
  EXPECT_EQ(db.design.getNumNets(), 3u);
  // An entry takes at least one byte of the file, so the file's size bounds the number of entries
  // it can hold. The limits below are this size times a small factor.
  const std::size_t bytes = def.size();
  EXPECT_EXIT(
      {
        // A second load into the same database shows the loader's own
        // reservations.
        DB again(aux.c_str());
        ParserLEFDEFq loader(again, "t.lef", "t.def");
        const bool small =
            loader._cells.capacity() <= bytes && loader._nets.capacity() <= bytes &&
            loader._pins.capacity() <= 6 * bytes && loader._defVias.capacity() <= bytes &&
            loader._regions.capacity() <= bytes && loader._netByName.bucket_count() <= 2 * bytes;
        // Ended without exit handlers: loading twice into one database
        // leaves the first load's rows to nobody, which a leak check at exit
        // would count against the child.
        std::_Exit(small ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

// SCAN and RESET are accepted wherever a use is given and become SIGNAL: on a pin of a LEF macro,
// on nets and on an IO pin. Other uses are refused, as the cases of Refused show with SIDEWAYS and
// TIEOFF.
TEST(Loader, ScanAndResetAreSignalPinsAndNets) {
  const std::string lef = edit(kLef, "USE signal ;", "USE SCAN ;");
  std::string def = edit(kDef, "+ USE CLOCK", "+ USE SCAN");
  def = edit(def, "+ WEIGHT 5 ;\nEND NETS", "+ WEIGHT 5 + USE RESET ;\nEND NETS");
  def = edit(def, "- out + NET n2 + DIRECTION OUTPUT ;",
             "- out + NET n2 + DIRECTION OUTPUT + USE RESET ;");
  DB db(writeDesign(lef, def).c_str());
  EXPECT_EQ(net(db, "n2")._type.getUse(), dbNetType::SIGNAL);
  EXPECT_EQ(net(db, "n3")._type.getUse(), dbNetType::SIGNAL);
  const dbMasterCell* inv = master(db, "INV");
  ASSERT_NE(inv, nullptr);
  // A (USE SCAN) is the one signal pin of INV.
  for (const dbMasterPin* p : inv->_pins)
    EXPECT_EQ(p->_type.getUse() == dbMasterPinType::SIGNAL, p->_name == "A") << p->_name;
}

// One edit that makes the design unacceptable. `from` is replaced by `to` in the LEF when inLef is
// set and in the DEF otherwise, while the other file stays as it is, so the message can come from
// nothing but that edit. `message` is a regular expression, so brackets and stars in it need a
// backslash.
struct Refusal {
  bool inLef;
  const char* from;
  const char* to;
  const char* message;  // expected on standard error
};

// GoogleTest finds this function by its argument type and uses it to describe a case. It has to
// stay in the same namespace as Refusal, or the raw bytes of the struct are printed instead.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.message; }

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, EndsTheRunWithAnError) {
  const Refusal& r = GetParam();
  const std::string lef = r.inLef ? edit(kLef, r.from, r.to) : kLef;
  const std::string def = r.inLef ? kDef : edit(kDef, r.from, r.to);
  const std::string aux = writeDesign(lef, def);
  EXPECT_EXIT(DB db(aux.c_str()), ::testing::ExitedWithCode(1), r.message);
}

// The first three cases are about units: 3000 and 4000 do not divide 2000, while 1000 does but
// comes after DIEAREA, whose coordinates were already read at 2000. Further cases cover ambiguous
// rows, names that are not declared, pins on two nets and uses that are not known. A new case is
// one more edit and the message it must give.
INSTANTIATE_TEST_SUITE_P(
    Loader, Refused,
    ::testing::Values(
        Refusal{false, "UNITS DISTANCE MICRONS 2000", "UNITS DISTANCE MICRONS 3000",
                "MICRONS 3000 unlike the LEF database units 2000: DEF coordinates convert "
                "exactly only when the DEF units divide the LEF's"},
        Refusal{false, "UNITS DISTANCE MICRONS 2000", "UNITS DISTANCE MICRONS 4000",
                "MICRONS 4000 unlike the LEF database units 2000"},
        Refusal{false, "UNITS DISTANCE MICRONS 2000 ;\nDIEAREA ( 0 0 ) ( 4000 3000 ) ;",
                "DIEAREA ( 0 0 ) ( 4000 3000 ) ;\nUNITS DISTANCE MICRONS 1000 ;",
                "MICRONS 1000 after coordinates read in the LEF database units 2000"},
        Refusal{false, "DO 10 BY 1 STEP 380 0", "DO 2 BY 2 STEP 380 380",
                "Ambiguous row direction for ROW r0"},
        Refusal{false, "TRACKS", "SITE core 0 8400 N DO 2 BY 2 STEP 380 380 ;\nTRACKS",
                "Ambiguous site direction for SITE core"},
        Refusal{false, "r0 core", "r0 nosite", "Site nosite declared in ROW r0 not found"},
        Refusal{false, "- u4 INV ;", "- u4 NOPE ;", "Master cell NOPE not found"},
        Refusal{false, "- u4 INV ;", "- u1 INV ;", "Duplicate declaration of cell u1"},
        Refusal{false, "+ USE CLOCK", "+ USE SIDEWAYS", "Unrecognized net type"},
        Refusal{false, "( u2 ZN ) ( u3 A )", "( u2 ZN ) ( u9 A )", "Cell u9 not found in net n3"},
        // Every component's pin, in a net of neither USE POWER nor GROUND.
        Refusal{false, "( u2 ZN ) ( u3 A )", "( u2 ZN ) ( * A )",
                "t.def:41: net n3: the connection \\( \\* A \\) of every component is not "
                "supported in a net of USE SIGNAL, only in SPECIALNETS and in nets of USE POWER "
                "or GROUND; name the components one by one"},
        Refusal{false, "( PIN out ) ( u1 ZN )", "( PIN out ) ( * ZN )",
                "net n2: the connection \\( \\* ZN \\) of every component is not supported in "
                "a net of USE CLOCK"},
        Refusal{false, "( u2 ZN ) ( u3 A )", "( u2 ZN ) ( u3 Q )",
                "Pin Q not found in cell u3 in net n3"},
        Refusal{false, "( u2 ZN ) ( u3 A )", "( u2 ZN ) ( u1 A )",
                "Pin A of cell u1 found on two nets, n1 and n3"},
        Refusal{false, "( u2 ZN ) ( u3 A )", "( u2 ZN ) ( u3 A ) ( PIN nosuch )",
                "IO pin nosuch not found in net n3.*t.def:41: the read was stopped"},
        Refusal{false, "( * VDD )", "( * VDD ) ( PIN nosuch )",
                "IO pin nosuch not found in net VDD.*t.def:36: the read was stopped"},
        Refusal{false, "ROUTED metal1 200", "ROUTED metal7 200",
                "LAYER metal7 not found in NET section"},
        Refusal{false, "- g1 u3 u4", "- g1 u3 u7", "Cell u7 not found in group"},
        Refusal{false, "- g1 u3 u4", "- g1 u3 x*", "No cell matches x\\* in group"},
        Refusal{false, "+ REGION reg1", "+ REGION reg9", "REGION reg9 not found"},
        Refusal{false, "TRACKS Y 70 DO 20 STEP 140 LAYER metal1",
                "TRACKS Y 70 DO 20 STEP 140 LAYER m5", "Layer m5 not found in TRACKS section"},
        Refusal{false, "+ USE SIGNAL + LAYER", "+ USE TIEOFF + LAYER",
                "Illegal USE specification TIEOFF for PIN in"},
        Refusal{false, "+ LAYER metal2 ( -20", "+ LAYER metal9 ( -20",
                "Layer metal9 not found for pin in"},
        Refusal{false, "END NETS", "", "t.def:"},
        Refusal{true, "  LAYER via1 ;\n    RECT", "  LAYER via9 ;\n    RECT",
                "Layer via9 in via V12 was not found"},
        Refusal{true, "  SITE core ;\n  PIN A", "  SITE nosite ;\n  PIN A",
                "SITE nosite unrecognized in MACRO INV"},
        Refusal{true, "      VIA 0.25 0.6 V12 ;", "      VIA 0.25 0.6 V99 ;",
                "VIA V99 specified in PIN ZN could not be found"},
        Refusal{true, "      LAYER metal1 ;\n        RECT 0.05",
                "      LAYER m8 ;\n        RECT 0.05",
                "LAYER m8 specified in PIN A could not be found"}));

// NETS before PINS: a net's IO pins are looked up once PINS has been read.
TEST(Loader, IOPinsOfNetsBeforePinsAreFoundAfterwards) {
  // The sections follow each other as PINS, BLOCKAGES, SPECIALNETS, NETS and GROUPS. The text is
  // cut at three headers and put together again with PINS moved behind NETS.
  const std::size_t pins = kDef.find("PINS 3 ;"), endPins = kDef.find("BLOCKAGES 3 ;");
  const std::size_t endNets = kDef.find("GROUPS 1 ;");
  // With the headers in another order the lengths passed to substr would wrap round, as they are
  // unsigned.
  ASSERT_TRUE(pins < endPins && endPins < endNets);
  const std::string reordered = kDef.substr(0, pins) + kDef.substr(endPins, endNets - endPins) +
                                kDef.substr(pins, endPins - pins) + kDef.substr(endNets);
  {
    DB db(writeDesign(kLef, reordered).c_str());
    ASSERT_EQ(net(db, "n1")._pins.size(), 3u);
    // The IO pin is still the first pin of n1, although its cell is made only after the net has
    // been read.
    EXPECT_EQ(net(db, "n1")._pins[0]->_cell->_name, "FakedInstantiatedCellForin");
    EXPECT_TRUE(net(db, "n2")._hasLogicalPin);
  }
  const std::string unknown = edit(reordered, "( u2 ZN ) ( u3 A )", "( PIN nosuch ) ( u3 A )");
  const std::string aux = writeDesign(kLef, unknown);
  const std::size_t at = unknown.find("- n3 ");
  // The line is counted from the text: the newlines before the entry, plus one. The name can be
  // judged only once PINS is read, further down, yet the message must give the line of the net.
  const auto line = 1 + std::count(unknown.begin(), unknown.begin() + at, '\n');
  EXPECT_EXIT(DB db(aux.c_str()), ::testing::ExitedWithCode(1),
              "t.def:" + std::to_string(line) + ": IO pin nosuch not found in net n3");
}

TEST(Loader, MissingFileEndsTheRun) {
  // The database is loaded from files that exist, and just the second loader is given a DEF that
  // does not. The empty pattern accepts any message, so the exit code is what is checked.
  const std::string aux = writeDesign(kLef, kDef);
  EXPECT_EXIT(
      {
        DB db(aux.c_str());
        ParserLEFDEFq again(db, "t.lef", "gone.def");
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
