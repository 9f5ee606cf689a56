/*
 * Improves a placement by several row-ironing passes in sequence, building each pass's parameters
 * from a fixed preset or taking the user's own.
 */
#include "driver/vantorRowIroning.h"

#include <iostream>

#include "detail-placement/rowIroning.h"

namespace {

// Copies the user's set, then overwrites the tuning fields, so the user's pass count or window
// affects only the user's own entry in the schedule.
RowIroningParameters preset(const RowIroningParameters& user, unsigned passes, unsigned window,
                            unsigned overlap, bool twoDim, bool useDP) {
  RowIroningParameters p(user);  // the verbosity, with its number of levels
  p.passes = passes;
  p.windowSize = window;
  p.overlap = overlap;
  p.twoDim = twoDim;
  p.mixed = false;
  p.cluster = false;
  p.useDP = useDP;
  p.leftToRightFirst = true;
  p.smPlParams = BaseSmallPlacer::Parameters();
  p.smPlParams.verb = Verbosity("0_0_0");
  return p;
}

}  // namespace

std::vector<RowIroningParameters> vantorRowIroningSchedule(const RowIroningParameters& user,
                                                           bool faster) {
  std::vector<RowIroningParameters> sets;
  sets.push_back(preset(user, 1, 9, 3, true, true));
  sets.push_back(user);
  // With faster the schedule holds two sets, otherwise four.
  if (!faster) {
    sets.push_back(preset(user, 2, 8, 2, true, true));
    sets.push_back(preset(user, 1, 6, 2, false, false));
  }
  return sets;
}

void doVantorRowIroning(RBPlacement& placement, const RowIroningParameters& user, bool faster) {
  // Each pass starts from the placement the one before it left, so the order matters.
  for (const RowIroningParameters& p : vantorRowIroningSchedule(user, faster)) {
    std::cout << p;
    ironRows(placement, p);
  }
}
