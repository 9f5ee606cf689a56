// Pieces shared by the map writers of CongestionMaps and ISPD04CongMap:
// opening output files with a report when they cannot be written, the
// gnuplot script frame, the MATLAB surface script and the XPM image.
#ifndef CONGESTION_CONGPLOTTEXT_H
#define CONGESTION_CONGPLOTTEXT_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ZovCommon/numFormat.h"
#include "congestion/congColors.h"

namespace congplot {

// The three maps of a grid: the sum of both directions, horizontal, vertical.
enum MapKind { kTotal = 0, kHoriz = 1, kVert = 2 };

inline double kindValue(int kind, double h, double v) {
  return kind == kHoriz ? h : kind == kVert ? v : h + v;
}

// Opens `name` for writing (truncating); false, with a warning, when it
// cannot be opened.
bool openOut(std::ofstream& f, const std::string& name);
// Flushes and closes; a warning when anything written was lost.
void closeOut(std::ofstream& f, const std::string& name);

// The lines before the data of a gnuplot map script. `title` is the text of
// the title line after "set title ' " (already escaped); `epsName`/`psName`
// go into comment lines; `viewLine` is the whole view command line.
void writeGnuplotHead(std::ostream& os, const std::string& title, const std::string& epsName,
                      const std::string& psName, const char* viewLine);
// One cell as a closed outline raised to its value, and two empty lines.
void writeGnuplotCell(std::ostream& os, double x0, double y0, double x1, double y1, double d);
void writeGnuplotTail(std::ostream& os);

// Column centres `xs`, row centres `ys` and the value grid through
// value(col, row), rows from the bottom.
template <class ValueFn>
void writeMatlab(std::ostream& os, const std::vector<double>& xs, const std::vector<double>& ys,
                 ValueFn value, const char* zlabel, const char* title) {
  os << "X = [ \n";
  for (double x : xs) os << exactNum(x) << " ; \n";
  os << "] ;\n\nY = [ \n";
  for (double y : ys) os << exactNum(y) << " ; \n";
  os << "] ;\n\nZ = [\n\n";
  std::string line;
  for (unsigned r = 0; r < ys.size(); ++r) {
    line.clear();
    for (unsigned c = 0; c < xs.size(); ++c) {
      appendNum(line, value(c, r));
      line += ' ';
    }
    line += " ; \n";
    os << line;
  }
  os << "] ;\n\nsurf(X,Y,Z)\n\ncolormap hot\nxlabel('X Axis')\nylabel('Y Axis')\n"
     << "zlabel('" << zlabel << "')\ntitle('" << title << "')\nview(0,90)\n";
}

// Palette index of a value for a scale of `step` per colour: 0 for a zero
// scale, and never outside the palette (negative rounding residue gives 0).
inline unsigned colorIndex(double v, double step) {
  if (!(step > 0.0) || !(v > 0.0)) return 0;
  const double k = std::floor(v / step);
  if (!(k < double(kNumCongColors - 1))) return kNumCongColors - 1;
  return static_cast<unsigned>(k);
}

// An XPM image of cols x rows grid cells (top row first), each cell a block
// of ceil(400 / cols) x ceil(400 / rows) pixels coloured by value(col, row).
template <class ValueFn>
void writeXPM(std::ostream& os, const char* arrayName, unsigned cols, unsigned rows, ValueFn value,
              double step, const char* const* mapTbl, const char* const* charTbl) {
  const unsigned px = (400 + cols - 1) / cols;
  const unsigned py = (400 + rows - 1) / rows;
  os << "/* XPM */\nstatic char *" << arrayName << "[] = {\n"
     << "/* columns rows colors chars-per-pixel */\n"
     << '"' << px * cols << ' ' << py * rows << ' ' << kNumCongColors << " 1\",\n";
  for (unsigned k = 0; k < kNumCongColors; ++k) os << '"' << mapTbl[k] << "\",\n";
  os << "/* pixels */\n";
  std::string line;
  for (unsigned r = rows; r-- > 0;) {
    line.assign(1, '"');
    for (unsigned c = 0; c < cols; ++c) line.append(px, charTbl[colorIndex(value(c, r), step)][0]);
    line += '"';
    for (unsigned i = 0; i < py; ++i) {
      os << line;
      os << ((r == 0 && i + 1 == py) ? "\n" : ",\n");
    }
  }
  os << "};\n";
}

// The files base<ext> (total), baseX<ext> and baseY<ext>, announced on stdout.
inline void announceKindFiles(std::string names[3], const std::string& base, const char* ext) {
  names[kTotal] = base + ext;
  names[kHoriz] = base + "X" + ext;
  names[kVert] = base + "Y" + ext;
  std::cout << "Saving " << names[kTotal] << " , " << names[kHoriz] << " and " << names[kVert]
            << std::endl;
}

// MATLAB scripts of the three maps of a grid of cols x rows cells of cellW x
// cellH from (xMin, yMin); hv(col, row) gives a cell's horizontal and vertical
// values as a pair.
template <class HV>
void writeMatlabFiles(const std::string& base, double xMin, double yMin, double cellW, double cellH,
                      unsigned cols, unsigned rows, HV hv) {
  std::string names[3];
  announceKindFiles(names, base, ".m");
  std::vector<double> xs(cols), ys(rows);
  for (unsigned c = 0; c < cols; ++c) xs[c] = ((xMin + c * cellW) + (xMin + (c + 1) * cellW)) * 0.5;
  for (unsigned r = 0; r < rows; ++r) ys[r] = ((yMin + r * cellH) + (yMin + (r + 1) * cellH)) * 0.5;
  const char* zlabel[3] = {"Congestion", "XCongestion", "YCongestion"};
  const char* title[3] = {"Total Congestion", "Horizontal Congestion", "Vertical Congestion"};
  for (int kind : {kTotal, kHoriz, kVert}) {
    std::ofstream f;
    if (!openOut(f, names[kind])) continue;
    writeMatlab(
        f, xs, ys,
        [&](unsigned c, unsigned r) {
          const std::pair<double, double> u = hv(c, r);
          return kindValue(kind, u.first, u.second);
        },
        zlabel[kind], title[kind]);
    closeOut(f, names[kind]);
  }
}

// XPM images of the three maps, one colour step per 62nd of the largest total.
template <class HV>
void writeXPMFiles(const std::string& base, unsigned cols, unsigned rows, HV hv,
                   const char* const* mapTbl, const char* const* charTbl) {
  std::string names[3];
  announceKindFiles(names, base, ".xpm");
  double maxTotal = 0.0;
  for (unsigned r = 0; r < rows; ++r)
    for (unsigned c = 0; c < cols; ++c) {
      const std::pair<double, double> u = hv(c, r);
      maxTotal = std::max(maxTotal, u.first + u.second);
    }
  const double step = maxTotal / 62.0;
  const char* arrays[3] = {"congestion", "congestionX", "congestionY"};
  for (int kind : {kTotal, kHoriz, kVert}) {
    std::ofstream f;
    if (!openOut(f, names[kind])) continue;
    writeXPM(
        f, arrays[kind], cols, rows,
        [&](unsigned c, unsigned r) {
          const std::pair<double, double> u = hv(c, r);
          return kindValue(kind, u.first, u.second);
        },
        step, mapTbl, charTbl);
    closeOut(f, names[kind]);
  }
}

}  // namespace congplot

#endif
