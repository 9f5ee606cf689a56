// Readers of the floorplanning files: blocks, floorplan placement, nets and
// weights. Bad input ends in a fatal report naming the file and line; a
// count that disagrees with the records is bad input too.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "ZovCommon/fileAccess.h"
#include "ZovCommon/zovassert.h"
#include "floorplanner/DB.h"
#include "floorplanner/Net.h"
#include "floorplanner/Node.h"
#include "floorplanner/fpNum.h"

namespace dovrelfp {

namespace {

// " (in file, line n)", as reports name a line of a file.
std::string where(const std::string& file, int line) {
  return " (in " + file + ", line " + std::to_string(line) + ")";
}

// The whole file in memory, read after its first line.
class Lexer {
 public:
  Lexer(std::string text, const char* fileName) : _t(std::move(text)), _file(fileName) {
    const char* packed = zov_files::compressionOf(std::string_view(_t));
    zovuserfatal(!packed, zov_files::compressedRefusal(_file, packed));
    skipLine();
  }

  const std::string& file() const { return _file; }
  int line() const { return _line; }
  bool eof() const { return _p >= _t.size(); }
  int peek(std::size_t ahead = 0) const {
    return _p + ahead >= _t.size() ? EOF : static_cast<unsigned char>(_t[_p + ahead]);
  }

  [[noreturn]] void fail(const std::string& msg) const { failAt(_line, msg); }
  [[noreturn]] void failAt(int line, const std::string& msg) const {
    zovfatalNow(msg << where(_file, line) << "\n");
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
  // At the end of the line or at a comment that ends it.
  bool atEolOrComment() { return atEol() || _t[_p] == '#'; }
  // The next word on this line, or false (also at a comment).
  bool wordOnLine(std::string& w) {
    if (atEolOrComment()) return false;
    w = wordHere();
    return true;
  }
  // Words until one equals kw (or alt, when given) or that word followed by
  // ':' (comment lines skipped), then the separator word when it was not
  // glued, then a count. The placer writes its bins with "Bins" where block
  // files say "Blocks". `line` gets the keyword's line.
  long count(const char* kw, const char* alt, int& line) {
    for (;;) {
      if (!nextRecord()) fail(std::string("missing ") + kw);
      line = _line;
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
  // `text`, when given, gets the number as written.
  float real(const char* what, const char* more = "", std::string* text = nullptr) {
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
    if (text != nullptr) *text = _t.substr(b, _p - b);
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

// A value of the file as it reads back.
std::string fmt(float v) {
  std::ostringstream s;
  s << fnum(v);
  return s.str();
}

bool isOrientName(const std::string& w) {
  for (int i = 0; i < 8; ++i)
    if (w == toChar(static_cast<ORIENT>(i))) return true;
  return false;
}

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
  int softLine = 0, hardLine = 0, termLine = 0;
  const long numSoft = lx.count("NumSoftRectangularBlocks", "NumSoftRectangularBins", softLine);
  const long numHard = lx.count("NumHardRectilinearBlocks", "NumHardRectilinearBins", hardLine);
  const long numTerm = lx.count("NumTerminals", nullptr, termLine);
  long soft = 0, hard = 0;
  // Line of every name, blocks and terminals alike: a name is one node.
  std::unordered_map<std::string, int> lineOf;
  while (lx.nextRecord()) {
    const int line = lx.line();
    const std::string name = lx.wordHere();
    const auto [seen, isNew] = lineOf.try_emplace(name, line);
    if (!isNew)
      lx.failAt(line, "node name " + name + " given twice, on lines " +
                          std::to_string(seen->second) + " and " + std::to_string(line));
    const std::string kind = lx.needWord("a block kind");
    if (kind == "softrectangular") {
      const float area = lx.real("area");
      const float minAR = lx.real("minimum aspect ratio");
      const float maxAR = lx.real("maximum aspect ratio");
      // A soft block without area has no shape to reshape.
      if (!(area > 0.f)) lx.failAt(line, "area of block " + name + " not above 0");
      if (!(minAR > 0.f) || !(maxAR > 0.f))
        lx.failAt(line, "aspect ratio of block " + name + " not above 0");
      if (minAR > maxAR)
        lx.failAt(line, "soft block " + name + ": its least aspect ratio " + fmt(minAR) +
                            " is above its largest " + fmt(maxAR));
      Node n(name, area, minAR, maxAR, static_cast<int>(_nodes.size()), false);
      if (!(n._width > 0.f) || !(n._height > 0.f) || !std::isfinite(n._width) ||
          !std::isfinite(n._height))
        lx.failAt(line, "block " + name + " has no finite size for its area and aspect ratio");
      n._subBlocks.push_back(n._index);
      _nodes.push_back(std::move(n));
      ++soft;
    } else if (kind == "hardrectilinear") {
      const long nv = lx.integer("vertex count", 0, 2147483647L);
      if (nv != 4)
        lx.failAt(line, "hard block " + name + " has " + std::to_string(nv) +
                            " vertices: rectilinear blocks can be only rectangles, of 4 vertices");
      // Corners as written: the size is their exact difference, rounded
      // once, so that it does not depend on where the block lies.
      ExactDecimal xs[4], ys[4];
      for (int v = 0; v < 4; ++v) {
        std::string tx, ty;
        lx.expect('(', "before a vertex");
        lx.real("vertex x", ",", &tx);
        lx.expect(',', "in a vertex");
        lx.real("vertex y", ")", &ty);
        lx.expect(')', "after a vertex");
        if (!parseExactDecimal(tx, xs[v]) || !parseExactDecimal(ty, ys[v]))
          lx.failAt(line, "bad vertex (" + tx + ", " + ty + ") of " + name);
      }
      auto less = [](const ExactDecimal& a, const ExactDecimal& b) {
        return compareExact(a, b) < 0;
      };
      const ExactDecimal& minX = *std::min_element(xs, xs + 4, less);
      const ExactDecimal& maxX = *std::max_element(xs, xs + 4, less);
      const ExactDecimal& minY = *std::min_element(ys, ys + 4, less);
      const ExactDecimal& maxY = *std::max_element(ys, ys + 4, less);
      float w = 0.f, h = 0.f;
      const bool finite = exactDifference(maxX, minX, w) && exactDifference(maxY, minY, h) &&
                          std::isfinite(w) && std::isfinite(h);
      if (!finite)
        lx.failAt(line, "hard block " + name + " is larger than a single-precision size can hold");
      if (!(w > 0.f) || !(h > 0.f)) lx.failAt(line, "hard block " + name + " has no extent");
      // The four corners of the box, each once, in any order.
      auto side = [](const ExactDecimal& v, const ExactDecimal& lo, const ExactDecimal& hi) {
        return compareExact(v, lo) == 0 ? 0 : compareExact(v, hi) == 0 ? 1 : 2;
      };
      unsigned corners = 0;
      for (int v = 0; v < 4; ++v) {
        const int sx = side(xs[v], minX, maxX), sy = side(ys[v], minY, maxY);
        if (sx < 2 && sy < 2) corners |= 1u << (sx + 2 * sy);
      }
      if (corners != 15u)
        lx.failAt(line, "hard block " + name +
                            " is not a rectangle: its 4 vertices are not the corners of a box");
      const float ar = w / h;
      Node n(name, w * h, ar, ar, static_cast<int>(_nodes.size()), false);
      // The size as read: the square root of the area would round it.
      n._width = w;
      n._height = h;
      n._subBlocks.push_back(n._index);
      _nodes.push_back(std::move(n));
      ++hard;
    } else if (kind == "terminal") {
      Node n(name, 0.f, 1.f, 1.f, static_cast<int>(_terminals.size()), true);
      n._subBlocks.push_back(n._index);
      _terminals.push_back(std::move(n));
    } else {
      lx.failAt(line, "unknown block kind '" + kind + "' of " + name);
    }
  }
  const long terms = static_cast<long>(_terminals.size());
  const struct {
    const char* keyword;
    long declared, read;
    int line;
    const char* what;
  } counts[] = {{"NumSoftRectangularBlocks", numSoft, soft, softLine, "soft rectangular blocks"},
                {"NumHardRectilinearBlocks", numHard, hard, hardLine, "hard rectilinear blocks"},
                {"NumTerminals", numTerm, terms, termLine, "terminals"}};
  for (const auto& c : counts)
    if (c.declared != c.read)
      lx.failAt(c.line, std::string(c.keyword) + " : " + std::to_string(c.declared) + " but " +
                            std::to_string(c.read) + " " + c.what + " read");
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
    std::error_code ec;
    const bool absent = !std::filesystem::exists(fileName, ec) && !ec;
    zovuserfatal(absent, "Cannot open " << fileName << ": " << zov_files::cannotRead(fileName));
    zovwarn(_terminals.empty(), fileName << " does not exist: the " << _terminals.size()
                                         << " terminals of the instance sit at (0, 0)");
    return;
  }
  // Line of each node's record, 0 while it has none.
  std::vector<int> blockLine(_nodes.size(), 0), termLine(_terminals.size(), 0);
  // The first block record, and the first block marked fixed.
  int firstBlockLine = 0, fixedLine = 0;
  std::string firstBlock, fixedBlock, fixedFlag;
  Lexer lx(std::move(text), fileName);
  while (lx.nextRecord()) {
    const int line = lx.line();
    const std::string name = lx.wordHere();
    auto it = byName.find(name);
    if (it == byName.end()) lx.fail("unknown node '" + name + "'");
    const Entry e = it->second;
    int& placedOn = (e.isTerminal ? termLine : blockLine)[e.index];
    if (placedOn != 0)
      lx.failAt(line, name + " placed twice, on lines " + std::to_string(placedOn) + " and " +
                          std::to_string(line));
    placedOn = line;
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
      if (!isOrientName(o)) lx.fail("unknown orientation '" + o + "' of " + name);
      updateOrient(e.index, e.isTerminal, toOrient(o.c_str()));
    }
    std::string flag;
    if (lx.wordOnLine(flag) && (flag == "/FIXED" || flag == "/FIXED_NI") && !e.isTerminal &&
        fixedLine == 0) {
      fixedLine = line;
      fixedFlag = flag;
      fixedBlock = name;
    }
    if (!e.isTerminal && firstBlockLine == 0) {
      firstBlockLine = line;
      firstBlock = name;
    }
    // Other words after a record are ignored.
    lx.skipLine();
  }
  // Blocks are placed afresh: a position or a fixed mark of the file does
  // not hold. Terminals stay where the file puts them.
  zovwarn(firstBlockLine == 0, "Block positions are not kept: the blocks are placed afresh, not "
                                   << "where " << fileName << " puts them (block " << firstBlock
                                   << " the first)" << where(fileName, firstBlockLine));
  zovwarn(fixedLine == 0, fixedFlag << " of block " << fixedBlock << " is ignored: a floorplanning "
                                    << "instance has no fixed blocks"
                                    << where(fileName, fixedLine));
  // Blocks may start anywhere; a terminal is where its nets end.
  const auto missing = std::find(termLine.begin(), termLine.end(), 0);
  const auto numMissing = std::count(termLine.begin(), termLine.end(), 0);
  zovfatal(missing == termLine.end(), numMissing << " terminal(s) without a location, "
                                                 << _terminals[missing - termLine.begin()]._name
                                                 << " the first: " << fileName
                                                 << " must place every terminal");
}

void Nets::parseNets(const char* fileName) {
  std::string text;
  zovuserfatal(slurp(fileName, text),
               "Cannot open " << fileName << ": " << zov_files::cannotRead(fileName));
  _srcFile = fileName;
  Lexer lx(std::move(text), fileName);
  int netsLine = 0, pinsLine = 0;
  const long numNets = lx.count("NumNets", nullptr, netsLine);
  const long numPins = lx.count("NumPins", nullptr, pinsLine);

  bool open = false;
  Net cur;
  unsigned degree = 0;
  int degreeLine = 0;
  auto finish = [&]() {
    if (!open) return;
    if (cur._pins.size() != degree)
      lx.failAt(degreeLine, "NetDegree : " + std::to_string(degree) + " but " +
                                std::to_string(cur._pins.size()) + " pins read for net " +
                                cur._name);
    _nets.push_back(std::move(cur));
    cur = Net();
  };
  while (lx.nextRecord()) {
    const int line = lx.line();
    const std::string first = lx.wordHere();
    if (first == "NetDegree" || first == "NetDegree:") {
      finish();
      if (first == "NetDegree") {
        std::string sep;
        if (!lx.wordOnLine(sep) || sep != ":") lx.fail("expected ':' after NetDegree");
      }
      lx.skipBlanks();
      if (lx.atEolOrComment()) lx.fail("NetDegree without a degree");
      degree = static_cast<unsigned>(lx.integer("net degree", 0, 2147483647L));
      degreeLine = line;
      const int index = static_cast<int>(_nets.size());
      std::string name;
      if (!lx.wordOnLine(name)) name = "N" + std::to_string(index);
      cur = Net(name, index, 1.f);
      open = true;
      lx.skipLine();
      continue;
    }
    // A pin line: node name, then its direction, then offsets after ':';
    // direction and offsets may be left out.
    // An end-of-line comment may follow the name, the direction or the
    // offsets.
    if (!open) lx.fail("pin of " + first + " before the first NetDegree");
    if (!lx.atEolOrComment() && lx.peek() != ':') {
      const int next = lx.peek(1);
      if (lx.peek() != 0 && std::strchr("BOIboi", lx.peek()) != nullptr &&
          (next == EOF || next == ':' || next == '#' || std::isspace(next)))
        lx.take(static_cast<char>(lx.peek()));
      else
        lx.fail("unknown pin direction '" + lx.wordHere() + "' of " + first);
    }
    float ox = 0.f, oy = 0.f;
    if (!lx.atEolOrComment()) {
      if (!lx.take(':')) lx.fail("expected ':' before the offsets of a pin of " + first);
      lx.skipBlanks();
      if (!lx.take('%')) lx.fail("expecting % before the x offset of a pin of " + first);
      ox = lx.real("pin x offset", "%");
      lx.skipBlanks();
      if (!lx.take('%')) lx.fail("expecting % before the y offset of a pin of " + first);
      oy = lx.real("pin y offset", "%#");
    }
    _srcLines.push_back(line);
    cur._pins.emplace_back(first, false, ox / 100.f, oy / 100.f, cur._index);
    lx.skipLine();
  }
  finish();
  if (static_cast<long>(_nets.size()) != numNets)
    lx.failAt(netsLine, "NumNets : " + std::to_string(numNets) + " but " +
                            std::to_string(_nets.size()) + " nets read");
  if (getNumPins() != numPins)
    lx.failAt(pinsLine, "NumPins : " + std::to_string(numPins) + " but " +
                            std::to_string(getNumPins()) + " pins read");
}

void Nets::parseWts(const char* fileName) {
  std::string text;
  if (!slurp(fileName, text)) {
    std::cout << "WARNING: .wts file could not be opened successfully: "
              << zov_report::printable(fileName) << ": " << zov_files::cannotRead(fileName)
              << std::endl;
    return;
  }
  Lexer lx(std::move(text), fileName);
  while (lx.nextRecord()) {
    const int line = lx.line();
    const std::string name = lx.wordHere();
    const float w = lx.real("net weight");
    if (w < 0.f) lx.failAt(line, "negative weight of net " + name);
    auto it = _name2IdxMap.find(name);
    if (it == _name2IdxMap.end())
      lx.failAt(line, "Net " + name + " has weight, but is not defined in " +
                          (_srcFile.empty() ? std::string("the nets") : _srcFile));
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
  // An instance need not weigh its nets: without a weights file all weigh 1.
  const std::string wts = base + ".wts";
  std::error_code ec;
  const bool absent = !std::filesystem::exists(wts, ec) && !ec;
  if (!absent) parseWts(wts.c_str());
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
