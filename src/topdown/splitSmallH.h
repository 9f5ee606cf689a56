// Splits a small bin of at least two rows at a row boundary by flat partitioning.
#ifndef TOPDOWN_SPLITSMALLH_H
#define TOPDOWN_SPLITSMALLH_H

#include <vector>

#include "topdown/baseBinSplitter.h"

class SplitSmallBinHorizontally : public BaseBinSplitter {
 public:
  SplitSmallBinHorizontally(BrovaBin& bin, const BrovaPlacer& placer,
                            const BrovaSplitterParams& params);
};

#endif
