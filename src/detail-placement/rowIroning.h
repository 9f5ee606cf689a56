// Row ironing: windows of a few slots (cells, abutting cell pairs, pieces of
// empty row) slide along the sub-rows of one or two core rows and are placed
// exactly by the small-window placers.
#ifndef DETAIL_PLACEMENT_ROWIRONING_H
#define DETAIL_PLACEMENT_ROWIRONING_H

#include "riParams.h"

class RBPlacement;

// Checks the set (fatal before any change), runs its passes and reports.
void ironRows(RBPlacement& placement, const RowIroningParameters& params);
void ironRows(RBPlacement& placement);
void ironRows2D(RBPlacement& placement, const RowIroningParameters& params, bool reverseRows,
                bool twoRows, bool cluster, bool leftToRight);
void ironRows2DLR(RBPlacement& placement, const RowIroningParameters& params, bool reverseRows,
                  bool twoRows, bool cluster);
void ironRows2DRL(RBPlacement& placement, const RowIroningParameters& params, bool reverseRows,
                  bool twoRows, bool cluster);

// Arguments of pass i: (reverseRows, twoRows, leftToRight).
struct IronPass {
  bool reverseRows, twoRows, leftToRight;
};
IronPass ironPassSchedule(const RowIroningParameters& params, unsigned i);

// Windows skipped for their net count in the last sweep.
unsigned lastIroningSkips();
// Slots of the largest window placed in the last sweep.
unsigned lastIroningWidestWindow();

// One-row windows placed by branch and bound take at most this many slots,
// whatever the window size: the search visits up to n! orders, and larger
// windows made one pass run for minutes.
constexpr unsigned kBranchIronMaxWindow = 8;

#endif
