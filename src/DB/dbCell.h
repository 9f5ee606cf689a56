// Library cells and placed cells of the design database.
#ifndef DB_DBCELL_H
#define DB_DBCELL_H

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "DB/dbContext.h"
#include "DB/dbNet.h"
#include "DB/dbPin.h"
#include "DB/dbTypes.h"
#include "Placement/orient.h"
#include "Placement/symmetry.h"
#include "geometry/bbox.h"
#include "geometry/point.h"

class dbMasterCell {
 public:
  // ENDCAP is stored as PAD. Takes over the obstacle shapes, not the pins.
  // The site may be null (a macro without a site).
  dbMasterCell(std::string name, dbMasterCellType::MClass mClass,
               dbMasterCellType::PadSubClass subClass, double width, double height, Point origin,
               const std::vector<dbMasterPin*>& pins, const std::vector<dbLayerGeom*>& obstacles,
               Symmetry symmetry, const dbSite* site);
  // The type from the LEF class words; no obstacles.
  dbMasterCell(std::string name, const char* classWord, const char* subClassWord, double width,
               double height, Point origin, const std::vector<dbMasterPin*>& pins,
               Symmetry symmetry, const dbSite* site);
  ~dbMasterCell();
  dbMasterCell(const dbMasterCell&) = delete;
  dbMasterCell& operator=(const dbMasterCell&) = delete;

  const std::string& getName() const { return _name; }
  // A rectangle in the master's coordinates as it lies in an instance of
  // that orientation.
  BBox reOrientRec(const BBox& rect, const Orient& orient) const;

  std::string _name;
  dbMasterCellType _type;
  // The LEF CLASS as written ("ENDCAP PRE"); empty when not given. Tells an
  // ENDCAP from the PAD it is stored as.
  std::string _lefClass;
  double _fallDelay = -1.234567;
  double _riseDelay = -1.234567;
  double _width;
  double _height;
  Point _origin;
  int _inDegree = 0;                // input-capable pins (INPUT, INOUT)
  int _outDegree = 0;               // output-capable pins (OUTPUT, INOUT, OUTPUT TRISTATE)
  std::vector<dbMasterPin*> _pins;  // not owned (the netlist's pin library)
  std::vector<std::vector<dbMasterPin*>> _pinGroups;
  std::vector<dbLayerGeom*> _obstacles;  // owned
  Symmetry _symmetry;
  const dbSite* _site;  // not owned; may be null

 private:
  void countDegrees();
};

class dbCell {
 public:
  dbCell(std::string name, unsigned index, dbMasterCell* master, const std::vector<dbPin*>& pins)
      : _name(std::move(name)), _index(index), _master(master), _pins(pins) {}
  dbCell(const dbCell&) = delete;
  dbCell& operator=(const dbCell&) = delete;

  const std::string& getName() const { return _name; }
  double getWidth() const { return _master->_width; }
  double getHeight() const { return _master->_height; }

  void setTypeFromMaster();
  // The nets of the pins, less those in `exclude` (sorted by identity),
  // each once, in identity order.
  void induceNetsFromPins(const std::vector<dbNet*>* exclude);
  void sortNets();

  std::string _name;
  unsigned _index;
  dbMasterCell* _master;  // not owned
  dbCellType _type;
  std::vector<dbPin*> _pins;  // not owned
  std::vector<dbNet*> _nets;  // not owned
  unsigned _defLine = 0;      // where its DEF statement begins (0: unknown)
};

std::ostream& operator<<(std::ostream& os, const dbCell& cell);

// The loader's stand-ins for what a DEF gives without a LEF macro: a cell
// per IO pin, named with this prefix before the pin's name (and a suffix
// where a component has that name), whose master's one pin is named with
// the second prefix before the pin's name; and a cell per
// placement-blockage rectangle, on a site of this name.
inline constexpr std::string_view kIOPinCellPrefix = "FakedInstantiatedCellFor";
inline constexpr std::string_view kIOPinMasterPinPrefix = "FakedMasterPinFor";
inline constexpr std::string_view kBlockageSiteName = "FakedSiteForBlockages";
// The DEF name of the IO pin the cell stands for; empty for other cells.
std::string_view ioPinNameOf(const dbCell& c);
bool isPlacementBlockage(const dbCell& c);
// How reports name a cell, as the DEF gives it: "IO pin p", "placement
// blockage of DEF line n" or "cell c".
std::string dbCellLabel(const dbCell& c);

// Names as byte strings.
struct CompareCellsByName {
  bool operator()(const dbCell* a, const dbCell* b) const { return a->_name < b->_name; }
};
struct CompareMCsByName {
  bool operator()(const dbMasterCell* a, const dbMasterCell* b) const {
    return a->_name < b->_name;
  }
};
struct CompareCellsByIndex {
  bool operator()(const dbCell* a, const dbCell* b) const { return a->_index < b->_index; }
};

// By the direction of each cell's pin on the net (drivers, INOUT, the rest),
// then cell index.
struct CompareCellsByDir {
  const dbNet* _net;
  explicit CompareCellsByDir(const dbNet* net) : _net(net) {}
  bool operator()(const dbCell* a, const dbCell* b) const;
};

// rect xMin, yMin, xMax, yMax, then layer name, then identity.
struct CompareObstaclesByXmin {
  bool operator()(const dbLayerGeom* a, const dbLayerGeom* b) const;
};

#endif
