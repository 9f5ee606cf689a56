/*
 * Covers the bit-mask type PartitionIds, the Partitioning vector built from it, and the classes
 * that store or tally partitionings. Bit i of a mask stands for partition i. A PartitioningBuffer
 * holds partitionings as slots with a used range, and a PartitioningDoubleBuffer pairs a current
 * buffer with a shadow that must be checked out, checked in and then swapped. PartitioningSolution
 * reads a partitioning and a graph and sums counts, areas and pins per partition.
 */
#include "Partitioning/partitionData.h"

#include <gtest/gtest.h>

#include <sstream>

#include "Partitioning/test/testGraphs.h"

namespace {

TEST(PartitionIds, SetOperations) {
  PartitionIds ids;
  EXPECT_TRUE(ids.isEmpty());
  // An empty set reports 32, one past the highest partition number, so callers must test for it
  // before using the result as an index.
  EXPECT_EQ(ids.lowestNumPart(), 32u);
  ids.setToAll(2);
  EXPECT_EQ(ids, PartitionIds(3));
  ids.setToAll(32);
  EXPECT_EQ(ids.getUnsigned(), 0xFFFFFFFFu);
  EXPECT_EQ(ids.numberPartitions(), 32u);
  ids.setToPart(5);
  EXPECT_EQ(ids.getUnsigned(), 32u);
  ids.addToPart(1);
  EXPECT_TRUE(ids.isInPart(1));
  EXPECT_FALSE(ids.isInPart(0));
  EXPECT_EQ(ids.lowestNumPart(), 1u);
  EXPECT_EQ(ids.numberPartitions(), 2u);
}

TEST(PartitionIdsPrinter, WritesSetBitsAndLineEnd) {
  struct Case {
    unsigned mask;
    const char* text;
  } cases[] = {{0, "[  ]\n"}, {3, "[ 0 1  ]\n"}, {0x80000001u, "[ 0 31  ]\n"}};
  for (const Case& c : cases) {
    std::ostringstream os;
    os << PartitionIds(c.mask);
    EXPECT_EQ(os.str(), c.text) << c.mask;
  }
}

TEST(PartitioningPrinter, GroupsOfTenWithWidthOnOpeningBracket) {
  std::ostringstream empty;
  empty << Partitioning();
  EXPECT_EQ(empty.str(), "Begining of the partitioning\n\n");

  Partitioning p(11, PartitionIds(1));
  std::ostringstream os;
  os << p;
  // The width of 5 applies to the bracket alone, giving four spaces before it, since a stream's
  // width resets after one output. The eleventh entry opens a new group.
  std::string entry = "    [ 0  ]\n ";
  std::string expected = "Begining of the partitioning\n     ";
  for (int i = 0; i < 10; ++i) expected += entry;
  expected += "\n     " + entry + "\n";
  EXPECT_EQ(os.str(), expected);
}

TEST(PartitioningRandomize, SingleBitBelowK) {
  Partitioning p(200);
  p.randomize(2);
  bool seen[2] = {false, false};
  for (PartitionIds ids : p) {
    ASSERT_TRUE(ids == PartitionIds(1) || ids == PartitionIds(2));
    seen[ids.lowestNumPart()] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
  Partitioning none;
  none.randomize(3);
  EXPECT_TRUE(none.empty());
  EXPECT_DEATH(p.randomize(0), "1 to 32 partitions");
}

TEST(PartitioningBuffer, FreshBufferAndUsedRange) {
  PartitioningBuffer buf(4, 2, 30);
  EXPECT_EQ(buf.size(), 2u);
  EXPECT_EQ(buf.beginUsedSoln(), 0u);
  EXPECT_EQ(buf.endUsedSoln(), 2u);
  EXPECT_EQ(buf.getNumModulesUsed(), 4u);
  for (const Partitioning& slot : buf)
    for (PartitionIds ids : slot) EXPECT_EQ(ids.getUnsigned(), 0xFFFFFFFFu);

  buf[0][0] = 1;
  // Growing copies slot 0 into the new slots 2 to 4; slot 1 still has all bits set at node 0, so
  // the 1 can come only from slot 0.
  buf.setEndUsedSoln(5);
  EXPECT_EQ(buf.size(), 5u);
  EXPECT_EQ(buf.endUsedSoln(), 5u);
  for (unsigned s = 2; s < 5; ++s) EXPECT_EQ(buf[s][0], PartitionIds(1));
  // Lowering the end narrows the used range but keeps the five slots allocated.
  buf.setEndUsedSoln(1);
  EXPECT_EQ(buf.size(), 5u);
  EXPECT_EQ(buf.endUsedSoln(), 1u);

  buf.setBeginUsedSoln(4);
  EXPECT_EQ(buf.beginUsedSoln(), 4u);
  EXPECT_DEATH(buf.setBeginUsedSoln(5), " first used solution # too big");
  buf.setNumModulesUsed(4);
  EXPECT_DEATH(buf.setNumModulesUsed(5), " Not enough modules in PartitioningBuffer ");

  PartitioningBuffer noModules(0, 1, 30);
  EXPECT_TRUE(noModules[0].empty());
}

TEST(PartitioningBuffer, RefusesEmptyAndOverCap) {
  EXPECT_DEATH(PartitioningBuffer(3, 0, 30), " Can't create empty partition buffer");
  // 31,457,280 ids is the cap of 30: one below is accepted.
  EXPECT_DEATH(PartitioningBuffer(31457280, 1, 30), " Memory cap for partitioning buffers reached");
  // Integer division gives 10,485,759 modules, and three slots make 31,457,277 ids, just under the
  // cap.
  PartitioningBuffer ok(31457279 / 3, 3, 30);
  EXPECT_EQ(ok.size(), 3u);
}

TEST(PartitioningDoubleBuffer, CheckOutProtocol) {
  PartitioningBuffer src(3, 2, 30);
  src[0][0] = 1;
  PartitioningDoubleBuffer db(src);
  PartitioningBuffer *cur = nullptr, *shadow = nullptr;
  db.checkout_(cur, shadow, "caller.cpp", 17);
  ASSERT_NE(cur, shadow);
  EXPECT_EQ((*cur)[0][0], PartitionIds(1));
  // The failing calls run in a child process, so here the buffers stay checked out and the
  // recorded file and line remain those of the first checkout.
  EXPECT_DEATH(db.checkout_(cur, shadow, "other.cpp", 3),
               "Can't check out PartitioningDoubleBuffer checked out in caller.cpp:17");
  EXPECT_DEATH(db.checkInBuf(shadow, cur), "  Check-in error pointers do not match");
  EXPECT_DEATH(db.swapBuf(), "Can't swap PartitioningDoubleBuffer checked out in caller.cpp:17");
  (*shadow)[0][0] = 2;
  db.checkInBuf(cur, shadow);
  db.swapBuf();
  PartitioningBuffer *cur2 = nullptr, *shadow2 = nullptr;
  db.checkout_(cur2, shadow2, "caller.cpp", 30);
  EXPECT_EQ(cur2, shadow);
  EXPECT_EQ((*cur2)[0][0], PartitionIds(2));
  // Different used ranges (only possible through the pointers) are caught.
  cur2->setEndUsedSoln(1);
  EXPECT_DEATH(db.endUsedSoln(), "Conflicting PartitioningBuffers");
  EXPECT_DEATH(db.checkInBuf(cur2, shadow2), "Conflicting PartitioningBuffers");
  shadow2->setEndUsedSoln(1);
  db.checkInBuf(cur2, shadow2);
  EXPECT_EQ(db.endUsedSoln(), 1u);
  EXPECT_DEATH(db.checkInBuf(cur2, shadow2),
               "Can't check in PartitioningDoubleBuffer that wasn't checked out");
}

TEST(PartitioningDoubleBuffer, DestroyedWhileCheckedOutWarns) {
  PartitioningBuffer src(1, 1, 30);
  testing::internal::CaptureStderr();
  {
    // The inner scope ends this object's life while stderr is still captured; its destructor warns
    // and the program carries on.
    PartitioningDoubleBuffer db(src);
    PartitioningBuffer *a, *b;
    db.checkout_(a, b, "x.cpp", 9);
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("PartitioningDoubleBuffer just destructed was checked out in x.cpp:9"),
            std::string::npos);
}

TEST(PartitioningSolution, TalliesPerPartition) {
  // Nodes 0..3 with weights 1, 2, 3, 4; nets {0,1}, {1,2,3}.
  TestGraph g(4, {{0, 1}, {1, 2, 3}}, {1, 2, 3, 4});
  Partitioning part = {1, 2, 2, 1};
  PartitioningSolution sol(part, g, 2, UINT_MAX);
  EXPECT_EQ(sol.cost, UINT_MAX);
  EXPECT_EQ(sol.imbalance, DBL_MAX);
  EXPECT_DOUBLE_EQ(sol.totalArea, 10);
  EXPECT_EQ(sol.partCount, (std::vector<unsigned>{2, 2}));
  EXPECT_DOUBLE_EQ(sol.partArea[0][0], 5);
  EXPECT_DOUBLE_EQ(sol.partArea[1][0], 5);
  // Pins per node are 1, 2, 1, 1. Nodes 0 and 3 give partition 0 two pins, nodes 1 and 2 give
  // partition 1 three.
  EXPECT_EQ(sol.partPins, (std::vector<unsigned>{2, 3}));
  EXPECT_EQ(sol.pinImbalance, 1u);
  sol.cost = 7;
  // The solution refers to part rather than holding a copy, so the edit is seen on recalculation,
  // which leaves the caller's cost alone.
  part[3] = 2;
  sol.calculatePartData(g);
  EXPECT_EQ(sol.cost, 7u);
  EXPECT_EQ(sol.partCount, (std::vector<unsigned>{1, 3}));
}

TEST(PartitioningSolution, InvalidPartitionReportedThenAreaCheck) {
  // Node 1 weighs 0, so leaving it out of the tallies keeps the area sum at 1 and construction
  // goes on after the report. Below, a skipped weight of 5 leaves 1 against a total of 6 and ends
  // the process.
  TestGraph zero(2, {{0, 1}}, {1, 0});
  Partitioning part = {1, 4};  // node 1 names only partition 2
  testing::internal::CaptureStdout();
  PartitioningSolution sol(part, zero, 2, 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Node in an invalid partition\nNode: 1 in [ 2  ]"), std::string::npos);
  EXPECT_EQ(sol.partCount, (std::vector<unsigned>{1, 0}));

  TestGraph heavy(2, {{0, 1}}, {1, 5});
  Partitioning bad = {1, 0};
  EXPECT_DEATH(PartitioningSolution(bad, heavy, 2, 0), "partitions do not sum to the total area");
}

TEST(PartitioningSolution, AreaCheckToleratesRounding) {
  // The per-partition sums add these values in a different order from the total, so the results
  // may differ in the last bits; an exact comparison could reject a correct tally.
  std::vector<double> w = {0.1, 0.2, 0.3, 1e-17, 0.7};
  TestGraph g(5, {{0, 1, 2, 3, 4}}, w);
  Partitioning part = {1, 2, 1, 2, 1};
  PartitioningSolution sol(part, g, 2, 0);
  EXPECT_NEAR(sol.partArea[0][0] + sol.partArea[1][0], sol.totalArea, 1e-12);
}

}  // namespace
