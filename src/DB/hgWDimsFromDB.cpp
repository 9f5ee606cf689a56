/*
 * Builds a sized hypergraph from a design database in a single constructor: cells become nodes,
 * nets become edges, and each net's pins go to one of three queues by direction. finalize() and
 * sortAsDB() run once the queues are filled, and the delay tables come after them because they are
 * indexed through the finished pin arrays. The two helpers just read the database, one giving the
 * terminal count and the other the set of net names to leave out. A database without timing data
 * ends the work before the delay part.
 */
#include "DB/hgWDimsFromDB.h"

#include <cfloat>
#include <fstream>
#include <iostream>
#include <string>
#include <unordered_set>

#include "Constraints/fxTypeConstr.h"
#include "DB/DB.h"
#include "ZovCommon/zovassert.h"

namespace {

// Gives 0 unless the constraints are compactified and have a fixed group; otherwise it is the size
// of that group's placement, which the constructor stores as _numTerminals.
unsigned numFixedFirst(const DB& db) {
  const Constraints& c = db.spatial.constraints;
  if (!c.isCompactified()) return 0;
  const FixedGroupConstraint* fgc = c.getFGC();
  return fgc ? fgc->getSubPlacement().size() : 0;
}

// The names of the design's kill file, empty when it names none or the file
// cannot be opened.
std::unordered_set<std::string> readKillFile(const DB& db) {
  std::unordered_set<std::string> killed;
  std::string path;
  bool found = false;
  // The path is overwritten at each match, so with a.kll and b.KLL in the list b.KLL is read. The
  // ending may stand anywhere in the name, but a mixed-case .Kll does not match.
  for (const std::string& name : db.auxFileNames) {
    if (name.find(".kll") == std::string::npos && name.find(".KLL") == std::string::npos) continue;
    std::cout << " Found potential kill-file name " << name << "...\n";
    found = true;
    if (!name.empty() && name[0] == '/') {
      path = name;
    } else {
      std::cout << " will assume it is in directory " << db.auxDir << "\n";
      // No separator is put in, so auxDir has to end in one.
      path = db.auxDir + name;
    }
  }
  if (!found) {
    std::cout << " HGraphWDimsFromDB: no kill-file name found in DB" << std::endl;
    return killed;
  }
  std::cout << " Trying to open file " << path << " ... " << std::endl;
  std::ifstream in(path);
  if (!in) {
    std::cout << " failed " << std::endl;
    return killed;
  }
  unsigned count = 0;
  std::string word;
  // Net names have any length.
  while (in >> word) {
    killed.insert(word);
    // Counts words read, so a name listed twice counts twice although the set holds it once.
    ++count;
  }
  std::cout << " Read " << count << " nets to kill " << std::endl;
  return killed;
}

}  // namespace

HGraphWDimensionsFromDB::HGraphWDimensionsFromDB(const DB& db)
    : HGraphWDimensions(db.design.getNumCells(), 1, HGraphParameters(), {}, {}) {
  const dbNetlist& nl = db.design;
  const unsigned n = nl.getNumCells();
  _numTerminals = numFixedFirst(db);

  _nodeNames.assign(n, std::string());
  _nodeNameMap.reserve(n);
  for (const dbCell* c : nl._cells) {
    // The cell's own index serves as node index; the pins below rely on this when they store
    // c->_index as nodeIdx.
    const unsigned i = c->_index;
    const dbMasterCell& m = *c->_master;
    _nodeWidths[i] = m._width;
    _nodeHeights[i] = m._height;
    _nodeSymmetries[i] = m._symmetry;
    setWeight(i, m._width * m._height);
    _nodeNames[i] = c->_name.empty() ? "cell" + std::to_string(i) : c->_name;
    _nodeNameMap.assign(_nodeNames[i], i);
  }

  const std::unordered_set<std::string> killed = readKillFile(db);
  _netNameMap.reserve(nl.getNumNets());
  _netNames.reserve(nl.getNumNets());
  // Killed nets are counted too, so these sums are upper bounds for the queues. Four cells with
  // one output and one inout leave room for 4 - 1 - 1 = 2 sinks.
  std::size_t numSrc = 0, numSrcSnk = 0, numCells = 0;
  for (const dbNet* net : nl._nets) {
    numSrc += net->_numOut;
    numSrcSnk += net->_numInOut;
    numCells += net->getNumCells();
  }
  _srcPinQueue.reserve(numSrc);
  _srcSnkPinQueue.reserve(numSrcSnk);
  _snkPinQueue.reserve(numCells - numSrc - numSrcSnk);
  for (const dbNet* net : nl._nets) {
    if (!killed.empty() && killed.count(net->_name)) {
      std::cout << "  killed net " << net->_name << "\n";
      continue;
    }
    // Skipped nets get no edge, so edge indices can fall behind net indices. Names are pushed in
    // step with the edges to keep _netNames[e] the name of edge e.
    const unsigned e = addEdge(net->_weight).getIndex();
    _netNames.push_back(net->_name);
    _netNameMap.assign(net->_name, e);
    const unsigned numCells = net->getNumCells();
    for (unsigned k = 0; k < numCells; ++k) {
      const dbCell* c = net->_cells[k];
      const dbPin* pin = net->commonPin(c);
      zovfatal(pin != nullptr,
               "Net " << net->_name << " lists " << dbCellLabel(*c) << " without a pin on it");
      HGWDimsPin p;
      p.nodeIdx = c->_index;
      p.edgeIdx = e;
      p.pin.x = static_cast<float>(pin->_master->_center.x);
      p.pin.y = static_cast<float>(pin->_master->_center.y);
      // A net's cells are listed outputs first, then inouts, then inputs. With one output and one
      // inout, k = 0 is a source, k = 1 is both and k = 2 onward are sinks.
      if (k < net->_numOut)
        _srcPinQueue.push_back(p);
      else if (k < net->_numOut + net->_numInOut)
        _srcSnkPinQueue.push_back(p);
      else
        _snkPinQueue.push_back(p);
    }
  }
  finalize();
  sortAsDB();

  const dbEasyAccess& ea = db.easyAccess;
  if (!ea._timingPresent) return;
  std::cout << " Will now convert dbSimpleTiming into hgDelayInfo" << std::endl;
  _haveDelayInfo = true;
  _delayConsts[0] = ea._Rint_c;
  _delayConsts[1] = ea._Rint_k;
  _delayConsts[2] = ea._Cint_c;
  _delayConsts[3] = ea._Cint_k;
  _pinDriverRes.assign(_pinOffsets.size(), 0.0);
  _pinSinkCap.assign(_pinOffsets.size(), 0.0);
  for (unsigned i = 0; i < getNumNodes(); ++i) {
    const std::string& name = _nodeNames[i];
    const dbCell* cell = ea.getCellByName(name.c_str());
    const HGFNode& node = getNodeByIdx(i);
    const std::string_view ioPin = ioPinNameOf(*cell);
    const bool fakeIO = !ioPin.empty();
    unsigned k = 0;
    for (const HGFEdge* edge : node.edges()) {
      // k must advance for every edge, also for those left by a continue below, or later edges
      // would write to the wrong pin.
      const unsigned p = _eonPinIdx[_eonFirst[i] + k++];
      if (fakeIO) {
        // Timing data name an IO pin's stand-in by its plain name.
        const auto it = ea._pinTiming.find(std::string(kIOPinCellPrefix) + std::string(ioPin) +
                                           "\tFakedInstantiatedPin");
        if (it == ea._pinTiming.end()) continue;  // both stay 0
        const double r = it->second.resistance, cap = it->second.capacitance;
        // DBL_MAX marks a value that was not given. An IO pin then gets 0, whereas a missing value
        // on a cell's pin ends the run further down.
        _pinDriverRes[p] = r == DBL_MAX ? 0.0 : r;
        _pinSinkCap[p] = cap == DBL_MAX ? 0.0 : cap;
        continue;
      }
      const dbNet* net = ea.getNetByName(_netNames[edge->getIndex()].c_str());
      const dbPin* pin = net->commonPin(cell);
      zovfatal(pin != nullptr, " No common pin!");
      const dbMasterPin& mp = *pin->_master;
      // An inout pin is not an output here, so it gets a capacitance and its resistance stays 0.
      const bool output = mp._type.getDir() == dbMasterPinType::OUTPUT;
      // Outputs of one master share an entry: input A of INVX1 is looked up as INVX1, a tab and A,
      // its output as INVX1, a tab and DRIVER-PIN__.
      const std::string key = cell->_master->_name + "\t" + (output ? "DRIVER-PIN__" : mp._name);
      const auto it = ea._pinTiming.find(key);
      zovfatal(it != ea._pinTiming.end(), "Didn't find pin with combined name : " << key << "\n");
      if (output) {
        zovfatal(it->second.resistance != DBL_MAX,
                 "Driver pin " << mp._name << " does not have drivRes defined\n");
        _pinDriverRes[p] = it->second.resistance;
      } else {
        zovfatal(it->second.capacitance != DBL_MAX,
                 "Sink   pin " << mp._name << " does not have sinkCap defined\n");
        _pinSinkCap[p] = it->second.capacitance;
      }
    }
  }
  std::cout << " hgDelayInfo constructed successfully " << std::endl;
}
