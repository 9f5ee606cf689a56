/*
 * Reads a DEF file in one pass and reports each statement or section entry to callbacks that were
 * registered beforehand. The setters fill one global table, defrRead hands the file to one parser
 * object, and the parser fills a reusable record for an entry and passes its address to the
 * matching callback. A caller therefore runs defrInit first, then the setters, then defrRead. A
 * syntax error or a callback that returns nonzero ends the read with result 1, but callbacks made
 * before that point have already taken effect.
 */
#include "lefdef/defReader.h"

#include <algorithm>
#include <cstring>

#include "lefdef/lexer.h"

namespace {

// The callback list is a macro applied to another macro, so this table, the setters and the list
// cannot drift apart. An entry (Net, T) gives the member defrNetCbkFnType Net = nullptr, and a
// null member means that nobody listens.
struct DefCallbacks {
#define DEFR_MEMBER(name, type) defr##name##CbkFnType name = nullptr;
  DEFR_CALLBACKS(DEFR_MEMBER)
#undef DEFR_MEMBER
  defiUserData userData = nullptr;
  // Decides whether wiring() leaves finished paths in the net record or reports them one at a time
  // and drops them.
  bool addPathToNet = false;
};

// Shared by the whole process. The parser looks a callback up at the moment it is due, so a change
// made during a read affects the entries that follow.
DefCallbacks g_def;

}  // namespace

// Expands to one public setter per callback, for example defrSetNetCbk, which stores its argument
// in g_def.Net. Setting a callback again replaces the earlier one.
#define DEFR_DEFINE(name, type) \
  void defrSet##name##Cbk(defr##name##CbkFnType f) { g_def.name = f; }
DEFR_CALLBACKS(DEFR_DEFINE)
#undef DEFR_DEFINE

// ------------------------------------------------------------------ records

void defiComponent::clear() {
  // The record is reused for every component, so each optional field must be reset here, or a
  // value from the previous entry would show up in one that lacks it. The instance and master
  // names are left alone because components() sets both right after this call.
  _nets.clear();
  _generate = _source = _eeq = _regionName = nullptr;
  _rxl.clear();
  _ryl.clear();
  _rxh.clear();
  _ryh.clear();
  _status = 0;
  _x = _y = _orient = 0;
  _hasWeight = false;
  _weight = 0;
}

// The name is not reset because pins() assigns it for each entry. The placement flag matters most
// here: while it is false, the next PLACED, FIXED or COVER is taken as the pin's location.
void defiPin::clear() {
  _net = "";
  _direction = _use = nullptr;
  _special = false;
  _status = 0;
  _hasPlacement = false;
  _x = _y = _orient = 0;
  _numPorts = 0;
  _layers.clear();
}

// Only the count of paths goes back to zero. The path objects stay in _paths, and newPath()
// empties and reuses them, so code that walks the paths must stop at _numPaths and not at the size
// of the container.
void defiNet::clear() {
  _use = _source = nullptr;
  _inst.clear();
  _pin.clear();
  _synth.clear();
  _hasWeight = false;
  _weight = 0;
  _numPaths = 0;
}

// Clearing _has is what marks the three limits as not given; their zeros alone would not tell an
// absent limit from a limit of 0.
void defiGroup::clear() {
  _xl.clear();
  _yl.clear();
  _xh.clear();
  _yh.clear();
  _regionName = nullptr;
  _soft = false;
  _has = 0;
  _perim = _maxX = _maxY = 0;
  _props.clear();
}

// Rectangles and polygons live in parallel arrays, so they have to be emptied together or their
// indices would no longer match.
void defiBlockage::clear() {
  _layer = _component = nullptr;
  _placement = _pushdown = _soft = _hasPartial = false;
  _partial = 0;
  _xl.clear();
  _yl.clear();
  _xh.clear();
  _yh.clear();
  _polyStart.clear();
  _polyX.clear();
  _polyY.clear();
}

// ------------------------------------------------------------------ parser

namespace lefdef {

namespace {

// These tests demand that the punctuation is the whole token. A coordinate such as -100 begins
// with '-' but is not a minus token, because its second character is not the terminator.
inline bool isSemi(const char* t) { return t[0] == ';' && t[1] == '\0'; }
inline bool isPlus(const char* t) { return t[0] == '+' && t[1] == '\0'; }
inline bool isMinus(const char* t) { return t[0] == '-' && t[1] == '\0'; }
inline bool isOpen(const char* t) { return t[0] == '(' && t[1] == '\0'; }

}  // namespace

// A recursive descent parser with a method per section. Each method is entered after its keyword
// has been read and returns after its closing ';' or END line. Inside an entry the variable t
// holds a token that has been read but not yet dealt with; helpers that stop at a '+' or ';'
// return it, and the caller goes on from there without reading again.
class DefParser {
 public:
  int read(FILE* f, const char* name, defiUserData ud, bool caseSensitive);
  int statementLine() const { return _statementLine; }
  std::size_t statementBegin() const { return _statementBegin; }
  std::size_t tokenEnd() const { return _lx.tokenEnd(); }

 private:
  // All reporting goes through here. A null callback is skipped, so a section without listeners is
  // still parsed and checked for syntax. A nonzero return stops the lexer, and with it the read.
  template <class Fn, class Rec>
  void call(Fn fn, defrCallbackType_e type, Rec rec) {
    if (fn && fn(type, rec, _ud) != 0) {
      _lx.stop();
    }
  }
  // Reads a token that must be a name. Punctuation is refused so that an omitted name is reported
  // where it is missing: in "- + PLACED" the '+' would otherwise become the component's name and
  // the error would surface later.
  const char* nameTok(const char* what) {
    const char* t = _lx.need(what);
    if (isSemi(t) || isPlus(t) || isMinus(t) || isOpen(t) || (t[0] == ')' && t[1] == '\0'))
      _lx.fail("%s expected, found '%s'", what, t);
    return _upcaseNames ? upcase(t) : t;
  }
  // A name of a list that runs to ';'. A "-" or a statement keyword (as files
  // write them, in upper case) there means the ';' is missing.
  const char* listName(const char* t) {
    // The comparison is exact, so a layer or net called "nets" passes while "NETS" is taken as the
    // start of the next section. Without this check a list with a lost ';' would swallow the
    // following section as names.
    static const char* const stops[] = {
        "-",    "(",       ")",          "END",        "ROW",       "TRACKS",
        "VIAS", "REGIONS", "COMPONENTS", "PINS",       "BLOCKAGES", "SPECIALNETS",
        "NETS", "GROUPS",  "GCELLGRID",  "SCANCHAINS", "DIEAREA",   "PINPROPERTIES"};
    for (const char* s : stops)
      if (std::strcmp(t, s) == 0) _lx.fail("';' expected before '%s'", t);
    return _upcaseNames ? upcase(t) : t;
  }
  void semi() {
    const char* t = _lx.need("';'");
    if (!isSemi(t)) _lx.fail("';' expected, found '%s'", t);
  }
  // Consumes both parentheses itself. Callers that have already read the "(" to decide what
  // follows must give it back with unget first.
  void point(int& x, int& y) {
    _lx.expect("(");
    x = _lx.integer("x");
    y = _lx.integer("y");
    _lx.expect(")");
  }
  // Returns the numeric code of the orientation; a negative code from orientCode means the text is
  // no orientation.
  int orient() {
    const char* t = _lx.need("orientation");
    const int o = orientCode(t);
    if (o < 0) _lx.fail("bad orientation '%s'", t);
    return o;
  }
  // Skips to the next "+" or ";" and returns it.
  const char* skipOption() {
    // For options whose contents are not kept. It must not be used where a '+' can occur inside
    // the option, since the remainder would then be parsed as a new option.
    for (;;) {
      const char* t = _lx.need("';'");
      if (isPlus(t) || isSemi(t)) return t;
    }
  }
  void skipExt() {
    // Extension text has no known grammar, so '+' and ';' inside it mean nothing and only ENDEXT
    // ends it.
    while (!kwEq(_lx.need("ENDEXT"), "ENDEXT")) {
    }
  }
  // The count of "NAME n ;" section headers.
  int sectionCount(const char* section) {
    // The count is only an announcement. It is passed to some start callbacks and compared at the
    // end, but the entries themselves run until END.
    const int n = _lx.integer(section);
    if (n < 0) _lx.fail("negative %s count", section);
    semi();
    return n;
  }
  // The next entry's "-", or false after "END section".
  bool nextEntry(const char* section) {
    const char* t = _lx.next();
    if (!t) _lx.fail("unexpected end of file in %s: END %s missing", section, section);
    // Recorded at the '-' so that the position reported for an entry is where it begins, even when
    // an error or callback comes many lines later.
    _statementLine = _lx.line();
    _statementBegin = _lx.tokenBegin();
    if (kwEq(t, "END")) {
      _lx.expect(section);
      return false;
    }
    if (!isMinus(t)) _lx.fail("'-' or END %s expected, found '%s'", section, t);
    return true;
  }
  // A wrong count is a warning and not an error. With "COMPONENTS 5 ;" and four entries, the start
  // callback gets 5 and the component callback runs four times, so a receiver may use the
  // announced number as a hint but not as the final size.
  void checkCount(const char* section, int line, int announced, int read) {
    if (announced != read)
      _lx.warn(line, "%s announces %d entries but holds %d", section, announced, read);
  }

  void design();
  void dieArea();
  void row();
  void tracks();
  void oldSite();
  void propertyDefinitions();
  void defaultCap();
  void vias();
  void regions();
  void components();
  void pins();
  void blockages();
  void nets(bool special);
  void groups();
  void plainSection(const char* section, defrStartPinsCbkFnType start, defrCallbackType_e startType,
                    defrStartPinsCbkFnType entry, defrCallbackType_e entryType,
                    defrStartPinsCbkFnType end, defrCallbackType_e endType);
  // special allows the width and the '+' options of SPECIALNETS wiring; keep is false for SHIELD
  // wiring, which must be read but does not belong to the net.
  const char* wiring(bool special, bool keep);
  defiPath& newPath(bool keep);

  Lexer _lx;
  // Where the statement being read begins: its line and byte offset.
  int _statementLine = 0;
  std::size_t _statementBegin = 0;
  defiUserData _ud = nullptr;
  // Set when the caller asks for names without regard to case. Names are then folded to upper case
  // as they are read, so receivers can compare them directly.
  bool _upcaseNames = false;
  // The records are members so that their arrays keep their memory from one entry to the next. A
  // callback is given the address of one of them, and the next entry of that kind overwrites it,
  // so a receiver must copy what it wants to keep.
  defiBox _box;
  defiRow _row;
  defiSite _site;
  defiTrack _track;
  defiVia _via;
  defiRegion _region;
  defiComponent _comp;
  defiPin _pin;
  // Serves both NETS and SPECIALNETS; the callback type tells them apart.
  defiNet _net;
  defiGroup _group;
  defiBlockage _blockage;
  // Paths of wiring that the nets do not keep.
  defiNet _scratch;
};

// Builds the table member and the type code from one word: DEF_CALL(Net, &net) becomes
// call(g_def.Net, defrNetCbkType, &net). That way a callback cannot be sent with the type code of
// another.
#define DEF_CALL(name, rec) call(g_def.name, defr##name##CbkType, rec)

// Returns 0 after a complete design and 1 otherwise. A file that cannot be loaded, a syntax error
// and a stop asked for by a callback all give the same 1. The lexer is released on each of these
// paths because the parser object outlives the read.
int DefParser::read(FILE* f, const char* name, defiUserData ud, bool caseSensitive) {
  _ud = ud;
  // The parser is reused, so positions left by the previous file are reset before anything can ask
  // for them.
  _statementLine = 0;
  _statementBegin = 0;
  _upcaseNames = !caseSensitive;
  if (!_lx.load(f, name)) {
    _lx.release();
    return 1;
  }
  int rc = 0;
  try {
    design();
  } catch (const SyntaxError&) {
    rc = 1;
  } catch (const StopRead&) {
    rc = 1;
  }
  _lx.release();
  return rc;
}

// Dispatches on the keyword that starts each statement. No order among sections is enforced and a
// section may appear more than once. Single statements are reported after their ';' has been read,
// so a callback does not see a statement that breaks off. The loop is left normally only through
// END DESIGN.
void DefParser::design() {
  for (;;) {
    const char* t = _lx.next();
    if (!t) _lx.fail("unexpected end of file: END DESIGN expected");
    _statementLine = _lx.line();
    _statementBegin = _lx.tokenBegin();
    if (kwEq(t, "VERSION")) {
      _lx.number("VERSION");
      semi();
      DEF_CALL(Version, nullptr);
    } else if (kwEq(t, "NAMESCASESENSITIVE")) {
      const char* v = _lx.need("ON or OFF");
      if (!kwEq(v, "ON") && !kwEq(v, "OFF")) _lx.fail("ON or OFF expected, found '%s'", v);
      semi();
      // The setting is passed on to the receiver only. Whether names are folded was fixed by the
      // argument of defrRead before the first token.
      DEF_CALL(CaseSensitive, kwEq(v, "ON") ? 1 : 0);
    } else if (kwEq(t, "BUSBITCHARS")) {
      _lx.need("BUSBITCHARS");
      semi();
      DEF_CALL(BusBit, nullptr);
    } else if (kwEq(t, "DIVIDERCHAR")) {
      _lx.need("DIVIDERCHAR");
      semi();
      DEF_CALL(Divider, nullptr);
    } else if (kwEq(t, "DESIGN")) {
      const char* n = nameTok("DESIGN name");
      semi();
      DEF_CALL(Design, n);
    } else if (kwEq(t, "TECHNOLOGY")) {
      const char* n = nameTok("TECHNOLOGY name");
      semi();
      DEF_CALL(Technology, n);
    } else if (kwEq(t, "UNITS")) {
      _lx.expect("DISTANCE");
      _lx.expect("MICRONS");
      const double u = _lx.number("UNITS DISTANCE MICRONS");
      // Receivers scale coordinates by this number, so zero or a negative value is refused here.
      if (u <= 0) _lx.fail("UNITS DISTANCE MICRONS must be positive");
      semi();
      DEF_CALL(Units, u);
    } else if (kwEq(t, "HISTORY")) {
      _lx.skipStatement();
      DEF_CALL(History, nullptr);
    } else if (kwEq(t, "PROPERTYDEFINITIONS")) {
      propertyDefinitions();
    } else if (kwEq(t, "DIEAREA")) {
      dieArea();
    } else if (kwEq(t, "ROW")) {
      row();
    } else if (kwEq(t, "TRACKS")) {
      tracks();
    } else if (kwEq(t, "GCELLGRID")) {
      // The statement is checked word by word, but its numbers are not stored and the callback
      // gets a null record.
      const char* dir = _lx.need("X or Y");
      if (!kwEq(dir, "X") && !kwEq(dir, "Y"))
        _lx.fail("GCELLGRID X or Y expected, found '%s'", dir);
      _lx.number("GCELLGRID start");
      _lx.expect("DO");
      _lx.number("GCELLGRID count");
      _lx.expect("STEP");
      _lx.number("GCELLGRID step");
      semi();
      DEF_CALL(GcellGrid, nullptr);
    } else if (kwEq(t, "SITE")) {
      oldSite();
    } else if (kwEq(t, "ARRAY")) {
      _lx.skipStatement();
      DEF_CALL(ArrayName, nullptr);
    } else if (kwEq(t, "FLOORPLAN")) {
      _lx.skipStatement();
      DEF_CALL(FloorPlanName, nullptr);
    } else if (kwEq(t, "CANPLACE")) {
      _lx.skipStatement();
      DEF_CALL(Canplace, nullptr);
    } else if (kwEq(t, "CANNOTOCCUPY")) {
      _lx.skipStatement();
      DEF_CALL(CannotOccupy, nullptr);
    } else if (kwEq(t, "DEFAULTCAP")) {
      defaultCap();
    } else if (kwEq(t, "COMPONENTMASKSHIFT") || kwEq(t, "FIXEDMASK")) {
      _lx.skipStatement();
    } else if (kwEq(t, "VIAS")) {
      vias();
    } else if (kwEq(t, "REGIONS")) {
      regions();
    } else if (kwEq(t, "COMPONENTS")) {
      components();
    } else if (kwEq(t, "PINS")) {
      pins();
    } else if (kwEq(t, "BLOCKAGES")) {
      blockages();
    } else if (kwEq(t, "SPECIALNETS")) {
      nets(true);
    } else if (kwEq(t, "NETS")) {
      nets(false);
    } else if (kwEq(t, "GROUPS")) {
      groups();
    } else if (kwEq(t, "PINPROPERTIES")) {
      plainSection("PINPROPERTIES", g_def.PinPropStart, defrPinPropStartCbkType, g_def.PinProp,
                   defrPinPropCbkType, g_def.PinPropEnd, defrPinPropEndCbkType);
    } else if (kwEq(t, "SLOTS")) {
      plainSection("SLOTS", g_def.SlotStart, defrSlotStartCbkType, g_def.Slot, defrSlotCbkType,
                   g_def.SlotEnd, defrSlotEndCbkType);
    } else if (kwEq(t, "FILLS")) {
      plainSection("FILLS", g_def.FillStart, defrFillStartCbkType, g_def.Fill, defrFillCbkType,
                   g_def.FillEnd, defrFillEndCbkType);
    } else if (kwEq(t, "SCANCHAINS")) {
      plainSection("SCANCHAINS", g_def.ScanchainsStart, defrScanchainsStartCbkType, g_def.Scanchain,
                   defrScanchainCbkType, g_def.ScanchainsEnd, defrScanchainsEndCbkType);
    } else if (kwEq(t, "IOTIMINGS")) {
      plainSection("IOTIMINGS", g_def.IOTimingsStart, defrIOTimingsStartCbkType, g_def.IOTiming,
                   defrIOTimingCbkType, g_def.IOTimingsEnd, defrIOTimingsEndCbkType);
    } else if (kwEq(t, "CONSTRAINTS")) {
      plainSection("CONSTRAINTS", g_def.ConstraintsStart, defrConstraintsStartCbkType,
                   g_def.Constraint, defrConstraintCbkType, g_def.ConstraintsEnd,
                   defrConstraintsEndCbkType);
    } else if (kwEq(t, "ASSERTIONS")) {
      plainSection("ASSERTIONS", g_def.AssertionsStart, defrAssertionsStartCbkType, g_def.Assertion,
                   defrAssertionCbkType, g_def.AssertionsEnd, defrAssertionsEndCbkType);
    } else if (kwEq(t, "FLOORPLANCONSTRAINTS")) {
      plainSection("FLOORPLANCONSTRAINTS", g_def.FPCStart, defrFPCStartCbkType, g_def.FPC,
                   defrFPCCbkType, g_def.FPCEnd, defrFPCEndCbkType);
    } else if (kwEq(t, "TIMINGDISABLES")) {
      plainSection("TIMINGDISABLES", g_def.TimingDisablesStart, defrTimingDisablesStartCbkType,
                   g_def.TimingDisable, defrTimingDisableCbkType, g_def.TimingDisablesEnd,
                   defrTimingDisablesEndCbkType);
    } else if (kwEq(t, "PARTITIONS")) {
      plainSection("PARTITIONS", g_def.PartitionsStart, defrPartitionsStartCbkType, g_def.Partition,
                   defrPartitionCbkType, g_def.PartitionsEnd, defrPartitionsEndCbkType);
    } else if (kwEq(t, "STYLES")) {
      // Parsed for their structure only: with null callbacks the entries are counted and skipped.
      plainSection("STYLES", nullptr, defrUnspecifiedCbkType, nullptr, defrUnspecifiedCbkType,
                   nullptr, defrUnspecifiedCbkType);
    } else if (kwEq(t, "NONDEFAULTRULES")) {
      plainSection("NONDEFAULTRULES", nullptr, defrUnspecifiedCbkType, nullptr,
                   defrUnspecifiedCbkType, nullptr, defrUnspecifiedCbkType);
    } else if (kwEq(t, "BEGINEXT")) {
      skipExt();
    } else if (kwEq(t, "END")) {
      const char* w = _lx.need("DESIGN");
      if (!kwEq(w, "DESIGN")) _lx.fail("END DESIGN expected, found END %s", w);
      // Whatever follows would be read by no one: a second design pasted
      // after the first, or a section misplaced.
      if (const char* rest = _lx.next())
        _lx.fail("'%s' after END DESIGN: nothing but comments may follow the end of the design",
                 rest);
      DEF_CALL(DesignEnd, nullptr);
      return;
    } else {
      _lx.fail("unknown keyword '%s'", t);
    }
  }
}

// Definitions have no leading '-', so the loop looks for END itself. Each one is skipped up to its
// ';' and reported without its contents.
void DefParser::propertyDefinitions() {
  DEF_CALL(PropDefStart, nullptr);
  for (;;) {
    const char* t = _lx.need("END PROPERTYDEFINITIONS");
    if (kwEq(t, "END")) {
      _lx.expect("PROPERTYDEFINITIONS");
      break;
    }
    _lx.skipStatement();
    DEF_CALL(Prop, nullptr);
  }
  DEF_CALL(PropDefEnd, nullptr);
}

void DefParser::defaultCap() {
  // Taken before the count is read, so that a warning about the count points at the section's
  // header. The other counted sections do the same.
  const int line = _lx.line();
  const int n = sectionCount("DEFAULTCAP");
  DEF_CALL(DefaultCap, nullptr);
  int read = 0;
  for (;;) {
    const char* t = _lx.need("END DEFAULTCAP");
    if (kwEq(t, "END")) {
      _lx.expect("DEFAULTCAP");
      break;
    }
    if (!kwEq(t, "MINPINS")) _lx.fail("MINPINS expected in DEFAULTCAP, found '%s'", t);
    _lx.skipStatement();
    ++read;
    DEF_CALL(PinCap, nullptr);
  }
  checkCount("DEFAULTCAP", line, n, read);
}

// Keeps the points as listed and also their bounding box. The first point seeds all four sides, so
// no starting extreme is needed and the corners may come in any order: ( 10 40 ) ( 30 5 ) gives x
// from 10 to 30 and y from 5 to 40. With more than two points the box covers the outline but is
// not its shape.
void DefParser::dieArea() {
  int n = 0;
  _box._points.clear();
  for (;;) {
    const char* t = _lx.need("';'");
    if (isSemi(t)) break;
    _lx.unget(t);
    int x, y;
    point(x, y);
    if (n == 0) {
      _box._xl = _box._xh = x;
      _box._yl = _box._yh = y;
    } else {
      _box._xl = std::min(_box._xl, x);
      _box._xh = std::max(_box._xh, x);
      _box._yl = std::min(_box._yl, y);
      _box._yh = std::max(_box._yh, y);
    }
    _box._points.emplace_back(x, y);
    ++n;
  }
  // One point has no extent, and with no point at all the box would still hold the values of an
  // earlier DIEAREA.
  if (n < 2) _lx.fail("DIEAREA needs at least two points");
  _box._numPoints = n;
  DEF_CALL(DieArea, &_box);
}

void DefParser::row() {
  _row._name = nameTok("ROW name");
  _row._site = nameTok("ROW site");
  _row._x = _lx.number("ROW x");
  _row._y = _lx.number("ROW y");
  _row._orient = orient();
  // DO and STEP are optional, and STEP is looked for only after DO. The counts and steps are
  // zeroed for each row, and the two flags tell a missing clause from one written with zeros.
  _row._hasDo = _row._hasStep = false;
  _row._xNum = _row._yNum = _row._xStep = _row._yStep = 0;
  const char* t = _lx.need("';'");
  if (kwEq(t, "DO")) {
    _row._hasDo = true;
    _row._xNum = _lx.number("DO count");
    _lx.expect("BY");
    _row._yNum = _lx.number("BY count");
    t = _lx.need("';'");
    if (kwEq(t, "STEP")) {
      _row._hasStep = true;
      _row._xStep = _lx.number("STEP x");
      _row._yStep = _lx.number("STEP y");
      t = _lx.need("';'");
    }
  }
  if (isPlus(t)) t = skipOption();
  while (isPlus(t)) t = skipOption();
  if (!isSemi(t)) _lx.fail("';' expected, found '%s'", t);
  DEF_CALL(Row, &_row);
}

// Unlike ROW, this statement has no optional parts, so the record needs no flags.
void DefParser::oldSite() {
  _site._name = nameTok("SITE name");
  _site._x = _lx.number("SITE x");
  _site._y = _lx.number("SITE y");
  _site._orient = orient();
  _lx.expect("DO");
  _site._xNum = _lx.number("DO count");
  _lx.expect("BY");
  _site._yNum = _lx.number("BY count");
  _lx.expect("STEP");
  _site._xStep = _lx.number("STEP x");
  _site._yStep = _lx.number("STEP y");
  semi();
  DEF_CALL(Site, &_site);
}

void DefParser::tracks() {
  const char* dir = upcase(_lx.need("X or Y"));
  if (!kwEq(dir, "X") && !kwEq(dir, "Y")) _lx.fail("TRACKS X or Y expected, found '%s'", dir);
  // Stored in upper case, so receivers can compare with "X" and "Y" whatever the file wrote.
  _track._dir = dir;
  _track._start = _lx.number("TRACKS start");
  _lx.expect("DO");
  _track._num = _lx.number("TRACKS count");
  _lx.expect("STEP");
  _track._step = _lx.number("TRACKS step");
  _track._layers.clear();
  const char* t = _lx.need("';'");
  // MASK has to come before LAYER. Its number is read to get past it and is not kept.
  if (kwEq(t, "MASK")) {
    _lx.integer("MASK");
    _lx.accept("SAMEMASK");
    t = _lx.need("';'");
  }
  // LAYER may be absent, which leaves the layer list empty. The list has no count and no closing
  // bracket, so listName() is what notices a missing ';'.
  if (kwEq(t, "LAYER")) {
    for (t = _lx.need("';'"); !isSemi(t); t = _lx.need("';'"))
      _track._layers.push_back(listName(t));
  }
  if (!isSemi(t)) _lx.fail("';' expected, found '%s'", t);
  DEF_CALL(Track, &_track);
}

// A section whose entries are only counted and reported.
void DefParser::plainSection(const char* section, defrStartPinsCbkFnType start,
                             defrCallbackType_e startType, defrStartPinsCbkFnType entry,
                             defrCallbackType_e entryType, defrStartPinsCbkFnType end,
                             defrCallbackType_e endType) {
  // The line is saved first, because the count and the entries move the lexer on. Every callback
  // of such a section gets a null record, so a receiver learns that an entry exists but not what
  // it says.
  const int line = _lx.line();
  const int n = sectionCount(section);
  call(start, startType, nullptr);
  int read = 0;
  while (nextEntry(section)) {
    ++read;
    _lx.skipStatement();
    call(entry, entryType, nullptr);
  }
  checkCount(section, line, n, read);
  call(end, endType, nullptr);
}

void DefParser::vias() {
  const int line = _lx.line();
  const int n = sectionCount("VIAS");
  DEF_CALL(ViaStart, n);
  int read = 0;
  while (nextEntry("VIAS")) {
    ++read;
    _via._name = nameTok("via name");
    // A null rule name after the entry is read means that the via was given without VIARULE. It
    // has to be reset for each via because the record is shared.
    _via._viaRule = nullptr;
    _via._numPolygons = 0;
    _via._rects.clear();
    const char* t = _lx.need("';'");
    while (isPlus(t)) {
      const char* kw = _lx.need("via option");
      if (kwEq(kw, "RECT") || kwEq(kw, "POLYGON")) {
        const char* layer = nameTok("LAYER name");
        // The '+' here belongs to the layer's MASK and does not start a new option, so it is taken
        // before the shape is read. Left in place, it would be found where the first point is
        // expected.
        if (_lx.accept("+")) {
          _lx.expect("MASK");
          _lx.integer("MASK");
        }
        // A rectangle is exactly two points and is stored. A polygon has any number of points and
        // is only counted, so a receiver can tell that the via has shapes missing from _rects.
        if (kwEq(kw, "RECT")) {
          defiVia::Rect r{layer, 0, 0, 0, 0};
          point(r.xl, r.yl);
          point(r.xh, r.yh);
          _via._rects.push_back(r);
          t = _lx.need("';'");
        } else {
          ++_via._numPolygons;
          t = skipOption();
        }
      } else if (kwEq(kw, "VIARULE")) {
        _via._viaRule = nameTok("VIARULE name");
        t = skipOption();
      } else if (kwEq(kw, "BEGINEXT")) {
        skipExt();
        DEF_CALL(ViaExt, nullptr);
        t = _lx.need("';'");
      } else if (kwEq(kw, "CUTSIZE") || kwEq(kw, "LAYERS") || kwEq(kw, "CUTSPACING") ||
                 kwEq(kw, "ENCLOSURE") || kwEq(kw, "ROWCOL") || kwEq(kw, "ORIGIN") ||
                 kwEq(kw, "OFFSET") || kwEq(kw, "PATTERN") || kwEq(kw, "PATTERNNAME")) {
        t = skipOption();
      } else {
        _lx.fail("unknown keyword '%s' in VIAS", kw);
      }
    }
    if (!isSemi(t)) _lx.fail("';' expected, found '%s'", t);
    DEF_CALL(Via, &_via);
  }
  checkCount("VIAS", line, n, read);
  DEF_CALL(ViaEnd, nullptr);
}

void DefParser::regions() {
  const int line = _lx.line();
  const int n = sectionCount("REGIONS");
  DEF_CALL(RegionStart, n);
  int read = 0;
  while (nextEntry("REGIONS")) {
    ++read;
    _region._name = nameTok("region name");
    _region._type = nullptr;
    _region._xl.clear();
    _region._yl.clear();
    _region._xh.clear();
    _region._yh.clear();
    _region._props.clear();
    const char* t = _lx.need("';'");
    // Rectangles follow each other without a separator, so the token after each one decides
    // whether another begins. The corners are stored in the order written; nothing sorts them as
    // dieArea() does.
    while (isOpen(t)) {
      _lx.unget(t);
      int x1, y1, x2, y2;
      point(x1, y1);
      point(x2, y2);
      _region._xl.push_back(x1);
      _region._yl.push_back(y1);
      _region._xh.push_back(x2);
      _region._yh.push_back(y2);
      t = _lx.need("';'");
    }
    if (_region._xl.empty()) _lx.fail("REGION %s without rectangles", _region._name);
    while (isPlus(t)) {
      const char* kw = _lx.need("region option");
      if (kwEq(kw, "TYPE")) {
        _region._type = upcase(_lx.need("FENCE or GUIDE"));
        t = _lx.need("';'");
      } else if (kwEq(kw, "PROPERTY")) {
        // Names and values alternate in one array: _props[0] is a name, _props[1] its value. The
        // value is read inside the loop body, so it is never tested as the end of the list.
        for (t = _lx.need("';'"); !isPlus(t) && !isSemi(t); t = _lx.need("';'")) {
          _region._props.push_back(t);
          _region._props.push_back(_lx.need("property value"));
        }
      } else {
        _lx.fail("unknown keyword '%s' in REGIONS", kw);
      }
    }
    if (!isSemi(t)) _lx.fail("';' expected, found '%s'", t);
    DEF_CALL(Region, &_region);
  }
  checkCount("REGIONS", line, n, read);
  DEF_CALL(RegionEnd, nullptr);
}

void DefParser::components() {
  const int line = _lx.line();
  const int n = sectionCount("COMPONENTS");
  DEF_CALL(ComponentStart, n);
  int read = 0;
  defiComponent& c = _comp;
  while (nextEntry("COMPONENTS")) {
    ++read;
    // Must come before the names and options, since it wipes what the previous component left in
    // the shared record.
    c.clear();
    c._id = nameTok("component name");
    c._name = nameTok("master name");
    const char* t;
    // Everything between the master name and the first '+' or ';' is a net name, in pin order as
    // far as the file keeps to it.
    for (t = _lx.need("';'"); !isPlus(t) && !isSemi(t); t = _lx.need("';'"))
      c._nets.push_back(listName(t));
    while (isPlus(t)) {
      const char* kw = _lx.need("component option");
      if (kwEq(kw, "PLACED") || kwEq(kw, "FIXED") || kwEq(kw, "COVER")) {
        // Status codes are 0 for no placement option, 1 UNPLACED, 2 PLACED, 3 FIXED and 4 COVER.
        // pins() uses the same numbers. If a component repeats the option, the last one counts.
        c._status = kwEq(kw, "PLACED") ? 2 : kwEq(kw, "FIXED") ? 3 : 4;
        point(c._x, c._y);
        c._orient = orient();
        t = _lx.need("';'");
      } else if (kwEq(kw, "UNPLACED")) {
        c._status = 1;
        t = _lx.need("';'");
        // A location after UNPLACED is optional. When it is there it is stored, but the status
        // stays 1, so the status and not the coordinates says whether the component is placed.
        if (isOpen(t)) {
          _lx.unget(t);
          point(c._x, c._y);
          c._orient = orient();
          t = _lx.need("';'");
        }
      } else if (kwEq(kw, "SOURCE")) {
        c._source = upcase(_lx.need("SOURCE"));
        t = _lx.need("';'");
      } else if (kwEq(kw, "WEIGHT")) {
        c._weight = _lx.integer("WEIGHT");
        c._hasWeight = true;
        t = _lx.need("';'");
      } else if (kwEq(kw, "REGION")) {
        t = _lx.need("REGION");
        // REGION takes either rectangles or the name of a region. The token read to tell them
        // apart is given back in both cases, since point() and nameTok() each read it again with
        // their own checks.
        if (isOpen(t)) {
          while (isOpen(t)) {
            _lx.unget(t);
            int x1, y1, x2, y2;
            point(x1, y1);
            point(x2, y2);
            c._rxl.push_back(x1);
            c._ryl.push_back(y1);
            c._rxh.push_back(x2);
            c._ryh.push_back(y2);
            t = _lx.need("';'");
          }
        } else {
          _lx.unget(t);
          c._regionName = nameTok("REGION name");
          t = _lx.need("';'");
        }
      } else if (kwEq(kw, "GENERATE")) {
        c._generate = nameTok("GENERATE name");
        // Parameters may follow the generator's name, so the rest of the option is skipped instead
        // of expecting its end at once.
        t = skipOption();
      } else if (kwEq(kw, "EEQMASTER")) {
        c._eeq = nameTok("EEQMASTER name");
        t = _lx.need("';'");
      } else if (kwEq(kw, "HALO")) {
        // [SOFT] left bottom right top: spacings, not below 0.
        _lx.accept("SOFT");
        // The four distances are checked for sign but not stored in the record.
        for (const char* side : {"HALO left", "HALO bottom", "HALO right", "HALO top"}) {
          const int v = _lx.integer(side);
          if (v < 0) _lx.fail("%s %d out of range: a halo is a spacing, 0 or more", side, v);
        }
        t = _lx.need("';'");
      } else if (kwEq(kw, "FOREIGN") || kwEq(kw, "ROUTEHALO") || kwEq(kw, "MASKSHIFT") ||
                 kwEq(kw, "PROPERTY")) {
        t = skipOption();
      } else if (kwEq(kw, "BEGINEXT")) {
        skipExt();
        DEF_CALL(ComponentExt, nullptr);
        t = _lx.need("';'");
      } else {
        _lx.fail("unknown keyword '%s' in COMPONENTS", kw);
      }
    }
    // The option loop ends at the first token that is not '+'. A stray word between options
    // therefore ends up here and is named in the error.
    if (!isSemi(t)) _lx.fail("';' expected, found '%s'", t);
    DEF_CALL(Component, &c);
  }
  checkCount("COMPONENTS", line, n, read);
  DEF_CALL(ComponentEnd, nullptr);
}

void DefParser::pins() {
  const int line = _lx.line();
  const int n = sectionCount("PINS");
  DEF_CALL(StartPins, nullptr);
  int read = 0;
  defiPin& p = _pin;
  while (nextEntry("PINS")) {
    ++read;
    p.clear();
    p._name = nameTok("pin name");
    // Kept apart from the record because NET is mandatory, and the check after the options needs
    // to know that it was written.
    bool hasNet = false;
    const char* t = _lx.need("';'");
    while (isPlus(t)) {
      const char* kw = _lx.need("pin option");
      if (kwEq(kw, "NET")) {
        p._net = nameTok("NET name");
        hasNet = true;
        t = _lx.need("';'");
      } else if (kwEq(kw, "SPECIAL")) {
        p._special = true;
        t = _lx.need("';'");
      } else if (kwEq(kw, "DIRECTION")) {
        p._direction = upcase(_lx.need("DIRECTION"));
        t = _lx.need("';'");
      } else if (kwEq(kw, "USE")) {
        p._use = upcase(_lx.need("USE"));
        t = _lx.need("';'");
      } else if (kwEq(kw, "LAYER")) {
        defiPin::Layer l{nameTok("LAYER name"), 0, 0, 0, 0};
        // Rules such as SPACING, each with one integer, may stand between the layer name and the
        // rectangle. Their values are dropped, and the loop stops at the first "(".
        for (t = _lx.need("("); !isOpen(t); t = _lx.need("(")) {
          if (kwEq(t, "MASK") || kwEq(t, "SPACING") || kwEq(t, "DESIGNRULEWIDTH"))
            _lx.integer(t);
          else
            _lx.fail("'(' expected in LAYER of PIN %s, found '%s'", p._name, t);
        }
        _lx.unget(t);
        point(l.xl, l.yl);
        point(l.xh, l.yh);
        p._layers.push_back(l);
        t = _lx.need("';'");
      } else if (kwEq(kw, "PLACED") || kwEq(kw, "FIXED") || kwEq(kw, "COVER")) {
        int x, y;
        point(x, y);
        const int o = orient();
        // A pin with several ports can have a placement in each, while the record has room for
        // one. The first is kept and the later ones are only parsed. The rectangles of all ports
        // still gather in the same _layers list.
        if (!p._hasPlacement) {
          p._status = kwEq(kw, "PLACED") ? 2 : kwEq(kw, "FIXED") ? 3 : 4;
          p._hasPlacement = true;
          p._x = x;
          p._y = y;
          p._orient = o;
        }
        t = _lx.need("';'");
      } else if (kwEq(kw, "UNPLACED")) {
        // UNPLACED must not undo a placement that came before it, so a pin written "PLACED ...
        // UNPLACED" keeps status 2.
        if (!p._hasPlacement) p._status = 1;
        t = _lx.need("';'");
      } else if (kwEq(kw, "PORT")) {
        ++p._numPorts;
        t = _lx.need("';'");
      } else if (kwEq(kw, "POLYGON") || kwEq(kw, "VIA") || kwEq(kw, "NETEXPR") ||
                 kwEq(kw, "SUPPLYSENSITIVITY") || kwEq(kw, "GROUNDSENSITIVITY") ||
                 std::strncmp(upcase(kw), "ANTENNA", 7) == 0) {
        t = skipOption();
      } else if (kwEq(kw, "BEGINEXT")) {
        skipExt();
        DEF_CALL(PinExt, nullptr);
        t = _lx.need("';'");
      } else {
        _lx.fail("unknown keyword '%s' in PINS", kw);
      }
    }
    if (!isSemi(t)) _lx.fail("';' expected, found '%s'", t);
    if (!hasNet) _lx.fail("PIN %s without NET", p._name);
    DEF_CALL(Pin, &p);
  }
  checkCount("PINS", line, n, read);
  DEF_CALL(PinEnd, nullptr);
}

void DefParser::blockages() {
  const int line = _lx.line();
  const int n = sectionCount("BLOCKAGES");
  DEF_CALL(BlockageStart, n);
  int read = 0;
  defiBlockage& b = _blockage;
  while (nextEntry("BLOCKAGES")) {
    ++read;
    b.clear();
    const char* t = _lx.need("LAYER or PLACEMENT");
    if (kwEq(t, "LAYER"))
      b._layer = nameTok("LAYER name");
    else if (kwEq(t, "PLACEMENT"))
      b._placement = true;
    else
      _lx.fail("LAYER or PLACEMENT expected, found '%s'", t);
    // Options and shapes share one loop, so they may be mixed in any order up to the ';'. Each
    // branch reads the next token itself, which is why the loop header has no step.
    for (t = _lx.need("';'"); !isSemi(t);) {
      if (isPlus(t)) {
        const char* kw = _lx.need("blockage option");
        if (kwEq(kw, "COMPONENT"))
          b._component = nameTok("COMPONENT name");
        else if (kwEq(kw, "PUSHDOWN"))
          b._pushdown = true;
        else if (kwEq(kw, "SOFT"))
          b._soft = true;
        else if (kwEq(kw, "PARTIAL")) {
          // The flag is needed because a density of 0 is a legal value and cannot stand for a
          // missing PARTIAL.
          b._hasPartial = true;
          b._partial = _lx.number("PARTIAL");
          if (b._partial < 0 || b._partial > 100)
            _lx.fail("PARTIAL %g out of range: a density in percent, from 0 to 100", b._partial);
        } else if (kwEq(kw, "SPACING") || kwEq(kw, "DESIGNRULEWIDTH") || kwEq(kw, "MASK"))
          _lx.number(kw);
        else if (!kwEq(kw, "SLOTS") && !kwEq(kw, "FILLS") && !kwEq(kw, "EXCEPTPGNET"))
          _lx.fail("unknown keyword '%s' in BLOCKAGES", kw);
        t = _lx.need("';'");
      } else if (kwEq(t, "RECT")) {
        int x1, y1, x2, y2;
        point(x1, y1);
        point(x2, y2);
        b._xl.push_back(x1);
        b._yl.push_back(y1);
        b._xh.push_back(x2);
        b._yh.push_back(y2);
        t = _lx.need("';'");
      } else if (kwEq(t, "POLYGON")) {
        // All polygons share _polyX and _polyY, and the start index is noted before the points are
        // added. A polygon of 4 points followed by one of 3 gives starts 0 and 4 with 7 points in
        // all; the end of the last one is the size of the arrays.
        b._polyStart.push_back(b._polyX.size());
        for (t = _lx.need("';'"); isOpen(t); t = _lx.need("';'")) {
          _lx.unget(t);
          int x, y;
          point(x, y);
          b._polyX.push_back(x);
          b._polyY.push_back(y);
        }
      } else {
        _lx.fail("RECT, POLYGON or ';' expected in BLOCKAGES, found '%s'", t);
      }
    }
    DEF_CALL(Blockage, &b);
  }
  checkCount("BLOCKAGES", line, n, read);
  DEF_CALL(BlockageEnd, nullptr);
}

// Hands out the next free path, adding one only when all existing ones are in use. A reused path
// is emptied and its read cursor reset. The reference should be used only until the next call,
// because adding a path may move the others; wiring() takes a new one for each path.
defiPath& DefParser::newPath(bool keep) {
  defiNet& net = keep ? _net : _scratch;
  if (static_cast<int>(net._paths.size()) == net._numPaths) net._paths.emplace_back();
  defiPath& p = net._paths[net._numPaths++];
  p._elems.clear();
  p._pos = 0;
  p._cur = nullptr;
  return p;
}

// Wiring after COVER, FIXED, ROUTED, NOSHIELD or SHIELD: paths separated by
// NEW, up to a "+" that starts another option or the ";". Returns that token.
const char* DefParser::wiring(bool special, bool keep) {
  // Paths of an earlier shield are dropped here, as the scratch net never goes through clear().
  if (!keep) _scratch._numPaths = 0;
  for (;;) {
    defiPath* p = &newPath(keep);
    const char* layer = nameTok("wiring layer");
    p->_elems.push_back({DEFIPATH_LAYER, 0, 0, 0, 0, false, layer});
    // Starts as false for every path, so a '*' in the first point after NEW is an error and cannot
    // pick up a coordinate of the path before.
    bool hasPoint = false;
    int px = 0, py = 0;
    const char* t = _lx.need("';'");
    // In SPECIALNETS a width follows the layer. It is read unless the token already starts a
    // point, an option, the next path or the end of the statement.
    if (special && !isOpen(t) && !isPlus(t) && !isSemi(t) && !kwEq(t, "NEW")) {
      _lx.unget(t);
      p->_elems.push_back({DEFIPATH_WIDTH, _lx.integer("wiring width"), 0, 0, 0, false, nullptr});
      t = _lx.need("';'");
    }
    for (;;) {
      if (isSemi(t)) break;
      if (isPlus(t)) {
        // A '+' may continue the path or start the next option of the net. Only a look ahead at
        // the keyword can tell; if it is not one of the path's own, the '+' is returned with the
        // keyword still unread, which is just what the option loop in nets() expects.
        const char* kw = _lx.peek();
        if (special && kw && (kwEq(kw, "SHAPE") || kwEq(kw, "STYLE") || kwEq(kw, "MASK"))) {
          _lx.next();
          if (kwEq(kw, "SHAPE"))
            p->_elems.push_back({DEFIPATH_SHAPE, 0, 0, 0, 0, false, upcase(_lx.need("SHAPE"))});
          else
            p->_elems.push_back({kwEq(kw, "STYLE") ? DEFIPATH_STYLE : DEFIPATH_MASK,
                                 _lx.integer(kw), 0, 0, 0, false, nullptr});
          t = _lx.need("';'");
          continue;
        }
        break;
      }
      if (kwEq(t, "NEW")) break;
      if (isOpen(t)) {
        int v[3] = {0, 0, 0};
        int k = 0;
        for (t = _lx.need("')'"); !(t[0] == ')' && t[1] == '\0'); t = _lx.need("')'")) {
          if (k == 3) _lx.fail("too many coordinates in a wiring point");
          // A '*' repeats the coordinate of the previous point, resolved here so that receivers
          // see plain numbers: ( 0 100000 ) ( * 600 ) gives (0, 100000) and (0, 600). The third
          // value is an extension and has nothing to repeat, so a '*' there goes on to the integer
          // reader.
          if (t[0] == '*' && t[1] == '\0' && k < 2) {
            if (!hasPoint) _lx.fail("'*' without a previous point");
            v[k] = k == 0 ? px : py;
            ++k;
          } else {
            _lx.unget(t);
            v[k++] = _lx.integer("wiring coordinate");
          }
        }
        if (k < 2) _lx.fail("a wiring point needs two coordinates");
        px = v[0];
        py = v[1];
        hasPoint = true;
        // The flag says that a third value was written, which keeps an extension of 0 distinct
        // from none. The extension is not carried over to the next point.
        p->_elems.push_back({DEFIPATH_POINT, px, py, v[2], 0, k == 3, nullptr});
      } else if (kwEq(t, "TAPER")) {
        p->_elems.push_back({DEFIPATH_TAPER, 0, 0, 0, 0, false, nullptr});
      } else if (kwEq(t, "TAPERRULE")) {
        p->_elems.push_back({DEFIPATH_TAPERRULE, 0, 0, 0, 0, false, nameTok("TAPERRULE name")});
      } else if (kwEq(t, "STYLE") || kwEq(t, "MASK")) {
        p->_elems.push_back({kwEq(t, "STYLE") ? DEFIPATH_STYLE : DEFIPATH_MASK, _lx.integer(t), 0,
                             0, 0, false, nullptr});
      } else if (kwEq(t, "VIRTUAL")) {
        int x, y;
        point(x, y);
        // A virtual point becomes the current point as well, so a '*' after it refers to its
        // coordinates.
        px = x;
        py = y;
        hasPoint = true;
        p->_elems.push_back({DEFIPATH_VIRTUALPOINT, x, y, 0, 0, false, nullptr});
      } else if (kwEq(t, "RECT")) {
        _lx.expect("(");
        // Four numbers in a single pair of parentheses, so point() does not fit. The current point
        // is unchanged, and a later '*' still refers to the point before the rectangle.
        int r[4];
        for (int& v : r) v = _lx.integer("RECT");
        _lx.expect(")");
        p->_elems.push_back({DEFIPATH_RECT, r[0], r[1], r[2], r[3], false, nullptr});
      } else {
        // A via, with an optional orientation or array.
        if (!hasPoint) _lx.fail("via '%s' before the first point of a path", t);
        // Any word that no earlier branch knows is taken as a via name. Nothing checks it against
        // the VIAS section; that is left to the receiver.
        p->_elems.push_back({DEFIPATH_VIA, 0, 0, 0, 0, false, _upcaseNames ? upcase(t) : t});
        // What follows the via is only peeked at, because it may just as well be the next point or
        // via. It is consumed when it is an orientation or starts a DO array, and each of these
        // becomes an element of its own after the via.
        const char* o = _lx.peek();
        if (o && orientCode(o) >= 0) {
          _lx.next();
          p->_elems.push_back({DEFIPATH_VIAROTATION, orientCode(o), 0, 0, 0, false, nullptr});
        } else if (o && kwEq(o, "DO")) {
          _lx.next();
          int d[4];
          d[0] = _lx.integer("DO count");
          _lx.expect("BY");
          d[1] = _lx.integer("BY count");
          _lx.expect("STEP");
          d[2] = _lx.integer("STEP x");
          d[3] = _lx.integer("STEP y");
          p->_elems.push_back({DEFIPATH_VIADATA, d[0], d[1], d[2], d[3], false, nullptr});
        }
      }
      t = _lx.need("';'");
    }
    // When paths are not to stay in the net, lowering the count frees the slot for the next
    // newPath() call, and the record reaches the net callback with no paths. The path callback
    // gets a null record and so marks only that a path was read. Shield paths are not reported at
    // all.
    if (!keep || !g_def.addPathToNet) {
      // Reported apart and not kept.
      if (keep) --_net._numPaths;
      if (keep) DEF_CALL(Path, nullptr);
    }
    if (!kwEq(t, "NEW")) return t;
  }
}

// Reads both net sections. The name comes first, then the connections, then the options, and the
// record is reported once at the ';' with everything gathered. The start callback of NETS receives
// the announced count, that of SPECIALNETS a null pointer.
void DefParser::nets(bool special) {
  const char* section = special ? "SPECIALNETS" : "NETS";
  const int line = _lx.line();
  const int n = sectionCount(section);
  if (special)
    DEF_CALL(SNetStart, nullptr);
  else
    DEF_CALL(NetStart, n);
  int read = 0;
  defiNet& net = _net;
  while (nextEntry(section)) {
    ++read;
    net.clear();
    net._name = nameTok("net name");
    const char* t = _lx.need("';'");
    for (;;) {
      // MUSTJOIN is only a prefix: the connection behind it is stored like any other, without a
      // mark.
      if (kwEq(t, "MUSTJOIN")) t = _lx.need("(");
      if (!isOpen(t)) break;
      const char* inst = nameTok("instance name");
      // Folded even when names keep their case, so receivers can recognise an external pin by
      // comparing with "PIN".
      if (kwEq(inst, "PIN")) inst = upcase(inst);
      const char* pin = nameTok("pin name");
      bool synth = false;
      for (t = _lx.need("')'"); !(t[0] == ')' && t[1] == '\0'); t = _lx.need("')'")) {
        if (isPlus(t)) {
          const char* kw = _lx.need("SYNTHESIZED");
          if (!kwEq(kw, "SYNTHESIZED")) _lx.fail("SYNTHESIZED expected, found '%s'", kw);
          synth = true;
        } else {
          _lx.fail("')' expected, found '%s'", t);
        }
      }
      // The three arrays run in parallel: entry k of each describes connection k, so they must
      // grow together.
      net._inst.push_back(inst);
      net._pin.push_back(pin);
      net._synth.push_back(synth);
      t = _lx.need("';'");
    }
    while (isPlus(t)) {
      const char* kw = _lx.need("net option");
      if (kwEq(kw, "USE")) {
        net._use = upcase(_lx.need("USE"));
        t = _lx.need("';'");
      } else if (kwEq(kw, "WEIGHT")) {
        net._weight = _lx.integer("WEIGHT");
        net._hasWeight = true;
        t = _lx.need("';'");
      } else if (kwEq(kw, "SOURCE")) {
        net._source = upcase(_lx.need("SOURCE"));
        t = _lx.need("';'");
      } else if (kwEq(kw, "ROUTED") || kwEq(kw, "FIXED") || kwEq(kw, "COVER") ||
                 kwEq(kw, "NOSHIELD")) {
        // wiring() returns the '+' or ';' it stopped at, so no further token is read here. Several
        // wiring options in a net add their paths to the same list, and the keyword that
        // introduced them is not recorded.
        t = wiring(special, true);
      } else if (kwEq(kw, "SHIELD")) {
        nameTok("SHIELD net");
        // The shield's paths have to be parsed to find where they end, but they go to the scratch
        // record and leave the net's own paths untouched.
        t = wiring(special, false);
      } else if (kwEq(kw, "BEGINEXT")) {
        skipExt();
        DEF_CALL(NetExt, nullptr);
        t = _lx.need("';'");
      } else if (kwEq(kw, "ORIGINAL") || kwEq(kw, "PATTERN") || kwEq(kw, "ESTCAP") ||
                 kwEq(kw, "FREQUENCY") || kwEq(kw, "XTALK") || kwEq(kw, "NONDEFAULTRULE") ||
                 kwEq(kw, "SHIELDNET") || kwEq(kw, "FIXEDBUMP") || kwEq(kw, "VOLTAGE") ||
                 kwEq(kw, "SPACING") || kwEq(kw, "WIDTH") || kwEq(kw, "PROPERTY") ||
                 kwEq(kw, "VPIN") || kwEq(kw, "SUBNET") || kwEq(kw, "RECT") ||
                 kwEq(kw, "POLYGON") || kwEq(kw, "VIA")) {
        t = skipOption();
      } else {
        _lx.fail("unknown keyword '%s' in %s", kw, section);
      }
    }
    if (!isSemi(t)) _lx.fail("';' expected, found '%s'", t);
    if (special)
      DEF_CALL(SNet, &net);
    else
      DEF_CALL(Net, &net);
  }
  checkCount(section, line, n, read);
  if (special)
    DEF_CALL(SNetEnd, nullptr);
  else
    DEF_CALL(NetEnd, nullptr);
}

// Members are reported one at a time while the group is still being read. The group's name first
// reaches the receiver in the final Group callback, so it has to collect the members and assign
// them when that one arrives.
void DefParser::groups() {
  const int line = _lx.line();
  const int n = sectionCount("GROUPS");
  DEF_CALL(GroupsStart, nullptr);
  int read = 0;
  defiGroup& g = _group;
  while (nextEntry("GROUPS")) {
    ++read;
    g.clear();
    g._name = nameTok("group name");
    DEF_CALL(GroupName, nullptr);
    const char* t;
    for (t = _lx.need("';'"); !isPlus(t) && !isSemi(t); t = _lx.need("';'"))
      DEF_CALL(GroupMember, listName(t));
    while (isPlus(t)) {
      const char* kw = _lx.need("group option");
      if (kwEq(kw, "SOFT")) {
        g._soft = true;
        for (t = _lx.need("';'"); !isPlus(t) && !isSemi(t); t = _lx.need("';'")) {
          if (kwEq(t, "MAXHALFPERIMETER")) {
            g._perim = _lx.integer(t);
            // One bit per limit: 1 for the half perimeter, 2 for MAXX, 4 for MAXY. SOFT MAXX 500
            // MAXY 300 leaves 2 + 4 = 6, and the half perimeter counts as not given.
            g._has |= 1;
          } else if (kwEq(t, "MAXX")) {
            g._maxX = _lx.integer(t);
            g._has |= 2;
          } else if (kwEq(t, "MAXY")) {
            g._maxY = _lx.integer(t);
            g._has |= 4;
          } else {
            _lx.fail("MAXX, MAXY or MAXHALFPERIMETER expected, found '%s'", t);
          }
        }
      } else if (kwEq(kw, "REGION")) {
        t = _lx.need("REGION");
        if (isOpen(t)) {
          // The rectangles are appended to what the record holds, so a second REGION option adds
          // to the first. A region given by name fills _regionName and no rectangles.
          while (isOpen(t)) {
            _lx.unget(t);
            int x1, y1, x2, y2;
            point(x1, y1);
            point(x2, y2);
            g._xl.push_back(x1);
            g._yl.push_back(y1);
            g._xh.push_back(x2);
            g._yh.push_back(y2);
            t = _lx.need("';'");
          }
        } else {
          _lx.unget(t);
          g._regionName = nameTok("REGION name");
          t = _lx.need("';'");
        }
      } else if (kwEq(kw, "PROPERTY")) {
        for (t = _lx.need("';'"); !isPlus(t) && !isSemi(t); t = _lx.need("';'")) {
          g._props.push_back(t);
          g._props.push_back(_lx.need("property value"));
        }
      } else if (kwEq(kw, "BEGINEXT")) {
        skipExt();
        DEF_CALL(GroupExt, nullptr);
        t = _lx.need("';'");
      } else {
        _lx.fail("unknown keyword '%s' in GROUPS", kw);
      }
    }
    if (!isSemi(t)) _lx.fail("';' expected, found '%s'", t);
    DEF_CALL(Group, &g);
  }
  checkCount("GROUPS", line, n, read);
  DEF_CALL(GroupsEnd, nullptr);
}

}  // namespace lefdef

// Puts every callback, the user pointer and the path setting back to their defaults. It has to run
// before the setters, since it would discard whatever they had stored.
int defrInit() {
  g_def = DefCallbacks();
  return 0;
}

void defrSetUserData(defiUserData ud) { g_def.userData = ud; }

defiUserData defrGetUserData() { return g_def.userData; }

// Can only be switched on; defrInit() is the way to switch it off again.
void defrSetAddPathToNet() { g_def.addPathToNet = true; }

namespace {
// One parser for the process: its records and buffers are reused by the next
// read.
lefdef::DefParser& theParser() {
  // Built on first use and kept until the program ends.
  static lefdef::DefParser parser;
  return parser;
}
}  // namespace

// Reads must not overlap. A callback that started another one would reload the lexer and overwrite
// the records that the outer read is still working on. The file is not closed here; that stays
// with the caller.
int defrRead(FILE* file, const char* fileName, defiUserData ud, int caseSensitive) {
  return theParser().read(file, fileName, ud, caseSensitive != 0);
}

// Gives the line where the current statement or entry began, which for a long net can be far above
// the token last read.
int defrLineNumber() { return theParser().statementLine(); }

// Meant to be asked from within a callback. For an entry reported at its ';' the range runs from
// its '-' through that ';'. Callbacks made earlier, such as those for paths, extensions and group
// members, see a range that ends at the token reached so far.
void defrStatementBytes(std::size_t* begin, std::size_t* end) {
  *begin = theParser().statementBegin();
  *end = theParser().tokenEnd();
}
