/*
 * Builds the netlist hypergraph from nodes, edges and pending pins, and answers questions about
 * its weights, names and connectivity. The building constructors, like callers adding pins by
 * hand, only record (node, edge) index pairs. finalize then counts them, drops or strips nets
 * above the threshold, sizes the two incidence pools and fills them section by section. Names and
 * the name-to-index maps are separate state with a flag each, and the maps must be cleared before
 * the names. Degree and pin counts are cached in the base class and recomputed while they are 0.
 */
#include "HGraph/hgFixed.h"

#include <algorithm>
#include <exception>
#include <iostream>

#include "ZovCommon/zovassert.h"

// ---------------------------------------------------------------- nodes, nets

std::string HGFNode::getName() const {
  // The made-up name also serves a graph that has names but none stored yet for this index. A
  // stored empty name is returned as it is.
  const HGraphFixed& g = *_graph;
  if (g._namesExist && _index < g._nodeNames.size()) return g._nodeNames[_index];
  return g.makeUpNodeName(_index);
}

// Linear search by pointer through one section, so the cost grows with the number of nets there.
// Before finalize every section is empty and the answer is false.
bool HGFNode::isEdgeSrc(const HGFEdge* e) const {
  auto s = srcEdges();
  return std::find(s.begin(), s.end(), e) != s.end();
}
bool HGFNode::isEdgeSnk(const HGFEdge* e) const {
  auto s = snkEdges();
  return std::find(s.begin(), s.end(), e) != s.end();
}
bool HGFNode::isEdgeSrcSnk(const HGFEdge* e) const {
  auto s = srcSnkEdges();
  return std::find(s.begin(), s.end(), e) != s.end();
}

// The same question from the net's side. finalize enters each kept pin in both lists, so either
// side can be asked, and the shorter list is the cheaper one.
bool HGFEdge::isNodeSrc(const HGFNode* n) const {
  auto s = srcs();
  return std::find(s.begin(), s.end(), n) != s.end();
}
bool HGFEdge::isNodeSnk(const HGFNode* n) const {
  auto s = snks();
  return std::find(s.begin(), s.end(), n) != s.end();
}
bool HGFEdge::isNodeSrcSnk(const HGFNode* n) const {
  auto s = srcSnks();
  return std::find(s.begin(), s.end(), n) != s.end();
}

// ---------------------------------------------------------------- construction

HGraphFixed::HGraphFixed(const HGraphParameters& params) : HGraphBase(params) {}

HGraphFixed::HGraphFixed(unsigned numNodes, unsigned numWeights, const HGraphParameters& params)
    : HGraphBase(params) {
  init(numNodes, numWeights);
}

// Every pin of this form becomes a source. With edgeStarts {0, 2, 5}, edge 0 takes pins 0 and 1
// and edge 1 takes pins 2 to 4. A null weight array means weight 1 throughout, and the two unnamed
// parameters are ignored.
HGraphFixed::HGraphFixed(const int* edgeStarts, const int* pinNodes, const double* edgeWeights,
                         const double* nodeWeights, int numNodes, int, int numEdges, bool)
    : HGraphBase(HGraphParameters()) {
  // Checked before the casts below, where a negative count would turn into a huge unsigned one.
  zovfatal(numNodes >= 0 && numEdges >= 0, "negative node or edge count");
  init(static_cast<unsigned>(numNodes), 1);
  for (unsigned i = 0; i < unsigned(numNodes); ++i)
    _multiWeights[i] = nodeWeights ? nodeWeights[i] : 1.0;
  int k = 0;
  for (int i = 0; i < numEdges; ++i) {
    HGFEdge& e = addEdge(edgeWeights ? edgeWeights[i] : 1.0);
    const int end = edgeStarts[i + 1];
    // An end equal to k is allowed and gives a net without pins.
    zovfatal(end >= k, "edge " << i << " ends before it starts");
    for (; k < end; ++k) {
      zovfatal(pinNodes[k] >= 0 && pinNodes[k] < numNodes,
               "pin " << k << " names node " << pinNodes[k] << " of " << numNodes);
      _srcPending.emplace_back(static_cast<unsigned>(pinNodes[k]), e._index);
    }
  }
  // Cleared before finalize, so that completeFinalize makes no name slots and the destructor does
  // not compare name counts.
  _namesExist = false;
  _mapsExist = false;
  // A virtual call inside a constructor runs the version of this class, and so do the virtual
  // calls finalize makes. Overrides in a derived graph do not take part here.
  finalize();
}

// Nodes, edges and pools belong to the source, so the copy rebuilds its own through pending pins
// and finalize instead of copying pointers. Pins are read from the source's incidence lists; any
// still pending there are not carried over.
HGraphFixed::HGraphFixed(const HGraphFixed& other) : HGraphBase(other._param) {
  // Must come first: init zeroes the weights and resets counters and name flags, which would wipe
  // values copied earlier.
  init(other.getNumNodes(), other._numWeights);
  _numPins = other._numPins;
  _numTerminals = other._numTerminals;
  _sparseWeights = other._sparseWeights;
  _maxNodeDegree = other._maxNodeDegree;
  _maxEdgeDegree = other._maxEdgeDegree;
  _numNodesSortedByWeights = other._numNodesSortedByWeights;
  _nodesSortedByWeights = other._nodesSortedByWeights;
  _numNodesSortedByDegrees = other._numNodesSortedByDegrees;
  _nodesSortedByDegrees = other._nodesSortedByDegrees;
  _numTooBigNets = other._numTooBigNets;
  _savedTermWeights = other._savedTermWeights;
  // Depth and saved weights travel together, so a copy taken while terminal weights are zeroed can
  // reinstate them by itself.
  _zeroOutDepth = other._zeroOutDepth;
  _multiWeights = other._multiWeights;

  // A copy answers the same names as its source: a nameless source gives a
  // nameless copy.
  const bool names = other._namesExist;
  _mapsExist = other._mapsExist;
  _namesExist = names;
  if (names) {
    _nodeNames.assign(other.getNumNodes(), std::string());
    _netNames.assign(other.getNumEdges(), std::string());
  }

  std::size_t pins = 0;
  for (const HGFEdge* e : other._edges) pins += e->_degree;
  _srcPending.reserve(pins);
  for (const HGFEdge* oe : other._edges) {
    HGFEdge& e = addEdge(oe->_weight);
    for (const HGFNode* n : oe->srcs()) _srcPending.emplace_back(n->_index, e._index);
    for (const HGFNode* n : oe->snks()) _snkPending.emplace_back(n->_index, e._index);
    for (const HGFNode* n : oe->srcSnks()) _srcSnkPending.emplace_back(n->_index, e._index);
    // Nets without a name keep an empty slot and stay out of the map.
    if (names && oe->_index < other._netNames.size() && !other._netNames[oe->_index].empty()) {
      _netNames[e._index] = other._netNames[oe->_index];
      if (_mapsExist) _netNameMap.assign(_netNames[e._index], e._index);
    }
  }
  if (_mapsExist) _nodeNameMap.reserve(other.getNumNodes());
  for (unsigned i = 0; i < other.getNumNodes(); ++i) {
    // These are positions in _sparseWeights, which was copied whole above, so they hold unchanged
    // in the copy.
    _nodes[i]->_weightsBegin = other._nodes[i]->_weightsBegin;
    _nodes[i]->_weightsEnd = other._nodes[i]->_weightsEnd;
    if (names && i < other._nodeNames.size()) {
      _nodeNames[i] = other._nodeNames[i];
      if (_mapsExist) _nodeNameMap.assign(_nodeNames[i], i);
    }
  }
  finalize();
}

void HGraphFixed::init(unsigned numNodes, unsigned numWeights) {
  // A second call would replace the node pointers while edges and pending pins still refer to the
  // first set.
  zovfatal(_nodes.empty(), "init called on a graph that has nodes");
  _numWeights = numWeights;
  _multiWeights.assign(std::size_t(numNodes) * numWeights, 0.0);
  _maxNodeDegree = _maxEdgeDegree = 0;
  _numTooBigNets = 0;
  _finalized = false;
  _namesExist = _mapsExist = true;
  _zeroOutDepth = 0;
  _nodes.resize(numNodes);
  // One piece of storage for all nodes, so they lie next to each other in index order.
  _nodeStore.reserve(numNodes);
  for (unsigned i = 0; i < numNodes; ++i) {
    HGFNode* n = _nodeStore.make();
    n->_index = i;
    n->_graph = this;
    _nodes[i] = n;
  }
}

// Compares name slots with nodes and nets; a graph whose names were cleared skips both checks. The
// members release the memory, and nodes and edges are trivially destructible, so no destructor
// runs for them.
HGraphFixed::~HGraphFixed() {
  // A graph unwound by an exception (memory running out) was never finished:
  // an incremental graph has its nodes before its names, so the counts only
  // bind a graph that is destroyed in the ordinary way.
  if (_namesExist && std::uncaught_exceptions() == 0) {
    if (_nodeNames.size() != _nodes.size()) {
      std::cerr << "In ~HGraphFixed(): _nodes.size()==" << _nodes.size()
                << " but _nodeNames.size()==" << _nodeNames.size() << std::endl;
      zovfatalNow(" Size mismatch ");
    }
    if (_netNames.size() != _edges.size()) {
      std::cerr << "In ~HGraphFixed(): _edges.size()==" << _edges.size()
                << " but _netNames.size()==" << _netNames.size() << std::endl;
      zovfatalNow(" Size mismatch ");
    }
  }
}

// The new edge's index is its position in _edges, and pending pins refer to it by that index until
// finalize renumbers. The mode flag set here is what adviseNodeDegrees warns about.
HGFEdge& HGraphFixed::addEdge(double weight) {
  _addEdgeMode = 1;
  HGFEdge* e = _edgeStore.make();
  e->_index = static_cast<unsigned>(_edges.size());
  e->_weight = weight;
  _edges.push_back(e);
  return *e;
}

// Like addEdge but without setting the mode flag. The pin count is ignored because finalize counts
// the pins itself.
HGFEdge& HGraphFixed::fastAddEdge(unsigned /*numPins*/, double weight) {
  HGFEdge* e = _edgeStore.make();
  e->_index = static_cast<unsigned>(_edges.size());
  e->_weight = weight;
  _edges.push_back(e);
  return *e;
}

// Incidence lists are sized once, in finalize; a pin given this way is
// recorded as a pending source-sink pin and attached there like any other.
void HGraphFixed::fastAddSrcSnk(HGFNode* node, HGFEdge* edge) {
  // finalize empties the pending lists and cannot run again, so a pin recorded afterwards would
  // never be attached.
  zovfatal(!_finalized, "fastAddSrcSnk after finalize");
  _srcSnkPending.emplace_back(node->_index, edge->_index);
}

void HGraphFixed::addPendingPin(Relation rel, unsigned nodeIdx, unsigned edgeIdx) {
  switch (rel) {
    case RelSrc:
      _srcPending.emplace_back(nodeIdx, edgeIdx);
      break;
    case RelSnk:
      _snkPending.emplace_back(nodeIdx, edgeIdx);
      break;
    // Takes RelSrcSnk and every other value, RelNone included.
    default:
      _srcSnkPending.emplace_back(nodeIdx, edgeIdx);
      break;
  }
}

// Only the length of the vector is checked; the degrees themselves are not used.
void HGraphFixed::adviseNodeDegrees(const std::vector<unsigned>& degrees) {
  zovfatal(degrees.size() == _nodes.size(), "adviseNodeDegrees parameter must be of size #nodes");
  zovwarn(_addEdgeMode == 0, "adviseNodeDegrees is useless when combined with slow addEdge");
  // finalize sizes every list exactly from the pins themselves.
}

// ---------------------------------------------------------------- finalize

unsigned HGraphFixed::dropBigEdges(std::vector<unsigned>& edgeCounts,
                                   std::vector<unsigned>& newIndex, bool requireNames) {
  // With a threshold of 3, pin counts {2, 5, 3} give newIndex {0, UINT_MAX, 1} and one dropped
  // edge. A net with exactly the threshold stays.
  const unsigned m = getNumEdges();
  newIndex.assign(m, UINT_MAX);
  unsigned next = 0;
  for (unsigned j = 0; j < m; ++j)
    if (edgeCounts[j] <= _param.netThreshold) newIndex[j] = next++;
  const unsigned dropped = m - next;
  // newIndex is the identity here, so the caller has nothing to remap.
  if (dropped == 0) return 0;
  zovfatal(!requireNames || _namesExist, "Names are gone, check if clearNames called");

  const bool names = !_netNames.empty();
  // Compacts in place going upwards. Since nj is never above j, a slot is overwritten only after
  // its own edge has been moved or dropped.
  for (unsigned j = 0; j < m; ++j) {
    const unsigned nj = newIndex[j];
    if (nj == UINT_MAX) continue;
    _edges[nj] = _edges[j];
    _edges[nj]->_index = nj;
    edgeCounts[nj] = edgeCounts[j];
    // The nj != j test matters: moving a string onto itself may lose its contents.
    if (names && j < _netNames.size() && nj != j) _netNames[nj] = std::move(_netNames[j]);
  }
  // Dropped edges leave the list, but their objects remain in _edgeStore until the graph goes.
  _edges.resize(next);
  edgeCounts.resize(next);
  if (names) {
    // Names beyond the edges (set by hand) keep their distance to the end.
    std::vector<std::string> rest;
    // With 5 edges, 7 names and 3 edges kept, the last two names move from slots 5 and 6 to slots
    // 3 and 4, still directly after the edges.
    if (_netNames.size() > m)
      rest.assign(std::make_move_iterator(_netNames.begin() + m),
                  std::make_move_iterator(_netNames.end()));
    _netNames.resize(std::min<std::size_t>(next, _netNames.size()));
    for (auto& r : rest) _netNames.push_back(std::move(r));
  }
  // The map would still hold the old indices.
  if (_mapsExist && !_netNameMap.empty()) {
    // Rebuilt from the kept edges alone; empty names and names beyond the edges get no entry.
    _netNameMap.clear();
    for (unsigned j = 0; j < _netNames.size() && j < next; ++j)
      if (!_netNames[j].empty()) _netNameMap.assign(_netNames[j], j);
  }
  return dropped;
}

// The threshold acts even when removeBigNets is off: the net then stays in the graph but loses its
// pins. With a threshold of 3, counts {2, 5} become {2, 0} and the marks {1, 0}. Zeroing the count
// gives the net an empty stretch in the pool.
std::vector<unsigned char> HGraphFixed::keptEdges(std::vector<unsigned>& edgeCounts) const {
  std::vector<unsigned char> keep(edgeCounts.size());
  for (std::size_t j = 0; j < edgeCounts.size(); ++j) {
    keep[j] = !isStripped(edgeCounts[j]);
    if (!keep[j]) edgeCounts[j] = 0;
  }
  return keep;
}

// Stretches follow each other in index order: node counts {2, 0, 3} start at 0, 2 and 2 in a pool
// of 5. An empty list shares its start with the next one, which is harmless because its degree
// stays 0. Pool entries are uninitialised, so only those below the degree may be read.
void HGraphFixed::allocateIncidence(const std::vector<unsigned>& nodeCounts,
                                    const std::vector<unsigned>& edgeCounts) {
  zovfatal(!_nodeSidePool && !_edgeSidePool, "incidence lists allocated twice");
  // Summed in size_t, so a total beyond 32 bits does not wrap before completeFinalize checks it.
  std::size_t nodeSide = 0, edgeSide = 0;
  for (unsigned c : nodeCounts) nodeSide += c;
  for (unsigned c : edgeCounts) edgeSide += c;
  _nodeSidePool = hgBigArray<HGFEdge*>(nodeSide);
  _edgeSidePool = hgBigArray<HGFNode*>(edgeSide);
  std::size_t off = 0;
  for (std::size_t i = 0; i < _nodes.size(); ++i) {
    HGFNode* n = _nodes[i];
    n->_edges = _nodeSidePool.get() + off;
    n->_degree = n->_srcSnksBegin = n->_snksBegin = 0;
    off += nodeCounts[i];
  }
  off = 0;
  for (std::size_t j = 0; j < _edges.size(); ++j) {
    HGFEdge* e = _edges[j];
    e->_nodes = _edgeSidePool.get() + off;
    e->_degree = e->_srcSnksBegin = e->_snksBegin = 0;
    off += edgeCounts[j];
  }
}

// To be called when exactly the source pins are attached, since the current degree becomes the
// boundary.
void HGraphFixed::closeSrcSections() {
  for (HGFNode* n : _nodes) n->_srcSnksBegin = n->_degree;
  for (HGFEdge* e : _edges) e->_srcSnksBegin = e->_degree;
}

// To be called after the source-sink pins and before the sinks. A node with 2 sources, 1
// source-sink and 3 sinks ends with _srcSnksBegin 2, _snksBegin 3 and degree 6.
void HGraphFixed::closeSrcSnkSections() {
  for (HGFNode* n : _nodes) n->_snksBegin = n->_degree;
  for (HGFEdge* e : _edges) e->_snksBegin = e->_degree;
}

void HGraphFixed::completeFinalize() {
  std::size_t pins = 0;
  for (const HGFNode* n : _nodes) pins += n->_degree;
  // The pin count is kept in 32 bits, so the cast below would cut off a larger sum.
  zovfatal(pins <= UINT_MAX, "more than 4294967295 pins");
  _numPins = static_cast<unsigned>(pins);
  sortNodes();
  sortEdges();
  // One name slot per net (empty for a net without a name).
  if (_namesExist && _netNames.size() < _edges.size()) _netNames.resize(_edges.size());
  _finalized = true;
}

// Works like a counting sort: one pass over the pins sizes every list, a second puts each pin in
// its slot. The steps depend on each other, because the remapped indices feed the counts and the
// counts fix the pool stretches.
void HGraphFixed::finalize() {
  zovfatal(!_finalized, "cannot run finalize twice");
  const unsigned n = getNumNodes();
  std::vector<unsigned> edgeCounts(getNumEdges(), 0);
  for (const PinList* list : {&_srcPending, &_srcSnkPending, &_snkPending})
    for (const PendingPin& p : *list) {
      // Checked before any pin index is used. It has to precede the dropping of nets, after which
      // UINT_MAX is a legal edge index.
      zovfatal(p.first < n && p.second < edgeCounts.size(),
               "pending pin (node " << p.first << ", edge " << p.second << ") out of range: " << n
                                    << " nodes, " << edgeCounts.size() << " edges");
      ++edgeCounts[p.second];
    }

  if (_param.removeBigNets) {
    std::vector<unsigned> newIndex;
    const unsigned dropped = dropBigEdges(edgeCounts, newIndex);
    // The marks and counts below go by new index, so pins must be remapped first. With edge 1 of
    // three dropped, pins of edge 2 now name edge 1 and those of edge 1 name UINT_MAX.
    if (dropped)
      for (PinList* list : {&_srcPending, &_srcSnkPending, &_snkPending})
        for (PendingPin& p : *list) p.second = newIndex[p.second];
    std::cout << "Thresholding " << dropped << " Net(s) away." << std::endl;
  }

  // Pins of dropped nets (UINT_MAX) and of stripped nets leave no trace.
  const unsigned m = getNumEdges();
  const std::vector<unsigned char> keep = keptEdges(edgeCounts);
  // Counted only after stripping, so the node-side pool gets exactly as many entries as the
  // net-side one.
  std::vector<unsigned> nodeCounts(n, 0);
  for (const PinList* list : {&_srcPending, &_srcSnkPending, &_snkPending})
    for (const PendingPin& p : *list)
      if (p.second != UINT_MAX && keep[p.second]) ++nodeCounts[p.first];
  allocateIncidence(nodeCounts, edgeCounts);

  // Fill positions in flat arrays rather than in the node and net objects:
  // the random accesses of the pin loops then stay within small arrays.
  HGFEdge** const nodeSide = _nodeSidePool.get();
  HGFNode** const edgeSide = _edgeSidePool.get();
  // Each holds the next free pool slot of a node or net, starting at the head of its stretch.
  std::vector<std::size_t> nodeFill(n), edgeFill(m);
  for (unsigned i = 0; i < n; ++i) nodeFill[i] = std::size_t(_nodes[i]->_edges - nodeSide);
  for (unsigned j = 0; j < m; ++j) edgeFill[j] = std::size_t(_edges[j]->_nodes - edgeSide);
  // An empty list leaves every degree as it was (0 after allocation).
  auto attachAll = [&](const PinList& list) {
    if (list.empty()) return;
    for (const PendingPin& p : list)
      if (p.second != UINT_MAX && keep[p.second]) {
        nodeSide[nodeFill[p.first]++] = _edges[p.second];
        edgeSide[edgeFill[p.second]++] = _nodes[p.first];
      }
    // The fill positions carry over from list to list, so a degree covers all pins attached so
    // far. The closing calls between the lists read it as the section boundary.
    for (unsigned i = 0; i < n; ++i)
      _nodes[i]->_degree = static_cast<unsigned>(nodeFill[i] - (_nodes[i]->_edges - nodeSide));
    for (unsigned j = 0; j < m; ++j)
      _edges[j]->_degree = static_cast<unsigned>(edgeFill[j] - (_edges[j]->_nodes - edgeSide));
  };
  // The order source, source-sink, sink is what makes the sections contiguous; attaching in
  // another order would mix them.
  attachAll(_srcPending);
  // Without source pins the source sections are empty already.
  if (!_srcPending.empty()) closeSrcSections();
  attachAll(_srcSnkPending);
  closeSrcSnkSections();
  attachAll(_snkPending);

  // Swapping with an empty list gives the memory back, which clear() would not do.
  PinList().swap(_srcPending);
  PinList().swap(_srcSnkPending);
  PinList().swap(_snkPending);
  completeFinalize();
}

// ---------------------------------------------------------------- counts

void HGraphFixed::computeNumPins() const {
  // The node side is enough, as every attached pin has one entry on each side.
  std::size_t pins = 0;
  for (const HGFNode* n : _nodes) pins += n->_degree;
  _numPins = static_cast<unsigned>(pins);
}

// A cached 0 counts as not yet computed, so getMaxNodeDegree scans again on each call while no
// node has a net.
void HGraphFixed::computeMaxNodeDegree() const {
  unsigned d = 0;
  for (const HGFNode* n : _nodes) d = std::max(d, n->_degree);
  _maxNodeDegree = d;
}

void HGraphFixed::computeMaxEdgeDegree() const {
  unsigned d = 0;
  for (const HGFEdge* e : _edges) d = std::max(d, e->_degree);
  _maxEdgeDegree = d;
}

// ---------------------------------------------------------------- weights

double HGraphFixed::getSparseWeight(unsigned nodeIdx, unsigned k) const {
  const HGFNode* n = _nodes[nodeIdx];
  // The range is sorted by weight index, so the search stops at the first larger one. With entries
  // for 3 and 7, asking for 5 stops at 7 and yields 0.
  for (unsigned i = n->_weightsBegin; i < n->_weightsEnd; ++i) {
    if (_sparseWeights[i].first == k) return _sparseWeights[i].second;
    if (_sparseWeights[i].first > k) break;
  }
  return 0.0;
}

// A weight without an entry is left absent and the value is discarded. Inserting one would shift
// the ranges of other nodes, which are positions in this same vector.
void HGraphFixed::setSparseWeight(unsigned nodeIdx, double value, unsigned k) {
  const HGFNode* n = _nodes[nodeIdx];
  for (unsigned i = n->_weightsBegin; i < n->_weightsEnd; ++i) {
    if (_sparseWeights[i].first == k) {
      _sparseWeights[i].second = value;
      return;
    }
    if (_sparseWeights[i].first > k) return;
  }
}

// While terminal weights are zeroed out, the terminals add nothing to this sum.
double HGraphFixed::getTotalNodeWeight() const {
  double total = 0.0;
  for (unsigned i = 0; i < getNumNodes(); ++i) total += getWeight(i, 0);
  return total;
}

void HGraphFixed::setUnitWeights() {
  // Assigning below replaces the whole dense array with one weight per node, so weights already
  // there would be lost.
  zovfatal(_numWeights == 0, "there should be no weights here");
  _numWeights = 1;
  _multiWeights.assign(_nodes.size(), 1.0);
}

// Only the outermost call saves and zeroes. A nested call that saved again would record the zeros
// and lose the real weights.
void HGraphFixed::temporarilyZeroOutTermWeights() {
  if (_zeroOutDepth++ != 0) return;
  _savedTermWeights.clear();
  for (unsigned i = 0; i < _numTerminals; ++i) {
    _savedTermWeights.push_back(getWeight(i, 0));
    setWeight(i, 0.0, 0);
  }
}

// Of two nested pairs, the second reinstate restores. Terminal weights set in between are
// overwritten, and a call without a matching zeroing does nothing.
void HGraphFixed::reinstateTermWeights() {
  if (_zeroOutDepth == 0) return;
  if (--_zeroOutDepth != 0) return;
  for (unsigned i = 0; i < _numTerminals && i < _savedTermWeights.size(); ++i)
    setWeight(i, _savedTermWeights[i], 0);
  _savedTermWeights.clear();
}

// ---------------------------------------------------------------- names

void HGraphFixed::needNames() const {
  zovfatal(_namesExist, "Names are gone, check if clearNames called");
}

void HGraphFixed::needMaps() const {
  zovfatal(_mapsExist, "Name maps no longer exist. Check when clearNameMaps() was called.");
}

// Changing names through this reference does not update the name map.
std::vector<std::string>& HGraphFixed::getNodeNames() {
  needNames();
  return _nodeNames;
}
std::vector<std::string>& HGraphFixed::getNetNames() {
  needNames();
  return _netNames;
}
const std::vector<std::string>& HGraphFixed::getNodeNames() const {
  needNames();
  return _nodeNames;
}
const std::vector<std::string>& HGraphFixed::getNetNames() const {
  needNames();
  return _netNames;
}

// With 2 terminals, nodes 0 to 3 are called p1, p2, a0 and a1.
std::string HGraphFixed::makeUpNodeName(unsigned i) const {
  return i < _numTerminals ? "p" + std::to_string(i + 1) : "a" + std::to_string(i - _numTerminals);
}

std::string HGraphFixed::makeUpNetName(unsigned j) { return "N" + std::to_string(j); }

// Unlike a node, a net without a stored name gets an empty string while the graph has names; the
// made-up name appears only after they are cleared.
std::string HGraphFixed::getNetNameByIndex(unsigned index) const {
  if (!_namesExist) return makeUpNetName(index);
  return index < _netNames.size() ? _netNames[index] : std::string();
}

bool HGraphFixed::haveSuchNode(std::string_view name) const {
  needMaps();
  return _nodeNameMap.contains(name);
}

bool HGraphFixed::haveSuchNet(std::string_view name) const {
  needMaps();
  return _netNameMap.contains(name);
}

unsigned HGraphFixed::findNodeIndex(std::string_view name) const {
  needMaps();
  return _nodeNameMap.find(name);
}

unsigned HGraphFixed::findNetIndex(std::string_view name) const {
  needMaps();
  return _netNameMap.find(name);
}

HGFNode& HGraphFixed::getNodeByName(std::string_view name) {
  const unsigned i = findNodeIndex(name);
  // An unknown name comes back as UINT_MAX and fails this bound too, so one test covers both a
  // missing name and an index past the nodes.
  zovfatal(i < _nodes.size(), "no such node: " << name);
  return *_nodes[i];
}

const HGFNode& HGraphFixed::getNodeByName(std::string_view name) const {
  const unsigned i = findNodeIndex(name);
  zovfatal(i < _nodes.size(), "no such node: " << name);
  return *_nodes[i];
}

HGFEdge& HGraphFixed::getNetByName(std::string_view name) {
  const unsigned j = findNetIndex(name);
  zovfatal(j < _edges.size(), "no such net: " << name);
  return *_edges[j];
}

void HGraphFixed::setNetNameManual(unsigned index, const std::string& name) {
  // The sum is done in size_t, so the largest unsigned index does not wrap to 0.
  if (index >= _netNames.size()) _netNames.resize(std::size_t(index) + 1);
  _netNames[index] = name;
}

// Names stay readable by index afterwards, but every lookup by name is fatal from here on.
void HGraphFixed::clearNameMaps() {
  _nodeNameMap.clear();
  _netNameMap.clear();
  _mapsExist = false;
}

void HGraphFixed::clearNames() {
  // The order is clearNameMaps, then clearNames; otherwise lookups would still answer for names
  // the graph no longer holds.
  zovfatal(!_mapsExist, "Can't get rid of names until maps are gone");
  std::vector<std::string>().swap(_nodeNames);
  std::vector<std::string>().swap(_netNames);
  _namesExist = false;
}

// ---------------------------------------------------------------- components

unsigned HGAlgo::connectedComponents(const HGraphFixed& g) {
  // Depth-first search with its own stack, so a long chain of nets cannot exhaust the call stack.
  // Four nodes with nets {0, 1} and {1, 2} give 2 components, node 3 being alone. A net stripped
  // of its pins joins nothing.
  const unsigned n = g.getNumNodes();
  std::vector<unsigned char> visited(n, 0);
  // A net is walked once: its nodes are all reached the first time.
  std::vector<unsigned char> netDone(g.getNumEdges(), 0);
  std::vector<unsigned> stack;
  unsigned count = 0;
  for (unsigned s = 0; s < n; ++s) {
    if (visited[s]) continue;
    ++count;
    visited[s] = 1;
    stack.push_back(s);
    while (!stack.empty()) {
      const HGFNode& node = g.getNodeByIdx(stack.back());
      stack.pop_back();
      for (const HGFEdge* e : node.edges()) {
        if (netDone[e->getIndex()]) continue;
        netDone[e->getIndex()] = 1;
        for (const HGFNode* other : e->nodes())
          if (!visited[other->getIndex()]) {
            // Marked when pushed, not when popped, so a node reached through several nets enters
            // the stack only once.
            visited[other->getIndex()] = 1;
            stack.push_back(other->getIndex());
          }
      }
    }
  }
  return count;
}
