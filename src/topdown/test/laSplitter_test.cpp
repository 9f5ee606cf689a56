// The look-ahead splitter: direction rule, branch choice, wirelength,
// numbering and the neighbours of the chosen children.
#include "topdown/laSplitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "binTestUtil.h"
#include "splitTestUtil.h"
#include "tdTestUtil.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/splitLargeH.h"
#include "topdown/splitLargeV.h"

namespace {

using bintest::World;
using splittest::generated;
using splittest::Owned;
using splittest::quietly;
using splittest::take;

using List = std::vector<BrovaBin*>;

bool listed(const List& l, const BrovaBin* b) {
  return std::find(l.begin(), l.end(), b) != l.end();
}

// Every listed neighbour is live, lists the bin back and shares an edge with it.
void checkNeighbours(const std::vector<const BrovaBin*>& live) {
  // The live bins go into a set first, so that a pointer left over from a bin that was replaced is
  // caught by address before anything reads through it. That is why membership is an ASSERT and
  // the rest are EXPECTs.
  const std::set<const BrovaBin*> alive(live.begin(), live.end());
  // Both comparisons are strict, so ranges that only touch do not count: 0 to 10 against 10 to 20
  // gives 10 < 10, which is false. Bins that meet in a corner must therefore not be listed as
  // neighbours.
  auto overlap = [](double a0, double a1, double b0, double b1) { return a0 < b1 && b0 < a1; };
  for (const BrovaBin* b : live) {
    for (const BrovaBin* n : b->_above) {
      ASSERT_TRUE(alive.count(n)) << b->_name;
      EXPECT_TRUE(listed(n->_below, b)) << b->_name << " " << n->_name;
      EXPECT_DOUBLE_EQ(n->_bbox.yMin, b->_bbox.yMax) << b->_name << " " << n->_name;
      EXPECT_TRUE(overlap(b->_bbox.xMin, b->_bbox.xMax, n->_bbox.xMin, n->_bbox.xMax));
    }
    // Below and left check only the way back. If n lists b above itself, the shared edge is tested
    // when the outer loop comes to n, which is live and so gets its own turn.
    for (const BrovaBin* n : b->_below) {
      ASSERT_TRUE(alive.count(n)) << b->_name;
      EXPECT_TRUE(listed(n->_above, b)) << b->_name << " " << n->_name;
    }
    for (const BrovaBin* n : b->_left) {
      ASSERT_TRUE(alive.count(n)) << b->_name;
      EXPECT_TRUE(listed(n->_right, b)) << b->_name << " " << n->_name;
    }
    for (const BrovaBin* n : b->_right) {
      ASSERT_TRUE(alive.count(n)) << b->_name;
      EXPECT_TRUE(listed(n->_left, b)) << b->_name << " " << n->_name;
      EXPECT_DOUBLE_EQ(n->_bbox.xMin, b->_bbox.xMax) << b->_name << " " << n->_name;
      EXPECT_TRUE(overlap(b->_bbox.yMin, b->_bbox.yMax, n->_bbox.yMin, n->_bbox.yMax));
    }
  }
}

// The root cut into four linked quadrants: upper left, lower left, upper
// right, lower right.
Owned quadrants(World& w) {
  const BrovaSplitterParams& p = w.placer->getParams().splitterParams;
  Owned halves, quads;
  quietly([&] {
    SplitLargeBinVertically v(w.root(), *w.placer, p, nullptr, false, 0.0);
    halves = take(v);
    // The halves are cut in turn, so quadrants 0 and 1 come from the first half and 2 and 3 from
    // the second. The tests index the result by this order; quadrant 1, for one, lies below
    // quadrant 0.
    for (auto& h : halves) {
      w.ownAll(*h);
      SplitLargeBinHorizontally s(*h, *w.placer, p, nullptr, false, 0.0);
      for (auto& q : take(s)) quads.push_back(std::move(q));
    }
  });
  EXPECT_EQ(halves.size(), 2u);
  EXPECT_EQ(quads.size(), 4u);
  for (auto& q : quads) w.ownAll(*q);
  return quads;
}

TEST(LookAhead, DirectionRule) {
  World w(generated(120, 1));
  const std::vector<unsigned>& all = w.root()._cellIds;
  // The 44 and 45 cell entries stand on both sides of the cell limit for a bin of three rows: in
  // the same 100 by 30 box, 44 cells give a horizontal cut and 45 a vertical one. With 45 cells
  // the shape of the box decides, and a square goes with the vertical cut.
  const struct {
    unsigned cells;
    BBox box;
    bool horizontal;
  } cases[] = {
      {5, BBox(0, 0, 10, 10), false},    // one row, however few cells
      {44, BBox(0, 0, 100, 30), true},   // 3 rows, 44 < 45 cells
      {45, BBox(0, 0, 30, 30), false},   // square
      {45, BBox(0, 0, 20, 30), true},    // taller than wide
      {45, BBox(0, 0, 100, 30), false},  // wider than tall
  };
  for (const auto& c : cases) {
    std::unique_ptr<BrovaBin> bin;
    quietly([&] { bin = w.bin(std::vector<unsigned>(all.begin(), all.begin() + c.cells), c.box); });
    EXPECT_EQ(splitHorizontally(*bin), c.horizontal) << c.cells << " " << c.box;
  }
}

TEST(LookAhead, ChildrenTakeTheNumbersNeighboursAndCellsOfTheBin) {
  World w(generated(800, 21));
  Owned quads = quadrants(w);
  ASSERT_EQ(quads.size(), 4u);
  BrovaBin& bin = *quads[0];
  // The counter is static and shared by all bins, so it has to be read after the quadrants exist
  // and just before the splitter runs. Two branches with one level of look-ahead build trial bins
  // too, yet only two numbers may be used up in the end.
  const unsigned first = BrovaBin::_nextBinNum;
  Owned kids;
  quietly([&] {
    LookAheadSplitter la(bin, *w.placer, 2, 1, Verbosity("0_0_0"));
    kids = take(la);
  });
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_EQ(kids[0]->_binNum, first);
  EXPECT_EQ(kids[1]->_binNum, first + 1);
  EXPECT_EQ(BrovaBin::_nextBinNum, first + 2);
  EXPECT_EQ(kids[0]->_sibling, kids[1].get());
  EXPECT_EQ(kids[1]->_sibling, kids[0].get());
  EXPECT_TRUE(bin._above.empty() && bin._below.empty() && bin._left.empty() && bin._right.empty());

  std::vector<const BrovaBin*> live{kids[0].get(), kids[1].get()};
  for (unsigned i = 1; i < 4; ++i) live.push_back(quads[i].get());
  for (const BrovaBin* b : live)
    for (const List* l : {&b->_above, &b->_below, &b->_left, &b->_right})
      EXPECT_FALSE(listed(*l, &bin)) << b->_name;
  checkNeighbours(live);
  // The lower-left quadrant still has the bin's place above it filled.
  double covered = 0;
  for (const BrovaBin* n : quads[1]->_above) covered += n->_bbox.getWidth();
  EXPECT_GT(covered, 0.0);

  // Every cell is in one child and the placer's map names it.
  std::multiset<unsigned> got;
  for (const auto& k : kids) {
    got.insert(k->_cellIds.begin(), k->_cellIds.end());
    for (unsigned c : k->_cellIds) EXPECT_EQ(w.placer->getCell2Bin()[c], k.get());
  }
  EXPECT_EQ(got, std::multiset<unsigned>(bin._cellIds.begin(), bin._cellIds.end()));
  EXPECT_TRUE(LookAheadSplitter::_netIsInBin.getIndicesOfSetBits().empty());
}

TEST(LookAhead, LowestWirelengthBranchWinsAndWirelengthIsTheNetsHalfPerimeter) {
  World w(generated(400, 23));
  BrovaBin& root = w.root();
  std::unique_ptr<LookAheadSplitter> la;
  const std::string out = quietly(
      [&] { la = std::make_unique<LookAheadSplitter>(root, *w.placer, 3, 1, Verbosity("3_0_3")); });
  EXPECT_NE(out.find(" Using LookAhead Splitter:  BF == 3  LA == 1\n"), std::string::npos);
  EXPECT_NE(out.find("  Branch  2\n"), std::string::npos);
  std::vector<double> wl;
  std::istringstream lines(out);
  int best = -1;
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 is a prefix test, and both prefixes are 18 characters long, so
    // substr(18) starts at the number.
    if (line.rfind("  Measured HPWL:  ", 0) == 0) wl.push_back(std::stod(line.substr(18)));
    if (line.rfind("Best solution was ", 0) == 0) best = std::stoi(line.substr(18));
  }
  ASSERT_EQ(wl.size(), 3u);
  const std::vector<double>& measured = la->_branchWL;
  EXPECT_EQ(best, std::min_element(measured.begin(), measured.end()) - measured.begin());
  for (unsigned b = 0; b < 3; ++b) EXPECT_NEAR(wl[b], measured[b], 1e-5 * measured[b]);

  // The measure against a direct sum over the nets of the bin's cells.
  const HGraphWDimensions& hg = w.hg();
  const PlacementWOrient& pl = w.placer->getPlacement();
  std::set<unsigned> nets;
  for (unsigned c : root._cellIds)
    for (const HGFEdge* e : hg.getNodeByIdx(c).edges()) nets.insert(e->getIndex());
  double expect = 0;
  for (unsigned e : nets) {
    // The box starts inside out, so the first node sets all four limits. Nodes outside the bin
    // count too, and a net with a single node adds 0.
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const HGFNode* n : hg.getEdgeByIdx(e).nodes()) {
      const Point& p = pl[n->getIndex()];
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y),
      y1 = std::max(y1, p.y);
    }
    expect += (x1 - x0) + (y1 - y0);
  }
  // The bit board has to name the bin's nets before evalBinsWL measures them. It is static and
  // would outlive this splitter, so it is cleared by hand right after.
  la->setNetsBitBoard();
  EXPECT_NEAR(la->evalBinsWL(pl), expect, 1e-9 * expect);
  LookAheadSplitter::_netIsInBin.clear();
  Owned kids = take(*la);
  la.reset();
}

TEST(LookAhead, NeighboursAreSharedAtTheCommonEdgeAndALoneChildTakesThemAll) {
  World w(generated(400, 22));
  const std::vector<unsigned> cells(w.root()._cellIds.begin(), w.root()._cellIds.begin() + 150);
  std::unique_ptr<BrovaBin> bin, upLeft, upRight, left, right, up;
  std::unique_ptr<LookAheadSplitter> la;
  quietly([&] {
    // 6 rows, 150 cells, wider than tall: a vertical cut.
    bin = w.bin(cells, BBox(10, 0, 110, 60), "B");
    w.ownAll(*bin);
    la = std::make_unique<LookAheadSplitter>(*bin, *w.placer, 1, 0, Verbosity("0_0_0"));
  });
  ASSERT_EQ(la->getNewBins().size(), 2u);
  BrovaBin& k0 = *la->_newBins[0];
  BrovaBin& k1 = *la->_newBins[1];
  // Where the splitter cuts is its own choice, so the upper neighbours are built afterwards to
  // meet exactly at x; each then overlaps one child and only touches the other.
  const double x = k0._bbox.xMax;
  ASSERT_EQ(k1._bbox.xMin, x);
  quietly([&] {
    upLeft = w.bin({}, BBox(10, 60, x, 90), "UL");
    upRight = w.bin({}, BBox(x, 60, 110, 90), "UR");
    left = w.bin({}, BBox(0, 0, 10, 60), "L");
    right = w.bin({}, BBox(110, 0, 120, 60), "R");
    up = w.bin({}, BBox(10, 60, 110, 90), "U");
  });
  la->_savedAbove = {upLeft.get(), upRight.get()};
  la->_savedLeft = {left.get()};
  la->_savedRight = {right.get()};
  la->attachNeighbors();
  EXPECT_EQ(k0._above, List{upLeft.get()});
  EXPECT_EQ(k1._above, List{upRight.get()});
  EXPECT_EQ(upLeft->_below, List{&k0});
  EXPECT_EQ(upRight->_below, List{&k1});
  EXPECT_EQ(k0._left, List{left.get()});
  EXPECT_EQ(k1._right, List{right.get()});
  EXPECT_EQ(k0._right, List{&k1});
  EXPECT_EQ(k1._left, List{&k0});
  EXPECT_TRUE(k0._below.empty() && k1._below.empty());

  // One child only: it takes every saved neighbour.
  std::unique_ptr<BrovaBin> other(la->_newBins[1]);
  // The second child now belongs to other, so its pointer must leave the list before take hands
  // out the rest; otherwise it would have two owners.
  la->_newBins.pop_back();
  // left still lists k0 from the first call; without this the second call would be checked against
  // a list that was not empty to begin with.
  left->_right.clear();
  la->_savedAbove = {up.get()};
  la->attachNeighbors();
  // k0 held other neighbours after the first call, so these one-entry lists also show that a
  // child's own lists are replaced and not extended.
  EXPECT_EQ(k0._above, List{up.get()});
  EXPECT_EQ(k0._left, List{left.get()});
  EXPECT_EQ(k0._right, List{right.get()});
  EXPECT_EQ(up->_below, List{&k0});
  EXPECT_EQ(left->_right, List{&k0});
  Owned kids = take(*la);
}

TEST(LookAhead, ChildrenBesideAnObstacleMayDifferInHeight) {
  // The top row is blocked over most of the bin: the left child ends a row
  // lower than the right one, so their centres differ in y.
  World w(generated(400, 25), {}, {BBox(0, 50, 100, 60)});
  const std::vector<unsigned> cells(w.root()._cellIds.begin(), w.root()._cellIds.begin() + 150);
  std::unique_ptr<BrovaBin> bin, up;
  Owned kids;
  quietly([&] {
    bin = w.bin(cells, BBox(10, 0, 110, 60), "B");
    up = w.bin({}, BBox(10, 60, 110, 90), "U");
    bin->_above.push_back(up.get());
    up->_below.push_back(bin.get());
    w.ownAll(*bin);
    LookAheadSplitter la(*bin, *w.placer, 1, 0, Verbosity("0_0_0"));
    kids = take(la);
  });
  ASSERT_EQ(kids.size(), 2u);
  // The obstacle covers x up to 100 in the row from 50 to 60, while the bin runs on to 110. Only
  // the right child reaches free sites in that row, so it alone keeps the top at 60.
  EXPECT_EQ(kids[0]->_bbox.yMax, 50.0);
  EXPECT_EQ(kids[1]->_bbox.yMax, 60.0);
  EXPECT_EQ(kids[0]->_bbox.xMax, kids[1]->_bbox.xMin);
  EXPECT_EQ(kids[0]->_right, List{kids[1].get()});
  EXPECT_EQ(kids[1]->_left, List{kids[0].get()});
  // Above neighbours are shared by x alone, as at every vertical cut.
  EXPECT_EQ(kids[0]->_above, List{up.get()});
  EXPECT_EQ(kids[1]->_above, List{up.get()});
  EXPECT_EQ(up->_below, (List{kids[0].get(), kids[1].get()}));
}

// Deeper look-ahead than the bin has cells to part: trial bins of one cell
// or none are kept as they are, and the levels end when nothing is left to
// split, so every depth gives two children that hold the bin's cells.
TEST(LookAhead, AnyDepthEndsWithTheBinsCellsInTwoChildren) {
  // Forty cells run out long before these depths: seven halvings already allow 128 bins. The last
  // value is one below the largest 32-bit number, so the levels must end because nothing is left
  // to split, not because a count is reached.
  for (const unsigned depth : {7u, 12u, 4294967294u}) {
    SCOPED_TRACE(depth);
    World w(generated(40, 29));
    BrovaBin& root = w.root();
    Owned kids;
    quietly([&] {
      LookAheadSplitter la(root, *w.placer, 2, depth, Verbosity("0_0_0"));
      kids = take(la);
    });
    ASSERT_EQ(kids.size(), 2u);
    std::multiset<unsigned> got;
    for (const auto& k : kids) {
      EXPECT_GT(k->_bbox.getWidth(), 0.0) << k->_name;
      EXPECT_GT(k->_bbox.getHeight(), 0.0) << k->_name;
      got.insert(k->_cellIds.begin(), k->_cellIds.end());
    }
    EXPECT_EQ(got, std::multiset<unsigned>(root._cellIds.begin(), root._cellIds.end()));
  }
}

TEST(LookAheadDeath, BranchingFactorZero) {
  World w(generated(100, 24));
  // The statement runs in a child process, which must die with this text on stderr; the splitter
  // is a temporary, so the constructor itself has to refuse the value.
  EXPECT_DEATH(LookAheadSplitter(w.root(), *w.placer, 0, 1, Verbosity("0_0_0")),
               "branching factor 0");
}

}  // namespace
