// Block tables, random trees and checks of a B*-tree against its
// definition, shared by the tree, compaction and annealer tests.
#ifndef FLOORPLANNER_TEST_BTREECHECK_H
#define FLOORPLANNER_TEST_BTREECHECK_H

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "floorplanner/basepacking.h"
#include "floorplanner/btree.h"

namespace fptest {

// A table of blocks with the given orientation-N sizes and the two walls.
struct Table {
  explicit Table(const std::vector<std::pair<float, float>>& sizes)
      : info(static_cast<int>(sizes.size())) {
    const int n = static_cast<int>(sizes.size());
    const float infty = basepacking_h::Dimension::Infty;
    for (int i = 0; i < n; ++i) info.set_dimensions(i, sizes[i].first, sizes[i].second);
    info.set_dimensions(n, 0, infty);
    info.set_dimensions(n + 1, infty, 0);
  }
  HardBlockInfoType info;
};

inline std::vector<int> zeros(std::size_t n) { return std::vector<int>(n, 0); }
inline std::vector<int> iota(int n) {
  std::vector<int> v(n);
  for (int i = 0; i < n; ++i) v[i] = i;
  return v;
}

// n blocks of whole sizes 1 to 6.
inline std::vector<std::pair<float, float>> randomSizes(std::mt19937& gen, int n) {
  std::vector<std::pair<float, float>> sizes;
  for (int i = 0; i < n; ++i)
    sizes.push_back({static_cast<float>(1 + gen() % 6), static_cast<float>(1 + gen() % 6)});
  return sizes;
}

inline std::vector<int> randomOrients(std::mt19937& gen, int n) {
  std::vector<int> orient(n);
  for (int& o : orient) o = static_cast<int>(gen() % 8);
  return orient;
}

// One random exchange, or move of a block beside or on top of another.
inline void randomEdit(BTree& t, std::mt19937& gen) {
  const int n = t.getBlockCount();
  const int a = static_cast<int>(gen() % n);
  int b;
  do b = static_cast<int>(gen() % n);
  while (b == a);
  if (gen() % 2)
    t.swap(a, b);
  else
    t.move(a, b, gen() % 2 == 0);
}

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
