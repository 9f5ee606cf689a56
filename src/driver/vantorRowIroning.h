// The driver's schedule of row-ironing passes: a built-in preset, the user's
// settings, then (unless faster) two more presets.
#ifndef DRIVER_VANTORROWIRONING_H
#define DRIVER_VANTORROWIRONING_H

#include <vector>

#include "detail-placement/riParams.h"

class RBPlacement;

// The parameter sets the schedule runs, in order.
std::vector<RowIroningParameters> vantorRowIroningSchedule(const RowIroningParameters& user,
                                                           bool faster);
void doVantorRowIroning(RBPlacement& placement, const RowIroningParameters& user, bool faster);

#endif
