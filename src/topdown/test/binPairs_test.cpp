// Pairs of neighbouring bins partitioned again (their orientation and the
// capacities of overfull pairs), the ECO lists that splits and repartitions
// hand on, the name hierarchy of large splits, and whole runs of the pair
// options on a design without whitespace.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "HGraph/hgWDims.h"
#include "ZovCommon/seed.h"
#include "binTestUtil.h"
#include "congestion/congestionMaps.h"
#include "splitTestUtil.h"
#include "tdTestUtil.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/partProbForBrova.h"
#include "topdown/splitLargeH.h"
#include "topdown/splitLargeV.h"
#include "topdown/splitSmallH.h"
#include "topdown/splitSmallV.h"

namespace {

using bintest::World;
using splittest::Owned;
using splittest::quietly;
using splittest::take;

// The names have to match those of bintest::cells and splittest::generated, since nets, lookups
// and the renaming in grouped() go by name.
std::string cellName(unsigned i) { return "c" + std::to_string(i); }

// Four rows of 100 sites; cells c0 .. c(n-1) of width w, chained by nets.
tdtest::Design chained(unsigned n, double w = 1) {
  tdtest::Design d;
  d.numRows = 4;
  d.nodes = bintest::cells(n, w);
  // Writing i + 1 < n instead of i < n - 1 keeps an n of 0 from wrapping around.
  for (unsigned i = 0; i + 1 < n; ++i) d.nets.push_back({{cellName(i)}, {cellName(i + 1)}});
  // Every fifth cell is also tied to the one seven places on, as long as that exists: 16 cells
  // give c0-c7 and c5-c12.
  for (unsigned i = 0; i + 7 < n; i += 5) d.nets.push_back({{cellName(i)}, {cellName(i + 7)}});
  return d;
}

// Two bins of a World: the first numA cells in box a, the next numB in b.
struct Pair {
  std::unique_ptr<BrovaBin> a, b;
  // The cells are looked up by name because a cell's number in the design need not be its node
  // index. The design must have at least numA + numB cells.
  Pair(World& w, unsigned numA, const BBox& boxA, unsigned numB, const BBox& boxB) {
    std::vector<unsigned> ca, cb;
    for (unsigned i = 0; i < numA; ++i) ca.push_back(w.id(cellName(i)));
    for (unsigned i = numA; i < numA + numB; ++i) cb.push_back(w.id(cellName(i)));
    quietly([&] {
      a = w.bin(ca, boxA, "A");
      b = w.bin(cb, boxB, "B");
      w.own(*a);
      w.own(*b);
    });
  }
  // A multiset shows a cell that was lost as well as one that ended up in both bins, when compared
  // before and after a repartition.
  std::multiset<unsigned> cells() const {
    std::multiset<unsigned> s(a->_cellIds.begin(), a->_cellIds.end());
    s.insert(b->_cellIds.begin(), b->_cellIds.end());
    return s;
  }
};

// Every cell of the pair is in the bin the placer's map names.
void expectMapped(const World& w, const Pair& p) {
  for (const BrovaBin* bin : {p.a.get(), p.b.get()})
    for (unsigned c : bin->_cellIds) EXPECT_EQ(w.placer->_cell2Bin[c], bin) << "cell " << c;
}

// The four quarters of chained()'s core, which is 100 sites wide and four rows of 10 high.
const BBox kLowLeft(0, 0, 50, 20), kHighRight(50, 20, 100, 40), kHighLeft(0, 20, 50, 40),
    kLowRight(50, 0, 100, 20);

// A vertical cut needs the first bin on the left, a horizontal cut needs it on top. High left
// before low right allows both and is cut vertically. High right before low left allows only the
// horizontal cut, and low left before high right only the vertical one.
TEST(BinPairOrientation, DiagonalPairsAreCutTheWayTheirOrderAllows) {
  const struct {
    BBox first, second;
    bool horizontal;
  } cases[] = {
      {kHighLeft, kLowRight, false},
      {kHighRight, kLowLeft, true},
      {kLowLeft, kHighRight, false},
      // Apart in both directions, not only corner to corner.
      {BBox(0, 0, 40, 10), BBox(60, 30, 100, 40), false},
      {BBox(60, 30, 100, 40), BBox(0, 0, 40, 10), true},
      // Pairs that share an edge keep their cut.
      {kHighLeft, kLowLeft, true},
      {kLowLeft, kLowRight, false},
  };
  World w(chained(30));
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first << " / " << c.second);
    Pair p(w, 15, c.first, 15, c.second);
    std::unique_ptr<PartitioningProblemForBrova> problem;
    quietly([&] {
      problem = std::make_unique<PartitioningProblemForBrova>(
          std::vector<const BrovaBin*>{p.a.get(), p.b.get()}, w.hg(), *w.placer,
          w.placer->_cell2Bin, Verbosity("0_0_0"));
    });
    EXPECT_EQ(problem->isHorizontal(), c.horizontal);
  }
}

// With low right before high left the first bin is neither to the left nor on top, so no cut fits
// the order and the constructor has to end the process with this message.
TEST(BinPairOrientationDeath, PairInNeitherOrderIsReversed) {
  World w(chained(30));
  Pair p(w, 15, kLowRight, 15, kHighLeft);
  EXPECT_DEATH(
      PartitioningProblemForBrova(std::vector<const BrovaBin*>{p.a.get(), p.b.get()}, w.hg(),
                                  *w.placer, w.placer->_cell2Bin, Verbosity("0_0_0")),
      "Bins are reversed: p0 should be above p1");
}

// Includes the order that the problem's constructor refuses, low right before high left:
// repartitionBins has to cope with it, so callers need not sort the two bins.
TEST(BinPairRepartition, DiagonalNeighboursAreRepartitionedInEitherOrder) {
  const std::pair<BBox, BBox> pairs[] = {{kLowLeft, kHighRight},
                                         {kHighRight, kLowLeft},
                                         {kHighLeft, kLowRight},
                                         {kLowRight, kHighLeft}};
  for (const auto& [boxA, boxB] : pairs)
    for (const bool withDims : {false, true}) {
      SCOPED_TRACE(::testing::Message() << boxA << " / " << boxB << (withDims ? " dims" : ""));
      // A fresh World for each run, because a repartition changes the bins and the placer's map.
      World w(chained(30));
      Pair p(w, 15, boxA, 15, boxB);
      const std::multiset<unsigned> before = p.cells();
      quietly([&] {
        if (withDims)
          w.placer->repartitionBins(p.a.get(), p.b.get(), 0.4, 0.6);
        else
          w.placer->repartitionBins(p.a.get(), p.b.get());
      });
      // Cells may change sides, but the pair as a whole keeps exactly the cells it had.
      EXPECT_EQ(p.cells(), before);
      expectMapped(w, p);
    }
}

// Capacities of a pair problem: each part's minimum, target and maximum in
// order, and the pair's cell area between the sums of minima and maxima.
void expectAdmissible(const PartitioningProblemForBrova& problem, double total) {
  // The tolerance grows with the area: for a total of 480 it is 4.8e-7.
  const double eps = 1e-9 * total;
  double sumMin = 0, sumMax = 0;
  for (unsigned k = 0; k < 2; ++k) {
    const double mn = problem.getMinCapacities()[k][0], mx = problem.getMaxCapacities()[k][0];
    const double t = problem.getCapacities()[k][0];
    EXPECT_LE(mn, t + eps) << "part " << k;
    EXPECT_LE(t, mx + eps) << "part " << k;
    sumMin += mn;
    sumMax += mx;
  }
  // If the minima added up to more than the cell area, or the maxima to less, no assignment of the
  // cells could satisfy both parts.
  EXPECT_LE(sumMin, total + eps);
  EXPECT_GE(sumMax, total - eps);
}

TEST(BinPairCapacities, EveryPairAdmitsItsCellsAndAFittingPairStaysWithinCapacity) {
  // Side by side, each 10 sites of two rows: capacity 200; cells of area 20.
  const BBox left(0, 0, 10, 20), right(10, 0, 20, 20);
  // The pair's capacity is 400. The first four cases exceed it, with 480 for 24 cells and 420 for
  // 21; the last three fit, with 320 and 140. In 15+6 and 6+15 one bin alone is overfull while the
  // other has room.
  const struct {
    unsigned numA, numB;
  } cases[] = {{12, 12}, {15, 6}, {6, 15}, {11, 10}, {8, 8}, {6, 10}, {4, 3}};
  // The empty entry selects the constructor without dims. The uneven entries test the limit: 0.9
  // of 320 would be 288, more than the 200 the first bin can hold.
  const std::vector<std::vector<double>> dims = {{}, {0.5, 0.5}, {0.3, 0.7}, {0.9, 0.1}};
  for (const auto& c : cases)
    for (const auto& d : dims) {
      SCOPED_TRACE(::testing::Message() << c.numA << "+" << c.numB << " cells, dims "
                                        << (d.empty() ? "none" : std::to_string(d[0])));
      World w(chained(c.numA + c.numB, 2));
      Pair p(w, c.numA, left, c.numB, right);
      const double total = 20.0 * (c.numA + c.numB);
      const double capA = p.a->_capacity, capB = p.b->_capacity;
      // The figures worked out for the cases rest on both capacities being 200, so the test stops
      // here if they are not.
      ASSERT_EQ(capA, 200);
      ASSERT_EQ(capB, 200);
      std::unique_ptr<PartitioningProblemForBrova> problem;
      const std::vector<const BrovaBin*> bins{p.a.get(), p.b.get()};
      quietly([&] {
        if (d.empty())
          problem = std::make_unique<PartitioningProblemForBrova>(
              bins, w.hg(), *w.placer, w.placer->_cell2Bin, Verbosity("0_0_0"));
        else
          problem = std::make_unique<PartitioningProblemForBrova>(
              bins, w.hg(), *w.placer, w.placer->_cell2Bin, d, Verbosity("0_0_0"));
      });
      expectAdmissible(*problem, total);
      const double mx0 = problem->getMaxCapacities()[0][0], mx1 = problem->getMaxCapacities()[1][0];
      // A pair that fits may not overfill either bin, even if one of them was overfull before or
      // the dims ask for more.
      if (total <= capA + capB) {
        EXPECT_LE(mx0, capA);
        EXPECT_LE(mx1, capB);
      } else {
        // Both bins end equally overfull.
        EXPECT_NEAR(mx0 + mx1, total, 1e-9);
        // With equal capacities each maximum is half the total: 240 for 12+12 cells, which is 1.2
        // times the capacity, and 210 for 21 cells.
        EXPECT_NEAR(mx0 / capA, mx1 / capB, 1e-9);
      }
    }
}

TEST(BinPairCapacities, FittingPairsKeepTheirTargets) {
  const BBox left(0, 0, 10, 20), right(10, 0, 20, 20);
  World w(chained(16, 2));
  // The left bin starts with 6 * 20 = 120 of 200 and the right one with 10 * 20 = 200, so the pair
  // fits with 320 of 400.
  Pair p(w, 6, left, 10, right);
  const std::vector<const BrovaBin*> bins{p.a.get(), p.b.get()};
  std::unique_ptr<PartitioningProblemForBrova> ws, half;
  quietly([&] {
    ws = std::make_unique<PartitioningProblemForBrova>(bins, w.hg(), *w.placer, w.placer->_cell2Bin,
                                                       Verbosity("0_0_0"));
    half = std::make_unique<PartitioningProblemForBrova>(
        bins, w.hg(), *w.placer, w.placer->_cell2Bin, std::vector<double>{0.5, 0.5},
        Verbosity("0_0_0"));
  });
  // Whitespace 40 % and 0 %: each part between 60 % and 100 % of 200.
  for (unsigned k = 0; k < 2; ++k) {
    // The targets of 160 add up to the whole cell area of 320, though neither bin starts with that
    // much.
    EXPECT_DOUBLE_EQ(ws->getMaxCapacities()[k][0], 200);
    EXPECT_DOUBLE_EQ(ws->getMinCapacities()[k][0], 120);
    EXPECT_DOUBLE_EQ(ws->getCapacities()[k][0], 160);
    // The dims give each part 0.5 * 320 = 160, with no room above or below.
    EXPECT_DOUBLE_EQ(half->getMaxCapacities()[k][0], 160);
    EXPECT_DOUBLE_EQ(half->getMinCapacities()[k][0], 160);
  }
}

TEST(BinPairRepartition, OverfullPairsAreRepartitioned) {
  const BBox left(0, 0, 10, 20), right(10, 0, 20, 20);
  for (const bool withDims : {false, true}) {
    SCOPED_TRACE(withDims ? "dims" : "whitespace");
    // 26 cells of area 20 make 520 against a capacity of 400, and both bins start overfull with
    // 280 and 240. No assignment fits, yet the repartition has to finish and keep every cell.
    World w(chained(26, 2));
    Pair p(w, 14, left, 12, right);
    const std::multiset<unsigned> before = p.cells();
    quietly([&] {
      if (withDims)
        w.placer->repartitionBins(p.a.get(), p.b.get(), 0.5, 0.5);
      else
        w.placer->repartitionBins(p.a.get(), p.b.get());
    });
    EXPECT_EQ(p.cells(), before);
    expectMapped(w, p);
  }
}

// --- ECO lists ---

void expectEcoListIsCells(const BrovaBin& b) {
  // The order of the two lists may differ, but a missing, foreign or repeated cell fails.
  EXPECT_EQ(std::multiset<unsigned>(b._oracleCellIds.begin(), b._oracleCellIds.end()),
            std::multiset<unsigned>(b._cellIds.begin(), b._cellIds.end()))
      << b._name;
}

template <class Splitter>
Owned split(World& w, BrovaBin& bin) {
  Owned kids;
  quietly([&] {
    // Splitters that can be built from three arguments take the first branch, the others the
    // second with its three extra arguments. The choice is made at compile time, so the branch
    // that does not fit the Splitter is never instantiated.
    if constexpr (std::is_constructible_v<Splitter, BrovaBin&, BrovaPlacer&,
                                          const BrovaSplitterParams&>) {
      Splitter s(bin, *w.placer, w.placer->getParams().splitterParams);
      // The children are taken while the splitter still exists; it goes out of scope at the end of
      // this branch.
      kids = take(s);
    } else {
      Splitter s(bin, *w.placer, w.placer->getParams().splitterParams, nullptr, false, 0.0);
      kids = take(s);
    }
  });
  return kids;
}

// All cells start at the origin, so the oracle puts every cell of the bin
// on one side and the repair step moves cells to the other. The bin holds
// the first numCells cells over the lowest numRows rows.
template <class Splitter>
void ecoSplitTwice(unsigned numCells, unsigned numRows) {
  World w(splittest::generated(400, 5), {"-ECO", "0"});
  // numCells may not exceed the root's number of cells, or the range would run past the end of the
  // list.
  std::vector<unsigned> cells(w.root()._cellIds.begin(), w.root()._cellIds.begin() + numCells);
  std::unique_ptr<BrovaBin> bin;
  quietly([&] {
    bin = w.bin(cells, BBox(0, 0, splittest::kSites, 10.0 * numRows), "E");
    w.ownAll(*bin);
  });
  // The bin is built by hand, so its ECO list has to be filled here before the split can follow
  // it.
  bin->_oracleCellIds = cells;
  Owned kids = split<Splitter>(w, *bin);
  ASSERT_EQ(kids.size(), 2u);
  for (const auto& k : kids) expectEcoListIsCells(*k);
  // The second round would start from lists already known to be wrong. HasFailure looks at the
  // whole test, so a failure in an earlier block of the test also ends this one here.
  if (::testing::Test::HasFailure()) return;
  // The children split again by their ECO lists (the grandchildren stay
  // alive: the next child's neighbours list them).
  std::vector<Owned> grand;
  for (const auto& k : kids) {
    quietly([&] { w.ownAll(*k); });
    grand.push_back(split<Splitter>(w, *k));
    // The second split has nothing but the lists handed on by the first, so it shows that they can
    // be used and not only compared.
    EXPECT_FALSE(grand.back().empty()) << k->_name;
  }
}

TEST(EcoSplit, ChildrenKeepEcoListsEqualToTheirCells) {
  {
    SCOPED_TRACE("large horizontal");
    // The large splitters get all 400 cells over all rows, the small ones 150 cells over four
    // rows.
    ecoSplitTwice<SplitLargeBinHorizontally>(400, splittest::kRows);
  }
  {
    SCOPED_TRACE("large vertical");
    ecoSplitTwice<SplitLargeBinVertically>(400, splittest::kRows);
  }
  {
    SCOPED_TRACE("small horizontal");
    // Of four rows, a cut in the middle leaves each child the two rows that another horizontal
    // split needs.
    ecoSplitTwice<SplitSmallBinHorizontally>(150, 4);
  }
  {
    SCOPED_TRACE("small vertical");
    ecoSplitTwice<SplitSmallBinVertically>(150, 4);
  }
}

TEST(EcoSplit, RepartitionedBinsKeepEcoListsEqualToTheirCells) {
  World w(chained(30), {"-ECO", "0"});
  Pair p(w, 15, kLowLeft, 15, kLowRight);
  p.a->_oracleCellIds = p.a->_cellIds;
  p.b->_oracleCellIds = p.b->_cellIds;
  // Cells of the left bin are tied to the right bin's, so some move over.
  quietly([&] { w.placer->repartitionBins(p.a.get(), p.b.get(), 0.2, 0.8); });
  // The dims aim at 0.2 * 300 = 60 for the left bin, about six of its 15 cells. Had no cell moved,
  // the lists would match without having been updated and the checks below would prove nothing.
  ASSERT_NE(p.a->_cellIds.size(), 15u);
  expectEcoListIsCells(*p.a);
  expectEcoListIsCells(*p.b);
}

// --- name hierarchy ---

// The generated design with its cells in named groups of 25 ("g3/c80").
tdtest::Design grouped(unsigned numCells, unsigned seed) {
  tdtest::Design d = splittest::generated(numCells, seed);
  std::map<std::string, std::string> rename;
  // The integer division puts c0 to c24 in g0, c25 to c49 in g1, and so on.
  for (unsigned i = 0; i < numCells; ++i)
    rename[cellName(i)] = "g" + std::to_string(i / 25) + "/" + cellName(i);
  // Nodes and pins have to be renamed alike, since a pin finds its node by name. Names not in the
  // map stay as they are; the count check also keeps operator[] from adding an empty name for
  // them.
  for (tdtest::Node& n : d.nodes)
    if (rename.count(n.name) != 0) n.name = rename[n.name];
  for (auto& net : d.nets)
    for (tdtest::Pin& pin : net)
      if (rename.count(pin.node) != 0) pin.node = rename[pin.node];
  return d;
}

TEST(NameHierarchy, BinProblemFindsItsCellsByTheirNames) {
  World w(grouped(300, 3));
  BrovaBin& root = w.root();
  std::unique_ptr<BaseBinSplitter> splitter;
  std::unique_ptr<PartitioningProblemForBrova> problem;
  quietly([&] {
    splitter =
        std::make_unique<BaseBinSplitter>(root, *w.placer, w.placer->getParams().splitterParams);
    problem = std::make_unique<PartitioningProblemForBrova>(
        root, *w.placer, *splitter, true, Large, false, 60.0, false, 6, root._capacity / 2,
        Verbosity("0_0_0"), false);
  });
  // The lookups below use the name maps, so the nodes must be named first.
  problem->nameHGraphNodes();
  const HGraphFixed& g = problem->getHGraph();
  std::set<unsigned> found;
  for (unsigned c : root._cellIds) {
    const std::string name = w.hg().getNodeByIdx(c).getName();
    // The cell's full netlist name has to lead to the same local node as its netlist index does.
    EXPECT_EQ(g.findNodeIndex(name), problem->localNodeOf(c)) << name;
    found.insert(problem->localNodeOf(c));
  }
  // The other nodes have names of their own.
  for (unsigned i = 0; i < g.getNumNodes(); ++i)
    if (found.count(i) == 0) {
      // If a terminal shared its name with a cell, the lookup would return only one of the two
      // indices and fail for the other.
      EXPECT_EQ(g.findNodeIndex(g.getNodeByIdx(i).getName()), i);
    }
}

TEST(NameHierarchy, LargeSplitsUseTheNameHierarchy) {
  const tdtest::Design d = grouped(300, 4);
  for (const bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    // Each direction gets its own World, because a split changes the placer; the design itself is
    // only read.
    World w(d, {"-useNameHier", "/"});
    const std::multiset<unsigned> before(w.root()._cellIds.begin(), w.root()._cellIds.end());
    Owned kids = horizontal ? split<SplitLargeBinHorizontally>(w, w.root())
                            : split<SplitLargeBinVertically>(w, w.root());
    ASSERT_EQ(kids.size(), 2u);
    std::multiset<unsigned> after;
    for (const auto& k : kids) after.insert(k->_cellIds.begin(), k->_cellIds.end());
    // Following the names may decide which side a cell goes to, but the children together must
    // hold exactly the root's cells.
    EXPECT_EQ(after, before);
  }
}

// A netlist loaded without names has no hierarchy to follow: the cells take
// their made-up names, so the option still runs.
TEST(NameHierarchy, LargeSplitsOfANetlistWithoutNames) {
  const tdtest::Design d = grouped(300, 5);
  World w(d, {"-useNameHier", "/"}, {}, [](RBPlacement& p) {
    p.getHGraph().clearNameMaps();
    p.getHGraph().clearNames();
  });
  // Makes sure that the names are really gone, since otherwise this would only repeat the test
  // above.
  ASSERT_FALSE(w.hg().namesExist());
  const std::multiset<unsigned> before(w.root()._cellIds.begin(), w.root()._cellIds.end());
  Owned kids = split<SplitLargeBinHorizontally>(w, w.root());
  ASSERT_EQ(kids.size(), 2u);
  std::multiset<unsigned> after;
  for (const auto& k : kids) after.insert(k->_cellIds.begin(), k->_cellIds.end());
  EXPECT_EQ(after, before);
}

// --- whole runs without whitespace ---

// kRows rows of kSites sites filled exactly by cells of 1 to 5 sites.
tdtest::Design withoutWhitespace(unsigned seed) {
  std::mt19937 rng(seed);
  tdtest::Design d;
  d.numRows = splittest::kRows;
  d.numSites = splittest::kSites;
  std::uniform_int_distribution<int> width(1, 5);
  for (unsigned row = 0; row < d.numRows; ++row) {
    unsigned used = 0;
    while (used < d.numSites) {
      // The last cell of a row is cut to the sites that are left: with 3 left, a draw of 5 gives a
      // width of 3. The widths of each row thus add up to exactly numSites.
      const unsigned wd = std::min<unsigned>(width(rng), d.numSites - used);
      d.nodes.push_back({cellName(static_cast<unsigned>(d.nodes.size())), double(wd), 10});
      used += wd;
    }
  }
  const unsigned n = static_cast<unsigned>(d.nodes.size());
  std::uniform_int_distribution<unsigned> pick(0, n - 1), degree(2, 4);
  // One and a half nets per cell, rounded down.
  for (unsigned k = 0; k < n * 3 / 2; ++k) {
    std::set<unsigned> used;
    // The pins come from the 15 cell numbers starting at base, wrapping at n: with n = 100, base
    // 95 and offset 9 give cell 4. A repeated number is drawn again, which ends only because there
    // are more cells to choose from than the 4 pins a net can have.
    const unsigned base = pick(rng), deg = degree(rng);
    while (used.size() < deg) used.insert((base + pick(rng) % 15) % n);
    std::vector<tdtest::Pin> net;
    for (unsigned c : used) net.push_back({cellName(c)});
    d.nets.push_back(net);
  }
  return d;
}

TEST(BinPairRuns, PairOptionsRunToTheEndWithoutWhitespace) {
  // Fixes the seed so that the runs can be repeated, unless one has already been set.
  if (SeedHandler::_externalSeed == UINT_MAX) SeedHandler::overrideExternalSeed(1);
  for (const std::string opt : {"-doOverlapping", "-tdCongestionCtl"}) {
    for (const unsigned seed : {1u}) {
      SCOPED_TRACE(opt + " design " + std::to_string(seed));
      zovtest::ScratchDir dir;
      auto rbp = tdtest::load(withoutWhitespace(seed).write(dir));
      // Declared outside the lambda so that the maps outlive the placer using them. For
      // -doOverlapping the pointer stays null and the placer gets no maps.
      std::unique_ptr<CongestionMaps> maps;
      quietly([&] {
        if (opt == "-tdCongestionCtl") {
          maps = std::make_unique<CongestionMaps>(rbp.get(), CongestionMaps::kAutoGridSize);
          maps->initializeFMatrix();
          maps->createCongestionMapProb();
        }
        // Without the SetupOnly tag the constructor does the whole run, so there is nothing more
        // to call; the result is read from rbp after the placer is gone.
        BrovaPlacer placer(*rbp, tdtest::quiet({opt}), maps.get());
      });
      const BBox core = rbp->getBBox(false);
      const HGraphWDimensions& hg = rbp->getHGraph();
      // Terminals come first in the node order and are skipped, as they may lie outside the core.
      for (unsigned i = hg.getNumTerminals(); i < hg.getNumNodes(); ++i) {
        const Point& at = rbp->getLocation(i);
        // A location is a cell's lower left corner, so width and height are added for the upper
        // limits. Only these sums get a tolerance for rounding.
        EXPECT_TRUE(at.x >= core.xMin && at.x + hg.getNodeWidth(i) <= core.xMax + 1e-9 &&
                    at.y >= core.yMin && at.y + hg.getNodeHeight(i) <= core.yMax + 1e-9)
            << hg.getNodeByIdx(i).getName() << " at " << at.x << "," << at.y;
      }
    }
  }
}

}  // namespace
