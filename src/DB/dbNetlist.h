// The logical half of the design database: master cells and pins, cells and
// pins, nets and special nets, equivalence classes. The netlist owns every
// object its lists hold (the class lists only borrow).
#ifndef DB_DBNETLIST_H
#define DB_DBNETLIST_H

#include <iosfwd>
#include <istream>
#include <string>
#include <vector>

#include "DB/dbCell.h"
#include "DB/dbNet.h"
#include "DB/dbPin.h"
#include "Placement/placement.h"
#include "ZovCommon/verbosity.h"

class dbNetlist {
 public:
  dbNetlist() = default;
  ~dbNetlist();
  dbNetlist(const dbNetlist&) = delete;
  dbNetlist& operator=(const dbNetlist&) = delete;

  unsigned getNumCells() const { return static_cast<unsigned>(_cells.size()); }
  unsigned getNumNets() const { return static_cast<unsigned>(_nets.size()); }
  unsigned getNumPins() const { return static_cast<unsigned>(_pins.size()); }

  // Applies an LGC cell-class file; `fileName` names it in reports.
  void processLGC(std::istream& file, const Verbosity& verbosity, const char* fileName = "LGC");
  // Duplicate pins, degree-0 and -1 nets, cell and net connectivity, cell
  // types, counters, the flat pin lists.
  void postProcess();
  bool isConsistent() const;

  // The first class holding the argument, or the argument alone.
  std::vector<dbMasterPin*> getPinLEQClass(dbMasterPin* pin) const;
  std::vector<dbMasterCell*> getCellEEQClass(dbMasterCell* cell) const;
  std::vector<dbMasterCell*> getCellLEQClass(dbMasterCell* cell) const;

  // Half-perimeter of one net's pins; orientations may be null.
  double evalHalfPerimCost(const dbNet& net, const Placement& pl,
                           const std::vector<Orient>* orients, bool ioOnly) const;
  // Sum over the nets with fewer than `threshold` pins (0: all).
  double evalHalfPerimCost(const Placement& pl, const std::vector<Orient>* orients,
                           unsigned threshold, bool ioOnly) const;
  // The same, each net times its net-degree factor.
  double evalWHalfPerimCost(const Placement& pl, const std::vector<Orient>* orients,
                            unsigned threshold, bool ioOnly) const;
  // Cell locations only.
  double evalHalfPerimCostNoPins(const dbNet& net, const Placement& pl, bool ioOnly) const;
  double evalMSTCost(const Placement& pl, const std::vector<Orient>* orients) const;
  void printNetStats(std::ostream& os) const;

  std::vector<dbMasterCell*> _cellLib;
  std::vector<dbMasterPin*> _pinLib;
  std::vector<dbCell*> _cells;  // a cell's index is its position
  std::vector<dbPin*> _pins;
  std::vector<dbNet*> _nets;
  std::vector<dbNet*> _sNets;  // special nets
  // Nets of one pin, which postProcess drops from _nets, with their pins,
  // so that a listing of the design's wiring can still name them.
  struct DroppedNet {
    std::string name;
    std::vector<const dbPin*> pins;
  };
  std::vector<DroppedNet> _droppedNets;

  int _numIOPads = 0;           // IO cells whose subclass is not OTHER
  int _numAllPads = 0;          // IO cells
  int _numConnectedIOPins = 0;  // signal pins on nets of those _numIOPads cells
  int _numCoreCells = 0;
  int _numCCs = 0;
  int _numSCs = 0;
  double _totalCoreCellArea = 0;

  std::vector<std::vector<dbMasterCell*>> _cellLEQs;
  std::vector<std::vector<dbMasterCell*>> _cellEEQs;
  std::vector<std::vector<dbMasterPin*>> _pinLEQs;

 private:
  Point pinPosition(const dbPin& pin, const Placement& pl,
                    const std::vector<Orient>* orients) const;
};

#endif
