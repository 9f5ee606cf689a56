// Flat tables over the design database: per-cell widths, areas and free
// spans, per-pin net ids and cell indices, the core cells and core box, name
// lookups and simple timing data. Borrows the netlist's objects.
#ifndef DB_DBEASYACCESS_H
#define DB_DBEASYACCESS_H

#include <cfloat>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Combi/mapping.h"
#include "geometry/bbox.h"
#include "geometry/interval.h"

class dbContext;
class dbNetlist;
class dbSpatial;
class dbCell;
class dbNet;

namespace dbSimpleTiming {
struct PinRecord {
  double resistance = DBL_MAX;
  double capacitance = DBL_MAX;
};
}  // namespace dbSimpleTiming

class dbEasyAccess {
 public:
  enum Examples { RandomSeeded = 0, FixedSeed = 1 };

  dbEasyAccess() = default;
  dbEasyAccess(const dbEasyAccess&) = delete;
  dbEasyAccess& operator=(const dbEasyAccess&) = delete;

  // `skip`: names never taken as the timing file (the design's LEF and DEF).
  void populate(const dbContext& context, const dbNetlist& netlist, const dbSpatial& spatial,
                const std::vector<std::string>& auxFileNames, const std::string& auxDir,
                const std::vector<std::string>* skip = nullptr);

  void populateCellWidths(const dbNetlist& netlist);
  void populateCellAreas(const dbNetlist& netlist);
  void populateWhitespace(const dbContext& context, const dbNetlist& netlist,
                          const dbSpatial& spatial);
  void populateNetIds(const dbNetlist& netlist);
  void populateCoreCellEmbedding(const dbNetlist& netlist);
  void populateCoreBBox(const dbContext& context);
  void populatePin2CellIdx(const dbNetlist& netlist);
  void populateNameHashTables(const dbNetlist& netlist);
  void populateSimpleTiming(const dbNetlist& netlist, const char* rcFileName);
  void populatePortLocations(const dbContext& context, const dbNetlist& netlist,
                             const dbSpatial& spatial);
  // A random example of numCells cells and numPins pins.
  void populate(Examples kind, unsigned numCells, unsigned maxNetId, unsigned numPins,
                unsigned seed);

  const dbCell* getCellByName(const char* name) const;
  const dbNet* getNetByName(const char* name) const;

  bool isConsistent(const dbContext& context, const dbNetlist& netlist) const;

  bool _timingPresent = false;
  double _Rint_c = DBL_MAX, _Rint_k = DBL_MAX, _Cint_c = DBL_MAX, _Cint_k = DBL_MAX;
  // Key: master cell name, a tab, pin name.
  std::unordered_map<std::string, dbSimpleTiming::PinRecord> _pinTiming;
  double _totalCellArea = 0;
  double _totalCellWidth = 0;
  std::vector<double> _cellWidths;
  std::vector<double> _cellAreas;
  // Per vertical routing layer, per cell.
  std::vector<std::vector<IntervalSeq>> _whitespace;
  // Per vertical routing layer, per pin: (top, bottom).
  std::vector<std::vector<std::pair<IntervalSeq, IntervalSeq>>> _portLocations;
  std::vector<unsigned> _netIds;  // UINT_MAX: no net
  Mapping _coreCellEmbedding;
  BBox _coreBBox;
  std::vector<unsigned> _pinCellIdx;
  // Keys view the cells' and nets' own names.
  std::unordered_map<std::string_view, const dbCell*> _cellNames;
  std::unordered_map<std::string_view, const dbNet*> _netNames;
};

std::ostream& operator<<(std::ostream& os, const dbEasyAccess& ea);

#endif
