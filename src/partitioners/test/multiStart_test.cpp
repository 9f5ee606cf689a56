/*
 * Checks what surrounds the single starts: reading options into parameters, the registries that
 * turn a -part name into a partitioner or move manager, the choice of the best slot, and the
 * schedules that switch move managers between passes. Option lists go through withProg, which
 * makes them look like argv, into the constructors, and bad values end the process. The choice of
 * a slot is tested on a frame whose starts do nothing, so costs, imbalances and assignments are
 * set by hand before the selection runs.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Partitioning/test/testGraphs.h"
#include "partitioners/mmSwitchBox.h"
#include "partitioners/multiStartPart.h"
#include "partitioners/partRegistry.h"

namespace {

std::vector<const char*> withProg(std::vector<const char*> args) {
  args.insert(args.begin(), "prog");
  return args;
}

MultiStartPartitioner::Parameters paramsFrom(std::vector<const char*> args) {
  // The vector needs a name here: a.data() has to stay valid while the constructor reads the
  // options.
  auto a = withProg(args);
  return MultiStartPartitioner::Parameters(static_cast<int>(a.size()), a.data());
}

TEST(MultiStartParameters, Defaults) {
  MultiStartPartitioner::Parameters p = paramsFrom({});
  EXPECT_EQ(static_cast<MoveManagerType::Type>(p.moveManager), MoveManagerType::FM);
  EXPECT_EQ(static_cast<PartEvalType::Type>(p.evaluator), PartEvalType::NetCutWNetVec);
  EXPECT_EQ(static_cast<SolnGenType::Type>(p.solnGen), SolnGenType::RandomizedEngineers);
  EXPECT_EQ(p.useClip, 0u);
  EXPECT_FALSE(p.earlyStop);
  EXPECT_EQ(p.maxHillWidth, 100);
  EXPECT_EQ(p.unCork, 1);
  // No net size exceeds UINT_MAX, so by default no net is skipped for its size.
  EXPECT_EQ(p.skipNetsLargerThan, UINT_MAX);
  EXPECT_FALSE(p.allowCorkingNodes);
  EXPECT_TRUE(p.wiggleTerms);
  EXPECT_TRUE(p.useWts);
}

TEST(MultiStartParameters, UseClipAndValueOptions) {
  // Giving -maxHillWidth turns early stop on by itself, even with 100, which is also the default
  // width; so early stop cannot be told from the width alone.
  struct Case {
    std::vector<const char*> args;
    unsigned useClip;
    bool earlyStop;
    double maxHillWidth;
  } cases[] = {
      {{"-useClip"}, 1, false, 100},
      {{"-useClip", "2"}, 2, false, 100},
      {{"-useClip", "0"}, 0, false, 100},
      // -useClip alone is a flag: the option after it is no value.
      {{"-useClip", "-legOnly"}, 1, false, 100},
      {{"-maxHillWidth", "50"}, 0, true, 50},
      {{"-maxHillWidth", "0"}, 0, true, 0},
      {{"-maxHillWidth", "100"}, 0, true, 100},
  };
  for (const Case& c : cases) {
    MultiStartPartitioner::Parameters p = paramsFrom(c.args);
    EXPECT_EQ(p.useClip, c.useClip) << c.args[0] << " " << c.args.size();
    EXPECT_EQ(p.earlyStop, c.earlyStop) << c.args[0] << " " << c.args.size();
    EXPECT_EQ(p.maxHillWidth, c.maxHillWidth) << c.args[0] << " " << c.args.size();
  }
  MultiStartPartitioner::Parameters p =
      paramsFrom({"-unCork", "3", "-maxNumMoves", "7", "-ignoreWts", "-noWiggleTerms",
                  "-allowIllegalMoves", "-relaxedTolerancePasses", "2", "-mapBasedGC"});
  EXPECT_EQ(p.unCork, 3);
  EXPECT_EQ(p.maxNumMoves, 7u);
  EXPECT_TRUE(p.earlyStop);
  EXPECT_FALSE(p.useWts);
  EXPECT_FALSE(p.wiggleTerms);
  EXPECT_TRUE(p.allowIllegalMoves);
  EXPECT_EQ(p.relaxedTolerancePasses, 2u);
  EXPECT_TRUE(p.mapBasedGC);
  // The option requires a number, so -2 is read as its value in spite of the leading dash.
  EXPECT_EQ(paramsFrom({"-unCork", "-2"}).unCork, -2);
}

// Values outside what the help text states are refused with exit status 1.
TEST(MultiStartParametersDeathTest, ValuesTheOptionsDoNotTakeAreRefused) {
  // This style runs the test binary anew for each death test, where the fast style only forks; it
  // is slower but does not depend on the threads of the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // message is a regular expression that may match anywhere in the error output, so parentheses of
  // the text are escaped.
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"-useClip", "5"}, "Bad value \"5\" for option -useClip: 0, 1 or 2"},
      {{"-useClip", "half"}, "Bad value \"half\" for option -useClip"},
      {{"-maxHillWidth"}, "Option -maxHillWidth is given without a value: a number is expected"},
      {{"-maxHillWidth", "-legOnly"}, "Bad value \"-legOnly\" for option -maxHillWidth"},
      {{"-maxHillWidth", "150"},
       "Bad value \"150\" for option -maxHillWidth: a percentage from 0 to 100 is expected"},
      {{"-maxHillWidth", "-1"}, "Bad value \"-1\" for option -maxHillWidth"},
      {{"-minPassImprovement", "-3"}, "Bad value \"-3\" for option -minPassImprovement"},
      {{"-skipLargestNets", "101"}, "Bad value \"101\" for option -skipLargestNets"},
      {{"-unCork"}, "Option -unCork is given without a value: an integer"},
      {{"-unCork", "1.5"}, "Bad value \"1.5\" for option -unCork: an integer"},
      {{"-maxNumMoves", "1e3"}, "Bad value \"1e3\" for option -maxNumMoves: an unsigned number"},
      {{"-maxNumPasses", "-2"}, "Bad value \"-2\" for option -maxNumPasses"},
      {{"-maxHillHeightFactor", "x2"}, "Bad value \"x2\" for option -maxHillHeightFactor"},
      {{"-part", "FMVESK"}, "-part followed by an unkown partitioner name \"FMVESK\""},
      {{"-partEval", "Cut"}, "-partEval followed by an unkown evaluator name \"Cut\""},
      {{"-solnGen", "Best"}, "-solnGen Best \\(unknown solution generator\\): RandomizedEngineers"},
      {{"-part", "Quick"}, "-part Quick \\(can't assign move manager\\): FM, FMDD"},
  };
  for (const auto& c : cases) {
    // Both constructors are needed. FMVESK is a known move manager name, so the parameters accept
    // it and only PartitionerType refuses it. The exit status has to be 1, where EXPECT_DEATH
    // would take any failure.
    EXPECT_EXIT(
        {
          MultiStartPartitioner::Parameters p = paramsFrom(c.args);
          std::vector<const char*> a = withProg(c.args);
          PartitionerType t(static_cast<int>(a.size()), a.data());
        },
        ::testing::ExitedWithCode(1), c.message)
        << c.args[0];
  }
}

TEST(MultiStartParameters, Printer) {
  // The value 2 is neither on nor off and prints as half-true. Early stop is off, so the hill
  // height factor is left out of the printout.
  MultiStartPartitioner::Parameters half = paramsFrom({"-useClip", "2"});
  std::ostringstream os;
  os << half;
  EXPECT_NE(os.str().find("   Use clip / early stop  : half-true/false\n"), std::string::npos);
  EXPECT_EQ(os.str().find("Max hill height factor"), std::string::npos);
  std::ostringstream hill;
  hill << paramsFrom({"-maxHillWidth", "50"});
  EXPECT_NE(hill.str().find("   Max hill width         : 50%\n"), std::string::npos);
  EXPECT_NE(hill.str().find("   Move manager           : FM            \n"), std::string::npos);
  EXPECT_NE(hill.str().find("   Use Map Based Gain Cont: false\n"), std::string::npos);
}

TEST(MultiStartParameters, HelpKeepsDefaults) {
  testing::internal::CaptureStdout();
  MultiStartPartitioner::Parameters p = paramsFrom({"-help", "-useClip", "1"});
  std::string out = testing::internal::GetCapturedStdout();
  // With -help the remaining options have no effect: -useClip 1 leaves the default 0.
  EXPECT_EQ(p.useClip, 0u);
  EXPECT_NE(out.find("== Flat multistart partitioner parameters ==\n -useClip <0|1|2> \n"),
            std::string::npos);
  EXPECT_NE(out.find(" -tieBreakOnPins    [false] \n"), std::string::npos);
}

TEST(Registries, PartOption) {
  struct Case {
    std::vector<const char*> args;
    PartitionerType::Type part;
  } cases[] = {{{"-part", "fmdd"}, PartitionerType::FM},
               {{"-part", "AGreed"}, PartitionerType::AGreed},
               {{"-part", "greedy"}, PartitionerType::Greedy},
               {{"-part"}, PartitionerType::FM},
               {{}, PartitionerType::FM},
               {{"-part", "hmetis"}, PartitionerType::HMetis}};
  // Names match without regard to case, a missing name gives the FM partitioner, and the move
  // manager is FM for each of these names.
  for (const Case& c : cases) {
    auto a = withProg(c.args);
    EXPECT_EQ(static_cast<PartitionerType::Type>(PartitionerType(int(a.size()), a.data())), c.part);
    EXPECT_EQ(static_cast<MoveManagerType::Type>(MoveManagerType(int(a.size()), a.data())),
              MoveManagerType::FM);
  }
  // The two registries know different names: FMVESK is a move manager but no partitioner, while
  // Foo below is neither.
  auto vesk = withProg({"-part", "FMVESK"});
  EXPECT_EQ(static_cast<MoveManagerType::Type>(MoveManagerType(int(vesk.size()), vesk.data())),
            MoveManagerType::FM);
  EXPECT_DEATH(PartitionerType(int(vesk.size()), vesk.data()),
               " -part followed by an unkown partitioner name \"FMVESK\" in command line");
  auto foo = withProg({"-part", "Foo"});
  EXPECT_DEATH(MoveManagerType(int(foo.size()), foo.data()),
               " -part Foo \\(can't assign move manager\\)");
  EXPECT_DEATH(PartitionerType(int(foo.size()), foo.data()), "unkown partitioner name \"Foo\"");
}

TEST(Registries, PrintedNames) {
  std::ostringstream os;
  os << "[" << PartitionerType(PartitionerType::AGreed) << "]["
     << MoveManagerType(MoveManagerType::FMwCutLineRef) << "]";
  EXPECT_EQ(os.str(), "[AGreed      ][FMwCutLineRef ]");
  EXPECT_DEATH(
      (void)static_cast<const char*>(PartitionerType(static_cast<PartitionerType::Type>(6))),
      " Partitioner requested unknown to class PartitionerType");
  EXPECT_DEATH(
      (void)static_cast<const char*>(MoveManagerType(static_cast<MoveManagerType::Type>(9))),
      " Move manager requested unknown to class MoveManagerType");
}

// A frame whose starts do nothing; the test sets the slot figures.
class FixedFrame : public MultiStartPartitioner {
 public:
  using MultiStartPartitioner::MultiStartPartitioner;
  void doOne(unsigned) override {}
  PartitioningSolution& sol(unsigned s) { return *_solutions[s]; }
  void choose() { setBestSolAndAverageCost(); }
};

struct FrameFixture {
  FrameFixture(unsigned slots) : g(4, {{0, 1}, {2, 3}}), tw(g, 0.1, slots) {
    for (unsigned s = 0; s < slots; ++s) tw.buffer[s] = {1, 1, 2, 2};
  }
  // g must be declared before tw: members are initialised in this order, and tw is built from g.
  TestGraph g;
  TwoWayProblem tw;
};

TEST(MultiStartFrame, BestSlotTieBreaksOnlyAtEqualCost) {
  FrameFixture f(4);
  MultiStartPartitioner::Parameters params;
  params.verb.forMajStats = 0;
  FixedFrame frame(*f.tw.problem, params);
  // Slots 1 and 2 share the lowest cost 8; the imbalance 0.2 against 0.7 decides for slot 2. The
  // average is (10 + 8 + 8 + 12) / 4 = 9.5.
  const unsigned costs[4] = {10, 8, 8, 12};
  const double imbalances[4] = {0.5, 0.7, 0.2, 0.2};
  const unsigned pinImb[4] = {4, 3, 9, 1};
  for (unsigned s = 0; s < 4; ++s) {
    frame.sol(s).cost = costs[s];
    frame.sol(s).pinImbalance = pinImb[s];
    f.tw.problem->getImbalances()[s] = imbalances[s];
  }
  frame.choose();
  // Slot 3 has the same imbalance and a smaller pin imbalance but a higher
  // cost: it does not replace slot 2.
  EXPECT_EQ(frame.getBestSolnNum(), 2u);
  EXPECT_EQ(frame.getBestCost(), 8u);
  EXPECT_EQ(f.tw.problem->getBestSolnNum(), 2u);
  EXPECT_DOUBLE_EQ(frame.getAveCost(), 9.5);
  EXPECT_EQ(frame.getNumLegalSolns(), 4u);

  // At equal cost and imbalance the smaller pin imbalance wins.
  frame.sol(3).cost = 8;
  frame.choose();
  EXPECT_EQ(frame.getBestSolnNum(), 3u);
}

TEST(MultiStartFrame, IllegalSlotsLeastOverfillThenAnyLegal) {
  // Weights 3, 1, 1, 1: capacity 3, max 3.3.
  TestGraph g(4, {{0, 1, 2, 3}}, {3, 1, 1, 1});
  TwoWayProblem tw(g, 0.1, 4);
  tw.buffer[0] = {1, 1, 2, 2};  // 4 / 2: overfill 0.7
  tw.buffer[1] = {1, 1, 1, 2};  // 5 / 1: overfill 1.7
  tw.buffer[2] = {2, 1, 2, 2};  // 1 / 5
  tw.buffer[3] = {1, 1, 2, 2};
  MultiStartPartitioner::Parameters params;
  params.verb.forMajStats = 0;
  FixedFrame frame(*tw.problem, params);
  // Costs are 10, 9, 8 and 7, so the slot with the least overfill is the dearest one: among
  // illegal slots overfill goes before cost.
  for (unsigned s = 0; s < 4; ++s) frame.sol(s).cost = 10 - s;
  // Slot 3 is outside the used range, so it counts neither for the choice nor for the average (10
  // + 9 + 8) / 3 = 9.
  tw.buffer.setEndUsedSoln(3);
  frame.choose();
  EXPECT_EQ(frame.getBestSolnNum(), 0u);
  EXPECT_EQ(frame.getNumLegalSolns(), 0u);
  EXPECT_DOUBLE_EQ(frame.getAveCost(), 9);
  tw.buffer.setEndUsedSoln(4);
  tw.buffer[3] = {1, 2, 2, 2};  // 3 / 3: legal
  // The assignment changed after the solution was built, so its partition areas have to be
  // computed again before the choice.
  frame.sol(3).calculatePartData(g);
  frame.choose();
  EXPECT_EQ(frame.getBestSolnNum(), 3u);
}

TEST(MultiStartFrame, OneStartPrintsSingular) {
  FrameFixture f(1);
  MultiStartPartitioner::Parameters params;
  FixedFrame frame(*f.tw.problem, params);
  // doOne does nothing, so this cost survives the run and is the one printed. Each side holds one
  // net with two pins, hence the areas and pins of 2.
  frame.sol(0).cost = 2;
  testing::internal::CaptureStdout();
  frame.runMultiStart();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\n Running 1 multi-start\n"), std::string::npos);
  EXPECT_NE(out.find(" Legal solutions : 1 (all) \n"), std::string::npos);
  EXPECT_NE(out.find(" Best solution:  2  Average:  2 StdDev: 0\n"), std::string::npos);
  EXPECT_NE(out.find(" Areas: 2  2  \n Pins: 2  2  \n\n"), std::string::npos);
}

TEST(SwitchBoxes, Schedules) {
  // swapMM tells whether the manager changes before the next pass, clipMM whether the CLIP one is
  // to be used. This schedule starts without a swap, goes to CLIP after the first failed pass and
  // ends at the second.
  mmSwitchBoxConservative cons;
  cons.reinitialize();
  EXPECT_FALSE(cons.swapMM());
  cons.passFailed();
  EXPECT_TRUE(cons.swapMM() && cons.clipMM());
  cons.passFailed();
  EXPECT_TRUE(cons.isDone());
  EXPECT_EQ(cons.getPassCount(), 2u);

  // This one starts with CLIP at once. An improving pass keeps the manager, the first failure
  // swaps CLIP out and the second one ends the schedule.
  mmSwitchBoxSwapOnce once;
  once.reinitialize();
  EXPECT_TRUE(once.swapMM() && once.clipMM());
  once.passImprovedCost();
  EXPECT_FALSE(once.swapMM());
  once.passFailed();
  EXPECT_TRUE(once.swapMM());
  EXPECT_FALSE(once.clipMM());
  once.passFailed();
  EXPECT_TRUE(once.isDone());

  // Without swaps a single failed pass ends the schedule, while an improving one lets it go on.
  mmSwitchBoxNoSwaps none;
  none.reinitialize();
  none.passImprovedCost();
  EXPECT_FALSE(none.isDone());
  none.passFailed();
  EXPECT_TRUE(none.isDone());
}

}  // namespace
