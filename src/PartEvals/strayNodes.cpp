/*
 * Charges each net its degree minus the tally of its fullest partition. The tallies come from the
 * base class; from them this code derives a degree, a majority partition and a majority size per
 * net, and the cost is a subtraction of two of these. A full rebuild therefore runs tallies first,
 * then majorities and degrees, then costs. A move refreshes only the majority of the nets it
 * touches.
 */
#include "PartEvals/strayNodes.h"

#include <algorithm>
#include <iomanip>
#include <iostream>

#include "HGraph/hgFixed.h"

StrayNodes::StrayNodes(const PartitioningProblem& problem, const Partitioning& part,
                       unsigned terminalsCountAs)
    : TalliesWCosts(problem, part, terminalsCountAs),
      _netDegree(_hgraph.getNumEdges(), 0),
      _maxPartSize(_hgraph.getNumEdges(), 0),
      _maxPart(_hgraph.getNumEdges(), 0) {
  StrayNodes::reinitializeProper();
}

// With no assignment there is nothing to count, so the per-net arrays stay zero until resetTo().
StrayNodes::StrayNodes(const PartitioningProblem& problem, unsigned terminalsCountAs)
    : TalliesWCosts(problem, terminalsCountAs),
      _netDegree(_hgraph.getNumEdges(), 0),
      _maxPartSize(_hgraph.getNumEdges(), 0),
      _maxPart(_hgraph.getNumEdges(), 0) {}

StrayNodes::StrayNodes(const HGraphFixed& hgraph, const Partitioning& part, unsigned numPartitions,
                       unsigned terminalsCountAs)
    : TalliesWCosts(hgraph, part, numPartitions, terminalsCountAs),
      _netDegree(_hgraph.getNumEdges(), 0),
      _maxPartSize(_hgraph.getNumEdges(), 0),
      _maxPart(_hgraph.getNumEdges(), 0) {
  StrayNodes::reinitializeProper();
}

void StrayNodes::reinitialize() {
  NetTallies::reinitializeProper();
  StrayNodes::reinitializeProper();
}

// The strict comparison leaves ties with the lowest-numbered partition: tallies 2, 3, 3 give
// partition 1 with size 3, hence a cost of 8 - 3 = 5.
void StrayNodes::findMajority(unsigned net) {
  unsigned best = 0;
  for (unsigned p = 1; p < _numPartitions; ++p)
    if (getTally(net, p) > getTally(net, best)) best = p;
  _maxPart[net] = best;
  _maxPartSize[net] = getTally(net, best);
}

void StrayNodes::reinitializeProper() {
  unsigned maxDegree = 0;
  for (unsigned j = 0; j < _hgraph.getNumEdges(); ++j) {
    findMajority(j);
    unsigned degree = 0;
    for (unsigned p = 0; p < _numPartitions; ++p) degree += getTally(j, p);
    _netDegree[j] = degree;
    maxDegree = std::max(maxDegree, degree);
  }
  _maxNetCost = maxDegree / 2;
  updateAllCosts();
}

void StrayNodes::updateNetForMovedModule(unsigned net, unsigned from, unsigned to) {
  // The tallies must change first, since findMajority below reads them. The degree needs no
  // update, as a move only shifts a module between partitions.
  NetTallies::updateNetForMovedModule(net, from, to);
  // A majority that gains a module stays the majority, so no scan is needed. Any other move may
  // change the leader or shrink it.
  if (to == _maxPart[net] && from != to)
    ++_maxPartSize[net];
  else
    findMajority(net);
}

void StrayNodes::prettyPrint(std::ostream& os) const {
  os << " NetId  Cost  Tally (term == " << _terminalsCountAs
     << " modules)  // netDegree  maxPartSize  maxPart " << std::endl;
  for (unsigned i = 0; i < _hgraph.getNumEdges(); ++i) {
    os << std::setw(6) << i << ": " << std::setw(4) << _netCosts[i] << " ";
    printTallies(os, i);
    os << "     // " << std::setw(4) << _netDegree[i] << std::setw(4) << _maxPartSize[i]
       << std::setw(4) << _maxPart[i] << std::endl;
  }
  os << "   Total cost : " << _totalCost << std::endl << std::endl;
}
