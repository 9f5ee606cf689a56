#include "detail-placement/legality.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "dpTestUtil.h"
#include "testsupport/testFiles.h"

namespace {

using namespace dptest;

// Two cells 1 x 10 and a macro on 6 rows of 60 sites.
GenOptions twoCellsAndAMacro() {
  GenOptions o;
  o.cells = 2;
  o.macros = 1;
  o.maxWidthSites = 1;
  o.rows = 6;
  o.sites = 60;
  return o;
}

// Positions of c0, c1 and m0, and how many of them lie outside the die.
struct OutsideDieCase {
  std::vector<Point> pts;
  unsigned outsideDie;
};

// The count of movable objects outside the die; any makes the placement not
// legal.
void expectOutsideDie(const RBPlacement& rbp, const OutsideDieCase& c) {
  const LegalityCounts k = checkLegality(rbp);
  EXPECT_EQ(k.outsideDie, c.outsideDie) << c.pts[0] << " " << c.pts[2];
  if (c.outsideDie) {
    EXPECT_FALSE(k.legal());
  }
}

class LegalityTest : public testing::Test {
 protected:
  void SetUp() override {
    GenOptions o;
    o.cells = 3;
    o.rows = 2;
    o.xStart = 1;
    o.sites = 10;
    o.spacing = 2;
    o.maxWidthSites = 1;  // every cell 2 wide
    o.nets = 2;
    aux = writeDesign(dir, o);
    rbp = load(aux);
  }
  ScratchDir dir;
  std::string aux;
  std::unique_ptr<RBPlacement> rbp;
};

TEST_F(LegalityTest, Cases) {
  struct Case {
    std::vector<Point> pts;
    unsigned overlaps, offSite, outside;
  } cases[] = {
      {{{1, 0}, {3, 0}, {5, 10}}, 0, 0, 0},   // abutting, on the grid from x = 1
      {{{2, 0}, {5, 0}, {7, 10}}, 0, 1, 0},   // 2 is off the grid 1, 3, 5, ...
      {{{1, 0}, {2, 0}, {5, 10}}, 1, 1, 0},   // overlap
      {{{1, 0}, {20, 0}, {5, 12}}, 0, 0, 2},  // past xEnd 21; y between rows
      {{{-1, 0}, {5, 0}, {5, 10}}, 0, 0, 1},  // left of the sub-row
      {{{19, 10}, {1, 0}, {3, 10}}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    placeMovables(*rbp, c.pts);
    const LegalityCounts k = checkLegality(*rbp);
    EXPECT_EQ(k.cells, 3u);
    EXPECT_EQ(k.overlaps, c.overlaps) << c.pts[0].x << "," << c.pts[1].x;
    EXPECT_EQ(k.offSite, c.offSite) << c.pts[0].x << "," << c.pts[1].x;
    EXPECT_EQ(k.outsideRows, c.outside) << c.pts[0].x << "," << c.pts[1].x;
  }
}

// The verdict of a finished placement names what is wrong, and is empty
// for a legal one.
TEST_F(LegalityTest, NotLegalLineNamesWhatIsWrong) {
  placeMovables(*rbp, {{1, 0}, {3, 0}, {5, 10}});
  EXPECT_EQ(illegalResultLine(*rbp, 0.0), "");
  placeMovables(*rbp, {{1, 0}, {2, 0}, {5, 12}});
  EXPECT_EQ(illegalResultLine(*rbp, 4.0),
            "THE PLACEMENT IS NOT LEGAL: movable objects overlap each other or fixed objects "
            "(area 4), 1 cell(s) overlap, 1 cell(s) off their sites, 1 cell(s) outside the rows");
}

// Movable macros are judged against each other and fixed objects as the
// written numbers read back: blocks that meet where one's position plus its
// size ends do not overlap; any deeper overlap does, even a single-precision
// step.
TEST(Legality, MacroOverlapsBeyondRounding) {
  ScratchDir dir;
  GenOptions o;
  o.cells = 0;
  o.macros = 2;
  o.rows = 6;
  o.sites = 200;
  o.nets = 2;
  o.fixedBlock = true;  // 8 wide at x 100, rows 2 and 3
  auto rbp = load(writeDesign(dir, o));
  const HGraphWDimensions& hg = rbp->getHGraph();
  const unsigned T = hg.getNumTerminals();
  const double w0 = hg.getNodeWidth(T);
  double fx = -1;  // the fixed block, the one terminal 8 wide
  for (unsigned i = 0; i < T; ++i)
    if (hg.getNodeWidth(i) == 8) fx = rbp->getPlacement()[i].x;
  ASSERT_EQ(fx, 100);
  struct Case {
    Point m0, m1;
    unsigned onMacros, onFixed;
  } cases[] = {
      {{0, 0}, {w0, 0}, 0, 0},                              // abutting
      {{0, 0}, {w0 - 1, 0}, 2, 0},                          // one unit into the other
      {{0, 0}, {static_cast<float>(w0) - 2e-6f, 0}, 2, 0},  // a float step into it
      {{0, 0}, {w0 - 1e-5, 0}, 2, 0},                       // 1e-5 into it
      {{0, 0}, {0.5, 20 - 1e-5}, 2, 0},                     // 1e-5 into it from above
      {{0.1, 0.3}, {0.1 + w0, 0.3}, 0, 0},                  // abutting, summed inexactly
      {{fx - w0 + 0.5, 20}, {0, 0}, 0, 1},                  // onto the fixed block
      {{fx - w0 + 1e-5, 20}, {0, 0}, 0, 1},                 // 1e-5 onto it
      {{fx - w0, 20}, {0, 0}, 0, 0},                        // against it
      {{fx - w0 + 0.5, 40}, {0, 0}, 0, 0},                  // above it
  };
  for (const Case& c : cases) {
    placeMovables(*rbp, {c.m0, c.m1});
    const LegalityCounts k = checkLegality(*rbp);
    EXPECT_EQ(k.macrosOnMacros, c.onMacros) << c.m0.x << "," << c.m1.x;
    EXPECT_EQ(k.macrosOnFixed, c.onFixed) << c.m0.x << "," << c.m1.y;
    EXPECT_EQ(k.legal(), c.onMacros + c.onFixed == 0);
  }
  placeMovables(*rbp, {Point(0, 0), Point(w0 - 1, 0)});
  EXPECT_EQ(illegalResultLine(*rbp, 20.0),
            "THE PLACEMENT IS NOT LEGAL: movable objects overlap each other or fixed objects "
            "(area 20), 2 macro(s) on other macros");
}

// Movable cells and macros that reach into a placement blockage by any
// area are counted and named in the verdict; touching its edge is no fault,
// and a plain fixed block is no blockage.
TEST(Legality, MovableNodesInAPlacementBlockageAreCounted) {
  ScratchDir dir;
  GenOptions o = twoCellsAndAMacro();
  o.fixedBlock = true;  // 8 x 20 at x 30, rows 2 and 3
  auto rbp = load(writeDesign(dir, o));
  const unsigned block = rbp->getHGraph().getNodeByName("f2").getIndex();
  ASSERT_EQ(rbp->getLocation(block), Point(30, 20));
  const double mw = rbp->getHGraph().getNodeWidth(rbp->getHGraph().getNodeByName("m0").getIndex());
  placeMovables(*rbp, {Point(31, 20), Point(1, 0), Point(50, 40)});
  EXPECT_EQ(checkLegality(*rbp).inBlockages, 0u);  // the block is no blockage
  rbp->markPlacementBlockageNode(block);
  const struct {
    std::vector<Point> pts;  // c0, c1, m0
    unsigned inBlockages;
  } cases[] = {
      {{{0, 0}, {1, 0}, {50, 40}}, 0},                // clear of it
      {{{29, 20}, {38, 30}, {50, 0}}, 0},             // touching its sides
      {{{31, 20}, {1, 0}, {50, 40}}, 1},              // a cell inside
      {{{37.5, 30}, {0, 0}, {30 - mw + 0.5, 0}}, 1},  // a cell half a unit in; the macro below
      {{{0, 0}, {1, 0}, {30 - mw + 0.5, 10}}, 1},     // the macro's corner in it
  };
  for (const auto& c : cases) {
    placeMovables(*rbp, c.pts);
    const LegalityCounts k = checkLegality(*rbp);
    EXPECT_EQ(k.inBlockages, c.inBlockages) << c.pts[0] << " " << c.pts[2];
    if (c.inBlockages) {
      EXPECT_FALSE(k.legal());
    }
  }
  placeMovables(*rbp, {Point(31, 20), Point(1, 0), Point(50, 40)});
  const std::string line = illegalResultLine(*rbp, 0.0);
  EXPECT_EQ(line.rfind("THE PLACEMENT IS NOT LEGAL: ", 0), 0u) << line;
  EXPECT_NE(line.find(", 1 movable object(s) in placement blockages"), std::string::npos) << line;
}

// Where the design has a die area, every movable cell and macro must lie
// inside it, beyond rounding; without one (Bookshelf) none is outside it.
// The rows reach past the die here, as no run accepts: x 0 to 60, the die
// x 0 to 40.
TEST(Legality, MovableObjectsOutsideTheDieAreCounted) {
  ScratchDir dir;
  GenOptions o = twoCellsAndAMacro();
  auto rbp = load(writeDesign(dir, o));
  const double mw = rbp->getHGraph().getNodeWidth(rbp->getHGraph().getNodeByName("m0").getIndex());
  const BBox die(0, 0, 40, 60);
  const OutsideDieCase cases[] = {
      {{{0, 0}, {39, 50}, {40 - mw, 40}}, 0},     // touching the die's sides
      {{{39 + 1e-7, 0}, {1, 0}, {10, 20}}, 0},    // past it by rounding only
      {{{39.5, 0}, {1, 0}, {10, 20}}, 1},         // a cell half a unit past it
      {{{50, 0}, {1, 0}, {40 - mw + 1, 20}}, 2},  // a cell and the macro
      {{{0, 0}, {1, 0}, {10, 50}}, 1},            // the macro above the die
      {{{0, 0}, {1, -10}, {10, 20}}, 1},          // a cell below it
  };
  for (const auto& c : cases) {
    placeMovables(*rbp, c.pts);
    rbp->setDieArea(BBox());
    EXPECT_EQ(checkLegality(*rbp).outsideDie, 0u) << c.pts[0] << " " << c.pts[2];
    rbp->setDieArea(die);
    expectOutsideDie(*rbp, c);
  }
  placeMovables(*rbp, {Point(50, 0), Point(1, 0), Point(10, 20)});
  EXPECT_EQ(illegalResultLine(*rbp, 0.0),
            "THE PLACEMENT IS NOT LEGAL: 1 movable object(s) outside the die");
}

// A die that is not a rectangle is judged by its outline, not its box: an L
// of the rows' box x 0 to 60, y 0 to 60 without the quarter x 30 to 60, y 30
// to 60.
TEST(Legality, MovableObjectsOutsideTheDiesOutlineAreCounted) {
  ScratchDir dir;
  GenOptions o = twoCellsAndAMacro();
  auto rbp = load(writeDesign(dir, o));
  const HGraphWDimensions& hg = rbp->getHGraph();
  const unsigned m = hg.getNodeByName("m0").getIndex();
  const double mw = hg.getNodeWidth(m), mh = hg.getNodeHeight(m);
  ASSERT_LT(mw, 30);
  ASSERT_LT(mh, 30);
  rbp->setDieArea(BBox(0, 0, 60, 60));
  rbp->setDieOutline({{0, 0}, {60, 0}, {60, 30}, {30, 30}, {30, 60}, {0, 60}});
  const OutsideDieCase cases[] = {
      {{{0, 0}, {59, 20}, {30 - mw, 60 - mh}}, 0},        // touching the outline
      {{{29 + 1e-7, 50}, {59, 20}, {10, 10}}, 0},         // past it by rounding only
      {{{40, 40}, {59, 20}, {10, 10}}, 1},                // a cell in the cut-off corner
      {{{29.5, 50}, {59, 25}, {10, 10}}, 2},              // cells across the inner edges
      {{{0, 0}, {1, 0}, {30 - mw / 2, 30 - mh / 2}}, 1},  // the macro over the inner corner
  };
  for (const auto& c : cases) {
    placeMovables(*rbp, c.pts);
    expectOutsideDie(*rbp, c);
  }
  placeMovables(*rbp, {Point(40, 40), Point(1, 0), Point(10, 10)});
  EXPECT_EQ(illegalResultLine(*rbp, 0.0),
            "THE PLACEMENT IS NOT LEGAL: 1 movable object(s) outside the die");
}

// Without a die area (Bookshelf) the core bounds the movable macros, beyond
// rounding; with one, the die does. The core is x 0 to 60, y 0 to 60.
TEST(Legality, MovableMacrosOutsideTheCoreAreCountedWithoutADie) {
  ScratchDir dir;
  GenOptions o = twoCellsAndAMacro();
  auto rbp = load(writeDesign(dir, o));
  const double mw = rbp->getHGraph().getNodeWidth(rbp->getHGraph().getNodeByName("m0").getIndex());
  const struct {
    Point m0;
    bool inside;
  } cases[] = {
      {{60 - mw, 40}, true},         // touching the core's top right corner
      {{60 - mw + 1e-7, 40}, true},  // past it by rounding only
      {{60 - mw + 1, 0}, false},     // right of it
      {{10, 41}, false},             // above it
      {{10, -9e18}, false},          // far below it
  };
  for (const auto& c : cases) {
    placeMovables(*rbp, {Point(0, 0), Point(1, 0), c.m0});
    EXPECT_EQ(checkLegality(*rbp).legal(), c.inside) << c.m0;
    rbp->setDieArea(BBox(-100, -1e19, 100, 100));
    EXPECT_TRUE(checkLegality(*rbp).legal()) << c.m0;
    rbp->setDieArea(BBox());
  }
  placeMovables(*rbp, {Point(0, 0), Point(1, 0), Point(10, -9e18)});
  EXPECT_EQ(illegalResultLine(*rbp, 0.0),
            "THE PLACEMENT IS NOT LEGAL: 1 movable macro(s) outside the core");
}

// Rows read from a row file carry no rails: a cell lower than its row sits
// in it on the row's line, like a cell of the row's height, and overlaps
// what shares its stretch of the row. Off the row's line either is outside.
TEST(Legality, CellLowerThanItsRowSitsInIt) {
  ScratchDir dir;
  GenOptions o;
  o.cells = 3;
  o.rows = 2;  // 10 high
  o.xStart = 1;
  o.sites = 10;
  o.spacing = 2;
  o.maxWidthSites = 1;  // every cell 2 wide
  o.nets = 2;
  o.pinOffsets = false;
  writeDesign(dir, o);
  const std::string nodes = dir / "g.nodes";
  writeText(nodes, zovtest::edit(zovtest::readText(nodes), "  c0 2 10\n", "  c0 2 4\n"));
  auto rbp = load(dir / "g.aux");
  const struct {
    std::vector<Point> pts;  // c0 (4 high), c1, c2
    unsigned overlaps, outside;
  } cases[] = {
      {{{1, 0}, {3, 0}, {5, 10}}, 0, 0}, {{{7, 10}, {3, 0}, {5, 10}}, 0, 0},
      {{{3, 0}, {3, 0}, {5, 10}}, 1, 0},  // under c1
      {{{1, 3}, {3, 0}, {5, 10}}, 0, 1},  // inside row 0, off its line
      {{{1, 0}, {3, 5}, {5, 10}}, 0, 1},  // c1, of the row's height, between rows
  };
  for (const auto& c : cases) {
    placeMovables(*rbp, c.pts);
    const LegalityCounts k = checkLegality(*rbp);
    EXPECT_EQ(k.cells, 3u);
    EXPECT_EQ(k.overlaps, c.overlaps) << c.pts[0] << " " << c.pts[1];
    EXPECT_EQ(k.outsideRows, c.outside) << c.pts[0] << " " << c.pts[1];
    EXPECT_EQ(k.legal(), c.overlaps + c.outside == 0) << c.pts[0] << " " << c.pts[1];
  }
}

TEST(Legality, CellOnAFixedBlockCounts) {
  ScratchDir dir;
  GenOptions o;
  o.cells = 2;
  o.rows = 4;
  o.sites = 40;
  o.fixedBlock = true;  // 8 wide at x 20, rows 1 and 2
  auto rbp = load(writeDesign(dir, o));
  placeMovables(*rbp, {Point(22, 10), Point(0, 0)});
  const LegalityCounts k = checkLegality(*rbp);
  // Sub-rows are cut around the block, so the cell is in no sub-row.
  EXPECT_EQ(k.outsideRows, 1u);
  EXPECT_EQ(k.overlaps, 0u);  // counted once, as outside
  EXPECT_FALSE(k.legal());
}

}  // namespace

namespace {

// Orientations are judged by the symmetries only where the design states
// them; positions by the manufacturing grid only where there is one. The
// cell c0 sits in row 1 (orientation FS), the macro m0 at the origin.
TEST(Legality, OrientationsBySymmetryAndPositionsOnTheGrid) {
  ScratchDir dir;
  GenOptions o;
  o.cells = 1;
  o.macros = 1;
  o.rows = 6;
  o.sites = 100;
  o.nets = 1;
  auto rbp = load(writeDesign(dir, o));
  HGraphWDimensions& hg = rbp->getHGraph();
  const unsigned c0 = hg.getNumTerminals(), m0 = c0 + 1;
  struct Case {
    bool stated;
    double grid;
    const char *cellSym, *cellOrient, *macroSym, *macroOrient;
    double macroX;
    unsigned wrongOrient, offGrid;
  } cases[] = {
      {true, 0, "X Y", "FS", "X Y", "N", 20, 0, 0},
      {true, 0, "X Y", "FS", "X Y", "E", 20, 1, 0},       // turned without R90
      {true, 0, "X Y", "FS", "R90 X Y", "FE", 20, 0, 0},  // turns allowed
      {true, 0, "X Y", "FS", "X Y", "S", 20, 0, 0},
      {true, 0, "", "FS", "", "FN", 20, 1, 0},  // no mirror about y
      {true, 0, "", "FS", "X", "FS", 20, 0, 0},
      {true, 0, "Y", "FS", "Y", "FN", 20, 0, 0},
      {true, 0, "Y", "FN", "Y", "N", 20, 1, 0},  // Y in an FS row: S or FS
      {true, 0, "", "E", "", "W", 20, 2, 0},
      // Mirrored about x, a cell's rails are swapped against its row's,
      // whatever its symmetry allows; a macro spans rows of both kinds.
      {true, 0, "X Y", "N", "X Y", "FS", 20, 1, 0},
      {true, 0, "X Y", "FN", "X Y", "N", 20, 1, 0},
      {true, 0, "R90 X Y", "FN", "R90 X Y", "FS", 20, 1, 0},
      {true, 0, "R90 X Y", "S", "X Y", "N", 20, 0, 0},
      {false, 0, "X Y", "N", "X Y", "N", 20, 0, 0},
      {false, 0, "", "FN", "", "W", 20, 0, 0},  // empty symmetries say nothing
      {false, 5, "X Y", "FS", "X Y", "N", 20, 0, 0},
      {false, 5, "X Y", "FS", "X Y", "N", 21, 0, 1},
      {false, 4, "X Y", "FS", "X Y", "N", 20, 0, 1},  // the cell's y, 10
      {true, 0.5, "X Y", "FS", "X Y", "N", 20.25, 0, 1},
  };
  for (const Case& c : cases) {
    rbp->setSymmetriesStated(c.stated);
    rbp->setManufacturingGrid(c.grid);
    hg._nodeSymmetries[c0] = Symmetry(c.cellSym);
    hg._nodeSymmetries[m0] = Symmetry(c.macroSym);
    placeMovables(*rbp, {Point(0, 10), Point(c.macroX, 20)});
    rbp->_placement.setOrient(c0, Orient(c.cellOrient));
    rbp->_placement.setOrient(m0, Orient(c.macroOrient));
    const LegalityCounts k = checkLegality(*rbp);
    const std::string what = std::string(c.cellSym) + "/" + c.cellOrient + " " + c.macroSym + "/" +
                             c.macroOrient + " grid " + std::to_string(c.grid);
    EXPECT_EQ(k.wrongOrient, c.wrongOrient) << what;
    EXPECT_EQ(k.offGrid, c.offGrid) << what;
    EXPECT_EQ(k.legal(), c.wrongOrient + c.offGrid == 0) << what;
  }

  rbp->setSymmetriesStated(true);
  rbp->setManufacturingGrid(5);
  hg._nodeSymmetries[m0] = Symmetry("X Y");
  placeMovables(*rbp, {Point(0, 10), Point(21, 20)});
  rbp->_placement.setOrient(c0, Orient("FS"));
  rbp->_placement.setOrient(m0, Orient("W"));
  EXPECT_EQ(
      illegalResultLine(*rbp, 0.0),
      "THE PLACEMENT IS NOT LEGAL: 1 object(s) in an orientation their symmetry or row forbids, "
      "1 "
      "object(s) off the manufacturing grid");
}

}  // namespace

namespace {

// A cell keeps its row's rails in the row's orientation and in its mirror
// about the y axis, and in no other.
TEST(Legality, RowRailsAreKeptByTheRowsOrientationAndItsMirrorAboutY) {
  const char* const pairs[][2] = {{"N", "FN"}, {"S", "FS"}, {"E", "FW"}, {"FE", "W"}};
  const char* const all[] = {"N", "FN", "E", "FE", "S", "FS", "W", "FW"};
  for (const auto& pair : pairs)
    for (int k = 0; k < 2; ++k) {
      const Orient row(pair[k]);
      for (const char* o : all) {
        const bool kept = std::string(o) == pair[0] || std::string(o) == pair[1];
        EXPECT_EQ(keepsRowRails(Orient(o), row), kept) << o << " in a row of " << pair[k];
      }
    }
}

// check_pl judges a saved placement by the symmetries and a grid when asked
// to, as a LEF/DEF run's verdict does; a Bookshelf design alone says nothing
// about either. The macro m0 states X Y and is saved turned.
TEST(Legality, CheckPlJudgesSymmetriesAndAGridWhenAsked) {
  const std::string tool = zovtest::benchTool("check_pl");
  if (tool.empty()) GTEST_SKIP() << "check_pl not built";
  ScratchDir dir;
  GenOptions o;
  o.cells = 2;
  o.macros = 1;
  o.rows = 4;
  o.sites = 40;
  o.maxWidthSites = 1;
  o.nets = 1;
  const std::string aux = writeDesign(dir, o);
  std::string nodes = zovtest::readText(dir / "g.nodes");
  const std::size_t at = nodes.find("\n  m0 ");
  ASSERT_NE(at, std::string::npos);
  nodes.insert(nodes.find('\n', at + 1), " : X Y");
  writeText(dir / "g.nodes", nodes);
  writeText(dir / "placed.pl",
            "BENCH pl 1.0\nc0 1 30 : N\nc1 4 30 : N\nm0 10 0 : E\n"
            "p0 -5 -5 : N /FIXED\np1 43 42 : N /FIXED\n");
  struct Case {
    const char* options;
    const char* counts;
    int status;
  } cases[] = {
      {"", "wrong_orient 0\noff_grid 0\noutside_die 0\n", 0},
      {" -symmetry", "wrong_orient 1\noff_grid 0\noutside_die 0\n", 1},
      {" -grid 2", "wrong_orient 0\noff_grid 1\noutside_die 0\n", 1},
      {" -grid 0.5 -symmetry", "wrong_orient 1\noff_grid 0\noutside_die 0\n", 1},
      {" -die 0 0 40 40", "wrong_orient 0\noff_grid 0\noutside_die 0\n", 0},
      // m0 turned: its box, x 10 to 30, reaches past x 29.
      {" -die 0 0 29 40", "wrong_orient 0\noff_grid 0\noutside_die 1\n", 1},
      {" -die 0 0 40", "usage: check_pl", 2},  // a corner short
      // More points are a polygon: the box by its four corners, and the box
      // without x 0 to 8, y 25 to 40, where c0 and c1 lie.
      {" -die 0 0 40 0 40 40 0 40", "wrong_orient 0\noff_grid 0\noutside_die 0\n", 0},
      {" -die 0 0 40 0 40 40 8 40 8 25 0 25 -grid 0.5",
       "wrong_orient 0\noff_grid 0\noutside_die 2\n", 1},
      {" -die 0 0 40 0 40 40 8 40 8", "usage: check_pl", 2},
  };
  for (const Case& c : cases) {
    const std::string out = dir / "out.txt";
    const int rc = std::system(
        (tool + " " + aux + " " + (dir / "placed.pl") + c.options + " > " + out + " 2>&1").c_str());
    const std::string text = zovtest::readText(out);
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == c.status) << c.options << "\n" << text;
    const std::string expected =
        c.status == 2 ? std::string(c.counts) : std::string("in_blockages 0\n") + c.counts;
    EXPECT_NE(text.find(expected), std::string::npos) << c.options << "\n" << text;
  }
}

}  // namespace
