// Library pins and instance pins of the design database, and the pin orders
// of the post-processing.
#ifndef DB_DBPIN_H
#define DB_DBPIN_H

#include <memory>
#include <string>
#include <vector>

#include "DB/dbContext.h"
#include "DB/dbTypes.h"
#include "geometry/bbox.h"
#include "geometry/point.h"

class dbMasterCell;
class dbCell;
class dbNet;

// A pin of a library cell. Owns its port shapes.
class dbMasterPin {
 public:
  dbMasterPin(std::string name, dbMasterPinType type, const BBox& bbox, const Point& center,
              std::vector<dbLayerGeom*> ports = {})
      : _name(std::move(name)),
        _type(type),
        _bbox(bbox),
        _center(center),
        _ports(std::move(ports)) {}
  ~dbMasterPin();
  dbMasterPin(const dbMasterPin&) = delete;
  dbMasterPin& operator=(const dbMasterPin&) = delete;

  const std::string& getName() const { return _name; }

  std::string _name;
  dbMasterPinType _type;
  dbMasterCell* _cell = nullptr;  // the owning master cell
  BBox _bbox;                     // in the master's own coordinates
  Point _center;                  // offset from the master's lower-left corner
  double _riseDelay = -1.0, _fallDelay = -1.0;
  double _riseResist = -1.0, _fallResist = -1.0;
  double _inputCap = -1.0;
  std::vector<dbLayerGeom*> _ports;  // owned
  // The pins that must be joined with this one (shared by the group's
  // members); null when none.
  std::shared_ptr<std::vector<dbMasterPin*>> _mustJoin;
};

// A pin of a placed cell.
class dbPin {
 public:
  dbPin(unsigned index, dbMasterPin* master, dbCell* cell = nullptr, dbNet* net = nullptr)
      : _index(index), _master(master), _cell(cell), _net(net) {}

  unsigned _index;
  dbMasterPin* _master;  // not owned
  dbCell* _cell;         // not owned
  dbNet* _net;           // null when unconnected
};

// Direction rank (drivers, INOUT, INPUT, the rest), then master pin name,
// then (instance pins) the cell's name.
struct ComparePinsByDirAndName {
  bool operator()(const dbPin* a, const dbPin* b) const;
  bool operator()(const dbMasterPin* a, const dbMasterPin* b) const;
};

// Instance pins: cell index, then ComparePinsByDirAndName. Master pins:
// master cell name, then ComparePinsByDirAndName.
struct ComparePinsByCellIndexAndDir {
  bool operator()(const dbPin* a, const dbPin* b) const;
  bool operator()(const dbMasterPin* a, const dbMasterPin* b) const;
};

// Name, then identity.
bool compareMPinsByName(const dbMasterPin* a, const dbMasterPin* b);

#endif
