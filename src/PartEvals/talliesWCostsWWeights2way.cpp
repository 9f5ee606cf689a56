/*
 * Extends 2-way costs with an integer weight per net, so that cutting a net costs its weight.
 * Weights are read from the hypergraph and rounded during construction, before any cost is
 * computed. Rebuilding for another assignment recounts tallies and costs but keeps those weights.
 * Moves go through single-module steps that add or remove a net's whole weight when it becomes cut
 * or uncut.
 */
#include "PartEvals/talliesWCostsWWeights2way.h"

#include <cmath>
#include <iomanip>
#include <iostream>

#include "HGraph/hgFixed.h"
#include "ZovCommon/zovassert.h"

// Rounds to the nearest integer, with halves going to the even neighbour in the default rounding
// mode: 2.5 gives 2 and 3.5 gives 4. A weight of 0.4 becomes 0, so that net no longer affects the
// cost.
unsigned roundNetWeight(double w) {
  const double r = std::nearbyint(w);
  // Checked before the cast, because converting a NaN or an out-of-range double to unsigned is
  // undefined.
  zovfatal(std::isfinite(w) && r >= 0 && r <= 4294967295.0,
           " Net weight " << w << " is outside the range of integer net costs\n");
  return static_cast<unsigned>(r);
}

TalliesWCostsWWeights2way::TalliesWCostsWWeights2way(const PartitioningProblem& problem,
                                                     const Partitioning& part,
                                                     unsigned terminalsCountAs)
    : TalliesWCosts2way(problem, part, terminalsCountAs) {
  setNetWeights();
}

TalliesWCostsWWeights2way::TalliesWCostsWWeights2way(const PartitioningProblem& problem,
                                                     unsigned terminalsCountAs)
    : TalliesWCosts2way(problem, terminalsCountAs) {
  // Weights depend on the hypergraph alone, so they can be set before an assignment exists.
  setNetWeights();
}

TalliesWCostsWWeights2way::TalliesWCostsWWeights2way(const HGraphFixed& hgraph,
                                                     const Partitioning& part,
                                                     unsigned terminalsCountAs)
    : TalliesWCosts2way(hgraph, part, terminalsCountAs) {
  setNetWeights();
}

void TalliesWCostsWWeights2way::setNetWeights() {
  // Reset first, so a repeated call cannot keep a maximum from earlier weights.
  _maxNetWeight = 0;
  _netWeights.resize(_hgraph.getNumEdges());
  for (unsigned e = 0; e < _hgraph.getNumEdges(); ++e) {
    _netWeights[e] = roundNetWeight(_hgraph.getEdgeByIdx(e).getWeight());
    if (_netWeights[e] > _maxNetWeight) _maxNetWeight = _netWeights[e];
  }
}

void TalliesWCostsWWeights2way::prettyPrint(std::ostream& os) const {
  os << "  NetId    Cost   Weight      Tally (terminals count as " << _terminalsCountAs
     << " module(s)) " << std::endl;
  for (std::size_t i = 0; i < _tallies.size(); ++i)
    os << std::setw(6) << i << " : " << std::setw(6) << _netCosts[i] << " :  " << std::setw(3)
       << _netWeights[i] << " :  "
       << " " << std::setw(4) << _tallies[i][0] << " " << std::setw(4) << _tallies[i][1]
       << std::endl;
  os << "   Total cost : " << _totalCost << std::endl << std::endl;
}

NetCut2wayWWeights::NetCut2wayWWeights(const PartitioningProblem& problem, const Partitioning& part,
                                       unsigned terminalsCountAs)
    : TalliesWCostsWWeights2way(problem, part, terminalsCountAs) {
  // The base constructor has already filled _netWeights at this point.
  NetCut2wayWWeights::updateAllCosts();
}

NetCut2wayWWeights::NetCut2wayWWeights(const PartitioningProblem& problem,
                                       unsigned terminalsCountAs)
    : TalliesWCostsWWeights2way(problem, terminalsCountAs) {}

NetCut2wayWWeights::NetCut2wayWWeights(const HGraphFixed& hgraph, const Partitioning& part,
                                       unsigned terminalsCountAs)
    : TalliesWCostsWWeights2way(hgraph, part, terminalsCountAs) {
  NetCut2wayWWeights::updateAllCosts();
}

// Weights are not read again here; if the hypergraph's weights change, setNetWeights() must run
// before the costs are rebuilt.
void NetCut2wayWWeights::reinitialize() {
  reinitializeProper();
  updateAllCosts();
}

void NetCut2wayWWeights::moveModuleTo(unsigned module, unsigned from, unsigned to) {
  const unsigned times = countOf(module);
  // Repeating the step keeps the cut test exact for terminals that count as several modules, since
  // moveModuleOnNet reasons about one module at a time.
  for (const HGFEdge* e : _hgraph.getNodeByIdx(module).edges())
    for (unsigned k = 0; k < times; ++k) moveModuleOnNet(e->getIndex(), from, to);
}

void NetCut2wayWWeights::moveModuleTo(unsigned module, PartitionIds from, PartitionIds to) {
  const unsigned f = from.lowestNumPart(), t = to.lowestNumPart();
  zovfatal(f < 2 && t < 2, " 2-way evaluator: move between partitions " << f << " and " << t);
  moveModuleTo(module, f, t);
}

void NetCut2wayWWeights::moveModuleOnNet(unsigned net, unsigned from, unsigned to) {
  auto& tally = _tallies[net];
  // Both tallies are read before the update, as the tests below describe the state before the
  // move.
  const unsigned f = tally[from], t = tally[to];
  const unsigned w = _netWeights[net];
  // With weight 5, tallies 3 and 0 become 2 and 1, and both cost and total rise by 5.
  if (t == 0 && f >= 2) {
    _netCosts[net] = w;
    _totalCost += w;
  } else if (f == 1 && t >= 1) {
    _netCosts[net] = 0;
    _totalCost -= w;
  }
  tally[to] += 1;
  tally[from] -= 1;
}

int NetCut2wayWWeights::getDeltaGainDueToNet(unsigned net, unsigned from, unsigned, unsigned q,
                                             unsigned) const {
  // The weight is cast to int so that negative changes stay negative; an unsigned factor would
  // turn the product unsigned. With weight 5, F = 2 and T = 0, a neighbour on the mover's side
  // goes from -5 to +5, giving 10.
  return netCutDeltaGain(_tallies[net][from], _tallies[net][1 - from], q == from) *
         static_cast<int>(_netWeights[net]);
}

bool NetCut2wayWWeights::netCostNotAffectedByMove(unsigned net, unsigned from, unsigned to) {
  // The weight plays no part, since it only scales gains that are 0 before and after a
  // single-module step.
  return _tallies[net][from] >= 3 && _tallies[net][to] >= 2;
}
