/*
 * Copies the nodes first, so that pins can be attached by node index, then adds the nets and calls
 * finalize() once the last pin is in.
 */
#include "partitioners/hgraphBreakTriangles.h"

#include <algorithm>
#include <climits>

HGraphBreakTriangles::HGraphBreakTriangles(const HGraphFixed& hgraph) {
  _numTerminals = hgraph.getNumTerminals();
  const unsigned n = hgraph.getNumNodes();
  init(n, std::max(1u, hgraph.getNumWeights()));
  _nodeNames.resize(n);
  _nodeNameMap.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    setWeight(i, hgraph.getWeight(i, 0), 0);
    _nodeNames[i] = hgraph.getNodeByIdx(i).getName();
    _nodeNameMap.assign(_nodeNames[i], i);
  }
  for (const HGFEdge* e : hgraph.edges()) {
    if (e->getDegree() == 3) {
      // Leaving out each pin in turn gives the pairs bc, ac and ab. Splitting three pins over two
      // sides always cuts exactly two pairs, so a net of weight 5 costs 10, the same as a larger
      // cut net of weight 5 stored with doubled weight.
      for (const HGFNode* skip : e->nodes()) {
        HGFEdge& ne = addEdge(e->getWeight());
        _copyNodes(ne, *e, skip->getIndex());
      }
    } else {
      HGFEdge& ne = addEdge(2 * e->getWeight());
      _copyNodes(ne, *e, UINT_MAX);
    }
  }
  finalize();
}

void HGraphBreakTriangles::_copyNodes(HGFEdge& newNet, const HGFEdge& oldNet, unsigned skipNode) {
  for (const HGFNode* v : oldNet.srcs())
    if (v->getIndex() != skipNode) addSrc(getNodeByIdx(v->getIndex()), newNet);
  for (const HGFNode* v : oldNet.srcSnks())
    if (v->getIndex() != skipNode) addSrcSnk(getNodeByIdx(v->getIndex()), newNet);
  for (const HGFNode* v : oldNet.snks())
    if (v->getIndex() != skipNode) addSnk(getNodeByIdx(v->getIndex()), newNet);
}
