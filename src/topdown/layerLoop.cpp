// The layer loop: one layer of bin refinement with its companions (seeds,
// congestion map, saved bins, quadratic start, feedback, BriselPart,
// statistics, cut lines, fast-place moves).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

#include "ClusteredHGraph/clusterTree.h"
#include "HGraph/hgWDims.h"
#include "Placement/layoutBBoxes.h"
#include "Placement/pinPlEval.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "congestion/ISPD04CongMap.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/timedScope.h"

namespace {

using Timers = BrovaPlacer::brovaTimer;

using Timed = TimedScope;

// Drives the refinement layer by layer: brovaMainLoop prepares the optional helpers, doOneLayer
// runs a pass over the bins, and feedback and statistics then work on the result. Two bin lists
// swap the roles of input and output with the parity of _numLayerPasses, and _curLayerBins points
// to the one that is current. Within a pass, doHAndVLayer lets the floorplanner act first and then
// refines the remaining bins, sending those with no cells or no rows to _placedBins. The layer
// number advances after the statistics and cut lines, which still need the old one.
void writeNetLines(std::ostream& os, const std::vector<HGFEdge*>& nets, const HGraphWDimensions& hg,
                   const PlacementWOrient& pl) {
  for (const HGFEdge* e : nets) {
    const unsigned idx = e->getIndex();
    os << "\t\tName: \"" << hg.getNetNameByIndex(idx) << "\"\tIndex: " << idx
       << "\tHPWL: " << pinPlEval::oneNetHPWL(pl, hg, idx, true, true) << '\n';
  }
}

}  // namespace

// Reaching the limit ends the loop even if bins remain to be split: with stopAtBins 64, a layer of
// 63 bins is followed by another and one of 64 is not.
bool BrovaPlacer::brovaMainLoopTest(bool moreLayers, unsigned stopAtBins) const {
  return moreLayers && _curLayerBins->size() < stopAtBins;
}

// Performs one layer per call. The reference arguments carry state between calls: moreLayers is
// overwritten with this layer's result, and binsNotSaved turns false once the copy has been taken.
void BrovaPlacer::brovaMainLoop(unsigned& saveAtBins, bool& moreLayers, bool& binsNotSaved,
                                std::vector<BrovaBin*>& restoredBins,
                                std::vector<BrovaBin*>& keptAsideBins,
                                std::vector<BrovaBin*>& bestBins) {
  const unsigned L = _layer;
  const Verbosity& verb = _params.verb;

  // Layer 0 does not reseed here, and layers beyond the end of the seed list carry on with the
  // generator as it stands.
  if (L > 0 && L < _params.layerSeeds.size())
    ClHG_ClusterTreeBase::spinRandomNumber(_params.layerSeeds[L]);

  if (_params.useBloating) updateCongestionEstimation();

  const BrovaSplitterParams& sp = _params.splitterParams;
  const bool congMap = sp.congestionWS || sp.fastCongestionWS;
  if (congMap) {
    Timed t(Timers::CongMapTime);
    const std::size_t n = _curLayerBins->size() + _placedBins.size();
    // The count per side is always odd: 30 bins have a root of about 5.48, rounded up to 6, giving
    // 13 columns. The vertical count is further capped by the number of core rows.
    const unsigned gx = 2 * static_cast<unsigned>(std::ceil(std::sqrt(static_cast<double>(n)))) + 1;
    const unsigned gy = std::min(gx, _rbplace.getNumCoreRows());
    // The map lives for this layer only. It must exist before doOneLayer, which tests the pointer,
    // and is released at the end of this method.
    _ispdCongMap =
        std::make_unique<ISPD04CongMap>(_hgWDim, _placement, _rbplace.getBBox(true), gx, gy);
  }

  // Taken once, at the first layer that starts with enough bins, and before the split, because
  // doHAndVLayer deletes the bins it splits.
  if (_curLayerBins->size() >= saveAtBins && binsNotSaved) {
    saveBinsCopy();
    binsNotSaved = false;
  }

  if (_params.brovaNE || _params.useQuad) {
    Timed t(Timers::SORTime);
    solveQuadraticMinSoln();
  }

  // Written before the layer's splits, so the file shows the state this layer starts from,
  // including a quadratic solution just computed.
  if (_params.prePartSavePl && L > 0) {
    _rbplace.updatePlacementWOri(_placement);
    std::cout << "Saving "
              << "out-tmp.pl"
              << " ..." << '\n';
    _rbplace.savePlacement("out-tmp.pl", false);
  }

  _layerPass = 0;
  bool floorplanned = false;
  moreLayers = doOneLayer(floorplanned);

  // doOneLayer has already moved _curLayerBins to its output, so this judges the new bins. The
  // answer is kept and reused after the feedback.
  const bool bottom = atBottomLayers();
  layerFeedback(bottom, moreLayers, restoredBins, keptAsideBins, bestBins);

  if (_params.useBrisel && !bottom && _curLayerBins->size() > 2) runBriselPart(bottom);

  // Opened for appending so that successive layers collect in one file. A failure to open costs
  // the log entry, not the run.
  if (!_params.logNetStats.empty()) {
    std::ofstream os(_params.logNetStats, std::ios::app);
    zovwarn(static_cast<bool>(os), "Could not open the net statistics file " << _params.logNetStats
                                                                             << ": layer " << L
                                                                             << " is not logged");
    if (os) {
      std::vector<HGFEdge*> cutNow, cutBefore;
      collectNetStats(cutNow, cutBefore);
      os << "Statistics for layer " << L << " :" << '\n'
         << "\tNumber of nets cut this layer: " << cutNow.size() << '\n'
         << "\tNumber of nets cut before: " << cutBefore.size() << '\n'
         << "\tNumber of total nets cut: " << cutNow.size() + cutBefore.size() << '\n'
         << "\tNets cut this layer: " << '\n';
      writeNetLines(os, cutNow, _hgWDim, _placement);
      os << "\tNets cut before: " << '\n';
      writeNetLines(os, cutBefore, _hgWDim, _placement);
      os << '\n' << '\n';
    }
  }

  if (verb.forMajStats > 1) {
    std::cout << "\nTotal cut nets: " << getTotalNetCut() << '\n';
    std::vector<unsigned> cutNets, termCutNets;
    getNetCutInfo(cutNets, termCutNets);
    const std::vector<BrovaBin*>& bins = *_curLayerBins;
    // The loop below uses one index for both vectors, so it runs only when there is exactly one
    // count per bin.
    if (cutNets.size() == bins.size()) {
      std::cout << "Per Bin Stats:  "
                << "<numCells><cellArea><cutEdges>" << '\n';
      for (std::size_t i = 0; i < bins.size(); ++i) {
        const BrovaBin& b = *bins[i];
        std::cout << "Bin " << i << " has " << b._cellIds.size() << " cells, " << b._totalCellArea
                  << " cell area, " << cutNets[i] << " cut nets, " << b.getNumAdjacentCells()
                  << " adj. cells and " << b.getNumAdjacentCellsWithDuplicates()
                  << " adj. cells with duplicates" << '\n';
      }
    }
  }

  if (_params.plotCutLines && L < _params.cutLineLayerCap) recordCutLines(L);

  // Placed after the steps that report or record layer L; doFastPlaceMoves below already sees the
  // next number.
  _layer = L + 1;

  // Tried only when the layers have run out and no such moves have been made. Its result may set
  // moreLayers back to true and so keep the loop going.
  if (_params.doFastPlaceMoves && !moreLayers && _numFastPlaceMoves == 0)
    moreLayers = doFastPlaceMoves();

  if (congMap) {
    Timed t(Timers::CongMapTime);
    _ispdCongMap.reset();
  }
}

// Finds the edge a bin shares with its sibling and records it once per pair, remembering the bin
// numbers of both partners.
void BrovaPlacer::recordCutLines(unsigned L) {
  recordCutLayer(L);
  const BBox layout = _rbplace.getBBox(true);
  // Short cuts are dropped by default: in a layout 1000 wide, a horizontal line must be longer
  // than 50. Setting a layer cap other than UINT_MAX lifts this limit.
  const double minW = 0.05 * (layout.xMax - layout.xMin);
  const double minH = 0.05 * (layout.yMax - layout.yMin);
  const bool all = _params.cutLineLayerCap != UINT_MAX;
  std::vector<unsigned> seen;
  auto wasSeen = [&seen](unsigned n) {
    return std::find(seen.begin(), seen.end(), n) != seen.end();
  };
  for (const BrovaBin* b : *_curLayerBins) {
    if (b == nullptr || b->_isHierarchical || b->_floorplanned || wasSeen(b->_binNum)) continue;
    const BrovaBin* s = b->_sibling;
    // A bin that is its own sibling has lost its partner; deleteSplitBin leaves that mark.
    if (s == nullptr || s == b || s->_isHierarchical || s->_floorplanned) continue;
    seen.push_back(b->_binNum);
    seen.push_back(s->_binNum);
    const BBox& B = b->_bbox;
    const BBox& S = s->_bbox;
    Point from, to;
    bool vertical = true;
    // The line lies on the common edge and spans B's side of it: B from 0 to 40 and S from 40 to
    // 80 in x give a vertical line at 40 over B's height.
    if (B.xMax == S.xMin) {
      from = Point(B.xMax, B.yMin);
      to = Point(B.xMax, B.yMax);
    } else if (B.xMin == S.xMax) {
      from = Point(B.xMin, B.yMin);
      to = Point(B.xMin, B.yMax);
    } else if (B.yMax == S.yMin) {
      from = Point(B.xMin, B.yMax);
      to = Point(B.xMax, B.yMax);
      vertical = false;
    } else {
      from = Point(B.xMin, B.yMin);
      to = Point(B.xMax, B.yMin);
      vertical = false;
    }
    // A vertical line's length is a height and is measured against minH, a horizontal one against
    // minW.
    const bool big = vertical ? (B.yMax - B.yMin) > minH : (B.xMax - B.xMin) > minW;
    if (big || all) recordCutLine(from, to, s->_binNum, b->_binNum);
  }
}

// Runs one pass from the input list to the output list and reports its cost and quality. The
// result is true while the output list holds entries, which is what asks for another layer.
bool BrovaPlacer::doOneLayer(bool& floorplanned) {
  Timer layerTimer;
  const unsigned L = _layer, P = _layerPass;
  const Verbosity& verb = _params.verb;
  // Pass 0 reads list 0 and writes list 1, and pass 1 does the reverse. This depends on the
  // counter rising exactly once per pass, at the end of this method.
  std::vector<BrovaBin*>& readList = _layerBins[_numLayerPasses % 2];
  std::vector<BrovaBin*>& writeList = _layerBins[(_numLayerPasses + 1) % 2];
  // While the pass runs the input list is the current one, so slot numbers such as those given to
  // markBinNeedsFP refer to it.
  _curLayerBins = &readList;
  writeList.clear();

  const BrovaSplitterParams& sp = _params.splitterParams;
  // With congestionWS alone the map is computed in the first pass of a layer; fastCongestionWS
  // renews it in every pass.
  if (_ispdCongMap && ((sp.congestionWS && _layerPass == 0) || sp.fastCongestionWS)) {
    Timed t(Timers::CongMapTime);
    _ispdCongMap->calculateCongestion();
  }

  if (_params.mixedSize) getBinsWMacrosInFront(readList);

  floorplanned = doHAndVLayer(readList, writeList);
  _curLayerBins = &writeList;
  // Small-placed bins come back in every layer under AtEveryLayer; once a
  // layer splits nothing, further layers would only repeat it.
  if (_params.replaceSmallBins == AtEveryLayer && _binsSplitInPass == 0 && !floorplanned) {
    // Moving the bins to the placed list leaves the output empty, so the method returns false and
    // the layers end.
    for (BrovaBin* b : writeList)
      if (b != nullptr) _placedBins.push_back(b);
    writeList.clear();
  }

  if (verb.forMajStats) std::cerr << '\n';
  // Stopped before the statistics, so the reported layer time does not include computing them.
  layerTimer.stop();

  const std::string tag = "Layer " + std::to_string(L) + "." + std::to_string(P);
  if (verb.forMajStats) {
    Timed t(Timers::WLCalcTime);
    std::cout << '\n'
              << "# Current Time: " << TimeStamp(true) << "Stats for Layer " << L << "." << P
              << '\n';
    std::cout << tag << " Stats:  WL   (HP): " << estimateWL() << '\n';
    std::cout << tag << " Stats:  WtWL (HP): "
              << _rbplace.evalTraditionalWeightedHPWL(_placement, _hgWDim, true) << '\n';
    if (verb.forMajStats > 1)
      std::cout << tag
                << " Stats: WWL(Cheng): " << _rbplace.evalWeightedWL(_placement, _hgWDim, true)
                << '\n';
    std::cout << tag << " Stats:  Time:  " << layerTimer.getUserTime() << '\n';
    std::cout << tag << " Stats:  " << MemUsage();
    std::cout << tag << " Stats:  " << MaxMem();
    computeLayerOverfillStats(writeList, _placedBins);
    std::cout << tag << " Ave Overfill: " << getAveRelativeOverfill() * 100 << "%" << '\n'
              << tag << " Max Overfill: " << _layerMaxRelOverfill * 100 << "%" << '\n'
              << '\n';
  }

  // Both layer limits are inclusive.
  if (_params.doOverlapping && _params.startOverlappingLayer <= L &&
      L <= _params.endOverlappingLayer) {
    Timer overlapTimer;
    doOverlapping(writeList);
    overlapTimer.stop();
    // The capacity is that of the layer statistics, taken here whatever the
    // verbosity; the overfill is that of the new layer's bins.
    computeLayerOverfillStats(writeList, _placedBins);
    // Only excess area is added up, so free space in one bin does not offset another: areas 110
    // and 80 in capacities of 100 give 10, not 0.
    double over = 0.0;
    for (const BrovaBin* b : writeList)
      if (b != nullptr) over += std::max(0.0, b->_totalCellArea - b->_capacity);
    _layerOverfill = over;
    std::cout << tag << " Stats:  Post-Overlapping HP WL: " << estimateWL() << "\n";
    std::cout << tag << " Stats:  Overlapping Time:  " << overlapTimer.getUserTime() << '\n'
              << '\n';
    std::cout << tag << " Stats:  Ave Relative Overfill: " << getAveRelativeOverfill() << '\n';
  }

  if (_params.plotBins) plotBins(writeList);

  if (_params.saveLayerBBoxes) {
    LayoutBBoxes boxes;
    for (const BrovaBin* b : writeList)
      if (b != nullptr) boxes.push_back(b->_bbox);
    // The longest name, with two ten-digit numbers, has 33 characters and fits the buffer.
    char name[64];
    std::snprintf(name, sizeof name, "LevelBBoxes_%u.%u", L, P);
    boxes.save(name);
  }

  // Swaps the roles of the two lists for the next pass, so it must come after every use of the
  // parity above.
  ++_numLayerPasses;
  ++_layerPass;
  return !writeList.empty();
}

// Empties the input list: every bin in it is floorplanned and moved on, put among the placed bins,
// or handed to refineBin. The result tells whether the floorplanner acted, not whether a bin was
// split.
bool BrovaPlacer::doHAndVLayer(std::vector<BrovaBin*>& bins, std::vector<BrovaBin*>& newBins) {
  const Verbosity& verb = _params.verb;
  std::vector<BBox> netBoxes;
  if (_params.boost) {
    std::cout << "Calculating the bounding boxes of nets" << '\n';
    // Sized for every net in the design so that boxes can be looked up by net index.
    netBoxes.assign(_hgWDim.getNumEdges(), BBox());
  }
  if (verb.forMajStats) {
    std::cerr << "Layer:    " << _layer << "." << _layerPass << "  Bins: " << bins.size() << '\n';
    std::cout << "Layer:    " << _layer << "." << _layerPass << "  Bins: " << bins.size() << '\n';
  }
  std::cerr << "   [";

  for (BrovaBin* b : bins)
    if (b != nullptr) b->_toBeRefined = true;

  // Counts the splits of this pass alone; doOneLayer reads it to notice a layer that split
  // nothing.
  _binsSplitInPass = 0;
  bool floorplanned = false;
  if (_params.mixedSize && _rbplace.getNumMacros() > 0) {
    Timed t(Timers::FloorplanTime);
    // The order matters. Floorplanned bins leave the input list first, so the loop below skips
    // their null slots; then their macros are fixed, which cuts core rows, and only then are the
    // rows of the bins in all three lists rebuilt.
    floorplanned = doFPLayer(bins, newBins);
    getFPedBinsIntoNewLayout(bins, newBins);
    processMacrosAfterlayer(newBins, HAndVLayer);
    if (floorplanned) {
      resetRowsAndObstacles(newBins);
      resetRowsAndObstacles(bins);
      for (BrovaBin* b : _placedBins)
        if (b != nullptr) b->resetRows();
    }
  }

  for (std::size_t i = 0; i < bins.size(); ++i) {
    BrovaBin* bin = bins[i];
    if (bin == nullptr) continue;
    const bool noRows = bin->_coreRows.empty();
    if (noRows && !bin->_cellIds.empty()) {
      zov_report::reportText() << "non-empty bin with no core rows.";
      zov_report::warnTail("brovaMainLoop", 586, false);
    }
    if (verb.forMajStats > 1)
      std::cout << "Bin: " << i << " [" << bin->_cellIds.size() << " cells]" << '\n'
                << *bin << '\n';
    // Such a bin cannot be divided further: it has nothing to place or no row to place it in. Its
    // slot is cleared because _placedBins now holds the pointer.
    if (bin->_cellIds.empty() || noRows) {
      _placedBins.push_back(bin);
      bins[i] = nullptr;
      if (verb.forActions) {
        if (bin->_cellIds.empty())
          std::cout << " - moved empty bin [" << bin->_binNum << "] to placed bins" << '\n';
        else
          std::cout << " - moved non-empty bin [" << bin->_binNum
                    << "] with no core rows to placed bins" << '\n';
      }
      continue;
    }
    // Boosting applies up to and including boostLayer. The timing-driven part is left out at layer
    // 0.
    if (_params.boost && _layer <= _params.boostLayer) {
      if (_layer != 0 && _params.staticTimingAnalysis > 0)
        orlo_boostNets_v2(_params.staticTimingAnalysis);
      // Only the boxes of the bin's nets are read, so only they are refreshed.
      boostBin(*bin, netBoxes);
    }
    // True means the bin was replaced by others and can be deleted. On false the slot is cleared
    // all the same, so refineBin must have passed the bin on itself, or the pointer would be lost.
    if (refineBin(*bin, newBins, HAndV, 0, _params.tdCongestionCtl)) {
      deleteSplitBin(bin);
      ++_binsSplitInPass;
    }
    bins[i] = nullptr;
  }
  std::cerr << "]";
  bins.clear();
  return floorplanned;
}

// A surviving sibling is made its own sibling, the sign for having none, so that it does not point
// to freed memory. That happens only if it still points back, since it may have been paired with
// another bin meanwhile.
void BrovaPlacer::deleteSplitBin(BrovaBin* bin) {
  if (bin->_sibling != nullptr && bin->_sibling != bin && bin->_sibling->_sibling == bin)
    bin->_sibling->_sibling = bin->_sibling;
  delete bin;
}

// Makes separate copies, because the layers go on deleting the originals. Placed bins are
// included, as the cells in them no longer appear in the current list.
void BrovaPlacer::saveBinsCopy() {
  for (const BrovaBin* b : _placedBins)
    if (b != nullptr) _savedBins.push_back(new BrovaBin(b));
  for (const BrovaBin* b : *_curLayerBins)
    if (b != nullptr) _savedBins.push_back(new BrovaBin(b));
}

// Returns true for a bin that is tall for its width; a wider one must pass the further tests
// below. Widely spaced rows double the height in the first test: 60 high and 100 wide compares 120
// with 100 and gives true, but 60 with 100 at normal spacing does not.
bool BrovaPlacer::getDefaultSplitDir(BrovaBin& bin) const {
  const double f = bin._avgRowDistance > 1.5 * bin._avgCellHeight ? 2.0 : 1.0;
  const double h = bin._bbox.yMax - bin._bbox.yMin;
  const double w = bin._bbox.xMax - bin._bbox.xMin;
  if (f * h > w) return true;
  double v = _params.vertFactor;
  if (_params.mixedSize)
    for (unsigned c : bin._cellIds)
      if (_hgWDim.isNodeMacro(c)) {
        // A factor of zero makes the next test return false for any bin with a macro that got past
        // the first test.
        v = 0.0;
        break;
      }
  if (h * v <= w) return false;
  // Compares the average number of cells per row with the threshold: at 20 and 3 rows, 61 cells
  // give false.
  if (bin._cellIds.size() >
      static_cast<std::size_t>(_params.smallPlaceThreshold) * bin._coreRows.size())
    return false;
  // At most 30 percent free space and at most five rows are required: capacity 100 with cell area
  // 75 leaves 0.25 and passes. An overfull bin has a negative share and passes this part too.
  return (bin._capacity - bin._totalCellArea) / bin._capacity <= 0.3 && bin._coreRows.size() <= 5;
}

// At least 80 percent of the bins must have fewer than four rows: 8 of 10 is enough, 7 is not.
// Null slots count in the total but not as thin, and an empty list returns false before the
// division.
bool BrovaPlacer::atBottomLayers() const {
  const std::vector<BrovaBin*>& bins = *_curLayerBins;
  if (bins.empty()) return false;
  std::size_t thin = 0;
  for (const BrovaBin* b : bins)
    if (b != nullptr && b->_coreRows.size() < 4) ++thin;
  return static_cast<double>(thin) / static_cast<double>(bins.size()) >= 0.8;
}
