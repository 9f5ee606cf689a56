/*
 * Turns the linked cells, pins, rows and layers of the design database into vectors indexed by
 * cell or pin position. The main populate runs the table fillers, which read the database and not
 * each other's results, then looks for a timing file among the auxiliary names.
 * populatePortLocations is a separate call that needs the same orientations as the whitespace
 * table. A second populate fills some of the tables with random data and no database. isConsistent
 * and the stream output compare the tables' sizes, so the tables must be refilled together when
 * the netlist changes.
 */
#include "DB/dbEasyAccess.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <unordered_map>

#include "DB/dbContext.h"
#include "DB/dbNetlist.h"
#include "DB/dbSpatial.h"
#include "HGraph/hgTextInput.h"
#include "ZovCommon/r250.h"
#include "ZovCommon/zovassert.h"
#include "geometry/randomIntervalSeq.h"

namespace {

// Net ids from here up stand for special nets: id minus this base is the position in _sNets.
// Ordinary net indices have to stay below it.
constexpr unsigned kSpecialNetBase = 1000000000u;

// Matches the part anywhere in the name, so "top.rc.txt" counts as well as "top.rc"; mixed case
// such as ".Rc" does not.
bool hasRcSuffixPart(const std::string& s) {
  return s.find(".rc") != std::string::npos || s.find(".RC") != std::string::npos;
}

}  // namespace

void dbEasyAccess::populate(const dbContext& context, const dbNetlist& netlist,
                            const dbSpatial& spatial, const std::vector<std::string>& auxFileNames,
                            const std::string& auxDir, const std::vector<std::string>* skip) {
  populateCellWidths(netlist);
  populateCellAreas(netlist);
  populateWhitespace(context, netlist, spatial);
  populateNetIds(netlist);
  populateCoreCellEmbedding(netlist);
  populateCoreBBox(context);
  populatePin2CellIdx(netlist);
  populateNameHashTables(netlist);

  std::string path;
  bool found = false;
  // Each match overwrites path, so with several candidates the last one in the list is read.
  for (const std::string& name : auxFileNames) {
    if (!hasRcSuffixPart(name)) continue;
    // The design's own LEF and DEF are never timing data.
    if (skip && std::find(skip->begin(), skip->end(), name) != skip->end()) continue;
    std::cout << " Found potential RC-file name " << name << "...\n";
    if (!name.empty() && name[0] == '/') {
      path = name;
    } else {
      std::cout << " will assume it is in directory " << auxDir << std::endl;
      // Joined without a separator: auxDir has to end in its own slash, as "run/" + "a.rc" gives
      // "run/a.rc".
      path = auxDir + name;
    }
    found = true;
  }
  if (found) {
    populateSimpleTiming(netlist, path.c_str());
  } else {
    std::cout << " No RC-file name found in DB" << std::endl;
  }
}

// Takes the master's unrotated width, whatever the cell's orientation. The total is reset first,
// so a repeated call does not add up twice.
void dbEasyAccess::populateCellWidths(const dbNetlist& netlist) {
  _cellWidths.clear();
  _cellWidths.reserve(netlist._cells.size());
  _totalCellWidth = 0;
  for (const dbCell* c : netlist._cells) {
    _cellWidths.push_back(c->_master->_width);
    _totalCellWidth += c->_master->_width;
  }
}

void dbEasyAccess::populateCellAreas(const dbNetlist& netlist) {
  _cellAreas.clear();
  _cellAreas.reserve(netlist._cells.size());
  for (const dbCell* c : netlist._cells)
    _cellAreas.push_back(c->_master->_height * c->_master->_width);
}

// Finds, for each cell and vertical routing layer, the x spans that no obstacle of its master
// covers. Spans are relative to the cell, from 0 to its extent, not chip coordinates. An obstacle
// blanks its x range whatever its height: in a cell 10 wide, one from x 2 to 4 leaves 0 to 2 and 4
// to 10.
void dbEasyAccess::populateWhitespace(const dbContext& context, const dbNetlist& netlist,
                                      const dbSpatial& spatial) {
  // Numbers the vertical routing layers 0, 1, 2 in context order, skipping the others.
  // populatePortLocations picks layers by the same test and order, so a layer index means the same
  // in both tables.
  std::unordered_map<const dbLayer*, unsigned> slot;
  for (const dbLayer* l : context._layers)
    if (l->isVerticalRouting()) slot.emplace(l, static_cast<unsigned>(slot.size()));

  const std::size_t n = netlist._cells.size();
  _whitespace.assign(slot.size(), std::vector<IntervalSeq>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const dbCell* c = netlist._cells[i];
    // A cell beyond the end of the orientations list is taken in the default orientation.
    const Orient o = i < spatial.orientations.size() ? spatial.orientations[i] : Orient();
    // Rotation by 90 degrees swaps the sides, so the x extent is then the master's height.
    const double e = o.isRotated90() ? c->_master->_height : c->_master->_width;
    for (auto& layer : _whitespace) layer[i] = IntervalSeq{Interval(0, e)};
    for (const dbLayerGeom* g : c->_master->_obstacles) {
      const auto it = slot.find(g->_layer);
      if (it == slot.end()) continue;
      // The obstacle must be turned the same way as the cell before its x range is used, or the
      // two would not share a frame.
      const BBox r = c->_master->reOrientRec(g->_rect, o);
      _whitespace[it->second][i].blankInterval(Interval(r.xMin, r.xMax));
    }
  }
}

void dbEasyAccess::populateNetIds(const dbNetlist& netlist) {
  _netIds.clear();
  _netIds.reserve(netlist._pins.size());
  for (const dbPin* p : netlist._pins) _netIds.push_back(p->_net ? p->_net->_index : UINT_MAX);
}

// Maps a running number over the core cells to the cell index. With four cells of which 1 and 3
// are core, the source size is 2, the destination size 4 and the entries are 1 and 3.
void dbEasyAccess::populateCoreCellEmbedding(const dbNetlist& netlist) {
  std::vector<unsigned> core;
  for (const dbCell* c : netlist._cells)
    if (c->_type.isCore()) core.push_back(c->_index);
  _coreCellEmbedding = Mapping(static_cast<unsigned>(core.size()),
                               static_cast<unsigned>(netlist._cells.size()), core);
}

void dbEasyAccess::populateCoreBBox(const dbContext& context) {
  // One warning for all vertical rows: the first row and their number.
  const dbRow* vertical = nullptr;
  unsigned numVertical = 0;
  for (const dbRow* r : context._rows) {
    if (!r->_site || r->_site->_class != dbSite::CORE) continue;
    // The counter moves only for vertical rows, and its old value 0 picks out the first of them.
    if (r->_direction == 1 && numVertical++ == 0) vertical = r;
    _coreBBox.add(r->_x, r->_y);
    // A row without sites adds only its origin.
    if (r->_numSites <= 0) continue;
    // The last site contributes its own width, not the spacing: origin 100, 10 sites, spacing 2
    // and width 1.5 end at 100 + 18 + 1.5 = 119.5. The doubles keep the product from overflowing
    // an integer.
    const double end = r->_x + double(r->_numSites - 1) * double(r->_spacing) + r->_site->_width;
    if (end > _coreBBox.xMax) _coreBBox.xMax = end;
  }
  zovwarn(!vertical, "dbEasyAccess: " << numVertical << " non-horizontal core row(s) found, "
                                      << vertical->_name << " the first");
}

// Unlike the net, which may be null, a pin's cell is dereferenced unchecked: each pin must belong
// to a cell.
void dbEasyAccess::populatePin2CellIdx(const dbNetlist& netlist) {
  _pinCellIdx.clear();
  _pinCellIdx.reserve(netlist._pins.size());
  for (const dbPin* p : netlist._pins) _pinCellIdx.push_back(p->_cell->_index);
}

// The keys do not copy the names, so the tables must be refilled once cells or nets are renamed or
// freed. If a name occurs twice, the later object is the one found.
void dbEasyAccess::populateNameHashTables(const dbNetlist& netlist) {
  _cellNames.clear();
  _netNames.clear();
  _cellNames.reserve(netlist._cells.size());
  _netNames.reserve(netlist._nets.size());
  for (const dbCell* c : netlist._cells) _cellNames[c->_name] = c;
  for (const dbNet* n : netlist._nets) _netNames[n->_name] = n;
}

// A null name is looked up as the empty string. A name that is absent is a fatal error, not a null
// result, so callers can't use this to test whether a cell exists.
const dbCell* dbEasyAccess::getCellByName(const char* name) const {
  const auto it = _cellNames.find(std::string_view(name ? name : ""));
  zovfatal(it != _cellNames.end(), "cell is not found in the unordered_map");
  return it->second;
}

const dbNet* dbEasyAccess::getNetByName(const char* name) const {
  const auto it = _netNames.find(std::string_view(name ? name : ""));
  zovfatal(it != _netNames.end(), "net is not found in the hash table");
  return it->second;
}

// Reads the timing file in two passes over one stream: first the four coefficients, then the
// records per master cell. A file that can't be opened is only reported and leaves the timing
// members as they were; a malformed value is fatal.
void dbEasyAccess::populateSimpleTiming(const dbNetlist& netlist, const char* rcFileName) {
  std::cout << " Opening file " << rcFileName << " ... " << std::endl;
  HGTextInput in;
  if (!in.open(rcFileName)) {
    std::cout << "failed " << std::endl;
    return;
  }
  // Words, cell and pin names among them, have any length.
  auto token = [](std::string_view tok) { return tok; };
  // DBL_MAX marks failure here and "not given" in PinRecord, so a value read from the file can
  // never equal it. Unparsable words, infinities and NaN all end in the fatal message with the
  // position.
  auto number = [&](const char* what) {
    const std::string_view tok = token(in.wordOnLine());
    double v = DBL_MAX;
    if (!HGTextInput::parseDouble(tok, v) || !std::isfinite(v)) v = DBL_MAX;
    zovfatal(v != DBL_MAX, what << in.where());
    return v;
  };

  // Header: the four coefficients, other lines skipped.
  double* const coeff[4] = {&_Rint_c, &_Rint_k, &_Cint_c, &_Cint_k};
  const char* const key[4] = {"Rint_c", "Rint_k", "Cint_c", "Cint_k"};
  bool known[4] = {false, false, false, false};
  for (;;) {
    // Tested before the end-of-file check, so a file that stops right after the fourth coefficient
    // is still accepted. The coefficients may come in any order.
    if (known[0] && known[1] && known[2] && known[3]) break;
    in.eatHash();
    zovfatal(!in.atEnd(), " Did not find [some of] the four averaged delay coeffs " << in.where());
    const std::string_view w = token(in.wordOnLine());
    for (int k = 0; k < 4; ++k) {
      if (!HGTextInput::iequals(w, key[k])) continue;
      const std::string msg = std::string("Failed to read ") + key[k];
      *coeff[k] = number(msg.c_str());
      known[k] = true;
    }
    in.skipLine();
  }
  std::cout << " Found 4 averaged coeffs for per-unit interconnect cap and res" << std::endl;

  unsigned cells = 0, pins = 0;
  std::string master;
  // A "C" line names the master that the following "R" and "P" lines belong to. "C INV", "R 2.5",
  // "P A 0.01" store resistance 2.5 under INV's driver key and capacitance 0.01 under "INV", tab,
  // "A", counting one cell and two pins. Lines starting with another word are skipped.
  for (;;) {
    in.eatHash();
    if (in.atEnd()) break;
    const std::string_view w = token(in.wordOnLine());
    if (HGTextInput::iequals(w, "C")) {
      const std::string_view name = token(in.wordOnLine());
      zovfatal(!name.empty(), " Missing master cell name" << in.where());
      // Copied because later lines still need the name after the reader has moved on.
      master.assign(name);
      ++cells;
    } else if (HGTextInput::iequals(w, "R")) {
      zovfatal(!master.empty(), " Missing master cell name " << in.where());
      const double r = number("Driver resistance expected");
      // The driver resistance belongs to the whole master, so it is filed under a made-up pin
      // name. Its capacitance stays DBL_MAX.
      _pinTiming[master + "\tDRIVER-PIN__"] = dbSimpleTiming::PinRecord{r, DBL_MAX};
      ++pins;
    } else if (HGTextInput::iequals(w, "P")) {
      zovfatal(!master.empty(), " Missing master cell name " << in.where());
      const std::string_view pin = token(in.wordOnLine());
      zovfatal(!pin.empty(), " Missing pin name" << in.where());
      std::string k = master + "\t";
      // The pin name goes into the key before number() reads the next word, so the view is not
      // used after a further read.
      k.append(pin);
      const double c = number("Pin capacitance expected");
      _pinTiming[k] = dbSimpleTiming::PinRecord{DBL_MAX, c};
      ++pins;
    }
    in.skipLine();
  }
  std::cout << " Read delay info for " << pins << " pins in " << cells << " master cells "
            << std::endl;
  std::cout << "    (the netlist has " << netlist._pinLib.size() << " pins in "
            << netlist._cellLib.size() << " master cells) " << std::endl;
  // A count that differs from the library only warns, and pins are compared only when the cell
  // counts agree. The data read is kept and marked present either way.
  if (cells != netlist._cellLib.size())
    zovwarn(false, " Missing master cell info");
  else if (pins != netlist._pinLib.size())
    zovwarn(false, " Missing pin info ");
  _timingPresent = true;
}

bool dbEasyAccess::isConsistent(const dbContext& context, const dbNetlist& netlist) const {
  const std::size_t nCells = netlist._cells.size();
  if (_cellWidths.size() != nCells) {
    std::cout << "Size of _cellWidths is " << _cellWidths.size() << std::endl;
    zovwarn(false, "EasyAccess: cellWidths has incorrect number of items");
  }
  if (_cellAreas.size() != _cellWidths.size())
    zovwarn(false, " Size mismatch in cell information stored in dbEasyAccess\n");
  if (_coreCellEmbedding.getDestSize() != _cellWidths.size())
    zovwarn(false, " Size mismatch in cell information stored in dbEasyAccess\n");

  // The first cell of a wrong value, named in the warning; "" when all are right.
  auto wrongSize = [&](const std::vector<double>& v) -> std::string {
    if (v.size() != nCells) return ": " + std::to_string(v.size()) + " items";
    for (std::size_t i = 0; i < nCells; ++i) {
      const dbCell& c = *netlist._cells[i];
      const bool extPin = c._master->_type.isExtPin();
      // External pins must have exactly 0, other cells more than 0. Writing it as !(v > 0) also
      // catches NaN, which v <= 0 would let through.
      if (extPin ? v[i] != 0 : !(v[i] > 0)) {
        std::ostringstream why;
        why << ": " << dbCellLabel(c);
        if (ioPinNameOf(c).empty() && !isPlacementBlockage(c))
          why << " (master " << c._master->_name << ")";
        why << " has " << v[i];
        return why.str();
      }
    }
    return "";
  };
  if (const std::string why = wrongSize(_cellWidths); !why.empty())
    zovwarn(false, "EasyAccess failed cellWidths Check" << why);
  if (_cellAreas.size() != nCells) {
    zovwarn(false, "EasyAccess: cellAreas has incorrect number of items");
    zovwarn(false, "EasyAccess fails CellAreas check");
  } else if (const std::string why = wrongSize(_cellAreas); !why.empty()) {
    zovwarn(false, "EasyAccess fails CellAreas check" << why);
  }

  if (_netIds.size() != netlist._pins.size()) {
    zovwarn(false, "EasyAccess: netIds has incorrect number of items");
    zovwarn(false, "EasyAccess fails netIds check");
  } else {
    const std::size_t nNets = netlist._nets.size(), nSpecial = netlist._sNets.size();
    const bool ok = std::all_of(_netIds.begin(), _netIds.end(), [&](unsigned id) {
      // Accepts an ordinary net index, the no-net mark, or a special net: with two special nets,
      // 1000000000 and 1000000001 pass and 1000000002 fails.
      return id < nNets || id == UINT_MAX ||
             (id >= kSpecialNetBase && id - kSpecialNetBase < nSpecial);
    });
    if (!ok) zovwarn(false, "EasyAccess fails netIds check");
  }

  // The failures above are reported only; these decide the result.
  if (_whitespace.empty() || _whitespace.size() > context._layers.size()) {
    // The table has one entry per vertical routing layer, a subset of the context's layers. A
    // technology without such a layer therefore fails too.
    zovwarn(false, "EasyAccess fails whitespace check");
    return false;
  }
  if (_totalCellArea > 0 && _totalCellWidth > 0) return true;
  zovwarn(false, "CellAreas and totalCellWidth are 0");
  return false;
}

std::ostream& operator<<(std::ostream& os, const dbEasyAccess& ea) {
  zovfatal(ea._cellAreas.size() == ea._cellWidths.size() &&
               ea._coreCellEmbedding.getDestSize() == ea._cellAreas.size(),
           " Size mismatch in cell information stored in dbEasyAccess\n");
  os << "--- EasyAccess object ------------- " << std::endl << std::endl;
  os << "    Total cells : " << ea._cellWidths.size() << std::endl;
  os << "    Core  cells : " << ea._coreCellEmbedding.getSourceSize() << std::endl;
  os << "    Whitespace layers : " << ea._whitespace.size() << std::endl;
  os << "    Total  pins : " << ea._netIds.size() << std::endl;
  os << "    Port layers : " << ea._portLocations.size() << std::endl;
  os << "    Core BBox   : " << ea._coreBBox << std::endl;

  os << std::endl << "  Core cell indices : ";
  const std::vector<unsigned>& core = ea._coreCellEmbedding.entries();
  for (std::size_t k = 0; k < core.size(); ++k) {
    if (k % 13 == 0) os << std::endl << "  ";
    os << std::setw(5) << core[k] << " ";
  }
  os << std::endl << std::endl;

  auto column = [&](const char* head, const std::vector<double>& v) {
    os << head;
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (k % 5 == 0) os << std::endl << "   ";
      os << std::setw(13) << v[k] << " ";
    }
    os << std::endl << std::endl;
  };
  column("  cellWidths: ", ea._cellWidths);
  column("  cellAreas:  ", ea._cellAreas);

  os << "  Whitespace:  ";
  for (std::size_t i = 0; i < ea._whitespace.size(); ++i) {
    os << std::endl << "    Layer " << i << ": " << std::endl;
    for (const IntervalSeq& s : ea._whitespace[i]) os << "      " << s;
  }
  os << std::endl;

  os << "  Net Ids:   ";
  for (std::size_t k = 0; k < ea._netIds.size(); ++k) {
    if (k % 12 == 0) os << std::endl << "  ";
    // The cast prints the no-net mark UINT_MAX as -1.
    os << std::setw(5) << static_cast<int>(ea._netIds[k]) << " ";
  }
  os << std::endl << std::endl;

  os << "  Port locations: " << std::endl;
  for (std::size_t i = 0; i < ea._portLocations.size(); ++i) {
    os << std::endl << "    Layer " << i << ": " << std::endl;
    for (const auto& tb : ea._portLocations[i])
      os << "     Top:" << tb.first << "     Bot:" << tb.second;
  }
  os << std::endl;
  return os;
}

// Finds, for each pin of a core cell, the x spans of its ports that can be reached from above and
// from below on each vertical routing layer. Spans are in the cell's own oriented frame, so they
// do not depend on where it is placed. Pins of other cells keep empty sequences.
void dbEasyAccess::populatePortLocations(const dbContext& context, const dbNetlist& netlist,
                                         const dbSpatial& spatial) {
  std::vector<const dbLayer*> layers;
  for (const dbLayer* l : context._layers)
    if (l->isVerticalRouting()) layers.push_back(l);
  const std::size_t nPins = netlist._pins.size();
  _portLocations.assign(layers.size(), std::vector<std::pair<IntervalSeq, IntervalSeq>>(nPins));
  // First pin of each (master pin, orientation) pair: later ones copy it.
  std::unordered_map<std::uint64_t, std::size_t> firstOf;
  std::unordered_map<const dbMasterPin*, unsigned> mpIndex;
  for (std::size_t i = 0; i < netlist._pinLib.size(); ++i)
    mpIndex.emplace(netlist._pinLib[i], static_cast<unsigned>(i));

  for (std::size_t k = 0; k < nPins; ++k) {
    const dbPin* pin = netlist._pins[k];
    const dbCell* cell = pin->_cell;
    if (!cell->_type.isCore()) continue;
    const dbMasterCell& mc = *cell->_master;
    const Orient o =
        cell->_index < spatial.orientations.size() ? spatial.orientations[cell->_index] : Orient();
    const auto mp = mpIndex.find(pin->_master);
    // Packs master pin and orientation into one number: pin 5 with orientation byte 3 gives 5 * 8
    // + 3 = 43. The orientation byte must stay below 8, or keys of different pins would collide. A
    // pin missing from the library gets UINT64_MAX, is never cached and is computed each time.
    const std::uint64_t key =
        mp == mpIndex.end() ? UINT64_MAX : (std::uint64_t(mp->second) << 3) | o.getByte();
    if (key != UINT64_MAX) {
      const auto seen = firstOf.find(key);
      if (seen != firstOf.end()) {
        // The first pin's entries are complete by now, since its whole iteration came before this
        // one.
        for (auto& layer : _portLocations) layer[k] = layer[seen->second];
        continue;
      }
      firstOf.emplace(key, k);
    }
    for (std::size_t li = 0; li < layers.size(); ++li) {
      for (const dbLayerGeom* port : pin->_master->_ports) {
        if (port->_layer != layers[li]) continue;
        const BBox r = mc.reOrientRec(port->_rect, o);
        zovfatal(r.xMax > r.xMin, "Rectangle geometry invalid");
        IntervalSeq top{Interval(r.xMin, r.xMax)}, bottom{Interval(r.xMin, r.xMax)};
        // A shape blocks the top if it reaches at least as high as the port, the bottom if it
        // reaches at least as low. For a port at x 2 to 8, y 3 to 5, a shape at x 4 to 6, y 4 to 9
        // leaves 2 to 4 and 6 to 8 on top, while the bottom keeps 2 to 8.
        auto blankBy = [&](const dbLayerGeom* g) {
          if (g->_layer != layers[li]) return;
          const BBox b = mc.reOrientRec(g->_rect, o);
          if (b.yMax >= r.yMax) top.blankInterval(Interval(b.xMin, b.xMax));
          if (b.yMin <= r.yMin) bottom.blankInterval(Interval(b.xMin, b.xMax));
        };
        // The pin's own other ports do not block it; only other pins and obstacles do.
        for (const dbMasterPin* other : mc._pins)
          if (other != pin->_master)
            for (const dbLayerGeom* g : other->_ports) blankBy(g);
        for (const dbLayerGeom* g : mc._obstacles) blankBy(g);
        top.canonicalize();
        bottom.canonicalize();
        // A pin may have several ports on one layer; their free spans are joined.
        _portLocations[li][k].first.merge(top);
        _portLocations[li][k].second.merge(bottom);
      }
    }
  }
}

// Builds an example with one whitespace layer, one port layer and only core cells. Name tables,
// pin-to-cell indices, core box and timing data are not touched.
void dbEasyAccess::populate(Examples kind, unsigned numCells, unsigned maxNetId, unsigned numPins,
                            unsigned seed) {
  zovfatal(kind == RandomSeeded || kind == FixedSeed, "Unknown placement example");
  // RandomSeeded ignores the seed argument and hands UINT_MAX to the generators. FixedSeed gives
  // them s, s + 1 and s + 2, so they do not share a seed; the tests for UINT_MAX keep that value
  // from wrapping to 0 or 1.
  const unsigned s = kind == FixedSeed ? seed : UINT_MAX;
  RandomDouble widths(1, 20, s);
  RandomRawUnsigned nets(s == UINT_MAX ? UINT_MAX : s + 1);
  _cellWidths.clear();
  _cellAreas.clear();
  _totalCellWidth = 0;
  for (unsigned i = 0; i < numCells; ++i) {
    // Rounded down to a whole number, as 7.8 to 7, so the later cast to unsigned loses nothing.
    // The area equals the width, as for cells of height 1.
    const double w = std::floor(widths.drawDouble());
    _cellWidths.push_back(w);
    _cellAreas.push_back(w);
    _totalCellWidth += w;
  }
  std::vector<unsigned> all(numCells);
  for (unsigned i = 0; i < numCells; ++i) all[i] = i;
  _coreCellEmbedding = Mapping(numCells, numCells, all);
  RandomIntervalSeqGenerator gen(0, 1, 0, 1, 20, 20, 3, s == UINT_MAX ? UINT_MAX : s + 2);
  _whitespace.assign(1, std::vector<IntervalSeq>(numCells));
  for (unsigned i = 0; i < numCells; ++i)
    gen.setInt(_whitespace[0][i], static_cast<unsigned>(_cellWidths[i]));
  _netIds.clear();
  // With maxNetId 0 no number is drawn and every pin gets net 0.
  for (unsigned k = 0; k < numPins; ++k) _netIds.push_back(maxNetId ? nets(maxNetId) : 0);
  _portLocations.assign(1, std::vector<std::pair<IntervalSeq, IntervalSeq>>(numPins));
  for (unsigned k = 0; k < numPins; ++k) {
    gen.setInt(_portLocations[0][k].first, 10);
    // Top and bottom access are made equal, as if nothing blocked one side only.
    _portLocations[0][k].second = _portLocations[0][k].first;
  }
}
