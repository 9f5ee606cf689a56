// DEF reader: reads a DEF 5.x design in one pass and reports its statements
// to registered callbacks. Records passed to a callback live until the
// callback returns; their texts live until the end of the read. Keyword
// values (USE, DIRECTION, the TRACKS direction ...) reach the callbacks in
// upper case; names keep their case and escapes unless the read is asked
// for case-insensitive names, which are then upper-cased.
//
//   defrInit();
//   defrSetComponentCbk(onComp);  // int onComp(defrCallbackType_e, defiComponent*, defiUserData)
//   int err = defrRead(file, "top.def", userData, 1);   // 0: success
//
// A callback that returns non-zero stops the read, which then fails. Bad
// input is reported as "file:line: message" on standard error and fails the
// read; a section count unlike the number of its entries is only a warning.
// Statements that have no record below are read and passed over; their
// callbacks receive a null record (UNITS passes its DISTANCE MICRONS value).
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace lefdef {
class DefParser;
}

typedef void* defiUserData;

class defiBox;
class defiRow;
class defiSite;
class defiTrack;
class defiVia;
class defiRegion;
class defiComponent;
class defiPin;
class defiNet;
class defiGroup;
class defiBlockage;

// name, record or value type
#define DEFR_CALLBACKS(X)       \
  X(Version, void*)             \
  X(CaseSensitive, int)         \
  X(BusBit, void*)              \
  X(Divider, void*)             \
  X(Design, const char*)        \
  X(Technology, const char*)    \
  X(Units, double)              \
  X(History, void*)             \
  X(PropDefStart, void*)        \
  X(Prop, void*)                \
  X(PropDefEnd, void*)          \
  X(DieArea, defiBox*)          \
  X(Row, defiRow*)              \
  X(Site, defiSite*)            \
  X(Track, defiTrack*)          \
  X(GcellGrid, void*)           \
  X(ArrayName, void*)           \
  X(FloorPlanName, void*)       \
  X(Canplace, void*)            \
  X(CannotOccupy, void*)        \
  X(DefaultCap, void*)          \
  X(PinCap, void*)              \
  X(ViaStart, int)              \
  X(Via, defiVia*)              \
  X(ViaExt, void*)              \
  X(ViaEnd, void*)              \
  X(RegionStart, int)           \
  X(Region, defiRegion*)        \
  X(RegionEnd, void*)           \
  X(ComponentStart, int)        \
  X(Component, defiComponent*)  \
  X(ComponentExt, void*)        \
  X(ComponentEnd, void*)        \
  X(StartPins, void*)           \
  X(Pin, defiPin*)              \
  X(PinExt, void*)              \
  X(PinEnd, void*)              \
  X(PinPropStart, void*)        \
  X(PinProp, void*)             \
  X(PinPropEnd, void*)          \
  X(BlockageStart, int)         \
  X(Blockage, defiBlockage*)    \
  X(BlockageEnd, void*)         \
  X(SlotStart, void*)           \
  X(Slot, void*)                \
  X(SlotEnd, void*)             \
  X(FillStart, void*)           \
  X(Fill, void*)                \
  X(FillEnd, void*)             \
  X(SNetStart, void*)           \
  X(SNet, defiNet*)             \
  X(SNetEnd, void*)             \
  X(NetStart, int)              \
  X(Net, defiNet*)              \
  X(NetExt, void*)              \
  X(NetConnectionExt, void*)    \
  X(Path, void*)                \
  X(NetEnd, void*)              \
  X(ScanchainsStart, void*)     \
  X(Scanchain, void*)           \
  X(ScanChainExt, void*)        \
  X(ScanchainsEnd, void*)       \
  X(GroupsStart, void*)         \
  X(GroupName, void*)           \
  X(GroupMember, const char*)   \
  X(Group, defiGroup*)          \
  X(GroupExt, void*)            \
  X(GroupsEnd, void*)           \
  X(IOTimingsStart, void*)      \
  X(IOTiming, void*)            \
  X(IoTimingsExt, void*)        \
  X(IOTimingsEnd, void*)        \
  X(ConstraintsStart, void*)    \
  X(Constraint, void*)          \
  X(ConstraintsEnd, void*)      \
  X(AssertionsStart, void*)     \
  X(Assertion, void*)           \
  X(AssertionsEnd, void*)       \
  X(FPCStart, void*)            \
  X(FPC, void*)                 \
  X(FPCEnd, void*)              \
  X(TimingDisablesStart, void*) \
  X(TimingDisable, void*)       \
  X(TimingDisablesEnd, void*)   \
  X(PartitionsStart, void*)     \
  X(Partition, void*)           \
  X(PartitionsExt, void*)       \
  X(PartitionsEnd, void*)       \
  X(DesignEnd, void*)

enum defrCallbackType_e {
  defrUnspecifiedCbkType = 0,
#define DEFR_ENUM(name, type) defr##name##CbkType,
  DEFR_CALLBACKS(DEFR_ENUM)
#undef DEFR_ENUM
      defrLastCbkType
};

#define DEFR_DECLARE(name, type)                                                \
  typedef int (*defr##name##CbkFnType)(defrCallbackType_e, type, defiUserData); \
  void defrSet##name##Cbk(defr##name##CbkFnType f);
DEFR_CALLBACKS(DEFR_DECLARE)
#undef DEFR_DECLARE

// Clears every callback, the user data and the path setting.
int defrInit();
void defrSetUserData(defiUserData ud);
defiUserData defrGetUserData();
// Keeps the wiring paths in the net records; without it each path is
// reported to the Path callback and the nets hold none.
void defrSetAddPathToNet();
// Reads `file` (named `fileName` in messages); callbacks receive `ud`.
// caseSensitive 0 upper-cases every name. 0 on success.
int defrRead(FILE* file, const char* fileName, defiUserData ud, int caseSensitive);
// In a callback: the line where the reported statement (a section entry's
// "-", a statement's keyword, the END of "END section") begins.
int defrLineNumber();
// In a callback: the bytes of the file that the reported statement takes,
// from the first byte of its first token (a section entry's "-", a keyword,
// the END of "END section") to one past its last token read.
void defrStatementBytes(std::size_t* begin, std::size_t* end);

// ------------------------------------------------------------------ records

// DIEAREA: the box of its points, and the points as written (two give the
// box's corners, more the corners of a polygon in order).
class defiBox {
 public:
  int xl() const { return _xl; }
  int yl() const { return _yl; }
  int xh() const { return _xh; }
  int yh() const { return _yh; }
  int numPoints() const { return _numPoints; }
  int pointX(int i) const { return _points[i].first; }
  int pointY(int i) const { return _points[i].second; }

 private:
  friend class lefdef::DefParser;
  int _xl = 0, _yl = 0, _xh = 0, _yh = 0, _numPoints = 0;
  std::vector<std::pair<int, int>> _points;
};

// Orientations are numbers: 0 N, 1 W, 2 S, 3 E, 4 FN, 5 FW, 6 FS, 7 FE.
class defiRow {
 public:
  const char* name() const { return _name; }
  const char* macro() const { return _site; }  // the site name
  double x() const { return _x; }
  double y() const { return _y; }
  int orient() const { return _orient; }
  bool hasDo() const { return _hasDo; }
  double xNum() const { return _xNum; }
  double yNum() const { return _yNum; }
  bool hasDoStep() const { return _hasStep; }
  double xStep() const { return _xStep; }
  double yStep() const { return _yStep; }

 private:
  friend class lefdef::DefParser;
  const char* _name = "";
  const char* _site = "";
  double _x = 0, _y = 0;
  int _orient = 0;
  bool _hasDo = false, _hasStep = false;
  double _xNum = 0, _yNum = 0, _xStep = 0, _yStep = 0;
};

// The older SITE statement: a row of sites without a name.
class defiSite {
 public:
  const char* name() const { return _name; }
  double x_orig() const { return _x; }
  double y_orig() const { return _y; }
  int orient() const { return _orient; }
  double x_num() const { return _xNum; }
  double y_num() const { return _yNum; }
  double x_step() const { return _xStep; }
  double y_step() const { return _yStep; }

 private:
  friend class lefdef::DefParser;
  const char* _name = "";
  double _x = 0, _y = 0;
  int _orient = 0;
  double _xNum = 0, _yNum = 0, _xStep = 0, _yStep = 0;
};

class defiTrack {
 public:
  const char* macro() const { return _dir; }  // "X" or "Y"
  double x() const { return _start; }
  double xNum() const { return _num; }
  double xStep() const { return _step; }
  int numLayers() const { return static_cast<int>(_layers.size()); }
  const char* layer(int i) const { return _layers[i]; }

 private:
  friend class lefdef::DefParser;
  const char* _dir = "";
  double _start = 0, _num = 0, _step = 0;
  std::vector<const char*> _layers;
};

class defiVia {
 public:
  const char* name() const { return _name; }
  // RECT statements, corners as written.
  int numLayers() const { return static_cast<int>(_rects.size()); }
  void layer(int i, const char** layer, int* xl, int* yl, int* xh, int* yh) const {
    const Rect& r = _rects[i];
    *layer = r.layer;
    *xl = r.xl;
    *yl = r.yl;
    *xh = r.xh;
    *yh = r.yh;
  }
  bool hasViaRule() const { return _viaRule != nullptr; }
  const char* viaRuleName() const { return _viaRule ? _viaRule : ""; }
  int numPolygons() const { return _numPolygons; }

 private:
  friend class lefdef::DefParser;
  struct Rect {
    const char* layer;
    int xl, yl, xh, yh;
  };
  const char* _name = "";
  const char* _viaRule = nullptr;
  int _numPolygons = 0;
  std::vector<Rect> _rects;
};

class defiRegion {
 public:
  const char* name() const { return _name; }
  int numRectangles() const { return static_cast<int>(_xl.size()); }
  int xl(int i) const { return _xl[i]; }
  int yl(int i) const { return _yl[i]; }
  int xh(int i) const { return _xh[i]; }
  int yh(int i) const { return _yh[i]; }
  bool hasType() const { return _type != nullptr; }
  const char* type() const { return _type ? _type : ""; }  // "FENCE" or "GUIDE"
  int numProps() const { return static_cast<int>(_props.size() / 2); }
  const char* propName(int i) const { return _props[2 * i]; }
  const char* propValue(int i) const { return _props[2 * i + 1]; }

 private:
  friend class lefdef::DefParser;
  const char* _name = "";
  const char* _type = nullptr;
  std::vector<int> _xl, _yl, _xh, _yh;
  std::vector<const char*> _props;
};

class defiComponent {
 public:
  const char* id() const { return _id; }      // the instance name
  const char* name() const { return _name; }  // the master name
  // Net names listed after the master (an old form).
  bool hasNets() const { return !_nets.empty(); }
  int numNets() const { return static_cast<int>(_nets.size()); }
  const char* net(int i) const { return _nets[i]; }
  bool hasGenerate() const { return _generate != nullptr; }
  const char* generateName() const { return _generate ? _generate : ""; }
  bool hasSource() const { return _source != nullptr; }
  const char* source() const { return _source ? _source : ""; }
  bool hasEEQ() const { return _eeq != nullptr; }
  const char* EEQ() const { return _eeq ? _eeq : ""; }
  // REGION given by corner points.
  bool hasRegionBounds() const { return !_rxl.empty(); }
  void regionBounds(int* size, int** xl, int** yl, int** xh, int** yh) {
    *size = static_cast<int>(_rxl.size());
    *xl = _rxl.data();
    *yl = _ryl.data();
    *xh = _rxh.data();
    *yh = _ryh.data();
  }
  bool hasRegionName() const { return _regionName != nullptr; }
  const char* regionName() const { return _regionName ? _regionName : ""; }
  bool isUnplaced() const { return _status == 1; }
  bool isPlaced() const { return _status == 2; }
  bool isFixed() const { return _status == 3; }
  bool isCover() const { return _status == 4; }
  // 0 none, 1 UNPLACED, 2 PLACED, 3 FIXED, 4 COVER.
  int placementStatus() const { return _status; }
  int placementX() const { return _x; }
  int placementY() const { return _y; }
  int placementOrient() const { return _orient; }
  bool hasWeight() const { return _hasWeight; }
  int weight() const { return _weight; }

 private:
  friend class lefdef::DefParser;
  void clear();
  const char* _id = "";
  const char* _name = "";
  std::vector<const char*> _nets;
  const char* _generate = nullptr;
  const char* _source = nullptr;
  const char* _eeq = nullptr;
  std::vector<int> _rxl, _ryl, _rxh, _ryh;
  const char* _regionName = nullptr;
  int _status = 0;
  int _x = 0, _y = 0, _orient = 0;
  bool _hasWeight = false;
  int _weight = 0;
};

// An IO pin of the PINS section. Several PORTs add their layers to one pin;
// the first placement counts.
class defiPin {
 public:
  const char* pinName() const { return _name; }
  const char* netName() const { return _net; }
  bool hasDirection() const { return _direction != nullptr; }
  const char* direction() const { return _direction ? _direction : ""; }
  bool hasUse() const { return _use != nullptr; }
  const char* use() const { return _use ? _use : ""; }
  bool hasSpecial() const { return _special; }
  bool isUnplaced() const { return _status == 1; }
  bool isPlaced() const { return _status == 2; }
  bool isFixed() const { return _status == 3; }
  bool isCover() const { return _status == 4; }
  bool hasPlacement() const { return _hasPlacement; }
  int placementX() const { return _x; }
  int placementY() const { return _y; }
  int orient() const { return _orient; }
  bool hasLayer() const { return !_layers.empty(); }
  int numLayer() const { return static_cast<int>(_layers.size()); }
  const char* layer(int i) const { return _layers[i].name; }
  void bounds(int i, int* xl, int* yl, int* xh, int* yh) const {
    const Layer& l = _layers[i];
    *xl = l.xl;
    *yl = l.yl;
    *xh = l.xh;
    *yh = l.yh;
  }
  int numPorts() const { return _numPorts; }

 private:
  friend class lefdef::DefParser;
  struct Layer {
    const char* name;
    int xl, yl, xh, yh;
  };
  void clear();
  const char* _name = "";
  const char* _net = "";
  const char* _direction = nullptr;
  const char* _use = nullptr;
  bool _special = false;
  int _status = 0;
  bool _hasPlacement = false;
  int _x = 0, _y = 0, _orient = 0;
  int _numPorts = 0;
  std::vector<Layer> _layers;
};

// Elements of a wiring path, as next() reports them.
enum defiPath_e {
  DEFIPATH_DONE = 0,
  DEFIPATH_LAYER = 1,
  DEFIPATH_VIA = 2,
  DEFIPATH_VIAROTATION = 3,
  DEFIPATH_WIDTH = 4,
  DEFIPATH_POINT = 5,
  DEFIPATH_TAPER = 7,
  DEFIPATH_SHAPE = 8,
  DEFIPATH_STYLE = 9,
  DEFIPATH_TAPERRULE = 10,
  DEFIPATH_VIADATA = 11,
  DEFIPATH_RECT = 12,
  DEFIPATH_VIRTUALPOINT = 13,
  DEFIPATH_MASK = 14
};

// One wiring path (a ROUTED, FIXED or COVER statement, or a NEW part of it).
// Points are given with "*" resolved to the previous point's coordinate; a
// point written with an extension "( x y ext )" is a POINT as well.
class defiPath {
 public:
  void initTraverse() { _pos = 0; }
  // The kind of the next element (DEFIPATH_DONE at the end).
  int next() {
    if (_pos >= _elems.size()) return DEFIPATH_DONE;
    _cur = &_elems[_pos++];
    return _cur->kind;
  }
  const char* getLayer() const { return _cur->text; }
  const char* getVia() const { return _cur->text; }
  const char* getTaperRule() const { return _cur->text; }
  const char* getShape() const { return _cur->text; }  // "STRIPE", "FOLLOWPIN" ...
  int getViaRotation() const { return _cur->a; }
  int getWidth() const { return _cur->a; }
  int getStyle() const { return _cur->a; }
  int getMask() const { return _cur->a; }
  void getPoint(int* x, int* y) const {
    *x = _cur->a;
    *y = _cur->b;
  }
  // The extension of the current point; false when it has none.
  bool getExtension(int* ext) const {
    *ext = _cur->c;
    return _cur->hasExt;
  }
  void getVirtualPoint(int* x, int* y) const { getPoint(x, y); }
  // RECT ( dx1 dy1 dx2 dy2 ) after a point.
  void getViaRect(int* dx1, int* dy1, int* dx2, int* dy2) const {
    *dx1 = _cur->a;
    *dy1 = _cur->b;
    *dx2 = _cur->c;
    *dy2 = _cur->d;
  }
  // DO numX BY numY STEP stepX stepY after a via.
  void getViaData(int* numX, int* numY, int* stepX, int* stepY) const {
    getViaRect(numX, numY, stepX, stepY);
  }

 private:
  friend class lefdef::DefParser;
  struct Elem {
    int kind;
    int a, b, c, d;
    bool hasExt;
    const char* text;
  };
  std::vector<Elem> _elems;
  std::size_t _pos = 0;
  const Elem* _cur = nullptr;
};

// A NETS or SPECIALNETS entry.
class defiNet {
 public:
  const char* name() const { return _name; }
  bool hasUse() const { return _use != nullptr; }
  const char* use() const { return _use ? _use : ""; }
  int numConnections() const { return static_cast<int>(_inst.size()); }
  // "PIN" for an IO pin of the design, "*" for every instance (special nets).
  const char* instance(int k) const { return _inst[k]; }
  const char* pin(int k) const { return _pin[k]; }
  bool pinIsSynthesized(int k) const { return _synth[k]; }
  bool hasWeight() const { return _hasWeight; }
  int weight() const { return _weight; }
  bool hasSource() const { return _source != nullptr; }
  const char* source() const { return _source ? _source : ""; }
  int numPaths() const { return _numPaths; }
  defiPath* path(int i) { return &_paths[i]; }

 private:
  friend class lefdef::DefParser;
  void clear();
  const char* _name = "";
  const char* _use = nullptr;
  const char* _source = nullptr;
  std::vector<const char*> _inst, _pin;
  std::vector<char> _synth;
  bool _hasWeight = false;
  int _weight = 0;
  int _numPaths = 0;
  std::vector<defiPath> _paths;
};

// A GROUPS entry; its members are reported one by one before it.
class defiGroup {
 public:
  const char* name() const { return _name; }
  // REGION given by corner points.
  bool hasRegionBox() const { return !_xl.empty(); }
  void regionRects(int* size, int** xl, int** yl, int** xh, int** yh) {
    *size = static_cast<int>(_xl.size());
    *xl = _xl.data();
    *yl = _yl.data();
    *xh = _xh.data();
    *yh = _yh.data();
  }
  bool hasRegionName() const { return _regionName != nullptr; }
  const char* regionName() const { return _regionName ? _regionName : ""; }
  bool hasSoft() const { return _soft; }
  bool hasPerim() const { return _has & 1; }
  int perim() const { return _perim; }  // MAXHALFPERIMETER
  bool hasMaxX() const { return _has & 2; }
  int maxX() const { return _maxX; }
  bool hasMaxY() const { return _has & 4; }
  int maxY() const { return _maxY; }
  int numProps() const { return static_cast<int>(_props.size() / 2); }
  const char* propName(int i) const { return _props[2 * i]; }
  const char* propValue(int i) const { return _props[2 * i + 1]; }

 private:
  friend class lefdef::DefParser;
  void clear();
  const char* _name = "";
  std::vector<int> _xl, _yl, _xh, _yh;
  const char* _regionName = nullptr;
  bool _soft = false;
  int _has = 0;
  int _perim = 0, _maxX = 0, _maxY = 0;
  std::vector<const char*> _props;
};

class defiBlockage {
 public:
  bool hasLayer() const { return _layer != nullptr; }
  const char* layerName() const { return _layer ? _layer : ""; }
  bool hasPlacement() const { return _placement; }
  bool hasComponent() const { return _component != nullptr; }
  const char* componentName() const { return _component ? _component : ""; }
  bool hasPushdown() const { return _pushdown; }
  bool hasSoft() const { return _soft; }
  bool hasPartial() const { return _hasPartial; }
  double partial() const { return _partial; }
  int numRectangles() const { return static_cast<int>(_xl.size()); }
  int xl(int i) const { return _xl[i]; }
  int yl(int i) const { return _yl[i]; }
  int xh(int i) const { return _xh[i]; }
  int yh(int i) const { return _yh[i]; }
  // POLYGON statements, points as written (the closing edge runs from the
  // last point back to the first).
  int numPolygons() const { return static_cast<int>(_polyStart.size()); }
  int polygonSize(int i) const {
    const std::size_t end = i + 1 < numPolygons() ? _polyStart[i + 1] : _polyX.size();
    return static_cast<int>(end - _polyStart[i]);
  }
  int polygonX(int i, int k) const { return _polyX[_polyStart[i] + k]; }
  int polygonY(int i, int k) const { return _polyY[_polyStart[i] + k]; }

 private:
  friend class lefdef::DefParser;
  void clear();
  const char* _layer = nullptr;
  bool _placement = false;
  const char* _component = nullptr;
  bool _pushdown = false, _soft = false, _hasPartial = false;
  double _partial = 0;
  std::vector<int> _xl, _yl, _xh, _yh;
  std::vector<std::size_t> _polyStart;
  std::vector<int> _polyX, _polyY;
};
