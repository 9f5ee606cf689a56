/*
 * Keeps the cut of a partial two-way assignment up to date as nodes are assigned and taken back in
 * stack order. populate sorts the nets once: those already cut by fixed pins go into the starting
 * cut, and the others that have a movable pin get a block of states and an entry in the list of
 * each movable they touch. assignNode then pushes one state per net in the movable's list and one
 * cut value, and unassignNode pops the same, so undoing recomputes nothing.
 */
#include "partitioners/netStacks.h"

#include <climits>
#include <cmath>
#include <iomanip>
#include <iostream>

#include "HGraph/hgFixed.h"

unsigned doubledNetCost(double w) {
  // Costs are summed into unsigned totals: keep every net far from overflow.
  zovfatal(std::isfinite(w) && w >= 0 && w < 1e8,
           " Net weight " << w << " is outside the range branch and bound supports");
  return 2 * static_cast<unsigned>(std::floor(w + 0.5));
}

// populate calls virtual steps, but from this constructor the NetStacks versions run even for a
// derived object. A derived class with its own steps has to start from the default constructor and
// call populate itself.
NetStacks::NetStacks(const HGraphFixed& hgraph, const Partitioning& part,
                     const std::vector<unsigned>& movables) {
  populate(hgraph, part, movables);
}

void NetStacks::populate(const HGraphFixed& hgraph, const Partitioning& part,
                         const std::vector<unsigned>& movables) {
  // A second call would push another zero onto the cut history, and getNumAssigned would then be
  // one too high.
  zovfatal(!_filled, "Can't populate NetStacks twice");
  _filled = true;
  _trivInit(hgraph, part, movables);
  for (unsigned i = 0; i < _numMovables; ++i) {
    _perMovableInit(i);
    for (const HGFEdge* e : hgraph.getNodeByIdx(movables[i]).edges())
      _procEdge(e->getIndex(), part, i);
  }
  _finalize(hgraph, part, movables);
}

void NetStacks::_trivInit(const HGraphFixed& hgraph, const Partitioning& part,
                          const std::vector<unsigned>& movables) {
  _hgraph = &hgraph;
  _numNodes = hgraph.getNumNodes();
  _numOrigEdges = hgraph.getNumEdges();
  _numMovables = static_cast<unsigned>(movables.size());
  _numEssentialEdges = 0;
  _numEssentialPins = 0;
  zovfatal(part.size() >= _numNodes,
           "Partitioning has " << part.size() << " entries for " << _numNodes << " nodes");

  _netSeen.assign(_numOrigEdges, false);
  _movableIndex.assign(_numNodes, UINT_MAX);
  for (unsigned i = 0; i < _numMovables; ++i) {
    zovfatal(movables[i] < _numNodes, "Movable " << movables[i] << " is not a node");
    zovfatal(_movableIndex[movables[i]] == UINT_MAX,
             "Node " << movables[i] << " is listed twice as a movable");
    _movableIndex[movables[i]] = i;
  }

  _cutHistory.reserve(_numMovables + 2);
  _cutHistory.push(0);

  const unsigned numPins = hgraph.getNumPins();
  // A net needs one entry for its starting state and one for each pin, so a net of 3 pins takes 4,
  // and pins plus nets is enough for all. The blocks do not move, which lets _netState keep raw
  // pointers into them.
  _stateStore.reset(new int[std::size_t(numPins) + _numOrigEdges + 1]);
  _netState.reset(new int*[std::size_t(_numOrigEdges) + 1]);
  for (unsigned j = 0; j <= _numOrigEdges; ++j) _netState[j] = nullptr;
  _entryStore.reset(new netAndCost[std::size_t(numPins) + 1]);
  _netLists.reset(new unsigned[std::size_t(_numMovables) + 1]);
  _netLists[0] = 0;
  _stateWrite = _stateStore.get();
  _entryWrite = 0;
  _fixedSides.assign(_numOrigEdges, 0);

  // Every total is a sum of net costs; bound it once here.
  double total = 0;
  for (const HGFEdge* e : hgraph.edges()) total += doubledNetCost(e->getWeight());
  zovfatal(total < UINT_MAX / 4,
           " Total net weight " << total / 2 << " is too large for branch and bound");
}

void NetStacks::_perMovableInit(unsigned i) { _netLists[i] = _entryWrite; }

void NetStacks::_procEdge(unsigned net, const Partitioning& part, unsigned /*i*/) {
  const HGFEdge& e = _hgraph->getEdgeByIdx(net);
  const unsigned cost = doubledNetCost(e.getWeight());
  if (!_netSeen[net]) {
    _netSeen[net] = true;
    for (const HGFNode* v : e.nodes()) {
      const unsigned idx = v->getIndex();
      if (_movableIndex[idx] != UINT_MAX) continue;
      // Mask 1 adds side value 1 and mask 2 adds 2, so a result of 0, 1 or 2 is also the right
      // starting state of the net, while 3 means fixed pins on both sides.
      const unsigned mask = part[idx].getUnsigned();
      if (mask == _bothSides) continue;
      _fixedSides[net] |= (mask & 1u) ? 1u : (mask ? 2u : 0u);
    }
    if (_fixedSides[net] == _bothSides) {
      cutTop() += cost;
    } else {
      ++_numEssentialEdges;
      _numEssentialPins += e.getDegree();
      _netState[net] = _stateWrite;
      *_stateWrite = static_cast<int>(_fixedSides[net]);
      _stateWrite += e.getDegree() + 1;
    }
  }
  // A net cut from the start is left out of the lists: it has no states, and its cost is already
  // in the cut.
  if (_fixedSides[net] != _bothSides) _entryStore[_entryWrite++] = {net, cost};
}

void NetStacks::_finalize(const HGraphFixed& hgraph, const Partitioning& part,
                          const std::vector<unsigned>&) {
  _netLists[_numMovables] = _entryWrite;
  // Nets without movable pins were never visited; those cut by their fixed
  // pins belong in every bound, so a complete assignment gives the true cut.
  for (const HGFEdge* e : hgraph.edges()) {
    unsigned sides = 0;
    bool hasMovable = false;
    for (const HGFNode* v : e->nodes()) {
      if (_movableIndex[v->getIndex()] != UINT_MAX) {
        hasMovable = true;
        break;
      }
      const unsigned mask = part[v->getIndex()].getUnsigned();
      if (mask != _bothSides && mask != 0) sides |= (mask & 1u) ? 1u : 2u;
    }
    if (!hasMovable && sides == _bothSides) cutTop() += doubledNetCost(e->getWeight());
  }
}

unsigned NetStacks::assignNode(unsigned i, unsigned side) {
  zovassert(i == getNumAssigned(), "Movable " << i << " assigned out of order");
  const unsigned before = _cutHistory.top();
  _cutHistory.push(before);
  unsigned& top = _cutHistory.top();
  const int other = side == 0 ? kStateSide1 : kStateSide0;
  const int own = static_cast<int>(side) + 1;
  const netAndCost* end = netListEnd(i);
  for (const netAndCost* p = netListBegin(i); p != end; ++p) {
    int*& st = _netState[p->net];
    const int s = *st;
    // st refers to the net's stored pointer, so this moves the top up and leaves the old state
    // below it for unassignNode.
    ++st;
    if (s == other) {
      *st = kStateCut;
      // The cost is added only when a net turns from one side to cut. For a net of cost 4 without
      // fixed pins, movables on sides 0, 1, 0 give states 1, -1, -1 and add 4 once, at the second.
      top += p->cost;
    } else if (s != kStateNone) {
      *st = s;
    } else {
      *st = own;
    }
  }
  return top;
}

// Movable i must be the last one assigned. Lowering each pointer exposes the previous state, and
// the entry left above it is overwritten by a later assignment; the side is not needed.
void NetStacks::unassignNode(unsigned i, unsigned) {
  const netAndCost* end = netListEnd(i);
  for (const netAndCost* p = netListBegin(i); p != end; ++p) --_netState[p->net];
  _cutHistory.pop();
}

void NetStacks::printSummary(std::ostream& os) const {
  os << " Current cut         : " << _cutHistory.top() << "\n";
  os << " Movables            : " << _numMovables << "\n";
  os << " Total nodes         : " << _numNodes << "\n";
  os << " Original edges      : " << _numOrigEdges << "\n";
  os << " Essential edges     : " << _numEssentialEdges << "\n";
  os << " Essential pins      : " << _numEssentialPins << "\n";
}

void NetStacks::printNetStates(std::ostream& os) const {
  os << "\n Net states: \n";
  for (unsigned j = 0; j < _numOrigEdges; ++j)
    if (_netState && _netState[j])
      os << std::setw(4) << j << ": " << std::setw(3) << *_netState[j] << "\n";
}

// The object must be populated first: the summary reads the top of the cut history, which holds
// nothing before that.
std::ostream& operator<<(std::ostream& os, const NetStacks& ns) {
  os << "---- Vanilla NetStacks: \n";
  ns.printSummary(os);
  os << "\n Nets on nodes: \n";
  for (unsigned i = 0; i < ns._numMovables; ++i) {
    os << std::setw(4) << i << ":";
    for (const NetStacks::netAndCost* p = ns.netListBegin(i); p != ns.netListEnd(i); ++p)
      os << " " << std::setw(3) << p->net;
    os << "\n";
  }
  ns.printNetStates(os);
  return os;
}
