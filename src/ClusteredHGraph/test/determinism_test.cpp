// The same seed gives the same tree: each build runs in a freshly started
// process with the run's seed fixed, and the trees are compared as text.
#include <gtest/gtest.h>

#include <string>

#include "ClusteredHGraph/clustHGraph.h"
#include "ClusteredHGraph/test/clTestGraphs.h"
#include "ClusteredHGraph/test/treeChecks.h"
#include "ZovCommon/seed.h"
#include "ZovCommon/test/isolatedRun.h"

namespace {

class SameSeedSameTree : public IsolatedDirTest {
 protected:
  // In the child: the trees of every rule, written to <tag>-<rule>.txt.
  static void buildAll(unsigned seed, const std::string& tag) {
    SeedHandler::turnOffLogging();
    SeedHandler::overrideExternalSeed(seed);
    auto g = localGraph(3000, 3600, 21, true, 20);
    Partitioning fixed(g->getNumNodes(), PartitionIds(3));
    Partitioning initial(g->getNumNodes(), PartitionIds(0xFFFFFFFFu));
    for (unsigned t = 0; t <= ClHG_ClusteringType::Random; ++t) {
      BaseClusteredHGraph::Parameters p{
          ClHG_ClusteringType(static_cast<ClHG_ClusteringType::Type>(t))};
      p.setVerb(Verbosity("silent"));
      ClusteredHGraph tree(*g, p, fixed, initial, nullptr);
      writeFile(tag + "-" + std::to_string(t) + ".txt", describeTree(tree));
    }
  }
};

TEST_F(SameSeedSameTree, EveryRule) {
  ZOV_RUN_ISOLATED(buildAll(12345, "a"));
  ZOV_RUN_ISOLATED(buildAll(12345, "b"));
  ZOV_RUN_ISOLATED(buildAll(999, "c"));
  for (unsigned t = 0; t <= ClHG_ClusteringType::Random; ++t) {
    const std::string a = readFile("a-" + std::to_string(t) + ".txt");
    const std::string b = readFile("b-" + std::to_string(t) + ".txt");
    const std::string c = readFile("c-" + std::to_string(t) + ".txt");
    ASSERT_FALSE(a.empty()) << "rule " << t;
    EXPECT_EQ(a, b) << "rule " << t;
    // CutOpt draws nothing; every matching rule draws.
    if (t == ClHG_ClusteringType::CutOpt)
      EXPECT_EQ(a, c);
    else
      EXPECT_NE(a, c) << "rule " << t << " ignores the seed";
  }
}

}  // namespace
