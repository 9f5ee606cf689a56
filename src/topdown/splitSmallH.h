// Splits a small bin of at least two rows at a row boundary by flat partitioning.
#ifndef TOPDOWN_SPLITSMALLH_H
#define TOPDOWN_SPLITSMALLH_H

#include <vector>

#include "topdown/baseBinSplitter.h"

class SplitSmallBinHorizontally : public BaseBinSplitter {
 public:
  SplitSmallBinHorizontally(BrovaBin& bin, BrovaPlacer& placer, const BrovaSplitterParams& params);

  void callPartitioner(PartitioningProblemForBrova& problem);
  // Branch and bound with an FM fallback; true when the result is to be used.
  bool callBBFM(PartitioningProblemForBrova& problem);
  // Multi-start FM, then repartitioning with a narrowing tolerance.
  bool callFMPart(PartitioningProblemForBrova& problem);
};

#endif
