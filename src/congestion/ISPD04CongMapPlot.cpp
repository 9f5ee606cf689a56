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

namespace {

enum Kind { kTotal = 0, kHoriz = 1, kVert = 2 };

}  // namespace

void ISPD04CongMap::printMap() const {
  for (unsigned y = _yGridCells; y-- > 0;) {
    for (unsigned x = 0; x < _xGridCells; ++x) {
      const std::pair<double, double>& u = usage(x, y);
      std::cout << "(" << u.first << "," << u.second << ") ";
    }
    std::cout << std::endl;
  }
}

void ISPD04CongMap::plot(const std::string& base) const {
  const std::string names[3] = {base + ".plt", base + "X.plt", base + "Y.plt"};
  std::cout << "Saving " << names[kHoriz] << ", " << names[kVert] << " and " << names[kTotal]
            << std::endl;
  const char* tag[3] = {"", "X", "Y"};
  const std::string quoted = gnuplotQuoted(base), commented = gnuplotComment(base);
  for (int kind : {kHoriz, kVert, kTotal}) {
    std::ofstream f;
    if (!congplot::openOut(f, names[kind])) continue;
    const std::string title = quoted + tag[kind] +
                              " , #Cells= " + std::to_string(_placement.size()) +
                              ", #Nets= " + std::to_string(_hg.getNumEdges());
    congplot::writeGnuplotHead(f, title, commented + tag[kind] + ".eps",
                               commented + tag[kind] + ".ps", "set view 55,45 ");
    for (unsigned x = 0; x < _xGridCells; ++x)
      for (unsigned y = 0; y < _yGridCells; ++y) {
        const double x0 = _layout.xMin + x * _cellWidth, x1 = _layout.xMin + (x + 1) * _cellWidth;
        const double y0 = _layout.yMin + y * _cellHeight;
        const double y1 = _layout.yMin + (y + 1) * _cellHeight;
        const double h = usage(x, y).first * _cellWidth, v = usage(x, y).second * _cellHeight;
        congplot::writeGnuplotCell(f, x0, y0, x1, y1,
                                   kind == kHoriz  ? h
                                   : kind == kVert ? v
                                                   : h + v);
      }
    congplot::writeGnuplotTail(f);
    congplot::closeOut(f, names[kind]);
  }
}

void ISPD04CongMap::plotMatlab(const std::string& base) const {
  const std::string names[3] = {base + ".m", base + "X.m", base + "Y.m"};
  std::cout << "Saving " << names[kTotal] << " , " << names[kHoriz] << " and " << names[kVert]
            << std::endl;
  std::vector<double> xs(_xGridCells), ys(_yGridCells);
  for (unsigned x = 0; x < _xGridCells; ++x)
    xs[x] = ((_layout.xMin + x * _cellWidth) + (_layout.xMin + (x + 1) * _cellWidth)) * 0.5;
  for (unsigned y = 0; y < _yGridCells; ++y)
    ys[y] = ((_layout.yMin + y * _cellHeight) + (_layout.yMin + (y + 1) * _cellHeight)) * 0.5;
  const char* zlabel[3] = {"Congestion", "XCongestion", "YCongestion"};
  const char* title[3] = {"Total Congestion", "Horizontal Congestion", "Vertical Congestion"};
  for (int kind : {kTotal, kHoriz, kVert}) {
    std::ofstream f;
    if (!congplot::openOut(f, names[kind])) continue;
    congplot::writeMatlab(
        f, xs, ys,
        [&](unsigned x, unsigned y) {
          const double h = usage(x, y).first * _cellWidth, v = usage(x, y).second * _cellHeight;
          return kind == kHoriz ? h : kind == kVert ? v : h + v;
        },
        zlabel[kind], title[kind]);
    congplot::closeOut(f, names[kind]);
  }
}

void ISPD04CongMap::plotXPM(const std::string& base) const {
  const std::string names[3] = {base + ".xpm", base + "X.xpm", base + "Y.xpm"};
  std::cout << "Saving " << names[kTotal] << " , " << names[kHoriz] << " and " << names[kVert]
            << std::endl;
  double maxTotal = 0.0;
  for (const std::pair<double, double>& u : _usage)
    maxTotal = std::max(maxTotal, u.first * _cellWidth + u.second * _cellHeight);
  const double step = maxTotal / 62.0;
  const char* arrays[3] = {"congestion", "congestionX", "congestionY"};
  for (int kind : {kTotal, kHoriz, kVert}) {
    std::ofstream f;
    if (!congplot::openOut(f, names[kind])) continue;
    congplot::writeXPM(
        f, arrays[kind], _xGridCells, _yGridCells,
        [&](unsigned x, unsigned y) {
          const double h = usage(x, y).first * _cellWidth, v = usage(x, y).second * _cellHeight;
          return kind == kHoriz ? h : kind == kVert ? v : h + v;
        },
        step, ColorMap, Colors);
    congplot::closeOut(f, names[kind]);
  }
}
