/*
 * Packs a B*-tree with a contour and, in the same walk, records which block supports which, giving
 * the tree of the transposed packing. Compaction swaps the two trees and packs again, so that
 * blocks settle in one direction and then the other. Slacks come from packing mirrored trees from
 * the far side and subtracting both positions and the block's size from the total extent. The x
 * slacks start from the tree stored by loadTree, so that call must precede them.
 */
#include "floorplanner/btreecompact.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace {

// Positions are sums of sizes in single precision, taken from the near side
// in the packing and from the far side in the mirrored one: for a block
// that cannot move the two differ in the last places. A slack within that
// rounding of the packing's extent is none.
float withoutRounding(float slack, float extent, int blocks) {
  // For 98 blocks and an extent of 1000 the bound is about 0.012. Callers compare slacks with zero
  // exactly, so rounding residue must not pass for room or for a negative slack.
  const float bound = static_cast<float>(blocks + 2) * FLT_EPSILON * extent;
  return std::fabs(slack) <= bound ? 0.f : slack;
}

void resetLinks(std::vector<BTree::BTreeNode>& nodes) {
  for (BTree::BTreeNode& n : nodes) n.parent = n.left = n.right = BTree::Undefined;
  const int m = static_cast<int>(nodes.size());
  // The last two nodes are sentinels, not blocks; the root hangs from the left link of the first.
  // Block indices and orientations of the other nodes are kept.
  for (int i : {m - 2, m - 1}) {
    nodes[i].block_index = i;
    nodes[i].orient = BTree::Undefined;
  }
}

}  // namespace

int BTreeCompactor::transposeOrient(int o) {
  // The map is its own inverse, for example 0 to 5 and 5 to 0, so transposing twice restores the
  // orientation.
  static const int map[8] = {5, 4, 7, 6, 1, 0, 3, 2};
  if (o == Undefined) return Undefined;
  if (o < 0 || o > 7) {
    std::cout << "ERROR: invalid orientation: ";
    std::cout << static_cast<OrientedPacking::ORIENT>(o);
  }
  return map[o];
}

BTreeCompactor::BTreeCompactor(const BTree& t) : BTree(t) { initOrthTree(t.getTree()); }

void BTreeCompactor::initOrthTree(const std::vector<BTreeNode>& nodes) {
  orth_tree.resize(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    orth_tree[i].parent = orth_tree[i].left = orth_tree[i].right = Undefined;
    orth_tree[i].block_index = nodes[i].block_index;
    orth_tree[i].orient = transposeOrient(nodes[i].orient);
  }
}

// Leaves positions and totals as they were; build_orth_tree computes them from the loaded tree.
void BTreeCompactor::loadTree(const BTree& t) {
  tree = t.getTree();
  block_area = t.getBlockArea();
  initOrthTree(t.getTree());
}

void BTreeCompactor::resetTo(const BTree& t) {
  BTree::operator=(t);
  initOrthTree(t.getTree());
}

void BTreeCompactor::build_orth_tree() {
  resetWalls();
  resetLinks(orth_tree);
  const int L = static_cast<int>(contour.size()) - 2, B = L + 1;
  // Pre-order walk without a stack: the node just left tells whether to descend or climb. A parent
  // is placed before its children, which take their x from its contour entry.
  int prev = L, curr = tree[L].left;
  while (curr != L && curr != Undefined) {
    int next;
    if (tree[curr].parent == prev) {
      build_orth_tree_add_block(curr);
      next = tree[curr].left != Undefined    ? tree[curr].left
             : tree[curr].right != Undefined ? tree[curr].right
                                             : tree[curr].parent;
    } else if (tree[curr].left == prev) {
      next = tree[curr].right != Undefined ? tree[curr].right : tree[curr].parent;
    } else {
      next = tree[curr].parent;
    }
    prev = curr;
    curr = next;
  }
  // Each placed block moves the start of the entry after it to its own right end, so B begins
  // where the widest row ends.
  total_width = contour[B].begin;
  total_height = 0.f;
  for (int c = contour[L].next; c != B && c != Undefined; c = contour[c].next)
    total_height = std::max(total_height, contour[c].top);
  total_area = total_width * total_height;
  // Blocks on the floor were hung from B. In the transposed packing the floor is the left wall, so
  // their links move to L, where a walk starts.
  if (orth_tree[B].left != Undefined) orth_tree[orth_tree[B].left].parent = L;
  std::swap(orth_tree[L], orth_tree[B]);
}

void BTreeCompactor::build_orth_tree_add_block(int n) {
  const int P = tree[n].parent;
  float x;
  int first;
  // A left child starts at its parent's right end, a right child at its parent's left edge.
  if (tree[P].left == n) {
    x = contour[P].end;
    first = contour[P].next;
  } else {
    x = contour[P].begin;
    first = P;
  }
  const float x_end = x + w(n);
  // The highest contour entry under the block sets y and becomes its support; on equal tops the
  // leftmost stays. For a span of 4 to 7 over 4 to 6 with top 5 and 6 to 9 with top 8, y is 8.
  float y = contour[first].top;
  int support = first, cur = first;
  while (contour[cur].end <= x_end + tolerance) {
    cur = contour[cur].next;
    if (contour[cur].end <= x_end + tolerance && contour[cur].top > y) {
      support = cur;
      y = contour[cur].top;
    }
  }
  if (x_end > contour[cur].begin + tolerance && contour[cur].top > y) {
    support = cur;
    y = contour[cur].top;
  }
  xloc[n] = x;
  yloc[n] = y;
  width[n] = w(n);
  height[n] = h(n);
  const int cprev = contour[first].prev;
  // Entries fully covered drop out of the list, and the one partly covered is cut to begin at
  // x_end.
  contour[n] = {cur, cprev, contour[cprev].end, x_end, y + h(n)};
  contour[cprev].next = n;
  contour[cur].prev = n;
  contour[cur].begin = x_end;
  // The first block on a support becomes its left child, later ones join the chain of right
  // children, since they all start at the same height.
  if (orth_tree[support].left == Undefined) {
    orth_tree[support].left = n;
    orth_tree[n].parent = support;
  } else {
    int last = orth_tree[support].left;
    while (orth_tree[last].right != Undefined) last = orth_tree[last].right;
    orth_tree[last].right = n;
    orth_tree[n].parent = last;
  }
}

int BTreeCompactor::compact() {
  if (!obstacles.xloc.empty()) return 0;
  _oldX = xloc;
  _oldY = yloc;
  // The first build yields the transposed tree, the second packs it and yields a tree in the
  // original axes, and the third packs that one for the final positions. The swaps also carry each
  // node's original orientation away and back.
  build_orth_tree();
  for (std::size_t i = 0; i < tree.size(); ++i) std::swap(tree[i], orth_tree[i]);
  build_orth_tree();
  for (std::size_t i = 0; i < tree.size(); ++i) std::swap(tree[i], orth_tree[i]);
  build_orth_tree();
  int moved = 0;
  for (int i = 0; i < block_count; ++i)
    if (!(xloc[i] == _oldX[i]) || !(yloc[i] == _oldY[i])) ++moved;
  return moved;
}

BTreeSlackEval::BTreeSlackEval(const BTree& t)
    : BTreeCompactor(t),
      x_slacks(t.getBlockCount(), 0.f),
      y_slacks(t.getBlockCount(), 0.f),
      y_tree(t.getTree().size()),
      x_tree(t.getTree().size()) {
  resetLinks(y_tree);
  resetLinks(x_tree);
}

// Reverses every chain of right children: a, b, c under one base become c, b, a, with c as the
// base's left child. The base's left link is overwritten at each step, so the deepest block ends
// up there. rev needs the size of t and must be a different vector.
void BTreeSlackEval::reverse_tree(const std::vector<BTreeNode>& t, std::vector<BTreeNode>& rev) {
  resetLinks(rev);
  const int S = static_cast<int>(t.size()) - 2;
  const int root = t[S].left;
  if (root == S || root == Undefined) return;
  // Pre-order over the parent links, right subtree first.
  int prev = S, curr = root;
  while (curr != S) {
    int next;
    if (t[curr].parent == prev) {
      const int p = t[curr].parent;
      rev[curr].block_index = t[curr].block_index;
      rev[curr].orient = t[curr].orient;
      if (p == S || t[p].left == curr) {
        rev[p].left = curr;
        rev[curr].parent = p;
      } else {
        int q = p;  // base(p): climb the chain of right children
        while (q != S && t[t[q].parent].left != q) q = t[q].parent;
        q = q == S ? S : t[q].parent;
        rev[q].left = curr;
        rev[curr].parent = q;
        rev[curr].right = p;
        rev[p].parent = curr;
      }
      next = t[curr].right != Undefined  ? t[curr].right
             : t[curr].left != Undefined ? t[curr].left
                                         : t[curr].parent;
    } else if (t[curr].right == prev) {
      next = t[curr].left != Undefined ? t[curr].left : t[curr].parent;
    } else {
      next = t[curr].parent;
    }
    prev = curr;
    curr = next;
  }
}

const std::vector<float>& BTreeSlackEval::evaluateXSlacks(const BTree& t) {
  build_orth_tree();
  reverse_tree(orth_tree, x_tree);
  pack_origin = PACK_RIGHT_TRANSPOSED;
  evaluate(x_tree);
  pack_origin = PACK_BOTTOM_LEFT;
  // After this packing yloc counts from the right edge: width 100, block width 20, x 10 and yloc
  // 50 leave a slack of 20.
  for (int i = 0; i < t.getBlockCount(); ++i)
    x_slacks[i] = withoutRounding(t.totalWidth() - t.getWidth()[i] - yloc[i] - t.getXloc()[i],
                                  t.totalWidth(), t.getBlockCount());
  return x_slacks;
}

const std::vector<float>& BTreeSlackEval::evaluateYSlacks(const BTree& t) {
  // Mirrors t's own tree, so no transposed tree is needed here; yloc then counts from the top.
  reverse_tree(t.getTree(), y_tree);
  pack_origin = PACK_TOP;
  evaluate(y_tree);
  pack_origin = PACK_BOTTOM_LEFT;
  for (int i = 0; i < block_count; ++i)
    y_slacks[i] = withoutRounding(t.totalHeight() - t.getHeight()[i] - yloc[i] - t.getYloc()[i],
                                  t.totalHeight(), block_count);
  return y_slacks;
}
