/*
 * Fills the store of timing records through a cursor. addInfoTo appends an empty record, files it
 * under its pin pairs and makes it current; the add methods that follow write into that record.
 * For tables there is a second cursor, the slot chosen by addTable, which the entry and control
 * methods use. The order of calls therefore decides where a value lands.
 */
#include "DB/dbTemporal.h"

#include "DB/dbNetlist.h"
#include "ZovCommon/zovassert.h"

// The index is taken before the push, so it names the new record. Adding the same pair again
// redirects the lookup to the newer record, while the older one stays in _data.
void dbTemporal::addInfoTo(const dbMasterPin* from, const dbMasterPin* to) {
  _index[dbTMasterPinPair{from, to}] = static_cast<unsigned>(_data.size());
  _data.push_back(TimingData{std::make_shared<TimingRecord>(), from, to});
  _current = _data.back().record.get();
}

// All combinations of the two lists share one record: two from pins and three to pins make six
// index entries with the same position. The record itself notes only the first pin of each list.
void dbTemporal::addInfoTo(const std::vector<const dbMasterPin*>& froms,
                           const std::vector<const dbMasterPin*>& tos) {
  zovfatal(!froms.empty() && !tos.empty(), "Timing entry without pins");
  const unsigned at = static_cast<unsigned>(_data.size());
  for (const dbMasterPin* f : froms)
    for (const dbMasterPin* t : tos) _index[dbTMasterPinPair{f, t}] = at;
  _data.push_back(TimingData{std::make_shared<TimingRecord>(), froms[0], tos[0]});
  _current = _data.back().record.get();
}

// Setters go through here, so calling one before the first addInfoTo is fatal instead of writing
// through null.
dbTemporal::TimingRecord& dbTemporal::current() {
  zovfatal(_current != nullptr, "No current timing record");
  return *_current;
}

void dbTemporal::addUnateness(Unateness u) { current().unateness = u; }

// Stores the values and sets kind to 1, 2 or 3 for 2, 6 or 9 of them. Cells that the input doesn't
// cover keep their earlier contents, so kind tells which ones count.
void dbTemporal::setIntrinsic(double (&m)[3][3], int& kind, const std::vector<double>& v) {
  zovfatal(v.size() == 2 || v.size() == 6 || v.size() == 9,
           "Intrinsic delay needs 2, 6 or 9 values");
  // Two values fill the first column only, in rows 0 and 1.
  if (v.size() == 2) {
    m[0][0] = v[0];
    m[1][0] = v[1];
    kind = 1;
    return;
  }
  // The input runs column by column, three rows each: of six values, v[4] goes to row 1, column 1.
  const std::size_t cols = v.size() / 3;
  for (std::size_t c = 0; c < cols; ++c)
    for (std::size_t r = 0; r < 3; ++r) m[r][c] = v[c * 3 + r];
  kind = v.size() == 6 ? 2 : 3;
}

void dbTemporal::addRiseIntrinsic(const std::vector<double>& v) {
  TimingRecord& t = current();
  setIntrinsic(t.riseIntrinsic, t.riseIntrinsicKind, v);
}
void dbTemporal::addFallIntrinsic(const std::vector<double>& v) {
  TimingRecord& t = current();
  setIntrinsic(t.fallIntrinsic, t.fallIntrinsicKind, v);
}

namespace {
void set2(double (&d)[2], double a, double b) {
  d[0] = a;
  d[1] = b;
}
}  // namespace

void dbTemporal::addRiseVariable(double a, double b) { set2(current().riseVariable, a, b); }
void dbTemporal::addFallVariable(double a, double b) { set2(current().fallVariable, a, b); }
void dbTemporal::addRiseRS(double a, double b) {
  // The separate flag is needed because a stored 0 can't be told from the default 0. The same
  // holds for the other pairs that have a flag.
  set2(current().riseRS, a, b);
  current().riseRSPresent = true;
}
void dbTemporal::addRiseCS(double a, double b) {
  set2(current().riseCS, a, b);
  current().riseCSPresent = true;
}
void dbTemporal::addRiseSatT(double a, double b) {
  set2(current().riseSatT, a, b);
  current().riseSatTPresent = true;
}
void dbTemporal::addRiseT0(double a, double b) {
  set2(current().riseT0, a, b);
  current().riseT0Present = true;
}
void dbTemporal::addFallRS(double a, double b) {
  set2(current().fallRS, a, b);
  current().fallRSPresent = true;
}
void dbTemporal::addFallCS(double a, double b) {
  set2(current().fallCS, a, b);
  current().fallCSPresent = true;
}
void dbTemporal::addFallSatT(double a, double b) {
  set2(current().fallSatT, a, b);
  current().fallSatTPresent = true;
}
void dbTemporal::addFallT0(double a, double b) {
  set2(current().fallT0, a, b);
  current().fallT0Present = true;
}

// Selects the slot and resets it: three tables of n columns and m rows filled with zeros, and
// empty control lists. Calling it twice for one edge and type discards the earlier values.
void dbTemporal::addTable(SignalEdge e, TableType t, int n, int m) {
  zovfatal(n >= 0 && m >= 0, "Negative timing table size");
  TimingRecord& r = current();
  r.tablesPresent = true;
  // Gives 0 to 3, for example FALL with TABLE1 is 1 * 2 + 1 = 3.
  _slot = int(e) * 2 + int(t);
  for (Table& tab : r.tables[_slot]) {
    tab.numCols = n;
    tab.numRows = m;
    tab.values.assign(std::size_t(n) * std::size_t(m), 0.0);
  }
  r.inputSlewControl[_slot].clear();
  r.inputSlewControl[_slot].reserve(m);
  r.capLoadControl[_slot].clear();
  r.capLoadControl[_slot].reserve(n);
}

// Writes one position in all three tables of the slot. Checking against the first table is enough
// because addTable gives the three the same size; before addTable they are 0 by 0 and any entry is
// fatal.
void dbTemporal::addTableEntry(int row, int col, double first, double second, double third) {
  auto& tabs = current().tables[_slot];
  const Table& t0 = tabs[0];
  zovfatal(row >= 0 && col >= 0 && row < t0.numRows && col < t0.numCols,
           "Timing table entry (" << row << ", " << col << ") outside the table");
  // Row-major position: with 3 columns, row 2 and column 1 give 2 * 3 + 1 = 7.
  const std::size_t at = std::size_t(row) * std::size_t(t0.numCols) + std::size_t(col);
  tabs[0].values[at] = first;
  tabs[1].values[at] = second;
  tabs[2].values[at] = third;
}

// Values are appended in call order, and their number isn't checked against the table's rows.
void dbTemporal::addInputSlewControl(double v) { current().inputSlewControl[_slot].push_back(v); }
void dbTemporal::addCapLoadControl(double v) { current().capLoadControl[_slot].push_back(v); }

const dbTemporal::TimingRecord* dbTemporal::getTimingInfo(const dbPin* a, const dbPin* b) {
  if (_data.empty()) return nullptr;
  const auto it = _index.try_emplace(dbTMasterPinPair{a->_master, b->_master}, 0u).first;
  return _data[it->second].record.get();
}

void dbTemporal::addTimingEdge(const dbPin*, const dbPin*, EdgeType) {
  zovfatalNow("Not implemented");
}

void dbTemporal::postProcess(const dbNetlist& netlist) {
  if (_data.empty()) return;
  for (const dbPin* pin : netlist._pins) {
    if (!pin->_net || pin->_master->_type.getUse() != dbMasterPinType::SIGNAL) continue;
    const dbMasterPinType::Dir d = pin->_master->_type.getDir();
    if (d != dbMasterPinType::INPUT)
      for (const dbPin* other : pin->_net->_pins)
        if (other->_master->_type.getDir() != dbMasterPinType::OUTPUT)
          addTimingEdge(pin, other, NET_EDGE);
    if (d != dbMasterPinType::OUTPUT && pin->_cell->_type.isCore() &&
        pin->_cell->_type.getSubClass() == dbCellType::CC)
      for (const dbPin* other : pin->_cell->_pins)
        if (other->_net && other->_master->_type.getUse() == dbMasterPinType::SIGNAL &&
            other->_master->_type.getDir() != dbMasterPinType::INPUT)
          addTimingEdge(pin, other, CELL_EDGE);
  }
}
