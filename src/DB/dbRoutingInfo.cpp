// The routing section's own scanner: LEF VIA definitions and the wiring
// statements of DEF nets; everything else is skipped.
#include "DB/dbRoutingInfo.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <iostream>
#include <string>

#include "DB/dbAuxFile.h"
#include "DB/dbContext.h"
#include "DB/dbNetlist.h"
#include "HGraph/hgTextInput.h"
#include "ZovCommon/fileAccess.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"

namespace {

// Lines of an .aux file looked at for the format line.
constexpr unsigned kMaxAuxLines = 6;

bool ieq(std::string_view a, const char* b) { return HGTextInput::iequals(a, b); }

// The token manipulators of both scanners, with file and line in reports.
class Scanner {
 public:
  // The input is borrowed and must outlive the scanner. Callers mix calls on it with calls made
  // here, and both move the same read position.
  explicit Scanner(HGTextInput& in) : _in(in) {}

  // The next word on this line (names and words have any length).
  std::string_view wordOnLine() { return _in.wordOnLine(); }
  // The next word after blanks, line ends and comment lines; fatal at the
  // end of the file.
  std::string_view next(const char* what) {
    for (;;) {
      _in.eatHash();
      // Tested again in every round, because the white space taken below may be the last thing in
      // the file.
      zovfatal(!_in.atEnd(),
               "Unexpected end of file where " << what << " was expected" << _in.where());
      const std::string_view w = wordOnLine();
      if (!w.empty()) return w;
      _in.get();  // other white space (a vertical tab, a form feed) separates words too
    }
  }
  // Called before wordOnLine where a word is required: wordOnLine does not go on to the next line,
  // so a missing word would otherwise come back empty.
  void noeol() {
    _in.skipBlanks();
    zovfatal(!_in.atEol(), " Unexpected end of line near line " << _in.line() << _in.where());
  }
  void needeol() {
    _in.skipBlanks();
    zovfatal(_in.atEol(), " End of line expected near line " << _in.line() << _in.where());
  }
  // The whole token must be a finite number, so infinities and NaN are fatal too. The report shows
  // at most 40 characters of it.
  double number(std::string_view tok, const char* what) {
    double v = 0;
    zovfatal(HGTextInput::parseDouble(tok, v) && std::isfinite(v),
             "Bad number '" << tok.substr(0, 40) << "' for " << what << _in.where());
    return v;
  }
  // Skips whole lines up to and including the next one whose first word is
  // END.
  void skipBlock() {
    // Any END closes the block, whatever follows it on the line, so this suits only blocks without
    // inner END lines. At the end of the file it returns quietly and leaves the caller's own loop
    // to notice.
    for (;;) {
      _in.eatHash();
      if (_in.atEnd()) return;
      const std::string_view w = _in.wordOnLine();
      _in.skipLine();
      if (ieq(w, "END")) return;
    }
  }

  HGTextInput& _in;
};

}  // namespace

// ------------------------------------------------------------- look-ups

void dbRoutingInfo::fillHash(const dbNetlist& netlist) {
  // Built afresh on each call. Because the keys are views, the netlist must stay alive with its
  // names unchanged for as long as findNet is used. If two nets share a name, the later one's
  // index is kept.
  _netIndexByName.clear();
  _netIndexByName.reserve(netlist._nets.size());
  for (const dbNet* n : netlist._nets) _netIndexByName[n->_name] = n->_index;
}

unsigned dbRoutingInfo::findNet(std::string_view name) const {
  // Net names must match in case, unlike layer and via names, which are compared ignoring case.
  const auto it = _netIndexByName.find(name);
  return it == _netIndexByName.end() ? UINT_MAX : it->second;
}

namespace {

// Returns the layer's _index, which callers then use as a position in context._layers, so the two
// must agree. UINT_MAX leaves it to each caller to report the failure with its own details, such
// as the via or net concerned.
unsigned layerIndex(const dbContext& context, std::string_view name) {
  for (const dbLayer* l : context._layers)
    if (HGTextInput::iequals(l->_name, name)) return static_cast<unsigned>(l->_index);
  return UINT_MAX;
}

}  // namespace

unsigned dbRoutingInfo::findLayer(const dbContext& context, std::string_view name) const {
  const unsigned idx = layerIndex(context, name);
  zovfatal(idx != UINT_MAX, "Layer not found: '" << name << "'");
  return idx;
}

// The result points into _vias, which keeps ownership. With several vias of one name the first is
// returned.
const dbMasterVia* dbRoutingInfo::findVia(std::string_view name) const {
  for (const auto& v : _vias)
    if (HGTextInput::iequals(v->_name, name)) return v.get();
  zovfatalNow("Via not found: '" << name << "'");
  return nullptr;
}

// ------------------------------------------------------------ the .aux

void dbRoutingInfo::readLEFDEF(const dbNetlist& netlist, const dbContext& context,
                               const char* auxName) {
  Timer timer;
  zovfatal(auxName != nullptr, "NULL aux file name passed");
  // What goes wrong while the user's files are read is the files' fault.
  const zov_report::UserErrorScope reading;
  HGTextInput in;
  zovfatal(in.open(auxName), "Can't open aux file to construct DBRoutInfo: "
                                 << auxName << ": " << zov_files::cannotRead(auxName));
  std::cout << "Reading " << auxName << "\n";
  const std::string name(auxName);
  // Keeps the slash, so "designs/a.aux" gives "designs/" and a plain "a.aux" gives an empty
  // directory.
  const std::size_t slash = name.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);

  Scanner sc(in);
  std::string lef, def;
  // The format line must be among the first six that eatHash stops at: as the sixth it is read
  // with lines = 5, while a seventh round has lines = 6 and is fatal.
  for (unsigned lines = 0;; ++lines) {
    in.eatHash();
    zovfatal(!in.atEnd() && lines < kMaxAuxLines, "invalid aux file format" << in.where());
    // A line is read as a key, one word that is passed over, and then its values. For the LEF/DEF
    // format the values are the LEF name and then the DEF name, both joined to the directory
    // reached so far.
    const std::string_view key = sc.wordOnLine();
    sc.noeol();
    sc.wordOnLine();
    sc.noeol();
    if (dbAuxIsLEFDEFFormat(key)) {
      lef = dbAuxJoinPath(dir, sc.wordOnLine());
      sc.noeol();
      def = dbAuxJoinPath(dir, sc.wordOnLine());
      break;
    }
    // Changes dir for the lines that follow, so a CD line counts only if it comes before the
    // format line.
    if (ieq(key, "CD")) dbAuxApplyCD(dir, sc.wordOnLine());
    in.skipLine();
  }
  readLEFDEF(netlist, context, lef.c_str(), def.c_str());
  timer.stop();
  std::cout << "DB setup for routed net took " << timer << "\n";
}

void dbRoutingInfo::readLEFDEF(const dbNetlist& netlist, const dbContext& context,
                               const char* lefName, const char* defName) {
  // The order matters: parseDEF finds nets through this table, and the wiring it reads names vias
  // that parseLEF must already have put in _vias.
  fillHash(netlist);
  zovfatal(lefName != nullptr, "NULL LEF file name passed");
  zovfatal(defName != nullptr, "NULL DEF file name passed");
  parseLEF(context, lefName);
  parseDEF(netlist, context, defName);
}

// ------------------------------------------------------------- LEF vias

void dbRoutingInfo::parseLEF(const dbContext& context, const char* lefName) {
  std::cout << "Opening " << lefName << "\n";
  HGTextInput in;
  zovfatal(in.open(lefName),
           "Can't open LEF file " << lefName << ": " << zov_files::cannotRead(lefName));
  Scanner sc(in);

  for (;;) {
    in.eatHash();
    if (in.atEnd()) break;
    const std::string_view w = in.wordOnLine();
    // These two keywords must stand alone on their line; for the next group the rest of the line
    // is ignored. Both groups are then skipped up to the first END.
    if (ieq(w, "UNITS") || ieq(w, "OBS")) {
      sc.needeol();
      in.skipLine();
      sc.skipBlock();
    } else if (ieq(w, "LAYER") || ieq(w, "PROPERTYDEFINITIONS") || ieq(w, "VIARULE")) {
      in.skipLine();
      sc.skipBlock();
    } else if (ieq(w, "MACRO") || ieq(w, "PIN")) {
      sc.noeol();
      // Such a block may hold inner blocks with END lines of their own, so only END followed by
      // this block's name closes it. In MACRO INV, "END A" is passed over and "END INV" ends the
      // skipping.
      const std::string block(in.wordOnLine());
      sc.needeol();
      in.skipLine();
      for (;;) {
        in.eatHash();
        if (in.atEnd()) break;
        const std::string_view first = in.wordOnLine();
        const bool end = ieq(first, "END") && HGTextInput::iequals(in.wordOnLine(), block);
        in.skipLine();
        if (end) break;
      }
    } else if (ieq(w, "VIA")) {
      sc.noeol();
      // The via's index is its position in _vias. Routing elements store that number as
      // _masterVia, so vias must not be reordered or removed once wiring has been read.
      auto via = std::make_unique<dbMasterVia>(std::string(sc.wordOnLine()),
                                               static_cast<unsigned>(_vias.size()));
      const std::string_view extra = sc.wordOnLine();
      // A line with nothing after the name gives an empty word here and leaves the via
      // non-default.
      via->_isDefault = ieq(extra, "DEFAULT");
      sc.needeol();
      in.skipLine();
      unsigned numLayers = 0;
      for (;;) {
        in.eatHash();
        if (in.atEnd()) break;
        const std::string_view k = in.wordOnLine();
        // Unlike a MACRO, a via ends at any END line; the name after it is not compared.
        if (ieq(k, "END")) {
          in.skipLine();
          break;
        }
        if (ieq(k, "RESISTANCE")) {
          sc.noeol();
          via->_resistance = sc.number(in.wordOnLine(), "via resistance");
        } else if (ieq(k, "LAYER")) {
          sc.noeol();
          const std::string_view lname = sc.wordOnLine();
          const unsigned idx = layerIndex(context, lname);
          zovfatal(idx != UINT_MAX,
                   "Layer not found: '" << lname << "' in via " << via->_name << in.where());
          // Layers take slots 0, 1 and 2 in file order. The remainder keeps the slot below 3, so a
          // fourth LAYER goes to slot 0 again.
          const unsigned slot = numLayers++ % 3;
          via->_layers[slot] = context._layers[idx];
          in.skipLine();
          // The layer's rectangle: a keyword and four numbers.
          sc.next("RECT");
          double c[4];
          // The four numbers must be on the same line as their keyword, though that line may come
          // some lines after LAYER, since next() crosses line ends.
          for (double& v : c) {
            sc.noeol();
            v = sc.number(in.wordOnLine(), "via rectangle");
          }
          via->_rects[slot] = BBox(c[0], c[1], c[2], c[3]);
        }
        // Also drops whatever follows a value that was read, and the whole line of a keyword not
        // handled above.
        in.skipLine();
      }
      _vias.push_back(std::move(via));
    } else {
      in.skipLine();
    }
  }
  std::cout << "LEF file " << lefName << " parsed\n";
}

// ------------------------------------------------------------ DEF wiring

namespace {

// The keyword of a wiring statement, numbered as dbRoutedNet::_type; 0 for
// any other word.
int wiringType(std::string_view w) {
  // Callers also use a nonzero result as the test for whether a word opens wiring at all.
  return ieq(w, "ROUTED")     ? 1
         : ieq(w, "FIXED")    ? 2
         : ieq(w, "COVER")    ? 3
         : ieq(w, "NOSHIELD") ? 4
                              : 0;
}

// The wiring of one net: layer parts joined by NEW, points and vias.
class WiringReader {
 public:
  // `type`: the statement's keyword, numbered as dbRoutedNet::_type.
  WiringReader(const dbRoutingInfo& info, const dbContext& context, Scanner& sc, dbRoutedNet& net,
               int type)
      : _info(info),
        _context(context),
        _sc(sc),
        _in(sc._in),
        _net(net),
        _type(type),
        _scale(context.defScale()) {}

  // Reads one wiring statement; returns the word that ended it ("+" or ";").
  std::string_view read() {
    // A statement has to open with a layer and a point: this sets _layer and _at, from which every
    // later point and via in the loop continues.
    layerPart();
    for (;;) {
      const std::string_view w = _sc.next("a wiring word");
      if (w == ";" || w == "+") return w;
      if (ieq(w, "NEW")) {
        layerPart();
      } else if (w == "(") {
        Point p;
        // Taken before the point is stored, so it is that point's own number. After one wire with
        // two segments the count is 1 + 2 = 3: points 0, 1 and 2 are read and the next is number
        // 3. Vias add no point.
        const std::size_t at = pointsRead();
        point(p, true, at);
        // Must be tested apart from the next check, which equal points would pass. They would make
        // a segment without direction, which addElement refuses; here the report can give the
        // point in DEF units and the place in the file.
        zovfatal(p != _at, "Segment must be in rectilinear space: point "
                               << defPoint(p) << " repeated in net " << _net._name << _in.where());
        zovfatal(p.x == _at.x || p.y == _at.y, "Segment must be in rectilinear plane: "
                                                   << defPoint(_at) << " to " << defPoint(p)
                                                   << " in net " << _net._name << _in.where());
        _net.addElement(dbRoutingElement(_layer, _at, p), *_context._layers[_layer]);
        _at = p;
      } else {
        // Any word that is not an end, NEW or "(" is taken as a via name, so an unexpected word is
        // reported as a via not found.
        via(w);
      }
    }
  }

 private:
  void layerPart() {
    const std::string_view name = _sc.next("a layer name");
    _layer = layerIndex(_context, name);
    zovfatal(_layer != UINT_MAX,
             "Layer not found: '" << name << "' in net " << _net._name << _in.where());
    std::string_view w = _sc.next("a point");
    const bool taper = ieq(w, "TAPER");
    // TAPER is optional, and the word after it takes its place as the one that must be "(".
    if (taper) w = _sc.next("a point");
    zovfatal(w == "(", "must start with point: '" << w.substr(0, 40) << "' in net " << _net._name
                                                  << _in.where());
    const std::size_t at = pointsRead();
    point(_at, false, at);
    // Recorded before any piece of the wire exists, so the current size of _elements is the index
    // its first piece will get. A wire without pieces therefore has the same firstElement as the
    // wire after it.
    _net._wires.push_back({_type, _layer, _at, taper, _net._elements.size()});
  }

  // Every point read so far starts a wire or ends a segment.
  std::size_t pointsRead() const { return _net._wires.size() + _net._segments.size(); }

  // "(x, y)" as the DEF writes the point.
  std::string defPoint(const Point& p) const { return fmtPoint(p.x / _scale, p.y / _scale); }

  // After "(": x, y, perhaps an extension, and the closing word; the
  // extension is kept, in DEF units, as that of the net's point number `number`.
  void point(Point& p, bool stars, std::size_t number) {
    // "*" repeats the coordinate of _at. From (100, 200) in DEF units, "( * 350 )" gives (100,
    // 350), stored multiplied by _scale; the repeated value is already scaled and is not
    // multiplied again. layerPart passes stars as false, as a wire's first point has nothing to
    // repeat, so "*" there is a bad number.
    const std::string_view x = _sc.next("a coordinate");
    p.x = stars && x == "*" ? _at.x : _sc.number(x, "a coordinate") * _scale;
    _sc.noeol();
    const std::string_view y = _sc.wordOnLine();
    p.y = stars && y == "*" ? _at.y : _sc.number(y, "a coordinate") * _scale;
    _sc.noeol();
    // noeol has just skipped the blanks, so peek sees the first character of the next word.
    // Anything but ")" is read as an extension value, which is not scaled.
    if (_in.peek() != ')') {
      const double ext = _sc.number(_sc.wordOnLine(), "an extension");
      _net._extensions.push_back({number, ext});
      _sc.noeol();
    }
    _sc.wordOnLine();
  }

  void via(std::string_view name) {
    // Searched here rather than through findVia so that the report can name the net and the place
    // in the file.
    const dbMasterVia* v = nullptr;
    for (const auto& m : _info._vias)
      if (HGTextInput::iequals(m->_name, name)) {
        v = m.get();
        break;
      }
    zovfatal(v != nullptr,
             "Via not found: '" << name.substr(0, 40) << "' in net " << _net._name << _in.where());
    unsigned to = 0;
    // Sets `to` to the layer the via leads to from the current one. A via that cannot give one is
    // fatal, since the path could not go on.
    zovfatal(v->otherLayer(_layer, to), "Via " << v->_name << " has not two routing layers (net "
                                               << _net._name << ")" << _in.where());
    _net.addElement(dbRoutingElement(static_cast<int>(v->_index), _layer, to, _at),
                    *_context._layers[_layer]);
    // The position stays and only the layer changes, so points after the via are on the new layer
    // until another via or NEW. This must follow addElement, which needs the layer before the via.
    _layer = to;
  }

  const dbRoutingInfo& _info;
  const dbContext& _context;
  Scanner& _sc;
  HGTextInput& _in;
  dbRoutedNet& _net;
  int _type;
  unsigned _layer = 0;
  Point _at;
  // Database units per DEF unit.
  double _scale;
};

}  // namespace

void dbRoutingInfo::parseDEF(const dbNetlist& netlist, const dbContext& context,
                             const char* defName) {
  std::cout << "Opening " << defName << "\n";
  HGTextInput in;
  zovfatal(in.open(defName),
           "Can't open DEF file " << defName << ": " << zov_files::cannotRead(defName));
  Scanner sc(in);
  _routedNets.clear();
  // Makes one null slot per netlist net first, so that slot i stays with net i while nets unknown
  // to the netlist are appended behind them.
  _routedNets.resize(netlist._nets.size());
  unsigned subnetsSkipped = 0;
  std::string firstSubnet;

  for (;;) {
    in.eatHash();
    if (in.atEnd()) break;
    const std::string_view first = in.wordOnLine();
    // The whole first word is compared, so a SPECIALNETS line does not open this section and its
    // lines are skipped one by one.
    if (!ieq(first, "NETS")) {
      in.skipLine();
      continue;
    }
    sc.noeol();
    unsigned count = 0;
    const std::string_view countWord = sc.wordOnLine();
    // The count has to be a valid number although nothing below depends on its value.
    zovfatal(HGTextInput::parseUnsigned(countWord, count),
             "Bad net count '" << countWord.substr(0, 40) << "'" << in.where());
    sc.noeol();
    sc.wordOnLine();
    sc.needeol();

    // The announced count is often wrong: the entries run up to END NETS.
    for (;;) {
      const std::string_view dash = sc.next("a net");
      if (ieq(dash, "END")) {
        in.skipLine();  // END NETS
        break;
      }
      zovfatal(dash == "-", "NET declaration does not start with \"-\": '" << dash.substr(0, 40)
                                                                           << "'" << in.where());
      sc.noeol();
      const std::string_view name = sc.wordOnLine();
      auto net = std::make_unique<dbRoutedNet>(std::string(name).c_str(), findNet(name));
      std::string_view w = sc.next("a word of a net");
      bool subnetWiring = false;
      // Here w is always the last word read. Words before a "+", such as the pin connections, are
      // passed over, and each property below leaves w at the "+" or ";" that ended it, so the loop
      // can simply go on.
      while (w != ";") {
        if (w != "+") {
          w = sc.next("a word of a net");
          continue;
        }
        const std::string_view prop = sc.next("a net property");
        // Unshielded wiring is wiring like the others: it is kept and
        // written back under its own keyword.
        const int type = wiringType(prop);
        if (type != 0) {
          // Replaces the net's single _type at each statement. The type handed to WiringReader is
          // stored with every wire, which keeps ROUTED and FIXED parts of one net apart.
          net->setType(std::string(prop).c_str());
          w = WiringReader(*this, context, sc, *net, type).read();
          continue;
        }
        // A subnet's wiring is not read: said below rather than dropped
        // without a word.
        const bool subnet = ieq(prop, "SUBNET");
        for (unsigned k = 0;; ++k) {
          w = sc.next("a word of a net");
          if (w == "+" || w == ";") break;
          // The first word after SUBNET, at k = 0, is the subnet's name and may itself look like a
          // wiring keyword, so only later words count.
          if (subnet && k > 0 && wiringType(w) != 0) subnetWiring = true;
        }
      }
      // Counts a net once however many of its subnets have wiring. The name is copied here because
      // the net is moved away just below.
      if (subnetWiring && subnetsSkipped++ == 0) firstSubnet = net->_name;
      const unsigned idx = net->_netIndex;
      // If the DEF lists a netlist net twice, the later entry takes the slot and the earlier one
      // is destroyed.
      if (idx != UINT_MAX && idx < _routedNets.size())
        _routedNets[idx] = std::move(net);
      else
        _routedNets.push_back(std::move(net));
    }
  }
  zovwarn(subnetsSkipped == 0, "Wiring inside a SUBNET is not read: " << subnetsSkipped
                                                                      << " net(s) of " << defName
                                                                      << ", first " << firstSubnet);
  std::cout << "DEF file " << defName << " parsed\n";
}

// ---------------------------------------------------------------- totals

double dbRoutingInfo::getTotalWL() const { return getTotalHorizWL() + getTotalVertWL(); }

// Sums the nets the netlist lacks as well, and skips null slots. For wiring read by parseDEF the
// result is in database units, as coordinates were scaled on reading; wrong-way lengths are
// already included.
double dbRoutingInfo::getTotalHorizWL() const {
  double s = 0;
  for (const auto& n : _routedNets)
    if (n) s += n->_horizLength;
  return s;
}

double dbRoutingInfo::getTotalVertWL() const {
  double s = 0;
  for (const auto& n : _routedNets)
    if (n) s += n->_vertLength;
  return s;
}

void dbRoutingInfo::print(std::ostream& os) const {
  os << "Vias:\n";
  for (const auto& v : _vias) {
    v->print(os);
    os << "\n";
  }
  // Null slots print nothing, so a net's place in the listing does not tell its index.
  os << "\nNets:\n";
  for (const auto& n : _routedNets)
    if (n) n->print(os);
}
