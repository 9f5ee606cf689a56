/*
 * Converts part of a placement into a block-packing instance and hands the block positions and
 * orientations back. The constructor makes one block per listed cell, then walks the nets on those
 * cells and creates terminals as outside cells turn up. The position k in the cell list is the
 * shared key: block k, _locs[k] and _orients[k] belong together, and _cellToBlock leads from a
 * netlist cell to k. Obstacles are added by a separate call, which uses the region remembered at
 * construction.
 */
#include "floorplanner/DovrelDBFromRBP.h"

#include <cmath>
#include <iostream>
#include <set>

#include "HGraph/hgWDims.h"
#include "Placement/symmetry.h"
#include "ZovCommon/zovassert.h"

using dovrelfp::Node;

// The blocks must be complete before the net pass, which tells blocks from terminals by looking
// cells up in _cellToBlock.
DovrelDBFromRBP::DovrelDBFromRBP(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                 const std::vector<unsigned>& cells, const BBox& region,
                                 bool fixMacroOrients, bool snapMacroDims, float snapX, float snapY,
                                 bool symmetriesStated, const std::vector<unsigned>& leftOut)
    : _region(&region), _cells(&cells), _locs(cells.size()), _orients(cells.size()) {
  const unsigned numNodes = hg.getNumNodes();
  zovfatal(pl.size() >= numNodes,
           "placement of " << pl.size() << " points for a netlist of " << numNodes << " nodes\n");
  std::vector<Node>& blocks = _nodes->_nodes;
  std::vector<Node>& terms = _nodes->_terminals;
  blocks.reserve(cells.size());
  for (unsigned k = 0; k < cells.size(); ++k) {
    const unsigned cell = cells[k];
    zovfatal(cell < numNodes, "cell " << cell << " is not in the netlist\n");
    float w = static_cast<float>(hg.getNodeWidth(cell));
    float h = static_cast<float>(hg.getNodeHeight(cell));
    const bool macro = hg.isNodeMacro(cell);
    // Rounding up keeps a snapped macro from being smaller than the real one: width 10.2 with
    // snapX 4 becomes 12. The steps are divisors, so they must be nonzero when snapping is on.
    if (snapMacroDims && macro) {
      w = std::ceil(w / snapX) * snapX;
      h = std::ceil(h / snapY) * snapY;
    }
    // Equal bounds leave a block one shape. Only a soft cell with an entry in both ratio tables
    // gets a range instead.
    float minAR = w / h, maxAR = w / h;
    if (hg.isNodeSoft(cell) && cell < hg._minAspectRatio.size() &&
        cell < hg._maxAspectRatio.size()) {
      minAR = static_cast<float>(hg._minAspectRatio[cell]);
      maxAR = static_cast<float>(hg._maxAspectRatio[cell]);
    }
    Node b(hg.getNodeByIdx(cell).getName(), w * h, minAR, maxAR, static_cast<int>(k), false);
    // Without a quarter turn the mirrors are left to orientation flipping.
    if (macro &&
        (fixMacroOrients || !quarterTurnAllowed(hg.getNodeSymmetry(cell), symmetriesStated)))
      b._isOrientFixed = true;
    b._subBlocks.push_back(static_cast<int>(k));
    b._placement = dovrelfp::Point{static_cast<float>(pl[cell].x), static_cast<float>(pl[cell].y)};
    blocks.push_back(std::move(b));
    // If a cell were listed twice, the later block would replace the earlier one here and receive
    // all the pins.
    _cellToBlock[cell] = k;
    _locs[k] = pl[cell];
  }

  const float rxMin = static_cast<float>(region.xMin), rxMax = static_cast<float>(region.xMax);
  const float ryMin = static_cast<float>(region.yMin), ryMax = static_cast<float>(region.yMax);
  const float rW = static_cast<float>(region.getWidth());
  const float rH = static_cast<float>(region.getHeight());
  const Orient north("N");
  const std::set<unsigned> out(leftOut.begin(), leftOut.end());
  // A net is reached once through each of its block cells; this set lets only the first visit
  // build it.
  std::set<unsigned> handled;
  std::map<unsigned, int> nodeToTerm;
  int netCount = 0;
  for (unsigned cell : cells) {
    for (const HGFEdge* e : hg.getNodeByIdx(cell).edges()) {
      const unsigned ei = e->getIndex();
      if (e->getDegree() > kMaxNetDegree) {
        handled.insert(ei);
        continue;
      }
      if (!handled.insert(ei).second) continue;

      // Pin boxes in the current placement.
      auto pinBox = [&](unsigned j, unsigned u) {
        // The pin offsets follow the cell's present orientation, and adding its position makes the
        // box absolute, comparable with the region.
        BBox b = hg.nodesOnEdgePinOffsetBBox(j, ei, pl.getOrient(u));
        b.xMin += pl[u].x, b.xMax += pl[u].x;
        b.yMin += pl[u].y, b.yMax += pl[u].y;
        return b;
      };
      BBox netBox;
      const auto nodes = e->nodes();
      unsigned kept = 0;
      for (unsigned j = 0; j < nodes.size(); ++j) {
        if (out.count(nodes[j]->getIndex())) continue;
        netBox.expandToInclude(pinBox(j, nodes[j]->getIndex()));
        ++kept;
      }
      // Drops a net that left-out cells have reduced below two pins. A net that had a single pin
      // from the start still passes.
      if (netBox.isEmpty() || (kept < 2 && kept < nodes.size())) continue;
      // A net box that covers the region on both axes cannot grow while blocks move inside the
      // region, so the net is dropped. One that spans it only in x is kept, since its y extent
      // still matters.
      if (lessOrEqualDouble(netBox.xMin, region.xMin) &&
          greaterOrEqualDouble(netBox.xMax, region.xMax) &&
          lessOrEqualDouble(netBox.yMin, region.yMin) &&
          greaterOrEqualDouble(netBox.yMax, region.yMax))
        continue;

      const std::string& netName = hg.getNetNames()[ei];
      // The number advances only for nets that are stored, so it equals the net's position in
      // _nets despite the skipped ones.
      dovrelfp::Net net(netName, netCount, static_cast<float>(e->getWeight()));
      for (unsigned j = 0; j < nodes.size(); ++j) {
        const unsigned u = nodes[j]->getIndex();
        if (out.count(u)) continue;
        auto blk = _cellToBlock.find(u);
        if (blk == _cellToBlock.end()) {
          auto t = nodeToTerm.find(u);
          // An outside cell becomes one terminal, located by its pin on the first net that reaches
          // it; later nets reuse that terminal and location.
          if (t == nodeToTerm.end()) {
            const int ti = static_cast<int>(terms.size());
            Node term(nodes[j]->getName(), 0.f, 1.f, 1.f, ti, true);
            term._subBlocks.push_back(ti);
            const BBox b = pinBox(j, u);
            const float x0 = static_cast<float>(b.xMin), x1 = static_cast<float>(b.xMax);
            const float y0 = static_cast<float>(b.yMin), y1 = static_cast<float>(b.yMax);
            float x, y;
            // Terminals are relative to the region's corner, and a pin box crossing a border is
            // put on it. For a region from 100 to 200 in x, a box 90 to 110 gives 0, 195 to 205
            // gives 100, and 140 to 150 gives 45.
            if (x0 < rxMin)
              x = 0.f;
            else if (x1 > rxMax)
              x = rW;
            else
              x = (x0 + x1) / 2 - rxMin;
            if (y0 < ryMin)
              y = 0.f;
            else if (y1 > ryMax)
              y = rH;
            else
              y = (y0 + y1) / 2 - ryMin;
            term._placement = dovrelfp::Point{x, y};
            terms.push_back(std::move(term));
            t = nodeToTerm.emplace(u, ti).first;
          }
          // The offsets are zero because the terminal's own location already stands for the pin.
          net._pins.emplace_back(terms[t->second]._name, true, 0.f, 0.f, netCount, t->second);
          continue;
        }
        const unsigned b = blk->second;
        // Offsets are taken for N whatever the cell's present orientation, because
        // pin::changeOrient derives the others from them.
        const BBox ob = hg.nodesOnEdgePinOffsetBBox(j, ei, north);
        const double W = hg.getNodeWidth(u), H = hg.getNodeHeight(u);
        // A cell without extent in a direction has its pins at its centre.
        auto frac = [](double v, double size) { return size > 0 ? v / size - 0.5 : 0.0; };
        // Offsets from the cell's corner become fractions about its centre: with W 10, a pin at 2
        // gives -0.3 and one at 10 gives 0.5.
        const float ox0 = static_cast<float>(frac(ob.xMin, W));
        const float oy0 = static_cast<float>(frac(ob.yMin, H));
        const float ox1 = static_cast<float>(frac(ob.xMax, W));
        const float oy1 = static_cast<float>(frac(ob.yMax, H));
        net._pins.emplace_back(blocks[b]._name, false, ox0, oy0, netCount, static_cast<int>(b));
        // A pin with an extent becomes its two corners.
        if (ox1 != ox0 || oy1 != oy0)
          net._pins.emplace_back(blocks[b]._name, false, ox1, oy1, netCount, static_cast<int>(b));
      }
      _nets->_nets.push_back(std::move(net));
      ++netCount;
    }
  }
  // Runs after both passes, as it takes the finished nets, whose pins refer to blocks and
  // terminals by index.
  _nodes->updatePinsInfo(*_nets);
  _nodes->initNodesFastPOAccess(*_nets, false);
  *_nodesBestCopy = *_nodes;
  buildTermBBox();
}

DovrelDBFromRBP::~DovrelDBFromRBP() = default;

// Cells that are no block here are skipped. Flags are only ever set, so a false entry does not
// clear an earlier mark.
void DovrelDBFromRBP::markNodesNeedingFP(const std::vector<bool>& needsFP) {
  for (unsigned i = 0; i < needsFP.size(); ++i) {
    if (!needsFP[i]) continue;
    auto it = _cellToBlock.find(i);
    if (it != _cellToBlock.end()) _nodes->_nodes[it->second]._needsFP = true;
  }
}

void DovrelDBFromRBP::addObstacles(const PlacementWOrient& pl, const HGraphWDimensions& hg,
                                   const std::vector<unsigned>& fixedCells) {
  std::vector<Node>& obs = _obstacles->_nodes;
  for (unsigned i = 0; i < fixedCells.size(); ++i) {
    const unsigned cell = fixedCells[i];
    zovfatal(cell < hg.getNumNodes() && cell < pl.size(),
             "fixed cell " << cell << " is not in the netlist\n");
    const double w = hg.getNodeWidth(cell), h = hg.getNodeHeight(cell);
    // A quarter turn swaps the sides: a 4 by 2 cell has ratio 2 upright and 0.5 when turned.
    // Passing it as both bounds keeps the shape fixed.
    const float ratio = static_cast<float>(pl.getOrient(cell).isRotated90() ? h / w : w / h);
    Node o(hg.getNodeByIdx(cell).getName(), static_cast<float>(w * h), ratio, ratio,
           static_cast<int>(i), false);
    o._isOrientFixed = true;
    o._subBlocks.push_back(static_cast<int>(i));
    o._placement =
        dovrelfp::Point{static_cast<float>(pl[cell].x) - static_cast<float>(_region->xMin),
                        static_cast<float>(pl[cell].y) - static_cast<float>(_region->yMin)};
    obs.push_back(std::move(o));
  }
  _obstacleFrame[0] = static_cast<float>(_region->getWidth());
  _obstacleFrame[1] = static_cast<float>(_region->getHeight());
}

// Refreshes _locs from the blocks on each call, so the returned reference shows new values after
// the next call.
const std::vector<Point>& DovrelDBFromRBP::getNodeLocs() {
  for (unsigned k = 0; k < _cells->size(); ++k) {
    const dovrelfp::Point& p = _nodes->_nodes[k]._placement;
    _locs[k] = Point(p.x, p.y);
  }
  return _locs;
}

const std::vector<Orient>& DovrelDBFromRBP::getNodeOrients() {
  for (unsigned k = 0; k < _cells->size(); ++k) {
    const int o = _nodes->_nodes[k]._orient;
    // The number is checked before the cast to ORIENT, since only 0 to 7 name an orientation.
    if (o < 0 || o > 7) {
      std::cout << "Something wrong with node " << k << std::endl;
      zovfatalNow("Invalid Orientation returned\n");
    }
    _orients[k] = Orient(dovrelfp::toChar(static_cast<dovrelfp::ORIENT>(o)));
  }
  return _orients;
}
