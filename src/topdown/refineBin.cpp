// Refinement of one bin in a layer: finish it, place it exactly, pass it on
// or cut it.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbRows.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "congestion/ISPD04CongMap.h"
#include "congestion/congestionMaps.h"
#include "small-placement/baseSmallPl.h"
#include "small-placement/smallPlProb.h"
#include "small-placement/smallPlacer.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/cutPosition.h"
#include "topdown/laSplitter.h"
#include "topdown/splitLargeH.h"
#include "topdown/splitLargeV.h"
#include "topdown/splitRow.h"
#include "topdown/splitSmallH.h"
#include "topdown/splitSmallV.h"
#include "topdown/timedScope.h"

namespace {

using Timers = BrovaPlacer::brovaTimer;

using Timed = TimedScope;

// A row split: the bin with its same-height left and right neighbours that
// are still to be refined, cut together; the bin alone when it has none or
// the row split fails. `row` holds the row for the splitter's lifetime, the
// bin alone after a failed row split.
std::unique_ptr<BaseBinSplitter> splitRowOf(BrovaPlacer& placer, BrovaBin& bin,
                                            unsigned minCellsToSplit,
                                            const BrovaSplitterParams& params,
                                            std::vector<BrovaBin*>& row) {
  // The row starts as the bin alone, so it holds at least this bin on every way out.
  row.assign(1, &bin);
  // Taking a pointer to member lets one loop serve both sides. The walk goes on while the current
  // bin has exactly one neighbour on that side; with none or several, no single bin continues the
  // row.
  auto walk = [&](std::vector<BrovaBin*> BrovaBin::*side) {
    for (const BrovaBin* cur = &bin; (cur->*side).size() == 1;) {
      BrovaBin* n = (cur->*side)[0];
      // A neighbour joins if it has at least 100 cells, reaches the layer's minimum, is still to
      // be refined and spans exactly the same height. The search through the row stops the walk at
      // a bin already taken, so neighbour links that lead back cannot make it loop.
      if (n->_cellIds.size() <= 99 || n->_cellIds.size() < minCellsToSplit || !n->_toBeRefined ||
          n->_bbox.yMin != bin._bbox.yMin || n->_bbox.yMax != bin._bbox.yMax ||
          std::find(row.begin(), row.end(), n) != row.end())
        break;
      row.push_back(n);
      cur = n;
    }
  };
  walk(&BrovaBin::_left);
  walk(&BrovaBin::_right);
  if (row.size() > 1) {
    auto rowSplit = std::make_unique<SplitRowOfBins>(row, placer, params);
    if (rowSplit->_success) {
      // The neighbours were cut together with this bin, so their flags go down too; the walk of a
      // later call reads the same flag and leaves them out.
      for (BrovaBin* b : row) b->_toBeRefined = false;
      return rowSplit;
    }
    std::cout << "Failed Row Split\n";
    row.assign(1, &bin);
  }
  return std::make_unique<SplitLargeBinHorizontally>(bin, placer, params, nullptr, false, 0.0);
}

}  // namespace

// Returns true only when the bin was cut; otherwise the bin is in _placedBins or handed on uncut
// in newBins. The order of the cases matters: after the first two tests there are at least two
// cells and one row, and after the third the capacity is not zero, which the whitespace ratios
// further down divide by.
bool BrovaPlacer::refineBin(BrovaBin& bin, std::vector<BrovaBin*>& newBins,
                            AllowedPartDir allowedDir, unsigned minCellsToSplit,
                            bool congestionCtl) {
  // Static, so the serial number in the names of saved problems keeps rising from call to call and
  // the files of one run stay apart.
  static unsigned numInstance = 0;
  const unsigned cells = static_cast<unsigned>(bin._cellIds.size());
  // The mark of a split by the small-bin partitioner, as it chooses.
  const bool smallPart = bin.searchedCellCount() <= _params.smallPartThreshold;
  const unsigned rows = static_cast<unsigned>(bin._coreRows.size());
  const BBox& box = bin._bbox;
  const double w = box.xMax - box.xMin, h = box.yMax - box.yMin;
  const BrovaSplitterParams& sp = _params.splitterParams;
  const Verbosity& verb = _params.verb;

  auto finish = [&] {
    bin._toBeRefined = false;
    _placedBins.push_back(&bin);
  };
  // Half of a pair with afterPlaced: the cells' nets leave the congestion map while the old
  // positions still stand, and come back once the new ones are written. Calling it after a
  // position has changed would take out something other than what was put in.
  auto removeCong = [&] {
    if (sp.congestionWS && _ispdCongMap) {
      Timed t(Timers::CongMapTime);
      _ispdCongMap->removeCongestionForAttachedNets(bin._cellIds);
    }
  };
  auto afterPlaced = [&] {
    if (usesPointSets()) {
      Timed t(Timers::PointSetTime);
      updatePointSetsForBin(bin);
    }
    if (sp.congestionWS && _ispdCongMap) {
      Timed t(Timers::CongMapTime);
      _ispdCongMap->addCongestionForAttachedNets(bin._cellIds);
    }
  };

  // A bin without cells or without rows has nothing to place, so it is retired with its cells'
  // positions untouched. The code below can then index the first cell and the first row freely.
  if (cells == 0 || rows == 0) {
    finish();
    if (verb.forActions >= 1)
      std::cout << (cells == 0 ? " - moved empty bin [" : " - moved non-empty bin [") << bin._binNum
                << (cells == 0 ? "] to placed bins" : "] with no core rows to placed bins") << "\n";
    return false;
  }

  if (cells == 1) {
    removeCong();
    {
      // This timer's block closes before afterPlaced runs, since that opens timers of its own and
      // the time would be counted twice.
      Timed t(Timers::SmTime);
      const unsigned c = bin._cellIds[0];
      const double cw = _hgWDim.getNodeWidth(c), ch = _hgWDim.getNodeHeight(c);
      _placement[c] = Point(box.xMin, bin._coreRows[0]->getY());
      Point p = getWeberLocation(c);
      double x = p.x, y = p.y;
      // The lower bound is applied last and so wins: a cell wider than the bin starts at the left
      // edge instead of left of it.
      if (x > box.xMax) x = box.xMax - cw;
      x = std::max(box.xMin, x);
      if (y > box.yMax) y = box.yMax - ch;
      y = std::max(box.yMin, y);
      // The last row is the default because the loop needs a following row to bracket y. With rows
      // at 0, 10 and 20, a y of 13 gives row 1, while 25 matches no pair and stays with row 2.
      unsigned ri = rows - 1;
      for (unsigned i = 0; i + 1 < rows; ++i)
        if (bin._coreRows[i]->getY() <= y && y < bin._coreRows[i + 1]->getY()) {
          ri = i;
          break;
        }
      const RBPCoreRow& row = *bin._coreRows[ri];
      y = row.getY();
      const unsigned s0 = bin._startOffsets[ri].first, s1 = bin._endOffsets[ri].first;
      const double sigma = row.getSiteSpacing();
      bool inside = false;
      // The cell is first pulled back to end inside the sub-row, then snapped down to a site;
      // rounding down cannot push its end out again. With a sub-row from 0 to 100, spacing 4 and
      // width 10, an x of 95 becomes 90 and then 88.
      for (unsigned k = s0; k <= s1 && k < row._subRows.size(); ++k) {
        const RBPSubRow& s = row._subRows[k];
        if (s._xStart <= x && x <= s._xEnd) {
          if (x + cw > s._xEnd) x = s._xEnd - cw;
          if (sigma > 0) x = s._xStart + std::floor((x - s._xStart) / sigma) * sigma;
          inside = true;
          break;
        }
      }
      // The wanted x lies in none of the bin's sub-rows. Before the first it moves to that start,
      // and past the last the cell ends flush with that end.
      if (!inside) {
        const unsigned last = std::min<unsigned>(s1, row.getNumSubRows() - 1);
        if (x <= row._subRows[s0]._xStart) {
          x = row._subRows[s0]._xStart;
        } else if (x >= row._subRows[last]._xEnd) {
          x = row._subRows[last]._xEnd - cw;
        } else {
          for (unsigned k = s0; k < last; ++k) {
            // In a gap the cell goes to the nearer side, measured by its left edge. With the gap
            // from 100 to 120 and width 10 the choices are 90 and 120: an x of 103 goes to 90, an
            // x of 108 to 120.
            const double l = row._subRows[k]._xEnd - cw, r = row._subRows[k + 1]._xStart;
            if (row._subRows[k]._xEnd < x && x < r) {
              x = (std::fabs(x - l) < std::fabs(r - x)) ? l : r;
              break;
            }
          }
        }
      }
      // Clamped to the bin a second time, because snapping to a site or a sub-row may have carried
      // x across the bin's edge.
      if (x > box.xMax) x = box.xMax - cw;
      x = std::max(box.xMin, x);
      // A cell wider than its bin at the core's right edge ends at that edge
      // rather than past it, on a site of its row and not before its start.
      const double coreXMax = _rbplace.getBBox(false).xMax;
      if (x + cw > coreXMax) {
        x = coreXMax - cw;
        // All sub-rows of the row are searched here, not just those of the bin, since the shift to
        // the left can leave the bin.
        for (unsigned k = 0; k < row._subRows.size(); ++k) {
          const RBPSubRow& s = row._subRows[k];
          if (s._xStart <= x && x <= s._xEnd) {
            if (sigma > 0) x = s._xStart + std::floor((x - s._xStart) / sigma) * sigma;
            break;
          }
        }
        if (!row._subRows.empty()) x = std::max(row._subRows.front()._xStart, x);
      }
      if (y > box.yMax) y = box.yMax - ch;
      y = std::max(box.yMin, y);
      _placement[c] = Point(x, y);
      _placed[c] = true;
      // A placed cell belongs to no bin, so its entry is cleared along with setting the placed
      // flag; the other placing cases below do the same.
      _cell2Bin[c] = nullptr;
      std::cerr << "1";
      finish();
    }
    afterPlaced();
    return false;
  }

  // No cut line could divide such a bin: it has no width and one row, no capacity, or at most one
  // site.
  const bool uncuttable =
      (box.xMin >= box.xMax && rows == 1) || bin._capacity == 0.0 || bin._numSites <= 1;
  if (uncuttable) {
    removeCong();
    {
      Timed t(Timers::SmTime);
      if (verb.forActions > 1) {
        if (bin._capacity == 0.0)
          zovwarn(false, "skipping partitioning for 0 Capacity bin");
        else if (bin._numSites == 1)
          zovwarn(false, "skipping partitioning for bin w 1 site");
        else
          zovwarn(false, "skipping partitioning for 0-xspan bin w/ 1 subrow");
      }
      for (unsigned c : bin._cellIds) {
        _placed[c] = true;
        _cell2Bin[c] = nullptr;
        // All cells get the same point, the lower left corner, with no attempt to spread them.
        _placement[c] = Point(box.xMin, box.yMin);
      }
      std::cerr << "-";
      finish();
    }
    afterPlaced();
    return false;
  }

  // The bin must start and end in the same sub-row, so that its cells share one unbroken stretch
  // and the placement problem can be given as a single row.
  if (rows == 1 && cells < _params.smallPlaceThreshold &&
      bin._startOffsets[0].first == bin._endOffsets[0].first) {
    removeCong();
    const RBPCoreRow& row0 = *bin._coreRows[0];
    const double sigma = row0.getSiteSpacing();
    std::vector<unsigned> list;
    std::vector<double> spacers;
    // The free width is an estimate from the average cell width. It is turned into whole sites and
    // offered to the placer as spacers, which it can put between cells.
    const double free = w - cells * bin._avgCellWidth;
    if (free > 0 && sigma > 0) {
      const unsigned g = static_cast<unsigned>(std::floor(free / sigma));
      std::vector<unsigned> sites;
      if (g == 1) sites = {1};
      if (g == 2) sites = {1, 1};
      if (g >= 3) {
        // Three near-equal spacers that together use up all g sites. A free width of 20 with
        // spacing 2 gives g = 10, split into 3, 3 and 4 sites, or widths 6, 6 and 8.
        const unsigned w1 = g / 3, w2 = (g - w1) / 2;
        sites = {w1, w2, g - w1 - w2};
      }
      for (unsigned s : sites) {
        // UINT_MAX stands for a spacer in the list, whose width is the next unused entry of
        // spacers. Both vectors must therefore grow in step, and the loops below must test for the
        // mark before using an entry as a cell id.
        list.push_back(UINT_MAX);
        spacers.push_back(s * sigma);
      }
    }
    list.insert(list.end(), bin._cellIds.begin(), bin._cellIds.end());
    std::unique_ptr<SmallPlacementProblem> prob;
    {
      Timed t(Timers::SmPlaceProb);
      SmallPlacementRow r{box.xMin, box.yMin, box.xMax, box.yMax, sigma};
      prob = std::make_unique<SmallPlacementProblem>(
          _hgWDim, _placement, _placed, std::vector<bool>(list.size(), false), list,
          std::vector<SmallPlacementRow>{r}, spacers, Verbosity("1_1_1"));
      if (_params.saveSmallPlProb) {
        if (numInstance == 0) std::cout << "Begin saving small placement problems...\n";
        char name[96];
        std::snprintf(name, sizeof name, "smallPla-r%u-c%u-n%u-%u",
                      static_cast<unsigned>(prob->_rows.size()), prob->getNumCells(),
                      prob->getNumNets(), numInstance++);
        prob->save(name);
      }
    }
    {
      Timed t(Timers::SmTime);
      BaseSmallPlacer::Parameters p = _params.smallPlacerParams;
      p.verb.forActions /= 10;
      p.verb.forSysRes /= 10;
      p.verb.forMajStats /= 10;
      // The exact placers take at most kSmallPlMaxNets nets; beyond that the
      // cells are packed from the left in list order.
      Placement packed(static_cast<unsigned>(list.size()));
      const bool exact = prob->getNumNets() <= kSmallPlMaxNets;
      if (exact) {
        // The constructor does the placing; the object is dropped at once and the result is read
        // from the problem's current solution.
        SmallPlacer placer(*prob, p);
      } else {
        double x = box.xMin;
        unsigned spacer = 0;
        // Because the spacers head the list, the cells here begin after the whole free width: with
        // spacers of 6, 6 and 8 the first cell lands 20 right of the bin's edge.
        for (unsigned i = 0; i < list.size(); ++i) {
          packed[i] = Point(x, row0.getY());
          x += list[i] == UINT_MAX ? spacers[spacer++] : _hgWDim.getNodeWidth(list[i]);
        }
      }
      const Placement& sol = exact ? prob->getCurrSoln()._placement : packed;
      const RBPSubRow& sub = row0._subRows[bin._startOffsets[0].first];
      for (unsigned i = 0; i < list.size(); ++i) {
        if (list[i] == UINT_MAX) continue;
        double x = sol[i].x;
        // Solutions are indexed by position in the list, not by cell id. Each x is rounded down to
        // a site of the sub-row, and anything at or before the start takes the start: with start
        // 10 and spacing 4, 17 becomes 14.
        x = x > sub._xStart && sigma > 0
                ? sub._xStart + std::floor((x - sub._xStart) / sigma) * sigma
                : sub._xStart;
        _placement[list[i]] = Point(x, row0.getY());
        _placed[list[i]] = true;
        _cell2Bin[list[i]] = nullptr;
      }
      std::cerr << "-";
      bin._binNum = BrovaBin::_nextBinNum++;
      // When small bins are replaced at every layer the bin goes on to the next layer even though
      // its cells are placed; otherwise it is done.
      if (_params.replaceSmallBins == AtEveryLayer)
        newBins.push_back(&bin);
      else
        _placedBins.push_back(&bin);
    }
    afterPlaced();
    return false;
  }

  // Splitting.
  Verbosity v(verb);
  v.forActions /= 2;
  v.forSysRes /= 2;
  v.forMajStats /= 2;
  // Too small for this layer's minimum, so the bin is carried over uncut.
  if (cells < minCellsToSplit) {
    if (verb.forActions > 4) std::cout << "Bin below current min to split...skipping\n";
    newBins.push_back(&bin);
    std::cerr << "x";
    return false;
  }
  updateMapInfoAboutBin(&bin);
  const unsigned depth = cells > 499 ? _params.lookAhead : 0;
  unsigned branching = sp.branchingFactor;
  // The first two layers try more starts: a factor of 2 becomes 6 on layer 0 and 4 on layer 1. Of
  // the splitters below, the look-ahead one alone receives this value.
  if (_layer == 0) branching *= 3;
  if (_layer == 1) branching *= 2;

  bool horizontal = false;
  // The oracle is asked only for bins of moderate shape: at height 10 the width must lie between 2
  // and 50. Longer or taller bins fall to the plain shape rule.
  if (sp.useOracleDirection && 5 * h > w && w > h / 5) {
    if (verb.forActions > 4) std::cerr << "Oracle choosing cut direction\n";
    const CutLinePositionOracle oracle(bin);
    bool f1 = false, f2 = false;
    const unsigned i = oracle.getHorizontalCut(f1);
    const double x = oracle.getVerticalCut(f2);
    if (verb.forActions > 4)
      std::cerr << " hCut Idx : " << i << "\n hCut Coord : " << bin._coreRows[i]->getY()
                << "\n vCut : " << x << "\n";
    // Row index 0 would leave nothing below the cut, so its length counts as unbounded and the
    // comparison of lengths cannot choose it.
    const double hLen = i > 0 ? oracle.cutLineLengthH(i) : DBL_MAX, vLen = oracle.cutLineLengthV(x);
    if (verb.forActions > 4) std::cerr << " hLen : " << hLen << "\n vLen : " << vLen << "\n";
    // The shorter cut line wins. If the vertical one is no longer, a horizontal cut is still taken
    // for a bin with at most 30% whitespace that is tall enough under vertFactor and averages no
    // more than smallPlaceThreshold cells per row.
    if (vLen > hLen)
      horizontal = true;
    else if (h * _params.vertFactor > w && rows * _params.smallPlaceThreshold >= cells)
      horizontal = (bin._capacity - bin._totalCellArea) / bin._capacity <= 0.3;
    if (verb.forActions > 4)
      std::cerr << (horizontal ? "Oracle chose Horiz\n" : "Oracle chose Vert\n");
  } else {
    // Rows set far apart make the bin count as twice as tall. With cell height 10 and row distance
    // 20, a bin 100 wide and 60 high is treated as 120 high and cut horizontally.
    const double effH = bin._avgRowDistance > 1.5 * bin._avgCellHeight ? 2 * h : h;
    if (w < effH) {
      horizontal = true;
    } else {
      double f = _params.vertFactor;
      // One macro is enough to set the factor to 0, which makes the test below fail and keeps the
      // cut vertical.
      if (_params.mixedSize)
        for (unsigned c : bin._cellIds)
          if (_hgWDim.isNodeMacro(c)) {
            f = 0.0;
            break;
          }
      if (h * f > w && rows * _params.smallPlaceThreshold >= cells)
        horizontal = (bin._capacity - bin._totalCellArea) / bin._capacity <= 0.3;
    }
  }
  bool fixed = false;
  double position = 0.0;
  if (_params.honorGrpConstr && getNumRegionedCellsInBin(&bin) > 0) {
    bool newDir = horizontal;
    double pos = 0.0;
    const bool found = bin.findSplitPtDir(horizontal, _regions.groupRegions, newDir, pos);
    if (verb.forActions > 2)
      std::cout << "changeDefaultFlow = " << found << " orig splitDir " << horizontal
                << " new splitDir " << newDir << " splitPoint " << pos << " binBBox " << box
                << "\n";
    if (found) {
      horizontal = newDir;
      fixed = true;
      position = pos;
    }
  }
  // Looked up after the region constraints, so a predetermined line overrides both their direction
  // and their position.
  if (_params.usePredeterminedCutlines) {
    double pos = 0.0;
    bool hz = horizontal;
    if (isCutlinePredetermined(bin._name, pos, hz)) {
      fixed = true;
      position = pos;
      horizontal = hz;
    }
  }
  if (fixed && verb.forActions > 1)
    std::cout << "Trying to split the bin " << (horizontal ? "horizontally" : "vertically")
              << " at location " << position << "\n";

  // The whitespace settings are changed in the placer's own parameters for this one bin. Each
  // return from here on has to call restoreWS first, or the next bin would inherit them.
  const double savedSafe = _params.splitterParams.safeWS;
  const double savedLocal = _params.splitterParams.minLocalWS;
  auto restoreWS = [&] {
    _params.splitterParams.safeWS = savedSafe;
    _params.splitterParams.minLocalWS = savedLocal;
  };
  if (_params.mixedSize) {
    BrovaSplitterParams& s = _params.splitterParams;
    // A value of -1 switches the whitespace rule off in the large splitters, which accept only
    // values from 0 up. With some macro area the positive settings are raised to a floor instead,
    // and settings of 0 or less are left as they are.
    if (bin.macrosDominate()) {
      s.safeWS = s.minLocalWS = -1;
    } else if (lessThanDouble(0, bin._totalMacroArea)) {
      if (s.safeWS > 0) s.safeWS = std::max(BrovaBin::kMacroBinSafeWS, s.safeWS);
      if (s.minLocalWS > 0) s.minLocalWS = std::max(BrovaBin::kMacroBinMinLocalWS, s.minLocalWS);
    }
  }
  BrovaSplitterParams small = _params.splitterParams;
  small.verb = v;
  auto adjusted = [&](bool atLeast) {
    BrovaSplitterParams l = _params.splitterParams;
    const double cut = l.branchingFactorAdjustCutoff;
    // The multiplier grows with the natural logarithm of the size. With a cutoff of 1000, 5000
    // cells give 1.6 + 2, cut to 3. The flag matters just at the cutoff itself: exactly 1000 cells
    // double the factor when it is set and leave it alone when not.
    if (cut >= 1.0 && (atLeast ? cells >= cut : cells > cut))
      l.branchingFactor *= static_cast<unsigned>(std::trunc(std::log(cells / cut) + 2));
    return l;
  };
  auto passOn = [&] {
    if (verb.forActions > 4) std::cout << "Bin wants to split the other way...skipping\n";
    newBins.push_back(&bin);
    std::cerr << "x";
    restoreWS();
    return false;
  };
  // Declared before the splitter so that it outlives it, and read again at the end for the point
  // sets. It stays empty unless a row split was tried.
  std::vector<BrovaBin*> row;
  std::unique_ptr<BaseBinSplitter> splitter;
  // A single-row bin takes the vertical branch whatever direction was chosen, as a horizontal cut
  // needs two rows.
  if (rows > 1 && horizontal) {
    if (allowedDir == VOnly) return passOn();
    if (cells <= _params.smallSplitThreshold)
      splitter = std::make_unique<SplitSmallBinHorizontally>(bin, *this, small);
    else if (depth > 0)
      splitter = std::make_unique<LookAheadSplitter>(bin, *this, branching, depth, v);
    else if (allowedDir == HOnly && _params.allowRowSplits)
      splitter = splitRowOf(*this, bin, minCellsToSplit, adjusted(false), row);
    else
      splitter = std::make_unique<SplitLargeBinHorizontally>(bin, *this, adjusted(true),
                                                             &_placement, fixed, position);
  } else {
    if (allowedDir == HOnly) return passOn();
    if (cells <= _params.smallSplitThreshold)
      splitter = std::make_unique<SplitSmallBinVertically>(bin, *this, small);
    else if (depth > 0)
      splitter = std::make_unique<LookAheadSplitter>(bin, *this, branching, depth, v);
    else
      splitter = std::make_unique<SplitLargeBinVertically>(bin, *this, adjusted(false), &_placement,
                                                           fixed, position);
  }
  // The list is copied out before the splitter is destroyed.
  const std::vector<BrovaBin*> kids = splitter->getNewBins();
  splitter.reset();
  if (kids.size() >= 2)
    std::cerr << (smallPart ? "*" : ".");
  else
    std::cerr << (smallPart ? "e" : "E");
  if (_params.brovaNE || _params.useQuad)
    for (BrovaBin* k : kids) updatePlInfoAboutBin(k);
  if (congestionCtl && _params.tdCongestionCtl && _congMaps != nullptr) {
    auto updateCong = [&](bool add) {
      Timed t(Timers::CongCtlTime);
      if (add)
        _congMaps->addCongByCells(bin._cellIds, true);
      else
        _congMaps->remCongByCells(bin._cellIds, true);
    };
    // The bin's cells leave the map before the children's position updates and return after them,
    // so that removal and adding each match the positions of their moment.
    updateCong(false);
    for (BrovaBin* k : kids) {
      newBins.push_back(k);
      updateInfoAboutBin(k);
      updatePlInfoAboutBin(k);
    }
    updateCong(true);
    // Rebalancing is for bins small against the map's grid: with 2 cells per grid on average the
    // limit is 1000, so bins of 31 to 999 cells qualify.
    const double t = 500.0 * _congMaps->getAvgNumCellsPerGrid();
    if (cells > 30 && t > cells && kids.size() >= 2) {
      std::cout << "Threshhold : " << t << " numCells " << cells << "\n";
      auto printCong = [&](const char* when) {
        double q0, q1;
        {
          Timed tc(Timers::CongCtlTime);
          q0 = _congMaps->getCongestion(kids[0]->_bbox);
          q1 = _congMaps->getCongestion(kids[1]->_bbox);
        }
        std::cout << when << q0 << "  " << q1 << "\n"
                  << q0 / (q0 + q1) << "  " << q1 / (q0 + q1) << "\n";
        return std::make_pair(q0, q1);
      };
      const auto [q0, q1] = printCong("Before ");
      // Without congestion on either side there is no share to rebalance to.
      if (q0 + q1 > 0) repartitionBins(kids[0], kids[1], q0 / (q0 + q1), q1 / (q0 + q1));
      // Repartitioning has changed which cells each child holds, so the same remove, update and
      // add sequence runs once more.
      updateCong(false);
      for (BrovaBin* k : kids) {
        updateInfoAboutBin(k);
        updatePlInfoAboutBin(k);
      }
      updateCong(true);
      printCong("After ");
      std::cout << "\n";
    }
  } else {
    for (BrovaBin* k : kids) {
      newBins.push_back(k);
      updateInfoAboutBin(k);
    }
  }
  bin._toBeRefined = false;
  restoreWS();
  if (usesPointSets()) {
    Timed t(Timers::PointSetTime);
    updatePointSetsForPartitionedOrFPedBin(bin);
    // The cells of a row split's other bins have moved as well.
    for (const BrovaBin* b : row)
      if (b != &bin) updatePointSetsForPartitionedOrFPedBin(*b);
  }
  return true;
}
