// Routed nets written back as DEF: a design loaded with its routing section
// and written with routing gives the wiring it was read from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DB/DB.h"
#include "lefdef/defReader.h"
#include "testsupport/testFiles.h"

namespace {

const std::string kLef = ZOV_TEST_DATA "/routed.lef";
const std::string kDef = ZOV_TEST_DATA "/routed.def";

// A net as the DEF reader gives it: connections, and every path as the
// texts of its elements ("*" resolved).
struct NetText {
  std::vector<std::pair<std::string, std::string>> pins;
  std::vector<std::vector<std::string>> paths;
};
using NetsText = std::map<std::string, NetText>;

int onNet(defrCallbackType_e, defiNet* n, defiUserData ud) {
  NetText& net = (*static_cast<NetsText*>(ud))[n->name()];
  for (int k = 0; k < n->numConnections(); ++k) net.pins.emplace_back(n->instance(k), n->pin(k));
  std::sort(net.pins.begin(), net.pins.end());
  for (int i = 0; i < n->numPaths(); ++i) {
    defiPath* p = n->path(i);
    std::vector<std::string> path;
    p->initTraverse();
    for (int kind = p->next(); kind != DEFIPATH_DONE; kind = p->next()) {
      if (kind == DEFIPATH_LAYER) {
        path.push_back(std::string("LAYER ") + p->getLayer());
      } else if (kind == DEFIPATH_VIA) {
        path.push_back(std::string("VIA ") + p->getVia());
      } else if (kind == DEFIPATH_TAPER) {
        path.push_back("TAPER");
      } else if (kind == DEFIPATH_POINT) {
        int x = 0, y = 0, ext = 0;
        p->getPoint(&x, &y);
        std::string t = "( " + std::to_string(x) + " " + std::to_string(y);
        if (p->getExtension(&ext)) t += " " + std::to_string(ext);
        path.push_back(t + " )");
      } else {
        path.push_back("kind " + std::to_string(kind));
      }
    }
    net.paths.push_back(path);
  }
  return 0;
}

NetsText readNets(const std::string& def) {
  NetsText nets;
  defrInit();
  defrSetAddPathToNet();
  defrSetNetCbk(onNet);
  FILE* f = std::fopen(def.c_str(), "r");
  EXPECT_NE(f, nullptr) << def;
  if (!f) return nets;
  EXPECT_EQ(defrRead(f, def.c_str(), &nets, 1), 0) << def;
  std::fclose(f);
  return nets;
}

class RoutedNets : public ::testing::Test {
 protected:
  RoutedNets() : RoutedNets(kLef) {}
  explicit RoutedNets(const std::string& lef) : _lef(lef) {
    zovtest::writeText(_dir / "routed.aux", "LEFDEF : " + lef + " " + kDef + "\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    _db = std::make_unique<DB>((_dir / "routed.aux").c_str());
    _db->routingInfo.readLEFDEF(_db->design, _db->context, (_dir / "routed.aux").c_str());
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
  }

  // The design's header, components and nets with routing, as a DEF file.
  std::string save() const {
    const std::string path = _dir / "out.def";
    std::ofstream out(path);
    _db->saveDEFpreamble(out);
    _db->saveDEFcomponents(out, true);
    _db->saveDEFnets(out, true);
    _db->saveDEFclose(out);
    return path;
  }

  // The routing section read from `def` against the same design.
  std::unique_ptr<dbRoutingInfo> rescan(const std::string& def) const {
    auto info = std::make_unique<dbRoutingInfo>();
    testing::internal::CaptureStdout();
    info->readLEFDEF(_db->design, _db->context, _lef.c_str(), def.c_str());
    testing::internal::GetCapturedStdout();
    return info;
  }

  zovtest::ScratchDir _dir;
  std::string _lef;
  std::unique_ptr<DB> _db;
};

// The same design under a library of twice the DEF's units.
std::string finerLef() {
  static const zovtest::ScratchDir dir;
  std::string text;
  for (const std::string& line : zovtest::readLines(kLef))
    text += (line.find("DATABASE MICRONS 1000") != std::string::npos ? "  DATABASE MICRONS 2000 ;"
                                                                     : line) +
            "\n";
  const std::string path = dir / "routed2000.lef";
  zovtest::writeText(path, text);
  return path;
}

class RoutedNetsInFinerUnits : public RoutedNets {
 protected:
  RoutedNetsInFinerUnits() : RoutedNets(finerLef()) {}
};

TEST_F(RoutedNetsInFinerUnits, WiringIsWrittenInTheDEFsUnits) {
  // Held in the library's units, written back in the DEF's.
  const dbRoutedNet& a = *_db->routingInfo._routedNets.at(_db->routingInfo.findNet("a"));
  ASSERT_FALSE(a._wires.empty());
  EXPECT_EQ(a._wires[0].start, Point(0, 200000));
  const NetsText in = readNets(kDef), back = readNets(save());
  ASSERT_EQ(back.size(), in.size());
  for (const auto& [name, net] : in) {
    ASSERT_TRUE(back.count(name)) << name;
    EXPECT_EQ(back.at(name).paths, net.paths) << name;
  }
}

TEST_F(RoutedNets, WiringReadsBackPointForPoint) {
  const std::string out = save();
  const NetsText in = readNets(kDef), back = readNets(out);
  ASSERT_EQ(in.size(), 6u);
  ASSERT_EQ(back.size(), in.size());
  for (const auto& [name, net] : in) {
    ASSERT_TRUE(back.count(name)) << name;
    EXPECT_EQ(back.at(name).paths, net.paths) << name;
    // Net f has one pin and is not in the netlist: its pin is kept too.
    EXPECT_EQ(back.at(name).pins, net.pins) << name;
  }
  EXPECT_EQ(in.at("f").paths.size(), 2u);  // its unshielded wire included
  EXPECT_EQ(in.at("b").paths.size(), 4u);  // the fixture has its NEW wires
  EXPECT_TRUE(back.at("e").paths.empty());

  // The wiring keywords and pieces of every statement, as the routing
  // section reads them.
  const auto again = rescan(out);
  const dbRoutingInfo& first = _db->routingInfo;
  ASSERT_EQ(again->_routedNets.size(), first._routedNets.size());
  for (std::size_t i = 0; i < first._routedNets.size(); ++i) {
    const dbRoutedNet* a = first._routedNets[i].get();
    const dbRoutedNet* b = again->_routedNets[i].get();
    ASSERT_EQ(a == nullptr, b == nullptr) << i;
    if (!a) continue;
    SCOPED_TRACE(a->_name);
    EXPECT_EQ(b->_name, a->_name);
    EXPECT_EQ(b->_type, a->_type);
    ASSERT_EQ(b->_wires.size(), a->_wires.size());
    for (std::size_t w = 0; w < a->_wires.size(); ++w) {
      EXPECT_EQ(b->_wires[w].type, a->_wires[w].type);
      EXPECT_EQ(b->_wires[w].firstElement, a->_wires[w].firstElement);
    }
    ASSERT_EQ(b->_elements.size(), a->_elements.size());
    for (std::size_t k = 0; k < a->_elements.size(); ++k) {
      EXPECT_EQ(b->_elements[k]._type, a->_elements[k]._type);
      EXPECT_EQ(b->_elements[k]._origin, a->_elements[k]._origin);
      EXPECT_EQ(b->_elements[k]._length, a->_elements[k]._length);
      EXPECT_EQ(b->_elements[k]._masterVia, a->_elements[k]._masterVia);
      EXPECT_EQ(b->_elements[k]._toLayer, a->_elements[k]._toLayer);
    }
  }
  const dbRoutedNet& c = *first._routedNets.at(_db->routingInfo.findNet("c"));
  ASSERT_EQ(c._wires.size(), 2u);
  EXPECT_EQ(c._wires[0].type, 1);
  EXPECT_EQ(c._wires[1].type, 2);
  EXPECT_EQ(first._routedNets.back()->_name, "f");
}

TEST_F(RoutedNets, WrittenForm) {
  const std::vector<std::string> lines = zovtest::readLines(save());
  std::vector<std::string> nets;
  std::size_t stars = 0;
  for (auto l = std::find(lines.begin(), lines.end(), "NETS 6 ;"); l != lines.end(); ++l) {
    nets.push_back(*l);
    stars += std::count(l->begin(), l->end(), '*');
    if (*l == "END NETS ") break;
  }
  ASSERT_GE(nets.size(), 2u);
  EXPECT_EQ(nets.back(), "END NETS ");
  const auto has = [&](const std::string& line) {
    return std::find(nets.begin(), nets.end(), line) != nets.end();
  };
  // Pins one per line, IO pins by their own name; whole numbers in digits.
  EXPECT_TRUE(has("  - a "));
  EXPECT_TRUE(has("    ( PIN in )"));
  EXPECT_TRUE(has("    ( u1 A )"));
  EXPECT_TRUE(has("    + ROUTED metal2 ( 0 100000 ) ( * 600 ) V12 ( 100 * )"));
  EXPECT_TRUE(has("      NEW metal1 ( 100 600 ) ( * 900 ) ;"));
  EXPECT_TRUE(has("    + FIXED metal2 TAPER ( 6100 600 ) ( * 1200 ) ( 6300 * ) ;"));
  EXPECT_TRUE(has("    + COVER metal1 ( -100 600 ) ( 6300 * ) ;"));
  EXPECT_TRUE(has("    ( u6 A ) ;"));  // e: no wiring, no wiring keyword
  // f: dropped from the netlist for its one pin, written with it.
  EXPECT_TRUE(has("  - f "));
  EXPECT_TRUE(has("    ( u5 A )"));
  EXPECT_TRUE(has("    + NOSHIELD metal2 ( 8300 600 ) ( * 900 ) ;"));
  // Every segment's end repeats one coordinate of the point before it.
  std::size_t segments = 0;
  for (const auto& r : _db->routingInfo._routedNets)
    if (r) segments += r->_segments.size();
  EXPECT_EQ(stars, segments);
}

TEST_F(RoutedNets, PiecesWithoutWireRecordsAreJoinedWhereTheyMeet) {
  // A routed net filled piece by piece: a new wire wherever a piece does
  // not start where the one before it ended, on its layer.
  dbRoutedNet& d = *_db->routingInfo._routedNets.at(_db->routingInfo.findNet("d"));
  d._wires.clear();
  const dbLayer& m1 = *_db->context._layers[0];
  d.addElement(dbRoutingElement(0, Point(7000, 600), Point(7000, 800)), m1);
  const NetsText back = readNets(save());
  const std::vector<std::vector<std::string>> expected = {
      {"LAYER metal1", "( -100 600 )", "( 6300 600 )"},
      {"LAYER metal1", "( 7000 600 )", "( 7000 800 )"}};
  EXPECT_EQ(back.at("d").paths, expected);
}

TEST_F(RoutedNets, RenamedNetIsFatal) {
  dbNet& n = *_db->design._nets.at(_db->routingInfo.findNet("b"));
  EXPECT_DEATH(
      {
        n._name = "b_renamed";
        std::ofstream out(_dir / "bad.def");
        _db->saveDEFnets(out, true);
      },
      "net name does not match");
  // Without routing the plain listing has nothing to match.
  n._name = "b_renamed";
  std::ofstream out(_dir / "plain.def");
  _db->saveDEFnets(out, false);
  out.close();
  EXPECT_EQ(zovtest::readLines(_dir / "plain.def").front(), "NETS 5 ;");
}

}  // namespace
