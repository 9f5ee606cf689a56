// A bin problem as the flat partitioner sees it.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "HGraph/hgFixed.h"
#include "binTestUtil.h"
#include "partitioners/fmPart.h"
#include "topdown/baseBinSplitter.h"
#include "topdown/partProbForBrova.h"

namespace {

// Builds a partitioning problem from the root bin of a random design, with the rows cut at index
// 5, runs the flat partitioner on it and checks the best solution. The results are read back from
// the problem's own buffers, not from the partitioner. The generator has a fixed seed, so a
// failure repeats from run to run.
TEST(BinProblemFM, PartitionerKeepsTheAnchorsAndTheBalance) {
  tdtest::Design d;
  d.numRows = 10;
  d.numSites = 100;
  std::mt19937 rng(7);
  for (unsigned i = 0; i < 200; ++i) d.nodes.push_back({"c" + std::to_string(i), 2, 10});
  d.nodes.push_back({"t0", 1, 1, true, 50, 120, true});
  std::uniform_int_distribution<unsigned> pick(0, 199);
  for (unsigned k = 0; k < 300; ++k) {
    // The set drops repeated draws, so a net holds one to three distinct cells.
    std::set<unsigned> pins{pick(rng), pick(rng), pick(rng)};
    std::vector<tdtest::Pin> net;
    for (unsigned c : pins) net.push_back({"c" + std::to_string(c)});
    if (k % 10 == 0) net.push_back({"t0"});
    d.nets.push_back(net);
  }
  bintest::World w(d);
  BrovaBin& root = w.root();
  double part0 = 0;
  for (unsigned r = 5; r < 10; ++r) part0 += root.getContainedAreaInCoreRow(r);
  BaseBinSplitter splitter(root, *w.placer, w.placer->getParams().splitterParams);
  testing::internal::CaptureStdout();
  PartitioningProblemForBrova p(root, *w.placer, splitter, true, Large, false, 50, false, 5, part0,
                                Verbosity("0_0_0"), true);
  MultiStartPartitioner::Parameters params;
  params.verb = Verbosity("0_0_0");
  // The constructor itself does the partitioning; the solution is read from p with no further
  // call.
  FMPartitioner fm(p, params);
  testing::internal::GetCapturedStdout();

  const unsigned best = p.getBestSolnNum();
  const Partitioning& s = p.getSolnBuffers()[best];
  EXPECT_EQ(s[0], PartitionIds(1u));
  EXPECT_EQ(s[1], PartitionIds(2u));
  EXPECT_EQ(p.getViolations()[best], 0);
  double area[2] = {0, 0};
  const HGraphFixed& g = p.getHGraph();
  // Nodes 0 and 1 are the anchors checked above, so the area sum starts at node 2.
  for (unsigned i = 2; i < g.getNumNodes(); ++i)
    area[s[i].isInPart(0) ? 0 : 1] += g.getNodeWeight(i);
  for (unsigned k = 0; k < 2; ++k) {
    EXPECT_LE(p.minCap(k), area[k] + 1e-9);
    EXPECT_LE(area[k], p.maxCap(k) + 1e-9);
  }
}

}  // namespace
