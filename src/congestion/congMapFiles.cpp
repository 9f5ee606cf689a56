// Sorted bins, statistics and the gnuplot, MATLAB and XPM files of a
// CongestionMaps.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/scriptText.h"
#include "congestion/congPlotText.h"
#include "congestion/congestionMaps.h"

// Refills every bin from the current maps, row by row, which also discards the order left by an
// earlier sort.
void CongestionMaps::initializeSortBins() {
  _sortedBins.resize(std::size_t(_yGridCells) * _xGridCells);
  for (unsigned r = 0; r < _yGridCells; ++r)
    for (unsigned c = 0; c < _xGridCells; ++c) {
      ctrSortCongMap& b = _sortedBins[std::size_t(r) * _xGridCells + c];
      b.col = c;
      b.row = r;
      b.congestion = _horizCongestion[r][c] + _vertCongestion[r][c];
    }
}

void CongestionMaps::sortCongestionBins() {
  initializeSortBins();
  std::sort(_sortedBins.begin(), _sortedBins.end(), congMap_less_mag());
}

// Works on freshly sorted bins, relying on ascending congestion: the first bin is the minimum and
// the last the peak. The grid must have at least one bin.
void CongestionMaps::printCongestionStats() {
  sortCongestionBins();
  const std::size_t n = _sortedBins.size();
  auto d = [&](std::size_t i) { return _sortedBins[i].congestion; };

  // For an even count this is the upper of the two middle values: with 4 bins, the third.
  const double median = d(n / 2);
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) sum += d(i);
  const double average = sum / double(n);
  const double peak = d(n - 1);

  unsigned long long count[10] = {};
  // The ten slices divide the range from the smallest to the largest value, so the printed
  // percentages are positions in that range. With values from 10 to 30 the step is 2 and the first
  // slice ends at 12.
  const double step = (d(n - 1) - d(0)) / 10.0;
  double t = d(0);
  std::size_t i = 0;
  for (unsigned j = 0; j < 10; ++j) {
    t += step;
    // i is never set back, so one pass over the sorted bins fills all slices. A value on a
    // boundary counts in the lower slice. If all bins are equal the step is 0 and the first slice
    // takes them all.
    while (i < n && d(i) <= t) {
      ++count[j];
      ++i;
    }
  }
  // Whatever the repeated additions fell short of belongs to the top slice.
  count[9] += n - i;

  std::cout << "Congestion Map Statistics " << std::endl;
  std::cout << "Congestion grid is " << _yGridCells << " x " << _xGridCells << " = " << n << " bins"
            << std::endl;
  for (unsigned j = 0; j < 10; ++j)
    std::cout << "% bins with " << 10.0 * j << "% - " << 10.0 * j + 10.0
              << "% congestion : " << double(count[j] * 100) / double(n) << std::endl;
  std::cout << std::endl;
  std::cout << "Median Congestion : " << median << std::endl;
  std::cout << "Average Congestion : " << average << std::endl;
  std::cout << "Peak Congestion : " << peak << std::endl;
}

using congplot::kHoriz;
using congplot::kTotal;
using congplot::kVert;

// Writes the horizontal, vertical and total maps as separate gnuplot files. The placement and
// netlist figures in the titles come from _rbplace, so it must be usable at this point.
void CongestionMaps::plotCongMap(const char* baseFileName) {
  const std::string base(baseFileName);
  const std::string names[3] = {base + ".plt", base + "X.plt", base + "Y.plt"};
  std::cout << "Saving " << names[kHoriz] << ", " << names[kVert] << " and " << names[kTotal]
            << std::endl;

  const double hpwl = _rbplace->evalHPWL(_rbplace->getPlacement(), _rbplace->getHGraph(), true);
  const unsigned numNodes = _rbplace->getNumNodes();
  const unsigned numNets = _rbplace->getHGraph().getNumEdges();
  const char* titleTag[3] = {"HPWL= ", "X HPWL= ", "Y HPWL= "};
  const std::string quoted = gnuplotQuoted(base);
  const std::string commented = gnuplotComment(base);

  for (int kind : {kHoriz, kVert, kTotal}) {
    std::ofstream f;
    // Failure to open one file skips just that kind.
    if (!congplot::openOut(f, names[kind])) continue;
    const std::string title = quoted + titleTag[kind] + fmtNum(hpwl) +
                              ", #Cells= " + std::to_string(numNodes) +
                              ", #Nets= " + std::to_string(numNets);
    congplot::writeGnuplotHead(f, title, commented + ".eps", commented + ".ps", " set view 55,45 ");
    for (unsigned r = 0; r < _yGridCells; ++r)
      for (unsigned c = 0; c < _xGridCells; ++c) {
        const double x0 = _layout.xMin + c * _cellWidth;
        const double y0 = _layout.yMin + r * _cellHeight;
        // Cells in the last column and row are cut at the layout border, which the multiplied cell
        // size can overshoot.
        const double x1 = std::min(_layout.xMax, _layout.xMin + (c + 1) * _cellWidth);
        const double y1 = std::min(_layout.yMax, _layout.yMin + (r + 1) * _cellHeight);
        // The stored values are written as they are, without the scaling by cell size that
        // ISPD04CongMap::plot() applies.
        const double h = _horizCongestion[r][c], v = _vertCongestion[r][c];
        congplot::writeGnuplotCell(f, x0, y0, x1, y1, congplot::kindValue(kind, h, v));
      }
    congplot::writeGnuplotTail(f);
    congplot::closeOut(f, names[kind]);
  }
}

// The callback receives column then row, while the maps are indexed row first; swapping them would
// transpose the picture or run past the end on a grid that is not square.
void CongestionMaps::plotMatCongMap(const char* baseFileName) {
  congplot::writeMatlabFiles(baseFileName, _layout.xMin, _layout.yMin, _cellWidth, _cellHeight,
                             _xGridCells, _yGridCells, [&](unsigned c, unsigned r) {
                               return std::make_pair(_horizCongestion[r][c], _vertCongestion[r][c]);
                             });
}

// Uses the same column-then-row callback order, with the map table passed before the character
// table.
void CongestionMaps::plotXPMCongMap(const char* baseFileName) {
  congplot::writeXPMFiles(
      baseFileName, _xGridCells, _yGridCells,
      [&](unsigned c, unsigned r) {
        return std::make_pair(_horizCongestion[r][c], _vertCongestion[r][c]);
      },
      colorMap, colors);
}
