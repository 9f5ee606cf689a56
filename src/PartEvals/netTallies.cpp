/*
 * Keeps, for each net, a row of module counts per partition and updates it as modules move. A
 * recount walks all nodes and adds to the rows directly, while moves go through virtual hooks so
 * that derived evaluators can follow each change. After changing a net, a move calls
 * recomputeCostOfOneNet, which a derived class must override because the version here is fatal.
 */
#include "PartEvals/netTallies.h"

#include <iomanip>
#include <iostream>

#include "HGraph/hgFixed.h"
#include "ZovCommon/zovassert.h"

namespace {
// Runs while the members are being initialised, so a bad k stops the program before the tallies
// are sized with it.
unsigned checkedK(unsigned k) {
  zovfatal(k >= 1 && k <= 32, " Tally evaluators need 1 to 32 partitions, not " << k);
  return k;
}
}  // namespace

NetTallies::NetTallies(const PartitioningProblem& problem, const Partitioning& part,
                       unsigned terminalsCountAs)
    : PartEvalXFace(problem, part),
      _terminalsCountAs(terminalsCountAs),
      _numPartitions(checkedK(problem.getNumPartitions())),
      _tallies(std::size_t(_hgraph.getNumEdges()) * _numPartitions, 0) {
  // Widening before the multiplication keeps nets times partitions from overflowing 32 bits. The
  // tallies rely on _numPartitions being declared, and so initialised, before them.
  NetTallies::reinitializeProper();
}

// No assignment is given, so the tallies stay zero until a recount.
NetTallies::NetTallies(const PartitioningProblem& problem, unsigned terminalsCountAs)
    : PartEvalXFace(problem),
      _terminalsCountAs(terminalsCountAs),
      _numPartitions(checkedK(problem.getNumPartitions())),
      _tallies(std::size_t(_hgraph.getNumEdges()) * _numPartitions, 0) {}

NetTallies::NetTallies(const HGraphFixed& hgraph, const Partitioning& part, unsigned numPartitions,
                       unsigned terminalsCountAs)
    : PartEvalXFace(hgraph, part),
      _terminalsCountAs(terminalsCountAs),
      _numPartitions(checkedK(numPartitions)),
      _tallies(std::size_t(_hgraph.getNumEdges()) * _numPartitions, 0) {
  NetTallies::reinitializeProper();
}

void NetTallies::reinitialize() { NetTallies::reinitializeProper(); }

void NetTallies::reinitializeProper() {
  PartEvalXFace::reinitialize();
  std::fill(_tallies.begin(), _tallies.end(), 0u);
  const Partitioning& part = *_part;
  const unsigned numTerms = _hgraph.getNumTerminals();
  const PartitionIds all = allParts();
  for (unsigned i = 0; i < _hgraph.getNumNodes(); ++i) {
    // Dropping partitions at k and above keeps the index inside the net's row. With k = 3, a
    // module in {1,2} is counted in 1 only.
    const PartitionIds in = part[i] & all;
    zovfatal(!in.isEmpty(), "module is not in any partition");
    const unsigned p = in.lowestNumPart();
    // Terminals have the lowest node indices. With _terminalsCountAs at 0 they add nothing, yet
    // each must still be in some partition.
    const unsigned inc = i < numTerms ? _terminalsCountAs : 1;
    for (const HGFEdge* e : _hgraph.getNodeByIdx(i).edges()) tally(e->getIndex(), p) += inc;
  }
}

void NetTallies::moveModuleTo(unsigned module, unsigned from, unsigned to) {
  // A terminal moves as many counts as it was tallied with.
  const unsigned times = module < _hgraph.getNumTerminals() ? _terminalsCountAs : 1;
  for (const HGFEdge* e : _hgraph.getNodeByIdx(module).edges()) {
    // Counts move one unit at a time, so a terminal counted as 2 calls the hook twice. The cost is
    // recomputed once, after the last unit.
    for (unsigned k = 0; k < times; ++k) updateNetForMovedModule(e->getIndex(), from, to);
    recomputeCostOfOneNet(e->getIndex());
  }
}

void NetTallies::moveModuleTo(unsigned module, PartitionIds from, PartitionIds to) {
  // Uses the lowest partition of each set, matching the recount. The check below keeps a bad index
  // from reaching another net's row.
  const unsigned f = from.lowestNumPart(), t = to.lowestNumPart();
  zovfatal(f < _numPartitions && t < _numPartitions,
           " Move between partitions " << f << " and " << t << " of " << _numPartitions);
  moveModuleTo(module, f, t);
}

void NetTallies::moveWithReplication(unsigned module, PartitionIds oldIds, PartitionIds newIds) {
  const auto edges = _hgraph.getNodeByIdx(module).edges();
  for (unsigned p = 0; p < _numPartitions; ++p) {
    const bool wasIn = oldIds.isInPart(p), isIn = newIds.isInPart(p);
    // Partitions in both sets or in neither keep their counts. Going from {0,1} to {1,2} takes one
    // from 0 and adds one to 2.
    if (wasIn == isIn) continue;
    for (const HGFEdge* e : edges) {
      if (wasIn)
        netLostModule(e->getIndex(), p);
      else
        netGotModule(e->getIndex(), p);
      recomputeCostOfOneNet(e->getIndex());
    }
  }
}

void NetTallies::recomputeCostOfOneNet(unsigned) {
  zovfatal(false, "This function is purely virtual and should never be called.");
}

// The count is unsigned and must be at least 1 here, or it wraps around.
void NetTallies::netLostModule(unsigned net, unsigned part) { --tally(net, part); }

void NetTallies::netGotModule(unsigned net, unsigned part) { ++tally(net, part); }

void NetTallies::updateNetForMovedModule(unsigned net, unsigned from, unsigned to) {
  // Goes through both virtual hooks, so an override of either also sees plain moves.
  netLostModule(net, from);
  netGotModule(net, to);
}

void NetTallies::printTallies(std::ostream& os, unsigned net) const {
  for (unsigned p = 0; p < _numPartitions; ++p) os << " " << std::setw(4) << getTally(net, p);
}

void NetTallies::prettyPrint(std::ostream& os) const {
  os << " Net tallies :" << std::endl;
  for (unsigned i = 0; i < _hgraph.getNumEdges(); ++i) {
    os << std::setw(6) << i << " : ";
    printTallies(os, i);
    os << std::endl;
  }
  os << std::endl;
}
