/*
 * Turns the two-way partition of a bin's cells into child bins, after an optional repair of that
 * partition. Control runs from repairPartition, which edits the problem's best solution in place,
 * to createHSplitBins or createVSplitBins, which read the same solution through cellsByPart, so a
 * repair reaches the children only if it runs first. Each create call cuts the rows, shares out
 * neighbours, obstacles and oracle cells by the cut, and appends to _newBins a child for each part
 * that has cells. Part 0 is the upper or left side and part 1 the lower or right side, and
 * linkChildren relies on that order.
 */
#include "topdown/baseBinSplitter.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "HGraph/hgWDims.h"
#include "Partitioning/partProb.h"
#include "RBPlace/rbRows.h"
#include "ZovCommon/zovassert.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/partProbForBrova.h"

// Bin and placer are held by address, so both must outlive the calls made on the splitter.
BaseBinSplitter::BaseBinSplitter(BrovaBin& bin, BrovaPlacer& placer,
                                 const BrovaSplitterParams& params)
    : _bin(&bin), _placer(&placer), _params(params) {}

// The children stay with the caller.
BaseBinSplitter::~BaseBinSplitter() = default;

namespace {

// The bin's cells by the part of the problem's best solution.
void cellsByPart(const BrovaBin& bin, const PartitioningProblemForBrova& problem,
                 std::vector<unsigned>& part0, std::vector<unsigned>& part1) {
  // Membership is read from isInPart(0) alone, so a node allowed in both parts counts as part 0
  // and each cell lands in exactly one list. The lists keep the order of _cellIds.
  const Partitioning& soln = problem.getSolnBuffers()[problem.getBestSolnNum()];
  part0.clear();
  part1.clear();
  for (unsigned cell : bin._cellIds) {
    const unsigned node = problem.localNodeOf(cell);
    // UINT_MAX marks a cell the problem does not know. Going on would lose the cell, since the
    // children are built from these two lists alone.
    zovfatal(node != UINT_MAX && node < soln.size(),
             "cell " << cell << " of bin " << bin._name << " is not in its partitioning problem");
    (soln[node].isInPart(0) ? part0 : part1).push_back(cell);
  }
}

// The tighter of the partitioner's limit and the room in the finished child: with 500 allowed by
// the problem and a child capacity of 480, the limit is 480. The child must be built before this
// is called.
double partLimit(const PartitioningProblemForBrova& problem, unsigned part, const BrovaBin& child) {
  return std::min(problem.getMaxCapacities()[part][0], child._capacity);
}

// Obstacle extents: width and height, exchanged when turned by a quarter.
void obstacleExtent(const BrovaPlacer& placer, unsigned id, double& w, double& h) {
  const HGraphWDimensions& hg = placer.getHGraph();
  w = hg.getNodeWidth(id);
  h = hg.getNodeHeight(id);
  if (placer.getPlacement().getOrient(id).isRotated90()) std::swap(w, h);
}

// With an empty parent list this is false even in ECO mode, and the split by position then has
// nothing to hand out, so the children's lists stay empty too.
bool ecoListsFollowCells(bool eco, const BrovaBin& parent) {
  return eco && !parent._oracleCellIds.empty();
}

}  // namespace

void BaseBinSplitter::linkChildren(std::vector<BrovaBin*> BrovaBin::*after,
                                   std::vector<BrovaBin*> BrovaBin::*before) {
  // A part without cells makes no child. The only child was then given the parent's neighbours on
  // the cut side when it was built, so there is nothing to join.
  if (_newBins.size() < 2) return;
  BrovaBin* a = _newBins[0];
  BrovaBin* b = _newBins[1];
  (a->*after).push_back(b);
  (b->*before).push_back(a);
  a->_sibling = b;
  b->_sibling = a;
}

// Part 0 takes the rows from `row` up and part 1 those before it: of 10 rows with row 4, rows 4 to
// 9 and rows 0 to 3. This relies on _coreRows being in ascending y. When a part has no cells, the
// rows on its side go to no child.
void BaseBinSplitter::createHSplitBins(const PartitioningProblemForBrova& problem, unsigned row) {
  BrovaBin& p = *_bin;
  const unsigned n = static_cast<unsigned>(p._coreRows.size());
  zovfatal(row >= 1 && row < n,
           "split row " << row << " is not inside bin " << p._name << " of " << n << " rows");
  std::vector<unsigned> cells0, cells1;
  cellsByPart(p, problem, cells0, cells1);
  const double y = p._coreRows[row]->getY();

  std::vector<unsigned> oracle0, oracle1;
  const Placement& oracle = _placer->_oraclePlacement;
  // In ECO mode the children's ECO lists are their cells: the partition may
  // have been repaired after the oracle assignment.
  if (ecoListsFollowCells(_params.ECO, p)) {
    oracle0 = cells0;
    oracle1 = cells1;
  } else {
    // Oracle cells are divided by their lower edge; one exactly on the cut goes to the upper part.
    for (unsigned id : p._oracleCellIds) (oracle[id].y >= y ? oracle0 : oracle1).push_back(id);
  }

  // The parent gives up its links before the children link to the same neighbours. Its own lists
  // are still read below, so the call must leave them filled.
  p.unLinkNeighbors();
  BrovaBin::BinList left0, left1, right0, right1;
  // A neighbour that spans the cut goes into both lists. The strict comparisons keep one that only
  // touches the cut out of the part it shares no edge length with.
  for (BrovaBin* b : p._left) {
    if (b->_bbox.yMax > y) left0.push_back(b);
    if (b->_bbox.yMin < y) left1.push_back(b);
  }
  for (BrovaBin* b : p._right) {
    if (b->_bbox.yMax > y) right0.push_back(b);
    if (b->_bbox.yMin < y) right1.push_back(b);
  }
  const BrovaBin::BinList none;
  const HGraphWDimensions& hg = _placer->getHGraph();
  if (!cells0.empty()) {
    const BrovaBin::Offsets s(p._startOffsets.begin() + row, p._startOffsets.end());
    const BrovaBin::Offsets e(p._endOffsets.begin() + row, p._endOffsets.end());
    // The lower neighbours are passed on only when there is no second child. Otherwise the sibling
    // lies below, and linkChildren adds it once both exist.
    auto* c =
        new BrovaBin(cells0, hg, p._coreRows.begin() + row, p._coreRows.end(), s, e, p._above,
                     cells1.empty() ? p._below : none, left0, right0, _placer, p._name + "_H0");
    _newBins.push_back(c);
    c->linkNeighbors();
    c->_cellAreaLimit = partLimit(problem, 0, *c);
    c->_oracleCellIds = oracle0;
    for (unsigned id : p._obstacleIds) {
      double w = 0, h = 0;
      obstacleExtent(*_placer, id, w, h);
      // Obstacles use closed comparisons, so one that spans or just touches the cut is listed in
      // both children: with the cut at 40, y 30 and height 10 qualify here and in the lower child.
      if (_placer->getPlacement()[id].y + h >= y) c->_obstacleIds.push_back(id);
    }
  }
  if (!cells1.empty()) {
    const BrovaBin::Offsets s(p._startOffsets.begin(), p._startOffsets.begin() + row);
    const BrovaBin::Offsets e(p._endOffsets.begin(), p._endOffsets.begin() + row);
    auto* c = new BrovaBin(cells1, hg, p._coreRows.begin(), p._coreRows.begin() + row, s, e,
                           cells0.empty() ? p._above : none, p._below, left1, right1, _placer,
                           p._name + "_H1");
    _newBins.push_back(c);
    c->linkNeighbors();
    c->_cellAreaLimit = partLimit(problem, 1, *c);
    c->_oracleCellIds = oracle1;
    for (unsigned id : p._obstacleIds)
      if (_placer->getPlacement()[id].y <= y) c->_obstacleIds.push_back(id);
  }
  linkChildren(&BrovaBin::_below, &BrovaBin::_above);
}

// Unlike the horizontal cut, x can fall inside rows, so each row is shared out by sites. A row
// offset is a pair of subrow index and site index, and the end offset names the last site
// included.
void BaseBinSplitter::createVSplitBins(const PartitioningProblemForBrova& problem, double x) {
  BrovaBin& p = *_bin;
  std::vector<unsigned> cells0, cells1;
  cellsByPart(p, problem, cells0, cells1);

  const HGraphWDimensions& hg = _placer->getHGraph();
  std::vector<unsigned> oracle0, oracle1;
  const Placement& oracle = _placer->_oraclePlacement;
  if (ecoListsFollowCells(_params.ECO, p)) {
    oracle0 = cells0;
    oracle1 = cells1;
  } else {
    // Here the cell's centre decides: with the cut at 50, a cell of width 8 at x 47 has its centre
    // at 51 and goes right.
    for (unsigned id : p._oracleCellIds)
      (oracle[id].x + hg.getNodeWidth(id) / 2 >= x ? oracle1 : oracle0).push_back(id);
  }

  BrovaBin::RowPtrs rows0, rows1;
  BrovaBin::Offsets start0, end0, start1, end1;
  for (unsigned i = 0; i < p._coreRows.size(); ++i) {
    const RBPCoreRow& r = *p._coreRows[i];
    const BinRowOffset st = p._startOffsets[i];
    const BinRowOffset en = p._endOffsets[i];
    const double sp = r.getSiteSpacing();
    const auto& subs = r._subRows;
    const double R = subs[en.first]._xStart + en.second * sp + r.getSiteWidth();
    // R is the right edge of the bin's last site in this row, so at or beyond it the whole row
    // belongs to the left part.
    if (x >= R) {
      rows0.push_back(&r), start0.push_back(st), end0.push_back(en);
      continue;
    }
    const double L = subs[st.first]._xStart + st.second * sp;
    if (x <= L) {
      rows1.push_back(&r), start1.push_back(st), end1.push_back(en);
      continue;
    }
    // The row is entered on both sides with only the outer offsets known. The loop must add the
    // missing end0 and start1, or take the row back from a side that gets no sites.
    rows0.push_back(&r), start0.push_back(st);
    rows1.push_back(&r), end1.push_back(en);
    for (unsigned j = st.first; j <= en.first && j < subs.size(); ++j) {
      // Subrows that end at or before x lie wholly on the left. The first one reaching past x
      // decides the row.
      if (!(x < subs[j]._xEnd)) continue;
      auto dropLeft = [&] { rows0.pop_back(), start0.pop_back(); };
      auto lastOf = [&](unsigned k) { return BinRowOffset(k, subs[k].getNumSites() - 1); };
      // The cut lies in the gap before subrow j or on its first edge, so the right part starts at
      // site 0 of j and the left part ends at the last site of the subrow before.
      if (subs[j]._xStart >= x) {
        start1.push_back({j, 0});
        if (j == st.first)
          dropLeft();
        else
          end0.push_back(lastOf(j - 1));
        break;
      }
      // Inside a subrow the cut snaps to the nearest site boundary. With the subrow starting at
      // 100, spacing 2 and x 106.6, k is 3: the left part ends at site 2 and the right part starts
      // at site 3. With k 0 the left part gets nothing from this subrow.
      const unsigned k = static_cast<unsigned>(std::nearbyint((x - subs[j]._xStart) / sp));
      if (k > 0)
        end0.push_back({j, k - 1});
      else if (j == st.first)
        dropLeft();
      else
        end0.push_back(lastOf(j - 1));
      // Rounding can reach the subrow's end, leaving no site of it for the right part, which then
      // starts at the next subrow or, in the bin's last one, loses the row.
      if (k < subs[j].getNumSites())
        start1.push_back({j, k});
      else if (j == en.first)
        rows1.pop_back(), end1.pop_back();
      else
        start1.push_back({j + 1, 0});
      break;
    }
    // Starts and ends are pushed separately. If no subrow reached past x, the lists would be out
    // of step and later rows would pair wrong offsets.
    zovfatal(start0.size() == end0.size(), "p0Offset size mismatch");
    zovfatal(start1.size() == end1.size(), "p1Offset size mismatch");
  }

  p.unLinkNeighbors();
  BrovaBin::BinList above0, above1, below0, below1;
  for (BrovaBin* b : p._above) {
    if (b->_bbox.xMin < x) above0.push_back(b);
    if (b->_bbox.xMax > x) above1.push_back(b);
  }
  for (BrovaBin* b : p._below) {
    if (b->_bbox.xMin < x) below0.push_back(b);
    if (b->_bbox.xMax > x) below1.push_back(b);
  }
  const BrovaBin::BinList none;
  if (!cells0.empty()) {
    auto* c = new BrovaBin(cells0, hg, rows0.cbegin(), rows0.cend(), start0, end0, above0, below0,
                           p._left, cells1.empty() ? p._right : none, _placer, p._name + "_V0");
    _newBins.push_back(c);
    c->linkNeighbors();
    c->_cellAreaLimit = partLimit(problem, 0, *c);
    c->_oracleCellIds = oracle0;
    for (unsigned id : p._obstacleIds)
      if (_placer->getPlacement()[id].x <= x) c->_obstacleIds.push_back(id);
  }
  if (!cells1.empty()) {
    auto* c = new BrovaBin(cells1, hg, rows1.cbegin(), rows1.cend(), start1, end1, above1, below1,
                           cells0.empty() ? p._left : none, p._right, _placer, p._name + "_V1");
    _newBins.push_back(c);
    c->linkNeighbors();
    c->_cellAreaLimit = partLimit(problem, 1, *c);
    c->_oracleCellIds = oracle1;
    for (unsigned id : p._obstacleIds) {
      double w = 0, h = 0;
      obstacleExtent(*_placer, id, w, h);
      if (_placer->getPlacement()[id].x + w >= x) c->_obstacleIds.push_back(id);
    }
  }
  linkChildren(&BrovaBin::_right, &BrovaBin::_left);
}

// Works on the bin's non-terminal nodes, with node weight as area. Cells are moved only to relieve
// a part above its maximum; a part below its minimum is just measured.
void BaseBinSplitter::repairPartition(PartitioningProblemForBrova& problem) const {
  // A cut placed for the partition's areas is not undone by bounds made for
  // the cut before it.
  problem.boundsFollowCut();
  const HGraphFixed& g = problem.getHGraph();
  Partitioning& s = problem.getSolnBuffers()[problem.getBestSolnNum()];
  const Partitioning& fixed = problem.getFixedConstr();
  // Greater by more than rounding, so an area that equals its bound within tolerance counts as
  // meeting it.
  auto above = [](double a, double b) { return a > b && !equalDouble(a, b); };
  std::vector<unsigned> nodes;
  for (unsigned cell : _bin->_cellIds) {
    const unsigned node = problem.localNodeOf(cell);
    if (node != UINT_MAX && !g.isTerminal(node)) nodes.push_back(node);
  }
  double A[2] = {0.0, 0.0};
  for (unsigned node : nodes) A[s[node].isInPart(0) ? 0 : 1] += g.getNodeWeight(node);
  for (unsigned k = 0; k < 2; ++k) {
    if (!above(A[k], problem.maxCap(k))) continue;
    // A node can move if its fixed constraint admits the other part; nodes beyond the end of
    // `fixed` have no constraint.
    std::vector<unsigned> movable;
    for (unsigned node : nodes)
      if ((s[node].isInPart(0) ? 0u : 1u) == k &&
          (node >= fixed.size() || fixed[node].isInPart(1 - k)))
        movable.push_back(node);
    std::stable_sort(movable.begin(), movable.end(), [&](unsigned a, unsigned b) {
      return g.getNodeWeight(a) < g.getNodeWeight(b);
    });
    // With both maxima 100, areas 110 / 80 and movable weights 4, 5 and 7, the areas become 106 /
    // 84, 101 / 89 and 94 / 96, and the loop ends.
    for (unsigned node : movable) {
      if (!above(A[k], problem.maxCap(k))) break;
      const double w = g.getNodeWeight(node);
      // Stopping is enough, as the remaining cells are at least as heavy. The check also keeps
      // this pass from pushing the other part over its maximum.
      if (above(A[1 - k] + w, problem.maxCap(1 - k))) break;
      s[node] = PartitionIds(1u << (1 - k));
      A[k] -= w;
      A[1 - k] += w;
    }
  }
  // Whole cells cannot split the area finer than a cell: a part that misses
  // its bounds by no more than the smallest cell the part that must give up
  // area could move across the cut (the part above its maximum, or the other
  // part of one below its minimum) is as close as such moves come.
  auto smallestMovable = [&](unsigned k) {
    // Stays -1 when no cell may leave the part; the caller then counts any miss in full.
    double least = -1.0;
    for (unsigned node : nodes)
      if ((s[node].isInPart(0) ? 0u : 1u) == k &&
          (node >= fixed.size() || fixed[node].isInPart(1 - k)) &&
          (least < 0.0 || g.getNodeWeight(node) < least))
        least = g.getNodeWeight(node);
    return least;
  };
  double excess = 0.0;
  for (unsigned k = 0; k < 2; ++k) {
    const bool over = above(A[k], problem.maxCap(k)), under = above(problem.minCap(k), A[k]);
    if (!over && !under) continue;
    const double miss = over ? A[k] - problem.maxCap(k) : problem.minCap(k) - A[k];
    const double cell = smallestMovable(over ? k : 1 - k);
    // With a maximum of 100 and an area of 103, a smallest movable cell of 5 excuses the miss of
    // 3, while one of 2 does not.
    if (cell >= 0.0 && !above(miss, cell)) continue;
    excess = std::max(excess, miss);
  }
  if (excess == 0.0) return;
  // The run reports a summary; each split only at a high verbosity.
  ++_placer->_unmetPartBounds;
  // Counted once per split, with the larger miss when both parts are out of bounds.
  _placer->_worstPartBoundExcess = std::max(_placer->_worstPartBoundExcess, excess);
  zovwarn(_placer->getParams().verb.forActions <= 4,
          "bin " << _bin->_name << ": part areas " << A[0] << " / " << A[1]
                 << " outside the bounds [" << problem.minCap(0) << ", " << problem.maxCap(0)
                 << "] / [" << problem.minCap(1) << ", " << problem.maxCap(1) << "]");
}
