/*
 * Exports block layouts with saveBrova() and checks the written files, as text and by reading them
 * back into the placer. A DB is filled by hand or loaded from an instance; the export then takes a
 * base name, an aspect ratio and a percentage of white space, and the last two shape the row grid.
 * The files land in the working directory, so each test uses a base name of its own. The last
 * tests cover the plot script and the cases in which the export has to end the program.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "floorplanner/DB.h"
#include "fpTestUtil.h"
#include "testsupport/testFiles.h"

using namespace dovrelfp;
using namespace fptest;
using zovtest::readLines;
using zovtest::readText;

namespace {
// Google Test allows one capture of stdout at a time, so f must not start another and calls cannot
// be nested.
std::string quiet(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}
}  // namespace

TEST(FpExport, RowSetOfAFreeOutline) {
  DB db;
  for (int i = 0; i < 25; ++i) addBlock(db, "b" + std::to_string(i), 20, 20);
  finish(db);
  quiet([&] { db.saveBrova("rows", -9999.f, 15.f); });
  const auto l = readLines("rows.scl");
  ASSERT_GE(l.size(), 13u);
  EXPECT_EQ(l[0], "VESK scl   1.0");
  // The blocks cover 25 * 400 = 10000, and 15 percent more is 11500. With -9999 for the aspect
  // ratio the outline is a square, here of side 107.24, which in units of 0.1 rounds up to 1073
  // rows of 1073 sites.
  EXPECT_EQ(l[3], "Numrows : 1073");
  EXPECT_EQ(l[4], "CoreRow Horizontal");
  EXPECT_EQ(l[6], " Height\t: 0.1");
  EXPECT_EQ(l[7], " SiteWidth\t: 0.1");
  EXPECT_EQ(l[11], " SubrowOrigin\t: 0 Numsites\t: 1073");
  EXPECT_EQ(l[12], "End");
  EXPECT_EQ(l.size(), 4u + 1073u * 9u);
  // There are 4 header lines and 9 lines a row, so this is the second line of the last row, which
  // lies at 1072 * 0.1 = 107.2.
  EXPECT_EQ(l[l.size() - 8], " Coordinate\t: 107.2");
  // Hard blocks only: no block file.
  EXPECT_EQ(readText("rows.aux"), "RowBasedPlacement : rows.nodes rows.nets rows.scl rows.pl \n");
  EXPECT_FALSE(zovtest::fileExists("rows.blocks"));
}

namespace {
// `count` hard blocks of w by h, sized as the block file reader sizes them.
void addBlocks(DB& db, unsigned count, const char* w, const char* h) {
  for (unsigned i = 0; i < count; ++i) {
    const std::string name = "b" + std::to_string(db.getNumNodes());
    addBlock(db, name, std::stof(w), std::stof(h));
    Node& n = db.getNodes()->_nodes.back();
    // Replaces the size set by addBlock(), which can carry rounding from going through the area,
    // so that the block has the float read from the text.
    n._width = std::stof(w);
    n._height = std::stof(h);
  }
}
}  // namespace

// The grid follows the outline: rows and sites of one unit, the power of ten
// in which the outline's longer side spans 300 to 3000 units. The same blocks
// in any unit give the same grid in that unit, and a small block leaves it
// as the others make it.
TEST(FpExport, RowSetFollowsTheOutline) {
  const struct {
    std::vector<std::pair<unsigned, std::pair<const char*, const char*>>> blocks;
    float AR;
    // The unit is 10 to the power -unitDigits. For 25 blocks of 2 by 2 at aspect ratio 4, the area
    // with white space is 115, so the outline is 21.45 wide and 5.36 high; in units of 0.01 that
    // rounds up to 2145 sites and 537 rows.
    int unitDigits;
    long numRows, numSites;
  } cases[] = {
      {{{25, {"20", "20"}}}, -9999.f, 1, 1073, 1073},
      // The same blocks in other units.
      {{{25, {"2", "2"}}}, -9999.f, 2, 1073, 1073},
      {{{25, {"0.02", "0.02"}}}, -9999.f, 4, 1073, 1073},
      {{{25, {"200", "200"}}}, -9999.f, 0, 1073, 1073},
      {{{25, {"20000", "20000"}}}, -9999.f, -2, 1073, 1073},
      {{{25, {"0.7", "0.7"}}}, -9999.f, 2, 376, 376},  // 0.7 as read is 0.69999999
      {{{25, {"60", "60"}}}, -9999.f, 0, 322, 322},
      {{{25, {"2", "2"}}}, 4.f, 2, 537, 2145},
      // A small block leaves the grid as the others make it.
      {{{24, {"20", "20"}}}, -9999.f, 1, 1051, 1051},
      {{{24, {"20", "20"}}, {1, {"0.001", "0.001"}}}, -9999.f, 1, 1051, 1051},
      {{{1, {"0.001", "0.001"}}, {24, {"20", "20"}}}, -9999.f, 1, 1051, 1051},
      {{{1, {"1000", "1000"}}, {1, {"0.001", "0.001"}}}, -9999.f, 0, 1073, 1073},
  };
  for (const auto& c : cases) {
    DB db;
    for (const auto& [count, size] : c.blocks) addBlocks(db, count, size.first, size.second);
    const BrovaRowSet rows = db.getNodes()->brovaRowSet(c.AR, 15.f);
    SCOPED_TRACE(std::to_string(c.blocks[0].first) + " of " + c.blocks[0].second.first + " x " +
                 c.blocks[0].second.second + (c.blocks.size() > 1 ? " and more" : ""));
    EXPECT_EQ(rows.unitDigits, c.unitDigits);
    EXPECT_EQ(rows.numRows, c.numRows);
    EXPECT_EQ(rows.numSites, c.numSites);
  }
}

// text(n) writes n units without trailing zeros: 1400 hundredths are 14 and 7 hundredths are 0.07.
// Negative digits append zeros, so -3 units of 100 are -300, but zero stays a plain 0.
TEST(FpExport, GridLengthsAsExactDecimals) {
  const struct {
    int digits;
    long n;
    const char* text;
  } cases[] = {{0, 0, "0"},        {0, 120, "120"},          {1, 0, "0"},
               {1, 5, "0.5"},      {2, 7, "0.07"},           {2, 1400, "14"},
               {2, 1234, "12.34"}, {3, 20, "0.02"},          {12, 1, "0.000000000001"},
               {-1, 0, "0"},       {-1, 45, "450"},          {-3, 7, "7000"},
               {-2, -3, "-300"},   {-12, 1, "1000000000000"}};
  for (const auto& c : cases) {
    BrovaRowSet rows;
    rows.unitDigits = c.digits;
    EXPECT_EQ(rows.text(c.n), c.text);
    // The double has to be the one nearest to the decimal text. Multiplying by a rounded unit does
    // not ensure that: 3 * 0.1 is not the double 0.3.
    EXPECT_EQ(rows.length(c.n), std::stod(c.text)) << c.text;
  }
}

// The rows of a small unit are written as decimals and read back by the
// placer as the same grid: row k at k times the height, exactly.
TEST(FpExport, RowsOfASmallUnitReadBackExactly) {
  DB db;
  addBlocks(db, 25, "0.7", "0.7");
  addNet(db, {{"b0"}, {"b1"}});
  finish(db);
  quiet([&] { db.saveBrova("small", -9999.f, 15.f); });
  const auto l = readLines("small.scl");
  ASSERT_EQ(l.size(), 4u + 376u * 9u);
  EXPECT_EQ(l[3], "Numrows : 376");
  EXPECT_EQ(l[6], " Height\t: 0.01");
  EXPECT_EQ(l[7], " SiteWidth\t: 0.01");
  EXPECT_EQ(l[8], " Sitespacing\t: 0.01");
  EXPECT_EQ(l[11], " SubrowOrigin\t: 0 Numsites\t: 376");
  EXPECT_EQ(l[14], " Coordinate\t: 0.01");
  EXPECT_EQ(l[l.size() - 8], " Coordinate\t: 3.75");
  RBPlacement::Parameters params;
  params.verb = Verbosity("0 0 0");
  // Captured by hand and not through quiet(), because rb has to outlive the capture for the checks
  // below.
  testing::internal::CaptureStdout();
  RBPlacement rb("small.aux", params);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(rb.getNumCoreRows(), 376u);
  for (unsigned k = 0; k < 376; ++k) {
    const RBPCoreRow& r = rb.coreRows()[k];
    // k / 100.0 is the double nearest to the written decimal; positions made by adding 0.01 again
    // and again would gather rounding and fail here.
    EXPECT_EQ(r.getY(), k / 100.0) << k;
    EXPECT_EQ(r.getHeight(), 0.01);
    EXPECT_EQ(r.getSiteSpacing(), 0.01);
    ASSERT_EQ(r._subRows.size(), 1u);
    EXPECT_EQ(r._subRows[0].getNumSites(), 376u);
  }
  // Every block is taller than a row: all of them are macros.
  const HGraphWDimensions& hg = rb.getHGraph();
  for (unsigned i = hg.getNumTerminals(); i < hg.getNumNodes(); ++i)
    EXPECT_TRUE(hg.isNodeMacro(i)) << i;
}

TEST(FpExport, SoftBlockAddsTheBlockFile) {
  DB db;
  addBlock(db, "h", 2, 2);
  db.getNodes()->_nodes.emplace_back("s", 8.f, 0.5f, 2.f, 1, false);
  addTerminal(db, "t", 1, 2);
  addNet(db, {{"h", 0.5f, -0.25f}, {"s"}, {"t"}});
  finish(db);
  quiet([&] { db.saveBrova("soft", 2.f, 10.f); });
  EXPECT_EQ(readText("soft.aux"),
            "RowBasedPlacement : soft.nodes soft.nets soft.scl soft.pl soft.blocks \n");
  const auto b = readLines("soft.blocks");
  EXPECT_EQ(b[0], "PLOM blocks  1.0");
  EXPECT_EQ(b[3], "NumSoftRectangularBlocks : \t1");
  EXPECT_EQ(b[4], "NumHardRectilinearBlocks : \t1");
  EXPECT_EQ(b[5], "NumTerminals : \t1");
  EXPECT_EQ(b[7], "h hardrectilinear 4 (0, 0) (0, 2) (2, 2) (2, 0)");
  EXPECT_EQ(b[8], "s softrectangular 8\t0.5\t2");
  EXPECT_EQ(b[10], "t terminal");
  const auto n = readLines("soft.nets");
  EXPECT_EQ(n[0], "VESK nets   1.0");
  EXPECT_EQ(n[3], "NumPins : 3");
  EXPECT_EQ(n[5], "NetDegree : 3\tn0");
  // Pin offsets are given as fractions of the block size and written as lengths: 0.5 and -0.25 of
  // a 2 by 2 block are 1 and -0.5.
  EXPECT_EQ(n[6], "\th B : \t1\t -0.5");
}

TEST(FpExport, NodesListUnrotatedSizes) {
  DB db;
  addBlock(db, "a", 4, 8);
  addBlock(db, "b", 4, 8, 1.5f, 2);
  addTerminal(db, "t", 3, 4);
  finish(db);
  // Turns block a on its side. The .nodes file still has to say 4 by 8, since the E in the .pl
  // file carries the turn and a reader would otherwise apply it twice.
  db.getNodes()->changeOrient(0, E, *db.getNets());
  quiet([&] { db.saveBrova("rot", -9999.f, 15.f); });
  const auto l = readLines("rot.nodes");
  EXPECT_EQ(l[0], "VESK nodes  1.0");
  EXPECT_EQ(l[3], "NumNodes : \t3");
  EXPECT_EQ(l[4], "NumTerminals : \t1");
  EXPECT_EQ(l[5], "\ta\t4\t8");
  EXPECT_EQ(l[6], "\tb\t4\t8");
  EXPECT_EQ(l[7], "\tt\t0\t0\tterminal ");
  const auto p = readLines("rot.pl");
  EXPECT_EQ(p[0], "VESK pl   1.0");
  EXPECT_EQ(p[3], "\ta\t0\t0 : \tE");
  EXPECT_EQ(p[4], "\tb\t1.5\t2 : \tN");
  EXPECT_EQ(p[5], "\tt\t3\t4 : \tN");
}

TEST(FpExport, RealInstancesReadBackByThePlacer) {
  for (const char* name : {"n100", "ami33"}) {
    const std::string in = std::string(ZOV_TEST_DATA) + "/" + name + "/" + name;
    unsigned nodes = 0, terms = 0, nets = 0, pins = 0;
    quiet([&] {
      DB db(in.c_str());
      nodes = db.getNumNodes();
      terms = db.getNodes()->getNumTerminals();
      nets = db.getNets()->size();
      // The placer keeps one pin per node and net (repeats merge into one
      // pin with an extent).
      for (const Net& net : db.getNets()->_nets) {
        // The flag is part of the key because blocks and terminals are numbered separately: block
        // 0 and terminal 0 on one net are two pins.
        std::set<std::pair<bool, int>> seen;
        for (const pin& p : net._pins) seen.insert({p._isTerminal, p._nodeIndex});
        pins += static_cast<unsigned>(seen.size());
      }
      db.saveBrova(name, -9999.f, 15.f);
    });
    RBPlacement::Parameters params;
    params.verb = Verbosity("0 0 0");
    testing::internal::CaptureStdout();
    RBPlacement rb((std::string(name) + ".aux").c_str(), params);
    testing::internal::GetCapturedStdout();
    const HGraphWDimensions& hg = rb.getHGraph();
    EXPECT_EQ(hg.getNumNodes(), nodes + terms) << name;
    EXPECT_EQ(hg.getNumTerminals(), terms) << name;
    EXPECT_EQ(hg.getNumEdges(), nets) << name;
    unsigned edgePins = 0;
    for (unsigned e = 0; e < hg.getNumEdges(); ++e) edgePins += hg.getEdgeByIdx(e).getDegree();
    EXPECT_EQ(edgePins, pins) << name;
    // Every row of the written row set is read.
    const std::string numRows = readLines(std::string(name) + ".scl")[3];
    EXPECT_EQ(numRows, "Numrows : " + std::to_string(rb.getNumCoreRows())) << name;
  }
}

// A hard block is written with its width and height as read, however its
// size would round through its area.
TEST(FpExport, HardBlockSizesAreWrittenAsRead) {
  const std::string in = std::string(ZOV_TEST_DATA) + "/n100/n100";
  std::map<std::string, std::pair<double, double>> read;
  for (const std::string& line : readLines(in + ".blocks")) {
    std::istringstream words(line);
    std::string name, kind;
    unsigned vertices = 0;
    if (!(words >> name >> kind >> vertices) || kind != "hardrectilinear") continue;
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (unsigned v = 0; v < vertices; ++v) {
      char open, comma, close;
      double x, y;
      words >> open >> x >> comma >> y >> close;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
    read[name] = {maxX - minX, maxY - minY};
  }
  ASSERT_EQ(read.size(), 100u);
  quiet([&] {
    DB db(in.c_str());
    db.saveBrova("sizes", -9999.f, 15.f);
  });
  unsigned compared = 0;
  for (const std::string& line : readLines("sizes.nodes")) {
    std::istringstream words(line);
    std::string name;
    double w, h;
    // Header lines fail here because no number follows their first word. Terminals do parse but
    // are not in the map, and the count at the end ensures that all 100 hard blocks were really
    // compared.
    if (!(words >> name >> w >> h)) continue;
    auto it = read.find(name);
    if (it == read.end()) continue;
    EXPECT_EQ(w, it->second.first) << name;
    EXPECT_EQ(h, it->second.second) << name;
    ++compared;
  }
  EXPECT_EQ(compared, 100u);
}

TEST(FpExport, RefusesToOverwriteItsInput) {
  zovtest::writeText("./self.blocks",
                     "X\nNumSoftRectangularBlocks : 1\nNumHardRectilinearBlocks : 0\n"
                     "NumTerminals : 0\na softrectangular 4 1 1\n");
  zovtest::writeText("./self.nets", "X\nNumNets : 0\nNumPins : 0\n");
  // self and ./self name the same file, so comparing the names as text would miss the clash. The
  // statement runs in a child process: the silenced cout stays there, and the message is matched
  // on stderr.
  EXPECT_DEATH(
      {
        std::cout.setstate(std::ios::badbit);
        DB db("self");
        db.saveBrova("./self", -9999.f, 15.f);
      },
      "export would overwrite the input file self\\.");
  // The input must still be whole, so the refusal has to come before this file is opened for
  // writing.
  EXPECT_EQ(readText("self.nets"), "X\nNumNets : 0\nNumPins : 0\n");
}

TEST(FpExport, PlotEscapesNames) {
  DB db;
  addBlock(db, "it's", 2, 4, 1, 1);
  addBlock(db, "b", 2, 2, 5, 1);
  addNet(db, {{"it's", 0.5f, 0}, {"b"}});
  finish(db);
  quiet([&] { db.plot("fp.plt", 8.f, 12.5f, 1.f, 0.5f, 4.f, true, true, true); });
  const std::string s = readText("fp.plt");
  EXPECT_NE(s.find("set title ' fp.plt area= 8 WS= 12.5% AR= 1 time= 0.5s HPWL= 4'"),
            std::string::npos);
  // A quote inside a single-quoted gnuplot string is doubled. The label stands a quarter of the
  // way into the block: 1 + 2 / 4 = 1.5 and 1 + 4 / 4 = 2.
  EXPECT_NE(s.find("set label 'it''s(0)' at 1.5 , 2"), std::string::npos) << s;
  EXPECT_NE(s.find("set label \"x 0\""), std::string::npos);
  EXPECT_NE(s.find("plot '-' w l, '-' w l\n1 1\n3 1\n3 5\n1 5\n1 1\n"), std::string::npos) << s;
  // The net is drawn from pin to pin. The first block has its centre at (2, 3), and 0.5 of its
  // width 2 moves the pin to (3, 3); the pin of b is at its centre, (6, 2).
  EXPECT_NE(s.find("3 3\n6 2\n"), std::string::npos);
}

TEST(FpExport, AFileThatCannotBeCreatedIsFatal) {
  DB db;
  addBlock(db, "a", 2, 2);
  finish(db);
  // The directory is missing, so creating the .nodes file already fails and the message names that
  // file.
  EXPECT_DEATH(
      {
        std::cout.setstate(std::ios::badbit);
        db.saveBrova("no_such_dir/x", -9999.f, 15.f);
      },
      "cannot create file no_such_dir/x\\.nodes");
}
