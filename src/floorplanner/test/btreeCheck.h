// Checks of a B*-tree against its definition, shared by the tree and the
// annealer tests.
#ifndef FLOORPLANNER_TEST_BTREECHECK_H
#define FLOORPLANNER_TEST_BTREECHECK_H

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "floorplanner/btree.h"

namespace fptest {

// Every real node hangs below the sentinel once, with matching parent links.
inline void checkLinks(const BTree& t) {
  const auto& tr = t.getTree();
  const int n = t.getBlockCount();
  std::vector<int> seen(n + 2, 0), stack = {n};
  ASSERT_EQ(tr[n].parent, BTree::Undefined);
  while (!stack.empty()) {
    const int v = stack.back();
    stack.pop_back();
    for (int c : {v == n ? tr[n].left : tr[v].left, v == n ? BTree::Undefined : tr[v].right}) {
      if (c == BTree::Undefined) continue;
      ASSERT_GE(c, 0);
      ASSERT_LT(c, n);
      ASSERT_EQ(tr[c].parent, v);
      ASSERT_EQ(seen[c]++, 0);
      stack.push_back(c);
    }
  }
  for (int i = 0; i < n; ++i) ASSERT_EQ(seen[i], 1) << i;
}

// Positions by the definition: x from the parent, y on the highest block
// placed earlier (pre-order) that overlaps horizontally.
inline void checkPacking(const BTree& t) {
  const auto& tr = t.getTree();
  const int n = t.getBlockCount();
  std::vector<float> x(n), y(n);
  std::vector<int> order;
  std::vector<int> stack = {tr[n].left};
  while (!stack.empty()) {
    const int v = stack.back();
    stack.pop_back();
    if (v == BTree::Undefined) continue;
    order.push_back(v);
    stack.push_back(tr[v].right);
    stack.push_back(tr[v].left);
  }
  float W = 0, H = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int v = order[k], p = tr[v].parent;
    x[v] = p == n ? 0.f : tr[p].left == v ? x[p] + t.getWidth()[p] : x[p];
    y[v] = 0.f;
    for (std::size_t j = 0; j < k; ++j) {
      const int u = order[j];
      if (x[u] < x[v] + t.getWidth()[v] && x[v] < x[u] + t.getWidth()[u])
        y[v] = std::max(y[v], y[u] + t.getHeight()[u]);
    }
    W = std::max(W, x[v] + t.getWidth()[v]);
    H = std::max(H, y[v] + t.getHeight()[v]);
  }
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(t.getXloc()[i], x[i]) << i;
    ASSERT_EQ(t.getYloc()[i], y[i]) << i;
  }
  ASSERT_EQ(t.totalWidth(), W);
  ASSERT_EQ(t.totalHeight(), H);
}

}  // namespace fptest

#endif
