// Bin overlapping: neighbouring bins matched greedily by whitespace
// imbalance and their cells partitioned again between the two.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <iostream>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "HGraph/hgWDims.h"
#include "Partitioning/partitionData.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "multilevel/tiverm.h"
#include "partitioners/fmPart.h"
#include "topdown/binMatchRec.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/partProbForBrova.h"

namespace {

// A bin without capacity counts as having no whitespace, which avoids a division by zero. An
// overfull bin gives a negative fraction: capacity 100 and cell area 110 give -0.1.
double whitespaceFraction(const BrovaBin& b) {
  return b._capacity > 0 ? (b._capacity - b._totalCellArea) / b._capacity : 0.0;
}

// The flat partitioner settings of every repartitioning.
MultiStartPartitioner::Parameters repartFMParams() {
  MultiStartPartitioner::Parameters p;
  p.verb = Verbosity("0_0_0");
  p.moveManager = MoveManagerType::FM;
  p.evaluator = PartEvalType::NetCutWNetVec;
  p.solnGen = SolnGenType::RandomizedEngineers;
  p.legOnly = false;
  p.useClip = 0;
  p.earlyStop = false;
  p.maxHillHeightFactor = 0.0;
  p.maxHillWidth = 100;
  p.printHillStats = false;
  p.maxNumMoves = 0;
  p.minPassImprovement = 0;
  p.maxNumPasses = 0;
  p.relaxedTolerancePasses = 0;
  p.unCork = 1;
  p.skipNetsLargerThan = UINT_MAX;
  p.skipLargestNets = 0;
  p.randomizedPart = false;
  p.doFirstLIFOPass = false;
  p.allowCorkingNodes = false;
  p.allowIllegalMoves = false;
  p.tieBreakOnPins = false;
  p.wiggleTerms = false;
  p.saveMoveLog = false;
  p.useWts = true;
  p.mapBasedGC = false;
  return p;
}

// Upper bin of two stacked bins, or left bin of two side by side, first.
std::pair<BrovaBin*, BrovaBin*> orderPair(BrovaBin* a, BrovaBin* b) {
  const BBox& A = a->_bbox;
  const BBox& B = b->_bbox;
  // Touching edges already count as separated. The order matters because the two-bin problem takes
  // the first bin as part 0 and stops the run on a reversed pair.
  if (A.yMin >= B.yMax || B.xMin >= A.xMax) return {a, b};
  if (B.yMin >= A.yMax || A.xMin >= B.xMax) return {b, a};
  // Reached when the boxes overlap in both x and y. b goes first if its centre lies above a's top
  // edge and a's centre below b's bottom edge; otherwise the given order stays.
  const double aCentreY = (A.yMin + A.yMax) / 2, bCentreY = (B.yMin + B.yMax) / 2;
  if (bCentreY > A.yMax && B.yMin > aCentreY) return {b, a};
  return {a, b};
}

}  // namespace

// --- the match record ---

BrovaBinMatchRec::BrovaBinMatchRec(BrovaBin* bin1, BrovaBin* bin2) : _bin1(bin1), _bin2(bin2) {
  recomputeDeltaWS();
}

// The key is the difference of the whitespace fractions in percentage points: 0.30 and 0.12 give
// 18. It is a snapshot that goes stale when cells move, so doOverlapping recomputes it before each
// later matching.
void BrovaBinMatchRec::recomputeDeltaWS() {
  _deltaWS = std::fabs(whitespaceFraction(*_bin1) - whitespaceFraction(*_bin2)) * 100;
}

// The comparison is reversed, so an ascending sort puts the largest imbalance first, where the
// greedy matching takes it first.
bool operator<(const BrovaBinMatchRec& a, const BrovaBinMatchRec& b) {
  return a._deltaWS > b._deltaWS;
}

bool matchRecUsed(const BrovaBinMatchRec& r) { return r._used; }

std::ostream& operator<<(std::ostream& os, const BrovaBinMatchRec& r) {
  return os << " Indices: " << r._bin2->_binNum << "," << r._bin1->_binNum << " imbalance "
            << r._deltaWS << "%";
}

// --- repartitioning ---

void BrovaPlacer::assignRepartitionedCells(PartitioningProblemForBrova& problem, BrovaBin* first,
                                           BrovaBin* second) {
  const Partitioning& soln = problem.getSolnBuffers()[problem.getBestSolnNum()];
  const Point c0 = first->getCenter();
  const Point c1 = second->getCenter();
  // Cells in the order of their problem nodes.
  std::vector<std::pair<unsigned, unsigned>> byNode;
  byNode.reserve(first->_cellIds.size() + second->_cellIds.size());
  for (const BrovaBin* b : {first, second})
    for (unsigned c : b->_cellIds) {
      // localNodeOf answers UINT_MAX for a cell without a node, which the check below turns into a
      // stop instead of a read outside the solution.
      const unsigned node = problem.localNodeOf(c);
      zovfatal(node != UINT_MAX && node < soln.size(),
               "cell " << c << " of bin " << b->_name << " is not in its partitioning problem");
      byNode.emplace_back(node, c);
    }
  // With a sub-hypergraph this keeps the order of the first bin's cells, then the second's. When
  // the problem works on the whole netlist, nodes are cell numbers and the new lists come out
  // sorted by cell.
  std::sort(byNode.begin(), byNode.end());
  std::vector<unsigned> cells0, cells1;
  for (const auto& [node, cell] : byNode) {
    const PartitionIds ids = soln[node];
    // A cell still free in both parts goes to the first bin, and so does one marked for neither.
    // Just the cells in part 1 alone go to the second, so no cell is lost or doubled.
    const bool toFirst = ids.isInPart(0) || !ids.isInPart(1);
    BrovaBin* bin = toFirst ? first : second;
    _cell2Bin[cell] = bin;
    _placement[cell] = toFirst ? c0 : c1;
    (toFirst ? cells0 : cells1).push_back(cell);
  }
  first->resetCellIds(cells0);
  second->resetCellIds(cells1);
}

void BrovaPlacer::repartitionBins(BrovaBin* a, BrovaBin* b) {
  // doOverlapping filters small bins once, at the start. A bin can shrink in an earlier round, so
  // the size is checked again here.
  if (a->_cellIds.size() <= 9 || b->_cellIds.size() <= 9) return;
  const auto [first, second] = orderPair(a, b);
  PartitioningProblemForBrova problem({first, second}, _hgWDim, *this, _cell2Bin, _params.verb);
  {
    Timer t;
    // Constructing the partitioner is the whole run; its result is read back from the problem's
    // solution buffers.
    FMPartitioner fm(problem, repartFMParams(), false);
    t.stop();
    brovaTimer::FMTime += t.getUserTime();
  }
  assignRepartitionedCells(problem, first, second);
}

void BrovaPlacer::repartitionBins(BrovaBin* a, BrovaBin* b, double dimA, double dimB) {
  if (a->_cellIds.size() <= 9 || b->_cellIds.size() <= 9) return;
  const auto [first, second] = orderPair(a, b);
  const std::size_t total = first->_cellIds.size() + second->_cellIds.size();
  PartitioningProblemForBrova problem({first, second}, _hgWDim, *this, _cell2Bin,
                                      std::vector<double>{dimB, dimA}, _params.verb);
  if (total <= 199) {
    Timer t;
    FMPartitioner fm(problem, repartFMParams(), false);
    t.stop();
    brovaTimer::FMTime += t.getUserTime();
  } else {
    BaseTiverm::Parameters T;
    // Assigning through the base reference replaces the flat settings alone; the multilevel
    // settings keep their defaults unless changed below.
    static_cast<MultiStartPartitioner::Parameters&>(T) = repartFMParams();
    T.earlyStop = true;
    T.maxHillHeightFactor = 2.0;
    T.verb = Verbosity("0_0_0");
    const unsigned numNodes = problem.getHGraph().getNumNodes();
    const unsigned numTerms = problem.getHGraph().getNumTerminals();
    if (numNodes <= 499) T.clParams.sizeOfTop = 100;
    problem.reserveBuffers(2);
    // Copies of both results live here because the problem's own slots are set back to free after
    // each run.
    PartitioningBuffer local(numNodes, 2, 30.0);
    double best = DBL_MAX;
    unsigned bestRun = 0;
    for (unsigned i = 0; i < 2; ++i) {
      Timer t;
      auto ml = std::make_unique<Tiverm>(problem, T, nullptr);
      t.stop();
      brovaTimer::MLTime += t.getUserTime();
      local[i] = problem.getSolnBuffers()[problem.getBestSolnNum()];
      // The strict comparison keeps the earlier run on a tie.
      if (ml->getBestCost() < best) {
        best = ml->getBestCost();
        bestRun = i;
      }
      // Movable nodes return to mask 3, free in both parts, so the second run does not start from
      // the first one's answer. Terminals, which come before numTerms, keep their sides.
      for (unsigned slot = 0; slot < 2 && slot < problem.getSolnBuffers().size(); ++slot)
        for (unsigned n = numTerms; n < numNodes; ++n)
          problem.getSolnBuffers()[slot][n] = PartitionIds(3u);
    }
    problem.reserveBuffers(2);
    // The kept results replace the freed slots, and the best number then selects the cheaper run
    // for assignRepartitionedCells.
    problem.getSolnBuffers()[0] = local[0];
    problem.getSolnBuffers()[1] = local[1];
    problem.setBestSolnNum(bestRun);
  }
  assignRepartitionedCells(problem, first, second);
}

// --- the overlapping pass ---

void BrovaPlacer::doOverlapping(std::vector<BrovaBin*>& bins) {
  const bool talk = _params.verb.forMajStats > 2;
  // Sibling pairs are held apart: the first matching sees the other pairs alone, and the siblings
  // join from the second matching on.
  std::vector<BrovaBinMatchRec> candidates, siblings;
  for (BrovaBin* a : bins) {
    if (a == nullptr || a->_cellIds.size() <= 10) continue;
    for (const BrovaBin::BinList* list : {&a->_above, &a->_left})
      for (BrovaBin* b : *list) {
        if (b->_cellIds.size() <= 10) continue;
        (b == a->_sibling ? siblings : candidates).emplace_back(a, b);
      }
  }
  // Without a non-sibling pair the whole pass ends here, even when sibling pairs were found.
  if (candidates.empty()) return;
  std::stable_sort(candidates.begin(), candidates.end());

  auto printList = [](const char* title, const std::vector<BrovaBinMatchRec>& recs,
                      const char* none) {
    std::cout << title << '\n';
    if (recs.empty()) std::cout << none << '\n';
    for (const BrovaBinMatchRec& r : recs) std::cout << r << '\n';
    std::cout << '\n';
  };
  if (talk) {
    std::cout << " --- Overlapping candidates : " << '\n';
    for (const BrovaBinMatchRec& r : candidates) std::cout << r << '\n';
    printList(" --- Siblings : ", siblings, "      none");
  }

  // Greedy matching over the sorted candidates; the taken records leave them.
  auto match = [&candidates]() {
    // A bin joins at most one pair per matching. With A-B at 30%, B-C at 25% and C-D at 5%, A-B is
    // taken, B-C is skipped because B is used, and C-D is taken; B-C stays for the next round.
    std::unordered_set<const BrovaBin*> matched;
    std::vector<BrovaBinMatchRec> taken;
    for (BrovaBinMatchRec& r : candidates) {
      if (matched.count(r._bin1) != 0 || matched.count(r._bin2) != 0) continue;
      matched.insert(r._bin1);
      matched.insert(r._bin2);
      // The flag is set before the copy and lets remove_if drop the record, so this record is not
      // repartitioned again in a later round.
      r._used = true;
      taken.push_back(r);
    }
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(), matchRecUsed),
                     candidates.end());
    return taken;
  };
  auto repartition = [this](const std::vector<BrovaBinMatchRec>& taken) {
    for (const BrovaBinMatchRec& r : taken) {
      repartitionBins(r._bin1, r._bin2);
      // The moved cells' nets see new bin centres.
      if (usesPointSets()) updatePointSetsForBins({r._bin1, r._bin2});
    }
  };

  std::vector<BrovaBinMatchRec> taken = match();
  if (talk) printList(" --- First matching : ", taken, "      empty");
  repartition(taken);

  candidates.insert(candidates.end(), siblings.begin(), siblings.end());
  for (unsigned k = 2; k <= 4; ++k) {
    // The repartitioning before this round moved cell area between bins, so the old keys no longer
    // give the right order.
    for (BrovaBinMatchRec& r : candidates) r.recomputeDeltaWS();
    std::stable_sort(candidates.begin(), candidates.end());
    if (talk) {
      std::cout << " --- Candidates for matching #" << k << " : " << '\n';
      if (candidates.empty()) std::cout << "     none" << '\n';
      for (const BrovaBinMatchRec& r : candidates) std::cout << r << '\n';
      std::cout << '\n';
    }
    taken = match();
    if (talk) {
      std::cout << " --- Matching # " << k << " : " << '\n';
      if (taken.empty()) std::cout << "      empty" << '\n';
      for (const BrovaBinMatchRec& r : taken) std::cout << r << '\n';
      std::cout << '\n';
    }
    // The first record of a non-empty list can always be taken, so an empty matching means that no
    // candidates are left and further rounds would do nothing.
    if (taken.empty()) break;
    repartition(taken);
  }
}
