// Start positions shared by the one-row placers.
#ifndef SMALL_PLACEMENT_SMALLPLSTART_H
#define SMALL_PLACEMENT_SMALLPLSTART_H

#include "Placement/placement.h"
#include "small-placement/smallPlProb.h"

// Analytic start: every cell at the centre of row 0, then ten sweeps that
// move each cell to the mean of the centroids of its nets (outside pins
// counted at the centre of their box). Only the x of `pl` is written.
void smallPlAnalyticX(const BaseSmallPlacementProblem& problem, Placement& pl);

#endif
