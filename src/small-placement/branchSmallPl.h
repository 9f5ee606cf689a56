// Exact one-row placer: depth-first branch and bound over the orders of the
// cells, with the cost of SmallPlacerNetStacks as the bound.
#ifndef SMALL_PLACEMENT_BRANCHSMALLPL_H
#define SMALL_PLACEMENT_BRANCHSMALLPL_H

#include <deque>
#include <memory>
#include <vector>

#include "Placement/placement.h"
#include "small-placement/baseSmallPl.h"
#include "small-placement/netStacks.h"
#include "small-placement/smallPlStart.h"

class BranchSmallPlacer : public BaseSmallPlacer {
 public:
  static constexpr unsigned kMaxSubsetCells = 15;

  BranchSmallPlacer(SmallPlacementProblem& problem, Parameters params);
  ~BranchSmallPlacer() override;

  // Analytic start order: sorts _queue by ten sweeps of net-centroid moves.
  void initSoln();
  void addCell();
  void removeCell();
  void addCellLeft();
  void removeCellLeft();
  void print() const;

  std::deque<unsigned> _queue;
  std::vector<unsigned> _placed;
  std::vector<unsigned> _choicesLeft;
  unsigned _level = 0;
  unsigned _subsetMask = 0;
  std::vector<double> _subsetCost;
  Placement _placement;
  double _curCost = 0.0;
  std::unique_ptr<SmallPlacerNetStacks> _stacks;

 private:
  // Packs `order` from the left into `pl` and returns its cost; the stacks
  // are left as they were.
  template <class Order>
  double pack(const Order& order, Placement& pl);
  // The front of the queue becomes the next placed cell at this level (its
  // stacks addition is the caller's); returns it.
  unsigned takeNextCell();
  bool leftRightAt(unsigned level) const {
    return _params.assignment == Parameters::Assignment::LeftRight && (level & 1u);
  }
};

#endif
