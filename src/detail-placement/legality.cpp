/*
 * Judges a placement from node positions and orientations, without changing it, and reports the
 * defects as counts or as one line of text. checkLegality first assigns each movable standard cell
 * to a row and sub-row, then looks for overlaps within each row and with obstacles. Helper passes
 * then add the macro, blockage, orientation, grid, die and core defects to the same
 * LegalityCounts. The counts are of objects, not of pairs, so an object with several clashes of
 * one kind adds one to that counter. Comparisons allow a small tolerance, so objects that merely
 * abut are not reported.
 */
#include "legality.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "geometry/outline.h"

namespace {

// An absolute slack plus a relative one, so that rounding is forgiven at large coordinates too:
// 2e-6 at 1000, about 1e-3 at a million.
double tol(double v) { return 1e-6 + 1e-9 * std::fabs(v); }

// A cell accepted into a row: its left edge, its width as oriented, and its node index for the
// counted flags.
struct RowCell {
  double x, w;
  unsigned node;
};

// Macros meet within a few double-precision steps of their coordinates: the
// rounding of a position plus a size, not of single-precision placement.
double macroTol(double v) { return std::ldexp(std::fabs(v), -50); }

struct Box {
  double x0, y0, x1, y1;
  unsigned macro;  // index among the movable macros, or UINT_MAX for a fixed object
};

// The node's box under its orientation.
Box boxOf(const HGraphWDimensions& hg, const PlacementWOrient& pl, unsigned i) {
  const Point e = hg.getNodeExtent(i, pl.getOrient(i));
  return {pl[i].x, pl[i].y, pl[i].x + e.x, pl[i].y + e.y, UINT_MAX};
}

// Both axes must overlap by more than the slack. A box ending at x = 10 and one starting at 10 do
// not overlap.
bool boxesOverlap(const Box& a, const Box& b) {
  return a.x0 < b.x1 - macroTol(b.x1) && b.x0 < a.x1 - macroTol(a.x1) &&
         a.y0 < b.y1 - macroTol(b.y1) && b.y0 < a.y1 - macroTol(a.y1);
}

// Sweeps the boxes from left to right and flags each movable macro that hits something. Two macros
// on each other add 2 to macrosOnMacros, and a macro on three fixed objects adds 1 to
// macrosOnFixed.
void countMacroOverlaps(const RBPlacement& rbp, LegalityCounts& c) {
  const HGraphWDimensions& hg = rbp.getHGraph();
  const PlacementWOrient& pl = rbp.getPlacement();
  const unsigned T = hg.getNumTerminals();
  std::vector<Box> boxes;
  unsigned macros = 0;
  for (unsigned i = 0; i < pl.size(); ++i) {
    const bool fixed = rbp.isFixed(i);
    if (!fixed && !(i >= T && rbp.isCoreCell(i) && hg.isNodeMacro(i))) continue;
    const Point e = hg.getNodeExtent(i, pl.getOrient(i));
    // Boxes without area cover nothing. The negated form also drops a size that is not a number.
    if (!(e.x > 0) || !(e.y > 0)) continue;
    // The index advances for movable macros only, so it runs from 0 without gaps and can address
    // the flag vectors below.
    boxes.push_back({pl[i].x, pl[i].y, pl[i].x + e.x, pl[i].y + e.y, fixed ? UINT_MAX : macros++});
  }
  if (macros == 0) return;
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.x0 < b.x0; });
  std::vector<char> onFixed(macros, 0), onMacro(macros, 0);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& a = boxes[i];
    // The boxes are sorted by left edge, so the first one starting at or beyond the right edge of
    // a ends the search: all later ones start no further left.
    for (std::size_t j = i + 1; j < boxes.size() && boxes[j].x0 < a.x1 - macroTol(a.x1); ++j) {
      const Box& b = boxes[j];
      // Two fixed objects on each other are not the placer's doing and are passed over.
      if ((a.macro == UINT_MAX && b.macro == UINT_MAX) || !boxesOverlap(a, b)) continue;
      if (a.macro != UINT_MAX) (b.macro == UINT_MAX ? onFixed : onMacro)[a.macro] = 1;
      if (b.macro != UINT_MAX) (a.macro == UINT_MAX ? onFixed : onMacro)[b.macro] = 1;
    }
  }
  for (unsigned m = 0; m < macros; ++m) {
    c.macrosOnFixed += onFixed[m];
    c.macrosOnMacros += onMacro[m];
  }
}

// Movable nodes with a positive-area overlap with a placement blockage.
void countBlockageOverlaps(const RBPlacement& rbp, LegalityCounts& c) {
  const HGraphWDimensions& hg = rbp.getHGraph();
  const PlacementWOrient& pl = rbp.getPlacement();
  const unsigned T = hg.getNumTerminals();
  std::vector<Box> blockages;
  double maxW = 0;
  for (unsigned i = 0; i < pl.size(); ++i) {
    if (!rbp.isPlacementBlockageNode(i)) continue;
    const Box b = boxOf(hg, pl, i);
    if (!(b.x1 > b.x0) || !(b.y1 > b.y0)) continue;
    blockages.push_back(b);
    // The widest blockage bounds how far left of a node a blockage can start and still reach it.
    maxW = std::max(maxW, b.x1 - b.x0);
  }
  if (blockages.empty()) return;
  std::sort(blockages.begin(), blockages.end(),
            [](const Box& a, const Box& b) { return a.x0 < b.x0; });
  for (unsigned i = T; i < pl.size(); ++i) {
    if (!rbp.isCoreCell(i) || rbp.isFixed(i)) continue;
    const Box a = boxOf(hg, pl, i);
    // Blockages starting left of the node's right edge, nearest first.
    auto it = std::lower_bound(blockages.begin(), blockages.end(), a.x1 - tol(a.x1),
                               [](const Box& b, double v) { return b.x0 < v; });
    while (it != blockages.begin()) {
      --it;
      // This blockage and those before it in the order end at or before the node's left edge. With
      // maxW 30 and a node at x = 100, the search stops at a blockage starting at 70.
      if (it->x0 + maxW <= a.x0) break;
      if (it->x1 > a.x0 + tol(a.x0) && it->y0 < a.y1 - tol(a.y1) && a.y0 < it->y1 - tol(it->y1)) {
        // One hit is enough; stopping here keeps the count per node.
        ++c.inBlockages;
        break;
      }
    }
  }
}

// Movable objects in an orientation their symmetry forbids, and off the
// manufacturing grid.
void countOrientAndGrid(const RBPlacement& rbp, LegalityCounts& c) {
  const bool stated = rbp.symmetriesStated();
  const double grid = rbp.getManufacturingGrid();
  if (!stated && !(grid > 0)) return;
  const HGraphWDimensions& hg = rbp.getHGraph();
  const PlacementWOrient& pl = rbp.getPlacement();
  const std::vector<RBPCoreRow>& rows = rbp.coreRows();
  auto onGrid = [grid](double v) {
    // Measures the distance to the nearest multiple. With a grid of 0.005, 1.2351 lies nearest to
    // 247 steps, 1.235, and is off by 0.0001, which is beyond the tolerance.
    const double k = std::round(v / grid);
    return std::fabs(v - k * grid) <= tol(v);
  };
  for (unsigned i = hg.getNumTerminals(); i < pl.size(); ++i) {
    if (!rbp.isCoreCell(i) || rbp.isFixed(i)) continue;
    if (stated) {
      Orient row;  // N: what a macro and a cell outside the rows are judged by
      bool inRow = false;
      if (!hg.isNodeMacro(i)) {
        // Where no row is found, row keeps its default orientation and inRow stays false, so the
        // rail test is skipped and only the symmetry counts.
        const unsigned r = rbp.findCoreRowIdx(pl[i]);
        if (r != UINT_MAX) {
          row = rows[r].getSiteOrient();
          inRow = true;
        }
      }
      const Orient o = pl.getOrient(i);
      // An object that fails both tests is still counted once.
      if (!orientationAllowed(hg.getNodeSymmetry(i), o, row) || (inRow && !keepsRowRails(o, row)))
        ++c.wrongOrient;
    }
    if (grid > 0 && !(onGrid(pl[i].x) && onGrid(pl[i].y))) ++c.offGrid;
  }
}

// Movable objects not wholly inside the die, where there is one: its box,
// and its outline where that is not the box.
void countOutsideDie(const RBPlacement& rbp, LegalityCounts& c) {
  const BBox& die = rbp.getDieArea();
  // countOutsideCore returns in the opposite case, so at most one of outsideDie and outsideCore
  // can be non-zero.
  if (die.isEmpty()) return;
  const std::vector<Point>& outline = rbp.getDieOutline();
  const HGraphWDimensions& hg = rbp.getHGraph();
  const PlacementWOrient& pl = rbp.getPlacement();
  for (unsigned i = hg.getNumTerminals(); i < pl.size(); ++i) {
    if (!rbp.isCoreCell(i) || rbp.isFixed(i)) continue;
    const Box b = boxOf(hg, pl, i);
    // Written as containment, so that a position that is not a number is outside.
    bool inside = b.x0 >= die.xMin - tol(die.xMin) && b.y0 >= die.yMin - tol(die.yMin) &&
                  b.x1 <= die.xMax + tol(die.xMax) && b.y1 <= die.yMax + tol(die.yMax);
    if (inside && !outline.empty()) {
      // The outline test takes a single tolerance, so it is scaled by the box's largest
      // coordinate.
      const double far =
          std::max({std::fabs(b.x0), std::fabs(b.y0), std::fabs(b.x1), std::fabs(b.y1)});
      inside = outlineHoldsBox(outline, BBox(b.x0, b.y0, b.x1, b.y1), tol(far));
    }
    if (!inside) ++c.outsideDie;
  }
}

// Without a die area the core bounds the movable macros (a cell outside the
// core is outside the rows as well).
void countOutsideCore(const RBPlacement& rbp, LegalityCounts& c) {
  if (!rbp.getDieArea().isEmpty()) return;
  const BBox core = rbp.getBBox(false);
  if (core.isEmpty()) return;
  const HGraphWDimensions& hg = rbp.getHGraph();
  const PlacementWOrient& pl = rbp.getPlacement();
  for (unsigned i = hg.getNumTerminals(); i < pl.size(); ++i) {
    if (!rbp.isCoreCell(i) || rbp.isFixed(i) || !hg.isNodeMacro(i)) continue;
    const Box b = boxOf(hg, pl, i);
    if (!insideCore(core, BBox(b.x0, b.y0, b.x1, b.y1))) ++c.outsideCore;
  }
}

}  // namespace

bool orientationAllowed(const Symmetry& sym, const Orient& o, const Orient& row) {
  return OrientationSet(sym, row).contains(o);
}

bool insideCore(const BBox& core, const BBox& b) {
  return b.xMin >= core.xMin - tol(core.xMin) && b.yMin >= core.yMin - tol(core.yMin) &&
         b.xMax <= core.xMax + tol(core.xMax) && b.yMax <= core.yMax + tol(core.yMax);
}

// For a row at angle 0 facing up, only that orientation and angle 0 face down pass. For one at 90
// facing up, it is 90 face up and 270 face down.
bool keepsRowRails(const Orient& o, const Orient& row) {
  // The mirror about the y axis turns the face over, and a quarter-turned
  // row by a further half turn.
  const Orient mirror(row.getAngle() + (row.isRotated90() ? 180u : 0u), !row.isFaceUp());
  return o == row || o == mirror;
}

LegalityCounts checkLegality(const RBPlacement& rbp) {
  LegalityCounts c;
  const HGraphWDimensions& hg = rbp.getHGraph();
  const PlacementWOrient& pl = rbp.getPlacement();
  const std::vector<RBPCoreRow>& rows = rbp.coreRows();
  const unsigned n = pl.size();
  const unsigned T = hg.getNumTerminals();
  // Indexed like rows. It must be filled and sorted before the obstacle scan, which searches it by
  // x.
  std::vector<std::vector<RowCell>> perRow(rows.size());
  // Rows read from a row file carry no rails: a cell lower than its row sits
  // in it, on the row's line like any other.
  const bool lowerCellsFit = !rbp.getSclFileName().empty();

  for (unsigned i = T; i < n; ++i) {
    if (!rbp.isCoreCell(i) || rbp.isFixed(i) || hg.isNodeMacro(i)) continue;
    ++c.cells;
    const Point p = pl[i];
    const Point e = hg.getNodeExtent(i, pl.getOrient(i));
    const double w = e.x, h = e.y;
    const unsigned r = rbp.findCoreRowIdx(p);
    const double rowH = r == UINT_MAX ? 0.0 : rows[r].getHeight();
    // In a row of height 10, a cell of height 12 fails in either case, and one of height 8 passes
    // only when the rows came from a row file. A cell rejected here or below never enters perRow,
    // so it cannot add to overlaps.
    if (r == UINT_MAX || (std::fabs(rowH - h) > tol(h) && !(lowerCellsFit && h < rowH))) {
      ++c.outsideRows;
      continue;
    }
    // One sub-row must hold the whole cell; a cell reaching across the gap between two belongs to
    // neither.
    const RBPSubRow* in = nullptr;
    for (const RBPSubRow& sr : rows[r]._subRows)
      if (p.x >= sr._xStart - tol(sr._xStart) && p.x + w <= sr._xEnd + tol(sr._xEnd)) {
        in = &sr;
        break;
      }
    if (!in) {
      ++c.outsideRows;
      continue;
    }
    const double sp = rows[r].getSiteSpacing();
    if (sp > 0) {
      // Sites count from the sub-row's start. With a start of 100 and a spacing of 0.4, x = 101.3
      // gives k = 3.25, which is 0.1 away from a site. An off-site cell still goes on to the
      // overlap checks.
      const double k = (p.x - in->_xStart) / sp;
      if (std::fabs(k - std::round(k)) * sp > tol(p.x)) ++c.offSite;
    }
    perRow[r].push_back({p.x, w, i});
  }

  // Shared by the cell and obstacle passes, so a cell hit in both adds one overlap.
  std::vector<char> counted(n, 0);
  std::vector<double> maxW(rows.size(), 0.0);
  for (unsigned r = 0; r < rows.size(); ++r) {
    std::vector<RowCell>& cells = perRow[r];
    for (const RowCell& rc : cells) maxW[r] = std::max(maxW[r], rc.w);
    std::sort(cells.begin(), cells.end(),
              [](const RowCell& a, const RowCell& b) { return a.x < b.x; });
    // Keeps the furthest right edge so far, not just the previous cell's. With cells at 0 to 10, 2
    // to 4 and 6 to 8, the third is caught on the first although the second ends at 4. Of two
    // overlapping cells, the one later in the order is counted.
    double maxEnd = -1e300;
    for (const RowCell& rc : cells) {
      if (maxEnd > rc.x + tol(rc.x) && !counted[rc.node]) {
        counted[rc.node] = 1;
        ++c.overlaps;
      }
      maxEnd = std::max(maxEnd, rc.x + rc.w);
    }
  }

  // Fixed nodes and movable macros are obstacles to the cells.
  for (unsigned j = 0; j < n; ++j) {
    const bool obstacle = rbp.isFixed(j) || (j >= T && rbp.isCoreCell(j) && hg.isNodeMacro(j));
    if (!obstacle) continue;
    const Point e = hg.getNodeExtent(j, pl.getOrient(j));
    if (!(e.x > 0) || !(e.y > 0)) continue;
    const double x0 = pl[j].x, y0 = pl[j].y, x1 = x0 + e.x, y1 = y0 + e.y;
    for (unsigned r = 0; r < rows.size(); ++r) {
      const double ry = rows[r].getY();
      // A row that only touches the obstacle's top or bottom edge is not affected by it.
      if (!(ry < y1 - tol(y1) && ry + rows[r].getHeight() > y0 + tol(y0))) continue;
      const std::vector<RowCell>& cells = perRow[r];
      // Cells are sorted by x; the row's widest cell bounds how far left to look.
      auto it = std::lower_bound(cells.begin(), cells.end(), x1 - tol(x1),
                                 [](const RowCell& a, double v) { return a.x < v; });
      // A hit does not end the walk, since one obstacle can cover many cells. It ends where even
      // the row's widest cell could not reach the obstacle.
      while (it != cells.begin()) {
        --it;
        if (it->x + it->w > x0 + tol(x0)) {
          if (!counted[it->node]) {
            counted[it->node] = 1;
            ++c.overlaps;
          }
        } else if (it->x + maxW[r] <= x0) {
          break;
        }
      }
    }
  }
  countMacroOverlaps(rbp, c);
  countBlockageOverlaps(rbp, c);
  countOrientAndGrid(rbp, c);
  countOutsideDie(rbp, c);
  countOutsideCore(rbp, c);
  return c;
}

// The counts alone decide: a positive movableOverlap on a placement with no defects still gives an
// empty string.
std::string illegalResultLine(const RBPlacement& rbp, double movableOverlap) {
  const LegalityCounts c = checkLegality(rbp);
  if (c.legal()) return {};
  std::ostringstream os;
  os << "THE PLACEMENT IS NOT LEGAL:";
  const char* sep = " ";
  if (movableOverlap > 0) {
    os << sep << "movable objects overlap each other or fixed objects (area " << movableOverlap
       << ")";
    sep = ", ";
  }
  const std::pair<unsigned, const char*> counts[] = {
      {c.overlaps, " cell(s) overlap"},
      {c.offSite, " cell(s) off their sites"},
      {c.outsideRows, " cell(s) outside the rows"},
      {c.macrosOnFixed, " macro(s) on fixed objects"},
      {c.macrosOnMacros, " macro(s) on other macros"},
      {c.inBlockages, " movable object(s) in placement blockages"},
      {c.wrongOrient, " object(s) in an orientation their symmetry or row forbids"},
      {c.offGrid, " object(s) off the manufacturing grid"},
      {c.outsideDie, " movable object(s) outside the die"},
      {c.outsideCore, " movable macro(s) outside the core"}};
  // Zero counts are left out, so two overlapping cells and one off its site read as "2 cell(s)
  // overlap, 1 cell(s) off their sites" after the heading.
  for (const auto& [count, what] : counts) {
    if (count == 0) continue;
    os << sep << count << what;
    sep = ", ";
  }
  return os.str();
}
