// Printout and gnuplot, MATLAB and XPM files of the usage map. The files hold
// wire lengths: horizontal usage times the cell width, vertical usage times
// the cell height, and their sum.
#include <algorithm>
#include <fstream>
#include <iostream>

#include "HGraph/hgWDims.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/scriptText.h"
#include "congestion/ISPD04CongMap.h"
#include "congestion/congPlotText.h"

using congplot::kHoriz;
using congplot::kTotal;
using congplot::kVert;

// Prints the raw usage pairs, not wire lengths, with the highest row first so that the text has
// the layout's orientation.
void ISPD04CongMap::printMap() const {
  // The test comes before the decrement, so the body also runs for row 0 and the unsigned counter
  // never enters it wrapped around.
  for (unsigned y = _yGridCells; y-- > 0;) {
    for (unsigned x = 0; x < _xGridCells; ++x) {
      const std::pair<double, double>& u = usage(x, y);
      std::cout << "(" << u.first << "," << u.second << ") ";
    }
    std::cout << std::endl;
  }
}

// Writes one gnuplot file per kind: horizontal, vertical and total. The kind constants index both
// the names and the tags, so the two arrays must keep the same order.
void ISPD04CongMap::plot(const std::string& base) const {
  const std::string names[3] = {base + ".plt", base + "X.plt", base + "Y.plt"};
  std::cout << "Saving " << names[kHoriz] << ", " << names[kVert] << " and " << names[kTotal]
            << std::endl;
  const char* tag[3] = {"", "X", "Y"};
  // The base name goes into a quoted title and into comment text, which need different treatment.
  const std::string quoted = gnuplotQuoted(base), commented = gnuplotComment(base);
  for (int kind : {kHoriz, kVert, kTotal}) {
    std::ofstream f;
    // A file that cannot be opened is left out; the other kinds are still tried.
    if (!congplot::openOut(f, names[kind])) continue;
    const std::string title = quoted + tag[kind] +
                              " , #Cells= " + std::to_string(_placement.size()) +
                              ", #Nets= " + std::to_string(_hg.getNumEdges());
    congplot::writeGnuplotHead(f, title, commented + tag[kind] + ".eps",
                               commented + tag[kind] + ".ps", "set view 55,45 ");
    for (unsigned x = 0; x < _xGridCells; ++x)
      for (unsigned y = 0; y < _yGridCells; ++y) {
        // Edges are computed from the index, not by adding up widths, so a cell's right edge is
        // the same number as its neighbour's left edge.
        const double x0 = _layout.xMin + x * _cellWidth, x1 = _layout.xMin + (x + 1) * _cellWidth;
        const double y0 = _layout.yMin + y * _cellHeight;
        const double y1 = _layout.yMin + (y + 1) * _cellHeight;
        // Usage 0.5 in a cell 10 wide is written as a wire length of 5.
        const double h = usage(x, y).first * _cellWidth, v = usage(x, y).second * _cellHeight;
        congplot::writeGnuplotCell(f, x0, y0, x1, y1, congplot::kindValue(kind, h, v));
      }
    congplot::writeGnuplotTail(f);
    congplot::closeOut(f, names[kind]);
  }
}

// The writer fetches its values through the callback, which takes column before row and returns
// the horizontal length first.
void ISPD04CongMap::plotMatlab(const std::string& base) const {
  congplot::writeMatlabFiles(base, _layout.xMin, _layout.yMin, _cellWidth, _cellHeight, _xGridCells,
                             _yGridCells, [&](unsigned x, unsigned y) {
                               const std::pair<double, double>& u = usage(x, y);
                               return std::make_pair(u.first * _cellWidth, u.second * _cellHeight);
                             });
}

// Both colour tables must come from the same palette, as entry k of one has to describe the pixel
// character in entry k of the other.
void ISPD04CongMap::plotXPM(const std::string& base) const {
  congplot::writeXPMFiles(
      base, _xGridCells, _yGridCells,
      [&](unsigned x, unsigned y) {
        const std::pair<double, double>& u = usage(x, y);
        return std::make_pair(u.first * _cellWidth, u.second * _cellHeight);
      },
      ColorMap, Colors);
}
