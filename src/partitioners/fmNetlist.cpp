/*
 * Flattens a hypergraph into two offset tables, nets by node and pins by net, in one pass over the
 * nodes and one over the nets.
 */
#include "partitioners/fmNetlist.h"

#include "HGraph/hgFixed.h"

FMNetlist::FMNetlist(const HGraphFixed& hgraph) {
  const unsigned n = hgraph.getNumNodes(), m = hgraph.getNumEdges();
  _nodeNetBegin.reserve(n + 1);
  _nodeNets.reserve(hgraph.getNumPins());
  _netPins.reserve(hgraph.getNumPins());
  _nodeWeights.reserve(n);
  // The leading 0 makes n + 1 offsets, so a node's range ends where the next begins: nodes with 2
  // and 3 nets give 0, 2, 5.
  _nodeNetBegin.push_back(0);
  for (unsigned i = 0; i < n; ++i) {
    const HGFNode& node = hgraph.getNodeByIdx(i);
    for (const HGFEdge* e : node.edges()) _nodeNets.push_back(e->getIndex());
    _nodeNetBegin.push_back(static_cast<unsigned>(_nodeNets.size()));
    _nodeWeights.push_back(hgraph.getWeight(i, 0));
  }
  _netPinBegin.reserve(m + 1);
  _netPinBegin.push_back(0);
  for (unsigned j = 0; j < m; ++j) {
    for (const HGFNode* v : hgraph.getEdgeByIdx(j).nodes()) _netPins.push_back(v->getIndex());
    _netPinBegin.push_back(static_cast<unsigned>(_netPins.size()));
  }
}
