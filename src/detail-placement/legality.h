// Legality of a standard-cell placement: every movable cell in a sub-row of
// a row of its height (or, for rows read from a row file, of at least its
// height), on the sub-row's site grid (anchored at the sub-row's
// start), inside the sub-row, overlapping no other cell, no fixed node and
// no movable macro. Judged from the locations alone, not from the cell lists.
// Where the design states its symmetries, every movable object in an
// orientation they allow, and every cell in one that keeps its row's rails;
// where it has a manufacturing grid, every movable object's position a
// multiple of it; where it has a die area, every movable object inside it;
// where it has none, every movable macro inside the core.
#ifndef DETAIL_PLACEMENT_LEGALITY_H
#define DETAIL_PLACEMENT_LEGALITY_H

#include <string>

#include "Placement/symmetry.h"
#include "geometry/bbox.h"

class RBPlacement;

struct LegalityCounts {
  unsigned cells = 0;           // movable standard cells checked
  unsigned overlaps = 0;        // cells overlapping an earlier cell of the row or an obstacle
  unsigned offSite = 0;         // cells in a sub-row but off its site grid
  unsigned outsideRows = 0;     // cells in no sub-row of a row that holds their height
  unsigned macrosOnFixed = 0;   // movable macros overlapping a fixed object
  unsigned macrosOnMacros = 0;  // movable macros overlapping another movable macro
  unsigned inBlockages = 0;     // movable cells and macros reaching into a placement blockage
  unsigned wrongOrient = 0;     // movable objects in an orientation their symmetry or row forbids
  unsigned offGrid = 0;         // movable objects off the manufacturing grid
  unsigned outsideDie = 0;      // movable objects reaching outside the die area
  unsigned outsideCore = 0;     // without a die area: movable macros reaching outside the core
  bool legal() const {
    return overlaps == 0 && offSite == 0 && outsideRows == 0 && macrosOnFixed == 0 &&
           macrosOnMacros == 0 && inBlockages == 0 && wrongOrient == 0 && offGrid == 0 &&
           outsideDie == 0 && outsideCore == 0;
  }
};

// Movable standard cells: core, not fixed, not terminals, not macros; and
// movable macros against each other and fixed objects. Every movable node,
// cell or macro, against the placement blockages. Two macros that meet
// by less than a few single-precision steps of their coordinates (what the
// floorplanner's arithmetic leaves between blocks it abuts) do not overlap.
LegalityCounts checkLegality(const RBPlacement& rbp);

// Whether a movable object of symmetry `sym` may take orientation `o`: a
// standard cell against the orientation of the row it sits in, a macro
// against rows of orientation N (it spans rows of both kinds).
bool orientationAllowed(const Symmetry& sym, const Orient& o, const Orient& row);

// Whether a cell of orientation `o` keeps the power rails of a row of
// orientation `row`: the row's own orientation or its mirror about the y
// axis. Mirrored about the x axis, the cell's rails are swapped against the
// row's, whatever its symmetry allows.
bool keepsRowRails(const Orient& o, const Orient& row);

// True when `b` lies inside `core` as the legality check judges a movable
// macro: to a millionth plus a billionth of each edge.
bool insideCore(const BBox& core, const BBox& b);

// A line that says plainly that a finished placement is not legal and what
// is wrong with it; empty when it is legal. `movableOverlap` is the overlap
// area of the movable objects, macros included, with each other and with
// fixed objects (calcOverlapGeneric of kind 1), printed when positive.
std::string illegalResultLine(const RBPlacement& rbp, double movableOverlap);

#endif
