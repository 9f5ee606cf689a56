// DEF regions, groups and placement blockages, and the region constraints.
#include <algorithm>
#include <climits>
#include <iostream>
#include <string_view>

#include "Constraints/regionConstr.h"
#include "Placement/subPlacement.h"
#include "ZovCommon/zovassert.h"
#include "lefdef-loader/ParserLEFDEFq.h"

namespace {

ParserLEFDEFq& self(void* ud) { return *static_cast<ParserLEFDEFq*>(ud); }

// Group member names may be patterns: '*' stands for any text, '%' for any
// one character; a backslash and the character after it stand for
// themselves, as they do in names. The length of the text before the first
// wildcard; npos for a plain name.
std::size_t firstWildcard(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\')
      ++i;
    else if (name[i] == '*' || name[i] == '%')
      return i;
  }
  return std::string_view::npos;
}

bool matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  // Where the last '*' was, and the name position it has taken up to.
  std::size_t star = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size()) {
      const char c = pattern[p];
      if (c == '*') {
        star = ++p;
        starName = n;
        continue;
      }
      if (c == '%') {
        ++p;
        ++n;
        continue;
      }
      const std::size_t len = c == '\\' && p + 1 < pattern.size() ? 2 : 1;
      if (name.compare(n, len, pattern.substr(p, len)) == 0) {
        p += len;
        n += len;
        continue;
      }
    }
    if (star == std::string_view::npos) return false;
    p = star;
    n = ++starName;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool ParserLEFDEFq::addMatchingComponents(std::string_view pattern) {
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
  if (p._regionByName.find(std::string_view(r->name())) != p._regionByName.end()) {
    zov_report::Echo() << "Internal error at REGION " << r->name() << std::endl;
    return 1;
  }
  auto* region = new parserRegion;
  region->_index = static_cast<int>(p._regionIndex++);
  for (int i = 0; i < r->numRectangles(); ++i)
    region->_rects.emplace_back(p.fromDEF(r->xl(i)), p.fromDEF(r->yl(i)), p.fromDEF(r->xh(i)),
                                p.fromDEF(r->yh(i)));
  p._regions.push_back(region);
  p._regionByName.emplace(r->name(), region);
  return 0;
}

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
  const int half =
      die.isEmpty() ? 0 : static_cast<int>((die.xMax - die.xMin) + (die.yMax - die.yMin));
  parserRegion* region = nullptr;
  if (g->hasRegionBox()) {
    int size = 0;
    int *xl, *yl, *xh, *yh;
    g->regionRects(&size, &xl, &yl, &xh, &yh);
    for (int i = 0; i < size; ++i) {
      region = new parserRegion;
      region->_index = static_cast<int>(p._regionIndex++);
      region->_rects.emplace_back(p.fromDEF(xl[i]), p.fromDEF(yl[i]), p.fromDEF(xh[i]),
                                  p.fromDEF(yh[i]));
      p._regions.push_back(region);
    }
  }
  if (g->hasRegionName()) {
    std::cout << "Has Region Name: " << g->regionName() << std::endl;
    auto it = p._regionByName.find(std::string_view(g->regionName()));
    if (it == p._regionByName.end()) {
      zov_report::Echo() << "REGION " << g->regionName() << " not found" << std::endl;
      return 1;
    }
    region = it->second;
  }
  for (int i = 0; i < g->numProps(); ++i)
    zov_report::Echo() << "Properties not supported in groups" << std::endl;
  if (g->hasMaxX() || g->hasMaxY() || g->hasPerim()) {
    auto* soft = new parserRegion;
    soft->_index = static_cast<int>(p._regionIndex++);
    soft->_soft = true;
    // A limit past the largest int is no limit.
    auto limit = [&p](int v) { return static_cast<int>(std::min<double>(p.fromDEF(v), INT_MAX)); };
    soft->_maxX = g->hasMaxX() ? limit(g->maxX()) : half;
    soft->_maxY = g->hasMaxY() ? limit(g->maxY()) : half;
    soft->_maxHalfPerim = g->hasPerim() ? limit(g->perim()) : half;
    if (region) soft->_rects = region->_rects;
    p._regions.push_back(soft);
    region = soft;
  }
  // Patterns and names may give a cell twice.
  std::sort(p._groupCells.begin(), p._groupCells.end(),
            [](const dbCell* a, const dbCell* b) { return a->_index < b->_index; });
  p._groupCells.erase(std::unique(p._groupCells.begin(), p._groupCells.end()), p._groupCells.end());
  if (region)
    for (dbCell* c : p._groupCells) p._cellRegions.emplace_back(c, region);
  p._groupCells.clear();
  return 0;
}

int ParserLEFDEFq::HandleDEFBlockagesStart(defrCallbackType_e, int count, void* ud) {
  self(ud)._numBlockages = count;
  return 0;
}

int ParserLEFDEFq::HandleDEFBlockage(defrCallbackType_e, defiBlockage* b, void* ud) {
  ParserLEFDEFq& p = self(ud);
  if (!b->hasPlacement() || b->hasComponent() || b->hasPushdown()) {
    zov_report::Echo()
        << "This version of the parser only recognizes simple PLACEMENT blockages; others "
           "will be ignored."
        << std::endl;
    --p._numBlockages;
    return 0;
  }
  for (int i = 0; i < b->numRectangles(); ++i) {
    const std::string number = std::to_string(p._numBlockages) + std::to_string(i);
    // Run-together numbers can repeat (1 and 11, 11 and 1): such a name gets
    // a suffix.
    std::string master = "FakedMasterCellForBlockage" + number;
    std::string inst = "FakedInstantiatedCellForBlockage" + number;
    for (unsigned k = 1; p._macroByName.count(master) || p._cellByName.count(inst); ++k) {
      master = "FakedMasterCellForBlockage" + number + "_" + std::to_string(k);
      inst = "FakedInstantiatedCellForBlockage" + number + "_" + std::to_string(k);
    }
    const double xl = p.fromDEF(b->xl(i)), yl = p.fromDEF(b->yl(i));
    auto* mc = new dbMasterCell(master, dbMasterCellType::CORE, dbMasterCellType::PadUNKNOWN,
                                p.fromDEF(b->xh(i)) - xl, p.fromDEF(b->yh(i)) - yl, Point(0, 0), {},
                                {}, Symmetry(), p._blockageSite);
    p._macroByName.emplace(master, mc);
    p._db.design._cellLib.push_back(mc);
    const unsigned index = static_cast<unsigned>(p._cells.size());
    auto* cell = new dbCell(inst, index, mc, {});
    p._cellByName.emplace(inst, cell);
    p._cells.push_back(cell);
    p._placed.push_back(true);
    p._orients.push_back(Orient("N"));
    p._locations.emplace_back(xl, yl);
    p._fixedCells.push_back(index);
  }
  --p._numBlockages;
  return 0;
}

void ParserLEFDEFq::processRegions(ParserLEFDEFq& p) {
  Placement& locs = p._db.spatial.locations;
  const unsigned n = static_cast<unsigned>(locs.size());
  Constraints& cons = p._db.spatial.constraints;
  std::vector<unsigned> members;
  for (std::size_t s = 0; s < p._cellRegions.size();) {
    const parserRegion* region = p._cellRegions[s].second;
    std::size_t e = s;
    members.clear();
    while (e < p._cellRegions.size() && p._cellRegions[e].second->_index == region->_index)
      members.push_back(p._cellRegions[e++].first->_index);
    std::sort(members.begin(), members.end());
    const SubPlacement sub(locs, Mapping(static_cast<unsigned>(members.size()), n, members));
    if (region->_soft)
      cons.add(SoftGroupConstraint(sub, region->_maxX, region->_maxY, region->_maxHalfPerim));
    if (region->_rects.size() == 1)
      cons.add(RectRegionConstraint(sub, region->_rects.front()));
    else if (region->_rects.size() > 1)
      cons.add(MultRectRegionConstraint(sub, region->_rects));
    s = e;
  }
}
