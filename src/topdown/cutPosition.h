// Judges the cut lines of a bin by the length of line that runs through rows
// with sites on both sides.
#ifndef TOPDOWN_CUTPOSITION_H
#define TOPDOWN_CUTPOSITION_H

#include <vector>

#include "topdown/topdownFwd.h"

class RBPCoreRow;

class CutLinePositionOracle {
 public:
  explicit CutLinePositionOracle(const BrovaBin& bin);

  // Moves x onto the row's site grid and returns it; left of its sub-row x
  // stays and the sub-row's left end is returned.
  double snapToNearestSite(const RBPCoreRow& row, double& x) const;

  bool siteLeftPresent(unsigned row, double x) const;
  bool siteRightPresent(unsigned row, double x) const;
  bool siteBelowPresent(unsigned row, double x) const;
  bool siteAbovePresent(unsigned row, double x) const;

  double cutLineLengthV(double x) const;
  // Line along the bottom of the row.
  double cutLineLengthH(unsigned row) const;

  unsigned getHorizontalCut(bool& found) const;
  double getVerticalCut(bool& found) const;
  // Positions where the line length changes, shortest first.
  std::vector<double> getVerticalFeatures() const;
  std::vector<unsigned> getHorizontalFeatures() const;

 private:
  const RBPCoreRow& row(unsigned i) const;
  void checkInBin(double x, const char* msg) const;
  // First and last row of the middle band of horizontal cuts.
  void rowBand(unsigned& first, unsigned& last) const;
  // Middle band [left, right] of vertical cuts, snapped.
  bool columnBand(double& left, double& right, bool snapLikeCut) const;
  double snapGrid(double x) const;

  const BrovaBin* _bin;
};

#endif
