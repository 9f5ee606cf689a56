// Closing rounding slivers: macros placed in single precision that should
// abut may overlap in double by a rounding error of their coordinates.
#ifndef DETAILPLACEMENT_SLIVERS_H
#define DETAILPLACEMENT_SLIVERS_H

#include <vector>

#include "HGraph/hgWDims.h"
#include "Placement/placement.h"
#include "geometry/bbox.h"

// Depth of an overlap that single-precision rounding of a coordinate v
// explains.
double sliverTol(double v);

// Macros the floorplanner packs side by side meet in single precision; in
// double they may overlap by a rounding error. Each such sliver, no deeper
// than a few single-precision steps of its coordinates and shallower than
// the overlap across, is closed by moving a macro away from the side it is
// packed against (right with packLeft, else left; up with packBelow, else
// down) until its edge meets the other's exactly; fixed objects stay.
void closeRoundingSlivers(const HGraphWDimensions& hg, PlacementWOrient& pl,
                          const std::vector<unsigned>& macros, const std::vector<unsigned>& fixed,
                          bool packLeft, bool packBelow);

// The same slivers between any two of the macros, or a macro and a fixed
// object, whichever side each was packed from: one of the two macros moves
// until it meets the other exactly, where that move opens no overlap with
// anything else and keeps it in the core (a macro already beyond an edge of
// the core goes no further out). Passes repeat while they close any, a
// bounded number of times. Returns the number of moves.
unsigned closeSliversBetweenAll(const HGraphWDimensions& hg, PlacementWOrient& pl,
                                const std::vector<unsigned>& macros,
                                const std::vector<unsigned>& fixed, const BBox& core);

// Overlaps of any depth, closed alike: of two macros that overlap, or a macro
// and a fixed object, one moves out along the axis of lesser depth, else
// along the other, until it meets the other exactly, pushing the macros ahead
// of it no further than it moves; only where the push opens no overlap, moves
// no fixed object and keeps every macro in the core. Returns the number of
// pushes.
unsigned pushMacrosApart(const HGraphWDimensions& hg, PlacementWOrient& pl,
                         const std::vector<unsigned>& macros, const std::vector<unsigned>& fixed,
                         const BBox& core);

#endif
