// Splits a row of bins of one y-extent together by one horizontal cut.
#ifndef TOPDOWN_SPLITROW_H
#define TOPDOWN_SPLITROW_H

#include <vector>

#include "topdown/baseBinSplitter.h"

class SplitRowOfBins : public BaseBinSplitter {
 public:
  // Sorts the row in place by xMin. The sub-bins (upper half first, each
  // half left to right) are kept only when _success is true.
  SplitRowOfBins(std::vector<BrovaBin*>& bins, BrovaPlacer& placer,
                 const BrovaSplitterParams& params);

  // Marks the cells of each half and makes the sub-bins of both halves.
  void buildSubBins(const std::vector<BrovaBin*>& halves);
  // One sub-bin per row bin with cells in the half, tiling it left to right.
  void buildOneSubRow(const BrovaBin* half, bool upper, std::vector<BrovaBin*>& out);

  std::vector<BrovaBin*>* _rowOfBins;
  bool _success = true;

  // Per node: in the upper half of the current split. Only grows.
  static std::vector<bool> isInTopBin;
};

#endif
