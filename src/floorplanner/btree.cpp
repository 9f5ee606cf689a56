/*
 * Turns a binary tree of rectangles into coordinates and edits that tree. One index names a block
 * in the tree, the contour and the coordinate vectors; two extra entries at the end are the left
 * wall and the bottom, and the root hangs as left child of the left wall. The evaluate, swap and
 * move calls set links and then run contour_evaluate, which finds each block a spot on the
 * contour, tests it against the obstacles and links it in. Positions and totals therefore belong
 * to the last packing: a new pack_origin, orientation or block size takes effect at the next
 * contour_evaluate.
 */
#include "floorplanner/btree.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>

const int BTree::Undefined = basepacking_h::Dimension::Undefined;

namespace {
const float kInfty = basepacking_h::Dimension::Infty;
}

BTree::BTree(const HardBlockInfoType& info) : BTree(info, 0.f) {}

// The two wall entries at the end of info.blocks are left out of block_count. The table is kept by
// reference, so it must outlive the tree.
BTree::BTree(const HardBlockInfoType& info, float tol)
    : block_count(static_cast<int>(info.blocks.size()) - 2), block_info(info), tolerance(tol) {
  const std::size_t size = info.blocks.size();
  tree.resize(size);
  for (std::size_t i = 0; i < size; ++i) tree[i].block_index = static_cast<int>(i);
  contour.resize(size);
  xloc.assign(size, -1.f);
  yloc.assign(size, -1.f);
  width.assign(size, -1.f);
  height.assign(size, -1.f);
  resetWalls();
  const int L = block_count, B = block_count + 1;
  xloc[L] = yloc[L] = width[L] = 0.f;
  height[L] = kInfty;
  xloc[B] = yloc[B] = height[B] = 0.f;
  width[B] = kInfty;
  // Summed once from the sizes at construction; later changes to the size table do not alter
  // block_area.
  for (int i = 0; i < block_count; ++i)
    block_area += info.blocks[i].width[0] * info.blocks[i].height[0];
}

// The tolerance and the size table stay those of the target. The two shifts need no copy, because
// contour_evaluate clears them before use.
BTree& BTree::operator=(const BTree& o) {
  if (this == &o || o.block_count != block_count) return *this;
  tree = o.tree;
  contour = o.contour;
  xloc = o.xloc;
  yloc = o.yloc;
  width = o.width;
  height = o.height;
  block_area = o.block_area;
  total_area = o.total_area;
  total_width = o.total_width;
  total_height = o.total_height;
  obstacles = o.obstacles;
  obstacle_boxes = o.obstacle_boxes;
  obstacle_frame[0] = o.obstacle_frame[0];
  obstacle_frame[1] = o.obstacle_frame[1];
  pack_origin = o.pack_origin;
  return *this;
}

// An empty contour is the left wall followed by the bottom. The bottom ends at kInfty, so a scan
// to the right stops there at the latest.
void BTree::resetWalls() {
  const int L = static_cast<int>(contour.size()) - 2, B = L + 1;
  contour[L] = {B, Undefined, 0.f, 0.f, kInfty};
  contour[B] = {Undefined, L, 0.f, kInfty, 0.f};
}

// The boxes are only sized here. Their coordinates are filled in at each packing, since
// pack_origin may change in between.
void BTree::addObstacles(const BasePacking& obs, const float* frame) {
  obstacles = obs;
  obstacle_boxes.resize(obs.xloc.size());
  obstacle_frame[0] = frame[0];
  obstacle_frame[1] = frame[1];
}

void BTree::transform_obstacles() {
  for (std::size_t k = 0; k < obstacle_boxes.size(); ++k) {
    ObstacleBox& b = obstacle_boxes[k];
    b.x0 = obstacles.xloc[k];
    b.y0 = obstacles.yloc[k];
    b.x1 = b.x0 + obstacles.width[k];
    b.y1 = b.y0 + obstacles.height[k];
    transform_bbox_wrt_pack_origin(pack_origin, obstacle_frame[0], obstacle_frame[1], b.x0, b.y0,
                                   b.x1, b.y1);
  }
}

void BTree::evaluate(const std::vector<BTreeNode>& nodes) {
  if (nodes.size() != tree.size()) {
    std::cout << "ERROR: size of btree's doesn't match." << std::endl;
    std::exit(1);
  }
  tree = nodes;
  contour_evaluate();
}

// The entry orient[k] belongs to block perm[k], not to block k.
void BTree::evaluate(const std::vector<int>& tree_bits, const std::vector<int>& perm,
                     const std::vector<int>& orient) {
  if (static_cast<int>(perm.size()) != block_count) {
    std::cout << "ERROR: the permutation length doesn't match with size of the tree." << std::endl;
    std::exit(1);
  }
  bits2tree(tree_bits, perm, orient, tree);
  contour_evaluate();
}

// A 0 places the next block and a 1 closes a node. For perm a, b, c the bits 0 0 1 0 1 1 hang b
// left of a and c right of b, while 0 0 1 1 0 1 put c right of a. The first bit must be 0, so that
// the root lands where contour_evaluate starts; the ones after the last block are not read.
void BTree::bits2tree(const std::vector<int>& tree_bits, const std::vector<int>& perm,
                      const std::vector<int>& orient, std::vector<BTreeNode>& nodes) {
  const int n = static_cast<int>(perm.size());
  nodes.resize(n + 2);
  for (BTreeNode& node : nodes) node.parent = node.left = node.right = Undefined;
  nodes[n].block_index = n;
  nodes[n].orient = Undefined;
  nodes[n + 1].block_index = n + 1;
  nodes[n + 1].orient = Undefined;
  int cur = n;
  std::size_t i = 0;
  for (int k = 0; k < n; ++k) {
    const int blk = perm[k];
    if (tree_bits[i] != 1) {
      nodes[cur].left = blk;
      ++i;
    } else {
      ++i;
      // A node whose right place is taken is climbed past without using a bit; each further 1
      // climbs one level. The 0 that ends the climb is consumed once the block is linked.
      while (true) {
        while (nodes[cur].right != Undefined) cur = nodes[cur].parent;
        if (tree_bits[i] == 1) {
          cur = nodes[cur].parent;
          ++i;
        } else {
          break;
        }
      }
      nodes[cur].right = blk;
      ++i;
    }
    nodes[blk].parent = cur;
    nodes[blk].block_index = blk;
    nodes[blk].orient = orient[k];
    cur = blk;
  }
}

// Walks the tree without recursion: prev tells whether curr is entered from its parent or returned
// to from a child. A block is placed on entry, so a parent comes before its children and the left
// subtree before the right one. Parent and child links must agree, or the walk loses its way.
void BTree::contour_evaluate() {
  resetWalls();
  x_shift = y_shift = 0.f;
  transform_obstacles();
  const int L = static_cast<int>(contour.size()) - 2, B = L + 1;
  // The outline's top in the frame of this packing.
  const float top = pack_origin == PACK_TRANSPOSED || pack_origin == PACK_RIGHT_TRANSPOSED
                        ? obstacle_frame[0]
                        : obstacle_frame[1];
  int prev = L, curr = tree[L].left;
  while (curr != L && curr != Undefined) {
    int next;
    if (tree[curr].parent == prev) {
      unsigned k;
      float x0, x1, y0, y1, ox0, ox1, oy0, oy1;
      if (contour_new_block_intersects_obstacle(curr, k, x0, x1, y0, y1, ox0, ox1, oy0, oy1)) {
        const int P = tree[curr].parent;
        const float bw = x1 - x0, bh = y1 - y0;
        // A left child is lifted over the obstacle unless its top would then rise more than half
        // its height above the parent's top and there is room to the right. With parent top 10 and
        // height 4 the limit is 12: an obstacle top of 7 gives 11 and a lift, one of 9 gives 13
        // and a move right if the block fits there.
        bool right;
        if (P == L)  // the root: going over must not cross the outline's top
          right = oy1 + bh > top;
        else if (tree[P].left == curr)
          right = double(oy1) + bh > contour[P].top + 0.5 * bh && obstacle_frame[0] > bw + ox1;
        else
          right = oy1 + bh > obstacle_frame[1];
        // Shifts add up over several obstacles. A lift belongs to the old x, so a move right drops
        // it and starts again from the contour there.
        if (right) {
          x_shift += ox1 - x0;
          y_shift = 0.f;
        } else {
          y_shift += oy1 - y0;
        }
        continue;  // place the same node again
      }
      contour_add_block(curr);
      // The shifts apply to whichever block is located next, so they must be cleared once this one
      // is placed.
      x_shift = y_shift = 0.f;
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
  // The bottom begins where the last block segment ends, which is 0 without blocks. The contour is
  // enough for the height, as covered blocks lie lower.
  total_width = contour[B].begin;
  total_height = 0.f;
  for (int c = contour[L].next; c != B && c != Undefined; c = contour[c].next)
    total_height = std::max(total_height, contour[c].top);
  total_area = total_width * total_height;
}

// Changes nothing, so the obstacle test and contour_add_block get the same spot as long as the
// shifts stay the same. The new segment goes between contour_prev and contour_ptr.
void BTree::find_new_block_location(int n, float& x, float& y, int& contour_prev,
                                    int& contour_ptr) const {
  const int P = tree[n].parent;
  int first;
  if (tree[P].left == n) {
    x = contour[P].end;
    first = contour[P].next;
  } else {
    // The parent's own x: its segment may begin further left, over a
    // stretch an obstacle made it skip.
    x = xloc[P];
    first = P;
  }
  contour_prev = contour[first].prev;
  x += x_shift;
  const float x_end = x + w(n);
  y = contour[first].top;
  int cur = first;
  // Segments ending by x_end are covered and count towards y; the first one ending later counts
  // only if it begins before x_end. With a segment 0 to 4 of top 3 and zero tolerance, a block
  // from 0 to 6 rests at 3 and contour_ptr is the bottom.
  while (contour[cur].end <= x_end + tolerance) {
    cur = contour[cur].next;
    if (contour[cur].end <= x_end + tolerance) y = std::max(y, contour[cur].top);
  }
  if (x_end > contour[cur].begin + tolerance) y = std::max(y, contour[cur].top);
  contour_ptr = cur;
  y += y_shift;
}

void BTree::contour_add_block(int n) {
  float x, y;
  int cprev, cptr;
  find_new_block_location(n, x, y, cprev, cptr);
  xloc[n] = x;
  yloc[n] = y;
  width[n] = w(n);
  height[n] = h(n);
  // The segment reaches back to the previous one: a block pushed right by an
  // obstacle also covers the stretch it skipped, whose blocks all lie below
  // its bottom (the scan for y started there); dropping that stretch would
  // let later blocks fall onto them.
  contour[n] = {cptr, cprev, contour[cprev].end, x + w(n), y + h(n)};
  // Linking past the covered segments drops them, and moving the begin of cptr keeps the contour
  // free of gaps and overlaps.
  contour[cprev].next = n;
  contour[cptr].prev = n;
  contour[cptr].begin = x + w(n);
}

// The comparisons are strict, so a block may touch an obstacle. After a hit the o values describe
// the box that was hit.
bool BTree::contour_new_block_intersects_obstacle(int n, unsigned& obstacle, float& x0, float& x1,
                                                  float& y0, float& y1, float& ox0, float& ox1,
                                                  float& oy0, float& oy1) const {
  if (obstacles.xloc.empty()) return false;
  obstacle = static_cast<unsigned>(Undefined);
  int cprev, cptr;
  find_new_block_location(n, x0, y0, cprev, cptr);
  x1 = x0 + w(n);
  y1 = y0 + h(n);
  for (unsigned k = 0; k < obstacle_boxes.size(); ++k) {
    const ObstacleBox& b = obstacle_boxes[k];
    ox0 = b.x0;
    oy0 = b.y0;
    ox1 = b.x1;
    oy1 = b.y1;
    if (ox0 < x1 && x0 < ox1 && oy0 < y1 && y0 < oy1) {
      obstacle = k;
      return true;
    }
  }
  return false;
}

// Mirroring exchanges low and high edges, which keeps x0 below x1 and y0 below y1. With W 10, a
// box of x 2 to 5 and y 1 to 3 becomes x 1 to 3 and y 5 to 8 under PACK_RIGHT_TRANSPOSED.
void BTree::transform_bbox_wrt_pack_origin(PackOrigin origin, float W, float H, float& x0,
                                           float& y0, float& x1, float& y1) {
  const float a0 = x0, b0 = y0, a1 = x1, b1 = y1;
  switch (origin) {
    case PACK_BOTTOM_LEFT:
      break;
    case PACK_TRANSPOSED:
      x0 = b0, y0 = a0, x1 = b1, y1 = a1;
      break;
    case PACK_RIGHT_TRANSPOSED:
      x0 = b0, y0 = W - a1, x1 = b1, y1 = W - a0;
      break;
    case PACK_TOP:
      y0 = H - b1, y1 = H - b0;
      break;
  }
}

// The child moves up into the place of p, p takes over the child's children, and the other child s
// stays on its side under the new parent. The links are read first because the steps below
// overwrite them.
void BTree::swap_parent_child(int p, bool is_left_child) {
  const int ch = is_left_child ? tree[p].left : tree[p].right;
  const int g = tree[p].parent;
  const int s = is_left_child ? tree[p].right : tree[p].left;
  const int cl = tree[ch].left, cr = tree[ch].right;
  if (g != Undefined) {
    if (tree[g].left == p)
      tree[g].left = ch;
    else
      tree[g].right = ch;
  }
  tree[ch].parent = g;
  if (is_left_child) {
    tree[ch].left = p;
    tree[ch].right = s;
  } else {
    tree[ch].right = p;
    tree[ch].left = s;
  }
  tree[p].parent = ch;
  tree[p].left = cl;
  tree[p].right = cr;
  if (s != Undefined) tree[s].parent = ch;
  if (cl != Undefined) tree[cl].parent = p;
  if (cr != Undefined) tree[cr].parent = p;
}

// Nodes are indexed by block, so exchanging links moves the blocks while each keeps its
// orientation. Parent and child need their own path: a plain exchange would make a node its own
// parent. The two blocks must differ.
void BTree::swap(int a, int b) {
  if (tree[b].parent == a) {
    swap_parent_child(a, tree[a].left == b);
  } else if (tree[a].parent == b) {
    swap_parent_child(b, tree[b].left == a);
  } else {
    const int pa = tree[a].parent, pb = tree[b].parent;
    if (pa == pb) {
      std::swap(tree[pa].left, tree[pa].right);
    } else {
      if (tree[pa].left == a)
        tree[pa].left = b;
      else
        tree[pa].right = b;
      if (tree[pb].left == b)
        tree[pb].left = a;
      else
        tree[pb].right = a;
    }
    std::swap(tree[a].parent, tree[b].parent);
    std::swap(tree[a].left, tree[b].left);
    std::swap(tree[a].right, tree[b].right);
    for (int v : {a, b})
      for (int c : {tree[v].left, tree[v].right})
        if (c != Undefined) tree[c].parent = v;
  }
  contour_evaluate();
}

// Needs both children. The left child takes the node's place, and the right subtree goes to the
// end of that child's chain of right links.
void BTree::remove_left_up_right_down(int node) {
  const int P = tree[node].parent, l = tree[node].left, r = tree[node].right;
  if (tree[P].left == node)
    tree[P].left = l;
  else
    tree[P].right = l;
  tree[l].parent = P;
  int last = l;
  while (tree[last].right != Undefined) last = tree[last].right;
  tree[last].right = r;
  tree[r].parent = last;
}

void BTree::move(int index, int target, bool as_left) {
  const int P = tree[index].parent, l = tree[index].left, r = tree[index].right;
  if (l != Undefined && r != Undefined) {
    remove_left_up_right_down(index);
  } else {
    const int c = l != Undefined ? l : r;
    if (tree[P].left == index)
      tree[P].left = c;
    else
      tree[P].right = c;
    if (c != Undefined) tree[c].parent = P;
  }
  // The target's child is read after index is taken out, since that may have changed the target's
  // links. It stays on the same side, now below index. The target must not be index itself.
  int taken;
  if (as_left) {
    taken = tree[target].left;
    tree[index].left = taken;
    tree[index].right = Undefined;
    tree[target].left = index;
  } else {
    taken = tree[target].right;
    tree[index].right = taken;
    tree[index].left = Undefined;
    tree[target].right = index;
  }
  if (taken != Undefined) tree[taken].parent = index;
  tree[index].parent = target;
  contour_evaluate();
}

// Writes total width, height and block count, then the sizes as packed, then the positions, in
// block order.
void BTree::save_bbb(const std::string& file) const {
  std::ofstream out(file);
  if (!out) {
    std::cout << "ERROR: cannot open file" << file << std::endl;
    std::exit(1);
  }
  out << std::fixed << std::setprecision(3);
  out << total_width << "\n" << total_height << "\n" << block_count << "\n";
  for (int i = 0; i < block_count; ++i) out << width[i] << " " << height[i] << "\n";
  out << "\n";
  for (int i = 0; i < block_count; ++i) out << xloc[i] << " " << yloc[i] << "\n";
  out << "\n";
}
