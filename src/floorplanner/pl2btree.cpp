/*
 * Builds a B*-tree from block positions and sizes by one of two routes. One relates pairs of boxes
 * as left-of or below, closes and repairs those relations, sorts the blocks into two sequences and
 * builds the tree from them; the other greedily places the block nearest to a placed one. Both end
 * in the same column insertion, which orders blocks by y. The coordinate and size vectors are held
 * by reference, so they must outlive the builders.
 */
#include "floorplanner/pl2btree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "ZovCommon/zovassert.h"
#include "floorplanner/fpSort.h"

const int Pl2BTree::Undefined = -1;
const float Pl2BTree::Infty = 3.4028235e38f;
const float Pl2BTree::Epsilon_Accuracy = 1e10f;
const int PlSP2BTree::Undefined = -1;

namespace {

// Entries 0 to n - 1 are the blocks and entry n is the root, which stands for the left boundary.
// Every entry is written, so a second build starts from an empty tree.
void initNodes(std::vector<BTree::BTreeNode>& t, int n) {
  t.resize(n + 2);
  for (int i = 0; i < n + 2; ++i) t[i] = {n, -1, -1, i, 0};
  t[n] = {-1, -1, -1, n, -1};
  t[n + 1] = {n, -1, -1, n + 1, -1};
}

// Puts blk into p's column (p's left child and the chain of its right
// children), kept in increasing y.
void addToColumn(std::vector<BTree::BTreeNode>& t, const std::vector<float>& yloc, int blk, int p) {
  const int U = BTree::Undefined;
  if (t[p].left == U) {
    t[p].left = blk;
    t[blk].parent = p;
    return;
  }
  int before = p, m = t[p].left;
  bool viaLeft = true;
  // The head of the column hangs on p's left link and the others on right links, hence viaLeft. In
  // a column with y 0 and 5, a block at y 3 passes the first and is linked between the two. The
  // strict comparison puts a block of equal y in front of the one already there.
  while (m != U && yloc[blk] > yloc[m]) {
    before = m;
    viaLeft = false;
    m = t[m].right;
  }
  if (m == U) {
    t[before].right = blk;
    t[blk].parent = before;
    t[blk].right = U;
    return;
  }
  if (viaLeft)
    t[before].left = blk;
  else
    t[before].right = blk;
  t[blk].parent = before;
  t[blk].right = m;
  t[m].parent = blk;
}

}  // namespace

float Pl2BTree::BuildTreeRecord::_epsilon = 0.f;

float Pl2BTree::BuildTreeRecord::getDistance(const BuildTreeRecord& a, const BuildTreeRecord& b) {
  const float overlapY = std::min(a.ury, b.ury) - std::max(a.lly, b.lly);
  if (!(overlapY > _epsilon)) return Infty;
  // With b from x 0 to 7, an a starting at 10 gives 3. An a from 5 to 9 gives a gap of -2 and, as
  // b starts left of a's right edge, 0. An a from -6 to -2 gives Infty.
  const float gap = a.llx - b.urx;
  if (gap >= 0.f) return gap;
  if (gap > -_epsilon) return 0.f;
  // a starts left of b's right edge: overlapping boxes touch, anything else
  // lies left of b.
  return b.llx < a.urx - _epsilon ? 0.f : Infty;
}

bool Pl2BTree::BuildTreeRecord::operator<(const BuildTreeRecord& r) const {
  // Equality within _epsilon is not transitive, so this is no ordering for std::sort; the greedy
  // builder uses it only in a linear scan.
  if (std::fabs(distance - r.distance) > _epsilon) return distance < r.distance;
  if (llx != r.llx) return llx < r.llx;
  return lly < r.lly;
}

bool Pl2BTree::ValidCriterion::operator()(const BuildTreeRecord& a,
                                          const BuildTreeRecord& b) const {
  if (a.used != b.used) return !a.used;
  const bool pa = _records[a.parent].used, pb = _records[b.parent].used;
  if (pa != pb) return pa;
  return a < b;
}

Pl2BTree::Pl2BTree(const std::vector<float>& x, const std::vector<float>& y,
                   const std::vector<float>& w, const std::vector<float>& h)
    : xloc(x),
      yloc(y),
      widths(w),
      heights(h),
      block_count(static_cast<int>(x.size())),
      dfs_counter(Undefined),
      x_sequence(x.size(), Undefined),
      y_sequence(x.size(), Undefined) {
  float smallest = Infty;
  for (int i = 0; i < block_count; ++i) smallest = std::min({smallest, w[i], h[i]});
  tolerance = smallest / Epsilon_Accuracy;
  initNodes(btree, block_count);
}

// Sets at most one relation for the pair. When the boxes overlap in both axes, the smaller of dx
// and dy picks the axis: h from (0, 0) to (4, 4) and i from (3, 0) to (7, 5) give dx = 1 and dy =
// 4, so h is left of i.
void Pl2BTree::classify(int h, int i, Matrix& L, Matrix& B) const {
  const float xh = xloc[h], xi = xloc[i], yh = yloc[h], yi = yloc[i];
  const float xeh = xh + widths[h], xei = xi + widths[i];
  const float yeh = yh + heights[h], yei = yi + heights[i];
  const float tol = tolerance;
  const bool yOver = yeh - tol > yi && yei - tol > yh;
  const bool xOver = xeh - tol > xi && xei - tol > xh;
  // Boxes apart in both axes get no relation here; the closure may supply one, or else
  // TCG_build_tree orders them by x.
  if (!yOver && !xOver) return;

  float dy = 0.f;
  int ydir = 0;
  if (yOver) {
    if (yh > yi) {
      if (yeh > yei)
        dy = yei - yh, ydir = 0;
      else if (yeh < yei)
        dy = yeh - yi, ydir = 1;
      else
        dy = yeh - yh, ydir = 0;
    } else if (yh == yi) {
      if (yeh < yei)
        dy = yeh - yi, ydir = 1;
      else
        dy = yeh - yh, ydir = 0;
    } else {
      dy = yei - yi;
      ydir = yeh - yei <= yi - yh ? 1 : 0;
    }
  }
  float dx = 0.f;
  int xdir = 0;
  bool zeroHLeft = false;  // the left-of relation when dx = 0
  if (xOver) {
    if (xh > xi) {
      zeroHLeft = false;
      if (xeh > xei)
        dx = xei - xh, xdir = 0;
      else
        dx = xeh - xh, xdir = xei - xeh > xh - xi ? 1 : 0;
    } else {
      zeroHLeft = true;
      if (xeh > xei)
        dx = xei - xi, xdir = xeh - xei <= xi - xh ? 1 : 0;
      else if (xh < xi)
        dx = xeh - xi, xdir = 1;
      else
        dx = xeh - xh, xdir = xei - xeh > 0 ? 1 : 0;
    }
  }
  auto left = [&](bool hLeft) {
    if (hLeft)
      L[h][i] = true;
    else
      L[i][h] = true;
  };
  auto below = [&](bool hBelow) {
    if (hBelow)
      B[h][i] = true;
    else
      B[i][h] = true;
  };
  if (!xOver) {
    if (dy != 0.f) left(xh <= xi);
    return;
  }
  if (!yOver) {
    if (dx != 0.f) below(yh <= yi);
    return;
  }
  if (dx == 0.f && dy != 0.f) {
    left(zeroHLeft);
    return;
  }
  if (dy == 0.f) {
    if (dx != 0.f) below(yh <= yi);
  } else if (dy < dx) {
    below(ydir == 1);
  } else {
    left(xdir == 1);
  }
}

void Pl2BTree::TCG_build_tree() {
  const int n = block_count;
  Matrix L(n, std::vector<bool>(n, false)), B(n, std::vector<bool>(n, false));
  for (int h = 0; h < n; ++h)
    for (int i = 0; i <= h; ++i) {
      if (i == h) {
        L[h][h] = B[h][h] = true;
        continue;
      }
      L[h][i] = L[i][h] = B[h][i] = B[i][h] = false;
      classify(h, i, L, B);
    }
  // The closure adds implied relations: a left of b and b left of c make a left of c. It can leave
  // a pair related both ways or in both matrices, which the loop below looks for.
  TCG_DP(L);
  TCG_DP(B);
  for (int h = 0; h < n; ++h)
    for (int i = 0; i < n; ++i) {
      if (i == h) continue;
      if (L[h][i] && L[i][h]) std::cout << "ERROR in TCG 1 " << h << "\t" << i << std::endl;
      if (B[h][i] && B[i][h]) std::cout << "ERROR in TCG 2 " << h << "\t" << i << std::endl;
      // A sequence pair needs a single relation per pair, so a coin decides which matrix loses its
      // entries; the tree therefore depends on the state of std::rand.
      if (L[h][i] + L[i][h] + B[h][i] + B[i][h] >= 2) {
        if (std::rand() % 2 == 1)
          L[h][i] = L[i][h] = false;
        else
          B[h][i] = B[i][h] = false;
      }
      if (!L[h][i] && !L[i][h] && !B[h][i] && !B[i][h]) L[h][i] = xloc[i] > xloc[h];
    }
  for (int k = 0; k < n; ++k) x_sequence[k] = y_sequence[k] = k;
  std::vector<int> buf;
  // Entries dropped after the closure can leave the relations inconsistent, which std::sort does
  // not allow. Left-of comes first in both sequences, while of two stacked blocks the upper leads
  // in x_sequence and the lower in y_sequence.
  dovrelfp::fpStableSort(x_sequence, buf, SPXRelation(L, B));
  dovrelfp::fpStableSort(y_sequence, buf, SPYRelation(L, B));
  PlSP2BTree conv(xloc, yloc, widths, heights, x_sequence, y_sequence);
  btree = conv.btree;
}

void Pl2BTree::heuristic_build_tree() {
  const int n = block_count;
  // Static and so shared by all builders; it must be set before any distance is taken or records
  // compared.
  BuildTreeRecord::_epsilon = tolerance;
  std::vector<BuildTreeRecord> rec(n + 1);
  for (int i = 0; i < n; ++i) {
    BuildTreeRecord& r = rec[i];
    r.parent = n;
    r.index = i;
    r.distance = xloc[i];
    r.llx = xloc[i];
    r.lly = yloc[i];
    r.urx = xloc[i] + widths[i];
    r.ury = yloc[i] + heights[i];
  }
  // The left boundary, placed from the start.
  rec[n].parent = rec[n].index = n;
  rec[n].ury = Infty;
  rec[n].used = true;
  // Nearest neighbour of every block among all blocks, or the boundary.
  auto nearer = [&](BuildTreeRecord& r, int o) {
    const float d = BuildTreeRecord::getDistance(r, rec[o]);
    if (d < r.distance) {
      r.distance = d;
      r.parent = o;
    }
  };
  for (int i = 0; i < n; ++i)
    for (int o = 0; o < n; ++o)
      if (o != i) nearer(rec[i], o);

  initNodes(btree, n);
  const ValidCriterion preferred(rec);
  for (int step = 0; step < n; ++step) {
    int pick = Undefined;
    for (int i = 0; i < n; ++i)
      if (!rec[i].used && (pick == Undefined || preferred(rec[i], rec[pick]))) pick = i;
    BuildTreeRecord& r = rec[pick];
    if (!rec[r.parent].used) {
      // Only overlapping boxes wait on each other's placement: this one goes
      // beside its nearest placed block, so that no cycle forms.
      r.parent = n;
      r.distance = r.llx;
      for (int o = 0; o < n; ++o)
        if (rec[o].used) nearer(r, o);
    }
    build_tree_add_block(r);
    r.used = true;
    for (int i = 0; i < n; ++i)
      if (!rec[i].used) nearer(rec[i], pick);
  }
}

void Pl2BTree::build_tree_add_block(const BuildTreeRecord& record) {
  addToColumn(btree, yloc, record.index, record.parent);
}

void Pl2BTree::TCG_DP(Matrix& matrix) {
  const Matrix copy = matrix;
  std::vector<int> visit(block_count, Undefined);
  for (auto& row : matrix) std::fill(row.begin(), row.end(), false);
  dfs_counter = 0;
  for (int b = 0; b < block_count; ++b)
    if (visit[b] == Undefined) TCGDfs(matrix, copy, b, visit);
}

void Pl2BTree::TCGDfs(Matrix& result, const Matrix& copy, int r, std::vector<int>& visit) {
  visit[r] = dfs_counter++;
  for (int s = 0; s < block_count; ++s) {
    if (!copy[r][s]) continue;
    result[r][s] = true;
    // A higher number means s was reached through an earlier s of this loop, whose row was already
    // merged. For 0 -> 1 -> 2, row 1 gains 2 and row 0 then takes 1 and, from row 1, 2.
    if (visit[s] > visit[r]) continue;
    if (visit[s] == Undefined) TCGDfs(result, copy, s, visit);
    for (int c = 0; c < block_count; ++c)
      if (result[s][c]) result[r][c] = true;
  }
}

PlSP2BTree::PlSP2BTree(const std::vector<float>& x, const std::vector<float>& y,
                       const std::vector<float>& w, const std::vector<float>& h,
                       const std::vector<int>& xs, const std::vector<int>& ys)
    : xloc(x),
      yloc(y),
      widths(w),
      heights(h),
      block_count(static_cast<int>(x.size())),
      x_sequence(xs),
      y_sequence(ys),
      x_position(x.size()),
      y_position(x.size()) {
  constructor_core();
}

PlSP2BTree::PlSP2BTree(const std::vector<float>& x, const std::vector<float>& y,
                       const std::vector<float>& w, const std::vector<float>& h,
                       const std::vector<unsigned>& xs, const std::vector<unsigned>& ys)
    : xloc(x),
      yloc(y),
      widths(w),
      heights(h),
      block_count(static_cast<int>(x.size())),
      x_position(x.size()),
      y_position(x.size()) {
  const std::size_t n = x.size();
  for (const std::vector<unsigned>* s : {&xs, &ys}) {
    zovfatal(s->size() >= n,
             "PlSP2BTree: a sequence of " << s->size() << " entries for " << n << " blocks\n");
    std::vector<char> seen(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
      const unsigned b = (*s)[k];
      zovfatal(b < n && !seen[b], "PlSP2BTree: block " << b << " at position " << k
                                                       << " of a sequence of " << n << " blocks\n");
      seen[b] = 1;
    }
  }
  x_sequence.assign(xs.begin(), xs.begin() + n);
  y_sequence.assign(ys.begin(), ys.begin() + n);
  constructor_core();
}

// The positions are the inverse of the sequences: {2, 0, 1} puts block 2 at 0, block 0 at 1 and
// block 1 at 2. build_tree reads them, so they come first.
void PlSP2BTree::constructor_core() {
  initializeTree();
  for (int k = 0; k < block_count; ++k) {
    x_position[x_sequence[k]] = k;
    y_position[y_sequence[k]] = k;
  }
  build_tree();
}

void PlSP2BTree::initializeTree() { initNodes(btree, block_count); }

void PlSP2BTree::build_tree() {
  for (int k = 0; k < block_count; ++k) {
    const int blk = y_sequence[k];
    int parent = block_count;
    float best = xloc[blk];
    for (int j = k - 1; j >= 0; --j) {
      const int o = y_sequence[j];
      // Earlier in both sequences means left of blk, and such a block is already in the tree
      // because blocks go in by y_sequence.
      if (x_position[o] < x_position[blk]) {
        const float gap = xloc[blk] - xloc[o] - widths[o];
        // With blk at x 10, the boundary starts as the choice at distance 10; a block from 0 to 4
        // has gap 6, and one from 5 to 9 has gap 1 and wins. On a tie the strict test keeps the
        // one found first, the later in y_sequence.
        if (gap < best) {
          parent = o;
          best = gap;
        }
      }
    }
    build_tree_add_block(blk, parent);
  }
}

void PlSP2BTree::build_tree_add_block(int blk, int p) { addToColumn(btree, yloc, blk, p); }
