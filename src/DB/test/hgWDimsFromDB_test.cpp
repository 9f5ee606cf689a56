// The hypergraph built from the database: nodes, pins, kill files, delays.
#include "DB/hgWDimsFromDB.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "DB/DB.h"
#include "DB/test/dbTestDesign.h"
#include "testsupport/testFiles.h"

namespace {

using zovtest::ScratchDir;

// Fixture that runs the whole path: build() installs a filler, writes the .aux set and constructs
// a DB from it, then graph() turns that DB into a hypergraph and keeps the printed text in _out. A
// test can change the DB between the two calls, as the delay test does.
class HGFromDB : public ::testing::Test {
 protected:
  // The filler is process-wide, so it is cleared here to keep this design out of later tests that
  // expect the default.
  void TearDown() override { dbtest::setDesign(nullptr); }

  // INV 20 x 100 (A input, B inout, Y output), cells u0..u3, an IO pin
  // "in"; nets alpha (in, u0/A), beta (u0/Y, u1/A), gamma (u1/Y, u2/B,
  // u3/A, u0/B).
  std::unique_ptr<DB> build(const std::string& auxExtra = "") {
    // Captures nothing, so it can stay installed after build() returns.
    dbtest::setDesign([](DB& db) {
      db.context._bbox = BBox(0, 0, 1000, 1000);
      dbtest::Builder b(db);
      b.layer("M1", dbLayer::ROUTING, dbLayer::HORIZONTAL);
      b.layer("M2", dbLayer::ROUTING, dbLayer::VERTICAL);
      dbSite* core = b.site("core", dbSite::CORE, 10, 100);
      db.context._rows.push_back(new dbRow(core, 0, 0, 0, 10, Orient("N"), 100, "r0"));
      dbMasterCell* inv =
          b.master("INV", dbMasterCellType::CORE, 20, 100,
                   {{"A", "INPUT", 5, 50}, {"B", "INOUT", 10, 40}, {"Y", "OUTPUT", 15, 60}},
                   dbMasterCellType::PadUNKNOWN, core);
      // Added first, so the IO cell has index 0 and u0 to u3 have 1 to 4. ioPin also fixes a
      // placed cell, which makes this one the terminal.
      b.ioPin("in", "OUTPUT", Point(0, 500));
      // The cells are 20 wide and start 20 apart, so they abut without overlap.
      for (int k = 0; k < 4; ++k) b.cell(("u" + std::to_string(k)).c_str(), inv, Point(20 * k, 0));
      b.net("alpha", {"in", "u0/A"});
      b.net("beta", {"u0/Y", "u1/A"});
      b.net("gamma", {"u1/Y", "u2/B", "u3/A", "u0/B"});
      b.finish();
    });
    // Output from the load is captured and dropped, so that _out holds only what the graph
    // constructor prints.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto db = std::make_unique<DB>(
        dbtest::writeDesignFiles(_dir.path(), "DESIGN t ;\n", auxExtra).c_str());
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return db;
  }
  std::unique_ptr<HGraphWDimensionsFromDB> graph(const DB& db) {
    testing::internal::CaptureStdout();
    auto hg = std::make_unique<HGraphWDimensionsFromDB>(db);
    _out = testing::internal::GetCapturedStdout();
    return hg;
  }

  ScratchDir _dir;
  std::string _out;
};

TEST_F(HGFromDB, NodesEdgesAndPins) {
  auto db = build();
  auto hg = graph(*db);
  // Four INV cells plus the cell made for the IO pin.
  ASSERT_EQ(hg->getNumNodes(), 5u);
  EXPECT_EQ(hg->getNumTerminals(), 1u);  // the fixed IO pin, first
  EXPECT_EQ(hg->getNumEdges(), 3u);
  // Two pins on alpha, two on beta and four on gamma.
  EXPECT_EQ(hg->getNumPins(), 8u);
  const unsigned u0 = hg->findNodeIndex("u0");
  ASSERT_NE(u0, UINT_MAX);
  EXPECT_EQ(hg->getNodeWidth(u0), 20);
  EXPECT_EQ(hg->getNodeHeight(u0), 100);
  // The weight is the cell's area, 20 * 100.
  EXPECT_EQ(hg->getWeight(u0), 2000);
  EXPECT_EQ(hg->getNodeByIdx(u0).getName(), "u0");

  const unsigned gamma = hg->findNetIndex("gamma");
  ASSERT_EQ(gamma, 2u);
  const HGFEdge& e = hg->getEdgeByIdx(gamma);
  // u1/Y is the one pure source. INOUT pins count as both source and sink, and u3/A is the one
  // pure sink, so the degree is 1 + 2 + 1 = 4.
  EXPECT_EQ(e.getNumSrcs(), 1u);
  EXPECT_EQ(e.getNumSrcSnks(), 2u);  // u2/B and u0/B
  EXPECT_EQ(e.getDegree(), 4u);
  EXPECT_EQ(e.nodes()[0]->getName(), "u1");
  // Offsets are the master pins' centres.
  for (unsigned k = 0; k < e.getDegree(); ++k) {
    const PinPoint& p = hg->nodesOnEdgePinPoint(k, gamma);
    // Matches pins by node name, so the order of nodes within the edge does not matter: Y gives
    // 15, A gives 5 and B gives 10.
    const std::string name = e.nodes()[k]->getName();
    const float x = name == "u1" ? 15.f : name == "u3" ? 5.f : 10.f;
    EXPECT_EQ(p.x, x) << name;
  }
  EXPECT_NE(_out.find(" HGraphWDimsFromDB: no kill-file name found in DB\n"), std::string::npos);
  EXPECT_EQ(_out.find("hgDelayInfo"), std::string::npos);
  EXPECT_FALSE(hg->_haveDelayInfo);
}

TEST_F(HGFromDB, KillFileRemovesNetsAndRenumbers) {
  // Spaces, tabs and newlines all separate names. alpha is listed twice, so three names are read
  // but only two nets go.
  zovtest::writeText(_dir / "nets.KLL", "alpha beta\n\talpha\n");
  // A bare file name is looked up in the directory of the .aux file.
  auto db = build("nets.KLL\n");
  auto hg = graph(*db);
  EXPECT_NE(_out.find(" Found potential kill-file name nets.KLL...\n"), std::string::npos);
  EXPECT_NE(_out.find(" will assume it is in directory " + _dir.path() + "/\n"), std::string::npos);
  EXPECT_NE(_out.find(" Read 3 nets to kill \n"), std::string::npos);
  EXPECT_NE(_out.find("  killed net alpha\n"), std::string::npos);
  EXPECT_NE(_out.find("  killed net beta\n"), std::string::npos);
  ASSERT_EQ(hg->getNumEdges(), 1u);
  // gamma moves from index 2 to 0, so after a kill a net's index in the database is no longer its
  // index in the graph.
  EXPECT_EQ(hg->findNetIndex("gamma"), 0u);
  EXPECT_EQ(hg->findNetIndex("alpha"), UINT_MAX);
  EXPECT_EQ(hg->getNetNameByIndex(0), "gamma");
}

TEST_F(HGFromDB, LongNamesInAKillFileStayWhole) {
  // The 1100-character name must be read as one word; if it were split into pieces, the count
  // would exceed 2. It matches no net, so only beta is removed.
  zovtest::writeText(_dir / "nets.KLL", std::string(1100, 'k') + " beta\n");
  auto db = build("nets.KLL\n");
  auto hg = graph(*db);
  EXPECT_NE(_out.find(" Read 2 nets to kill \n"), std::string::npos);
  EXPECT_EQ(hg->getNumEdges(), 2u);
}

TEST_F(HGFromDB, MissingKillFileKillsNothing) {
  // A name that carries a directory is used as given, hence no "will assume" message. The failed
  // open is reported and all three nets stay.
  auto db = build(_dir.path() + "/none.kll\n");
  auto hg = graph(*db);
  EXPECT_NE(_out.find(" failed \n"), std::string::npos);
  EXPECT_EQ(_out.find("will assume"), std::string::npos);
  EXPECT_EQ(hg->getNumEdges(), 3u);
}

TEST_F(HGFromDB, DelayDataFromSimpleTiming) {
  auto db = build();
  dbEasyAccess& ea = db->easyAccess;
  // Without this flag no delay data is built, as the first test shows.
  ea._timingPresent = true;
  ea._Rint_c = 1;
  ea._Rint_k = 2;
  ea._Cint_c = 3;
  ea._Cint_k = 4;
  // Keys join master name and pin name with a tab. Driver resistance sits under one special pin
  // name per master, so Y needs no record of its own.
  ea._pinTiming["INV\tDRIVER-PIN__"].resistance = 7;
  ea._pinTiming["INV\tA"].capacitance = 0.5;
  ea._pinTiming["INV\tB"].capacitance = 0.25;
  auto hg = graph(*db);
  ASSERT_TRUE(hg->_haveDelayInfo);
  EXPECT_EQ(hg->_delayConsts[3], 4);
  EXPECT_NE(_out.find(" hgDelayInfo constructed successfully \n"), std::string::npos);
  const unsigned beta = hg->findNetIndex("beta");
  const HGFEdge& e = hg->getEdgeByIdx(beta);
  // Source u0/Y, sink u1/A.
  const unsigned src = hg->_noePinIdx[hg->_noeFirst[beta]];
  // An edge's pin slots start at _noeFirst and follow the order of its nodes, so the source is at
  // +0 and the sink at +1.
  const unsigned snk = hg->_noePinIdx[hg->_noeFirst[beta] + 1];
  EXPECT_EQ(e.nodes()[0]->getName(), "u0");
  EXPECT_EQ(hg->_pinDriverRes[src], 7);
  EXPECT_EQ(hg->_pinSinkCap[snk], 0.5);
  // The IO pin has no record: zeros.
  const unsigned io = hg->findNodeIndex("FakedInstantiatedCellForin");
  // Reaches the same pin arrays from the node side; the IO cell has a single pin, so its first
  // slot is the one wanted.
  const unsigned p = hg->_eonPinIdx[hg->_eonFirst[io]];
  EXPECT_EQ(hg->_pinDriverRes[p], 0);
  EXPECT_EQ(hg->_pinSinkCap[p], 0);

  // gamma uses pin B on u2 and u0. A missing record is fatal for such a cell pin, unlike for the
  // IO pin above.
  ea._pinTiming.erase("INV\tB");
  EXPECT_DEATH(HGraphWDimensionsFromDB{*db}, "Didn't find pin with combined name : INV\tB");
}

}  // namespace
