// Readers of the floorplanning files: blocks, floorplan placement, nets and
// weights. Bad input ends in a fatal report naming the file and line.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>

#include "ZovCommon/fileAccess.h"
#include "ZovCommon/zovassert.h"
#include "floorplanner/DB.h"
#include "floorplanner/Net.h"
#include "floorplanner/Node.h"

namespace dovrelfp {

namespace {

// The whole file in memory, read after its first line.
class Lexer {
 public:
  Lexer(std::string text, const char* fileName) : _t(std::move(text)), _file(fileName) {
    skipLine();
  }

  const std::string& file() const { return _file; }
  int line() const { return _line; }
  bool eof() const { return _p >= _t.size(); }
  int peek() const { return eof() ? EOF : static_cast<unsigned char>(_t[_p]); }

  [[noreturn]] void fail(const std::string& msg) const {
    zovfatalNow(_file << ":" << _line << ": " << msg << "\n");
  }

  // White space within a line (blanks, tabs, vertical tabs, form feeds).
  void skipBlanks() {
    while (!eof() && _t[_p] != '\n' && _t[_p] != '\r' &&
           std::isspace(static_cast<unsigned char>(_t[_p])))
      ++_p;
  }
  bool atEol() {
    skipBlanks();
    return eof() || _t[_p] == '\n' || _t[_p] == '\r';
  }
  // Consumes one line end (CR-LF counts once) if one is next.
  void eatEol() {
    if (eof()) return;
    if (_t[_p] == '\r') {
      ++_p;
      if (!eof() && _t[_p] == '\n') ++_p;
      ++_line;
    } else if (_t[_p] == '\n') {
      ++_p;
      ++_line;
    }
  }
  void skipLine() {
    while (!eof() && _t[_p] != '\n' && _t[_p] != '\r') ++_p;
    eatEol();
  }
  // Blanks, line ends and comment lines; false at end of file.
  bool nextRecord() {
    for (;;) {
      skipBlanks();
      if (eof()) return false;
      const char c = _t[_p];
      if (c == '\n' || c == '\r') {
        eatEol();
      } else if (c == '#') {
        skipLine();
      } else {
        return true;
      }
    }
  }
  // Whitespace of any kind, line ends counted.
  void skipSpace() {
    for (;;) {
      skipBlanks();
      if (eof() || (_t[_p] != '\n' && _t[_p] != '\r')) return;
      eatEol();
    }
  }
  // A run of non-white characters at the current position (may be empty).
  std::string wordHere() {
    const std::size_t b = _p;
    while (!eof() && !std::isspace(static_cast<unsigned char>(_t[_p]))) ++_p;
    return _t.substr(b, _p - b);
  }
  // The next word, across line ends; fatal at end of file.
  std::string needWord(const char* what) {
    skipSpace();
    if (eof()) fail(std::string("file ends where ") + what + " is expected");
    return wordHere();
  }
  // The next word on this line, or false.
  bool wordOnLine(std::string& w) {
    if (atEol()) return false;
    w = wordHere();
    return true;
  }
  // Words until one equals kw (or alt, when given) or that word followed by
  // ':' (comment lines skipped), then the separator word when it was not
  // glued, then a count. The placer writes its bins with "Bins" where block
  // files say "Blocks".
  long count(const char* kw, const char* alt = nullptr) {
    for (;;) {
      if (!nextRecord()) fail(std::string("missing ") + kw);
      const std::string w = wordHere();
      for (const char* key : {kw, alt}) {
        if (key == nullptr) continue;
        const std::string k(key);
        if (w == k) {
          const std::string sep = needWord("':'");
          if (sep != ":") fail(std::string("expected ':' after ") + key + ", got '" + sep + "'");
        } else if (w != k + ":") {
          continue;
        }
        skipSpace();
        return integer(key, 0, 2147483647L);
      }
    }
  }
  long integer(const char* what, long lo, long hi) {
    skipSpace();
    const std::size_t b = _p;
    if (!eof() && _t[_p] == '+') ++_p;
    long v = 0;
    auto res = std::from_chars(_t.data() + _p, _t.data() + _t.size(), v);
    if (res.ec != std::errc() || (res.ptr != _t.data() + _t.size() && !endsNumber(*res.ptr)) ||
        v < lo || v > hi)
      fail(std::string("bad ") + what + " '" + token(b) + "'");
    _p = res.ptr - _t.data();
    return v;
  }
  // A finite single-precision number; `more` lists the characters that may
  // follow it beside white space.
  float real(const char* what, const char* more = "") {
    skipSpace();
    const std::size_t b = _p;
    if (!eof() && _t[_p] == '+') ++_p;
    double v = 0;
    auto res = std::from_chars(_t.data() + _p, _t.data() + _t.size(), v);
    const bool endOk = res.ptr == _t.data() + _t.size() || endsNumber(*res.ptr) ||
                       (*res.ptr != 0 && std::strchr(more, *res.ptr) != nullptr);
    if (res.ec != std::errc() || !endOk || !std::isfinite(v) || std::fabs(v) > FLT_MAX)
      fail(std::string("bad ") + what + " '" + token(b) + "'");
    _p = res.ptr - _t.data();
    return static_cast<float>(v);
  }
  // Skips blanks (and line ends when `lines`), then requires the character.
  void expect(char c, const char* context) {
    skipSpace();
    if (eof() || _t[_p] != c)
      fail(std::string("expected '") + c + "' " + context + (eof() ? " before end of file" : ""));
    ++_p;
  }
  bool take(char c) {
    if (!eof() && _t[_p] == c) {
      ++_p;
      return true;
    }
    return false;
  }

 private:
  static bool endsNumber(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
  std::string token(std::size_t b) const {
    std::size_t e = b;
    while (e < _t.size() && e - b < 40 && !std::isspace(static_cast<unsigned char>(_t[e]))) ++e;
    return _t.substr(b, e - b);
  }

  std::string _t;
  std::string _file;
  std::size_t _p = 0;
  int _line = 1;
};

bool slurp(const char* fileName, std::string& out) {
  std::ifstream in(fileName, std::ios::binary);
  out.clear();
  return in && zov_files::readAll(in, out);
}

}  // namespace

void Nodes::parseNodes(const char* fileName) {
  std::string text;
  if (!slurp(fileName, text)) {
    std::cout << "ERROR: .blocks file could not be opened successfully: "
              << zov_report::printable(fileName) << ": " << zov_files::cannotRead(fileName)
              << std::endl;
    std::exit(1);
  }
  Lexer lx(std::move(text), fileName);
  const long numSoft = lx.count("NumSoftRectangularBlocks", "NumSoftRectangularBins");
  const long numHard = lx.count("NumHardRectilinearBlocks", "NumHardRectilinearBins");
  const long numTerm = lx.count("NumTerminals");
  std::size_t made = 0;
  while (lx.nextRecord()) {
    const std::string name = lx.wordHere();
    const std::string kind = lx.needWord("a block kind");
    if (kind == "softrectangular") {
      const float area = lx.real("area");
      const float minAR = lx.real("minimum aspect ratio");
      const float maxAR = lx.real("maximum aspect ratio");
      // A soft block without area has no shape to reshape.
      if (!(area > 0.f)) lx.fail("area of block " + name + " not above 0");
      if (!(minAR > 0.f) || !(maxAR > 0.f))
        lx.fail("aspect ratio of block " + name + " not above 0");
      Node n(name, area, minAR, maxAR, static_cast<int>(_nodes.size()), false);
      if (!(n._width > 0.f) || !(n._height > 0.f) || !std::isfinite(n._width) ||
          !std::isfinite(n._height))
        lx.fail("block " + name + " has no finite size for its area and aspect ratio");
      n._subBlocks.push_back(n._index);
      _nodes.push_back(std::move(n));
    } else if (kind == "hardrectilinear") {
      const long nv = lx.integer("vertex count", 0, 2147483647L);
      if (nv < 2) lx.fail("hard block " + name + " needs at least 2 vertices");
      if (nv > 4)
        std::cout << "ERROR in parsing .blocks file. rectilinear blocks can be only rectangles for "
                     "now\n";
      float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, maxY = -FLT_MAX;
      for (long v = 0; v < nv; ++v) {
        lx.expect('(', "before a vertex");
        const float x = lx.real("vertex x", ",");
        lx.expect(',', "in a vertex");
        const float y = lx.real("vertex y", ")");
        lx.expect(')', "after a vertex");
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
      const float w = maxX - minX, h = maxY - minY;
      if (!(w > 0.f) || !(h > 0.f) || !std::isfinite(w) || !std::isfinite(h))
        lx.fail("hard block " + name + " has no extent");
      const float ar = w / h;
      Node n(name, w * h, ar, ar, static_cast<int>(_nodes.size()), false);
      // The size as read: the square root of the area would round it.
      n._width = w;
      n._height = h;
      n._subBlocks.push_back(n._index);
      _nodes.push_back(std::move(n));
    } else if (kind == "terminal") {
      Node n(name, 0.f, 1.f, 1.f, static_cast<int>(_terminals.size()), true);
      n._subBlocks.push_back(n._index);
      _terminals.push_back(std::move(n));
    } else {
      lx.fail("unknown block kind '" + kind + "' of " + name);
    }
    ++made;
  }
  const long declared = numSoft + numHard + numTerm;
  if (static_cast<long>(made) != declared)
    std::cout << "ERROR in parsing .blocks file. No: of blocks do not tally " << made << " vs "
              << declared << std::endl;
}

void Nodes::parsePl(const char* fileName) {
  struct Entry {
    int index;
    bool isTerminal;
  };
  std::map<std::string, Entry> byName;
  for (const Node& n : _nodes) byName[n._name] = Entry{n._index, false};
  for (const Node& n : _terminals) byName[n._name] = Entry{n._index, true};

  std::string text;
  if (!slurp(fileName, text)) {
    std::cout << "ERROR: .pl file could not be opened successfully: "
              << zov_report::printable(fileName) << ": " << zov_files::cannotRead(fileName)
              << std::endl;
    return;
  }
  Lexer lx(std::move(text), fileName);
  while (lx.nextRecord()) {
    const std::string name = lx.wordHere();
    auto it = byName.find(name);
    if (it == byName.end()) lx.fail("unknown node '" + name + "'");
    const Entry e = it->second;
    const float x = lx.real("x location");
    const float y = lx.real("y location");
    updatePlacement(e.index, e.isTerminal, x, y);
    lx.skipBlanks();
    if (lx.peek() == 'D') {
      const std::string w = lx.wordHere();
      if (w != "DIMS") lx.fail("expected DIMS, got '" + w + "'");
      lx.skipBlanks();
      lx.take('=');
      lx.expect('(', "after DIMS");
      const float dw = lx.real("width", ",");
      lx.expect(',', "in DIMS");
      const float dh = lx.real("height", ")");
      lx.expect(')', "after DIMS");
      if (dw < 0.f || dh < 0.f) lx.fail("negative DIMS of " + name);
      updateHW(e.index, e.isTerminal, dw, dh);
      getNode(e.isTerminal, e.index)._swapDimsOnSync = false;
    }
    lx.skipBlanks();
    if (lx.take(':')) {
      std::string o;
      if (!lx.wordOnLine(o)) lx.fail("orientation missing after ':'");
      updateOrient(e.index, e.isTerminal, toOrient(o.c_str()));
    }
    // Words after a record (such as /FIXED) are ignored.
    lx.skipLine();
  }
}

void Nets::parseNets(const char* fileName) {
  std::string text;
  if (!slurp(fileName, text)) {
    std::cout << "ERROR: .nets file could not be opened successfully: "
              << zov_report::printable(fileName) << ": " << zov_files::cannotRead(fileName)
              << std::endl;
    return;
  }
  _srcFile = fileName;
  Lexer lx(std::move(text), fileName);
  const long numNets = lx.count("NumNets");
  const long numPins = lx.count("NumPins");

  bool open = false;
  Net cur;
  unsigned degree = 0;
  auto finish = [&]() {
    if (!open) return;
    if (cur._pins.size() != degree)
      std::cout << "ERROR in parsing .nets file. For net " << cur._name
                << " netDegree do not match with no: of pins. " << cur._pins.size() << " vs "
                << degree << "\n"
                << std::endl;
    _nets.push_back(std::move(cur));
    cur = Net();
  };
  while (lx.nextRecord()) {
    const std::string first = lx.wordHere();
    if (first == "NetDegree" || first == "NetDegree:") {
      finish();
      if (first == "NetDegree") {
        std::string sep;
        if (!lx.wordOnLine(sep) || sep != ":") lx.fail("expected ':' after NetDegree");
      }
      lx.skipBlanks();
      if (lx.atEol()) lx.fail("NetDegree without a degree");
      degree = static_cast<unsigned>(lx.integer("net degree", 0, 2147483647L));
      const int index = static_cast<int>(_nets.size());
      std::string name;
      if (!lx.wordOnLine(name)) name = "N" + std::to_string(index);
      cur = Net(name, index, 1.f);
      open = true;
      lx.skipLine();
      continue;
    }
    std::string dir;
    if (!lx.wordOnLine(dir) || (dir != "B" && dir != "O" && dir != "I")) {
      lx.skipLine();
      continue;
    }
    if (!open) lx.fail("pin of " + first + " before the first NetDegree");
    float ox = 0.f, oy = 0.f;
    if (!lx.atEol()) {
      const std::string colon = lx.wordHere();
      if (colon != ":") std::cout << "error in parsing" << std::endl;
      lx.skipBlanks();
      if (!lx.take('%')) lx.fail("expecting % before the x offset of a pin of " + first);
      ox = lx.real("pin x offset", "%");
      lx.skipBlanks();
      if (!lx.take('%')) lx.fail("expecting % before the y offset of a pin of " + first);
      oy = lx.real("pin y offset", "%");
    }
    _srcLines.push_back(lx.line());
    cur._pins.emplace_back(first, false, ox / 100.f, oy / 100.f, cur._index);
    lx.skipLine();
  }
  finish();
  if (static_cast<long>(_nets.size()) != numNets)
    std::cout << "Error in parsing .nets file. Number of nets do not tally " << _nets.size()
              << " vs " << numNets << std::endl;
  if (getNumPins() != numPins)
    std::cout << "Error in parsing .nets file. Number of pins do not tally " << getNumPins()
              << " vs " << numPins << std::endl;
}

void Nets::parseWts(const char* fileName) {
  std::string text;
  if (!slurp(fileName, text)) {
    std::cout << "WARNING: .wts file could not be opened successfully" << std::endl;
    return;
  }
  Lexer lx(std::move(text), fileName);
  while (lx.nextRecord()) {
    const std::string name = lx.wordHere();
    const float w = lx.real("net weight");
    if (w < 0.f) lx.fail("negative weight of net " + name);
    auto it = _name2IdxMap.find(name);
    if (it == _name2IdxMap.end())
      std::cout << "ERROR in parsing .wts file. Net " << name
                << " has weight, but is not defined in .nets file" << std::endl;
    else
      _nets[it->second]._weight = w;
  }
}

Nodes::Nodes(const char* baseName) {
  const std::string base(baseName);
  parseNodes((base + ".blocks").c_str());
  parsePl((base + ".pl").c_str());
}

Nets::Nets(const char* baseName) {
  const std::string base(baseName);
  parseNets((base + ".nets").c_str());
  initName2IdxMap();
  parseWts((base + ".wts").c_str());
}

DB::DB(const char* baseName) {
  const std::string base(baseName);
  std::cout << "Reading Nodes (files " << base << ".blocks and " << base << ".pl)" << std::endl;
  _nodes = std::make_unique<Nodes>(baseName);
  std::cout << "Reading Nets (file " << base << ".nets)" << std::endl;
  _nets = std::make_unique<Nets>(baseName);
  _nets->updateNodeInfo(*_nodes);
  _nodes->updatePinsInfo(*_nets);
  _nodes->initNodesFastPOAccess(*_nets, false);
  std::cout << "Done creating DB " << std::endl;
  _nodesBestCopy = std::make_unique<Nodes>();
  _obstacles = std::make_unique<Nodes>();
  for (const char* ext : {".blocks", ".pl", ".nets", ".wts"}) _inputFiles.push_back(base + ext);
  buildTermBBox();
}

}  // namespace dovrelfp
