// Members of RBPlacement that build congestion maps: site removal from the most
// congested regions and the congestion-aware augmented writer. Defined here,
// beside the maps, so that the row-based placement does not depend on them.
#include <algorithm>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "congestion/congestionMaps.h"

void RBPlacement::removeSitesFromCongestedRgn(double percentage) {
  CongestionMaps map(this, CongestionMaps::kAutoGridSize);
  map.initializeFMatrix();
  map.createCongestionMapProb();
  map.sortCongestionBins();

  double budget = percentage * 0.01 * (getSitesArea() - _hgWDims->getNodesArea());
  if (!(budget > 0.0) || map._sortedBins.empty()) return;

  const BBox core = getBBox(false);
  const BBox& layout = map.getLayout();
  for (auto it = map._sortedBins.rbegin(); it != map._sortedBins.rend(); ++it) {
    // The bin's grid cell, measured from the corner of the area the map covers.
    const double cx0 = layout.xMin + it->col * map._cellWidth;
    const double cy0 = layout.yMin + it->row * map._cellHeight;
    const double cx1 = cx0 + map._cellWidth, cy1 = cy0 + map._cellHeight;
    const double lx = std::max(cx0, core.xMin), ly = std::max(cy0, core.yMin);
    const double ux = std::min(cx1, core.xMax), uy = std::min(cy1, core.yMax);
    // A cell that does not meet the core holds no sites and costs nothing.
    if (lx > ux || ly > uy) continue;
    BBox box;
    box += Point(lx, ly);
    box += Point(ux, uy);
    // Rows are in ascending y: start at the first one at or above the box.
    auto first = std::partition_point(_coreRows.begin(), _coreRows.end(),
                                      [&](const RBPCoreRow& r) { return r._y < box.yMin; });
    for (auto row = first; row != _coreRows.end() && row->_y <= box.yMax; ++row)
      if (row->_y + row->_height <= box.yMax) splitRowByObstacle(*row, box);
    const bool proper = box.xMin <= box.xMax && box.yMin <= box.yMax &&
                        !equalDouble(box.xMin, box.xMax) && !equalDouble(box.yMin, box.yMax);
    if (!proper) continue;
    budget -= box.getArea();
    if (!(budget > 0.0)) break;
  }
}

// The congestion-aware augmented writer: the demand at every node's location
// goes to the netlist writer, which adds dummy cells beside the most congested.
void RBPlacement::saveAsNodesNetsWtsWCongInfo(const char* baseName, double whitespacePercent) {
  std::vector<double> horiz, vert;
  {
    CongestionMaps map(this, CongestionMaps::kAutoGridSize);
    map.initializeFMatrix();
    map.createCongestionMapProb();
    const unsigned n = _hgWDims->getNumNodes();
    horiz.resize(n);
    vert.resize(n);
    for (unsigned i = 0; i < n; ++i) {
      horiz[i] = map.getHorizCongestion(_placement[i]);
      vert[i] = map.getVertCongestion(_placement[i]);
    }
  }
  saveAsNodesNetsWtsWCongInfo(baseName, whitespacePercent, horiz, vert);
}
