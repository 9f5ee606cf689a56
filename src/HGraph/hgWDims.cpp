/*
 * Builds, copies and finalizes a netlist graph whose nodes have sizes and whose pins have offsets.
 * Pins first wait in pair lists or in queues with offsets; finalize turns them into node and net
 * lists plus two index tables, one ordered by net and one by node, that both point into the shared
 * array _pinOffsets. The tables are addressed by a pin's position in its list, so list order and
 * tables must stay in step. Nets above the pin threshold are recorded before they lose their pins,
 * and wholeNetlist merges them back into a new graph. The remaining methods turn offsets with a
 * node's orientation and derive or sum node sizes.
 */
#include "HGraph/hgWDims.h"

#include <climits>
#include <cmath>
#include <iostream>
#include <span>
#include <utility>

#include "HGraph/hgBigAlloc.h"
#include "ZovCommon/zovassert.h"

const double HGraphWDimensions::DEFAULT_MIN_AR = 0.5;
const double HGraphWDimensions::DEFAULT_MAX_AR = 2.0;

namespace {

// Running sums of `counts`, one entry more than `counts` (the total last).
void prefixSums(const std::vector<unsigned>& counts, std::vector<unsigned>& first) {
  // Counts 2, 0, 3 give 0, 2, 2, 5: entry i is where item i starts, and the entry after it is
  // where it ends.
  first.assign(counts.size() + 1, 0);
  std::size_t total = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    first[i] = static_cast<unsigned>(total);
    total += counts[i];
  }
  // The sum runs in size_t so that it can exceed the unsigned range and be noticed here; entries
  // already narrowed in the loop are then not used.
  zovfatal(total <= UINT_MAX, "more than 4294967295 pins");
  first[counts.size()] = static_cast<unsigned>(total);
}

// One size vector per node, or none at all.
void checkSizeVectors(unsigned numNodes, const std::vector<double>& heights,
                      const std::vector<double>& widths) {
  // Two empty vectors pass both checks; setupUnitDimensions then gives the nodes size 1 by 1.
  zovfatal(widths.size() == heights.size(),
           "HGraphWDims: " << widths.size() << " widths but " << heights.size() << " heights");
  zovfatal(widths.empty() || widths.size() == numNodes,
           "HGraphWDims: " << widths.size() << " sizes for " << numNodes << " nodes");
}

// Returns its argument so that the check can sit in the copy constructor's initializer list and
// run before the base class copies anything.
const HGraphWDimensions& closedForCopy(const HGraphWDimensions& g) {
  zovfatal(g.isFinalized(), "HGraphWDims must be finalized before it is copied");
  return g;
}

// What every constructor but the copy sets up once the nodes exist.
void setupDefaults(HGraphWDimensions& g) {
  // Sizes come first: the centre offsets are halves of them and the default aspect ratios are
  // their quotients. Sizes, pin offsets and symmetries that are already in place are kept, while
  // the soft and macro marks start out false.
  g.setupUnitDimensions();
  g.setupCenterPinOffsets();
  g.setupEmptySymmetries();
  g.setupDefaultSoftNodes();
  g._isMacro.assign(g.getNumNodes(), false);
}

}  // namespace

// ---------------------------------------------------------------- construction

HGraphWDimensions::HGraphWDimensions(const HGraphWDimensions& other)
    : SubHGraph(closedForCopy(other)),
      _nodeHeights(other._nodeHeights),
      _nodeWidths(other._nodeWidths),
      _nodeSymmetries(other._nodeSymmetries),
      _isMacro(other._isMacro),
      _isSoft(other._isSoft),
      _maxAspectRatio(other._maxAspectRatio),
      _minAspectRatio(other._minAspectRatio),
      _pinOffsets(other._pinOffsets),
      _haveDelayInfo(other._haveDelayInfo),
      _pinDriverRes(other._pinDriverRes),
      _pinSinkCap(other._pinSinkCap),
      _noePinIdx(other._noePinIdx),
      _eonPinIdx(other._eonPinIdx),
      _noeFirst(other._noeFirst),
      _eonFirst(other._eonFirst),
      _srcPinQueue(other._srcPinQueue),
      _snkPinQueue(other._snkPinQueue),
      _srcSnkPinQueue(other._srcSnkPinQueue),
      _self(this),
      _nodesFileName(other._nodesFileName),
      _netsFileName(other._netsFileName),
      _leftOutNets(other._leftOutNets) {
  for (int i = 0; i < 4; ++i) _delayConsts[i] = other._delayConsts[i];
  for (int a = 0; a < 2; ++a) _farthestPin[a] = other._farthestPin[a];
  // A mapping of our own: the source may change or drop its one.
  _edgeMapping = other._edgeMapping ? std::make_shared<Mapping>(*other._edgeMapping) : nullptr;
  // The copied pin tables are addressed by list position, so the lists must take the source's
  // order before any offset is looked up.
  adoptListOrder(other);
}

// Leaves the graph open: nets and pins are still to be added and finalize is still to be called.
// The defaults put one centre entry per node at the front of _pinOffsets, and finalize appends
// queued pins behind them.
HGraphWDimensions::HGraphWDimensions(unsigned numNodes, unsigned numWeights,
                                     const HGraphParameters& params,
                                     const std::vector<double>& heights,
                                     const std::vector<double>& widths)
    : SubHGraph(numNodes, numWeights, params), _self(this) {
  checkSizeVectors(numNodes, heights, widths);
  _nodeMapping = Mapping();
  _edgeMapping.reset();
  _nodeHeights = heights;
  _nodeWidths = widths;
  setupDefaults(*this);
}

// Takes over nodes, weights, names and nets of a graph without sizes. Pins carry no offsets here,
// so they all end up at their node's centre.
HGraphWDimensions::HGraphWDimensions(const HGraphFixed& graph, const std::vector<double>& heights,
                                     const std::vector<double>& widths)
    : SubHGraph(graph.getParameters()), _self(this) {
  checkSizeVectors(graph.getNumNodes(), heights, widths);
  _nodeMapping = Mapping();
  _edgeMapping.reset();

  // A deep copy of the graph through its public face.
  const unsigned n = graph.getNumNodes(), w = graph.getNumWeights();
  // Weights lie node by node: with 2 weights per node, weight 1 of node 3 is at 3 * 2 + 1 = 7.
  init(n, w);
  _numTerminals = graph.getNumTerminals();
  for (unsigned i = 0; i < n; ++i)
    for (unsigned k = 0; k < w; ++k) _multiWeights[std::size_t(i) * w + k] = graph.getWeight(i, k);
  const bool names = graph.namesExist();
  if (names) {
    _nodeNames = graph.getNodeNames();
    if (graph.mapsExist()) {
      _nodeNameMap.reserve(n);
      for (unsigned i = 0; i < n; ++i) _nodeNameMap.assign(_nodeNames[i], i);
    }
  }
  // Pins are passed on as index pairs because the node and net objects of the source belong to the
  // source. The three sections are kept apart, so a pin keeps its role as source, sink or both.
  for (const HGFEdge* oe : graph.edges()) {
    HGFEdge& e = addEdge(oe->getWeight());
    for (const HGFNode* v : oe->srcs()) _srcPending.emplace_back(v->getIndex(), e.getIndex());
    for (const HGFNode* v : oe->snks()) _snkPending.emplace_back(v->getIndex(), e.getIndex());
    for (const HGFNode* v : oe->srcSnks()) _srcSnkPending.emplace_back(v->getIndex(), e.getIndex());
    if (names) {
      const std::string name = graph.getNetNameByIndex(oe->getIndex());
      _netNames.push_back(name);
      // A net without a name stays out of the map, where the empty names would all share one key.
      if (!name.empty() && graph.mapsExist()) _netNameMap.assign(name, e.getIndex());
    }
  }
  if (!graph.mapsExist()) clearNameMaps();
  if (!names) clearNames();
  // The base version builds the lists from the pairs. The pin tables follow in setupDefaults,
  // which needs the finished lists and the sizes set below.
  HGraphFixed::finalize();

  _nodeHeights = heights;
  _nodeWidths = widths;
  setupDefaults(*this);
}

HGraphWDimensions::HGraphWDimensions(const char* name1, const char* name2, const char* name3,
                                     const HGraphParameters& params)
    : SubHGraph(params), _self(this) {
  _nodeMapping = Mapping();
  _edgeMapping.reset();
  // Reading only collects; finalize builds the lists, and setupDefaults then fills what is still
  // empty. If finalize placed pins with offsets, _pinOffsets is not empty and those offsets stay.
  readNamedFiles(name1, name2, name3, "HGraphWDims");
  finalize();
  setupDefaults(*this);
}

HGraphWDimensions::~HGraphWDimensions() = default;

// Rewrites the lists of this copy in the order of the source, which must have the same nodes, nets
// and degrees; any difference is fatal. Positions in the copied pin tables then mean the same pins
// as in the source.
void HGraphWDimensions::adoptListOrder(const HGraphWDimensions& other) {
  const unsigned n = getNumNodes(), m = getNumEdges();
  zovfatal(n == other.getNumNodes() && m == other.getNumEdges(),
           "copy of HGraphWDims has " << n << " nodes and " << m << " nets, source "
                                      << other.getNumNodes() << " and " << other.getNumEdges());
  for (unsigned i = 0; i < n; ++i) {
    const HGFNode& src = other.getNodeByIdx(i);
    HGFNode& dst = *_nodes[i];
    std::span<HGFEdge*> list = mutableEdges(dst);
    zovfatal(list.size() == src.getDegree(), "copy of HGraphWDims lost pins of node " << i);
    auto srcList = src.edges();
    // The source's pointers lead to its own nets, so each is translated through its index to the
    // net of this graph.
    for (std::size_t k = 0; k < list.size(); ++k) list[k] = _edges[srcList[k]->getIndex()];
    // A list holds sources, then pins that are both, then sinks. With 2 sources and 1 of both
    // kinds, the second section begins at 2 and the sinks at 3.
    srcSnksBeginOf(dst) = src.getNumSrcEdges();
    snksBeginOf(dst) = src.getNumSrcEdges() + src.getNumSrcSnkEdges();
  }
  // The same for the net side, which _noePinIdx relies on.
  for (unsigned j = 0; j < m; ++j) {
    const HGFEdge& src = other.getEdgeByIdx(j);
    HGFEdge& dst = *_edges[j];
    std::span<HGFNode*> list = mutableNodes(dst);
    zovfatal(list.size() == src.getDegree(), "copy of HGraphWDims lost pins of net " << j);
    auto srcList = src.nodes();
    for (std::size_t k = 0; k < list.size(); ++k) list[k] = _nodes[srcList[k]->getIndex()];
    srcSnksBeginOf(dst) = src.getNumSrcs();
    snksBeginOf(dst) = src.getNumSrcs() + src.getNumSrcSnks();
  }
}

// ---------------------------------------------------------------- finalize

void HGraphWDimensions::finalize() {
  if (_param.verbosity.forActions > 5) std::cout << "Finalizing HGWDims" << std::endl;
  zovfatal(!_finalized, "cannot run finalize twice");

  // Pins given as plain pairs have no offsets and go through the base class; pins from the queues
  // carry offsets and take the longer path below. A graph may use one kind or the other, not both.
  if (!_srcPending.empty() || !_snkPending.empty() || !_srcSnkPending.empty()) {
    zovfatal(_srcPinQueue.empty() && _snkPinQueue.empty() && _srcSnkPinQueue.empty(),
             "Error: both HGraph and HGWDims node-net pairs are populated");
    // Has to run while the pending pins are still there and the nets still have their input
    // numbers.
    keepLeftOutNets();
    HGraphFixed::finalize();
    // Tables made for the nodes before these pins existed would point past
    // their ends: every pin goes to its node's centre instead. (Without sizes
    // yet, the constructor does this once they are set.)
    const bool stale = _noeFirst.size() != getNumEdges() + 1 || _noeFirst.back() != _numPins;
    if (stale && _nodeWidths.size() == getNumNodes() && _nodeHeights.size() == getNumNodes()) {
      // Cleared first because setupCenterPinOffsets returns at once when offsets exist.
      _pinOffsets.clear();
      setupCenterPinOffsets();
    }
    createIdentityMappings();
    return;
  }

  const unsigned n = getNumNodes();
  // The order of the sections in every list: sources, both, sinks.
  std::vector<HGWDimsPin>* const queues[3] = {&_srcPinQueue, &_srcSnkPinQueue, &_snkPinQueue};

  std::vector<unsigned> edgeCounts;
  hgReserveHuge(edgeCounts, getNumEdges());
  edgeCounts.assign(getNumEdges(), 0);
  for (const std::vector<HGWDimsPin>* q : queues)
    for (const HGWDimsPin& p : *q) {
      // UINT_MAX marks a pin without a net; it is skipped here and again when pins are placed.
      if (p.edgeIdx == UINT_MAX) continue;
      // Later loops index nodes and nets with these numbers unchecked, so a bad one has to stop
      // here.
      zovfatal(p.nodeIdx < n && p.edgeIdx < edgeCounts.size(),
               "pending pin (node " << p.nodeIdx << ", edge " << p.edgeIdx << ") out of range: "
                                    << n << " nodes, " << edgeCounts.size() << " edges");
      ++edgeCounts[p.edgeIdx];
    }

  // Comes before dropBigEdges, since the record refers to the nets by their input numbers, weights
  // and names.
  keepLeftOutNets();
  if (_param.removeBigNets) {
    std::cout << "Removing nets..." << std::endl;
    std::vector<unsigned> newIndex;
    // newIndex maps old net numbers to new ones, and the queued pins are renumbered with it. A pin
    // whose net number becomes UINT_MAX is passed over from then on.
    const unsigned removed = dropBigEdges(edgeCounts, newIndex, true);
    if (removed)
      for (std::vector<HGWDimsPin>* q : queues)
        for (HGWDimsPin& p : *q)
          if (p.edgeIdx != UINT_MAX) p.edgeIdx = newIndex[p.edgeIdx];
    std::cout << "Thresholding " << removed << " Net(s) away." << std::endl;
  }

  // Nets above the threshold keep no pins; the pin count and the tables hold
  // only the pins that are attached.
  const unsigned m = getNumEdges();
  const std::vector<unsigned char> keep = keptEdges(edgeCounts);
  // Counted over kept pins only: _eonPinIdx is sized by the total of the net side, so both sides
  // must add up to the same number.
  std::vector<unsigned> nodeCounts;
  hgReserveHuge(nodeCounts, n);
  nodeCounts.assign(n, 0);
  for (const std::vector<HGWDimsPin>* q : queues)
    for (const HGWDimsPin& p : *q)
      if (p.edgeIdx != UINT_MAX && keep[p.edgeIdx]) ++nodeCounts[p.nodeIdx];

  allocateIncidence(nodeCounts, edgeCounts);
  hgReserveHuge(_noeFirst, std::size_t(m) + 1);
  hgReserveHuge(_eonFirst, std::size_t(n) + 1);
  // Nets with 2, 3 and 2 pins start at slots 0, 2 and 5, and the closing entry 7 is the total.
  // _eonFirst does the same for the nodes.
  prefixSums(edgeCounts, _noeFirst);
  prefixSums(nodeCounts, _eonFirst);
  const unsigned total = _noeFirst[m];
  hgReserveHuge(_noePinIdx, total);
  hgReserveHuge(_eonPinIdx, total);
  _noePinIdx.assign(total, 0);
  _eonPinIdx.assign(total, 0);
  // New offsets go behind the entries already there, such as the per-node centres from the
  // constructor. Reserving for both keeps push_back from moving the array while pins are placed.
  hgReserveHuge(_pinOffsets, _pinOffsets.size() + total);

  // The pins' nodes lie scattered: each pin's node, its list slot and its
  // table slot are loaded some pins ahead, in three steps that each need the
  // one before.
  constexpr std::size_t kAhead = 8;
  // Attaches the pins of one queue in their order and gives each its own entry in _pinOffsets.
  // Called once per section; the prefetches affect speed only.
  auto place = [&](const std::vector<HGWDimsPin>& q) {
    const HGWDimsPin* const pins = q.data();
    const std::size_t count = q.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (i + 3 * kAhead < count) {
        const unsigned v = pins[i + 3 * kAhead].nodeIdx;
        // The range test is needed even after the check above, because pins without a net were
        // skipped there and may hold any node number.
        if (v < n) __builtin_prefetch(&_nodes[v]);
      }
      if (i + 2 * kAhead < count) {
        const unsigned v = pins[i + 2 * kAhead].nodeIdx;
        if (v < n) {
          __builtin_prefetch(_nodes[v]);
          __builtin_prefetch(&_eonFirst[v]);
        }
      }
      if (i + kAhead < count) {
        const unsigned v = pins[i + kAhead].nodeIdx;
        if (v < n) {
          const std::span<HGFEdge*> list = mutableEdges(*_nodes[v]);
          // The address just behind the pins attached so far, where the next one will be written.
          __builtin_prefetch(list.data() + list.size(), 1);
          const std::size_t slot = std::size_t(_eonFirst[v]) + list.size();
          // The slot can equal total, for instance for a last node that has no kept pins, and then
          // there is nothing to load.
          if (slot < total) __builtin_prefetch(&_eonPinIdx[slot], 1);
        }
      }
      const HGWDimsPin& p = pins[i];
      if (p.edgeIdx == UINT_MAX || !keep[p.edgeIdx]) continue;
      HGFNode* node = _nodes[p.nodeIdx];
      HGFEdge* edge = _edges[p.edgeIdx];
      const unsigned entry = static_cast<unsigned>(_pinOffsets.size());
      // The degree before attachPin is the position this pin is about to take. With _eonFirst at 5
      // and two pins attached, the entry goes to slot 7. Calling attachPin earlier would shift
      // both slots by one.
      _eonPinIdx[_eonFirst[p.nodeIdx] + node->getDegree()] = entry;
      _noePinIdx[_noeFirst[p.edgeIdx] + edge->getDegree()] = entry;
      attachPin(node, edge);
      _pinOffsets.push_back(p.pin);
    }
  };
  // Closing a section fixes its end at the pins attached so far, so each close must stand between
  // the queue it ends and the next one.
  place(_srcPinQueue);
  closeSrcSections();
  place(_srcSnkPinQueue);
  closeSrcSnkSections();
  place(_snkPinQueue);

  // Swapping with an empty vector gives the memory back; clear would keep the capacity.
  for (std::vector<HGWDimsPin>* q : queues) std::vector<HGWDimsPin>().swap(*q);

  completeFinalize();
  needNames();
  createIdentityMappings();
}

void HGraphWDimensions::keepLeftOutNets() {
  // Records each net that the threshold strips, with its input number, weight, name and pins, so
  // that wholeNetlist can restore it. An earlier record is discarded, and without a threshold the
  // record stays empty.
  _leftOutNets = LeftOutNets();
  if (_param.netThreshold == UINT_MAX) return;
  const unsigned m = getNumEdges();
  const PinList* const pairs[3] = {&_srcPending, &_srcSnkPending, &_snkPending};
  const std::vector<HGWDimsPin>* const queues[3] = {&_srcPinQueue, &_srcSnkPinQueue, &_snkPinQueue};
  // Pins come either as node-net pairs or with offsets.
  _leftOutNets.atCentres = !pairs[0]->empty() || !pairs[1]->empty() || !pairs[2]->empty();
  std::vector<unsigned> counts(m, 0);
  for (int s = 0; s < 3; ++s) {
    for (const PendingPin& p : *pairs[s])
      if (p.second < m) ++counts[p.second];
    for (const HGWDimsPin& p : *queues[s])
      if (p.edgeIdx < m) ++counts[p.edgeIdx];
  }
  // Overwriting in place works because counts[j] is read before number[j] is set. If nets 2 and 5
  // are stripped, they get the numbers 0 and 1, and the other entries become UINT_MAX.
  std::vector<unsigned>& number = counts;  // reused: the left-out number of a net
  for (unsigned j = 0; j < m; ++j) {
    if (!isStripped(counts[j])) {
      number[j] = UINT_MAX;
      continue;
    }
    number[j] = static_cast<unsigned>(_leftOutNets.weights.size());
    _leftOutNets.weights.push_back(_edges[j]->getWeight());
    // Ascending input numbers, which the merge in wholeNetlist relies on.
    _leftOutNets.index.push_back(j);
    _leftOutNets.names.push_back(j < _netNames.size() ? _netNames[j] : std::string());
  }
  if (_leftOutNets.weights.empty()) return;
  // Tells the two cases apart: the nets are gone from the numbering, or they keep their places
  // without pins.
  _leftOutNets.removed = _param.removeBigNets;
  for (int s = 0; s < 3; ++s) {
    // Kept by section, with the left-out number as net. Pins from pairs get an empty point, which
    // leftOutPin replaces by the centre.
    std::vector<HGWDimsPin>& kept = _leftOutNets.pins[s];
    for (const PendingPin& p : *pairs[s])
      if (p.second < m && number[p.second] != UINT_MAX)
        kept.push_back({p.first, number[p.second], PinPoint()});
    for (const HGWDimsPin& p : *queues[s])
      if (p.edgeIdx < m && number[p.edgeIdx] != UINT_MAX)
        kept.push_back({p.nodeIdx, number[p.edgeIdx], p.pin});
  }
}

PinPoint HGraphWDimensions::leftOutPin(const HGWDimsPin& p) const {
  // Centres are worked out on request from the node's present size, not stored, so they stay right
  // when sizes change after finalize. Pins of soft nodes are centred as well; the half sizes of
  // the pin shape are kept.
  PinPoint pin = p.pin;
  if (_leftOutNets.atCentres || (p.nodeIdx < _isSoft.size() && _isSoft[p.nodeIdx])) {
    pin.x = static_cast<float>(_nodeWidths[p.nodeIdx] / 2);
    pin.y = static_cast<float>(_nodeHeights[p.nodeIdx] / 2);
  }
  return pin;
}

std::unique_ptr<HGraphWDimensions> HGraphWDimensions::wholeNetlist() const {
  const LeftOutNets& left = _leftOutNets;
  const unsigned numLeft = getNumLeftOutNets();
  // Null tells the caller that this graph is already the whole netlist and can be used directly.
  if (numLeft == 0) return nullptr;
  const unsigned n = getNumNodes(), m = getNumEdges();
  // No threshold, and the lists in this graph's order.
  HGraphParameters params = _param;
  // With no threshold, finalize of the new graph strips nothing and records no left-out nets, so
  // its own wholeNetlist returns null.
  params.netThreshold = UINT_MAX;
  params.removeBigNets = false;
  params.nodeSortMethod = HGraphParameters::NoSort;
  params.edgeSortMethod = HGraphParameters::NoSort;
  auto g = std::make_unique<HGraphWDimensions>(n, _numWeights, params, _nodeHeights, _nodeWidths);
  // Set after construction, because the constructor fills these fields with defaults.
  g->_numTerminals = _numTerminals;
  g->_multiWeights = _multiWeights;
  g->_nodeSymmetries = _nodeSymmetries;
  g->_isMacro = _isMacro;
  g->_isSoft = _isSoft;
  g->_minAspectRatio = _minAspectRatio;
  g->_maxAspectRatio = _maxAspectRatio;
  if (_namesExist) g->_nodeNames = _nodeNames;
  // Gives one entry per node, empty ones when this graph has no names.
  g->_nodeNames.resize(n);

  std::vector<HGWDimsPin>* const queues[3] = {&g->_srcPinQueue, &g->_srcSnkPinQueue,
                                              &g->_snkPinQueue};
  std::size_t sizes[3] = {left.pins[0].size(), left.pins[1].size(), left.pins[2].size()};
  for (const HGFEdge* e : _edges) {
    sizes[0] += e->getNumSrcs();
    sizes[1] += e->getNumSrcSnks();
    sizes[2] += e->getDegree() - e->getNumSrcs() - e->getNumSrcSnks();
  }
  for (int s = 0; s < 3; ++s) queues[s]->reserve(sizes[s]);
  const bool tables = _noeFirst.size() == std::size_t(m) + 1;
  // Removed nets are missing from m and must be added; nets that only lost their pins are still
  // counted in it.
  const unsigned total = left.removed ? m + numLeft : m;
  std::vector<unsigned> wholeIndex(numLeft);
  unsigned j = 0, k = 0;
  for (unsigned at = 0; at < total; ++at) {
    // Merges two ascending sequences. With 3 placed nets and removed net 1, the new nets 0 to 3
    // are placed net 0, the left-out net, placed net 1 and placed net 2.
    if (k < numLeft && left.index[k] == at) {
      g->addEdge(left.weights[k]);
      g->_netNames.push_back(left.names[k]);
      wholeIndex[k++] = at;
      if (!left.removed) ++j;  // its place here, without pins
      continue;
    }
    zovfatal(j < m, "net " << at << " of the whole netlist is neither placed nor left out");
    const HGFEdge& e = *_edges[j];
    g->addEdge(e.getWeight());
    g->_netNames.push_back(getNetNameByIndex(j));
    // Positions below srcEnd are sources and those below srcSnkEnd are both; this picks the queue
    // for each pin.
    const unsigned srcEnd = e.getNumSrcs(), srcSnkEnd = srcEnd + e.getNumSrcSnks();
    const auto list = e.nodes();
    for (unsigned p = 0; p < list.size(); ++p) {
      const unsigned v = list[p]->getIndex();
      PinPoint pin;
      // The table entry brings the pin's half sizes along; without a table, the pin is a point at
      // the node's centre.
      if (tables) {
        pin = nodesOnEdgePinPoint(p, j);
      } else {
        pin.x = static_cast<float>(_nodeWidths[v] / 2);
        pin.y = static_cast<float>(_nodeHeights[v] / 2);
      }
      queues[p < srcEnd ? 0 : p < srcSnkEnd ? 1 : 2]->push_back({v, at, pin});
    }
    ++j;
  }
  zovfatal(j == m && k == numLeft,
           "the whole netlist misses nets: " << m - j << " placed, " << numLeft - k << " left out");
  // Appending these last leaves the pin order within a net alone, as the pins of a net come either
  // all from here or all from the loop above.
  for (int s = 0; s < 3; ++s)
    for (const HGWDimsPin& p : left.pins[s])
      queues[s]->push_back({p.nodeIdx, wholeIndex[p.edgeIdx], leftOutPin(p)});
  g->finalize();
  // Names as here; nothing is looked up by name.
  g->clearNameMaps();
  if (!_namesExist) g->clearNames();
  return g;
}

bool HGraphWDimensions::isConsistent() const {
  zovfatal(_finalized, "HGraphWDims was not finalized");
  return HGraphFixed::isConsistent();
}

// ---------------------------------------------------------------- set-up

void HGraphWDimensions::setupUnitDimensions() {
  if (!_nodeWidths.empty()) return;
  _nodeWidths.assign(getNumNodes(), 1.0);
  _nodeHeights.assign(getNumNodes(), 1.0);
}

void HGraphWDimensions::setupCenterPinOffsets() {
  // Existing offsets are left as they are; a caller that wants new tables clears them first.
  if (!_pinOffsets.empty()) return;
  const unsigned n = getNumNodes(), m = getNumEdges();
  std::size_t pins = 0;
  for (const HGFNode* v : _nodes) pins += v->getDegree();
  _noePinIdx.assign(pins, 0);
  _eonPinIdx.assign(pins, 0);
  _noeFirst.assign(std::size_t(m) + 1, 0);
  _eonFirst.assign(std::size_t(n) + 1, 0);

  // One entry per node, not per pin: all pins of node j share entry j, so a change made through
  // one of them is seen by the others.
  _pinOffsets.resize(n);
  for (unsigned j = 0; j < n; ++j) {
    _pinOffsets[j].x = static_cast<float>(_nodeWidths[j] / 2);
    _pinOffsets[j].y = static_cast<float>(_nodeHeights[j] / 2);
    _pinOffsets[j].halfWidth = 0.0f;
    _pinOffsets[j].halfHeight = 0.0f;
  }
  unsigned slot = 0;
  for (unsigned j = 0; j < n; ++j) {
    _eonFirst[j] = slot;
    // Nodes of degree 2 and 1 give the indices 0, 0, 1 and the starts 0, 2, 3.
    for (unsigned k = 0; k < _nodes[j]->getDegree(); ++k) _eonPinIdx[slot++] = j;
  }
  _eonFirst[n] = slot;
  slot = 0;
  for (unsigned e = 0; e < m; ++e) {
    _noeFirst[e] = slot;
    // The node's index serves as the entry number because entry j belongs to node j.
    for (const HGFNode* v : _edges[e]->nodes()) _noePinIdx[slot++] = v->getIndex();
  }
  // The closing entry is the pin count, which finalize compares with _numPins to detect old
  // tables.
  _noeFirst[m] = slot;
}

void HGraphWDimensions::setupEmptySymmetries() {
  // Symmetries of the right number are kept; any other number is replaced by one default entry per
  // node.
  if (_nodeSymmetries.size() != getNumNodes()) _nodeSymmetries.assign(getNumNodes(), Symmetry());
}

void HGraphWDimensions::setupDefaultSoftNodes() {
  const unsigned n = getNumNodes();
  // No node is soft at first, and both ratio limits equal the present width over height, so 6 by 3
  // gives 2 and 2. The sizes must be set before this.
  _isSoft.assign(n, false);
  _maxAspectRatio.resize(n);
  _minAspectRatio.resize(n);
  for (unsigned i = 0; i < n; ++i)
    _maxAspectRatio[i] = _minAspectRatio[i] = _nodeWidths[i] / _nodeHeights[i];
}

void HGraphWDimensions::makeCenterPinOffsets() {
  for (unsigned i = 0; i < getNumNodes(); ++i) centerPinsOf(i);
}

void HGraphWDimensions::centerPinsOf(unsigned nodeIdx) {
  const unsigned deg = _nodes[nodeIdx]->getDegree();
  // A node without pins has no table slots to write.
  if (deg == 0) return;
  const float cx = static_cast<float>(_nodeWidths[nodeIdx] / 2);
  const float cy = static_cast<float>(_nodeHeights[nodeIdx] / 2);
  for (unsigned k = 0; k < deg; ++k) {
    // Goes through the index table, so it works for shared and for separate entries. Only the
    // position changes; the half sizes stay.
    PinPoint& p = _pinOffsets[_eonPinIdx[_eonFirst[nodeIdx] + k]];
    p.x = cx;
    p.y = cy;
  }
}

// ---------------------------------------------------------------- pin offsets

void HGraphWDimensions::calcRealOffset(unsigned nodeIdx, Point& offset,
                                       const Orient& orient) const {
  // Takes an offset from the corner of the unturned node and returns it from the corner of the
  // turned one, whose box is h by w after a quarter turn. The coordinates are copied first because
  // offset is overwritten.
  const double w = _nodeWidths[nodeIdx], h = _nodeHeights[nodeIdx];
  const double x = offset.x, y = offset.y;
  // Mirror about the vertical axis first (flipped orientations), then turn;
  // each coordinate is reflected at most once.
  if (orient.isFaceUp()) {
    switch (orient.getRotation()) {
      case 0:
        offset = Point(x, y);
        break;  // N
      case 1:
        // For a node 10 wide and 4 high, (2, 1) becomes (1, 8) in a box 4 wide and 10 high.
        offset = Point(y, w - x);
        break;  // E
      case 2:
        offset = Point(w - x, h - y);
        break;  // S
      default:
        offset = Point(h - y, x);
        break;  // W
    }
  } else {
    switch (orient.getRotation()) {
      case 0:
        offset = Point(w - x, y);
        break;  // FN
      case 1:
        // The mirror gives w - x, and the turn takes that from w again, which leaves x: (2, 1)
        // becomes (1, 2).
        offset = Point(y, x);
        break;  // FE
      case 2:
        offset = Point(x, h - y);
        break;  // FS
      default:
        offset = Point(h - y, w - x);
        break;  // FW
    }
  }
}

void HGraphWDimensions::calcNOrientOffset(unsigned nodeIdx, Point& offset,
                                          const Orient& orient) const {
  // The inverse of calcRealOffset, with w and h still those of the unturned node. Cases 1 and 3
  // face up and case 3 flipped need formulas of their own; the others undo themselves.
  const double w = _nodeWidths[nodeIdx], h = _nodeHeights[nodeIdx];
  const double x = offset.x, y = offset.y;
  if (orient.isFaceUp()) {
    switch (orient.getRotation()) {
      case 0:
        offset = Point(x, y);
        break;  // N
      case 1:
        // Undoes the example above: with w = 10, (1, 8) becomes (10 - 8, 1) = (2, 1).
        offset = Point(w - y, x);
        break;  // E
      case 2:
        offset = Point(w - x, h - y);
        break;  // S
      default:
        offset = Point(y, h - x);
        break;  // W
    }
  } else {
    switch (orient.getRotation()) {
      case 0:
        offset = Point(w - x, y);
        break;  // FN
      case 1:
        offset = Point(y, x);
        break;  // FE
      case 2:
        offset = Point(x, h - y);
        break;  // FS
      default:
        offset = Point(w - y, h - x);
        break;  // FW
    }
  }
}

void HGraphWDimensions::updateNOEPinOffsets(unsigned k, unsigned edgeIdx, Point offset) {
  // Expects the offset for the unturned node. Both index tables lead to the same entry, so the
  // change also shows when the pin is reached from its node; the value is narrowed to single
  // precision.
  PinPoint& p = _pinOffsets[_noePinIdx[_noeFirst[edgeIdx] + k]];
  p.x = static_cast<float>(offset.x);
  p.y = static_cast<float>(offset.y);
}

void HGraphWDimensions::updateEONPinOffsets(unsigned k, unsigned nodeIdx, Point offset) {
  // The same entry reached from the node's side, with k the position in the node's list of nets.
  PinPoint& p = _pinOffsets[_eonPinIdx[_eonFirst[nodeIdx] + k]];
  p.x = static_cast<float>(offset.x);
  p.y = static_cast<float>(offset.y);
}

Point HGraphWDimensions::nodesOnEdgePinOffset(unsigned k, unsigned edgeIdx, Orient orient) const {
  const PinPoint& p = nodesOnEdgePinPoint(k, edgeIdx);
  Point off(p.x, p.y);
  // Position k names the same pin in the net's node list and in the table, which gives the node
  // whose size the turn needs.
  calcRealOffset(_edges[edgeIdx]->nodes()[k]->getIndex(), off, orient);
  return off;
}

namespace {

// Turns the pin's centre with its node and puts the pin's rectangle around it. A pin without
// extent gives a box of a single point.
BBox pinBox(const HGraphWDimensions& hg, unsigned nodeIdx, const PinPoint& p, Orient orient) {
  Point c(p.x, p.y);
  hg.calcRealOffset(nodeIdx, c, orient);
  if (p.halfWidth == 0.0f && p.halfHeight == 0.0f) return BBox(c.x, c.y, c.x, c.y);
  double hw = p.halfWidth, hh = p.halfHeight;
  // After a quarter turn, a pin with half sizes 3 and 1 reaches 1 sideways and 3 upwards.
  if (orient.isRotated90()) std::swap(hw, hh);
  return BBox(c.x - hw, c.y - hh, c.x + hw, c.y + hh);
}

}  // namespace

BBox HGraphWDimensions::nodesOnEdgePinOffsetBBox(unsigned k, unsigned edgeIdx,
                                                 Orient orient) const {
  return pinBox(*this, _edges[edgeIdx]->nodes()[k]->getIndex(), nodesOnEdgePinPoint(k, edgeIdx),
                orient);
}

BBox HGraphWDimensions::edgesOnNodePinOffsetBBox(unsigned k, unsigned nodeIdx,
                                                 Orient orient) const {
  return pinBox(*this, nodeIdx, edgesOnNodePinPoint(k, nodeIdx), orient);
}

// ---------------------------------------------------------------- sizes

void HGraphWDimensions::setNodeDims(double rowHeight) {
  for (unsigned i = 0; i < getNumNodes(); ++i) {
    const double area = getWeight(i, 0);
    // Written as a negation so that a NaN is skipped too; such nodes keep their size. Otherwise,
    // an area of 30 at row height 10 gives a width of 3. Pin offsets are not adjusted.
    if (!(area > 0.0)) continue;
    _nodeHeights[i] = rowHeight;
    _nodeWidths[i] = area / rowHeight;
  }
}

void HGraphWDimensions::setNodeDimsMacros(double rowHeight) {
  // Below 1 the height would truncate to 0, and hInt is the divisor of a remainder further down.
  zovfatal(rowHeight >= 1.0,
           "setNodeDimsMacros needs a row height of at least 1, got " << rowHeight);
  if (_isMacro.size() < getNumNodes()) _isMacro.resize(getNumNodes(), false);
  const double h = rowHeight;
  const long long hInt = static_cast<long long>(h);
  for (unsigned i = 0; i < getNumNodes(); ++i) {
    const double area = getWeight(i, 0);
    if (!(area > 0.0)) continue;
    // A node stays one row high while its width is under 15 row heights. At height 10, an area of
    // 1000 gives a width of 100, below 150, while an area of 1500 reaches the limit and becomes a
    // block.
    if (15.0 * h > area / h) {
      _nodeHeights[i] = std::nearbyint(h);
      _nodeWidths[i] = std::nearbyint(area / h);
      continue;
    }
    // A block: the side moved to a multiple of the row height.
    const double s = std::nearbyint(std::sqrt(area));
    // The distance above the last multiple decides the direction, and a tie goes up. At height 10,
    // area 1800 gives side 42, rest 2, height 40 and width 45; area 2000 gives side 45, rest 5,
    // height 50 and width 40. The side exceeds three rows here, so the height cannot reach 0.
    const double r = static_cast<double>(static_cast<long long>(s) % hInt);
    const double height = h * 0.5 > r ? std::nearbyint(s - r) : std::nearbyint(h - r + s);
    _nodeHeights[i] = height;
    _nodeWidths[i] = std::nearbyint(area / height);
    // Terminals get the new size as well but are not marked.
    if (i >= _numTerminals) _isMacro[i] = true;
  }
}

void HGraphWDimensions::markNodesAsMacro(double maxWidth, double maxHeight) {
  if (_isMacro.size() < getNumNodes()) _isMacro.resize(getNumNodes(), false);
  // One side above its limit is enough, and a side equal to it is not. Marks are only added;
  // earlier ones stay.
  for (unsigned i = _numTerminals; i < getNumNodes(); ++i)
    if (_nodeWidths[i] > maxWidth || _nodeHeights[i] > maxHeight) _isMacro[i] = true;
}

double HGraphWDimensions::getNodesArea() const {
  double area = 0.0;
  // Starts behind the terminals, which take the lowest indices and do not count as area.
  for (unsigned i = _numTerminals; i < getNumNodes(); ++i) area += _nodeWidths[i] * _nodeHeights[i];
  return area;
}

double HGraphWDimensions::getAvgNodeWidth() const {
  double sum = 0.0;
  for (unsigned i = _numTerminals; i < getNumNodes(); ++i) sum += _nodeWidths[i];
  // Needs at least one node that is not a terminal, since their number is the divisor.
  return sum / static_cast<double>(getNumNodes() - _numTerminals);
}

double HGraphWDimensions::getAvgNodeHeight() const {
  double sum = 0.0;
  for (unsigned i = _numTerminals; i < getNumNodes(); ++i) sum += _nodeHeights[i];
  return sum / static_cast<double>(getNumNodes() - _numTerminals);
}
