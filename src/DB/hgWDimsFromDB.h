// The placer's netlist with node sizes built from a design database: one
// node per cell, one edge per regular net not named in the design's kill
// file, pins at the master pins' centres, and delay data when the database
// holds simple timing data.
#ifndef DB_HGWDIMSFROMDB_H
#define DB_HGWDIMSFROMDB_H

#include "HGraph/hgWDims.h"

class DB;

class HGraphWDimensionsFromDB : public HGraphWDimensions {
 public:
  // Builds, finalizes and sorts the graph; prints its messages on stdout.
  explicit HGraphWDimensionsFromDB(const DB& db);
  ~HGraphWDimensionsFromDB() override = default;
};

#endif
