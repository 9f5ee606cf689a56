// Splits a large bin by one vertical cut found by multilevel partitioning.
#ifndef TOPDOWN_SPLITLARGEV_H
#define TOPDOWN_SPLITLARGEV_H

#include "topdown/baseBinSplitter.h"

class PlacementWOrient;

class SplitLargeBinVertically : public BaseBinSplitter {
 public:
  SplitLargeBinVertically(BrovaBin& bin, BrovaPlacer& placer, const BrovaSplitterParams& params,
                          PlacementWOrient* placement, bool fixedCut, double cutX);

  void callPartitioner(PartitioningProblemForBrova& problem, PlacementWOrient* placement);
  // As the horizontal splitter, with the cut x as the problem's cut position.
  bool callTiverm(PartitioningProblemForBrova& problem, PlacementWOrient* placement);
};

#endif
