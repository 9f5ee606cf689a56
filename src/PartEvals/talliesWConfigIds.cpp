/*
 * Maintains, beside the tallies, the set of partitions each net touches. A rebuild collects
 * terminals and movable modules into separate sets and then merges them if terminals are tallied.
 * During moves the base class drives netLostModule and netGotModule, which change a tally and its
 * id together, while terminals also update their own counts and fixed ids here. Costs are left to
 * subclasses, which must recompute them after a rebuild.
 */
#include "PartEvals/talliesWConfigIds.h"

#include <iomanip>
#include <iostream>

#include "HGraph/hgFixed.h"

TalliesWConfigIds::TalliesWConfigIds(const PartitioningProblem& problem, const Partitioning& part,
                                     unsigned terminalsCountAs)
    : TalliesWCosts(problem, part, terminalsCountAs),
      _fixedConfigIds(_hgraph.getNumEdges()),
      _configIds(_hgraph.getNumEdges()) {
  TalliesWConfigIds::reinitializeProper();
}

TalliesWConfigIds::TalliesWConfigIds(const PartitioningProblem& problem, unsigned terminalsCountAs)
    : TalliesWCosts(problem, terminalsCountAs),
      _fixedConfigIds(_hgraph.getNumEdges()),
      _configIds(_hgraph.getNumEdges()) {}

TalliesWConfigIds::TalliesWConfigIds(const HGraphFixed& hgraph, const Partitioning& part,
                                     unsigned numPartitions, unsigned terminalsCountAs)
    : TalliesWCosts(hgraph, part, numPartitions, terminalsCountAs),
      _fixedConfigIds(_hgraph.getNumEdges()),
      _configIds(_hgraph.getNumEdges()) {
  TalliesWConfigIds::reinitializeProper();
}

void TalliesWConfigIds::reinitialize() {
  NetTallies::reinitializeProper();
  TalliesWConfigIds::reinitializeProper();
}

void TalliesWConfigIds::reinitializeProper() {
  std::fill(_fixedConfigIds.begin(), _fixedConfigIds.end(), PartitionIds(0));
  std::fill(_configIds.begin(), _configIds.end(), PartitionIds(0));
  const Partitioning& part = *_part;
  const unsigned numTerms = _hgraph.getNumTerminals();
  // One flat array with a row of _numPartitions counters per net: with 4 partitions, net 3 in
  // partition 2 is slot 3 * 4 + 2 = 14. The size_t cast keeps the product from wrapping at 32
  // bits.
  _terminalTallies.assign(std::size_t(_hgraph.getNumEdges()) * _numPartitions, 0u);
  for (unsigned i = 0; i < _hgraph.getNumNodes(); ++i) {
    // Terminals occupy the lowest node indices, so the index alone selects the set.
    std::vector<PartitionIds>& ids = i < numTerms ? _fixedConfigIds : _configIds;
    for (const HGFEdge* e : _hgraph.getNodeByIdx(i).edges()) {
      ids[e->getIndex()] |= part[i];
      if (i >= numTerms) continue;
      for (unsigned p = 0; p < _numPartitions; ++p)
        if (part[i].isInPart(p))
          ++_terminalTallies[std::size_t(e->getIndex()) * _numPartitions + p];
    }
  }
  // Merged only when terminals are tallied, so that a partition is in the id exactly when its
  // tally is nonzero. With a count of 0, terminals show up in the fixed id alone.
  if (_terminalsCountAs != 0)
    for (std::size_t j = 0; j < _configIds.size(); ++j) _configIds[j] |= _fixedConfigIds[j];
}

void TalliesWConfigIds::moveModuleTo(unsigned module, unsigned from, unsigned to) {
  if (module < _hgraph.getNumTerminals())
    for (const HGFEdge* e : _hgraph.getNodeByIdx(module).edges()) {
      const unsigned net = e->getIndex();
      unsigned* t = &_terminalTallies[std::size_t(net) * _numPartitions];
      // Two terminals of a net in the same partition give a count of 2, and the first to leave
      // keeps the partition in the fixed id. The test for zero stops the unsigned counter from
      // wrapping.
      if (t[from] > 0 && --t[from] == 0) _fixedConfigIds[net].removeFromPart(from);
      if (t[to]++ == 0) _fixedConfigIds[net].addToPart(to);
    }
  NetTallies::moveModuleTo(module, from, to);
}

void TalliesWConfigIds::netLostModule(unsigned net, unsigned part) {
  // The tally must be at least 1 on entry, or the unsigned decrement wraps and the partition stays
  // in the id.
  if (--tally(net, part) == 0) _configIds[net].removeFromPart(part);
}

void TalliesWConfigIds::netGotModule(unsigned net, unsigned part) {
  ++tally(net, part);
  _configIds[net].addToPart(part);
}

void TalliesWConfigIds::prettyPrint(std::ostream& os) const {
  os << "  NetId    Cost       Tally (movables + [fixed ConfigId]) " << std::endl;
  for (unsigned i = 0; i < _hgraph.getNumEdges(); ++i) {
    os << std::setw(6) << i << " : " << std::setw(6) << _netCosts[i] << " :  ";
    printTallies(os, i);
    os << "  +  " << _fixedConfigIds[i];
  }
  os << "   Total cost : " << _totalCost << std::endl << std::endl;
}
