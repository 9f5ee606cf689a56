/*
 * Checks the incremental cost of moving cells against independent calculations. calcSwapCost, for
 * one to three movers, is compared with bruteCost, which moves the cells and measures their nets
 * again. groupNetTerm is then compared with calcSwapCost by adding up its shares net by net.
 * Random positions, orientations and mover sets come from seeded generators, so a failing seed and
 * trial can be repeated.
 */
#include <gtest/gtest.h>

#include <set>

#include "detail-placement/overlapRem.h"
#include "detail-placement/swapPinCache.h"
#include "dpTestUtil.h"

namespace {

using namespace dptest;

// The change of the pin-box half-perimeters of the movers' nets, computed
// from scratch with the cells moved.
double bruteCost(RBPlacement& rbp, const std::vector<unsigned>& movers,
                 const std::vector<Point>& to) {
  // A set, because a net shared by two movers must count once. Nets with fewer than two pins are
  // left out.
  std::set<unsigned> nets;
  for (unsigned v : movers)
    for (const HGFEdge* e : rbp.getHGraph().getNodeByIdx(v).edges())
      if (e->getDegree() >= 2) nets.insert(e->getIndex());
  double before = 0, after = 0;
  for (unsigned e : nets) before += netPinBoxHP(rbp, e);
  // The movers must be distinct: for a repeated cell the second saved position would already be
  // the moved one, and restoring would leave it there. All cells are moved before any net is
  // measured again, and the coordinates are written directly, without touching the rows' cell
  // lists.
  std::vector<Point> old;
  for (unsigned i = 0; i < movers.size(); ++i) {
    old.push_back(rbp._placement[movers[i]]);
    rbp._placement[movers[i]] = to[i];
  }
  for (unsigned e : nets) after += netPinBoxHP(rbp, e);
  for (unsigned i = 0; i < movers.size(); ++i) rbp._placement[movers[i]] = old[i];
  return after - before;
}

TEST(CalcSwapCost, MatchesBruteForceOnRandomFixtures) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    ScratchDir dir;
    GenOptions o;
    o.cells = 40;
    o.nets = 90;
    o.maxDegree = 6;
    o.seed = seed;
    auto rbp = load(writeDesign(dir, o));
    randomPlacement(*rbp, seed + 100);
    Lcg r(seed);
    const unsigned T = rbp->getHGraph().getNumTerminals();
    // Some cells mirrored, so pin offsets turn.
    for (unsigned i = T; i < rbp->getNumNodes(); i += 3) rbp->_placement.setOrient(i, Orient("FS"));
    for (int trial = 0; trial < 200; ++trial) {
      const unsigned m = 1 + r.below(3);
      std::vector<unsigned> movers;
      while (movers.size() < m) {
        const unsigned v = T + r.below(o.cells);
        if (std::find(movers.begin(), movers.end(), v) == movers.end()) movers.push_back(v);
      }
      std::vector<Point> to;
      // Every fifth trial rotates the movers through their own positions: with three, the first
      // goes to the second's place, the second to the third's and the third to the first's. With
      // one mover the target is its own position and the cost is zero.
      for (unsigned i = 0; i < m; ++i)
        to.push_back(trial % 5 == 0 ? rbp->getLocation(movers[(i + 1) % m])
                                    : Point(r.uniform(0, 60), r.uniform(0, 40)));
      const double expected = bruteCost(*rbp, movers, to);
      // UINT_MAX marks an absent mover; its target is then only a placeholder.
      const Point none;
      const double got =
          rbp->calcSwapCost(movers[0], m > 1 ? movers[1] : UINT_MAX, m > 2 ? movers[2] : UINT_MAX,
                            to[0], m > 1 ? to[1] : none, m > 2 ? to[2] : none, false);
      ASSERT_NEAR(got, expected, 1e-6) << "seed " << seed << " trial " << trial << " m " << m;
    }
  }
}

TEST(CalcSwapCost, StayingPutCostsNothingAndLargeNetsAreSkipped) {
  ScratchDir dir;
  GenOptions o;
  o.cells = 40;
  o.nets = 0;
  auto aux = writeDesign(dir, o);
  // One net of all 40 cells.
  std::string nets = "BENCH nets 1.0\nNumNets : 1\nNumPins : 40\nNetDegree : 40\n";
  for (unsigned i = 0; i < 40; ++i) nets += "  c" + std::to_string(i) + " I\n";
  // Has to happen between writeDesign, which creates the file, and load, which reads it.
  writeText(dir / "g.nets", nets);
  auto rbp = load(aux);
  randomPlacement(*rbp, 3);
  const unsigned c = rbp->getHGraph().getNumTerminals();
  EXPECT_EQ(rbp->CalcSwapCost(c, rbp->getLocation(c), false), 0.0);
  const Point far(1000, 1000);
  // The last argument makes large nets be skipped, so even a far move costs nothing here; with
  // false the same move has a positive cost.
  EXPECT_EQ(rbp->CalcSwapCost(c, far, true), 0.0);
  EXPECT_NEAR(rbp->CalcSwapCost(c, far, false), bruteCost(*rbp, {c}, {far}), 1e-6);
  EXPECT_GT(rbp->CalcSwapCost(c, far, false), 0.0);
}

TEST(CalcSwapCost, SubRowFormLimitsTheCellToTheTarget) {
  ScratchDir dir;
  GenOptions o;
  o.cells = 4;
  o.rows = 2;
  o.sites = 30;
  o.xStart = 2;
  o.nets = 4;
  auto rbp = load(writeDesign(dir, o));
  const unsigned T = rbp->getHGraph().getNumTerminals();
  PlacementWOrient pl = rbp->getPlacement();
  pl[T] = Point(40, 0);
  pl[T + 1] = Point(2, 10);
  rbp->_placement = pl;
  auto src = rbp->_coreRows[0]._subRows.begin();
  auto tgt = rbp->_coreRows[1]._subRows.begin();
  Point cp, pp;
  rbp->calcSwapCost(src, T, cp, tgt, UINT_MAX, pp);
  // The target row starts at 2 and has 30 sites, so it ends at 32. The cell at x 40 is pulled back
  // until its right edge meets that end.
  EXPECT_EQ(cp.x, 32 - rbp->getHGraph().getNodeWidth(T));
  EXPECT_EQ(cp.y, 10);
  rbp->calcSwapCost(src, T, cp, tgt, T + 1, pp);
  // The partner changes rows in the opposite direction, to y 0, and keeps its x of 2, which
  // already fits.
  EXPECT_EQ(pp.x, 2);
  EXPECT_EQ(pp.y, 0);
}

// Shares of a group's nets summed in net order equal the move costs bit for
// bit, also after cells moved and the cache followed them.
TEST(GroupNetTerm, SharesSumToTheMoveCosts) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    ScratchDir dir;
    GenOptions o;
    o.cells = 30;
    o.nets = 70;
    o.maxDegree = 7;
    o.seed = seed;
    auto rbp = load(writeDesign(dir, o));
    randomPlacement(*rbp, seed + 50);
    const unsigned T = rbp->getHGraph().getNumTerminals();
    for (unsigned i = T; i < rbp->getNumNodes(); i += 4) rbp->_placement.setOrient(i, Orient("FN"));
    // Built only after positions and orientations are set; later moves must be reported to it.
    SwapPinCache cache(*rbp);
    Lcg r(seed + 7);
    std::vector<GroupPin> pins;
    for (int trial = 0; trial < 300; ++trial) {
      const unsigned n = 2 + r.below(2);
      unsigned cells[3];
      for (unsigned k = 0; k < n; ++k) {
        bool fresh = false;
        while (!fresh) {
          cells[k] = T + r.below(o.cells);
          // The search covers only the cells already chosen; reaching its end means the new one is
          // no duplicate.
          fresh = std::find(cells, cells + k, cells[k]) == cells + k;
        }
      }
      // Bit k of the mask says that cell k moves. Zero is redrawn, and for two cells so is
      // anything above 3, which would name a third cell.
      GroupMove move;
      while (move.mask == 0 || (n == 2 && move.mask > 3)) move.mask = r.below(8);
      for (unsigned k = 0; k < n; ++k)
        move.target[k] = trial % 3 == 0 ? rbp->getLocation(cells[(k + 1) % n])
                                        : Point(r.uniform(0, 60), r.uniform(0, 40));
      pins.clear();
      groupPins(cache, cells, n, pins);
      double sum = 0.0;
      // Pins of one net must stand next to each other, since each run of equal net numbers is
      // handled as one net. The present bits record which cells have a pin on it: cells 0 and 2
      // give 5, and a move of cell 1 alone (mask 2) then skips the net.
      for (std::size_t a = 0; a < pins.size();) {
        std::size_t b = a;
        unsigned present = 0;
        for (; b < pins.size() && pins[b].net == pins[a].net; ++b) present |= 1u << pins[b].cell;
        double term = 0.0;
        if ((present & move.mask) &&
            groupNetTerm(*rbp, cache, cells, n, pins.data() + a, pins.data() + b, move, term))
          sum += term;
        a = b;
      }
      // Movers are packed to the front: mask 5 gives cells 0 and 2, followed by UINT_MAX.
      unsigned movers[3] = {UINT_MAX, UINT_MAX, UINT_MAX};
      Point to[3];
      unsigned m = 0;
      for (unsigned k = 0; k < n; ++k)
        if (move.mask & (1u << k)) {
          movers[m] = cells[k];
          to[m++] = move.target[k];
        }
      // The comparison is exact, so the order of the additions matters: summing the same terms in
      // another order can change the last bits.
      ASSERT_EQ(sum, rbp->calcSwapCost(movers[0], movers[1], movers[2], to[0], to[1], to[2], false))
          << "seed " << seed << " trial " << trial;
      if (trial % 10 == 9) {
        const unsigned v = T + r.below(o.cells);
        rbp->_placement[v] = Point(r.uniform(0, 60), r.uniform(0, 40));
        // Called after the new position is stored; without it the following trials would work from
        // outdated pin data.
        cache.nodeMoved(v);
      }
    }
  }
}

}  // namespace
