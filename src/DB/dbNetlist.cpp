/*
 * Owns the logical design and turns the loaded lists into a cross-linked netlist that can be
 * checked and costed. An LGC file first sets the core class of master cells; post-processing then
 * removes small nets, rebuilds the links between cells and nets from the pins, and recomputes the
 * counters. The consistency check recounts and follows those links without changing them, while
 * the cost functions work on half-perimeters of the nets. Membership tests and class lookups use
 * binary search by address, so they need lists in that order, and placements are read by cell
 * index.
 */
#include "DB/dbNetlist.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "Placement/pinPlEval.h"
#include "Stats/stats.h"
#include "Stats/trivStats.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovio.h"

namespace {

// The list must be sorted with std::less on the pointers. The const_cast only matches the element
// type; nothing is written through it.
template <class T>
bool inSorted(const std::vector<T*>& v, const T* x) {
  return std::binary_search(v.begin(), v.end(), const_cast<T*>(x), std::less<T*>());
}

// Copies so that the member lists keep their own order, which for cells carries the index.
template <class T>
std::vector<T*> sortedCopy(const std::vector<T*>& v) {
  std::vector<T*> s(v);
  std::sort(s.begin(), s.end(), std::less<T*>());
  return s;
}

// Binary search finds x only in classes sorted by address, which sortEqClasses in the
// post-processing brings about. An element of no class stands alone in the result.
template <class T>
std::vector<T*> classOf(const std::vector<std::vector<T*>>& classes, T* x) {
  for (const auto& c : classes)
    if (std::binary_search(c.begin(), c.end(), x, std::less<T*>())) return c;
  return {x};
}

bool atLineEnd(std::istream& is) {
  is >> eatblank;
  const int c = is.peek();
  return c == std::char_traits<char>::eof() || c == '\n' || c == '\r';
}

// A word of an LGC record; cell names have any length.
std::string readLGCWord(std::istream& is) {
  std::string w;
  is >> w;
  return w;
}

}  // namespace

// Nets go after the pins they point to, which works because ~dbNet frees only its wiring and
// follows no pin pointer. The equivalence classes and the dropped nets borrow their pointers and
// free nothing.
dbNetlist::~dbNetlist() {
  for (dbMasterCell* m : _cellLib) delete m;
  for (dbMasterPin* p : _pinLib) delete p;
  for (dbCell* c : _cells) delete c;
  for (dbPin* p : _pins) delete p;
  for (dbNet* n : _nets) delete n;
  for (dbNet* n : _sNets) delete n;
}

// Reads a master cell name and a class word per record and passes over the rest of the line. A
// name with no second word is fatal; an unknown name is reported only at a nonzero first verbosity
// level.
void dbNetlist::processLGC(std::istream& file, const Verbosity& verbosity, const char* fileName) {
  // Indexed like _cellLib, so the library must keep its order while the file is read.
  std::vector<bool> done(_cellLib.size(), false);
  int line = 1;
  while (file.good()) {
    file >> eathash(line);
    if (!file.good() || file.peek() == std::char_traits<char>::eof()) break;
    const std::string name = readLGCWord(file);
    zovfatal(!atLineEnd(file),
             " Unexpected end of line near line " << line << " (in " << fileName << ")");
    const std::string word = readLGCWord(file);
    file >> skiptoeol;

    std::size_t k = 0;
    while (k < _cellLib.size() && strcasecmp(_cellLib[k]->_name.c_str(), name.c_str()) != 0) ++k;
    if (k == _cellLib.size()) {
      if (verbosity.getNumLevels() > 0 && verbosity[0] != 0)
        zovwarn(false, name << " not found in mastercell lib ");
    } else if (done[k]) {
      if (verbosity.getNumLevels() > 0 && verbosity[0] != 0)
        zovwarn(false, name << " appears more than once in the LGC file ");
    } else {
      // The first record for a master wins; a later one with the same name, whatever its case,
      // leaves the class as it is.
      _cellLib[k]->_type.setCoreClass(word.c_str());
      done[k] = true;
    }
  }
}

// The steps build on each other: small nets go before the cells collect their nets, or a cell
// could keep a pointer to a deleted net; the nets' cell lists and the counters follow.
void dbNetlist::postProcess() {
  std::sort(_nets.begin(), _nets.end(), CompareNetsByDegree());
  // Repeats go before the degree test: a net that lists one pin twice has degree 1, not 2, and is
  // removed.
  for (dbNet* n : _nets) n->removeDupPins();

  const bool anySmall =
      std::any_of(_nets.begin(), _nets.end(), [](const dbNet* n) { return n->getDegree() < 2; });
  if (anySmall) {
    std::cout << "  Removing degree 1 and 0 nets ... " << std::endl;
    std::size_t kept = 0;
    for (dbNet* n : _nets) {
      // A logical pin counts, so a net with one pin and a logical pin has degree 2 and stays.
      if (n->getDegree() < 2) {
        if (!n->_pins.empty())
          _droppedNets.push_back({n->_name, {n->_pins.begin(), n->_pins.end()}});
        // A pin that already refers to another net keeps that link.
        for (dbPin* p : n->_pins)
          if (p->_net == n) p->_net = nullptr;
        delete n;
      } else {
        _nets[kept++] = n;
      }
    }
    _nets.resize(kept);
  } else {
    std::cout << "  No degree 1 or 0 nets found" << std::endl;
  }

  const std::vector<dbNet*> special = sortedCopy(_sNets);
  for (dbCell* c : _cells) {
    c->_nets.clear();
    c->induceNetsFromPins(&special);
  }
  for (dbNet* n : _nets) n->induceCellsFromPins();

  // Set to zero first, so that a second call does not add to the old counts.
  _numIOPads = _numAllPads = _numConnectedIOPins = _numCoreCells = _numCCs = _numSCs = 0;
  _totalCoreCellArea = 0;
  for (dbCell* c : _cells) {
    c->setTypeFromMaster();
    if (c->_type.isIO()) {
      ++_numAllPads;
      // An IOOTHER cell counts in _numAllPads alone, and its pins are not counted as connected.
      if (c->_type.getSubClass() != dbCellType::IOOTHER) {
        ++_numIOPads;
        for (const dbPin* p : c->_pins)
          if (p->_net && p->_master->_type.getUse() == dbMasterPinType::SIGNAL)
            ++_numConnectedIOPins;
      }
    } else if (c->_type.isCore()) {
      ++_numCoreCells;
      _totalCoreCellArea += c->_master->_width * c->_master->_height;
      if (c->_type.getSubClass() == dbCellType::SC) ++_numSCs;
      if (c->_type.getSubClass() == dbCellType::CC) ++_numCCs;
    }
  }

  // Filled only when empty: the destructor deletes each entry, so a pin listed twice would be
  // freed twice.
  if (_pinLib.empty()) {
    std::cout << "  Populating _pinLib ..." << std::endl;
    for (const dbMasterCell* m : _cellLib)
      _pinLib.insert(_pinLib.end(), m->_pins.begin(), m->_pins.end());
  }
  if (_pins.empty()) {
    std::cout << "  Populating _pins ..." << std::endl;
    for (const dbCell* c : _cells) _pins.insert(_pins.end(), c->_pins.begin(), c->_pins.end());
  }
}

// Mismatches are reported and clear ok while the check goes on, so one run can list several
// problems. More nets than pins on a cell, or cells on a net without pins, is fatal instead.
bool dbNetlist::isConsistent() const {
  bool ok = true;
  const std::vector<dbNet*> nets = sortedCopy(_nets);
  const std::vector<dbNet*> sNets = sortedCopy(_sNets);
  const std::vector<dbCell*> cells = sortedCopy(_cells);
  const std::vector<dbPin*> pins = sortedCopy(_pins);
  const std::vector<dbMasterPin*> pinLib = sortedCopy(_pinLib);
  const std::vector<dbMasterCell*> cellLib = sortedCopy(_cellLib);

  if (_totalCoreCellArea <= 0) {
    zovwarn(false, "Netlist: total core cell area is "
                       << static_cast<long long>(std::floor(_totalCoreCellArea)) << "\n");
    ok = false;
  }

  int allPads = 0, ioPads = 0, core = 0, scs = 0, ccs = 0;
  for (std::size_t p = 0; p < _cells.size(); ++p) {
    const dbCell* c = _cells[p];
    if (c->_index != p) {
      zovwarn(false, "Netlist: cell index " << p << " is misplaced\n");
      ok = false;
    }
    if (c->_type.isIO()) {
      ++allPads;
      if (c->_type.getSubClass() != dbCellType::IOOTHER) ++ioPads;
    } else if (c->_type.isCore()) {
      ++core;
      if (c->_type.getSubClass() == dbCellType::SC) ++scs;
      if (c->_type.getSubClass() == dbCellType::CC) ++ccs;
    }
  }
  // Each recount is paired with the address of the stored counter; names must list the same order.
  const std::pair<int, const int*> counts[] = {{allPads, &_numAllPads},
                                               {core, &_numCoreCells},
                                               {ioPads, &_numIOPads},
                                               {scs, &_numSCs},
                                               {ccs, &_numCCs}};
  const char* const names[] = {"numAllPads", "numCoreCells", "numIOPads", "numSCs", "numCCs"};
  for (int i = 0; i < 5; ++i) {
    if (counts[i].first != *counts[i].second) {
      zovwarn(false, "Netlist: incorrect " << names[i] << " (was " << *counts[i].second << ")\n");
      ok = false;
    }
  }

  for (const dbCell* c : _cells) {
    const std::string name = dbCellLabel(*c);
    if (!inSorted(cellLib, c->_master)) {
      zovwarn(false, "Netlist: " << name << " 's master is not in the MasterCell v.");
      ok = false;
    }
    if (c->_pins.size() != c->_master->_pins.size()) {
      zovwarn(false, "Netlist: " << name << " does not have the same number pins as its Master");
      ok = false;
    }
    for (const dbPin* p : c->_pins) {
      if (!p->_net) break;
      if (!inSorted(pins, p)) {
        zovwarn(false, "Netlist: " << name << " has a pin which is not in dbNetlist::_pins");
        ok = false;
      }
      if (p->_cell != c) {
        zovwarn(false, "Netlist: " << name << " has a pin which does not refer to it");
        ok = false;
      }
      if (std::find(c->_nets.begin(), c->_nets.end(), p->_net) == c->_nets.end() &&
          !inSorted(sNets, p->_net)) {
        zovwarn(false, "Netlist: " << name << " has a pin not on a net in its v. of nets");
        ok = false;
      }
    }
    zovfatal(c->_nets.size() <= c->_pins.size(), "more nets than pins");
    for (const dbNet* n : c->_nets) {
      if (!inSorted(nets, n)) {
        zovwarn(false, "    Netlist: " << n->_name << " is missing from the global nets\n");
        ok = false;
      }
    }
  }

  for (std::size_t p = 0; p < _nets.size(); ++p) {
    const dbNet* n = _nets[p];
    const char* name = n->_name.c_str();
    if (n->_index != p) {
      zovwarn(false, "Net " << n->_index << " is in the wrong order\n");
      ok = false;
    }
    if (n->_pins.empty()) {
      zov_report::Echo() << name << " has no pins on it\n";
      zovfatal(n->_cells.empty(), "Cells > Pins");
    }
    // Large nets are searched in a sorted copy, small ones in place.
    const bool large = n->_cells.size() > 32;
    const std::vector<dbCell*> netCells = large ? sortedCopy(n->_cells) : std::vector<dbCell*>();
    auto onNet = [&](const dbCell* c) {
      return large ? inSorted(netCells, c)
                   : std::find(n->_cells.begin(), n->_cells.end(), c) != n->_cells.end();
    };
    for (const dbPin* pin : n->_pins) {
      // A null link is accepted; only a link to a different net is a mismatch.
      if (pin->_net && pin->_net != n) {
        zovwarn(false, "Netlist: net " << name << " has a pin which does not refer to it");
        ok = false;
      }
      if (!onNet(pin->_cell)) {
        zovwarn(false, "Netlist: net " << name << " has pin from a cell not in its v. of cells");
        ok = false;
      }
    }
    for (const dbCell* c : n->_cells) {
      if (!inSorted(cells, c)) {
        zovwarn(false, "Netlist: " << name << " has a cell not in the v. of all cells");
        ok = false;
      }
    }
  }

  for (const dbMasterCell* m : _cellLib) {
    if (m->_name.empty()) {
      zovwarn(false, "Netlist: MasterCell with no name");
      ok = false;
    }
    for (const dbMasterPin* p : m->_pins) {
      if (p->_cell != m) {
        zovwarn(false, "Netlist: MC " << m->_name << " has a pin which does not refer to it");
        ok = false;
      }
      if (!inSorted(pinLib, p)) {
        zovwarn(false, "Netlist: MC " << m->_name << " has a pin which is not in _pinLib");
        ok = false;
      }
    }
  }
  return ok;
}

std::vector<dbMasterPin*> dbNetlist::getPinLEQClass(dbMasterPin* pin) const {
  return classOf(_pinLEQs, pin);
}
std::vector<dbMasterCell*> dbNetlist::getCellEEQClass(dbMasterCell* cell) const {
  return classOf(_cellEEQs, cell);
}
std::vector<dbMasterCell*> dbNetlist::getCellLEQClass(dbMasterCell* cell) const {
  return classOf(_cellLEQs, cell);
}

// The offset is added to the cell's location: a pin centre (3, 5) in a cell at (100, 200), without
// orientations, gives (103, 205). Locations and orientations are both read by cell index, so they
// must be in the order of the cells.
Point dbNetlist::pinPosition(const dbPin& pin, const Placement& pl,
                             const std::vector<Orient>* orients) const {
  const dbCell& c = *pin._cell;
  Point off = pin._master->_center;
  if (orients) {
    // The point travels as a box of zero size, so after reorienting either corner gives it back.
    const BBox r = c._master->reOrientRec(BBox(off), (*orients)[c._index]);
    off = Point(r.xMin, r.yMin);
  }
  const Point& at = pl[c._index];
  return Point(at.x + off.x, at.y + off.y);
}

double dbNetlist::evalHalfPerimCost(const dbNet& net, const Placement& pl,
                                    const std::vector<Orient>* orients, bool ioOnly) const {
  // Minus infinity would swamp a sum over nets; postProcess removes nets without pins, whose
  // degree is at most 1.
  if (net._pins.empty()) return ioOnly ? 0.0 : -std::numeric_limits<double>::infinity();
  if (ioOnly && std::none_of(net._pins.begin(), net._pins.end(),
                             [](const dbPin* p) { return p->_cell->_type.isIO(); }))
    return 0.0;
  // Pins at (103, 205) and (110, 200) span 7 by 5, which gives 12.
  BBox box;
  for (const dbPin* p : net._pins) box += pinPosition(*p, pl, orients);
  return box.getHalfPerim();
}

double dbNetlist::evalHalfPerimCost(const Placement& pl, const std::vector<Orient>* orients,
                                    unsigned threshold, bool ioOnly) const {
  double sum = 0;
  for (const dbNet* n : _nets) {
    if (threshold != 0 && n->_pins.size() >= threshold) continue;
    sum += evalHalfPerimCost(*n, pl, orients, ioOnly);
  }
  return sum;
}

double dbNetlist::evalWHalfPerimCost(const Placement& pl, const std::vector<Orient>* orients,
                                     unsigned threshold, bool ioOnly) const {
  double sum = 0;
  for (const dbNet* n : _nets) {
    if (threshold != 0 && n->_pins.size() >= threshold) continue;
    // The degree is capped at 50, so a net of 120 pins gets the factor for 50.
    sum +=
        evalHalfPerimCost(*n, pl, orients, ioOnly) *
        pinPlEval::netCostFactor(static_cast<unsigned>(std::min<std::size_t>(n->_pins.size(), 50)));
  }
  return sum;
}

// Without pin offsets, pins on one cell fall on the same point, so a net within a single cell
// costs 0.
double dbNetlist::evalHalfPerimCostNoPins(const dbNet& net, const Placement& pl,
                                          bool ioOnly) const {
  if (net._pins.empty()) return ioOnly ? 0.0 : -std::numeric_limits<double>::infinity();
  if (ioOnly && std::none_of(net._pins.begin(), net._pins.end(),
                             [](const dbPin* p) { return p->_cell->_type.isIO(); }))
    return 0.0;
  BBox box;
  for (const dbPin* p : net._pins) box += pl[p->_cell->_index];
  return box.getHalfPerim();
}

double dbNetlist::evalMSTCost(const Placement&, const std::vector<Orient>*) const {
  if (_nets.empty()) return 0.0;
  zovfatal(_nets[0]->_pins.size() <= 2999, " MST evaluator failed: netDegree > 3000\n");
  zovfatalNow(" MST cost computation unavailable ");
}

void dbNetlist::printNetStats(std::ostream& os) const {
  std::vector<unsigned> sizes;
  sizes.reserve(_nets.size());
  // Cells are counted, not pins: three pins on two cells give 2.
  for (const dbNet* n : _nets) sizes.push_back(n->getNumCells());
  os << "\n Net sizes (cells) : " << TrivialStats(sizes)
     << CumulativeFrequencyDistribution(sizes, 20, CumulativeFrequencyDistribution::ByValue)
     << "\n";
}
