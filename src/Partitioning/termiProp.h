// Terminal propagation: the partitions near a terminal's pad block.
#ifndef PARTITIONING_TERMIPROP_H
#define PARTITIONING_TERMIPROP_H

#include <vector>

#include "Partitioning/partitionData.h"
#include "geometry/bbox.h"

// Adds every partition whose box, grown by fuzz/2 percent of its width and
// height on each side, comes as near to the pad block as the nearest exact box.
class TerminalPropagatorFine {
 public:
  TerminalPropagatorFine(const std::vector<BBox>& partitions, double fuzz);
  void doOneTerminal(const BBox& padBlock, PartitionIds& ids) const;

 private:
  std::vector<BBox> _partitions;
  std::vector<BBox> _grown;
  double _growth;
};

// Adds every partition whose gap to the pad block is at most factor times the
// least gap.
class TerminalPropagatorRough {
 public:
  TerminalPropagatorRough(const std::vector<BBox>& partitions, double factor);
  void doOneTerminal(const BBox& padBlock, PartitionIds& ids);

 private:
  const std::vector<BBox>& _partitions;
  std::vector<double> _distances;
  double _factor;
};

#endif
