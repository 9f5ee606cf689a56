// A candidate pair of neighbouring bins for bin overlapping, ranked by the
// difference of their whitespace fractions.
#ifndef TOPDOWN_BINMATCHREC_H
#define TOPDOWN_BINMATCHREC_H

#include <iosfwd>

#include "topdown/topdownFwd.h"

struct BrovaBinMatchRec {
  BrovaBinMatchRec(BrovaBin* bin1, BrovaBin* bin2);

  // |whitespace fraction of _bin1 - that of _bin2| in per cent, from the
  // bins' current capacity and cell area.
  void recomputeDeltaWS();

  BrovaBin* _bin1 = nullptr;
  BrovaBin* _bin2 = nullptr;
  double _deltaWS = 0.0;
  bool _used = false;
};

// Largest imbalance first.
bool operator<(const BrovaBinMatchRec& a, const BrovaBinMatchRec& b);
bool matchRecUsed(const BrovaBinMatchRec& r);
std::ostream& operator<<(std::ostream& os, const BrovaBinMatchRec& r);

#endif
