// Macro shredding writers: macros written as grids (or tall nodes as stacks)
// of small cells with a placement that puts the shreds where the macro lies,
// and the way back from a placement of shreds to one node per macro.
//
// Shreds are named macro + "@" + row + "#" + column (grid) or macro + "@" + k
// (stack), consecutive in row-major order; unshredding finds a macro's shreds
// as the run of consecutive nodes whose names share the part before the
// first "@".
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplCompanion.h"
#include "RBPlace/rbplTextOut.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovassert.h"

namespace {

bool isPlaced(const Point& p) { return p.x <= 1e308; }

unsigned ceilCount(double v) { return v > 0 ? static_cast<unsigned>(std::ceil(v)) : 0u; }

// Lower-left corner, inside macro i turned to `o`, of the part of the macro
// that covers [x0, x1] x [y0, y1] in orientation N: the macro's own pin
// offsets turn the same way, so pins on shreds stay where the macro has them.
Point orientedCorner(const HGraphWDimensions& hg, unsigned i, const Orient& o, double x0, double y0,
                     double x1, double y1) {
  Point a(x0, y0), b(x1, y1);
  hg.calcRealOffset(i, a, o);
  hg.calcRealOffset(i, b, o);
  return Point(std::min(a.x, b.x), std::min(a.y, b.y));
}

// "base" and the part after the first '@' of a name; false without '@'.
bool splitShredName(std::string_view name, std::string_view& base, std::string_view& rest) {
  const std::size_t at = name.find('@');
  if (at == std::string_view::npos) return false;
  base = name.substr(0, at);
  rest = name.substr(at + 1);
  return true;
}

// Grid row and column of a shred name base@row#col; false when the name is
// not of that form.
bool parseGridPos(std::string_view rest, unsigned& row, unsigned& col) {
  const std::size_t hash = rest.find('#');
  if (hash == std::string_view::npos || hash == 0 || hash + 1 >= rest.size()) return false;
  auto parse = [](std::string_view s, unsigned& v) {
    if (s.size() > 9) return false;
    v = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
  };
  return parse(rest.substr(0, hash), row) && parse(rest.substr(hash + 1), col);
}

// The .pl of a shredded netlist (each placed node as it is, or a shredded one
// as the lines shreds(buf, i, p) appends), its .lgt, in which a shredded node
// has no name of its own, and its .aux.
template <class Shredded, class Shreds>
void writeShreddedCompanions(const RBPlacement& rb, const std::string& base, Shredded shredded,
                             Shreds shreds) {
  const PlacementWOrient& pl = rb.getPlacement();
  std::ofstream out;
  const rbtext::CheckedClose closeCheck(out, base + ".pl", "placement file");
  if (rbcompanion::openPl(out, base + ".pl")) {
    std::string buf;
    for (unsigned i = 0; i < pl.size(); ++i) {
      const Point& p = pl[i];
      if (!isPlaced(p)) continue;
      buf.clear();
      if (!shredded(i))
        rbcompanion::appendNodeLine(buf, rb, i);
      else
        shreds(buf, i, p);
      out << buf;
    }
  }
  const HGraphWDimensions& hg = rb.getHGraph();
  const bool lgt = rbcompanion::writeLgt(rb, base, [&](unsigned i) {
    return shredded(i) ? std::string() : hg.getNodeByIdx(i).getName();
  });
  rbcompanion::writeAux(base, lgt);
}

}  // namespace

// ------------------------------------------------------------- auxiliaries

unsigned RBPlacement::getQuad(Point& v) const {
  if (v.x > v.y) return v.x > -v.y ? 0u : 3u;
  return v.x > -v.y ? 1u : 2u;
}

clusterNodeOrient RBPlacement::getOrientSubNode(unsigned s, unsigned r, unsigned u) const {
  // Where the macro's x and y axes point under each orientation, as
  // calcRealOffset turns pin offsets (FE: x north, y east; FW: x south, y west).
  static const clusterNodeOrient table[4][4] = {{CN_I, CN_N, CN_I, CN_FS},   // right east
                                                {CN_FE, CN_I, CN_W, CN_I},   // right north
                                                {CN_I, CN_FN, CN_I, CN_S},   // right west
                                                {CN_E, CN_I, CN_FW, CN_I}};  // right south
  Point right = _placement[r] - _placement[s];
  Point up = _placement[u] - _placement[s];
  return table[getQuad(right)][getQuad(up)];
}

const char* RBPlacement::toChar(clusterNodeOrient o) const {
  static const char* const names[] = {"N", "FN", "S", "FS", "W", "FW", "E", "FE"};
  return static_cast<unsigned>(o) < 8 ? names[o] : "I";
}

// -------------------------------------------------------------- grid form

void RBPlacement::saveAsNodesNetsWtsShredHW(const char* baseName, double heightUnit,
                                            double widthUnit, unsigned numShredNets) const {
  if (heightUnit == 0) heightUnit = getMaxHeightCoreRow();
  if (widthUnit == 0) {
    widthUnit = getMinWidthNode();
    const double maxW = getMaxWidthNode();
    if (maxW > 50 * widthUnit) widthUnit = maxW / 50;
  }
  zovfatal(heightUnit > 0 && std::isfinite(heightUnit),
           "Shredding needs a positive height unit (the tallest row when 0), got " << heightUnit);
  zovfatal(
      widthUnit > 0 && std::isfinite(widthUnit),
      "Shredding needs a positive width unit (from the cell widths when 0), got " << widthUnit);
  HGraphWDimensions& hg = *_hgWDims;
  hg.markNodesAsMacro(100 * getAvgWidthNode(), heightUnit);
  hg.saveAsNodesNetsWtsShredHW(baseName, widthUnit, heightUnit, numShredNets);
  const std::string base(baseName);
  saveAsSCLcoarsenRows(heightUnit, base);

  const unsigned T = hg.getNumTerminals();
  auto shredded = [&](unsigned i) { return i >= T && hg.isNodeMacro(i); };
  writeShreddedCompanions(*this, base, shredded, [&](std::string& buf, unsigned i, const Point& p) {
    const double w = hg._nodeWidths[i], h = hg._nodeHeights[i];
    const unsigned rows = ceilCount(h / heightUnit), cols = ceilCount(w / widthUnit);
    const Orient& o = _placement.getOrient(i);
    const std::string name = hg.getNodeByIdx(i).getName();
    const bool fixed = _isFixed[i];
    // Each shred goes where its part of the macro lies under the macro's
    // orientation (for N: column j at x + j * widthUnit, row r at
    // y + r * heightUnit), so the shreds tile the macro's outline.
    for (unsigned r = 0; r < rows; ++r)
      for (unsigned j = 0; j < cols; ++j) {
        const double sx = j * widthUnit, sy = r * heightUnit;
        const Point c = orientedCorner(hg, i, o, sx, sy, std::min(w, sx + widthUnit),
                                       std::min(h, sy + heightUnit));
        rbcompanion::appendNamedLine(buf, name + "@" + std::to_string(r) + "#" + std::to_string(j),
                                     p.x + c.x, p.y + c.y, static_cast<const char*>(o), fixed);
      }
  });
}

void RBPlacement::savePlacementUnShredHW(const char* fileName) const {
  std::ofstream out;
  const rbtext::CheckedClose closeCheck(out, fileName, "placement file");
  if (!rbcompanion::openPl(out, fileName)) return;
  const HGraphWDimensions& hg = *_hgWDims;
  const unsigned n = static_cast<unsigned>(_placement.size());
  std::vector<std::string> names(n);
  for (unsigned i = 0; i < n; ++i) names[i] = hg.getNodeByIdx(i).getName();

  std::string buf;
  unsigned i = 0;
  while (i < n) {
    buf.clear();
    std::string_view base, rest;
    unsigned gr = 0, gc = 0;
    if (!isPlaced(_placement[i])) {
      ++i;
      continue;
    }
    if (!splitShredName(names[i], base, rest) || !parseGridPos(rest, gr, gc)) {
      rbcompanion::appendNodeLine(buf, *this, i);
      out << buf;
      ++i;
      continue;
    }
    // The group: consecutive well-formed shred names with this base.
    std::vector<std::vector<unsigned>> grid(1);
    unsigned prevRow = 0, count = 0;
    double W = 0, Hm = 0, sumX = 0, sumY = 0;
    bool fixed = false;
    unsigned k = i;
    for (; k < n; ++k) {
      std::string_view b, r;
      unsigned row = 0, col = 0;
      if (!splitShredName(names[k], b, r) || b != base || !parseGridPos(r, row, col)) break;
      if (row != prevRow) grid.emplace_back();
      grid.back().push_back(k);
      prevRow = row;
      ++count;
      const double w = hg._nodeWidths[k], h = hg._nodeHeights[k];
      if (row == 0) W += w;
      if (col == 0) Hm += h;
      sumX += _placement[k].x + w / 2;
      sumY += _placement[k].y + h / 2;
      fixed = fixed || (_isFixed[k] && !hg.isTerminal(k));
    }
    const double cX = sumX / count, cY = sumY / count;

    unsigned votes[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (std::size_t r = 0; r + 1 < grid.size(); ++r) {
      const std::vector<unsigned>& row = grid[r];
      const std::vector<unsigned>& above = grid[r + 1];
      if (row.size() == 1) continue;
      // A row above that is shorter than this one votes where it can.
      for (std::size_t p = 0; p + 1 < row.size() && p < above.size(); ++p)
        ++votes[getOrientSubNode(row[p], row[p + 1], above[p])];
    }
    unsigned O = 0;
    for (unsigned v = 1; v < 8; ++v)
      if (votes[v] > votes[O]) O = v;
    const double X = O < 4 ? cX - W / 2 : cX - Hm / 2;
    const double Y = O < 4 ? cY - Hm / 2 : cY - W / 2;
    rbcompanion::appendNamedLine(buf, std::string(base), X, Y,
                                 toChar(static_cast<clusterNodeOrient>(O)), fixed);
    out << buf;

    std::cout << base << "\n";
    for (unsigned v = 0; v < 9; ++v)
      std::cout << std::setw(5) << toChar(static_cast<clusterNodeOrient>(v));
    std::cout << "\n";
    for (unsigned v = 0; v < 9; ++v) std::cout << std::setw(5) << votes[v];
    std::cout << std::endl;
    i = k;
  }
}

// -------------------------------------------------------------- stack form

void RBPlacement::saveAsNodesNetsWtsShred(const char* baseName) const {
  const double R = getMaxHeightCoreRow();
  zovfatal(R > 0 && std::isfinite(R),
           "Shredding into rows needs core rows of positive height, the tallest is " << R);
  const HGraphWDimensions& hg = *_hgWDims;
  hg.saveAsNodesNetsWtsShred(baseName, R);
  saveAsSCL(baseName);
  const std::string base(baseName);
  const unsigned T = hg.getNumTerminals();
  auto shredded = [&](unsigned i) { return i >= T && hg._nodeHeights[i] > R; };
  writeShreddedCompanions(*this, base, shredded, [&](std::string& buf, unsigned i, const Point& p) {
    const unsigned k = ceilCount(hg._nodeHeights[i] / R);
    const std::string name = hg.getNodeByIdx(i).getName();
    const char* o = _placement.getOrient(i);
    const std::string orient(o);
    for (unsigned s = 0; s < k; ++s)
      rbcompanion::appendNamedLine(buf, name + "@" + std::to_string(s), p.x, p.y + s * R,
                                   orient.c_str(), _isFixed[i]);
  });
}

void RBPlacement::saveAsNodesNetsWtsUnShred(const char* baseName) const {
  const double R = getMaxHeightCoreRow();
  zovfatal(R > 0 && std::isfinite(R),
           "Unshredding needs core rows of positive height, the tallest is " << R);
  const HGraphWDimensions& hg = *_hgWDims;
  hg.saveAsNodesNetsWtsUnShred(baseName, R);
  saveAsSCL(baseName);
  const std::string base(baseName);
  const unsigned n = static_cast<unsigned>(_placement.size());
  std::vector<std::string> names(n);
  for (unsigned i = 0; i < n; ++i) names[i] = hg.getNodeByIdx(i).getName();
  auto baseOf = [&names](unsigned i) {
    const std::size_t at = names[i].find('@');
    return at == std::string::npos ? names[i] : names[i].substr(0, at);
  };

  std::ofstream out;
  const rbtext::CheckedClose closeCheck(out, base + ".pl", "placement file");
  if (rbcompanion::openPl(out, base + ".pl")) {
    std::string buf;
    unsigned i = 0;
    while (i < n) {
      if (!isPlaced(_placement[i])) {
        ++i;
        continue;
      }
      buf.clear();
      if (names[i].find('@') == std::string::npos) {
        rbcompanion::appendNodeLine(buf, *this, i);
        out << buf;
        ++i;
        continue;
      }
      const std::string b = baseOf(i);
      unsigned k = i;
      double sumX = 0, sumMid = 0, sumH = 0;
      bool fixed = false;
      for (; k < n && names[k].find('@') != std::string::npos && baseOf(k) == b; ++k) {
        const double h = hg._nodeHeights[k];
        sumX += _placement[k].x;
        sumMid += _placement[k].y + h / 2;
        sumH += h;
        fixed = fixed || _isFixed[k];
      }
      const unsigned count = k - i;
      const unsigned orientFrom = count == 1 ? i : k - 2;
      const std::string orient(static_cast<const char*>(_placement.getOrient(orientFrom)));
      rbcompanion::appendNamedLine(buf, b, sumX / count, sumMid / count - sumH / 2, orient.c_str(),
                                   fixed && !hg.isTerminal(i));
      out << buf;
      i = k;
    }
  }
  const bool lgt = rbcompanion::writeLgt(*this, base, baseOf);
  rbcompanion::writeAux(base, lgt);
}
