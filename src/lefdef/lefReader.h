// LEF reader: reads a LEF 5.x library in one pass and reports its statements
// to registered callbacks. Records passed to a callback live until the
// callback returns; their texts live until the end of the read. Keyword
// values (CLASS, DIRECTION, USE ...) reach the callbacks in upper case, names
// as written.
//
//   lefrInit();
//   lefrSetMacroCbk(onMacro);          // int onMacro(lefrCallbackType_e, lefiMacro*, lefiUserData)
//   int err = lefrRead(file, "lib.lef", userData);   // 0: success
//
// A callback that returns non-zero stops the read, which then fails. Bad
// input is reported as "file:line: message" on standard error and fails the
// read. Statements that have no record below are read and passed over; their
// callbacks receive a null record.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace lefdef {
// Named ahead so that the records below can befriend it. They have no public setters, so their
// private fields are filled through this friendship, and callbacks read them through the getters.
class LefParser;
}

typedef void* lefiUserData;

// The callback table below uses pointers to these records before the classes are defined, which
// needs no more than their names.
class lefiUnits;
class lefiLayer;
class lefiVia;
class lefiSite;
class lefiArray;
class lefiMinFeature;
class lefiMacro;
class lefiPin;
class lefiObstruction;

// name, record type
#define LEFR_CALLBACKS(X)          \
  X(Version, void*)                \
  X(CaseSensitive, int)            \
  X(NoWireExtension, void*)        \
  X(BusBitChars, void*)            \
  X(DividerChar, void*)            \
  X(PropBegin, void*)              \
  X(Prop, void*)                   \
  X(PropEnd, void*)                \
  X(Units, lefiUnits*)             \
  X(Layer, lefiLayer*)             \
  X(Via, lefiVia*)                 \
  X(ViaRule, void*)                \
  X(NonDefault, void*)             \
  X(NoiseMargin, void*)            \
  X(EdgeRateThreshold1, void*)     \
  X(EdgeRateThreshold2, void*)     \
  X(EdgeRateScaleFactor, void*)    \
  X(NoiseTable, void*)             \
  X(CorrectionTable, void*)        \
  X(SpacingBegin, void*)           \
  X(Spacing, void*)                \
  X(SpacingEnd, void*)             \
  X(Dielectric, void*)             \
  X(IRDropBegin, void*)            \
  X(IRDrop, void*)                 \
  X(IRDropEnd, void*)              \
  X(MinFeature, lefiMinFeature*)   \
  X(Site, lefiSite*)               \
  X(ArrayBegin, void*)             \
  X(Array, lefiArray*)             \
  X(ArrayEnd, void*)               \
  X(MacroBegin, void*)             \
  X(Pin, lefiPin*)                 \
  X(Obstruction, lefiObstruction*) \
  X(Macro, lefiMacro*)             \
  X(Timing, void*)                 \
  X(InputAntenna, void*)           \
  X(OutputAntenna, void*)          \
  X(InoutAntenna, void*)           \
  X(LibraryEnd, void*)             \
  X(UseMinSpacing, void*)          \
  X(ClearanceMeasure, void*)       \
  X(Manufacturing, double)         \
  X(MacroClassType, void*)         \
  X(MacroOrigin, void*)            \
  X(MacroSize, void*)              \
  X(MacroEnd, void*)               \
  X(MaxStackVia, void*)

// Values follow the order of the table, starting at 1: Version is 1, CaseSensitive is 2, Units is
// 9. A row added in the middle shifts the values after it, so code that stores the numbers or
// indexes an array by them must be rebuilt. The last enumerator is one past the final callback,
// which makes it a fitting size for an array indexed by type.
enum lefrCallbackType_e {
  lefrUnspecifiedCbkType = 0,
// The record type goes unused here; it is there because one table serves both this expansion and
// the declarations below.
#define LEFR_ENUM(name, type) lefr##name##CbkType,
  LEFR_CALLBACKS(LEFR_ENUM)
#undef LEFR_ENUM
      lefrLastCbkType
};

// Each row yields a function pointer type and a setter taking it, so the compiler rejects a
// callback with the wrong record type. The Pin row, for instance, gives lefrPinCbkFnType and
// lefrSetPinCbk. The setters are only declared here: a new row also needs a definition before a
// call to its setter can link.
#define LEFR_DECLARE(name, type)                                                \
  typedef int (*lefr##name##CbkFnType)(lefrCallbackType_e, type, lefiUserData); \
  void lefrSet##name##Cbk(lefr##name##CbkFnType f);
LEFR_CALLBACKS(LEFR_DECLARE)
#undef LEFR_DECLARE

// Clears every callback and the user data.
int lefrInit();
void lefrSetUserData(lefiUserData ud);
lefiUserData lefrGetUserData();
// Reads `file` (named `fileName` in messages); callbacks receive `ud`.
// 0 on success.
int lefrRead(FILE* file, const char* fileName, lefiUserData ud);

// ------------------------------------------------------------------ records

class lefiUnits {
 public:
  bool hasDatabase() const { return _hasDatabase; }
  const char* databaseName() const { return _databaseName; }  // "MICRONS"
  // Reads 0 until a value is stored, so test hasDatabase() before dividing by it.
  double databaseNumber() const { return _databaseNumber; }

 private:
  friend class lefdef::LefParser;
  bool _hasDatabase = false;
  const char* _databaseName = "";
  double _databaseNumber = 0;
};

// Absence is marked in two ways: a null pointer for words and a clear bit in _has for numbers. The
// getters hide both, giving "" or 0, so a caller that must tell a missing value from a written 0
// has to ask the matching has method first.
class lefiLayer {
 public:
  const char* name() const { return _name; }
  bool hasType() const { return _type != nullptr; }
  const char* type() const { return _type ? _type : ""; }
  bool hasDirection() const { return _direction != nullptr; }
  const char* direction() const { return _direction ? _direction : ""; }
  // The masked bit converts to bool. With _has at 5, that is kPitch + kWidth, this gives true,
  // while hasHeight() tests 5 & 2 and gives false.
  bool hasPitch() const { return _has & kPitch; }
  double pitch() const { return _pitch; }
  bool hasHeight() const { return _has & kHeight; }
  double height() const { return _height; }
  bool hasWidth() const { return _has & kWidth; }
  double width() const { return _width; }
  bool hasThickness() const { return _has & kThickness; }
  double thickness() const { return _thickness; }
  bool hasShrinkage() const { return _has & kShrinkage; }
  double shrinkage() const { return _shrinkage; }
  bool hasCapMultiplier() const { return _has & kCapMultiplier; }
  double capMultiplier() const { return _capMultiplier; }
  bool hasEdgeCap() const { return _has & kEdgeCap; }
  double edgeCap() const { return _edgeCap; }
  // RESISTANCE RPERSQ (routing layers) or RESISTANCE (cut layers).
  bool hasResistance() const { return _has & kResistance; }
  double resistance() const { return _resistance; }
  // CAPACITANCE CPERSQDIST with a single value.
  bool hasCapacitance() const { return _has & kCapacitance; }
  double capacitance() const { return _capacitance; }
  // One entry per SPACING statement, in file order.
  bool hasSpacingNumber() const { return !_spacing.empty(); }
  int numSpacing() const { return static_cast<int>(_spacing.size()); }
  // The index is not checked; it must lie in 0 to numSpacing() - 1.
  double spacing(int i) const { return _spacing[i]; }

 private:
  friend class lefdef::LefParser;
  // Each value is a separate power of two, so that the flags can be combined in _has. The next
  // free one is 512.
  enum : unsigned {
    kPitch = 1,
    kHeight = 2,
    kWidth = 4,
    kThickness = 8,
    kShrinkage = 16,
    kCapMultiplier = 32,
    kEdgeCap = 64,
    kResistance = 128,
    kCapacitance = 256
  };
  void clear();
  const char* _name = "";
  const char* _type = nullptr;
  const char* _direction = nullptr;
  unsigned _has = 0;
  double _pitch = 0, _height = 0, _width = 0, _thickness = 0, _shrinkage = 0;
  double _capMultiplier = 0, _edgeCap = 0, _resistance = 0, _capacitance = 0;
  std::vector<double> _spacing;
};

// The rectangles of all layers lie in one vector, and each layer keeps the position of its first
// one and their count. With layers {first 0, count 2} and {first 2, count 3}, rectangle 1 of layer
// 1 is _rects[2 + 1], the fourth one stored.
class lefiVia {
 public:
  const char* name() const { return _name; }
  bool hasDefault() const { return _default; }
  bool hasResistance() const { return _hasResistance; }
  double resistance() const { return _resistance; }
  int numLayers() const { return static_cast<int>(_layers.size()); }
  const char* layerName(int i) const { return _layers[i].name; }
  int numRects(int i) const { return _layers[i].count; }
  // Neither index is checked. A j at or past numRects(i) may still fall inside _rects and quietly
  // return a rectangle of the next layer, so loops must stop at numRects(i).
  double xl(int i, int j) const { return _rects[_layers[i].first + j].xl; }
  double yl(int i, int j) const { return _rects[_layers[i].first + j].yl; }
  double xh(int i, int j) const { return _rects[_layers[i].first + j].xh; }
  double yh(int i, int j) const { return _rects[_layers[i].first + j].yh; }

 private:
  friend class lefdef::LefParser;
  struct Layer {
    const char* name;
    // first is an index and not a pointer, so it stays valid when _rects grows and moves its
    // contents.
    int first, count;
  };
  struct Rect {
    double xl, yl, xh, yh;
  };
  void clear();
  const char* _name = "";
  bool _default = false;
  bool _hasResistance = false;
  double _resistance = 0;
  std::vector<Layer> _layers;
  std::vector<Rect> _rects;
};

// SITE name x y orient [DO numX BY numY STEP stepX stepY] inside a MACRO or
// an ARRAY.
class lefiSitePattern {
 public:
  const char* name() const { return _name; }
  double x() const { return _x; }
  double y() const { return _y; }
  // Stays 0 until set. orientCode() in the lexer numbers the orientation words 0 to 7, with 0 for
  // N.
  int orient() const { return _orient; }
  bool hasStepPattern() const { return _hasStep; }
  // The counts are doubles like the steps, and 0 unless set. Test hasStepPattern() first: without
  // a DO clause a loop over numX() by numY() would place nothing, although the statement still
  // names one site at x(), y().
  double numX() const { return _numX; }
  double numY() const { return _numY; }
  double stepX() const { return _stepX; }
  double stepY() const { return _stepY; }

 private:
  friend class lefdef::LefParser;
  const char* _name = "";
  double _x = 0, _y = 0;
  int _orient = 0;
  bool _hasStep = false;
  double _numX = 0, _numY = 0, _stepX = 0, _stepY = 0;
};

class lefiSite {
 public:
  const char* name() const { return _name; }
  bool hasClass() const { return _class != nullptr; }
  const char* siteClass() const { return _class ? _class : ""; }
  // The symmetry is a bit set: 4 for X, 2 for Y, 1 for 90 degrees. A value of 6 means X and Y but
  // not 90. lefiMacro uses the same bits, so keep the two in step.
  bool hasXSymmetry() const { return _symmetry & 4; }
  bool hasYSymmetry() const { return _symmetry & 2; }
  bool has90Symmetry() const { return _symmetry & 1; }
  bool hasSize() const { return _hasSize; }
  double sizeX() const { return _sizeX; }
  double sizeY() const { return _sizeY; }

 private:
  friend class lefdef::LefParser;
  const char* _name = "";
  const char* _class = nullptr;
  int _symmetry = 0;
  bool _hasSize = false;
  double _sizeX = 0, _sizeY = 0;
};

class lefiArray {
 public:
  const char* name() const { return _name; }
  // Reports the separate counter and not the size of _sites. Use this as the loop bound, and keep
  // the counter no larger than the vector when changing how it is filled.
  int numSitePattern() const { return _numSite; }
  // Points into the vector, so growing _sites may leave the pointer dangling.
  lefiSitePattern* sitePattern(int i) { return &_sites[i]; }

 private:
  friend class lefdef::LefParser;
  const char* _name = "";
  int _numSite = 0;
  std::vector<lefiSitePattern> _sites;
};

class lefiMinFeature {
 public:
  double one() const { return _one; }
  double two() const { return _two; }

 private:
  friend class lefdef::LefParser;
  double _one = 0, _two = 0;
};

// Items of a PORT or an OBS, in file order.
enum lefiGeomEnum {
  lefiGeomUnknown = 0,
  lefiGeomLayerE,
  lefiGeomLayerExceptPgNetE,
  lefiGeomLayerMinSpacingE,
  lefiGeomLayerRuleWidthE,
  lefiGeomWidthE,
  lefiGeomPathE,
  lefiGeomPathIterE,
  lefiGeomRectE,
  lefiGeomRectIterE,
  lefiGeomPolygonE,
  lefiGeomPolygonIterE,
  lefiGeomViaE,
  lefiGeomViaIterE,
  lefiGeomClassE,
  lefiGeomEnd
};

struct lefiGeomRect {
  double xl, yl, xh, yh;
};
// An ITERATE item stands for numX x numY copies, copy (i, j) moved by
// (i * stepX, j * stepY).
struct lefiGeomRectIter {
  double xl, yl, xh, yh;
  // With numX 3, numY 2, stepX 10 and stepY 5 there are six copies, and the last, copy (2, 1), is
  // moved by (20, 5).
  double numX, numY, stepX, stepY;
};
// x and y are parallel arrays: point k is (x[k], y[k]) for k below numPoints. The struct does not
// own them; they lie in the coordinate vectors of the lefiGeometries that holds it, so they must
// not be freed. The same goes for the other structs with point lists.
struct lefiGeomPath {
  int numPoints;
  double* x;
  double* y;
};
struct lefiGeomPathIter {
  int numPoints;
  double* x;
  double* y;
  double numX, numY, stepX, stepY;
};
struct lefiGeomPolygon {
  int numPoints;
  double* x;
  double* y;
};
struct lefiGeomPolygonIter {
  int numPoints;
  double* x;
  double* y;
  double numX, numY, stepX, stepY;
};
struct lefiGeomVia {
  double x, y;
  const char* name;
};
struct lefiGeomViaIter {
  double x, y;
  const char* name;
  double numX, numY, stepX, stepY;
};

// Keeps the file order in _items while the data of each kind sits in its own vector; an item's
// index is its position there. For a LAYER, a RECT, a PATH and another RECT, the two RECT items
// have indexes 0 and 1 in _rects and the PATH has index 0 in _paths. Walk the items from 0 to
// numItems() - 1, switch on itemType(i), then call the getter for that type.
class lefiGeometries {
 public:
  int numItems() const { return static_cast<int>(_items.size()); }
  lefiGeomEnum itemType(int i) const { return _items[i].type; }
  // The layer in force at item i (the item's own name for a LAYER item);
  // "" before the first LAYER.
  const char* getLayer(int i) const { return _items[i].layer; }
  // WIDTH, LAYER ... SPACING and LAYER ... DESIGNRULEWIDTH values.
  double getWidth(int i) const { return _values[_items[i].index]; }
  // Shares _values with getWidth() and getLayerRuleWidth(): all three return the same number for a
  // given i, and itemType(i) alone tells what it means.
  double getLayerMinSpacing(int i) const { return _values[_items[i].index]; }
  double getLayerRuleWidth(int i) const { return _values[_items[i].index]; }
  const char* getClass(int i) const { return _names[_items[i].index]; }
  // The type is not checked here or in the getters below. Asked about a RECT item, this would use
  // an index meant for _rects on _paths and give an unrelated path or run off the end.
  lefiGeomPath* getPath(int i) { return &_paths[_items[i].index]; }
  lefiGeomPathIter* getPathIter(int i) { return &_pathIters[_items[i].index]; }
  lefiGeomRect* getRect(int i) { return &_rects[_items[i].index]; }
  lefiGeomRectIter* getRectIter(int i) { return &_rectIters[_items[i].index]; }
  lefiGeomPolygon* getPolygon(int i) { return &_polygons[_items[i].index]; }
  lefiGeomPolygonIter* getPolygonIter(int i) { return &_polygonIters[_items[i].index]; }
  lefiGeomVia* getVia(int i) { return &_vias[_items[i].index]; }
  lefiGeomViaIter* getViaIter(int i) { return &_viaIters[_items[i].index]; }

 private:
  friend class lefdef::LefParser;
  struct Item {
    lefiGeomEnum type;
    int index;
    // Stored with every item, so that a caller can ask for the layer of one item without searching
    // back for the LAYER before it.
    const char* layer;
  };
  void clear();
  // Points the point lists into the shared coordinate vectors.
  void finish();
  std::vector<Item> _items;
  std::vector<double> _values;
  std::vector<const char*> _names;
  std::vector<lefiGeomPath> _paths;
  std::vector<lefiGeomPathIter> _pathIters;
  std::vector<lefiGeomRect> _rects;
  std::vector<lefiGeomRectIter> _rectIters;
  std::vector<lefiGeomPolygon> _polygons;
  std::vector<lefiGeomPolygonIter> _polygonIters;
  std::vector<lefiGeomVia> _vias;
  std::vector<lefiGeomViaIter> _viaIters;
  // Offset of each point list in _px/_py, by kind: path, path iterate,
  // polygon, polygon iterate.
  std::vector<int> _offsets[4];
  // Coordinates of all point lists, one after another. Adding points may move these vectors, so
  // addresses taken early would go stale; offsets are kept instead, and finish() must run once the
  // last point is in. A path of 2 points followed by a polygon of 4 has offsets 0 and 2. Copying
  // the object copies the x and y pointers as they are, so those in the copy still refer to the
  // source's vectors.
  std::vector<double> _px, _py;
};

class lefiObstruction {
 public:
  lefiGeometries* geometries() { return &_geom; }

 private:
  friend class lefdef::LefParser;
  lefiGeometries _geom;
};

// A null word means the pin has no such statement; the plain getters turn it into "", so only the
// has methods show the difference.
class lefiPin {
 public:
  const char* name() const { return _name; }
  bool hasDirection() const { return _direction != nullptr; }
  const char* direction() const { return _direction ? _direction : ""; }  // "OUTPUT TRISTATE"
  bool hasUse() const { return _use != nullptr; }
  const char* use() const { return _use ? _use : ""; }
  bool hasShape() const { return _shape != nullptr; }
  const char* shape() const { return _shape ? _shape : ""; }
  bool hasMustjoin() const { return _mustjoin != nullptr; }
  const char* mustjoin() const { return _mustjoin ? _mustjoin : ""; }
  bool hasLEQ() const { return _leq != nullptr; }
  const char* LEQ() const { return _leq ? _leq : ""; }
  // A counter apart from the size of _ports; loops over port(i) must stop here.
  int numPorts() const { return _numPorts; }
  lefiGeometries* port(int i) { return &_ports[i]; }
  // ANTENNASIZE, ANTENNAMETALAREA and ANTENNAMETALLENGTH statements; the
  // layer is null when the statement names none.
  int numAntennaSize() const { return static_cast<int>(_antenna[0].size()); }
  double antennaSize(int i) const { return _antenna[0][i].first; }
  // Unlike the word getters above, this can return null, so test it before printing or comparing.
  // The area and length versions behave alike.
  const char* antennaSizeLayer(int i) const { return _antenna[0][i].second; }
  int numAntennaMetalArea() const { return static_cast<int>(_antenna[1].size()); }
  double antennaMetalArea(int i) const { return _antenna[1][i].first; }
  const char* antennaMetalAreaLayer(int i) const { return _antenna[1][i].second; }
  int numAntennaMetalLength() const { return static_cast<int>(_antenna[2].size()); }
  double antennaMetalLength(int i) const { return _antenna[2][i].first; }
  const char* antennaMetalLengthLayer(int i) const { return _antenna[2][i].second; }

 private:
  friend class lefdef::LefParser;
  void clear();
  const char* _name = "";
  const char* _direction = nullptr;
  const char* _use = nullptr;
  const char* _shape = nullptr;
  const char* _mustjoin = nullptr;
  const char* _leq = nullptr;
  // Text owned by the pin itself. Tokens are separate C strings in the file buffer, so a direction
  // of two words joined by a blank needs storage of its own.
  std::string _directionText;
  int _numPorts = 0;
  std::vector<lefiGeometries> _ports;
  // Value and layer of each statement; the array index selects the kind: 0 for size, 1 for metal
  // area, 2 for metal length.
  std::vector<std::pair<double, const char*>> _antenna[3];
};

class lefiMacro {
 public:
  const char* name() const { return _name; }
  // The CLASS words joined by one blank: "CORE", "PAD INPUT", "ENDCAP PRE".
  bool hasClass() const { return _hasClass; }
  // Points into the macro's own string and not the file buffer, so it is valid only until _class
  // changes or the record goes away. Keep a copy if the text is needed after the callback.
  const char* macroClass() const { return _class.c_str(); }
  bool hasOrigin() const { return _hasOrigin; }
  double originX() const { return _originX; }
  double originY() const { return _originY; }
  bool hasSize() const { return _hasSize; }
  double sizeX() const { return _sizeX; }
  double sizeY() const { return _sizeY; }
  bool hasXSymmetry() const { return _symmetry & 4; }
  bool hasYSymmetry() const { return _symmetry & 2; }
  bool has90Symmetry() const { return _symmetry & 1; }
  bool hasSiteName() const { return _siteName != nullptr; }
  const char* siteName() const { return _siteName ? _siteName : ""; }
  // Taken from a counter, as in lefiArray, and not from the size of _sites.
  int numSitePattern() const { return _numSite; }
  lefiSitePattern* sitePattern(int i) { return &_sites[i]; }
  bool hasLEQ() const { return _leq != nullptr; }
  const char* LEQ() const { return _leq ? _leq : ""; }
  bool hasEEQ() const { return _eeq != nullptr; }
  const char* EEQ() const { return _eeq ? _eeq : ""; }
  // Foreign, LEQ, EEQ and site name use a null pointer for absence, while class, origin and size
  // have flags, since an empty string or a 0 could not show that nothing was written.
  bool hasForeign() const { return _foreign != nullptr; }
  const char* foreignName() const { return _foreign ? _foreign : ""; }

 private:
  friend class lefdef::LefParser;
  void clear();
  const char* _name = "";
  bool _hasClass = false;
  std::string _class;
  bool _hasOrigin = false, _hasSize = false;
  double _originX = 0, _originY = 0, _sizeX = 0, _sizeY = 0;
  int _symmetry = 0;
  const char* _siteName = nullptr;
  int _numSite = 0;
  std::vector<lefiSitePattern> _sites;
  const char* _leq = nullptr;
  const char* _eeq = nullptr;
  const char* _foreign = nullptr;
};
