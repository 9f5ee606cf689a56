// Net boosting: nets whose span along the expected cut ends at a cell of the
// bin about to be split get a larger weight for the rest of the run.
#include <iostream>

#include "HGraph/hgWDims.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

namespace {

// Box of the placer locations of the net's cells; empty without pins.
BBox netBox(const HGFEdge& e, const PlacementWOrient& pl) {
  BBox box;
  for (const HGFNode* n : e.nodes()) box += pl[n->getIndex()];
  return box;
}

}  // namespace

void BrovaPlacer::boost(std::vector<BBox>& netBoxes) {
  const unsigned numEdges = _hgWDim.getNumEdges();
  netBoxes.resize(numEdges);
  for (unsigned e = 0; e < numEdges; ++e) netBoxes[e] = netBox(_hgWDim.getEdgeByIdx(e), _placement);
}

void BrovaPlacer::boostBin(BrovaBin& bin, std::vector<BBox>& netBoxes) {
  // Only the nets of the bin's cells are read by boostNets, so only their
  // boxes need to be fresh.
  netBoxes.resize(_hgWDim.getNumEdges());
  if (_boostNetsSeen.getSize() < _hgWDim.getNumEdges()) _boostNetsSeen.reset(_hgWDim.getNumEdges());
  _boostNetsSeen.clear();
  for (unsigned c : bin._cellIds)
    for (const HGFEdge* e : _hgWDim.getNodeByIdx(c).edges()) {
      const unsigned idx = e->getIndex();
      if (_boostNetsSeen.isBitSet(idx)) continue;
      _boostNetsSeen.setBit(idx);
      netBoxes[idx] = netBox(*e, _placement);
    }
  boostNets(bin, netBoxes);
}

unsigned BrovaPlacer::probeBin(BrovaBin& bin) {
  const std::size_t numCells = bin._cellIds.size();
  const std::size_t numRows = bin._coreRows.size();
  if (numCells == 1) return 0;
  if (numRows == 1 && numCells < _params.smallPlaceThreshold) return 0;
  updateInfoAboutBin(&bin);
  const double h = bin._bbox.getHeight(), w = bin._bbox.getWidth();
  const double f = 1.5 * bin._avgCellHeight < bin._avgRowDistance ? 2.0 : 1.0;
  const bool horizontal =
      f * h > w ||
      (2 * h > w && double(_params.smallPlaceThreshold) * double(numRows) >= double(numCells));
  if (horizontal) return numRows >= 2 ? 1 : 2;
  return 2;
}

void BrovaPlacer::boostNets(BrovaBin& bin, std::vector<BBox>& netBoxes) {
  const unsigned axis = probeBin(bin);
  if (axis == 0) return;
  const double factor = static_cast<double>(_params.boostFactor);
  unsigned count = 0;
  for (unsigned c : bin._cellIds) {
    const double p = axis == 2 ? _placement[c].x : _placement[c].y;
    for (HGFEdge* e : _hgWDim.getNodeByIdx(c).edges()) {
      if (e->getWeight() == factor) continue;
      const BBox& b = netBoxes[e->getIndex()];
      const double lo = axis == 2 ? b.xMin : b.yMin;
      const double hi = axis == 2 ? b.xMax : b.yMax;
      if ((p == hi && p > lo) || (p == lo && p != hi)) {
        e->setWeight(factor);
        ++count;
      }
    }
  }
  std::cout << "BOOSTED " << count << " nets\n";
}

void BrovaPlacer::deboostNets(BrovaBin& bin) {
  for (unsigned c : bin._cellIds)
    for (HGFEdge* e : _hgWDim.getNodeByIdx(c).edges()) e->setWeight(1.0);
}

double BrovaPlacer::squareCost() const {
  double sum = 0.0;
  for (const HGFEdge* e : _hgWDim.edges()) {
    if (e->getDegree() == 0) continue;
    const BBox b = netBox(*e, _placement);
    sum += b.getWidth() * b.getWidth() + b.getHeight() * b.getHeight();
  }
  return sum;
}

double BrovaPlacer::orlo_boostNets_v2(double clockPeriod) { return clockPeriod; }
