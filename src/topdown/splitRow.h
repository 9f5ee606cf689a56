// Splits a row of bins of one y-extent together by one horizontal cut.
#ifndef TOPDOWN_SPLITROW_H
#define TOPDOWN_SPLITROW_H

#include <vector>

#include "topdown/baseBinSplitter.h"

class SplitRowOfBins : public BaseBinSplitter {
 public:
  SplitRowOfBins(std::vector<BrovaBin*>& bins, const BrovaPlacer& placer,
                 const BrovaSplitterParams& params);
};

#endif
