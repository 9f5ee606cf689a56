// Post-processing order, fixing, renumbering and the consistency check.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DB/DB.h"
#include "DB/test/dbTestDesign.h"
#include "testsupport/testFiles.h"

namespace {

using dbtest::Builder;

// Fixture that runs the full DB constructor on a design filled in by code, so the tests see cells,
// nets and spatial data after they have been sorted and renumbered.
class DBPost : public ::testing::Test {
 protected:
  void TearDown() override { dbtest::setDesign(nullptr); }
  // The fill function must be registered before the constructor runs. Output is captured around
  // it, and _out and _err keep the messages the tests search.
  std::unique_ptr<DB> build(std::function<void(DB&)> fill) {
    dbtest::setDesign(std::move(fill));
    const std::string aux = dbtest::writeDesignFiles(_dir.path());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto db = std::make_unique<DB>(aux.c_str());
    _out = testing::internal::GetCapturedStdout();
    _err = testing::internal::GetCapturedStderr();
    return db;
  }
  static dbMasterCell* inv(Builder& b) {
    // The layer is added along with the master because a DB with no vertical routing layer fails
    // its whitespace check and can't be built.
    b.layer("M2", dbLayer::ROUTING, dbLayer::VERTICAL);
    return b.master("INV", dbMasterCellType::CORE, 10, 20,
                    {{"A", "INPUT", 1, 1}, {"Y", "OUTPUT", 9, 1}});
  }
  zovtest::ScratchDir _dir;
  std::string _out, _err;
};

// Names in stored order, which makes the result of the sort easy to compare.
std::vector<std::string> cellNames(const DB& db) {
  std::vector<std::string> names;
  for (const dbCell* c : db.design._cells) names.push_back(c->_name);
  return names;
}

TEST_F(DBPost, FixedGroupFirstThenNamesWithSpatialData) {
  auto db = build([](DB& d) {
    d.context._bbox = BBox(0, 0, 1000, 1000);
    Builder b(d);
    dbMasterCell* m = inv(b);
    // Cells are added out of order, each with its own x, so a location left behind by the sort
    // would show. Of the two flags, the first marks the location as valid and the second the cell
    // as fixed.
    b.cell("gamma", m, Point(50, 0), true, false, Orient("S"));
    b.cell("zeta2", m, Point(20, 0), true, true, Orient("E"));
    b.cell("alpha", m, Point(30, 0), false, false, Orient("FN"));
    b.cell("zeta1", m, Point(10, 0), true, true, Orient("W"));
    b.cell("beta", m, Point(40, 0), true, false, Orient("FW"));
    b.net("n1", {"alpha/Y", "beta/A", "zeta1/A"});
    b.net("n2", {"zeta2/Y", "gamma/A"});
    b.finish();
  });
  // Fixed cells come first, then the others, with names in order inside each group.
  EXPECT_EQ(cellNames(*db), (std::vector<std::string>{"zeta1", "zeta2", "alpha", "beta", "gamma"}));
  // These arrays are in the expected new order. Location, orientation and validity have to move
  // with their cell, since they are linked to it only by index.
  const double xs[] = {10, 20, 30, 40, 50};
  const char* ors[] = {"W", "E", "FN", "FW", "S"};
  const bool valid[] = {true, true, false, true, true};
  for (unsigned i = 0; i < 5; ++i) {
    EXPECT_EQ(db->design._cells[i]->_index, i);
    EXPECT_EQ(db->spatial.locations[i].x, xs[i]);
    EXPECT_EQ(db->spatial.orientations[i], Orient(ors[i]));
    EXPECT_EQ(db->spatial.locationValid[i], valid[i]);
  }
  std::vector<bool> fixed;
  // One bit per cell in the new numbering. Fixed cells fill the front, so the set bits are 0 and
  // 1.
  db->spatial.constraints.getFGCbitVec(fixed);
  EXPECT_EQ(fixed, (std::vector<bool>{true, true, false, false, false}));
  // Nets and pins are numbered by position.
  for (unsigned i = 0; i < db->design._nets.size(); ++i) EXPECT_EQ(db->design._nets[i]->_index, i);
  for (unsigned i = 0; i < db->design._pins.size(); ++i) EXPECT_EQ(db->design._pins[i]->_index, i);
}

TEST_F(DBPost, NameOrderIsByteOrderAndSpecialNetsNumbered) {
  auto db = build([](DB& d) {
    d.context._bbox = BBox(0, 0, 1000, 1000);
    Builder b(d);
    dbMasterCell* m = inv(b);
    b.cell("a9", m, Point(0, 0));
    b.cell("a10", m, Point(0, 0));
    b.cell("Bx", m, Point(0, 0));
    b.net("n", {"a9/Y", "a10/A"});
    // The last argument makes a special net. VDD and clk have no pins and are kept all the same,
    // unlike ordinary nets of degree 0.
    b.net("vss", {"a9/A"}, true);
    b.net("VDD", {}, true);
    b.net("clk", {}, true);
  });
  // Capitals sort before small letters, and a10 before a9 because '1' is less than '9'. Digits
  // aren't read as numbers.
  EXPECT_EQ(cellNames(*db), (std::vector<std::string>{"Bx", "a10", "a9"}));
  ASSERT_EQ(db->design._sNets.size(), 3u);
  // Special nets sort without regard to case, unlike cells: byte order would put VDD ahead of clk.
  const char* names[] = {"clk", "VDD", "vss"};
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(db->design._sNets[i]->_name, names[i]);
    // Their numbers start at 1000000000, away from the positions used for ordinary nets, so the
    // two kinds can be told apart by index.
    EXPECT_EQ(db->design._sNets[i]->_index, 1000000000u + i);
  }
  // Special nets stay off the cells' net lists.
  for (const dbCell* c : db->design._cells)
    for (const dbNet* n : c->_nets) EXPECT_LT(n->_index, 1000000000u);
}

TEST_F(DBPost, NonCoreFixingRules) {
  auto db = build([](DB& d) {
    d.context._bbox = BBox(0, 0, 1000, 1000);
    Builder b(d);
    dbMasterCell* m = inv(b);
    dbMasterCell* blk = b.master("BLK", dbMasterCellType::BLOCK, 100, 100, {{"P", "INPUT", 1, 1}});
    dbMasterCell* cover = b.master("COV", dbMasterCellType::COVER, 5, 5, {});
    b.cell("u", m, Point(0, 0));
    // A placed block isn't a core cell, yet it must stay free.
    b.cell("big", blk, Point(200, 200));
    // The placed IO pin is the one component that gets fixed. The next two have no valid location,
    // so they can't be fixed and draw a warning instead.
    b.ioPin("io", "OUTPUT", Point(0, 500));
    b.ioPin("rst", "OUTPUT", Point(0, 0), false);
    b.cell("lost", cover, Point(0, 0), false);
    b.net("n", {"io", "u/A", "big/P"});
    // The loader fixed nothing.
  });
  std::vector<bool> fixed;
  db->spatial.constraints.getFGCbitVec(fixed);
  // An IO pin is held as a cell with a made-up name. Being fixed, it moves to the front.
  ASSERT_EQ(cellNames(*db)[0], "FakedInstantiatedCellForio");
  EXPECT_TRUE(fixed[0]);
  // The block, the unplaced IO pin, the cover cell and the core cell all stay free.
  for (unsigned i = 1; i < fixed.size(); ++i) EXPECT_FALSE(fixed[i]) << cellNames(*db)[i];
  EXPECT_NE(_out.find("Fixing 1 noncore components"), std::string::npos);
  EXPECT_NE(_err.find("Non-core cell lost without a valid location"), std::string::npos) << _err;
  EXPECT_NE(_err.find("IO pin rst without a valid location"), std::string::npos) << _err;
  EXPECT_EQ(_out.find("Opening " + _dir.path() + "/x.lgc"), std::string::npos);
}

TEST_F(DBPost, NoConstraintsLeavesNameOrder) {
  auto db = build([](DB& d) {
    d.context._bbox = BBox(0, 0, 1000, 1000);
    Builder b(d);
    dbMasterCell* m = inv(b);
    b.cell("c", m, Point(0, 0));
    b.cell("a", m, Point(1, 0));
    b.cell("b", m, Point(2, 0));
    b.net("n", {"a/Y", "b/A", "c/A"});
  });
  // No cell is fixed and none is non-core, so there is no group to put first and names alone
  // decide.
  EXPECT_EQ(db->spatial.constraints.size(), 0u);
  EXPECT_EQ(cellNames(*db), (std::vector<std::string>{"a", "b", "c"}));
  // Cell a was added second, at x = 1. Its location has moved to slot 0 with it.
  EXPECT_EQ(db->spatial.locations[0].x, 1);
  EXPECT_EQ(_out.find("Fixing"), std::string::npos);
  // Net cells by direction: the driver a first.
  EXPECT_EQ(db->design._nets[0]->_cells[0]->_name, "a");
}

TEST_F(DBPost, PointsBeyondTheDieWarnOnce) {
  auto db = build([](DB& d) {
    d.context._bbox = BBox(0, 0, 1000, 1000);
    Builder b(d);
    dbMasterCell* m = inv(b);
    b.cell("a", m, Point(1000.0000001, 0));  // within tolerance
    // This and the next cell lie outside. They must share one message that counts 2 and names b,
    // the first of them.
    b.cell("b", m, Point(1001, 0));
    b.cell("c", m, Point(2000, 0));
    b.net("n", {"a/Y", "b/A", "c/A"});
  });
  // Named as the DEF names the first cell outside, with the count.
  std::size_t first = _err.find(
      " 2 placed cell(s) and IO pin(s) lie outside the DIEAREA (0, 0) to (1000, 1000), cell b at "
      "(1001, 0)");
  ASSERT_NE(first, std::string::npos) << _err;
  // The inner search finds the first message and the outer one starts a character later, so npos
  // means there is no second.
  EXPECT_EQ(_err.find("lie outside the DIEAREA", _err.find("lie outside the DIEAREA") + 1),
            std::string::npos);
  EXPECT_NE(_err.find(" user can increase the size of the DIEAREA in DEF"), std::string::npos);
  // The warning is not fatal, and the cells outside are kept.
  EXPECT_EQ(db->design.getNumCells(), 3u);
}

TEST_F(DBPost, CellCountMismatchIsFatal) {
  dbtest::setDesign([](DB& d) {
    d.context._bbox = BBox(0, 0, 1000, 1000);
    Builder b(d);
    dbMasterCell* m = inv(b);
    b.cell("a", m, Point(0, 0));
    b.cell("b", m, Point(0, 0));
    b.net("n", {"a/Y", "b/A"});
    // Leaves one location for two cells. Since cells and locations are matched by index, the
    // constructor must stop here.
    d.spatial.locations.points().pop_back();
  });
  const std::string aux = dbtest::writeDesignFiles(_dir.path());
  EXPECT_DEATH(DB db(aux.c_str()), "Database constructor failed: DB object corrupted");
}

TEST_F(DBPost, LGCFileThatCannotBeOpened) {
  // Writes the LEF and DEF, so the LGC file is the one thing absent.
  dbtest::writeDesignFiles(_dir.path());
  zovtest::writeText(_dir / "l.aux", "LEFDEFLGC : a.lef a.def none.lgc\n");
  // An LGC file named in the aux file must open, whereas an absent timing file is merely reported.
  EXPECT_DEATH(DB db((_dir / "l.aux").c_str()), "Can't open LGC file");
}

}  // namespace
