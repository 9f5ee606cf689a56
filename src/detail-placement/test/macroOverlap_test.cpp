#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "detail-placement/legality.h"
#include "detail-placement/overlapRem.h"
#include "detail-placement/slivers.h"
#include "dpTestUtil.h"

namespace {

using namespace dptest;

// Cells c0.. at the given points (sizes from the generator: 1..4 x 10).
struct Fixture {
  ScratchDir dir;
  std::unique_ptr<RBPlacement> rbp;
  unsigned T = 0;
  explicit Fixture(GenOptions o) {
    rbp = load(writeDesign(dir, o));
    T = rbp->getHGraph().getNumTerminals();
  }
  void at(unsigned i, Point p) { rbp->_placement[T + i] = p; }
  std::vector<unsigned> all() const {
    std::vector<unsigned> v(rbp->getNumNodes());
    for (unsigned i = 0; i < v.size(); ++i) v[i] = i;
    return v;
  }
  double overlap(int kind) const {
    return rbp->calcOverlapSpecific(rbp->getPlacement(), rbp->getBBox(true), all(), kind, false);
  }
};

GenOptions threeCells() {
  GenOptions o;
  o.cells = 3;
  o.maxWidthSites = 1;  // 1 x 10 cells
  o.nets = 2;
  o.sites = 40;
  return o;
}

TEST(OverlapMeasure, TouchingStackedAndByKind) {
  Fixture f(threeCells());
  f.at(0, Point(5, 0));
  f.at(1, Point(6, 0));  // touches c0
  f.at(2, Point(20, 0));
  EXPECT_EQ(f.overlap(0), 0.0);
  f.at(1, Point(5, 0));  // on top of c0
  EXPECT_DOUBLE_EQ(f.overlap(0), 10.0);
  f.at(2, Point(5, 0));  // three stacked: the area of one
  EXPECT_DOUBLE_EQ(f.overlap(0), 10.0);
  EXPECT_DOUBLE_EQ(f.overlap(1), 10.0);
  EXPECT_EQ(f.overlap(3), 0.0);  // movable nodes ignored
  f.at(2, Point(5, 2));
  // Distinct regions are summed, also when one lies inside another.
  EXPECT_DOUBLE_EQ(f.overlap(0), 10.0 + 8.0);
}

// A placement blockage's stand-in over a fixed node is no overlap of any
// kind; a movable cell in the blockage still is.
TEST(OverlapMeasure, PlacementBlockagesOverFixedNodesAreNoOverlap) {
  GenOptions o = threeCells();
  o.fixedBlock = true;  // f2, 8 x 20
  Fixture f(o);
  const HGraphWDimensions& hg = f.rbp->getHGraph();
  const unsigned block = hg.getNodeByName("f2").getIndex(), pad = hg.getNodeByName("p0").getIndex();
  const Point at = f.rbp->getLocation(block);
  f.rbp->_placement[pad] = Point(at.x + 1, at.y + 1);  // the 1 x 1 pad on the block
  f.at(0, Point(0, 0));
  f.at(1, Point(10, 0));
  f.at(2, Point(30, 0));
  EXPECT_DOUBLE_EQ(f.overlap(3), 1.0);
  f.rbp->markPlacementBlockageNode(block);
  for (int kind : {0, 1, 2, 3}) EXPECT_EQ(f.overlap(kind), 0.0) << kind;
  testing::internal::CaptureStdout();
  f.rbp->calcOverlapGeneric(3, false);
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind(
                "Total overlap between fixed objects is 0 OR 0 % of layout area\n", 0),
            0u);
  f.at(0, Point(at.x + 2, at.y));  // c0, 1 x 10, inside the blockage
  EXPECT_DOUBLE_EQ(f.overlap(1), 10.0);
  EXPECT_DOUBLE_EQ(f.overlap(0), 10.0);
}

TEST(OverlapMeasure, GenericLineAndEmptyList) {
  Fixture f(threeCells());
  f.at(0, Point(5, 0));
  f.at(1, Point(5.5, 0));
  f.at(2, Point(20, 10));
  testing::internal::CaptureStdout();
  const double o = f.rbp->calcOverlapGeneric(1, false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_DOUBLE_EQ(o, 5.0);
  EXPECT_EQ(out.rfind("Total overlap of all movable objects is 5 OR ", 0), 0u) << out;
  EXPECT_EQ(f.rbp->calcOverlapSpecific(f.rbp->getPlacement(), f.rbp->getBBox(true), {}, 0, false),
            0.0);
}

// A wide layout whose cells all lie at one end puts them into one bin of the
// measuring grid: each cell is compared with each other once, so the figure
// takes no longer than the bin's pairs.
TEST(OverlapMeasure, CellsCrowdedIntoOneBinOfAWideLayout) {
  GenOptions o;
  o.cells = 4000;
  o.rows = 1;
  o.sites = 100000000;
  o.maxWidthSites = 1;
  o.nets = 10;
  Fixture f(o);
  for (unsigned i = 0; i < o.cells; ++i) f.at(i, Point(i, 0));
  f.at(1, Point(0.5, 0));   // half over c0
  f.at(3, Point(1.75, 0));  // three quarters over c2
  const auto start = std::chrono::steady_clock::now();
  EXPECT_DOUBLE_EQ(f.overlap(1), 5.0 + 7.5);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
}

// The figure against all pairs of nodes, on random placements that crowd
// part of the layout, spill off it and stack cells.
TEST(OverlapMeasureProperty, BinnedFigureIsThatOfAllPairs) {
  GenOptions o;
  o.cells = 300;
  o.fixedBlock = true;
  Fixture f(o);
  RBPlacement& rbp = *f.rbp;
  const HGraphWDimensions& hg = rbp.getHGraph();
  const unsigned n = rbp.getNumNodes(), T = f.T;
  auto rect = [&](unsigned i) {
    const Point p = rbp.getPlacement()[i];
    return BBox(p.x, p.y, p.x + hg.getNodeWidth(i), p.y + hg.getNodeHeight(i));
  };
  auto counts = [](const BBox& r) {
    return !(r.xMin > r.xMax || r.yMin > r.yMax) && !equalDouble(r.getWidth(), 0.0) &&
           !equalDouble(r.getHeight(), 0.0) && r.getArea() != 0.0 && std::fabs(r.getArea()) >= 1e-6;
  };
  Lcg r(3);
  for (int round = 0; round < 6; ++round) {
    // Most cells in a corner a tenth of the layout wide, some beyond it.
    for (unsigned i = 0; i < o.cells; ++i) {
      const bool crowd = r.below(4) != 0;
      f.at(i, Point(crowd ? r.below(60) / 10.0 : r.below(80) - 10.0,
                    10.0 * r.below(crowd ? 2 : 5) + (r.below(3) == 0 ? 5 : 0)));
    }
    for (int kind : {0, 1, 3}) {
      std::set<std::vector<double>> regions;
      for (unsigned u = 0; u < n; ++u)
        for (unsigned v = 0; v < n; ++v) {
          if (u == v || !(rbp.isCoreCell(u) || u < T) || !(rbp.isCoreCell(v) || v < T)) continue;
          const bool uMov = u >= T && !rbp.isFixed(u);
          if (kind == 1 && !uMov) continue;
          if (kind == 3 && !(rbp.isFixed(u) && rbp.isFixed(v))) continue;
          if (kind != 3 && !(v >= T || rbp.isFixed(v))) continue;
          const BBox x = rect(u).intersect(rect(v)).intersect(rbp.getBBox(true));
          if (counts(x)) regions.insert({x.xMin, x.yMin, x.xMax, x.yMax});
        }
      double all = 0.0;
      for (const auto& x : regions) all += (x[2] - x[0]) * (x[3] - x[1]);
      EXPECT_EQ(f.overlap(kind), all) << round << " " << kind;
    }
  }
}

// The share is of the rows' whole extent (40 x 40 here), not of the sites
// left free by the fixed block that cuts them (1440), nor of the box that
// takes in the pads (49 x 47).
TEST(OverlapMeasure, GenericShareIsOfTheWholeRows) {
  GenOptions o = threeCells();
  o.fixedBlock = true;  // 8 x 20 over rows 1 and 2
  Fixture f(o);
  f.at(0, Point(5, 0));
  f.at(1, Point(5.5, 0));
  f.at(2, Point(30, 0));
  testing::internal::CaptureStdout();
  f.rbp->calcOverlapGeneric(1, false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Total overlap of all movable objects is 5 OR 0.313 % of layout area\n");
}

// The figure of a placement counts overlap wherever the nodes lie, also off
// the layout (from -5 to 44 in x and 42 in y here, with its pads).
TEST(OverlapMeasure, GenericCountsOverlapOffTheLayout) {
  struct Case {
    Point c0, c1;
    double overlap;
  } cases[] = {
      {{100, 50}, {100, 50}, 10.0},     // stacked, wholly off the layout
      {{43.5, 0}, {43.5, 5}, 5.0},      // across its right edge
      {{-20, -30}, {-19.5, -30}, 5.0},  // below and left of it
      {{5, 0}, {5.5, 0}, 5.0},          // inside
  };
  for (const Case& c : cases) {
    Fixture f(threeCells());
    f.at(0, c.c0);
    f.at(1, c.c1);
    f.at(2, Point(20, 0));
    testing::internal::CaptureStdout();
    const double movable = f.rbp->calcOverlapGeneric(1, false);
    const double all = f.rbp->calcOverlapGeneric(0, false);
    testing::internal::GetCapturedStdout();
    EXPECT_DOUBLE_EQ(movable, c.overlap) << c.c0.x << " " << c.c0.y;
    EXPECT_DOUBLE_EQ(all, c.overlap) << c.c0.x << " " << c.c0.y;
  }
}

TEST(OverlapMeasure, OutOfCoreCheckTestsNinetyPercentOfTheHeight) {
  GenOptions o = threeCells();
  o.rows = 2;  // core 0..40 x 0..20
  Fixture f(o);
  f.at(0, Point(0, 0));
  f.at(1, Point(5, 10.5));  // top at 19.5 + 1 * 0.9... within 10 %
  f.at(2, Point(10, 0));
  testing::internal::CaptureStdout();
  EXPECT_TRUE(f.rbp->checkOutOfCoreCells());
  f.at(1, Point(5, 12));  // 12 + 9 > 20
  EXPECT_FALSE(f.rbp->checkOutOfCoreCells());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Cell c1 (5 12->6 21) out of core "), std::string::npos) << out;
}

GenOptions macroDesign(unsigned seed, unsigned rows = 8) {
  GenOptions o;
  o.cells = 120;
  o.macros = 4;
  o.rows = rows;
  o.sites = 90;
  o.nets = 160;
  o.fixedBlock = rows >= 4;
  o.seed = seed;
  return o;
}

// Macro overlap removal as the driver runs it, its report swallowed;
// returns what it printed on standard error.
std::string removeMacroOverlapsQuietly(RBPlacement& rbp, bool snap = false) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  rbp.removeMacroOverlaps(snap, true, true, 1);
  std::string err = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  return err;
}

TEST(MacroOverlapRemoval, MacrosApartThenCellsLegal) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    Fixture f(macroDesign(seed));
    randomPlacement(*f.rbp, seed);
    ASSERT_EQ(f.rbp->getNumMacros(), 4u);
    removeMacroOverlapsQuietly(*f.rbp);
    EXPECT_EQ(f.overlap(2), 0.0) << seed;
    // Every macro inside the core.
    const BBox core = f.rbp->getBBox(false);
    for (unsigned m = 0; m < 4; ++m) {
      const unsigned v = f.T + 120 + m;
      EXPECT_GE(f.rbp->getLocation(v).x, core.xMin);
      EXPECT_LE(f.rbp->getLocation(v).x + f.rbp->getHGraph().getNodeWidth(v), core.xMax + 1e-9);
    }
    testing::internal::CaptureStdout();
    f.rbp->removeSitesBelowMacros();
    testing::internal::GetCapturedStdout();
    f.rbp->vaskRemOverlaps();
    const LegalityCounts k = checkLegality(*f.rbp);
    EXPECT_TRUE(k.legal()) << seed << " " << k.overlaps << " " << k.offSite << " " << k.outsideRows;
  }
}

// With a manufacturing grid every macro ends on it, still apart and inside
// the core, and the cells legalise around them.
TEST(MacroOverlapRemoval, MacrosEndOnTheManufacturingGrid) {
  for (const double grid : {0.5, 1.0})
    for (unsigned seed = 1; seed <= 4; ++seed) {
      Fixture f(macroDesign(seed));
      randomPlacement(*f.rbp, seed);
      f.rbp->setManufacturingGrid(grid);
      removeMacroOverlapsQuietly(*f.rbp);
      testing::internal::CaptureStdout();
      f.rbp->removeSitesBelowMacros();
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(f.overlap(2), 0.0) << seed;
      const BBox core = f.rbp->getBBox(false);
      for (unsigned m = 0; m < 4; ++m) {
        const unsigned v = f.T + 120 + m;
        const Point p = f.rbp->getLocation(v);
        EXPECT_EQ(std::fmod(p.x, grid), 0.0) << seed << " " << p;
        EXPECT_EQ(std::fmod(p.y, grid), 0.0) << seed << " " << p;
        EXPECT_GE(p.x, core.xMin);
        EXPECT_LE(p.x + f.rbp->getHGraph().getNodeWidth(v), core.xMax);
      }
      f.rbp->vaskRemOverlaps();
      const LegalityCounts k = checkLegality(*f.rbp);
      EXPECT_TRUE(k.legal()) << seed << " " << k.offGrid << " " << k.overlaps << " "
                             << k.outsideRows;
    }
}

// The pitch of a lone row is its height. Macros two rows high are pulled to
// the core's top and snapped to the site grid. Apart, they leave the row as it
// was. Stacked, no move keeps them inside the core and no row starts at their
// y, so they stay together and the row is cut around them.
TEST(MacroOverlapRemoval, OneRowDesignDoesNotReadAMissingRow) {
  for (const bool stacked : {false, true}) {
    Fixture f(macroDesign(3, 1));
    randomPlacement(*f.rbp, 2);
    if (stacked)
      for (unsigned m = 0; m < 4; ++m) f.rbp->_placement[f.T + 120 + m] = Point(30.5, 4);
    const PlacementWOrient before = f.rbp->getPlacement();
    removeMacroOverlapsQuietly(*f.rbp, true);
    const BBox core = f.rbp->getBBox(false);
    const HGraphWDimensions& hg = f.rbp->getHGraph();
    ASSERT_EQ(f.rbp->getNumCoreRows(), 1u);
    ASSERT_EQ(core.yMax - core.yMin, 10.0);
    double wMax = 0;
    for (unsigned m = 0; m < 4; ++m) {
      const unsigned v = f.T + 120 + m;
      const Point p = f.rbp->getLocation(v);
      wMax = std::max(wMax, hg.getNodeWidth(v));
      EXPECT_EQ(p.y, core.yMax - 20) << stacked << " " << m;
      EXPECT_EQ(p.x, stacked ? 30.0 : std::floor(before[v].x)) << stacked << " " << m;
    }
    for (unsigned v = 0; v < f.T; ++v) EXPECT_EQ(f.rbp->getLocation(v), before[v]) << v;
    const RBPCoreRow& row = f.rbp->coreRows()[0];
    if (stacked) {
      EXPECT_GT(f.overlap(2), 0.0);
      ASSERT_EQ(row.getNumSubRows(), 2u);
      EXPECT_EQ(row._subRows[0].getXStart(), core.xMin);
      EXPECT_EQ(row._subRows[0].getXEnd(), 30.0);
      EXPECT_EQ(row._subRows[1].getXStart(), 30.0 + wMax);
      EXPECT_EQ(row._subRows[1].getXEnd(), core.xMax);
    } else {
      EXPECT_EQ(f.overlap(2), 0.0);
      ASSERT_EQ(row.getNumSubRows(), 1u);
      EXPECT_EQ(row._subRows[0].getLength(), core.xMax - core.xMin);
    }
  }
}

// A core of six rows (60 x 60) with four cells side by side, movable macros
// m0.. and fixed objects f0.., each given by its rectangle at the start.
struct PadCase {
  const char* name;
  std::vector<BBox> macros;  // m0 starts on fixed objects
  std::vector<BBox> fixed;
  Point cells;        // where the first cell starts
  double padOverlap;  // movable overlap at the start
  BBox room;          // where m0 must end
};

std::string padDesign(const ScratchDir& dir, const PadCase& c) {
  const unsigned nm = static_cast<unsigned>(c.macros.size());
  const unsigned nf = static_cast<unsigned>(c.fixed.size());
  std::ostringstream nodes, pl, nets;
  nodes << "BENCH nodes 1.0\nNumNodes : " << 4 + nm + nf << "\nNumTerminals : " << nf << "\n";
  pl << "BENCH pl 1.0\n";
  for (unsigned i = 0; i < 4; ++i) {
    nodes << "  c" << i << " 2 10\n";
    pl << "  c" << i << " " << c.cells.x + 3 * i << " " << c.cells.y << " : N\n";
  }
  auto add = [&](const std::string& name, const BBox& b, bool fixed) {
    nodes << "  " << name << " " << b.xMax - b.xMin << " " << b.yMax - b.yMin
          << (fixed ? " terminal" : "") << "\n";
    pl << "  " << name << " " << b.xMin << " " << b.yMin << " : N" << (fixed ? " /FIXED" : "")
       << "\n";
  };
  // Every other node is tied to m0.
  for (unsigned k = 0; k < nm; ++k) add("m" + std::to_string(k), c.macros[k], false);
  for (unsigned k = 0; k < nf; ++k) add("f" + std::to_string(k), c.fixed[k], true);
  const unsigned count = 3 + nm + nf;
  nets << "BENCH nets 1.0\nNumNets : " << count << "\nNumPins : " << 2 * count << "\n";
  for (unsigned i = 0; i < 4; ++i) nets << "NetDegree : 2\n  c" << i << " O\n  m0 I\n";
  for (unsigned k = 1; k < nm; ++k) nets << "NetDegree : 2\n  m0 O\n  m" << k << " I\n";
  for (unsigned k = 0; k < nf; ++k) nets << "NetDegree : 2\n  m0 O\n  f" << k << " I\n";
  std::string scl = "BENCH scl 1.0\nNumRows : 6\n";
  for (unsigned r = 0; r < 6; ++r)
    scl += "CoreRow Horizontal\n  Coordinate : " + std::to_string(10 * r) +
           "\n  Height : 10\n  Sitewidth : 1\n  Sitespacing : 1\n  Siteorient : N\n"
           "  Sitesymmetry : Y\n  SubrowOrigin : 0 Numsites : 60\nEnd\n";
  writeText(dir / "pads.nodes", nodes.str());
  writeText(dir / "pads.nets", nets.str());
  writeText(dir / "pads.pl", pl.str());
  writeText(dir / "pads.scl", scl);
  writeText(dir / "pads.aux", "RowBasedPlacement : pads.nodes pads.nets pads.pl pads.scl\n");
  return dir / "pads.aux";
}

std::vector<PadCase> padCases() {
  std::vector<PadCase> cases;
  // A row of 1 x 1 pads along the bottom edge and a block over the whole
  // width of the third row: a macro two rows high pushed onto the pads cannot
  // rise one row without meeting the block, so it must find room above it.
  PadCase row{"padRow", {BBox(20, 0, 32, 20)}, {}, Point(40, 40), 3.0, BBox(0, 30, 60, 60)};
  for (unsigned k = 0; k < 12; ++k) row.fixed.emplace_back(5 * k, 0, 5 * k + 1, 1);
  row.fixed.emplace_back(0, 20, 60, 30);
  cases.push_back(row);
  // A pad on the right edge in each of the lower five rows, a block over the
  // left 39 units of those rows and a post under the only free column: a
  // macro three rows high against the edge fits only one unit to the left and
  // one or two rows higher, onto part of its own footprint.
  PadCase column{"padColumn", {BBox(40, 10, 60, 40)}, {}, Point(40, 40), 3.0, BBox(39, 20, 59, 60)};
  for (unsigned k = 0; k < 5; ++k) column.fixed.emplace_back(59, 5 + 10 * k, 60, 6 + 10 * k);
  column.fixed.emplace_back(0, 0, 39, 50);
  column.fixed.emplace_back(39, 0, 40, 20);
  cases.push_back(column);
  // Blocks above and below leave a band four rows high; m0, three rows high,
  // lies on the pads of the right edge, m1 against its left side, and the
  // strip left of m1 is too narrow for m0. There is no free place for m0
  // alone: it must step off the pads into m1, which then steps aside.
  PadCase packed{
      "padsBesideAMacro", {BBox(40, 10, 60, 40), BBox(15, 10, 40, 40)}, {}, Point(0, 10), 3.0,
      BBox(0, 10, 59, 50)};
  for (unsigned k = 1; k < 4; ++k) packed.fixed.emplace_back(59, 5 + 10 * k, 60, 6 + 10 * k);
  packed.fixed.emplace_back(0, 0, 60, 10);
  packed.fixed.emplace_back(0, 50, 60, 60);
  cases.push_back(packed);
  return cases;
}

TEST(MacroOverlapRemoval, MacroOnEdgePadsEndsOffEveryFixedObject) {
  for (const PadCase& c : padCases()) {
    ScratchDir dir;
    auto rbp = load(padDesign(dir, c));
    const HGraphWDimensions& hg = rbp->getHGraph();
    ASSERT_EQ(rbp->getNumMacros(), c.macros.size()) << c.name;
    std::vector<unsigned> all(rbp->getNumNodes());
    for (unsigned i = 0; i < all.size(); ++i) all[i] = i;
    auto movableOverlap = [&]() {
      return rbp->calcOverlapSpecific(rbp->getPlacement(), rbp->getBBox(true), all, 1, false);
    };
    ASSERT_DOUBLE_EQ(movableOverlap(), c.padOverlap) << c.name;
    const std::string err = removeMacroOverlapsQuietly(*rbp);
    EXPECT_EQ(err.find("gave up"), std::string::npos) << c.name << "\n" << err;
    const unsigned m0 = hg.getNodeByName("m0").getIndex();
    const Point p = rbp->getLocation(m0);
    EXPECT_GE(p.x, c.room.xMin) << c.name << " " << p;
    EXPECT_LE(p.x + hg.getNodeWidth(m0), c.room.xMax) << c.name << " " << p;
    EXPECT_GE(p.y, c.room.yMin) << c.name << " " << p;
    EXPECT_LE(p.y + hg.getNodeHeight(m0), c.room.yMax) << c.name << " " << p;
    const BBox core = rbp->getBBox(false);
    for (unsigned k = 0; k < c.macros.size(); ++k) {
      const unsigned v = hg.getNodeByName("m" + std::to_string(k)).getIndex();
      const Point q = rbp->getLocation(v);
      EXPECT_TRUE(
          core.contains(BBox(q.x, q.y, q.x + hg.getNodeWidth(v), q.y + hg.getNodeHeight(v))))
          << c.name << " m" << k << " " << q;
    }
    EXPECT_EQ(rbp->calcOverlapSpecific(rbp->getPlacement(), rbp->getBBox(true), all, 2, false), 0.0)
        << c.name;
  }
}

// m0 spans the core's width and m1 lies on it one unit deep, their heights
// one more than the core's: no packing exists. Each move the pass may make
// (m0 up, m1 down, each by the overlap) sinks one deeper into the other, and
// the pass keeps the state it began in, not the worse one its bad moves
// reach.
TEST(MacroOverlapRemoval, NeverEndsWithMoreOverlapThanItBeganWith) {
  PadCase c{"column", {BBox(0, 0, 60, 20), BBox(0, 19, 60, 60)}, {}, Point(0, 40), 0.0, BBox()};
  ScratchDir dir;
  auto rbp = load(padDesign(dir, c));
  const HGraphWDimensions& hg = rbp->getHGraph();
  std::vector<unsigned> all(rbp->getNumNodes());
  for (unsigned i = 0; i < all.size(); ++i) all[i] = i;
  auto overlap = [&]() {
    return rbp->calcOverlapSpecific(rbp->getPlacement(), rbp->getBBox(true), all, 2, false);
  };
  ASSERT_DOUBLE_EQ(overlap(), 60.0);
  const std::string err = removeMacroOverlapsQuietly(*rbp);
  EXPECT_DOUBLE_EQ(overlap(), 60.0);
  EXPECT_EQ(rbp->getLocation(hg.getNodeByName("m0").getIndex()), Point(0, 0));
  EXPECT_EQ(rbp->getLocation(hg.getNodeByName("m1").getIndex()), Point(0, 19));
  EXPECT_NE(err.find("gave up on 2 macro(s)"), std::string::npos) << err;
}

// On a grid of tenths, four rows: f0 covers all but the last few sites of
// the lower three, f1 all but as many first sites of the top one. m0, as
// wide as those sites and three rows high, lies on f0; no step frees it, and
// the one place it fits is the end of the lower rows, which the search along
// the rows must reach though the quotients miss it in binary (1 - 0.8 is
// 0.19999999999999996, 0.7 / 0.1 is 6.999999999999999).
TEST(MacroOverlapRemoval, DecimalSitesReachTheRowsLastPlace) {
  for (const auto& [block, gap] : {std::pair{"0.8", "0.2"}, std::pair{"0.7", "0.3"}}) {
    SCOPED_TRACE(gap);
    ScratchDir dir;
    std::string scl = "BENCH scl 1.0\nNumRows : 4\n";
    for (const char* y : {"0", "0.1", "0.2", "0.3"})
      scl += std::string("CoreRow Horizontal\n  Coordinate : ") + y +
             "\n  Height : 0.1\n  Sitewidth : 0.1\n  Sitespacing : 0.1\n  Siteorient : N\n"
             "  Sitesymmetry : Y\n  SubrowOrigin : 0 Numsites : 10\nEnd\n";
    writeText(dir / "d.nodes", std::string("BENCH nodes 1.0\nNumNodes : 3\nNumTerminals : 2\n") +
                                   "  m0 " + gap + " 0.3\n  f0 " + block + " 0.3 terminal\n  f1 " +
                                   block + " 0.1 terminal\n");
    writeText(dir / "d.nets",
              "BENCH nets 1.0\nNumNets : 1\nNumPins : 2\nNetDegree : 2\n"
              "  m0 O\n  f0 I\n");
    writeText(dir / "d.pl", std::string("BENCH pl 1.0\n  m0 0.05 0 : N\n  f0 0 0 : N /FIXED\n") +
                                "  f1 " + gap + " 0.3 : N /FIXED\n");
    writeText(dir / "d.scl", scl);
    writeText(dir / "d.aux", "RowBasedPlacement : d.nodes d.nets d.pl d.scl\n");
    auto rbp = load(dir / "d.aux");
    const unsigned m0 = rbp->getHGraph().getNodeByName("m0").getIndex();
    ASSERT_TRUE(rbp->getHGraph().isNodeMacro(m0));
    ASSERT_EQ(rbp->getBBox(false), BBox(0, 0, 1, 0.4));
    const std::string err = removeMacroOverlapsQuietly(*rbp);
    EXPECT_EQ(err.find("gave up"), std::string::npos) << err;
    EXPECT_NEAR(rbp->getLocation(m0).x, std::stod(block), 1e-12);
    EXPECT_EQ(rbp->getLocation(m0).y, 0.0);
    const LegalityCounts v = checkLegality(*rbp);
    EXPECT_EQ(v.macrosOnMacros + v.macrosOnFixed, 0u);
  }
}

// In a unit of a thousandth a block of 0.0005 by 0.0005 (a macro, as every
// block of a floorplanning instance is) on another: the overlap is a real
// one, however small its area, for the measure, for the removal and for the
// verdict alike.
TEST(MacroOverlapRemoval, TinyMacroOnAnotherIsAnOverlap) {
  ScratchDir dir;
  std::string scl = "BENCH scl 1.0\nNumRows : 10\n";
  for (int r = 0; r < 10; ++r)
    scl += "CoreRow Horizontal\n  Coordinate : " + std::to_string(r) +
           "e-3\n  Height : 0.001\n  Sitewidth : 0.001\n  Sitespacing : 0.001\n"
           "  Siteorient : N\n  Sitesymmetry : Y\n  SubrowOrigin : 0 Numsites : 10\nEnd\n";
  writeText(dir / "t.nodes",
            "BENCH nodes 1.0\nNumNodes : 2\nNumTerminals : 0\n"
            "  m0 0.004 0.004\n  m1 0.0005 0.0005\n");
  writeText(dir / "t.nets",
            "BENCH nets 1.0\nNumNets : 1\nNumPins : 2\nNetDegree : 2\n"
            "  m0 O\n  m1 I\n");
  writeText(dir / "t.pl", "BENCH pl 1.0\n  m0 0.002 0.002 : N\n  m1 0.003 0.003 : N\n");
  writeText(dir / "t.scl", scl);
  writeText(dir / "t.aux", "RowBasedPlacement : t.nodes t.nets t.pl t.scl\n");
  RBPlacement::Parameters params = quietParams();
  params.allMacros = true;
  testing::internal::CaptureStdout();
  RBPlacement rbp((dir / "t.aux").c_str(), params);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(rbp.getNumMacros(), 2u);
  std::vector<unsigned> all(rbp.getNumNodes());
  for (unsigned i = 0; i < all.size(); ++i) all[i] = i;
  const double before =
      rbp.calcOverlapSpecific(rbp.getPlacement(), rbp.getBBox(true), all, 2, false);
  EXPECT_DOUBLE_EQ(before, 0.0005 * 0.0005);
  EXPECT_EQ(checkLegality(rbp).macrosOnMacros, 2u);
  const std::string err = removeMacroOverlapsQuietly(rbp);
  EXPECT_EQ(err.find("gave up"), std::string::npos) << err;
  EXPECT_EQ(rbp.calcOverlapSpecific(rbp.getPlacement(), rbp.getBBox(true), all, 2, false), 0.0);
  const LegalityCounts v = checkLegality(rbp);
  EXPECT_EQ(v.macrosOnMacros, 0u);
}

TEST(MacroBinGrid, MoveKeepsOrderAndTouchingIsNoOverlap) {
  Fixture f(macroDesign(1));
  PlacementWOrient& pl = f.rbp->_placement;
  const BBox layout = f.rbp->getBBox(true);
  const unsigned g = 4;
  const double bw = layout.getWidth() / g, bh = layout.getHeight() / g;
  MacroBinGrid bins(g, std::vector<std::vector<unsigned>>(g));
  std::vector<macroData> macros;
  for (unsigned m = 0; m < 2; ++m) {
    const unsigned v = f.T + 120 + m;
    macros.push_back({v, false, 10, 20});
  }
  pl[macros[0].node] = Point(0, 0);
  pl[macros[1].node] = Point(10, 0);  // touching on x = 10
  for (unsigned r = 0; r < 2; ++r) {
    unsigned x0, x1, y0, y1;
    macroBinRange(BBox(pl[macros[r].node].x, 0, pl[macros[r].node].x + 10, 20), layout, bw, bh, g,
                  g, x0, x1, y0, y1);
    for (unsigned y = y0; y < y1; ++y)
      for (unsigned x = x0; x < x1; ++x) bins[y][x].push_back(r);
  }
  Point d;
  double gain;
  EXPECT_FALSE(f.rbp->doIOverlapHere(pl, bins, bw, bh, g, g, 0, pl[macros[0].node], macros));
  EXPECT_FALSE(f.rbp->findBestMacroMove(pl, bins, bw, bh, g, g, 0, macros, d, gain) && gain != 0);
  EXPECT_TRUE(f.rbp->doIOverlapHere(pl, bins, bw, bh, g, g, 0, Point(5, 0), macros));
  f.rbp->moveMacro(pl, bins, bw, bh, g, g, 0, Point(60, 40), macros);
  pl[macros[0].node] = Point(60, 40);
  unsigned holding = 0;
  for (const auto& row : bins)
    for (const auto& bin : row) holding += std::count(bin.begin(), bin.end(), 0u);
  unsigned x0, x1, y0, y1;
  macroBinRange(BBox(60, 40, 70, 60), layout, bw, bh, g, g, x0, x1, y0, y1);
  EXPECT_EQ(holding, (x1 - x0) * (y1 - y0));
}

}  // namespace

// Macros 20 high on the rows of padDesign's 60 x 60 core. A left group
// a | b abuts and b reaches a single-precision step into a right group
// c | d, as blocks floorplanned in two bins meet at their cut line.
struct SliverCase {
  const char* name;
  std::vector<double> widths;  // of m0..
  std::vector<Point> at;       // where m0.. start
  std::vector<BBox> fixed;
};

// A rounding step of a coordinate near 30 in single precision.
const double kStep = 3.814697265625e-06;

std::vector<SliverCase> sliverCases() {
  const double b = 14.3 + 15.7, c = b - kStep;
  return {
      // Room right of d: c and d move right together.
      {"room on the right", {14.3, 15.7, 12, 10}, {{0, 0}, {14.3, 0}, {c, 0}, {c + 12, 0}}, {}},
      // d against a fixed block at the core's edge: a and b move left.
      {"room on the left",
       {14.3, 15.7, 12, 10},
       {{5, 0}, {5 + 14.3, 0}, {5 + b - kStep, 0}, {5 + b - kStep + 12, 0}},
       {BBox(57 - kStep, 0, 60 - kStep, 20)}},
      // b reaches into a fixed object that stands where c would.
      {"into a fixed object",
       {14.3, 15.7},
       {{1, 0}, {1 + 14.3, 0}},
       {BBox(1 + c, 0, 1 + c + 12, 20)}},
  };
}

// The design with every macro and fixed object at its exact start.
std::unique_ptr<RBPlacement> sliverDesign(const ScratchDir& dir, const SliverCase& c,
                                          std::vector<unsigned>& macros) {
  PadCase p{c.name, {}, c.fixed, Point(0, 40), 0.0, BBox()};
  for (std::size_t k = 0; k < c.widths.size(); ++k) p.macros.emplace_back(0, 0, c.widths[k], 20);
  auto rbp = load(padDesign(dir, p));
  const HGraphWDimensions& hg = rbp->getHGraph();
  macros.clear();
  for (std::size_t k = 0; k < c.at.size(); ++k) {
    macros.push_back(hg.getNodeByName("m" + std::to_string(k)).getIndex());
    rbp->_placement[macros.back()] = c.at[k];
  }
  for (std::size_t k = 0; k < c.fixed.size(); ++k)
    rbp->_placement[hg.getNodeByName("f" + std::to_string(k)).getIndex()] =
        Point(c.fixed[k].xMin, c.fixed[k].yMin);
  return rbp;
}

std::vector<unsigned> fixedNodes(const RBPlacement& rbp) {
  std::vector<unsigned> fixed;
  for (unsigned i = 0; i < rbp.getNumNodes(); ++i)
    if (rbp.isFixed(i)) fixed.push_back(i);
  return fixed;
}

// The macros at the x of `want` (empty: where the case put them), at their
// case's y.
void expectAt(const RBPlacement& rbp, const std::vector<unsigned>& macros, const SliverCase& c,
              const std::vector<double>& want) {
  for (std::size_t i = 0; i < macros.size(); ++i) {
    const Point p = rbp.getLocation(macros[i]);
    EXPECT_NEAR(p.x, want.empty() ? c.at[i].x : want[i], 1e-9) << i;
    EXPECT_EQ(p.y, c.at[i].y) << i;
  }
}

// Any positive overlap of two macros, or a macro and a fixed object, as the
// positions plus sizes sum in double.
unsigned exactOverlaps(const RBPlacement& rbp) {
  const HGraphWDimensions& hg = rbp.getHGraph();
  const PlacementWOrient& pl = rbp.getPlacement();
  unsigned n = 0;
  for (unsigned i = 0; i < pl.size(); ++i)
    for (unsigned j = i + 1; j < pl.size(); ++j) {
      const bool mi = hg.isNodeMacro(i) || rbp.isFixed(i), mj = hg.isNodeMacro(j) || rbp.isFixed(j);
      if (!mi || !mj || (rbp.isFixed(i) && rbp.isFixed(j))) continue;
      n += pl[i].x < pl[j].x + hg.getNodeWidth(j) && pl[j].x < pl[i].x + hg.getNodeWidth(i) &&
           pl[i].y < pl[j].y + hg.getNodeHeight(j) && pl[j].y < pl[i].y + hg.getNodeHeight(i);
    }
  return n;
}

// Macro overlap removal closes such a sliver by moving macros no further
// than its depth, so that they meet exactly, and the verdict finds no macro
// overlap.
TEST(MacroOverlapRemoval, SliverBetweenGroupsClosedExactly) {
  for (const SliverCase& c : sliverCases()) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::vector<unsigned> m;
    auto rbp = sliverDesign(dir, c, m);
    ASSERT_GT(exactOverlaps(*rbp), 0u);
    removeMacroOverlapsQuietly(*rbp);
    EXPECT_EQ(exactOverlaps(*rbp), 0u);
    for (std::size_t k = 0; k < m.size(); ++k) {
      EXPECT_NEAR(rbp->getLocation(m[k]).x, c.at[k].x, 2 * kStep) << k;
      EXPECT_EQ(rbp->getLocation(m[k]).y, c.at[k].y) << k;
    }
    const LegalityCounts v = checkLegality(*rbp);
    EXPECT_EQ(v.macrosOnMacros + v.macrosOnFixed, 0u);
  }
}

// m0 ends a hundred-thousandth below the core's top and m1 reaches five
// into it from below, deeper than a rounding sliver. Moving m0 up by the
// overlap frees both, but leaves m0 beyond the top by more than the
// legality check allows, though within the rounding of the coordinates'
// tolerant comparison: m1 moves down instead.
TEST(MacroOverlapRemoval, NoMoveTakesAMacroBeyondTheCoreByARoundingStep) {
  ScratchDir dir;
  std::vector<unsigned> m;
  auto rbp = sliverDesign(dir, {"top", {20, 20}, {{10, 39.99999}, {10, 20.00004}}, {}}, m);
  ASSERT_EQ(exactOverlaps(*rbp), 1u);
  removeMacroOverlapsQuietly(*rbp);
  EXPECT_EQ(exactOverlaps(*rbp), 0u);
  EXPECT_EQ(rbp->getLocation(m[0]), Point(10, 39.99999));
  const LegalityCounts v = checkLegality(*rbp);
  EXPECT_EQ(v.outsideCore + v.macrosOnMacros, 0u);
}

// Six macros packed with little room, m0 deep in m1 and m2 a unit into
// both: one pass of both phases with a bad move per macro leaves overlap,
// and no push frees it; a second pass from there, with more bad moves, ends
// with every macro apart.
TEST(MacroOverlapRemoval, AnotherPassWithMoreBadMovesFreesWhatTheFirstLeft) {
  PadCase c{"tight",
            {BBox(1, 0, 5, 20), BBox(1, 4, 5, 59), BBox(4, 0, 59, 38), BBox(5, 38, 26, 60),
             BBox(27, 38, 53, 59), BBox(56, 38, 59, 58)},
            {},
            Point(0, 40),
            0.0,
            BBox()};
  ScratchDir dir;
  auto rbp = load(padDesign(dir, c));
  ASSERT_GT(exactOverlaps(*rbp), 0u);
  const std::string err = removeMacroOverlapsQuietly(*rbp);
  EXPECT_EQ(exactOverlaps(*rbp), 0u);
  EXPECT_EQ(err.find("gave up"), std::string::npos) << err;
  const LegalityCounts v = checkLegality(*rbp);
  EXPECT_EQ(v.macrosOnMacros + v.outsideCore, 0u);
}

// Pushing overlaps of any depth apart: which macros move, and what stays.
TEST(Slivers, DeepOverlapsPushedApartWhereThereIsRoom) {
  struct Case {
    SliverCase c;
    unsigned pushes;
    std::vector<double> want;  // x of m0.. after; empty: as they were
  };
  // A fixed block over the rows above: the macros move only sideways.
  const BBox above(0, 20, 60, 60);
  const std::vector<Case> cases = {
      // m1 two units into m0, m2 against m1: m1 and m2 move right.
      {{"room on the right", {14.3, 15.7, 12}, {{0, 0}, {12.3, 0}, {28, 0}}, {above}},
       1,
       {0, 14.3, 30}},
      // A fixed block against m1: m0 moves left.
      {{"room on the left", {14.3, 15.7}, {{5, 0}, {17.3, 0}}, {BBox(33, 0, 60, 20), above}},
       1,
       {3, 17.3}},
      // The core's edge on one side and a fixed object on the other.
      {{"no room", {14.3, 15.7}, {{0, 0}, {12.3, 0}}, {BBox(28, 0, 60, 20), above}}, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.c.name);
    ScratchDir dir;
    std::vector<unsigned> macros;
    auto rbp = sliverDesign(dir, k.c, macros);
    const HGraphWDimensions& hg = rbp->getHGraph();
    const std::vector<unsigned> fixed = fixedNodes(*rbp);
    const unsigned before = exactOverlaps(*rbp);
    ASSERT_GT(before, 0u);
    EXPECT_EQ(pushMacrosApart(hg, rbp->_placement, macros, fixed, rbp->getBBox(false)), k.pushes);
    expectAt(*rbp, macros, k.c, k.want);
    EXPECT_EQ(exactOverlaps(*rbp), k.pushes > 0 ? 0u : before);
  }
}

// The closing pass itself: which macros move, and what it leaves alone.
TEST(Slivers, ClosedBetweenAnyTwoMacrosOrAFixedObject) {
  struct Case {
    SliverCase c;
    unsigned moves;
    std::vector<double> want;  // x of m0.. after; empty: as they were
  };
  const std::vector<SliverCase> s = sliverCases();
  const double b = 14.3 + 15.7;
  std::vector<Case> cases = {
      {s[0], 1, {0, 14.3, b, b + 12}},
      {s[1], 1, {5 - kStep, 5 - kStep + 14.3, 5 + b - kStep, 5 + b - kStep + 12}},
      {s[2], 1, {1 - kStep, 1 + 14.3 - kStep}},
      // The core's edge on one side and a fixed object on the other.
      {{"no room", {14.3, 15.7}, {{0, 0}, {14.3, 0}}, {BBox(b - kStep, 0, 60, 20)}}, 0, {}},
      // Deeper than a rounding step: no sliver.
      {{"deep", {14.3, 15.7, 12}, {{0, 0}, {14.3, 0}, {b - 0.01, 0}}, {}}, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.c.name);
    ScratchDir dir;
    std::vector<unsigned> macros;
    auto rbp = sliverDesign(dir, k.c, macros);
    const HGraphWDimensions& hg = rbp->getHGraph();
    const std::vector<unsigned> fixed = fixedNodes(*rbp);
    EXPECT_EQ(closeSliversBetweenAll(hg, rbp->_placement, macros, fixed, rbp->getBBox(false)),
              k.moves);
    expectAt(*rbp, macros, k.c, k.want);
    EXPECT_EQ(exactOverlaps(*rbp) == 0, k.moves > 0);
  }
}

// Ten rows of unit sites, filled by m0 and m1 but for a gap of half a site
// between them, which no site reaches. Blocks of 0.001 by 0.001 on m0 (two
// at one spot), on m1 and on m0's top edge go into that gap or beside it
// at once; the large blocks stay.
TEST(MacroOverlapRemoval, TinyMacrosFindAGapNarrowerThanASite) {
  ScratchDir dir;
  std::string scl = "BENCH scl 1.0\nNumRows : 10\n";
  for (int r = 0; r < 10; ++r)
    scl += "CoreRow Horizontal\n  Coordinate : " + std::to_string(r) +
           "\n  Height : 1\n  Sitewidth : 1\n  Sitespacing : 1\n"
           "  Siteorient : N\n  Sitesymmetry : Y\n  SubrowOrigin : 0 Numsites : 40\nEnd\n";
  const std::vector<Point> tinyAt = {{10, 5}, {10, 5}, {30, 2}, {5, 9.9995}};
  std::string nodes =
      "BENCH nodes 1.0\nNumNodes : 6\nNumTerminals : 0\n  m0 20.25 10\n"
      "  m1 19.25 10\n";
  std::string nets = "BENCH nets 1.0\nNumNets : 4\nNumPins : 8\n";
  std::string pl = "BENCH pl 1.0\n  m0 0 0 : N\n  m1 20.75 0 : N\n";
  for (std::size_t k = 0; k < tinyAt.size(); ++k) {
    const std::string t = "t" + std::to_string(k);
    nodes += "  " + t + " 0.001 0.001\n";
    nets += "NetDegree : 2\n  " + t + " O\n  m" + std::to_string(k % 2) + " I\n";
    std::ostringstream at;
    at << "  " << t << " " << tinyAt[k].x << " " << tinyAt[k].y << " : N\n";
    pl += at.str();
  }
  writeText(dir / "g.nodes", nodes);
  writeText(dir / "g.nets", nets);
  writeText(dir / "g.pl", pl);
  writeText(dir / "g.scl", scl);
  writeText(dir / "g.aux", "RowBasedPlacement : g.nodes g.nets g.pl g.scl\n");
  RBPlacement::Parameters params = quietParams();
  params.allMacros = true;
  testing::internal::CaptureStdout();
  RBPlacement rbp((dir / "g.aux").c_str(), params);
  testing::internal::GetCapturedStdout();
  const HGraphWDimensions& hg = rbp.getHGraph();
  auto idx = [&](const std::string& n) { return hg.getNodeByName(n).getIndex(); };
  ASSERT_EQ(rbp.getNumMacros(), 6u);
  ASSERT_GT(checkLegality(rbp).macrosOnMacros, 0u);
  const std::string err = removeMacroOverlapsQuietly(rbp);
  EXPECT_EQ(err.find("gave up"), std::string::npos) << err;
  EXPECT_EQ(rbp.getLocation(idx("m0")), Point(0, 0));
  EXPECT_EQ(rbp.getLocation(idx("m1")), Point(20.75, 0));
  EXPECT_EQ(exactOverlaps(rbp), 0u);
  const LegalityCounts v = checkLegality(rbp);
  EXPECT_EQ(v.macrosOnMacros + v.macrosOnFixed + v.outsideCore, 0u);
  for (std::size_t k = 0; k < tinyAt.size(); ++k) {
    const Point p = rbp.getLocation(idx("t" + std::to_string(k)));
    SCOPED_TRACE(k);
    // In the gap, at the start's height or just above the blocks.
    EXPECT_GE(p.x, 20.25);
    EXPECT_LE(p.x + 0.001, 20.75 + 1e-9);
    EXPECT_NEAR(p.y, tinyAt[k].y, 0.0011);
  }
}

// A block of 0.001 by 0.001 on a block in the core's top right corner, at
// coordinates of ten thousand, where the tolerant comparison of coordinates
// lets a thousandth beyond the edge pass: it goes to the nearest spot that
// the legality check finds inside the core, below the block, whether that
// block is movable or fixed.
TEST(MacroOverlapRemoval, TinyMacroOnACornerBlockStaysInsideTheCore) {
  for (const char* fixed : {"", " terminal"}) {
    SCOPED_TRACE(*fixed ? "fixed" : "movable");
    ScratchDir dir;
    std::string scl = "BENCH scl 1.0\nNumRows : 10\n";
    for (int r = 0; r < 10; ++r)
      scl += "CoreRow Horizontal\n  Coordinate : " + std::to_string(100 * r) +
             "\n  Height : 100\n  Sitewidth : 100\n  Sitespacing : 100\n"
             "  Siteorient : N\n  Sitesymmetry : Y\n  SubrowOrigin : 0 Numsites : 100\nEnd\n";
    writeText(dir / "c.nodes", std::string("BENCH nodes 1.0\nNumNodes : 2\nNumTerminals : ") +
                                   (*fixed ? "1" : "0") + "\n  m0 100 100" + fixed +
                                   "\n  t0 0.001 0.001\n");
    writeText(dir / "c.nets",
              "BENCH nets 1.0\nNumNets : 1\nNumPins : 2\nNetDegree : 2\n"
              "  t0 O\n  m0 I\n");
    writeText(dir / "c.pl", std::string("BENCH pl 1.0\n  m0 9900 900 : N") +
                                (*fixed ? " /FIXED" : "") + "\n  t0 9999.9 999.8 : N\n");
    writeText(dir / "c.scl", scl);
    writeText(dir / "c.aux", "RowBasedPlacement : c.nodes c.nets c.pl c.scl\n");
    RBPlacement::Parameters params = quietParams();
    params.allMacros = true;
    testing::internal::CaptureStdout();
    RBPlacement rbp((dir / "c.aux").c_str(), params);
    testing::internal::GetCapturedStdout();
    const HGraphWDimensions& hg = rbp.getHGraph();
    const unsigned t0 = hg.getNodeByName("t0").getIndex();
    ASSERT_EQ(rbp.isFixed(hg.getNodeByName("m0").getIndex()), *fixed != 0);
    const std::string err = removeMacroOverlapsQuietly(rbp);
    EXPECT_EQ(err.find("gave up"), std::string::npos) << err;
    EXPECT_EQ(rbp.getLocation(hg.getNodeByName("m0").getIndex()), Point(9900, 900));
    const Point p = rbp.getLocation(t0);
    EXPECT_LE(p.x + 0.001, 10000.0);
    EXPECT_LE(p.y + 0.001, 900.0);
    EXPECT_NEAR(p.x, 9999.9, 1e-9);
    const LegalityCounts v = checkLegality(rbp);
    EXPECT_EQ(v.macrosOnMacros + v.macrosOnFixed + v.outsideCore, 0u);
  }
}
