// Pieces of the whitespace histogram (RBPlacement::plotWSHist): the per-bin
// record, its order, and the classing of sorted whitespace fractions.
#ifndef RBPLACE_RBPLWSHIST_H
#define RBPLACE_RBPLWSHIST_H

#include <vector>

// One bin of the whitespace grid: its column, its row and the part of its
// site area that no cell covers.
struct ctrSortWSMap {
  int x = 0;
  int y = 0;
  double whitespace = 0.0;
};

// Smaller whitespace first.
struct wsMap_less_mag {
  bool operator()(const ctrSortWSMap& a, const ctrSortWSMap& b) const {
    return a.whitespace < b.whitespace;
  }
};

// Counts of 20 classes of 5 per cent each over fractions sorted ascending.
// The class bounds grow by adding 0.05 in double arithmetic; class 0 takes
// everything up to the first bound (negative fractions included), class 19
// everything above the 19th.
std::vector<int> wsHistogramClasses(const std::vector<double>& sortedFractions);

struct WSHistStats {
  double minimum = 0.0;
  double maximum = 0.0;
  double median = 0.0;  // the fraction at index size / 2
  double average = 0.0;
};
// Statistics of fractions sorted ascending (at least one).
WSHistStats wsHistogramStats(const std::vector<double>& sortedFractions);

#endif
