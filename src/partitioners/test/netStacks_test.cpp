/*
 * Checks the incremental cut bound of NetStacksInevCuts, kept in doubled units, against brute
 * force and small hand-computed graphs. The exhaustive test builds random instances with some
 * fixed nodes and walks the assignment tree depth first, assigning one movable per level and
 * undoing it on the way back. Leaves compare the bound with a cut counted straight from the graph,
 * inner levels with the least cut found below them. Populate comes first, consolidate may follow,
 * and assignments are undone in reverse order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "Partitioning/test/testGraphs.h"
#include "partitioners/netStacksInevCuts.h"

namespace {

// Doubled cut of a complete assignment (side per node), weights half up.
unsigned doubledCut(const HGraphFixed& g, const std::vector<unsigned>& side) {
  unsigned cut = 0;
  for (const HGFEdge* e : g.edges()) {
    bool s0 = false, s1 = false;
    for (const HGFNode* v : e->nodes()) (side[v->getIndex()] ? s1 : s0) = true;
    // A weight of 2.5 becomes 3 and adds 6, while 0.5 becomes 1 and adds 2. The net stacks have to
    // round the same way, or the exact comparison at the leaves fails.
    if (s0 && s1) cut += 2 * static_cast<unsigned>(std::floor(e->getWeight() + 0.5));
  }
  return cut;
}

std::string snapshot(const NetStacksInevCuts& ns) {
  std::ostringstream os;
  os << ns;
  return os.str();
}

struct Instance {
  std::unique_ptr<TestGraph> graph;
  Partitioning part;
  std::vector<unsigned> movables;
  std::vector<unsigned> fixedSide;  // per node, UINT_MAX for a movable
};

// n nodes of which `numFixed` (random ones) are fixed to random sides; nets
// of 1 to 5 pins with weights from 0.5 to 3.5 in steps of 0.5.
Instance randomInstance(unsigned n, unsigned numFixed, unsigned numNets, std::mt19937& rng) {
  std::vector<std::vector<unsigned>> nets;
  std::vector<double> weights;
  for (unsigned j = 0; j < numNets; ++j) {
    // Pins of a net are distinct, so a degree above n would keep the loop below from ending.
    const unsigned deg = std::min<unsigned>(1 + rng() % 5, n);
    std::vector<unsigned> pins;
    while (pins.size() < deg) {
      const unsigned v = rng() % n;
      if (std::find(pins.begin(), pins.end(), v) == pins.end()) pins.push_back(v);
    }
    nets.push_back(pins);
    weights.push_back(0.5 * (1 + rng() % 7));
  }
  Instance in;
  in.graph = std::make_unique<TestGraph>(n, nets, std::vector<double>{}, weights);
  // The ids are a bit mask: 3 allows both sides, and 1u << s leaves just side s, giving 1 or 2.
  in.part.assign(n, PartitionIds(3));
  in.fixedSide.assign(n, UINT_MAX);
  std::vector<unsigned> order(n);
  for (unsigned i = 0; i < n; ++i) order[i] = i;
  // Random order makes movable indices differ from node indices in general, so mixing up the two
  // shows. numFixed must not exceed n.
  std::shuffle(order.begin(), order.end(), rng);
  for (unsigned k = 0; k < numFixed; ++k) {
    const unsigned v = order[k], s = rng() % 2;
    in.fixedSide[v] = s;
    in.part[v] = PartitionIds(1u << s);
  }
  for (unsigned k = numFixed; k < n; ++k) in.movables.push_back(order[k]);
  return in;
}

// Walks every partial assignment; returns the least cut of the completions.
unsigned explore(NetStacksInevCuts& ns, const Instance& in, std::vector<unsigned>& side,
                 unsigned d) {
  const unsigned M = static_cast<unsigned>(in.movables.size());
  const unsigned bound = ns.getCut();
  if (d == M) {
    const unsigned exact = doubledCut(*in.graph, side);
    EXPECT_EQ(bound, exact);
    EXPECT_EQ(bound % 2, 0u);
    return exact;
  }
  unsigned best = UINT_MAX;
  for (unsigned s = 0; s < 2; ++s) {
    const std::string before = snapshot(ns);
    std::vector<unsigned> tallies[2];
    for (unsigned i = 0; i < M; ++i)
      for (unsigned t = 0; t < 2; ++t) tallies[t].push_back(ns.getTally(t, i));
    // The value from the other side is simply overwritten. No reset is needed, because a leaf is
    // reached after each movable has been written on the way down.
    side[in.movables[d]] = s;
    const unsigned returned = ns.assignNode(d, s);
    EXPECT_EQ(returned, ns.getCut());
    best = std::min(best, explore(ns, in, side, d + 1));
    ns.unassignNode(d, s);
    EXPECT_EQ(snapshot(ns), before);
    for (unsigned i = 0; i < M; ++i)
      for (unsigned t = 0; t < 2; ++t) EXPECT_EQ(ns.getTally(t, i), tallies[t][i]);
  }
  EXPECT_LE(bound, best);
  return best;
}

class NetStacksExhaustive : public ::testing::TestWithParam<std::tuple<unsigned, bool>> {};

TEST_P(NetStacksExhaustive, BoundNeverAboveAnyCompletionAndExactWhenComplete) {
  const auto [n, consolidate] = GetParam();
  // Seeding by n alone gives both consolidate settings the same instances.
  std::mt19937 rng(100 + n);
  for (int round = 0; round < 6; ++round) {
    // Rounds 0 to 5 fix 0, 1, 2, 3, 0 and 1 nodes, capped at n. For n = 1 a fixed node leaves no
    // movable, so explore goes straight to its leaf check.
    Instance in = randomInstance(n, std::min<unsigned>(round % 4, n), 2 * n, rng);
    NetStacksInevCuts ns;
    ns.populate(*in.graph, in.part, in.movables);
    if (consolidate) ns.consolidate();
    std::vector<unsigned> side(n, 0);
    for (unsigned v = 0; v < n; ++v)
      if (in.fixedSide[v] != UINT_MAX) side[v] = in.fixedSide[v];
    const std::string start = snapshot(ns);
    explore(ns, in, side, 0);
    EXPECT_EQ(snapshot(ns), start);
    ASSERT_FALSE(testing::Test::HasFailure()) << "n " << n << " round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, NetStacksExhaustive,
                         ::testing::Combine(::testing::Values(1u, 3u, 6u, 9u, 12u),
                                            ::testing::Bool()));

// The weight 1.6 rounds to 2 and doubles to 4. The pair is looked up under movable 1, the lower of
// its two movable indices.
TEST(NetStacks, TwoPinNetBetweenMovablesIsOnePair) {
  TestGraph g(3, {{2, 0}}, {}, {1.6});
  Partitioning part(3, PartitionIds(3));
  NetStacksInevCuts ns;
  ns.populate(g, part, {1, 0, 2});  // node 2 is movable 2, node 0 movable 1
  EXPECT_EQ(ns.pairListEnd(0) - ns.pairListBegin(0), 0);
  ASSERT_EQ(ns.pairListEnd(1) - ns.pairListBegin(1), 1);
  EXPECT_EQ(ns.pairListBegin(1)->node, 2u);
  EXPECT_EQ(ns.pairListBegin(1)->weight, 4u);
  EXPECT_EQ(ns.getNumEssentialEdges(), 1u);
}

TEST(NetStacks, ThreePinNetWithFixedPinsOnBothSidesIsInevitable) {
  TestGraph g(3, {{0, 1, 2}}, {}, {1.0});
  Partitioning part{PartitionIds(1), PartitionIds(2), PartitionIds(3)};
  NetStacksInevCuts ns;
  ns.populate(g, part, {2});
  EXPECT_EQ(ns.getCut(), 2u);
  // Nodes 0 and 1 already cut the net, so placing node 2 adds nothing to the 2 counted up front.
  EXPECT_EQ(ns.assignNode(0, 0), 2u);
}

TEST(NetStacks, FourPinNets) {
  // Net 0 has fixed pins on both sides; net 1 only on side 1.
  TestGraph g(6, {{0, 1, 2, 3}, {1, 2, 3, 4}}, {}, {1.0, 2.0});
  Partitioning part{PartitionIds(1), PartitionIds(2), PartitionIds(3),
                    PartitionIds(3), PartitionIds(3), PartitionIds(3)};
  NetStacksInevCuts ns;
  ns.populate(g, part, {2, 3, 4, 5});
  EXPECT_EQ(ns.getCut(), 2u);
  EXPECT_FALSE(ns.isEssential(0));
  ASSERT_TRUE(ns.isEssential(1));
  EXPECT_EQ(ns.getNetState(1), NetStacks::kStateSide1);
  // Movable 0 is node 2, which is on both nets. Node 1 holds net 1 on side 1, so side 0 cuts it
  // and adds 4; net 0 was counted before.
  EXPECT_EQ(ns.assignNode(0, 0), 2u + 4u);
  EXPECT_EQ(ns.getNetState(1), NetStacks::kStateCut);
}

TEST(NetStacks, InevitableTalliesEnterTheBound) {
  // Movable 0 (node 0): pairs to node 1 (side 0, weight 5) and node 2
  // (side 1, weight 3): tallies (10, 6) in doubled units.
  TestGraph g(3, {{0, 1}, {0, 2}}, {}, {5.0, 3.0});
  Partitioning part{PartitionIds(3), PartitionIds(1), PartitionIds(2)};
  NetStacksInevCuts ns;
  ns.populate(g, part, {0});
  EXPECT_EQ(ns.getTally(0, 0), 10u);
  EXPECT_EQ(ns.getTally(1, 0), 6u);
  // A tally is the weight pulling towards its side, and choosing the other side pays it. At least
  // min(10, 6) = 6 is therefore cut either way.
  EXPECT_EQ(ns.getCut(), 6u);
  EXPECT_EQ(ns.assignNode(0, 0), 6u);
  ns.unassignNode(0, 0);
  EXPECT_EQ(ns.assignNode(0, 1), 10u);
}

TEST(NetStacks, ConsolidateMergesParallelPairs) {
  TestGraph g(5, {{0, 4}, {4, 0}, {0, 1}}, {}, {1.0, 2.0, 1.0});
  Partitioning part(5, PartitionIds(3));
  NetStacksInevCuts ns;
  ns.populate(g, part, {0, 1, 2, 3, 4});
  EXPECT_EQ(ns.getNumEssentialEdges(), 3u);
  ns.consolidate();
  // The two nets between nodes 0 and 4 become one pair of weight 2 + 4 = 6.
  EXPECT_EQ(ns.getNumEssentialEdges(), 2u);
  ASSERT_EQ(ns.pairListEnd(0) - ns.pairListBegin(0), 2);
  EXPECT_EQ(ns.pairListBegin(0)[0].node, 1u);
  EXPECT_EQ(ns.pairListBegin(0)[1].node, 4u);
  EXPECT_EQ(ns.pairListBegin(0)[1].weight, 6u);
}

TEST(NetStacksDeath, Misuse) {
  TestGraph g(2, {{0, 1}}, {}, {1.0});
  const Partitioning bothFree(2, PartitionIds(3));
  const std::vector<unsigned> both = {0, 1}, first = {0};
  EXPECT_DEATH(
      {
        NetStacksInevCuts ns;
        ns.populate(g, bothFree, both);
        ns.populate(g, bothFree, both);
      },
      "Can't populate NetStacks twice");
  EXPECT_DEATH(
      {
        NetStacksInevCuts ns;
        ns.populate(g, bothFree, first);
      },
      "Supposed movable has no partition");
  // Node 1 shares a net with movable node 0, is not movable itself and has an empty mask, so it
  // has no side to count on.
  TestGraph g3(3, {{0, 1, 2}}, {}, {1.0});
  Partitioning noSide(3, PartitionIds(3));
  noSide[1] = PartitionIds(0);
  noSide[2] = PartitionIds(1);
  EXPECT_DEATH(
      {
        NetStacksInevCuts ns;
        ns.populate(g3, noSide, first);
      },
      "Supposed non-movable doesn't have partition");
}

}  // namespace
