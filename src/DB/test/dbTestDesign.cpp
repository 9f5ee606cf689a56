/*
 * Builds small in-memory designs in place of parsing LEF/DEF. Builder appends records to the DB it
 * refers to, and since later records point to earlier ones, masters come before cells and cells
 * before nets. Fixed cells are only noted as they are added; finish() turns them into one
 * constraint. DB::parseLEFDEFq ignores its file names and runs the installed filler, or
 * defaultDesign when none is set, so a test has to call setDesign before the load runs.
 */
#include "DB/test/dbTestDesign.h"

#include "Constraints/fxTypeConstr.h"
#include "Placement/subPlacement.h"
#include "testsupport/testFiles.h"

namespace dbtest {

namespace {
// A function-local static, created on first use: one filler serves the whole process and outlasts
// a test unless it is reset.
std::function<void(DB&)>& installed() {
  static std::function<void(DB&)> fill;
  return fill;
}
}  // namespace

void setDesign(std::function<void(DB&)> fill) { installed() = std::move(fill); }

dbLayer* Builder::layer(const char* name, int type, int dir) {
  // The list size before the push is the new layer's index, so index and position agree.
  auto* l = new dbLayer(name, static_cast<int>(_db.context._layers.size()), type, dir);
  _db.context._layers.push_back(l);
  return l;
}

dbSite* Builder::site(const char* name, int cls, double w, double h) {
  // The constructor takes height before width, the reverse of this method's parameters.
  auto* s = new dbSite(name, cls, Symmetry(), h, w);
  _db.context._sites.push_back(s);
  return s;
}

dbMasterCell* Builder::master(const char* name, dbMasterCellType::MClass cls, double w, double h,
                              const std::vector<PinSpec>& pins, dbMasterCellType::PadSubClass sub,
                              const dbSite* site, std::vector<dbLayerGeom*> obstacles) {
  std::vector<dbMasterPin*> mpins;
  for (const PinSpec& p : pins) {
    // Both corners of the box are the pin's centre, so the pin has a position but no area.
    auto* mp = new dbMasterPin(p.name, dbMasterPinType(p.dir, p.use, ""), BBox(p.x, p.y, p.x, p.y),
                               Point(p.x, p.y));
    mpins.push_back(mp);
  }
  auto* m = new dbMasterCell(name, cls, sub, w, h, Point(0, 0), mpins, obstacles, Symmetry(), site);
  // The pins are made before the master that lists them, so their link back can be set only now.
  for (dbMasterPin* mp : mpins) {
    mp->_cell = m;
    _db.design._pinLib.push_back(mp);
  }
  _db.design._cellLib.push_back(m);
  return m;
}

dbCell* Builder::cell(const char* name, dbMasterCell* master, Point at, bool placed, bool fixed,
                      Orient o) {
  // Read before the push, so the index equals the cell's slot in _cells and in the three spatial
  // lists. This holds only while every list grows by one entry per cell.
  const unsigned index = _db.design.getNumCells();
  std::vector<dbPin*> pins;
  for (unsigned k = 0; k < master->_pins.size(); ++k) {
    auto* p = new dbPin(k, master->_pins[k]);
    _db.design._pins.push_back(p);
    pins.push_back(p);
  }
  auto* c = new dbCell(name, index, master, pins);
  for (dbPin* p : pins) p->_cell = c;
  _db.design._cells.push_back(c);
  _db.spatial.locations.points().push_back(at);
  _db.spatial.locationValid.push_back(placed);
  _db.spatial.orientations.push_back(o);
  if (fixed) _fixed.push_back(index);
  return c;
}

// The pin sits at the origin of a zero-size master, so the cell's location is also the pin's
// location.
dbCell* Builder::ioPin(const char* name, const char* pinDir, Point at, bool placed) {
  const std::string n(name);
  auto* mp = new dbMasterPin("FakedMasterPinFor" + n, dbMasterPinType(pinDir, "SIGNAL", ""),
                             BBox(0, 0, 0, 0), Point(0, 0));
  _db.design._pinLib.push_back(mp);
  auto* m = new dbMasterCell("FakedMasterCellFor" + n, dbMasterCellType::EXTPIN,
                             dbMasterCellType::PadUNKNOWN, 0, 0, Point(0, 0), {mp}, {}, Symmetry(),
                             nullptr);
  mp->_cell = m;
  _db.design._cellLib.push_back(m);
  // placed is passed twice: a placed IO pin is also fixed, while an unplaced one stays out of the
  // fixed list.
  return cell(("FakedInstantiatedCellFor" + n).c_str(), m, at, placed, placed);
}

// Finds a pin by a linear scan over the cells. "u1/A" splits into cell u1 and pin A; "in" has no
// slash and becomes FakedInstantiatedCellForin, whose first pin is returned. The result is nullptr
// when nothing matches.
dbPin* Builder::pinOf(const std::string& cellPin) {
  const std::size_t slash = cellPin.find('/');
  const std::string cellName =
      slash == std::string::npos ? "FakedInstantiatedCellFor" + cellPin : cellPin.substr(0, slash);
  for (dbCell* c : _db.design._cells) {
    if (c->_name != cellName) continue;
    if (slash == std::string::npos) return c->_pins.at(0);
    for (dbPin* p : c->_pins)
      if (p->_master->_name == cellPin.substr(slash + 1)) return p;
  }
  return nullptr;
}

dbNet* Builder::net(const char* name, const std::vector<std::string>& pinNames, bool special,
                    bool logicalPin) {
  std::vector<dbPin*> pins;
  // Each name must match a pin already built, because the loop below writes through these
  // pointers.
  for (const std::string& s : pinNames) pins.push_back(pinOf(s));
  auto& list = special ? _db.design._sNets : _db.design._nets;
  // Special and ordinary nets are numbered separately, each from 0.
  auto* n = new dbNet(name, static_cast<unsigned>(list.size()), dbNetType("SIGNAL"), pins);
  n->_hasLogicalPin = logicalPin;
  for (dbPin* p : pins) p->_net = n;
  list.push_back(n);
  return n;
}

// Call it once, after the last cell: the mapping takes its full size from the locations present
// now, and _fixed is not cleared, so a second call would add the constraint again.
void Builder::finish() {
  if (_fixed.empty()) return;
  const unsigned k = static_cast<unsigned>(_fixed.size());
  const Mapping map(k, _db.spatial.locations.size(), _fixed);
  const Placement locs(map, _db.spatial.locations);
  _db.spatial.constraints.add(FixedGroupConstraint(SubPlacement(_db.spatial.locations, map), locs));
}

void defaultDesign(DB& db) {
  db.context._unitsPerMicron = 1000;
  db.context._bbox = BBox(0, 0, 1000, 1000);
  db.designName = "tiny";
  Builder b(db);
  b.layer("M1", dbLayer::ROUTING, dbLayer::HORIZONTAL);
  b.layer("M2", dbLayer::ROUTING, dbLayer::VERTICAL);
  dbSite* core = b.site("core", dbSite::CORE, 10, 100);
  db.context._rows.push_back(new dbRow(core, 0, 0, 0, 10, Orient("N"), 100, "row0"));
  dbMasterCell* inv = b.master("INVX1", dbMasterCellType::CORE, 20, 100,
                               {{"A", "INPUT", 5, 50}, {"Y", "OUTPUT", 15, 50}},
                               dbMasterCellType::PadUNKNOWN, core);
  // u2 is added before u1, so u2 is cell 0 and u1 is cell 1; index order differs from name order.
  b.cell("u2", inv, Point(40, 0));
  b.cell("u1", inv, Point(120.7, 40.2));
  b.ioPin("in", "OUTPUT", Point(0, 500));
  b.ioPin("out", "INPUT", Point(1000, 500));
  b.net("n1", {"in", "u1/A"});
  b.net("n2", {"u1/Y", "u2/A"});
  b.net("n3", {"u2/Y", "out"});
  b.finish();
}

std::string writeDesignFiles(const std::string& dir, const std::string& def,
                             const std::string& auxExtra) {
  zovtest::writeText(dir + "/a.lef", "VERSION 5.8 ;\n");
  zovtest::writeText(dir + "/a.def", def);
  zovtest::writeText(dir + "/d.aux", "LEFDEF : a.lef a.def\n" + auxExtra);
  return dir + "/d.aux";
}

}  // namespace dbtest

// Stand-in for the LEF/DEF loader: fills the hand-made design.
void DB::parseLEFDEFq(const char*, const char*) {
  // An empty std::function tests false, which is how setDesign(nullptr) brings back the default
  // design.
  auto& fill = dbtest::installed();
  if (fill)
    fill(*this);
  else
    dbtest::defaultDesign(*this);
}
