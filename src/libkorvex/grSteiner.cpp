/*
 * Builds a short rectilinear tree over a set of points by adding junction points. The constructor
 * does all the work: generateMST inserts the points one by one into a spanning tree,
 * generateSteiner keeps extra points that shorten it, and extractEdges turns parent links into
 * point pairs. Slot numPoints - 1 is a spare for the point being tried, so the tree itself covers
 * 0 to numPoints - 2. Trials change the tree in place and are undone from saved.
 */
#include "libkorvex/grSteiner.h"

#include <algorithm>
#include <cstdlib>

grSteiner::grSteiner(const std::vector<grPoint>& input) : points(input) {
  numTerminals = static_cast<unsigned>(input.size());
  numPoints = numTerminals + 1;
  reservePoint();
  generateSteiner();
  extractEdges();
}

void grSteiner::reservePoint() {
  if (points.size() < numPoints) points.resize(numPoints);
  if (tree.size() < numPoints) tree.resize(numPoints);
  if (degree.size() < numPoints) degree.resize(numPoints, 0);
}

// Splits the points below index a into four quarters along the diagonals through a and keeps the
// nearest of each: dx 3, dy 1 falls in slot 0 and dx -3, dy 1 in slot 2. One per quarter is
// enough, since two points of a quarter are no farther from each other than the farther one is
// from a.
void grSteiner::findNeighbour(int a, Neighbour* nb) {
  for (int s = 0; s < 4; ++s) nb[s] = Neighbour{};
  const grPoint pa = points[a];
  for (int i = 0; i < a; ++i) {
    int dx = points[i].x - pa.x;
    int dy = points[i].y - pa.y;
    int slot;
    if (dx + dy >= 0) {
      slot = dy < dx ? 0 : 1;
    } else {
      slot = dy >= dx ? 2 : 3;
    }
    int dist = std::abs(dx) + std::abs(dy);
    if (dist < nb[slot].dist) nb[slot] = Neighbour{i, dist};
  }
  int best = 0;
  for (int s = 1; s < 4; ++s) {
    if (nb[s].dist < nb[best].dist) best = s;
  }
  // linearMST takes the first entry as a's parent, so the nearest point overall must be there.
  std::swap(nb[0], nb[best]);
}

void grSteiner::moveUp(int& n, int& maxNode, int s) {
  int parent = node(n).parent;
  if (parent < 0) return;
  n = parent;
  tree[n].stamp = static_cast<unsigned>(s);
  if (tree[n].cost > node(maxNode).cost) maxNode = n;
}

int grSteiner::resetPO(int from, int to) {
  int best = from;
  for (int n = from; n != to && n >= 0; n = tree[n].parent) {
    if (tree[n].cost > tree[best].cost) best = n;
  }
  return best;
}

// Reverses the parent links between the two nodes and moves each cost with its link, dropping the
// edge above the last one. A chain a, p, m becomes m, p, a; the caller must then give a its new
// parent and cost.
void grSteiner::updateTree(int from, int to) {
  if (from == to) return;
  int child = from;
  TreeNode carried = tree[from];
  int cur = tree[from].parent;
  while (cur >= 0) {
    TreeNode old = tree[cur];
    tree[cur].parent = child;
    tree[cur].cost = carried.cost;
    tree[cur].stamp = carried.stamp;
    if (cur == to) break;
    child = cur;
    carried = old;
    cur = old.parent;
  }
}

// Joins a to its nearest neighbour, then offers an edge to each other quarter's neighbour and
// swaps it for the longest edge of the loop it closes, if that one is longer. Returns the length
// saved, negative when the tree grew. For (0, 0), (4, 0) and (2, 3) with tree length 9, adding (2,
// 0) saves 2 + 2 and spends 2, so the gain is 2.
int grSteiner::linearMST(int a, const Neighbour* nb) {
  tree[a].parent = nb[0].index;
  int first = 0;
  if (a > 0) {
    tree[a].cost = nb[0].dist;
    first = nb[0].dist;
  }
  int saving = 0;
  for (int slot = 1; slot < 4; ++slot) {
    if (nb[slot].index < 0) continue;
    const int q = nb[slot].index;
    const int d = nb[slot].dist;

    // Longest edge on the tree path between a and q: two walks up that stop
    // where they meet.
    const unsigned s = ++stamp;
    tree[q].stamp = s;
    tree[a].stamp = s;
    int A = a, mA = a, Q = q, mQ = q;
    bool aEmpty = false, qEmpty = false;
    while (true) {
      int nA = node(A).parent;
      if (node(nA).stamp == s) {
        if (q == nA) {
          qEmpty = true;
        } else {
          // The walk from q may have gone past the meeting point, so its longest edge is looked up
          // again below nA.
          mQ = resetPO(q, nA);
        }
        break;
      }
      int nQ = node(Q).parent;
      if (node(nQ).stamp == s) {
        if (nQ == a) {
          aEmpty = true;
        } else {
          mA = resetPO(a, nQ);
        }
        break;
      }
      if (nQ == nA) break;
      moveUp(A, mA, static_cast<int>(s));
      moveUp(Q, mQ, static_cast<int>(s));
    }

    bool useA;
    // An end that is itself the meeting point has no edge on its side of the loop. Its stored cost
    // belongs to an edge outside the loop, and for the root it is INT_MAX.
    if (qEmpty) {
      useA = true;
    } else if (aEmpty) {
      useA = false;
    } else {
      useA = tree[mA].cost > tree[mQ].cost;
    }
    const int length = useA ? tree[mA].cost : tree[mQ].cost;
    if (d < length) {
      saving += length - d;
      if (useA) {
        updateTree(a, mA);
        tree[a].parent = q;
        tree[a].cost = d;
      } else {
        updateTree(q, mQ);
        tree[q].parent = a;
        tree[q].cost = d;
      }
    }
  }
  return saving - first;
}

int grSteiner::generateMST() {
  tree[0].parent = -1;
  tree[0].cost = INT_MAX;
  if (numPoints == 1) return 0;
  int total = 0;
  Neighbour nb[4];
  for (int a = 0; a + 1 < static_cast<int>(numPoints); ++a) {
    findNeighbour(a, nb);
    total -= linearMST(a, nb);
  }
  return total;
}

void grSteiner::restore(unsigned count) {
  std::copy(saved.begin(), saved.begin() + count, tree.begin());
}

void grSteiner::generateSteiner() {
  mstCost = treeCost = generateMST();
  saved.assign(tree.begin(), tree.begin() + (numPoints - 1));
  std::vector<SPCandidate> candidates;
  Neighbour nb[4];
  while (numTerminals > 0) {
    int k = static_cast<int>(numPoints) - 1;
    candidates.clear();
    for (unsigned i = 0; i < numTerminals; ++i) {
      for (unsigned j = 0; j < numTerminals; ++j) {
        if (j == i) continue;
        // Candidates are crossings of the grid lines through the terminals: x from one, y from
        // another.
        points[k] = grPoint{points[i].x, points[j].y};
        findNeighbour(k, nb);
        if (nb[0].dist == 0) continue;
        int g = linearMST(k, nb);
        if (g > 0) candidates.push_back(SPCandidate{points[k], g});
        restore(static_cast<unsigned>(k));
      }
    }
    if (candidates.empty()) break;
    std::sort(candidates.begin(), candidates.end());
    // The sort looks at gain alone, so equal points may lie apart and survive this step; once one
    // is inserted, the zero distance test below skips the other.
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    unsigned accepted = 0;
    for (const SPCandidate& c : candidates) {
      points[k] = c.point;
      findNeighbour(k, nb);
      if (nb[0].dist == 0) continue;
      int g = linearMST(k, nb);
      // Earlier insertions may have used up part of this gain, so it is measured again and must
      // not have fallen.
      if (g >= c.gain) {
        treeCost -= g;
        ++numPoints;
        reservePoint();
        saved.assign(tree.begin(), tree.begin() + (numPoints - 1));
        ++accepted;
        k = static_cast<int>(numPoints) - 1;
      } else {
        restore(static_cast<unsigned>(k));
      }
    }

    degree[0] = 0;
    for (unsigned i = 1; i + 1 < numPoints; ++i) degree[i] = 1;
    for (unsigned i = 1; i + 1 < numPoints; ++i) {
      if (tree[i].parent >= 0) ++degree[tree[i].parent];
    }
    const unsigned firstNew = numPoints - 1 - accepted;
    // Added points with two edges or fewer can be bypassed without lengthening the tree. Going
    // downwards keeps the lower indexes and their degrees valid while later points shift, and the
    // loop ends before the terminals.
    for (int i = static_cast<int>(numPoints) - 2; i >= static_cast<int>(numTerminals); --i) {
      if (degree[i] > 2) continue;
      std::copy(points.begin() + i + 1, points.begin() + numPoints, points.begin() + i);
      --numPoints;
      if (static_cast<unsigned>(i) >= firstNew) --accepted;
    }
    treeCost = generateMST();
    saved.assign(tree.begin(), tree.begin() + (numPoints - 1));
    // Removed newcomers were subtracted, so zero means the round added nothing lasting.
    if (accepted == 0) break;
  }
}

void grSteiner::extractEdges() {
  edges.clear();
  if (numPoints == 1) return;
  for (unsigned i = 0; i + 1 < numPoints; ++i) {
    // The root has no parent and gives no edge; a repeated input point gives one of zero length.
    if (tree[i].parent >= 0) edges.emplace_back(points[i], points[tree[i].parent]);
  }
}
