// Designs the placer cannot place legally are refused before placement:
// sites and macros without area, core cells taller or lower than the rows,
// vertical rows, rows turned a quarter, rows outside the die or off the
// manufacturing grid, rows that share sites. Each run ends with exit status 1,
// a report naming the file and the cause, and no file written beside its
// inputs. Designs close to those that the placer can place still run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runVantor.h"
#include "testsupport/testFiles.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(ZOV_SOURCE_DIR) + "/src/lefdef/test/data";
const std::string kSite = "FreePDK45_38x28_10R_NP_162NW_34O";
const std::string kRow2 = "ROW ROW_2 " + kSite + " 28000  33600 FS DO 631 BY 1 STEP 380 0 ;";

using zovtest::edit;

// The LEF with the core site of size `size` ("0.19 BY 1.4" in the library).
std::string siteOfSize(const std::string& lef, const std::string& size) {
  return edit(lef, "CLASS core ;\n  SIZE 0.19 BY 1.4 ;\nEND " + kSite,
              "CLASS core ;\n  SIZE " + size + " ;\nEND " + kSite);
}

// The LEF with its macro `name` of size `size`.
std::string macroOfSize(std::string lef, const std::string& name, const std::string& size) {
  const std::size_t at = lef.find("SIZE ", lef.find("MACRO " + name + "\n"));
  lef.replace(at, lef.find(" ;", at) - at, "SIZE " + size);
  return lef;
}

// The LEF with `macros` put before its first macro.
std::string withMacros(const std::string& lef, const std::string& macros) {
  return edit(lef, "MACRO AND2_X1\n", macros + "MACRO AND2_X1\n");
}

// A CORE macro on the core site, two rows tall.
const std::string kTwoRowCore = "MACRO DBL_H\n  CLASS CORE ;\n  SYMMETRY X Y ;\n  SITE " + kSite +
                                " ;\n  SIZE 1.52 BY 2.8 ;\nEND DBL_H\n";

// A CORE macro on the core site, half a row tall.
const std::string kHalfRowCore = "MACRO HALF_H\n  CLASS CORE ;\n  SYMMETRY X Y ;\n  SITE " + kSite +
                                 " ;\n  SIZE 0.57 BY 0.7 ;\nEND HALF_H\n";

// gcd's die without its upper right quarter, which its rows reach into.
const std::string kLDie =
    "DIEAREA ( 0 0 ) ( 296000 0 ) ( 296000 145600 ) ( 148000 145600 ) ( 148000 296000 ) ( 0 "
    "296000 ) ;";

// The DEF with the x of every row's origin replaced by `x`.
std::string rowsStartingAt(const std::string& def, const std::string& x) {
  return std::regex_replace(def, std::regex("(\nROW \\S+ \\S+) 28000 "), "$1 " + x + " ");
}

// The DEF with `components` added to its COMPONENTS section.
std::string withComponents(const std::string& def, const std::string& components, unsigned count) {
  return edit(def, "COMPONENTS 294 ;\n",
              "COMPONENTS " + std::to_string(294 + count) + " ;\n" + components);
}

std::set<std::string> filesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The text with every match of `re` replaced by what `to` makes of it.
std::string replaceEach(const std::string& text, const std::regex& re,
                        const std::function<std::string(const std::smatch&)>& to) {
  std::string out;
  std::size_t done = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) {
    out += text.substr(done, it->position() - done) + to(*it);
    done = it->position() + it->length();
  }
  return out + text.substr(done);
}

// The DEF moved by (dx, dy): its die, row origins, track starts and every
// PLACED or FIXED location of its components and pins.
std::string movedBy(const std::string& def, long long dx, long long dy) {
  auto plus = [](const std::string& v, long long d) { return std::to_string(std::stoll(v) + d); };
  auto point = [&](const std::smatch& m) {
    return m[1].str() + "( " + plus(m[2], dx) + " " + plus(m[3], dy) + " )";
  };
  std::string out =
      replaceEach(def, std::regex(R"(((?:PLACED|FIXED) *)\( *(-?\d+) +(-?\d+) *\))"), point);
  const std::size_t die = out.find("DIEAREA"), dieEnd = out.find(';', die);
  out = out.substr(0, die) +
        replaceEach(out.substr(die, dieEnd - die), std::regex(R"(()\( *(-?\d+) +(-?\d+) *\))"),
                    point) +
        out.substr(dieEnd);
  out = replaceEach(
      out, std::regex(R"((\nROW \S+ \S+ +)(-?\d+) +(-?\d+))"),
      [&](const std::smatch& m) { return m[1].str() + plus(m[2], dx) + " " + plus(m[3], dy); });
  return replaceEach(out, std::regex(R"((\nTRACKS ([XY]) +)(-?\d+))"), [&](const std::smatch& m) {
    return m[1].str() + plus(m[3], m[2] == "X" ? dx : dy);
  });
}

struct Design {
  std::string lef, def;
};

VantorResult runDesign(const fs::path& dir, const Design& d,
                       const std::vector<std::string>& more = {}) {
  fs::create_directories(dir);
  std::ofstream(dir / "d.lef", std::ios::binary) << d.lef;
  std::ofstream(dir / "d.def", std::ios::binary) << d.def;
  std::ofstream(dir / "d.aux") << "LEFDEFq : d.lef d.def\n";
  std::vector<std::string> args{"-f", "d.aux", "-save"};
  args.insert(args.end(), more.begin(), more.end());
  return runVantor(dir, args);
}

TEST(VantorDesignChecks, UnplaceableDesignsAreRefusedBeforePlacement) {
  const std::string lef = readFile(kData + "/lib45.lef"), gcd = readFile(kData + "/gcd.def");
  std::string twentyTall, tenLow;
  for (int k = 1; k <= 20; ++k) twentyTall += "- u" + std::to_string(k) + " DBL_H ;\n";
  for (int k = 1; k <= 10; ++k) tenLow += "- h" + std::to_string(k) + " HALF_H ;\n";
  // Every row of gcd given up for 631 vertical rows of 85 sites, one per column.
  std::string columns;
  for (int k = 0; k < 631; ++k)
    columns += "\nROW COL_" + std::to_string(k) + " " + kSite + " " +
               std::to_string(28000 + 380 * k) + " 28000 N DO 1 BY 85 STEP 0 2800 ;";
  const std::string verticalGcd = edit(std::regex_replace(gcd, std::regex("\nROW [^\n]*"), ""),
                                       "\nTRACKS", columns + "\nTRACKS");
  // gcd with its row ROW_42 (line 50) in orientation `orient`, and with
  // every row so.
  const std::string row42 = "ROW_42 " + kSite + " 28000  145600 FS DO";
  auto row42In = [&](const std::string& orient) {
    return edit(gcd, row42, "ROW_42 " + kSite + " 28000  145600 " + orient + " DO");
  };
  const std::string allRowsFE =
      std::regex_replace(gcd, std::regex("(\nROW \\S+ \\S+ +\\d+ +\\d+) (N|FS) "), "$1 FE ");
  struct Case {
    const char* name;
    Design design;
    const char* message;
  };
  const Case cases[] = {
      {"rowInW",
       {lef, row42In("W")},
       "Cannot place d.def: row ROW_42 (line 50) is in orientation W, turned a quarter; the "
       "placer needs rows in N, FS or their mirrors FN and S (1 such row(s))"},
      {"rowInE", {lef, row42In("E")}, "row ROW_42 (line 50) is in orientation E, turned a quarter"},
      {"rowInFW",
       {lef, row42In("FW")},
       "row ROW_42 (line 50) is in orientation FW, turned a quarter"},
      {"rowInFE",
       {lef, row42In("FE")},
       "row ROW_42 (line 50) is in orientation FE, turned a quarter"},
      {"everyRowInFE",
       {lef, allRowsFE},
       "Cannot place d.def: row ROW_0 (line 8) is in orientation FE, turned a quarter; the placer "
       "needs rows in N, FS or their mirrors FN and S (85 such row(s))"},
      {"zeroWidthSite",
       {siteOfSize(lef, "0 BY 1.4"), gcd},
       "Cannot place d.def: row ROW_0 is on SITE FreePDK45_38x28_10R_NP_162NW_34O of LEF file "
       "d.lef, of size 0 by 2800; a site needs a positive width and height"},
      {"zeroHeightSite",
       {siteOfSize(lef, "0.19 BY 0"), gcd},
       "of LEF file d.lef, of size 380 by 0; a site needs a positive width and height"},
      {"siteWiderThanItsStep",
       {siteOfSize(lef, "2 BY 1.4"), gcd},
       "Cannot place d.def: row ROW_0 steps 380 between sites of SITE "
       "FreePDK45_38x28_10R_NP_162NW_34O of LEF file d.lef, which are 4000 wide; the sites of a "
       "row may abut but must not overlap"},
      {"zeroSizeMacroInUse",
       {macroOfSize(lef, "BUF_X4", "0 BY 0"), gcd},
       "MACRO BUF_X4 of LEF file d.lef has size 0 by 0 but 7 component(s) of d.def use it (_277_ "
       "the first); a component's macro needs a positive width and height"},
      {"twoRowCoreCells",
       {withMacros(lef, kTwoRowCore), withComponents(gcd, twentyTall, 20)},
       "Cannot place d.def: cell u1 (macro DBL_H) is a CORE cell 5600 tall but the rows are 2800; "
       "the placer places core cells of one row height only (20 such cell(s))"},
      {"halfRowCoreCells",
       {withMacros(lef, kHalfRowCore), withComponents(gcd, tenLow, 10)},
       "Cannot place d.def: cell h1 (macro HALF_H) is a CORE cell 1400 tall but the rows are "
       "2800; the placer places core cells of one row height only (10 such cell(s))"},
      {"rowsPastTheDie",
       {lef, rowsStartingAt(gcd, "250000")},
       "Cannot place d.def: row ROW_0 spans (250000, 28000) to (489780, 30800) but the DIEAREA "
       "is (0, 0) to (296000, 296000); the placer needs rows inside the die (85 such row(s))"},
      {"oneRowAboveTheDie",
       {lef, edit(gcd, "\nTRACKS",
                  "\nROW ROW_top " + kSite + " 28000 294000 N DO 631 BY 1 STEP 380 0 ;\nTRACKS")},
       "Cannot place d.def: row ROW_top spans (28000, 294000) to (267780, 296800) but the "
       "DIEAREA is (0, 0) to (296000, 296000); the placer needs rows inside the die (1 such "
       "row(s))"},
      {"rowsPastAPolygonDieOfRoundNumbers",
       {lef, edit(gcd, "DIEAREA ( 0 0 ) ( 296000 296000 ) ;",
                  "DIEAREA ( 0 0 ) ( 1000000 0 ) ( 1000000 100000 ) ( 200000 100000 ) ( 200000 "
                  "296000 ) ( 0 296000 ) ;")},
       "Cannot place d.def: row ROW_25 spans (28000, 98000) to (267780, 100800) but the DIEAREA "
       "is the polygon (0, 0) (1000000, 0) (1000000, 100000) (200000, 100000) (200000, 296000) "
       "(0, 296000); the placer needs rows inside the die (60 such row(s))"},
      {"rowsPastAnLShapedDie",
       {lef, edit(gcd, "DIEAREA ( 0 0 ) ( 296000 296000 ) ;", kLDie)},
       "Cannot place d.def: row ROW_42 spans (28000, 145600) to (267780, 148400) but the DIEAREA "
       "is the polygon (0, 0) (296000, 0) (296000, 145600) (148000, 145600) (148000, 296000) (0, "
       "296000); the placer needs rows inside the die (43 such row(s))"},
      {"rowBeyondAMillionSteps",
       {lef, edit(gcd, "ROW_50 " + kSite + " 28000  168000 FS DO 631 ",
                  "ROW_50 " + kSite + " 28000  168000 FS DO 2000000 ")},
       "Cannot place d.def: row ROW_50 spans (28000, 168000) to (760028000, 170800), farther "
       "from 0 than a million times 380, the smaller of its step 380 and height 2800; the placer "
       "tells positions apart only to a millionth of their size (1 such row(s))"},
      // Macros and fixed objects stand off the row lines: in y too, the reach
      // is a million of the finer step, the site's.
      {"rowsBeyondAMillionStepsUp",
       {lef, movedBy(gcd, 0, 1500000000)},
       "Cannot place d.def: row ROW_0 spans (28000, 1500028000) to (267780, 1500030800), farther "
       "from 0 than a million times 380, the smaller of its step 380 and height 2800; the placer "
       "tells positions apart only to a millionth of their size (85 such row(s))"},
      {"rowOffTheManufacturingGrid",
       {lef, edit(gcd, "ROW_50 " + kSite + " 28000  168000", "ROW_50 " + kSite + " 28  168000")},
       "Cannot place d.def: row ROW_50 starts at (28, 168000) with step 380, off the "
       "manufacturing grid of 10 that LEF file d.lef gives; cells on its sites would be off the "
       "grid (1 such row(s))"},
      {"rowGivenTwice",
       {lef, edit(gcd, kRow2, kRow2 + "\n" + kRow2)},
       "Cannot place d.def: row ROW_2 (line 11) spanning (28000, 33600) to (267780, 36400) "
       "overlaps row ROW_2 (line 10) spanning (28000, 33600) to (267780, 36400); rows may abut "
       "but must not share site area"},
      {"rowHalfARowUp",
       {lef, edit(gcd, kRow2, "ROW ROW_2 " + kSite + " 28000  32200 FS DO 631 BY 1 STEP 380 0 ;")},
       "Cannot place d.def: row ROW_2 (line 10) spanning (28000, 32200) to (267780, 35000) "
       "overlaps row ROW_1 (line 9) spanning (28000, 30800) to (267780, 33600)"},
      {"rowsSharingSitesAtOneY",
       {lef, edit(gcd, kRow2,
                  "ROW ROW_2 " + kSite + " 28000  33600 FS DO 300 BY 1 STEP 380 0 ;\nROW ROW_2b " +
                      kSite + " 141620  33600 FS DO 331 BY 1 STEP 380 0 ;")},
       "Cannot place d.def: row ROW_2b (line 11) spanning (141620, 33600) to (267400, 36400) "
       "overlaps row ROW_2 (line 10) spanning (28000, 33600) to (142000, 36400)"},
      {"verticalRows",
       {lef, verticalGcd},
       "Cannot place d.def: row COL_0 is vertical (DO 1 BY 85 STEP 0 2800); the placer needs "
       "horizontal rows"},
      {"oneVerticalRowAmongHorizontalOnes",
       {lef, edit(gcd, "ROW_5 " + kSite + " 28000  42000 N DO 631 BY 1 STEP 380 0",
                  "ROW_5 " + kSite + " 28000  42000 N DO 1 BY 85 STEP 0 2800")},
       "Cannot place d.def: row ROW_5 is vertical (DO 1 BY 85 STEP 0 2800)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = fs::path("refused") / c.name;
    const VantorResult r = runDesign(dir, c.design);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Layer:    0.0"), std::string::npos) << "placement had started";
    // The seed log is the one file a run keeps beside its inputs.
    std::set<std::string> written = filesIn(dir);
    for (const char* input : {"d.lef", "d.def", "d.aux", "seeds.out"}) written.erase(input);
    EXPECT_EQ(written, std::set<std::string>());
  }
}

// A Bookshelf design that no placement can satisfy is refused with the line
// of the node or pin that makes it so; what a placement can hold is placed.
// The tiny design's rows span 60 by 48, its layout with the pads 64 by 48.
TEST(VantorDesignChecks, BookshelfGeometryNoPlacementCanHold) {
  // The first row's sub-row, up to the second row's coordinate.
  const char* const kFirstSubRow =
      "SubrowOrigin : 0 Numsites : 60\nEnd\nCoreRow Horizontal\n  Coordinate   : 12";
  struct Case {
    const char* name;
    const char* file;  // ".nodes", ".nets" or ".scl"
    const char* from;
    const char* to;
    const char* message;  // null: placed
  } const cases[] = {
      {"zeroWidth", ".nodes", "a3 2 12", "a3 0 12",
       "Error in .nodes: movable node a3 is 0 by 12; a movable cell needs a positive width and "
       "height (in tiny.nodes, line 12)"},
      {"zeroHeight", ".nodes", "a3 2 12", "a3 2 0", "movable node a3 is 2 by 0; "},
      {"narrowerThanTheSiteGrid", ".nodes", "a3 2 12", "a3 1e-300 12",
       "Error in .nodes: movable node a3 is 1e-300 wide, not more than a billionth of the site "
       "spacing 1 of the rows of tiny.scl; the sites cannot tell so narrow a cell from none (in "
       "tiny.nodes, line 12)"},
      {"aBillionthOfTheSiteSpacing", ".nodes", "a3 2 12", "a3 1e-9 12",
       "movable node a3 is 1e-09 wide, not more than a billionth"},
      {"justWiderThanTheSiteGridResolves", ".nodes", "a3 2 12", "a3 2e-9 12", nullptr},
      // The row cut by the pad p2 ends quickly, and the rows' steps differ.
      {"aHugeStepOnOneRow", ".scl", "  Sitespacing  : 1\n  Siteorient   : N",
       "  Sitespacing  : 1e40\n  Siteorient   : N",
       "Cannot place tiny.scl: the row at y 0 spans x 0 to 5.9e+41, farther from 0 than a million "
       "times 12, the smaller of its site spacing 1e+40 and height 12"},
      {"tallerThanTheCore", ".nodes", "a0 4 12", "a0 4 9e18",
       "Error in .nodes: movable node a0 is 4 by 9e+18 but the rows of tiny.scl span 60 by 48; it "
       "fits the core in no orientation (in tiny.nodes, line 9)"},
      {"fitsTheCoreInNoOrientation", ".nodes", "a0 4 12", "a0 4 61",
       "movable node a0 is 4 by 61 but the rows of tiny.scl span 60 by 48"},
      {"widerThanEveryRow", ".nodes", "a1 3 12", "a1 61 12",
       "Error in .nodes: movable node a1 is 61 wide but the longest free stretch of the rows of "
       "tiny.scl that are 12 or more tall is 60; no row can hold it (in tiny.nodes, line 10)"},
      {"pinFarAbove", ".nets", "a5 O : 0 0\n  a30 I : 0 0\n  a3 I : 0 0",
       "a5 O : 0 0\n  a30 I : 0 0\n  a3 I : 0 1e6",
       "Error in .nets: the pin of node a3 at offset (0, 1e+06) from its centre lies 999994 "
       "beyond the node along y, more than the layout's height 48; no placement can hold it "
       "(in tiny.nets, line 8)"},
      {"pinFarLeft", ".nets", "a5 O : 0 0\n", "a5 O : -70 0\n",
       "the pin of node a5 at offset (-70, 0) from its centre lies 67 beyond the node along x, "
       "more than the layout's width 64; no placement can hold it (in tiny.nets, line 6)"},
      // The placer tells positions apart to a millionth of their size: a row
      // may reach a million sites from 0, not farther, in x or in y.
      {"rowBeyondAMillionSites", ".scl", kFirstSubRow,
       "SubrowOrigin : 0 Numsites : 2147483647\nEnd\nCoreRow Horizontal\n  Coordinate   : 12",
       "Cannot place tiny.scl: the row at y 0 spans x 0 to 2147483647, farther from 0 than a "
       "million times 1, the smaller of its site spacing 1 and height 12; the placer tells "
       "positions apart only to a millionth of their size (1 such row(s))"},
      {"rowFarOut", ".scl", kFirstSubRow,
       "SubrowOrigin : 1e9 Numsites : 60\nEnd\nCoreRow Horizontal\n  Coordinate   : 12",
       "Cannot place tiny.scl: the row at y 0 spans x 1000000000 to 1000000060, farther from 0"},
      {"rowBeyondAMillionSitesUp", ".scl", kFirstSubRow,
       "SubrowOrigin : 0 Numsites : 60\nEnd\nCoreRow Horizontal\n  Coordinate   : 999989",
       "Cannot place tiny.scl: the row at y 999989 spans x 0 to 60, farther from 0 than a million "
       "times 1, the smaller of its site spacing 1 and height 12"},
      {"rowAMillionSitesUp", ".scl", kFirstSubRow,
       "SubrowOrigin : 0 Numsites : 60\nEnd\nCoreRow Horizontal\n  Coordinate   : 999988", nullptr},
      {"rowOfAMillionSites", ".scl", kFirstSubRow,
       "SubrowOrigin : 0 Numsites : 1000000\nEnd\nCoreRow Horizontal\n  Coordinate   : 12",
       nullptr},
      {"padOfNoSize", ".nodes", "p1 1 1 terminal", "p1 0 0 terminal", nullptr},
      {"pinBeyondItsCellWithinTheLayout", ".nets", "a5 O : 0 0\n", "a5 O : -60 40\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = fs::path("geometry") / c.name;
    copyTinyDesign(dir);
    const fs::path file = dir / (std::string("tiny") + c.file);
    const std::string text = edit(readFile(file), c.from, c.to);
    std::ofstream(file, std::ios::binary) << text;
    const VantorResult r = runVantor(dir, {"-f", "tiny.aux"});
    if (!c.message) {
      EXPECT_EQ(r.status, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Layer:    0.0"), std::string::npos) << "placement had started";
  }
}

TEST(VantorDesignChecks, FixedTallCoreCellsTallBlocksAndOneSiteRowsArePlaced) {
  // Fixed CORE cells of two rows and of half a row do not move; a two-row
  // BLOCK is placed as a macro; a row of one site is horizontal.
  const std::string lef = readFile(kData + "/lib45.lef"), gcd = readFile(kData + "/gcd.def");
  const std::string block =
      "MACRO TALL_B\n  CLASS BLOCK ;\n  SYMMETRY X Y ;\n  SIZE 1.52 BY 2.8 ;\nEND TALL_B\n";
  std::string def = withComponents(gcd,
                                   "- f1 DBL_H + FIXED ( 28000 28000 ) N ;\n- b1 TALL_B ;\n"
                                   "- f2 HALF_H + FIXED ( 28000 33600 ) N ;\n",
                                   3);
  def = edit(def, "\nTRACKS", "\nROW ROW_one " + kSite + " 28000 266000 N DO 1 BY 1 ;\nTRACKS");
  const fs::path dir = "accepted";
  const VantorResult r = runDesign(dir, {withMacros(lef, kTwoRowCore + kHalfRowCore + block), def});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string out = readFile(dir / "out.def");
  EXPECT_NE(out.find("- f1 DBL_H + FIXED ( 28000 28000 ) N ;"), std::string::npos);
  EXPECT_NE(out.find("- f2 HALF_H + FIXED ( 28000 33600 ) N ;"), std::string::npos);
  EXPECT_NE(out.find("- b1 TALL_B + PLACED"), std::string::npos);
}

// Rows the placer can use are placed in: gcd as it is; its rows written from
// their right end with a negative step, which run leftwards to where gcd's
// start; rows past the die of a DEF that gives no DIEAREA, which sets no
// bound; and a row given as two rows that abut. Every component the run places starts within the
// rows.
TEST(VantorDesignChecks, RowsReadAsTheyRunArePlacedIn) {
  const std::string lef = readFile(kData + "/lib45.lef"), gcd = readFile(kData + "/gcd.def");
  const std::string leftwards = std::regex_replace(rowsStartingAt(gcd, "267400"),
                                                   std::regex("STEP 380 0 ;"), "STEP -380 0 ;");
  const std::string noDie =
      edit(rowsStartingAt(gcd, "250000"), "DIEAREA ( 0 0 ) ( 296000 296000 ) ;\n", "");
  const struct {
    const char* name;
    std::string def;
    double x0, x1;  // the rows' span
  } cases[] = {
      {"gcd", gcd, 28000, 267780},
      {"negativeStep", leftwards, 28000, 267780},
      {"noDieArea", noDie, 250000, 489780},
      {"rowInTwoAbuttingParts",
       edit(gcd, kRow2,
            "ROW ROW_2 " + kSite + " 28000  33600 FS DO 300 BY 1 STEP 380 0 ;\nROW ROW_2b " +
                kSite + " 142000  33600 FS DO 331 BY 1 STEP 380 0 ;"),
       28000, 267780},
  };
  const std::regex placed(R"(PLACED \( *(-?\d+) +(-?\d+) *\))");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = fs::path("rows") / c.name;
    const VantorResult r = runDesign(dir, {lef, c.def});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string def = readFile(dir / "out.def");
    const std::size_t from = def.find("\nCOMPONENTS"), to = def.find("\nEND COMPONENTS");
    ASSERT_LT(from, to);
    const std::string out = def.substr(from, to - from);
    unsigned count = 0, outside = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), placed), end; it != end; ++it) {
      const double x = std::stod((*it)[1]), y = std::stod((*it)[2]);
      ++count;
      if (x < c.x0 || x >= c.x1 || y < 28000 || y > 263200) ++outside;
    }
    EXPECT_GT(count, 200u);
    EXPECT_EQ(outside, 0u);
  }
}

// Every row of the DEF written as abutting statements of at most `n` sites.
std::string rowsInPiecesOf(const std::string& def, int n) {
  const std::regex row(R"(\nROW (\S+) (\S+) (\d+) +(\d+) (\w+) DO (\d+) BY 1 STEP 380 0 ;)");
  std::string out;
  std::size_t at = 0;
  for (std::sregex_iterator it(def.begin(), def.end(), row), end; it != end; ++it) {
    const std::smatch& m = *it;
    out += def.substr(at, m.position(0) - at);
    at = m.position(0) + m.length(0);
    const int x = std::stoi(m[3]), numSites = std::stoi(m[6]);
    for (int k = 0; k < numSites; k += n)
      out += "\nROW " + m[1].str() + "_" + std::to_string(k) + " " + m[2].str() + " " +
             std::to_string(x + 380 * k) + " " + m[4].str() + " " + m[5].str() + " DO " +
             std::to_string(std::min(n, numSites - k)) + " BY 1 STEP 380 0 ;";
  }
  return out + def.substr(at);
}

// A row given as abutting statements of the same site, orientation and step
// is one row: the run places the design as it places the whole rows.
// Statements on another site of the same size stay apart from their
// neighbours, and the cells are placed legally within them.
TEST(VantorDesignChecks, AbuttingRowStatementsArePlacedAsOneRow) {
  const std::string lef = readFile(kData + "/lib45.lef"), gcd = readFile(kData + "/gcd.def");
  auto components = [](const fs::path& dir) {
    const std::string def = readFile(dir / "out.def");
    const std::size_t from = def.find("\nCOMPONENTS"), to = def.find("\nEND COMPONENTS");
    return from < to ? def.substr(from, to - from) : std::string();
  };
  auto run = [&](const fs::path& dir, const std::string& def, const std::string& withLef) {
    fs::create_directories(dir);
    std::ofstream(dir / "d.lef", std::ios::binary) << withLef;
    std::ofstream(dir / "d.def", std::ios::binary) << def;
    std::ofstream(dir / "d.aux") << "LEFDEF : d.lef d.def\n";
    return runVantor(dir, {"-f", "d.aux", "-seed", "1", "-save"});
  };
  const VantorResult whole = run("pieces/whole", gcd, lef);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::string placed = components("pieces/whole");
  ASSERT_GT(countOf(placed, "PLACED"), 200u);
  for (int n : {40, 1}) {
    SCOPED_TRACE(n);
    const std::string def = rowsInPiecesOf(gcd, n);
    ASSERT_EQ(countOf(def, "\nROW "), n == 1 ? 85u * 631 : 85u * 16);
    const fs::path dir = fs::path("pieces") / std::to_string(n);
    const VantorResult r = run(dir, def, lef);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("NOT LEGAL"), std::string::npos);
    EXPECT_EQ(components(dir), placed);
  }
  const std::string twoSites = edit(lef, "\nEND " + kSite + "\n",
                                    "\nEND " + kSite +
                                        "\n\nSITE other\n  SYMMETRY y ;\n  CLASS "
                                        "core ;\n  SIZE 0.19 BY 1.4 ;\nEND other\n");
  // Every other statement of each row on the other site.
  const std::string alternate = std::regex_replace(
      rowsInPiecesOf(gcd, 40),
      std::regex("(\nROW ROW_\\d+_(40|120|200|280|360|440|520|600)) " + kSite + " "), "$1 other ");
  ASSERT_EQ(countOf(alternate, " other "), 85u * 8);
  const VantorResult r = run("pieces/otherSite", alternate, twoSites);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("NOT LEGAL"), std::string::npos);
  EXPECT_GT(countOf(components("pieces/otherSite"), "PLACED"), 200u);
}

// Origins of the PLACED components of a saved DEF.
std::vector<std::pair<double, double>> placedOrigins(const std::string& def) {
  const std::size_t from = def.find("\nCOMPONENTS"), to = def.find("\nEND COMPONENTS");
  std::vector<std::pair<double, double>> origins;
  if (from >= to) return origins;
  const std::string comps = def.substr(from, to - from);
  const std::regex placed(R"(PLACED \( *(-?\d+) +(-?\d+) *\))");
  for (std::sregex_iterator it(comps.begin(), comps.end(), placed), end; it != end; ++it)
    origins.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  return origins;
}

// An L-shaped die whose rows keep inside it is placed in: its upper rows
// end left of the cut-off corner. A fixed cell reaching across the inside
// edge, one in the corner, and IO pins on the inside edges do not stop the
// run, and no component goes into the corner.
TEST(VantorDesignChecks, RowsInsideAnLShapedDieArePlacedIn) {
  const std::string lef = readFile(kData + "/lib45.lef");
  std::string def =
      edit(readFile(kData + "/gcd.def"), "DIEAREA ( 0 0 ) ( 296000 296000 ) ;", kLDie);
  // Rows from y 145600 up: 315 sites, to x 147700.
  for (int k = 42; k <= 84; ++k) {
    const std::string y = std::to_string(28000 + 2800 * k);
    def = std::regex_replace(
        def,
        std::regex("(\nROW ROW_" + std::to_string(k) + " \\S+ 28000 +" + y + " \\w+) DO 631 BY"),
        "$1 DO 315 BY");
  }
  def = edit(def, "( 296000 215740 ) W", "( 148000 215740 ) W");
  def = edit(def, "( 184430 296000 ) S", "( 184430 145600 ) S");
  def = edit(def, "- _538_ DFF_X1 ;", "- _538_ DFF_X1 + FIXED ( 145000 200000 ) N ;");
  def = edit(def, "- _539_ DFF_X1 ;", "- _539_ DFF_X1 + FIXED ( 200000 200000 ) N ;");
  const fs::path dir = "lShapedDie";
  const VantorResult r = runDesign(dir, {lef, def});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("NOT LEGAL"), std::string::npos);
  const auto origins = placedOrigins(readFile(dir / "out.def"));
  EXPECT_GT(origins.size(), 200u);
  unsigned inCorner = 0;
  for (const auto& [x, y] : origins)
    if (x >= 148000 - 380 && y >= 145600) ++inCorner;
  EXPECT_EQ(inCorner, 0u);
}

// Fixed cells half a row off the row lines, in each of the eight
// orientations, and a fixed block off the site grid as well: no movable cell
// is placed over any of them.
TEST(VantorDesignChecks, FixedCellsOffTheRowGridKeepCellsOff) {
  const std::string block =
      "MACRO BLK\n  CLASS BLOCK ;\n  SYMMETRY X Y ;\n  SIZE 20.07 BY 10.13 ;\nEND BLK\n";
  const std::string lef = withMacros(readFile(kData + "/lib45.lef"), block);
  std::string def =
      withComponents(readFile(kData + "/gcd.def"), "- b1 BLK + FIXED ( 130123 121811 ) N ;\n", 1);
  const char* orients[] = {"N", "S", "E", "W", "FN", "FS", "FE", "FW"};
  for (int k = 0; k < 8; ++k) {
    // Half a row above a row line and half a site right of the site grid.
    const std::string at =
        std::to_string(60190 + 22800 * k) + " " + std::to_string(29400 + 2800 * (8 + 7 * k));
    const std::string name = "- _" + std::to_string(536 + k) + "_ DFF_X1";
    def = edit(def, name + " ;", name + " + FIXED ( " + at + " ) " + orients[k] + " ;");
  }
  const VantorResult r = runDesign("offGridFixed", {lef, def});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("NOT LEGAL"), std::string::npos) << r.out.substr(r.out.find("NOT LEGAL"));
}

// Seven cells fixed off the row grid cut the rows under them, and overlap
// removal moves cells from there into rows of the other rails (one of them,
// _567_, from under an N row into the FS row at y 173600). Every placed cell
// ends in its row's orientation or that one's mirror about the y axis, and
// the run is legal.
TEST(VantorDesignChecks, CellsMovedIntoAnotherRowTakeItsRails) {
  const char* const fixedCells[][2] = {
      {"_340_ NAND2_X1", "112360 193570 ) W"},  {"_436_ AOI22_X1", "107800 174440 ) S"},
      {"_437_ NAND2_X1", "139720 178690 ) FE"}, {"_440_ XOR2_X1", "139340 160140 ) N"},
      {"_446_ NAND2_X1", "130980 178560 ) FW"}, {"_451_ OR3_X1", "134400 175060 ) W"},
      {"_457_ AOI22_X1", "133640 189470 ) E"}};
  std::string def = readFile(kData + "/gcd.def");
  for (const auto& [cell, at] : fixedCells)
    def = edit(def, std::string("- ") + cell + " ;",
               std::string("- ") + cell + " + FIXED ( " + at + " ;");
  const fs::path dir = "movedRails";
  fs::create_directories(dir);
  std::ofstream(dir / "d.lef", std::ios::binary) << readFile(kData + "/lib45.lef");
  std::ofstream(dir / "d.def", std::ios::binary) << def;
  std::ofstream(dir / "d.aux") << "LEFDEF : d.lef d.def\n";
  const VantorResult r = runVantor(dir, {"-f", "d.aux", "-seed", "1", "-save"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("NOT LEGAL"), std::string::npos) << r.out.substr(r.out.find("NOT LEGAL"));

  std::map<long, std::string> rowOrient;
  const std::regex row(R"(\nROW \S+ \S+ +-?\d+ +(-?\d+) (\S+) DO)");
  for (std::sregex_iterator it(def.begin(), def.end(), row), end; it != end; ++it)
    rowOrient[std::stol((*it)[1])] = (*it)[2];
  ASSERT_EQ(rowOrient.at(173600), "FS");
  const std::string out = readFile(dir / "out.def");
  const std::regex placed(R"(\n- (\S+) \S+ \+ PLACED \( -?\d+ (-?\d+) \) (\S+) ;)");
  unsigned checked = 0;
  for (std::sregex_iterator it(out.begin(), out.end(), placed), end; it != end; ++it) {
    const std::string name = (*it)[1], o = (*it)[3];
    const auto found = rowOrient.find(std::stol((*it)[2]));
    ASSERT_NE(found, rowOrient.end()) << name << " is in no row";
    const bool n = found->second == "N";
    ASSERT_TRUE(n || found->second == "FS") << found->second;
    EXPECT_TRUE(n ? (o == "N" || o == "FN") : (o == "FS" || o == "S"))
        << name << " is " << o << " in a row of " << found->second;
    ++checked;
  }
  EXPECT_EQ(checked, 287u);
}

// A design far from 0, but inside the reach the checks allow, is placed
// legally in its rows, as well as near 0: far out, a millionth of the
// coordinates is half a site or more, and no cell of a bin may seem outside
// it. The printed wirelength is the one of the placement written.
TEST(VantorDesignChecks, DesignsFarFromZeroArePlacedAsNearIt) {
  const std::string lef = readFile(kData + "/lib45.lef"), gcd = readFile(kData + "/gcd.def");
  const std::string hpwl = "  Final Pin-to-pin HPWL            : ";
  auto runAt = [&](const char* name, long long dx, long long dy, const char* seed) {
    return runDesign(fs::path("far") / name, {lef, movedBy(gcd, dx, dy)}, {"-seed", seed});
  };
  const VantorResult nearSeed1 = runAt("near1", 0, 0, "1");
  ASSERT_EQ(nearSeed1.status, 0) << nearSeed1.err;
  const double near = std::stod(linesStartingWith(nearSeed1.out, hpwl).at(0).substr(hpwl.size()));
  const struct {
    const char* name;
    long long dx, dy;
  } cases[] = {
      {"halfAMillionSitesRight", 190000000, 0},
      {"nearlyAMillionSitesUpAndRight", 370000000, 370000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VantorResult r = runAt(c.name, c.dx, c.dy, "1");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("NOT LEGAL"), std::string::npos);
    const auto origins = placedOrigins(readFile(fs::path("far") / c.name / "out.def"));
    EXPECT_GT(origins.size(), 200u);
    unsigned outside = 0;
    for (const auto& [x, y] : origins)
      if (x < 28000 + c.dx || x >= 267780 + c.dx || y < 28000 + c.dy || y > 263200 + c.dy)
        ++outside;
    EXPECT_EQ(outside, 0u);
    const double far = std::stod(linesStartingWith(r.out, hpwl).at(0).substr(hpwl.size()));
    EXPECT_NEAR(far, near, 0.02 * near);
  }

  // A hundred thousand rows up the same placement is made, and its length
  // is printed as near 0 (it was 0.09 % short when spans below a millionth of
  // the coordinates were dropped).
  const VantorResult nearSeed2 = runAt("near2", 0, 0, "2");
  const VantorResult up = runAt("rowsUp", 0, 280000000, "2");
  ASSERT_EQ(nearSeed2.status, 0) << nearSeed2.err;
  ASSERT_EQ(up.status, 0) << up.err;
  std::vector<std::pair<double, double>> moved = placedOrigins(readFile("far/rowsUp/out.def"));
  for (auto& [x, y] : moved) y -= 280000000;
  EXPECT_EQ(moved, placedOrigins(readFile("far/near2/out.def")));
  for (const char* label : {hpwl.c_str(), "  Final Pin-to-pin HPWL in microns : "})
    EXPECT_EQ(linesStartingWith(up.out, label), linesStartingWith(nearSeed2.out, label));
}

}  // namespace
