// The netlist hypergraph: nodes (cells and terminals, terminals first) and
// edges (nets), every pin a source, a source-sink or a sink of its net.
//
// A graph is built in two phases: init() creates the nodes, addEdge() and
// addSrc()/addSrcSnk()/addSnk() record nets and pending pins, and finalize()
// turns the pending pins into the incidence lists of nodes and nets, each in
// three sections: sources, then source-sinks, then sinks. After finalize the
// structure is fixed; weights and names may still change.
//
// Incidence lists live in two flat pools owned by the graph (one entry per
// pin on each side); a node or net views its own stretch of a pool. Pools are
// sized exactly once, in finalize, so the pointers stay valid for the life of
// the graph, as do pointers to nodes and nets.
#ifndef HGRAPH_HGFIXED_H
#define HGRAPH_HGFIXED_H

#include <climits>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "HGraph/hgBigAlloc.h"
#include "HGraph/hgNameMap.h"
#include "HGraph/hgParam.h"

class HGraphFixed;
class HGFNode;
class HGFEdge;

// Iterators over one incidence list (or one section of it).
using itHGFEdgeLocal = HGFEdge* const*;
using itHGFNodeLocal = HGFNode* const*;
// Iterators over all nodes / all nets of a graph.
using itHGFNodeGlobal = std::vector<HGFNode*>::const_iterator;
using itHGFEdgeGlobal = std::vector<HGFEdge*>::const_iterator;

// The relation of one node to one net.
enum Relation : unsigned char { RelNone = 0, RelSrc = 1, RelSnk = 2, RelSrcSnk = 3 };

// Stable storage: objects are made one at a time and never move.
template <class T>
class HGStableStore {
  static_assert(std::is_trivially_destructible_v<T>);

 public:
  // A new default-constructed object.
  T* make() {
    if (_used == _cap) addChunk(_total < 1024 ? 1024 : _total / 2);
    ++_total;
    return new (&_chunks.back()[_used++]) T();
  }
  // Makes room for n more objects in one piece.
  void reserve(std::size_t n) {
    if (_cap - _used < n) addChunk(n);
  }
  void clear() {
    _chunks.clear();
    _used = _cap = _total = 0;
  }

 private:
  void addChunk(std::size_t n) {
    _chunks.push_back(hgBigArray<T>(n));
    _used = 0;
    _cap = n;
  }
  std::vector<std::unique_ptr<T[], HGBigFree>> _chunks;
  std::size_t _used = 0, _cap = 0, _total = 0;
};

class HGFNode {
 public:
  HGFNode() = default;

  unsigned getIndex() const { return _index; }
  unsigned getDegree() const { return _degree; }
  // The stored name, or the made-up one ("p"+(i+1) for a terminal, "a"+(i-T)
  // otherwise) when the graph holds no names.
  std::string getName() const;
  const HGraphFixed& getGraph() const { return *_graph; }

  // All nets of the node, and its three sections.
  std::span<HGFEdge* const> edges() const { return {_edges, _degree}; }
  std::span<HGFEdge* const> srcEdges() const { return {_edges, _srcSnksBegin}; }
  std::span<HGFEdge* const> srcSnkEdges() const {
    return {_edges + _srcSnksBegin, _snksBegin - _srcSnksBegin};
  }
  std::span<HGFEdge* const> snkEdges() const { return {_edges + _snksBegin, _degree - _snksBegin}; }
  itHGFEdgeLocal edgesBegin() const { return _edges; }
  itHGFEdgeLocal edgesEnd() const { return _edges + _degree; }
  itHGFEdgeLocal srcEdgesBegin() const { return _edges; }
  itHGFEdgeLocal srcEdgesEnd() const { return _edges + _srcSnksBegin; }
  itHGFEdgeLocal srcSnkEdgesBegin() const { return _edges + _srcSnksBegin; }
  itHGFEdgeLocal srcSnkEdgesEnd() const { return _edges + _snksBegin; }
  itHGFEdgeLocal snkEdgesBegin() const { return _edges + _snksBegin; }
  itHGFEdgeLocal snkEdgesEnd() const { return _edges + _degree; }
  unsigned getNumSrcEdges() const { return _srcSnksBegin; }
  unsigned getNumSrcSnkEdges() const { return _snksBegin - _srcSnksBegin; }
  unsigned getNumSnkEdges() const { return _degree - _snksBegin; }
  // Entries of the node's range of sparse weights.
  unsigned getNumSparseWeights() const { return _weightsEnd - _weightsBegin; }

  // Whether the net lies in the node's source / sink / source-sink section.
  bool isEdgeSrc(const HGFEdge* e) const;
  bool isEdgeSnk(const HGFEdge* e) const;
  bool isEdgeSrcSnk(const HGFEdge* e) const;

 protected:
  friend class HGraphFixed;

  unsigned _index = 0;
  HGraphFixed* _graph = nullptr;
  // The node's range of the graph's sparse weights.
  unsigned _weightsBegin = 0;
  unsigned _weightsEnd = 0;
  // The node's stretch of the graph's node-side pool.
  HGFEdge** _edges = nullptr;
  unsigned _degree = 0;
  unsigned _srcSnksBegin = 0;
  unsigned _snksBegin = 0;
};

class HGFEdge {
 public:
  HGFEdge() = default;

  unsigned getIndex() const { return _index; }
  unsigned getDegree() const { return _degree; }
  double getWeight() const { return _weight; }
  void setWeight(double w) { _weight = w; }

  // All nodes of the net, and its three sections.
  std::span<HGFNode* const> nodes() const { return {_nodes, _degree}; }
  std::span<HGFNode* const> srcs() const { return {_nodes, _srcSnksBegin}; }
  std::span<HGFNode* const> srcSnks() const {
    return {_nodes + _srcSnksBegin, _snksBegin - _srcSnksBegin};
  }
  std::span<HGFNode* const> snks() const { return {_nodes + _snksBegin, _degree - _snksBegin}; }
  itHGFNodeLocal nodesBegin() const { return _nodes; }
  itHGFNodeLocal nodesEnd() const { return _nodes + _degree; }
  itHGFNodeLocal srcsBegin() const { return _nodes; }
  itHGFNodeLocal srcsEnd() const { return _nodes + _srcSnksBegin; }
  itHGFNodeLocal srcSnksBegin() const { return _nodes + _srcSnksBegin; }
  itHGFNodeLocal srcSnksEnd() const { return _nodes + _snksBegin; }
  itHGFNodeLocal snksBegin() const { return _nodes + _snksBegin; }
  itHGFNodeLocal snksEnd() const { return _nodes + _degree; }
  unsigned getNumSrcs() const { return _srcSnksBegin; }
  unsigned getNumSrcSnks() const { return _snksBegin - _srcSnksBegin; }
  unsigned getNumSnks() const { return _degree - _snksBegin; }

  bool isNodeSrc(const HGFNode* n) const;
  bool isNodeSnk(const HGFNode* n) const;
  bool isNodeSrcSnk(const HGFNode* n) const;

  // False without pins; else, against the threshold of the graph of the first
  // node: false below it, true (and counted in the graph) at or above it.
  bool netTooBig() const;

 protected:
  friend class HGraphFixed;

  unsigned _index = 0;
  double _weight = 1.0;
  // The net's stretch of the graph's net-side pool.
  HGFNode** _nodes = nullptr;
  unsigned _degree = 0;
  unsigned _snksBegin = 0;
  unsigned _srcSnksBegin = 0;
};

// Counts, weights, caches and build parameters.
class HGraphBase {
 public:
  explicit HGraphBase(const HGraphParameters& params) : _param(params) {}
  virtual ~HGraphBase() = default;

  virtual void computeMaxNodeDegree() const = 0;
  virtual void computeMaxEdgeDegree() const = 0;
  virtual void computeNumPins() const = 0;

  unsigned getNumTerminals() const { return _numTerminals; }
  unsigned getNumWeights() const { return _numWeights; }
  unsigned getNumPins() const {
    if (_numPins == 0) computeNumPins();
    return _numPins;
  }
  unsigned getMaxNodeDegree() const {
    if (_maxNodeDegree == 0) computeMaxNodeDegree();
    return _maxNodeDegree;
  }
  unsigned getMaxEdgeDegree() const {
    if (_maxEdgeDegree == 0) computeMaxEdgeDegree();
    return _maxEdgeDegree;
  }
  unsigned getNumTooBigNets() const { return _numTooBigNets; }
  const HGraphParameters& getParameters() const { return _param; }

 protected:
  mutable unsigned _numPins = 0;
  unsigned _numTerminals = 0;
  unsigned _numWeights = 0;
  // Weight k of node i at i * _numWeights + k.
  std::vector<double> _multiWeights;
  // Weights at index _numWeights and beyond; each node owns a sorted range.
  std::vector<std::pair<unsigned, double>> _sparseWeights;
  mutable unsigned _maxNodeDegree = 0;
  mutable unsigned _maxEdgeDegree = 0;
  mutable unsigned _numNodesSortedByWeights = 0;
  mutable std::vector<unsigned> _nodesSortedByWeights;
  mutable unsigned _numNodesSortedByDegrees = 0;
  mutable std::vector<unsigned> _nodesSortedByDegrees;
  mutable unsigned _numTooBigNets = 0;
  HGraphParameters _param;
  unsigned _addEdgeMode = 0;

  friend class HGFEdge;
};

class HGraphFixed : public HGraphBase {
 public:
  // A pending pin: (node index, edge index).
  using PendingPin = std::pair<unsigned, unsigned>;

  // An empty graph; the file readers start from it.
  explicit HGraphFixed(const HGraphParameters& params = HGraphParameters());
  // numNodes nodes with numWeights zero weights each, for incremental building.
  // Such a graph must get a name for every node, or have its names cleared
  // (clearNameMaps, then clearNames), before it is destroyed.
  HGraphFixed(unsigned numNodes, unsigned numWeights,
              const HGraphParameters& params = HGraphParameters());
  // From the compressed edge-list form (edgeStarts[0] is taken as 0); nameless.
  HGraphFixed(const int* edgeStarts, const int* pinNodes, const double* edgeWeights,
              const double* nodeWeights, int numNodes, int, int numEdges, bool);
  // Same nets, pins (in the same sections), weights and names; finalized.
  HGraphFixed(const HGraphFixed& other);
  // From up to three file names (.aux, or .nodes/.nets[/.wts], or
  // .netD[/.areM]); finalized.
  HGraphFixed(const char* name1, const char* name2 = nullptr, const char* name3 = nullptr,
              const HGraphParameters& params = HGraphParameters());
  HGraphFixed& operator=(const HGraphFixed&) = delete;

  // 1-3
  void computeMaxNodeDegree() const override;
  void computeMaxEdgeDegree() const override;
  void computeNumPins() const override;
  // 4
  ~HGraphFixed() override;
  // 5-7
  virtual HGFEdge& addEdge(double weight);
  virtual HGFEdge& fastAddEdge(unsigned numPins, double weight);
  virtual void finalize();
  // 8: <baseName>.nodes, .nets, [.wts], .aux
  virtual void saveAsNodesNetsWts(const char* baseName) const;
  // 9
  virtual bool isConsistent() const;
  // 10
  virtual void sortAsDB();
  // 11: records a source-sink pin (attached by finalize like any other).
  virtual void fastAddSrcSnk(HGFNode* node, HGFEdge* edge);
  // 12-13
  virtual void sortNodes();
  virtual void sortEdges();
  // 14-19: readers; none finalizes.
  virtual void parseAux(const char* auxFileName);
  virtual void readNetD(const char* fileName);
  virtual void readAreM(const char* fileName);
  virtual void readWts(const char* fileName);
  virtual void readNodes(const char* fileName);
  virtual void readNets(const char* fileName);

  // Creates the nodes; called once, on a graph without nodes.
  void init(unsigned numNodes, unsigned numWeights);

  void addSrc(const HGFNode& node, const HGFEdge& edge) {
    _srcPending.emplace_back(node._index, edge._index);
  }
  void addSnk(const HGFNode& node, const HGFEdge& edge) {
    _snkPending.emplace_back(node._index, edge._index);
  }
  void addSrcSnk(const HGFNode& node, const HGFEdge& edge) {
    _srcSnkPending.emplace_back(node._index, edge._index);
  }
  // Capacity hint; finalize reserves exactly anyway.
  void adviseNodeDegrees(const std::vector<unsigned>& degrees);

  bool isFinalized() const { return _finalized; }

  unsigned getNumNodes() const { return static_cast<unsigned>(_nodes.size()); }
  unsigned getNumEdges() const { return static_cast<unsigned>(_edges.size()); }
  bool isTerminal(unsigned nodeIdx) const { return nodeIdx < _numTerminals; }

  HGFNode& getNodeByIdx(unsigned i) { return *_nodes[i]; }
  const HGFNode& getNodeByIdx(unsigned i) const { return *_nodes[i]; }
  HGFEdge& getEdgeByIdx(unsigned j) { return *_edges[j]; }
  const HGFEdge& getEdgeByIdx(unsigned j) const { return *_edges[j]; }

  std::span<HGFNode* const> nodes() const { return _nodes; }
  std::span<HGFEdge* const> edges() const { return _edges; }
  // The terminals (the first nodes) and the movable nodes.
  std::span<HGFNode* const> terminals() const { return nodes().first(_numTerminals); }
  std::span<HGFNode* const> movables() const { return nodes().subspan(_numTerminals); }
  itHGFNodeGlobal nodesBegin() const { return _nodes.begin(); }
  itHGFNodeGlobal nodesEnd() const { return _nodes.end(); }
  itHGFNodeGlobal terminalsBegin() const { return _nodes.begin(); }
  itHGFNodeGlobal terminalsEnd() const { return _nodes.begin() + _numTerminals; }
  itHGFEdgeGlobal edgesBegin() const { return _edges.begin(); }
  itHGFEdgeGlobal edgesEnd() const { return _edges.end(); }

  // Weight k of a node: dense below _numWeights, else sparse (0 when absent).
  double getWeight(unsigned nodeIdx, unsigned k = 0) const {
    if (k < _numWeights) return _multiWeights[std::size_t(nodeIdx) * _numWeights + k];
    return getSparseWeight(nodeIdx, k);
  }
  // Sets a dense weight, or overwrites an existing sparse entry.
  void setWeight(unsigned nodeIdx, double value, unsigned k = 0) {
    if (k < _numWeights)
      _multiWeights[std::size_t(nodeIdx) * _numWeights + k] = value;
    else
      setSparseWeight(nodeIdx, value, k);
  }
  double getNodeWeight(unsigned nodeIdx) const { return getWeight(nodeIdx, 0); }
  double getEdgeWeight(unsigned edgeIdx) const { return _edges[edgeIdx]->getWeight(); }
  // Sum of weight 0 over all nodes.
  double getTotalNodeWeight() const;

  // Weight 0 of the terminals set to 0 and back; nested calls only count.
  void temporarilyZeroOutTermWeights();
  void reinstateTermWeights();

  // --- names (made-up names when the graph holds none) ---
  bool namesExist() const { return _namesExist; }
  bool mapsExist() const { return _mapsExist; }
  std::vector<std::string>& getNodeNames();
  std::vector<std::string>& getNetNames();
  const std::vector<std::string>& getNodeNames() const;
  const std::vector<std::string>& getNetNames() const;
  std::string getNetNameByIndex(unsigned index) const;
  // The made-up names: "p"+(i+1) for a terminal, "a"+(i-T) otherwise, "N"+j.
  std::string makeUpNodeName(unsigned nodeIdx) const;
  static std::string makeUpNetName(unsigned edgeIdx);

  bool haveSuchNode(std::string_view name) const;
  bool haveSuchNet(std::string_view name) const;
  // Fatal report for a name that is not in the map.
  HGFNode& getNodeByName(std::string_view name);
  const HGFNode& getNodeByName(std::string_view name) const;
  HGFEdge& getNetByName(std::string_view name);
  // UINT_MAX when there is no such name.
  unsigned findNodeIndex(std::string_view name) const;
  unsigned findNetIndex(std::string_view name) const;
  // Stores the name of edge `index` (growing the vector with empty names);
  // the net map is left alone.
  void setNetNameManual(unsigned index, const std::string& name);
  void clearNameMaps();
  void clearNames();

  // --- sorting (hgSorting) ---
  void computeNodesSortedByWeights() const;
  void computeNodesSortedByWeightsWShuffle() const;
  // The order computeNodesSortedByWeightsWShuffle caches, returned instead;
  // the cache is left alone.
  std::vector<unsigned> nodesSortedByWeightsWShuffle() const;
  void computeNodesSortedByDegrees() const;
  const std::vector<unsigned>& getNodesSortedByWeights() const {
    if (_nodesSortedByWeights.empty()) computeNodesSortedByWeights();
    return _nodesSortedByWeights;
  }
  const std::vector<unsigned>& getNodesSortedByDegrees() const {
    if (_nodesSortedByDegrees.empty()) computeNodesSortedByDegrees();
    return _nodesSortedByDegrees;
  }

  // --- statistics (hgPrinting) ---
  void printEdgeSizeStats(std::ostream& os) const;
  void printNodeDegreeStats(std::ostream& os) const;
  void printEdgeWtStats(std::ostream& os) const;
  void printNodeWtStats(std::ostream& os) const;

  // --- numeric files (hgWrite) ---
  // <baseName>.netD, .areM (when the graph has node weights) and .aux.
  void saveAsNetDAre(const char* baseName) const;

 protected:
  using PinList = std::vector<PendingPin>;

  // Building blocks of finalize, for graphs with pin lists of their own.
  //
  // Drops every edge with more than netThreshold pins (edgeCounts holds the
  // pin count of each edge); kept edges are renumbered in order, their names
  // and counts move along. newIndex[old] is the new index, UINT_MAX for a
  // dropped edge. Returns the number dropped. Needs net names when
  // requireNames is set and an edge is dropped.
  unsigned dropBigEdges(std::vector<unsigned>& edgeCounts, std::vector<unsigned>& newIndex,
                        bool requireNames = false);
  // Sizes the two pools exactly for the given counts and points every node and
  // edge at its stretch, all lists empty. A count of a stripped edge (above the
  // threshold) must already be 0.
  void allocateIncidence(const std::vector<unsigned>& nodeCounts,
                         const std::vector<unsigned>& edgeCounts);
  // Appends a pin to both lists (room made by allocateIncidence).
  static void attachPin(HGFNode* node, HGFEdge* edge) {
    node->_edges[node->_degree++] = edge;
    edge->_nodes[edge->_degree++] = node;
  }
  // Closes the source section (then the source-sink section) of every node
  // and edge at the current end of its list.
  void closeSrcSections();
  void closeSrcSnkSections();
  // Pin count, sorting, empty net names, finalized flag.
  void completeFinalize();
  // Whether pins of this edge are stripped (more than netThreshold pins).
  bool isStripped(unsigned edgeCount) const { return edgeCount > _param.netThreshold; }
  // One mark per edge: 1 when its pins are kept. The count of a stripped
  // edge is set to 0.
  std::vector<unsigned char> keptEdges(std::vector<unsigned>& edgeCounts) const;

  // Mutable views of the incidence lists, for derived graphs that reorder
  // pins (with tables of their own) after finalize.
  static std::span<HGFEdge*> mutableEdges(HGFNode& n) { return {n._edges, n._degree}; }
  static std::span<HGFNode*> mutableNodes(HGFEdge& e) { return {e._nodes, e._degree}; }
  static unsigned& srcSnksBeginOf(HGFNode& n) { return n._srcSnksBegin; }
  static unsigned& snksBeginOf(HGFNode& n) { return n._snksBegin; }
  static unsigned& srcSnksBeginOf(HGFEdge& e) { return e._srcSnksBegin; }
  static unsigned& snksBeginOf(HGFEdge& e) { return e._snksBegin; }

  // The file constructor's work without finalize: classifies up to three
  // names (.aux, .wts, .are, .nodes, .netD, .nets, .net) and reads them
  // through the virtual readers. `ctorName` goes into the message for a null
  // first name ("HGraph", "HGraphWDims").
  void readNamedFiles(const char* name1, const char* name2, const char* name3,
                      const char* ctorName);
  // A .netD file and its .areM (null: unit weights); .nodes and .nets files
  // and their .wts (null: unit weights).
  void readNetDAreM(const char* netD, const char* are);
  void readNodesNetsWts(const char* nodes, const char* nets, const char* wts);

  // Adds pending pins by index (readers).
  void addPendingPin(Relation rel, unsigned nodeIdx, unsigned edgeIdx);
  // Unit weights for a graph read without weights; fatal when it has some.
  void setUnitWeights();
  // Fatal when the graph has no names.
  void needNames() const;
  void needMaps() const;

  double getSparseWeight(unsigned nodeIdx, unsigned k) const;
  void setSparseWeight(unsigned nodeIdx, double value, unsigned k);

  bool _finalized = false;
  bool _namesExist = true;
  bool _mapsExist = true;
  std::vector<HGFNode*> _nodes;
  std::vector<HGFEdge*> _edges;
  PinList _srcPending;
  PinList _snkPending;
  PinList _srcSnkPending;
  std::vector<double> _savedTermWeights;
  int _zeroOutDepth = 0;
  std::vector<std::string> _nodeNames;
  std::vector<std::string> _netNames;
  HGNameMap _nodeNameMap;
  HGNameMap _netNameMap;

  // Storage of nodes, edges and the two incidence pools.
  HGStableStore<HGFNode> _nodeStore;
  HGStableStore<HGFEdge> _edgeStore;
  std::unique_ptr<HGFEdge*[], HGBigFree> _nodeSidePool;
  std::unique_ptr<HGFNode*[], HGBigFree> _edgeSidePool;

  friend class HGFNode;
};

std::ostream& operator<<(std::ostream& os, const HGFNode& node);
std::ostream& operator<<(std::ostream& os, const HGFEdge& edge);
std::ostream& operator<<(std::ostream& os, const HGraphFixed& graph);
// Prints a range of nodes, ten to a block.
void printRange(std::ostream& os, itHGFNodeLocal first, itHGFNodeLocal last);

namespace HGAlgo {
// Number of connected components (pin directions ignored; a node without
// nets is a component of its own).
unsigned connectedComponents(const HGraphFixed& graph);
}  // namespace HGAlgo

#endif
