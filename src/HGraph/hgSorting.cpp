/*
 * Puts the adjacency lists of a hypergraph in a chosen order and builds node orderings by weight
 * or degree. Sorting a list works on its three pin-direction sections one at a time, so the
 * section bounds stay valid. The node orderings are index vectors kept in caches that const
 * methods fill; the plain and the shuffled weight order share one cache, so the later call wins.
 * The shuffled order draws on std::rand, so it depends on the process-wide random state.
 */
#include "HGraph/hgSorting.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "HGraph/hgFixed.h"
#include "ZovCommon/zovassert.h"

bool HGFEdge::netTooBig() const {
  // An empty net has no first node through which to reach the graph and its threshold.
  if (_degree == 0) return false;
  const HGraphBase& g = _nodes[0]->getGraph();
  if (_degree < g._param.netThreshold) return false;
  // Counts calls, not distinct nets: asking twice about the same big net adds two. A degree equal
  // to the threshold is already too big.
  ++g._numTooBigNets;
  return true;
}

namespace {
// Sorts each of the three sections of every list separately.
template <class Elem, class Less>
void sortSections(std::span<Elem*> list, unsigned srcSnksBegin, unsigned snksBegin, Less less) {
  // The bounds are offsets from the start of the list. With bounds 2 and 3 in a list of 7, the
  // ranges are [0,2), [2,3) and [3,7), and no element crosses between them.
  std::sort(list.begin(), list.begin() + srcSnksBegin, less);
  std::sort(list.begin() + srcSnksBegin, list.begin() + snksBegin, less);
  std::sort(list.begin() + snksBegin, list.end(), less);
}
}  // namespace

void HGraphFixed::sortNodes() {
  const unsigned method = _param.nodeSortMethod;
  zovfatal(method <= 3, "incorrect nodeSortMethod value in Parameters");
  // Method 0 leaves the lists in their present order.
  if (method == 0) return;
  for (HGFEdge* e : _edges) {
    auto list = mutableNodes(*e);
    const unsigned a = srcSnksBeginOf(*e), b = snksBeginOf(*e);
    switch (method) {
      case 1:
        sortSections(list, a, b, HGNodeSortByIndex());
        break;
      case 2:
        sortSections(list, a, b, HGNodeSortByAscendingDegree());
        break;
      case 3:
        sortSections(list, a, b, HGNodeSortByDescendingDegree());
        break;
    }
  }
}

void HGraphFixed::sortEdges() {
  const unsigned method = _param.edgeSortMethod;
  zovfatal(method <= 3, "incorrect edgeSortMethod value in Parameters");
  if (method == 0) return;
  for (HGFNode* n : _nodes) {
    auto list = mutableEdges(*n);
    const unsigned a = srcSnksBeginOf(*n), b = snksBeginOf(*n);
    switch (method) {
      case 1:
        sortSections(list, a, b, HGEdgeSortByIndex());
        break;
      case 2:
        sortSections(list, a, b, HGEdgeSortByAscendingDegree());
        break;
      case 3:
        sortSections(list, a, b, HGEdgeSortByDescendingDegree());
        break;
    }
  }
}

// Index order whatever edgeSortMethod says; the node lists of the edges are not touched.
void HGraphFixed::sortAsDB() {
  for (HGFNode* n : _nodes)
    sortSections(mutableEdges(*n), srcSnksBeginOf(*n), snksBeginOf(*n), HGEdgeSortByIndex());
}

void HGraphFixed::computeNodesSortedByWeights() const {
  std::vector<unsigned> order(getNumNodes());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), HGNodeIdSortByWeights(*this));
  // The order is built in a local vector, since the cache may hold an older one; the stored count
  // must follow the new size.
  _nodesSortedByWeights.swap(order);
  _numNodesSortedByWeights = static_cast<unsigned>(_nodesSortedByWeights.size());
}

void HGraphFixed::computeNodesSortedByDegrees() const {
  std::vector<unsigned> order(getNumNodes());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), HGNodeIdSortByDegrees(*this));
  _nodesSortedByDegrees.swap(order);
  _numNodesSortedByDegrees = static_cast<unsigned>(_nodesSortedByDegrees.size());
}

void HGraphFixed::computeNodesSortedByWeightsWShuffle() const {
  _nodesSortedByWeights = nodesSortedByWeightsWShuffle();
  _numNodesSortedByWeights = static_cast<unsigned>(_nodesSortedByWeights.size());
}

std::vector<unsigned> HGraphFixed::nodesSortedByWeightsWShuffle() const {
  std::vector<unsigned> v(getNumNodes());
  std::iota(v.begin(), v.end(), 0u);
  std::sort(v.begin(), v.end(), HGNodeIdSortByWeights(*this));
  const std::size_t n = v.size();
  double total = 0.0;
  for (unsigned i = 0; i < getNumNodes(); ++i) total += getWeight(i, 0);
  // If all weights are zero the tolerance is zero too, no difference is below it, and the first
  // run covers the whole vector.
  const double tol = 0.005 * total;
  auto w = [&](std::size_t pos) { return getWeight(v[pos], 0); };

  // Phase A: shuffle each run of positions from s up to the first later
  // position whose weight lies within tol of the weight at s.
  if (n > 1) {
    std::size_t s = 0;
    while (s + 1 < n) {
      const double ws = w(s);
      std::size_t t = s + 1;
      while (t < n && !(std::abs(w(t) - ws) < tol)) ++t;
      const std::size_t stop = t < n ? t : n;  // shuffle [s, stop)
      if (t == n || t > s + 1)
        for (std::size_t k = s + 1; k < stop; ++k) {
          // Picks a position from s to k inclusive, so an element may stay where it is.
          const std::size_t i = s + std::size_t(std::rand()) % (k - s + 1);
          std::swap(v[k], v[i]);
        }
      if (t == n) break;
      s = t + 1;
    }
  }

  // Phase B: the heaviest nodes, each at least 5% of the total and together
  // at most half of it.
  if (n > 0) {
    double sum = 0.0;
    std::size_t first = n;  // the group is [first, n)
    for (std::size_t q = n; q-- > 0;) {
      const double wq = w(q);
      sum += wq;
      // Tested before the group grows, so the node that breaks a limit stays out. With a total of
      // 100 and last weights 10, 20, 25, the sums are 25, 45, 55, and the group is the last two.
      if (wq < 0.05 * total || sum > 0.5 * total) break;
      first = q;
    }
    if (n - first >= 2)
      for (std::size_t q = n - 1; q-- > first;) {
        const std::size_t span = n - q;
        // The partner lies between q and n - 1: for n = 10 and q = 7, j is 0 to 2 and the position
        // 9 down to 7.
        const std::size_t j = std::size_t(std::rand()) % span;
        std::swap(v[q], v[n - 1 - j]);
      }
  }
  return v;
}
