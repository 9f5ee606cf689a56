/*
 * Exercises PartitioningProblem from construction to copying, along with terminal propagation and
 * getBBoxQuantization. The tests hand caller-owned graphs, buffers, fixed masks and boxes to the
 * constructor, then read the same objects back, because the problem edits fixed and the solution
 * slots in place and keeps pointing at the buffer. Partition sets are bit masks, so 1 is partition
 * 0, 2 is partition 1 and 3 is both. Capacity bounds start as the capacity times one plus or minus
 * the tolerance.
 */
#include "Partitioning/partProb.h"

#include <gtest/gtest.h>

#include "Partitioning/termiProp.h"
#include "Partitioning/test/testGraphs.h"

namespace {

// The default-built field is destroyed and a new Verbosity is constructed in the same storage. The
// two steps must stay paired, since p's own destructor will later destroy whatever object lives
// there.
PartitioningProblem::Parameters verbosityParams(const char* levels) {
  PartitioningProblem::Parameters p;
  p.verbosity.~Verbosity();
  new (&p.verbosity) Verbosity(levels);
  return p;
}

// A problem with explicit boxes over a graph of 4 unit nodes.
struct BoxProblem {
  explicit BoxProblem(std::vector<BBox> b, const char* verb = "1_1_1")
      : g(4, {{0, 1}, {2, 3}}), buffer(4, 1), fixed(4, PartitionIds(0)), boxes(std::move(b)) {
    for (std::size_t p = 0; p < boxes.size(); ++p) caps.push_back({4.0 / boxes.size()});
    problem = std::make_unique<PartitioningProblem>(
        g, buffer, fixed, boxes, caps, std::vector<double>{0.1}, t2b, pads, verbosityParams(verb));
  }
  TestGraph g;
  PartitioningBuffer buffer;
  Partitioning fixed;
  std::vector<BBox> boxes;
  CapacityTable caps;
  std::vector<unsigned> t2b;
  std::vector<BBox> pads;
  // Declared last, so it is destroyed first, while the buffer and vectors it was given still
  // exist.
  std::unique_ptr<PartitioningProblem> problem;
};

TEST(PartitioningProblem, GridTics) {
  BoxProblem grid({BBox(0, 0, 5, 4), BBox(5, 0, 10, 4), BBox(0, 4, 5, 8), BBox(5, 4, 10, 8)});
  EXPECT_EQ(grid.problem->getXTics(), (std::vector<double>{0, 5, 10}));
  // X tics rise from left to right, but Y tics run from the top edge down.
  EXPECT_EQ(grid.problem->getYTics(), (std::vector<double>{8, 4, 0}));
  BoxProblem row({BBox(0, 0, 5, 4), BBox(5, 0, 10, 4)});
  EXPECT_EQ(row.problem->getXTics().size(), 3u);
  EXPECT_EQ(row.problem->getPartitionCenters()[1].x, 7.5);
}

TEST(PartitioningProblem, BloatedBoxesWarnOnlyAtHighActionLevel) {
  // The third box overlaps the other two, and its edges at 4, 11 and 5 line up with none of
  // theirs, so no grid can be read from the set.
  std::vector<BBox> bloated = {BBox(0, 0, 5, 4), BBox(5, 0, 10, 4), BBox(4, 0, 11, 5)};
  testing::internal::CaptureStderr();
  BoxProblem quiet(bloated);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  BoxProblem loud(bloated, "2_1_1");
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                " BBoxes do not come from a grid (may be bloated/fuzzy)"),
            std::string::npos);
  EXPECT_TRUE(loud.problem->getXTics().empty());
}

TEST(PartitioningProblem, ConstructorChecks) {
  // These arguments agree with one another: two nodes, two boxes, two capacity rows of one entry
  // and one tolerance. Each death case below replaces one of them, which isolates the check under
  // test.
  TestGraph g(2, {{0, 1}});
  PartitioningBuffer buf(2, 1);
  Partitioning fixed(2);
  std::vector<BBox> boxes = {BBox(0, 0, 1, 1), BBox(1, 0, 2, 1)};
  CapacityTable caps = {{1}, {1}};
  std::vector<double> tol = {0.1};
  std::vector<unsigned> t2b;
  std::vector<BBox> pads;
  CapacityTable oneCap = {{1}};
  EXPECT_DEATH(PartitioningProblem(g, buf, fixed, boxes, oneCap, tol, t2b, pads),
               "partition size does not match capacities size");
  std::vector<double> twoTol = {0.1, 0.1};
  EXPECT_DEATH(PartitioningProblem(g, buf, fixed, boxes, caps, twoTol, t2b, pads),
               "tolerences size does not match capacitites.size");
  Partitioning shortFixed(1);
  EXPECT_DEATH(PartitioningProblem(g, buf, shortFixed, boxes, caps, tol, t2b, pads),
               "fixed constraints must be given for every hypergraph node");
  TestGraph withTerm(2, {{0, 1}}, {}, {}, 1);
  EXPECT_DEATH(PartitioningProblem(withTerm, buf, fixed, boxes, caps, tol, t2b, pads),
               "terminalToBlock size does not match hgraph.numTerminals");
}

TEST(PartitioningProblem, FixedConstraintNormalisation) {
  TestGraph g(4, {{0, 1, 2, 3}});
  PartitioningBuffer buf(4, 1);
  buf[0][3] = 1;  // an existing solution entry
  // With two partitions the valid mask is 3. An empty mask counts as unconstrained and becomes 3,
  // all ones is cut down to 3, and 2 already fits and stays.
  Partitioning fixed = {0, 0xFFFFFFFFu, 2, 2};
  std::vector<BBox> boxes = {BBox(0, 0, 1, 1), BBox(1, 0, 2, 1)};
  CapacityTable caps = {{2}, {2}};
  std::vector<unsigned> t2b;
  std::vector<BBox> pads;
  PartitioningProblem prob(g, buf, fixed, boxes, caps, {0.1}, t2b, pads);
  EXPECT_EQ(fixed[0], PartitionIds(3));
  EXPECT_EQ(fixed[1], PartitionIds(3));
  EXPECT_EQ(fixed[2], PartitionIds(2));
  EXPECT_EQ(buf[0][0], PartitionIds(3));
  EXPECT_EQ(buf[0][2], PartitionIds(2));
  // 1 AND 2 is empty; the normalisation does not repair it.
  EXPECT_EQ(buf[0][3], PartitionIds(0));
  EXPECT_DOUBLE_EQ(prob.getMaxCapacities()[0][0], 2.2);
  EXPECT_DOUBLE_EQ(prob.getMinCapacities()[1][0], 1.8);
  EXPECT_DOUBLE_EQ(prob.getTotalWeight()[0], 4);
}

TEST(PartitioningProblem, AllThirtyTwoPartitionsMask) {
  TestGraph g(2, {{0, 1}});
  PartitioningBuffer buf(2, 1);
  Partitioning fixed(2);
  std::vector<BBox> boxes;
  CapacityTable caps;
  // 32 partitions use up the whole mask. Shifting a 32-bit 1 left by 32 is undefined in C++, so
  // the full mask cannot be formed that way.
  for (int p = 0; p < 32; ++p) {
    boxes.emplace_back(p, 0, p + 1, 1);
    caps.push_back({1});
  }
  std::vector<unsigned> t2b;
  std::vector<BBox> pads;
  PartitioningProblem prob(g, buf, fixed, boxes, caps, {0.1}, t2b, pads);
  EXPECT_EQ(fixed[0].getUnsigned(), 0xFFFFFFFFu);
}

TEST(PartitioningProblem, TemporaryToleranceAndRevert) {
  // Two partitions of capacity 50, total 100, tolerance 0.1.
  std::vector<double> w(10, 10.0);
  TestGraph g(10, {{0, 1}}, w);
  TwoWayProblem tw(g, 0.1);
  PartitioningProblem& p = *tw.problem;
  ASSERT_DOUBLE_EQ(p.getMaxCapacities()[0][0], 55);
  p.revertTolerance();  // never increased: nothing happens
  EXPECT_DOUBLE_EQ(p.getMaxCapacities()[0][0], 55);

  // The first argument widens the bounds around the centres in the second: 50 + 40 = 90 and 50 -
  // 40 = 10.
  p.temporarilyIncreaseTolerance({40}, {50, 50});
  EXPECT_DOUBLE_EQ(p.getMaxCapacities()[0][0], 90);
  EXPECT_DOUBLE_EQ(p.getMinCapacities()[0][0], 10);
  p.revertTolerance();
  EXPECT_DOUBLE_EQ(p.getMaxCapacities()[0][0], 55);
  EXPECT_DOUBLE_EQ(p.getMinCapacities()[0][0], 45);

  p.temporarilyIncreaseTolerance({45}, {50, 50});  // 95/5: recentred to 90/10
  EXPECT_DOUBLE_EQ(p.getMaxCapacities()[1][0], 90);
  EXPECT_DOUBLE_EQ(p.getMinCapacities()[1][0], 10);
  p.revertTolerance();
  p.revertTolerance();
  EXPECT_DOUBLE_EQ(p.getMaxCapacities()[1][0], 55);
  EXPECT_DOUBLE_EQ(p.getMinCapacities()[1][0], 45);
}

TEST(PartitioningProblem, SecondIncreaseKeepsOriginalBounds) {
  std::vector<double> w(10, 10.0);
  TestGraph g(10, {{0, 1}}, w);
  TwoWayProblem tw(g, 0.1);
  PartitioningProblem& p = *tw.problem;
  p.temporarilyIncreaseTolerance({10}, {50, 50});
  EXPECT_DOUBLE_EQ(p.getMaxCapacities()[0][0], 60);
  // The new bounds start again from the centre, 50 + 20 = 70, and do not stack on the earlier 60.
  // The saved bounds must remain 55 and 45, or the single revert below would stop at 60 and 40.
  p.temporarilyIncreaseTolerance({20}, {50, 50});
  EXPECT_DOUBLE_EQ(p.getMaxCapacities()[0][0], 70);
  EXPECT_DOUBLE_EQ(p.getMinCapacities()[0][0], 30);
  p.revertTolerance();
  EXPECT_DOUBLE_EQ(p.getMaxCapacities()[0][0], 55);
  EXPECT_DOUBLE_EQ(p.getMinCapacities()[0][0], 45);
  EXPECT_FALSE(p.isToleranceIncreased());
}

TEST(PartitioningProblem, PropagateTerminals) {
  // Terminals 0 and 1, then two cells.
  TestGraph g(4, {{0, 2}, {1, 3}}, {}, {}, 2);
  PartitioningBuffer buf(4, 2);
  Partitioning fixed(4);
  std::vector<BBox> boxes = {BBox(0, 0, 10, 10), BBox(10, 0, 20, 10)};
  CapacityTable caps = {{1}, {1}};
  std::vector<unsigned> t2b = {0, 1};
  // Terminal 0's pad at x = 25 lies right of both boxes and gets the nearer partition 1 alone.
  // Terminal 1's pad sits on the shared edge x = 10 and may go to either side, mask 3.
  std::vector<BBox> pads = {BBox(25, 5, 25, 5), BBox(10, 5, 10, 5)};
  PartitioningProblem prob(g, buf, fixed, boxes, caps, {0.1}, t2b, pads);
  prob.propagateTerminals(10);
  EXPECT_EQ(fixed[0], PartitionIds(2));
  EXPECT_EQ(fixed[1], PartitionIds(3));
  EXPECT_EQ(buf[1][0], PartitionIds(2));
  EXPECT_EQ(buf[0][1], PartitionIds(3));

  // UINT_MAX marks a terminal without a pad, which keeps the full mask 3. Terminal 1 now uses pad
  // 0 and so gets partition 1, mask 2.
  std::vector<unsigned> partial = {UINT_MAX, 0};
  Partitioning fixed2(4);
  PartitioningBuffer buf2(4, 1);
  PartitioningProblem prob2(g, buf2, fixed2, boxes, caps, {0.1}, partial, pads);
  prob2.propagateTerminals(10);
  EXPECT_EQ(fixed2[0], PartitionIds(3));
  EXPECT_EQ(fixed2[1], PartitionIds(2));
}

TEST(TerminalPropagatorFine, GrowsBoxesByHalfFuzz) {
  std::vector<BBox> boxes = {BBox(0, 0, 10, 10), BBox(10, 0, 20, 10)};
  TerminalPropagatorFine prop(boxes, 10);
  PartitionIds ids;
  prop.doOneTerminal(BBox(5, 5, 5, 5), ids);
  EXPECT_EQ(ids, PartitionIds(1));
  PartitionIds near;
  // Box 1 grows from x = 10 to 9.5, so 9.6 falls inside it as well as inside box 0, giving 1 + 2 =
  // 3.
  prop.doOneTerminal(BBox(9.6, 5, 9.6, 5), near);  // within the 0.5 growth of box 1
  EXPECT_EQ(near, PartitionIds(3));
}

TEST(PartitioningProblem, SlotsReserveSwapAndBest) {
  TestGraph g(3, {{0, 1, 2}});
  TwoWayProblem tw(g, 0.1, 1);
  PartitioningProblem& p = *tw.problem;
  EXPECT_DEATH(p.getBestSolnNum(), " Best Soln Num not set: 1");
  tw.buffer[0][0] = 1;
  p.reserveBuffers(4);
  EXPECT_EQ(tw.buffer.size(), 4u);
  EXPECT_EQ(tw.buffer.endUsedSoln(), 4u);
  EXPECT_EQ(tw.buffer[3][0], PartitionIds(1));
  EXPECT_EQ(p.getCosts(), (std::vector<double>(4, -1)));
  p.getCosts()[2] = 5;
  p.setBestSolnNum(2);
  PartitioningBuffer other(3, 2);
  other[1][1] = 2;
  PartitioningBuffer* old = p.swapOutSolnBuffers(&other);
  EXPECT_EQ(old, &tw.buffer);
  EXPECT_EQ(p.getCosts(), (std::vector<double>(2, -1)));
  EXPECT_DEATH(p.getBestSolnNum(), " Best Soln Num not set: 2");
  p.setBestSolnNum(1);
  EXPECT_EQ(p.getSolnBuffers()[p.getBestSolnNum()][1], PartitionIds(2));
  // The original buffer goes back before the test ends, because other is declared after tw and is
  // destroyed first.
  p.swapOutSolnBuffers(old);
  EXPECT_DEATH(p.setSolnBuffers(&other), "can't call setSolnBuffers if PartProb does not own data");
}

TEST(PartitioningProblem, PinBalancesOfBestSlot) {
  TestGraph g(3, {{0, 1}, {1, 2}});
  TwoWayProblem tw(g, 0.1, 1);
  tw.buffer[0] = {1, 2, 2};
  tw.problem->setBestSolnNum(0);
  // Node 0 has one pin in partition 0; nodes 1 and 2 have 2 + 1 = 3 pins in partition 1.
  EXPECT_EQ(tw.problem->getPinBalances(), (std::vector<unsigned>{1, 3}));
  tw.buffer[0][1] = 3;
  testing::internal::CaptureStdout();
  EXPECT_DEATH(tw.problem->getPinBalances(), "");
  testing::internal::GetCapturedStdout();
}

TEST(PartitioningProblem, CopyOwnsItsData) {
  TestGraph g(3, {{0, 1}, {1, 2}});
  auto tw = std::make_unique<TwoWayProblem>(g, 0.1, 2);
  tw->buffer[1][2] = 2;
  PartitioningProblem copy(*tw->problem);
  // Destroys the buffer and problem the copy was made from, so the reads below hold only if the
  // copy has its own data.
  tw.reset();
  EXPECT_TRUE(copy.ownsData());
  EXPECT_EQ(copy.getHGraph().getNumNodes(), 3u);
  EXPECT_EQ(copy.getSolnBuffers()[1][2], PartitionIds(2));
  EXPECT_DOUBLE_EQ(copy.getMaxCapacities()[0][0], 1.5 * 1.1);
  PartitioningProblem assigned(copy);
  assigned = copy;
  // Self-assignment must leave the slots intact; freeing the old data before copying would destroy
  // the source.
  assigned = assigned;
  EXPECT_EQ(assigned.getSolnBuffers().size(), 2u);
}

TEST(BBoxQuantization, GridFactor) {
  EXPECT_DOUBLE_EQ(getBBoxQuantization(100, {Point(3, 3)}), 1.0);
  // The points share x and lie 4 apart in y, and the factor is 1 / 4; the zero distance in x does
  // not spoil it.
  EXPECT_DOUBLE_EQ(getBBoxQuantization(100, {Point(0, 1), Point(0, 5)}), 0.25);
  EXPECT_DEATH(getBBoxQuantization(100, {}), "Can not process empty point-set");
  std::vector<Point> grid = {Point(0, 0), Point(10, 0), Point(0, 10), Point(10, 10)};
  const double f = getBBoxQuantization(100, grid);
  EXPECT_GT(100, 20 * f);
  EXPECT_DEATH(getBBoxQuantization(1, grid), " BBox quantization failed");
}

}  // namespace
