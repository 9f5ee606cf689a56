// Nets of the design database and the net orders of the post-processing.
#ifndef DB_DBNET_H
#define DB_DBNET_H

#include <string>
#include <vector>

#include "DB/dbContext.h"
#include "DB/dbTypes.h"

class dbCell;
class dbPin;

class dbNet {
 public:
  dbNet(std::string name, unsigned index, dbNetType type, const std::vector<dbPin*>& pins)
      : _name(std::move(name)), _index(index), _type(type), _pins(pins) {}
  ~dbNet();
  dbNet(const dbNet&) = delete;
  dbNet& operator=(const dbNet&) = delete;

  const std::string& getName() const { return _name; }
  unsigned getNumPins() const { return static_cast<unsigned>(_pins.size()); }
  unsigned getNumCells() const { return static_cast<unsigned>(_cells.size()); }
  // Pins plus one for a logical (IO) pin.
  unsigned getDegree() const { return getNumPins() + (_hasLogicalPin ? 1u : 0u); }

  // The pin that joins this net and the cell; null when none.
  dbPin* commonPin(const dbCell* cell) const;
  // The cell list in four sections (drivers, INOUT, INPUT, the rest) and the
  // two section counts, from the pins.
  void induceCellsFromPins();
  // Sorts the pins by identity and drops repeats.
  void removeDupPins();

  std::string _name;
  unsigned _index;
  dbNetType _type;
  std::vector<dbCell*> _cells;        // not owned
  std::vector<dbPin*> _pins;          // not owned
  std::vector<dbLayerGeom*> _wiring;  // owned
  unsigned _numOut = 0;               // driving cells (first section)
  unsigned _numInOut = 0;             // INOUT cells (second section)
  bool _hasLogicalPin = false;        // connects an IO pin without a pin cell
  double _weight = 1.0;
};

// Nets with pins first, compared by the lists of their cells' indices
// (a proper prefix first), then by name ignoring case; nets without pins by
// index.
struct CompareNetsByCellIndex {
  bool operator()(const dbNet* a, const dbNet* b) const;
};

// More pins first, then index.
struct CompareNetsByDegree {
  bool operator()(const dbNet* a, const dbNet* b) const;
};

// Name ignoring case, then exact name.
struct CompareNetsByName {
  bool operator()(const dbNet* a, const dbNet* b) const;
};

// By the direction rank of the cell's pin on each net, then net index.
struct CompareNetsByDirection {
  const dbCell* _cell;
  explicit CompareNetsByDirection(const dbCell* cell) : _cell(cell) {}
  bool operator()(const dbNet* a, const dbNet* b) const;
};

#endif
