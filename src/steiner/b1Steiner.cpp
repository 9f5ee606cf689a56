/*
 * Builds a Manhattan-distance spanning tree over a point set, then shortens it with extra junction
 * points. Construction runs everything: generateMST inserts the points one by one through
 * findNeighbour and linearMST, generateSteiner adds and prunes junctions in rounds, and
 * extractEdges turns the parent links into point pairs. A node's length is that of the edge to its
 * parent, so a node index also stands for that edge.
 */
#include "steiner/b1Steiner.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>

#include "ZovCommon/zovassert.h"

namespace {
constexpr int kSlots = 5;
}

BatchedI1Steiner::BatchedI1Steiner(const std::vector<Point>& points)
    : _points(points), _n(static_cast<int>(points.size())) {
  zovfatal(points.size() < static_cast<std::size_t>(INT_MAX / 2),
           "BatchedI1Steiner: too many points (" << points.size() << ")");
  _points.emplace_back();  // the spare entry
  // Node i is kept at index i + 1, so the root's parent -1 still names a readable entry.
  _tree.assign(_points.size() + 1, TreeNode());
  generateSteiner();
  extractEdges();
}

// Looks only at points before a and keeps the nearest in each of four quadrants bounded by the
// diagonals through a, then swaps the closest into slot 0. From (0, 0), the point (3, 1) has dx >
// dy and dx + dy = 4: slot 0, distance 4. On ties the lowest index stays.
void BatchedI1Steiner::findNeighbour(int a, std::vector<Neighbour>& nb) const {
  nb.assign(kSlots, Neighbour());
  const Point& pa = _points[static_cast<std::size_t>(a)];
  for (int j = 0; j < a; ++j) {
    const Point& pj = _points[static_cast<std::size_t>(j)];
    const double dx = pj.x - pa.x;
    const double dy = pj.y - pa.y;
    int slot;
    if (dx > dy)
      slot = (dx + dy >= 0) ? 0 : 3;
    else
      slot = (dx + dy >= 0) ? 1 : 2;
    const double d = std::fabs(dx) + std::fabs(dy);
    if (d < nb[static_cast<std::size_t>(slot)].dist) nb[static_cast<std::size_t>(slot)] = {j, d};
  }
  int best = 0;
  for (int k = 1; k < kSlots; ++k)
    if (nb[static_cast<std::size_t>(k)].dist < nb[static_cast<std::size_t>(best)].dist) best = k;
  std::swap(nb[0], nb[static_cast<std::size_t>(best)]);
}

void BatchedI1Steiner::moveUp(int& node, int& maxNode, int stamp) {
  const int p = tn(node).parent;
  // At the root this side waits while the other climbs to a stamped node.
  if (p == -1) return;
  node = p;
  tn(node).stamp = stamp;
  if (tn(node).length > tn(maxNode).length) maxNode = node;
}

// Finds the longest edge from `from` up to `to`, leaving out the edge above `to`. It replaces a
// running maximum that may include edges climbed past the meeting point.
int BatchedI1Steiner::resetPO(int from, int to) const {
  int best = from;
  for (int cur = from; cur != to; cur = tn(cur).parent) {
    zovfatal(cur >= 0 && cur < numPoints() + 1, "index out of range for curr");
    if (tn(cur).length > tn(best).length) best = cur;
  }
  return best;
}

// Reverses the links from start up to maxNode, dropping the edge above maxNode. Lengths 1, 2, 5
// going up become 1 and 2 going down; the caller then gives start its new parent and length.
void BatchedI1Steiner::updateTree(int start, int maxNode) {
  if (maxNode == start) return;
  zovfatal(maxNode != INT_MAX && maxNode >= 0 && maxNode < numPoints() + 1,
           "index out of range for last");
  int prevNode = start;
  double prevLen = tn(start).length;
  int curr = tn(start).parent;
  while (true) {
    zovfatal(curr != INT_MAX && curr >= 0 && curr < numPoints() + 1, "index out of range for curr");
    TreeNode& c = tn(curr);
    const int next = c.parent;
    const double nextLen = c.length;
    c.parent = prevNode;
    c.length = prevLen;
    if (curr == maxNode) break;
    prevNode = curr;
    prevLen = nextLen;
    curr = next;
  }
}

// Hangs a from its nearest neighbour, then tries an edge to each other neighbour, dropping the
// longest edge of the cycle it closes if that is longer. Returns length removed minus length
// added. With edges (0,1)-(2,0) of 3 and (2,0)-(2,2) of 2, adding (2,1) costs 1, then swaps 3 for
// 2 and 2 for 1: 2 - 1 = 1.
double BatchedI1Steiner::linearMST(int a, const std::vector<Neighbour>& nb) {
  tn(a).parent = nb[0].index;
  double first = 0.0;
  if (a != 0) {
    tn(a).length = nb[0].dist;
    first = nb[0].dist;
  }
  double gains = 0.0;
  for (int k = 1; k <= 3; ++k) {
    const int b = nb[static_cast<std::size_t>(k)].index;
    if (b == -1) continue;
    const double d = nb[static_cast<std::size_t>(k)].dist;
    zovfatal(_idNum != INT_MAX, "idNum reach max");
    // A fresh number per cycle makes older stamps stale without clearing them.
    const int s = ++_idNum;

    int pa = a, pb = b, ma = a, mb = b;
    tn(a).stamp = s;
    tn(b).stamp = s;
    int qa, qb;
    while (true) {
      qa = tn(pa).parent;
      qb = tn(pb).parent;
      if (tn(qa).stamp == s) break;
      if (tn(qb).stamp == s || qa == qb) break;
      moveUp(pa, ma, s);
      moveUp(pb, mb, s);
    }
    int flag = 0;
    if (tn(qa).stamp == s) {
      if (qa == b)
        flag = 1;
      else
        mb = resetPO(b, qa);
    }
    if (tn(qb).stamp == s) {
      if (qb == a)
        flag = 2;
      else
        ma = resetPO(a, qb);
    }
    // If one end is the other's ancestor, the whole cycle lies on the lower end's path, so only
    // that side's maximum counts.
    const bool aSide = flag == 1 || (flag == 0 && tn(ma).length > tn(mb).length);
    if (aSide) {
      if (tn(ma).length > d) {
        gains += tn(ma).length - d;
        updateTree(a, ma);
        tn(a).parent = b;
        tn(a).length = d;
      }
    } else if (tn(mb).length > d) {
      gains += tn(mb).length - d;
      updateTree(b, mb);
      tn(b).parent = a;
      tn(b).length = d;
    }
  }
  return gains - first;
}

double BatchedI1Steiner::generateMST() {
  tn(0) = TreeNode();
  double total = 0.0;
  std::vector<Neighbour> nb(kSlots);
  for (int i = 0; i < numPoints(); ++i) {
    findNeighbour(i, nb);
    total -= linearMST(i, nb);
  }
  return total;
}

void BatchedI1Steiner::generateSteiner() {
  const double len = generateMST();
  _mstLength = len;
  _steinerLength = len;
  std::vector<TreeNode> saved = _tree;
  if (_n == 0) return;

  std::vector<Neighbour> nb(kSlots);
  std::vector<SPCandidate> cands;
  auto restore = [&](int upTo) {
    for (int i = 0; i <= upTo; ++i)
      tn(i) = (static_cast<std::size_t>(i + 1) < saved.size())
                  ? saved[static_cast<std::size_t>(i + 1)]
                  : TreeNode();
  };

  while (true) {
    int I = numPoints();
    cands.clear();
    for (int s = 0; s < _n; ++s) {
      for (int t = 0; t < _n; ++t) {
        if (s == t) continue;
        const Point c(_points[static_cast<std::size_t>(s)].x,
                      _points[static_cast<std::size_t>(t)].y);
        _points[static_cast<std::size_t>(I)] = c;
        findNeighbour(I, nb);
        // The candidate coincides with an existing point; the tree is still untouched, so no
        // restore is needed.
        if (nb[0].dist == 0) continue;
        const double g = linearMST(I, nb);
        if (g > 0) cands.push_back({c, g});
        restore(I);
      }
    }
    std::stable_sort(cands.begin(), cands.end());
    cands.erase(std::unique(cands.begin(), cands.end()), cands.end());

    int accepted = 0;
    const int firstAccepted = I;
    for (const SPCandidate& c : cands) {
      _points[static_cast<std::size_t>(I)] = c.pt;
      findNeighbour(I, nb);
      if (nb[0].dist == 0) continue;
      const double g = linearMST(I, nb);
      // Earlier acceptances changed the tree, so the gain is measured again and must not have
      // shrunk.
      if (g >= c.gain) {
        _steinerLength -= g;
        _points.emplace_back();
        _tree.emplace_back();
        ++I;
        saved.resize(_tree.size());
        for (int i = 0; i <= I; ++i) saved[static_cast<std::size_t>(i + 1)] = tn(i);
        ++accepted;
      } else {
        restore(I);
      }
    }

    const int last = numPoints() - 1;
    // Starts at 1 for the link to the parent. That overcounts root 0, but only added points are
    // tested below.
    std::vector<int> degree(static_cast<std::size_t>(last + 1), 1);
    for (int i = 1; i <= last; ++i) {
      const int p = tn(i).parent;
      if (p >= 0 && p <= last) ++degree[static_cast<std::size_t>(p)];
    }
    // A junction with two or fewer edges saves nothing over a direct connection. Going downwards
    // keeps the remaining indices valid.
    for (int d = last; d >= _n; --d) {
      if (degree[static_cast<std::size_t>(d)] > 2) continue;
      _points.erase(_points.begin() + d);
      if (d >= firstAccepted) --accepted;
    }
    _tree.resize(_points.size() + 1);
    // Erasing shifted the indices, so the tree is rebuilt and its length replaces the running sum.
    _steinerLength = generateMST();
    saved = _tree;
    if (accepted <= 0) break;
  }
}

void BatchedI1Steiner::extractEdges() {
  _edges.clear();
  for (int i = 0; i < numPoints(); ++i) {
    const int p = tn(i).parent;
    if (p == -1) continue;
    _edges.emplace_back(_points[static_cast<std::size_t>(i)], _points[static_cast<std::size_t>(p)]);
  }
}

void BatchedI1Steiner::printTree() const {
  std::cout << "Print Tree:" << std::endl;
  for (int i = 0; i < numPoints(); ++i) {
    const TreeNode& t = tn(i);
    std::cout << "  " << t.stamp << " " << t.parent << " ";
    if (t.length == DBL_MAX)
      std::cout << "-1" << std::endl;
    else
      std::cout << t.length << std::endl;
  }
}
