// Cell timing records between pairs of library pins. Edge creation is not
// implemented.
#ifndef DB_DBTEMPORAL_H
#define DB_DBTEMPORAL_H

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class dbMasterPin;
class dbPin;
class dbNetlist;

// Key of the timing index. The order of the two pins matters: from A to B and from B to A are
// different keys.
struct dbTMasterPinPair {
  const dbMasterPin* from = nullptr;
  const dbMasterPin* to = nullptr;
  // By the first pin's address only.
  bool operator<(const dbTMasterPinPair& o) const {
    return std::less<const dbMasterPin*>()(from, o.from);
  }
};

// Records live in _data and are found by pin pair through _index. A reader of library data calls
// addInfoTo first, then the setters, and addTable before its entries and controls. Copying the
// object copies the shared pointers, so both copies refer to the same records.
class dbTemporal {
 public:
  enum SignalEdge { RISE = 0, FALL = 1 };
  enum TableType { TABLE0 = 0, TABLE1 = 1 };
  enum EdgeType { CELL_EDGE = 0, NET_EDGE = 1 };
  enum Unateness { INVERT = 0, NONINVERT = 1, NONUNATE = 2 };

  // values holds numCols * numRows numbers once addTable has sized it.
  struct Table {
    int numCols = 0;
    int numRows = 0;
    std::vector<double> values;  // row-major
  };

  // Values of one timing entry. Presence is tracked beside the data, since all numbers start at 0.
  struct TimingRecord {
    Unateness unateness = INVERT;
    // Set as soon as any of the four slots gets a table; it doesn't tell which.
    bool tablesPresent = false;
    // [edge * 2 + type][0..2]
    std::array<std::array<Table, 3>, 4> tables;
    // Both control lists use the same slot number as tables. addTable reserves one slew value per
    // row and one load value per column.
    std::array<std::vector<double>, 4> inputSlewControl;
    std::array<std::vector<double>, 4> capLoadControl;
    // 0 means not given; 1, 2 and 3 stand for 2, 6 and 9 values in the matrix. fallIntrinsicKind
    // works the same way.
    int riseIntrinsicKind = 0;
    bool riseRSPresent = false, riseCSPresent = false, riseSatTPresent = false,
         riseT0Present = false;
    int fallIntrinsicKind = 0;
    bool fallRSPresent = false, fallCSPresent = false, fallSatTPresent = false,
         fallT0Present = false;
    double riseIntrinsic[3][3] = {};
    double riseVariable[2] = {};
    double riseRS[2] = {}, riseCS[2] = {}, riseSatT[2] = {}, riseT0[2] = {};
    double fallIntrinsic[3][3] = {};
    double fallVariable[2] = {};
    double fallRS[2] = {}, fallCS[2] = {}, fallSatT[2] = {}, fallT0[2] = {};
  };

  // For an entry made from pin lists, from and to are just the first pins; the full set of pairs
  // is in _index only.
  struct TimingData {
    std::shared_ptr<TimingRecord> record;  // owned
    const dbMasterPin* from = nullptr;
    const dbMasterPin* to = nullptr;
  };

  // Compares both pins, unlike operator<, so pairs that share only their first pin remain separate
  // keys. It must agree with HashPinPair, which also uses both addresses.
  struct EqPinPair {
    bool operator()(const dbTMasterPinPair& a, const dbTMasterPinPair& b) const {
      return a.from == b.from && a.to == b.to;
    }
  };
  struct HashPinPair {
    std::size_t operator()(const dbTMasterPinPair& p) const {
      const std::size_t a = std::hash<const void*>()(p.from);
      const std::size_t b = std::hash<const void*>()(p.to);
      // The shifts of a make the mix depend on the order of the pins; a plain exclusive or would
      // give a pair and its reverse the same hash.
      return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
    }
  };

  void addInfoTo(const dbMasterPin* from, const dbMasterPin* to);
  void addInfoTo(const std::vector<const dbMasterPin*>& froms,
                 const std::vector<const dbMasterPin*>& tos);
  void addUnateness(Unateness u);
  // 2, 6 or 9 values.
  void addRiseIntrinsic(const std::vector<double>& v);
  void addFallIntrinsic(const std::vector<double>& v);
  void addRiseVariable(double a, double b);
  void addFallVariable(double a, double b);
  void addRiseRS(double a, double b);
  void addRiseCS(double a, double b);
  void addRiseSatT(double a, double b);
  void addRiseT0(double a, double b);
  void addFallRS(double a, double b);
  void addFallCS(double a, double b);
  void addFallSatT(double a, double b);
  void addFallT0(double a, double b);
  void addTable(SignalEdge e, TableType t, int n, int m);
  void addTableEntry(int row, int col, double first, double second, double third);
  void addInputSlewControl(double v);
  void addCapLoadControl(double v);

  // Null when the store has no entry.
  const TimingRecord* getTimingInfo(const dbPin* a, const dbPin* b);
  float getDefaultSlew(unsigned, SignalEdge) const { return 1.0f; }
  const std::vector<std::string>& getTimingConstraints() const { return _timingConstraints; }
  const std::vector<std::string>& getBlockedNodes() const { return _blockedNodes; }
  const std::vector<std::string>& getBlockedEdges() const { return _blockedEdges; }

  [[noreturn]] void addTimingEdge(const dbPin* from, const dbPin* to, EdgeType type);
  void postProcess(const dbNetlist& netlist);

  // Counts records, not pin pairs: one addInfoTo with lists adds 1 however many pairs it files.
  unsigned size() const { return static_cast<unsigned>(_data.size()); }

 private:
  TimingRecord& current();
  static void setIntrinsic(double (&m)[3][3], int& kind, const std::vector<double>& v);

  std::vector<TimingData> _data;
  // Maps to positions in _data, which stay valid because records are only appended.
  std::unordered_map<dbTMasterPinPair, unsigned, HashPinPair, EqPinPair> _index;
  std::vector<std::string> _timingConstraints;
  std::vector<std::string> _blockedNodes;
  std::vector<std::string> _blockedEdges;
  // Not owning. It points at the record on the heap, not into _data, so it survives when the
  // vector grows.
  TimingRecord* _current = nullptr;
  // Set by addTable and left unchanged by addInfoTo, so a new record needs its own addTable before
  // entries are added.
  int _slot = 0;
};

#endif
