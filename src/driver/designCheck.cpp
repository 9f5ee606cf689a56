#include "driver/designCheck.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

#include "DB/DB.h"
#include "HGraph/hgTextInput.h"
#include "HGraph/hgWDims.h"
#include "RBPlace/rbRows.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/zovassert.h"
#include "floorplanner/Net.h"
#include "floorplanner/Node.h"
#include "floorplanner/fpNum.h"
#include "geometry/outline.h"

namespace {

// An orientation's DEF name without the blanks of its fixed-width form.
std::string defOrientName(const Orient& o) {
  std::string s = defOrientText(o);
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

constexpr const char* kOneGrid = "the placer needs all rows of one site and one step";

// Ends the run when `what` takes more area than `where` holds, beyond
// rounding: no legal placement exists.
void refuseOverArea(const std::string& fileName, const char* what, double used,
                    const std::string& where, double free) {
  if (!(used > free * (1 + 1e-9))) return;
  std::ostringstream use;
  if (free > 0) use << std::fixed << std::setprecision(1) << used / free * 100 << " %";
  zovuserfatalNow("Cannot place " << fileName << ": its " << what << " take an area of " << used
                                  << " but " << where << " only " << free
                                  << (free > 0 ? " (utilisation " + use.str() + ")" : "")
                                  << "; no legal placement exists");
}

// The sites of a horizontal row, from its first site's left edge to its
// last site's right edge.
BBox rowBox(const dbRow& r) {
  const double x1 = r._x + double(std::max(r._numSites, 1) - 1) * r.step() + r._site->_width;
  return BBox(r._x, r._y, x1, r._y + r._site->_height);
}

// "(x0, y0) to (x1, y1)" of a box in database units, as the DEF writes
// its coordinates (database units per DEF unit: `scale`).
std::string corners(const BBox& b, double scale) {
  return fmtPoint(b.xMin / scale, b.yMin / scale) + " to " +
         fmtPoint(b.xMax / scale, b.yMax / scale);
}

// "the polygon (x0, y0) (x1, y1) ...", likewise.
std::string polygon(const std::vector<Point>& outline, double scale) {
  std::string s = "the polygon";
  for (const Point& p : outline) s += " " + fmtPoint(p.x / scale, p.y / scale);
  return s;
}

// What a box may pass an outline's edge by, as the box test of BBox allows.
double slack(const BBox& b) {
  const double far =
      std::max({std::fabs(b.xMin), std::fabs(b.yMin), std::fabs(b.xMax), std::fabs(b.yMax)});
  return 1e-6 * std::max(1.0, far);
}

double tol(double v) { return 1e-6 + 1e-9 * std::fabs(v); }

// " (in file, line n)", or " (in file)" when the line is not known.
HGTextInput::Where fileLine(const std::string& file, int line) { return {file, line}; }

// Whether a pin that lies `beyond` its node along an axis stays within the
// layout's `extent` along it wherever the node sits.
bool withinReach(double beyond, double extent) { return !(beyond > extent + tol(extent)); }

// Ends the run for a pin that does not; `pin` names it and its offset
// ("node a1 at offset (0.5, 9e+18)"), `axis` is 0 for x and 1 for y.
void refuseFarPin(const std::string& pin, const char* kind, double beyond, int axis, double extent,
                  HGTextInput::Where at) {
  const char* const axes[2] = {"x", "y"};
  const char* const sides[2] = {"width", "height"};
  zovuserfatalNow("Error in .nets: the pin of "
                  << pin << " from its centre lies " << exactNum(beyond) << " beyond the " << kind
                  << " along " << axes[axis] << ", more than the layout's " << sides[axis] << " "
                  << exactNum(extent) << "; no placement can hold it" << at);
}

// The placer compares positions to a millionth of their size: on a row
// whose edges lie farther from 0, in x or in y, than a million times the
// smaller of its site spacing and height it cannot tell neighbouring sites
// apart, nor macros and fixed objects that stand off the row lines.
constexpr double kReach = 1e6;

// The finest step of a row.
double finestStep(double spacing, double height) {
  return std::min(std::fabs(spacing), std::fabs(height));
}

// Whether the row box (x0, y0) to (x1, y1) lies beyond the reach of its
// site spacing and height.
bool beyondReach(double x0, double y0, double x1, double y1, double spacing, double height) {
  const double reach = kReach * finestStep(spacing, height);
  return !(std::max(std::fabs(x0), std::fabs(x1)) <= reach &&
           std::max(std::fabs(y0), std::fabs(y1)) <= reach);
}

}  // namespace

void refuseUnusableRows(const DB& db) {
  const std::string lef = db.lefPath();
  const BBox& die = db.context.getBBox();
  const std::vector<Point>& outline = db.context._dieOutline;
  const double scale = db.context.defScale();
  const dbRow* outside = nullptr;
  BBox outsideBox;
  unsigned numOutside = 0;
  // The manufacturing grid in database units; 0 when the LEF gives none.
  const double grid = db.context._manufacturingGrid * db.context._unitsPerMicron;
  auto onGrid = [grid](double v) {
    const double k = std::round(v / grid);
    return std::fabs(v - k * grid) <= 1e-9 * std::max(1.0, std::fabs(v));
  };
  const dbRow* offGrid = nullptr;
  unsigned numOffGrid = 0;
  const dbRow* far = nullptr;
  unsigned numFar = 0;
  const dbRow* turned = nullptr;
  unsigned numTurned = 0;
  for (const dbRow* r : db.context._rows) {
    const dbSite& s = *r->_site;
    if (s._class == dbSite::PAD) continue;
    zovuserfatal(s._width > 0 && s._height > 0,
                 "Cannot place " << db.defPath() << ": row " << r->_name << " is on SITE "
                                 << s._name << (lef.empty() ? "" : " of LEF file " + lef)
                                 << ", of size " << s._width << " by " << s._height
                                 << "; a site needs a positive width and height");
    // A row of one site counts as horizontal.
    zovuserfatal(r->_direction == 0, "Cannot place " << db.defPath() << ": row " << r->_name
                                                     << " is vertical (DO 1 BY " << r->_numSites
                                                     << " STEP 0 " << r->_spacing
                                                     << "); the placer needs horizontal rows");
    // The placer's cells stand in N, FS and their mirrors: a row turned a
    // quarter would hold them turned.
    if (r->_orientation.isRotated90() && numTurned++ == 0) turned = r;
    // Sites wider than the step overlap: cells on neighbouring sites would.
    zovuserfatal(r->_numSites <= 1 || !(s._width > r->_spacing * (1 + 1e-9)),
                 "Cannot place " << db.defPath() << ": row " << r->_name << " steps "
                                 << exactNum(r->_spacing) << " between sites of SITE " << s._name
                                 << (lef.empty() ? "" : " of LEF file " + lef) << ", which are "
                                 << exactNum(s._width)
                                 << " wide; the sites of a row may abut but must not overlap");
    // Every site of the row must be on the grid, or no cell placed on it is.
    if (grid > 0 && !(onGrid(r->_x) && onGrid(r->_y) && (r->_numSites <= 1 || onGrid(r->step())))) {
      if (numOffGrid++ == 0) offGrid = r;
    }
    const BBox box = rowBox(*r);
    if (beyondReach(box.xMin, box.yMin, box.xMax, box.yMax, r->step(), s._height) && numFar++ == 0)
      far = r;
    // A DEF without DIEAREA sets no bound.
    if (die.isEmpty()) continue;
    if (die.contains(box) && (outline.empty() || outlineHoldsBox(outline, box, slack(box))))
      continue;
    if (numOutside++ == 0) {
      outside = r;
      outsideBox = box;
    }
  }
  if (turned) {
    const std::string line =
        turned->_defLine ? " (line " + std::to_string(turned->_defLine) + ")" : "";
    zovuserfatalNow("Cannot place " << db.defPath() << ": row " << turned->_name << line
                                    << " is in orientation " << defOrientName(turned->_orientation)
                                    << ", turned a quarter; the placer needs rows in N, FS or "
                                    << "their mirrors FN and S (" << numTurned << " such row(s))");
  }
  if (far) {
    zovuserfatalNow("Cannot place "
                    << db.defPath() << ": row " << far->_name << " spans "
                    << corners(rowBox(*far), scale) << ", farther from 0 than a million times "
                    << coordNum(finestStep(far->step(), far->_site->_height) / scale)
                    << ", the smaller of its step " << coordNum(far->step() / scale)
                    << " and height " << coordNum(far->_site->_height / scale)
                    << "; the placer tells positions apart only to a millionth of "
                       "their size ("
                    << numFar << " such row(s))");
  }
  if (offGrid)
    zovuserfatalNow("Cannot place " << db.defPath() << ": row " << offGrid->_name << " starts at ("
                                    << coordNum(offGrid->_x / scale) << ", "
                                    << coordNum(offGrid->_y / scale) << ") with step "
                                    << coordNum(offGrid->step() / scale)
                                    << ", off the manufacturing grid of " << coordNum(grid / scale)
                                    << (lef.empty() ? "" : " that LEF file " + lef + " gives")
                                    << "; cells on its sites would be off the grid (" << numOffGrid
                                    << " such row(s))");
  if (!outside) return;
  zovuserfatalNow(
      "Cannot place " << db.defPath() << ": row " << outside->_name << " spans "
                      << corners(outsideBox, scale) << " but the DIEAREA is "
                      << (outline.empty() ? corners(die, scale) : polygon(outline, scale))
                      << "; the placer needs rows inside the die (" << numOutside
                      << " such row(s))");
}

void refuseMixedRows(const DB& db) {
  const dbRow* first = nullptr;
  // The placer gives all sites at one y one orientation.
  std::map<double, const dbRow*> atY;
  for (const dbRow* r : db.context._rows) {
    if (r->_site->_class == dbSite::PAD) continue;
    const dbRow* same = atY.emplace(r->_y, r).first->second;
    zovuserfatal(same->_orientation == r->_orientation,
                 "Cannot place " << db.defPath() << ": row " << r->_name << " is in orientation "
                                 << defOrientName(r->_orientation) << " but row " << same->_name
                                 << " at the same y " << coordNum(r->_y / db.context.defScale())
                                 << " in " << defOrientName(same->_orientation)
                                 << "; the placer needs all rows at one y in one orientation");
    if (!first) {
      first = r;
      continue;
    }
    const dbSite &s = *r->_site, &f = *first->_site;
    zovuserfatal(s._width == f._width && s._height == f._height,
                 "Cannot place " << db.defPath() << ": row " << r->_name << " is on site "
                                 << s._name << " (" << s._width << " by " << s._height
                                 << ") but row " << first->_name << " on " << f._name << " ("
                                 << f._width << " by " << f._height << "); " << kOneGrid);
    zovuserfatal(r->step() == first->step(), "Cannot place " << db.defPath() << ": row " << r->_name
                                                             << " has step " << r->step()
                                                             << " but row " << first->_name << " "
                                                             << first->step() << "; " << kOneGrid);
  }
}

void refuseOverlappingRows(const DB& db) {
  std::vector<const dbRow*> rows;
  std::vector<BBox> boxes;
  for (const dbRow* r : db.context._rows) {
    const dbSite& s = *r->_site;
    if (s._class == dbSite::PAD) continue;
    const BBox b = rowBox(*r);
    // Shrunk by what rounding may add; sites that touch share no area.
    const double dx = 0.5e-6 * s._width, dy = 0.5e-6 * s._height;
    rows.push_back(r);
    boxes.emplace_back(b.xMin + dx, b.yMin + dy, b.xMax - dx, b.yMax - dy);
  }
  const auto pair = findOverlappingBoxes(boxes);
  if (!pair) return;
  const dbRow &a = *rows[pair->first], &b = *rows[pair->second];
  // The later statement is named first.
  const bool aFirst = a._defLine <= b._defLine;
  const dbRow &early = aFirst ? a : b, &late = aFirst ? b : a;
  const double scale = db.context.defScale();
  auto describe = [scale](const dbRow& r) {
    std::ostringstream os;
    os << "row " << r._name;
    if (r._defLine != 0) os << " (line " << r._defLine << ")";
    os << " spanning " << corners(rowBox(r), scale);
    return os.str();
  };
  zovuserfatalNow("Cannot place " << db.defPath() << ": " << describe(late) << " overlaps "
                                  << describe(early)
                                  << "; rows may abut but must not share site area");
}

void refuseCoreCellsOfOtherHeight(const DB& db) {
  double rowHeight = 0.0;
  for (const dbRow* r : db.context._rows)
    if (r->_site->_class != dbSite::PAD) rowHeight = std::max(rowHeight, r->_site->_height);
  if (rowHeight <= 0) return;
  // Fixed cells do not move: any height is fine for them.
  std::vector<bool> fixed(db.design.getNumCells(), false);
  if (db.spatial.constraints.size() != 0) db.spatial.constraints.getFGCbitVec(fixed);
  fixed.resize(db.design.getNumCells(), false);
  const dbCell* first = nullptr;
  unsigned count = 0;
  for (const dbCell* c : db.design._cells) {
    if (!c->_type.isCore() || isPlacementBlockage(*c) || fixed[c->_index]) continue;
    if (std::fabs(c->_master->_height - rowHeight) <= 1e-6 + 1e-9 * rowHeight) continue;
    if (!first) first = c;
    ++count;
  }
  if (!first) return;
  const dbMasterCell& m = *first->_master;
  zovuserfatalNow("Cannot place " << db.defPath() << ": cell " << first->_name << " (macro "
                                  << m._name << ") is a CORE cell " << m._height
                                  << " tall but the rows are " << rowHeight
                                  << "; the placer places core cells of one row height only ("
                                  << count << " such cell(s))");
}

void refuseMixedRows(const RBPlacement& placement) {
  const std::vector<RBPCoreRow>& rows = placement.coreRows();
  if (rows.empty()) return;
  const RBPCoreRow& f = rows.front();
  const struct {
    const char* name;
    double RBPCoreRow::*field;
  } fields[] = {{"height", &RBPCoreRow::_height},
                {"site width", &RBPCoreRow::_siteWidth},
                {"site spacing", &RBPCoreRow::_siteSpacing}};
  for (const RBPCoreRow& r : rows)
    for (const auto& [name, field] : fields)
      zovuserfatal(r.*field == f.*field, "Cannot place the rows of "
                                             << placement.getSclFileName() << ": the row at y "
                                             << coordNum(r._y) << " has " << name << " " << r.*field
                                             << " but the row at y " << coordNum(f._y) << " "
                                             << f.*field << "; " << kOneGrid);
  // Sites wider than their spacing overlap: cells on neighbouring sites would.
  zovuserfatal(!(f._siteWidth > f._siteSpacing * (1 + 1e-9)),
               "Cannot place the rows of " << placement.getSclFileName() << ": the row at y "
                                           << coordNum(f._y) << " has site spacing "
                                           << exactNum(f._siteSpacing) << " between sites of width "
                                           << exactNum(f._siteWidth)
                                           << "; the sites of a row may abut but must not overlap");
}

void refuseOverfullRows(const RBPlacement& placement, const std::string& fileName) {
  // Cells lie side by side within the sub-rows, so their area cannot exceed
  // that of the sub-rows' extents. Macros need not lie over rows: they are
  // left out, so that no placeable design is refused, unless fixed objects
  // leave no free site at all.
  const HGraphWDimensions& hg = placement.getHGraph();
  double cells = 0.0, macros = 0.0;
  for (unsigned i = 0; i < placement.getNumNodes(); ++i)
    if (placement.isCoreCell(i) && !placement.isFixed(i))
      (hg.isNodeMacro(i) ? macros : cells) += hg.getNodeWidth(i) * hg.getNodeHeight(i);
  double rows = 0.0;
  for (const RBPCoreRow& r : placement.coreRows())
    for (const RBPSubRow& sr : r._subRows) rows += sr.getLength() * r._height;
  refuseOverArea(fileName, "movable cells", cells, "the free sites of its rows", rows);
  if (rows == 0.0)
    refuseOverArea(fileName, "movable macros", macros, "the free sites of its rows", rows);
}

void warnOfNoNets(const RBPlacement& placement, const std::string& fileName, const char* hint) {
  const HGraphWDimensions& hg = placement.getHGraph();
  // Nets that the threshold left out are warned of with the runs.
  if (hg.getNumEdges() > 0 || hg.getNumLeftOutNets() > 0) return;
  unsigned movable = 0;
  for (unsigned i = 0; i < placement.getNumNodes(); ++i)
    if (!hg.isTerminal(i) && !placement.isFixed(i)) ++movable;
  if (movable == 0) return;
  std::cout << std::flush;
  zov_report::Echo() << fileName << ": warning: no net of the design joins two of its cells or "
                     << "pins, so its " << movable
                     << " movable cell(s) are only spread over the rows, without regard to "
                        "wiring; "
                     << hint << std::endl;
}

void refuseImpossibleGeometry(const RBPlacement& placement) {
  const HGraphWDimensions& hg = placement.getHGraph();
  const std::vector<RBPCoreRow>& rows = placement.coreRows();
  const BBox core = placement.getBBox(false), layout = placement.getBBox(true);
  const std::string& nodes = hg._nodesFileName;
  // Per row height, tallest first, the longest free stretch of the rows at
  // least that tall.
  std::vector<std::pair<double, double>> stretches;
  stretches.reserve(rows.size());
  for (const RBPCoreRow& r : rows) {
    double longest = 0.0;
    for (const RBPSubRow& sr : r._subRows) longest = std::max(longest, sr.getLength());
    stretches.emplace_back(r._height, longest);
  }
  std::sort(stretches.begin(), stretches.end(), std::greater<>());
  for (std::size_t k = 1; k < stretches.size(); ++k)
    stretches[k].second = std::max(stretches[k].second, stretches[k - 1].second);
  const double maxRowHeight = stretches.empty() ? 0.0 : std::max(0.0, stretches.front().first);
  // The longest free stretch of the rows at least h tall.
  auto longestFor = [&stretches](double h) {
    const auto end = std::partition_point(stretches.begin(), stretches.end(),
                                          [h](const auto& e) { return e.first >= h - tol(h); });
    return end == stretches.begin() ? 0.0 : std::prev(end)->second;
  };
  // Row arithmetic takes a billionth of a site step for rounding: a
  // narrower cell would take no site and lie on a neighbour's. (Rows of
  // other steps are refused after.)
  double step = rows.empty() ? 0.0 : rows.front()._siteSpacing;
  for (const RBPCoreRow& r : rows) step = std::min(step, r._siteSpacing);
  const double minWidth = 1e-9 * step;
  const double coreW = core.isEmpty() ? 0.0 : core.xMax - core.xMin;
  const double coreH = core.isEmpty() ? 0.0 : core.yMax - core.yMin;
  for (unsigned i = 0; i < placement.getNumNodes(); ++i) {
    if (!placement.isCoreCell(i) || placement.isFixed(i)) continue;
    const double w = hg.getNodeWidth(i), h = hg.getNodeHeight(i);
    zovuserfatal(w > 0 && h > 0, "Error in .nodes: movable node "
                                     << hg.getNodeByIdx(i).getName() << " is " << exactNum(w)
                                     << " by " << exactNum(h)
                                     << "; a movable cell needs a positive width and height"
                                     << fileLine(nodes, hg.nodesFileLine(i)));
    zovuserfatal(w > minWidth, "Error in .nodes: movable node "
                                   << hg.getNodeByIdx(i).getName() << " is " << exactNum(w)
                                   << " wide, not more than a billionth of the site spacing "
                                   << exactNum(step) << " of the rows of "
                                   << placement.getSclFileName()
                                   << "; the sites cannot tell so narrow a cell from none"
                                   << fileLine(nodes, hg.nodesFileLine(i)));
    if (rows.empty()) continue;
    if (h <= maxRowHeight) {
      // A cell no taller than a row lies in one free stretch of a row.
      const double longest = longestFor(h);
      zovuserfatal(w <= longest + tol(longest),
                   "Error in .nodes: movable node "
                       << hg.getNodeByIdx(i).getName() << " is " << exactNum(w)
                       << " wide but the longest free stretch of the rows of "
                       << placement.getSclFileName() << " that are " << exactNum(h)
                       << " or more tall is " << exactNum(longest) << "; no row can hold it"
                       << fileLine(nodes, hg.nodesFileLine(i)));
    } else {
      const bool upright = w <= coreW + tol(coreW) && h <= coreH + tol(coreH);
      const bool turned = h <= coreW + tol(coreW) && w <= coreH + tol(coreH);
      zovuserfatal(upright || turned, "Error in .nodes: movable node "
                                          << hg.getNodeByIdx(i).getName() << " is " << exactNum(w)
                                          << " by " << exactNum(h) << " but the rows of "
                                          << placement.getSclFileName() << " span "
                                          << exactNum(coreW) << " by " << exactNum(coreH)
                                          << "; it fits the core in no orientation"
                                          << fileLine(nodes, hg.nodesFileLine(i)));
    }
  }

  // A pin farther beyond its node than the layout reaches lies outside the
  // layout wherever its node sits in it.
  if (layout.isEmpty()) return;
  const double extent[2] = {layout.xMax - layout.xMin, layout.yMax - layout.yMin};
  for (int a = 0; a < 2; ++a) {
    const HGraphWDimensions::FarPin& f = hg._farthestPin[a];
    if (withinReach(f.outside, extent[a])) continue;
    std::ostringstream pin;
    pin << "node " << hg.getNodeByIdx(f.node).getName() << " at offset (" << exactNum(f.dx) << ", "
        << exactNum(f.dy) << ")";
    refuseFarPin(pin.str(), "node", f.outside, a, extent[a], fileLine(hg._netsFileName, f.line));
  }
}

void refuseOverfullOutline(const dovrelfp::Nodes& blocks, float AR, float maxWS,
                           const std::string& instance) {
  const dovrelfp::BrovaRowSet rows = blocks.brovaRowSet(AR, maxWS);
  const double W = rows.length(rows.numSites);
  const double H = rows.length(rows.numRows);
  std::ostringstream outline;
  outline << "the rows of its outline (" << W << " by " << H << " for aspect ratio "
          << (AR == -9999.f ? 1.f : AR) << " and whitespace " << maxWS << " %)";
  double area = 0.0;
  for (const dovrelfp::Node& b : blocks._nodes) {
    const double w = b._width, h = b._height;
    area += w * h;
    zovuserfatal((w <= W && h <= H) || (h <= W && w <= H),
                 "Cannot place " << instance << ": its block " << b._name << " (" << w << " by "
                                 << h << ") fits " << outline.str() << " in no orientation");
  }
  refuseOverArea(instance, "blocks", area, outline.str(), W * H);
}

void refuseFarInstancePins(const dovrelfp::Nodes& blocks, const dovrelfp::Nets& nets, float AR,
                           float maxWS) {
  const dovrelfp::BrovaRowSet rows = blocks.brovaRowSet(AR, maxWS);
  // The layout of the converted design: the outline's rows and the pads.
  BBox layout(0, 0, rows.length(rows.numSites), rows.length(rows.numRows));
  for (const dovrelfp::Node& t : blocks._terminals) layout.add(t._placement.x, t._placement.y);
  const double extent[2] = {layout.xMax - layout.xMin, layout.yMax - layout.yMin};
  const bool haveLines = nets._srcLines.size() == static_cast<std::size_t>(nets.getNumPins());
  std::size_t k = 0;
  for (const dovrelfp::Net& net : nets._nets)
    for (const dovrelfp::pin& p : net._pins) {
      const std::size_t at = k++;
      if (p._isTerminal || p._nodeIndex < 0 ||
          static_cast<std::size_t>(p._nodeIndex) >= blocks._nodes.size())
        continue;
      const dovrelfp::Node& b = blocks._nodes[static_cast<std::size_t>(p._nodeIndex)];
      const double size[2] = {b._width, b._height};
      const double frac[2] = {p._origOffsetX, p._origOffsetY};
      for (int a = 0; a < 2; ++a) {
        // An offset is a fraction of the block's side from its centre.
        const double beyond = std::fabs(frac[a] * size[a]) - 0.5 * size[a];
        if (withinReach(beyond, extent[a])) continue;
        std::ostringstream pin;
        pin << "block " << b._name << " at offset (" << dovrelfp::fnum(100.f * p._origOffsetX)
            << " %, " << dovrelfp::fnum(100.f * p._origOffsetY) << " %) of its size";
        refuseFarPin(pin.str(), "block", beyond, a, extent[a],
                     fileLine(nets._srcFile, haveLines ? nets._srcLines[at] : 0));
      }
    }
}

void refuseRowsBeyondReach(const RBPlacement& placement) {
  const RBPCoreRow* far = nullptr;
  double farX0 = 0, farX1 = 0;
  unsigned count = 0;
  for (const RBPCoreRow& r : placement.coreRows()) {
    if (r._subRows.empty()) continue;
    double x0 = r._subRows.front().getXStart(), x1 = r._subRows.front().getXEnd();
    for (const RBPSubRow& sr : r._subRows) {
      x0 = std::min(x0, sr.getXStart());
      x1 = std::max(x1, sr.getXEnd());
    }
    if (!beyondReach(x0, r._y, x1, r._y + r._height, r._siteSpacing, r._height) || count++ > 0)
      continue;
    far = &r;
    farX0 = x0;
    farX1 = x1;
  }
  if (!far) return;
  zovuserfatalNow("Cannot place " << placement.getSclFileName() << ": the row at y "
                                  << coordNum(far->_y) << " spans x " << coordNum(farX0) << " to "
                                  << coordNum(farX1) << ", farther from 0 than a million times "
                                  << exactNum(finestStep(far->_siteSpacing, far->_height))
                                  << ", the smaller of its site spacing "
                                  << exactNum(far->_siteSpacing) << " and height "
                                  << exactNum(far->_height)
                                  << "; the placer tells positions apart only to a millionth of "
                                     "their size ("
                                  << count << " such row(s))");
}
