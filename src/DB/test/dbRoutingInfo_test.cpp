// The routing section: the LEF via and DEF wiring scanner, totals, listings
// and viewer scripts.
#include "DB/dbRoutingInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <sstream>
#include <string>

#include "DB/dbContext.h"
#include "DB/dbNetlist.h"
#include "testsupport/testFiles.h"

namespace {

using zovtest::readText;
using zovtest::ScratchDir;
using zovtest::writeText;

// LEF text for the via scanner. The VIA line inside the macro's OBS isn't a definition and must be
// skipped, which leaves three vias. V12 lists its cut layer first, writes M1 in small letters, has
// a blank line inside and gives one RECT with its corners reversed. VBAD has a single routing
// layer: it can be defined, but using it in a net is fatal.
const char* const kLEF =
    "VERSION 5.8 ;\n"
    "UNITS\n  DATABASE MICRONS 1000 ;\nEND UNITS\n"
    "LAYER M1\n  TYPE ROUTING ;\n  DIRECTION HORIZONTAL ;\nEND M1\n"
    "MACRO INV\n  PIN A\n    PORT\n      LAYER M1 ;\n      RECT 0 0 1 1 ;\n    END\n"
    "  END A\n  OBS\n    LAYER M1 ;\n  END\n  VIA notone ;\nEND INV\n"
    "# the cut layer first\n"
    "VIA V12 default\n  LAYER V1 ;\n    RECT -1 -1 1 1 ;\n  LAYER m1 ;\n\n    RECT -2 -2.5 2 2 ;\n"
    "  RESISTANCE 1.5 ;\n  LAYER M2 ;\n    RECT 3 3 -3 -3 ;\nEND V12\n"
    "VIA V23\n  LAYER M2 ;\n    RECT 0 0 1 1 ;\n  LAYER V2 ;\n    RECT 0 0 1 1 ;\n"
    "  LAYER M3 ;\n    RECT 0 0 1 1 ;\nEND V23\n"
    "VIA VBAD\n  LAYER M1 ;\n    RECT 0 0 1 1 ;\nEND VBAD\n";

// Fixture with a small technology, a netlist of four nets and one routing section. Tests pass DEF
// text to read and then look at the routed nets, which are stored by netlist index with names
// unknown to the netlist after them.
class Routing : public ::testing::Test {
 protected:
  // Layer indices follow this order: M1 is 0, V1 is 1, M2 is 2, V2 is 3 and M3 is 4. The tests
  // compare against these numbers. M3 has no preferred direction, so nothing on it can run the
  // wrong way.
  Routing() {
    const struct {
      const char* name;
      int type, dir;
    } layers[] = {{"M1", dbLayer::ROUTING, dbLayer::HORIZONTAL},
                  {"V1", dbLayer::CUT, dbLayer::NODIR},
                  {"M2", dbLayer::ROUTING, dbLayer::VERTICAL},
                  {"V2", dbLayer::CUT, dbLayer::NODIR},
                  {"M3", dbLayer::ROUTING, dbLayer::NODIR}};
    for (const auto& l : layers)
      _context._layers.push_back(
          new dbLayer(l.name, static_cast<int>(_context._layers.size()), l.type, l.dir));
    // A die of 100 x 100 makes bins of 10 x 10 when a map uses ten per side.
    _context._bbox = BBox(0, 0, 100, 100);
    // The nets take slots 0 to 3. Q is there to show that net names are matched by exact case,
    // since the DEF text also has a q.
    for (const char* n : {"a", "b", "c", "Q"})
      _netlist._nets.push_back(
          new dbNet(n, static_cast<unsigned>(_netlist._nets.size()), dbNetType("SIGNAL"), {}));
    writeText(_dir / "t.lef", kLEF);
  }

  // Reads the text as a DEF file together with the fixed LEF. It may be called again in a test,
  // and the new wiring then replaces the old. Only stdout is captured, so warnings still reach
  // stderr.
  void read(const std::string& def) {
    writeText(_dir / "t.def", def);
    testing::internal::CaptureStdout();
    _info.readLEFDEF(_netlist, _context, (_dir / "t.lef").c_str(), (_dir / "t.def").c_str());
    _out = testing::internal::GetCapturedStdout();
  }
  // Not for a net without an entry in the DEF: its slot is null, and such a test has to look at
  // _routedNets itself.
  const dbRoutedNet& net(unsigned i) const { return *_info._routedNets.at(i); }

  ScratchDir _dir;
  dbContext _context;
  dbNetlist _netlist;
  dbRoutingInfo _info;
  std::string _out;
};

// Special nets are outside the section of interest, so VDD's wire must not be counted. A * repeats
// the coordinate of the point before: after ( 10 20 ), ( * 50 ) is (10, 50). A third number is a
// wire extension. The last net uses a vertical tab and a form feed as separators.
const std::string kDEF =
    "DESIGN t ;\nSPECIALNETS 1 ;\n- VDD + ROUTED M1 ( 0 0 ) ( 9 0 ) ;\nEND SPECIALNETS\n"
    "NETS 5 ;\n"
    "- a ( u1 A ) + ROUTED M1 ( 10 20 ) ( * 50 ) V12 ( 5 * )\n"
    "  # a comment inside the wiring\n"
    "  NEW M2 ( 0 0 0 ) ( 0 100 ) ;\n"
    "- b + ROUTED M1 ( 0 0 ) ( 10 0 ) + FIXED M3 ( 0 0 ) ( 20 0 ) V12 ;\n"
    "- q + USE SIGNAL + fixed M1 ( 0 0 ) ( 0 5 ) ;\n"
    "- Q ( u1 B ) ;\n"
    "- A + ROUTED M2 TAPER ( 0 0 ) V12\v( 7 * )\fV23 ;\n"
    "END NETS\nEND DESIGN\n";

TEST_F(Routing, WiringIsReducedToLengths) {
  read(kDEF);
  ASSERT_EQ(_info._vias.size(), 3u);
  // Four slots for the netlist's nets, one of them null, then q and A, which it doesn't have.
  ASSERT_EQ(_info._routedNets.size(), 6u);
  const dbRoutedNet& a = net(0);
  EXPECT_EQ(a._netIndex, 0u);
  EXPECT_EQ(a._type, 1);
  // Two segments and a via in the first wire, then the segment after NEW.
  ASSERT_EQ(a._elements.size(), 4u);
  // (10, 20) then (*, 50): vertical, 30, the wrong way on M1.
  EXPECT_EQ(a._segments[0]._direction, dbRoutingElement::VERTICAL);
  EXPECT_EQ(a._segments[0]._length, 30);
  // The via leads from M1 to M2 although its cut layer is listed first.
  EXPECT_EQ(a._vias[0]._layer, 0u);
  EXPECT_EQ(a._vias[0]._toLayer, 2u);
  EXPECT_EQ(a._vias[0]._origin, Point(10, 50));
  // (5, *): horizontal, -5, counted 5, the wrong way on M2.
  EXPECT_EQ(a._segments[1]._length, -5);
  EXPECT_EQ(a._segments[1]._layer, 2u);
  // The pieces are 20 to 50 and 0 to 100 vertically, and 10 to 5 horizontally.
  EXPECT_EQ(a._numHorizSegments, 1u);
  EXPECT_EQ(a._numVertSegments, 2u);
  // Totals use absolute lengths, so -5 adds 5, and the vertical total is 30 + 100 = 130. The
  // wrong-way totals take the 5 on vertical M2 and the 30 on horizontal M1.
  EXPECT_EQ(a._horizLength, 5);
  EXPECT_EQ(a._vertLength, 130);
  EXPECT_EQ(a._horizWWLength, 5);
  EXPECT_EQ(a._vertWWLength, 30);
  EXPECT_EQ(a._numWrongWay, 2u);
  EXPECT_EQ(a._numVias, 1u);

  // A wiring statement right after another is read; the last keyword wins.
  const dbRoutedNet& b = net(1);
  // FIXED comes after ROUTED, so the net ends with type 2.
  EXPECT_EQ(b._type, 2);
  // 10 on M1 and 20 on M3.
  EXPECT_EQ(b._horizLength, 30);
  EXPECT_EQ(b._numWrongWay, 0u);  // M3 has no preferred direction
  // From M3, which it does not join, a via leads to its first routing layer.
  EXPECT_EQ(b._vias.at(0)._toLayer, 0u);

  EXPECT_EQ(_info._routedNets[2], nullptr);  // c has no wiring
  EXPECT_EQ(net(3)._type, 0);                // Q: no wiring statement
  EXPECT_TRUE(net(3)._elements.empty());
  // Names the netlist lacks (exact case) follow the slots.
  EXPECT_EQ(net(4)._name, "q");
  // The largest unsigned value marks a net that has no netlist index.
  EXPECT_EQ(net(4)._netIndex, 4294967295u);
  EXPECT_EQ(net(4)._type, 1);  // "fixed" is not a type word of its own
  EXPECT_EQ(net(5)._name, "A");
  EXPECT_EQ(net(5)._netIndex, UINT_MAX);
  // Both vias are found although a vertical tab and a form feed stand next to them.
  EXPECT_EQ(net(5)._vias.size(), 2u);

  // Nets unknown to the netlist count too: horizontally 5 from a, 30 from b and 7 from A,
  // vertically 130 from a and 5 from q.
  EXPECT_EQ(_info.getTotalHorizWL(), 5 + 30 + 7);
  EXPECT_EQ(_info.getTotalVertWL(), 130 + 5);
  EXPECT_EQ(_info.getTotalWL(), 177);
  // The lookup covers netlist names only, in exact case, so A isn't found although a routed net of
  // that name is stored.
  EXPECT_EQ(_info.findNet("a"), 0u);
  EXPECT_EQ(_info.findNet("A"), UINT_MAX);
}

TEST_F(Routing, WiresAndExtensionsAreKeptAsWritten) {
  read(kDEF);
  // a: M1 from (10, 20), then NEW M2 from (0, 0) with extension 0 (its
  // fourth point).
  const dbRoutedNet& a = net(0);
  // A wire starts at a wiring keyword or at NEW, and records its layer, start point and first
  // element.
  ASSERT_EQ(a._wires.size(), 2u);
  EXPECT_EQ(a._wires[0].type, 1);
  EXPECT_EQ(a._wires[0].layer, 0u);
  EXPECT_EQ(a._wires[0].start, Point(10, 20));
  EXPECT_EQ(a._wires[0].firstElement, 0u);
  EXPECT_EQ(a._wires[1].layer, 2u);
  EXPECT_EQ(a._wires[1].start, Point(0, 0));
  // Elements 0 to 2 are the first wire's segment, via and segment, so the wire after NEW begins at
  // 3.
  EXPECT_EQ(a._wires[1].firstElement, 3u);
  ASSERT_EQ(a._extensions.size(), 1u);
  // Points are counted through the whole net: (10, 20), (10, 50) and (5, 50) come first, so (0, 0)
  // is number 3.
  EXPECT_EQ(a._extensions[0].point, 3u);
  // An extension written as 0 is kept and not taken for a missing one.
  EXPECT_EQ(a._extensions[0].value, 0);
  // b: one wire per statement, each with its own keyword.
  ASSERT_EQ(net(1)._wires.size(), 2u);
  EXPECT_EQ(net(1)._wires[0].type, 1);
  EXPECT_EQ(net(1)._wires[1].type, 2);
  // Element 0 is the segment of the ROUTED statement.
  EXPECT_EQ(net(1)._wires[1].firstElement, 1u);
  EXPECT_EQ(net(4)._wires.at(0).type, 2);  // "fixed", whatever _type says
  // TAPER stands between the layer and the first point and is kept as a flag on the wire.
  EXPECT_TRUE(net(5)._wires.at(0).taper);
  EXPECT_FALSE(a._wires[0].taper);
  EXPECT_TRUE(net(3)._wires.empty());
}

// Unshielded wiring is wiring too: counted and kept under its keyword,
// whether it comes first, after another statement or in lower case.
TEST_F(Routing, UnshieldedWiringIsKept) {
  // The three nets have NOSHIELD after another statement, first with a NEW after it, and in small
  // letters.
  read(
      "NETS 3 ;\n"
      "- a + ROUTED M1 ( 0 0 ) ( 10 0 ) + NOSHIELD M2 ( 10 0 ) ( * 30 ) V12 ;\n"
      "- b + NOSHIELD M1 ( 0 0 ) ( 4 0 ) NEW M2 ( 4 0 ) ( 4 6 ) ;\n"
      "- c + USE SIGNAL + noshield M1 ( 0 0 ) ( 0 5 ) ;\nEND NETS\n");
  const dbRoutedNet& a = net(0);
  EXPECT_EQ(a._type, 4);  // the last keyword read
  ASSERT_EQ(a._wires.size(), 2u);
  EXPECT_EQ(a._wires[0].type, 1);
  EXPECT_EQ(a._wires[1].type, 4);
  EXPECT_EQ(a._wires[1].layer, 2u);
  EXPECT_EQ(a._wires[1].firstElement, 1u);
  EXPECT_EQ(a._horizLength, 10);
  // The * takes x = 10 from the point before, so this is a vertical piece from 0 to 30.
  EXPECT_EQ(a._vertLength, 30);
  EXPECT_EQ(a._numVias, 1u);
  const dbRoutedNet& b = net(1);
  EXPECT_EQ(b._type, 4);
  ASSERT_EQ(b._wires.size(), 2u);
  // A wire begun by NEW takes over the keyword of its statement.
  EXPECT_EQ(b._wires[1].type, 4);
  // 4 along M1 and 6 along M2.
  EXPECT_EQ(b._horizLength + b._vertLength, 10);
  const dbRoutedNet& c = net(2);
  ASSERT_EQ(c._wires.size(), 1u);
  EXPECT_EQ(c._wires[0].type, 4);
  EXPECT_EQ(c._vertLength, 5);
  EXPECT_EQ(_info.getTotalWL(), 10 + 30 + 10 + 5);
}

// Wiring inside a subnet is not read, and a warning says so.
TEST_F(Routing, SubnetWiringIsReported) {
  // Opened before read, which captures stdout only, so the two captures don't clash.
  testing::internal::CaptureStderr();
  // Two nets are to be counted. Net a counts once although it has two subnets with wiring, and c
  // counts although a rule name stands before its keyword. In b the word after SUBNET is the
  // subnet's name, so ROUTED starts no wiring there.
  read(
      "NETS 3 ;\n"
      "- a + ROUTED M1 ( 0 0 ) ( 10 0 ) + SUBNET s1 ( u1 A ) ROUTED M1 ( 0 0 ) ( 5 0 )\n"
      "  + SUBNET s2 ( u1 B ) NOSHIELD M2 ( 0 0 ) ( 0 5 ) ;\n"
      "- b + SUBNET ROUTED ( u1 A ) ;\n"
      "- c + SUBNET s3 NONDEFAULTRULE r FIXED M1 ( 0 0 ) ( 5 0 ) ;\nEND NETS\n");
  const std::string err = testing::internal::GetCapturedStderr();
  // Only the wire outside the subnets counts; the 5 units inside s1 are not added.
  EXPECT_EQ(net(0)._horizLength, 10);
  EXPECT_NE(err.find("Wiring inside a SUBNET is not read: 2 net(s) of " + (_dir / "t.def") +
                     ", first a (Warning in "),
            std::string::npos)
      << err;
}

TEST_F(Routing, LEFVias) {
  // With an empty DEF the test sees what the LEF alone gives.
  read("");
  const dbMasterVia& v = *_info._vias[0];
  EXPECT_EQ(v._name, "V12");
  EXPECT_TRUE(v._isDefault);
  EXPECT_EQ(v._resistance, 1.5);
  // Layers stay in the order of the LEF, cut layer first. Which two layers a via joins is worked
  // out when a net uses it.
  EXPECT_EQ(v._layers[0]->_name, "V1");
  // Written m1 in the LEF: layer names match in either case and the layer's own spelling is kept.
  EXPECT_EQ(v._layers[1]->_name, "M1");
  EXPECT_EQ(v._rects[1], BBox(-2, -2.5, 2, 2));
  EXPECT_EQ(v._rects[2].xMin, 3);  // as written
  EXPECT_FALSE(_info._vias[1]->_isDefault);
  // The value for a via without a RESISTANCE line.
  EXPECT_EQ(_info._vias[1]->_resistance, -1.0);
  EXPECT_EQ(_info._vias[2]->_index, 2u);
  // Via and layer lookups ignore case, unlike the lookup of nets.
  EXPECT_EQ(_info.findVia("v23"), _info._vias[1].get());
  EXPECT_EQ(_info.findLayer(_context, "m2"), 2u);

  std::ostringstream os;
  _info._vias[0]->print(os);
  // Printing keeps the order of the layers and the corners as read, including the reversed RECT.
  EXPECT_EQ(os.str(),
            "VIA V12 DEFAULT\n  RESISTANCE 1.5 ;\n  LAYER V1 ;\n    RECT -1 -1 1 1 ;\n"
            "  LAYER M1 ;\n    RECT -2 -2.5 2 2 ;\n  LAYER M2 ;\n    RECT 3 3 -3 -3 ;\nEND V12\n");
}

TEST_F(Routing, Listing) {
  // The wire runs on M2, so V12 leads down to M1, which the listing shows by layer index as L2 -
  // L0.
  read("NETS 2 ;\n- a + ROUTED M2 ( 10 20 ) ( 10 50 ) V12 ;\n- Q ;\nEND NETS\n");
  std::ostringstream os;
  _info.print(os);
  const std::string s = os.str();
  EXPECT_NE(s.find("\nNets:\nNet: a\n  Via = 1\n  Segment = 0 H, 1 V\n"
                   "  Length   = 0 H, 30 V\n  WWLength = 0 H, 0\n  Route:\n"
                   "    Seg ( 10,20 ) - ( 10,50 ), L2 Vertical \n"
                   "    Via ( 10,50 ), L2 - L0 \n"
                   "Net: Q\n  Via = 0\n  Segment = 0 H, 0 V\n  Length   = 0 H, 0 V\n"
                   "  WWLength = 0 H, 0\n"),
            std::string::npos)
      << s;
  // A net without elements must get no Route heading.
  EXPECT_EQ(s.find("Net: Q\n  Via = 0\n  Segment = 0 H, 0 V\n  Length   = 0 H, 0 V\n"
                   "  WWLength = 0 H, 0\n  Route:"),
            std::string::npos);
  // Only a via element has a master via, so asking a segment for one is fatal.
  EXPECT_DEATH(net(0)._segments[0].getMasterViaIndex(), "Cannot get Master Via Index from Segment");
}

TEST_F(Routing, BadInputIsFatalWithFileAndLine) {
  // Pairs DEF text with a pattern for the fatal message; a dot stands in for parentheses and other
  // marks. Number parsing has its own traps here: 1x has a valid start, nan is a word that C's
  // number parsing accepts, 1e400 is too large for a double, and a * has nothing to repeat at the
  // first point. Among the layout cases, a net name must be on the line of its dash, and a file
  // may not end inside wiring.
  const struct {
    std::string def;
    const char* message;
  } cases[] = {
      {"NETS 1 ;\n- a + ROUTED M1 ( 0 0 ) RECT ;\n",
       "Via not found: 'RECT' in net a .*t.def, line 2"},
      {"NETS 1 ;\n- a + ROUTED MX ( 0 0 ) ;\n", "Layer not found: 'MX' in net a .*line 2"},
      {"NETS 1 ;\n- a + ROUTED M1 STYLE 1 ( 0 0 ) ;\n", "must start with point: 'STYLE' in net a"},
      {"NETS 1 ;\n- a + ROUTED M1 ( 10 20 )\n ( 30 40 ) ;\n",
       "Segment must be in rectilinear plane: .10, 20. to .30, 40. in net a .*line 3"},
      {"NETS 1 ;\n- a + ROUTED M1 ( 10 20 ) ( * * ) ;\n", "Segment must be in rectilinear space"},
      {"NETS 2 ;\n- a ;\nEDN NETS\n", "NET declaration does not start with \"-\": 'EDN' .*line 3"},
      {"NETS 1 ;\n- a + ROUTED M1 ( 1x 20 ) ;\n", "Bad number '1x' .*line 2"},
      {"NETS 1 ;\n- a + ROUTED M1 ( * 20 ) ;\n", "Bad number '\\*'"},
      {"NETS 1 ;\n- a + ROUTED M1 ( 0 0 ) ( nan * ) ;\n", "Bad number 'nan'"},
      {"NETS 1 ;\n- a + ROUTED M1 ( 0 1e400 ) ;\n", "Bad number '1e400'"},
      {"NETS x1 ;\n", "Bad net count 'x1'"},
      {"NETS 1 ;\n- a + ROUTED M1 ( 0 0 ) VBAD ;\n", "Via VBAD has not two routing layers .net a."},
      {"NETS 1 ;\n-\na ;\n", " Unexpected end of line near line 2"},
      {"NETS 1 ; x\n", " End of line expected near line 1"},
      {"NETS 1 ;\n- a + ROUTED M1 ( 0 0 )", "Unexpected end of file where a wiring word"},
  };
  // The read happens in the child process of the death test, so _info isn't changed and no case
  // affects the next.
  for (const auto& c : cases) EXPECT_DEATH(read(c.def), c.message) << c.def;

  // From here the parsers are called directly, because read puts the good LEF in place. A word
  // after DEFAULT is an error.
  writeText(_dir / "bad.lef", "VIA X DEFAULT GENERATED\nEND X\n");
  EXPECT_DEATH(_info.parseLEF(_context, (_dir / "bad.lef").c_str()),
               " End of line expected near line 1");
  writeText(_dir / "bad.lef", "VIA X\n  LAYER MZ ;\n  RECT 0 0 1 1 ;\nEND X\n");
  EXPECT_DEATH(_info.parseLEF(_context, (_dir / "bad.lef").c_str()),
               "Layer not found: 'MZ' in via X .*line 2");
  writeText(_dir / "bad.lef", "VIA X\n  LAYER M1 ;\n  RECT 0 0 one 1 ;\nEND X\n");
  EXPECT_DEATH(_info.parseLEF(_context, (_dir / "bad.lef").c_str()), "Bad number 'one'");
  EXPECT_DEATH(_info.parseLEF(_context, (_dir / "none.lef").c_str()), "Can't open LEF file");
  EXPECT_DEATH(_info.parseDEF(_netlist, _context, (_dir / "none.def").c_str()),
               "Can't open DEF file");
}

// Long net names are read, and the announced count does not bound the entries.
TEST_F(Routing, LongNamesAndWrongCounts) {
  // The name has 4 + 300 + 3 = 307 characters, too long for a small fixed buffer, and holds a
  // slash and brackets.
  const std::string longName = "top/" + std::string(300, 'n') + "[3]";
  // The count announces 200000000 nets and two follow, so memory and loops must depend on what is
  // there.
  read("NETS 200000000 ;\n- " + longName + " + ROUTED M1 ( 0 0 ) ( 7 0 ) ;\n- b ;\nEND NETS\n");
  ASSERT_GE(_info._routedNets.size(), 2u);
  const dbRoutedNet* first = nullptr;
  // The net isn't in the netlist, so it is found by name. Empty slots have to be skipped.
  for (const auto& n : _info._routedNets)
    if (n && n->_name == longName) first = n.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->_horizLength, 7);
  // Announcing 0 must not stop the entry from being read. The total is 5 and not 12, so the second
  // read also replaced the first.
  read("NETS 0 ;\n- a + ROUTED M1 ( 0 0 ) ( 5 0 ) ;\nEND NETS\n");
  EXPECT_EQ(_info.getTotalHorizWL(), 5);
}

TEST_F(Routing, AuxFileResolvedLikeTheDatabase) {
  std::filesystem::create_directories(_dir / "sub");
  writeText(_dir / "sub/t.lef", kLEF);
  writeText(_dir / "sub/t.def", "NETS 1 ;\n- a + ROUTED M1 ( 0 0 ) ( 4 0 ) ;\nEND NETS\n");
  // The CD line sets the directory for the names after it, and the keyword is accepted in small
  // letters.
  writeText(_dir / "d.aux", "# design\nCD : sub\nlefdefq : t.lef t.def\n");
  testing::internal::CaptureStdout();
  _info.readLEFDEF(_netlist, _context, (_dir / "d.aux").c_str());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("DB setup for routed net took "), std::string::npos);
  EXPECT_EQ(_info.getTotalHorizWL(), 4);

  // An aux file for another kind of design opens well but names no LEF and DEF, so it is refused
  // with its own message.
  writeText(_dir / "e.aux", "RowBasedPlacement : x.nodes x.nets\n");
  EXPECT_DEATH(_info.readLEFDEF(_netlist, _context, (_dir / "e.aux").c_str()),
               "invalid aux file format");
  EXPECT_DEATH(_info.readLEFDEF(_netlist, _context, (_dir / "none.aux").c_str()),
               "Can't open aux file to construct DBRoutInfo");
  EXPECT_DEATH(_info.readLEFDEF(_netlist, _context, static_cast<const char*>(nullptr)),
               "NULL aux file name passed");
}

// ------------------------------------------------------------- the scripts

TEST_F(Routing, EmptySectionScripts) {
  // No net has wiring, so what is left in the scripts is their fixed frame.
  read("");
  const std::string base = _dir / "r";
  _info.drawRoutedElements(_context, base.c_str(), true);
  // Cut layers get no script.
  EXPECT_FALSE(zovtest::fileExists(base + "_V1.plt"));
  const std::string m1 = readText(base + "_M1.plt");
  EXPECT_EQ(m1.substr(0, 38), "#Use this file as a script for gnuplot");
  EXPECT_NE(m1.find("set title '" + base + " Layer: M1' font \"Times, 24\"\n"), std::string::npos);
  EXPECT_NE(m1.find("# set output " + base + "_M1.eps\n"), std::string::npos);
  // With true as the last argument there are two inline data sets, segments and vias. Each needs
  // its own EOF line even when it is empty; with false there is one of each.
  EXPECT_NE(
      m1.find("\nplot [:][:] '-' w l, '-' w lp 3\n\n\nEOF\n\n\nEOF\n\npause -1 'Press any key'\n"),
      std::string::npos);
  _info.drawRoutedElements(_context, base.c_str(), false);
  EXPECT_NE(readText(base + "_M2.plt").find("\nplot [:][:] '-' w l\n\n\nEOF\n\npause -1"),
            std::string::npos);

  // The last argument is the number of bins per side, so 2 gives a 2 x 2 grid of zeros. METALALL
  // is the map of the routing layers together.
  _info.drawRoutedWirelengthMap(_context, base.c_str(), 2);
  const std::string zeros =
      " X = [ \n0;\n1;\n ] ; \n Y = [ \n0;\n1;\n ] ; \n Z = [ \n0 0 ;\n0 0 ;\n ] ; \n"
      "surf(X,Y,Z)\ncolormap hot\nxlabel('X Axis')\nylabel('Y Axis')\nzlabel('Congestion')\n"
      "title('Total Congestion')\nview(0,90)\n";
  EXPECT_EQ(readText(base + "_M3.m"), zeros);
  EXPECT_EQ(readText(base + "_METALALL.m"), zeros);
  EXPECT_FALSE(zovtest::fileExists(base + "_V2.m"));
}

TEST_F(Routing, WirelengthMapsAddUpToTheSegments) {
  // Die 100 x 100 in 10 x 10 bins: 15 -> 45 is 1.5 -> 4.5 bin widths.
  read(
      "NETS 1 ;\n- a + ROUTED M1 ( 15 5 ) ( 45 5 ) V12 ( * 33 ) NEW M1 ( 50 150 ) ( 60 150 ) ;\n"
      "END NETS\n");
  const std::string base = _dir / "w";
  testing::internal::CaptureStderr();
  _info.drawRoutedWirelengthMap(_context, base.c_str(), 10);
  // The piece at y = 150 lies beyond the die's 100, so it has no bin. It is left out of the maps
  // and counted in a warning.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("1 routed segment(s) off the die"),
            std::string::npos);
  const std::string m1 = readText(base + "_M1.m");
  // Row 0 holds y = 5. Column 1 gets 15 to 20, columns 2 and 3 a full 10, and column 4 gets 40 to
  // 45. The sum is 30, the segment's length.
  EXPECT_NE(m1.find(" Z = [ \n0 5 10 10 5 0 0 0 0 0 ;\n0 0 0 0 0 0 0 0 0 0 ;\n"), std::string::npos)
      << m1;
  // The vertical M2 piece at x = 45, 5 -> 33: rows 0 to 3 of column 4.
  const std::string m2 = readText(base + "_M2.m");
  // Going up column 4 the rows get 5, 10, 10 and 3, which makes 28 = 33 - 5.
  EXPECT_NE(m2.find(" Z = [ \n0 0 0 0 5 0 0 0 0 0 ;\n0 0 0 0 10 0 0 0 0 0 ;\n"
                    "0 0 0 0 10 0 0 0 0 0 ;\n0 0 0 0 3 0 0 0 0 0 ;\n"),
            std::string::npos)
      << m2;
  // Column 4 of row 0 adds 5 from M1 and 5 from M2.
  EXPECT_NE(readText(base + "_METALALL.m").find(" Z = [ \n0 5 10 10 10 0 0 0 0 0 ;\n"),
            std::string::npos);

  // Drawing one net lists both ends of its segments in DEF units, with a blank line between pairs
  // so that gnuplot doesn't join them.
  _info.drawRoutedNet(net(0), base.c_str());
  const std::string plt = readText(base + "_routedNet.plt");
  EXPECT_NE(plt.find("set title 'Routed Net: " + base + "' font"), std::string::npos);
  EXPECT_NE(plt.find("plot [:][:] '-' w l\n\n15\t5\n45\t5\n\n45\t5\n45\t33\n\n"),
            std::string::npos);
}

TEST_F(Routing, QuotesInNamesStayInTheirString) {
  read("");
  // In a title set in single quotes, the quote after M would end the string and gnuplot would read
  // the rest as commands.
  _context._layers[4]->_name = "M'1\" ; system \"x";
  // The base name has a quote too, since it goes into the same title.
  const std::string base = _dir / "q'";
  _info.drawRoutedElements(_context, base.c_str(), false);
  // File names use the layer name as it is. Only the title doubles the single quotes, which is how
  // gnuplot writes one inside such a string; the double quote needs no change there.
  const std::string s = readText(base + "_" + _context._layers[4]->_name + ".plt");
  EXPECT_NE(s.find("\nset title '" + _dir.path() + "/q'' Layer: M''1\" ; system \"x' font"),
            std::string::npos)
      << s;
}

}  // namespace
