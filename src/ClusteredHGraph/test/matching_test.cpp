#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>

#include "ClusteredHGraph/clustHGraph.h"
#include "ClusteredHGraph/test/clTestGraphs.h"
#include "ClusteredHGraph/test/treeChecks.h"
#include "HGraph/subHGraph.h"

namespace {

using Type = ClHG_ClusteringType::Type;
const Type kMatchingRules[] = {ClHG_ClusteringType::HEM, ClHG_ClusteringType::PHEM,
                               ClHG_ClusteringType::BHEM, ClHG_ClusteringType::GRHEM,
                               ClHG_ClusteringType::Random};

BaseClusteredHGraph::Parameters quiet(Type t) {
  BaseClusteredHGraph::Parameters p{ClHG_ClusteringType(t)};
  p.setVerb(Verbosity("silent"));
  return p;
}

unsigned nonTerminals(const HGraphFixed& g) { return g.getNumNodes() - g.getNumTerminals(); }

// Every rule on a 10,000-node graph with terminals and an initial solution:
// the top level reaches the top size, stored levels shrink by about the
// level growth, and maps, weights, fixed ids and terminals agree.
TEST(MatchingRules, CoarsenTenThousandNodes) {
  auto g = localGraph(10000, 12000, 7, true, 40);
  Partitioning fixed(g->getNumNodes(), PartitionIds(3));
  for (unsigned t = 0; t < 40; ++t) fixed[t] = PartitionIds(1u << (t % 2));
  Partitioning initial(g->getNumNodes());
  for (unsigned i = 0; i < g->getNumNodes(); ++i) initial[i] = PartitionIds(1u << (i % 3 == 0));
  for (Type t : kMatchingRules) {
    SCOPED_TRACE(static_cast<const char*>(ClHG_ClusteringType(t)));
    ClusteredHGraph tree(*g, quiet(t), fixed, initial, nullptr);
    const unsigned levels = tree.getNumLevels();
    ASSERT_GE(levels, 3u);
    // Merging only within the initial sides, a rule may stop near the top
    // size after five failing levels rather than at it.
    EXPECT_LE(nonTerminals(tree.getGraph(levels - 1)), 240u);
    // Stored levels below the top are about levelGrowth (2.5) apart.
    for (unsigned k = 1; k + 2 < levels; ++k) {
      const double ratio =
          double(nonTerminals(tree.getGraph(k))) / double(nonTerminals(tree.getGraph(k + 1)));
      EXPECT_GT(ratio, 2.0) << "levels " << k << "/" << k + 1;
      EXPECT_LT(ratio, 3.2) << "levels " << k << "/" << k + 1;
    }
    checkTree(tree, &initial, false);
  }
  // Without terminals the whole top level is within the top size.
  auto free = localGraph(10000, 12000, 17);
  for (Type t : kMatchingRules) {
    ClusteredHGraph tree(*free, quiet(t));
    EXPECT_LE(tree.getGraph(tree.getNumLevels() - 1).getNumNodes(), 200u)
        << static_cast<const char*>(ClHG_ClusteringType(t));
  }
}

// Without nets nothing merges: five failing levels, then the input itself is
// stored as the only coarser level.
TEST(MatchingRules, StopAfterFiveFailingLevels) {
  TestGraph g(500, {});
  for (Type t : kMatchingRules) {
    SCOPED_TRACE(static_cast<const char*>(ClHG_ClusteringType(t)));
    ClusteredHGraph tree(g, quiet(t));
    ASSERT_EQ(tree.getNumLevels(), 2u);
    EXPECT_EQ(tree.getGraph(1).getNumNodes(), 500u);
  }
}

// No node has a positive area: with weight option 3 every connection weight
// vanishes and nothing merges; with option 0 merging goes on.
TEST(MatchingRules, NoPositiveArea) {
  auto g = localGraph(600, 900, 3);
  std::vector<double> zero(600, 0.0);
  std::vector<std::vector<unsigned>> nets;
  for (const HGFEdge* e : g->edges()) {
    nets.emplace_back();
    for (const HGFNode* v : e->nodes()) nets.back().push_back(v->getIndex());
  }
  TestGraph z(600, nets, zero);
  auto p = quiet(ClHG_ClusteringType::HEM);
  p.clusterRatio = 1.3;
  ClusteredHGraph tree3(z, p);
  ASSERT_EQ(tree3.getNumLevels(), 2u);
  p.weightOption = 0;
  ClusteredHGraph tree0(z, p);
  EXPECT_GT(tree0.getNumLevels(), 2u);
  EXPECT_LE(tree0.getGraph(tree0.getNumLevels() - 1).getNumNodes(), 200u);
}

// Fewer nodes than the top size: one level, every seed visited once.
TEST(MatchingRules, SmallInputMakesOneLevel) {
  auto g = localGraph(150, 200, 5);
  for (Type t : kMatchingRules) {
    ClusteredHGraph tree(*g, quiet(t));
    EXPECT_EQ(tree.getNumLevels(), 2u) << static_cast<const char*>(ClHG_ClusteringType(t));
    checkTree(tree, nullptr, false);
  }
}

// A helper that exposes the matching steps of the tree.
class ProbeTree : public ClHG_ClusterTreeBase {
 public:
  using ClHG_ClusterTreeBase::ClHG_ClusterTreeBase;
  using ClHG_ClusterTreeBase::collectBestCandidates;
  using ClHG_ClusterTreeBase::connectionWeight;
  // Clusters, free for matching.
  std::vector<ClHG_Cluster*>& clusters() {
    for (ClHG_Cluster* c : _clusters) c->_tag = 0;
    return _clusters;
  }
};

TEST(MatchingRules, ConnectionWeightTable) {
  // Areas 4 (candidate) and 6 (seed), base 0.5, smallest positive area 1.
  TestGraph g(2, {{0, 1}}, {4, 6});
  const double ac = 4, as = 6, base = 0.5;
  const double expect[] = {base,
                           base / 4,
                           base / 6,
                           base / 10,
                           base / 24,
                           base / std::sqrt(6.0),
                           base / std::sqrt(10.0),
                           base / std::sqrt(24.0),
                           base,
                           base};
  for (unsigned opt = 0; opt < 10; ++opt) {
    auto p = quiet(ClHG_ClusteringType::HEM);
    p.weightOption = opt;
    ProbeTree t(g, p, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(t.connectionWeight(base, ac, as), expect[opt]) << "option " << opt;
  }
  // The default option on the two-pin net of weight 1: 0.5 / (4 + 6).
  ProbeTree t(g, quiet(ClHG_ClusteringType::HEM), nullptr, nullptr);
  std::vector<ClHG_Cluster*> adj, best;
  ClHG_Cluster& seed = *t.clusters()[1];
  const double w = t.collectBestCandidates(seed, DBL_MAX, DBL_MAX, 30, false, adj, best, false);
  EXPECT_DOUBLE_EQ(w, 0.05);
  ASSERT_EQ(best.size(), 1u);
  EXPECT_EQ(best[0]->_id, 0u);
  EXPECT_EQ(best[0]->_connWeight, 0.0) << "weights are back at 0 after the choice";
}

TEST(MatchingRules, CandidatesSumSharedNetsAndPreferSmallerArea) {
  // Seed 0; candidate 1 shares two nets, candidates 2 and 3 one each, with
  // equal weight; 3 is smaller than 2.
  TestGraph g(4, {{0, 1}, {0, 1}, {0, 2}, {0, 3}}, {1, 1, 2, 1});
  auto p = quiet(ClHG_ClusteringType::HEM);
  p.weightOption = 0;
  ProbeTree t(g, p, nullptr, nullptr);
  std::vector<ClHG_Cluster*> adj, best;
  ClHG_Cluster& seed = *t.clusters()[0];
  double w = t.collectBestCandidates(seed, DBL_MAX, DBL_MAX, 30, false, adj, best, false);
  EXPECT_DOUBLE_EQ(w, 1.0);  // two nets of base 1/2
  ASSERT_EQ(best.size(), 1u);
  EXPECT_EQ(best[0]->_id, 1u);
  EXPECT_EQ(adj.size(), 4u) << "one entry per (net, candidate)";

  TestGraph h(4, {{0, 2}, {0, 3}, {0, 1}}, {1, 2, 2, 1});
  ProbeTree u(h, p, nullptr, nullptr);
  w = u.collectBestCandidates(*u.clusters()[0], DBL_MAX, DBL_MAX, 30, false, adj, best,
                              false);
  ASSERT_EQ(best.size(), 1u);
  EXPECT_EQ(best[0]->_id, 3u) << "ties go to the smaller area";

  // A net of 31 clusters is outside HEM's window.
  std::vector<unsigned> big(31);
  for (unsigned i = 0; i < 31; ++i) big[i] = i;
  TestGraph wide(31, {big});
  ProbeTree v(wide, p, nullptr, nullptr);
  w = v.collectBestCandidates(*v.clusters()[0], DBL_MAX, DBL_MAX, 30, false, adj, best,
                              false);
  EXPECT_TRUE(adj.empty());
  EXPECT_TRUE(best.empty());
}

// GreedyHEM ignores the target: with all proposals of equal weight every
// disjoint proposed pair merges in one level.
TEST(MatchingRules, GreedyMergesAllDisjointEqualPairs) {
  std::vector<std::vector<unsigned>> nets;
  for (unsigned i = 0; i < 400; i += 2) nets.push_back({i, i + 1});
  TestGraph g(400, nets);
  auto p = quiet(ClHG_ClusteringType::GRHEM);
  p.sizeOfTop = 100;
  ClusteredHGraph tree(g, p);
  ASSERT_GE(tree.getNumLevels(), 2u);
  EXPECT_EQ(tree.getGraph(1).getNumNodes(), 200u);
  checkTree(tree, nullptr, false);
}

// HEM with positions: pairs farther apart than the growing limit are refused.
TEST(MatchingRules, PositionAwareHEMRefusesFarPairs) {
  // 400 nodes in pairs joined by nets; the limit starts at sqrt(400) x 0.004
  // and doubles per matching level, far below the 1000 between some pairs.
  // Two nets per pair, so that degree-1 clustering leaves the pairs alone.
  std::vector<std::vector<unsigned>> nets;
  for (unsigned i = 0; i < 400; i += 2) {
    nets.push_back({i, i + 1});
    nets.push_back({i, i + 1});
  }
  TestGraph parent(400, nets);
  std::vector<const HGFNode*> nodes;
  for (unsigned i = 0; i < 400; ++i) nodes.push_back(&parent.getNodeByIdx(i));
  std::vector<const HGFEdge*> edges;
  for (const HGFEdge* e : parent.edges()) edges.push_back(e);
  SubHGraph sub(nodes, {}, edges);
  PlacementWOrient pl(400);
  for (unsigned i = 0; i < 400; ++i) {
    const double base = 10000.0 * (i / 4);
    const double offset[] = {0, 1000, 5000, 5000};
    pl[i] = Point(base + offset[i % 4], 0);
  }
  Partitioning fixed(400, PartitionIds(3)), initial(400, PartitionIds(0xFFFFFFFFu));
  auto p = quiet(ClHG_ClusteringType::HEM);
  testing::internal::CaptureStdout();
  ClusteredHGraph tree(sub, p, fixed, initial, &pl);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("TOCLUSTER SIZE 400  "), std::string::npos) << out;
  EXPECT_NE(out.find(" NOT CLUSTERED "), std::string::npos) << out;
  // Pairs (4k, 4k+1) sit 1000 apart and are refused; pairs (4k+2, 4k+3) sit
  // on one spot and merge.
  const std::vector<unsigned>& map = tree.getClusterMap(0);
  for (unsigned i = 0; i < 400; i += 4) {
    EXPECT_NE(map[i], map[i + 1]) << i;
    EXPECT_EQ(map[i + 2], map[i + 3]) << i;
  }
  checkTree(tree, &initial, false);
}

}  // namespace
