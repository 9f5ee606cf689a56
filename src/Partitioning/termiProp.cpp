/*
 * Collects the partitions close to a terminal's pad block: one pass finds the least distance to a
 * partition box, a second adds the partitions that pass a distance test. Bits are only added, so
 * ids keeps what it held before.
 */
#include "Partitioning/termiProp.h"

#include <algorithm>
#include <cfloat>

TerminalPropagatorFine::TerminalPropagatorFine(const std::vector<BBox>& partitions, double fuzz)
    : _partitions(partitions), _growth(1 + fuzz * 0.01) {
  _grown.reserve(partitions.size());
  // With fuzz 10, half is 0.05, and a box 20 wide gains 1 on each side.
  const double half = (_growth - 1) / 2;
  for (const BBox& b : partitions) {
    const double dx = half * (b.xMax - b.xMin), dy = half * (b.yMax - b.yMin);
    _grown.emplace_back(b.xMin - dx, b.yMin - dy, b.xMax + dx, b.yMax + dy);
  }
}

void TerminalPropagatorFine::doOneTerminal(const BBox& padBlock, PartitionIds& ids) const {
  double d = DBL_MAX;
  for (const BBox& b : _partitions) d = std::min(d, padBlock.mdistTo(b));
  for (unsigned p = 0; p < _grown.size(); ++p)
    if (d >= padBlock.mdistTo(_grown[p]) - 1e-5) ids.addToPart(p);
}

// The vector is kept by reference and _distances is sized once, so the vector must outlive this
// object and not grow.
TerminalPropagatorRough::TerminalPropagatorRough(const std::vector<BBox>& partitions, double factor)
    : _partitions(partitions), _distances(partitions.size(), 0.0), _factor(factor) {}

void TerminalPropagatorRough::doOneTerminal(const BBox& padBlock, PartitionIds& ids) {
  double d = DBL_MAX;
  for (std::size_t p = 0; p < _partitions.size(); ++p) {
    _distances[p] = padBlock.mdistTo(_partitions[p]);
    d = std::min(d, _distances[p]);
  }
  for (std::size_t p = 0; p < _partitions.size(); ++p)
    if (_distances[p] <= d * _factor) ids.addToPart(static_cast<unsigned>(p));
}
