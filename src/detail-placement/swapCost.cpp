// Wirelength change of moving one, two or three cells: only the nets of the
// moving cells are visited, each once, and a net is left as soon as its
// other pins span every moving pin before and after the move.
#include <algorithm>
#include <vector>

#include "HGraph/hgWDims.h"
#include "overlapRem.h"
#include "pinGeom.h"
#include "siteGrid.h"
#include "swapPinCache.h"

namespace {

// One pin of a moving cell on one net. A cell with several pins on a net has several entries,
// which differ in pos.
struct NetEntry {
  unsigned net;
  unsigned mover;  // index into the moving cells
  unsigned pos;    // position of the net in the mover's net list
  bool operator<(const NetEntry& o) const {
    // Net comes first so that all entries of a net become neighbours; the other two keys make the
    // order total, and thus the order of summation repeatable.
    return net != o.net ? net < o.net : (mover != o.mover ? mover < o.mover : pos < o.pos);
  }
};

using pingeom::containsTol;
using pingeom::grow;

// The cache built last, or null. It is shared by all threads, unlike the scratch vectors below,
// and is handed out only for the placement it was built on.
const SwapPinCache* g_cache = nullptr;

// The pin box of position k of the net, at the node's location.
BBox pinBox(const HGraphWDimensions& hg, const PlacementWOrient& pl, unsigned net, unsigned k,
            unsigned v) {
  return pingeom::at(pingeom::offsetBox(hg, v, hg.nodesOnEdgePinPoint(k, net), pl.getOrient(v)),
                     pl[v]);
}

// Sum over the nets of the movers of HP(others + new pins) - HP(others + old
// pins). Every pin of a mover on a net moves with it, also when the mover
// has several pins on that net.
double moveCost(const RBPlacement& rbp, const unsigned* movers, const Point* targets, unsigned m,
                bool skipLargeNets) {
  const HGraphWDimensions& hg = rbp.getHGraph();
  const PlacementWOrient& pl = rbp.getPlacement();
  const SwapPinCache* cache = swapPinCacheFor(rbp);
  // Scratch vectors keep their capacity between calls, so frequent cost queries rarely allocate.
  // They must be cleared on entry because they still hold the previous call's data.
  thread_local std::vector<NetEntry> entries;
  thread_local std::vector<BBox> oldPins, newPins;
  entries.clear();
  for (unsigned i = 0; i < m; ++i) {
    if (cache) {
      const unsigned first = cache->_nodeFirst[movers[i]], end = cache->_nodeFirst[movers[i] + 1];
      for (unsigned j = first; j < end; ++j) {
        const unsigned d = cache->_nodeNetDegree[j];
        // A net with a single pin has no length to change. With skipLargeNets, a net of degree 32
        // still counts and one of degree 33 is left out, so the result is then a partial sum.
        if (d < 2 || (skipLargeNets && d > 32)) continue;
        entries.push_back({cache->_nodeNet[j], i, j - first});
      }
      continue;
    }
    const HGFNode& node = hg.getNodeByIdx(movers[i]);
    const auto edges = node.edges();
    for (unsigned k = 0; k < edges.size(); ++k) {
      const unsigned d = edges[k]->getDegree();
      if (d < 2 || (skipLargeNets && d > 32)) continue;
      entries.push_back({edges[k]->getIndex(), i, k});
    }
  }
  // One mover can also need the sort, since two of its pins may share a net and must be handled as
  // one group.
  if (m > 1 || entries.size() > 1) std::sort(entries.begin(), entries.end());

  double total = 0.0;
  for (std::size_t a = 0; a < entries.size();) {
    const unsigned net = entries[a].net;
    std::size_t b = a;
    oldPins.clear();
    newPins.clear();
    BBox span;  // plain union of the moving pins, before and after
    for (; b < entries.size() && entries[b].net == net; ++b) {
      const unsigned v = movers[entries[b].mover];
      const BBox off = cache ? cache->_nodeOff[cache->_nodeFirst[v] + entries[b].pos]
                             : pingeom::offsetBox(hg, v, hg.edgesOnNodePinPoint(entries[b].pos, v),
                                                  pl.getOrient(v));
      oldPins.push_back(pingeom::at(off, pl[v]));
      // Old and new pins use the same offset: the cost assumes that a mover keeps its current
      // orientation at the target.
      newPins.push_back(pingeom::at(off, targets[entries[b].mover]));
      for (const BBox* x : {&oldPins.back(), &newPins.back()}) {
        span.xMin = std::min(span.xMin, x->xMin);
        span.yMin = std::min(span.yMin, x->yMin);
        span.xMax = std::max(span.xMax, x->xMax);
        span.yMax = std::max(span.yMax, x->yMax);
      }
    }
    // Advance before the early exit below, or a settled net would be visited forever.
    a = b;

    BBox others;
    bool settled = false;
    if (cache) {
      const unsigned* node = cache->_node.data();
      const BBox* box = cache->_box.data();
      for (unsigned i = cache->_first[net], end = cache->_first[net + 1]; i < end; ++i) {
        // Pins of movers are left out because the stored boxes show their old places, which would
        // wrongly hold the net's box open after the move.
        if (std::find(movers, movers + m, node[i]) != movers + m) continue;
        grow(others, box[i]);
        // Once the fixed pins enclose every old and new pin, the box is the same before and after,
        // so the term is zero and the remaining pins need not be read. Changes within the
        // tolerance count as zero too.
        if (containsTol(others, span)) {
          settled = true;
          break;
        }
      }
    } else {
      const auto nodes = hg.getEdgeByIdx(net).nodes();
      for (unsigned k = 0; k < nodes.size(); ++k) {
        const unsigned v = nodes[k]->getIndex();
        if (std::find(movers, movers + m, v) != movers + m) continue;
        grow(others, pinBox(hg, pl, net, k, v));
        if (containsTol(others, span)) {
          settled = true;
          break;
        }
      }
    }
    if (settled) continue;
    BBox after = others, before = others;
    for (const BBox& p : newPins) grow(after, p);
    for (const BBox& p : oldPins) grow(before, p);
    // Positive means longer wire. With the other pins spanning x from 0 to 10 and a pin moving
    // from x = 12 to 15 at the same y, the term is 15 - 12 = 3.
    total += after.getHalfPerim() - before.getHalfPerim();
  }
  return total;
}

}  // namespace

// Lists the pins of a group of cells by net, so that several moves of the group can be costed from
// one list with groupNetTerm. Nets of degree below 2 are dropped, but there is no upper limit on
// degree here.
void groupPins(const SwapPinCache& cache, const unsigned* cells, unsigned numCells,
               std::vector<GroupPin>& out) {
  // Records already in out stay untouched; only the tail appended here is sorted.
  const std::size_t start = out.size();
  for (unsigned i = 0; i < numCells; ++i) {
    const unsigned first = cache._nodeFirst[cells[i]], end = cache._nodeFirst[cells[i] + 1];
    for (unsigned j = first; j < end; ++j)
      if (cache._nodeNetDegree[j] >= 2) out.push_back({cache._nodeNet[j], i, j});
  }
  std::sort(out.begin() + std::ptrdiff_t(start), out.end(),
            [](const GroupPin& x, const GroupPin& y) {
              return x.net != y.net ? x.net < y.net
                                    : (x.cell != y.cell ? x.cell < y.cell : x.nodePin < y.nodePin);
            });
}

// Gives one net's share of the cost of a move, by the same rule as moveCost. The range must be
// non-empty and hold the group's records of a single net. A false result means the net's length
// does not change, and term is then left unwritten.
bool groupNetTerm(const RBPlacement& rbp, const SwapPinCache& cache, const unsigned* cells,
                  unsigned numCells, const GroupPin* first, const GroupPin* last,
                  const GroupMove& move, double& term) {
  const PlacementWOrient& pl = rbp.getPlacement();
  thread_local std::vector<BBox> oldPins, newPins;
  oldPins.clear();
  newPins.clear();
  BBox span;  // plain union of the moving pins, before and after
  for (const GroupPin* g = first; g != last; ++g) {
    // Bit c of the mask says that cells[c] moves: mask 5 moves cells 0 and 2. Cells left out count
    // as fixed pins, through their stored boxes.
    if (!(move.mask & (1u << g->cell))) continue;
    const BBox& off = cache._nodeOff[g->nodePin];
    oldPins.push_back(pingeom::at(off, pl[cells[g->cell]]));
    newPins.push_back(pingeom::at(off, move.target[g->cell]));
    for (const BBox* x : {&oldPins.back(), &newPins.back()}) {
      span.xMin = std::min(span.xMin, x->xMin);
      span.yMin = std::min(span.yMin, x->yMin);
      span.xMax = std::max(span.xMax, x->xMax);
      span.yMax = std::max(span.yMax, x->yMax);
    }
  }
  // Room for three movers, so the mask may select at most three of the cells.
  unsigned movers[3];
  unsigned m = 0;
  for (unsigned c = 0; c < numCells; ++c)
    if (move.mask & (1u << c)) movers[m++] = cells[c];

  const unsigned net = first->net;
  const unsigned* node = cache._node.data();
  const BBox* box = cache._box.data();
  BBox others;
  for (unsigned i = cache._first[net], end = cache._first[net + 1]; i < end; ++i) {
    if (std::find(movers, movers + m, node[i]) != movers + m) continue;
    grow(others, box[i]);
    if (containsTol(others, span)) return false;
  }
  BBox after = others, before = others;
  for (const BBox& p : newPins) grow(after, p);
  for (const BBox& p : oldPins) grow(before, p);
  term = after.getHalfPerim() - before.getHalfPerim();
  return true;
}

SwapPinCache::SwapPinCache(const RBPlacement& rbp) : _rbp(rbp) {
  const HGraphWDimensions& hg = rbp.getHGraph();
  const PlacementWOrient& pl = rbp.getPlacement();
  const unsigned numNets = hg.getNumEdges();
  // Pins of all nets lie in one flat array, net e owning the range from _first[e] up to _first[e +
  // 1]. Degrees 2 and 3 give 0, 2, 5, so net 1 owns entries 2 to 4. The extra last element closes
  // the final range.
  _first.assign(numNets + 1, 0);
  for (unsigned e = 0; e < numNets; ++e) _first[e + 1] = _first[e] + hg.getEdgeByIdx(e).getDegree();
  _node.resize(_first.back());
  _box.resize(_first.back());
  for (unsigned e = 0; e < numNets; ++e) {
    const auto nodes = hg.getEdgeByIdx(e).nodes();
    for (unsigned k = 0; k < nodes.size(); ++k) {
      const unsigned v = nodes[k]->getIndex();
      _node[_first[e] + k] = v;
      _box[_first[e] + k] = pinBox(hg, pl, e, k, v);
    }
  }
  const unsigned numNodes = hg.getNumNodes();
  // The same layout seen from the cells: each entry is one pin of a node, in the order of the
  // node's own edge list, so a position in that list also finds the pin's offset.
  _nodeFirst.assign(numNodes + 1, 0);
  for (unsigned v = 0; v < numNodes; ++v)
    _nodeFirst[v + 1] = _nodeFirst[v] + hg.getNodeByIdx(v).getDegree();
  _nodeNet.resize(_nodeFirst.back());
  _nodeNetDegree.resize(_nodeFirst.back());
  _nodeOff.resize(_nodeFirst.back());
  for (unsigned v = 0; v < numNodes; ++v) {
    const auto edges = hg.getNodeByIdx(v).edges();
    for (unsigned j = 0; j < edges.size(); ++j) {
      _nodeNet[_nodeFirst[v] + j] = edges[j]->getIndex();
      _nodeNetDegree[_nodeFirst[v] + j] = edges[j]->getDegree();
    }
    // Needs the ranges and the size of _nodeOff set above.
    nodeOffsets(v);
  }
  // Registered last, when all arrays are filled. A cache built later takes the place of this one.
  g_cache = this;
}

SwapPinCache::~SwapPinCache() {
  // A cache that has been replaced must not unregister its successor.
  if (g_cache == this) g_cache = nullptr;
}

// Offsets are relative to the node's location but depend on its orientation, so they need renewing
// when it turns, not when it only shifts.
void SwapPinCache::nodeOffsets(unsigned v) {
  const HGraphWDimensions& hg = _rbp.getHGraph();
  const Orient o = _rbp.getPlacement().getOrient(v);
  for (unsigned j = 0; j < _nodeFirst[v + 1] - _nodeFirst[v]; ++j)
    _nodeOff[_nodeFirst[v] + j] = pingeom::offsetBox(hg, v, hg.edgesOnNodePinPoint(j, v), o);
}

// To be called after the placement holds the node's new point or orientation: the boxes in _box
// are absolute, and later costs would otherwise use the old pins.
void SwapPinCache::nodeMoved(unsigned node) {
  nodeOffsets(node);
  const HGraphWDimensions& hg = _rbp.getHGraph();
  const PlacementWOrient& pl = _rbp.getPlacement();
  for (const HGFEdge* edge : hg.getNodeByIdx(node).edges()) {
    const unsigned e = edge->getIndex();
    // The net's whole range is scanned, as the node may have several pins on it. A net listed
    // twice by the node is just refreshed twice with the same values.
    for (unsigned i = _first[e]; i < _first[e + 1]; ++i)
      if (_node[i] == node) _box[i] = pinBox(hg, pl, e, i - _first[e], node);
  }
}

const SwapPinCache* swapPinCacheFor(const RBPlacement& rbp) {
  // Comparing addresses keeps a cache of one placement from serving another; on null, moveCost
  // walks the hypergraph instead and needs no cache.
  return g_cache && &g_cache->_rbp == &rbp ? g_cache : nullptr;
}

double RBPlacement::CalcSwapCost(const unsigned& cell, const Point& p, bool skipLargeNets) const {
  const unsigned movers[1] = {cell};
  const Point targets[1] = {p};
  return moveCost(*this, movers, targets, 1, skipLargeNets);
}

double RBPlacement::CalcSwapCost(const unsigned& a, const unsigned& b, const Point& pa,
                                 const Point& pb, bool skipLargeNets) const {
  const unsigned movers[2] = {a, b};
  const Point targets[2] = {pa, pb};
  return moveCost(*this, movers, targets, 2, skipLargeNets);
}

double RBPlacement::CalcSwapCost(const unsigned& a, const unsigned& b, const unsigned& e,
                                 const Point& pa, const Point& pb, const Point& pe,
                                 bool skipLargeNets) const {
  const unsigned movers[3] = {a, b, e};
  const Point targets[3] = {pa, pb, pe};
  return moveCost(*this, movers, targets, 3, skipLargeNets);
}

// Cost of exchanging two cells between sub-rows, or of moving one cell when partner is UINT_MAX.
// The points are outputs, giving the caller the exact places that were costed; nets of degree
// above 32 are ignored.
double RBPlacement::calcSwapCost(RBPCoreRow::itSubRow source, unsigned cell, Point& cellPoint,
                                 RBPCoreRow::itSubRow target, unsigned partner,
                                 Point& partnerPoint) const {
  // Each keeps its x, limited to the other sub-row and on its site grid.
  cellPoint = Point(sitegrid::placeX(*target, _hgWDims->getNodeWidth(cell), _placement[cell].x),
                    target->getCoreRow().getY());
  // partnerPoint is not written in this case.
  if (partner == UINT_MAX) return CalcSwapCost(cell, cellPoint, true);
  partnerPoint =
      Point(sitegrid::placeX(*source, _hgWDims->getNodeWidth(partner), _placement[partner].x),
            source->getCoreRow().getY());
  return CalcSwapCost(cell, partner, cellPoint, partnerPoint, true);
}

double RBPlacement::calcSwapCost(const unsigned& a, unsigned b, unsigned e, const Point& pa,
                                 const Point& pb, const Point& pe, bool skipLargeNets) const {
  // UINT_MAX marks an absent cell. The tests run in order, so without b only a is costed, whatever
  // e holds.
  if (b == UINT_MAX) return CalcSwapCost(a, pa, skipLargeNets);
  if (e == UINT_MAX) return CalcSwapCost(a, b, pa, pb, skipLargeNets);
  return CalcSwapCost(a, b, e, pa, pb, pe, skipLargeNets);
}
