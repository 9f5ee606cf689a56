// Splits a large bin by one horizontal cut found by multilevel partitioning.
#ifndef TOPDOWN_SPLITLARGEH_H
#define TOPDOWN_SPLITLARGEH_H

#include <vector>

#include "topdown/baseBinSplitter.h"

class PlacementWOrient;

class SplitLargeBinHorizontally : public BaseBinSplitter {
 public:
  SplitLargeBinHorizontally(BrovaBin& bin, const BrovaPlacer& placer,
                            const BrovaSplitterParams& params, PlacementWOrient* placement,
                            bool fixedCut, double cutY);
};

#endif
