/*
 * Keeps 2-way costs and their total current, in general form and for net cut. The general part
 * recomputes a net's cost and corrects the total by the difference. Net cut instead derives the
 * change from the two tallies just before each single-module step, updating cost, total and
 * tallies together. Its gain functions also expect the tallies from before the move.
 */
#include "PartEvals/talliesWCosts2way.h"

#include <iomanip>
#include <iostream>

#include "HGraph/hgFixed.h"
#include "ZovCommon/zovassert.h"

void TalliesWCosts2way::recomputeCostOfOneNet(unsigned net) {
  const unsigned c = computeCostOfOneNet(net);
  _totalCost = _totalCost - _netCosts[net] + c;
  _netCosts[net] = c;
}

void TalliesWCosts2way::updateAllCosts() {
  _totalCost = 0;
  // The inherited constructors leave _netCosts empty, so this call must precede any cost query or
  // move.
  _netCosts.resize(_hgraph.getNumEdges());
  for (unsigned e = 0; e < _hgraph.getNumEdges(); ++e) {
    _netCosts[e] = computeCostOfOneNet(e);
    _totalCost += _netCosts[e];
  }
}

void TalliesWCosts2way::prettyPrint(std::ostream& os) const {
  os << "  NetId    Cost       Tally (terminals count as " << _terminalsCountAs << " module(s)) "
     << std::endl;
  for (std::size_t i = 0; i < _tallies.size(); ++i)
    os << std::setw(6) << i << " : " << std::setw(6) << _netCosts[i] << " :  "
       << " " << std::setw(4) << _tallies[i][0] << " " << std::setw(4) << _tallies[i][1]
       << std::endl;
  os << "   Total cost : " << _totalCost << std::endl << std::endl;
}

NetCut2way::NetCut2way(const PartitioningProblem& problem, const Partitioning& part,
                       unsigned terminalsCountAs)
    : TalliesWCosts2way(problem, part, terminalsCountAs) {
  // Done here and not in the base constructor, where computeCostOfOneNet is still pure virtual.
  NetCut2way::updateAllCosts();
}

NetCut2way::NetCut2way(const PartitioningProblem& problem, unsigned terminalsCountAs)
    : TalliesWCosts2way(problem, terminalsCountAs) {}

NetCut2way::NetCut2way(const HGraphFixed& hgraph, const Partitioning& part,
                       unsigned terminalsCountAs)
    : TalliesWCosts2way(hgraph, part, terminalsCountAs) {
  NetCut2way::updateAllCosts();
}

void NetCut2way::reinitialize() {
  reinitializeProper();
  updateAllCosts();
}

void NetCut2way::moveModuleTo(unsigned module, unsigned from, unsigned to) {
  const unsigned times = countOf(module);
  // A module tallied as 2 moves in two steps. On a net with tallies 2 and 0 the first step gives 1
  // and 1, cut, and the second 0 and 2, uncut again. A count of 0 changes nothing.
  for (const HGFEdge* e : _hgraph.getNodeByIdx(module).edges())
    for (unsigned k = 0; k < times; ++k) moveModuleOnNet(e->getIndex(), from, to);
}

void NetCut2way::moveModuleTo(unsigned module, PartitionIds from, PartitionIds to) {
  const unsigned f = from.lowestNumPart(), t = to.lowestNumPart();
  zovfatal(f < 2 && t < 2, " 2-way evaluator: move between partitions " << f << " and " << t);
  moveModuleTo(module, f, t);
}

// Requires from and to to differ and at least one module on the from side.
void NetCut2way::moveModuleOnNet(unsigned net, unsigned from, unsigned to) {
  auto& tally = _tallies[net];
  const unsigned f = tally[from], t = tally[to];
  // The net becomes cut only if something stays behind; a lone module moving from 1 and 0 to 0 and
  // 1 leaves the cost at 0.
  if (t == 0 && f >= 2) {
    _netCosts[net] = 1;
    _totalCost += 1;
  } else if (f == 1 && t >= 1) {
    _netCosts[net] = 0;
    _totalCost -= 1;
  }
  tally[to] += 1;
  tally[from] -= 1;
}

// A neighbour gains 1 if it is alone on its side of a cut net, loses 1 if the net is uncut, and
// otherwise has gain 0. The result is that gain after the move minus before: with F = 2 and T = 0
// the neighbour goes from -1 to +1, giving 2. With F = 1 and T = 1 a neighbour on the other side
// goes from +1 to -1, giving -2.
int netCutDeltaGain(unsigned F, unsigned T, bool neighbourOnFromSide) {
  if (T == 0) return F == 2 ? 2 : 1;
  if (neighbourOnFromSide) return F == 2 ? 1 : 0;
  if (T == 1) return F == 1 ? -2 : -1;
  return F == 1 ? -1 : 0;
}

int NetCut2way::getDeltaGainDueToNet(unsigned net, unsigned from, unsigned, unsigned q,
                                     unsigned) const {
  // Taking the other side as 1 - from requires from to be 0 or 1.
  return netCutDeltaGain(_tallies[net][from], _tallies[net][1 - from], q == from);
}

bool NetCut2way::netCostNotAffectedByMove(unsigned net, unsigned from, unsigned to) {
  // After one module moves, at least 2 remain and at least 3 are on the other side, so no module
  // is alone before or after and all gains stay 0.
  return _tallies[net][from] >= 3 && _tallies[net][to] >= 2;
}
