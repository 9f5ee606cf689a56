/*
 * Tests cluster merging on small graphs whose results can be worked out by hand, then the stack of
 * levels built on top of it. The first group opens the working parts of the tree base through a
 * subclass and drives them step by step: merge pairs, remove the absorbed clusters, add a coarse
 * graph. The later group builds a whole tree in one constructor call and reads its maps,
 * projections, cuts and saved file. Random merges are also compared with a full recount from the
 * input graph.
 */
#include "ClusteredHGraph/clusterTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "ClusteredHGraph/clustHGraph.h"
#include "ClusteredHGraph/test/clTestGraphs.h"
#include "ClusteredHGraph/test/treeChecks.h"

namespace {

// Silent levels keep progress output out of the streams that some tests capture and compare.
BaseClusteredHGraph::Parameters quietParams() {
  BaseClusteredHGraph::Parameters p;
  p.setVerb(Verbosity("silent"));
  return p;
}

// The tree with its working parts open to the tests.
class OpenTree : public ClHG_ClusterTreeBase {
 public:
  OpenTree(const HGraphFixed& g, const Parameters& p, const Partitioning* fixed = nullptr,
           const Partitioning* initial = nullptr)
      : ClHG_ClusterTreeBase(g, p, fixed, initial) {}
  using ClHG_ClusterTreeBase::mergePair;
  using ClHG_ClusterTreeBase::removeAbsorbedClusters;
  // Hands out the live list by reference, so its size changes as soon as removeAbsorbedClusters
  // runs.
  std::vector<ClHG_Cluster*>& clusters() { return _clusters; }
  std::vector<ClHG_ClNet>& nets() { return _nets; }
  // Searches by id because positions shift when absorbed clusters are removed. A null result is
  // how the tests recognise that a cluster was absorbed by another.
  ClHG_Cluster* byId(unsigned id) {
    for (ClHG_Cluster* c : _clusters)
      if (c->_id == id) return c;
    return nullptr;
  }
};

// A net with a single pin can never be cut, so it is left out of the clusters' net lists. The
// nodes then have degree 0, neither degree rule applies, and the next level has four nodes and no
// nets.
TEST(ClusterTree, OnePinNetsNeverJoinClusters) {
  TestGraph g(4, {{0}, {1}, {2}, {3}});
  OpenTree t(g, quietParams());
  for (ClHG_Cluster* c : t.clusters()) EXPECT_TRUE(c->_cutNets.empty());
  t.clusterDegree1Nodes();
  t.clusterDegree2Nodes();
  EXPECT_EQ(t.clusters().size(), 4u);
  t.addHGraph();
  EXPECT_EQ(t.getGraph(1).getNumNodes(), 4u);
  EXPECT_EQ(t.getGraph(1).getNumEdges(), 0u);
}

// The net has only one pin and would not join any cluster, yet its zero weight is still refused
// while the tree is being constructed.
TEST(ClusterTreeDeathTest, ZeroWeightNet) {
  TestGraph g(2, {{0}}, {}, {0.0});
  EXPECT_DEATH(OpenTree(g, quietParams()), "edge with 0 weight");
}

TEST(ClusterTree, DegreeOneMergesTwoPinNeighbours) {
  // 0 - 1 by one net; 2 and 3 heavy, joined to each other only.
  TestGraph g(4, {{0, 1}, {2, 3}}, {1, 1, 100, 100});
  OpenTree t(g, quietParams());
  t.clusterDegree1Nodes();
  // Area 2 is within 1% of 202; 200 is not.
  ASSERT_EQ(t.clusters().size(), 3u);
  // The survivor of a merge keeps the smaller id, so the pair 0 and 1 is found under 0, and
  // looking up 1 gives null.
  ClHG_Cluster* c = t.byId(0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->_area, 2.0);
  EXPECT_TRUE(c->_cutNets.empty()) << "the net lies inside the cluster now";
  EXPECT_TRUE(t.nets()[0]._clusters.empty());
  EXPECT_EQ(t.byId(1), nullptr);
}

TEST(ClusterTree, DegreeRulesNeedCommonIds) {
  // A chain 0-1-2: 0 and 2 have degree 1, node 1 degree 2.
  // Zero areas at the ends, so that only the ids can stop a merge.
  TestGraph g(3, {{0, 1}, {1, 2}}, {0, 1, 0});
  // Ids act as bit sets: 1 and 2 have no bit in common, so neither end of the chain can share a
  // side with the middle node.
  Partitioning fixed{PartitionIds(1), PartitionIds(2), PartitionIds(1)};
  OpenTree t(g, quietParams(), &fixed);
  t.clusterDegree1Nodes();
  EXPECT_EQ(t.clusters().size(), 3u) << "disjoint fixed ids block degree-1 merging";
  t.clusterDegree2Nodes();
  EXPECT_EQ(t.clusters().size(), 3u) << "and degree-2 merging";
  // The same with disjoint initial ids, every node free.
  Partitioning free3(3, PartitionIds(3));
  OpenTree u(g, quietParams(), &free3, &fixed);
  u.clusterDegree1Nodes();
  u.clusterDegree2Nodes();
  EXPECT_EQ(u.clusters().size(), 3u);
  // Common ids: the chain merges whole.
  OpenTree v(g, quietParams(), &free3, &free3);
  v.clusterDegree2Nodes();
  EXPECT_LT(v.clusters().size(), 3u);
}

// A cluster of area 0 may join a neighbour even when the result is above the limit: 0 + 50 = 50 is
// far more than 1% of the total area 100, which is 1.
TEST(ClusterTree, ZeroAreaMergesRegardlessOfThreshold) {
  TestGraph g(3, {{0, 1}, {1, 2}}, {0, 50, 50});
  OpenTree t(g, quietParams());
  t.clusterDegree1Nodes();
  // 0 (area 0) joins 1; then the cluster {0,1} of area 50 has degree 1 but
  // 50 + 50 exceeds 1% of 100.
  ASSERT_EQ(t.clusters().size(), 2u);
  EXPECT_EQ(t.byId(0)->_area, 50.0);
}

TEST(ClusterTree, EqualAreasTakeFirstCandidateSmallerIdSurvives) {
  // Node 3 has degree 1 on a net with 1 and 2 (equal areas): 1 comes first.
  TestGraph g(4, {{3, 1, 2}, {1, 0}, {2, 0}}, {10, 0, 0, 0});
  OpenTree t(g, quietParams());
  t.clusterDegree1Nodes();
  EXPECT_EQ(t.byId(3), nullptr);
  ClHG_Cluster* one = t.byId(1);
  ASSERT_NE(one, nullptr);
  // The survivor lists its own node first and the absorbed one after it.
  EXPECT_EQ(t.mappingsOf(*one), (std::vector<unsigned>{1, 3}));
}

// The first net of a parallel group collects the weights and the others drop to 0; pin order does
// not matter. Nets 0 to 2 give 1 + 2 + 3 = 6. Settings 1 and 2 fold only the two-pin nets, while 3
// also folds the three-pin pair into 4 + 5 = 9. Setting 1 is assigned directly here, since the
// command line refuses it.
TEST(ClusterTree, RemoveDuplicatesFoldsParallelNets) {
  TestGraph g(3, {{0, 1}, {1, 0}, {0, 1}, {0, 1, 2}, {2, 1, 0}}, {}, {1, 2, 3, 4, 5});
  struct Case {
    unsigned removeDup;
    std::vector<double> weights;
    unsigned levelNets;
  } cases[] = {{1, {6, 0, 0, 4, 5}, 3}, {2, {6, 0, 0, 4, 5}, 3}, {3, {6, 0, 0, 9, 0}, 2}};
  for (const Case& c : cases) {
    auto p = quietParams();
    p.removeDup = c.removeDup;
    OpenTree t(g, p);
    t.removeDuplicateEdges();
    for (unsigned n = 0; n < 5; ++n)
      EXPECT_EQ(t.nets()[n]._weight, c.weights[n]) << "removeDup " << c.removeDup << " net " << n;
    // Nets of weight 0 are not copied to the new level, so the weights 6, 4 and 5 leave three
    // nets, and 6 and 9 leave two.
    t.addHGraph();
    EXPECT_EQ(t.getGraph(1).getNumEdges(), c.levelNets);
  }
}

TEST(ClusterTree, NetInsideOneClusterLeavesTheLevel) {
  TestGraph g(3, {{0, 1, 2}, {2, 0}});
  OpenTree t(g, quietParams());
  for (ClHG_Cluster* c : t.clusters()) c->_tag = 0;
  // After this merge, cluster 0 holds two of the three pins of net 0, so the net is still cut. The
  // second merge brings in the last pin and the net disappears. Position 2 is still valid in
  // between because merging does not shorten the list.
  t.mergePair(*t.clusters()[0], *t.clusters()[1], 5);
  t.mergePair(*t.clusters()[0], *t.clusters()[2], 5);
  t.removeAbsorbedClusters();
  ASSERT_EQ(t.clusters().size(), 1u);
  EXPECT_TRUE(t.nets()[0]._clusters.empty());
  t.addHGraph();
  EXPECT_EQ(t.getGraph(1).getNumNodes(), 1u);
  EXPECT_EQ(t.getGraph(1).getNumEdges(), 0u);
}

// Two terminal clusters that merge leave one terminal cluster, and the next
// level counts exactly the terminals it holds.
TEST(ClusterTree, MergedTerminalsKeepTerminalCountRight) {
  // Nodes 0 to 2 are terminals of area 0, and the two cells have area 1. Degree-1 merging leaves
  // {0, 1}, {2, 3} and {4}: the last two would reach area 2, above 1% of the total. Two of the
  // three clusters hold a terminal, so the count falls from 3 to 2.
  TestGraph g(5, {{0, 1}, {2, 3}, {3, 4}}, {0, 0, 0, 1, 1}, {}, 3);
  Partitioning fixed(5, PartitionIds(3));
  OpenTree t(g, quietParams(), &fixed);
  EXPECT_EQ(t.getNumTermClusters(), 3u);
  t.clusterDegree1Nodes();  // 0+1 (both terminals), 2+3 (terminal + cell)
  EXPECT_EQ(t.getNumTermClusters(), 2u);
  t.addHGraph();
  t.addTopLevelPartitioning();
  const HGraphFixed& level = t.getGraph(1);
  EXPECT_EQ(level.getNumTerminals(), 2u);
  checkTree(t, nullptr, false);
}

// Merging against a full recomputation: each cluster's cut nets are exactly
// the nets it touches without holding them whole, with its pin counts, and
// every net lists exactly the clusters that cut it.
TEST(ClusterTree, MergePropertyAgainstRecount) {
  auto g = localGraph(300, 500, 11);
  std::mt19937 rng(5);
  OpenTree t(*g, quietParams());
  // The reference model: for a surviving cluster id, the input nodes it contains. It is updated
  // with set unions only and shares no bookkeeping with the tree.
  std::vector<std::set<unsigned>> members(300);
  for (unsigned i = 0; i < 300; ++i) members[i] = {i};
  for (int round = 0; round < 6; ++round) {
    for (ClHG_Cluster* c : t.clusters()) c->_tag = 0;
    auto& cl = t.clusters();
    for (int k = 0; k < 30 && cl.size() > 2; ++k) {
      ClHG_Cluster* a = cl[rng() % cl.size()];
      ClHG_Cluster* b = cl[rng() % cl.size()];
      // Absorbed clusters stay in the list until the round ends. Tags were cleared at its start,
      // so a nonzero tag marks a cluster already used in this round, which must not be merged
      // again.
      if (a == b || a->_tag != 0 || b->_tag != 0) continue;
      ClHG_Cluster* s = t.mergePair(*a, *b, 5);
      // mergePair decides which of the two survives, so the absorbed one has to be derived from
      // its return value.
      ClHG_Cluster* o = s == a ? b : a;
      members[s->_id].insert(members[o->_id].begin(), members[o->_id].end());
      members[o->_id].clear();
    }
    t.removeAbsorbedClusters();
    for (ClHG_Cluster* c : t.clusters()) {
      // Recounts pins from the input graph, skipping one-pin nets because clusters never list
      // them.
      std::map<unsigned, unsigned> pins;
      for (unsigned v : members[c->_id])
        for (const HGFEdge* e : g->getNodeByIdx(v).edges())
          if (e->getDegree() > 1) ++pins[e->getIndex()];
      // Only nets with a pin outside the cluster count as cut: a three-pin net with two pins
      // inside is expected with count 2, and with all three inside it is dropped.
      std::map<unsigned, unsigned> expect;
      for (auto [e, n] : pins)
        if (n < g->getEdgeByIdx(e).getDegree()) expect[e] = n;
      std::map<unsigned, unsigned> got;
      for (const ClHG_CutNet& e : c->_cutNets) got[e.netId] = e.numPins;
      EXPECT_EQ(got, expect) << "cluster " << c->_id;
      // The map built above merges repeated net ids, so the length of the raw list is compared
      // separately.
      EXPECT_EQ(c->_cutNets.size(), expect.size()) << "no net listed twice";
    }
    for (const ClHG_ClNet& n : t.nets()) {
      // Multisets keep repeats, so a net that lists the same cluster twice would not go unnoticed.
      std::multiset<unsigned> on;
      for (const ClHG_Cluster* c : n._clusters) on.insert(c->_id);
      std::multiset<unsigned> expect;
      for (ClHG_Cluster* c : t.clusters())
        for (const ClHG_CutNet& e : c->_cutNets)
          if (e.netId == n._netId) expect.insert(c->_id);
      EXPECT_EQ(on, expect) << "net " << n._netId;
    }
    // Each round adds a coarse graph, so the check after the loop covers six coarse levels and not
    // just the last one.
    t.addHGraph();
  }
  t.addTopLevelPartitioning();
  checkTree(t, nullptr, false);
}

TEST(ClusterTree, StatisticsLines) {
  auto p = quietParams();
  // The third number is the level for major statistics. At 6 all columns are printed; at 1,
  // further down, only the cluster count remains.
  p.verb = Verbosity("0 0 6");
  TestGraph g(2, {{0}, {1}});
  OpenTree t(g, p);
  testing::internal::CaptureStdout();
  t.printStatsHeader();
  t.printStats();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" #Clusters   #DiffHEdges  AveClDeg  AveEdgDeg  TotalHEdges Eval MaxClArea\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("nan"), std::string::npos) << "no live net: 0/0 clusters per net\n" << out;

  p.verb = Verbosity("0 0 1");
  OpenTree u(g, p);
  testing::internal::CaptureStdout();
  u.printStatsHeader();
  u.printStats();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " #Clusters\n 2\n");
}

// The limit itself is still quiet: 100 prints nothing and 101 is the first value that warns, on
// the error stream.
TEST(ClusterTree, SpinWarnsAboveOneHundred) {
  testing::internal::CaptureStderr();
  ClHG_ClusterTreeBase::spinRandomNumber(100);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  ClHG_ClusterTreeBase::spinRandomNumber(101);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Kolm says: \"Since every random bit"), std::string::npos) << err;
  EXPECT_NE(err.find("running more than 100 starts.\""), std::string::npos) << err;
}

// Both texts are compared whole, blanks included, so a change to either print format has to be
// repeated here. No pass has run yet, so the tag shown is the one a cluster starts with.
TEST(ClusterTree, PrintersOfClusterAndNet) {
  TestGraph g(2, {{0, 1}});
  OpenTree t(g, quietParams());
  std::ostringstream os;
  t.printCluster(os, *t.clusters()[0]);
  EXPECT_EQ(os.str(),
            "{ Cluster:    0\n  Size:       1\n  Tag:        32767\n  NumCutNets: 1\n"
            "  Mappings:           0 \n\n  Part: [ 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 "
            "19 20 21 22 23 24 25 26 27 28 29 30 31  ]\n  Fixed: [ 0 1 2 3 4 5 6 7 8 9 10 11 12 "
            "13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30  ]\n\n}\n");
  std::ostringstream on;
  on << t.nets()[0];
  EXPECT_EQ(on.str(), "Net :0 - 1\n{0 1 }\n");
}

// ---------------------------------------------------------------- level stack

TEST(ClusteredHGraph, CutOptWithoutDegreeOneOrTwoKeepsEveryNode) {
  // Every node has three nets: CutOpt merges nothing.
  TestGraph g(4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {0}});
  // A coarse level is added even when nothing merges. It repeats the four nodes and the six
  // two-pin nets, and only the one-pin net on node 0 is left out, which also does not count
  // towards that node's degree.
  BaseClusteredHGraph::Parameters p{ClHG_ClusteringType(ClHG_ClusteringType::CutOpt)};
  p.setVerb(Verbosity("silent"));
  ClusteredHGraph tree(g, p);
  ASSERT_EQ(tree.getNumLevels(), 2u);
  EXPECT_EQ(tree.getGraph(1).getNumNodes(), 4u);
  EXPECT_EQ(tree.getGraph(1).getNumEdges(), 6u) << "the one-pin net is gone";
  checkTree(tree, nullptr, false);
}

// Terminals 0 and 1 (area 0) fixed and started on opposite sides, as a
// bin's two side terminals are; cell 2 hangs between them by two-pin nets.
// Degree-2 merging takes 0 with 2, and the cluster {0, 2} is then the
// smallest neighbour of 1: no coarse node may lose every side.
TEST(ClusteredHGraph, CutOptKeepsOppositeTerminalsApart) {
  TestGraph g(5, {{0, 2}, {1, 2}, {0, 3}, {1, 4}, {3, 4}, {3, 4, 2}, {3, 4}}, {0, 0, 1, 1, 1}, {},
              2);
  // Were 0 and 1 to share a cluster, their common ids would be 1 & 2 = 0, an empty set. The cells
  // carry 3, which overlaps both terminals, so cell 2 may join either of them.
  Partitioning fixed{PartitionIds(1), PartitionIds(2), PartitionIds(3), PartitionIds(3),
                     PartitionIds(3)};
  const Partitioning initial{PartitionIds(1), PartitionIds(2), PartitionIds(~0u), PartitionIds(~0u),
                             PartitionIds(~0u)};
  BaseClusteredHGraph::Parameters p{ClHG_ClusteringType(ClHG_ClusteringType::CutOpt)};
  p.setVerb(Verbosity("silent"));
  ClusteredHGraph tree(g, p, fixed, initial, nullptr);
  const unsigned top = tree.getNumLevels() - 1;
  const unsigned n = tree.getGraph(top).getNumNodes();
  EXPECT_LT(n, 5u) << "something merges";
  // An empty id set would leave a coarse node with no side to go to, so both the starting and the
  // fixed ids are examined at the top level.
  for (unsigned i = 0; i < n; ++i) {
    EXPECT_FALSE(tree.getTopLevelPartitioning()[i].isEmpty()) << "top node " << i;
    EXPECT_FALSE(tree.getFixedPartitioning(top)[i].isEmpty()) << "top node " << i;
  }
  const std::vector<unsigned>& map = tree.getClusterMap(0);
  EXPECT_NE(map[0], map[1]) << "the two terminals share a cluster";
}

TEST(ClusteredHGraphDeathTest, UnknownTypeFailsSilently) {
  TestGraph g(2, {{0, 1}});
  BaseClusteredHGraph::Parameters p{ClHG_ClusteringType(static_cast<ClHG_ClusteringType::Type>(6))};
  p.verb = Verbosity("9 9 9");
  EXPECT_DEATH(ClusteredHGraph(g, p), "Cluster Type without a ctor");
}

TEST(ClusteredHGraph, RuleLineNeedsActionsAboveOne) {
  TestGraph g(2, {{0, 1}});
  BaseClusteredHGraph::Parameters p{ClHG_ClusteringType(ClHG_ClusteringType::CutOpt)};
  p.verb = Verbosity("1 0 0");
  // The inner block destroys the tree before the output is read, so anything printed during
  // destruction would be captured too.
  testing::internal::CaptureStdout();
  { ClusteredHGraph tree(g, p); }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  p.verb = Verbosity("2 0 0");
  testing::internal::CaptureStdout();
  { ClusteredHGraph tree(g, p); }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " CutOpt Clustering Tree\n");
}

TEST(ClusteredHGraphDeathTest, ProjectionChecks) {
  auto g = localGraph(100, 150, 2);
  BaseClusteredHGraph::Parameters p{ClHG_ClusteringType(ClHG_ClusteringType::CutOpt)};
  p.setVerb(Verbosity("silent"));
  ClusteredHGraph tree(*g, p);
  const unsigned top = tree.getNumLevels() - 1;
  // Sized for level 1, because a projection takes ids from one level to the level below it. The
  // last argument names that lower level, so the top level is not a valid choice.
  Partitioning coarse(tree.getGraph(1).getNumNodes(), PartitionIds(1));
  // The graph has 100 nodes: 10 entries are too few, while 150 are allowed and leave 50 that
  // belong to no node.
  Partitioning small(10), large(150, PartitionIds(2));
  EXPECT_DEATH(tree.mapPartitionings(coarse, large, top), "level is out of range");
  EXPECT_DEATH(tree.mapPartitionings(coarse, small, 0), "partitions are undersized");
  EXPECT_DEATH(tree.getGraph(top + 1), "invalid level");
  EXPECT_DEATH(tree.getFixedPartitioning(top + 1), "invalid level \\(2\\)");
  // A larger fine partitioning keeps its entries beyond the level's nodes.
  tree.mapPartitionings(coarse, large, 0);
  for (unsigned i = 0; i < 100; ++i) EXPECT_EQ(large[i], PartitionIds(1));
  for (unsigned i = 100; i < 150; ++i) EXPECT_EQ(large[i], PartitionIds(2));
}

// Each cut net adds its weight rounded up to a whole number. Splitting the chain in the middle
// cuts only the second net, for 2; alternating sides cuts all three. Equal ids everywhere cut
// nothing.
TEST(ClusteredHGraph, CutAndTopLevelLookup) {
  TestGraph g(4, {{0, 1}, {1, 2}, {2, 3}}, {}, {1.2, 2.0, 1.0});
  BaseClusteredHGraph::Parameters p{ClHG_ClusteringType(ClHG_ClusteringType::CutOpt)};
  p.setVerb(Verbosity("silent"));
  ClusteredHGraph tree(g, p);
  Partitioning all0(4, PartitionIds(3));
  EXPECT_EQ(tree.computeCut(g, all0), 0u);
  Partitioning half{PartitionIds(1), PartitionIds(1), PartitionIds(2), PartitionIds(2)};
  EXPECT_EQ(tree.computeCut(g, half), 2u);
  Partitioning split{PartitionIds(1), PartitionIds(2), PartitionIds(1), PartitionIds(2)};
  EXPECT_EQ(tree.computeCut(g, split), 5u) << "weights rounded up: 2 + 2 + 1";
  // With a single coarse level, following a node to the top takes one map step, so the result must
  // equal the map of level 0.
  for (unsigned i = 0; i < 4; ++i)
    EXPECT_EQ(unsigned(tree.determineTopLevelPartition(int(i), 0)), tree.getClusterMap(0)[i]);
}

TEST(ClusteredHGraph, SaveAsPartitioningNamesNodes) {
  // The last argument makes node 0 a terminal, which is why the file names it p1 and the other two
  // a0 and a1. No pair merges, as two unit areas exceed 1% of 3, so the three nodes end up in
  // three partitions.
  TestGraph g(3, {{0, 1}, {1, 2}, {0, 2}}, {}, {}, 1);
  BaseClusteredHGraph::Parameters p{ClHG_ClusteringType(ClHG_ClusteringType::CutOpt)};
  p.setVerb(Verbosity("silent"));
  ClusteredHGraph tree(g, p);
  tree.saveAsPartitioning("clusters.sol");
  std::ifstream in("clusters.sol");
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  // Searching backwards from position 0 tests for a prefix. The text after "Created" varies from
  // run to run, so the rest of the file is matched separately.
  EXPECT_EQ(text.rfind("VESK sol 1.0 \n# Created      : ", 0), 0u) << text;
  EXPECT_NE(text.find("\nRegular partitions : 3\nPad partitions : 0\nFixed Pads : 0\n"
                      "Fixed NonPads : 3\n  p1 : b0\n  a0 : b1\n  a1 : b2\n"),
            std::string::npos)
      << text;
  // A path that cannot be opened is reported on the error stream, and the call returns instead of
  // ending the process.
  testing::internal::CaptureStderr();
  tree.saveAsPartitioning("no/such/dir/clusters.sol");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not open file"), std::string::npos);
}

}  // namespace
