/*
 * Sizes and fills the cost table of evaluators that look a net's cost up by configuration id, and
 * rebuilds ids before costs when the assignment is replaced.
 */
#include "PartEvals/netVec.h"

#include <cmath>
#include <iostream>

#include "ZovCommon/zovassert.h"

namespace {
// For k = 3 this gives 8, so size - 1 = 7 masks an id to its three low partitions. From k = 32 on,
// the power no longer fits in 32 bits and the result is 0.
unsigned tableSizeFor(unsigned k) {
  return k < 32 ? static_cast<unsigned>(std::ceil(std::pow(2.0, k))) : 0u;
}
}  // namespace

NetVecGeneric::NetVecGeneric(const PartitioningProblem& problem, const Partitioning& part,
                             unsigned terminalsCountAs)
    : TalliesWConfigIds(problem, part, terminalsCountAs),
      _tableSize(tableSizeFor(_numPartitions)) {}

NetVecGeneric::NetVecGeneric(const PartitioningProblem& problem, unsigned terminalsCountAs)
    : TalliesWConfigIds(problem, terminalsCountAs), _tableSize(tableSizeFor(_numPartitions)) {}

NetVecGeneric::NetVecGeneric(const HGraphFixed& hgraph, const Partitioning& part,
                             unsigned numPartitions, unsigned terminalsCountAs)
    : TalliesWConfigIds(hgraph, part, numPartitions, terminalsCountAs),
      _tableSize(tableSizeFor(_numPartitions)) {}

void NetVecGeneric::reinitialize() {
  TalliesWConfigIds::reinitialize();
  // Must come last, because the costs depend on the ids just rebuilt.
  updateAllCosts();
}

void NetVecGeneric::fillTable(unsigned* table) {
  zovfatal(
      _numPartitions <= kMaxTablePartitions, std::endl
                                                 << "Can not precompute generic net-vectors for "
                                                 << _numPartitions << " partitions (too many)\n");
  // The empty id costs nothing by definition, so computeCostToCache is asked only about ids from 1
  // upward.
  table[0] = 0;
  for (unsigned id = 1; id < _tableSize; ++id) table[id] = computeCostToCache(id);
}
