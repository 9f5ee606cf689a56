/*
 * Maintains a lower bound on the cut while movables are assigned in index order. Construction goes
 * through populate(), and the overridden hooks split small nets into a constant cut, per-side
 * tallies and weighted pairs; other nets are left to NetStacks. assignNode() turns a movable's
 * tallies into cut and passes its pair weights on to the tallies of later movables. unassignNode()
 * takes those weights back, so the two must nest like pushes and pops, with the same side given to
 * both.
 */
#include "partitioners/netStacksInevCuts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iomanip>
#include <iostream>

#include "HGraph/hgFixed.h"

NetStacksInevCuts::NetStacksInevCuts(const HGraphFixed& hgraph, const Partitioning& part,
                                     const std::vector<unsigned>& movables) {
  populate(hgraph, part, movables);
}

void NetStacksInevCuts::_trivInit(const HGraphFixed& hgraph, const Partitioning& part,
                                  const std::vector<unsigned>& movables) {
  NetStacks::_trivInit(hgraph, part, movables);
  // The slot beyond the last movable lets list i end at _pairLists[i + 1] without a special case
  // for the last one.
  _pairLists.reset(new unsigned[std::size_t(_numMovables) + 1]);
  _pairLists[0] = 0;
  for (auto& t : _nodeTallies) {
    t.reset(new unsigned[std::size_t(_numMovables) + 1]);
    std::fill(t.get(), t.get() + _numMovables + 1, 0u);
  }
  // A pair is stored only with its lower-numbered movable, so a two-pin net leaves at most one
  // entry and a three-pin net at most three.
  _pairStore.reset(new nodeAndWeight[3 * std::size_t(_numOrigEdges) + 1]);
  _pairWrite = 0;
}

void NetStacksInevCuts::_perMovableInit(unsigned i) {
  NetStacks::_perMovableInit(i);
  // List i ends where list i + 1 starts, so movables must be initialized in ascending order, with
  // the nets of i processed before the next one begins.
  _pairLists[i] = _pairWrite;
  _nodeTallies[0][i] = _nodeTallies[1][i] = 0;
}

void NetStacksInevCuts::appendPair(unsigned j, unsigned w) {
  _pairStore[_pairWrite++] = {j, w};
  ++_numEssentialEdges;
}

void NetStacksInevCuts::_procEdge(unsigned net, const Partitioning& part, unsigned i) {
  const HGFEdge& e = _hgraph->getEdgeByIdx(net);
  const unsigned degree = e.getDegree();
  if (degree != 2 && degree != 3) {
    NetStacks::_procEdge(net, part, i);
    return;
  }
  const std::span<HGFNode* const> pins = e.nodes();
  // A net that names a node twice is kept as states, which count any pin
  // multiset correctly.
  if (pins[0] == pins[1] || (degree == 3 && (pins[0] == pins[2] || pins[1] == pins[2]))) {
    NetStacks::_procEdge(net, part, i);
    return;
  }
  unsigned self = degree;
  for (unsigned k = 0; k < degree; ++k)
    if (_movableIndex[pins[k]->getIndex()] == i) self = k;
  zovfatal(self < degree, "Inconsistency between nodes, edges inNetStacksInevCuts::_procEdge");
  const unsigned k2 = doubledNetCost(e.getWeight());
  const unsigned k1 = k2 / 2;

  if (degree == 2) {
    const unsigned p = pins[1 - self]->getIndex();
    const unsigned j = _movableIndex[p];
    if (j != UINT_MAX) {
      // The net is met from both of its movables, but only the lower index keeps the pair. When
      // that one is assigned, the other is still open and can take the weight into its tally.
      if (j >= i) appendPair(j, k2);
      return;
    }
    const unsigned mask = part[p].getUnsigned();
    zovfatal(mask != 0 && mask != 3, "Supposed movable has no partition");
    // A fixed pin acts like a neighbour already assigned: its weight is cut if i goes to the other
    // side.
    _nodeTallies[sideOfMask(mask)][i] += k2;
    return;
  }

  unsigned others[2], n = 0;
  for (unsigned k = 0; k < 3; ++k)
    if (k != self) others[n++] = pins[k]->getIndex();
  bool fixedSide[2] = {false, false};
  unsigned side[2] = {0, 0};
  for (unsigned k = 0; k < 2; ++k) {
    if (_movableIndex[others[k]] != UINT_MAX) continue;
    const unsigned mask = part[others[k]].getUnsigned();
    zovfatal(mask != 0 && mask != 3, "Supposed non-movable doesn't have partition");
    fixedSide[k] = true;
    side[k] = sideOfMask(mask);
  }
  // Fixed pins on both sides cut the net wherever i goes. As i is its only movable pin, the cost
  // is added once.
  if (fixedSide[0] && fixedSide[1] && side[0] != side[1]) {
    cutTop() += k2;
    return;
  }
  // With k2 = 6, k1 is 3. Two fixed pins on side 0 put 3 + 3 into i's tally there, so side 1 costs
  // 6. With one fixed pin the tally gets 3 and the pair of movables carries another 3.
  for (unsigned k = 0; k < 2; ++k) {
    if (fixedSide[k]) {
      _nodeTallies[side[k]][i] += k1;
    } else {
      const unsigned j = _movableIndex[others[k]];
      if (j >= i) appendPair(j, k1);
    }
  }
}

void NetStacksInevCuts::_finalize(const HGraphFixed& hgraph, const Partitioning& part,
                                  const std::vector<unsigned>& movables) {
  unsigned sum = 0;
  // At this point the tallies hold connections to fixed pins only. With 4 on side 0 and 6 on side
  // 1, at least 4 is cut whichever side i takes.
  for (unsigned i = 0; i < _numMovables; ++i)
    sum += std::min(_nodeTallies[0][i], _nodeTallies[1][i]);
  cutTop() += sum;
  _pairLists[_numMovables] = _pairWrite;
  NetStacks::_finalize(hgraph, part, movables);
}

void NetStacksInevCuts::consolidate() {
  std::unique_ptr<nodeAndWeight[]> store(new nodeAndWeight[std::size_t(_numEssentialEdges) + 1]);
  unsigned write = 0;
  for (unsigned i = 0; i < _numMovables; ++i) {
    // Both ends are read before _pairLists[i] receives its new start; slot i + 1 still holds an
    // old offset here.
    nodeAndWeight* b = _pairStore.get() + _pairLists[i];
    nodeAndWeight* e = _pairStore.get() + _pairLists[i + 1];
    std::sort(b, e, [](const nodeAndWeight& x, const nodeAndWeight& y) { return x.node < y.node; });
    _pairLists[i] = write;
    for (nodeAndWeight* p = b; p != e; ++p) {
      // The first test keeps an entry from merging with the last one of the previous movable.
      // Pairs {2,4} {1,2} {2,2} become {1,2} {2,6}, and _numEssentialEdges drops by one.
      if (write > _pairLists[i] && store[write - 1].node == p->node) {
        store[write - 1].weight += p->weight;
        --_numEssentialEdges;
      } else {
        store[write++] = *p;
      }
    }
  }
  _pairLists[_numMovables] = write;
  _pairStore = std::move(store);
  _pairWrite = write;
}

unsigned NetStacksInevCuts::assignNode(unsigned i, unsigned side) {
  unsigned top = NetStacks::assignNode(i, side);
  const unsigned t0 = _nodeTallies[0][i], t1 = _nodeTallies[1][i];
  // The smaller tally is already in the bound, so only the excess is added. With t0 = 6 and t1 =
  // 2, side 1 adds 4 and side 0 adds nothing.
  top += (side == 1 ? t0 : t1) - std::min(t0, t1);
  unsigned* own = _nodeTallies[side].get();
  const unsigned* oth = _nodeTallies[1 - side].get();
  const nodeAndWeight* end = pairListEnd(i);
  // The bound grows by the rise in each partner's smaller tally. With own 2, other 6 and weight 5,
  // the minimum goes from 2 to 6 and adds 4. It cannot fall, so the unsigned difference does not
  // wrap.
  for (const nodeAndWeight* p = pairListBegin(i); p != end; ++p) {
    const unsigned j = p->node;
    const unsigned m = std::min(own[j], oth[j]);
    own[j] += p->weight;
    top += std::min(own[j], oth[j]) - m;
  }
  cutTop() = top;
  return top;
}

void NetStacksInevCuts::unassignNode(unsigned i, unsigned side) {
  unsigned* own = _nodeTallies[side].get();
  const nodeAndWeight* end = pairListEnd(i);
  // Only the tallies are restored here; no minimum is recomputed, and the cut is left to the base
  // class.
  for (const nodeAndWeight* p = pairListBegin(i); p != end; ++p) own[p->node] -= p->weight;
  NetStacks::unassignNode(i, side);
}

void NetStacksInevCuts::printMovable(std::ostream& os, unsigned i) const {
  os << "\t\t_nodeTallies " << _nodeTallies[0][i] << " " << _nodeTallies[1][i] << "\n";
  os << "\t\tnodes/weights ";
  for (const nodeAndWeight* p = pairListBegin(i); p != pairListEnd(i); ++p)
    os << p->node << " " << p->weight << " ";
  os << "\n";
}

void NetStacksInevCuts::printState(const std::vector<unsigned>& movables) const {
  std::cout << "Cut is " << _cutHistory.top() << "\n";
  for (unsigned i = 0; i < _numMovables; ++i) {
    std::cout << "\tMovable node " << i << " original index " << movables[i] << "\n";
    printMovable(std::cout, i);
  }
  std::cout << "\n";
}

std::ostream& operator<<(std::ostream& os, const NetStacksInevCuts& ns) {
  os << "---- NetStacksInevCuts: \n";
  ns.printSummary(os);
  os << "\n Nets on nodes: \n";
  for (unsigned i = 0; i < ns._numMovables; ++i) {
    os << std::setw(4) << i << ":";
    for (const NetStacks::netAndCost* p = ns.netListBegin(i); p != ns.netListEnd(i); ++p)
      os << "( " << std::setw(3) << p->net << " " << p->cost << " )";
    os << "\n";
    for (const NetStacksInevCuts::nodeAndWeight* p = ns.pairListBegin(i); p != ns.pairListEnd(i);
         ++p)
      os << "( " << std::setw(3) << p->node << " " << p->weight << " )";
    os << "\n";
  }
  ns.printNetStates(os);
  for (unsigned i = 0; i < ns._numMovables; ++i) {
    os << "\tMovable node " << i << "\n";
    ns.printMovable(os, i);
    os << "\n";
  }
  os << "Cut History: \n\t";
  for (unsigned i = 0; i < ns._numMovables && i < ns._cutHistory.size(); ++i)
    os << ns._cutHistory[i] << " ";
  os << "\n";
  return os;
}
