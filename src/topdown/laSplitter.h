// Splits a large bin with look-ahead, choosing the cut direction itself.
#ifndef TOPDOWN_LASPLITTER_H
#define TOPDOWN_LASPLITTER_H

#include <vector>

#include "topdown/baseBinSplitter.h"

class Verbosity;

class LookAheadSplitter : public BaseBinSplitter {
 public:
  LookAheadSplitter(BrovaBin& bin, const BrovaPlacer& placer, unsigned branchingFactor,
                    unsigned lookAheadDepth, const Verbosity& verb);
};

#endif
