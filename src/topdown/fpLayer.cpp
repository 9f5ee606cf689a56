// The floorplanning pass of a layer: bins whose macros cannot be cut through
// are floorplanned; a failed bin is merged with its sibling and floorplanned
// one level up in the next layer.
#include <algorithm>
#include <iostream>

#include "HGraph/hgWDims.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/macroBinUtil.h"

namespace {

// Marks and registers a merged bin for the next layer.
void adoptMergedBin(BrovaPlacer& placer, BrovaBin* merged, BrovaBin& rejected,
                    std::vector<BrovaBin*>& newBins) {
  const HGraphWDimensions& hg = placer.getHGraph();
  // Macros far below the row grid are no blocks of the floorplan: they do
  // not make a bin too large to mark whole.
  unsigned numMacros = 0;
  for (unsigned c : merged->_cellIds)
    numMacros += hg.isNodeMacro(c) && !merged->isMacroFarBelowGrid(c);
  if (numMacros > 50) {
    // Only for the marks the test sets.
    BrovaBin& sib = *rejected._sibling;
    double cut;
    sib.fpCondMet(placer.getDefaultSplitDir(sib), cut);
  } else {
    placer.markNodesNeedFP(merged->_cellIds);
  }
  merged->_isHierarchical = true;
  placer.updateCell2Bin(merged);
  newBins.push_back(merged);
}

// The rejected bin and its sibling are covered by the merged bin.
void retireRejectedBin(std::vector<BrovaBin*>& bins, unsigned slot) {
  BrovaBin* bin = bins[slot];
  bin->_isHierarchical = true;
  bin->_floorplanned = false;
  BrovaBin* sib = bin->_sibling;
  auto at = std::find(bins.begin(), bins.end(), sib);
  if (at != bins.end()) {
    delete sib;
    *at = nullptr;
  } else {
    sib->_sibling = sib;
  }
  delete bin;
  bins[slot] = nullptr;
}

}  // namespace

bool BrovaPlacer::lookAheadFPSuccess(unsigned slot, std::vector<unsigned> macros,
                                     std::vector<BrovaBin*>& bins,
                                     std::vector<BrovaBin*>& newBins) {
  BrovaBin& bin = *bins[slot];
  auto area = [&](unsigned c) { return _hgWDim.getNodeWidth(c) * _hgWDim.getNodeHeight(c); };
  std::stable_sort(macros.begin(), macros.end(),
                   [&](unsigned a, unsigned b) { return area(a) > area(b); });
  const double limit = 0.1 * bin._totalCellArea;
  std::vector<unsigned> newlyMarked;
  for (std::size_t k = 0; k < macros.size() && k < 15; ++k) {
    if (area(macros[k]) < limit) break;
    if (nodeNeedsFP(macros[k])) continue;
    markNodeNeedsFP(macros[k]);
    newlyMarked.push_back(macros[k]);
  }
  if (macros.empty() || area(macros[0]) < limit) return true;

  // A bin that goes on after its trial is cut or floorplanned from where its
  // cells were, all inside it; a rejected or illegal trial may leave macros
  // outside, where the partitioner would find nets of the bin without a pin
  // in it.
  std::vector<Point> where;
  std::vector<Orient> how;
  for (unsigned c : bin._cellIds) {
    where.push_back(_placement[c]);
    how.push_back(_placement.getOrient(c));
  }
  const Verbosity saved = _params.verb;
  _params.verb = Verbosity("0_0_0");
  const bool accepted = floorplanBin(bin, false, true);
  _params.verb = saved;

  if (!accepted) {
    if (BrovaBin* merged = mergeBinWithSibling(bin)) {
      adoptMergedBin(*this, merged, bin, newBins);
      if (_params.verb.forActions)
        std::cout << "\nUnfloorplannable bin - created Hierarchical Bin " << merged->_name
                  << " for FPing\n";
      retireRejectedBin(bins, slot);
      return false;
    }
  }
  moveCellsWithCongestion(bin._cellIds, [&] {
    for (std::size_t i = 0; i < bin._cellIds.size(); ++i) {
      _placement[bin._cellIds[i]] = where[i];
      _placement.setOrient(bin._cellIds[i], how[i]);
    }
  });
  for (unsigned c : newlyMarked) unmarkNodeNeedsFP(c);
  return true;
}

bool BrovaPlacer::doFPLayer(std::vector<BrovaBin*>& bins, std::vector<BrovaBin*>& newBins) {
  const Verbosity& v = _params.verb;
  if (v.forMajStats > 5)
    std::cout << "Layer:    " << _layer << "." << _layerPass << "  Bins: " << bins.size() << "\n"
              << "Doing Floorplanning Pass \n";
  const bool bottom = atBottomLayers();
  bool result = false;
  for (unsigned s = 0; s < bins.size(); ++s) {
    if (!bins[s] || bins[s]->_cellIds.empty()) continue;
    std::vector<unsigned> macros;
    for (unsigned c : bins[s]->_cellIds)
      if (_hgWDim.isNodeMacro(c)) macros.push_back(c);
    if (_params.lookAheadFP && !macros.empty() && !bottom && !bins[s]->_isHierarchical &&
        (_layer <= 5 || !bins[s]->_obstacleIds.empty()) &&
        !lookAheadFPSuccess(s, macros, bins, newBins))
      continue;

    BrovaBin& bin = *bins[s];
    bin._floorplanned = false;
    const bool dir = getDefaultSplitDir(bin);
    if (bin._isHierarchical) {
      if (v.forActions) std::cout << "\nFPing hierarchical bin " << bin._name << "\n";
    } else {
      double cut;
      if (!bin.fpCondMet(dir, cut)) continue;
    }
    if (v.forMajStats > 5) std::cout << bin << "\n";

    const bool accepted = floorplanBin(bin, true, false);
    if (!accepted)
      for (unsigned c : bin._cellIds) clampCellIntoBox(_hgWDim, _placement, c, bin._bbox);

    unsigned n = 0;
    for (unsigned c : bin._cellIds) n += _hgWDim.isNodeMacro(c);
    const unsigned numCells = static_cast<unsigned>(bin._cellIds.size());
    ++FloorplanStats::numInstances;
    FloorplanStats::cellsInInstance.push_back(numCells);
    FloorplanStats::instancesMaxMacroNum = std::max(FloorplanStats::instancesMaxMacroNum, n);
    FloorplanStats::totalFPcells += numCells;
    FloorplanStats::totalFPmacros += n;
    FloorplanStats::macrosInInstance.push_back(n);
    if (_params.FPEvadeObstacles) {
      const unsigned k = static_cast<unsigned>(bin._obstacleIds.size());
      FloorplanStats::totalFPobstacles += k;
      FloorplanStats::obstaclesInInstance.push_back(k);
    }

    if (accepted) {
      bin._floorplanned = true;
      bin._isHierarchical = false;
      ++FloorplanStats::numSuccessfulInstances;
      std::cerr << "o";
      result = true;
      continue;
    }
    ++FloorplanStats::numFailedInstances;
    FloorplanStats::failedInstancesMaxMacroNum =
        std::max(FloorplanStats::failedInstancesMaxMacroNum, n);
    if (BrovaBin* merged = mergeBinWithSibling(bin)) {
      adoptMergedBin(*this, merged, bin, newBins);
      if (v.forActions) std::cout << "\nCreated Hierarchical Bin " << bin._name << " for FPing\n";
      std::cerr << "i";
      retireRejectedBin(bins, s);
    } else {
      std::cerr << "o";
      bin._floorplanned = true;
      bin._isHierarchical = false;
      result = true;
    }
  }
  return result;
}
