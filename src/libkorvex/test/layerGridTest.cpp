/*
 * Checks the stages that run before any net is routed: reading the routing layers and their
 * tracks, sizing and building the gcell grid, mapping points to gcells, and classifying nets. The
 * cases build a small design in memory, put layers or DEF-style properties on it, and then read
 * back the public fields of a grRoute. Order matters in the grid tests: getLayerInfo supplies the
 * pitches, setCellSize turns them into a gcell size, and createGraph derives the counts from that
 * size. Console text is captured, partly to keep the test log quiet and partly because the
 * messages themselves are compared.
 */
#include <gtest/gtest.h>

#include "design.h"
#include "libkorvex/grRoute.h"
#include "libkorvex/grTracks.h"

namespace {

// Runs getLayerInfo with its console output captured, so callers can assert on the result alone.
// It has to come after the layers, properties and explicit reserves are set up, since those are
// what the call reads.
bool layersOf(grRoute& r) {
  bool ok = false;
  capture([&] { ok = r.getLayerInfo(); });
  return ok;
}

}  // namespace

// M2 is added before M1, yet M1 (number 3) gets index 0 and M2 (number 7) index 1, so creation
// order does not decide. The "pin" and "boundary" entries named M2 are no routing layers of their
// own: they are folded into M2's record, which leaves three layers.
TEST(LayerInfo, RoutingLayersInTechnologyOrderWithTheirRecords) {
  Design d;
  d.layer(7, "M2", 1, 140, 70, 70);
  d.layer(3, "M1", 0, 200, 60, 80);
  d.layer(8, "M2", 1, 0, 0, 0, 0, "pin", 0);
  d.layer(9, "M2", 1, 0, 0, 0, 0, "boundary", 0);
  d.layer(12, "M3", 0, 280);
  grRoute r(&d.top);
  // The first argument is a routing layer index, not a layer number: 2 means M3, whose number is
  // 12.
  r.setLayerReserve(2, 0.25);
  ASSERT_TRUE(layersOf(r));
  ASSERT_EQ(r.numLayers, 3u);
  EXPECT_EQ(r.layers[0].layer, 3);
  EXPECT_EQ(r.layers[0].dir, 0);
  EXPECT_EQ(r.layers[1].layer, 7);
  EXPECT_EQ(r.layers[1].dir, 1);
  EXPECT_EQ(r.layers[1].pitch, 140);
  // The x pitch comes from the vertical layer, whose tracks are spaced along x, and the y pitch
  // from a horizontal one. Of the two horizontal layers M1's 200 is used, not M3's 280.
  EXPECT_EQ(r.pitchX, 140);
  EXPECT_EQ(r.pitchY, 200);
  EXPECT_EQ(r.layerInfo[1].name, "M2");
  EXPECT_EQ(r.layerInfo[1].pinLayer, 8);
  EXPECT_EQ(r.layerInfo[1].boundaryLayer, 9);
  EXPECT_EQ(r.layerInfo[0].pinLayer, -1);
  EXPECT_EQ(r.layerInfo[0].width, 60);
  EXPECT_EQ(r.layerInfo[0].spacing, 80);
  // Indices 0 and 1 were given no reserve and show the defaults; index 2 shows the explicit 0.25.
  EXPECT_DOUBLE_EQ(r.layerInfo[0].reserve, 0.9);
  EXPECT_DOUBLE_EQ(r.layerInfo[1].reserve, 0.8);
  EXPECT_DOUBLE_EQ(r.layerInfo[2].reserve, 0.25);
  // Pin purpose layers map to the routing layer of the same name.
  EXPECT_EQ(r.layerIndex(8), 1);
  EXPECT_EQ(r.layerIndex(12), 2);
  // A number that belongs to no known layer gives -1, which callers must test before using the
  // result as an index.
  EXPECT_EQ(r.layerIndex(5), -1);
  EXPECT_EQ(r.layerIndex(-1), -1);
  grPin steiner;
  steiner.kind = 2;
  steiner.layer = 3;
  // Layer 3 is M1 and would map to index 0, but kind 2 marks a Steiner point, which is bound to no
  // layer, so the answer is -1 whatever its layer field holds.
  EXPECT_EQ(r.pinLayerIndex(&steiner), -1);
  grPin pin;
  pin.layer = 8;
  EXPECT_EQ(r.pinLayerIndex(&pin), 1);
}

// With no layer in the other direction there is no pitch to read for the second axis, so the same
// value serves both. It is 190 from the first layer, not 400 from the second.
TEST(LayerInfo, OneDirectionStackUsesItsPitchForBothAxes) {
  struct Case {
    int32_t dir;
  } cases[] = {{0}, {1}};
  for (const Case& c : cases) {
    Design d;
    d.layer(1, "M1", c.dir, 190);
    d.layer(2, "M2", c.dir, 400);
    grRoute r(&d.top);
    ASSERT_TRUE(layersOf(r));
    EXPECT_EQ(r.pitchX, 190) << c.dir;
    EXPECT_EQ(r.pitchY, 190) << c.dir;
  }
}

// Reserves resolve in two steps: an explicit value wins, otherwise the default at the same index
// applies. Both are limited to 0..1, and -1 in layerReserves means "not set".
TEST(LayerInfo, ReservesFromExplicitThenDefaults) {
  Design d;
  for (int32_t n = 1; n <= 4; ++n) d.layer(n, "M" + std::to_string(n), n % 2, 100);
  grRoute r(&d.top);
  // Setting index 3 on an empty list grows it to four entries and fills the gap with -1.
  r.setLayerReserve(3, 0.5);
  EXPECT_EQ(r.layerReserves, (std::vector<double>{-1.0, -1.0, -1.0, 0.5}));
  // Explicit values are clamped as they are stored, -0.2 to 0 and 7.0 to 1. That keeps a negative
  // input from being mistaken for the -1 marker.
  r.setLayerReserve(0, -0.2);
  r.setLayerReserve(1, 7.0);
  EXPECT_EQ(r.layerReserves, (std::vector<double>{0.0, 1.0, -1.0, 0.5}));
  // Index 2 has no explicit value, so it takes the default -0.5, clamped to 0. Index 3 has no
  // default here and relies on its explicit 0.5.
  r.defaultReserves = {0.9, 0.8, -0.5};
  ASSERT_TRUE(layersOf(r));
  EXPECT_DOUBLE_EQ(r.layerInfo[0].reserve, 0.0);
  EXPECT_DOUBLE_EQ(r.layerInfo[1].reserve, 1.0);
  EXPECT_DOUBLE_EQ(r.layerInfo[2].reserve, 0.0);
  EXPECT_DOUBLE_EQ(r.layerInfo[3].reserve, 0.5);
}

// A layer takes its tracks from a matching TRACKS statement, or generates them from pitch and
// offset when none matches. Statement tracks are not cut to the boundary: 120 tracks from 7 in
// steps of 10 end at 1197, past the top at 1000, and the count is still 120. Generated ones are:
// 100 - 50 = 50 lies below the range, so they are 250, 450, 650 and 850, and 1050 is out.
TEST(LayerInfo, TrackChoice) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> props;
    std::vector<int32_t> expectFirst;  // first tracks of horizontal layer M1
    size_t expectCount;
  } cases[] = {
      // The largest count wins.
      {{{"TRACKS1", "Y 5 DO 100 STEP 10 LAYER M1"}, {"TRACKS2", "Y 7 DO 120 STEP 10 LAYER M1"}},
       {7, 17},
       120},
      // On equal counts the first one read.
      {{{"TRACKS1", "Y 5 DO 100 STEP 10 LAYER M1"}, {"TRACKS2", "Y 7 DO 100 STEP 10 LAYER M1"}},
       {5, 15},
       100},
      // An x statement does not serve a horizontal layer; nor does another layer's: the
      // tracks come from pitch 200 and offset -50 over the boundary's y range 100..1000.
      {{{"TRACKS1", "X 5 DO 100 STEP 10 LAYER M1"}, {"TRACKS2", "Y 7 DO 100 STEP 10 LAYER M1x"}},
       {250, 450},
       4},
      // Unparsable statements are ignored.
      {{{"TRACKS1", "Y 5 DO 100 STEP 0 LAYER M1"},
        {"TRACKS2", "Z 7 DO 100 STEP 10 LAYER M1"},
        {"TRACKS3", "Y 5 DO 0 STEP 10 LAYER M1"},
        {"TRACK", "Y 5 DO 100 STEP 10"}},
       {250, 450},
       4},
  };
  for (const Case& c : cases) {
    Design d({0, 100, 1000, 1000});
    d.layer(1, "M1", 0, 200, 0, 0, -50);
    for (const auto& p : c.props) d.top.dbAddProp(p.first, p.second);
    grRoute r(&d.top);
    ASSERT_TRUE(layersOf(r));
    const std::vector<int32_t>& t = r.layerInfo[0].tracks;
    // Must be an ASSERT: the next lines index the first two tracks and need them to exist.
    ASSERT_EQ(t.size(), c.expectCount) << c.props[0].second;
    EXPECT_EQ(t[0], c.expectFirst[0]);
    EXPECT_EQ(t[1], c.expectFirst[1]);
  }
}

// Both readers pick properties by the start of their name and keep property order. Of the six
// GCELL entries three survive: the axis Q, the zero count and the name without GRID drop out.
TEST(TrackReaders, ParseTheStatementsInPropertyOrder) {
  Design d;
  d.top.dbAddProp("GCELLGRID Y", "Y 10 DO 20 STEP 300");
  d.top.dbAddProp("GCELLGRIDX", "X 0 DO 41 STEP 3000");
  d.top.dbAddProp("GCELLGRID bad", "Q 0 DO 41 STEP 3000");
  d.top.dbAddProp("GCELLGRID zero", "X 0 DO 0 STEP 3000");
  d.top.dbAddProp("GCELLGRID step0", "X 0 DO 10 STEP 0");
  d.top.dbAddProp("GCELL", "X 0 DO 10 STEP 10");
  d.top.dbAddProp("TRACKS M2", "X 150 DO 500 STEP 300 LAYER M2");
  std::vector<grGcellGrid> g = grReadGcellGrid(&d.top);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_FALSE(g[0].isX);
  EXPECT_EQ(g[0].start, 10);
  EXPECT_EQ(g[0].count, 20);
  EXPECT_EQ(g[0].step, 300);
  EXPECT_TRUE(g[1].isX);
  // A zero step is kept in a GCELLGRID, unlike in a TRACKS statement, so users of this list have
  // to check the step themselves.
  EXPECT_EQ(g[2].step, 0);
  std::vector<grTrackPattern> t = grReadTracks(&d.top);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_TRUE(t[0].isX);
  EXPECT_EQ(t[0].start, 150);
  EXPECT_EQ(t[0].count, 500);
  EXPECT_EQ(t[0].step, 300);
  EXPECT_EQ(t[0].layer, "M2");
}

// Three tracks of pitch 100 make a 300 wide gcell, and a partial gcell counts as a whole one: 1000
// / 300 gives 4, 900 / 300 gives 3. Zero and negative widths still give one gcell.
TEST(GcellGrid, CountsFollowTheBoundaryExtent) {
  struct Case {
    int32_t width;
    int32_t expect;
  } cases[] = {{1000, 4}, {900, 3}, {0, 1}, {-5, 1}};
  for (const Case& c : cases) {
    Design d({100, 0, 100 + c.width, 600});
    d.layer(1, "M1", 0, 100);
    d.layer(2, "M2", 1, 100);
    grRoute r(&d.top);
    r.tracksPerGcellX = r.tracksPerGcellY = 3;
    ASSERT_TRUE(layersOf(r));
    Captured out = capture([&] {
      r.setCellSize();
      r.createGraph();
    });
    EXPECT_EQ(r.gcellsX, c.expect) << c.width;
    EXPECT_EQ(r.gcellsY, 2);
    // The offset is the negated left edge of the boundary, to be added to a coordinate before
    // dividing by the gcell width.
    EXPECT_EQ(r.offsetX, -100);
    EXPECT_EQ(r.graph->numX, static_cast<uint32_t>(c.expect));
    EXPECT_EQ(out.out,
              "createGraph\nGcells in x = " + std::to_string(c.expect) + "\nGcells in y = 2\n");
  }
}

// The DEF grid is used when both axes have a statement with a nonzero step. The x statement with
// step 0 is passed over although its count of 30 is larger.
TEST(GcellGrid, DefGridTakesPrecedenceWhenComplete) {
  Design d({0, 0, 10000, 10000});
  d.layer(1, "M1", 0, 100);
  d.layer(2, "M2", 1, 100);
  d.top.dbAddProp("GCELLGRIDX1", "X 50 DO 10 STEP 2000");
  d.top.dbAddProp("GCELLGRIDX2", "X 0 DO 30 STEP 0");
  d.top.dbAddProp("GCELLGRIDY1", "Y -20 DO 5 STEP 3000");
  grRoute r(&d.top);
  r.useDefGcellGrid = true;
  bool ok = false;
  Captured c = capture([&] { ok = r.route(); });
  ASSERT_TRUE(ok) << c.err;
  EXPECT_TRUE(r.defGcellGridUsed);
  EXPECT_EQ(r.gcellWidth, 2000);
  EXPECT_EQ(r.gcellHeight, 3000);
  EXPECT_EQ(r.offsetX, -50);
  EXPECT_EQ(r.offsetY, 20);
  // The counts come from the boundary and not from DO: (10000 - 50) / 2000 rounds up to 5, and
  // (10000 + 20) / 3000 rounds up to 4.
  EXPECT_EQ(r.gcellsX, 5);
  EXPECT_EQ(r.gcellsY, 4);
  EXPECT_NE(c.out.find("Using DEF GCELLGRID: origin (50, -20), gcell 2000 x 3000\n"),
            std::string::npos);

  // Without a usable y statement the tracks per gcell decide.
  Design e({0, 0, 10000, 10000});
  e.layer(1, "M1", 0, 100);
  e.layer(2, "M2", 1, 100);
  e.top.dbAddProp("GCELLGRIDX1", "X 50 DO 10 STEP 2000");
  e.top.dbAddProp("GCELLGRIDY1", "Y 0 DO 10 STEP 0");
  grRoute s(&e.top);
  s.useDefGcellGrid = true;
  s.tracksPerGcellX = s.tracksPerGcellY = 4;
  c = capture([&] { ok = s.route(); });
  ASSERT_TRUE(ok);
  EXPECT_FALSE(s.defGcellGridUsed);
  // Back to tracks per gcell: 4 tracks of pitch 100. The usable x statement is dropped too, so the
  // two axes never mix sources here.
  EXPECT_EQ(s.gcellWidth, 400);
  EXPECT_NE(c.err.find("Global route: no DEF GCELLGRID in both X and Y, using tracks per gcell\n"),
            std::string::npos);
}

// The grid is 3 x 2 gcells of 300. The upper boundary is exclusive, so x = 899 is in column 2
// while x = 900 is outside and clamped to it. A point that is off on both axes, such as (5000,
// -7), gives one message.
TEST(GcellGrid, PointsOutsideAreClamped) {
  Design d({0, 0, 900, 600});
  d.layer(1, "M1", 0, 100);
  d.layer(2, "M2", 1, 100);
  grRoute r(&d.top);
  r.tracksPerGcellX = r.tracksPerGcellY = 3;
  ASSERT_TRUE(layersOf(r));
  capture([&] {
    r.setCellSize();
    r.createGraph();
  });
  struct Case {
    int32_t x, y, cx, cy;
    bool warned;
  } cases[] = {
      {0, 0, 0, 0, false},   {299, 300, 0, 1, false}, {899, 599, 2, 1, false}, {-1, 10, 0, 0, true},
      {900, 10, 2, 0, true}, {10, 600, 0, 1, true},   {5000, -7, 2, 0, true},
  };
  for (const Case& c : cases) {
    grPoint p;
    Captured out = capture([&] { p = r.gcellOf(c.x, c.y, "a/Z"); });
    EXPECT_EQ(p.x, c.cx) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.cy) << c.x << "," << c.y;
    if (c.warned) {
      EXPECT_EQ(out.err, "Pin a/Z at (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                             ") is outside the gcell grid, clamped\n");
    } else {
      EXPECT_EQ(out.err, "");
    }
  }
}

// Three nets count: big with 10 pins, io with 3 and empty with 0, so the average is 13 / 3 =
// 4.333. The two ports of io's terminal count as a pin each, next to its instance pin. Being
// special does not exclude io; the power and ground types do exclude vdd and gnd. Ten pins fall in
// the open last bucket.
TEST(NetStats, CountsSignalNetsAndTheirPins) {
  Design d;
  norb::cellView cell(&d.lib, "AND");
  norb::term* a = cell.createTerm("A", norb::signalSig, 0);
  norb::inst* u = d.top.createInst("u", &cell, {0, 0}, norb::R0);
  norb::net* big = d.top.createNet("big", norb::signalSig, false);
  for (int i = 0; i < 10; ++i) d.top.createInstPin(big, u, a);
  norb::net* io = d.top.createNet("io", norb::clockSig, true);
  norb::term* pin = d.top.createTerm("io", norb::signalSig, 2);
  pin->addPort({0, 0, 1, 1}, 1);
  pin->addPort({5, 5, 6, 6}, 1);
  io->addTerm(pin);
  d.top.createInstPin(io, u, a);
  d.top.createNet("vdd", norb::powerSig, true);
  d.top.createNet("gnd", norb::groundSig, false);
  d.top.createNet("empty", norb::signalSig, false);
  grRoute r(&d.top);
  uint64_t n = 0;
  Captured c = capture([&] { n = r.getNetStats(); });
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(c.out,
            "getNetStats\nNumber of nets = 3\nAv. pins/net = 4.333\nMax pins/net = 10 (net big)\n"
            "Distribution:\n0 pins: 1 nets\n1 pins: 0 nets\n2 pins: 0 nets\n3 pins: 1 nets\n"
            "4 pins: 0 nets\n5 pins: 0 nets\n6 pins: 0 nets\n7 pins: 0 nets\n8 pins: 0 nets\n"
            "9 pins: 0 nets\n> 9 pins: 1 nets\n");

  // With no nets the average must print as 0.000 instead of dividing by zero, and the name of the
  // largest net stays blank.
  Design none;
  grRoute s(&none.top);
  c = capture([&] { n = s.getNetStats(); });
  EXPECT_EQ(n, 0u);
  EXPECT_NE(c.out.find("Av. pins/net = 0.000\nMax pins/net = 0 (net )\n"), std::string::npos);
}

// The net's own type decides first. Failing that, the connections are looked at, and just for
// special nets.
TEST(SupplyNets, ByOwnTypeOrBySpecialConnections) {
  Design d;
  norb::cellView cell(&d.lib, "TAP");
  norb::term* vdd = cell.createTerm("VDD", norb::powerSig, 0);
  norb::term* a = cell.createTerm("A", norb::signalSig, 0);
  norb::inst* u = d.top.createInst("u", &cell, {0, 0}, norb::R0);
  grRoute r(&d.top);

  EXPECT_TRUE(r.isSupplyNet(d.top.createNet("p", norb::powerSig, false)));
  EXPECT_TRUE(r.isSupplyNet(d.top.createNet("g", norb::groundSig, false)));
  // Not special: its connections do not matter.
  norb::net* plain = d.top.createNet("plain", norb::signalSig, false);
  d.top.createInstPin(plain, u, vdd, norb::instPinConnectedFlag);
  EXPECT_FALSE(r.isSupplyNet(plain));
  // Special, to a supply terminal through a flagged instance pin.
  norb::net* s1 = d.top.createNet("s1", norb::signalSig, true);
  d.top.createInstPin(s1, u, vdd, norb::instPinConnectedFlag);
  EXPECT_TRUE(r.isSupplyNet(s1));
  // Special, but the pin is not flagged or the terminal is a signal.
  norb::net* s2 = d.top.createNet("s2", norb::signalSig, true);
  d.top.createInstPin(s2, u, vdd, 0);
  // Each pin of s2 meets one half of the condition, the flag or the supply terminal. Both have to
  // hold on the same pin.
  d.top.createInstPin(s2, u, a, norb::instPinConnectedFlag);
  EXPECT_FALSE(r.isSupplyNet(s2));
  // Special, with a supply terminal of the design.
  norb::net* s3 = d.top.createNet("s3", norb::signalSig, true);
  s3->addTerm(d.top.createTerm("VSS", norb::groundSig, 0));
  EXPECT_TRUE(r.isSupplyNet(s3));
}
