#include "topdown/brovaBin.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbRows.h"
#include "ZovCommon/zovassert.h"
#include "topdown/brovaPlacer.h"

unsigned BrovaBin::_nextBinNum = 0;

namespace {

// Orders cell ids by their weight 0 (the rounded area).
struct CompareCellIdsByArea {
  const HGraphWDimensions* hg;
  bool operator()(unsigned a, unsigned b) const {
    return hg->getNodeWeight(a) < hg->getNodeWeight(b);
  }
};

// Whole units of `unit` that cover `len`. A quotient that misses a whole
// number only by rounding (11.21 / 0.19) is that number, not one more.
double coveringUnits(double len, double unit) {
  const double q = len / unit;
  const double r = std::round(q);
  return equalDouble(q, r) ? r : std::ceil(q);
}

}  // namespace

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
    _capacity = rows.rawCapacity * rows.minHeight;
  }
  computeCellFigures(rows.minSpacing, rows.minHeight);
  computeMedianCellArea();
  reportOverCapacity();
}

void BrovaBin::computeAvgRowDistance() {
  _avgRowDistance = 0.0;
  const std::size_t n = _coreRows.size();
  if (n < 2) return;
  double sum = 0.0;
  for (std::size_t i = 1; i < n; ++i)
    sum += std::fabs(_coreRows[i]->getY() - _coreRows[i - 1]->getY());
  _avgRowDistance = sum / static_cast<double>(n - 1);
}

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
      area = coveringUnits(w, minSpacing) * minSpacing * coveringUnits(h, minHeight) * minHeight;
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
  const std::size_t m = _cellIds.size() / 2;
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

double BrovaBin::getContainedRightEdge(unsigned row) const {
  const RBPCoreRow& r = *_coreRows[row];
  const BinRowOffset& e = _endOffsets[row];
  return r._subRows[e.first].getXStart() + e.second * r.getSiteSpacing() + r.getSiteWidth();
}

double BrovaBin::getContainedAreaInCoreRow(unsigned row) const {
  const RBPCoreRow& r = *_coreRows[row];
  return getContainedSitesInCoreRow(row) * r.getHeight() * r.getSiteWidth();
}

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

Point BrovaBin::getCenter() const {
  if (!_placer->getParams().cogLocation)
    return Point((_bbox.xMin + _bbox.xMax) * 0.5, (_bbox.yMin + _bbox.yMax) * 0.5);
  zovfatal(_centerOfGravity.x != DBL_MAX && _centerOfGravity.y != DBL_MAX,
           "getCenter() called but _centerOfGravity not initialized.");
  return _centerOfGravity;
}
