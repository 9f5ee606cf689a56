// The one entry point of the small placers: picks branch and bound, or the
// one-row or two-row dynamic program, by the options and the row count.
#ifndef SMALL_PLACEMENT_SMALLPLACER_H
#define SMALL_PLACEMENT_SMALLPLACER_H

#include "small-placement/baseSmallPl.h"
#include "small-placement/smallPlProb.h"

class SmallPlacer {
 public:
  // Places the problem; the result is in its first solution.
  SmallPlacer(SmallPlacementProblem& problem, BaseSmallPlacer::Parameters params);
  SmallPlacer(const SmallPlacer&) = delete;
  SmallPlacer& operator=(const SmallPlacer&) = delete;
  virtual ~SmallPlacer() = default;

  SmallPlacementProblem& _problem;
};

#endif
