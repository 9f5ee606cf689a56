// The incidence of a netlist as flat index arrays, for the per-bin passes
// that walk many nets: one load per pin instead of a node or net object.
#ifndef TOPDOWN_NETLISTINDEX_H
#define TOPDOWN_NETLISTINDEX_H

#include <span>
#include <vector>

class HGraphFixed;

class NetlistIndex {
 public:
  // Both lists in the graph's incidence order.
  void build(const HGraphFixed& hg);

  std::span<const unsigned> netNodes(unsigned net) const {
    return {_netNodes.data() + _netStart[net], _netStart[net + 1] - _netStart[net]};
  }
  std::span<const unsigned> nodeNets(unsigned node) const {
    return {_nodeNets.data() + _nodeStart[node], _nodeStart[node + 1] - _nodeStart[node]};
  }
  // Cache hints for a walk over many nets: the start of the net's list, then
  // (once that start has arrived) the list itself.
  void prefetchNetStart(unsigned net) const { __builtin_prefetch(_netStart.data() + net); }
  void prefetchNetNodes(unsigned net) const {
    __builtin_prefetch(_netNodes.data() + _netStart[net]);
  }

 private:
  std::vector<unsigned> _netStart, _netNodes, _nodeStart, _nodeNets;
};

#endif
