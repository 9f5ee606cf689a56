/*
 * Builds the rectangular bins of the placer: each holds a stretch of core rows, the cells assigned
 * to it and the capacity and area figures derived from both. The rows and their start and end
 * offsets are parallel vectors, and an offset is a pair of sub-row index and site index, with both
 * ends included. The constructors first settle the rows and sites, then the cell areas, because
 * the areas are rounded to the row grid and written into the shared netlist as weights. Later
 * steps such as the median and resetCellIds read those weights back. Bins can be merged into
 * composites, relinked to their neighbours, given new cells or rows, and tested for whether their
 * macros call for floorplanning.
 */
#include "topdown/brovaBin.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>

#include "HGraph/hgWDims.h"
#include "Placement/symmetry.h"
#include "RBPlace/rbRows.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovassert.h"
#include "topdown/brovaPlacer.h"

// Shared by all bins and raised without locking. Composites draw a fresh number too, whereas the
// constructor that copies from a pointer keeps the number of its source.
unsigned BrovaBin::_nextBinNum = 0;

namespace {

// Orders cell ids by their weight 0 (the rounded area).
struct CompareCellIdsByArea {
  const HGraphWDimensions* hg;
  bool operator()(unsigned a, unsigned b) const {
    return hg->getNodeWeight(a) < hg->getNodeWeight(b);
  }
};

}  // namespace

// Takes rows and offsets that are already cut to the bin. The netlist must be the placer's own,
// because weights are written through the placer and read through _hgraph. Neighbours are stored
// on this side only; linkNeighbors has to be called to make the links mutual.
BrovaBin::BrovaBin(const std::vector<unsigned>& cells, const HGraphWDimensions& hgraph,
                   RowPtrIt rowsBegin, RowPtrIt rowsEnd, const Offsets& startOffsets,
                   const Offsets& endOffsets, const BinList& above, const BinList& below,
                   const BinList& left, const BinList& right, const BrovaPlacer* placer,
                   const std::string& name)
    : _coreRows(rowsBegin, rowsEnd),
      _startOffsets(startOffsets),
      _endOffsets(endOffsets),
      _cellIds(cells),
      _name(name),
      _binNum(_nextBinNum++),
      _hgraph(&hgraph),
      _placer(placer),
      _centerOfGravity(DBL_MAX, DBL_MAX),
      _above(above),
      _below(below),
      _left(left),
      _right(right),
      _sibling(this) {
  zovfatal(placer != nullptr, "A bin needs the placer it belongs to");
  zovfatal(&placer->getHGraph() == &hgraph, "A bin must use its placer's netlist");
  zovfatal(_coreRows.size() == _startOffsets.size() && _coreRows.size() == _endOffsets.size(),
           "Bin " << name << ": " << _coreRows.size() << " rows but " << _startOffsets.size()
                  << " start and " << _endOffsets.size() << " end offsets");

  computeAvgRowDistance();
  const RowSummary rows = summarizeRows();
  if (_placer->getParams().cogLocation) computeCenterOfGravity();

  if (_numSites == 0) {
    if (_cellIds.empty()) {
      _medianCellArea = 0.0;
      return;
    }
    zovwarn(false, "bin with no sites\n");
  } else {
    // The lowest row height is applied to the whole site length. Two rows of 100 sites of width 2,
    // with heights 10 and 12, give 400 * 10 = 4000.
    _capacity = rows.rawCapacity * rows.minHeight;
  }
  computeCellFigures(rows.minSpacing, rows.minHeight);
  computeMedianCellArea();
  reportOverCapacity();
}

// Averages the gaps between consecutive rows as stored; the absolute value lets them run upwards
// or downwards. Rows at 0, 10 and 30 give 15, and fewer than two rows give 0.
void BrovaBin::computeAvgRowDistance() {
  _avgRowDistance = 0.0;
  const std::size_t n = _coreRows.size();
  if (n < 2) return;
  double sum = 0.0;
  for (std::size_t i = 1; i < n; ++i)
    sum += std::fabs(_coreRows[i]->getY() - _coreRows[i - 1]->getY());
  _avgRowDistance = sum / static_cast<double>(n - 1);
}

// Recounts _numSites from zero but only ever grows _bbox, so a caller that must keep its box has
// to save and restore it. Without rows, minSpacing and minHeight stay at DBL_MAX and must not be
// used as a grid.
BrovaBin::RowSummary BrovaBin::summarizeRows() {
  RowSummary s;
  s.minSpacing = DBL_MAX;
  s.minHeight = DBL_MAX;
  _numSites = 0;
  for (unsigned i = 0; i < _coreRows.size(); ++i) {
    const RBPCoreRow& row = *_coreRows[i];
    const unsigned sites = getContainedSitesInCoreRow(i);
    _numSites += sites;
    s.rawCapacity += sites * row.getSiteWidth();
    _bbox.add(getContainedLeftEdge(i), row.getY());
    _bbox.add(getContainedRightEdge(i), row.getY() + row.getHeight());
    s.minSpacing = std::min(s.minSpacing, row.getSiteSpacing());
    s.minHeight = std::min(s.minHeight, row.getHeight());
  }
  return s;
}

// Measures each cell in whole site spacings by whole row heights and stores that area as its
// weight. The weight lives in the netlist, not in the bin, so the last bin to compute a cell sets
// the value that others see. The average width and height use the raw sizes.
void BrovaBin::computeCellFigures(double minSpacing, double minHeight) {
  _totalCellArea = _totalMacroArea = _largestCellArea = 0.0;
  _avgCellWidth = _avgCellHeight = 0.0;
  // Without rows there is no grid to round to: the raw area is kept and no
  // weight is written.
  const bool haveGrid = !_coreRows.empty() && minSpacing > 0.0 && minHeight > 0.0;
  HGraphWDimensions& weights = _placer->netlistForUpdate();
  double sumW = 0.0, sumH = 0.0;
  for (unsigned id : _cellIds) {
    zovfatal(id < _hgraph->getNumNodes(), "cellId " << id << " is too large for a netlist of "
                                                    << _hgraph->getNumNodes() << " nodes");
    const double w = _hgraph->getNodeWidth(id);
    const double h = _hgraph->getNodeHeight(id);
    double area = w * h;
    if (haveGrid) {
      area =
          wholeSteps(w, minSpacing, true) * minSpacing * wholeSteps(h, minHeight, true) * minHeight;
      weights.setWeight(id, area);
    }
    _totalCellArea += area;
    if (_hgraph->isNodeMacro(id)) _totalMacroArea += area;
    _largestCellArea = std::max(_largestCellArea, area);
    sumW += w;
    sumH += h;
  }
  if (!_cellIds.empty()) {
    _avgCellWidth = sumW / static_cast<double>(_cellIds.size());
    _avgCellHeight = sumH / static_cast<double>(_cellIds.size());
  }
}

// A selection, not a sort: only the middle position is settled.
void BrovaBin::computeMedianCellArea() {
  _medianCellArea = 0.0;
  if (_cellIds.empty()) return;
  // With an even count this is the upper of the two middle positions: 4 cells give index 2, as do
  // 5 cells.
  const std::size_t m = _cellIds.size() / 2;
  // Reorders _cellIds in place, so nothing may rely on the cells keeping the order they were
  // passed in. The weights must already be set, which is why this runs after computeCellFigures.
  std::nth_element(_cellIds.begin(), _cellIds.begin() + static_cast<std::ptrdiff_t>(m),
                   _cellIds.end(), CompareCellIdsByArea{_hgraph});
  _medianCellArea = _hgraph->getNodeWeight(_cellIds[m]);
}

void BrovaBin::reportOverCapacity() const {
  if (!(_totalCellArea > _capacity) || _placer->getParams().verb.forMajStats <= 1) return;
  std::cout << "Warning: bin's cell area exceeds bin's capacity by "
            << (_totalCellArea - _capacity) / _capacity * 100 << "%" << '\n'
            << " Total Cell Area: " << _totalCellArea << '\n'
            << " Capacity:        " << _capacity << '\n';
}

// Adds up whole sub-rows, except that the last counts only up to its end site and the first loses
// the sites before its start. With sub-rows of 10 sites, start (0,4) and end (2,2) give 6 + 10 + 3
// = 19. When both ends lie in one sub-row, the end is added before the start is taken off, so 4 to
// 6 gives 7 - 4 = 3. An end sub-row before the start sub-row gives 0.
unsigned BrovaBin::getContainedSitesInCoreRow(unsigned row) const {
  const BinRowOffset& s = _startOffsets[row];
  const BinRowOffset& e = _endOffsets[row];
  if (e.first < s.first) return 0;
  const RBPCoreRow& r = *_coreRows[row];
  unsigned sites = 0;
  for (unsigned k = s.first; k <= e.first; ++k) {
    sites += (k == e.first) ? e.second + 1 : r._subRows[k].getNumSites();
    if (k == s.first) sites -= s.second;
  }
  return sites;
}

double BrovaBin::getContainedLeftEdge(unsigned row) const {
  const RBPCoreRow& r = *_coreRows[row];
  const BinRowOffset& s = _startOffsets[row];
  return r._subRows[s.first].getXStart() + s.second * r.getSiteSpacing();
}

// The last site contributes its width rather than its spacing, so a gap after it is left out. From
// x = 0, end site 9 with spacing 2 and width 1.5 ends at 19.5.
double BrovaBin::getContainedRightEdge(unsigned row) const {
  const RBPCoreRow& r = *_coreRows[row];
  const BinRowOffset& e = _endOffsets[row];
  return r._subRows[e.first].getXStart() + e.second * r.getSiteSpacing() + r.getSiteWidth();
}

// Uses the height of this row, so with mixed heights the sum over the rows can exceed _capacity,
// which is based on the lowest row.
double BrovaBin::getContainedAreaInCoreRow(unsigned row) const {
  const RBPCoreRow& r = *_coreRows[row];
  return getContainedSitesInCoreRow(row) * r.getHeight() * r.getSiteWidth();
}

// The result is the midpoint of the box around the contained row stretches; cells play no part in
// it. As a side effect _bbox is rebuilt from the rows, replacing any box set earlier. A bin
// without rows gets the origin and keeps a cleared box.
void BrovaBin::computeCenterOfGravity() {
  _bbox.clear();
  for (unsigned i = 0; i < _coreRows.size(); ++i) {
    const RBPCoreRow& row = *_coreRows[i];
    _bbox.add(getContainedLeftEdge(i), row.getY());
    _bbox.add(getContainedRightEdge(i), row.getY() + row.getHeight());
  }
  if (_coreRows.empty()) {
    _centerOfGravity = Point(0.0, 0.0);
    return;
  }
  _centerOfGravity = Point((_bbox.xMin + _bbox.xMax) * 0.5, (_bbox.yMin + _bbox.yMax) * 0.5);
}

// Without cogLocation the centre follows _bbox on each call. With it the stored point is returned,
// and DBL_MAX marks a point that computeCenterOfGravity has not filled in yet.
Point BrovaBin::getCenter() const {
  if (!_placer->getParams().cogLocation)
    return Point((_bbox.xMin + _bbox.xMax) * 0.5, (_bbox.yMin + _bbox.yMax) * 0.5);
  zovfatal(_centerOfGravity.x != DBL_MAX && _centerOfGravity.y != DBL_MAX,
           "getCenter() called but _centerOfGravity not initialized.");
  return _centerOfGravity;
}

// --- construction from candidate rows, resets ---

BrovaBin::BrovaBin(const std::vector<unsigned>& cells, const HGraphWDimensions& hgraph,
                   const RowPtrs& candidateRows, const BBox& box, const BinList& above,
                   const BinList& below, const BinList& left, const BinList& right,
                   const BrovaPlacer* placer, const std::string& name)
    : _cellIds(cells),
      _name(name),
      _binNum(_nextBinNum++),
      _hgraph(&hgraph),
      _placer(placer),
      _centerOfGravity(DBL_MAX, DBL_MAX),
      _above(above),
      _below(below),
      _left(left),
      _right(right),
      _sibling(this) {
  zovfatal(placer != nullptr, "A bin needs the placer it belongs to");
  zovfatal(&placer->getHGraph() == &hgraph, "A bin must use its placer's netlist");
  // Must come first: it fills _coreRows and both offset vectors, from which the row distance, the
  // sites and the box are then derived.
  compStartAndEndOffsets(box, candidateRows);
  computeAvgRowDistance();
  const RowSummary rows = summarizeRows();
  if (_placer->getParams().cogLocation) computeCenterOfGravity();

  // The box found from the rows is snapped to sites and rows, so it may differ from the one asked
  // for. That only warns, and the bin goes on with its own box.
  if (!equalDouble(_bbox.xMax, box.xMax) || !equalDouble(_bbox.xMin, box.xMin) ||
      !equalDouble(_bbox.yMax, box.yMax) || !equalDouble(_bbox.yMin, box.yMin)) {
    zovwarn(false, " boundary bbox does not match computed bbox");
    zovwarn(false, " (if running from floorplanned bins, this is probably OK)");
  }
  // Stricter than the constructor that is given its rows, which accepts a bin without sites: here
  // the box has to catch at least one site.
  zovfatal(_numSites != 0, "bin with no sites");
  _capacity = rows.rawCapacity * rows.minHeight;
  computeCellFigures(rows.minSpacing, rows.minHeight);
  computeMedianCellArea();
  reportOverCapacity();
}

// The first row stands for the grid of the whole bin. Without rows there is nothing to compare
// with and no macro counts as far below.
bool BrovaBin::isMacroFarBelowGrid(unsigned c) const {
  return !_coreRows.empty() && _hgraph->isNodeMacro(c) &&
         farBelowRowGrid(_hgraph->getNodeWidth(c), _hgraph->getNodeHeight(c),
                         _coreRows[0]->getSiteSpacing(), _coreRows[0]->getHeight());
}

std::size_t BrovaBin::searchedCellCount() const {
  if (!_hgraph) return _cellIds.size();
  std::size_t n = 0;
  for (unsigned c : _cellIds) n += !isMacroFarBelowGrid(c);
  return n;
}

// Replaces the cells and sums their areas anew from the weights already in the netlist, without
// rounding again. Every cell passed in must therefore have had its weight set before.
void BrovaBin::resetCellIds(const std::vector<unsigned>& cells) {
  // An empty list is expected when the bin held nothing but macros, as when removeMacros takes
  // them all out. The warning is for lists that would drop ordinary cell area.
  if (cells.empty() && !equalDouble(_totalCellArea, _totalMacroArea))
    zovwarn(false, "attempted reset with no cells");
  _cellIds = cells;
  // An ECO list follows the cells that move between bins.
  if (!_oracleCellIds.empty() && _placer->getParams().splitterParams.ECO) _oracleCellIds = cells;
  _largestCellArea = _totalCellArea = _totalMacroArea = 0.0;
  _avgCellWidth = _avgCellHeight = 0.0;
  const unsigned numNodes = _hgraph->getNumNodes();
  double sumW = 0.0, sumH = 0.0;
  for (unsigned id : _cellIds) {
    zovfatal(id < numNodes, "cellId is too large during reset");
    const double area = _hgraph->getNodeWeight(id);
    _totalCellArea += area;
    if (_hgraph->isNodeMacro(id)) _totalMacroArea += area;
    _largestCellArea = std::max(_largestCellArea, area);
    sumW += _hgraph->getNodeWidth(id);
    sumH += _hgraph->getNodeHeight(id);
  }
  if (!_cellIds.empty()) {
    _avgCellWidth = sumW / static_cast<double>(_cellIds.size());
    _avgCellHeight = sumH / static_cast<double>(_cellIds.size());
  }
  if (_totalCellArea > _capacity && _placer->getParams().verb.forMajStats > 0)
    std::cout << "After reset: bin's cell area exceeds bin's capacity by "
              << (_totalCellArea - _capacity) / _capacity * 100 << "%"
              << " after resetCellIds" << '\n'
              << " Total Cell Area: " << _totalCellArea << '\n'
              << " Capacity:        " << _capacity << '\n';
}

// Cuts the bin's own rows against _bbox again, for instance after the sub-rows have changed. The
// candidates are a copy, because the rows are cleared and then refilled by appending.
void BrovaBin::resetRows() {
  const RowPtrs candidates = _coreRows;
  _coreRows.clear();
  _startOffsets.clear();
  _endOffsets.clear();
  compStartAndEndOffsets(_bbox, candidates);
  computeAvgRowDistance();
  // Handled apart because summarizeRows would return DBL_MAX as the lowest height when no row is
  // left.
  if (_coreRows.empty()) {
    _numSites = 0;
    _capacity = 0.0;
  } else {
    // The box stays as it is: the summary's box additions are undone.
    const BBox keep = _bbox;
    const RowSummary rows = summarizeRows();
    _bbox = keep;
    _capacity = rows.rawCapacity * rows.minHeight;
  }
  if (_placer->getParams().cogLocation) computeCenterOfGravity();
  // The limit can only shrink here: a limit of 500 with a new capacity of 400 becomes 400, while a
  // limit of 300 stays.
  _cellAreaLimit = std::min(_capacity, _cellAreaLimit);
}

// Appends one entry to each of the three row vectors for every candidate the box catches, so
// callers start with empty vectors. Candidate order is kept, which makes it the row order that
// mergeRowsOf later relies on.
void BrovaBin::compStartAndEndOffsets(const BBox& box, const RowPtrs& candidates) {
  for (const RBPCoreRow* rowPtr : candidates) {
    const RBPCoreRow& row = *rowPtr;
    const std::vector<RBPSubRow>& subs = row._subRows;
    if (subs.empty()) continue;
    // Strict comparisons leave out a row that merely touches the box. This looks at the outer ends
    // only; a box lying in a gap between two sub-rows passes here and is dropped when the search
    // below reaches the end of subs.
    if (!(subs.front().getXStart() < box.xMax && box.xMin < subs.back().getXEnd())) continue;
    // The bottom edge belongs to the box and the top edge does not, so stacked boxes never share a
    // row. For a box from 0 to 20, rows at 0 and 10 are taken and a row at 20 goes to the box
    // above.
    if (!(box.yMin <= row.getY() && row.getY() < box.yMax)) continue;
    unsigned s = 0;
    while (s < subs.size() && !(subs[s].getXEnd() > box.xMin && subs[s].getXStart() < box.xMax))
      ++s;
    if (s == subs.size()) continue;
    const double spacing = row.getSiteSpacing();
    const double d = box.xMin - subs[s].getXStart();
    // Sites of a decimal spacing are not whole in binary: the box's edges
    // count to the site they meet, so that the bins on either side of a cut
    // share no site.
    unsigned startOff = d <= 0.0 ? 0u : static_cast<unsigned>(wholeSteps(d, spacing, true));
    if (startOff >= subs[s].getNumSites()) startOff = subs[s].getNumSites() - 1;
    unsigned e = s, endOff = 0;
    // Walks on to the last sub-row that starts before the right edge and trims it if it crosses
    // that edge. Take a sub-row of 10 sites from 0 to 20 with spacing 2, cut at x = 6. The left
    // bin has 14 / 2 = 7 sites beyond its edge and ends at site 9 - 7 = 2; the right bin starts at
    // 6 / 2 = 3.
    for (unsigned k = s; k < subs.size() && subs[k].getXStart() < box.xMax; ++k) {
      e = k;
      endOff = subs[k].getNumSites() - 1;
      if (subs[k].getXEnd() > box.xMax) {
        // A box that ends a rounding step past the sub-row's start keeps its
        // first site.
        const double cut = wholeSteps(subs[k].getXEnd() - box.xMax, spacing, false);
        endOff = cut >= endOff ? 0u : endOff - static_cast<unsigned>(cut);
        break;
      }
    }
    _coreRows.push_back(rowPtr);
    _startOffsets.emplace_back(s, startOff);
    _endOffsets.emplace_back(e, endOff);
    // Also stops on a sub-row without sites, where getNumSites() - 1 wraps around to a huge
    // unsigned value.
    if (startOff >= subs[s].getNumSites()) {
      std::cout << "start site offset is too large: " << startOff << " vs. "
                << subs[s].getNumSites();
      zovfatalNow("");
    }
    if (endOff >= subs[e].getNumSites()) {
      std::cout << "end site offset is too large: " << endOff << " vs. " << subs[e].getNumSites();
      zovfatalNow("");
    }
  }
}

// Clips the box to the bin and sums the site area of each row inside it, returning 0 for an
// overlap that is empty or has no extent.
double BrovaBin::getContainedAreaInBBox(const BBox& box) const {
  const BBox in = _bbox.intersect(box);
  if (in.xMin > in.xMax || in.yMin > in.yMax) return 0.0;
  if (equalDouble(in.xMin, in.xMax) || equalDouble(in.yMin, in.yMax)) return 0.0;
  if ((in.xMax - in.xMin) * (in.yMax - in.yMin) == 0.0) return 0.0;
  double area = 0.0;
  for (unsigned i = 0; i < _coreRows.size(); ++i) {
    const RBPCoreRow& row = *_coreRows[i];
    const double y = row.getY(), top = y + row.getHeight();
    if (in.yMin >= top || in.yMax <= y) continue;
    const double vert = std::min(top, in.yMax) - std::max(y, in.yMin);
    double sites = 0.0;
    for (unsigned k = _startOffsets[i].first; k <= _endOffsets[i].first && k < row._subRows.size();
         ++k) {
      const RBPSubRow& sr = row._subRows[k];
      // Partly covered sites count as fractions. A sub-row from 0 to 20 with spacing 2 and a box
      // from 5 to 12 give 7 / 2 = 3.5 sites; with site width 2 and 10 units of row height covered,
      // that adds 70.
      const double len = std::min(in.xMax, sr.getXEnd()) - std::max(in.xMin, sr.getXStart());
      if (len > 0.0) sites += len / row.getSiteSpacing();
    }
    area += vert * sites * row.getSiteWidth();
  }
  return area;
}

double BrovaBin::getWidestCellWidth() const {
  double w = 0.0;
  for (unsigned id : _cellIds) w = std::max(w, _hgraph->getNodeWidth(id));
  return w;
}

double BrovaBin::largestMacroArea() const {
  double a = 0.0;
  for (unsigned id : _cellIds)
    if (_hgraph->isNodeMacro(id))
      a = std::max(a, _hgraph->getNodeWidth(id) * _hgraph->getNodeHeight(id));
  return a;
}

// Either the macros together reach 95 % of the cell area or a single one reaches 5 %. With a total
// of 1000, macros summing to 950 suffice, and so does one macro of 50.
bool BrovaBin::macrosDominate() const {
  return !lessThanDouble(_totalMacroArea, 0.95 * _totalCellArea) ||
         !lessThanDouble(largestMacroArea(), 0.05 * _totalCellArea);
}

// --- neighbours, adjacency ---

void BrovaBin::linkNeighbors() {
  // Mirrors each link: a bin above this one gets it in its _below list, and so on for the other
  // sides. Calling this twice would enter the bin twice.
  for (BrovaBin* b : _above) b->_below.push_back(this);
  for (BrovaBin* b : _below) b->_above.push_back(this);
  for (BrovaBin* b : _left) b->_right.push_back(this);
  for (BrovaBin* b : _right) b->_left.push_back(this);
}

// Takes this bin out of its neighbours' lists but leaves its own lists alone, so the composite
// constructor can still read them afterwards.
void BrovaBin::unLinkNeighbors() {
  for (BrovaBin* b : _above) b->__removeFrom(b->_below, this);
  for (BrovaBin* b : _below) b->__removeFrom(b->_above, this);
  for (BrovaBin* b : _left) b->__removeFrom(b->_right, this);
  for (BrovaBin* b : _right) b->__removeFrom(b->_left, this);
}

// Removes every entry for the bin. An empty list is accepted quietly, but a list with other bins
// that lacks this one means the links are not mutual, and that is fatal.
void BrovaBin::__removeFrom(BinList& list, BrovaBin* bin) {
  if (list.empty()) return;
  const std::size_t before = list.size();
  list.erase(std::remove(list.begin(), list.end(), bin), list.end());
  if (list.size() < before) return;
  std::cerr << '\n'
            << "  Bin [" << _binNum << "] does not know about  its neighboring bin ["
            << bin->_binNum << "] ";
  zovfatalNow("");
}

// Counts the outside cells on nets that touch the bin, visiting each net once however many of its
// cells are inside. An outside cell on two such nets counts twice, or once if distinct is set,
// since it is then marked as if it were inside. The flag vectors span the whole netlist, so even a
// small bin pays for its full size.
unsigned BrovaBin::countAdjacentCells(bool distinct) const {
  if (_cellIds.empty()) return 0;
  std::vector<bool> inBin(_hgraph->getNumNodes(), false);
  std::vector<bool> seen(_hgraph->getNumEdges(), false);
  for (unsigned c : _cellIds) inBin[c] = true;
  unsigned count = 0;
  for (unsigned c : _cellIds) {
    for (const HGFEdge* e : _hgraph->getNodeByIdx(c).edges()) {
      if (seen[e->getIndex()]) continue;
      seen[e->getIndex()] = true;
      for (const HGFNode* n : e->nodes()) {
        if (inBin[n->getIndex()]) continue;
        ++count;
        if (distinct) inBin[n->getIndex()] = true;
      }
    }
  }
  return count;
}

unsigned BrovaBin::getNumAdjacentCellsWithDuplicates() const { return countAdjacentCells(false); }

unsigned BrovaBin::getNumAdjacentCells() const { return countAdjacentCells(true); }

// Macros move to the end of _obstacleIds and the remaining cells keep their order. Going through
// resetCellIds brings the area totals in line with the shorter list.
void BrovaBin::removeMacros() {
  std::vector<unsigned> rest;
  for (unsigned c : _cellIds) (_hgraph->isNodeMacro(c) ? _obstacleIds : rest).push_back(c);
  resetCellIds(rest);
}

// Moves only the macros the placer reports as needing floorplanning. The others remain ordinary
// cells of the bin and still count in _totalMacroArea.
void BrovaBin::removeFloorplannedMacros() {
  std::vector<unsigned> rest;
  for (unsigned c : _cellIds)
    (_hgraph->isNodeMacro(c) && _placer->nodeNeedsFP(c) ? _obstacleIds : rest).push_back(c);
  resetCellIds(rest);
}

std::ostream& operator<<(std::ostream& os, const BrovaBin& bin) {
  os << "   Bin " << '"' << bin._name << '"' << "  [" << bin._binNum << "]" << '\n';
  os << "   Neighboring binIds :  ";
  const std::size_t n =
      bin._above.size() + bin._below.size() + bin._left.size() + bin._right.size();
  if (n == 0) {
    os << " none ";
  } else {
    if (n > 3) os << '\n';
    const std::pair<const BrovaBin::BinList*, const char*> lists[] = {{&bin._above, "(above)  "},
                                                                      {&bin._below, "(below)  "},
                                                                      {&bin._left, "(left)  "},
                                                                      {&bin._right, "(right)  "}};
    for (const auto& [list, label] : lists) {
      if (list->empty()) continue;
      for (const BrovaBin* b : *list) os << "[" << b->_binNum << "] ";
      os << label;
    }
  }
  os << '\n' << "   BBox        : " << bin._bbox;
  os << "\n CoreRows    : " << bin._coreRows.size();
  // Both offsets are included, so sub-rows 1 to 3 are reported as 3.
  if (!bin._coreRows.empty())
    os << " (First CR has " << (bin._endOffsets[0].first - bin._startOffsets[0].first + 1)
       << " SubRows)";
  os << "\n Sites       : " << bin._numSites << "\n Capacity    : " << bin._capacity
     << "\n Cells       : " << bin._cellIds.size() << "\n TotCellArea : " << bin._totalCellArea
     << "\n TotMacroArea: " << bin._totalMacroArea << "\n LargestCell : " << bin._largestCellArea
     << "\n Whitespace %: "
     << (bin._capacity > 0.0 ? (bin._capacity - bin._totalCellArea) / bin._capacity * 100 : 0.0)
     << '\n';
  return os;
}

// --- composites and copies ---

namespace {

struct CompareSrcBinsByX {
  bool operator()(const BrovaBin* a, const BrovaBin* b) const {
    return a->_bbox.xMin < b->_bbox.xMin;
  }
};
struct CompareSrcBinsByY {
  bool operator()(const BrovaBin* a, const BrovaBin* b) const {
    return a->_bbox.yMin < b->_bbox.yMin;
  }
};

// Sorted by pointer value, each bin once.
BrovaBin::BinList unitedLists(const BrovaBin::BinList& parts, BrovaBin::BinList BrovaBin::*list) {
  BrovaBin::BinList all;
  for (const BrovaBin* p : parts) all.insert(all.end(), (p->*list).begin(), (p->*list).end());
  // std::less gives a total order even for pointers to unrelated objects, and sorting puts
  // duplicates side by side for std::unique. The resulting order depends on addresses and may
  // differ between runs.
  std::sort(all.begin(), all.end(), std::less<BrovaBin*>());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

}  // namespace

// The netlist and the placer come from the first part, so all parts have to belong to the same
// placer.
void BrovaBin::initComposite(const BinList& parts) {
  zovfatal(parts.size() >= 2, "A composite bin needs at least two bins, got " << parts.size());
  _binNum = _nextBinNum++;
  _hgraph = parts[0]->_hgraph;
  _placer = parts[0]->_placer;
  _centerOfGravity = Point(DBL_MAX, DBL_MAX);
  _sibling = this;
}

// Sums the parts' figures instead of deriving them from the merged rows, so each part's capacity
// keeps its own lowest row height. The averages, the median and the rows are left to the
// constructors.
void BrovaBin::addCompositePart(const BrovaBin& part, bool withLists) {
  _bbox.add(part._bbox.xMin, part._bbox.yMin);
  _bbox.add(part._bbox.xMax, part._bbox.yMax);
  _numSites += part._numSites;
  _capacity += part._capacity;
  _totalCellArea += part._totalCellArea;
  _totalMacroArea += part._totalMacroArea;
  _largestCellArea = std::max(_largestCellArea, part._largestCellArea);
  _cellIds.insert(_cellIds.end(), part._cellIds.begin(), part._cellIds.end());
  if (!withLists) return;
  _oracleCellIds.insert(_oracleCellIds.end(), part._oracleCellIds.begin(),
                        part._oracleCellIds.end());
  // One macro can be an obstacle in several parts, so it is entered only once.
  for (unsigned o : part._obstacleIds)
    if (std::find(_obstacleIds.begin(), _obstacleIds.end(), o) == _obstacleIds.end())
      _obstacleIds.push_back(o);
}

// Merges two row lists by y, where l is the left bin and both lists must run upwards. A row found
// in both becomes one entry, from the start in l to the end in r. Rows at 0 and 10 on the left
// with 10 and 20 on the right give three entries, the middle one spanning both bins.
void BrovaBin::mergeRowsOf(const BrovaBin& l, const BrovaBin& r) {
  std::size_t j = 0, k = 0;
  while (j < l._coreRows.size() || k < r._coreRows.size()) {
    if (j == l._coreRows.size()) {
      _coreRows.push_back(r._coreRows[k]);
      _startOffsets.push_back(r._startOffsets[k]);
      _endOffsets.push_back(r._endOffsets[k]);
      ++k;
    } else if (k == r._coreRows.size() || l._coreRows[j]->getY() < r._coreRows[k]->getY()) {
      _coreRows.push_back(l._coreRows[j]);
      _startOffsets.push_back(l._startOffsets[j]);
      _endOffsets.push_back(l._endOffsets[j]);
      ++j;
    } else if (l._coreRows[j]->getY() == r._coreRows[k]->getY()) {
      _coreRows.push_back(l._coreRows[j]);
      _startOffsets.push_back(l._startOffsets[j]);
      _endOffsets.push_back(r._endOffsets[k]);
      ++j;
      ++k;
    } else {
      _coreRows.push_back(r._coreRows[k]);
      _startOffsets.push_back(r._startOffsets[k]);
      _endOffsets.push_back(r._endOffsets[k]);
      ++k;
    }
  }
}

void BrovaBin::checkRowVectors() const {
  zovfatal(_coreRows.size() == _startOffsets.size() && _coreRows.size() == _endOffsets.size(),
           "#coreRows, startOffsets and endOffsets do not match");
}

// Joins bins lying side by side, and sorts the caller's list from left to right in doing so. The
// parts stay linked to their neighbours, and the oracle and obstacle lists are not taken over.
BrovaBin::BrovaBin(BinList& parts) {
  initComposite(parts);
  std::sort(parts.begin(), parts.end(), CompareSrcBinsByX());
  for (const BrovaBin* p : parts) {
    // The box is empty only for the first part, which therefore sets the y range the others must
    // match.
    if (!_bbox.isEmpty())
      zovfatal(equalDouble(p->_bbox.yMin, _bbox.yMin) && equalDouble(p->_bbox.yMax, _bbox.yMax),
               "BrovaBin ctor expected row of bins \n with same y-projection");
    addCompositePart(*p, false);
  }
  if (parts.size() == 2) {
    mergeRowsOf(*parts[0], *parts[1]);
  } else {
    // With more than two parts, the rows and starts come from the leftmost and the ends from the
    // rightmost. This needs the parts to hold the same rows in the same order; checkRowVectors
    // compares only the lengths.
    _coreRows = parts.front()->_coreRows;
    _startOffsets = parts.front()->_startOffsets;
    _endOffsets = parts.back()->_endOffsets;
  }
  if (_placer->getParams().cogLocation) computeCenterOfGravity();
  checkRowVectors();
  _name = "H-Row Composite Bin";
  computeMedianCellArea();
}

// Here the composite takes the place of its parts in the neighbour graph. A nonzero kind stacks
// them as a column with equal x range, and zero joins them as a row with equal y range. The
// caller's list ends up sorted along that direction.
BrovaBin::BrovaBin(BinList& parts, int kind) {
  initComposite(parts);
  const bool column = kind != 0;
  if (column)
    std::sort(parts.begin(), parts.end(), CompareSrcBinsByY());
  else
    std::sort(parts.begin(), parts.end(), CompareSrcBinsByX());
  for (const BrovaBin* p : parts) {
    if (!_bbox.isEmpty()) {
      if (column)
        zovfatal(equalDouble(p->_bbox.xMin, _bbox.xMin) && equalDouble(p->_bbox.xMax, _bbox.xMax),
                 "BrovaBin ctor expected column of bins \n with same x-projection");
      else
        zovfatal(equalDouble(p->_bbox.yMin, _bbox.yMin) && equalDouble(p->_bbox.yMax, _bbox.yMax),
                 "BrovaBin ctor expected row of bins \n with same y-projection");
    }
    addCompositePart(*p, true);
  }
  if (column) {
    for (const BrovaBin* p : parts) {
      // The parts are sorted by their lower edge, so appending whole row lists keeps the rows
      // running from bottom to top.
      _coreRows.insert(_coreRows.end(), p->_coreRows.begin(), p->_coreRows.end());
      _startOffsets.insert(_startOffsets.end(), p->_startOffsets.begin(), p->_startOffsets.end());
      _endOffsets.insert(_endOffsets.end(), p->_endOffsets.begin(), p->_endOffsets.end());
    }
  } else if (parts.size() == 2) {
    mergeRowsOf(*parts[0], *parts[1]);
  } else {
    _coreRows = parts.front()->_coreRows;
    _startOffsets = parts.front()->_startOffsets;
    _endOffsets = parts.back()->_endOffsets;
  }
  checkRowVectors();

  // Has to happen before linkNeighbors: the outside neighbours first forget the parts and then
  // learn of the composite. The parts keep their own lists, from which the outer neighbours are
  // gathered next.
  for (BrovaBin* p : parts) p->unLinkNeighbors();
  if (column) {
    // Along the stacking direction only the end parts have outside neighbours, while across it
    // every part may contribute some.
    _above = parts.back()->_above;
    _below = parts.front()->_below;
    _left = unitedLists(parts, &BrovaBin::_left);
    _right = unitedLists(parts, &BrovaBin::_right);
  } else {
    _left = parts.front()->_left;
    _right = parts.back()->_right;
    _above = unitedLists(parts, &BrovaBin::_above);
    _below = unitedLists(parts, &BrovaBin::_below);
  }
  linkNeighbors();

  // Two siblings differ only in their three-character suffix.
  const std::string& a = parts[0]->_name;
  const std::string& b = parts[1]->_name;
  const std::size_t m = std::min(a.size(), b.size());
  // For "top.L0" and "top.R0" the first 3 characters are compared, and the composite is named
  // "top". Names shorter than three characters are compared over the shorter length, and parts
  // after the second have no say.
  const std::size_t len = m >= 3 ? m - 3 : m;
  if (a.compare(0, len, b, 0, len) == 0)
    _name = a.substr(0, len);
  else
    _name = column ? "V-Row Composite Bin" : "H-Row Composite Bin";

  computeMedianCellArea();
  double sumW = 0.0, sumH = 0.0;
  for (unsigned c : _cellIds) {
    sumW += _hgraph->getNodeWidth(c);
    sumH += _hgraph->getNodeHeight(c);
  }
  if (!_cellIds.empty()) {
    _avgCellWidth = sumW / static_cast<double>(_cellIds.size());
    _avgCellHeight = sumH / static_cast<double>(_cellIds.size());
  }
  computeAvgRowDistance();
  if (_placer->getParams().cogLocation) computeCenterOfGravity();
}

// Duplicates rows, cells and figures, including the bin number. The neighbour lists are not copied
// and the sibling is the copy itself, so the copy stands outside the links of its source.
BrovaBin::BrovaBin(const BrovaBin* src)
    : _coreRows(src->_coreRows),
      _startOffsets(src->_startOffsets),
      _endOffsets(src->_endOffsets),
      _numSites(src->_numSites),
      _capacity(src->_capacity),
      _bbox(src->_bbox),
      _cellIds(src->_cellIds),
      _oracleCellIds(src->_oracleCellIds),
      _obstacleIds(src->_obstacleIds),
      _totalCellArea(src->_totalCellArea),
      _totalMacroArea(src->_totalMacroArea),
      _cellAreaLimit(src->_cellAreaLimit),
      _avgRowDistance(src->_avgRowDistance),
      _avgCellWidth(src->_avgCellWidth),
      _avgCellHeight(src->_avgCellHeight),
      _largestCellArea(src->_largestCellArea),
      _medianCellArea(src->_medianCellArea),
      _name(src->_name),
      _binNum(src->_binNum),
      _hgraph(src->_hgraph),
      _placer(src->_placer),
      _toBeRefined(src->_toBeRefined),
      _isNew(src->_isNew),
      _centerOfGravity(src->_centerOfGravity),
      _isHierarchical(src->_isHierarchical),
      _floorplanned(src->_floorplanned),
      _sibling(this) {
  checkRowVectors();
}

// --- floorplanning conditions ---

void BrovaBin::reportFPCondition(const char* lead, const char* text) const {
  if (_placer->getParams().verb.forActions > 0) std::cout << '\n' << lead << _name << text << '\n';
}

// Decides whether the bin should be floorplanned, marking cells at the placer as it goes. The cut
// position is written only if some macro is not far below the grid; otherwise the caller's value
// stays untouched.
bool BrovaBin::fpCondMet(bool horizontalCut, double& cut) {
  if (_cellIds.empty()) return false;
  // Macros far below the row grid count neither as macros nor as cells:
  // floorplanning leaves them out.
  unsigned l = 0, farBelow = 0;
  double macroArea = 0.0;
  for (unsigned c : _cellIds) {
    if (!_hgraph->isNodeMacro(c)) continue;
    if (isMacroFarBelowGrid(c)) {
      ++farBelow;
      continue;
    }
    ++l;
    macroArea += _hgraph->getNodeWidth(c) * _hgraph->getNodeHeight(c);
  }
  if (l == 0) return false;

  const double W = _bbox.xMax - _bbox.xMin, H = _bbox.yMax - _bbox.yMin;
  const Point centre = getCenter();
  double cw = 0.0, ch = 0.0;
  if (horizontalCut) {
    cut = centre.y;
    cw = W;
    ch = cut - _bbox.yMin;
  } else {
    const double s = _coreRows.empty() ? 0.0 : _coreRows[0]->getSiteSpacing();
    // A vertical cut is moved to the nearest multiple of the site spacing: centre 101 with spacing
    // 4 gives 25 * 4 = 100.
    cut = s > 0.0 ? std::nearbyint(centre.x / s) * s : centre.x;
    cw = 0.5 * W;
    ch = H;
  }

  // A macro counts as large if its longer side exceeds a tenth of the bin's shorter side, which is
  // 10 for a bin of 200 by 100.
  const double side = 0.1 * std::min(W, H);
  std::vector<double> large;
  for (unsigned c : _cellIds) {
    if (!_hgraph->isNodeMacro(c)) continue;
    const double w = _hgraph->getNodeWidth(c), h = _hgraph->getNodeHeight(c);
    if (std::max(w, h) > side) large.push_back(w * h);
  }

  const BrovaParameters& params = _placer->getParams();
  const char* lead = "Floorplanning ";
  bool marked = false;
  for (unsigned c : _cellIds) {
    if (!_hgraph->isNodeMacro(c)) continue;
    const double w = _hgraph->getNodeWidth(c), h = _hgraph->getNodeHeight(c);
    if (lessOrEqualDouble(w, cw) && lessOrEqualDouble(h, ch)) continue;
    const bool turned = lessOrEqualDouble(h, cw) && lessOrEqualDouble(w, ch);
    const bool mayTurn = !params.fixedMacroOrient &&
                         quarterTurnAllowed(_hgraph->getNodeSymmetry(c),
                                            _placer->getRBPlacement().symmetriesStated());
    if (turned && mayTurn) continue;
    reportFPCondition(lead, " because of condition I ");
    // Selective mode marks just this macro and goes on, so a later condition can still mark the
    // whole bin. Otherwise all cells are marked at once and the remaining tests are skipped.
    if (params.selectiveFloorplanning) {
      _placer->markNodeNeedsFP(c);
      marked = true;
      continue;
    }
    _placer->markNodesNeedFP(_cellIds);
    return true;
  }

  const double n = static_cast<double>(_cellIds.size() - farBelow);
  // U is the fill of the bin, P the macro share of the cell area and Q the macro share of the
  // capacity, all in percent. With capacity 1000, cell area 700 and 10 macros totalling 680, U is
  // 70 and P about 97, so condition III holds.
  const double U = 100 * _totalCellArea / _capacity;
  const double P = 100 * macroArea / _totalCellArea;
  const double Q = 100 * macroArea / _capacity;
  auto holds = [&](const char* text) {
    reportFPCondition(lead, text);
    _placer->markNodesNeedFP(_cellIds);
    return true;
  };
  if (U > 60 && P > 95 && l <= 14) return holds(" because of condition III ");
  if (U > 60 && P > 80 && n - l <= 25 && l <= 9) return holds(" because of condition IV ");
  if (Q > 30 && l == 1) return holds(" because of condition V ");
  if (Q <= 30 && l == 1 && n == 1) return holds(" because of condition VI ");

  if (!large.empty()) {
    std::sort(large.begin(), large.end(), std::greater<double>());
    double s50 = 0.0, s20 = 0.0;
    for (std::size_t i = 0; i < large.size() && i < 50; ++i) {
      s50 += large[i];
      if (i < 20) s20 += large[i];
    }
    if (100 * s50 / _capacity > 85 && l <= 24) return holds(" because of condition VII ");
    if (100 * s20 / _capacity > 60) {
      if (l <= 24) return holds(" because of condition VIII ");
      return marked;
    }
  }
  if (P > 95 && l <= 9) return holds(" because of condition IX ");
  return marked;
}

bool BrovaBin::fpCondMet_Strict() {
  if (_cellIds.empty()) return false;
  unsigned largest = UINT_MAX, runnerUp = UINT_MAX;
  double best = -1.0;
  for (unsigned c : _cellIds) {
    if (!_hgraph->isNodeMacro(c)) continue;
    const double a = _hgraph->getNodeHeight(c) * _hgraph->getNodeWidth(c);
    if (largest == UINT_MAX || a > best) {
      runnerUp = largest;
      largest = c;
      best = a;
    }
  }
  if (largest == UINT_MAX) return false;
  // Only the longer side of the bin is used: a macro side beyond it cannot fit in either
  // orientation. In a bin of 100 by 60, a side of 110 fails, while one of 80 passes.
  const double L = std::max(_bbox.yMax - _bbox.yMin, _bbox.xMax - _bbox.xMin);
  const char* lead = "Backtracking from newly created ";
  bool result = false;
  for (unsigned c : _cellIds) {
    if (!_hgraph->isNodeMacro(c)) continue;
    if (_hgraph->getNodeWidth(c) > L || _hgraph->getNodeHeight(c) > L) {
      reportFPCondition(lead, " because of condition I ");
      _placer->markNodeNeedsFP(c);
      result = true;
    }
  }
  if (runnerUp != UINT_MAX) {
    auto shorter = [&](unsigned c) {
      return std::min(_hgraph->getNodeHeight(c), _hgraph->getNodeWidth(c));
    };
    // Two macros have to lie apart along one axis, where each takes up at least its shorter side.
    // Shorter sides of 60 and 50 need 110, which does not fit a longest bin side of 100 whichever
    // way they are turned.
    if (shorter(largest) + shorter(runnerUp) > L) {
      reportFPCondition(lead, " because of condition II ");
      _placer->markNodeNeedsFP(largest);
      _placer->markNodeNeedsFP(runnerUp);
      return true;
    }
  }
  return result;
}
