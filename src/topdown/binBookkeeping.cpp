// Cell-to-bin map, cell locations at bin centres, and the per-cell
// congestion estimate that drives cell bloating.
#include <algorithm>

#include "HGraph/hgWDims.h"
#include "ZovCommon/zovtimer.h"
#include "congestion/ISPD04CongMap.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/timedScope.h"

// Only the cells listed in the bin are rewritten, so a cell that has left it keeps its old entry
// until the bin that now lists it is passed in.
void BrovaPlacer::updateCell2Bin(BrovaBin* bin) {
  for (unsigned c : bin->_cellIds) _cell2Bin[c] = bin;
}

void BrovaPlacer::updateMapInfoAboutBin(BrovaBin* bin) { updateCell2Bin(bin); }

// The nets attached to the cells are withdrawn from the congestion map before `move` runs and
// entered again after it, so both steps need the same cell list. Without a map, or with
// congestionWS off, `move` still runs.
void BrovaPlacer::moveCellsWithCongestion(const std::vector<unsigned>& cells,
                                          const std::function<void()>& move) {
  const bool congestionWS = _params.splitterParams.congestionWS && _ispdCongMap != nullptr;
  if (congestionWS) {
    TimedScope t(brovaTimer::CongMapTime);
    _ispdCongMap->removeCongestionForAttachedNets(cells);
  }
  move();
  if (congestionWS) {
    TimedScope t(brovaTimer::CongMapTime);
    _ispdCongMap->addCongestionForAttachedNets(cells);
  }
}

void BrovaPlacer::updateInfoAboutBin(BrovaBin* bin) {
  moveCellsWithCongestion(bin->_cellIds, [&] {
    const Point centre = bin->getCenter();
    for (unsigned c : bin->_cellIds) {
      _cell2Bin[c] = bin;
      _placement[c] = centre;
    }
  });
}

// Unlike updateInfoAboutBin, this also passes the locations to _rbplace, but leaves _cell2Bin and
// the congestion map as they were.
void BrovaPlacer::updatePlInfoAboutBin(const BrovaBin* bin) {
  const Point centre = bin->getCenter();
  for (unsigned c : bin->_cellIds) {
    _placement[c] = centre;
    _rbplace.updatePlacement(c, centre);
  }
}

unsigned BrovaPlacer::getNumRegionedCellsInBin(const BrovaBin* bin) const {
  if (_rbplace.getConstraints().size() == 0) return 0;
  // A cell past the end of nodeGroup, or one marked UINT_MAX, counts as having no region.
  const std::vector<unsigned>& group = _regions.nodeGroup;
  unsigned n = 0;
  for (unsigned c : bin->_cellIds)
    if (c < group.size() && group[c] != UINT_MAX) ++n;
  return n;
}

// Rates each binned cell by pins per area, summed over itself and the cells up to two nets away in
// the same bin. A cell with 3 pins and area 2 whose one neighbour has 5 pins and area 4 gets 8 / 6
// = 1.33. _cellCongestion must already have an entry for every node.
void BrovaPlacer::updateCongestionEstimation() {
  Timer timer;
  const unsigned numNodes = _hgWDim.getNumNodes();
  const unsigned numTerminals = _hgWDim.getNumTerminals();
  BitBoard visited(numNodes);
  std::vector<unsigned> neighbours;
  double sum = 0.0;
  unsigned processed = 0;

  for (unsigned o = 0; o < numNodes; ++o) {
    const BrovaBin* own = _cell2Bin[o];
    // Terminals and unbinned cells get 0 and stay out of `processed`, so they do not pull the mean
    // down.
    if (o < numTerminals || own == nullptr) {
      _cellCongestion[o] = 0.0;
      continue;
    }
    ++processed;
    const unsigned binNum = own->_binNum;
    const double a = _hgWDim.getNodeWeight(o);
    const double limit = 50 * a;
    const HGFNode& node = _hgWDim.getNodeByIdx(o);
    double pins = node.getDegree();
    double area = a;
    visited.setBit(o);
    // Neighbours much larger than the cell (macros) would dilute its density.
    auto counts = [&](unsigned k) {
      const double w = _hgWDim.getNodeWeight(k);
      return w <= limit || equalDouble(w, limit);
    };
    auto inSameBin = [&](unsigned k) {
      return _cell2Bin[k] != nullptr && _cell2Bin[k]->_binNum == binNum;
    };
    for (const HGFEdge* e : node.edges())
      for (const HGFNode* kn : e->nodes()) {
        const unsigned k = kn->getIndex();
        if (visited.isBitSet(k)) continue;
        visited.setBit(k);
        if (!inSameBin(k)) continue;
        // A neighbour too large to be counted is still kept here, so the search continues through
        // its nets.
        neighbours.push_back(k);
        if (counts(k)) {
          pins += kn->getDegree();
          area += _hgWDim.getNodeWeight(k);
        }
      }
    // This second step adds nothing to `neighbours`, which ends the search at two nets and keeps
    // the list being iterated unchanged.
    for (unsigned j : neighbours)
      for (const HGFEdge* e : _hgWDim.getNodeByIdx(j).edges())
        for (const HGFNode* kn : e->nodes()) {
          const unsigned k = kn->getIndex();
          if (visited.isBitSet(k)) continue;
          visited.setBit(k);
          if (inSameBin(k) && counts(k)) {
            pins += kn->getDegree();
            area += _hgWDim.getNodeWeight(k);
          }
        }
    // A cell without counted area has no density to speak of.
    _cellCongestion[o] = area > 0.0 ? pins / area : 0.0;
    sum += _cellCongestion[o];
    // Bits left set would make the next cell skip nodes it has not counted yet.
    visited.clear();
    neighbours.clear();
  }

  const double mean = processed > 0 ? sum / processed : 0.0;
  if (mean > 0.0) {
    for (double& v : _cellCongestion) v /= mean;
    std::vector<double> copy(_cellCongestion);
    // The rank is taken over all entries, zeros included: 25 entries give 22.5, cut to index 22 of
    // the sorted order.
    const std::size_t rank = static_cast<std::size_t>(9.0 * copy.size() / 10.0);
    std::nth_element(copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(rank), copy.end());
    _bloatThreshold = copy[rank];
  } else {
    // Nothing binned (or nothing with area): no cell stands out.
    std::fill(_cellCongestion.begin(), _cellCongestion.end(), 0.0);
    _bloatThreshold = 1.0;
  }
  timer.stop();
  brovaTimer::BloatTime += timer.getUserTime();
}

void BrovaPlacer::computeLayerOverfillStats(const std::vector<BrovaBin*>& bins,
                                            const std::vector<BrovaBin*>& moreBins) {
  _layerCapacity = _layerOverfill = _layerMaxRelOverfill = 0.0;
  for (const std::vector<BrovaBin*>* list : {&bins, &moreBins})
    for (const BrovaBin* b : *list) {
      if (b == nullptr) continue;
      // Clamped at zero, so spare room in one bin does not offset another's excess. Capacity 100
      // with area 120 adds 20 and a ratio of 0.2.
      const double over = std::max(0.0, b->_totalCellArea - b->_capacity);
      _layerCapacity += b->_capacity;
      _layerOverfill += over;
      if (b->_capacity > 0.0)
        _layerMaxRelOverfill = std::max(_layerMaxRelOverfill, over / b->_capacity);
    }
}
