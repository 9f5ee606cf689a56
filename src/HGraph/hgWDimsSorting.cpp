// Sorting of the incidence lists of a dimensioned hypergraph: each section
// into ascending index order, the pin index slots moving with their entries.
#include <algorithm>
#include <numeric>

#include "HGraph/hgWDims.h"
#include "ZovCommon/zovassert.h"

namespace {

// Orders positions of an incidence list (an edge's nodes or a node's edges)
// by the indices there.
template <class Elem>
struct ByIndexAt {
  std::span<Elem*> list;
  bool operator()(unsigned a, unsigned b) const {
    return list[a]->getIndex() < list[b]->getIndex();
  }
};

// Sorts perm[0, d) inside the three sections [0, s1), [s1, s2), [s2, d).
template <class Comp>
void sortSections(std::vector<unsigned>& perm, unsigned d, unsigned s1, unsigned s2, Comp comp) {
  perm.resize(d);
  std::iota(perm.begin(), perm.end(), 0u);
  std::sort(perm.begin(), perm.begin() + s1, comp);
  std::sort(perm.begin() + s1, perm.begin() + s2, comp);
  std::sort(perm.begin() + s2, perm.end(), comp);
}

}  // namespace

void HGraphWDimensions::sortNodes() {
  switch (_param.nodeSortMethod) {
    case 0:
      return;
    case 1:
      break;
    case 2:
    case 3:
      zovfatalNow("all node sorts but index are disabled");
    default:
      zovfatalNow("unknown nodeSortMethod value in Parameters");
  }
  // Slots exist once pin tables are built; a graph closed through the plain
  // finalize gets them afterwards.
  const bool slots = _noeFirst.size() == getNumEdges() + 1;
  std::vector<unsigned> perm, slotCopy;
  std::vector<HGFNode*> listCopy;
  for (HGFEdge* e : _edges) {
    std::span<HGFNode*> list = mutableNodes(*e);
    const unsigned d = static_cast<unsigned>(list.size());
    if (d < 2) continue;
    const unsigned s1 = e->getNumSrcs(), s2 = s1 + e->getNumSrcSnks();
    sortSections(perm, d, s1, s2, ByIndexAt<HGFNode>{list});
    listCopy.assign(list.begin(), list.end());
    for (unsigned i = 0; i < d; ++i) list[i] = listCopy[perm[i]];
    if (!slots) continue;
    unsigned* first = _noePinIdx.data() + _noeFirst[e->getIndex()];
    slotCopy.assign(first, first + d);
    for (unsigned i = 0; i < d; ++i) first[i] = slotCopy[perm[i]];
  }
}

void HGraphWDimensions::sortEdges() {
  switch (_param.edgeSortMethod) {
    case 0:
      return;
    case 1:
      break;
    case 2:
      zovfatalNow("SORT_EDGES_BY_ASCENDING_DEGREE is disabled");
    case 3:
      zovfatalNow("SORT_EDGES_BY_DESCENTING_DEGREE is disabled");
    default:
      zovfatalNow("unknown edgeSortMethod value in Parameters");
  }
  const bool slots = _eonFirst.size() == getNumNodes() + 1;
  // One copy of the whole table rather than one per node.
  const std::vector<unsigned> eonCopy = slots ? _eonPinIdx : std::vector<unsigned>();
  std::vector<unsigned> perm;
  std::vector<HGFEdge*> listCopy;
  for (HGFNode* v : _nodes) {
    std::span<HGFEdge*> list = mutableEdges(*v);
    const unsigned d = static_cast<unsigned>(list.size());
    if (d < 2) continue;
    const unsigned s1 = v->getNumSrcEdges(), s2 = s1 + v->getNumSrcSnkEdges();
    sortSections(perm, d, s1, s2, ByIndexAt<HGFEdge>{list});
    listCopy.assign(list.begin(), list.end());
    for (unsigned i = 0; i < d; ++i) list[i] = listCopy[perm[i]];
    if (!slots) continue;
    const unsigned first = _eonFirst[v->getIndex()];
    for (unsigned i = 0; i < d; ++i) _eonPinIdx[first + i] = eonCopy[first + perm[i]];
  }
}

void HGraphWDimensions::sortAsDB() {
  _param.edgeSortMethod = 1;
  sortEdges();
}
