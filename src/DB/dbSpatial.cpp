/*
 * Checks and permutes the parallel per-cell lists, which share one cell index and so must be
 * reordered together.
 */
#include "DB/dbSpatial.h"

#include <algorithm>

#include "ZovCommon/zovassert.h"

bool dbSpatial::isConsistent() const {
  if (locationValid.size() == locations.size() && orientations.size() == locations.size())
    return true;
  zovwarn(false, "Spatial section inconsistent : size mismatch\n");
  return false;
}

// True for an empty list; it looks at the flags alone, not at the list sizes.
bool dbSpatial::allCellsPlaced() const {
  return std::all_of(locationValid.begin(), locationValid.end(), [](bool b) { return b; });
}

void dbSpatial::reorderCells(const Permutation& perm) {
  locations.reorder(perm);
  reorderBitVector(locationValid, perm);
  reorderVector(orientations, perm);
  constraints.reorderSubPlWith(perm);
}
