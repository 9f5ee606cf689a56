// Dimensioned netlist reading: node sizes and symmetries from .nodes files,
// pin directions and offsets from .nets files, soft blocks from blocks files.
//
// Files are read whole and scanned in memory (HGTextInput).
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "HGraph/hgBigAlloc.h"
#include "HGraph/hgTextInput.h"
#include "HGraph/hgWDims.h"
#include "ZovCommon/fileAccess.h"
#include "ZovCommon/zovassert.h"

namespace {

void openOrDie(HGTextInput& in, const std::string& fileName) {
  zovfatal(in.open(fileName),
           " Could not open " << fileName << ": " << zov_files::cannotRead(fileName));
}

// The node count a .nodes header announces, 0 when it does not read
// plainly; nothing is consumed.
unsigned announcedNodes(HGTextInput& in) {
  const HGTextInput::Mark at = in.mark();
  in.word();  // the tool's own word
  bool ok = HGTextInput::iequals(in.word(), "nodes") && in.word() == "1.0";
  in.skipToEol();
  in.eatHash();
  ok = ok && HGTextInput::iequals(in.word(), "NumNodes") && in.word() == ":";
  unsigned count = 0;
  if (!ok || !HGTextInput::parseUnsigned(in.word(), count)) count = 0;
  in.reset(at);
  return count;
}

bool startsNumber(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// One node of the net being read: its pins' box and direction.
struct NetPinOfNode {
  unsigned node;
  char dir;
  BBox box;
};

}  // namespace

// ---------------------------------------------------------------- .nodes

void HGraphWDimensions::readNodes(const char* fileName) {
  const bool freshMap = _nodeNameMap.empty();
  // The plain reader reports a file it cannot open.
  HGTextInput in;
  const bool opened = fileName && in.open(fileName);
  if (opened && _nodes.empty()) {
    // Node and name lists made on huge pages before the plain reader fills
    // them (a hint only; it checks the header itself).
    const std::size_t count = std::min<std::size_t>(announcedNodes(in), in.size() / 2 + 1);
    hgReserveHuge(_nodes, count);
    hgReserveHuge(_nodeNames, count);
  }
  HGraphFixed::readNodes(fileName);
  const unsigned n = getNumNodes();
  hgReserveHuge(_nodeWidths, n);
  hgReserveHuge(_nodeHeights, n);
  hgReserveHuge(_nodeSymmetries, n);
  _nodeWidths.assign(n, 1.0);
  _nodeHeights.assign(n, 1.0);
  _nodeSymmetries.assign(n, Symmetry());

  if (!opened) openOrDie(in, fileName);
  // Header and counts were checked by the plain reader.
  for (int i = 0; i < 3; ++i) {
    in.eatHash();
    in.skipLine();
  }

  // The plain reader numbers terminals first, then the other nodes, each in
  // file order. With every name distinct the lines come in that order, so a
  // line's node is the next of its kind whenever the name matches; the map
  // is asked otherwise.
  const bool distinct = freshMap && _nodeNameMap.size() == n;
  const unsigned numTerms = _numTerminals;
  unsigned nextTerm = 0, nextOther = numTerms;
  auto indexOf = [&](std::string_view name) {
    if (distinct) {
      if (nextOther < n && _nodeNames[nextOther] == name) return nextOther++;
      if (nextTerm < numTerms && _nodeNames[nextTerm] == name) return nextTerm++;
    }
    return findNodeIndex(name);
  };

  std::string symText;
  for (unsigned count = 0; count < n; ++count) {
    in.eatHash();
    if (in.atEnd()) break;
    const int line = in.line();
    const std::string_view name = in.wordOnLine();
    const unsigned idx = indexOf(name);
    zovfatal(idx < n, "no such node: " << name << in.where(line));
    std::string_view last = name;
    in.skipBlanks();
    while (!in.atEol()) {
      const char c = in.peek();
      if (startsNumber(c)) {
        double w = 0.0, h = 0.0;
        const bool okW = HGTextInput::parseDouble(in.wordOnLine(), w);
        in.skipBlanks();
        const char hc = in.peek();
        const bool okH = startsNumber(hc) && HGTextInput::parseDouble(in.wordOnLine(), h);
        zovfatal(okW && okH && std::isfinite(w) && std::isfinite(h),
                 "Error in .nodes: node " << name << " needs a width and a height, two numbers "
                                          << "from 0 up" << (hc == '-' ? " (negative height)" : "")
                                          << in.where(line));
        _nodeWidths[idx] = w;
        _nodeHeights[idx] = h;
      } else if (c == ':' || c == '/') {
        in.get();
        in.skipBlanks();
        symText.clear();
        while (in.peek() != '\0' && std::strchr("XYRxyr", in.peek())) {
          symText += in.wordOnLine();
          in.skipBlanks();
        }
        _nodeSymmetries[idx] = Symmetry(symText.c_str());
      } else if (c == 'T' || c == 't') {
        last = in.wordOnLine();
      } else {
        zovfatal(false, "Error in .nodes (missing 'Terminals'?), unexpected string: "
                            << last << in.where(line));
      }
      in.skipBlanks();
    }
    in.eatEol();
  }
  _nodesFileName = fileName;
}

int HGraphWDimensions::nodesFileLine(unsigned nodeIdx) const {
  HGTextInput in;
  if (_nodesFileName.empty() || nodeIdx >= getNumNodes() || !in.open(_nodesFileName)) return 0;
  const std::string name = getNodeByIdx(nodeIdx).getName();
  for (int i = 0; i < 3; ++i) {
    in.eatHash();
    in.skipLine();
  }
  for (;;) {
    in.eatHash();
    if (in.atEnd()) return 0;
    const int line = in.line();
    if (in.wordOnLine() == name) return line;
    in.skipLine();
  }
}

// ---------------------------------------------------------------- .nets

namespace {

// A pin line parsed ahead of its name lookup.
struct PinAhead {
  std::string_view name;
  std::uint64_t hash;
  double dx;  // offset from the node's centre, when `offset`
  double dy;
  unsigned edge;
  unsigned degree;  // of its net
  int line;
  char dir;
  bool offset;
};

// A net name to enter into the map before pin `before` of the window.
struct NetNameAhead {
  std::string_view name;
  std::uint64_t hash;
  unsigned edge;
  unsigned before;
};

// The first line of a net up to its pin count, read at once when the
// checks of the keyword, ':' and the count would pass; false (nothing
// consumed) when one would fail.
bool readNetLine(HGTextInput& in, unsigned& degree) {
  const HGTextInput::Mark at = in.mark();
  const std::string_view key = in.word();
  const std::string_view colon = in.word();
  const std::string_view count = in.word();
  if (HGTextInput::iequals(key, "NetDegree") && colon == ":" && !count.empty() && count[0] >= '0' &&
      count[0] <= '9') {
    const auto res = std::from_chars(count.data(), count.data() + count.size(), degree);
    if (res.ec == std::errc()) {
      in.reset(HGTextInput::Mark{res.ptr, in.line()});
      return true;
    }
  }
  in.reset(at);
  return false;
}

// A box of one point (what BBox().add gives).
BBox pointBox(double x, double y) {
  if (std::fabs(x) < 1e300 && std::fabs(y) < 1e300) return BBox(x, y, x, y);
  BBox b;
  b.add(x, y);
  return b;
}

}  // namespace

void HGraphWDimensions::readNets(const char* fileName) {
  HGTextInput in;
  openOrDie(in, fileName);
  std::cout << " Reading " << fileName << " ... " << std::endl;

  const unsigned numNodes = getNumNodes();
  if (_nodeWidths.size() != numNodes || _nodeHeights.size() != numNodes) {
    _nodeWidths.assign(numNodes, 1.0);
    _nodeHeights.assign(numNodes, 1.0);
  }

  in.needHeader("nets");
  in.eatHash();
  _numPins = 0;
  _netsFileName = fileName;
  _farthestPin[0] = _farthestPin[1] = FarPin();

  unsigned numPins = 0, numNetsGiven = UINT_MAX;
  int pinsLine = 0, netsLine = 0;
  std::size_t netsHint = 0;
  {
    const HGTextInput::Mark at = in.mark();
    const std::string_view key = in.word();
    netsLine = in.line();
    if (key == "NumNets") {
      // The net count only sizes the name store (bounded by what the file
      // can hold); it is not checked.
      in.skipBlanks();
      if (in.peek() == ':') {
        in.get();
        unsigned announced = 0;
        if (HGTextInput::parseUnsigned(in.wordOnLine(), announced)) {
          numNetsGiven = announced;
          netsHint = std::min<std::size_t>(announced, in.size() / 16 + 1);
          hgReserveHuge(getNetNames(), getNetNames().size() + netsHint);
          _netNameMap.reserve(netsHint);
        }
      }
      in.skipToEol();
      in.needCaseWord("NumPins");
      in.needWord(":");
      pinsLine = in.line();
      numPins = in.needUnsigned();
      in.skipToEol();
    } else if (key == "NumPins") {
      in.needWord(":");
      pinsLine = in.line();
      numPins = in.needUnsigned();
      in.skipToEol();
    } else {
      // Without the pin count the file would be taken for empty.
      in.reset(at);
      in.skipSpace();
      zovfatalNow("'NumNets' or 'NumPins' expected near line " << in.line() << ". Got " << key
                                                               << in.where());
    }
  }
  // Every pin line takes at least two bytes: a bound on what the file holds.
  // Without a shared section, a net has mostly one source and sinks.
  const std::size_t room = std::min<std::size_t>(numPins, in.size() / 2 + 1);
  if (_param.makeAllSrcSnk) {
    hgReserveHuge(_srcSnkPinQueue, _srcSnkPinQueue.size() + room);
  } else {
    const std::size_t sources = netsHint ? std::min(netsHint, room) : room / 2;
    hgReserveHuge(_srcPinQueue, _srcPinQueue.size() + sources);
    hgReserveHuge(_snkPinQueue, _snkPinQueue.size() + room - sources);
  }
  hgReserveHuge(_edges, _edges.size() + netsHint);

  std::vector<std::string>& netNames = getNetNames();
  const bool allSrcSnk = _param.makeAllSrcSnk;

  // The net being collected: one entry per node, the lines of one node
  // merged. Small nets are searched; big ones mark their nodes' slots.
  constexpr unsigned kSearchDegree = 16;
  std::vector<NetPinOfNode> netPins;
  std::vector<unsigned> slotOfNode;  // made for the first big net
  unsigned curEdge = UINT_MAX, curDegree = 0;

  auto closeNet = [&]() {
    const bool slots = curDegree > kSearchDegree;
    for (const NetPinOfNode& np : netPins) {
      if (slots) slotOfNode[np.node] = UINT_MAX;
      HGWDimsPin pin;
      pin.nodeIdx = np.node;
      pin.edgeIdx = curEdge;
      pin.pin.x = static_cast<float>(0.5 * (np.box.xMin + np.box.xMax));
      pin.pin.y = static_cast<float>(0.5 * (np.box.yMin + np.box.yMax));
      pin.pin.halfWidth = static_cast<float>(0.5 * (np.box.xMax - np.box.xMin));
      pin.pin.halfHeight = static_cast<float>(0.5 * (np.box.yMax - np.box.yMin));
      if (np.dir == 'O')
        _srcPinQueue.push_back(pin);
      else if (np.dir == 'I')
        _snkPinQueue.push_back(pin);
      else
        _srcSnkPinQueue.push_back(pin);
    }
    netPins.clear();
  };

  auto addPin = [&](const PinAhead& p, unsigned node) {
    if (p.edge != curEdge) {
      closeNet();
      curEdge = p.edge;
      curDegree = p.degree;
    }
    const double w = _nodeWidths[node], h = _nodeHeights[node];
    const double px = p.offset ? p.dx + w / 2 : w / 2;
    const double py = p.offset ? p.dy + h / 2 : h / 2;
    // Pins are kept in single precision.
    zovfatal(std::fabs(px) <= FLT_MAX && std::fabs(py) <= FLT_MAX,
             "pin of node " << p.name << " lies beyond the number range" << in.where(p.line));
    if (p.offset) {
      // How far beyond its node's box the pin lies, along x and along y.
      const double beyond[2] = {std::fabs(p.dx) - w / 2, std::fabs(p.dy) - h / 2};
      for (int a = 0; a < 2; ++a)
        if (beyond[a] > _farthestPin[a].outside)
          _farthestPin[a] = FarPin{beyond[a], p.dx, p.dy, node, p.line};
    }
    NetPinOfNode* seen = nullptr;
    if (curDegree <= kSearchDegree) {
      for (NetPinOfNode& np : netPins)
        if (np.node == node) {
          seen = &np;
          break;
        }
    } else {
      if (slotOfNode.empty()) slotOfNode.assign(numNodes, UINT_MAX);
      unsigned& slot = slotOfNode[node];
      if (slot != UINT_MAX)
        seen = &netPins[slot];
      else
        slot = static_cast<unsigned>(netPins.size());
    }
    if (!seen) {
      netPins.push_back(NetPinOfNode{node, p.dir, pointBox(px, py)});
      return;
    }
    if (seen->dir != p.dir) seen->dir = 'B';
    seen->box.add(px, py);
  };

  // Pin lines are parsed a window ahead of their name lookups, whose map
  // slots (and those of the net names) load meanwhile; node sizes load
  // between the lookups and their use. The window is worked off in file
  // order before any report, so that reports come in the order of the lines.
  constexpr unsigned kWindow = 64;
  PinAhead window[kWindow];
  unsigned nodeOf[kWindow];
  unsigned pending = 0;
  std::vector<NetNameAhead> netsAhead;
  netsAhead.reserve(kWindow);
  auto resolve = [&]() {
    std::size_t a = 0;
    for (unsigned k = 0; k < pending; ++k) {
      for (; a < netsAhead.size() && netsAhead[a].before <= k; ++a)
        _netNameMap.assign(netsAhead[a].name, netsAhead[a].edge, netsAhead[a].hash);
      const PinAhead& p = window[k];
      needMaps();
      const unsigned node = _nodeNameMap.find(p.name, p.hash);
      zovfatal(node < numNodes, "no such node: " << p.name << in.where(p.line));
      nodeOf[k] = node;
      __builtin_prefetch(&_nodeWidths[node]);
      __builtin_prefetch(&_nodeHeights[node]);
    }
    for (; a < netsAhead.size(); ++a)
      _netNameMap.assign(netsAhead[a].name, netsAhead[a].edge, netsAhead[a].hash);
    netsAhead.clear();
    for (unsigned k = 0; k < pending; ++k) addPin(window[k], nodeOf[k]);
    pending = 0;
  };

  auto ranShort = [&]() {
    resolve();
    zovfatalNow("did not find expected number of node names: the file ends inside a net"
                << in.where());
  };
  // An offset number; a bad one is reported by the shared check.
  auto offsetNumber = [&](const char* what) {
    const HGTextInput::Mark at = in.mark();
    double v = 0.0;
    if (HGTextInput::parseDouble(in.wordOnLine(), v)) return v;
    resolve();
    in.reset(at);
    return in.needDouble(what);
  };

  // The whole body is read; the counts of the header are checked after.
  unsigned netsRead = 0;
  for (;;) {
    in.eatHash();
    if (in.atEnd()) break;
    unsigned degree = 0;
    if (!readNetLine(in, degree)) {
      // One of the checks fails: the lines before are reported first.
      resolve();
      in.needCaseWord("NetDegree");
      in.needWord(":");
      degree = in.needUnsigned();
    }
    const std::string_view netName = in.wordOnLine();
    in.skipLine();
    ++netsRead;

    if (degree < 2) {
      // Nets of no or one pin are left out; their pin lines still count.
      for (unsigned i = 0; i < degree; ++i) {
        in.eatHash();
        if (in.atEnd()) ranShort();
        in.skipLine();
        ++_numPins;
      }
      continue;
    }

    const unsigned edgeIdx = addEdge(1.0).getIndex();
    if (netNames.size() < edgeIdx) netNames.resize(edgeIdx);
    netNames.emplace_back(netName);
    if (!netName.empty()) {
      if (!_mapsExist) resolve();
      needMaps();
      const std::uint64_t h = HGNameMap::hash(netName);
      _netNameMap.prefetch(h);
      netsAhead.push_back(NetNameAhead{netName, h, edgeIdx, pending});
    }

    for (unsigned i = 0; i < degree; ++i) {
      in.eatHash();
      if (in.atEnd()) ranShort();
      const int line = in.line();
      const std::string_view name = in.wordOnLine();
      if (name == "NetDegree") resolve();
      zovfatal(name != "NetDegree", "did not find expected number of node names" << in.where());
      PinAhead& p = window[pending++];
      p.name = name;
      p.hash = HGNameMap::hash(name);
      _nodeNameMap.prefetch(p.hash);
      p.edge = edgeIdx;
      p.degree = degree;
      p.line = line;
      p.dir = 'B';
      p.offset = false;
      in.skipBlanks();
      while (!in.atEol()) {
        const char raw = in.get();
        const char c = (raw == 'I' || raw == 'O' || raw == 'B' || raw == ':' || raw == '/')
                           ? raw
                           : static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
        if (c == 'I' || c == 'O' || c == 'B') {
          p.dir = allSrcSnk ? 'B' : c;
        } else if (c == ':' || c == '/') {
          const double dx = offsetNumber("pin x offset");
          const double dy = offsetNumber("pin y offset");
          if (!(std::isfinite(dx) && std::isfinite(dy))) resolve();
          zovfatal(std::isfinite(dx) && std::isfinite(dy),
                   "pin offsets must be finite numbers" << in.where());
          p.dx = dx;
          p.dy = dy;
          p.offset = true;
        } else {
          resolve();
          zovfatal(false, "unknown char in nets format: " << c << in.where());
        }
        in.skipBlanks();
      }
      ++_numPins;
      in.eatEol();
      if (pending == kWindow) resolve();
    }
  }
  resolve();
  closeNet();
  // Real files carry wrong counts: the body holds.
  zovwarn(_numPins == numPins,
          "NumPins : " << numPins << " but " << _numPins << " pins read" << in.where(pinsLine));
  zovwarn(
      numNetsGiven == UINT_MAX || numNetsGiven == netsRead,
      "NumNets : " << numNetsGiven << " but " << netsRead << " nets read" << in.where(netsLine));
}

// ---------------------------------------------------------------- soft blocks

void HGraphWDimensions::makeNodeSoft(unsigned nodeIdx, double minAR, double maxAR) {
  const unsigned n = getNumNodes();
  if (_isSoft.size() < n) _isSoft.resize(n, false);
  if (_minAspectRatio.size() < n) _minAspectRatio.resize(n, 0.0);
  if (_maxAspectRatio.size() < n) _maxAspectRatio.resize(n, 0.0);
  _isSoft[nodeIdx] = true;
  _minAspectRatio[nodeIdx] = minAR;
  _maxAspectRatio[nodeIdx] = maxAR;

  double& w = _nodeWidths[nodeIdx];
  double& h = _nodeHeights[nodeIdx];
  const double area = w * h, ratio = w / h;
  if (ratio > maxAR) {
    w = std::sqrt(area * maxAR);
    h = area / w;
  } else if (ratio < minAR) {
    w = std::sqrt(area * minAR);
    h = area / w;
  }
  if (_eonFirst.size() == n + 1) centerPinsOf(nodeIdx);
}

void HGraphWDimensions::markMacrosAsSoft(double minAR, double maxAR) {
  for (unsigned i = 0; i < getNumNodes() && i < _isMacro.size(); ++i)
    if (_isMacro[i]) makeNodeSoft(i, minAR, maxAR);
}

void HGraphWDimensions::markSelectedAsSoftFromFile(const std::string& fileName) {
  // A block file is the user's: what is wrong in it is not the program's fault.
  const zov_report::UserErrorScope reading;
  HGTextInput in;
  openOrDie(in, fileName);
  std::cout << " Reading " << fileName << " ... " << std::endl;
  while (!in.atEnd()) {
    const int line = in.line();
    const std::string_view lineText = in.restOfLine();
    in.eatEol();
    if (lineText.find("softrectangular") == std::string_view::npos) continue;

    std::istringstream is{std::string(lineText)};
    std::string name, type;
    double area = 0.0, minAR = 0.0, maxAR = 0.0;
    is >> name >> type;
    // Hard blocks and terminals are listed too; a name may hold the word.
    if (type != "softrectangular") continue;
    const unsigned idx = findNodeIndex(name);
    zovfatal(idx < getNumNodes(), name << " does not exist." << in.where(line));
    is >> area >> minAR >> maxAR;
    zovfatal(
        !is.fail() && std::isfinite(minAR) && std::isfinite(maxAR) && minAR > 0.0 && maxAR > 0.0,
        " Bad soft block line for " << name << ": area, minimum and maximum aspect ratio expected"
                                    << in.where(line));
    makeNodeSoft(idx, minAR, maxAR);
  }
}
