// A B*-tree from a placement: pairs related left-of or below by their boxes,
// closed and repaired, turned into a sequence pair, and every block hung in
// the column of its nearest left neighbour in order of y.
#ifndef FLOORPLANNER_PL2BTREE_H
#define FLOORPLANNER_PL2BTREE_H

#include <vector>

#include "floorplanner/btree.h"

class Pl2BTree {
 public:
  using Matrix = std::vector<std::vector<bool>>;
  static const int Undefined;
  static const float Infty;
  static const float Epsilon_Accuracy;

  class SPXRelation {
   public:
    SPXRelation(const Matrix& L, const Matrix& B) : _L(L), _B(B) {}
    bool operator()(int a, int b) const {
      if (_L[a][b]) return true;
      if (_L[b][a]) return false;
      if (_B[b][a]) return true;
      return !_B[a][b] && a < b;
    }

   private:
    const Matrix& _L;
    const Matrix& _B;
  };

  class SPYRelation {
   public:
    SPYRelation(const Matrix& L, const Matrix& B) : _L(L), _B(B) {}
    bool operator()(int a, int b) const {
      if (_L[a][b]) return true;
      if (_L[b][a]) return false;
      if (_B[b][a]) return false;
      return _B[a][b] || a < b;
    }

   private:
    const Matrix& _L;
    const Matrix& _B;
  };

  // One block of the greedy builder: its box, the placed block it would
  // hang beside and how far away that is.
  class BuildTreeRecord {
   public:
    static float _epsilon;

    // How far a's left edge lies right of b's right edge, when their y
    // ranges overlap by more than _epsilon; 0 for boxes that touch within
    // _epsilon or overlap; Infty otherwise.
    static float getDistance(const BuildTreeRecord& a, const BuildTreeRecord& b);
    // Nearer first; distances within _epsilon by x, then by y.
    bool operator<(const BuildTreeRecord& r) const;

    int parent = Undefined;
    int index = Undefined;
    float distance = 0.f;
    float llx = 0.f, lly = 0.f, urx = 0.f, ury = 0.f;
    bool used = false;
  };

  // The record to place next: unplaced ones, those whose parent is placed,
  // then by BuildTreeRecord::operator<.
  class ValidCriterion {
   public:
    explicit ValidCriterion(const std::vector<BuildTreeRecord>& records) : _records(records) {}
    bool operator()(const BuildTreeRecord& a, const BuildTreeRecord& b) const;

   private:
    const std::vector<BuildTreeRecord>& _records;
  };

  Pl2BTree(const std::vector<float>& xloc, const std::vector<float>& yloc,
           const std::vector<float>& widths, const std::vector<float>& heights);

  void TCG_build_tree();
  // A greedy alternative: every block hangs in the column of its nearest
  // left neighbour, placed ones first.
  void heuristic_build_tree();
  void build_tree_add_block(const BuildTreeRecord& record);
  void TCG_DP(Matrix& matrix);
  void TCGDfs(Matrix& result, const Matrix& copy, int block, std::vector<int>& visit);

  const std::vector<BTree::BTreeNode>& getBTree() const { return btree; }
  const std::vector<int>& xSequence() const { return x_sequence; }
  const std::vector<int>& ySequence() const { return y_sequence; }

 private:
  void classify(int h, int i, Matrix& L, Matrix& B) const;

  const std::vector<float>& xloc;
  const std::vector<float>& yloc;
  const std::vector<float>& widths;
  const std::vector<float>& heights;
  int block_count;
  float tolerance;
  std::vector<BTree::BTreeNode> btree;
  int dfs_counter;
  std::vector<int> x_sequence;
  std::vector<int> y_sequence;
};

class PlSP2BTree {
 public:
  static const int Undefined;

  PlSP2BTree(const std::vector<float>& xloc, const std::vector<float>& yloc,
             const std::vector<float>& widths, const std::vector<float>& heights,
             const std::vector<int>& x_sequence, const std::vector<int>& y_sequence);
  // The same from the first block_count entries of each sequence; sequences
  // that are not orderings of the blocks are a fatal report.
  PlSP2BTree(const std::vector<float>& xloc, const std::vector<float>& yloc,
             const std::vector<float>& widths, const std::vector<float>& heights,
             const std::vector<unsigned>& x_sequence, const std::vector<unsigned>& y_sequence);

  const std::vector<BTree::BTreeNode>& getBTree() const { return btree; }

 private:
  void constructor_core();
  void initializeTree();
  void build_tree();
  void build_tree_add_block(int blk, int parent);

  const std::vector<float>& xloc;
  const std::vector<float>& yloc;
  const std::vector<float>& widths;
  const std::vector<float>& heights;
  int block_count;
  std::vector<int> x_sequence;
  std::vector<int> y_sequence;
  std::vector<int> x_position;
  std::vector<int> y_position;

 public:
  std::vector<BTree::BTreeNode> btree;
};

#endif
