// Edge and path costs, pattern routes and the maze search of the grid graph.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>

#include "libkorvex/grGraph.h"

namespace {
// Cost of an edge the net already holds, and the weight of the search's
// distance estimate: no edge costs less, so the estimate never overshoots.
constexpr double kSharedEdgeCost = 0.2;
}  // namespace

// An edge the net already holds costs a flat 0.2, whatever its congestion. Otherwise the price is
// taken as if this net were added: with supply 3, usage 4, history 0 and penalty 2, over is 4 + 1
// - 3 = 2 and the cost is 1 * (1 + 2 * 2) = 5.
double grGraph::edgeCost(const grEdge* e, const grNet* net, double penalty) const {
  if (net && net->edgeUse.count(const_cast<grEdge*>(e))) return kSharedEdgeCost;
  int32_t over = e->usage + 1 - e->totalSupply();
  if (over <= 0) return 1 + e->history;
  return (1 + e->history) * (1 + over * penalty);
}

// Uses the same edge and bend terms as mazeRoute, so costs from both can be compared. A list of
// fewer than two nodes costs 0, and a pair of nodes with no shared edge makes the whole path
// infinite, so patternRoute can't pick it.
double grGraph::pathCost(const grNet* net, const std::vector<grNode*>& path, double penalty,
                         double bendCost) const {
  if (path.size() < 2) return 0;
  double cost = 0;
  int prevDir = -1;
  for (size_t i = 1; i < path.size(); ++i) {
    const grEdge* e = grEdgeBetween(path[i - 1], path[i]);
    if (!e) return std::numeric_limits<double>::infinity();
    cost += edgeCost(e, net, penalty);
    int dir = path[i - 1]->y == path[i]->y ? 0 : 1;
    if (prevDir >= 0 && dir != prevDir) cost += bendCost;
    prevDir = dir;
  }
  return cost;
}

// Appends the nodes after (x1, y1) up to and including (x2, y2), so runs can be chained without
// repeating a corner. The two ends must share x or y, because both coordinates step together.
void grGraph::straight(int x1, int y1, int x2, int y2, std::vector<grNode*>& out) const {
  int dx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
  int dy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
  while (x1 != x2 || y1 != y2) {
    x1 += dx;
    y1 += dy;
    out.push_back(node(static_cast<uint32_t>(x1), static_cast<uint32_t>(y1)));
  }
}

// Tries the paths of at most two bends within the box of the two ends. The first loop runs
// sideways to column xm, then vertically, then sideways; the second swaps the axes. From (0, 0) to
// (3, 2) that gives 4 + 3 candidates, with both L shapes in each loop, and the first of equal
// costs wins.
void grGraph::patternRoute(const grNet* net, grNode* from, grNode* to, double penalty,
                           double bendCost, std::vector<grNode*>& path) const {
  const int x1 = static_cast<int>(from->x), y1 = static_cast<int>(from->y);
  const int x2 = static_cast<int>(to->x), y2 = static_cast<int>(to->y);
  double best = std::numeric_limits<double>::infinity();
  std::vector<grNode*> cand;
  auto consider = [&] {
    double c = pathCost(net, cand, penalty, bendCost);
    if (c < best) {
      best = c;
      path = cand;
    }
  };
  const int sx = x2 >= x1 ? 1 : -1;
  for (int xm = x1;; xm += sx) {
    cand.assign(1, from);
    straight(x1, y1, xm, y1, cand);
    straight(xm, y1, xm, y2, cand);
    straight(xm, y2, x2, y2, cand);
    consider();
    if (xm == x2) break;
  }
  const int sy = y2 >= y1 ? 1 : -1;
  for (int ym = y1;; ym += sy) {
    cand.assign(1, from);
    straight(x1, y1, x1, ym, cand);
    straight(x1, ym, x2, ym, cand);
    straight(x2, ym, x2, y2, cand);
    consider();
    if (ym == y2) break;
  }
}

// A* search over pairs of node and arrival direction (0 start, 1 horizontal, 2 vertical), because
// the price of a bend depends on how the node was entered. Steps stay inside the box once it is
// clamped to the grid; if the target can't be reached there, the result is false and path is
// empty.
bool grGraph::mazeRoute(const grNet* net, grNode* from, grNode* to, int xlo, int ylo, int xhi,
                        int yhi, double penalty, double bendCost, std::vector<grNode*>& path) {
  path.clear();
  xlo = std::max(xlo, 0);
  ylo = std::max(ylo, 0);
  xhi = std::min<int64_t>(xhi, static_cast<int64_t>(numX) - 1);
  yhi = std::min<int64_t>(yhi, static_cast<int64_t>(numY) - 1);

  const size_t states = static_cast<size_t>(numX) * numY * 3;
  // The arrays outlive the call. A new stamp makes old marks stale without clearing every state.
  if (searchCost.size() != states) {
    searchCost.assign(states, 0.0);
    searchPrev.assign(states, -1);
    searchSeen.assign(states, 0);
    searchDone.assign(states, 0);
    searchStamp = 1;
  } else if (++searchStamp == 0) {
    // When the counter wraps to 0, old marks could match later stamps, so they are cleared and
    // counting restarts at 1.
    std::fill(searchSeen.begin(), searchSeen.end(), 0);
    std::fill(searchDone.begin(), searchDone.end(), 0);
    searchStamp = 1;
  }
  auto dist = [&](const grNode* n) {
    return std::abs(static_cast<int64_t>(n->x) - to->x) +
           std::abs(static_cast<int64_t>(n->y) - to->y);
  };
  using Entry = std::pair<double, uint64_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  const uint64_t start = (static_cast<uint64_t>(from->x) * numY + from->y) * 3;
  searchCost[start] = 0;
  searchPrev[start] = -1;
  searchSeen[start] = searchStamp;
  open.push({kSharedEdgeCost * static_cast<double>(dist(from)), start});
  while (!open.empty()) {
    const uint64_t s = open.top().second;
    open.pop();
    // A state is queued again when a cheaper way to it turns up; the dearer leftover is dropped
    // here.
    if (searchDone[s] == searchStamp) continue;
    searchDone[s] = searchStamp;
    grNode* n = nodes[s / 3];
    // With history and penalty not negative, the estimate never falls by more than an edge costs,
    // so the target's first turn at the head of the queue gives the cheapest path in the box.
    if (n == to) {
      for (int64_t k = static_cast<int64_t>(s); k >= 0; k = searchPrev[k]) {
        path.push_back(nodes[k / 3]);
      }
      std::reverse(path.begin(), path.end());
      return true;
    }
    const int arrived = static_cast<int>(s % 3);
    const grEdge* edges[4] = {n->east, n->west, n->north, n->south};
    for (int i = 0; i < 4; ++i) {
      const grEdge* e = edges[i];
      if (!e) continue;
      grNode* m = e->from == n ? e->to : e->from;
      if (static_cast<int64_t>(m->x) < xlo || static_cast<int64_t>(m->x) > xhi ||
          static_cast<int64_t>(m->y) < ylo || static_cast<int64_t>(m->y) > yhi)
        continue;
      const int dir = i < 2 ? 1 : 2;
      double g = searchCost[s] + edgeCost(e, net, penalty);
      // The start has no arrival direction, so the first step is not charged as a bend.
      if (arrived != 0 && arrived != dir) g += bendCost;
      const uint64_t t = (static_cast<uint64_t>(m->x) * numY + m->y) * 3 + dir;
      if (searchDone[t] == searchStamp) continue;
      if (searchSeen[t] == searchStamp && searchCost[t] <= g) continue;
      searchCost[t] = g;
      searchPrev[t] = static_cast<int32_t>(s);
      searchSeen[t] = searchStamp;
      open.push({g + kSharedEdgeCost * static_cast<double>(dist(m)), t});
    }
  }
  return false;
}
