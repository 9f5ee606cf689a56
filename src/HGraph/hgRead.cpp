// Readers of the netlist files: .aux, .nodes, .nets, .wts, .netD, .areM.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "Combi/bitBoard.h"
#include "HGraph/hgFixed.h"
#include "HGraph/hgTextInput.h"
#include "ZovCommon/fileAccess.h"
#include "ZovCommon/zovassert.h"

namespace {

// Most file names of an .aux netlist line. Names and paths have any length.
constexpr unsigned kMaxAuxNames = 6;

bool contains(std::string_view s, const char* part) { return s.find(part) != s.npos; }

// Directory part of a path, up to and including its last '/'.
std::string dirPrefix(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == path.npos ? std::string() : std::string(path.substr(0, slash + 1));
}

bool startsWithDigit(std::string_view tok) {
  return !tok.empty() && tok[0] >= '0' && tok[0] <= '9';
}

void openOrDie(HGTextInput& in, const char* fileName) {
  zovfatal(fileName && in.open(fileName), " Could not open "
                                              << (fileName ? fileName : "(null)") << ": "
                                              << zov_files::cannotRead(fileName ? fileName : ""));
}

const char* orNull(const std::string& path) { return path.empty() ? nullptr : path.c_str(); }

// Columns of weights of a weight file: the numbers after the first entry's
// name (counted up to 101).
unsigned countWeightColumns(HGTextInput& in) {
  unsigned k = 0;
  in.word();
  for (std::string_view tok = in.word(); k <= 100 && startsWithDigit(tok); tok = in.word()) ++k;
  return k;
}

// The weights after a node's name, up to the end of its line; those beyond
// the graph's weight count are checked and dropped.
void readNodeWeights(HGTextInput& in, HGraphFixed& g, unsigned node) {
  for (unsigned i = 0;; ++i) {
    const std::string_view num = in.wordOnLine();
    if (num.empty()) break;
    double w = 0.0;
    zovfatal(HGTextInput::parseDouble(num, w) && std::isfinite(w),
             "node weight expected, got '" << num << "'" << in.where());
    if (i < g.getNumWeights()) g.setWeight(node, w, i);
  }
}

}  // namespace

// ---------------------------------------------------------------- file ctor

HGraphFixed::HGraphFixed(const char* name1, const char* name2, const char* name3,
                         const HGraphParameters& params)
    : HGraphBase(params) {
  readNamedFiles(name1, name2, name3, "HGraph");
  finalize();
}

void HGraphFixed::readNamedFiles(const char* name1, const char* name2, const char* name3,
                                 const char* ctorName) {
  zovfatal(name1 != nullptr, "null char* for first filename in " << ctorName << " ctor");
  const char *aux = nullptr, *wts = nullptr, *are = nullptr, *nodes = nullptr, *netD = nullptr,
             *nets = nullptr;
  for (const char* name : {name1, name2, name3}) {
    if (!name) continue;
    const std::string_view s(name);
    if (contains(s, ".aux"))
      aux = name;
    else if (contains(s, ".wts"))
      wts = name;
    else if (contains(s, ".are"))
      are = name;
    else if (contains(s, ".nodes"))
      nodes = name;
    else if (contains(s, ".netD"))
      netD = name;
    else if (contains(s, ".nets"))
      nets = name;
    else if (contains(s, ".net"))
      netD = name;
  }

  if (netD || are) {
    zovfatal(!(nodes || nets || wts), "can't mix netD/areM and nets/nodes/wts");
    if (aux) {
      parseAux(aux);
      return;
    }
    if (netD) {
      readNetDAreM(netD, are);
      return;
    }
  } else if (aux) {
    parseAux(aux);
    return;
  } else if (nodes) {
    zovfatal(nets != nullptr, "must have both a nodes and nets file");
    readNodesNetsWts(nodes, nets, wts);
    return;
  }
  // Nothing readable among the names: a netlist that silently came out empty
  // would only fail later, far from the cause.
  std::cerr << "aux, netD or nets file not found.  "
            << "Filename arguments were:" << std::endl;
  for (const char* name : {name1, name2, name3})
    if (name) std::cerr << name << std::endl;
  zovfatalNow("no netlist file among the names given to the " << ctorName << " ctor");
}

void HGraphFixed::readNetDAreM(const char* netD, const char* are) {
  readNetD(netD);
  if (are) {
    readAreM(are);
  } else {
    setUnitWeights();
    std::cout << "are(M) file not found. loading unit weights for all nodes" << std::endl;
  }
}

void HGraphFixed::readNodesNetsWts(const char* nodes, const char* nets, const char* wts) {
  readNodes(nodes);
  readNets(nets);
  if (wts)
    readWts(wts);
  else
    setUnitWeights();
}

// ---------------------------------------------------------------- .aux

void HGraphFixed::parseAux(const char* auxFileName) {
  HGTextInput in;
  zovfatal(auxFileName && in.open(auxFileName),
           (auxFileName ? auxFileName : "(null)")
               << "  not found: " << zov_files::cannotRead(auxFileName ? auxFileName : ""));
  std::string prefix = dirPrefix(auxFileName);
  std::cout << "Reading " << auxFileName << std::endl;

  std::string_view rest;
  bool found = false;
  int netlistLine = 0;
  while (true) {
    in.eatHash();
    if (in.atEnd()) break;
    const std::string_view key = in.word();
    in.noEol();
    const std::string_view sep = in.word();
    in.noEol();
    zovfatal(sep == ":",
             " Error in aux file: space-separated column expected. got:" << sep << in.where());
    if (HGTextInput::iequals(key, "CD")) {
      // Directories and file names have any length.
      const std::string_view dir = in.word();
      in.needAuxEol();
      if (dir[0] == '/' || dir[0] == '\\')
        prefix = std::string(dir);
      else
        prefix += dir;
      if (!(dir.back() == '\\' && dir[0] != '/')) prefix += '/';
      continue;
    }
    if (HGTextInput::iequals(key, "HGraph") || HGTextInput::iequals(key, "HGraphWPins") ||
        HGTextInput::iequals(key, "PartProb") || HGTextInput::iequals(key, "FPPROBLEM") ||
        HGTextInput::iequals(key, "RowBasedPlacement")) {
      netlistLine = in.line();
      rest = in.restOfLine();
      found = true;
      break;
    }
    in.skipToEol();
  }

  if (!found) {
    std::cerr << "Warning: " << auxFileName << " names no netlist" << std::endl;
    std::cout << "Finished reading " << auxFileName << " and referenced files" << std::endl;
    return;
  }
  const std::vector<std::string_view> names = HGTextInput::splitWords(rest);
  zovfatal(names.size() <= kMaxAuxNames,
           " Too many filenames in AUX file" << in.where(netlistLine));
  zovfatal(!names.empty(), "found neither net[D] or nodes files" << in.where(netlistLine));

  std::string nets, nodes, wts, netD, are;
  for (std::string_view n : names) {
    zovfatal(n.front() != '"' && n.back() != '"',
             " Quoted file name " << n << " near line " << netlistLine
                                  << HGTextInput::kAuxNamesHaveNoBlanks << in.where(netlistLine));
    std::string path = (n[0] == '/' || n[0] == '\\') ? std::string(n) : prefix + std::string(n);
    if (contains(n, ".nets") || contains(n, ".NETS"))
      nets = path;
    else if (contains(n, ".nodes") || contains(n, ".NODES"))
      nodes = path;
    else if (contains(n, ".wts") || contains(n, ".WTS"))
      wts = path;
    else if (contains(n, ".net") || contains(n, ".NET"))
      netD = path;
    else if (contains(n, ".are") || contains(n, ".ARE"))
      are = path;
  }

  if (!netD.empty() || !are.empty()) {
    zovfatal(nodes.empty() && nets.empty() && wts.empty(),
             "can't mix netD/areM and nets/nodes/wts" << in.where(netlistLine));
    zovfatal(!netD.empty(), "found neither net[D] or nodes files" << in.where(netlistLine));
    readNetDAreM(netD.c_str(), orNull(are));
  } else {
    zovfatal(!nodes.empty(), "found neither net[D] or nodes files" << in.where(netlistLine));
    zovfatal(!nets.empty(), "must have both a nodes and nets file" << in.where(netlistLine));
    readNodesNetsWts(nodes.c_str(), nets.c_str(), orNull(wts));
  }
  std::cout << "Finished reading " << auxFileName << " and referenced files" << std::endl;
}

// ---------------------------------------------------------------- .nodes

void HGraphFixed::readNodes(const char* fileName) {
  HGTextInput in;
  openOrDie(in, fileName);
  std::cout << " Reading " << fileName << " ... " << std::endl;
  in.needHeader("nodes");
  in.eatHash();
  in.needCaseWord("NumNodes");
  const int numNodesLine = in.line();
  in.needWord(":");
  unsigned numNodes = in.needUnsigned();
  in.skipToEol();
  in.needCaseWord("NumTerminals");
  const int numTermsLine = in.line();
  in.needWord(":");
  unsigned numTerms = in.needUnsigned();
  in.skipToEol();
  // Comment lines may come before the first node line too.
  in.eatHash();

  // The whole body is read; the counts of the header are checked after
  // (real files carry wrong counts). A node line takes at least two bytes.
  const std::size_t bound = in.size() / 2 + 1;
  std::vector<std::string_view> terms, others;
  std::vector<int> termLines, otherLines;
  terms.reserve(std::min<std::size_t>(numTerms, bound));
  others.reserve(std::min<std::size_t>(numNodes, bound));
  for (;;) {
    const int line = in.line();
    const std::string_view name = in.word();
    if (name.empty()) break;
    bool terminal = false;
    for (;;) {
      const std::string_view tok = in.wordOnLine();
      if (tok.empty()) break;
      if (tok.size() == 8 && HGTextInput::iequals(tok, "terminal")) {
        terminal = true;
        break;
      }
    }
    (terminal ? terms : others).push_back(name);
    (terminal ? termLines : otherLines).push_back(line);
    in.skipToEol();
    in.eatHash();
  }
  const std::size_t found = terms.size() + others.size();
  zovfatal(found <= UINT_MAX, "more than 4294967295 nodes" << in.where());
  zovwarn(found == numNodes,
          "NumNodes : " << numNodes << " but " << found << " nodes read" << in.where(numNodesLine));
  zovwarn(terms.size() == numTerms, "NumTerminals : " << numTerms << " but " << terms.size()
                                                      << " terminals read"
                                                      << in.where(numTermsLine));
  numNodes = static_cast<unsigned>(found);
  numTerms = static_cast<unsigned>(terms.size());

  init(numNodes, 0);
  _numTerminals = numTerms;
  _nodeNames.clear();
  _nodeNames.reserve(numNodes);
  _nodeNameMap.reserve(numNodes);
  // Map entries are made a few names behind the prefetch of their slots.
  std::vector<std::uint64_t> hashes(numNodes);
  std::vector<std::string_view> ordered;
  ordered.reserve(numNodes);
  ordered.insert(ordered.end(), terms.begin(), terms.end());
  ordered.insert(ordered.end(), others.begin(), others.end());
  constexpr unsigned kAhead = 16;
  for (unsigned i = 0; i < numNodes; ++i) hashes[i] = HGNameMap::hash(ordered[i]);
  for (unsigned i = 0; i < numNodes; ++i) {
    if (i + kAhead < numNodes) _nodeNameMap.prefetch(hashes[i + kAhead]);
    const unsigned before = _nodeNameMap.find(ordered[i], hashes[i]);
    if (before != UINT_MAX) {
      // Name twice: the later line is reported (by index order, terminals
      // first, so compare the two lines).
      auto lineOf = [&](unsigned k) {
        return k < numTerms ? termLines[k] : otherLines[k - numTerms];
      };
      zovfatalNow("node name " << ordered[i] << " given twice, on lines "
                               << std::min(lineOf(before), lineOf(i)) << " and "
                               << std::max(lineOf(before), lineOf(i))
                               << in.where(std::max(lineOf(before), lineOf(i))));
    }
    _nodeNameMap.assign(ordered[i], i, hashes[i]);
    _nodeNames.emplace_back(ordered[i]);
  }
}

// ---------------------------------------------------------------- .nets

void HGraphFixed::readNets(const char* fileName) {
  HGTextInput in;
  openOrDie(in, fileName);
  std::cout << " Reading " << fileName << " ... " << std::endl;
  in.needHeader("nets");
  in.eatHash();
  _numPins = 0;

  unsigned numNetsGiven = UINT_MAX;
  int countLine = in.line();
  {
    const HGTextInput::Mark at = in.mark();
    const std::string_view tok = in.word();
    countLine = in.line();
    if (tok == "NumNets") {
      // The net count is a hint only; the rest of its line is not checked.
      if (in.wordOnLine() == ":") {
        unsigned given = 0;
        if (HGTextInput::parseUnsigned(in.wordOnLine(), given)) numNetsGiven = given;
      }
      in.skipToEol();
      in.needCaseWord("NumPins");
    } else if (tok != "NumPins") {
      // Without the pin count the reader would take the file for empty.
      in.reset(at);
      in.skipSpace();
      zovfatalNow("'NumNets' or 'NumPins' expected near line " << in.line() << ". Got " << tok
                                                               << in.where());
    }
  }
  in.needWord(":");
  const int pinsLine = in.line();
  const unsigned numPins = in.needUnsigned();
  in.skipToEol();

  const unsigned n = getNumNodes();
  const bool names = _namesExist;
  const bool verbose = _param.verbosity.forActions > 10;
  BitBoard onNet(n);
  std::size_t pins = 0;
  unsigned netsRead = 0;
  // Capacity from the count, bounded by what the text can hold (a pin line
  // takes at least four bytes).
  const std::size_t expected = std::min<std::size_t>(numPins, in.size() / 4 + 1);
  for (PinList* list : {&_srcPending, &_snkPending, &_srcSnkPending}) list->reserve(expected);
  // Nets: as many as the file says when it says (a hint only), within what
  // the pins allow.
  std::size_t netsExpected = expected / 2 + 1;
  if (numNetsGiven != UINT_MAX) netsExpected = std::min<std::size_t>(netsExpected, numNetsGiven);
  _edges.reserve(_edges.size() + netsExpected);
  if (names) _netNames.reserve(netsExpected);
  if (_mapsExist) _netNameMap.reserve(netsExpected);

  // Pins are parsed a window ahead of their name lookups, whose hash slots
  // are prefetched meanwhile; they are then resolved in file order, and the
  // window is resolved before any report so that reports come in file order.
  struct ParsedPin {
    std::string_view name;
    std::uint64_t hash;
    unsigned edge;
    unsigned degree;
    int line;
    char dir;
  };
  constexpr unsigned kWindow = 32;
  ParsedPin window[kWindow];
  unsigned pending = 0;
  unsigned currentEdge = UINT_MAX;
  auto resolve = [&]() {
    for (unsigned k = 0; k < pending; ++k) {
      const ParsedPin& p = window[k];
      const unsigned v = _nodeNameMap.find(p.name, p.hash);
      zovfatal(v < n, "no such node: " << p.name << in.where(p.line));
      if (p.edge != currentEdge) {
        onNet.clear();
        currentEdge = p.edge;
      }
      if (onNet.isBitSet(v)) continue;  // listed before on this net
      switch (p.dir) {
        case 'I':
          _snkPending.emplace_back(v, p.edge);
          break;
        case 'O':
          _srcPending.emplace_back(v, p.edge);
          break;
        case 'B':
          _srcSnkPending.emplace_back(v, p.edge);
          break;
        default:
          zovfatalNow(p.dir << ": unexpected symbol in line " << p.line << in.where(p.line));
      }
      onNet.setBit(v);
      if (verbose) std::cout << "Parsed net " << p.edge << " degree " << p.degree << std::endl;
    }
    pending = 0;
  };
  auto shortOfPins = [&]() {
    resolve();
    zovfatalNow("did not find expected number of node names: the file ends inside a net"
                << in.where());
  };

  // The whole body is read; the counts of the header are checked after.
  for (;;) {
    in.eatHash();
    if (in.atEnd()) break;
    {
      const HGTextInput::Mark at = in.mark();
      const std::string_view tok = in.word();
      in.reset(at);
      if (!HGTextInput::iequals(tok, "NetDegree")) resolve();
    }
    in.needCaseWord("NetDegree");
    in.needWord(":");
    const unsigned degree = in.needUnsigned();
    const std::string_view netName = in.wordOnLine();
    in.skipToEol();
    if (degree < 2) {
      resolve();
      zovfatalNow(" Net of degree 1 found " << (netName.empty() ? "" : " named ") << netName
                                            << "\nThis parser does not allow nets of degree < 2"
                                            << in.where());
    }
    const unsigned e = addEdge(1.0)._index;
    ++netsRead;
    if (names) {
      _netNames.emplace_back(netName);
      if (!netName.empty() && _mapsExist) _netNameMap.assign(netName, e);
    }

    for (unsigned k = 0; k < degree; ++k) {
      in.eatHash();
      if (in.atEnd()) shortOfPins();
      const std::string_view name = in.word();
      if (name == "NetDegree") resolve();
      zovfatal(name != "NetDegree", "did not find expected number of node names" << in.where());
      ++pins;
      ParsedPin& p = window[pending++];
      p.name = name;
      p.hash = HGNameMap::hash(name);
      p.edge = e;
      p.degree = degree;
      p.line = in.line();
      _nodeNameMap.prefetch(p.hash);
      in.skipBlanks();
      if (in.atEol()) {
        --pending;  // the pins before this one are reported first
        resolve();
        zovfatalNow("pin of " << name << " has no direction letter (I, O or B)"
                              << in.where(p.line));
      }
      const char c = in.get();
      p.dir = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      in.skipToEol();
      if (pending == kWindow) resolve();
    }
  }
  resolve();
  zovfatal(pins <= UINT_MAX, "more than 4294967295 pins in " << fileName);
  _numPins = static_cast<unsigned>(pins);
  // Real files carry wrong counts: the body holds.
  zovwarn(pins == numPins,
          "NumPins : " << numPins << " but " << pins << " pins read" << in.where(pinsLine));
  zovwarn(
      numNetsGiven == UINT_MAX || numNetsGiven == netsRead,
      "NumNets : " << numNetsGiven << " but " << netsRead << " nets read" << in.where(countLine));
}

// ---------------------------------------------------------------- .wts

void HGraphFixed::readWts(const char* fileName) {
  zovfatal(_multiWeights.empty(), "multiWeights should be empty");
  // What goes wrong from here on is the file's fault.
  zov_report::UserErrorScope userErrors;
  HGTextInput in;
  openOrDie(in, fileName);
  std::cout << " Reading " << fileName << " ... " << std::endl;
  in.needHeader("wts");
  in.eatHash();
  const HGTextInput::Mark body = in.mark();

  // Weights per node: the numbers after the first entry's name.
  const unsigned k = in.atEnd() ? 0 : countWeightColumns(in);
  zovfatal(k <= 99, "error: there appear to be > 100 weights OR cell names start with numbers"
                        << " (in " << fileName << ")");
  if (k == 0) {
    // Node lines without numbers: unit node weights; net weights are still read.
    setUnitWeights();
  } else {
    _numWeights = k;
    _multiWeights.assign(std::size_t(getNumNodes()) * k, 0.0);
  }

  in.reset(body);
  const unsigned n = getNumNodes(), m = getNumEdges();
  unsigned clashes = 0, capped = 0, unknown = 0;
  for (;;) {
    in.eatHash();
    const std::string_view tok = in.word();
    if (tok.empty()) break;
    const unsigned net = _netNameMap.find(tok);
    const unsigned node = _nodeNameMap.find(tok);
    if (net < m) {
      if (node < n && clashes < 10) {
        ++clashes;
        zovwarn(false, "Node and Net with the same name \""
                           << tok << "\"," << std::endl
                           << "\t .wts preference given to Net." << std::endl
                           << (clashes == 10 ? "This warning has occurred "
                                               "10 times, and will not be "
                                               "repeated.\n"
                                             : ""));
      }
      double w = in.needDouble("net weight");
      zovfatal(std::isfinite(w), "net weight must be a finite number, got " << w << in.where());
      zovfatal(w >= 0, "net weight of " << tok << " must not be negative, got " << w << in.where());
      if (w > 1000) {
        ++capped;
        if (capped <= 5)
          zovwarn(false, "Net weight greater than 1000, it is being set to 1000"
                             << std::endl
                             << "\tOriginal Weight: " << w << std::endl);
        else if (capped == 6)
          zovwarn(
              false,
              "More nets have weight greater than 1000, further warnings are being suppressed.");
        w = 1000;
      }
      _edges[net]->_weight = w;
    } else if (node < n) {
      readNodeWeights(in, *this, node);
    } else if (++unknown <= 10) {
      zovwarn(false, "no node or net named " << tok << ": its weights are passed over" << in.where()
                                             << (unknown == 10 ? "\nFurther unknown names are "
                                                                 "not reported."
                                                               : ""));
    }
    // Anything else on the line (an unknown name's numbers) is passed over.
    in.skipToEol();
  }
}

// ---------------------------------------------------------------- .netD

namespace {
// A made-up node name: 'a' or 'p' and a decimal number without leading
// zeros. Returns false for any other name.
bool parseMadeUpName(std::string_view name, bool& pad, unsigned& num) {
  if (name.size() < 2 || (name[0] != 'a' && name[0] != 'p')) return false;
  if (name[1] == '0' && name.size() > 2) return false;
  pad = name[0] == 'p';
  return HGTextInput::parseUnsigned(name.substr(1), num);
}
}  // namespace

void HGraphFixed::readNetD(const char* fileName) {
  HGTextInput in;
  openOrDie(in, fileName);
  in.skipSpace();
  in.get();  // ignored field
  const unsigned headerPins = in.needUnsigned();
  const unsigned numNets = in.needUnsigned();
  const unsigned numNodes = in.needUnsigned();
  const unsigned padOffset = in.needUnsigned();
  in.skipToEol();
  zovfatal(padOffset < std::max(numNodes, 1u),
           "pad offset " << padOffset << " not below the node count " << numNodes << in.where());
  (void)headerPins;  // finalize counts the pins

  // The body is read before anything is sized by the header: pins are kept
  // as (name kind, number) until the terminal count is settled.
  constexpr unsigned kPadBit = 0x80000000u;
  struct Pin {
    unsigned code;  // number, with kPadBit for a pad
    Relation rel;
  };
  std::vector<Pin> pins;
  // Into pins, one per net begun, after an implicit first net that holds
  // the pins (if any) before the first "s" mark.
  std::vector<std::size_t> netStart{0};
  pins.reserve(in.size() / 6 + 1);
  unsigned begun = 0;
  bool anyPad = false;
  unsigned maxPad = 0, maxCell = 0;
  bool anyCell = false;
  for (;;) {
    in.eatHash();
    const std::string_view name = in.word();
    if (name.empty()) break;
    const std::string_view markTok = in.word();
    if (!markTok.empty() && (markTok[0] == 's' || markTok[0] == 'S')) {
      if (++begun > numNets) {
        zovwarn(false, "line " << in.line() << ": extra edges in .netD file" << in.where());
        begun = numNets;
        // Come back to the start of this line for the trailing check.
        break;
      }
      netStart.push_back(pins.size());
    }
    Relation rel = RelSrcSnk;
    in.skipBlanks();
    if (!in.atEol()) {
      const HGTextInput::Mark at = in.mark();
      const std::string_view dir = in.wordOnLine();
      if (dir.size() == 1) {
        switch (dir[0]) {
          case 'O':
          case 'o':
            rel = RelSrc;
            break;
          case 'I':
          case 'i':
            rel = RelSnk;
            break;
          case 'B':
          case 'b':
          case '1':
            rel = RelSrcSnk;
            break;
          default:
            in.reset(at);
        }
      } else {
        in.reset(at);
      }
    }
    bool pad = false;
    unsigned num = 0;
    zovfatal(parseMadeUpName(name, pad, num) && !(pad && num == 0) && num < kPadBit,
             "no such node: " << name << in.where());
    if (pad) {
      anyPad = true;
      maxPad = std::max(maxPad, num);
    } else {
      anyCell = true;
      maxCell = std::max(maxCell, num);
    }
    pins.push_back({pad ? (num | kPadBit) : num, rel});
    in.skipToEol();
  }
  const bool stoppedEarly = begun == numNets && !in.atEnd();

  // Pads come first; a pad offset of 0 means no pads unless the pins name
  // some (a single cell after its pads).
  const unsigned numTerms =
      padOffset != 0 ? numNodes - padOffset - 1 : (anyPad && numNodes > 0 ? numNodes - 1 : 0);
  const unsigned numCells = numNodes - numTerms;
  zovfatal(!anyPad || maxPad <= numTerms,
           "no such node: p" << maxPad << " (" << numTerms << " pads in " << fileName << ")");
  zovfatal(!anyCell || maxCell < numCells,
           "no such node: a" << maxCell << " (" << numCells << " cells in " << fileName << ")");
  // Nodes without pins (the last cells or pads among them) are valid, but
  // the header may not promise more of them than the file has bytes: that
  // is a damaged header, not a table to allocate.
  const unsigned heldPads = anyPad ? maxPad : 0, heldCells = anyCell ? maxCell + 1 : 0;
  zovfatal(numNodes - heldPads - heldCells <= in.size(),
           "header of " << fileName << " promises " << numNodes << " nodes (" << numTerms
                        << " pads), its pins name only " << heldPads << " pads and " << heldCells
                        << " cells: more than a file of " << in.size() << " bytes describes");

  _numTerminals = numTerms;
  init(numNodes, 0);
  _nodeNames.clear();
  _nodeNames.reserve(numNodes);
  _nodeNameMap.reserve(numNodes);
  for (unsigned i = 0; i < numNodes; ++i) {
    _nodeNames.push_back(makeUpNodeName(i));
    _nodeNameMap.assign(_nodeNames.back(), i);
  }

  netStart.push_back(pins.size());
  for (std::size_t j = 0; j + 1 < netStart.size(); ++j) {
    const std::size_t b = netStart[j], e = netStart[j + 1];
    if (e - b < 2) continue;
    const unsigned edge = addEdge(1.0)._index;
    for (std::size_t k = b; k < e; ++k) {
      const unsigned c = pins[k].code;
      const unsigned node = (c & kPadBit) ? (c & ~kPadBit) - 1 : numTerms + c;
      addPendingPin(pins[k].rel, node, edge);
    }
  }
  if (_namesExist) _netNames.assign(getNumEdges(), std::string());

  zovwarn(begun >= numNets, "missing " << numNets - begun << " nets in .netD file");
  if (!stoppedEarly) in.eatHash();
  zovwarn(in.atEnd(), "trailing lines in .netD file");
}

// ---------------------------------------------------------------- .areM

void HGraphFixed::readAreM(const char* fileName) {
  HGTextInput in;
  openOrDie(in, fileName);
  in.eatHash();
  const HGTextInput::Mark body = in.mark();

  const unsigned k = countWeightColumns(in);
  zovfatal(k <= 99, "error: there appear to be > 100 weights"
                        << " (in " << fileName << ")");
  zovfatal(_multiWeights.empty(), "multiWeights should be empty");
  _numWeights = k;
  _multiWeights.assign(std::size_t(getNumNodes()) * k, 0.0);

  in.reset(body);
  const unsigned n = getNumNodes();
  for (;;) {
    in.eatHash();
    const std::string_view name = in.word();
    if (name.empty()) break;
    const unsigned node = _mapsExist ? _nodeNameMap.find(name) : HGNameMap::npos;
    if (node < n) readNodeWeights(in, *this, node);
    in.skipToEol();
  }
}
