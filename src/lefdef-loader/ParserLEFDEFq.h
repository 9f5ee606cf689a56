// The LEF/DEF loader: fills a design database from one LEF and one DEF file
// through the callbacks of the LEF/DEF reader. The whole load runs in the
// constructor; a failed read ends the run with a non-zero status.
#ifndef LEFDEF_LOADER_PARSERLEFDEFQ_H
#define LEFDEF_LOADER_PARSERLEFDEFQ_H

#include <chrono>
#include <climits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "DB/DB.h"
#include "lefdef/defReader.h"
#include "lefdef/lefReader.h"

// A LEF or DEF via: rectangles on layers, owned.
class dbVia {
 public:
  dbVia(std::string name, double resistance, std::vector<dbLayerGeom*> geoms)
      : _name(std::move(name)), _resistance(resistance), _geoms(std::move(geoms)) {}
  ~dbVia();
  dbVia(const dbVia&) = delete;
  dbVia& operator=(const dbVia&) = delete;

  std::string _name;
  double _resistance;
  std::vector<dbLayerGeom*> _geoms;
  bool _fromDEF = false;  // defined in the DEF's VIAS, not in the LEF
};

// By layer index, then xMin, yMin, xMax.
struct CompareLayerGeoms {
  bool operator()(const dbLayerGeom* a, const dbLayerGeom* b) const;
};

// A DEF region, a group's own region or a soft group.
struct parserRegion {
  std::vector<BBox> _rects;
  bool _soft = false;
  int _maxX = INT_MAX;
  int _maxY = INT_MAX;
  int _maxHalfPerim = INT_MAX;
  int _index = 0;
  // How reports name it ("REGION r1", "the region of GROUP g1") and the DEF
  // line of its statement.
  std::string _name;
  int _line = 0;
};

struct CompPairsByRegion {
  bool operator()(const std::pair<dbCell*, parserRegion*>& a,
                  const std::pair<dbCell*, parserRegion*>& b) const {
    return a.second->_index < b.second->_index;
  }
};

// A rectangle that can give up the part another rectangle covers.
class BBoxExtended : public BBox {
 public:
  using BBox::BBox;
  void snip(const BBox& other);
};

class ParserLEFDEFq {
 public:
  ParserLEFDEFq(DB& db, const char* lefFile, const char* defFile);
  ~ParserLEFDEFq();
  ParserLEFDEFq(const ParserLEFDEFq&) = delete;
  ParserLEFDEFq& operator=(const ParserLEFDEFq&) = delete;

  int lefparse(const char* fileName);
  int defparse(const char* fileName);
  int DBconvertUnit(double microns) const;
  static void processRegions(ParserLEFDEFq& p);
  // Wall-clock seconds of the last complete load.
  static double lastLoadSeconds;

  // LEF handlers.
  static int HandleLEFCaseSensitive(lefrCallbackType_e, int value, void* ud);
  static int HandleLEFUnits(lefrCallbackType_e, lefiUnits* u, void* ud);
  static int HandleLEFManufacturing(lefrCallbackType_e, double grid, void* ud);
  static int HandleLEFLayer(lefrCallbackType_e, lefiLayer* l, void* ud);
  static int HandleLEFVia(lefrCallbackType_e, lefiVia* v, void* ud);
  static int HandleLEFMinFeature(lefrCallbackType_e, lefiMinFeature* m, void* ud);
  static int HandleLEFSite(lefrCallbackType_e, lefiSite* s, void* ud);
  static int HandleLEFArray(lefrCallbackType_e, lefiArray* a, void* ud);
  static int HandleLEFMacro(lefrCallbackType_e, lefiMacro* m, void* ud);
  static int HandleLEFPin(lefrCallbackType_e, lefiPin* p, void* ud);
  static int HandleLEFObstruction(lefrCallbackType_e, lefiObstruction* o, void* ud);

  // DEF handlers.
  static int HandleDEFCaseSensitive(defrCallbackType_e, int value, void* ud);
  static int HandleDEFUnits(defrCallbackType_e, double units, void* ud);
  static int HandleDEFDesign(defrCallbackType_e, const char* name, void* ud);
  static int HandleDEFTechnology(defrCallbackType_e, const char* name, void* ud);
  static int HandleDEFDieArea(defrCallbackType_e, defiBox* box, void* ud);
  static int HandleDEFRow(defrCallbackType_e, defiRow* row, void* ud);
  static int HandleDEFSite(defrCallbackType_e, defiSite* site, void* ud);
  static int HandleDEFTrack(defrCallbackType_e, defiTrack* track, void* ud);
  static int HandleDEFViaStart(defrCallbackType_e, int count, void* ud);
  static int HandleDEFVia(defrCallbackType_e, defiVia* via, void* ud);
  static int HandleDEFRegionStart(defrCallbackType_e, int count, void* ud);
  static int HandleDEFRegion(defrCallbackType_e, defiRegion* region, void* ud);
  static int HandleDEFComponentStart(defrCallbackType_e, int count, void* ud);
  static int HandleDEFComponent(defrCallbackType_e, defiComponent* comp, void* ud);
  static int HandleDEFComponentEnd(defrCallbackType_e, void*, void* ud);
  static int HandleDEFPin(defrCallbackType_e, defiPin* pin, void* ud);
  static int HandleDEFPinEnd(defrCallbackType_e, void*, void* ud);
  static int HandleDEFBlockagesStart(defrCallbackType_e, int count, void* ud);
  static int HandleDEFBlockage(defrCallbackType_e, defiBlockage* b, void* ud);
  static int HandleDEFNetStart(defrCallbackType_e, int count, void* ud);
  static int HandleDEFNet(defrCallbackType_e, defiNet* net, void* ud);
  static int HandleDEFSNet(defrCallbackType_e, defiNet* net, void* ud);
  static int HandleDEFGroupMember(defrCallbackType_e, const char* name, void* ud);
  static int HandleDEFGroup(defrCallbackType_e, defiGroup* group, void* ud);

  // Listings of a filled database on standard output.
  static void printDBLayers(const DB* db);
  static void printDBSites(const DB* db);
  static void printDBPinLEQs(const DB* db);
  static void printDBPinLib(const DB* db);
  static void printDBCellLib(const DB* db);
  static void printDBCellLEQs(const DB* db);
  static void printDBCellEEQs(const DB* db);
  static void printDBRows(const DB* db);
  static void printDBCells(const DB* db);
  static void printDBTracks(const DB* db);
  static void printDBPins(const DB* db);
  static void printDBNets(const DB* db);
  static void printDBSpecialNets(const DB* db);
  static void printDBSpatial(const DB* db);

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  template <class T>
  using NameMap = std::unordered_map<std::string, T*, NameHash, std::equal_to<>>;

  NameMap<dbLayer> _layerByName;
  NameMap<dbVia> _viaByName;
  NameMap<dbSite> _siteByName;
  NameMap<dbMasterCell> _macroByName;
  // Components by name. The loader's own stand-ins (IO pins, placement
  // blockages) and their masters are in no name map of the DEF's or LEF's:
  // their names can never take or refuse a name the files give.
  NameMap<dbCell> _cellByName;
  // The stand-in of each IO pin with a layer, by the pin's name.
  NameMap<dbCell> _ioPinCells;
  NameMap<dbNet> _netByName;
  NameMap<dbNet> _snetByName;
  NameMap<parserRegion> _regionByName;
  std::vector<dbMasterPin*> _macroPins;
  std::vector<dbLayerGeom*> _macroObstacles;
  std::vector<dbVia*> _lefVias;
  std::vector<dbVia*> _defVias;
  std::vector<std::vector<dbMasterCell*>> _cellLEQs;
  std::vector<std::vector<dbMasterCell*>> _cellEEQs;
  std::vector<bool> _placed;
  std::vector<dbRow*> _rows;
  std::vector<dbPin*> _pins;
  std::vector<dbCell*> _cells;
  std::vector<dbTrack*> _tracks;
  std::vector<Orient> _orients;
  std::vector<Point> _locations;
  std::vector<dbNet*> _snets;
  std::vector<dbNet*> _nets;
  std::vector<parserRegion*> _regions;
  std::vector<std::pair<dbCell*, parserRegion*>> _cellRegions;
  std::vector<unsigned> _fixedCells;
  dbSite* _extPinSite = nullptr;
  dbSite* _blockageSite = nullptr;
  DB& _db;
  bool _lefCaseSensitive = false;
  bool _defCaseSensitive = false;
  unsigned _numLayers = 0;
  unsigned _netIndex = 0;
  unsigned _snetIndex = 0;
  unsigned _regionIndex = 0;
  int _numBlockages = 0;
  // LAYER blockages read: they restrict routing, not placement.
  unsigned _routingBlockages = 0;
  // Adds a fixed stand-in cell for one placement-blockage rectangle, the
  // entry's i-th.
  void addBlockageCell(int i, double xl, double yl, double xh, double yh);
  std::vector<dbCell*> _groupCells;
  // The components by name, for group name patterns; built when a pattern
  // first needs it, again when components were added since.
  std::vector<dbCell*> _componentsByName;
  std::size_t _cellsIndexed = 0;
  // Adds the components whose names match `pattern` to the group's cells;
  // false when none does.
  bool addMatchingComponents(std::string_view pattern);
  bool _lefHasUnits = false;
  std::string _lefFile;
  std::string _defFile;
  // Pins of the net entry being read, reused from entry to entry.
  std::vector<dbPin*> _netPins;
  // The names of the PINS section, and whether that section has been read.
  std::unordered_set<std::string, NameHash, std::equal_to<>> _ioPinNames;
  bool _pinsRead = false;
  // A net's IO pin not yet known when the net was read (PINS after NETS):
  // the pin, the net and the line of the net.
  struct PendingIOPin {
    std::string pin, net;
    int line;
  };
  std::vector<PendingIOPin> _pendingIOPins;
  // The + COMPONENT names of blockages, with their lines: looked up once the
  // whole DEF is read (BLOCKAGES may come before COMPONENTS).
  std::vector<std::pair<std::string, int>> _blockageComponents;
  // Database units per DEF unit, and a DEF length in database units.
  double _defScale = 1;
  double fromDEF(double v) const { return v * _defScale; }
  // Whether the repeat counts and steps of a ROW or SITE statement are
  // whole numbers; reports them with the line when not.
  bool wholeRowNumbers(const char* kind, std::string_view name, double xNum, double yNum,
                       double xStep, double yStep) const;
  // Refuses the repeat counts of a ROW or SITE statement, with its line.
  void badRowCount(const char* kind, std::string_view name, double xNum, double yNum) const;
  // Size of the DEF file being read, in bytes.
  std::size_t _defBytes = 0;
  // Entries worth reserving for a section that announces `count` entries of
  // at least `entryBytes` bytes each: no more than the file can hold.
  std::size_t roomFor(int count, std::size_t entryBytes) const;

 private:
  void handOver();
  // Warns of a fixed component outside the DIEAREA (outside its outline,
  // where that is a polygon), and of a region that reaches beyond it, by
  // name and line.
  void checkAgainstDie() const;
  // A DEF coordinate as the file writes it.
  std::string defNum(double v) const;
  // Gives every stand-in cell a name no component has and every stand-in
  // master a name no LEF macro has (nor an earlier stand-in), by a suffix
  // "_1", "_2", ... where its own name is taken.
  void nameStandIns();
  // Power and ground nets, by the USE of either section, are no placement
  // nets: each becomes a special net, joined with the special net of its
  // name when there is one.
  void setSupplyNetsApart();
  [[noreturn]] static void readFailed(const char* what, const char* fileName);
};

// DEF orientation number (0 N ... 7 FE) as an Orient; FW and FE cross.
Orient orientFromDEF(int code);

#endif
