#include "lefdef/lefReader.h"

#include <cstring>

#include "lefdef/lexer.h"

namespace {

struct LefCallbacks {
#define LEFR_MEMBER(name, type) lefr##name##CbkFnType name = nullptr;
  LEFR_CALLBACKS(LEFR_MEMBER)
#undef LEFR_MEMBER
  lefiUserData userData = nullptr;
};

LefCallbacks g_lef;

}  // namespace

#define LEFR_DEFINE(name, type) \
  void lefrSet##name##Cbk(lefr##name##CbkFnType f) { g_lef.name = f; }
LEFR_CALLBACKS(LEFR_DEFINE)
#undef LEFR_DEFINE

// ------------------------------------------------------------------ records

void lefiLayer::clear() {
  _type = _direction = nullptr;
  _has = 0;
  _spacing.clear();
}

void lefiVia::clear() {
  _default = false;
  _hasResistance = false;
  _layers.clear();
  _rects.clear();
}

void lefiGeometries::clear() {
  _items.clear();
  _values.clear();
  _names.clear();
  _paths.clear();
  _pathIters.clear();
  _rects.clear();
  _rectIters.clear();
  _polygons.clear();
  _polygonIters.clear();
  _vias.clear();
  _viaIters.clear();
  for (auto& o : _offsets) o.clear();
  _px.clear();
  _py.clear();
}

void lefiGeometries::finish() {
  auto fix = [this](auto& list, const std::vector<int>& off) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      list[i].x = _px.data() + off[i];
      list[i].y = _py.data() + off[i];
    }
  };
  fix(_paths, _offsets[0]);
  fix(_pathIters, _offsets[1]);
  fix(_polygons, _offsets[2]);
  fix(_polygonIters, _offsets[3]);
}

void lefiPin::clear() {
  _direction = _use = _shape = _mustjoin = _leq = nullptr;
  _numPorts = 0;
  for (auto& a : _antenna) a.clear();
}

void lefiMacro::clear() {
  _hasClass = false;
  _class.clear();
  _hasOrigin = _hasSize = false;
  _originX = _originY = _sizeX = _sizeY = 0;
  _symmetry = 0;
  _siteName = nullptr;
  _numSite = 0;
  _leq = _eeq = _foreign = nullptr;
}

// ------------------------------------------------------------------ parser

namespace lefdef {

class LefParser {
 public:
  int read(FILE* f, const char* name, lefiUserData ud);

 private:
  template <class Fn, class Rec>
  void call(Fn fn, lefrCallbackType_e type, Rec rec) {
    if (fn && fn(type, rec, _ud) != 0) {
      _lx.stop();
    }
  }
  bool isSemi(const char* t) const { return t[0] == ';' && t[1] == '\0'; }
  void semi() {
    const char* t = _lx.need("';'");
    if (!isSemi(t)) _lx.fail("';' expected, found '%s'", t);
  }
  void endName(const char* what, const char* name);
  // The next token inside block `name`; the end of the file is an error.
  const char* needIn(const char* block, const char* name) {
    const char* t = _lx.next();
    if (!t) _lx.fail("unexpected end of file in %s %s: END %s missing", block, name, name);
    return t;
  }
  void skipToEnd(const char* name);
  void skipToBareEnd();
  int symmetry();
  void sitePattern(lefiSitePattern& p, const char* name);
  void iterate(double& nx, double& ny, double& sx, double& sy);
  int pointList(lefiGeometries& g, bool& iter);

  void units();
  void layer();
  void currentDensity();
  void via();
  void site();
  void array();
  void macro();
  void pin();
  void geometries(lefiGeometries& g, const char* where);
  void propertyDefinitions();
  void spacing();
  void irdrop();

  Lexer _lx;
  lefiUserData _ud = nullptr;
  lefiUnits _units;
  lefiLayer _layer;
  lefiVia _via;
  lefiSite _site;
  lefiArray _array;
  lefiMinFeature _minFeature;
  lefiMacro _macro;
  lefiPin _pin;
  lefiObstruction _obs;
};

#define LEF_CALL(name, rec) call(g_lef.name, lefr##name##CbkType, rec)

int LefParser::read(FILE* f, const char* name, lefiUserData ud) {
  _ud = ud;
  if (!_lx.load(f, name)) {
    _lx.release();
    return 1;
  }
  int rc = 0;
  try {
    for (;;) {
      const char* t = _lx.next();
      if (!t) break;
      if (kwEq(t, "VERSION")) {
        _lx.number("VERSION");
        semi();
        LEF_CALL(Version, nullptr);
      } else if (kwEq(t, "NAMESCASESENSITIVE")) {
        const char* v = _lx.need("ON or OFF");
        if (!kwEq(v, "ON") && !kwEq(v, "OFF")) _lx.fail("ON or OFF expected, found '%s'", v);
        semi();
        LEF_CALL(CaseSensitive, kwEq(v, "ON") ? 1 : 0);
      } else if (kwEq(t, "NOWIREEXTENSIONATPIN")) {
        _lx.skipStatement();
        LEF_CALL(NoWireExtension, nullptr);
      } else if (kwEq(t, "BUSBITCHARS")) {
        _lx.skipStatement();
        LEF_CALL(BusBitChars, nullptr);
      } else if (kwEq(t, "DIVIDERCHAR")) {
        _lx.skipStatement();
        LEF_CALL(DividerChar, nullptr);
      } else if (kwEq(t, "UNITS")) {
        units();
      } else if (kwEq(t, "MANUFACTURINGGRID")) {
        const double grid = _lx.number("MANUFACTURINGGRID");
        semi();
        LEF_CALL(Manufacturing, grid);
      } else if (kwEq(t, "USEMINSPACING")) {
        _lx.skipStatement();
        LEF_CALL(UseMinSpacing, nullptr);
      } else if (kwEq(t, "CLEARANCEMEASURE")) {
        _lx.skipStatement();
        LEF_CALL(ClearanceMeasure, nullptr);
      } else if (kwEq(t, "MAXVIASTACK")) {
        _lx.skipStatement();
        LEF_CALL(MaxStackVia, nullptr);
      } else if (kwEq(t, "PROPERTYDEFINITIONS")) {
        propertyDefinitions();
      } else if (kwEq(t, "LAYER")) {
        layer();
      } else if (kwEq(t, "VIA")) {
        via();
      } else if (kwEq(t, "VIARULE")) {
        skipToEnd(_lx.need("VIARULE name"));
        LEF_CALL(ViaRule, nullptr);
      } else if (kwEq(t, "NONDEFAULTRULE")) {
        skipToEnd(_lx.need("NONDEFAULTRULE name"));
        LEF_CALL(NonDefault, nullptr);
      } else if (kwEq(t, "SPACING")) {
        spacing();
      } else if (kwEq(t, "SITE")) {
        site();
      } else if (kwEq(t, "ARRAY")) {
        array();
      } else if (kwEq(t, "MACRO")) {
        macro();
      } else if (kwEq(t, "MINFEATURE")) {
        _minFeature._one = _lx.number("MINFEATURE");
        _minFeature._two = _lx.number("MINFEATURE");
        semi();
        LEF_CALL(MinFeature, &_minFeature);
      } else if (kwEq(t, "DIELECTRIC")) {
        _lx.number("DIELECTRIC");
        semi();
        LEF_CALL(Dielectric, nullptr);
      } else if (kwEq(t, "IRDROP")) {
        irdrop();
      } else if (kwEq(t, "NOISEMARGIN")) {
        _lx.skipStatement();
        LEF_CALL(NoiseMargin, nullptr);
      } else if (kwEq(t, "EDGERATETHRESHOLD1")) {
        _lx.skipStatement();
        LEF_CALL(EdgeRateThreshold1, nullptr);
      } else if (kwEq(t, "EDGERATETHRESHOLD2")) {
        _lx.skipStatement();
        LEF_CALL(EdgeRateThreshold2, nullptr);
      } else if (kwEq(t, "EDGERATESCALEFACTOR")) {
        _lx.skipStatement();
        LEF_CALL(EdgeRateScaleFactor, nullptr);
      } else if (kwEq(t, "NOISETABLE")) {
        skipToEnd("NOISETABLE");
        LEF_CALL(NoiseTable, nullptr);
      } else if (kwEq(t, "CORRECTIONTABLE")) {
        skipToEnd("CORRECTIONTABLE");
        LEF_CALL(CorrectionTable, nullptr);
      } else if (kwEq(t, "INPUTPINANTENNASIZE")) {
        _lx.skipStatement();
        LEF_CALL(InputAntenna, nullptr);
      } else if (kwEq(t, "OUTPUTPINANTENNASIZE")) {
        _lx.skipStatement();
        LEF_CALL(OutputAntenna, nullptr);
      } else if (kwEq(t, "INOUTPINANTENNASIZE")) {
        _lx.skipStatement();
        LEF_CALL(InoutAntenna, nullptr);
      } else if (kwEq(t, "ANTENNAINPUTGATEAREA") || kwEq(t, "ANTENNAINOUTDIFFAREA") ||
                 kwEq(t, "ANTENNAOUTPUTDIFFAREA") || kwEq(t, "FIXEDMASK")) {
        _lx.skipStatement();
      } else if (kwEq(t, "BEGINEXT")) {
        while (!kwEq(_lx.need("ENDEXT"), "ENDEXT")) {
        }
      } else if (kwEq(t, "END")) {
        const char* w = _lx.need("LIBRARY");
        if (!kwEq(w, "LIBRARY")) _lx.fail("END LIBRARY expected, found END %s", w);
        LEF_CALL(LibraryEnd, nullptr);
        break;
      } else {
        _lx.fail("unknown keyword '%s'", t);
      }
    }
  } catch (const SyntaxError&) {
    rc = 1;
  } catch (const StopRead&) {
    rc = 1;
  }
  _lx.release();
  return rc;
}

// "END name" closing a block opened with `name`.
void LefParser::endName(const char* what, const char* name) {
  const char* n = _lx.need(name);
  if (std::strcmp(n, name) != 0) _lx.fail("END %s expected for %s, found END %s", name, what, n);
}

// Passes over everything up to "END name".
void LefParser::skipToEnd(const char* name) {
  for (;;) {
    const char* t = _lx.next();
    if (!t) _lx.fail("unexpected end of file: END %s expected", name);
    if (kwEq(t, "END")) {
      const char* n = _lx.need(name);
      if (std::strcmp(n, name) == 0 || kwEq(n, name)) return;
    }
  }
}

// Passes over statements up to a bare "END".
void LefParser::skipToBareEnd() {
  for (;;) {
    const char* t = _lx.need("END");
    if (kwEq(t, "END")) return;
    while (!isSemi(t)) t = _lx.need("';'");
  }
}

int LefParser::symmetry() {
  int s = 0;
  for (;;) {
    const char* t = _lx.need("';'");
    if (isSemi(t)) return s;
    if (kwEq(t, "X"))
      s |= 4;
    else if (kwEq(t, "Y"))
      s |= 2;
    else if (kwEq(t, "R90"))
      s |= 1;
    else
      _lx.fail("SYMMETRY X, Y or R90 expected, found '%s'", t);
  }
}

void LefParser::iterate(double& nx, double& ny, double& sx, double& sy) {
  _lx.expect("DO");
  nx = _lx.number("DO count");
  _lx.expect("BY");
  ny = _lx.number("BY count");
  _lx.expect("STEP");
  sx = _lx.number("STEP x");
  sy = _lx.number("STEP y");
}

// SITE name x y orient [DO n BY m STEP sx sy] ; after the name.
void LefParser::sitePattern(lefiSitePattern& p, const char* name) {
  p._name = name;
  _lx.point(p._x, p._y);
  const char* o = _lx.need("orientation");
  p._orient = orientCode(o);
  if (p._orient < 0) _lx.fail("bad orientation '%s'", o);
  p._hasStep = false;
  p._numX = p._numY = p._stepX = p._stepY = 0;
  if (_lx.accept("DO")) {
    _lx.unget("DO");
    iterate(p._numX, p._numY, p._stepX, p._stepY);
    p._hasStep = true;
  }
  semi();
}

void LefParser::units() {
  _units._hasDatabase = false;
  for (;;) {
    const char* t = _lx.need("END UNITS");
    if (kwEq(t, "END")) {
      _lx.expect("UNITS");
      break;
    }
    if (kwEq(t, "DATABASE")) {
      _units._databaseName = upcase(_lx.need("MICRONS"));
      _units._databaseNumber = _lx.number("DATABASE MICRONS");
      if (_units._databaseNumber <= 0) _lx.fail("DATABASE MICRONS must be positive");
      _units._hasDatabase = true;
      semi();
    } else if (kwEq(t, "LAYER") || kwEq(t, "MACRO") || kwEq(t, "SITE") || kwEq(t, "VIA")) {
      _lx.fail("END UNITS expected before %s", t);
    } else {
      _lx.skipStatement();
    }
  }
  LEF_CALL(Units, &_units);
}

void LefParser::propertyDefinitions() {
  LEF_CALL(PropBegin, nullptr);
  for (;;) {
    const char* t = _lx.need("END PROPERTYDEFINITIONS");
    if (kwEq(t, "END")) {
      _lx.expect("PROPERTYDEFINITIONS");
      break;
    }
    _lx.skipStatement();
    LEF_CALL(Prop, nullptr);
  }
  LEF_CALL(PropEnd, nullptr);
}

void LefParser::spacing() {
  LEF_CALL(SpacingBegin, nullptr);
  for (;;) {
    const char* t = _lx.need("END SPACING");
    if (kwEq(t, "END")) {
      _lx.expect("SPACING");
      break;
    }
    if (!kwEq(t, "SAMENET")) _lx.fail("SAMENET expected in SPACING, found '%s'", t);
    _lx.skipStatement();
    LEF_CALL(Spacing, nullptr);
  }
  LEF_CALL(SpacingEnd, nullptr);
}

void LefParser::irdrop() {
  LEF_CALL(IRDropBegin, nullptr);
  for (;;) {
    const char* t = _lx.need("END IRDROP");
    if (kwEq(t, "END")) {
      _lx.expect("IRDROP");
      break;
    }
    _lx.skipStatement();
    LEF_CALL(IRDrop, nullptr);
  }
  LEF_CALL(IRDropEnd, nullptr);
}

// ACCURRENTDENSITY and DCCURRENTDENSITY: one value, or tables whose parts end
// in ';' each, the last being TABLEENTRIES.
void LefParser::currentDensity() {
  _lx.need("current density kind");
  const char* t = _lx.need("current density");
  if (isSemi(t)) return;
  bool tables = false;
  for (;;) {
    if (kwEq(t, "FREQUENCY") || kwEq(t, "WIDTH") || kwEq(t, "CUTAREA")) tables = true;
    if (!tables) {
      _lx.unget(t);
      _lx.skipStatement();
      return;
    }
    const bool last = kwEq(t, "TABLEENTRIES");
    while (!isSemi(t)) t = _lx.need("';'");
    if (last) return;
    t = _lx.need("TABLEENTRIES");
  }
}

void LefParser::layer() {
  const char* name = _lx.need("LAYER name");
  _layer.clear();
  _layer._name = name;
  for (;;) {
    const char* t = needIn("LAYER", name);
    if (kwEq(t, "END")) {
      endName("LAYER", name);
      break;
    }
    if (kwEq(t, "TYPE")) {
      _layer._type = upcase(_lx.need("TYPE"));
      semi();
    } else if (kwEq(t, "DIRECTION")) {
      _layer._direction = upcase(_lx.need("DIRECTION"));
      _lx.skipStatement();
    } else if (kwEq(t, "PITCH")) {
      _layer._pitch = _lx.number("PITCH");
      _layer._has |= lefiLayer::kPitch;
      _lx.skipStatement();
    } else if (kwEq(t, "WIDTH")) {
      _layer._width = _lx.number("WIDTH");
      _layer._has |= lefiLayer::kWidth;
      semi();
    } else if (kwEq(t, "HEIGHT")) {
      _layer._height = _lx.number("HEIGHT");
      _layer._has |= lefiLayer::kHeight;
      semi();
    } else if (kwEq(t, "THICKNESS")) {
      _layer._thickness = _lx.number("THICKNESS");
      _layer._has |= lefiLayer::kThickness;
      semi();
    } else if (kwEq(t, "SHRINKAGE")) {
      _layer._shrinkage = _lx.number("SHRINKAGE");
      _layer._has |= lefiLayer::kShrinkage;
      semi();
    } else if (kwEq(t, "CAPMULTIPLIER")) {
      _layer._capMultiplier = _lx.number("CAPMULTIPLIER");
      _layer._has |= lefiLayer::kCapMultiplier;
      semi();
    } else if (kwEq(t, "EDGECAPACITANCE")) {
      _layer._edgeCap = _lx.number("EDGECAPACITANCE");
      _layer._has |= lefiLayer::kEdgeCap;
      semi();
    } else if (kwEq(t, "RESISTANCE")) {
      _lx.accept("RPERSQ");
      if (_lx.accept("PWL")) {
        _lx.skipStatement();
      } else {
        _layer._resistance = _lx.number("RESISTANCE");
        _layer._has |= lefiLayer::kResistance;
        semi();
      }
    } else if (kwEq(t, "CAPACITANCE")) {
      _lx.expect("CPERSQDIST");
      if (_lx.accept("PWL")) {
        _lx.skipStatement();
      } else {
        _layer._capacitance = _lx.number("CAPACITANCE");
        _layer._has |= lefiLayer::kCapacitance;
        semi();
      }
    } else if (kwEq(t, "SPACING")) {
      _layer._spacing.push_back(_lx.number("SPACING"));
      _lx.skipStatement();
    } else if (kwEq(t, "ACCURRENTDENSITY") || kwEq(t, "DCCURRENTDENSITY")) {
      currentDensity();
    } else if (kwEq(t, "LAYER") || kwEq(t, "MACRO") || kwEq(t, "SITE") || kwEq(t, "VIARULE")) {
      _lx.fail("END %s expected before %s", name, t);
    } else if (isSemi(t)) {
      _lx.fail("statement expected in LAYER %s, found ';'", name);
    } else {
      _lx.skipStatement();
    }
  }
  LEF_CALL(Layer, &_layer);
}

void LefParser::via() {
  const char* name = _lx.need("VIA name");
  _via.clear();
  _via._name = name;
  const char* t = needIn("VIA", name);
  if (kwEq(t, "DEFAULT"))
    _via._default = true;
  else if (!kwEq(t, "GENERATED"))
    _lx.unget(t);
  for (;;) {
    t = needIn("VIA", name);
    if (kwEq(t, "END")) {
      endName("VIA", name);
      break;
    }
    if (kwEq(t, "RESISTANCE")) {
      _via._resistance = _lx.number("RESISTANCE");
      _via._hasResistance = true;
      semi();
    } else if (kwEq(t, "LAYER")) {
      _via._layers.push_back({_lx.need("LAYER name"), static_cast<int>(_via._rects.size()), 0});
      semi();
    } else if (kwEq(t, "RECT")) {
      if (_via._layers.empty()) _lx.fail("RECT before LAYER in VIA %s", name);
      if (_lx.accept("MASK")) _lx.integer("MASK");
      lefiVia::Rect r;
      _lx.point(r.xl, r.yl);
      _lx.point(r.xh, r.yh);
      semi();
      _via._rects.push_back(r);
      ++_via._layers.back().count;
    } else if (kwEq(t, "LAYER") || kwEq(t, "MACRO") || kwEq(t, "SITE") || kwEq(t, "VIA")) {
      _lx.fail("END %s expected before %s", name, t);
    } else {
      _lx.skipStatement();
    }
  }
  LEF_CALL(Via, &_via);
}

void LefParser::site() {
  const char* name = _lx.need("SITE name");
  _site = lefiSite();
  _site._name = name;
  for (;;) {
    const char* t = needIn("SITE", name);
    if (kwEq(t, "END")) {
      endName("SITE", name);
      break;
    }
    if (kwEq(t, "CLASS")) {
      _site._class = upcase(_lx.need("CLASS"));
      semi();
    } else if (kwEq(t, "SYMMETRY")) {
      _site._symmetry = symmetry();
    } else if (kwEq(t, "SIZE")) {
      _site._sizeX = _lx.number("SIZE");
      _lx.expect("BY");
      _site._sizeY = _lx.number("SIZE");
      _site._hasSize = true;
      semi();
    } else if (kwEq(t, "LAYER") || kwEq(t, "MACRO") || kwEq(t, "SITE") || kwEq(t, "VIA")) {
      _lx.fail("END %s expected before %s", name, t);
    } else {
      _lx.skipStatement();
    }
  }
  LEF_CALL(Site, &_site);
}

void LefParser::array() {
  const char* name = _lx.need("ARRAY name");
  LEF_CALL(ArrayBegin, nullptr);
  _array._name = name;
  _array._numSite = 0;
  for (;;) {
    const char* t = needIn("ARRAY", name);
    if (kwEq(t, "END")) {
      endName("ARRAY", name);
      break;
    }
    if (kwEq(t, "SITE")) {
      if (static_cast<int>(_array._sites.size()) == _array._numSite) _array._sites.emplace_back();
      sitePattern(_array._sites[_array._numSite], _lx.need("SITE name"));
      ++_array._numSite;
    } else if (kwEq(t, "DEFAULTCAP")) {
      skipToEnd("DEFAULTCAP");
    } else if (kwEq(t, "FLOORPLAN")) {
      skipToEnd(_lx.need("FLOORPLAN name"));
    } else if (kwEq(t, "MACRO") || kwEq(t, "LAYER")) {
      _lx.fail("END %s expected before %s", name, t);
    } else {
      _lx.skipStatement();
    }
  }
  LEF_CALL(Array, &_array);
  LEF_CALL(ArrayEnd, nullptr);
}

void LefParser::macro() {
  const char* name = _lx.need("MACRO name");
  LEF_CALL(MacroBegin, nullptr);
  _macro.clear();
  _macro._name = name;
  for (;;) {
    const char* t = needIn("MACRO", name);
    if (kwEq(t, "END")) {
      endName("MACRO", name);
      break;
    }
    if (kwEq(t, "CLASS")) {
      _macro._class.clear();
      int words = 0;
      for (t = _lx.need("CLASS"); !isSemi(t); t = _lx.need("';'")) {
        // A class and its subclass at most.
        if (++words > 2) _lx.fail("';' expected after CLASS %s", _macro._class.c_str());
        if (!_macro._class.empty()) _macro._class += ' ';
        _macro._class += upcase(t);
      }
      if (_macro._class.empty()) _lx.fail("CLASS without a value in MACRO %s", name);
      _macro._hasClass = true;
      LEF_CALL(MacroClassType, nullptr);
    } else if (kwEq(t, "FOREIGN")) {
      _macro._foreign = _lx.need("FOREIGN name");
      _lx.skipStatement();
    } else if (kwEq(t, "ORIGIN")) {
      _lx.point(_macro._originX, _macro._originY);
      _macro._hasOrigin = true;
      semi();
      LEF_CALL(MacroOrigin, nullptr);
    } else if (kwEq(t, "SIZE")) {
      _macro._sizeX = _lx.number("SIZE");
      _lx.expect("BY");
      _macro._sizeY = _lx.number("SIZE");
      _macro._hasSize = true;
      semi();
      LEF_CALL(MacroSize, nullptr);
    } else if (kwEq(t, "SYMMETRY")) {
      _macro._symmetry = symmetry();
    } else if (kwEq(t, "SITE")) {
      const char* site = _lx.need("SITE name");
      if (_lx.accept(";")) {
        _macro._siteName = site;
      } else {
        if (static_cast<int>(_macro._sites.size()) == _macro._numSite) _macro._sites.emplace_back();
        sitePattern(_macro._sites[_macro._numSite], site);
        ++_macro._numSite;
      }
    } else if (kwEq(t, "LEQ")) {
      _macro._leq = _lx.need("LEQ name");
      semi();
    } else if (kwEq(t, "EEQ")) {
      _macro._eeq = _lx.need("EEQ name");
      semi();
    } else if (kwEq(t, "PIN")) {
      pin();
    } else if (kwEq(t, "OBS")) {
      geometries(_obs._geom, "OBS");
      LEF_CALL(Obstruction, &_obs);
    } else if (kwEq(t, "TIMING")) {
      skipToEnd("TIMING");
      LEF_CALL(Timing, nullptr);
    } else if (kwEq(t, "DENSITY")) {
      skipToBareEnd();
    } else if (kwEq(t, "MACRO") || kwEq(t, "LAYER") || kwEq(t, "VIA")) {
      _lx.fail("END %s expected before %s", name, t);
    } else {
      _lx.skipStatement();
    }
  }
  LEF_CALL(Macro, &_macro);
  LEF_CALL(MacroEnd, nullptr);
}

void LefParser::pin() {
  const char* name = _lx.need("PIN name");
  _pin.clear();
  _pin._name = name;
  for (;;) {
    const char* t = needIn("PIN", name);
    if (kwEq(t, "END")) {
      endName("PIN", name);
      break;
    }
    if (kwEq(t, "DIRECTION")) {
      _pin._directionText.clear();
      int words = 0;
      for (t = _lx.need("DIRECTION"); !isSemi(t); t = _lx.need("';'")) {
        // OUTPUT TRISTATE at most.
        if (++words > 2) _lx.fail("';' expected after DIRECTION %s", _pin._directionText.c_str());
        if (!_pin._directionText.empty()) _pin._directionText += ' ';
        _pin._directionText += upcase(t);
      }
      _pin._direction = _pin._directionText.c_str();
    } else if (kwEq(t, "USE")) {
      _pin._use = upcase(_lx.need("USE"));
      semi();
    } else if (kwEq(t, "SHAPE")) {
      _pin._shape = upcase(_lx.need("SHAPE"));
      semi();
    } else if (kwEq(t, "MUSTJOIN")) {
      _pin._mustjoin = _lx.need("MUSTJOIN pin");
      semi();
    } else if (kwEq(t, "LEQ")) {
      _pin._leq = _lx.need("LEQ pin");
      semi();
    } else if (kwEq(t, "PORT")) {
      if (static_cast<int>(_pin._ports.size()) == _pin._numPorts) _pin._ports.emplace_back();
      geometries(_pin._ports[_pin._numPorts++], "PORT");
    } else if (kwEq(t, "ANTENNASIZE") || kwEq(t, "ANTENNAMETALAREA") ||
               kwEq(t, "ANTENNAMETALLENGTH")) {
      const int k = kwEq(t, "ANTENNASIZE") ? 0 : kwEq(t, "ANTENNAMETALAREA") ? 1 : 2;
      const double v = _lx.number(t);
      const char* layer = nullptr;
      if (_lx.accept("LAYER")) layer = _lx.need("LAYER name");
      semi();
      _pin._antenna[k].emplace_back(v, layer);
    } else if (kwEq(t, "PIN") || kwEq(t, "OBS") || kwEq(t, "MACRO")) {
      _lx.fail("END %s expected before %s", name, t);
    } else {
      _lx.skipStatement();
    }
  }
  for (int i = 0; i < _pin._numPorts; ++i) _pin._ports[i].finish();
  LEF_CALL(Pin, &_pin);
}

// Coordinates of PATH and POLYGON up to ';' or DO; the number of points.
int LefParser::pointList(lefiGeometries& g, bool& iter) {
  int n = 0;
  double v[2];
  int k = 0;
  for (;;) {
    const char* t = _lx.need("';'");
    if (isSemi(t) || kwEq(t, "DO")) {
      if (k != 0) _lx.fail("odd number of coordinates");
      iter = kwEq(t, "DO");
      if (iter) _lx.unget(t);
      return n;
    }
    if ((t[0] == '(' || t[0] == ')') && t[1] == '\0') continue;
    _lx.unget(t);
    v[k++] = _lx.number("coordinate");
    if (k == 2) {
      g._px.push_back(v[0]);
      g._py.push_back(v[1]);
      ++n;
      k = 0;
    }
  }
}

void LefParser::geometries(lefiGeometries& g, const char* where) {
  g.clear();
  const char* layer = "";
  auto add = [&g, &layer](lefiGeomEnum type, int index) {
    g._items.push_back({type, index, layer});
  };
  for (;;) {
    const char* t = _lx.need("END");
    if (kwEq(t, "END")) break;
    if (kwEq(t, "LAYER")) {
      layer = _lx.need("LAYER name");
      add(lefiGeomLayerE, 0);
      for (t = _lx.need("';'"); !isSemi(t); t = _lx.need("';'")) {
        if (kwEq(t, "EXCEPTPGNET")) {
          add(lefiGeomLayerExceptPgNetE, 0);
        } else if (kwEq(t, "SPACING") || kwEq(t, "DESIGNRULEWIDTH")) {
          const lefiGeomEnum e =
              kwEq(t, "SPACING") ? lefiGeomLayerMinSpacingE : lefiGeomLayerRuleWidthE;
          g._values.push_back(_lx.number(t));
          add(e, static_cast<int>(g._values.size()) - 1);
        } else if (kwEq(t, "MASK")) {
          _lx.integer("MASK");
        } else {
          _lx.fail("unexpected '%s' in LAYER statement of %s", t, where);
        }
      }
      continue;
    }
    const bool isPath = kwEq(t, "PATH"), isRect = kwEq(t, "RECT"), isPoly = kwEq(t, "POLYGON"),
               isVia = kwEq(t, "VIA");
    if (kwEq(t, "WIDTH")) {
      g._values.push_back(_lx.number("WIDTH"));
      add(lefiGeomWidthE, static_cast<int>(g._values.size()) - 1);
      semi();
    } else if (kwEq(t, "CLASS")) {
      g._names.push_back(upcase(_lx.need("CLASS")));
      add(lefiGeomClassE, static_cast<int>(g._names.size()) - 1);
      semi();
    } else if (isPath || isRect || isPoly || isVia) {
      if (_lx.accept("MASK")) _lx.integer("MASK");
      const bool iter = _lx.accept("ITERATE");
      double nx = 0, ny = 0, sx = 0, sy = 0;
      if (isRect) {
        lefiGeomRect r;
        _lx.point(r.xl, r.yl);
        _lx.point(r.xh, r.yh);
        if (iter) {
          iterate(nx, ny, sx, sy);
          g._rectIters.push_back({r.xl, r.yl, r.xh, r.yh, nx, ny, sx, sy});
          add(lefiGeomRectIterE, static_cast<int>(g._rectIters.size()) - 1);
        } else {
          g._rects.push_back(r);
          add(lefiGeomRectE, static_cast<int>(g._rects.size()) - 1);
        }
        semi();
      } else if (isVia) {
        double x, y;
        _lx.point(x, y);
        const char* via = _lx.need("VIA name");
        if (iter) {
          iterate(nx, ny, sx, sy);
          g._viaIters.push_back({x, y, via, nx, ny, sx, sy});
          add(lefiGeomViaIterE, static_cast<int>(g._viaIters.size()) - 1);
        } else {
          g._vias.push_back({x, y, via});
          add(lefiGeomViaE, static_cast<int>(g._vias.size()) - 1);
        }
        semi();
      } else {
        const int off = static_cast<int>(g._px.size());
        bool hasDo = false;
        const int n = pointList(g, hasDo);
        if (n == 0) _lx.fail("%s without points in %s", isPath ? "PATH" : "POLYGON", where);
        if (hasDo != iter) _lx.fail(iter ? "ITERATE without DO" : "DO without ITERATE");
        if (iter) {
          iterate(nx, ny, sx, sy);
          semi();
        }
        const int kind = (isPath ? 0 : 2) + (iter ? 1 : 0);
        g._offsets[kind].push_back(off);
        if (isPath && !iter) {
          g._paths.push_back({n, nullptr, nullptr});
          add(lefiGeomPathE, static_cast<int>(g._paths.size()) - 1);
        } else if (isPath) {
          g._pathIters.push_back({n, nullptr, nullptr, nx, ny, sx, sy});
          add(lefiGeomPathIterE, static_cast<int>(g._pathIters.size()) - 1);
        } else if (!iter) {
          g._polygons.push_back({n, nullptr, nullptr});
          add(lefiGeomPolygonE, static_cast<int>(g._polygons.size()) - 1);
        } else {
          g._polygonIters.push_back({n, nullptr, nullptr, nx, ny, sx, sy});
          add(lefiGeomPolygonIterE, static_cast<int>(g._polygonIters.size()) - 1);
        }
      }
    } else {
      _lx.fail("unknown item '%s' in %s", t, where);
    }
  }
  g.finish();
}

}  // namespace lefdef

int lefrInit() {
  g_lef = LefCallbacks();
  return 0;
}

void lefrSetUserData(lefiUserData ud) { g_lef.userData = ud; }

lefiUserData lefrGetUserData() { return g_lef.userData; }

int lefrRead(FILE* file, const char* fileName, lefiUserData ud) {
  // One parser for the process: its records and buffers are reused by the
  // next read.
  static lefdef::LefParser parser;
  return parser.read(file, fileName, ud);
}
