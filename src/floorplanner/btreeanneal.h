// The B*-tree annealer: three trees over one block table (current, a
// temporary one in which every candidate is packed, and the best), moves
// that exchange, rotate and move blocks, slack- and wirelength-guided moves,
// soft-block reshaping and compaction, under a fixed cooling schedule or a
// time limit.
#ifndef FLOORPLANNER_BTREEANNEAL_H
#define FLOORPLANNER_BTREEANNEAL_H

#include <memory>
#include <vector>

#include "floorplanner/BaseAnnealer.h"
#include "floorplanner/basepacking.h"
#include "floorplanner/btree.h"
#include "floorplanner/btreecompact.h"

// Obstacle boxes of every obstacle block of db, in order.
void getObstaclesFromDB(dovrelfp::DB* db, BasePacking& obstacles);

// Default options and an instance of a block table's blocks, without nets,
// for an annealer given the table alone; empty otherwise.
class BTreeTableInstance {
 protected:
  BTreeTableInstance() = default;
  explicit BTreeTableInstance(const MixedBlockInfoType& info);

  std::unique_ptr<dovrelfp::Command_Line> _tableParams;
  std::unique_ptr<dovrelfp::DB> _tableDB;
};

class BTreeAreaWireAnnealer : private BTreeTableInstance, public dovrelfp::BaseAnnealer {
 public:
  struct SlackInfo {
    float slack = 0.f;
    int index = 0;
    bool operator<(const SlackInfo& o) const { return slack < o.slack; }
  };

  BTreeAreaWireAnnealer(const dovrelfp::Command_Line* params, dovrelfp::DB* db);
  // On the caller's table, which is not owned.
  BTreeAreaWireAnnealer(MixedBlockInfoType& info, const dovrelfp::Command_Line* params,
                        dovrelfp::DB* db);
  // On the caller's table alone, which is not owned: the default options
  // and an instance of the table's blocks, without nets, that follows the
  // current packing.
  explicit BTreeAreaWireAnnealer(MixedBlockInfoType& info);
  ~BTreeAreaWireAnnealer() override;

  // One annealing run: true when the goal was met (see anneal and
  // packOneBlock); the result is also kept for goResult.
  bool go() override;
  bool goResult() const { return _goResult; }
  // True when the outline was met, or without outline when the schedule ran
  // out.
  bool anneal();
  bool packOneBlock() override;
  void takePlfromDB() override;
  // Compacts the current tree until no block moves; the arguments are unused.
  void compactSoln(bool minWL, bool fixedOutline, float outlineHeight, float outlineWidth) override;
  // Locations, orientations, sizes and slacks (percent) of t into the instance.
  void DBfromSoln(const BTree& t);
  void GenerateRandomSoln(BTree& t, int n) const;

  // Moves: each returns its code, -1 when there is nothing to evaluate.
  int makeMove(int& index, dovrelfp::ORIENT& newOrient, dovrelfp::ORIENT& oldOrient);
  int makeHPWLMove();
  int makeARMove();
  int makeARWLMove();
  int makeMoveSlacks();
  void makeMoveSlacksCore(bool horizontal);
  int makeSoftBlMove(int& index, float& newWidth, float& newHeight);
  int getSoftBlIndex(bool horizontal) const;
  int getSoftBlNewDimensions(int index, float& newWidth, float& newHeight) const;
  int packSoftBlocks(int rounds);
  // Blocks near index's wirelength-optimal location, nearest rings first.
  void locateSearchBlocks(int index, std::vector<int>& found);
  // Block indices by ascending slack.
  static void sort_slacks(const std::vector<float>& slacks, std::vector<int>& order);

  const BTree& currSolution() const { return in_curr_solution; }
  const BTree& nextSolution() const { return in_next_solution; }
  const BTree& bestSolution() const { return in_best_solution; }
  const MixedBlockInfoType& blockInfo() const { return mixedInfo; }
  const std::vector<std::vector<dovrelfp::ORIENT>>& allowedOrients() const {
    return _allowedOrients;
  }
  int blockCount() const { return in_curr_solution.getBlockCount(); }
  // Moves tried by the last anneal.
  long numMoves() const { return _numMoves; }

 protected:
  void constructor_core();
  // loadTree and both slack lists of t.
  void evalSlacks(const BTree& t);
  // One compaction pass of the current tree in place; code -1.
  int compactCurrent();
  // Sets block i to a w x h shape given in orientation o.
  void setShape(int i, float w, float h, int o);

  std::unique_ptr<MixedBlockInfoType> _ownedMixedInfo;
  MixedBlockInfoType& _mixedInfo;
  BasePacking in_obstacles;
  float in_obstacleFrame[2] = {0.f, 0.f};
  const MixedBlockInfoType& mixedInfo;
  BTree in_curr_solution;
  BTree in_next_solution;
  BTree in_best_solution;
  std::vector<std::vector<dovrelfp::ORIENT>> _allowedOrients;
  std::unique_ptr<BTreeSlackEval> _slackEval;

 private:
  bool _goResult = false;
  long _numMoves = 0;
  // Slack evaluation of the current tree, then a block without slack among
  // the fifth of least slack in that direction (one draw).
  int tightBlock(bool horizontal);
  // The current tree becomes the saved best, with its soft shapes.
  void restoreBest();
  // Every macro that needs floorplanning lies inside W x H in the current
  // tree, and there is one.
  bool macrosFit(float W, float H) const;
  // Work lists of the moves, kept to avoid reallocation.
  std::vector<int> _order;
  std::vector<int> _found;
  std::vector<char> _taken;
  mutable std::vector<int> _softOrder;
  // Compaction moves reuse one compactor.
  std::unique_ptr<BTreeCompactor> _compactor;
};

#endif
