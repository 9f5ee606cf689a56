#include "driver/designCheck.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

#include "DB/DB.h"
#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/zovassert.h"
#include "floorplanner/Node.h"

namespace {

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

// A one-site row has no step: the placer takes its site width for one.
double stepOf(const dbRow& r) { return r._spacing > 0 ? r._spacing : r._site->_width; }

// "(x0, y0) to (x1, y1)", every number as it reads back.
std::string corners(const BBox& b) {
  std::ostringstream os;
  os << "(" << exactNum(b.xMin) << ", " << exactNum(b.yMin) << ") to (" << exactNum(b.xMax) << ", "
     << exactNum(b.yMax) << ")";
  return os.str();
}

}  // namespace

void refuseUnusableRows(const DB& db) {
  const std::string lef = db.lefPath();
  const BBox& die = db.context.getBBox();
  const dbRow* outside = nullptr;
  BBox outsideBox;
  unsigned numOutside = 0;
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
    // A DEF without DIEAREA sets no bound.
    if (die.isEmpty()) continue;
    const double x1 = r->_x + double(std::max(r->_numSites, 1) - 1) * stepOf(*r) + s._width;
    const BBox box(r->_x, r->_y, x1, r->_y + s._height);
    if (die.contains(box)) continue;
    if (numOutside++ == 0) {
      outside = r;
      outsideBox = box;
    }
  }
  if (!outside) return;
  zovuserfatalNow("Cannot place " << db.defPath() << ": row " << outside->_name << " spans "
                                  << corners(outsideBox) << " but the DIEAREA is " << corners(die)
                                  << "; the placer needs rows inside the die (" << numOutside
                                  << " such row(s))");
}

void refuseMixedRows(const DB& db) {
  const dbRow* first = nullptr;
  for (const dbRow* r : db.context._rows) {
    if (r->_site->_class == dbSite::PAD) continue;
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
    zovuserfatal(stepOf(*r) == stepOf(*first),
                 "Cannot place " << db.defPath() << ": row " << r->_name << " has step "
                                 << stepOf(*r) << " but row " << first->_name << " "
                                 << stepOf(*first) << "; " << kOneGrid);
  }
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
                                             << r._y << " has " << name << " " << r.*field
                                             << " but the row at y " << f._y << " " << f.*field
                                             << "; " << kOneGrid);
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
