/*
 * Checks the two move managers, the LIFO one and the CLIP one, against cuts and gains recounted
 * from the assignment. A pass usually goes resetTo with a solution, reinitialize, computeGains,
 * perhaps setupClip, then pickMoveApplyIt until it returns false; undo takes back moves of the
 * log. The moves show directly in the assignment the solution was built on, which is why the tests
 * read part after a step. Small hand-made graphs then pin down balance limits, locks and the order
 * in buckets.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "Partitioning/test/testGraphs.h"
#include "partitioners/fmMoveManagerNC2w.h"
#include "partitioners/fmNetCut2WayMM.h"

namespace {

// FM gain of moving m to the other side, recounted from the assignment.
int freshGain(const HGraphFixed& g, const Partitioning& part, unsigned m, bool weighted) {
  const unsigned s = part[m].isInPart(0) ? 0 : 1;
  int gain = 0;
  for (const HGFEdge* e : g.getNodeByIdx(m).edges()) {
    unsigned own = 0, other = 0;
    for (const HGFNode* v : e->nodes())
      ((part[v->getIndex()].isInPart(0) ? 0u : 1u) == s ? own : other)++;
    const int w = weighted ? static_cast<int>(std::nearbyint(e->getWeight())) : 1;
    // A net with a pin on the other side is cut now, which counts +w; one with a second pin on
    // this side would be cut after the move, which counts -w. Both hold for a net that is cut
    // either way, giving 0, and neither holds for a net of one pin, also 0.
    gain += (other > 0 ? w : 0) - (own > 1 ? w : 0);
  }
  return gain;
}

template <class MM>
void checkGains(const MM& mm, const HGraphFixed& g, const Partitioning& part, bool weighted) {
  const auto& gc = mm.getGainContainer();
  for (unsigned m = 0; m < g.getNumNodes(); ++m) {
    if (mm.isLocked(m)) continue;
    const unsigned d = part[m].isInPart(0) ? 1 : 0;
    const GainListEntry& e = gc.entry(m, d);
    ASSERT_TRUE(e.isInBucket()) << "node " << m;
    // After setupClip the former gain is in _savedGain and _gain holds just the change since, so
    // only the sum compares with a recount.
    ASSERT_EQ(e._gain + e._savedGain, freshGain(g, part, m, weighted)) << "node " << m;
  }
}

// One configuration of the property test. randomized, unCork and allowIllegal reach only the CLIP
// manager; with lifo set they have no effect.
struct Setting {
  const char* name;
  bool lifo;
  bool useWts;
  bool randomized;
  int unCork;
  bool allowIllegal;
  bool corking;
  bool sparse;
};

class MoveManagerProperty : public testing::TestWithParam<Setting> {};

// Random passes on random graphs (with nets of one pin and fixed nodes):
// after every move the running cost equals a full recount of the cut and
// every free node's gain equals its recounted gain.
TEST_P(MoveManagerProperty, RunningCostAndGainsMatchRecount) {
  const Setting& s = GetParam();
  std::mt19937 rng(1234);
  unsigned moves = 0;
  while (moves < 10000) {
    auto g = randomGraph(40, 70, 6, rng, true, true);
    TwoWayProblem tw(*g, 0.3);
    for (unsigned i = 0; i < 3; ++i) tw.fixed[rng() % 40] = 1 + rng() % 2;
    MultiStartPartitioner::Parameters params;
    params.useWts = s.useWts;
    params.mapBasedGC = s.sparse;
    std::unique_ptr<MoveManagerInterface> mm;
    // mm owns the manager; these typed pointers only observe it, because checkGains needs the
    // concrete class with its gain container. One of them stays null.
    FMNetCut2WayMoveManager* lifo = nullptr;
    FMMoveManagerNC2w* clip = nullptr;
    if (s.lifo) {
      mm = std::make_unique<FMNetCut2WayMoveManager>(*tw.problem, params, s.corking);
      lifo = static_cast<FMNetCut2WayMoveManager*>(mm.get());
    } else {
      auto c = std::make_unique<FMMoveManagerNC2w>(*tw.problem, params, s.corking);
      c->setRandomized(s.randomized);
      c->setUnCork(s.unCork);
      c->setAllowIllegalMoves(s.allowIllegal);
      c->setWiggleTerms(true);
      clip = c.get();
      mm = std::move(c);
    }
    // Costs of the LIFO manager are recounted with net weights whatever useWts says; the CLIP
    // manager follows the setting.
    const bool weighted = s.lifo || s.useWts;
    Partitioning& part = tw.buffer[0];
    for (unsigned i = 0; i < 40; ++i)
      part[i] = tw.fixed[i] == PartitionIds(3) ? PartitionIds(1 + rng() % 2) : tw.fixed[i];
    PartitioningSolution sol(part, *g, 2, UINT_MAX);
    mm->resetTo(sol);
    for (int pass = 0; pass < 8 && moves < 10000; ++pass) {
      mm->reinitialize();
      ASSERT_EQ(mm->getCost(), cutOf(*g, part, weighted));
      mm->computeGains();
      if (rng() % 2) mm->setupClip();
      if (lifo) checkGains(*lifo, *g, part, weighted);
      if (clip) checkGains(*clip, *g, part, weighted);
      unsigned k = 0;
      while (mm->pickMoveApplyIt()) {
        ++k;
        ++moves;
        ASSERT_EQ(mm->getCost(), cutOf(*g, part, weighted)) << s.name << " move " << moves;
        if (lifo) checkGains(*lifo, *g, part, weighted);
        if (clip) checkGains(*clip, *g, part, weighted);
        // A failed ASSERT in checkGains leaves only that helper, so the loop has to stop the test
        // itself.
        if (HasFatalFailure()) return;
      }
      ASSERT_EQ(mm->getMoveLog().size(), k);
      // Taking back 0 to k moves at random gives the next pass a new start, whose cost check also
      // tests undo.
      mm->undo(rng() % (k + 1));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Managers, MoveManagerProperty,
    testing::Values(Setting{"lifo", true, true, false, 1, false, false, false},
                    Setting{"lifoSparseCorking", true, true, false, 1, false, true, true},
                    Setting{"clip", false, true, false, 1, false, false, false},
                    Setting{"clipNoWeights", false, false, false, 1, false, false, false},
                    Setting{"clipUnCork", false, true, false, 3, false, false, false},
                    Setting{"clipIllegal", false, true, false, 1, true, false, false},
                    Setting{"clipRandomized", false, true, true, 1, false, false, true},
                    Setting{"clipAll", false, true, true, 4, true, true, false}),
    [](const testing::TestParamInfo<Setting>& info) { return info.param.name; });

TEST(LifoMoveManager, StrictBoundsRefuseMoveToExactLimit) {
  TestGraph g(4, {{0, 1, 2, 3}});
  TwoWayProblem tw(g, 0.5);  // [1, 3]
  Partitioning& part = tw.buffer[0];
  part = {1, 1, 1, 2};  // 3 / 1
  PartitioningSolution sol(part, g, 2, UINT_MAX);
  MultiStartPartitioner::Parameters params;
  FMNetCut2WayMoveManager lifo(*tw.problem, params, false);
  lifo.resetTo(sol);
  lifo.reinitialize();
  lifo.computeGains();
  // Moving a node of partition 0 brings it to 2 (> 1) and 1 to 2 (< 3): legal.
  ASSERT_TRUE(lifo.pickMoveApplyIt());
  // Now 2 / 2: a move either way reaches exactly 1 or 3 and is refused.
  EXPECT_FALSE(lifo.pickMoveApplyIt());

  FMMoveManagerNC2w clip(*tw.problem, params, false);
  // A 2/2 split again, written into the assignment sol was built on; a move now gives exactly 1/3
  // or 3/1.
  part = {1, 1, 2, 2};
  clip.resetTo(sol);
  clip.reinitialize();
  clip.computeGains();
  EXPECT_TRUE(clip.pickMoveApplyIt());  // the CLIP manager accepts the limits
}

TEST(LifoMoveManager, ImbalanceAndViolation) {
  std::vector<double> w = {3, 2, 2, 3};
  TestGraph g(4, {{0, 1, 2, 3}}, w);
  TwoWayProblem tw(g, 0.2);  // capacity 5: windows [4, 6]
  Partitioning& part = tw.buffer[0];
  part = {1, 1, 1, 2};  // 7 / 3
  PartitioningSolution sol(part, g, 2, UINT_MAX);
  MultiStartPartitioner::Parameters params;
  FMNetCut2WayMoveManager lifo(*tw.problem, params, false);
  lifo.resetTo(sol);
  // The areas differ by 7 - 3 = 4. Partition 0 is 7 - 6 = 1 over its maximum and partition 1 is 4
  // - 3 = 1 under its minimum, yet the violation is 1 and not the sum of 2.
  EXPECT_DOUBLE_EQ(lifo.getImbalance(), 4);
  EXPECT_DOUBLE_EQ(lifo.getViolation(), 1);
  EXPECT_DOUBLE_EQ(sol.partArea[0][0], 7);
}

TEST(LifoMoveManager, IllegalCandidateSkipsWholeBucket) {
  // All gains are 1. The head of each bucket (the node inserted last) is a
  // node of weight 5, whose move would leave its side at 1 < 3: illegal, and
  // the light node behind it in the same bucket is skipped with it.
  TestGraph g(4, {{0, 2}, {1, 3}}, {1, 5, 1, 5});
  TwoWayProblem tw(g, 0.5);  // capacity 6: windows [3, 9]
  Partitioning& part = tw.buffer[0];
  part = {1, 1, 2, 2};  // 6 / 6
  PartitioningSolution sol(part, g, 2, UINT_MAX);
  MultiStartPartitioner::Parameters params;
  FMNetCut2WayMoveManager lifo(*tw.problem, params, true);
  lifo.resetTo(sol);
  lifo.computeGains();
  EXPECT_FALSE(lifo.pickMoveApplyIt());
}

TEST(ClipMoveManager, UnCorkTriesMoreEntriesOfTheBucket) {
  TestGraph g(4, {{0, 2}, {1, 3}}, {1, 5, 1, 5});
  TwoWayProblem tw(g, 0.5);
  MultiStartPartitioner::Parameters params;
  for (int unCork : {1, 3}) {
    Partitioning& part = tw.buffer[0];
    part = {1, 1, 2, 2};
    PartitioningSolution sol(part, g, 2, UINT_MAX);
    FMMoveManagerNC2w clip(*tw.problem, params, true);
    clip.setUnCork(unCork);
    clip.resetTo(sol);
    clip.reinitialize();
    clip.computeGains();
    // Trying one entry meets only the head of weight 5, whose move leaves 6 - 5 = 1 < 3. With
    // three tries the node of weight 1 behind it is reached, and 5 / 7 is legal.
    EXPECT_EQ(clip.pickMoveApplyIt(), unCork > 1) << unCork;
  }
}

TEST(ClipMoveManager, FixedNodeLockedAndTwoPinGainStep) {
  TestGraph g(3, {{0, 1}, {1, 2}}, {}, {3, 1});
  TwoWayProblem tw(g, 1.0);
  tw.fixed[2] = 2;  // node 2 may only sit in partition 1
  Partitioning& part = tw.buffer[0];
  part = {1, 1, 2};
  PartitioningSolution sol(part, g, 2, UINT_MAX);
  MultiStartPartitioner::Parameters params;
  FMMoveManagerNC2w clip(*tw.problem, params, false);
  clip.resetTo(sol);
  clip.reinitialize();
  clip.computeGains();
  EXPECT_TRUE(clip.isLocked(2));
  EXPECT_FALSE(clip.isLocked(0));
  const int before = clip.getGainContainer().entry(0, 1)._gain;
  EXPECT_EQ(before, -3);
  ASSERT_TRUE(clip.pickMoveApplyIt());  // node 1 (gain 1 - 3 = -2) or node 0 (-3)
  EXPECT_EQ(part[1], PartitionIds(2));
  // Net {0, 1} was whole, so moving node 0 would have cut it: -3. With node 1 gone it is cut, and
  // node 0 following would heal it: +3. Net {1, 2} is now whole, which leaves a cost of 3.
  EXPECT_EQ(clip.getGainContainer().entry(0, 1)._gain, before + 6);  // 2 x weight 3
  EXPECT_EQ(clip.getCost(), 3u);
}

// computeGains sums the gains net by net; the buckets must come out as from
// computeGainsOfModule module by module: the same gains, locks and order
// within every bucket (which decides the moves).
TEST(ClipMoveManager, GainsOfAllModulesKeepModuleByModuleBuckets) {
  std::mt19937 rng(77);
  for (int round = 0; round < 40; ++round) {
    auto g = randomGraph(30, 50, 5, rng, true, true);
    TwoWayProblem tw(*g, round % 2 ? 0.05 : 0.4);  // tight windows cork heavy nodes
    for (unsigned i = 0; i < 3; ++i) tw.fixed[rng() % 30] = 1 + rng() % 2;
    Partitioning& part = tw.buffer[0];
    for (unsigned i = 0; i < 30; ++i)
      part[i] = tw.fixed[i] == PartitionIds(3) ? PartitionIds(1 + rng() % 2) : tw.fixed[i];
    PartitioningSolution sol(part, *g, 2, UINT_MAX);
    MultiStartPartitioner::Parameters params;
    // Four rounds in a row cover wide and tight windows with and without net weights.
    params.useWts = round % 4 < 2;
    FMMoveManagerNC2w all(*tw.problem, params, false), each(*tw.problem, params, false);
    all.resetTo(sol);
    each.resetTo(sol);
    all.reinitialize();
    all.computeGains();
    each.reinitialize();
    // Within a bucket the later insertion comes first, so the modules must be taken in ascending
    // order to match.
    for (unsigned m = 0; m < 30; ++m) {
      if (params.useWts)
        each.computeGainsOfModuleWW(m);
      else
        each.computeGainsOfModule(m);
    }
    // The printout lists each bucket entry by entry, so equal text means equal gains and equal
    // order; the locks are compared apart.
    std::ostringstream a, b;
    a << all.getGainContainer();
    b << each.getGainContainer();
    ASSERT_EQ(a.str(), b.str()) << "round " << round;
    for (unsigned m = 0; m < 30; ++m) ASSERT_EQ(all.isLocked(m), each.isLocked(m)) << m;
  }
}

}  // namespace
