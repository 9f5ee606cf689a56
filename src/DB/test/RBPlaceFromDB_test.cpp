// The row-based placement built from the database: rows, cell classes, row
// cutting and the congestion budget.
#include "DB/RBPlaceFromDB.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DB/DB.h"
#include "DB/test/dbTestDesign.h"
#include "HGraph/hgWDims.h"
#include "testsupport/testFiles.h"

namespace {

using zovtest::ScratchDir;

// Layers M1 (used by the library), V1 (cut), M2 (routing, unused); a core
// site 10 x 100; a core master INV 20 x 100 with pins A, B, Y and an
// obstruction on M1.
struct Lib {
  dbLayer *m1, *v1, *m2;
  dbSite *core, *pad;
  dbMasterCell* inv;
};

Lib library(DB& db, dbtest::Builder& b) {
  db.context._bbox = BBox(0, 0, 1000, 1000);
  Lib l;
  l.m1 = b.layer("M1", dbLayer::ROUTING, dbLayer::HORIZONTAL);
  l.v1 = b.layer("V1", dbLayer::CUT, dbLayer::NODIR);
  l.m2 = b.layer("M2", dbLayer::ROUTING, dbLayer::VERTICAL);
  l.core = b.site("core", dbSite::CORE, 10, 100);
  l.pad = b.site("io", dbSite::PAD, 10, 100);
  l.inv =
      b.master("INV", dbMasterCellType::CORE, 20, 100,
               {{"A", "INPUT", 5, 50}, {"B", "INPUT", 10, 50}, {"Y", "OUTPUT", 15, 50}},
               dbMasterCellType::PadUNKNOWN, l.core, {new dbLayerGeom(BBox(0, 0, 20, 10), *l.m1)});
  return l;
}

void row(DB& db, const dbSite* site, double x, double y, int numSites, int step = 10,
         const char* orient = "N") {
  db.context._rows.push_back(new dbRow(site, x, y, 0, step, Orient(orient), numSites,
                                       "r" + std::to_string(db.context._rows.size())));
}

// Rows of 100 sites at y = 0, 100, ..., 100 (n - 1).
void rows(DB& db, const dbSite* site, unsigned n) {
  for (unsigned k = 0; k < n; ++k) row(db, site, 0, 100.0 * k, 100);
}

class FromDB : public ::testing::Test {
 protected:
  void TearDown() override { dbtest::setDesign(nullptr); }

  std::unique_ptr<DB> build(std::function<void(DB&, dbtest::Builder&, const Lib&)> fill,
                            DB::Parameters p = DB::Parameters()) {
    dbtest::setDesign([fill](DB& db) {
      dbtest::Builder b(db);
      const Lib l = library(db, b);
      fill(db, b, l);
      b.finish();
    });
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto db = std::make_unique<DB>(dbtest::writeDesignFiles(_dir.path()).c_str(), p);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return db;
  }
  std::unique_ptr<RBPlaceFromDB> place(const DB& db,
                                       RBPlacement::Parameters p = RBPlacement::Parameters()) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto rbp = std::make_unique<RBPlaceFromDB>(db, p);
    _out = testing::internal::GetCapturedStdout();
    _err = testing::internal::GetCapturedStderr();
    return rbp;
  }

  ScratchDir _dir;
  std::string _out, _err;
};

using Extents = std::vector<std::pair<double, double>>;

Extents extents(const RBPCoreRow& r) {
  Extents e;
  for (const RBPSubRow& sr : r._subRows) e.emplace_back(sr._xStart, sr._xEnd);
  return e;
}

TEST_F(FromDB, RowsOfOneHeightMergeUnderTheFirstRowsStep) {
  auto db = build([](DB& db, dbtest::Builder& b, const Lib& l) {
    row(db, l.core, 300, 100, 5, 20);  // listed first, right of the next
    row(db, l.core, 0, 100, 10, 10);
    row(db, l.core, 0, 0, 100);
    row(db, l.pad, 0, 200, 100);      // pad rows give no core row
    row(db, l.core, 500, 300, 1, 0);  // one site, no step
    b.cell("u1", l.inv, Point(20, 0));
  });
  auto rbp = place(*db);
  ASSERT_EQ(rbp->getNumCoreRows(), 3u);
  // Its sites lie a site width apart.
  EXPECT_EQ(rbp->coreRows()[2]._siteSpacing, 10);
  EXPECT_EQ(extents(rbp->coreRows()[2]), (Extents{{500, 510}}));
  const RBPCoreRow& r = rbp->coreRows()[1];
  EXPECT_EQ(r._y, 100);
  EXPECT_EQ(r._siteSpacing, 10);
  // The second sub-row's extent uses the first row's step: 300 + 4 * 10 + 10.
  EXPECT_EQ(extents(r), (Extents{{0, 100}, {300, 350}}));
  EXPECT_EQ(rbp->getNumNodes(), 1u);
  EXPECT_TRUE(rbp->isCoreCell(0));
  EXPECT_TRUE(rbp->isInSubRow(0));
  EXPECT_EQ(rbp->getHGraph().getNodeWidth(0), 20);
}

// Row statements that continue one another's site grid are one stretch of
// sites, whatever order they come in; a gap, another site, orientation or
// step keeps them apart.
TEST_F(FromDB, AbuttingRowsOfOneGridMakeOneSubRow) {
  struct Row {
    double x;
    int numSites, step;
    const char* orient;
    bool otherSite;
  };
  const struct {
    const char* name;
    std::vector<Row> rows;
    Extents subRows;
  } cases[] = {
      {"abutting", {{0, 10, 10, "N", false}, {100, 5, 10, "N", false}}, {{0, 150}}},
      {"listedRightToLeft",
       {{100, 5, 10, "N", false}, {50, 5, 10, "N", false}, {0, 5, 10, "N", false}},
       {{0, 150}}},
      {"oneSiteRowsWithoutStep",
       {{0, 1, 0, "N", false}, {10, 1, 0, "N", false}, {20, 3, 10, "N", false}},
       {{0, 50}}},
      {"gapOfOneSite", {{0, 10, 10, "N", false}, {110, 5, 10, "N", false}}, {{0, 100}, {110, 160}}},
      {"otherSite", {{0, 10, 10, "N", false}, {100, 5, 10, "N", true}}, {{0, 100}, {100, 150}}},
      {"otherOrientation",
       {{0, 10, 10, "N", false}, {100, 5, 10, "FS", false}},
       {{0, 100}, {100, 150}}},
      // Extents follow the first row's step.
      {"otherStep", {{0, 10, 10, "N", false}, {100, 5, 20, "N", false}}, {{0, 100}, {100, 150}}},
      {"abuttingAfterAGap",
       {{0, 2, 10, "N", false}, {50, 2, 10, "N", false}, {70, 3, 10, "N", false}},
       {{0, 20}, {50, 100}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto db = build([&c](DB& db, dbtest::Builder& b, const Lib& l) {
      const dbSite* other = b.site("core2", dbSite::CORE, 10, 100);
      for (const Row& r : c.rows)
        row(db, r.otherSite ? other : l.core, r.x, 0, r.numSites, r.step, r.orient);
      row(db, l.core, 0, 100, 20);
      b.cell("u1", l.inv, Point(20, 100));
    });
    auto rbp = place(*db);
    ASSERT_EQ(rbp->getNumCoreRows(), 2u);
    EXPECT_EQ(extents(rbp->coreRows()[0]), c.subRows);
    unsigned sites = 0;
    for (const RBPSubRow& sr : rbp->coreRows()[0]._subRows) sites += sr._numSites;
    unsigned given = 0;
    for (const Row& r : c.rows) given += r.numSites;
    EXPECT_EQ(sites, given);
  }
}

TEST_F(FromDB, RowsToRemoveAndRowlessDesigns) {
  auto fill = [](DB& db, dbtest::Builder& b, const Lib& l) {
    rows(db, l.core, 4);
    b.cell("u1", l.inv, Point(20, 0));
  };
  auto db = build(fill);
  RBPlacement::Parameters p;
  p.numRowsToRemove = 2;
  auto rbp = place(*db, p);
  ASSERT_EQ(rbp->getNumCoreRows(), 2u);
  EXPECT_EQ(rbp->coreRows()[1]._y, 100);

  // Removing every row leaves nowhere to place: an option value refused
  // with status 1.
  for (unsigned n : {4u, 9u}) {
    p.numRowsToRemove = n;
    EXPECT_EXIT(
        RBPlaceFromDB(*db, p), ::testing::ExitedWithCode(1),
        "-numRowsToRemove " + std::to_string(n) + " would remove every row: the design has 4 rows");
  }
  auto padOnly = build([](DB& db, dbtest::Builder& b, const Lib& l) {
    row(db, l.pad, 0, 0, 100);
    b.cell("u1", l.inv, Point(20, 0));
  });
  // A design without core rows is the input's fault: refused with status 1.
  EXPECT_EXIT(RBPlaceFromDB(*padOnly, RBPlacement::Parameters()), ::testing::ExitedWithCode(1),
              "The design has no rows to place cells in: its DEF has no ROW of a core site");
}

// A fixed cell takes its sites from every row it reaches into, however
// little: a macro lies on its own grid, not on the rows.
TEST_F(FromDB, FixedCellsCutEveryRowTheyCover) {
  auto db = build([](DB& db, dbtest::Builder& b, const Lib& l) {
    rows(db, l.core, 4);
    dbMasterCell* blk = b.master("BLK", dbMasterCellType::BLOCK, 50, 150, {});
    b.cell("blk", blk, Point(100, 50), true, true);
    // Turned a quarter: 150 wide, 50 high, bottom in row 300 only.
    b.cell("rot", blk, Point(600, 300), true, true, Orient("E"));
    b.cell("wide", blk, Point(-10, 200), true, true);  // 0..40: first site left
    b.cell("u1", l.inv, Point(900, 0));
  });
  auto rbp = place(*db);
  ASSERT_EQ(rbp->getNumCoreRows(), 4u);
  const struct {
    unsigned row;
    Extents subRows;
  } cases[] = {
      {0, {{0, 100}, {150, 1000}}},  // the block reaches into it from above its bottom
      {1, {{0, 100}, {150, 1000}}},
      {2, {{40, 1000}}},
      {3, {{40, 600}, {750, 1000}}},  // both turned and wide cells
  };
  for (const auto& c : cases) EXPECT_EQ(extents(rbp->coreRows()[c.row]), c.subRows) << c.row;
  EXPECT_TRUE(rbp->isFixed(0));
  EXPECT_FALSE(rbp->isCoreCell(0));
}

// In each of the eight orientations a fixed cell half a row up and off the
// site grid takes the sites under its real box, rounded outward to whole
// sites, from every row it covers: 35 x 130 at (203, 50) covers rows 0 and
// 1, x 200 to 240; turned a quarter, 130 x 35 covers row 0, x 200 to 340.
TEST_F(FromDB, FixedCellsOffTheGridCutTheirRealBoxInEveryOrientation) {
  const Extents upright = {{0, 200}, {240, 1000}}, turned = {{0, 200}, {340, 1000}};
  const Extents whole = {{0, 1000}};
  const struct {
    const char* orient;
    std::vector<Extents> rows;  // 0 to 3
  } cases[] = {
      {"N", {upright, upright, whole, whole}},  {"S", {upright, upright, whole, whole}},
      {"FN", {upright, upright, whole, whole}}, {"FS", {upright, upright, whole, whole}},
      {"E", {turned, whole, whole, whole}},     {"W", {turned, whole, whole, whole}},
      {"FE", {turned, whole, whole, whole}},    {"FW", {turned, whole, whole, whole}},
  };
  for (const auto& c : cases) {
    auto db = build([&c](DB& db, dbtest::Builder& b, const Lib& l) {
      rows(db, l.core, 4);
      dbMasterCell* blk = b.master("BLK", dbMasterCellType::BLOCK, 35, 130, {});
      b.cell("blk", blk, Point(203, 50), true, true, Orient(c.orient));
      b.cell("u1", l.inv, Point(900, 300));
    });
    auto rbp = place(*db);
    std::vector<Extents> got;
    for (const RBPCoreRow& r : rbp->coreRows()) got.push_back(extents(r));
    EXPECT_EQ(got, c.rows) << c.orient;
  }
}

// A placement blockage is the loader's fixed instance on a site of its own:
// it takes its stretch from every row it reaches into, however little.
TEST_F(FromDB, PlacementBlockagesCutEveryRowTheyReachInto) {
  const struct {
    const char* what;
    BBox box;
    std::vector<Extents> rows;  // 0 to 3
  } cases[] = {
      {"edges inside rows 0 and 2",
       BBox(100, 50, 200, 250),
       {{{0, 100}, {200, 1000}}, {{0, 100}, {200, 1000}}, {{0, 100}, {200, 1000}}, {{0, 1000}}}},
      {"a sliver inside row 1",
       BBox(305, 150, 315, 160),
       {{{0, 1000}}, {{0, 300}, {320, 1000}}, {{0, 1000}}, {{0, 1000}}}},
      {"edges on row boundaries", BBox(0, 100, 995, 300), {{{0, 1000}}, {}, {}, {{0, 1000}}}},
  };
  for (const auto& c : cases) {
    auto db = build([&c](DB& db, dbtest::Builder& b, const Lib& l) {
      rows(db, l.core, 4);
      const dbSite* site = b.site("FakedSiteForBlockages", dbSite::CORE, 0, 0);
      dbMasterCell* m =
          b.master("FakedMasterCellForBlockage10", dbMasterCellType::CORE, c.box.getWidth(),
                   c.box.getHeight(), {}, dbMasterCellType::PadUNKNOWN, site);
      b.cell("FakedInstantiatedCellForBlockage10", m, Point(c.box.xMin, c.box.yMin), true, true);
      b.cell("u1", l.inv, Point(900, 300));
    });
    auto rbp = place(*db);
    std::vector<Extents> got;
    for (const RBPCoreRow& r : rbp->coreRows()) got.push_back(extents(r));
    std::vector<Extents> want;
    for (const Extents& e : c.rows)
      if (!e.empty()) want.push_back(e);
    EXPECT_EQ(got, want) << c.what;
    // It is no cell: no warning about its height.
    EXPECT_EQ(_err.find("Overtall core cell"), std::string::npos) << c.what;
  }
}

TEST_F(FromDB, SpecialNetWiringCutsRowsItCoversWholly) {
  const struct {
    const char* what;
    int layer;  // 0 M1, 1 V1, 2 M2
    BBox box;
    Extents row0, row1;
  } cases[] = {
      {"used routing layer, two rows",
       0,
       BBox(100, 0, 200, 200),
       {{0, 100}, {200, 1000}},
       {{0, 100}, {200, 1000}}},
      {"cut layer", 1, BBox(100, 0, 200, 200), {{0, 1000}}, {{0, 1000}}},
      {"layer the library does not use", 2, BBox(100, 0, 200, 200), {{0, 1000}}, {{0, 1000}}},
      {"part of a row's height", 0, BBox(100, 10, 200, 200), {{0, 1000}}, {{0, 100}, {200, 1000}}},
  };
  for (const auto& c : cases) {
    auto db = build([&c](DB& db, dbtest::Builder& b, const Lib& l) {
      rows(db, l.core, 2);
      b.cell("u1", l.inv, Point(20, 0));
      dbNet* vdd = b.net("VDD", {}, true);
      const dbLayer* layers[] = {l.m1, l.v1, l.m2};
      vdd->_wiring.push_back(new dbLayerGeom(c.box, *layers[c.layer]));
    });
    auto rbp = place(*db);
    ASSERT_EQ(rbp->getNumCoreRows(), 2u) << c.what;
    EXPECT_EQ(extents(rbp->coreRows()[0]), c.row0) << c.what;
    EXPECT_EQ(extents(rbp->coreRows()[1]), c.row1) << c.what;
    EXPECT_NE(_out.find(" Cell Lib uses layer 0\n"), std::string::npos);
  }
}

TEST_F(FromDB, RowsLeftWithoutSitesAreErased) {
  auto db = build([](DB& db, dbtest::Builder& b, const Lib& l) {
    rows(db, l.core, 3);
    b.cell("u1", l.inv, Point(20, 0));
    dbNet* vdd = b.net("VDD", {}, true);
    vdd->_wiring.push_back(new dbLayerGeom(BBox(-5, 100, 1005, 200), *l.m1));
  });
  auto rbp = place(*db);
  ASSERT_EQ(rbp->getNumCoreRows(), 2u);
  EXPECT_EQ(rbp->coreRows()[0]._y, 0);
  EXPECT_EQ(rbp->coreRows()[1]._y, 200);
  for (const RBPCoreRow& r : rbp->coreRows())
    for (const RBPSubRow& sr : r._subRows) EXPECT_EQ(sr._coreRow, &r);
  EXPECT_TRUE(rbp->isConsistent());
}

TEST_F(FromDB, CellClasses) {
  DB::Parameters keepPads;
  keepPads.fixNonCoreCells = false;
  auto db = build(
      [](DB& db, dbtest::Builder& b, const Lib& l) {
        rows(db, l.core, 2);
        dbMasterCell* padM =
            b.master("PADM", dbMasterCellType::PAD, 10, 10, {{"P", "INOUT", 1, 1}});
        dbMasterCell* ff = b.master("DFF", dbMasterCellType::CORE, 40, 100, {},
                                    dbMasterCellType::PadUNKNOWN, l.core);
        ff->_type.setSubClass(dbMasterCellType::FLIPFLOP);
        dbMasterCell* blk = b.master("BLK", dbMasterCellType::BLOCK, 50, 150, {});
        b.cell("pad", padM, Point(0, 900));  // placed, not fixed
        b.cell("ff", ff, Point(100, 0));
        b.cell("blk", blk, Point(300, 0));  // placed, unfixed: movable
        b.cell("u1", l.inv, Point(20, 100));
      },
      keepPads);
  auto rbp = place(*db);
  EXPECT_NE(_err.find("Unfixed pad....RBPL is fixing it"), std::string::npos);
  const HGraphWDimensions& hg = rbp->getHGraph();
  const unsigned pad = hg.findNodeIndex("pad"), ff = hg.findNodeIndex("ff"),
                 blk = hg.findNodeIndex("blk"), u1 = hg.findNodeIndex("u1");
  EXPECT_TRUE(rbp->isFixed(pad));
  EXPECT_FALSE(rbp->isCoreCell(pad));
  EXPECT_TRUE(rbp->isStorElt(ff));
  EXPECT_FALSE(rbp->isStorElt(u1));
  EXPECT_TRUE(rbp->isCoreCell(blk));
  EXPECT_FALSE(rbp->isFixed(blk));
  EXPECT_TRUE(hg.isNodeMacro(blk));
  EXPECT_NE(_out.find(" Found 1 store elements "), std::string::npos);
}

TEST_F(FromDB, UnplacedIOPinEndsTheRunNamingIt) {
  auto db = build([](DB& db, dbtest::Builder& b, const Lib& l) {
    rows(db, l.core, 1);
    b.cell("u1", l.inv, Point(0, 0));
    b.ioPin("clk[3]", "OUTPUT", Point(DBL_MAX, DBL_MAX), false);
    b.net("n1", {"clk[3]", "u1/A"});
  });
  EXPECT_EXIT(RBPlaceFromDB(*db, RBPlacement::Parameters()), ::testing::ExitedWithCode(1),
              "IO pin clk\\[3\\] has no placement");
}

// Cells u1..u4 in row 0 at x = 0, 100, 300, 500; net n1 joins u1/Y and
// u2/A (half-perimeter 90), net n4 the four cells.
void budgetDesign(DB& db, dbtest::Builder& b, const Lib& l) {
  rows(db, l.core, 1);
  b.cell("u1", l.inv, Point(0, 0));
  b.cell("u2", l.inv, Point(100, 0));
  b.cell("u3", l.inv, Point(300, 0));
  b.cell("u4", l.inv, Point(500, 0));
  b.net("n1", {"u1/Y", "u2/A"});
  b.net("n4", {"u3/Y", "u4/A", "u1/B", "u2/B"});
}

void route(DB& db, const char* name, double horiz) {
  const dbNet* net = db.easyAccess.getNetByName(name);
  auto& slots = db.routingInfo._routedNets;
  slots.resize(db.design.getNumNets());
  auto rn = std::make_unique<dbRoutedNet>(name, net->_index);
  rn->_horizLength = horiz;
  slots[net->_index] = std::move(rn);
}

TEST_F(FromDB, BudgetWidensDetouredCellsOfSmallNets) {
  RBPlacement::Parameters p;
  p.remCongestion = true;
  const struct {
    const char* what;
    double n1, n4;
    double width;  // of u1 and u2 afterwards
  } cases[] = {
      // Excess (290 - 90) / 2 = 100 each, total 200; whitespace (8 + 18 +
      // 18) / 2 = 22 sites; k = 11, capped at a quarter of the width in
      // whole sites: none for a cell of two sites.
      {"detour", 290, 0, 20},
      {"four-pin net only", 0, 1e6, 20},
      {"no detour: no division by zero", 90, 0, 20},
  };
  for (const auto& c : cases) {
    auto db = build(budgetDesign);
    if (c.n1) route(*db, "n1", c.n1);
    if (c.n4) route(*db, "n4", c.n4);
    auto rbp = place(*db, p);
    const HGraphWDimensions& hg = rbp->getHGraph();
    EXPECT_EQ(hg.getNodeWidth(0), c.width) << c.what;
    EXPECT_EQ(hg.getNodeWidth(1), c.width) << c.what;
    EXPECT_EQ(hg.getNodeWidth(2), 20) << c.what;
    EXPECT_EQ(hg.getNodeWidth(3), 20) << c.what;
  }
  {
    // Cells of eight sites at x = 0 and 100 take a quarter, two whole sites.
    auto db = build([](DB& db, dbtest::Builder& b, const Lib& l) {
      dbMasterCell* wide = b.master("WIDE", dbMasterCellType::CORE, 80, 100,
                                    {{"A", "INPUT", 5, 50}, {"Y", "OUTPUT", 75, 50}},
                                    dbMasterCellType::PadUNKNOWN, l.core, {});
      rows(db, l.core, 1);
      b.cell("u1", wide, Point(0, 0));
      b.cell("u2", wide, Point(100, 0));
      b.cell("u3", l.inv, Point(300, 0));
      b.net("n1", {"u1/Y", "u2/A"});
    });
    route(*db, "n1", 2000);
    auto rbp = place(*db, p);
    const HGraphWDimensions& hg = rbp->getHGraph();
    EXPECT_EQ(hg.getNodeWidth(0), 100);
    EXPECT_EQ(hg.getNodeWidth(1), 100);
    EXPECT_EQ(hg.getNodeWidth(2), 20);
  }
  // Without the flag the routing is not looked at.
  auto db = build(budgetDesign);
  route(*db, "n1", 290);
  auto rbp = place(*db);
  EXPECT_EQ(rbp->getHGraph().getNodeWidth(0), 20);
}

TEST_F(FromDB, NoWhitespaceWidensNothing) {
  RBPlacement::Parameters p;
  p.remCongestion = true;
  auto db = build([](DB& db, dbtest::Builder& b, const Lib& l) {
    rows(db, l.core, 1);
    b.cell("u1", l.inv, Point(0, 0));
    b.cell("u2", l.inv, Point(20, 0));
    b.net("n1", {"u1/Y", "u2/A"});
  });
  route(*db, "n1", 500);
  auto rbp = place(*db, p);
  EXPECT_EQ(rbp->getHGraph().getNodeWidth(0), 20);
  EXPECT_FALSE(std::isnan(rbp->getHGraph().getNodeWidth(1)));
}

TEST_F(FromDB, ConstraintsOutliveTheDatabase) {
  auto db = build([](DB& db, dbtest::Builder& b, const Lib& l) {
    rows(db, l.core, 2);
    b.cell("u1", l.inv, Point(20, 0));
    b.cell("f", l.inv, Point(500, 100), true, true);
  });
  auto rbp = place(*db);
  db.reset();
  ASSERT_EQ(rbp->getConstraints().size(), 1u);
  EXPECT_EQ(&rbp->getConstraints().getPlacement(),
            &static_cast<const Placement&>(rbp->getPlacement()));
  // Post-processing put the fixed cell first.
  EXPECT_TRUE(rbp->isFixed(0));
  EXPECT_FALSE(rbp->isFixed(1));
}

}  // namespace
