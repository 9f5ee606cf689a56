#include "floorplanner/DovrelDBFromRBP.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "HGraph/hgWDims.h"
#include "testsupport/testFiles.h"

using dovrelfp::Net;

namespace {

// p1 is a pad; a0 (a macro, 10.2 x 4) and a1 are the region's cells; a2 is
// a fixed 4 x 2 cell; a3 and the b's sit elsewhere.
struct Region {
  std::unique_ptr<HGraphWDimensions> hg;
  PlacementWOrient pl;
  std::vector<unsigned> cells{1, 2};
  BBox region{0, 0, 100, 100};

  Region() {
    std::ostringstream nodes, nets;
    const int numB = 200;
    nodes << "X nodes 1.0\nNumNodes : " << 5 + numB << "\nNumTerminals : 1\n"
          << "p1 0 0 terminal\na0 10.2 4\na1 6 6\na2 4 2\na3 2 2\n";
    for (int i = 0; i < numB; ++i) nodes << "b" << i << " 2 2\n";
    nets << "X nets 1.0\nNumNets : 7\nNumPins : " << 3 + 2 + 2 + 3 + 2 + 200 + 201 << "\n"
         << "NetDegree : 3 extent\na0 B : -1 -1\na0 B : 1 1\na1 B\n"
         << "NetDegree : 2 toPad\na1 B\np1 B\n"
         << "NetDegree : 2 toA3\na1 B : 3 0\na3 B\n"
         << "NetDegree : 3 spanning\na1 B\np1 B\na3 B\n"
         << "NetDegree : 2 toA3again\na0 B\na3 B\n";
    nets << "NetDegree : 200 big200\na1 B\n";
    for (int i = 0; i < 199; ++i) nets << "b" << i << " B\n";
    nets << "NetDegree : 201 big201\na0 B\n";
    for (int i = 0; i < 200; ++i) nets << "b" << i << " B\n";
    zovtest::writeText("./region.nodes", nodes.str());
    zovtest::writeText("./region.nets", nets.str());
    testing::internal::CaptureStdout();
    hg = std::make_unique<HGraphWDimensions>("region.nodes", "region.nets", nullptr);
    testing::internal::GetCapturedStdout();
    hg->_isMacro[1] = true;
    pl = PlacementWOrient(hg->getNumNodes());
    pl[0] = Point(-5, -5);
    pl[1] = Point(10, 20);
    pl[2] = Point(30, 40);
    pl[3] = Point(60, 70);
    pl.setOrient(3, Orient("E"));
    pl[4] = Point(150, 120);
    for (int i = 0; i < numB; ++i) pl[5 + i] = Point(50, 50);
  }
};

const Net* findNet(DovrelDBFromRBP& db, const std::string& name) {
  for (const Net& n : db.getNets()->_nets)
    if (n._name == name) return &n;
  return nullptr;
}

}  // namespace

TEST(FpRegion, BlocksTerminalsAndNets) {
  Region r;
  DovrelDBFromRBP db(r.pl, *r.hg, r.cells, r.region, true, false, 1.f, 1.f);
  ASSERT_EQ(db.getNumNodes(), 2u);
  const auto& b = db.getNodes()->_nodes;
  EXPECT_EQ(b[0]._name, "a0");
  EXPECT_FLOAT_EQ(b[0]._width, 10.2f);
  EXPECT_TRUE(b[0]._isOrientFixed);
  EXPECT_FALSE(b[1]._isOrientFixed);
  EXPECT_EQ(b[1]._placement.x, 30.f);

  // A pin with an extent gives two pins on its block.
  const Net* ext = findNet(db, "extent");
  ASSERT_NE(ext, nullptr);
  ASSERT_EQ(ext->_pins.size(), 3u);
  EXPECT_NEAR(ext->_pins[0]._origOffsetX, 4.1 / 10.2 - 0.5, 1e-6);
  EXPECT_FLOAT_EQ(ext->_pins[0]._origOffsetY, -0.25f);
  EXPECT_NEAR(ext->_pins[1]._origOffsetX, 6.1 / 10.2 - 0.5, 1e-6);
  EXPECT_FLOAT_EQ(ext->_pins[1]._offsetY, 0.25f);
  EXPECT_EQ(ext->_pins[2]._nodeIndex, 1);
  EXPECT_FALSE(ext->_pins[2]._isTerminal);

  // Terminals: the pad below-left goes to (0, 0), a3 beyond the top right
  // to (100, 100); a3 is met on two nets and stays one terminal, made by the
  // first pin met (a0's net comes first).
  const auto& t = db.getNodes()->_terminals;
  ASSERT_EQ(t.size(), 201u);  // a3, p1, then the b's of big200
  EXPECT_EQ(t[0]._name, "a3");
  EXPECT_EQ(t[0]._placement.x, 100.f);
  EXPECT_EQ(t[0]._placement.y, 100.f);
  EXPECT_EQ(t[1]._name, "p1");
  EXPECT_EQ(t[1]._placement.x, 0.f);
  EXPECT_EQ(t[1]._placement.y, 0.f);
  EXPECT_EQ(t[2]._name, "b0");
  EXPECT_EQ(t[2]._placement.x, 51.f);
  const Net* toA3 = findNet(db, "toA3");
  ASSERT_NE(toA3, nullptr);
  EXPECT_EQ(toA3->_pins[1]._nodeIndex, 0);
  EXPECT_TRUE(toA3->_pins[1]._isTerminal);
  EXPECT_FLOAT_EQ(toA3->_pins[0]._origOffsetX, 0.5f);
  EXPECT_EQ(findNet(db, "toA3again")->_weight, 1.f);

  EXPECT_EQ(findNet(db, "spanning"), nullptr);
  EXPECT_NE(findNet(db, "big200"), nullptr);
  EXPECT_EQ(findNet(db, "big201"), nullptr);
  for (unsigned k = 0; k < db.getNets()->size(); ++k)
    EXPECT_EQ(db.getNets()->_nets[k]._index, (int)k);
}

// A macro is packed turned only where its symmetry allows a quarter turn;
// an empty symmetry says nothing unless the design states symmetries.
TEST(FpRegion, MacroTurnsOnlyWhereItsSymmetryAllows) {
  Region r;
  struct Case {
    bool stated;
    const char* symmetry;
    bool orientFixed;
  } cases[] = {
      {false, "", false},   {true, "", true},         {true, "X Y", true},
      {false, "X Y", true}, {true, "R90 X Y", false}, {false, "R90", false},
  };
  for (const Case& c : cases) {
    r.hg->_nodeSymmetries[1] = Symmetry(c.symmetry);
    r.hg->_nodeSymmetries[2] = Symmetry(c.symmetry);
    DovrelDBFromRBP db(r.pl, *r.hg, r.cells, r.region, false, false, 1.f, 1.f, c.stated);
    const auto& b = db.getNodes()->_nodes;
    EXPECT_EQ(b[0]._isOrientFixed, c.orientFixed) << c.stated << " '" << c.symmetry << "'";
    EXPECT_FALSE(b[1]._isOrientFixed);  // not a macro: its orientation is not taken
  }
}

TEST(FpRegion, SnappedMacroAndResults) {
  Region r;
  DovrelDBFromRBP db(r.pl, *r.hg, r.cells, r.region, false, true, 1.f, 1.f);
  const auto& b = db.getNodes()->_nodes;
  EXPECT_FLOAT_EQ(b[0]._width, 11.f);
  EXPECT_FLOAT_EQ(b[0]._height, 4.f);
  EXPECT_FLOAT_EQ(b[1]._width, 6.f);
  EXPECT_FALSE(b[0]._isOrientFixed);

  std::vector<bool> flags(r.hg->getNumNodes(), false);
  flags[2] = flags[3] = true;
  db.markNodesNeedingFP(flags);
  EXPECT_FALSE(b[0]._needsFP);
  EXPECT_TRUE(b[1]._needsFP);

  db.getNodes()->changeOrient(0, dovrelfp::FW, *db.getNets());
  db.shiftDesign(dovrelfp::Point{1, 2});
  const auto& locs = db.getNodeLocs();
  ASSERT_EQ(locs.size(), 2u);
  EXPECT_EQ(locs[0].x, 11.0);
  EXPECT_EQ(locs[1].y, 42.0);
  const auto& ors = db.getNodeOrients();
  EXPECT_EQ(ors[0], Orient("FW"));
  EXPECT_EQ(ors[1], Orient("N"));
}

TEST(FpRegion, RotatedFixedCellBecomesATurnedObstacle) {
  Region r;
  DovrelDBFromRBP db(r.pl, *r.hg, r.cells, r.region, false, false, 1.f, 1.f);
  db.addObstacles(r.pl, *r.hg, std::vector<unsigned>{3});
  ASSERT_EQ(db.getNumObstacles(), 1u);
  const auto& o = db.getObstacles()->_nodes[0];
  EXPECT_FLOAT_EQ(o._width, 2.f);
  EXPECT_FLOAT_EQ(o._height, 4.f);
  EXPECT_TRUE(o._isOrientFixed);
  EXPECT_EQ(o._placement.x, 60.f);
  EXPECT_EQ(db._obstacleFrame[0], 100.f);
}

TEST(FpRegion, NetTouchingTheRegionWithinToleranceSpans) {
  Region r;
  // The pad's pin and a3's reach the region's corners only within tolerance.
  r.pl[0] = Point(1e-7, 1e-7);
  r.pl[4] = Point(98.99995, 98.99995);
  DovrelDBFromRBP db(r.pl, *r.hg, r.cells, r.region, false, false, 1.f, 1.f);
  EXPECT_EQ(findNet(db, "spanning"), nullptr);
  r.pl[0] = Point(0.01, 0.01);
  DovrelDBFromRBP inside(r.pl, *r.hg, r.cells, r.region, false, false, 1.f, 1.f);
  EXPECT_NE(findNet(inside, "spanning"), nullptr);
}

// A cell left out is in no net and no terminal: a net left with one cell is
// none, and one it made span the region does so no longer.
TEST(FpRegion, LeftOutCellIsInNoNet) {
  Region r;
  DovrelDBFromRBP all(r.pl, *r.hg, r.cells, r.region, false, false, 1.f, 1.f);
  ASSERT_NE(findNet(all, "toA3"), nullptr);
  ASSERT_NE(findNet(all, "toA3again"), nullptr);
  ASSERT_EQ(findNet(all, "spanning"), nullptr);
  DovrelDBFromRBP db(r.pl, *r.hg, r.cells, r.region, false, false, 1.f, 1.f, false, {4});
  EXPECT_EQ(findNet(db, "toA3"), nullptr);
  EXPECT_EQ(findNet(db, "toA3again"), nullptr);
  const Net* spanning = findNet(db, "spanning");
  ASSERT_NE(spanning, nullptr);
  EXPECT_EQ(spanning->_pins.size(), 2u);
  EXPECT_NE(findNet(db, "toPad"), nullptr);
  EXPECT_NE(findNet(db, "extent"), nullptr);
  EXPECT_EQ(db.getNets()->_nets.size(), all.getNets()->_nets.size() - 1);
  for (const auto& t : db.getNodes()->_terminals) EXPECT_NE(t._name, "a3");
}
