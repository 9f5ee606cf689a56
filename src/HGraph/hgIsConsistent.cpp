#include <iostream>
#include <vector>

#include "HGraph/hgFixed.h"
#include "ZovCommon/zovassert.h"

// Compares, for every node and net, the relation seen from the node's lists
// with the one seen from the net's lists (a later section overwrites an
// earlier one: sources, then sinks, then source-sinks), node by node and net
// by net in index order. Works in memory proportional to the pins: the net
// side is regrouped by node, and each node's row is compared on the nets it
// touches only.
bool HGraphFixed::isConsistent() const {
  const unsigned n = getNumNodes(), m = getNumEdges();

  auto nodeIndexOf = [&](const HGFNode* v, unsigned e) {
    const unsigned i = v->getIndex();
    zovfatal(i < n && _nodes[i] == v, "net " << e << " holds a node of another graph" << std::endl
                                             << "consistency check failed");
    return i;
  };
  auto edgeIndexOf = [&](const HGFEdge* e, unsigned i) {
    const unsigned j = e->getIndex();
    zovfatal(j < m && _edges[j] == e, "node " << i << " holds a net of another graph" << std::endl
                                              << "consistency check failed");
    return j;
  };

  // Net side regrouped by node, in net order, sections in visiting order.
  std::vector<std::size_t> start(std::size_t(n) + 1, 0);
  for (const HGFEdge* e : _edges)
    for (const HGFNode* v : e->nodes()) ++start[nodeIndexOf(v, e->getIndex()) + 1];
  for (unsigned i = 0; i < n; ++i) start[i + 1] += start[i];
  struct Entry {
    unsigned edge;
    unsigned char rel;
  };
  std::vector<Entry> byNode(start[n]);
  {
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (const HGFEdge* e : _edges) {
      const unsigned j = e->getIndex();
      for (const HGFNode* v : e->srcs()) byNode[fill[v->getIndex()]++] = {j, RelSrc};
      for (const HGFNode* v : e->snks()) byNode[fill[v->getIndex()]++] = {j, RelSnk};
      for (const HGFNode* v : e->srcSnks()) byNode[fill[v->getIndex()]++] = {j, RelSrcSnk};
    }
  }

  std::vector<unsigned char> nodeSide(m, RelNone), netSide(m, RelNone);
  std::vector<unsigned> touched;
  for (unsigned i = 0; i < n; ++i) {
    const HGFNode* v = _nodes[i];
    auto mark = [&](std::span<HGFEdge* const> list, unsigned char rel) {
      for (const HGFEdge* e : list) {
        const unsigned j = edgeIndexOf(e, i);
        nodeSide[j] = rel;
        touched.push_back(j);
      }
    };
    mark(v->srcEdges(), RelSrc);
    mark(v->snkEdges(), RelSnk);
    mark(v->srcSnkEdges(), RelSrcSnk);
    for (std::size_t k = start[i]; k < start[i + 1]; ++k) {
      netSide[byNode[k].edge] = byNode[k].rel;
      touched.push_back(byNode[k].edge);
    }
    unsigned first = UINT_MAX;
    for (unsigned j : touched)
      if (nodeSide[j] != netSide[j] && j < first) first = j;
    if (first != UINT_MAX) {
      std::cerr << "node: " << i << " edge: " << first << std::endl
                << " nodes traversal yields status: " << unsigned(nodeSide[first])
                << " edge traversal yields status: " << unsigned(netSide[first]) << std::endl;
      zovfatalNow("consistency check failed");
    }
    for (unsigned j : touched) nodeSide[j] = netSide[j] = RelNone;
    touched.clear();
  }
  return true;
}
