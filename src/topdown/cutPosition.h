// Judges the cut lines of a bin by the length of line that runs through rows
// with sites on both sides.
#ifndef TOPDOWN_CUTPOSITION_H
#define TOPDOWN_CUTPOSITION_H

#include "topdown/topdownFwd.h"

class CutLinePositionOracle {
 public:
  explicit CutLinePositionOracle(const BrovaBin& bin);

  unsigned getHorizontalCut(bool& found) const;
  double getVerticalCut(bool& found) const;
  double cutLineLengthH(unsigned row) const;
  double cutLineLengthV(double x) const;

 private:
  const BrovaBin* _bin;
};

#endif
