// Quadratic-wirelength start placement: every block moves, with
// over-relaxation, towards the average position its nets ask for.
#ifndef FLOORPLANNER_ANALYTSOLVE_H
#define FLOORPLANNER_ANALYTSOLVE_H

#include <vector>

#include "floorplanner/CommandLine.h"
#include "floorplanner/DB.h"

namespace dovrelfp {

class AnalytSolve {
 public:
  AnalytSolve(Command_Line* params, DB* db) : _params(params), _db(db) {}

  // Lower-left location of block i that fits its nets best, the other
  // blocks at (x, y).
  Point getOptLoc(int i, const std::vector<float>& x, const std::vector<float>& y) const;
  void solveSOR();
  Point getDesignOptLoc() const;

  const std::vector<float>& getXLocs() const { return _xloc; }
  const std::vector<float>& getYLocs() const { return _yloc; }

 private:
  Command_Line* _params;
  DB* _db;
  std::vector<float> _xloc;
  std::vector<float> _yloc;
};

}  // namespace dovrelfp

#endif
