/*
 * Numbers chosen nodes and nets of a parent graph afresh and records the correspondence in both
 * directions. The main constructor depends on its order: nodes enter _nodeMap first, names are
 * dropped, then the pins of each net are translated through that map and queued, and finalize()
 * closes the graph. The protected constructors leave the maps empty for derived classes to fill,
 * and createIdentityMappings() overwrites them all with the graph's own indices.
 */
#include "HGraph/subHGraph.h"

#include <iomanip>
#include <iostream>

#include "ZovCommon/zovassert.h"

namespace {
// Destination size of mappings whose destination size is not used.
constexpr unsigned kAnyDest = 2147483647u;
}  // namespace

SubHGraph::SubHGraph(const std::vector<const HGFNode*>& nodes,
                     const std::vector<const HGFNode*>& terminals,
                     const std::vector<const HGFEdge*>& edges, bool zeroTermWeights,
                     bool skipSinglePinNets, unsigned netSizeLimit)
    : HGraphFixed(static_cast<unsigned>(nodes.size() + terminals.size()), 1, HGraphParameters()),
      _nodeMapping(static_cast<unsigned>(nodes.size() + terminals.size()), kAnyDest),
      _edgeMapping(std::make_shared<Mapping>(static_cast<unsigned>(edges.size()), kAnyDest)),
      _zeroTermWeights(zeroTermWeights),
      _skipSinglePinNets(skipSinglePinNets),
      _netSizeLimit(netSizeLimit) {
  // Terminals take own indices 0 to t-1 and node k takes t + k, so with 3 terminals nodes[0]
  // becomes node 3. Only weight 0 of the parent is read, as this graph holds one weight per node.
  const unsigned t = static_cast<unsigned>(terminals.size());
  _numTerminals = t;
  _nodeMap.reserve(nodes.size() + terminals.size());

  for (unsigned i = 0; i < t; ++i) {
    const HGFNode* p = terminals[i];
    _multiWeights[i] = zeroTermWeights ? 0.0 : p->getGraph().getWeight(p->getIndex(), 0);
    _nodeMap[p->getIndex()] = i;
    _nodeMapping[i] = p->getIndex();
  }
  for (unsigned k = 0; k < nodes.size(); ++k) {
    const HGFNode* p = nodes[k];
    const unsigned j = t + k;
    _multiWeights[j] = p->getGraph().getWeight(p->getIndex(), 0);
    _nodeMap[p->getIndex()] = j;
    _nodeMapping[j] = p->getIndex();
  }

  // Nameless from the start: no net name slots are made.
  clearNameMaps();
  // The name maps have to go first: clearNames() aborts while they still exist.
  clearNames();

  // Taken nets are numbered without gaps: if the second of three nets is skipped, the first and
  // third become 0 and 1. _edgeMapping has a slot for each given net, so its tail stays unassigned
  // after a skip.
  for (const HGFEdge* pe : edges) {
    const unsigned deg = pe->getDegree();
    if (skipSinglePinNets && deg < 2) continue;
    if (netSizeLimit != 0 && deg >= netSizeLimit) continue;
    HGFEdge& e = addEdge(pe->getWeight());
    _edgeMap[pe->getIndex()] = e.getIndex();
    (*_edgeMapping)[e.getIndex()] = pe->getIndex();
    auto list = pe->nodes();
    for (unsigned k = 0; k < deg; ++k) {
      auto it = _nodeMap.find(list[k]->getIndex());
      zovfatal(it != _nodeMap.end(), "node " << list[k]->getIndex() << " of net " << pe->getIndex()
                                             << " is neither a node nor a terminal");
      // The position k in the parent's pin list gives the relation. With 2 sources and 1
      // source-sink, k = 0 and 1 are sources, k = 2 is the source-sink and any later k is a sink.
      const Relation rel = k < pe->getNumSrcs()                         ? RelSrc
                           : k < pe->getNumSrcs() + pe->getNumSrcSnks() ? RelSrcSnk
                                                                        : RelSnk;
      addPendingPin(rel, it->second, e.getIndex());
    }
  }
  finalize();
}

SubHGraph::SubHGraph(const HGraphParameters& params)
    : HGraphFixed(params), _edgeMapping(std::make_shared<Mapping>(0, kAnyDest)) {}

SubHGraph::SubHGraph(unsigned numNodes, unsigned numWeights, const HGraphParameters& params)
    : HGraphFixed(numNodes, numWeights, params),
      _nodeMapping(numNodes, kAnyDest),
      _edgeMapping(std::make_shared<Mapping>(0, kAnyDest)) {}

SubHGraph::SubHGraph(const SubHGraph& other)
    : HGraphFixed(other),
      _nodeMap(other._nodeMap),
      _edgeMap(other._edgeMap),
      _nodeMapping(other._nodeMapping),
      _edgeMapping(other._edgeMapping),
      _zeroTermWeights(other._zeroTermWeights),
      _skipSinglePinNets(other._skipSinglePinNets),
      _netSizeLimit(other._netSizeLimit) {}

SubHGraph::~SubHGraph() = default;

void SubHGraph::printNodeMap() const {
  std::cout << std::endl << "*****************" << std::endl << "Node's HASH_MAP" << std::endl;
  unsigned k = 0;
  for (const auto& [parent, own] : _nodeMap) {
    if (k % 5 == 0) std::cout << std::endl << " ";
    std::cout << std::setw(4) << parent << ":" << std::setw(4) << own << std::endl;
    ++k;
  }
  std::cout << "*********************"
            << "done printing" << std::endl;
}

void SubHGraph::createIdentityMappings() {
  const unsigned n = getNumNodes(), m = getNumEdges();
  _nodeMap.clear();
  _nodeMapping = Mapping(n, kAnyDest);
  for (unsigned i = 0; i < n; ++i) {
    _nodeMapping[i] = i;
    _nodeMap[i] = i;
  }
  _edgeMap.clear();
  // A new Mapping is made instead of writing into the old one, since copies may share it and must
  // keep their own correspondence. A null pointer stays null.
  if (_edgeMapping) _edgeMapping = std::make_shared<Mapping>(m, kAnyDest);
  for (unsigned j = 0; j < m; ++j) {
    _edgeMap[j] = j;
    if (_edgeMapping) (*_edgeMapping)[j] = j;
  }
}
