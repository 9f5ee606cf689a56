// DEF handlers: header, rows, tracks, vias, components, IO pins and nets.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>

#include "ZovCommon/numFormat.h"
#include "ZovCommon/zovassert.h"
#include "geometry/outline.h"
#include "lefdef-loader/ParserLEFDEFq.h"

namespace {

// The reader hands back the user pointer untyped and the cast checks nothing, so the callbacks
// must be registered with the ParserLEFDEFq object itself as their user data.
ParserLEFDEFq& self(void* ud) { return *static_cast<ParserLEFDEFq*>(ud); }

const char* const kFakeMaster = "FakedMasterCellFor";

// Rounded to the nearest whole number; false when that is no int.
bool roundedInt(double v, int& out) {
  // Halves go up: 2.5 becomes 3 and -2.5 becomes -2.
  const double r = std::floor(v + 0.5);
  // The negated test also refuses NaN, for which both comparisons are false. The range is
  // symmetric, without INT_MIN, so a caller may negate the result without overflow, as
  // leftmostSiteFirst does with the step.
  if (!(r >= -2147483647.0 && r <= 2147483647.0)) return false;
  out = static_cast<int>(r);
  return true;
}

// Row shape from the repeat counts: 0 ok, 1 both directions, 2 illegal
// count, 3 a step beyond the coordinate range. A row repeats its site along
// one direction and once along the other: DO n BY 0 holds no site.
int rowShape(double xNum, double yNum, double xStep, double yStep, int& dir, int& num, int& step) {
  // DO 10 BY 1 STEP 200 0 gives dir 0, num 10, step 200. The outputs count only when 0 is
  // returned; on a failure some of them may already be written.
  if (xNum > 1) {
    if (yNum > 1) return 1;
    // DO 10 BY 0 ends here as an illegal count, as does any other second count that does not round
    // to 1.
    if (std::floor(yNum + 0.5) != 1) return 2;
    dir = 0;
    return !roundedInt(xNum, num) ? 2 : !roundedInt(xStep, step) ? 3 : 0;
  }
  if (yNum > 1) {
    if (std::floor(xNum + 0.5) != 1) return 2;
    dir = 1;
    return !roundedInt(yNum, num) ? 2 : !roundedInt(yStep, step) ? 3 : 0;
  }
  // DO 1 BY 1 has no direction of its own: it is taken as horizontal with step 0, and whatever
  // STEP the statement gives is ignored.
  if (std::floor(xNum + 0.5) == 1 && std::floor(yNum + 0.5) == 1) {
    dir = 0;
    num = 1;
    step = 0;
    return 0;
  }
  // What is left has no direction with more than one site and a count that does not round to 1,
  // such as DO 0 BY 1.
  return 2;
}

// DEF net USE word as a net type; false for a word outside the table.
bool netUse(const defiNet* net, dbNetType::Use& use) {
  // A net without a USE is a signal net.
  if (!net->hasUse()) {
    use = dbNetType::SIGNAL;
    return true;
  }
  // The index of the matching word is cast straight to dbNetType::Use, so these words must stay in
  // the order of the enumerators, and the loop bound must follow the table's length.
  static const char* const words[] = {"SIGNAL", "POWER", "GROUND", "CLOCK", "TIEOFF", "ANALOG"};
  for (int i = 0; i < 6; ++i)
    if (std::strcmp(net->use(), words[i]) == 0) {
      use = static_cast<dbNetType::Use>(i);
      return true;
    }
  // Scan and reset nets carry signals.
  if (std::strcmp(net->use(), "SCAN") == 0 || std::strcmp(net->use(), "RESET") == 0) {
    use = dbNetType::SIGNAL;
    return true;
  }
  // `use` is left unset here, so the caller must not read it after a false return.
  return false;
}

// A horizontal row with a negative step runs leftwards from its origin:
// its origin becomes its leftmost site, so that its sites run rightwards.
void leftmostSiteFirst(int dir, int num, int& step, double& x) {
  // With x 1000, num 5 and step -200 the last site lies at 1000 + 4 * -200 = 200, so the row
  // becomes x 200, step 200 and covers the same five sites. The product is formed in double
  // because num times step can exceed an int. Vertical rows keep their sign.
  if (dir != 0 || step >= 0) return;
  x += double(num - 1) * step;
  step = -step;
}

// The pin as the DEF names it.
void reportTwoNets(const dbPin& pin, const dbNet& net) {
  const std::string_view io = ioPinNameOf(*pin._cell);
  const std::string what = !io.empty()
                               ? "IO pin " + std::string(io)
                               : "Pin " + pin._master->_name + " of cell " + pin._cell->_name;
  zov_report::Echo() << what << " found on two nets, " << pin._net->_name << " and " << net._name
                     << std::endl;
}

// Moves the connections of special net `sn` to the regular net `rn` of the
// same name; `sn` keeps its wiring.
void unite(dbNet& rn, dbNet& sn) {
  // Only pins that still point at `sn` move; one that belongs elsewhere is passed over, so it does
  // not end up listed by two nets. Each moved pin's back pointer changes with the list, which
  // keeps the two in agreement.
  for (dbPin* pin : sn._pins) {
    if (pin->_net != &sn) continue;
    rn._pins.push_back(pin);
    pin->_net = &rn;
  }
  sn._pins.clear();
  // The mark is only ever raised here, so a logical pin the regular net already had is not lost.
  if (sn._hasLogicalPin) rn._hasLogicalPin = true;
}

}  // namespace

int ParserLEFDEFq::HandleDEFCaseSensitive(defrCallbackType_e, int value, void* ud) {
  self(ud)._defCaseSensitive = (value == 1);
  return 0;
}

// Fixes the scale fromDEF applies to every later DEF length. As in the other handlers, a non-zero
// return tells the reader to stop, after the reason has been reported.
int ParserLEFDEFq::HandleDEFUnits(defrCallbackType_e, double units, void* ud) {
  ParserLEFDEFq& p = self(ud);
  const unsigned lef = p._db.context._unitsPerMicron;
  const double whole = std::floor(units + 0.5);
  // The bound keeps the cast to unsigned in range, and the small tolerance admits a value that is
  // whole but for rounding.
  const bool ok = whole >= 1 && whole < 4e9 && std::fabs(units - whole) <= 1e-5;
  // Zero stands for a refused value. The test of `ok` comes first in the condition below, so that
  // lef % def never divides by it.
  const unsigned def = ok ? static_cast<unsigned>(whole) : 0;
  // Coordinates in DEF units that divide the database units convert exactly.
  if (!ok || lef % def != 0) {
    // Database units 2000 with DEF units 1000 pass; 1000 with 2000 is refused, because 1000 % 2000
    // leaves 1000 and one DEF unit would be half a database unit.
    zov_report::Echo() << "DEF UNITS DISTANCE MICRONS " << units
                       << " unlike the LEF database units " << lef
                       << (p._lefHasUnits ? ""
                                          : ", taken because LEF file " + p._lefFile +
                                                " gives no UNITS DATABASE MICRONS")
                       << ": DEF coordinates convert exactly only when the DEF units divide the "
                          "LEF's"
                       << std::endl;
    return 1;
  }
  // Coordinates read before the statement were taken in database units.
  const bool coordsRead = !p._db.context._bbox.isEmpty() || !p._rows.empty() ||
                          !p._tracks.empty() || !p._defVias.empty() || !p._regions.empty() ||
                          !p._cells.empty();
  // With equal units the scale stays 1, so coordinates read earlier are already right and the late
  // statement does no harm.
  if (def != lef && coordsRead) {
    zov_report::Echo() << "DEF UNITS DISTANCE MICRONS " << units
                       << " after coordinates read in the LEF database units " << lef << std::endl;
    return 1;
  }
  // The integer division is exact because the remainder was checked above: 2000 / 1000 gives a
  // scale of 2.
  p._defScale = lef / def;
  // Zero records that the DEF uses the database units themselves.
  p._db.context._defUnitsPerMicron = def == lef ? 0 : def;
  return 0;
}

int ParserLEFDEFq::HandleDEFDesign(defrCallbackType_e, const char* name, void* ud) {
  self(ud)._db.designName = name;
  return 0;
}

int ParserLEFDEFq::HandleDEFTechnology(defrCallbackType_e, const char* name, void* ud) {
  self(ud)._db.technoName = name;
  return 0;
}

int ParserLEFDEFq::HandleDEFDieArea(defrCallbackType_e, defiBox* box, void* ud) {
  ParserLEFDEFq& p = self(ud);
  // The box is scaled here, so a UNITS statement with another scale has to come first;
  // HandleDEFUnits refuses one that comes after a non-empty box.
  p._db.context._bbox =
      BBox(p.fromDEF(box->xl()), p.fromDEF(box->yl()), p.fromDEF(box->xh()), p.fromDEF(box->yh()));
  std::vector<Point>& outline = p._db.context._dieOutline;
  outline.clear();
  // Two points are the corners of a plain rectangle, which the box already holds; only a longer
  // list is kept as an outline.
  if (box->numPoints() > 2) {
    for (int i = 0; i < box->numPoints(); ++i)
      outline.emplace_back(p.fromDEF(box->pointX(i)), p.fromDEF(box->pointY(i)));
    // An outline that adds nothing to its box is dropped, so an empty outline means that the box
    // alone describes the die.
    if (outlineIsItsBox(outline)) outline.clear();
  }
  return 0;
}

void ParserLEFDEFq::badRowCount(const char* kind, std::string_view name, double xNum,
                                double yNum) const {
  // Standard output is flushed first, so that what was printed there earlier comes out ahead of
  // the report.
  std::cout << std::flush;
  zov_report::Echo() << _defFile << ":" << defrLineNumber() << ": Illegal num sites for " << kind
                     << " " << name << ": DO " << exactNum(xNum) << " BY " << exactNum(yNum)
                     << "; a row repeats its site DO n BY 1 or DO 1 BY n times, n from 1 to "
                     << INT_MAX << std::endl;
}

bool ParserLEFDEFq::wholeRowNumbers(const char* kind, std::string_view name, double xNum,
                                    double yNum, double xStep, double yStep) const {
  // The finite test is needed because an infinity equals its own floor. The values tested are
  // those of the file, before scaling; the scale is a whole number, so scaled steps stay whole
  // too.
  auto whole = [](double v) { return std::isfinite(v) && v == std::floor(v); };
  if (whole(xNum) && whole(yNum) && whole(xStep) && whole(yStep)) return true;
  std::cout << std::flush;
  zov_report::Echo() << _defFile << ":" << defrLineNumber() << ": " << kind << " " << name
                     << ": DO " << exactNum(xNum) << " BY " << exactNum(yNum) << " STEP "
                     << exactNum(xStep) << " " << exactNum(yStep)
                     << "; the repeat counts and steps of a row are whole numbers" << std::endl;
  return false;
}

int ParserLEFDEFq::HandleDEFRow(defrCallbackType_e, defiRow* row, void* ud) {
  ParserLEFDEFq& p = self(ud);
  auto it = p._siteByName.find(std::string_view(row->macro()));
  if (it == p._siteByName.end()) {
    zov_report::Echo() << "Site " << row->macro() << " declared in ROW " << row->name()
                       << " not found" << std::endl;
    return 1;
  }
  // This has to come before rowShape, which rounds: DO 2.4 BY 1 would otherwise pass as a row of
  // two sites.
  if (!p.wholeRowNumbers("ROW", row->name(), row->xNum(), row->yNum(), row->xStep(), row->yStep()))
    return 1;
  int dir = 0, num = 0, step = 0;
  // Only the steps are lengths and get scaled; the counts are passed as they are. Scaling can
  // carry a step out of the int range, which is case 3.
  switch (rowShape(row->xNum(), row->yNum(), p.fromDEF(row->xStep()), p.fromDEF(row->yStep()), dir,
                   num, step)) {
    case 1:
      zov_report::Echo() << "Ambiguous row direction for ROW " << row->name() << std::endl;
      return 1;
    case 2:
      p.badRowCount("ROW", row->name(), row->xNum(), row->yNum());
      return 1;
    case 3:
      zov_report::Echo() << "Illegal step for ROW " << row->name() << std::endl;
      return 1;
    default:
      break;
  }
  double x = p.fromDEF(row->x());
  // Changes both step and x, so it must run before the row is built from them.
  leftmostSiteFirst(dir, num, step, x);
  p._rows.push_back(new dbRow(it->second, x, p.fromDEF(row->y()), dir, step,
                              orientFromDEF(row->orient()), num, row->name()));
  // The line is clamped at 0 because a negative number would wrap to a huge unsigned one.
  p._rows.back()->_defLine = static_cast<unsigned>(std::max(0, defrLineNumber()));
  return 0;
}

int ParserLEFDEFq::HandleDEFSite(defrCallbackType_e, defiSite* site, void* ud) {
  ParserLEFDEFq& p = self(ud);
  // The number is the count of rows read so far, named ones included: a SITE statement after two
  // ROW statements makes "Anonymous Row 2".
  const std::string rowName = "Anonymous Row " + std::to_string(p._rows.size());
  auto it = p._siteByName.find(std::string_view(site->name()));
  if (it == p._siteByName.end()) {
    zov_report::Echo() << "SITE " << site->name() << " not found" << std::endl;
    return 1;
  }
  if (!p.wholeRowNumbers("SITE", rowName, site->x_num(), site->y_num(), site->x_step(),
                         site->y_step()))
    return 1;
  int dir = 0, num = 0, step = 0;
  // A SITE statement follows the same rules as a ROW: one direction, a count from 1 up, and a step
  // that fits an int after scaling.
  switch (rowShape(site->x_num(), site->y_num(), p.fromDEF(site->x_step()),
                   p.fromDEF(site->y_step()), dir, num, step)) {
    case 1:
      zov_report::Echo() << "Ambiguous site direction for SITE " << site->name() << std::endl;
      return 1;
    case 2:
      p.badRowCount("SITE", rowName, site->x_num(), site->y_num());
      return 1;
    case 3:
      zov_report::Echo() << "Illegal step for SITE " << rowName << std::endl;
      return 1;
    default:
      break;
  }
  double x = p.fromDEF(site->x_orig());
  leftmostSiteFirst(dir, num, step, x);
  p._rows.push_back(new dbRow(it->second, x, p.fromDEF(site->y_orig()), dir, step,
                              orientFromDEF(site->orient()), num, rowName));
  p._rows.back()->_defLine = static_cast<unsigned>(std::max(0, defrLineNumber()));
  return 0;
}

int ParserLEFDEFq::HandleDEFTrack(defrCallbackType_e, defiTrack* track, void* ud) {
  ParserLEFDEFq& p = self(ud);
  // Anything but "X" is taken as the other direction.
  const bool isX = std::strcmp(track->macro(), "X") == 0;
  // One statement gives a separate dbTrack for each of its layers, all with the same start, count
  // and step.
  for (int i = 0; i < track->numLayers(); ++i) {
    auto it = p._layerByName.find(std::string_view(track->layer(i)));
    if (it == p._layerByName.end()) {
      zov_report::Echo() << "Layer " << track->layer(i) << " not found in TRACKS section"
                         << std::endl;
      return 1;
    }
    auto* t = new dbTrack;
    t->_layer = it->second;
    t->_isX = isX;
    t->_start = p.fromDEF(track->x());
    // A count of zero or less becomes 0; cast directly, a negative one would not give a usable
    // unsigned value.
    t->_count = track->xNum() > 0 ? static_cast<unsigned>(track->xNum()) : 0;
    t->_step = p.fromDEF(track->xStep());
    p._tracks.push_back(t);
  }
  return 0;
}

int ParserLEFDEFq::HandleDEFViaStart(defrCallbackType_e, int count, void* ud) {
  ParserLEFDEFq& p = self(ud);
  // "- v ;" is the shortest entry.
  p._defVias.reserve(p._defVias.size() + p.roomFor(count, 6));
  return 0;
}

int ParserLEFDEFq::HandleDEFVia(defrCallbackType_e, defiVia* via, void* ud) {
  ParserLEFDEFq& p = self(ud);
  const std::string name = via->name();
  std::vector<dbLayerGeom*> geoms;
  // Until a dbVia takes them over, the rectangles belong to this function alone, so each way out
  // before that has to call this.
  auto drop = [&geoms] {
    for (dbLayerGeom* g : geoms) delete g;
  };
  for (int i = 0; i < via->numLayers(); ++i) {
    const char* layer = nullptr;
    int xl, yl, xh, yh;
    via->layer(i, &layer, &xl, &yl, &xh, &yh);
    auto it = p._layerByName.find(std::string_view(layer));
    if (it == p._layerByName.end()) {
      zov_report::Echo() << "LAYER " << layer << " defined in VIA " << name << " not found"
                         << std::endl;
      drop();
      return 1;
    }
    geoms.push_back(new dbLayerGeom(
        BBox(p.fromDEF(xl), p.fromDEF(yl), p.fromDEF(xh), p.fromDEF(yh)), *it->second, true));
  }
  // The shape comparison below goes pair by pair, so both lists have to be in the same order
  // whatever order the file wrote the rectangles in.
  std::sort(geoms.begin(), geoms.end(), CompareLayerGeoms());
  // A via that reuses a known name (a LEF via, or an earlier entry) is not
  // read: the known one stays, and a different shape is named. The placer
  // does not use via shapes.
  auto known = p._viaByName.find(std::string_view(name));
  if (known != p._viaByName.end()) {
    const auto& old = known->second->_geoms;
    // A via given by a VIARULE is described by parameters rather than by its rectangles, so its
    // shape cannot be compared here and it counts as different.
    bool same = old.size() == geoms.size() && !via->hasViaRule();
    for (std::size_t k = 0; same && k < old.size(); ++k) {
      const BBox& a = old[k]->_rect;
      const BBox& b = geoms[k]->_rect;
      same = old[k]->_layer == geoms[k]->_layer && std::fabs(a.xMin - b.xMin) <= 1e-4 &&
             std::fabs(a.yMin - b.yMin) <= 1e-4 && std::fabs(a.xMax - b.xMax) <= 1e-4 &&
             std::fabs(a.yMax - b.yMax) <= 1e-4;
    }
    if (!same) {
      std::cout << std::flush;
      zov_report::Echo() << p._defFile << ":" << defrLineNumber() << ": warning: VIAS entry "
                         << name << " has the name of "
                         << (known->second->_fromDEF ? "an earlier entry" : "a LEF via")
                         << " but another shape: the "
                         << (known->second->_fromDEF ? "earlier entry" : "LEF via")
                         << " is kept, this one is not read" << std::endl;
    }
    drop();
    // A reused name is no error: the load goes on, and nets that name the via get the one already
    // known.
    return 0;
  }
  // No resistance is read from a VIAS entry; -1.0 is passed in its place. The rectangles move into
  // the via, whose destructor is responsible for them from here on.
  auto* v = new dbVia(name, -1.0, std::move(geoms));
  v->_fromDEF = true;
  p._defVias.push_back(v);
  p._viaByName.emplace(v->_name, v);
  return 0;
}

// ------------------------------------------------------ components, pins

int ParserLEFDEFq::HandleDEFComponentStart(defrCallbackType_e, int announced, void* ud) {
  ParserLEFDEFq& p = self(ud);
  // Where the section lies: the placed design is written into it.
  dbDEFSection& section = p._db.defComponents.emplace_back();
  // This fills the first half of the section's byte positions; HandleDEFComponentEnd fills the
  // other half in the same entry when the section closes.
  defrStatementBytes(&section.begin, &section.bodyBegin);
  section.line = static_cast<unsigned>(std::max(0, defrLineNumber()));
  // "- c m ;" is the shortest entry: an announced count beyond what the file
  // holds reserves no more than the file can.
  const std::size_t count = p.roomFor(announced, 8);
  if (count > 0) {
    const auto room = static_cast<std::size_t>(static_cast<double>(count) * 1.2);
    p._cells.reserve(room);
    p._placed.reserve(room);
    p._orients.reserve(room);
    p._locations.reserve(room);
    p._cellByName.reserve(room);
    // Six pins per component is only an estimate for the reserve; the vector grows past it when
    // needed.
    p._pins.reserve(p._pins.size() + 6 * count);
  }
  return 0;
}

int ParserLEFDEFq::HandleDEFComponentEnd(defrCallbackType_e, void*, void* ud) {
  // back() is the entry HandleDEFComponentStart added, so that handler must have run for this
  // section first.
  dbDEFSection& section = self(ud)._db.defComponents.back();
  defrStatementBytes(&section.bodyEnd, &section.end);
  return 0;
}

int ParserLEFDEFq::HandleDEFComponent(defrCallbackType_e, defiComponent* comp, void* ud) {
  ParserLEFDEFq& p = self(ud);
  const char* name = comp->id();
  auto mit = p._macroByName.find(std::string_view(comp->name()));
  if (mit == p._macroByName.end()) {
    zov_report::Echo() << "Master cell " << comp->name() << " not found" << std::endl;
    return 1;
  }
  dbMasterCell* master = mit->second;
  // The check comes before anything is allocated for the component, and a second one of the same
  // name stops the read.
  if (p._cellByName.find(std::string_view(name)) != p._cellByName.end()) {
    zov_report::Echo() << "Duplicate declaration of cell " << name << std::endl;
    return 1;
  }
  for (int i = 0; i < comp->numNets(); ++i)
    zov_report::Echo() << "Net connection " << comp->net(i)
                       << " specified in component ignored, unsupported" << std::endl;
  if (comp->hasGenerate())
    zov_report::Echo() << "Component " << name << " GENERATE option ignored, unsupported"
                       << std::endl;
  parserRegion* region = nullptr;
  if (comp->hasRegionBounds()) {
    int size = 0;
    int *xl, *yl, *xh, *yh;
    comp->regionBounds(&size, &xl, &yl, &xh, &yh);
    // The component's own region: the union of its rectangles.
    region = new parserRegion;
    // Component regions draw on the loader's one region counter; CompPairsByRegion orders cells by
    // this index, so two regions must not share a number.
    region->_index = static_cast<int>(p._regionIndex++);
    region->_name = std::string("the region of COMPONENT ") + name;
    region->_line = defrLineNumber();
    for (int i = 0; i < size; ++i)
      region->_rects.emplace_back(p.fromDEF(xl[i]), p.fromDEF(yl[i]), p.fromDEF(xh[i]),
                                  p.fromDEF(yh[i]));
    p._regions.push_back(region);
  }
  // The named region must exist even when the component has rectangles of its own, but it is used
  // only when there are none: a region built above takes precedence.
  if (comp->hasRegionName()) {
    auto rit = p._regionByName.find(std::string_view(comp->regionName()));
    if (rit == p._regionByName.end()) {
      zov_report::Echo() << "REGION " << comp->regionName() << " not found for COMPONENT " << name
                         << std::endl;
      return 1;
    }
    // The component joins the named region's constraint.
    if (!region) region = rit->second;
  }
  // COVER counts as fixed, and fixed implies placed.
  const bool fixed = comp->isFixed() || comp->isCover();
  const bool placed = fixed || comp->isPlaced();
  // The index is the cell's position in _cells. _placed, _orients and _locations run parallel to
  // it, so each cell must push exactly one entry onto each of the four, here and in HandleDEFPin;
  // _fixedCells stores these positions.
  const unsigned index = static_cast<unsigned>(p._cells.size());
  auto* cell = new dbCell(name, index, master, {});
  cell->_defLine = static_cast<unsigned>(std::max(0, defrLineNumber()));
  cell->_pins.reserve(master->_pins.size());
  // The k-th pin of the cell belongs to the k-th pin of its master. Each pin goes into the cell's
  // list and into the loader's list of all pins.
  for (std::size_t k = 0; k < master->_pins.size(); ++k) {
    auto* pin = new dbPin(static_cast<unsigned>(k), master->_pins[k], cell);
    cell->_pins.push_back(pin);
    p._pins.push_back(pin);
  }
  p._cellByName.emplace(cell->_name, cell);
  p._cells.push_back(cell);
  p._placed.push_back(placed);
  p._orients.push_back(orientFromDEF(comp->placementOrient()));
  // An unplaced component gets (-1, -1), which can also be a real coordinate, so _placed is what
  // tells whether the location counts.
  p._locations.push_back(
      placed ? Point(p.fromDEF(comp->placementX()), p.fromDEF(comp->placementY())) : Point(-1, -1));
  if (region) p._cellRegions.emplace_back(cell, region);
  if (fixed) p._fixedCells.push_back(index);
  return 0;
}

int ParserLEFDEFq::HandleDEFPinEnd(defrCallbackType_e, void*, void* ud) {
  // From now on readNet reports an IO pin it does not know at once, instead of keeping it for
  // later.
  self(ud)._pinsRead = true;
  return 0;
}

int ParserLEFDEFq::HandleDEFPin(defrCallbackType_e, defiPin* pin, void* ud) {
  ParserLEFDEFq& p = self(ud);
  const std::string name = pin->pinName();
  p._ioPinNames.insert(name);
  using MT = dbMasterCellType;
  const char* dirWord = "";
  MT::PadSubClass sub = MT::PadUNKNOWN;
  const std::string_view dir = pin->direction();
  if (dir == "INPUT") {
    dirWord = "OUTPUT";
    sub = MT::INPUT;
  } else if (dir == "OUTPUT") {
    dirWord = "INPUT";
    sub = MT::OUTPUT;
  } else if (dir == "INOUT") {
    dirWord = "INOUT";
    sub = MT::INOUT;
  } else if (dir == "FEEDTHRU") {
    dirWord = "INOUT";
  }
  const bool special = pin->hasSpecial();
  const bool fixed = pin->isFixed() || pin->isCover();
  const bool placed = fixed || pin->isPlaced();
  // A pin without a placement gets DBL_MAX for both coordinates, unlike an unplaced component,
  // which gets -1.
  const Point at = pin->hasPlacement()
                       ? Point(p.fromDEF(pin->placementX()), p.fromDEF(pin->placementY()))
                       : Point(DBL_MAX, DBL_MAX);
  const std::string use = pin->hasUse() ? pin->use() : "SIGNAL";
  if (use == "TIEOFF") {
    zov_report::Echo() << "Illegal USE specification " << use << " for PIN " << name << std::endl;
    return 1;
  }
  std::vector<dbPin*> local;
  if (pin->numLayer() > 0) {
    // One fake pin holds the rectangles of every LAYER of the pin.
    BBox box;
    std::vector<dbLayerGeom*> ports;
    for (int i = 0; i < pin->numLayer(); ++i) {
      auto lit = p._layerByName.find(std::string_view(pin->layer(i)));
      if (lit == p._layerByName.end()) {
        zov_report::Echo() << "Layer " << pin->layer(i) << " not found for pin " << name
                           << std::endl;
        for (dbLayerGeom* g : ports) delete g;
        return 1;
      }
      int ixl, iyl, ixh, iyh;
      pin->bounds(i, &ixl, &iyl, &ixh, &iyh);
      const double xl = p.fromDEF(ixl), yl = p.fromDEF(iyl), xh = p.fromDEF(ixh),
                   yh = p.fromDEF(iyh);
      // The rectangle goes into `ports` at once, so that it is freed with the others if a later
      // LAYER is unknown.
      ports.push_back(new dbLayerGeom(BBox(xl, yl, xh, yh), *lit->second, false));
      if (xl > xh || yl > yh) {
        zov_report::Echo() << "I/O pin " << name
                           << " has empty bounding box, adding (0, 0) to avoid crash" << std::endl;
        box.add(0, 0);
      } else {
        box.add(xl, yl);
        box.add(xh, yh);
      }
    }
    if (p._ioPinCells.find(std::string_view(name)) != p._ioPinCells.end()) {
      zov_report::Echo() << "Duplicate IO pin name " << name << std::endl;
      for (dbLayerGeom* g : ports) delete g;
      return 1;
    }
    // Names the run gives its own stand-ins; one a component or macro also
    // has gets a suffix once the whole DEF is read.
    const std::string masterName = kFakeMaster + name;
    const std::string cellName = std::string(kIOPinCellPrefix) + name;
    // The pin's centre is that of the box around all its rectangles: a box from (0, 0) to (200,
    // 100) gives (100, 50).
    const Point center((box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2);
    auto* mp =
        new dbMasterPin(std::string(kIOPinMasterPinPrefix) + name,
                        dbMasterPinType(dirWord, use.c_str(), ""), box, center, std::move(ports));
    p._db.design._pinLib.push_back(mp);
    // The site _extPinSite is also a marker: readNet leaves out cells whose master has it when it
    // connects a ( * pin ) to all components.
    auto* mc = new dbMasterCell(masterName, MT::EXTPIN, sub, 0, 0, Point(0, 0), {mp}, {},
                                Symmetry(), p._extPinSite);
    // Master pin and master cell refer to each other, so the pin is made first and linked back
    // once the cell exists. The instance pin and its cell are joined the same way below.
    mp->_cell = mc;
    p._db.design._cellLib.push_back(mc);
    auto* ipin = new dbPin(static_cast<unsigned>(p._pins.size()), mp);
    p._pins.push_back(ipin);
    local.push_back(ipin);
    const unsigned index = static_cast<unsigned>(p._cells.size());
    auto* cell = new dbCell(cellName, index, mc, local);
    cell->_defLine = static_cast<unsigned>(std::max(0, defrLineNumber()));
    ipin->_cell = cell;
    p._ioPinCells.emplace(name, cell);
    p._cells.push_back(cell);
    p._placed.push_back(placed);
    p._orients.push_back(orientFromDEF(pin->orient()));
    p._locations.push_back(at);
    if (fixed) p._fixedCells.push_back(index);
  }
  auto& map = special ? p._snetByName : p._netByName;
  const std::string_view netName = pin->netName();
  dbNet* net = nullptr;
  // The net may not have been read yet. One made here is found by name when its NETS or
  // SPECIALNETS entry arrives, so pins and nets can come in either order.
  auto nit = map.find(netName);
  if (nit != map.end()) {
    net = nit->second;
    net->_pins.insert(net->_pins.end(), local.begin(), local.end());
  } else {
    unsigned& counter = special ? p._snetIndex : p._netIndex;
    net = new dbNet(std::string(netName), counter++, dbNetType(use.c_str()), local);
    map.emplace(net->_name, net);
    (special ? p._snets : p._nets).push_back(net);
  }
  if (local.empty()) net->_hasLogicalPin = true;
  for (dbPin* ip : local) ip->_net = net;
  // The net may be in the other section too: one net.
  auto& other = special ? p._netByName : p._snetByName;
  // The regular net is always the one that takes the pins, whichever section this pin names. The
  // back pointers had to be set just above, as unite moves only pins that point at the special
  // net.
  if (auto tit = other.find(netName); tit != other.end()) {
    if (special)
      unite(*tit->second, *net);
    else
      unite(*net, *tit->second);
  }
  return 0;
}

// ------------------------------------------------------------------ nets

int ParserLEFDEFq::HandleDEFNetStart(defrCallbackType_e, int count, void* ud) {
  ParserLEFDEFq& p = self(ud);
  // "- n ;" is the shortest entry.
  const std::size_t room = p.roomFor(count, 6);
  if (room > 0) {
    p._nets.reserve(p._nets.size() + room);
    p._netByName.reserve(p._netByName.size() + room);
  }
  return 0;
}

namespace {

// Steps shared by nets and special nets: USE, wiring check, connections and
// the net itself. Null when the read must stop.
dbNet* readNet(ParserLEFDEFq& p, defiNet* n, bool special, dbNetType::Use& use) {
  const char* name = n->name();
  if (!netUse(n, use)) {
    zov_report::Echo() << "Unrecognized net type" << std::endl;
    return nullptr;
  }
  // The whole wiring is checked before any net is made or changed. HandleDEFSNet walks the same
  // paths again and uses its layer and via lookups unchecked, so it depends on this pass.
  for (int i = 0; i < n->numPaths(); ++i) {
    defiPath* path = n->path(i);
    path->initTraverse();
    for (int kind = path->next(); kind != DEFIPATH_DONE; kind = path->next()) {
      if (kind == DEFIPATH_LAYER &&
          p._layerByName.find(std::string_view(path->getLayer())) == p._layerByName.end()) {
        zov_report::Echo() << "LAYER " << path->getLayer() << " not found in NET section"
                           << std::endl;
        return nullptr;
      }
      if (kind == DEFIPATH_VIA &&
          p._viaByName.find(std::string_view(path->getVia())) == p._viaByName.end()) {
        zov_report::Echo() << "VIA " << path->getVia() << " not found in NET section" << std::endl;
        return nullptr;
      }
    }
  }
  // This buffer is shared by all entries to save allocations, so it has to be cleared first and
  // its contents last only until the next call.
  std::vector<dbPin*>& pins = p._netPins;
  pins.clear();
  bool logical = false;
  for (int k = 0; k < n->numConnections(); ++k) {
    const std::string_view inst = n->instance(k);
    const std::string_view pinName = n->pin(k);
    // The instance name PIN stands for the IO pins of the design; the pin name is then that of the
    // IO pin.
    const bool io = inst == "PIN";
    if (io) {
      // An IO pin's stand-in has the one pin.
      auto iit = p._ioPinCells.find(pinName);
      if (iit != p._ioPinCells.end()) {
        pins.push_back(iit->second->_pins.front());
        continue;
      }
    }
    // For PIN the component lookup is left out, so a component that happens to have this name is
    // not mistaken for an IO pin.
    auto cit = io ? p._cellByName.end() : p._cellByName.find(inst);
    if (cit != p._cellByName.end()) {
      dbPin* found = nullptr;
      for (dbPin* pin : cit->second->_pins)
        if (pin->_master->_name == pinName) {
          found = pin;
          break;
        }
      if (!found) {
        zov_report::Echo() << "Pin " << pinName << " not found in cell " << inst << " in net "
                           << name << std::endl;
        return nullptr;
      }
      pins.push_back(found);
    } else if (io) {
      // A pin without LAYER is logical; one the PINS section lacks is an
      // error, once that section has been read.
      if (p._ioPinNames.find(n->pin(k)) == p._ioPinNames.end()) {
        if (p._pinsRead) {
          zov_report::Echo() << "IO pin " << n->pin(k) << " not found in net " << name << std::endl;
          return nullptr;
        }
        // PINS has not been read yet, so the name may still turn up. The line is kept because the
        // reader will have moved on by the time the name is looked up. The pin itself joins the
        // net by name in HandleDEFPin.
        p._pendingIOPins.push_back({n->pin(k), name, defrLineNumber()});
      }
      logical = true;
    } else if (inst == "*" && (special || use == dbNetType::POWER || use == dbNetType::GROUND)) {
      // A supply net joins the pin of every component, as in SPECIALNETS.
      for (dbCell* cell : p._cells) {
        if (cell->_master->_site == p._extPinSite) continue;
        for (dbPin* pin : cell->_pins)
          if (pin->_master->_name == pinName) {
            pins.push_back(pin);
            break;
          }
      }
      logical = true;
    } else if (inst == "*") {
      zov_report::Echo() << p._defFile << ":" << defrLineNumber() << ": net " << name
                         << ": the connection ( * " << pinName << " ) of every component is not "
                         << "supported in a net of USE " << (n->hasUse() ? n->use() : "SIGNAL")
                         << ", only in SPECIALNETS and in nets of USE POWER or GROUND; "
                         << "name the components one by one" << std::endl;
      return nullptr;
    } else {
      zov_report::Echo() << "Cell " << inst << " not found in net " << name << std::endl;
      return nullptr;
    }
  }
  auto& map = special ? p._snetByName : p._netByName;
  dbNet* net = nullptr;
  auto nit = map.find(std::string_view(name));
  // The net can exist already, made by a PINS entry or by an earlier entry of the same name; the
  // connections of this entry are then added to it.
  if (nit != map.end()) {
    net = nit->second;
  } else {
    // The type stays UNKNOWN only until the calling handler sets the USE on the net returned. The
    // pin list starts empty, because pins are added below one by one with their back pointers.
    net = new dbNet(name, p._netIndex++, dbNetType(dbNetType::UNKNOWN), {});
    net->_pins.reserve(pins.size());
    map.emplace(net->_name, net);
    if (!special && n->hasWeight()) net->_weight = n->weight();
    (special ? p._snets : p._nets).push_back(net);
  }
  // A net of both sections is one net: its regular net holds the
  // connections of both, its special net the wiring.
  auto& otherMap = special ? p._netByName : p._snetByName;
  auto tit = otherMap.find(std::string_view(name));
  dbNet* twin = tit != otherMap.end() ? tit->second : nullptr;
  // Connections go to the regular net when there is one: for a special net that is its twin,
  // otherwise the net being read holds them itself.
  dbNet* holder = special && twin ? twin : net;
  for (dbPin* pin : pins) {
    // A connection listed twice, or already made by a PINS entry, is not added again.
    if (pin->_net == holder) continue;
    // Being on this net or its twin is allowed, since the two count as one; a third net is an
    // error that stops the read.
    if (pin->_net && pin->_net != net && pin->_net != twin) {
      reportTwoNets(*pin, *net);
      return nullptr;
    }
    // A pin on the other net of this name joins when the two are united.
    if (pin->_net) continue;
    holder->_pins.push_back(pin);
    pin->_net = holder;
  }
  // The mark must be set before the nets are united, so that unite can carry it from the special
  // net to the regular one.
  if (logical) net->_hasLogicalPin = true;
  if (twin && special)
    unite(*twin, *net);
  else if (twin)
    unite(*net, *twin);
  return net;
}

}  // namespace

int ParserLEFDEFq::HandleDEFNet(defrCallbackType_e, defiNet* n, void* ud) {
  // readNet sets this whenever it returns a net, so it is read only after the null check.
  dbNetType::Use use;
  dbNet* net = readNet(self(ud), n, false, use);
  if (!net) return 1;
  net->_type.setUse(use);
  return 0;
}

int ParserLEFDEFq::HandleDEFSNet(defrCallbackType_e, defiNet* n, void* ud) {
  ParserLEFDEFq& p = self(ud);
  dbNetType::Use use;
  dbNet* net = readNet(p, n, true, use);
  if (!net) return 1;
  std::vector<dbLayerGeom*> wiring;
  const dbLayer* layer = nullptr;
  // DBL_MAX means that no width or point has been read yet. These values are declared outside the
  // path loop and carry over from one path to the next.
  double width = DBL_MAX, prevX = DBL_MAX, prevY = DBL_MAX;
  // 0 runs along x, 1 along y, and 2 means that the segment has no direction yet.
  int dir = 2;
  bool hasPoint = false;
  BBox seg;
  std::vector<BBoxExtended> rects;
  std::vector<char> bits;
  // Turns the open segment into a rectangle by half the width on all four sides, the ends
  // included: (0, 0) to (1000, 0) at width 200 gives (-100, -100) to (1100, 100). `bits` runs
  // parallel to `rects` and marks segments that go against the layer's direction.
  auto close = [&](int segDir) {
    const double w = width / 2;
    rects.emplace_back(seg.xMin - w, seg.yMin - w, seg.xMax + w, seg.yMax + w);
    bits.push_back(layer && segDir != layer->_direction);
  };
  for (int i = 0; i < n->numPaths(); ++i) {
    defiPath* path = n->path(i);
    rects.clear();
    bits.clear();
    path->initTraverse();
    for (int kind = path->next(); kind != DEFIPATH_DONE; kind = path->next()) {
      switch (kind) {
        case DEFIPATH_LAYER:
          layer = p._layerByName.find(std::string_view(path->getLayer()))->second;
          // The next point opens a new segment instead of continuing the one before.
          hasPoint = false;
          break;
        case DEFIPATH_WIDTH:
          width = p.fromDEF(path->getWidth());
          break;
        case DEFIPATH_VIA: {
          const dbVia* via = p._viaByName.find(std::string_view(path->getVia()))->second;
          // The via's shapes are relative to its origin, so they are shifted to the last point
          // read; a via element therefore has to follow a point.
          for (const dbLayerGeom* r : via->_geoms)
            wiring.push_back(new dbLayerGeom(BBox(r->_rect.xMin + prevX, r->_rect.yMin + prevY,
                                                  r->_rect.xMax + prevX, r->_rect.yMax + prevY),
                                             *r->_layer, false));
          break;
        }
        case DEFIPATH_POINT: {
          int ix, iy;
          path->getPoint(&ix, &iy);
          const double x = p.fromDEF(ix), y = p.fromDEF(iy);
          // The first point opens a segment of zero size; it takes a second point to give it a
          // direction.
          if (!hasPoint) {
            seg = BBox(x, y, x, y);
            dir = 2;
            prevX = x;
            prevY = y;
            hasPoint = true;
            break;
          }
          int step;
          // Exact comparison of doubles is enough here, since both sides are whole DEF coordinates
          // multiplied by the same scale.
          if (x == prevX)
            step = 1;
          else if (y == prevY)
            step = 0;
          else {
            prevX = x;
            prevY = y;
            seg.add(x, y);
            break;
          }
          // Points in a straight line extend the open segment, so a run of several collinear
          // points ends as one rectangle.
          if (step == dir || dir == 2) {
            dir = step;
          } else {
            // At a turn the finished segment is closed and the next begins at the corner. For (0,
            // 0), (1000, 0), (1000, 500) the first closes with direction 0 and the second starts
            // at (1000, 0) with direction 1.
            close(dir);
            seg = BBox(prevX, prevY, prevX, prevY);
            dir = step;
          }
          prevX = x;
          prevY = y;
          seg.add(x, y);
          break;
        }
        default:
          break;
      }
    }
    // The last segment has no turn after it to close it. One without length, such as a lone point
    // that only carries a via, gives no rectangle.
    if (hasPoint && (seg.xMax - seg.xMin > 1e-4 || seg.yMax - seg.yMin > 1e-4)) close(dir);
    for (std::size_t k = 0; k < rects.size(); ++k) {
      // Neighbouring rectangles overlap at their corner, because each reaches half a width past
      // its ends. The one against the layer's direction gives up the shared part and the other
      // stays whole. Neighbours are taken by position, so `rects` must keep the order of the path.
      if (bits[k]) {
        if (k > 0) rects[k].snip(rects[k - 1]);
        if (k + 1 < rects.size()) rects[k].snip(rects[k + 1]);
      }
      if (layer) wiring.push_back(new dbLayerGeom(BBox(rects[k]), *layer, false));
    }
  }
  net->_type.setUse(use);
  // The net may have wiring from an earlier entry of the same name. The new list replaces it, so
  // the old rectangles are freed first.
  for (dbLayerGeom* g : net->_wiring) delete g;
  net->_wiring = std::move(wiring);
  return 0;
}
