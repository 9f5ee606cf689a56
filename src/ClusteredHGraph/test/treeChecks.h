// Consistency checks of a finished cluster tree, against full recomputation.
#ifndef CLUSTEREDHGRAPH_TEST_TREECHECKS_H
#define CLUSTEREDHGRAPH_TEST_TREECHECKS_H

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ClusteredHGraph/clustHGraph.h"

// Cut of partition 0 against the rest, each cut net counted by its weight.
inline double weightedCutOf(const HGraphFixed& g, const Partitioning& p) {
  // A net counts once, at full weight, when it has a pin in partition 0 and a pin outside it. How
  // many pins lie on each side doesn't matter.
  double cut = 0;
  for (const HGFEdge* e : g.edges()) {
    bool in = false, out = false;
    // The conditional picks which flag to raise, so a net without pins or with a single pin never
    // raises both and adds nothing.
    for (const HGFNode* v : e->nodes()) (p[v->getIndex()].isInPart(0) ? in : out) = true;
    if (in && out) cut += e->getWeight();
  }
  return cut;
}

// Maps, weights, fixed ids, terminals and top-level ids of every level;
// with foldsNets false also that a projected bisection keeps its cut. A tree
// cut from a hierarchy has fixed ids of its own (fixedIsAnd false).
inline void checkTree(const BaseClusteredHGraph& tree, const Partitioning* initial, bool foldsNets,
                      bool fixedIsAnd = true, unsigned seed = 1) {
  const unsigned levels = tree.getNumLevels();
  // The ASSERT forms return from this function on failure, which protects the indexing below but
  // doesn't stop the calling test. With one level there would be no cluster map to check.
  ASSERT_GE(levels, 2u);
  std::mt19937 rng(seed);
  for (unsigned k = 0; k + 1 < levels; ++k) {
    const HGraphFixed& fine = tree.getGraph(k);
    const HGraphFixed& coarse = tree.getGraph(k + 1);
    const std::vector<unsigned>& map = tree.getClusterMap(k);
    ASSERT_EQ(map.size(), fine.getNumNodes()) << "level " << k;
    ASSERT_EQ(tree.getFixedPartitioning(k).size(), fine.getNumNodes());
    ASSERT_EQ(tree.getFixedPartitioning(k + 1).size(), coarse.getNumNodes());
    std::vector<double> weight(coarse.getNumNodes(), 0.0);
    std::vector<unsigned> hits(coarse.getNumNodes(), 0);
    // All ones is the neutral start for the AND below: members with masks 3 and 1 leave 1, the ids
    // that every member allows.
    std::vector<PartitionIds> fixedAnd(coarse.getNumNodes(), PartitionIds(0xFFFFFFFFu));
    std::vector<bool> holdsTerminal(coarse.getNumNodes(), false);
    for (unsigned i = 0; i < fine.getNumNodes(); ++i) {
      // Must come before the next lines, which use map[i] as an index into the per-cluster
      // vectors.
      ASSERT_LT(map[i], coarse.getNumNodes()) << "level " << k << " node " << i;
      weight[map[i]] += fine.getWeight(i, 0);
      ++hits[map[i]];
      fixedAnd[map[i]] &= tree.getFixedPartitioning(k)[i];
      if (fine.isTerminal(i)) holdsTerminal[map[i]] = true;
    }
    for (unsigned c = 0; c < coarse.getNumNodes(); ++c) {
      // Every coarse node needs at least one fine node, so the map must cover the whole coarse
      // level.
      EXPECT_GT(hits[c], 0u) << "level " << k + 1 << " node " << c << " holds nothing";
      // The tolerance grows with the weight, and the added 1 keeps it above zero for clusters of
      // weight 0.
      EXPECT_NEAR(weight[c], coarse.getWeight(c, 0), 1e-9 * (1 + weight[c]));
      if (fixedIsAnd) {
        EXPECT_EQ(fixedAnd[c], tree.getFixedPartitioning(k + 1)[c]) << "level " << k + 1;
      }
      // A cluster is a terminal exactly when at least one of its members is.
      EXPECT_EQ(holdsTerminal[c], coarse.isTerminal(c))
          << "level " << k + 1 << " node " << c << " of " << coarse.getNumTerminals()
          << " terminals";
    }
    if (!foldsNets) {
      for (int trial = 0; trial < 3; ++trial) {
        Partitioning cp(coarse.getNumNodes());
        // The shift yields mask 1 or 2, putting each coarse node in exactly one of two partitions.
        for (auto& id : cp) id = PartitionIds(1u << (rng() % 2));
        Partitioning fp(fine.getNumNodes());
        tree.mapPartitionings(cp, fp, k);
        // The sums are compared exactly, so this suits net weights that add up without rounding.
        EXPECT_EQ(weightedCutOf(fine, fp), weightedCutOf(coarse, cp)) << "level " << k;
      }
    }
  }
  if (initial) {
    const unsigned top = levels - 1;
    std::vector<PartitionIds> ids(tree.getGraph(top).getNumNodes(), PartitionIds(0xFFFFFFFFu));
    // Follows each bottom node to its top cluster and intersects the initial ids there, the same
    // AND rule as between levels but across the whole tree at once.
    for (unsigned i = 0; i < tree.getGraph(0).getNumNodes(); ++i)
      ids[static_cast<unsigned>(tree.determineTopLevelPartition(static_cast<int>(i), 0))] &=
          (*initial)[i];
    ASSERT_EQ(tree.getTopLevelPartitioning().size(), ids.size());
    for (std::size_t c = 0; c < ids.size(); ++c)
      EXPECT_EQ(tree.getTopLevelPartitioning()[c], ids[c]) << "top node " << c;
  }
}

// A text of every level, map and fixed id: equal texts, equal trees.
inline std::string describeTree(const BaseClusteredHGraph& tree) {
  std::ostringstream os;
  for (unsigned k = 0; k < tree.getNumLevels(); ++k) {
    const HGraphFixed& g = tree.getGraph(k);
    os << "L" << k << " " << g.getNumNodes() << " " << g.getNumEdges() << " " << g.getNumTerminals()
       << "\n";
    for (unsigned i = 0; i < g.getNumNodes(); ++i)
      os << g.getWeight(i, 0) << ":" << tree.getFixedPartitioning(k)[i].getUnsigned() << " ";
    os << "\n";
    for (const HGFEdge* e : g.edges()) {
      os << e->getWeight() << "(";
      for (const HGFNode* v : e->nodes()) os << v->getIndex() << " ";
      os << ")";
    }
    os << "\n";
    // The top level has no map to a coarser one, so only its empty line is written.
    if (k + 1 < tree.getNumLevels())
      for (unsigned m : tree.getClusterMap(k)) os << m << " ";
    os << "\n";
  }
  return os.str();
}

#endif
