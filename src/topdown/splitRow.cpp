// A row of bins joined into one composite, cut once by the large horizontal
// splitter, and each half shared out again among the row's bins.
#include "topdown/splitRow.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "HGraph/hgWDims.h"
#include "ZovCommon/zovassert.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/splitLargeH.h"

// Cuts a row of bins as if it were one bin. The constructor sorts the row, joins it into a
// composite, has SplitLargeBinHorizontally cut that, and passes the two halves to buildSubBins,
// which uses buildOneSubRow to tile each half with sub-bins. The static isInTopBin carries the
// side of each cell between these steps, so it must be sized and then marked before a half is
// tiled. Several steps can clear _success, and the constructor then drops the sub-bins and
// registers the old bins again.
std::vector<bool> SplitRowOfBins::isInTopBin;

namespace {

// Runs while the base class is being constructed, so the size is checked before bins[0] is read.
// The row is not sorted yet, so this is the caller's first bin, not necessarily the leftmost.
BrovaBin& firstOfRow(std::vector<BrovaBin*>& bins) {
  zovfatal(bins.size() > 1, "SplitRowOfBins expects > 1 bin");
  return *bins[0];
}

}  // namespace

SplitRowOfBins::SplitRowOfBins(std::vector<BrovaBin*>& bins, BrovaPlacer& placer,
                               const BrovaSplitterParams& params)
    : BaseBinSplitter(firstOfRow(bins), placer, params), _rowOfBins(&bins) {
  const Verbosity& v = _params.verb;
  if (v.forMajStats > 2) {
    std::cout << "Using RowSplitter on a row of " << bins.size() << " bins\n";
    for (const BrovaBin* b : bins) {
      if (v.forMajStats == 3) std::cout << "[" << b->_binNum << "]\n";
      if (v.forMajStats > 3) std::cout << *b << "\n";
    }
  }
  const unsigned numNodes = placer.getHGraph().getNumNodes();
  if (isInTopBin.size() < numNodes) isInTopBin.assign(numNodes, false);
  // buildOneSubRow gives out x ranges in row order, so the row must run left to right.
  std::stable_sort(bins.begin(), bins.end(), [](const BrovaBin* a, const BrovaBin* b) {
    return a->_bbox.xMin < b->_bbox.xMin;
  });

  BrovaBin::BinList parts(bins);
  auto composite = std::make_unique<BrovaBin>(parts);
  placer.updateInfoAboutBin(composite.get());
  if (v.forMajStats > 4) std::cout << "  Created RowBin \n" << *composite << "\n\n";

  // Owns both halves until the constructor returns; the sub-bins are separate objects and outlive
  // them.
  std::vector<std::unique_ptr<BrovaBin>> halves;
  {
    SplitLargeBinHorizontally split(*composite, placer, _params, nullptr, false, 0.0);
    for (BrovaBin* h : split.getNewBins()) halves.emplace_back(h);
  }
  // All cells of the row on one side of the cut: nothing to share out.
  if (halves.size() == 2)
    buildSubBins({halves[0].get(), halves[1].get()});
  else
    _success = false;

  if (_success) {
    for (BrovaBin* b : bins) b->unLinkNeighbors();
  } else {
    for (BrovaBin* b : bins) placer.updateInfoAboutBin(b);
    for (BrovaBin* b : _newBins) delete b;
    _newBins.clear();
  }
}

void SplitRowOfBins::buildSubBins(const std::vector<BrovaBin*>& halves) {
  // Both halves are marked before either is tiled, because buildOneSubRow looks up all cells of a
  // row bin and would misplace one that kept its flag from an earlier split.
  for (unsigned c : halves[0]->_cellIds) isInTopBin[c] = true;
  for (unsigned c : halves[1]->_cellIds) isInTopBin[c] = false;
  std::vector<BrovaBin*> upper, lower;
  buildOneSubRow(halves[0], true, upper);
  buildOneSubRow(halves[1], false, lower);
  _newBins = upper;
  _newBins.insert(_newBins.end(), lower.begin(), lower.end());
}

void SplitRowOfBins::buildOneSubRow(const BrovaBin* half, bool upper, std::vector<BrovaBin*>& out) {
  const BrovaBin& H = *half;
  const HGraphWDimensions& hg = _placer->getHGraph();
  const std::vector<BrovaBin*>& row = *_rowOfBins;
  // Stretches cell area to fill the half's capacity. With capacity 200 and cell area 100 the scale
  // is 2, so bins with areas 30 and 70 end at running sums of 60 and 200.
  const double scale = H._totalCellArea > 0.0 ? H._capacity / H._totalCellArea : 0.0;
  double S = 0.0, prevX = H._bbox.xMin;
  // The last bin with cells reaches the half's right edge.
  std::size_t last = row.size();
  for (std::size_t i = row.size(); i-- > 0;)
    if (!row[i]->_cellIds.empty()) {
      last = i;
      break;
    }
  const BrovaBin::BinList none;
  std::vector<double> caps(2, 0.0);
  for (std::size_t i = 0; i < row.size(); ++i) {
    const BrovaBin& B = *row[i];
    if (B._cellIds.empty()) continue;
    std::vector<unsigned> cells;
    double a = 0.0;
    for (unsigned c : B._cellIds)
      if (isInTopBin[c] == upper) {
        cells.push_back(c);
        a += hg.getNodeWeight(c);
      }
    // A half holding less than a fifth of a bin's area fails the split: 8 of 50 fails, 10 of 50
    // passes. The loop still goes on, and the constructor deletes what it built.
    if (a < 0.2 * B._totalCellArea) {
      std::cout << "Part Area: " << a << " total bin area: " << B._totalCellArea << "\n";
      _success = false;
    }
    if (cells.empty()) continue;
    // Cells without area get no width of their own: the row split cannot
    // keep them, so it is abandoned.
    if (a == 0.0) {
      _success = false;
      continue;
    }
    S += a * scale;
    const double x =
        i == last ? H._bbox.xMax : H.findXSplit(S, H._capacity - S, 0.0, 1.0, 1.0, caps);
    const BBox box(prevX, H._bbox.yMin, x, H._bbox.yMax);
    // A stretch without sites makes no bin.
    if (!(x > prevX) || H.getContainedAreaInBBox(box) <= 0.0) {
      _success = false;
      continue;
    }
    auto* sub = new BrovaBin(cells, hg, H._coreRows, box, none, none, none, none, _placer,
                             B._name + (upper ? "R0" : "R1"));
    if (_params.verb.forActions > 4) std::cout << "\nBuilt new bin: \n" << *sub << "\n";
    out.push_back(sub);
    prevX = x;
  }
}
