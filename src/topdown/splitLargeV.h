// Splits a large bin by one vertical cut found by multilevel partitioning.
#ifndef TOPDOWN_SPLITLARGEV_H
#define TOPDOWN_SPLITLARGEV_H

#include <vector>

#include "topdown/baseBinSplitter.h"

class PlacementWOrient;

class SplitLargeBinVertically : public BaseBinSplitter {
 public:
  SplitLargeBinVertically(BrovaBin& bin, const BrovaPlacer& placer,
                          const BrovaSplitterParams& params, PlacementWOrient* placement,
                          bool fixedCut, double cutX);
};

#endif
