// Splits a small bin by a vertical cut found by flat partitioning.
#ifndef TOPDOWN_SPLITSMALLV_H
#define TOPDOWN_SPLITSMALLV_H

#include <vector>

#include "topdown/baseBinSplitter.h"

class SplitSmallBinVertically : public BaseBinSplitter {
 public:
  SplitSmallBinVertically(BrovaBin& bin, BrovaPlacer& placer, const BrovaSplitterParams& params);

  void callPartitioner(PartitioningProblemForBrova& problem);
  bool callBBFM(PartitioningProblemForBrova& problem);
  bool callFMPart(PartitioningProblemForBrova& problem);
};

#endif
