/*
 * Lays all nodes out in one line and cuts that line in two. Two breadth-first searches fill the
 * line from both ends, taking turns at random, so connected nodes tend to sit close together. A
 * sweep over the split positions then finds the fewest cut nets within partition 0's weight range,
 * and the nodes before the split become partition 0. The slot must hold the allowed sides on
 * entry.
 */
#include "Partitioning/bfsGen.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "HGraph/hgFixed.h"
#include "ZovCommon/r250.h"
#include "ZovCommon/zovassert.h"

namespace {
// A first-in-first-out queue whose freshly appended tail can be shuffled.
struct NodeQueue {
  std::vector<unsigned> items;
  // Popped entries stay in items, so indexes into it remain valid while the queue is in use.
  std::size_t head = 0;
  bool empty() const { return head == items.size(); }
  std::size_t size() const { return items.size() - head; }
  unsigned pop() { return items[head++]; }
  void push(unsigned v) { items.push_back(v); }
};
}  // namespace

std::vector<double> SBGWeightBfs::generateSoln(Partitioning& soln) {
  zovfatal(_problem.getNumPartitions() == 2,
           "this solution generator (Bfs) works only for 2-way partitioning problems");
  const HGraphFixed& hg = _problem.getHGraph();
  const unsigned n = hg.getNumNodes();
  zovfatal(n >= 2, "not enough nodes / partition");
  const double minCap0 = _problem.getMinCapacities()[0][0];
  const double maxCap0 = _problem.getMaxCapacities()[0][0];

  std::vector<char> visited(n, 0), placed(n, 0), usedNet(hg.getNumEdges(), 0);
  std::vector<unsigned> pos(n, UINT_MAX), nodeAt(n, UINT_MAX);
  NodeQueue qa, qb;
  unsigned front = 0, back = n - 1;
  bool sideA = true;
  unsigned cursor = 0;

  const unsigned numTerms = hg.getNumTerminals();
  // With one or two terminals, nodes 0 and 1 serve as the seeds; otherwise both seeds are drawn at
  // random.
  if (numTerms == 2) {
    qa.push(0);
    qb.push(1);
    visited[0] = visited[1] = 1;
  } else if (numTerms == 1) {
    qa.push(0);
  } else {
    RandomUnsignedT<RandomKernel250> startGen(0, n, UINT_MAX, Verbosity("silent"));
    const unsigned a = startGen(n), b = startGen(n);
    qa.push(a);
    qb.push(b);
    visited[a] = visited[b] = 1;
  }
  for (unsigned i = numTerms; i < n; ++i) {
    const bool in0 = soln[i].isInPart(0), in1 = soln[i].isInPart(1);
    zovfatal(in0 || in1, "No possible solution!");
    // Nodes allowed on one side only are extra seeds for that side, which draws them towards their
    // end of the line.
    if (in0 && !in1) {
      qa.push(i);
      visited[i] = 1;
    } else if (in1 && !in0) {
      qb.push(i);
      visited[i] = 1;
    }
  }

  RandomUnsignedT<RandomKernel250> gen(0, 4294967295.0, UINT_MAX, Verbosity("silent"));
  // Nets joining more than a tenth of the nodes are not followed: with 200 nodes, those of degree
  // above 20. They still count when the cut is measured.
  const double netLimit = 0.1 * n;
  std::vector<const HGFEdge*> nets;
  for (;;) {
    NodeQueue* q;
    if (!qa.empty() && (sideA || qb.empty())) {
      q = &qa;
    } else if (!qb.empty()) {
      q = &qb;
    } else {
      while (cursor < n && visited[cursor]) ++cursor;
      // Both queues are empty and each node has been visited, so all positions are filled. Before
      // that, an unvisited node restarts the search for parts no net has reached.
      if (cursor >= n) break;
      visited[cursor] = 1;
      qa.push(cursor);
      ++cursor;
      continue;
    }
    const unsigned u = q->pop();
    // A node can be queued twice (two equal random start nodes, or a start
    // node that is also fixed); it keeps the position it got first.
    if (placed[u]) continue;
    placed[u] = 1;
    visited[u] = 1;
    // The ends grow towards each other, so each position is given once. With n = 5 and pops from
    // A, B, A the positions are 0, 4, 1.
    const unsigned p = (q == &qa) ? front++ : back--;
    pos[u] = p;
    nodeAt[p] = u;
    sideA = (q == &qa);
    const std::size_t keep = q->items.size();

    const HGFNode& node = hg.getNodeByIdx(u);
    nets.assign(node.edgesBegin(), node.edgesEnd());
    // std::less gives a total order over pointers, which the built-in comparison does not promise
    // for unrelated objects.
    std::sort(nets.begin(), nets.end(), std::less<const HGFEdge*>());
    for (const HGFEdge* e : nets) {
      if (usedNet[e->getIndex()] || e->getDegree() > netLimit) continue;
      // The first visit queues all unvisited nodes of the net, so following it again would add
      // nothing.
      usedNet[e->getIndex()] = 1;
      for (const HGFNode* v : e->nodes()) {
        if (visited[v->getIndex()]) continue;
        visited[v->getIndex()] = 1;
        q->push(v->getIndex());
      }
    }
    // Shuffles only the nodes just appended; those already waiting keep their turn, which
    // preserves the breadth-first order.
    randomShuffle(q->items.begin() + static_cast<std::ptrdiff_t>(keep), q->items.end(), gen);
    sideA = (gen.draw() % 4294967295u) % 2 == 1;
  }

  // cut(k): the nets with nodes on both sides when positions 0 .. k-1 form
  // partition 0.
  std::vector<int> delta(n + 1, 0);
  for (const HGFEdge* e : hg.edges()) {
    if (e->getDegree() == 0) continue;
    unsigned lo = UINT_MAX, hi = 0;
    for (const HGFNode* v : e->nodes()) {
      lo = std::min(lo, pos[v->getIndex()]);
      hi = std::max(hi, pos[v->getIndex()]);
    }
    // A net spanning positions lo to hi is cut for splits lo+1 to hi. With lo = 1 and hi = 3 the
    // running sum counts it at k = 2 and 3; a net with one node cancels out.
    delta[lo] += 1;
    delta[hi] -= 1;
  }
  std::vector<int> cut(n + 1, 0);
  for (unsigned k = 1; k <= n; ++k) cut[k] = cut[k - 1] + delta[k - 1];
  std::vector<double> prefix(n + 1, 0.0);
  for (unsigned k = 1; k <= n; ++k) prefix[k] = prefix[k - 1] + hg.getWeight(nodeAt[k - 1], 0);

  // The first split that reaches the minimum is the initial best, so there is a result even if no
  // other split qualifies.
  unsigned k0 = 0;
  if (minCap0 > 0)
    while (k0 < n && prefix[k0] < minCap0) ++k0;
  const double target = (minCap0 + maxCap0) / 2;
  unsigned best = k0;
  int bestCut = cut[k0];
  double bestDist = std::fabs(prefix[k0] - target);
  for (unsigned k = k0; k <= n; ++k) {
    const double dist = std::fabs(prefix[k] - target);
    // Equal cuts are decided by the weight closest to the middle of partition 0's range.
    if (cut[k] < bestCut || (cut[k] == bestCut && dist < bestDist)) {
      best = k;
      bestCut = cut[k];
      bestDist = dist;
    }
    // Testing k == n first keeps prefix[k + 1] in bounds. With unit weights, minimum 4 and maximum
    // 6, splits 4 and 5 are examined, since split 6 already reaches the maximum.
    if (k == n || prefix[k + 1] >= maxCap0) break;
  }

  std::vector<double> areas(2, 0.0);
  for (unsigned i = 0; i < n; ++i) {
    unsigned side = pos[i] < best ? 0 : 1;
    // A node the slot allows on one side only stays there, wherever the
    // split falls.
    if (!soln[i].isInPart(side) && soln[i].isInPart(1 - side)) side = 1 - side;
    soln[i].setToPart(side);
    // Summed from the final sides, as constrained nodes can make the weight differ from
    // prefix[best].
    areas[side] += hg.getWeight(i, 0);
  }
  return areas;
}
