// Configuration-id evaluators whose net cost depends on the id alone and is
// looked up in a table of 2^k entries (k at most 10).
#ifndef PARTEVALS_NETVEC_H
#define PARTEVALS_NETVEC_H

#include "PartEvals/talliesWConfigIds.h"

class NetVecGeneric : public TalliesWConfigIds {
 public:
  static constexpr unsigned kMaxTablePartitions = 10;
  static constexpr unsigned kTableEntries = 1u << kMaxTablePartitions;

  NetVecGeneric(const PartitioningProblem& problem, const Partitioning& part,
                unsigned terminalsCountAs);
  NetVecGeneric(const PartitioningProblem& problem, unsigned terminalsCountAs);
  NetVecGeneric(const HGraphFixed& hgraph, const Partitioning& part, unsigned numPartitions,
                unsigned terminalsCountAs);

  void reinitialize() override;
  // The cost of a net whose configuration id is `configId`.
  virtual unsigned computeCostToCache(unsigned configId) = 0;

  unsigned getTableSize() const { return _tableSize; }

 protected:
  // Fills entries 0 .. 2^k - 1 of a class-wide table; fatal above 10
  // partitions.
  void fillTable(unsigned* table);
  // The id reduced to the partitions below k: the table index.
  unsigned tableIndex(unsigned net) const {
    return _configIds[net].getUnsigned() & (_tableSize - 1);
  }

  unsigned _tableSize;
};

#endif
