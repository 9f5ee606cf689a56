// The row-of-bins splitter on random rows of a generated design, its
// abandoned splits and the sharing out of one half.
#include "topdown/splitRow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "binTestUtil.h"
#include "splitTestUtil.h"
#include "tdTestUtil.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

namespace {

using bintest::World;
using splittest::generated;
using splittest::kSites;
using splittest::Owned;
using splittest::quietly;
using splittest::take;

using List = std::vector<BrovaBin*>;

// The size is compared first because size() is unsigned: for a string shorter than the tail the
// subtraction would wrap round.
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Bins side by side over rows [row0, row1), split at the given x, linked to
// each other and all below one bin `top`; the cells are registered with them.
struct Row {
  Owned bins;
  std::unique_ptr<BrovaBin> top;

  // The list xs holds the edges of the bins, so it needs one entry more than cells: {0, 80, 120}
  // makes two bins, 0 to 80 and 80 to 120.
  Row(World& w, const std::vector<std::vector<unsigned>>& cells, const std::vector<double>& xs,
      unsigned row0, unsigned row1) {
    quietly([&] {
      // The bin above is empty, one row high and as wide as the core. It occupies row number row1,
      // so the caller must leave that row free above the bins.
      top = w.bin({}, BBox(0, 10.0 * row1, kSites, 10.0 * row1 + 10), "top");
      for (unsigned i = 0; i + 1 < xs.size(); ++i) {
        bins.push_back(w.bin(cells[i], BBox(xs[i], 10.0 * row0, xs[i + 1], 10.0 * row1),
                             std::string(1, char('A' + i))));
        BrovaBin& b = *bins.back();
        // Each link is entered on both sides, as the placer's neighbour lists are expected to be
        // symmetric. The splitter has to undo or keep exactly these entries, which the tests check
        // afterwards.
        if (i > 0) {
          b._left.push_back(bins[i - 1].get());
          bins[i - 1]->_right.push_back(&b);
        }
        b._above.push_back(top.get());
        top->_below.push_back(&b);
        b._toBeRefined = true;
        w.ownAll(b);
      }
    });
  }
  // The pointers come in left-to-right order, which makes the result the reference for any list
  // that the splitter has sorted or restored.
  List list() const {
    List l;
    for (const auto& b : bins) l.push_back(b.get());
    return l;
  }
};

TEST(SplitRowProperty, RandomRowsKeepCellsAreasAndOneCut) {
  const tdtest::Design d = generated(400, 31);
  World w(d);
  const HGraphWDimensions& hg = w.hg();
  std::mt19937 rng(32);
  unsigned successes = 0;
  for (unsigned t = 0; t < 8; ++t) {
    SCOPED_TRACE(t);
    // The row span starts at row 0 to 5 and is 3 to 6 rows high, so row1 is at most 11. There are
    // 2 to 4 bins.
    const unsigned row0 = rng() % 6, row1 = row0 + 3 + rng() % 4;
    const unsigned k = 2 + rng() % 3;
    // The set sorts the cuts and drops repeated ones, so drawing goes on until there are k - 1
    // different values. Two cuts may still be only one site apart.
    std::set<double> cut;
    while (cut.size() < k - 1) cut.insert(10 + rng() % (kSites - 20));
    std::vector<double> xs{0};
    xs.insert(xs.end(), cut.begin(), cut.end());
    xs.push_back(kSites);
    // About 60 % of the row's sites filled, each cell in a random bin.
    std::vector<std::vector<unsigned>> cells(k);
    double area = 0;
    for (unsigned c : w.root()._cellIds) {
      // The test comes before the next cell is added, so the total can exceed the limit by one
      // cell. The limit holds for the row as a whole, and nothing keeps a narrow bin from being
      // overfilled.
      if (area > 0.6 * kSites * 10 * (row1 - row0)) break;
      if (rng() % 2) continue;
      cells[rng() % k].push_back(c);
      area += hg.getNodeWidth(c) * 10;
    }
    Row row(w, cells, xs, row0, row1);
    List order = row.list();
    // Odd trials pass the bins from right to left. The splitter has to sort the caller's list in
    // place, yet its _bin must remain the bin that was given first.
    if (t % 2) std::reverse(order.begin(), order.end());
    BrovaBin* firstGiven = order[0];
    std::unique_ptr<SplitRowOfBins> s;
    const std::string out = quietly([&] {
      s = std::make_unique<SplitRowOfBins>(order, *w.placer, w.placer->getParams().splitterParams);
    });
    EXPECT_EQ(s->_bin, firstGiven);
    EXPECT_EQ(order, row.list());
    EXPECT_EQ(out.find("outside the bounds"), std::string::npos) << out;
    // Giving up is a legal outcome, but it must leave no trace: no new bins, the bin above still
    // linked to the old ones, and each cell mapped to its old bin and placed at that bin's centre.
    if (!s->_success) {
      EXPECT_NE(out.find("Part Area: "), std::string::npos) << out;
      EXPECT_TRUE(s->getNewBins().empty());
      EXPECT_EQ(row.top->_below, row.list());
      for (const auto& b : row.bins)
        for (unsigned c : b->_cellIds) {
          EXPECT_EQ(w.placer->getCell2Bin()[c], b.get());
          EXPECT_EQ(w.placer->getPlacement()[c], b->getCenter());
        }
      w.ownAll(w.root());
      continue;
    }
    ++successes;
    Owned kids = take(*s);
    // The children have been taken over before this point. Destroying the splitter first shows
    // that they do not depend on it, and the old bins still belong to the Row.
    s.reset();
    std::multiset<unsigned> want, got;
    double wantArea = 0, gotArea = 0, wantCap = 0, gotCap = 0;
    unsigned wantSites = 0, gotSites = 0;
    for (const auto& b : row.bins) {
      want.insert(b->_cellIds.begin(), b->_cellIds.end());
      wantArea += b->_totalCellArea;
      wantCap += b->_capacity;
      wantSites += b->_numSites;
    }
    // A negative value means that no cut has been seen yet. The first child sets it, and every
    // later child must have exactly the same edge.
    double y = -1;
    std::vector<const BrovaBin*> half[2];
    for (const auto& k : kids) {
      got.insert(k->_cellIds.begin(), k->_cellIds.end());
      gotArea += k->_totalCellArea;
      gotCap += k->_capacity;
      gotSites += k->_numSites;
      // Names ending in R0 mark the upper half and those ending in R1 the lower. The cut is
      // therefore the bottom edge of the former and the top edge of the latter.
      const bool upper = endsWith(k->_name, "R0");
      ASSERT_TRUE(upper || endsWith(k->_name, "R1")) << k->_name;
      half[upper ? 0 : 1].push_back(k.get());
      const double edge = upper ? k->_bbox.yMin : k->_bbox.yMax;
      if (y < 0) y = edge;
      EXPECT_EQ(edge, y) << k->_name;
      // The new bins come out of the splitter without any links, unlike the children of the
      // splitters for a single bin. The bin above has likewise lost its entries for the old row,
      // as checked further down.
      EXPECT_TRUE(k->_above.empty() && k->_below.empty() && k->_left.empty() && k->_right.empty());
    }
    EXPECT_EQ(got, want);
    EXPECT_TRUE(equalDouble(gotArea, wantArea)) << gotArea << " " << wantArea;
    EXPECT_TRUE(equalDouble(gotCap, wantCap)) << gotCap << " " << wantCap;
    EXPECT_EQ(gotSites, wantSites);
    // One cut on a row boundary strictly inside the row; each half tiled
    // left to right.
    EXPECT_GT(y, 10.0 * row0);
    EXPECT_LT(y, 10.0 * row1);
    EXPECT_EQ(std::fmod(y, 10.0), 0.0);
    for (const auto& h : half) {
      ASSERT_FALSE(h.empty());
      // Children are compared in the order in which they were returned, so this checks both that
      // they do not overlap and that each half is listed from left to right.
      for (unsigned i = 0; i + 1 < h.size(); ++i)
        EXPECT_LE(h[i]->_bbox.xMax, h[i + 1]->_bbox.xMin) << h[i]->_name;
    }
    EXPECT_TRUE(row.top->_below.empty());
    w.ownAll(w.root());
  }
  // Every single trial may fail without an error, so this makes sure that the checks for a
  // successful split ran at least once.
  EXPECT_GT(successes, 0u);
}

TEST(SplitRow, ABinWithAllItsCellsInOneHalfAbandonsTheSplit) {
  const tdtest::Design d = generated(400, 33);
  World w(d);
  const std::vector<unsigned>& all = w.root()._cellIds;
  // B holds one cell: it cannot have a part in both halves.
  Row row(w, {std::vector<unsigned>(all.begin(), all.begin() + 150), {all[200]}}, {0, 80, 120}, 0,
          6);
  List order = row.list();
  std::unique_ptr<SplitRowOfBins> s;
  const std::string out = quietly([&] {
    s = std::make_unique<SplitRowOfBins>(order, *w.placer, w.placer->getParams().splitterParams);
  });
  EXPECT_FALSE(s->_success);
  // B's only cell lies in one half, so its area in the other half is 0. The message gives that
  // area and then B's total, printed without decimals.
  EXPECT_NE(out.find("Part Area: 0 total bin area: " +
                     std::to_string(int(row.bins[1]->_totalCellArea)) + "\n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(s->getNewBins().empty());
  EXPECT_EQ(row.top->_below, row.list());
  EXPECT_EQ(row.bins[0]->_right, List{row.bins[1].get()});
  EXPECT_EQ(row.bins[1]->_left, List{row.bins[0].get()});
  for (const auto& b : row.bins)
    for (unsigned c : b->_cellIds) EXPECT_EQ(w.placer->getCell2Bin()[c], b.get());

  // One half shared out among three bins whose upper cells have areas 10,
  // 20 and 30: edges at 1/6 and 1/2 of the half's capacity. A holds 20 %
  // of its area in the half, which is enough.
  std::vector<unsigned> ones;
  // Cells one site wide have an area of 10 in rows 10 high, which gives the round numbers used
  // below. Ten of them are needed: five for A, two for B and three for C.
  for (unsigned c : all)
    if (w.hg().getNodeWidth(c) == 1) ones.push_back(c);
  ASSERT_GE(ones.size(), 10u);
  const unsigned* o = ones.data();
  Row three(w, {{o[0], o[1], o[2], o[3], o[4]}, {o[5], o[6]}, {o[7], o[8], o[9]}}, {0, 40, 80, 120},
            0, 6);
  // The marks, indexed by cell, say which half each cell belongs to. No partitioning is run here,
  // so they are set by hand through a reference to the shared vector: of A's cells only the first
  // is on top, and all of B's and C's are.
  std::vector<bool>& top = SplitRowOfBins::isInTopBin;
  for (unsigned i = 0; i < 10; ++i) top[o[i]] = i == 0 || i >= 5;
  std::unique_ptr<BrovaBin> half;
  quietly([&] { half = w.bin({o[0], o[5], o[6], o[7], o[8], o[9]}, BBox(0, 30, 120, 60)); });
  ASSERT_EQ(half->_totalCellArea, 60.0);
  List order3 = three.list();
  // The abandoned splitter is used again for the new row. Its list is held by pointer, so order3
  // must outlive the calls, and the success flag is set back so that a failure in buildOneSubRow
  // can be noticed.
  s->_rowOfBins = &order3;
  s->_success = true;
  List out3;
  const std::string shareOut = quietly([&] { s->buildOneSubRow(half.get(), true, out3); });
  Owned subs;
  // The sub-bins are returned as plain pointers, and the test takes ownership of them here.
  for (BrovaBin* b : out3) subs.emplace_back(b);
  EXPECT_TRUE(s->_success);
  EXPECT_EQ(shareOut.find("Part Area"), std::string::npos) << shareOut;
  ASSERT_EQ(subs.size(), 3u);
  const double cap = half->_capacity;
  std::vector<double> caps;
  double x1 = 0, x2 = 0;
  quietly([&] {
    // The expected edges come from the same search on the same bin, so they include any rounding
    // to sites. A's share is 10 of 60, which is cap / 6, and A and B together have 30 of 60, which
    // is cap / 2.
    x1 = half->findXSplit(cap / 6, cap - cap / 6, 0.0, 1.0, 1.0, caps);
    x2 = half->findXSplit(cap / 2, cap / 2, 0.0, 1.0, 1.0, caps);
  });
  EXPECT_EQ(subs[0]->_name, "AR0");
  EXPECT_EQ(subs[1]->_name, "BR0");
  EXPECT_EQ(subs[2]->_name, "CR0");
  EXPECT_EQ(subs[0]->_bbox.xMin, 0.0);
  EXPECT_EQ(subs[0]->_bbox.xMax, x1);
  EXPECT_EQ(subs[1]->_bbox.xMin, x1);
  EXPECT_EQ(subs[1]->_bbox.xMax, x2);
  EXPECT_EQ(subs[2]->_bbox.xMax, 120.0);
  EXPECT_EQ(subs[0]->_cellIds, std::vector<unsigned>{o[0]});
  EXPECT_EQ(subs[2]->_cellIds, (std::vector<unsigned>{o[7], o[8], o[9]}));

  // Cells without area would get no stretch of the half: the split fails
  // rather than lose them.
  for (unsigned i = 7; i < 10; ++i) w.hg().setWeight(o[i], 0.0);
  three.bins[2]->_totalCellArea = 0.0;
  List out4;
  quietly([&] { s->buildOneSubRow(half.get(), true, out4); });
  // Sub-bins may have been made before the failure, and they have to be released too.
  for (BrovaBin* b : out4) subs.emplace_back(b);
  EXPECT_FALSE(s->_success);
}

TEST(SplitRow, RefineBinSplitsTheBinWithItsRowWhenOnlyHorizontalCutsAreAllowed) {
  const tdtest::Design d = generated(400, 35);
  World w(d, {"-allowRowSplits", "-smallSplitThreshold", "50"});
  std::vector<std::vector<unsigned>> cells(3);
  const std::vector<unsigned>& all = w.root()._cellIds;
  // Dealing the cells out in turn gives each bin 120 of them, well above the 50 set for
  // -smallSplitThreshold.
  for (unsigned i = 0; i < 360; ++i) cells[i % 3].push_back(all[i]);
  Row row(w, cells, {0, 40, 80, 120}, 0, 11);
  BrovaBin& mid = *row.bins[1];
  std::vector<BrovaBin*> next;
  bool split = false;
  const std::string out =
      quietly([&] { split = w.placer->refineBin(mid, next, BrovaPlacer::HOnly, 0, false); });
  Owned kids;
  for (BrovaBin* b : next) kids.emplace_back(b);
  EXPECT_TRUE(split);
  EXPECT_EQ(out.find("Failed Row Split"), std::string::npos) << out;
  ASSERT_EQ(kids.size(), 6u);
  // The order is part of the check: first the upper half from left to right, then the lower half.
  // Three bins with two halves each make six.
  const char* names[] = {"AR0", "BR0", "CR0", "AR1", "BR1", "CR1"};
  std::multiset<unsigned> got;
  for (unsigned i = 0; i < 6; ++i) {
    EXPECT_EQ(kids[i]->_name, names[i]);
    got.insert(kids[i]->_cellIds.begin(), kids[i]->_cellIds.end());
    for (unsigned c : kids[i]->_cellIds) EXPECT_EQ(w.placer->getCell2Bin()[c], kids[i].get());
  }
  EXPECT_EQ(got, std::multiset<unsigned>(all.begin(), all.begin() + 360));
  // A and C were split along with B although refineBin was not called for them. Had their flags
  // stayed set, they would be refined a second time after their cells had moved on.
  for (const auto& b : row.bins) EXPECT_FALSE(b->_toBeRefined) << b->_name;
  EXPECT_TRUE(row.top->_below.empty());

  // The movable point sets of every net of the row follow the cells into
  // the sub-bins, so that the sub-bins' problems propagate from them.
  const HGraphWDimensions& hg = w.hg();
  std::set<unsigned> nets;
  for (unsigned c : got)
    for (const HGFEdge* e : hg.getNodeByIdx(c).edges()) nets.insert(e->getIndex());
  unsigned stale = 0;
  for (unsigned e : nets) {
    // The expected set is built from scratch: one point for each node of the net that is not yet
    // placed, at its current position. Sorting and merging then turns nodes at the same position
    // into one point with a higher multiplicity.
    std::vector<BrovaPlacer::PtSetPoint> want;
    for (const HGFNode* n : hg.getEdgeByIdx(e).nodes())
      if (!w.placer->getPlaced()[n->getIndex()])
        want.push_back({w.placer->getPlacement()[n->getIndex()], 1});
    sortAndUniquefyPointSet(want);
    const auto& have = w.placer->getPointSet_movable(e);
    bool same = want.size() == have.size();
    // The sizes are compared before the loop, so both lists can be read with the same index.
    for (std::size_t i = 0; same && i < want.size(); ++i)
      same = want[i].location == have[i].location && want[i].multiplicity == have[i].multiplicity;
    // Outdated nets are counted instead of reported one by one, so a failure shows how many there
    // are.
    stale += !same;
  }
  EXPECT_EQ(stale, 0u);
}

TEST(SplitRow, RefineBinSplitsTheBinAloneWhenTheRowSplitFails) {
  // A's cells hang on a pad below the core, B's on a pad above it: B falls
  // wholly into the upper half of the row.
  tdtest::Design d;
  d.numRows = 12;
  d.numSites = kSites;
  // The cells of A have an area of 20 each, 3000 in all, and those of B 10 each, 1000 in all. The
  // latter is the total expected in the message further down.
  for (unsigned i = 0; i < 150; ++i) d.nodes.push_back({"a" + std::to_string(i), 2, 10});
  for (unsigned i = 0; i < 100; ++i) d.nodes.push_back({"b" + std::to_string(i), 1, 10});
  // The core reaches from y = 0 to 120, so the pads at -5 and 125 lie just outside it. Each is
  // fixed at the middle of its bin's width: 40 for A, which spans 0 to 80, and 100 for B, which
  // spans 80 to 120.
  d.nodes.push_back({"low", 1, 1, true, 40, -5, true});
  d.nodes.push_back({"high", 1, 1, true, 100, 125, true});
  for (unsigned i = 0; i < 150; ++i) {
    d.nets.push_back({{"a" + std::to_string(i)}, {"low"}});
    // Besides its net to the pad, each cell is chained to the one before it, so that cutting the
    // group apart costs further wires.
    if (i > 0) d.nets.push_back({{"a" + std::to_string(i - 1)}, {"a" + std::to_string(i)}});
  }
  for (unsigned i = 0; i < 100; ++i) {
    d.nets.push_back({{"b" + std::to_string(i)}, {"high"}});
    if (i > 0) d.nets.push_back({{"b" + std::to_string(i - 1)}, {"b" + std::to_string(i)}});
  }
  World w(d, {"-allowRowSplits", "-smallSplitThreshold", "50"});
  std::vector<std::vector<unsigned>> cells(2);
  for (unsigned i = 0; i < 150; ++i) cells[0].push_back(w.id("a" + std::to_string(i)));
  for (unsigned i = 0; i < 100; ++i) cells[1].push_back(w.id("b" + std::to_string(i)));
  Row row(w, cells, {0, 80, 120}, 0, 11);
  BrovaBin& a = *row.bins[0];
  BrovaBin& b = *row.bins[1];
  std::vector<BrovaBin*> next;
  bool split = false;
  const std::string out =
      quietly([&] { split = w.placer->refineBin(a, next, BrovaPlacer::HOnly, 0, false); });
  Owned kids;
  for (BrovaBin* k : next) kids.emplace_back(k);
  // The call still reports a split: once the attempt on the row has failed, refineBin goes on to
  // cut A by itself.
  EXPECT_TRUE(split);
  // B has no area in the lower half, so the row cannot be split there. The second message comes
  // from giving up the attempt.
  EXPECT_NE(out.find("Part Area: 0 total bin area: 1000\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Failed Row Split\n"), std::string::npos) << out;
  // A alone, cut horizontally (its pad may pull all its cells to one side).
  ASSERT_GE(kids.size(), 1u);
  std::multiset<unsigned> got;
  for (const auto& k : kids) {
    // The suffix shows that A was cut by a horizontal splitter for a single bin, since the row
    // splitter would have named its children AR0 and AR1.
    EXPECT_EQ(k->_name.substr(0, 3), "A_H");
    got.insert(k->_cellIds.begin(), k->_cellIds.end());
  }
  EXPECT_EQ(got, std::multiset<unsigned>(cells[0].begin(), cells[0].end()));
  // B stays as it was, to be refined, next to A's children.
  EXPECT_TRUE(b._toBeRefined);
  for (unsigned c : b._cellIds) EXPECT_EQ(w.placer->getCell2Bin()[c], &b);
  // The loop below would pass on an empty list, so the list must not be empty. Each left neighbour
  // of B must now be one of A's children, no longer A itself.
  EXPECT_FALSE(b._left.empty());
  for (BrovaBin* n : b._left)
    EXPECT_TRUE(std::any_of(kids.begin(), kids.end(), [&](const auto& k) { return k.get() == n; }));
}

TEST(SplitRowDeath, FewerThanTwoBins) {
  const tdtest::Design d = generated(100, 34);
  World w(d);
  // The list is a named variable because the splitter sorts the list it is given, so it takes one
  // that it can change.
  List one{&w.root()};
  EXPECT_DEATH(SplitRowOfBins(one, *w.placer, w.placer->getParams().splitterParams),
               "SplitRowOfBins expects > 1 bin");
}

}  // namespace
