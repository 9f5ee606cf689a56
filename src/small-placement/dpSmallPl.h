// One-row placer by dynamic programming: the current cell order is cut into
// two parts, and the best interleaving of the parts (keeping the order within
// each) replaces it; passes repeat while they improve. With negative cell
// widths a best-first search over the same interleavings does the work.
#ifndef SMALL_PLACEMENT_DPSMALLPL_H
#define SMALL_PLACEMENT_DPSMALLPL_H

#include <memory>
#include <vector>

#include "Placement/placement.h"
#include "small-placement/baseSmallPl.h"
#include "small-placement/netStacks.h"
#include "small-placement/smallPlStart.h"

struct DPOneRowTableEntry {
  int state[3] = {0, 0, 0};
  DPOneRowTableEntry* parent = nullptr;
  std::unique_ptr<StripNetStacks> stacks;
  int from = -1;
};

// Open heap order of the best-first search: cheapest on top.
struct table_compare {
  bool operator()(const DPOneRowTableEntry* a, const DPOneRowTableEntry* b) const {
    return a->stacks->getCost() > b->stacks->getCost();
  }
};

using DPCompareNodesByInitPl = CompareNodesByInitPl;

class DPSmallPlacer : public BaseSmallPlacer {
 public:
  DPSmallPlacer(SmallPlacementProblem& problem, Parameters params);
  ~DPSmallPlacer() override;

  // Best interleaving of A and B into _order and _placement; its cost, or
  // DBL_MAX when none was found.
  double go(const std::vector<unsigned>& A, const std::vector<unsigned>& B);
  double go1(const std::vector<unsigned>& A, const std::vector<unsigned>& B);
  void buildConnectivity();
  void initialSoln();
  DPOneRowTableEntry* getTableEntryFromPool();
  void releaseTableEntryToPool(DPOneRowTableEntry* entry);

  std::vector<EdgeAndOffset> _pinEdges;
  std::vector<const EdgeAndOffset*> _cellPins;
  double _lastCost = 0.0;
  Placement _placement;
  Placement _bestPlacement;
  std::vector<unsigned> _order;
  std::vector<std::unique_ptr<DPOneRowTableEntry>> _pool;

 private:
  // go with A = order[0..cut] and B = order[cut + 1..].
  double goCut(const std::vector<unsigned>& order, unsigned cut);
  // Cost of packing `order` from the left; x of each cell into `pl`.
  double packCost(const std::vector<unsigned>& order, Placement& pl);

  bool _negativeWidths = false;
  // Fresh state (no cell placed) and two scratch states.
  std::unique_ptr<StripNetStacks> _fresh;
  std::unique_ptr<StripNetStacks> _work1;
  std::unique_ptr<StripNetStacks> _work2;
  std::vector<DPOneRowTableEntry*> _table;
  std::vector<unsigned> _listA;
  std::vector<unsigned> _listB;
};

#endif
