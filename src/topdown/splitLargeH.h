// Splits a large bin by one horizontal cut found by multilevel partitioning.
#ifndef TOPDOWN_SPLITLARGEH_H
#define TOPDOWN_SPLITLARGEH_H

#include <string>
#include <vector>

#include "topdown/baseBinSplitter.h"

class PlacementWOrient;

class SplitLargeBinHorizontally : public BaseBinSplitter {
 public:
  SplitLargeBinHorizontally(BrovaBin& bin, BrovaPlacer& placer, const BrovaSplitterParams& params,
                            PlacementWOrient* placement, bool fixedCut, double cutY);

  void callPartitioner(PartitioningProblemForBrova& problem, PlacementWOrient* placement);
  // Partitions, moves the cut row and repartitions when needed; the chosen
  // solution is the problem's best and the chosen row its cut row.
  bool callTiverm(PartitioningProblemForBrova& problem, PlacementWOrient* placement);
};

// Zero-terminated copies of the names (freed by the second call).
void string_vec_to_char_star_new(const std::vector<std::string>& names,
                                 std::vector<const char*>& out);
void string_vec_to_char_star_delete(std::vector<const char*>& list);

#endif
