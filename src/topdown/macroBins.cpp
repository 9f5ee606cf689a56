// Macro bins: marks, merging with the sibling, moving floorplanned bins on,
// fixing their macros and the order that puts macro bins first.
#include <algorithm>
#include <utility>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "congestion/ISPD04CongMap.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/macroBinUtil.h"

// Looks after bins with macros before and after the floorplanning step of a layer. Bins holding
// macros are put in front first; after floorplanning, finished bins move to the new list, their
// macros are fixed and cut out of the core rows, and the bins then rebuild rows and obstacles.
// That order is needed because overlap removal may still move a fixed macro, and the rebuild reads
// its final position. The steps share the marks for cells needing floorplanning, _placed and
// _cell2Bin.
void BrovaPlacer::markBinNeedsFP(unsigned slot) {
  if (!_curLayerBins || slot >= _curLayerBins->size()) return;
  const BrovaBin* bin = (*_curLayerBins)[slot];
  if (!bin || bin->_cellIds.empty()) return;
  markNodesNeedFP(bin->_cellIds);
}

// Builds a new bin from the pair and returns it, or null if the two cannot be joined. The two
// parts are not deleted here, so they remain the caller's concern.
BrovaBin* BrovaPlacer::mergeBinWithSibling(BrovaBin& bin) {
  BrovaBin* sib = bin._sibling;
  if (!sib || sib == &bin) return nullptr;
  // A sibling the small placers have placed is no bin of this layer any more:
  // merged, its placed cells would be floorplanned and partitioned as movable.
  if (holdsPlacedCell(bin) || holdsPlacedCell(*sib)) return nullptr;
  const BBox &a = bin._bbox, &b = sib->_bbox;
  const bool sameX = a.xMin == b.xMin && a.xMax == b.xMax;
  const bool sameY = a.yMin == b.yMin && a.yMax == b.yMax;
  BrovaBin::BinList parts{&bin, sib};
  // Equal x ranges mean the parts are stacked, equal y ranges that they stand side by side. Boxes
  // 0 to 10 wide, one from 0 to 5 and one from 5 to 10 in y, take the first case. The comparison
  // is exact, so siblings whose edges differ slightly are not merged.
  if (sameX && !sameY) return new BrovaBin(parts, 1);
  if (sameY) return new BrovaBin(parts, 0);
  return nullptr;
}

void BrovaPlacer::getFPedBinsIntoNewLayout(std::vector<BrovaBin*>& bins,
                                           std::vector<BrovaBin*>& newBins) {
  for (BrovaBin*& bin : bins) {
    // The reference lets the slot be cleared, so a later pass over the old list skips the bin and
    // it is not held in both lists.
    if (!bin || !(bin->_floorplanned || bin->_isHierarchical)) continue;
    newBins.push_back(bin);
    bin = nullptr;
  }
}

void BrovaPlacer::processMacrosAfterlayer(std::vector<BrovaBin*>& bins, LayerType type) {
  const BrovaSplitterParams& sp = _params.splitterParams;
  bool fixedAny = false;
  for (BrovaBin* bin : bins) {
    if (!bin) continue;
    if (type != HAndVLayer) {
      zovwarn(false, "invalid layer type specified");
    } else if (bin->_floorplanned) {
      // Cleared so that a later call does not fix the same macros again.
      bin->_floorplanned = false;
      for (unsigned c : bin->_cellIds) {
        if (!_hgWDim.isNodeMacro(c) || !nodeNeedsFP(c)) continue;
        // From here on the macro counts as placed and belongs to no bin.
        _placed[c] = true;
        _cell2Bin[c] = nullptr;
        const Point e = cellExtent(_hgWDim, _placement, c);
        const BBox r(_placement[c].x, _placement[c].y, _placement[c].x + e.x,
                     _placement[c].y + e.y);
        const BBox& bb = bin->_bbox;
        const bool inside =
            r.xMin >= bb.xMin && r.xMax <= bb.xMax && r.yMin >= bb.yMin && r.yMax <= bb.yMax;
        auto overlapsVertically = [&](const RBPCoreRow& row) {
          // Rows that merely touch the macro are left whole: a macro from 10 to 20 does not cut a
          // row starting at 20.
          return !(r.yMin >= row.getY() + row.getHeight() || row.getY() >= r.yMax);
        };
        // A macro inside its bin can only meet rows the bin already knows; one that sticks out may
        // cross rows elsewhere, so the whole core is searched.
        if (inside) {
          for (const RBPCoreRow* row : bin->_coreRows)
            if (overlapsVertically(*row))
              _rbplace.splitRowByObstacle(_rbplace._coreRows[row - _rbplace._coreRows.data()], r);
        } else {
          for (RBPCoreRow& row : _rbplace._coreRows)
            if (overlapsVertically(row)) _rbplace.splitRowByObstacle(row, r);
        }
        fixedAny = true;
      }
      // Must follow the loop above, which is still walking the bin's cell list.
      bin->removeFloorplannedMacros();
      if (sp.WSOracle || sp.ECO) bin->_oracleCellIds.clear();
    }
    if (usesPointSets()) {
      Timer t;
      updatePointSetsForBin(*bin);
      t.stop();
      brovaTimer::PointSetTime += t.getUserTime();
    }
  }
  // Without a newly fixed macro there is no new overlap to remove.
  if (!_params.removeMacroOverlap || !fixedAny) return;

  Timer t;
  const unsigned numTerms = _hgWDim.getNumTerminals();
  std::vector<unsigned> all, fpMacros;
  for (unsigned i = 0; i < _hgWDim.getNumNodes(); ++i) {
    const bool fixed = _rbplace.isFixed(i), term = i < numTerms;
    // Fixed objects and terminals take part in the overlap removal but stay out of fpMacros, the
    // list used to refresh congestion and point sets after the move.
    if ((_hgWDim.isNodeMacro(i) && _placed[i]) || fixed || term) {
      all.push_back(i);
      if (!fixed && !term) fpMacros.push_back(i);
    }
  }
  t.stop();
  brovaTimer::MacroOverlapTime += t.getUserTime();
  const bool congestion = sp.congestionWS && _ispdCongMap;
  if (congestion) {
    Timer tc;
    // The nets' old contribution is taken out while the macros are still at their old positions;
    // it is added back after the move, from the new ones.
    _ispdCongMap->removeCongestionForAttachedNets(fpMacros);
    tc.stop();
    brovaTimer::CongMapTime += tc.getUserTime();
  }
  Timer tm;
  _rbplace.removeMacroOverlaps(_placement, all, _params.snapMacrosToSites, false, true, 1);
  tm.stop();
  brovaTimer::MacroOverlapTime += tm.getUserTime();
  if (usesPointSets()) {
    Timer tp;
    updatePointSetsForMovedPlacedCells(fpMacros);
    tp.stop();
    brovaTimer::PointSetTime += tp.getUserTime();
  }
  if (congestion) {
    Timer tc;
    _ispdCongMap->addCongestionForAttachedNets(fpMacros);
    tc.stop();
    brovaTimer::CongMapTime += tc.getUserTime();
  }
}

// Gives every bin its rows again and adds each floorplanned macro that overlaps its box as an
// obstacle, whichever bin the macro came from.
void BrovaPlacer::resetRowsAndObstacles(const std::vector<BrovaBin*>& bins) const {
  // A macro of an accepted floorplan may stick out of its bin, and macro
  // overlap removal may move one far: the bins it then lies in must see it,
  // or their floorplans are packed on top of it.
  std::vector<std::pair<unsigned, BBox>> fixedMacros;
  for (unsigned i = _hgWDim.getNumTerminals(); i < _hgWDim.getNumNodes(); ++i) {
    if (!_hgWDim.isNodeMacro(i) || !nodeNeedsFP(i) || !_placed[i] || _rbplace.isFixed(i)) continue;
    const Point e = cellExtent(_hgWDim, _placement, i);
    fixedMacros.emplace_back(
        i, BBox(_placement[i].x, _placement[i].y, _placement[i].x + e.x, _placement[i].y + e.y));
  }
  for (BrovaBin* bin : bins) {
    if (!bin) continue;
    bin->resetRows();
    const BBox& bb = bin->_bbox;
    std::vector<unsigned>& obstacles = bin->_obstacleIds;
    for (const auto& [m, r] : fixedMacros) {
      // The comparisons allow for rounding, so a macro that only touches the box's edge is not an
      // obstacle.
      const bool inBox = lessThanDouble(r.xMin, bb.xMax) && lessThanDouble(bb.xMin, r.xMax) &&
                         lessThanDouble(r.yMin, bb.yMax) && lessThanDouble(bb.yMin, r.yMax);
      if (inBox && !bin->isMacroFarBelowGrid(m) &&
          std::find(obstacles.begin(), obstacles.end(), m) == obstacles.end())
        obstacles.push_back(m);
    }
  }
}

// Macro bins come out in reverse order and the others keep theirs: A, M1, B, M2 becomes M2, M1, A,
// B. Null slots are kept among the others.
void BrovaPlacer::getBinsWMacrosInFront(std::vector<BrovaBin*>& bins) {
  std::vector<BrovaBin*> front, rest;
  for (BrovaBin* bin : bins) (bin && holdsMacro(*bin, _hgWDim) ? front : rest).push_back(bin);
  std::reverse(front.begin(), front.end());
  front.insert(front.end(), rest.begin(), rest.end());
  bins.swap(front);
}
