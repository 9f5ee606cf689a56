// A hypergraph that stands for part of a parent graph: some of its nodes,
// terminals and nets renumbered from 0, with the correspondence both ways.
#ifndef HGRAPH_SUBHGRAPH_H
#define HGRAPH_SUBHGRAPH_H

#include <memory>
#include <unordered_map>
#include <vector>

#include "Combi/mapping.h"
#include "HGraph/hgFixed.h"

class SubHGraph : public HGraphFixed {
 public:
  // The induced sub-hypergraph: terminals first (in the order given), then
  // the nodes, then the nets that are taken over, each pin in the section it
  // has in the parent net. Nets with fewer than two pins are skipped when
  // skipSinglePinNets is set; nets of netSizeLimit or more pins when the
  // limit is not 0. Every node of a given net must be among the given nodes
  // or terminals. The result is finalized and holds no names.
  SubHGraph(const std::vector<const HGFNode*>& nodes, const std::vector<const HGFNode*>& terminals,
            const std::vector<const HGFEdge*>& edges, bool zeroTermWeights = false,
            bool skipSinglePinNets = false, unsigned netSizeLimit = 0);
  ~SubHGraph() override;

  // The node map (parent index -> own index), to standard output.
  void printNodeMap() const;
  // Every correspondence becomes the identity on the graph's own nodes and
  // nets (destination sizes 2147483647).
  void createIdentityMappings();

  // Parent index -> own index.
  std::unordered_map<unsigned, unsigned> _nodeMap;
  std::unordered_map<unsigned, unsigned> _edgeMap;
  // Own index -> parent index.
  Mapping _nodeMapping;
  // Shared by copies of a dimensioned netlist; may be null in derived graphs.
  std::shared_ptr<Mapping> _edgeMapping;

 protected:
  // An empty graph for derived classes that build themselves.
  explicit SubHGraph(const HGraphParameters& params);
  // numNodes nodes with numWeights weights each, empty correspondence.
  SubHGraph(unsigned numNodes, unsigned numWeights, const HGraphParameters& params);
  SubHGraph(const SubHGraph& other);

  bool _zeroTermWeights = false;
  bool _skipSinglePinNets = false;
  unsigned _netSizeLimit = 0;
};

#endif
