#include "topdown/baseBinSplitter.h"

BaseBinSplitter::BaseBinSplitter(BrovaBin& bin, const BrovaPlacer& placer,
                                 const BrovaSplitterParams& params)
    : _bin(&bin), _placer(&placer), _params(params) {}

// The children stay with the caller.
BaseBinSplitter::~BaseBinSplitter() = default;
