// Post-processing of a freshly loaded design and the consistency check.
#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "Constraints/fxTypeConstr.h"
#include "DB/DB.h"
#include "Placement/subPlacement.h"
#include "ZovCommon/fileAccess.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "geometry/outline.h"

namespace {

// Special nets are numbered from here, apart from the ordinary nets, which start at 0: the third
// special net gets 1000000002.
constexpr unsigned kSpecialNetBase = 1000000000u;

void sortObstacles(dbNetlist& nl) {
  std::cout << "          - obstacles in master cells by xMin ... " << std::endl;
  for (dbMasterCell* m : nl._cellLib)
    std::sort(m->_obstacles.begin(), m->_obstacles.end(), CompareObstaclesByXmin());
}

// Needs the cell indices set by renumberCells, since the flat pin list is ordered by them. A pin's
// _index is its place in that list, not in its cell or net.
void sortPins(dbNetlist& nl) {
  std::cout << "          - masterpins ... " << std::endl;
  std::sort(nl._pinLib.begin(), nl._pinLib.end(), ComparePinsByCellIndexAndDir());
  std::cout << "          - pins ... " << std::endl;
  std::sort(nl._pins.begin(), nl._pins.end(), ComparePinsByCellIndexAndDir());
  for (std::size_t i = 0; i < nl._pins.size(); ++i) nl._pins[i]->_index = static_cast<unsigned>(i);
  std::cout << "          - each mastercell's masterpins ... " << std::endl;
  for (dbMasterCell* m : nl._cellLib)
    std::sort(m->_pins.begin(), m->_pins.end(), ComparePinsByDirAndName());
  std::cout << "          - each cell's pins ... " << std::endl;
  for (dbCell* c : nl._cells)
    std::sort(c->_pins.begin(), c->_pins.end(), ComparePinsByDirAndName());
  std::cout << "          - each net's pins ... " << std::endl;
  for (dbNet* n : nl._nets) std::sort(n->_pins.begin(), n->_pins.end(), ComparePinsByDirAndName());
}

// Must use the same pointer order as the binary search behind getPinLEQClass and its siblings, or
// members would be missed.
template <class T>
void sortClasses(std::vector<std::vector<T*>>& classes) {
  for (auto& c : classes) std::sort(c.begin(), c.end(), std::less<T*>());
}

void sortEqClasses(dbNetlist& nl) {
  std::cout << "          - masterCell/Pin Equiv. Classes ... " << std::endl;
  sortClasses(nl._cellLEQs);
  sortClasses(nl._cellEEQs);
  sortClasses(nl._pinLEQs);
}

// Sorts the runs [0, nFixed), the next nFixedX, the next nFixedY and the
// rest, each by name.
template <class It>
void sortDesignCellsByName(It first, It last, unsigned nFixed, unsigned nFixedX, unsigned nFixedY) {
  // With 10 cells and counts 3, 2 and 0 the runs are [0, 3), [3, 5), an empty one and [5, 10).
  // Sorting inside the runs keeps each cell in its own part.
  const auto total = static_cast<std::size_t>(last - first);
  std::size_t at = 0;
  for (std::size_t len :
       {std::size_t(nFixed), std::size_t(nFixedX), std::size_t(nFixedY), std::size_t(-1)}) {
    const std::size_t end = len == std::size_t(-1) ? total : std::min(total, at + len);
    if (end > at + 1) std::sort(first + at, first + end, CompareCellsByName());
    at = end;
  }
}

}  // namespace

// Makes each cell's index its position again after _cells was reordered, and has the spatial data
// follow. Until it runs, that data is still arranged by the old indices. Those must be a
// permutation of 0 to n - 1, as they tell where each cell's data lies.
void DB::renumberCells() {
  const unsigned n = design.getNumCells();
  Permutation perm(n);
  for (unsigned p = 0; p < n; ++p) {
    dbCell* c = design._cells[p];
    zovfatal(c->_index < n, "Cell index " << c->_index << " beyond the " << n << " cells");
    // Maps old index to new: if the cell now at position 0 had index 2, perm[2] becomes 0.
    perm[c->_index] = p;
    c->_index = p;
  }
  zovfatal(spatial.locations.size() == n && spatial.locationValid.size() == n &&
               spatial.orientations.size() == n,
           "Database constructor failed: DB object corrupted ("
               << n << " cells, " << spatial.locations.size() << " locations)");
  spatial.reorderCells(perm);
}

// Brings a loaded design into its final order. Classes and constraints are settled first, then
// links are rebuilt, then cells and nets are sorted and numbered. The cells are ordered twice: by
// name, as a basis for the net order, and again by constraint group. Lookup tables and timing come
// last, as they build on the final numbering. A null lgcFile skips the class file.
void DB::postProcessor(const char* lgcFile) {
  Timer total;

  if (lgcFile) {
    std::cout << "Opening " << lgcFile << std::endl;
    const zov_report::UserErrorScope reading;
    const std::string problem = zov_files::cannotRead(lgcFile);
    zovuserfatal(problem.empty(), "Can't open LGC file " << lgcFile << ": " << problem);
    std::ifstream lgc(lgcFile);
    zovuserfatal(lgc.is_open(), "Can't open LGC file " << lgcFile);
    std::cout << "Parsing LGC file ... " << std::endl;
    // Done before design.postProcess, which sets the cells' types from their masters and counts
    // the core subclasses.
    design.processLGC(lgc, params.verbosity, lgcFile);
  }

  const unsigned nCells = design.getNumCells();
  if (params.fixNonCoreCells && nCells > 0) {
    std::vector<unsigned> fixed;
    // Runs before any cell is moved, while each cell's index still leads to its loaded location.
    for (const dbCell* c : design._cells) {
      const dbMasterCellType::MClass mc = c->_master->_type.getClass();
      if (mc == dbMasterCellType::CORE) continue;
      // With movableBlocks set, RING and BLOCK cells stay free; other classes outside CORE are
      // still fixed if they have a location.
      if (params.movableBlocks && (mc == dbMasterCellType::RING || mc == dbMasterCellType::BLOCK))
        continue;
      zovfatal(c->_index < spatial.locationValid.size(),
               "Database constructor failed: DB object corrupted (" << dbCellLabel(*c)
                                                                    << " has no location entry)");
      // Fixing a cell without a valid location would hold it at a meaningless point, so it only
      // gets a warning.
      if (spatial.locationValid[c->_index])
        fixed.push_back(c->_index);
      else if (mc == dbMasterCellType::EXTPIN)
        zovwarn(false, "IO pin " << ioPinNameOf(*c) << " without a valid location");
      else
        zovwarn(false, "Non-core cell " << c->_name << " without a valid location");
    }
    if (!fixed.empty()) {
      std::cout << "Fixing " << fixed.size() << " noncore components  ..." << std::endl;
      const unsigned k = static_cast<unsigned>(fixed.size());
      const Mapping map(k, spatial.locations.size(), fixed);
      const Placement locs(map, spatial.locations);
      const SubPlacement sub(spatial.locations, map);
      spatial.constraints.add(FixedGroupConstraint(sub, locs));
    }
  }

  std::cout << "Compactifying constraints ... " << std::endl;
  // Follows the group added above, which must take part. The fixed-group sizes used for sorting
  // cells are read only from a compactified set.
  spatial.constraints.compactify();

  std::cout << "Starting postprocessor ... " << std::endl;
  design.postProcess();

  Timer sorting;
  std::cout << "  Sorting: " << std::endl;
  sortObstacles(design);
  std::cout << "          - master cells by name ... " << std::endl;
  std::sort(design._cellLib.begin(), design._cellLib.end(), CompareMCsByName());
  std::cout << "          - cells by name ... " << std::endl;
  std::sort(design._cells.begin(), design._cells.end(), CompareCellsByName());
  // Gives indices in name order, which the sorting of nets by their cells' indices depends on.
  renumberCells();
  std::cout << "          - each net's cells ... " << std::endl;
  // The net order compares cell lists entry by entry, so each must be in index order first. This
  // breaks up the direction sections, which a later sort by direction restores.
  for (dbNet* n : design._nets)
    std::sort(n->_cells.begin(), n->_cells.end(), CompareCellsByIndex());
  std::cout << "          - nets ... " << std::endl;
  std::sort(design._nets.begin(), design._nets.end(), CompareNetsByCellIndex());
  std::cout << "          - special nets ... " << std::endl;
  std::sort(design._sNets.begin(), design._sNets.end(), CompareNetsByName());
  for (std::size_t i = 0; i < design._sNets.size(); ++i)
    design._sNets[i]->_index = kSpecialNetBase + static_cast<unsigned>(i);

  // Nets are numbered up to the first one with neither pins nor a logical
  // pin; that one and all after it are dropped.
  std::size_t numbered = 0;
  // Nets without pins sort last, so stopping here cannot cut off a net that has pins.
  for (; numbered < design._nets.size(); ++numbered) {
    dbNet* n = design._nets[numbered];
    if (n->_pins.empty() && !n->_hasLogicalPin) break;
    n->_index = static_cast<unsigned>(numbered);
  }
  sortPins(design);
  sortEqClasses(design);
  // Links from pins and cells are cleared before the delete, or they would point to freed nets.
  for (std::size_t i = numbered; i < design._nets.size(); ++i) {
    dbNet* n = design._nets[i];
    for (dbPin* p : n->_pins)
      if (p->_net == n) p->_net = nullptr;
    for (dbCell* c : n->_cells)
      c->_nets.erase(std::remove(c->_nets.begin(), c->_nets.end(), n), c->_nets.end());
    delete n;
  }
  design._nets.resize(numbered);

  std::cout << "          - each net's cells by direction ... " << std::endl;
  for (dbNet* n : design._nets) std::sort(n->_cells.begin(), n->_cells.end(), CompareCellsByDir(n));

  std::cout << "          - each cell by placement status and type ... " << std::endl;
  if (spatial.constraints.size() == 0) {
    std::sort(design._cells.begin(), design._cells.end(), CompareCellsByName());
  } else {
    Permutation perm;
    spatial.constraints.getPermutation(perm);
    reorderVector(design._cells, perm);
    // The counts stay 0 when the set is not compactified, and the whole list is then sorted by
    // name as one run.
    unsigned nFixed = 0, nFixedX = 0, nFixedY = 0;
    if (spatial.constraints.isCompactified()) {
      if (const auto* g = spatial.constraints.getFGC()) nFixed = g->size();
      if (const auto* g = spatial.constraints.getFXGC()) nFixedX = g->size();
      if (const auto* g = spatial.constraints.getFYGC()) nFixedY = g->size();
    }
    sortDesignCellsByName(design._cells.begin(), design._cells.end(), nFixed, nFixedX, nFixedY);
  }

  std::cout << "          - nets on cells... " << std::endl;
  for (dbCell* c : design._cells) c->sortNets();
  sorting.stop();
  std::cout << "  Sorting took " << sorting << std::endl;

  std::cout << "  Reordering locations, constraints etc ... " << std::endl;
  // The cells may have moved since the first renumbering, so indices and spatial data are brought
  // in step again before the tables are filled.
  renumberCells();

  Timer tables;
  easyAccess.populate(context, design, spatial, auxFileNames, auxDir, &inputPaths);
  easyAccess._totalCellArea = design._totalCoreCellArea;
  tables.stop();
  std::cout << "  Populating EasyAccess took " << tables << std::endl;

  if (timing) {
    std::cout << "Calling timing post processor..." << std::endl;
    Timer t;
    timing->postProcess(design);
    t.stop();
    std::cout << "Timing post processor took " << t << std::endl;
  }
  total.stop();
  std::cout << "Postprocessor took " << total << std::endl;
}

// Fails on an inconsistent part or on differing cell counts. Cells outside the die and unsatisfied
// constraints only give warnings and leave the result true.
bool DB::isConsistent() const {
  // Stops at the first failing part, so problems in later parts are not reported in that run.
  bool parts = spatial.isConsistent() && context.isConsistent() && design.isConsistent() &&
               easyAccess.isConsistent(context, design);
  const bool sameCount = spatial.locations.size() == design.getNumCells();
  if (!sameCount) zovwarn(false, "Spatial and Design report difft numbers of cells");
  if (!parts || !sameCount) return false;

  const BBox& box = context.getBBox();
  // A DEF without DIEAREA sets no bound.
  const bool haveDie = !box.isEmpty();
  // A polygon die is judged by its outline, a rectangle by its box.
  const std::vector<Point>& outline = context._dieOutline;
  // Coordinates are named as the DEF gives them.
  const double scale = context.defScale();
  // With a scale of 0.5, a stored 10 is printed as 20.
  auto at = [scale](double x, double y) { return fmtPoint(x / scale, y / scale); };
  std::ostringstream die;
  if (haveDie && outline.empty())
    die << "the DIEAREA " << at(box.xMin, box.yMin) << " to " << at(box.xMax, box.yMax);
  else if (haveDie) {
    die << "the DIEAREA polygon";
    for (const Point& p : outline) die << " " << at(p.x, p.y);
  }
  std::vector<bool> fixed(spatial.locations.size(), false);
  if (spatial.constraints.size() != 0) spatial.constraints.getFGCbitVec(fixed);
  unsigned outside = 0, first = 0;
  for (unsigned i = 0; i < spatial.locations.size(); ++i) {
    if (spatial.locationValid[i]) {
      const Point& p = spatial.locations[i];
      // The box is tested for a polygon die too; the outline is consulted only for points that
      // pass.
      const bool inBox = greaterOrEqualDouble(p.x, box.xMin) && lessOrEqualDouble(p.x, box.xMax) &&
                         greaterOrEqualDouble(p.y, box.yMin) && lessOrEqualDouble(p.y, box.yMax);
      // The counter moves only for a cell that lies outside, and only its first step sets first:
      // with cells 4 and 9 outside, first is 4 and the count ends at 2.
      if (haveDie &&
          !(inBox && (outline.empty() || outlineHoldsBox(outline, BBox(p.x, p.y, p.x, p.y)))) &&
          outside++ == 0)
        first = i;
    } else if (i < fixed.size() && fixed[i]) {
      zovwarn(false, " spatial.locations has fixed points with invalid location\n");
      break;
    }
  }
  if (outside > 0) {
    // Cells are in index order: the first outside is named as the DEF names it.
    const dbCell* c = first < design._cells.size() ? design._cells[first] : nullptr;
    const Point& p = spatial.locations[first];
    std::ostringstream what;
    if (c) {
      what << ", " << dbCellLabel(*c) << " at " << at(p.x, p.y);
      if (c->_defLine != 0 && !isPlacementBlockage(*c)) what << " (DEF line " << c->_defLine << ")";
      what << " the first";
    }
    zovwarn(false, " " << outside << " placed cell(s) and IO pin(s) lie outside " << die.str()
                       << what.str() << "\n");
    std::cerr << " user can increase the size of the DIEAREA in DEF" << std::endl;
  }
  std::cout << spatial.constraints;
  if (!spatial.constraints.allSatisfied())
    std::cout << "   *WARNING* spatial.constraints are not satisfied " << std::endl;
  // Fixed cells are judged by their locations above; regions and groups come
  // from the DEF alone, whose reader names each one that leaves the die.
  return true;
}
