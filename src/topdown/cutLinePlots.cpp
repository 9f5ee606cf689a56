// Gnuplot data of the cut lines between neighbouring bins, and one gnuplot
// script per layer pass drawing the bins.
#include <cmath>
#include <cstdio>
#include <iostream>

#include "Placement/xyDraw.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/placerOutput.h"

// The second argument is false for layer 0 only, while recordCutLine passes true throughout, so a
// layer's header has to be written before its lines.
void BrovaPlacer::recordCutLayer(unsigned layer) {
  std::ofstream out = openPlacerOutput(_params.cutLinesFile, layer != 0);
  out << "# Writing cut lines for layer number " << layer << "\n\n";
}

void BrovaPlacer::recordCutLine(const Point& from, const Point& to, unsigned binA, unsigned binB) {
  std::ofstream out = openPlacerOutput(_params.cutLinesFile, true);
  // The smaller number goes first, so a pair reads the same whichever way round it is passed. The
  // trailing blank line keeps gnuplot from joining this segment to the next.
  out << "# cut line between bins " << std::min(binA, binB) << " and " << std::max(binA, binB)
      << '\n'
      << from << '\n'
      << to << '\n'
      << '\n';
}

namespace {

// Whitespace of a bin in whole percent (truncated); a bin without capacity
// has no meaningful share and is labelled 0.
long long whitespacePercent(const BrovaBin& b) {
  // Capacity 200 with cell area 150 gives 25, and an overfull bin gives a negative share. Zero
  // capacity yields infinity or NaN, caught below.
  const double pct = (b._capacity - b._totalCellArea) / b._capacity * 100;
  if (!std::isfinite(pct)) return 0;
  // Clamped before the cast, because converting a double outside the integer's range is undefined.
  return static_cast<long long>(std::trunc(std::fmax(-1e15, std::fmin(1e15, pct))));
}

}  // namespace

// Draws the given bins together with the already placed ones, skipping null entries.
void BrovaPlacer::plotBins(std::vector<BrovaBin*>& bins) {
  std::vector<const BrovaBin*> draw;
  std::size_t numCells = 0;
  for (const std::vector<BrovaBin*>* list : {&bins, &_placedBins})
    for (const BrovaBin* b : *list)
      if (b != nullptr) {
        draw.push_back(b);
        numCells += b->_cellIds.size();
      }
  const std::size_t n = draw.size();
  // Skips crowded plots of nearly empty bins: 300 bins holding 2500 cells average under 10 and are
  // not drawn, while 200 bins still are.
  if (n > 200 && static_cast<double>(numCells) < 10.0 * static_cast<double>(n)) return;
  if (_layer > 15) return;

  char base[64];
  std::snprintf(base, sizeof base, "brovaBins-layer%u.%u", _layer, _layerPass);
  const std::string fileName = std::string(base) + ".plt";
  std::ofstream out = openPlacerOutput(fileName);
  std::size_t given = 0;
  // Counts only the bins passed in, so the header's number can be lower than the number of
  // rectangles drawn.
  for (const BrovaBin* b : bins) given += b != nullptr;
  out << "# " << given << " Brova bins from layer " << _layer << "." << _layerPass << '\n'
      << "# Need gnuplot 3.7 or later version \n"
      << "#set noxtics \n#set noytics \nset noborder \nset nokey\n"
      << "set title 'Brova Layer " << _layer << "." << _layerPass << "'\n";
  // Labels and arrows must be set before the plot command to appear in the plot.
  for (const BrovaBin* b : draw) {
    const Point c = b->_bbox.getGeomCenter();
    const Point w = getWeberLocation(*b);
    out << "set label '" << whitespacePercent(*b) << "%' at " << placerNum(c.x) << ", "
        << placerNum(c.y) << '\n'
        << "set arrow from " << placerNum(c.x) << ", " << placerNum(c.y) << " to " << placerNum(w.x)
        << "," << placerNum(w.y) << '\n';
  }
  out << "# set terminal postscript\n# set output '" << base << ".eps'\n"
      << " plot '-' w l\n";
  // plot '-' reads its data from the lines that follow it, so the rectangles come directly after.
  for (const BrovaBin* b : draw) {
    xyDrawRectangle(out, b->_bbox, 1);
    out << '\n';
  }
  out << "EOF\n"
      << "pause -1 'Press any key' \n";
  out.close();
  std::cout << " Saved " << fileName << '\n';
}
