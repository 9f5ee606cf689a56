/*
 * Flattens the pins of a hypergraph into two index lists, net to nodes and node to nets, where
 * item i owns the slice from start[i] up to start[i + 1], empty without pins.
 */
#include "topdown/netlistIndex.h"

#include "HGraph/hgFixed.h"

void NetlistIndex::build(const HGraphFixed& hg) {
  const unsigned numNets = hg.getNumEdges(), numNodes = hg.getNumNodes();
  _netStart.assign(numNets + 1, 0);
  _nodeStart.assign(numNodes + 1, 0);
  _netNodes.clear();
  _nodeNets.clear();
  for (unsigned e = 0; e < numNets; ++e) {
    for (const HGFNode* n : hg.getEdgeByIdx(e).nodes()) _netNodes.push_back(n->getIndex());
    _netStart[e + 1] = static_cast<unsigned>(_netNodes.size());
  }
  for (unsigned v = 0; v < numNodes; ++v) {
    for (const HGFEdge* e : hg.getNodeByIdx(v).edges()) _nodeNets.push_back(e->getIndex());
    _nodeStart[v + 1] = static_cast<unsigned>(_nodeNets.size());
  }
}
