/*
 * Counts cut nets straight from the partition sets of their nodes. A full pass sets every net's
 * cost and the total; each kind of move then recomputes just the nets of the moved module,
 * ignoring the from and to arguments.
 */
#include "PartEvals/netCutWBits.h"

#include <iomanip>
#include <iostream>

#include "HGraph/hgFixed.h"

// Without an assignment the costs stay at UINT_MAX until reinitialize runs.
NetCutWBits::NetCutWBits(const PartitioningProblem& problem)
    : PartEvalXFace(problem), _netCosts(_hgraph.getNumEdges(), UINT_MAX) {}

NetCutWBits::NetCutWBits(const PartitioningProblem& problem, const Partitioning& part)
    : PartEvalXFace(problem, part), _netCosts(_hgraph.getNumEdges(), UINT_MAX) {
  NetCutWBits::reinitialize();
}

NetCutWBits::NetCutWBits(const HGraphFixed& hgraph, const Partitioning& part)
    : PartEvalXFace(hgraph, part), _netCosts(_hgraph.getNumEdges(), UINT_MAX) {
  NetCutWBits::reinitialize();
}

// A net without nodes is taken as uncut.
unsigned NetCutWBits::computeCostOfOneNet(unsigned net) const {
  const HGFEdge& e = _hgraph.getEdgeByIdx(net);
  // Starts with all 32 partitions and keeps those shared by every node. Sets {0,1} and {1,2} leave
  // {1}, so the net is uncut; a further node in {0} alone empties the set and cuts it.
  PartitionIds common(0xFFFFFFFFu);
  for (const HGFNode* v : e.nodes()) {
    common &= (*_part)[v->getIndex()];
    if (common.isEmpty()) return 1;
  }
  return 0;
}

void NetCutWBits::reinitialize() {
  PartEvalXFace::reinitialize();
  _totalCost = 0;
  for (unsigned j = 0; j < _hgraph.getNumEdges(); ++j) {
    _netCosts[j] = computeCostOfOneNet(j);
    _totalCost += _netCosts[j];
  }
}

void NetCutWBits::recomputeNetsOf(unsigned module) {
  for (const HGFEdge* e : _hgraph.getNodeByIdx(module).edges()) {
    const unsigned j = e->getIndex();
    const unsigned c = computeCostOfOneNet(j);
    // The old cost must be taken out before it is overwritten below. A net met twice is harmless,
    // as its second pass changes nothing.
    _totalCost = _totalCost - _netCosts[j] + c;
    _netCosts[j] = c;
  }
}

void NetCutWBits::moveModuleTo(unsigned module, unsigned, unsigned) { recomputeNetsOf(module); }

void NetCutWBits::moveModuleTo(unsigned module, PartitionIds, PartitionIds) {
  recomputeNetsOf(module);
}

void NetCutWBits::moveWithReplication(unsigned module, PartitionIds, PartitionIds) {
  recomputeNetsOf(module);
}

std::ostream& operator<<(std::ostream& os, const NetCutWBits& e) {
  os << " Total Cost is " << e._totalCost << std::endl;
  os << "  Net Costs are " << std::endl;
  for (std::size_t j = 0; j < e._netCosts.size(); ++j)
    os << std::setw(6) << j << " : " << std::setw(6) << e._netCosts[j] << std::endl;
  return os;
}
