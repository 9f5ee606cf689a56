/*
 * Checks the evaluators for k partitions against definitions of their net costs written without
 * any incremental state. Each definition walks the pins of one net, mostly through viewOf, and
 * EvalCase pairs it with a factory for the evaluator under test. The random tests move modules,
 * update their own Partitioning and compare each net and the total through expectMatches, or
 * compare with a newly built evaluator for replicated modules. The remaining tests use SmallK with
 * hand-worked numbers and cover the limits and fatal inputs. PartitionIds values are bit masks, so
 * PartitionIds(8) is partition 3 alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

#include "PartEvals/bbox1dim.h"
#include "PartEvals/netCutWBits.h"
#include "PartEvals/netCutWConfigIds.h"
#include "PartEvals/netCutWNetVec.h"
#include "PartEvals/strayNodes.h"
#include "Partitioning/test/testGraphs.h"

namespace {

// Definitions of the net costs, computed from scratch.
struct NetView {
  std::vector<unsigned> tally;  // terminals counted as given
  // Unions of the ids of the movable nodes and of the terminals, kept apart because configIdsCut
  // treats the two groups differently.
  PartitionIds movables, fixed;
};

NetView viewOf(const HGraphFixed& g, const Partitioning& part, unsigned net, unsigned k,
               unsigned termsAs) {
  NetView nv;
  nv.tally.assign(k, 0);
  PartitionIds all;
  all.setToAll(k);
  for (const HGFNode* v : g.getEdgeByIdx(net).nodes()) {
    const unsigned i = v->getIndex();
    // A node in several partitions is tallied once, in its lowest partition below k. The unions on
    // the next line keep bits at k and above, which is why the definitions count through
    // partsBelow.
    nv.tally[(part[i] & all).lowestNumPart()] += g.isTerminal(i) ? termsAs : 1;
    (g.isTerminal(i) ? nv.fixed : nv.movables) |= part[i];
  }
  return nv;
}

// Ignores bits outside the problem: the id {1, 3} with k = 3 counts as one partition.
unsigned partsBelow(PartitionIds id, unsigned k) {
  PartitionIds all;
  all.setToAll(k);
  return (id & all).numberPartitions();
}

// Free only if the movables occupy exactly one partition and the terminals, if there are any,
// allow it. Movables in 2 with terminals allowing {1, 2} cost 0. A net with terminals only has no
// movable partition, so it costs 1.
unsigned configIdsCut(const HGraphFixed& g, const Partitioning& part, unsigned net, unsigned k) {
  const NetView nv = viewOf(g, part, net, k, 0);
  if (partsBelow(nv.movables, k) != 1) return 1;
  if (nv.fixed.isEmpty()) return 0;
  return (nv.movables & nv.fixed).isEmpty() ? 1 : 0;
}

// Terminals and movables are pooled here, so a terminal allowed in two partitions makes its net
// cut by itself, unlike in configIdsCut.
unsigned netVecCut(const HGraphFixed& g, const Partitioning& part, unsigned net, unsigned k) {
  const NetView nv = viewOf(g, part, net, k, 1);
  return partsBelow(nv.movables | nv.fixed, k) >= 2 ? 1 : 0;
}

// Distance between the lowest and highest occupied partition: {0, 3} gives 3, whatever lies
// between. A net occupying no partition leaves lo at UINT_MAX and costs 0.
unsigned span(const HGraphFixed& g, const Partitioning& part, unsigned net, unsigned k) {
  const NetView nv = viewOf(g, part, net, k, 1);
  const PartitionIds id = nv.movables | nv.fixed;
  unsigned lo = UINT_MAX, hi = 0;
  for (unsigned p = 0; p < k; ++p)
    if (id.isInPart(p)) {
      lo = std::min(lo, p);
      hi = p;
    }
  return lo == UINT_MAX ? 0 : hi - lo;
}

// Pins outside the fullest partition, with a terminal weighing as two: tallies (3, 3, 1) give 7 -
// 3 = 4.
unsigned stray(const HGraphFixed& g, const Partitioning& part, unsigned net, unsigned k) {
  const NetView nv = viewOf(g, part, net, k, 2);
  unsigned sum = 0, mx = 0;
  for (unsigned t : nv.tally) {
    sum += t;
    mx = std::max(mx, t);
  }
  return sum - mx;
}

// A net is uncut if one partition is common to all its pins, so the ids are intersected, starting
// from all bits set. {0, 1} and {1} share partition 1 and cost 0. The partition count is not
// needed.
unsigned bitsCut(const HGraphFixed& g, const Partitioning& part, unsigned net, unsigned) {
  PartitionIds common(0xFFFFFFFFu);
  for (const HGFNode* v : g.getEdgeByIdx(net).nodes()) common &= part[v->getIndex()];
  return common.isEmpty() ? 1 : 0;
}

using Definition =
    std::function<unsigned(const HGraphFixed&, const Partitioning&, unsigned, unsigned)>;
using Factory =
    std::function<std::unique_ptr<PartEvalXFace>(const PartitioningProblem&, const Partitioning&)>;

// The factories pass no terminal count, so each definition has to use the default of its
// evaluator, such as 2 in stray. maxK is the largest k the evaluator is tried with; NetCutWNetVec
// and BBox1Dim refuse 11 partitions, hence their 10.
struct EvalCase {
  const char* name;
  Factory make;
  Definition definition;
  unsigned maxK;
};

std::vector<EvalCase> evalCases() {
  return {
      {"NetCutWConfigIds",
       [](auto& p, auto& a) { return std::make_unique<NetCutWConfigIds>(p, a); }, configIdsCut, 32},
      {"NetCutWNetVec", [](auto& p, auto& a) { return std::make_unique<NetCutWNetVec>(p, a); },
       netVecCut, 10},
      {"BBox1Dim", [](auto& p, auto& a) { return std::make_unique<BBox1Dim>(p, a); }, span, 10},
      {"StrayNodes", [](auto& p, auto& a) { return std::make_unique<StrayNodes>(p, a); }, stray,
       32},
      {"NetCutWBits", [](auto& p, auto& a) { return std::make_unique<NetCutWBits>(p, a); }, bitsCut,
       32},
  };
}

// Compares the stored cost, the cost computed on demand and the total. A failed ASSERT returns
// from this helper only, so the calling test carries on, and the where text tells which step
// failed.
void expectMatches(const EvalCase& c, const PartEvalXFace& eval, const HGraphFixed& g,
                   const Partitioning& part, unsigned k, const std::string& where) {
  unsigned total = 0;
  for (unsigned j = 0; j < g.getNumEdges(); ++j) {
    const unsigned want = c.definition(g, part, j, k);
    ASSERT_EQ(eval.getNetCost(j), want) << c.name << " net " << j << " " << where;
    ASSERT_EQ(eval.computeCostOfOneNet(j), want) << c.name << " net " << j << " " << where;
    total += want;
  }
  ASSERT_EQ(eval.getTotalCost(), total) << c.name << " " << where;
}

// Random moves, each checked against the definitions.
TEST(KWayEvaluators, IncrementalMovesMatchRecomputation) {
  std::mt19937 rng(21);
  for (const EvalCase& c : evalCases()) {
    for (unsigned round = 0; round < 12; ++round) {
      // Gives 2 to 10 partitions where maxK is 10, and 2 to 12 where it is 32.
      const unsigned k = 2 + rng() % (std::min(c.maxK, 12u) - 1);
      const unsigned n = 8 + rng() % 20, terms = rng() % 4;
      std::vector<std::vector<unsigned>> nets;
      for (unsigned j = 0; j < 2 * n; ++j) {
        std::vector<unsigned> pins;
        const unsigned deg = 1 + rng() % 5;
        // Terminates because a net wants at most 5 distinct pins and there are at least 8 nodes.
        while (pins.size() < deg) {
          const unsigned v = rng() % n;
          if (std::find(pins.begin(), pins.end(), v) == pins.end()) pins.push_back(v);
        }
        nets.push_back(pins);
      }
      TestGraph g(n, nets, {}, {}, terms);
      TwoWayProblem tw(g, 0.2, 1, PartitioningProblem::Parameters(), k);
      Partitioning part(n);
      for (unsigned v = 0; v < n; ++v) part[v].setToPart(rng() % k);
      auto eval = c.make(*tw.problem, part);
      expectMatches(c, *eval, g, part, k, "start");
      for (unsigned step = 0; step < 60; ++step) {
        const unsigned v = rng() % n;  // terminals move too
        const unsigned from = part[v].lowestNumPart(), to = rng() % k;
        // A move needs two different partitions, so a draw of the current one is skipped.
        if (to == from) continue;
        part[v].setToPart(to);
        // Alternates the two overloads: partition numbers on odd steps, one-bit masks on even
        // ones. Both must leave the same state.
        if (step % 2)
          eval->moveModuleTo(v, from, to);
        else
          eval->moveModuleTo(v, PartitionIds(1u << from), PartitionIds(1u << to));
        expectMatches(c, *eval, g, part, k, "step " + std::to_string(step));
      }
      // resetTo evaluates anew.
      for (unsigned v = 0; v < n; ++v) part[v].setToPart(rng() % k);
      eval->resetTo(part);
      expectMatches(c, *eval, g, part, k, "reset");
    }
  }
}

TEST(KWayEvaluators, ReplicationMovesMatchRecomputation) {
  std::mt19937 rng(4);
  const unsigned k = 4, n = 12;
  std::vector<std::vector<unsigned>> nets;
  for (unsigned j = 0; j < 20; ++j)
    nets.push_back({static_cast<unsigned>(rng() % n), (j + 1) % n, (j + 5) % n});
  for (auto& net : nets) {
    // The three pins can coincide, and std::unique drops only adjacent duplicates, so the net is
    // sorted first.
    std::sort(net.begin(), net.end());
    net.erase(std::unique(net.begin(), net.end()), net.end());
  }
  TestGraph g(n, nets);
  TwoWayProblem tw(g, 0.2, 1, PartitioningProblem::Parameters(), k);
  Partitioning part(n);
  for (unsigned v = 0; v < n; ++v) part[v].setToPart(rng() % k);
  NetCutWNetVec eval(*tw.problem, part);
  for (unsigned step = 0; step < 40; ++step) {
    const unsigned v = rng() % n;
    const PartitionIds old = part[v];
    // The mask is between 1 and 15, so the module is always in at least one of the four
    // partitions.
    PartitionIds now(1u + rng() % 15);
    // The tallies count a module in its lowest partition: keep it there.
    now.addToPart(old.lowestNumPart());
    part[v] = now;
    eval.moveWithReplication(v, old, now);
    // Nets are compared by their config ids as well as by the total, because two different ids can
    // have the same cost, such as {0, 1} and {0, 1, 2}.
    NetCutWNetVec fresh(*tw.problem, part);
    for (unsigned j = 0; j < g.getNumEdges(); ++j)
      EXPECT_EQ(eval.getConfigId(j), fresh.getConfigId(j)) << "net " << j << " step " << step;
    EXPECT_EQ(eval.getTotalCost(), fresh.getTotalCost());
  }
}

struct SmallK {
  explicit SmallK(unsigned k, std::vector<std::vector<unsigned>> nets, unsigned numNodes,
                  unsigned terms = 0)
      : g(numNodes, nets, {}, {}, terms),
        tw(g, 0.2, 1, PartitioningProblem::Parameters(), k),
        part(numNodes, PartitionIds(1)) {}
  // Must stay declared before tw: members are initialised in declaration order, and tw is built
  // from g. All nodes start in partition 0, and tests overwrite part before building an evaluator.
  TestGraph g;
  TwoWayProblem tw;
  Partitioning part;
};

TEST(KWayEvaluators, BBox1DimSpans) {
  SmallK s(4, {{0, 1}, {2, 3}, {0, 2}}, 4);
  // The nodes are in partitions 0, 3, 1 and 2, so the nets span 3 - 0, 2 - 1 and 1 - 0.
  s.part = {PartitionIds(1), PartitionIds(8), PartitionIds(2), PartitionIds(4)};
  BBox1Dim e(*s.tw.problem, s.part);
  EXPECT_EQ(e.getNetCost(0), 3u);
  EXPECT_EQ(e.getNetCost(1), 1u);
  EXPECT_EQ(e.getNetCost(2), 1u);
  EXPECT_EQ(e.getMaxCostOfOneNet(), 4u);
  EXPECT_FALSE(e.isNetCut());
  // On two partitions it is the net cut.
  SmallK t(2, {{0, 1}, {1, 2}, {2, 3}}, 4);
  // Only net {1, 2} crosses the boundary, and with two partitions a span is either 0 or 1.
  t.part = {PartitionIds(1), PartitionIds(1), PartitionIds(2), PartitionIds(2)};
  EXPECT_EQ(BBox1Dim(*t.tw.problem, t.part).getTotalCost(), 1u);
}

TEST(KWayEvaluators, ConfigIdsAndTerminals) {
  // Nodes 0 and 1 are terminals.
  SmallK s(3, {{0, 1}, {2, 3, 0}, {2, 3, 1}, {2, 4}}, 5, 2);
  // As sets these ids are {1, 2}, {1}, {2}, {2} and {1, 3}. Partition 3 is outside the problem,
  // which has k = 3.
  s.part = {PartitionIds(6), PartitionIds(2), PartitionIds(4), PartitionIds(4), PartitionIds(10)};
  NetCutWConfigIds e(*s.tw.problem, s.part);
  EXPECT_EQ(e.getNetCost(0), 1u);  // terminals only
  EXPECT_EQ(e.getNetCost(1), 0u);  // movables in 2, terminal allows {1, 2}
  EXPECT_EQ(e.getNetCost(2), 1u);  // terminal allows 1 only
  // Node 4 has {1, 3}: counted in partition 1, both in the ids.
  EXPECT_EQ(e.getTally(3, 1), 1u);
  EXPECT_EQ(e.getTally(3, 2), 1u);
  // 14 is {1, 2, 3}: the stored id keeps the bit for partition 3. The net still costs 1 on the
  // valid partitions alone, since its movables occupy both 1 and 2.
  EXPECT_EQ(e.getConfigId(3), PartitionIds(14));
  EXPECT_EQ(e.getNetCost(3), 1u);
}

TEST(KWayEvaluators, NetVecEmptyIdCostsNothing) {
  SmallK s(3, {{0, 1}, {1, 2}}, 3);
  // Without a Partitioning the nets have empty ids. The two evaluators differ here: NetCutWNetVec
  // charges 0, but NetCutWConfigIds charges 1, because it wants exactly one occupied partition.
  NetCutWNetVec unattached(*s.tw.problem);
  EXPECT_EQ(unattached.getNetCost(0), 0u);
  EXPECT_EQ(unattached.getTotalCost(), 0u);
  NetCutWConfigIds configIds(*s.tw.problem);
  EXPECT_EQ(configIds.computeCostOfOneNet(0), 1u);
}

TEST(KWayEvaluators, StrayNodesMajority) {
  // One net over seven movables: tallies (3, 3, 1).
  SmallK s(3, {{0, 1, 2, 3, 4, 5, 6}}, 7);
  s.part = {PartitionIds(1), PartitionIds(1), PartitionIds(1), PartitionIds(2),
            PartitionIds(2), PartitionIds(2), PartitionIds(4)};
  StrayNodes e(*s.tw.problem, s.part);
  // Partitions 0 and 1 tie at three modules and the lower number wins. The cost is 7 - 3 = 4.
  EXPECT_EQ(e.getMaxPart(0), 0u);
  EXPECT_EQ(e.getTotalCost(), 4u);
  EXPECT_EQ(e.getMaxCostOfOneNet(), 3u);
  // The move turns (3, 3, 1) into (2, 3, 2). The majority passes to partition 1 while the cost
  // stays 4, so the total alone would not reveal a stale majority.
  s.part[0] = PartitionIds(4);
  e.moveModuleTo(0, 0u, 2u);
  EXPECT_EQ(e.getMaxPart(0), 1u);
  EXPECT_EQ(e.getTotalCost(), 4u);
  std::ostringstream os;
  e.prettyPrint(os);
  EXPECT_EQ(os.str(),
            " NetId  Cost  Tally (term == 2 modules)  // netDegree  maxPartSize  maxPart \n"
            "     0:    4     2    3    2     //    7   3   1\n"
            "   Total cost : 4\n\n");
}

TEST(KWayEvaluators, NetCutWBitsSharedPartition) {
  SmallK s(2, {{0, 1}}, 2);
  s.part = {PartitionIds(3), PartitionIds(2)};
  NetCutWBits e(*s.tw.problem, s.part);
  EXPECT_EQ(e.getTotalCost(), 0u);
  // Node 0 gives up partition 1, the only one it shared with node 1, so the intersection becomes
  // empty and the net is cut.
  s.part[0] = PartitionIds(1);
  e.moveModuleTo(0, 1u, 0u);
  EXPECT_EQ(e.getTotalCost(), 1u);
  std::ostringstream os;
  os << e;
  EXPECT_EQ(os.str(), " Total Cost is 1\n  Net Costs are \n     0 :      1\n");
}

TEST(KWayEvaluators, TenPartitionsFitTheTable) {
  SmallK s(10, {{0, 1}}, 10);
  // Uses the highest partition of the largest accepted k, giving a span of 9 - 0.
  s.part[1] = PartitionIds(1u << 9);
  EXPECT_EQ(BBox1Dim(*s.tw.problem, s.part).getTotalCost(), 9u);
  EXPECT_EQ(NetCutWNetVec(*s.tw.problem, s.part).getTotalCost(), 1u);
}

TEST(KWayEvaluatorsDeath, Refusals) {
  SmallK s(11, {{0, 1}}, 11);
  EXPECT_DEATH(NetCutWNetVec(*s.tw.problem, s.part),
               "Can not precompute generic net-vectors for 11 partitions \\(too many\\)");
  EXPECT_DEATH(BBox1Dim(*s.tw.problem, s.part), "for 11 partitions");
  SmallK t(3, {{0, 1}}, 3);
  Partitioning bad = t.part;
  // Mask 8 is partition 3, but k = 3 has only partitions 0 to 2.
  bad[1] = PartitionIds(8);
  EXPECT_DEATH(StrayNodes(*t.tw.problem, bad), "module is not in any partition");
  Partitioning shortPart(2, PartitionIds(1));
  EXPECT_DEATH(NetCutWConfigIds(*t.tw.problem, shortPart),
               "Size mismatch while reinit'ing PartEval:\nHGraph.nodes == 3, "
               "Partitioning.size\\(\\) == 2");
  // The qualified call bypasses virtual dispatch and reaches the base version, which is fatal when
  // executed.
  EXPECT_DEATH(
      {
        NetCutWConfigIds e(*t.tw.problem, t.part);
        e.NetTallies::recomputeCostOfOneNet(0);
      },
      "This function is purely virtual and should never be called.");
}

}  // namespace
