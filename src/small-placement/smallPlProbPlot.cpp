// gnuplot script of a small placement problem and its current solution: cells
// as octagons with their index, nets as stars above the cells with a bar over
// the x extent of their outside pins.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ZovCommon/infolines.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/scriptText.h"
#include "ZovCommon/zovassert.h"
#include "small-placement/smallPlProb.h"

namespace {

// An info line (ending in a line feed) as a safe comment line.
std::string commentText(const InfoLine& info) {
  // Trailing line ends are stripped before the text is cleaned and a single one is put back, so
  // each info line fills exactly one line of the script.
  std::string text = info.str();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return gnuplotComment(text) + "\n";
}

void point(std::ostream& os, double x, double y) {
  os << exactNum(x) << " " << exactNum(y) << "\n";
}

}  // namespace

// Draws the current solution into baseName.plt: settings and labels first, then two inline data
// blocks, cells and nets. The solution must be populated, and _cellWidths and _netBBoxes need an
// entry for each cell and net. Missing rows or an unwritable file only give a warning and no plot.
void BaseSmallPlacementProblem::plot(const std::string& baseName) const {
  const SmallPlacementSolution& sol = _solutions[_currSoln];
  zovfatal(sol._populated, "you can't very well plot an unpopulated placement, can you");
  if (_rows.empty()) {
    zovwarn(false, "can't plot a small placement problem without rows");
    return;
  }
  const Placement& pl = sol._placement;
  const unsigned numCells = _netlist.isSetUp() ? _netlist._numCells : 0;
  const unsigned numNets = _netlist.isSetUp() ? _netlist._numNets : 0;
  const double wl = calculateWL(pl);

  // The height of row 0 is used for all cells, whichever row they stand in.
  const double h = _rows[0].yMax - _rows[0].yMin;
  // The nets share a band of one and a half row heights: with h = 10 and 3 nets each step is 5.
  // Without nets the division is avoided.
  const double netStep = numNets > 0 ? 1.5 * h / numNets : 0.0;
  double yLow = DBL_MAX, yHigh = -DBL_MAX;
  for (unsigned i = 0; i < numCells; ++i) {
    yLow = std::min(yLow, pl[i].y);
    yHigh = std::max(yHigh, pl[i].y + h);
  }
  // With no cells the two bounds still hold their start values, whose difference would overflow,
  // so the span is set to 0.
  const double cellSpan = numCells > 0 ? yHigh - yLow : 0.0;
  double rowLeft = DBL_MAX, rowRight = -DBL_MAX;
  for (const SmallPlacementRow& row : _rows) {
    rowLeft = std::min(rowLeft, row.xMin);
    rowRight = std::max(rowRight, row.xMax);
  }
  // Half a percent of the rows' total width, so the hub markers scale with the drawing: 5 for rows
  // 1000 wide.
  const double tick = 0.005 * (rowRight - rowLeft);

  const std::string fileName = baseName + ".plt";
  std::ofstream out(fileName);
  if (!out.is_open()) {
    zovwarn(false, "can't open " << fileName << " for writing");
    return;
  }

  out << "#This file should be used as a script for gnuplot "
      << "\n";
  out << "#(See http://www.gnuplot.info for details)"
      << "\n";
  out << "#" << commentText(TimeStamp(false)) << commentText(User()) << commentText(Platform());
  out << "\n\n";
  out << "set title '"
      << gnuplotQuoted(" " + baseName + " HPWL= " + fmtNum(wl) + " , #Cells= " +
                       std::to_string(numCells) + " ,#Nets= " + std::to_string(numNets))
      << "'"
      << "\n\n";
  out << "set nokey "
      << "\n\n";
  const std::string base = gnuplotComment(baseName);
  out << "# uncomment these two lines starting with \"set\""
      << "\n";
  out << "# to save an EPS file for inclusion into a latex document"
      << "\n";
  out << "# set terminal postscript eps color solid 10"
      << "\n";
  out << "# set output \"" << base << ".eps\""
      << "\n\n";
  out << "# uncomment these two lines starting with \"set\""
      << "\n";
  out << "# to save an PS file for viewing and printing"
      << "\n";
  out << "# set terminal postscript portrait color solid 8"
      << "\n";
  out << "# set output \"" << base << ".ps\""
      << "\n\n\n";

  // Labels must be set before the plot command to appear in it. Each sits a third of the way in
  // from the lower left corner: (2, 3) for a 6 by 9 cell at the origin.
  for (unsigned i = 0; i < numCells; ++i)
    out << "set label \"" << i << "\" at " << exactNum(pl[i].x + _cellWidths[i] / 3) << " , "
        << exactNum(pl[i].y + h / 3) << "\n";
  // Each '-' reads its points from the script itself, so the blocks below must follow in this
  // order, cells then nets, each closed by its EOF line.
  out << " plot[:][:] '-' w l, '-' w l lt 3 "
      << "\n";

  // Corners are cut by 5 percent of each side: a 20 by 10 cell at the origin starts (0, 0.5), (1,
  // 0), (19, 0), (20, 0.5). The first point is repeated to close the outline, and the blank line
  // lifts the pen before the next cell.
  for (unsigned i = 0; i < numCells; ++i) {
    const double x = pl[i].x, y = pl[i].y, w = _cellWidths[i];
    point(out, x, y + 0.05 * h);
    point(out, x + 0.05 * w, y);
    point(out, x + 0.95 * w, y);
    point(out, x + w, y + 0.05 * h);
    point(out, x + w, y + 0.95 * h);
    point(out, x + 0.95 * w, y + h);
    point(out, x + 0.05 * w, y + h);
    point(out, x, y + 0.95 * h);
    point(out, x, y + 0.05 * h);
    out << "\n";
  }
  out << "EOF"
      << "\n";

  std::vector<Point> pins;
  // Testing before decrementing lets the unsigned index run down to 0 without wrapping, and skips
  // the loop when there are no nets.
  for (unsigned n = numNets; n-- > 0;) {
    // Higher net indices are raised further, which spreads the stars: with a step of 5 and cells
    // spanning 10, net 0 rises by 15 and net 2 by 25.
    const double level = (n + 1) * netStep + cellSpan;
    pins.clear();
    double cx = 0.0, cy = 0.0;
    for (unsigned i = 0; i < numCells; ++i) {
      const BBox& p = _netlist.getPinOffset(i, n);
      if (p.isEmpty()) continue;
      const Point pin(pl[i].x + (p.xMin + p.xMax) * 0.5, pl[i].y + (p.yMin + p.yMax) * 0.5);
      pins.push_back(pin);
      cx += pin.x;
      cy += pin.y;
    }
    // A net without pins on the cells has no place to draw from.
    if (pins.empty()) continue;
    cx /= double(pins.size());
    cy /= double(pins.size());
    Point anchor(cx, cy);
    // Two or more pins are joined to a hub raised above their centroid. A single pin needs no
    // star, so its anchor stays on the pin itself.
    if (pins.size() >= 2) {
      const Point hub(cx, cy + level);
      for (const Point& pin : pins) {
        point(out, pin.x, pin.y);
        point(out, hub.x, hub.y);
        point(out, pin.x, pin.y);
        out << "\n";
      }
      // A small diamond marks the hub, ending on its first point to close the shape.
      point(out, cx - tick, hub.y);
      point(out, cx, hub.y - tick);
      point(out, cx + tick, hub.y);
      point(out, cx, hub.y + tick);
      point(out, cx - tick, hub.y);
      out << "\n";
      anchor = hub;
    }
    const BBox& box = _netBBoxes[n];
    // The bar needs both x bounds to be finite; a net whose box still has limits at DBL_MAX gets
    // only its star.
    if (std::fabs(box.xMin) < DBL_MAX && std::fabs(box.xMax) < DBL_MAX) {
      // The bar is kept within the rows: for rows from 0 to 100, a box from -20 to 130 is drawn
      // from 0 to 100. std::clamp requires its lower limit not to exceed the upper, which the
      // inner max ensures.
      const double left = std::clamp(box.xMin, rowLeft, std::max(rowLeft, rowRight));
      const double right = std::clamp(box.xMax, rowLeft, std::max(rowLeft, rowRight));
      const double mid = (left + right) * 0.5;
      const double top = anchor.y + level;
      const double apex = top + 0.95 * netStep;
      point(out, anchor.x, anchor.y);
      point(out, mid, top);
      point(out, anchor.x, anchor.y);
      out << "\n";
      point(out, left, top);
      point(out, right, top);
      point(out, left, top);
      out << "\n";
      point(out, left, top);
      point(out, mid, apex);
      point(out, left, top);
      out << "\n";
      point(out, right, top);
      point(out, mid, apex);
      point(out, right, top);
      out << "\n";
    }
  }
  out << "EOF"
      << "\n";
  out << "pause -1 'Press any key' "
      << "\n";
  std::cout << "Writing " << fileName << std::endl;
}
