/*
 * Links a net's pins to its cells and defines the orders in which nets are sorted. The pin list is
 * the source: repeats are dropped from it first, then the cell list and its two section counts are
 * rebuilt from it. The comparators read those results, so sorting by cell index needs cell lists
 * that are already built and sorted by index.
 */
#include "DB/dbNet.h"

#include <strings.h>

#include <algorithm>
#include <functional>

#include "DB/dbCell.h"
#include "DB/dbPin.h"

dbNet::~dbNet() {
  for (dbLayerGeom* g : _wiring) delete g;
}

dbPin* dbNet::commonPin(const dbCell* cell) const {
  // The shorter list is walked: for a cell of 4 pins on a net of 1000, at most 4 are tested. With
  // several shared pins, the first in the walked list is returned.
  if (cell->_pins.size() < _pins.size()) {
    for (dbPin* p : cell->_pins)
      if (p->_net == this) return p;
  } else {
    for (dbPin* p : _pins)
      if (p->_cell == cell) return p;
  }
  return nullptr;
}

void dbNet::removeDupPins() {
  // std::unique drops only neighbouring repeats, so equal pointers are brought together first; the
  // former pin order is lost.
  std::sort(_pins.begin(), _pins.end(), std::less<dbPin*>());
  _pins.erase(std::unique(_pins.begin(), _pins.end()), _pins.end());
}

void dbNet::induceCellsFromPins() {
  // One entry per pin: its cell and what the pin can do; merged per cell.
  enum : unsigned { kIn = 1, kOut = 2, kInOut = 4 };
  // Scratch lists kept between calls: the post-processing calls this once
  // per net.
  thread_local std::vector<std::pair<dbCell*, unsigned>> seen;
  thread_local std::vector<dbCell*> groups[4];  // out, inout, in, other
  seen.clear();
  for (auto& g : groups) g.clear();
  for (const dbPin* p : _pins) {
    unsigned f = 0;
    const dbMasterPinType t = p->_master->_type;
    if (t.isDriving())
      f = kOut;
    else if (t.getDir() == dbMasterPinType::INOUT)
      f = kInOut;
    else if (t.getDir() == dbMasterPinType::INPUT)
      f = kIn;
    seen.emplace_back(p->_cell, f);
  }
  std::sort(seen.begin(), seen.end(),
            [](const auto& a, const auto& b) { return std::less<dbCell*>()(a.first, b.first); });
  for (std::size_t i = 0; i < seen.size();) {
    std::size_t j = i;
    unsigned f = 0;
    // Merging with OR makes the order of a cell's pins irrelevant: an INPUT pin and a driving pin
    // give 1 | 2 = 3, which puts the cell in the INOUT group.
    for (; j < seen.size() && seen[j].first == seen[i].first; ++j) f |= seen[j].second;
    int g;
    if ((f & kInOut) || ((f & kIn) && (f & kOut)))
      g = 1;
    else if (f & kOut)
      g = 0;
    else if (f & kIn)
      g = 2;
    else
      g = 3;
    groups[g].push_back(seen[i].first);
    i = j;
  }
  _cells.clear();
  _cells.reserve(groups[0].size() + groups[1].size() + groups[2].size() + groups[3].size());
  _numOut = static_cast<unsigned>(groups[0].size());
  _numInOut = static_cast<unsigned>(groups[1].size());
  for (auto& g : groups) _cells.insert(_cells.end(), g.begin(), g.end());
}

bool CompareNetsByCellIndex::operator()(const dbNet* a, const dbNet* b) const {
  const bool ea = a->_pins.empty(), eb = b->_pins.empty();
  // Exactly one of the nets has no pins here, and a goes first when that is b.
  if (ea != eb) return eb;
  if (ea) return a->_index < b->_index;
  const std::size_t n = std::min(a->_cells.size(), b->_cells.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned ia = a->_cells[i]->_index, ib = b->_cells[i]->_index;
    if (ia != ib) return ia < ib;
  }
  // Cell indices {1, 5} and {1, 5, 9} agree over the common length, so the shorter list goes
  // first.
  if (a->_cells.size() != b->_cells.size()) return a->_cells.size() < b->_cells.size();
  const int c = strcasecmp(a->_name.c_str(), b->_name.c_str());
  if (c != 0) return c < 0;
  // Names equal ignoring case: exact name, then identity, so the order is
  // total.
  const int d = a->_name.compare(b->_name);
  if (d != 0) return d < 0;
  return std::less<const dbNet*>()(a, b);
}

bool CompareNetsByDegree::operator()(const dbNet* a, const dbNet* b) const {
  if (a->_pins.size() != b->_pins.size()) return a->_pins.size() > b->_pins.size();
  if (a->_index != b->_index) return a->_index < b->_index;
  return std::less<const dbNet*>()(a, b);
}

bool CompareNetsByName::operator()(const dbNet* a, const dbNet* b) const {
  const int c = strcasecmp(a->_name.c_str(), b->_name.c_str());
  if (c != 0) return c < 0;
  const int d = a->_name.compare(b->_name);
  if (d != 0) return d < 0;
  return std::less<const dbNet*>()(a, b);
}

bool CompareNetsByDirection::operator()(const dbNet* a, const dbNet* b) const {
  const dbPin* pa = a->commonPin(_cell);
  const dbPin* pb = b->commonPin(_cell);
  // A net without a pin on the cell gets 4, as there is no master pin to ask for a rank.
  const unsigned ra = pa ? pa->_master->_type.dirRank() : 4;
  const unsigned rb = pb ? pb->_master->_type.dirRank() : 4;
  if (ra != rb) return ra < rb;
  if (a->_index != b->_index) return a->_index < b->_index;
  return std::less<const dbNet*>()(a, b);
}
