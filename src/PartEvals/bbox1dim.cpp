/*
 * Charges each net the distance between the outermost partitions it touches, looked up in a table
 * indexed by configuration id. Constructors given an assignment fill the table before updating the
 * costs, since the costs are read from it.
 */
#include "PartEvals/bbox1dim.h"

unsigned BBox1Dim::_costTable[NetVecGeneric::kTableEntries];

BBox1Dim::BBox1Dim(const PartitioningProblem& problem, const Partitioning& part,
                   unsigned terminalsCountAs)
    : NetVecGeneric(problem, part, terminalsCountAs) {
  precomputeTable();
  updateAllCosts();
}

BBox1Dim::BBox1Dim(const PartitioningProblem& problem, unsigned terminalsCountAs)
    : NetVecGeneric(problem, terminalsCountAs) {
  precomputeTable();
}

BBox1Dim::BBox1Dim(const HGraphFixed& hgraph, const Partitioning& part, unsigned numPartitions,
                   unsigned terminalsCountAs)
    : NetVecGeneric(hgraph, part, numPartitions, terminalsCountAs) {
  precomputeTable();
  updateAllCosts();
}

// Bit p stands for partition p. Id 22 (binary 10110) has lowest bit 1 and highest bit 4, so it
// costs 3; a single partition or an empty id costs 0.
unsigned BBox1Dim::computeCostToCache(unsigned configId) {
  unsigned lo = UINT_MAX, hi = 0;
  for (unsigned p = 0; p < _numPartitions; ++p)
    if ((configId >> p) & 1u) {
      if (lo == UINT_MAX) lo = p;
      hi = p;
    }
  return lo == UINT_MAX ? 0 : hi - lo;
}

void BBox1Dim::precomputeTable() { fillTable(_costTable); }
