// Loader frame and LEF handlers.
#include "lefdef-loader/ParserLEFDEFq.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "Constraints/fxTypeConstr.h"
#include "Placement/subPlacement.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/zovassert.h"
#include "geometry/outline.h"

// The constructor does the whole load. Leaving this function destroys the loader, which frees its
// vias and regions, while what it handed over stays in the database.
void DB::parseLEFDEFq(const char* lefFile, const char* defFile) {
  ParserLEFDEFq loader(*this, lefFile, defFile);
}

// A via owns its shapes, so a shape must not be put into two vias.
dbVia::~dbVia() {
  for (dbLayerGeom* g : _geoms) delete g;
}

// Orders shapes by layer index, then by xMin, yMin and xMax. The comparisons are exact, without
// tolerance, which keeps the ordering strict as std::sort requires.
bool CompareLayerGeoms::operator()(const dbLayerGeom* a, const dbLayerGeom* b) const {
  if (a->_layer->_index != b->_layer->_index) return a->_layer->_index < b->_layer->_index;
  if (a->_rect.xMin != b->_rect.xMin) return a->_rect.xMin < b->_rect.xMin;
  if (a->_rect.yMin != b->_rect.yMin) return a->_rect.yMin < b->_rect.yMin;
  return a->_rect.xMax < b->_rect.xMax;
}

// Cuts this box back where other covers both corners of one side. For a box (0,0,10,10) and other
// (-1,-1,11,4) the two lower corners are covered, so yMin becomes 4. With all four corners
// covered, or no whole side, the box stays as it is, so a caller can't take an unchanged box to
// mean that the two are apart.
void BBoxExtended::snip(const BBox& other) {
  const bool ll = other.contains(xMin, yMin), lr = other.contains(xMax, yMin);
  const bool ul = other.contains(xMin, yMax), ur = other.contains(xMax, yMax);
  if (ll && lr) {
    if (!ul) yMin = other.yMax;
  } else if (ll && ul) {
    xMin = other.xMax;
  } else if (lr && ur) {
    xMax = other.xMin;
  } else if (ul && ur) {
    yMax = other.yMin;
  }
}

Orient orientFromDEF(int code) {
  static const char* const names[8] = {"N", "W", "S", "E", "FN", "FE", "FS", "FW"};
  if (code < 0 || code > 7) return Orient("N");
  return Orient(names[code]);
}

namespace {

// Does nothing and returns 0, which lets the reader go on. T is the data type of the callback, so
// one template fits the differing signatures that the setters expect.
template <class T>
int inertLEF(lefrCallbackType_e, T, lefiUserData) {
  return 0;
}
template <class T>
int inertDEF(defrCallbackType_e, T, defiUserData) {
  return 0;
}

// The readers hand back the pointer given to them as user data, which has to be the loader itself
// for this cast to hold.
ParserLEFDEFq& self(void* ud) { return *static_cast<ParserLEFDEFq*>(ud); }

}  // namespace

double ParserLEFDEFq::lastLoadSeconds = 0;

ParserLEFDEFq::ParserLEFDEFq(DB& db, const char* lefFile, const char* defFile) : _db(db) {
  const auto start = std::chrono::steady_clock::now();
  // Holds until a LEF UNITS statement replaces it; a length converted before that statement is
  // scaled by this value.
  _db.context._unitsPerMicron = 100;
  _db.defComponents.clear();
  lefparse(lefFile);
  zovuserfatal(
      _lefHasUnits || !_layerByName.empty() || !_siteByName.empty() || !_macroByName.empty(),
      "LEF file " << lefFile << " is empty: it has no UNITS, LAYER, SITE or MACRO");
  _extPinSite = new dbSite("FakedSiteForExtPins", dbSite::PAD, Symmetry(), 0, 0);
  _db.context._sites.push_back(_extPinSite);
  _blockageSite = new dbSite(std::string(kBlockageSiteName), dbSite::CORE, Symmetry(), 0, 0);
  _db.context._sites.push_back(_blockageSite);
  defparse(defFile);
  checkAgainstDie();
  nameStandIns();
  setSupplyNetsApart();
  handOver();
  // The stable sort keeps the cells of one region in the order in which they were recorded.
  if (!_cellRegions.empty())
    std::stable_sort(_cellRegions.begin(), _cellRegions.end(), CompPairsByRegion());
  processRegions(*this);
  lastLoadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Only vias and regions are freed here. Cells, nets and pins are held by pointer and belong to the
// database once handOver has copied the pointers.
ParserLEFDEFq::~ParserLEFDEFq() {
  for (dbVia* v : _lefVias) delete v;
  for (dbVia* v : _defVias) delete v;
  for (parserRegion* r : _regions) delete r;
}

void ParserLEFDEFq::handOver() {
  dbNetlist& nl = _db.design;
  nl._cellLEQs = _cellLEQs;
  nl._cellEEQs = _cellEEQs;
  _db.context._rows = _rows;
  _db.context._tracks = _tracks;
  nl._cells = _cells;
  nl._nets = _nets;
  nl._sNets = _snets;
  nl._pins = _pins;
  _db.spatial.locations = Placement(_locations);
  _db.spatial.locationValid = _placed;
  _db.spatial.orientations = _orients;
  // Fixed cells get a constraint that holds them at the locations just read. The mapping picks
  // them out of all cells by index, and both the sub-placement and the target are taken from the
  // database's placement, so that must be assigned first.
  if (!_fixedCells.empty()) {
    const Mapping map(static_cast<unsigned>(_fixedCells.size()),
                      static_cast<unsigned>(_locations.size()), _fixedCells);
    const Placement locs(map, _db.spatial.locations);
    _db.spatial.constraints.add(
        FixedGroupConstraint(SubPlacement(_db.spatial.locations, map), locs));
  }
}

namespace {

bool supplyUse(const dbNetType& t) {
  return t.getUse() == dbNetType::POWER || t.getUse() == dbNetType::GROUND;
}

}  // namespace

// Moves power and ground nets out of _nets. A net counts as supply if its own use says so or if
// the special net of the same name does. Without such a twin it becomes a special net itself; with
// one, its pins go to the twin and it is deleted. The nets that stay are packed to the front in
// their old order: {a, VDD, b} with VDD as POWER becomes {a, b}.
void ParserLEFDEFq::setSupplyNetsApart() {
  std::size_t kept = 0, apart = 0;
  for (dbNet* net : _nets) {
    auto tit = _snetByName.find(std::string_view(net->_name));
    dbNet* twin = tit != _snetByName.end() ? tit->second : nullptr;
    if (!supplyUse(net->_type) && !(twin && supplyUse(twin->_type))) {
      _nets[kept++] = net;
      continue;
    }
    ++apart;
    // The name leaves the map before the net can be deleted, so no later lookup finds a freed net.
    _netByName.erase(net->_name);
    if (!twin) {
      _snetByName.emplace(net->_name, net);
      _snets.push_back(net);
      continue;
    }
    // The special net of the name takes the connections that both sections
    // gave.
    for (dbPin* pin : net->_pins) {
      // A pin that already points to another net is left out, so it isn't taken from that net or
      // listed twice in the twin.
      if (pin->_net != net) continue;
      twin->_pins.push_back(pin);
      pin->_net = twin;
    }
    if (net->_hasLogicalPin) twin->_hasLogicalPin = true;
    // The twin may lack a supply use of its own; it then takes over the one that brought the net
    // here.
    if (!supplyUse(twin->_type)) twin->_type = net->_type;
    delete net;
  }
  // The slots past kept hold moved or deleted nets and have to go before handOver copies the list.
  _nets.resize(kept);
  if (apart > 0)
    std::cout << "  " << apart << " power or ground net(s) of the DEF are left out of placement"
              << std::endl;
}

// Scales a stored coordinate back to the numbers of the DEF, so that messages can be compared with
// the file: with _defScale 0.1, a stored 50 gives 500.
std::string ParserLEFDEFq::defNum(double v) const { return fmtCoord(v / _defScale); }

// Only reports; no cell or region is changed. It warns about fixed cells and regions that are not
// wholly inside the die and needs the loader's cells, locations, orientations and regions
// complete.
void ParserLEFDEFq::checkAgainstDie() const {
  const BBox& die = _db.context._bbox;
  // A DEF without DIEAREA sets no bound.
  if (die.isEmpty()) return;
  // A polygon die is judged by its outline, a rectangle by its box.
  const std::vector<Point>& outline = _db.context._dieOutline;
  auto corners = [this](const BBox& b) {
    std::ostringstream os;
    os << "( " << defNum(b.xMin) << " " << defNum(b.yMin) << " ) ( " << defNum(b.xMax) << " "
       << defNum(b.yMax) << " )";
    return os.str();
  };
  std::string dieText;
  for (const Point& p : outline) dieText += "( " + defNum(p.x) + " " + defNum(p.y) + " ) ";
  // Each outline corner was added with a blank after it, and the last blank is cut off.
  dieText = outline.empty() ? corners(die) : dieText.substr(0, dieText.size() - 1);
  // Inside, its edges included, beyond rounding.
  auto holds = [&die, &outline](const BBox& b) {
    if (!die.contains(b)) return false;
    if (outline.empty()) return true;
    // The tolerance grows with the largest coordinate of the box: 1e-6 up to a magnitude of 1, and
    // 2 units at 2000000. The bounding box test before it is the cheaper one and settles a
    // rectangular die alone.
    const double far =
        std::max({std::fabs(b.xMin), std::fabs(b.yMin), std::fabs(b.xMax), std::fabs(b.yMax)});
    return outlineHoldsBox(outline, b, 1e-6 * std::max(1.0, far));
  };
  // Sharing area with the die.
  auto meets = [&die, &outline](const BBox& b) {
    // The strict comparisons make boxes that only touch along an edge count as apart.
    if (!(std::min(b.xMax, die.xMax) > std::max(b.xMin, die.xMin) &&
          std::min(b.yMax, die.yMax) > std::max(b.yMin, die.yMin)))
      return false;
    return outline.empty() || outlineMeetsBox(outline, b);
  };
  // A fixed cell outside the die stays where the DEF puts it, an obstacle to
  // nothing the placer places: said once, for the first.
  const dbCell* first = nullptr;
  BBox firstBox;
  bool firstApart = false;
  unsigned outside = 0;
  for (unsigned i : _fixedCells) {
    const dbCell& c = *_cells[i];
    const dbMasterCell& m = *c._master;
    if (m._site == _extPinSite || m._site == _blockageSite) continue;
    // A quarter turn swaps the sides: a macro 4 wide and 10 high at (0,0) spans 10 by 4. The
    // location is the lower left corner of the turned cell.
    const bool turned = _orients[i].isRotated90();
    const Point& at = _locations[i];
    const BBox box(at.x, at.y, at.x + (turned ? m._height : m._width),
                   at.y + (turned ? m._width : m._height));
    if (holds(box)) continue;
    // Every such cell is counted, but only the first is kept for the message.
    if (outside++ > 0) continue;
    first = &c;
    firstBox = box;
    firstApart = !meets(box);
  }
  if (first) {
    std::cout << std::flush;
    zov_report::Echo() << _defFile << ":" << first->_defLine << ": warning: component "
                       << first->_name << " is FIXED at ( " << defNum(firstBox.xMin) << " "
                       << defNum(firstBox.yMin) << " ), where its macro " << first->_master->_name
                       << " spans " << corners(firstBox)
                       << (firstApart ? ", outside" : ", partly outside") << " the DIEAREA "
                       << dieText << "; it stays there (" << outside << " such fixed component(s))"
                       << std::endl;
  }
  // Members of each region, how many and the first; a group's soft limits
  // copy the region they hold to, under its name and line.
  struct Members {
    unsigned count = 0;
    const dbCell* first = nullptr;
  };
  std::map<std::pair<int, std::string_view>, Members> members;
  for (const auto& [cell, region] : _cellRegions) {
    // Keyed by line and name instead of by pointer, so copies of one region share a single count.
    // The views stay valid because the regions live as long as the loader.
    Members& m = members[{region->_line, region->_name}];
    if (m.count++ == 0) m.first = cell;
  }
  std::set<std::pair<int, std::string_view>> told;
  for (const parserRegion* r : _regions) {
    // A region without rectangles has nothing to judge, and told admits a line and name once, so
    // copies give one warning.
    if (r->_rects.empty() || !told.insert({r->_line, r->_name}).second) continue;
    bool inside = true, room = false;
    for (const BBox& b : r->_rects) {
      // The region is inside only if all its rectangles are, while a single rectangle sharing area
      // with the die is enough to leave room for members.
      inside = inside && holds(b);
      room = room || meets(b);
    }
    if (inside) continue;
    std::string rects;
    for (const BBox& b : r->_rects) rects += " " + corners(b);
    const auto it = members.find({r->_line, r->_name});
    std::ostringstream fate;
    if (it == members.end())
      fate << "; no component is in it";
    else if (room)
      fate << ": its members are placed in the part inside";
    else
      fate << ": its " << it->second.count << " member(s), " << it->second.first->_name
           << " the first, cannot be placed in it and are placed in the die";
    std::cout << std::flush;
    zov_report::Echo() << _defFile << ":" << r->_line << ": warning: " << r->_name << rects
                       << (room ? " reaches beyond" : " lies outside") << " the DIEAREA " << dieText
                       << fate.str() << std::endl;
  }
}

void ParserLEFDEFq::nameStandIns() {
  std::unordered_set<std::string_view> cells, masters;
  for (const auto& [name, cell] : _cellByName) cells.insert(name);
  for (const auto& [name, master] : _macroByName) masters.insert(name);
  auto freeName = [](std::string& name, std::unordered_set<std::string_view>& taken) {
    if (taken.count(name)) {
      const std::string base = name;
      for (unsigned k = 1; taken.count(name); ++k) name = base + "_" + std::to_string(k);
    }
    taken.insert(name);
  };
  for (dbCell* c : _cells) {
    dbMasterCell* m = c->_master;
    if (m->_site != _extPinSite && m->_site != _blockageSite) continue;
    freeName(c->_name, cells);
    freeName(m->_name, masters);
  }
}

void ParserLEFDEFq::readFailed(const char* what, const char* fileName) {
  std::cout << what << " parser returns an error" << std::endl;
  zovuserfatalNow("Cannot read " << what << " file " << fileName
                                 << ": the reader stopped at the error reported above");
}

// Limits a count announced in the DEF to what the file could contain. For a count of 1000000 in a
// file of 4000 bytes with 20 bytes per entry, the result is 200. A count of zero or less gives 0,
// as does an unknown file size; entryBytes must not be 0.
std::size_t ParserLEFDEFq::roomFor(int count, std::size_t entryBytes) const {
  if (count <= 0) return 0;
  return std::min(static_cast<std::size_t>(count), _defBytes / entryBytes);
}

// Rounds to the nearest unit, with halves going up: at 100 units per micron, 0.125 gives 13 and
// -0.125 gives -12. The scaled value has to fit an int.
int ParserLEFDEFq::DBconvertUnit(double microns) const {
  return static_cast<int>(std::floor(microns * _db.context._unitsPerMicron + 0.5));
}

int ParserLEFDEFq::lefparse(const char* fileName) {
  FILE* f = std::fopen(fileName, "r");
  zovuserfatal(f != nullptr, "Can't open LEF file " << fileName << ": " << std::strerror(errno));
  lefrInit();
  lefrSetUserData(this);
// Every callback in the list gets the inert handler first. The real handlers must be set
// afterwards, because a later setter replaces the earlier one.
#define ZOV_LEF_INERT(name, type) lefrSet##name##Cbk(&inertLEF<type>);
  LEFR_CALLBACKS(ZOV_LEF_INERT)
#undef ZOV_LEF_INERT
  lefrSetCaseSensitiveCbk(&HandleLEFCaseSensitive);
  lefrSetUnitsCbk(&HandleLEFUnits);
  lefrSetManufacturingCbk(&HandleLEFManufacturing);
  lefrSetLayerCbk(&HandleLEFLayer);
  lefrSetViaCbk(&HandleLEFVia);
  lefrSetMinFeatureCbk(&HandleLEFMinFeature);
  lefrSetSiteCbk(&HandleLEFSite);
  lefrSetArrayCbk(&HandleLEFArray);
  lefrSetMacroCbk(&HandleLEFMacro);
  lefrSetPinCbk(&HandleLEFPin);
  lefrSetObstructionCbk(&HandleLEFObstruction);
  // Set before reading starts, so that handlers can already use the name.
  _lefFile = fileName;
  const int res = lefrRead(f, fileName, this);
  std::fclose(f);
  if (res != 0) readFailed("LEF", fileName);
  std::cout << "LEF file " << fileName << " parsed" << std::endl;
  return 0;
}

// Reads the DEF with the same pattern of inert and real handlers, then settles references that
// could not be judged while reading.
int ParserLEFDEFq::defparse(const char* fileName) {
  FILE* f = std::fopen(fileName, "r");
  zovuserfatal(f != nullptr, "Can't open DEF file " << fileName << ": " << std::strerror(errno));
  struct stat st;
  // The file size serves as the bound in roomFor; if it can't be found, the bound is 0.
  _defBytes =
      fstat(fileno(f), &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  defrInit();
  defrSetUserData(this);
  defrSetAddPathToNet();
#define ZOV_DEF_INERT(name, type) defrSet##name##Cbk(&inertDEF<type>);
  DEFR_CALLBACKS(ZOV_DEF_INERT)
#undef ZOV_DEF_INERT
  defrSetCaseSensitiveCbk(&HandleDEFCaseSensitive);
  defrSetUnitsCbk(&HandleDEFUnits);
  defrSetDesignCbk(&HandleDEFDesign);
  defrSetTechnologyCbk(&HandleDEFTechnology);
  defrSetDieAreaCbk(&HandleDEFDieArea);
  defrSetRowCbk(&HandleDEFRow);
  defrSetSiteCbk(&HandleDEFSite);
  defrSetTrackCbk(&HandleDEFTrack);
  defrSetViaStartCbk(&HandleDEFViaStart);
  defrSetViaCbk(&HandleDEFVia);
  defrSetRegionStartCbk(&HandleDEFRegionStart);
  defrSetRegionCbk(&HandleDEFRegion);
  defrSetComponentStartCbk(&HandleDEFComponentStart);
  defrSetComponentCbk(&HandleDEFComponent);
  defrSetComponentEndCbk(&HandleDEFComponentEnd);
  defrSetPinCbk(&HandleDEFPin);
  defrSetPinEndCbk(&HandleDEFPinEnd);
  defrSetBlockageStartCbk(&HandleDEFBlockagesStart);
  defrSetBlockageCbk(&HandleDEFBlockage);
  defrSetNetStartCbk(&HandleDEFNetStart);
  defrSetNetCbk(&HandleDEFNet);
  defrSetSNetCbk(&HandleDEFSNet);
  defrSetGroupMemberCbk(&HandleDEFGroupMember);
  defrSetGroupCbk(&HandleDEFGroup);
  _defFile = fileName;
  const int res = defrRead(f, fileName, this, 1);
  std::fclose(f);
  if (res != 0) readFailed("DEF", fileName);
  if (_routingBlockages > 0)
    std::cout << "DEF file " << fileName << ": " << _routingBlockages
              << " LAYER blockage(s) are routing blockages and do not restrict placement"
              << std::endl;
  // A blockage can name a component, and this is looked up only after the read, when the
  // components of the file are known. The first name that isn't found ends the load with its line.
  for (const auto& [name, line] : _blockageComponents) {
    if (_cellByName.find(name) != _cellByName.end()) continue;
    std::cout << std::flush;
    zov_report::Echo() << fileName << ":" << line << ": Cell " << name
                       << " not found in blockage (+ COMPONENT " << name << ")" << std::endl;
    readFailed("DEF", fileName);
  }
  // Pins that nets refer to are checked late for the same reason; only names missing from
  // _ioPinNames are an error.
  for (const PendingIOPin& io : _pendingIOPins) {
    if (_ioPinNames.find(io.pin) != _ioPinNames.end()) continue;
    std::cout << std::flush;
    zov_report::Echo() << fileName << ":" << io.line << ": IO pin " << io.pin
                       << " not found in net " << io.net << std::endl;
    readFailed("DEF", fileName);
  }
  std::cout << "DEF file " << fileName << " parsed" << std::endl;
  return 0;
}

// ------------------------------------------------------------ technology

int ParserLEFDEFq::HandleLEFCaseSensitive(lefrCallbackType_e, int value, void* ud) {
  self(ud)._lefCaseSensitive = (value == 1);
  return 0;
}

int ParserLEFDEFq::HandleLEFUnits(lefrCallbackType_e, lefiUnits* u, void* ud) {
  if (u->hasDatabase()) {
    // The number arrives as a double and the cast cuts off the fraction, so the small addition
    // keeps a value such as 999.999995 from becoming 999.
    self(ud)._db.context._unitsPerMicron = static_cast<unsigned>(u->databaseNumber() + 1e-5);
    self(ud)._lefHasUnits = true;
  }
  return 0;
}

int ParserLEFDEFq::HandleLEFManufacturing(lefrCallbackType_e, double grid, void* ud) {
  // A grid of zero or less is stored as 0, so readers of the field need to test for only one
  // value.
  self(ud)._db.context._manufacturingGrid = grid > 0 ? grid : 0.0;
  return 0;
}

// Turns a LEF LAYER into a dbLayer. Type and direction are matched by prefix, so trailing text
// does no harm; an unrecognised or missing type stays -1 and the direction falls back to 2. Absent
// lengths become -1 and absent electrical values DBL_MAX, so code using them must test for these
// marks before calculating.
int ParserLEFDEFq::HandleLEFLayer(lefrCallbackType_e, lefiLayer* l, void* ud) {
  ParserLEFDEFq& p = self(ud);
  int type = -1;
  if (!l->hasType()) {
    zov_report::Echo() << "Error: Layer must have a type" << std::endl;
  } else {
    const std::string_view t = l->type();
    if (t.substr(0, 11) == "MASTERSLICE")
      type = 0;
    else if (t.substr(0, 3) == "CUT")
      type = 1;
    else if (t.substr(0, 7) == "OVERLAP")
      type = 2;
    else if (t.substr(0, 7) == "ROUTING")
      type = 3;
  }
  int dir = 2;
  if (l->hasDirection()) {
    const std::string_view d = l->direction();
    if (d.substr(0, 10) == "HORIZONTAL")
      dir = 0;
    else if (d.substr(0, 8) == "VERTICAL")
      dir = 1;
  }
  // The first declaration wins. Returning before _numLayers is raised keeps the layer indices free
  // of gaps.
  if (p._layerByName.find(std::string_view(l->name())) != p._layerByName.end()) {
    zov_report::Echo() << "Duplicate declaration of layer " << l->name()
                       << " in LEF, tossing this one" << std::endl;
    return 0;
  }
  auto* layer = new dbLayer(l->name(), static_cast<int>(p._numLayers), type, dir);
  layer->_pitch = l->hasPitch() ? p.DBconvertUnit(l->pitch()) : -1;
  layer->_height = l->hasHeight() ? p.DBconvertUnit(l->height()) : -1;
  layer->_width = l->hasWidth() ? p.DBconvertUnit(l->width()) : -1;
  layer->_thickness = l->hasThickness() ? p.DBconvertUnit(l->thickness()) : -1;
  layer->_shrinkage = l->hasShrinkage() ? p.DBconvertUnit(l->shrinkage()) : -1;
  layer->_capMult = l->hasCapMultiplier() ? l->capMultiplier() : DBL_MAX;
  layer->_edgeCap = l->hasEdgeCap() ? l->edgeCap() : DBL_MAX;
  layer->_unitRes = l->hasResistance() ? l->resistance() : DBL_MAX;
  layer->_unitCap = l->hasCapacitance() ? l->capacitance() : DBL_MAX;
  // With several spacings the last one is stored, at index numSpacing() - 1.
  layer->_spacing = l->hasSpacingNumber() ? p.DBconvertUnit(l->spacing(l->numSpacing() - 1)) : -1;
  if (l->numSpacing() > 1)
    zov_report::Echo() << "This version of the parser only supports one spacing declaration in "
                       << "a LAYER section. All but the last one will be ignored. " << std::endl;
  p._layerByName.emplace(layer->_name, layer);
  p._db.context._layers.push_back(layer);
  ++p._numLayers;
  return 0;
}

// Collects the shapes of a via from its layers, which must have been declared before it. Until the
// dbVia takes them over, the shapes belong to this function, so both early returns free them.
int ParserLEFDEFq::HandleLEFVia(lefrCallbackType_e, lefiVia* v, void* ud) {
  ParserLEFDEFq& p = self(ud);
  std::vector<dbLayerGeom*> geoms;
  for (int i = 0; i < v->numLayers(); ++i) {
    auto it = p._layerByName.find(std::string_view(v->layerName(i)));
    if (it == p._layerByName.end()) {
      zov_report::Echo() << "Layer " << v->layerName(i) << " in via " << v->name()
                         << " was not found" << std::endl;
      for (dbLayerGeom* g : geoms) delete g;
      // A non-zero return tells the reader to stop, so an unknown layer ends the load, whereas a
      // duplicate via below is only skipped.
      return 1;
    }
    for (int j = 0; j < v->numRects(i); ++j) {
      const BBox box(p.DBconvertUnit(v->xl(i, j)), p.DBconvertUnit(v->yl(i, j)),
                     p.DBconvertUnit(v->xh(i, j)), p.DBconvertUnit(v->yh(i, j)));
      geoms.push_back(new dbLayerGeom(box, *it->second, true));
    }
  }
  // Sorting makes the order of the shapes depend on layer and position rather than on the order in
  // the LEF.
  std::sort(geoms.begin(), geoms.end(), CompareLayerGeoms());
  if (p._viaByName.find(std::string_view(v->name())) != p._viaByName.end()) {
    zov_report::Echo() << "Duplicate declaration of layer " << v->name()
                       << " in LEF, tossing this one" << std::endl;
    for (dbLayerGeom* g : geoms) delete g;
    return 0;
  }
  auto* via =
      new dbVia(v->name(), v->hasResistance() ? v->resistance() : DBL_MAX, std::move(geoms));
  p._lefVias.push_back(via);
  p._viaByName.emplace(via->_name, via);
  return 0;
}

int ParserLEFDEFq::HandleLEFMinFeature(lefrCallbackType_e, lefiMinFeature* m, void* ud) {
  ParserLEFDEFq& p = self(ud);
  p._db.context._minFeatureX = p.DBconvertUnit(m->one());
  p._db.context._minFeatureY = p.DBconvertUnit(m->two());
  return 0;
}

int ParserLEFDEFq::HandleLEFSite(lefrCallbackType_e, lefiSite* s, void* ud) {
  ParserLEFDEFq& p = self(ud);
  // Stays -1 when the site has no class or an unknown one; the site is still stored.
  int cls = -1;
  if (s->hasClass()) {
    if (std::strcmp(s->siteClass(), "PAD") == 0)
      cls = 0;
    else if (std::strcmp(s->siteClass(), "CORE") == 0)
      cls = 1;
    else
      zov_report::Echo() << "Unknown site class for SITE " << s->name() << std::endl;
  }
  if (p._siteByName.find(std::string_view(s->name())) != p._siteByName.end()) {
    zov_report::Echo() << "Duplicate declaration of site " << s->name()
                       << " in LEF file, tossing this one" << std::endl;
    return 0;
  }
  auto* site =
      new dbSite(s->name(), cls, Symmetry(s->has90Symmetry(), s->hasYSymmetry(), s->hasXSymmetry()),
                 p.DBconvertUnit(s->sizeY()), p.DBconvertUnit(s->sizeX()));
  p._siteByName.emplace(site->_name, site);
  p._db.context._sites.push_back(site);
  return 0;
}

// Stores nothing of the array and only checks that each site it names is known, so the SITE
// statements have to come first. The first unknown name stops the read.
int ParserLEFDEFq::HandleLEFArray(lefrCallbackType_e, lefiArray* a, void* ud) {
  ParserLEFDEFq& p = self(ud);
  for (int i = 0; i < a->numSitePattern(); ++i) {
    const char* name = a->sitePattern(i)->name();
    if (p._siteByName.find(std::string_view(name)) == p._siteByName.end()) {
      zov_report::Echo() << "SITE name " << name << " unrecognized in ARRAY " << a->name()
                         << std::endl;
      return 1;
    }
  }
  return 0;
}
