// A floorplanning instance built from a region of the placer's placement:
// the given cells become blocks, every other cell on their nets a terminal
// on the region's border or inside it.
#ifndef FLOORPLANNER_DOVRELDBFROMRBP_H
#define FLOORPLANNER_DOVRELDBFROMRBP_H

#include <map>
#include <vector>

#include "Placement/orient.h"
#include "Placement/placement.h"
#include "floorplanner/DB.h"
#include "geometry/bbox.h"
#include "geometry/point.h"

class HGraphWDimensions;

class DovrelDBFromRBP : public dovrelfp::DB {
 public:
  // Nets of more than this many pins are left out.
  static constexpr unsigned kMaxNetDegree = 200;

  // region and cells are referred to, not copied: they must outlive this.
  // A macro whose symmetry does not allow a quarter turn keeps orientation
  // N: always where `symmetriesStated`, else where its symmetry says so.
  // The pins of `leftOut` cells are in no net of the instance; a net left
  // with fewer than two of its cells is none.
  DovrelDBFromRBP(const PlacementWOrient& placement, const HGraphWDimensions& netlist,
                  const std::vector<unsigned>& cells, const BBox& region, bool fixMacroOrients,
                  bool snapMacroDims, float snapX, float snapY, bool symmetriesStated = false,
                  const std::vector<unsigned>& leftOut = {});
  ~DovrelDBFromRBP() override;

  // Flags indexed by placer cell.
  void markNodesNeedingFP(const std::vector<bool>& needsFP);
  using dovrelfp::DB::addObstacles;
  // The fixed cells as obstacles relative to the region's corner.
  void addObstacles(const PlacementWOrient& placement, const HGraphWDimensions& netlist,
                    const std::vector<unsigned>& fixedCells);

  // One entry per given cell, in the order of the cell list.
  const std::vector<Point>& getNodeLocs();
  const std::vector<Orient>& getNodeOrients();

 private:
  const BBox* _region;
  const std::vector<unsigned>* _cells;
  std::map<unsigned, unsigned> _cellToBlock;
  std::vector<Point> _locs;
  std::vector<Orient> _orients;
};

#endif
