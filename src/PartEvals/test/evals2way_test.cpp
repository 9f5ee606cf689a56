/*
 * Checks the evaluators for two partitions and the parsing of the option that chooses one. The
 * typical test builds a TestGraph, wraps it in a TwoWayProblem, constructs evaluators from a
 * Partitioning, moves modules and compares the running costs with worked numbers, with cutOf or
 * with a newly built evaluator. Two notations for a side meet here: a Partitioning entry is a bit
 * mask, so 1 is side 0 and 2 is side 1, while the unsigned arguments of moveModuleTo and getTally
 * are the side numbers 0 and 1. The random tests keep their own Partitioning in step with the
 * evaluators, since the recount reads it after every move.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "PartEvals/evalRegistry.h"
#include "PartEvals/strayNodes2way.h"
#include "PartEvals/talliesWCosts2way.h"
#include "PartEvals/talliesWCostsWWeights2way.h"
#include "Partitioning/test/testGraphs.h"

namespace {

// Puts a program name in front, because the parser receives an argc/argv pair whose first entry is
// not an option.
PartEvalType typeFrom(std::vector<const char*> args) {
  args.insert(args.begin(), "prog");
  return PartEvalType(static_cast<int>(args.size()), args.data());
}

// A missing option, a missing value and the name "Uninitialized" all give NetCutWNetVec. Names
// match in any letter case, and the prefixes "-", "+" and "--" are equivalent.
TEST(PartEvalType, OptionTable) {
  struct Case {
    std::vector<const char*> args;
    PartEvalType::Type type;
  } cases[] = {{{}, PartEvalType::NetCutWNetVec},
               {{"-partEval", "netcut2way"}, PartEvalType::NetCut2way},
               {{"-partEval", "Uninitialized"}, PartEvalType::NetCutWNetVec},
               {{"-partEval"}, PartEvalType::NetCutWNetVec},
               {{"+partEval", "STRAYNODES2WAY"}, PartEvalType::StrayNodes2way},
               {{"--partEval", "NetCut2wayWWeights"}, PartEvalType::NetCut2wayWWeights},
               {{"-partEval", "BBox1Dim"}, PartEvalType::BBox1Dim}};
  for (const Case& c : cases) EXPECT_EQ(static_cast<PartEvalType::Type>(typeFrom(c.args)), c.type);
  EXPECT_DEATH(typeFrom({"-partEval", "NetCut"}),
               " -partEval followed by an unkown evaluator name \"NetCut\" in command line");
  // With -help the table of names is printed and the default type is kept, even though BBox1Dim
  // was also requested.
  testing::internal::CaptureStdout();
  EXPECT_EQ(static_cast<PartEvalType::Type>(typeFrom({"-partEval", "BBox1Dim", "-help"})),
            PartEvalType::NetCutWNetVec);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "             | NetCut2way   | NetCut2wayWWeights | StrayNodes2way\n"),
            std::string::npos);
}

TEST(PartEvalType, PrintedForms) {
  std::ostringstream os;
  os << "[" << PartEvalType(PartEvalType::NetCut2wayWWeights) << "]["
     << PartEvalType(PartEvalType::NetCutWBits) << "]";
  // The 11 letters of NetCutWBits are padded to 16 characters, while the 18 of NetCut2wayWWeights
  // are printed whole.
  EXPECT_EQ(os.str(), "[NetCut2wayWWeights][NetCutWBits     ]");
  EXPECT_DEATH((void)static_cast<const char*>(PartEvalType(static_cast<PartEvalType::Type>(8))),
               " Evaluator requested unknown to PartEvalType class");
}

// Net 0 has the single pin 0 and weight 3, so moving node 0 turns its tallies from (1, 0) into (0,
// 1) and it must cost nothing before and after. Net 1 goes from (2, 1) to (1, 2) and stays cut
// with weight 1.
TEST(NetCut2way, SinglePinNetNeverCut) {
  TestGraph g(3, {{0}, {0, 1, 2}}, {}, {3, 1});
  TwoWayProblem tw(g, 0.5);
  Partitioning part = {1, 1, 2};
  NetCut2way cut(*tw.problem, part);
  NetCut2wayWWeights wcut(*tw.problem, part);
  EXPECT_EQ(cut.getTotalCost(), 1u);
  EXPECT_EQ(wcut.getTotalCost(), 1u);
  cut.moveModuleTo(0, 0u, 1u);
  wcut.moveModuleTo(0, 0u, 1u);
  EXPECT_EQ(cut.getNetCost(0), 0u);
  EXPECT_EQ(wcut.getNetCost(0), 0u);
  const unsigned running = cut.getTotalCost(), wrunning = wcut.getTotalCost();
  // The full recount must reproduce the totals that the move maintained incrementally.
  cut.updateAllCosts();
  wcut.updateAllCosts();
  EXPECT_EQ(running, cut.getTotalCost());
  EXPECT_EQ(wrunning, wcut.getTotalCost());
}

TEST(NetCut2way, CutAndUncutAndGainDeltas) {
  // Net 0: nodes 0, 1 (tallies 2, 0).
  TestGraph g(5, {{0, 1}, {2, 3, 4}}, {}, {5, 1});
  TwoWayProblem tw(g, 0.5);
  Partitioning part = {1, 1, 1, 1, 1};
  NetCut2way cut(*tw.problem, part);
  NetCut2wayWWeights wcut(*tw.problem, part);
  // Moving node 0 would turn node 1's gain from -1 (its move cuts the net) into +1 (its move heals
  // it), a change of 2. The weighted evaluator scales this by the net weight: 2 * 5 = 10.
  EXPECT_EQ(cut.getDeltaGainDueToNet(0, 0, 1, 0, 0), 2);  // (F, T) = (2, 0)
  EXPECT_EQ(wcut.getDeltaGainDueToNet(0, 0, 1, 0, 0), 10);
  cut.moveModuleTo(0, 0u, 1u);
  wcut.moveModuleTo(0, 0u, 1u);
  EXPECT_EQ(cut.getTotalCost(), 1u);
  EXPECT_EQ(wcut.getTotalCost(), 5u);
  // (F, T) = (1, 1) seen from partition 1: -2 for the module on the other side.
  EXPECT_EQ(cut.getDeltaGainDueToNet(0, 1, 0, 0, 0), -2);
  cut.moveModuleTo(0, 1u, 0u);
  // This is the same move as the one above, through the overload that takes masks: PartitionIds(2)
  // is side 1 and PartitionIds(1) is side 0.
  wcut.moveModuleTo(0, PartitionIds(2), PartitionIds(1));
  EXPECT_EQ(cut.getTotalCost(), 0u);
  EXPECT_EQ(wcut.getTotalCost(), 0u);
  EXPECT_TRUE(cut.isNetCut2way());
  EXPECT_FALSE(wcut.isNetCut2way());
  EXPECT_TRUE(wcut.isNetCut2wayWWeights());
  EXPECT_EQ(wcut.getMaxCostOfOneNet(), 5u);
}

TEST(NetCut2way, DeltaGainTableAgainstRecount) {
  // For a net of a given (F, T), compare the table with gains recounted
  // before and after the move.
  auto gainOf = [](unsigned own, unsigned other) {
    // Gain of moving one module, where own counts the modules on its side including itself: plus 1
    // if the net is cut now, minus 1 if it would be cut afterwards. So (2, 0) gives -1, (1, 2)
    // gives 1 and (2, 1) gives 0.
    return (other > 0 ? 1 : 0) - (own > 1 ? 1 : 0);
  };
  for (unsigned F = 1; F <= 4; ++F)
    for (unsigned T = 0; T <= 3; ++T) {
      // Skips the two-pin cases (1, 1) and (2, 0), which CutAndUncutAndGainDeltas covers. (1, 0)
      // gets through, but its mover has no neighbour, so neither check below runs for it.
      if (F + T < 3 && !(F == 1 && T == 0)) continue;
      // Neighbour on the mover's side (needs F >= 2).
      if (F >= 2) {
        // The mover leaves the neighbour's side, so own drops to F - 1 and other grows to T + 1.
        // For (2, 1) that is gainOf(1, 2) - gainOf(2, 1) = 1 - 0 = 1.
        EXPECT_EQ(netCutDeltaGain(F, T, true), gainOf(F - 1, T + 1) - gainOf(F, T))
            << F << "," << T;
      }
      // Neighbour on the other side (needs T >= 1).
      if (T >= 1) {
        // Seen from the other side own is T, and it grows as the mover arrives. For (1, 2) that is
        // gainOf(3, 0) - gainOf(2, 1) = -1 - 0 = -1.
        EXPECT_EQ(netCutDeltaGain(F, T, false), gainOf(T + 1, F - 1) - gainOf(T, F))
            << F << "," << T;
      }
    }
}

TEST(NetCut2way, NotAffectedWhenBothSidesCrowded) {
  TestGraph g(5, {{0, 1, 2, 3, 4}});
  TwoWayProblem tw(g, 0.5);
  Partitioning part = {1, 1, 1, 2, 2};
  NetCut2way cut(*tw.problem, part);
  // The tallies go from (3, 2) to (2, 3). Both sides keep at least two modules, so the net stays
  // cut whichever single module moves next, and each gain on it stays 0.
  EXPECT_TRUE(cut.netCostNotAffectedByMove(0, 0, 1));
  EXPECT_EQ(cut.getDeltaGainDueToNet(0, 0, 1, 0, 0), 0);
  EXPECT_EQ(cut.getDeltaGainDueToNet(0, 0, 1, 1, 0), 0);
  // The reverse move leaves one module on side 1, (4, 1), and that module's gain rises from 0 to 1
  // because its move would now heal the net.
  EXPECT_FALSE(cut.netCostNotAffectedByMove(0, 1, 0));
}

TEST(NetCut2way, TerminalCountsAsOneModule) {
  TestGraph g(2, {{0, 1}}, {}, {}, 1);
  TwoWayProblem tw(g, 0.5);
  Partitioning part = {1, 1};
  NetCut2way cut(*tw.problem, part);
  cut.moveModuleTo(1, 0u, 1u);
  // Node 0 is the terminal and stays on side 0. Counted as one module it makes the tallies (1, 1);
  // counted as zero they would be (0, 1) and the net would look uncut.
  EXPECT_EQ(cut.getTotalCost(), 1u);
}

TEST(NetCut2wayWWeights, WeightsRoundTiesToEven) {
  TestGraph g(3, {{0, 1}, {1, 2}}, {}, {2.5, 3.5});
  TwoWayProblem tw(g, 0.5);
  Partitioning part = {1, 2, 1};
  NetCut2wayWWeights wcut(*tw.problem, part);
  // Both weights lie halfway between integers: 2.5 goes down to 2 and 3.5 up to 4. Both nets are
  // cut, so the total is 6, where rounding halves up would give 3 + 4 = 7.
  EXPECT_EQ(wcut.getNetWeight(0), 2u);
  EXPECT_EQ(wcut.getNetWeight(1), 4u);
  EXPECT_EQ(wcut.getTotalCost(), 6u);
  EXPECT_EQ(wcut.getMaxCostOfOneNet(), 4u);
  TestGraph neg(2, {{0, 1}}, {}, {-3});
  TwoWayProblem twNeg(neg, 0.5);
  Partitioning p2 = {1, 2};
  EXPECT_DEATH(NetCut2wayWWeights(*twNeg.problem, p2), "outside the range of integer net costs");
}

TEST(StrayNodes2way, MinoritySideWithTerminalsAsTwo) {
  TestGraph g(2, {{0, 1}}, {}, {}, 1);
  TwoWayProblem tw(g, 0.5);
  Partitioning part = {1, 2};
  StrayNodes2way stray(*tw.problem, part);
  // The terminal on side 0 counts as two modules and the movable on side 1 as one. The cost is the
  // smaller tally, min(2, 1) = 1.
  EXPECT_EQ(stray.getTally(0, 0), 2u);
  EXPECT_EQ(stray.getTally(0, 1), 1u);
  EXPECT_EQ(stray.getTotalCost(), 1u);
  EXPECT_EQ(stray.getMaxCostOfOneNet(), 1u);
  EXPECT_DEATH(stray.getDeltaGainDueToNet(0, 0, 1, 0, 0), "Not implemented");
}

TEST(Evaluators2way, RandomMovesMatchRecount) {
  std::mt19937 rng(5);
  for (int round = 0; round < 10; ++round) {
    auto g = randomGraph(30, 40, 5, rng, false, true);
    TwoWayProblem tw(*g, 0.5);
    Partitioning part(30);
    for (auto& ids : part) ids = rng() % 2 ? 1 : 2;
    NetCut2way cut(*tw.problem, part);
    NetCut2wayWWeights wcut(*tw.problem, part);
    StrayNodes2way stray(*tw.problem, part);
    for (int move = 0; move < 300; ++move) {
      unsigned m = rng() % 30;
      // The side is read from part before setToPart changes it below, and 1 - from is the opposite
      // side.
      unsigned from = part[m].lowestNumPart(), to = 1 - from;
      cut.moveModuleTo(m, from, to);
      wcut.moveModuleTo(m, from, to);
      stray.moveModuleTo(m, from, to);
      part[m].setToPart(to);
      ASSERT_EQ(cut.getTotalCost(), cutOf(*g, part, false));
      ASSERT_EQ(wcut.getTotalCost(), cutOf(*g, part, true));
    }
    // Stray costs are not compared inside the loop, so the total accumulated over 300 moves is
    // checked here against a full evaluation by resetTo.
    const unsigned strayRunning = stray.getTotalCost();
    stray.resetTo(part);
    EXPECT_EQ(strayRunning, stray.getTotalCost());
  }
}

// Terminals that move (free pads of a random start) carry their full count:
// after every move the running tallies and cost equal a fresh evaluation.
TEST(Evaluators2way, TerminalMovesMatchAFreshEvaluation) {
  std::mt19937 rng(32);
  for (unsigned termsAs : {0u, 1u, 2u}) {
    for (int round = 0; round < 6; ++round) {
      const unsigned n = 20, terms = 5;
      std::vector<std::vector<unsigned>> nets;
      for (unsigned j = 0; j < 30; ++j) {
        std::vector<unsigned> pins;
        const unsigned deg = 1 + rng() % 5;
        // Pins of a net must be distinct. The loop ends because at most 5 pins are drawn from 20
        // nodes.
        while (pins.size() < deg) {
          const unsigned v = rng() % n;
          if (std::find(pins.begin(), pins.end(), v) == pins.end()) pins.push_back(v);
        }
        nets.push_back(pins);
      }
      TestGraph g(n, nets, {}, std::vector<double>(nets.size(), 2.0), terms);
      TwoWayProblem tw(g, 0.5);
      Partitioning part(n);
      for (auto& ids : part) ids = rng() % 2 ? 1 : 2;
      NetCut2way cut(*tw.problem, part, termsAs);
      NetCut2wayWWeights wcut(*tw.problem, part, termsAs);
      StrayNodes2way stray(*tw.problem, part, termsAs);
      for (int move = 0; move < 200; ++move) {
        // The terminals are the lowest node numbers, so odd moves pick one of the five and even
        // moves pick from all 20 nodes.
        const unsigned m = rng() % (move % 2 ? terms : n);
        const unsigned from = part[m].lowestNumPart(), to = 1 - from;
        cut.moveModuleTo(m, from, to);
        wcut.moveModuleTo(m, from, to);
        stray.moveModuleTo(m, from, to);
        part[m].setToPart(to);
        NetCut2way freshCut(*tw.problem, part, termsAs);
        NetCut2wayWWeights freshWcut(*tw.problem, part, termsAs);
        StrayNodes2way freshStray(*tw.problem, part, termsAs);
        // Tallies are compared before totals, since a wrong tally can leave the cut unchanged: (3,
        // 1) and (2, 1) are both cut.
        for (unsigned e = 0; e < nets.size(); ++e)
          for (unsigned side : {0u, 1u}) {
            ASSERT_EQ(stray.getTally(e, side), freshStray.getTally(e, side))
                << "terminals as " << termsAs << ", move " << move << ", net " << e;
            ASSERT_EQ(cut.getTally(e, side), freshCut.getTally(e, side));
          }
        ASSERT_EQ(cut.getTotalCost(), freshCut.getTotalCost()) << termsAs << " " << move;
        ASSERT_EQ(wcut.getTotalCost(), freshWcut.getTotalCost()) << termsAs << " " << move;
        ASSERT_EQ(stray.getTotalCost(), freshStray.getTotalCost()) << termsAs << " " << move;
      }
    }
  }
}

TEST(Evaluators2way, Failures) {
  TestGraph g(3, {{0, 1, 2}});
  TwoWayProblem tw(g, 0.5);
  Partitioning part = {1, 2, 1};
  NetCut2way cut(*tw.problem, part);
  EXPECT_DEATH(cut.moveWithReplication(0, PartitionIds(1), PartitionIds(3)), "Not defined yet");
  Partitioning shortPart = {1, 2};
  EXPECT_DEATH(cut.resetTo(shortPart),
               "Size mismatch while reinit'ing PartEval:\nHGraph.nodes == 3, "
               "Partitioning.size\\(\\) == 2");
  // Mask 4 means partition 2, which does not exist in a two-way problem, so the module counts as
  // lost although its mask is not empty.
  Partitioning lost = {1, 4, 1};
  EXPECT_DEATH(cut.resetTo(lost), "module is not in any partition");
}

TEST(Evaluators2way, PrettyPrint) {
  TestGraph g(2, {{0, 1}}, {}, {3});
  TwoWayProblem tw(g, 0.5);
  Partitioning part = {1, 2};
  NetCut2wayWWeights wcut(*tw.problem, part);
  std::ostringstream os;
  wcut.prettyPrint(os);
  EXPECT_EQ(os.str(),
            "  NetId    Cost   Weight      Tally (terminals count as 1 module(s)) \n"
            "     0 :      3 :    3 :      1    1\n"
            "   Total cost : 3\n\n");
}

}  // namespace
