// Listings of a filled design database on standard output.
#include <algorithm>
#include <iostream>

#include "lefdef-loader/ParserLEFDEFq.h"

namespace {

using std::cout;

// Writes a filled design database to standard output as indented text, with a separate listing
// each for layers, sites, pins, cells, rows, tracks, nets and spatial data. Each listing walks one
// container of the `DB` in stored order and follows pointers from instances to their masters, so
// those links must be set before it is called. The helpers turn enum values into words and derive
// facts the database does not hold directly, such as a cell's timing flags or the pin it shares
// with a net. The listings take the database as const and keep no state between calls, so they can
// run in any order.
const char* tf(bool b) { return b ? "true" : "false"; }
// Makes the stream print the value as unsigned: a stored -1 comes out as 4294967295 where int has
// 32 bits.
unsigned u32(int v) { return static_cast<unsigned>(v); }

// The words are those of the listing, not always the enumerator's: FEEDTHRU prints as FEEDTHROUGH.
// A shape outside the three cases gives UNKNOWN, so a pin always gets a Shape line with a word in
// it.
const char* shapeText(const dbMasterPinType& t) {
  switch (t.getShape()) {
    case dbMasterPinType::ABUTMENT:
      return "ABUTMENT";
    case dbMasterPinType::FEEDTHRU:
      return "FEEDTHROUGH";
    case dbMasterPinType::RING:
      return "RING";
    default:
      return "UNKNOWN";
  }
}
// Uses the raw enum value as an index, so the order of `words` must follow the enumerators'
// values. A new use needs its word at the matching place and a higher bound in the check below.
const char* useText(const dbMasterPinType& t) {
  static const char* const words[] = {"SIGNAL", "ANALOG", "POWER", "GROUND", "CLOCK", "TIEOFF"};
  const unsigned u = t.getUse();
  // The value is held as unsigned, so one bound covers both ends: a negative value would turn into
  // a large number and also give UNKNOWN.
  return u < 6 ? words[u] : "UNKNOWN";
}
// Indexed by the raw direction like `useText`: 0 prints OUTPUT, 2 prints INOUT, and 5 or more
// prints UNKNOWN. The order must stay in step with the enumerators.
const char* dirText(const dbMasterPinType& t) {
  static const char* const words[] = {"OUTPUT", "INPUT", "INOUT", "OUTPUT TRISTATE", "FEEDTHROUGH"};
  const unsigned d = t.getDir();
  return d < 5 ? words[d] : "UNKNOWN";
}
// An INOUT pin counts here and in `isOutput` too, so the two are not opposites. A feedthrough pin
// is neither.
bool isInput(const dbMasterPinType& t) {
  return t.getDir() == dbMasterPinType::INPUT || t.getDir() == dbMasterPinType::INOUT;
}
// A tristate output drives the net at times, so it counts as an output, but unlike INOUT it is not
// an input.
bool isOutput(const dbMasterPinType& t) {
  return t.getDir() == dbMasterPinType::OUTPUT || t.getDir() == dbMasterPinType::INOUT ||
         t.getDir() == dbMasterPinType::OUTPUT_TRISTATE;
}

// Prints one shape of a pin's port or of a special net's wiring. The layer pointer is followed
// without a test, so each geometry must have its layer set.
void printGeom(const dbLayerGeom& g) {
  cout << "\t\tLAYER " << g._layer->_name << "\n";
  cout << "\t\t\tIsVia: " << tf(g._isVia) << "\n";
  cout << "\t\t\tRECT: " << g._rect.xMin << " " << g._rect.yMin << " " << g._rect.xMax << " "
       << g._rect.yMax << "\n";
  // The label is printed even when the polygon has no points; a plain rectangle then shows an
  // empty POLY line.
  cout << "\t\t\tPOLY: ";
  for (const Point& p : g._polygon) cout << p.x << "," << p.y << " ";
  cout << "\n";
}

// Shared by the site listing and the row listing, which differ in depth; `indent` goes in front of
// each line.
void printSiteLines(const dbSite& s, const char* indent) {
  // The class is tested value by value, so a site of neither class gets no SiteType line at all.
  if (s._class == dbSite::PAD) cout << indent << "SiteType: PAD\n";
  if (s._class == dbSite::CORE) cout << indent << "SiteType: CORE\n";
  cout << indent << "SiteSymmetry: X: " << tf(s._symmetry.x()) << " Y: " << tf(s._symmetry.y())
       << " R90: " << tf(s._symmetry.rot90()) << "\n";
  cout << indent << "Width: " << s._width << "\n";
  cout << indent << "Height: " << s._height << "\n";
}

// The pin joining the cell to the net.
const dbPin* joining(const dbCell& c, const dbNet& n) { return n.commonPin(&c); }

// Facts about a cell that are worked out for the listing. They start false, so `flagsOf` sets just
// those that hold.
struct CellFlags {
  bool timing = false, latch = false, ignored = false, inPad = false, outPad = false;
};

// Derives the flags from the cell's own type, its master's class and, for pads of unknown
// direction, the pins that join it to its nets. It is computed afresh on each call, so it reflects
// the nets as they are at that moment.
CellFlags flagsOf(const dbCell& c) {
  CellFlags f;
  // A cell without nets takes no part in timing, so every flag stays false, even for a pad whose
  // type names its direction.
  if (c._nets.empty()) return f;
  f.timing = true;
  const unsigned cls = c._type.getClass(), sub = c._type.getSubClass();
  // Paths start or end at sequential core cells (SC) and at pads of known direction, so both count
  // as latch nodes. A pad of subclass IOUNKNOWN does not, even if its pins reveal a direction
  // below.
  f.latch = (cls == dbCellType::CORE && sub == dbCellType::SC) ||
            (cls == dbCellType::IO &&
             (sub == dbCellType::PI || sub == dbCellType::PO || sub == dbCellType::PIO));
  const auto mcls = c._master->_type.getClass();
  // The cell's type settles the first case and the master's class the other three, so a connected
  // BLOCK is a timing node and an ignored one at the same time.
  f.ignored = (cls == dbCellType::IO && sub == dbCellType::IOOTHER) ||
              mcls == dbMasterCellType::COVER || mcls == dbMasterCellType::RING ||
              mcls == dbMasterCellType::BLOCK;
  if (cls == dbCellType::IO) {
    f.inPad = sub == dbCellType::PI || sub == dbCellType::PIO;
    f.outPad = sub == dbCellType::PO || sub == dbCellType::PIO;
    // The type does not tell the direction, so the connected pins do. The results are combined
    // with "or" over all nets: an input pin on one net and a tristate output on another make the
    // pad both, as a single INOUT pin does. Nets without a common pin are passed over.
    if (sub == dbCellType::IOUNKNOWN)
      for (const dbNet* n : c._nets)
        if (const dbPin* p = joining(c, *n)) {
          f.inPad = f.inPad || isInput(p->_master->_type);
          f.outPad = f.outPad || isOutput(p->_master->_type);
        }
  }
  return f;
}

// The cell details inside a special net's listing. Sizes, degrees and delays come from the master,
// while the type, index and counts are the cell's own.
void printCellBody(const dbCell& c, const char* ind) {
  const CellFlags f = flagsOf(c);
  const dbMasterCell& m = *c._master;
  cout << ind << "Type: " << static_cast<const char*>(c._type) << "\n";
  cout << ind << "Index: " << c._index << "\n";
  cout << ind << "Height: " << m._height << "\n";
  cout << ind << "Width: " << m._width << "\n";
  cout << ind << "Indegree: " << u32(m._inDegree) << "\n";
  cout << ind << "Outdegree: " << u32(m._outDegree) << "\n";
  cout << ind << "NumNets: " << c._nets.size() << "\n";
  cout << ind << "NumPins: " << c._pins.size() << "\n";
  cout << ind << "RiseDelay: " << m._riseDelay << "\n";
  cout << ind << "FallDelay: " << m._fallDelay << "\n";
  cout << ind << "TimingNode: " << tf(f.timing) << "\n";
  cout << ind << "LatchNode: " << tf(f.latch) << "\n";
  cout << ind << "IgnoredTimingNode: " << tf(f.ignored) << "\n";
  // Pad directions are shown for IO cells alone; for others `flagsOf` leaves both false, and the
  // lines would say nothing.
  if (c._type.isIO()) {
    cout << ind << "InputPad: " << tf(f.inPad) << "\n";
    cout << ind << "OutputPad: " << tf(f.outPad) << "\n";
    cout << ind << "Pins: \n";
  }
}

// The part of the listing that ordinary and special nets share. It ends with the CELLS heading, so
// the caller must print the cells right after it.
void printNetHead(const dbNet& n) {
  const unsigned cells = n.getNumCells();
  cout << "\tType: " << static_cast<const char*>(n._type) << "\n";
  cout << "\tNumCells: " << cells << "\n";
  cout << "\tNumPins: " << n.getNumPins() << "\n";
  // The degree is the number of cells on the net, not of pins, so it repeats NumCells and can
  // differ from NumPins.
  cout << "\tDegree: " << cells << "\n";
  cout << "\tIndex: " << n._index << "\n";
  cout << "\tNumOut: " << n._numOut << "\n";
  cout << "\tNumInOut: " << n._numInOut << "\n";
  // Inputs are not read from a counter here but are what remains of the cells: 5 cells with 1
  // output and 1 inout give 3 inputs.
  cout << "\tNumIn: " << cells - n._numOut - n._numInOut << "\n";
  cout << "\tHasLogicalPin: " << unsigned(n._hasLogicalPin) << " " << tf(n._hasLogicalPin) << "\n";
  cout << "\tCELLS: \n";
}

// Describes a cell as seen from one net: after its name come the direction and electrical values
// of the pin that joins them.
void printNetCell(const dbNet& n, const dbCell& c) {
  cout << "\t\t" << c._name << "\n";
  const dbPin* p = joining(c, n);
  // Without a common pin there is nothing more to tell, and the name alone stands in the list.
  if (!p) return;
  const dbMasterPin& mp = *p->_master;
  cout << "\t\t\tCommonPin: " << mp._name << "\n";
  cout << "\t\t\tCommonPinInput: " << tf(isInput(mp._type)) << "\n";
  cout << "\t\t\tCommonPinOutput: " << tf(isOutput(mp._type)) << "\n";
  cout << "\t\t\tInputCap: " << mp._inputCap << "\n";
  // A single figure for the driver, the larger of its two resistances: rise 2.0 and fall 3.5 print
  // 3.5.
  cout << "\t\t\tDriverResist: " << std::max(mp._riseResist, mp._fallResist) << "\n";
}

}  // namespace

void ParserLEFDEFq::printDBLayers(const DB* db) {
  static const char* const types[] = {"MASTERSLICE", "CUT", "OVERLAP", "ROUTING"};
  for (const dbLayer* l : db->context._layers) {
    cout << "LAYER: " << l->_name << "\n";
    // The bounds guard the table lookup. A layer with a type outside 0 to 3 is still listed, just
    // without a LayerType line.
    if (l->_type >= 0 && l->_type < 4) cout << "\tLayerType: " << types[l->_type] << "\n";
    // Any direction other than 0 and 1 counts as no preference, so unlike the type this line is
    // always there.
    cout << "\tLayerDirection: "
         << (l->_direction == 0   ? "HORIZONTAL"
             : l->_direction == 1 ? "VERTICAL"
                                  : "NOPREFERRED")
         << "\n";
    cout << "\tLayerPitch: " << u32(l->_pitch) << "\n";
    cout << "\tLayerWidth: " << u32(l->_width) << "\n";
    cout << "\tLayerHeight: " << u32(l->_height) << "\n";
    cout << "\tLayerThickness: " << u32(l->_thickness) << "\n";
    cout << "\tLayerShrinkage: " << u32(l->_shrinkage) << "\n";
    cout << "\tLayerCapMult: " << l->_capMult << "\n";
    cout << "\tLayerEdgeCap: " << l->_edgeCap << "\n";
    cout << "\tLayerSpacing: " << u32(l->_spacing) << "\n";
    cout << "\tLayerUnitRes: " << l->_unitRes << "\n";
    cout << "\tLayerUnitCap: " << l->_unitCap << "\n";
    cout << "\tLayerIndex: " << u32(l->_index) << "\n";
  }
  cout << "\n";
}

void ParserLEFDEFq::printDBSites(const DB* db) {
  for (const dbSite* s : db->context._sites) {
    cout << "SITE " << s->_name << "\n";
    printSiteLines(*s, "\t");
  }
  cout << "\n";
}

// Each class is a group of master pins, numbered from 0 by its place in the container. The numbers
// are made up while printing and are not stored with the pins.
void ParserLEFDEFq::printDBPinLEQs(const DB* db) {
  unsigned k = 0;
  for (const auto& c : db->design._pinLEQs) {
    cout << "CLASS " << k++ << "\n";
    for (const dbMasterPin* p : c) cout << "\tPIN " << p->_name << "\n";
  }
}

void ParserLEFDEFq::printDBPinLib(const DB* db) {
  for (const dbMasterPin* p : db->design._pinLib) {
    cout << "PIN " << p->_name << "\n";
    cout << "\tType: " << static_cast<const char*>(p->_type) << "\n";
    // A master pin may have no master cell; the line then keeps its label with an empty name.
    cout << "\tMasterCell: " << (p->_cell ? p->_cell->_name : std::string()) << "\n";
    cout << "\tCenter: X: " << p->_center.x << " Y: " << p->_center.y << "\n";
    cout << "\tBox: " << p->_bbox.xMin << " " << p->_bbox.yMin << " " << p->_bbox.xMax << " "
         << p->_bbox.yMax << "\n";
    cout << "\tRiseDelay: " << p->_riseDelay << "\n";
    cout << "\tFallDelay: " << p->_fallDelay << "\n";
    cout << "\tRiseResist: " << p->_riseResist << "\n";
    cout << "\tFallResist: " << p->_fallResist << "\n";
    cout << "\tInputCap: " << p->_inputCap << "\n";
    cout << "\tShape: " << shapeText(p->_type) << "\n";
    cout << "\tUSE: " << useText(p->_type) << "\n";
    cout << "\tDirection: " << dirText(p->_type) << "\n";
    // Tells just whether the pin has a must-join partner, not which pin that is.
    cout << "\tMustJoin: " << tf(p->_mustJoin != nullptr) << "\n";
    cout << "\tPORTS: \n";
    for (const dbLayerGeom* g : p->_ports) printGeom(*g);
  }
  cout << "\n";
}

void ParserLEFDEFq::printDBCellLib(const DB* db) {
  for (const dbMasterCell* m : db->design._cellLib) {
    cout << "MACRO " << m->_name << "\n";
    cout << "\tNumPins: " << m->_pins.size() << "\n";
    cout << "\tWidth: " << m->_width << "\n";
    cout << "\tHeight: " << m->_height << "\n";
    cout << "\tInDegree: " << u32(m->_inDegree) << "\n";
    cout << "\tOutDegree: " << u32(m->_outDegree) << "\n";
    cout << "\tType: " << static_cast<const char*>(m->_type) << "\n";
    cout << "\tRiseDelay: " << m->_riseDelay << "\n";
    cout << "\tFallDelay: " << m->_fallDelay << "\n";
    // The site is optional for a macro, so the pointer is tested before its name is read.
    cout << "\tSite: " << (m->_site ? m->_site->_name : std::string()) << "\n";
  }
}

namespace {
// Serves both the LEQ and the EEQ listing, which hold their classes in the same form. Classes are
// numbered from 0 in each listing separately, so CLASS 0 of one has no tie to CLASS 0 of the
// other.
void printCellClasses(const std::vector<std::vector<dbMasterCell*>>& classes) {
  unsigned k = 0;
  for (const auto& c : classes) {
    cout << "CLASS " << k++ << "\n";
    for (const dbMasterCell* m : c) cout << "\tMACRO " << m->_name << "\n";
  }
}
}  // namespace

void ParserLEFDEFq::printDBCellLEQs(const DB* db) { printCellClasses(db->design._cellLEQs); }
void ParserLEFDEFq::printDBCellEEQs(const DB* db) { printCellClasses(db->design._cellEEQs); }

void ParserLEFDEFq::printDBRows(const DB* db) {
  for (const dbRow* r : db->context._rows) {
    cout << "ROW " << r->_name << "\n";
    cout << "\tOrigin: " << Point(r->_x, r->_y) << "\n";
    // An unknown direction is reported on standard error and the row's listing goes on without a
    // Direction line.
    if (r->_direction == 0)
      cout << "\tDirection: HORIZ\n";
    else if (r->_direction == 1)
      cout << "\tDirection: VERT\n";
    else
      std::cerr << "printDBRows: Error, unrecognized direction\n";
    cout << "\tSpacing: " << r->_spacing << "\n";
    cout << "\tOrientation: " << r->_orientation << "\n";
    // The spacing runs from one site's start to the next, so the last site adds its width rather
    // than a full step. With 10 sites, spacing 400 and width 380 the length is 9 * 400 + 380 =
    // 3980.
    cout << "\tLength: " << (r->_numSites - 1) * r->_spacing + r->_site->_width << "\n";
    cout << "\tNumSites: " << r->_numSites << "\n";
    cout << "\tSITE " << r->_site->_name << "\n";
    printSiteLines(*r->_site, "\t\t");
  }
  cout << "\n";
}

// Lists each cell with its master's data, its pins and then its nets. The flags are worked out
// once per cell, before any of its lines is printed.
void ParserLEFDEFq::printDBCells(const DB* db) {
  for (const dbCell* c : db->design._cells) {
    const CellFlags f = flagsOf(*c);
    const dbMasterCell& m = *c->_master;
    cout << "CELL " << c->_name << "\n";
    cout << "\tMaster: " << m._name << "\n";
    cout << "\tNumNets: " << c->_nets.size() << "\n";
    cout << "\tNumPins: " << c->_pins.size() << "\n";
    cout << "\tIndex: " << c->_index << "\n";
    cout << "\tType: " << static_cast<const char*>(c->_type) << "\n";
    cout << "\tHeight: " << m._height << "\n";
    cout << "\tWidth: " << m._width << "\n";
    cout << "\tInDegree: " << u32(m._inDegree) << "\n";
    cout << "\tOutDegree: " << u32(m._outDegree) << "\n";
    cout << "\tRiseDelay: " << m._riseDelay << "\n";
    cout << "\tFallDelay: " << m._fallDelay << "\n";
    cout << "\tTimingNode: " << tf(f.timing) << "\n";
    cout << "\tLatchNode: " << tf(f.latch) << "\n";
    cout << "\tIgnoredTimingNode: " << tf(f.ignored) << "\n";
    if (c->_type.isIO()) {
      cout << "\tInputPad: " << tf(f.inPad) << "\n";
      cout << "\tOutputPad: " << tf(f.outPad) << "\n";
      cout << "\tPins: \n";
    }
    for (const dbPin* p : c->_pins) cout << "\t\tPIN " << p->_master->_name << "\n";
    for (const dbNet* n : c->_nets) {
      cout << "\t\tNET " << n->_name << "\n";
      const dbPin* p = joining(*c, *n);
      // The net's name is already out; a net that has no pin in common with the cell gets no
      // further lines.
      if (!p) continue;
      cout << "\t\t\tCommonPin: " << p->_master->_name << "\n";
      cout << "\t\t\tCellInput: " << tf(isInput(p->_master->_type)) << "\n";
      cout << "\t\t\tCellOutput: " << tf(isOutput(p->_master->_type)) << "\n";
    }
  }
}

void ParserLEFDEFq::printDBTracks(const DB* db) {
  for (const dbTrack* t : db->context._tracks) {
    cout << "TRACK\n";
    cout << "\tLayer: " << t->_layer->_name << "\n";
    cout << "\tStart: " << t->_start << "\n";
    cout << "\tNumTracks: " << t->_count << "\n";
    cout << "\tSpacing: " << t->_step << "\n";
    // A track pattern that steps along x consists of vertical lines, hence the negation.
    cout << "Horizontal: " << tf(!t->_isX) << "\n";
  }
}

// Most values come from the master pin, so pins of like cells show the same ones. The index and
// the net belong to the pin itself.
void ParserLEFDEFq::printDBPins(const DB* db) {
  cout << "TOTALPINS: " << db->design._pins.size() << "\n";
  for (const dbPin* p : db->design._pins) {
    const dbMasterPin& mp = *p->_master;
    cout << "PIN " << mp._name << "\n";
    cout << "\tType: " << static_cast<const char*>(mp._type) << "\n";
    cout << "\tIndex: " << p->_index << "\n";
    cout << "\tMasterCell: " << (mp._cell ? mp._cell->_name : std::string()) << "\n";
    cout << "\tRiseDelay: " << mp._riseDelay << "\n";
    cout << "\tFallDelay: " << mp._fallDelay << "\n";
    cout << "\tRiseResist: " << mp._riseResist << "\n";
    cout << "\tFallResist: " << mp._fallResist << "\n";
    cout << "\tInputCap: " << mp._inputCap << "\n";
    cout << "\tConnected: " << tf(p->_net != nullptr) << "\n";
    // An unconnected pin has a null net, so the name is read just after this test.
    if (p->_net) cout << "\t\tNet: " << p->_net->_name << "\n";
    cout << "\tShape: " << shapeText(mp._type) << "\n";
    cout << "\tUSE: " << useText(mp._type) << "\n";
    cout << "\tDirection: " << dirText(mp._type) << "\n";
  }
}

void ParserLEFDEFq::printDBNets(const DB* db) {
  cout << "TOTALNETS: " << db->design._nets.size() << "\n";
  for (const dbNet* n : db->design._nets) {
    cout << "NET " << n->_name << "\n";
    printNetHead(*n);
    for (const dbCell* c : n->_cells) printNetCell(*n, *c);
    cout << "\tPINS: \n";
    for (const dbPin* p : n->_pins) cout << "\t\t" << p->_master->_name << "\n";
  }
  cout << "\n";
}

// Goes further than `printDBNets`: each cell is followed by its full details, each pin by its type
// and cell, and the net by its wiring shapes.
void ParserLEFDEFq::printDBSpecialNets(const DB* db) {
  cout << "TOTALSPECIALNETS: " << db->design._sNets.size() << "\n";
  for (const dbNet* n : db->design._sNets) {
    cout << "SPECIAL NET " << n->_name << "\n";
    printNetHead(*n);
    for (const dbCell* c : n->_cells) {
      printNetCell(*n, *c);
      printCellBody(*c, "\t\t\t");
    }
    cout << "\tPINS: \n";
    for (const dbPin* p : n->_pins) {
      const dbMasterPinType& t = p->_master->_type;
      cout << "\t\t" << p->_master->_name << "\n";
      cout << "\t\t\tType: " << static_cast<const char*>(t) << "\n";
      // Relies on the order of the enumerators, in which OUTPUT and INPUT come before INOUT.
      // Tristate outputs and feedthroughs lie above it and get no Direction line here, although
      // `dirText` has words for them.
      if (t.getDir() <= dbMasterPinType::INOUT) cout << "\t\t\tDirection: " << dirText(t) << "\n";
      cout << "\t\t\tCell: " << p->_cell->_name << "\n";
    }
    for (const dbLayerGeom* g : n->_wiring) printGeom(*g);
  }
}

void ParserLEFDEFq::printDBSpatial(const DB* db) {
  const dbSpatial& s = db->spatial;
  cout << "SPATIAL\n";
  cout << "\tAllCellsPlaced: " << tf(s.allCellsPlaced()) << "\n";
  cout << "\tIsConsistent: " << tf(s.isConsistent()) << "\n";
  cout << s.locations;
  cout << "\tSize: " << s.locations.size() << "\n";
  // One index runs through three parallel containers, so `locationValid` and `orientations` must
  // hold at least as many entries as `locations`.
  for (unsigned i = 0; i < s.locations.size(); ++i) {
    cout << "\tLocationValid[" << i << "] = " << tf(s.locationValid[i]) << "\n";
    cout << "\tOrientation[" << i << "] = " << s.orientations[i] << "\n";
  }
  cout << s.constraints;
}
