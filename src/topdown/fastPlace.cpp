// Greedy moves of single cells into neighbouring bins with room, best move
// first, until no move shortens the nets.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <queue>

#include "HGraph/hgWDims.h"
#include "Placement/pinPlEval.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

namespace {

// Sum over all nets of the smaller of the selected Steiner estimates.
double steinerLength(const BrovaPlacer& pl) {
  const BrovaParameters& p = pl._params;
  const HGraphWDimensions& hg = pl._hgWDim;
  const unsigned numEdges = hg.getNumEdges();
  if (numEdges == 0) return 0.0;
  std::vector<trinex::point> pts;
  std::vector<std::int64_t> tree;
  if (p.fastPlaceTrnx) {
    // The per-net evaluator needs the package sized for the largest net;
    // the placer's own sizing is put back afterwards.
    unsigned maxDeg = 1;
    for (const HGFEdge* e : hg.edges()) maxDeg = std::max(maxDeg, e->getDegree());
    const std::int64_t cap = 8 * static_cast<std::int64_t>(maxDeg);
    pts.resize(static_cast<std::size_t>(cap));
    tree.resize(static_cast<std::size_t>(cap));
    trinex::stnr1_package_done();
    trinex::stnr1_package_init(cap, 0);
  }
  double sum = 0.0;
  for (unsigned e = 0; e < numEdges; ++e) {
    double best = DBL_MAX;
    if (p.fastPlaceBI1ST)
      best = std::min(best, pinPlEval::oneNetHPWL_BI1ST(pl._placement, hg, e, true));
    if (p.fastPlaceTrnx)
      best = std::min(
          best, pinPlEval::oneNetHPWL_Trinex(pl._placement, hg, e, true, pts.data(), tree.data()));
    sum += best;
  }
  if (p.fastPlaceTrnx) {
    trinex::stnr1_package_done();
    trinex::stnr1_package_init(BrovaPlacer::kTrinexPoints, 0);
  }
  return sum;
}

// A candidate in the heap; stale when the cell's entry changed since.
struct HeapEntry {
  double cost;
  unsigned cell;
  unsigned version;
};
// Lowest cost on top; of equal costs the lower cell index.
struct WorseFirst {
  // std::priority_queue puts the greatest element on top, so the worse candidate has to compare as
  // less. The cell index makes the order of equal costs definite.
  bool operator()(const HeapEntry& a, const HeapEntry& b) const {
    if (a.cost != b.cost) return a.cost > b.cost;
    return a.cell > b.cell;
  }
};

// The threshold of 1e-6 keeps rounding differences from counting as gains, which could move cells
// back and forth without end.
bool improves(double cost) { return cost < 0 && std::fabs(cost) >= 1e-6; }

// Inserts p into the sorted, duplicate-free list unless it is there.
void insertSorted(std::vector<Point>& pts, const Point& p) {
  auto it = std::lower_bound(pts.begin(), pts.end(), p, [](const Point& a, const Point& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  if (it != pts.end() && *it == p) return;
  pts.insert(it, p);
}

}  // namespace

// Gives each cell of the current and placed bins its best move, then applies the cheapest one and
// recomputes the cells it affects until the heap is empty. Afterwards placed bins that took part
// return to the current layer, and bin data and point sets are brought up to date.
bool BrovaPlacer::doFastPlaceMoves() {
  Timer timer;
  const bool hpwlOnly = _params.fastPlaceHPWL;
  const double beginSteiner = hpwlOnly ? 0.0 : steinerLength(*this);
  std::cout << "Beginning HPWL: " << estimateWL() << '\n';
  if (!hpwlOnly) std::cout << "Beginning Estimated Steiner Length: " << beginSteiner << '\n';
  std::cout << '\n' << "Starting Fast Place Moves" << '\n' << "    [" << std::flush;

  const unsigned numNodes = _rbplace.getNumNodes();
  std::vector<FastPlaceMove> moves(numNodes);
  std::vector<unsigned> versions(numNodes, 0);
  BitBoard board(numNodes);
  std::map<unsigned, bool> touchedBins;
  // Cached Steiner length of each net at the present placement; a negative value means it has to
  // be computed.
  std::vector<double> netLens(_hgWDim.getNumEdges(), -1.0);
  std::priority_queue<HeapEntry, std::vector<HeapEntry>, WorseFirst> heap;
  auto push = [&](unsigned cell) {
    // The version rises even when no gain is left, so an older heap entry of the cell becomes
    // stale instead of being applied.
    ++versions[cell];
    if (improves(moves[cell].cost)) heap.push({moves[cell].cost, cell, versions[cell]});
  };

  for (const std::vector<BrovaBin*>* list : {_curLayerBins, &_placedBins})
    for (BrovaBin* b : *list) {
      if (b == nullptr) continue;
      for (unsigned c : b->_cellIds) {
        moves[c].cell = c;
        moves[c].fromBin = b;
        chooseFastPlaceMove(moves[c], netLens);
        push(c);
      }
    }

  auto popStale = [&]() {
    while (!heap.empty() && heap.top().version != versions[heap.top().cell]) heap.pop();
  };
  for (popStale(); !heap.empty(); popStale()) {
    // best refers into moves, and makeFastPlaceMove exchanges its two bins. The loop over the
    // board may overwrite it, so the affected cells and touchedBins are gathered first.
    FastPlaceMove& best = moves[heap.top().cell];
    heap.pop();
    makeFastPlaceMove(best);
    ++_numFastPlaceMoves;
    std::cout << "+" << std::flush;

    board.clear();
    addCellsNeedingUpdate(best.fromBin, board);
    addCellsNeedingUpdate(best.toBin, board);
    addCellsNeedingUpdate(best.cell, board);
    // Must precede the new choices, which would otherwise compare against lengths from before the
    // move.
    invalidateNetLens(best.cell, netLens);
    touchedBins[best.fromBin->_binNum] = true;
    touchedBins[best.toBin->_binNum] = true;
    for (unsigned v : board.getIndicesOfSetBits()) {
      if (moves[v].cell == UINT_MAX) continue;
      chooseFastPlaceMove(moves[v], netLens);
      push(v);
    }
  }
  _numFastPlaceMoves = 1;
  std::cout << "]" << '\n';

  std::vector<BrovaBin*>& cur = *_curLayerBins;
  std::vector<BrovaBin*> stay;
  for (BrovaBin* b : _placedBins) {
    if (b == nullptr) continue;
    // A placed bin that gained or lost a cell no longer counts as placed: it goes back to the
    // current layer and its cells lose the placed mark.
    if (touchedBins.count(b->_binNum) == 0) {
      stay.push_back(b);
      continue;
    }
    cur.push_back(b);
    for (unsigned c : b->_cellIds) _placed[c] = false;
  }
  _placedBins.swap(stay);
  const std::vector<BrovaBin*> copy = cur;
  _layerBins[0] = copy;
  _layerBins[1] = copy;

  BrovaSplitterParams& sp = _params.splitterParams;
  const bool congestionWS = sp.congestionWS, fastCongestionWS = sp.fastCongestionWS;
  // The two congestion settings are off only while the bins are updated and are put back right
  // after.
  sp.congestionWS = sp.fastCongestionWS = false;
  for (BrovaBin* b : *_curLayerBins)
    if (b != nullptr) updateInfoAboutBin(b);
  sp.congestionWS = congestionWS;
  sp.fastCongestionWS = fastCongestionWS;

  // Clearing _placed moves pins between the fixed and movable sets that calcFastPlaceCost reads,
  // so both are built anew.
  buildPointSetsFromScratch();
  const double endSteiner = hpwlOnly ? 0.0 : steinerLength(*this);
  const double endWL = estimateWL();
  timer.stop();
  brovaTimer::FastPlaceMoveTime += timer.getUserTime();
  std::cout << "Fast Place Movement took " << timer << '\n'
            << '\n'
            << "Ending HPWL: " << endWL << '\n';
  if (!hpwlOnly) std::cout << "Ending Estimated Steiner Length: " << endSteiner << '\n' << '\n';
  return !_curLayerBins->empty();
}

// Tries the same relative position in each neighbour with room. A cell a quarter of the way across
// a bin from 0 to 100 lands at 225 in a neighbour from 200 to 300. Cost starts at 0 for staying,
// so only a shortening move is chosen, and on a tie the neighbour seen first stays.
void BrovaPlacer::chooseFastPlaceMove(FastPlaceMove& move, std::vector<double>& netLens) {
  const unsigned cell = move.cell;
  BrovaBin* from = move.fromBin;
  move.cost = 0.0;
  move.toBin = from;
  move.target = _placement[cell];
  const double a = _hgWDim.getNodeWeight(cell);
  const Point ll = from->_bbox.getBottomLeft(), ur = from->_bbox.getTopRight();
  const Point loc = _placement[cell];
  const Point rel((loc.x - ll.x) / (ur.x - ll.x), (loc.y - ll.y) / (ur.y - ll.y));
  for (const BrovaBin::BinList* list : {&from->_above, &from->_below, &from->_left, &from->_right})
    for (BrovaBin* nb : *list) {
      if (nb == nullptr) continue;
      const double free = nb->_capacity - nb->_totalCellArea;
      // A cell that fills the free area exactly still fits, within the tolerance of equalDouble.
      if (a > free && !equalDouble(a, free)) continue;
      const Point nll = nb->_bbox.getBottomLeft(), nur = nb->_bbox.getTopRight();
      const Point p(std::fma(rel.x, nur.x - nll.x, nll.x), std::fma(rel.y, nur.y - nll.y, nll.y));
      const double delta = calcFastPlaceCost(cell, p, netLens);
      if (delta < move.cost && !equalDouble(delta, move.cost)) {
        move.cost = delta;
        move.toBin = nb;
        move.target = p;
      }
    }
}

// Returns the change in summed net length if the cell moved to newLoc, negative for a gain;
// nothing is moved. Large nets and HPWL mode compare bounding boxes, the rest compare Steiner
// estimates.
double BrovaPlacer::calcFastPlaceCost(unsigned cell, const Point& newLoc,
                                      std::vector<double>& netLens) {
  const Point loc = _placement[cell];
  const bool placed = _placed[cell];
  const bool hpwlOnly = _params.fastPlaceHPWL;
  std::vector<Point>& others = _fastPlaceOthers;
  double total = 0.0;
  for (const HGFEdge* e : _hgWDim.getNodeByIdx(cell).edges()) {
    const unsigned net = e->getIndex();
    const BBox pb = getPinLocation(cell, net);
    const Point pin((pb.xMin + pb.xMax) / 2, (pb.yMin + pb.yMax) / 2);
    const Point newPin = pin - loc + newLoc;
    others.clear();
    bool skipped = false;
    auto take = [&](const std::vector<PtSetPoint>& set, bool own) {
      for (const PtSetPoint& p : set) {
        // The cell's own pin has to be left out once. A point of higher multiplicity stays,
        // because other pins share it.
        if (own && !skipped && p.multiplicity == 1 && p.location == pin) {
          skipped = true;
          continue;
        }
        others.push_back(p.location);
      }
    };
    take(_fixedPointSets[net], placed);
    take(_movablePointSets[net], !placed);
    if (others.empty()) continue;

    if (hpwlOnly || others.size() > 19) {
      // Sorting and merging do not change a box.
      BBox box;
      bool bothInside = false;
      for (const Point& p : others) {
        box += p;
        // The box only grows, so once it holds both the old and the new pin the remaining points
        // cannot change the result of zero.
        if (box.contains(pin) && box.contains(newPin)) {
          bothInside = true;
          break;
        }
      }
      if (bothInside) continue;
      BBox oldBox = box, newBox = box;
      oldBox += pin;
      newBox += newPin;
      total += newBox.getHalfPerim() - oldBox.getHalfPerim();
      continue;
    }

    std::sort(others.begin(), others.end(), [](const Point& a, const Point& b) {
      return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    others.erase(std::unique(others.begin(), others.end()), others.end());
    const bool bi1st = _params.fastPlaceBI1ST, trnx = _params.fastPlaceTrnx;
    // The old length covers the net's pins at their present places, so it is the same whichever
    // cell asks and can be reused until invalidateNetLens.
    double oldLen = netLens[net];
    if (oldLen < 0) {
      std::vector<Point> pts(others);
      insertSorted(pts, pin);
      oldLen = calculateSteinerFromPointSet(pts, bi1st, trnx);
      netLens[net] = oldLen;
    }
    insertSorted(others, newPin);
    total += calculateSteinerFromPointSet(others, bi1st, trnx) - oldLen;
  }
  return total;
}

void BrovaPlacer::makeFastPlaceMove(FastPlaceMove& move) {
  const unsigned cell = move.cell;
  std::vector<unsigned> fromCells = move.fromBin->_cellIds;
  auto it = std::find(fromCells.begin(), fromCells.end(), cell);
  zovfatal(it != fromCells.end(), "cell has to be in the source to remove it");
  fromCells.erase(it);
  move.fromBin->resetCellIds(fromCells);
  // After the swap move.fromBin is the cell's new bin and move.toBin the one it left, so the entry
  // is ready for the next choice.
  std::swap(move.fromBin, move.toBin);
  std::vector<unsigned> toCells = move.fromBin->_cellIds;
  toCells.push_back(cell);
  move.fromBin->resetCellIds(toCells);
  _placement[cell] = move.target;
  updatePointSetsForMovedCell(cell);
}

// The free area of bin decides whether cells of its neighbours can move in, so those are chosen
// again; the bin's own cells are not added here.
void BrovaPlacer::addCellsNeedingUpdate(BrovaBin* bin, BitBoard& board) const {
  for (const BrovaBin::BinList* list : {&bin->_above, &bin->_below, &bin->_left, &bin->_right})
    for (const BrovaBin* nb : *list)
      if (nb != nullptr)
        for (unsigned c : nb->_cellIds) board.setBit(c);
}

// The moved pins change the cost for each cell on the same nets, including the cell itself.
void BrovaPlacer::addCellsNeedingUpdate(unsigned cell, BitBoard& board) const {
  for (const HGFEdge* e : _hgWDim.getNodeByIdx(cell).edges())
    for (const HGFNode* n : e->nodes()) board.setBit(n->getIndex());
}

// Exchanges the two cells between the bins; UINT_MAX for one makes it a one-way move. The placed
// mark is cleared for cellB, which enters binA, but left as it is for cellA.
void BrovaPlacer::swapCells(BrovaBin* binA, unsigned cellA, BrovaBin* binB, unsigned cellB) {
  auto exchange = [this](BrovaBin* bin, unsigned out, unsigned in, bool clearPlaced) {
    std::vector<unsigned> cells = bin->_cellIds;
    if (out != UINT_MAX) {
      auto it = std::find(cells.begin(), cells.end(), out);
      zovfatal(it != cells.end(), "cell has to be in the source to remove it");
      cells.erase(it);
    }
    if (in != UINT_MAX) {
      cells.push_back(in);
      if (clearPlaced) _placed[in] = false;
    }
    bin->resetCellIds(cells);
    updateInfoAboutBin(bin);
  };
  exchange(binA, cellA, cellB, true);
  exchange(binB, cellB, cellA, false);
}
