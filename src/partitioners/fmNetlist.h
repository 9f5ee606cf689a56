// Flat incidence arrays of a hypergraph for the FM move managers: the nets of
// every node and the pins of every net as index ranges, and the node weights,
// so the move loops read contiguous memory instead of following pointers.
#ifndef PARTITIONERS_FMNETLIST_H
#define PARTITIONERS_FMNETLIST_H

#include <span>
#include <vector>

class HGraphFixed;

class FMNetlist {
 public:
  explicit FMNetlist(const HGraphFixed& hgraph);

  unsigned numNodes() const { return static_cast<unsigned>(_nodeWeights.size()); }
  unsigned numNets() const { return static_cast<unsigned>(_netPinBegin.size() - 1); }
  std::span<const unsigned> netsOf(unsigned node) const {
    return {_nodeNets.data() + _nodeNetBegin[node], _nodeNetBegin[node + 1] - _nodeNetBegin[node]};
  }
  std::span<const unsigned> pinsOf(unsigned net) const {
    return {_netPins.data() + _netPinBegin[net], _netPinBegin[net + 1] - _netPinBegin[net]};
  }
  unsigned degreeOf(unsigned net) const { return _netPinBegin[net + 1] - _netPinBegin[net]; }
  // Where the pins of a net begin in pinData().
  unsigned pinBegin(unsigned net) const { return _netPinBegin[net]; }
  const unsigned* pinData() const { return _netPins.data(); }
  double weightOf(unsigned node) const { return _nodeWeights[node]; }

 private:
  std::vector<unsigned> _nodeNetBegin;
  std::vector<unsigned> _nodeNets;
  std::vector<unsigned> _netPinBegin;
  std::vector<unsigned> _netPins;
  std::vector<double> _nodeWeights;
};

#endif
