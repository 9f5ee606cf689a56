// Compaction of a B*-tree floorplan through its transposed tree, and the
// slacks of every block from packings of mirrored trees.
#ifndef FLOORPLANNER_BTREECOMPACT_H
#define FLOORPLANNER_BTREECOMPACT_H

#include <vector>

#include "floorplanner/btree.h"

class BTreeCompactor : public BTree {
 public:
  explicit BTreeCompactor(const BTree& t);

  // The tree and block area of t; the transposed orientations afresh.
  void loadTree(const BTree& t);
  // Everything of t, positions and totals included, as a compactor built
  // from t holds it.
  void resetTo(const BTree& t);
  // One pass: blocks pushed left, then down. Returns how many moved; 0 at
  // once with obstacles.
  int compact();
  void build_orth_tree();
  void build_orth_tree_add_block(int node);

  const std::vector<BTreeNode>& orthTree() const { return orth_tree; }
  // The orientation with width and height exchanged.
  static int transposeOrient(int o);

 protected:
  void initOrthTree(const std::vector<BTreeNode>& nodes);
  std::vector<BTreeNode> orth_tree;
  std::vector<float> _oldX, _oldY;
};

class BTreeSlackEval : public BTreeCompactor {
 public:
  explicit BTreeSlackEval(const BTree& t);

  // Call loadTree(t), then the x slacks, then the y slacks.
  const std::vector<float>& evaluateXSlacks(const BTree& t);
  const std::vector<float>& evaluateYSlacks(const BTree& t);
  static void reverse_tree(const std::vector<BTreeNode>& t, std::vector<BTreeNode>& rev);

  const std::vector<float>& xSlacks() const { return x_slacks; }
  const std::vector<float>& ySlacks() const { return y_slacks; }

 private:
  std::vector<float> x_slacks;
  std::vector<float> y_slacks;
  std::vector<BTreeNode> y_tree;
  std::vector<BTreeNode> x_tree;
};

#endif
