/*
 * Writes designs with tall nodes cut into pieces named after the node, reads them back and merges
 * the pieces again. A test starts from text held in a Design, writes it to a ScratchDir, loads it
 * with loadQuiet, calls a save method and compares lines of the result. The HW variants cut in
 * both directions and name pieces node@row#column; the row variants cut only in height and name
 * them node@row. Merging needs no extra data: names give the grid and positions give location and
 * orientation. That is why round trips reload the written files instead of reusing the first
 * placement object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <filesystem>
#include <map>
#include <sstream>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "rbplOutTestUtil.h"
#include "rbplTestUtil.h"

using rbtest::Design;
using rbtest::ScratchDir;

namespace {

// Ten rows of height 10 over [0, 200]; cells c0..c3 (2 x 10), macro M
// (30 x 20) at (50, 20), a tall node T (4 x 30) at (100, 0), pad p0.
Design shredDesign(const char* macroOrient = "N") {
  Design d;
  d.nodes =
      "T nodes 1.0\nNumNodes : 7\nNumTerminals : 1\n c0 2 10\n c1 2 10\n c2 2 10\n c3 2 10\n"
      " M 30 20\n T 4 30\n p0 1 1 terminal\n";
  // M has pins in n0 and n2 only, so those two nets show whether its pins survive the cutting; n1
  // ties the tall T to plain cells instead.
  d.nets =
      "T nets 1.0\nNumNets : 3\nNumPins : 7\nNetDegree : 2 n0\n c0 O\n M I : 5 5\n"
      "NetDegree : 3 n1\n c1 O\n c2 I\n T I\nNetDegree : 2 n2\n M O : -5 0\n p0 I\n";
  // c3 has no line here. The orientation text ends M's line, directly before "\nT 100"; tests that
  // fix M search for these exact strings, so a changed layout has to be changed there too.
  d.pl = std::string("T pl 1.0\nc0 0 0 : N\nc1 10 0 : N\nc2 20 10 : N /FIXED\nM 50 20 : ") +
         macroOrient + "\nT 100 0 : N\np0 -5 -5 : N\n";
  std::ostringstream scl;
  scl << "T scl 1.0\nNumRows : 10\n";
  for (unsigned r = 0; r < 10; ++r) scl << rbtest::rowBlock(10.0 * r, 10, "N", {{0, 200}});
  d.scl = scl.str();
  d.lgt = "T lgt 1.0\nc1 STOR\nM STOR\n";
  return d;
}

// Checks the title line and drops the six header lines. ASSERT macros need a function returning
// void, so a short file is only recorded as a failure and the clamp to the size then gives an
// empty body.
std::vector<std::string> plBody(const std::string& path) {
  auto l = rbout::lines(rbtest::readText(path));
  EXPECT_GE(l.size(), 6u);
  EXPECT_EQ(l[0], "VESK pl 1.0");
  return std::vector<std::string>(l.begin() + std::min<std::size_t>(6, l.size()), l.end());
}

// Keeps file order, so comparing the result also checks the order of the lines. The prefix decides
// what matches: "M" takes the whole macro and its shreds, "M@" only shreds, "M " only the whole
// macro.
std::vector<std::string> linesStarting(const std::vector<std::string>& lines,
                                       const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

TEST(ShredAuxTest, QuadrantsNamesAndVotes) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(shredDesign().write(dir));
  struct Q {
    Point v;
    unsigned q;
  };
  // The axes give 0 for east, 1 for north, 2 for west and 3 for south. A diagonal with positive x
  // goes with its vertical part, (1, 1) to 1 and (1, -1) to 3; negative x and the zero vector give
  // 2.
  for (Q c : {Q{{0, 0}, 2}, Q{{1, 1}, 1}, Q{{1, -1}, 3}, Q{{-1, -1}, 2}, Q{{-1, 1}, 2},
              Q{{1, 0}, 0}, Q{{0, 1}, 1}, Q{{-1, 0}, 2}, Q{{0, -1}, 3}}) {
    // A separate copy is passed in so that the second check can tell whether getQuad changed its
    // argument.
    Point v = c.v;
    EXPECT_EQ(rbp->getQuad(v), c.q) << c.v;
    EXPECT_EQ(v, c.v);
  }
  const char* names[] = {"N", "FN", "S", "FS", "W", "FW", "E", "FE", "I"};
  for (unsigned o = 0; o < 9; ++o)
    EXPECT_STREQ(rbp->toChar(static_cast<clusterNodeOrient>(o)), names[o]);
  // A value beyond the nine known ones gets the same text as the invalid orientation instead of
  // reading past the names.
  EXPECT_STREQ(rbp->toChar(static_cast<clusterNodeOrient>(12)), "I");

  // Shred s at the origin, its right neighbour r and upper neighbour u in
  // the four directions.
  const Point dirs[4] = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}};  // E N W S
  // The row is the direction to the right neighbour, the column the direction to the upper one.
  // Right to the east with up to the north is N; with up to the south the node is flipped, FS.
  // Directions that are equal or opposite span no plane and give I, which leaves eight valid pairs
  // of sixteen.
  const clusterNodeOrient expected[4][4] = {{CN_I, CN_N, CN_I, CN_FS},
                                            {CN_FE, CN_I, CN_W, CN_I},
                                            {CN_I, CN_FN, CN_I, CN_S},
                                            {CN_E, CN_I, CN_FW, CN_I}};
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned u = 0; u < 4; ++u) {
      rbp->_placement[1] = Point(0, 0);
      rbp->_placement[2] = dirs[r];
      rbp->_placement[3] = dirs[u];
      EXPECT_EQ(rbp->getOrientSubNode(1, 2, 3), expected[r][u]) << r << " " << u;
    }
}

TEST(ShredGridTest, NamesPlacementAndCompanionFiles) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(shredDesign().write(dir));
  const unsigned c3 = rbp->getHGraph().findNodeIndex("c3");
  // Coordinates of DBL_MAX stand for an unplaced node; the check on c3 below expects no placement
  // line for it.
  rbp->_placement[c3] = Point(DBL_MAX, DBL_MAX);
  // The base lies in a subdirectory so that the .aux check can show bare names: it expects
  // s.nodes, not out/s.nodes.
  const std::string base = dir / "out/s";
  std::filesystem::create_directories(dir / "out");
  // The first number is the height unit and the second the width unit. M of 30 x 20 thus gives 20
  // / 10 = 2 rows of 30 / 10 = 3 columns.
  rbout::capture([&] { rbp->saveAsNodesNetsWtsShredHW(base.c_str(), 10, 10, 0); });

  // Netlist: the grid of M as consecutive nodes in row-major order.
  const auto nodeNames = [&] {
    std::vector<std::string> n;
    for (const std::string& l : rbout::lines(rbtest::readText(base + ".nodes"))) {
      const auto w = rbout::words(l);
      if (!w.empty() && w[0].rfind("M@", 0) == 0) n.push_back(w[0]);
    }
    return n;
  }();
  const std::vector<std::string> grid = {"M@0#0", "M@0#1", "M@0#2", "M@1#0", "M@1#1", "M@1#2"};
  EXPECT_EQ(nodeNames, grid);

  const auto body = plBody(base + ".pl");
  // A shred lies at M's corner plus its column and row times the units: M@1#2 is at (50 + 2 * 10,
  // 20 + 1 * 10) = (70, 30).
  const std::vector<std::string> shredLines = {
      "M@0#0          50          20 :   N ", "M@0#1          60          20 :   N ",
      "M@0#2          70          20 :   N ", "M@1#0          50          30 :   N ",
      "M@1#1          60          30 :   N ", "M@1#2          70          30 :   N "};
  EXPECT_EQ(linesStarting(body, "M"), shredLines);
  // T (30 tall) is shredded too: taller than the height unit.
  EXPECT_EQ(linesStarting(body, "T@").size(), 3u);
  EXPECT_EQ(linesStarting(body, "c0"),
            (std::vector<std::string>{"c0           0           0 :  N "}));
  // A fixed cell keeps its mark; an unplaced one has no line.
  EXPECT_EQ(linesStarting(body, "c2"),
            (std::vector<std::string>{"c2          20          10 :  N /FIXED"}));
  EXPECT_TRUE(linesStarting(body, "c3").empty());

  // Storage elements under names the written netlist has.
  const auto lgt = rbout::lines(rbtest::readText(base + ".lgt"));
  // The size is asserted, not just expected, because element 6 is read next.
  ASSERT_EQ(lgt.size(), 7u);
  EXPECT_EQ(lgt[0], "VESK lgt 1.0");
  EXPECT_EQ(lgt[6], "                  c1    STOR ");
  EXPECT_EQ(rbtest::readText(base + ".aux"),
            "RowBasedPlacement : s.nodes s.nets s.wts s.pl s.scl s.lgt \n");

  // The written design reads back with the fixed mark.
  auto back = rbtest::loadQuiet(base + ".aux");
  // c0..c3, six shreds of M, three of T, p0.
  EXPECT_EQ(back->getNumNodes(), 14u);
  EXPECT_TRUE(back->isFixed(back->getHGraph().findNodeIndex("c2")));
}

TEST(ShredGridTest, DefaultUnitsAndEarlierMacroMarks) {
  ScratchDir dir;
  Design d = shredDesign();
  // A wide node: the width unit becomes the widest width / 50 = 4.
  d.nodes.replace(d.nodes.find("NumNodes : 7"), 12, "NumNodes : 8");
  // The record may follow the terminal, but the node count in the header has to include it, hence
  // the change from 7 to 8 above.
  d.nodes += " W 200 10\n";
  d.pl += "W 0 90 : N\n";
  auto rbp = rbtest::loadQuiet(d.write(dir));
  const unsigned c0 = rbp->getHGraph().findNodeIndex("c0");
  rbp->getHGraph()._isMacro[c0] = true;
  // Zero asks for the default units: the row height of 10 for the height and 4 for the width.
  rbout::capture([&] { rbp->saveAsNodesNetsWtsShredHW((dir / "s").c_str(), 0, 0, 0); });
  const auto body = plBody(dir / "s.pl");
  // M: 20 / 10 = 2 rows of ceil(30 / 4) = 8 columns.
  const auto m = linesStarting(body, "M@");
  ASSERT_EQ(m.size(), 16u);
  EXPECT_EQ(rbout::words(m.back())[0], "M@1#7");
  // Columns are a full width unit apart, 50 + 4 = 54, and not an even share of the macro's width,
  // which would be 30 / 8 = 3.75.
  EXPECT_EQ(rbout::words(m[1])[1], "54");
  // c0 was a macro before the call: shredded although small.
  EXPECT_EQ(linesStarting(body, "c0@").size(), 1u);
  // W is the widest node but only 10 high, no more than the height unit, so width alone does not
  // get a node cut.
  EXPECT_EQ(linesStarting(body, "W@").size(), 0u);
}

// Runs all eight orientations through write, reload and merge. The merged orientation has to come
// from where the shreds lie relative to each other, since movable shreds take the orientation of
// their row on reading.
TEST(ShredGridTest, UnshreddingRestoresLocationAndOrientation) {
  for (const char* orient : {"N", "FN", "S", "FS", "W", "FW", "E", "FE"}) {
    ScratchDir dir;
    auto rbp = rbtest::loadQuiet(shredDesign(orient).write(dir));
    rbout::capture([&] { rbp->saveAsNodesNetsWtsShredHW((dir / "s").c_str(), 10, 10, 0); });
    auto shredded = rbtest::loadQuiet(dir / "s.aux");
    // The output is kept because the merge prints its votes, which are checked below.
    const auto c =
        rbout::capture([&] { shredded->savePlacementUnShredHW((dir / "u.pl").c_str()); });
    const auto body = plBody(dir / "u.pl");
    EXPECT_EQ(linesStarting(body, "M"),
              (std::vector<std::string>{"M          50          20 :  " + std::string(orient)}))
        << orient;
    EXPECT_EQ(linesStarting(body, "c0"),
              (std::vector<std::string>{"c0           0           0 :  N "}));
    // Report: the macro's name, the nine texts and the nine counters.
    const auto out = rbout::lines(c.out);
    ASSERT_GE(out.size(), 3u) << c.out;
    EXPECT_EQ(out[0], "M");
    EXPECT_EQ(out[1], "    N   FN    S   FS    W   FW    E   FE    I");
    // Two rows of three: two votes, both for the macro's orientation.
    const auto votes = rbout::words(out[2]);
    ASSERT_EQ(votes.size(), 9u);
    const char* names[] = {"N", "FN", "S", "FS", "W", "FW", "E", "FE"};
    for (unsigned v = 0; v < 8; ++v)
      EXPECT_EQ(votes[v], std::string(names[v]) == orient ? "2" : "0") << orient;
  }
}

// Absolute pin positions of every net, by net name, sorted.
std::map<std::string, std::vector<Point>> pinPositions(const RBPlacement& rb) {
  const HGraphWDimensions& hg = rb.getHGraph();
  std::map<std::string, std::vector<Point>> pins;
  for (unsigned e = 0; e < hg.getNumEdges(); ++e) {
    // The lookup creates the entry, so a net without pins still appears with an empty list.
    std::vector<Point>& v = pins[hg.getNetNameByIndex(e)];
    const HGFEdge& edge = hg.getEdgeByIdx(e);
    for (unsigned k = 0; k < edge.getDegree(); ++k) {
      const unsigned node = edge.nodes()[k]->getIndex();
      // The stored offset depends on the orientation, so it is asked for with the node's current
      // one and then added to the node's location.
      const Orient o = rb.getOrient(node);
      v.push_back(rb.getLocation(node) + hg.nodesOnEdgePinOffset(k, e, o));
    }
    // Vectors compare element by element, and writing a shredded netlist need not keep the pin
    // order, so both sides are brought into one order by x, then y.
    std::sort(v.begin(), v.end(), [](const Point& a, const Point& b) {
      return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
  }
  return pins;
}

// The shreds' pins sit where the macro's own pins are, in every orientation.
// (The macro is fixed: movable shreds read back in rows would take the rows'
// orientation.)
TEST(ShredGridTest, ShreddedPinsStayWhereTheMacroHasThem) {
  for (const char* orient : {"N", "FN", "S", "FS", "W", "FW", "E", "FE"}) {
    ScratchDir dir;
    Design d = shredDesign(orient);
    // Replacing the newline in front of T puts the mark at the end of M's line, whatever the
    // length of the orientation name.
    d.pl.replace(d.pl.find("\nT 100"), 1, std::string(" /FIXED\n"));
    auto rbp = rbtest::loadQuiet(d.write(dir));
    // Stops at once if the text edit did not take effect, as the comparison below is only
    // meaningful for a fixed macro.
    ASSERT_TRUE(rbp->isFixed(rbp->getHGraph().findNodeIndex("M")));
    const auto before = pinPositions(*rbp);
    rbout::capture([&] { rbp->saveAsNodesNetsWtsShredHW((dir / "s").c_str(), 10, 10, 0); });
    auto shredded = rbtest::loadQuiet(dir / "s.aux");
    const auto after = pinPositions(*shredded);
    for (const char* net : {"n0", "n2"}) {
      // Checked first because at() throws for a missing name.
      ASSERT_EQ(after.count(net), 1u) << net;
      EXPECT_EQ(after.at(net), before.at(net)) << orient << " " << net;
    }
  }
}

TEST(ShredGridTest, FixedMacroStaysFixedThroughTheRoundTrip) {
  ScratchDir dir;
  Design d = shredDesign();
  d.pl.replace(d.pl.find("M 50 20 : N"), 11, "M 50 20 : N /FIXED");
  auto rbp = rbtest::loadQuiet(d.write(dir));
  rbout::capture([&] { rbp->saveAsNodesNetsWtsShredHW((dir / "s").c_str(), 10, 10, 0); });
  auto shredded = rbtest::loadQuiet(dir / "s.aux");
  // The last shred of the grid is looked up, so the mark has to reach beyond the first one.
  EXPECT_TRUE(shredded->isFixed(shredded->getHGraph().findNodeIndex("M@1#2")));
  rbout::capture([&] { shredded->savePlacementUnShredHW((dir / "u.pl").c_str()); });
  EXPECT_EQ(linesStarting(plBody(dir / "u.pl"), "M"),
            (std::vector<std::string>{"M          50          20 :  N/FIXED"}));
}

TEST(ShredGridTest, GridsWithoutVotesAreN) {
  // One row of shreds (no row above) and rows of one shred: no votes.
  Design d;
  d.nodes =
      "T nodes 1.0\nNumNodes : 6\nNumTerminals : 0\n A@0#0 10 10\n A@0#1 10 10\n A@0#2 10 10\n"
      " B@0#0 10 10\n B@1#0 10 10\n B@2#0 10 10\n";
  d.nets = "T nets 1.0\nNumNets : 1\nNumPins : 2\nNetDegree : 2\n A@0#0 B\n B@0#0 B\n";
  // Both grids run against their numbering: A's columns go left from x 40 to 20 and B's rows go
  // down from y 50 to 30. A guess from one direction alone would mirror them, yet the result has
  // to be N.
  d.pl =
      "T pl 1.0\nA@0#0 40 0 : N\nA@0#1 30 0 : N\nA@0#2 20 0 : N\nB@0#0 100 50 : N\n"
      "B@1#0 100 40 : N\nB@2#0 100 30 : N\n";
  d.scl = shredDesign().scl;
  ScratchDir other;
  auto g = rbtest::loadQuiet(d.write(other));
  rbout::capture([&] { g->savePlacementUnShredHW((other / "u.pl").c_str()); });
  // The merged corner is the mean of the shred centres less half the size. For A, (45 + 35 + 25) /
  // 3 = 35 and 35 - 30 / 2 = 20; for B, (55 + 45 + 35) / 3 = 45 and 45 - 30 / 2 = 30.
  const auto body = plBody(other / "u.pl");
  // A: centre (35, 5), width 30, height 10; B: centre (105, 45), width 10,
  // height 30.
  EXPECT_EQ(body, (std::vector<std::string>{"A          20           0 :  N",
                                            "B         100          30 :  N"}));
}

// Cuts into slices one row high and of full width, then merges them into a complete design that
// can be loaded again, unlike the HW merge, which is given a single placement file to write.
TEST(ShredRowTest, StackShreddingAndUnshredding) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(shredDesign().write(dir));
  rbout::capture([&] { rbp->saveAsNodesNetsWtsShred((dir / "r").c_str()); });
  const auto body = plBody(dir / "r.pl");
  EXPECT_EQ(linesStarting(body, "T@"),
            (std::vector<std::string>{"T@0         100           0 :   N ",
                                      "T@1         100          10 :   N ",
                                      "T@2         100          20 :   N "}));
  // M is 20 high, so it gives two slices; the grid version makes six because it cuts the width as
  // well.
  EXPECT_EQ(linesStarting(body, "M@").size(), 2u);
  EXPECT_EQ(rbtest::readText(dir / "r.aux"),
            "RowBasedPlacement : r.nodes r.nets r.wts r.pl r.scl r.lgt \n");

  auto shredded = rbtest::loadQuiet(dir / "r.aux");
  rbout::capture([&] { shredded->saveAsNodesNetsWtsUnShred((dir / "u").c_str()); });
  const auto back = plBody(dir / "u.pl");
  EXPECT_EQ(linesStarting(back, "T"),
            (std::vector<std::string>{"T         100           0 :   N "}));
  EXPECT_EQ(linesStarting(back, "M "),
            (std::vector<std::string>{"M          50          20 :   N "}));
  // Loading the merged files checks the netlist too: seven nodes as at the start, and T back at 3
  // * 10 = 30 high.
  auto merged = rbtest::loadQuiet(dir / "u.aux");
  EXPECT_EQ(merged->getNumNodes(), 7u);
  const unsigned T = merged->getHGraph().findNodeIndex("T");
  EXPECT_EQ(merged->getLocation(T), Point(100, 0));
  EXPECT_EQ(merged->getHGraph().getNodeHeight(T), 30);
}

TEST(ShredRowTest, NoRowsIsFatal) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(shredDesign().write(dir));
  rbp->_coreRows.clear();
  // The statement runs in a child process, so rbp is still usable for the second check.
  EXPECT_DEATH(rbp->saveAsNodesNetsWtsShred((dir / "r").c_str()),
               "Shredding into rows needs core rows of positive height");
  // A height unit of 0 is to be taken from the rows, and there are none left to take it from.
  EXPECT_DEATH(rbp->saveAsNodesNetsWtsShredHW((dir / "r").c_str(), 0, 10, 0),
               "Shredding needs a positive height unit");
}

TEST(ShredRowTest, UnwritablePlacementIsFatal) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(shredDesign().write(dir));
  EXPECT_DEATH(rbp->savePlacementUnShredHW("/nonexistent-dir/u.pl"),
               "Could not open placement file '/nonexistent-dir/u\\.pl'");
  // Opening /dev/full succeeds and writing to it fails for lack of space, so this reaches the
  // check after the output instead of the one after opening.
  EXPECT_DEATH(rbp->savePlacementUnShredHW("/dev/full"),
               "Error writing placement file '/dev/full'");
}

}  // namespace
