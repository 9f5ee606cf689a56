/*
 * Loads designs from files and compares the result with what the files say: counts, rows, node
 * places, fixed marks and wirelength. The wirelength is computed a second time by fileHPWL, which
 * parses the text itself, so an error in the reader under test cannot hide in the expected value.
 * Variations of one small design try the forms that placement, row and .aux files may take. A
 * table of broken files checks the fatal messages, and two benchmark designs repeat the comparison
 * at a larger size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <sstream>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "rbplTestUtil.h"

using rbtest::Design;
using rbtest::ScratchDir;

namespace {

// ------------------------------------------------- independent HPWL from files

struct FileNode {
  // Width and height are those of the node file, before any turn; x and y are the lower-left
  // corner of the node as it is placed.
  double w = 0, h = 0, x = 0, y = 0;
  // Stays N when the placement line gives no orientation.
  std::string orient = "N";
};

// Words of a line, blanks and colons as separators.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::string w;
  for (char c : line) {
    // A colon ends a word even without blanks around it, so ":E" yields E. The carriage return is
    // dropped as well, or it would stick to the last word of a line with a DOS line end.
    if (c == ' ' || c == '\t' || c == '\r' || c == ':') {
      if (!w.empty()) out.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) out.push_back(w);
  return out;
}

// Offset from the lower-left corner under an orientation (as the netlist
// defines it), from an offset in orientation N.
std::pair<double, double> turned(double x, double y, double w, double h, const std::string& o) {
  // The flip mirrors x first, then the last letter turns the result. For a node 8 wide and 10
  // tall, the offset (1, 2) becomes (2, 7) under E. Under FS the flip gives (7, 2) and the half
  // turn (1, 8), so in effect y alone is mirrored. Doing the turn first would give other results
  // for FE and FW.
  const bool flipped = o.find('F') != std::string::npos;
  if (flipped) x = w - x;
  const char r = o.back();
  switch (r) {
    case 'E':
      return {y, w - x};
    case 'S':
      return {w - x, h - y};
    case 'W':
      return {h - y, x};
    default:
      return {x, y};
  }
}

// Pin-to-pin (or centre) HPWL of a design, read straight from its files.
double fileHPWL(const std::string& nodesFile, const std::string& netsFile,
                const std::string& plFile, bool pins) {
  // The three files are read in this order because placement lines and pins look up their nodes,
  // which the node file must have defined.
  std::map<std::string, FileNode> nodes;
  std::istringstream ns(rbtest::readText(nodesFile));
  std::string line;
  std::getline(ns, line);  // header
  while (std::getline(ns, line)) {
    auto w = words(line);
    // A node line has at least a name, a width and a height, so blank lines fall out by their word
    // count.
    if (w.size() < 3 || w[0] == "NumNodes" || w[0] == "NumTerminals" || w[0][0] == '#') continue;
    nodes[w[0]].w = std::stod(w[1]);
    nodes[w[0]].h = std::stod(w[2]);
  }
  std::istringstream ps(rbtest::readText(plFile));
  std::getline(ps, line);
  while (std::getline(ps, line)) {
    auto w = words(line);
    if (w.size() < 3 || w[0][0] == '#') continue;
    // at() throws for a name the node file lacks, so files that do not fit together cannot yield a
    // wrong length unnoticed.
    FileNode& n = nodes.at(w[0]);
    n.x = std::stod(w[1]);
    n.y = std::stod(w[2]);
    // The fourth word is either the orientation or the fixed mark. Without this test a line such
    // as "a2 40 5 /FIXED" would store the mark as an orientation.
    if (w.size() > 3 && w[3].find("FIXED") == std::string::npos) n.orient = w[3];
  }
  std::istringstream es(rbtest::readText(netsFile));
  std::getline(es, line);
  double total = 0;
  // The box starts inverted, so the first pin of a net sets both its lower and its upper bounds.
  double xmin = DBL_MAX, xmax = -DBL_MAX, ymin = DBL_MAX, ymax = -DBL_MAX;
  unsigned count = 0;
  // Adds the half perimeter of the net just read and resets the box for the next one. A net of
  // fewer than two pins adds nothing; without the count, a net of no pins would add the difference
  // of the inverted bounds.
  auto close = [&]() {
    if (count >= 2) total += (xmax - xmin) + (ymax - ymin);
    xmin = ymin = DBL_MAX;
    xmax = ymax = -DBL_MAX;
    count = 0;
  };
  while (std::getline(es, line)) {
    auto w = words(line);
    if (w.empty() || w[0] == "NumNets" || w[0] == "NumPins") continue;
    // A new net closes the one before it. At the first net the count is still 0, so that call adds
    // nothing.
    if (w[0] == "NetDegree") {
      close();
      continue;
    }
    const FileNode& n = nodes.at(w[0]);
    double dx = 0, dy = 0;
    // A pin line holds the node, the direction and, if given, two offsets. A pin without offsets
    // sits at the centre of its node.
    if (w.size() >= 4) {
      dx = std::stod(w[2]);
      dy = std::stod(w[3]);
    }
    // A quarter turn swaps width and height.
    const bool rot = n.orient.back() == 'E' || n.orient.back() == 'W';
    double px, py;
    if (pins) {
      // The offsets in the file count from the node's centre, whereas turned works from the
      // lower-left corner, so half the size is added first. A pin with offset (0, 0) on a 6 by 10
      // node at (30, 0) in orientation N comes out at (33, 5).
      auto off = turned(n.w / 2 + dx, n.h / 2 + dy, n.w, n.h, n.orient);
      px = n.x + off.first;
      py = n.y + off.second;
    } else {
      // Centre mode ignores the pin offsets. A node 8 wide and 10 tall placed at (50, 10) in
      // orientation E is 10 wide and 8 tall, so its centre is (55, 14).
      px = n.x + (rot ? n.h : n.w) / 2;
      py = n.y + (rot ? n.w : n.h) / 2;
    }
    xmin = std::min(xmin, px);
    xmax = std::max(xmax, px);
    ymin = std::min(ymin, py);
    ymax = std::max(ymax, py);
    ++count;
  }
  // No NetDegree line follows the last net, so it is closed here; otherwise its length would be
  // missing from the total.
  close();
  return total;
}

std::unique_ptr<RBPlacement> load(const std::string& aux) {
  // Keeps the loader's report on standard output out of the test log. Tests that check this report
  // construct RBPlacement themselves, and warnings on standard error pass through to a capture in
  // the caller.
  testing::internal::CaptureStdout();
  auto p = std::make_unique<RBPlacement>(aux.c_str(), rbtest::quietParams());
  testing::internal::GetCapturedStdout();
  return p;
}

// ------------------------------------------------------------------- loading

TEST(RBPlaceReadTest, SmallDesign) {
  ScratchDir dir;
  const std::string aux = rbtest::smallDesign().write(dir);
  auto rbp = load(aux);
  const HGraphWDimensions& hg = rbp->getHGraph();
  // Nodes include the terminals: 9 nodes with 2 terminals leave 7 cells.
  EXPECT_EQ(hg.getNumNodes(), 9u);
  EXPECT_EQ(hg.getNumTerminals(), 2u);
  EXPECT_EQ(hg.getNumEdges(), 4u);
  EXPECT_EQ(hg.getNumPins(), 11u);
  ASSERT_EQ(rbp->getNumCoreRows(), 3u);
  EXPECT_EQ(rbp->getNumSites(), 300u);
  // The macro m0 is in no sub-row, as checked below, and still the count is 0: it covers the
  // ordinary cells and not macros.
  EXPECT_EQ(rbp->getNumCellsNotInRows(), 0u);
  EXPECT_TRUE(rbp->rowsPopulated());
  EXPECT_TRUE(rbp->isConsistent());
  EXPECT_EQ(rbp->getAuxDir(), dir.path() + "/");

  const unsigned m0 = hg.findNodeIndex("m0"), p1 = hg.findNodeIndex("p1");
  const unsigned a2 = hg.findNodeIndex("a2");
  // Terminals take the lowest node indices, so with two of them an index below 2 marks a terminal.
  EXPECT_LT(p1, 2u);  // terminals first
  EXPECT_TRUE(rbp->isFixed(p1));
  EXPECT_FALSE(rbp->isCoreCell(p1));
  EXPECT_TRUE(hg.isNodeMacro(m0));
  EXPECT_FALSE(rbp->isInSubRow(m0));
  EXPECT_TRUE(rbp->isInSubRow(a2));
  EXPECT_EQ(rbp->getOrient(a2), Orient("FS"));
  EXPECT_EQ(rbp->getCellCoord(a2), RBCellCoord(1, 0, 0));
  // Without the flag the box is that of the rows, 100 wide and 30 high; with it the box reaches
  // beyond them, from x -5 to 106.
  EXPECT_EQ(rbp->getBBox(false), BBox(0, 0, 100, 30));
  EXPECT_EQ(rbp->getBBox(true), BBox(-5, 0, 106, 30));

  const double center = fileHPWL(dir / "d.nodes", dir / "d.nets", dir / "d.pl", false);
  const double pins = fileHPWL(dir / "d.nodes", dir / "d.nets", dir / "d.pl", true);
  // The tolerance is relative to the wirelength, since two floating-point sums formed in different
  // ways need not agree to the last bit. Centre and pin modes are both compared, because an error
  // in turning pin offsets shows in the second alone.
  EXPECT_NEAR(rbp->evalTraditionalHPWL(rbp->getPlacement(), hg, false), center, 1e-6 * center);
  EXPECT_NEAR(rbp->evalTraditionalHPWL(rbp->getPlacement(), hg, true), pins, 1e-6 * pins);
}

using zovtest::benchTool;

// Output lines of load_design as key -> value text.
std::map<std::string, std::string> runLoadDesign(const std::string& tool, const std::string& aux,
                                                 const ScratchDir& dir) {
  // The command goes to the shell as one string, so aux may carry further arguments behind the
  // file name, as the call with other.pl does.
  const std::string out = dir / "load.out";
  // EXPECT rather than ASSERT, which would need a function that returns void. After a failed run
  // the map lacks its entries and the comparisons of the caller fail as well.
  EXPECT_EQ(std::system((tool + " " + aux + " > " + out).c_str()), 0);
  std::map<std::string, std::string> kv;
  std::istringstream is(rbtest::readText(out));
  std::string line;
  while (std::getline(is, line)) {
    // Words are taken in pairs, so a line may hold several keys with their values. A word left
    // without a partner is dropped, and a key that comes twice keeps its later value.
    std::istringstream ls(line);
    std::string k, v;
    while (ls >> k >> v) kv[k] = v;
  }
  return kv;
}

TEST(RBPlaceReadTest, GeneratedDesignCountsAndHPWL) {
  const std::string gen = benchTool("gen_design");
  // The generator is a separate program; where it was not built the test is skipped, not failed.
  if (gen.empty()) GTEST_SKIP() << "gen_design not built";
  ScratchDir dir;
  const std::string base = dir / "g";
  // The seed is fixed, so that a given generator is asked for the same design in each run.
  ASSERT_EQ(std::system((gen + " " + base + " -cells 3000 -seed 7 > /dev/null").c_str()), 0);
  auto rbp = load(base + ".aux");
  const HGraphWDimensions& hg = rbp->getHGraph();

  const std::string nodes = rbtest::readText(base + ".nodes");
  const std::string nets = rbtest::readText(base + ".nets");
  const std::string scl = rbtest::readText(base + ".scl");
  // Reads the number behind the first colon after the key. stoul skips the blanks before it and
  // stops at the first character that is not a digit, so the rest of the file does no harm. The
  // key must be in the text.
  auto header = [](const std::string& text, const std::string& key) {
    const std::size_t p = text.find(key);
    return static_cast<unsigned>(std::stoul(text.substr(text.find(':', p) + 1)));
  };
  const unsigned numNodes = header(nodes, "NumNodes"), numTerms = header(nodes, "NumTerminals");
  EXPECT_EQ(hg.getNumNodes(), numNodes);
  EXPECT_EQ(hg.getNumTerminals(), numTerms);
  EXPECT_EQ(hg.getNumEdges(), header(nets, "NumNets"));
  EXPECT_EQ(hg.getNumPins(), header(nets, "NumPins"));
  EXPECT_EQ(rbp->getNumCoreRows(), header(scl, "NumRows"));
  // The generated placement must put each ordinary cell in a row, or the count here and the one
  // printed by load_design would not be 0.
  EXPECT_EQ(rbp->getNumCellsNotInRows(), 0u);
  EXPECT_TRUE(rbp->isConsistent());
  const double pins = fileHPWL(base + ".nodes", base + ".nets", base + ".pl", true);
  EXPECT_NEAR(rbp->evalTraditionalHPWL(rbp->getPlacement(), hg, true), pins, 1e-6 * pins);

  // The measurement program prints the same figures.
  const std::string tool = benchTool("load_design");
  // The checks above have run by now, so a missing load_design skips just the remainder.
  if (tool.empty()) GTEST_SKIP() << "load_design not built";
  auto kv = runLoadDesign(tool, base + ".aux", dir);
  // The tool counts cells without terminals, whereas NumNodes in the node file includes them.
  EXPECT_EQ(kv["cells"], std::to_string(numNodes - numTerms));
  EXPECT_EQ(kv["terminals"], std::to_string(numTerms));
  EXPECT_EQ(kv["nets"], std::to_string(header(nets, "NumNets")));
  EXPECT_EQ(kv["pins"], std::to_string(header(nets, "NumPins")));
  EXPECT_EQ(kv["rows"], std::to_string(header(scl, "NumRows")));
  EXPECT_EQ(kv["cells_not_in_rows"], "0");
  EXPECT_NEAR(std::stod(kv["hpwl_pin"]), pins, 1e-6 * pins);
  // The running time varies from run to run, so its presence is all that is checked.
  EXPECT_TRUE(kv.count("load_seconds"));
  EXPECT_TRUE(kv.count("hpwl_center"));
  EXPECT_TRUE(kv.count("sites"));

  // A hand-made design, with a placement given on the command line.
  ScratchDir small;
  const std::string aux = rbtest::smallDesign().write(small);
  // The file lists two nodes. That just one cell ends up outside the rows shows that the others
  // keep their places from d.pl. a1 at y 15 lies within the height of row 1 but not on its bottom
  // edge at 10, and so belongs to no row.
  rbtest::writeText(small / "other.pl", "P pl 1.0\na0 12 0 : N\na1 3 15\n");
  kv = runLoadDesign(tool, aux + " " + (small / "other.pl"), small);
  EXPECT_EQ(kv["cells"], "7");
  EXPECT_EQ(kv["terminals"], "2");
  EXPECT_EQ(kv["nets"], "4");
  EXPECT_EQ(kv["pins"], "11");
  EXPECT_EQ(kv["rows"], "3");
  EXPECT_EQ(kv["sites"], "300");
  EXPECT_EQ(kv["cells_not_in_rows"], "1");  // a1 at y 15
}

TEST(RBPlaceReadTest, PlacementLineForms) {
  ScratchDir dir;
  Design d = rbtest::smallDesign();
  // Most lines end in a carriage return and a line feed, which must not become part of an
  // orientation or a fixed mark. The last line also has its colon joined to the next word and a
  // fixed mark in lower case without a slash.
  d.pl =
      "X pl 1.0\r\n\r\n# comment\r\n"
      "a0 10 20\r\n"             // no orientation: N, not fixed
      "a1 30 0 : FS /FIXED\r\n"  // orientation and fixed mark
      "a2 40 5 /FIXED\r\n"       // fixed, orientation N
      "a3 +50.5 1e1 : S\r\n"     // numbers in any form
      "a3 51 10\r\n"             // a later line replaces the point, keeps S
      "p1 -5 5 : N\r\n"          // a terminal stays fixed
      "a4 70 25 :E :fixed";      // no final line end
  auto rbp = load(d.write(dir));
  const HGraphWDimensions& hg = rbp->getHGraph();
  auto idx = [&](const char* n) { return hg.findNodeIndex(n); };
  EXPECT_EQ(rbp->getLocation(idx("a0")), Point(10, 20));
  EXPECT_FALSE(rbp->isFixed(idx("a0")));
  EXPECT_EQ(rbp->getOrient(idx("a1")), Orient("FS"));
  EXPECT_TRUE(rbp->isFixed(idx("a1")));
  // The mark follows the coordinates directly here and must not be taken for an orientation.
  EXPECT_EQ(rbp->getOrient(idx("a2")), Orient("N"));
  EXPECT_TRUE(rbp->isFixed(idx("a2")));
  // Both lines for a3 are valid, and the point of the later one stands. The first line writes its
  // numbers with a plus sign and an exponent.
  EXPECT_EQ(rbp->getLocation(idx("a3")), Point(51, 10));
  EXPECT_TRUE(rbp->isFixed(idx("p1")));
  EXPECT_TRUE(rbp->isFixed(idx("a4")));
  EXPECT_EQ(rbp->getOrient(idx("a4")), Orient("E"));
  // Not listed: keeps the largest double.
  EXPECT_EQ(rbp->getLocation(idx("a5")).x, DBL_MAX);
  // a0 sits in row 2 (y 20) and takes its orientation.
  EXPECT_EQ(rbp->getOrient(idx("a0")), Orient("N"));
}

TEST(RBPlaceReadTest, RowFileVariants) {
  ScratchDir dir;
  Design d = rbtest::smallDesign();
  // Descending y, a block without Height or Sitespacing, symmetry flags in
  // two words, site spacing 2, a missing final End.
  d.scl =
      "ANY SCL 2.5\n\nNumrows : 3\n"
      "CoreRow Horizontal\n Coordinate : 20\n Height : 10\n Sitewidth : 1\n Sitespacing : 2\n"
      " Siteorient : FS\n Sitesymmetry : Y X\n SubrowOrigin : 0 Numsites : 10\nend\n"
      "corerow horizontal\n coordinate : 10\n sitewidth : 1\n"
      " SubrowOrigin : 0 Numsites : 50\n SubrowOrigin : 60 Numsites : 40\nEND\n"
      "CoreRow Horizontal\n Coordinate : 0\n Height : 10\n Sitewidth : 1\n"
      " SubrowOrigin : 0 Numsites : 100\n";
  // A bare header places no node on the rows, so no fixed node cuts them and the extents below are
  // those of the row file.
  d.pl = "X pl 1.0\n";
  // Not done through load, because the note about sorting goes to standard output and is checked.
  testing::internal::CaptureStdout();
  RBPlacement rbp(d.write(dir).c_str(), rbtest::quietParams());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("not in ascending y: sorted"), std::string::npos);
  const auto& rows = rbp.coreRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]._y, 0);
  EXPECT_EQ(rows[1]._y, 10);
  EXPECT_EQ(rows[2]._y, 20);
  EXPECT_EQ(rows[1]._height, 10);      // taken from the previous block
  EXPECT_EQ(rows[1]._siteSpacing, 1);  // the site width
  EXPECT_EQ(rows[1]._siteOrient, Orient("N"));
  EXPECT_TRUE(rows[1]._siteSymmetry.isNone());
  ASSERT_EQ(rows[1]._subRows.size(), 2u);
  // The second sub-row starts at 60 and has 40 sites at a step of 1, the site width taken for want
  // of a spacing.
  EXPECT_EQ(rows[1]._subRows[1]._xEnd, 100);
  // A sub-row ends where its last site ends, not one step after that site's start. Ten sites at a
  // step of 2 start at 0 to 18, and the last one is 1 wide, so the end is 19 and not 20.
  EXPECT_EQ(rows[2]._subRows[0]._xEnd, 19);
  EXPECT_EQ(rows[2]._subRows[0]._numSites, 10u);
  // The two words Y and X of the file are joined into one symmetry.
  EXPECT_EQ(rows[2]._siteSymmetry, Symmetry("YX"));
  EXPECT_EQ(rows[2]._siteOrient, Orient("FS"));
  EXPECT_TRUE(rbp.isConsistent());
}

// Sub-rows and rows that only touch share no sites, also where the ends are
// sums of decimal site widths.
TEST(RBPlaceReadTest, AbuttingSubRowsAndRowsAreRead) {
  ScratchDir dir;
  Design d = rbtest::smallDesign();
  // In doubles 3 * 0.1 is 0.30000000000000004, a little more than the 0.3 at which the next
  // sub-row starts. An exact comparison of such ends would see an overlap and refuse the file.
  d.scl = "T scl 1.0\n\nNumRows : 3\n" +
          rbtest::rowBlock(0, 10, "N", {{0, 3}, {0.3, 3}, {0.6, 30}}, 0.1, 0.1) +
          rbtest::rowBlock(10, 10, "FS", {{0, 100}}) + rbtest::rowBlock(20, 10, "N", {{0, 100}});
  d.pl = "X pl 1.0\n";
  auto rbp = load(d.write(dir));
  ASSERT_EQ(rbp->getNumCoreRows(), 3u);
  // Abutting sub-rows stay apart as given and are not merged into one.
  EXPECT_EQ(rbp->coreRows()[0]._subRows.size(), 3u);
}

// Sub-rows given from right to left are put in ascending x, which the
// sub-row look-up needs.
TEST(RBPlaceReadTest, SubRowsAreSortedByX) {
  ScratchDir dir;
  Design d = rbtest::smallDesign();
  // The sub-row from 60 to 100 comes before the one from 0 to 50, with no sites between 50 and 60.
  d.scl = "T scl 1.0\n\nNumRows : 3\n" + rbtest::rowBlock(0, 10, "N", {{60, 40}, {0, 50}}) +
          rbtest::rowBlock(10, 10, "FS", {{0, 100}}) + rbtest::rowBlock(20, 10, "N", {{0, 100}});
  testing::internal::CaptureStdout();
  RBPlacement rbp(d.write(dir).c_str(), rbtest::quietParams());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Sub-rows of the row at y 0 of " + dir.path() +
                     "/d.scl are not in ascending x: sorted"),
            std::string::npos)
      << out;
  const auto& subs = rbp.coreRows()[0]._subRows;
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(subs[0]._xStart, 0);
  EXPECT_EQ(subs[1]._xStart, 60);
  // An x of 70 lies in the sub-row from 60 to 100, which was listed first in the file and is
  // second after the sort.
  EXPECT_EQ(rbp.coreRows()[0].findSubRow(70)->_xStart, 60);
  EXPECT_TRUE(rbp.isConsistent());
}

// The whole body is read whatever NumRows says; a wrong count is a warning
// with file, line and both numbers.
TEST(RBPlaceReadTest, RowCountThatDisagreesWithTheBody) {
  // Three rows follow in the body, so the announced counts are too low twice and too high once.
  // Stopping at the announced number would lose rows in the first two cases.
  for (const unsigned announced : {1u, 2u, 5u}) {
    ScratchDir dir;
    Design d = rbtest::smallDesign();
    d.scl = "T scl 1.0\n\nNumRows : " + std::to_string(announced) + "\n" +
            rbtest::rowBlock(0, 10, "N", {{0, 100}}) + rbtest::rowBlock(10, 10, "N", {{0, 100}}) +
            rbtest::rowBlock(20, 10, "N", {{0, 100}});
    // The warning goes to standard error, which load does not capture, so the capture is placed
    // around it here.
    testing::internal::CaptureStderr();
    auto rbp = load(d.write(dir));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rbp->getNumCoreRows(), 3u) << announced;
    EXPECT_EQ(rbp->coreRows()[2]._y, 20);
    EXPECT_NE(err.find("NumRows : " + std::to_string(announced) + " but 3 rows read (in " +
                       dir.path() + "/d.scl, line 3)"),
              std::string::npos)
        << err;
  }
}

TEST(RBPlaceReadTest, AuxDirectoriesAndStorageElements) {
  ScratchDir dir;
  Design d = rbtest::smallDesign();
  // The row, placement and storage files live in sub/; the netlist reader
  // follows the same CD line.
  const std::string sub = dir / "designs/sub";
  // The files are not next to the .aux file, so reading succeeds just when each of them is sought
  // under the directory of the CD line.
  rbtest::writeText(sub + "/d.nodes", d.nodes);
  rbtest::writeText(sub + "/d.nets", d.nets);
  rbtest::writeText(sub + "/d.pl", d.pl);
  rbtest::writeText(sub + "/d.scl", d.scl);
  // The keyword may be in lower case, and further words after it are ignored.
  rbtest::writeText(sub + "/d.lgt", "X lgt 1.0\n# storage\na0 STOR\na3 stor extra words\n");
  rbtest::writeText(dir / "designs/x.aux",
                    "# design\n\nCD : sub\nRowBasedPlacement : d.nodes d.nets d.pl d.scl d.lgt\n");
  testing::internal::CaptureStdout();
  RBPlacement rbp((dir / "designs/x.aux").c_str(), rbtest::quietParams());
  const std::string out = testing::internal::GetCapturedStdout();
  // The directory is that of the .aux file with the CD directory added, and it ends in a slash so
  // that a file name can be appended.
  EXPECT_EQ(rbp.getAuxDir(), dir / "designs/sub/");
  EXPECT_NE(out.find(" Read 2 elements "), std::string::npos) << out;
  const HGraphWDimensions& hg = rbp.getHGraph();
  EXPECT_TRUE(rbp.isStorElt(hg.findNodeIndex("a0")));
  EXPECT_TRUE(rbp.isStorElt(hg.findNodeIndex("a3")));
  EXPECT_FALSE(rbp.isStorElt(hg.findNodeIndex("a1")));
  // The name is taken from the .aux file itself, not from the design files, which are called d.
  EXPECT_EQ(rbp.getAuxName(), "x");
}

TEST(RBPlaceReadTest, FourCdLinesAreRead) {
  ScratchDir dir;
  Design d = rbtest::smallDesign();
  // Four is the largest number of CD lines accepted; the case FiveCdLines in the table below is
  // fatal.
  d.auxLine = "CD : .\nCD : .\nCD : .\nCD : .\nRowBasedPlacement : d.nodes d.nets d.pl d.scl\n";
  auto rbp = load(d.write(dir));
  EXPECT_EQ(rbp->getAuxDir(), dir.path() + "/././././")
      << "four CD lines with '.' each add one './'";
  EXPECT_EQ(rbp->getNumCoreRows(), 3u);
}

// -------------------------------------------------------------- input errors

struct ErrorCase {
  // Becomes the last part of the test's name, so it must be unique and consist of letters and
  // digits.
  const char* name;
  const char* aux;  // null: the default line
  const char* scl;  // null: the small design's
  const char* pl;   // null: the small design's
  const char* lgt;  // null: none
  // A regular expression sought in what the child process writes to standard error; brackets, dots
  // and plus signs of the text are therefore escaped.
  const char* message;
};

// Far out, neighbouring doubles lie so far apart that edges round. Near 1e17 they are 16 apart, so
// a sub-row of 476 sites of width 1 ends at 1e17 + 480 instead of 1e17 + 476, and a row of height
// 12 has its top at 1e17 + 16. Both are refused, since counts and edges would no longer agree.
// With a site width of 1e308, ten sites from 1e308 exceed the largest double, which is reported as
// a case of its own.
const ErrorCase kErrors[] = {
    {"RBPlaceKeyword", "RBPlace : d.nodes d.nets d.wts d.pl d.scl\n", nullptr, nullptr, nullptr,
     " Error in aux file: space-separated column expected"},
    {"RBPlaceOneName", "RBPlace : d.nodes\n", nullptr, nullptr, nullptr, " Unexpected end of line"},
    {"TooManyNames", "RowBasedPlacement : d.nodes d.nets d.pl d.scl a.x b.x c.x\n", nullptr,
     nullptr, nullptr, " Too many filenames in AUX file"},
    {"FiveCdLines",
     "CD : .\nCD : .\nCD : .\nCD : .\nCD : .\nRowBasedPlacement : d.nodes d.nets d.pl d.scl\n",
     nullptr, nullptr, nullptr, "Done"},
    {"CdWithABlank", "CD : my dir\nRowBasedPlacement : d.nodes d.nets d.pl d.scl\n", nullptr,
     nullptr, nullptr,
     " End of line expected near line 1: the file names of an .aux file are separated by blanks, "
     "so a name cannot contain a blank"},
    {"MissingColon", "RowBasedPlacement = d.nodes d.nets d.pl d.scl\n", nullptr, nullptr, nullptr,
     " Error in aux file: space-separated column expected"},
    {"NoRowFile", "RowBasedPlacement : d.nodes d.nets d.pl\n", nullptr, nullptr, nullptr,
     " The RowBasedPlacement line names no .scl file, which holds the rows"},
    {"VerticalRow", nullptr,
     "S scl 1.0\nNumRows : 1\nCoreRow Vertical\n Coordinate : 0\n Height : 10\n"
     " Sitewidth : 1\n SubrowOrigin : 0 Numsites : 10\nEnd\n",
     nullptr, nullptr,
     "'Horizontal' expected near line 3. Got Vertical  \\(in .*d\\.scl, line 3\\)"},
    {"EqualY", nullptr,
     "S scl 1.0\nNumRows : 2\n"
     "CoreRow Horizontal\n Coordinate : 10\n Height : 10\n Sitewidth : 1\n"
     " SubrowOrigin : 0 Numsites : 10\nEnd\n"
     "CoreRow Horizontal\n Coordinate : 10\n Height : 10\n Sitewidth : 1\n"
     " SubrowOrigin : 20 Numsites : 10\nEnd\n",
     nullptr, nullptr, "Two core rows with same Y-coordinate 10.*Please use subrows\\."},
    {"WordInsteadOfEnd", nullptr,
     "S scl 1.0\nNumRows : 1\nCoreRow Horizontal\n Coordinate : 0\n Height : 10\n"
     " Sitewidth : 1\n SubrowOrigin : 0 Numsites : 10\nFoo\n",
     nullptr, nullptr, "in SCL file, expected End, got Foo"},
    {"UnknownRowKeyword", nullptr,
     "S scl 1.0\nNumRows : 1\nCoreRow Horizontal\n Coordinate : 0\n Height : 10\n"
     " Sitewidth : 1\n Sitecolor : red\n SubrowOrigin : 0 Numsites : 10\nEnd\n",
     nullptr, nullptr,
     "Unexpected word : Sitecolor\n\\(expected one of SubRowOrigin, Sitewidth, Siteorient, "
     "Sitesymmetry\\)"},
    {"NoSiteWidth", nullptr,
     "S scl 1.0\nNumRows : 1\nCoreRow Horizontal\n Coordinate : 0\n Height : 10\n"
     " SubrowOrigin : 0 Numsites : 10\nEnd\n",
     nullptr, nullptr, "each must be given and positive"},
    {"BadCoordinate", nullptr,
     "S scl 1.0\nNumRows : 1\nCoreRow Horizontal\n Coordinate : x0\n Height : 10\n"
     " Sitewidth : 1\n SubrowOrigin : 0 Numsites : 10\nEnd\n",
     nullptr, nullptr, " Number expected near line 4, but starts with x"},
    {"NanCoordinate", nullptr,
     "S scl 1.0\nNumRows : 1\nCoreRow Horizontal\n Coordinate : -nan\n Height : 10\n"
     " Sitewidth : 1\n SubrowOrigin : 0 Numsites : 10\nEnd\n",
     nullptr, nullptr, " Number expected near line 4, got -nan"},
    {"InfiniteSubRowOrigin", nullptr,
     "S scl 1.0\nNumRows : 1\nCoreRow Horizontal\n Coordinate : 0\n Height : 10\n"
     " Sitewidth : 1\n SubrowOrigin : inf Numsites : 10\nEnd\n",
     nullptr, nullptr, "sub-row origin expected, got 'inf' \\(in .*d\\.scl, line 7\\)"},
    {"SubRowBeyondTheNumbers", nullptr,
     "S scl 1.0\nNumRows : 1\nCoreRow Horizontal\n Coordinate : 0\n Height : 10\n"
     " Sitewidth : 1e308\n SubrowOrigin : 1e308 Numsites : 10\nEnd\n",
     nullptr, nullptr,
     "sub-row from 1e\\+308 of 10 sites ends beyond the number range \\(in .*d\\.scl, line 7\\)"},
    // Counts are whole decimal words, not their leading digits.
    {"SitesWithAnExponent", nullptr,
     "S scl 1.0\nNumRows : 1\nCoreRow Horizontal\n Coordinate : 0\n Height : 10\n"
     " Sitewidth : 1\n SubrowOrigin : 0 Numsites : 9e18\nEnd\n",
     nullptr, nullptr,
     " Number expected near line 7, got '9e18': Numsites is a count, a whole decimal number from 0 "
     "to 4294967295 \\(in .*d\\.scl, line 7\\)"},
    {"SitesWithLetters", nullptr,
     "S scl 1.0\nNumRows : 1\nCoreRow Horizontal\n Coordinate : 0\n Height : 10\n"
     " Sitewidth : 1\n SubrowOrigin : 0 Numsites : 476abc\nEnd\n",
     nullptr, nullptr, "got '476abc': Numsites is a count.* \\(in .*d\\.scl, line 7\\)"},
    {"HexSites", nullptr,
     "S scl 1.0\nNumRows : 1\nCoreRow Horizontal\n Coordinate : 0\n Height : 10\n"
     " Sitewidth : 1\n SubrowOrigin : 0 Numsites : 0x10\nEnd\n",
     nullptr, nullptr, "got '0x10': Numsites is a count.* \\(in .*d\\.scl, line 7\\)"},
    {"RowCountWithAnExponent", nullptr,
     "S scl 1.0\nNumRows : 1e0\nCoreRow Horizontal\n Coordinate : 0\n Height : 10\n"
     " Sitewidth : 1\n SubrowOrigin : 0 Numsites : 10\nEnd\n",
     nullptr, nullptr, "got '1e0': NumRows is a count.* \\(in .*d\\.scl, line 2\\)"},
    // Coordinates so large that the sites' edges round.
    {"SubRowTooFarOut", nullptr,
     "S scl 1.0\nNumRows : 1\nCoreRow Horizontal\n Coordinate : 0\n Height : 10\n"
     " Sitewidth : 1\n SubrowOrigin : 1e17 Numsites : 476\nEnd\n",
     nullptr, nullptr,
     "sub-row of 476 sites from x 1e\\+17 lies too far out for its site spacing 1: it ends at "
     "100000000000000480, which holds 480 sites \\(in .*d\\.scl, line 7\\)"},
    {"RowTooFarUp", nullptr,
     "S scl 1.0\nNumRows : 1\nCoreRow Horizontal\n Coordinate : 1e17\n Height : 12\n"
     " Sitewidth : 1\n SubrowOrigin : 0 Numsites : 10\nEnd\n",
     nullptr, nullptr,
     "row at line 3 of .*d\\.scl lies at y 1e\\+17, too far out for its height 12: its top edge "
     "rounds to 100000000000000016"},
    // Sub-rows that share sites: of one row, of two rows at one y, of rows
    // whose heights overlap.
    {"SubRowGivenTwice", nullptr,
     "S scl 1.0\nNumRows : 1\nCoreRow Horizontal\n Coordinate : 0\n Height : 10\n"
     " Sitewidth : 1\n SubrowOrigin : 0 Numsites : 10\n SubrowOrigin : 0 Numsites : 10\nEnd\n",
     nullptr, nullptr,
     "The sub-row at line 8 \\(x 0 to 10, y 0 to 10\\) overlaps the sub-row at line 7 \\(x 0 to "
     "10, y 0 to 10\\): rows and sub-rows may abut but must not share site area \\(in "
     ".*d\\.scl, line 8\\)"},
    {"SubRowsOverlapping", nullptr,
     "S scl 1.0\nNumRows : 1\nCoreRow Horizontal\n Coordinate : 0\n Height : 10\n"
     " Sitewidth : 1\n SubrowOrigin : 20 Numsites : 10\n SubrowOrigin : 0 Numsites : 21\nEnd\n",
     nullptr, nullptr,
     "The sub-row at line 8 \\(x 0 to 21, y 0 to 10\\) overlaps the sub-row at line 7"},
    {"RowsAtOneYOverlapping", nullptr,
     "S scl 1.0\nNumRows : 2\n"
     "CoreRow Horizontal\n Coordinate : 10\n Height : 10\n Sitewidth : 1\n"
     " SubrowOrigin : 0 Numsites : 10\nEnd\n"
     "CoreRow Horizontal\n Coordinate : 10\n Height : 10\n Sitewidth : 1\n"
     " SubrowOrigin : 5 Numsites : 10\nEnd\n",
     nullptr, nullptr,
     "The sub-row at line 13 \\(x 5 to 15, y 10 to 20\\) overlaps the sub-row at line 7 "
     "\\(x 0 to 10, y 10 to 20\\)"},
    {"RowsOfOverlappingHeights", nullptr,
     "S scl 1.0\nNumRows : 2\n"
     "CoreRow Horizontal\n Coordinate : 0\n Height : 10\n Sitewidth : 1\n"
     " SubrowOrigin : 0 Numsites : 100\nEnd\n"
     "CoreRow Horizontal\n Coordinate : 9.5\n Height : 10\n Sitewidth : 1\n"
     " SubrowOrigin : 99 Numsites : 10\nEnd\n",
     nullptr, nullptr,
     "The sub-row at line 13 \\(x 99 to 109, y 9.5 to 19.5\\) overlaps the sub-row at line 7 "
     "\\(x 0 to 100, y 0 to 10\\)"},
    {"InfinitePlCoordinate", nullptr, nullptr, "X pl 1.0\na0 1 0\na1 -inf 2 : N\n", nullptr,
     "x coordinate expected, got '-inf' \\(in .*d\\.pl, line 3\\)"},
    {"NanPlCoordinate", nullptr, nullptr, "X pl 1.0\na0 1 nan\n", nullptr,
     "y coordinate expected, got 'nan' \\(in .*d\\.pl, line 2\\)"},
    {"UnknownPlNode", nullptr, nullptr, "X pl 1.0\na0 1 0\nzz 1 2 : N\n", nullptr,
     "Unknown node 'zz' in placement file \\(in .*d\\.pl, line 3\\)"},
    {"BadPlCoordinate", nullptr, nullptr, "X pl 1.0\na0 1 0\na1 abc 2 : N\n", nullptr,
     "x coordinate expected, got 'abc' \\(in .*d\\.pl, line 3\\)"},
    {"PlVersion", nullptr, nullptr, "X pl 2.0\na0 1 0\n", nullptr, "'1\\.0' expected"},
    {"UnknownLgtNode", nullptr, nullptr, nullptr, "X lgt 1.0\na0 STOR\nqq STOR\n",
     "Unknown node 'qq' in storage-element file \\(in .*d\\.lgt, line 3\\)"},
    {"LgtNotStor", nullptr, nullptr, nullptr, "X lgt 1.0\na0 LATCH\n", "'STOR' expected"},
};

// The fixture holds no state; it ties the table to the test, so that each broken file runs and
// fails as a test by itself.
class RBPlaceReadErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(RBPlaceReadErrorTest, FatalReport) {
  const ErrorCase& c = GetParam();
  ScratchDir dir;
  Design d = rbtest::smallDesign();
  // A null field leaves that file of the small design as it is, so the reader meets one changed
  // file per case and the message can be traced to it.
  if (c.scl) d.scl = c.scl;
  if (c.pl) d.pl = c.pl;
  if (c.lgt) d.lgt = c.lgt;
  if (c.aux) d.auxLine = c.aux;
  const std::string aux = d.write(dir);
  // EXPECT_DEATH accepts a signal as well as any exit status other than 0, so the table checks the
  // message and not the way the process ends. The files are written before, in the parent process.
  EXPECT_DEATH(RBPlacement(aux.c_str(), rbtest::quietParams()), c.message);
}

// The lambda puts the name from the table into the test name in place of an index, as in
// Table/RBPlaceReadErrorTest.FatalReport/EqualY, by which a single case can be run.
INSTANTIATE_TEST_SUITE_P(Table, RBPlaceReadErrorTest, testing::ValuesIn(kErrors),
                         [](const testing::TestParamInfo<ErrorCase>& i) { return i.param.name; });

TEST(RBPlaceReadDeathTest, MissingAuxFile) {
  EXPECT_DEATH(RBPlacement("/nonexistent/x.aux", rbtest::quietParams()), "no aux file found");
}

TEST(RBPlaceReadDeathTest, LefDefIsRefused) {
  ScratchDir dir;
  Design d = rbtest::smallDesign();
  // The named files are not created by this test: the LEFDEF keyword itself must lead to the
  // refusal, with exit status 1 and no abort.
  d.auxLine = "LEFDEF : a.lef b.def\n";
  const std::string aux = d.write(dir);
  EXPECT_EXIT(RBPlacement(aux.c_str(), rbtest::quietParams()), testing::ExitedWithCode(1),
              "This utility \\(from the RBPlace package\\) cannot read LEFDEF files\\.");
}

// ------------------------------------------------------------ real designs

TEST(RBPlaceBenchTest, IbmDesigns) {
  struct Case {
    const char* aux;
    // Cells are counted without terminals. In the mixed design 12260 of the 12506 cells are in no
    // row as placed, so loading must accept such a placement and still be consistent.
    unsigned cells, terminals, nets, rows, notInRows;
  } cases[] = {{"/placement/ibm03-std/ibm03.aux", 22853, 283, 27401, 121, 0},
               {"/placement/ibm01-mixed/ibm01.aux", 12506, 246, 14111, 144, 12260}};
  for (const Case& c : cases) {
    // The macro names the data directory and comes from the build.
    const std::string aux = std::string(ZOV_REAL_DATA) + c.aux;
    // Missing data fails the test here, whereas a missing generator or tool above skips it.
    ASSERT_TRUE(rbtest::fileExists(aux)) << aux;
    auto rbp = load(aux);
    const HGraphWDimensions& hg = rbp->getHGraph();
    EXPECT_EQ(hg.getNumNodes() - hg.getNumTerminals(), c.cells) << c.aux;
    EXPECT_EQ(hg.getNumTerminals(), c.terminals);
    EXPECT_EQ(hg.getNumEdges(), c.nets);
    EXPECT_EQ(rbp->getNumCoreRows(), c.rows);
    EXPECT_EQ(rbp->getNumCellsNotInRows(), c.notInRows);
    EXPECT_TRUE(rbp->isConsistent());
    // Cuts off the four characters of ".aux", as the other files share the same base name.
    const std::string base = aux.substr(0, aux.size() - 4);
    const double pins = fileHPWL(base + ".nodes", base + ".nets", base + ".pl", true);
    // The relative tolerance is ten times that used for the small and the generated design.
    EXPECT_NEAR(rbp->evalTraditionalHPWL(rbp->getPlacement(), hg, true), pins, 1e-5 * pins);
  }
}

}  // namespace
