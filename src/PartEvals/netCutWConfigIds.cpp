/*
 * Marks a net as cut or uncut from its configuration id and the partitions recorded for its
 * terminals. Costs are refreshed only after the ids have been rebuilt.
 */
#include "PartEvals/netCutWConfigIds.h"

NetCutWConfigIds::NetCutWConfigIds(const PartitioningProblem& problem, const Partitioning& part,
                                   unsigned terminalsCountAs)
    : TalliesWConfigIds(problem, part, terminalsCountAs) {
  updateAllCosts();
}

NetCutWConfigIds::NetCutWConfigIds(const PartitioningProblem& problem, unsigned terminalsCountAs)
    : TalliesWConfigIds(problem, terminalsCountAs) {}

NetCutWConfigIds::NetCutWConfigIds(const HGraphFixed& hgraph, const Partitioning& part,
                                   unsigned numPartitions, unsigned terminalsCountAs)
    : TalliesWConfigIds(hgraph, part, numPartitions, terminalsCountAs) {
  updateAllCosts();
}

unsigned NetCutWConfigIds::computeCostOfOneNet(unsigned net) const {
  const PartitionIds id = _configIds[net] & allParts();
  // An id with no partition below k costs 1, just like one with several.
  if (id.numberPartitions() != 1) return 1;
  const PartitionIds fixed = _fixedConfigIds[net];
  if (fixed.isEmpty()) return 0;
  // With movables in {1}, terminals allowing {0,1} leave the net uncut, while terminals in {2} cut
  // it.
  return (id & fixed).isEmpty() ? 1 : 0;
}

void NetCutWConfigIds::reinitialize() {
  TalliesWConfigIds::reinitialize();
  updateAllCosts();
}
