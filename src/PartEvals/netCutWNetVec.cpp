/*
 * Looks up a net's cut cost in a class-wide table indexed by configuration id. Every constructor
 * fills the table and then the costs.
 */
#include "PartEvals/netCutWNetVec.h"

unsigned NetCutWNetVec::_costTable[NetVecGeneric::kTableEntries];

NetCutWNetVec::NetCutWNetVec(const PartitioningProblem& problem, const Partitioning& part,
                             unsigned terminalsCountAs)
    : NetVecGeneric(problem, part, terminalsCountAs) {
  precomputeTable();
}

NetCutWNetVec::NetCutWNetVec(const PartitioningProblem& problem, unsigned terminalsCountAs)
    : NetVecGeneric(problem, terminalsCountAs) {
  precomputeTable();
}

NetCutWNetVec::NetCutWNetVec(const HGraphFixed& hgraph, const Partitioning& part,
                             unsigned numPartitions, unsigned terminalsCountAs)
    : NetVecGeneric(hgraph, part, numPartitions, terminalsCountAs) {
  precomputeTable();
}

// Exactly one set bit among the first k gives 0: id 4 costs 0, id 6 costs 1, and id 0 also costs
// 1.
unsigned NetCutWNetVec::computeCostToCache(unsigned configId) {
  unsigned count = 0;
  for (unsigned p = 0; p < _numPartitions; ++p) count += (configId >> p) & 1u;
  return count != 1 ? 1 : 0;
}

void NetCutWNetVec::precomputeTable() {
  // The table must come first, because each net's cost is read from it.
  fillTable(_costTable);
  updateAllCosts();
}
