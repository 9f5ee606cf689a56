// Per-net point sets of pins on final and on movable nodes, pin locations,
// the wirelength of a point set and the placer's wirelength estimate.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <span>

#include "HGraph/hgWDims.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "steiner/b1Steiner.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

// Sorts, then compacts in place: kept counts the entries written and never passes i, so no unread
// entry is overwritten. Only neighbours are compared, so the sort has to bring equal locations
// together. Entries (1,2)x1, (1,2)x2, (3,0)x1 end as (1,2)x3, (3,0)x1.
void sortAndUniquefyPointSet(std::vector<BrovaPlacer::PtSetPoint>& set) {
  std::sort(set.begin(), set.end());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (kept > 0 && sameXY(set[kept - 1].location, set[i].location)) {
      set[kept - 1].multiplicity += set[i].multiplicity;
      continue;
    }
    set[kept++] = set[i];
  }
  set.resize(kept);
}

// Without useActualPinLocs, and for a movable node in either case, the pin counts as lying at the
// node's placement location. Only a fixed node with the option on gets its pin's offset box, and
// then a net the node is not on is fatal.
BBox BrovaPlacer::getPinLocation(unsigned node, unsigned net) const {
  const Point& p = _placement[node];
  if (!(_params.useActualPinLocs && _rbplace.isFixed(node))) return BBox(p);
  const auto edges = _hgWDim.getNodeByIdx(node).edges();
  // The offset lookup takes the net's position in the node's edge list, not the net's index, so
  // that position is searched for first.
  unsigned k = 0;
  while (k < edges.size() && edges[k]->getIndex() != net) ++k;
  zovfatal(k < edges.size(), "Node " << node << " is not on net " << net);
  BBox b = _hgWDim.edgesOnNodePinOffsetBBox(k, node, _placement.getOrient(node));
  b.xMin += p.x;
  b.xMax += p.x;
  b.yMin += p.y;
  b.yMax += p.y;
  return b;
}

namespace {

// Which sets of a net a rebuild refreshes.
enum SetSides : unsigned { kFixed = 1, kMovable = 2, kBoth = 3 };

// Pin centres of one rebuild, by side; reused from net to net.
std::vector<Point> fixedScratch, movableScratch;

// The set sortAndUniquefyPointSet makes of these points (each of
// multiplicity 1), sorting the 16-byte points rather than the set entries.
void storeSorted(std::vector<Point>& points, std::vector<BrovaPlacer::PtSetPoint>& set) {
  std::sort(points.begin(), points.end(), lessXY);
  set.clear();
  for (const Point& p : points) {
    if (!set.empty() && sameXY(set.back().location, p)) {
      ++set.back().multiplicity;
      continue;
    }
    set.push_back({p, 1});
  }
}

}  // namespace

// One walk over the net's pins serves every rebuild.
static void rebuildSets(const BrovaPlacer& pl, unsigned net, unsigned sides,
                        std::vector<BrovaPlacer::PtSetPoint>* fixed,
                        std::vector<BrovaPlacer::PtSetPoint>* movable) {
  // All rebuilds share these two vectors, so they must run one after another; clearing drops the
  // previous net's points and keeps the memory.
  fixedScratch.clear();
  movableScratch.clear();
  const std::span<const unsigned> pins = pl._netlistIndex.netNodes(net);
  // Large nets: the locations of later pins are asked for ahead of use.
  constexpr std::size_t kAhead = 16;
  for (std::size_t i = 0; i < pins.size(); ++i) {
    if (i + kAhead < pins.size()) __builtin_prefetch(&pl._placement[pins[i + kAhead]]);
    const unsigned node = pins[i];
    const bool placed = pl._placed[node];
    // The side is tested before the location is computed, so a one-sided rebuild spends nothing on
    // the other pins. With sides = kFixed, a placed pin passes and an unplaced one is skipped.
    if (placed ? !(sides & kFixed) : !(sides & kMovable)) continue;
    const BBox b = pl.getPinLocation(node, net);
    (placed ? fixedScratch : movableScratch)
        .emplace_back((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }
  // Only the requested sets are written. A requested side without pins still goes through
  // storeSorted, which empties its set.
  if (sides & kFixed) storeSorted(fixedScratch, *fixed);
  if (sides & kMovable) storeSorted(movableScratch, *movable);
}

void BrovaPlacer::buildBothPointSetsForEdge(unsigned net) {
  rebuildSets(*this, net, kBoth, &_fixedPointSets[net], &_movablePointSets[net]);
}

// "Fixed" here means that _placed is set for the node. A one-sided rebuild is enough while those
// flags stand still; a cell whose flag changes leaves one set and enters the other, so its nets
// need both.
void BrovaPlacer::buildFixedPointSetForEdge(unsigned net) {
  rebuildSets(*this, net, kFixed, &_fixedPointSets[net], &_movablePointSets[net]);
}

void BrovaPlacer::buildMovablePointSetForEdge(unsigned net) {
  rebuildSets(*this, net, kMovable, &_fixedPointSets[net], &_movablePointSets[net]);
}

// The per-net builders index both vectors by net without growing them, so the sizes are set before
// the first build.
void BrovaPlacer::buildPointSetsFromScratch() {
  const unsigned numEdges = _hgWDim.getNumEdges();
  _fixedPointSets.resize(numEdges);
  _movablePointSets.resize(numEdges);
  for (unsigned e = 0; e < numEdges; ++e) buildBothPointSetsForEdge(e);
}

namespace {

// Rebuilds the chosen sets of every net of the cells, each net once, in the
// order the cells reach them; the sets, pin lists and pin locations of later
// nets are asked for ahead of use.
template <class Rebuild>
void updateNetsOfCells(const BrovaPlacer& pl, const std::vector<unsigned>& cells, BitBoard& done,
                       Rebuild rebuild) {
  const NetlistIndex& index = pl._netlistIndex;
  done.clear();
  for (unsigned c : cells)
    for (const unsigned net : index.nodeNets(c)) done.setBit(net);
  const std::vector<unsigned>& nets = done.getIndicesOfSetBits();
  constexpr std::size_t kAhead = 8;
  for (std::size_t k = 0; k < nets.size(); ++k) {
    // Prefetching is staged so that each step can use what an earlier one asked for: 16 nets ahead
    // the start entry and the sets, 8 ahead the pin list, 4 ahead the locations of at most 8 pins.
    // It affects speed only, not results.
    if (k + 2 * kAhead < nets.size()) {
      const unsigned ahead = nets[k + 2 * kAhead];
      index.prefetchNetStart(ahead);
      __builtin_prefetch(&pl._fixedPointSets[ahead]);
      __builtin_prefetch(&pl._movablePointSets[ahead]);
    }
    if (k + kAhead < nets.size()) index.prefetchNetNodes(nets[k + kAhead]);
    if (k + kAhead / 2 < nets.size()) {
      const std::span<const unsigned> pins = index.netNodes(nets[k + kAhead / 2]);
      for (const unsigned node : pins.first(std::min<std::size_t>(pins.size(), 8)))
        __builtin_prefetch(&pl._placement[node]);
    }
    rebuild(nets[k]);
  }
}

}  // namespace

void BrovaPlacer::updatePointSetsForBin(const BrovaBin& bin) {
  updateNetsOfCells(*this, bin._cellIds, _pointSetEdgesUpdated,
                    [this](unsigned net) { buildBothPointSetsForEdge(net); });
}

void BrovaPlacer::updatePointSetsForPartitionedOrFPedBin(const BrovaBin& bin) {
  updateNetsOfCells(*this, bin._cellIds, _pointSetEdgesUpdated,
                    [this](unsigned net) { buildMovablePointSetForEdge(net); });
}

void BrovaPlacer::updatePointSetsForMovedPlacedCells(const std::vector<unsigned>& cells) {
  updateNetsOfCells(*this, cells, _pointSetEdgesUpdated,
                    [this](unsigned net) { buildFixedPointSetForEdge(net); });
}

// Rebuilds the side that holds the cell now, so _placed must be the same as when the sets were
// last built; otherwise the other set keeps the old location.
void BrovaPlacer::updatePointSetsForMovedCell(unsigned cell) {
  const bool placed = _placed[cell];
  for (const HGFEdge* e : _hgWDim.getNodeByIdx(cell).edges()) {
    if (placed)
      buildFixedPointSetForEdge(e->getIndex());
    else
      buildMovablePointSetForEdge(e->getIndex());
  }
}

void BrovaPlacer::updatePointSetsForBins(const std::vector<BrovaBin*>& bins) {
  Timer t;
  _pointSetEdgesUpdated.clear();
  for (const BrovaBin* b : bins) {
    if (b == nullptr) continue;
    for (unsigned c : b->_cellIds)
      for (const unsigned net : _netlistIndex.nodeNets(c)) {
        // The board is cleared once for the whole list, so a net shared by several bins is rebuilt
        // at its first cell only.
        if (_pointSetEdgesUpdated.isBitSet(net)) continue;
        _pointSetEdgesUpdated.setBit(net);
        buildBothPointSetsForEdge(net);
      }
  }
  t.stop();
  brovaTimer::PointSetTime += t.getUserTime();
}

// Up to three points are solved exactly. From four on, the shortest result of the chosen
// heuristics counts, and with neither chosen the result is DBL_MAX.
double BrovaPlacer::calculateSteinerFromPointSet(const std::vector<Point>& points, bool useBI1ST,
                                                 bool useTrinex) {
  const std::size_t n = points.size();
  if (n <= 1) return 0.0;
  if (n == 2) return std::fabs(points[0].x - points[1].x) + std::fabs(points[0].y - points[1].y);
  if (n == 3) {
    // For three points the half-perimeter of the bounding box is the optimum: (0,0), (4,1), (2,5)
    // give 4 + 5 = 9, reached by joining at (2,1).
    double xMin = points[0].x, xMax = xMin, yMin = points[0].y, yMax = yMin;
    for (const Point& p : points) {
      xMin = std::min(xMin, p.x);
      xMax = std::max(xMax, p.x);
      yMin = std::min(yMin, p.y);
      yMax = std::max(yMax, p.y);
    }
    return (xMax - xMin) + (yMax - yMin);
  }
  double best = DBL_MAX;
  if (useBI1ST) best = std::min(best, BatchedI1Steiner(points).getSteinerLength());
  if (useTrinex) {
    // The calls below pass 4 * size as a bound, so n may be at most a quarter of the array length.
    zovfatal(n <= kTrinexPoints / 4, "didn't allocate enough mem for this");
    zovfatal(_trnxPt.size() >= kTrinexPoints && _trnxParent.size() >= kTrinexPoints,
             "The Trinex estimate was asked for, but the placer did not prepare it");
    for (std::size_t i = 0; i < n; ++i) _trnxPt[i] = trinex::point{points[i].x, points[i].y};
    const std::int64_t size = static_cast<std::int64_t>(n);
    std::int64_t m = size, rounds = 0, phases = 0;
    const double l1 = trinex::stnr1(m, 4 * size, _trnxPt.data(), _trnxParent.data(), rounds, 999999,
                                    phases, 999999, 999999, 999999, 0.0, 0);
    // The second run starts from the reversed array, and the shorter of the two lengths is used.
    std::reverse(_trnxPt.begin(), _trnxPt.begin() + size);
    m = size;
    const double l2 = trinex::stnr1(m, 4 * size, _trnxPt.data(), _trnxParent.data(), rounds, 999999,
                                    phases, 999999, 999999, 999999, 0.0, 0);
    best = std::min({best, l1, l2});
  }
  return best;
}

double BrovaPlacer::estimateWL() const { return _rbplace.evalHPWL(_placement, _hgWDim, true); }

// A length cannot be negative, so -1 marks an entry as no longer valid.
void BrovaPlacer::invalidateNetLens(unsigned cell, std::vector<double>& netLens) const {
  for (const HGFEdge* e : _hgWDim.getNodeByIdx(cell).edges()) netLens[e->getIndex()] = -1.0;
}

double calcDistance(const BrovaBin& a, const BrovaBin& b) {
  const Point pa = a.getCenter(), pb = b.getCenter();
  return std::fabs(pa.x - pb.x) + std::fabs(pa.y - pb.y);
}

// Returns the nearest bin that can take the area, or null with *distance left at DBL_MAX. *cell
// stays UINT_MAX when the area fits as it is; otherwise it names the cell that has to leave the
// bin first. Nothing is moved here.
BrovaBin* BrovaPlacer::findNearestBin(std::vector<BrovaBin*> bins, const BrovaBin& bin, double area,
                                      unsigned* cell, double* distance) const {
  *cell = UINT_MAX;
  *distance = DBL_MAX;
  BrovaBin* result = nullptr;
  for (BrovaBin*& entry : bins) {
    if (entry == nullptr) continue;
    const double free = entry->_capacity - entry->_totalCellArea;
    if (free < 1e-6) {
      entry = nullptr;
      continue;
    }
    const double d = calcDistance(bin, *entry);
    // Only strictly farther bins are skipped, so among equally near usable bins the last one wins.
    if (d > *distance) continue;
    if (area <= free) {
      result = entry;
      *cell = UINT_MAX;
      *distance = d;
      continue;
    }
    unsigned best = UINT_MAX;
    double bestW = DBL_MAX;
    for (unsigned c : entry->_cellIds) {
      if (!_rbplace.isCoreCell(c) || _rbplace.isFixed(c)) continue;
      const double w = _hgWDim.getNodeWeight(c);
      // The leaving cell must free enough room yet be smaller than the incoming area, and the
      // smallest such cell is taken. With area 10 and free 4 the weight must lie in [6, 10), so of
      // 5, 7 and 9 the choice is 7.
      if (area - free <= w && w < area && w < bestW) {
        best = c;
        bestW = w;
      }
    }
    if (best == UINT_MAX) continue;
    result = entry;
    *cell = best;
    *distance = d;
  }
  return result;
}
