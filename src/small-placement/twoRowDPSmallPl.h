// Two-row placer: the cells are filled into the two rows, then best-first
// searches over partial placements (each cell appended at the right end of
// one row, cells of four groups kept in their order) improve the two row
// lists until a search finds nothing better.
#ifndef SMALL_PLACEMENT_TWOROWDPSMALLPL_H
#define SMALL_PLACEMENT_TWOROWDPSMALLPL_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Placement/placement.h"
#include "small-placement/baseSmallPl.h"
#include "small-placement/netStacks.h"

// A partial placement of two rows.
class twoRowDPStacks {
 public:
  twoRowDPStacks(const BaseSmallPlacementProblem& problem,
                 const std::vector<const EdgeAndOffset*>& cellPins);
  // A new state equal to `other` (cheaper than building one).
  twoRowDPStacks(const twoRowDPStacks&) = default;
  twoRowDPStacks& operator=(const twoRowDPStacks&) = delete;

  // Takes over `other`, also when it belongs to another problem.
  void copy(const twoRowDPStacks& other);
  // Appends cell q at the right end of row r.
  void addNode(int q, int r);
  // max(0, right end reached - row's right x) + max(0, row's left x - right end).
  double rowViolation(unsigned r) const;
  double getCost() const { return _cost; }

  // Pointers, not references: pooled states move on to later problems.
  const BaseSmallPlacementProblem* _problem;
  const std::vector<const EdgeAndOffset*>* _cellPins;
  unsigned _numNets = 0;
  unsigned _numCells = 0;
  std::vector<SmPlSpan> _xSpan;
  std::vector<SmPlSpan> _ySpan;
  std::vector<int> _pinsLeft;
  double _rowEnd[2] = {0.0, 0.0};
  double _rowMax[2] = {0.0, 0.0};
  double _rowY[2] = {0.0, 0.0};
  std::uint64_t _openNets = 0;
  double _cost = 0.0;
  double _negWidthLeft = 0.0;
};

struct tableEntry {
  int state[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  std::unique_ptr<twoRowDPStacks> stacks;
  tableEntry* parent = nullptr;
  // The cost of stacks once offered, for the heap without a pointer to follow.
  double cost = 0.0;
};

struct two_dp_table_compare {
  bool operator()(const tableEntry* a, const tableEntry* b) const { return a->cost > b->cost; }
};

class twoRowDPSmallPlacer : public BaseSmallPlacer {
 public:
  // Problems whose worst-case search would need more memory are refused.
  static std::size_t maxSearchBytes;

  twoRowDPSmallPlacer(SmallPlacementProblem& problem, Parameters params);
  ~twoRowDPSmallPlacer() override;

  // One search from the row lists; DBL_MAX when it found nothing better,
  // otherwise the new cost, the new lists in `rows` and corners in
  // _placement.
  double go(std::vector<std::vector<int>>& rows);
  void buildConnectivity();
  tableEntry* getTableEntryFromPool();
  void releaseTableEntryToPool(tableEntry* entry);
  void initialSoln() {}
  void dump_open_queue(std::vector<tableEntry*>& queue) const;

  // Memory of a search over groups of these sizes, all slots touched;
  // SIZE_MAX when it does not fit in a size_t.
  std::size_t searchBytes(const std::size_t groupSizes[4]) const;

  std::vector<EdgeAndOffset> _pinEdges;
  std::vector<const EdgeAndOffset*> _cellPins;
  Placement _placement;
  std::vector<unsigned> _order;
  bool _initSolnGiven = false;
  double _bestCost = 0.0;
  double _allowedViolation[2] = {0.0, 0.0};

 private:
  void checkWorstCaseSize() const;

  std::unique_ptr<twoRowDPStacks> _template;
  // Scratch state; a search trades it with the entries it fills.
  std::unique_ptr<twoRowDPStacks> _work;
  // Containers of one search, kept for the next.
  std::vector<int> _groups[4];
  std::vector<tableEntry*> _table;
  std::vector<bool> _openFlag;
  std::vector<bool> _closedFlag;
  std::vector<std::size_t> _touched;
  std::vector<tableEntry*> _heap;
};

#endif
