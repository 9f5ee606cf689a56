// Layer feedback: undo a layer by merging sibling bins back into their
// parents' regions, refine those again, and keep the result the controller
// chooses.
//
// Ownership: a bin is owned by exactly one of the layer lists, the kept-aside
// list, the placed bins or the list of merged bins kept alive for a return to
// an earlier layer (controllers other than the unconstrained one). Such a
// return restores the saved layer whole: its bins, their links, the cell
// locations and the bins placed since are dropped.
#include <algorithm>
#include <iostream>
#include <unordered_set>
#include <vector>

#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "congestion/ISPD04CongMap.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/timedScope.h"

// Saves pointers to the bins, not copies, so the bins must stay alive as long as the snapshot may
// be used; layerFeedback sees to that through _retireMergedBins. The links of placed bins are
// saved too, because they can refer to bins of the layer.
void BrovaPlacer::takeLayerSnapshot(LayerSnapshot& snap, const std::vector<BrovaBin*>& layer,
                                    const std::vector<BrovaBin*>& keptAside) const {
  snap.bins = layer;
  snap.bins.insert(snap.bins.end(), keptAside.begin(), keptAside.end());
  snap.numPlacedBins = _placedBins.size();
  snap.links.clear();
  auto save = [&snap](BrovaBin* b) {
    if (b != nullptr)
      snap.links.push_back({b, b->_above, b->_below, b->_left, b->_right, b->_sibling});
  };
  for (BrovaBin* b : snap.bins) save(b);
  for (BrovaBin* b : _placedBins) save(b);
  snap.placement = _placement;
  snap.placed = _placed;
  snap.cell2Bin = _cell2Bin;
}

// Deletes the bins made since the snapshot, then restores links, cell data and layer lists, and
// last rebuilds what is derived from the placement.
void BrovaPlacer::restoreLayerSnapshot(const LayerSnapshot& snap,
                                       std::vector<BrovaBin*>& keptAside) {
  const std::unordered_set<BrovaBin*> keep(snap.bins.begin(), snap.bins.end());
  std::unordered_set<BrovaBin*> dropped;
  auto drop = [&](BrovaBin* b) {
    // insert reports whether the bin is new to dropped, so a bin met twice is deleted once.
    if (b != nullptr && keep.count(b) == 0 && dropped.insert(b).second) delete b;
  };
  for (BrovaBin* b : *_curLayerBins) drop(b);
  for (BrovaBin* b : keptAside) drop(b);
  // Entries before numPlacedBins were there when the snapshot was taken; those from that index on
  // came later.
  for (std::size_t i = snap.numPlacedBins; i < _placedBins.size(); ++i) drop(_placedBins[i]);
  for (BrovaBin* b : _retiredBins) drop(b);
  _retiredBins.clear();
  keptAside.clear();
  _placedBins.resize(snap.numPlacedBins);

  // Links changed since then may point to bins just deleted, so each saved bin gets all five back.
  for (const LayerSnapshot::Links& l : snap.links) {
    l.bin->_above = l.above;
    l.bin->_below = l.below;
    l.bin->_left = l.left;
    l.bin->_right = l.right;
    l.bin->_sibling = l.sibling;
  }
  _placement = snap.placement;
  _placed = snap.placed;
  _cell2Bin = snap.cell2Bin;
  _layerBins[0] = snap.bins;
  _layerBins[1] = snap.bins;
  _curLayerBins = &_layerBins[_numLayerPasses % 2];

  // In these modes _rbplace has to follow the cell positions restored in _placement.
  if (_params.brovaNE || _params.useQuad)
    for (const BrovaBin* b : snap.bins)
      for (unsigned c : b->_cellIds) _rbplace.updatePlacement(c, _placement[c]);
  if (usesPointSets()) {
    Timer t;
    buildPointSetsFromScratch();
    t.stop();
    brovaTimer::PointSetTime += t.getUserTime();
  }
  if (_ispdCongMap) {
    TimedScope t(brovaTimer::CongMapTime);
    _ispdCongMap->calculateCongestion();
  }
}

// Repeats undoLayer and doOneLayer up to termIter times and lets contMode choose the result. With
// a start of 100 and lengths 98, 101 and 95, mode 1 ends with the last, 95; mode 2 stops after 101
// and returns to 98; mode 3 keeps the shortest, 95. Any other mode returns to the starting layer.
void BrovaPlacer::layerFeedback(bool bottom, bool& moreLayers, std::vector<BrovaBin*>& restoredBins,
                                std::vector<BrovaBin*>& keptAsideBins,
                                std::vector<BrovaBin*>& bestBins) {
  if (!_params.useFeedback) return;
  const Verbosity& verb = _params.verb;
  if (bottom) {
    if (verb.forActions) std::cout << "Skipping feedback at the bottom layers" << '\n';
    return;
  }
  Timer total;
  double redoTime = 0.0;

  BrovaSplitterParams& sp = _params.splitterParams;
  const unsigned savedBranching = sp.branchingFactor;
  const double savedCutoff = sp.branchingFactorAdjustCutoff;
  const BaseTiverm::Parameters::VCycling savedVcycling = _params.tivermParams.mlVcycling;
  auto restoreSettings = [&] {
    sp.branchingFactor = savedBranching;
    sp.branchingFactorAdjustCutoff = savedCutoff;
    _params.tivermParams.mlVcycling = savedVcycling;
  };
  sp.branchingFactor = 2;
  if (_params.acceleratedFeedback) {
    sp.branchingFactor = 1;
    _params.tivermParams.mlVcycling = BaseTiverm::Parameters::NoVcycles;
    sp.branchingFactorAdjustCutoff = 0.0;
  }

  double best = estimateWL();
  if (verb.forActions)
    std::cout << "Feedback Iter 0:"
              << " HPWL: " << best << '\n';
  bestBins = *_curLayerBins;
  keptAsideBins.clear();

  // Controllers that may keep an earlier layer save it and keep merged
  // bins alive until the choice is final.
  const bool saving = _params.contMode != 1;
  LayerSnapshot snap;
  if (saving) takeLayerSnapshot(snap, bestBins, keptAsideBins);
  // undoLayer reads this flag: a saved layer still points to the merged bins, so they are set
  // aside in _retiredBins rather than deleted.
  _retireMergedBins = saving;
  unsigned bestIter = 0, lastIter = 0;

  const unsigned termIter = _params.termIter;
  for (unsigned remaining = termIter; remaining > 0; --remaining) {
    const unsigned k = termIter + 1 - remaining;
    if (verb.forActions) std::cout << "Undoing layer for feedback" << '\n';
    undoLayer(restoredBins, keptAsideBins);
    _layerBins[0] = restoredBins;
    _layerBins[1] = restoredBins;
    _curLayerBins = &_layerBins[_numLayerPasses % 2];
    // Accelerated passes run with reduced settings, and the last one gets the saved settings back:
    // with termIter 3, passes 1 and 2 are the reduced ones.
    if (_params.acceleratedFeedback && remaining == 1) restoreSettings();
    if (!restoredBins.empty()) {
      Timer redo;
      bool floorplanned = false;
      doOneLayer(floorplanned);
      redo.stop();
      redoTime += redo.getUserTime();
      // The kept-aside bins were not in the layer given to doOneLayer, so after floorplanning
      // their rows and obstacles are reset here.
      if (floorplanned) resetRowsAndObstacles(keptAsideBins);
    }
    lastIter = k;
    const double wl = estimateWL();
    if (verb.forActions) std::cout << "Feedback Iter: " << k << " HPWL: " << wl << '\n';
    bool take = false, stop = false;
    switch (_params.contMode) {
      case 1:
        take = true;
        break;
      case 2:
        if (wl > best)
          stop = true;
        else
          take = true;
        break;
      case 3:
        take = wl < best;
        break;
      default:
        break;
    }
    if (take) {
      bestBins = *_curLayerBins;
      best = wl;
      bestIter = k;
      if (saving) takeLayerSnapshot(snap, bestBins, keptAsideBins);
    }
    if (stop) break;
  }

  if (verb.forActions > 1) {
    if (_params.contMode == 1) std::cout << "Unconstrained Controller Feedback" << '\n';
    if (_params.contMode == 2) std::cout << "Non-Increasing Controller Feedback" << '\n';
    if (_params.contMode == 3) std::cout << "Best Controller Feedback" << '\n';
  }

  std::vector<BrovaBin*> layer;
  // The chosen pass is not the last one run, so the present bins are replaced by the saved ones.
  // Otherwise the present layer stands and the kept-aside bins rejoin it.
  if (saving && bestIter != lastIter) {
    restoreLayerSnapshot(snap, keptAsideBins);
    layer = snap.bins;
  } else {
    layer = bestBins;
    layer.insert(layer.end(), keptAsideBins.begin(), keptAsideBins.end());
    // Merged bins of a saved layer that was not kept.
    const std::unordered_set<BrovaBin*> live(layer.begin(), layer.end());
    for (BrovaBin* b : _retiredBins)
      if (live.count(b) == 0) delete b;
    _retiredBins.clear();
  }
  _retireMergedBins = false;
  keptAsideBins.clear();
  bestBins.clear();
  restoredBins.clear();

  // Both lists get the layer, so it is the current one whatever the parity of _numLayerPasses.
  _layerBins[0] = layer;
  _layerBins[1] = layer;
  _curLayerBins = &_layerBins[_numLayerPasses % 2];
  if (verb.forMajStats) std::cout << " Best HPWL from feedback: " << estimateWL() << '\n';
  moreLayers = !layer.empty();
  restoreSettings();

  total.stop();
  // The time spent in doOneLayer is taken out, leaving that of the feedback itself.
  brovaTimer::FeedbackProcessing += std::max(0.0, total.getUserTime() - redoTime);
}

bool BrovaPlacer::holdsPlacedCell(const BrovaBin& bin) const {
  return std::any_of(bin._cellIds.begin(), bin._cellIds.end(),
                     [this](unsigned c) { return _placed[c]; });
}

// Walks the list once and merges neighbouring entries that are siblings into one new bin; the
// others go to keptAsideBins. For A1, A2, null, B with A1 and A2 siblings, their merged bin is
// restored and B is kept aside. Siblings must stand next to each other in the list to be found.
void BrovaPlacer::undoLayer(std::vector<BrovaBin*>& restoredBins,
                            std::vector<BrovaBin*>& keptAsideBins) {
  if (!_params.useFeedback) return;
  restoredBins.clear();
  std::vector<BrovaBin*>& layer = *_curLayerBins;
  std::size_t i = 0;
  while (i < layer.size()) {
    BrovaBin* a = layer[i];
    if (a == nullptr) {
      ++i;
      continue;
    }
    // The last bin has no partner left to merge with.
    if (i + 1 == layer.size()) {
      keptAsideBins.push_back(a);
      break;
    }
    BrovaBin* b = layer[i + 1];
    int kind = -1;
    // A bin placed by the small placers (it comes back in every layer under
    // AtEveryLayer) is no child of this layer's cuts: merged, its placed cells
    // would be partitioned as if they were movable.
    if (b != nullptr && !holdsPlacedCell(*a) && !holdsPlacedCell(*b)) {
      const BBox& A = a->_bbox;
      const BBox& B = b->_bbox;
      const bool sameX = equalDouble(A.xMin, B.xMin) && equalDouble(A.xMax, B.xMax);
      const bool sameY = equalDouble(A.yMin, B.yMin) && equalDouble(A.yMax, B.yMax);
      // Equal x ranges mean the bins lie one above the other, kind 1; equal y ranges mean side by
      // side, kind 0. Otherwise kind stays -1 and they are not merged.
      if (sameX && !sameY)
        kind = 1;
      else if (sameY)
        kind = 0;
    }
    if (kind < 0 || a->_sibling != b) {
      keptAsideBins.push_back(a);
      ++i;
      continue;
    }
    std::vector<BrovaBin*> parts{a, b};
    auto* merged = new BrovaBin(parts, kind);
    restoredBins.push_back(merged);
    // The cells must refer to the merged bin before its parts are deleted.
    updateCell2Bin(merged);
    a->_sibling = a;
    b->_sibling = b;
    if (_retireMergedBins) {
      _retiredBins.push_back(a);
      _retiredBins.push_back(b);
    } else {
      delete a;
      delete b;
    }
    i += 2;
  }
  // The walked list no longer owns its bins.
  layer.clear();
  if (_params.verb.forActions)
    std::cout << "HPWL after undoing layer for feedback: " << estimateWL() << '\n';
}
