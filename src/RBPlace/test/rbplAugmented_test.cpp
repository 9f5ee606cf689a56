/*
 * Checks the writers that save a placement as a new design with extra nodes: dummies that take up
 * whitespace, and terminals that tether cells to their places. Each test writes a small design as
 * text, loads it, runs one writer with its output captured and then reads the files it left. Some
 * also load the result again to compare node counts. Dummy cells are listed in .nodes but not in
 * .pl, so the two files differ in length, while tether terminals do get a position.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <sstream>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "rbplOutTestUtil.h"
#include "rbplTestUtil.h"

using rbtest::Design;
using rbtest::ScratchDir;

namespace {

// One row of 100 sites (width 1, height 10): site area 1000. 75 cells of
// 1 x 10 (area 750), a tall node T (1 x 20) and two pads.
Design dummyDesign() {
  Design d;
  std::ostringstream nodes, nets, pl;
  nodes << "T nodes 1.0\nNumNodes : 78\nNumTerminals : 2\n";
  for (unsigned i = 0; i < 75; ++i) nodes << " c" << i << " 1 10\n";
  nodes << " T 1 20\n p0 1 1 terminal\n p1 1 1 terminal\n";
  nets << "T nets 1.0\nNumNets : 2\nNumPins : 5\nNetDegree : 3 n0\n c0 O\n c1 I\n p0 I\n"
       << "NetDegree : 2 n1\n T O\n p1 I\n";
  pl << "T pl 1.0\n";
  for (unsigned i = 0; i < 75; ++i) pl << "c" << i << " " << i << " 0 : N\n";
  pl << "T 90 0 : N\np0 -5 0 : N\np1 105 0 : N\n";
  d.nodes = nodes.str();
  d.nets = nets.str();
  d.pl = pl.str();
  d.scl = "T scl 1.0\nNumRows : 1\n" + rbtest::rowBlock(0, 10, "N", {{0, 100}});
  // With this text the writers add an .lgt file to the .aux list. tetherDesign has none, and its
  // .aux line ends with .scl.
  d.lgt = "T lgt 1.0\nc3 STOR\n";
  return d;
}

std::vector<std::string> plBody(const std::string& path) {
  const auto l = rbout::lines(rbtest::readText(path));
  EXPECT_GE(l.size(), 6u);
  EXPECT_EQ(l[0], "VESK pl 1.0");
  // Drops the six header lines. The min keeps the start inside the list if the file is shorter
  // than that.
  return std::vector<std::string>(l.begin() + std::min<std::size_t>(6, l.size()), l.end());
}

// Counts lines whose first word starts with the prefix, not each occurrence of it, so names
// further along a line do not count.
unsigned countWords(const std::string& text, const std::string& prefix) {
  unsigned n = 0;
  for (const std::string& l : rbout::lines(text)) {
    const auto w = rbout::words(l);
    if (!w.empty() && w[0].rfind(prefix, 0) == 0) ++n;
  }
  return n;
}

// Of the 230 free area units, 10 % of the sites, 100, has to stay free. The other 130 hold 130 /
// 40 = 3.25, so three whole dummies.
TEST(DummyWriterTest, WhitespaceAndPlacementFile) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(dummyDesign().write(dir));
  const unsigned T = rbp->getHGraph().findNodeIndex("T");
  ASSERT_TRUE(rbp->getHGraph().isNodeMacro(T));
  const unsigned c5 = rbp->getHGraph().findNodeIndex("c5");
  // T is taller than the row and was marked on loading. The mark is cleared by hand to show that
  // the writer does not set it again.
  rbp->getHGraph()._isMacro[T] = false;  // macro marks stay as they are
  const auto out =
      rbout::capture([&] { rbp->saveAsNodesNetsWtsWDummy((dir / "o").c_str(), 10, false); });
  // Sites 1000, cells 770: 23 % free.
  EXPECT_NE(out.out.find("Old White Space is 23 %\n"), std::string::npos) << out.out;
  EXPECT_FALSE(rbp->getHGraph().isNodeMacro(T));
  EXPECT_FALSE(rbp->getHGraph().isNodeMacro(c5));
  // Dummies of 4 x 10 for 230 - 100 = 130 of area: 3 of them, none in the
  // .pl.
  EXPECT_EQ(countWords(rbtest::readText(dir / "o.nodes"), "dummy"), 3u);
  const auto body = plBody(dir / "o.pl");
  EXPECT_EQ(body.size(), 78u);
  EXPECT_EQ(countWords(rbtest::readText(dir / "o.pl"), "dummy"), 0u);
  // The two pads come first in the file, so c0 is the third entry.
  EXPECT_EQ(body[2], "c0           0           0 :  N ");
  EXPECT_EQ(rbtest::readText(dir / "o.aux"),
            "RowBasedPlacement : o.nodes o.nets o.wts o.pl o.scl o.lgt \n");
  EXPECT_NE(rbtest::readText(dir / "o.lgt").find("                  c3    STOR \n"),
            std::string::npos);
  // The written design reads back.
  auto back = rbtest::loadQuiet(dir / "o.aux");
  // The 78 nodes of the design and the three dummies; a dummy without a line in .pl still has to
  // load.
  EXPECT_EQ(back->getNumNodes(), 81u);
}

// The design has 23 % free, less than the 30 % asked for. The area to fill would be 230 - 300 =
// -70, which has to give no dummies at all.
TEST(DummyWriterTest, NoDummiesBelowTheAskedWhitespace) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(dummyDesign().write(dir));
  rbout::capture([&] { rbp->saveAsNodesNetsWtsWDummy((dir / "o").c_str(), 30, true); });
  EXPECT_EQ(countWords(rbtest::readText(dir / "o.nodes"), "dummy"), 0u);
  // Macros as terminals: T is counted with the pads.
  auto back = rbtest::loadQuiet(dir / "o.aux");
  // The two pads and T, which the last argument of the writer turned into a terminal. Once read
  // back it is fixed.
  EXPECT_EQ(back->getHGraph().getNumTerminals(), 3u);
  EXPECT_TRUE(back->isFixed(back->getHGraph().findNodeIndex("T")));
}

// Without sites the whitespace share would be a division by zero. The writer has to report this
// and stop before it creates the .nodes file.
TEST(DummyWriterTest, NoSitesIsReported) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(dummyDesign().write(dir));
  rbp->_coreRows.clear();
  // The rows were cleared directly, so the placement has to be told that they changed.
  rbp->invalidateSiteIndex();
  const auto out =
      rbout::capture([&] { rbp->saveAsNodesNetsWtsWDummy((dir / "o").c_str(), 10, false); });
  EXPECT_NE(out.err.find("the rows hold no sites"), std::string::npos) << out.err;
  EXPECT_FALSE(rbtest::fileExists(dir / "o.nodes"));
}

// Core 1000 x 500: five rows of 100; ten cells of 10 x 100.
Design tetherDesign() {
  // The nets form a chain from c0 to c9 and on to the pad p0. The cells cover 10000 of the 500000
  // units of site area, which the reshaping test relies on.
  Design d;
  std::ostringstream nodes, nets, pl, scl;
  nodes << "T nodes 1.0\nNumNodes : 11\nNumTerminals : 1\n";
  for (unsigned i = 0; i < 10; ++i) nodes << " c" << i << " 10 100\n";
  nodes << " p0 1 1 terminal\n";
  nets << "T nets 1.0\nNumNets : 10\nNumPins : 20\n";
  for (unsigned i = 0; i < 10; ++i)
    nets << "NetDegree : 2\n c" << i << " B\n " << (i + 1 < 10 ? "c" + std::to_string(i + 1) : "p0")
         << " B\n";
  pl << "T pl 1.0\nc0 200 300 : N\n";
  for (unsigned i = 1; i < 10; ++i)
    pl << "c" << i << " " << 100 * i << " " << 100 * (i % 5) << "\n";
  pl << "p0 -5 0 : N\n";
  scl << "T scl 1.0\nNumRows : 5\n";
  for (unsigned r = 0; r < 5; ++r) scl << rbtest::rowBlock(100.0 * r, 100, "N", {{0, 1000}});
  d.nodes = nodes.str();
  d.nets = nets.str();
  d.pl = pl.str();
  d.scl = scl.str();
  return d;
}

// Tether terminal -> the cell it is tied to, from the written nets.
std::map<std::string, std::string> tethers(const std::string& nets) {
  // A tether is a net of two pins whose second node is a dummyTerm. The first pin names the cell,
  // and ordinary nets fall out by the name of their second node.
  std::map<std::string, std::string> t;
  const auto l = rbout::lines(nets);
  // The test adds to i instead of subtracting from the size, which would wrap around for a file of
  // fewer than two lines.
  for (std::size_t i = 0; i + 2 < l.size(); ++i) {
    if (l[i].rfind("NetDegree : 2", 0) != 0) continue;
    const auto a = rbout::words(l[i + 1]), b = rbout::words(l[i + 2]);
    if (!a.empty() && !b.empty() && b[0].rfind("dummyTerm", 0) == 0) t[b[0]] = a[0];
  }
  return t;
}

// Expects four terminals around each of the ten cells, numbered in a row from the lower left
// corner counterclockwise. They lie half of tw and th away from the cell's location. That location
// is read from rbp, so it has to be called after the writer, which may move the cells.
void checkTetherLines(const RBPlacement& rbp, const std::string& base, double tw, double th) {
  const auto body = plBody(base + ".pl");
  const auto tied = tethers(rbtest::readText(base + ".nets"));
  ASSERT_EQ(tied.size(), 40u);
  std::map<std::string, std::pair<double, double>> at;
  for (const std::string& l : body) {
    const auto w = rbout::words(l);
    if (w.size() == 3 && w[0].rfind("dummyTerm", 0) == 0)
      at[w[0]] = {std::stod(w[1]), std::stod(w[2])};
  }
  // Has to hold before the loop, because at[term] would quietly add a point (0, 0) for a missing
  // terminal.
  ASSERT_EQ(at.size(), 40u);
  const double dx[4] = {-0.5, 0.5, 0.5, -0.5}, dy[4] = {-0.5, -0.5, 0.5, 0.5};
  for (unsigned k = 0; k < 10; ++k)
    for (unsigned m = 0; m < 4; ++m) {
      const std::string term = "dummyTerm" + std::to_string(4 * k + m);
      // The cell is looked up through the net, so the order in which the writer visits the cells
      // does not matter.
      const std::string cell = tied.at(term);
      EXPECT_EQ(tied.at("dummyTerm" + std::to_string(4 * k)), cell);
      const Point p = rbp.getLocation(rbp.getHGraph().findNodeIndex(cell));
      EXPECT_NEAR(at[term].first, p.x + dx[m] * tw, 1e-9) << term;
      EXPECT_NEAR(at[term].second, p.y + dy[m] * th, 1e-9) << term;
    }
}

// The factor 0.1 of the 1000 x 500 core gives boxes of 100 x 50. With 100 as the share, all ten
// cells get tethers.
TEST(TetherWriterTest, TerminalsAtTheBoxCorners) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(tetherDesign().write(dir));
  rbout::capture(
      [&] { rbp->saveAsNodesNetsWtsWTether((dir / "t").c_str(), 100, 0.1, false, false, -1, -1); });
  checkTetherLines(*rbp, dir / "t", 100, 50);
  // c0 at (200, 300): terminals at (150, 275), (250, 275), (250, 325), (150, 325).
  const std::string pl = rbtest::readText(dir / "t.pl");
  const auto tied = tethers(rbtest::readText(dir / "t.nets"));
  for (const auto& [term, cell] : tied)
    if (cell == "c0" && term == "dummyTerm0") {
      EXPECT_NE(pl.find("dummyTerm0 150 275\ndummyTerm1 250 275\ndummyTerm2 250 325\n"
                        "dummyTerm3 150 325\n"),
                std::string::npos)
          << pl;
    }
  EXPECT_EQ(rbtest::readText(dir / "t.aux"),
            "RowBasedPlacement : t.nodes t.nets t.wts t.pl t.scl \n");
}

TEST(TetherWriterTest, BoxFromTheCoreBeforeReshaping) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(tetherDesign().write(dir));
  // Sites 500000, cells 10000: 92 % whitespace halves both sides.
  rbout::capture(
      [&] { rbp->saveAsNodesNetsWtsWTether((dir / "t").c_str(), 100, 0.1, false, false, -1, 92); });
  EXPECT_NEAR(rbp->getLocation(rbp->getHGraph().findNodeIndex("c0")).x, 100, 1e-9);
  checkTetherLines(*rbp, dir / "t", 100, 50);
}

TEST(CongInfoWriterTest, AddedAreaIsAShareOfTheWhitespace) {
  ScratchDir dir;
  auto rbp = rbtest::loadQuiet(dummyDesign().write(dir));
  const unsigned n = rbp->getNumNodes();
  // Both lists need an entry for each node, pads included, as they go by node index.
  std::vector<double> horiz(n), vert(n, 1.0);
  for (unsigned i = 0; i < n; ++i) horiz[i] = i;
  // Whitespace 230; half of it is 115, enough for six cells of 2 x 10.
  rbout::capture([&] { rbp->saveAsNodesNetsWtsWCongInfo((dir / "o").c_str(), 50, horiz, vert); });
  // Dummies are added until the 115 are used up: five take 100, so a sixth is added and the sum
  // reaches 120.
  EXPECT_EQ(countWords(rbtest::readText(dir / "o.nodes"), "dummy_"), 6u);
  const auto body = plBody(dir / "o.pl");
  EXPECT_EQ(body.size(), 78u);
  EXPECT_EQ(countWords(rbtest::readText(dir / "o.pl"), "dummy_"), 0u);
  EXPECT_EQ(rbtest::readText(dir / "o.aux"),
            "RowBasedPlacement : o.nodes o.nets o.wts o.pl o.scl o.lgt \n");
  EXPECT_EQ(rbtest::loadQuiet(dir / "o.aux")->getNumNodes(), 84u);

  // A share of 0 has to give no dummies, even though the node values are unchanged.
  rbout::capture([&] { rbp->saveAsNodesNetsWtsWCongInfo((dir / "z").c_str(), 0, horiz, vert); });
  EXPECT_EQ(countWords(rbtest::readText(dir / "z.nodes"), "dummy_"), 0u);
}

}  // namespace
