/*
 * Stores a cost per net and keeps their sum in step with it. Subclasses define the cost through
 * computeCostOfOneNet; this code calls it for one net after a change, or for all nets after a
 * rebuild. The single-net path adjusts the sum by a difference, so it needs one full pass by
 * updateAllCosts first.
 */
#include "PartEvals/talliesWCosts.h"

#include <iomanip>
#include <iostream>

#include "HGraph/hgFixed.h"

TalliesWCosts::TalliesWCosts(const PartitioningProblem& problem, const Partitioning& part,
                             unsigned terminalsCountAs)
    : NetTallies(problem, part, terminalsCountAs), _netCosts(_hgraph.getNumEdges(), 0) {}

TalliesWCosts::TalliesWCosts(const PartitioningProblem& problem, unsigned terminalsCountAs)
    : NetTallies(problem, terminalsCountAs), _netCosts(_hgraph.getNumEdges(), 0) {}

TalliesWCosts::TalliesWCosts(const HGraphFixed& hgraph, const Partitioning& part,
                             unsigned numPartitions, unsigned terminalsCountAs)
    : NetTallies(hgraph, part, numPartitions, terminalsCountAs),
      _netCosts(_hgraph.getNumEdges(), 0) {}

void TalliesWCosts::recomputeCostOfOneNet(unsigned net) {
  const unsigned c = computeCostOfOneNet(net);
  // The old cost is still stored here and must be taken out before it is overwritten: a total of
  // 10 with a net going from 3 to 1 becomes 8.
  _totalCost = _totalCost - _netCosts[net] + c;
  _netCosts[net] = c;
}

void TalliesWCosts::updateAllCosts() {
  // Starts from zero rather than adjusting, because the previous total may be the UINT_MAX
  // placeholder or belong to another assignment.
  _totalCost = 0;
  for (unsigned e = 0; e < _hgraph.getNumEdges(); ++e) {
    _netCosts[e] = computeCostOfOneNet(e);
    _totalCost += _netCosts[e];
  }
}

void TalliesWCosts::prettyPrint(std::ostream& os) const {
  os << "  NetId    Cost       Tally (terminals count as " << _terminalsCountAs << " module(s)) "
     << std::endl;
  for (unsigned i = 0; i < _hgraph.getNumEdges(); ++i) {
    os << std::setw(6) << i << " : " << std::setw(6) << _netCosts[i] << " :  ";
    printTallies(os, i);
    os << std::endl;
  }
  os << "   Total cost : " << _totalCost << std::endl << std::endl;
}
