/*
 * Turns a loaded database into a row-based placement. The constructor builds core rows from the
 * DEF rows, sorts the cells into fixed and movable ones, cuts the rows where special wiring or
 * fixed cells block them, and only then puts the cells into the rows. These steps pass their
 * results on through the shared rows and the per-cell flags, so their order cannot be changed
 * freely. The database pointers are valid only while the constructor runs.
 */
#include "DB/RBPlaceFromDB.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <string_view>

#include "DB/DB.h"
#include "DB/hgWDimsFromDB.h"
#include "HGraph/hgWDims.h"
#include "ZovCommon/zovassert.h"

bool RBPlaceFromDB::dbRowXlt::operator()(const dbRow* a, const dbRow* b) const {
  return a->_x < b->_x;
}

bool RBPlaceFromDB::dbRowYlt::operator()(const dbRow* a, const dbRow* b) const {
  return a->_y < b->_y;
}

RBPlaceFromDB::RBPlaceFromDB(const DB& db, RBPlacement::Parameters params)
    : RBPlacement(db.design.getNumCells(), db.spatial.locations, db.spatial.orientations, params),
      _db(&db),
      _netlist(&db.design) {
  _hgWDims = new HGraphWDimensionsFromDB(db);
  setSymmetriesStated(true);
  // A grid of whole database units, as LEF grids are, loses the micron
  // number's binary error.
  const double grid = db.context._manufacturingGrid * db.context._unitsPerMicron;
  // A grid of 0.005 micron at 2000 units per micron should be 10 but may miss it by a rounding
  // error, and is then set to exactly 10. A true fraction such as 2.5 is kept, and so is a zero
  // grid, because the strict comparison fails for it.
  setManufacturingGrid(std::fabs(grid - std::round(grid)) < 1e-9 * grid ? std::round(grid) : grid);
  setDieArea(db.context._bbox);
  setDieOutline(db.context._dieOutline);
  // constructCellStats takes the row height from these rows and fills _isFixed, which
  // splitRowsOnFixedCells reads. All cutting has to be finished before setCellsInRows.
  constructRows();
  constructCellStats();
  markMacros();
  splitRowsOnNets();
  splitRowsOnFixedCells();
  backUpCoreRows();
  setCellsInRows();
  populateCC();
  std::cout << params << std::endl;
  std::cout << _params << std::endl;
  // Runs after setCellsInRows because it measures the gaps between neighbouring cells in each
  // sub-row.
  if (_params.remCongestion) RBPlBudget();
  // The copy refers to this placement, not to the database's locations.
  _constraints.~Constraints();
  new (&_constraints) Constraints(db.spatial.constraints, _placement, Constraints::NoFilter);
  initBBox();
  initGroupRegionConstr();
  initRegionUtilization();
  // From here on the steps that read _db or _netlist, such as constructRows and RBPlBudget, can no
  // longer be called.
  _db = nullptr;
  _netlist = nullptr;
}

void RBPlaceFromDB::constructRows() {
  zovfatal(_coreRows.empty(), "can't populate rows more than once");
  std::vector<const dbRow*> rows;
  for (const dbRow* r : _db->context._rows)
    if (r->_site->_class != dbSite::PAD) rows.push_back(r);
  // Sorting by x and then by y leaves the rows in ascending y, with those of equal y in ascending
  // x. The second sort has to be stable or the x order would be lost, and both the joining of runs
  // below and cutRows rely on this order.
  std::stable_sort(rows.begin(), rows.end(), dbRowXlt());
  std::stable_sort(rows.begin(), rows.end(), dbRowYlt());

  // Each pass consumes all rows of one y, and the inner loop advances i. Site size, orientation
  // and spacing of the core row come from its leftmost DEF row; the others only add sub-rows.
  for (std::size_t i = 0; i < rows.size();) {
    const dbRow& first = *rows[i];
    const dbSite& site = *first._site;
    const double spacing = first.step();
    _coreRows.emplace_back(first._orientation, site._height, site._width, site._symmetry, spacing,
                           first._y, &_placement);
    RBPCoreRow& row = _coreRows.back();
    // Rows that continue the previous one's site grid (the same site,
    // orientation and step, starting one step after its last site) make one
    // sub-row with it: there is no gap between them to keep cells out of.
    const dbRow* last = nullptr;
    // The run being collected starts at runX and holds runSites sites. With step and width 10, a
    // run of 50 sites from 0 is continued by a row at 500; if that has 30 sites, the sub-row
    // closes at 0 + 79 * 10 + 10 = 800. A row at 520 would start a new run instead.
    double runX = 0.0;
    double runSites = 0.0;
    auto closeRun = [&] {
      // The last site adds its width, not a step, because the step may be larger: 3 sites of width
      // 10 at step 12 from 0 end at 34.
      if (last) row.appendNewSubRow(runX, runX + (runSites - 1) * spacing + site._width);
    };
    for (; i < rows.size() && rows[i]->_y == first._y; ++i) {
      const dbRow& r = *rows[i];
      const double step = r.step();
      if (last && runSites > 0 && r._numSites > 0 && r._site == last->_site &&
          r._orientation == last->_orientation && step == last->step() &&
          std::fabs(r._x - (runX + runSites * step)) <= 1e-6 * step) {
        runSites += r._numSites;
        last = &r;
        continue;
      }
      closeRun();
      last = &r;
      runX = r._x;
      runSites = r._numSites;
    }
    closeRun();
  }
  zovuserfatal(!_coreRows.empty(), "The design has no rows to place cells in: its DEF has no ROW "
                                       << "of a core site");
  zovuserfatal(_params.numRowsToRemove < _coreRows.size(),
               "-numRowsToRemove " << _params.numRowsToRemove << " would remove every row: the "
                                   << "design has " << _coreRows.size() << " rows");
  const std::size_t remove = _params.numRowsToRemove;
  // Rows are in ascending y, so this takes away the topmost ones. The check above makes sure that
  // at least one remains.
  for (std::size_t k = 0; k < remove; ++k) _coreRows.pop_back();
  // The parent pointers are set only now that no more rows are added, since a growing container
  // may move its rows and leave earlier pointers behind.
  for (RBPCoreRow& row : _coreRows)
    for (RBPSubRow& sr : row._subRows) sr._coreRow = &row;
  invalidateSiteIndex();
}

namespace {

// The placer needs every IO pin and pad where the design puts it: an
// unplaced one ends the run with a report naming it and where it is written.
[[noreturn]] void reportUnplacedIO(const dbCell& c, const std::string& defFile) {
  const std::string_view pin = ioPinNameOf(c);
  std::ostringstream where;
  if (!defFile.empty() || c._defLine != 0) {
    where << " (";
    if (!defFile.empty()) where << "DEF file " << defFile;
    if (!defFile.empty() && c._defLine != 0) where << ", ";
    if (c._defLine != 0) where << "line " << c._defLine;
    where << ")";
  }
  std::cout << std::flush;
  if (!pin.empty())
    zov_report::Echo() << "ERROR: IO pin " << pin
                       << " has no placement: give it + PLACED or + FIXED in the DEF PINS section"
                       << where.str() << std::endl;
  else if (const std::string& cls = c._master->_lefClass; !cls.empty() && cls.rfind("PAD", 0) != 0)
    // A class stored as a pad (ENDCAP).
    zov_report::Echo() << "ERROR: component " << c._name << " (macro " << c._master->_name
                       << ", CLASS " << cls << ") has no placement: the placer does not place "
                       << "cells of this class; give it + PLACED or + FIXED in the DEF COMPONENTS "
                       << "section" << where.str() << std::endl;
  else
    zov_report::Echo() << "ERROR: pad " << c._name
                       << " has no placement: give it + PLACED or + FIXED in the DEF COMPONENTS "
                       << "section" << where.str() << std::endl;
  std::exit(1);
}

}  // namespace

void RBPlaceFromDB::constructCellStats() {
  zovfatal(!_coreRows.empty(), "must call constructRows before constructCellStats()");
  const double rowHeight = _coreRows.front()._height;
  const bool listing = _params.verb.forMajStats > 4;
  const dbSpatial& sp = _db->spatial;
  sp.constraints.getFGCbitVec(_isFixed);
  // Brings the flags to one per node, with cells that the constraints do not mention counted as
  // movable.
  _isFixed.resize(getNumNodes(), false);

  for (const dbCell* c : _netlist->_cells) {
    const unsigned i = c->_index;
    // A cell beyond the end of locationValid counts as unplaced.
    const bool placed = i < sp.locationValid.size() && sp.locationValid[i];
    switch (c->_type.getClass()) {
      // An IO cell that gets past this case is placed and fixed, whether or not a constraint had
      // fixed it.
      case dbCellType::IO:
        if (!placed) reportUnplacedIO(*c, _db->defPath());
        if (_isFixed[i]) break;
        zovwarn(false, "Unfixed pad....RBPL is fixing it");
        _isFixed[i] = true;
        break;
      case dbCellType::CORE:
        _isCoreCell[i] = true;
        if (isPlacementBlockage(*c)) markPlacementBlockageNode(i);
        zovwarn(c->_master->_height <= rowHeight || isPlacementBlockage(*c),
                "Overtall core cell " << c->_name << " (master " << c->_master->_name << ")");
        // A core cell may be unplaced as long as it is movable; a fixed one needs a location
        // because the rows are cut at it.
        if (_isFixed[i]) {
          if (listing) std::cout << "Fixed core cell " << i << "\n";
          zovfatal(placed, "unplaced fixed cell");
        }
        break;
      case dbCellType::BLOCK:
      case dbCellType::OTHER:
        // With movableBlocks, a block that no constraint fixes is handled like a core cell and
        // needs no location yet. Any other block must already be placed.
        if (_db->params.movableBlocks && !_isFixed[i]) {
          _isCoreCell[i] = true;
          if (listing) std::cout << "Movable noncore cell " << i << "\n";
          break;
        }
        if (!placed) {
          std::cout << "Block: " << c->_name << " is unplaced " << std::endl;
          zovfatalNow("unplaced block");
        }
        if (listing)
          std::cout << "Fixed Block: " << i << " at " << sp.locations[i] << "\n" << *c << "\n";
        break;
      default:
        std::cout << "Cell with type neither io, block, other, or core."
                  << "\n"
                  << *c << std::endl;
        zovfatalNow("cell of type not yet handled");
    }
  }
  zovfatal(_storElt.size() == _isFixed.size(),
           "RBPlaceFromDB: _storElt.size() != _isFixed.size()\n ");
  unsigned count = 0;
  // Relies on entry i of _cells being the cell of node i.
  for (unsigned i = 0; i < _storElt.size(); ++i) {
    const dbCell& c = *_netlist->_cells[i];
    if (c._master->_type.isCore() && c._type.getSubClass() == dbCellType::SC) {
      _storElt[i] = true;
      ++count;
    }
  }
  std::cout << " Found " << count << " store elements " << std::endl;
}

// Cuts the box out of the rows it reaches. With rows of height 10 at 0, 10 and 20 and a box from y
// 5 to 20, AnyPart cuts the rows at 0 and 10, while WholeHeight cuts only the row at 10, which
// lies wholly inside. Under AnyPart, merely touching an edge does not count.
void RBPlaceFromDB::cutRows(const BBox& box, RowReach reach) {
  if (reach == RowReach::AnyPart) {
    // Rows are in ascending y: a row starting a row height or more below the
    // box cannot reach into it.
    const double maxH = _coreRows.empty() ? 0.0 : getMaxHeightCoreRow();
    // The search uses the tallest row's height so that no row is missed when heights differ; the
    // test inside the loop then drops shorter rows that end below the box.
    auto it = std::partition_point(_coreRows.begin(), _coreRows.end(),
                                   [&](const RBPCoreRow& r) { return r._y <= box.yMin - maxH; });
    for (; it != _coreRows.end() && it->_y < box.yMax; ++it)
      if (box.yMin < it->_y + it->_height) splitRowByObstacle(*it, box);
    return;
  }
  // Rows are in ascending y: the first row a box can cut is the first at or
  // above its bottom.
  auto it = std::partition_point(_coreRows.begin(), _coreRows.end(),
                                 [&](const RBPCoreRow& r) { return r._y < box.yMin; });
  for (; it != _coreRows.end() && it->_y <= box.yMax; ++it)
    if (it->_y + it->_height <= box.yMax) splitRowByObstacle(*it, box);
}

// A special wire blocks a row only on a layer that the pins or obstacles of core masters use, so
// those layers are collected first.
void RBPlaceFromDB::splitRowsOnNets() {
  const std::vector<dbLayer*>& layers = _db->context._layers;
  std::vector<bool> used(layers.size(), false);
  auto mark = [&](const dbLayerGeom* g) {
    const int idx = g->_layer ? g->_layer->_index : -1;
    if (idx >= 0 && static_cast<std::size_t>(idx) < used.size()) used[idx] = true;
  };
  for (const dbMasterCell* m : _netlist->_cellLib)
    if (m->_type.isCore())
      for (const dbLayerGeom* g : m->_obstacles) mark(g);
  for (const dbMasterPin* p : _netlist->_pinLib)
    if (p->_cell && p->_cell->_type.isCore())
      for (const dbLayerGeom* g : p->_ports) mark(g);
  for (std::size_t k = 0; k < used.size(); ++k)
    if (used[k]) std::cout << " Cell Lib uses layer " << k << "\n";

  for (const dbNet* net : _netlist->_sNets)
    for (const dbLayerGeom* g : net->_wiring) {
      if (!g->_layer) continue;
      const int idx = g->_layer->_index;
      if (idx < 0 || static_cast<std::size_t>(idx) >= used.size() || !used[idx]) continue;
      if (g->_layer->_type == dbLayer::MASTERSLICE || g->_layer->_type == dbLayer::CUT) continue;
      // Only rows that the shape spans in full height are cut. A rail from y 9 to 11 between rows
      // of height 10 at 0 and 10 cuts neither, while a stripe from 0 to 20 cuts both.
      cutRows(g->_rect, RowReach::WholeHeight);
    }
  dropEmptyRowsAndRepoint();
}

void RBPlaceFromDB::splitRowsOnFixedCells() {
  const dbSpatial& sp = _db->spatial;
  for (unsigned i = 0; i < _isFixed.size(); ++i) {
    if (!_isFixed[i] || i >= sp.locations.size()) continue;
    const Point& p = sp.locations[i];
    if (p.x > 1e308) continue;  // never placed
    const dbCell& c = *_netlist->_cells[i];
    double w = c._master->_width, h = c._master->_height;
    // A quarter turn exchanges the sides: a master 10 by 4 then covers 4 by 10 from the same
    // corner.
    if (sp.orientations[i].isRotated90()) std::swap(w, h);
    // A fixed cell takes the sites of every row it covers, in part or whole,
    // wherever it sits: macros lie on their own grid, not on the rows. A cell
    // without height (an IO pin) covers none.
    if (!(h > 0) && !isPlacementBlockage(c)) continue;
    cutRows(BBox(p.x, p.y, p.x + w, p.y + h), RowReach::AnyPart);
  }
  dropEmptyRowsAndRepoint();
}

// Widens cells on nets whose routes are longer than their half perimeter, so that they keep more
// space around them. The extra width is paid from half of the free sites between cells.
void RBPlaceFromDB::RBPlBudget() {
  const unsigned n = getNumNodes();
  HGraphWDimensions& hg = *_hgWDims;
  std::vector<double> budget(n, 0.0);
  for (const auto& rn : _db->routingInfo._routedNets) {
    if (!rn || rn->_netIndex == UINT_MAX) continue;
    // Killed nets shift the edges: the edge is found by the net's name.
    const unsigned e = hg.findNetIndex(rn->_name);
    if (e == UINT_MAX) continue;
    const HGFEdge& edge = hg.getEdgeByIdx(e);
    const unsigned d = edge.getDegree();
    if (d == 0 || d > 3) continue;
    // The detour is shared equally among the net's cells: routed lengths 30 and 20 against a half
    // perimeter of 41 on 3 nodes add 3 to each.
    const double excess =
        (rn->_horizLength + rn->_vertLength - oneNetHPWL(_placement, hg, e, true)) / d;
    for (const HGFNode* v : edge.nodes()) budget[v->getIndex()] += excess;
  }
  double total = 0;
  for (double b : budget) total += b;
  std::vector<Budget> sorted(n);
  for (unsigned i = 0; i < n; ++i) sorted[i] = Budget{i, budget[i]};
  std::sort(sorted.begin(), sorted.end(), sort_budgets());

  long long W = 0;
  for (const RBPCoreRow& row : _coreRows)
    for (const RBPSubRow& sr : row._subRows) {
      const std::vector<unsigned>& ids = sr._cellIds;
      // Counts whole free sites between neighbours only; space before the first cell and after the
      // last is left out.
      for (std::size_t k = 1; k < ids.size(); ++k) {
        const unsigned a = ids[k - 1], b = ids[k];
        const double endA = _placement[a].x + hg.getNodeWidth(a);
        if (_placement[b].x > endA)
          W += static_cast<long long>((_placement[b].x - endA) / row._siteSpacing);
      }
    }
  W /= 2;
  // Without whitespace or without any detour nothing is widened.
  if (W <= 0 || !(total > 0)) return;
  // Budget per free site. With a total of 60 and 20 sites it is 3, so a cell with budget 9 is due
  // 3 sites.
  const double ratio = total / static_cast<double>(W);
  const double s = _coreRows.empty() ? 1.0 : _coreRows.back()._siteSpacing;
  for (auto it = sorted.rbegin(); it != sorted.rend() && W > 0; ++it) {
    const double q = it->value / ratio;
    if (!(q >= 1.0)) break;
    // Converting a double beyond the range of long long is undefined, hence the bound just below
    // that limit.
    const long long k = q < 9e18 ? static_cast<long long>(q) : W;
    double& width = hg._nodeWidths[it->node];
    // Whole sites only, so that widened cells still end on the site grid.
    width += std::min(static_cast<double>(k), std::floor(0.25 * width / s)) * s;
    W -= k;
  }
}
