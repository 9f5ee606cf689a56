// DEF regions, groups and placement blockages, and the region constraints.
#include <algorithm>
#include <climits>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Constraints/regionConstr.h"
#include "Placement/subPlacement.h"
#include "ZovCommon/zovassert.h"
#include "lefdef-loader/ParserLEFDEFq.h"

namespace {

ParserLEFDEFq& self(void* ud) { return *static_cast<ParserLEFDEFq*>(ud); }

// Corners in DEF units, low before high; they are converted later, in `addBlockageCell`.
struct IntRect {
  int xl, yl, xh, yh;
};

// The area a rectilinear polygon encloses, as rectangles: horizontal slabs
// between the vertices' y values, each cut where the winding number of the
// vertical edges changes between zero and not zero (a self-crossing outline
// covers every part it winds around); slabs of equal x span are joined.
// Returns why the polygon is refused, or an empty text.
std::string rectilinearPieces(const std::vector<int>& xs, const std::vector<int>& ys,
                              std::vector<IntRect>& rects) {
  rects.clear();
  const std::size_t n = xs.size();
  if (n < 3) return "POLYGON needs at least three points";
  // A vertical edge from `y0` up to `y1`. `dir` keeps the way it was drawn, 1 for upwards and -1
  // for downwards, which the winding count needs once the ends are sorted.
  struct Edge {
    int x, y0, y1, dir;
  };
  std::vector<Edge> edges;
  std::vector<int> levels;
  for (std::size_t k = 0; k < n; ++k) {
    // The modulus joins the last point to the first, so the outline is closed without repeating
    // its first point.
    const std::size_t j = (k + 1) % n;
    if (xs[k] != xs[j] && ys[k] != ys[j])
      return "POLYGON edge ( " + std::to_string(xs[k]) + " " + std::to_string(ys[k]) + " ) ( " +
             std::to_string(xs[j]) + " " + std::to_string(ys[j]) +
             " ) is neither horizontal nor vertical: only rectilinear polygons are read";
    // Horizontal edges and repeated points do not change the winding along a horizontal line.
    // Their y values still become levels through the vertical edges that meet them.
    if (ys[k] == ys[j]) continue;
    edges.push_back(
        {xs[k], std::min(ys[k], ys[j]), std::max(ys[k], ys[j]), ys[j] > ys[k] ? 1 : -1});
    levels.push_back(ys[k]);
    levels.push_back(ys[j]);
  }
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  std::vector<std::pair<int, int>> cross;
  // For the L shape (0,0) (20,0) (20,10) (10,10) (10,20) (0,20) the levels are 0, 10 and 20. The
  // slab from 0 to 10 is crossed at x 0 and 20, the one from 10 to 20 at x 0 and 10, which gives
  // two rectangles. An outline without height has no levels and gives none, with no refusal.
  for (std::size_t s = 0; s + 1 < levels.size(); ++s) {
    const int y0 = levels[s], y1 = levels[s + 1];
    cross.clear();
    for (const Edge& e : edges)
      if (e.y0 <= y0 && e.y1 >= y1) cross.emplace_back(e.x, e.dir);
    // Sorts by x and, at the same x, puts -1 before 1. Edges that cancel at one x can so open and
    // close a span of no width, which the `x <= start` test below drops.
    std::sort(cross.begin(), cross.end());
    int winding = 0, start = 0;
    for (const auto& [x, dir] : cross) {
      const int before = winding;
      winding += dir;
      if (before == 0) start = x;
      // A span ends just where the winding returns to zero. Going from 1 to 2 and back stays
      // inside, so parts covered twice are not cut out or given twice.
      if (before == 0 || winding != 0 || x <= start) continue;
      // A span the slab below ends with grows upwards.
      auto below = std::find_if(rects.begin(), rects.end(), [&](const IntRect& r) {
        return r.yh == y0 && r.xl == start && r.xh == x;
      });
      if (below != rects.end())
        below->yh = y1;
      else
        rects.push_back({start, y0, x, y1});
    }
  }
  return {};
}

// Group member names may be patterns: '*' stands for any text, '%' for any
// one character; a backslash and the character after it stand for
// themselves, as they do in names. The length of the text before the first
// wildcard; npos for a plain name.
std::size_t firstWildcard(std::string_view name) {
  // For a\*b* the star after the backslash is skipped and the result is 4, the place of the last
  // star.
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\')
      ++i;
    else if (name[i] == '*' || name[i] == '%')
      return i;
  }
  return std::string_view::npos;
}

// Compares from left to right and remembers just the last '*'. On a mismatch that star takes one
// more character and the rest is tried again; earlier stars need no second try, since their parts
// already matched as early as they could.
bool matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  // Where the last '*' was, and the name position it has taken up to.
  std::size_t star = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size()) {
      const char c = pattern[p];
      if (c == '*') {
        // The star first stands for no text at all; `star` points to the pattern after it.
        star = ++p;
        starName = n;
        continue;
      }
      if (c == '%') {
        ++p;
        ++n;
        continue;
      }
      // An escaped character is compared together with its backslash, since names keep theirs. A
      // lone backslash at the pattern's end is compared as itself.
      const std::size_t len = c == '\\' && p + 1 < pattern.size() ? 2 : 1;
      if (name.compare(n, len, pattern.substr(p, len)) == 0) {
        p += len;
        n += len;
        continue;
      }
    }
    // With a*bc and abxbc the first b matches but x is not c. The star then takes b, then x, and
    // bc matches at the end of the name.
    if (star == std::string_view::npos) return false;
    p = star;
    n = ++starName;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, so what is left of the pattern may be stars and nothing else.
  return p == pattern.size();
}

}  // namespace

bool ParserLEFDEFq::addMatchingComponents(std::string_view pattern) {
  // The sorted list is rebuilt when the number of cells has changed since it was made. This rests
  // on cells being added, not renamed or swapped, between calls.
  if (_cellsIndexed != _cells.size()) {
    // IO pins and placement blockages are cells too, on sites of their own.
    _componentsByName.clear();
    for (dbCell* c : _cells)
      if (c->_master->_site != _extPinSite && c->_master->_site != _blockageSite)
        _componentsByName.push_back(c);
    std::sort(_componentsByName.begin(), _componentsByName.end(),
              [](const dbCell* a, const dbCell* b) { return a->_name < b->_name; });
    _cellsIndexed = _cells.size();
  }
  const std::string_view prefix = pattern.substr(0, firstWildcard(pattern));
  auto it = std::lower_bound(
      _componentsByName.begin(), _componentsByName.end(), prefix,
      [](const dbCell* c, std::string_view text) { return std::string_view(c->_name) < text; });
  bool any = false;
  for (; it != _componentsByName.end() && (*it)->_name.compare(0, prefix.size(), prefix) == 0; ++it)
    if (matches(pattern, (*it)->_name)) {
      // A cell may already be there from an earlier name or pattern; `HandleDEFGroup` removes the
      // repeats.
      _groupCells.push_back(*it);
      any = true;
    }
  return any;
}

int ParserLEFDEFq::HandleDEFRegionStart(defrCallbackType_e, int count, void* ud) {
  // "- r ( 0 0 ) ( 1 1 ) ;" is the shortest entry.
  self(ud)._regions.reserve(self(ud)._regions.size() + self(ud).roomFor(count, 22));
  return 0;
}

int ParserLEFDEFq::HandleDEFRegion(defrCallbackType_e, defiRegion* r, void* ud) {
  ParserLEFDEFq& p = self(ud);
  if (r->numProps() > 0)
    zov_report::Echo() << "Properties not supported in regions. Declared in REGION " << r->name()
                       << std::endl;
  // Groups look regions up by name, so a second region of the same name is refused before anything
  // is stored.
  if (p._regionByName.find(std::string_view(r->name())) != p._regionByName.end()) {
    zov_report::Echo() << "Internal error at REGION " << r->name() << std::endl;
    return 1;
  }
  auto* region = new parserRegion;
  // Regions, groups' own regions and soft limits draw on the same counter, so an index names one
  // `parserRegion`. `processRegions` tells regions apart by it.
  region->_index = static_cast<int>(p._regionIndex++);
  region->_name = std::string("REGION ") + r->name();
  // Taken now, while the reader is still at this entry, so that later messages can name the line.
  region->_line = defrLineNumber();
  for (int i = 0; i < r->numRectangles(); ++i)
    region->_rects.emplace_back(p.fromDEF(r->xl(i)), p.fromDEF(r->yl(i)), p.fromDEF(r->xh(i)),
                                p.fromDEF(r->yh(i)));
  p._regions.push_back(region);
  p._regionByName.emplace(r->name(), region);
  return 0;
}

// Tries the exact name first, so a cell whose name holds a wildcard character is found as itself.
// A plain name or a pattern that finds nothing refuses the file.
int ParserLEFDEFq::HandleDEFGroupMember(defrCallbackType_e, const char* name, void* ud) {
  ParserLEFDEFq& p = self(ud);
  auto it = p._cellByName.find(std::string_view(name));
  if (it != p._cellByName.end()) {
    p._groupCells.push_back(it->second);
    return 0;
  }
  if (firstWildcard(name) == std::string_view::npos) {
    zov_report::Echo() << "Cell " << name << " not found in group" << std::endl;
    return 1;
  }
  if (!p.addMatchingComponents(name)) {
    zov_report::Echo() << "No cell matches " << name << " in group" << std::endl;
    return 1;
  }
  return 0;
}

int ParserLEFDEFq::HandleDEFGroup(defrCallbackType_e, defiGroup* g, void* ud) {
  ParserLEFDEFq& p = self(ud);
  const BBox& die = p._db.context._bbox;
  // Half the die's perimeter, the default for limits the group leaves out. Nothing within the die
  // can exceed it: a die of 300 by 200 gives 500.
  const int half =
      die.isEmpty() ? 0 : static_cast<int>((die.xMax - die.xMin) + (die.yMax - die.yMin));
  parserRegion* region = nullptr;
  if (g->hasRegionBox()) {
    // The group's own region: the union of its rectangles.
    int size = 0;
    int *xl, *yl, *xh, *yh;
    g->regionRects(&size, &xl, &yl, &xh, &yh);
    region = new parserRegion;
    region->_index = static_cast<int>(p._regionIndex++);
    region->_name = std::string("the region of GROUP ") + g->name();
    region->_line = defrLineNumber();
    for (int i = 0; i < size; ++i)
      region->_rects.emplace_back(p.fromDEF(xl[i]), p.fromDEF(yl[i]), p.fromDEF(xh[i]),
                                  p.fromDEF(yh[i]));
    p._regions.push_back(region);
  }
  if (g->hasRegionName()) {
    std::cout << "Has Region Name: " << g->regionName() << std::endl;
    auto it = p._regionByName.find(std::string_view(g->regionName()));
    if (it == p._regionByName.end()) {
      zov_report::Echo() << "REGION " << g->regionName() << " not found" << std::endl;
      return 1;
    }
    // A named region takes the place of the group's own box if both are given.
    region = it->second;
  }
  for (int i = 0; i < g->numProps(); ++i)
    zov_report::Echo() << "Properties not supported in groups" << std::endl;
  if (g->hasMaxX() || g->hasMaxY() || g->hasPerim()) {
    // The limits belong to this group, so they go into a new entry with an index of its own rather
    // than into a region others may share. It copies the rectangles, name and line, so the members
    // stay bound to the area as well.
    auto* soft = new parserRegion;
    soft->_index = static_cast<int>(p._regionIndex++);
    soft->_soft = true;
    // A limit past the largest int is no limit.
    auto limit = [&p](int v) { return static_cast<int>(std::min<double>(p.fromDEF(v), INT_MAX)); };
    soft->_maxX = g->hasMaxX() ? limit(g->maxX()) : half;
    soft->_maxY = g->hasMaxY() ? limit(g->maxY()) : half;
    soft->_maxHalfPerim = g->hasPerim() ? limit(g->perim()) : half;
    if (region) {
      soft->_rects = region->_rects;
      soft->_name = region->_name;
      soft->_line = region->_line;
    }
    p._regions.push_back(soft);
    region = soft;
  }
  // Patterns and names may give a cell twice.
  std::sort(p._groupCells.begin(), p._groupCells.end(),
            [](const dbCell* a, const dbCell* b) { return a->_index < b->_index; });
  // Removes neighbours that are equal, which is why the sort by index has to come first.
  p._groupCells.erase(std::unique(p._groupCells.begin(), p._groupCells.end()), p._groupCells.end());
  // A group with neither region nor limits binds its members to nothing.
  if (region)
    for (dbCell* c : p._groupCells) p._cellRegions.emplace_back(c, region);
  // The list is shared by all groups; left filled, it would pass these members on to the next one.
  p._groupCells.clear();
  return 0;
}

int ParserLEFDEFq::HandleDEFBlockagesStart(defrCallbackType_e, int count, void* ud) {
  self(ud)._numBlockages = count;
  return 0;
}

// Adds one rectangle, in DEF units, as a cell without pins or nets that is placed and fixed. The
// name joins the blockages still to come and the piece number: the first piece of the last
// blockage gets 1 and 0, so 10.
void ParserLEFDEFq::addBlockageCell(int i, double xl, double yl, double xh, double yh) {
  // Run-together numbers can repeat (1 and 11, 11 and 1): such a name gets
  // a suffix, as one a component has (nameStandIns).
  const std::string number = std::to_string(_numBlockages) + std::to_string(i);
  const std::string master = "FakedMasterCellForBlockage" + number;
  const std::string inst = "FakedInstantiatedCellForBlockage" + number;
  // The low corner is converted in place first; the width and height below subtract it from the
  // converted high corner.
  xl = fromDEF(xl);
  yl = fromDEF(yl);
  auto* mc = new dbMasterCell(master, dbMasterCellType::CORE, dbMasterCellType::PadUNKNOWN,
                              fromDEF(xh) - xl, fromDEF(yh) - yl, Point(0, 0), {}, {}, Symmetry(),
                              _blockageSite);
  _db.design._cellLib.push_back(mc);
  // The index is the cell's position in `_cells`. `_placed`, `_orients` and `_locations` run in
  // parallel with it, so each must get its entry here as well.
  const unsigned index = static_cast<unsigned>(_cells.size());
  auto* cell = new dbCell(inst, index, mc, {});
  cell->_defLine = static_cast<unsigned>(std::max(0, defrLineNumber()));
  _cells.push_back(cell);
  _placed.push_back(true);
  _orients.push_back(Orient("N"));
  _locations.emplace_back(xl, yl);
  _fixedCells.push_back(index);
}

int ParserLEFDEFq::HandleDEFBlockage(defrCallbackType_e, defiBlockage* b, void* ud) {
  ParserLEFDEFq& p = self(ud);
  // The name is just noted with its line, because the COMPONENTS section may come after the
  // blockages.
  if (b->hasComponent()) p._blockageComponents.emplace_back(b->componentName(), defrLineNumber());
  if (!b->hasPlacement()) {
    // Routing blockages do not limit placement and are just counted. The running number goes down
    // for them too, as it does for each entry that is accepted.
    ++p._routingBlockages;
    --p._numBlockages;
    return 0;
  }
  if (b->numRectangles() == 0 && b->numPolygons() == 0) {
    std::cout << std::flush;
    zov_report::Echo() << p._defFile << ":" << defrLineNumber()
                       << ": warning: placement blockage without RECT or POLYGON: it blocks nothing"
                       << std::endl;
  }
  // Every placement blockage is kept clear, whatever its options (SOFT,
  // PARTIAL, PUSHDOWN, COMPONENT): no cell may be placed inside it.
  int piece = 0;
  for (int i = 0; i < b->numRectangles(); ++i) {
    if (b->xl(i) == b->xh(i) || b->yl(i) == b->yh(i)) {
      std::cout << std::flush;
      zov_report::Echo() << p._defFile << ":" << defrLineNumber()
                         << ": warning: placement blockage RECT ( " << b->xl(i) << " " << b->yl(i)
                         << " ) ( " << b->xh(i) << " " << b->yh(i)
                         << " ) has no area: it blocks nothing" << std::endl;
      // The number is used up even though no cell is made, so later pieces keep the number of
      // their place in the entry.
      ++piece;
      continue;
    }
    // The corners may come in any order; sorting them keeps the cell's width and height positive.
    p.addBlockageCell(piece++, std::min(b->xl(i), b->xh(i)), std::min(b->yl(i), b->yh(i)),
                      std::max(b->xl(i), b->xh(i)), std::max(b->yl(i), b->yh(i)));
  }
  std::vector<int> xs, ys;
  std::vector<IntRect> rects;
  for (int i = 0; i < b->numPolygons(); ++i) {
    xs.clear();
    ys.clear();
    for (int k = 0; k < b->polygonSize(i); ++k) {
      xs.push_back(b->polygonX(i, k));
      ys.push_back(b->polygonY(i, k));
    }
    const std::string why = rectilinearPieces(xs, ys, rects);
    if (!why.empty()) {
      std::cout << std::flush;
      zov_report::Echo() << p._defFile << ":" << defrLineNumber() << ": placement blockage " << why
                         << std::endl;
      return 1;
    }
    // Pieces go on counting after the RECTs, so rectangles and polygons of one entry do not share
    // a number.
    for (const IntRect& r : rects) p.addBlockageCell(piece++, r.xl, r.yl, r.xh, r.yh);
  }
  --p._numBlockages;
  return 0;
}

// Turns each run of neighbouring pairs with the same region index into constraints on those cells.
// Entries of one region that do not lie side by side would give separate constraints.
void ParserLEFDEFq::processRegions(ParserLEFDEFq& p) {
  Placement& locs = p._db.spatial.locations;
  const unsigned n = static_cast<unsigned>(locs.size());
  Constraints& cons = p._db.spatial.constraints;
  std::vector<unsigned> members;
  for (std::size_t s = 0; s < p._cellRegions.size();) {
    const parserRegion* region = p._cellRegions[s].second;
    std::size_t e = s;
    members.clear();
    // The first pair always matches itself, so `e` ends past `s` and the outer loop moves on.
    while (e < p._cellRegions.size() && p._cellRegions[e].second->_index == region->_index)
      members.push_back(p._cellRegions[e++].first->_index);
    std::sort(members.begin(), members.end());
    const SubPlacement sub(locs, Mapping(static_cast<unsigned>(members.size()), n, members));
    // Not an alternative to the rectangles below: a soft group with an area gets both constraints,
    // and one without an area gets this one alone.
    if (region->_soft)
      cons.add(SoftGroupConstraint(sub, region->_maxX, region->_maxY, region->_maxHalfPerim));
    if (region->_rects.size() == 1)
      cons.add(RectRegionConstraint(sub, region->_rects.front()));
    else if (region->_rects.size() > 1)
      cons.add(MultRectRegionConstraint(sub, region->_rects));
    s = e;
  }
}
