/*
 * Keeps two module counts per net, one for each side of a bipartition. A recount rebuilds them
 * from the assignment, and a move shifts the module's counts across on each of its nets before
 * asking for the new cost. Derived evaluators must supply recomputeCostOfOneNet, since the version
 * here is fatal and every move of a connected module reaches it.
 */
#include "PartEvals/netTallies2way.h"

#include <iomanip>
#include <iostream>

#include "HGraph/hgFixed.h"
#include "ZovCommon/zovassert.h"

NetTallies2way::NetTallies2way(const PartitioningProblem& problem, const Partitioning& part,
                               unsigned terminalsCountAs)
    : PartEvalXFace(problem, part),
      _terminalsCountAs(terminalsCountAs),
      _tallies(_hgraph.getNumEdges(), {0, 0}) {
  NetTallies2way::reinitializeProper();
}

// Leaves all counts at zero; a recount is needed once there is an assignment.
NetTallies2way::NetTallies2way(const PartitioningProblem& problem, unsigned terminalsCountAs)
    : PartEvalXFace(problem),
      _terminalsCountAs(terminalsCountAs),
      _tallies(_hgraph.getNumEdges(), {0, 0}) {}

NetTallies2way::NetTallies2way(const HGraphFixed& hgraph, const Partitioning& part,
                               unsigned terminalsCountAs)
    : PartEvalXFace(hgraph, part),
      _terminalsCountAs(terminalsCountAs),
      _tallies(_hgraph.getNumEdges(), {0, 0}) {
  NetTallies2way::reinitializeProper();
}

// Nodes numbered below the terminal count are terminals. Any other module counts as one.
unsigned NetTallies2way::countOf(unsigned i) const {
  return i < _hgraph.getNumTerminals() ? _terminalsCountAs : 1;
}

void NetTallies2way::reinitialize() { reinitializeProper(); }

void NetTallies2way::reinitializeProper() {
  PartEvalXFace::reinitialize();
  _tallies.assign(_hgraph.getNumEdges(), {0, 0});
  const Partitioning& part = *_part;
  const unsigned numTerms = _hgraph.getNumTerminals();
  for (unsigned i = 0; i < _hgraph.getNumNodes(); ++i) {
    unsigned side;
    // Side 0 is tested first, so a module in both partitions is counted on side 0 only. One in
    // neither is fatal, even if it has a higher partition.
    if (part[i].isInPart(0))
      side = 0;
    else if (part[i].isInPart(1))
      side = 1;
    else
      zovfatal(false, "module is not in any partition");
    const unsigned inc = i < numTerms ? _terminalsCountAs : 1;
    for (const HGFEdge* e : _hgraph.getNodeByIdx(i).edges()) _tallies[e->getIndex()][side] += inc;
  }
}

void NetTallies2way::moveModuleTo(unsigned module, unsigned from, unsigned to) {
  // A terminal moves as many counts as it was tallied with.
  const unsigned times = countOf(module);
  for (const HGFEdge* e : _hgraph.getNodeByIdx(module).edges()) {
    for (unsigned k = 0; k < times; ++k) updateNetForMovedModule(e->getIndex(), from, to);
    recomputeCostOfOneNet(e->getIndex());
  }
}

void NetTallies2way::moveModuleTo(unsigned module, PartitionIds from, PartitionIds to) {
  // Each set is reduced to its lowest partition, the same choice as in the recount. Anything
  // beyond partition 1 is fatal.
  const unsigned f = from.lowestNumPart(), t = to.lowestNumPart();
  zovfatal(f < 2 && t < 2, " 2-way evaluator: move between partitions " << f << " and " << t);
  moveModuleTo(module, f, t);
}

// Replicated modules cannot be moved with this evaluator; any call is fatal.
void NetTallies2way::moveWithReplication(unsigned, PartitionIds, PartitionIds) {
  zovfatal(false, "Not defined yet");
}

void NetTallies2way::recomputeCostOfOneNet(unsigned) {
  zovfatal(false, "This function is purely virtual and should never be called.");
}

// Only the source side is read and the target is taken to be the other one, so callers must pass
// two different sides. Counts {3,2} become {2,3} when from is 0 and {4,1} when it is 1. The side
// being left must hold at least one count, or the unsigned value wraps.
void NetTallies2way::updateNetForMovedModule(unsigned net, unsigned from, unsigned) {
  auto& t = _tallies[net];
  if (from == 0) {
    t[0] -= 1;
    t[1] += 1;
  } else {
    t[0] += 1;
    t[1] -= 1;
  }
}

void NetTallies2way::prettyPrint(std::ostream& os) const {
  os << " Net tallies :" << std::endl;
  for (std::size_t i = 0; i < _tallies.size(); ++i)
    os << std::setw(6) << i << " : "
       << " " << std::setw(4) << _tallies[i][0] << " " << std::setw(4) << _tallies[i][1]
       << std::endl;
  os << std::endl;
}
