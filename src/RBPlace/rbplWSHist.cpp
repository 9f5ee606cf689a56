// The whitespace histogram: a grid of bins over the core, each bin's free
// share of its site area, printed statistics and a gnuplot bar chart of 20
// classes of 5 per cent.
#include "RBPlace/rbplWSHist.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>
#include <string>

#include "HGraph/hgWDims.h"
#include "RBPlace/RBPlacePlot.h"
#include "RBPlace/rbplTextOut.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/scriptText.h"
#include "ZovCommon/zovassert.h"

// One pass over values that must be ascending: the bound only moves up, so an unsorted value would
// land in too high a class. Upper bounds are inclusive. A value of 0.07 fails at 0.05, moves on to
// class 1 and is counted there; negative values fall into class 0.
std::vector<int> wsHistogramClasses(const std::vector<double>& sorted) {
  std::vector<int> counts(20, 0);
  double bound = 0.05;
  unsigned k = 0;
  std::size_t i = 0;
  while (i < sorted.size() && k < 19) {
    if (sorted[i] <= bound) {
      ++counts[k];
      ++i;
    } else {
      bound += 0.05;
      ++k;
    }
  }
  // Class 19 takes everything that is left.
  counts[19] += static_cast<int>(sorted.size() - i);
  return counts;
}

// Relies on ascending input for the minimum, maximum and median. With an even count the median is
// the upper of the two middle values, so four values give the third. Empty input returns the
// defaults of WSHistStats.
WSHistStats wsHistogramStats(const std::vector<double>& sorted) {
  WSHistStats s;
  if (sorted.empty()) return s;
  s.minimum = sorted.front();
  s.maximum = sorted.back();
  s.median = sorted[sorted.size() / 2];
  double sum = 0.0;
  for (double f : sorted) sum += f;
  s.average = sum / static_cast<double>(sorted.size());
  return s;
}

namespace {

// The bin box: cut at the core's upper edges.
BBox binBox(const BBox& B, unsigned r, unsigned j, double bw, double bh) {
  BBox b;
  b.add(B.xMin + j * bw, B.yMin + r * bh);
  // The last column and row may be narrower than the others, because the grid is rounded up to
  // cover the whole core.
  b.add(std::min(B.xMax, B.xMin + (j + 1) * bw), std::min(B.yMax, B.yMin + (r + 1) * bh));
  return b;
}

double boxArea(const BBox& b) {
  // Boxes that do not meet intersect in an empty box, whose limits must not be multiplied.
  if (b.isEmpty()) return 0.0;
  return (b.xMax - b.xMin) * (b.yMax - b.yMin);
}

// Index range [lo, hi) of the bins a span [a, b] meets, cut to the grid.
void binRange(double a, double b, double origin, double size, unsigned count, unsigned& lo,
              unsigned& hi) {
  // With origin 0 and size 10 the span [12, 31] gives floor 1 and ceiling 4, so bins 1, 2 and 3.
  // The limits are compared as doubles first, since converting a negative or too large double to
  // unsigned is undefined.
  const double l = std::floor((a - origin) / size), h = std::ceil((b - origin) / size);
  lo = l <= 0 ? 0u : l >= count ? count : static_cast<unsigned>(l);
  hi = h <= 0 ? 0u : h >= count ? count : static_cast<unsigned>(h);
}

}  // namespace

void RBPlacement::plotWSHist(const char* baseName) {
  const BBox B = getBBox(false);
  const double W = B.xMax - B.xMin, H = B.yMax - B.yMin;
  const HGraphWDimensions& hg = *_hgWDims;
  const unsigned numCells = hg.getNumNodes() - hg.getNumTerminals();

  // The bin size needs a row pitch, cells and a core with an area.
  if (_coreRows.size() < 2) {
    zovwarn(false, "Whitespace histogram needs at least two core rows, the design has "
                       << _coreRows.size() << "; " << baseName << ".plt not written");
    return;
  }
  // Rows listed top down give a negative pitch; its size is what counts.
  const double p = std::fabs(_coreRows[1]._y - _coreRows[0]._y);
  // The negated test also turns away a NaN pitch.
  if (!(p > 0) || !std::isfinite(p)) {
    zovwarn(false, "Whitespace histogram: the first two core rows have the same y ("
                       << _coreRows[0]._y << "); " << baseName << ".plt not written");
    return;
  }
  if (numCells == 0 || !(W > 0) || !(H > 0) || !std::isfinite(W) || !std::isfinite(H)) {
    zovwarn(false, "Whitespace histogram needs cells and a core of positive width and height ("
                       << numCells << " cells, core " << B << "); " << baseName
                       << ".plt not written");
    return;
  }

  std::cout << "Saving " << baseName << ".plt" << std::endl;

  // Side of a square holding one cell's share of the core. A bin is about ten such sides wide,
  // rounded up to whole row pitches: a 1000 x 1000 core with 10000 cells and pitch 8 gives s = 10
  // and d = 13 * 8 = 104, hence 10 x 10 bins.
  const double s = std::sqrt(W * H / numCells);
  const double d = std::ceil(10 * s / p) * p;
  // A bin larger than the core would leave nothing to compare, so that direction is cut into two
  // halves.
  const double bw = d > W ? W * 0.5 : d;
  const double bh = d > H ? H * 0.5 : d;
  const double nxD = std::ceil(W / bw), nyD = std::ceil(H / bh);
  // The product is checked as a double, before the conversions and the int bin count below could
  // overflow.
  if (!(nxD * nyD <= INT_MAX)) {
    zovwarn(false, "Whitespace grid of " << nyD << " x " << nxD << " bins is too large");
    return;
  }
  const unsigned nx = static_cast<unsigned>(nxD), ny = static_cast<unsigned>(nyD);
  const int numBins = static_cast<int>(nx * ny);
  // Row-major grid that first collects occupied area and is later overwritten with the free share.
  std::vector<double> grid(std::size_t(nx) * ny, 0.0);

  for (unsigned i = hg.getNumTerminals(); i < hg.getNumNodes(); ++i) {
    const Point& pt = _placement[i];
    const double w = hg._nodeWidths[i], h = hg._nodeHeights[i];
    BBox cell;
    // Cells are clipped to the core. One that lies wholly outside, or is unplaced, shrinks to zero
    // width or height at an edge and adds no area.
    cell.xMin = std::min(B.xMax, std::max(B.xMin, pt.x));
    cell.xMax = std::max(B.xMin, std::min(B.xMax, pt.x + w));
    cell.yMin = std::min(B.yMax, std::max(B.yMin, pt.y));
    cell.yMax = std::max(B.yMin, std::min(B.yMax, pt.y + h));
    unsigned j0, j1, r0, r1;
    binRange(cell.xMin, cell.xMax, B.xMin, bw, nx, j0, j1);
    binRange(cell.yMin, cell.yMax, B.yMin, bh, ny, r0, r1);
    // A cell spreads its area over the bins it meets. Overlapping cells are each counted in full,
    // so a bin can hold more than its site area.
    for (unsigned r = r0; r < r1; ++r)
      for (unsigned j = j0; j < j1; ++j)
        grid[std::size_t(r) * nx + j] += boxArea(cell.intersect(binBox(B, r, j, bw, bh)));
  }

  std::vector<ctrSortWSMap> records;
  records.reserve(grid.size());
  for (unsigned r = 0; r < ny; ++r)
    for (unsigned j = 0; j < nx; ++j) {
      double& g = grid[std::size_t(r) * nx + j];
      const double S = getContainedSiteAreaInBBox(binBox(B, r, j, bw, bh));
      // A bin without sites counts as wholly free, which also avoids dividing by zero. Sites of
      // 200 with 150 occupied give 0.25; an overfull bin gives a negative share.
      g = S == 0 ? 1.0 : (S - g) / S;
      records.push_back({static_cast<int>(j), static_cast<int>(r), g});
    }
  // Both the statistics and the classes below require this order by whitespace.
  std::sort(records.begin(), records.end(), wsMap_less_mag());
  std::vector<double> fractions;
  fractions.reserve(records.size());
  for (const ctrSortWSMap& rec : records) fractions.push_back(rec.whitespace);
  const WSHistStats st = wsHistogramStats(fractions);
  const std::vector<int> counts = wsHistogramClasses(fractions);
  std::vector<double> percent(20);
  // Each bin falls into exactly one class, so the percentages add up to 100 apart from rounding.
  for (unsigned k = 0; k < 20; ++k) percent[k] = counts[k] * 100.0 / numBins;

  std::cout << "Whitespace Map Statistics \n"
            << "Core Layout BBox " << B << "Whitespace grid is " << ny << " x " << nx << " = "
            << numBins << " bins\n";
  for (unsigned k = 0; k < 20; ++k)
    std::cout << "% bins with " << 5 * k << "% - " << 5 * k + 5 << "% whitespace : " << percent[k]
              << "\n";
  std::cout << "\n"
            << "Median Whitespace % : " << 100 * st.median << "\n"
            << "Average Whitespace % : " << 100 * st.average << "\n"
            << "Max Whitespace % : " << 100 * st.maximum << "\n"
            << "Min Whitespace % : " << 100 * st.minimum << std::endl;

  const std::string base(baseName);
  auto comment = [](const InfoLine& line) {
    // Trailing line ends are removed so that exactly one follows the comment text.
    std::string t = line.str();
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return gnuplotComment(t) + "\n";
  };
  std::string text;
  text += "#Use this file as a script for gnuplot\n";
  text += "#(See http://www.gnuplot.info/documentation.html for details)\n";
  text += "#" + comment(TimeStamp()) + comment(User()) + comment(Platform());
  text += "\n\n";
  // The base name is input text: it stays inside a single-quoted string.
  text += "set title '" +
          gnuplotQuoted(" " + base + ", #Cells= " + std::to_string(_placement.size()) +
                        ", #Bins= " + std::to_string(numBins) + " ") +
          "' font \"Times , 22\"\n\n";
  text += "set xlabel \" % Whitespace in Bins\" \n";
  text += "set ylabel \" % #Bins \" \n";
  text += "set xtics 10 \nset ytics 10 \nset nokey\n";
  text += "#   Uncomment these two lines starting with \"set\"\n";
  text += "#   to save an EPS file for inclusion into a latex document\n";
  text += "# set terminal postscript eps color solid 20\n";
  text += "# set output " + gnuplotComment(Plotters::gnuplotFileName(base + ".eps")) + "\n\n";
  text += "#   Uncomment these two lines starting with \"set\"\n";
  text += "#   to save a PS file for printing\n";
  text += "# set terminal postscript portrait color solid 20\n";
  text += "# set output " + gnuplotComment(Plotters::gnuplotFileName(base + ".ps")) + "\n\n\n";
  text += " plot[0:100][0:100] '-' w l \n\n\n";
  // Four points trace each bar up, across and down, for class 3 from 15 to 20. The blank line
  // after them makes gnuplot lift the pen before the next bar.
  for (unsigned k = 0; k < 20; ++k) {
    const std::string lo = rbtext::num(5.0 * k), hi = rbtext::num(5.0 * k + 5),
                      q = rbtext::num(percent[k]);
    text += "  " + lo + "  0 \n";
    text += "  " + lo + "  " + q + "\n";
    text += "  " + hi + "  " + q + "\n";
    text += "  " + hi + "  0 \n\n";
  }
  text += "EOF\n\n";
  // Keeps the plot window open until the user responds when the script is run directly.
  text += "pause -1 'Press any key' \n";
  // Opened after the statistics are printed: they stand even when the file fails.
  std::ofstream out;
  rbtext::openOrDie(out, base + ".plt", "plot file");
  // Declared after the stream, so it is destroyed first and can still close and check it.
  const rbtext::CheckedClose closeCheck(out, base + ".plt", "plot file");
  out << text;
}
