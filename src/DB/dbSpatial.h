// Per-cell locations, placed flags and orientations of the design database,
// with its placement constraints.
#ifndef DB_DBSPATIAL_H
#define DB_DBSPATIAL_H

#include <vector>

#include "Combi/permut.h"
#include "Constraints/constraints.h"
#include "Placement/orient.h"
#include "Placement/placement.h"

class dbSpatial {
 public:
  dbSpatial() = default;
  dbSpatial(const dbSpatial&) = delete;
  dbSpatial& operator=(const dbSpatial&) = delete;

  // The three per-cell lists have one entry per location; warns otherwise.
  bool isConsistent() const;
  bool allCellsPlaced() const;
  // Cell i's entries move to position perm[i]; the constraints follow.
  void reorderCells(const Permutation& perm);

  Placement locations;              // lower-left corners, by cell index
  std::vector<bool> locationValid;  // PLACED, FIXED or COVER
  std::vector<Orient> orientations;
  Constraints constraints;  // refer to `locations`
};

#endif
