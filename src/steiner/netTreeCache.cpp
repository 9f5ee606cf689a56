/*
 * Keeps the spanning tree last built for each net and rebuilds it with MST8 when the net's points
 * have changed.
 */
#include "steiner/netTreeCache.h"

#include "ZovCommon/zovassert.h"

void NetTreeCache::reset(unsigned numNets) {
  for (Entry& e : _nets) e.valid = false;
  _nets.resize(numNets);
  _builds = 0;
}

const std::vector<GeomTreeEdge>& NetTreeCache::edges(unsigned net, const std::vector<Point>& pts) {
  zovfatal(net < _nets.size(), "Net " << net << " outside the tree store of " << _nets.size());
  Entry& e = _nets[net];
  // The comparison depends on order: the same points listed differently cause a rebuild.
  if (e.valid && e.pts == pts) return e.edges;
  const MST8 tree(pts);
  e.pts.assign(pts.begin(), pts.end());
  e.edges.assign(tree.getEdges().begin(), tree.getEdges().end());
  e.valid = true;
  ++_builds;
  return e.edges;
}
